/*
 * Pins down string helpers for trimming, ASCII-only case mapping, and searching and copying with
 * positions that start at 1, where 0 means not found.
 */
#include "platform/rtl/strutils.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

TEST(StrUtils, TrimRemovesBlanksAndControlCharacters)
{
    const QString s = QStringLiteral("\t a b \r\n") + QChar(0);
    EXPECT_EQ(Trim(s), "a b");
    EXPECT_EQ(TrimLeft(s), QStringLiteral("a b \r\n") + QChar(0));
    EXPECT_EQ(TrimRight(s), "\t a b");
    // U+00A0 lies above the blank (U+0020), so trimming leaves it alone.
    EXPECT_EQ(Trim(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0")) << "only up to the blank";
    EXPECT_EQ(Trim("   "), "");
}

TEST(StrUtils, AsciiCaseMappingKeepsOtherLetters)
{
    EXPECT_EQ(AsciiUpperCase("abz ä ß"), "ABZ ä ß");
    EXPECT_EQ(AsciiLowerCase("ABZ Ä"), "abz Ä");
    EXPECT_TRUE(SameText("Grüße", "GRÜßE"));
    EXPECT_FALSE(SameText("a", "b"));
}

TEST(StrUtils, OneBasedPositionsAndClippedCopies)
{
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(PosEx("b", "abcb", 3), 4);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    // Starts 0 and 4 both lie outside the three characters, so nothing is found.
    EXPECT_EQ(PosEx("a", "abc", 0), 0);
    EXPECT_EQ(PosEx("a", "abc", 4), 0);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    // Index 0 acts like 1 and the count stays 2, giving "ab" and not "a".
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
}

} // namespace
