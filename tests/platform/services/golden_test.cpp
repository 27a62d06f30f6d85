// The golden-compare helpers themselves: their failure text is what a developer
// reads when an output changes, so it must point at the first difference.

#include "support/golden.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

namespace {

// Returns the message of a comparison that has to fail. The check is an EXPECT because an ASSERT
// can only be used in a function returning void.
std::string FailureText(const ::testing::AssertionResult &result)
{
    EXPECT_FALSE(result);
    return result.message();
}

} // namespace

TEST(GoldenCompare, TextReportsLineNumberAndBothLines)
{
    EXPECT_TRUE(TextEquals(QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\r\n")));

    // The second lines differ only in a tab against a blank, so the message must write the tab as
    // \t or both would look alike.
    const std::string changed = FailureText(TextEquals(QStringLiteral("one\ntwo\tx\nthree\n"), QStringLiteral("one\ntwo x\nthree\n")));
    EXPECT_NE(changed.find("line 2"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\"two\\tx\""), std::string::npos) << changed;
    EXPECT_NE(changed.find("\"two x\""), std::string::npos) << changed;

    const std::string lineEnd = FailureText(TextEquals(QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\r\nb\n")));
    EXPECT_NE(lineEnd.find("line 2"), std::string::npos) << lineEnd;
    EXPECT_NE(lineEnd.find("expected CR LF, actual LF"), std::string::npos) << lineEnd;

    // The final break of the second text starts no third line, so "c" is compared with the end of
    // the text.
    const std::string shorter = FailureText(TextEquals(QStringLiteral("a\nb\nc"), QStringLiteral("a\nb\n")));
    EXPECT_NE(shorter.find("line 3"), std::string::npos) << shorter;
    EXPECT_NE(shorter.find("<end of text>"), std::string::npos) << shorter;
}

TEST(GoldenCompare, BytesReportOffsetAndHexWindow)
{
    // Each byte equals its own offset, so a hex value in the message also tells its place: 14 is
    // offset 20, and 0C is offset 12, eight bytes before the difference.
    QByteArray expected(40, '\0');
    for (int i = 0; i < expected.size(); ++i)
        expected[i] = char(i);
    QByteArray actual = expected;
    actual[20] = char(0xAB);
    const std::string text = FailureText(BytesEqual(expected, actual));
    EXPECT_NE(text.find("offset 20 (0x14)"), std::string::npos) << text;
    EXPECT_NE(text.find("[14]"), std::string::npos) << text;
    EXPECT_NE(text.find("[AB]"), std::string::npos) << text;
    EXPECT_NE(text.find(" 0C "), std::string::npos) << text;   // context before the difference

    // All 38 remaining bytes match, so the first difference is the missing byte at offset 38.
    const std::string truncated = FailureText(BytesEqual(expected, expected.left(38)));
    EXPECT_NE(truncated.find("offset 38"), std::string::npos) << truncated;
    EXPECT_NE(truncated.find("<end>"), std::string::npos) << truncated;
}

TEST(GoldenCompare, GoldenFilesAreReadAndNamedOnMismatch)
{
    TTempProgramFolder folder;
    const QString golden = folder.WriteFile(QStringLiteral("expected.txt"), QByteArray("x;y\r\n"));
    EXPECT_TRUE(TextMatchesGoldenFile(golden, QStringLiteral("x;y\r\n")));
    EXPECT_TRUE(BytesMatchGoldenFile(golden, QByteArray("x;y\r\n")));
    const std::string text = FailureText(BytesMatchGoldenFile(golden, QByteArray("x;z\r\n")));
    EXPECT_NE(text.find(golden.toStdString()), std::string::npos) << text;
    // The actual text is empty on purpose: a golden file that cannot be read must not pass for an
    // empty one.
    const std::string missing = FailureText(TextMatchesGoldenFile(folder.FilePath(QStringLiteral("none.txt")), QString()));
    EXPECT_NE(missing.find("none.txt"), std::string::npos) << missing;
}
