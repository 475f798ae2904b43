#include "service/FtpTimeouts.h"
#include "service/Upload.h"

#include "common/Failure.h"
#include "common/Logs.h"
#include "common/Process.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace {

const QString kNoClient = QStringLiteral("無法開啟連線");
const QString kNoLogin = QStringLiteral("無法登入FTP");
const QString kNoFolder = QStringLiteral("無法CD到上傳目錄:");
const QString kNoPut = QStringLiteral("無法存取檔案");
const QString kNoTls = QStringLiteral("無法建立加密連線:");
const char kPartSuffix[] = ".part";

constexpr long kDefaultPort = 21;
constexpr long kPollMilliseconds = 50;

enum class Step { Client, Login, ChangeFolder, PutFile, Secure };

// What the session has seen so far: the verb of the last command sent (never its argument,
// which may be the password) and the server's last reply line.
struct Trace {
    QByteArray lastCommand;
    QByteArray lastReply;
};

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using CommandList = std::unique_ptr<curl_slist, ListCleanup>;

int traceSession(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    Trace* trace = static_cast<Trace*>(user);
    const QByteArray text = QByteArray(data, qsizetype(size)).trimmed();
    if (text.isEmpty())
        return 0;
    if (type == CURLINFO_HEADER_OUT)
        trace->lastCommand = text.left(text.indexOf(' ')).toUpper();
    else if (type == CURLINFO_HEADER_IN)
        trace->lastReply = text.mid(text.lastIndexOf('\n') + 1).trimmed();
    return 0;
}

size_t readLocalFile(char* buffer, size_t size, size_t count, void* user) {
    const qint64 got = static_cast<QFile*>(user)->read(buffer, qint64(size * count));
    return got < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(got);
}

// Why a secured session failed, or empty when the failure had nothing to do with TLS.
QString tlsReason(CURLcode code) {
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("伺服器不支援加密連線");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("伺服器憑證驗證失敗");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("無法讀取憑證檔(FTPCAFile)");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("加密交握失敗");
    default:
        return {};
    }
}

// The step a failed session stopped in: a TLS failure is one of its own; otherwise the last
// command sent tells: nothing, USER or PASS (and the PWD after them) is the login, CWD the
// change of folder, the rest (the rename of a temporary name included) the put.
Step failedStep(CURLcode code, const QByteArray& lastCommand) {
    static const QList<QByteArray> putCommands = {"PORT", "EPRT", "PASV", "EPSV", "TYPE", "STOR",
                                                  "SIZE", "REST", "MDTM", "ALLO", "RNFR", "RNTO"};
    if (!tlsReason(code).isEmpty())
        return Step::Secure;
    if (putCommands.contains(lastCommand))
        return Step::PutFile;
    if (code == CURLE_QUOTE_ERROR || lastCommand == "CWD")
        return Step::ChangeFolder;
    return Step::Login;
}

QString stepMessage(Step step, CURLcode code, const QString& remoteDir) {
    switch (step) {
    case Step::Client:
        return kNoClient;
    case Step::Login:
        return kNoLogin;
    case Step::ChangeFolder:
        return kNoFolder + remoteDir;
    case Step::Secure:
        return kNoTls + tlsReason(code);
    case Step::PutFile:
        break;
    }
    return kNoPut;
}

// "host" or "host:port" with a plain host name, IPv4 or bracketed IPv6 address; anything
// else is refused, so the setting cannot reach into the rest of the URL.
bool splitHost(const QString& root, QString& host, long& port) {
    static const QRegularExpression form(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(root.trimmed());
    if (!match.hasMatch())
        return false;
    host = match.captured(1);
    port = match.captured(2).isEmpty() ? kDefaultPort : match.captured(2).toLong();
    return port > 0 && port <= 65535;
}

// A line break in a value sent on the control connection would start a command of its own.
bool hasLineBreak(const QString& value) {
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
}

bool clientReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Runs the session through the multi interface, so window events run while it waits.
CURLcode performLettingEventsRun(CURL* easy) {
    CURLM* multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        int running = 1;
        while (running > 0) {
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running > 0)
                curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
            letEventsRun();
        }
        int left = 0;
        while (CURLMsg* done = curl_multi_info_read(multi, &left))
            if (done->msg == CURLMSG_DONE)
                result = done->data.result;
        curl_multi_remove_handle(multi, easy);
    }
    curl_multi_cleanup(multi);
    return result;
}

void setCommonOptions(CURL* easy, const QByteArray& url, long port, const QByteArray& user,
                      const QByteArray& password, Trace& trace) {
    const FtpTimeouts& timeouts = ftpTimeouts();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PORT, port);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // direct connection, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(timeouts.connectSeconds));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeouts.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(timeouts.stallSeconds) * 1000L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(timeouts.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L); // feeds traceSession, prints nothing
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, traceSession);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &trace);
}

