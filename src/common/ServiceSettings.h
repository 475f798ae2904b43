#pragma once

#include <QString>

// The live service parameters. The window's settings fields show and edit these values;
// the scheduler, the export, the menu import and the database connection read them here,
// so the same code runs with a window, headless and in tests.
struct ServiceSettings {
    QString DataSource;   // txtDataSource: database host, upper case
    QString Provider;     // the provider value: "SQL" or "POSTGRES", upper case
    QString LoginUser;    // txtLoginUser (FTP)
    QString LoginPWD;     // txtLoginPWD (FTP)
    QString RemoteDir;    // txtRemoteDir (FTP)
    QString FTPRoot;      // txtFTPRoot (FTP)
    QString OrderDir;     // txtDir: the data folder
    QString DownLoadTime; // txtDownLoadTime: "HH:MM"
    QString SendTime;     // txtSendTime: "HH:MM"
    QString LastCheckTime;
    bool HideInTray = false; // the tray flag
};

ServiceSettings& liveSettings();

// The data folder offered when OrderDir is empty.
QString defaultOrderDir();
