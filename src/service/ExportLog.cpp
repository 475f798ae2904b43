#include "service/ExportLog.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/FieldText.h"
#include "export/TxnFormat.h"

#include <QSet>

namespace {

// A statement whose failure only means "not done"; the caller decides what that means.
bool tryExecute(Connection& conn, const QString& sql) {
    try {
        conn.execute(sql);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

QString plainNumber(const QString& text) {
    return numberText(readNumber(text));
}

} // namespace

QString beginDateLimit() {
    const QString value =
        ReadIni(globals().IniFile, QStringLiteral("PARAM"), QStringLiteral("BeginDate"));
    return parseDateText(value.trimmed()).isValid() ? value.trimmed() : QString();
}

bool CreateTable_ERPLog() {
    Connection& conn = headOffice();
    if (tryExecute(conn, QStringLiteral("Select * from ERPLog") + QStringLiteral(" Where 1 <> 1 ")))
        return false;
    const QString sql = erpLogTableSql();
    if (!tryExecute(conn, sql))
        return false;
    tryExecute(conn, QStringLiteral(" CREATE INDEX idx_ERPLog1 ON ERPLog (OPDate) "));
    tryExecute(conn, QStringLiteral(" CREATE INDEX idx_ERPLog2 ON ERPLog (StoreID, OPDate) "));
    return true;
}

bool AddERPLog(ERPLogRecord& record, Connection& conn) {
    bool added = false;
    trapFailure(QStringLiteral("ADD_M_CHECK"), Record::Report, [&] {
        const QString sql =
            QStringLiteral("INSERT INTO ERPLog ( ") + QStringLiteral(" StoreID, ") +
            QStringLiteral(" OPDate, ") + QStringLiteral(" LastDate, ") +
            QStringLiteral(" ExportCount, ") + QStringLiteral(" RecCount, ") +
            QStringLiteral(" CheckAmt, ") + QStringLiteral(" LastTxnTime, ") +
            QStringLiteral(" Remark, ") + QStringLiteral(" FileDate ") +
            QStringLiteral(" ) VALUES ( ") + SqlQuote(record.StoreID) + QStringLiteral(", ") +
            QuotDate(record.OPDate) + QStringLiteral(", ") + QuotDate(record.LastDate) +
            QStringLiteral(", ") + plainNumber(record.ExportCount) + QStringLiteral(", ") +
            plainNumber(record.RecCount) + QStringLiteral(", ") + plainNumber(record.CheckAmt) +
            QStringLiteral(", ") + QuotDate(record.LastTxnTime) + QStringLiteral(", ") +
            SqlQuote(record.Remark) + QStringLiteral(", ") + dialect().NowFunc +
            QStringLiteral(") ");
        conn.execute(sql);
        Recordset key = conn.execute(dialect().IdentitySQL);
        record.RNo = key.atEnd() ? QString() : plainNumber(key.text(0));
        added = true;
    });
    return added;
}

bool hasExportLogRow(Connection& conn, const QString& storeID, const QString& opDate) {
    return !conn.execute(QStringLiteral("select * from erplog ") +
                         QStringLiteral(" where opdate = ") + QuotDate(opDate) +
                         QStringLiteral("   and storeid = ") + SqlQuote(storeID))
                .atEnd();
}

void CheckOPDate() {
    // Days without their row are not exported by this run.
    const bool checked = trapFailure(QStringLiteral("CheckOPDate"), Record::Log, [&] {
        // A BeginDate that is no date means no lower limit, as for the dates that are
        // exported; compared as it stands it would keep every new day out of ERPLog.
        const QString beginDate = beginDateLimit();
        // m_check holds a row per check: one row per store day comes back, not every check
        // of a night (half a million rows at a thousand stores, all held at once).
        QString sql = QStringLiteral("select distinct a.opdate as OPDate , a.storeid  as StoreID "
                                     "from m_check a") +
                      QStringLiteral(" left join erplog b on a.storeid = b.storeid and a.opdate = "
                                     "b.opdate ") +
                      QStringLiteral(" where b.opdate is null");
        if (!beginDate.isEmpty())
            sql += QStringLiteral(" and a.opdate >= ") + QuotDate(beginDate);
        Connection& conn = headOffice();
        // Store days known to have their row by now.
        QSet<QString> logged;
        for (Recordset missing = conn.execute(sql); !missing.atEnd(); missing.moveNext()) {
            letEventsRun(); // a new chain adds a row per store: the window keeps answering
            ERPLogRecord record;
            record.StoreID = missing.text(QStringLiteral("StoreID"));
            record.OPDate = missing.text(QStringLiteral("OPDate"));
            const QString storeDay = record.StoreID + QChar(u'\t') + record.OPDate;
            if (logged.contains(storeDay))
                continue;
            // m_check may repeat a store and date: the row added for the first one counts.
            if (hasExportLogRow(conn, record.StoreID, record.OPDate)) {
                logged.insert(storeDay);
                continue;
            }
            record.ExportCount = QStringLiteral("0");
            record.RecCount = QStringLiteral("0");
            record.CheckAmt = QStringLiteral("0");
            if (AddERPLog(record, conn))
                logged.insert(storeDay);
        }
    });
    if (!checked)
        noteRunFailure();
}
