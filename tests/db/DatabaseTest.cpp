/*
 * Tests the database layer's helpers: how ConnectServer builds, checks and retries a connection
 * string from the INI file and the live settings, how it reports a failure, and how code,
 * parameter and table lookups, the schema upgrades and the identity query behave under each
 * dialect. The tests use headOffice() as already open on kTestDb and switch the dialect with
 * SetDBType, restoring it with SetDBType(). They judge each outcome by what reached the text log,
 * the error log, the operator log and m_box, and by Connection's statement counter and last
 * statement.
 */
#include "DbTestSupport.h"
#include "QStringPrinter.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/ServiceSettings.h"
#include "db/Connection.h"
#include "db/Dialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Reads the whole log file at each call and decodes it from CP950, so a check sees everything the
// file holds at that moment, not just the newest entry.
QString textLog() {
    return fromCp950(readBytes(globals().LogFile));
}
// Several tests expect this to be empty, meaning the step under test wrote no error record at all.
QString errorLog() {
    return fromCp950(readBytes(globals().ErrFile));
}

// m_box collects the warnings that would be shown to the operator, so a test can tell a failure
// shown in a box from one only written to a log.
class DatabaseTest : public ServerTest {
  protected:
    CollectingWarningBox m_box;
};

// The host is set in lower case and must come back as SERVER=LOCALHOST; UID and PWD come from the
// INI login, and the port from the harness.
TEST_F(DatabaseTest, ConnectsWithTheHostInUpperCaseAndTheIniLogin) {
    liveSettings().DataSource = "localhost";
    ASSERT_TRUE(ConnectServer(kTestDb, headOffice()));
    EXPECT_EQ(headOffice().connectionString(),
              QString("DRIVER={PostgreSQL Unicode};DATABASE=%1;SERVER=LOCALHOST;PORT=%2;"
                      "UID=IDSA;PWD=8305;")
                  .arg(kTestDb)
                  .arg(pgPort()));
    EXPECT_EQ(headOffice().provider(), "MSDASQL");
    EXPECT_EQ(dialect().DBType, "PG_SQL");
    EXPECT_EQ(dialect().NowFunc, "now()");
    EXPECT_EQ(globals().DateQuote, "'");
    // The column is named "who" in the statement and read as "WHO": the lookup by name finds it
    // regardless of case.
    EXPECT_EQ(headOffice().execute("select current_user as who").text("WHO"), "IDSA");
    EXPECT_TRUE(errorLog().isEmpty());
}

// A login of another name from the INI file, with a password holding the characters that
// separate attributes: it travels in braces and reaches the server intact.
TEST_F(DatabaseTest, LoginFromTheIniEvenWithSeparatorsInThePassword) {
    // The password holds ';', '}' and '=': the expected string wraps it in braces and doubles the
    // closing brace, so p;w}d=1 becomes {p;w}}d=1}.
    psql("postgres", "drop role if exists kdb_other; create role kdb_other login password "
                     "'p;w}d=1'; grant connect on database \"" +
                         kTestDb + "\" to kdb_other;");
    WriteIni(globals().IniFile, "Param", "DBLoginUser", "kdb_other");
    WriteIni(globals().IniFile, "Param", "DBLoginPWD", "p;w}d=1");
    ASSERT_TRUE(ConnectServer(kTestDb, storeConnection()));
    EXPECT_TRUE(storeConnection().connectionString().endsWith("UID=kdb_other;PWD={p;w}}d=1};"))
        << storeConnection().connectionString().toStdString();
    EXPECT_EQ(storeConnection().execute("select current_user").text(0), "kdb_other");
    storeConnection().close();
}

