/*
 * Tests the sales file of one store day by exporting a fixture check and its variants and
 * comparing the TX lines. salesLines resets the store tables, inserts the base check plus each
 * case's extra SQL, runs the export and returns the file's lines, so every case starts from the
 * same data. Table-driven cases check single header fields or the item and discount lines. Further
 * tests cover codes repeated across checks, check order, and a second export on one connection.
 */
#include "TxnDbTest.h"

#include "common/Cp950.h"
#include "common/Globals.h"
#include "export/TxnFile.h"

namespace {

// Sales file of store S1 for 2024-05-03, named by the TX prefix, store number, yyMMdd and 01.
const QString kTx = QStringLiteral("TXS124050301.txt");

// One check of 100 in cash with one item line, and the item codes of the store.
const char* const kBase =
    "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount, billtime,"
    " payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax, shiftid, userid,"
    " posid, vipno, delmark) values ('C001', '2024-05-03', 100, 100, 0, 0, '14:25:36',"
    " 0, 0, 0, 0, 2, '', '1', 5, '1', 'U1', '01', 'V9', '');"
    "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
    " values ('C001', '雞腿飯', 100, 'N', 1, 100);"
    "insert into menuitem (itemname, itemcode) values ('雞腿飯', 'A100'), ('排骨飯', 'B200'),"
    " ('紅茶', 'T1'), ('折價', 'Z9');";

// Header of the base check: cash 100, check 100, tax share 100 - floor(100 / 1.05) = 5, tax 5,
// sale S, kind 1, deposit flag 1 and 2 customers.
const char* const kBaseHeader = "H||S1||20240503142536||20240503||S1-C001|| ||100||0||||||0||0||0||"
                                "100||5||5||1||S||1||V9||V9|| ||U1||01||0||S1||0|| || ||1||1||2";

class SalesFileTest : public TxnDbTest {
  protected:
    // A fresh sales day: the base check changed by extra. The tables are analysed as on a
    // store in use: the server then groups small checks by hashing, whose order is not sorted.
    QStringList salesLines(const QString& extra) {
        // Five store tables are emptied first, so no earlier case's rows reach this one.
        sql(QStringLiteral("db01"), QStringLiteral("delete from ocheck; delete from orderi;"
                                                   " delete from orderh; delete from xxcode;"
                                                   " delete from menuitem;") +
                                        QString::fromUtf8(kBase) + extra +
                                        QStringLiteral("; analyze;"));
        clearData();
        // The export must succeed before its file is read.
        EXPECT_TRUE(exportDay());
        return packedLines(QStringLiteral("SA"), kTx);
    }
};

// With the base check alone, the file holds one header and one item line, whose code A100 comes
// from the menu.
TEST_F(SalesFileTest, CheckHeaderAndItemLine) {
    EXPECT_EQ(salesLines(QString()),
              QStringList({QString::fromUtf8(kBaseHeader),
                           QStringLiteral("D||1||A100||1|| ||100|| || ||0||100||0||||||")}));
}

// One header case: extra SQL and the field numbers it must set, counted from 0 with H at 0.
struct FieldCase {
    const char* name;
    const char* extra; // SQL run on the store database after the base check
    std::vector<std::pair<int, const char*>> fields; // header field number -> text
};

TEST_F(SalesFileTest, HeaderValueRules) {
    // Worked numbers: net 105 gives 105 - 100 = 5. In the first return case no line has a positive
    // quantity, so check and cash 120 change sign, and pay type 52 puts -120 - -120 = 0 in field
    // 8. The deposit case sums 100 + 500 = 600, leaving out the -200 deduction, so the tax share
    // is 600 - 571 = 29. Take away with service 10 gives net 110 and a share of 6.
    const FieldCase cases[] = {
        {"net 100 gives tax share 5", "", {{13, "100"}, {14, "5"}, {17, "S"}}},
        {"net 105 gives tax share 5",
         "update orderi set price = 105, amt = 105; update ocheck set checkamt = 105;",
         {{13, "105"}, {14, "5"}}},
        {"a return changes sign; net -100 gives -4",
         "update orderi set qty = -1; update ocheck set checkamt = 120, cashamt = 120,"
         " paytype = '52';",
         {{6, "-120"}, {8, "0"}, {13, "-120"}, {14, "-4"}, {17, "C"}}},
        {"a return with service and discount",
         "update orderi set qty = 0, price = 120, amt = 120; insert into orderi (refcheckno,"
         " itemname, price, pricetype, qty, amt) values ('C001', '紅茶', 30, 'N', -1, -30);"
         "update ocheck set checkamt = 120, cashamt = 120, paytype = '6', service = 10,"
         " discount = 5;",
         // item total 90 becomes -90; net = -90 + 10 - 5 = -85; floor(-80.95) = -81
         {{6, "-120"}, {9, "0"}, {13, "-120"}, {14, "-4"}, {17, "C"}, {26, "10"}}},
        {"pay type 52: check minus cash in field 8",
         "update ocheck set paytype = '52', cashamt = 30;",
         {{6, "30"}, {8, "70"}, {9, ""}}},
        {"pay type 6 without PayAmt2: check minus cash in field 9",
         "update ocheck set paytype = '6', cashamt = 40;",
         {{8, ""}, {9, "60"}}},
        {"pay type 61: field 9 empty",
         "update ocheck set paytype = '61', cashamt = 40;",
         {{8, ""}, {9, ""}}},
        {"PayAmt2 wins in field 9",
         "update ocheck set paytype = '7', payamt2 = 25, cashamt = 75;",
         {{9, "25"}}},
        {"credit card code 3",
         "insert into xxcode (codetype, code, dscp, remark) values ('paytype', '3', '信用卡', '');"
         "update ocheck set payamt3 = 250, payamt4 = 7;",
         {{7, "250"}, {10, "7"}, {11, "250"}}},
        {"credit card code 5 gives 0",
         "insert into xxcode (codetype, code, dscp, remark) values ('PayType', '5', '信用卡', '');"
         "update ocheck set payamt3 = 250;",
         {{7, "0"}, {11, "250"}}},
        {"customer count 0 gives 1", "update ocheck set custtotal = 0;", {{31, "1"}}},
        {"customer count 3", "update ocheck set custtotal = 3;", {{31, "3"}}},
        {"take away with service charge is eat in",
         "insert into orderh (checkno, tblname, rno) values ('C001', 'A外帶1', 1);"
         "update ocheck set service = 10;",
         {{29, "1"}, {26, "10"}, {14, "6"}}},
        {"take away",
         "insert into orderh (checkno, tblname, rno) values ('C001', 'A外帶1', 1);",
         {{29, "2"}}},
        {"delivery whatever the service charge",
         "insert into orderh (checkno, tblname, rno) values ('C001', '外送', 1);"
         "update ocheck set service = 10;",
         {{29, "3"}}},
        {"both words give delivery",
         "insert into orderh (checkno, tblname, rno) values ('C001', '外帶外送', 1);",
         {{29, "3"}}},
        {"only the first order head by rno counts",
         "insert into orderh (checkno, tblname, rno) values ('C001', '外送', 2), ('C001', '內用', "
         "1);",
         {{29, "1"}}},
        {"deposits used and received",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '訂金抵扣', -200, 'N', 1, -200), ('C001', '訂金預收', 500, 'N', 1, 500);",
         {{24, "200"}, {30, "6"}, {14, "29"}}},
        {"order deposit lines count in the tax share",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '訂單訂金', 500, 'N', 1, 500);",
         {{14, "29"}, {30, "1"}}},
        {"check number, bill time, shift, user, POS and member as stored",
         "update ocheck set checkno = 'X-9', billtime = '08:05:00', shiftid = '2', userid = '',"
         " posid = 'P3', vipno = null; update orderi set refcheckno = 'X-9';",
         {{2, "20240503080500"},
          {4, "S1-X-9"},
          {16, "2"},
          {19, ""},
          {20, ""},
          {22, ""},
          {23, "P3"}}},
        {"decimal amounts",
         "update ocheck set cashamt = 12.5, tax = 0.25, checkamt = 99.75;",
         {{6, "12.5"}, {13, "99.75"}, {15, "0.25"}}},
    };
    // Each case is exported on its own, and only its listed header fields are checked.
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = salesLines(QString::fromUtf8(c.extra));
        ASSERT_FALSE(lines.isEmpty());
        // A header always splits into 32 fields; a different count means a field went missing or
        // was added.
        const QStringList fields = lines.first().split(QStringLiteral("||"));
        ASSERT_EQ(fields.size(), 32) << lines.first().toStdString();
        EXPECT_EQ(fields.at(0), QStringLiteral("H"));
        for (const auto& [number, text] : c.fields)
            EXPECT_EQ(fields.at(number), QString::fromUtf8(text)) << "field " << number;
    }
}

