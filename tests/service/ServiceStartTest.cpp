#include "PgProgramFolder.h"
#include "TestClock.h"
#include "common/Ini.h"
#include "common/Process.h"
#include "service/Service.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

class ServiceStartTest : public PgProgramFolder {
  protected:
    void prepare() override {
        QObject::connect(&service, &Service::modeChanged,
                         [this](bool running) { modes.append(running); });
    }
    int starts() const { return log.messages(QStringLiteral("START")).size(); }
    void letEventsRunFor(int ms) {
        QElapsedTimer real;
        real.start();
        while (real.elapsed() < ms) {
            letEventsRun();
            QThread::msleep(10);
        }
    }

    Service service;
    QList<bool> modes;
};

TEST_F(ServiceStartTest, StartCreatesTheTablesAndArmsTheClock) {
    TestClock clock(QDateTime(QDate(2024, 5, 3), QTime(8, 30)));
    service.cmdStart_Click();

    EXPECT_TRUE(service.isRunning());
    EXPECT_TRUE(service.isTimer1Enabled());
    EXPECT_EQ(service.timer1Interval(), 1000);
    EXPECT_EQ(modes, QList<bool>({true}));
    ASSERT_EQ(log.entries.size(), 2);
    EXPECT_EQ(log.entries[0].type, QStringLiteral("系統"));
    EXPECT_EQ(log.entries[0].message, QStringLiteral("成功建立作業記錄檔(ERPLog)"));
    EXPECT_EQ(log.entries[1].type, QStringLiteral("START"));
    EXPECT_EQ(log.entries[1].message, QStringLiteral("服務已啟動...(2024/05/03 08:30:00)"));
    EXPECT_TRUE(textLog().contains(QStringLiteral("*** Server START ***")));
    // Both tables take rows; ERP_Item numbers its own.
    cntr(QStringLiteral(
        "insert into erplog (storeid, opdate, remark) values ('S1', '2024-05-01', '')"));
    cntr(QStringLiteral("insert into erp_item (itemcode, filedate) values ('A1', now())"));
    EXPECT_EQ(cntrRows(QStringLiteral("select rno, itemcode from erp_item")),
              QStringList({QStringLiteral("1|A1")}));
    EXPECT_EQ(cntrRows(QStringLiteral("select count(*) from pg_indexes where indexname in "
                                      "('idx_erplog1', 'idx_erplog2', 'idx_erp_item_code', "
                                      "'idx_erp_item_name')")),
              QStringList({QStringLiteral("4")}));

    // Stopped and started again: the tables are there, so nothing is created twice.
    service.cmdStop_Click();
    log.entries.clear();
    service.cmdStart_Click();
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(log.messages(QStringLiteral("系統")), QStringList());
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(modes, QList<bool>({true, false, true}));
}

