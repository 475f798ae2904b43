/*
 * Builds the expected export files of one store day by running one SQL statement at a time over
 * two connections, and collects each file's lines in a map keyed by file name. referenceDayFiles
 * creates a Writer and calls its six sections in a fixed order. Each section appends "||"-joined H
 * and D records to the list that file() picks by prefix, store number and date, so a file is in
 * the map only once a record is written to it. Store statements go to the store connection, while
 * orders, production counts and item codes go to the head office, except the sales file's codes,
 * which come from the store. salesLinesAsSets and openHarnessDatabase serve the tests that compare
 * these files with the export's.
 */
#include "ReferenceDay.h"

#include "PgTestServer.h"
#include "common/DateDisplay.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/FieldText.h"
#include "export/TxnFormat.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// A single space, written where a field is blank rather than empty, so the record shows "|| ||"
// instead of "||||".
const QString kBlank = QStringLiteral(" ");

// Formats a computed amount the same way as amounts read from a column, so both print alike.
QString amount(double value) {
    return numberText(value);
}

// Reads the column's text as a number and formats it again, so a stored value prints in the same
// form as a computed one.
QString amount(const Recordset& rs, const QString& column) {
    return numberText(readNumber(rs.text(column)));
}

// The column as a number, used for the zero tests and the arithmetic below.
double value(const Recordset& rs, const QString& column) {
    return readNumber(rs.text(column));
}

// Joins the record kind and its fields with "||": kind "H" with fields {"S1", "X"} gives
// "H||S1||X". An empty field still keeps its place, as "||||".
QString record(const QString& kind, const QStringList& fields) {
    return kind + QStringLiteral("||") + fields.join(QStringLiteral("||"));
}

// The first row's column, or empty text when there is none.
QString first(Connection& conn, const QString& sql, const QString& column) {
    Recordset rs = conn.execute(sql);
    return rs.atEnd() ? QString() : rs.text(column);
}

// LookupItemCode: "0000" for a name without code.
QString itemCode(Connection& conn, const QString& name) {
    // One statement per name, and the first row with a non-empty code wins. With no order by, when
    // several rows of a name have codes, the server's first row is taken.
    Recordset rs = conn.execute(QStringLiteral("select itemcode from menuitem ") +
                                QStringLiteral(" where itemname = ") + SqlQuote(name) +
                                QStringLiteral(" and itemcode <> '' "));
    return rs.atEnd() ? QStringLiteral("0000") : rs.text(QStringLiteral("itemcode"));
}

// Reads the sumAmt column of a sum query's single row.
QString sumOf(Connection& conn, const QString& sql) {
    return first(conn, sql, QStringLiteral("sumAmt"));
}

// Holds both connections and the day, and gathers every file's lines in files. Each file prefix is
// written by one public method only, so the order of the public calls changes no file's lines.
class Writer {
  public:
    Writer(Connection& store, Connection& headOffice, const ReferenceDay& day)
        : m_store(store), m_head(headOffice), m_day(day),
          m_date(day.date.toString(QStringLiteral("yyyyMMdd"))) {}

    // File name to its lines in the order written, filled only through file().
    QMap<QString, QStringList> files;

    void storeOrders();
    void productionCounts();
    void sales();
    void issuesAndReturns();
    void exchanges();
    void products();

  private:
    // Creates the list on first use, so a name exists only for files that get a record. With store
    // number S1 on 2024-05-03, prefix TX gives TXS124050301.txt.
    QStringList& file(const QString& prefix) {
        return files[prefix + m_day.storeNo + m_day.date.toString(QStringLiteral("yyMMdd")) +
                     QStringLiteral("01.txt")];
    }
    // Clause selecting the business day. dateLiteral is spliced in as it is, so it must already be
    // an SQL literal.
    QString ofDay(const QString& column) const {
        return QStringLiteral(" where ") + column + QStringLiteral(" = ") + m_day.dateLiteral;
    }
    // Document number of the day, e.g. S1-20240503.
    QString dayDocument() const { return m_day.storeNo + u'-' + m_date; }
    void check(const Recordset& check, const QString& cardCode);
    void exchangeSection(const QString& column, const QString& letter, const QString& kind,
                         int& header);
    void productSection(const QString& priceType, bool transfer, int& header);

    Connection& m_store;
    Connection& m_head;
    const ReferenceDay& m_day;
    // The business date as yyyyMMdd, e.g. 20240503, used in records and document numbers.
    const QString m_date;
};

