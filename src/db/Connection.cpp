#include "db/Connection.h"

#include "common/Process.h"
#include "db/Dialect.h"
#include "db/Login.h"
#include "db/SqlFailure.h"
#include "db/StatementJournal.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace {

quint64 s_statementCount = 0;
QString s_lastStatement;
QStringList s_lastValues; // bound to the ? marks of s_lastStatement

// The error numbers and texts the program's failure records have always shown for
// the two misuses of a connection object.
Failure closedFailure() {
    return Failure(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                   QStringLiteral("沒有連線到資料庫,請先啟動服務"));
}

Failure openFailure() {
    return Failure(3705, QStringLiteral("Operation is not allowed when the object is open."));
}

} // namespace

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

void Connection::setConnectionString(const QString& text) {
    if (m_open || m_opening)
        throw openFailure();
    m_connectionString = text;
    m_created = true;
}

QString Connection::connectionString() const {
    return m_connectionString;
}

void Connection::setLoginTables(const QStringList& tables) {
    m_loginTables = tables;
}

void Connection::setConnectionTimeout(int seconds) {
    m_connectionTimeout = qMax(0, seconds);
}

void Connection::setCommandTimeout(int seconds) {
    m_commandTimeout = qMax(0, seconds);
    if (m_open)
        applyCommandTimeout();
}

void Connection::open() {
    // An event run while the login waits could ask for a second one on the same object.
    if (m_open || m_opening)
        throw openFailure();
    m_created = true;
    // From here on: dropping a login started ahead lets events run too.
    m_opening = true;
    std::unique_ptr<Login> login = std::move(m_ahead);
    if (!login || login->connectionString() != m_connectionString ||
        login->timeoutSeconds() != m_connectionTimeout || login->tables() != m_loginTables)
        login = std::make_unique<Login>(m_connectionString, m_connectionTimeout, m_loginTables);
    QSqlError error;
    const bool opened = login->take(error);
    m_opening = false;
    if (login->warmed())
        ++s_statementCount;
    if (!opened)
        throw sqlFailure(error);
    m_name = login->name();
    m_open = true;
    applyCommandTimeout();
}

void Connection::openAhead(const QString& connectionString, int timeoutSeconds) {
    m_ahead = std::make_unique<Login>(connectionString, timeoutSeconds, m_loginTables);
}

void Connection::dropAhead() {
    m_ahead.reset();
}

// Qt SQL has no statement timeout of its own: the ODBC attribute set on the connection
// becomes the default of every statement the driver allocates on it.
void Connection::applyCommandTimeout() {
    const QVariant handle = QSqlDatabase::database(m_name, false).driver()->handle();
    // The ODBC driver hands out its connection handle as a SQLHANDLE, that is a void*.
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>())
        return;
    const SQLHDBC hdbc = *static_cast<const SQLHDBC*>(handle.data());
    if (hdbc)
        SQLSetConnectAttr(hdbc, SQL_ATTR_QUERY_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_commandTimeout)),
                          SQL_IS_UINTEGER);
}

bool Connection::isOpen() const {
    return m_open;
}

void Connection::close() {
    if (!m_open)
        return;
    m_open = false;
    m_prepared.clear(); // before the database they belong to goes
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QString Connection::provider() const {
    const QStringList parts = m_connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
            return part.section(QLatin1Char('='), 1).trimmed();
    }
    for (const QString& part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 &&
            (value.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive) ||
             value.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)))
            return QStringLiteral("SQLOLEDB");
    }
    return QStringLiteral("MSDASQL");
}

void Connection::countStatement(const QString& sql, const QStringList& values) {
    ++s_statementCount;
    s_lastStatement = sql;
    s_lastValues = values;
    if (!m_open)
        throw closedFailure();
    journalStatement(sql);
}

Recordset Connection::execute(const QString& sql, int* recordsAffected) {
    countStatement(sql, {});
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!query.exec(sql))
        throw sqlFailure(query.lastError());
    if (recordsAffected)
        *recordsAffected = query.numRowsAffected();
    return Recordset(query);
}

QSqlQuery& Connection::preparedQuery(const QString& sql) {
    std::unique_ptr<QSqlQuery>& query = m_prepared[sql];
    if (!query) {
        query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_name, false));
        query->setForwardOnly(true);
        query->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query->prepare(sql)) {
            const Failure failure = sqlFailure(query->lastError());
            m_prepared.erase(sql);
            throw failure;
        }
    }
    return *query;
}

Recordset Connection::execute(const QString& sql, const QStringList& values) {
    countStatement(sql, values);
    QSqlQuery& query = preparedQuery(sql);
    try {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, boundText(values.at(i)));
        if (!query.exec())
            throw sqlFailure(query.lastError());
        Recordset result(query);
        query.finish(); // the cursor goes, the prepared statement stays
        return result;
    } catch (...) {
        // A failure may leave the statement in any state: it is prepared afresh next time.
        m_prepared.erase(sql);
        throw;
    }
}

void Connection::beginTrans() {
    transactionStep(&QSqlDatabase::transaction);
}

void Connection::commitTrans() {
    try {
        transactionStep(&QSqlDatabase::commit);
    } catch (const Failure&) {
        // The driver goes back to committing every statement only when a transaction
        // ends: a commit that failed still has to be ended, or taken back.
        try {
            rollbackTrans();
        } catch (const Failure&) {
        }
        throw;
    }
}

void Connection::rollbackTrans() {
    try {
        transactionStep(&QSqlDatabase::rollback);
    } catch (const Failure&) {
        // A connection left inside a transaction would hold back everything run on it
        // later: closed, it fails those statements instead.
        close();
        throw;
    }
}

void Connection::transactionStep(bool (QSqlDatabase::*step)()) {
    if (!m_open)
        throw closedFailure();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!(db.*step)())
        throw sqlFailure(db.lastError());
}

quint64 Connection::statementCount() {
    return s_statementCount;
}

QString Connection::lastStatement() {
    // A bound statement as it would read with its values quoted in: the ? marks outside
    // literals take the values in order.
    QString text;
    qsizetype next = 0;
    bool inLiteral = false;
    for (const QChar c : s_lastStatement) {
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        if (c == QLatin1Char('?') && !inLiteral && next < s_lastValues.size())
            text += SqlQuote(s_lastValues.at(next++));
        else
            text += c;
    }
    return text;
}
