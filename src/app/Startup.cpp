#include "app/Startup.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/Paths.h"
#include "dialogs/QtTranslations.h"
#include "service/Service.h"
#include "window/ProgramEnd.h"
#include "window/RaiseRequest.h"
#include "window/Screenshots.h"
#include "window/ServiceBinding.h"
#include "window/WindowWarningBox.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLockFile>
#include <QTimer>

// One lock per program folder, kept outside it so that a read-only install still works.
QString singleCopyLockPath(const QString& folder) {
    const QByteArray key =
        QCryptographicHash::hash(QDir(folder).canonicalPath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return joinPath(QDir::tempPath(), executableName() + QStringLiteral("-") +
                                          QString::fromLatin1(key) + QStringLiteral(".lock"));
}

bool prepareProgramFolder(const QString& folder) {
    const bool ready = trapFailure(QStringLiteral("sub_Main"), Record::Report, [&] {
        if (!QDir::setCurrent(folder))
            throw Failure(76, QStringLiteral("Path not found: ") + folder);
        const QString logFolder = joinPath(folder, QStringLiteral("LOG"));
        if (!DirExists(logFolder) && !QDir().mkpath(logFolder))
            throw Failure(75, QStringLiteral("Path/File access error: ") + logFolder);
    });
    if (!ready)
        return false;
    InitGlobal(executableName() + QStringLiteral(".INI"), folder);
    // Read as empty, an unreadable INI file would run every job on default settings.
    const QString problem = iniReadProblem(globals().IniFile);
    if (!problem.isEmpty()) {
        ReportError(QStringLiteral("InitGlobal"), 75,
                    QStringLiteral("Path/File access error: ") + globals().IniFile +
                        QStringLiteral(": ") + problem);
        return false;
    }
    if (restrictToOwner(globals().IniFile))
        WriteLog(QStringLiteral("設定檔含密碼,已改為只限擁有者讀寫:") + globals().IniFile);
    return true;
}

void applyChineseFont(QApplication& app) {
#ifdef Q_OS_WIN
    const QStringList families{QStringLiteral("新細明體"), QStringLiteral("PMingLiU")};
#else
    const QStringList families{QStringLiteral("Noto Sans CJK TC"),
                               QStringLiteral("Noto Serif CJK TC")};
#endif
    const QStringList known = QFontDatabase::families();
    for (const QString& family : families) {
        if (known.contains(family)) {
            QFont font(family, 12);
            app.setFont(font);
            return;
        }
    }
}

int sub_Main(QApplication& app) {
    const QString folder = programFolder();
    const QString lockPath = singleCopyLockPath(folder);
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // Another copy runs: its window comes to the front, this one ends at once.
        askRunningWindowToShow(raiseServerName(lockPath));
        return 0;
    }
    setSingleCopyLock(&lock);

    QApplication::setApplicationDisplayName(QStringLiteral("Kestrun"));
    // Only the main window's close ends the program: closing a warning box while the window
    // lives hidden in the tray must not.
    QApplication::setQuitOnLastWindowClosed(false);
    applyChineseFont(app);
    WindowWarningBox warningBox;
    WarningBox::install(&warningBox);

    if (!prepareProgramFolder(folder)) {
        WarningBox::install(nullptr);
        setSingleCopyLock(nullptr);
        return 1;
    }
    if (!loadQtTranslations())
        WriteLog(QStringLiteral("找不到Qt的繁體中文翻譯檔(qtbase_zh_TW.qm)"));

    fmKestrun window;
    RaiseListener raiseListener(raiseServerName(lockPath), [&window] { window.bringToFront(); });
    Service service(window.Timer1(), window.TimerStart());
    bindService(window, service);
    // Nobody may have to answer a warning of the preparation (an unreadable ItemErr.csv)
    // before the automatic start is armed: the box stays up and the preparation goes on.
    warningBox.setWaitForAnswer(false);
    window.Form_Load();
    warningBox.setWaitForAnswer(true);
    const QString pictures = screenshotFolder();
    if (!pictures.isEmpty())
        QTimer::singleShot(500, &window,
                           [&window, pictures] { takeScreenshots(window, pictures); });
    const int status = app.exec();
    WarningBox::install(nullptr);
    setSingleCopyLock(nullptr);
    return status;
}