// Builds one PORQ file: a header from the first type 1 order row of this store and day, then one
// numbered line per row in list order.
void Writer::storeOrders() {
    int n = 0;
    for (Recordset rs = m_head.execute(
             QStringLiteral("Select * from po_i ") + QStringLiteral(" where storeid = ") +
             SqlQuote(m_day.storeID) + QStringLiteral(" and ordertype = '1' ") +
             QStringLiteral(" and orderdate = ") + m_day.dateLiteral +
             QStringLiteral(" order by listno "));
         !rs.atEnd(); rs.moveNext()) {
        const QString code = itemCode(m_head, rs.text(QStringLiteral("itemname")));
        // The header comes only from the first row: its order number with the store ID replaced by
        // the store number, and its order and ship dates as digits.
        if (++n == 1)
            file(QStringLiteral("PORQ"))
                << record(QStringLiteral("H"),
                          {m_day.storeNo,
                           rs.text(QStringLiteral("orderno"))
                               .replace(m_day.storeID, m_day.storeNo, Qt::CaseSensitive),
                           dateDigits(parseDateText(rs.text(QStringLiteral("orderdate")))),
                           dateDigits(parseDateText(rs.text(QStringLiteral("ShipDAte"))))});
        file(QStringLiteral("PORQ"))
            << record(QStringLiteral("D"), {QString::number(n), code, kBlank, amount(rs, "Qty")});
    }
}

// The POKF header is written as soon as the day has production rows, even if every PCQty is zero
// and no line follows it.
void Writer::productionCounts() {
    Recordset rs = m_head.execute(QStringLiteral("select * from prodrpt ") + ofDay("proddate") +
                                  QStringLiteral("   and storeid = ") + SqlQuote(m_day.storeID));
    if (!rs.atEnd())
        file(QStringLiteral("POKF"))
            << record(QStringLiteral("H"), {m_day.storeNo, dayDocument(), m_date, kBlank});
    // n counts written lines only, so skipped zero rows leave no gap in the numbering.
    int n = 0;
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString code = itemCode(m_head, rs.text(QStringLiteral("itemname")));
        if (value(rs, "PCQty") != 0)
            file(QStringLiteral("POKF")) << record(
                QStringLiteral("D"), {QString::number(++n), code, kBlank, amount(rs, "PCQty")});
    }
}

// The credit-card pay code is read once per day from the store's code table, matching the code
// type in any letter case. It is empty when there is no such row.
void Writer::sales() {
    const QString cardCode =
        first(m_store,
              QStringLiteral("select * from xxcode where upper(codetype) = 'PAYTYPE'") +
                  QStringLiteral(" and dscp = '信用卡' "),
              QStringLiteral("Code"));
    // Deleted checks (delmark X) are left out, and checks go in check number order, so B002 comes
    // before C001.
    for (Recordset rs = m_store.execute(QStringLiteral("select * from ocheck ") + ofDay("opdate") +
                                        QStringLiteral("   and delmark <> 'X' ") +
                                        QStringLiteral(" order by checkno "));
         !rs.atEnd(); rs.moveNext())
        check(rs, cardCode);
}

