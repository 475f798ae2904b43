/*
 * Drives the operator tools of fmKestrun (the log viewer, the re-export, the item import and the
 * item-code fix page) on a program folder backed by a database, by clicking the window's buttons
 * and answering the modal windows each click opens. DialogScript chains those answers: it
 * registers one watch through whenModal, acts on the window that appears, then registers the watch
 * for the next one, and rejects and records any window with no step. The fixture builds store
 * database db01, points OrderDir at the data folder, binds a Service to the window's two timers,
 * and runs Form_Load with the automatic start stopped. Results are read back from the status line,
 * the operator-log grid, page 其它 and SQL queries.
 */
#include "PgProgramFolder.h"

#include "ArchiveReader.h"
#include "GridClick.h"
#include "common/DateDisplay.h"
#include "common/Ini.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "items/ItemErrList.h"
#include "service/Service.h"
#include "window/ServiceBinding.h"
#include "window/StatusPage.h"
#include "window/WindowWarningBox.h"
#include "window/fmKestrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

namespace {

// Answers the modal windows that one click opens, in order: each step acts on the next one
// shown. A window that no step expects is closed and recorded, so that a test never waits
// for ever on a window it did not plan for. Once the script is gone its watch does nothing.
class DialogScript {
  public:
    using Step = std::function<void(QWidget*)>;
    // Held through a shared_ptr so that watches still queued after the script is destroyed keep a
    // valid State; alive tells them whether to act.
    struct State {
        bool alive = true;
        std::vector<Step> steps;
        // Filled by every watch, planned or not, before its step runs.
        QStringList shown; // objectName of every modal window, in order
        // Object names of windows that arrived after the last step and were dismissed.
        QStringList unexpected;
    };

    DialogScript() = default;
    // Only marks the state dead; the queued watches still hold the shared state and return at once
    // when they find alive false.
    ~DialogScript() { m_state->alive = false; }
    // Copies would share one State, and the first copy destroyed would silence the others'
    // watches.
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // Returns the script for chaining. All steps must be added before start, because next decides
    // planned or not from steps.size() when it registers a watch.
    DialogScript& then(Step step) {
        m_state->steps.push_back(std::move(step));
        return *this;
    }
    // Registers the watch for the first modal window; the click that opens it must come after this
    // call.
    void start() { next(m_state, 0); }
    const QStringList& shown() const { return m_state->shown; }
    const QStringList& unexpected() const { return m_state->unexpected; }

