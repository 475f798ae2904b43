#include "dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool loadQtTranslations() {
    // The texts Qt takes from the system by the language (the types of files in a file
    // dialog) follow the program's, whatever language the workstation is set to.
    QLocale::setDefault(
        QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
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
