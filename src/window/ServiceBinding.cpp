#include "window/ServiceBinding.h"

#include "window/InvoicePage.h"
#include "window/ItemErrPage.h"
#include "window/SettingsPage.h"
#include "window/OperatorTools.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"
#include "dialogs/Indicator.h"
#include "items/ItemErrList.h"
#include "items/MenuImport.h"
#include "service/Service.h"

#include <QApplication>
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
    page->cmdStop()->setVisible(running);
    page->cmdStart()->setVisible(!running);
    page->shpGo()->hide();
    page->shpWait()->hide();
    page->shpError()->show();
    if (running)
        window.tabPage()->setCurrentIndex(0);
}

} // namespace

void bindService(fmKestrun& window, Service& service) {
    StatusPage* page = window.statusPage();
    page->cmdStart()->setEnabled(true);
    page->cmdStop()->setEnabled(true);
    QObject::connect(page->cmdStart(), &QPushButton::clicked, &service, &Service::cmdStart_Click);
    QObject::connect(page->cmdStop(), &QPushButton::clicked, &service, &Service::cmdStop_Click);
    window.invoicePage()->setService(&service);
    new OperatorTools(window, service);

    QObject::connect(&window, &fmKestrun::serviceStartRequested, &service,
                     &Service::TimerStart_Timer);
    QObject::connect(&window, &fmKestrun::offLineModeRequested, &service,
                     &Service::SetOffLineMode);
    QObject::connect(&window, &fmKestrun::menuImportRequested, &service, [] { ImprotMenu(); });
    QObject::connect(&window, &fmKestrun::itemErrListRequested, &window, [&window] {
        window.setItemErrPage(new ItemErrPage);
        LoadItemErr();
    });

    QObject::connect(&service, &Service::clockTextChanged, window.lblMode(), &QLabel::setText);
    QObject::connect(&service, &Service::modeChanged, &window,
                     [&window](bool running) { showMode(window, running); });
    QObject::connect(&service, &Service::checkTimeChanged, page->txtCheckTime(),
                     &QLineEdit::setText);
    QObject::connect(&service, &Service::lastCheckTimeChanged, page->txtLastCheckTime(),
                     &QLineEdit::setText);
    QObject::connect(&service, &Service::programEndRequested, &window,
                     [] { QApplication::exit(1); });
}
