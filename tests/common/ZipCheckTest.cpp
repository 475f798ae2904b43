#include "common/ZipCheck.h"
#include "ProgramHome.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "ZipCorpus.h"

#include <QElapsedTimer>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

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

const QByteArray kFirst = QByteArray("H||S1||雞腿飯||1\r\n").repeated(40);
const QByteArray kSecond = "H||S2\r\n";

QList<std::pair<QByteArray, QByteArray>> twoFiles() {
    return {{"TXS124050301.txt", kFirst}, {"TXS224050301.txt", kSecond}};
}

ZipEntries twoEntries() {
    return {{QStringLiteral("TXS124050301.txt"), {kFirst.size(), crcOf(kFirst)}},
            {QStringLiteral("TXS224050301.txt"), {kSecond.size(), crcOf(kSecond)}}};
}

// The zip tool tests every archive too: the real one, in the program folder.
class ZipCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        if (systemZipTool().isEmpty())
            GTEST_SKIP() << "7za is not installed";
        ASSERT_TRUE(linkZipTool(folder.path()));
    }
    ScratchFolder folder;
    ProgramHome home{folder.path()};
};

TEST_F(ZipCheck, ASoundArchiveGivesItsEntries) {
    const QString archive = folder.file(QStringLiteral("sound.zip"));
    for (const bool deflate : {true, false}) {
        writeBytes(archive, zipOf(twoFiles(), deflate));
        ZipSeal seal;
        EXPECT_EQ(zipProblem(archive, nullptr, &seal), QString());
        EXPECT_EQ(seal.entries, twoEntries());
        const ZipEntries expected = twoEntries();
        EXPECT_EQ(zipProblem(archive, &expected), QString());
    }
}

TEST_F(ZipCheck, EveryDamagedArchiveIsRefusedWithAReason) {
    const QString archive = folder.file(QStringLiteral("damaged.zip"));
    const ZipEntries expected = twoEntries();
    const QByteArray sound = zipOf(twoFiles());
    const auto spoiled = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = sound;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool withExpected; // checked against the two files, or on its own
        const char* reason;
        bool hostile = false; // refused within a second
    };
    QList<Case> cases = {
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
    for (const DamagedArchive& d : archivesNoReaderMayTrust())
        cases.append({d.name, d.bytes, false, d.reason});
    for (const auto& c : std::as_const(cases)) {
        SCOPED_TRACE(c.name);
        writeBytes(archive, c.bytes);
        QElapsedTimer clock;
        clock.start();
        ZipSeal seal;
        seal.entries = {{QStringLiteral("untouched"), {}}};
        const QString problem = zipProblem(archive, c.withExpected ? &expected : nullptr, &seal);
        const qint64 ms = clock.elapsed();
        EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.reason))) << problem.toStdString();
        EXPECT_TRUE(problem.endsWith(u':' + archive)) << problem.toStdString();
        EXPECT_EQ(seal.entries.keys(), QStringList{QStringLiteral("untouched")});
        if (c.hostile) {
            EXPECT_LT(ms, 1000);
        }
    }
}

// After the zip tool added a file to a checked archive, only that file is read: the entry
// checked before is proven unchanged by its stored bytes, which its directory entry does not
// show, also where the tool put it in another place (it keeps the entries in name order).
TEST_F(ZipCheck, AfterAddingTheEntriesCheckedBeforeStandAsTheyWere) {
    const QString base = folder.file(QStringLiteral("base.zip"));
    const QString part = base + QStringLiteral(".part");
    const QString file = folder.file(QStringLiteral("TXS124050301.txt"));
    writeBytes(base, archiveBytes(QStringLiteral("TXS324050301.txt"), kFirst));
    writeBytes(file, kFirst + kSecond);
    ZipSeal before;
    ASSERT_EQ(zipProblem(base, nullptr, &before), QString());
    QProcess tool;
    tool.start(systemZipTool(),
               {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"),
                QStringLiteral("-bsp0"), base, file, QStringLiteral("-u-"),
                QStringLiteral("-up1q1r2x2y2z2w2!") + part});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QByteArray made = readBytes(part);
    ASSERT_GT(made.indexOf("TXS324050301.txt"), made.indexOf("TXS124050301.txt"));
    const ZipEntries added{{QStringLiteral("TXS124050301.txt"), zipEntryOfFile(file)}};
    // A byte of the data of the entry of name, its local header found by its name.
    const auto flipped = [&](const QByteArray& name) {
        QByteArray bytes = made;
        const qsizetype header = bytes.indexOf(name) - 30;
        const qsizetype at =
            header + 30 + quint8(bytes[header + 26]) + quint8(bytes[header + 28]) + 2;
        bytes[at] = char(bytes[at] ^ 0xFF);
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"as the tool made it", made, ""},
        {"a byte of the entry checked before changed", flipped("TXS324050301.txt"),
         "壓縮檔原有的內容被改動:"},
        {"a byte of the added entry changed", flipped("TXS124050301.txt"), "壓縮檔損壞("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(part, c.bytes);
        ZipSeal after;
        const QString problem = zipProblemAfterAdding(part, before, added, &after);
        if (*c.reason) {
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.reason))) << problem.toStdString();
        } else {
            EXPECT_EQ(problem, QString());
            EXPECT_EQ(after.entries.keys(), QStringList({QStringLiteral("TXS124050301.txt"),
                                                         QStringLiteral("TXS324050301.txt")}));
            EXPECT_TRUE(after.stillSeals(part));
            // The whole archive, read by both, agrees.
            EXPECT_EQ(zipProblem(part, &after.entries), QString());
        }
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

TEST_F(ZipCheck, AnEntryWhoseLastBytesWaitInsideZlibIsReadWhole) {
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
