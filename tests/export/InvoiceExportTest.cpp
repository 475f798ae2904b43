/*
 * Checks the invoice export end to end against real databases: each test fills store databases
 * with invoice rows, runs ExportInvoices over a list of store IDs and compares the fixed-width
 * lines of the summary files (pos2) and void files (pos5) it writes into the data folder. The
 * fixture's prepare step builds the head-office store table, recreates the store databases, sets
 * their tax IDs and connects, so every test starts from the same stores. The expected lines are
 * built from fixed-width pieces: the padded tax ID, a ten-byte POS field, the period with track,
 * day and sequence, the first and last numbers and the two twelve-wide amounts. The tests also
 * check the outcome, the count of run failures and the status, operator and error logs.
 */
#include "export/InvoiceExport.h"

#include "PgProgramFolder.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"
#include "db/DbTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The default export range of the helper exportStores; every default business date in Invoice
// falls inside it.
const QDate kJan1(2024, 1, 1);
const QDate kJan31(2024, 1, 31);

// One invoice row: number, business date, amount, void mark, period, POS, check.
struct Invoice {
    // Required; an empty check number in add falls back to this value.
    QString invno;
    QString opdate = QStringLiteral("2024-01-05");
    QString amt = QStringLiteral("100");
    // Empty means valid; voided sets it to "X".
    QString delmark;
    QString invmonth = QStringLiteral("202401");
    QString posid = QStringLiteral("01");
    // Left empty, add writes the invoice number as the check number.
    QString checkno;
};

Invoice valid(const QString& invno) {
    Invoice i;
    i.invno = invno;
    return i;
}
Invoice voided(const QString& invno) {
    Invoice i = valid(invno);
    i.delmark = QStringLiteral("X");
    return i;
}
Invoice on(Invoice i, const QString& opdate) {
    i.opdate = opdate;
    return i;
}
Invoice atPos(Invoice i, const QString& posid) {
    i.posid = posid;
    return i;
}

// Splits on CRLF and drops the empty piece after the final line ending, so a file of two lines
// gives two entries and empty bytes give an empty list, which is what a void case with no lines
// expects.
QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = fromCp950(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A head-office database with three stores, each with a database of its own; the first
// two have the tax ID 12345678.
class InvoiceExportTest : public PgProgramFolder {
  protected:
    // The program folder is named KINV, as are the databases of the stores.
    InvoiceExportTest() : PgProgramFolder(QStringLiteral("KINV")) {}

    void prepare() override {
        // D004 has no database name and E005 names a database that is never created; the stop test
        // uses both.
        cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                            "('A001', 'KINV_S1', '1', 1), ('B002', 'KINV_S2', '1', 2), "
                            "('C003', 'KINV_S3', '1', 3), ('D004', '', '1', 4), "
                            "('E005', 'KINV_NONE', '1', 5)"));
        for (const char* db : {"KINV_S1", "KINV_S2", "KINV_S3"})
            recreateDatabase(QString::fromLatin1(db));
        // The padding and leading zeros here still yield the same file name as KINV_S2's plain
        // value, which the test of two stores with the same tax ID relies on.
        setTaxID(QStringLiteral("KINV_S1"), QStringLiteral(" 0012345678 "));
        setTaxID(QStringLiteral("KINV_S2"), QStringLiteral("12345678"));
        setTaxID(QStringLiteral("KINV_S3"), QStringLiteral("87654321"));
        ASSERT_TRUE(ConnectServer(headOfficeDb(), headOffice()));
        // Cleared after connecting, so runFailures counts only what the export itself reports.
        resetRunFailures();
    }

    // Replaces the whole parameter table, so the store keeps exactly one InvHead1 row.
    void setTaxID(const QString& db, const QString& value) const {
        psql(db, QStringLiteral("delete from xxparam; insert into xxparam values ('InvHead1', '") +
                     value + QStringLiteral("')"));
    }

    // The amount goes into the SQL unquoted, so it must be a numeric literal such as "-40" or
    // "10.5"; the other fields are quoted strings.
    void add(const QList<Invoice>& invoices, const QString& db = QStringLiteral("KINV_S1")) const {
        QStringList values;
        for (const Invoice& i : invoices)
            values << QStringLiteral("('%1', '%2', %3, '%4', '%5', '%6', '%7')")
                          .arg(i.invno, i.opdate, i.amt, i.delmark, i.invmonth, i.posid,
                               i.checkno.isEmpty() ? i.invno : i.checkno);
        psql(db, QStringLiteral("insert into invoice (invno, opdate, invamt, delmark, invmonth, "
                                "posid, checkno) values ") +
                     values.join(QStringLiteral(", ")));
    }

    InvoiceOutcome exportStores(const QStringList& stores, const QDate& from = kJan1,
                                const QDate& to = kJan31) {
        return ExportInvoices(from, to, stores);
    }

    // Paths are relative to the data folder the export writes into.
    QByteArray bytes(const QString& name) const { return readBytes(data + u'/' + name); }
    QStringList lines(const QString& name) const { return linesOf(bytes(name)); }
    QStringList files() const { return QDir(data).entryList(QDir::Files, QDir::Name); }
};

