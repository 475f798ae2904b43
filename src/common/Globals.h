#pragma once

#include <QString>

// Process-wide settings, filled once at start-up by InitGlobal.
struct GlobalSettings {
    QString IniFile;
    QString LogFile;
    QString ErrFile;
    QString CustName;
    QString Calendar;
    QString DateSep;
    QString UserID;
    QString ComputerName;
    QString DateQuote = QStringLiteral("'");
};

GlobalSettings& globals();

// The executable's name without extension: "kestrun"; its files are kestrun.INI/.LOG/.ERR.
QString executableName();

// The program folder: KESTRUN_HOME when set, else the folder of the executable.
QString programFolder();

void InitGlobal(const QString& iniName, const QString& folder);
