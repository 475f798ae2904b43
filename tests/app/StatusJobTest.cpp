/*
 * Tests the program's status report (--status, as text and as --json) on a PostgreSQL program
 * folder beside the test FTP server, running the program as a child process. The fixture seeds the
 * head-office database with two stores on db01, one business day each and one sale in db01. Each
 * test walks a table of situations in order, and every entry builds on what earlier entries and
 * runs left behind, so moving an entry changes what later ones see. Status runs are checked for
 * exit code, JSON fields, text lines and, in FirstRuns, for leaving the folder's files untouched.
 */
#include "ArchiveReader.h"
#include "FtpTestServer.h"
#include "PgProgramFolder.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every file and folder under folder with its size and time of last change: what a run that
// must change nothing has to leave exactly as it was.
QMap<QString, QString> filesUnder(const QString& folder) {
    // Keyed by path, the value being "size time"; QMap keeps its keys sorted, so two snapshots
    // compare equal whatever order the iterator visits entries in.
    QMap<QString, QString> files;
    // Hidden and System entries are included so that a dot file or lock file a run leaves behind
    // still shows; NoDotAndDotDot keeps "." and ".." out of every folder's listing.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Folders get an entry too, so a file created and removed again can still show through its
        // folder's changed time.
        files.insert(info.filePath(),
                     QString::number(info.size()) + u' ' +
                         info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    return files;
}

// An ISO 8601 time with its zone offset, and its seconds since the epoch beside it.
void expectTime(const QJsonObject& o, const QString& key) {
    // A missing key gives an empty string, which parses to an invalid time and fails the first
    // check.
    const QString text = o.value(key).toString();
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    EXPECT_TRUE(t.isValid()) << key.toStdString() << ": " << text.toStdString();
    // Six characters from the end is where the sign of a "+hh:mm" offset sits:
    // "2024-05-01T14:25:36+08:00" has '+' there, and a UTC time ends in 'Z' instead.
    EXPECT_TRUE(text.endsWith(u'Z') || text.at(text.size() - 6) == u'+' ||
                text.at(text.size() - 6) == u'-')
        << text.toStdString();
    // The twin field is the key with "Epoch" appended, e.g. "generatedEpoch"; the -1 default makes
    // a missing number differ from any recent time.
    EXPECT_EQ(o.value(key + QStringLiteral("Epoch")).toInteger(-1), t.toSecsSinceEpoch());
}

// S01 answers, S02's database is gone; the head-office test store has days of its own.
class StatusJobTest : public PgProgramFolder {
  protected:
    // Seeds the databases the tests start from: a fresh db01, OrderDir pointed at the data folder,
    // two stores that both read db01 (the test store with zone '0'), one business day each and one
    // production row.
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        // The report's dataFolder field and the text "Data folder:" line are expected to equal
        // this same value.
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                            "('S01', 'db01', '1', 1), ('總部測試', 'db01', '0', 1);"
                            "insert into m_check (storeid, opdate) values "
                            "('S01', '2024-05-01'), ('總部測試', '2024-05-01');"
                            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
                            "('2024-05-01', 'S01', '雞腿飯', 5)"));
        // A sale, so that the night has an archive to send.
        psql(QStringLiteral("db01"),
             oneSaleSql(QStringLiteral("C001"), QStringLiteral("2024-05-01")));
    }
    // Runs the program in the test folder and returns its exit code and both outputs.
    ProgramRun run(const QStringList& args) const { return runProgram(folder.path(), args); }
    void setParam(const QString& key, const QString& value) const {
        WriteIni(globals().IniFile, QStringLiteral("Param"), key, value);
    }
    // Holds one "kind|start|end|failures" line for each kind of run; writeLastRun edits it to fake
    // runs in the past or future.
    QString lastRuns() const { return folder.file(QStringLiteral("LastRuns.txt")); }
    void exportOnceAndNotWaiting(const QString& headOffice, const QString& store,
                                 const QString& loggedAs);
};

