// What the program sends to a POS on SQL Server, checked without a SQL Server: a whole
// cycle, a re-export, an invoice export and an item-code import run with DBProvider=SQL and
// the statement journal on (SqlServerProgramFolder), and no statement may hold a form that
// only PostgreSQL reads. The head office's own CREATE statements are pinned in the dialect
// test, not run here.

#include "PgOnlyForms.h"
#include "PgTestServer.h"
#include "ProgramHome.h"
#include "ProgramRun.h"
#include "QStringPrinter.h"
#include "SqlServerProgramFolder.h"
#include "TestSupport.h"
#include "common/Cp950.h"

#include <gtest/gtest.h>

namespace {

class SqlServerStatements : public SqlServerProgramFolder {
  protected:
    SqlServerStatements()
        : SqlServerProgramFolder(
              {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12"),
               QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--today"),
               QStringLiteral("2024-03-06"), QStringLiteral("--prefix"), QStringLiteral("KSQL"),
               QStringLiteral("--edge-cases")},
              {QStringLiteral("KSQL000"), QStringLiteral("KSQL001"), QStringLiteral("KSQL002")}) {}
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
        const ProgramRun again =
            run(QStringList({QStringLiteral("--reexport"), QStringLiteral("--date"),
                             QStringLiteral("2024-03-05"), QStringLiteral("--all-stores")}) +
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

    const QStringList statements = this->statements();
    // Every job reached the database, in the SQL Server dialect.
    const struct {
        const char* what;
        const char* text;
    } reached[] = {
        {"the cycle's export of a store day", "update ERPLog set LastDate = getDate()"},
        {"a store's checks", "select * from ocheck "},
        {"a new export-log row", " SELECT @@IDENTITY AS 'NewRNo' "},
        {"the re-export's reset", "update ERPLog set  Remark = ''"},
        {"the invoices", "from invoice"},
        {"the item-code import", "update menuitem set itemcode"},
    };
    for (const auto& r : reached) {
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [&](const QString& s) {
            return s.contains(QString::fromUtf8(r.text));
        })) << r.what;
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
