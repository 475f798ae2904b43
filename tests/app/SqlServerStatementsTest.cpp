// What the program sends to a POS on SQL Server, checked without a SQL Server: a whole
// cycle, a re-export, an invoice export and an item-code import run with DBProvider=SQL and
// the statement journal on, and no statement may hold a form that only PostgreSQL reads.
// The harness's PostgreSQL answers under SQL Server's driver name (a driver list that names
// the PostgreSQL driver "FreeTDS"), so the program connects with its SQL Server connection
// string and speaks the SQL Server dialect as it would at a store; the databases add what
// that dialect calls on (getDate()) and the tables a SQL Server head office holds already
// (its own CREATE statements are pinned in the dialect test, not run here).

#include "PgOnlyForms.h"
#include "PgTestServer.h"
#include "ProgramHome.h"
#include "ProgramRun.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "common/Cp950.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kPrefix = QStringLiteral("KSQL");
const QStringList kStoreDbs = {QStringLiteral("KSQL000"), QStringLiteral("KSQL001"),
                               QStringLiteral("KSQL002")};

// The PostgreSQL driver of the harness's driver list.
QString postgresDriver() {
    const QString list = QString::fromUtf8(
        readBytes(qEnvironmentVariable("KESTRUN_PG_STATE") + QStringLiteral("/odbcinst.ini")));
    static const QRegularExpression driver(
        QStringLiteral(R"(\[PostgreSQL Unicode\]\s*\nDriver=([^\n]+))"));
    return driver.match(list).captured(1).trimmed();
}

class SqlServerStatements : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!pgAvailable() || systemZipTool().isEmpty() || postgresDriver().isEmpty())
            return;
        s_loadError = loadChain({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12"),
                                 QStringLiteral("--seed"), QStringLiteral("5"),
                                 QStringLiteral("--today"), QStringLiteral("2024-03-06"),
                                 QStringLiteral("--prefix"), kPrefix,
                                 QStringLiteral("--edge-cases")});
        s_loaded = s_loadError.isEmpty();
    }

    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        if (systemZipTool().isEmpty())
            GTEST_SKIP() << "7za is not installed";
        if (postgresDriver().isEmpty())
            GTEST_SKIP() << "no PostgreSQL ODBC driver in the harness's driver list";
        ASSERT_TRUE(s_loaded) << s_loadError.toStdString();
        const QString getDate = QStringLiteral(
            "create or replace function getdate() returns timestamp language sql"
            " as 'select localtimestamp';");
        for (const QString& db : kStoreDbs)
            psql(db, getDate);
        psql(QStringLiteral("CNTR"),
             getDate +
                 QStringLiteral(
                     "drop table if exists erplog; drop table if exists erp_item;"
                     "create table erplog (rno serial primary key, storeid varchar(12),"
                     " opdate timestamp, lastdate timestamp, exportcount integer,"
                     " reccount integer, checkamt numeric(15,4), lasttxntime timestamp,"
                     " remark varchar(40), filedate timestamp);"
                     "create table erp_item (rno serial primary key, itemcode varchar(20),"
                     " itemname varchar(40), price1 numeric(15,4), price2 numeric(15,4),"
                     " price3 numeric(15,4), remark varchar(40), storeid varchar(12),"
                     " filedate timestamp, upddate timestamp);"
                     "alter table po_h add sendflag timestamp, add sendtime varchar(150);"));

        // SQL Server's driver name, answered by PostgreSQL.
        const QString drivers = folder.file(QStringLiteral("odbc"));
        QDir().mkpath(drivers);
        writeBytes(drivers + QStringLiteral("/odbcinst.ini"),
                   (QStringLiteral("[FreeTDS]\nDriver=") + postgresDriver() +
                    QStringLiteral("\nDebug=0\nCommLog=0\n"))
                       .toUtf8());
        writeBytes(drivers + QStringLiteral("/odbc.ini"), QByteArray());
        environment = {QStringLiteral("ODBCSYSINI=") + drivers,
                       QStringLiteral("KESTRUN_SQL_JOURNAL=") + journal};

        QDir().mkpath(folder.file(QStringLiteral("data")));
        linkZipTool(folder.path());
        writeBytes(folder.file(QStringLiteral("kestrun.INI")),
                   toCp950(QStringLiteral("[Param]\r\nDataSource=127.0.0.1\r\nDBProvider=SQL\r\n"
                                          "DBPort=%1\r\nDBLoginUser=IDSA\r\nDBLoginPWD=8305\r\n"
                                          "OrderDir=%2\r\n")
                               .arg(pgPort())
                               .arg(folder.file(QStringLiteral("data")))));
    }

    ProgramRun run(const QStringList& args) {
        return runProgram(folder.path(), args, qEnvironmentVariable("KESTRUN_EXE"), environment);
    }

    static inline bool s_loaded = false;
    static inline QString s_loadError;
    ScratchFolder folder;
    const QString journal = folder.file(QStringLiteral("statements.txt"));
    QStringList environment;
};

