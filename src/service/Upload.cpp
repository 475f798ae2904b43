#include "service/Upload.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/ZipCheck.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/TxnBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Param");
const QString kLogType = QStringLiteral("傳送資料");
const QString kAction = QStringLiteral("傳送檔案");

// Puts the archive that arrived into the done folder, replacing an older one of its name.
void moveToDone(const QString& localPath, const QString& target) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw Failure(70, QStringLiteral("Permission denied: ") + target);
    if (!QFile::rename(localPath, target))
        throw Failure(75, QStringLiteral("Path/File access error: ") + localPath);
}

// "Y" or "N" (any case); empty is "N". Anything else is not a choice the program may guess.
bool readYesNo(const QString& ini, const QString& key, bool& value) {
    const QString text = ReadIni(ini, kSection, key).trimmed().toUpper();
    value = text == QStringLiteral("Y");
    return value || text.isEmpty() || text == QStringLiteral("N");
}

} // namespace

void SendFile(const QString& sourceFolder, const QString& pattern, const QString& doneFolder) {
    const bool ran = trapFailure(QStringLiteral("SendFile"), Record::Report, [&] {
        const QString source = AddPathSep(sourceFolder, nativeSep());
        if (!DirExists(source)) {
            WriteLog(QStringLiteral("找不到上傳檔案所在的目錄:") + sourceFolder);
            return;
        }
        const QString ini = globals().IniFile;
        const QString host = ReadIni(ini, kSection, QStringLiteral("FTPRoot"));
        const QString user = ReadIni(ini, kSection, QStringLiteral("LoginUser"));
        const QString password = ReadIni(ini, kSection, QStringLiteral("LoginPWD"));
        const QString remoteDir = ReadIni(ini, kSection, QStringLiteral("RemoteDir"));
        FtpOptions options;
        options.caFile = ReadIni(ini, kSection, QStringLiteral("FTPCAFile"));
        QStringList badKeys;
        if (!readYesNo(ini, QStringLiteral("FTPTLS"), options.tls))
            badKeys.append(QStringLiteral("FTPTLS"));
        if (!readYesNo(ini, QStringLiteral("FTPTempName"), options.tempName))
            badKeys.append(QStringLiteral("FTPTempName"));
        QStringList names;
        for (const QString& name : QDir(source).entryList({pattern}, QDir::Files, QDir::Unsorted))
            if (QFileInfo(source + name).size() > 0)
                names.append(name);
        if (host.isEmpty()) {
            WriteLog(QStringLiteral("未設定FTP主機IP"));
            if (!names.isEmpty())
                noteRunFailure();
            return;
        }
        // A mistyped FTPTLS must not send the login and the sales in clear text.
        if (!badKeys.isEmpty()) {
            WriteLog(QStringLiteral("FTP設定值須為Y或N:") + badKeys.join(QLatin1Char(',')));
            if (!names.isEmpty())
                noteRunFailure();
            return;
        }
        for (const QString& name : names) {
            const QString localPath = source + name;
            const auto notSent = [&] {
                const QString failed = QStringLiteral("傳送檔案失敗，檔名:") + name;
                WriteLog(failed);
                WriteFGLog(kLogType, failed);
                WriteAPLog(executableName(), kAction, failed, localPath);
            };
            // The ERP side's unzipper reads the archive as the check does: a damaged one is
            // never sent, and the store days it held are exported again.
            const QString problem = zipProblem(localPath, nullptr);
            QString message;
            if (!problem.isEmpty()) {
                setArchiveAside(localPath, problem, redoPackedDays);
                notSent();
            } else if (FTP_SendData(localPath, name, host, user, password, remoteDir, message,
                                    false, options)) {
                moveToDone(localPath, AddPathSep(doneFolder, nativeSep()) + name);
                QFile::remove(workListOf(localPath));
                const QString done = QStringLiteral("傳送檔案成功，檔名:") + name;
                WriteFGLog(kLogType, done);
                WriteAPLog(executableName(), kAction, done, localPath);
            } else {
                notSent();
                noteRunFailure();
            }
            letEventsRun();
        }
    });
    // The archives not yet sent wait for the next upload time.
    if (!ran)
        noteRunFailure();
}

void WriteAPLog(const QString& progID, const QString& actionID, const QString& message,
                const QString& remark) {
    trapFailure(QStringLiteral("WriteAPLog"), Record::Log, [&] {
        const QString comma = QStringLiteral(", ");
        QString sql = QStringLiteral("INSERT INTO xxAPLOG ( ") + QStringLiteral(" UserID, ") +
                      QStringLiteral(" LoginWS, ") + QStringLiteral(" ProgID, ") +
                      QStringLiteral(" ActionID, ") + QStringLiteral(" LogMsg, ");
        if (!remark.isEmpty())
            sql += QStringLiteral(" Remark, ");
        sql += QStringLiteral(" FileDate ") + QStringLiteral(" ) VALUES ( ");
        sql += SqlQuote(globals().UserID) + comma + SqlQuote(globals().ComputerName.left(20)) +
               comma + SqlQuote(progID) + comma + SqlQuote(actionID) + comma + SqlQuote(message) +
               comma;
        if (!remark.isEmpty())
            sql += SqlQuote(remark) + comma;
        sql += dialect().NowFunc + QStringLiteral(") ");
        headOffice().execute(sql);
    });
}
