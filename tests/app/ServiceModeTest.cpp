#include "ArchiveReader.h"
#include "FtpTestServer.h"
#include "PgProgramFolder.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "common/Ini.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// `--service` on the real servers and the real clock: the cycle comes at DownLoadTime, the
// upload at SendTime, the stop signal ends the process with status 0 and leaves the program
// folder to the next run.
class ServiceMode : public PgProgramFolder {
  protected:
    void start(QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTRUN_HOME"), folder.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/settings"));
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("KESTRUN_EXE"), {QStringLiteral("--service")});
        ASSERT_TRUE(p.waitForStarted());
    }
    void stop(QProcess& p) {
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        read(p);
        errBytes += p.readAllStandardError();
    }
    // The output so far, as bytes and as text.
    void read(QProcess& p) {
        const QByteArray bytes = p.readAllStandardOutput();
        outBytes += bytes;
        out += QString::fromUtf8(bytes);
    }
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                            "('S01', 'db01', '1', 1);"
                            "insert into m_check (storeid, opdate) values ('S01', '2024-05-01');"
                            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
                            "('2024-05-01', 'S01', '雞腿飯', 5)"));
    }

    // Output of the running program until text appears or seconds pass.
    QString waitFor(QProcess& p, const QString& text, int seconds) {
        QElapsedTimer real;
        real.start();
        while (!out.contains(text) && real.elapsed() < seconds * 1000 &&
               p.state() == QProcess::Running) {
            p.waitForReadyRead(500);
            read(p);
        }
        return out;
    }

    // What the service printed: under systemd every line starts with its priority, and the
    // journal gets UTF-8 without CR.
    void expectJournalLines() {
        EXPECT_FALSE(outBytes.contains('\r'));
        EXPECT_FALSE(errBytes.contains('\r')) << errBytes.toStdString();
        const QRegularExpression prefixed(QStringLiteral("^<[346]>"));
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(prefixed.match(line).hasMatch()) << line.toStdString();
        for (const QString& line : QString::fromUtf8(errBytes).split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(prefixed.match(line).hasMatch()) << line.toStdString();
    }

    QString out;
    QByteArray outBytes;
    QByteArray errBytes;
};

TEST_F(ServiceMode, RunsTheCycleAndTheUploadByTheClockAndEndsOnSigterm) {
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    const QDateTime next = QDateTime::currentDateTime().addSecs(60);
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DownLoadTime"),
             next.toString(QStringLiteral("HH:mm")));
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("SendTime"),
             next.addSecs(60).toString(QStringLiteral("HH:mm")));
    // An archive waiting in SA; the FTP server is shared, so its name carries the process id.
    const QString name = QStringLiteral("SVC") +
                         QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral(".zip");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA")));
    const QByteArray bytes = archiveBytes(QStringLiteral("TX.txt"), "H||S01\r\n");
    writeBytes(data + QStringLiteral("/SA/") + name, bytes);
    QProcess p;
    start(p);

    waitFor(p, QStringLiteral("服務已啟動"), 60);
    ASSERT_TRUE(out.contains(QStringLiteral("START\t服務已啟動...("))) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("<6>"))) << out.toStdString();
    // Another copy cannot start meanwhile.
    EXPECT_EQ(runProgram(folder.path(), {QStringLiteral("--cycle")}).exitCode, 1);

    waitFor(p, QStringLiteral("****本次作業完成****"), 140);
    EXPECT_TRUE(out.contains(QStringLiteral("\t系統\t****本次作業完成****"))) << out.toStdString();
    EXPECT_EQ(QDir(data + QStringLiteral("/KF")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(cntrRows(QStringLiteral("select remark from erplog")),
              QStringList({QStringLiteral("OK")}));

    // The upload comes a minute later, by the same clock.
    waitFor(p, QStringLiteral("傳送檔案成功，檔名:") + name, 140);
    EXPECT_TRUE(out.contains(QStringLiteral("\t傳送資料\t傳送檔案成功，檔名:") + name))
        << out.toStdString();
    EXPECT_EQ(readBytes(ftpUploadFolder() + QStringLiteral("/") + name), bytes);
    QFile::remove(ftpUploadFolder() + QStringLiteral("/") + name);

    stop(p);
    EXPECT_TRUE(out.contains(QStringLiteral("\tShutDown\t*** Server ShutDown ***")));
    expectJournalLines();

    const ProgramRun cycle = runProgram(folder.path(), {QStringLiteral("--cycle")});
    EXPECT_EQ(cycle.exitCode, 0) << cycle.err.toStdString();
}

// Started while the database does not answer (a power cut after which the server comes up
// later): the service says why and starts by itself once it answers.
TEST_F(ServiceMode, StartedWithTheDatabaseDownItStartsOnceItAnswers) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBPort"),
             QStringLiteral("1"));
    QProcess p;
    start(p);
    waitFor(p, QStringLiteral("服務啟動失敗"), 60);
    ASSERT_TRUE(out.contains(
        QStringLiteral("\t系統\t服務啟動失敗:無法連線資料庫,資料庫主機127.0.0.1:1,每分鐘自動重試")))
        << out.toStdString();
    // Under systemd a failure is a failure, its reason on the next line.
    const QStringList lines = out.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QStringLiteral("\t連線\t連線POS主機資料庫失敗!CNTR"))) {
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("<3>")));
            ASSERT_LT(i + 1, lines.size());
            EXPECT_TRUE(lines[i + 1].startsWith(QStringLiteral("<3>  處理程序: (ConnectADO:")))
                << out.toStdString();
        }
        if (lines[i].contains(QStringLiteral("服務啟動失敗"))) {
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("<3>")));
        }
    }
    EXPECT_FALSE(out.contains(QStringLiteral("服務已啟動")));
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBPort"),
             QString::number(pgPort()));
    waitFor(p, QStringLiteral("服務已啟動"), 100);
    EXPECT_TRUE(out.contains(QStringLiteral("START\t服務已啟動...("))) << out.toStdString();
    stop(p);
    expectJournalLines();
}

} // namespace
