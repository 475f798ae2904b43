#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The external zip tool: where it is, how long a call may take, and one call of it.

// The tool of the program folder; an install whose program folder is elsewhere
// (KESTRUN_HOME) uses the one beside the executable, as in /usr/bin.
QString zipTool();
// What the logs say when the tool is not there.
QString missingZipToolMessage(const QString& tool);
// Seconds one call of the zip tool may take before it is killed (INI key ZipTimeout).
int zipTimeoutSeconds();
// Runs the tool with arguments as RunAndWait does, with the time-out of zipTimeoutSeconds,
// and counts the call and the time waited for it.
long runZipTool(const QStringList& arguments, QByteArray* output = nullptr,
                QByteArray* errorTail = nullptr);

// Why the tool failed, in its own words: the first line of its error output that says
// something, else the line under the warnings of its standard output; as much of it as one
// line of the operator log shows.
QString zipToolReason(const QByteArray& errors, const QByteArray& output = {});

// What the zip tool and the archive checks have cost the process so far (for --stats):
// calls of the tool, milliseconds waited for them, and milliseconds spent checking archives
// (their test calls of the tool included).
struct ZipCost {
    qint64 calls = 0;
    qint64 waitMs = 0;
    qint64 checkMs = 0;
};
ZipCost zipCost();
// Counts the time from its making to its end as time spent checking archives.
class ArchiveCheckTime {
  public:
    ArchiveCheckTime();
    ~ArchiveCheckTime();
    ArchiveCheckTime(const ArchiveCheckTime&) = delete;
    ArchiveCheckTime& operator=(const ArchiveCheckTime&) = delete;

  private:
    qint64 m_startNs;
};
