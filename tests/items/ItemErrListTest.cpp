#include "items/ItemErrList.h"
#include "ProgramHome.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/OperatorLog.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Collects the status-line texts.
class StatusCapture : public OperatorLog {
  public:
    StatusCapture() { OperatorLog::install(this); }
    ~StatusCapture() override { OperatorLog::install(nullptr); }
    void writeFGLog(const QString&, const QString&) override {}
    void dispElaMsg(const QString& text) override { texts.append(text); }
    QStringList texts;
};

class ItemErrTest : public ::testing::Test {
  protected:
    void SetUp() override { ItemErrList::instance().clear(); }
    void TearDown() override { ItemErrList::instance().clear(); }
    ScratchFolder folder;
    ProgramHome home{folder.path()};
};

QList<ItemErrRow> rowsOf(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QList<ItemErrRow> rows;
    for (const auto& p : pairs)
        rows.append({QString::fromUtf8(p.first), QString::fromUtf8(p.second)});
    return rows;
}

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
    list.addMissing(QStringLiteral("雞腿飯 ")); // a different name: the whole text counts
    EXPECT_TRUE(sameRows(list.rows(), rowsOf({{"雞腿飯", ""}, {"排骨飯", ""}, {"雞腿飯 ", ""}})));
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(ItemErrTest, FileIsFileItemErrInTheProgramFolder) {
    EXPECT_EQ(itemErrFile(), folder.file(QStringLiteral("ItemErr.csv")));
}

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
        {"comma in a name", "x\r\n排骨,飯,\r\n", {{"排骨", "飯"}}, false},
        {"empty lines skipped", "x\r\n\r\nA,1\r\n\r\nB,\r\n", {{"A", "1"}, {"B", ""}}, false},
        {"lone LF lines", "x\nA,1\nB,2", {{"A", "1"}, {"B", "2"}}, false},
        {"empty file fails", "", {}, true},
        {"line without comma stops", "x\r\nA,1\r\nB\r\nC,3\r\n", {{"A", "1"}}, true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ItemErrList::instance().setRows(rowsOf({{"before", "0"}}));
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
    EXPECT_EQ(status.texts, QStringList({QStringLiteral("已載入1行"), QStringLiteral("已載入2行"),
                                         QStringLiteral("已載入3行"), QStringLiteral("處理完成")}));
}

TEST_F(ItemErrTest, LoadWithoutFileKeepsTheList) {
    ItemErrList::instance().setRows(rowsOf({{"留著", "9"}}));
    StatusCapture status;
    LoadItemErr();
    EXPECT_TRUE(sameRows(ItemErrList::instance().rows(), rowsOf({{"留著", "9"}})));
    EXPECT_TRUE(status.texts.isEmpty());
}

TEST_F(ItemErrTest, SavedListLoadsBackUnchanged) {
    const QList<ItemErrRow> rows = rowsOf({{"雞腿飯", "A123"}, {"珍珠奶茶", ""}, {"€咖啡", "C9"}});
    ItemErrList::instance().setRows(rows);
    SaveItemErr();
    ItemErrList::instance().clear();
    LoadItemErr();
    EXPECT_TRUE(sameRows(ItemErrList::instance().rows(), rows));
}

} // namespace
