/*
 * Keeps one line per run kind in LastRuns.txt. recordRun reads every line into a map keyed by
 * kind, replaces its own kind's line, and rewrites the whole file through a replacing TextFile.
 * The other kinds' lines survive each rewrite because the map carries them over. lastRun reads its
 * kind's line back and parses the times.
 */
#include "common/RunRecord.h"

#include "common/Clock.h"
#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Paths.h"
#include "common/TextFile.h"

#include <QFile>
#include <QMap>

namespace {

// Records of earlier versions hold local times in this form, without their zone.
const QString kOldStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Tries ISO 8601 first, then the older zoneless form; text matching neither gives an invalid time,
// so the record reads as not valid.
QDateTime readTime(const QByteArray& text) {
    const QString t = QString::fromLatin1(text);
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    return iso.isValid() ? iso : QDateTime::fromString(t, kOldStamp);
}

QString recordFile() {
    return joinPath(programFolder(), QStringLiteral("LastRuns.txt"));
}

// One line per kind: kind|start|end|failures.
QMap<QString, QByteArray> readLines() {
    QMap<QString, QByteArray> lines;
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    // A line without '|' is keyed by its whole text; a later line of the same kind overwrites an
    // earlier one in the map.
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
        lines.insert(kind, (kind + u'|' + isoTime(run.start) + u'|' + isoTime(run.end) + u'|' +
                            QString::number(run.failures))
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
    // Anything but four fields, a kind never recorded included, gives the empty record with
    // failures 0.
    if (fields.size() != 4)
        return run;
    run.start = readTime(fields.at(1));
    run.end = readTime(fields.at(2));
    run.failures = fields.at(3).toInt();
    return run;
}
