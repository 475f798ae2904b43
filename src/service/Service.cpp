#include "service/Service.h"

#include "common/Clock.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/LastCheckTime.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Packing.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/RunRecord.h"
#include "common/ServiceSettings.h"
#include "common/WarningBox.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "export/OrderFile.h"
#include "export/TxnFile.h"
#include "items/ItemErrList.h"
#include "items/MenuImport.h"
#include "service/DailyCycle.h"
#include "service/ExportLog.h"
#include "service/Upload.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

namespace {

const QString kMinute = QStringLiteral("HH:mm");

// Raises a flag for a scope and puts back what it was, also when a failure leaves it.
class FlagGuard {
  public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_before; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& m_flag;
    bool m_before;
};

} // namespace

Service::Service(QTimer* timer1, QTimer* timerStart, QObject* parent)
    : QObject(parent), m_timer1(timer1 ? timer1 : new QTimer(this)),
      m_timerStart(timerStart ? timerStart : new QTimer(this)), m_retryTimer(new QTimer(this)),
      m_clockTimer(new QTimer(this)) {
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->stop();
    connect(m_timer1, &QTimer::timeout, this, &Service::Timer1_Timer);
    if (!timerStart) {
        m_timerStart->setObjectName(QStringLiteral("TimerStart"));
        m_timerStart->setSingleShot(true);
        connect(m_timerStart, &QTimer::timeout, this, &Service::TimerStart_Timer);
    }
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] { startService(false); });
    // The clock also ticks while a cycle or a minute is waited out and while paused, so
    // that a living program never looks like a hung one.
    connect(m_clockTimer, &QTimer::timeout, this,
            [this] { emit clockTextChanged(localNow().toString(QStringLiteral("HH:mm:ss"))); });
    m_clockTimer->start(1000);
}

Service::State Service::state() const {
    if (m_starting)
        return State::Starting;
    if (m_startFailed)
        return State::StartFailed;
    if (m_working > 0)
        return State::Working;
    if (m_running)
        return State::Running;
    return m_paused ? State::Paused : State::NotStarted;
}

void Service::notifyState() {
    const State now = state();
    if (now == m_shownState)
        return;
    m_shownState = now;
    emit stateChanged(now);
}

void Service::beginWork() {
    ++m_working;
    notifyState();
}

void Service::endWork() {
    m_working = std::max(0, m_working - 1);
    if (m_working == 0 && m_pauseRequested) {
        m_pauseRequested = false;
        pause();
    }
    notifyState();
}

void Service::setTimer1(bool enabled, int interval) {
    m_timer1Enabled = enabled;
    m_timer1Interval = interval;
    if (enabled && interval > 0)
        m_timer1->start(interval);
    else
        m_timer1->stop();
}

void Service::stopTimerStart() {
    m_timerStart->stop();
}

void Service::armAutomaticStart() {
    m_timerStart->start(m_autoStartDelay);
}

void Service::SetInitMode() {
    trapFailure(QStringLiteral("SetInitMode"), Record::Log, [&] { emit modeChanged(true); });
}

void Service::SetOffLineMode() {
    trapFailure(QStringLiteral("SetOffLineMode"), Record::Log, [&] { emit modeChanged(false); });
}

void Service::TimerStart_Timer() {
    trapFailure(QStringLiteral("TimerStart_Timer"), Record::Log, [&] {
        WriteLog(QStringLiteral("TimerStart_Timer"));
        stopTimerStart();
        startService(false);
    });
}

bool Service::AddTable_ERP_Item() {
    const QString sql = erpItemTableSql();
    try {
        headOffice().execute(sql);
    } catch (const Failure&) {
        const QString message = QStringLiteral("無法建立單品參照表,作業無法執行");
        WarningBox::current().show(message);
        WriteLog(message + QStringLiteral(" : ") + sql);
        return false;
    }
    for (const QString& index :
         {QStringLiteral(" CREATE INDEX idx_ERP_Item_Code ON ERP_Item (ItemCode) "),
          QStringLiteral(" CREATE INDEX idx_ERP_Item_Name ON ERP_Item (ItemName) ")}) {
        try {
            headOffice().execute(index);
        } catch (const Failure&) {
            // The table works without its indexes.
        }
    }
    return true;
}

void Service::cmdStart_Click() {
    startService(true);
}

