#include "common/Packing.h"
#include "ArchiveReader.h"
#include "ProgramHome.h"
#include "RecordingLog.h"
#include "TestSupport.h"
#include "ZipCorpus.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/RunOutcome.h"
#include "common/ZipCheck.h"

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
    // The missing file is left out of the call: "a -tzip -bso0 -bsp0 ARCHIVE F1 F3"; then the
    // tool tests the two it added: "t -bsp0 -bb1 -spd -- ARCHIVE NAME1 NAME3".
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("calls"))), QByteArray("a 7\nt 8\n"));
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
        bool leavesArchive; // a spoiled one, kept aside as ".bad"
    } cases[] = {
        {"empty archive, exit 0", ": > \"$OUT\"; exit 0", true},
        {"archive cut in half, exit 0",
         "\"$REAL\" \"$@\" || exit; truncate -s $(( $(stat -c %s \"$OUT\") / 2 )) \"$OUT\"; exit 0",
         true},
        {"adds nothing, exit 0", "exit 0", false},
        // The last byte but two of the last entry's data, the directory left as written.
        {"a byte of the data changed, exit 0",
         "\"$REAL\" \"$@\" || exit; python3 -c 'import struct, sys; p = sys.argv[1]; "
         "b = bytearray(open(p, \"rb\").read()); o = struct.unpack(\"<I\", b[-6:-2])[0]; "
         "b[o - 3] ^= 0xFF; open(p, \"wb\").write(b)' \"$OUT\"; exit 0",
         true},
        // The third byte of the data of the entry packed before, everything else as written:
        // only its bytes, not its directory entry, show the change.
        {"a byte of an entry packed before changed, exit 0",
         "\"$REAL\" \"$@\" || exit; python3 -c 'import struct, sys; p = sys.argv[1]; "
         "b = bytearray(open(p, \"rb\").read()); n, e = struct.unpack(\"<HH\", b[26:30]); "
         "b[30 + n + e + 2] ^= 0xFF; open(p, \"wb\").write(b)' \"$OUT\"; exit 0",
         true},
        {"never returns", "exec sleep 600", false},
    };
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("ZipTimeout"),
             QStringLiteral("2"));
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(linkZipTool(folder.path()));
        // As a batch packs: the second pack reads only what it adds.
        ArchiveSeals seals;
        const PackedWork work{{}, {}, &seals};
        const QByteArray first = "H||S1||first\r\n";
        ASSERT_TRUE(MoveFile({textFile(QStringLiteral("TXS124050301.txt"), first)},
                             QStringLiteral("SA"), work));

        writeZipToolScript(folder.path(), QStringLiteral("[ \"$1\" = a ] && { %1; }\n"
                                                         "exec \"$REAL\" \"$@\"\n")
                                              .arg(QString::fromUtf8(c.onAdd)));
        const QString second = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n");
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(MoveFile({second}, QStringLiteral("SA"), work));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(QFile::exists(second));
        // The run's archive is as the first pack left it; the spoiled one is out of the way
        // of the upload ("*.zip").
        EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt")}));
        EXPECT_EQ(archivedBytes(sa, QStringLiteral("TXS124050301.txt")), first);
        EXPECT_EQ(QDir(data + QStringLiteral("/SA")).entryList({QStringLiteral("*.zip")}),
                  QStringList({QStringLiteral("240501050003.zip")}));
        EXPECT_EQ(QFile::exists(sa + QStringLiteral(".bad")), c.leavesArchive);
        EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(mdb2Zip)")));

        ASSERT_TRUE(linkZipTool(folder.path()));
        EXPECT_TRUE(MoveFile({second}, QStringLiteral("SA"), work));
        EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt"),
                                                   QStringLiteral("TXS224050301.txt")}));
        EXPECT_FALSE(QFile::exists(second));
    }
}

