#pragma once

#include <QString>

// How a session is secured and how the file is stored, from the INI keys FTPTLS, FTPCAFile
// and FTPTempName.
struct FtpOptions {
    bool tls = false;      // explicit TLS for commands and data, server certificate checked
    QString caFile;        // certificates to trust instead of the system's store
    bool tempName = false; // stored as name + ".part" and renamed once complete
};

// Sends every file of sourceFolder matching pattern to the configured FTP server and moves
// each one that arrived into doneFolder.
void SendFile(const QString& sourceFolder, const QString& pattern, const QString& doneFolder);
// One file; on failure message holds the failed step's text and the result is false.
bool FTP_SendData(const QString& localPath, const QString& remoteName, const QString& host,
                  const QString& user, const QString& password, const QString& remoteDir,
                  QString& message, bool passive, const FtpOptions& options = {});
// One row of xxAPLOG on the head-office connection; an empty remark is left out.
void WriteAPLog(const QString& progID, const QString& actionID, const QString& message,
                const QString& remark = QString());
