/*
 * Reads the facts of a test FTP server from small files in its state folder and runs the bash
 * harness that starts and stops such servers. Every accessor goes through stateValue, so an empty
 * state or a missing file gives empty text, and the port then reads as 0, which makes ftpAvailable
 * false. A server of a test's own counts as started only when the harness ends well and a positive
 * port can be read afterwards. ftpSessionCommands reads the server's log twice: first to find the
 * session that stored a file, then to collect that session's command verbs.
 */
#include "FtpTestServer.h"

#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Paths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// An empty state means no server folder is known, so no file is looked up at all.
QString stateValue(const QString& state, const QString& name) {
    if (state.isEmpty())
        return {};
    QFile f(joinPath(state, name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The harness's output goes straight to the test's output; success needs the script to end within
// 30 s, normally and with exit code 0, and a timeout counts as failure.
bool runHarness(const QString& action, const QString& state, const QStringList& options = {}) {
    QProcess harness;
    harness.setProcessChannelMode(QProcess::ForwardedChannels);
    harness.start(QStringLiteral("bash"),
                  QStringList{QStringLiteral(KESTRUN_FTP_SH), action, state} + options);
    return harness.waitForFinished(30000) && harness.exitStatus() == QProcess::NormalExit &&
           harness.exitCode() == 0;
}

} // namespace

QString sharedFtpState() {
    return qEnvironmentVariable("KESTRUN_FTP_STATE");
}

bool ftpAvailable(const QString& state) {
    return ftpPort(state) > 0;
}

// toInt gives 0 for empty or non-numeric text, so a missing port file reads as port 0.
int ftpPort(const QString& state) {
    return stateValue(state, QStringLiteral("port")).toInt();
}

QString ftpUser(const QString& state) {
    return stateValue(state, QStringLiteral("user"));
}

QString ftpPassword(const QString& state) {
    return stateValue(state, QStringLiteral("password"));
}

QString ftpHost(const QString& state) {
    return QStringLiteral("127.0.0.1:") + QString::number(ftpPort(state));
}

QString ftpUploadFolder(const QString& state) {
    return joinPath(stateValue(state, QStringLiteral("home")), ftpUploadDir());
}

QString ftpUploadDir() {
    return QStringLiteral("upload");
}

QString ftpServerPid(const QString& state) {
    return stateValue(state, QStringLiteral("pid"));
}

QString ftpCaFile(const QString& state) {
    return joinPath(state, QStringLiteral("ca.pem"));
}

QString ftpOtherCaFile(const QString& state) {
    return joinPath(state, QStringLiteral("other-ca.pem"));
}

bool startFtpServer(const QString& state, const QStringList& options) {
    return runHarness(QStringLiteral("start"), state, options) && ftpAvailable(state);
}

void stopFtpServer(const QString& state) {
    runHarness(QStringLiteral("stop"), state);
}

// Writes to the INI path held in globals(), so that path must already point into the scratch
// folder; the default arguments take the shared server's values.
void pointIniAtFtp() {
    const QString iniFile = globals().IniFile;
    const QString section = QStringLiteral("Param");
    WriteIni(iniFile, section, QStringLiteral("FTPRoot"), ftpHost());
    WriteIni(iniFile, section, QStringLiteral("LoginUser"), ftpUser());
    WriteIni(iniFile, section, QStringLiteral("LoginPWD"), ftpPassword());
    WriteIni(iniFile, section, QStringLiteral("RemoteDir"), ftpUploadDir());
}

QStringList ftpSessionCommands(const QString& remoteName, const QString& state) {
    QFile f(joinPath(state, QStringLiteral("server.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Each line carries its session as "ip:port-[user]"; the STOR line names the file.
    static const QRegularExpression session(
        QStringLiteral("\\s(\\d+\\.\\d+\\.\\d+\\.\\d+:\\d+)-\\["));
    // The last STOR line naming "/remoteName " wins, so a file stored twice yields the later
    // session.
    QString stored;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("] STOR ")) &&
            line.contains(QLatin1Char('/') + remoteName + QLatin1Char(' ')))
            stored = session.match(line).captured(1);
    QStringList commands;
    if (stored.isEmpty())
        return commands;
    // The verb is the first word after "] <- " (five characters skipped) and is upper-cased; for
    // example "] <- stor upload/a.txt" gives "STOR".
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(QStringLiteral("] <- "));
        if (at >= 0 && session.match(line).captured(1) == stored)
            commands << line.mid(at + 5).section(QLatin1Char(' '), 0, 0).toUpper();
    }
    return commands;
}
