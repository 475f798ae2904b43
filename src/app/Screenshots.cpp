/*
 * Saves a PNG of each tab of the main window and of the two number-pad dialogs into the given
 * folder, then quits the application. Each tab is grabbed after pending events have run, so the
 * newly selected page is painted.
 */
#include "app/Screenshots.h"

#include "app/fmKestrun.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmNumKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>

namespace {

void save(QWidget& widget, const QString& folder, const QString& name) {
    widget.adjustSize();
    widget.grab().save(joinPath(folder, name + QStringLiteral(".png")));
}

} // namespace

QString screenshotFolder() {
    return qEnvironmentVariable("KESTRUN_SCREENSHOTS");
}

void takeScreenshots(fmKestrun& window, const QString& folder) {
    QDir().mkpath(folder);
    window.showNormal();
    QTabWidget* tabs = window.tabPage();
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        letEventsRun();
        // Files are numbered from 1: tab index 0 becomes page1.png, index 2 becomes page3.png.
        window.grab().save(joinPath(folder, QStringLiteral("page%1.png").arg(i + 1)));
    }
    tabs->setCurrentIndex(0);
    save(frmNumKey::instance(), folder, QStringLiteral("frmNumKey"));
    save(frmANumKey::instance(), folder, QStringLiteral("frmANumKey"));
    QCoreApplication::quit();
}
