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

// kind ("H" or "D") and the fields joined by "||", nothing quoted. Throws Failure, naming
// the field, when a field would break the record (breaksRecord): nothing of it is written.
QString recordText(const QString& kind, const QStringList& fields);

// Appends one record as a line (code page 950, CR LF) to file, creating it when missing.
// Throws Failure when a field would break the record (nothing is written then) or the line
// cannot be written whole.
void writeRecord(TextFile& file, const QString& kind, const QStringList& fields);

// Free text typed at the till (a customer's name, address or remark) as one field: each
// line break becomes a space, and when the text would still run into the separator its "|"
// become the full-width "｜". Codes and numbers are never altered: they fail instead.
QString freeText(const QString& text);
