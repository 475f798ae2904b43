/*
 * Chooses the SQL dialect from a connection and builds the SQL text that depends on it. SetDBType
 * reads a connection's provider and connection string, then fills the process-wide Dialect from
 * dialect() and the date quote in globals(). QuotDate, keyCondition and the table statements read
 * those values afterwards, so they follow whichever connection SetDBType saw last. SqlQuote and
 * boundText give the literal and the bound form of one trimmed text, and textsTable builds a
 * values table out of SqlQuote literals.
 */
#include "db/Dialect.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/TrimSpaces.h"
#include "db/Connection.h"
#include "db/Database.h"

// One Dialect for the whole process, built empty on the first call and shared by SetDBType and
// every reader.
Dialect& dialect() {
    static Dialect values;
    return values;
}

void SetDBType(Connection* conn, const QString& type) {
    trapFailure(QStringLiteral("basADODB_SetDBType"), Record::Report, [&] {
        // With no connection given, the head-office connection decides. One never attempted throws
        // error 91 before anything is written, so dialect() and DateQuote keep their previous
        // values.
        const Connection& c = conn ? *conn : headOffice();
        if (!c.wasCreated())
            throw Failure(91, QStringLiteral("Object variable or With block variable not set"));
        const QString provider = c.provider();
        // The first seven letters of the provider, upper-cased, pick the dialect (provider
        // MSDAORA.1 gives MSDAORA), unless the connection string mentions PostgreSQL in any letter
        // case, which picks POSTGRE whatever the provider.
        QString code =
            c.connectionString().indexOf(QLatin1String("PostgreSQL"), 1, Qt::CaseInsensitive) >= 1
                ? QStringLiteral("POSTGRE")
                : provider.left(7).toUpper();
        // A non-empty type replaces the detected code, so it only has an effect when it equals one
        // of the codes compared below.
        if (!type.isEmpty())
            code = type;

        const QString atAtIdentity = QStringLiteral(" SELECT @@IDENTITY AS 'NewRNo' ");
        // Defaults for a code that none of the branches knows: DBType SQL_DB, getDate(),
        // @@IDENTITY and single-quoted dates.
        Dialect d{QStringLiteral("SQL_DB"), QStringLiteral("getDate()"), atAtIdentity};
        QString dateQuote = QStringLiteral("'");
        // SQL Server keeps every default but its DBType. Oracle wraps dates in TO_DATE, PostgreSQL
        // (through MSDASQL or named in the string) reads the last serial with lastval(), and
        // Access encloses dates in #.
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
        // Both are written together, so QuotDate's quoting always matches the DBType just chosen.
        dialect() = d;
        globals().DateQuote = dateQuote;
    });
}

QString QuotDate(const QString& value) {
    // Text that parseDateTimeText cannot read gives an invalid value and so the literal NULL.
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
        // Oracle and Access literals drop milliseconds. Only the single-quote form keeps them, so
        // a time of 13:05:00.250 ends in " 13:05:00.250'".
        if (quote == QLatin1String("TO_DATE"))
            result =
                QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        else if (quote == QLatin1String("'") && value.time().msec() != 0)
            // SQL Server and PostgreSQL read milliseconds: a row is found by the instant it
            // holds, not by the second before it.
            result = quote + text + value.toString(QStringLiteral(".zzz")) + quote;
        else
            result = quote + text + quote;
    });
    return result;
}

