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
#include "service/StoreNumbers.h"

#include <QList>

namespace {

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

// The stores in export order with their waiting days, read one store ahead: the next
// store's login starts while the current one is exported. The waiting days come from the
// head office, so a store with none is not connected to, and an unreachable one then has
// nothing late to report.
class WaitingStores {
  public:
    WaitingStores(const QList<StoreRow>& stores, const QString& beginDate)
        : m_stores(stores), m_beginDate(beginDate) {}

    // The next store with waiting days; false after the last. A store whose days cannot be
    // read is a failure of the run and is passed over.
    bool next(StoreRow& store, QStringList& dates) {
        if (!peek())
            return false;
        store = m_stores.at(m_next);
        dates = m_dates;
        ++m_next;
        m_read = false;
        return true;
    }

    // The store next() gives next, or nullptr.
    const StoreRow* peek() {
        while (!m_read && m_next < m_stores.size()) {
            const QString& storeID = m_stores.at(m_next).storeID;
            if (!skipOnFailure([&] { m_dates = waitingDates(storeID, m_beginDate); }))
                noteRunFailure();
            else if (!m_dates.isEmpty())
                m_read = true;
            if (!m_read)
                ++m_next;
        }
        return m_read ? &m_stores.at(m_next) : nullptr;
    }

  private:
    const QList<StoreRow>& m_stores;
    const QString m_beginDate;
    qsizetype m_next = 0;
    bool m_read = false; // m_dates holds the days of m_stores[m_next]
    QStringList m_dates;
};

void exportStore(const StoreRow& store, const QStringList& dates, WaitingStores& waiting) {
    letEventsRun(); // the previous store's last file and this store's login wait for the server
    // An empty database name would open the login's own database and export its days as
    // this store's.
    if (store.compNo.isEmpty() || !ConnectServer(store.compNo, storeConnection())) {
        reportUnreachableStore(store.storeID, store.compNo);
        noteRunFailure();
        return;
    }
    if (const StoreRow* next = waiting.peek(); next && !next->compNo.isEmpty())
        ConnectAhead(next->compNo, storeConnection());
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
    WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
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
        WriteFGLog(QStringLiteral("系統"), message, Severity::Undone);
        WriteLog(message);
        return false;
    }
    setBatchName(localNow());
    // Settled before the first export: a store whose number an earlier store holds would
    // write that store's files, so its days are not exported.
    const StoreNumbers numbers(stores);
    QList<StoreRow> exported;
    for (const StoreRow& store : std::as_const(stores)) {
        if (!numbers.refuses(store.storeID)) {
            exported.append(store);
            continue;
        }
        QStringList dates;
        if (!skipOnFailure([&] { dates = waitingDates(store.storeID, beginDate); }))
            noteRunFailure();
        else if (!dates.isEmpty())
            numbers.refuse(store.storeID, dates);
    }
    // The days are packed a batch at a time: far fewer calls of the zip tool.
    TxnBatch batch;
    WaitingStores waiting(exported, beginDate);
    StoreRow store;
    QStringList dates;
    while (waiting.next(store, dates)) {
        if (!skipOnFailure([&] { exportStore(store, dates, waiting); }))
            noteRunFailure();
    }
    storeConnection().dropAhead();
    batch.finish();
    return true;
}
