/*
 * Tests the ERPLog helpers against the head-office database, which prepare connects as CNTR.
 * CreateTable_ERPLog reports creation only the first time. AddERPLog stores a record and writes
 * back its server-assigned key, and a failed insert returns false and is written to the error
 * file. CheckOPDate adds one ERPLog row for each store day in m_check that has none.
 */
#include "service/ExportLog.h"
#include "PgProgramFolder.h"

namespace {

class ExportLogTest : public PgProgramFolder {
  protected:
    void prepare() override {
        ASSERT_TRUE(ConnectServer(QStringLiteral("CNTR"), headOffice()));
    }
};

TEST_F(ExportLogTest, CreatesTheTableOnceAndAddsRowsWithTheirKeys) {
    EXPECT_TRUE(CreateTable_ERPLog());
    EXPECT_FALSE(CreateTable_ERPLog());

    const struct {
        const char* storeID;
        const char* opDate;
        const char* exportCount;
        const char* checkAmt;
        const char* remark;
        const char* row;
    } cases[] = {
        {"S1", "2024/05/01", "0", "0", "", "S1|2024/05/01||0|0|0||"},
        {"O'Neil", "2024-05-02", "", "12.5", "轉檔錯誤", "O'Neil|2024/05/02||0|0|12.5||轉檔錯誤"},
        {"S3", "not a date", "3", "", "OK", "S3|||3|0|0||OK"},
    };
    // rno is serial on a new table, so the keys run 1, 2, 3, and AddERPLog writes each one into
    // record.RNo.
    int expectedKey = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storeID);
        ERPLogRecord record;
        record.StoreID = QString::fromUtf8(c.storeID);
        record.OPDate = QString::fromLatin1(c.opDate);
        record.ExportCount = QString::fromLatin1(c.exportCount);
        record.CheckAmt = QString::fromLatin1(c.checkAmt);
        record.Remark = QString::fromUtf8(c.remark);
        // A date far in the past, so the recent-filedate count below would miss any row that kept
        // it.
        record.FileDate = QStringLiteral("1999/01/01");
        ASSERT_TRUE(AddERPLog(record, headOffice()));
        EXPECT_EQ(record.RNo, QString::number(++expectedKey));
        EXPECT_EQ(
            cntrRows(QStringLiteral("select storeid, opdate, lastdate, exportcount, reccount, "
                                    "checkamt, lasttxntime, remark from erplog where rno = ") +
                     record.RNo),
            QStringList({QString::fromUtf8(c.row)}));
    }
    // FileDate is the server's time of the insert, never the record's.
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from erplog where filedate > now() - "
                                      "interval '1 hour'")),
              QStringList({QStringLiteral("3")}));
}

TEST_F(ExportLogTest, AFailedInsertIsReportedAndReturnsFalse) {
    ERPLogRecord record;
    record.StoreID = QStringLiteral("S1");
    EXPECT_FALSE(AddERPLog(record, headOffice())); // no ERPLog table yet
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(ADD_M_CHECK)")));
}

TEST_F(ExportLogTest, CheckOPDateAddsOneRowPerMissingStoreDay) {
    ASSERT_TRUE(CreateTable_ERPLog());
    cntr(QStringLiteral("insert into m_check (storeid, opdate) values ('S1', '2024-05-01'), "
                        "('S1', '2024-05-01'), ('S1', '2024-05-02'), ('S2', '2024-05-01');"
                        "insert into erplog (storeid, opdate, remark, exportcount) values "
                        "('S1', '2024-05-02', 'OK', 4)"));
    // It runs twice, and the second call finds every store day recorded and adds nothing; the
    // existing S1 row keeps OK, 4 and its empty amounts.
    CheckOPDate();
    CheckOPDate();
    EXPECT_EQ(
        cntrRows(QStringLiteral("select storeid, opdate, remark, exportcount, reccount, "
                                "checkamt from erplog order by storeid, opdate")),
        QStringList({QStringLiteral("S1|2024/05/01||0|0|0"), QStringLiteral("S1|2024/05/02|OK|4||"),
                     QStringLiteral("S2|2024/05/01||0|0|0")}));
}

TEST_F(ExportLogTest, CheckOPDateLooksUpAStoreDayOnceHoweverManyChecksRepeatIt) {
    ASSERT_TRUE(CreateTable_ERPLog());
    cntr(QStringLiteral("insert into m_check (storeid, opdate) select 'S1', '2024-05-01' "
                        "from generate_series(1, 5)"));
    // Five identical m_check rows, so looking up each row would push the count above four.
    const quint64 before = Connection::statementCount();
    CheckOPDate();
    // The catch-up query, one look-up, the insert and its key.
    EXPECT_EQ(Connection::statementCount() - before, 4u);
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from erplog")), QStringList({"1"}));
}

} // namespace
