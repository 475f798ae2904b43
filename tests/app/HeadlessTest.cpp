/*
 * Runs the built program as a child process without a display and checks what it leaves behind:
 * its exit status, its output lines, its files and its database rows. The fixtures HeadlessCycle
 * and HeadlessInvoices override prepare to recreate databases, point OrderDir at data and seed
 * rows through cntr or psql. Settings written into globals().IniFile before a run steer that run.
 * Across the tests, status 0 means the run finished, 1 that the service could not start, 2 a usage
 * error and 3 work left undone. Tests that need an FTP server skip themselves when none is
 * running.
 */
#include "ArchiveReader.h"
#include "FtpTestServer.h"
#include "PgProgramFolder.h"
#include "PgQuery.h"
#include "ProgramHome.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A bare scratch folder is enough here: the help text has to name each of the four run options and
// end with status 0.
TEST(Headless, HelpExplainsTheRuns) {
    ScratchFolder folder;
    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--cycle", "--upload", "--invoices", "--stats"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(option))) << option;
}

// One store, S01, whose database is db01, has two checked days with one production row each, so a
// cycle has exactly two store-days to export.
class HeadlessCycle : public PgProgramFolder {
  protected:
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        // Exports, and the KF, SA and LOG folders the tests read, all sit under data.
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral(
            "insert into store (storeid, compno, zoneno, listno) values "
            "('S01', 'db01', '1', 1);"
            "insert into m_check (storeid, opdate) values "
            "('S01', '2024-05-01'), ('S01', '2024-05-02');"
            "insert into prodrpt (proddate, storeid, itemname, pcqty) values "
            "('2024-05-01', 'S01', '雞腿飯', 5), ('2024-05-02', 'S01', '雞腿飯', 6)"));
    }
};

