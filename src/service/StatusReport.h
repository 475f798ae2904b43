#pragma once

#include "common/RunRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The morning report for people and monitors: what still waits after the last night and
// whether the night's runs happened at all, read from the export log, the POS check list,
// the data folder and the program's own records, without starting the service and without
// changing any file.
struct StatusReport {
    // The form of the JSON object; raised when a key changes meaning or goes away.
    static constexpr int kSchemaVersion = 2;

    struct WaitingDay {
        QString store;
        QString date;            // YYYY-MM-DD
        QString remark;          // ERPLog's Remark: '' waiting, '轉檔錯誤' failed
        bool inExportLog = true; // false: in m_check only, the next cycle adds its row
    };
    struct ArchiveFile {
        QString type; // the type folder
        QString file;
        QDateTime modified;
    };
    QDateTime now;
    int maxAgeHours = 26;
    QString dataFolder;
    bool dataFolderExists = false;
    bool exportLogExists = false;
    QList<WaitingDay> waitingDays;
    QList<ArchiveFile> waitingArchives; // SA archives the upload would send
    QList<ArchiveFile> badArchives;     // damaged archives moved aside as *.bad
    RunRecord lastCycle;
    RunRecord lastUpload;
    int itemsWithoutCode = 0;

    // Why the report is not all clear, one line each; empty when nothing needs a look.
    QStringList problems() const;
    QString text() const;
    QByteArray json() const;
};

// Fills report from the head-office database and the data folder of the live settings;
// false, with the reason, when the database could not be reached or read. Writes nothing.
bool readStatusReport(StatusReport& report, QString& reason);