// An archive spoiled between two packs of a run (a byte of its data changed, its directory
// as written) is found before anything is added to it: the work on its list goes back to be
// done again, it is moved aside, and the pack starts a new archive. When the work cannot be
// taken back, the archive stays and the pack fails. The packs keep seals as a batch does: a
// change that keeps the file's size and time fails the pack that copies it, and the next pack
// reads the archive whole.
TEST_F(PackingTest, AnArchiveSpoiledBetweenPacksIsSetAsideOnceItsWorkIsRedone) {
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    QList<QStringList> redone;
    bool redoWorks = true;
    const RedoWork redo = [&](const QStringList& lines) {
        redone.append(lines);
        return redoWorks;
    };
    ArchiveSeals seals;
    const auto work = [&](const QString& file, const QString& line) {
        return PackedWork{{{file, line}}, redo, &seals};
    };
    // The last byte but two before the central directory, whose offset the end record holds.
    const auto spoil = [&] {
        QByteArray bytes = readBytes(sa);
        const auto* end = reinterpret_cast<const uchar*>(bytes.constData() + bytes.size() - 6);
        const quint32 directory = end[0] | end[1] << 8 | end[2] << 16 | quint32(end[3]) << 24;
        EXPECT_LT(directory, quint32(bytes.size()));
        bytes[directory - 3] = char(bytes[directory - 3] ^ 0xFF);
        writeBytes(sa, bytes);
        return bytes;
    };
    const QString first = textFile(QStringLiteral("TXS124050301.txt"), "H||S1||first\r\n");
    ASSERT_TRUE(
        MoveFile({first}, QStringLiteral("SA"), work(first, QStringLiteral("2024/05/03 S1"))));
    EXPECT_EQ(readBytes(workListOf(sa)), QByteArray("TXS124050301.txt\t2024/05/03 S1\r\n"));
    const QByteArray spoiled = spoil();

    RecordingLog log;
    resetRunFailures();
    const QString second = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n");
    EXPECT_TRUE(
        MoveFile({second}, QStringLiteral("SA"), work(second, QStringLiteral("2024/05/03 S2"))));
    EXPECT_EQ(redone, QList<QStringList>{{QStringLiteral("2024/05/03 S1")}});
    EXPECT_EQ(readBytes(sa + QStringLiteral(".bad")), spoiled);
    EXPECT_EQ(archiveEntries(sa), QStringList{QStringLiteral("TXS224050301.txt")});
    EXPECT_EQ(readBytes(workListOf(sa)), QByteArray("TXS224050301.txt\t2024/05/03 S2\r\n"));
    EXPECT_FALSE(QFile::exists(second));
    ASSERT_EQ(log.messages(QStringLiteral("系統")).size(), 1);
    EXPECT_TRUE(log.messages(QStringLiteral("系統"))
                    .first()
                    .startsWith(QStringLiteral("壓縮檔損壞(TXS124050301.txt: ")));
    EXPECT_TRUE(log.messages(QStringLiteral("系統"))
                    .first()
                    .endsWith(sa + QStringLiteral(",已移開為240501050003.zip.bad")));
    EXPECT_EQ(runFailures(), 1);

    // Spoiled again, and this time its work cannot be taken back.
    const QByteArray again = spoil();
    redoWorks = false;
    const QString third = textFile(QStringLiteral("TXS324050301.txt"), "H||S3\r\n");
    EXPECT_FALSE(
        MoveFile({third}, QStringLiteral("SA"), work(third, QStringLiteral("2024/05/03 S3"))));
    EXPECT_EQ(redone.last(), QStringList{QStringLiteral("2024/05/03 S2")});
    EXPECT_EQ(readBytes(sa), again);
    EXPECT_TRUE(QFile::exists(third));
    EXPECT_FALSE(QFile::exists(sa + QStringLiteral(".1.bad")));

    // Once it can, the archive goes aside under the next free name.
    redoWorks = true;
    EXPECT_TRUE(
        MoveFile({third}, QStringLiteral("SA"), work(third, QStringLiteral("2024/05/03 S3"))));
    EXPECT_EQ(readBytes(sa + QStringLiteral(".1.bad")), again);
    EXPECT_EQ(readBytes(sa + QStringLiteral(".bad")), spoiled);
    EXPECT_EQ(archiveEntries(sa), QStringList{QStringLiteral("TXS324050301.txt")});

    // Spoiled behind the seal's back, the file's size and time kept: the pack that would copy
    // the spoiled bytes fails, and the next one sets the archive aside.
    const QDateTime modified = QFileInfo(sa).lastModified();
    const QByteArray unseen = spoil();
    {
        QFile file(sa);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QString fourth = textFile(QStringLiteral("TXS424050301.txt"), "H||S4\r\n");
    EXPECT_FALSE(
        MoveFile({fourth}, QStringLiteral("SA"), work(fourth, QStringLiteral("2024/05/03 S4"))));
    EXPECT_EQ(readBytes(sa), unseen);
    EXPECT_TRUE(QFile::exists(fourth));
    EXPECT_TRUE(
        MoveFile({fourth}, QStringLiteral("SA"), work(fourth, QStringLiteral("2024/05/03 S4"))));
    // The list names the day of the failed pack too: it was listed before the tool ran.
    EXPECT_EQ(redone.last(),
              QStringList({QStringLiteral("2024/05/03 S3"), QStringLiteral("2024/05/03 S4")}));
    EXPECT_EQ(archiveEntries(sa), QStringList{QStringLiteral("TXS424050301.txt")});
    EXPECT_EQ(zipProblem(sa, nullptr), QString());
}

// A damaged archive whose list names work but whose packer has no way to redo it stays.
TEST_F(PackingTest, ADamagedArchiveWithWorkNobodyCanRedoStays) {
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA/days")));
    writeBytes(sa, "PK damaged");
    writeBytes(workListOf(sa), "2024/05/03 S1\r\n");
    const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H\r\n");
    EXPECT_FALSE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_EQ(readBytes(sa), QByteArray("PK damaged"));
    EXPECT_TRUE(QFile::exists(a));
    // Without a list it goes aside.
    ASSERT_TRUE(QFile::remove(workListOf(sa)));
    EXPECT_TRUE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_EQ(readBytes(sa + QStringLiteral(".bad")), QByteArray("PK damaged"));
    EXPECT_EQ(archiveEntries(sa), QStringList{QStringLiteral("TXS124050301.txt")});
}

// A pack that never finished (the program killed while the tool worked) leaves the work copy
// and the tool's temporary file; the next pack into the folder clears them, whatever run
// they came from. Archives kept aside stay.
TEST_F(PackingTest, LeftoversOfAPackThatNeverFinishedAreCleared) {
    const QString folderSA = data + QStringLiteral("/SA/");
    ASSERT_TRUE(QDir().mkpath(folderSA));
    const QStringList leftovers{QStringLiteral("230101050000.zip.part"),
                                QStringLiteral("230101050000.zip.part.tmp"),
                                QStringLiteral("240501050003.zip.part.tmp")};
    for (const QString& name : leftovers)
        writeBytes(folderSA + name, "half an archive");
    writeBytes(folderSA + QStringLiteral("230101050000.zip.bad"), "kept for a look");

    EXPECT_TRUE(
        MoveFile({textFile(QStringLiteral("TXS124050301.txt"), "H\r\n")}, QStringLiteral("SA")));
    EXPECT_EQ(
        QDir(folderSA).entryList(QDir::Files),
        QStringList({QStringLiteral("230101050000.zip.bad"), QStringLiteral("240501050003.zip")}));

    // A later pack of the same archive clears its own.
    writeBytes(folderSA + QStringLiteral("240501050003.zip.part"), "half an archive");
    writeBytes(folderSA + QStringLiteral("240501050003.zip.part.tmp"), "half an archive");
    EXPECT_TRUE(
        MoveFile({textFile(QStringLiteral("TXS224050301.txt"), "H\r\n")}, QStringLiteral("SA")));
    EXPECT_EQ(
        QDir(folderSA).entryList(QDir::Files),
        QStringList({QStringLiteral("230101050000.zip.bad"), QStringLiteral("240501050003.zip")}));
}

// The tool's reason, which it writes to its error output, goes into the error record (its
// last 4 KiB) and, its first line, into the operator log.
TEST_F(PackingTest, TheToolsOwnWordsReachTheLogs) {
    const struct {
        const char* name;
        const char* script;
        const char* line; // in the operator log
        const char* inRecord;
    } cases[] = {
        {"real tool, a source missing", "exec \"$REAL\" \"$@\" /nonexistent-kestrun\n",
         "壓縮工具結束碼1:WARNING: errno=2 : No such file or directory",
         "/nonexistent-kestrun : errno=2 : No such file or directory"},
        {"long output",
         "head -c 20000 /dev/zero | tr '\\0' x >&2; printf '\\nE_FAIL: the end\\n' >&2; exit 2\n",
         "壓縮工具結束碼2:xxxx", "E_FAIL: the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(globals().ErrFile);
        writeZipToolScript(folder.path(), QString::fromUtf8(c.script));
        RecordingLog log;
        const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H\r\n");
        EXPECT_FALSE(MoveFile({a}, QStringLiteral("SA")));
        EXPECT_TRUE(QFile::exists(a));
        const QStringList lines = log.messages(QStringLiteral("系統"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("240501050003.zip壓縮失敗:") +
                                             QString::fromUtf8(c.line)))
            << lines.first().toStdString();
        const QString record = fromCp950(readBytes(globals().ErrFile));
        EXPECT_TRUE(record.contains(QStringLiteral("(mdb2Zip)")));
        EXPECT_TRUE(record.contains(QString::fromUtf8(c.inRecord))) << record.toStdString();
        EXPECT_LT(record.size(), 4096 + 1024);
    }
}

// The archive is read back by the program itself, also in a form the zip tool writes only
// when told to (entries packed with BZip2), and tested by the tool. After a pack into an
// archive of the batch only the files it added are read and tested: the tool is called to add
// and to test those alone.
TEST_F(PackingTest, AfterAPackOnlyWhatItAddedIsTested) {
    const QString calls = folder.file(QStringLiteral("calls.txt"));
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    for (const char* switches : {"", "-mm=BZip2"}) {
        SCOPED_TRACE(switches);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        QFile::remove(calls);
        writeZipToolScript(folder.path(),
                           QStringLiteral("echo \"$*\" >> '%1'\n"
                                          "[ \"$1\" = a ] && exec \"$REAL\" \"$@\" %2\n"
                                          "exec \"$REAL\" \"$@\"\n")
                               .arg(calls, QString::fromUtf8(switches)));
        // Big enough to be compressed: the tool stores a few bytes as they are.
        const QByteArray lines = QByteArray("D||1||ITEM||1\r\n").repeated(200);
        const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H||S1\r\n" + lines);
        const QString b = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n" + lines);
        // The second pack's file goes before the first one's: the tool keeps them in name
        // order.
        ArchiveSeals seals;
        EXPECT_TRUE(MoveFile({b}, QStringLiteral("SA"), {{}, {}, &seals}));
        EXPECT_TRUE(MoveFile({a}, QStringLiteral("SA"), {{}, {}, &seals}));
        const QString part = QDir::toNativeSeparators(sa + QStringLiteral(".part"));
        EXPECT_EQ(QString::fromUtf8(readBytes(calls)).split(u'\n', Qt::SkipEmptyParts),
                  QStringList({QStringLiteral("a -tzip -bso0 -bsp0 ") + part + u' ' + b,
                               QStringLiteral("t -bsp0 -bb1 -spd -- ") + part +
                                   QStringLiteral(" TXS224050301.txt"),
                               QStringLiteral("a -tzip -bso0 -bsp0 ") + sa + u' ' + a +
                                   QStringLiteral(" -u- -up1q1r2x2y2z2w2!") + part,
                               QStringLiteral("t -bsp0 -bb1 -spd -- ") + part +
                                   QStringLiteral(" TXS124050301.txt")}));
        EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt"),
                                                   QStringLiteral("TXS224050301.txt")}));
    }
}

