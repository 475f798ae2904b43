/*
 * Writes the ERP's production-side text files for one store day as H header records and numbered D
 * detail records. Each read function queries the head office or the store connection, and its
 * writer turns those rows into a file. Every writer opens its file through ctx.fileOf and looks up
 * each item's code through ctx.itemCodes on the head office connection. It then walks the
 * Recordset to its end, calling letEventsRun after each row, and closes the file. The exchange and
 * product writers pass one header counter by reference between sections, so document numbers run
 * on across sections and, for products, across two files.
 */
#include "export/ProductionFiles.h"

#include "common/DateDisplay.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/FieldText.h"
#include "export/TxnContext.h"
#include "export/TxnFormat.h"

namespace {

const QString kBlank = QStringLiteral(" ");
const QString kH = QStringLiteral("H");
const QString kD = QStringLiteral("D");

// Passes the column's text through readNumber and then numberText, so the quantity is written in
// numberText's form and not as the column held it.
QString quantity(const Recordset& rs, const QString& column) {
    return numberText(readNumber(rs.text(column)));
}

// S + "-" + D, the document number of a day's production report.
QString dayDocument(const TxnContext& ctx) {
    return ctx.storeNo + u'-' + ctx.dateText();
}

// The condition is appended exactly as given, so it must start with its own "and"; an empty
// condition selects the whole day's report.
QString prodrptOfDay(const TxnContext& ctx, const QString& condition) {
    return QStringLiteral("select * from prodrpt ") + QStringLiteral(" where proddate = ") +
           ctx.sqlDate() + condition;
}

// One section of "POXC": its header (numbered by header) before the first row whose column
// is not 0.
void writeExchangeSection(const TxnContext& ctx, Recordset rs, TextFile& file,
                          const QString& column, const QString& letter, const QString& kind,
                          int& header) {
    // line counts only rows written, so the header goes out just before the first row with a
    // non-zero quantity, and a section with none writes nothing. header is shared with the other
    // section: with T rows the documents are S-D1T and S-D2G, and without them the G document is
    // S-D1G.
    int line = 0;
    for (; !rs.atEnd(); rs.moveNext()) {
        if (readNumber(rs.text(column)) == 0)
            continue;
        const QString code =
            ctx.itemCodes.lookup(headOffice(), rs.text(QStringLiteral("itemname")));
        ++line;
        if (line == 1) {
            ++header;
            writeRecord(file, kH,
                        {ctx.storeNo, dayDocument(ctx) + QString::number(header) + letter,
                         ctx.dateText(), kind});
        }
        writeRecord(file, kD, {QString::number(line), code, QString(), quantity(rs, column)});
        letEventsRun();
    }
}

// One section of product documents, the day's rows of one price type (as the server chose
// them) in the order the server gave them: a header each time ProdID changes; lines
// numbered through the whole section.
void writeProductSection(const TxnContext& ctx, TextFile& file, Recordset rs, int section,
                         bool transfer, int& header) {
    // line is not reset at a new header, so a section with ProdID P1 on two rows and P2 on one
    // numbers its D records 1, 2, 3 under two headers.
    int line = 0;
    QString lastProdID;
    for (; !rs.atEnd(); rs.moveNext()) {
        // Rows of other pricesections, as readProducts numbered them, are skipped without taking a
        // line number.
        if (rs.text(QStringLiteral("pricesection")).toInt() != section)
            continue;
        const QString code =
            ctx.itemCodes.lookup(headOffice(), rs.text(QStringLiteral("itemname")));
        const QString prodID = rs.text(QStringLiteral("ProdID"));
        // A header opens whenever ProdID differs from the previous kept row, so rows of one ProdID
        // that the server returns apart get two headers with different numbers.
        if (prodID != lastProdID) {
            ++header;
            lastProdID = prodID;
            // Example: store 0107, ProdID P5 and the third header of the run give 0107-P5-
            // followed by twoDigits(3); transfer headers then add I.
            const QString document = ctx.storeNo + u'-' + prodID + u'-' + twoDigits(header);
            if (transfer) {
                QString counterpart;
                // When getCodeDscp reports failure the field is cleared, so the header carries an
                // empty counterpart and not whatever the call left in it.
                if (!getCodeDscp(QStringLiteral("StoreNo"), rs.text(QStringLiteral("Remark")),
                                 counterpart))
                    counterpart.clear();
                writeRecord(file, kH,
                            {ctx.storeNo, counterpart, document + u'I', ctx.dateText(), QString()});
            } else {
                writeRecord(file, kH,
                            {ctx.storeNo, document, ctx.dateText(), ctx.dateText(), QString()});
            }
        }
        ++line;
        writeRecord(file, kD,
                    {QString::number(line), code, QString(), quantity(rs, QStringLiteral("Qty"))});
        letEventsRun();
    }
}

} // namespace

// The lines come back by listno, which sets the D line numbers in PORQ.
Recordset readStoreOrders(const TxnContext& ctx) {
    return headOffice().execute(
        QStringLiteral("Select * from po_i ") + QStringLiteral(" where storeid = ") +
        SqlQuote(ctx.storeID) + QStringLiteral(" and ordertype = '1' ") +
        QStringLiteral(" and orderdate = ") + ctx.sqlDate() + QStringLiteral(" order by listno "));
}

