#pragma once

#include <QString>

// What an entry tells whoever watches the service's journal: a step that failed, work left
// for the next run, or anything else.
enum class Severity { Info, Undone, Failure };

// The operator log and status line, as service code sees them. The window installs its
// grid and status panel; a headless run installs standard output. Until one is installed
// the entries go to the text log.
class OperatorLog {
public:
    virtual ~OperatorLog() = default;
    virtual void writeFGLog(const QString& type, const QString& message) = 0;
    // An entry with its severity; only a headless run's journal shows the severity.
    virtual void writeEntry(const QString& type, const QString& message, Severity) {
        writeFGLog(type, message);
    }
    // The reason of a failure (the error record's text, a failed step's message): the
    // journal shows it after the failure's entry; the window keeps it in the logs only.
    virtual void noteReason(const QString&) {}
    virtual void dispElaMsg(const QString& text) = 0;
    // Sets the status line's text without the flash (progress counters); a headless run
    // has no status line.
    virtual void setStatusText(const QString&) {}

    static OperatorLog& current();
    // Installs log (not owned); nullptr goes back to the text log.
    static void install(OperatorLog* log);
};

// Entries of the types "系統錯誤" and "連線" are failures whatever severity is given.
void WriteFGLog(const QString& type, const QString& message, Severity severity = Severity::Info);
void NoteReason(const QString& reason);
void DispElaMsg(const QString& text);
void SetStatusText(const QString& text);