// A name the archive already holds is never given to the file of other work (another store
// day that got the same file name): that file is not packed and stays, the archive keeps what
// it held, and the operator log says why. The same work done again replaces its own file.
TEST_F(PackingTest, AnEntryOfOtherWorkIsNeverReplaced) {
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    const QString day = QStringLiteral("2024/05/03 00:00:00 S1");
    const struct {
        const char* name;
        QString work; // of the second file of the same name
        bool sealed;  // as in a batch, or an archive found on the disk
        bool replaced;
    } cases[] = {
        {"another store day", QStringLiteral("2024/05/03 00:00:00 S9"), true, false},
        {"another store day, archive found on the disk", QStringLiteral("2024/05/03 00:00:00 S9"),
         false, false},
        {"no work named", QString(), true, false},
        {"the same store day again", day, true, true},
        {"the same store day again, archive found on the disk", day, false, true},
    };
    const QByteArray firstBytes = "H||S1||first\r\n";
    const QByteArray secondBytes = "H||S1||second\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        ArchiveSeals seals;
        const QString first = textFile(QStringLiteral("TXS124050301.txt"), firstBytes);
        const QString other = textFile(QStringLiteral("TXS224050301.txt"), "H||S2\r\n");
        ASSERT_TRUE(MoveFile(
            {first, other}, QStringLiteral("SA"),
            {{{first, day}, {other, QStringLiteral("2024/05/03 00:00:00 S2")}}, {}, &seals}));
        if (!c.sealed)
            seals.clear();

        RecordingLog log;
        const QString second = textFile(QStringLiteral("TXS124050301.txt"), secondBytes);
        const QString third = textFile(QStringLiteral("TXS324050301.txt"), "H||S3\r\n");
        PackedWork work{{{third, QStringLiteral("2024/05/03 00:00:00 S3")}}, {}, &seals};
        if (!c.work.isEmpty())
            work.lines.insert(second, c.work);
        EXPECT_EQ(MoveFile({second, third}, QStringLiteral("SA"), work), c.replaced);
        EXPECT_EQ(archivedBytes(sa, QStringLiteral("TXS124050301.txt")),
                  c.replaced ? secondBytes : firstBytes);
        EXPECT_EQ(QFile::exists(second), !c.replaced);
        // The other file of the pack goes in all the same.
        EXPECT_FALSE(QFile::exists(third));
        EXPECT_EQ(archiveEntries(sa), QStringList({QStringLiteral("TXS124050301.txt"),
                                                   QStringLiteral("TXS224050301.txt"),
                                                   QStringLiteral("TXS324050301.txt")}));
        EXPECT_EQ(zipProblem(sa, nullptr), QString());
        const QStringList said = log.messages(QStringLiteral("系統"));
        if (c.replaced) {
            EXPECT_EQ(said, QStringList());
        } else {
            EXPECT_EQ(said, QStringList{QStringLiteral("壓縮檔已有別的資料的同名檔案,不覆蓋:"
                                                       "TXS124050301.txt(") +
                                        sa + u')'});
        }
    }
}

