/*
 * Fixture helpers for export tests run against a PostgreSQL test server. SetUp skips the test when
 * the server or the 7za tool is missing, points the ini at the server, and makes a fresh data
 * folder the order directory. It then rebuilds the head office database with an ERPLog table, a
 * StoreNo code row and an erplog row for store 0001 on 2024-05-03. Tests rebuild a store database,
 * fill it through sql, and call exportDay, which connects to it and runs GenTxnFile under a fixed
 * batch time. packedBytes and archiveEntries then read each type's archive at
 * data/<type>/240503050000.zip.
 */
#include "TxnDbTest.h"

#include "ArchiveReader.h"

#include "PgTestServer.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Packing.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"
#include "export/TxnFile.h"
#include "items/ItemErrList.h"

#include <QDir>
#include <stdexcept>

namespace {

// This program's own database names on the shared server.
QString dbName(const QString& db) {
    // Upper-casing makes "db01" and "DB01" address the same database, e.g. db01 -> KX_DB01.
    return QStringLiteral("KX_") + db.toUpper();
}

const char* const kCreateErpLog =
    " CREATE TABLE ERPLog ( RNo serial PRIMARY KEY , StoreID varchar (12)  NULL  ,"
    " OPDate date NULL  , LastDate timestamp NULL , ExportCount integer NULL ,"
    " RecCount integer NULL  , CheckAmt numeric(15,4) NULL , LastTxnTime timestamp NULL  ,"
    " Remark varchar (40)  NULL  , filedate timestamp NULL );";

// Decodes CP950 and splits on CRLF: "A\r\nB\r\n" gives "A", "B" and a trailing empty element,
// which is dropped, so empty bytes give an empty list.
QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = fromCp950(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void TxnDbTest::SetUp() {
    if (!pgAvailable())
        GTEST_SKIP() << pgUnavailableReason().toStdString();
    if (systemZipTool().isEmpty())
        GTEST_SKIP() << "7za is not installed";
    pointIniAtPg();
    ASSERT_TRUE(linkZipTool(folder.path()));
    data = folder.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    liveSettings().OrderDir = data;
    ItemErrList::instance().clear();

    // The head office database is rebuilt for every test, so erplog and xxcode rows from earlier
    // tests never carry over.
    recreateDatabase(dbName(QStringLiteral("CNTR")));
    recreateStore(QStringLiteral("db01"));
    sql(QStringLiteral("CNTR"),
        QString::fromUtf8(kCreateErpLog) +
            QStringLiteral("insert into xxcode (codetype, code, dscp, remark) values"
                           " ('StoreNo', '0001', 'S1', '');"
                           "insert into erplog (storeid, opdate, exportcount, reccount, checkamt,"
                           " remark) values ('0001', '2024-05-03', 0, 0, 0, '');"));
    ASSERT_TRUE(ConnectServer(dbName(QStringLiteral("CNTR")), headOffice()));
}

void TxnDbTest::TearDown() {
    headOffice().close();
    storeConnection().close();
    ItemErrList::instance().clear();
    // Resetting to defaults stops this test's OrderDir, a folder about to be deleted, from
    // carrying into the next test.
    liveSettings() = ServiceSettings();
}

void TxnDbTest::recreateStore(const QString& db) {
    recreateDatabase(dbName(db));
}

void TxnDbTest::sql(const QString& db, const QString& statements) {
    try {
        // A failing statement is recorded as a non-fatal failure, so the test carries on and
        // reports its later checks too.
        psql(dbName(db), statements);
    } catch (const std::runtime_error& e) {
        ADD_FAILURE() << e.what();
    }
}

QString TxnDbTest::rows(const QString& db, const QString& query) const {
    try {
        // On error the message comes back in place of rows, so a comparison with expected rows
        // fails and shows it.
        return psqlRows(dbName(db), query).trimmed();
    } catch (const std::runtime_error& e) {
        return QString::fromStdString(e.what());
    }
}

void TxnDbTest::clearData() {
    QDir(data).removeRecursively();
    QDir().mkpath(data);
}

void TxnDbTest::setIni(const QString& key, const QString& value) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), key, value);
}

bool TxnDbTest::exportDay(const QString& date, const QString& storeID, const QString& compNo) {
    // The fixed batch time gives the archive name 240503050000.zip, which packedBytes and
    // archiveEntries expect.
    setBatchName(QDateTime(QDate(2024, 5, 3), QTime(5, 0, 0)));
    if (!ConnectServer(dbName(compNo), storeConnection())) {
        ADD_FAILURE() << "cannot connect to " << compNo.toStdString();
        return false;
    }
    compNoBack = compNo;
    return GenTxnFile(storeID, date, compNoBack);
}

QByteArray TxnDbTest::packedBytes(const QString& type, const QString& name) const {
    const QString archive = data + u'/' + type + QStringLiteral("/240503050000.zip");
    // A type that packed nothing yields empty bytes, which packedLines turns into an empty list.
    if (!QFile::exists(archive))
        return QByteArray();
    return archivedBytes(archive, name);
}

QStringList TxnDbTest::packedLines(const QString& type, const QString& name) const {
    return linesOf(packedBytes(type, name));
}

QStringList TxnDbTest::archiveEntries(const QString& type) const {
    return ::archiveEntries(data + u'/' + type + QStringLiteral("/240503050000.zip"));
}

QStringList TxnDbTest::dataLines(const QString& name) const {
    return linesOf(readBytes(data + u'/' + name));
}

QString TxnDbTest::erpLogRow(const QString& date) const {
    return rows(QStringLiteral("CNTR"),
                QStringLiteral("select remark, exportcount, lasttxntime from erplog"
                               " where storeid = '0001' and opdate = '%1'")
                    .arg(date));
}
