#pragma once

#include <QDate>
#include <QString>

// Exports one business date again, as the operator asks for it. The date's ERPLog rows (of
// storeID only, or of every store when storeID is empty) go back to waiting and through
// GenTxnFile at once, packed under a batch name of their own; with ordersOnly only the
// customer orders shipping from that date on are written, and ERPLog is left alone.
// The zip tool is checked first: without it nothing is reset. A store whose store number an
// earlier store holds exports nothing, as in the night (StoreNumbers). Every chosen store
// day that is skipped or fails, and an order file not packed, is noted as a run failure. True when
// everything was done ("轉檔完成" on the status line); otherwise the status line and a
// warning box say "轉檔未完成,請看錯誤記錄檔". A failure that ends the run early is
// reported under "cmdExportData_Click".
bool reExportDate(const QDate& date, const QString& storeID, bool ordersOnly);