// Three situations, one after another on the same databases: a clean night, a store whose database
// does not exist, then archives left unsent and damaged.
TEST_F(StatusJobTest, TellsWhatStillWaits) {
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    const QString sa = data + QStringLiteral("/SA");
    // One row per situation: what to do first, then what the status run must report.
    const struct {
        const char* what;
        std::function<void()> before;
        int status;
        // Each entry joins store, date, remark and inExportLog with '|', as the loop below builds
        // them.
        QStringList days;     // store|date|remark|in the export log
        QStringList archives; // type|file
        QStringList bad;      // type|file
        // Taken from the report's lastCycle, which only a --cycle run updates.
        int cycleFailures;    // of the last cycle run
    } situations[] = {
        {"a good night and upload",
         [&] {
             // Nothing waits afterwards, so the report expects exit 0, "ok" and empty lists.
             ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
             ASSERT_EQ(run({QStringLiteral("--upload")}).exitCode, 0);
         },
         0,
         {},
         {},
         {},
         0},
        {"a store unreachable",
         [&] {
             // S02 reads a database that does not exist, so its two days stay in the export log
             // unexported, with an empty remark; the test store's new day is not expected among
             // the waiting days.
             cntr(QStringLiteral(
                 "insert into store (storeid, compno, zoneno, listno) values "
                 "('S02', 'nosuchdb', '1', 2);"
                 "insert into m_check (storeid, opdate) values "
                 "('S02', '2024-05-01'), ('S02', '2024-05-02'), ('總部測試', '2024-05-02')"));
             // Exit 3 with one failure in the cycle, which the report repeats as lastCycle
             // failures.
             ASSERT_EQ(run({QStringLiteral("--cycle")}).exitCode, 3);
         },
         3,
         {QStringLiteral("S02|2024-05-01||true"), QStringLiteral("S02|2024-05-02||true")},
         {},
         {},
         1},
        {"archives not sent, damaged ones set aside",
         [&] {
             // Removes S02 and its export-log rows so no day waits; the warning here comes from
             // the archive files alone.
             cntr(QStringLiteral("delete from store where storeid = 'S02';"
                                 "delete from m_check where storeid = 'S02';"
                                 "delete from erplog where storeid = 'S02'"));
             QDir().mkpath(sa);
             // A non-empty zip in SA is listed as waiting; the empty one written next is not
             // expected in either list.
             writeBytes(sa + QStringLiteral("/240501050003.zip"), "PK archive bytes");
             writeBytes(sa + QStringLiteral("/240502050003.zip"), "");
             // Files ending in .bad, in SA and in KF, are listed as bad archives, KF first; no
             // cycle runs here, so lastCycle still shows the earlier failure.
             writeBytes(sa + QStringLiteral("/240430050003.zip.bad"), "PK spoiled");
             QDir().mkpath(data + QStringLiteral("/KF"));
             writeBytes(data + QStringLiteral("/KF/240430050003.zip.1.bad"), "PK spoiled");
         },
         3,
         {},
         {QStringLiteral("SA|240501050003.zip")},
         {QStringLiteral("KF|240430050003.zip.1.bad"), QStringLiteral("SA|240430050003.zip.bad")},
         1},
    };
    // Beside a running copy: the report takes no single-copy lock.
    QLockFile running(singleCopyLockPath(folder.path()));
    for (const auto& s : situations) {
        SCOPED_TRACE(s.what);
        s.before();
        // The status run below starts while this lock is held, which proves the report does not
        // need the single-copy lock; it is released before the next situation's runs, which may
        // need it.
        ASSERT_TRUE(running.tryLock(0));
        const ProgramRun r = run({QStringLiteral("--status"), QStringLiteral("--json")});
        running.unlock();
        EXPECT_EQ(r.exitCode, s.status) << r.err.toStdString();
        // Output that is not JSON gives an empty object, and every field check below then fails.
        const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(report.value(QStringLiteral("schemaVersion")).toInt(), 2);
        EXPECT_EQ(report.value(QStringLiteral("status")).toString(),
                  s.status == 0 ? QStringLiteral("ok") : QStringLiteral("warning"));
        // The problems list is empty exactly when the exit status is 0.
        EXPECT_EQ(report.value(QStringLiteral("problems")).toArray().isEmpty(), s.status == 0);
        EXPECT_EQ(report.value(QStringLiteral("dataFolder")).toString(), data);
        expectTime(report, QStringLiteral("generated"));
        QStringList days;
        for (const QJsonValue& d : report.value(QStringLiteral("waitingDays")).toArray()) {
            const QJsonObject o = d.toObject();
            days.append(o.value(QStringLiteral("store")).toString() + u'|' +
                        o.value(QStringLiteral("date")).toString() + u'|' +
                        o.value(QStringLiteral("remark")).toString() + u'|' +
                        (o.value(QStringLiteral("inExportLog")).toBool()
                             ? QStringLiteral("true")
                             : QStringLiteral("false")));
        }
        EXPECT_EQ(days, s.days) << r.out.toStdString();
        // Collects "type|file" for an archive list; each file was written within the hour, so its
        // ageHours must be 0.
        const auto files = [&](const QString& key) {
            QStringList list;
            for (const QJsonValue& a : report.value(key).toArray()) {
                const QJsonObject o = a.toObject();
                list.append(o.value(QStringLiteral("type")).toString() + u'|' +
                            o.value(QStringLiteral("file")).toString());
                EXPECT_EQ(o.value(QStringLiteral("ageHours")).toInt(-1), 0);
                expectTime(o, QStringLiteral("modified"));
            }
            return list;
        };
        EXPECT_EQ(files(QStringLiteral("waitingArchives")), s.archives);
        EXPECT_EQ(files(QStringLiteral("badArchives")), s.bad);
        const QJsonObject cycle = report.value(QStringLiteral("lastCycle")).toObject();
        EXPECT_EQ(cycle.value(QStringLiteral("failures")).toInt(-1), s.cycleFailures);
        expectTime(cycle, QStringLiteral("start"));
        expectTime(cycle, QStringLiteral("end"));
        const QJsonObject upload = report.value(QStringLiteral("lastUpload")).toObject();
        // Only the first situation uploads, and that upload succeeds.
        EXPECT_EQ(upload.value(QStringLiteral("failures")).toInt(-1), 0);
        EXPECT_EQ(report.value(QStringLiteral("itemsWithoutCode")).toInt(-1), 1);

        // A monitor at UTC+8 reads the same instant.
        const ProgramRun taipei =
            runProgram(folder.path(), {QStringLiteral("--status"), QStringLiteral("--json")},
                       qEnvironmentVariable("KESTRUN_EXE"), {QStringLiteral("TZ=Asia/Taipei")});
        const QJsonObject there = QJsonDocument::fromJson(taipei.out.toUtf8()).object();
        const QString cycleStart = there.value(QStringLiteral("lastCycle"))
                                       .toObject()
                                       .value(QStringLiteral("start"))
                                       .toString();
        EXPECT_TRUE(cycleStart.endsWith(QStringLiteral("+08:00"))) << cycleStart.toStdString();
        // QDateTime equality compares instants, so two texts with different offsets are equal when
        // they name the same moment.
        EXPECT_EQ(
            QDateTime::fromString(cycleStart, Qt::ISODate),
            QDateTime::fromString(cycle.value(QStringLiteral("start")).toString(), Qt::ISODate));

        // The same for people.
        const ProgramRun text = run({QStringLiteral("--status")});
        // The text report gives the same exit status and the count of waiting days on its own
        // line.
        EXPECT_EQ(text.exitCode, s.status);
        EXPECT_TRUE(text.out.contains(QStringLiteral("Store days not exported: ") +
                                      QString::number(s.days.size())))
            << text.out.toStdString();
        EXPECT_TRUE(text.out.contains(QStringLiteral("Data folder: ") + data));
        // The newlines on both sides make this match a whole line and not part of a longer one.
        EXPECT_TRUE(text.out.contains(s.status == 0 ? QStringLiteral("\nStatus: OK\n")
                                                    : QStringLiteral("\nStatus: WARNING\n")))
            << text.out.toStdString();
    }
}

