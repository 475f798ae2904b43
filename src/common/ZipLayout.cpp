/*
 * Finds where each entry of a zip archive lies from its raw bytes, without inflating anything.
 * findDirectory searches the file's tail for the end record and follows it to a zip64 end record
 * when a field is saturated. It then checks that the directory ends right where that record
 * starts. readZipLayout walks the central directory records, widening fields from zip64 extras
 * through readZip64, and reads each local header to compute where the entry's bytes end. Last, it
 * sorts the entries by offset and refuses any two that overlap; every failure returns a reason,
 * success the empty text.
 */
#include "common/ZipLayout.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kEnd64Signature = 0x06064b50;
constexpr quint32 kLocator64Signature = 0x07064b50;
constexpr quint32 kDescriptorSignature = 0x08074b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kLocator64Size = 20;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr quint16 kZip64Extra = 0x0001;
constexpr quint16 kDescriptorFlag = 0x0008;
constexpr quint32 kFar = 0xFFFFFFFF;

// Reads width bytes little-endian from at onward; for the bytes 50 4B 03 04 and width 4 it builds
// 0x04034b50, which is kLocalSignature. Callers must already know that at + width lies within
// bytes.
quint64 number(const QByteArray& bytes, qsizetype at, int width) {
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}
quint16 u16(const QByteArray& bytes, qsizetype at) {
    return quint16(number(bytes, at, 2));
}
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return quint32(number(bytes, at, 4));
}

// count bytes at offset; empty when the file ends sooner.
QByteArray readAt(QFile& file, quint64 offset, qint64 count) {
    // Offsets past the end are refused before the seek, and the size check turns a short read into
    // the empty array, so callers need to test only isEmpty.
    if (offset > quint64(file.size()) || !file.seek(qint64(offset)))
        return {};
    QByteArray bytes = file.read(count);
    return bytes.size() == count ? bytes : QByteArray();
}

// What the end record says of the directory.
struct Directory {
    quint64 entries = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint64 end = 0; // where the directory must end: at the end record (or its zip64 record)
};

QString findDirectory(QFile& file, Directory& directory) {
    const quint64 size = quint64(file.size());
    if (size < quint64(kEndSize))
        return QStringLiteral("shorter than an end record");
    // The end record is 22 bytes and its comment at most 0xFFFF, so it must start within this
    // tail; for a 100000-byte file the tail starts at 34443, and for shorter files it starts at 0.
    const quint64 tailStart = size - std::min<quint64>(size, kEndSize + 0xFFFF);
    const QByteArray tail = readAt(file, tailStart, qint64(size - tailStart));
    if (tail.isEmpty())
        return QStringLiteral("the end cannot be read");
    // The end record is the last thing in the file, its comment behind it.
    qsizetype at = tail.size() - kEndSize;
    // Scans backward from the last place an end record can start. A signature counts only when its
    // comment length (at 20) makes the record end exactly at the file's end, so a signature inside
    // a comment or inside entry data is passed over.
    while (at >= 0 &&
           !(u32(tail, at) == kEndSignature && at + kEndSize + u16(tail, at + 20) == tail.size()))
        --at;
    if (at < 0)
        return QStringLiteral("no end record at the end of the file");
    // The disk numbers at 4 and 6 must be zero, and this disk's entry count at 8 must equal the
    // total at 10.
    if (u16(tail, at + 4) != 0 || u16(tail, at + 6) != 0 || u16(tail, at + 8) != u16(tail, at + 10))
        return QStringLiteral("an archive of several disks");
    directory.entries = u16(tail, at + 10);
    directory.size = u32(tail, at + 12);
    directory.offset = u32(tail, at + 16);
    directory.end = tailStart + quint64(at);
    // A field at its greatest value means the real one is in the zip64 end record, found through
    // the 20-byte locator that must sit right before the end record.
    if (directory.entries == 0xFFFF || directory.size == kFar || directory.offset == kFar) {
        if (directory.end < quint64(kLocator64Size))
            return QStringLiteral("no zip64 end record");
        const QByteArray locator = readAt(file, directory.end - kLocator64Size, kLocator64Size);
        if (locator.isEmpty() || u32(locator, 0) != kLocator64Signature)
            return QStringLiteral("no zip64 end record");
        const quint64 recordOffset = number(locator, 8, 8);
        const QByteArray record = readAt(file, recordOffset, 56);
        // The record's size field counts the bytes after its first 12, so this demands that the
        // zip64 record end exactly where the locator begins.
        if (record.isEmpty() || u32(record, 0) != kEnd64Signature ||
            recordOffset + 12 + number(record, 4, 8) != directory.end - kLocator64Size)
            return QStringLiteral("no zip64 end record");
        directory.entries = number(record, 32, 8);
        directory.size = number(record, 40, 8);
        directory.offset = number(record, 48, 8);
        // From here on, the directory must end at the zip64 record instead of the ordinary end
        // record.
        directory.end = recordOffset;
    }
    // A second end record appended behind the first leaves bytes between them.
    if (directory.offset > directory.end || directory.end - directory.offset != directory.size)
        return QStringLiteral("the directory does not end at the end record");
    return {};
}

