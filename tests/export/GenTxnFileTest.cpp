/*
 * Drives the daily transaction export through the TxnDbTest fixture: SQL fills the head-office
 * database CNTR and store databases such as db01, exportDay runs one store day, and the results
 * are read back from the erplog row, the data folder, the zip archives under each type folder, the
 * operator log, the text and error logs and the item error list. An export writes its text files
 * into the data folder, packs them into archives and removes them. A failing query, record value,
 * file write or zip tool marks the day 轉檔錯誤 and packs nothing. Inside a TxnBatch, packing and
 * recording wait until finish.
 */
#include "TxnDbTest.h"

#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "db/DbTestSupport.h"
#include "export/TxnBatch.h"
#include "export/TxnFile.h"
#include "items/ItemErrList.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// One check of 100 with a single order line for an item that has menu code A100; the same
// statements fill db01 and db02. Its member number begins with a character that Big5 lacks, and
// the expected header shows it as '?' where it appears.
const char* const kOneCheck =
    "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount, billtime,"
    " payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax, shiftid, userid,"
    " posid, vipno, delmark) values ('C001', '2024-05-03', 100, 100, 0, 0, '14:25:36',"
    " 0, 0, 0, 0, 2, '', '1', 5, '1', '店長', '01', 'é1', '');"
    "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
    " values ('C001', '雞腿飯', 100, 'N', 1, 100);"
    "insert into menuitem (itemname, itemcode) values ('雞腿飯', 'A100');";

// One order line and one production count of 紅茶, in the head office.
const char* const kOrderAndCount =
    "insert into menuitem (itemname, itemcode) values ('紅茶', 'T1');"
    "insert into po_i (storeid, ordertype, orderdate, listno, orderno, shipdate,"
    " itemname, qty) values ('0001', '1', '2024-05-03', 1, 'R1', '2024-05-04', '紅茶', 1);"
    "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
    " values ('2024-05-03', '0001', '紅茶', 1, 0, 0, 0, 0);";

// Adds a second store to the fixture's single store, so that tests can export two store days and
// compare their files and archives.
class GenTxnFileTest : public TxnDbTest {
  protected:
    // Stores 0001 (S1, db01) and 0002 (S2, db02), each with one check on 3 May 2024.
    void twoStoresWithOneCheck() {
        // db02 starts fresh; the CNTR rows give store 0002 the store number S2 and an erplog row
        // for the day, where its outcome is recorded.
        recreateStore(QStringLiteral("db02"));
        sql(QStringLiteral("CNTR"),
            QStringLiteral("insert into xxcode (codetype, code, dscp, remark) values"
                           " ('StoreNo', '0002', 'S2', '');"
                           "insert into erplog (storeid, opdate, exportcount, reccount, checkamt,"
                           " remark) values ('0002', '2024-05-03', 0, 0, 0, '');"));
        sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
        sql(QStringLiteral("db02"), QString::fromUtf8(kOneCheck));
    }
};

// Compares the whole file byte for byte: fields joined by "||", every record ending in CR LF,
// Chinese text in Big5 and, because the first bytes match, no byte-order mark in front.
TEST_F(GenTxnFileTest, WrittenFileIsBig5WithCrLfAndNoMark) {
    sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
    ASSERT_TRUE(exportDay());
    // packedBytes reads the file back out of the SA archive, so this also proves the file was
    // packed.
    const QByteArray bytes = packedBytes(QStringLiteral("SA"), QStringLiteral("TXS124050301.txt"));
    EXPECT_EQ(bytes, QByteArray("H||S1||20240503142536||20240503||S1-C001|| ||100||0||||||0||0||0||"
                                "100||5||5||1||S||1||?1||?1|| ||\xA9\xB1\xAA\xF8||01||0||S1||0|| "
                                "|| ||1||1||2\r\n"
                                "D||1||A100||1|| ||100|| || ||0||100||0||||||\r\n"));
}

