#include "PgProgramFolder.h"

#include "window/ServiceBinding.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/fmKestrun.h"
#include "dialogs/Grid.h"
#include "items/ItemErrList.h"
#include "service/Service.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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