TEST_F(HeadlessCycle, ExportsAndPacksTheStoreDaysAndPrintsTheOperatorLog) {
    // The zip tool notes each of its calls.
    const QString calls = folder.file(QStringLiteral("7za-calls"));
    // The replacement tool appends its first argument, the 7za command letter, to 7za-calls and
    // then runs the real tool with every argument. The file therefore holds one line per call.
    writeZipToolScript(folder.path(),
                       QStringLiteral("echo \"$1\" >> '%1'\nexec \"$REAL\" \"$@\"\n").arg(calls));
    const ProgramRun run =
        runProgram(folder.path(), {QStringLiteral("--cycle"), QStringLiteral("--stats")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // The operator log, then the figures of --stats.
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // With --stats the last six non-empty lines are the figures; every line before them belongs to
    // the operator log.
    ASSERT_GE(lines.size(), 6);
    const QStringList figures = lines.mid(lines.size() - 6);
    lines.resize(lines.size() - 6);
    QMap<QString, qint64> figure;
    // Each figure line is a name, a tab and an integer; toLongLong clears number when the text is
    // not an integer.
    for (const QString& line : figures) {
        const QStringList fields = line.split(u'\t');
        bool number = false;
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        figure.insert(fields[0], fields[1].toLongLong(&number));
        EXPECT_TRUE(number) << line.toStdString();
    }
    // QMap::keys returns its keys sorted, so this list is alphabetical and does not depend on the
    // order the figures are printed in.
    EXPECT_EQ(figure.keys(),
              QStringList({QStringLiteral("archive check ms"), QStringLiteral("longest stall ms"),
                           QStringLiteral("peak memory kB"), QStringLiteral("statements"),
                           QStringLiteral("zip calls"), QStringLiteral("zip wait ms")}));
    EXPECT_GT(figure.value(QStringLiteral("statements")), 0);
    // Every call of the tool counted, the adding calls and their tests among them.
    const QStringList called = QString::fromUtf8(readBytes(calls)).split(u'\n', Qt::SkipEmptyParts);
    // The counted calls must match the lines the script wrote, e.g. two adding calls and two "t"
    // calls give 4 on both sides.
    EXPECT_EQ(figure.value(QStringLiteral("zip calls")), called.size());
    EXPECT_GT(called.count(QStringLiteral("t")), 0);
    EXPECT_GT(figure.value(QStringLiteral("zip wait ms")), 0);
    EXPECT_GT(figure.value(QStringLiteral("archive check ms")), 0);

    // Each log line is a time, a kind and a message separated by tabs; "kind:message" strings let
    // the checks below use contains.
    QStringList types;
    for (const QString& line : std::as_const(lines)) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        EXPECT_TRUE(
            QDateTime::fromString(fields[0], QStringLiteral("yyyy/MM/dd HH:mm:ss")).isValid());
        types.append(fields[1] + QLatin1Char(':') + fields[2]);
    }
    EXPECT_TRUE(types.contains(QStringLiteral("系統:成功建立作業記錄檔(ERPLog)")));
    EXPECT_TRUE(types.contains(QStringLiteral("資料轉出:已轉出S01-2024/05/01 的資料")));
    EXPECT_TRUE(types.contains(QStringLiteral("資料轉出:已轉出S01-2024/05/02 的資料")));
    // The completion line has to be the very last log line, after every export line.
    EXPECT_EQ(types.last(), QStringLiteral("系統:****本次作業完成****"));

    // Both days go into a single archive in KF with one entry per store-day, and the loose .txt
    // exports are gone from data afterwards.
    const QStringList archives = QDir(data + QStringLiteral("/KF")).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(archiveEntries(data + QStringLiteral("/KF/") + archives.first()),
              QStringList({QStringLiteral("POKFdb0124050101.txt"),
                           QStringLiteral("POKFdb0124050201.txt")}));
    EXPECT_TRUE(QDir(data).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
    // erplog gets one row per exported store-day, each with the remark OK.
    EXPECT_EQ(cntrRows(QStringLiteral("select remark from erplog order by opdate")),
              QStringList({QStringLiteral("OK"), QStringLiteral("OK")}));
}

TEST_F(HeadlessCycle, UploadSendsTheWaitingArchivesAndMovesThem) {
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    // The FTP server is shared with other test programs: the name carries the process id.
    const QString name = QStringLiteral("H") + QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral(".zip");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA")));
    // A one-file archive waits in SA; a successful upload moves it to LOG and sends identical
    // bytes to the server.
    const QByteArray bytes = archiveBytes(QStringLiteral("TX.txt"), "H||S01\r\n");
    writeBytes(data + QStringLiteral("/SA/") + name, bytes);

    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--upload")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\t傳送資料\t傳送檔案成功，檔名:") + name));
    // An upload run prints no cycle completion line.
    EXPECT_FALSE(run.out.contains(QStringLiteral("本次作業完成")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/SA/") + name));
    EXPECT_EQ(readBytes(data + QStringLiteral("/LOG/") + name), bytes);
    EXPECT_EQ(readBytes(ftpUploadFolder() + QStringLiteral("/") + name), bytes);
    // The server folder is shared, so the sent file is removed to keep later runs and other test
    // programs clear of it.
    QFile::remove(ftpUploadFolder() + QStringLiteral("/") + name);
}

// A damaged archive waiting in SA (here cut short) is never sent: it is moved aside, the
// sound one beside it goes, and the run says it is incomplete.
TEST_F(HeadlessCycle, ADamagedArchiveIsNeverSentAndTheUploadExitsThree) {
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    pointIniAtFtp();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString damaged = QStringLiteral("D") + pid + QStringLiteral(".zip");
    const QString sound = QStringLiteral("S") + pid + QStringLiteral(".zip");
    const QString sa = data + QStringLiteral("/SA/");
    ASSERT_TRUE(QDir().mkpath(sa));
    // The content is repeated 300 times. The damaged copy then loses only its last byte, so it
    // differs from the sound one by truncation alone.
    const QByteArray bytes =
        archiveBytes(QStringLiteral("TX.txt"), QByteArray("H||S01\r\n").repeated(300));
    writeBytes(sa + damaged, bytes.left(bytes.size() - 1));
    writeBytes(sa + sound, bytes);

    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--upload")});
    // The sound archive is removed from the shared server right after the run, before any check
    // can report.
    QFile::remove(ftpUploadFolder() + u'/' + sound);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(ftpUploadFolder() + u'/' + damaged));
    // The damaged archive keeps its bytes but takes the suffix .bad in SA. The failure line names
    // it, while the sound archive goes on to LOG.
    EXPECT_EQ(readBytes(sa + damaged + QStringLiteral(".bad")), bytes.left(bytes.size() - 1));
    EXPECT_FALSE(QFile::exists(sa + damaged));
    EXPECT_EQ(readBytes(data + QStringLiteral("/LOG/") + sound), bytes);
    EXPECT_TRUE(run.out.contains(QStringLiteral(",已移開為") + damaged + QStringLiteral(".bad\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\t傳送資料\t傳送檔案失敗，檔名:") + damaged));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\t傳送資料\t傳送檔案成功，檔名:") + sound));
}

