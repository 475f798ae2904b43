// Store databases whose columns compare as SQL Server's do: without regard to letter case or
// width (a non-deterministic ICU collation), fixed-width char(n) columns that hand back
// padded values and ignore trailing blanks. The files must be those that the day's own
// statements give, matched by the server: a check's lines, its order head, item and
// discount codes all found as the server finds them.

#include "TxnDbTest.h"

#include "common/Cp950.h"
#include "common/Globals.h"
#include "items/ItemErrList.h"

namespace {

const QString kTx = QStringLiteral("TXS124050301.txt");

const char* const kCi = "create collation ci (provider = icu, locale = 'und-u-ks-level2',"
                        " deterministic = false);";

// One check C001 of 100 in cash; its line, order head, menu and code rows come with a case.
const char* const kCheck =
    "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount, billtime,"
    " payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax, shiftid, userid,"
    " posid, vipno, delmark) values ('C001', '2024-05-03', 100, 100, 0, 0, '14:25:36',"
    " 0, 0, 0, 0, 2, '', '1', 5, '1', 'U1', '01', 'V9', '');";

// The check's header with the given fields changed (field number -> text).
QString header(const std::vector<std::pair<int, QString>>& changes = {}) {
    QStringList fields = QStringLiteral("H||S1||20240503142536||20240503||S1-C001|| ||100||0||"
                                        "||||0||0||0||100||5||5||1||S||1||V9||V9|| ||U1||01||0||"
                                        "S1||0|| || ||1||1||2")
                             .split(QStringLiteral("||"));
    for (const auto& [number, text] : changes)
        fields[number] = text;
    return fields.join(QStringLiteral("||"));
}

QString itemLine(const QString& code) {
    return QStringLiteral("D||1||") + code + QStringLiteral("||1|| ||100|| || ||0||100||0||||||");
}

QString line(const QString& checkNo, const QString& name) {
    return QStringLiteral("insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
                          " values ('%1', '%2', 100, 'N', 1, 100);")
        .arg(checkNo, name);
}

QString menu(const QString& name, const QString& code) {
    return QStringLiteral("insert into menuitem (itemname, itemcode) values ('%1', '%2');")
        .arg(name, code);
}

// A discount of 10 named remark on the check, and the code table's row name -> DS05.
QString discount(const QString& remark, const QString& name) {
    return QStringLiteral("update ocheck set discount = 10, remark = '%1';"
                          "insert into xxcode (codetype, code, dscp, remark) values"
                          " ('Discount', 'D5', '%2', 'DS05');")
        .arg(remark, name);
}

const QString kDiscountLine = QStringLiteral("D||2||DS05||1|| ||-10|| || ||0||-10||0||||||");
// With a discount of 10 the net is 90: tax share 90 - 85.
const QString kDiscountHeader = header({{14, QStringLiteral("5")}});

class ServerMatchTest : public TxnDbTest {
  protected:
    // The day exported from a fresh store database set up by setup; the sales file's lines.
    QStringList exportedLines(const QString& setup) {
        recreateStore(QStringLiteral("db01"));
        sql(QStringLiteral("db01"), setup + QStringLiteral("analyze;"));
        clearData();
        ItemErrList::instance().clear();
        logBefore = readBytes(globals().LogFile).size();
        EXPECT_TRUE(exportDay());
        return packedLines(QStringLiteral("SA"), kTx);
    }
    // The text-log lines written since the last export.
    QString newLog() const { return fromCp950(readBytes(globals().LogFile).mid(logBefore)); }
    QStringList missingItems() const {
        QStringList names;
        for (const ItemErrRow& row : ItemErrList::instance().rows())
            names << row.name;
        return names;
    }

