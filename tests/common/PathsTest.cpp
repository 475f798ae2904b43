/*
 * Table-driven checks of the path helpers: splitting a path into folder, file name and name
 * without extension with either separator kind, adding a trailing separator, telling folders from
 * files on disk, and joining with the native separator. One test installs a recording WarningBox
 * to see that GetPath reports a path without any separator.
 */
#include "TestSupport.h"
#include "common/Paths.h"
#include "common/WarningBox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(Paths, SplittingTable) {
    struct Case {
        // Expected results for path; the "C:\\data.old\\menu" row shows the last dot is cut even
        // when it sits in the folder part.
        QString path, getPath, fileName, noExt;
    } cases[] = {
        {"a/b\\c.txt", "a/b", "c.txt", "a/b\\c"},
        {"C:\\data.old\\menu", "C:\\data.old", "menu", "C:\\data"},
        {"C:\\x\\", "C:\\x", "", "C:\\x\\"},
        {"/srv/in/WEPITEM1.txt", "/srv/in", "WEPITEM1.txt", "/srv/in/WEPITEM1"},
        {"archive.tar.gz", "", "archive.tar.gz", "archive.tar"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPath(c.path), c.getPath) << c.path.toStdString();
        EXPECT_EQ(GetFileName(c.path), c.fileName) << c.path.toStdString();
        EXPECT_EQ(GetFileNameNoExt(c.path), c.noExt) << c.path.toStdString();
    }
}

TEST(Paths, AddPathSepTable) {
    struct Case {
        // The rows show an empty path stays empty instead of becoming a lone separator, and an
        // existing trailing separator is not doubled.
        QString path, sep, expected;
    } cases[] = {
        {"", "\\", ""},
        {"C:\\x\\", "\\", "C:\\x\\"},
        {"C:\\x", "\\", "C:\\x\\"},
        {"/srv/in", "/", "/srv/in/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddPathSep(c.path, c.sep), c.expected) << c.path.toStdString();
}

TEST(Paths, ExistenceTests) {
    ScratchFolder folder;
    writeBytes(folder.file(QStringLiteral("f.txt")), "x");
    EXPECT_TRUE(DirExists(folder.path()));
    EXPECT_FALSE(DirExists(folder.file(QStringLiteral("f.txt"))));
    EXPECT_FALSE(DirExists(folder.file(QStringLiteral("missing"))));
    // An empty QString counts as neither a folder nor a file.
    EXPECT_FALSE(DirExists(QString()));
    EXPECT_TRUE(FileExists(folder.file(QStringLiteral("f.txt"))));
    EXPECT_FALSE(FileExists(folder.path()));
    EXPECT_FALSE(FileExists(folder.file(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(Paths, GetPathWithoutSeparatorIsReported) {
    struct Box : WarningBox {
        void show(const QString& t) override { shown = t; }
        void beep() override {}
        QString shown;
    } box;
    WarningBox::install(&box);
    ScratchFolder folder;
    EXPECT_EQ(GetPath(QStringLiteral("plain.txt")), QString());
    // The box is a local whose address was installed, so it is uninstalled before the test ends.
    WarningBox::install(nullptr);
    EXPECT_TRUE(box.shown.startsWith(QStringLiteral("處理程序: (GetPath)")));
}

TEST(Paths, JoinUsesTheNativeSeparatorOnce) {
    EXPECT_EQ(joinPath(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a") + QDir::separator() + QStringLiteral("b"));
    // A first part that already ends in the separator gets no second one.
    EXPECT_EQ(joinPath(QStringLiteral("a") + QDir::separator(), QStringLiteral("b")), QStringLiteral("a") + QDir::separator() + QStringLiteral("b"));
}

} // namespace
