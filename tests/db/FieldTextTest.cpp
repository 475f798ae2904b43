/*
 * Pins how numbers become text. numberText writes a double in plain decimal at fifteen significant
 * digits, and plainNumberText rewrites a driver's decimal string in the same plain form.
 */
#include "db/FieldText.h"

#include <gtest/gtest.h>

namespace {

// 0.1 + 0.2 rounds to 0.3 at fifteen digits, 123456789012345678 keeps fifteen digits and pads with
// zeros, and negative zero prints as 0.
TEST(NumberText, FifteenDigitsPlainDecimal) {
    struct Case {
        double value;
        QString expected;
    } cases[] = {
        {12, "12"},
        {12.5, "12.5"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {-2.5e-7, "-0.00000025"},
        {94.5, "94.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberText(c.value), c.expected) << c.value;
}

// Trailing zeros and a bare point are dropped, leading zeros and + are removed, exponents are
// expanded, and text that is not a number comes back unchanged.
TEST(PlainNumberText, TrimsTheDriversDecimalText) {
    struct Case {
        QString text, expected;
    } cases[] = {
        {"12.5000", "12.5"},
        {"100.0000", "100"},
        {"-3.2500", "-3.25"},
        {"0.0000", "0"},
        {"-0.0000", "0"},
        {"007.50", "7.5"},
        {".5", "0.5"},
        {"+3", "3"},
        {"12.", "12"},
        {"1e+20", "100000000000000000000"},
        {"abc", "abc"},
        {"", ""},
        {"12345678901.1234", "12345678901.1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainNumberText(c.text), c.expected) << c.text.toStdString();
}

} // namespace
