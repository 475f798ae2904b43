/*
 * Keeps the process-wide settings in one function-local static and fills it in InitGlobal from the
 * PARAM section of the INI file. InitGlobal makes the given folder current and places the INI, the
 * text log and the error log there. It trims both logs, then reads the settings and gives empty
 * values a default. A failure is reported through trapFailure, and the fields not yet filled keep
 * their earlier values.
 */
#include "common/Globals.h"

#include "common/Failure.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/Paths.h"
#include "common/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

GlobalSettings& globals() {
    // Created on the first call; C++ makes that first construction happen once even across
    // threads.
    static GlobalSettings settings;
    return settings;
}

QString executableName() {
    const QString path = QCoreApplication::applicationFilePath();
    // Used when Qt gives no executable path, for instance before a QCoreApplication exists.
    return path.isEmpty() ? QStringLiteral("kestrun") : QFileInfo(path).completeBaseName();
}

QString programFolder() {
    const QString home = qEnvironmentVariable("KESTRUN_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void InitGlobal(const QString& iniName, const QString& folder) {
    trapFailure(QStringLiteral("InitGlobal"), Record::Report, [&] {
        // Changing folder first lets later relative paths resolve there; on failure nothing below
        // is set.
        if (!QDir::setCurrent(folder))
            throw Failure(76, QStringLiteral("Path not found: ") + folder);
        GlobalSettings& g = globals();
        g.IniFile = joinPath(folder, iniName);
        g.LogFile = joinPath(folder, executableName() + QStringLiteral(".LOG"));
        g.ErrFile = joinPath(folder, executableName() + QStringLiteral(".ERR"));
        // Trimming needs the paths set just above.
        TrimTextLog(kLogLimitKB);
        TrimErrorLog(kLogLimitKB);
        const QString section = QStringLiteral("PARAM");
        g.CustName = ReadIni(g.IniFile, section, QStringLiteral("CustName"));
        g.Calendar = ReadIni(g.IniFile, section, QStringLiteral("Calendar"));
        if (g.Calendar.isEmpty())
            g.Calendar = QStringLiteral("YYYY/MM/DD");
        g.DateSep = ReadIni(g.IniFile, section, QStringLiteral("DateSep"));
        if (g.DateSep.isEmpty())
            g.DateSep = QStringLiteral("/");
        const QString defUser = ReadIni(g.IniFile, section, QStringLiteral("DefUserID"));
        // Without a DefUserID, the login name is used, cut to 20 characters.
        g.UserID = defUser.isEmpty() ? LocalUserName().left(20) : defUser;
        g.ComputerName = LocalComputerName();
        g.DateQuote = QStringLiteral("'");
    });
}
