/*
 * Sends files with FTP_SendData to test FTP servers and checks the returned message, what arrived
 * in the server's upload folder and the command verbs of the session. It also checks that the
 * password never reaches the logs. Each case builds an Attempt with goodAttempt, which writes a
 * fresh local file and fills in the shared fixture server's login, then changes one field or the
 * FtpOptions before sending. Tests that need a server that stalls, cuts transfers or requires TLS
 * start their own through PausableServer and point the attempt at it with pointAt. ShortTimeouts
 * shortens the waits where a failure must come quickly, and without a reachable fixture server
 * every test is skipped.
 */
#include "FtpTestServer.h"
#include "TestSupport.h"
#include "UploadTestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Paths.h"
#include "service/Upload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One call of FTP_SendData; the cases change what they need of a good upload.
struct Attempt {
    QString localPath;
    QString remoteName;
    QString host;
    QString user;
    QString password;
    QString remoteDir;
};

class FtpSendData : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ftpAvailable())
            GTEST_SKIP() << "no FTP server: run through CTest, whose fixture ftp starts it";
    }

    // The unique remote name is also the local file name, so the arriving file and the server's
    // session log can both be found by it.
    Attempt goodAttempt(const QString& stem, const QByteArray& content) {
        Attempt a;
        a.remoteName = uniqueName(stem);
        a.localPath = m_folder.file(a.remoteName);
        writeBytes(a.localPath, content);
        a.host = ftpHost();
        a.user = ftpUser();
        a.password = ftpPassword();
        a.remoteDir = ftpUploadDir();
        return a;
    }

    // Uses active mode and default FtpOptions unless a case asks otherwise.
    bool send(const Attempt& a, QString& message, bool passive = false,
              const FtpOptions& options = {}) {
        return FTP_SendData(a.localPath, a.remoteName, a.host, a.user, a.password, a.remoteDir,
                            message, passive, options);
    }

    // The same attempt against the server of state.
    static void pointAt(Attempt& a, const QString& state) {
        a.host = ftpHost(state);
        a.user = ftpUser(state);
        a.password = ftpPassword(state);
    }

    // Holds each test's local files and the state folders of its own servers.
    ScratchFolder m_folder;
};

