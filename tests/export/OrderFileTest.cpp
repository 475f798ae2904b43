/*
 * Runs the customer-order export against a head-office database seeded with store codes,
 * shipping-term codes and menu items, then checks the archived files, the marks left on po_h and
 * the log. Each test inserts po_h and po_i rows through addOrder and addLine, and sets the clock
 * and batch name with run. It then calls GenPOFile and reads the archive named after that batch.
 * The sendflag and sendtime marks decide whether an order goes out again. Further tests cover
 * failed packing, work the window does while the run lets events through, and typed text that
 * would break the ||-separated lines.
 */
#include "export/OrderFile.h"
#include "ArchiveReader.h"
#include "PgProgramFolder.h"
#include "TestClock.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"
#include "items/ItemCodes.h"

#include <QDir>
#include <QHash>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One po_h row; NULL where a field is empty.
struct Order {
    // Empty fields go in as NULL through literal. The defaults give an order of type 2 with term N
    // that ships on the first run's day and was changed once before any run, so it is exported.
    QString storeid, orderno;
    QString shipDate = QStringLiteral("2024-05-03");
    QString shipTerm = QStringLiteral("N");
    QString discount;
    // After export this value comes back as the sendflag, written as 2024/05/02 09:00:00.
    QString updDate = QStringLiteral("2024-05-02 09:00:00");
    QString sendFlag;
    QString sendTime;
    // Type 1 orders are left out of the export, as PO5 shows.
    QString orderType = QStringLiteral("2");
};

Order order(const QString& storeid, const QString& orderno) {
    Order o;
    o.storeid = storeid;
    o.orderno = orderno;
    return o;
}

// Builds an SQL literal: empty gives NULL, and anything else goes between single quotes as it
// stands.
QString literal(const QString& value) {
    return value.isEmpty() ? QStringLiteral("NULL")
                           : QStringLiteral("'") + value + QStringLiteral("'");
}

class OrderFileTest : public PgProgramFolder {
  protected:
    OrderFileTest() : PgProgramFolder(QStringLiteral("KORDER")) {}

    // Seeds store codes 0001 and 0002 as S1 and S2 and gives 0003 an empty description. It adds
    // shipping terms 7 and 8 pointing at stores 0002 and 0009, and two menu items. It then starts
    // the first run at 10:15 on 2024-05-03, which names the batch and puts 240503 in the file
    // names.
    void prepare() override {
        ASSERT_TRUE(ConnectServer(headOfficeDb(), headOffice()));
        AddField_MatIO();
        cntr(QStringLiteral("insert into xxcode (codetype, code, dscp) values "
                            "('StoreNo', '0001', 'S1'), ('StoreNo', '0002', 'S2'), "
                            "('StoreNo', '0003', ''), ('ShipTerm', '7', '0002'), "
                            "('ShipTerm', '8', '0009');"
                            "insert into menuitem (itemcode, itemname) values "
                            "('A100', '雞腿飯'), ('B200', '排骨飯')"));
        run(QDateTime(QDate(2024, 5, 3), QTime(10, 15)));
    }

    // Every order gets the same customer fields, file date 2024-05-01 12:30:45 and ship time
    // 14:30, so headers differ only in store, number, ship date and term.
    void addOrder(const Order& o) const {
        cntr(QStringLiteral(
                 "insert into po_h (storeid, orderno, shipdate, ordertype, vipno, custname, "
                 "filedate, shiptime, shipterm, shipcustname, shiptel1, shipaddr, payedamt, "
                 "remark, discount, upddate, sendflag, sendtime) values (") +
             QStringList{literal(o.storeid), literal(o.orderno), literal(o.shipDate),
                         literal(o.orderType), QStringLiteral("'V1'"), QStringLiteral("'王小明'"),
                         QStringLiteral("'2024-05-01 12:30:45'"), QStringLiteral("'14:30'"),
                         literal(o.shipTerm), QStringLiteral("'李四'"),
                         QStringLiteral("'0912345678'"), QStringLiteral("'台北市'"),
                         QStringLiteral("'250.5'"), QStringLiteral("'備註'"), literal(o.discount),
                         literal(o.updDate), literal(o.sendFlag), literal(o.sendTime)}
                 .join(QStringLiteral(", ")) +
             QStringLiteral(")"));
    }

