#include "dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool loadQtTranslations() {
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    // Qt's own folder, or "translations" beside the executable where an install carries them.
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/translations")};
    for (const QString& folder : folders) {
        if (loaded->load(QStringLiteral("qtbase_zh_TW"), folder)) {
            QCoreApplication::installTranslator(loaded);
            translator = loaded;
            return true;
        }
    }
    delete loaded;
    return false;
}