TEST_F(GenTxnFileTest, StoreNumberNamesTheFilesAndComesBack) {
    sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
    ASSERT_TRUE(
        exportDay(QStringLiteral("2024/05/03"), QStringLiteral("0001"), QStringLiteral("db01")));
    // compNoBack reports the store number the export used: S1, from the StoreNo code of store
    // 0001.
    EXPECT_EQ(compNoBack, QStringLiteral("S1"));
    EXPECT_EQ(packedLines(QStringLiteral("SA"), QStringLiteral("TXS124050301.txt")).size(), 2);

    // Store 0003 has no store number: its database name serves.
    sql(QStringLiteral("CNTR"), QStringLiteral("insert into erplog (storeid, opdate, exportcount,"
                                               " reccount, checkamt, remark) values"
                                               " ('0003', '2024-05-03', 0, 0, 0, '');"));
    // Store 0003 has an erplog row but no StoreNo code, so the database name db01 takes the
    // number's place in the file name and in the header fields, as in "db01-C001".
    ASSERT_TRUE(
        exportDay(QStringLiteral("2024/05/03"), QStringLiteral("0003"), QStringLiteral("db01")));
    EXPECT_EQ(compNoBack, QStringLiteral("db01"));
    const QStringList lines =
        packedLines(QStringLiteral("SA"), QStringLiteral("TXdb0124050301.txt"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        lines.first().startsWith(QStringLiteral("H||db01||20240503142536||20240503||db01-C001||")));
}

// A day with no rows still succeeds and is recorded; every export adds one to the count, so a
// second run of the same day gives 2.
TEST_F(GenTxnFileTest, DayWithoutDataWritesNothingAndIsOk) {
    CollectingOperatorLog log;
    ASSERT_TRUE(exportDay());
    // Neither an empty file nor a type folder is left behind.
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(erpLogRow(), QStringLiteral("OK|1|"));
    EXPECT_EQ(log.entries, QStringList({QStringLiteral("資料轉出|已轉出0001-2024/05/03 的資料")}));
    ASSERT_TRUE(exportDay());
    EXPECT_EQ(erpLogRow(), QStringLiteral("OK|2|"));
}

// An item without a menu code is written with code "0000" in each of its detail lines, in every
// kind of file, but enters the item error list only once.
TEST_F(GenTxnFileTest, MissingItemIsListedOnceAcrossKinds) {
    // 神秘餐 has no code: four order lines, three production lines, three sales lines.
    sql(QStringLiteral("CNTR"),
        QStringLiteral("insert into po_i (storeid, ordertype, orderdate, listno, orderno, shipdate,"
                       " itemname, qty) values ('0001', '1', '2024-05-03', 1, 'R1', '2024-05-04', "
                       "'神秘餐', 1),"
                       " ('0001', '1', '2024-05-03', 2, 'R1', '2024-05-04', '神秘餐', 2),"
                       " ('0001', '1', '2024-05-03', 3, 'R1', '2024-05-04', '神秘餐', 3),"
                       " ('0001', '1', '2024-05-03', 4, 'R1', '2024-05-04', '神秘餐', 4);"));
    sql(QStringLiteral("db01"),
        QStringLiteral(
            "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
            " values ('2024-05-03', '0001', '神秘餐', 0, 1, 0, 0, 0),"
            " ('2024-05-03', '0001', '神秘餐', 0, 2, 0, 0, 0),"
            " ('2024-05-03', '0001', '神秘餐', 0, 3, 0, 0, 0);"
            "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount, billtime,"
            " payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax, shiftid, userid,"
            " posid, vipno, delmark) values"
            " ('C1', '2024-05-03', 10, 10, 0, 0, '10:00', 0, 0, 0, 0, 1, '', '1', 0, '1', '', '', "
            "'', ''),"
            " ('C2', '2024-05-03', 10, 10, 0, 0, '10:00', 0, 0, 0, 0, 1, '', '1', 0, '1', '', '', "
            "'', ''),"
            " ('C3', '2024-05-03', 10, 10, 0, 0, '10:00', 0, 0, 0, 0, 1, '', '1', 0, '1', '', '', "
            "'', '');"
            "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
            " ('C1', '神秘餐', 10, 'N', 1, 10), ('C2', '神秘餐', 10, 'N', 1, 10),"
            " ('C3', '神秘餐', 10, 'N', 1, 10);"));
    // The list is preset with one row, which must survive: the missing item is appended after it.
    ItemErrList::instance().setRows({{QStringLiteral("舊的"), QStringLiteral("X1")}});
    ASSERT_TRUE(exportDay());

    int lines = 0;
    const QStringList porq =
        packedLines(QStringLiteral("RQ"), QStringLiteral("PORQS124050301.txt"));
    const QStringList pois =
        packedLines(QStringLiteral("IS"), QStringLiteral("POISS124050301.txt"));
    const QStringList tx = packedLines(QStringLiteral("SA"), QStringLiteral("TXS124050301.txt"));
    // Only detail records, those starting "D||", are counted; their third field holds the menu
    // code.
    for (const QStringList& file : {porq, pois, tx})
        for (const QString& line : file)
            if (line.startsWith(QStringLiteral("D||"))) {
                EXPECT_EQ(line.split(QStringLiteral("||")).at(2), QStringLiteral("0000"));
                ++lines;
            }
    // Four order lines, three production lines and three sales lines: 4 + 3 + 3 = 10.
    EXPECT_EQ(lines, 10);
    ASSERT_EQ(ItemErrList::instance().rows().size(), 2);
    EXPECT_EQ(ItemErrList::instance().rows().at(1).name, QStringLiteral("神秘餐"));
    // The item error file is saved in Cp950 with CR LF and a header row, and the item without a
    // code has an empty code cell.
    EXPECT_EQ(readBytes(itemErrFile()),
              toCp950(QStringLiteral("品名,代碼\r\n舊的,X1\r\n神秘餐,\r\n")));
}

// Each of the eight kinds of file is packed into its own type folder, each archive holding just
// that one file, and nothing is left in the data folder.
TEST_F(GenTxnFileTest, AllFilesArePackedAndGoneFromTheDataFolder) {
    sql(QStringLiteral("CNTR"), QString::fromUtf8(kOrderAndCount));
    sql(QStringLiteral("db01"),
        QString::fromUtf8(kOneCheck) +
            QStringLiteral(
                "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, "
                "gqty)"
                " values ('2024-05-03', '0001', '紅茶', 0, 1, 1, 1, 1);"
                "insert into prodi (opdate, pricetype, itemname, prodid, qty, remark) values"
                " ('2024-05-03', '2', '紅茶', 'P1', 1, ''), ('2024-05-03', '1', '紅茶', 'P2', 1, "
                "'');"));
    // A file left from an earlier run holds none of its old lines afterwards.
    writeBytes(data + QStringLiteral("/PORQS124050301.txt"), "old line\r\n");
    // The order file was planted beforehand and must be overwritten, not appended to.
    ASSERT_TRUE(exportDay());

    const struct {
        const char* type;
        const char* file;
    } packed[] = {{"SA", "TXS124050301.txt"},   {"IS", "POISS124050301.txt"},
                  {"RT", "PORTS124050301.txt"}, {"XC", "POXCS124050301.txt"},
                  {"RQ", "PORQS124050301.txt"}, {"KF", "POKFS124050301.txt"},
                  {"KW", "POKWS124050301.txt"}, {"IO", "POIOS124050301.txt"}};
    for (const auto& p : packed) {
        SCOPED_TRACE(p.file);
        EXPECT_FALSE(QFile::exists(data + u'/' + QLatin1String(p.file)));
        EXPECT_EQ(archiveEntries(QLatin1String(p.type)), QStringList({QLatin1String(p.file)}));
    }
    // The order archive holds only this run's header and detail line; the planted "old line" is
    // gone.
    EXPECT_EQ(packedLines(QStringLiteral("RQ"), QStringLiteral("PORQS124050301.txt")),
              QStringList({QStringLiteral("H||S1||R1||20240503||20240504"),
                           QStringLiteral("D||1||T1|| ||1")}));
}

// A value that would break its record (the field separator, a line break, a "|" that runs
// into the separator beside it) fails its store day, and no record with it is written
// anywhere: a menu code says which item it belongs to, any other field which record and
// field. Nothing of the day is packed.
TEST_F(GenTxnFileTest, AValueThatWouldBreakARecordFailsTheDayAndNothingIsPacked) {
    // Each case breaks one value in either a store database or the head office, then runs one
    // export from the same starting data.
    const struct {
        const char* what;
        const char* db;
        const char* statements;
        QByteArray value;   // found in no file afterwards
        const char* reason; // in the error log
    } cases[] = {
        {"the store's menu code holds the separator", "db01",
         "update menuitem set itemcode = 'C1||X' where itemname = '雞腿飯'", "C1||X",
         "品項[雞腿飯]的代碼[C1||X]含有欄位分隔符號||或換行,或頭尾是|,請在資料修正改正"},
        {"the head office's menu code holds a line break", "CNTR",
         "update menuitem set itemcode = E'T1\\nX' where itemname = '紅茶'", "T1\nX",
         "品項[紅茶]的代碼[T1\nX]含有欄位分隔符號||或換行,或頭尾是|"},
        {"a menu code that ends with |", "db01",
         "update menuitem set itemcode = 'C1|' where itemname = '雞腿飯'", "C1|",
         "品項[雞腿飯]的代碼[C1|]含有"},
        {"a member number holds the separator", "db01", "update ocheck set vipno = 'V||1'", "V||1",
         "H記錄第19欄[V||1]含有欄位分隔符號||或換行,或頭尾是|,記錄不寫入"},
    };
    // Each case starts from a fresh db01 and resets CNTR's items, orders, counts and erplog remark
    // and count, so no case sees another's data or record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recreateStore(QStringLiteral("db01"));
        sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
        sql(QStringLiteral("CNTR"),
            QStringLiteral("delete from menuitem; delete from po_i; delete from prodrpt;"
                           "update erplog set remark = '', exportcount = 0;") +
                QString::fromUtf8(kOrderAndCount));
        sql(QString::fromLatin1(c.db), QString::fromUtf8(c.statements));
        // Clearing the data folder and the error log leaves only this case's output for the checks
        // below.
        clearData();
        QFile::remove(globals().ErrFile);

        EXPECT_FALSE(exportDay());
        // The reset count becomes 1, and the remark marks the day for another try.
        EXPECT_EQ(erpLogRow(), QStringLiteral("轉檔錯誤|1|"));
        // No type folder means no archive was made for any kind of file.
        EXPECT_EQ(QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        // Files of the day may still lie in the data folder, but none holds the broken value, in
        // Cp950 as the files are written.
        for (const QString& file : QDir(data).entryList(QDir::Files))
            EXPECT_FALSE(
                readBytes(data + u'/' + file).contains(toCp950(QString::fromUtf8(c.value))))
                << file.toStdString();
        const QString errors = fromCp950(readBytes(globals().ErrFile));
        EXPECT_TRUE(errors.contains(QStringLiteral("(GenTxnFile)"))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.reason))) << errors.toStdString();
    }
}

