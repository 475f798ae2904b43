#include "PgTestServer.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "db/Database.h"
#include "service/Upload.h"

#include <gtest/gtest.h>

namespace {

class WriteAPLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        pointIniAtPg();
        globals().UserID = QStringLiteral("O'Neil");
        globals().ComputerName = QStringLiteral("SHORT-PC");
        recreateDatabase(QStringLiteral("CNTR"));
        ASSERT_TRUE(ConnectServer(QStringLiteral("CNTR"), headOffice()));
    }

    void TearDown() override { headOffice().close(); }

    ScratchFolder m_folder;
};

TEST_F(WriteAPLogTest, WritesOneRowWithTheRemarkOnlyWhenGiven) {
    struct Case {
        const char* name;
        QString message;
        QString remark;
        QString row; // UserID|LoginWS|ProgID|ActionID|LogMsg|Remark is null|Remark
    };
    const Case cases[] = {
        {"with remark", QStringLiteral("傳送檔案成功，檔名:a.zip"),
         QStringLiteral("D:\\FTPDir\\SA\\a.zip"),
         QStringLiteral("O'Neil|SHORT-PC|kestrun|傳送檔案|傳送檔案成功，檔名:a.zip|f|"
                        "D:\\FTPDir\\SA\\a.zip")},
        {"without remark", QStringLiteral("it's done; drop table xxaplog; --"), QString(),
         QStringLiteral("O'Neil|SHORT-PC|kestrun|傳送檔案|it's done; drop table xxaplog; --|t|")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        psql(QStringLiteral("CNTR"), QStringLiteral("delete from xxaplog"));
        WriteAPLog(QStringLiteral("kestrun"), QStringLiteral("傳送檔案"), c.message, c.remark);
        EXPECT_EQ(psqlRows(QStringLiteral("CNTR"),
                           QStringLiteral("select userid, loginws, progid, actionid, logmsg, "
                                          "remark is null, remark from xxaplog "
                                          "where filedate > now() - interval '1 minute'"))
                      .toStdString(),
                  c.row.toStdString());
    }
}

TEST_F(WriteAPLogTest, FailureGoesToTheErrorLogOnly) {
    headOffice().close();
    WriteAPLog(QStringLiteral("kestrun"), QStringLiteral("傳送檔案"), QStringLiteral("lost row"));
    EXPECT_TRUE(fromCp950(readBytes(globals().ErrFile)).contains(QStringLiteral("(WriteAPLog)")));
}

} // namespace