void Service::startService(bool byHand) {
    // The connection retries let events run: a second start (the automatic one coming due,
    // a click) arriving meanwhile is refused as busy.
    if (m_starting)
        return;
    {
        FlagGuard starting(m_starting);
        // The lamp and the status line say at once that the start is trying.
        notifyState();
        SetStatusText(QStringLiteral("連線中…"));
        const bool ran = trapFailure(QStringLiteral("cmdStart_Click"), Record::Log, [&] {
            SetInitMode();
            ConnectFailure failure;
            if (!ConnectServer(QStringLiteral("CNTR"), headOffice(), &failure)) {
                SetOffLineMode();
                stopTimerStart();
                startFailed(failure.cause, failure.driverText, byHand);
                return;
            }
            if (!DBTableExists(&headOffice(), QStringLiteral("ERPLog"))) {
                if (CreateTable_ERPLog()) {
                    WriteFGLog(QStringLiteral("系統"),
                               QStringLiteral("成功建立作業記錄檔(ERPLog)"));
                } else {
                    const QString message = QStringLiteral("未能建立作業記錄檔(ERPLog)");
                    WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
                    WriteLog(message);
                    SetOffLineMode();
                    stopTimerStart();
                    startFailed(message, QString(), byHand);
                    return;
                }
            }
            if (!DBTableExists(&headOffice(), QStringLiteral("ERP_Item")) && !AddTable_ERP_Item()) {
                // The program ends here; nothing may start the service again meanwhile.
                stopTimerStart();
                m_endRequested = true;
                emit programEndRequested();
                QCoreApplication::exit(1);
                return;
            }
            UpdateDB();
            AddField_MatIO();
            QString caption1, caption2, caption3;
            getMainPayType(caption1, caption2, caption3);
            // The date and time as the operator log shows them, whatever the locale.
            const QString message = QStringLiteral("服務已啟動...(") +
                                    localNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
                                    QStringLiteral(")");
            SetStatusText(message);
            WriteFGLog(QStringLiteral("START"), message);
            WriteLog(QStringLiteral("*** Server START ***"));
            setTimer1(true, 1000);
            m_running = true;
            m_paused = false;
            m_startFailed = false;
            m_lastStartFailure.clear();
            m_retryTimer->stop();
            stopTimerStart();
        });
        if (!ran) {
            stopTimerStart();
            if (!m_running && !m_endRequested) {
                SetOffLineMode();
                startFailed(QStringLiteral("啟動時發生錯誤,請看錯誤記錄檔"), QString(), byHand);
            }
        }
    }
    // 暫停服務 pressed while the start waited: taken now, whichever way the start went.
    if (m_pauseRequested && !m_endRequested) {
        m_pauseRequested = false;
        pause();
    }
    notifyState();
}

// A start that failed is a state of its own, shown until the next start succeeds; the
// start is tried again every minute, so a database that comes up after this workstation
// is still served the same night. The operator log gets the reason of every start the
// operator asked for, and of the clock's retries only when it changes.
void Service::startFailed(const QString& cause, const QString& driverText, bool byHand) {
    QString message = QStringLiteral("服務啟動失敗:") + cause + QStringLiteral(",資料庫主機") +
                      databaseServerAddress() + QStringLiteral(",每分鐘自動重試");
    if (!driverText.isEmpty())
        message += QStringLiteral("。驅動程式訊息:") + driverText;
    if (byHand || message != m_lastStartFailure) {
        WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
        DispElaMsg(message);
    } else {
        SetStatusText(message);
    }
    m_lastStartFailure = message;
    m_startFailed = true;
    m_running = false;
    m_retryTimer->start(m_retryDelay);
}

void Service::cmdStop_Click() {
    // In the middle of a start, a cycle or an upload the pause waits for the end of that step.
    if (m_starting || m_busy || m_working > 0) {
        if (!m_pauseRequested) {
            m_pauseRequested = true;
            DispElaMsg(m_starting ? QStringLiteral("連線中,完成後暫停服務")
                                  : QStringLiteral("作業中,完成後暫停服務"));
        }
        return;
    }
    pause();
}

void Service::pause() {
    trapFailure(QStringLiteral("cmdStop_Click"), Record::Log, [&] {
        SetOffLineMode();
        const QString message = QStringLiteral("*** Server ShutDown ***");
        DispElaMsg(message);
        WriteFGLog(QStringLiteral("ShutDown"), message);
        WriteLog(message);
        setTimer1(false, m_timer1Interval);
        m_running = false;
        m_paused = true;
        m_startFailed = false;
        m_retryTimer->stop();
    });
    notifyState();
}

void Service::waitOutMinute(const QString& minute) {
    while (localNow().toString(kMinute) == minute) {
        WaitSeconds(0.1f);
        letEventsRun();
    }
}

