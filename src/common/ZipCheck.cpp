#include "common/ZipCheck.h"

#include "common/Failure.h"
#include "common/Process.h"
#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <limits>
#include <memory>
#include <zip.h>
#include <zlib.h>

namespace {

constexpr int kBlock = 1 << 16;
// Deflate gives at most 1032 bytes for each byte of its stream (its longest match per
// shortest code): an entry that claims more than that of its packed size lies.
constexpr quint64 kMostInflation = 1032;

// Counts bytes into entry: its size, and its CRC-32 carried on.
void measure(ZipEntry& entry, const char* bytes, qsizetype count) {
    entry.crc = quint32(crc32(entry.crc, reinterpret_cast<const Bytef*>(bytes), uInt(count)));
    entry.size += count;
}

QString damaged(const QString& archive, const QString& what) {
    return QStringLiteral("壓縮檔損壞(%1):").arg(what) + archive;
}

QString libzipText(int code) {
    // Two names for one thing: libzip refuses a name that stands twice in the directory.
    if (code == ZIP_ER_EXISTS)
        return QStringLiteral("an entry name stands twice");
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct CloseArchive {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct CloseEntry {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The name as the zip tool wrote it: UTF-8 when the entry says so, otherwise the system's
// code page. libzip's strict reading leaves the bytes as they are exactly for those two cases
// that agree: a name flagged UTF-8, and a name of plain ASCII.
QString entryName(zip_t* zip, zip_uint64_t index) {
    const QByteArray raw(zip_get_name(zip, index, ZIP_FL_ENC_RAW));
    const char* strict = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
    return strict && raw == strict ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw);
}

// What the directory says of one entry.
struct Listed {
    zip_uint64_t index = 0;
    QString name;
    ZipEntry entry;
};

// Reads the data of one entry to its end, with events running between blocks; libzip compares
// its CRC-32 at the end. Gives the reason when it is not what the directory says.
QString readEntry(zip_t* zip, const Listed& listed, QByteArray& block) {
    const std::unique_ptr<zip_file_t, CloseEntry> file(zip_fopen_index(zip, listed.index, 0));
    if (!file)
        return listed.name + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(zip));
    ZipEntry read;
    for (;;) {
        letEventsRun(); // a night's archive takes a while: the window keeps answering
        const zip_int64_t count = zip_fread(file.get(), block.data(), zip_uint64_t(block.size()));
        if (count < 0)
            return listed.name + QStringLiteral(": ") +
                   QString::fromUtf8(zip_file_strerror(file.get()));
        if (count == 0)
            break;
        measure(read, block.constData(), qsizetype(count));
        if (read.size > listed.entry.size)
            break;
    }
    if (!(read == listed.entry))
        return listed.name + QStringLiteral(": data differs from the directory");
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

QString zipProblem(const QString& archive, const ZipEntries* expected, ZipEntries* found) {
    // Every local header is compared with the central directory as the archive is opened.
    int error = 0;
    const std::unique_ptr<zip_t, CloseArchive> zip(
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip)
        return damaged(archive, libzipText(error));
    const quint64 fileSize = quint64(QFileInfo(archive).size());

    // What the directory claims, weighed against the file before any data is read: entries
    // whose data overlap, or that would inflate beyond what deflate can give, would cost time
    // and memory without bound.
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    QList<Listed> entries;
    ZipEntries byName;
    quint64 packedTotal = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0)
            return damaged(archive, QString::fromUtf8(zip_strerror(zip.get())));
        Listed listed;
        listed.index = zip_uint64_t(i);
        listed.name = entryName(zip.get(), listed.index);
        listed.entry = {qint64(stat.size), stat.crc};
        packedTotal += stat.comp_size;
        if (stat.comp_size > fileSize || packedTotal > fileSize)
            return damaged(
                archive,
                QStringLiteral("entries claim more than the file's %1 bytes").arg(fileSize));
        const bool stored = stat.comp_method == ZIP_CM_STORE;
        if (stat.size > (stored ? stat.comp_size : stat.comp_size * kMostInflation + kBlock) ||
            stat.size > quint64(std::numeric_limits<qint64>::max()))
            return damaged(archive, QStringLiteral("%1 claims %2 bytes from %3")
                                        .arg(listed.name)
                                        .arg(stat.size)
                                        .arg(stat.comp_size));
        if (byName.contains(listed.name))
            return damaged(archive, QStringLiteral("%1 stands twice").arg(listed.name));
        byName.insert(listed.name, listed.entry);
        entries.append(listed);
    }

    if (expected) {
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            if (!expected->contains(it.key()))
                return QStringLiteral("壓縮檔多出") + it.key() + u':' + archive;
        }
        for (auto it = expected->cbegin(); it != expected->cend(); ++it) {
            const auto hit = byName.constFind(it.key());
            if (hit == byName.cend())
                return QStringLiteral("壓縮檔缺少") + it.key() + u':' + archive;
            if (!(hit.value() == it.value()))
                return QStringLiteral("壓縮檔內容不符") + it.key() + u':' + archive;
        }
    }

    QByteArray block(kBlock, Qt::Uninitialized);
    for (const Listed& listed : std::as_const(entries)) {
        const QString problem = readEntry(zip.get(), listed, block);
        if (!problem.isEmpty())
            return damaged(archive, problem);
    }
    if (found)
        *found = byName;
    return {};
}
