// The sort keys read a text through word and lane scans and a short number
// conversion; each must give exactly what the plain reading of the text
// gives: the same head words, the same separator positions and character
// classes, the same double bit for bit. Every text lies in a block of its
// own exact size, so that a read past its end is caught by the address
// sanitizer.

#include "controls/grid/files/formats/csv/grid_char_scan.h"
#include "controls/grid/core/grid_text.h"

#include "platform/rtl/formatsettings.h"

#include <gtest/gtest.h>

#include <QString>
#include <charconv>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A text copied to a heap block of exactly its length.
struct TExactText
{
    std::unique_ptr<char16_t[]> units;
    std::ptrdiff_t size = 0;
    explicit TExactText(const std::u16string &t)
        : units(new char16_t[t.size() ? t.size() : 1]), size(std::ptrdiff_t(t.size()))
    {
        std::memcpy(units.get(), t.data(), t.size() * sizeof(char16_t));
    }
};

std::u16string ScanUtf16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The head words as the keys first read them: unit by unit.
void ScanHeadWordsByUnit(const std::u16string &t, bool upper, std::uint64_t words[4])
{
    for (std::size_t w = 0; w < 4; ++w) {
        std::uint64_t word = 0;
        for (std::size_t i = w * 4; i < w * 4 + 4; ++i) {
            std::uint32_t u = i < t.size() ? t[i] : 0u;
            if (upper && u >= u'a' && u <= u'z')
                u -= u'a' - u'A';
            word = (word << 16) | u;
        }
        words[w] = word;
    }
}

// Texts of every length up to past two blocks of eight, from units around
// the edges the scans test: the letters' ends, the digits' ends, the number
// characters, the separators, units above U+00FF and from U+8000 on.
std::vector<std::u16string> ScanTexts()
{
    const char16_t units[] = {u'a', u'z', u'`', u'{', u'A', u'Z', u'0', u'9', u'/', u':', u'-', u'+', u'e', u'E',
                              u'.', u',', u' ', u'\0', u'\u00ff', u'\u0100', u'\u0130', u'\u7fff', u'\u8000',
                              u'\uffff', u'\u0660'};
    std::vector<std::u16string> texts;
    std::mt19937 rng(86);
    for (std::size_t n = 0; n <= 40; ++n)
        for (int k = 0; k < 60; ++k) {
            std::u16string t;
            // Now and then mostly digits, so that number texts come up.
            const bool digits = k % 3 == 0;
            for (std::size_t i = 0; i < n; ++i)
                t += digits && rng() % 6 != 0 ? char16_t(u'0' + rng() % 10) : units[rng() % std::size(units)];
            texts.push_back(t);
        }
    // Number texts whose separator stands where the scan's blocks meet or
    // overlap (the eighth unit, the last block read from its end).
    for (const char *t : {"12", "-12", "1.5", "-1.5", "-", ".", "-.", "1.2.3", "1-2", "--1", "+1", "1e3", "1,200",
                          "12/05", "10:30", "12/05 10:30", "123456789012345678901234", "1234567.8", "-123456.7",
                          "123456.78", "1234567.890123", "12345678.9", "1234567.89012345.6"})
        texts.push_back(ScanUtf16(t));
    return texts;
}

TEST(SortKeyScans, HeadWordsAreTheUnitsInOrder)
{
    for (const std::u16string &t : ScanTexts())
        for (bool upper : {false, true}) {
            const TExactText exact(t);
            std::uint64_t scanned[4] = {1, 1, 1, 1}, expected[4];
            gridscan::HeadWords(exact.units.get(), exact.size, upper, scanned);
            ScanHeadWordsByUnit(t, upper, expected);
            for (int w = 0; w < 4; ++w)
                ASSERT_EQ(scanned[w], expected[w])
                    << "word " << w << " of " << QString::fromStdU16String(t).toStdString() << " upper " << upper;
        }
}

// With the usual separators and with regional ones (comma as decimal
// separator, dot between thousands and between the date's fields).
TEST(SortKeyScans, CharClassesAreThoseOfThePlainReading)
{
    struct TSeparators
    {
        char16_t date, time, thousand, decimal;
    };
    const TSeparators cases[] = {{u'/', u':', u',', u'.'}, {u'.', u':', u'.', u','}, {u'-', u'.', u' ', u','}};
    const TFormatSettings saved = FormatSettings();
    for (const TSeparators &sep : cases) {
        FormatSettings().ThousandSeparator = sep.thousand;
        FormatSettings().DecimalSeparator = sep.decimal;
        for (const std::u16string &t : ScanTexts()) {
            const TExactText exact(t);
            const gridscan::TCharClasses c =
                gridscan::CharClasses(exact.units.get(), exact.size, sep.date, sep.time, sep.thousand, sep.decimal);
            const std::string name = QString::fromStdU16String(t).toStdString();
            const std::size_t date = t.find(sep.date), time = t.find(sep.time);
            EXPECT_EQ(c.dateAt, date == std::u16string::npos ? -1 : std::ptrdiff_t(date)) << name;
            EXPECT_EQ(c.timeAt, time == std::u16string::npos ? -1 : std::ptrdiff_t(time)) << name;
            bool numberChars = true, plain = !t.empty(), nonAscii = false;
            int decimals = 0;
            for (std::size_t i = 0; i < t.size(); ++i) {
                const char16_t u = t[i];
                nonAscii |= u >= 0x80;
                const bool digit = u >= u'0' && u <= u'9';
                numberChars &= digit || u == u'-' || u == u'+' || u == u'e' || u == u'E' || u == sep.thousand
                               || u == sep.decimal;
                decimals += u == sep.decimal;
                plain &= digit || u == sep.decimal || (u == u'-' && i == 0);
            }
            EXPECT_EQ(c.numberChars, numberChars) << name;
            EXPECT_EQ(c.nonAscii, nonAscii) << name;
            EXPECT_EQ(c.plainNumber, plain && decimals <= 1 ? decimals : -1) << name;
            // What the sort then takes for ClassifyNumber's answer.
            if (c.plainNumber >= 0) {
                EXPECT_EQ(gridtext::ClassifyNumber(QStringView(t)), c.plainNumber) << name;
            }
        }
    }
    FormatSettings() = saved;
}

