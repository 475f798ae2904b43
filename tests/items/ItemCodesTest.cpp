#include "items/ItemCodes.h"
#include "PgProgramFolder.h"
#include "items/ItemErrList.h"

#include <QFile>

namespace {

class ItemCodesTest : public PgProgramFolder {
  protected:
    ItemCodesTest() : PgProgramFolder(QStringLiteral("KITEMS")) {}
    void prepare() override {
        ASSERT_TRUE(ConnectServer(headOfficeDb(), headOffice()));
        cntr(QStringLiteral("insert into menuitem (itemname, itemcode) values "
                            "('雞腿飯', ''), ('雞腿飯', ''), ('雞腿飯', ''), ('排骨飯', ''),"
                            "('紅茶', 'OLD'), ('O''Neil''s 漢堡', '')"));
    }
    void TearDown() override {
        ItemErrList::instance().clear();
        PgProgramFolder::TearDown();
    }
    // "name|code" of every menuitem row, by name.
    QStringList codes() const {
        return cntrRows(QStringLiteral("select itemname, itemcode from menuitem order by itemname"));
    }
    QString importFile(const QString& text) const {
        const QString path = folder.file(QStringLiteral("codes.csv"));
        writeBytes(path, toCp950(text));
        return path;
    }
};

TEST_F(ItemCodesTest, TheSavedMissingItemListImportsExactlyTheRowsWithACode) {
    // The operator typed codes for two of the three listed items and saved the list.
    ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QStringLiteral("A1")},
                                     {QStringLiteral("排骨飯"), QString()},
                                     {QStringLiteral("紅茶"), QStringLiteral("T9")}});
    SaveItemErr();

    ASSERT_TRUE(ImportItemData(itemErrFile()));
    EXPECT_EQ(codes(), QStringList({QStringLiteral("O'Neil's 漢堡|"), QStringLiteral("排骨飯|"),
                                    QStringLiteral("紅茶|T9"), QStringLiteral("雞腿飯|A1"),
                                    QStringLiteral("雞腿飯|A1"), QStringLiteral("雞腿飯|A1")}));
    EXPECT_EQ(log.statusText, QStringList({QStringLiteral("已處理1行"), QStringLiteral("已處理2行"),
                                           QStringLiteral("已處理3行")}));
    EXPECT_EQ(log.status, QStringList({QStringLiteral("處理完成")}));
}

TEST_F(ItemCodesTest, LinesAreReadAsTheListWritesThem) {
    const struct {
        const char* what;
        const char* file;
        bool whole;
        QStringList changed; // rows whose code is no longer as prepared
        int lines;
    } cases[] = {
        {"apostrophe in a name",
         "品名,代碼\r\nO'Neil's 漢堡,B7\r\n",
         true,
         {"O'Neil's 漢堡|B7"},
         1},
        {"spaces, lone CR, empty line, no code",
         "品名,代碼\r 雞腿飯 , A123 \r\n\r\n排骨飯,\r\n",
         true,
         {"雞腿飯|A123", "雞腿飯|A123", "雞腿飯|A123"},
         3},
        // The code follows the last comma: a name keeps its commas, and no other name is
        // touched.
        {"a name holding a comma, with its code",
         "品名,代碼\r\n肉鬆麵包,大,R1\r\n",
         true,
         {"肉鬆麵包,大|R1"},
         1},
        {"a name holding a comma, saved without a code",
         "品名,代碼\r\n肉鬆麵包,大,\r\n",
         true,
         {},
         1},
        {"a line without a comma: nothing is imported",
         "品名,代碼\r\n紅茶,T2\r\n壞行\r\n排骨飯,P1\r\n",
         false,
         {},
         0},
        {"header only", "品名,代碼\r\n", true, {}, 0},
        {"empty file", "", false, {}, 0},
    };
    cntr(QStringLiteral("insert into menuitem (itemname, itemcode) values ('肉鬆麵包', ''), "
                        "('肉鬆麵包,大', '')"));
    const QStringList prepared = codes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.status.clear();
        log.statusText.clear();
        EXPECT_EQ(ImportItemData(importFile(QString::fromUtf8(c.file))), c.whole);
        QStringList changed;
        for (const QString& row : codes())
            if (!prepared.contains(row))
                changed.append(row);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(log.statusText.size(), c.lines);
        EXPECT_EQ(log.status.contains(QStringLiteral("處理完成")), c.whole);
        cntr(QStringLiteral("update menuitem set itemcode = '' where itemname <> '紅茶';"
                            "update menuitem set itemcode = 'OLD' where itemname = '紅茶'"));
    }
}

