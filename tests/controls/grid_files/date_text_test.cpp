// Dates and numbers read out of cell texts.

#include "controls/grid/data/grid_date_text.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"

#include <gtest/gtest.h>

using namespace gridtext;

namespace {

// Regional settings for one test, restored afterwards.
class DateText : public ::testing::Test
{
protected:
    void SetUp() override { Saved = FormatSettings(); }
    void TearDown() override { FormatSettings() = Saved; }
    // The tests write through FormatSettings(), which hands out shared settings, so this copy has
    // to be taken before the test body. TearDown runs even after a failed ASSERT, so later tests
    // don't inherit the changes.
    TFormatSettings Saved;
};

TEST_F(DateText, ShortDates)
{
    EXPECT_EQ(ParseDateMDY(QStringLiteral("12/31/99")), EncodeDate(1999, 12, 31));
    EXPECT_EQ(ParseDateDMY(QStringLiteral("31.12.03")), EncodeDate(2003, 12, 31));
    // Two neighbouring years pin the century split: 25 is read as 2025, 26 as 1926.
    EXPECT_EQ(ParseDateDMY(QStringLiteral("1-2-25")), EncodeDate(2025, 2, 1));
    EXPECT_EQ(ParseDateDMY(QStringLiteral("1-2-26")), EncodeDate(1926, 2, 1));
    // Text without three numeric parts gives 0, without an exception.
    EXPECT_EQ(ParseDateMDY(QStringLiteral("no date")), 0);
    EXPECT_EQ(ParseDateMDY(QStringLiteral("1/2")), 0);
    EXPECT_EQ(ParseDateMDY(QStringLiteral("a/2/3")), 0);
    // Three numbers that name no real day throw instead of giving 0: April has 30 days.
    EXPECT_THROW(ParseDateDMY(QStringLiteral("31/4/20")), EConvertError);
}

TEST_F(DateText, LocaleDates)
{
    FormatSettings().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    FormatSettings().DateSeparator = u'.';
    FormatSettings().TimeSeparator = u':';
    TDateTime v = 0;
    ASSERT_TRUE(ParseLocaleDateTime(QStringLiteral("24.12.2026"), v));
    EXPECT_EQ(v, EncodeDate(2026, 12, 24));
    ASSERT_TRUE(ParseLocaleDateTime(QStringLiteral("24.12.2026 13:45:30"), v));
    // The day is the whole part and the time the fraction, here 49530 of 86400 seconds, about
    // 0.5733.
    EXPECT_DOUBLE_EQ(v, EncodeDate(2026, 12, 24) + EncodeTime(13, 45, 30, 0));
    // Each text breaks one rule, and the answer is false even for 31.4.2026, where ParseDateDMY
    // throws.
    for (const char *bad : {"24.12", "32.1.2026", "1.13.2026", "31.4.2026", "1.1.0", "1.1.2026 24:00",
                            "1.1.2026 10:60", "1.1.2026 1030", "x.1.2026"})
        EXPECT_FALSE(ParseLocaleDateTime(QString::fromLatin1(bad), v)) << bad;
    // The order of the parts follows ShortDateFormat, so year first now reads correctly.
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    FormatSettings().DateSeparator = u'/';
    ASSERT_TRUE(ParseLocaleDateTime(QStringLiteral("2026/12/24"), v));
    EXPECT_EQ(v, EncodeDate(2026, 12, 24));
    EXPECT_TRUE(LooksLikeDate(QStringLiteral("1/2/3")));
    EXPECT_FALSE(LooksLikeDate(QStringLiteral("/2/3")));
    EXPECT_FALSE(LooksLikeDate(QStringLiteral("1//3")));
}

TEST_F(DateText, DateSteps)
{
    const TDateTime d = EncodeDate(2024, 1, 31);
    EXPECT_EQ(AddToDate(0, 0, 3, d, 0), d + 3);
    EXPECT_EQ(AddToDate(1, 0, 0, EncodeDate(2024, 3, 1), 0), EncodeDate(2025, 3, 1));
    EXPECT_EQ(AddToDate(0, 1, 0, EncodeDate(2024, 12, 15), 0), EncodeDate(2025, 1, 15));
    EXPECT_EQ(AddToDate(0, -1, 0, EncodeDate(2024, 1, 15), 0), EncodeDate(2023, 12, 15));
    // A nonzero last argument is added as days and the year and month steps are ignored.
    EXPECT_EQ(AddToDate(1, 1, 0, d, 7), d + 7);
    EXPECT_EQ(AddToDate(0, 0, 0, d, 2), d + 2);
    EXPECT_EQ(AddToDate(0, 2, 0, d, 0), EncodeDate(2024, 3, 31));
    EXPECT_THROW(AddToDate(0, 3, 0, d, 0), EConvertError); // 31 April
    // Month 1 + 13 = 14 carries into month 2 of 2025; below, 1 + 25 = 26 would still be 14 after
    // one carry.
    EXPECT_EQ(AddToDate(0, 13, 0, EncodeDate(2024, 1, 15), 0), EncodeDate(2025, 2, 15));
    EXPECT_THROW(AddToDate(0, 25, 0, EncodeDate(2024, 1, 15), 0), EConvertError); // one year boundary only
    // 2025 has no 29 February, and the day is not moved to the 28th.
    EXPECT_THROW(AddToDate(1, 0, 0, EncodeDate(2024, 2, 29), 0), EConvertError);
}

TEST_F(DateText, NumbersAndLimits)
{
    FormatSettings().ThousandSeparator = u'.';
    FormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(CanonicalNumberText(QStringLiteral("1.234,50 €")), QStringLiteral("1234.50 €"));
    EXPECT_EQ(LimitValue(5, 10, 20), 10);
    EXPECT_EQ(LimitValue(25, 10, 20), 20);
    EXPECT_EQ(LimitValue(5, 0, 20), 5);
    // An upper bound below the lower one, or equal to it, limits nothing: 50 and 7 come back
    // unchanged.
    EXPECT_EQ(LimitValue(50, 10, 0), 50);
    EXPECT_EQ(LimitValue(7, 3, 3), 7);
    EXPECT_EQ(IntMax(-2, 3), 3);
    EXPECT_EQ(IntMin(-2, 3), -2);
}

} // namespace
