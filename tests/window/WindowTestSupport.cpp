/*
 * Points KESTRUN_HOME and the per-user settings store at a scratch folder while a test runs, and
 * lists an INI file's key names in file order.
 */
#include "WindowTestSupport.h"

#include "common/Cp950.h"

#include <QSettings>

ProgramFolder::ProgramFolder() : m_oldHome(qgetenv("KESTRUN_HOME")) {
    qputenv("KESTRUN_HOME", path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path());
}

ProgramFolder::~ProgramFolder() {
    qputenv("KESTRUN_HOME", m_oldHome);
}

QStringList iniKeys(const QString& iniFile) {
    QStringList keys;
    for (const QByteArray& line : readBytes(iniFile).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Skips lines with no '=' or with '=' first; key lines from every section are kept.
        if (eq > 0)
            keys << fromCp950(line.left(eq)).trimmed();
    }
    return keys;
}
