#pragma once

// The series a smart paste continues over a one-row or one-column selection,
// from the texts of its first two cells: dates or times, decimal numbers, or
// integers. Without any widget; the regional settings are read when the
// series is made.

#include <QString>

#include <cstdint>

namespace gridclip {

enum class TSeriesKind { None, Dates, Decimals, Integers };

class TFillSeries
{
public:
    // x and y: the texts of the first and the second cell; floatFormat: the
    // grid's format of decimal values.
    TFillSeries(const QString &x, const QString &y, const QString &floatFormat);

    // Which rule the two texts match first (None: the texts repeat instead).
    TSeriesKind Kind() const { return FKind; }
    // The value of the next cell, the first cell's included; false once a
    // conversion failed (the fill then ends, the cells filled so far stay).
    bool Next(QString &value);

private:
    TSeriesKind FKind = TSeriesKind::None;
    bool FFailed = false;
    // Dates and times.
    double FDate = 0, FDateStep = 0;
    int FYears = 0, FMonths = 0, FDays = 0;
    bool FTimeOnly = false;
    // Numbers.
    double FFloat = 0, FFloatStep = 0;
    QString FFloatFormat;
    std::int64_t FInt = 0, FIntStep = 0;
};

} // namespace gridclip
