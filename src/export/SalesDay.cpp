/*
 * Loads everything one store day's sales file needs in a fixed handful of statements and indexes
 * it by check. The constructor reads the card pay-type code and the day's checks. It gives each
 * distinct quoted check number a row in m_numbers and sends the raw numbers to the server as one
 * literal table. readLines fills m_sums, m_tables and m_lines keyed by that row, and
 * readDiscountCodes fills m_discounts. The header's accessors map a check number back to its row
 * through numberOf, so every check sharing a literal gets the same results.
 */
#include "export/SalesDay.h"

#include "common/Process.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/TxnContext.h"
#include "export/TxnFormat.h"

namespace {

double number(const Recordset& rs, const QString& column) {
    return readNumber(rs.text(column));
}

// The row of the literal table that a result row was joined to.
qsizetype rowOf(const Recordset& rs) {
    // Takes the n column as the 0-based position in the list given to textsTable; m_numbers and
    // readDiscountCodes both index by that position.
    return rs.text(QStringLiteral("n")).toLongLong();
}

} // namespace

SalesDay::SalesDay(const TxnContext& ctx) {
    Connection& conn = storeConnection();
    Recordset card =
        conn.execute(QStringLiteral("select * from xxcode where upper(codetype) = 'PAYTYPE'") +
                     QStringLiteral(" and dscp = '信用卡' "));
    // With no pay type named 信用卡 the code stays empty; with several, the first row the server
    // returns counts.
    m_cardCode = card.atEnd() ? QString() : card.text(QStringLiteral("Code"));

    m_checks =
        conn.execute(QStringLiteral("select * from ocheck ") + QStringLiteral(" where opdate = ") +
                     ctx.sqlDate() + QStringLiteral("   and delmark <> 'X' ") +
                     QStringLiteral(" order by checkno "));
    letEventsRun();

    // Each check's statements would compare the columns with SqlQuote of its number: two
    // check rows of one literal share the answer.
    QStringList numbers;
    // Checks whose numbers quote alike, such as a number stored twice, share one row: the first
    // keeps its raw number in numbers, and both map to that row.
    for (const QString& checkNo : m_checks.texts(QStringLiteral("CheckNo"))) {
        const QString literal = SqlQuote(checkNo);
        if (!m_numbers.contains(literal)) {
            m_numbers.insert(literal, numbers.size());
            numbers.append(checkNo);
        }
    }
    // With no checks, no literal table is built and the maps stay empty, so every accessor returns
    // its default.
    if (!numbers.isEmpty())
        readLines(ctx, textsTable(numbers));
    readDiscountCodes();
}

qsizetype SalesDay::numberOf(const QString& checkNo) const {
    // A number not among the day's gives -1, a key no map holds, so the accessors return zero
    // sums, an empty table name and no lines.
    return m_numbers.value(SqlQuote(checkNo), -1);
}

