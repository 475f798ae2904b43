#pragma once

#include "PgTestServer.h"
#include "ProgramHome.h"
#include "ProgramRun.h"
#include "TestSupport.h"
#include "common/Cp950.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

// A program folder whose settings name a POS on SQL Server (DBProvider=SQL), with the
// statement journal on. The harness's PostgreSQL answers under SQL Server's driver name (a
// driver list that names the PostgreSQL driver "FreeTDS"), so the program connects with its
// SQL Server connection string and speaks the SQL Server dialect as it would at a store; the
// databases add what that dialect calls on (getDate()) and the tables a SQL Server head
// office holds already. The test names the chain it loads into CNTR and its store databases.
class SqlServerProgramFolder : public ::testing::Test {
  protected:
    SqlServerProgramFolder(const QStringList& chainArguments, const QStringList& storeDbs)
        : m_chain(chainArguments), m_storeDbs(storeDbs) {}

    // Skips without the harness's server, 7za or driver; loads the chain (unless it was the
    // last one loaded) and prepares the databases and the folder.
    void SetUp() override {
        const QString unavailable = unavailableReason();
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        static QStringList loaded;
        if (loaded != m_chain) {
            loaded.clear();
            const QString error = loadChain(m_chain);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            loaded = m_chain;
        }
        prepare();
    }

    ProgramRun run(const QStringList& args) {
        return runProgram(folder.path(), args, qEnvironmentVariable("KESTRUN_EXE"), m_environment);
    }
    // Every statement the program sent, one a line.
    QStringList statements() const {
        return QString::fromUtf8(readBytes(journal)).split(u'\n', Qt::SkipEmptyParts);
    }

    ScratchFolder folder;
    const QString journal = folder.file(QStringLiteral("statements.txt"));
    const QString data = folder.file(QStringLiteral("data"));

  private:
    // The PostgreSQL driver of the harness's driver list.
    static QString postgresDriver() {
        const QString list = QString::fromUtf8(
            readBytes(qEnvironmentVariable("KESTRUN_PG_STATE") + QStringLiteral("/odbcinst.ini")));
        static const QRegularExpression driver(
            QStringLiteral(R"(\[PostgreSQL Unicode\]\s*\nDriver=([^\n]+))"));
        return driver.match(list).captured(1).trimmed();
    }
    static QString unavailableReason() {
        if (!pgAvailable())
            return pgUnavailableReason();
        if (systemZipTool().isEmpty())
            return QStringLiteral("7za is not installed");
        if (postgresDriver().isEmpty())
            return QStringLiteral("no PostgreSQL ODBC driver in the harness's driver list");
        return QString();
    }

    // The head office and the store databases made ready for the SQL Server dialect, the
    // folder's settings and driver list written.
    void prepare() {
        const QString getDate =
            QStringLiteral("create or replace function getdate() returns timestamp language sql"
                           " as 'select localtimestamp';");
        for (const QString& db : m_storeDbs)
            psql(db, getDate);
        psql(QStringLiteral("CNTR"),
             getDate + QStringLiteral(
                           "drop table if exists erplog; drop table if exists erp_item;"
                           "create table erplog (rno serial primary key, storeid varchar(12),"
                           " opdate timestamp, lastdate timestamp, exportcount integer,"
                           " reccount integer, checkamt numeric(15,4), lasttxntime timestamp,"
                           " remark varchar(40), filedate timestamp);"
                           "create table erp_item (rno serial primary key, itemcode varchar(20),"
                           " itemname varchar(40), price1 numeric(15,4), price2 numeric(15,4),"
                           " price3 numeric(15,4), remark varchar(40), storeid varchar(12),"
                           " filedate timestamp, upddate timestamp);"
                           "alter table po_h add sendflag timestamp, add sendtime varchar(150);"));

        // SQL Server's driver name, answered by PostgreSQL.
        const QString drivers = folder.file(QStringLiteral("odbc"));
        QDir().mkpath(drivers);
        writeBytes(drivers + QStringLiteral("/odbcinst.ini"),
                   (QStringLiteral("[FreeTDS]\nDriver=") + postgresDriver() +
                    QStringLiteral("\nDebug=0\nCommLog=0\n"))
                       .toUtf8());
        writeBytes(drivers + QStringLiteral("/odbc.ini"), QByteArray());
        m_environment = {QStringLiteral("ODBCSYSINI=") + drivers,
                         QStringLiteral("KESTRUN_SQL_JOURNAL=") + journal};

        QDir().mkpath(data);
        linkZipTool(folder.path());
        writeBytes(folder.file(QStringLiteral("kestrun.INI")),
                   toCp950(QStringLiteral("[Param]\r\nDataSource=127.0.0.1\r\nDBProvider=SQL\r\n"
                                          "DBPort=%1\r\nDBLoginUser=IDSA\r\nDBLoginPWD=8305\r\n"
                                          "OrderDir=%2\r\n")
                               .arg(pgPort())
                               .arg(data)));
    }

    const QStringList m_chain;
    const QStringList m_storeDbs;
    QStringList m_environment;
};
