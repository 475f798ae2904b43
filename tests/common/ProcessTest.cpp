#include "TestSupport.h"
#include "common/Paths.h"
#include "common/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(RunAndWait, MissingProgramIsNegativeAtOnce) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_LT(RunAndWait(QStringLiteral("/no/such/program-kestrun"), {}), 0);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(RunAndWait, ReturnsTheExitCode) {
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")}), 3);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/true"), {}, 99), 0);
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