// Both store days of one run go into a single zip file in the SA folder, which holds both stores'
// sales files.
TEST_F(GenTxnFileTest, TwoStoresOfOneRunShareTheSalesArchive) {
    twoStoresWithOneCheck();
    ASSERT_TRUE(exportDay());
    ASSERT_TRUE(
        exportDay(QStringLiteral("2024/05/03"), QStringLiteral("0002"), QStringLiteral("db02")));
    EXPECT_EQ(
        archiveEntries(QStringLiteral("SA")),
        QStringList({QStringLiteral("TXS124050301.txt"), QStringLiteral("TXS224050301.txt")}));
    EXPECT_EQ(QDir(data + QStringLiteral("/SA")).entryList(QDir::Files),
              QStringList({QStringLiteral("240503050000.zip")}));
}

// OrderDir names a folder that does not exist, so the files are written into folder, which the
// fixture uses as the program folder; data is pointed there before reading the archive.
TEST_F(GenTxnFileTest, MissingDataFolderWritesIntoTheProgramFolder) {
    liveSettings().OrderDir = folder.file(QStringLiteral("no such folder"));
    sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
    ASSERT_TRUE(exportDay());
    data = folder.path();
    EXPECT_EQ(archiveEntries(QStringLiteral("SA")),
              QStringList({QStringLiteral("TXS124050301.txt")}));
}

