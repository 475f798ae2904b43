#pragma once

#include <QString>

// One line "YYYY-MM-DD HH:MM:SS => text" to file, or to the text log when file is empty.
void WriteLog(const QString& text, const QString& file = QString());

// One failure record in the error log, shown to nobody (the journal of a headless run
// shows it after the failure's operator-log entry).
void LogError(const QString& label, long number, const QString& description);

// The same record, plus a beep and a warning box with the record's text.
void ReportError(const QString& label, long number, const QString& description);

// The size past which the writers rotate the text log and the error log (1,024,000 bytes).
constexpr double kLogLimitKB = 1000;

// Renames the text log (error log) to its name + ".1", in place of an older one, when it is
// larger than maxKB * 1024 bytes: one generation is kept. Every write to a log calls it with
// kLogLimitKB, so a process that runs for months keeps its logs within bounds too.
void TrimTextLog(double maxKB = 100);
void TrimErrorLog(double maxKB = 100);

// A run that must not change a file (the status report): while keep is set no log is
// written or rotated; a failure record goes to the warning box instead, so its reason is
// not lost.
void keepLogsUnchanged(bool keep);

// The record's text below its time line, as the warning box shows it.
QString errorRecordBody(const QString& label, long number, const QString& description);

// text with its lines joined by single spaces, blank lines dropped: a record as one line
// of a journal.
QString asOneLine(const QString& text);
