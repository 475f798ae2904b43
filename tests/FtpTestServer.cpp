#include "FtpTestServer.h"

#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Paths.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QString stateValue(const QString& name) {
    const QString folder = qEnvironmentVariable("KESTRUN_FTP_STATE");
    if (folder.isEmpty())
        return {};
    QFile f(joinPath(folder, name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

bool ftpAvailable() {
    return ftpPort() > 0;
}

int ftpPort() {
    return stateValue(QStringLiteral("port")).toInt();
}

QString ftpUser() {
    return stateValue(QStringLiteral("user"));
}

QString ftpPassword() {
    return stateValue(QStringLiteral("password"));
}

QString ftpServerPid() {
    return stateValue(QStringLiteral("pid"));
}

QString ftpHost() {
    return QStringLiteral("127.0.0.1:") + QString::number(ftpPort());
}

QString ftpUploadFolder() {
    return joinPath(stateValue(QStringLiteral("home")), ftpUploadDir());
}

QString ftpUploadDir() {
    return QStringLiteral("upload");
}

void pointIniAtFtp() {
    const QString iniFile = globals().IniFile;
    const QString section = QStringLiteral("Param");
    WriteIni(iniFile, section, QStringLiteral("FTPRoot"), ftpHost());
    WriteIni(iniFile, section, QStringLiteral("LoginUser"), ftpUser());
    WriteIni(iniFile, section, QStringLiteral("LoginPWD"), ftpPassword());
    WriteIni(iniFile, section, QStringLiteral("RemoteDir"), ftpUploadDir());
}

QStringList ftpSessionCommands(const QString& remoteName) {
    QFile f(joinPath(qEnvironmentVariable("KESTRUN_FTP_STATE"), QStringLiteral("server.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Each line carries its session as "ip:port-[user]"; the STOR line names the file.
    static const QRegularExpression session(
        QStringLiteral("\\s(\\d+\\.\\d+\\.\\d+\\.\\d+:\\d+)-\\["));
    QString stored;
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("] STOR ")) &&
            line.contains(QLatin1Char('/') + remoteName + QLatin1Char(' ')))
            stored = session.match(line).captured(1);
    QStringList commands;
    if (stored.isEmpty())
        return commands;
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(QStringLiteral("] <- "));
        if (at >= 0 && session.match(line).captured(1) == stored)
            commands << line.mid(at + 5).section(QLatin1Char(' '), 0, 0).toUpper();
    }
    return commands;
}