// A store's database name or a host that could end its attribute and add others is refused
// before any attempt.
TEST_F(DatabaseTest, RefusesValuesThatWouldAddAttributes) {
    // Each case puts a separator or a brace into exactly one field: database name, host or login
    // user.
    struct Case {
        QString dbName, host, user;
    } cases[] = {
        {"S001;UID=postgres", "127.0.0.1", "IDSA"},
        {"S{1}", "127.0.0.1", "IDSA"},
        {kTestDb, "127.0.0.1;PORT=1", "IDSA"},
        {kTestDb, "127.0.0.1", "IDSA;PWD=x"},
    };
    for (const Case& c : cases) {
        // A scratch folder and INI per case, so each case's log checks below read only what that
        // case wrote.
        ScratchFolder folder;
        pointIniAtPg();
        liveSettings().DataSource = c.host;
        WriteIni(globals().IniFile, "Param", "DBLoginUser", c.user);
        Connection conn;
        EXPECT_FALSE(ConnectServer(c.dbName, conn)) << c.dbName.toStdString();
        // Nothing was created and no retry was logged, so the value was refused before any driver
        // was asked.
        EXPECT_FALSE(conn.wasCreated());
        EXPECT_FALSE(textLog().contains("Retry count")) << c.dbName.toStdString();
        EXPECT_TRUE(errorLog().contains("處理程序: (ConnectServer)")) << c.dbName.toStdString();
    }
}

TEST_F(DatabaseTest, StoreAndHeadOfficeAreSeparateConnections) {
    recreateDatabase("KDBTEST_S1");
    ASSERT_TRUE(ConnectServer("KDBTEST_S1", storeConnection()));
    EXPECT_EQ(storeConnection().execute("select current_database()").text(0), "KDBTEST_S1");
    EXPECT_EQ(headOffice().execute("select current_database()").text(0), kTestDb);
    // Connecting again closes the old connection first and opens the new database.
    ASSERT_TRUE(ConnectServer(kTestDb, storeConnection()));
    EXPECT_EQ(storeConnection().execute("select current_database()").text(0), kTestDb);
    storeConnection().close();
}

TEST_F(DatabaseTest, UnknownProviderRefusesSilently) {
    // "postgres" in lower case is refused like "ORACLE" and the empty string, so the provider
    // match is case-sensitive.
    for (const QString provider : {"ORACLE", "", "postgres"}) {
        liveSettings().Provider = provider;
        const quint64 before = Connection::statementCount();
        Connection conn;
        EXPECT_FALSE(ConnectServer(kTestDb, conn)) << provider.toStdString();
        EXPECT_FALSE(conn.wasCreated());
        // An unchanged counter shows no statement was even attempted, and the empty logs below
        // show the refusal was silent.
        EXPECT_EQ(Connection::statementCount(), before);
    }
    EXPECT_TRUE(textLog().isEmpty());
    EXPECT_TRUE(errorLog().isEmpty());
}

// How often the harness's server has refused a login to database name so far.
int refusedLogins(const QString& name) {
    // Counts the server's "does not exist" lines for the name; the test takes the difference
    // before and after, so earlier lines in the log don't matter.
    const QString log = QString::fromUtf8(
        readBytes(qEnvironmentVariable("KESTRUN_PG_STATE") + QStringLiteral("/server.log")));
    return log.count(QStringLiteral("database \"%1\" does not exist").arg(name));
}

