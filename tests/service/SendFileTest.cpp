/*
 * Tests SendFile, which uploads each archive in a source folder that matches a pattern to a live
 * FTP server, moves each sent archive into a done folder, and records every outcome in the
 * operator log and the AP log. The fixture skips when the FTP server or the zip tool is absent,
 * links the zip tool into the test folder, points the ini at the server, and creates the source
 * folder and the done folder. The cases cover a normal send, one failure among several archives,
 * and an archive that cannot be moved. They also cover a broken login or receiving folder, damaged
 * or empty archives whose listed store days are reset in erplog, and a run that cannot start at
 * all. Each test removes what it uploaded from the server's receiving folder.
 */
#include "ArchiveReader.h"
#include "FtpTestServer.h"
#include "HeadOfficeTest.h"
#include "UploadTestSupport.h"
#include "ZipCorpus.h"
#include "common/Ini.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/RunOutcome.h"
#include "db/DbTestSupport.h"
#include "service/ExportLog.h"
#include "service/Upload.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Ini section whose keys the failure cases below overwrite, one key per case.
const QString kSection = QStringLiteral("Param");

class SendFileTest : public HeadOfficeTest {
  protected:
    // The skips come before the base SetUp, so a machine without the server or the tool does no
    // fixture work.
    void SetUp() override {
        if (!ftpAvailable())
            GTEST_SKIP() << "no FTP server: run through CTest, whose fixture ftp starts it";
        if (systemZipTool().isEmpty())
            GTEST_SKIP() << "7za is not installed";
        HeadOfficeTest::SetUp();
        // A skip or fatal assertion inside the base SetUp only returns from that function, so this
        // one must check and return by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The zip tool tests every archive before it is sent.
        ASSERT_TRUE(linkZipTool(m_folder.path()));
        // Later tests call this again at the start of each case, to undo the single key the
        // previous case broke.
        pointIniAtFtp();
        // SA holds the archives that wait to be sent and LOG receives them once they are sent.
        m_source = m_folder.file(QStringLiteral("SA"));
        m_done = m_folder.file(QStringLiteral("LOG"));
        QDir().mkpath(joinPath(m_source, QStringLiteral("days")));
        QDir().mkpath(m_done);
    }

    // Each path helper joins a bare archive name onto the source folder, the done folder or the
    // server's receiving folder.
    QString archive(const QString& name) const { return joinPath(m_source, name); }
    QString done(const QString& name) const { return joinPath(m_done, name); }
    static QString arrived(const QString& name) { return joinPath(ftpUploadFolder(), name); }

    // Expected AP log row: a fixed user and workstation, the executable, the action, the message
    // and the archive's full source path, joined by pipes.
    QString apLogRow(const QString& message, const QString& name) const {
        return QStringLiteral("O'Neil|WORKSTATION-01234567|") + executableName() +
               QStringLiteral("|傳送檔案|") + message + QLatin1Char('|') + archive(name);
    }

    // Constructed after the base members, so m_folder already exists when its path is taken.
    ProgramHome m_home{m_folder.path()};
    // Its entries read as "type|message", as the expectations below compare them.
    CollectingOperatorLog m_operatorLog;
    QString m_source;
    QString m_done;
};

