/*
 * Builds the paths of the stores' day logs: the day folder lies under the data folder's LOG folder
 * or else the program folder, and a store's file in it is matched by exact name first, then in any
 * letter case.
 */
#include "service/DayLog.h"

#include "common/Globals.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"

#include <QDir>

QString dayLogFolder(const QDate& day) {
    QString base = joinPath(liveSettings().OrderDir, QStringLiteral("LOG"));
    // Checked on each call, so a LOG folder made later is used from then on.
    if (!DirExists(base))
        base = programFolder();
    return joinPath(base, day.toString(QStringLiteral("yyyyMMdd")));
}

QString dayLogFile(const QDate& day, const QString& storeID) {
    if (storeID.contains(u'/') || storeID.contains(u'\\') || storeID.contains(QStringLiteral("..")))
        return QString();
    const QString folder = dayLogFolder(day);
    const QString name =
        storeID + u'_' + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
    const QString exact = joinPath(folder, name);
    if (FileExists(exact))
        return exact;
    // Compared by hand: a name filter would read "*" or "?" in a store identifier as wildcards.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString& file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return joinPath(folder, file);
    return exact;
}