// Every line is checked before anything is written: a file with a bad line changes nothing,
// and the operator reads which line and what is wrong with it, in the box's text and in the
// operator log, never a run-time error's words.
TEST_F(ItemCodesTest, AFileWithABadLineChangesNothingAndSaysWhichLineAndWhy) {
    QString many = QStringLiteral("品名,代碼\r\n紅茶,T2\r\n");
    for (int i = 0; i < 12; ++i)
        many += QStringLiteral("壞行%1\r\n").arg(i);
    const struct {
        const char* what;
        QByteArray file;
        QString said;      // after the file's name
        QStringList lines; // named in the operator log
    } cases[] = {
        {"no comma",
         toCp950(QStringLiteral("品名,代碼\r\n紅茶,T2\r\n壞行沒有逗號\r\n")),
         QStringLiteral("1行有誤,沒有更新任何代碼\n第3行:沒有逗號分開品名和代碼"),
         {QStringLiteral("第3行:沒有逗號分開品名和代碼")}},
        {"a code without a name",
         toCp950(QStringLiteral("品名,代碼\r\n  ,A1\r\n紅茶,T2\r\n")),
         QStringLiteral("1行有誤,沒有更新任何代碼\n第2行:有代碼但沒有品名"),
         {QStringLiteral("第2行:有代碼但沒有品名")}},
        // A code goes into the ERP records unquoted: one that would break them never enters.
        {"a code holding the field separator",
         toCp950(QStringLiteral("品名,代碼\r\n紅茶,T2\r\n蔥油餅,C1||EVIL||9\r\n")),
         QStringLiteral("1行有誤,沒有更新任何代碼\n第3行:代碼含有欄位分隔符號||或換行,或頭尾是|"),
         {QStringLiteral("第3行:代碼含有欄位分隔符號||或換行,或頭尾是|")}},
        {"a code that ends with |",
         toCp950(QStringLiteral("品名,代碼\r\n蔥油餅,C1|\r\n紅茶,T2\r\n")),
         QStringLiteral("1行有誤,沒有更新任何代碼\n第2行:代碼含有欄位分隔符號||或換行,或頭尾是|"),
         {QStringLiteral("第2行:代碼含有欄位分隔符號||或換行,或頭尾是|")}},
        {"a code broken over two lines",
         toCp950(QStringLiteral("品名,代碼\r\n紅茶,T2\r\n蔥油餅,C1\nX\r\n")),
         QStringLiteral("1行有誤,沒有更新任何代碼\n第4行:沒有逗號分開品名和代碼"),
         {QStringLiteral("第4行:沒有逗號分開品名和代碼")}},
        {"bytes that are no Big5 text",
         toCp950(QStringLiteral("品名,代碼\r\n紅茶,T2\r\n")) + "\x81\x30,A1\r\n",
         QStringLiteral("1行有誤,沒有更新任何代碼\n第3行:有無法辨識的字元(不是Big5文字)"),
         {QStringLiteral("第3行:有無法辨識的字元(不是Big5文字)")}},
        {"more bad lines than are named",
         toCp950(many),
         QStringLiteral("12行有誤,沒有更新任何代碼\n第3行:沒有逗號分開品名和代碼\n"
                        "第4行:沒有逗號分開品名和代碼\n第5行:沒有逗號分開品名和代碼\n"
                        "第6行:沒有逗號分開品名和代碼\n第7行:沒有逗號分開品名和代碼\n"
                        "第8行:沒有逗號分開品名和代碼\n第9行:沒有逗號分開品名和代碼\n"
                        "第10行:沒有逗號分開品名和代碼\n第11行:沒有逗號分開品名和代碼\n"
                        "第12行:沒有逗號分開品名和代碼\n…"),
         {}},
    };
    const QStringList prepared = codes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.file(QStringLiteral("codes.csv"));
        writeBytes(path, c.file);
        log.entries.clear();
        log.status.clear();
        QString problem;
        EXPECT_FALSE(ImportItemData(path, &problem));
        EXPECT_EQ(codes(), prepared);
        EXPECT_EQ(problem, c.said);
        const QStringList entries = log.messages(QStringLiteral("單品代碼"));
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.first(),
                  QStringLiteral("匯入單品代碼失敗:") + path + u' ' + c.said.section(u'\n', 0, 0));
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(entries.mid(1), c.lines);
        } else {
            EXPECT_EQ(entries.size(), 11); // the summary and the ten lines named
        }
        EXPECT_TRUE(log.status.isEmpty());
    }
    // Nothing went wrong in the program: the error log has nothing to keep.
    EXPECT_FALSE(QFile::exists(globals().ErrFile));
}

