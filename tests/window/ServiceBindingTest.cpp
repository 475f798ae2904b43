#include "PgProgramFolder.h"

#include "TestClock.h"
#include "common/Ini.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "dialogs/Indicator.h"
#include "items/ItemErrList.h"
#include "service/Service.h"
#include "window/ServiceBinding.h"
#include "window/ServiceLamp.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QString lampWords(StatusPage* page) {
    return page->shpLamp()->accessibleName();
}

QStringList logMessages(StatusPage* page) {
    QStringList messages;
    for (int row = 1; row < page->fgSysLog()->rows(); ++row)
        messages.append(page->fgSysLog()->cellText(row, 2));
    return messages;
}

} // namespace

// The window as the program builds it: bound to the service before its preparation runs.
class WindowOnService : public PgProgramFolder {
  protected:
    void prepare() override {
        writeBytes(folder.file(QStringLiteral("ItemErr.csv")),
                   toCp950(QStringLiteral("品名,代碼\r\n雞腿飯,\r\n排骨飯,A01\r\n")));
        window = std::make_unique<fmKestrun>();
        service = std::make_unique<Service>(window->Timer1(), window->TimerStart());
        bindService(*window, *service);
        window->Form_Load();
    }
    void TearDown() override {
        service.reset();
        window.reset();
        ItemErrList::instance().clear();
        PgProgramFolder::TearDown();
    }

    std::unique_ptr<fmKestrun> window;
    std::unique_ptr<Service> service;
};

