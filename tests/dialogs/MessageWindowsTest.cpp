/*
 * Tests frmMsg, a message box that closes itself on a timer or on a character key or a click, and
 * frmSure, a box with OK, an optional cancel button and an optional result list. whenModal runs a
 * callback on each window once it is shown modally. The static ShowMsg or SHOWMSG call blocks
 * until the window goes and then returns the answer. Timing is measured around the blocking call
 * with QElapsedTimer. Beeps are counted as the change in beepCount. The look helper reads
 * frmSure's button positions, so the layout can be checked against the bar's width.
 */
#include "TestSupport.h"
#include "dialogs/Beep.h"
#include "dialogs/ElasticPanel.h"
#include "dialogs/Grid.h"
#include "dialogs/frmMsg.h"
#include "dialogs/frmSure.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(frmMsg, ClosesByItselfAfterItsSecondsBeepingOnEachEarlierTick) {
    struct Case {
        int seconds; // 0: left out
        // minMs and maxMs bound how long ShowMsg blocks. With the seconds left out it stays about
        // three seconds and beeps twice; with one second it beeps not at all, one beep fewer than
        // its seconds.
        qint64 minMs, maxMs;
        int beeps;
    } cases[] = {{0, 2700, 3800, 2}, {1, 800, 1800, 0}};
    for (const Case& c : cases) {
        QString shown;
        // The callback only reads the message and leaves the box to close by itself.
        whenModal([&](QWidget* w) { shown = w->findChild<QTextEdit*>("txtMsg")->toPlainText(); });
        // Read before the call, so only the beeps of this showing are counted.
        const int before = beepCount();
        QElapsedTimer clock;
        clock.start();
        if (c.seconds == 0)
            frmMsg::ShowMsg(QStringLiteral("找不到您所設定的資料夾"));
        else
            frmMsg::ShowMsg(QStringLiteral("找不到您所設定的資料夾"), c.seconds);
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, c.minMs) << c.seconds;
        EXPECT_LE(elapsed, c.maxMs) << c.seconds;
        EXPECT_EQ(beepCount() - before, c.beeps) << c.seconds;
        EXPECT_EQ(shown, QStringLiteral("找不到您所設定的資料夾"));
    }
}

TEST(frmMsg, ACharacterKeyOrAClickOnTheMessageClosesItAtOnce) {
    // Each answer must close the box: a letter, Return, Escape, Backspace, a click on the text's
    // viewport, or a click near the corner of Frame1.
    const std::function<void(QWidget*)> answers[] = {
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); },
        [](QWidget* w) {
            QTest::mouseClick(w->findChild<QTextEdit*>("txtMsg")->viewport(), Qt::LeftButton);
        },
        [](QWidget* w) {
            QTest::mouseClick(w->findChild<QFrame*>("Frame1"), Qt::LeftButton, {}, QPoint(2, 2));
        },
    };
    int n = 0;
    for (const auto& answer : answers) {
        whenModal(answer);
        QElapsedTimer clock;
        clock.start();
        frmMsg::ShowMsg(QStringLiteral("訊息"), 10);
        // 900 ms is far below the 10-second timeout, so a close this quick came from the answer,
        // not the timer.
        EXPECT_LT(clock.elapsed(), 900) << "answer " << n++;
    }
}

TEST(frmMsg, AKeyThatTypesNoCharacterLeavesItOpen) {
    bool stillOpen = false;
    whenModal([&](QWidget* w) {
        // Shift and F5 type no character, so the box must still be up 100 ms later. Space then
        // closes it, which lets ShowMsg return.
        QTest::keyClick(w, Qt::Key_Shift);
        QTest::keyClick(w, Qt::Key_F5);
        QTest::qWait(100);
        stillOpen = w->isVisible();
        QTest::keyClick(w, Qt::Key_Space);
    });
    frmMsg::ShowMsg(QStringLiteral("訊息"), 10);
    EXPECT_TRUE(stillOpen);
}

struct SureView {
    // listShown starts true, so a look that never ran fails the check that the list is hidden.
    bool cancelShown = false, messageShown = false, listShown = true;
    int okLeft = 0, okWidth = 0, cancelLeft = 0, cancelWidth = 0, barWidth = 0;
    QString title, message;
};

// Reads the visibility and geometry of cmdOK, cmdCancel, the message panel ela1, the list elaList
// and the button bar elaSure.
SureView look(QWidget* w) {
    SureView v;
    auto* ok = w->findChild<QPushButton*>("cmdOK");
    auto* cancel = w->findChild<QPushButton*>("cmdCancel");
    v.cancelShown = cancel->isVisible();
    v.messageShown = w->findChild<QFrame*>("ela1")->isVisible();
    v.listShown = w->findChild<QFrame*>("elaList")->isVisible();
    v.okLeft = ok->x();
    v.okWidth = ok->width();
    v.cancelLeft = cancel->x();
    v.cancelWidth = cancel->width();
    v.barWidth = w->findChild<QFrame*>("elaSure")->width();
    v.title = w->windowTitle();
    v.message = w->findChild<ElasticPanel*>("elaMsg")->text();
    return v;
}

