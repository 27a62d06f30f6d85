/*
 * Covers the conversion of decimal text to a 32-bit float and the choice of the decimal separator.
 * Both depend on the global format settings, so each test installs its own through a scoped guard
 * before calling the routine. The separator passed by the caller and the regional one are varied
 * separately, since conversion works only when they agree.
 */
#include "app/validators/decimal_text.h"

#include "platform/rtl/formatsettings.h"

#include <gtest/gtest.h>

namespace {

TFormatSettings With_Decimal_Separator(QChar separator)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = separator;
    // Keeps the thousand separator different from a decimal comma.
    if (separator == u',')
        settings.ThousandSeparator = u'.';
    return settings;
}

struct TFloatResult
{
    bool Ok;
    float Value;
};

TFloatResult Read(const char *text, QChar separator)
{
    // -42 is no expected result, so an output that was left unwritten would be noticed.
    float value = -42.0f;
    const bool ok = Text_To_Float(QString::fromUtf8(text), separator, value);
    return {ok, value};
}

TEST(TextToFloat, EitherSeparatorIsReadWhenTheCallerPassesTheRegionalOne)
{
    struct TCase
    {
        const char *Text;
        float Expected;
    };
    {
        // The block ends this guard before the next one installs the comma settings.
        FormatSettingsGuard guard(With_Decimal_Separator(u'.'));
        for (const TCase c : {TCase{"2.25", 2.25f}, TCase{"2,25", 2.25f}, TCase{" -2,25e1 ", -22.5f}}) {
            const TFloatResult r = Read(c.Text, u'.');
            EXPECT_TRUE(r.Ok) << c.Text;
            EXPECT_FLOAT_EQ(r.Value, c.Expected) << c.Text;
        }
    }
    {
        FormatSettingsGuard guard(With_Decimal_Separator(u','));
        for (const char *text : {"2.25", "2,25"}) {
            const TFloatResult r = Read(text, u',');
            EXPECT_TRUE(r.Ok) << text;
            EXPECT_FLOAT_EQ(r.Value, 2.25f) << text;
        }
    }
}

TEST(TextToFloat, ASeparatorOtherThanTheRegionalOneDoesNotConvert)
{
    // The text is read with the regional separator whatever the caller passed:
    // with "," regional and "." passed, "1,5" becomes "1.5", which is no number here.
    FormatSettingsGuard guard(With_Decimal_Separator(u','));
    const TFloatResult r = Read("1,5", u'.');
    EXPECT_FALSE(r.Ok);
    // The output is overwritten with 1 on failure, so 1.0 here is the fallback and not a half-read
    // "1,5".
    EXPECT_EQ(r.Value, 1.0f);
}

TEST(TextToFloat, FailuresGiveOneAndFalse)
{
    FormatSettingsGuard guard(With_Decimal_Separator(u'.'));
    // 1e39 is a valid number but exceeds the float maximum of about 3.4e38. "1,000.5" shows that
    // thousand separators are not accepted.
    for (const char *text : {"", "1.2.3", "1,000.5", "12abc", "1e39", "-1e39", "nan", "inf"}) {
        const TFloatResult r = Read(text, u'.');
        EXPECT_FALSE(r.Ok) << text;
        EXPECT_EQ(r.Value, 1.0f) << text;
    }
    // The largest and the smallest magnitudes a 32-bit float holds still convert.
    EXPECT_TRUE(Read("3.4e38", u'.').Ok);
    // Too small is not an error, unlike too large: 1e-50 underflows to 0 and still reports
    // success.
    const TFloatResult tiny = Read("1e-50", u'.');
    EXPECT_TRUE(tiny.Ok);
    EXPECT_EQ(tiny.Value, 0.0f);
}

TEST(DecimalSeparator, PointOrCommaElseComma)
{
    struct TCase
    {
        QChar Regional;
        QChar Expected;
    };
    // U+066B is a decimal separator too, yet anything other than a point or comma falls back to
    // the comma.
    for (const TCase c : {TCase{u'.', u'.'}, TCase{u',', u','}, TCase{u'\u066B', u','}, TCase{QChar(), u','}}) {
        FormatSettingsGuard guard(With_Decimal_Separator(c.Regional));
        EXPECT_EQ(Get_Decimal_Separator(), c.Expected) << "regional U+" << std::hex << int(c.Regional.unicode());
    }
}

} // namespace
