#include "app/HeadlessLog.h"

#include "common/Clock.h"
#include "common/Logs.h"

#include <cstdio>

void HeadlessLog::printLine(const QString& type, const QString& message) {
    const QString line = localNow().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
                         QLatin1Char('\t') + type + QLatin1Char('\t') + message + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void HeadlessLog::writeFGLog(const QString& type, const QString& message) {
    printLine(type, message);
    WriteLog(message);
}

void HeadlessLog::dispElaMsg(const QString&) {
    // No status line without the window; the operator-log entries carry the messages.
}
