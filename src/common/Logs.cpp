#include "common/Logs.h"

#include "common/Cp950.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/TextFile.h"
#include "common/WarningBox.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

void appendErrorRecord(const QString& label, long number, const QString& description) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd, HH:mm:ss"));
    const QString record = QStringLiteral("**記錄時間 - ") + stamp + QStringLiteral(" \r\n") +
                           errorRecordBody(label, number, description);
    try {
        appendToFile(globals().ErrFile, toCp950(record));
    } catch (const Failure&) {
        // A record that cannot be written is lost; there is nowhere left to report it.
    }
}

void trimLog(const QString& path, double maxKB) {
    QFileInfo info(path);
    if (!path.isEmpty() && info.isFile() && double(info.size()) > maxKB * 1024)
        QFile::remove(path);
}

} // namespace

QString errorRecordBody(const QString& label, long number, const QString& description) {
    return QStringLiteral("處理程序: (") + label + QStringLiteral(")\r\n") +
           QStringLiteral("執行錯誤, 代碼: ") + QString::number(number) + QStringLiteral("\r\n") +
           QStringLiteral("訊息: \r\n") + QStringLiteral("     ") + description +
           QStringLiteral("\r\n\r\n");
}

void WriteLog(const QString& text, const QString& file) {
    const QString target = file.isEmpty() ? globals().LogFile : file;
    trapFailure(QStringLiteral("WriteLog:") + target, Record::Log, [&] {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        appendToFile(target, toCp950(stamp + QStringLiteral(" => ") + text + QStringLiteral("\r\n")));
    });
}

void LogError(const QString& label, long number, const QString& description) {
    appendErrorRecord(label, number, description);
}

void ReportError(const QString& label, long number, const QString& description) {
    WarningBox& box = WarningBox::current();
    box.beep();
    appendErrorRecord(label, number, description);
    box.show(errorRecordBody(label, number, description));
}

void TrimTextLog(double maxKB) { trimLog(globals().LogFile, maxKB); }

void TrimErrorLog(double maxKB) { trimLog(globals().ErrFile, maxKB); }