  private:
    // Watch number i is planned when a step exists for that index. When the window comes, its name
    // is recorded, then the step acts on it and the watch for window i+1 is registered. A window
    // past the last step is rejected (a QDialog) or closed, recorded in unexpected, and no further
    // watch is registered, so only the first surplus window is caught. The two numbers passed to
    // whenModal are 5000 for a planned watch and 1500 for the surplus one; the 1600 ms waits in
    // the tests outlast the latter.
    static void next(const std::shared_ptr<State>& state, size_t i) {
        const bool planned = i < state->steps.size();
        whenModal(
            [state, i, planned](QWidget* window) {
                if (!state->alive)
                    return;
                state->shown.append(window->objectName());
                if (planned) {
                    state->steps[i](window);
                    next(state, i + 1);
                    return;
                }
                state->unexpected.append(window->objectName());
                // reject ends a dialog's exec with Rejected, as its cancel would; other modal
                // windows are closed.
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
                else
                    window->close();
            },
            planned ? 5000 : 1500);
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Finds any button kind by object name inside the given window; a failed ASSERT returns from this
// helper only, and the caller goes on.
void click(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The calendar: the day of the month shown (the pickers show today's month here).
DialogScript::Step pickDay(const QDate& day) {
    // Scans the body rows from 1 (row 0 is the header), left to right, and clicks the first cell
    // whose text is the day number; for 5 March it clicks the cell reading 5. ADD_FAILURE records
    // a failure without ending the step when no cell matches.
    return [day](QWidget* window) {
        auto* grid = window->findChild<Grid*>(QStringLiteral("fgCal"));
        ASSERT_NE(grid, nullptr);
        for (int r = 1; r < grid->rows(); ++r)
            for (int c = 0; c < grid->cols(); ++c)
                if (grid->cellText(r, c) == QString::number(day.day())) {
                    clickGridCell(grid, r, c);
                    return;
                }
        ADD_FAILURE() << "no cell for day " << day.day();
    };
}

// The store list is searched in column 1 from row 1, and the matching row's column 1 is clicked to
// choose it.
DialogScript::Step pickStore(const QString& storeID) {
    return [storeID](QWidget* window) {
        auto* grid = window->findChild<Grid*>(QStringLiteral("fgList"));
        ASSERT_NE(grid, nullptr);
        const int row = grid->findRow(storeID, 1, 1);
        ASSERT_GE(row, 1) << storeID.toStdString();
        clickGridCell(grid, row, 1);
    };
}

// Before choosing, appends every name the list shows in column 0 below its header rows to *listed,
// which must outlive the step; the test compares it to check what the list offered.
DialogScript::Step pickItem(const QString& name, QStringList* listed) {
    return [name, listed](QWidget* window) {
        auto* grid = window->findChild<Grid*>(QStringLiteral("fgCode"));
        ASSERT_NE(grid, nullptr);
        for (int r = grid->headerRows(); r < grid->rows(); ++r)
            listed->append(grid->cellText(r, 0));
        const int row = grid->findRow(name, grid->headerRows(), 0);
        ASSERT_GE(row, grid->headerRows()) << name.toStdString();
        clickGridCell(grid, row, 0);
    };
}

DialogScript::Step press(const char* button) {
    return [button](QWidget* window) { click(window, button); };
}

// A message window: its message, title and whether it asks (cancel shown), then OK or cancel.
DialogScript::Step answerMessage(QStringList* seen, bool ok = true) {
    return [seen, ok](QWidget* window) {
        auto* message = window->findChild<ElasticPanel*>(QStringLiteral("elaMsg"));
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        ASSERT_NE(message, nullptr);
        ASSERT_NE(cancel, nullptr);
        seen->append(message->text() + u'|' + window->windowTitle() + u'|' +
                     (cancel->isVisible() ? QStringLiteral("Y") : QStringLiteral("N")));
        click(window, ok ? "cmdOK" : "cmdCancel");
    };
}

// Clears the keypad display, types the text key by key as a user would, then presses cmdEnter.
DialogScript::Step typeOnKeypad(const QString& text) {
    return [text](QWidget* window) {
        auto* display = window->findChild<QLineEdit*>(QStringLiteral("txtDisp"));
        ASSERT_NE(display, nullptr);
        display->clear();
        QTest::keyClicks(display, text);
        click(window, "cmdEnter");
    };
}

// Records what the desktop would be asked to open.
class OpenedFiles : public QObject {
    Q_OBJECT
  public:
    // Registered as the handler for file URLs, this object's open slot receives what the desktop
    // would have opened, in place of launching a program. Only one handler exists per scheme, so
    // one instance at a time.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unregistered on destruction so later cases fall back to the platform's own handling.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;
  public slots:
    // toLocalFile turns the file URL back into a path, which the tests compare with joinPath
    // results.
    void open(const QUrl& url) { files.append(url.toLocalFile()); }
};

// The window as the program builds it, on a head office with one store S01 (database db01)
// whose business day today was exported, and three menu items of one name.
class OperatorToolsTest : public PgProgramFolder {
  protected:
    // Steps in order: the store database first, OrderDir in the ini before the window is built,
    // then the Service bound to the window's two timers. Form_Load follows, and TimerStart is
    // stopped at once so the 30-second automatic start cannot fire during a case. The seed is
    // store S01 on database db01, three 雞腿飯 rows (two with empty codes, one with OLD), one 排骨飯
    // row, and a production row for S01 today.
    void prepare() override {
        recreateDatabase(QStringLiteral("db01"));
        WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("OrderDir"), data);
        window = std::make_unique<fmKestrun>();
        service = std::make_unique<Service>(window->Timer1(), window->TimerStart());
        bindService(*window, *service);
        window->Form_Load();
        window->TimerStart()->stop();
        window->showNormal();
        cntr(QStringLiteral("insert into store (storeid, compno, zoneno, listno) values "
                            "('S01', 'db01', '1', 1);"
                            "insert into menuitem (itemname, itemcode) values "
                            "('雞腿飯', ''), ('雞腿飯', ''), ('雞腿飯', 'OLD'), ('排骨飯', '');"
                            "insert into prodrpt (proddate, storeid, itemname, pcqty) values (") +
             sqlToday() + QStringLiteral(", 'S01', '排骨飯', 5)"));
    }
    // The service goes before the window whose timers it was given; the missing-item list is a
    // process-wide instance and is emptied so names do not carry into the next case.
    void TearDown() override {
        service.reset();
        window.reset();
        ItemErrList::instance().clear();
        PgProgramFolder::TearDown();
    }

    // Today as a quoted SQL date literal, for example '2024-03-15'.
    static QString sqlToday() {
        return u'\'' + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    }
    // Started once and paused, as the operator does before a re-export or an import.
    void startAndPause() {
        // After the start, an erplog row marks today's S01 day as exported once (exportcount 1,
        // remark OK) before the pause. Re-export cases then expect "OK|2" when the day was
        // exported again and "OK|1" when it was left alone.
        service->cmdStart_Click();
        ASSERT_TRUE(service->isRunning());
        cntr(QStringLiteral("insert into erplog (storeid, opdate, exportcount, reccount, "
                            "checkamt, remark) values ('S01', ") +
             sqlToday() + QStringLiteral(", 1, 0, 0, 'OK')"));
        service->cmdStop_Click();
    }
    // Asserts the button is enabled, because a click on a disabled button would silently do
    // nothing; a failed ASSERT returns from this helper only.
    void clickButton(const char* name) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString statusLine() const { return window->elaMsg()->text(); }
    // "type|message" of every operator-log entry, oldest first.
    QStringList logEntries() const {
        // Row 0 is the header; column 1 holds the type and column 2 the message.
        Grid* log = window->statusPage()->fgSysLog();
        QStringList entries;
        for (int row = 1; row < log->rows(); ++row)
            entries << log->cellText(row, 1) + u'|' + log->cellText(row, 2);
        return entries;
    }
    // The names on page 其它.
    QStringList missingItems() const {
        // fgItemErr's names are in column 0, below its header row.
        auto* listed = window->findChild<Grid*>(QStringLiteral("fgItemErr"));
        QStringList names;
        for (int row = 1; row < listed->rows(); ++row)
            names << listed->cellText(row, 0);
        return names;
    }
    // Today as the window's questions and log entries show a date.
    QString today() const { return DBDateDisp(QDate::currentDate()); }
    // Returns null when no line edit of that name exists.
    QLineEdit* field(const char* name) const {
        return window->findChild<QLineEdit*>(QLatin1String(name));
    }
        std::unique_ptr<fmKestrun> window;
    std::unique_ptr<Service> service;
    // Filled by answerMessage steps; cases that loop clear it at the start of each pass.
    QStringList messages;
};

// Before a start there is no store list: the day's log is chosen as a file of the day's
// folder, which needs no database; without that folder the status line says so.
TEST_F(OperatorToolsTest, LogViewerBeforeAStartChoosesTheFileOfTheDay) {
    // No start has happened: the head-office connection is not open.
    ASSERT_FALSE(headOffice().isOpen());
    // Today as yyyyMMdd, for example 20240315, which names both the day folder LOG/20240315 and
    // the file S01_20240315.txt.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString dayFolder = joinPath(joinPath(data, QStringLiteral("LOG")), day);
    // Only LOG itself, not the day folder, exists for the first half.
    ASSERT_TRUE(QDir().mkpath(joinPath(data, QStringLiteral("LOG"))));

    {
        DialogScript none;
        // A single step, for the calendar; a file window opening afterwards would be rejected and
        // recorded, and shown would then hold two names.
        none.then(pickDay(QDate::currentDate())).start();
        clickButton("cmdViewLog");
        QTest::qWait(1600); // long enough for a window that should not come
        EXPECT_EQ(none.shown(), QStringList({QStringLiteral("frmFgDate")}));
        EXPECT_EQ(statusLine(), QStringLiteral("LOG檔案不存在"));
        // value(size-1) yields the last entry, or an empty string when the log is empty instead of
        // reading out of range.
        EXPECT_EQ(logEntries().value(logEntries().size() - 1),
                  QStringLiteral("檢視LOG|LOG檔案不存在:") + dayFolder);
    }

    const QString file = joinPath(dayFolder, QStringLiteral("S01_") + day + QStringLiteral(".txt"));
    ASSERT_TRUE(QDir().mkpath(dayFolder));
    writeBytes(file, QByteArray("day log\r\n"));
    OpenedFiles opened;
    QString folderShown;
    DialogScript s;
    s.then(pickDay(QDate::currentDate()))
        .then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            folderShown = dialog->directory().absolutePath();
            // fileNameEdit is the name field inside Qt's own widget-based file dialog.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QStringLiteral("S01_") + day + QStringLiteral(".txt"));
            QTest::keyClick(name, Qt::Key_Return);
        })
        .start();
    clickButton("cmdViewLog");
    // dlgFile is the object name the program gives its file window.
    EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate"), QStringLiteral("dlgFile")}));
    EXPECT_EQ(folderShown, dayFolder);
    // The desktop was asked to open exactly the typed file.
    EXPECT_EQ(opened.files, QStringList({file}));
    EXPECT_EQ(statusLine(), QStringLiteral("已開啟LOG檔案:") + file);
    EXPECT_EQ(logEntries().value(logEntries().size() - 1),
              QStringLiteral("檢視LOG|已開啟LOG檔案:") + file);
}

// This one comes early: the head-office connection, once tried, stays for the process.
TEST_F(OperatorToolsTest, ItemFixPageWithoutAStartedServiceOnlySaysSo) {
    // Passes only while no case in this process has yet tried the head-office connection, as the
    // comment above says.
    ASSERT_FALSE(headOffice().wasCreated());
    field("txtItemName")->setText(QStringLiteral("雞腿飯"));
    field("txtItemCode")->setText(QStringLiteral("A1"));
    const struct {
        const char* button;
        const char* status;
    } cases[] = {{"cmdSelectItem", "請先啟請服務"}, {"cmdUpdateItemCode", "請先啟動服務"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        DialogScript s;
        // A script with no steps only catches windows, so any question these buttons opened would
        // land in shown.
        s.start();
        clickButton(c.button);
        QTest::qWait(1600);
        EXPECT_TRUE(s.shown().isEmpty());
        EXPECT_EQ(statusLine(), QString::fromUtf8(c.status));
    }
}

TEST_F(OperatorToolsTest, ReExportAndImportWaitForAPausedService) {
    // Before the first stop the service clock counts as running; so it does while it runs.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "running" : "never stopped");
        if (started)
            service->cmdStart_Click();
        const struct {
            const char* button;
            const char* message;
        } buttons[] = {{"cmdExportData", "請先暫停服務||Y"}, {"cmdImportItem", "請先暫停服務||N"}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.button);
            messages.clear();
            DialogScript s;
            s.then(answerMessage(&messages)).start();
            clickButton(b.button);
            QTest::qWait(1600); // long enough for a window that should not come
            EXPECT_EQ(messages, QStringList({QString::fromUtf8(b.message)}));
            // frmSure is the object name of the program's message window.
            EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmSure")}));
        }
    }
}

TEST_F(OperatorToolsTest, ReExportComputesWithThePickedDateUnderTheMinguoCalendar) {
    startAndPause();
    // The Minguo calendar format is set after the start, so only the re-export sees it.
    globals().Calendar = QStringLiteral("CC/MM/DD");
    DialogScript s;
    s.then(pickDay(QDate::currentDate())).then(pickStore(QStringLiteral("S01"))).start();
    // Taken one second early because the archive name below keeps whole seconds only
    // (yyMMddHHmmss).
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    clickButton("cmdExportData");
    const QDateTime after = QDateTime::currentDateTime();

    EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate"), QStringLiteral("fmStoreDisp")}));
    EXPECT_TRUE(s.unexpected().isEmpty());
    // exportcount went from 1 to 2: today's S01 day was exported again.
    EXPECT_EQ(cntrRows(QStringLiteral("select remark, exportcount from erplog")),
              QStringList({QStringLiteral("OK|2")}));
    EXPECT_EQ(statusLine(), QStringLiteral("轉檔完成:找到1個分店營業日,已轉出1個"));
    EXPECT_TRUE(
        logEntries().contains(QStringLiteral("系統|重轉") + today() +
                              QStringLiteral("分店S01的資料完成:找到1個分店營業日,已轉出1個")));
    // The window is usable again once the run ends.
    EXPECT_TRUE(window->isEnabled());
    // Packed under the batch name of the click, not the night's.
    const QStringList archives = QDir(joinPath(data, QStringLiteral("KF"))).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    // The first 12 characters are the batch time. Qt reads a two-digit year into the 1900s, so
    // addYears(100) moves it back: "240315103000" parses as 1924-03-15 10:30:00 and becomes
    // 2024-03-15 10:30:00.
    const QDateTime batch = QDateTime::fromString(archives.first().left(12),
                                                  QStringLiteral("yyMMddHHmmss")).addYears(100);
    // Between the click's start and end, so the name comes from the click time.
    EXPECT_GE(batch, before);
    EXPECT_LE(batch, after);
}

TEST_F(OperatorToolsTest, CancellingTheDatePickerChangesNothing) {
    startAndPause();
    // A pending order (sendtime null) that an orders-only run would send.
    cntr(QStringLiteral("insert into po_h (storeid, orderno, shipdate, ordertype, upddate, "
                        "filedate) values ('S01', 'PO1', ") +
         sqlToday() + QStringLiteral(", '2', now(), now())"));
    const QString erpLog = QStringLiteral("select * from erplog");
    const QStringList before = cntrRows(erpLog);
    // Both modes: store days, and orders only.
    for (bool ordersOnly : {false, true}) {
        SCOPED_TRACE(ordersOnly ? "orders only" : "store days");
        window->statusPage()->chkExportPO()->setChecked(ordersOnly);
        // Cleared so the final check shows that no text was set by the cancelled run.
        window->elaMsg()->setText(QString());
        DialogScript s;
        // cmdExit closes the date picker without a date.
        s.then(press("cmdExit")).start();
        clickButton("cmdExportData");
        QTest::qWait(1600);
        EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate")}));
        // erplog is unchanged and the order is still pending, whatever the mode.
        EXPECT_EQ(cntrRows(erpLog), before);
        EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from po_h where sendtime is null")),
                  QStringList({QStringLiteral("1")}));
        EXPECT_EQ(statusLine(), QString());
    }
}

