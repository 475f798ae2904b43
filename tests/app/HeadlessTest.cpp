#include "ArchiveReader.h"
#include "FtpTestServer.h"
#include "HeadlessRun.h"
#include "PgProgramFolder.h"
#include "TestSupport.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(Headless, HelpExplainsTheRuns) {
    ScratchFolder folder;
    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--cycle", "--upload", "--stats"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
}

class HeadlessCycle : public PgProgramFolder {
  protected:
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values "
            "('S01', 'db01', '1', 1);"
            "insert into m_check (storeid, opdate) values "
            "('S01', '2024-05-01'), ('S01', '2024-05-02');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-01', 'S01', '雞腿飯', 5), ('2024-05-02', 'S01', '雞腿飯', 6)"));
    }
};

TEST_F(HeadlessCycle, ExportsAndPacksTheStoreDaysAndPrintsTheOperatorLog) {
    const ProgramRun run =
        runProgram(folder.path(), {QStringLiteral("--cycle"), QStringLiteral("--stats")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QStringList types;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), line.startsWith(QStringLiteral("statements")) ? 2 : 3)
            << line.toStdString();
        if (fields.size() == 3) {
            EXPECT_TRUE(
                QDateTime::fromString(fields[0], QStringLiteral("yyyy/MM/dd HH:mm:ss")).isValid());
            types.append(fields[1] + QLatin1Char(':') + fields[2]);
        }
    }
    EXPECT_TRUE(types.contains(QStringLiteral("系統:成功建立作業記錄檔(ERPLog)")));
    EXPECT_TRUE(types.contains(QStringLiteral("資料轉出:已轉出S01-2024/05/01 的資料")));
    EXPECT_TRUE(types.contains(QStringLiteral("資料轉出:已轉出S01-2024/05/02 的資料")));
    EXPECT_EQ(types.last(), QStringLiteral("系統:****本次作業完成****"));
    EXPECT_TRUE(
        run.out.contains(QRegularExpression(QStringLiteral("\nstatements\t[1-9][0-9]*\n$"))));

    const QStringList archives = QDir(data + QStringLiteral("/KF")).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(archiveEntries(data + QStringLiteral("/KF/") + archives.first()),
              QStringList({QStringLiteral("POKFdb0124050101.txt"),
                           QStringLiteral("POKFdb0124050201.txt")}));
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
    EXPECT_EQ(cntrRows(QStringLiteral("select remark from erplog order by opdate")),
              QStringList({QStringLiteral("OK"), QStringLiteral("OK")}));
}

TEST_F(HeadlessCycle, UploadSendsTheWaitingArchivesAndMovesThem) {
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    // The FTP server is shared with other test programs: the name carries the process id.
    const QString name = QStringLiteral("H") + QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral(".zip");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA")));
    writeBytes(data + QStringLiteral("/SA/") + name, QByteArray("PK archive bytes"));

    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--upload")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\t傳送資料\t傳送檔案成功，檔名:") + name));
    EXPECT_FALSE(run.out.contains(QStringLiteral("本次作業完成")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/SA/") + name));
    EXPECT_EQ(readBytes(data + QStringLiteral("/LOG/") + name), QByteArray("PK archive bytes"));
    EXPECT_EQ(readBytes(ftpUploadFolder() + QStringLiteral("/") + name),
              QByteArray("PK archive bytes"));
    QFile::remove(ftpUploadFolder() + QStringLiteral("/") + name);
}

TEST_F(HeadlessCycle, AServiceThatCannotStartEndsWithAFailure) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBProvider"),
             QStringLiteral("ORACLE"));
    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--cycle")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains(QStringLiteral("本次作業完成")));
}

} // namespace