// A start that fails is shown as failed, with the server and the reason, and tried again;
// only a missing ERP_Item ends the program.
TEST_F(ServiceStartTest, AServiceThatCannotStartSaysWhyAndTriesAgain) {
    const struct {
        const char* what;
        const char* blocker; // SQL that makes one step fail
        const char* provider;
        const char* message;
        const char* cause; // of the start failure line
        bool programEnds;
    } cases[] = {
        {"no connection", "", "ORACLE", "",
         "資料庫種類設定錯誤(DBProvider=ORACLE,須為SQL或POSTGRES)", false},
        {"ERPLog not created", "create type erplog as (x int)", "POSTGRES",
         "未能建立作業記錄檔(ERPLog)", "未能建立作業記錄檔(ERPLog)", false},
        {"ERP_Item not created", "create type erp_item as (x int)", "POSTGRES",
         "成功建立作業記錄檔(ERPLog)", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recreateDatabase(QStringLiteral("CNTR"));
        if (*c.blocker)
            cntr(QString::fromLatin1(c.blocker));
        liveSettings().Provider = QString::fromLatin1(c.provider);
        log.entries.clear();
        log.status.clear();
        modes.clear();
        Service failing;
        QList<bool> failingModes;
        QObject::connect(&failing, &Service::modeChanged,
                         [&](bool running) { failingModes.append(running); });
        bool endSignalled = false;
        QObject::connect(&failing, &Service::programEndRequested, [&] { endSignalled = true; });
        failing.armAutomaticStart();
        failing.cmdStart_Click();

        EXPECT_FALSE(failing.isRunning());
        EXPECT_EQ(failing.timer1Interval(), 0);
        EXPECT_FALSE(failing.isAutomaticStartPending());
        EXPECT_EQ(failing.isRetryPending(), !c.programEnds);
        EXPECT_EQ(failing.state() == Service::State::StartFailed, !c.programEnds);
        EXPECT_EQ(starts(), 0);
        EXPECT_EQ(failing.endRequested(), c.programEnds);
        EXPECT_EQ(endSignalled, c.programEnds);
        if (!c.programEnds) {
            EXPECT_EQ(failingModes, QList<bool>({true, false}));
        }
        QStringList system;
        if (*c.message)
            system.append(QString::fromUtf8(c.message));
        if (*c.cause)
            system.append(QStringLiteral("服務啟動失敗:") + QString::fromUtf8(c.cause) +
                          QStringLiteral(",資料庫主機127.0.0.1:%1,每分鐘自動重試").arg(pgPort()));
        EXPECT_EQ(log.messages(QStringLiteral("系統")), system);
        if (*c.cause) {
            EXPECT_EQ(log.status.value(0), system.last());
        }
        if (*c.message)
            EXPECT_TRUE(textLog().contains(QString::fromUtf8(c.message)));
        if (c.programEnds) {
            EXPECT_TRUE(textLog().contains(
                QStringLiteral("無法建立單品參照表,作業無法執行 : CREATE TABLE ERP_Item (")));
        }
        headOffice().close();
    }
}

// The database answers only after the workstation came up (a power cut): the service keeps
// trying and starts by itself once it does. Each try shows at once that it is connecting;
// the reason, in the operator's words before the driver's, is named once for the retries of
// the clock, the password never.
TEST_F(ServiceStartTest, AFailedStartHealsByItselfOnceTheDatabaseAnswers) {
    const QString ini = globals().IniFile;
    WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DBPort"), QStringLiteral("1"));
    WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DBLoginPWD"), QStringLiteral("8305xq"));
    QList<Service::State> states;
    QObject::connect(&service, &Service::stateChanged,
                     [&](Service::State state) { states.append(state); });
    service.setRetryDelay(100);
    int failures = 0;
    log.onEntry = [&](const QString& type, const QString& message) {
        if (type != QStringLiteral("連線"))
            return;
        // Trying, as the lamp and the status line say while the login waits.
        EXPECT_EQ(service.state(), Service::State::Starting);
        EXPECT_EQ(log.statusText.value(log.statusText.size() - 1), QStringLiteral("連線中…"));
        // The second attempt fails too; before the third the database answers.
        if (++failures == 2) {
            WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DBPort"),
                     QString::number(pgPort()));
            WriteIni(ini, QStringLiteral("Param"), QStringLiteral("DBLoginPWD"),
                     QStringLiteral("8305"));
        }
        EXPECT_EQ(message, QStringLiteral("連線POS主機資料庫失敗!CNTR"));
    };
    service.cmdStart_Click();
    EXPECT_EQ(service.state(), Service::State::StartFailed);
    EXPECT_TRUE(service.isRetryPending());
    const QStringList failed = log.messages(QStringLiteral("系統"));
    ASSERT_EQ(failed.size(), 1);
    const QString told = QStringLiteral("服務啟動失敗:無法連線資料庫,資料庫主機127.0.0.1:1,"
                                        "每分鐘自動重試。驅動程式訊息:");
    EXPECT_TRUE(failed[0].startsWith(told)) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral("Connection refused")))
        << failed[0].toStdString();
    EXPECT_FALSE(failed[0].contains(QStringLiteral("8305xq")));
    EXPECT_EQ(log.status, QStringList({failed[0]}));

    QElapsedTimer real;
    real.start();
    while (!service.isRunning() && real.elapsed() < 60000)
        letEventsRunFor(20);
    log.onEntry = nullptr;
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(starts(), 1);
    EXPECT_FALSE(service.isRetryPending());
    // The retry that failed for the same reason said nothing new.
    EXPECT_EQ(log.messages(QStringLiteral("系統")).count(failed[0]), 1);
    EXPECT_EQ(states, QList<Service::State>({Service::State::Starting, Service::State::StartFailed,
                                             Service::State::Starting, Service::State::StartFailed,
                                             Service::State::Starting, Service::State::Running}));
    EXPECT_FALSE(textLog().contains(QStringLiteral("8305xq")));
}

