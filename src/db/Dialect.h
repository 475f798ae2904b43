#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Connection;

// SQL dialect values, set by SetDBType after every successful connection. DateQuote lives
// with the process-wide settings (globals().DateQuote).
struct Dialect {
    QString DBType;
    QString NowFunc;
    QString IdentitySQL;
};
Dialect& dialect();

void SetDBType(Connection* conn = nullptr, const QString& type = QString());

// 'YYYY/MM/DD hh:mm:ss' (or the dialect's form), or NULL when value is not a date. A
// value with milliseconds keeps them ('YYYY/MM/DD hh:mm:ss.zzz') where the dialect reads them.
QString QuotDate(const QString& value);
QString QuotDate(const QDateTime& value);
// Doubles single quotes, trims, encloses in single quotes; empty gives ''.
QString SqlQuote(const QString& value);
// The text that SqlQuote encloses, before its quotes are doubled: the value a bound statement
// parameter gets in place of the literal. Never null, so that it never binds as NULL.
QString boundText(const QString& value);

// The statements whose text depends on the dialect (DBType), built in one place.
// The export log table ERPLog.
QString erpLogTableSql();
// The item reference table ERP_Item: written for PostgreSQL, SQL Server gets the same table
// in its own types.
QString erpItemTableSql();
// The two statements that add SendFlag and SendTime to PO_H.
QStringList poHeadColumnsSql();
// " WHERE column = 'key'" of the code and parameter lookups; PostgreSQL compares text with
// letter case, so there both sides are compared in upper case.
QString keyCondition(const QString& column, const QString& key);

// The texts as a table "v" of two columns, n (the position in texts, from 0) and name (the
// text as SqlQuote gives it): a join to it asks the server which rows match each of several
// texts in one statement, with the column's own collation. Both dialects read this form.
QString textsTable(const QStringList& texts);
