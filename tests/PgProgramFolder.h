#pragma once

#include "PgQuery.h"
#include "PgTestServer.h"
#include "ProgramHome.h"
#include "RecordingLog.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "common/ServiceSettings.h"
#include "db/Database.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

// A program folder with 7za and a data folder, the settings pointing at a fresh head-office
// database on the test server, the per-user settings in the folder, and an operator log
// to read. The service connects to the database "CNTR" by that name, so the test programs
// that use it hold the CTest resource lock "CNTR"; others name their own head-office
// database in the constructor.
class PgProgramFolder : public ::testing::Test {
  protected:
    explicit PgProgramFolder(const QString& headOfficeDb = QStringLiteral("CNTR"))
        : m_headOfficeDb(headOfficeDb) {}

    // Skips without the test server or 7za; then runs prepare() of the test.
    void SetUp() final {
        if (!pgAvailable())
            GTEST_SKIP() << pgUnavailableReason().toStdString();
        if (systemZipTool().isEmpty())
            GTEST_SKIP() << "7za is not installed";
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           folder.file(QStringLiteral("settings")));
        recreateDatabase(m_headOfficeDb);
        liveSettings() = ServiceSettings();
        pointIniAtPg();
        ASSERT_TRUE(linkZipTool(folder.path()));
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("LOG"))));
        data = folder.file(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data));
        liveSettings().OrderDir = data;
        prepare();
    }
    // What a test adds to the folder and the database before it runs.
    virtual void prepare() {}
    void TearDown() override {
        headOffice().close();
        storeConnection().close();
        liveSettings() = ServiceSettings();
    }

    QString textLog() const { return fromCp950(readBytes(globals().LogFile)); }
    const QString& headOfficeDb() const { return m_headOfficeDb; }
    void cntr(const QString& sql) const { psql(m_headOfficeDb, sql); }
    QStringList cntrRows(const QString& sql) const { return pgRows(m_headOfficeDb, sql); }

    ScratchFolder folder;
    ProgramHome home{folder.path()};
    RecordingLog log;
    QString data;

  private:
    QString m_headOfficeDb;
};