// The 64-bit values of a zip64 extra field, in their order, for the fields that say so.
void readZip64(const QByteArray& extra, ZipItem& item, quint64& offset, bool& zip64) {
    // Walks the extra field as id/length blocks; a block whose length runs past the end is not
    // read, and it also ends the loop.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = u16(extra, at);
        const qsizetype length = u16(extra, at + 2);
        qsizetype field = at + 4;
        at = field + length;
        if (id != kZip64Extra || at > extra.size())
            continue;
        zip64 = true;
        // Values are present only for fields whose 32-bit form was 0xFFFFFFFF, in this fixed
        // order, and each is taken only while 8 bytes remain in the block. zip64 is set by the
        // block's presence alone and later selects the 20-byte descriptor.
        for (quint64* value : {&item.size, &item.packedSize, &offset}) {
            if (*value == kFar && field + 8 <= at) {
                *value = number(extra, field, 8);
                field += 8;
            }
        }
    }
}

} // namespace

QString readZipLayout(QFile& file, ZipLayout& layout) {
    layout = {};
    Directory directory;
    QString problem = findDirectory(file, directory);
    if (!problem.isEmpty())
        return problem;
    const quint64 fileSize = quint64(file.size());
    const QByteArray records = readAt(file, directory.offset, qint64(directory.size));
    if (records.size() != qsizetype(directory.size))
        return QStringLiteral("the directory cannot be read");
    QList<bool> zip64;
    for (qsizetype at = 0; at < records.size();) {
        // Each record needs its 46 fixed bytes and the right signature; next must then fit too, so
        // the name, extra and comment all lie inside the directory that was read.
        if (at + kCentralSize > records.size() || u32(records, at) != kCentralSignature)
            return QStringLiteral("a directory entry is damaged");
        ZipItem item;
        item.flags = u16(records, at + 8);
        item.method = u16(records, at + 10);
        item.crc = u32(records, at + 16);
        item.packedSize = u32(records, at + 20);
        item.size = u32(records, at + 24);
        const qsizetype nameLength = u16(records, at + 28);
        const qsizetype extraLength = u16(records, at + 30);
        const qsizetype commentLength = u16(records, at + 32);
        quint64 offset = u32(records, at + 42);
        const qsizetype next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > records.size())
            return QStringLiteral("a directory entry is damaged");
        item.name = records.mid(at + kCentralSize, nameLength);
        bool isZip64 = false;
        readZip64(records.mid(at + kCentralSize + nameLength, extraLength), item, offset, isZip64);
        item.offset = offset;
        layout.items.append(item);
        zip64.append(isZip64);
        at = next;
    }
    // Any difference between the counts refuses the archive; a trailing partial record was already
    // refused above.
    if (quint64(layout.items.size()) != directory.entries)
        return QStringLiteral("the end record counts %1 entries, the directory %2")
            .arg(directory.entries)
            .arg(layout.items.size());
    layout.directoryOffset = directory.offset;

    for (qsizetype i = 0; i < layout.items.size(); ++i) {
        ZipItem& item = layout.items[i];
        const QString name = QString::fromUtf8(item.name);
        const QByteArray local = readAt(file, item.offset, kLocalSize);
        // offset and packedSize are bounded by the file size before dataEnd is summed, which keeps
        // that sum far from overflowing a quint64.
        if (item.offset > fileSize || item.packedSize > fileSize || local.isEmpty() ||
            u32(local, 0) != kLocalSignature)
            return QStringLiteral("no local header where the directory puts %1").arg(name);
        // The descriptor flag of the local header must match the directory's, since it decides
        // whether a descriptor follows the data.
        if ((u16(local, 6) ^ item.flags) & kDescriptorFlag)
            return QStringLiteral("the local header of %1 and the directory disagree on its "
                                  "data descriptor")
                .arg(name);
        // Uses the local header's own name and extra lengths (at 26 and 28), which may differ from
        // the directory's; for example, offset 0, name 5, extra 0 and packed 100 give dataEnd 135.
        const quint64 dataEnd =
            item.offset + kLocalSize + u16(local, 26) + u16(local, 28) + item.packedSize;
        item.end = dataEnd;
        if (item.flags & kDescriptorFlag) {
            const QByteArray signature = readAt(file, dataEnd, 4);
            const bool signed_ = !signature.isEmpty() && u32(signature, 0) == kDescriptorSignature;
            // The descriptor's signature is optional, so its 4 bytes count only when present. The
            // rest is a CRC and two sizes, 4 bytes each or 8 each with zip64, which gives 12 or
            // 20.
            item.end += (signed_ ? 4 : 0) + (zip64.at(i) ? 20 : 12);
        }
        if (item.end > directory.offset)
            return QStringLiteral("%1 reaches into the directory").arg(name);
    }
    QList<const ZipItem*> byOffset;
    for (const ZipItem& item : std::as_const(layout.items))
        byOffset.append(&item);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ZipItem* a, const ZipItem* b) { return a->offset < b->offset; });
    // With the entries sorted by offset, comparing each only with its successor finds any overlap.
    // Two entries at the same offset always fail, since an end lies at least 30 bytes past its
    // offset.
    for (qsizetype i = 1; i < byOffset.size(); ++i) {
        if (byOffset.at(i - 1)->end > byOffset.at(i)->offset)
            return QStringLiteral("the entries %1 and %2 overlap")
                .arg(QString::fromUtf8(byOffset.at(i - 1)->name),
                     QString::fromUtf8(byOffset.at(i)->name));
    }
    return {};
}