// A cancelled store choice means every store, but only once the operator confirms it.
TEST_F(OperatorToolsTest, ACancelledStoreChoiceAsksBeforeExportingEveryStore) {
    startAndPause();
    const QString erpLog = QStringLiteral("select remark, exportcount from erplog");
    // The first pass refuses the question, the second confirms it.
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "確定" : "取消");
        messages.clear();
        window->elaMsg()->setText(QString());
        DialogScript s;
        // A date, then cancel on the store list, which leads to the all-stores question.
        s.then(pickDay(QDate::currentDate()))
            .then(press("cmdCancel"))
            .then(answerMessage(&messages, confirmed))
            .start();
        clickButton("cmdExportData");
        QTest::qWait(1600); // long enough for a window that should not come
        EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate"),
                                          QStringLiteral("fmStoreDisp"),
                                          QStringLiteral("frmSure")}));
        EXPECT_TRUE(s.unexpected().isEmpty());
        // The question names the date it will export.
        EXPECT_EQ(messages, QStringList({QStringLiteral("重轉") + today() +
                                         QStringLiteral("全部分店的資料?||Y")}));
        if (confirmed) {
            EXPECT_EQ(cntrRows(erpLog), QStringList({QStringLiteral("OK|2")}));
            EXPECT_EQ(statusLine(), QStringLiteral("轉檔完成:找到1個分店營業日,已轉出1個"));
        } else {
            // The refused pass left erplog at exportcount 1 and made no archive in KF.
            EXPECT_EQ(cntrRows(erpLog), QStringList({QStringLiteral("OK|1")}));
            EXPECT_EQ(statusLine(), QString());
            EXPECT_TRUE(QDir(joinPath(data, QStringLiteral("KF"))).entryList(QDir::Files).isEmpty());
        }
        EXPECT_TRUE(window->isEnabled());
    }
}

