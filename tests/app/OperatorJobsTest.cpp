/*
 * Runs the built program as a separate process and checks its two operator jobs, --reexport and
 * --import-item-codes. It covers the help text, usage errors ending with status 2, and, on a
 * PostgreSQL database set up by OperatorJobsOnPg, what the jobs change and the status they leave
 * for the scheduler. Status 0 means all was done, 3 means work was left undone, and 1 means the
 * service could not start. Each Pg test starts from prepare(): database db01, OrderDir pointing at
 * the data folder, store S01 with one open day, two menu items without codes and one production
 * row. Results are read from erplog and menuitem rows and from the log lines on standard output.
 */
#include "PgProgramFolder.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "common/Globals.h"
#include "common/Ini.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(OperatorJobs, HelpNamesBothJobs) {
    ScratchFolder folder;
    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral(
        "--reexport --date YYYY-MM-DD (--store ID | --all-stores) [--orders-only]")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("--import-item-codes FILE")));
}

// Each case must end with status 2 and print the reason and then the usage text on standard error.
TEST(OperatorJobs, ABadOrMissingArgumentIsAUsageError) {
    ScratchFolder folder;
    const QString file = folder.file(QStringLiteral("codes.csv"));
    // The file exists and has content, so the two "needs exactly one FILE" cases fail on the
    // number of arguments alone.
    writeBytes(file, QByteArray("x,y\r\n"));
    const struct {
        QStringList args;
        const char* reason;
    } cases[] = {
        {{"--reexport"}, "--date YYYY-MM-DD is missing"},
        {{"--reexport", "--all-stores"}, "--date YYYY-MM-DD is missing"},
        {{"--reexport", "--date", "2024-05-01"}, "--store ID or --all-stores is missing"},
        {{"--reexport", "--date", "2024-13-01", "--all-stores"}, "--date needs a date YYYY-MM-DD"},
        {{"--reexport", "--date", "2024/05/01", "--all-stores"}, "--date needs a date YYYY-MM-DD"},
        {{"--reexport", "--date", "2024-02-30", "--all-stores"}, "--date needs a date YYYY-MM-DD"},
        {{"--reexport", "--date", "2024-5-01", "--all-stores"}, "--date needs a date YYYY-MM-DD"},
        {{"--reexport", "--date", "+2024-05-01", "--all-stores"}, "--date needs a date YYYY-MM-DD"},
        {{"--reexport", "--date", "-2024-05-01", "--all-stores"}, "unexpected argument --date"},
        {{"--reexport", "--date", "--all-stores"}, "unexpected argument --date"},
        {{"--reexport", "--date", "2024-05-01", "--store", "S01", "--all-stores"},
         "unexpected argument --all-stores"},
        {{"--reexport", "--date", "2024-05-01", "--store"}, "unexpected argument --store"},
        {{"--reexport", "--date", "2024-05-01", "--store", "S01", "--orders-only"},
         "--orders-only goes with --all-stores"},
        {{"--reexport", "--date", "2024-05-01", "--all-stores", "S01"}, "unexpected argument S01"},
        {{"--import-item-codes"}, "needs exactly one FILE"},
        {{"--import-item-codes", file, file}, "needs exactly one FILE"},
        {{"--import-item-codes", folder.file(QStringLiteral("none.csv"))}, "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ProgramRun run = runProgram(folder.path(), c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: kestrun")));
    }
    // Nothing started: no text log was written.
    EXPECT_FALSE(QFile::exists(globals().LogFile));
}

class OperatorJobsOnPg : public PgProgramFolder {
  protected:
    // Runs before each test; the single m_check day is what --cycle and the re-exports work on.
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values ('S01', 'db01', '1', 1);"
            "insert into m_check (storeid, opdate) values ('S01', '2024-05-01');"
            "insert into menuitem (itemname, itemcode) values ('雞腿飯', ''), ('紅茶', '');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-01', 'S01', '雞腿飯', 5)"));
    }
    ProgramRun run(const QStringList& args) const { return runProgram(folder.path(), args); }
    // `more` is split on spaces, so "--store S01" gives --reexport --date 2024-05-01 --store S01.
    QStringList reExport(const QString& more) const {
        return QStringList({QStringLiteral("--reexport"), QStringLiteral("--date"),
                            QStringLiteral("2024-05-01")}) +
               more.split(u' ');
    }
};

