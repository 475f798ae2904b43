#include "common/ZipCheck.h"

#include "common/Failure.h"
#include "common/Process.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <zlib.h>

namespace {

// The entries of the tool's technical listing ("l -slt"): after the "----------" line, one
// block of "Key = value" lines per entry, starting with its Path. Folders have no CRC.
ZipEntries parseListing(const QByteArray& output) {
    ZipEntries entries;
    bool inEntries = false;
    QString path;
    for (QByteArray line : output.split('\n')) {
        line = line.trimmed();
        if (line == "----------") {
            inEntries = true;
            continue;
        }
        const qsizetype eq = line.indexOf(" = ");
        if (!inEntries || eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromLocal8Bit(line.mid(eq + 3));
        if (key == "Path") {
            path = value;
        } else if (key == "Size" && !path.isEmpty()) {
            entries[path].size = value.toLongLong();
        } else if (key == "CRC" && !path.isEmpty()) {
            entries[path].crc = value.toUInt(nullptr, 16);
        }
    }
    return entries;
}

// Little-endian fields of the zip format.
quint16 field16(const uchar* p) {
    return quint16(p[0] | p[1] << 8);
}

quint32 field32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kDirectorySignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr int kEndSize = 22;
constexpr int kDirectorySize = 46;
constexpr int kLocalSize = 30;
constexpr int kBlock = 1 << 16;

// What this program's own reading of an archive found.
struct OwnReading {
    // False for a form the reader does not know (ZIP64, encryption, a method other than
    // stored and deflated): the zip tool then checks the archive.
    bool known = true;
    QString problem; // empty when every entry's data matches its size and CRC-32
    ZipEntries entries;
};

// Counts bytes into entry: its size, and its CRC-32 carried on.
void measure(ZipEntry& entry, const char* bytes, qsizetype count) {
    entry.crc = quint32(crc32(entry.crc, reinterpret_cast<const Bytef*>(bytes), uInt(count)));
    entry.size += count;
}

// The size and CRC-32 of the data of one entry, read from file at offset: stored, or
// deflated without a zlib header. False when the data does not inflate.
bool readEntryData(QFile& file, qint64 offset, quint32 packedSize, bool deflated, ZipEntry& entry) {
    if (!file.seek(offset))
        return false;
    qint64 left = packedSize;
    if (!deflated) {
        while (left > 0) {
            letEventsRun(); // a night's archive takes a while: the window keeps answering
            const QByteArray block = file.read(qMin<qint64>(left, kBlock));
            if (block.isEmpty())
                return false;
            measure(entry, block.constData(), block.size());
            left -= block.size();
        }
        return true;
    }
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray in;
    QByteArray out(kBlock, Qt::Uninitialized);
    int status = Z_OK;
    // With its output full, zlib may still hold data of what it has read: it is called again
    // before more input is read, and before running out of input counts as a cut stream.
    bool outputFull = false;
    while (status == Z_OK) {
        if (zs.avail_in == 0 && !outputFull) {
            letEventsRun();
            in = file.read(qMin<qint64>(left, kBlock));
            if (in.isEmpty())
                break; // the data ends before the deflated stream does
            left -= in.size();
            zs.next_in = reinterpret_cast<Bytef*>(in.data());
            zs.avail_in = uInt(in.size());
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        status = inflate(&zs, Z_NO_FLUSH);
        measure(entry, out.constData(), out.size() - qsizetype(zs.avail_out));
        outputFull = zs.avail_out == 0;
        if (status == Z_BUF_ERROR && zs.avail_in == 0)
            status = Z_OK; // wants the next block
    }
    inflateEnd(&zs);
    return status == Z_STREAM_END;
}

// Reads archive as the zip format lays it out: the central directory at its end, then the
// data of every entry, inflated and measured against the size and CRC-32 the directory
// gives for it.
OwnReading readArchive(const QString& archive) {
    OwnReading reading;
    const auto damaged = [&](const QString& what) {
        reading.problem = QStringLiteral("壓縮檔損壞(%1):").arg(what) + archive;
        return reading;
    };
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    // The end record, behind at most 64 KiB of archive comment.
    const qint64 tail = qMin<qint64>(file.size(), kEndSize + 0xFFFF);
    if (tail < kEndSize || !file.seek(file.size() - tail))
        return damaged(QStringLiteral("no end record"));
    const QByteArray end = file.read(tail);
    qsizetype at = end.size() - kEndSize;
    const auto* e = reinterpret_cast<const uchar*>(end.constData());
    while (at >= 0 && field32(e + at) != kEndSignature)
        --at;
    if (at < 0)
        return damaged(QStringLiteral("no end record"));
    const quint16 count = field16(e + at + 10);
    const quint32 directorySize = field32(e + at + 12);
    const quint32 directoryOffset = field32(e + at + 16);
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF ||
        field16(e + at + 4) != 0 || field16(e + at + 6) != 0) {
        reading.known = false; // ZIP64 or split
        return reading;
    }
    if (qint64(directoryOffset) + directorySize > file.size() || !file.seek(directoryOffset))
        return damaged(QStringLiteral("central directory"));
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qsizetype(directorySize))
        return damaged(QStringLiteral("central directory"));
    const auto* d = reinterpret_cast<const uchar*>(directory.constData());
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos + kDirectorySize > directory.size() || field32(d + pos) != kDirectorySignature)
            return damaged(QStringLiteral("central directory"));
        const quint16 flags = field16(d + pos + 8);
        const quint16 method = field16(d + pos + 10);
        const quint32 crc = field32(d + pos + 16);
        const quint32 packedSize = field32(d + pos + 20);
        const quint32 size = field32(d + pos + 24);
        const quint16 nameLength = field16(d + pos + 28);
        const qsizetype next =
            pos + kDirectorySize + nameLength + field16(d + pos + 30) + field16(d + pos + 32);
        const quint32 localOffset = field32(d + pos + 42);
        if (next > directory.size())
            return damaged(QStringLiteral("central directory"));
        const QByteArray rawName = directory.mid(pos + kDirectorySize, nameLength);
        // Bit 11: the name is UTF-8; otherwise the tool wrote it in the system's code page.
        const QString name =
            (flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        pos = next;
        if ((flags & 0x1) || (method != 0 && method != 8) || packedSize == 0xFFFFFFFF ||
            size == 0xFFFFFFFF || localOffset == 0xFFFFFFFF) {
            reading.known = false;
            return reading;
        }
        if (name.endsWith(u'/'))
            continue; // a folder
        uchar local[kLocalSize];
        if (!file.seek(localOffset) ||
            file.read(reinterpret_cast<char*>(local), kLocalSize) != kLocalSize ||
            field32(local) != kLocalSignature)
            return damaged(name);
        const qint64 dataOffset =
            qint64(localOffset) + kLocalSize + field16(local + 26) + field16(local + 28);
        ZipEntry entry;
        if (!readEntryData(file, dataOffset, packedSize, method == 8, entry) ||
            entry.size != size || entry.crc != crc)
            return damaged(name);
        reading.entries.insert(name, entry);
    }
    return reading;
}

