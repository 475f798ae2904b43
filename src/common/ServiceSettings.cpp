/*
 * Holds the one process-wide settings object, and a default data folder that outside Windows lies
 * under the user's home.
 */
#include "common/ServiceSettings.h"

#include "common/Paths.h"

#include <QDir>

ServiceSettings& liveSettings() {
    static ServiceSettings settings;
    return settings;
}

QString defaultOrderDir() {
#ifdef Q_OS_WIN
    return QStringLiteral("D:\\FTPDir\\StoreDD");
#else
    return QDir::toNativeSeparators(joinPath(QDir::homePath(), QStringLiteral("FTPDir/StoreDD")));
#endif
}

