/*
 * Runs the service's daily cycle against the head-office tables queried through cntr and the store
 * databases db01 and db02, with the clock fixed by TestClock. After each cycle the tests check
 * what it left behind: ERPLog rows, typed log entries and the text log, archives under the data
 * folder, the stored last check time and the service's check-time signals. Before each test the
 * fixture recreates both store databases, records the two signals, starts the service and clears
 * the log. twoStores seeds a shared set of stores, business days and earlier ERPLog results.
 * Several tests run a second cycle a day later to show what the first left waiting, and the
 * looping tests reset the rows and files each case depends on before running it.
 */
#include "ArchiveReader.h"
#include "PgProgramFolder.h"
#include "PgQuery.h"
#include "TestClock.h"
#include "ZipCorpus.h"
#include "common/Ini.h"
#include "common/LastCheckTime.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "common/Packing.h"
#include "common/ZipCheck.h"
#include "service/ReExport.h"
#include "service/Service.h"

namespace {

// Text of the entry that closes a cycle; tests check it is the last log entry even when a store
// failed or no store exists.
const QString kDone = QStringLiteral("****本次作業完成****");

// One Service serves a whole test, so consecutive runCycle calls see the rows and files that
// earlier cycles left behind.
class DailyCycleTest : public PgProgramFolder {
  protected:
    // The signals are connected before cmdStart_Click so no emission is missed, and the log is
    // cleared after the start so the start's own entries do not shift the tests that index
    // log.entries from the end.
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        recreateDatabase(QStringLiteral("db02"));
        QObject::connect(&service, &Service::checkTimeChanged,
                         [this](const QString& t) { checkTimes.append(t); });
        QObject::connect(&service, &Service::lastCheckTimeChanged,
                         [this](const QString& t) { lastCheckTimes.append(t); });
        service.cmdStart_Click();
        ASSERT_TRUE(service.isRunning());
        log.entries.clear();
    }

    // Two stores with several business days, the head-office test store, and ERPLog rows
    // from earlier runs: one exported, one failed.
    void twoStores() {
        // S01 sorts before S02 by listno. S01 has its 2024-05-01 day twice in m_check and an old
        // 2023-12-31 day for the BeginDate cases. S02's 2024-04-29 day failed once (exportcount 1)
        // and its 2024-04-30 day was exported OK. The prodrpt row gives S01 production data on
        // 2024-05-02.
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values "
            "('S02', 'db02', '1', 2), ('S01', 'db01', '1', 1), ('總部測試', 'db01', '0', 0);"
            "insert into m_check (storeid, opdate) values "
            "('S01', '2023-12-31'), ('S01', '2024-05-01'), ('S01', '2024-05-01'), "
            "('S01', '2024-05-02'), ('S02', '2024-05-01'), ('總部測試', '2024-05-01');"
            "insert into erplog (storeid, opdate, lastdate, exportcount, reccount, checkamt, "
            "remark) "
            "values ('S02', '2024-04-29', '2024-04-30 05:00:00', 1, 0, 0, '轉檔錯誤'), "
            "('S02', '2024-04-30', '2024-05-01 05:00:00', 1, 0, 0, 'OK');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-02', 'S01', '雞腿飯', 5)"));
    }
    // lastdate and filedate are reduced to whether they are set, because filedate is the server's
    // own time of the insert and cannot be compared as a value; each row reads
    // store|day|remark|exportcount|tried-or-never|added-or-no time.
    QStringList erpLog() const {
        return cntrRows(QStringLiteral("select storeid, opdate, remark, exportcount, "
                                       "case when lastdate is null then 'never' else 'tried' end, "
                                       "case when filedate is null then 'no time' else 'added' end "
                                       "from erplog order by storeid, opdate"));
    }
    // The test clock holds the given start only for this one cycle, so every time the cycle
    // records (archive names, check times) comes from start.
    void runCycle(const QDateTime& start) {
        TestClock clock(start);
        service.ServiceWorking();
    }

    Service service;
    // Each value checkTimeChanged carried, in order.
    QStringList checkTimes;
    QStringList lastCheckTimes;
};

