/*
 * Drives reExportDate against PostgreSQL databases. prepare() builds two stores and runs the
 * night's cycle through Service::ServiceWorking under a fixed clock. It then checks the export
 * log, pauses the service and clears the recorded log, status and run-failure count, so each test
 * body sees only its own re-export. Each test calls reExport, which pins the clock to a later time
 * so the re-export packs into a batch of its own. It then checks the export-log rows, the files in
 * each type folder's archive, the text and operator logs, and the JobOutcome the window would
 * show.
 */
#include "ArchiveReader.h"
#include "PgProgramFolder.h"
#include "TestClock.h"
#include "common/JobOutcome.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "service/ReExport.h"
#include "service/Service.h"

#include <QDir>

namespace {

// The day every re-export asks for unless a test passes another; S01's 2 May is exported by the
// night too but never redone.
const QDate kDay(2024, 5, 1);
// Archive names follow the clock as yyMMddHHmmss: kNight gives kNightBatch and kLater gives
// kLaterBatch, so the re-export never writes into the night's archives.
const QDateTime kNight(QDate(2024, 5, 3), QTime(5, 0, 0));
const QDateTime kLater(QDate(2024, 5, 3), QTime(10, 30, 0));
const QString kNightBatch = QStringLiteral("240503050000.zip");
const QString kLaterBatch = QStringLiteral("240503103000.zip");
// The status every test expects when a run returns false, that is when not every store day could
// be done.
const QString kUndone = QStringLiteral("轉檔未完成,請看錯誤記錄檔");

// Two stores whose 1 May was exported by the night's cycle: a sale in S01's own database,
// production counts of both in the head office, and S01's 2 May as well.
class ReExportTest : public PgProgramFolder {
  protected:
    // Each store database is recreated before the store table points S01 at db01 and S02 at db02.
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        recreateDatabase(QStringLiteral("db02"));
        service.cmdStart_Click();
        ASSERT_TRUE(service.isRunning());
        // m_check holds the three store days the cycle finds; the erpLog check below expects
        // exactly one row for each.
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values "
            "('S01', 'db01', '1', 1), ('S02', 'db02', '1', 2);"
            "insert into m_check (storeid, opdate) values "
            "('S01', '2024-05-01'), ('S01', '2024-05-02'), ('S02', '2024-05-01');"
            "insert into menuitem (itemname, itemcode) values ('雞腿飯', 'A100');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-01', 'S01', '雞腿飯', 5), ('2024-05-01', 'S02', '排骨飯', 3), "
            "('2024-05-02', 'S01', '雞腿飯', 6)"));
        // Only db01 gets a check, so only S01's day yields an SA file, while both stores get a KF
        // file.
        psql(QStringLiteral("db01"),
             QStringLiteral(
                 "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount,"
                 " billtime, payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax,"
                 " shiftid, userid, posid, vipno, delmark) values ('C001', '2024-05-01', 100,"
                 " 100, 0, 0, '14:25:36', 0, 0, 0, 0, 2, '', '1', 5, '1', '店長', '01', '', '');"
                 "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
                 " values ('C001', '雞腿飯', 100, 'N', 1, 100);"
                 "insert into menuitem (itemname, itemcode) values ('雞腿飯', 'A100');"));
        {
            // The clock is pinned only within this block, so the night's archives are named
            // kNightBatch.
            TestClock clock(kNight);
            service.ServiceWorking();
        }
        // Each store day has export count 1 after the night; a re-export raises the count of just
        // the days it redoes.
        ASSERT_EQ(erpLog(), QStringList({QStringLiteral("S01|2024/05/01|OK|1"),
                                         QStringLiteral("S01|2024/05/02|OK|1"),
                                         QStringLiteral("S02|2024/05/01|OK|1")}));
        // The operator paused the service before the re-export.
        service.cmdStop_Click();
        // Cleared so each test's log and status checks see only what the re-export wrote.
        log.entries.clear();
        log.status.clear();
        // Reset so runFailures() counts only failures of the re-export.
        resetRunFailures();
    }
    // An empty storeID means all stores. ordersOnly writes the orders file alone. The return is
    // false when the run did not finish everything, and told gets the window's status and box
    // text.
    bool reExport(const QString& storeID, bool ordersOnly = false, const QDate& day = kDay) {
        TestClock clock(kLater);
        return reExportDate(day, storeID, ordersOnly, &told);
    }
    // Rows come back as "storeid|opdate|remark|exportcount", with the date written yyyy/MM/dd.
    QStringList erpLog() const {
        return cntrRows(QStringLiteral(
            "select storeid, opdate, remark, exportcount from erplog order by storeid, opdate"));
    }
    // type folder/file name of every file packed into batch, sorted.
    QStringList packed(const QString& batch) const {
        QStringList found;
        // Every type folder under data is looked in; folders without an archive named batch add
        // nothing.
        for (const QString& type : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString archive = joinPath(joinPath(data, type), batch);
            if (QFile::exists(archive))
                for (const QString& name : archiveEntries(archive))
                    found.append(type + u'/' + name);
        }
        // Sorted so comparisons don't depend on directory or archive entry order.
        found.sort();
        return found;
    }
    QByteArray packedBytes(const QString& batch, const QString& typeAndName) const {
        // The text before the first slash picks the type folder; the rest names the entry inside
        // that folder's archive.
        const QString type = typeAndName.section(u'/', 0, 0);
        return archivedBytes(joinPath(joinPath(data, type), batch),
                             typeAndName.section(u'/', 1));
    }

    Service service;
    JobOutcome told; // what the window shows at the end
};

