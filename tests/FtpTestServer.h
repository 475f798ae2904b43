#pragma once

#include <QString>
#include <QStringList>

// The FTP server that tests/harness/ftp.sh started for the fixture "ftp"; its state folder
// is named by KESTRUN_FTP_STATE. Tests skip when ftpAvailable() is false.
bool ftpAvailable();
int ftpPort();
QString ftpUser();
QString ftpPassword();
// "127.0.0.1:port", the form of the FTPRoot setting.
QString ftpHost();
// The receiving folder on disk, and its name on the server (the RemoteDir setting).
QString ftpUploadFolder();
QString ftpUploadDir();

// Writes FTPRoot, LoginUser, LoginPWD and RemoteDir of the test server into the scratch INI
// file (section "Param"). Call it after creating the ScratchFolder.
void pointIniAtFtp();

// The server's process id, for tests that pause it.
QString ftpServerPid();

// The command verbs the server received in the session that stored remoteName, in order.
QStringList ftpSessionCommands(const QString& remoteName);
