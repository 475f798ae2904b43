/*
 * Checks code page 950 encoding, the text and error logs, error reporting through the warning box,
 * failure trapping, line files and log rotation. Each test works in its own ScratchFolder, where
 * globals().LogFile and globals().ErrFile are the logs checked. CollectingBox stands in for the
 * warning box, so ReportError's text and beeps can be counted.
 */
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Logs.h"
#include "common/TextFile.h"
#include "common/WarningBox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Collects what ReportError would show, so the test sees the box's text.
class CollectingBox : public WarningBox {
public:
    // Registering the box in its constructor and clearing it in its destructor ties it to one
    // scope.
    CollectingBox() { install(this); }
    ~CollectingBox() override { install(nullptr); }
    void show(const QString& text) override { shown << text; }
    void beep() override { ++beeps; }
    QStringList shown;
    int beeps = 0;
};

// A character outside the code page becomes one '?', and the emoji, though two UTF-16 units, also
// yields a single '?'.
TEST(Cp950, EncodesBig5AndMarksTheRest) {
    EXPECT_EQ(toCp950(QStringLiteral("中文€a")), QByteArray("\xA4\xA4\xA4\xE5\xA3\xE1" "a"));
    EXPECT_EQ(toCp950(QStringLiteral("xé😀y")), QByteArray("x??y"));
    EXPECT_EQ(fromCp950(QByteArray("\xA4\xA4\xA4\xE5")), QStringLiteral("中文"));
}

// Each line is a 19-character timestamp, " => ", the text and CRLF.
TEST(Logs, WriteLogLineFormat) {
    ScratchFolder folder;
    WriteLog(QStringLiteral("連線 ok é"));
    WriteLog(QStringLiteral("second"));
    const QByteArray bytes = readBytes(globals().LogFile);
    const QRegularExpression line(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} => (.*)\r\n\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} => second\r\n$)"));
    // Reading the bytes as Latin-1 lets (.*) match the encoded text whatever its bytes are.
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(bytes));
    ASSERT_TRUE(m.hasMatch()) << bytes.toStdString();
    // Offset 23 is the 19-character timestamp plus the 4 characters of " => ". The text up to the
    // first CR must be the code page 950 bytes, with é turned into '?'.
    EXPECT_EQ(bytes.mid(23, bytes.indexOf('\r') - 23), toCp950(QStringLiteral("連線 ok ?")));
}

// With a file named, only that file is written, and the default log is never created.
TEST(Logs, WriteLogToAnotherFile) {
    ScratchFolder folder;
    const QString other = folder.file(QStringLiteral("other.log"));
    WriteLog(QStringLiteral("x"), other);
    EXPECT_TRUE(readBytes(other).endsWith(" => x\r\n"));
    EXPECT_FALSE(QFile::exists(globals().LogFile));
}

// LogError only writes a record. ReportError writes one too, then shows the record's body, without
// its timestamp line, and beeps once.
TEST(Logs, ErrorRecordByteForByte) {
    ScratchFolder folder;
    CollectingBox box;
    LogError(QStringLiteral("GenTxnFile"), 3021, QStringLiteral("資料錯誤"));
    ReportError(QStringLiteral("GetPath"), 5, QStringLiteral("bad"));
    const QString text = fromCp950(readBytes(globals().ErrFile));
    const QRegularExpression record(QStringLiteral(
        "^\\*\\*記錄時間 - \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d \r\n"
        "處理程序: \\(GenTxnFile\\)\r\n執行錯誤, 代碼: 3021\r\n訊息: \r\n     資料錯誤\r\n\r\n"
        "\\*\\*記錄時間 - \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d \r\n"
        "處理程序: \\(GetPath\\)\r\n執行錯誤, 代碼: 5\r\n訊息: \r\n     bad\r\n\r\n$"));
    EXPECT_TRUE(record.match(text).hasMatch()) << text.toStdString();
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_EQ(box.shown[0], QStringLiteral("處理程序: (GetPath)\r\n執行錯誤, 代碼: 5\r\n訊息: \r\n     bad\r\n\r\n"));
    EXPECT_EQ(box.beeps, 1);
}

