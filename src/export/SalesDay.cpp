#include "export/SalesDay.h"

#include "common/Process.h"
#include "db/Database.h"
#include "export/TxnContext.h"
#include "export/TxnFormat.h"

namespace {

// The day's checks: not deleted at the till. The lines of a check are found by its number
// alone, whatever their own date.
QString checksOfDay(const TxnContext& ctx) {
    return QStringLiteral(" where opdate = ") + ctx.sqlDate() +
           QStringLiteral("   and delmark <> 'X' ");
}

QString linesOfDay(const TxnContext& ctx) {
    return QStringLiteral(" where refcheckno in (select checkno from ocheck ") + checksOfDay(ctx) +
           QStringLiteral(") ");
}

double number(const Recordset& rs, const QString& column) {
    return readNumber(rs.text(column));
}

} // namespace

SalesDay::SalesDay(const TxnContext& ctx) {
    Connection& conn = storeConnection();
    m_checks = conn.execute(QStringLiteral("select * from ocheck ") + checksOfDay(ctx) +
                            QStringLiteral(" order by checkno "));
    letEventsRun();

    // A sum over no line is 0, as is a CASE that leaves a line out.
    const QString itemLine = ctx.doDetail == QStringLiteral("Y")
                                 ? QStringLiteral("itemname <> '------'")
                                 : QStringLiteral("itemname <> '------' and price >= 0");
    Recordset sums = conn.execute(
        QStringLiteral("select refcheckno , ") + QStringLiteral("sum(case when ") + itemLine +
        QStringLiteral(" then amt else 0 end) as itemTotal , ") +
        QStringLiteral("sum(case when itemname <> '------' and qty > 0 then 1 else 0 end) "
                       "as soldLines , ") +
        QStringLiteral("sum(case when price < 0 and itemname = '訂金抵扣' then amt else 0 end) "
                       "as depositUsed , ") +
        QStringLiteral("sum(case when itemname = '訂金預收' then amt else 0 end) "
                       "as depositReceived from orderi ") +
        linesOfDay(ctx) + QStringLiteral(" group by refcheckno "));
    for (; !sums.atEnd(); sums.moveNext()) {
        CheckSums& s = m_sums[sums.text(QStringLiteral("refcheckno"))];
        s.itemTotal = number(sums, QStringLiteral("itemTotal"));
        s.sold = number(sums, QStringLiteral("soldLines")) > 0;
        s.depositUsed = -number(sums, QStringLiteral("depositUsed"));
        s.depositReceived = number(sums, QStringLiteral("depositReceived"));
    }
    sums.close();
    letEventsRun();

    Recordset heads = conn.execute(
        QStringLiteral("select checkno , tblname from (select checkno , tblname , "
                       "row_number() over (partition by checkno order by rno) as headNo "
                       "from orderh where checkno in (select checkno from ocheck ") +
        checksOfDay(ctx) + QStringLiteral(")) heads where headNo = 1 "));
    for (; !heads.atEnd(); heads.moveNext())
        m_tables.insert(heads.text(QStringLiteral("checkno")),
                        heads.text(QStringLiteral("tblname")));
    heads.close();
    letEventsRun();

    QString linesSql = QStringLiteral("select refcheckno , itemname , price , pricetype , "
                                      "sum(qty) as sumQty , sum(amt) as sumamt from orderi ") +
                       linesOfDay(ctx) + QStringLiteral("   and itemName <> '------' ");
    if (ctx.doDetail != QStringLiteral("Y"))
        linesSql += QStringLiteral("   and price >= 0 ");
    linesSql += QStringLiteral("   and itemname <> '訂單提貨' ") +
                QStringLiteral("   and itemname <> '訂單訂金' ") +
                QStringLiteral(" group by refcheckno , itemname , price , pricetype ") +
                QStringLiteral(" having sum(qty) <> 0 ") +
                // A fixed order of a check's lines: without it they would follow the query
                // plan, and the same day could give other bytes under other statistics.
                QStringLiteral(" order by refcheckno , itemname , price , pricetype ");
    for (Recordset rs = conn.execute(linesSql); !rs.atEnd(); rs.moveNext()) {
        m_lines[rs.text(QStringLiteral("refcheckno"))].append(
            {rs.text(QStringLiteral("itemname")), rs.text(QStringLiteral("pricetype")),
             number(rs, QStringLiteral("price")), number(rs, QStringLiteral("sumQty")),
             number(rs, QStringLiteral("sumamt"))});
    }
}