TEST_F(FtpSendData, ArrivesByteIdenticalInBinaryModeActiveUnlessPassive) {
    struct Case {
        const char* stem;
        bool passive;
        QStringList dataCommands; // either of them opens the data connection
    };
    const Case cases[] = {
        {"active", false, {QStringLiteral("EPRT"), QStringLiteral("PORT")}},
        {"passive", true, {QStringLiteral("EPSV"), QStringLiteral("PASV")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const Attempt a = goodAttempt(QString::fromLatin1(c.stem), binaryContent());
        const QString arrived = joinPath(ftpUploadFolder(), a.remoteName);
        // Removed first so a file left by an earlier run cannot pass the byte check.
        QFile::remove(arrived);
        // Preset so the test shows that a success empties the message.
        QString message = QStringLiteral("stale");
        ASSERT_TRUE(send(a, message, c.passive));
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(readBytes(arrived), binaryContent());
        const QStringList commands = ftpSessionCommands(a.remoteName);
        // Finding either verb of the pair shows the data-connection mode the session used.
        EXPECT_TRUE(commands.contains(c.dataCommands[0]) || commands.contains(c.dataCommands[1]))
            << commands.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(logsHold(a.password));
        QFile::remove(arrived);
    }
}

TEST_F(FtpSendData, EachFailedStepGivesItsMessageAndKeepsThePasswordOutOfTheLogs) {
    // victim is a file that a smuggled DELE would remove; blocker is a folder holding a remote
    // name, so storing under that name fails.
    const QString victim = uniqueName(QStringLiteral("victim"));
    const QString blocker = uniqueName(QStringLiteral("blocker"));
    struct Case {
        const char* name;
        std::function<void(Attempt&)> change;
        QString message;
    };
    const Case cases[] = {
        {"wrong password", [](Attempt& a) { a.password += QStringLiteral("x"); },
         QStringLiteral("無法登入FTP")},
        {"unknown user", [](Attempt& a) { a.user = QStringLiteral("nobody"); },
         QStringLiteral("無法登入FTP")},
        {"server down",
         [](Attempt& a) { a.host = QStringLiteral("127.0.0.1:") + QString::number(closedPort()); },
         QStringLiteral("無法登入FTP")},
        {"host that is no host name", [](Attempt& a) { a.host += QStringLiteral("/x@y"); },
         QStringLiteral("無法登入FTP")},
        {"missing receiving folder", [](Attempt& a) { a.remoteDir = QStringLiteral("nosuch"); },
         QStringLiteral("無法CD到上傳目錄:nosuch")},
        {"empty receiving folder", [](Attempt& a) { a.remoteDir.clear(); },
         QStringLiteral("無法CD到上傳目錄:")},
        {"empty folder and wrong password",
         [](Attempt& a) {
             a.remoteDir.clear();
             a.password += QStringLiteral("x");
         },
         QStringLiteral("無法登入FTP")},
        {"command smuggled into the folder",
         [&](Attempt& a) { a.remoteDir = QStringLiteral("upload\r\nDELE ") + victim; },
         QStringLiteral("無法CD到上傳目錄:upload\r\nDELE ") + victim},
        {"remote name taken by a folder", [&](Attempt& a) { a.remoteName = blocker; },
         QStringLiteral("無法存取檔案")},
        {"missing local file", [](Attempt& a) { a.localPath += QStringLiteral(".gone"); },
         QStringLiteral("無法存取檔案")},
    };
    writeBytes(joinPath(ftpUploadFolder(), victim), "keep me");
    ASSERT_TRUE(QDir(ftpUploadFolder()).mkpath(blocker));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs are removed for each case so textLogEndsWith and the error-file check see only this
        // case's lines.
        QFile::remove(globals().LogFile);
        QFile::remove(globals().ErrFile);
        Attempt a = goodAttempt(QStringLiteral("fails"), "some archive");
        c.change(a);
        QString message;
        EXPECT_FALSE(send(a, message));
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(textLogEndsWith({c.message}));
        EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile))
                        .contains(QStringLiteral("FTP_SendData-") + a.remoteName));
        // Neither the fixture's password nor the case's changed one may appear in either log.
        EXPECT_FALSE(logsHold(ftpPassword()));
        EXPECT_FALSE(logsHold(a.password));
        // Nothing may arrive as a file under the remote name; in the blocker case the name stays a
        // folder.
        EXPECT_FALSE(QFileInfo(joinPath(ftpUploadFolder(), a.remoteName)).isFile());
    }
    EXPECT_EQ(readBytes(joinPath(ftpUploadFolder(), victim)), QByteArray("keep me"));
    QFile::remove(joinPath(ftpUploadFolder(), victim));
    QDir(ftpUploadFolder()).rmdir(blocker);
}

TEST_F(FtpSendData, ServerThatNeverAnswersFailsTheLoginInTimeWhileEventsRun) {
    QTcpServer silent; // accepts connections and never writes a byte
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Only the connection timeout is short: it must also bound the wait for the greeting.
    const ShortTimeouts timeouts(2, 60);
    // A 100 ms timer ticks about 15 times in 1.5 seconds, so at least 10 ticks show the event loop
    // ran during the wait.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);

    Attempt a = goodAttempt(QStringLiteral("silent"), "some archive");
    a.host = QStringLiteral("127.0.0.1:") + QString::number(silent.serverPort());
    QElapsedTimer clock;
    clock.start();
    QString message;
    EXPECT_FALSE(send(a, message));
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(message, QStringLiteral("無法登入FTP"));
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 8000);
    EXPECT_GE(ticks, 10) << "window events did not run while the upload waited";
    EXPECT_FALSE(logsHold(a.password));
}

// An FTP server of the test's own, started with the harness's options, which it can pause
// (so that it reads no more data) without disturbing the tests that share the fixture's server.
class PausableServer {
  public:
    explicit PausableServer(const QString& state, const QStringList& options = {})
        : m_state(state) {
        m_started = startFtpServer(state, options);
    }
    // Resumes before stopping, and it also runs when an assertion ends the test, so no server is
    // left frozen.
    ~PausableServer() {
        resume();
        stopFtpServer(m_state);
    }
    bool started() const { return m_started; }
    // m_paused is true only if kill succeeded, so resume sends -CONT only to a server this object
    // stopped.
    void pause() { m_paused = signal(QStringLiteral("-STOP")); }
    void resume() {
        if (m_paused)
            signal(QStringLiteral("-CONT"));
        m_paused = false;
    }
    bool paused() const { return m_paused; }

  private:
    // Runs the system kill command with the signal on the server's process id; returns true only
    // for exit status 0.
    bool signal(const QString& which) const {
        return QProcess::execute(QStringLiteral("kill"), {which, ftpServerPid(m_state)}) == 0;
    }