    // Lines always go under store 0001; qty and price are text, so a test can give negative or
    // empty values.
    void addLine(const QString& orderno, int listno, const QString& item, const QString& qty,
                 const QString& price, const QString& remark = QString()) const {
        cntr(QStringLiteral(
                 "insert into po_i (storeid, orderno, listno, itemname, qty, price, remark) "
                 "values (") +
             QStringList{QStringLiteral("'0001'"), literal(orderno), QString::number(listno),
                         literal(item), literal(qty), literal(price), literal(remark)}
                 .join(QStringLiteral(", ")) +
             QStringLiteral(")"));
    }

    // The clock and the batch name of a new export run.
    void run(const QDateTime& start) {
        clock.set(start);
        setBatchName(start);
    }
    // Each run packs into data/OR/<batch name>, so a new batch name from run gives a new archive.
    QString archive() const { return joinPath(data, QStringLiteral("OR/") + batchName()); }
    // Decodes the archived entry from Code Page 950 and splits it into lines at CRLF, dropping
    // empty ones.
    QStringList archivedLines(const QString& name) const {
        return fromCp950(archivedBytes(archive(), name))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Each row comes back as sendflag|sendtime, so a plain | means the order was never marked
    // sent.
    QStringList marks(const QString& orderno) const {
        return cntrRows(QStringLiteral("select sendflag, sendtime from po_h where orderno = '") +
                        orderno + QStringLiteral("'"));
    }

    // Matches the first run set in prepare; run moves it.
    TestClock clock{QDateTime(QDate(2024, 5, 3), QTime(10, 15))};
};

// PO1 has no discount, which counts as 100: 2 × 50 = 100. PO2 at discount 90 gives 3 × 35 × 0.9 =
// 94.5, rounded half up to 95. PO3 at 50 gives 21 × 0.5 = 10.5, rounded to 11. 無碼品 has no menu
// code, so its line gets 0000 and keeps its negative quantity.
TEST_F(OrderFileTest, WritesHeadersAndLinesWithHalfUpRoundings) {
    Order a = order(QStringLiteral("0001"), QStringLiteral("PO1"));
    addOrder(a);
    addLine(QStringLiteral("PO1"), 1, QStringLiteral("雞腿飯"), QStringLiteral("2"),
            QStringLiteral("50"), QStringLiteral("不辣"));
    addLine(QStringLiteral("PO1"), 2, QStringLiteral("無碼品"), QStringLiteral("-1"),
            QStringLiteral("100"));
    Order b = order(QStringLiteral("0001"), QStringLiteral("PO2"));
    b.discount = QStringLiteral("90");
    addOrder(b);
    addLine(QStringLiteral("PO2"), 1, QStringLiteral("排骨飯"), QStringLiteral("3"),
            QStringLiteral("35"));
    Order c = order(QStringLiteral("0001"), QStringLiteral("PO3"));
    c.discount = QStringLiteral("50");
    c.shipDate = QStringLiteral("2024-05-10");
    addOrder(c);
    addLine(QStringLiteral("PO3"), 1, QStringLiteral("雞腿飯"), QStringLiteral("1"),
            QStringLiteral("21"));
    // Ships a day before the run, so it stays out of the file and unmarked.
    Order past = order(QStringLiteral("0001"), QStringLiteral("PO4"));
    past.shipDate = QStringLiteral("2024-05-02");
    addOrder(past);
    Order storeOrder = order(QStringLiteral("0001"), QStringLiteral("PO5"));
    storeOrder.orderType = QStringLiteral("1");
    addOrder(storeOrder);

    GenPOFile();

    // The file date loses its seconds: 2024-05-01 12:30:45 becomes 202405011230.
    const QString head = QStringLiteral("||V1||王小明||202405011230||");
    const QString tail =
        QStringLiteral("||李四||0912345678||台北市||250.5||250.5||0||0||0||0||0||0||備註||S");
    // The file name joins S1, the run date 240503 and sequence 01. Ship date and ship time make
    // 202405031430, and term N gives kind 16 with a blank shipping store.
    EXPECT_EQ(archivedLines(QStringLiteral("POS124050301.txt")),
              QStringList({QStringLiteral("H||S1||PO1") + head +
                               QStringLiteral("202405031430||1||2||16|| ") + tail,
                           QStringLiteral("D||1||A100|| ||2||50|| ||100||100||5||0||不辣"),
                           QStringLiteral("D||2||0000|| ||-1||100|| ||100||-100||-5||0||"),
                           QStringLiteral("H||S1||PO2") + head +
                               QStringLiteral("202405031430||1||2||16|| ") + tail,
                           QStringLiteral("D||1||B200|| ||3||35|| ||90||95||5||0||"),
                           QStringLiteral("H||S1||PO3") + head +
                               QStringLiteral("202405101430||1||2||16|| ") + tail,
                           QStringLiteral("D||1||A100|| ||1||21|| ||50||11||1||0||")}));
    // Only the archive holds the file; none is left in the data folder.
    EXPECT_FALSE(QFile::exists(joinPath(data, QStringLiteral("POS124050301.txt"))));
    EXPECT_EQ(
        log.messages(QStringLiteral("訂單轉出")),
        QStringList({QStringLiteral("已處理2024/05/03之後的客戶訂單:0001 共轉出訂單筆數:3")}));
    // Each exported order is marked with its upddate as sendflag and the run's minute as sendtime.
    for (const char* orderno : {"PO1", "PO2", "PO3"})
        EXPECT_EQ(marks(QString::fromLatin1(orderno)),
                  QStringList({QStringLiteral("2024/05/02 09:00:00|202405031015")}))
            << orderno;
    EXPECT_EQ(marks(QStringLiteral("PO4")), QStringList({QStringLiteral("|")}));
    EXPECT_EQ(marks(QStringLiteral("PO5")), QStringList({QStringLiteral("|")}));
}

// Terms 2, 3 and N set the kind and blank the shipping store, while 1 and 4 keep their number as
// kind with the order's store. Terms 7 and 8 take their store from the ShipTerm code; 8 points at
// 0009, which has no StoreNo code, so S512 is used. Term 9, lowercase n and an empty term fall
// back to kind 1 and store S1.
TEST_F(OrderFileTest, ShippingTermsGiveKindAndShippingStore) {
    const struct {
        const char* term;
        const char* kind;
        const char* store;
    } cases[] = {{"2", "2", " "},  {"3", "3", " "},  {"N", "16", " "},   {"1", "1", "S1"},
                 {"4", "4", "S1"}, {"7", "1", "S2"}, {"8", "1", "S512"}, {"9", "1", "S1"},
                 {"n", "1", "S1"}, {"", "1", "S1"}};
    for (const auto& c : cases) {
        // The term in the order number keeps the orders apart; the empty term gives plain T.
        Order o = order(QStringLiteral("0001"), QStringLiteral("T") + QString::fromLatin1(c.term));
        o.shipTerm = QString::fromLatin1(c.term);
        addOrder(o);
    }
    GenPOFile();
    QHash<QString, QString> found;
    for (const QString& line : archivedLines(QStringLiteral("POS124050301.txt"))) {
        const QStringList f = line.split(QStringLiteral("||"));
        // No lines were added, so every archived line is a header, and its fields 9 and 10 are the
        // kind and the shipping store.
        found[f.value(2)] = f.value(9) + QLatin1Char('|') + f.value(10);
    }
    for (const auto& c : cases)
        EXPECT_EQ(found.value(QStringLiteral("T") + QString::fromLatin1(c.term)),
                  QString::fromLatin1(c.kind) + QLatin1Char('|') + QString::fromLatin1(c.store))
            << "term '" << c.term << "'";
}

// Each case is its own store, so its count shows in a log line of its own. D1 and D2 show that,
// with no upddate, a sendtime alone counts as sent. D6 and D7 differ only in sendflag: one equal
// to upddate without a sendtime still exports, a later one does not. D8's older sendflag exports
// despite a sendtime.
TEST_F(OrderFileTest, AnOrderIsExportedUntilItsChangeHasBeenSent) {
    const struct {
        const char* store;
        const char* updDate;
        const char* sendFlag;
        const char* sendTime;
        int exported;
    } cases[] = {
        {"D1", "", "", "", 1},
        {"D2", "", "", "202405010000", 0},
        {"D3", "2024-05-02 10:00:00", "", "", 1},
        {"D4", "2024-05-02 10:00:00", "", "202405010000", 1},
        {"D5", "2024-05-02 10:00:00", "2024-05-02 10:00:00", "202405021000", 0},
        {"D6", "2024-05-02 10:00:00", "2024-05-02 10:00:00", "", 1},
        {"D7", "2024-05-02 10:00:00", "2024-05-02 11:00:00", "", 0},
        {"D8", "2024-05-02 10:00:00", "2024-05-01 10:00:00", "202405010000", 1},
    };
    for (const auto& c : cases) {
        Order o = order(QString::fromLatin1(c.store),
                        QString::fromLatin1(c.store) + QStringLiteral("-1"));
        o.updDate = QString::fromLatin1(c.updDate);
        o.sendFlag = QString::fromLatin1(c.sendFlag);
        o.sendTime = QString::fromLatin1(c.sendTime);
        addOrder(o);
    }
    GenPOFile();
    const QStringList messages = log.messages(QStringLiteral("訂單轉出"));
    for (const auto& c : cases)
        EXPECT_TRUE(messages.contains(
            QStringLiteral("已處理2024/05/03之後的客戶訂單:") + QString::fromLatin1(c.store) +
            QStringLiteral(" 共轉出訂單筆數:") + QString::number(c.exported)))
            << c.store;
}

// Eight stamps and seven commas make 103 characters, and appending ,202405031015 makes 116. So the
// first 16 characters go and the list starts at 401010002, while the sendflag is replaced by the
// upddate.
TEST_F(OrderFileTest, SendTimeKeepsItsLastHundredCharacters) {
    Order o = order(QStringLiteral("0001"), QStringLiteral("PO1"));
    o.sendTime = QStringLiteral("202401010001,202401010002,202401010003,202401010004,"
                                "202401010005,202401010006,202401010007,202401010008");
    o.sendFlag = QStringLiteral("2024-05-01 09:00:00");
    addOrder(o);
    GenPOFile();
    EXPECT_EQ(marks(QStringLiteral("PO1")),
              QStringList({QStringLiteral("2024/05/02 09:00:00|401010002,202401010003,"
                                          "202401010004,202401010005,202401010006,202401010007,"
                                          "202401010008,202405031015")}));
}

// The 10:15:40 run falls in the minute already in sendtime, so it exports the changed order but
// leaves its marks. The 10:16 run then sends it again and records 10:15:30 and 202405031016, and
// the 10:17 run finds nothing to send.
TEST_F(OrderFileTest, AChangeWithinTheMinuteOfItsExportIsSentByTheNextRun) {
    addOrder(order(QStringLiteral("0001"), QStringLiteral("PO1")));
    const QString counted = QStringLiteral("已處理2024/05/03之後的客戶訂單:0001 共轉出訂單筆數:");
    const struct {
        QTime start;
        const char* changeTo;
        int exported;
        const char* marksAfter;
    } runs[] = {
        {QTime(10, 15), "", 1, "2024/05/02 09:00:00|202405031015"},
        {QTime(10, 15, 40), "2024-05-03 10:15:30", 1, "2024/05/02 09:00:00|202405031015"},
        {QTime(10, 16), "", 1, "2024/05/03 10:15:30|202405031015,202405031016"},
        {QTime(10, 17), "", 0, "2024/05/03 10:15:30|202405031015,202405031016"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.start.toString().toStdString());
        if (*r.changeTo)
            cntr(QStringLiteral("update po_h set upddate = '") + QString::fromLatin1(r.changeTo) +
                 QStringLiteral("'"));
        run(QDateTime(QDate(2024, 5, 3), r.start));
        // Clears the log so each run's count is read alone.
        log.entries.clear();
        GenPOFile();
        EXPECT_EQ(log.messages(QStringLiteral("訂單轉出")),
                  QStringList({counted + QString::number(r.exported)}));
        EXPECT_EQ(marks(QStringLiteral("PO1")), QStringList({QString::fromUtf8(r.marksAfter)}));
    }
}

// X1 and X2 have no StoreNo code and 0003 has an empty description, so all three write under S512,
// numbered 01 to 03 in one archive.
TEST_F(OrderFileTest, StoresWithoutStoreNumberGetNumberedFilesInOneArchive) {
    for (const char* store : {"X1", "X2", "0003"}) {
        Order o =
            order(QString::fromLatin1(store), QString::fromLatin1(store) + QStringLiteral("-1"));
        addOrder(o);
    }
    GenPOFile();
    const QStringList names = archiveEntries(archive());
    ASSERT_EQ(names, QStringList({QStringLiteral("POS51224050301.txt"),
                                  QStringLiteral("POS51224050302.txt"),
                                  QStringLiteral("POS51224050303.txt")}));
    QStringList orders;
    for (const QString& name : names)
        for (const QString& line : archivedLines(name)) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("H||S512||"))) << line.toStdString();
            orders.append(line.split(QStringLiteral("||")).value(2));
        }
    // Sorted because the test does not fix which store gets which number.
    orders.sort();
    EXPECT_EQ(orders, QStringList({QStringLiteral("0003-1"), QStringLiteral("X1-1"),
                                   QStringLiteral("X2-1")}));

    // A later run has an archive of its own and starts again at 01.
    cntr(QStringLiteral("update po_h set upddate = '2024-05-03 11:00:00' "
                        "where storeid = 'X2'"));
    // Only X2 changed since the first run, so the new archive holds one file numbered 01.
    run(QDateTime(QDate(2024, 5, 3), QTime(11, 30)));
    GenPOFile();
    EXPECT_EQ(archiveEntries(archive()), QStringList({QStringLiteral("POS51224050301.txt")}));
}

