#pragma once

#include <QString>

// A time typed as four digits "HHMM". Valid: pvTime becomes "HH:MM" and the result is true.
// Invalid: pvErrMsg holds the reason. An empty pvTime gives pbAllowNull, pvErrMsg untouched.
bool CheckTime(QString& pvTime, QString& pvErrMsg, bool pbAllowNull);
