/*
 * Table test of CheckTime, which validates a four-digit time in place. It checks the return value,
 * the time string as written back and the message it sets.
 */
#include "window/CheckTime.h"

#include <gtest/gtest.h>

namespace {

// A valid time comes back with a colon added; an invalid one stays as typed and carries a message
// for the first broken rule.
TEST(CheckTime, FourDigitsWithinTheClockPassAndAreWrittenWithAColon) {
    struct Case {
        QString time;
        bool allowNull, valid;
        QString after, message;
    } cases[] = {
        {"0000", false, true, "00:00", "unchanged"},
        {"2359", false, true, "23:59", "unchanged"},
        {"0330", false, true, "03:30", "unchanged"},
        {"2360", false, false, "2360", "分鐘要在0-59之間"},
        {"2400", false, false, "2400", "小時要在0-23之間"},
        {"2500", false, false, "2500", "小時要在0-23之間"},
        {"12a0", false, false, "12a0", "請輸入四碼數字"},
        {"123", false, false, "123", "請輸入四碼數字"},
        {"12345", false, false, "12345", "請輸入四碼數字"},
        {"12.5", false, false, "12.5", "請輸入四碼數字"},
        {" 123", false, false, " 123", "請輸入四碼數字"},
        {"１２３４", false, false, "１２３４", "請輸入四碼數字"},
        {"", false, false, "", "unchanged"},
        {"", true, true, "", "unchanged"},
    };
    for (const Case& c : cases) {
        QString time = c.time;
        // Preset so the test can tell a message left alone from one CheckTime wrote.
        QString message = QStringLiteral("unchanged");
        EXPECT_EQ(CheckTime(time, message, c.allowNull), c.valid) << c.time.toStdString();
        EXPECT_EQ(time, c.after) << c.time.toStdString();
        EXPECT_EQ(message, c.message) << c.time.toStdString();
    }
}

} // namespace
