/*
 * Writes the day's TX sales file. For each check of a SalesDay it writes one H record of payment,
 * tax and order data, then D records for the check's grouped item lines and, when the check has a
 * discount, one discount line. writeCheck reads the current check row together with the day's
 * sums, first table and lines for that check number.
 */
#include "export/SalesFile.h"

#include "common/Logs.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "db/Database.h"
#include "db/FieldText.h"
#include "export/SalesDay.h"
#include "export/TxnContext.h"
#include "export/TxnFormat.h"

#include <cmath>

namespace {

const QString kBlank = QStringLiteral(" ");

// "1" eat in, "2" take away, "3" delivery, from the table name of the check's first order
// head; take away with a service charge counts as eat in.
QString orderKind(const QString& table, double service) {
    // Later tests override earlier ones: a table name with both 外帶 and 外送 gives delivery, and 外帶
    // with a service of 10 becomes eat in.
    QString kind = QStringLiteral("1");
    if (table.contains(QStringLiteral("外帶")))
        kind = QStringLiteral("2");
    if (table.contains(QStringLiteral("外送")))
        kind = QStringLiteral("3");
    if (kind == QStringLiteral("2") && service != 0)
        kind = QStringLiteral("1");
    return kind;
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

void writeCheck(const TxnContext& ctx, const Recordset& check, const SalesDay& day,
                TextFile& file) {
    const QString checkNo = check.text(QStringLiteral("CheckNo"));
    double checkAmt = readNumber(check.text(QStringLiteral("CheckAmt")));
    double cashAmt = readNumber(check.text(QStringLiteral("CashAmt")));
    const double service = readNumber(check.text(QStringLiteral("Service")));
    const double discount = readNumber(check.text(QStringLiteral("discount")));
    const double payAmt2 = readNumber(check.text(QStringLiteral("PayAmt2")));
    const double custTotal = readNumber(check.text(QStringLiteral("CustTotal")));
    const QString payType = check.text(QStringLiteral("Paytype"));
    const QString remark = check.text(QStringLiteral("Remark"));

    const QString& cardCode = day.cardCode();
    double cardAmt = 0;
    // Only codes 1 to 4 are read, as the PayAmt column of that number (code 2 reads PayAmt2); any
    // other or empty code leaves the card amount at 0.
    if (cardCode == QStringLiteral("1") || cardCode == QStringLiteral("2") ||
        cardCode == QStringLiteral("3") || cardCode == QStringLiteral("4"))
        cardAmt = readNumber(check.text(QStringLiteral("PayAmt") + cardCode));

    const QString kind = orderKind(day.firstTable(checkNo), service);
    const CheckSums sums = day.sums(checkNo);
    double itemTotal = sums.itemTotal;
    // A check with no line of positive quantity, including one with no lines at all, is written as
    // C.
    const QString saleKind = sums.sold ? QStringLiteral("S") : QStringLiteral("C");
    if (!sums.sold) {
        // A return: its totals go to the ERP as negative amounts.
        itemTotal = -itemTotal;
        checkAmt = -checkAmt;
        cashAmt = -cashAmt;
    }
    const double depositUsed = sums.depositUsed;
    const double depositReceived = sums.depositReceived;

    const double net = itemTotal + service - discount;
    // The tax inside a 5% inclusive net: net 105 gives 105 - floor(100) = 5, and net 100 gives 100
    // - floor(95.24) = 5.
    const double taxShare = net - std::floor(net / 1.05);
    // Computed after the return negation, so a return's rest is negative too. It fills field8 for
    // pay types starting with 5 and field9 for 6, 7 and 8, unless a non-zero PayAmt2 takes field9.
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
    // BillTime 12:30:05 becomes 123005, which is appended to the date text.
    billTime.remove(u':');
    // The last field writes a CustTotal of 0 as 1; the one before it is 6 when the check received
    // a deposit and 1 otherwise.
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

    int line = 0;
    for (const CheckLine& l : day.lines(checkNo)) {
        // A negative price of price type D takes ctx.priceDCode instead of an item lookup; the
        // lookup here runs on the store connection.
        const QString code = l.price < 0 && l.priceType == QStringLiteral("D")
                                 ? ctx.priceDCode
                                 : ctx.itemCodes.lookup(storeConnection(), l.name);
        ++line;
        writeRecord(
            file, QStringLiteral("D"),
            detailFields(line, code, numberText(l.qty), numberText(l.price), numberText(l.amount)));
        letEventsRun();
    }

    // The discount goes out as one more line that continues the numbering, with quantity 1 and
    // both price and amount -discount, so a discount of 30 gives -30.
    if (discount != 0) {
        const std::optional<QString> known = day.discountCode(remark);
        // An unknown discount name is logged and falls back to ctx.discountCode.
        if (!known)
            WriteLog(QStringLiteral("找不到折扣代碼:") + remark);
        const QString code = known.value_or(ctx.discountCode);
        ++line;
        const QString amount = numberText(-discount);
        writeRecord(file, QStringLiteral("D"),
                    detailFields(line, code, QStringLiteral("1"), amount, amount));
    }
}

} // namespace

void writeSalesFile(const TxnContext& ctx, SalesDay& day) {
    TextFile file(ctx.fileOf(QStringLiteral("TX")));
    // checks refers to the SalesDay's own Recordset, so this walk moves it, and a second call
    // starts where this one ended.
    for (Recordset& checks = day.checks(); !checks.atEnd(); checks.moveNext()) {
        writeCheck(ctx, checks, day, file);
        letEventsRun();
    }
    file.close();
}
