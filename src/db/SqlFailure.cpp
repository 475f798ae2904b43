#include "db/SqlFailure.h"

#include <QSqlError>

Failure sqlFailure(const QSqlError& error) {
    bool ok = false;
    const long number =
        error.nativeErrorCode().section(QLatin1Char(';'), 0, 0).trimmed().toLong(&ok);
    // One line: the PostgreSQL driver adds its own sentence after a line break.
    QString text = error.databaseText().simplified();
    if (text.isEmpty())
        text = error.driverText().simplified();
    return Failure(ok ? number : 0, text, QStringLiteral("資料庫作業失敗,請看錯誤記錄檔"));
}
