/*
 * Writes the text log and the error log as code page 950 text, and rotates each into a single ".1"
 * file once it grows past the limit. LogError and ReportError share appendErrorRecord. ReportError
 * beeps and shows the box itself, so it marks the record as already shown. The flag set by
 * keepLogsUnchanged turns every writer and trimmer into a no-op and sends error records to the
 * warning box instead. Paths come from globals(), so InitGlobal must have set them; an empty path
 * is never rotated.
 */
#include "common/Logs.h"

#include "common/Cp950.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/OperatorLog.h"
#include "common/TextFile.h"
#include "common/WarningBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool g_unchanged = false;

void rotateLog(const QString& path, double maxKB) {
    QFileInfo info(path);
    // With the default maxKB of 100, a log rotates once it is past 102,400 bytes.
    if (path.isEmpty() || !info.isFile() || double(info.size()) <= maxKB * 1024)
        return;
    // A rename that fails leaves the log growing; the next write tries again.
    const QString older = path + QStringLiteral(".1");
    // QFile::rename does not overwrite an existing file, so the older generation is removed first.
    QFile::remove(older);
    QFile::rename(path, older);
}

// shown: the warning box carries the record's text already.
void appendErrorRecord(const QString& label, long number, const QString& description, bool shown) {
    const QString body = errorRecordBody(label, number, description);
    // Nothing is written; LogError's record is shown in the box, while ReportError shows it
    // itself.
    if (g_unchanged) {
        if (!shown)
            WarningBox::current().show(body);
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd, HH:mm:ss"));
    const QString record = QStringLiteral("**記錄時間 - ") + stamp + QStringLiteral(" \r\n") + body;
    try {
        // The record is appended first and then rotated, so the newest record may end up in the
        // ".1" file.
        appendToFile(globals().ErrFile, toCp950(record));
        rotateLog(globals().ErrFile, kLogLimitKB);
    } catch (const Failure&) {
        // A record that cannot be written is lost; there is nowhere left to report it.
    }
    // Only a silent record goes to the operator log as one line; a shown record is already in the
    // box.
    if (!shown)
        NoteReason(asOneLine(body));
}

} // namespace

QString errorRecordBody(const QString& label, long number, const QString& description) {
    return QStringLiteral("處理程序: (") + label + QStringLiteral(")\r\n") +
           QStringLiteral("執行錯誤, 代碼: ") + QString::number(number) + QStringLiteral("\r\n") +
           QStringLiteral("訊息: \r\n") + QStringLiteral("     ") + description +
           QStringLiteral("\r\n\r\n");
}

QString asOneLine(const QString& text) {
    // Splits on runs of CR and LF, so CRLF and blank lines leave only empty pieces, which are
    // dropped below.
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]+"));
    QStringList lines;
    for (const QString& line : text.split(lineEnd)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(QLatin1Char(' '));
}

void WriteLog(const QString& text, const QString& file) {
    if (g_unchanged)
        return;
    const QString target = file.isEmpty() ? globals().LogFile : file;
    // A failed write goes to the error log through LogError, not back into WriteLog.
    trapFailure(QStringLiteral("WriteLog:") + target, Record::Log, [&] {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        appendToFile(target, toCp950(stamp + QStringLiteral(" => ") + text + QStringLiteral("\r\n")));
        // Only the default text log is rotated; a log written under another file name is not
        // rotated here.
        if (target == globals().LogFile)
            rotateLog(target, kLogLimitKB);
    });
}

void LogError(const QString& label, long number, const QString& description) {
    appendErrorRecord(label, number, description, false);
}

void ReportError(const QString& label, long number, const QString& description) {
    WarningBox& box = WarningBox::current();
    box.beep();
    appendErrorRecord(label, number, description, true);
    box.show(errorRecordBody(label, number, description));
}

void TrimTextLog(double maxKB) {
    if (!g_unchanged)
        rotateLog(globals().LogFile, maxKB);
}

void TrimErrorLog(double maxKB) {
    if (!g_unchanged)
        rotateLog(globals().ErrFile, maxKB);
}

void keepLogsUnchanged(bool keep) {
    g_unchanged = keep;
}