// Both 1 May days go to export count 2 while S01's 2 May stays at 1.
TEST_F(ReExportTest, AllStoresExportTheDayAgainIntoArchivesOfTheirOwnWithTheNightsBytes) {
    ASSERT_TRUE(reExport(QString()));

    EXPECT_EQ(erpLog(), QStringList({QStringLiteral("S01|2024/05/01|OK|2"),
                                     QStringLiteral("S01|2024/05/02|OK|1"),
                                     QStringLiteral("S02|2024/05/01|OK|2")}));
    const QStringList again = packed(kLaterBatch);
    EXPECT_EQ(again, QStringList({QStringLiteral("KF/POKFdb0124050101.txt"),
                                  QStringLiteral("KF/POKFdb0224050101.txt"),
                                  QStringLiteral("SA/TXdb0124050101.txt")}));
    const QStringList night = packed(kNightBatch);
    for (const QString& file : again) {
        SCOPED_TRACE(file.toStdString());
        // Each re-exported file must also be in the night's batch, be non-empty and carry exactly
        // the night's bytes.
        ASSERT_TRUE(night.contains(file));
        const QByteArray bytes = packedBytes(kLaterBatch, file);
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(bytes, packedBytes(kNightBatch, file));
    }
    // The night's archives are left as they were.
    EXPECT_EQ(night.size(), 4);
    // No loose .txt file stays in data: everything written ends up packed.
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());

    // Both statements share this window, from midnight of kDay to the next midnight, which also
    // leaves the head-office test store out.
    const QString where = QStringLiteral(" where opdate >= '2024/05/01 00:00:00' and opdate < "
                                         "'2024/05/02 00:00:00' and storeid <> '總部測試' ");
    // The update blanks the remark of every row in the window, so the select that follows, for
    // remarks other than OK, finds each of those store days.
    EXPECT_TRUE(textLog().contains(QStringLiteral("update ERPLog set  Remark = '' ") + where +
                                   QStringLiteral("\r\n")));
    EXPECT_TRUE(textLog().contains(QStringLiteral("select distinct opdate , storeid from ERPLog ") +
                                   where + QStringLiteral(" and Remark <> 'OK'  order by opdate ")));
    // Sorted because the order in which stores are exported is not checked.
    QStringList exported = log.messages(QStringLiteral("資料轉出"));
    exported.sort();
    EXPECT_EQ(exported, QStringList({QStringLiteral("已轉出S01-2024/05/01 的資料"),
                                     QStringLiteral("已轉出S02-2024/05/01 的資料")}));
    // How many store days there were, in the operator log and on the status line.
    EXPECT_EQ(log.count(QStringLiteral("系統"),
                        QStringLiteral("重轉2024/05/01全部分店的資料完成:找到2個分店營業日,"
                                       "已轉出2個")),
              1);
    // The status carries two counts: store days found and store days exported, here 2 and 2.
    EXPECT_EQ(told.status, QStringLiteral("轉檔完成:找到2個分店營業日,已轉出2個"));
    // An empty box means the window shows no message box after a complete run.
    EXPECT_EQ(told.box, QString());
    EXPECT_EQ(runFailures(), 0);
}