// Writes one TX header and its item and discount lines for check c. When no line of the check has
// a positive quantity, the check counts as a return: its amounts change sign and the header is
// marked C instead of S.
void Writer::check(const Recordset& c, const QString& cardCode) {
    const QString checkNo = c.text(QStringLiteral("CheckNo"));
    const QString of = QStringLiteral(" where refcheckno = ") + SqlQuote(checkNo);
    // Only an exact Y keeps negative-price lines; y or empty text leaves them out of both the item
    // total and the lines.
    const bool keepNegative = m_day.doDetail == QStringLiteral("Y");

    // Table name of the check's first order head by rno, which decides the service kind below.
    const QString table =
        first(m_store,
              QStringLiteral("Select tblname from orderh ") + QStringLiteral(" where checkno = ") +
                  SqlQuote(checkNo) + QStringLiteral("  order by rno "),
              QStringLiteral("tblname"));
    const double service = value(c, "Service");
    // Kind is 1 unless the table name has the take-away word (2) or the delivery word (3).
    // Delivery is tested last, so a name with both gives 3, and take away with a service charge
    // goes back to 1.
    QString kind = QStringLiteral("1");
    if (table.contains(QStringLiteral("外帶")))
        kind = QStringLiteral("2");
    if (table.contains(QStringLiteral("外送")))
        kind = QStringLiteral("3");
    if (kind == QStringLiteral("2") && service != 0)
        kind = QStringLiteral("1");

    // Sums line amounts except separator lines, and except negative prices unless they are kept.
    // Order deposit lines count here, though they are left out of the item lines.
    double itemTotal = readNumber(
        sumOf(m_store, QStringLiteral("Select sum(amt) as sumAmt from orderi ") + of +
                           QStringLiteral(" and itemname <> '------' ") +
                           (keepNegative ? QString() : QStringLiteral(" and price >= 0 "))));
    // A check is a sale if any non-separator line has a positive quantity; otherwise it is a
    // return.
    const bool sold = !m_store
                           .execute(QStringLiteral("Select * from orderi ") + of +
                                    QStringLiteral(" and itemname <> '------' ") +
                                    QStringLiteral(" and qty > 0  "))
                           .atEnd();
    double checkAmt = value(c, "CheckAmt");
    double cashAmt = value(c, "CashAmt");
    if (!sold) {
        itemTotal = -itemTotal;
        checkAmt = -checkAmt;
        cashAmt = -cashAmt;
    }
    // Deposit used is the negated sum of the negative deposit-deduction lines, so a -200 line
    // gives 200.
    const double depositUsed =
        -readNumber(sumOf(m_store, QStringLiteral("Select sum(amt) as sumAmt from orderi ") + of +
                                       QStringLiteral("   and price < 0 ") +
                                       QStringLiteral("   and itemname = '訂金抵扣' ")));
    // Deposit received only decides header field 30: 6 when it is positive, else 1.
    const double depositReceived =
        readNumber(sumOf(m_store, QStringLiteral("Select sum(amt) as sumAmt from orderi ") + of +
                                      QStringLiteral("   and itemname = '訂金預收' ")));

    const double discount = value(c, "discount");
    // Net before tax. Its tax share is net - floor(net / 1.05): 100 gives 100 - 95 = 5, 110 gives
    // 110 - 104 = 6, and -100 gives -100 + 96 = -4.
    const double net = itemTotal + service - discount;
    double card = 0;
    // Only codes 1 to 4 name a PayAmt column; any other code, or none, leaves the card amount at
    // 0.
    if (QStringList({"1", "2", "3", "4"}).contains(cardCode))
        card = value(c, QStringLiteral("PayAmt") + cardCode);
    const QString payType = c.text(QStringLiteral("Paytype"));
    // The part not paid in cash: check 100 less cash 30 gives 70.
    const QString rest = amount(checkAmt - cashAmt);
    // Field 9 is PayAmt2 when it is non-zero; else the rest for pay types exactly 6, 7 or 8 (61
    // gives empty); else empty.
    QString field9;
    if (value(c, "PayAmt2") != 0)
        field9 = amount(c, "PayAmt2");
    else if (payType == QStringLiteral("6") || payType == QStringLiteral("7") ||
             payType == QStringLiteral("8"))
        field9 = rest;
    const double customers = value(c, "CustTotal");
    QStringList& tx = file(QStringLiteral("TX"));
    // Field places count from H at 0: 2 is date plus bill time without colons (14:25:36 gives
    // 20240503142536), 6 cash, 7 card, 8 the rest for pay types starting with 5, 13 check amount,
    // 14 tax share, 17 S or C, 29 kind, 31 customers. There are 31 fields after H.
    tx << record(QStringLiteral("H"),
                 {m_day.storeNo,
                  m_date + c.text(QStringLiteral("BillTime")).remove(u':'),
                  m_date,
                  m_day.storeNo + u'-' + checkNo,
                  kBlank,
                  amount(cashAmt),
                  amount(card),
                  payType.startsWith(u'5') ? rest : QString(),
                  field9,
                  amount(c, "PayAmt4"),
                  amount(c, "PayAmt3"),
                  QStringLiteral("0"),
                  amount(checkAmt),
                  amount(net - std::floor(net / 1.05)),
                  amount(c, "Tax"),
                  c.text(QStringLiteral("ShiftID")),
                  sold ? QStringLiteral("S") : QStringLiteral("C"),
                  QStringLiteral("1"),
                  c.text(QStringLiteral("vipno")),
                  c.text(QStringLiteral("vipno")),
                  kBlank,
                  c.text(QStringLiteral("UserID")),
                  c.text(QStringLiteral("posid")),
                  amount(depositUsed),
                  m_day.storeNo,
                  amount(service),
                  kBlank,
                  kBlank,
                  kind,
                  depositReceived > 0 ? QStringLiteral("6") : QStringLiteral("1"),
                  amount(customers == 0 ? 1 : customers)});

    // Builds a detail line with number, code, quantity, price and amount in fixed places among
    // blanks and zeros: 13 fields after D.
    const auto detail = [&](int n, const QString& code, const QString& qty, const QString& price,
                            const QString& amt) {
        tx << record(QStringLiteral("D"), {QString::number(n), code, qty, kBlank, price, kBlank,
                                           kBlank, QStringLiteral("0"), amt, QStringLiteral("0"),
                                           QString(), QString(), QString()});
    };
    // Lines are grouped by name, price and price type. Separator, pick-up and order deposit lines
    // are dropped, and so are groups whose quantities sum to 0. With no order by, the server
    // decides their order.
    int n = 0;
    for (Recordset line = m_store.execute(
             QStringLiteral("select itemname , price , pricetype , sum(qty) as sumQty , "
                            "sum(amt) as sumamt from orderi ") +
             QStringLiteral(" where refcheckno = ") + SqlQuote(checkNo) +
             QStringLiteral("   and itemName <> '------' ") +
             (keepNegative ? QString() : QStringLiteral("   and price >= 0 ")) +
             QStringLiteral("   and itemname <> '訂單提貨' ") +
             QStringLiteral("   and itemname <> '訂單訂金' ") +
             QStringLiteral(" group by itemname , price   , pricetype   ") +
             QStringLiteral(" having sum(qty) <> 0 "));
         !line.atEnd(); line.moveNext()) {
        // A negative price of type D takes the day's priceDCode without a lookup. Every other line
        // looks its name up in the store's menu.
        const QString code = value(line, "price") < 0 &&
                                     line.text(QStringLiteral("pricetype")) == QStringLiteral("D")
                                 ? m_day.priceDCode
                                 : itemCode(m_store, line.text(QStringLiteral("itemname")));
        detail(++n, code, amount(line, "sumQty"), amount(line, "price"), amount(line, "sumamt"));
    }
    // A non-zero discount adds a last line of quantity 1 and amount -discount. Its code comes from
    // the store's Discount code row whose description equals the check remark, or else from the
    // day's discountCode.
    if (discount != 0) {
        Recordset code = m_store.execute(
            QStringLiteral("select remark from xxcode where codetype = 'Discount' and dscp = ") +
            SqlQuote(c.text(QStringLiteral("Remark"))));
        detail(++n, code.atEnd() ? m_day.discountCode : code.text(QStringLiteral("remark")),
               QStringLiteral("1"), amount(-discount), amount(-discount));
    }
}

