#include "export/SalesFile.h"

#include "common/Logs.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "db/Database.h"
#include "db/FieldText.h"
#include "export/TxnContext.h"
#include "export/TxnFormat.h"

#include <QHash>
#include <cmath>

namespace {

const QString kBlank = QStringLiteral(" ");

// The statements run for every check take its number as their one bound value, so each
// is prepared once per store connection.
Recordset checkQuery(const QString& sql, const QString& checkNo) {
    return storeConnection().execute(sql, {checkNo});
}

// sum(amt) of one of the check's statements; NULL (no line) gives 0.
double sumOf(const QString& sql, const QString& checkNo) {
    Recordset rs = checkQuery(sql, checkNo);
    return rs.atEnd() ? 0 : readNumber(rs.text(QStringLiteral("sumAmt")));
}

// The code of the pay type named 信用卡; empty when there is none.
QString creditCardCode() {
    Recordset rs = storeConnection().execute(
        QStringLiteral("select * from xxcode where upper(codetype) = 'PAYTYPE'") +
        QStringLiteral(" and dscp = '信用卡' "));
    return rs.atEnd() ? QString() : rs.text(QStringLiteral("Code"));
}

// "1" eat in, "2" take away, "3" delivery, from the table name of the check's first order
// head; take away with a service charge counts as eat in.
QString orderKind(const QString& checkNo, double service) {
    Recordset rs = checkQuery(QStringLiteral("Select tblname from orderh ") +
                                  QStringLiteral(" where checkno = ?") +
                                  QStringLiteral("  order by rno "),
                              checkNo);
    QString kind = QStringLiteral("1");
    if (!rs.atEnd()) {
        const QString table = rs.text(QStringLiteral("tblname"));
        if (table.contains(QStringLiteral("外帶")))
            kind = QStringLiteral("2");
        if (table.contains(QStringLiteral("外送")))
            kind = QStringLiteral("3");
    }
    if (kind == QStringLiteral("2") && service != 0)
        kind = QStringLiteral("1");
    return kind;
}

// What the store's code table says of one discount name, asked once per name in a store day.
struct DiscountCode {
    bool found = false;
    QString code;
};

// The sales file's own values of a store day.
struct SalesDay {
    QString cardCode; // code of the credit-card pay type
    QHash<QString, DiscountCode> discounts;
};

DiscountCode discountCode(SalesDay& day, const QString& remark) {
    const auto known = day.discounts.constFind(remark);
    if (known != day.discounts.constEnd())
        return *known;
    Recordset rs = storeConnection().execute(
        QStringLiteral("select remark from xxcode where codetype = 'Discount' and dscp = ?"),
        {remark});
    DiscountCode result;
    if (!rs.atEnd())
        result = {true, rs.text(QStringLiteral("remark"))};
    day.discounts.insert(remark, result);
    return result;
}

QStringList detailFields(int line, const QString& code, const QString& qty, const QString& price,
                         const QString& amount) {
    return {QString::number(line),
            code,
            qty,
            kBlank,
            price,
            kBlank,
            kBlank,
            QStringLiteral("0"),
            amount,
            QStringLiteral("0"),
            QString(),
            QString(),
            QString()};
}

void writeCheck(const TxnContext& ctx, const Recordset& check, SalesDay& day, TextFile& file) {
    const QString& cardCode = day.cardCode;
    const QString checkNo = check.text(QStringLiteral("CheckNo"));
    const bool keepNegative = ctx.doDetail == QStringLiteral("Y");
    double checkAmt = readNumber(check.text(QStringLiteral("CheckAmt")));
    double cashAmt = readNumber(check.text(QStringLiteral("CashAmt")));
    const double service = readNumber(check.text(QStringLiteral("Service")));
    const double discount = readNumber(check.text(QStringLiteral("discount")));
    const double payAmt2 = readNumber(check.text(QStringLiteral("PayAmt2")));
    const double custTotal = readNumber(check.text(QStringLiteral("CustTotal")));
    const QString payType = check.text(QStringLiteral("Paytype"));
    const QString remark = check.text(QStringLiteral("Remark"));

    double cardAmt = 0;
    if (cardCode == QStringLiteral("1") || cardCode == QStringLiteral("2") ||
        cardCode == QStringLiteral("3") || cardCode == QStringLiteral("4"))
        cardAmt = readNumber(check.text(QStringLiteral("PayAmt") + cardCode));

    const QString kind = orderKind(checkNo, service);

    QString totalSql = QStringLiteral("Select sum(amt) as sumAmt from orderi ") +
                       QStringLiteral(" where refcheckno = ?") +
                       QStringLiteral(" and itemname <> '------' ");
    if (!keepNegative)
        totalSql += QStringLiteral(" and price >= 0 ");
    double itemTotal = sumOf(totalSql, checkNo);

    Recordset sold = checkQuery(QStringLiteral("Select * from orderi ") +
                                    QStringLiteral(" where refcheckno = ?") +
                                    QStringLiteral(" and itemname <> '------' ") +
                                    QStringLiteral(" and qty > 0  "),
                                checkNo);
    const QString saleKind = sold.atEnd() ? QStringLiteral("C") : QStringLiteral("S");
    sold.close();
    if (saleKind == QStringLiteral("C")) {
        // A return: its totals go to the ERP as negative amounts.
        itemTotal = -itemTotal;
        checkAmt = -checkAmt;
        cashAmt = -cashAmt;
    }

    const double depositUsed = -sumOf(QStringLiteral("Select sum(amt) as sumAmt from orderi ") +
                                          QStringLiteral(" where refcheckno = ?") +
                                          QStringLiteral("   and price < 0 ") +
                                          QStringLiteral("   and itemname = '訂金抵扣' "),
                                      checkNo);
    const double depositReceived = sumOf(QStringLiteral("Select sum(amt) as sumAmt from orderi ") +
                                             QStringLiteral(" where refcheckno = ?") +
                                             QStringLiteral("   and itemname = '訂金預收' "),
                                         checkNo);

    const double net = itemTotal + service - discount;
    const double taxShare = net - std::floor(net / 1.05);
    const QString rest = numberText(checkAmt - cashAmt);
    const QString field8 = payType.startsWith(QStringLiteral("5")) ? rest : QString();
    QString field9;
    if (payAmt2 != 0)
        field9 = numberText(payAmt2);
    else if (payType == QStringLiteral("6") || payType == QStringLiteral("7") ||
             payType == QStringLiteral("8"))
        field9 = rest;

    const QString vipNo = check.text(QStringLiteral("vipno"));
    QString billTime = check.text(QStringLiteral("BillTime"));
    billTime.remove(u':');
    writeRecord(file, QStringLiteral("H"),
                {ctx.storeNo,
                 ctx.dateText() + billTime,
                 ctx.dateText(),
                 ctx.storeNo + u'-' + checkNo,
                 kBlank,
                 numberText(cashAmt),
                 numberText(cardAmt),
                 field8,
                 field9,
                 numberText(readNumber(check.text(QStringLiteral("PayAmt4")))),
                 numberText(readNumber(check.text(QStringLiteral("PayAmt3")))),
                 QStringLiteral("0"),
                 numberText(checkAmt),
                 numberText(taxShare),
                 numberText(readNumber(check.text(QStringLiteral("Tax")))),
                 check.text(QStringLiteral("ShiftID")),
                 saleKind,
                 QStringLiteral("1"),
                 vipNo,
                 vipNo,
                 kBlank,
                 check.text(QStringLiteral("UserID")),
                 check.text(QStringLiteral("posid")),
                 numberText(depositUsed),
                 ctx.storeNo,
                 numberText(service),
                 kBlank,
                 kBlank,
                 kind,
                 depositReceived > 0 ? QStringLiteral("6") : QStringLiteral("1"),
                 numberText(custTotal == 0 ? 1 : custTotal)});

    QString linesSql = QStringLiteral("select itemname , price , pricetype , sum(qty) as sumQty , "
                                      "sum(amt) as sumamt from orderi ") +
                       QStringLiteral(" where refcheckno = ?") +
                       QStringLiteral("   and itemName <> '------' ");
    if (!keepNegative)
        linesSql += QStringLiteral("   and price >= 0 ");
    linesSql += QStringLiteral("   and itemname <> '訂單提貨' ") +
                QStringLiteral("   and itemname <> '訂單訂金' ") +
                QStringLiteral(" group by itemname , price   , pricetype   ") +
                QStringLiteral(" having sum(qty) <> 0 ") +
                // A fixed order: without it the lines follow the query plan, and the same day
                // could give other bytes under other statistics.
                QStringLiteral(" order by itemname , price , pricetype ");
    int line = 0;
    for (Recordset rs = checkQuery(linesSql, checkNo); !rs.atEnd(); rs.moveNext()) {
        const double price = readNumber(rs.text(QStringLiteral("price")));
        const QString name = rs.text(QStringLiteral("itemname"));
        const QString code =
            price < 0 && rs.text(QStringLiteral("pricetype")) == QStringLiteral("D")
                ? ctx.priceDCode
                : ctx.itemCodes.lookup(storeConnection(), name);
        ++line;
        writeRecord(file, QStringLiteral("D"),
                    detailFields(line, code,
                                 numberText(readNumber(rs.text(QStringLiteral("sumQty")))),
                                 numberText(price),
                                 numberText(readNumber(rs.text(QStringLiteral("sumamt"))))));
        letEventsRun();
    }

    if (discount != 0) {
        const DiscountCode found = discountCode(day, remark);
        QString code;
        if (found.found) {
            code = found.code;
        } else {
            WriteLog(QStringLiteral("找不到折扣代碼:") + remark);
            code = ctx.discountCode;
        }
        ++line;
        const QString amount = numberText(-discount);
        writeRecord(file, QStringLiteral("D"),
                    detailFields(line, code, QStringLiteral("1"), amount, amount));
    }
}

} // namespace

void writeSalesFile(const TxnContext& ctx) {
    TextFile file(ctx.fileOf(QStringLiteral("TX")));
    SalesDay day;
    day.cardCode = creditCardCode();
    Recordset checks = storeConnection().execute(
        QStringLiteral("select * from ocheck ") + QStringLiteral(" where opdate = ") +
        ctx.sqlDate() + QStringLiteral("   and delmark <> 'X' ") +
        QStringLiteral(" order by checkno "));
    for (; !checks.atEnd(); checks.moveNext()) {
        writeCheck(ctx, checks, day, file);
        letEventsRun();
    }
    file.close();
}
