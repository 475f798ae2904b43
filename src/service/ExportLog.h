#pragma once

#include <QString>

class Connection;

// One row of ERPLog, every field held as text. FileDate is not inserted: the row gets the
// server's time.
struct ERPLogRecord {
    QString RNo;
    QString StoreID;
    QString OPDate;
    QString LastDate;
    QString ExportCount;
    QString RecCount;
    QString CheckAmt;
    QString LastTxnTime;
    QString Remark;
    QString FileDate;
};

// Creates ERPLog and its indexes on the head-office connection; false when the table
// exists already or could not be created.
bool CreateTable_ERPLog();
// Inserts the row and puts its generated key into record.RNo.
bool AddERPLog(ERPLogRecord& record, Connection& conn);
// Whether ERPLog holds a row of the store and business date (as m_check gives it), found by
// the server comparing each column with the literal.
bool hasExportLogRow(Connection& conn, const QString& storeID, const QString& opDate);
// Adds an ERPLog row for every store and business date of m_check that has none.
void CheckOPDate();
// The INI key BeginDate when it holds a date, else empty (no lower limit).
QString beginDateLimit();
