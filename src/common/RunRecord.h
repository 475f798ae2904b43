#pragma once

#include <QDateTime>
#include <QString>

// When the last daily cycle and the last upload ran and how many pieces of work each left
// undone, kept in LastRuns.txt in the program folder for the morning report. Written only
// once the run has ended, through a temporary file: a crash leaves the previous record.
struct RunRecord {
    QDateTime start;
    QDateTime end;
    int failures = 0;
    bool isValid() const { return start.isValid() && end.isValid(); }
};

// kind is "cycle" or "upload".
void recordRun(const QString& kind, const RunRecord& run);
RunRecord lastRun(const QString& kind);
