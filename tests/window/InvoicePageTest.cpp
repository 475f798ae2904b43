/*
 * Tests the invoice page against a PostgreSQL head office and one store database, with the window
 * bound to a paused service. prepare fills the databases, connects the head office, builds the
 * window and service and points the settings at the data folder. It then stops the service so the
 * page's buttons may act. whenShown and answerMessage answer the next modal window through a
 * shared alive flag, so answers left pending after a test ends do nothing. Each test sets stores
 * and dates, presses a page button and checks the message, the status line, the newest
 * operator-log row and the files in the data folder.
 */
#include "PgProgramFolder.h"

#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "dialogs/frmFgDate.h"
#include "items/ItemErrList.h"
#include "service/Service.h"
#include "window/InvoicePage.h"
#include "window/ServiceBinding.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/WindowWarningBox.h"
#include "window/fmKestrun.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The window bound to a paused service, a head-office database with two stores and the
// invoices of the first.
class InvoicePageTest : public PgProgramFolder {
  protected:
    // The name given to PgProgramFolder identifies this test's head-office database.
    InvoicePageTest() : PgProgramFolder(QStringLiteral("KINVPAGE")) {}

    // The store database holds the company number the two stores point to. It has one invoice
    // dated 2024-01-05 and a head number in xxparam, which the export needs.
    void prepare() override {
        recreateDatabase(QStringLiteral("KINVPAGE_S1"));
        cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                            "('A001', 'KINVPAGE_S1', '1', 1), ('A002', 'KINVPAGE_S1', '2', 2)"));
        psql(QStringLiteral("KINVPAGE_S1"),
             QStringLiteral("insert into xxparam values ('INVHEAD1', '12345678');"
                            "insert into invoice (invno, opdate, invmonth, posid, checkno, invamt,"
                            " delmark) values "
                            "('AB00000001', '2024-01-05', '202401', '01', 'C1', 100, '')"));
        // The head office is connected before the window is built, since the store window reads
        // its store list from there.
        ASSERT_TRUE(ConnectServer(headOfficeDb(), headOffice()));
        window = std::make_unique<fmKestrun>();
        // The service is given the window's timers and bound to the window, so the page consults
        // this service before acting.
        service = std::make_unique<Service>(window->Timer1(), window->TimerStart());
        bindService(*window, *service);
        // The settings page starts out empty: the server and data folder as InitParam sets them.
        pointIniAtPg();
        window->settingsPage()->showSetting(window->settingsPage()->txtDir(), data);
        window->show();
        page = window->invoicePage();
        // Stopping the service is what lets the page's buttons run: with the service running they
        // only answer that it must be paused.
        service->cmdStop_Click();
    }
    // alive goes false first, so answers still waiting on a modal do nothing. The service goes
    // before the window whose timers it was given, and the item list singleton is cleared for the
    // next test.
    void TearDown() override {
        *alive = false;
        service.reset();
        window.reset();
        ItemErrList::instance().clear();
        PgProgramFolder::TearDown();
    }

    // Answers the next modal window with answer, unless the test is over by then.
    void whenShown(const std::function<void(QWidget*)>& answer) {
        // The shared flag is copied into the closure, so it stays readable after the fixture is
        // gone.
        whenModal([answer, alive = alive](QWidget* modal) {
            if (*alive)
                answer(modal);
        });
    }
    // What the message window showed, and whether the main window was disabled meanwhile.
    void answerMessage() {
        // The state is recorded while the box is still open, so windowDisabled tells whether the
        // main window was disabled during the message. Clicking OK then closes the box.
        whenShown([this](QWidget* box) {
            messageTitle = box->windowTitle();
            message = box->findChild<ElasticPanel*>(QStringLiteral("elaMsg"))->text();
            windowDisabled = !window->isEnabled();
            QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("cmdOK")),
                              Qt::LeftButton);
        });
    }
    void press(const char* name) {
        auto* button = page->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void setStores(const QStringList& stores) {
        // One row leaves only the header, so rows() == 1 means no store is listed.
        page->fgStore()->setRows(1);
        for (const QString& store : stores)
            page->fgStore()->appendRow(store);
    }
    QString statusLine() const { return window->elaMsg()->text(); }
    // "type|message" of the newest operator-log entry.
    QString lastLogEntry() const {
        Grid* log = window->statusPage()->fgSysLog();
        const int row = log->rows() - 1;
        // The row count includes the header, so a count of one means no entry yet; column 1 holds
        // the type and column 2 the message.
        return row < 1 ? QString() : log->cellText(row, 1) + u'|' + log->cellText(row, 2);
    }

    std::unique_ptr<fmKestrun> window;
    std::unique_ptr<Service> service;
    InvoicePage* page = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    QString message;
    QString messageTitle;
    bool windowDisabled = false;
};

