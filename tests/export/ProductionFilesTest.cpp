/*
 * Checks the production files that a day's export packs for store 0001 on 2024-05-03, one file per
 * packing type. The types are order requests (RQ), PCQty (KF), ODqty (IS), outqty (RT), T and G
 * quantities (XC), and two kinds built from prodi rows (IO, KW). Each case clears the head-office
 * tables but keeps store 0001's StoreNo code, then reloads the item codes plus its own rows. It
 * also clears the store's prodrpt and prodi. It then runs exportDay and compares the lines packed
 * under the case's type and file name.
 */
#include "TxnDbTest.h"

namespace {

// Item codes of the head office, where the production files look them up.
const char* const kCodes = "insert into menuitem (itemname, itemcode) values ('雞腿飯', 'A100'),"
                           " ('排骨飯', 'B200'), ('紅茶', 'T1');";

// One case: SQL for each database, the packing type and file name to read, and the lines that file
// should hold.
struct FileCase {
    const char* name;
    const char* cntr;  // SQL on the head-office database
    const char* store; // SQL on the store database
    const char* type;  // packing type
    const char* file;
    std::vector<const char*> lines; // empty: no file at all
};

class ProductionFilesTest : public TxnDbTest {};

TEST_F(ProductionFilesTest, RecordsOfEveryKind) {
    // In the first case the header takes the order number and dates of the first line by listno,
    // with 0001-0503 turned into S1-0503. The lines of both type-1 orders of store 0001 on
    // 2024-05-03 follow, including a quantity of 0. The type 2, store 0002 and 2024-05-04 rows are
    // left out. Every 0001 in an order number is replaced: 00010001-x0001 gives S1S1-xS1. POKF
    // writes its header even when no PCQty is nonzero, and a line keeps -1.5 as is.
    const FileCase cases[] = {
        {"PORQ: one header from the first order line, lines of both orders",
         "insert into po_i (storeid, ordertype, orderdate, listno, orderno, shipdate, itemname,"
         " qty) values"
         " ('0001', '1', '2024-05-03', 3, '0001-0504', '2024-05-05', '紅茶', 2),"
         " ('0001', '1', '2024-05-03', 1, '0001-0503', '2024-05-04', '雞腿飯', 5),"
         " ('0001', '1', '2024-05-03', 2, '0001-0503', '2024-05-04', '排骨飯', 0),"
         " ('0001', '2', '2024-05-03', 4, '0001-0505', '2024-05-04', '紅茶', 9),"
         " ('0002', '1', '2024-05-03', 5, '0002-0503', '2024-05-04', '紅茶', 9),"
         " ('0001', '1', '2024-05-04', 6, '0001-0506', '2024-05-04', '紅茶', 9);",
         "",
         "RQ",
         "PORQS124050301.txt",
         {"H||S1||S1-0503||20240503||20240504", "D||1||A100|| ||5", "D||2||B200|| ||0",
          "D||3||T1|| ||2"}},
        {"PORQ: only the exact store id is replaced",
         "insert into po_i (storeid, ordertype, orderdate, listno, orderno, shipdate, itemname,"
         " qty) values ('0001', '1', '2024-05-03', 1, '00010001-x0001', '2024-05-04', '紅茶', 1);",
         "",
         "RQ",
         "PORQS124050301.txt",
         {"H||S1||S1S1-xS1||20240503||20240504", "D||1||T1|| ||1"}},
        {"POKF: the header alone when every PCQty is 0",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-03', '0001', '紅茶', 0, 1, 1, 1, 1);",
         "",
         "KF",
         "POKFS124050301.txt",
         {"H||S1||S1-20240503||20240503|| "}},
        {"POKF: lines of PCQty not 0 of the store",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-03', '0001', '紅茶', 3, 0, 0, 0, 0),"
         " ('2024-05-03', '0001', '排骨飯', 0, 0, 0, 0, 0),"
         " ('2024-05-03', '0002', '排骨飯', 8, 0, 0, 0, 0),"
         " ('2024-05-03', '0001', '雞腿飯', -1.5, 0, 0, 0, 0);",
         "",
         "KF",
         "POKFS124050301.txt",
         {"H||S1||S1-20240503||20240503|| ", "D||1||T1|| ||3", "D||2||A100|| ||-1.5"}},
        {"POIS: ODqty, numbered on its own",
         "",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-03', '0001', '雞腿飯', 0, 2, 3, 0, 0),"
         " ('2024-05-03', '0001', '排骨飯', 0, 0, 1, 0, 0),"
         " ('2024-05-03', '0001', '紅茶', 0, 4, 0, 0, 0),"
         " ('2024-05-03', '0001', '紅茶', 0, 0, 0, 5, 5);",
         "IS",
         "POISS124050301.txt",
         {"H||S1||S1-20240503||20240503||", "D||1||A100||||2||||", "D||2||T1||||4||||"}},
        {"PORT: outqty, numbered on its own",
         "",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-03', '0001', '雞腿飯', 0, 2, 3, 0, 0),"
         " ('2024-05-03', '0001', '排骨飯', 0, 0, 1, 0, 0),"
         " ('2024-05-03', '0001', '紅茶', 0, 4, 0, 0, 0);",
         "RT",
         "PORTS124050301.txt",
         {"H||S1||S1-20240503||20240503||||", "D||1||A100||||3||||", "D||2||B200||||1||||"}},
        {"POXC: T header 1 and G header 2",
         "",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-03', '0001', '雞腿飯', 0, 0, 0, 2, 0),"
         " ('2024-05-03', '0001', '排骨飯', 0, 0, 0, 0, 1),"
         " ('2024-05-03', '0001', '紅茶', 0, 0, 0, 6, 0.5);",
         "XC",
         "POXCS124050301.txt",
         {"H||S1||S1-202405031T||20240503||1", "D||1||A100||||2", "D||2||T1||||6",
          "H||S1||S1-202405032G||20240503||2", "D||1||B200||||1", "D||2||T1||||0.5"}},
        {"POXC: G rows only give G header 1",
         "",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-03', '0001', '排骨飯', 0, 0, 0, 0, 1);",
         "XC",
         "POXCS124050301.txt",
         {"H||S1||S1-202405031G||20240503||2", "D||1||B200||||1"}},
        {"POIO: one header counter over both sections, lines numbered per section",
         "insert into xxcode (codetype, code, dscp, remark) values ('StoreNo', '0002', 'S2', '');",
         "insert into prodi (opdate, pricetype, itemname, prodid, qty, remark) values"
         " ('2024-05-03', '2', '雞腿飯', 'P1', 1, '0002'),"
         " ('2024-05-03', '2', '排骨飯', 'P1', 2, '0002'),"
         " ('2024-05-03', '2', '紅茶', 'P2', 3, '0009'),"
         " ('2024-05-03', '3', '雞腿飯', 'P7', 4, '0002'),"
         " ('2024-05-03', '1', '紅茶', 'P9', 5, ''),"
         " ('2024-05-04', '2', '紅茶', 'P8', 5, '0002');",
         "IO",
         "POIOS124050301.txt",
         {"H||S1||S2||S1-P1-01I||20240503||", "D||1||A100||||1", "D||2||B200||||2",
          "H||S1||||S1-P2-02I||20240503||", "D||3||T1||||3", "H||S1||S2||S1-P7-03I||20240503||",
          "D||1||A100||||4"}},
        {"POKW: the counter goes on after POIO",
         "",
         "insert into prodi (opdate, pricetype, itemname, prodid, qty, remark) values"
         " ('2024-05-03', '2', '雞腿飯', 'P1', 1, '0002'),"
         " ('2024-05-03', '2', '紅茶', 'P2', 3, '0009'),"
         " ('2024-05-03', '3', '雞腿飯', 'P7', 4, '0002'),"
         " ('2024-05-03', '1', '紅茶', 'P9', 5, '');",
         "KW",
         "POKWS124050301.txt",
         {"H||S1||S1-P9-04||20240503||20240503||", "D||1||T1||||5"}},
        {"POKW: a ProdID that comes back starts a new header",
         "",
         "insert into prodi (opdate, pricetype, itemname, prodid, qty, remark) values"
         " ('2024-05-03', '1', '紅茶', 'P1', 1, ''),"
         " ('2024-05-03', '1', '紅茶', 'P2', 2, ''),"
         " ('2024-05-03', '1', '雞腿飯', 'P1', 3, '');",
         "KW",
         "POKWS124050301.txt",
         {"H||S1||S1-P1-01||20240503||20240503||", "D||1||T1||||1",
          "H||S1||S1-P2-02||20240503||20240503||", "D||2||T1||||2",
          "H||S1||S1-P1-03||20240503||20240503||", "D||3||A100||||3"}},
        {"no rows of the kind: no file",
         "",
         "insert into prodrpt (proddate, storeid, itemname, pcqty, odqty, outqty, tqty, gqty)"
         " values ('2024-05-04', '0001', '雞腿飯', 1, 1, 1, 1, 1);",
         "IS",
         "POISS124050301.txt",
         {}},
    };
    // Each case starts from empty tables but keeps store 0001's StoreNo code, so a case can add
    // codes such as 0002 for POIO.
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("CNTR"),
            QStringLiteral("delete from po_i; delete from prodrpt; delete from menuitem;"
                           " delete from xxcode where codetype <> 'StoreNo' or code <> '0001';") +
                QString::fromUtf8(kCodes) + QString::fromUtf8(c.cntr));
        sql(QStringLiteral("db01"),
            QStringLiteral("delete from prodrpt; delete from prodi;") + QString::fromUtf8(c.store));
        clearData();
        // exportDay writes every kind in one run. POIO headers number 01 to 03 across the
        // pricetype 2 and 3 sections, while lines restart at 1 per section. A remark naming a
        // store with a StoreNo code gives that code, S2, and 0009 gives an empty field. Pricetype
        // 1 rows go to POKW, whose counter goes on at 04. XC numbers T rows 1T and G rows 2G, or
        // 1G when there are no T rows.
        ASSERT_TRUE(exportDay());
        QStringList expected;
        for (const char* line : c.lines)
            expected.append(QString::fromUtf8(line));
        // An empty expected list matches the last case, where no file is packed because no row
        // falls on the exported day.
        EXPECT_EQ(packedLines(QString::fromLatin1(c.type), QString::fromLatin1(c.file)), expected);
    }
}

} // namespace
