#include "common/ZipCheck.h"

#include "common/Failure.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "common/ZipTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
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
    QByteArray rawName;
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

// The first reader, libzip: the directory weighed against the file, the entries compared with
// expected (when given), and the data of the entries that toRead names (every entry when it
// is null) read to its end. The entries go to found, the names of those read to readNames.
QString libzipProblem(const QString& archive, const ZipEntries* expected,
                      const QSet<QByteArray>* toRead, ZipEntries& found, QStringList& readNames) {
    // Every local header is compared with the central directory as the archive is opened.
    int error = 0;
    const std::unique_ptr<zip_t, CloseArchive> zip(
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip)
        return damaged(archive, libzipText(error));
    const quint64 fileSize = quint64(QFileInfo(archive).size());

    // What the directory claims, weighed against the file before any data is read: entries
    // that would inflate beyond what deflate can give, or that claim more bytes than the file
    // has, would cost time and memory without bound.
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
        listed.rawName = QByteArray(zip_get_name(zip.get(), listed.index, ZIP_FL_ENC_RAW));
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
        if (toRead && !toRead->contains(listed.rawName))
            continue;
        const QString problem = readEntry(zip.get(), listed, block);
        if (!problem.isEmpty())
            return damaged(archive, problem);
        readNames.append(listed.name);
    }
    found = byName;
    return {};
}

// The second reader, the zip tool's own test: of the entries named, or of every entry when
// names is empty; count entries must have been tested. A warning (such as bytes after the
// end of the archive) refuses the archive as an error does.
QString toolProblem(const QString& archive, const QStringList& names, qsizetype count) {
    const QString tool = zipTool();
    if (!FileExists(tool))
        throw Failure(53, missingZipToolMessage(tool));
    // "-spd": the names are names, not patterns; "-bb1": a line "T NAME" for each tested.
    QStringList arguments{QStringLiteral("t"),    QStringLiteral("-bsp0"),
                          QStringLiteral("-bb1"), QStringLiteral("-spd"),
                          QStringLiteral("--"),   QDir::toNativeSeparators(archive)};
    arguments += names;
    QByteArray output;
    QByteArray errors;
    const long code = runZipTool(arguments, &output, &errors);
    if (code == kRunTimedOut)
        throw Failure(75,
                      QStringLiteral("壓縮檔檢查逾時(%1秒):").arg(zipTimeoutSeconds()) + archive);
    if (code < 0)
        throw Failure(75, QStringLiteral("壓縮工具程式無法執行:") + tool);
    qsizetype tested = 0;
    bool warned = false;
    for (const QByteArray& line : splitLines(output)) {
        tested += line.startsWith("T ") ? 1 : 0;
        warned = warned || line.startsWith("WARNING");
    }
    if (code != 0 || warned) {
        const QString reason = zipToolReason(errors, output);
        return damaged(archive,
                       QStringLiteral("7za: ") +
                           (reason.isEmpty() ? QStringLiteral("exit code %1").arg(code) : reason));
    }
    if (tested != count)
        return damaged(archive,
                       QStringLiteral("7za tested %1 of %2 entries").arg(tested).arg(count));
    return {};
}

// Carries crc on over the bytes [from, to) of file; false when they cannot be read.
bool carryCrc(QFile& file, quint64 from, quint64 to, quint32& crc) {
    if (from >= to)
        return true;
    if (!file.seek(qint64(from)))
        return false;
    QByteArray block(qsizetype(std::min<quint64>(kBlock * 4, to - from)), Qt::Uninitialized);
    for (quint64 at = from; at < to;) {
        const qint64 read =
            file.read(block.data(), qint64(std::min<quint64>(quint64(block.size()), to - at)));
        if (read <= 0)
            return false;
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(read)));
        at += quint64(read);
        letEventsRun();
    }
    return true;
}

