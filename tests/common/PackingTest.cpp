#include "common/Packing.h"
#include "ArchiveReader.h"
#include "ProgramHome.h"
#include "RecordingLog.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class PackingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (systemZipTool().isEmpty())
            GTEST_SKIP() << "7za is not installed";
        ASSERT_TRUE(linkZipTool(folder.path()));
        data = folder.file(QStringLiteral("data dir;$(touch x)"));
        ASSERT_TRUE(QDir().mkpath(data));
        setBatchName(QDateTime(QDate(2024, 5, 1), QTime(5, 0, 3)));
    }
    QString textFile(const QString& name, const QByteArray& bytes) {
        const QString path = data + u'/' + name;
        writeBytes(path, bytes);
        return path;
    }
    ScratchFolder folder;
    ProgramHome home{folder.path()};
    QString data;
};

TEST(BatchName, IsTheRunStartAsYYMMDDHHmmSS) {
    setBatchName(QDateTime(QDate(2024, 5, 1), QTime(5, 0, 3)));
    EXPECT_EQ(batchName(), QStringLiteral("240501050003.zip"));
    setBatchName(QDateTime(QDate(2031, 12, 9), QTime(23, 59, 58)));
    EXPECT_EQ(batchName(), QStringLiteral("311209235958.zip"));
}

TEST_F(PackingTest, FilesOfOneRunShareTheArchiveOfTheirType) {
    const QByteArray tx1 = toCp950(QStringLiteral("H||S1||雞腿飯\r\n"));
    const QString a = textFile(QStringLiteral("TXS124050301.txt"), tx1);
    const QString b = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n");
    const QString c = textFile(QStringLiteral("POISS124050301.txt"), "H||S1\r\n");
    EXPECT_TRUE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_TRUE(MoveFile({b}, QStringLiteral("SA")));
    EXPECT_TRUE(MoveFile({c}, QStringLiteral("IS")));

    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt"),
                                               QStringLiteral("TXS224050301.txt")}));
    EXPECT_EQ(archivedBytes(sa, QStringLiteral("TXS124050301.txt")), tx1);
    EXPECT_EQ(archiveEntries(data + QStringLiteral("/IS/240501050003.zip")),
              QStringList({QStringLiteral("POISS124050301.txt")}));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(c));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("x"))));
    EXPECT_TRUE(fromCp950(readBytes(globals().LogFile))
                    .contains(a + QStringLiteral("壓縮為") + data +
                              QStringLiteral("/SA/240501050003.zip完成")));

    // A later run packs into an archive of its own.
    setBatchName(QDateTime(QDate(2024, 5, 2), QTime(5, 0, 0)));
    MoveFile({textFile(QStringLiteral("TXS124050401.txt"), "H\r\n")}, QStringLiteral("SA"));
    EXPECT_EQ(archiveEntries(data + QStringLiteral("/SA/240502050000.zip")),
              QStringList({QStringLiteral("TXS124050401.txt")}));
    EXPECT_EQ(archiveEntries(sa).size(), 2);
}