// A sendflag equal to upddate plus a sendtime marks the order sent; with nothing to export, not
// even the OR folder is made.
TEST_F(OrderFileTest, AStoreWithEverythingSentWritesNoFile) {
    Order o = order(QStringLiteral("0001"), QStringLiteral("PO1"));
    o.sendFlag = o.updDate;
    o.sendTime = QStringLiteral("202405020900");
    addOrder(o);
    GenPOFile();
    EXPECT_EQ(
        log.messages(QStringLiteral("訂單轉出")),
        QStringList({QStringLiteral("已處理2024/05/03之後的客戶訂單:0001 共轉出訂單筆數:0")}));
    EXPECT_FALSE(QFile::exists(joinPath(data, QStringLiteral("POS124050301.txt"))));
    EXPECT_FALSE(QFile::exists(joinPath(data, QStringLiteral("OR"))));
}

// The given date replaces the run's day as the earliest ship date, while the archive still takes
// its name from the run.
TEST_F(OrderFileTest, AGivenDateSelectsOrdersFromThatDayOn) {
    Order o = order(QStringLiteral("0001"), QStringLiteral("PO1"));
    o.shipDate = QStringLiteral("2024-04-30");
    addOrder(o);
    GenPOFile(QStringLiteral("2024/04/30"));
    EXPECT_EQ(
        log.messages(QStringLiteral("訂單轉出")),
        QStringList({QStringLiteral("已處理2024/04/30之後的客戶訂單:0001 共轉出訂單筆數:1")}));
    EXPECT_EQ(archiveEntries(archive()), QStringList({QStringLiteral("POS124050301.txt")}));
}