// A Failure thrown inside the body stops it at the throw, makes trapFailure return false, and is
// recorded under the label with its number. A body that finishes returns true.
TEST(Logs, TrapFailureRecordsUnderTheLabelAndStops) {
    ScratchFolder folder;
    int reached = 0;
    const bool ok = trapFailure(QStringLiteral("InitGlobal"), Record::Log, [&] {
        reached = 1;
        throw Failure(76, QStringLiteral("Path not found"));
        reached = 2;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("處理程序: (InitGlobal)\r\n執行錯誤, 代碼: 76\r\n")));
    EXPECT_TRUE(trapFailure(QStringLiteral("x"), Record::Log, [] {}));
}

// Each call appends one CRLF line, so an empty string still adds an empty line.
TEST(Logs, WriteTextAppendsCodePage950Lines) {
    ScratchFolder folder;
    const QString file = folder.file(QStringLiteral("out.txt"));
    WriteTEXT(QStringLiteral("1||台北||é"), file);
    WriteTEXT(QString(), file);
    EXPECT_EQ(readBytes(file), QByteArray("1||\xA5\x78\xA5\x5F||?\r\n\r\n"));
}

// A write that cannot open its file does not throw. It is reported once through the warning box
// under the WriteTEXT label.
TEST(Logs, WriteTextFailureIsReportedAndLost) {
    ScratchFolder folder;
    CollectingBox box;
    WriteTEXT(QStringLiteral("x"), folder.file(QStringLiteral("no/such/folder/out.txt")));
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_TRUE(box.shown[0].startsWith(QStringLiteral("處理程序: (WriteTEXT)")));
}

// Existing content is kept and lines are appended. Splitting on '\n' gives 3002 pieces: "old", the
// 3000 new lines and the empty piece after the last line end.
TEST(TextFile, ManyLinesInOneFileAndNoFileWithoutALine) {
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("TX.txt"));
    writeBytes(path, "old\r\n");
    {
        TextFile file(path);
        for (int i = 0; i < 3000; ++i) // more than any buffer holds
            file.writeLine(QStringLiteral("%1||台北").arg(i));
        file.close();
    }
    const QList<QByteArray> lines = readBytes(path).split('\n');
    ASSERT_EQ(lines.size(), 3002);
    EXPECT_EQ(lines.at(0), QByteArray("old\r"));
    EXPECT_EQ(lines.at(3000), QByteArray("2999||\xA5\x78\xA5\x5F\r"));

    // A TextFile closed without any line creates no file.
    TextFile unused(folder.file(QStringLiteral("none.txt")));
    unused.close();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.txt"))));
}

// A line that does not reach the file whole is a failure of the writer, never a silent loss.
TEST(TextFile, EveryFailedWriteThrows) {
    ScratchFolder folder;
    const QString inTheWay = folder.file(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(inTheWay));
    struct Case {
        const char* what;
        QString path;
        // The failure number each case must carry.
        long number;
    } cases[] = {
        {"disk full", QStringLiteral("/dev/full"), 57},
        {"a folder in the file's place", inTheWay, 75},
        {"a missing folder", folder.file(QStringLiteral("no/such/out.txt")), 75},
    };
    for (const Case& c : cases) {
        // One line and 3000 lines cover a failure on a single short write and on one that passes a
        // buffer's worth of data.
        for (int lines : {1, 3000}) {
            CollectingBox box;
            try {
                TextFile file(c.path);
                for (int i = 0; i < lines; ++i)
                    file.writeLine(QStringLiteral("D||1||A1001||1"));
                file.close();
                ADD_FAILURE() << c.what << ": no failure";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), c.number) << c.what;
                EXPECT_TRUE(f.description().contains(c.path)) << c.what;
            }
            // A TextFile failure is thrown to the caller, never shown in the box.
            EXPECT_TRUE(box.shown.isEmpty()) << c.what;
        }
    }
}

