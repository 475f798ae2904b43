#include "export/OrderFile.h"

#include "common/Clock.h"
#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/OperatorLog.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "common/TextFile.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/FieldText.h"
#include "export/ItemCodes.h"
#include "export/TxnFormat.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace {

const QString kNoStoreNumber = QStringLiteral("S512");
const QString kOrderType = QStringLiteral("OR");

// The names of the files written into each order archive by this process. Stores without a
// store number all get the name of S512; a second one in the same archive would replace the
// first.
QHash<QString, QSet<QString>>& takenNames() {
    static QHash<QString, QSet<QString>> names;
    return names;
}

QString orderArchive(const QString& folder) {
    return joinPath(joinPath(folder, kOrderType), batchName());
}

QString outputFolder() {
    const QString dataFolder = liveSettings().OrderDir;
    return DirExists(dataFolder) ? dataFolder : programFolder();
}

QString storeNumber(const QString& storeID) {
    QString number;
    if (getCodeDscp(QStringLiteral("StoreNo"), storeID, number) && !number.isEmpty())
        return number;
    return kNoStoreNumber;
}

// "PO" + store number + the export day + "01.txt", or the next free number when this run's
// archive holds that name already.
QString orderFileName(const QString& folder, const QString& number, const QDate& today) {
    const QSet<QString>& taken = takenNames().value(orderArchive(folder));
    const QString stem = QStringLiteral("PO") + number + today.toString(QStringLiteral("yyMMdd"));
    for (int n = 1; n < 100; ++n) {
        const QString name =
            stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + QStringLiteral(".txt");
        if (!taken.contains(name))
            return name;
    }
    throw Failure(58, QStringLiteral("File already exists: ") + stem);
}

// A store's file, when its orders gave one, joins the files to pack; its name is not given
// again for the same archive.
void keepWritten(const QString& folder, const QString& file, QStringList& files) {
    if (!FileExists(file))
        return;
    takenNames()[orderArchive(folder)].insert(GetFileName(file));
    files.append(file);
}

// The orders are marked sent in a transaction that holds until their files are inside the
// archive: committed then, taken back otherwise. The files of a failed pack go, as their
// orders are written again by the next run. True when the orders are recorded as sent.
bool packOrderFiles(Connection& conn, const QStringList& files) {
    if (MoveFile(files, kOrderType)) {
        if (trapFailure(QStringLiteral("GenPOFile"), Record::Log, [&] { conn.commitTrans(); }))
            return true;
        noteRunFailure();
        return false;
    }
    noteRunFailure();
    WriteFGLog(QStringLiteral("系統"), QStringLiteral("訂單檔壓縮失敗,下次重轉"), Severity::Undone);
    trapFailure(QStringLiteral("GenPOFile"), Record::Log, [&] { conn.rollbackTrans(); });
    for (const QString& file : files)
        QFile::remove(file);
    return false;
}

// A date-time column as the program reads it: "YYYY/MM/DD" and an optional time of day.
QDateTime dateTimeValue(const QString& text) {
    const QDateTime value = parseDateTimeText(text);
    if (!value.isValid())
        throw Failure(13, QStringLiteral("Type mismatch: ") + text);
    return value;
}

QString formatted(const QString& text, const QString& form) {
    return text.isEmpty() ? QString() : dateTimeValue(text).toString(form);
}

QString shippingStore(const QString& term, const QString& ownNumber) {
    QString storeID;
    if (!getCodeDscp(QStringLiteral("ShipTerm"), term, storeID))
        return ownNumber;
    return storeNumber(storeID);
}

QStringList headerFields(const Recordset& order, const QString& number) {
    const QString term = order.text(QStringLiteral("ShipTerm"));
    QString kind = QStringLiteral("1");
    QString shipStore;
    if (term == QStringLiteral("2") || term == QStringLiteral("3")) {
        kind = term;
        shipStore = QStringLiteral(" ");
    } else if (term == QStringLiteral("N")) {
        kind = QStringLiteral("16");
        shipStore = QStringLiteral(" ");
    } else if (term == QStringLiteral("1") || term == QStringLiteral("4")) {
        kind = term;
        shipStore = number;
    } else {
        shipStore = shippingStore(term, number);
    }
    const QString paid = numberText(readNumber(order.text(QStringLiteral("payedamt"))));
    QStringList fields{
        number,
        order.text(QStringLiteral("orderno")),
        order.text(QStringLiteral("vipno")),
        freeText(order.text(QStringLiteral("custname"))),
        formatted(order.text(QStringLiteral("FileDate")), QStringLiteral("yyyyMMddHHmm")),
        formatted(order.text(QStringLiteral("shipDate")), QStringLiteral("yyyyMMdd")) +
            order.text(QStringLiteral("shiptime")).remove(QLatin1Char(':')),
        QStringLiteral("1"),
        QStringLiteral("2"),
        kind,
        shipStore,
        freeText(order.text(QStringLiteral("shipcustname"))),
        freeText(order.text(QStringLiteral("shiptel1"))),
        freeText(order.text(QStringLiteral("shipaddr"))),
        paid,
        paid};
    for (int i = 0; i < 6; ++i)
        fields.append(QStringLiteral("0"));
    fields << freeText(order.text(QStringLiteral("Remark"))) << QStringLiteral("S");
    return fields;
}

