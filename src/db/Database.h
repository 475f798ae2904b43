#pragma once

#include "db/Connection.h"

#include <QString>

// The process-wide head-office connection (database "CNTR").
Connection& headOffice();
// The store connection, re-opened by the export cycle for every store's database.
Connection& storeConnection();

// Connects conn to dbName on the configured server (liveSettings().DataSource / Provider);
// the login and port come from INI keys DBLoginUser, DBLoginPWD and DBPort.
bool ConnectServer(const QString& dbName, Connection& conn);
// Four attempts, "Retry count = n" in the text log, one-second pauses with events running.
bool OpenConnection(const QString& connectionString, Connection& conn, int commandTimeout = 0);

bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp,
                 QString* remark = nullptr);
bool getParamValue(const QString& paramID, QString& value);
bool DBTableExists(Connection* conn, const QString& table);
void UpdateDB();
void AddField_MatIO();

// The connection string with its password shown as ***, for logs.
QString maskPassword(const QString& connectionString);