// An unreachable database: four attempts, three one-second pauses in which window events
// run, "Retry count = " 1 to 3, one ConnectADO record without the password, and the
// operator-log entry.
TEST_F(DatabaseTest, UnreachableDatabaseCostsFourAttempts) {
    // The process id in the name keeps it from matching any existing database.
    const QString missing = QStringLiteral("NOSUCH%1").arg(QCoreApplication::applicationPid());
    struct Case {
        QString provider, port, dbName, connectionString;
        // With nothing listening on the port, no server log counts attempts, so the FreeTDS case
        // skips that check.
        int serverSeesAttempts; // -1: no server to ask
    } cases[] = {
        {"POSTGRES", QString::number(pgPort()), missing,
         QString("DRIVER={PostgreSQL Unicode};DATABASE=%1;SERVER=127.0.0.1;PORT=%2;"
                 "UID=IDSA;PWD=***;")
             .arg(missing)
             .arg(pgPort()),
         4},
        // SQL Server through FreeTDS, on a port where nothing listens; no DBPort: 1433.
        {"SQL", "", "S001",
         "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433;DATABASE=S001;UID=IDSA;PWD=***;"
         "TDS_Version=7.4;",
         -1},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        pointIniAtPg();
        WriteIni(globals().IniFile, "Param", "DBPort", c.port);
        liveSettings().Provider = c.provider;
        CollectingOperatorLog operatorLog;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // Ticks every 100 ms: three one-second pauses give about 30 ticks, and at least 15 proves
        // the pauses let events run rather than blocking.
        timer.start(100);
        const int refusedBefore = refusedLogins(c.dbName);

        Connection conn;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ConnectServer(c.dbName, conn));
        const qint64 elapsed = clock.elapsed();
        timer.stop();

        const std::string label = c.provider.toStdString();
        // The lower bound of 3000 ms is the three one-second pauses; the upper bound leaves time
        // for four failed attempts.
        EXPECT_GE(elapsed, 3000) << label;
        EXPECT_LT(elapsed, 9000) << label;
        EXPECT_GE(ticks, 15) << label << ": window events did not run during the pauses";
        EXPECT_FALSE(conn.isOpen());
        if (c.serverSeesAttempts >= 0) {
            EXPECT_EQ(refusedLogins(c.dbName) - refusedBefore, c.serverSeesAttempts);
        }

        // The whole text log must consist of timestamped "Retry count" lines ending in CRLF and
        // nothing else.
        const QRegularExpression retries(
            "^(?:\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => Retry count = (\\d)\r\n)*$");
        EXPECT_TRUE(retries.match(textLog()).hasMatch()) << textLog().toStdString();
        EXPECT_EQ(textLog().count("Retry count = "), 3) << label;
        EXPECT_TRUE(textLog().contains("Retry count = 1\r\n") &&
                    textLog().contains("Retry count = 2\r\n") &&
                    textLog().contains("Retry count = 3\r\n"))
            << label;

        const QString errors = errorLog();
        EXPECT_EQ(errors.count("處理程序: "), 1) << errors.toStdString();
        // The recorded connection string shows PWD=***, and the next check confirms the real
        // password 8305 appears nowhere in the error log.
        EXPECT_TRUE(errors.contains("處理程序: (ConnectADO:" + c.connectionString + ")\r\n"))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains("8305")) << label;

        // One operator-log entry, category and text joined by '|', naming the database that could
        // not be reached.
        EXPECT_EQ(operatorLog.entries, QStringList("連線|連線POS主機資料庫失敗!" + c.dbName));
    }
}

// Why a connection failed, in the operator's words, with the driver's own text beside it
// (never the password); a wrong setting is told without asking any driver.
TEST_F(DatabaseTest, AFailedConnectionSaysWhyInTheOperatorsWords) {
    const QString missing = QStringLiteral("NOSUCH%1").arg(QCoreApplication::applicationPid());
    const struct {
        const char* what;
        QString provider, host, port, password, dbName;
        QString cause;
        bool driverSpoke;
    } cases[] = {
        {"closed port", "POSTGRES", "127.0.0.1", "1", "8305", kTestDb, "無法連線資料庫", true},
        {"wrong password", "POSTGRES", "127.0.0.1", "", "wrong9", kTestDb, "資料庫帳號或密碼錯誤",
         true},
        {"missing database", "POSTGRES", "127.0.0.1", "", "8305", missing, "找不到資料庫" + missing,
         true},
        {"unknown host", "POSTGRES", "nosuchhost.invalid", "", "8305", kTestDb, "找不到資料庫主機",
         true},
        {"SQL Server on a closed port", "SQL", "127.0.0.1", "1", "8305", kTestDb, "無法連線資料庫",
         true},
        {"unknown provider", "ORACLE", "127.0.0.1", "", "8305", kTestDb,
         "資料庫種類設定錯誤(DBProvider=ORACLE,須為SQL或POSTGRES)", false},
        {"host that would add attributes", "POSTGRES", "127.0.0.1;PORT=1", "", "8305", kTestDb,
         "連線設定有誤,請看錯誤記錄檔(ConnectServer)", false},
    };
    // Each case starts from a fresh folder and INI, so a port or password set by one case doesn't
    // carry into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        pointIniAtPg();
        liveSettings().Provider = c.provider;
        liveSettings().DataSource = c.host;
        // An empty port leaves DBPort unwritten, so the default port is used.
        if (!c.port.isEmpty())
            WriteIni(globals().IniFile, "Param", "DBPort", c.port);
        WriteIni(globals().IniFile, "Param", "DBLoginPWD", c.password);
        Connection conn;
        ConnectFailure failure;
        EXPECT_FALSE(ConnectServer(c.dbName, conn, &failure));
        EXPECT_EQ(failure.cause, c.cause) << failure.driverText.toStdString();
        // driverSpoke is false only for settings refused before any driver ran; those causes come
        // with no driver text.
        EXPECT_EQ(failure.driverText.isEmpty(), !c.driverSpoke) << failure.driverText.toStdString();
        EXPECT_FALSE(failure.driverText.contains(QStringLiteral("wrong9")));
    }
}

