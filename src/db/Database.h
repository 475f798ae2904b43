#pragma once

#include "db/Connection.h"

#include <QString>

// The process-wide head-office connection (database "CNTR"). wasCreated() stays false until
// the service's first attempt to connect it.
Connection& headOffice();
// The store connection, re-opened by the export cycle for every store's database.
Connection& storeConnection();

// Why ConnectServer could not connect: the cause in the operator's words ("無法連線資料庫",
// "資料庫帳號或密碼錯誤", "找不到ODBC驅動程式", ...) and what the driver said, without the
// password (empty when no driver was asked).
struct ConnectFailure {
    QString cause;
    QString driverText;
};

// Connects conn to dbName on the configured server (liveSettings().DataSource / Provider);
// the login and port come from INI keys DBLoginUser, DBLoginPWD and DBPort. False at once
// for a provider other than "SQL" and "POSTGRES", and for a name, host or user that holds
// ; { or } (they could add attributes to the connection string). On failure, failure (when
// given) receives why.
bool ConnectServer(const QString& dbName, Connection& conn, ConnectFailure* failure = nullptr);
// Starts the login that the next ConnectServer(dbName, conn) takes over, and returns at once:
// conn stays as it is meanwhile. Nothing is reported here; ConnectServer reports a failed
// login as it does its own.
void ConnectAhead(const QString& dbName, Connection& conn);
// Four attempts, "Retry count = n" in the text log, one-second pauses with events running.
bool OpenConnection(const QString& connectionString, Connection& conn, int commandTimeout = 0,
                    QString* reason = nullptr);
// "HOST:port" of the configured database server, as ConnectServer reaches it.
QString databaseServerAddress();

// Lookups in xxCODE and xxPARAM on the head-office connection. getParamValue is true when
// the parameter has a row with a value that is not empty; value is left alone without a row.
bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp,
                 QString* remark = nullptr);
bool getParamValue(const QString& paramID, QString& value);
// While one lives, getCodeDscp answers a code it found before with what the head office
// said then: a night's export asks for the same store numbers and shipping terms for every
// store day, order and transfer document, and one night's files never carry two numbers of
// one store. A code not found is asked again at every lookup: one added during the night
// counts from then on.
class CodeMemo {
  public:
    CodeMemo();
    ~CodeMemo();
    CodeMemo(const CodeMemo&) = delete;
    CodeMemo& operator=(const CodeMemo&) = delete;
};
// False without asking the server when conn is missing or closed, or table is no plain name.
bool DBTableExists(Connection* conn, const QString& table);
// The schema upgrades of the service start: xxcode.code to 20 characters, PO_H's SendFlag
// and SendTime.
void UpdateDB();
void AddField_MatIO();

// The connection string with its password shown as ***, for logs.
QString maskPassword(const QString& connectionString);