// Naming one store swaps the test-store exclusion for storeid = 'S02', so S01's rows and files
// stay as the night left them.
TEST_F(ReExportTest, OneStoreLeavesTheOthersAlone) {
    ASSERT_TRUE(reExport(QStringLiteral("S02")));
    EXPECT_EQ(erpLog(), QStringList({QStringLiteral("S01|2024/05/01|OK|1"),
                                     QStringLiteral("S01|2024/05/02|OK|1"),
                                     QStringLiteral("S02|2024/05/01|OK|2")}));
    EXPECT_EQ(packed(kLaterBatch), QStringList({QStringLiteral("KF/POKFdb0224050101.txt")}));
    EXPECT_TRUE(textLog().contains(QStringLiteral(
        "update ERPLog set  Remark = ''  where opdate >= '2024/05/01 00:00:00' and opdate < "
        "'2024/05/02 00:00:00' and storeid = 'S02'")));
    EXPECT_EQ(told.status, QStringLiteral("轉檔完成:找到1個分店營業日,已轉出1個"));
}

// Orders are picked by ship date after the day: PO1 ships 2 May and is sent, PO0 ships 30 April
// and is not. Though S02 is the store asked for, it is S01's order that is sent.
TEST_F(ReExportTest, OrdersOnlyWritesTheOrderFileAndChangesNoExportLogRow) {
    cntr(QStringLiteral(
        "insert into po_h (storeid, orderno, shipdate, ordertype, upddate, filedate) values "
        "('S01', 'PO1', '2024-05-02', '2', '2024-04-30 09:00:00', '2024-04-30 09:00:00'),"
        "('S01', 'PO0', '2024-04-30', '2', '2024-04-29 09:00:00', '2024-04-29 09:00:00')"));
    // All export-log columns are snapshotted, so any changed row, count or remark would show.
    const QStringList before = cntrRows(QStringLiteral("select * from erplog order by rno"));

    ASSERT_TRUE(reExport(QStringLiteral("S02"), true));

    EXPECT_EQ(cntrRows(QStringLiteral("select * from erplog order by rno")), before);
    EXPECT_EQ(packed(kLaterBatch), QStringList({QStringLiteral("OR/POS51224050301.txt")}));
    EXPECT_EQ(log.messages(QStringLiteral("訂單轉出")),
              QStringList({QStringLiteral("已處理2024/05/01之後的客戶訂單:S01 共轉出訂單筆數:1")}));
    EXPECT_TRUE(log.messages(QStringLiteral("資料轉出")).isEmpty());
    // Only the sent order gets a sendtime.
    EXPECT_EQ(cntrRows(QStringLiteral("select orderno from po_h where sendtime is not null")),
              QStringList({QStringLiteral("PO1")}));
    // Orders are no store days: nothing is counted.
    EXPECT_EQ(told.status, QStringLiteral("轉檔完成"));
}

TEST_F(ReExportTest, StoresThatCannotBeReachedAreSkippedWithTheirMessage) {
    // The login's own database, which a connection without a database name would open: an
    // empty CompNo must not export the day from there.
    recreateDatabase(QStringLiteral("IDSA"));
    // S03 names a database that doesn't exist, S04 has an empty CompNo, and S09 has an export-log
    // row but no store row.
    cntr(QStringLiteral(
        "insert into store (storeid, compno, zoneno, listno) values "
        "('S03', 'nosuchdb', '2', 1), ('S04', '', '2', 2);"
        "insert into erplog (storeid, opdate, exportcount, reccount, checkamt, remark) values "
        "('S03', '2024-05-01', 1, 0, 0, 'OK'), ('S04', '2024-05-01', 1, 0, 0, 'OK'),"
        "('S09', '2024-05-01', 1, 0, 0, 'OK')"));

    // Not everything was done: the run says so instead of "轉檔完成".
    EXPECT_FALSE(reExport(QString()));

    // Each message is logged once in the operator log, and the text log holds it twice.
    const struct {
        const char* message;
    } skipped[] = {{"無法連線到資料庫,分店:S03(nosuchdb) "},
                   {"無法連線到資料庫,分店:S04() "},
                   {"找不到分店資料,分店:S09"}};
    for (const auto& s : skipped) {
        const QString message = QString::fromUtf8(s.message);
        SCOPED_TRACE(message.toStdString());
        EXPECT_EQ(log.count(QStringLiteral("系統"), message), 1);
        EXPECT_EQ(textLog().count(message), 2); // the operator log's copy and its own line
    }
    // One failure per skipped store day: S03, S04 and S09.
    EXPECT_EQ(runFailures(), 3);
    // The reachable stores are still exported; the skipped days wait for the next night.
    EXPECT_EQ(cntrRows(QStringLiteral("select storeid, remark, exportcount from erplog "
                                      "where opdate = '2024-05-01' order by storeid")),
              QStringList({QStringLiteral("S01|OK|2"), QStringLiteral("S02|OK|2"),
                           QStringLiteral("S03||1"), QStringLiteral("S04||1"),
                           QStringLiteral("S09||1")}));
    EXPECT_EQ(told.status, kUndone);
    // The box adds the counts: five store days found, only S01's and S02's exported.
    EXPECT_EQ(told.box, kUndone + QStringLiteral("\n找到5個分店營業日,已轉出2個"));
    // Dropped from the postgres database, since PostgreSQL cannot drop the database a session is
    // connected to.
    psql(QStringLiteral("postgres"), QStringLiteral("drop database \"IDSA\""));
}

