#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

class Connection;

// The files of one store day as the day's statements give them when they run one at a time
// as written: a statement per check, per item line's name, per discount, per product row's
// counterpart; every comparison a column against a literal. The reference that the export's
// set-based reads are held to. No row order is fixed where the statements fix none.
struct ReferenceDay {
    QString storeID;
    QString storeNo;
    QDate date;
    QString dateLiteral; // the business date as an SQL literal, as the export log holds it
    QString doDetail;
    QString priceDCode;
    QString discountCode;
};

// File name -> its lines, for each file of the day that has a record. The store statements
// run on store, the head office's (store orders, production counts, item codes of every file
// but the sales file, counterpart stores) on headOffice.
QMap<QString, QStringList> referenceDayFiles(Connection& store, Connection& headOffice,
                                             const ReferenceDay& day);

// The lines of a sales file with the item lines of each check as a set: their numbers blanked
// and sorted, as the statements leave their order to the server.
QStringList salesLinesAsSets(const QStringList& lines);

// Opens conn on database db of the harness's PostgreSQL, whatever the program's settings.
void openHarnessDatabase(const QString& db, Connection& conn);
