#include "PgProgramFolder.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/Ini.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// S01 answers, S02's database is gone; the head-office test store has days of its own.
class StatusJobTest : public PgProgramFolder {
  protected:
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values "
            "('S01', 'db01', '1', 1), ('總部測試', 'db01', '0', 1);"
            "insert into m_check (storeid, opdate) values "
            "('S01', '2024-05-01'), ('總部測試', '2024-05-01');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-01', 'S01', '雞腿飯', 5)"));
    }
    ProgramRun run(const QStringList& args) const { return runProgram(folder.path(), args); }
};

TEST_F(StatusJobTest, TellsWhatStillWaits) {
    const QString sa = data + QStringLiteral("/SA");
    const struct {
        const char* what;
        std::function<void()> before;
        int status;
        QStringList days;     // store|date|remark
        QStringList archives; // type|file
        int cycleFailures;    // of the last cycle run
    } situations[] = {
        {"a good night and upload",
         [&] {
             ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
             ASSERT_EQ(run({QStringLiteral("--upload")}).exitCode, 0);
         },
         0, {}, {}, 0},
        {"a store unreachable",
         [&] {
             cntr(QStringLiteral(
                 "insert into store (storeid, compno, zoneno, listno) values "
                 "('S02', 'nosuchdb', '1', 2);"
                 "insert into m_check (storeid, opdate) values "
                 "('S02', '2024-05-01'), ('S02', '2024-05-02'), ('總部測試', '2024-05-02')"));
             ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 3);
         },
         3,
         {QStringLiteral("S02|2024/05/01|"), QStringLiteral("S02|2024/05/02|")},
         {},
         1},
        {"archives not sent",
         [&] {
             cntr(QStringLiteral("delete from store where storeid = 'S02';"
                                 "delete from erplog where storeid = 'S02'"));
             QDir().mkpath(sa);
             writeBytes(sa + QStringLiteral("/240501050003.zip"), "PK archive bytes");
             writeBytes(sa + QStringLiteral("/240502050003.zip"), "");
         },
         3, {}, {QStringLiteral("SA|240501050003.zip")}, 1},
    };
    // Beside a running copy: the report takes no single-copy lock.
    QLockFile running(singleCopyLockPath(folder.path()));
    for (const auto& s : situations) {
        SCOPED_TRACE(s.what);
        s.before();
        ASSERT_TRUE(running.tryLock(0));
        const ProgramRun r = run({QStringLiteral("--status"), QStringLiteral("--json")});
        running.unlock();
        EXPECT_EQ(r.exitCode, s.status) << r.err.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QStringList days;
        for (const QJsonValue& d : report.value(QStringLiteral("waitingDays")).toArray()) {
            const QJsonObject o = d.toObject();
            days.append(o.value(QStringLiteral("store")).toString() + u'|' +
                        o.value(QStringLiteral("date")).toString() + u'|' +
                        o.value(QStringLiteral("remark")).toString());
        }
        EXPECT_EQ(days, s.days) << r.out.toStdString();
        QStringList archives;
        for (const QJsonValue& a : report.value(QStringLiteral("waitingArchives")).toArray()) {
            const QJsonObject o = a.toObject();
            archives.append(o.value(QStringLiteral("type")).toString() + u'|' +
                            o.value(QStringLiteral("file")).toString());
            EXPECT_EQ(o.value(QStringLiteral("ageHours")).toInt(-1), 0);
        }
        EXPECT_EQ(archives, s.archives);
        const QJsonObject cycle = report.value(QStringLiteral("lastCycle")).toObject();
        EXPECT_EQ(cycle.value(QStringLiteral("failures")).toInt(-1), s.cycleFailures);
        EXPECT_TRUE(QDateTime::fromString(cycle.value(QStringLiteral("end")).toString(),
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        .isValid());
        const QJsonObject upload = report.value(QStringLiteral("lastUpload")).toObject();
        EXPECT_EQ(upload.value(QStringLiteral("failures")).toInt(-1), 0);
        EXPECT_EQ(report.value(QStringLiteral("itemsWithoutCode")).toInt(-1), 1);

        // The same for people.
        const ProgramRun text = run({QStringLiteral("--status")});
        EXPECT_EQ(text.exitCode, s.status);
        EXPECT_TRUE(text.out.contains(QStringLiteral("Store days not exported: ") +
                                      QString::number(s.days.size())))
            << text.out.toStdString();
    }
}

TEST_F(StatusJobTest, TheDatabaseDownEndsWithStatusOne) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBPort"),
             QStringLiteral("1"));
    const ProgramRun r = run({QStringLiteral("--status"), QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("CNTR"))) << r.err.toStdString();
}

} // namespace
