#include "common/Process.h"
#include "TestSupport.h"
#include "common/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(RunAndWait, MissingProgramIsNegativeAtOnce) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_LT(RunAndWait(QStringLiteral("/no/such/program-kestrun"), {}), 0);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(RunAndWait, ReturnsTheExitCode) {
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")}),
              3);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/true"), {}, 99), 0);
}

TEST(RunAndWait, AProgramThatEndsAtOnceNeverHoldsTheWait) {
    // Slow events while the child ends: its end is then often handled by the events rather
    // than by the wait itself, and the wait must still see it.
    QTimer slowEvents;
    QObject::connect(&slowEvents, &QTimer::timeout, [] { QThread::msleep(30); });
    slowEvents.start(0);
    std::atomic<bool> finished = false;
    std::thread watchdog([&finished] {
        for (int i = 0; i < 600 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            std::fputs("RunAndWait still waits for a program that has ended\n", stderr);
            std::_Exit(1);
        }
    });
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(
            RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 4")}),
            4);
        EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("0.09")}), 0);
    }
    finished = true;
    watchdog.join();
}

TEST(RunAndWait, AKilledProgramIsNegative) {
    EXPECT_LT(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")}),
              0);
}

TEST(RunAndWait, AProgramPastItsTimeIsKilled) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, 6, 1), kRunTimedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    // Within its time a program ends as usual.
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("exit 4")}, 6, 5),
              4);
}

// A tool that starts helpers of its own: once it is killed at its time-out, or once it has
// ended by itself, none of them stays; also not one that left the tool's session (setsid),
// nor one whose parent ended first. Each helper writes its process number to the file.
TEST(RunAndWait, NoHelperOfAProgramOutlivesIt) {
    const struct {
        const char* name;
        const char* script; // %1: the file of process numbers
        int helpers;
        bool timesOut;
    } cases[] = {
        {"hangs with helpers",
         "sleep 600 & echo $! > '%1'; sh -c 'sleep 700' & echo $! >> '%1'; wait", 2, true},
        {"hangs with a helper in a session of its own", "setsid sleep 600 & echo $! > '%1'; wait",
         1, true},
        {"ends, a helper left running", "sleep 600 & echo $! > '%1'; exit 0", 1, false},
        {"ends, a helper left running in a session of its own",
         "setsid sleep 600 & echo $! > '%1'; exit 0", 1, false},
        {"ends, a helper whose parent ended before",
         "sh -c 'setsid sleep 600 & echo $! > \"%1\"'; exit 0", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const QString pids = folder.file(QStringLiteral("pids"));
        const long code = RunAndWait(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QString::fromUtf8(c.script).arg(pids)},
                                     6, c.timesOut ? 1 : 30);
        EXPECT_EQ(code, c.timesOut ? kRunTimedOut : 0);
        const QList<QByteArray> started = readBytes(pids).trimmed().split('\n');
        ASSERT_EQ(started.size(), c.helpers);
        for (const QByteArray& pid : started) {
            SCOPED_TRACE(pid.toStdString());
            // Gone, or a zombie that nobody has reaped yet: either way it runs no more.
            const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
            const bool running = !stat.isEmpty() && !stat.contains(") Z ");
            EXPECT_FALSE(running);
            if (running)
                ::kill(pid.toInt(), SIGKILL);
        }
    }
}

TEST(RunAndWait, KeepsTheEndOfTheErrorOutputWhenAsked) {
    QByteArray output;
    QByteArray errorTail;
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("echo out; head -c 100000 /dev/zero | tr '\\0' A >&2; "
                                         "printf '\\nERROR: the last words\\n' >&2; exit 2")},
                         6, 10, &output, &errorTail),
              2);
    EXPECT_EQ(output, QByteArray("out\n"));
    EXPECT_EQ(errorTail.size(), kErrorTailBytes);
    EXPECT_TRUE(errorTail.endsWith("A\nERROR: the last words\n"));
    // Without a place for it, the error output goes nowhere, also when it is long.
    EXPECT_EQ(
        RunAndWait(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("head -c 300000 /dev/zero >&2; exit 5")}),
        5);
}

TEST(RunAndWait, CollectsTheStandardOutputWhenAsked) {
    QByteArray output;
    // More than a pipe holds: the output is read while the program runs.
    EXPECT_EQ(
        RunAndWait(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"), QStringLiteral("head -c 200000 /dev/zero; echo x >&2")},
                   6, 10, &output),
        0);
    EXPECT_EQ(output, QByteArray(200000, '\0'));
}

TEST(RunAndWait, ShellCharactersInPathsStayPlainText) {
    ScratchFolder folder;
    const QString odd = folder.file(QStringLiteral("a b;touch pwned$(id)"));
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString marker = joinPath(odd, QStringLiteral("made it"));
    EXPECT_EQ(RunAndWait(QStringLiteral("/usr/bin/touch"), {marker}), 0);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("pwned"))));
}

TEST(WaitSeconds, BlocksForTheWholeMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    WaitSeconds(0.2f);
    EXPECT_GE(clock.elapsed(), 199);
}

} // namespace