// One pass over the day's production rows with an issue or return quantity feeds two files: POIS
// for ODqty and PORT for outqty. Each file gets its own header on its first line and its own
// numbering.
void Writer::issuesAndReturns() {
    int issued = 0;
    int returned = 0;
    for (Recordset rs =
             m_store.execute(QStringLiteral("select * from prodrpt ") + ofDay("proddate") +
                             QStringLiteral("  and ( odqty <> 0 or outqty <> 0 )"));
         !rs.atEnd(); rs.moveNext()) {
        const QString code = itemCode(m_head, rs.text(QStringLiteral("itemname")));
        if (value(rs, "ODqty") != 0) {
            if (++issued == 1)
                file(QStringLiteral("POIS")) << record(
                    QStringLiteral("H"), {m_day.storeNo, dayDocument(), m_date, QString()});
            file(QStringLiteral("POIS"))
                << record(QStringLiteral("D"), {QString::number(issued), code, QString(),
                                                amount(rs, "ODqty"), QString(), QString()});
        }
        if (value(rs, "outqty") != 0) {
            if (++returned == 1)
                file(QStringLiteral("PORT"))
                    << record(QStringLiteral("H"),
                              {m_day.storeNo, dayDocument(), m_date, QString(), QString()});
            file(QStringLiteral("PORT"))
                << record(QStringLiteral("D"), {QString::number(returned), code, QString(),
                                                amount(rs, "outqty"), QString(), QString()});
        }
    }
}

// Writes one POXC section for rows whose column is non-zero. The caller's shared header counter
// numbers the section, so the second section's document ends in 2 only when the first one wrote a
// header.
void Writer::exchangeSection(const QString& column, const QString& letter, const QString& kind,
                             int& header) {
    int n = 0;
    for (Recordset rs =
             m_store.execute(QStringLiteral("select * from prodrpt ") + ofDay("proddate") +
                             QStringLiteral("   and ") + column + QStringLiteral(" <> 0 "));
         !rs.atEnd(); rs.moveNext()) {
        const QString code = itemCode(m_head, rs.text(QStringLiteral("itemname")));
        // The document is the day's number, the section number and the letter, e.g. S1-202405031T.
        if (++n == 1)
            file(QStringLiteral("POXC")) << record(
                QStringLiteral("H"),
                {m_day.storeNo, dayDocument() + QString::number(++header) + letter, m_date, kind});
        file(QStringLiteral("POXC")) << record(
            QStringLiteral("D"), {QString::number(n), code, QString(), amount(rs, column)});
    }
}

