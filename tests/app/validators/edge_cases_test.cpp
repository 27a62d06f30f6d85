// The documented edge cases of the parsers and validators, one table.

#include "app/validators/address_checks.h"
#include "app/validators/decimal_text.h"
#include "app/validators/keyword_readers.h"
#include "platform/rtl/formatsettings.h"

#include <gtest/gtest.h>

#include <QString>
#include <functional>

namespace {

// One row of the table. The call is stored as a function, so the routine runs inside its own test
// and not while the static table is being built.
struct TEdgeCase
{
    // Becomes part of the test name, so it must be unique and made of letters, digits and
    // underscores only.
    const char *Name;
    std::function<QString()> Actual; // the routine's result rendered as text
    const char *Expected;
};

// GoogleTest finds this overload by argument type and prints the row's name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const TEdgeCase &c, std::ostream *os)
{
    *os << c.Name;
}

QString Ip(const QString &text)
{
    uint8_t b[4] = {7, 7, 7, 7};
    const bool invalid = IP_To_Bytes(text, b[0], b[1], b[2], b[3]);
    return QStringLiteral("%1.%2.%3.%4 %5").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]).arg(invalid ? "invalid" : "valid");
}

// Zero is not allowed here, so "0/0" gives 1, where "0/0/1" would pass. The closure keeps only the
// pointer, so the text must outlive it, as a string literal does.
std::function<QString()> Group(const char *text)
{
    return [=] { return QString::number(Check_KNX_Address(QString::fromUtf8(text), true, false)); };
}

// Leaves the zero rule to the row, because "0.0.0" is valid or invalid depending on it alone.
std::function<QString()> Physical(const char *text, bool allowZero)
{
    return [=] { return QString::number(Check_KNX_Address(QString::fromUtf8(text), false, allowZero)); };
}

// Takes a QString, not a literal pointer, so that a row can pass a built text such as 129 digits;
// the closure holds its own copy.
std::function<QString()> Oid(const QString &text)
{
    return [=] { return QString::number(Check_OID(text)); };
}

// Works for any keyword reader, as they share the signature from text to int.
std::function<QString()> Number(int (*reader)(const QString &), const char *text)
{
    return [=] { return QString::number(reader(QString::fromUtf8(text))); };
}

// The regional separator is installed only while the call runs, so rows cannot influence each
// other. The seed of -99 makes sure that the 1 in "1 false" was written by the routine.
std::function<QString()> Float(const char *text, QChar separator, QChar regional)
{
    return [=] {
        TFormatSettings settings = TFormatSettings::Invariant();
        settings.DecimalSeparator = regional;
        FormatSettingsGuard guard(settings);
        float value = -99.0f;
        const bool ok = Text_To_Float(QString::fromUtf8(text), separator, value);
        return QStringLiteral("%1 %2").arg(double(value)).arg(ok ? "true" : "false");
    };
}

// Expected texts must match the rendering of the helper used in the row: a plain code for most,
// bytes plus "valid" or "invalid" for IPv4, and value plus "true" or "false" for floats.
const TEdgeCase Edge_Cases[] = {
    // IPv4 text to bytes
    {"ip_plain", [] { return Ip("192.168.2.205"); }, "192.168.2.205 valid"},
    {"ip_last_part_256", [] { return Ip("10.0.0.256"); }, "10.0.0.0 invalid"},
    {"ip_blank_before_point", [] { return Ip("192.168 .2.205"); }, "192.0.2.205 invalid"},
    {"ip_leading_blank", [] { return Ip(" 192.168.2.205"); }, "192.168.2.205 valid"},
    {"ip_three_parts", [] { return Ip("1.2.3"); }, "1.2.0.3 invalid"},
    {"ip_five_parts", [] { return Ip("1.2.3.4.5"); }, "1.2.3.0 invalid"},

    // KNX group addresses
    {"knx_group_0_0", Group("0/0"), "1"},
    {"knx_group_0_0_0", Group("0/0/0"), "1"},
    {"knx_group_31_2047", Group("31/2047"), "0"},
    {"knx_group_31_7_255", Group("31/7/255"), "0"},
    {"knx_group_1_8_1", Group("1/8/1"), "1"},
    {"knx_group_65535", Group("65535"), "0"},
    {"knx_group_0", Group("0"), "1"},
    {"knx_group_point_and_slash", Group("1.1/1"), "1"},
    // KNX physical addresses
    {"knx_phys_15_15_255", Physical("15.15.255", false), "0"},
    {"knx_phys_0_0_0", Physical("0.0.0", false), "1"},
    {"knx_phys_0_0_0_allow_zero", Physical("0.0.0", true), "0"},
    {"knx_phys_1_16_1", Physical("1.16.1", false), "1"},
    {"knx_phys_point_and_slash", Physical("1.1/1", true), "1"},

    // SNMP object identifiers
    {"oid_valid", Oid("1.3.6.1"), "0"},
    {"oid_leading_point", Oid(".1.3"), "3"},
    {"oid_trailing_point", Oid("1.3."), "4"},
    {"oid_double_point", Oid("1..3"), "5"},
    {"oid_letter", Oid("1.3.a"), "2"},
    {"oid_129_chars", Oid(QString(129, u'1')), "1"},
    {"oid_arc_too_big", Oid("1.4294967296"), "6"},

    // Keyword readers
    {"priority_high", Number(KNX_Priority_From_Text, "High"), "2"},
    {"access_write_lower", Number(Access_From_Text, "write"), "128"},
    {"access_write_mixed", Number(Access_From_Text, "wRiTe"), "128"},
    {"access_number", Number(Access_From_Text, "7"), "7"},
    {"access_x", Number(Access_From_Text, "x"), "0"},
    {"snmp_flags_empty", Number(SNMP_Security_Level_Flags, ""), "-1"},
    {"snmp_flags_blank", Number(SNMP_Security_Level_Flags, "   "), "-1"},

    // Decimal texts
    {"float_comma_with_point_separator", Float("1,5", u'.', u'.'), "1.5 true"},
    {"float_no_number", Float("abc", u'.', u'.'), "1 false"},
};

// Needs no members, since each row carries its own call and expected text.
class EdgeCases : public ::testing::TestWithParam<TEdgeCase>
{
};

TEST_P(EdgeCases, GiveTheDocumentedResult)
{
    const TEdgeCase &c = GetParam();
    // Both sides are compared as std::string, which compares contents and prints readably on
    // failure.
    EXPECT_EQ(c.Actual().toStdString(), std::string(c.Expected));
}

// Turns each row into a separate test, for example
// Validators/EdgeCases.GiveTheDocumentedResult/ip_plain, so one row can be run alone with a
// filter.
INSTANTIATE_TEST_SUITE_P(Validators, EdgeCases, ::testing::ValuesIn(Edge_Cases),
                         [](const ::testing::TestParamInfo<TEdgeCase> &info) { return std::string(info.param.Name); });

} // namespace
