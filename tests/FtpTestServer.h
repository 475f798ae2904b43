#pragma once

#include <QString>
#include <QStringList>

// The FTP servers of the tests (tests/harness/ftp.sh), each known by its state folder. CTest
// starts the shared one before the first test registered with `FIXTURES ftp` and names its
// folder in KESTRUN_FTP_STATE; a test that must disturb a server starts one of its own.
// Tests skip when ftpAvailable() is false.
QString sharedFtpState();

bool ftpAvailable(const QString& state = sharedFtpState());
int ftpPort(const QString& state = sharedFtpState());
QString ftpUser(const QString& state = sharedFtpState());
QString ftpPassword(const QString& state = sharedFtpState());
// "127.0.0.1:port", the form of the FTPRoot setting.
QString ftpHost(const QString& state = sharedFtpState());
// The receiving folder on disk; on the server it is ftpUploadDir() (the RemoteDir setting).
QString ftpUploadFolder(const QString& state = sharedFtpState());
QString ftpUploadDir();
// The server's process id.
QString ftpServerPid(const QString& state = sharedFtpState());

// The authority that signed the certificate of a server started with "--tls", and one that
// did not.
QString ftpCaFile(const QString& state);
QString ftpOtherCaFile(const QString& state);

// Starts (stops) a server of its own in state, with the options of tests/harness/ftp.sh
// ("--tls", "--cut-after" and a byte count); false when it did not start.
bool startFtpServer(const QString& state, const QStringList& options = {});
void stopFtpServer(const QString& state);

// Writes FTPRoot, LoginUser, LoginPWD and RemoteDir of the shared server into the scratch INI
// file (section "Param"). Call it after creating the ScratchFolder.
void pointIniAtFtp();

// The command verbs the server received in the session that stored remoteName.
QStringList ftpSessionCommands(const QString& remoteName, const QString& state = sharedFtpState());