struct RunCase {
    const char* name;
    QList<Invoice> invoices;
    // Expected summary lines without their CRLF endings.
    QStringList summary; // lines of 11301_12345678pos2.01
    QStringList voids;   // lines of 11301_12345678pos5.01; none: no file
};

TEST_F(InvoiceExportTest, RunsOfConsecutiveValidInvoicesMakeTheSummaryLines) {
    const QList<RunCase> cases = {
        {"three valid, one void, one valid",
         {valid("AB00000001"), valid("AB00000002"), valid("AB00000003"), voided("AB00000004"),
          valid("AB00000005")},
         {"0000012345678" "01        " "11301AB0500" "00000001" "00000003" "000000000300"
          "000000000000",
          "0000012345678" "01        " "11301AB0501" "00000005" "00000005" "000000000100"
          "000000000000"},
         {"0000012345678" "01        " "11301AB05" "00000004"}},
        {"a single invoice",
         {valid("AB00000007")},
         {"0000012345678" "01        " "11301AB0500" "00000007" "00000007" "000000000100"
          "000000000000"},
         {}},
        {"a track change and a date change end the run though the digits follow",
         {valid("AB00000009"), valid("AC00000010"), valid("AC00000011"),
          on(valid("AC00000012"), QStringLiteral("2024-01-06"))},
         {"0000012345678" "01        " "11301AB0500" "00000009" "00000009" "000000000100"
          "000000000000",
          "0000012345678" "01        " "11301AC0501" "00000010" "00000011" "000000000200"
          "000000000000",
          "0000012345678" "01        " "11301AC0600" "00000012" "00000012" "000000000100"
          "000000000000"},
         {}},
        {"a gap in the digits ends the run",
         {valid("AB00000001"), valid("AB00000003")},
         {"0000012345678" "01        " "11301AB0500" "00000001" "00000001" "000000000100"
          "000000000000",
          "0000012345678" "01        " "11301AB0501" "00000003" "00000003" "000000000100"
          "000000000000"},
         {}},
        {"only void invoices after the first: one summary line, the first is summed",
         {voided("AB00000001"), voided("AB00000002"), voided("AB00000003")},
         {"0000012345678" "01        " "11301AB0500" "00000001" "00000001" "000000000100"
          "000000000000"},
         {"0000012345678" "01        " "11301AB05" "00000002",
          "0000012345678" "01        " "11301AB05" "00000003"}},
    };
    // Each case clears the invoice table and the data folder, so one case's rows and files cannot
    // leak into the next.
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        psql(QStringLiteral("KINV_S1"), QStringLiteral("delete from invoice"));
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        add(c.invoices);
        EXPECT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Done);
        EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")), c.summary);
        EXPECT_EQ(lines(QStringLiteral("11301_12345678pos5.01")), c.voids);
        // An empty expected void list must mean that no void file was made at all, not an empty
        // file.
        EXPECT_EQ(QFile::exists(data + QStringLiteral("/11301_12345678pos5.01")),
                  !c.voids.isEmpty());
    }
    EXPECT_EQ(runFailures(), 0);
    // The status shows the run being written; the second case adds the run that begins and ends at
    // AB00000007, but this first run must still be on record.
    EXPECT_TRUE(log.status.contains(QStringLiteral("正在處理A001的發票:AB00000001-AB00000001")));
}

