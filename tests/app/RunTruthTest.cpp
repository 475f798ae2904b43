#include "PgProgramFolder.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "common/Globals.h"
#include "common/Ini.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One store with sales on two days (packed under SA), production counts (KF) and a customer
// order shipping tomorrow (OR), run headless with a zip tool that may fail for one type.
class RunTruth : public PgProgramFolder {
  protected:
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values ('S01', 'db01', '1', 1);"
            "insert into m_check (storeid, opdate) values "
            "('S01', '2024-05-01'), ('S01', '2024-05-02');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-01', 'S01', '雞腿飯', 5), ('2024-05-02', 'S01', '雞腿飯', 6);"
            "insert into po_h (storeid, orderno, shipdate, ordertype, upddate, filedate) values "
            "('S01', 'PO1', current_date + 1, '2', now(), now())"));
        psql(QStringLiteral("db01"),
             oneSaleSql(QStringLiteral("C001"), QStringLiteral("2024-05-01")) +
                 oneSaleSql(QStringLiteral("C002"), QStringLiteral("2024-05-02")));
    }
    ProgramRun run(const QStringList& args) const {
        return runProgram(folder.path(), args, program);
    }
    // Without a zip tool in the program folder, and none beside the program either.
    void removeZipTool() {
        QFile::remove(folder.file(QStringLiteral("7za")));
        program = programWithoutZipTool(folder.path());
        ASSERT_FALSE(program.isEmpty());
    }

    QString program = qEnvironmentVariable("KESTRUN_EXE");
    // A zip tool that fails for archives of the type folder, and packs the others.
    void failPackingOf(const QString& type) const {
        writeZipToolScript(folder.path(),
                           QStringLiteral("for a in \"$@\"; do case \"$a\" in */%1/*) exit 2;; "
                                          "esac; done\nexec \"$REAL\" \"$@\"\n")
                               .arg(type));
    }
    QStringList erpLog() const {
        return cntrRows(QStringLiteral("select storeid, opdate, remark from erplog "
                                       "order by storeid, opdate"));
    }
};

TEST_F(RunTruth, EveryDayThatCouldNotBePackedIsNamedAndTheRunSaysItIsIncomplete) {
    failPackingOf(QStringLiteral("SA"));
    const ProgramRun r = run({QStringLiteral("--cycle")});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    for (const char* day : {"S01-2024/05/01", "S01-2024/05/02"}) {
        EXPECT_EQ(r.out.count(QStringLiteral("\t系統\t壓縮失敗,下次重轉:") +
                              QString::fromUtf8(day) + u'\n'),
                  1)
            << r.out.toStdString();
    }
    EXPECT_EQ(r.out.count(QStringLiteral("壓縮失敗,下次重轉")), 2);
    // The failed pack itself, with the tool's exit code.
    EXPECT_EQ(r.out.count(QStringLiteral("壓縮失敗:壓縮工具結束碼2")), 1) << r.out.toStdString();
    // The orders were packed: their count stands.
    EXPECT_EQ(r.out.count(QStringLiteral("共轉出訂單筆數:1")), 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(
        lines.at(lines.size() - 2).endsWith(QStringLiteral("\t系統\t本次作業有2項未完成,下次重轉")))
        << r.out.toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\t系統\t****本次作業完成****")));
    EXPECT_EQ(erpLog(), QStringList({QStringLiteral("S01|2024/05/01|轉檔錯誤"),
                                     QStringLiteral("S01|2024/05/02|轉檔錯誤")}));

    // With the tool mended the next run packs everything and says nothing of failures.
    ASSERT_TRUE(linkZipTool(folder.path()));
    const ProgramRun again = run({QStringLiteral("--cycle")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("未完成")));
    EXPECT_FALSE(again.out.contains(QStringLiteral("壓縮失敗")));
    EXPECT_EQ(erpLog(), QStringList({QStringLiteral("S01|2024/05/01|OK"),
                                     QStringLiteral("S01|2024/05/02|OK")}));
}

TEST_F(RunTruth, AnOrderFileThatCouldNotBePackedShowsNoCount) {
    failPackingOf(QStringLiteral("OR"));
    const ProgramRun r = run({QStringLiteral("--cycle")});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("\t系統\t訂單檔壓縮失敗,下次重轉\n")), 1)
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("共轉出訂單筆數")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("壓縮失敗,下次重轉:")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\t本次作業有1項未完成,下次重轉\n")));
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from po_h where sendtime is null")),
              QStringList({QStringLiteral("1")}));

    // The re-export of the orders alone fails the same way and says so.
    const ProgramRun orders =
        run({QStringLiteral("--reexport"), QStringLiteral("--date"), QStringLiteral("2024-05-01"),
             QStringLiteral("--all-stores"), QStringLiteral("--orders-only")});
    EXPECT_EQ(orders.exitCode, 3) << orders.err.toStdString();
    EXPECT_TRUE(orders.out.contains(QStringLiteral("\t系統\t訂單檔壓縮失敗,下次重轉\n")));
    EXPECT_FALSE(orders.out.contains(QStringLiteral("共轉出訂單筆數")));
    EXPECT_TRUE(orders.err.contains(QStringLiteral("轉檔未完成,請看錯誤記錄檔")));
}

