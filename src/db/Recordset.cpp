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

Recordset::Recordset(std::unique_ptr<QSqlQuery> query) : m_query(std::move(query)) {
    if (!m_query || !m_query->isActive() || !m_query->isSelect()) {
        m_query.reset();
        return;
    }
    m_fields = m_query->record();
    advance();
}

Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

void Recordset::advance() {
    m_atEnd = !m_query->next();
    if (m_atEnd && m_query->lastError().isValid())
        throw sqlFailure(m_query->lastError());
}

bool Recordset::atEnd() const {
    return m_atEnd;
}

void Recordset::moveNext() {
    if (m_atEnd)
        throw noCurrentRow();
    advance();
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
    if (m_atEnd)
        throw noCurrentRow();
    return m_query->value(position);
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
    m_query.reset();
    m_fields = QSqlRecord();
    m_atEnd = true;
}
