#include "common/ZipCheck.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <functional>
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

void set16(QByteArray& bytes, qsizetype at, quint16 value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

quint32 crcOf(const QByteArray& bytes) {
    return quint32(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Raw deflate at zlib's highest level, without a zlib header.
QByteArray deflated(const QByteArray& content) {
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

QByteArray localHeader(const Record& r) {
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
QByteArray directoryAndEnd(const QList<Record>& records, quint32 offset) {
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
QByteArray zipOf(const QList<std::pair<QByteArray, QByteArray>>& files, bool deflate = true) {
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

// n stored entries nested in one another: each one's data is everything behind its own local
// header (the headers of the later entries and the payload), every CRC-32 right. Read entry
// by entry, the archive gives n times its own size.
QByteArray nestedZip(int n, const QByteArray& payload) {
    QList<Record> records(n);
    for (int i = 0; i < n; ++i)
        records[i].name = QByteArray("E") + QByteArray::number(i).rightJustified(5, '0');
    // From the last entry to the first: the CRC-32 of entry i is that of header i+1 followed
    // by the data of entry i+1.
    quint32 crc = crcOf(payload);
    quint32 size = quint32(payload.size());
    QByteArray headers;
    QList<QByteArray> headerOf(n);
    for (int i = n - 1; i >= 0; --i) {
        Record& r = records[i];
        r.method = 0;
        r.crc = crc;
        r.packedSize = r.size = size;
        headerOf[i] = localHeader(r);
        const QByteArray& h = headerOf[i];
        crc = quint32(crc32_combine(crcOf(h), crc, z_off_t(size)));
        size += quint32(h.size());
    }
    QByteArray zip;
    for (int i = 0; i < n; ++i) {
        records[i].localOffset = quint32(zip.size());
        zip += headerOf[i];
    }
    zip += payload;
    return zip + directoryAndEnd(records, quint32(zip.size()));
}

// n directory entries, of other names, all over the one stored entry at the start.
QByteArray directoryOverOneEntry(int n, const QByteArray& content) {
    Record first{"A.txt", 0, crcOf(content), quint32(content.size()), quint32(content.size()), 0};
    const QByteArray data = localHeader(first) + content;
    QList<Record> records(n, first);
    for (int i = 1; i < n; ++i)
        records[i].name = QByteArray::number(i).rightJustified(5, '0') + ".txt";
    return data + directoryAndEnd(records, quint32(data.size()));
}

// Offsets in a well-formed archive of zipOf.
qsizetype endRecord(const QByteArray& zip) {
    return zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
}
qsizetype directoryStart(const QByteArray& zip) {
    return zip.indexOf(QByteArray("PK\x01\x02", 4));
}

const QByteArray kFirst = QByteArray("H||S1||雞腿飯||1\r\n").repeated(40);
const QByteArray kSecond = "H||S2\r\n";

QList<std::pair<QByteArray, QByteArray>> twoFiles() {
    return {{"TXS124050301.txt", kFirst}, {"TXS224050301.txt", kSecond}};
}

ZipEntries twoEntries() {
    return {{QStringLiteral("TXS124050301.txt"), {kFirst.size(), crcOf(kFirst)}},
            {QStringLiteral("TXS224050301.txt"), {kSecond.size(), crcOf(kSecond)}}};
}

TEST(ZipCheck, ASoundArchiveGivesItsEntries) {
    ScratchFolder folder;
    const QString archive = folder.file(QStringLiteral("sound.zip"));
    for (const bool deflate : {true, false}) {
        writeBytes(archive, zipOf(twoFiles(), deflate));
        ZipEntries found;
        EXPECT_EQ(zipProblem(archive, nullptr, &found), QString());
        EXPECT_EQ(found, twoEntries());
        const ZipEntries expected = twoEntries();
        EXPECT_EQ(zipProblem(archive, &expected), QString());
    }
}

TEST(ZipCheck, EveryDamagedArchiveIsRefusedWithAReason) {
    ScratchFolder folder;
    const QString archive = folder.file(QStringLiteral("damaged.zip"));
    const ZipEntries expected = twoEntries();
    const QByteArray sound = zipOf(twoFiles());
    const auto spoiled = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = sound;
        change(bytes);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool withExpected; // checked against the two files, or on its own
        const char* reason;
        bool hostile = false; // refused within a second
    } cases[] = {
        {"local header's CRC changed", spoiled([](QByteArray& b) { b[14] = char(b[14] ^ 0xFF); }),
         false, "壓縮檔損壞(Zip archive inconsistent)"},
        {"local header's name changed", spoiled([](QByteArray& b) { b[30] = 'X'; }), false,
         "壓縮檔損壞(Zip archive inconsistent)"},
        {"end record's entries on this disk 0",
         spoiled([](QByteArray& b) { set16(b, endRecord(b) + 8, 0); }), false,
         "壓縮檔損壞(Not a zip archive)"},
        {"end record's count lowered", spoiled([](QByteArray& b) {
             set16(b, endRecord(b) + 8, 1);
             set16(b, endRecord(b) + 10, 1);
         }),
         false, "壓縮檔損壞(Zip archive inconsistent)"},
        {"cut short", sound.left(sound.size() / 2), false, "壓縮檔損壞(Not a zip archive)"},
        {"a byte of deflated data flipped",
         spoiled([](QByteArray& b) { b[30 + 16 + 5] = char(b[30 + 16 + 5] ^ 0xFF); }), false,
         "壓縮檔損壞(TXS124050301.txt: "},
        {"a byte of stored data flipped",
         [&] {
             QByteArray b = zipOf(twoFiles(), false);
             b[directoryStart(b) - 3] = char(b[directoryStart(b) - 3] ^ 0x01);
             return b;
         }(),
         false, "壓縮檔損壞(TXS224050301.txt: CRC error)"},
        {"a name twice, other content",
         zipOf({{"TXS124050301.txt", kFirst}, {"TXS124050301.txt", "other"}}), false,
         "壓縮檔損壞(an entry name stands twice)"},
        {"an extra entry", zipOf(twoFiles() + QList<std::pair<QByteArray, QByteArray>>{{"x", "y"}}),
         true, "壓縮檔多出x:"},
        {"an entry missing", zipOf({twoFiles().first()}), true, "壓縮檔缺少TXS224050301.txt:"},
        {"an entry of other content",
         zipOf({twoFiles().first(), {"TXS224050301.txt", "H||S3\r\n"}}), true,
         "壓縮檔內容不符TXS224050301.txt:"},
        {"not a zip archive", "PK archive bytes", false, "壓縮檔損壞(Not a zip archive)"},
        {"an empty file", QByteArray(), false, "壓縮檔損壞("},
        {"a directory that claims 65,534 entries in 100 bytes", spoiled([](QByteArray& b) {
             set16(b, endRecord(b) + 8, 0xFFFE);
             set16(b, endRecord(b) + 10, 0xFFFE);
         }),
         false, "壓縮檔損壞(", true},
        {"65,534 directory entries over one 4 MB entry",
         directoryOverOneEntry(65534, QByteArray(4 << 20, 'x')), false, "壓縮檔損壞(", true},
        {"3,000 stored entries nested in one another over 256 KiB",
         nestedZip(3000, QByteArray(256 << 10, 'z')), false,
         "壓縮檔損壞(entries claim more than the file's", true},
        {"an entry that claims 4 GB from a few packed bytes",
         [] {
             QByteArray b = zipOf({{"TXS124050301.txt", QByteArray(20000, 'a')}});
             const quint32 huge = 4000000000u;
             for (const qsizetype at : {qsizetype(22), directoryStart(b) + 24}) {
                 set16(b, at, quint16(huge & 0xFFFF));
                 set16(b, at + 2, quint16(huge >> 16));
             }
             return b;
         }(),
         false, "壓縮檔損壞(TXS124050301.txt claims 4000000000 bytes from", true},
        {"64 MiB where the run packed 7 bytes",
         zipOf({twoFiles().first(), {"TXS224050301.txt", QByteArray(64 << 20, '\0')}}), true,
         "壓縮檔內容不符TXS224050301.txt:", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(archive, c.bytes);
        QElapsedTimer clock;
        clock.start();
        ZipEntries found{{QStringLiteral("untouched"), {}}};
        const QString problem = zipProblem(archive, c.withExpected ? &expected : nullptr, &found);
        const qint64 ms = clock.elapsed();
        EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.reason))) << problem.toStdString();
        EXPECT_TRUE(problem.endsWith(u':' + archive)) << problem.toStdString();
        EXPECT_EQ(found.keys(), QStringList{QStringLiteral("untouched")});
        if (c.hostile)
            EXPECT_LT(ms, 1000);
    }
}

// Letters a-d from a fixed sequence: with this seed and length the deflated stream is used up
// in the very call that fills a reader's second 64 KiB block of output, while zlib still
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
    writeBytes(archive, zipOf({{"TXS124050301.txt", content}}));
    const QString contentFile = folder.file(QStringLiteral("TXS124050301.txt"));
    writeBytes(contentFile, content);

    const ZipEntries expected{{QStringLiteral("TXS124050301.txt"), zipEntryOfFile(contentFile)}};
    EXPECT_EQ(zipProblem(archive, &expected), QString());
    EXPECT_EQ(expected.value(QStringLiteral("TXS124050301.txt")).size, 131075);
}

} // namespace
