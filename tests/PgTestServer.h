#pragma once

#include <QString>

// The PostgreSQL server of the test harness (tests/harness/pg.sh). CTest starts it before
// the first test registered with `FIXTURES pg` (kestrun_test) and stops it after the last;
// every test finds it through the environment variables KESTRUN_PG_STATE and ODBCSYSINI.
// The login "IDSA" (password 8305) owns the database "CNTR", which holds the POS schema
// (tests/fixtures/pos_schema.sql) and no rows.
//
// A database test starts like this:
//
//     if (!pgAvailable())
//         GTEST_SKIP() << pgUnavailableReason().toStdString();
//     ScratchFolder folder;         // TestSupport.h
//     pointIniAtPg();
//     recreateDatabase("KEXPORT");  // empty tables again
//     ASSERT_TRUE(ConnectServer("KEXPORT", headOffice()));
//
// CTest may run several test programs at once against the one server: a test program
// recreates databases of names of its own (the head-office connection can open any name),
// never the shared "CNTR".

// True when the harness's server answers (checked once per process).
bool pgAvailable();
// Why pgAvailable() is false, for GTEST_SKIP.
QString pgUnavailableReason();
// The server's TCP port on 127.0.0.1.
int pgPort();

// Drops database name when it exists (ending its sessions), creates it owned by "IDSA" and
// loads the POS schema. The name is used exactly as written ("CNTR", "S001", "CNTR_2").
void recreateDatabase(const QString& name);

// Loads a generated chain (tests/harness/load_chain.sh STORES DAYS CHECKS options...) into
// the server; empty on success, else why it failed.
QString loadChain(const QStringList& arguments);

// Runs sql (one or more statements) on database db as the superuser. Throws
// std::runtime_error with psql's message when a statement fails.
void psql(const QString& db, const QString& sql);
// Runs one query as the superuser and returns its rows, unaligned: fields separated by "|",
// rows by "\n", no header; throws like psql().
QString psqlRows(const QString& db, const QString& sql);

// Points the scratch INI file (section "Param": DataSource, DBProvider, DBPort, DBLoginUser,
// DBLoginPWD) and liveSettings() at the harness's server, so that ConnectServer reaches it.
// Call it after creating the ScratchFolder.
void pointIniAtPg();
