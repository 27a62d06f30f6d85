/*
 * Checks the TDateTime functions, where a value counts days from 1899-12-30 and its fraction is
 * the time of day. The fixture fixes the two global inputs, the format settings and the clock, so
 * that texts, Now and two-digit years give the same result on every machine. The tests go from
 * encoding and decoding numbers, through their limits, to formatting and parsing, which depend on
 * the settings; a test may change these further for its own use. The conversion to and from
 * QDateTime needs neither input and runs without the fixture.
 */
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

class DateTimeTest : public testing::Test
{
protected:
    DateTimeTest()
    {
        TFormatSettings s = TFormatSettings::Invariant();
        // The slash is a placeholder for DateSeparator, not a literal character, so with the dot
        // set below 5 March 2024 reads 05.03.2024.
        s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        s.DateSeparator = u'.';
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
        FormatSettings() = s;
        // A leap day with milliseconds, so that a clock reading cut to whole seconds or moved by a
        // day would show.
        SetClock([] { return QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 250)); });
    }
    ~DateTimeTest() override { SetClock(nullptr); }

    // As a member it is constructed before the constructor body changes the settings and destroyed
    // after the destructor body, so it spans all changes a test makes.
    FormatSettingsGuard guard;
};

TEST_F(DateTimeTest, EncodeDateKnownDayNumbers)
{
    const struct
    {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {2000, 1, 1, 36526},
        {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.value, y, m, d);
        // Packs the three parts into one number, 2024-02-29 into 20240229, so that one comparison
        // covers them all.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
    }
}

TEST_F(DateTimeTest, EveryDayOfFourCenturiesRoundTrips)
{
    // Covers leap years, century and 400-year rules and the cycle ends.
    TDateTime start = EncodeDate(1800, 1, 1);
    int y = 1800, m = 1, d = 1;
    // Runs from 1800-01-01 to 2200-12-31, which is 146462 days. The calendar is advanced by hand
    // beside the day number, and the assertions stop at the first day on which they disagree.
    for (TDateTime v = start; y < 2201; v += 1) {
        int dy, dm, dd;
        DecodeDate(v, dy, dm, dd);
        ASSERT_EQ(dy * 10000 + dm * 100 + dd, y * 10000 + m * 100 + d) << v;
        ASSERT_EQ(EncodeDate(y, m, d), v);
        if (++d > DaysInMonth(y, m)) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
}

TEST_F(DateTimeTest, TimeRoundTripsAndNegativeDatesKeepTheirTime)
{
    const TDateTime t = EncodeTime(13, 45, 30, 250);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{h, n, s, ms}), (std::vector<int>{13, 45, 30, 250}));

    // 1899-12-29 06:00 is -1.25: the fraction counts from midnight forwards.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    int y, m, d;
    // The day part is cut towards zero: -1.25 gives day -1, which is 29 December, and a quarter of
    // a day. Rounding down to -2 would give the 28th.
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);

    // A fraction that rounds to a full day must not report hour 24.
    DecodeTime(0.99999999999, h, n, s, ms);
    // The value is 86399999.9991 milliseconds. Rounding would make it 86400000, a full day, so the
    // last millisecond of the day is expected.
    EXPECT_EQ((std::vector<int>{h, n, s, ms}), (std::vector<int>{23, 59, 59, 999}));
}

TEST_F(DateTimeTest, InvalidValuesRaiseConvertError)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
    int y, m, d;
    // The last valid day, 9999-12-31, is 2958465; this value is far beyond it. NaN needs its own
    // case because comparisons with it are false, so a plain range check can let it through.
    EXPECT_THROW(DecodeDate(1e12, y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);

    TDateTime v = 7;
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v)); // 1900 is no leap year
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));  // 2000 is
    EXPECT_FALSE(TryEncodeTime(23, 59, 59, 1000, v));
}

TEST_F(DateTimeTest, ClockCanBeReplaced)
{
    EXPECT_EQ(Date(), EncodeDate(2024, 2, 29));
    // The sum of day and fraction is not exact in floating point. The tolerance of 1e-9 days is
    // about 0.09 milliseconds, still finer than the clock's resolution.
    EXPECT_NEAR(Now(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 250), 1e-9);
    EXPECT_NEAR(Time(), EncodeTime(13, 45, 30, 250), 1e-9);
}

TEST_F(DateTimeTest, TextFormsFollowTheSettings)
{
    const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 10);
    EXPECT_EQ(DateToStr(v), "05.03.2024");
    EXPECT_EQ(TimeToStr(v), "07:08:09");
    EXPECT_EQ(DateTimeToStr(v), "05.03.2024 07:08:09");
    // A value without a fraction is midnight, and the time is then left out of the text.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(FormatDateTime("d/m/yy h:mm:ss.zzz", v), "5.3.24 7:08:09.010") << "mm after h is minutes";
    // On the twelve-hour clock hour 0 is written as 12, and hour 15 in the next case as 03.
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(0, 5, 0, 0)), "12:05 AM");
    EXPECT_EQ(FormatDateTime("hh:nn AM/PM", EncodeTime(15, 5, 0, 0)), "03:05 PM");
    EXPECT_EQ(FormatDateTime("'d' yyyy", v), "d 2024");

    // FormatSettings returns a reference to the settings in use, so the change applies from the
    // next call on.
    FormatSettings().DateSeparator = u'-';
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(DateToStr(v), "2024-03-05");
}

TEST_F(DateTimeTest, StrToDateReadsTheShortDateOrder)
{
    EXPECT_EQ(StrToDate("05.03.2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(" 5 . 3 . 2024 "), EncodeDate(2024, 3, 5));
    // Two-digit years fall in the hundred years that start 50 years before the
    // clock's year (2024): 1974..2073.
    EXPECT_EQ(StrToDate("1.1.74"), EncodeDate(1974, 1, 1));
    // 1973 would lie before the window's first year, 1974, so 73 moves on a century to 2073.
    EXPECT_EQ(StrToDate("1.1.73"), EncodeDate(2073, 1, 1));
    EXPECT_EQ(StrToDate("1.1.0074"), EncodeDate(74, 1, 1)) << "four digits are taken as written";

    FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    FormatSettings().DateSeparator = u'/';
    EXPECT_EQ(StrToDate("12/31/1999"), EncodeDate(1999, 12, 31));

    TDateTime v = 3;
    // With the month first, 31/12/1999 fails for its month 31. The others have an impossible day,
    // too few or too many parts, no digits, a sign or a five-digit year.
    for (const char *bad : {"31/12/1999", "2/30/2024", "1/2", "1/2/3/4", "", "a/b/c", "-1/2/2024",
                            "1/2/20245"})
        EXPECT_FALSE(TryStrToDate(QString::fromLatin1(bad), v)) << bad;
    try {
        StrToDate("2/30/2024");
        // FAIL leaves the test function when no exception came, so a missing error cannot pass
        // unnoticed.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "'2/30/2024' is not a valid date");
    }
}

TEST(DateTimeQt, ConvertsBothWays)
{
    const QDateTime dt(QDate(1850, 6, 1), QTime(18, 0));
    const TDateTime v = DateTimeFromQt(dt);
    // The day is 18109 days before the zero date. By the rule for negative values, 18:00 adds 0.75
    // away from zero and gives -18109.75.
    EXPECT_LT(v, 0);
    EXPECT_EQ(DateTimeToQt(v), dt);
    // A value out of range gives an invalid QDateTime here, whereas DecodeDate raises an error for
    // the same number.
    EXPECT_FALSE(DateTimeToQt(1e12).isValid());
}

} // namespace