TEST_F(OrderFileTest, OrdersOfFilesThatCannotBePackedStayUnsent) {
    addOrder(order(QStringLiteral("0001"), QStringLiteral("PO1")));
    addLine(QStringLiteral("PO1"), 1, QStringLiteral("雞腿飯"), QStringLiteral("2"),
            QStringLiteral("50"));
    addOrder(order(QStringLiteral("0002"), QStringLiteral("PO2")));
    // The zip tool script exits with 2, so packing fails.
    writeZipToolScript(folder.path(), QStringLiteral("exit 2\n"));
    // Counts only the failures of this run.
    resetRunFailures();
    GenPOFile();
    // Neither order is marked, and neither an archive nor a text file remains.
    EXPECT_EQ(marks(QStringLiteral("PO1")), QStringList({QStringLiteral("|")}));
    EXPECT_EQ(marks(QStringLiteral("PO2")), QStringList({QStringLiteral("|")}));
    EXPECT_FALSE(QFile::exists(archive()));
    // Nothing waits in the data folder: the next run writes the orders again.
    EXPECT_EQ(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList());
    EXPECT_GT(runFailures(), 0);

    // With the real tool back, a run a minute later packs both stores. PO1's file holds its header
    // and one line, and PO1 carries the new minute.
    ASSERT_TRUE(linkZipTool(folder.path()));
    run(QDateTime(QDate(2024, 5, 3), QTime(10, 16)));
    GenPOFile();
    EXPECT_EQ(archiveEntries(archive()), QStringList({QStringLiteral("POS124050301.txt"),
                                                      QStringLiteral("POS224050301.txt")}));
    EXPECT_EQ(archivedLines(QStringLiteral("POS124050301.txt")).size(), 2);
    EXPECT_EQ(marks(QStringLiteral("PO1")),
              QStringList({QStringLiteral("2024/05/02 09:00:00|202405031016")}));
}

