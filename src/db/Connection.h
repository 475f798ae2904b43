#pragma once

#include "db/Recordset.h"

#include <QString>

// One database connection over ODBC. Failures of open and execute throw Failure with the
// driver's error number and text.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& text);
    QString connectionString() const;
    void setConnectionTimeout(int seconds);
    void setCommandTimeout(int seconds);
    void open();
    bool isOpen() const;
    void close();
    // "SQLOLEDB" for SQL Server, "MSDASQL" for other ODBC data sources.
    QString provider() const;

    // Runs sql; a query's result is on its first row, other statements give an empty result.
    Recordset execute(const QString& sql);

    // Statements executed by every connection of the process (for the benchmark report).
    static quint64 statementCount();
    // The statement most recently executed by any connection; failure paths log it.
    static QString lastStatement();
};
