#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

// One entry where the central directory places it.
struct ZipItem {
    QByteArray name;    // the bytes of its name
    quint64 offset = 0; // of its local header
    quint64 end = 0;    // behind its data and its data descriptor
    quint64 packedSize = 0;
    quint64 size = 0;
    quint32 crc = 0;
    quint16 method = 0;
    quint16 flags = 0;
};

// Where the entries of a zip archive lie, read from its end record, its central directory
// and the fixed part of each local header; nothing is inflated. It shows what neither of the
// two readers refuses: entries whose bytes overlap, bytes after the directory's end record,
// a local header that announces a data descriptor its directory entry does not.
struct ZipLayout {
    QList<ZipItem> items;        // in the directory's order
    quint64 directoryOffset = 0; // the entries' bytes all lie before it
};

// Reads the layout of the open archive; the reason when it is not laid out as a zip archive
// must be, else the empty text.
QString readZipLayout(QFile& file, ZipLayout& layout);
