/*
 * Tests the text helpers behind the transaction records. numberText turns a double into plain
 * decimal text with at most 15 significant digits. readNumber takes the leading number of a text,
 * or 0. dateDigits and twoDigits build the header fields. writeRecord writes one record line in
 * code page 950.
 */
#include "export/TxnFormat.h"

#include "TestSupport.h"
#include "common/TextFile.h"
#include "db/FieldText.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    double value;
    const char* text;
};

// The case 123456789012345678.0 shows the 15-digit limit: the digits past the fifteenth round to
// 123456789012346 and become zeros, with no exponent.
TEST(NumberText, ShortestPlainDecimalOfFifteenDigits) {
    const NumberCase cases[] = {
        {12, "12"},
        {12.5, "12.5"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},         // binary noise beyond 15 digits is dropped
        {99.99999999999999, "100"}, // rounding carries into a new digit
        {1.0 / 3, "0.333333333333333"},
        {-2.75, "-2.75"},
        {0.000001234, "0.000001234"}, // never an exponent
        {1e15, "1000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {1200, "1200"},
        {-0.05, "-0.05"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

struct ReadCase {
    const char* text;
    double value;
};

// An exponent with no digits ("1e") is dropped and leaves 1, and full-width digits are not read as
// a number.
TEST(ReadNumber, LeadingNumberOrZero) {
    const ReadCase cases[] = {
        {"12.5000", 12.5}, {"", 0},       {"abc", 0},  {" -3", -3},   {"12abc", 12},
        {"1e3", 1000},     {"1e", 1},     {".", 0},    {"-.5", -0.5}, {"+7", 7},
        {"-", 0},          {"0.0000", 0}, {"１２", 0},
    };
    for (const ReadCase& c : cases)
        EXPECT_DOUBLE_EQ(readNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(TxnFormat, DatesAndHeaderNumbers) {
    EXPECT_EQ(dateDigits(QDate(2024, 5, 3)), QStringLiteral("20240503"));
    // An invalid date gives an empty text, not zeros.
    EXPECT_EQ(dateDigits(QDate()), QString());
    EXPECT_EQ(twoDigits(1), QStringLiteral("01"));
    EXPECT_EQ(twoDigits(10), QStringLiteral("10"));
    EXPECT_EQ(twoDigits(123), QStringLiteral("123"));
}

TEST(TxnFormat, RecordsAreBig5LinesWithoutMarkOrQuoting) {
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("TXS12405030 1.txt"));
    TextFile file(path);
    writeRecord(file, QStringLiteral("H"),
                {QStringLiteral("雞腿飯"), QStringLiteral("a|b"), QStringLiteral(" "), QString()});
    // é and the emoji have no code page 950 form; € has one.
    writeRecord(file, QStringLiteral("D"),
                {QStringLiteral("1"), QStringLiteral("café€"), QStringLiteral("😀x")});
    file.close();
    // Each field is preceded by "||", so the empty last field ends the line in "||". A field
    // holding "|" is written as it stands. The emoji is a single "?", not one per UTF-16 unit, and
    // there is no byte-order mark.
    const QByteArray expected = QByteArray("H||\xC2\xFB\xBB\x4C\xB6\xBA||a|b|| ||\r\n"
                                           "D||1||caf?\xA3\xE1||?x\r\n");
    EXPECT_EQ(readBytes(path), expected);
}

} // namespace