TEST_F(InvoiceExportTest, SequenceNumbersCountPerDayAcrossThePosIdsOfAStore) {
    // POS 01: two runs on the 5th, one on the 6th. POS 02 starts with the counter at 0 but the
    // day remembered from POS 01's last run; the next store starts afresh.
    add({valid("AB00000001"), valid("AB00000003"),
         on(valid("AB00000004"), QStringLiteral("2024-01-06")),
         atPos(on(valid("AB00000101"), QStringLiteral("2024-01-06")), QStringLiteral("02")),
         atPos(valid("AB00000103"), QStringLiteral("02"))});
    add({on(valid("CD00000001"), QStringLiteral("2024-01-06"))}, QStringLiteral("KINV_S3"));
    ASSERT_EQ(exportStores({QStringLiteral("A001"), QStringLiteral("C003")}),
              InvoiceOutcome::Done);
    QStringList seen;
    // The three files are read in this order, so the expected list runs POS 01, then POS 02, then
    // the second store.
    for (const QString& name :
         {QStringLiteral("11301_12345678pos2.01"), QStringLiteral("11301_12345678pos2.02"),
          QStringLiteral("11301_87654321pos2.01")})
        for (const QString& line : lines(name))
            seen << line.mid(23, 11) + u' ' + line.mid(34, 8);
    // Traced: AB00000001 and AB00000003 are apart, so two runs on day 05 take sequences 00 and 01;
    // AB00000004 on day 06 restarts at 00; POS 02's run on day 06 gets 01, its run on day 05 gets
    // 00; the second store's single run is 00.
    EXPECT_EQ(seen, QStringList({"11301AB0500 00000001", "11301AB0501 00000003",
                                 "11301AB0600 00000004", "11301AB0601 00000101",
                                 "11301AB0500 00000103", "11301CD0600 00000001"}));
}

TEST_F(InvoiceExportTest, TheVoidLineTakesItsPeriodFromInvMonthTheSummaryFromTheDate) {
    // Invoices of the January period issued on 1 February; the file names take the period of
    // the invoice being written when they are made.
    Invoice first = on(valid("AB00000001"), QStringLiteral("2024-02-01"));
    // A void mark alone; the invoice keeps the default January period.
    Invoice cancelled = on(voided("AB00000002"), QStringLiteral("2024-02-01"));
    Invoice next = on(valid("AB00000003"), QStringLiteral("2024-02-01"));
    // Only this invoice is moved into the February period, so the void line and the summary lines
    // end up in files of different periods.
    next.invmonth = QStringLiteral("202402");
    add({first, cancelled, next});
    ASSERT_EQ(exportStores({QStringLiteral("A001")}, kJan1, QDate(2024, 2, 29)),
              InvoiceOutcome::Done);
    // Only one summary file exists: both summary lines take the period from the February date,
    // while the void line's period comes from invmonth.
    EXPECT_EQ(files(), QStringList({"11301_12345678pos5.01", "11302_12345678pos2.01"}));
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos5.01")),
              QStringList({"0000012345678" "01        " "11301AB01" "00000002"}));
    EXPECT_EQ(lines(QStringLiteral("11302_12345678pos2.01")).value(0).mid(23, 5),
              QStringLiteral("11302"));
}