TEST_F(SqlServerStatements, NoStatementOfAWholeRunIsPostgresOnly) {
    const ProgramRun cycle = run({QStringLiteral("--cycle")});
    EXPECT_TRUE(cycle.out.contains(QStringLiteral("****本次作業完成****")))
        << cycle.out.toStdString() << cycle.err.toStdString();
    const auto ran = [](const ProgramRun& r) {
        return r.exitCode == 0 || r.exitCode == 3; // done, or done with failures
    };
    EXPECT_TRUE(ran(cycle)) << cycle.exitCode;
    for (const QStringList& choice :
         {QStringList(), QStringList({QStringLiteral("--orders-only")})}) {
        const ProgramRun again = run(QStringList({QStringLiteral("--reexport"),
                                                  QStringLiteral("--date"),
                                                  QStringLiteral("2024-03-05"),
                                                  QStringLiteral("--all-stores")}) +
                                     choice);
        EXPECT_TRUE(ran(again)) << again.out.toStdString() << again.err.toStdString();
    }
    const ProgramRun invoices =
        run({QStringLiteral("--invoices"), QStringLiteral("--from"), QStringLiteral("2024-03-01"),
             QStringLiteral("--to"), QStringLiteral("2024-03-31"), QStringLiteral("--stores"),
             QStringLiteral("0001,0002")});
    EXPECT_TRUE(ran(invoices)) << invoices.out.toStdString() << invoices.err.toStdString();
    const QString codes = folder.file(QStringLiteral("codes.csv"));
    writeBytes(codes, toCp950(QStringLiteral("品名,代碼\r\n菠蘿麵包,A1001\r\n")));
    const ProgramRun import = run({QStringLiteral("--import-item-codes"), codes});
    EXPECT_EQ(import.exitCode, 0) << import.out.toStdString() << import.err.toStdString();

    const QStringList statements =
        QString::fromUtf8(readBytes(journal)).split(u'\n', Qt::SkipEmptyParts);
    // Every job reached the database, in the SQL Server dialect.
    const struct {
        const char* what;
        const char* text;
    } reached[] = {
        {"the cycle's export of a store day", "update ERPLog set LastDate = getDate()"},
        {"a store's checks", "from ocheck c"},
        {"a new export-log row", " SELECT @@IDENTITY AS 'NewRNo' "},
        {"the re-export's reset", "update ERPLog set  Remark = ''"},
        {"the invoices", "from invoice"},
        {"the item-code import", "update menuitem set itemcode"},
    };
    for (const auto& r : reached) {
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(),
                                [&](const QString& s) {
                                    return s.contains(QString::fromUtf8(r.text));
                                }))
            << r.what;
    }
    for (const QString& statement : statements) {
        EXPECT_EQ(pgOnlyForms(statement), QStringList()) << statement.toStdString();
    }
}

// A start with DBProvider=SQL reaches SQL Server's driver, which gives its own reason for a
// server that refuses.
TEST(SqlServerStart, ARefusingServerIsReportedByTheDriver) {
    if (!pgAvailable())
        GTEST_SKIP() << pgUnavailableReason().toStdString(); // needs the harness's driver list
    ScratchFolder folder;
    writeBytes(folder.file(QStringLiteral("kestrun.INI")),
               toCp950(QStringLiteral("[Param]\r\nDataSource=127.0.0.1\r\nDBProvider=SQL\r\n"
                                      "DBPort=1\r\nOrderDir=%1\r\n")
                           .arg(folder.path())));
    linkZipTool(folder.path());
    const ProgramRun cycle = runProgram(folder.path(), {QStringLiteral("--cycle")});
    EXPECT_EQ(cycle.exitCode, 1);
    const QString errors = fromCp950(readBytes(folder.file(QStringLiteral("kestrun.ERR"))));
    EXPECT_TRUE(errors.contains(QStringLiteral("[FreeTDS]"))) << errors.toStdString();
    for (const char* notReached : {"Can't open lib", "Data source name not found"})
        EXPECT_FALSE(errors.contains(QString::fromLatin1(notReached))) << notReached;
}

} // namespace
