#pragma once

#include <QDateTime>
#include <functional>

// The local time as the service sees it: the scheduler's minutes, the batch name and the
// time stamps of the exports. Tests put their own clock here so that no test waits for
// the real one.
QDateTime localNow();
// An empty function goes back to the system clock.
void setLocalNow(std::function<QDateTime()> now);

// t as local time in ISO 8601 with its offset from UTC ("2024-05-03T03:00:00+08:00", "Z" at
// UTC): a time that a reader in another zone still places right.
QString isoTime(const QDateTime& t);
