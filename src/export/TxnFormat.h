#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TextFile;

// The framing and value formats shared by every ERP import file.

// A column's text read as a number: the leading number of text; 0 when text does not begin
// with one (also empty text).
double readNumber(const QString& text);

// "YYYYMMDD"; empty for a null date.
QString dateDigits(const QDate& date);

// A header number of at least two digits: 1 gives "01", 123 gives "123".
QString twoDigits(int number);

// kind ("H" or "D") and the fields joined by "||", nothing quoted.
QString recordText(const QString& kind, const QStringList& fields);

// Appends one record as a line (code page 950, CR LF) to file, creating it when missing.
// Throws Failure when the line cannot be written whole.
void writeRecord(TextFile& file, const QString& kind, const QStringList& fields);
