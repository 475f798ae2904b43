/*
 * Tests the list of item names that lack a code: adding names, and saving it to and loading it
 * from ItemErr.csv in the program folder. The list is a singleton that outlives each test, so the
 * fixture clears it before and after. ProgramHome points the program folder at a fresh scratch
 * folder, so itemErrFile, the error log and the text log all land there. StatusCapture takes over
 * the operator log to record status-line texts, and the tests also read the error and text log
 * files.
 */
#include "items/ItemErrList.h"
#include "ProgramHome.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/OperatorLog.h"

#include "PgQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Collects the status-line texts.
class StatusCapture : public OperatorLog {
  public:
    // Installs itself as the operator-log receiver for its lifetime. The destructor installs
    // nullptr so the receiver never points at a destroyed capture.
    StatusCapture() { OperatorLog::install(this); }
    ~StatusCapture() override { OperatorLog::install(nullptr); }
    // Log entries are dropped. Both kinds of status text go into one list, so their order can be
    // checked.
    void writeFGLog(const QString&, const QString&) override {}
    void dispElaMsg(const QString& text) override { texts.append(text); }
    void setStatusText(const QString& text) override { texts.append(text); }
    QStringList texts;
};

class ItemErrTest : public ::testing::Test {
  protected:
    // The singleton keeps rows from the previous test unless it is cleared here.
    void SetUp() override { ItemErrList::instance().clear(); }
    void TearDown() override { ItemErrList::instance().clear(); }
    ScratchFolder folder;
    ProgramHome home{folder.path()};
};

// Builds rows from UTF-8 literals, name first, then code.
QList<ItemErrRow> rowsOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QList<ItemErrRow> rows;
    for (const auto& p : pairs)
        rows.append({QString::fromUtf8(p.first), QString::fromUtf8(p.second)});
    return rows;
}

// Compares name and code pair by pair, so order matters as well as content.
bool sameRows(const QList<ItemErrRow>& a, const QList<ItemErrRow>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].code != b[i].code)
            return false;
    return true;
}

TEST_F(ItemErrTest, MissingNameIsListedOnce) {
    ItemErrList& list = ItemErrList::instance();
    QSignalSpy spy(&list, &ItemErrList::changed);
    list.addMissing(QStringLiteral("雞腿飯"));
    list.addMissing(QStringLiteral("排骨飯"));
    list.addMissing(QStringLiteral("雞腿飯"));
    // The trailing space makes a new name, so four calls give three rows and three changed
    // signals. The repeated name emits nothing.
    list.addMissing(QStringLiteral("雞腿飯 ")); // a different name: the whole text counts
    EXPECT_TRUE(sameRows(list.rows(), rowsOf({{"雞腿飯", ""}, {"排骨飯", ""}, {"雞腿飯 ", ""}})));
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(ItemErrTest, FileIsFileItemErrInTheProgramFolder) {
    EXPECT_EQ(itemErrFile(), folder.file(QStringLiteral("ItemErr.csv")));
}

// A comma in a name is written unquoted. This still loads back because the loader takes the code
// after the last comma.
TEST_F(ItemErrTest, SaveWritesHeaderAndRowsInBig5) {
    ItemErrList::instance().setRows(rowsOf({{"雞腿飯", "A123"}, {"排骨,飯", ""}}));
    SaveItemErr();
    EXPECT_EQ(readBytes(itemErrFile()), toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A123\r\n"
                                                               "排骨,飯,\r\n")));
    EXPECT_FALSE(readBytes(itemErrFile()).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ItemErrTest, SaveReplacesTheOldFileAndLeavesItWhenTheListIsEmpty) {
    writeBytes(itemErrFile(), toCp950(QStringLiteral("品名,代碼\r\n舊的,1\r\n舊的2,2\r\n")));
    ItemErrList::instance().setRows(rowsOf({{"新的", ""}}));
    SaveItemErr();
    const QByteArray saved = toCp950(QStringLiteral("品名,代碼\r\n新的,\r\n"));
    EXPECT_EQ(readBytes(itemErrFile()), saved);

    // Saving an empty list leaves the earlier file as it was.
    ItemErrList::instance().clear();
    SaveItemErr();
    EXPECT_EQ(readBytes(itemErrFile()), saved);
}

struct LoadCase {
    const char* name;
    const char* content; // UTF-8, written in code page 950
    std::initializer_list<std::pair<const char*, const char*>> rows;
    bool fails;
};

