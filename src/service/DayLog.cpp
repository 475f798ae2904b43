#include "service/DayLog.h"

#include "common/Globals.h"
#include "common/Paths.h"
#include "common/ServiceSettings.h"

#include <QDir>

QString dayLogFile(const QDate& day, const QString& storeID) {
    if (storeID.contains(u'/') || storeID.contains(u'\\') || storeID.contains(QStringLiteral("..")))
        return QString();
    QString base = joinPath(liveSettings().OrderDir, QStringLiteral("LOG"));
    if (!DirExists(base))
        base = programFolder();
    const QString dayText = day.toString(QStringLiteral("yyyyMMdd"));
    const QString folder = joinPath(base, dayText);
    const QString name = storeID + u'_' + dayText + QStringLiteral(".txt");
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