// Without the zip tool nothing is reset, and a box says the run did not finish.
TEST_F(OperatorToolsTest, AReExportThatCouldNotFinishSaysSoInABox) {
    startAndPause();
    // Without 7za in the program folder the run cannot pack its archive.
    QFile::remove(folder.file(QStringLiteral("7za")));
    // The program's own warning box, as the window's start-up installs it: it must not come.
    WindowWarningBox warningBox;
    WarningBox::install(&warningBox);
    DialogScript s;
    s.then(pickDay(QDate::currentDate()))
        .then(pickStore(QStringLiteral("S01")))
        .then(answerMessage(&messages))
        .start();
    // The window is made active and the re-export button focused, so the focus check after the box
    // compares against a known start.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    window->statusPage()->cmdExportData()->setFocus();
    clickButton("cmdExportData");
    // Uninstalled before warningBox, a local object, goes away at the end of the case.
    WarningBox::install(nullptr);
    EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate"), QStringLiteral("fmStoreDisp"),
                                      QStringLiteral("frmSure")}));
    EXPECT_TRUE(s.unexpected().isEmpty());
    // The program's own message window: the title 訊息視窗 and no cancel button, as a notice.
    EXPECT_EQ(messages, QStringList({QStringLiteral("轉檔未完成,請看錯誤記錄檔|訊息視窗|N")}));
    EXPECT_EQ(statusLine(), QStringLiteral("轉檔未完成,請看錯誤記錄檔"));
    EXPECT_TRUE(logEntries().contains(QStringLiteral("系統|重轉") + today() +
                                      QStringLiteral("分店S01的資料未完成,請看錯誤記錄檔")));
    // After the box the operator goes on where he started, not on the page tabs.
    EXPECT_EQ(window->focusWidget(), window->statusPage()->cmdExportData());
    // The failed run left the erplog row at exportcount 1.
    EXPECT_EQ(cntrRows(QStringLiteral("select remark, exportcount from erplog")),
              QStringList({QStringLiteral("OK|1")}));
    EXPECT_TRUE(window->isEnabled());
}