void SalesDay::readLines(const TxnContext& ctx, const QString& numbers) {
    Connection& conn = storeConnection();
    const QString lines = QStringLiteral(" from ") + numbers +
                          QStringLiteral(" join orderi o on o.refcheckno = v.name ");

    // A sum over no line is 0, as is a CASE that leaves a line out.
    const QString itemLine = ctx.doDetail == QStringLiteral("Y")
                                 ? QStringLiteral("o.itemname <> '------'")
                                 : QStringLiteral("o.itemname <> '------' and o.price >= 0");
    // The inner join drops checks with no orderi line; they keep default CheckSums and so count as
    // not sold.
    Recordset sums = conn.execute(
        QStringLiteral("select v.n , ") + QStringLiteral("sum(case when ") + itemLine +
        QStringLiteral(" then o.amt else 0 end) as itemTotal , ") +
        QStringLiteral("sum(case when o.itemname <> '------' and o.qty > 0 then 1 else 0 end) "
                       "as soldLines , ") +
        QStringLiteral("sum(case when o.price < 0 and o.itemname = '訂金抵扣' then o.amt "
                       "else 0 end) as depositUsed , ") +
        QStringLiteral("sum(case when o.itemname = '訂金預收' then o.amt else 0 end) "
                       "as depositReceived ") +
        lines + QStringLiteral(" group by v.n "));
    for (; !sums.atEnd(); sums.moveNext()) {
        CheckSums& s = m_sums[rowOf(sums)];
        s.itemTotal = number(sums, QStringLiteral("itemTotal"));
        s.sold = number(sums, QStringLiteral("soldLines")) > 0;
        // Deposit deductions sit on negative-price lines, so the sum is negated: amounts of -200
        // and -50 give depositUsed 250.
        s.depositUsed = -number(sums, QStringLiteral("depositUsed"));
        s.depositReceived = number(sums, QStringLiteral("depositReceived"));
    }
    sums.close();
    letEventsRun();

    // The first head of a check by rno counts.
    Recordset heads = conn.execute(QStringLiteral("select v.n , h.tblname from ") + numbers +
                                   QStringLiteral(" join orderh h on h.checkno = v.name ") +
                                   QStringLiteral(" order by v.n , h.rno "));
    for (; !heads.atEnd(); heads.moveNext()) {
        const qsizetype n = rowOf(heads);
        // Rows arrive by rno within each check, so only the lowest-rno head's tblname is kept.
        if (!m_tables.contains(n))
            m_tables.insert(n, heads.text(QStringLiteral("tblname")));
    }
    heads.close();
    letEventsRun();

    QString groups = QStringLiteral("select v.n , o.itemname , o.price , o.pricetype , "
                                    "sum(o.qty) as sumQty , sum(o.amt) as sumamt ") +
                     lines + QStringLiteral(" where o.itemName <> '------' ");
    // Without DODetail "Y", negative-price lines are left out here too, matching the itemTotal
    // sum.
    if (ctx.doDetail != QStringLiteral("Y"))
        groups += QStringLiteral("   and o.price >= 0 ");
    groups += QStringLiteral("   and o.itemname <> '訂單提貨' ") +
              QStringLiteral("   and o.itemname <> '訂單訂金' ") +
              QStringLiteral(" group by v.n , o.itemname , o.price , o.pricetype ") +
              QStringLiteral(" having sum(o.qty) <> 0 ") +
              // A fixed order of a check's lines: without it they would follow the query
              // plan, and the same day could give other bytes under other statistics.
              QStringLiteral(" order by v.n , o.itemname , o.price , o.pricetype ");
    for (Recordset rs = conn.execute(groups); !rs.atEnd(); rs.moveNext()) {
        // Rows come grouped and ordered per check, so appending keeps each check's lines in name,
        // price, price-type order.
        m_lines[rowOf(rs)].append(
            {rs.text(QStringLiteral("itemname")), rs.text(QStringLiteral("pricetype")),
             number(rs, QStringLiteral("price")), number(rs, QStringLiteral("sumQty")),
             number(rs, QStringLiteral("sumamt"))});
    }
    letEventsRun();
}

QStringList SalesDay::itemNames() const {
    QStringList names;
    // Names follow the hash's iteration order and repeat when an item sits on several checks or at
    // several prices.
    for (const QList<CheckLine>& lines : m_lines) {
        for (const CheckLine& line : lines)
            names.append(line.name);
    }
    return names;
}

// The discount names of the day's checks with a discount, asked together: the first code of
// a name in the order of the codes counts.
void SalesDay::readDiscountCodes() {
    QStringList remarks;
    for (Recordset checks = m_checks; !checks.atEnd(); checks.moveNext()) {
        const QString remark = checks.text(QStringLiteral("Remark"));
        // Only checks with a non-zero discount are asked for, each distinct Remark once; the
        // nullopt entry marks a remark that has been asked for but not yet found.
        if (number(checks, QStringLiteral("discount")) != 0 && !m_discounts.contains(remark)) {
            m_discounts.insert(remark, std::nullopt);
            remarks.append(remark);
        }
    }
    if (remarks.isEmpty())
        return;
    Recordset rs = storeConnection().execute(
        QStringLiteral("select v.n , x.remark from ") + textsTable(remarks) +
        QStringLiteral(" join xxcode x on x.dscp = v.name ") +
        QStringLiteral(" where x.codetype = 'Discount' order by v.n , x.code "));
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString& remark = remarks.at(rowOf(rs));
        // Codes come ordered within each remark, so the first row fills the entry from x.remark
        // and later rows are ignored; a remark with no Discount code keeps nullopt.
        if (!m_discounts.value(remark))
            m_discounts.insert(remark, rs.text(QStringLiteral("remark")));
    }
}
