#pragma once

#include <QString>

// The operator log and status line, as service code sees them. The window installs its
// grid and status panel; a headless run installs standard output. Until one is installed
// the entries go to the text log.
class OperatorLog {
public:
    virtual ~OperatorLog() = default;
    virtual void writeFGLog(const QString& type, const QString& message) = 0;
    virtual void dispElaMsg(const QString& text) = 0;
    // Sets the status line's text without the flash (progress counters); a headless run
    // has no status line.
    virtual void setStatusText(const QString&) {}

    static OperatorLog& current();
    // Installs log (not owned); nullptr goes back to the text log.
    static void install(OperatorLog* log);
};

void WriteFGLog(const QString& type, const QString& message);
void DispElaMsg(const QString& text);
void SetStatusText(const QString& text);
