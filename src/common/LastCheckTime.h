#pragma once

#include <QString>

// The start time of the last completed export run, kept per user in the platform's
// settings store (organisation "Tallway", application the executable's name).
QString readLastCheckTime();
void writeLastCheckTime(const QString& text);
