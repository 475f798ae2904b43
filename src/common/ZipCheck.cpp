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

} // namespace

ZipEntry zipEntryOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileAccessFailure(path, file);
    ZipEntry entry;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 16);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            throw Failure(
                57, QStringLiteral("Device I/O error: %1 (%2)").arg(path, file.errorString()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
        entry.size += block.size();
    }
    entry.crc = quint32(crc);
    return entry;
}

QString zipProblem(const QString& tool, const QString& archive, int timeoutSeconds,
                   const ZipEntries& expected, ZipEntries* listed) {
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
    const ZipEntries found = parseListing(output);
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