TEST_F(ReExportTest, AFailureEndsTheRunWithoutTheCompletionMessage) {
    // With no head-office connection, the run cannot start its work at all.
    headOffice().close();
    EXPECT_FALSE(reExport(QString()));
    // The operator reads why in words; the error log keeps the program's own text.
    EXPECT_EQ(told.status, kUndone);
    EXPECT_EQ(told.box, kUndone + QStringLiteral("\n沒有連線到資料庫,請先啟動服務"));
    // The error file is read as CP950 and names the routine where the run stopped.
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("cmdExportData_Click")));
}

// The head-office test store is never exported: an all-stores re-export leaves its day as
// it was, also when it has checks and an export-log row of that date.
TEST_F(ReExportTest, AllStoresLeaveTheHeadOfficeTestStoreOut) {
    // db03 gets a check, and the test store gets an export-log row and production counts, so the
    // test store has data of the day to leave out.
    recreateDatabase(QStringLiteral("db03"));
    cntr(QStringLiteral(
        "insert into store (storeid, compno, zoneno, listno) values ('總部測試', 'db03', '0', 1);"
        "insert into erplog (storeid, opdate, exportcount, reccount, checkamt, remark) values "
        "('總部測試', '2024-05-01', 0, 0, 0, '');"
        "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
        "('2024-05-01', '總部測試', '雞腿飯', 9)"));
    psql(QStringLiteral("db03"),
         QStringLiteral(
             "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount,"
             " billtime, payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax,"
             " shiftid, userid, posid, vipno, delmark) values ('T001', '2024-05-01', 50,"
             " 50, 0, 0, '10:00:00', 0, 0, 0, 0, 1, '', '1', 2, '1', '測試', '01', '', '');"
             "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
             " values ('T001', '雞腿飯', 50, 'N', 1, 50);"));
    const QString testStoreRow =
        QStringLiteral("select remark, exportcount from erplog where storeid = '總部測試'");
    const QStringList before = cntrRows(testStoreRow);

    ASSERT_TRUE(reExport(QString()));

    EXPECT_EQ(packed(kLaterBatch), QStringList({QStringLiteral("KF/POKFdb0124050101.txt"),
                                                QStringLiteral("KF/POKFdb0224050101.txt"),
                                                QStringLiteral("SA/TXdb0124050101.txt")}));
    EXPECT_EQ(cntrRows(testStoreRow), before);
    // Nothing about db03 reaches the text log during the run.
    EXPECT_FALSE(textLog().contains(QStringLiteral("db03")));
    EXPECT_EQ(told.status, QStringLiteral("轉檔完成:找到2個分店營業日,已轉出2個"));
}

// A date without data is done, and says that it found nothing, for one store as for all.
TEST_F(ReExportTest, ADateWithoutDataSaysThatNoStoreDayWasFound) {
    // No store has an m_check or export-log row for 1 April.
    const QDate empty(2024, 4, 1);
    for (const QString& store : {QString(), QStringLiteral("S01")}) {
        SCOPED_TRACE(store.toStdString());
        // Cleared per pass, since value(0) must be this pass's first system message.
        log.entries.clear();
        ASSERT_TRUE(reExport(store, false, empty));
        EXPECT_EQ(told.status, QStringLiteral("轉檔完成:找到0個分店營業日,已轉出0個"));
        EXPECT_EQ(log.messages(QStringLiteral("系統")).value(0),
                  QStringLiteral("重轉2024/04/01") +
                      (store.isEmpty() ? QStringLiteral("全部分店") : QStringLiteral("分店S01")) +
                      QStringLiteral("的資料完成:找到0個分店營業日,已轉出0個"));
    }
    // Neither pass packed anything, so no archive named kLaterBatch exists in any type folder.
    EXPECT_TRUE(packed(kLaterBatch).isEmpty());
}

} // namespace
