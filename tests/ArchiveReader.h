#pragma once

#include "ProgramHome.h"

#include <QProcess>
#include <QStringList>

// The names stored in archive, read back with the real 7za.
inline QStringList archiveEntries(const QString& archive) {
    QProcess p;
    p.start(systemZipTool(), {QStringLiteral("l"), QStringLiteral("-slt"), archive});
    p.waitForFinished(30000);
    QStringList names;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Path = ")) &&
            line.trimmed() != QStringLiteral("Path = ") + archive)
            names.append(line.mid(7).trimmed());
    names.sort();
    return names;
}

// The bytes of one stored file, extracted to standard output.
inline QByteArray archivedBytes(const QString& archive, const QString& name) {
    QProcess p;
    p.start(systemZipTool(), {QStringLiteral("e"), QStringLiteral("-so"), archive, name});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}