void Service::Timer1_Timer() {
    // A tick that comes due while an earlier one still waits out its minute is dropped.
    if (m_inTick)
        return;
    FlagGuard inTick(m_inTick);
    trapFailure(QStringLiteral("Timer1_Timer"), Record::Log, [&] {
        if (m_busy)
            return;
        if (!FileExists(itemErrFile()) && !ItemErrList::instance().rows().isEmpty())
            ItemErrList::instance().clear();
        const ServiceSettings& settings = liveSettings();
        if (localNow().toString(kMinute) == settings.DownLoadTime) {
            beginWork();
            ServiceWorking();
            endWork();
            waitOutMinute(settings.DownLoadTime);
        }
        // A pause that came during the cycle or its minute also holds off the upload.
        if (m_timer1Enabled && localNow().toString(kMinute) == settings.SendTime) {
            runUpload();
            waitOutMinute(settings.SendTime);
        }
    });
}

bool Service::runUpload() {
    // The upload lets events run between files; a tick then must not start work of its own.
    FlagGuard inTick(m_inTick);
    beginWork();
    const int failuresBefore = runFailures();
    const QDateTime start = localNow();
    const bool ran = trapFailure(QStringLiteral("Timer1_Timer"), Record::Log, [&] {
        const QString dataFolder = liveSettings().OrderDir;
        const QString source = joinPath(dataFolder, QStringLiteral("SA"));
        const QString done = joinPath(dataFolder, QStringLiteral("LOG"));
        if (!DirExists(done) && !QDir().mkpath(done))
            throw Failure(75, QStringLiteral("Path/File access error: ") + done);
        SendFile(source, QStringLiteral("*.zip"), done);
    });
    if (!ran) {
        // Nothing was sent.
        WriteFGLog(QStringLiteral("傳送資料"),
                   QStringLiteral("無法建立已傳送檔案的目錄,上傳作業中斷"), Severity::Failure);
        noteRunFailure();
    }
    recordRun(QStringLiteral("upload"), {start, localNow(), runFailures() - failuresBefore});
    endWork();
    return ran;
}

void Service::runWithoutTicks(const std::function<void()>& job) {
    FlagGuard inTick(m_inTick);
    job();
}

void Service::ServiceWorking() {
    // The closing line counts what this cycle left undone, not earlier runs of the process.
    const int failuresBefore = runFailures();
    const QDateTime start = localNow();
    m_busy = true;
    setTimer1(false, 0);
    QString beginDate;
    QString checkTime;
    skipOnFailure([&] { beginDate = beginDateLimit(); });
    skipOnFailure([&] {
        checkTime = localNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        emit checkTimeChanged(checkTime);
    });
    skipOnFailure([&] {
        QString caption1, caption2, caption3;
        getMainPayType(caption1, caption2, caption3);
    });
    skipOnFailure([&] { CheckOPDate(); });
    // Nothing is exported that cannot be packed: the days wait for a cycle with the zip tool.
    const bool canPack = zipToolReady();
    if (!canPack)
        noteRunFailure();
    bool hadStores = false;
    {
        const CodeMemo codes;
        if (canPack)
            skipOnFailure([&] { hadStores = exportStores(beginDate); });
        if (hadStores)
            skipOnFailure([&] { GenPOFile(); });
    }
    // The menu import packs nothing: a broken zip tool does not hold it up.
    if (hadStores || !canPack)
        skipOnFailure([&] { ImprotMenu(); });
    if (hadStores) {
        skipOnFailure([&] {
            const QString message = QStringLiteral("開始傳送交易檔案");
            WriteFGLog(QStringLiteral("傳送資料"), message);
            WriteLog(message);
        });
    }
    skipOnFailure([&] {
        liveSettings().LastCheckTime = checkTime;
        emit lastCheckTimeChanged(checkTime);
        writeLastCheckTime(checkTime);
        emit checkTimeChanged(QString());
        const int undone = runFailures() - failuresBefore;
        if (undone > 0)
            WriteFGLog(QStringLiteral("系統"),
                       QStringLiteral("本次作業有") + QString::number(undone) +
                           QStringLiteral("項未完成,下次重轉"),
                       Severity::Undone);
        const QString message = QStringLiteral("****本次作業完成****");
        WriteFGLog(QStringLiteral("系統"), message);
        WriteLog(message);
    });
    recordRun(QStringLiteral("cycle"), {start, localNow(), runFailures() - failuresBefore});
    setTimer1(true, 1000);
    m_busy = false;
}
