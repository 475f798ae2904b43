#pragma once

#include "ArchiveReader.h"

#include <QByteArray>
#include <QList>
#include <utility>
#include <zlib.h>

// Zip archives laid out byte by byte, sound or damaged in the ways an unzipper must refuse.

inline void put16(QByteArray& bytes, quint16 value) {
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

inline void put32(QByteArray& bytes, quint32 value) {
    put16(bytes, quint16(value & 0xFFFF));
    put16(bytes, quint16(value >> 16));
}

inline void set16(QByteArray& bytes, qsizetype at, quint16 value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

inline quint32 crcOf(const QByteArray& bytes) {
    return quint32(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Raw deflate at zlib's highest level, without a zlib header.
inline QByteArray deflated(const QByteArray& content) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray packed(int(deflateBound(&zs, uLong(content.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    zs.avail_in = uInt(content.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = uInt(packed.size());
    deflate(&zs, Z_FINISH);
    packed.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return packed;
}

// One entry as a zip archive records it, its data already packed.
struct Record {
    QByteArray name;
    quint16 method = 8; // 0 stored, 8 deflated
    quint32 crc = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
};

inline QByteArray localHeader(const Record& r) {
    QByteArray bytes;
    put32(bytes, 0x04034b50);
    put16(bytes, 20); // version needed
    put16(bytes, 0);  // flags
    put16(bytes, r.method);
    put32(bytes, 0); // time and date
    put32(bytes, r.crc);
    put32(bytes, r.packedSize);
    put32(bytes, r.size);
    put16(bytes, quint16(r.name.size()));
    put16(bytes, 0);
    return bytes + r.name;
}

// The central directory of records and the end record behind it, for an archive whose
// directory starts at offset.
inline QByteArray directoryAndEnd(const QList<Record>& records, quint32 offset) {
    QByteArray directory;
    for (const Record& r : records) {
        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        put16(directory, 20); // version needed
        put16(directory, 0);
        put16(directory, r.method);
        put32(directory, 0);
        put32(directory, r.crc);
        put32(directory, r.packedSize);
        put32(directory, r.size);
        put16(directory, quint16(r.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, r.localOffset);
        directory += r.name;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put32(end, 0); // disks
    put16(end, quint16(records.size()));
    put16(end, quint16(records.size()));
    put32(end, quint32(directory.size()));
    put32(end, offset);
    put16(end, 0);
    return directory + end;
}

// A well-formed archive of the files, laid out by hand: the data is deflated by zlib, not by
// the zip tool, so that every byte is the one meant.
inline QByteArray zipOf(const QList<std::pair<QByteArray, QByteArray>>& files,
                        bool deflate = true) {
    QByteArray zip;
    QList<Record> records;
    for (const auto& [name, content] : files) {
        const QByteArray data = deflate ? deflated(content) : content;
        Record r{name,
                 quint16(deflate ? 8 : 0),
                 crcOf(content),
                 quint32(data.size()),
                 quint32(content.size()),
                 quint32(zip.size())};
        zip += localHeader(r) + data;
        records.append(r);
    }
    return zip + directoryAndEnd(records, quint32(zip.size()));
}

// Offsets in a well-formed archive without a comment.
inline qsizetype endRecord(const QByteArray& zip) {
    return zip.size() - 22;
}
inline qsizetype directoryStart(const QByteArray& zip) {
    const auto* at = reinterpret_cast<const uchar*>(zip.constData() + endRecord(zip) + 16);
    return qsizetype(at[0] | at[1] << 8 | at[2] << 16 | quint32(at[3]) << 24);
}

inline void add32(QByteArray& bytes, qsizetype at, qint32 change) {
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData() + at);
    const quint32 value = quint32(b[0] | b[1] << 8 | b[2] << 16 | quint32(b[3]) << 24) + change;
    set16(bytes, at, quint16(value & 0xFFFF));
    set16(bytes, at + 2, quint16(value >> 16));
}

struct DamagedArchive {
    const char* name;
    QByteArray bytes;
    const char* reason; // how the check's answer begins
};

// Archives that a reader took and an unzipper refuses, made from sound, the bytes of an
// archive of the zip tool whose first entry is deflated; and an archive with no entry.
inline QList<DamagedArchive> archivesNoReaderMayTrust(const QByteArray& sound) {
    // The last entry's packed size one byte short in both headers: libzip inflates what is
    // left to the same bytes, the zip tool finds the stream cut.
    const QByteArray first = QByteArray("H||S1||sales||1\r\n").repeated(40);
    QByteArray shortByOne = zipOf(
        {{"TXS124050301.txt", first}, {"TXS224050301.txt", QByteArray("H||S2\r\n").repeated(30)}});
    add32(shortByOne, 30 + 16 + deflated(first).size() + 18, -1);
    add32(shortByOne, directoryStart(shortByOne) + 46 + 16 + 20, -1);
    QByteArray descriptorInLocalHeaderOnly = sound;
    descriptorInLocalHeaderOnly[6] = char(descriptorInLocalHeaderOnly[6] | 0x08);
    // A stored entry whose data holds the header and data of a second one, listed too.
    const QByteArray second = "the second entry";
    Record b{"TXS224050301.txt",     0, crcOf(second), quint32(second.size()),
             quint32(second.size()), 0};
    const QByteArray firstData = QByteArray(100, 'x') + localHeader(b) + second;
    Record a{"TXS124050301.txt",        0, crcOf(firstData), quint32(firstData.size()),
             quint32(firstData.size()), 0};
    const QByteArray entries = localHeader(a) + firstData;
    b.localOffset = quint32(localHeader(a).size() + 100);
    QByteArray noEntry;
    put32(noEntry, 0x06054b50);
    noEntry += QByteArray(18, '\0');
    const char* damaged = "壓縮檔損壞(";
    return {
        {"compressed size one byte short in both headers", shortByOne, "壓縮檔損壞(7za: "},
        {"data descriptor flag only in the local header", descriptorInLocalHeaderOnly, damaged},
        {"a second end record appended", sound + sound.right(22), damaged},
        {"overlapping entries", entries + directoryAndEnd({a, b}, quint32(entries.size())),
         damaged},
        {"no entry", noEntry, "壓縮檔沒有內容:"},
    };
}

// The corpus above from a deflated sales file of the zip tool.
inline QList<DamagedArchive> archivesNoReaderMayTrust() {
    return archivesNoReaderMayTrust(
        archiveBytes(QStringLiteral("TXS124050301.txt"),
                     QByteArray("D||1||A100||1|| ||100|| || ||0||100||0||||||\r\n").repeated(50)));
}
