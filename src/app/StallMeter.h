#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Measures how long the event loop goes without running events: a short timer notes the
// longest gap between two of its ticks, from start() on. A click waits at most that long.
class StallMeter : public QObject {
  public:
    StallMeter();
    void start();
    // The longest gap between ticks so far, or since start() until now, in milliseconds.
    qint64 longestMs() const;

  private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
