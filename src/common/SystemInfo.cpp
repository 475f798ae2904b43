/*
 * Gives the computer and user names from the Windows API or, elsewhere, from Qt's host name and
 * the effective user's password entry, with USER as a fallback. Each name is held to 255
 * characters, and an API failure gives an empty text.
 */
#include "common/SystemInfo.h"

#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

QString LocalComputerName() {
#ifdef Q_OS_WIN
    wchar_t name[256] = {};
    DWORD size = 255;
    if (!GetComputerNameW(name, &size))
        return {};
    return QString::fromWCharArray(name);
#else
    return QSysInfo::machineHostName().left(255);
#endif
}

QString LocalUserName() {
#ifdef Q_OS_WIN
    wchar_t name[256] = {};
    DWORD size = 255;
    if (!GetUserNameW(name, &size))
        return {};
    return QString::fromWCharArray(name);
#else
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name).left(255);
    return qEnvironmentVariable("USER").left(255);
#endif
}
