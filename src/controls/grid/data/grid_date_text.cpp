/*
 * Turns cell text into dates and canonical numbers, and steps dates and limits integers for the
 * grid. The locale-driven functions fetch the format settings afresh on each call, so a changed
 * separator or date order applies at once and no state is kept between calls. Date parsing cuts
 * the text at its separators, passes each piece through one shared integer check, and then leaves
 * the calendar rules to the platform's encode routines. The locale parser reports failure through
 * its result, while the fixed-order parsers return 0 for a wrong shape and let the encoder raise
 * for an impossible date.
 */
#include "controls/grid/data/grid_date_text.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/strtoint.h"

namespace gridtext {

namespace {

// An integer field the platform's Val accepts (leading blanks, sign, decimal
// or "$"/"0x" hexadecimal); anything else makes the field invalid.
bool Field(const QString &text, int &value) { return TryStrToInt(text, value); }

} // namespace

QString CanonicalNumberText(const QString &text)
{
    const TFormatSettings &fs = FormatSettings();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Tested before the decimal separator, so a character serving as both is dropped. With "."
        // for thousands and "," for decimals, "1.234,5" becomes "1234.5".
        if (c == fs.ThousandSeparator)
            continue;
        out += c == fs.DecimalSeparator ? QChar(u'.') : c;
    }
    return out;
}

bool ParseLocaleDateTime(const QString &text, TDateTime &value)
{
    const TFormatSettings &fs = FormatSettings();
    const QString format = fs.ShortDateFormat.toUpper();
    const qsizetype pd = format.indexOf(u'D'), pm = format.indexOf(u'M'), py = format.indexOf(u'Y');
    const QChar sep = fs.DateSeparator;
    QString rest = text;
    qsizetype at = rest.indexOf(sep);
    if (at < 0)
        return false;
    const QString f1 = rest.left(at);
    rest.remove(0, at + 1);
    at = rest.indexOf(sep);
    if (at < 0)
        return false;
    const QString f2 = rest.left(at);
    // Trimming first keeps a blank after the second separator from being taken for the one that
    // divides date and time.
    rest = rest.mid(at + 1).trimmed();
    QString f3 = rest, timePart;
    if (const qsizetype blank = rest.indexOf(u' '); blank >= 0) {
        f3 = rest.left(blank);
        timePart = rest.mid(blank);
    }
    // The fields in the order the format names them.
    struct
    {
        qsizetype Pos;
        int *Target;
    } order[3];
    int day = 0, month = 0, year = 0;
    order[0] = {pd, &day};
    order[1] = {pm, &month};
    order[2] = {py, &year};
    // Sorting by position pairs each field with its part: for "yyyy-mm-dd" the positions are 0, 5
    // and 8, so the first field goes to year, the second to month, the third to day.
    std::sort(std::begin(order), std::end(order), [](const auto &a, const auto &b) { return a.Pos < b.Pos; });
    const QString fields[3] = {f1, f2, f3};
    for (int i = 0; i < 3; ++i)
        if (!Field(fields[i], *order[i].Target))
            return false;
    if (day > 31 || month > 12)
        return false;
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;
    // Set before the time is read, so a bad time returns false with the date already stored in
    // value.
    value = date;
    if (timePart.isEmpty())
        return true;
    const QChar tsep = fs.TimeSeparator;
    const qsizetype t1 = timePart.indexOf(tsep);
    if (t1 < 0)
        return false;
    int hours = 0, minutes = 0, seconds = 0;
    if (!Field(timePart.left(t1), hours) || hours > 23)
        return false;
    const QString after = timePart.mid(t1 + 1);
    // Seconds are optional: "12:30" leaves them at 0.
    if (const qsizetype t2 = after.indexOf(tsep); t2 >= 0) {
        if (!Field(after.left(t2), minutes) || !Field(after.mid(t2 + 1), seconds) || seconds > 60)
            return false;
    } else if (!Field(after, minutes)) {
        return false;
    }
    if (minutes > 59)
        return false;
    TDateTime time = 0;
    if (!TryEncodeTime(hours, minutes, seconds, 0, time))
        return false;
    // A time is a fraction of a day, so 12:00 adds 0.5 to the date.
    value = date + time;
    return true;
}

namespace {

TDateTime ParseShortDate(const QString &text, bool monthFirst)
{
    QChar sep;
    if (text.contains(u'/'))
        sep = u'/';
    else if (text.contains(u'.'))
        sep = u'.';
    else if (text.contains(u'-'))
        sep = u'-';
    else
        return 0;
    QString rest = text;
    const qsizetype a = rest.indexOf(sep);
    const QString first = rest.left(a);
    rest.remove(0, a + 1);
    const qsizetype b = rest.indexOf(sep);
    if (b < 0)
        return 0;
    const QString second = rest.left(b);
    const QString third = rest.mid(b + 1);
    int f1 = 0, f2 = 0, year = 0;
    if (!Field(first, f1) || !Field(second, f2) || !Field(third, year))
        return 0;
    year += year <= 25 ? 2000 : 1900;
    // "3/4/24" is 4 March 2024 with the month first and 3 April 2024 otherwise.
    return monthFirst ? EncodeDate(year, f1, f2) : EncodeDate(year, f2, f1);
}

} // namespace

TDateTime ParseDateMDY(const QString &text) { return ParseShortDate(text, true); }
TDateTime ParseDateDMY(const QString &text) { return ParseShortDate(text, false); }

bool LooksLikeDate(const QString &text)
{
    const QChar sep = FormatSettings().DateSeparator;
    const qsizetype first = text.indexOf(sep);
    if (first < 1)
        return false;
    // Starting two past the first separator demands a character between them: "1/2/" passes,
    // "1//2" does not. Digits are not checked.
    return text.indexOf(sep, first + 2) >= 0;
}

TDateTime AddToDate(int Years, int Months, int Days, TDateTime Date, TDateTime Step)
{
    const auto y16 = std::int16_t(Years), m16 = std::int16_t(Months), d16 = std::int16_t(Days);
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    // Adding whole days keeps the time of day; the year and month branches rebuild the date from
    // its parts and drop it.
    if (d16 != 0 && y16 == 0 && m16 == 0)
        return Date + d16;
    if (y16 != 0 && m16 == 0 && d16 == 0)
        return EncodeDate(year + y16, month, day);
    if (m16 != 0 && y16 == 0 && d16 == 0) {
        month += m16;
        // January less one month gives 0, which becomes December of the year before; November plus
        // three gives 14, which becomes February of the next.
        if (month == 0) {
            month = 12;
            --year;
        } else if (month > 12) {
            month -= 12;
            ++year;
        }
        return EncodeDate(year, month, day);
    }
    return Date + Step;
}

int LimitValue(int Value, int Min, int Max)
{
    if (Min == Max)
        return Value;
    // With Min 0 and Max 10, -5 stays -5 because the lower limit is off, and 12 becomes 10.
    int result = Value >= Min || Min <= 0 ? Value : Min;
    if (Max > 0 && Value > Max)
        result = Max;
    return result;
}

} // namespace gridtext
