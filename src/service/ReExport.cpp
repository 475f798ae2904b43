#include "service/ReExport.h"

#include "common/Clock.h"
#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/JobOutcome.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Packing.h"
#include "common/RunOutcome.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/OrderFile.h"
#include "export/TxnBatch.h"
#include "export/TxnFile.h"
#include "service/DailyCycle.h"
#include "service/StoreNumbers.h"

#include <QList>

namespace {

struct StoreDay {
    QString opDate;
    QString storeID;
};

// The rows of the day, also where the server keeps a time of day with the date. The
// head-office test store is never exported, whichever store was asked for.
QString dateAndStore(const QDate& date, const QString& storeID) {
    QString where = QStringLiteral(" where opdate >= ") + QuotDate(QDateTime(date, QTime(0, 0))) +
                    QStringLiteral(" and opdate < ") +
                    QuotDate(QDateTime(date.addDays(1), QTime(0, 0)));
    if (!storeID.isEmpty())
        where += QStringLiteral(" and storeid = ") + SqlQuote(storeID);
    return where + QStringLiteral(" and storeid <> '總部測試' ");
}

// Read whole before the first export: the exports run statements of their own on the same
// connection, which some servers refuse while a result is still being read.
QList<StoreDay> chosenDays(const QString& where) {
    const QString sql = QStringLiteral("select distinct opdate , storeid from ERPLog ") + where +
                        QStringLiteral(" and Remark <> 'OK' ") + QStringLiteral(" order by opdate ");
    Recordset rs = headOffice().execute(sql);
    WriteLog(sql);
    QList<StoreDay> days;
    for (; !rs.atEnd(); rs.moveNext())
        days.append({rs.text(QStringLiteral("opdate")), rs.text(QStringLiteral("storeid"))});
    return days;
}

// The store's row in table store, as the server matches the identifier; false when there
// is none.
bool storeOf(const QString& storeID, StoreRow& store) {
    Recordset rs = headOffice().execute(QStringLiteral("select storeid , compno from store ") +
                                        QStringLiteral(" where storeid = ") + SqlQuote(storeID));
    if (rs.atEnd())
        return false;
    store = {rs.text(QStringLiteral("storeid")), rs.text(QStringLiteral("compno"))};
    return true;
}

void exportDay(const StoreDay& day, const StoreNumbers& numbers) {
    StoreRow store;
    if (!storeOf(day.storeID, store)) {
        const QString message = QStringLiteral("找不到分店資料,分店:") + day.storeID;
        WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
        WriteLog(message);
        noteRunFailure();
        return;
    }
    // Its files would take the place of those of the store that holds its number.
    if (numbers.refuses(store.storeID)) {
        numbers.refuse(store.storeID, {day.opDate});
        return;
    }
    // An empty database name would open the login's default database, not the store's.
    if (store.compNo.isEmpty() || !ConnectServer(store.compNo, storeConnection())) {
        reportUnreachableStore(day.storeID, store.compNo);
        noteRunFailure();
        return;
    }
    // A day that fails is counted by the export itself.
    GenTxnFile(day.storeID, day.opDate, store.compNo);
}

} // namespace

bool reExportDate(const QDate& date, const QString& storeID, bool ordersOnly, JobOutcome* told) {
    const int failuresBefore = runFailures();
    int found = -1; // the days were not looked for
    int exported = 0;
    QString words;
    const bool ran = trapFailure(
        QStringLiteral("cmdExportData_Click"), Record::Log,
        [&] {
            if (!date.isValid())
                throw Failure(13, QStringLiteral("Type mismatch: no date"));
            // Nothing is reset that cannot be packed again.
            if (!zipToolReady()) {
                noteRunFailure();
                return;
            }
            setBatchName(localNow());
            if (ordersOnly) {
                GenPOFile(date.toString(QStringLiteral("yyyy/MM/dd")));
            } else {
                // One number, one store, as in the night (and the numbers the files get).
                const CodeMemo codes;
                const StoreNumbers numbers(readStores());
                const QString where = dateAndStore(date, storeID);
                const QString reset = QStringLiteral("update ERPLog set  Remark = '' ") + where;
                WriteLog(reset);
                headOffice().execute(reset);
                const QList<StoreDay> days = chosenDays(where);
                found = int(days.size());
                // Packed a batch at a time, as the cycle packs; a day counts as exported once
                // it is recorded 'OK'.
                TxnBatch batch;
                for (const StoreDay& day : days)
                    exportDay(day, numbers);
                batch.finish();
                exported = batch.recorded();
            }
        },
        &words);
    const bool done = ran && runFailures() == failuresBefore;
    // The operator log keeps what was asked for, how it ended and, for store days, how many
    // there were: a date without data is no silent success.
    const QString asked = QStringLiteral("重轉") + DBDateDisp(date) +
                          (ordersOnly ? QStringLiteral("起的訂單")
                                      : (storeID.isEmpty() ? QStringLiteral("全部分店")
                                                           : QStringLiteral("分店") + storeID) +
                                            QStringLiteral("的資料"));
    const QString counted = found < 0 ? QString()
                                      : QStringLiteral("找到") + QString::number(found) +
                                            QStringLiteral("個分店營業日,已轉出") +
                                            QString::number(exported) + QStringLiteral("個");
    JobOutcome outcome;
    if (done) {
        const QString ended =
            QStringLiteral("完成") + (counted.isEmpty() ? QString() : u':' + counted);
        WriteFGLog(QStringLiteral("系統"), asked + ended);
        outcome.status = QStringLiteral("轉檔") + ended;
    } else {
        QStringList why{words.isEmpty() ? QStringLiteral("請看錯誤記錄檔") : words};
        if (!counted.isEmpty())
            why.append(counted);
        WriteFGLog(QStringLiteral("系統"), asked + QStringLiteral("未完成,") + why.join(u','),
                   Severity::Undone);
        const QString undone = QStringLiteral("轉檔未完成,請看錯誤記錄檔");
        outcome.status = undone;
        outcome.box = undone;
        if (!words.isEmpty())
            outcome.box += u'\n' + words;
        if (!counted.isEmpty())
            outcome.box += u'\n' + counted;
    }
    if (told)
        *told = outcome;
    return done;
}