TEST_F(DailyCycleTest, ExportsEveryWaitingStoreDayOnce) {
    twoStores();
    // S03 names a database that does not exist, so its day is tried and fails; the po_h order for
    // S01 ends up in the KF archive.
    cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                        "('S03', 'nosuchdb', '2', 1);"
                        "insert into m_check (storeid, opdate) values ('S03', '2024-05-01');"
                        "insert into po_h (storeid, orderno, shipdate, ordertype, upddate) values "
                        "('S01', 'PO1', '2024-05-03', '2', '2024-05-02 09:00:00')"));
    // With BeginDate 2024/01/01, S01's 2023-12-31 day gets no ERPLog row at all, as the expected
    // rows below show.
    WriteIni(globals().IniFile, QStringLiteral("PARAM"), QStringLiteral("BeginDate"),
             QStringLiteral("2024/01/01"));
    // A UTF-16LE menu line; after the cycle it is found in menuitem with typeno 990.
    writeBytes(joinPath(data, QStringLiteral("WEPITEM.txt")),
               utf16le(QStringLiteral("M1||新菜||99\r\n")));

    // Archive names come from this start: 2024-05-03 05:00:03 gives 240503050003.
    runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0, 3)));

    // S01's doubled day gives one row. S02's failed 04-29 row is exported again, so exportcount
    // goes from 1 to 2, and it keeps its null filedate. S02's 04-30 row was OK and is left alone.
    // S03 and the head-office test store get rows with filedate set that are never tried.
    EXPECT_EQ(erpLog(), QStringList({
                            QStringLiteral("S01|2024/05/01|OK|1|tried|added"),
                            QStringLiteral("S01|2024/05/02|OK|1|tried|added"),
                            QStringLiteral("S02|2024/04/29|OK|2|tried|no time"),
                            QStringLiteral("S02|2024/04/30|OK|1|tried|no time"),
                            QStringLiteral("S02|2024/05/01|OK|1|tried|added"),
                            QStringLiteral("S03|2024/05/01||0|never|added"),
                            QStringLiteral("總部測試|2024/05/01||0|never|added"),
                        }));
    // The untouched OK row keeps its earlier lastdate, so the cycle does not rewrite rows it does
    // not export.
    EXPECT_EQ(cntrRows(QStringLiteral("select lastdate from erplog where opdate = '2024-04-30'")),
              QStringList({QStringLiteral("2024/05/01 05:00:00")}));
    // Stores in their order, S01's days oldest first.
    EXPECT_EQ(log.messages(QStringLiteral("資料轉出")),
              QStringList({QStringLiteral("已轉出S01-2024/05/01 的資料"),
                           QStringLiteral("已轉出S01-2024/05/02 的資料"),
                           QStringLiteral("已轉出S02-2024/04/29 的資料"),
                           QStringLiteral("已轉出S02-2024/05/01 的資料")}));
    // The trailing space is part of the expected message.
    const QString unreachable = QStringLiteral("無法連線到資料庫,分店:S03(nosuchdb) ");
    EXPECT_EQ(log.count(QStringLiteral("系統"), unreachable), 1);
    // The text log holds the message twice while the entry list holds it once; both counts are
    // fixed here.
    EXPECT_EQ(textLog().count(unreachable), 2);
    // The order archive is named by the cycle's start, like the other archives, and holds the one
    // order file.
    EXPECT_EQ(archiveEntries(joinPath(data, QStringLiteral("KF/240503050003.zip"))),
              QStringList({QStringLiteral("POKFdb0124050201.txt")}));
    EXPECT_EQ(log.messages(QStringLiteral("訂單轉出")),
              QStringList({
                  QStringLiteral("已處理2024/05/03之後的客戶訂單:S01 共轉出訂單筆數:1"),
              }));
    EXPECT_EQ(
        cntrRows(QStringLiteral("select itemcode, itemname from menuitem where typeno = 990")),
        QStringList({QStringLiteral("M1|新菜")}));
    // The last three entries come in a fixed order: sending starts, the unfinished count is
    // reported, then kDone.
    ASSERT_GE(log.entries.size(), 3);
    EXPECT_EQ(log.entries[log.entries.size() - 3].type, QStringLiteral("傳送資料"));
    EXPECT_EQ(log.entries[log.entries.size() - 3].message, QStringLiteral("開始傳送交易檔案"));
    // S03's day could not be exported: the run says so before its end.
    const QString undone = QStringLiteral("本次作業有1項未完成,下次重轉");
    EXPECT_EQ(log.entries[log.entries.size() - 2].type, QStringLiteral("系統"));
    EXPECT_EQ(log.entries[log.entries.size() - 2].message, undone);
    EXPECT_EQ(log.entries.last().type, QStringLiteral("系統"));
    EXPECT_EQ(log.entries.last().message, kDone);
    EXPECT_EQ(textLog().count(kDone), 2);

    // checkTime is set to the start when the cycle begins and cleared when it ends. The last check
    // time is set once and stored both where readLastCheckTime finds it and in liveSettings.
    EXPECT_EQ(checkTimes, QStringList({QStringLiteral("2024/05/03 05:00:03"), QString()}));
    EXPECT_EQ(lastCheckTimes, QStringList({QStringLiteral("2024/05/03 05:00:03")}));
    EXPECT_EQ(readLastCheckTime(), QStringLiteral("2024/05/03 05:00:03"));
    EXPECT_EQ(liveSettings().LastCheckTime, QStringLiteral("2024/05/03 05:00:03"));
    // After the cycle the service is idle and its timer interval is 1000 ms.
    EXPECT_FALSE(service.isBusy());
    EXPECT_EQ(service.timer1Interval(), 1000);

    // The next cycle finds nothing left to do for S01 and S02.
    log.entries.clear();
    // A day later every S01 and S02 day is OK, so nothing is exported, and the last check time
    // moves to the new start.
    runCycle(QDateTime(QDate(2024, 5, 4), QTime(5, 0)));
    EXPECT_EQ(log.messages(QStringLiteral("資料轉出")), QStringList());
    // Counted per cycle: S03's day again, not the total of the process.
    EXPECT_EQ(log.count(QStringLiteral("系統"), undone), 1);
    EXPECT_EQ(readLastCheckTime(), QStringLiteral("2024/05/04 05:00:00"));
}

