#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// A field value as the program's text, for a column of the given type: NULL is empty text,
// numbers their plain decimal text (12.5000 -> 12.5, 100.0000 -> 100), dates "YYYY/MM/DD"
// followed by " hh:mm:ss" when the time of day is not midnight, ".zzz" after it when the
// time has milliseconds.
QString fieldText(const QVariant& value, QMetaType columnType);

// A double as plain decimal text: at most 15 significant digits, never an exponent, no
// trailing zeros, "-" only before a value that is not zero (12, 12.5, -3, 0).
QString numberText(double value);

// The plain decimal text of a number given as text ("12.5000" -> "12.5", "-0.000" -> "0");
// a text that is no number comes back unchanged.
QString plainNumberText(const QString& number);
