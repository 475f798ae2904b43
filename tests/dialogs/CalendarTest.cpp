/*
 * Drives the frmFgDate month calendar through PickDate, with whenModal running a callback on the
 * window while it is shown modally. The callbacks read the "fgCal" Grid and the "Label1" and
 * "lblDate" labels. Row 0 of the grid holds the weekday heads and rows 1 onward hold the weeks;
 * "Label1" is the month title and "lblDate" the selected date. They then leave by a button, a key
 * or a click on a day. PickDate answers true only when a day is picked. datePicked then gives that
 * date, and DATEPICKED gives its text in the globals().Calendar format.
 */
#include "GridClick.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "common/Globals.h"
#include "dialogs/Grid.h"
#include "dialogs/frmFgDate.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Finds the calendar grid by object name. The result is null if the window has no such child.
Grid* calendar(QWidget* window) {
    return window->findChild<Grid*>("fgCal");
}
QString label(QWidget* window, const char* name) {
    // The result of findChild is used without a check.
    return window->findChild<QLabel*>(name)->text();
}
void press(QWidget* window, const char* name) {
    // QAbstractButton matches both push buttons and tool buttons, so this one helper presses
    // either kind.
    QTest::mouseClick(window->findChild<QAbstractButton*>(name), Qt::LeftButton);
}

// The day numbers of one week row, empty cells as ".".
QString week(Grid* grid, int row) {
    QStringList days;
    // One cell for each of the seven weekday columns of a week row.
    for (int c = 0; c < 7; ++c) {
        const QString day = grid->cellText(row, c);
        // Blank cells become ".", so a row reads as seven tokens, e.g. ". . . . . . 1" for a month
        // whose first day falls in the last column.
        days << (day.isEmpty() ? QStringLiteral(".") : day);
    }
    return days.join(QLatin1Char(' '));
}

// How many week rows fit the grid's height.
int weekRowsShown(Grid* grid) {
    // Integer division of the viewport height by the height of row 0, so a part row left over does
    // not count.
    return grid->viewport()->height() / grid->rowHeight(0);
}

TEST(frmFgDate, MonthGridStartsOnSundayAndUsesFiveOrSixWeekRows) {
    ScratchFolder folder;
    struct Case {
        QDate date;
        QString title, firstWeek, lastWeek;
        // lastRow is the grid row holding the month's last week. weekRows is what weekRowsShown
        // must return; for February 2015 it is 5 although that month needs only 4 week rows.
        int lastRow, weekRows;
    } cases[] = {
        // 1 September 2024 is a Sunday.
        {QDate(2024, 9, 17), "2024年 9月", "1 2 3 4 5 6 7", "29 30 . . . . .", 5, 5},
        // A Saturday first with 31 days reaches the sixth row.
        {QDate(2025, 3, 1), "2025年 3月", ". . . . . . 1", "30 31 . . . . .", 6, 6},
        // Four rows of days, laid out with the height of five.
        {QDate(2015, 2, 28), "2015年 2月", "1 2 3 4 5 6 7", "22 23 24 25 26 27 28", 4, 5},
    };
    for (const Case& c : cases) {
        whenModal([&](QWidget* w) {
            Grid* grid = calendar(w);
            EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("週日"));
            EXPECT_EQ(grid->cellText(0, 6), QStringLiteral("週六"));
            EXPECT_EQ(label(w, "Label1"), c.title);
            EXPECT_EQ(week(grid, 1), c.firstWeek);
            EXPECT_EQ(week(grid, c.lastRow), c.lastWeek);
            // Row 6 is the last row a month can reach, so the row after lastRow is checked for
            // emptiness only when lastRow is above it.
            if (c.lastRow < 6) {
                EXPECT_EQ(week(grid, c.lastRow + 1), QStringLiteral(". . . . . . ."));
            }
            EXPECT_EQ(weekRowsShown(grid), c.weekRows);
            // The highlighted cell holds the given day without a leading zero, e.g. "17".
            EXPECT_EQ(grid->currentText(), QString::number(c.date.day()));
            EXPECT_EQ(label(w, "lblDate"), c.date.toString("yyyy/MM/dd"));
            press(w, "cmdExit");
        });
        // Leaving by cmdExit makes PickDate answer false.
        EXPECT_FALSE(frmFgDate::PickDate(c.date)) << c.title.toStdString();
    }
}

