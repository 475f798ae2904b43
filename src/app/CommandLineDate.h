#pragma once

#include <QDate>
#include <QString>

// A date of the command line: exactly YYYY-MM-DD and a real calendar date; anything else
// (a sign, missing zeros, 2024-02-30) gives a null date.
QDate commandLineDate(const QString& text);