TEST_F(ItemErrTest, LoadTakesNameAndCodeOfEveryLine) {
    const LoadCase cases[] = {
        {"header only", "品名,代碼\r\n", {}, false},
        {"header without line end", "品名,代碼", {}, false},
        {"spaces cut", "品名,代碼\r\n 雞腿飯 , A123 \r\n", {{"雞腿飯", "A123"}}, false},
        {"first line ignored", "雞腿飯,A1\r\n排骨飯,B2\r\n", {{"排骨飯", "B2"}}, false},
        // Codes hold no comma: the code is what follows the last one.
        {"comma in a name", "x\r\n排骨,飯,\r\n", {{"排骨,飯", ""}}, false},
        {"commas in a name with a code",
         "x\r\n肉鬆,麵包,大 , R1\r\n",
         {{"肉鬆,麵包,大", "R1"}},
         false},
        {"empty lines skipped", "x\r\n\r\nA,1\r\n\r\nB,\r\n", {{"A", "1"}, {"B", ""}}, false},
        {"lone LF lines", "x\nA,1\nB,2", {{"A", "1"}, {"B", "2"}}, false},
        {"lone CR lines", "x\rA,1\rB,2\r", {{"A", "1"}, {"B", "2"}}, false},
        {"mixed line ends", "x\r\nA,1\rB,2\nC,3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}, false},
        {"empty file fails", "", {}, true},
        {"line without comma skipped", "x\r\nA,1\r\nB\r\nC,3\r\n", {{"A", "1"}, {"C", "3"}}, false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row set here must be gone after loading, which shows that a load replaces the list
        // rather than adding to it.
        ItemErrList::instance().setRows(rowsOf({{"before", "0"}}));
        // The error log is removed so that only this load's errors are seen. An empty file is the
        // one case reported under (LoadItemErr), and it still leaves the list empty.
        QFile::remove(globals().ErrFile);
        writeBytes(itemErrFile(), toCp950(QString::fromUtf8(c.content)));
        StatusCapture status;
        LoadItemErr();
        EXPECT_TRUE(sameRows(ItemErrList::instance().rows(), rowsOf(c.rows)));
        const QString errors = fromCp950(readBytes(globals().ErrFile));
        EXPECT_EQ(errors.contains(QStringLiteral("(LoadItemErr)")), c.fails);
        EXPECT_EQ(status.texts.contains(QStringLiteral("處理完成")), !c.fails);
    }
}

TEST_F(ItemErrTest, LoadCountsLinesOnTheStatusLine) {
    writeBytes(itemErrFile(), toCp950(QStringLiteral("品名,代碼\r\nA,1\r\n\r\nB,2\r\n")));
    StatusCapture status;
    LoadItemErr();
    ASSERT_GE(status.texts.size(), 2);
    // The count comes just before 處理完成, as the last two status texts.
    EXPECT_EQ(status.texts.mid(status.texts.size() - 2),
              QStringList({QStringLiteral("已載入3行"), QStringLiteral("處理完成")}));
}

// Lines that cannot be read are skipped and named in the text log; the file as it stood is
// copied aside before the first save over it, and only then.
TEST_F(ItemErrTest, UnreadableLinesAreSkippedAndTheOriginalIsKeptAtTheFirstSave) {
    // Built with an explicit length because a C string would end at the NUL.
    const QByteArray nul("\0", 1);
    const struct {
        const char* what;
        QByteArray bytes;
        QList<ItemErrRow> rows;
        QList<int> skippedLines;
    } cases[] = {
        {"line without comma",
         toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n排骨飯A2\r\n滷蛋,A3\r\n")),
         rowsOf({{"雞腿飯", "A1"}, {"滷蛋", "A3"}}),
         {3}},
        {"UTF-16 file",
         "\xFF\xFE" + utf16le(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n")),
         {},
         {2}},
        {"NUL in a name", "h\r\nA" + nul + "B,1\r\nC,2\r\n", rowsOf({{"C", "2"}}), {2}},
        {"bytes that are no Big5 text",
         "h\r\n\x81\x30,1\r\nok?,2\r\n",
         rowsOf({{"ok?", "2"}}),
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so that copies left by an earlier case are not counted.
        ScratchFolder run;
        ProgramHome runHome(run.path());
        writeBytes(itemErrFile(), c.bytes);
        LoadItemErr();
        EXPECT_TRUE(sameRows(ItemErrList::instance().rows(), c.rows));
        const QString log = fromCp950(readBytes(globals().LogFile));
        for (int line : c.skippedLines)
            EXPECT_TRUE(log.contains(QStringLiteral("ItemErr.csv第") + QString::number(line) +
                                     QStringLiteral("行無法讀取,已略過")))
                << log.toStdString();
        // Unreadable lines are only noted in the text log; the error log file is never created for
        // them.
        EXPECT_FALSE(QFile::exists(globals().ErrFile));

        ItemErrList::instance().addMissing(QStringLiteral("新品"));
        SaveItemErr();
        // The second save must not make a second copy, because the copy is taken only at the first
        // save after loading.
        SaveItemErr();
        const QStringList copies =
            QDir(run.path()).entryList({QStringLiteral("ItemErr.csv.*")}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ItemErr\\.csv\\.[0-9]{14}$"))
                        .match(copies.first())
                        .hasMatch());
        // The copy holds the file's bytes exactly, unreadable lines included.
        EXPECT_EQ(readBytes(run.file(copies.first())), c.bytes);
        EXPECT_TRUE(fromCp950(readBytes(itemErrFile())).endsWith(QStringLiteral("新品,\r\n")));
    }
}

// When every line was read, nothing would be lost by saving, so no copy is made.
TEST_F(ItemErrTest, AFileReadWholeIsSavedOverWithoutACopy) {
    writeBytes(itemErrFile(), toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n")));
    LoadItemErr();
    ItemErrList::instance().addMissing(QStringLiteral("新品"));
    SaveItemErr();
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("ItemErr.csv.*")}).size(), 0);
    EXPECT_EQ(readBytes(itemErrFile()),
              toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n新品,\r\n")));
}

// A save killed at any moment leaves the file as it was before or as the save wrote it.
TEST_F(ItemErrTest, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
    QByteArray before = toCp950(QStringLiteral("品名,代碼\r\n"));
    QList<ItemErrRow> rows;
    // 20000 rows make a save slow enough for a kill to land inside it. Codes A and B differ on
    // every row, so any mix of old and new text shows up.
    for (int i = 0; i < 20000; ++i) {
        before += toCp950(QStringLiteral("品%1,A%1\r\n").arg(i));
        rows.append({QStringLiteral("品%1").arg(i), QStringLiteral("B%1").arg(i)});
    }
    ItemErrList::instance().setRows(rows);
    QByteArray after = toCp950(QStringLiteral("品名,代碼\r\n"));
    for (const ItemErrRow& row : rows)
        after += toCp950(row.name + u',' + row.code + QStringLiteral("\r\n"));
    int killedInside = 0;
    for (int round = 0; round < 30; ++round) {
        writeBytes(itemErrFile(), before);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child only saves in a loop and is ended by SIGKILL, so it never returns into the
        // test framework.
        if (child == 0) {
            for (;;)
                SaveItemErr();
        }
        // The wait grows from 1 ms to 44.5 ms (1000 + 29 × 1500 µs at round 29), spreading the
        // kills over the first save.
        QThread::usleep(1000 + round * 1500);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const QByteArray left = readBytes(itemErrFile());
        // A partial or mixed file would match neither.
        EXPECT_TRUE(left == before || left == after) << "round " << round << ": " << left.size();
        if (left == before)
            ++killedInside;
    }
    // Some kills landed before the first save was in place, inside it.
    EXPECT_GT(killedInside, 0);
}

// The last line is "雞腿飯199999,A199999", which checks that all 200000 rows were read in order
// within 3000 ms.
TEST_F(ItemErrTest, TwoHundredThousandLinesLoadInAFewSeconds) {
    QByteArray bytes = toCp950(QStringLiteral("品名,代碼\r\n"));
    const QByteArray name = toCp950(QStringLiteral("雞腿飯"));
    for (int i = 0; i < 200000; ++i)
        bytes += name + QByteArray::number(i) + ",A" + QByteArray::number(i) + "\r\n";
    writeBytes(itemErrFile(), bytes);
    StatusCapture status;
    QElapsedTimer clock;
    clock.start();
    LoadItemErr();
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(ItemErrList::instance().rows().size(), 200000);
    EXPECT_EQ(ItemErrList::instance().rows().last().code, QStringLiteral("A199999"));
    EXPECT_TRUE(status.texts.contains(QStringLiteral("已載入200000行")));
}

TEST_F(ItemErrTest, LoadWithoutFileKeepsTheList) {
    ItemErrList::instance().setRows(rowsOf({{"留著", "9"}}));
    StatusCapture status;
    LoadItemErr();
    EXPECT_TRUE(sameRows(ItemErrList::instance().rows(), rowsOf({{"留著", "9"}})));
    // Without a file, nothing is shown on the status line and the list is left as it was.
    EXPECT_TRUE(status.texts.isEmpty());
}

TEST_F(ItemErrTest, SavedListLoadsBackUnchanged) {
    // Rows with a code-page-950-only sign, empty codes and commas in names must survive a save and
    // load unchanged.
    const QList<ItemErrRow> rows = rowsOf({{"雞腿飯", "A123"},
                                           {"珍珠奶茶", ""},
                                           {"€咖啡", "C9"},
                                           {"肉鬆麵包,大", ""},
                                           {"排骨,飯", "A9"}});
    ItemErrList::instance().setRows(rows);
    SaveItemErr();
    ItemErrList::instance().clear();
    LoadItemErr();
    EXPECT_TRUE(sameRows(ItemErrList::instance().rows(), rows));
}

} // namespace
