/*
 * Tests the program's start-up: how InitGlobal reads the INI file and fills in defaults, log
 * rotation, and how prepareProgramFolder refuses an unreadable INI and tightens one that others
 * may read. It also starts the built program as a child process to check the single-copy rule and
 * what happens with no display. InitGlobal and prepareProgramFolder change the test process's
 * working directory, so each test saves it beforehand and restores it. The child-process tests run
 * the executable named by KESTRUN_EXE in a scratch folder and poll for what it leaves there with
 * waitFor.
 */
#include "app/Startup.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Paths.h"
#include "common/SystemInfo.h"
#include "window/fmKestrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Tests that launch the program assert first that this is not empty, so an unset variable fails
// the test instead of starting nothing.
QString kestrunExe() {
    return qEnvironmentVariable("KESTRUN_EXE");
}

// KESTRUN_HOME makes the child use the scratch folder as its program folder, and the offscreen
// platform lets its window open without a display server.
QProcessEnvironment programEnv(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRUN_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Polls every 50 ms until the time runs out, then checks once more, so a condition that turns true
// during the last sleep still counts; 1000 ms gives about 20 checks plus that final one.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// The first case has no [Param] section, so every value comes from defaults: the user name is cut
// to 20 characters there. The second case uses lower-case section and key names, and its 26-letter
// DefUserID is kept whole, so the cut applies only to the default.
TEST(Startup, InitGlobalReadsSettingsWithDefaults) {
    struct Case {
        QByteArray ini;
        QString calendar, dateSep, custName, userID;
    } cases[] = {
        {"[Other]\r\nCalendar=CCMMDD\r\n", "YYYY/MM/DD", "/", "", LocalUserName().left(20)},
        {"[param]\r\ncalendar=CC/MM/DD\r\nDATESEP=-\r\nCustName=Shop\r\n"
         "DefUserID=abcdefghijklmnopqrstuvwxyz\r\n",
         "CC/MM/DD", "-", "Shop", "abcdefghijklmnopqrstuvwxyz"},
    };
    // InitGlobal moves into the program folder, so the directory is restored after each case to
    // keep later cases and tests in the starting directory.
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        ScratchFolder folder;
        writeBytes(folder.file(QStringLiteral("k.INI")), c.ini);
        InitGlobal(QStringLiteral("k.INI"), folder.path());
        const GlobalSettings& g = globals();
        // Compared with the canonical path because the working directory is reported with links
        // resolved, while the scratch path may pass through a link.
        EXPECT_EQ(QDir::currentPath(), QDir(folder.path()).canonicalPath());
        EXPECT_EQ(g.IniFile, folder.file(QStringLiteral("k.INI")));
        EXPECT_EQ(GetFileName(g.LogFile), executableName() + QStringLiteral(".LOG"));
        EXPECT_EQ(GetFileName(g.ErrFile), executableName() + QStringLiteral(".ERR"));
        EXPECT_EQ(g.Calendar, c.calendar);
        EXPECT_EQ(g.DateSep, c.dateSep);
        EXPECT_EQ(g.CustName, c.custName);
        EXPECT_EQ(g.UserID, c.userID);
        EXPECT_EQ(g.ComputerName, LocalComputerName());
        EXPECT_EQ(g.DateQuote, QStringLiteral("'"));
        QDir::setCurrent(before);
    }
}

TEST(Startup, InitGlobalRotatesOversizedLogs) {
    ScratchFolder folder;
    const QString log = folder.file(executableName() + QStringLiteral(".LOG"));
    // A log of 1024001 bytes must end up renamed to .LOG.1 with identical contents, with no .LOG
    // left beside it.
    writeBytes(log, QByteArray(1024001, 'a'));
    const QString before = QDir::currentPath();
    InitGlobal(QStringLiteral("k.INI"), folder.path());
    QDir::setCurrent(before);
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(readBytes(log + QStringLiteral(".1")), QByteArray(1024001, 'a'));
}

// Read as empty, an INI file that cannot be read would run the program on default settings.
TEST(Startup, AnIniFileThatCannotBeReadStopsTheStart) {
    ScratchFolder folder;
    const QString ini = folder.file(executableName() + QStringLiteral(".INI"));
    ASSERT_TRUE(QDir().mkpath(ini)); // a folder in its place: unreadable, also for root
    const QString before = QDir::currentPath();
    // The refusal is written to the error file named in globals(), so prepareProgramFolder must
    // already have set the file names by the time it fails.
    EXPECT_FALSE(prepareProgramFolder(folder.path()));
    QDir::setCurrent(before);
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile))
                    .contains(QStringLiteral("Path/File access error: ") + ini))
        << fromCp950(readBytes(globals().ErrFile)).toStdString();
}

