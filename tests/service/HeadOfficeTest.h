#pragma once

#include "PgTestServer.h"
#include "TestSupport.h"
#include "common/Globals.h"
#include "db/Database.h"

#include <QString>
#include <gtest/gtest.h>

// The database of the upload tests: its own name, so that it never meets the databases of
// other test programs that CTest may run at the same time.
inline const QString kUploadDb = QStringLiteral("KUPLOAD");

// A scratch program folder whose head-office connection is open on a fresh kUploadDb, for
// a known user on a known workstation.
class HeadOfficeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        pointIniAtPg();
        globals().UserID = QStringLiteral("O'Neil");
        globals().ComputerName = QStringLiteral("WORKSTATION-0123456789-TAIL");
        recreateDatabase(kUploadDb);
        ASSERT_TRUE(ConnectServer(kUploadDb, headOffice()));
    }
    void TearDown() override { headOffice().close(); }

    // xxAPLOG, one "UserID|LoginWS|ProgID|ActionID|LogMsg|Remark" line per row in the order
    // written; only rows with a FileDate of the last minute count.
    static QString apLog() {
        return psqlRows(kUploadDb,
                        QStringLiteral("select userid, loginws, progid, actionid, logmsg, "
                                       "coalesce(remark, '<null>') from xxaplog "
                                       "where filedate > now() - interval '1 minute' "
                                       "order by rno"));
    }
    static void clearApLog() { psql(kUploadDb, QStringLiteral("delete from xxaplog")); }

    ScratchFolder m_folder;
};