void Writer::exchanges() {
    int header = 0;
    // T goes before G, and the shared counter numbers only the sections that have rows.
    exchangeSection(QStringLiteral("TQTy"), QStringLiteral("T"), QStringLiteral("1"), header);
    exchangeSection(QStringLiteral("GQTy"), QStringLiteral("G"), QStringLiteral("2"), header);
}

// Writes the product rows of one price type to POIO (transfer) or POKW. A new header starts
// whenever ProdID differs from the previous row's, while n numbers lines on through the whole
// section.
void Writer::productSection(const QString& priceType, bool transfer, int& header) {
    const QString prefix = transfer ? QStringLiteral("POIO") : QStringLiteral("POKW");
    int n = 0;
    QString prodID;
    for (Recordset rs = m_store.execute(QStringLiteral("select * from prodI ") + ofDay("opdate") +
                                        QStringLiteral("  and pricetype = '") + priceType +
                                        QStringLiteral("' "));
         !rs.atEnd(); rs.moveNext()) {
        const QString code = itemCode(m_head, rs.text(QStringLiteral("itemname")));
        if (rs.text(QStringLiteral("ProdID")) != prodID) {
            prodID = rs.text(QStringLiteral("ProdID"));
            // Gives a document such as S1-P7-01; the counter, shared by all three calls, is
            // zero-padded to two digits.
            const QString document = m_day.storeNo + u'-' + prodID + u'-' +
                                     QStringLiteral("%1").arg(++header, 2, 10, QLatin1Char('0'));
            if (transfer) {
                // Transfer headers name the counterpart store: the description of the head
                // office's STORENO code row whose code equals the row's remark, or empty text.
                const QString counterpart = first(
                    m_head,
                    QStringLiteral("Select *  from xxCODE  WHERE upper(CodeType) = 'STORENO'") +
                        QStringLiteral("   AND Code = ") +
                        SqlQuote(rs.text(QStringLiteral("Remark"))),
                    QStringLiteral("Dscp"));
                file(prefix) << record(QStringLiteral("H"), {m_day.storeNo, counterpart,
                                                             document + u'I', m_date, QString()});
            } else {
                file(prefix) << record(QStringLiteral("H"),
                                       {m_day.storeNo, document, m_date, m_date, QString()});
            }
        }
        file(prefix) << record(QStringLiteral("D"),
                               {QString::number(++n), code, QString(), amount(rs, "Qty")});
    }
}

// Price types 2 and 3 are transfers written to POIO, and 1 goes to POKW; one counter numbers the
// headers across all three.
void Writer::products() {
    int header = 0;
    productSection(QStringLiteral("2"), true, header);
    productSection(QStringLiteral("3"), true, header);
    productSection(QStringLiteral("1"), false, header);
}

} // namespace

QMap<QString, QStringList> referenceDayFiles(Connection& store, Connection& headOffice,
                                             const ReferenceDay& day) {
    Writer w(store, headOffice, day);
    w.storeOrders();
    w.productionCounts();
    w.sales();
    w.issuesAndReturns();
    w.exchanges();
    w.products();
    return w.files;
}

// Within each run of D lines, replaces the line number with # and sorts the run, so checks compare
// whatever their line order. Other lines stay in place and end a run.
QStringList salesLinesAsSets(const QStringList& lines) {
    static const QRegularExpression number(QStringLiteral("^D\\|\\|\\d+\\|\\|"));
    QStringList out;
    QStringList items;
    // Sorts the pending run and moves it to out. It is called before each non-D line and once at
    // the end, so the last run is kept.
    const auto flush = [&] {
        items.sort();
        out += items;
        items.clear();
    };
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("D||"))) {
            // Only the leading number is replaced: D||12||T1 becomes D||#||T1.
            items.append(QString(line).replace(number, QStringLiteral("D||#||")));
            continue;
        }
        flush();
        out.append(line);
    }
    flush();
    return out;
}

// Points conn at the local PostgreSQL on the harness's port with the given database, then opens
// it.
void openHarnessDatabase(const QString& db, Connection& conn) {
    conn.setConnectionString(
        QStringLiteral("DRIVER={PostgreSQL Unicode};DATABASE=%1;SERVER=127.0.0.1;PORT=%2;"
                       "UID=IDSA;PWD=8305;")
            .arg(db)
            .arg(pgPort()));
    conn.open();
}