// The zip tool's test of every entry's data, then its listing: for the forms of the format
// that readArchive does not read.
QString toolProblem(const QString& tool, const QString& archive, int timeoutSeconds,
                    ZipEntries& found) {
    const QString native = QDir::toNativeSeparators(archive);
    const QStringList quiet{QStringLiteral("-bsp0"), QStringLiteral("-bse0")};
    long code = RunAndWait(tool,
                           QStringList{QStringLiteral("t"), QStringLiteral("-bso0")} + quiet +
                               QStringList{native},
                           kNoFocusWindow, timeoutSeconds);
    if (code != 0)
        return QStringLiteral("壓縮檔檢查失敗(%1):").arg(code) + archive;
    QByteArray output;
    code = RunAndWait(tool,
                      QStringList{QStringLiteral("l"), QStringLiteral("-slt")} + quiet +
                          QStringList{native},
                      kNoFocusWindow, timeoutSeconds, &output);
    if (code != 0)
        return QStringLiteral("壓縮檔檢查失敗(%1):").arg(code) + archive;
    found = parseListing(output);
    return {};
}

} // namespace

ZipEntry zipEntryOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileAccessFailure(path, file);
    ZipEntry entry;
    while (!file.atEnd()) {
        const QByteArray block = file.read(kBlock);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            throw Failure(
                57, QStringLiteral("Device I/O error: %1 (%2)").arg(path, file.errorString()));
        measure(entry, block.constData(), block.size());
    }
    return entry;
}

QString zipProblem(const QString& tool, const QString& archive, int timeoutSeconds,
                   const ZipEntries& expected, ZipEntries* listed) {
    OwnReading reading = readArchive(archive);
    if (!reading.known)
        reading.problem = toolProblem(tool, archive, timeoutSeconds, reading.entries);
    if (!reading.problem.isEmpty())
        return reading.problem;
    const ZipEntries& found = reading.entries;
    if (listed)
        *listed = found;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto hit = found.constFind(it.key());
        if (hit == found.cend())
            return QStringLiteral("壓縮檔缺少") + it.key() + u':' + archive;
        if (!(hit.value() == it.value()))
            return QStringLiteral("壓縮檔內容不符") + it.key() + u':' + archive;
    }
    return {};
}
