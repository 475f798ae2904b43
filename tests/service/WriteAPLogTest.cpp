/*
 * Tests WriteAPLog through the head-office fixture: each call adds one bar-separated row read back
 * by apLog, and a failed write only leaves a note in the error log.
 */
#include "HeadOfficeTest.h"
#include "common/Cp950.h"
#include "service/Upload.h"

namespace {

using WriteAPLogTest = HeadOfficeTest;

TEST_F(WriteAPLogTest, WritesOneRowWithTheRemarkOnlyWhenGiven) {
    struct Case {
        const char* name;
        QString message;
        QString remark;
        QString row;
    };
    // The fields every expected row starts with, ending in the function name passed to WriteAPLog;
    // the apostrophe checks that quotes reach the row unchanged.
    const QString who = QStringLiteral("O'Neil|WORKSTATION-01234567|kestrun|傳送檔案|");
    const Case cases[] = {
        {"with remark", QStringLiteral("傳送檔案成功，檔名:a.zip"),
         QStringLiteral("D:\\FTPDir\\SA\\a.zip"),
         who + QStringLiteral("傳送檔案成功，檔名:a.zip|D:\\FTPDir\\SA\\a.zip")},
        {"without remark", QStringLiteral("it's done'); drop table xxaplog; --"), QString(),
         who + QStringLiteral("it's done'); drop table xxaplog; --|<null>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearApLog();
        WriteAPLog(QStringLiteral("kestrun"), QStringLiteral("傳送檔案"), c.message, c.remark);
        EXPECT_EQ(apLog().toStdString(), c.row.toStdString());
    }
}

TEST_F(WriteAPLogTest, FailureGoesToTheErrorLogOnly) {
    // Closing the head-office connection makes the insert fail, so the call must fall back to the
    // error log.
    headOffice().close();
    WriteAPLog(QStringLiteral("kestrun"), QStringLiteral("傳送檔案"), QStringLiteral("lost row"));
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(WriteAPLog)")));
}

} // namespace
