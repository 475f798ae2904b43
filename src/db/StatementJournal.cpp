/*
 * Appends each statement to a journal file opened once, on first use, by a function-local static.
 * The file and a mutex are shared by every caller. Line breaks become spaces so that each
 * statement takes one line. If no file is named or it fails to open, nothing is written.
 */
#include "db/StatementJournal.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Journal {
    QMutex mutex; // logins send their statement from threads of their own
    QFile file;
    bool on = false;

    Journal() : file(qEnvironmentVariable("KESTRUN_SQL_JOURNAL")) {
        on = !file.fileName().isEmpty() && file.open(QIODevice::Append | QIODevice::Text);
    }
};

Journal& journal() {
    static Journal j;
    return j;
}

} // namespace

void journalStatement(const QString& sql) {
    Journal& j = journal();
    if (!j.on)
        return;
    QString line = sql;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QMutexLocker lock(&j.mutex);
    j.file.write(line.toUtf8() + '\n');
    j.file.flush();
}
