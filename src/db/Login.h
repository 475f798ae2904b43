#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;

// One login to a database, on a thread of its own from construction on: a login waits for
// the server most of the time (a new server process, the password exchange, the driver's
// first statements), while the caller's events, or its statements on other connections, go
// on. Before the thread ends it hands the driver to the thread that started it, the only one
// that uses the connection from then on.
class Login {
  public:
    // On PostgreSQL the login also looks at tables (see warmed()).
    Login(const QString& connectionString, int timeoutSeconds, const QStringList& tables);
    // Waits for the login to end; a connection nobody took is closed.
    ~Login();
    Login(const Login&) = delete;
    Login& operator=(const Login&) = delete;

    // Waits for the end of the login, the caller's events running meanwhile. True when it
    // succeeded: the connection named name() is open and belongs to the caller from now on.
    // False with error filled in otherwise.
    bool take(QSqlError& error);

    const QString& name() const { return m_name; }
    const QString& connectionString() const { return m_connectionString; }
    int timeoutSeconds() const { return m_timeoutSeconds; }
    const QStringList& tables() const { return m_tables; }
    // True when the login also ran its one statement over the tables, or over a catalog
    // table without tables.
    bool warmed() const { return m_warmed; }

  private:
    void waitForEnd();

    // Read by the login's thread: never changed after construction.
    const QString m_name;
    const QString m_connectionString;
    const int m_timeoutSeconds;
    const QStringList m_tables;
    // Written by the login's thread, read once it has ended.
    bool m_opened = false;
    bool m_warmed = false;
    QSqlError m_error;

    bool m_taken = false;
    std::unique_ptr<QThread> m_thread;
};