// An installed program (/usr/bin/kestrun) keeps its program folder elsewhere (KESTRUN_HOME)
// and uses the zip tool installed beside it, as the build places one beside the executable.
TEST_F(HeadlessCycle, PacksWithTheZipToolBesideTheExecutableWhenTheProgramFolderHasNone) {
    // The remove has to succeed, so the program folder held its own 7za; afterwards the only tool
    // left is the one beside KESTRUN_EXE.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("7za"))));
    ASSERT_TRUE(QFileInfo::exists(QFileInfo(qEnvironmentVariable("KESTRUN_EXE")).absolutePath() +
                                  QStringLiteral("/7za")));

    const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--cycle")});

    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QStringList archives = QDir(data + QStringLiteral("/KF")).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    // Two entries, one for each of the fixture's store-days.
    EXPECT_EQ(archiveEntries(data + QStringLiteral("/KF/") + archives.first()).size(), 2);
}

// FTPTLS=Y sends only to a server that proves itself with a certificate the trusted
// authority signed; every other run keeps the archive for the next upload and exits 3.
TEST_F(HeadlessCycle, TlsUploadDeliversOnlyToATrustedServerAndKeepsTheArchiveOtherwise) {
    // Each server keeps its own state file; the CA and upload-folder helpers below look it up by
    // that path.
    const QString tlsState = folder.file(QStringLiteral("ftps"));
    const QString plainState = folder.file(QStringLiteral("ftp"));
    if (!startFtpServer(tlsState, {QStringLiteral("--tls")}) || !startFtpServer(plainState))
        GTEST_SKIP() << "the test FTP servers did not start";
    const QString name = QStringLiteral("T") + QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral(".zip");
    const QString waiting = data + QStringLiteral("/SA/") + name;
    const QByteArray archived = archiveBytes(QStringLiteral("TX.txt"), "H||S01\r\n");
    // Rows run in order against the same waiting archive. "y" is expected to fail on the server,
    // not on the Y/N check, so lowercase y passes that check, while "yes" fails it.
    const struct {
        const char* what;
        QString server;
        QString tls;
        QString caFile;
        int status;
        QString message;
    } runs[] = {
        {"authority that did not sign", tlsState, QStringLiteral("Y"), ftpOtherCaFile(tlsState), 3,
         QStringLiteral("無法建立加密連線:伺服器憑證驗證失敗")},
        {"server without TLS", plainState, QStringLiteral("y"), ftpCaFile(tlsState), 3,
         QStringLiteral("無法建立加密連線:伺服器不支援加密連線")},
        {"a value that is neither Y nor N", tlsState, QStringLiteral("yes"), ftpCaFile(tlsState), 3,
         QStringLiteral("FTP設定值須為Y或N:FTPTLS")},
        {"trusted authority", tlsState, QStringLiteral("Y"), ftpCaFile(tlsState), 0, QString()},
    };
    // All six FTP settings are rewritten for each row, so a row never inherits the previous row's
    // server or CA file.
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const QString section = QStringLiteral("Param");
        WriteIni(globals().IniFile, section, QStringLiteral("FTPRoot"), ftpHost(r.server));
        WriteIni(globals().IniFile, section, QStringLiteral("LoginUser"), ftpUser(r.server));
        WriteIni(globals().IniFile, section, QStringLiteral("LoginPWD"), ftpPassword(r.server));
        WriteIni(globals().IniFile, section, QStringLiteral("RemoteDir"), ftpUploadDir());
        WriteIni(globals().IniFile, section, QStringLiteral("FTPTLS"), r.tls);
        WriteIni(globals().IniFile, section, QStringLiteral("FTPCAFile"), r.caFile);
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA")));
        // The archive is written again before each run because only a delivered archive leaves SA.
        writeBytes(waiting, archived);

        const ProgramRun run = runProgram(folder.path(), {QStringLiteral("--upload")});

        EXPECT_EQ(run.exitCode, r.status) << run.err.toStdString();
        // The file is looked for in the upload folder of the server this row used.
        const QString arrived = joinPath(ftpUploadFolder(r.server), name);
        if (r.status == 0) {
            EXPECT_TRUE(run.out.contains(
                QStringLiteral("	傳送資料	傳送檔案成功，檔名:") + name));
            EXPECT_EQ(readBytes(arrived), archived);
            EXPECT_FALSE(QFile::exists(waiting));
        } else {
            // A refused run keeps the archive unchanged in SA for the next upload and writes its
            // reason to the text log.
            EXPECT_TRUE(textLog().contains(r.message)) << textLog().toStdString();
            EXPECT_FALSE(QFile::exists(arrived));
            EXPECT_EQ(readBytes(waiting), archived);
        }
        // For no row, whether it succeeded or failed, may the login password appear in the text
        // log.
        EXPECT_FALSE(textLog().contains(ftpPassword(r.server)));
    }
    stopFtpServer(tlsState);
    stopFtpServer(plainState);
}

