/*
 * Copies a whole query result into memory when it is built, then serves the fields of one current
 * row at a time. Field metadata sits in m_fields and the values in one flat list, row after row.
 * m_row is the cursor: moveNext advances it, and value, text and texts read through it. Reading a
 * missing column, or reading at the end, throws a Failure. close empties everything, after which
 * every read fails.
 */
#include "db/Recordset.h"

#include "common/Failure.h"
#include "db/FieldText.h"
#include "db/SqlFailure.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>

namespace {

Failure noCurrentRow() {
    return Failure(3021, QStringLiteral("Either BOF or EOF is True, or the current record has "
                                        "been deleted. Requested operation requires a current "
                                        "record."));
}

Failure noSuchField(const QString& what) {
    return Failure(3265, QStringLiteral("Item cannot be found in the collection corresponding "
                                        "to the requested name or ordinal: ") +
                             what);
}

} // namespace

Recordset::Recordset() = default;

Recordset::Recordset(QSqlQuery& query) {
    // An inactive or non-SELECT query leaves zero rows and no fields, so atEnd is true at once and
    // any value call throws noSuchField.
    if (!query.isActive() || !query.isSelect())
        return;
    m_fields = query.record();
    const int columns = m_fields.count();
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            m_values.append(query.value(i));
        ++m_rows;
    }
    // next() returning false can mean either the end of the rows or a driver error; only lastError
    // tells them apart, so a partial read still throws.
    if (query.lastError().isValid())
        throw sqlFailure(query.lastError());
}

bool Recordset::atEnd() const {
    return m_row >= m_rows;
}

void Recordset::moveNext() {
    if (atEnd())
        throw noCurrentRow();
    ++m_row;
}

int Recordset::position(const QString& name) const {
    const int i = m_fields.indexOf(name); // QSqlRecord ignores letter case here
    if (i < 0)
        throw noSuchField(name);
    return i;
}

QString Recordset::text(const QString& name) const {
    return text(position(name));
}

QString Recordset::text(int position) const {
    QVariant v = value(position);
    const QSqlField field = m_fields.field(position);
    // High precision hands floating-point columns over as the driver's text; they read as
    // doubles do, to fifteen digits, unlike the exact numeric columns.
    const int sqlType = field.typeID();
    if ((sqlType == SQL_FLOAT || sqlType == SQL_REAL || sqlType == SQL_DOUBLE) &&
        v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const double number = v.toString().toDouble(&ok);
        if (ok)
            v = number;
    }
    return fieldText(v, field.metaType());
}

QVariant Recordset::value(const QString& name) const {
    return value(position(name));
}

QVariant Recordset::value(int position) const {
    if (position < 0 || position >= m_fields.count())
        throw noSuchField(QString::number(position));
    if (atEnd())
        throw noCurrentRow();
    // Row-major index, for example with 3 fields, row 2 and position 1: 2*3+1 = 7.
    return m_values.at(m_row * m_fields.count() + position);
}

QStringList Recordset::texts(const QString& name) const {
    // Working on a copy keeps the method const and rewinds to row 0 without moving this cursor.
    Recordset rows = *this;
    rows.m_row = 0;
    QStringList result;
    for (; !rows.atEnd(); rows.moveNext())
        result.append(rows.text(name));
    return result;
}

int Recordset::fieldCount() const {
    return m_fields.count();
}

QString Recordset::fieldName(int position) const {
    if (position < 0 || position >= m_fields.count())
        throw noSuchField(QString::number(position));
    return m_fields.fieldName(position);
}

void Recordset::close() {
    m_fields = QSqlRecord();
    m_values.clear();
    // With 0 fields and 0 rows, atEnd is true and every position is out of range, so later reads
    // throw.
    m_row = m_rows = 0;
}
