#include "export/InvoiceExport.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/JobOutcome.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "common/TrimSpaces.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/InvoiceFile.h"
#include "export/TxnFormat.h"

#include <QList>

namespace {

QString sqlDate(const QDate& date) {
    return QuotDate(QDateTime(date, QTime(0, 0)));
}

const QString kLogType = QStringLiteral("發票轉出");
const QString kDone = QStringLiteral("發票檔已轉出!!");
const QString kLinesToCheck = QStringLiteral("\n有資料行需要檢查,請看文字記錄檔");

// A stop at a store: the reason goes to the text log and the status line, and is kept for the
// export's line in the operator log.
bool stopAt(const QString& message, QString& stopReason) {
    stopReason = message;
    WriteLog(message);
    DispElaMsg(message);
    return false;
}

// The invoices of one POS, read whole before any file is written: the NT amount of each
// run is asked of the same connection while the invoices are worked through.
QList<InvoiceRow> invoicesOf(const QString& posID, const QString& from, const QString& to) {
    QList<InvoiceRow> rows;
    Recordset rs = storeConnection().execute(
        QStringLiteral("select invno , opdate, invamt , delmark , InvMonth , posid from invoice ") +
        QStringLiteral(" where opdate  >= ") + from + QStringLiteral("   and opdate <= ") + to +
        QStringLiteral("   and posid = ") + SqlQuote(posID) + QStringLiteral("order by invno "));
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString opDate = rs.text(QStringLiteral("opdate"));
        InvoiceRow row;
        row.invNo = rs.text(QStringLiteral("invno"));
        row.opDate = parseDateText(opDate);
        if (!row.opDate.isValid())
            throw Failure(13, QStringLiteral("Type mismatch: opdate ") + opDate);
        row.amount = readNumber(rs.text(QStringLiteral("invamt")));
        row.isVoid = rs.text(QStringLiteral("delmark")) == QStringLiteral("X");
        row.period = invoicePeriod(rs.text(QStringLiteral("InvMonth")));
        rows.append(row);
    }
    return rows;
}

// One store's files; false when the export has to stop at this store.
bool exportStore(InvoiceExportFiles& files, const QString& storeID, const QDate& from,
                 const QDate& to, QString& stopReason) {
    QString compNo;
    {
        Recordset store =
            headOffice().execute(QStringLiteral("select compno from store ") +
                                 QStringLiteral(" where storeid = ") + SqlQuote(storeID));
        if (store.atEnd())
            return stopAt(QStringLiteral("分店資料中找不到此分店-") + storeID, stopReason);
        compNo = store.text(QStringLiteral("compno"));
    }
    if (compNo.isEmpty())
        return stopAt(QStringLiteral("分店資料中無此分店的資料庫名稱-") + storeID, stopReason);
    Connection& conn = storeConnection();
    if (!ConnectServer(compNo, conn))
        return stopAt(QStringLiteral("無法連線到資料庫,分店:") + storeID + QStringLiteral("(") +
                          compNo + QStringLiteral(") "),
                      stopReason);
    QString taxID;
    {
        Recordset param = conn.execute(
            QStringLiteral("select * from xxparam where upper(paramid) = 'INVHEAD1' "));
        if (param.atEnd())
            return stopAt(storeID + QStringLiteral("-未設定店家統編(xxparam.InvHead1)"),
                          stopReason);
        taxID = trimSpaces(param.text(QStringLiteral("ParamValue"))).right(8);
    }
    if (taxID.isEmpty())
        return stopAt(storeID + QStringLiteral("-店家統編是空白的(xxparam.InvHead1)"), stopReason);

    QString rememberedDay;
    const QString first = sqlDate(from);
    const QString last = sqlDate(to);
    QStringList posIDs;
    for (Recordset rs = conn.execute(QStringLiteral("select distinct posid from invoice ") +
                                     QStringLiteral(" where opdate >= ") + first +
                                     QStringLiteral("   and opdate <= ") + last +
                                     QStringLiteral("order by posid "));
         !rs.atEnd(); rs.moveNext())
        posIDs.append(rs.text(QStringLiteral("posid")));
    for (const QString& posID : posIDs) {
        const QList<InvoiceRow> rows = invoicesOf(posID, first, last);
        if (rows.isEmpty())
            continue;
        InvoicePosFiles pos(files, storeID, taxID, posID, rememberedDay);
        for (const InvoiceRow& row : rows) {
            pos.add(row);
            letEventsRun();
        }
        pos.finish();
    }
    return true;
}

} // namespace

QString invoiceRequestProblem(const QDate& from, const QDate& to, const QStringList& stores) {
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("一定要輸入發票開立日期");
    if (from > to)
        return QStringLiteral("發票開立日期錯誤-起日小於迄日");
    if (stores.isEmpty())
        return QStringLiteral("請先選擇要轉出的分店");
    return QString();
}

InvoiceOutcome ExportInvoices(const QDate& from, const QDate& to, const QStringList& stores,
                              JobOutcome* told) {
    InvoiceExportFiles files;
    bool allStores = false;
    QString stopReason;
    QString words;
    trapFailure(
        QStringLiteral("cmdExportInv_Click"), Record::Log,
        [&] {
            files.folder = liveSettings().OrderDir;
            // Without the folder every line would be lost, one warning at a time.
            if (!DirExists(files.folder))
                throw Failure(76, QStringLiteral("Path not found: ") + files.folder,
                              QStringLiteral("找不到資料目錄") + files.folder);
            // Each store's files go to disk once the store is done: a store that stops leaves
            // the files as they were before it.
            for (const QString& storeID : stores) {
                if (!exportStore(files, storeID, from, to, stopReason))
                    return;
                saveInvoiceFiles(files);
            }
            allStores = true;
        },
        &words);
    // Only the files put on disk count: a store that stopped the export, or a file that could
    // not be written, left its own unwritten.
    const QString count = QString::number(files.saved.size()) + QStringLiteral("個檔案");
    JobOutcome outcome;
    InvoiceOutcome result = InvoiceOutcome::Done;
    if (!allStores) {
        const QString written = QStringLiteral("已寫入") + count + QStringLiteral("在");
        const JobOutcome failed =
            failedJob(QStringLiteral("發票轉出未完成"), stopReason.isEmpty() ? words : stopReason);
        WriteFGLog(kLogType, failed.status + u',' + written + files.folder, Severity::Undone);
        noteRunFailure();
        // A stop at a store has its reason on the status line already, as the stop's own words.
        if (stopReason.isEmpty())
            outcome = {failed.status, failed.box + u'\n' + written + u'\n' + files.folder};
        result = InvoiceOutcome::Stopped;
    } else {
        WriteFGLog(kLogType,
                   QStringLiteral("發票檔已轉出:") + count + QStringLiteral("在") + files.folder);
        if (files.linesToCheck > 0) {
            noteRunFailure();
            result = InvoiceOutcome::LinesToCheck;
        }
        outcome.status = QStringLiteral("發票檔已轉出:") + count;
        outcome.box = kDone +
                      (files.saved.isEmpty() ? QStringLiteral("\n沒有符合的發票,未寫入檔案")
                                             : QStringLiteral("\n共") + count +
                                                   QStringLiteral(",存放在\n") + files.folder) +
                      (result == InvoiceOutcome::LinesToCheck ? kLinesToCheck : QString());
    }
    if (told)
        *told = outcome;
    return result;
}

QString invoiceDoneMessage(InvoiceOutcome outcome) {
    return kDone + (outcome == InvoiceOutcome::LinesToCheck ? kLinesToCheck : QString());
}
