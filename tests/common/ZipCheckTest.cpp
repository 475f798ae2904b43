#include "common/ZipCheck.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

void put16(QByteArray& bytes, quint16 value) {
    bytes.append(char(value & 0xFF)).append(char(value >> 8));
}

void put32(QByteArray& bytes, quint32 value) {
    put16(bytes, quint16(value & 0xFFFF));
    put16(bytes, quint16(value >> 16));
}

// A zip archive of one deflated entry, laid out by hand: the data is deflated by zlib at its
// highest level, not by the zip tool, so that its stream is exactly the one meant.
QByteArray oneEntryZip(const QByteArray& name, const QByteArray& content) {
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
    const quint32 crc = quint32(
        crc32(0L, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));

    QByteArray zip;
    put32(zip, 0x04034b50);
    put16(zip, 20); // version needed
    put16(zip, 0);  // flags
    put16(zip, 8);  // deflated
    put32(zip, 0);  // time and date
    put32(zip, crc);
    put32(zip, quint32(packed.size()));
    put32(zip, quint32(content.size()));
    put16(zip, quint16(name.size()));
    put16(zip, 0);
    zip += name + packed;
    const quint32 directory = quint32(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, 20); // made by
    put16(zip, 20); // version needed
    put16(zip, 0);
    put16(zip, 8);
    put32(zip, 0);
    put32(zip, crc);
    put32(zip, quint32(packed.size()));
    put32(zip, quint32(content.size()));
    put16(zip, quint16(name.size()));
    put16(zip, 0); // extra
    put16(zip, 0); // comment
    put16(zip, 0); // disk
    put16(zip, 0); // internal attributes
    put32(zip, 0); // external attributes
    put32(zip, 0); // local header at the start
    zip += name;
    const quint32 directorySize = quint32(zip.size()) - directory;
    put32(zip, 0x06054b50);
    put32(zip, 0); // disks
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, directorySize);
    put32(zip, directory);
    put16(zip, 0);
    return zip;
}

// Letters a-d from a fixed sequence: with this seed and length the deflated stream is used up
// in the very call that fills the reader's second 64 KiB block of output, while zlib still
// holds the last three bytes of a match.
QByteArray lettersOfSeed(quint32 seed, int length) {
    QByteArray bytes(length, Qt::Uninitialized);
    quint32 x = seed;
    for (int i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char('a' + ((x >> 16) & 3));
    }
    return bytes;
}

TEST(ZipCheck, AnEntryWhoseLastBytesWaitInsideZlibIsReadWhole) {
    ScratchFolder folder;
    const QByteArray content = lettersOfSeed(303, 131075);
    const QString archive = folder.file(QStringLiteral("one.zip"));
    writeBytes(archive, oneEntryZip("TXS124050301.txt", content));
    const QString contentFile = folder.file(QStringLiteral("TXS124050301.txt"));
    writeBytes(contentFile, content);

    ZipEntries listed;
    // No zip tool: the archive is in the form the program reads itself.
    EXPECT_EQ(zipProblem(folder.file(QStringLiteral("no-7za")), archive, 10,
                         {{QStringLiteral("TXS124050301.txt"), zipEntryOfFile(contentFile)}},
                         &listed),
              QString());
    EXPECT_EQ(listed.value(QStringLiteral("TXS124050301.txt")).size, 131075);
}

} // namespace