// The second check has a discount, and with xxcode's remark column dropped, reading it fails; the
// whole day then writes and packs nothing.
TEST_F(GenTxnFileTest, FailingReadMarksTheRowAndWritesNothing) {
    // The second check has a discount, and the store's code table cannot answer for it.
    sql(QStringLiteral("CNTR"), QString::fromUtf8(kOrderAndCount));
    sql(QStringLiteral("db01"),
        QString::fromUtf8(kOneCheck) +
            QStringLiteral(
                "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount,"
                " billtime, payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax,"
                " shiftid, userid, posid, vipno, delmark) values ('C002', '2024-05-03', 50, 50,"
                " 0, 10, '15:00:00', 0, 0, 0, 0, 1, '員工', '1', 0, '1', '', '', '', '');"
                "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
                " values ('C002', '雞腿飯', 60, 'N', 1, 60);"
                "alter table xxcode drop column remark;"));
    ItemErrList::instance().setRows({{QStringLiteral("舊的"), QString()}});
    CollectingOperatorLog log;
    EXPECT_FALSE(exportDay());

    // The day's rows are all read before its first file is written.
    EXPECT_EQ(erpLogRow(), QStringLiteral("轉檔錯誤|1|"));
    EXPECT_EQ(QDir(data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // One line names the day; the reason stays in the error log.
    EXPECT_EQ(log.entries, QStringList({QStringLiteral("系統|轉檔錯誤,下次重轉:0001-2024/05/03")}));
    // The text log shows the failing query, which joins xxcode on the description.
    const QString textLog = fromCp950(readBytes(globals().LogFile));
    EXPECT_TRUE(textLog.contains(QStringLiteral(" join xxcode x on x.dscp = v.name ")));
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(GenTxnFile)")));
    // The item error file is still saved, holding only its preset row.
    EXPECT_EQ(readBytes(itemErrFile()), toCp950(QStringLiteral("品名,代碼\r\n舊的,\r\n")));

    // The next export of the day starts over and succeeds.
    sql(QStringLiteral("db01"),
        QStringLiteral("alter table xxcode add column remark varchar(40);"));
    // With the column back, the next export succeeds: the count reaches 2, and the sales file has
    // five lines, the second check among them.
    EXPECT_TRUE(exportDay());
    EXPECT_EQ(erpLogRow(), QStringLiteral("OK|2|"));
    EXPECT_EQ(packedLines(QStringLiteral("SA"), QStringLiteral("TXS124050301.txt")).size(), 5);
}

// A file that cannot be written whole fails the day, as a failing query does, and nobody
// has to answer a box first.
TEST_F(GenTxnFileTest, FileThatCannotBeWrittenFailsTheDay) {
    sql(QStringLiteral("CNTR"), QString::fromUtf8(kOrderAndCount));
    sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
    // A folder in the sales file's place: not even root can write it.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/TXS124050301.txt")));
    CollectingWarningBox box;
    CollectingOperatorLog log;
    EXPECT_FALSE(exportDay());

    EXPECT_EQ(erpLogRow(), QStringLiteral("轉檔錯誤|1|"));
    // The failure is logged, never shown in a box that would stop an unattended run.
    EXPECT_TRUE(box.shown.isEmpty()) << box.shown.join(u'\n').toStdString();
    EXPECT_EQ(log.entries, QStringList({QStringLiteral("系統|轉檔錯誤,下次重轉:0001-2024/05/03")}));
    const QString errors = fromCp950(readBytes(globals().ErrFile));
    EXPECT_TRUE(errors.contains(QStringLiteral("(GenTxnFile)")));
    // The error log names the file that could not be written.
    EXPECT_TRUE(errors.contains(QStringLiteral("TXS124050301.txt")));
    // Nothing packed: the files written before stay for the next export.
    EXPECT_EQ(QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("TXS124050301.txt")}));
    // The order file written before the sales file stays in the data folder with its two lines.
    EXPECT_EQ(dataLines(QStringLiteral("PORQS124050301.txt")).size(), 2);
}

