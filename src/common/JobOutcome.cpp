/*
 * Builds a failed job's outcome: the status line joins what and why with a colon, and the box puts
 * them on two lines.
 */
#include "common/JobOutcome.h"

JobOutcome failedJob(const QString& what, const QString& words) {
    const QString why = words.isEmpty() ? QStringLiteral("請看錯誤記錄檔") : words;
    return {what + u':' + why, what + u'\n' + why};
}
