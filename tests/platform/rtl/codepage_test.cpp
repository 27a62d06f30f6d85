/*
 * Checks the conversions between QString and bytes in the ANSI code page, the OEM code page 850,
 * UTF-8 and UTF-16. Loops over whole byte ranges show that no byte is lost, and short tables pin
 * single characters, since a round trip alone would also pass with two entries swapped in both
 * directions. The remaining tests cover input without a plain one-to-one answer: unmappable
 * characters, byte order marks that overrule the caller's encoding, and malformed UTF-8, for which
 * Qt's own decoder is the reference.
 */
#include "platform/rtl/codepage.h"

#include "qstring_printer.h"

#include <QSet>
#include <vector>
#include <gtest/gtest.h>

namespace {

QByteArray AllBytes()
{
    QByteArray bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

TEST(CodePage, EveryByteRoundTrips)
{
    const QByteArray bytes = AllBytes();
    EXPECT_EQ(EncodeAnsi(DecodeAnsi(bytes)), bytes);
    EXPECT_EQ(EncodeOem(DecodeOem(bytes)), bytes);
}

TEST(CodePage, KnownCharacters)
{
    // Byte 0x81 has no printable ANSI character and decodes to the control code U+0081. That keeps
    // the mapping reversible, which the round trip over all 256 bytes needs.
    const struct
    {
        unsigned char byte;
        char16_t ansi;
        char16_t oem;
    } cases[] = {
        {0x41, u'A', u'A'},     {0x80, u'€', u'Ç'},   {0x81, 0x0081, u'ü'}, {0x84, u'„', u'ä'},
        {0x9F, u'Ÿ', u'ƒ'},     {0xB0, u'°', u'░'},   {0xC4, u'Ä', u'─'},   {0xD5, u'Õ', u'ı'},
        {0xE1, u'á', u'ß'},     {0xF2, u'ò', u'‗'},   {0xFE, u'þ', u'■'},   {0xFF, u'ÿ', 0x00A0},
    };
    for (const auto &c : cases) {
        const QByteArray b(1, static_cast<char>(c.byte));
        EXPECT_EQ(DecodeAnsi(b), QString(QChar(c.ansi))) << int(c.byte);
        EXPECT_EQ(DecodeOem(b), QString(QChar(c.oem))) << int(c.byte);
    }
}

TEST(CodePage, Cp850HoldsAllOfLatin1UpperHalf)
{
    // Catches a mistyped table entry: each of U+00A0..U+00FF appears exactly once.
    QByteArray upper;
    for (int b = 0x80; b < 0x100; ++b)
        upper.append(static_cast<char>(b));
    const QString decoded = DecodeOem(upper);
    QSet<QChar> seen(decoded.begin(), decoded.end());
    // The set drops duplicates, so 128 means that the 128 upper bytes decode to 128 different
    // characters: the 96 of Latin-1 and 32 others.
    EXPECT_EQ(seen.size(), 128);
    for (char16_t c = 0xA0; c <= 0xFF; ++c)
        EXPECT_TRUE(seen.contains(QChar(c))) << int(c);
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    // The emoji is two UTF-16 units but one character, so it gives one question mark; with the
    // Chinese character before it that makes two.
    EXPECT_EQ(EncodeAnsi(QStringLiteral("a€漢😀b")), QByteArray("a\x80??b"));
    EXPECT_EQ(EncodeOem(QStringLiteral("Ä€")), QByteArray("\x8E?"));
    EXPECT_EQ(EncodeOem(QStringLiteral("x") + QChar(0xD800)), QByteArray("x?")) << "lone surrogate";
}

TEST(CodePage, TextFilesHonourByteOrderMarks)
{
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xC3\xA4", TTextEncoding::Ansi), "ä");
    // The length is given because the text ends in a zero byte, at which the constructor without a
    // length would stop after three bytes.
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE\xE4\x00", 4), TTextEncoding::Oem), "ä");
    EXPECT_EQ(DecodeText(QByteArray("\xFE\xFF\x00\xE4", 4)), "ä");
    EXPECT_EQ(DecodeText("\xE4", TTextEncoding::Ansi), "ä");
    EXPECT_EQ(DecodeText("\x84", TTextEncoding::Oem), "ä");
    EXPECT_EQ(EncodeText("ä", TTextEncoding::Utf16), QByteArray("\xFF\xFE\xE4\x00", 4));
    // EncodeText writes a UTF-16 mark in front, and that mark wins over the Utf8 passed to
    // DecodeText.
    EXPECT_EQ(DecodeText(EncodeText("ä😀", TTextEncoding::Utf16), TTextEncoding::Utf8), "ä😀");
    EXPECT_TRUE(IsValidUtf8("\xC3\xA4"));
    EXPECT_FALSE(IsValidUtf8("\xE4"));
}

// DecodeUtf8 gives what QString::fromUtf8 gives, marks included, and tells
// well-formed bytes from the rest; large texts (made in large pages) too.
TEST(CodePage, Utf8DecodingMatchesQtsAndReportsMalformedBytes)
{
    struct Case
    {
        QByteArray Bytes;
        bool Valid;
    };
    const std::vector<Case> cases{
        {QByteArray(), true},
        {QByteArray(""), true},
        {"abc", true},
        {"\xEF\xBB\xBF" "abc", true},          // a leading mark is dropped
        {"a\xEF\xBB\xBF" "b", true},           // a later one stays
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"x\xE4y", false},                      // a lone ANSI byte
        {"\xC3", false},                        // cut short at the end
        {"\xC0\x80", false},                   // overlong
        {"\xED\xA0\x80", false},              // an encoded surrogate
        {QByteArray("n\0l", 3), true},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unset
        // fails the case.
        bool valid = !c.Valid;
        const QString text = DecodeUtf8(c.Bytes, &valid);
        EXPECT_EQ(text, QString::fromUtf8(c.Bytes)) << c.Bytes.toHex().constData();
        // Qt compares a null and an empty string as equal, so the difference between the first two
        // cases needs its own check.
        EXPECT_EQ(text.isNull(), c.Bytes.isNull()) << c.Bytes.toHex().constData();
        EXPECT_EQ(valid, c.Valid) << c.Bytes.toHex().constData();
    }
    // Large: ASCII (no room left over) and three-byte characters (most of
    // the room given back), with a malformed byte near the end.
    for (const QByteArray &unit : {QByteArray("row,7\r\n"), QByteArray("\xE6\x97\xA5")}) {
        QByteArray big = unit.repeated((qsizetype(10) << 20) / unit.size());
        bool valid = false;
        QString text = DecodeUtf8(big, &valid);
        EXPECT_TRUE(valid);
        EXPECT_EQ(text, QString::fromUtf8(big));
        // The three-byte unit gives 10485759 bytes but only 3495253 characters. A buffer still
        // sized at one character per byte would exceed the limit of 6990506.
        EXPECT_LE(text.capacity(), text.size() * 2);
        // 0xFF occurs nowhere in well-formed UTF-8. Here it replaces the carriage return of the
        // last row, or the middle byte of the last three-byte character.
        big[big.size() - 2] = '\xFF';
        text = DecodeUtf8(big, &valid);
        EXPECT_FALSE(valid);
        EXPECT_EQ(text, QString::fromUtf8(big));
        EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + big, TTextEncoding::Ansi), QString::fromUtf8(big));
    }
}

} // namespace
