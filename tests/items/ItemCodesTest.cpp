#include "items/ItemCodes.h"
#include "PgProgramFolder.h"
#include "items/ItemErrList.h"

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
        {"apostrophe in a name", "品名,代碼\r\nO'Neil's 漢堡,B7\r\n", true,
         {"O'Neil's 漢堡|B7"}, 1},
        {"spaces, lone CR, empty line, no code", "品名,代碼\r 雞腿飯 , A123 \r\n\r\n排骨飯,\r\n",
         true, {"雞腿飯|A123", "雞腿飯|A123", "雞腿飯|A123"}, 3},
        {"name that held a comma", "品名,代碼\r\n排骨飯,P1,extra\r\n", true, {"排骨飯|P1"}, 1},
        {"line without a comma ends the import", "品名,代碼\r\n紅茶,T2\r\n壞行\r\n排骨飯,P1\r\n",
         false, {"紅茶|T2"}, 1},
        {"header only", "品名,代碼\r\n", true, {}, 0},
        {"empty file", "", false, {}, 0},
    };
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
    // The line with a third piece is named in the text log for the operator to check.
    EXPECT_TRUE(textLog().contains(QStringLiteral("第2行不只兩欄,請檢查:排骨飯,P1,extra")));
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("ImportItemData")));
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
