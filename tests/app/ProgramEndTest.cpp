#include "PgProgramFolder.h"
#include "TestClock.h"

#include "window/ItemErrPage.h"
#include "window/ServiceBinding.h"
#include "app/Startup.h"
#include "window/WindowWarningBox.h"
#include "window/fmKestrun.h"
#include "common/Ini.h"
#include "common/Paths.h"
#include "dialogs/Grid.h"
#include "items/ItemErrList.h"
#include "service/Service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdlib>

namespace {

const char* const kCloseMarker = "KESTRUN_TEST_CLOSE_MARKER";

QString programFile(const ScratchFolder& folder, const char* extension) {
    return folder.file(executableName() + QString::fromLatin1(extension));
}

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QThread::msleep(10);
    return condition();
}

// A program folder whose cycle takes a while: one store with five days to export and a zip
// tool that takes half a second a call and leaves marks when it starts and when it ends.
class SlowCycleFolder : public PgProgramFolder {
  protected:
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DownLoadTime"),
                 QStringLiteral("03:00"));
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values ('S01', 'db01', '1', 1);"
            "insert into m_check (storeid, opdate) select 'S01', d from "
            "generate_series('2024-05-01'::date, '2024-05-05'::date, '1 day') d;"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) select d, 'S01', '雞腿飯', 5 "
            "from generate_series('2024-05-01'::date, '2024-05-05'::date, '1 day') d"));
        const QString tool = folder.file(QStringLiteral("7za"));
        QFile::remove(tool);
        writeBytes(tool, "#!/bin/sh\n"
                         "here=$(dirname \"$0\")\n"
                         "touch \"$here/zip-started\"\n"
                         "sleep 0.5\n\"" +
                             systemZipTool().toUtf8() +
                             "\" \"$@\"\n"
                             "rc=$?\n"
                             "touch \"$here/zip-done\"\n"
                             "exit $rc\n");
        QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
        // The program run by this test binary reads the INI file of its own name.
        QFile::copy(globals().IniFile, programFile(folder, ".INI"));
    }
    void TearDown() override {
        // The zip tool outlives a program that ended in the middle of a call.
        waitFor([&] { return !QFile::exists(folder.file(QStringLiteral("zip-started"))) ||
                             QFile::exists(folder.file(QStringLiteral("zip-done"))); },
                5000);
        PgProgramFolder::TearDown();
    }
};

// Run by the test below in a process of its own: the program as main() starts it; the service
// is started by its button, the clock stands at the synchronisation time, and the window is
// closed as soon as the cycle waits for the zip tool.
TEST(ProgramEndChild, DISABLED_CloseTheWindowWhileTheCycleWaitsForTheZipTool) {
    const QString marker = qEnvironmentVariable(kCloseMarker);
    ASSERT_FALSE(marker.isEmpty());
    const QString zipStarted = joinPath(programFolder(), QStringLiteral("zip-started"));
    TestClock clock(QDateTime(QDate(2024, 5, 10), QTime(3, 0)));
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        fmKestrun* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            window = window ? window : qobject_cast<fmKestrun*>(w);
        if (!window)
            return;
        if (!started && window->TimerStart()->isActive()) {
            started = true;
            window->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
        } else if (started && QFile::exists(zipStarted)) {
            writeBytes(marker, QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
            window->close();
        }
    });
    poll.start(20);
    QTimer::singleShot(60000, [] { std::_Exit(99); });
    const int status = sub_Main(*qApp);
    // Only a close that did not end the process from inside the cycle comes here.
    std::_Exit(100 + status);
}

TEST_F(SlowCycleFolder, ClosingTheWindowDuringACycleEndsTheProgramAtOnceAndFreesTheLock) {
    const QString marker = folder.file(QStringLiteral("closed-at"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRUN_HOME"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.file(QStringLiteral("settings")));
    env.insert(QString::fromLatin1(kCloseMarker), marker);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProgramEndChild.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker) || child.state() == QProcess::NotRunning; },
                        60000));
    ASSERT_TRUE(child.waitForFinished(10000));
    const qint64 endedAt = QDateTime::currentMSecsSinceEpoch();
    const qint64 closedAt = readBytes(marker).toLongLong();

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    ASSERT_GT(closedAt, 0);
    EXPECT_LT(endedAt - closedAt, 1000);
    // It ended inside the cycle, and left the single-copy lock to the next start.
    const QString log = fromCp950(readBytes(programFile(folder, ".LOG")));
    EXPECT_TRUE(log.contains(QStringLiteral("*** Server START ***"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("****本次作業完成****")));
    EXPECT_FALSE(QFile::exists(singleCopyLockPath(folder.path())));
    QLockFile next(singleCopyLockPath(folder.path()));
    EXPECT_TRUE(next.tryLock(0));
}

