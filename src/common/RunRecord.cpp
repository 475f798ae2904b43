#include "common/RunRecord.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Paths.h"
#include "common/TextFile.h"

#include <QFile>
#include <QMap>

namespace {

const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString recordFile() {
    return joinPath(programFolder(), QStringLiteral("LastRuns.txt"));
}

// One line per kind: kind|start|end|failures.
QMap<QString, QByteArray> readLines() {
    QMap<QString, QByteArray> lines;
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.insert(QString::fromLatin1(trimmed.split('|').value(0)), trimmed);
    }
    return lines;
}

} // namespace

void recordRun(const QString& kind, const RunRecord& run) {
    trapFailure(QStringLiteral("recordRun"), Record::Log, [&] {
        QMap<QString, QByteArray> lines = readLines();
        lines.insert(kind, (kind + u'|' + run.start.toString(kStamp) + u'|' +
                            run.end.toString(kStamp) + u'|' + QString::number(run.failures))
                               .toLatin1());
        TextFile file(recordFile(), TextFile::Replace);
        for (const QByteArray& line : std::as_const(lines))
            file.write(line + "\r\n");
        file.close();
    });
}

RunRecord lastRun(const QString& kind) {
    const QList<QByteArray> fields = readLines().value(kind).split('|');
    RunRecord run;
    if (fields.size() != 4)
        return run;
    run.start = QDateTime::fromString(QString::fromLatin1(fields.at(1)), kStamp);
    run.end = QDateTime::fromString(QString::fromLatin1(fields.at(2)), kStamp);
    run.failures = fields.at(3).toInt();
    return run;
}