// A line whose update the database refuses (a code longer than the column) ends the import
// there: the box names the line and how many names were updated before it; the error log
// keeps the database's own words.
TEST_F(ItemCodesTest, AnUpdateTheDatabaseRefusesIsNamedByItsLine) {
    QString problem;
    EXPECT_FALSE(ImportItemData(
        importFile(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n排骨飯,%1\r\n紅茶,T3\r\n")
                       .arg(QString(21, u'9'))),
        &problem));
    EXPECT_EQ(problem,
              QStringLiteral("第3行更新資料庫失敗(請看錯誤記錄檔),前面已更新1個品名的代碼"));
    EXPECT_EQ(codes(), QStringList({QStringLiteral("O'Neil's 漢堡|"), QStringLiteral("排骨飯|"),
                                    QStringLiteral("紅茶|OLD"), QStringLiteral("雞腿飯|A1"),
                                    QStringLiteral("雞腿飯|A1"), QStringLiteral("雞腿飯|A1")}));
    const QString errors = fromCp950(readBytes(globals().ErrFile));
    EXPECT_TRUE(errors.contains(QStringLiteral("(ImportItemData)"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("too long"))) << errors.toStdString();
}

// The names that got their code leave the list of items without one, and the saved list
// with them; the others stay.
TEST_F(ItemCodesTest, NamesThatGotACodeLeaveTheMissingItemList) {
    ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()},
                                     {QStringLiteral("排骨飯"), QString()},
                                     {QStringLiteral("沒有這道菜"), QString()}});
    ASSERT_TRUE(ImportItemData(
        importFile(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n沒有這道菜,Z1\r\n排骨飯,\r\n"))));
    QStringList left;
    for (const ItemErrRow& row : ItemErrList::instance().rows())
        left << row.name;
    EXPECT_EQ(left, QStringList({QStringLiteral("排骨飯"), QStringLiteral("沒有這道菜")}));
    EXPECT_EQ(fromCp950(readBytes(itemErrFile())),
              QStringLiteral("品名,代碼\r\n排骨飯,\r\n沒有這道菜,\r\n"));
    EXPECT_EQ(
        log.messages(QStringLiteral("單品代碼")),
        QStringList({QStringLiteral("找不到品名:沒有這道菜"), QStringLiteral("已更新1個品名的代碼"),
                     QStringLiteral("已從缺少代碼的清單移除1個品名")}));
}

// When every name got its code the list starts anew: its file goes, so that the old rows do
// not come back at the next start.
TEST_F(ItemCodesTest, AListThatLosesEveryNameStartsAnew) {
    ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()}});
    SaveItemErr();
    ASSERT_TRUE(QFile::exists(itemErrFile()));
    ASSERT_TRUE(ImportItemData(importFile(QStringLiteral("品名,代碼\r\n雞腿飯,A1\r\n"))));
    EXPECT_TRUE(ItemErrList::instance().rows().isEmpty());
    EXPECT_FALSE(QFile::exists(itemErrFile()));
    LoadItemErr();
    EXPECT_TRUE(ItemErrList::instance().rows().isEmpty());
}

TEST_F(ItemCodesTest, CorrectionOfOneItem) {
    EXPECT_EQ(setItemCode(QStringLiteral("雞腿飯"), QStringLiteral("X1")), 3);
    EXPECT_EQ(setItemCode(QStringLiteral("沒有這道菜"), QStringLiteral("X2")), 0);
    EXPECT_EQ(itemCodeOf(QStringLiteral("雞腿飯")), QStringLiteral("X1"));
    EXPECT_EQ(itemCodeOf(QStringLiteral("排骨飯")), QString());
    EXPECT_TRUE(itemExists(QStringLiteral("O'Neil's 漢堡")));
    EXPECT_FALSE(itemExists(QStringLiteral("沒有這道菜")));
}

} // namespace