// A start by hand that fails is told every time, also when the reason is the one told
// before; the clock's retries stay quiet about a reason already told.
TEST_F(ServiceStartTest, EveryStartByHandThatFailsIsTold) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBPort"),
             QStringLiteral("1"));
    service.setRetryDelay(300);
    service.cmdStart_Click();
    service.cmdStart_Click();
    const QStringList failed = log.messages(QStringLiteral("系統"));
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0], failed[1]);
    EXPECT_EQ(log.status, failed);
    // The clock's retry after 0.3 s: the same reason, not written again.
    QElapsedTimer real;
    real.start();
    while (log.count(QStringLiteral("連線"), QStringLiteral("連線POS主機資料庫失敗!CNTR")) < 3 &&
           real.elapsed() < 20000)
        letEventsRunFor(20);
    letEventsRunFor(100);
    EXPECT_EQ(log.count(QStringLiteral("連線"), QStringLiteral("連線POS主機資料庫失敗!CNTR")), 3);
    EXPECT_EQ(log.messages(QStringLiteral("系統")).size(), 2);
    EXPECT_EQ(service.state(), Service::State::StartFailed);
}

TEST_F(ServiceStartTest, TheServiceStartsByItselfAfterTheDelay) {
    service.setAutoStartDelay(100);
    service.armAutomaticStart();
    EXPECT_TRUE(service.isAutomaticStartPending());
    QElapsedTimer real;
    real.start();
    while (!service.isRunning() && real.elapsed() < 20000)
        letEventsRunFor(20);
    EXPECT_TRUE(service.isRunning());
    EXPECT_EQ(starts(), 1);
    EXPECT_FALSE(service.isAutomaticStartPending());
    EXPECT_TRUE(textLog().contains(QStringLiteral("=> TimerStart_Timer")));
}

TEST_F(ServiceStartTest, AStartByHandCancelsTheAutomaticStart) {
    service.setAutoStartDelay(300);
    service.armAutomaticStart();
    service.cmdStart_Click();
    EXPECT_FALSE(service.isAutomaticStartPending());
    letEventsRunFor(900);
    EXPECT_EQ(starts(), 1);
    EXPECT_FALSE(textLog().contains(QStringLiteral("TimerStart_Timer")));
}

// A start waits for its connection in one-second pauses that let events run: a second start
// or the automatic start coming due meanwhile is refused as busy; a stop is answered at once
// and taken when the start has ended, failed here, so that no retry follows.
TEST_F(ServiceStartTest, AStopWhileAStartRetriesIsTakenWhenTheStartEnds) {
    WriteIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("DBPort"),
             QStringLiteral("1")); // nothing listens there: every attempt fails
    service.setAutoStartDelay(1200);
    service.armAutomaticStart();
    bool pressed = false;
    QTimer::singleShot(300, [&] {
        pressed = true;
        service.cmdStop_Click();
        service.cmdStart_Click();
    });
    service.cmdStart_Click();

    EXPECT_TRUE(pressed);
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(modes, QList<bool>({true, false, false}));
    EXPECT_EQ(log.count(QStringLiteral("連線"), QStringLiteral("連線POS主機資料庫失敗!CNTR")), 1);
    EXPECT_EQ(log.status.value(0), QStringLiteral("連線中,完成後暫停服務"));
    EXPECT_EQ(log.messages(QStringLiteral("ShutDown")),
              QStringList({QStringLiteral("*** Server ShutDown ***")}));
    EXPECT_EQ(service.state(), Service::State::Paused);
    EXPECT_FALSE(service.isRetryPending());
    const QString text = textLog();
    EXPECT_TRUE(text.contains(QStringLiteral("=> TimerStart_Timer")));
    EXPECT_EQ(text.count(QStringLiteral("Retry count = 1")), 1);
    EXPECT_FALSE(service.isAutomaticStartPending());
}

} // namespace
