#include "export/TxnFile.h"

#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/ProductionFiles.h"
#include "export/SalesFile.h"
#include "export/TxnContext.h"
#include "items/ItemErrList.h"
#include "service/Packing.h"

#include <QFile>

namespace {

void removeFile(const QString& file) {
    if (FileExists(file) && !QFile::remove(file))
        throw Failure(75, QStringLiteral("Path/File access error: ") + file);
}

// The ERPLog row of the store and date after an export; remark 'OK' or '轉檔錯誤'.
// LastTxnTime gets NULL: the timestamp column takes no empty text on PostgreSQL.
QString erpLogUpdate(const QString& storeID, const QDate& opDate, bool ok) {
    return QStringLiteral("update ERPLog set LastDate = ") + dialect().NowFunc +
           QStringLiteral(" , ExportCount = ExportCount +1 ") + QStringLiteral(" , RecCount = 0 ") +
           (ok ? QStringLiteral(" , CheckAmt =0 ") + QStringLiteral(" , LastTxnTime = ") +
                     QStringLiteral("NULL") + QStringLiteral(" , Remark = 'OK' ")
               : QStringLiteral(" , CheckAmt = 0") + QStringLiteral(" , LastTxnTime = NULL ") +
                     QStringLiteral(" , remark = '轉檔錯誤' ")) +
           QStringLiteral(" where opdate = ") + QuotDate(QDateTime(opDate, QTime(0, 0))) +
           QStringLiteral("   and storeid = ") + SqlQuote(storeID);
}

void saveItemErrWhenFilled() {
    if (!ItemErrList::instance().rows().isEmpty())
        SaveItemErr();
}

} // namespace

bool GenTxnFile(const QString& storeID, const QString& opDate, QString& compNo) {
    TxnContext ctx;
    ctx.storeID = storeID;
    ctx.opDate = parseDateText(opDate);
    const bool written = trapFailure(QStringLiteral("GenTxnFile"), Record::Log, [&] {
        try {
            const QString ini = globals().IniFile;
            const QString section = QStringLiteral("PARAM");
            ctx.doDetail = ReadIni(ini, section, QStringLiteral("DODetail"));
            ctx.priceDCode = ReadIni(ini, section, QStringLiteral("PriceDCode"));
            ctx.discountCode = ReadIni(ini, section, QStringLiteral("DiscountCode"));
            if (!ctx.opDate.isValid())
                throw Failure(13, QStringLiteral("Type mismatch: ") + opDate);

            ctx.folder = AddPathSep(liveSettings().OrderDir, nativeSep());
            if (!DirExists(ctx.folder))
                ctx.folder = AddPathSep(programFolder(), nativeSep());

            QString storeNo;
            if (getCodeDscp(QStringLiteral("StoreNo"), storeID, storeNo))
                compNo = storeNo;
            ctx.storeNo = compNo;

            removeFile(ctx.fileOf(QStringLiteral("PORQ")));
            writeStoreOrderFile(ctx);
            removeFile(ctx.fileOf(QStringLiteral("POKF")));
            writeProductionCountFile(ctx);
            removeFile(ctx.fileOf(QStringLiteral("TX")));
            writeSalesFile(ctx);
            removeFile(ctx.fileOf(QStringLiteral("POIS")));
            removeFile(ctx.fileOf(QStringLiteral("POXC")));
            removeFile(ctx.fileOf(QStringLiteral("PORT")));
            writeIssueAndReturnFiles(ctx);
            writeExchangeFile(ctx);
            removeFile(ctx.fileOf(QStringLiteral("POIO")));
            removeFile(ctx.fileOf(QStringLiteral("POKW")));
            writeProductFiles(ctx);

            headOffice().execute(erpLogUpdate(storeID, ctx.opDate, true));
            WriteFGLog(QStringLiteral("資料轉出"), QStringLiteral("已轉出") + storeID + u'-' +
                                                       opDate + QStringLiteral(" 的資料"));
        } catch (...) {
            // The statement that failed (or the last one built) goes to the text log first.
            WriteLog(Connection::lastStatement());
            throw;
        }
    });

    if (!written) {
        if (ctx.opDate.isValid()) {
            trapFailure(QStringLiteral("GenTxnFile"), Record::Log,
                        [&] { headOffice().execute(erpLogUpdate(storeID, ctx.opDate, false)); });
        }
        saveItemErrWhenFilled();
        return false;
    }

    // Packed only after the whole set is written and the export is recorded.
    const struct {
        const char* type;
        const char* prefix;
    } packing[] = {{"SA", "TX"},   {"IS", "POIS"}, {"RT", "PORT"}, {"XC", "POXC"},
                   {"RQ", "PORQ"}, {"KF", "POKF"}, {"KW", "POKW"}, {"IO", "POIO"}};
    for (const auto& p : packing)
        MoveFile(ctx.fileOf(QLatin1String(p.prefix)), QLatin1String(p.type));
    saveItemErrWhenFilled();
    return true;
}

QString LookupItemCode(Connection& conn, const QString& itemName) {
    Recordset rs = conn.execute(QStringLiteral("select itemcode from menuitem ") +
                                    QStringLiteral(" where itemname = ?") +
                                    QStringLiteral(" and itemcode <> '' "),
                                {itemName});
    if (!rs.atEnd())
        return rs.text(QStringLiteral("itemcode"));
    ItemErrList::instance().addMissing(itemName);
    return QStringLiteral("0000");
}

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
