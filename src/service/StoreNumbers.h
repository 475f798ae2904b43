#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A store of table store.
struct StoreRow {
    QString storeID;
    QString compNo;
};

// The stores the night exports: table store without the head-office test store, in export
// order.
QList<StoreRow> readStores();

// The store numbers of a night. The ERP files name a store by its number (the code table's
// StoreNo entry, else its database name), in their file names and in their records: two
// stores of one number would write each other's files and reach the ERP as one store. Of
// stores that share a number (letters compared without case: the data folder on Windows does
// so), the first in export order keeps it and the others export nothing until the code table
// gives them numbers of their own. A store without a database name is never exported and
// holds no number.
class StoreNumbers {
  public:
    // Looks up the number of every store (getCodeDscp: inside a CodeMemo the exports then
    // find them remembered).
    explicit StoreNumbers(const QList<StoreRow>& stores);

    // Whether storeID (as table store spells it) may not export: a store before it in export
    // order has its number.
    bool refuses(const QString& storeID) const;
    // Records the days of a refused store '轉檔錯誤' (opDates as the export log holds them),
    // each a piece of work the run could not finish, after one operator-log line that names
    // both stores and the number.
    void refuse(const QString& storeID, const QStringList& opDates) const;

  private:
    struct Holder {
        QString storeID; // the store that keeps the number
        QString number;
    };
    QHash<QString, Holder> m_refused; // by the refused store's identifier
};