// Until the window installs its operator log, the entry of a failed connection goes to the
// text log.
TEST_F(DatabaseTest, FailedConnectionEntryReachesTheTextLogWithoutAWindow) {
    // No CollectingOperatorLog is installed here, so the failure entry must land in the text log
    // as a timestamped line ending in CRLF.
    WriteIni(globals().IniFile, "Param", "DBLoginPWD", "wrong");
    Connection conn;
    EXPECT_FALSE(ConnectServer(kTestDb, conn));
    EXPECT_TRUE(textLog().contains(" => 連線POS主機資料庫失敗!" + kTestDb + "\r\n"))
        << textLog().toStdString();
    EXPECT_FALSE(errorLog().contains("wrong"));
}

TEST_F(DatabaseTest, CodeLookupFollowsTheDialect) {
    psql(kTestDb, "insert into xxcode (codetype, code, dscp, remark) values "
                  "('StoreNo', '0001', 'S1', 'north'), ('PayType', '1', '現金', NULL);");
    struct Case {
        QString setType, codeType, code;
        bool found;
        QString dscp, remark, sql;
    } cases[] = {
        {"", "StoreNo", "0001", true, "S1", "north",
         "Select *  from xxCODE  WHERE upper(CodeType) = 'STORENO'   AND Code = '0001'"},
        {"", "storeno", "0001", true, "S1", "north", ""},
        {"", "PAYTYPE", "1", true, "現金", "", ""},
        {"", "StoreNo", "0002", false, "unchanged", "unchanged", ""},
        {"", "StoreNo", "0001' or '1'='1", false, "unchanged", "unchanged", ""},
        // SQL Server compares CodeType as stored (the server here is case-sensitive).
        {"SQLOLED", "StoreNo", "0001", true, "S1", "north",
         "Select *  from xxCODE  WHERE CodeType = 'StoreNo'   AND Code = '0001'"},
        {"SQLOLED", "STORENO", "0001", false, "unchanged", "unchanged", ""},
    };
    for (const Case& c : cases) {
        // "" selects the PostgreSQL form and "SQLOLED" the SQL Server form, which compares
        // CodeType as stored, so "STORENO" misses there.
        SetDBType(nullptr, c.setType);
        QString dscp = "unchanged", remark = "unchanged";
        const std::string label = (c.setType + " " + c.codeType + " " + c.code).toStdString();
        EXPECT_EQ(getCodeDscp(c.codeType, c.code, dscp, &remark), c.found) << label;
        EXPECT_EQ(dscp, c.dscp) << label;
        EXPECT_EQ(remark, c.remark) << label;
        if (!c.sql.isEmpty()) {
            EXPECT_EQ(Connection::lastStatement(), c.sql) << label;
        }
    }
    // Restores the default dialect for the tests that follow.
    SetDBType();
    EXPECT_TRUE(m_box.shown.isEmpty());
}