TEST_F(SendFileTest, SentArchiveMovesToTheDoneFolderAndEmptyOrOtherFilesStay) {
    const QString sent = uniqueName(QStringLiteral("240501050003"));
    const QString empty = uniqueName(QStringLiteral("empty"));
    const QString other = QStringLiteral("notes.txt");
    const QByteArray content = archiveBytes(QStringLiteral("TX.txt"), binaryContent());
    writeBytes(archive(sent), content);
    // workListOf names the list of store days kept beside an archive; it must vanish once the
    // archive is sent.
    writeBytes(workListOf(archive(sent)), "2024/05/01 00:00:00 S01\r\n");
    writeBytes(archive(empty), QByteArray());
    writeBytes(archive(other), "not an archive");
    // A file of the same name already in the done folder is replaced by the sent archive, as the
    // check on done(sent) shows.
    writeBytes(done(sent), "an older archive of that name");

    // notes.txt misses the pattern, and the zero-byte zip has no list, so both are left where they
    // are.
    SendFile(m_source, QStringLiteral("*.zip"), m_done);

    EXPECT_EQ(readBytes(arrived(sent)), content);
    EXPECT_FALSE(QFile::exists(archive(sent)));
    EXPECT_FALSE(QFile::exists(workListOf(archive(sent))));
    EXPECT_EQ(readBytes(done(sent)), content);
    const QString message = QStringLiteral("傳送檔案成功，檔名:") + sent;
    EXPECT_EQ(m_operatorLog.entries, QStringList{QStringLiteral("傳送資料|") + message});
    EXPECT_EQ(apLog(), apLogRow(message, sent));

    for (const QString& stays : {empty, other}) {
        SCOPED_TRACE(stays.toStdString());
        EXPECT_TRUE(QFile::exists(archive(stays)));
        EXPECT_FALSE(QFile::exists(arrived(stays)));
        EXPECT_FALSE(QFile::exists(done(stays)));
    }
    // Cleans up the receiving folder so later tests do not find this upload.
    QFile::remove(arrived(sent));
}

TEST_F(SendFileTest, OneFailedArchiveDoesNotStopTheOthers) {
    // The server cannot store an archive whose name a folder there already has.
    const QString blocked = uniqueName(QStringLiteral("240501050006"));
    const QString sent = uniqueName(QStringLiteral("240501050007"));
    ASSERT_TRUE(QDir(ftpUploadFolder()).mkpath(blocked));
    const QByteArray blockedBytes = archiveBytes(QStringLiteral("TX.txt"), "blocked archive");
    const QByteArray sentBytes = archiveBytes(QStringLiteral("TX.txt"), "sent archive");
    writeBytes(archive(blocked), blockedBytes);
    writeBytes(archive(sent), sentBytes);

    SendFile(m_source, QStringLiteral("*.zip"), m_done);
    // Removed right after the run so that the blocked name does not leak into later tests.
    QDir(ftpUploadFolder()).rmdir(blocked);

    EXPECT_EQ(readBytes(archive(blocked)), blockedBytes);
    EXPECT_FALSE(QFile::exists(done(blocked)));
    EXPECT_EQ(readBytes(arrived(sent)), sentBytes);
    EXPECT_EQ(readBytes(done(sent)), sentBytes);
    const QString failed = QStringLiteral("傳送檔案失敗，檔名:") + blocked;
    const QString succeeded = QStringLiteral("傳送檔案成功，檔名:") + sent;
    // The archives are handled in the folder's order, so both lists are sorted and compared by
    // content alone.
    QStringList entries = m_operatorLog.entries;
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("傳送資料|") + failed,
                                    QStringLiteral("傳送資料|") + succeeded}));
    QStringList rows = apLog().split(QLatin1Char('\n'));
    rows.sort();
    EXPECT_EQ(rows, (QStringList{apLogRow(failed, blocked), apLogRow(succeeded, sent)}));
    QFile::remove(arrived(sent));
}

TEST_F(SendFileTest, ArchiveThatCannotBeMovedStaysAndIsReported) {
    const QString name = uniqueName(QStringLiteral("240501050008"));
    const QByteArray bytes = archiveBytes(QStringLiteral("TX.txt"), "sent archive");
    writeBytes(archive(name), bytes);
    // The folder inside done/<name> keeps the archive from being moved there after it has been
    // uploaded. That is why the uploaded copy is removed just after the run.
    ASSERT_TRUE(QDir(m_done).mkpath(name + QStringLiteral("/busy"))); // a folder in the way
    CollectingWarningBox box;

    SendFile(m_source, QStringLiteral("*.zip"), m_done);
    QFile::remove(arrived(name));

    EXPECT_EQ(readBytes(archive(name)), bytes);
    // One warning box names SendFile, and the operator log holds only the interruption line, with
    // no success line for this archive.
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_TRUE(box.shown[0].contains(QStringLiteral("(SendFile)")));
    EXPECT_EQ(m_operatorLog.entries,
              QStringList{QStringLiteral("傳送資料|上傳作業中斷,未傳送的檔案下次再傳")});
}

