#pragma once

#include "ProgramHome.h"
#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A head-office database CNTR and a store database db01 on the harness's PostgreSQL, a
// program folder with 7za and a data folder; the store 0001 has the store number S1.
class TxnDbTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements in database db with psql; a failing statement fails the test.
    void sql(const QString& db, const QString& statements);
    // The rows of query in database db, as psqlRows gives them.
    QString rows(const QString& db, const QString& query) const;
    // GenTxnFile for store 0001 of db01 on date, the batch packing into 240503050000.zip.
    bool exportDay(const QString& date = QStringLiteral("2024/05/03"),
                   const QString& storeID = QStringLiteral("0001"),
                   const QString& compNo = QStringLiteral("db01"));
    // The lines of file name as packed into the run's archive of type.
    QStringList packedLines(const QString& type, const QString& name) const;
    QByteArray packedBytes(const QString& type, const QString& name) const;
    // The names in the run's archive of type, sorted.
    QStringList archiveEntries(const QString& type) const;
    // A fresh store database with the POS tables.
    void recreateStore(const QString& db);
    // The lines of a file still in the data folder.
    QStringList dataLines(const QString& name) const;
    // "remark|exportcount|lasttxntime" of the ERPLog row of store 0001 on date.
    QString erpLogRow(const QString& date = QStringLiteral("2024-05-03")) const;
    // Empties the data folder: the archives of earlier runs go too.
    void clearData();
    void setIni(const QString& key, const QString& value);

    ScratchFolder folder;
    ProgramHome home{folder.path()};
    QString data;
    QString compNoBack;
};