// While a CodeMemo lives, a description found is what the head office said the first time
// (one night's files never carry two numbers of a store); a code not found is asked again,
// so one added meanwhile counts from then on. An ask for the remark too still goes to the
// server, and after the memo the server's present rows count again.
TEST_F(DatabaseTest, CodeMemoKeepsWhatItFoundForItsLifetime) {
    psql(kTestDb, "insert into xxcode (codetype, code, dscp, remark) values "
                  "('StoreNo', '0001', 'S1', 'north');");
    // Returns "none" when the code is not found, since getCodeDscp leaves dscp as it was on a
    // miss.
    const auto lookup = [](const QString& code) {
        QString dscp = "none";
        return getCodeDscp("StoreNo", code, dscp) ? dscp : QStringLiteral("none");
    };
    {
        const CodeMemo memo;
        EXPECT_EQ(lookup("0001"), "S1");
        EXPECT_EQ(lookup("0002"), "none");
        psql(kTestDb, "update xxcode set dscp = 'S9'; insert into xxcode (codetype, code, dscp) "
                      "values ('StoreNo', '0002', 'S2');");
        // Here 0001 is answered from the memo with no statement, while 0002 was a miss before, so
        // it is asked once (counter +1) and remembered from then on.
        const quint64 before = Connection::statementCount();
        EXPECT_EQ(lookup("0001"), "S1");
        EXPECT_EQ(Connection::statementCount(), before);
        EXPECT_EQ(lookup("0002"), "S2");
        EXPECT_EQ(Connection::statementCount(), before + 1);
        EXPECT_EQ(lookup("0002"), "S2");
        EXPECT_EQ(Connection::statementCount(), before + 1);
        QString dscp, remark;
        // Asking for the remark as well bypasses the memo and shows the server's updated S9.
        EXPECT_TRUE(getCodeDscp("StoreNo", "0001", dscp, &remark));
        EXPECT_EQ(dscp + "|" + remark, "S9|north");
    }
    // With the memo gone, each lookup reads the server's present rows again.
    EXPECT_EQ(lookup("0001"), "S9");
    EXPECT_EQ(lookup("0002"), "S2");
}

TEST_F(DatabaseTest, CodeLookupFailureIsReportedAndFalse) {
    psql(kTestDb, "drop table xxcode;");
    QString dscp = "unchanged";
    EXPECT_FALSE(getCodeDscp("StoreNo", "0001", dscp));
    // On failure dscp is left unchanged and exactly one warning, naming getCodeDscp, is shown.
    EXPECT_EQ(dscp, "unchanged");
    ASSERT_EQ(m_box.shown.size(), 1);
    EXPECT_TRUE(m_box.shown[0].startsWith("處理程序: (getCodeDscp)"));
}

TEST_F(DatabaseTest, ParamLookup) {
    psql(kTestDb, "insert into xxparam (paramid, paramvalue) values "
                  "('InvHead1', '12345678'), ('Empty', ''), ('Nothing', NULL);");
    struct Case {
        QString id;
        bool found;
        QString value;
    } cases[] = {
        {"INVHEAD1", true, "12345678"}, {"invhead1", true, "12345678"},  {"Empty", false, ""},
        {"Nothing", false, ""},         {"missing", false, "unchanged"},
    };
    for (const Case& c : cases) {
        QString value = "unchanged";
        EXPECT_EQ(getParamValue(c.id, value), c.found) << c.id.toStdString();
        EXPECT_EQ(value, c.value) << c.id.toStdString();
    }
    EXPECT_EQ(Connection::lastStatement(),
              "Select *  from xxPARAM WHERE upper(ParamID) = 'MISSING'");
    // With the table dropped, getParamValue writes its failure to the error log only, unlike
    // getCodeDscp, which shows a box.
    psql(kTestDb, "drop table xxparam;");
    QString value;
    EXPECT_FALSE(getParamValue("INVHEAD1", value));
    EXPECT_TRUE(errorLog().contains("處理程序: (getParamValue)"));
    EXPECT_TRUE(m_box.shown.isEmpty());
}

