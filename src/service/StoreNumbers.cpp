/*
 * Decides which stores may export under their store number. readStores lists table store in export
 * order; the constructor walks that order, so the first store to reach a number keeps it and each
 * later one sharing it goes into m_refused with that holder. refuses() answers for a store, and
 * refuse() logs the clash and records each of the store's days as a failed export.
 */
#include "service/StoreNumbers.h"

#include "common/DateDisplay.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "db/Database.h"
#include "export/TxnBatch.h"

QList<StoreRow> readStores() {
    QList<StoreRow> stores;
    // zoneno, listno and storeid set the export order, and thus which store of a shared number
    // keeps it.
    Recordset rs = headOffice().execute(QStringLiteral("Select StoreID , compno from store ") +
                                        QStringLiteral(" where storeid <> '總部測試' ") +
                                        QStringLiteral(" order by zoneno , listno , storeid "));
    for (; !rs.atEnd(); rs.moveNext())
        stores.append({rs.text(QStringLiteral("StoreID")), rs.text(QStringLiteral("compno"))});
    return stores;
}

StoreNumbers::StoreNumbers(const QList<StoreRow>& stores) {
    QHash<QString, QString> holders; // store identifier by folded number
    for (const StoreRow& store : stores) {
        if (store.compNo.isEmpty())
            continue;
        QString number = store.compNo;
        QString described;
        // The code table's description replaces compNo only when getCodeDscp finds an entry.
        if (getCodeDscp(QStringLiteral("StoreNo"), store.storeID, described))
            number = described;
        // Example: "a01" and "A01" fold to one key; the second store is refused, naming the first
        // store and its own number as spelled.
        const QString key = number.toCaseFolded();
        if (const auto holder = holders.constFind(key); holder != holders.constEnd())
            m_refused.insert(store.storeID, {*holder, number});
        else
            holders.insert(key, store.storeID);
    }
}

bool StoreNumbers::refuses(const QString& storeID) const {
    return m_refused.contains(storeID);
}

void StoreNumbers::refuse(const QString& storeID, const QStringList& opDates) const {
    const Holder holder = m_refused.value(storeID);
    const QString message =
        QStringLiteral("分店代號重複:分店") + storeID + QStringLiteral("與分店") + holder.storeID +
        QStringLiteral("的分店代號同為") + holder.number + QStringLiteral(",分店") + storeID +
        QStringLiteral("的") + QString::number(opDates.size()) +
        QStringLiteral("天資料不轉出,請修正代碼表StoreNo");
    WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
    WriteLog(message);
    // Each day is parsed from the export log's text and recorded as a failed export, after the
    // single log line.
    for (const QString& opDate : opDates)
        recordFailedExport(storeID, parseDateTimeText(opDate));
}