// A --cycle first exports the day, and the erplog snapshot then shows that --orders-only leaves
// erplog untouched. Each later re-export of the day raises exportcount by one, 1 to 2 to 3.
TEST_F(OperatorJobsOnPg, ReExportTellsTheSchedulerWhetherEveryStoreDayWasExported) {
    ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
    const QStringList logRows = cntrRows(QStringLiteral("select * from erplog order by rno"));

    ProgramRun r = run(reExport(QStringLiteral("--all-stores --orders-only")));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cntrRows(QStringLiteral("select * from erplog order by rno")), logRows);

    r = run(reExport(QStringLiteral("--store S01")));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t資料轉出\t已轉出S01-2024/05/01 的資料\n")));
    EXPECT_EQ(cntrRows(QStringLiteral("select remark, exportcount from erplog")),
              QStringList({QStringLiteral("OK|2")}));

    // A store whose database is gone: its day is skipped, the others are still exported.
    cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                        "('S03', 'nosuchdb', '2', 1);"
                        "insert into erplog (storeid, opdate, exportcount, reccount, checkamt, "
                        "remark) values ('S03', '2024-05-01', 1, 0, 0, 'OK')"));
    r = run(reExport(QStringLiteral("--all-stores")));
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\t無法連線到資料庫,分店:S03(nosuchdb) \n")));
    EXPECT_EQ(cntrRows(QStringLiteral("select storeid, remark, exportcount from erplog "
                                      "order by storeid")),
              QStringList({QStringLiteral("S01|OK|3"), QStringLiteral("S03||1")}));
}

