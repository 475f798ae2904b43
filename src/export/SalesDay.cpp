#include "export/SalesDay.h"

#include "common/Process.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/TxnContext.h"
#include "export/TxnFormat.h"

namespace {

// The day's checks: not deleted at the till.
QString checksOfDay(const TxnContext& ctx) {
    return QStringLiteral(" where c.opdate = ") + ctx.sqlDate() +
           QStringLiteral("   and c.delmark <> 'X' ");
}

// The day's checks (alias c) joined to rows (alias r) of a table whose column holds the check
// number: every row comes back with the number of each check the server matches it to. The
// rows of a check are found by its number alone, whatever their own date.
QString joinedToChecks(const TxnContext& ctx, const QString& rows, const QString& column) {
    return QStringLiteral(" from ocheck c join ( ") + rows + QStringLiteral(" ) r on r.") +
           column + QStringLiteral(" = c.checkno ") + checksOfDay(ctx);
}

// The condition on a table's rows that keeps those of the day's checks.
QString ofDaysChecks(const TxnContext& ctx, const QString& column) {
    return QStringLiteral(" where ") + column +
           QStringLiteral(" in (select c.checkno from ocheck c ") + checksOfDay(ctx) +
           QStringLiteral(") ");
}

double number(const Recordset& rs, const QString& column) {
    return readNumber(rs.text(column));
}

} // namespace

SalesDay::SalesDay(const TxnContext& ctx) {
    Connection& conn = storeConnection();
    Recordset card =
        conn.execute(QStringLiteral("select * from xxcode where upper(codetype) = 'PAYTYPE'") +
                     QStringLiteral(" and dscp = '信用卡' "));
    m_cardCode = card.atEnd() ? QString() : card.text(QStringLiteral("Code"));

    m_checks = conn.execute(QStringLiteral("select * from ocheck c ") + checksOfDay(ctx) +
                            QStringLiteral(" order by c.checkno "));
    letEventsRun();

    // A sum over no line is 0, as is a CASE that leaves a line out.
    const QString itemLine = ctx.doDetail == QStringLiteral("Y")
                                 ? QStringLiteral("itemname <> '------'")
                                 : QStringLiteral("itemname <> '------' and price >= 0");
    const QString lineSums =
        QStringLiteral("select refcheckno , ") + QStringLiteral("sum(case when ") + itemLine +
        QStringLiteral(" then amt else 0 end) as itemTotal , ") +
        QStringLiteral("sum(case when itemname <> '------' and qty > 0 then 1 else 0 end) "
                       "as soldLines , ") +
        QStringLiteral("sum(case when price < 0 and itemname = '訂金抵扣' then amt else 0 end) "
                       "as depositUsed , ") +
        QStringLiteral("sum(case when itemname = '訂金預收' then amt else 0 end) "
                       "as depositReceived from orderi ") +
        ofDaysChecks(ctx, QStringLiteral("refcheckno")) + QStringLiteral(" group by refcheckno ");
    Recordset sums = conn.execute(
        QStringLiteral("select c.checkno , r.itemTotal , r.soldLines , r.depositUsed , "
                       "r.depositReceived ") +
        joinedToChecks(ctx, lineSums, QStringLiteral("refcheckno")));
    for (; !sums.atEnd(); sums.moveNext()) {
        CheckSums& s = m_sums[sums.text(QStringLiteral("checkno"))];
        s.itemTotal = number(sums, QStringLiteral("itemTotal"));
        s.sold = number(sums, QStringLiteral("soldLines")) > 0;
        s.depositUsed = -number(sums, QStringLiteral("depositUsed"));
        s.depositReceived = number(sums, QStringLiteral("depositReceived"));
    }
    sums.close();
    letEventsRun();

    const QString firstHeads =
        QStringLiteral("select checkno , tblname , "
                       "row_number() over (partition by checkno order by rno) as headNo "
                       "from orderh ") +
        ofDaysChecks(ctx, QStringLiteral("checkno"));
    Recordset heads =
        conn.execute(QStringLiteral("select c.checkno , r.tblname ") +
                     joinedToChecks(ctx, firstHeads, QStringLiteral("checkno")) +
                     QStringLiteral(" and r.headNo = 1 "));
    for (; !heads.atEnd(); heads.moveNext())
        m_tables.insert(heads.text(QStringLiteral("checkno")),
                        heads.text(QStringLiteral("tblname")));
    heads.close();
    letEventsRun();

    QString groups = QStringLiteral("select refcheckno , itemname , price , pricetype , "
                                    "sum(qty) as sumQty , sum(amt) as sumamt from orderi ") +
                     ofDaysChecks(ctx, QStringLiteral("refcheckno")) +
                     QStringLiteral("   and itemName <> '------' ");
    if (ctx.doDetail != QStringLiteral("Y"))
        groups += QStringLiteral("   and price >= 0 ");
    groups += QStringLiteral("   and itemname <> '訂單提貨' ") +
              QStringLiteral("   and itemname <> '訂單訂金' ") +
              QStringLiteral(" group by refcheckno , itemname , price , pricetype ") +
              QStringLiteral(" having sum(qty) <> 0 ");
    const QString linesSql =
        QStringLiteral("select c.checkno , r.itemname , r.price , r.pricetype , r.sumQty , "
                       "r.sumamt ") +
        joinedToChecks(ctx, groups, QStringLiteral("refcheckno")) +
        // A fixed order of a check's lines: without it they would follow the query plan,
        // and the same day could give other bytes under other statistics.
        QStringLiteral(" order by c.checkno , r.itemname , r.price , r.pricetype ");
    for (Recordset rs = conn.execute(linesSql); !rs.atEnd(); rs.moveNext()) {
        m_lines[rs.text(QStringLiteral("checkno"))].append(
            {rs.text(QStringLiteral("itemname")), rs.text(QStringLiteral("pricetype")),
             number(rs, QStringLiteral("price")), number(rs, QStringLiteral("sumQty")),
             number(rs, QStringLiteral("sumamt"))});
    }
    letEventsRun();
    readDiscountCodes();
}

QStringList SalesDay::itemNames() const {
    QStringList names;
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
        const QString& remark = remarks.at(rs.text(QStringLiteral("n")).toLongLong());
        if (!m_discounts.value(remark))
            m_discounts.insert(remark, rs.text(QStringLiteral("remark")));
    }
}
