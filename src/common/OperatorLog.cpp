/*
 * Sends operator-log calls to whichever OperatorLog is installed. The default one writes each
 * entry's message to the text log and ignores elapsed-time messages. The free functions are what
 * service code calls, and each forwards to OperatorLog::current().
 */
#include "common/OperatorLog.h"

#include "common/Logs.h"

namespace {

class TextLogOnly : public OperatorLog {
public:
    // The type is dropped; only the message reaches the text log.
    void writeFGLog(const QString&, const QString& message) override { WriteLog(message); }
    void dispElaMsg(const QString&) override {}
};

TextLogOnly g_textLog;
OperatorLog* g_log = &g_textLog;

} // namespace

OperatorLog& OperatorLog::current() { return *g_log; }

// The log is not owned: an installed log must stay alive until another one, or nullptr, replaces
// it.
void OperatorLog::install(OperatorLog* log) { g_log = log ? log : &g_textLog; }

void WriteFGLog(const QString& type, const QString& message, Severity severity) {
    // These two types are forced to Failure, so a caller cannot report them with a lower severity.
    if (type == QStringLiteral("系統錯誤") || type == QStringLiteral("連線"))
        severity = Severity::Failure;
    OperatorLog::current().writeEntry(type, message, severity);
}

void NoteReason(const QString& reason) {
    OperatorLog::current().noteReason(reason);
}

void DispElaMsg(const QString& text) { OperatorLog::current().dispElaMsg(text); }

void SetStatusText(const QString& text) { OperatorLog::current().setStatusText(text); }
