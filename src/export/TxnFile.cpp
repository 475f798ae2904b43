/*
 * Exports one store and business date as ERP files, and reads the main pay type captions.
 * GenTxnFile fills a TxnContext: INI parameters, output folder, store number, then every row of
 * the day and the item codes for their names. It then deletes and rewrites each file in turn. Any
 * throw inside the trapped block makes the day a failure. A written day either joins the open
 * TxnBatch or is packed and recorded at once through a short-lived batch of its own.
 */
#include "export/TxnFile.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/ProductionFiles.h"
#include "export/SalesDay.h"
#include "export/SalesFile.h"
#include "export/TxnBatch.h"
#include "export/TxnContext.h"
#include "items/ItemErrList.h"

namespace {

void saveItemErrWhenFilled() {
    if (!ItemErrList::instance().rows().isEmpty())
        SaveItemErr();
}

} // namespace

bool GenTxnFile(const QString& storeID, const QString& opDate, QString& compNo) {
    TxnContext ctx;
    ctx.storeID = storeID;
    // opDateHeld keeps the text's time of day for the ERPLog key; opDate is only its date, which
    // names and fills the files.
    ctx.opDateHeld = parseDateTimeText(opDate);
    ctx.opDate = ctx.opDateHeld.date();
    const bool written = trapFailure(QStringLiteral("GenTxnFile"), Record::Log, [&] {
        try {
            const QString ini = globals().IniFile;
            const QString section = QStringLiteral("PARAM");
            ctx.doDetail = ReadIni(ini, section, QStringLiteral("DODetail"));
            ctx.priceDCode = ReadIni(ini, section, QStringLiteral("PriceDCode"));
            ctx.discountCode = ReadIni(ini, section, QStringLiteral("DiscountCode"));
            // Checked inside the trap, after the INI reads, so that an unreadable date is logged
            // under GenTxnFile like any other failure.
            if (!ctx.opDate.isValid())
                throw Failure(13, QStringLiteral("Type mismatch: ") + opDate);

            // When OrderDir does not exist, the files go to the program's own folder instead.
            ctx.folder = AddPathSep(liveSettings().OrderDir, nativeSep());
            if (!DirExists(ctx.folder))
                ctx.folder = AddPathSep(programFolder(), nativeSep());

            QString storeNo;
            // compNo is in and out: when no StoreNo code is found it keeps the caller's value, and
            // that value names the files.
            if (getCodeDscp(QStringLiteral("StoreNo"), storeID, storeNo))
                compNo = storeNo;
            ctx.storeNo = compNo;
            // Another store of the same number and date may still wait to be packed.
            if (TxnBatch::open() && TxnBatch::open()->holdsFilesOf(ctx))
                TxnBatch::open()->finish();

            // Every row of the day is read first, so that the item names of the day are asked
            // of the server together. Events run between the reads: the first read of each
            // table on a new connection also waits for the driver's look at its columns.
            const Recordset orders = readStoreOrders(ctx);
            const Recordset counts = readProductionCounts(ctx);
            letEventsRun();
            SalesDay sales(ctx);
            const Recordset report = readProductionReport(ctx);
            const Recordset products = readProducts(ctx);
            letEventsRun();
            const QString name = QStringLiteral("itemname");
            ctx.itemCodes.ask(headOffice(), orders.texts(name) + counts.texts(name) +
                                                report.texts(name) + products.texts(name));
            ctx.itemCodes.ask(storeConnection(), sales.itemNames());
            letEventsRun();

            // Each file is deleted just before its writer runs, because records are appended to a
            // file that already exists; a rerun would otherwise add to the old lines.
            removeFile(ctx.fileOf(QStringLiteral("PORQ")));
            writeStoreOrderFile(ctx, orders);
            removeFile(ctx.fileOf(QStringLiteral("POKF")));
            writeProductionCountFile(ctx, counts);
            removeFile(ctx.fileOf(QStringLiteral("TX")));
            writeSalesFile(ctx, sales);
            letEventsRun();
            removeFile(ctx.fileOf(QStringLiteral("POIS")));
            removeFile(ctx.fileOf(QStringLiteral("POXC")));
            removeFile(ctx.fileOf(QStringLiteral("PORT")));
            writeIssueAndReturnFiles(ctx, report);
            writeExchangeFile(ctx, report);
            removeFile(ctx.fileOf(QStringLiteral("POIO")));
            removeFile(ctx.fileOf(QStringLiteral("POKW")));
            writeProductFiles(ctx, products);
        } catch (...) {
            // The statement that failed (or the last one built) goes to the text log first.
            WriteLog(Connection::lastStatement());
            // Rethrown so that trapFailure records the failure and returns false; the catch only
            // adds the statement to the log.
            throw;
        }
    });

    bool done = written;
    if (!written) {
        // Without a valid date no ERPLog row can be addressed, so the failure is only counted for
        // the run.
        if (ctx.opDate.isValid())
            recordFailedExport(storeID, ctx.opDateHeld);
        else
            noteRunFailure();
    } else if (TxnBatch::open()) {
        // Packed and recorded with the other days of the batch.
        TxnBatch::open()->add(ctx, opDate);
    } else {
        // Constructing the batch makes it the open one. finish() packs and records this single
        // day, and the destructor then restores the outer batch, which is none here.
        TxnBatch day;
        day.add(ctx, opDate);
        done = day.finish();
    }
    // Runs whatever the outcome, so names found without a code are saved after every day.
    saveItemErrWhenFilled();
    return done;
}

// Returns false when the query fails, with captions 1 to 3 already cleared and caption4 untouched.
bool getMainPayType(QString& caption1, QString& caption2, QString& caption3, QString* caption4) {
    return trapFailure(QStringLiteral("getMainPayType"), Record::Report, [&] {
        caption1.clear();
        caption2.clear();
        caption3.clear();
        QString fourth;
        Recordset rs = headOffice().execute(QStringLiteral("SELECT Code, Dscp , progcode") +
                                            QStringLiteral(" From XXCODE") +
                                            QStringLiteral(" WHERE CodeType = 'PayType'") +
                                            QStringLiteral("   AND Code in ('1', '2', '3', '4')") +
                                            QStringLiteral(" ORDER BY Code"));
        for (; !rs.atEnd(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("Code"));
            // The caption comes from progcode, not Dscp. A code with no row leaves its caption
            // empty.
            const QString caption = rs.text(QStringLiteral("progcode"));
            if (code == QStringLiteral("1"))
                caption1 = caption;
            else if (code == QStringLiteral("2"))
                caption2 = caption;
            else if (code == QStringLiteral("3"))
                caption3 = caption;
            else if (code == QStringLiteral("4"))
                fourth = caption;
        }
        if (caption4)
            *caption4 = fourth;
    });
}
