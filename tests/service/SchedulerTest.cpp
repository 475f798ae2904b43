/*
 * Drives Service's minute timer, Timer1_Timer, under a test clock and without a database. Each
 * configured time must be acted on once in its minute. A download cycle is counted by its
 * completion line in the recording log, and an upload by its missing-FTP-host line in the text log
 * file. Other tests cover ticks that arrive while a minute is waited out, a pause asked for
 * mid-cycle, the missing-item list following its file, and the clock label's per-second ticks.
 * SetUp points QSettings and the order folder into a scratch folder and resets liveSettings, which
 * TearDown resets again so no test leaks its times.
 */
#include "ProgramHome.h"
#include "RecordingLog.h"
#include "TestClock.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/Process.h"
#include "common/ServiceSettings.h"
#include "items/ItemErrList.h"
#include "service/Service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The operator-log line that ends a cycle; counted per cycle and used as the hook that moves the
// clock or pauses mid-cycle.
const QString kCycleDone = QStringLiteral("****本次作業完成****");
const QDate kDay(2024, 5, 3);

// The scheduler without a database: the cycle finds nothing to export but still runs to its
// end, and the upload finds no FTP host; both leave their marks to count.
class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Native user settings are written into the scratch folder rather than the real user's
        // settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           folder.file(QStringLiteral("settings")));
        data = folder.file(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/SA")));
        liveSettings() = ServiceSettings();
        liveSettings().OrderDir = data;
    }
    void TearDown() override { liveSettings() = ServiceSettings(); }

    // Each finished cycle writes kCycleDone once under the system category.
    int cycles() const { return log.count(QStringLiteral("系統"), kCycleDone); }
    int uploads() const {
        // The text log file is CP950; with no FTP host set, each upload leaves this message there.
        return fromCp950(readBytes(globals().LogFile)).count(QStringLiteral("未設定FTP主機IP"));
    }

    ScratchFolder folder;
    ProgramHome home{folder.path()};
    RecordingLog log;
    QString data;
};

