#pragma once

#include <QDateTime>
#include <QString>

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

// 'YYYY/MM/DD hh:mm:ss' (or the dialect's form), or NULL when value is not a date.
QString QuotDate(const QString& value);
QString QuotDate(const QDateTime& value);
// Doubles single quotes, trims, encloses in single quotes; empty gives ''.
QString SqlQuote(const QString& value);
// The text that SqlQuote encloses, before its quotes are doubled: the value a bound statement
// parameter gets in place of the literal. Never null, so that it never binds as NULL.
QString boundText(const QString& value);