// A damaged archive where the cycle packs (cut short by anything, refused by one of the two
// readers, empty) is found before anything is added to it: the store day on its list,
// recorded 'OK' by an earlier run, goes back to be exported, the archive is moved aside, and
// the cycle's files go into a new one.
TEST_F(DailyCycleTest, ADamagedArchiveWhereTheCyclePacksIsSetAsideAndItsDayGoesBack) {
    twoStores();
    // Gives S01 a check on 2024-05-02 in db01, so every case packs S01's transaction file into the
    // archive at sa.
    psql(QStringLiteral("db01"),
         QStringLiteral("insert into ocheck (checkno, opdate, checkamt, cashamt, service, "
                        "discount, billtime, payamt1, payamt2, payamt3, payamt4, custtotal, "
                        "remark, paytype, tax, shiftid, userid, posid, vipno, delmark) values "
                        "('C002', '2024-05-02', 100, 100, 0, 0, '14:25:36', 0, 0, 0, 0, 2, '', "
                        "'1', 5, '1', '店長', '01', '', '');"
                        "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) "
                        "values ('C002', '雞腿飯', 100, 'N', 1, 100)"));
    // This is the archive a cycle started at 05:00:03 packs into, so the planted file sits at the
    // exact path the cycle writes.
    const QString sa = joinPath(data, QStringLiteral("SA/240503050003.zip"));
    // A sound archive of 100 repeated lines; its first half is the cut-short case.
    const QByteArray whole = archiveBytes(QStringLiteral("TXdb0224043001.txt"),
                                          QByteArray("H||db02||sales\r\n").repeated(100));
    // Each case holds a name, the bytes to plant and the text the set-aside message must start
    // with; the zero-byte case's prefix stops at the opening parenthesis, so any reason after it
    // passes.
    QList<DamagedArchive> archives = archivesNoReaderMayTrust();
    archives.append({"cut short", whole.left(whole.size() / 2), "壓縮檔損壞(Not a zip archive)"});
    archives.append({"zero bytes", QByteArray(), "壓縮檔損壞("});
    const auto s02Day = [this] {
        return cntrRows(QStringLiteral("select remark from erplog where storeid = 'S02' "
                                       "and opdate = '2024-04-30'"));
    };
    for (const DamagedArchive& planted : std::as_const(archives)) {
        SCOPED_TRACE(planted.name);
        // Clearing S01's remarks makes its days wait again in every case, and S02's 04-30 day is
        // set back to OK whatever the previous case did.
        cntr(QStringLiteral("update erplog set remark = '' where storeid = 'S01';"
                            "update erplog set remark = 'OK' where storeid = 'S02' "
                            "and opdate = '2024-04-30'"));
        // Each case starts from an empty data folder holding only the planted archive and its work
        // list.
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(joinPath(data, QStringLiteral("SA/days"))));
        writeBytes(sa, planted.bytes);
        // The work list of sa names S02's 2024/04/30 day; it is how the cycle knows which day to
        // send back when the archive is damaged.
        writeBytes(workListOf(sa), "2024/04/30 00:00:00 S02\r\n");
        log.entries.clear();
        // This makes runFailures count this case's cycle alone.
        resetRunFailures();

        runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0, 3)));

        // The damaged bytes are kept unchanged under the .bad name, while a new archive at sa
        // holds the cycle's files and passes zipProblem.
        EXPECT_EQ(readBytes(sa + QStringLiteral(".bad")), planted.bytes);
        EXPECT_TRUE(archiveEntries(sa).contains(QStringLiteral("TXdb0124050201.txt")));
        EXPECT_EQ(zipProblem(sa, nullptr), QString());
        // The day gets the same remark as a failed export, which is what makes the next cycle pick
        // it up again.
        EXPECT_EQ(s02Day(), QStringList{QStringLiteral("轉檔錯誤")});
        EXPECT_EQ(
            log.count(QStringLiteral("系統"), QStringLiteral("壓縮檔損壞,下次重轉:S02-2024/04/30")),
            1);
        // Exactly one message reports the moved archive; it starts with the case's reason and ends
        // with the archive's absolute path and its new name.
        const QStringList setAside = log.messages(QStringLiteral("系統"))
                                         .filter(QStringLiteral(",已移開為240503050003.zip.bad"));
        ASSERT_EQ(setAside.size(), 1);
        EXPECT_TRUE(setAside.first().startsWith(QString::fromUtf8(planted.reason)))
            << setAside.first().toStdString();
        EXPECT_TRUE(setAside.first().endsWith(QFileInfo(sa).absoluteFilePath() +
                                              QStringLiteral(",已移開為240503050003.zip.bad")));
        // The damaged archive counts as a failure of the run and shows in the unfinished count
        // just before kDone.
        EXPECT_GE(runFailures(), 1);
        EXPECT_TRUE(log.entries[log.entries.size() - 2].message.endsWith(
            QStringLiteral("項未完成,下次重轉")));

        // The next cycle exports the day again.
        runCycle(QDateTime(QDate(2024, 5, 4), QTime(5, 0)));
        EXPECT_EQ(s02Day(), QStringList{QStringLiteral("OK")});
    }
}