// One lines case: its DODetail setting, extra SQL, and the exact lines after the header.
struct LinesCase {
    const char* name;
    const char* doDetail;
    const char* extra;
    std::vector<const char*> details; // the lines after the header
};

TEST_F(SalesFileTest, ItemAndDiscountLines) {
    // A price-D discount line of -20 and a negative N line. When kept, the first takes PriceDCode
    // and the second its menu code T1.
    const char* negativeLines = "insert into orderi (refcheckno, itemname, price, pricetype, qty,"
                                " amt) values ('C001', '折價', -20, 'D', 1, -20),"
                                " ('C001', '紅茶', -10, 'N', 1, -10);";
    // Expected lines follow the export's order by name, then price, then price type. Lines of one
    // name and price add up: 1 + 2 of the base item at 100 give quantity 3 and amount 300.
    const LinesCase cases[] = {
        {"negative prices left out without DODetail",
         "",
         negativeLines,
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"lower-case y is no DODetail",
         "y",
         negativeLines,
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"DODetail Y keeps them; price type D takes PriceDCode",
         "Y",
         negativeLines,
         {"D||1||PD01||1|| ||-20|| || ||0||-20||0||||||",
          "D||2||T1||1|| ||-10|| || ||0||-10||0||||||",
          "D||3||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"separator, pick-up and order deposit lines are no item lines",
         "",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '------', 0, 'N', 1, 0), ('C001', '訂單提貨', 0, 'N', 1, 0),"
         " ('C001', '訂單訂金', 500, 'N', 1, 500);",
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"a group whose quantities add up to 0 gives no line",
         "",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '紅茶', 30, 'N', 2, 60), ('C001', '紅茶', 30, 'N', -2, -60);",
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"lines of one item and price are summed",
         "",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '雞腿飯', 100, 'N', 2, 200);",
         {"D||1||A100||3|| ||100|| || ||0||300||0||||||"}},
        {"discount with a code of its own",
         "",
         "update ocheck set discount = 50, remark = '員工折扣';"
         "insert into xxcode (codetype, code, dscp, remark) values ('Discount', '1', '員工折扣',"
         " 'DC01');",
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||",
          "D||2||DC01||1|| ||-50|| || ||0||-50||0||||||"}},
        {"discount without a code takes DiscountCode",
         "",
         "update ocheck set discount = 50, remark = '員工折扣';",
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||",
          "D||2||DX||1|| ||-50|| || ||0||-50||0||||||"}},
        {"item without a code",
         "",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '神秘餐', 0, 'N', 1, 0);",
         {"D||1||0000||1|| ||0|| || ||0||0||0||||||",
          "D||2||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"a name with blanks around it finds the code of the name without them",
         "",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', ' 紅茶 ', 30, 'N', 1, 30);",
         {"D||1||T1||1|| ||30|| || ||0||30||0||||||",
          "D||2||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"of two menu rows of a name, the first with a code counts",
         "",
         "insert into menuitem (itemname, itemcode) values ('滷肉飯', ''), ('滷肉飯', 'R1'),"
         " ('滷肉飯', 'R2');"
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '滷肉飯', 50, 'N', 1, 50);",
         {"D||1||R1||1|| ||50|| || ||0||50||0||||||",
          "D||2||A100||1|| ||100|| || ||0||100||0||||||"}},
        {"of two code rows of a discount, the first by code counts; blanks around the name "
         "do not matter",
         "",
         "update ocheck set discount = 50, remark = '員工折扣 ';"
         "insert into xxcode (codetype, code, dscp, remark) values ('Discount', '9', '員工折扣',"
         " 'DC09'), ('Discount', '3', '員工折扣', 'DC03'), ('Discount', '5', null, 'DC05');",
         {"D||1||A100||1|| ||100|| || ||0||100||0||||||",
          "D||2||DC03||1|| ||-50|| || ||0||-50||0||||||"}},
        {"lines by name, then price, then price type",
         "Y",
         "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
         " ('C001', '紅茶', 30, 'N', 1, 30), ('C001', '排骨飯', 90, 'N', 1, 90),"
         " ('C001', '紅茶', 25, 'N', 2, 50), ('C001', '紅茶', 30, 'D', 1, 30),"
         " ('C001', '排骨飯', -5, 'D', 1, -5), ('C001', '紅茶', 25, 'A', 1, 25);",
         {"D||1||PD01||1|| ||-5|| || ||0||-5||0||||||",
          "D||2||B200||1|| ||90|| || ||0||90||0||||||", "D||3||T1||1|| ||25|| || ||0||25||0||||||",
          "D||4||T1||2|| ||25|| || ||0||50||0||||||", "D||5||T1||1|| ||30|| || ||0||30||0||||||",
          "D||6||T1||1|| ||30|| || ||0||30||0||||||",
          "D||7||A100||1|| ||100|| || ||0||100||0||||||"}},
    };
    // Codes used when a price-D line or a discount has none of its own.
    setIni(QStringLiteral("PriceDCode"), QStringLiteral("PD01"));
    setIni(QStringLiteral("DiscountCode"), QStringLiteral("DX"));
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // DODetail is set per case, before the export reads it.
        setIni(QStringLiteral("DODetail"), QString::fromUtf8(c.doDetail));
        QStringList lines = salesLines(QString::fromUtf8(c.extra));
        ASSERT_FALSE(lines.isEmpty());
        // The header is dropped, so only the lines after it are compared.
        lines.removeFirst();
        QStringList expected;
        for (const char* d : c.details)
            expected.append(QString::fromUtf8(d));
        EXPECT_EQ(lines, expected);
    }
    // The discount-without-code case writes its remark to the log, which is read as code page 950.
    EXPECT_TRUE(fromCp950(readBytes(globals().LogFile))
                    .contains(QStringLiteral("找不到折扣代碼:員工折扣")));
}

