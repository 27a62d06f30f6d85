/*
 * Works out a series from two cell texts and hands out its values one at a time. The constructor
 * tries dates, then decimals, then integers, and stores a start and a step for the first kind that
 * matches. Next returns the current value before it advances, so the first call gives the first
 * cell's own value. A failure is final: every later call returns false.
 */
#include "controls/grid/exchange/grid_fill_series.h"

#include "controls/grid/data/grid_date_text.h"
#include "controls/grid/data/grid_sort.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strtoint.h"

namespace gridclip {

namespace {

bool DateOrTime(const QString &text)
{
    return gridtext::LooksLikeDate(text) || text.contains(FormatSettings().TimeSeparator);
}

} // namespace

TFillSeries::TFillSeries(const QString &x, const QString &y, const QString &floatFormat)
{
    if (DateOrTime(x) && DateOrTime(y)) {
        FKind = TSeriesKind::Dates;
        double dx = 0, dy = 0;
        if (!SortStrToDateTime(x, dx) || !SortStrToDateTime(y, dy)) {
            // The kind stays Dates, so the caller sees a series that ends at once rather than
            // texts to repeat.
            FFailed = true;
            return;
        }
        // Each part of the dates apart: a step of exactly one of them keeps
        // the day of the month (or the month and day) as the series goes.
        int yx = 0, mx = 0, ddx = 0, yy = 0, my = 0, ddy = 0;
        DecodeDate(dx, yx, mx, ddx);
        DecodeDate(dy, yy, my, ddy);
        FYears = yy - yx;
        FMonths = my - mx;
        FDays = ddy - ddx;
        FDate = dx;
        FDateStep = dy - dx;
        // The first text alone decides whether values are written as times or as dates.
        FTimeOnly = !x.contains(FormatSettings().DateSeparator);
        return;
    }
    const QChar dec = FormatSettings().DecimalSeparator;
    // One separator is enough: with a point as separator, "1" and "1.5" give a step of 0.5 and go
    // on to 2.
    if (x.contains(dec) || y.contains(dec)) {
        FKind = TSeriesKind::Decimals;
        double fx = 0, fy = 0;
        if (!TryStrToFloat(x, fx) || !TryStrToFloat(y, fy)) {
            FFailed = true;
            return;
        }
        FFloat = fx;
        FFloatStep = fy - fx;
        FFloatFormat = floatFormat;
        return;
    }
    int ix = 0, iy = 0;
    if (TryStrToInt(x, ix) && TryStrToInt(y, iy)) {
        FKind = TSeriesKind::Integers;
        FInt = ix;
        // Widened before subtracting, as the difference of two ints may not fit an int. "5" and
        // "3" give -2, so the values run 5, 3, 1, -1.
        FIntStep = std::int64_t(iy) - ix;
    }
}

bool TFillSeries::Next(QString &value)
{
    if (FFailed || FKind == TSeriesKind::None)
        return false;
    try {
        switch (FKind) {
        case TSeriesKind::Dates:
            value = FTimeOnly ? TimeToStr(FDate) : DateToStr(FDate);
            try {
                FDate = gridtext::AddToDate(FYears, FMonths, FDays, FDate, FDateStep);
            } catch (const Exception &) {
                // A day the next month does not have: this value still goes in.
                FFailed = true;
            }
            return true;
        case TSeriesKind::Decimals:
            value = Format(FFloatFormat, {FFloat});
            FFloat += FFloatStep;
            return true;
        case TSeriesKind::Integers:
            value = QString::number(FInt);
            FInt += FIntStep;
            return true;
        case TSeriesKind::None: break;
        }
    } catch (const Exception &) {
        // Reached when the current value cannot be turned into text; unlike a failed date step,
        // this value is not handed out.
        FFailed = true;
    }
    return false;
}

} // namespace gridclip
