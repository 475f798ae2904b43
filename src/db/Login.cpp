#include "db/Login.h"

#include "common/Process.h"
#include "db/StatementJournal.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

namespace {

const QString kDriverType = QStringLiteral("QODBC");

// How often the caller's events run while a login waits.
constexpr int kLoginPollMs = 2;

QString newConnectionName() {
    static quint64 counter = 0;
    return QStringLiteral("kestrun-db-%1").arg(++counter);
}

// The PostgreSQL driver looks up in the system catalog the columns of every table a result
// comes from, once per table and connection, and a new server process first loads that part
// of the catalog. One statement over the tables the connection is going to read (no rows)
// makes those looks during the login, on the login's thread; without tables a catalog table
// at least does the loading. A table missing from the database fails the statement and
// leaves the looks to the reads themselves. True when that statement ran.
bool warmCatalog(const QSqlDatabase& db, const QStringList& tables) {
    if (db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return false;
    const QString from = tables.isEmpty() ? QStringLiteral("pg_catalog.pg_type")
                                          : tables.join(QStringLiteral(" , "));
    const QString sql = QStringLiteral("select * from ") + from + QStringLiteral(" where 1 = 0");
    journalStatement(sql);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return query.exec(sql);
}

} // namespace

Login::Login(const QString& connectionString, int timeoutSeconds, const QStringList& tables)
    : m_name(newConnectionName()), m_connectionString(connectionString),
      m_timeoutSeconds(timeoutSeconds), m_tables(tables) {
    QThread* const caller = QThread::currentThread();
    m_thread.reset(QThread::create([this, caller] {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverType, m_name);
        if (!db.isValid()) {
            m_error =
                QSqlError(QStringLiteral("The ODBC driver of Qt SQL (QODBC) is not installed."));
        } else {
            db.setDatabaseName(m_connectionString);
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(m_timeoutSeconds));
            db.setNumericalPrecisionPolicy(QSql::HighPrecision);
            m_opened = db.open();
            if (m_opened)
                m_warmed = warmCatalog(db, m_tables);
            else
                m_error = db.lastError();
        }
        if (db.driver())
            db.driver()->moveToThread(caller);
    }));
    m_thread->start();
}

Login::~Login() {
    waitForEnd();
    if (m_taken)
        return;
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

void Login::waitForEnd() {
    while (!m_thread->wait(QDeadlineTimer(kLoginPollMs)))
        letEventsRun();
}

bool Login::take(QSqlError& error) {
    waitForEnd();
    if (!m_opened) {
        error = m_error;
        return false;
    }
    m_taken = true;
    return true;
}
