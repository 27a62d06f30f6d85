/*
 * Checks the conversion of text to 32-bit and 64-bit integers through three kinds of entry point:
 * one returns a default, one reports success and fills an output, and one throws. A table drives
 * the 32-bit rules, and each row goes through both the default form and the Try form, with an
 * empty optional standing for rejected text. The 64-bit test repeats this scheme around the wider
 * limits. The last two tests cover a NUL inside the text and the message of the exception.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct IntCase
{
    const char16_t *text;
    std::optional<int> expected; // nullopt: the caller's default
};

class StrToIntTable : public testing::TestWithParam<IntCase>
{
};

TEST_P(StrToIntTable, ConvertsOrGivesTheDefault)
{
    const IntCase &c = GetParam();
    // Without a length, fromUtf16 reads up to the terminating zero, so a row cannot carry a NUL
    // inside its text; that case has its own test below.
    const QString text = QString::fromUtf16(c.text);
    // No row expects -777, so getting it back means that the text was rejected.
    constexpr int def = -777;
    EXPECT_EQ(StrToIntDef(text, def), c.expected.value_or(def)) << text.toStdString();
    int value = 12345;
    EXPECT_EQ(TryStrToInt(text, value), c.expected.has_value()) << text.toStdString();
    if (!c.expected) {
        EXPECT_EQ(value, 12345) << "a failed conversion must not touch the output";
    }
}

// The sign decides the limit: magnitude 2147483648 is accepted behind a minus, in decimal or as
// $80000000, and rejected without one. The rows with many nines and many zeros show that the value
// counts, not the number of digits.
INSTANTIATE_TEST_SUITE_P(
    Rule, StrToIntTable,
    testing::Values(
        // The rule's own examples.
        IntCase{u"  -12", -12}, IntCase{u"$1f", 31}, IntCase{u"0X1F", 31}, IntCase{u"x1F", 31},
        IntCase{u"12 ", std::nullopt}, IntCase{u"2147483648", std::nullopt},
        IntCase{u"-2147483648", INT32_MIN}, IntCase{u"", std::nullopt},
        // Signs and prefixes.
        IntCase{u"+5", 5}, IntCase{u"-$1F", -31}, IntCase{u"-0x10", -16}, IntCase{u"+x0a", 10},
        IntCase{u"$", std::nullopt}, IntCase{u"0x", std::nullopt}, IntCase{u"x", std::nullopt},
        IntCase{u"-", std::nullopt}, IntCase{u"+", std::nullopt}, IntCase{u"   ", std::nullopt},
        IntCase{u"$-1", std::nullopt}, IntCase{u"- 1", std::nullopt}, IntCase{u"--1", std::nullopt},
        IntCase{u"00x1", std::nullopt}, IntCase{u"0", 0}, IntCase{u"-0", 0}, IntCase{u"000123", 123},
        // Range: hexadecimal obeys the same signed range as decimal.
        IntCase{u"2147483647", INT32_MAX}, IntCase{u"-2147483649", std::nullopt},
        IntCase{u"$7FFFFFFF", INT32_MAX}, IntCase{u"$FFFFFFFF", std::nullopt},
        IntCase{u"$80000000", std::nullopt}, IntCase{u"-$80000000", INT32_MIN},
        IntCase{u"99999999999999999999999", std::nullopt}, IntCase{u"0000000000000000000042", 42},
        // Anything else inside or after the digits.
        IntCase{u"1 2", std::nullopt}, IntCase{u"12a", std::nullopt}, IntCase{u"$1G", std::nullopt},
        IntCase{u"1.0", std::nullopt}, IntCase{u"\t12", std::nullopt}, IntCase{u"１２", std::nullopt}));

TEST(StrToInt64, UsesTheFull64BitRange)
{
    struct Case
    {
        const char *text;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", std::nullopt},
        {"4294967295", 4294967295LL},
        {"$FFFFFFFF", 4294967295LL},
        {"0x7FFFFFFFFFFFFFFF", INT64_MAX},
        {"$8000000000000000", std::nullopt},
        {"-$8000000000000000", INT64_MIN},
        {"18446744073709551616", std::nullopt}, // 2^64 must not wrap to 0
        {" 10000000000", 10000000000LL},
        {"10000000000 ", std::nullopt},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // No row expects -1, so it can serve as the mark for rejected text.
        EXPECT_EQ(StrToInt64Def(text, -1), c.expected.value_or(-1)) << c.text;
        int64_t value = 0;
        EXPECT_EQ(TryStrToInt64(text, value), c.expected.has_value()) << c.text;
    }
}

TEST(StrToInt, EmbeddedNulIsNotTheEndOfTheText)
{
    // A parser that stopped at the NUL would return 12 here instead of the default.
    const QString text = QStringLiteral("12") + QChar(0) + QStringLiteral("3");
    EXPECT_EQ(StrToIntDef(text, -1), -1);
}

TEST(StrToInt, StrictFormRaisesWithTheText)
{
    EXPECT_EQ(StrToInt(QStringLiteral(" $10")), 16);
    try {
        StrToInt(QStringLiteral("12 "));
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'12 ' is not a valid integer value"));
    }
}

} // namespace
