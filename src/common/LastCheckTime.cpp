/*
 * Keeps one text value under the key LastCheckTime in QSettings. The store is scoped by a fixed
 * organisation name and by the executable's name, so each executable name keeps its own value.
 */
#include "common/LastCheckTime.h"

#include "common/Globals.h"

#include <QSettings>

namespace {
const QString kKey = QStringLiteral("LastCheckTime");
}

QString readLastCheckTime() {
    // A new QSettings is opened on every call; a missing key reads as empty text.
    return QSettings(QStringLiteral("Tallway"), executableName()).value(kKey).toString();
}

void writeLastCheckTime(const QString& text) {
    QSettings(QStringLiteral("Tallway"), executableName()).setValue(kKey, text);
}
