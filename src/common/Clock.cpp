/*
 * Keeps a replaceable clock in a function-local static: localNow() calls it when one is set and
 * reads the system clock otherwise. isoTime() formats with the local UTC offset.
 */
#include "common/Clock.h"

namespace {

std::function<QDateTime()>& clockFunction() {
    static std::function<QDateTime()> now;
    return now;
}

} // namespace

QDateTime localNow() {
    const auto& now = clockFunction();
    return now ? now() : QDateTime::currentDateTime();
}

void setLocalNow(std::function<QDateTime()> now) {
    clockFunction() = std::move(now);
}

QString isoTime(const QDateTime& t) {
    const QDateTime local = t.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}
