#pragma once

#include <QString>

// One line "YYYY-MM-DD HH:MM:SS => text" to file, or to the text log when file is empty.
void WriteLog(const QString& text, const QString& file = QString());

// One failure record in the error log, shown to nobody.
void LogError(const QString& label, long number, const QString& description);

// The same record, plus a beep and a warning box with the record's text.
void ReportError(const QString& label, long number, const QString& description);

// Delete the text log (error log) when it is larger than maxKB * 1024 bytes.
void TrimTextLog(double maxKB = 100);
void TrimErrorLog(double maxKB = 100);

// The record's text below its time line, as the warning box shows it.
QString errorRecordBody(const QString& label, long number, const QString& description);