// The lines of the run's checks are found by their numbers as literals: also where the
// invoices and the order lines are tables of different collations, which the server cannot
// compare with each other.
TEST_F(InvoiceExportTest, TheNtAmountOfTheRunsChecksIsSubtracted) {
    // Each case gives the schema changes to run first and the order lines to insert.
    const struct {
        const char* name;
        QString tables;
        QString lines;
    } cases[] = {
        {"one collation", QString(),
         "('C1', 'NT', 30), ('C2', 'NT', 19.6), ('C2', 'F', 500), ('C9', 'NT', 7)"},
        {"the order lines under another collation than the invoices",
         "create collation ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
         "create collation ci2 (provider = icu, locale = 'und-u-ks-level2',"
         " deterministic = false);"
         "alter table invoice alter checkno type varchar(20) collate ci;"
         "alter table orderi alter refcheckno type varchar(20) collate ci2;",
         "('c1', 'NT', 30), ('Ｃ2', 'NT', 19.6), ('C2', 'F', 500), ('C9', 'NT', 7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case undoes the collation changes, which also removes the tax ID,
        // so it is set again.
        recreateDatabase(QStringLiteral("KINV_S1"));
        setTaxID(QStringLiteral("KINV_S1"), QStringLiteral("12345678"));
        psql(QStringLiteral("KINV_S1"),
             c.tables + QStringLiteral("insert into orderi (refcheckno, itemtype, amt) values ") +
                 c.lines);
        // Two consecutive valid invoices of 100 and 250 form one run totalling 350.
        Invoice a = valid("AB00000001");
        a.checkno = QStringLiteral("C1");
        Invoice b = valid("AB00000002");
        b.checkno = QStringLiteral("C2");
        b.amt = QStringLiteral("250");
        add({a, b});
        ASSERT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Done);
        // 30 + 19.6 = 49.6 rounds to 50: 350 - 50 and 50.
        EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")).value(0).mid(50),
                  QStringLiteral("000000000300000000000050"));
    }
}

TEST_F(InvoiceExportTest, TheFilesAreCodePage950LinesOfFixedWidthEndingInCrLf) {
    // A POS ID of three Chinese characters tests that the POS field is measured in code-page
    // bytes, not characters.
    add({atPos(valid("AB00000001"), QStringLiteral("收銀一")),
         atPos(voided("AB00000002"), QStringLiteral("收銀一"))});
    ASSERT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Done);
    const QByteArray pos = toCp950(QStringLiteral("收銀一"));
    // Six bytes plus four spaces fill the ten-byte POS field.
    ASSERT_EQ(pos.size(), 6);
    EXPECT_EQ(bytes(QStringLiteral("11301_12345678pos2.收銀一")),
              "0000012345678" + pos + "    " "11301AB0500" "00000001" "00000001" "000000000100"
                                      "000000000000\r\n");
    EXPECT_EQ(bytes(QStringLiteral("11301_12345678pos5.收銀一")),
              "0000012345678" + pos + "    " "11301AB05" "00000002\r\n");
    // 74 bytes for a summary line and 40 for a void line, each plus CRLF.
    EXPECT_EQ(bytes(QStringLiteral("11301_12345678pos2.收銀一")).size(), 74 + 2);
    EXPECT_EQ(bytes(QStringLiteral("11301_12345678pos5.收銀一")).size(), 40 + 2);
}

TEST_F(InvoiceExportTest, ASecondExportRewritesItsFilesAndKeepsAnOlderVoidFile) {
    // The first export writes one void line for AB00000002 between two summary runs.
    add({valid("AB00000001"), voided("AB00000002"), valid("AB00000003")});
    ASSERT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Done);
    const QStringList voidsBefore = lines(QStringLiteral("11301_12345678pos5.01"));
    ASSERT_EQ(voidsBefore.size(), 1);

    // With no void left, the second export has no void line to write.
    psql(QStringLiteral("KINV_S1"), QStringLiteral("update invoice set delmark = ''"));
    ASSERT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Done);
    // The summary file is rewritten, not appended: the three numbers now form one run of 300.
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")),
              QStringList({"0000012345678" "01        " "11301AB0500" "00000001" "00000003"
                           "000000000300" "000000000000"}));
    // No void file is made this time, so the one from the first export stays as it was.
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos5.01")), voidsBefore);
}