TEST_F(SendFileTest, FailedUploadKeepsTheArchiveAndRecordsTheFailure) {
    // Lets the "never answers" case reach a socket that connects but never replies, so the login
    // can only end by timing out.
    QTcpServer silent; // accepts connections and never writes a byte
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Shortens the upload's timeouts while the test runs, so the dead and silent server cases end
    // quickly.
    const ShortTimeouts timeouts(2, 2);
    const QString password = ftpPassword();
    struct Case {
        const char* name;
        QString key;
        QString value;
        QString stepMessage;
    };
    // Each case breaks one ini key. stepMessage is the text log line expected just before the
    // failure line.
    const Case cases[] = {
        {"wrong password", QStringLiteral("LoginPWD"), password + QStringLiteral("x"),
         QStringLiteral("無法登入FTP")},
        {"missing receiving folder", QStringLiteral("RemoteDir"), QStringLiteral("nosuch"),
         QStringLiteral("無法CD到上傳目錄:nosuch")},
        {"empty receiving folder", QStringLiteral("RemoteDir"), QString(),
         QStringLiteral("無法CD到上傳目錄:")},
        {"server down", QStringLiteral("FTPRoot"),
         QStringLiteral("127.0.0.1:") + QString::number(closedPort()),
         QStringLiteral("無法登入FTP")},
        {"server that never answers", QStringLiteral("FTPRoot"),
         QStringLiteral("127.0.0.1:") + QString::number(silent.serverPort()),
         QStringLiteral("無法登入FTP")},
    };
    const QString name = uniqueName(QStringLiteral("240501050004"));
    const QByteArray bytes =
        archiveBytes(QStringLiteral("TX.txt"), "archive that must not get lost");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores every key, then breaks only this case's key. The logs are cleared so each case
        // sees only its own run.
        pointIniAtFtp();
        WriteIni(globals().IniFile, kSection, c.key, c.value);
        clearApLog();
        QFile::remove(globals().LogFile);
        QFile::remove(globals().ErrFile);
        m_operatorLog.entries.clear();
        writeBytes(archive(name), bytes);

        SendFile(m_source, QStringLiteral("*.zip"), m_done);

        const QString message = QStringLiteral("傳送檔案失敗，檔名:") + name;
        EXPECT_EQ(readBytes(archive(name)), bytes);
        EXPECT_FALSE(QFile::exists(done(name)));
        EXPECT_FALSE(QFile::exists(arrived(name)));
        // The last two lines of the text log must be the failed step and then the per-archive
        // failure.
        EXPECT_TRUE(textLogEndsWith({c.stepMessage, message}));
        EXPECT_EQ(m_operatorLog.entries, QStringList{QStringLiteral("傳送資料|") + message});
        EXPECT_EQ(apLog(), apLogRow(message, name));
        // Even in the wrong-password case, no log may contain the real password.
        EXPECT_FALSE(logsHold(password));
    }
}