// Removing the zip tool from the program folder makes packing fail after the files are written.
TEST_F(GenTxnFileTest, WithoutTheZipToolTheDayFailsAndItsFilesWait) {
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("7za"))));
    sql(QStringLiteral("db01"), QString::fromUtf8(kOneCheck));
    CollectingOperatorLog log;
    EXPECT_FALSE(exportDay());
    // The sales file waits in the data folder with both of its lines.
    EXPECT_EQ(dataLines(QStringLiteral("TXS124050301.txt")).size(), 2);
    EXPECT_EQ(erpLogRow(), QStringLiteral("轉檔錯誤|1|"));
    EXPECT_EQ(log.entries,
              QStringList({QStringLiteral("系統|壓縮失敗,下次重轉:0001-2024/05/03")}));
    // The text log names the path where the tool was looked for.
    EXPECT_TRUE(
        fromCp950(readBytes(globals().LogFile))
            .contains(QStringLiteral("沒找到壓縮工具程式:") + folder.file(QStringLiteral("7za"))));

    // With the tool back, the next export writes the day again and packs it.
    ASSERT_TRUE(linkZipTool(folder.path()));
    EXPECT_TRUE(exportDay());
    EXPECT_EQ(erpLogRow(), QStringLiteral("OK|2|"));
    // The second export packs the day again, and no text file is left in the data folder.
    EXPECT_EQ(packedLines(QStringLiteral("SA"), QStringLiteral("TXS124050301.txt")).size(), 2);
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList());
}

