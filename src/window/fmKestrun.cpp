/*
 * Builds the main window: a header, five tab pages and a status bar. It installs its own operator
 * log as the current one until the window is destroyed. Form_Load fills the header and status bar
 * and calls InitForm. InitForm loads the settings, arms a 30-second single-shot timer that asks
 * for the service start, and may add a tray icon. The window reaches the rest of the program
 * through signals: the service start, the item list, off-line mode and a menu import asked for by
 * a click on the header.
 */
#include "window/fmKestrun.h"

#include "window/InitParam.h"
#include "window/InvoicePage.h"
#include "window/ItemFixPage.h"
#include "window/ProgramEnd.h"
#include "window/SettingsPage.h"
#include "window/StatusPage.h"
#include "window/WindowOperatorLog.h"
#include "common/DateDisplay.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/ServiceSettings.h"
#include "common/SystemInfo.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "dialogs/UiFont.h"
#include "dialogs/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#ifndef KESTRUN_VERSION
// Builds without a set version show V.0.0.0 in the title tooltip and the status panel.
#define KESTRUN_VERSION "0.0.0"
#endif

namespace {
const QString kTitle = QStringLiteral("POS交易資料接收作業");
// A click on the header imports the waiting menu files: its tooltips say so.
const QString kMenuImportHint = QStringLiteral("按一下:轉入資料目錄中等待的菜單檔(WEPITEM*.txt)");
// 30000 ms, the delay InitForm announces to the operator as 30 seconds.
constexpr int kStartDelayMs = 30000;
} // namespace