// The program as the operating system starts it, with a missing-item file that raises a
// warning while the window is prepared: nobody answers the box, and the service still
// starts by itself 30 seconds after the start.
TEST_F(SlowCycleFolder, AWarningOfThePreparationDoesNotHoldUpTheAutomaticStart) {
    writeBytes(folder.file(QStringLiteral("ItemErr.csv")), QByteArray());
    QFile::copy(globals().IniFile, folder.file(QStringLiteral("kestrun.INI")));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRUN_HOME"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.file(QStringLiteral("settings")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    program.start(qEnvironmentVariable("KESTRUN_EXE"), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString log = folder.file(QStringLiteral("kestrun.LOG"));
    const bool started = waitFor(
        [&] { return fromCp950(readBytes(log)).contains(QStringLiteral("*** Server START ***")); },
        45000);
    const qint64 elapsed = clock.elapsed();
    const QString errors = fromCp950(readBytes(folder.file(QStringLiteral("kestrun.ERR"))));
    program.kill();
    program.waitForFinished();

    ASSERT_TRUE(started) << fromCp950(readBytes(log)).toStdString();
    EXPECT_GE(elapsed, 29000);
    EXPECT_LT(elapsed, 40000);
    EXPECT_TRUE(fromCp950(readBytes(log)).contains(QStringLiteral("=> TimerStart_Timer")));
    EXPECT_TRUE(errors.contains(QStringLiteral("(LoadItemErr)"))) << errors.toStdString();
}

// The window prepared as start-up prepares it, over a large missing-item file with lines it
// cannot read: the preparation ends within seconds with the automatic start armed, and the
// readable lines are in the list on the page "其它".
TEST_F(SlowCycleFolder, ALargeMalformedItemListDoesNotHoldUpThePreparation) {
    QByteArray bytes = toCp950(QStringLiteral("品名,代碼\r\n"));
    for (int i = 0; i < 200000; ++i)
        bytes += (i % 1000 == 7 ? QByteArray("no comma ") : QByteArray("item ")) +
                 QByteArray::number(i) + (i % 1000 == 7 ? "" : ",A") + "\r\n";
    writeBytes(itemErrFile(), bytes);
    WindowWarningBox box;
    WarningBox::install(&box);
    box.setWaitForAnswer(false);
    {
        fmKestrun window;
        Service service(window.Timer1(), window.TimerStart());
        bindService(window, service);
        QElapsedTimer clock;
        clock.start();
        window.Form_Load();
        const qint64 elapsed = clock.elapsed();

        EXPECT_LT(elapsed, 6000);
        EXPECT_TRUE(window.TimerStart()->isActive());
        EXPECT_GT(window.TimerStart()->remainingTime(), 30000 - 1000);
        EXPECT_EQ(ItemErrList::instance().rows().size(), 200000 - 200);
        EXPECT_EQ(window.findChild<Grid*>(QStringLiteral("fgItemErr"))->rows(), 200000 - 200 + 1);
        EXPECT_TRUE(textLog().contains(QStringLiteral("ItemErr.csv第9行無法讀取,已略過")));
    }
    WarningBox::install(nullptr);
    ItemErrList::instance().clear();
}

// A warning box that is not waited for leaves its caller at once and stays up for the operator.
TEST(WindowWarningBox, WithoutWaitingTheBoxStaysUpAndTheCallerGoesOn) {
    WindowWarningBox box;
    box.setWaitForAnswer(false);
    box.show(QStringLiteral("無法讀取"));
    QMessageBox* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMessageBox*>(w); m && m->isVisible())
            shown = m;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("無法讀取"));
    EXPECT_FALSE(shown->isModal());
    shown->close();
}

} // namespace
