#pragma once

#include "common/OperatorLog.h"
#include "common/WarningBox.h"

#include <QStringList>
#include <QTimer>
#include <cstdio>

// The console of a headless run: each operator-log entry as one line on standard output
// (time, type and message separated by tabs, the message also in the text log as the window
// does), warnings on standard error, UTF-8 without CR.
//
// Under systemd (the journal mode) every line starts with its priority for the journal:
// "<3>" a failure, "<4>" work left for the next run, "<6>" the rest; and the reasons of a
// failure (its error record, a failed step's message) follow its entry as "<3>" lines. A
// reason noted before an entry of no severity, or with no entry within two seconds, is
// printed on its own first. Main thread only.
class HeadlessLog : public OperatorLog, public WarningBox {
  public:
    HeadlessLog();
    ~HeadlessLog() override;
    HeadlessLog(const HeadlessLog&) = delete;
    HeadlessLog& operator=(const HeadlessLog&) = delete;

    void writeFGLog(const QString& type, const QString& message) override;
    void writeEntry(const QString& type, const QString& message, Severity severity) override;
    void noteReason(const QString& reason) override;
    void dispElaMsg(const QString& text) override;
    void show(const QString& text) override;
    void beep() override {}
    // Prints the reasons noted and not yet printed.
    void flushReasons();

    // Journal mode for the rest of the process: set for --service, or when standard output
    // is the journal's stream (JOURNAL_STREAM).
    static void setJournal(bool on);
    static bool journal();
    // One line on standard output, in the form of an entry; nothing goes to the text log.
    static void printLine(const QString& type, const QString& message,
                          Severity severity = Severity::Info);
    // text on stream, line by line; in journal mode each line with the severity's priority.
    static void print(FILE* stream, const QString& text, Severity severity = Severity::Info);

  private:
    QStringList m_reasons;
    QTimer m_reasonTimer;
};
