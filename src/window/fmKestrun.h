#pragma once

#include <QDate>
#include <QMainWindow>
#include <memory>

class ElasticPanel;
class Indicator;
class InvoicePage;
class QLabel;
class QLineEdit;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class SettingsPage;
class StatusPage;
class WindowOperatorLog;

// The main window: the operator's console and the host of the service's timers. It shows
// the operator log and the status line and installs them as the program's OperatorLog.
class fmKestrun : public QMainWindow {
    Q_OBJECT
  public:
    explicit fmKestrun(QWidget* parent = nullptr);
    ~fmKestrun() override;

    // The load event: header texts, status bar, InitForm, then the window minimised.
    // Shows the window also when a step failed.
    void Form_Load();
    void InitForm();

    // The page "其它" takes the missing-item list's widget here.
    void setItemErrPage(QWidget* page);

    WindowOperatorLog& operatorLog() const { return *m_log; }
    StatusPage* statusPage() const { return m_statusPage; }
    SettingsPage* settingsPage() const { return m_settingsPage; }
    InvoicePage* invoicePage() const { return m_invoicePage; }
    QTabWidget* tabPage() const { return m_tabPage; }
    QLabel* lblMode() const { return m_lblMode; }
    ElasticPanel* elaMsg() const { return m_elaMsg; }
    QTimer* TimerStart() const { return m_TimerStart; }
    QTimer* Timer1() const { return m_Timer1; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    // A second start asked for the window: out of the tray or the task bar, to the front.
    void bringToFront();

    // The version text "V.major.minor.revision".
    static QString versionText();

  signals:
    // TimerStart ran out: the service starts now. This is the one place where the
    // automatic start hands over to the service.
    void serviceStartRequested();
    // InitForm's step for the service: its stopped mode (busy flag cleared).
    void offLineModeRequested();
    // InitForm's step for the missing-item list: lay it out and load ItemErr.csv.
    void itemErrListRequested();
    // A click on a header label: the menu import.
    void menuImportRequested();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildHeader();
    QWidget* buildStatusBar();
    void addTrayIcon();
    void removeTrayIcon();
    void cmdClear_Click();

    std::unique_ptr<WindowOperatorLog> m_log;
    QLabel* m_lblHead[3];
    QTabWidget* m_tabPage;
    StatusPage* m_statusPage;
    SettingsPage* m_settingsPage;
    QWidget* m_pageItemErr;
    InvoicePage* m_invoicePage;
    QLabel* m_lblMode;
    ElasticPanel* m_elaMsg;
    QLabel* m_lblStatus;
    QPushButton* m_cmdExit;
    QTimer* m_TimerStart;
    QTimer* m_Timer1;
    QSystemTrayIcon* m_tray = nullptr;
};