TEST_F(InvoiceExportTest, TwoStoresWithTheSameTaxIdAndPosKeepBothStoresLines) {
    add({valid("AB00000001"), voided("AB00000002")});
    add({valid("XY00000001"), voided("XY00000002")}, QStringLiteral("KINV_S2"));
    ASSERT_EQ(exportStores({QStringLiteral("A001"), QStringLiteral("B002")}),
              InvoiceOutcome::Done);
    QStringList summaryNumbers;
    // Offset 28 holds the track, and offset 34 the run's first number.
    for (const QString& line : lines(QStringLiteral("11301_12345678pos2.01")))
        summaryNumbers << line.mid(28, 2) + line.mid(34, 8);
    EXPECT_EQ(summaryNumbers, QStringList({"AB00000001", "XY00000001"}));
    // One void line from each store.
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos5.01")).size(), 2);
    EXPECT_TRUE(textLog().contains(QStringLiteral("B002-發票檔已由前面的分店寫入,接著寫入:")));

    // The next export starts the files afresh.
    ASSERT_EQ(exportStores({QStringLiteral("B002")}), InvoiceOutcome::Done);
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")).size(), 1);
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos5.01")).size(), 1);
}

struct StopCase {
    const char* name;
    QString store;
    QString message;
};

TEST_F(InvoiceExportTest, AStoreThatCannotBeExportedStopsTheExportAfterTheStoresBeforeIt) {
    // B002 loses its tax ID row and C003 gets a blank one.
    psql(QStringLiteral("KINV_S2"), QStringLiteral("delete from xxparam"));
    setTaxID(QStringLiteral("KINV_S3"), QStringLiteral("   "));
    add({valid("AB00000001")});
    add({valid("CD00000001")}, QStringLiteral("KINV_S3"));
    // Each case puts the failing store between A001 and C003, so A001's file is written before the
    // stop.
    const QList<StopCase> cases = {
        {"no tax ID row", "B002", "B002-未設定店家統編(xxparam.InvHead1)"},
        {"an empty tax ID", "C003", "C003-店家統編是空白的(xxparam.InvHead1)"},
        {"not in the store table", "Z999", "分店資料中找不到此分店-Z999"},
        {"no database name", "D004", "分店資料中無此分店的資料庫名稱-D004"},
        {"no such database", "E005", "無法連線到資料庫,分店:E005(KINV_NONE) "},
    };
    // Folder, logs and failure count are reset for each case, so the checks see only this export.
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        log.status.clear();
        log.entries.clear();
        resetRunFailures();
        EXPECT_EQ(exportStores({QStringLiteral("A001"), c.store, QStringLiteral("C003")}),
                  InvoiceOutcome::Stopped);
        EXPECT_EQ(runFailures(), 1);
        // The stop message is the last status line; the expected text of E005 keeps its trailing
        // space.
        EXPECT_EQ(log.status.value(log.status.size() - 1), c.message);
        EXPECT_TRUE(textLog().contains(c.message));
        // The operator log keeps why, and what was written before the stop.
        EXPECT_EQ(log.messages(QStringLiteral("發票轉出")),
                  QStringList({QStringLiteral("發票轉出未完成:") + c.message +
                               QStringLiteral(",已寫入1個檔案在") + data}));
        // The store before the stop is written, the one after it is not.
        EXPECT_EQ(files(), QStringList({"11301_12345678pos2.01"}));
    }
}

TEST_F(InvoiceExportTest, ATaxIdThatCannotBePartOfAFileNameStopsTheExport) {
    add({valid("AB00000001")});
    // Nine characters, each put in the middle of the tax ID in turn.
    for (const QChar c : QStringLiteral("/\\:*?\"<>|")) {
        SCOPED_TRACE(QString(c).toStdString());
        setTaxID(QStringLiteral("KINV_S1"), QStringLiteral("1234") + c + QStringLiteral("678"));
        resetRunFailures();
        EXPECT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Stopped);
        EXPECT_EQ(runFailures(), 1);
        EXPECT_EQ(files(), QStringList());
        // The error file holds the rejected file name, with the character in it.
        EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile))
                        .contains(QStringLiteral("Bad file name or number: 11301_1234") + c +
                                  QStringLiteral("678pos2.01")));
    }
}