// The first runs of an installation as an administrator meets them, each with its exit
// status and what it says; every status report leaves every file as it found it.
TEST_F(StatusJobTest, FirstRuns) {
    // Entries run in order on one folder; several rely on the one before, e.g. the INI pair, where
    // the second entry's after step undoes the first entry's setup.
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    // Not created here; the "a job creates it" entry expects the cycle to make it, KF included.
    const QString missing = folder.file(QStringLiteral("new-data"));
    const QString aFile = folder.file(QStringLiteral("not-a-folder"));
    const QString ini = globals().IniFile;
    const QString log = globals().LogFile;
    // The log limit in bytes; the later log entries write one byte past it.
    const qint64 limit = qint64(kLogLimitKB * 1024);
    // A run that started that long ago (ahead of the clock when negative) and took a minute.
    const auto writeLastRun = [&](const QString& kind, qint64 secondsAgo, int failures) {
        // E.g. ("cycle", 30 * 3600, 0) records a cycle that started 30 hours ago and ended 29
        // hours 59 minutes ago; -4 * 60 puts the start four minutes ahead of the clock.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-secondsAgo);
        // Read as Latin-1 and split on CRLF; SkipEmptyParts drops the empty piece after the final
        // CRLF and keeps a missing file from yielding an empty line.
        QStringList lines = QString::fromLatin1(readBytes(lastRuns()))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Drops the old line of the same kind, so the file keeps one line for each kind.
        lines.removeIf([&](const QString& l) { return l.startsWith(kind + u'|'); });
        // Converting to an explicit offset makes ISODate write the zone, e.g. "+08:00", beside
        // each time.
        lines.append(
            kind + u'|' + start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate) +
            u'|' + start.addSecs(60).toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate) +
            u'|' + QString::number(failures));
        // The file ends with CRLF, as the reading side above expects.
        writeBytes(lastRuns(), lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    };
    const struct {
        const char* what;
        std::function<void()> before;
        QStringList args;
        int status;
        QString says; // in standard output or standard error
        // Runs after the checks to put settings back for the entries that follow; most entries
        // leave it null.
        std::function<void()> after = nullptr;
    } runs[] = {
        {"no data folder: the report names it",
         [&] { setParam(QStringLiteral("OrderDir"), missing); },
         {QStringLiteral("--status")},
         3,
         QStringLiteral("the data folder ") + missing + QStringLiteral(" does not exist")},
        {"no export log yet",
         [] {},
         {QStringLiteral("--status")},
         3,
         QStringLiteral("no cycle has run: the export log ERPLog does not exist")},
        {"store days only in m_check before the first cycle",
         [] {},
         {QStringLiteral("--status")},
         3,
         QStringLiteral("  S01 2024-05-01 (not in the export log yet)\n")},
        {"no data folder: a job creates it",
         [] {},
         {QStringLiteral("--cycle")},
         0,
         QStringLiteral("已建立資料目錄(OrderDir):") + missing,
         [&] { EXPECT_TRUE(QFileInfo(missing + QStringLiteral("/KF")).isDir()); }},
        {"a data folder that is a file",
         [&] {
             // A plain file at the OrderDir path: the cycle must refuse it with exit 1.
             writeBytes(aFile, "x");
             setParam(QStringLiteral("OrderDir"), aFile);
         },
         {QStringLiteral("--cycle")},
         1,
         QStringLiteral("The data folder (OrderDir) ") + aFile + QStringLiteral(" is not a folder"),
         [&] { setParam(QStringLiteral("OrderDir"), missing); }},
        {"a data folder that cannot be made",
         [&] { setParam(QStringLiteral("OrderDir"), aFile + QStringLiteral("/data")); },
         {QStringLiteral("--upload")},
         1,
         QStringLiteral("The data folder (OrderDir) ") + aFile +
             QStringLiteral("/data cannot be created"),
         [&] { setParam(QStringLiteral("OrderDir"), missing); }},
        {"an INI file that cannot be read: the report",
         [&] {
             // Moves the INI aside and puts a folder at its path, so reading it fails; the next
             // entry's after step restores both.
             ASSERT_TRUE(QFile::rename(ini, ini + QStringLiteral(".saved")));
             ASSERT_TRUE(QDir().mkpath(ini));
         },
         {QStringLiteral("--status")},
         1,
         QStringLiteral("the settings file ") + ini + QStringLiteral(" cannot be read")},
        {"an INI file that cannot be read: a job",
         [] {},
         {QStringLiteral("--cycle")},
         1,
         QStringLiteral("Path/File access error: ") + ini,
         [&] {
             // rmdir removes only an empty folder, so this also fails if the cycle wrote anything
             // into the folder at the INI's path.
             ASSERT_TRUE(QDir().rmdir(ini));
             ASSERT_TRUE(QFile::rename(ini + QStringLiteral(".saved"), ini));
         }},
        {"no upload yet",
         [] {},
         {QStringLiteral("--status")},
         3,
         QStringLiteral("no upload has run")},
        {"the first upload", [] {}, {QStringLiteral("--upload")}, 0, QString()},
        {"a good night", [] {}, {QStringLiteral("--status")}, 0, QStringLiteral("\nStatus: OK\n")},
        {"a cycle older than --max-age",
         [&] { writeLastRun(QStringLiteral("cycle"), 30 * 3600, 0); },
         {QStringLiteral("--status")},
         3,
         QStringLiteral("the last cycle started 30 hours ago (--max-age 26)")},
        {"the same within a longer --max-age",
         [] {},
         {QStringLiteral("--status"), QStringLiteral("--max-age"), QStringLiteral("48")},
         0,
         QStringLiteral("\nStatus: OK\n")},
        {"a cycle that ended a few minutes ahead of the clock: put right, no jump",
         [&] { writeLastRun(QStringLiteral("cycle"), -4 * 60, 0); },
         {QStringLiteral("--status"), QStringLiteral("--max-age"), QStringLiteral("48")},
         0,
         QStringLiteral("\nStatus: OK\n")},
        {"a cycle recorded a month ahead of the clock is no recent run",
         [&] { writeLastRun(QStringLiteral("cycle"), -30 * 24 * 3600, 0); },
         {QStringLiteral("--status"), QStringLiteral("--max-age"), QStringLiteral("48")},
         3,
         QStringLiteral(", ahead of the clock (時間在未來)"),
         [&] { writeLastRun(QStringLiteral("cycle"), 30 * 3600, 0); }},
        {"an upload that started 11 minutes ahead of the clock",
         [&] { writeLastRun(QStringLiteral("upload"), -11 * 60, 0); },
         {QStringLiteral("--status"), QStringLiteral("--max-age"), QStringLiteral("48"),
          QStringLiteral("--json")},
         3,
         QStringLiteral("\"the last upload is recorded at "),
         [&] { writeLastRun(QStringLiteral("upload"), 3600, 0); }},
        {"an upload that left work undone",
         [&] { writeLastRun(QStringLiteral("upload"), 3600, 2); },
         {QStringLiteral("--status"), QStringLiteral("--max-age"), QStringLiteral("48")},
         3,
         QStringLiteral("the last upload left 2 pieces of work undone")},
        {"store days only in m_check, the export log running",
         [&] {
             writeLastRun(QStringLiteral("upload"), 3600, 0);
             cntr(QStringLiteral("insert into m_check (storeid, opdate) values "
                                 "('S01', '2024-05-03')"));
         },
         {QStringLiteral("--status"), QStringLiteral("--max-age"), QStringLiteral("48")},
         3,
         QStringLiteral("  S01 2024-05-03 (not in the export log yet)\n")},
        {"a log past its limit: the report leaves it",
         [&] { writeBytes(log, QByteArray(limit + 1, 'a')); },
         {QStringLiteral("--status"), QStringLiteral("--json")},
         3,
         QStringLiteral("\"1 store days not exported\"")},
        {"a log past its limit: a job rotates it",
         [] {},
         {QStringLiteral("--cycle")},
         0,
         QStringLiteral("****本次作業完成****"),
         [&] {
             // The rotated copy starts with the old content, and the fresh log is back under the
             // limit.
             EXPECT_TRUE(readBytes(log + QStringLiteral(".1")).startsWith(QByteArray(limit, 'a')));
             EXPECT_LT(QFileInfo(log).size(), limit);
         }},
        {"the database down",
         [&] { setParam(QStringLiteral("DBPort"), QStringLiteral("1")); },
         {QStringLiteral("--status")},
         1,
         QStringLiteral("the head-office database CNTR cannot be reached on 127.0.0.1:1"),
         [&] { setParam(QStringLiteral("DBPort"), QString::number(pgPort())); }},
    };
    // The snapshot is taken after before(), so only what the run itself changes is compared.
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        r.before();
        // Only report runs must leave files unchanged; the jobs may write.
        const bool report = r.args.first() == QLatin1String("--status");
        const QMap<QString, QString> before = filesUnder(folder.path());
        const ProgramRun done = run(r.args);
        EXPECT_EQ(done.exitCode, r.status) << done.out.toStdString() << done.err.toStdString();
        // Standard output and error are searched together; an empty says, as for the first upload,
        // matches any output.
        EXPECT_TRUE((done.out + done.err).contains(r.says))
            << done.out.toStdString() << done.err.toStdString();
        if (report) {
            EXPECT_EQ(filesUnder(folder.path()), before);
        }
        // Runs even when the checks above failed, since EXPECT checks do not stop the loop.
        if (r.after)
            r.after();
    }
}

