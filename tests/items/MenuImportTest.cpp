/*
 * Tests the menu import. ReadLineU splits UTF-16LE files into lines. menuTargetDatabase picks a
 * database from a menu file's name. ImprotMenu takes each WEPITEM file in the data folder and
 * inserts the item codes its database lacks. Imported files move to the LOG folder, and a file
 * that fails stays in the data folder and counts as a run failure. The fixture builds on
 * PgProgramFolder, which supplies the head-office database, the data folder and the captured
 * operator log; the tests also read the text and error logs.
 */
#include "items/MenuImport.h"
#include "PgProgramFolder.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"

#include <QBuffer>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// A byte-order mark as a single character, so it can be put at the start of or inside a text.
const QString kBom = QString(QChar(0xFEFF));

// Every ReadLineU result until the end of the file: "+line" for true, "-line" for false.
QStringList readAll(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList results;
    for (int guard = 0; !buffer.atEnd() && guard < 100; ++guard) {
        QString line = QStringLiteral("untouched");
        const bool got = ReadLineU(buffer, line);
        results.append((got ? QStringLiteral("+") : QStringLiteral("-")) + line);
    }
    return results;
}

TEST(ReadLineU, SplitsUtf16LinesAsTheMenuFilesHoldThem) {
    struct Case {
        const char* what;
        QByteArray bytes;
        // These cases show that CR LF alone ends a line. A lone CR becomes a space, even as the
        // last unit or before CR LF, and a lone LF stays in the text. An empty line gives false
        // with an emptied text, and a trailing odd byte is dropped.
        QStringList lines;
    } cases[] = {
        {"byte-order mark dropped",
         utf16le(kBom + QStringLiteral("A100||雞腿飯||120\r\nB||x||1")),
         {QStringLiteral("+A100||雞腿飯||120"), QStringLiteral("+B||x||1")}},
        {"lone CR is a space",
         utf16le(QStringLiteral("A||排骨\r飯||85\r\n")),
         {QStringLiteral("+A||排骨 飯||85")}},
        {"lone LF is a character",
         utf16le(QStringLiteral("A||x\ny||1\r\n")),
         {QStringLiteral("+A||x\ny||1")}},
        {"empty line",
         utf16le(QStringLiteral("A||1||2\r\n\r\nB||3||4\r\n")),
         {QStringLiteral("+A||1||2"), QStringLiteral("-"), QStringLiteral("+B||3||4")}},
        {"mark inside a line stays",
         utf16le(QStringLiteral("A") + kBom + QStringLiteral("B\r\n")),
         {QStringLiteral("+A") + kBom + QStringLiteral("B")}},
        {"final odd byte ignored",
         utf16le(QStringLiteral("AB")) + QByteArray("C", 1),
         {QStringLiteral("+AB")}},
        {"CR as last unit", utf16le(QStringLiteral("AB\r")), {QStringLiteral("+AB ")}},
        {"CR CR LF",
         utf16le(QStringLiteral("A\r\r\nB")),
         {QStringLiteral("+A "), QStringLiteral("+B")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.what;
}

// At the end of the file, ReadLineU returns false and leaves the text as it was. The empty line in
// the cases above also returns false but empties the text.
TEST(ReadLineU, AtTheEndLeavesTheLineUntouched) {
    QBuffer buffer;
    buffer.setData(utf16le(QStringLiteral("A\r\n")));
    buffer.open(QIODevice::ReadOnly);
    QString line;
    ASSERT_TRUE(ReadLineU(buffer, line));
    EXPECT_FALSE(ReadLineU(buffer, line));
    EXPECT_EQ(line, QStringLiteral("A"));
}

// The last character of the base name decides. A digit gives CNTR_ with that digit, so WEPITEM12
// goes to CNTR_2, and any other character gives CNTR. The case of the name does not matter.
TEST(MenuTarget, IsTheLastCharacterOfTheName) {
    const struct {
        const char* file;
        const char* db;
    } cases[] = {{"WEPITEM.txt", "CNTR"},  {"WEPITEM3.txt", "CNTR_3"}, {"WEPITEM12.txt", "CNTR_2"},
                 {"WEPITEMA.txt", "CNTR"}, {"wepitem7.TXT", "CNTR_7"}, {"WEPITEM0.txt", "CNTR_0"}};
    for (const auto& c : cases)
        EXPECT_EQ(menuTargetDatabase(QString::fromLatin1(c.file)), QString::fromLatin1(c.db))
            << c.file;
}

class MenuImportTest : public PgProgramFolder {
  protected:
    // CNTR_9 is not created, so WEPITEM9.txt must fail to connect.
    void prepare() override {
        recreateDatabase(QStringLiteral("CNTR_2"));
        recreateDatabase(QStringLiteral("CNTR_3"));
        ASSERT_TRUE(ConnectServer(QStringLiteral("CNTR"), headOffice()));
    }

    void drop(const QString& name, const QString& text) {
        // Writes the text as UTF-16LE. A byte-order mark is present only if the text starts with
        // one.
        writeBytes(joinPath(data, name), utf16le(text));
    }
    QString errorLog() const { return fromCp950(readBytes(globals().ErrFile)); }
    // Each row reads "typeno|itemcode|itemname|price1|itemno", ordered by code.
    QStringList items(const QString& db) const {
        return pgRows(db, QStringLiteral("select typeno, itemcode, itemname, price1, itemno "
                                         "from menuitem order by itemcode"));
    }
};

TEST_F(MenuImportTest, AddsUnknownItemsToTheDatabaseOfEachFileAndMovesTheFiles) {
    // A200 exists beforehand, so the A200 line in WEPITEMA.txt must leave its old name, type and
    // number.
    psql(QStringLiteral("CNTR"),
         QStringLiteral("insert into menuitem (typeno, itemcode, itemname, "
                        "price1, itemno) values (1, 'A200', '舊名', 1, 7)"));
    const struct {
        QString name;
        QString text;
    } files[] = {
        {QStringLiteral("WEPITEM.txt"),
         kBom + QStringLiteral("A100||雞腿飯||120\r\nA101|| 排骨\r飯 ||85.5\r\n\r\n||無代碼||10\r\n"
                               "A102||滷蛋||15||多餘")},
        {QStringLiteral("WEPITEM3.txt"), QStringLiteral("B1||三號||30\r\n")},
        {QStringLiteral("WEPITEM12.txt"), QStringLiteral("C1||十二||40\r\n")},
        {QStringLiteral("WEPITEMA.txt"), QStringLiteral("A200||新名||50\r\nA103||甲||-2\r\n")},
        {QStringLiteral("WEPITEM9.txt"), QStringLiteral("Z1||無此庫||1\r\n")},
        {QStringLiteral("OTHER.txt"), QStringLiteral("Z2||不是菜單||1\r\n")},
    };
    for (const auto& f : files)
        drop(f.name, f.text);
    resetRunFailures();

    ImprotMenu();

    EXPECT_EQ(runFailures(), 1); // WEPITEM9.txt, whose database is missing
    EXPECT_EQ(
        log.messages(QStringLiteral("系統錯誤")),
        QStringList({QStringLiteral("菜單檔轉入失敗，檔名:WEPITEM9.txt，無法連線資料庫:CNTR_9")}));

    // New rows get type 990 and item number 1. " 排骨\r飯 " becomes "排骨 飯": the CR turns to a space
    // and the outer spaces are cut. The line without a code and the extra fifth field are left
    // out, and a negative price is taken.
    EXPECT_EQ(items(QStringLiteral("CNTR")),
              QStringList({QStringLiteral("990|A100|雞腿飯|120|1"),
                           QStringLiteral("990|A101|排骨 飯|85.5|1"),
                           QStringLiteral("990|A102|滷蛋|15|1"), QStringLiteral("990|A103|甲|-2|1"),
                           QStringLiteral("1|A200|舊名|1|7")}));
    EXPECT_EQ(items(QStringLiteral("CNTR_3")), QStringList({QStringLiteral("990|B1|三號|30|1")}));
    EXPECT_EQ(items(QStringLiteral("CNTR_2")), QStringList({QStringLiteral("990|C1|十二|40|1")}));

    // An imported file leaves the data folder and shows up in LOG with the same bytes.
    // WEPITEM9.txt and OTHER.txt stay, and LOG has no bytes for them.
    for (const auto& f : files) {
        const bool imported =
            f.name != QStringLiteral("WEPITEM9.txt") && f.name != QStringLiteral("OTHER.txt");
        EXPECT_EQ(QFile::exists(joinPath(data, f.name)), !imported) << f.name.toStdString();
        EXPECT_EQ(readBytes(folder.file(QStringLiteral("LOG/") + f.name)),
                  imported ? utf16le(f.text) : QByteArray())
            << f.name.toStdString();
    }
    const QString text = textLog();
    EXPECT_TRUE(text.contains(QStringLiteral("MENU轉入作業開始")));
    // WEPITEM.txt: the empty line is not read, so 4 lines are read, and the one without a code is
    // not written, giving 3. WEPITEMA.txt reads 2 and writes 1 because A200 already exists.
    EXPECT_TRUE(text.contains(QStringLiteral("讀入4筆資料,寫入3筆資料")));
    EXPECT_TRUE(text.contains(QStringLiteral("讀入2筆資料,寫入1筆資料")));
    EXPECT_TRUE(text.contains(QStringLiteral("開始處理檔案:") +
                              joinPath(data, QStringLiteral("WEPITEM3.txt"))));
    EXPECT_TRUE(text.contains(QStringLiteral("MENU轉入作業完成")));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("ImprotMenu")));
}

// The second run finds both codes, so it writes nothing, yet it still moves the file to LOG.
TEST_F(MenuImportTest, TheSameFileAgainCountsItsLinesAndWritesNothing) {
    const QString text = QStringLiteral("A100||雞腿飯||120\r\nA101||排骨飯||85\r\n");
    drop(QStringLiteral("WEPITEM.txt"), text);
    ImprotMenu();
    drop(QStringLiteral("WEPITEM.txt"), text);
    ImprotMenu();

    EXPECT_EQ(items(QStringLiteral("CNTR")).size(), 2);
    EXPECT_TRUE(textLog().contains(QStringLiteral("讀入2筆資料,寫入0筆資料")));
    EXPECT_FALSE(QFile::exists(joinPath(data, QStringLiteral("WEPITEM.txt"))));
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("LOG/WEPITEM.txt"))), utf16le(text));
    EXPECT_EQ(textLog().count(QStringLiteral("MENU轉入作業完成")), 2);
}

