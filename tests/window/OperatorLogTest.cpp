#include "common/OperatorLog.h"
#include "WindowTestSupport.h"
#include "window/StatusPage.h"
#include "window/WindowOperatorLog.h"
#include "window/fmKestrun.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "dialogs/Beep.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window as the operator sees it after start: shown, prepared.
struct OpenWindow {
    ProgramFolder folder;
    fmKestrun window;
    Grid* log;
    OpenWindow() {
        window.Form_Load();
        window.showNormal();
        window.resize(831, 528);
        log = window.findChild<Grid*>("fgSysLog");
        log->setRows(1);
    }
};

bool rowInView(Grid* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row - grid->headerRows(), 0));
    return cell.isValid() && grid->viewport()->rect().contains(cell);
}

TEST(OperatorLog, KeepsTheLatestThousandEntriesWithTheNewestInView) {
    OpenWindow open;
    for (int i = 1; i <= 1001; ++i)
        WriteFGLog(QStringLiteral("資料轉出"), QStringLiteral("entry %1").arg(i));
    Grid* log = open.log;
    EXPECT_EQ(log->rows(), 1001);
    EXPECT_EQ(log->cellText(1, 2), QStringLiteral("entry 2"));
    EXPECT_EQ(log->cellText(1000, 2), QStringLiteral("entry 1001"));
    EXPECT_EQ(log->cellText(1000, 1), QStringLiteral("資料轉出"));
    // The newest entry at the bottom of the view.
    EXPECT_GT(log->topVisibleRow(), 900);
    EXPECT_TRUE(rowInView(log, 1000));
    EXPECT_FALSE(rowInView(log, 1));

    WriteFGLog(QStringLiteral("系統"), QStringLiteral("entry 1002"));
    EXPECT_EQ(log->rows(), 1001);
    EXPECT_EQ(log->cellText(1, 2), QStringLiteral("entry 3"));
    EXPECT_TRUE(rowInView(log, 1000));
}

TEST(OperatorLog, TheNewestEntryStaysInViewWhenTheWindowIsMaximisedAndRestored) {
    OpenWindow open;
    for (int i = 1; i <= 40; ++i)
        WriteFGLog(QStringLiteral("系統"), QStringLiteral("entry %1").arg(i));
    Grid* log = open.log;
    EXPECT_TRUE(rowInView(log, 40));
    open.window.resize(1280, 1000);
    QTest::qWait(20);
    EXPECT_TRUE(rowInView(log, 40));
    open.window.resize(831, 528);
    QTest::qWait(20);
    EXPECT_TRUE(rowInView(log, 40));
    // Scrolled back by the operator, the log stays where he put it until the next entry.
    log->setTopVisibleRow(1);
    open.window.resize(900, 600);
    QTest::qWait(20);
    EXPECT_TRUE(rowInView(log, 1));
    WriteFGLog(QStringLiteral("系統"), QStringLiteral("****本次作業完成****"));
    EXPECT_TRUE(rowInView(log, 41));
}

// A long reason (a driver's words) wraps under the header "訊息" in the width the time and
// the type leave; the list never scrolls sideways, so the header stays in sight. Rows keep
// the height their text needs when the type column widens and when the window changes size.
TEST(OperatorLog, ALongMessageWrapsUnderItsHeaderInsteadOfRunningOutOfSight) {
    OpenWindow open;
    Grid* log = open.log;
    const QString reason =
        QStringLiteral("服務啟動失敗:無法連線資料庫,資料庫主機DB:5432,每分鐘自動重試。驅動程式訊息:"
                       "connection to server at \"db\" (127.0.0.1), port 5432 failed: "
                       "Connection refused Is the server running on that host and accepting "
                       "TCP/IP connections?");
    WriteFGLog(QStringLiteral("系統"), reason);
    WriteFGLog(QStringLiteral("單品代碼"), QStringLiteral("已更新2個品名的代碼"));
    const auto fits = [log] {
        QHeaderView* header = log->horizontalHeader();
        const int end = header->sectionViewportPosition(2) + header->sectionSize(2);
        EXPECT_LE(end, log->viewport()->width());
        EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
        // Each row as high as its message needs in the column's width: measuring again
        // changes nothing.
        const QList<int> heights = {log->rowHeight(0), log->rowHeight(1)};
        log->resizeRowsToContents();
        EXPECT_EQ(heights, QList<int>({log->rowHeight(0), log->rowHeight(1)}));
        // The long reason takes more than one line.
        EXPECT_GT(log->rowHeight(0), log->rowHeight(1));
    };
    QTest::qWait(20);
    fits();
    EXPECT_EQ(log->cellText(1, 2), reason);
    open.window.resize(700, 528);
    QTest::qWait(20);
    fits();
    open.window.resize(1200, 528);
    QTest::qWait(20);
    fits();
}

