/*
 * Drives the main window fmKestrun through GoogleTest cases that each make a scratch
 * ProgramFolder, build the window after it and inspect the result by the object names the window
 * gives its widgets. The cases cover the fixed five-page layout and its controls before loading,
 * what Form_Load prepares, the previous-month invoice dates, the one-shot start timer, clicks on
 * the header labels, minimising without a system tray, and closing. Any ini file a case needs is
 * written into the folder before the window is built and loaded. Signals are counted with
 * QSignalSpy objects attached before the call that should emit them.
 */
#include "WindowTestSupport.h"
#include "common/DateDisplay.h"
#include "common/Globals.h"
#include "common/Paths.h"
#include "common/SystemInfo.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "dialogs/Indicator.h"
#include "window/InvoicePage.h"
#include "window/fmKestrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks the window's fixed size, the tab captions in order, and for each listed control its page,
// its caption when it is a button, and its enabled state in a window that has not run Form_Load.
TEST(MainWindow, FivePagesInOrderWithTheirNamedControls) {
    ProgramFolder folder;
    fmKestrun w;
    EXPECT_EQ(w.size(), QSize(831, 528));
    auto* tabs = w.findChild<QTabWidget*>("tabPage");
    ASSERT_NE(tabs, nullptr);
    const QStringList pages{"系統狀態", "設定", "其它", "資料修正", "發票資料轉出"};
    // Asserted, not expected, so the loop below only indexes tabs that exist.
    ASSERT_EQ(tabs->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(tabs->tabText(i), pages[i]);

    // Caption "" means the control has none of its own (a field, a grid, a lamp).
    struct Control {
        // page is a tab index into tabPage; the lookup searches only that tab's widget, so a
        // control placed on another page fails as missing.
        int page;
        const char* name;
        QString caption;
        bool enabled;
    } controls[] = {
        {0, "txtCheckTime", "", true},
        {0, "txtLastCheckTime", "", true},
        {0, "cmdStart", "啟動服務", false},
        {0, "cmdStop", "暫停服務", false},
        {0, "cmdClear", "清除", true},
        {0, "shpGo", "", true},
        {0, "shpWait", "", true},
        {0, "shpError", "", true},
        {0, "cmdViewLog", "檢視LOG", false},
        {0, "cmdImportItem", "匯入單品代碼", false},
        {0, "cmdExportData", "重轉指定日期的資料", false},
        {0, "chkExportPO", "只轉出訂單資料(重轉)", true},
        {0, "fgSysLog", "", true},
        {1, "cmdDownLoadTime", "同步時間", true},
        {1, "txtDownLoadTime", "", true},
        {1, "cmdSendTime", "上傳時間", true},
        {1, "txtSendTime", "", true},
        {1, "chkHideInTray", "隱藏在系統列中", true},
        {1, "elaBackupPath", "", true},
        {1, "cmdBackupDir", "資料檔路徑", true},
        {1, "txtDir", "", true},
        {1, "cmdDataSource", "主機名稱", true},
        {1, "txtDataSource", "", true},
        {1, "cmdSetFTPRoot", "FTP根目錄", true},
        {1, "txtFTPRoot", "", true},
        {1, "cmdLoginUser", "登入帳號", true},
        {1, "txtLoginUser", "", true},
        {1, "cmdSetting", "設定", true},
        {1, "cmdLoginPWD", "登入密碼", true},
        {1, "txtLoginPWD", "", true},
        {1, "cmdRemoteDir", "上傳目錄", true},
        {1, "txtRemoteDir", "", true},
        {1, "vsElastic6", "", true},
        {1, "optDBProvider(0)", "SQL Server", true},
        {1, "optDBProvider(1)", "Postgres", true},
        {3, "txtItemName", "", true},
        {3, "txtItemCode", "", true},
        {3, "cmdSelectItem", "選擇一個品項", true},
        {3, "cmdUpdateItemCode", "修改代碼", true},
        {4, "fgStore", "", true},
        {4, "cmdSelectStore", "選擇分店", true},
        {4, "txtInvDateB", "", true},
        {4, "txtInvDateE", "", true},
        {4, "cmdExportInv", "轉出發票", true},
    };
    for (const Control& c : controls) {
        // findChild searches the whole subtree of the page, so controls inside nested panels are
        // found too.
        QWidget* widget = tabs->widget(c.page)->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        // Only buttons carry a caption to compare; any other widget must be listed with an empty
        // caption, so giving a caption to a field, grid or lamp entry fails here.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            EXPECT_EQ(button->text(), c.caption) << c.name;
        else
            EXPECT_TRUE(c.caption.isEmpty()) << c.name;
        // The five entries listed false (the start, stop, log, import and re-export buttons) are
        // expected disabled in the freshly built window.
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
    }
    // The labels of fields and pages as the operator reads them.
    QStringList labels;
    // Labels are gathered from the whole window, so each text only has to appear somewhere, on any
    // page.
    for (QLabel* label : w.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"本次資料傳送時間", "上次資料傳送時間", "品項名稱", "產品代碼",
                             "發票開立日期", "∼", "Kestrun", "POS交易資料接收作業"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // cmdExit is looked up on the whole window rather than on a page; the ampersand makes Z its
    // Alt mnemonic.
    EXPECT_EQ(w.findChild<QAbstractButton*>("cmdExit")->text(), QStringLiteral("&Z結束"));
    EXPECT_EQ(w.findChild<QLineEdit*>("txtLoginPWD")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.findChild<QLineEdit*>("txtDownLoadTime")->isReadOnly());
    EXPECT_TRUE(w.findChild<QLineEdit*>("txtSendTime")->isReadOnly());
    EXPECT_TRUE(w.findChild<QWidget*>("pageItemErr")->layout() != nullptr);
}

// The ini gives FTPRoot with spaces around it. After Form_Load the window is shown minimised, the
// 30-second single-shot start timer is armed while Timer1 stays off, and the header labels and
// fields are filled. A LOG folder exists, the service shows its stopped mode, and each of two
// request signals has been emitted once.
TEST(MainWindow, LoadPreparesTheWindowAndArmsTheAutomaticStart) {
    ProgramFolder folder;
    // CRLF lines as the ini is written on Windows; the value's surrounding spaces are expected
    // trimmed at the FTP root check below, giving "ftp.example".
    writeBytes(globals().IniFile, "[Param]\r\nFTPRoot=  ftp.example  \r\n");
    fmKestrun w;
    // Spies attached before Form_Load so the emissions it makes are counted.
    QSignalSpy offLine(&w, &fmKestrun::offLineModeRequested);
    QSignalSpy itemErr(&w, &fmKestrun::itemErrListRequested);
    w.Form_Load();

    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_TRUE(w.TimerStart()->isActive());
    EXPECT_TRUE(w.TimerStart()->isSingleShot());
    // 30000 ms is the 30 seconds the status line announces.
    EXPECT_EQ(w.TimerStart()->interval(), 30000);
    EXPECT_FALSE(w.Timer1()->isActive());
    EXPECT_EQ(w.findChild<ElasticPanel*>("elaMsg")->text(), QStringLiteral("本作業30秒後自動啟動"));
    EXPECT_EQ(w.findChild<QLabel*>("lblMode")->text(), QString());
    // The status label holds at most the first 20 characters of the local user name.
    EXPECT_EQ(w.findChild<QLabel*>("lblStatus")->text(), LocalUserName().left(20));
    EXPECT_EQ(w.findChild<QLabel*>("lblHead(2)")->text(), DBDateDisp(QDate::currentDate()));
    EXPECT_TRUE(
        w.findChild<QLabel*>("lblHead(0)")->toolTip().startsWith(QStringLiteral("檔案日期:")));
    EXPECT_TRUE(w.findChild<QLabel*>("lblHead(1)")
                    ->toolTip()
                    .startsWith(fmKestrun::versionText() + QStringLiteral("\n")));
    // Anchored at both ends: "V." followed by three dot-separated numbers, such as "V.1.2.3", and
    // nothing else.
    EXPECT_TRUE(fmKestrun::versionText().contains(QRegularExpression("^V\\.\\d+\\.\\d+\\.\\d+$")));
    EXPECT_EQ(w.findChild<QLineEdit*>("txtFTPRoot")->text(), QStringLiteral("ftp.example"));
    EXPECT_EQ(w.findChild<QTabWidget*>("tabPage")->currentIndex(), 0);
    // Only the header row: no store has been listed yet.
    EXPECT_EQ(w.findChild<Grid*>("fgStore")->rows(), 1);
    // The LOG folder is made under the program folder.
    EXPECT_TRUE(DirExists(joinPath(folder.path(), QStringLiteral("LOG"))));
    // The service's stopped mode until it starts: start button, no lamp lit.
    EXPECT_FALSE(w.findChild<QWidget*>("cmdStop")->isVisibleTo(&w));
    // isVisibleTo(&w) asks whether a widget would show when w shows, so these checks hold although
    // the window is minimised.
    EXPECT_TRUE(w.findChild<QWidget*>("cmdStart")->isVisibleTo(&w));
    for (const char* lamp : {"shpGo", "shpWait", "shpError"}) {
        EXPECT_TRUE(w.findChild<QWidget*>(lamp)->isVisibleTo(&w)) << lamp;
        EXPECT_FALSE(w.findChild<Indicator*>(lamp)->isLit()) << lamp;
    }
    // Exactly one emission each, not one per refresh.
    EXPECT_EQ(offLine.count(), 1);
    EXPECT_EQ(itemErr.count(), 1);
}

// A plain file named LOG in the program folder keeps the LOG folder from being made; the failure
// becomes an operator-log row naming programFolder(), and Form_Load carries on.
TEST(MainWindow, AProgramFolderWithoutRoomForLogIsReportedInTheOperatorLog) {
    ProgramFolder folder;
    writeBytes(folder.file(QStringLiteral("LOG")), "a file where the folder should be");
    fmKestrun w;
    w.Form_Load();
    Grid* log = w.findChild<Grid*>("fgSysLog");
    // Searches column 1, the entry type, from row 1 below the header; a found entry therefore has
    // a row above 0.
    const int row = log->findRow(QStringLiteral("系統錯誤"), 1, 1);
    ASSERT_GT(row, 0);
    EXPECT_EQ(log->cellText(row, 2), QStringLiteral("無法建立LOG目錄,所有轉檔訊息將放在") +
                                         programFolder() + QStringLiteral("下"));
    EXPECT_TRUE(w.TimerStart()->isActive()); // the preparation went on
}

// proposeDates fills both fields with the first and last day of the month before the given day, as
// yyyy/MM/dd. 15 March 2024 gives 2024/02/01 to 2024/02/29 (a leap year), 1 March 2023 ends on
// 2023/02/28, 31 January 2024 crosses back to December 2023, and 31 May 2024 ends on 30 April
// rather than a day that does not exist.
TEST(MainWindow, InvoiceDatesAreThePreviousMonth) {
    struct Case {
        QDate today;
        QString first, last;
    } cases[] = {
        {QDate(2024, 3, 15), "2024/02/01", "2024/02/29"},
        {QDate(2023, 3, 1), "2023/02/01", "2023/02/28"},
        {QDate(2024, 1, 31), "2023/12/01", "2023/12/31"},
        {QDate(2024, 5, 31), "2024/04/01", "2024/04/30"},
    };
    ProgramFolder folder;
    fmKestrun w;
    // One window serves every case; each call overwrites both fields, so no case leans on the one
    // before it.
    for (const Case& c : cases) {
        w.invoicePage()->proposeDates(c.today);
        EXPECT_EQ(w.findChild<QLineEdit*>("txtInvDateB")->text(), c.first);
        EXPECT_EQ(w.findChild<QLineEdit*>("txtInvDateE")->text(), c.last);
    }
}

TEST(MainWindow, TheExpiredStartTimerAsksForTheServiceStartOnce) {
    ProgramFolder folder;
    fmKestrun w;
    w.Form_Load();
    QSignalSpy start(&w, &fmKestrun::serviceStartRequested);
    // Restarting with 50 ms replaces the 30-second interval so the test need not wait for it.
    w.TimerStart()->start(50);
    EXPECT_TRUE(start.wait(2000));
    // A further 200 ms gives a repeated emission time to show up; a count of one shows the timer
    // fired once and was not armed again.
    QTest::qWait(200);
    EXPECT_EQ(start.count(), 1);
}

TEST(MainWindow, AHeaderLabelClickAsksForTheMenuImport) {
    ProgramFolder folder;
    fmKestrun w;
    QSignalSpy import(&w, &fmKestrun::menuImportRequested);
    w.Form_Load();
    // Shown un-minimised so the labels can take mouse clicks.
    w.showNormal();
    for (const char* name : {"lblHead(0)", "lblHead(1)", "lblHead(2)"}) {
        auto* label = w.findChild<QLabel*>(name);
        // The tooltip says what a click does, after what the label tells of the program.
        EXPECT_TRUE(label->toolTip().endsWith(
            QStringLiteral("按一下:轉入資料目錄中等待的菜單檔(WEPITEM*.txt)")))
            << name << ": " << label->toolTip().toStdString();
        QTest::mouseClick(label, Qt::LeftButton);
    }
    // One request for each of the three clicks.
    EXPECT_EQ(import.count(), 3);
}

// HideForm=Y asks for hiding on minimise, but with no system tray the window gets no tray icon,
// stays visible when minimised, and the operator log notes this exactly once.
TEST(MainWindow, WithoutASystemTrayTheWindowMinimisesNormallyAndSaysSoOnce) {
    ProgramFolder folder;
    writeBytes(globals().IniFile, "[Param]\r\nHideForm=Y\r\n");
    fmKestrun w;
    w.Form_Load();
    // Asserted so the case stops on a platform that has a tray, where its expectations do not
    // apply.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(w.trayIcon(), nullptr);
    w.showNormal();
    w.showMinimized();
    QTest::qWait(100);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMinimized());
    Grid* log = w.findChild<Grid*>("fgSysLog");
    int notes = 0;
    // Rows from 1 skip the header; column 2 is the message. The count must be one, although the
    // window was minimised again after Form_Load.
    for (int r = 1; r < log->rows(); ++r)
        notes += log->cellText(r, 2) == QStringLiteral("找不到系統列,視窗縮小時不隱藏");
    EXPECT_EQ(notes, 1);
}

TEST(MainWindow, ClosingTheWindowEndsTheProgram) {
    // The two ways the operator closes the window: the window's own close, and the exit button.
    const std::function<void(fmKestrun&)> closings[] = {
        [](fmKestrun& w) { w.close(); },
        [](fmKestrun& w) {
            QTest::mouseClick(w.findChild<QAbstractButton*>("cmdExit"), Qt::LeftButton);
        },
    };
    for (const auto& closeIt : closings) {
        // Each pass makes its own folder and window, which are destroyed at the end of the pass.
        ProgramFolder folder;
        // Another window stays open: only the main window's close may end the program.
        QWidget other;
        // Left open so that the event loop can only end through the main window's close, not
        // because the last window closed.
        other.show();
        fmKestrun w;
        w.Form_Load();
        w.showNormal();
        // Scheduled to run 100 ms after exec below has started the event loop.
        QTimer::singleShot(100, &w, [&] { closeIt(w); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // After 5 seconds the watchdog ends the loop with 99, so a close that fails to end the
        // program fails the check instead of hanging the test.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(5000);
        EXPECT_EQ(QApplication::exec(), 0);
        watchdog.stop();
        EXPECT_FALSE(w.isVisible());
        // The automatic-start notice that Form_Load put on the status line is gone after closing.
        EXPECT_EQ(w.findChild<ElasticPanel*>("elaMsg")->text(), QString());
    }
}

} // namespace
