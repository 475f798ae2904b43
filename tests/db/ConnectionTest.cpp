#include "db/Connection.h"
#include "DbTestSupport.h"
#include "common/Failure.h"
#include "db/Dialect.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString pgString(const QString& db, const QString& password = "8305") {
    return QStringLiteral("DRIVER={PostgreSQL Unicode};DATABASE=%1;SERVER=127.0.0.1;PORT=%2;"
                          "UID=IDSA;PWD=%3;")
        .arg(db)
        .arg(pgPort())
        .arg(password);
}

class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        recreateDatabase(kTestDb);
        m_conn.setConnectionString(pgString(kTestDb));
        m_conn.setConnectionTimeout(9);
        m_conn.setCommandTimeout(0);
        ASSERT_NO_THROW(m_conn.open());
    }
    Connection m_conn;
};

TEST(ConnectionNoServer, ProviderFollowsTheConnectionString) {
    struct Case {
        QString connectionString, provider;
    } cases[] = {
        {"DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=H;PORT=5432;UID=IDSA;PWD=8305;",
         "MSDASQL"},
        {"DRIVER={FreeTDS};SERVER=H;PORT=1433;DATABASE=CNTR;UID=IDSA;PWD=8305;TDS_Version=7.4;",
         "SQLOLEDB"},
        {"DRIVER={SQL Server};SERVER=H,1433;DATABASE=CNTR;UID=IDSA;PWD=8305;", "SQLOLEDB"},
        {"Driver={ODBC Driver 18 for SQL Server};Server=H;", "SQLOLEDB"},
        {"Provider=SQLOLEDB;data source=H;initial catalog=CNTR;", "SQLOLEDB"},
        {"provider = MSDAORA;data source=H;", "MSDAORA"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;", "Microsoft.Jet.OLEDB.4.0"},
        {"DSN=pos;", "MSDASQL"},
        {"", "MSDASQL"},
    };
    for (const Case& c : cases) {
        Connection conn;
        conn.setConnectionString(c.connectionString);
        EXPECT_EQ(conn.provider(), c.provider) << c.connectionString.toStdString();
        EXPECT_EQ(conn.connectionString(), c.connectionString);
        EXPECT_FALSE(conn.isOpen());
    }
}

TEST(ConnectionNoServer, ExecuteOnAClosedConnectionFailsAndIsCounted) {
    Connection conn;
    EXPECT_FALSE(conn.wasCreated());
    const quint64 before = Connection::statementCount();
    try {
        conn.execute("select 1");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 3704);
    }
    EXPECT_EQ(Connection::statementCount(), before + 1);
    EXPECT_EQ(Connection::lastStatement(), "select 1");
}

TEST_F(ConnectionTest, OpensClosesAndOpensAgain) {
    EXPECT_TRUE(m_conn.isOpen());
    EXPECT_TRUE(m_conn.wasCreated());
    EXPECT_EQ(m_conn.execute("select 41 + 1 as answer").text("ANSWER"), "42");
    m_conn.close();
    EXPECT_FALSE(m_conn.isOpen());
    EXPECT_THROW(m_conn.execute("select 1"), Failure);
    ASSERT_NO_THROW(m_conn.open());
    EXPECT_EQ(m_conn.execute("select 'again' as w").text("w"), "again");
}

TEST_F(ConnectionTest, OpeningAnOpenConnectionFails) {
    try {
        m_conn.open();
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 3705);
    }
    EXPECT_TRUE(m_conn.isOpen());
}

TEST_F(ConnectionTest, FailingStatementThrowsTheDriversErrorAndLeavesTheConnectionUsable) {
    try {
        m_conn.execute("select * from nosuchtable");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_NE(f.number(), 0);
        EXPECT_TRUE(f.description().contains("nosuchtable")) << f.description().toStdString();
    }
    EXPECT_EQ(Connection::lastStatement(), "select * from nosuchtable");
    // Assigning '' to a timestamp fails on PostgreSQL; the next statement still runs.
    EXPECT_THROW(m_conn.execute("update po_h set upddate = '' "), Failure);
    EXPECT_EQ(m_conn.execute("select count(*) as n from store").text("n"), "0");
}