// A date without data ends done, and says that it found no store day.
TEST_F(OperatorToolsTest, AReExportOfADateWithoutDataSaysItFoundNothing) {
    startAndPause();
    const QDate today = QDate::currentDate();
    // A day of the current month other than today, so the picker shows it: the 1st, or the 2nd
    // when today is the 1st. The only production row is today's, so no store day is found.
    const QDate empty(today.year(), today.month(), today.day() == 1 ? 2 : 1);
    DialogScript s;
    // Cancelling the store list asks about every store, and answerMessage confirms.
    s.then(pickDay(empty)).then(press("cmdCancel")).then(answerMessage(&messages)).start();
    clickButton("cmdExportData");
    EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate"), QStringLiteral("fmStoreDisp"),
                                      QStringLiteral("frmSure")}));
    EXPECT_EQ(statusLine(), QStringLiteral("轉檔完成:找到0個分店營業日,已轉出0個"));
    EXPECT_EQ(logEntries().value(logEntries().size() - 1),
              QStringLiteral("系統|重轉") + DBDateDisp(empty) +
                  QStringLiteral("全部分店的資料完成:找到0個分店營業日,已轉出0個"));
    // Nothing was found, so erplog keeps its one export.
    EXPECT_EQ(cntrRows(QStringLiteral("select remark, exportcount from erplog")),
              QStringList({QStringLiteral("OK|1")}));
}

