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

// Reads archive back as any unzipper would have to: its central directory, every local header
// compared with it, and every entry's data read to its end against its size and CRC-32. Gives
// the empty text when the archive is sound, otherwise the reason. With expected, the archive
// must hold exactly those entries, each once, under its name, with its size and CRC-32; an
// archive whose directory claims more than its file can hold is refused before any data is
// read. With found, the entries of a sound archive go there.
QString zipProblem(const QString& archive, const ZipEntries* expected, ZipEntries* found = nullptr);