// The window lets the operator change item codes while the orders are written: those changes
// run on the head-office connection, apart from the orders' marks.
TEST_F(OrderFileTest, AnItemCodeChangedDuringTheRunStaysWhenThePackFails) {
    addOrder(order(QStringLiteral("0001"), QStringLiteral("PO1")));
    addLine(QStringLiteral("PO1"), 1, QStringLiteral("雞腿飯"), QStringLiteral("2"),
            QStringLiteral("50"));
    addOrder(order(QStringLiteral("0002"), QStringLiteral("PO2")));
    writeZipToolScript(folder.path(), QStringLiteral("exit 2\n"));
    // Stays -1 if the timer never fires inside the run.
    int changed = -1;
    // Runs at the first chance the run gives the window, after the first order was marked.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(insideLetEventsRun());
        changed = setItemCode(QStringLiteral("排骨飯"), QStringLiteral("B999"));
    });
    GenPOFile();
    // One menu row changes, and the change stays although the pack fails and the orders are left
    // unsent.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(cntrRows(QStringLiteral("select itemcode from menuitem where itemname = '排骨飯'")),
              QStringList({QStringLiteral("B999")}));
    EXPECT_EQ(marks(QStringLiteral("PO1")), QStringList({QStringLiteral("|")}));
    EXPECT_EQ(marks(QStringLiteral("PO2")), QStringList({QStringLiteral("|")}));
    EXPECT_FALSE(QFile::exists(archive()));
}

