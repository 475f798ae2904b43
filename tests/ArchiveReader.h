#pragma once

#include "ProgramHome.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The bytes of a zip archive that holds content under name, made by the real 7za; empty
// when that failed.
inline QByteArray archiveBytes(const QString& name, const QByteArray& content) {
    QTemporaryDir dir;
    const QString file = dir.path() + u'/' + name;
    const QString archive = dir.path() + QStringLiteral("/archive.zip");
    writeBytes(file, content);
    QProcess p;
    p.start(systemZipTool(), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"),
                              QStringLiteral("-bsp0"), archive, file});
    p.waitForFinished(30000);
    return readBytes(archive);
}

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
