#pragma once

#include <QMap>
#include <QString>

// What an archive must hold of one file: its size and CRC-32.
struct ZipEntry {
    qint64 size = 0;
    quint32 crc = 0;
    bool operator==(const ZipEntry&) const = default;
};
// Entries by their name inside the archive.
using ZipEntries = QMap<QString, ZipEntry>;

// The size and CRC-32 of a file on disk. Throws Failure when it cannot be read.
ZipEntry zipEntryOfFile(const QString& path);

// Reads archive back, independently of the tool that wrote it: its central directory, and
// every entry's data inflated and measured against the size and CRC-32 given there. Forms
// of the zip format this reader does not know (ZIP64, encryption, methods other than stored
// and deflated) are checked with the zip tool's test and listing instead. Gives the empty
// text when the archive is sound and holds every expected entry with its size and CRC-32;
// otherwise the reason. With listed, the entries found go there.
QString zipProblem(const QString& tool, const QString& archive, int timeoutSeconds,
                   const ZipEntries& expected, ZipEntries* listed = nullptr);
