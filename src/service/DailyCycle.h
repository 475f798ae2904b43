#pragma once

#include <QString>
#include <functional>

// Runs one step of the daily cycle: a failing step is skipped without a record and the
// cycle goes on with the next one. False when the step failed.
bool skipOnFailure(const std::function<void()>& step);

// The store part of the daily cycle: every store of table store (but the head-office test
// store) with a day waiting in ERPLog is connected in turn and each of those days goes through
// GenTxnFile under the current batch name; the days are packed and recorded in batches
// (TxnBatch). A store whose store number an earlier store holds exports nothing: its waiting
// days are recorded '轉檔錯誤' (StoreNumbers). False when table store lists no store (then the
// cycle goes straight to its finish).
bool exportStores(const QString& beginDate);

// A store whose database cannot be opened: the operator log (type "系統") and the text log
// say so; its days wait for the next run.
void reportUnreachableStore(const QString& storeID, const QString& compNo);