TEST(frmFgDate, NextAndPreviousMonthKeepTheDayOrTakeTheMonthsLast) {
    ScratchFolder folder;
    struct Case {
        QDate from;
        const char* button;
        QString lblDate, title;
    } cases[] = {
        {QDate(2024, 1, 31), "imgNext", "2024/02/29", "2024年 2月"},
        {QDate(2023, 1, 31), "imgNext", "2023/02/28", "2023年 2月"},
        {QDate(2024, 12, 15), "imgNext", "2025/01/15", "2025年 1月"},
        {QDate(2025, 1, 6), "imgPrev", "2024/12/06", "2024年 12月"},
        {QDate(2024, 3, 31), "imgPrev", "2024/02/29", "2024年 2月"},
    };
    for (const Case& c : cases) {
        whenModal([&](QWidget* w) {
            press(w, c.button);
            EXPECT_EQ(label(w, "lblDate"), c.lblDate);
            EXPECT_EQ(label(w, "Label1"), c.title);
            // The highlighted cell follows the day.
            EXPECT_EQ(calendar(w)->currentText(), c.lblDate.right(2).toInt() < 10
                                                       ? c.lblDate.right(1)
                                                       : c.lblDate.right(2));
            // Escape leaves without a pick, hence the false below.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        EXPECT_FALSE(frmFgDate::PickDate(c.from)) << c.lblDate.toStdString();
    }
}

// The date at the top follows the day the arrow keys select, and the month buttons go on
// from that day.
TEST(frmFgDate, TheDateAtTheTopFollowsTheSelectedDay) {
    ScratchFolder folder;
    QStringList shown;
    whenModal([&](QWidget* w) {
        Grid* grid = calendar(w);
        // Starting from Friday 3 May 2024, Right selects the 4th, Down moves a week on to the
        // 11th, and Left goes back to the 10th. lblDate is recorded after each key.
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
            QTest::keyClick(grid, key);
            shown << label(w, "lblDate");
        }
        // imgNext keeps the day just selected, so the 10th becomes 10 June.
        press(w, "imgNext");
        shown << label(w, "lblDate");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(frmFgDate::PickDate(QDate(2024, 5, 3))); // a Friday
    EXPECT_EQ(shown, QStringList({"2024/05/04", "2024/05/11", "2024/05/10", "2024/06/10"}));
}

TEST(frmFgDate, APickedDayAnswersYesWithItsDateAndItsDisplayText) {
    ScratchFolder folder;
    // globals().Calendar decides the text DATEPICKED returns.
    globals().Calendar = QStringLiteral("CC/MM/DD");
    QString title;
    bool stayedOpen = false;
    whenModal([&](QWidget* w) {
        title = label(w, "Label1");
        // January 2024 starts on a Monday: the Sunday cell of the first week is empty.
        clickGridCell(calendar(w), 1, 0);
        // Clicking the empty cell picks nothing, so the window must still be visible afterwards.
        stayedOpen = w->isVisible();
        clickGridCell(calendar(w), 1, 5); // Friday 5 January
    });
    // Opening on 20 January shows January, and the pick is the clicked 5th, not the opening date.
    ASSERT_TRUE(frmFgDate::PickDate(QDate(2024, 1, 20)));
    EXPECT_TRUE(stayedOpen);
    // With the CC/MM/DD format the year 2024 reads as 113, both in the title and in DATEPICKED
    // below.
    EXPECT_EQ(title, QStringLiteral("113年 1月"));
    EXPECT_EQ(frmFgDate::datePicked(), QDate(2024, 1, 5));
    EXPECT_EQ(frmFgDate::DATEPICKED(), QStringLiteral("113/01/05"));

    // Enter on a day picks it as a click does; without a date the month shown last returns.
    globals().Calendar = QStringLiteral("YYYY/MM");
    QString shown;
    whenModal([&](QWidget* w) {
        shown = label(w, "lblDate");
        Grid* grid = calendar(w);
        grid->selectCell(3, 2); // Tuesday 16 January
        QTest::keyClick(grid, Qt::Key_Return);
    });
    ASSERT_TRUE(frmFgDate::PickDate());
    // Called with no date, the window opens on the earlier pick, 5 January 2024, rather than on
    // today.
    EXPECT_EQ(shown, QStringLiteral("2024/01/05"));
    EXPECT_EQ(frmFgDate::datePicked(), QDate(2024, 1, 16));
    EXPECT_EQ(frmFgDate::DATEPICKED(), QStringLiteral("2024/01"));
}

TEST(frmFgDate, LeavingAnswersNoAndKeepsTheEarlierPick) {
    ScratchFolder folder;
    // July 2024 starts on a Monday, so row 2, column 3 is Wednesday 10 July.
    whenModal([&](QWidget* w) { clickGridCell(calendar(w), 2, 3); }); // 10 July 2024
    ASSERT_TRUE(frmFgDate::PickDate(QDate(2024, 7, 1)));
    // Three ways out: the exit button, Escape, and closing the window directly.
    const std::function<void(QWidget*)> leaves[] = {
        [](QWidget* w) { press(w, "cmdExit"); },
        [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget* w) { w->close(); },
    };
    int n = 0;
    for (const auto& leave : leaves) {
        whenModal(leave);
        // PickDate is given an invalid date here. Every way out answers false, and datePicked
        // keeps 10 July from the earlier pick.
        EXPECT_FALSE(frmFgDate::PickDate(QDate())) << "leave " << n;
        ++n;
        EXPECT_EQ(frmFgDate::datePicked(), QDate(2024, 7, 10));
    }
    // An invalid date shows today's month.
    QString shown;
    whenModal([&](QWidget* w) {
        shown = label(w, "lblDate");
        w->close();
    });
    // The answer is ignored; only the date the window showed matters here.
    frmFgDate::PickDate(QDate());
    EXPECT_EQ(shown, QDate::currentDate().toString("yyyy/MM/dd"));
}

} // namespace
