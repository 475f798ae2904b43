/*
 * Saves pictures of the prepared window and of the program's dialogs into a folder, then ends the
 * program. takeScreenshots walks every tab and grabs the two keypads directly. Each dialog call
 * blocks until its window closes, so saveNextModal arms a timer before the call: the timer fires
 * inside that window's own event loop, grabs the active modal widget and closes it, which lets the
 * call return. A small item-code file with a bad line is written into the program folder so that
 * both the import's file dialog and its error answer have something to show.
 */
#include "window/Screenshots.h"

#include "common/Globals.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSure.h"
#include "items/ItemCodes.h"
#include "window/OperatorTools.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// Sets the widget to its size hint first, since a keypad that was never shown may have no size to
// grab.
void save(QWidget& widget, const QString& folder, const QString& name) {
    widget.adjustSize();
    widget.grab().save(joinPath(folder, name + QStringLiteral(".png")));
}

// Saves the modal window that the next call opens, then closes it.
void saveNextModal(const QString& folder, const QString& name) {
    // Armed before the blocking call, the single shot runs 400 ms later inside the dialog's loop;
    // when no modal window is up by then, nothing is saved or closed.
    QTimer::singleShot(400, [folder, name] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->grab().save(joinPath(folder, name + QStringLiteral(".png")));
            modal->close();
        }
    });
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
        // Lets the switched page lay itself out and paint before the whole window is grabbed.
        letEventsRun();
        window.grab().save(joinPath(folder, QStringLiteral("page%1.png").arg(i + 1)));
    }
    tabs->setCurrentIndex(0);
    save(frmNumKey::instance(), folder, QStringLiteral("frmNumKey"));
    save(frmANumKey::instance(), folder, QStringLiteral("frmANumKey"));
    saveNextModal(folder, QStringLiteral("frmFgDate"));
    frmFgDate::PickDate(QDate::currentDate());
    saveNextModal(folder, QStringLiteral("frmMsg"));
    frmMsg::ShowMsg(QStringLiteral("找不到您所設定的資料夾"), 10);
    saveNextModal(folder, QStringLiteral("frmSure"));
    frmSure::SHOWMSG(QStringLiteral("請先暫停服務"), QStringLiteral("訊息視窗"),
                     QStringLiteral("Y"));

    // The import's file dialog on the program folder, with a file of item codes in it.
    const QString badFile = joinPath(programFolder(), QStringLiteral("單品代碼.csv"));
    // Replace starts the file anew; its third line has no comma, which gives the later import call
    // a problem to report.
    TextFile codes(badFile, TextFile::Replace);
    for (const QString& line : {QStringLiteral("品名,代碼"), QStringLiteral("雞腿飯,A01"),
                                QStringLiteral("壞行沒有逗號")})
        codes.writeLine(line);
    codes.close();
    saveNextModal(folder, QStringLiteral("dlgFile"));
    chooseImportFile(&window);
    saveNextModal(folder, QStringLiteral("SelectDir"));
    SelectDir(&window, window.settingsPage()->txtDir());
    // What the import says of a file with a bad line.
    QString problem;
    ImportItemData(badFile, &problem);
    saveNextModal(folder, QStringLiteral("import-error"));
    frmSure::SHOWMSG(QStringLiteral("處理失敗\n") + badFile + u'\n' + problem,
                     QStringLiteral("訊息視窗"), QStringLiteral("N"));

    // A start by hand that cannot reach the database, as the operator sees it.
    window.TimerStart()->stop();
    window.statusPage()->cmdStart()->click();
    letEventsRun();
    window.grab().save(joinPath(folder, QStringLiteral("start-failed.png")));
    // Ends the event loop once this returns, so the program stops after the last picture.
    QCoreApplication::quit();
}