TEST_F(DailyCycleTest, AStoreWithoutDatabaseNameIsReportedAndItsDaysWait) {
    // The login's own database, which a connection without a database name would open: its
    // days must not be exported as the store's.
    recreateDatabase(QStringLiteral("IDSA"));
    // IDSA gets a check on 2024-05-01, the day S04 waits for, so exporting it would leave a text
    // file in the data folder.
    psql(QStringLiteral("IDSA"), QStringLiteral("insert into ocheck (checkno, opdate) "
                                                "values ('C1', '2024-05-01')"));
    // S04's database name (compno) is empty, which the message shows as empty parentheses.
    cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                        "('S04', '', '1', 1);"
                        "insert into m_check (storeid, opdate) values ('S04', '2024-05-01')"));
    resetRunFailures();

    runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0)));

    const QString unreachable = QStringLiteral("無法連線到資料庫,分店:S04() ");
    EXPECT_EQ(log.count(QStringLiteral("系統"), unreachable), 1);
    // The day still gets its ERPLog row, left untried with an empty remark and exportcount 0, so
    // it waits for a later cycle.
    EXPECT_EQ(cntrRows(QStringLiteral("select storeid, remark, exportcount from erplog")),
              QStringList({QStringLiteral("S04||0")}));
    EXPECT_EQ(runFailures(), 1);
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
    // prepare recreates only db01 and db02, so IDSA is dropped here; every check above is an
    // EXPECT, so this line runs even when one of them fails.
    psql(QStringLiteral("postgres"), QStringLiteral("drop database \"IDSA\""));
}