TEST_F(RunTruth, WithoutAZipToolTheMenuFileIsStillImported) {
    removeZipTool();
    writeBytes(data + QStringLiteral("/WEPITEM.txt"), utf16le(QStringLiteral("D1||甲||10\r\n")));
    const ProgramRun r = run({QStringLiteral("--cycle")});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\t沒找到壓縮工具程式:")));
    EXPECT_EQ(cntrRows(QStringLiteral("select itemcode, itemname from menuitem")),
              QStringList({QStringLiteral("D1|甲")}));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/WEPITEM.txt")));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("LOG/WEPITEM.txt"))));
    // Nothing else was exported: the days and the order wait.
    EXPECT_EQ(erpLog(),
              QStringList({QStringLiteral("S01|2024/05/01|"), QStringLiteral("S01|2024/05/02|")}));
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from po_h where sendtime is null")),
              QStringList({QStringLiteral("1")}));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\t本次作業有1項未完成,下次重轉\n")));
}

TEST_F(RunTruth, TheReExportChecksTheZipToolFirst) {
    ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
    const QStringList before = cntrRows(QStringLiteral("select * from erplog order by rno"));
    removeZipTool();
    for (const QString& stores :
         {QStringLiteral("--all-stores"), QStringLiteral("--orders-only")}) {
        SCOPED_TRACE(stores.toStdString());
        QStringList args{QStringLiteral("--reexport"), QStringLiteral("--date"),
                         QStringLiteral("2024-05-01"), QStringLiteral("--all-stores")};
        if (stores == QStringLiteral("--orders-only"))
            args.append(stores);
        const ProgramRun r = run(args);
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\t沒找到壓縮工具程式:") +
                                   folder.file(QStringLiteral("7za"))))
            << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("轉檔未完成,請看錯誤記錄檔")));
        // Nothing was reset that could not be packed again.
        EXPECT_EQ(cntrRows(QStringLiteral("select * from erplog order by rno")), before);
    }
}

// The list of items without a code is a file the export must write like any other: on a
// full disk the re-export that found the items ends as not done, and says why.
TEST_F(RunTruth, AFullDiskDuringTheSaveOfTheMissingItemListIsAFailedJob) {
    // 3,000 items without a code: a list of some 70 KB.
    QStringList items;
    for (int i = 0; i < 3000; ++i)
        items.append(QStringLiteral("('C001', '無代碼品項第%1號', 1, 'N', 1, 1)")
                         .arg(i, 4, 10, QChar(u'0')));
    psql(QStringLiteral("db01"), QStringLiteral("insert into orderi (refcheckno, itemname, price, "
                                                "pricetype, qty, amt) values ") +
                                     items.join(u','));
    ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
    // A program folder on a small file system of its own, with room for the lock, the logs
    // and the settings but not for the list; the data folder stays on the disk.
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QString home = mountPoint.path();
    const SmallFileSystem disk(home, 256);
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    ASSERT_TRUE(QFile::copy(globals().IniFile, home + QStringLiteral("/kestrun.INI")));
    ASSERT_TRUE(linkZipTool(home));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/LOG")));
    const qint64 room = 40 * 1024;
    writeBytes(home + QStringLiteral("/filler"),
               QByteArray(QStorageInfo(home).bytesAvailable() - room, 'x'));
    ASSERT_LE(QStorageInfo(home).bytesAvailable(), room);

    const ProgramRun r =
        runProgram(home, {QStringLiteral("--reexport"), QStringLiteral("--date"),
                          QStringLiteral("2024-05-01"), QStringLiteral("--all-stores")});
    EXPECT_EQ(r.exitCode, 3) << r.out.toStdString() << r.err.toStdString();
    // Said in words: the file and that the disk may be full.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t系統\tItemErr.csv存檔失敗:無法寫入檔案") + home +
                               QStringLiteral("/ItemErr.csv:寫入不完整(磁碟可能已滿)\n")))
        << r.out.toStdString();
    // The program's own text is in the error log, not in front of the operator.
    const QString errors = fromCp950(readBytes(home + QStringLiteral("/kestrun.ERR")));
    EXPECT_TRUE(errors.contains(QStringLiteral("(SaveItemErr)"))) << errors.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("(SaveItemErr)"))) << r.err.toStdString();
    // Nothing else failed: the day itself is exported, and no half list stands in its place.
    EXPECT_TRUE(r.out.contains(QStringLiteral("已轉出S01-2024/05/01 的資料")));
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/ItemErr.csv")));
}

} // namespace