// One header, built from the first order line, then a D record per line numbered from 1; an empty
// read writes no record at all.
void writeStoreOrderFile(const TxnContext& ctx, Recordset rs) {
    TextFile file(ctx.fileOf(QStringLiteral("PORQ")));
    int line = 0;
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString code =
            ctx.itemCodes.lookup(headOffice(), rs.text(QStringLiteral("itemname")));
        ++line;
        if (line == 1) {
            // The ERP knows the store by its number, also inside the order number.
            QString orderNo = rs.text(QStringLiteral("orderno"));
            // The guard skips the replacement when the store ID is empty. Otherwise every
            // occurrence is replaced: storeID S7 and storeNo 0107 turn order S7-0001 into
            // 0107-0001.
            if (!ctx.storeID.isEmpty())
                orderNo.replace(ctx.storeID, ctx.storeNo, Qt::CaseSensitive);
            writeRecord(file, kH,
                        {ctx.storeNo, orderNo,
                         dateDigits(parseDateText(rs.text(QStringLiteral("orderdate")))),
                         dateDigits(parseDateText(rs.text(QStringLiteral("ShipDAte"))))});
        }
        writeRecord(file, kD,
                    {QString::number(line), code, kBlank, quantity(rs, QStringLiteral("Qty"))});
        letEventsRun();
    }
    file.close();
}

Recordset readProductionCounts(const TxnContext& ctx) {
    return headOffice().execute(
        prodrptOfDay(ctx, QStringLiteral("   and storeid = ") + SqlQuote(ctx.storeID)));
}

void writeProductionCountFile(const TxnContext& ctx, Recordset rs) {
    TextFile file(ctx.fileOf(QStringLiteral("POKF")));
    // The header goes out whenever the read gave any row, even when every PCQty is 0 and no D
    // record follows.
    if (!rs.atEnd())
        writeRecord(file, kH, {ctx.storeNo, dayDocument(ctx), ctx.dateText(), kBlank});
    int line = 0;
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString code =
            ctx.itemCodes.lookup(headOffice(), rs.text(QStringLiteral("itemname")));
        // Rows with a PCQty of 0 take no line number, so the written lines stay consecutive.
        if (readNumber(rs.text(QStringLiteral("PCQty"))) != 0) {
            ++line;
            writeRecord(
                file, kD,
                {QString::number(line), code, kBlank, quantity(rs, QStringLiteral("PCQty"))});
        }
        letEventsRun();
    }
    file.close();
}

// Read on the store connection, not the head office, and with no storeid condition.
Recordset readProductionReport(const TxnContext& ctx) {
    return storeConnection().execute(prodrptOfDay(ctx, QString()));
}

void writeIssueAndReturnFiles(const TxnContext& ctx, Recordset rs) {
    TextFile issueFile(ctx.fileOf(QStringLiteral("POIS")));
    TextFile returnFile(ctx.fileOf(QStringLiteral("PORT")));
    // Each file keeps its own counter and writes its header just before its first line, so a day
    // with no issued quantity leaves POIS without records. A row with both quantities goes to both
    // files, possibly under different line numbers.
    int issueLine = 0;
    int returnLine = 0;
    for (; !rs.atEnd(); rs.moveNext()) {
        const double issued = readNumber(rs.text(QStringLiteral("ODqty")));
        const double returned = readNumber(rs.text(QStringLiteral("outqty")));
        if (issued == 0 && returned == 0)
            continue;
        const QString code =
            ctx.itemCodes.lookup(headOffice(), rs.text(QStringLiteral("itemname")));
        if (issued != 0) {
            if (++issueLine == 1)
                writeRecord(issueFile, kH,
                            {ctx.storeNo, dayDocument(ctx), ctx.dateText(), QString()});
            writeRecord(issueFile, kD,
                        {QString::number(issueLine), code, QString(), numberText(issued), QString(),
                         QString()});
        }
        if (returned != 0) {
            if (++returnLine == 1)
                writeRecord(returnFile, kH,
                            {ctx.storeNo, dayDocument(ctx), ctx.dateText(), QString(), QString()});
            writeRecord(returnFile, kD,
                        {QString::number(returnLine), code, QString(), numberText(returned),
                         QString(), QString()});
        }
        letEventsRun();
    }
    issueFile.close();
    returnFile.close();
}

void writeExchangeFile(const TxnContext& ctx, const Recordset& report) {
    TextFile file(ctx.fileOf(QStringLiteral("POXC")));
    // The T section runs first on the shared counter, so T documents take the lower numbers.
    int header = 0;
    writeExchangeSection(ctx, report, file, QStringLiteral("TQTy"), QStringLiteral("T"),
                         QStringLiteral("1"), header);
    writeExchangeSection(ctx, report, file, QStringLiteral("GQTy"), QStringLiteral("G"),
                         QStringLiteral("2"), header);
    file.close();
}

Recordset readProducts(const TxnContext& ctx) {
    // The three price types in one read; the server tells each row's section, by its own
    // comparison of the price type. Each type's rows keep the order of the table.
    return storeConnection().execute(
        QStringLiteral("select * , case when pricetype = '2' then 1 when pricetype = '3' then 2 "
                       "else 3 end as pricesection from prodI ") +
        QStringLiteral(" where opdate = ") + ctx.sqlDate() +
        QStringLiteral("  and pricetype in ('2', '3', '1') "));
}

void writeProductFiles(const TxnContext& ctx, const Recordset& products) {
    // One header counter runs through both POIO sections and the POKW section.
    int header = 0;
    // POIO holds sections 1 and 2 (price types 2 and 3) as transfer documents with a counterpart
    // store, and POKW holds section 3 without one. Example: two ProdIDs in section 1 and one in
    // section 2 take headers 1 to 3, so POKW begins at 4.
    TextFile transferFile(ctx.fileOf(QStringLiteral("POIO")));
    writeProductSection(ctx, transferFile, products, 1, true, header);
    writeProductSection(ctx, transferFile, products, 2, true, header);
    transferFile.close();
    TextFile stockFile(ctx.fileOf(QStringLiteral("POKW")));
    writeProductSection(ctx, stockFile, products, 3, false, header);
    stockFile.close();
}
