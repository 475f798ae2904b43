#pragma once

#include <QString>

// The start time of the last completed export run, kept in the per-user settings store
// (organisation "Tallway", application the executable's name, key "LastCheckTime").
QString readLastCheckTime();
void saveLastCheckTime(const QString& text);
