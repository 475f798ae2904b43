#pragma once

#include "db/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TxnContext;

// What the item lines of one check add up to.
struct CheckSums {
    double itemTotal = 0;       // the item lines; with DODetail other than "Y" not those below 0
    bool sold = false;          // a line with a quantity above 0: a sale, not a return
    double depositUsed = 0;     // 訂金抵扣 at a negative price, as a positive amount
    double depositReceived = 0; // 訂金預收
};

// One grouped item line of a check: one name at one price and price type.
struct CheckLine {
    QString name;
    QString priceType;
    double price = 0;
    double qty = 0;
    double amount = 0;
};

// The rows of one store day's sales file, read on the store connection with one statement
// per shape whatever the number of checks: the checks, the sums of their lines, their first
// order head, their grouped item lines, the credit-card pay type and the codes of the
// discounts given. The day's check numbers, each once as SqlQuote gives it, go to the server
// as a table of literals joined to the lines and order heads: every column is compared with
// a literal under its own collation, and a check stored twice gives each of its rows its
// lines once. A failing statement throws Failure.
class SalesDay {
  public:
    explicit SalesDay(const TxnContext& ctx);

    Recordset& checks() { return m_checks; }
    // Of the check number as a check row holds it. Zeros when the check has no line.
    CheckSums sums(const QString& checkNo) const { return m_sums.value(numberOf(checkNo)); }
    // The table name of the check's first order head (lowest rno); empty without a head.
    QString firstTable(const QString& checkNo) const { return m_tables.value(numberOf(checkNo)); }
    // In the order name, price, price type; the groups whose quantities add up to 0 left out.
    QList<CheckLine> lines(const QString& checkNo) const {
        return m_lines.value(numberOf(checkNo));
    }
    // The item names of every line of the day.
    QStringList itemNames() const;
    // The code of the pay type named 信用卡; empty when there is none.
    const QString& cardCode() const { return m_cardCode; }
    // The code of the discount named remark (a check's Remark); none when the code table
    // has none.
    std::optional<QString> discountCode(const QString& remark) const {
        return m_discounts.value(remark);
    }

  private:
    // The row of the check number's literal in the table of the day's check numbers; -1
    // for a number that is not the day's.
    qsizetype numberOf(const QString& checkNo) const;
    void readLines(const TxnContext& ctx, const QString& numbers);
    void readDiscountCodes();

    Recordset m_checks;
    // The literal of each of the day's check numbers, and its row in the table.
    QHash<QString, qsizetype> m_numbers;
    QHash<qsizetype, CheckSums> m_sums;
    QHash<qsizetype, QString> m_tables;
    QHash<qsizetype, QList<CheckLine>> m_lines;
    QString m_cardCode;
    QHash<QString, std::optional<QString>> m_discounts;
};
