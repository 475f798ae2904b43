#pragma once

#include <QString>

// The ERP files join the fields of a record with this separator, one record a line, and
// quote nothing: a field holding it, or a line break, would shift or split its record.
inline const QString kFieldSeparator = QStringLiteral("||");

// Whether value, written as a field, would break its record: it holds the separator or a
// line break, or begins or ends with "|", which would run into the separator beside it
// ("C1|" + "||" + "9" reads as "C1" and "|9").
bool breaksRecord(const QString& value);
// What is wrong with such a value, in the operator's words.
inline const QString kBreaksRecord = QStringLiteral("含有欄位分隔符號||或換行,或頭尾是|");