// The ERP side's unzipper would read a damaged archive no better than the check does: it is
// not sent but moved aside, and the store days on its list go back to be exported again.
TEST_F(SendFileTest, ADamagedArchiveIsSetAsideInsteadOfSentAndItsDaysGoBack) {
    ASSERT_TRUE(CreateTable_ERPLog());
    psql(kUploadDb,
         QStringLiteral("insert into erplog (storeid, opdate, exportcount, remark) "
                        "values ('S01', '2024-05-01', 1, 'OK'), "
                        "('S02', '2024-05-01', 1, 'OK'), ('S01', '2024-05-02', 1, 'OK')"));
    const QString damaged = uniqueName(QStringLiteral("240501050009"));
    const QString sound = uniqueName(QStringLiteral("240502050009"));
    // 500 repeated lines give the archive a body large enough that cutting its last 30 bytes
    // damages only the end. That end holds the zip's closing directory record, so the check
    // rejects the archive.
    const QByteArray whole = archiveBytes(QStringLiteral("TXS0124050101.txt"),
                                          QByteArray("H||S01||sales\r\n").repeated(500));
    const QByteArray cut = whole.left(whole.size() - 30);
    writeBytes(archive(damaged), cut);
    writeBytes(workListOf(archive(damaged)),
               "2024/05/01 00:00:00 S01\r\n2024/05/01 00:00:00 S02\r\n");
    writeBytes(archive(sound), whole);
    writeBytes(workListOf(archive(sound)), "2024/05/02 00:00:00 S01\r\n");
    // Cleared so that the count checked at the end covers this run only.
    resetRunFailures();

    SendFile(m_source, QStringLiteral("*.zip"), m_done);
    QFile::remove(arrived(sound));

    EXPECT_FALSE(QFile::exists(arrived(damaged)));
    EXPECT_FALSE(QFile::exists(archive(damaged)));
    EXPECT_FALSE(QFile::exists(done(damaged)));
    // The damaged archive is renamed in place with a .bad suffix, and its bytes stay untouched.
    EXPECT_EQ(readBytes(archive(damaged) + QStringLiteral(".bad")), cut);
    EXPECT_FALSE(QFile::exists(workListOf(archive(damaged))));
    EXPECT_EQ(readBytes(done(sound)), whole);
    // Only the two days on the damaged archive's list turn to 轉檔錯誤. S01 2024-05-02 belongs to the
    // sound archive and stays OK.
    EXPECT_EQ(
        psqlRows(kUploadDb, QStringLiteral("select storeid || ' ' || opdate || ' ' || "
                                           "remark from erplog order by 1")),
        QStringLiteral("S01 2024-05-01 轉檔錯誤\nS01 2024-05-02 OK\nS02 2024-05-01 轉檔錯誤"));
    // The days go back before the archive is moved; the archives come in the folder's order.
    const QString failed = QStringLiteral("傳送檔案失敗，檔名:") + damaged;
    // The set-aside entry is matched by its ending alone, because only that part is fixed here.
    const QString setAside = QStringLiteral(",已移開為") + damaged + QStringLiteral(".bad");
    QStringList forDamaged;
    // Entries about the sound archive are skipped, which leaves the damaged archive's entries in
    // the order they were written.
    for (const QString& entry : std::as_const(m_operatorLog.entries))
        if (!entry.endsWith(sound))
            forDamaged.append(entry.endsWith(setAside) ? QStringLiteral("set aside") : entry);
    EXPECT_EQ(forDamaged,
              QStringList({QStringLiteral("系統|壓縮檔損壞,下次重轉:S01-2024/05/01"),
                           QStringLiteral("系統|壓縮檔損壞,下次重轉:S02-2024/05/01"),
                           QStringLiteral("set aside"), QStringLiteral("傳送資料|") + failed}));
    EXPECT_TRUE(
        m_operatorLog.entries.contains(QStringLiteral("傳送資料|傳送檔案成功，檔名:") + sound));
    EXPECT_TRUE(apLog().split(u'\n').contains(apLogRow(failed, damaged)));
    EXPECT_EQ(runFailures(), 3); // the archive and its two days
}

