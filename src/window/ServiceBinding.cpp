/*
 * Joins the service and the window in both directions. Buttons and the window's request signals
 * call the service's slots; the service's signals drive the clock label, the running or stopped
 * mode, the lamp and the two check-time fields. OperatorJobWatch turns the window's disabling and
 * re-enabling around an operator job into one beginWork and one endWork on the service, so the
 * lamp shows that job as work. The tools and the watch are parented to the window, which owns
 * them.
 */
#include "window/ServiceBinding.h"

#include "common/JobOutcome.h"
#include "common/OperatorLog.h"
#include "common/ServiceSettings.h"
#include "dialogs/Indicator.h"
#include "dialogs/OperatorJob.h"
#include "items/ItemErrList.h"
#include "items/MenuImport.h"
#include "service/Service.h"
#include "window/InvoicePage.h"
#include "window/ItemErrPage.h"
#include "window/OperatorTools.h"
#include "window/ServiceLamp.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Running or stopped mode as the window shows it. A running service keeps its host and
// data folder: their buttons are off until it stops.
void showMode(fmKestrun& window, bool running) {
    window.settingsPage()->cmdDataSource()->setEnabled(!running);
    window.settingsPage()->cmdBackupDir()->setEnabled(!running);
    StatusPage* page = window.statusPage();
    // After a pause the focus goes to the start button, not on to the next one (清除).
    const bool stopHadFocus = window.focusWidget() == page->cmdStop();
    page->cmdStop()->setVisible(running);
    page->cmdStart()->setVisible(!running);
    if (!running && stopHadFocus)
        page->cmdStart()->setFocus();
    // A running service brings the first page (the status page) to the front.
    if (running)
        window.tabPage()->setCurrentIndex(0);
}

// Looks the state up in the table: lit names the lamp to light or nullptr for none, words become
// the lamp's accessible name and tooltip; a state absent from the table leaves the lamp as it was.
void showLamp(StatusPage& page, Service::State state) {
    const struct {
        Service::State state;
        Indicator* lit;
        const char* words;
    } lamps[] = {
        {Service::State::NotStarted, nullptr, "服務尚未啟動"},
        {Service::State::Starting, page.shpWait(), "連線中"},
        {Service::State::Running, page.shpGo(), "服務執行中"},
        {Service::State::Working, page.shpWait(), "作業中"},
        {Service::State::Paused, nullptr, "服務已暫停"},
        {Service::State::StartFailed, page.shpError(), "服務啟動失敗"},
    };
    // Only Paused passes true, so only that state puts the pause mark on the amber lamp while none
    // is lit, unlike NotStarted.
    for (const auto& lamp : lamps)
        if (lamp.state == state)
            page.shpLamp()->showState(lamp.lit, QString::fromUtf8(lamp.words),
                                      state == Service::State::Paused);
}

// The operator's jobs disable the window while they run (BusyWindow): the lamp shows them as
// work of the service.
class OperatorJobWatch : public QObject {
  public:
    OperatorJobWatch(QWidget& window, Service& service) : QObject(&window), m_service(service) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            // The window's EnabledChange is the signal: disabled means an operator job is running.
            const bool busy = !static_cast<QWidget*>(watched)->isEnabled();
            // m_busy remembers the last state told, so repeated EnabledChange events with the same
            // state never call beginWork or endWork twice in a row.
            if (busy != m_busy) {
                m_busy = busy;
                busy ? m_service.beginWork() : m_service.endWork();
            }
        }
        return false;
    }

  private:
    Service& m_service;
    bool m_busy = false;
};

// What the operator reads after a menu import asked for by a click: no file is an answer too.
JobOutcome menuImportOutcome(const MenuImportCount& count) {
    // No file found is not a failure: the message names the order folder and is also written to
    // the operator log.
    if (count.found == 0) {
        const QString message =
            QStringLiteral("沒有要轉入的菜單檔(WEPITEM*.txt):") + liveSettings().OrderDir;
        WriteFGLog(QStringLiteral("系統"), message);
        return {message};
    }
    const QString files = QString::number(count.found) + QStringLiteral("個菜單檔");
    if (count.imported == count.found)
        return {QStringLiteral("菜單檔轉入完成:") + files};
    // For example found 3 and imported 1 gives "3個菜單檔中有2個轉入失敗,..." reported through failedJob.
    return failedJob(QStringLiteral("菜單檔轉入未完成"),
                     files + QStringLiteral("中有") +
                         QString::number(count.found - count.imported) +
                         QStringLiteral("個轉入失敗,檔名與原因請看系統狀態頁的訊息"));
}

} // namespace

void bindService(fmKestrun& window, Service& service) {
    StatusPage* page = window.statusPage();
    page->cmdStart()->setEnabled(true);
    page->cmdStop()->setEnabled(true);
    QObject::connect(page->cmdStart(), &QPushButton::clicked, &service, &Service::cmdStart_Click);
    QObject::connect(page->cmdStop(), &QPushButton::clicked, &service, &Service::cmdStop_Click);
    window.invoicePage()->setService(&service);
    // Parented to the window by its constructor, so it lives as long as the window; its
    // constructor also enables the tool buttons.
    new OperatorTools(window, service);

    QObject::connect(&window, &fmKestrun::serviceStartRequested, &service,
                     &Service::TimerStart_Timer);
    QObject::connect(&window, &fmKestrun::offLineModeRequested, &service, &Service::SetOffLineMode);
    // The import runs as an operator job named ImprotMenu, so failures are caught and reported
    // under that name.
    QObject::connect(&window, &fmKestrun::menuImportRequested, &service, [] {
        runOperatorJob(QStringLiteral("ImprotMenu"), QStringLiteral("菜單檔轉入失敗"),
                       [] { showJobOutcome(menuImportOutcome(ImprotMenu())); });
    });
    // The receiver is the window itself, so the captured reference is never used after the window
    // is gone.
    QObject::connect(&window, &fmKestrun::itemErrListRequested, &window, [&window] {
        window.setItemErrPage(new ItemErrPage);
        LoadItemErr();
    });

    QObject::connect(&service, &Service::clockTextChanged, window.lblMode(), &QLabel::setText);
    QObject::connect(&service, &Service::modeChanged, &window,
                     [&window](bool running) { showMode(window, running); });
    QObject::connect(&service, &Service::stateChanged, page,
                     [page](Service::State state) { showLamp(*page, state); });
    // Shows the service's present state now; stateChanged only reports later changes.
    showLamp(*page, service.state());
    new OperatorJobWatch(window, service);
    QObject::connect(&service, &Service::checkTimeChanged, page->txtCheckTime(),
                     &QLineEdit::setText);
    QObject::connect(&service, &Service::lastCheckTimeChanged, page->txtLastCheckTime(),
                     &QLineEdit::setText);
    // Exit code 1 ends the main event loop with a non-zero result.
    QObject::connect(&service, &Service::programEndRequested, &window,
                     [] { QApplication::exit(1); });
}