// Codes are asked once per name in a store day: every check still gets its own answer, and a
// discount without code is logged for every check that has it.
TEST_F(SalesFileTest, RepeatedNamesAcrossChecksGetTheSameCodes) {
    setIni(QStringLiteral("DiscountCode"), QStringLiteral("DX"));
    // C002 and C004 share a discount remark with no code, C003 has a coded one, and the last two
    // checks sell an item with no code.
    const QStringList lines = salesLines(QStringLiteral(
        "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount, billtime,"
        " payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax, shiftid, userid,"
        " posid, vipno, delmark) values"
        " ('C002', '2024-05-03', 90, 90, 0, 10, '09:00:00', 0, 0, 0, 0, 1, '員工折扣', '1', 0,"
        " '1', '', '', '', ''),"
        " ('C003', '2024-05-03', 90, 90, 0, 10, '09:00:00', 0, 0, 0, 0, 1, '會員九折', '1', 0,"
        " '1', '', '', '', ''),"
        " ('C004', '2024-05-03', 90, 90, 0, 10, '09:00:00', 0, 0, 0, 0, 1, '員工折扣', '1', 0,"
        " '1', '', '', '', '');"
        "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
        " ('C002', '雞腿飯', 100, 'N', 1, 100), ('C003', '神秘餐', 100, 'N', 1, 100),"
        " ('C004', '神秘餐', 100, 'N', 1, 100);"
        "insert into xxcode (codetype, code, dscp, remark) values"
        " ('Discount', '2', '會員九折', 'DS02');"));
    // Only the kind, number and code of each detail line are compared.
    QStringList details;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("D||")))
            details << line.section(QStringLiteral("||"), 0, 2);
    // C001 and C002 take A100. C002's uncoded remark gives DX and C003's coded one gives DS02, and
    // the uncoded item of C003 and C004 gives 0000.
    EXPECT_EQ(details, QStringList({"D||1||A100", "D||1||A100", "D||2||DX", "D||1||0000",
                                    "D||2||DS02", "D||1||0000", "D||2||DX"}));
    // Only C002 and C004 have the uncoded remark, so it is logged twice.
    EXPECT_EQ(
        fromCp950(readBytes(globals().LogFile)).count(QStringLiteral("找不到折扣代碼:員工折扣")),
        2);
}