#ifndef Q_OS_WIN
// The INI file holds passwords: at start one that others may read becomes the owner's alone.
TEST(Startup, AnIniFileOthersMayReadIsMadeTheOwnersAlone) {
    using P = QFileDevice;
    const P::Permissions owner = P::ReadOwner | P::WriteOwner;
    // Group or other read, and group write, must both be cleared and logged once; a file already
    // limited to its owner is left as it is and logs nothing.
    const struct {
        const char* what;
        P::Permissions before;
        bool changed;
    } cases[] = {
        {"readable by all", owner | P::ReadGroup | P::ReadOther, true},
        {"group may write", owner | P::ReadGroup | P::WriteGroup, true},
        {"owner only", owner, false},
    };
    const QString before = QDir::currentPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const QString ini = folder.file(executableName() + QStringLiteral(".INI"));
        writeBytes(ini, "[Param]\r\nLoginPWD=secret\r\n");
        ASSERT_TRUE(QFile::setPermissions(ini, c.before));
        ASSERT_TRUE(prepareProgramFolder(folder.path()));
        QDir::setCurrent(before);
        const P::Permissions after = QFile::permissions(ini);
        EXPECT_EQ(after & (P::ReadOwner | P::WriteOwner), owner);
        // Whatever the starting bits, only owner read and write may remain, and the password must
        // still read back unchanged afterwards.
        EXPECT_FALSE(after & (P::ReadGroup | P::WriteGroup | P::ReadOther | P::WriteOther));
        const QString log = fromCp950(readBytes(globals().LogFile));
        EXPECT_EQ(log.count(QStringLiteral("設定檔含密碼,已改為只限擁有者讀寫:") + ini),
                  c.changed ? 1 : 0);
        EXPECT_EQ(ReadIni(ini, QStringLiteral("Param"), QStringLiteral("LoginPWD")),
                  QStringLiteral("secret"));
    }
}
#endif

TEST(Startup, MainWindowIsKestrun) {
    fmKestrun window;
    EXPECT_EQ(window.objectName(), QStringLiteral("fmKestrun"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrun"));
}

TEST(Startup, ProgramCreatesLogFolderAndASecondCopyRaisesItAndEndsAtOnce) {
    ASSERT_FALSE(kestrunExe().isEmpty());
    ScratchFolder folder;
    QProcess first;
    first.setProcessEnvironment(programEnv(folder.path()));
    first.start(kestrunExe(), {});
    ASSERT_TRUE(first.waitForStarted());
    // The LOG folder shows that the first copy got past its start-up; the pause and the state
    // check then catch a copy that ended right after creating it.
    ASSERT_TRUE(waitFor([&] { return DirExists(folder.file(QStringLiteral("LOG"))); }, 10000));
    QThread::msleep(300);
    ASSERT_EQ(first.state(), QProcess::Running);

    // The second copy brings the first one's window to the front and ends; the first notes
    // it in its text log. A second copy that came before the first window was up only ends.
    const QString raised = QStringLiteral("程式已在執行,再次啟動時叫出視窗");
    const auto textLog = [&] { return fromCp950(readBytes(folder.file("kestrun.LOG"))); };
    // Up to ten tries, because a second copy that runs before the first window exists ends without
    // the first copy logging anything; each try must still end within 5 s with status 0 and no
    // output.
    for (int attempt = 0; attempt < 10 && !textLog().contains(raised); ++attempt) {
        QProcess second;
        second.setProcessEnvironment(programEnv(folder.path()));
        QElapsedTimer clock;
        clock.start();
        second.start(kestrunExe(), {});
        ASSERT_TRUE(second.waitForFinished(5000));
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
        // Gives the first copy up to a second to write its log line before the loop decides
        // whether to try again.
        waitFor([&] { return textLog().contains(raised); }, 1000);
    }
    EXPECT_TRUE(textLog().contains(raised)) << textLog().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    first.waitForFinished(5000);
}

// Started without a job on a machine without a display, the program says in one line what
// it needs and ends with status 1, never with the window system's abort; with a display (or
// a platform that needs none) it opens its window.
TEST(Startup, WithoutAJobAndWithoutADisplayItSaysWhatToRun) {
    ASSERT_FALSE(kestrunExe().isEmpty());
    const struct {
        const char* what;
        QStringList set; // NAME=value; DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset
        bool opens;
        const char* qtSays = nullptr; // Qt's own words before the line, when it has any
    } cases[] = {
        {"nothing set", {}, false},
        {"X11 asked for by name", {"QT_QPA_PLATFORM=xcb"}, false},
        {"Wayland asked for by name", {"QT_QPA_PLATFORM=wayland"}, false},
        {"a display that does not answer",
         {"DISPLAY=:4999"},
         false,
         "could not connect to display :4999"},
        {"a platform without a display server", {"QT_QPA_PLATFORM=offscreen"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        QProcessEnvironment env = programEnv(folder.path());
        // All three display variables are cleared so that only the case's own settings decide
        // which platform Qt picks.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        for (const QString& variable : c.set)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kestrunExe(), {});
        ASSERT_TRUE(p.waitForStarted());
        // Only the offscreen case opens a window; it must create its LOG folder and keep running
        // until it is terminated.
        if (c.opens) {
            EXPECT_TRUE(
                waitFor([&] { return DirExists(folder.file(QStringLiteral("LOG"))); }, 10000));
            EXPECT_EQ(p.state(), QProcess::Running);
            p.terminate();
            p.waitForFinished(5000);
            continue;
        }
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // When Qt prints its own complaint first, as with the display :4999 that does not answer,
        // stderr has more than one line and only the last one is the program's. Otherwise that
        // line must be the only one.
        if (c.qtSays)
            EXPECT_TRUE(err.contains(QString::fromLatin1(c.qtSays))) << err.toStdString();
        else
            EXPECT_EQ(lines.size(), 1) << err.toStdString();
        const QString said = lines.last();
        EXPECT_TRUE(said.startsWith(QStringLiteral("kestrun: 沒有顯示器,無法開啟視窗")))
            << err.toStdString();
        for (const char* words : {"no display", "--service", "--cycle", "--help"})
            EXPECT_TRUE(said.contains(QString::fromLatin1(words))) << words;
        // Nothing was started on the folder.
        EXPECT_FALSE(DirExists(folder.file(QStringLiteral("LOG"))));
    }
}

} // namespace