TEST_F(PackingTest, SeveralFilesOfAnArchiveGoInOneCall) {
    writeZipToolScript(folder.path(), QStringLiteral("echo $1 $# >> '%1'\nexec \"$REAL\" \"$@\"\n")
                                          .arg(folder.file(QStringLiteral("calls"))));
    const QStringList files = {textFile(QStringLiteral("TXS124050301.txt"), "H||S1\r\n"),
                               data + QStringLiteral("/TXS224050301.txt"),
                               textFile(QStringLiteral("TXS324050301.txt"), "H||S3\r\n")};
    EXPECT_TRUE(MoveFile(files, QStringLiteral("SA")));
    // The missing file is left out of the call: "a -tzip -bso0 -bsp0 ARCHIVE F1 F3"; the
    // program reads the archive back itself.
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("calls"))), QByteArray("a 7\n"));
    EXPECT_EQ(
        archiveEntries(data + QStringLiteral("/SA/240501050003.zip")),
        QStringList({QStringLiteral("TXS124050301.txt"), QStringLiteral("TXS324050301.txt")}));
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PackingTest, ZipToolIsCheckedBeforeUse) {
    const struct {
        const char* name;
        const char* script; // empty: the tool is missing; null: the real tool
        bool ready;
        const char* said;
    } cases[] = {
        {"real", nullptr, true, ""},
        {"missing", "", false, "沒找到壓縮工具程式:"},
        {"broken", "exit 2\n", false, "壓縮工具程式無法執行:"},
        {"killed", "kill -KILL $$\n", false, "壓縮工具程式無法執行:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tool = folder.file(QStringLiteral("7za"));
        QFile::remove(tool);
        QFile::remove(globals().ErrFile);
        if (!c.script)
            ASSERT_TRUE(linkZipTool(folder.path()));
        else if (*c.script)
            writeZipToolScript(folder.path(), QString::fromLatin1(c.script));
        RecordingLog log;
        EXPECT_EQ(zipToolReady(), c.ready);
        if (c.ready) {
            EXPECT_TRUE(log.entries.isEmpty());
            EXPECT_FALSE(QFile::exists(globals().ErrFile));
        } else {
            EXPECT_EQ(log.messages(QStringLiteral("系統")),
                      QStringList({QString::fromUtf8(c.said) + tool}));
            EXPECT_EQ(
                fromCp950(readBytes(globals().ErrFile)).count(QStringLiteral("(zipToolReady)")), 1);
        }
    }
}

TEST_F(PackingTest, MissingFileIsSkipped) {
    EXPECT_TRUE(MoveFile({data + QStringLiteral("/TXS124050301.txt")}, QStringLiteral("SA")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/SA")));
    EXPECT_FALSE(QFile::exists(globals().ErrFile));
}

TEST_F(PackingTest, WithoutTheToolNothingIsDeleted) {
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("7za"))));
    const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H\r\n");
    EXPECT_FALSE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/SA/240501050003.zip")));
    EXPECT_TRUE(
        fromCp950(readBytes(globals().LogFile))
            .contains(QStringLiteral("沒找到壓縮工具程式:") + folder.file(QStringLiteral("7za"))));
    EXPECT_FALSE(mdb2Zip({a}, data + QStringLiteral("/x.zip")));
}

TEST_F(PackingTest, FailedArchiveStepKeepsTheFile) {
    // A folder where the archive should be: the tool cannot write it.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA/240501050003.zip")));
    const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H\r\n");
    EXPECT_FALSE(mdb2Zip({a}, data + QStringLiteral("/SA/240501050003.zip")));
    EXPECT_FALSE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(mdb2Zip)")));
}

TEST_F(PackingTest, ASpoiledArchiveIsAFailedPackThatKeepsWhatWasPackedBefore) {
    // The tool misbehaves only when it adds ("a -tzip -bso0 -bsp0 ARCHIVE ..."): its test
    // and listing are the real ones.
    const struct {
        const char* name;
        const char* onAdd;
    } cases[] = {
        {"empty archive, exit 0", ": > \"$5\"; exit 0"},
        {"archive cut in half, exit 0",
         "\"$REAL\" \"$@\" || exit; truncate -s $(( $(stat -c %s \"$5\") / 2 )) \"$5\"; exit 0"},
        {"adds nothing, exit 0", "exit 0"},
        // The last byte but two of the last entry's data, the directory left as written.
        {"a byte of the data changed, exit 0",
         "\"$REAL\" \"$@\" || exit; python3 -c 'import struct, sys; p = sys.argv[1]; "
         "b = bytearray(open(p, \"rb\").read()); o = struct.unpack(\"<I\", b[-6:-2])[0]; "
         "b[o - 3] ^= 0xFF; open(p, \"wb\").write(b)' \"$5\"; exit 0"},
        {"never returns", "exec sleep 600"},
    };
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("ZipTimeout"),
             QStringLiteral("2"));
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(linkZipTool(folder.path()));
        const QByteArray first = "H||S1||first\r\n";
        ASSERT_TRUE(
            MoveFile({textFile(QStringLiteral("TXS124050301.txt"), first)}, QStringLiteral("SA")));

        writeZipToolScript(folder.path(), QStringLiteral("[ \"$1\" = a ] && { %1; }\n"
                                                         "exec \"$REAL\" \"$@\"\n")
                                              .arg(QString::fromUtf8(c.onAdd)));
        const QString second = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n");
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(MoveFile({second}, QStringLiteral("SA")));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(QFile::exists(second));
        // The run's archive is as the first pack left it; the spoiled one is out of the way
        // of the upload ("*.zip").
        EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt")}));
        EXPECT_EQ(archivedBytes(sa, QStringLiteral("TXS124050301.txt")), first);
        EXPECT_EQ(QDir(data + QStringLiteral("/SA")).entryList({QStringLiteral("*.zip")}),
                  QStringList({QStringLiteral("240501050003.zip")}));
        EXPECT_TRUE(QFile::exists(sa + QStringLiteral(".bad")));
        EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(mdb2Zip)")));

        ASSERT_TRUE(linkZipTool(folder.path()));
        EXPECT_TRUE(MoveFile({second}, QStringLiteral("SA")));
        EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt"),
                                                   QStringLiteral("TXS224050301.txt")}));
        EXPECT_FALSE(QFile::exists(second));
    }
}