// Orders only: just the date picker opens, no store list; one file is written to OR, none to KF,
// and erplog is unchanged.
TEST_F(OperatorToolsTest, OrdersOnlyAsksForNoStore) {
    startAndPause();
    cntr(QStringLiteral("insert into po_h (storeid, orderno, shipdate, ordertype, upddate, "
                        "filedate) values ('S01', 'PO1', ") +
         sqlToday() + QStringLiteral(", '2', now(), now())"));
    const QStringList before = cntrRows(QStringLiteral("select * from erplog"));
    window->statusPage()->chkExportPO()->setChecked(true);
    DialogScript s;
    s.then(pickDay(QDate::currentDate())).start();
    clickButton("cmdExportData");
    QTest::qWait(1600);
    EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate")}));
    EXPECT_EQ(cntrRows(QStringLiteral("select * from erplog")), before);
    EXPECT_EQ(QDir(joinPath(data, QStringLiteral("OR"))).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QDir(joinPath(data, QStringLiteral("KF"))).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(statusLine(), QStringLiteral("轉檔完成"));
}

TEST_F(OperatorToolsTest, LogViewerOpensTheStoresDayLog) {
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString dataLog = joinPath(data, QStringLiteral("LOG"));
    // logFolder, when not empty, is the LOG folder to make first; the file, with its own folder,
    // is written only when opened is true.
    const struct {
        const char* what;
        QString logFolder;   // made when not empty
        QString file;        // written when not empty
        bool opened;
    } cases[] = {
        {"in the data folder's LOG", dataLog,
         joinPath(joinPath(dataLog, day), QStringLiteral("S01_") + day + QStringLiteral(".txt")),
         true},
        {"other letter case", dataLog,
         joinPath(joinPath(dataLog, day), QStringLiteral("s01_") + day + QStringLiteral(".TXT")),
         true},
        {"no LOG in the data folder: the program folder", QString(),
         joinPath(joinPath(folder.path(), day),
                  QStringLiteral("S01_") + day + QStringLiteral(".txt")),
         true},
        {"no day log", dataLog,
         joinPath(joinPath(dataLog, day), QStringLiteral("S01_") + day + QStringLiteral(".txt")),
         false},
    };
    // Started so that the store list appears after the date.
    service->cmdStart_Click();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places a day log may be are emptied before each pass.
        QDir(dataLog).removeRecursively();
        QDir(joinPath(folder.path(), day)).removeRecursively();
        if (!c.logFolder.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.logFolder));
        }
        if (c.opened) {
            ASSERT_TRUE(QDir().mkpath(GetPath(c.file)));
            writeBytes(c.file, QByteArray("day log\r\n"));
        }
        window->elaMsg()->setText(QString());
        // A fresh handler for each pass, so files holds only this pass's openings.
        OpenedFiles opened;
        DialogScript s;
        s.then(pickDay(QDate::currentDate())).then(pickStore(QStringLiteral("S01"))).start();
        clickButton("cmdViewLog");
        EXPECT_EQ(s.shown(), QStringList({QStringLiteral("frmFgDate"), QStringLiteral("fmStoreDisp")}));
        // In the letter-case pass the path opened is the file as it is on disk, s01_….TXT, not the
        // name built from the store ID.
        EXPECT_EQ(opened.files, c.opened ? QStringList({c.file}) : QStringList());
        EXPECT_EQ(statusLine(), c.opened ? QStringLiteral("已開啟LOG檔案:") + c.file
                                         : QStringLiteral("LOG檔案不存在"));
        // The operator log names the file, opened or not.
        EXPECT_EQ(logEntries().value(logEntries().size() - 1),
                  (c.opened ? QStringLiteral("檢視LOG|已開啟LOG檔案:")
                            : QStringLiteral("檢視LOG|LOG檔案不存在:")) +
                      c.file);
    }
}

TEST_F(OperatorToolsTest, LogViewerSaysSoWhenNoProgramOpensTheFile) {
    // The offscreen platform has no desktop opener of its own.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // With no LOG in the data folder, the day log is looked up in the program folder's day folder.
    const QString file = joinPath(joinPath(folder.path(), day), QStringLiteral("S01_") + day +
                                                                  QStringLiteral(".txt"));
    ASSERT_TRUE(QDir().mkpath(GetPath(file)));
    writeBytes(file, QByteArray("day log\r\n"));
    // No OpenedFiles here, so the platform's own handling is used and the opening fails.
    service->cmdStart_Click();
    DialogScript s;
    s.then(pickDay(QDate::currentDate())).then(pickStore(QStringLiteral("S01"))).start();
    clickButton("cmdViewLog");
    EXPECT_EQ(statusLine(), QStringLiteral("無法開啟LOG檔案:") + file);
    // The tooltip holds the whole status text, also when the line cuts it off.
    EXPECT_EQ(window->elaMsg()->toolTip(), statusLine()); // whole, also when cut off
    EXPECT_EQ(logEntries().value(logEntries().size() - 1),
              QStringLiteral("檢視LOG|無法開啟LOG檔案:") + file);
}

