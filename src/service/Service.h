#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// The service: its start and stop, the one-second clock that runs the daily cycle at the
// synchronisation time and the upload at the upload time, and the daily cycle itself.
// The window binds its buttons, clock label and fields to the signals; a headless run uses
// the same object without a window.
class Service : public QObject {
    Q_OBJECT
  public:
    // What the lamp shows. Starting: a start waits for the head-office database. Working: a
    // cycle, an upload or an operator's job runs.
    enum class State { NotStarted, Starting, Running, Working, Paused, StartFailed };
    Q_ENUM(State)

    // The window hands over its timers Timer1 and TimerStart; without them the service
    // makes its own (a headless run, a test). The service ticks on Timer1 itself; a
    // TimerStart of the window reaches TimerStart_Timer through the window's hand-over.
    explicit Service(QTimer* timer1 = nullptr, QTimer* timerStart = nullptr,
                     QObject* parent = nullptr);

    void TimerStart_Timer();
    // A start asked for by the operator (the button) or by a job: its failure is always told,
    // in the operator log and the status line.
    void cmdStart_Click();
    void cmdStop_Click();
    void Timer1_Timer();
    void SetInitMode();
    void SetOffLineMode();
    bool AddTable_ERP_Item();
    void ServiceWorking();
    // The upload of the waiting SA archives, as the upload minute runs it; false when the
    // done folder could not be made.
    bool runUpload();
    // Runs an operator's job of a headless run with the clock's ticks held off: the job lets
    // events run, and a tick must not start work of its own or empty the missing-item list
    // that the job is filling.
    void runWithoutTicks(const std::function<void()>& job);

    // Arms TimerStart: the service starts by itself after the delay (30 s).
    void armAutomaticStart();
    bool isAutomaticStartPending() const { return m_timerStart->isActive(); }
    // Only tests shorten the delay of the automatic start.
    void setAutoStartDelay(int milliseconds) { m_autoStartDelay = milliseconds; }
    // A start that failed is tried again after this delay (a minute), until one succeeds.
    bool isRetryPending() const { return m_retryTimer->isActive(); }
    // Only tests shorten the delay of the retry.
    void setRetryDelay(int milliseconds) { m_retryDelay = milliseconds; }

    // Work that the lamp shows as working, and after which a pause asked for meanwhile takes
    // effect. The window counts its operator's jobs here too.
    void beginWork();
    void endWork();
    State state() const;

    // Other work that needs a paused service looks at these: Timer1 counts as enabled from
    // the creation of the service until its first stop, and while it runs.
    bool isTimer1Enabled() const { return m_timer1Enabled; }
    int timer1Interval() const { return m_timer1Interval; }
    bool isBusy() const { return m_busy; }
    // True after a start that got through to the clock, until the next stop.
    bool isRunning() const { return m_running; }
    // Set when the service could not create ERP_Item: the program has to end.
    bool endRequested() const { return m_endRequested; }

  signals:
    // The clock label lblMode, every second, whatever the service does.
    void clockTextChanged(const QString& text);
    void stateChanged(Service::State state);
    // Running (cmdStop shown, host and folder buttons disabled, first page in front) or
    // stopped (cmdStart shown, the buttons enabled). Both show the red indicator only.
    void modeChanged(bool running);
    // txtCheckTime and txtLastCheckTime.
    void checkTimeChanged(const QString& text);
    void lastCheckTimeChanged(const QString& text);
    // ERP_Item could not be created: the program ends at once.
    void programEndRequested();

  private:
    void setTimer1(bool enabled, int interval);
    void stopTimerStart();
    void waitOutMinute(const QString& minute);
    // byHand: the operator (or a job) asked for this start; a start of the clock's tells a
    // failure only when it differs from the one before.
    void startService(bool byHand);
    void startFailed(const QString& cause, const QString& driverText, bool byHand);
    void pause();
    void notifyState();

    QTimer* m_timer1;
    QTimer* m_timerStart;
    QTimer* m_retryTimer;
    QTimer* m_clockTimer;
    int m_retryDelay = 60000;
    int m_working = 0;
    bool m_pauseRequested = false;
    bool m_paused = false;
    bool m_startFailed = false;
    QString m_lastStartFailure;
    State m_shownState = State::NotStarted;
    bool m_timer1Enabled = true;
    int m_timer1Interval = 0;
    int m_autoStartDelay = 30000;
    bool m_busy = false;
    bool m_inTick = false;
    bool m_starting = false;
    bool m_running = false;
    bool m_endRequested = false;
};