TEST_F(InvoiceExportTest, LinesOutsideTheFormatAreWrittenAndReported) {
    // Seven digits instead of eight: the store's lines come out one character short and must be
    // reported.
    setTaxID(QStringLiteral("KINV_S3"), QStringLiteral("7654321"));
    Invoice refund = valid("AB00000001");
    // A negative amount and one with cents do not fit the digit field but are still written,
    // zero-padded before the sign or the decimal point.
    refund.amt = QStringLiteral("-40");
    Invoice cents = valid("AB00000005");
    cents.amt = QStringLiteral("10.5");
    add({refund, cents});
    add({valid("CD00000001"), voided("CD00000002")}, QStringLiteral("KINV_S3"));
    // The export finishes with LinesToCheck instead of stopping, and counts one run failure for
    // the whole export.
    EXPECT_EQ(exportStores({QStringLiteral("A001"), QStringLiteral("C003")}),
              InvoiceOutcome::LinesToCheck);
    EXPECT_EQ(runFailures(), 1);
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")).value(0).mid(50),
              QStringLiteral("000000000-40" "000000000000"));
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")).value(1).mid(50),
              QStringLiteral("0000000010.5" "000000000000"));
    // 73 characters instead of 74 because of the short tax ID.
    EXPECT_EQ(lines(QStringLiteral("11301_7654321pos2.01")).value(0).size(), 73);
    const QString text = textLog();
    // Every line that does not fit is reported by its store and range, including both the summary
    // and the void line of C003.
    for (const char* numbers : {"A001-發票資料需檢查:AB00000001-AB00000001",
                                "A001-發票資料需檢查:AB00000005-AB00000005",
                                "C003-發票資料需檢查:CD00000001-CD00000001",
                                "C003-發票資料需檢查:CD00000002-CD00000002"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(numbers))) << numbers;
    // The operator must see a different closing message when lines need checking.
    EXPECT_NE(invoiceDoneMessage(InvoiceOutcome::LinesToCheck),
              invoiceDoneMessage(InvoiceOutcome::Done));
}

TEST_F(InvoiceExportTest, ALineWhoseNtAmountCouldNotBeReadNeedsChecking) {
    // Collects any warning box the export tries to show, so the test can assert that none appears.
    CollectingWarningBox box;
    add({valid("AB00000001")});
    // Without the order lines table, the query for the NT amount fails.
    psql(QStringLiteral("KINV_S1"), QStringLiteral("drop table orderi"));
    EXPECT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::LinesToCheck);
    // The line is still written, with a zero NT amount and the full 100.
    EXPECT_EQ(lines(QStringLiteral("11301_12345678pos2.01")).value(0).mid(50),
              QStringLiteral("000000000100" "000000000000"));
    EXPECT_TRUE(textLog().contains(QStringLiteral("A001-發票資料需檢查:AB00000001-AB00000001")));
    // The server's refusal is in the error log; nothing waits for an answer meanwhile.
    EXPECT_TRUE(box.shown.isEmpty()) << box.shown.join(u'\n').toStdString();
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(GetNTAmt)")));
}

TEST_F(InvoiceExportTest, AMissingDataFolderStopsBeforeAnyStore) {
    add({valid("AB00000001")});
    // Points the data folder at a path that does not exist.
    liveSettings().OrderDir = data + QStringLiteral("/missing");
    EXPECT_EQ(exportStores({QStringLiteral("A001")}), InvoiceOutcome::Stopped);
    // The export stops before any store is processed, so nothing is written.
    EXPECT_TRUE(files().isEmpty());
}

// Validates the request before any export; an empty string means the request is accepted.
TEST(InvoiceRequest, RefusesMissingOrReversedDatesAndAnEmptyStoreList) {
    const QStringList stores{QStringLiteral("A001")};
    EXPECT_EQ(invoiceRequestProblem(QDate(), kJan31, stores), QStringLiteral("一定要輸入發票開立日期"));
    EXPECT_EQ(invoiceRequestProblem(kJan1, QDate(), stores), QStringLiteral("一定要輸入發票開立日期"));
    EXPECT_EQ(invoiceRequestProblem(QDate(2024, 2, 1), kJan31, stores),
              QStringLiteral("發票開立日期錯誤-起日小於迄日"));
    EXPECT_EQ(invoiceRequestProblem(kJan1, kJan31, {}), QStringLiteral("請先選擇要轉出的分店"));
    // A range of a single day is accepted: the start may equal the end.
    EXPECT_EQ(invoiceRequestProblem(kJan31, kJan31, stores), QString());
}

} // namespace