// Archives that a reader took but an unzipper refuses, and those with nothing in them: a zip
// of no entry, and a file of no bytes that a power cut may leave with a list of store days.
// None is sent: each is moved aside, and the store day on its list goes back to be exported.
TEST_F(SendFileTest, ArchivesNoReaderMayTrustAreSetAsideAndTheirDaysGoBack) {
    ASSERT_TRUE(CreateTable_ERPLog());
    // Each corpus entry pairs a name with the archive bytes. A zero-byte file is added to the
    // corpus.
    QList<DamagedArchive> archives = archivesNoReaderMayTrust();
    archives.append({"zero bytes", QByteArray(), "壓縮檔損壞("});
    const QString name = uniqueName(QStringLiteral("240501050010"));
    for (const DamagedArchive& planted : std::as_const(archives)) {
        // Each archive is tried with a list of store days and without one, because the list
        // decides whether erplog changes.
        for (const bool listed : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2")
                    .arg(QString::fromUtf8(planted.name), listed ? QStringLiteral("with its list")
                                                                 : QStringLiteral("without a list"))
                    .toStdString());
            // erplog is reset each round, so one row per round shows whether this archive's day
            // was sent back.
            psql(kUploadDb, QStringLiteral("delete from erplog; insert into erplog (storeid, "
                                           "opdate, exportcount, remark) values "
                                           "('S01', '2024-05-01', 1, 'OK')"));
            // Removes the previous round's .bad file so the rename can succeed and the bytes read
            // back are this round's.
            QFile::remove(archive(name) + QStringLiteral(".bad"));
            writeBytes(archive(name), planted.bytes);
            // This list form puts the entry name and a tab before the date and the store.
            if (listed)
                writeBytes(workListOf(archive(name)),
                           "TXS0124050101.txt\t2024/05/01 00:00:00 S01\r\n");
            m_operatorLog.entries.clear();
            resetRunFailures();

            SendFile(m_source, QStringLiteral("*.zip"), m_done);

            EXPECT_FALSE(QFile::exists(arrived(name)));
            EXPECT_FALSE(QFile::exists(done(name)));
            const bool zeroBytes = planted.bytes.isEmpty();
            // A file of no bytes and no list is no archive of the program's: left alone.
            if (zeroBytes && !listed) {
                EXPECT_EQ(readBytes(archive(name)), QByteArray());
                EXPECT_EQ(m_operatorLog.entries, QStringList());
                EXPECT_EQ(runFailures(), 0);
                QFile::remove(archive(name));
                continue;
            }
            EXPECT_FALSE(QFile::exists(archive(name)));
            EXPECT_EQ(readBytes(archive(name) + QStringLiteral(".bad")), planted.bytes);
            EXPECT_FALSE(QFile::exists(workListOf(archive(name))));
            EXPECT_EQ(psqlRows(kUploadDb, QStringLiteral("select remark from erplog")),
                      listed ? QStringLiteral("轉檔錯誤") : QStringLiteral("OK"));
            EXPECT_TRUE(m_operatorLog.entries.contains(
                QStringLiteral("傳送資料|傳送檔案失敗，檔名:") + name));
            EXPECT_EQ(m_operatorLog.entries.contains(
                          QStringLiteral("系統|壓縮檔損壞,下次重轉:S01-2024/05/01")),
                      listed);
            // With a list there are two failures, the archive and its one day; without a list only
            // the archive counts.
            EXPECT_EQ(runFailures(), listed ? 2 : 1);
        }
    }
    // Only the last round's .bad file is left to remove here.
    QFile::remove(archive(name) + QStringLiteral(".bad"));
}

// An upload that cannot start says so in the operator log (which copies it into the text
// log), sends nothing and counts the waiting archive as work left undone.
TEST_F(SendFileTest, NoSourceFolderOrNoServerWritesOneLineAndSendsNothing) {
    struct Case {
        const char* name;
        // The callback either rewrites the ini or replaces the source folder that SendFile is
        // given.
        std::function<void(QString&)> change; // gets the source folder
        QString line;
    };
    const QString missing = m_folder.file(QStringLiteral("nosuch"));
    const Case cases[] = {
        {"no FTP server set",
         [](QString&) { WriteIni(globals().IniFile, kSection, QStringLiteral("FTPRoot"), {}); },
         QStringLiteral("未設定FTP主機IP")},
        {"missing source folder", [&](QString& source) { source = missing; },
         QStringLiteral("找不到上傳檔案所在的目錄:") + missing},
    };
    const QString name = uniqueName(QStringLiteral("240501050005"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointIniAtFtp();
        writeBytes(archive(name), "waiting archive");
        // A copy is used so that m_source still names the real folder the archive is written to.
        QString source = m_source;
        c.change(source);
        m_operatorLog.entries.clear();
        resetRunFailures();

        SendFile(source, QStringLiteral("*.zip"), m_done);

        EXPECT_EQ(m_operatorLog.entries, QStringList{QStringLiteral("傳送資料|") + c.line});
        // The archive left waiting counts as one failure, even though no archive was attempted.
        EXPECT_EQ(runFailures(), 1);
        // The AP log stays empty, since rows are written per archive and none was reached.
        EXPECT_EQ(apLog(), QString());
        EXPECT_TRUE(QFile::exists(archive(name)));
        EXPECT_FALSE(QFile::exists(arrived(name)));
        EXPECT_FALSE(QFile::exists(done(name)));
    }
}

} // namespace