TEST_F(OrderFileTest, AFailingItemCodeImportDuringTheRunLeavesTheOrdersSent) {
    addOrder(order(QStringLiteral("0001"), QStringLiteral("PO1")));
    addLine(QStringLiteral("PO1"), 1, QStringLiteral("雞腿飯"), QStringLiteral("2"),
            QStringLiteral("50"));
    addOrder(order(QStringLiteral("0002"), QStringLiteral("PO2")));
    // The second code is longer than the column: its update fails on the server.
    const QString codes = folder.file(QStringLiteral("codes.csv"));
    writeBytes(codes, toCp950(QStringLiteral("品名,代碼\r\n排骨飯,B7\r\n雞腿飯,") +
                              QString(30, QLatin1Char('9')) + QStringLiteral("\r\n")));
    bool imported = true;
    // Fires when the run first lets events through, as an import started from the window would.
    QTimer::singleShot(0, [&] { imported = ImportItemData(codes); });
    resetRunFailures();
    GenPOFile();
    // The import reports failure, yet the first row's code B7 is kept. The run still packs and
    // marks both orders, with no failure counted.
    EXPECT_FALSE(imported);
    EXPECT_EQ(cntrRows(QStringLiteral("select itemcode from menuitem where itemname = '排骨飯'")),
              QStringList({QStringLiteral("B7")}));
    EXPECT_EQ(archiveEntries(archive()), QStringList({QStringLiteral("POS124050301.txt"),
                                                      QStringLiteral("POS224050301.txt")}));
    for (const char* orderno : {"PO1", "PO2"})
        EXPECT_EQ(marks(QString::fromLatin1(orderno)),
                  QStringList({QStringLiteral("2024/05/02 09:00:00|202405031015")}))
            << orderno;
    EXPECT_EQ(runFailures(), 0);
}

