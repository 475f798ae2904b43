#pragma once

#include "common/ZipLayout.h"

#include <QDateTime>
#include <QHash>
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

// What a check proved of a sound archive: its entries, and of each the directory's word and
// the CRC-32 of its stored bytes (local header, data, data descriptor). Once the zip tool has
// added to the archive (it may put the entries in another order), a check against the seal
// inflates only what was added: the rest is proven unchanged by those bytes.
struct ZipSeal {
    struct Item {
        ZipItem item;
        quint32 storedCrc = 0;
    };
    ZipEntries entries;
    QHash<QByteArray, Item> items; // by the bytes of the entry's name
    qint64 fileSize = -1;
    QDateTime modified;

    // Whether the file at path is, by its size and its time of last change, the one sealed.
    bool stillSeals(const QString& path) const;
};

// An archive is trusted only when two readers accept it: libzip (its central directory, every
// local header compared with it, every entry's data read to its end against its size and
// CRC-32) and the zip tool's own test; besides, its layout must hold no overlapping entries
// and nothing behind its end record, and it must hold an entry. Each check gives the empty
// text when the archive is sound, otherwise the reason; it throws Failure when the zip tool
// cannot test it (missing, not starting, out of time): that says nothing of the archive.
// An archive whose directory claims more than its file can hold is refused before any data
// is read.

// The whole archive. With expected, it must hold exactly those entries, each once, under its
// name, with its size and CRC-32. With seal, what the check proved of a sound archive goes
// there.
QString zipProblem(const QString& archive, const ZipEntries* expected, ZipSeal* seal = nullptr);

// The archive the zip tool made by adding the files of added to the archive of before (an
// empty seal: to no archive). The entries of before must stand as they were, byte for byte,
// and only the added ones are read and tested. With after, the seal of the sound archive.
QString zipProblemAfterAdding(const QString& archive, const ZipSeal& before,
                              const ZipEntries& added, ZipSeal* after);