// A run whose standard output and error go to files, as systemd hands a service its journal
// stream: JOURNAL_STREAM names the output file's device and inode, or, with named false,
// another file's.
ProgramRun runIntoJournal(const QString& home, const QStringList& args, bool named) {
    // The output file and the other file are created empty first, so each has an inode to stat
    // before the child starts.
    const QString out = home + QStringLiteral("/journal.out");
    const QString err = home + QStringLiteral("/journal.err");
    const QString other = home + QStringLiteral("/journal.other");
    writeBytes(out, "");
    writeBytes(other, "");
    struct stat st = {};
    const QString streamOf = named ? out : other;
    // When stat fails, a default ProgramRun comes back, with exitCode -1 and empty output.
    if (::stat(QFile::encodeName(streamOf).constData(), &st) != 0)
        return {};
    QProcess p;
    QProcessEnvironment env = programEnvironment(home);
    // The value takes the form "device:inode" in decimal, e.g. 2049:1234567.
    env.insert(QStringLiteral("JOURNAL_STREAM"), QString::number(qulonglong(st.st_dev)) + u':' +
                                                     QString::number(qulonglong(st.st_ino)));
    p.setProcessEnvironment(env);
    // Output goes straight into the files. With named true, the child's stdout is exactly the file
    // that JOURNAL_STREAM names.
    p.setStandardOutputFile(out);
    p.setStandardErrorFile(err);
    p.start(qEnvironmentVariable("KESTRUN_EXE"), args);
    ProgramRun run;
    run.exitCode = waitForProgram(p);
    // fromLatin1 turns each byte into one character, so journalLines can get the exact bytes back.
    run.out = QString::fromLatin1(readBytes(out)); // bytes as they are, checked below
    run.err = QString::fromLatin1(readBytes(err));
    return run;
}