fmKestrun::fmKestrun(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("fmKestrun"));
    setWindowTitle(QStringLiteral("Kestrun"));
    resize(twips(12465), twips(7920));

    m_tabPage = new QTabWidget(this);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    m_tabPage->setAccessibleName(QStringLiteral("頁籤"));
    m_statusPage = new StatusPage(m_tabPage);
    m_settingsPage = new SettingsPage(m_tabPage);
    // The 其它 page is an empty holder with a zero-margin layout; setItemErrPage later puts a page
    // into it.
    m_pageItemErr = new QWidget(m_tabPage);
    m_pageItemErr->setObjectName(QStringLiteral("pageItemErr"));
    auto* itemErrLayout = new QVBoxLayout(m_pageItemErr);
    itemErrLayout->setContentsMargins(0, 0, 0, 0);
    m_invoicePage = new InvoicePage(m_tabPage);
    m_tabPage->addTab(m_statusPage, QStringLiteral("系統狀態"));
    m_tabPage->addTab(m_settingsPage, QStringLiteral("設定"));
    m_tabPage->addTab(m_pageItemErr, QStringLiteral("其它"));
    m_tabPage->addTab(new ItemFixPage(m_tabPage), QStringLiteral("資料修正"));
    m_tabPage->addTab(m_invoicePage, QStringLiteral("發票資料轉出"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(buildHeader());
    layout->addWidget(m_tabPage, 1);
    layout->addWidget(buildStatusBar());
    setCentralWidget(central);

    // Made after buildStatusBar, because that call creates m_elaMsg, which the log writes its
    // short messages to.
    m_log = std::make_unique<WindowOperatorLog>(m_statusPage->fgSysLog(), m_elaMsg);
    // From here on the shared operator log writes into this window; the destructor undoes it only
    // while it is still the installed one.
    OperatorLog::install(m_log.get());
    connect(m_statusPage->cmdClear(), &QPushButton::clicked, this, &fmKestrun::cmdClear_Click);
    // A click on the status panel clears its text.
    connect(m_elaMsg, &ElasticPanel::clicked, this, [this] { m_elaMsg->setText(QString()); });

    m_TimerStart = new QTimer(this);
    m_TimerStart->setObjectName(QStringLiteral("TimerStart"));
    // Single-shot: each start() emits the start request once.
    m_TimerStart->setSingleShot(true);
    connect(m_TimerStart, &QTimer::timeout, this, &fmKestrun::serviceStartRequested);
    // The service clock; the service arms it when it starts.
    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
}

fmKestrun::~fmKestrun() {
    // A log installed later by someone else is left in place; only this window's pointer is
    // removed, so nothing points at the log destroyed with it.
    if (&OperatorLog::current() == m_log.get())
        OperatorLog::install(nullptr);
}

QWidget* fmKestrun::buildHeader() {
    auto* elaHead = new QFrame(this);
    elaHead->setObjectName(QStringLiteral("elaHead"));
    elaHead->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* row = new QHBoxLayout(elaHead);
    row->setContentsMargins(8, 2, 8, 2);
    // The third label starts empty; Form_Load puts today's date in it.
    const QString texts[3] = {QStringLiteral("Kestrun"), kTitle, QString()};
    for (int i = 0; i < 3; ++i) {
        m_lblHead[i] = new QLabel(texts[i], elaHead);
        m_lblHead[i]->setObjectName(QStringLiteral("lblHead(%1)").arg(i));
        // The window filters each label's events, so eventFilter sees their mouse releases.
        m_lblHead[i]->installEventFilter(this);
        m_lblHead[i]->setToolTip(kMenuImportHint);
    }
    m_lblHead[1]->setFont(uiFont(18, false, QStringLiteral("細明體")));
    m_lblHead[1]->setAlignment(Qt::AlignCenter);
    m_lblHead[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stretch 1:2:1 of a total of 4 gives the centred title half the row's width.
    row->addWidget(m_lblHead[0], 1);
    row->addWidget(m_lblHead[1], 2);
    row->addWidget(m_lblHead[2], 1);
    return elaHead;
}

QWidget* fmKestrun::buildStatusBar() {
    auto* elaSBar = new QFrame(this);
    elaSBar->setObjectName(QStringLiteral("elaSBar"));
    auto* row = new QHBoxLayout(elaSBar);
    row->setContentsMargins(0, 0, 0, 0);
    m_lblMode = new QLabel(elaSBar);
    m_lblMode->setObjectName(QStringLiteral("lblMode"));
    m_lblMode->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_lblMode->setMinimumWidth(90);
    m_lblMode->setAlignment(Qt::AlignCenter);
    m_elaMsg = new ElasticPanel(elaSBar);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_lblStatus = new QLabel(elaSBar);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_lblStatus->setMinimumWidth(90);
    m_cmdExit = new QPushButton(QStringLiteral("&Z結束"), elaSBar);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Read out by what it does; Alt+Z is its shortcut, not a word of its name.
    m_cmdExit->setAccessibleName(QStringLiteral("結束"));
    // Exit goes through close(), so it takes the same path as any other close, through closeEvent.
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(m_lblMode);
    row->addWidget(m_elaMsg, 1);
    row->addWidget(m_lblStatus);
    row->addWidget(m_cmdExit);
    return elaSBar;
}

QString fmKestrun::versionText() {
    return QStringLiteral("V.") + QStringLiteral(KESTRUN_VERSION);
}

void fmKestrun::setItemErrPage(QWidget* page) {
    // Reparented into the holder page and added to the layout the constructor set on it, so it
    // fills the 其它 tab.
    page->setParent(m_pageItemErr);
    m_pageItemErr->layout()->addWidget(page);
}

void fmKestrun::Form_Load() {
    trapFailure(QStringLiteral("Form_Load"), Record::Log, [&] {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        // If the program file is not found, the first label keeps its plain hint tooltip.
        if (program.isFile())
            m_lblHead[0]->setToolTip(
                QStringLiteral("檔案日期:") +
                program.lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'\n' +
                kMenuImportHint);
        m_lblHead[1]->setToolTip(versionText() + u'\n' + kMenuImportHint);
        m_lblHead[2]->setText(DBDateDisp(QDate::currentDate()));
        // Only the first 20 characters of the user name are shown.
        m_lblStatus->setText(LocalUserName().left(20));
        m_elaMsg->setText(versionText());
        m_lblMode->setText(QString());
        letEventsRun();
        InitForm();
        // The window starts minimised; when a tray icon exists, changeEvent then hides it.
        showMinimized();
    });
    // If the trapped block ended before showMinimized, the window is still shown here, so start-up
    // never leaves it unshown.
    if (!isVisible())
        show();
}

void fmKestrun::InitForm() {
    trapFailure(QStringLiteral("InitForm"), Record::Log, [&] {
        // The store grid is cut back to one row.
        m_invoicePage->fgStore()->setRows(1);
        m_invoicePage->proposeDates(QDate::currentDate());
        move(0, 0);
        // The item list and the LOG folder: a failing part of these two steps is passed over.
        trapFailure(QStringLiteral("InitForm"), Record::Log, [&] { emit itemErrListRequested(); });
        const QString logFolder = joinPath(programFolder(), QStringLiteral("LOG"));
        // mkpath also creates missing parent folders; only when the folder is still missing is the
        // failure logged, and loading goes on.
        if (!DirExists(logFolder) && !QDir().mkpath(logFolder))
            WriteFGLog(QStringLiteral("系統錯誤"),
                       QStringLiteral("無法建立LOG目錄,所有轉檔訊息將放在") + programFolder() +
                           QStringLiteral("下"));
        m_log->prepare();
        InitParam(*m_settingsPage, *m_statusPage->txtLastCheckTime());
        emit offLineModeRequested();
        m_log->setLimit(1000);
        // The start request is emitted once, 30 seconds from here.
        m_TimerStart->start(kStartDelayMs);
        DispElaMsg(QStringLiteral("本作業30秒後自動啟動"));
        // Read after InitParam, so the tray icon follows the HideInTray value now in the live
        // settings.
        if (liveSettings().HideInTray)
            addTrayIcon();
        // FTPRoot is read from the INI again and shown trimmed; showSetting makes it live without
        // writing it back.
        m_settingsPage->showSetting(
            m_settingsPage->txtFTPRoot(),
            ReadIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("FTPRoot"))
                .trimmed());
        // The status page is the one shown first.
        m_tabPage->setCurrentIndex(0);
    });
}

void fmKestrun::addTrayIcon() {
    // Returning here leaves m_tray null, and changeEvent then never hides the window.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // A window hidden into a missing tray could not be reached again.
        WriteFGLog(QStringLiteral("系統"), QStringLiteral("找不到系統列,視窗縮小時不隱藏"));
        return;
    }
    const QString icon = joinPath(programFolder(), executableName() + QStringLiteral(".ico"));
    if (FileExists(icon))
        setWindowIcon(QIcon(icon));
    // The icon file beside the program is used when present and loadable, otherwise a standard
    // style icon, so the tray never gets a null icon.
    if (windowIcon().isNull())
        setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    // The tooltip is cut to 63 characters.
    m_tray->setToolTip(QApplication::applicationDisplayName().left(63));
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a single click (Trigger) brings the window back; double clicks, context
                // clicks and others are ignored.
                if (reason != QSystemTrayIcon::Trigger)
                    return;
                letEventsRun();
                showNormal();
                activateWindow();
                // Each restore pops one override cursor, so the loop empties the stack.
                while (QApplication::overrideCursor())
                    QApplication::restoreOverrideCursor();
            });
    m_tray->show();
}