TEST_F(ConnectionTest, StatementsWithoutRowsGiveAnEmptyResult) {
    struct Case {
        const char* sql;
    } cases[] = {
        {"update store set compno = 'x' where storeid = 'none'"}, // changes no row
        {"delete from store where storeid = 'none'"},
        {"insert into store (storeid, compno) values ('A01', 'S001')"},
        {"update store set compno = 'S009' where storeid = 'A01'"},
    };
    for (const Case& c : cases) {
        Recordset rs;
        ASSERT_NO_THROW(rs = m_conn.execute(c.sql)) << c.sql;
        EXPECT_TRUE(rs.atEnd()) << c.sql;
    }
    EXPECT_EQ(psqlRows(kTestDb, "select compno from store"), "S009");
}

TEST_F(ConnectionTest, ATransactionTakesEffectAtItsCommitOnly) {
    // Another session sees nothing before the commit, and nothing after a rollback; after
    // either, each statement takes effect at once again.
    m_conn.beginTrans();
    m_conn.execute("insert into store (storeid, compno) values ('A01', 'S001')");
    EXPECT_EQ(psqlRows(kTestDb, "select count(*) from store"), "0");
    m_conn.commitTrans();
    EXPECT_EQ(psqlRows(kTestDb, "select storeid from store"), "A01");

    m_conn.beginTrans();
    m_conn.execute("delete from store");
    m_conn.rollbackTrans();
    EXPECT_EQ(psqlRows(kTestDb, "select storeid from store"), "A01");

    m_conn.execute("insert into store (storeid, compno) values ('A02', 'S002')");
    EXPECT_EQ(psqlRows(kTestDb, "select count(*) from store"), "2");
}

TEST_F(ConnectionTest, CountsEveryStatementAndKeepsTheLast) {
    const quint64 before = Connection::statementCount();
    m_conn.execute("select 1");
    EXPECT_THROW(m_conn.execute("select nonsense from"), Failure);
    m_conn.execute("select 2 as two");
    EXPECT_EQ(Connection::statementCount(), before + 3);
    EXPECT_EQ(Connection::lastStatement(), "select 2 as two");
}

// A result holds its rows: other statements may run on the connection while it is read, even
// where the driver allows one active statement per connection, and the connection may close.
TEST_F(ConnectionTest, StatementsRunWhileAResultIsReadLeaveItIntact) {
    m_conn.execute("insert into store (storeid, compno) values ('A01', 'S1'), ('A02', 'S2'),"
                   " ('A03', 'S3')");
    Recordset first = m_conn.execute("select storeid, compno from store order by storeid");
    ASSERT_FALSE(first.atEnd());
    QStringList seen{first.text("storeid") + "/" + first.text("compno")};
    first.moveNext();
    EXPECT_EQ(m_conn.execute("select compno from store where storeid = ?", {"A02"}).text(0), "S2");
    m_conn.execute("delete from store");
    EXPECT_TRUE(m_conn.execute("select * from store").atEnd());
    m_conn.close();
    for (; !first.atEnd(); first.moveNext())
        seen << first.text("storeid") + "/" + first.text(1);
    EXPECT_EQ(seen, QStringList({"A01/S1", "A02/S2", "A03/S3"}));
}

// A bound value matches exactly the rows that the same value as a quoted literal matches.
TEST_F(ConnectionTest, BoundValuesMatchWhatTheirQuotedLiteralsMatch) {
    m_conn.execute("create table names (name varchar(20), label varchar(4))");
    m_conn.execute("insert into names values ('A01', '1'), (E'A01\\t', '2'), ('O''Neil', '3'),"
                   " ('', '4'), (NULL, '5'), ('訂金抵扣', '6'), ('a?b', '7')");
    struct Case {
        QString value;
        QStringList rows;
    } cases[] = {
        {"A01", {"1"}}, {"  A01  ", {"1"}}, {"A01\t", {"2"}},     {"O'Neil", {"3"}}, {"", {"4"}},
        {"  ", {"4"}},  {QString(), {"4"}}, {"訂金抵扣 ", {"6"}}, {"a?b", {"7"}},    {"A02", {}},
    };
    const QString bound = "select label from names where name = ? order by label";
    for (const Case& c : cases) {
        const QString literal =
            "select label from names where name = " + SqlQuote(c.value) + " order by label";
        QStringList byLiteral, byBinding;
        for (Recordset rs = m_conn.execute(literal); !rs.atEnd(); rs.moveNext())
            byLiteral << rs.text(0);
        for (Recordset rs = m_conn.execute(bound, {c.value}); !rs.atEnd(); rs.moveNext())
            byBinding << rs.text(0);
        EXPECT_EQ(byLiteral, c.rows) << c.value.toStdString();
        EXPECT_EQ(byBinding, c.rows) << c.value.toStdString();
        // A failure path logs the statement as it would read with the literal.
        EXPECT_EQ(Connection::lastStatement(), literal);
    }
    // One prepared statement on the server for the shape, however often it ran.
    EXPECT_EQ(m_conn
                  .execute("select count(*) from pg_prepared_statements"
                           " where statement like '%from names where name =%'")
                  .text(0),
              "1");
}