TEST(frmSure, PlainMessageShowsOneCentredButtonAndAQuestionTwoWithEqualGaps) {
    struct Case {
        QString message, title, pvReturn;
        const char* press;
        bool answer, question;
    } cases[] = {
        {"請先暫停服務", "", "n", "cmdOK", true, false},
        {"處理失敗", "訊息視窗", "N", "cmdOK", true, false},
        {"確定要修改嗎", "訊息視窗", "Y", "cmdCancel", false, true},
        {"確定要修改嗎", "訊息視窗", "Y", "cmdOK", true, true},
    };
    for (const Case& c : cases) {
        SureView v;
        whenModal([&](QWidget* w) {
            v = look(w);
            QTest::mouseClick(w->findChild<QPushButton*>(c.press), Qt::LeftButton);
        });
        const bool answer = frmSure::SHOWMSG(c.message, c.title, c.pvReturn);
        const std::string label = c.pvReturn.toStdString() + " " + c.press;
        EXPECT_EQ(answer, c.answer) << label;
        EXPECT_EQ(v.cancelShown, c.question) << label;
        EXPECT_EQ(v.message, c.message) << label;
        EXPECT_EQ(v.title, c.title) << label;
        EXPECT_TRUE(v.messageShown) << label;
        EXPECT_FALSE(v.listShown) << label;
        if (c.question) {
            // Two buttons split the bar's free width into three equal gaps: left, between and
            // right. A bar of 300 with two buttons of 80 gives a gap of 46, OK at 46 and cancel at
            // 172.
            const int gap = (v.barWidth - v.okWidth - v.cancelWidth) / 3;
            EXPECT_EQ(v.okLeft, gap) << label;
            EXPECT_EQ(v.cancelLeft, 2 * gap + v.okWidth) << label;
        } else {
            // A single button is centred, its left edge at half the free width.
            EXPECT_EQ(v.okLeft, (v.barWidth - v.okWidth) / 2) << label;
        }
    }
}

TEST(frmSure, LeavingByEscapeOrTheCloseBoxAnswersNoAfterAnEarlierYes) {
    const std::function<void(QWidget*)> leavings[] = {
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },
    };
    for (const auto& leave : leavings) {
        // Pressing OK first makes the earlier answer a yes, so the false after leaving cannot be
        // left over from a previous no.
        whenModal([](QWidget* w) {
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        ASSERT_TRUE(frmSure::SHOWMSG(QStringLiteral("確定要修改嗎"), QStringLiteral("訊息視窗"),
                                     QStringLiteral("Y")));
        whenModal(leave);
        EXPECT_FALSE(frmSure::SHOWMSG(QStringLiteral("確定要修改嗎"), QStringLiteral("訊息視窗"),
                                      QStringLiteral("Y")));
    }
}

TEST(frmSure, EmptyMessageHidesItsPanelAndTheWindowIsKeptBetweenCalls) {
    SureView v;
    QWidget* first = nullptr;
    whenModal([&](QWidget* w) {
        first = w;
        v = look(w);
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    // A message of spaces only hides the message panel ela1.
    EXPECT_TRUE(frmSure::SHOWMSG(QStringLiteral("   "), QString(), QStringLiteral("N")));
    EXPECT_FALSE(v.messageShown);
    // whenModal saw the very object frmSure::instance returns, and that object is hidden once the
    // call returns.
    EXPECT_EQ(first, &frmSure::instance());
    EXPECT_FALSE(frmSure::instance().isVisible());
}

TEST(frmSure, AResultIsListedOnItsSideAndAnEmptyOneMayUseTheShortWindow) {
    frmSure& sure = frmSure::instance();
    struct Case {
        QList<QStringList> rows;
        bool shortSize;
        bool listShown;
        int height; // twips
    } cases[] = {
        {{{"S01", "台北店", "2024/05/01"}}, false, true, 5910},
        {{{"S01", "台北店", "2024/05/01"}}, true, true, 5910},
        {{}, true, false, 4200},
        {{}, false, false, 5910},
    };
    for (const Case& c : cases) {
        // fillList takes a result's column names and its rows. With a row, the list shows at full
        // height whatever shortSize says. With no rows, shortSize picks the 4200-twip window and
        // otherwise the window stays at 5910.
        sure.fillList({"storeid", "storename", "opdate"}, c.rows);
        bool listShown = false;
        int height = 0;
        QStringList names, values;
        whenModal([&](QWidget* w) {
            listShown = w->findChild<QFrame*>("elaList")->isVisible();
            height = w->height();
            auto* list = w->findChild<Grid*>("fgList");
            // The list shows the result turned on its side: one row per field, with the field name
            // in column 0 and the value in column 1. Column 0 is a header column, as headerCols of
            // 1 shows.
            for (int r = 0; r < list->rows(); ++r) {
                names << list->cellText(r, 0);
                values << list->cellText(r, 1);
            }
            if (!c.rows.isEmpty()) {
                EXPECT_EQ(list->headerCols(), 1);
            }
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        // shortSize is the last argument, so the OK and cancel captions have to be passed before
        // it.
        EXPECT_TRUE(frmSure::SHOWMSG(QStringLiteral("清單"), QString(), QStringLiteral("N"),
                                     QStringLiteral("確定"), QStringLiteral("取消"), c.shortSize));
        EXPECT_EQ(listShown, c.listShown);
        // Twips become pixels at 15 per pixel, so 5910 gives 394 and 4200 gives 280.
        EXPECT_EQ(height, c.height / 15);
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(names.isEmpty());
        } else {
            EXPECT_EQ(names, (QStringList{"storeid", "storename", "opdate"}));
            EXPECT_EQ(values, c.rows[0]);
        }
    }
}

} // namespace