// The import reads the chosen file: a good one is applied and its names leave the list of
// page 其它; one with a bad line changes nothing, and the box and the operator log say which
// line is wrong and why.
TEST_F(OperatorToolsTest, ImportButtonReadsTheChosenFile) {
    startAndPause();
    // Both names start on the missing-code list with empty codes.
    ItemErrList::instance().setRows(
        {{QStringLiteral("雞腿飯"), QString()}, {QStringLiteral("排骨飯"), QString()}});
    // Upper-case names as Windows tools write them.
    const QString file = folder.file(QStringLiteral("CODES.CSV"));
    const struct {
        const char* what;
        const char* text;
        QStringList messages;
        const char* status;
        QStringList logged; // the import's operator-log entries
        QStringList listed; // page 其它 afterwards
    } cases[] = {
        {"line without a comma",
         "品名,代碼\r\n排骨飯,P1\r\n壞行\r\n",
         {QStringLiteral("處理失敗\n") + file +
          QStringLiteral("\n1行有誤,沒有更新任何代碼\n第3行:沒有逗號分開品名和代碼|訊息視窗|N")},
         "處理失敗:1行有誤,沒有更新任何代碼",
         {QStringLiteral("單品代碼|匯入單品代碼失敗:") + file +
              QStringLiteral(" 1行有誤,沒有更新任何代碼"),
          QStringLiteral("單品代碼|第3行:沒有逗號分開品名和代碼")},
         {QStringLiteral("雞腿飯"), QStringLiteral("排骨飯")}},
        {"whole file",
         "品名,代碼\r\n雞腿飯,A7\r\n",
         {},
         "處理完畢",
         {QStringLiteral("單品代碼|已更新1個品名的代碼"),
          QStringLiteral("單品代碼|已從缺少代碼的清單移除1個品名")},
         {QStringLiteral("排骨飯")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written in CP950, the encoding the import reads.
        writeBytes(file, toCp950(QString::fromUtf8(c.text)));
        window->elaMsg()->setText(QString());
        // The operator log is cleared so that logged compares only this import's entries.
        window->statusPage()->fgSysLog()->setRows(1);
        messages.clear();
        DialogScript s;
        // The file window's step types the full path and accepts with Return.
        s.then([file](QWidget* w) {
             auto* dialog = qobject_cast<QFileDialog*>(w);
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->objectName(), QStringLiteral("dlgFile"));
             // Typed in as the operator would.
             auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             ASSERT_NE(name, nullptr);
             name->setText(file);
             QTest::keyClick(name, Qt::Key_Return);
         }).then(answerMessage(&messages));
        s.start();
        clickButton("cmdImportItem");
        QTest::qWait(1600);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(statusLine(), QString::fromUtf8(c.status));
        EXPECT_EQ(logEntries(), c.logged);
        EXPECT_EQ(missingItems(), c.listed);
    }
    // The file with the bad line changed nothing, the good one its one name.
    EXPECT_EQ(cntrRows(QStringLiteral("select distinct itemname, itemcode from menuitem "
                                      "order by itemname")),
              QStringList({QStringLiteral("排骨飯|"), QStringLiteral("雞腿飯|A7")}));
}

TEST_F(OperatorToolsTest, SelectAnItemAndChangeItsCodeInEveryRow) {
    service->cmdStart_Click();
    window->tabPage()->setCurrentIndex(3);
    // The spaces around the text are not part of the match: the list offers 雞腿飯 only, and just
    // once for its three rows.
    field("txtItemName")->setText(QStringLiteral(" 雞 "));
    // Each click has its script of its own: a script watches until it goes.
    {
        QStringList listed;
        QString heading;
        DialogScript select;
        // The first step notes the list's heading and picks the name; the second types the new
        // code on the keypad.
        select
            .then([&](QWidget* w) {
                heading = w->findChild<Grid*>(QStringLiteral("fgCode"))->cellText(0, 0);
                pickItem(QStringLiteral("雞腿飯"), &listed)(w);
            })
            .then(typeOnKeypad(QStringLiteral("A9")))
            .start();
        clickButton("cmdSelectItem");
        EXPECT_EQ(select.shown(),
                  QStringList({QStringLiteral("frmCombo"), QStringLiteral("frmANumKey")}));
        EXPECT_EQ(listed, QStringList({QStringLiteral("雞腿飯")}));
        EXPECT_EQ(heading, QStringLiteral("品項名稱")); // the list holds names, not codes
        EXPECT_EQ(field("txtItemName")->text(), QStringLiteral("雞腿飯"));
        EXPECT_EQ(field("txtItemCode")->text(), QStringLiteral("A9"));
        // The status line reports the code the name had, OLD, the only one not empty among its
        // rows.
        EXPECT_EQ(statusLine(), QStringLiteral("[雞腿飯]的代碼為OLD"));
    }
    {
        // Asked first; cancelled, nothing changes.
        DialogScript cancelled;
        // Cancelling the question leaves every row as it was.
        cancelled.then(answerMessage(&messages, false)).start();
        clickButton("cmdUpdateItemCode");
        EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from menuitem where itemcode = 'A9'")),
                  QStringList({QStringLiteral("0")}));
    }
    {
        DialogScript update;
        // Two answers: the question, then the notice of completion.
        update.then(answerMessage(&messages)).then(answerMessage(&messages)).start();
        clickButton("cmdUpdateItemCode");
    }
    // messages holds both blocks' windows: the cancelled question, the confirmed one, and the
    // notice counting the three updated rows.
    EXPECT_EQ(messages, QStringList({QStringLiteral("你確定要將[雞腿飯]的代碼改為A9|訊息視窗|Y"),
                                     QStringLiteral("你確定要將[雞腿飯]的代碼改為A9|訊息視窗|Y"),
                                     QStringLiteral("修改完成!\r\n共更新3筆資料|訊息視窗|N")}));
    EXPECT_EQ(cntrRows(QStringLiteral("select itemcode from menuitem where itemname = '雞腿飯'")),
              QStringList(3, QStringLiteral("A9")));
    EXPECT_TRUE(
        logEntries().contains(QStringLiteral("單品代碼|[雞腿飯]的代碼已改為A9,共更新3筆資料")));
    // Both fields are emptied after a successful change.
    EXPECT_EQ(field("txtItemName")->text(), QString());
    EXPECT_EQ(field("txtItemCode")->text(), QString());
    EXPECT_TRUE(window->isEnabled());
}