// The good file sets 雞腿飯 to A1 and leaves 紅茶 without a code; ordering by itemcode puts the empty
// code first.
TEST_F(OperatorJobsOnPg, ImportTellsTheSchedulerWhetherTheWholeFileWasRead) {
    const QString good = folder.file(QStringLiteral("good.csv"));
    writeBytes(good, toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n")));
    // Given relative to where the scheduler started it: the run changes folders later.
    ProgramRun r =
        run({QStringLiteral("--import-item-codes"), QDir::current().relativeFilePath(good)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(cntrRows(QStringLiteral("select itemname, itemcode from menuitem order by itemcode")),
              QStringList({QStringLiteral("紅茶|"), QStringLiteral("雞腿飯|A1")}));

    // A bad line: nothing is imported, and the output says which line and why.
    const QString bad = folder.file(QStringLiteral("bad.csv"));
    writeBytes(bad, toCp950(QStringLiteral("品名,代碼\r\n紅茶,T1\r\n壞行\r\n")));
    r = run({QStringLiteral("--import-item-codes"), bad});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t單品代碼\t第3行:沒有逗號分開品名和代碼\n")))
        << r.out.toStdString();
    EXPECT_EQ(cntrRows(QStringLiteral("select itemcode from menuitem where itemname = '紅茶'")),
              QStringList({QString()}));
}

// The unknown store is a usage error, status 2, and erplog is unchanged, so the store is checked
// before any day is reset.
TEST_F(OperatorJobsOnPg, AStoreThatIsNotInTheStoreTableIsAUsageError) {
    ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
    const QStringList logRows = cntrRows(QStringLiteral("select * from erplog order by rno"));
    const ProgramRun r = run(reExport(QStringLiteral("--store S99")));
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("no store S99 in the store table")))
        << r.err.toStdString();
    EXPECT_EQ(cntrRows(QStringLiteral("select * from erplog order by rno")), logRows);
}

// Of three lines, 不存在 matches no item and is named in the output; the other two are updated,
// giving the count 2, and the run still ends with 0.
TEST_F(OperatorJobsOnPg, TheImportNamesEveryNameWithoutAnItemAndCountsTheUpdated) {
    const QString file = folder.file(QStringLiteral("codes.csv"));
    writeBytes(file, toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n不存在,Z9\r\n紅茶,T1\r\n")));
    const ProgramRun r = run({QStringLiteral("--import-item-codes"), file});
    // A name without an item is the file's matter, not work the run left undone.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t單品代碼\t找不到品名:不存在\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t單品代碼\t已更新2個品名的代碼\n")))
        << r.out.toStdString();
}

TEST_F(OperatorJobsOnPg, TheImportRefusesWhatItCannotReadAtOnce) {
    const QString fifo = folder.file(QStringLiteral("pipe.csv"));
    // A named pipe with no writer, which a plain read would block on.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString badBytes = folder.file(QStringLiteral("bytes.csv"));
    writeBytes(badBytes, toCp950(QStringLiteral("品名,代碼\r\n紅茶,T1\r\n")) + "\x81\x30,A1\r\n");
    const QString unreadable = QStringLiteral(" 無法讀取這個檔案(請看錯誤記錄檔)\n");
    const struct {
        QString file;
        QString said; // on standard output, after the type
    } cases[] = {
        {fifo, QStringLiteral("匯入單品代碼失敗:") + fifo + unreadable},
        {QStringLiteral("/dev/zero"), QStringLiteral("匯入單品代碼失敗:/dev/zero") + unreadable},
        {folder.path(), QStringLiteral("匯入單品代碼失敗:") + folder.path() + unreadable},
        {badBytes, QStringLiteral("第3行:有無法辨識的字元(不是Big5文字)\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QElapsedTimer clock;
        clock.start();
        const ProgramRun r = run({QStringLiteral("--import-item-codes"), c.file});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        // A run that blocks on the pipe or reads /dev/zero without end would go past this
        // 30-second bound.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_TRUE(r.out.contains(QStringLiteral("\t單品代碼\t") + c.said)) << r.out.toStdString();
    }
    // The error log names what could not be read.
    EXPECT_TRUE(
        fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("不是一般檔案:") + fifo));
    // A file with a bad line changes nothing, also the lines before it.
    EXPECT_EQ(cntrRows(QStringLiteral("select itemcode from menuitem where itemname = '紅茶'")),
              QStringList({QString()}));
}

// A bad DBProvider makes both jobs end with 1 before any work starts. The output names the setting
// and the allowed values.
TEST_F(OperatorJobsOnPg, BothJobsEndWithStatusOneWhenTheServiceCannotStart) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBProvider"),
             QStringLiteral("ORACLE"));
    const QString file = folder.file(QStringLiteral("codes.csv"));
    writeBytes(file, toCp950(QStringLiteral("品名,代碼\r\n紅茶,T1\r\n")));
    ProgramRun r = run(reExport(QStringLiteral("--all-stores")));
    EXPECT_EQ(r.exitCode, 1);
    // The setting at fault, in the operator's words.
    EXPECT_TRUE(r.out.contains(QStringLiteral(
        "\t系統\t服務啟動失敗:資料庫種類設定錯誤(DBProvider=ORACLE,須為SQL或POSTGRES),")))
        << r.out.toStdString();
    EXPECT_EQ(run({QStringLiteral("--import-item-codes"), file}).exitCode, 1);

    // Without the ODBC driver installed (a driver list that does not name it).
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBProvider"),
             QStringLiteral("POSTGRES"));
    const QByteArray drivers = qgetenv("ODBCSYSINI");
    // unixODBC reads its driver list from the folder named by ODBCSYSINI, and the scratch folder
    // holds none.
    qputenv("ODBCSYSINI", folder.path().toLocal8Bit());
    r = run(reExport(QStringLiteral("--all-stores")));
    // Put back right after the run, so later tests in this process find the drivers again.
    qputenv("ODBCSYSINI", drivers);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\t服務啟動失敗:找不到ODBC驅動程式,")))
        << r.out.toStdString();
}

} // namespace
