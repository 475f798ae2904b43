#include "app/StallMeter.h"

#include <algorithm>

namespace {
// Short enough that a tick waits for nothing but the work in between.
constexpr int kTickMs = 5;
} // namespace

StallMeter::StallMeter() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &StallMeter::tick);
}

void StallMeter::start() {
    m_longest = 0;
    m_sinceTick.start();
    m_timer.start();
}

void StallMeter::tick() {
    m_longest = std::max(m_longest, m_sinceTick.restart());
}

qint64 StallMeter::longestMs() const {
    if (!m_sinceTick.isValid())
        return 0;
    return std::max(m_longest, m_sinceTick.elapsed());
}