// Inside a TxnBatch, each exportDay writes its files but neither packs nor records them; finish
// packs them all and only then records every day 'OK'.
TEST_F(GenTxnFileTest, DaysOfABatchAreRecordedOnlyOnceTheirFilesArePacked) {
    twoStoresWithOneCheck();
    // The wrapper script appends its arguments to the calls file and then runs the real tool
    // ($REAL), so each zip call is logged.
    writeZipToolScript(folder.path(),
                       QStringLiteral("echo \"$*\" >> '%1'\nexec \"$REAL\" \"$@\"\n")
                           .arg(folder.file(QStringLiteral("calls"))));
    const auto remarks = [this] {
        return rows(QStringLiteral("CNTR"), QStringLiteral("select storeid, remark, exportcount "
                                                           "from erplog order by storeid"));
    };
    CollectingOperatorLog log;
    {
        TxnBatch batch;
        ASSERT_TRUE(exportDay());
        ASSERT_TRUE(
            exportDay(QStringLiteral("2024/05/03"), QStringLiteral("0002"), QStringLiteral("db02")));
        // Written, not packed: not recorded either.
        EXPECT_EQ(remarks(), QStringLiteral("0001||0\n0002||0"));
        EXPECT_EQ(dataLines(QStringLiteral("TXS124050301.txt")).size(), 2);
        EXPECT_TRUE(log.entries.isEmpty());
        // No calls file means the zip tool has not run yet.
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("calls"))));
        EXPECT_TRUE(batch.finish());
    }
    EXPECT_EQ(remarks(), QStringLiteral("0001|OK|1\n0002|OK|1"));
    EXPECT_EQ(log.entries, QStringList({QStringLiteral("資料轉出|已轉出0001-2024/05/03 的資料"),
                                        QStringLiteral("資料轉出|已轉出0002-2024/05/03 的資料")}));
    // Both sales files in one call of the zip tool that adds (the others read the archive
    // back).
    QStringList calls = QString::fromUtf8(readBytes(folder.file(QStringLiteral("calls"))))
                            .split(u'\n', Qt::SkipEmptyParts);
    // Only lines starting "a " are the calls that add files; the others read the archive back.
    calls = calls.filter(QRegularExpression(QStringLiteral("^a ")));
    ASSERT_EQ(calls.size(), 1);
    // The one adding call lists both sales files, store 0001's first.
    EXPECT_TRUE(calls[0].endsWith(data + QStringLiteral("/TXS124050301.txt ") + data +
                                  QStringLiteral("/TXS224050301.txt")))
        << calls[0].toStdString();
    EXPECT_EQ(
        archiveEntries(QStringLiteral("SA")),
        QStringList({QStringLiteral("TXS124050301.txt"), QStringLiteral("TXS224050301.txt")}));
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList());
}