TEST_F(ConnectionTest, FailingBoundStatementThrowsAndTheConnectionGoesOn) {
    const QString sql = "select compno from nosuchtable where storeid = ?";
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            m_conn.execute(sql, {"A01"});
            FAIL() << "no failure";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().contains("nosuchtable")) << f.description().toStdString();
        }
    }
    m_conn.execute("create table nosuchtable (storeid varchar(12), compno varchar(12))");
    m_conn.execute("insert into nosuchtable values ('A01', 'S1')");
    EXPECT_EQ(m_conn.execute(sql, {"A01"}).text(0), "S1");
}

TEST_F(ConnectionTest, CommandTimeoutEndsALongStatement) {
    m_conn.setCommandTimeout(1);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(m_conn.execute("select pg_sleep(5)"), Failure);
    EXPECT_LT(clock.elapsed(), 4000);
    m_conn.setCommandTimeout(0);
    EXPECT_EQ(m_conn.execute("select 1 as done from pg_sleep(1.2)").text(0), "1");
}

// A server that accepts the connection and never answers: the login timeout ends the open.
TEST(ConnectionSilentServer, LoginTimeoutEndsTheOpen) {
    if (!pgAvailable())
        GTEST_SKIP() << pgUnavailableReason().toStdString(); // needs the harness's ODBC setup
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString port = QString::number(silent.serverPort());
    const QString strings[] = {
        "DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=127.0.0.1;PORT=" + port +
            ";UID=IDSA;PWD=8305;",
        "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + port +
            ";DATABASE=CNTR;UID=IDSA;PWD=8305;TDS_Version=7.4;",
    };
    for (const QString& s : strings) {
        Connection conn;
        conn.setConnectionString(s);
        conn.setConnectionTimeout(2);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(conn.open(), Failure) << s.toStdString();
        EXPECT_GE(clock.elapsed(), 1500) << s.toStdString();
        EXPECT_LT(clock.elapsed(), 8000) << s.toStdString();
        EXPECT_FALSE(conn.isOpen());
    }
}

// While a login waits, the caller's events go on: a timer keeps ticking, and a second open
// or a new connection string for the same object asked for from one of its events is
// refused instead of running inside the first. The open that succeeds afterwards serves statements
// on the calling thread.
TEST(ConnectionSilentServer, EventsRunWhileTheLoginWaits) {
    if (!pgAvailable())
        GTEST_SKIP() << pgUnavailableReason().toStdString();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Connection conn;
    conn.setConnectionString("DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=127.0.0.1;PORT=" +
                             QString::number(silent.serverPort()) + ";UID=IDSA;PWD=8305;");
    conn.setConnectionTimeout(2);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    long nestedOpen = 0;
    long nestedChange = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        if (++ticks == 5) {
            try {
                conn.open();
            } catch (const Failure& f) {
                nestedOpen = f.number();
            }
            try {
                conn.setConnectionString(pgString("CNTR"));
            } catch (const Failure& f) {
                nestedChange = f.number();
            }
        }
    });
    timer.start(10);
    sinceTick.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(conn.open(), Failure);
    timer.stop();
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_GE(ticks, 20);
    EXPECT_LT(longestGap, 500);
    EXPECT_EQ(nestedOpen, 3705);
    EXPECT_EQ(nestedChange, 3705);
    EXPECT_FALSE(conn.isOpen());

    conn.close();
    conn.setConnectionString(pgString("CNTR"));
    ASSERT_NO_THROW(conn.open());
    EXPECT_EQ(conn.execute("select current_database()").text(0), "CNTR");
}

// The server processes of database db other than the asking connection's own, by their
// process ids, asked on conn.
QStringList backendsOf(Connection& conn, const QString& db) {
    QStringList pids;
    // The program's login only: the harness's psql that loaded the schema may still be
    // leaving.
    for (Recordset rs = conn.execute("select pid from pg_stat_activity where datname = '" + db +
                                     "' and usename = 'IDSA' and pid <> pg_backend_pid()"
                                     " order by pid");
         !rs.atEnd(); rs.moveNext())
        pids << rs.text(0);
    return pids;
}