// Bytes that are UTF-8 without a CR, split into lines.
QStringList journalLines(const QString& latin1Bytes) {
    // toLatin1 undoes the fromLatin1 above without loss, giving the raw bytes again.
    const QByteArray bytes = latin1Bytes.toLatin1();
    EXPECT_FALSE(bytes.contains('\r'));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // hasError reports any byte sequence that is not valid UTF-8 seen during the decode above.
    EXPECT_FALSE(utf8.hasError()) << bytes.toStdString();
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Under systemd each line carries its priority: a failure <3> with its reason on the next
// lines, work left undone <4>, the rest <6>; the journal gets UTF-8 without CR.
TEST_F(HeadlessCycle, UnderSystemdEachLineCarriesItsPriorityAndAFailureItsReason) {
    if (!ftpAvailable())
        GTEST_SKIP() << "the test FTP server is not running";
    // Store S02 names a database that does not exist, so its connection fails while S01 still
    // exports. The cycle therefore ends with status 3.
    cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                        "('S02', 'nosuchdb', '1', 2);"
                        "insert into m_check (storeid, opdate) values ('S02', '2024-05-01')"));
    const ProgramRun cycle = runIntoJournal(folder.path(), {QStringLiteral("--cycle")}, true);
    EXPECT_EQ(cycle.exitCode, 3) << cycle.err.toStdString();
    const QStringList lines = journalLines(cycle.out);
    // Only the checks inside journalLines matter for standard error: no CR and valid UTF-8. The
    // lines themselves are dropped.
    journalLines(cycle.err);
    // Every line has to open with <3>, <4> or <6>.
    const QRegularExpression prefixed(QStringLiteral("^<[346]>"));
    for (const QString& line : lines)
        EXPECT_TRUE(prefixed.match(line).hasMatch()) << line.toStdString();
    // The lambda gives the index of the first line that contains the text. When none does, it
    // records a failure and returns the last index, so the lookups below stay in range.
    const auto at = [&](const QString& text) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        ADD_FAILURE() << "no line with " << text.toStdString() << " in\n"
                      << lines.join(u'\n').toStdString();
        return qsizetype(lines.size() - 1);
    };
    EXPECT_TRUE(
        lines[at(QStringLiteral("已轉出S01-2024/05/01 的資料"))].startsWith(QStringLiteral("<6>")));
    const qsizetype refused = at(QStringLiteral("\t連線\t連線POS主機資料庫失敗!nosuchdb"));
    EXPECT_TRUE(lines[refused].startsWith(QStringLiteral("<3>")));
    // The driver's reason follows, as the error log has it.
    ASSERT_LT(refused + 1, lines.size());
    EXPECT_TRUE(lines[refused + 1].startsWith(QStringLiteral("<3>  處理程序: (ConnectADO:")))
        << lines[refused + 1].toStdString();
    EXPECT_TRUE(lines[refused + 1].contains(QStringLiteral("nosuchdb")));
    EXPECT_FALSE(lines[refused + 1].contains(QStringLiteral("8305"))); // the password
    EXPECT_TRUE(lines[at(QStringLiteral("無法連線到資料庫,分店:S02(nosuchdb)"))].startsWith(
        QStringLiteral("<3>")));
    EXPECT_TRUE(lines[at(QStringLiteral("本次作業有1項未完成,下次重轉"))].startsWith(
        QStringLiteral("<4>")));
    // The run ends with the completion line at <6>, even though work was left undone.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("<6>")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\t系統\t****本次作業完成****")));

    // An upload refused by the server: its line, then the step's message and the server's
    // words.
    pointIniAtFtp();
    // A wrong password makes the server refuse the login, so the upload fails after connecting.
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("LoginPWD"),
             QStringLiteral("not-the-password"));
    const QString name = QStringLiteral("J") + QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral(".zip");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA")));
    writeBytes(data + QStringLiteral("/SA/") + name,
               archiveBytes(QStringLiteral("TX.txt"), "H||S01\r\n"));
    const ProgramRun upload = runIntoJournal(folder.path(), {QStringLiteral("--upload")}, true);
    EXPECT_EQ(upload.exitCode, 3);
    const QStringList sent = journalLines(upload.out);
    // The loop does not stop at a match, so failed is the index of the last matching line.
    qsizetype failed = -1;
    for (qsizetype i = 0; i < sent.size(); ++i)
        if (sent[i].contains(QStringLiteral("\t傳送資料\t傳送檔案失敗，檔名:") + name))
            failed = i;
    ASSERT_GE(failed, 0) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent[failed].startsWith(QStringLiteral("<3>")));
    // All lines after the failure are searched together. 530 is the FTP reply for a login that was
    // not accepted.
    const QString reasons = sent.mid(failed + 1).join(u'\n');
    EXPECT_TRUE(reasons.contains(QStringLiteral("<3>  無法登入FTP"))) << reasons.toStdString();
    EXPECT_TRUE(reasons.contains(QStringLiteral("530"))) << reasons.toStdString();
    EXPECT_FALSE(reasons.contains(QStringLiteral("not-the-password")));

    // Output that is not the journal's stream (a pipe of a shell started from a service)
    // keeps the plain form.
    const ProgramRun plain = runIntoJournal(folder.path(), {QStringLiteral("--cycle")}, false);
    for (const QString& line : journalLines(plain.out))
        EXPECT_TRUE(line.startsWith(QStringLiteral("20"))) << line.toStdString();
}

