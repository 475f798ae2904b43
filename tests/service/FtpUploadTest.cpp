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

    bool send(const Attempt& a, QString& message, bool passive = false) {
        return FTP_SendData(a.localPath, a.remoteName, a.host, a.user, a.password, a.remoteDir,
                            message, passive);
    }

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
        QFile::remove(arrived);
        QString message = QStringLiteral("stale");
        ASSERT_TRUE(send(a, message, c.passive));
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(readBytes(arrived), binaryContent());
        const QStringList commands = ftpSessionCommands(a.remoteName);
        EXPECT_TRUE(commands.contains(c.dataCommands[0]) || commands.contains(c.dataCommands[1]))
            << commands.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(logsHold(a.password));
        QFile::remove(arrived);
    }
}

TEST_F(FtpSendData, EachFailedStepGivesItsMessageAndKeepsThePasswordOutOfTheLogs) {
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
        EXPECT_FALSE(logsHold(ftpPassword()));
        EXPECT_FALSE(logsHold(a.password));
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

// An FTP server of the test's own, which it can pause (so that it reads no more data)
// without disturbing the tests that share the fixture's server.
class PausableServer {
  public:
    explicit PausableServer(const QString& state) : m_state(state) {
        m_started = startFtpServer(state);
    }
    ~PausableServer() {
        resume();
        stopFtpServer(m_state);
    }
    bool started() const { return m_started; }
    void pause() { m_paused = signal(QStringLiteral("-STOP")); }
    void resume() {
        if (m_paused)
            signal(QStringLiteral("-CONT"));
        m_paused = false;
    }
    bool paused() const { return m_paused; }

  private:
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
    const ShortTimeouts timeouts(30, 2);
    Attempt a = goodAttempt(QStringLiteral("stall"), QByteArray(16 << 20, 'k'));
    a.host = ftpHost(state);
    a.user = ftpUser(state);
    a.password = ftpPassword(state);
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
    EXPECT_LT(QFileInfo(arriving).size(), qint64(16 << 20));
}

} // namespace
