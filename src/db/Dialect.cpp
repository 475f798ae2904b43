#include "db/Dialect.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/TrimSpaces.h"
#include "db/Connection.h"
#include "db/Database.h"

Dialect& dialect() {
    static Dialect values;
    return values;
}

void SetDBType(Connection* conn, const QString& type) {
    trapFailure(QStringLiteral("basADODB_SetDBType"), Record::Report, [&] {
        const Connection& c = conn ? *conn : headOffice();
        if (!c.wasCreated())
            throw Failure(91, QStringLiteral("Object variable or With block variable not set"));
        const QString provider = c.provider();
        QString code =
            c.connectionString().indexOf(QLatin1String("PostgreSQL"), 1, Qt::CaseInsensitive) >= 1
                ? QStringLiteral("POSTGRE")
                : provider.left(7).toUpper();
        if (!type.isEmpty())
            code = type;

        const QString atAtIdentity = QStringLiteral(" SELECT @@IDENTITY AS 'NewRNo' ");
        Dialect d{QStringLiteral("SQL_DB"), QStringLiteral("getDate()"), atAtIdentity};
        QString dateQuote = QStringLiteral("'");
        if (code == QLatin1String("SQLOLED")) {
            d.DBType = QStringLiteral("MS_SQL");
        } else if (code == QLatin1String("MSDAORA")) {
            d = {QStringLiteral("ORACLE"), QStringLiteral("SYSDATE"), atAtIdentity};
            dateQuote = QStringLiteral("TO_DATE");
        } else if (code == QLatin1String("MSDASQL") || code == QLatin1String("POSTGRE")) {
            d = {QStringLiteral("PG_SQL"), QStringLiteral("now()"),
                 QStringLiteral(" SELECT lastval() AS NewRNo ")};
        } else if (code == QLatin1String("MICROSO")) {
            d = {QStringLiteral("ACCESS"), QStringLiteral("now()"), atAtIdentity};
            dateQuote = QStringLiteral("#");
        }
        dialect() = d;
        globals().DateQuote = dateQuote;
    });
}

QString QuotDate(const QString& value) {
    return QuotDate(parseDateTimeText(value));
}

QString QuotDate(const QDateTime& value) {
    QString result;
    trapFailure(QStringLiteral("QuotDate"), Record::Report, [&] {
        if (!value.isValid()) {
            result = QStringLiteral("NULL");
            return;
        }
        const QString text = value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const QString quote = globals().DateQuote;
        if (quote == QLatin1String("TO_DATE"))
            result =
                QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        else
            result = quote + text + quote;
    });
    return result;
}

QString SqlQuote(const QString& value) {
    QString quoted = boundText(value);
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString boundText(const QString& value) {
    // Only spaces are trimmed: a tab or line break inside the value is kept as typed.
    const QString text = trimSpaces(value);
    return text.isNull() ? QString(QLatin1String("")) : text;
}
