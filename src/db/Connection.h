#pragma once

#include "db/Recordset.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

class QSqlQuery;

class QSqlDatabase;
class Login;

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
    // The tables the connection is going to read: on PostgreSQL every login looks at them
    // once, so that the driver's own look at their columns is made on the login's thread.
    void setLoginTables(const QStringList& tables);
    void setCommandTimeout(int seconds);
    void open();
    // Starts a login with connectionString on a thread of its own and returns at once; this
    // connection stays as it is meanwhile. The next open() with the same connection string
    // and timeout takes that login over instead of starting another: for the next store's
    // login while the current store is exported. A later openAhead drops an earlier one.
    void openAhead(const QString& connectionString, int timeoutSeconds);
    // Drops a login started ahead and not taken over, waiting for its end.
    void dropAhead();
    bool isOpen() const;
    void close();
    // "SQLOLEDB" for SQL Server, "MSDASQL" for other ODBC data sources; a "Provider=" key
    // in the connection string names the provider itself.
    QString provider() const;
    // False until a connection string has been given: the connection object does not
    // exist yet for the callers that ask whether the service has ever tried to connect.
    bool wasCreated() const { return m_created; }

    // Runs sql; a query's result is on its first row, other statements give an empty result.
    // The result is read whole before this returns. recordsAffected, when given, receives
    // the number of rows the statement changed.
    Recordset execute(const QString& sql, int* recordsAffected = nullptr);
    // Runs sql with its ? marks bound, in order, to values as text, each trimmed as SqlQuote
    // trims the text it quotes, so that the same rows match as with the quoted literal. The
    // statement is prepared once per text on this connection and kept until it closes: for
    // the statements that run once per row of another result.
    Recordset execute(const QString& sql, const QStringList& values);

    // The statements between beginTrans and commitTrans take effect together; after
    // rollbackTrans, or when the connection is lost first, none of them does.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();

    // Statements executed by every connection of the process (for the benchmark report).
    static quint64 statementCount();
    // The statement most recently executed by any connection, bound values quoted in;
    // failure paths log it.
    static QString lastStatement();

  private:
    void applyCommandTimeout();
    void transactionStep(bool (QSqlDatabase::*step)());
    void countStatement(const QString& sql, const QStringList& values);
    QSqlQuery& preparedQuery(const QString& sql);

    QString m_name;
    QString m_connectionString;
    int m_connectionTimeout = 15;
    int m_commandTimeout = 30;
    bool m_open = false;
    bool m_opening = false;
    bool m_created = false;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    QStringList m_loginTables;
    std::unique_ptr<Login> m_ahead;
};