// The order's line records, after its header in lines.
void addOrderLines(Connection& conn, const QString& orderNo, const QString& discount,
                   QStringList& lines, ItemCodes& itemCodes) {
    const double percent = discount.isEmpty() ? 100.0 : readNumber(discount);
    Recordset line =
        conn.execute(QStringLiteral("select * from po_i") + QStringLiteral(" where orderno = ?") +
                         QStringLiteral(" order by listno "),
                     {orderNo});
    itemCodes.ask(conn, line.texts(QStringLiteral("itemname")));
    for (int n = 1; !line.atEnd(); line.moveNext(), ++n) {
        const double qty = readNumber(line.text(QStringLiteral("Qty")));
        const double price = readNumber(line.text(QStringLiteral("price")));
        // Both roundings are half up.
        const double amount = std::floor(0.5 + qty * price * percent / 100.0);
        const double tax = amount - std::floor(0.5 + amount / 1.05);
        const QString code = itemCodes.lookup(conn, line.text(QStringLiteral("itemname")));
        lines.append(recordText(QStringLiteral("D"),
                                {QString::number(n), code, QStringLiteral(" "), numberText(qty),
                                 numberText(price), QStringLiteral(" "), numberText(percent),
                                 numberText(amount), numberText(tax), QStringLiteral("0"),
                                 freeText(line.text(QStringLiteral("Remark")))}));
    }
}

// Exported unless the order is unchanged since its last export.
bool isDue(const QString& updDate, const QString& sendFlag, const QString& sendTime) {
    if (updDate.isEmpty())
        return sendTime.isEmpty();
    if (sendFlag > updDate)
        return false;
    return !(sendFlag == updDate && !sendTime.isEmpty());
}

void markSent(Connection& conn, const Recordset& order, const QString& sendTime) {
    const QString stamp = localNow().toString(QStringLiteral("yyyyMMddHHmm"));
    if (sendTime.contains(stamp))
        return;
    const QString stamps = sendTime.isEmpty() ? stamp : sendTime + QStringLiteral(",") + stamp;
    bool isNumber = false;
    const qlonglong rno = order.text(QStringLiteral("RNo")).toLongLong(&isNumber);
    if (!isNumber)
        throw Failure(13, QStringLiteral("Type mismatch: RNo"));
    conn.execute(QStringLiteral("update po_h set sendflag = upddate , sendtime = ") +
                 SqlQuote(stamps.right(100)) + QStringLiteral(" where rno = ") +
                 QString::number(rno));
}

// The marks wait on a connection of their own to the head-office database: the window runs
// the operator's item-code changes on the head-office connection meanwhile, and those must
// neither be taken back with the marks nor abort them when they fail.
void openOrderConnection(Connection& conn) {
    if (!headOffice().isOpen())
        throw Failure(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    if (!OpenConnection(headOffice().connectionString(), conn))
        throw Failure(3709, QStringLiteral("No connection to the head-office database for the "
                                           "customer orders"));
}

} // namespace

void GenPOFile(const QString& date) {
    const QDate today = localNow().date();
    const QString fromDate = date.isEmpty() ? today.toString(QStringLiteral("yyyy/MM/dd")) : date;
    QString folder;
    QString file;
    QStringList files;
    Connection conn;
    // Each store's count stands in the log only once its orders are recorded as sent.
    QStringList counts;
    bool inTransaction = false;
    const bool done = trapFailure(QStringLiteral("GenPOFile"), Record::Log, [&] {
        folder = outputFolder();
        openOrderConnection(conn);
        conn.beginTrans();
        inTransaction = true;
        ItemCodes itemCodes;
        const QString shipping = QStringLiteral(" where shipDate >= ") + QuotDate(fromDate) +
                                 QStringLiteral("   and ordertype <> '1'  ");
        Recordset stores =
            conn.execute(QStringLiteral("select distinct storeid from po_h ") + shipping);
        for (; !stores.atEnd(); stores.moveNext()) {
            const QString storeID = stores.text(QStringLiteral("storeid"));
            const QString number = storeNumber(storeID);
            file = joinPath(folder, orderFileName(folder, number, today));
            removeFile(file);
            TextFile writer(file);
            int count = 0;
            Recordset order = conn.execute(QStringLiteral("select * from po_h ") + shipping +
                                           QStringLiteral(" and storeid = ") + SqlQuote(storeID));
            for (; !order.atEnd(); order.moveNext()) {
                const QString updDate = formatted(order.text(QStringLiteral("UpdDate")),
                                                  QStringLiteral("yyyy/MM/dd HH:mm:ss"));
                const QString sendFlag = formatted(order.text(QStringLiteral("SendFlag")),
                                                   QStringLiteral("yyyy/MM/dd HH:mm:ss"));
                const QString sendTime = order.text(QStringLiteral("SendTime"));
                if (isDue(updDate, sendFlag, sendTime)) {
                    ++count;
                    // An order goes into the file whole: a value that fails it leaves
                    // none of its records behind.
                    QStringList lines{recordText(QStringLiteral("H"), headerFields(order, number))};
                    addOrderLines(conn, order.text(QStringLiteral("orderno")),
                                  order.text(QStringLiteral("discount")), lines, itemCodes);
                    for (const QString& line : std::as_const(lines))
                        writer.writeLine(line);
                    markSent(conn, order, sendTime);
                }
                letEventsRun();
            }
            writer.close();
            counts.append(QStringLiteral("已處理") + fromDate + QStringLiteral("之後的客戶訂單:") +
                          storeID + QStringLiteral(" 共轉出訂單筆數:") + QString::number(count));
            keepWritten(folder, file, files);
            file.clear();
        }
    });
    if (!done) {
        noteRunFailure();
        if (!file.isEmpty())
            keepWritten(folder, file, files);
    }
    // What the files hold so far still goes to the ERP, also after a failure.
    if (inTransaction && packOrderFiles(conn, files)) {
        for (const QString& count : std::as_const(counts))
            WriteFGLog(QStringLiteral("訂單轉出"), count);
    }
}
