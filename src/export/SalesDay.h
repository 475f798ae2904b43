#pragma once

#include "db/Recordset.h"

#include <QHash>
#include <QList>
#include <QString>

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
// order head, their grouped item lines. The rows of the other shapes are matched to the
// checks by check number. A failing statement throws Failure.
class SalesDay {
  public:
    explicit SalesDay(const TxnContext& ctx);

    Recordset& checks() { return m_checks; }
    // Zeros when the check has no line.
    CheckSums sums(const QString& checkNo) const { return m_sums.value(checkNo); }
    // The table name of the check's first order head (lowest rno); empty without a head.
    QString firstTable(const QString& checkNo) const { return m_tables.value(checkNo); }
    // In the order name, price, price type; the groups whose quantities add up to 0 left out.
    QList<CheckLine> lines(const QString& checkNo) const { return m_lines.value(checkNo); }

  private:
    Recordset m_checks;
    QHash<QString, CheckSums> m_sums;
    QHash<QString, QString> m_tables;
    QHash<QString, QList<CheckLine>> m_lines;
};