// What was typed at the till for a customer stays in its field: a line break becomes a space,
// and "|" that would run into the separator become "｜". The order is exported and sent.
TEST_F(OrderFileTest, TypedTextKeepsToOneLineAndClearOfTheSeparator) {
    addOrder(order(QStringLiteral("0001"), QStringLiteral("PO1")));
    addLine(QStringLiteral("PO1"), 1, QStringLiteral("雞腿飯"), QStringLiteral("1"),
            QStringLiteral("50"), QStringLiteral("不辣\n少飯|"));
    // E'' strings turn \\r\\n and \\r into CR LF and a lone CR. A single | inside a field stays,
    // as in the phone number. A pair, or one at either end, becomes ｜, since it would join the ||
    // around it.
    cntr(QStringLiteral("update po_h set custname = E'王\\r\\n小明', shipcustname = '李||四', "
                        "shiptel1 = '0912|345', shipaddr = E'台北市\\r信義區', remark = '|備註'"));
    GenPOFile();
    // Each line break, CRLF or a lone CR, becomes one space: 王 小明, 台北市 信義區, 不辣 少飯.
    EXPECT_EQ(archivedLines(QStringLiteral("POS124050301.txt")),
              QStringList({QStringLiteral("H||S1||PO1||V1||王 小明||202405011230||"
                                          "202405031430||1||2||16|| ||李｜｜四||0912|345||"
                                          "台北市 信義區||250.5||250.5||0||0||0||0||0||0||"
                                          "｜備註||S"),
                           QStringLiteral("D||1||A100|| ||1||50|| ||100||50||2||0||不辣 少飯｜")}));
    EXPECT_EQ(marks(QStringLiteral("PO1")),
              QStringList({QStringLiteral("2024/05/02 09:00:00|202405031015")}));
}

// A failure packs the orders the store's file holds whole and leaves the failing order out
// of it, unsent: a header without its lines would reach the ERP as a smaller order.
TEST_F(OrderFileTest, AFailurePacksTheWholeOrdersBeforeItAndLeavesTheOrderUnsent) {
    const struct {
        const char* what;
        const char* breaks; // run after the two orders are in
        QStringList packed; // the lines of the store's file
        QStringList sent;   // the orders marked sent
        const char* reason; // in the error log
    } cases[] = {
        {"a menu code holding the separator on the second order's line",
         "update menuitem set itemcode = 'B||2' where itemname = '排骨飯'",
         {"D||1||A100|| ||1||50|| ||100||50||2||0||"},
         {"PO1"},
         "品項[排骨飯]的代碼[B||2]含有欄位分隔符號||或換行"},
        {"the order lines cannot be read", "drop table po_i", {}, {}, "(GenPOFile)"},
    };
    // Each case runs in its own minute, so it gets its own batch and archive.
    int minute = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(QDateTime(QDate(2024, 5, 3), QTime(10, minute++)));
        log.entries.clear();
        // Undoes the previous case, including the menu code the first case breaks.
        cntr(QStringLiteral("delete from po_h; delete from po_i; "
                            "update menuitem set itemcode = 'B200' where itemname = '排骨飯'"));
        addOrder(order(QStringLiteral("0001"), QStringLiteral("PO1")));
        addLine(QStringLiteral("PO1"), 1, QStringLiteral("雞腿飯"), QStringLiteral("1"),
                QStringLiteral("50"));
        addOrder(order(QStringLiteral("0001"), QStringLiteral("PO2")));
        addLine(QStringLiteral("PO2"), 1, QStringLiteral("排骨飯"), QStringLiteral("1"),
                QStringLiteral("35"));
        cntr(QString::fromUtf8(c.breaks));
        // Removes the error file so only this run's reasons are read.
        QFile::remove(globals().ErrFile);
        GenPOFile();
        const QStringList lines = archivedLines(QStringLiteral("POS124050301.txt"));
        // A packed file holds the PO1 header and its lines; with nothing packed there is no file
        // at all.
        ASSERT_EQ(lines.size(), c.packed.isEmpty() ? 0 : c.packed.size() + 1);
        if (!lines.isEmpty()) {
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("H||S1||PO1||")));
            EXPECT_EQ(lines.mid(1), c.packed);
        }
        // A row other than a plain | means the order was marked sent.
        for (const QString orderno : {QStringLiteral("PO1"), QStringLiteral("PO2")})
            EXPECT_EQ(marks(orderno) != QStringList({QStringLiteral("|")}),
                      c.sent.contains(orderno))
                << orderno.toStdString();
        const QString errors = fromCp950(readBytes(globals().ErrFile));
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.reason))) << errors.toStdString();
        // A failed run logs no count.
        EXPECT_TRUE(log.messages(QStringLiteral("訂單轉出")).isEmpty());
    }
}

} // namespace