// An archive spoiled between two packs of a run (a byte of its data changed, its directory
// as written) is found before anything is added to it, and left as it is.
TEST_F(PackingTest, AnArchiveSpoiledBetweenPacksIsNotAddedTo) {
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    ASSERT_TRUE(MoveFile({textFile(QStringLiteral("TXS124050301.txt"), "H||S1||first\r\n")},
                         QStringLiteral("SA")));
    QByteArray bytes = readBytes(sa);
    // The last byte but two before the central directory, whose offset the end record holds.
    const auto* end = reinterpret_cast<const uchar*>(bytes.constData() + bytes.size() - 6);
    const quint32 directory = end[0] | end[1] << 8 | end[2] << 16 | quint32(end[3]) << 24;
    ASSERT_LT(directory, quint32(bytes.size()));
    bytes[directory - 3] = char(bytes[directory - 3] ^ 0xFF);
    writeBytes(sa, bytes);

    const QString second = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n");
    EXPECT_FALSE(MoveFile({second}, QStringLiteral("SA")));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(readBytes(sa), bytes);
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile))
                    .contains(QStringLiteral("壓縮檔損壞(TXS124050301.txt)")))
        << fromCp950(readBytes(globals().ErrFile)).toStdString();
}

// The archive is read back by the program itself; only a form of the zip format it does not
// read (here entries packed with BZip2) is left to the zip tool's test and listing.
TEST_F(PackingTest, TheZipToolChecksOnlyTheArchivesTheProgramCannotRead) {
    const QString calls = folder.file(QStringLiteral("calls.txt"));
    const struct {
        const char* name;
        const char* switches;
        QStringList calls;
    } cases[] = {
        {"deflated", "", {"a", "a"}},
        {"BZip2", "-mm=BZip2", {"a", "t", "l", "t", "l", "a", "t", "l"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        QFile::remove(calls);
        writeZipToolScript(folder.path(),
                           QStringLiteral("echo \"$1\" >> '%1'\n"
                                          "[ \"$1\" = a ] && exec \"$REAL\" \"$@\" %2\n"
                                          "exec \"$REAL\" \"$@\"\n")
                               .arg(calls, QString::fromUtf8(c.switches)));
        // Big enough to be compressed: the tool stores a few bytes as they are.
        const QByteArray lines = QByteArray("D||1||ITEM||1\r\n").repeated(200);
        const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H||S1\r\n" + lines);
        const QString b = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n" + lines);
        EXPECT_TRUE(MoveFile({a}, QStringLiteral("SA")));
        EXPECT_TRUE(MoveFile({b}, QStringLiteral("SA")));
        EXPECT_EQ(QString::fromUtf8(readBytes(calls)).split(u'\n', Qt::SkipEmptyParts), c.calls);
        EXPECT_EQ(
            archiveEntries(data + QStringLiteral("/SA/240501050003.zip")),
            QStringList({QStringLiteral("TXS124050301.txt"), QStringLiteral("TXS224050301.txt")}));
    }
}

TEST_F(PackingTest, TheFirstPackOfARunIsCheckedToo) {
    writeZipToolScript(folder.path(), QStringLiteral("[ \"$1\" = a ] && { : > \"$5\"; exit 0; }\n"
                                                     "exec \"$REAL\" \"$@\"\n"));
    const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H\r\n");
    EXPECT_FALSE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(QDir(data + QStringLiteral("/SA")).entryList(QDir::Files),
              QStringList({QStringLiteral("240501050003.zip.bad")}));
}

} // namespace