QString SqlQuote(const QString& value) {
    // Trims first, then doubles each quote: it's becomes 'it''s', and an empty or null value
    // becomes ''.
    QString quoted = boundText(value);
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString boundText(const QString& value) {
    // Only spaces are trimmed: a tab or line break inside the value is kept as typed.
    const QString text = trimSpaces(value);
    // A null QString becomes an empty non-null one, so the bound parameter carries empty text
    // rather than NULL.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

namespace {

// True for exactly MS_SQL. Every other DBType, SQL_DB and ORACLE included, counts as not SQL
// Server here.
bool msSql() {
    return dialect().DBType == QLatin1String("MS_SQL");
}

} // namespace

QString erpLogTableSql() {
    // Only PG_SQL gets the PostgreSQL form. Any other DBType gets the SQL Server form, with
    // IDENTITY, money and a named primary key.
    if (dialect().DBType == QLatin1String("PG_SQL"))
        return QStringLiteral(" CREATE TABLE ERPLog (") +
               QStringLiteral(" RNo serial PRIMARY KEY ,") +
               QStringLiteral(" StoreID varchar (12)  NULL  ,") +
               QStringLiteral(" OPDate date NULL  ,") + QStringLiteral(" LastDate timestamp NULL ,") +
               QStringLiteral(" ExportCount integer NULL ,") +
               QStringLiteral(" RecCount integer NULL  ,") +
               QStringLiteral(" CheckAmt numeric(15,4) NULL ,") +
               QStringLiteral(" LastTxnTime timestamp NULL  ,") +
               QStringLiteral(" Remark varchar (40)  NULL  ,") +
               QStringLiteral(" filedate timestamp NULL )");
    return QStringLiteral(" CREATE TABLE ERPLog (") +
           QStringLiteral(" RNo int IDENTITY (1, 1) NOT NULL ,") +
           QStringLiteral(" StoreID nvarchar (12)  NULL  ,") +
           QStringLiteral(" OPDate datetime null  , ") +
           QStringLiteral(" LastDate datetime NULL   ,") + QStringLiteral(" ExportCount int null  ,") +
           QStringLiteral(" RecCount int null  ,") + QStringLiteral(" CheckAmt money null  ,") +
           QStringLiteral(" LastTxnTime datetime NULL  ,") +
           QStringLiteral(" Remark nvarchar (40)  NULL  ,") +
           QStringLiteral(" FileDate datetime NULL ,") +
           QStringLiteral(" CONSTRAINT [PKeyUCardLog] PRIMARY KEY ([RNo]) ) ");
}

QString erpItemTableSql() {
    // The test is the reverse of erpLogTableSql's: any DBType but MS_SQL gets serial and
    // timestamp.
    const QString key = msSql() ? QStringLiteral(" RNo int IDENTITY(1,1) PRIMARY KEY  ,")
                                : QStringLiteral(" RNo serial PRIMARY KEY  ,");
    const QString time = msSql() ? QStringLiteral("datetime") : QStringLiteral("timestamp");
    return QStringLiteral("CREATE TABLE ERP_Item (") + key +
           QStringLiteral(" ItemCode varchar (20)  NULL ,") +
           QStringLiteral(" ItemName varchar (40)  NULL ,") +
           QStringLiteral(" price1  numeric(15,4) NULL,") +
           QStringLiteral(" price2  numeric(15,4) NULL ,") +
           QStringLiteral(" price3  numeric(15,4) NULL,") +
           QStringLiteral(" Remark varchar (40)  NULL ,") +
           QStringLiteral(" StoreID varchar (12)  NULL ,") + QStringLiteral(" FileDate ") + time +
           QStringLiteral(" NULL ,") + QStringLiteral(" UpdDate ") + time +
           QStringLiteral(" NULL  ) ");
}

QStringList poHeadColumnsSql() {
    // PostgreSQL needs ADD COLUMN and varchar. Every other DBType gets the ADD form with nvarchar.
    if (dialect().DBType == QLatin1String("PG_SQL"))
        return {QStringLiteral("ALTER TABLE PO_H ADD COLUMN SendFlag timestamp NULL"),
                QStringLiteral("ALTER TABLE PO_H ADD COLUMN SendTime varchar (150) NULL")};
    return {QStringLiteral("ALTER TABLE PO_H ADD SendFlag datetime NULL "),
            QStringLiteral("ALTER TABLE PO_H ADD SendTime nvarchar (150) NULL ")};
}

QString keyCondition(const QString& column, const QString& key) {
    // The column goes in as written and only the key is quoted. On PostgreSQL the key is
    // upper-cased before quoting, so column Code and key ab give " WHERE upper(Code) = 'AB'".
    if (dialect().DBType == QLatin1String("PG_SQL"))
        return QStringLiteral(" WHERE upper(") + column + QStringLiteral(") = ") +
               SqlQuote(key.toUpper());
    return QStringLiteral(" WHERE ") + column + QStringLiteral(" = ") + SqlQuote(key);
}

QString textsTable(const QStringList& texts) {
    QStringList rows;
    rows.reserve(texts.size());
    // Positions count from 0 in list order: {"A", "B"} gives " ( values (0, 'A') , (1, 'B') ) as v
    // (n, name) ". Each text is trimmed and quoted by SqlQuote.
    for (qsizetype n = 0; n < texts.size(); ++n)
        rows.append(QStringLiteral("(%1, %2)").arg(n).arg(SqlQuote(texts.at(n))));
    return QStringLiteral(" ( values ") + rows.join(QStringLiteral(" , ")) +
           QStringLiteral(" ) as v (n, name) ");
}
