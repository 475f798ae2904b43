#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// A date in one of the text forms the program meets: "YYYY/MM/DD", "YYYY-MM-DD", each
// optionally followed by a time of day. Null when text is not a date.
QDate parseDateText(const QString& text);
// The same text with its time of day (midnight when it has none), milliseconds included;
// invalid when not a date.
QDateTime parseDateTimeText(const QString& text);

// A date typed in the display form of the Calendar setting (or in one of the forms of
// parseDateText); null when text is not a whole date.
QDate parseDisplayDate(const QString& text);

// The date in the display form of the Calendar setting; empty for a text that is no date.
QString DBDateDisp(const QString& dateText);
QString DBDateDisp(const QDate& date);
