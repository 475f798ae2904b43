#include "common/LastCheckTime.h"

#include "common/Globals.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("LastCheckTime");

} // namespace

QString readLastCheckTime() {
    QSettings settings(QStringLiteral("Tallway"), executableName());
    return settings.value(kKey).toString();
}

void saveLastCheckTime(const QString& text) {
    QSettings settings(QStringLiteral("Tallway"), executableName());
    settings.setValue(kKey, text);
    settings.sync();
}