// cycleSeconds is added to the clock when a cycle logs its end, so a long cycle carries the clock
// forward. In the fourth case the 120 s cycle from 05:00 ends past 05:01, so the upload minute has
// gone by and the 05:01:30 tick uploads nothing. In the fifth case the same tick follows a
// zero-length cycle and does upload.
TEST_F(SchedulerTest, EachTimeIsActedOnOnceInItsMinute) {
    const struct {
        const char* what;
        const char* downLoad;
        const char* send;
        QList<QTime> ticks;
        int cycleSeconds;
        int cycles;
        int uploads;
    } cases[] = {
        {"cycle once however often the minute ticks",
         "05:00",
         "06:00",
         {QTime(4, 59), QTime(5, 0), QTime(5, 0, 30), QTime(5, 0, 59), QTime(5, 1), QTime(5, 2)},
         0,
         1,
         0},
        {"a long cycle runs once",
         "05:00",
         "06:00",
         {QTime(5, 0), QTime(5, 0, 40), QTime(5, 4)},
         200,
         1,
         0},
        {"same minute for both skips the upload",
         "05:00",
         "05:00",
         {QTime(5, 0), QTime(5, 0, 40), QTime(5, 1), QTime(5, 30)},
         0,
         1,
         0},
        {"a cycle past the upload minute skips the upload",
         "05:00",
         "05:01",
         {QTime(5, 0), QTime(5, 1, 30), QTime(5, 2)},
         120,
         1,
         0},
        {"the upload follows a short cycle",
         "05:00",
         "05:01",
         {QTime(5, 0), QTime(5, 1, 30)},
         0,
         1,
         1},
        {"upload once in its minute",
         "05:00",
         "06:00",
         {QTime(5, 59), QTime(6, 0), QTime(6, 0, 30), QTime(6, 1)},
         0,
         0,
         1},
        {"no tick in either minute",
         "05:00",
         "06:00",
         {QTime(4, 59), QTime(5, 1), QTime(6, 1)},
         0,
         0,
         0},
        {"a time without its colon never matches",
         "0500",
         "0600",
         {QTime(5, 0), QTime(6, 0)},
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counters are reset per case: the recording log's entries and the text log file.
        log.entries.clear();
        QFile::remove(globals().LogFile);
        liveSettings().DownLoadTime = QString::fromLatin1(c.downLoad);
        liveSettings().SendTime = QString::fromLatin1(c.send);
        TestClock clock(QDateTime(kDay, QTime(4, 0)), 5);
        log.onEntry = [&](const QString&, const QString& message) {
            if (message == kCycleDone)
                clock.advance(c.cycleSeconds);
        };
        // A fresh Service per case, so nothing from the previous case's ticks carries over.
        Service service;
        for (const QTime& tick : c.ticks) {
            clock.advanceTo(QDateTime(kDay, tick));
            service.Timer1_Timer();
        }
        // Cleared before the loop body ends, because the hook refers to clock and c, which go out
        // of scope.
        log.onEntry = nullptr;
        EXPECT_EQ(cycles(), c.cycles);
        EXPECT_EQ(uploads(), c.uploads);
        // After the last tick no cycle or upload is still in progress.
        EXPECT_FALSE(service.isBusy());
    }
}

TEST_F(SchedulerTest, TicksDoNotNestWhileAMinuteIsWaitedOut) {
    liveSettings().DownLoadTime = QStringLiteral("05:00");
    liveSettings().SendTime = QStringLiteral("06:00");
    QElapsedTimer real;
    real.start();
    // The minute lasts 2.5 s of real time: long enough for the one-second clock, which the
    // cycle restarts at its end, to come due while the tick still waits.
    setLocalNow(
        [&] { return QDateTime(kDay, QTime(5, 0)).addSecs(real.elapsed() < 2500 ? 0 : 60); });
    Service service;
    int clockTicks = 0;
    QObject::connect(&service, &Service::clockTextChanged, [&] { ++clockTicks; });
    service.Timer1_Timer();
    // The empty function gives back the ordinary clock before the checks.
    setLocalNow({});
    // Ticks that came due during the wait did not start a second cycle.
    EXPECT_EQ(cycles(), 1);
    // The clock label goes on ticking while the minute is waited out.
    EXPECT_GE(clockTicks, 2);
    // Once the tick returns, the timer is back at its one-second interval.
    EXPECT_EQ(service.timer1Interval(), 1000);
}

// A pause asked for during the cycle is answered at once and takes effect when the cycle
// ends; the upload that follows in the next minute then does not run.
TEST_F(SchedulerTest, APauseDuringACycleIsAnsweredAndTakesEffectAfterIt) {
    liveSettings().DownLoadTime = QStringLiteral("05:00");
    liveSettings().SendTime = QStringLiteral("05:01");
    TestClock clock(QDateTime(kDay, QTime(5, 0)), 5);
    Service service;
    QList<bool> modes;
    QObject::connect(&service, &Service::modeChanged, [&](bool running) { modes.append(running); });
    QList<Service::State> states;
    QObject::connect(&service, &Service::stateChanged,
                     [&](Service::State state) { states.append(state); });
    // -1 stays if the hook never ran, so a missing cycle end shows as a failure too.
    int shutDownsBeforeTheEnd = -1;
    log.onEntry = [&](const QString&, const QString& message) {
        if (message == kCycleDone) {
            EXPECT_EQ(service.state(), Service::State::Working);
            service.cmdStop_Click();
            service.cmdStop_Click(); // a second press changes nothing
            // Counted inside the cycle: zero means the shutdown waits until the cycle ends.
            shutDownsBeforeTheEnd = log.messages(QStringLiteral("ShutDown")).size();
        }
    };
    service.Timer1_Timer();
    log.onEntry = nullptr;
    EXPECT_EQ(cycles(), 1);
    EXPECT_EQ(shutDownsBeforeTheEnd, 0);
    // The first status answers the press while the cycle still runs; the shutdown line follows
    // only after it.
    EXPECT_EQ(log.status, QStringList({QStringLiteral("作業中,完成後暫停服務"),
                                       QStringLiteral("*** Server ShutDown ***")}));
    EXPECT_EQ(log.count(QStringLiteral("ShutDown"), QStringLiteral("*** Server ShutDown ***")), 1);
    EXPECT_EQ(log.entries.last().message, QStringLiteral("*** Server ShutDown ***"));
    EXPECT_FALSE(service.isTimer1Enabled());
    EXPECT_EQ(modes, QList<bool>({false}));
    EXPECT_EQ(states, QList<Service::State>({Service::State::Working, Service::State::Paused}));
    // Though SendTime is 05:01, the pause keeps the upload from running.
    EXPECT_EQ(uploads(), 0);
    EXPECT_TRUE(fromCp950(readBytes(globals().LogFile))
                    .contains(QStringLiteral("*** Server ShutDown ***")));

    // Idle, the pause is at once.
    Service idle;
    log.status.clear();
    // With no cycle running, the press pauses at once and shows only the shutdown status.
    idle.cmdStop_Click();
    EXPECT_FALSE(idle.isTimer1Enabled());
    EXPECT_EQ(idle.state(), Service::State::Paused);
    EXPECT_EQ(log.status, QStringList({QStringLiteral("*** Server ShutDown ***")}));
}

TEST_F(SchedulerTest, AVanishedMissingItemFileEmptiesTheListWithinATick) {
    const struct {
        const char* what;
        bool fileThere;
        bool busy;
        int rowsAfter;
    } cases[] = {{"file there", true, false, 2}, {"file gone", false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows are loaded before each case, so the result shows whether the tick kept or
        // emptied them.
        ItemErrList::instance().setRows({{QStringLiteral("雞腿飯"), QString()},
                                         {QStringLiteral("排骨飯"), QStringLiteral("B200")}});
        QFile::remove(itemErrFile());
        if (c.fileThere)
            writeBytes(itemErrFile(), "x\r\n");
        Service service;
        service.Timer1_Timer();
        // With the file present both rows stay; with it gone a single tick empties the list.
        EXPECT_EQ(ItemErrList::instance().rows().size(), c.rowsAfter);
    }
    // The list is a singleton, so it is emptied to keep its rows out of later tests.
    ItemErrList::instance().clear();
}

// The clock label ticks every second, before the service starts and while it is paused.
TEST_F(SchedulerTest, TheClockLabelTicksWhateverTheServiceDoes) {
    TestClock clock(QDateTime(kDay, QTime(7, 8, 9)));
    Service service;
    QStringList shown;
    QObject::connect(&service, &Service::clockTextChanged,
                     [&](const QString& t) { shown.append(t); });
    QElapsedTimer real;
    real.start();
    // Waits up to 3 s of real time, letting events run, for the timer's first clock text.
    while (shown.isEmpty() && real.elapsed() < 3000) {
        letEventsRun();
        QThread::msleep(10);
    }
    // The label must keep ticking after the pause.
    service.cmdStop_Click();
    // The new time shows whether the next text is read from the clock again.
    clock.set(QDateTime(kDay, QTime(23, 0, 1)));
    while (shown.size() < 2 && real.elapsed() < 5000) {
        letEventsRun();
        QThread::msleep(10);
    }
    // The texts are the clock's time as HH:mm:ss, the second taken after the pause.
    EXPECT_EQ(shown, QStringList({QStringLiteral("07:08:09"), QStringLiteral("23:00:01")}));
}

} // namespace