    QString m_state;
    bool m_started = false;
    bool m_paused = false;
};

TEST_F(FtpSendData, TransferThatStopsMovingFailsThePutInTime) {
    PausableServer server(m_folder.file(QStringLiteral("ftp")));
    ASSERT_TRUE(server.started());
    const QString state = m_folder.file(QStringLiteral("ftp"));
    // Unlike the silent-server case, the first value (the connection limit) is long here and only
    // the second is short.
    const ShortTimeouts timeouts(30, 2);
    // 16 << 20 is 16,777,216 bytes, enough that the transfer is still running when the watch sees
    // its first bytes arrive.
    Attempt a = goodAttempt(QStringLiteral("stall"), QByteArray(16 << 20, 'k'));
    pointAt(a, state);
    const QString arriving = joinPath(ftpUploadFolder(state), a.remoteName);
    // Runs among the window events of the upload: pauses the server once data arrives.
    bool pausedOnce = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!pausedOnce && QFileInfo(arriving).size() > 0) {
            server.pause();
            pausedOnce = server.paused();
        }
    });
    // An interval of 0 makes the check run on every pass of the event loop during the upload.
    watch.start(0);
    QElapsedTimer clock;
    clock.start();
    QString message;
    EXPECT_FALSE(send(a, message));
    const qint64 elapsed = clock.elapsed();
    watch.stop();
    server.resume();

    ASSERT_TRUE(pausedOnce) << "the upload ended before the server could be paused";
    EXPECT_EQ(message, QStringLiteral("無法存取檔案"));
    // libcurl judges the speed over its last few seconds, so it notices a stall a little late.
    EXPECT_LT(elapsed, 15000);
    // Fewer than all 16,777,216 bytes arrived, so the put failed during the transfer rather than
    // completing.
    EXPECT_LT(QFileInfo(arriving).size(), qint64(16 << 20));
}

// How often the server of state was sent a command verb, e.g. "USER".
int commandCount(const QString& state, const char* verb) {
    return int(readBytes(joinPath(state, QStringLiteral("server.log")))
                   .count(QByteArray("] <- ") + verb + ' '));
}