// Polls until what gives count entries, or two seconds have passed: a login's or a closed
// connection's server process shows up and leaves on its own time.
QStringList settled(const std::function<QStringList()>& what, qsizetype count) {
    QElapsedTimer clock;
    clock.start();
    QStringList now = what();
    while (now.size() != count && clock.elapsed() < 2000) {
        QThread::msleep(20);
        now = what();
    }
    return now;
}

// A login started ahead goes on while the connection serves its own statements; the next open
// with the same connection string takes that login over instead of logging in again.
TEST_F(ConnectionTest, OpenTakesOverTheLoginStartedAhead) {
    recreateDatabase("KDBAHEAD");
    m_conn.openAhead(pgString("KDBAHEAD"), 9);
    EXPECT_EQ(m_conn.execute("select current_database()").text(0), kTestDb);
    const QStringList ahead = settled([&] { return backendsOf(m_conn, "KDBAHEAD"); }, 1);
    ASSERT_EQ(ahead.size(), 1) << ahead.join(",").toStdString();

    m_conn.close();
    m_conn.setConnectionString(pgString("KDBAHEAD"));
    ASSERT_NO_THROW(m_conn.open());
    EXPECT_EQ(m_conn.execute("select pg_backend_pid()").text(0), ahead.at(0));
}

// An open with another connection string drops the login started ahead: its connection is
// closed, and the open logs in to what it was asked for.
TEST_F(ConnectionTest, OpenWithAnotherStringDropsTheLoginStartedAhead) {
    recreateDatabase("KDBAHEAD");
    m_conn.openAhead(pgString("KDBAHEAD"), 9);
    m_conn.close();
    m_conn.setConnectionString(pgString("CNTR"));
    ASSERT_NO_THROW(m_conn.open());
    EXPECT_EQ(m_conn.execute("select current_database()").text(0), "CNTR");
    EXPECT_EQ(settled([&] { return backendsOf(m_conn, "KDBAHEAD"); }, 0), QStringList{});
}

// A login started ahead that fails is the failure of the open that takes it over, and the
// connection's statements ran meanwhile without waiting for it.
TEST_F(ConnectionTest, AFailedLoginStartedAheadFailsTheOpenThatTakesItOver) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString silentString =
        "DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=127.0.0.1;PORT=" +
        QString::number(silent.serverPort()) + ";UID=IDSA;PWD=8305;";
    QElapsedTimer clock;
    clock.start();
    m_conn.openAhead(silentString, 2);
    EXPECT_EQ(m_conn.execute("select 1").text(0), "1");
    EXPECT_LT(clock.elapsed(), 1000);
    QThread::msleep(1000);

    m_conn.close();
    m_conn.setConnectionString(silentString);
    m_conn.setConnectionTimeout(2);
    EXPECT_THROW(m_conn.open(), Failure);
    EXPECT_FALSE(m_conn.isOpen());
    // The open waited for the rest of the login begun ahead, not for a login of its own.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 2800);
}

// The login's look at the tables the connection is going to read: a table the database
// does not have leaves the login and the connection as they would be without it.
TEST_F(ConnectionTest, LoginTablesThatAreMissingLeaveTheConnectionWorking) {
    m_conn.execute("create table looked (n integer)");
    m_conn.execute("insert into looked values (7)");
    for (const QStringList& tables : {QStringList{"looked"}, QStringList{"looked", "missing"}}) {
        Connection conn;
        conn.setLoginTables(tables);
        conn.setConnectionString(pgString(kTestDb));
        ASSERT_NO_THROW(conn.open()) << tables.join(",").toStdString();
        EXPECT_EQ(conn.execute("select n from looked").text(0), "7");
    }
}

TEST(ConnectionWrongLogin, WrongPasswordFailsWithTheDriversText) {
    if (!pgAvailable())
        GTEST_SKIP() << pgUnavailableReason().toStdString();
    Connection conn;
    conn.setConnectionString(pgString("CNTR", "wrong"));
    try {
        conn.open();
        FAIL() << "opened with a wrong password";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains("password authentication failed"))
            << f.description().toStdString();
        EXPECT_FALSE(f.description().contains("wrong"));
    }
    EXPECT_FALSE(conn.isOpen());
}

} // namespace
