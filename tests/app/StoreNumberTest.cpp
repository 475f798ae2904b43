#include "ArchiveReader.h"
#include "PgProgramFolder.h"
#include "ProgramRun.h"
#include "common/Globals.h"
#include "common/Ini.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Three stores in export order S01, S02, S03 (databases db01..db03), each with one check on
// 1 and 2 May 2024, run headless with the real zip tool.
class StoreNumberTest : public PgProgramFolder {
  protected:
    void prepare() override {
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        for (const QString& store : kStores) {
            const QString db = database(store);
            recreateDatabase(db);
            psql(db, oneSaleSql(checkNo(store, 1), QStringLiteral("2024-05-01")) +
                         oneSaleSql(checkNo(store, 2), QStringLiteral("2024-05-02")));
        }
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values "
            "('S03', 'db03', '1', 3), ('S01', 'db01', '1', 1), ('S02', 'db02', '1', 2);"
            "insert into m_check (storeid, opdate) values ('S01', '2024-05-01'), "
            "('S01', '2024-05-02'), ('S02', '2024-05-01'), ('S02', '2024-05-02'), "
            "('S03', '2024-05-01'), ('S03', '2024-05-02')"));
    }
    static QString database(const QString& store) { return QStringLiteral("db") + store.mid(1); }
    static QString checkNo(const QString& store, int day) {
        return QStringLiteral("C%1-%2").arg(store).arg(day);
    }
    ProgramRun run(const QStringList& args) const { return runProgram(folder.path(), args); }
    // The SA archives of the data folder, oldest batch first.
    QStringList salesArchives() const {
        QStringList archives;
        const QDir sa(data + QStringLiteral("/SA"));
        for (const QString& name : sa.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name))
            archives.append(sa.filePath(name));
        return archives;
    }
    // "store|date|remark" of every export-log row.
    QStringList erpLog() const {
        return cntrRows(
            QStringLiteral("select storeid, opdate, remark from erplog order by storeid, opdate"));
    }

    const QStringList kStores{QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")};
};

// Of two stores that the code table gives one store number, the first in export order
// exports; the other exports nothing, in the night and in the re-export, and every run says
// why: no day is recorded 'OK' whose file is not in the archive as that store's.
TEST_F(StoreNumberTest, TheLaterStoreOfANumberExportsNothingAndTheRunSaysWhy) {
    const struct {
        const char* what;
        const char* codes; // StoreNo entries of the code table
        const char* number;
        const char* first; // the number that S01's files carry
    } cases[] = {
        {"one entry for two stores",
         "('StoreNo', 'S01', 'A01'), ('StoreNo', 'S02', 'A01'), ('StoreNo', 'S03', 'A03')", "A01",
         "A01"},
        {"an entry that is another store's database name",
         "('StoreNo', 'S02', 'db01'), ('StoreNo', 'S03', 'A03')", "db01", "db01"},
        {"numbers that differ in case only",
         "('StoreNo', 'S01', 'A01'), ('StoreNo', 'S02', 'a01'), ('StoreNo', 'S03', 'A03')", "a01",
         "A01"},
    };
    // The sales file of the store number on the day of May.
    const auto salesFile = [](const QString& number, int day) {
        return QStringLiteral("TX") + number +
               QStringLiteral("2405%1").arg(day, 2, 10, QChar(u'0')) + QStringLiteral("01.txt");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cntr(QStringLiteral("delete from xxcode; drop table if exists erplog; "
                            "insert into xxcode (codetype, code, dscp) values ") +
             QString::fromUtf8(c.codes));
        ASSERT_TRUE(QDir(data).removeRecursively() && QDir().mkpath(data));
        const QString first = QString::fromUtf8(c.first);
        const QString refused =
            QStringLiteral("\t系統\t分店代號重複:分店S02與分店S01的分店代號同為") +
            QString::fromUtf8(c.number) +
            QStringLiteral(",分店S02的%1天資料不轉出,請修正代碼表StoreNo\n");

        const ProgramRun night = run({QStringLiteral("--cycle")});
        EXPECT_EQ(night.exitCode, 3) << night.out.toStdString() << night.err.toStdString();
        EXPECT_EQ(night.out.count(refused.arg(2)), 1) << night.out.toStdString();
        EXPECT_EQ(erpLog(), QStringList({"S01|2024/05/01|OK", "S01|2024/05/02|OK",
                                         "S02|2024/05/01|轉檔錯誤", "S02|2024/05/02|轉檔錯誤",
                                         "S03|2024/05/01|OK", "S03|2024/05/02|OK"}));
        const QStringList nights = salesArchives();
        ASSERT_EQ(nights.size(), 1);
        QStringList expected{salesFile(first, 1), salesFile(first, 2),
                             salesFile(QStringLiteral("A03"), 1),
                             salesFile(QStringLiteral("A03"), 2)};
        expected.sort();
        EXPECT_EQ(archiveEntries(nights.at(0)), expected);
        // Each day recorded 'OK' is in the archive as its own store's day.
        for (int day : {1, 2}) {
            for (const auto& [number, store] :
                 {std::pair{first, QStringLiteral("S01")},
                  std::pair{QStringLiteral("A03"), QStringLiteral("S03")}}) {
                const QString file = salesFile(number, day);
                EXPECT_TRUE(QString::fromUtf8(archivedBytes(nights.at(0), file))
                                .contains(u'-' + checkNo(store, day) + QStringLiteral("||")))
                    << file.toStdString();
            }
        }

        // The re-export of every store keeps to the same rule, and so does that of S02 alone.
        for (const bool allStores : {true, false}) {
            SCOPED_TRACE(allStores ? "all stores" : "S02 alone");
            ASSERT_TRUE(QDir(data + QStringLiteral("/SA")).removeRecursively());
            QStringList args{QStringLiteral("--reexport"), QStringLiteral("--date"),
                             QStringLiteral("2024-05-01")};
            if (allStores)
                args << QStringLiteral("--all-stores");
            else
                args << QStringLiteral("--store") << QStringLiteral("S02");
            const ProgramRun again = run(args);
            EXPECT_EQ(again.exitCode, 3) << again.out.toStdString() << again.err.toStdString();
            EXPECT_EQ(again.out.count(refused.arg(1)), 1) << again.out.toStdString();
            EXPECT_EQ(cntrRows(QStringLiteral("select remark from erplog where storeid = 'S02' "
                                              "order by opdate")),
                      QStringList({"轉檔錯誤", "轉檔錯誤"}));
            const QStringList archives = salesArchives();
            if (allStores) {
                ASSERT_EQ(archives.size(), 1);
                QStringList day{salesFile(first, 1), salesFile(QStringLiteral("A03"), 1)};
                day.sort();
                EXPECT_EQ(archiveEntries(archives.at(0)), day);
            } else {
                EXPECT_EQ(archives, QStringList()); // nothing was packed
            }
        }
    }
}

} // namespace