TEST_F(FtpSendData, TlsSessionDeliversOnlyToAServerItCanTrustAndNeverInClearText) {
    const QString tlsState = m_folder.file(QStringLiteral("ftps"));
    const QString plainState = m_folder.file(QStringLiteral("ftp"));
    PausableServer tlsServer(tlsState, {QStringLiteral("--tls")});
    PausableServer plainServer(plainState);
    ASSERT_TRUE(tlsServer.started());
    ASSERT_TRUE(plainServer.started());
    const QString kNoTrust = QStringLiteral("無法建立加密連線:伺服器憑證驗證失敗");
    struct Case {
        const char* name;
        QString state;
        FtpOptions options;
        QString message; // empty: the file arrives
    };
    // FtpOptions here read {TLS wanted, CA file, temporary name}; an empty message means the
    // upload must succeed.
    const Case cases[] = {
        {"authority that did not sign the certificate",
         tlsState,
         {true, ftpOtherCaFile(tlsState), false},
         kNoTrust},
        {"the system's authorities only", tlsState, {true, QString(), false}, kNoTrust},
        {"missing certificate file",
         tlsState,
         {true, joinPath(tlsState, QStringLiteral("nosuch.pem")), false},
         QStringLiteral("無法建立加密連線:無法讀取憑證檔(FTPCAFile)")},
        {"server without TLS",
         plainState,
         {true, ftpCaFile(tlsState), false},
         QStringLiteral("無法建立加密連線:伺服器不支援加密連線")},
        {"clear text to a server that requires TLS", tlsState, {}, QStringLiteral("無法登入FTP")},
        {"trusted authority", tlsState, {true, ftpCaFile(tlsState), false}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(globals().LogFile);
        QFile::remove(globals().ErrFile);
        Attempt a = goodAttempt(QStringLiteral("tls"), binaryContent());
        pointAt(a, c.state);
        const QString arrived = joinPath(ftpUploadFolder(c.state), a.remoteName);
        QFile::remove(arrived);
        // Logins are counted before the send, so a failed TLS case can be shown to have sent no
        // PASS.
        const int logins = commandCount(c.state, "PASS");
        QString message;

        EXPECT_EQ(send(a, message, false, c.options), c.message.isEmpty());

        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(logsHold(a.password));
        if (c.message.isEmpty()) {
            EXPECT_EQ(readBytes(arrived), binaryContent());
            // Secured before the login, data protected, the data connection opened by us.
            const QStringList commands = ftpSessionCommands(a.remoteName, c.state);
            EXPECT_EQ(commands.mid(0, 2),
                      (QStringList{QStringLiteral("AUTH"), QStringLiteral("USER")}))
                << commands.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(commands.contains(QStringLiteral("PROT")));
            EXPECT_FALSE(commands.contains(QStringLiteral("PORT")) ||
                         commands.contains(QStringLiteral("EPRT")));
            // A successful TLS upload writes nothing to the text log.
            EXPECT_FALSE(QFile::exists(globals().LogFile));
        } else {
            EXPECT_FALSE(QFile::exists(arrived));
            EXPECT_TRUE(textLogEndsWith({c.message}));
            // Where TLS was asked for, no password went out before the server was trusted.
            if (c.options.tls) {
                EXPECT_EQ(commandCount(c.state, "PASS"), logins);
            }
        }
    }
}

TEST_F(FtpSendData, TemporaryNameKeepsACutTransferAwayFromTheFinalName) {
    const QString state = m_folder.file(QStringLiteral("ftp"));
    // This server cuts each transfer after 65,536 bytes, well short of the 4,194,304-byte archives
    // below.
    PausableServer cutting(state, {QStringLiteral("--cut-after"), QStringLiteral("65536")});
    ASSERT_TRUE(cutting.started());
    const ShortTimeouts timeouts(10, 5);
    struct Case {
        const char* name;
        bool tempName;
        bool partialUnderFinalName;
    };
    // Without the temporary name the fault shows: a piece of the archive under its real name.
    const Case cases[] = {{"stored under its name", false, true},
                          {"stored under a temporary name", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attempt a = goodAttempt(c.tempName ? QStringLiteral("cut-temp") : QStringLiteral("cut"),
                                QByteArray(4 << 20, 'c'));
        pointAt(a, state);
        const QString arrived = joinPath(ftpUploadFolder(state), a.remoteName);
        QString message;

        EXPECT_FALSE(send(a, message, false, {false, QString(), c.tempName}));

        EXPECT_EQ(message, QStringLiteral("無法存取檔案"));
        // Without a temporary name a piece lies under the real name; with one, only the .part file
        // holds a piece.
        EXPECT_EQ(QFile::exists(arrived), c.partialUnderFinalName);
        if (c.partialUnderFinalName)
            EXPECT_LT(QFileInfo(arrived).size(), qint64(4 << 20));
        else
            EXPECT_LT(QFileInfo(arrived + QStringLiteral(".part")).size(), qint64(4 << 20));
    }
}

TEST_F(FtpSendData, TemporaryNameBecomesTheFinalNameOnlyOnceComplete) {
    const Attempt a = goodAttempt(QStringLiteral("whole"), binaryContent());
    const QString arrived = joinPath(ftpUploadFolder(), a.remoteName);
    const FtpOptions tempName{false, QString(), true};
    QString message;
    ASSERT_TRUE(send(a, message, false, tempName));
    EXPECT_EQ(readBytes(arrived), binaryContent());
    EXPECT_FALSE(QFile::exists(arrived + QStringLiteral(".part")));
    // The session is found by the .part name it stored under; after STOR, only the rename pair and
    // QUIT follow.
    const QStringList commands = ftpSessionCommands(a.remoteName + QStringLiteral(".part"));
    EXPECT_EQ(commands.mid(commands.indexOf(QStringLiteral("STOR"))),
              (QStringList{QStringLiteral("STOR"), QStringLiteral("RNFR"), QStringLiteral("RNTO"),
                           QStringLiteral("QUIT")}))
        << commands.join(QLatin1Char(' ')).toStdString();
    QFile::remove(arrived);

    // A rename the server refuses (a folder holds the name) fails the upload.
    const Attempt blocked = goodAttempt(QStringLiteral("renameblocked"), "some archive");
    const QString blocker = joinPath(ftpUploadFolder(), blocked.remoteName);
    // A folder with content at the final name makes the server refuse the rename.
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));
    EXPECT_FALSE(send(blocked, message, false, tempName));
    EXPECT_EQ(message, QStringLiteral("無法存取檔案"));
    EXPECT_TRUE(textLogEndsWith({message}));
    QDir(blocker).removeRecursively();
    // Removes any .part file the refused rename left behind.
    QFile::remove(blocker + QStringLiteral(".part"));
}

} // namespace