void fmKestrun::bringToFront() {
    showNormal();
    raise();
    activateWindow();
    // This call goes only to the text log, not to the grid.
    WriteLog(QStringLiteral("程式已在執行,再次啟動時叫出視窗"));
}

void fmKestrun::removeTrayIcon() {
    if (!m_tray)
        return;
    m_tray->hide();
    // Deleted at once rather than left to the window, so the tray entry is gone before the program
    // ends and a later addTrayIcon starts fresh.
    delete m_tray;
    m_tray = nullptr;
}

void fmKestrun::cmdClear_Click() {
    trapFailure(QStringLiteral("cmdClear_Click"), Record::Log,
                [&] { m_statusPage->fgSysLog()->setRows(1); });
}

void fmKestrun::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_tray && isMinimized())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void fmKestrun::closeEvent(QCloseEvent* event) {
    // Every way of closing ends the program at once, without asking, also in the middle of
    // a cycle.
    m_elaMsg->setText(QString());
    // The tray entry is removed before endProgram runs.
    removeTrayIcon();
    event->accept();
    endProgram();
}

bool fmKestrun::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release on any of the three header labels asks for the menu import; the event still
        // goes on to the base filter.
        for (QLabel* label : m_lblHead)
            if (watched == label)
                emit menuImportRequested();
    }
    return QMainWindow::eventFilter(watched, event);
}
