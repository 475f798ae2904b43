// Every job that reads a store, on store databases whose tables were made under different
// collations (as a POS on SQL Server whose tables came from servers of other default
// collations): one table after the other under a collation of its own, the others under one
// shared collation. The server cannot compare two columns of different collations; the program
// compares each column with literals only, so every job exits 0 and writes the files of the
// day's statements run one at a time (ReferenceDay), or, for the invoices and the customer
// orders, the files it writes where every table shares one collation. Runs in the SQL Server
// dialect: the journal holds no form that only PostgreSQL reads.

#include "ArchiveReader.h"
#include "PgOnlyForms.h"
#include "QStringPrinter.h"
#include "ReferenceDay.h"
#include "SqlServerProgramFolder.h"
#include "common/Ini.h"
#include "db/Connection.h"

#include <QDirIterator>
#include <QMap>

namespace {

const QString kPrefix = QStringLiteral("KCOLL");
const QStringList kStoreIDs = {QStringLiteral("0001"), QStringLiteral("0002")};
const QStringList kStoreDbs = {QStringLiteral("KCOLL000"), QStringLiteral("KCOLL001"),
                               QStringLiteral("KCOLL002")};
const QString kDay = QStringLiteral("2024-03-05");
const QStringList kDayTypes = {QStringLiteral("SA"), QStringLiteral("IS"), QStringLiteral("RT"),
                               QStringLiteral("XC"), QStringLiteral("RQ"), QStringLiteral("KF"),
                               QStringLiteral("KW"), QStringLiteral("IO")};

// The compared text columns of each store table, with their type.
const struct Table {
    const char* name;
    QStringList columns;
} kTables[] = {
    {"ocheck", {"checkno varchar(20)"}},
    {"orderi", {"refcheckno varchar(20)", "itemname varchar(40)"}},
    {"orderh", {"checkno varchar(20)"}},
    {"invoice", {"checkno varchar(20)"}},
    {"menuitem", {"itemname varchar(40)"}},
    {"xxcode", {"dscp varchar(40)"}},
    {"prodrpt", {"itemname varchar(40)"}},
    {"prodi", {"itemname varchar(40)"}},
};

QString collate(const Table& table, const QString& collation) {
    QString sql;
    for (const QString& column : table.columns)
        sql += QStringLiteral("alter table %1 alter %2 type %3 collate %4;")
                   .arg(QString::fromLatin1(table.name), column.section(u' ', 0, 0),
                        column.section(u' ', 1), collation);
    return sql;
}

QStringList linesOf(const QByteArray& bytes) {
    return fromCp950(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The orders of an order file as a set: the file keeps them in the order the server returns
// them, which an update of their rows may change.
QStringList ordersAsSet(const QByteArray& bytes) {
    QStringList orders;
    for (const QString& line : linesOf(bytes)) {
        if (line.startsWith(QStringLiteral("H||")) || orders.isEmpty())
            orders.append(QString());
        orders.last() += line + u'\n';
    }
    orders.sort();
    return orders;
}

class StoreCollations : public SqlServerProgramFolder {
  protected:
    StoreCollations()
        : SqlServerProgramFolder({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("12"),
                                  QStringLiteral("--seed"), QStringLiteral("7"),
                                  QStringLiteral("--today"), QStringLiteral("2024-03-06"),
                                  QStringLiteral("--prefix"), kPrefix,
                                  QStringLiteral("--edge-cases"), QStringLiteral("--server-kind"),
                                  QStringLiteral("ci")},
                                 kStoreDbs) {}

    void SetUp() override {
        SqlServerProgramFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString ini = folder.file(QStringLiteral("kestrun.INI"));
        WriteIni(ini, QStringLiteral("Param"), QStringLiteral("PriceDCode"),
                 QStringLiteral("PD01"));
        WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DiscountCode"),
                 QStringLiteral("DS99"));
        // Every compared column under the chain's collation, the invoices' check numbers too;
        // a second collation of the same rules under another name.
        for (const QString& db : kStoreDbs)
            psql(db, QStringLiteral("create collation if not exists ci2 (provider = icu,"
                                    " locale = 'und-u-ks-level2', deterministic = false);") +
                         collate(kTables[3], QStringLiteral("ci")));
    }

    // The day files of both stores as the day's statements give them one at a time.
    QMap<QString, QStringList> reference() {
        QMap<QString, QStringList> files;
        Connection head;
        openHarnessDatabase(QStringLiteral("CNTR"), head);
        for (const QString& storeID : kStoreIDs) {
            const QStringList number =
                psqlRows(QStringLiteral("CNTR"),
                         QStringLiteral("select dscp from xxcode where"
                                        " codetype = 'StoreNo' and code = '") +
                             storeID + u'\'')
                    .split(u'\n', Qt::SkipEmptyParts);
            const QString db = kPrefix + u'0' + storeID.right(2);
            Connection store;
            openHarnessDatabase(db, store);
            files.insert(referenceDayFiles(store, head,
                                           {storeID, number.isEmpty() ? db : number.first(),
                                            QDate::fromString(kDay, Qt::ISODate),
                                            QStringLiteral("'2024/03/05 00:00:00'"), QString(),
                                            QStringLiteral("PD01"), QStringLiteral("DS99")}));
        }
        for (auto file = files.begin(); file != files.end(); ++file) {
            if (file.key().startsWith(QStringLiteral("TX")))
                *file = salesLinesAsSets(*file);
        }
        return files;
    }

    // The day files packed by the last job, the sales files' item lines as sets.
    QMap<QString, QStringList> packedDayFiles() const {
        QMap<QString, QStringList> files;
        for (const QString& type : kDayTypes) {
            QDirIterator zips(data + u'/' + type, {QStringLiteral("*.zip")}, QDir::Files);
            while (zips.hasNext()) {
                const QString zip = zips.next();
                for (const QString& name : archiveEntries(zip)) {
                    const QStringList lines = linesOf(archivedBytes(zip, name));
                    files.insert(name,
                                 type == QStringLiteral("SA") ? salesLinesAsSets(lines) : lines);
                }
            }
        }
        return files;
    }

    // Every file the last job wrote or packed, by its path under the data folder; an order
    // file's orders as a set.
    QMap<QString, QStringList> writtenFiles() const {
        QMap<QString, QStringList> files;
        QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = QDir(data).relativeFilePath(file);
            if (!file.endsWith(QStringLiteral(".zip"))) {
                files.insert(name, linesOf(readBytes(file)));
                continue;
            }
            for (const QString& entry : archiveEntries(file))
                files.insert(name.section(u'/', 0, 0) + u'/' + entry,
                             ordersAsSet(archivedBytes(file, entry)));
        }
        return files;
    }

    void clearData() {
        QDir(data).removeRecursively();
        QDir().mkpath(data);
    }
    // The export log and the orders as before any export, and an empty data folder.
    void clearExports() {
        psql(QStringLiteral("CNTR"), QStringLiteral("delete from erplog;"
                                                    " update po_h set sendflag = null,"
                                                    " sendtime = null;"));
        clearData();
    }
};

void expectSameFiles(const QMap<QString, QStringList>& files,
                     const QMap<QString, QStringList>& expected) {
    EXPECT_EQ(files.keys(), expected.keys());
    for (auto file = expected.begin(); file != expected.end(); ++file)
        EXPECT_EQ(files.value(file.key()), file.value()) << file.key().toStdString();
}

TEST_F(StoreCollations, EveryJobReadsAStoreWhateverTheCollationOfEachTable) {
    const QMap<QString, QStringList> expected = reference();
    ASSERT_TRUE(expected.contains(QStringLiteral("TXA00124030501.txt")));
    QMap<QString, QStringList> invoices;
    QMap<QString, QStringList> orders;

    // First every table under the one collation, then each in turn under the other.
    for (int turn = -1; turn < int(std::size(kTables)); ++turn) {
        const QString table = turn < 0 ? QStringLiteral("none") : kTables[turn].name;
        SCOPED_TRACE("under another collation: " + table.toStdString());
        for (const QString& db : kStoreDbs) {
            if (turn >= 0)
                psql(db, collate(kTables[turn], QStringLiteral("ci2")));
        }

        clearExports();
        const ProgramRun cycle = run({QStringLiteral("--cycle")});
        EXPECT_EQ(cycle.exitCode, 0) << cycle.out.toStdString() << cycle.err.toStdString();
        expectSameFiles(packedDayFiles(), expected);

        clearData();
        const ProgramRun again = run({QStringLiteral("--reexport"), QStringLiteral("--date"), kDay,
                                      QStringLiteral("--all-stores")});
        EXPECT_EQ(again.exitCode, 0) << again.out.toStdString() << again.err.toStdString();
        expectSameFiles(packedDayFiles(), expected);

        clearData();
        const ProgramRun invoiceRun =
            run({QStringLiteral("--invoices"), QStringLiteral("--from"),
                 QStringLiteral("2024-03-01"), QStringLiteral("--to"), QStringLiteral("2024-03-31"),
                 QStringLiteral("--stores"), kStoreIDs.join(u',')});
        EXPECT_EQ(invoiceRun.exitCode, 0) << invoiceRun.out.toStdString();
        const QMap<QString, QStringList> invoiceFiles = writtenFiles();

        clearExports();
        const ProgramRun orderRun = run(
            {QStringLiteral("--reexport"), QStringLiteral("--date"), QStringLiteral("2024-03-01"),
             QStringLiteral("--all-stores"), QStringLiteral("--orders-only")});
        EXPECT_EQ(orderRun.exitCode, 0) << orderRun.out.toStdString();
        const QMap<QString, QStringList> orderFiles = writtenFiles();

        if (turn < 0) {
            invoices = invoiceFiles;
            orders = orderFiles;
            ASSERT_FALSE(invoices.isEmpty());
            ASSERT_FALSE(orders.isEmpty());
        }
        expectSameFiles(invoiceFiles, invoices);
        expectSameFiles(orderFiles, orders);

        for (const QString& db : kStoreDbs) {
            if (turn >= 0)
                psql(db, collate(kTables[turn], QStringLiteral("ci")));
        }
    }

    for (const QString& statement : statements())
        EXPECT_EQ(pgOnlyForms(statement), QStringList()) << statement.toStdString();
}

} // namespace