// Past its limit a log is renamed to .1 (an older .1 replaced), never deleted.
TEST(Logs, TrimRotatesPastTheLimit) {
    struct Case {
        qsizetype size;
        double maxKB;
        bool rotated;
    } cases[] = {{1024000, 1000, false}, {1024001, 1000, true}, {100 * 1024 + 1, 100, true}};
    for (const Case& c : cases) {
        ScratchFolder folder;
        const QByteArray log(c.size, 'a');
        writeBytes(globals().LogFile, log);
        writeBytes(globals().ErrFile, log);
        // A prior ".1" shows whether rotation replaces the older generation or leaves it alone.
        writeBytes(globals().LogFile + QStringLiteral(".1"), "older generation");
        writeBytes(globals().ErrFile + QStringLiteral(".1"), "older generation");
        // The 100 KB case calls both trims without an argument, so it tests their default limit.
        if (c.maxKB == 100) {
            TrimTextLog();
            TrimErrorLog();
        } else {
            TrimTextLog(c.maxKB);
            TrimErrorLog(c.maxKB);
        }
        for (const QString& path : {globals().LogFile, globals().ErrFile}) {
            EXPECT_EQ(QFile::exists(path), !c.rotated) << c.size;
            EXPECT_EQ(readBytes(path + QStringLiteral(".1")),
                      c.rotated ? log : QByteArray("older generation"))
                << c.size;
        }
    }
    // Trimming a log that does not exist must create no ".1".
    ScratchFolder empty;
    TrimTextLog(); // a missing log stays missing
    EXPECT_FALSE(QFile::exists(globals().LogFile + QStringLiteral(".1")));
}

// The writer rotates the log the moment a write takes it past its limit, so a process that
// runs for months keeps its logs within bounds; the next write starts a new log.
TEST(Logs, TheWriterRotatesALogThatPassesItsLimit) {
    ScratchFolder folder;
    // The logs start 10 bytes short of the limit, so one write passes it.
    const qint64 limit = qint64(kLogLimitKB * 1024);
    writeBytes(globals().LogFile, QByteArray(limit - 10, 'a'));
    writeBytes(globals().ErrFile, QByteArray(limit - 10, 'a'));
    WriteLog(QStringLiteral("the line that passes the limit"));
    LogError(QStringLiteral("GenTxnFile"), 3021, QStringLiteral("the record that passes it"));
    for (const QString& path : {globals().LogFile, globals().ErrFile}) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        const QByteArray older = readBytes(path + QStringLiteral(".1"));
        // The rotated file holds the old content plus the write that passed the limit, so it ends
        // up above the limit.
        EXPECT_GT(older.size(), limit);
        EXPECT_TRUE(older.startsWith(QByteArray(limit - 10, 'a')));
    }
    EXPECT_TRUE(readBytes(globals().LogFile + QStringLiteral(".1"))
                    .endsWith("the line that passes the limit\r\n"));
    WriteLog(QStringLiteral("next"));
    EXPECT_TRUE(readBytes(globals().LogFile).endsWith(" => next\r\n"));
    // The write after rotation starts a fresh log holding only its own line.
    EXPECT_EQ(readBytes(globals().LogFile).count('\n'), 1);
}

// A run that must change no file: nothing written, nothing rotated, and a failure record
// still reaches someone through the warning box.
TEST(Logs, KeptUnchangedTheLogsAreNeitherWrittenNorRotated) {
    // While keepLogsUnchanged(true) is set, WriteLog, LogError and TrimTextLog leave every file
    // alone, yet LogError's text still reaches the box.
    ScratchFolder folder;
    CollectingBox box;
    const QByteArray big(qint64(kLogLimitKB * 1024) + 1, 'a');
    writeBytes(globals().LogFile, big);
    keepLogsUnchanged(true);
    WriteLog(QStringLiteral("x"));
    LogError(QStringLiteral("ConnectServer"), 1, QStringLiteral("refused"));
    TrimTextLog(kLogLimitKB);
    // The flag is switched back before the checks, so it does not carry into the tests that
    // follow.
    keepLogsUnchanged(false);
    EXPECT_EQ(readBytes(globals().LogFile), big);
    EXPECT_FALSE(QFile::exists(globals().ErrFile));
    EXPECT_FALSE(QFile::exists(globals().LogFile + QStringLiteral(".1")));
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_TRUE(box.shown[0].contains(QStringLiteral("refused")));
}

} // namespace