// A night over business dates of m_check that carry a time of day: the day is exported once,
// its export-log row says so, and the report finds that row as the cycle does. headOffice and
// store change the databases of prepare(); loggedAs is the export-log row's date.
void StatusJobTest::exportOnceAndNotWaiting(const QString& headOffice, const QString& store,
                                            const QString& loggedAs) {
    // Skipping returns from this helper only; the calling tests do nothing after it, so they end
    // as skipped.
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    // Gives m_check's business dates a time of day, then runs the caller's head-office statements
    // in the same call.
    cntr(QStringLiteral("alter table m_check alter opdate type timestamp;") + headOffice);
    // An empty store argument leaves db01 as prepare() made it.
    if (!store.isEmpty())
        psql(QStringLiteral("db01"), store);

    const ProgramRun cycle = run({QStringLiteral("--cycle")});
    EXPECT_EQ(cycle.exitCode, 0) << cycle.out.toStdString() << cycle.err.toStdString();
    // The night must pack exactly one archive, as the day is exported once.
    const QStringList archives =
        QDir(data + QStringLiteral("/SA")).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    // The sales file of db01's day is read from the archive and decoded from CP950.
    const QString tx = fromCp950(archivedBytes(data + QStringLiteral("/SA/") + archives.first(),
                                               QStringLiteral("TXdb0124050101.txt")));
    // The file starts with the header of check db01-C001, the sale from prepare().
    EXPECT_TRUE(tx.startsWith(QStringLiteral("H||db01||20240501142536||20240501||db01-C001||")))
        << tx.toStdString();
    // No second header line: the check from the second before is not part of this day.
    EXPECT_EQ(tx.count(QStringLiteral("\r\nH||")), 0) << tx.toStdString();
    // One export-log row for S01, its date as loggedAs, remark OK and exported once.
    EXPECT_EQ(cntrRows(QStringLiteral("select opdate, remark, exportcount from erplog"
                                      " where storeid = 'S01'")),
              QStringList({loggedAs + QStringLiteral("|OK|1")}));

    ASSERT_EQ(run({QStringLiteral("--upload")}).exitCode, 0);
    // After a good cycle and upload, the report must find the logged row and list no day as
    // waiting.
    const ProgramRun status = run({QStringLiteral("--status")});
    EXPECT_EQ(status.exitCode, 0) << status.out.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("Store days not exported: 0\n")))
        << status.out.toStdString();

    // The next cycle finds the day's row and exports nothing again.
    EXPECT_EQ(run({QStringLiteral("--cycle")}).exitCode, 0);
    // A second cycle must neither add a row nor raise exportcount: still one row with count 1.
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*), max(exportcount) from erplog"
                                      " where storeid = 'S01'")),
              QStringList({QStringLiteral("1|1")}));
}

