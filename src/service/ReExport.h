#pragma once

#include <QDate>
#include <QString>

// Exports one business date again, as the operator asks for it. The date's ERPLog rows (of
// storeID only, or of every store when storeID is empty) go back to waiting and through
// GenTxnFile at once, packed under a batch name of their own; with ordersOnly only the
// customer orders shipping from that date on are written, and ERPLog is left alone.
// Every chosen store day that is skipped or fails is noted as a run failure. True when the
// run got to its end ("轉檔完成" on the status line); a failure that ends it early is
// reported under "cmdExportData_Click".
bool reExportDate(const QDate& date, const QString& storeID, bool ordersOnly);