// Nothing of a store with no waiting day is late: it is not connected to, so its database
// being out of reach (or not named) goes unreported and fails nothing. (Each store has a
// database name of its own: two of one name would share their store number.)
TEST_F(DailyCycleTest, AStoreWithNothingWaitingIsNotConnectedTo) {
    // S05 cannot be reached but its only day is already OK, S06 has no database name and no day,
    // and S07's 2024-05-02 day waits on a database that does not exist.
    cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                        "('S05', 'gonedb', '1', 1), ('S06', '', '1', 2), "
                        "('S07', 'nosuchdb', '1', 3);"
                        "insert into m_check (storeid, opdate) values ('S05', '2024-05-01'), "
                        "('S07', '2024-05-02');"
                        "insert into erplog (storeid, opdate, exportcount, reccount, checkamt, "
                        "remark) values ('S05', '2024-05-01', 1, 0, 0, 'OK')"));
    resetRunFailures();

    runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0)));

    // Only S07, whose day waits, is tried.
    EXPECT_EQ(
        log.count(QStringLiteral("系統"), QStringLiteral("無法連線到資料庫,分店:S05(gonedb) ")), 0);
    EXPECT_EQ(log.count(QStringLiteral("系統"), QStringLiteral("無法連線到資料庫,分店:S06() ")), 0);
    EXPECT_EQ(
        log.count(QStringLiteral("系統"), QStringLiteral("無法連線到資料庫,分店:S07(nosuchdb) ")),
        1);
    // The retry line appears once and the run fails once, both for S07 alone.
    EXPECT_EQ(textLog().count(QStringLiteral("Retry count = 1")), 1);
    EXPECT_EQ(runFailures(), 1);
    EXPECT_EQ(log.entries.last().message, kDone);
}

TEST_F(DailyCycleTest, BeginDateLimitsTheDaysOnlyWhenItIsADate) {
    const struct {
        const char* beginDate;
        bool oldDayExported;
    } cases[] = {{"2024/01/01", false}, {"2024-01-01", false}, {"not a date", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beginDate);
        // Clears what the previous case seeded and exported, so each case starts from twoStores'
        // rows alone.
        cntr(QStringLiteral("delete from store; delete from m_check; delete from erplog; "
                            "delete from prodrpt"));
        twoStores();
        WriteIni(globals().IniFile, QStringLiteral("PARAM"), QStringLiteral("BeginDate"),
                 QString::fromLatin1(c.beginDate));
        log.entries.clear();
        runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0)));
        const QStringList oldDay =
            cntrRows(QStringLiteral("select remark from erplog where opdate = '2023-12-31'"));
        EXPECT_EQ(oldDay, c.oldDayExported ? QStringList({QStringLiteral("OK")}) : QStringList());
        EXPECT_EQ(log.messages(QStringLiteral("資料轉出"))
                      .contains(QStringLiteral("已轉出S01-2023/12/31 的資料")),
                  c.oldDayExported);
        EXPECT_EQ(log.entries.last().message, kDone);
    }
}

TEST_F(DailyCycleTest, AnEmptyStoreListStillFinishesTheRun) {
    // The menu file is present, yet it stays in place when there are no stores.
    writeBytes(joinPath(data, QStringLiteral("WEPITEM.txt")),
               utf16le(QStringLiteral("M1||新菜||99\r\n")));
    runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0, 3)));
    // Only two entries appear, the no-stores message and kDone, yet the run still records its last
    // check time and leaves the timer at 1000 ms.
    ASSERT_EQ(log.entries.size(), 2);
    EXPECT_EQ(log.entries[0].type, QStringLiteral("系統"));
    EXPECT_EQ(log.entries[0].message, QStringLiteral("未建立分店資料"));
    EXPECT_EQ(log.entries[1].message, kDone);
    EXPECT_EQ(textLog().count(QStringLiteral("未建立分店資料")), 2);
    EXPECT_EQ(readLastCheckTime(), QStringLiteral("2024/05/03 05:00:03"));
    EXPECT_EQ(lastCheckTimes, QStringList({QStringLiteral("2024/05/03 05:00:03")}));
    EXPECT_TRUE(QFile::exists(joinPath(data, QStringLiteral("WEPITEM.txt"))));
    EXPECT_EQ(service.timer1Interval(), 1000);
}