// An archive that one of the two readers or the layout refuses, empty, or of no entry, found
// where a pack goes: its work goes back to be done again, it is moved aside as it is, and the
// pack starts a new archive.
TEST_F(PackingTest, ArchivesNoReaderMayTrustAreSetAsideBeforeAPack) {
    const QString sa = data + QStringLiteral("/SA/240501050003.zip");
    QList<DamagedArchive> archives = archivesNoReaderMayTrust();
    archives.append({"zero bytes", QByteArray(), "壓縮檔損壞("});
    for (const DamagedArchive& planted : std::as_const(archives)) {
        SCOPED_TRACE(planted.name);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA/days")));
        writeBytes(sa, planted.bytes);
        writeBytes(workListOf(sa), "TXS924050201.txt\t2024/05/02 00:00:00 S9\r\n");
        QList<QStringList> redone;
        const RedoWork redo = [&](const QStringList& lines) {
            redone.append(lines);
            return true;
        };
        const QString file = textFile(QStringLiteral("TXS124050301.txt"), "H||S1\r\n");
        EXPECT_TRUE(MoveFile({file}, QStringLiteral("SA"),
                             {{{file, QStringLiteral("2024/05/03 00:00:00 S1")}}, redo}));
        EXPECT_EQ(redone, QList<QStringList>{{QStringLiteral("2024/05/02 00:00:00 S9")}});
        EXPECT_EQ(readBytes(sa + QStringLiteral(".bad")), planted.bytes);
        EXPECT_EQ(archiveEntries(sa), QStringList{QStringLiteral("TXS124050301.txt")});
        EXPECT_EQ(readBytes(workListOf(sa)),
                  QByteArray("TXS124050301.txt\t2024/05/03 00:00:00 S1\r\n"));
    }
}

TEST_F(PackingTest, TheFirstPackOfARunIsCheckedToo) {
    writeZipToolScript(folder.path(), QStringLiteral("[ \"$1\" = a ] && { : > \"$OUT\"; exit 0; }\n"
                                                     "exec \"$REAL\" \"$@\"\n"));
    const QString a = textFile(QStringLiteral("TXS124050301.txt"), "H\r\n");
    EXPECT_FALSE(MoveFile({a}, QStringLiteral("SA")));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(QDir(data + QStringLiteral("/SA")).entryList(QDir::Files),
              QStringList({QStringLiteral("240501050003.zip.bad")}));
}

} // namespace