// A file that fails stays for the next import and is named with its line; the files after
// it are still imported, and the run counts the failure.
TEST_F(MenuImportTest, AFileThatFailsStaysAndTheOthersAreImported) {
    const QString good = QStringLiteral("D1||甲||10\r\n");
    const QString after = QStringLiteral("\r\nD3||丙||30\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList inserted;
        const char* where;
    } cases[] = {
        {"two fields",
         utf16le(good + QStringLiteral("D2||乙") + after),
         {QStringLiteral("990|D1|甲|10|1")},
         "，第2行"},
        {"statement in the price",
         utf16le(good + QStringLiteral("D2||乙||1); drop table menuitem; --") + after),
         {QStringLiteral("990|D1|甲|10|1")},
         "，第2行"},
        {"empty price",
         utf16le(good + QStringLiteral("D2||乙||") + after),
         {QStringLiteral("990|D1|甲|10|1")},
         "，第2行"},
        {"text price",
         utf16le(good + QStringLiteral("D2||乙||12a") + after),
         {QStringLiteral("990|D1|甲|10|1")},
         "，第2行"},
        {"quoted price",
         utf16le(good + QStringLiteral("D2||乙||'5'") + after),
         {QStringLiteral("990|D1|甲|10|1")},
         "，第2行"},
        {"NUL in a field after an empty line",
         utf16le(good + QStringLiteral("\r\nD2||乙") + QChar(u'\0') + QStringLiteral("x||5") +
                 after),
         {QStringLiteral("990|D1|甲|10|1")},
         "，第3行"},
        {"odd number of bytes",
         utf16le(good + QStringLiteral("D2||乙||5")) + QByteArray("\x31", 1),
         {},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, no log files, no captured entries and a zero
        // failure count.
        psql(QStringLiteral("CNTR"), QStringLiteral("delete from menuitem"));
        QFile::remove(globals().LogFile);
        QFile::remove(globals().ErrFile);
        log.entries.clear();
        resetRunFailures();
        writeBytes(joinPath(data, QStringLiteral("WEPITEM.txt")), c.bytes);
        drop(QStringLiteral("WEPITEMB.txt"), QStringLiteral("E1||後面||5\r\n"));

        ImprotMenu();

        EXPECT_EQ(items(QStringLiteral("CNTR")),
                  c.inserted + QStringList({QStringLiteral("990|E1|後面|5|1")}));
        EXPECT_EQ(readBytes(joinPath(data, QStringLiteral("WEPITEM.txt"))), c.bytes);
        EXPECT_FALSE(QFile::exists(joinPath(data, QStringLiteral("WEPITEMB.txt"))));
        EXPECT_EQ(log.messages(QStringLiteral("系統錯誤")),
                  QStringList({QStringLiteral("菜單檔轉入失敗，檔名:WEPITEM.txt") +
                               QString::fromUtf8(c.where)}));
        EXPECT_TRUE(errorLog().contains(QStringLiteral("(ImprotMenu)")));
        EXPECT_TRUE(textLog().contains(QStringLiteral("MENU轉入作業完成")));
        EXPECT_EQ(runFailures(), 1);
    }
}

// With no menu files the text log holds just the start and end lines.
TEST_F(MenuImportTest, WithoutMenuFilesOnlyStartAndEndAreLogged) {
    QFile::remove(globals().LogFile);
    ImprotMenu();
    const QStringList lines = textLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" => MENU轉入作業開始")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" => MENU轉入作業完成")));
}

} // namespace