// AUTH TLS before the login and protected data connections, or no session at all: never a
// fall-back to clear text. The server must show a certificate for the host name that the
// trusted authorities signed.
void setTlsOptions(CURL* easy, const FtpOptions& options) {
    if (!options.tls)
        return;
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(options.caFile).constData());
}

} // namespace

FtpTimeouts& ftpTimeouts() {
    static FtpTimeouts timeouts;
    return timeouts;
}

bool FTP_SendData(const QString& localPath, const QString& remoteName, const QString& host,
                  const QString& user, const QString& password, const QString& remoteDir,
                  QString& message, bool passive, const FtpOptions& options) {
    const QString label = QStringLiteral("FTP_SendData-") + remoteName;
    message.clear();
    bool sent = false;
    // A failed step: its message in the text log, its cause (never the password) in the
    // error log.
    const auto fail = [&](Step step, CURLcode code, QString cause) {
        message = stepMessage(step, code, remoteDir);
        WriteLog(message);
        if (!password.isEmpty())
            cause.replace(password, QStringLiteral("***"));
        LogError(label, long(code), cause);
    };
    const auto failSession = [&](CURLcode code, const Trace& trace) {
        fail(failedStep(code, trace.lastCommand), code,
             QString::fromUtf8(curl_easy_strerror(code)) + QStringLiteral("; ") +
                 QString::fromUtf8(trace.lastReply));
    };
    trapFailure(label, Record::Log, [&] {
        EasyHandle easy(clientReady() ? curl_easy_init() : nullptr);
        if (!easy)
            return fail(Step::Client, CURLE_OK, QStringLiteral("curl_easy_init"));
        QString hostName;
        long port = kDefaultPort;
        if (!splitHost(host, hostName, port))
            return fail(Step::Login, CURLE_OK, QStringLiteral("Invalid FTP host: ") + host);
        if (hasLineBreak(user) || hasLineBreak(password))
            return fail(Step::Login, CURLE_OK, QStringLiteral("Line break in the login"));

        if (hasLineBreak(remoteName))
            return fail(Step::PutFile, CURLE_OK, QStringLiteral("Line break in the file name"));

        Trace trace;
        const QByteArray storedName =
            remoteName.toUtf8() + (options.tempName ? QByteArray(kPartSuffix) : QByteArray());
        const QByteArray url = "ftp://" + hostName.toUtf8() + "/" +
                               QUrl::toPercentEncoding(QString::fromUtf8(storedName));
        setCommonOptions(easy.get(), url, port, user.toUtf8(), password.toUtf8(), trace);
        setTlsOptions(easy.get(), options);

        if (remoteDir.isEmpty() || hasLineBreak(remoteDir)) {
            // No folder to change to: log in only, so a login failure still reads as one.
            curl_easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
            const CURLcode code = performLettingEventsRun(easy.get());
            if (code != CURLE_OK)
                return failSession(code, trace);
            return fail(Step::ChangeFolder, CURLE_OK, QStringLiteral("No folder to change to"));
        }

        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            return fail(Step::PutFile, CURLE_OK,
                        localPath + QStringLiteral(": ") + file.errorString());
        const CommandList commands(
            curl_slist_append(nullptr, ("CWD " + remoteDir.toUtf8()).constData()));
        curl_easy_setopt(easy.get(), CURLOPT_QUOTE, commands.get());
        // The file gets its real name only once all of it arrived; libcurl sends these only
        // after a complete transfer, and a refused rename fails the session.
        CommandList rename;
        if (options.tempName) {
            rename.reset(curl_slist_append(nullptr, ("RNFR " + storedName).constData()));
            curl_slist_append(rename.get(), ("RNTO " + remoteName.toUtf8()).constData());
            curl_easy_setopt(easy.get(), CURLOPT_POSTQUOTE, rename.get());
        }
        // The URL names the file only; the folder is the one the CWD above chose.
        curl_easy_setopt(easy.get(), CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy.get(), CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, readLocalFile);
        curl_easy_setopt(easy.get(), CURLOPT_READDATA, &file);
        curl_easy_setopt(easy.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
        // A TLS session always opens its data connection itself: this libcurl generation
        // sends active-mode data of a TLS session without TLS, and firewalls cannot follow
        // a PORT command inside an encrypted control connection anyway.
        if (!passive && !options.tls)
            curl_easy_setopt(easy.get(), CURLOPT_FTPPORT, "-");
        const CURLcode code = performLettingEventsRun(easy.get());
        if (code != CURLE_OK)
            return failSession(code, trace);
        sent = true;
    });
    return sent;
}