// The exit status tells a scheduler how the run ended; a usage error never opens the window
// (the runs have no display: a window would end the program with a crash instead).
TEST_F(HeadlessCycle, TheExitStatusTellsHowTheRunEnded) {
    const QString sa = data + QStringLiteral("/SA");
    const QString menu = data + QStringLiteral("/WEPITEM.txt");
    // Rows run in order in one folder, and what a before step changes stays for the rows after it.
    // FTPRoot stays unreachable, the menu file exists only for its own row, and DBProvider is
    // broken last so that no earlier row is affected.
    const struct {
        const char* what;
        QStringList args;
        std::function<void()> before;
        int status;
        const char* inOutput;
    } runs[] = {
        {"help", {QStringLiteral("--help")}, [] {}, 0, "Exit status"},
        {"unknown option", {QStringLiteral("--cylce")}, [] {}, 2, "Usage: kestrun"},
        {"extra argument",
         {QStringLiteral("--cycle"), QStringLiteral("now")},
         [] {},
         2,
         "Usage: kestrun"},
        {"archive not sent: no FTP server",
         {QStringLiteral("--upload")},
         [&] {
             WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("FTPRoot"),
                      QStringLiteral("127.0.0.1:1"));
             QDir().mkpath(sa);
             writeBytes(sa + QStringLiteral("/240501050003.zip"),
                        archiveBytes(QStringLiteral("TX.txt"), "H||S01\r\n"));
         },
         3,
         "傳送檔案失敗，檔名:240501050003.zip"},
        {"menu file not imported",
         {QStringLiteral("--cycle")},
         [&] { writeBytes(menu, utf16le(QStringLiteral("D1||甲||10\r\nD2||乙\r\n"))); },
         3,
         "菜單檔轉入失敗，檔名:WEPITEM.txt，第2行"},
        {"completed cycle",
         {QStringLiteral("--cycle")},
         [&] { QFile::remove(menu); },
         0,
         "****本次作業完成****"},
        {"service cannot start",
         {QStringLiteral("--cycle")},
         [] {
             WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBProvider"),
                      QStringLiteral("ORACLE"));
         },
         1,
         ""},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        r.before();
        const ProgramRun run = runProgram(folder.path(), r.args);
        EXPECT_EQ(run.exitCode, r.status) << run.err.toStdString();
        // Usage errors go to standard error with nothing on standard output; all other runs are
        // checked on standard output. The empty text of the last row matches any output, so only
        // its status counts.
        const QString output = r.status == 2 ? run.err : run.out;
        EXPECT_TRUE(output.contains(QString::fromUtf8(r.inOutput))) << output.toStdString();
        if (r.status == 2) {
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
    // The archive the refused upload left in SA is still there after every later run.
    EXPECT_TRUE(QFile::exists(sa + QStringLiteral("/240501050003.zip")));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("LOG/WEPITEM.txt"))));
    // After all the runs in the table, erplog holds one OK row for each of the two store-days.
    EXPECT_EQ(cntrRows(QStringLiteral("select remark from erplog order by opdate")),
              QStringList({QStringLiteral("OK"), QStringLiteral("OK")}));
}

// Two stores each have their own database. inv01 has the tax-id parameter INVHEAD1 and two
// invoices of 100 and 50; inv02 has one invoice but no INVHEAD1.
class HeadlessInvoices : public PgProgramFolder {
  protected:
    void prepare() override {
        recreateDatabase(QStringLiteral("inv01"));
        recreateDatabase(QStringLiteral("inv02"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                            "('S01', 'inv01', '1', 1), ('S02', 'inv02', '1', 2)"));
        psql(QStringLiteral("inv01"),
             QStringLiteral("insert into xxparam values ('INVHEAD1', '12345678');"
                            "insert into invoice (invno, opdate, invmonth, posid, checkno, invamt,"
                            " delmark) values "
                            "('AB00000001', '2024-01-05', '202401', '01', 'C1', 100, ''),"
                            "('AB00000002', '2024-01-05', '202401', '01', 'C2', 50, '')"));
        psql(QStringLiteral("inv02"),
             QStringLiteral("insert into invoice (invno, opdate, invmonth, posid, checkno, invamt,"
                            " delmark) values "
                            "('CD00000001', '2024-01-05', '202401', '01', 'C1', 100, '')"));
    }
    // Asks for the January 2024 invoices of a comma-separated list of stores.
    QStringList invoiceArgs(const QString& stores) const {
        return {QStringLiteral("--invoices"),
                QStringLiteral("--from"),
                QStringLiteral("2024-01-01"),
                QStringLiteral("--to"),
                QStringLiteral("2024-01-31"),
                QStringLiteral("--stores"),
                stores};
    }
};

TEST_F(HeadlessInvoices, WritesTheFilesAndPrintsTheMessagesOfThePage) {
    const ProgramRun run = runProgram(folder.path(), invoiceArgs(QStringLiteral("S01")));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The file name carries the tax id 12345678. The record holds the tax id, the first and last
    // invoice numbers and the total 150 (100 + 50) zero-padded, and ends in CRLF.
    EXPECT_EQ(readBytes(data + QStringLiteral("/11301_12345678pos2.01")),
              QByteArray("0000012345678"
                         "01        "
                         "11301AB0500"
                         "00000001"
                         "00000002"
                         "000000000150"
                         "000000000000\r\n"));
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("\t發票轉出\t正在處理S01的發票:AB00000001-AB00000002\n")));
    // The message saying the file was written has to be the last output line.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("\t發票轉出\t發票檔已轉出!!\n")));
}

