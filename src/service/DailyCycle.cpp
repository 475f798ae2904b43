#include "service/DailyCycle.h"

#include "common/Clock.h"
#include "common/Failure.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Packing.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/TxnBatch.h"
#include "export/TxnFile.h"

#include <QList>
#include <utility>

namespace {

struct StoreRow {
    QString storeID;
    QString compNo;
};

QList<StoreRow> readStores() {
    QList<StoreRow> stores;
    Recordset rs = headOffice().execute(QStringLiteral("Select StoreID , compno from store ") +
                                        QStringLiteral(" where storeid <> '總部測試' ") +
                                        QStringLiteral(" order by zoneno , listno , storeid "));
    for (; !rs.atEnd(); rs.moveNext())
        stores.append({rs.text(QStringLiteral("StoreID")), rs.text(QStringLiteral("compno"))});
    return stores;
}

QStringList waitingDates(const QString& storeID, const QString& beginDate) {
    QString sql = QStringLiteral("select distinct opdate from ERPLog ") +
                  QStringLiteral(" where storeID = ") + SqlQuote(storeID) +
                  QStringLiteral("   and Remark <> 'OK' ");
    if (!beginDate.isEmpty())
        sql += QStringLiteral("   and opdate >= ") + QuotDate(beginDate);
    sql += QStringLiteral(" order by opdate ");
    QStringList dates;
    for (Recordset rs = headOffice().execute(sql); !rs.atEnd(); rs.moveNext())
        dates.append(rs.text(QStringLiteral("opdate")));
    return dates;
}

void exportStore(const StoreRow& store, const QString& beginDate) {
    // The waiting days come from the head office: a store with none is not connected to,
    // and an unreachable one then has nothing late to report.
    const QStringList dates = waitingDates(store.storeID, beginDate);
    if (dates.isEmpty())
        return;
    letEventsRun(); // the previous store's last file and this store's login wait for the server
    // An empty database name would open the login's own database and export its days as
    // this store's.
    if (store.compNo.isEmpty() || !ConnectServer(store.compNo, storeConnection())) {
        reportUnreachableStore(store.storeID, store.compNo);
        noteRunFailure();
        return;
    }
    for (const QString& opDate : dates) {
        letEventsRun();
        QString compNo = store.compNo;
        GenTxnFile(store.storeID, opDate, compNo);
    }
}

} // namespace

void reportUnreachableStore(const QString& storeID, const QString& compNo) {
    const QString message = QStringLiteral("無法連線到資料庫,分店:") + storeID +
                            QStringLiteral("(") + compNo + QStringLiteral(") ");
    WriteFGLog(QStringLiteral("系統"), message);
    WriteLog(message);
}

bool skipOnFailure(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        // The cycle records nothing for its own steps; the next cycle tries again.
        return false;
    }
}

bool exportStores(const QString& beginDate) {
    QList<StoreRow> stores;
    const bool read = skipOnFailure([&] { stores = readStores(); });
    if (!read)
        noteRunFailure();
    // A store list that could not be read is not an empty one: the orders and menu files
    // are still worked through.
    if (read && stores.isEmpty()) {
        const QString message = QStringLiteral("未建立分店資料");
        WriteFGLog(QStringLiteral("系統"), message);
        WriteLog(message);
        return false;
    }
    setBatchName(localNow());
    // The days are packed a batch at a time: far fewer calls of the zip tool.
    TxnBatch batch;
    for (const StoreRow& store : std::as_const(stores)) {
        if (!skipOnFailure([&] { exportStore(store, beginDate); }))
            noteRunFailure();
    }
    batch.finish();
    return true;
}
