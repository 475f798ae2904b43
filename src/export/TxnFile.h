#pragma once

#include <QString>

class Connection;

// Writes and packs the ERP files of one store and business date. compNo comes back as the
// store number that was used. Needs the head-office and the store connection open.
bool GenTxnFile(const QString& storeID, const QString& opDate, QString& compNo);

// The ERP item code of a menu item by name; "0000" and an entry in the missing-item list
// when it has none. A failing query throws Failure: it ends the export that asked.
QString LookupItemCode(Connection& conn, const QString& itemName);

// Captions of the four main pay types; caption4 is filled only when given.
bool getMainPayType(QString& caption1, QString& caption2, QString& caption3,
                    QString* caption4 = nullptr);
