#include "service/Upload.h"

#include "common/DiskSync.h"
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
    makeFolder(QFileInfo(target).absolutePath());
    renameIntoPlace(localPath, target);
}

// "Y" or "N" (any case); empty is "N". Anything else is not a choice the program may guess.
bool readYesNo(const QString& ini, const QString& key, bool& value) {
    const QString text = ReadIni(ini, kSection, key).trimmed().toUpper();
    value = text == QStringLiteral("Y");
    return value || text.isEmpty() || text == QStringLiteral("N");
}

// A stop of the upload before it sends anything: a line in the operator log (and so in the
// text log); when archives wait, they are work left for the next upload.
void stopUpload(const QString& message, bool archivesWait) {
    WriteFGLog(kLogType, message, archivesWait ? Severity::Undone : Severity::Info);
    if (archivesWait)
        noteRunFailure();
}

} // namespace

void SendFile(const QString& sourceFolder, const QString& pattern, const QString& doneFolder) {
    const bool ran = trapFailure(QStringLiteral("SendFile"), Record::Report, [&] {
        const QString source = AddPathSep(sourceFolder, nativeSep());
        // Without the folder nothing can be known to have been sent: never a quiet success.
        if (!DirExists(source)) {
            stopUpload(QStringLiteral("找不到上傳檔案所在的目錄:") + sourceFolder, true);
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
        // An empty file is no archive and is left alone, unless its list names store days: a
        // power cut can leave an archive so, and its days go back to be exported.
        QStringList names;
        for (const QString& name : QDir(source).entryList({pattern}, QDir::Files, QDir::Unsorted))
            if (QFileInfo(source + name).size() > 0 || FileExists(workListOf(source + name)))
                names.append(name);
        if (host.isEmpty()) {
            stopUpload(QStringLiteral("未設定FTP主機IP"), !names.isEmpty());
            return;
        }
        // A mistyped FTPTLS must not send the login and the sales in clear text.
        if (!badKeys.isEmpty()) {
            stopUpload(QStringLiteral("FTP設定值須為Y或N:") + badKeys.join(QLatin1Char(',')),
                       !names.isEmpty());
            return;
        }
        for (const QString& name : names) {
            const QString localPath = source + name;
            QString message; // why the FTP step failed
            const auto notSent = [&] {
                const QString failed = QStringLiteral("傳送檔案失敗，檔名:") + name;
                WriteLog(failed);
                NoteReason(message);
                WriteFGLog(kLogType, failed, Severity::Failure);
                WriteAPLog(executableName(), kAction, failed, localPath);
            };
            // The ERP side's unzipper reads the archive as the check does: a damaged or empty
            // one is never sent, and the store days it held are exported again.
            const QString problem = zipProblem(localPath, nullptr);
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
    if (!ran) {
        WriteFGLog(kLogType, QStringLiteral("上傳作業中斷,未傳送的檔案下次再傳"),
                   Severity::Failure);
        noteRunFailure();
    }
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
