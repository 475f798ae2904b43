/*
 * Checks a typed "HHMM" time in order (four digits, then hour, then minute) and rewrites it as
 * "HH:MM" only when all three checks pass.
 */
#include "window/CheckTime.h"

bool CheckTime(QString& pvTime, QString& pvErrMsg, bool pbAllowNull) {
    if (pvTime.isEmpty())
        return pbAllowNull;
    bool digits = pvTime.size() == 4;
    for (const QChar c : pvTime)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        pvErrMsg = QStringLiteral("請輸入四碼數字");
        return false;
    }
    // No lower bound is needed because four digits rule out negatives: "0000" passes, while "2400"
    // and "1260" fail.
    if (pvTime.left(2).toInt() > 23) {
        pvErrMsg = QStringLiteral("小時要在0-23之間");
        return false;
    }
    if (pvTime.mid(2, 2).toInt() > 59) {
        pvErrMsg = QStringLiteral("分鐘要在0-59之間");
        return false;
    }
    pvTime = pvTime.left(2) + QLatin1Char(':') + pvTime.mid(2, 2);
    return true;
}
