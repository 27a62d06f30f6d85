/*
 * Pins the exact text that Format, FloatToStr and FloatToStrF produce, and what the reverse
 * conversions and RoundHalfEven accept. Separators and currency layout come from shared settings,
 * so the fixture sets up invariant ones before a test body runs. Some bodies then change these
 * settings in place, and the calls after such a change must follow it. Refused input is expected
 * to raise EConvertError, or to make TryStrToFloat return false. The rounding tests use no
 * settings and stand outside the fixture.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"

#include <cmath>
#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

class FormatTest : public testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so the expectations below can rely on
    // "." for decimals, "," for thousands and "$" whatever the machine's locale is.
    FormatSettingsGuard guard{TFormatSettings::Invariant()};
};

TEST_F(FormatTest, IntegerDirectives)
{
    EXPECT_EQ(Format("%d", 42), "42");
    EXPECT_EQ(Format("[%5d]", 42), "[   42]");
    EXPECT_EQ(Format("[%-5d]", 42), "[42   ]");
    EXPECT_EQ(Format("%.8d", 42), "00000042");
    // For integers the precision is a minimum number of digits and the sign is not counted: -5
    // with .3 becomes -005, four characters.
    EXPECT_EQ(Format("%.3d", -5), "-005");
    EXPECT_EQ(Format("%s%.8d", "StartHTML:", 97), "StartHTML:00000097");
    EXPECT_EQ(Format("%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    // The width of the argument's type decides the result: -1 as a 32-bit int wraps to 2^32-1, as
    // int64_t to 2^64-1. The same holds for %x below.
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%u", int64_t(-1)), "18446744073709551615");
    EXPECT_EQ(Format("%x", 255), "FF");
    EXPECT_EQ(Format("%.4x", 255), "00FF");
    EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%x", int64_t(-1)), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%D|%X", 7, 10), "7|A") << "directive letters are case-insensitive";
    // The star takes the width from the argument list, ahead of the value: 5 is the width, 42 the
    // number.
    EXPECT_EQ(Format("[%*d]", 5, 42), "[   42]");
}

TEST_F(FormatTest, TextDirectivesAndLiterals)
{
    EXPECT_EQ(Format("[%-10s]", "abc"), "[abc       ]");
    // Width counts characters, not UTF-8 bytes: three letters leave seven blanks, though they take
    // six bytes in UTF-8.
    EXPECT_EQ(Format("[%10s]", QStringLiteral("äöü")), "[       äöü]");
    EXPECT_EQ(Format("%.2s", "abc"), "ab");
    EXPECT_EQ(Format("100%% %s", QChar(u'x')), "100% x");
    EXPECT_EQ(Format("no directives"), "no directives");
}

TEST_F(FormatTest, FloatDirectives)
{
    struct Case
    {
        const char *fmt;
        double value;
        const char *expected;
    };
    // Halves round away from zero on the decimal digits, so 2.5 gives 3 and -2.5 gives -3. With %e
    // the precision counts all significant digits: .3 leaves two after the point. %g turns to the
    // exponent form when the whole part has more digits than the precision (1234.5 with .3) or the
    // value is very small (0.00001).
    const Case cases[] = {
        {"%f", 1.0, "1.00"},
        {"%.3f", 2.0 / 3.0, "0.667"},
        {"%.2f", 2.675, "2.68"}, // as written, not as the nearest double (2.67499...)
        {"%.0f", 2.5, "3"},
        {"%.0f", -2.5, "-3"},
        {"%.2f", -0.001, "0.00"}, // no "-0.00"
        {"%.1f", 9.96, "10.0"},
        {"%8.2f", 3.14159, "    3.14"},
        {"%n", 1234567.891, "1,234,567.89"},
        {"%.0n", 999.5, "1,000"},
        {"%n", -1234.5, "-1,234.50"},
        {"%e", 1234.5, "1.23450000000000E+003"},
        {"%.3e", 0.00012345, "1.23E-004"},
        {"%e", 0.0, "0.00000000000000E+000"},
        {"%g", 1234.5, "1234.5"},
        {"%g", 100.0, "100"},
        {"%g", 1e20, "1E20"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1E-5"},
        {"%g", 0.1 + 0.2, "0.3"},
        {"%.3g", 1234.5, "1.23E3"},
        {"%m", 1234.5, "$1,234.50"},
        {"%m", -5.0, "($5.00)"},
        {"%.0m", 7.0, "$7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(QString::fromLatin1(c.fmt), c.value), QString::fromLatin1(c.expected)) << c.fmt;
}

TEST_F(FormatTest, SeparatorsAreReadAtEachCall)
{
    EXPECT_EQ(Format("%.2f", 1.5), "1.50");
    FormatSettings().DecimalSeparator = u',';
    FormatSettings().ThousandSeparator = u'.';
    FormatSettings().CurrencyString = QStringLiteral("€");
    // Layout 3 puts the symbol after the amount with a blank between; 8 below does the same for
    // negative amounts, with a leading minus instead of the parentheses seen with the invariant
    // settings.
    FormatSettings().CurrencyFormat = 3;
    FormatSettings().NegCurrFormat = 8;
    EXPECT_EQ(Format("%.2f", 1.5), "1,50");
    EXPECT_EQ(Format("%n", 1234.5), "1.234,50");
    EXPECT_EQ(Format("%m", 1234.5), "1.234,50 €");
    EXPECT_EQ(Format("%m", -5.0), "-5,00 €");
    EXPECT_EQ(Format("%g", 0.5), "0,5");
}

TEST_F(FormatTest, WrongOrMissingArgumentsRaise)
{
    struct Case
    {
        const char *what;
        // The call is wrapped so that it runs inside the try block below and not while the table
        // is built.
        std::function<QString()> call;
    };
    // Integers and floats are not converted into each other: 1.5 is refused for %d, and 1 for %f.
    const Case cases[] = {
        {"float for %d", [] { return Format("%d", 1.5); }},
        {"integer for %f", [] { return Format("%f", 1); }},
        {"number for %s", [] { return Format("%s", 1); }},
        {"text for %x", [] { return Format("%x", "1"); }},
        {"missing argument", [] { return Format("%d %d", 1); }},
        {"unknown directive", [] { return Format("%y", 1); }},
        {"directive cut off", [] { return Format("abc%5", 1); }},
        {"non-integer width", [] { return Format("%*d", 1.0, 1); }},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            // ADD_FAILURE records the failure and lets the loop go on to the remaining cases,
            // where FAIL would leave the test.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().startsWith("Format '")) << c.what;
            EXPECT_TRUE(e.Message().endsWith("' invalid or incompatible with argument")) << c.what;
        }
    }
}

TEST_F(FormatTest, FloatToStrUsesFifteenDigitsGeneralForm)
{
    // The double sum is 0.30000000000000004; fifteen digits round the tail away.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FloatToStr(123456789012345.0), "123456789012345");
    // 1e15 has sixteen digits before the point, one more than the precision, so it takes the
    // exponent form; the fifteen-digit number above still fits.
    EXPECT_EQ(FloatToStr(1e15), "1E15");
    EXPECT_EQ(FloatToStr(-0.0), "0");
    EXPECT_EQ(FloatToStr(-1.25e-7), "-1.25E-7");
    EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
    FormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(FloatToStr(1.5), "1,5");
}

TEST_F(FormatTest, FixedFormFallsBackToScientificBeyondItsPrecision)
{
    // Precision 4 first rounds 1234.5678 to 1235, then the two decimals are filled with zeros. In
    // the next line six whole digits exceed the precision, so 123456 becomes 1.235E+005.
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 4, 2), "1235.00");
    EXPECT_EQ(FloatToStrF(123456.0, TFloatFormat::ffFixed, 4, 2), "1.235E+005");
}

TEST_F(FormatTest, StrToFloatReadsTheDecimalSeparatorOfTheSettings)
{
    struct Case
    {
        const char *text;
        QChar separator;
        std::optional<double> expected;
    };
    // Blanks around the number are fine and digits on one side of the separator are enough.
    // Thousand separators, hexadecimal, "inf" and values beyond the range of double are refused.
    const Case cases[] = {
        {"1.5", u'.', 1.5},          {"1,5", u'.', std::nullopt}, {"1,5", u',', 1.5},
        {"1.5", u',', std::nullopt}, {" -2.5e3 ", u'.', -2500.0}, {"+.5", u'.', 0.5},
        {"5.", u'.', 5.0},           {"1E-2", u'.', 0.01},        {"1e", u'.', std::nullopt},
        {".", u'.', std::nullopt},   {"", u'.', std::nullopt},    {"1,000", u'.', std::nullopt},
        {"1e400", u'.', std::nullopt}, {"inf", u'.', std::nullopt}, {"0x10", u'.', std::nullopt},
        {"1 2", u'.', std::nullopt},
    };
    for (const Case &c : cases) {
        FormatSettings().DecimalSeparator = c.separator;
        double value = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), value), c.expected.has_value()) << c.text;
        // The output value is checked only on success; what it holds after a failure is left open.
        if (c.expected) {
            EXPECT_DOUBLE_EQ(value, *c.expected) << c.text;
        }
        EXPECT_DOUBLE_EQ(StrToFloatDef(QString::fromLatin1(c.text), -99), c.expected.value_or(-99)) << c.text;
    }
    FormatSettings().DecimalSeparator = u'.';
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // Ties go to the even neighbour, unlike the %f cases above: 2.5 gives 2 here. 4503599627370497
    // is 2^52+1, where doubles have no fractions left, so it must come back unchanged. The last
    // case is exactly the lowest int64_t.
    const std::pair<double, int64_t> cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0},        {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {2.5000001, 3}, {-2.6, -3}, {1e15 + 0.5, 1000000000000000},
        {4503599627370497.0, 4503599627370497}, {-9223372036854775808.0, INT64_MIN},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(RoundHalfEven, UnrepresentableValuesRaise)
{
    EXPECT_THROW(RoundHalfEven(std::nan("")), EConvertError);
    EXPECT_THROW(RoundHalfEven(std::numeric_limits<double>::infinity()), EConvertError);
    // This is 2^63, one more than the largest int64_t, while -2^63 is accepted above: the limits
    // are not symmetric.
    EXPECT_THROW(RoundHalfEven(9223372036854775808.0), EConvertError);
    EXPECT_THROW(RoundHalfEven(-1e19), EConvertError);
}

} // namespace