// Clicks the cell of grid whose text is text; false when there is none.
bool clickCell(Grid* grid, int col, const QString& text) {
    for (int row = 1; row < grid->rows(); ++row) {
        if (grid->cellText(row, col) != text)
            continue;
        // Grid rows count the header rows but model rows do not, so the model index subtracts
        // headerRows before the cell is located and clicked at its centre.
        const QRect cell = grid->visualRect(grid->model()->index(row - grid->headerRows(), col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return true;
    }
    return false;
}

// Presses name in window when window is still open (a pick that did not close it).
void pressIfOpen(QWidget* window, const char* name) {
    // A pick may already have closed the window, and clicking a button of a hidden window would
    // not reach it.
    if (window->isVisible())
        QTest::mouseClick(window->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}

TEST_F(InvoicePageTest, TheStoreListIsFilledThroughTheStoreWindow) {
    setStores({QStringLiteral("OLD")});
    // Cancelling the store window clears the old list rather than keeping OLD.
    whenShown([](QWidget* stores) { pressIfOpen(stores, "cmdCancel"); });
    press("cmdSelectStore");
    EXPECT_EQ(page->fgStore()->rows(), 1); // a cancelled choice leaves the list empty

    QString shown;
    whenShown([&shown](QWidget* stores) {
        shown = stores->objectName();
        auto* list = stores->findChild<Grid*>(QStringLiteral("fgList"));
        // The two stores are picked in reverse order, but the list comes back in the store
        // window's order.
        clickCell(list, 1, QStringLiteral("A002"));
        clickCell(list, 1, QStringLiteral("A001"));
        pressIfOpen(stores, "cmdOK");
        pressIfOpen(stores, "cmdCancel");
    });
    press("cmdSelectStore");
    EXPECT_EQ(shown, QStringLiteral("fmStoreDisp"));
    ASSERT_EQ(page->fgStore()->rows(), 3);
    EXPECT_EQ(page->fgStore()->cellText(1, 0), QStringLiteral("A001")); // in list order
    EXPECT_EQ(page->fgStore()->cellText(2, 0), QStringLiteral("A002"));
}

TEST_F(InvoicePageTest, ADoubleClickOnADateFieldPicksTheDate) {
    page->txtInvDateE()->setText(QStringLiteral("2024/01/31"));
    QString shown;
    whenShown([&shown](QWidget* picker) {
        shown = picker->objectName();
        // Day 15 sits in one of the seven weekday columns, so each column is tried until a click
        // lands on it.
        for (int col = 0; col < 7; ++col)
            if (clickCell(picker->findChild<Grid*>(QStringLiteral("fgCal")), col,
                          QStringLiteral("15")))
                break;
        pressIfOpen(picker, "cmdExit");
    });
    QTest::mouseDClick(page->txtInvDateB(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("frmFgDate"));
    // The start field takes the picked date's display text, the picker keeps the date with day 15,
    // and the end field is left as it was.
    EXPECT_EQ(page->txtInvDateB()->text(), frmFgDate::DATEPICKED());
    EXPECT_EQ(frmFgDate::datePicked().day(), 15);
    EXPECT_EQ(page->txtInvDateE()->text(), QStringLiteral("2024/01/31"));
}

TEST_F(InvoicePageTest, APickedDateCountsThoughItsDisplayFormHasNoDay) {
    // With this display form the fields show only year and month. The export must still use the
    // picked dates, which hold no invoice of this store, so it finishes with the no-match message.
    globals().Calendar = QStringLiteral("YYYY/MM");
    for (QLineEdit* field : {page->txtInvDateB(), page->txtInvDateE()}) {
        whenShown([](QWidget* picker) {
            for (int col = 0; col < 7; ++col)
                if (clickCell(picker->findChild<Grid*>(QStringLiteral("fgCal")), col,
                              QStringLiteral("15")))
                    break;
            pressIfOpen(picker, "cmdExit");
        });
        QTest::mouseDClick(field, Qt::LeftButton);
        ASSERT_EQ(field->text().size(), 7) << field->text().toStdString(); // "YYYY/MM"
    }
    setStores({QStringLiteral("A001")});
    answerMessage();
    press("cmdExportInv");
    EXPECT_EQ(message, QStringLiteral("發票檔已轉出!!\n沒有符合的發票,未寫入檔案"));
}

TEST_F(InvoicePageTest, TheExportDisablesTheWindowAndEndsWithItsMessage) {
    setStores({QStringLiteral("A001")});
    page->txtInvDateB()->setText(QStringLiteral("2024/01/01"));
    page->txtInvDateE()->setText(QStringLiteral("2024/01/31"));
    answerMessage();
    press("cmdExportInv");
    // Where the files went, in the closing message and the operator log.
    EXPECT_EQ(message, QStringLiteral("發票檔已轉出!!\n共1個檔案,存放在\n") + data);
    EXPECT_EQ(lastLogEntry(), QStringLiteral("發票轉出|發票檔已轉出:1個檔案在") + data);
    EXPECT_EQ(messageTitle, QStringLiteral("訊息視窗"));
    // The window was disabled while the closing message showed and is enabled again afterwards.
    EXPECT_TRUE(windowDisabled);
    EXPECT_TRUE(window->isEnabled());
    // The file name carries the head number stored in xxparam.
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/11301_12345678pos2.01")));
    EXPECT_EQ(page->fgStore()->rows(), 2); // the stores stay for the next export
}

TEST_F(InvoicePageTest, TheExportRefusesDatesThatAreMissingNoDatesOrReversed) {
    setStores({QStringLiteral("A001")});
    const struct {
        const char* from;
        const char* to;
        const char* status;
    } cases[] = {
        {"", "2024/01/31", "一定要輸入發票開立日期"},
        {"2024/01/01", "2024/13/01", "一定要輸入發票開立日期"},
        {"上個月", "2024/01/31", "一定要輸入發票開立日期"},
        {"2024/02/01", "2024/01/31", "發票開立日期錯誤-起日小於迄日"},
    };
    for (const auto& c : cases) {
        page->txtInvDateB()->setText(QString::fromUtf8(c.from));
        page->txtInvDateE()->setText(QString::fromUtf8(c.to));
        press("cmdExportInv");
        EXPECT_EQ(statusLine(), QString::fromUtf8(c.status)) << c.from << " " << c.to;
    }
    // The end date still holds 2024/01/31 from the last case, so setting the start date makes both
    // dates valid and the empty store list is the check that fails.
    setStores({});
    page->txtInvDateB()->setText(QStringLiteral("2024/01/01"));
    press("cmdExportInv");
    EXPECT_EQ(statusLine(), QStringLiteral("請先選擇要轉出的分店"));
    // None of the refused exports wrote a file.
    EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
}

TEST_F(InvoicePageTest, AStopAtAStoreShowsItsReasonAndNoClosingMessage) {
    // Blanking the head number makes the export stop at the first store, with the reason on the
    // status line and in the log, and no message box.
    psql(QStringLiteral("KINVPAGE_S1"), QStringLiteral("update xxparam set paramvalue = ''"));
    setStores({QStringLiteral("A001")});
    page->txtInvDateB()->setText(QStringLiteral("2024/01/01"));
    page->txtInvDateE()->setText(QStringLiteral("2024/01/31"));
    press("cmdExportInv");
    EXPECT_EQ(statusLine(), QStringLiteral("A001-店家統編是空白的(xxparam.InvHead1)"));
    EXPECT_EQ(lastLogEntry(), QStringLiteral("發票轉出|發票轉出未完成:A001-店家統編是空白的"
                                             "(xxparam.InvHead1),已寫入0個檔案在") +
                                  data);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isEnabled());
}

// A data folder that cannot be written: a box in the operator's words names the folder and
// the cause, no file counts as written, the status line ends on that outcome, and the
// program's own text goes to the error log only.
TEST_F(InvoicePageTest, AFolderThatCannotBeWrittenIsABoxInTheOperatorsWords) {
    const SmallFileSystem readOnly(data, 64, true);
    // Mounting can fail where the test lacks the rights, and the test is then skipped with the
    // mount's error.
    if (!readOnly.mounted())
        GTEST_SKIP() << readOnly.error().toStdString();
    // The program's own warning box, as the window's start-up installs it: it must not come.
    WindowWarningBox warningBox;
    // Installed as at start-up, so a warning box raised by the export would be the modal answered
    // below and fail the frmSure check.
    WarningBox::install(&warningBox);
    setStores({QStringLiteral("A001")});
    page->txtInvDateB()->setText(QStringLiteral("2024/01/01"));
    page->txtInvDateE()->setText(QStringLiteral("2024/01/31"));
    QString shown;
    whenShown([&](QWidget* box) {
        shown = box->objectName();
        if (auto* text = box->findChild<ElasticPanel*>(QStringLiteral("elaMsg"))) {
            message = text->text();
            messageTitle = box->windowTitle();
        }
        screenshot(box, "invoice-failed");
        box->close();
    });
    press("cmdExportInv");
    // Removed before warningBox goes out of scope at the end of the test.
    WarningBox::install(nullptr);

    const QString cause =
        QStringLiteral("無法寫入資料夾") + data + QStringLiteral(":沒有寫入權限或是唯讀的");
    EXPECT_EQ(shown, QStringLiteral("frmSure"));
    EXPECT_EQ(message, QStringLiteral("發票轉出未完成\n") + cause +
                           QStringLiteral("\n已寫入0個檔案在\n") + data);
    EXPECT_EQ(messageTitle, QStringLiteral("訊息視窗"));
    EXPECT_EQ(statusLine(), QStringLiteral("發票轉出未完成:") + cause);
    EXPECT_EQ(lastLogEntry(), QStringLiteral("發票轉出|發票轉出未完成:") + cause +
                                  QStringLiteral(",已寫入0個檔案在") + data);
    // The error log holds the program's own text and the name of the handler, which the box and
    // the status line do not show.
    const QString errors = fromCp950(readBytes(globals().ErrFile));
    EXPECT_TRUE(errors.contains(QStringLiteral("(cmdExportInv_Click)"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Path/File access error"))) << errors.toStdString();
    EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(InvoicePageTest, NothingRunsUntilTheServiceIsPaused) {
    // A new service that was never stopped stands in for a running one, and the page is pointed at
    // it.
    service = std::make_unique<Service>(); // Timer1 counts as enabled until the first stop
    page->setService(service.get());
    setStores({QStringLiteral("A001")});
    page->txtInvDateB()->setText(QStringLiteral("2024/01/01"));
    page->txtInvDateE()->setText(QStringLiteral("2024/01/31"));
    for (const char* button : {"cmdExportInv", "cmdSelectStore"}) {
        message.clear();
        answerMessage();
        press(button);
        EXPECT_EQ(message, QStringLiteral("請先暫停服務")) << button;
        // The refusal comes in a box with no title, unlike the export's closing message.
        EXPECT_EQ(messageTitle, QString());
    }
    // The unchanged two rows show that cmdSelectStore opened no store window.
    EXPECT_EQ(page->fgStore()->rows(), 2);
    EXPECT_TRUE(QDir(data).entryList(QDir::Files).isEmpty());
}

TEST_F(InvoicePageTest, NothingRunsWhileADailyCycleIsGoingOn) {
    setStores({QStringLiteral("A001")});
    page->txtInvDateB()->setText(QStringLiteral("2024/01/01"));
    page->txtInvDateE()->setText(QStringLiteral("2024/01/31"));
    // The operator presses the button while the cycle writes its entries (the clock is
    // stopped then: only the busy flag tells).
    OperatorLog::install(&log);
    bool busy = false;
    log.onEntry = [&](const QString&, const QString& entry) {
        if (entry != QStringLiteral("開始傳送交易檔案"))
            return;
        // When the cycle logs the start of sending, busy records that the service is marked busy
        // while its timer is stopped. The button is then pressed from inside the cycle.
        busy = service->isBusy() && !service->isTimer1Enabled();
        answerMessage();
        press("cmdExportInv");
    };
    // The cycle runs to its end inside this call, so the press in onEntry has already happened
    // when it returns.
    service->ServiceWorking();
    ASSERT_TRUE(busy);
    EXPECT_EQ(message, QStringLiteral("請先暫停服務"));
    // No invoice file means the refused export did not run during the cycle.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/11301_12345678pos2.01")));
}

} // namespace
