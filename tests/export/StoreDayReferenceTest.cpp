// Store days whose rows a POS database really holds, exported and compared file by file with
// what the day's own statements give when they run one at a time (ReferenceDay): the server
// compares each store column with a literal, so a check number is found as SqlQuote gives it,
// a check stored twice does not multiply its lines, tables of different collations never meet
// in one comparison, and a business date is addressed to its millisecond.

#include "ReferenceDay.h"
#include "TxnDbTest.h"

#include "db/Database.h"

#include <QRegularExpression>

namespace {

const QString kTypes[] = {QStringLiteral("SA"), QStringLiteral("IS"), QStringLiteral("RT"),
                          QStringLiteral("XC"), QStringLiteral("RQ"), QStringLiteral("KF"),
                          QStringLiteral("KW"), QStringLiteral("IO")};

const char* const kCollations =
    "create collation ci (provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
    // The same rules under another name, as two tables made under different default
    // collations of one server.
    "create collation ci2 (provider = icu, locale = 'und-u-ks-level2', deterministic = false);";

// A check of 100 in cash on opDate.
QString check(const QString& checkNo, const QString& opDate = QStringLiteral("2024-05-03")) {
    return QStringLiteral("insert into ocheck (checkno, opdate, checkamt, cashamt, service,"
                          " discount, billtime, payamt1, payamt2, payamt3, payamt4, custtotal,"
                          " remark, paytype, tax, shiftid, userid, posid, vipno, delmark) values"
                          " ('%1', '%2', 100, 100, 0, 0, '14:25:36', 0, 0, 0, 0, 2, '', '1', 5,"
                          " '1', 'U1', '01', 'V9', '');")
        .arg(checkNo, opDate);
}

QString line(const QString& checkNo, const QString& name, int qty = 1) {
    return QStringLiteral("insert into orderi (refcheckno, itemname, price, pricetype, qty, amt)"
                          " values ('%1', '%2', 50, '0', %3, %4);")
        .arg(checkNo, name)
        .arg(qty)
        .arg(50 * qty);
}

QString head(const QString& checkNo, const QString& table) {
    return QStringLiteral("insert into orderh (checkno, tblname) values ('%1', '%2');")
        .arg(checkNo, table);
}

const QString kMenu = QStringLiteral(
    "insert into menuitem (itemname, itemcode) values ('雞腿飯', 'A100'), ('排骨飯', 'A200');");

class StoreDayReferenceTest : public TxnDbTest {
  protected:
    // name -> lines of every file the export packed.
    QMap<QString, QStringList> packedFiles() const {
        QMap<QString, QStringList> files;
        for (const QString& type : kTypes) {
            for (const QString& name : archiveEntries(type))
                files.insert(name, packedLines(type, name));
        }
        return files;
    }
};

TEST_F(StoreDayReferenceTest, FilesAreThoseOfTheStatementsRunOneByOne) {
    const struct Case {
        const char* name;
        QString store;
        QString date;        // as the export log gives it
        QString dateLiteral; // the same as the statements address it
        int headers;         // the sales file's checks
    } cases[] = {
        {"a check number with a leading blank: its lines and head are those of the trimmed "
         "number",
         check(QStringLiteral(" E1")) + check(QStringLiteral("E2")) + line("E1", "雞腿飯") +
             line(" E1", "排骨飯", 2) + line("E2", "排骨飯") + head("E1", "外帶01") +
             head(" E1", "外送03"),
         QStringLiteral("2024/05/03"), QStringLiteral("'2024/05/03 00:00:00'"), 2},
        {"one check stored twice, the table without a key: each header has its lines once",
         QStringLiteral("alter table ocheck drop constraint ocheck_pkey;") + check("C001") +
             check("C001") + line("C001", "雞腿飯") + line("C001", "排骨飯", 2) +
             head("C001", "外帶01"),
         QStringLiteral("2024/05/03"), QStringLiteral("'2024/05/03 00:00:00'"), 2},
        {"lines and heads under another collation than the checks",
         QString::fromUtf8(kCollations) +
             QStringLiteral("alter table ocheck alter checkno type varchar(20) collate ci;"
                            "alter table orderi alter refcheckno type varchar(20) collate ci2;"
                            "alter table orderh alter checkno type varchar(20) collate ci2;") +
             check("C001") + check("C002") + line("c001", "雞腿飯") + line("Ｃ001", "排骨飯") +
             line("C002", "排骨飯", 3) + head("c001", "外送01"),
         QStringLiteral("2024/05/03"), QStringLiteral("'2024/05/03 00:00:00'"), 2},
        {"a business date with a fraction of a second",
         QStringLiteral("alter table ocheck alter opdate type timestamp;"
                        "alter table prodrpt alter proddate type timestamp;"
                        "alter table prodi alter opdate type timestamp;") +
             check("C001", "2024-05-03 08:00:00.5") + check("C002", "2024-05-03 08:00:00") +
             line("C001", "雞腿飯") + line("C002", "排骨飯") +
             QStringLiteral("insert into prodrpt (proddate, itemname, odqty, outqty, tqty, gqty)"
                            " values ('2024-05-03 08:00:00.5', '雞腿飯', 2, 3, 4, 5),"
                            " ('2024-05-03 08:00:00', '排骨飯', 1, 1, 1, 1);"
                            "insert into prodi (opdate, prodid, pricetype, itemname, qty) values"
                            " ('2024-05-03 08:00:00.5', 'P1', '1', '雞腿飯', 7),"
                            " ('2024-05-03 08:00:00', 'P2', '1', '排骨飯', 8);"),
         QStringLiteral("2024/05/03 08:00:00.500"), QStringLiteral("'2024/05/03 08:00:00.500'"), 1},
    };
    setIni(QStringLiteral("DiscountCode"), QStringLiteral("DS99"));
    setIni(QStringLiteral("PriceDCode"), QStringLiteral("PD01"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recreateStore(QStringLiteral("db01"));
        sql(QStringLiteral("db01"), c.store + kMenu + QStringLiteral("analyze;"));
        clearData();
        if (!exportDay(c.date)) {
            ADD_FAILURE() << "the day was not exported";
            continue;
        }
        EXPECT_TRUE(erpLogRow().startsWith(QStringLiteral("OK|")));

        const QMap<QString, QStringList> reference = referenceDayFiles(
            storeConnection(), headOffice(),
            {QStringLiteral("0001"), QStringLiteral("S1"), QDate(2024, 5, 3), c.dateLiteral,
             QString(), QStringLiteral("PD01"), QStringLiteral("DS99")});
        const QMap<QString, QStringList> packed = packedFiles();
        EXPECT_EQ(packed.keys(), reference.keys());
        const QString tx = QStringLiteral("TXS124050301.txt");
        EXPECT_EQ(reference.value(tx).filter(QRegularExpression(QStringLiteral("^H"))).size(),
                  c.headers);
        for (auto file = reference.begin(); file != reference.end(); ++file) {
            SCOPED_TRACE(file.key().toStdString());
            if (file.key() == tx)
                EXPECT_EQ(salesLinesAsSets(packed.value(tx)), salesLinesAsSets(file.value()));
            else
                EXPECT_EQ(packed.value(file.key()), file.value());
        }
    }
}

} // namespace