// The layout of archive, or the reason it has none that may be trusted (no entry included).
QString layoutProblem(const QString& archive, QFile& file, ZipLayout& layout) {
    if (!file.open(QIODevice::ReadOnly))
        return damaged(archive, file.errorString());
    const QString problem = readZipLayout(file, layout);
    if (!problem.isEmpty())
        return damaged(archive, problem);
    if (layout.items.isEmpty())
        return QStringLiteral("壓縮檔沒有內容:") + archive;
    return {};
}

// The CRC-32 of the stored bytes of item; false when they cannot be read.
bool storedCrc(QFile& file, const ZipItem& item, quint32& crc) {
    crc = 0;
    return carryCrc(file, item.offset, item.end, crc);
}

// Whether two directory entries say the same of one entry's stored bytes, wherever they lie.
bool sameStored(const ZipItem& a, const ZipItem& b) {
    return a.name == b.name && a.end - a.offset == b.end - b.offset &&
           a.packedSize == b.packedSize && a.size == b.size && a.crc == b.crc &&
           a.method == b.method && a.flags == b.flags;
}

// Puts what was proven of archive into seal: its entries, and its items with the CRC-32 of
// their stored bytes, taken from known where it is there and read otherwise. False when the
// bytes cannot be read.
bool fillSeal(ZipSeal& seal, const QString& archive, QFile& file, const ZipLayout& layout,
              const ZipEntries& entries, const QHash<QByteArray, ZipSeal::Item>& known) {
    seal.entries = entries;
    seal.items.clear();
    for (const ZipItem& item : layout.items) {
        ZipSeal::Item sealed{item, known.value(item.name).storedCrc};
        if (!known.contains(item.name) && !storedCrc(file, item, sealed.storedCrc))
            return false;
        seal.items.insert(item.name, sealed);
    }
    const QFileInfo info(archive);
    seal.fileSize = info.size();
    seal.modified = info.lastModified();
    return true;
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

bool ZipSeal::stillSeals(const QString& path) const {
    const QFileInfo info(path);
    return fileSize >= 0 && info.size() == fileSize && info.lastModified() == modified;
}

QString zipProblem(const QString& archive, const ZipEntries* expected, ZipSeal* seal) {
    const ArchiveCheckTime timing;
    ZipEntries found;
    QStringList read;
    QString problem = libzipProblem(archive, expected, nullptr, found, read);
    QFile file(archive);
    ZipLayout layout;
    if (problem.isEmpty())
        problem = layoutProblem(archive, file, layout);
    if (problem.isEmpty())
        problem = toolProblem(archive, {}, layout.items.size());
    if (problem.isEmpty() && seal && !fillSeal(*seal, archive, file, layout, found, {}))
        return damaged(archive, file.errorString());
    return problem;
}

QString zipProblemAfterAdding(const QString& archive, const ZipSeal& before,
                              const ZipEntries& added, ZipSeal* after) {
    const ArchiveCheckTime timing;
    QFile file(archive);
    ZipLayout layout;
    QString problem = layoutProblem(archive, file, layout);
    if (!problem.isEmpty())
        return problem;
    // The entries checked before are all there, as the directory had them, and their stored
    // bytes are the ones checked, wherever the tool put them.
    const QString changed = QStringLiteral("壓縮檔原有的內容被改動:") + archive;
    QSet<QByteArray> addedNames;
    qsizetype kept = 0;
    for (const ZipItem& item : std::as_const(layout.items)) {
        const auto was = before.items.constFind(item.name);
        if (was == before.items.cend()) {
            addedNames.insert(item.name);
            continue;
        }
        quint32 crc = 0;
        if (!sameStored(was->item, item) || !storedCrc(file, item, crc) || crc != was->storedCrc)
            return changed;
        ++kept;
    }
    if (kept != before.items.size())
        return changed;

    ZipEntries expected = before.entries;
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        expected.insert(it.key(), it.value());
    ZipEntries found;
    QStringList read;
    problem = libzipProblem(archive, &expected, &addedNames, found, read);
    if (problem.isEmpty())
        problem = toolProblem(archive, read, read.size());
    if (problem.isEmpty() && after && !fillSeal(*after, archive, file, layout, found, before.items))
        return damaged(archive, file.errorString());
    return problem;
}
