/*
 * Pins down how IPv4 text, KNX addresses and SNMP object identifiers are checked, down to the
 * exact result code. The IPv4 tests go through a helper that bundles the four output bytes with
 * the returned flag, while the others compare return codes directly. For every checker here a zero
 * or false result means valid, so true from IP_To_Bytes is a failure. No state is shared between
 * the tests, so their order does not matter.
 */
#include "app/validators/address_checks.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct TBytes
{
    std::array<uint8_t, 4> Bytes{};
    // Holds the return value of IP_To_Bytes as it stands: true means the text was rejected.
    bool Invalid = false;
};

// Seeds the bytes with 9 by default, so a byte the parser never wrote would show up as 9 instead
// of passing for a zeroed one.
TBytes Parse(const QString &text, std::array<uint8_t, 4> start = {9, 9, 9, 9})
{
    TBytes r;
    r.Bytes = start;
    r.Invalid = IP_To_Bytes(text, r.Bytes[0], r.Bytes[1], r.Bytes[2], r.Bytes[3]);
    return r;
}

TEST(IPToBytes, EmptyTextIsInvalidAndLeavesTheBytesAlone)
{
    const TBytes r = Parse(QString(), {1, 2, 3, 4});
    EXPECT_TRUE(r.Invalid);
    EXPECT_EQ(r.Bytes, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST(IPToBytes, EveryBadPartIsZeroedAndTheGoodOnesAreKept)
{
    // 300 and -1 are outside 0 to 255 and x is no number, so those three bytes become 0 while the
    // 1 is kept.
    const TBytes r = Parse(QStringLiteral("300.1.-1.x"));
    EXPECT_TRUE(r.Invalid);
    EXPECT_EQ(r.Bytes, (std::array<uint8_t, 4>{0, 1, 0, 0}));

    // A part with nothing in it is not a number.
    const TBytes empty = Parse(QStringLiteral("1..3.4"));
    EXPECT_TRUE(empty.Invalid);
    EXPECT_EQ(empty.Bytes, (std::array<uint8_t, 4>{1, 0, 3, 4}));
}

TEST(IPToBytes, PartsFollowTheIntegerRule)
{
    // Hexadecimal prefixes and a sign are part of the one integer rule, so the
    // table and the image read the same bytes from the same text.
    const TBytes hex = Parse(QStringLiteral("0x0A.+1.$2.x3"));
    EXPECT_FALSE(hex.Invalid);
    EXPECT_EQ(hex.Bytes, (std::array<uint8_t, 4>{10, 1, 2, 3}));

    const TBytes bounds = Parse(QStringLiteral("0.0.255.255"));
    EXPECT_FALSE(bounds.Invalid);
    EXPECT_EQ(bounds.Bytes, (std::array<uint8_t, 4>{0, 0, 255, 255}));

    // Blanks are accepted before a number but not after it, so "4 " fails and only the last byte
    // is zeroed.
    const TBytes trailingBlank = Parse(QStringLiteral("1.2.3.4 "));
    EXPECT_TRUE(trailingBlank.Invalid);
    EXPECT_EQ(trailingBlank.Bytes, (std::array<uint8_t, 4>{1, 2, 3, 0}));
}

TEST(KNXAddress, GroupAddressRangesAndForms)
{
    struct TCase
    {
        const char *Text;
        int Expected;
    };
    // The main part ends at 31 and the second of two parts at 2047. Blanks around a slash are
    // tolerated, although a lone "5 " is rejected.
    const TCase cases[] = {
        {"1", 0},          {"65536", 1},       {"-1", 1},        {" 5", 0},        {"5 ", 1},
        {"$FFFF", 0},      {"0/1", 0},         {"32/0", 1},      {"0/2048", 1},    {" 3 / 4 ", 0},
        {"0/0/1", 0},      {"32/0/1", 1},      {"0/0/256", 1},   {" 1 / 2 / 3 ", 0}, {"1/2/3/4", 1},
        {"a/1", 1},        {"1/", 1},          {"/1", 1},        {"", 1},          {"1/1/", 1},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Check_KNX_Address(QString::fromUtf8(c.Text), true, true), c.Expected) << c.Text;
}

TEST(KNXAddress, PhysicalAddressRangesAndForms)
{
    struct TCase
    {
        const char *Text;
        bool AllowZero;
        int Expected;
    };
    // Allowing zero does not rescue a plain "0"; a single number must lie in 1 to 65535.
    const TCase cases[] = {
        {"1", false, 0},           {"65535", false, 0},     {"0", true, 1},         {"65536", true, 1},
        {"16.0.1", false, 1},      {"0.0.256", false, 1},   {" 1 . 2 . 3 ", false, 0}, {"1.1.1.1", false, 1},
        {"1.1.", false, 1},        {"", true, 1},           {"1/1", false, 1},
        // Two parts are no address form, whatever their values.
        {"255.255", false, 1},     {"17.1", false, 1},      {"1.1", true, 1},       {"256.1", false, 1},
        {"99999.99", false, 1},    {"0.0", false, 1},       {"0.0", true, 1},       {"a.1", true, 1},
        {"-1.1", true, 1},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(Check_KNX_Address(QString::fromUtf8(c.Text), false, c.AllowZero), c.Expected)
            << c.Text << " allow_zero=" << c.AllowZero;
    }
}

TEST(KNXAddress, GroupAddressIsRecognisedByTheMissingPoint)
{
    EXPECT_TRUE(Is_Group_Address(QStringLiteral("1/2/3")));
    EXPECT_TRUE(Is_Group_Address(QStringLiteral("4711")));
    EXPECT_TRUE(Is_Group_Address(QString()));
    EXPECT_FALSE(Is_Group_Address(QStringLiteral("1.1.1")));
    // One point is enough to rule out a group address, even with a slash before it.
    EXPECT_FALSE(Is_Group_Address(QStringLiteral("1/1.1")));
}

TEST(CheckOID, EmptyIdentifierIsInvalid)
{
    EXPECT_EQ(Check_OID(QString()), 6);
}

TEST(CheckOID, LimitsAndTheOrderOfTheChecks)
{
    // 4294967295 is the largest unsigned 32-bit value and still a legal arc.
    EXPECT_EQ(Check_OID(QStringLiteral("1.4294967295")), 0);
    EXPECT_EQ(Check_OID(QStringLiteral("0")), 0);
    EXPECT_EQ(Check_OID(QStringLiteral("1.3.99999999999999999999999")), 6); // beyond 64 bits too
    // 63 pairs of "1." give 126 characters, and "12" makes 128.
    const QString longest = QStringLiteral("1.").repeated(63) + QStringLiteral("12"); // 128 characters
    EXPECT_EQ(Check_OID(longest), 0);
    // The last arc would become 123, which is a fine number, so only the length of 129 can cause
    // code 1.
    EXPECT_EQ(Check_OID(longest + u'3'), 1);

    // Length is checked before the characters, characters before the points.
    EXPECT_EQ(Check_OID(QString(129, u'a')), 1);
    // Each text here breaks several rules at once, so the code shows which check ran first. This
    // one has a leading point, a blank and a trailing point, and the blank wins with 2.
    EXPECT_EQ(Check_OID(QStringLiteral(".1 .")), 2);
    EXPECT_EQ(Check_OID(QStringLiteral(".1..")), 3);
    EXPECT_EQ(Check_OID(QStringLiteral("1..")), 4);
    // The double point is reported as 5 before the oversized arc could give 6.
    EXPECT_EQ(Check_OID(QStringLiteral("1..99999999999")), 5);
    // No sign or hexadecimal prefix ever gets past the character check.
    EXPECT_EQ(Check_OID(QStringLiteral("1.-3")), 2);
    EXPECT_EQ(Check_OID(QStringLiteral("1.x3")), 2);
    EXPECT_EQ(Check_OID(QStringLiteral("\u0661.3")), 2); // an Arabic-Indic digit is not a digit here
}

} // namespace
