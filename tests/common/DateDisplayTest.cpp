/*
 * Checks how dates are shown and read under each calendar setting. Each table case sets
 * globals().Calendar and globals().DateSep, then compares the result of DBDateDisp, or of
 * parseDisplayDate, with the expected value. A fresh ScratchFolder is made for every case.
 */
#include "TestSupport.h"
#include "common/DateDisplay.h"
#include "common/Globals.h"

#include <gtest/gtest.h>

namespace {

// In the CC forms the year is counted from 1911: 2024 shows as 113, 2010 as 99 and 2011 as 100, so
// the width grows past two digits. A time of day is dropped, and text that is not a date, an
// impossible day such as 30 February, or empty text all give an empty string.
TEST(DBDateDisp, EveryCalendarForm) {
    struct Case {
        QString calendar, sep, date, expected;
    } cases[] = {
        {"CCMMDD", "/", "2024/05/01", "1130501"},
        {"CC/MM/DD", "/", "2024/05/01", "113/05/01"},
        {"YYYY/MM/DD", "/", "2024/05/01", "2024/05/01"},
        {"YY/MM/DD", "/", "2024/05/01", "24/05/01"},
        {"YYYY/MM", "-", "2024/05/01", "2024/05"},
        {"YYMMDD", "/", "2024/05/01", "240501"},
        {"CCMMDD", "/", "2010/12/31", "991231"},
        {"CCMMDD", "/", "2011/01/01", "1000101"},
        {"CC/MM/DD", "-", "2010/12/31", "99-12-31"},
        {"YYYY/MM/DD", "-", "2024-05-01 13:45:07", "2024-05-01"},
        {"YY/MM/DD", ".", "2009/01/02", "09.01.02"},
        {"DD.MM.YYYY", "/", "2024/05/01", "01.05.2024"},
        {"YYYY/MM/DD", "/", "not a date", ""},
        {"YYYY/MM/DD", "/", "2024/02/30", ""},
        {"YYYY/MM/DD", "/", "", ""},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        globals().Calendar = c.calendar;
        globals().DateSep = c.sep;
        EXPECT_EQ(DBDateDisp(c.date), c.expected) << c.calendar.toStdString() << " " << c.date.toStdString();
    }
}

// Surrounding spaces are ignored, and a CC setting also accepts a four-digit western year. For
// example, "113/01/05" and "2024/01/05" both read as 5 January 2024. A month without a day, a bad
// digit or an impossible day gives a null QDate.
TEST(ParseDisplayDate, ReadsTheCalendarFormAndTheStoredForms) {
    struct Case {
        QString calendar, sep, text;
        QDate expected;
    } cases[] = {
        {"YYYY/MM/DD", "/", " 2024/01/31 ", QDate(2024, 1, 31)},
        {"YYYY/MM/DD", ".", "2024.01.31", QDate(2024, 1, 31)},
        {"CC/MM/DD", "/", "113/01/05", QDate(2024, 1, 5)},
        {"CC/MM/DD", "-", "99-12-31", QDate(2010, 12, 31)},
        {"CC/MM/DD", "/", "2024/01/05", QDate(2024, 1, 5)}, // the form the window proposes
        {"CCMMDD", "/", "1130105", QDate(2024, 1, 5)},
        {"YYMMDD", "/", "240105", QDate(2024, 1, 5)},
        {"YY/MM/DD", "/", "24/01/05", QDate(2024, 1, 5)},
        {"DD.MM.YYYY", "/", "05.01.2024", QDate(2024, 1, 5)},
        {"YYYY/MM", "/", "2024/01", QDate()},
        {"YYYY/MM/DD", "/", "2024/02/30", QDate()},
        {"CC/MM/DD", "/", "113/1x/05", QDate()},
        {"YYYY/MM/DD", "/", "明天", QDate()},
        {"YYYY/MM/DD", "/", "", QDate()},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        globals().Calendar = c.calendar;
        globals().DateSep = c.sep;
        EXPECT_EQ(parseDisplayDate(c.text), c.expected)
            << c.calendar.toStdString() << " " << c.text.toStdString();
    }
}

} // namespace
