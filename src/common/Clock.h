#pragma once

#include <QDateTime>
#include <functional>

// The local time as the service sees it: the scheduler's minutes, the batch name and the
// time stamps of the exports. Tests put their own clock here so that no test waits for
// the real one.
QDateTime localNow();
// An empty function goes back to the system clock.
void setLocalNow(std::function<QDateTime()> now);