    qsizetype logBefore = 0;
};

TEST_F(ServerMatchTest, TheStoresColumnsDecideWhatMatches) {
    const QString ci = QString::fromUtf8(kCi);
    const QString check = QString::fromUtf8(kCheck);
    const QString ciKeys = ci + QStringLiteral(
                                    "alter table ocheck alter checkno type varchar(20) collate ci;"
                                    "alter table orderi alter refcheckno type varchar(20) collate "
                                    "ci; alter table orderh alter checkno type varchar(20) collate "
                                    "ci;");
    const QString ciMenu =
        ci + QStringLiteral("alter table menuitem alter itemname type varchar(40) collate ci;");
    const QString ciCodes =
        ci + QStringLiteral("alter table xxcode alter dscp type varchar(40) collate ci;");
    const QString takeAway =
        QStringLiteral("insert into orderh (checkno, tblname, rno) values ('%1', '外帶01', 1);");
    struct Case {
        const char* name;
        QString setup;
        QStringList lines;
        QStringList missing;
        bool discountLogged;
    } cases[] = {
        {"lines and head of the check in another letter case",
         ciKeys + check + line("c001", "雞腿飯") + takeAway.arg("c001") + menu("雞腿飯", "A100"),
         {header({{29, "2"}}), itemLine("A100")},
         {},
         false},
        {"a padded check number",
         QStringLiteral("alter table ocheck alter checkno type char(10);") + check +
             line("C001", "雞腿飯") + takeAway.arg("C001") + menu("雞腿飯", "A100"),
         {header({{4, "S1-C001      "}, {29, "2"}}), itemLine("A100")},
         {},
         false},
        {"lines and head of the check with padded numbers",
         QStringLiteral("alter table orderi alter refcheckno type char(10);"
                        "alter table orderh alter checkno type char(10);") +
             check + line("C001", "雞腿飯") + takeAway.arg("C001") + menu("雞腿飯", "A100"),
         {header({{29, "2"}}), itemLine("A100")},
         {},
         false},
        {"an item name in another letter case",
         ciMenu + check + line("C001", "CHICKEN RICE") + menu("Chicken Rice", "A100"),
         {header(), itemLine("A100")},
         {},
         false},
        {"an item name in full width",
         ciMenu + check + line("C001", "可樂Ｌ") + menu("可樂L", "A100"),
         {header(), itemLine("A100")},
         {},
         false},
        {"a padded menu name",
         QStringLiteral("alter table menuitem alter itemname type char(40);") + check +
             line("C001", "雞腿飯") + menu("雞腿飯", "A100"),
         {header(), itemLine("A100")},
         {},
         false},
        {"a name the menu does not hold",
         ciMenu + check + line("C001", "雞腿飯套餐") + menu("雞腿飯", "A100"),
         {header(), itemLine("0000")},
         {"雞腿飯套餐"},
         false},
        {"a discount name in another letter case",
         ciCodes + check + line("C001", "雞腿飯") + menu("雞腿飯", "A100") +
             discount("vip discount", "VIP Discount"),
         {kDiscountHeader, itemLine("A100"), kDiscountLine},
         {},
         false},
        {"a padded discount name",
         QStringLiteral("alter table xxcode alter dscp type char(40);") + check +
             line("C001", "雞腿飯") + menu("雞腿飯", "A100") +
             discount("VIP Discount", "VIP Discount"),
         {kDiscountHeader, itemLine("A100"), kDiscountLine},
         {},
         false},
        {"a discount the code table does not hold",
         ciCodes + check + line("C001", "雞腿飯") + menu("雞腿飯", "A100") +
             discount("vip", "VIP Discount"),
         {kDiscountHeader, itemLine("A100"), QString(kDiscountLine).replace("DS05", "DS99")},
         {},
         true},
    };
    setIni(QStringLiteral("DiscountCode"), QStringLiteral("DS99"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportedLines(c.setup), c.lines);
        EXPECT_EQ(missingItems(), c.missing);
        EXPECT_EQ(newLog().contains(QStringLiteral("找不到折扣代碼:")), c.discountLogged);
    }
}

// A name that the server matches to menu rows of two codes gets the code that the name's own
// statement finds first.
TEST_F(ServerMatchTest, ANameOfTwoCodesTakesTheFirstRowOfItsOwnStatement) {
    const QString setup =
        QString::fromUtf8(kCi) +
        QStringLiteral("alter table menuitem alter itemname type varchar(40) collate ci;") +
        QString::fromUtf8(kCheck) + line("C001", "chicken rice") +
        menu("CHICKEN RICE", "B200") + menu("Chicken Rice", "A100");
    const QStringList lines = exportedLines(setup);
    const QString first = rows(QStringLiteral("db01"),
                               QStringLiteral("select itemcode from menuitem where itemname ="
                                              " 'chicken rice' and itemcode <> ''"))
                              .section(u'\n', 0, 0);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(lines, QStringList({header(), itemLine(first)}));
}

// The production files look their items up in the head office's menu, matched there.
TEST_F(ServerMatchTest, HeadOfficeNamesMatchAsItsColumnsCompare) {
    sql(QStringLiteral("CNTR"),
        QString::fromUtf8(kCi) +
            QStringLiteral("alter table menuitem alter itemname type varchar(40) collate ci;"
                           "insert into menuitem (itemname, itemcode) values ('Bun', 'K1');"
                           "insert into po_i (storeid, orderno, listno, ordertype, orderdate,"
                           " shipdate, itemname, qty) values ('0001', 'R1', 1, '1', '2024-05-03',"
                           " '2024-05-04', 'BUN', 4);"));
    exportedLines(QString());
    EXPECT_EQ(packedLines(QStringLiteral("RQ"), QStringLiteral("PORQS124050301.txt")),
              QStringList({QStringLiteral("H||S1||R1||20240503||20240504"),
                           QStringLiteral("D||1||K1|| ||4")}));
    EXPECT_TRUE(missingItems().isEmpty());
}

} // namespace