TEST_F(SalesFileTest, ChecksInCheckNumberOrderWithoutDeletedOnes) {
    // B002 sorts before C001, A003 is deleted and A004 is another day's, so only two checks
    // appear.
    const QStringList lines = salesLines(QStringLiteral(
        "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount, billtime,"
        " payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax, shiftid, userid,"
        " posid, vipno, delmark) values"
        " ('B002', '2024-05-03', 30, 30, 0, 0, '09:00:00', 0, 0, 0, 0, 1, '', '1', 1, '1', 'U2',"
        " '02', '', ''),"
        " ('A003', '2024-05-03', 99, 99, 0, 0, '09:30:00', 0, 0, 0, 0, 1, '', '1', 1, '1', 'U2',"
        " '02', '', 'X'),"
        " ('A004', '2024-05-04', 99, 99, 0, 0, '09:30:00', 0, 0, 0, 0, 1, '', '1', 1, '1', 'U2',"
        " '02', '', '');"
        "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
        " ('B002', '紅茶', 30, 'N', 1, 30), ('A003', '紅茶', 30, 'N', 1, 30);"));
    // B002's tax share is 30 - floor(30 / 1.05) = 30 - 28 = 2, and its empty member number leaves
    // fields 19 and 20 empty.
    EXPECT_EQ(lines,
              QStringList({QStringLiteral(
                               "H||S1||20240503090000||20240503||S1-B002|| ||30||0||||||0||0||0||"
                               "30||2||1||1||S||1|||||| ||U2||02||0||S1||0|| || ||1||1||1"),
                           QStringLiteral("D||1||T1||1|| ||30|| || ||0||30||0||||||"),
                           QString::fromUtf8(kBaseHeader),
                           QStringLiteral("D||1||A100||1|| ||100|| || ||0||100||0||||||")}));
}

