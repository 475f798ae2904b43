#pragma once

#include <QString>
#include <QStringList>

// The value rules of the ERP files: a quantity or amount read as a number (a text that does
// not begin with a number gives 0) and written as the shortest plain decimal.
double numberValue(const QString& text);
QString numberText(double value);
// "H" or "D" and the fields, joined by "||".
QString recordLine(const QString& kind, const QStringList& fields);
