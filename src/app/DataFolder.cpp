/*
 * Makes sure the data folder named by the live settings exists, creating it when missing, and
 * reports a failure both in the operator log and on standard error.
 */
#include "app/DataFolder.h"

#include "app/HeadlessLog.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"

#include <QDir>
#include <QFileInfo>

bool prepareDataFolder() {
    const QString folder = liveSettings().OrderDir;
    if (DirExists(folder))
        return true;
    QString problem;
    // A path that exists but is not a directory is refused, never replaced; mkpath also creates
    // any missing parent folders.
    if (QFileInfo::exists(folder))
        problem = QStringLiteral("is not a folder");
    else if (!QDir().mkpath(folder))
        problem = QStringLiteral("cannot be created");
    if (problem.isEmpty()) {
        WriteFGLog(QStringLiteral("系統"), QStringLiteral("已建立資料目錄(OrderDir):") + folder);
        return true;
    }
    WriteFGLog(QStringLiteral("系統錯誤"), QStringLiteral("資料目錄(OrderDir)無法使用:") + folder);
    HeadlessLog::print(stderr,
                       QStringLiteral("The data folder (OrderDir) ") + folder + u' ' + problem,
                       Severity::Failure);
    return false;
}
