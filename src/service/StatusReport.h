#pragma once

#include "common/RunRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The morning report: what is still waiting after the last night, read from the export log,
// the data folder and the program's own records, without starting the service and without
// writing anything.
struct StatusReport {
    struct WaitingDay {
        QString store;
        QString date;
        QString remark;
    };
    struct WaitingArchive {
        QString type;
        QString file;
        qint64 ageHours = 0;
    };
    QList<WaitingDay> waitingDays;
    QList<WaitingArchive> waitingArchives;
    RunRecord lastCycle;
    RunRecord lastUpload;
    int itemsWithoutCode = 0;

    bool somethingWaits() const { return !waitingDays.isEmpty() || !waitingArchives.isEmpty(); }
    QString text() const;
    QByteArray json() const;
};

// Fills report from the head-office database and the data folder of the live settings;
// false, with the reason, when the database could not be reached or read.
bool readStatusReport(StatusReport& report, QString& reason);