TEST_F(DatabaseTest, TableExists) {
    struct Case {
        QString table;
        bool exists;
    } cases[] = {
        {"store", true},   {"StoreRight", true}, {"public.m_check", true},
        {"ERPLog", false}, {"nosuch", false},    {"store; drop table store", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBTableExists(&headOffice(), c.table), c.exists) << c.table.toStdString();
    EXPECT_EQ(headOffice().execute("select count(*) from store").text(0), "0");
    EXPECT_TRUE(errorLog().isEmpty());
    EXPECT_TRUE(m_box.shown.isEmpty());
}

TEST_F(DatabaseTest, TableExistsOnAClosedConnectionTouchesNothing) {
    Connection closed;
    headOffice().close();
    const quint64 before = Connection::statementCount();
    // A closed connection, a closed head office and a null pointer all give false without running
    // a single statement.
    EXPECT_FALSE(DBTableExists(&closed, "store"));
    EXPECT_FALSE(DBTableExists(&headOffice(), "store"));
    EXPECT_FALSE(DBTableExists(nullptr, "store"));
    EXPECT_EQ(Connection::statementCount(), before);
}

TEST_F(DatabaseTest, SchemaUpgradesRunTwiceWithoutHarm) {
    CollectingOperatorLog operatorLog;
    // Running both upgrades twice must leave the same columns and write nothing to any log or box.
    for (int run = 1; run <= 2; ++run) {
        UpdateDB();
        AddField_MatIO();
    }
    EXPECT_EQ(psqlRows(kTestDb, "select character_maximum_length from information_schema.columns "
                                "where table_name = 'xxcode' and column_name = 'code'"),
              "20");
    EXPECT_EQ(psqlRows(kTestDb, "select column_name || ' ' || data_type || ' ' || "
                                "coalesce(character_maximum_length, 0) "
                                "from information_schema.columns where table_name = 'po_h' "
                                "and column_name in ('sendflag', 'sendtime') order by 1"),
              "sendflag timestamp without time zone 0\nsendtime character varying 150");
    EXPECT_TRUE(operatorLog.entries.isEmpty());
    EXPECT_TRUE(errorLog().isEmpty());
    EXPECT_TRUE(m_box.shown.isEmpty());
    // A code of 20 characters fits now.
    headOffice().execute(
        "insert into xxcode (codetype, code) values ('T', '12345678901234567890')");
}

TEST_F(DatabaseTest, SchemaUpgradeFailureGoesToTheOperatorLog) {
    CollectingOperatorLog operatorLog;
    headOffice().close();
    UpdateDB();
    AddField_MatIO();
    // With the head office closed, only the xxCode length upgrade writes an operator-log entry;
    // AddField_MatIO adds none.
    EXPECT_EQ(operatorLog.entries, QStringList("系統錯誤|更新xxCode.code長度到20碼失敗"));
    EXPECT_TRUE(errorLog().isEmpty());
    EXPECT_TRUE(m_box.shown.isEmpty());
}

TEST_F(DatabaseTest, SqlServerFormsOfTheUpgrades) {
    SetDBType(nullptr, "SQLOLED");
    AddField_MatIO();
    // The SQL Server form uses nvarchar without COLUMN; it is still recorded as the last statement
    // though this server is PostgreSQL.
    EXPECT_EQ(Connection::lastStatement(), "ALTER TABLE PO_H ADD SendTime nvarchar (150) NULL ");
    SetDBType();
    AddField_MatIO();
    EXPECT_EQ(Connection::lastStatement(),
              "ALTER TABLE PO_H ADD COLUMN SendTime varchar (150) NULL");
}

TEST_F(DatabaseTest, IdentityOfTheLastInsert) {
    Connection& ho = headOffice();
    // The two rows inserted first take rno 1 and 2, so the next insert's identity is 3.
    psql(kTestDb, "insert into menuitem (itemname) values ('a'), ('b');");
    ho.execute("insert into menuitem (typeno, itemname, itemcode, price1, itemno) values "
               "(990, '雞腿飯', 'A100', 120, 1)");
    Recordset rs = ho.execute(dialect().IdentitySQL);
    ASSERT_FALSE(rs.atEnd());
    EXPECT_EQ(rs.text(0), "3");
    // IdentitySQL returns the new number both as column 0 and under the name NewRNo.
    EXPECT_EQ(rs.text("NewRNo"), "3");
    EXPECT_EQ(psqlRows(kTestDb, "select rno from menuitem where itemcode = 'A100'"), "3");
}

} // namespace
