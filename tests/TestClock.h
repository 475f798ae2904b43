#pragma once

#include "common/Clock.h"

#include <QDateTime>

// A clock the test sets; every reading moves it on by step seconds, so that code which
// waits for the minute to pass gets there without real minutes going by.
class TestClock {
  public:
    explicit TestClock(const QDateTime& start, int step = 0) : m_time(start), m_step(step) {
        setLocalNow([this] {
            const QDateTime now = m_time;
            m_time = m_time.addSecs(m_step);
            return now;
        });
    }
    ~TestClock() { setLocalNow({}); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void set(const QDateTime& time) { m_time = time; }
    // Never goes back: a tick planned for a time the clock has passed happens now.
    void advanceTo(const QDateTime& time) { m_time = std::max(m_time, time); }
    void advance(int seconds) { m_time = m_time.addSecs(seconds); }
    QDateTime peek() const { return m_time; }

  private:
    QDateTime m_time;
    int m_step;
};
