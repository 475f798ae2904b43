#include "export/TxnBatch.h"

#include "common/Failure.h"
#include "common/OperatorLog.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "db/Database.h"
#include "db/Dialect.h"

namespace {

TxnBatch*& openBatch() {
    static TxnBatch* batch = nullptr;
    return batch;
}

// Packing type and file prefix, in the order of packing.
const struct {
    const char* type;
    const char* prefix;
} kPacking[] = {{"SA", "TX"},   {"IS", "POIS"}, {"RT", "PORT"}, {"XC", "POXC"},
                {"RQ", "PORQ"}, {"KF", "POKF"}, {"KW", "POKW"}, {"IO", "POIO"}};

// The ERPLog row of the store and date (as the row holds it) after an export; remark 'OK' or
// '轉檔錯誤'. LastTxnTime gets NULL: the timestamp column takes no empty text on PostgreSQL.
QString erpLogUpdate(const QString& storeID, const QDateTime& opDate, bool ok) {
    return QStringLiteral("update ERPLog set LastDate = ") + dialect().NowFunc +
           QStringLiteral(" , ExportCount = ExportCount +1 ") + QStringLiteral(" , RecCount = 0 ") +
           (ok ? QStringLiteral(" , CheckAmt =0 ") + QStringLiteral(" , LastTxnTime = ") +
                     QStringLiteral("NULL") + QStringLiteral(" , Remark = 'OK' ")
               : QStringLiteral(" , CheckAmt = 0") + QStringLiteral(" , LastTxnTime = NULL ") +
                     QStringLiteral(" , remark = '轉檔錯誤' ")) +
           QStringLiteral(" where opdate = ") + QuotDate(opDate) +
           QStringLiteral("   and storeid = ") + SqlQuote(storeID);
}

const QString kDayLineDate = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// A store day in an archive's work list: "YYYY/MM/DD hh:mm:ss StoreID", the date as the
// export log holds it.
QString packedDayLine(const QString& storeID, const QDateTime& opDate) {
    return opDate.toString(kDayLineDate) + u' ' + storeID;
}

// A packed file is gone from the data folder; one that is still there did not make it.
bool allPacked(const TxnContext& day) {
    for (const auto& p : kPacking) {
        if (FileExists(day.fileOf(QLatin1String(p.prefix))))
            return false;
    }
    return true;
}

} // namespace

TxnBatch::TxnBatch() : m_outer(openBatch()) {
    openBatch() = this;
}

TxnBatch::~TxnBatch() {
    finish();
    openBatch() = m_outer;
}

TxnBatch* TxnBatch::open() {
    return openBatch();
}

void TxnBatch::add(const TxnContext& day, const QString& opDateText) {
    m_days.append({day, opDateText});
    // The day's item codes are of no use to the pack: a hundred days of them need not wait.
    m_days.last().ctx.itemCodes = {};
    if (m_days.size() >= kDaysPerBatch)
        finish();
}

bool TxnBatch::holdsFilesOf(const TxnContext& day) const {
    for (const Day& d : m_days) {
        if (d.ctx.folder == day.folder && d.ctx.storeNo == day.storeNo &&
            d.ctx.opDate == day.opDate)
            return true;
    }
    return false;
}

bool TxnBatch::finish() {
    const QList<Day> days = std::exchange(m_days, {});
    for (const auto& p : kPacking) {
        QStringList files;
        PackedWork work{{}, redoPackedDays, &m_seals};
        for (const Day& d : days) {
            const QString file = d.ctx.fileOf(QLatin1String(p.prefix));
            files.append(file);
            work.lines.insert(file, packedDayLine(d.ctx.storeID, d.ctx.opDateHeld));
        }
        MoveFile(files, QLatin1String(p.type), work);
    }
    bool allRecorded = true;
    for (const Day& d : days) {
        const bool packed = allPacked(d.ctx);
        if (!packed)
            WriteFGLog(QStringLiteral("系統"),
                       QStringLiteral("壓縮失敗,下次重轉:") + d.ctx.storeID + u'-' + d.opDateText,
                       Severity::Undone);
        const bool recorded =
            packed && trapFailure(QStringLiteral("GenTxnFile"), Record::Log, [&] {
                headOffice().execute(erpLogUpdate(d.ctx.storeID, d.ctx.opDateHeld, true));
            });
        if (recorded) {
            ++m_recorded;
            WriteFGLog(QStringLiteral("資料轉出"), QStringLiteral("已轉出") + d.ctx.storeID +
                                                       u'-' + d.opDateText +
                                                       QStringLiteral(" 的資料"));
        } else {
            recordFailedExport(d.ctx.storeID, d.ctx.opDateHeld);
            allRecorded = false;
        }
    }
    return allRecorded;
}

bool recordFailedExport(const QString& storeID, const QDateTime& opDate) {
    noteRunFailure();
    return trapFailure(QStringLiteral("GenTxnFile"), Record::Log,
                       [&] { headOffice().execute(erpLogUpdate(storeID, opDate, false)); });
}

bool redoPackedDays(const QStringList& lines) {
    bool all = true;
    for (const QString& line : lines) {
        const QDateTime opDate = QDateTime::fromString(line.left(19), kDayLineDate);
        // A line cut short by a crash named a day that was not recorded yet.
        if (!opDate.isValid() || line.size() < 21 || line.at(19) != u' ')
            continue;
        const QString storeID = line.mid(20);
        if (!recordFailedExport(storeID, opDate)) {
            all = false;
            continue;
        }
        WriteFGLog(QStringLiteral("系統"),
                   QStringLiteral("壓縮檔損壞,下次重轉:") + storeID + u'-' +
                       opDate.toString(QStringLiteral("yyyy/MM/dd")),
                   Severity::Undone);
    }
    return all;
}
