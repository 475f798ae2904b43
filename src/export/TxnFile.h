#pragma once

#include <QString>

// Exports one store and business date: writes its ERP files, packs them and only then
// records the day 'OK' in ERPLog (see TxnBatch); any failure records it '轉檔錯誤'. compNo
// comes back as the store number that was used. Needs the head-office and the store
// connection open. True when the day was recorded 'OK'; inside an open TxnBatch, true when
// its files were written, and the batch packs and records the day later.
bool GenTxnFile(const QString& storeID, const QString& opDate, QString& compNo);

// Captions of the four main pay types; caption4 is filled only when given.
bool getMainPayType(QString& caption1, QString& caption2, QString& caption3,
                    QString* caption4 = nullptr);