// A name given its code by hand leaves page 其它 as after an import, and the saved list too.
TEST_F(OperatorToolsTest, ACodeChangedByHandTakesTheNameOffTheMissingList) {
    service->cmdStart_Click();
    // Both names start on the list; the change should remove only 雞腿飯.
    ItemErrList::instance().setRows(
        {{QStringLiteral("雞腿飯"), QString()}, {QStringLiteral("排骨飯"), QString()}});
    window->tabPage()->setCurrentIndex(3);
    field("txtItemName")->setText(QStringLiteral("雞腿飯"));
    field("txtItemCode")->setText(QStringLiteral("A9"));
    DialogScript update;
    update.then(answerMessage(&messages)).then(answerMessage(&messages)).start();
    clickButton("cmdUpdateItemCode");
    EXPECT_EQ(messages, QStringList({QStringLiteral("你確定要將[雞腿飯]的代碼改為A9|訊息視窗|Y"),
                                     QStringLiteral("修改完成!\r\n共更新3筆資料|訊息視窗|N")}));
    EXPECT_EQ(missingItems(), QStringList({QStringLiteral("排骨飯")}));
    // The saved list file keeps its header line and the one remaining name with an empty code.
    EXPECT_EQ(readTextLines(itemErrFile()),
              QStringList({QStringLiteral("品名,代碼"), QStringLiteral("排骨飯,")}));
    EXPECT_TRUE(logEntries().contains(QStringLiteral("單品代碼|已從缺少代碼的清單移除1個品名")));
    EXPECT_EQ(statusLine(), QStringLiteral("[雞腿飯]的代碼已改為A9"));
}

TEST_F(OperatorToolsTest, ItemFixPageChecksItsFieldsBeforeAsking) {
    service->cmdStart_Click();
    const struct {
        const char* name;
        const char* code;
        const char* status;
    } cases[] = {
        {"", "A1", "請先選擇一個單品"},
        {"雞腿飯", " ", "請先輸入單品的代碼"},
        {"沒有這道菜", "A1", "你選擇的單品不存在"},
        // A code goes into the ERP records unquoted and into ItemErr.csv after a comma.
        {"雞腿飯", "C1||X", "代碼含有欄位分隔符號||或換行,或頭尾是|"},
        {"雞腿飯", "C1\nX", "代碼含有欄位分隔符號||或換行,或頭尾是|"},
        {"雞腿飯", "|C1", "代碼含有欄位分隔符號||或換行,或頭尾是|"},
        {"雞腿飯", "C1,X", "代碼含有逗號"},
    };
    // Each case must be stopped by the status line before any question; a script with no steps
    // catches any window that would open anyway.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        field("txtItemName")->setText(QString::fromUtf8(c.name));
        field("txtItemCode")->setText(QString::fromUtf8(c.code));
        DialogScript s;
        s.start();
        clickButton("cmdUpdateItemCode");
        QTest::qWait(1600);
        EXPECT_TRUE(s.shown().isEmpty());
        EXPECT_EQ(statusLine(), QString::fromUtf8(c.status));
    }
    // No case wrote a code: every row still holds '' or OLD.
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from menuitem "
                                      "where itemcode not in ('', 'OLD')")),
              QStringList({QStringLiteral("0")}));
}

} // namespace

#include "OperatorToolsTest.moc"