// A number character is any of Unicode's number categories, not only the
// ASCII digits: texts of other scripts' digits, superscripts and fractions
// are numbers to ClassifyNumber and stay in NumericPart.
TEST(NumberTexts, NumberCharactersOfEveryScriptCount)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ThousandSeparator = u',';
    FormatSettings().DecimalSeparator = u'.';
    for (QChar c : {QChar(u'7'), QChar(u'\u0663'), QChar(u'\u06f5'), QChar(u'\u0967'), QChar(u'\u00b2'),
                    QChar(u'\u00bd'), QChar(u'\u2167'), QChar(u'\uff15')})
        EXPECT_TRUE(gridtext::IsDigitChar(c)) << int(c.unicode());
    for (QChar c : {QChar(u'a'), QChar(u'-'), QChar(u'.'), QChar(u' '), QChar(u'\u00e9'), QChar(u'\u03a9')})
        EXPECT_FALSE(gridtext::IsDigitChar(c)) << int(c.unicode());
    const struct
    {
        const char16_t *Text;
        int Kind;
    } cases[] = {
        {u"\u0661\u0662\u0663", 0}, {u"-\u0664", 0},      {u"\u0661.\u0665", 1}, {u"\u00b2", 0},
        {u"1\u00bd", 0},            {u"\u0661e\u0663", 5}, {u"\u0661-\u0662", 2}, {u"\u0661a", 2},
        {u"1,\u0662\u0663\u0664", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gridtext::ClassifyNumber(QStringView(c.Text)), c.Kind) << QString::fromUtf16(c.Text).toStdString();
    EXPECT_EQ(gridtext::NumericPart(QStringLiteral("(\u0661\u0662)")), QStringLiteral("-\u0661\u0662"));
    EXPECT_EQ(gridtext::NumericPart(QStringLiteral("x\u00b2")), QStringLiteral("\u00b2"));
    FormatSettings() = saved;
}

// The full conversion the short one stands in for: a leading "+" dropped,
// then the whole text read.
bool ScanFullDecimal(const std::string &t, double &value)
{
    const char *first = t.data(), *last = t.data() + t.size();
    if (first != last && *first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && ptr == last && !t.empty();
}

void ExpectSameDouble(const std::string &t, bool mustTake)
{
    const TExactText exact(ScanUtf16(t));
    double fast = 0, full = 0;
    const bool took = gridscan::PlainDecimal(exact.units.get(), exact.size, fast);
    if (mustTake) {
        EXPECT_TRUE(took) << t;
    }
    if (!took)
        return;
    ASSERT_TRUE(ScanFullDecimal(t, full)) << t;
    EXPECT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << t << ": " << fast << " against " << full;
}

TEST(SortKeyScans, PlainDecimalGivesTheFullConversionsDouble)
{
    // The usual forms, and the edges of what the short conversion takes.
    for (const char *t : {"0", "-0", "+0", "0.0", "-0.00", "12", "0012", "-12", "+7", "123.45", "-123.45", "0.1",
                          "0.3", "2.675", "1.005", "9007199254740992", "900719925474099.2", "4503599627370497",
                          "0.0000000000000000000001", "000000000000000000000012.5", "123456789012.3456",
                          "999999999999999999.9"})
        ExpectSameDouble(t, t != std::string("999999999999999999.9")); // more than 2^53 in its digits
    // Texts it must leave to the full conversion (taking them would be no
    // fault as long as the double is the same, but these it cannot know).
    for (const char *t : {"", "-", "+", ".", "5.", ".5", "-.5", "1e3", "1E-2", " 12", "12 ", "+-1", "-+1", "--1",
                          "1.2.3", "1,200", "9007199254740993", "12345678901234567890", "0.00000000000000000000001",
                          "nan", "inf", "0x10", "1_0"}) {
        const TExactText exact(ScanUtf16(t));
        double v = 42;
        EXPECT_FALSE(gridscan::PlainDecimal(exact.units.get(), exact.size, v)) << t;
        EXPECT_EQ(v, 42) << t;
    }
    // Digits beyond ASCII are no digits here.
    const TExactText arabic(u"\u0661\u0662");
    double v = 0;
    EXPECT_FALSE(gridscan::PlainDecimal(arabic.units.get(), arabic.size, v));

    // Many random ones: up to 19 digits, the point anywhere among them,
    // leading zeros now and then.
    std::mt19937_64 rng(20261213);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + int(rng() % 19);
        std::string t;
        if (rng() % 3 == 0)
            t += rng() % 4 == 0 ? '+' : '-';
        const int point = rng() % 2 ? -1 : 1 + int(rng() % std::uint64_t(digits));
        const int zeros = rng() % 4 == 0 ? int(rng() % 8) : 0;
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                t += '.';
            t += d < zeros ? '0' : char('0' + rng() % 10);
        }
        ExpectSameDouble(t, false);
        if (HasFailure())
            return;
    }
}

} // namespace