// Past the first executions the server may plan the prepared line statement anew (a generic
// plan); the lines of a check still come in the same order, so a day exported again on the
// same connection gives the same bytes.
TEST_F(SalesFileTest, SameDayTwiceOnOneConnectionGivesTheSameBytes) {
    QString extra;
    // Checks C002 to C012, each with the same five lines, make the line statement run twelve times
    // in one export.
    for (int check = 2; check <= 12; ++check) {
        // Pads to three digits: 2 gives C002.
        const QString no = QStringLiteral("C%1").arg(check, 3, 10, QLatin1Char('0'));
        extra += QStringLiteral(
                     "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount,"
                     " billtime, payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype,"
                     " tax, shiftid, userid, posid, vipno, delmark) values ('%1', '2024-05-03',"
                     " 215, 215, 0, 0, '10:00:00', 0, 0, 0, 0, 1, '', '1', 0, '1', '', '', '',"
                     " '');"
                     "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
                     " values ('%1', '雞腿飯', 100, 'N', 1, 100), ('%1', '紅茶', 30, 'N', 1, 30),"
                     " ('%1', '排骨飯', 90, 'N', 1, 90), ('%1', '紅茶', 25, 'N', 1, 25),"
                     " ('%1', '神秘餐', 0, 'N', 1, 0);")
                     .arg(no);
    }
    const QStringList first = salesLines(extra);
    // Keeps the first export's bytes to compare with a second export on the same connection.
    const QByteArray firstBytes = packedBytes(QStringLiteral("SA"), kTx);
    clearData();
    // Exports the same day again without resetting the database.
    ASSERT_TRUE(GenTxnFile(QStringLiteral("0001"), QStringLiteral("2024/05/03"), compNoBack));
    EXPECT_EQ(packedBytes(QStringLiteral("SA"), kTx), firstBytes);

    // The five lines that every added check must have after its header, in this order.
    const QStringList sorted = {QStringLiteral("D||1||B200||1|| ||90|| || ||0||90||0||||||"),
                                QStringLiteral("D||2||0000||1|| ||0|| || ||0||0||0||||||"),
                                QStringLiteral("D||3||T1||1|| ||25|| || ||0||25||0||||||"),
                                QStringLiteral("D||4||T1||1|| ||30|| || ||0||30||0||||||"),
                                QStringLiteral("D||5||A100||1|| ||100|| || ||0||100||0||||||")};
    // The base check adds a header and one line, and each added check a header and five lines: 2 +
    // 66 = 68 lines.
    ASSERT_EQ(first.size(), 2 + 11 * 6);
    for (int check = 0; check < 11; ++check)
        EXPECT_EQ(first.mid(2 + check * 6 + 1, 5), sorted) << "check " << check + 2;
}

} // namespace