// S01 is written before S02 fails for want of a tax id. The file exists, the completion message is
// missing and the status is 3.
TEST_F(HeadlessInvoices, AStoreWithoutTaxIdStopsTheExportWithStatusThree) {
    const ProgramRun run = runProgram(folder.path(), invoiceArgs(QStringLiteral("S01,S02")));
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/11301_12345678pos2.01")));
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("\t發票轉出\tS02-未設定店家統編(xxparam.InvHead1)\n")));
    EXPECT_FALSE(run.out.contains(QStringLiteral("發票檔已轉出")));
}

// A full data folder: the export fails, and leaves no file that looks finished.
TEST_F(HeadlessInvoices, AFullDataFolderIsAFailedExportWithoutAFinishedLookingFile) {
    // A small file system of its own that the test fills up to the last block.
    const SmallFileSystem disk(data, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    // LOG is created before the disk fills, so it exists when the export runs.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/LOG")));
    QFile filler(data + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(512, 'x');
    // 512-byte blocks are written until a write or a flush comes up short, which leaves the file
    // system full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    const ProgramRun run = runProgram(folder.path(), invoiceArgs(QStringLiteral("S01")));
    EXPECT_EQ(run.exitCode, 3) << run.out.toStdString() << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("發票檔已轉出")));
    // After the failed run, filler has to be the only file in data.
    for (const QString& name : QDir(data).entryList(QDir::Files))
        EXPECT_TRUE(name == QStringLiteral("filler"))
            << "left behind: " << name.toStdString() << " of "
            << QFileInfo(data + u'/' + name).size() << " bytes";
}

TEST_F(HeadlessInvoices, AServiceThatCannotStartEndsWithStatusOne) {
    // With an unsupported DBProvider the run ends with status 1 before any file is written to
    // data.
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBProvider"),
             QStringLiteral("ORACLE"));
    const ProgramRun run = runProgram(folder.path(), invoiceArgs(QStringLiteral("S01")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
}

TEST(HeadlessInvoiceUsage, MalformedArgumentsEndWithStatusTwo) {
    // No database is prepared; each case is expected to end with status 2 from its arguments
    // alone.
    ScratchFolder folder;
    const QStringList ok{QStringLiteral("--invoices"), QStringLiteral("--from"),
                         QStringLiteral("2024-01-01"), QStringLiteral("--to"),
                         QStringLiteral("2024-01-31"), QStringLiteral("--stores"),
                         QStringLiteral("S01")};
    const QList<QStringList> cases = {
        ok.mid(0, 5),                               // no stores
        ok.mid(0, 6),                               // --stores without its value
        ok.mid(0, 6) << QStringLiteral("S01,,S02"), // an empty store
        QStringList(ok).replaceInStrings(QStringLiteral("2024-01-31"),
                                         QStringLiteral("2023-12-31")), // reversed dates
        QStringList(ok).replaceInStrings(QStringLiteral("2024-01-01"),
                                         QStringLiteral("2024/01/01")), // not YYYY-MM-DD
        QStringList(ok).replaceInStrings(QStringLiteral("2024-01-01"),
                                         QStringLiteral("-2024-01-01")), // a sign
        QStringList(ok).replaceInStrings(QStringLiteral("2024-01-01"),
                                         QStringLiteral("2024-02-30")), // no such day
        QStringList(ok).replaceInStrings(QStringLiteral("2024-01-01"),
                                         QStringLiteral("2024-1-01")),             // a zero missing
        QStringList(ok) << QStringLiteral("--to") << QStringLiteral("2024-01-31"), // twice
        QStringList(ok) << QStringLiteral("--all"),
    };
    for (const QStringList& args : cases) {
        const ProgramRun run = runProgram(folder.path(), args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
    }
    // Reversed dates also have to print their reason as the first line on standard error.
    const QStringList reversed = QStringList(ok).replaceInStrings(QStringLiteral("2024-01-31"),
                                                                  QStringLiteral("2023-12-31"));
    EXPECT_TRUE(runProgram(folder.path(), reversed)
                    .err.startsWith(QStringLiteral("發票開立日期錯誤-起日小於迄日\n")));
}

} // namespace