TEST(OperatorLog, EntryHasItsTimeAndTypeOnScreenAndOnlyTheMessageInTheTextLog) {
    OpenWindow open;
    writeBytes(globals().LogFile, QByteArray());
    WriteFGLog(QStringLiteral("START"), QStringLiteral("服務已啟動"));
    Grid* log = open.log;
    ASSERT_EQ(log->rows(), 2);
    const QDateTime written =
        QDateTime::fromString(log->cellText(1, 0), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    EXPECT_TRUE(written.isValid()) << log->cellText(1, 0).toStdString();
    EXPECT_LE(qAbs(written.secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(log->cellText(1, 1), QStringLiteral("START"));
    EXPECT_EQ(log->cellText(0, 0), QStringLiteral("時間"));
    EXPECT_EQ(log->cellText(0, 2), QStringLiteral("訊息"));
    const QString text = fromCp950(readBytes(globals().LogFile));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d => 服務已啟動\r\n$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST(OperatorLog, ClearEmptiesTheScreenButNotTheTextLog) {
    OpenWindow open;
    WriteFGLog(QStringLiteral("系統"), QStringLiteral("one"));
    WriteFGLog(QStringLiteral("系統"), QStringLiteral("two"));
    const QByteArray before = readBytes(globals().LogFile);
    QTest::mouseClick(open.window.findChild<QPushButton*>("cmdClear"), Qt::LeftButton);
    EXPECT_EQ(open.log->rows(), 1);
    EXPECT_EQ(open.log->cellText(0, 1), QStringLiteral("類型"));
    EXPECT_EQ(readBytes(globals().LogFile), before);
    EXPECT_TRUE(before.contains("two"));
}

TEST(StatusLine, FlashesWithTwoBeepsAndAClickClearsIt) {
    OpenWindow open;
    ElasticPanel* line = open.window.findChild<ElasticPanel*>("elaMsg");
    int fillDuring = -1;
    // Due at once: it runs while the status line lets pending events run.
    QTimer::singleShot(0, [&] { fillDuring = line->fillLevel(); });
    const int beeps = beepCount();
    QElapsedTimer clock;
    clock.start();
    DispElaMsg(QStringLiteral("設定完成"));
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_EQ(beepCount() - beeps, 2);
    EXPECT_EQ(line->text(), QStringLiteral("設定完成"));
    EXPECT_EQ(fillDuring, 100);
    EXPECT_EQ(line->fillLevel(), 0);
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(line->text(), QString());
}

TEST(StatusLine, TakesAPlainTextWithoutFlashOrBeep) {
    OpenWindow open;
    ElasticPanel* line = open.window.findChild<ElasticPanel*>("elaMsg");
    const int beeps = beepCount();
    SetStatusText(QStringLiteral("已處理WEPITEM.txt的3行"));
    EXPECT_EQ(line->text(), QStringLiteral("已處理WEPITEM.txt的3行"));
    EXPECT_EQ(line->fillLevel(), 0);
    EXPECT_EQ(beepCount(), beeps);
}

TEST(OperatorLog, WithoutTheWindowEntriesGoToTheTextLog) {
    ProgramFolder folder;
    {
        // The window goes away; its grid must not be written to afterwards.
        fmKestrun window;
    }
    WriteFGLog(QStringLiteral("系統"), QStringLiteral("after the window"));
    EXPECT_TRUE(readBytes(globals().LogFile).contains("after the window"));
}

} // namespace
