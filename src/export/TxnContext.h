#pragma once

#include "db/Dialect.h"
#include "export/ItemCodes.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// What the file writers of one store and business date share.
struct TxnContext {
    QString storeID;
    QDate opDate;          // the business day, as the files name and write it
    QDateTime opDateHeld;  // the same as the export log holds it, time of day and all
    QString storeNo;
    QString folder;       // output folder, ending in the separator
    QString doDetail;     // "Y" keeps sales lines with a negative price
    QString priceDCode;   // item code of a negative price-type-D sales line
    QString discountCode; // item code of a discount without a code of its own
    mutable ItemCodes itemCodes; // filled as the files are written

    // prefix + store number + "YYMMDD" + "01.txt" in the output folder.
    QString fileOf(const QString& prefix) const {
        return folder + prefix + storeNo + opDate.toString(QStringLiteral("yyMMdd")) +
               QStringLiteral("01.txt");
    }
    // The business date as the records write it, "YYYYMMDD".
    QString dateText() const { return opDate.toString(QStringLiteral("yyyyMMdd")); }
    // The business date as an SQL date literal of the dialect, in the form the export log
    // holds it: a server that keeps a time of day in its dates finds the day's rows by it.
    QString sqlDate() const { return QuotDate(opDateHeld); }
};