// A head office on SQL Server keeps its business dates as datetime, fractions of a second
// included: the export-log row, the store's statements and the report address that instant.
TEST_F(StatusJobTest, ABusinessDateWithAFractionOfASecondIsExportedOnceAndNotWaiting) {
    // Makes the business date 08:00:00.5 and creates the export log with timestamp columns ahead
    // of the cycle; the store's checks get the same instant, plus C002 a half second earlier,
    // which must stay out of the day.
    exportOnceAndNotWaiting(
        QStringLiteral(
            "update m_check set opdate = '2024-05-01 08:00:00.5';"
            "create table erplog (rno serial primary key, storeid varchar(12), opdate timestamp,"
            " lastdate timestamp, exportcount integer, reccount integer, checkamt numeric(15,4),"
            " lasttxntime timestamp, remark varchar(40), filedate timestamp);"),
        // The store's checks carry the same instant; a check of the second before is another
        // day.
        QStringLiteral("alter table ocheck alter opdate type timestamp;"
                       "update ocheck set opdate = '2024-05-01 08:00:00.5';") +
            oneSaleSql(QStringLiteral("C002"), QStringLiteral("2024-05-01 08:00:00")),
        QStringLiteral("2024/05/01 08:00:00.500"));
}

// An export log of dates only beside a check list with a time of day: the row of the date
// holds the day for the cycle, and so for the report.
TEST_F(StatusJobTest, ADayTheExportLogHoldsAsADateIsNotWaiting) {
    // No export log is created here, so the cycle makes its own, whose row for the day is logged
    // as the bare date 2024/05/01.
    exportOnceAndNotWaiting(QStringLiteral("update m_check set opdate = '2024-05-01 08:00:00';"),
                            QString(), QStringLiteral("2024/05/01"));
}

} // namespace