// A server that keeps a time of day in its business dates (SQL Server's datetime): the day
// is found, exported and recorded by the value as the head office holds it, so it is packed
// once, and a re-export of its date finds it again.
TEST_F(DailyCycleTest, ADayKeptWithATimeOfDayIsRecordedAndPackedOnce) {
    // Rebuilds erplog and m_check with timestamp business dates and gives S01 the same 08:00 value
    // twice.
    cntr(QStringLiteral(
        "drop table erplog; create table erplog (rno serial primary key, storeid varchar(12),"
        " opdate timestamp, lastdate timestamp, exportcount integer, reccount integer,"
        " checkamt numeric(15,4), lasttxntime timestamp, remark varchar(40), filedate timestamp);"
        "alter table m_check alter opdate type timestamp;"
        "insert into store (storeid, compno, zoneno, listno) values ('S01', 'db01', '1', 1);"
        "insert into m_check (storeid, opdate) values ('S01', '2024-05-01 08:00:00'),"
        " ('S01', '2024-05-01 08:00:00');"));
    // The store's check carries only the date, while the head office's day carries 08:00.
    psql(QStringLiteral("db01"),
         QStringLiteral("insert into ocheck (checkno, opdate, checkamt, cashamt, delmark)"
                        " values ('C001', '2024-05-01', 100, 100, '');"
                        "insert into orderi (refcheckno, itemname, price, qty, amt)"
                        " values ('C001', '雞腿飯', 100, 1, 100);"));

    runCycle(QDateTime(QDate(2024, 5, 3), QTime(5, 0)));
    // The recorded opdate keeps 08:00:00 as the head office holds it, and the export message shows
    // it too.
    EXPECT_EQ(cntrRows(QStringLiteral("select opdate, remark, exportcount from erplog")),
              QStringList({QStringLiteral("2024/05/01 08:00:00|OK|1")}));
    EXPECT_EQ(log.messages(QStringLiteral("資料轉出")),
              QStringList({QStringLiteral("已轉出S01-2024/05/01 08:00:00 的資料")}));
    EXPECT_EQ(archiveEntries(joinPath(data, QStringLiteral("SA/240503050000.zip"))),
              QStringList({QStringLiteral("TXdb0124050101.txt")}));

    log.entries.clear();
    // The second cycle finds the day recorded and packs nothing, so the SA folder still holds only
    // the first archive.
    runCycle(QDateTime(QDate(2024, 5, 4), QTime(5, 0)));
    EXPECT_EQ(log.messages(QStringLiteral("資料轉出")), QStringList());
    EXPECT_EQ(QDir(joinPath(data, QStringLiteral("SA"))).entryList(QDir::Files),
              QStringList({QStringLiteral("240503050000.zip")}));

    // With the service stopped and the clock at 09:00, re-exporting 2024-05-01 matches the 08:00
    // row, raises exportcount to 2 and packs into its own archive, 240504090000.
    service.cmdStop_Click();
    TestClock clock(QDateTime(QDate(2024, 5, 4), QTime(9, 0)));
    EXPECT_TRUE(reExportDate(QDate(2024, 5, 1), QString(), false));
    EXPECT_EQ(cntrRows(QStringLiteral("select opdate, remark, exportcount from erplog")),
              QStringList({QStringLiteral("2024/05/01 08:00:00|OK|2")}));
    EXPECT_EQ(archiveEntries(joinPath(data, QStringLiteral("SA/240504090000.zip"))),
              QStringList({QStringLiteral("TXdb0124050101.txt")}));
}

} // namespace