// Two stores that the code table gives one store number write files of one name: the later
// store's file never takes the place of the earlier one's in the night's archive. Its day is
// not recorded 'OK' and is tried again; the earlier day stays recorded with its file.
TEST_F(GenTxnFileTest, AStoreDayNeverReplacesAnotherStoresFileInTheArchive) {
    twoStoresWithOneCheck();
    // Giving store 0002 the number S1 makes both stores write TXS124050301.txt; db02's check of
    // 200 makes its file differ from db01's.
    sql(QStringLiteral("CNTR"), QStringLiteral("update xxcode set dscp = 'S1' "
                                               "where codetype = 'StoreNo' and code = '0002'"));
    sql(QStringLiteral("db02"), QStringLiteral("update ocheck set checkamt = 200"));
    CollectingOperatorLog log;
    // Resetting the counter makes runFailures count only this test's failures.
    resetRunFailures();
    {
        TxnBatch batch;
        ASSERT_TRUE(exportDay());
        // Its result is not checked; the outcome is read from erplog after finish.
        exportDay(QStringLiteral("2024/05/03"), QStringLiteral("0002"), QStringLiteral("db02"));
        EXPECT_FALSE(batch.finish());
    }
    EXPECT_EQ(rows(QStringLiteral("CNTR"), QStringLiteral("select storeid, remark from erplog "
                                                          "order by storeid")),
              QStringLiteral("0001|OK\n0002|轉檔錯誤"));
    const QStringList packed =
        packedLines(QStringLiteral("SA"), QStringLiteral("TXS124050301.txt"));
    ASSERT_FALSE(packed.isEmpty());
    // The packed file is still store 0001's, with its check amount of 100.
    EXPECT_TRUE(packed.first().startsWith(
        QStringLiteral("H||S1||20240503142536||20240503||S1-C001|| ||100||")))
        << packed.first().toStdString();
    // The archive path, made absolute, is how the operator log names it.
    const QString archive =
        QFileInfo(joinPath(data, QStringLiteral("SA/") + batchName())).absoluteFilePath();
    EXPECT_TRUE(log.entries.contains(
        QStringLiteral("系統|壓縮檔已有別的資料的同名檔案,不覆蓋:TXS124050301.txt(") + archive +
        u')'))
        << log.entries.join(u'\n').toStdString();
    EXPECT_TRUE(log.entries.contains(QStringLiteral("系統|壓縮失敗,下次重轉:0002-2024/05/03")));
    EXPECT_GE(runFailures(), 1);
}

// getMainPayType fills c1 to c4 from the progcode of PayType codes 1 to 4 in CNTR's xxcode: code 2
// gives 刷卡 rather than its description 信用卡.
TEST_F(GenTxnFileTest, MainPayTypeCaptions) {
    sql(QStringLiteral("CNTR"),
        QStringLiteral(
            "insert into xxcode (codetype, code, dscp, remark, progcode) values"
            " ('PayType', '2', '信用卡', '', '刷卡'), ('PayType', '1', '現金', '', '現金'),"
            " ('PayType', '4', '禮券', '', '禮券'), ('PayType', '5', '其它', '', 'x'),"
            " ('PAYTYPE', '3', '外幣', '', 'y');"));
    QString c1 = QStringLiteral("old"), c2 = QStringLiteral("old"), c3 = QStringLiteral("old");
    QString c4 = QStringLiteral("old");
    // c3 becomes empty because code 3 is stored under codetype 'PAYTYPE', which does not match;
    // code 5 fills nothing.
    EXPECT_TRUE(getMainPayType(c1, c2, c3, &c4));
    EXPECT_EQ(QStringList({c1, c2, c3, c4}),
              QStringList({QStringLiteral("現金"), QStringLiteral("刷卡"), QString(),
                           QStringLiteral("禮券")}));

    sql(QStringLiteral("CNTR"), QStringLiteral("delete from xxcode where code = '4';"));
    // Once code 4 is deleted, c4 is cleared, not left with its old text.
    EXPECT_TRUE(getMainPayType(c1, c2, c3, &c4));
    EXPECT_EQ(c4, QString());
    c4 = QStringLiteral("kept");
    // When the fourth argument is left out, the caller's string is untouched.
    EXPECT_TRUE(getMainPayType(c1, c2, c3));
    EXPECT_EQ(c4, QStringLiteral("kept"));

    sql(QStringLiteral("CNTR"), QStringLiteral("drop table xxcode;"));
    // With no xxcode table the call fails and writes an error log entry under getMainPayType.
    EXPECT_FALSE(getMainPayType(c1, c2, c3, &c4));
    EXPECT_TRUE(
        fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(getMainPayType)")));
}

TEST_F(GenTxnFileTest, DayWithoutLogRowStillSucceeds) {
    // Without an erplog row for the day, the export still succeeds.
    sql(QStringLiteral("CNTR"), QStringLiteral("delete from erplog;"));
    EXPECT_TRUE(exportDay());
}

} // namespace
