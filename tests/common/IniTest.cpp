/*
 * Checks ReadIni and WriteIni against scratch files, case by case. Read cases write raw bytes, or
 * no file at all, and compare the string read back. Write cases compare the whole file afterwards
 * and then read the key back through ReadIni, so both functions are checked against each other.
 */
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Ini.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One read case: the bytes written to disk and the value ReadIni must return for section and key.
struct ReadCase {
    const char* name;
    QByteArray content; // null: no file at all
    const char* section;
    const char* key;
    QString expected;
};

// Section and key names match case-insensitively and are trimmed, and so are values. A missing
// file, section or key gives an empty string. Values are decoded from code page 950 and cut to 255
// characters. Both CRLF and bare LF line ends are read.
TEST(Ini, ReadFollowsTheProfileRules) {
    // 300 bytes, so the case can show that only the first 255 survive.
    const QByteArray longValue(300, 'x');
    const ReadCase cases[] = {
        {"exact", "[Param]\r\nOrderDir=D:\\x\r\n", "Param", "OrderDir", "D:\\x"},
        {"section and key in other case", "[PARAM]\r\norderdir=abc\r\n", "param", "ORDERDIR", "abc"},
        {"spaces around name and value", "[ Param ]\r\n  Key  =  v 1  \r\n", "Param", "Key", "v 1"},
        {"missing file", QByteArray(), "Param", "Key", ""},
        {"missing section", "[Other]\r\nKey=1\r\n", "Param", "Key", ""},
        {"missing key", "[Param]\r\nOther=1\r\n", "Param", "Key", ""},
        {"empty value", "[Param]\r\nKey=\r\n", "Param", "Key", ""},
        {"key of another section", "[A]\r\nKey=a\r\n[B]\r\nKey=b\r\n", "B", "Key", "b"},
        {"300-byte value cut at 255", "[Param]\r\nKey=" + longValue + "\r\n", "Param", "Key",
         QString(255, QLatin1Char('x'))},
        {"code page 950 value", "[Param]\r\nCustName=" + toCp950(QStringLiteral("台北總店")) + "\r\n",
         "Param", "CustName", QStringLiteral("台北總店")},
        {"LF line ends", "[Param]\nKey=lf\n", "Param", "Key", "lf"},
    };
    for (const ReadCase& c : cases) {
        ScratchFolder folder;
        const QString file = folder.file(QStringLiteral("t.INI"));
        // A null QByteArray, unlike one holding text, means the file is never created, so ReadIni
        // faces a missing file.
        if (!c.content.isNull())
            writeBytes(file, c.content);
        EXPECT_EQ(ReadIni(file, QString::fromLatin1(c.section), QString::fromLatin1(c.key)),
                  c.expected)
            << c.name;
    }
}

// One write case: the file before, the value written under section and key, and the exact bytes
// expected after.
struct WriteCase {
    const char* name;
    QByteArray before; // null: no file
    const char* section;
    const char* key;
    QString value;
    QByteArray after;
};

// A new key goes after the last key of its section, ahead of any blank line. A replaced key stays
// on its line but takes the caller's spelling ("b=x" replaces "B=2"). A new section is appended
// after a blank line. Comments and other sections are kept byte for byte, and CRLF is used
// throughout.
TEST(Ini, WriteKeepsEveryOtherLine) {
    const WriteCase cases[] = {
        {"creates the file with its section", QByteArray(), "Param", "DataSource", "HOST",
         "[Param]\r\nDataSource=HOST\r\n"},
        {"new key at the end of its section",
         "; top\r\n[Param]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n", "param", "C", "3",
         "; top\r\n[Param]\r\nA=1\r\nC=3\r\n\r\n[Other]\r\nB=2\r\n"},
        {"existing key replaced in place", "[Param]\r\nA=1\r\nB=2\r\nC=3\r\n", "PARAM", "b", "x",
         "[Param]\r\nA=1\r\nb=x\r\nC=3\r\n"},
        {"new section appended", "[Param]\r\nA=1\r\n", "Other", "K", "v",
         "[Param]\r\nA=1\r\n\r\n[Other]\r\nK=v\r\n"},
        {"Chinese value in code page 950", QByteArray(), "Param", "CustName",
         QStringLiteral("桃園店"), "[Param]\r\nCustName=" + toCp950(QStringLiteral("桃園店")) + "\r\n"},
    };
    for (const WriteCase& c : cases) {
        ScratchFolder folder;
        const QString file = folder.file(QStringLiteral("t.INI"));
        if (!c.before.isNull())
            writeBytes(file, c.before);
        WriteIni(file, QString::fromLatin1(c.section), QString::fromLatin1(c.key), c.value);
        EXPECT_EQ(readBytes(file), c.after) << c.name;
        // Reading back what was just written checks that both functions agree on the encoding and
        // on matching.
        EXPECT_EQ(ReadIni(file, QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.value)
            << c.name;
    }
}

// A file created by WriteIni must be readable by its owner and by no group or other user.
TEST(Ini, NewFileIsPrivateToItsOwner) {
    ScratchFolder folder;
    const QString file = folder.file(QStringLiteral("t.INI"));
    WriteIni(file, QStringLiteral("Param"), QStringLiteral("LoginPWD"), QStringLiteral("secret"));
    const QFileDevice::Permissions p = QFile::permissions(file);
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

} // namespace
