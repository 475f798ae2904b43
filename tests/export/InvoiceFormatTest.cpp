/*
 * Checks the fixed-width helpers of the invoice export. PadText pads or cuts text to a width
 * counted in Code Page 950 bytes and never splits a two-byte character. PadZeros puts zeros in
 * front and cuts to the width. invoicePeriod turns a year and month into the Republic year and
 * month, and fails on input it cannot read.
 */
#include "export/InvoiceFile.h"

#include "QStringPrinter.h"
#include "TestSupport.h"
#include "common/Cp950.h"
#include "common/Failure.h"

#include <gtest/gtest.h>

namespace {

TEST(PadText, FillsAndCutsInCodePage950BytesNeverInsideACharacter) {
    struct Case {
        QString value;
        int width;
        QString expected;
    } cases[] = {
        {"01", 10, "01        "},
        {"收銀一", 10, "收銀一    "},        // three characters, six bytes
        {"ABC收銀機一", 10, "ABC收銀機 "}, // 一 would need bytes 10 and 11
        {"ABCD收銀機一", 10, "ABCD收銀機"},
        {"0123456789AB", 10, "0123456789"},
        {"", 3, "   "},
    };
    for (const Case& c : cases) {
        const QString padded = PadText(c.value, c.width);
        EXPECT_EQ(padded, c.expected) << c.value.toStdString();
        // The width holds in bytes, not characters: 收銀一 is three characters but six bytes, so four
        // spaces follow.
        EXPECT_EQ(toCp950(padded).size(), c.width) << c.value.toStdString();
    }
}

TEST(PadZeros, ZerosInFrontAndTheValueCutToTheWidth) {
    EXPECT_EQ(PadZeros(QStringLiteral("300"), 12), QStringLiteral("000000000300"));
    EXPECT_EQ(PadZeros(QStringLiteral("0"), 12), QStringLiteral("000000000000"));
    // The sign counts as a character of the value, so the zeros go in front of it.
    EXPECT_EQ(PadZeros(QStringLiteral("-40"), 6), QStringLiteral("000-40"));
    EXPECT_EQ(PadZeros(QStringLiteral("1234567"), 4), QStringLiteral("1234"));
}

TEST(InvoicePeriod, TheYearOfTheRepublicAndTheMonth) {
    // 2024 is year 113 of the Republic, and 2010 is 99, padded to three digits.
    EXPECT_EQ(invoicePeriod(QStringLiteral("202401")), QStringLiteral("11301"));
    EXPECT_EQ(invoicePeriod(QStringLiteral("201012")), QStringLiteral("09912"));
    EXPECT_THROW(invoicePeriod(QString()), Failure);
    EXPECT_THROW(invoicePeriod(QStringLiteral("ABCD01")), Failure);
}

} // namespace