TEST_F(WindowOnService, ThePageOtherShowsTheSavedMissingItems) {
    auto* grid = window->findChild<Grid*>(QStringLiteral("fgItemErr"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(ItemErrList::instance().rows().size(), 2);
    EXPECT_EQ(ItemErrList::instance().rows()[1].code, QStringLiteral("A01"));
}

TEST_F(WindowOnService, StartAndStopButtonsRunTheServiceAndTheClockShowsTheTime) {
    StatusPage* page = window->statusPage();
    ASSERT_TRUE(page->cmdStart()->isEnabled());
    EXPECT_FALSE(page->cmdStart()->isHidden());
    EXPECT_TRUE(page->cmdStop()->isHidden());

    SettingsPage* settings = window->settingsPage();
    EXPECT_TRUE(settings->cmdDataSource()->isEnabled());
    EXPECT_TRUE(settings->cmdBackupDir()->isEnabled());

    QTest::mouseClick(page->cmdStart(), Qt::LeftButton);
    ASSERT_TRUE(service->isRunning()) << textLog().toStdString();
    EXPECT_TRUE(page->cmdStart()->isHidden());
    EXPECT_FALSE(page->cmdStop()->isHidden());
    // The running service keeps its host and data folder.
    EXPECT_FALSE(settings->cmdDataSource()->isEnabled());
    EXPECT_FALSE(settings->cmdBackupDir()->isEnabled());
    EXPECT_FALSE(window->TimerStart()->isActive()); // the manual start cancels the automatic one
    QTRY_VERIFY_WITH_TIMEOUT(!window->lblMode()->text().isEmpty(), 3000);

    QTest::mouseClick(page->cmdStop(), Qt::LeftButton);
    EXPECT_FALSE(service->isRunning());
    EXPECT_FALSE(page->cmdStart()->isHidden());
    EXPECT_TRUE(page->cmdStop()->isHidden());
    EXPECT_TRUE(settings->cmdDataSource()->isEnabled());
    EXPECT_TRUE(settings->cmdBackupDir()->isEnabled());
}

// The lamp and the status line tell the service's state: a start that failed (red, with the
// server and the reason in place of the 30-second text) heals by itself once the database
// answers (green); a cycle is work (amber), and a pause asked for during it is answered at once
// and taken after it (grey), the focus then on 啟動服務.
TEST_F(WindowOnService, TheLampAndStatusLineTellTheStateAndAFailedStartHeals) {
    StatusPage* page = window->statusPage();
    window->showNormal();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(lampWords(page), QStringLiteral("服務尚未啟動"));
    EXPECT_FALSE(page->shpWait()->hasPauseMark()); // grey, told apart from paused
    EXPECT_EQ(window->elaMsg()->text(), QStringLiteral("本作業30秒後自動啟動"));

    const QString ini = globals().IniFile;
    WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DBPort"), QStringLiteral("1"));
    service->setRetryDelay(300);
    QTest::mouseClick(page->cmdStart(), Qt::LeftButton);
    EXPECT_EQ(lampWords(page), QStringLiteral("服務啟動失敗"));
    EXPECT_EQ(page->shpLamp()->toolTip(), QStringLiteral("服務啟動失敗"));
    EXPECT_TRUE(page->shpError()->isLit());
    EXPECT_FALSE(page->shpGo()->isLit());
    const QString failed = window->elaMsg()->text();
    EXPECT_TRUE(
        failed.startsWith(QStringLiteral("服務啟動失敗:無法連線資料庫,資料庫主機127.0.0.1:1,")))
        << failed.toStdString();
    EXPECT_TRUE(logMessages(page).contains(failed));
    EXPECT_FALSE(page->cmdStart()->isHidden()); // the operator can start it at any time
    screenshot(window.get(), "lamp-start-failed");

    WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DBPort"), QString::number(pgPort()));
    QTRY_VERIFY_WITH_TIMEOUT(service->isRunning(), 30000);
    EXPECT_EQ(lampWords(page), QStringLiteral("服務執行中"));
    EXPECT_TRUE(page->shpGo()->isLit());
    EXPECT_TRUE(window->elaMsg()->text().startsWith(QStringLiteral("服務已啟動...(")));
    screenshot(window.get(), "lamp-running");

    // The cycle, run by the clock's tick at the synchronisation time.
    TestClock clock(QDateTime(QDate(2024, 5, 3), QTime(5, 0)), 5);
    liveSettings().DownLoadTime = QStringLiteral("05:00");
    liveSettings().SendTime = QStringLiteral("06:00");
    QString lampInCycle;
    QString statusAfterPress;
    bool runningAfterPress = false;
    QObject::connect(service.get(), &Service::checkTimeChanged, [&](const QString& text) {
        if (text.isEmpty() || !lampInCycle.isEmpty())
            return;
        lampInCycle = lampWords(page);
        EXPECT_TRUE(page->shpWait()->isLit());
        screenshot(window.get(), "lamp-working");
        page->cmdStop()->setFocus();
        QTest::mouseClick(page->cmdStop(), Qt::LeftButton);
        statusAfterPress = window->elaMsg()->text();
        runningAfterPress = service->isRunning();
    });
    service->Timer1_Timer();
    EXPECT_EQ(lampInCycle, QStringLiteral("作業中"));
    EXPECT_EQ(statusAfterPress, QStringLiteral("作業中,完成後暫停服務"));
    EXPECT_TRUE(runningAfterPress);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(lampWords(page), QStringLiteral("服務已暫停"));
    for (Indicator* lamp : {page->shpGo(), page->shpWait(), page->shpError()})
        EXPECT_FALSE(lamp->isLit());
    EXPECT_TRUE(page->shpWait()->hasPauseMark());
    const QStringList messages = logMessages(page);
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.mid(messages.size() - 2),
              QStringList({QStringLiteral("****本次作業完成****"),
                           QStringLiteral("*** Server ShutDown ***")}));
    EXPECT_FALSE(page->cmdStart()->isHidden());
    EXPECT_EQ(window->focusWidget(), page->cmdStart());
    screenshot(window.get(), "lamp-paused");

    // An operator's job (the window disabled while it runs) is work too.
    window->setEnabled(false);
    EXPECT_EQ(lampWords(page), QStringLiteral("作業中"));
    window->setEnabled(true);
    EXPECT_EQ(lampWords(page), QStringLiteral("服務已暫停"));
}

// 啟動服務 against a port where nothing listens: at once the lamp is amber and the status
// line says "連線中…" while 暫停服務 answers; then the failure, in the operator's words before
// the driver's, with the retry every minute, in the status line (whole in its tooltip) and in
// the operator log, every time the operator tries.
TEST_F(WindowOnService, AStartByHandAgainstAClosedPortSaysAtOnceThatItTriesAndWhyItFailed) {
    StatusPage* page = window->statusPage();
    window->showNormal();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBPort"),
             QStringLiteral("1"));
    QString lampWhileTrying, statusWhileTrying;
    bool amberWhileTrying = false;
    QTimer::singleShot(300, [&] {
        lampWhileTrying = lampWords(page);
        amberWhileTrying = page->shpWait()->isLit() && !page->shpError()->isLit();
        statusWhileTrying = window->elaMsg()->text();
        screenshot(window.get(), "start-trying");
    });
    QTest::mouseClick(page->cmdStart(), Qt::LeftButton);
    EXPECT_EQ(lampWhileTrying, QStringLiteral("連線中"));
    EXPECT_TRUE(amberWhileTrying);
    EXPECT_EQ(statusWhileTrying, QStringLiteral("連線中…"));

    const QString told = window->elaMsg()->text();
    EXPECT_TRUE(told.startsWith(QStringLiteral(
        "服務啟動失敗:無法連線資料庫,資料庫主機127.0.0.1:1,每分鐘自動重試。驅動程式訊息:")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Connection refused")));
    EXPECT_EQ(window->elaMsg()->toolTip(), told);
    EXPECT_EQ(lampWords(page), QStringLiteral("服務啟動失敗"));
    EXPECT_TRUE(page->shpError()->isLit());
    EXPECT_TRUE(service->isRetryPending());
    EXPECT_FALSE(page->cmdStart()->isHidden());
    EXPECT_EQ(logMessages(page).count(told), 1);
    screenshot(window.get(), "start-failed");

    QTest::mouseClick(page->cmdStart(), Qt::LeftButton);
    EXPECT_EQ(logMessages(page).count(told), 2);
    EXPECT_TRUE(textLog().contains(told));
}

// A click on the header imports the waiting menu files: the operator log says which file
// was imported, or that there was none.
TEST_F(WindowOnService, AMenuImportAskedForByAClickSaysWhatItDid) {
    StatusPage* page = window->statusPage();
    liveSettings().OrderDir = data;
    auto* header = window->findChild<QLabel*>(QStringLiteral("lblHead(0)"));
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    const QString none = QStringLiteral("沒有要轉入的菜單檔(WEPITEM*.txt):") + data;
    EXPECT_EQ(window->elaMsg()->text(), none);
    EXPECT_EQ(logMessages(page).value(logMessages(page).size() - 1), none);

    const QString menu = QStringLiteral("A100||雞腿飯||120\r\n");
    writeBytes(data + QStringLiteral("/WEPITEM.txt"),
               QByteArray(reinterpret_cast<const char*>(menu.utf16()), menu.size() * 2));
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(logMessages(page).value(logMessages(page).size() - 1),
              QStringLiteral("菜單檔轉入完成，檔名:WEPITEM.txt"));
    EXPECT_EQ(window->elaMsg()->text(), QStringLiteral("菜單檔轉入完成:1個菜單檔"));

    // A file for a database that is not there: the status line and a box say it failed.
    writeBytes(data + QStringLiteral("/WEPITEM9.txt"),
               QByteArray(reinterpret_cast<const char*>(menu.utf16()), menu.size() * 2));
    QString told;
    whenModal([&](QWidget* box) {
        told = box->findChild<ElasticPanel*>(QStringLiteral("elaMsg"))->text();
        box->close();
    });
    QTest::mouseClick(header, Qt::LeftButton);
    const QString why = QStringLiteral("1個菜單檔中有1個轉入失敗,檔名與原因請看系統狀態頁的訊息");
    EXPECT_EQ(told, QStringLiteral("菜單檔轉入未完成\n") + why);
    EXPECT_EQ(window->elaMsg()->text(), QStringLiteral("菜單檔轉入未完成:") + why);
    EXPECT_TRUE(logMessages(page).contains(
        QStringLiteral("菜單檔轉入失敗，檔名:WEPITEM9.txt，無法連線資料庫:CNTR_9")))
        << logMessages(page).join(u'\n').toStdString();
}

// Paused while idle, the focus goes to 啟動服務, not on to 清除.
TEST_F(WindowOnService, AfterAPauseTheFocusIsOnTheStartButton) {
    StatusPage* page = window->statusPage();
    window->showNormal();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QTest::mouseClick(page->cmdStart(), Qt::LeftButton);
    ASSERT_TRUE(service->isRunning()) << textLog().toStdString();
    page->cmdStop()->setFocus();
    QTest::keyClick(page->cmdStop(), Qt::Key_Space);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(window->focusWidget(), page->cmdStart());
    EXPECT_NE(window->focusWidget(), page->cmdClear());
}
