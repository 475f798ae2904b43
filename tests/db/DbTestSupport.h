#pragma once

#include "PgTestServer.h"
#include "TestSupport.h"
#include "common/OperatorLog.h"
#include "common/WarningBox.h"
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The database of this folder's tests: its own name, so that it never meets the databases
// of other test programs that CTest may run at the same time.
inline const QString kTestDb = QStringLiteral("KDBTEST");

// Collects the operator-log entries ("type|message") while it lives.
class CollectingOperatorLog : public OperatorLog {
  public:
    CollectingOperatorLog() { install(this); }
    ~CollectingOperatorLog() override { install(nullptr); }
    void writeFGLog(const QString& type, const QString& message) override {
        entries << type + QLatin1Char('|') + message;
    }
    void dispElaMsg(const QString&) override {}
    QStringList entries;
};

// Collects what ReportError would show in its warning box while it lives.
class CollectingWarningBox : public WarningBox {
  public:
    CollectingWarningBox() { install(this); }
    ~CollectingWarningBox() override { install(nullptr); }
    void show(const QString& text) override { shown << text; }
    void beep() override {}
    QStringList shown;
};

// A scratch program folder whose head-office connection is open on a fresh, empty
// kTestDb on the harness's server.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        pointIniAtPg();
        recreateDatabase(kTestDb);
        ASSERT_TRUE(ConnectServer(kTestDb, headOffice()));
    }
    void TearDown() override { headOffice().close(); }
    ScratchFolder m_folder;
};
