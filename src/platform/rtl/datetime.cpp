/*
 * Converts between day-count values, calendar fields, QDateTime and text. The encode functions
 * validate fields and build a number, the decode functions split it again, and formatting and
 * parsing rest on those two. Whatever depends on the current moment, including the century of a
 * short year, reads the replaceable clock held in one function-local slot. Failures come back as
 * false, as an empty result or as EConvertError, and the Try forms write their result only on
 * success.
 */
#include "platform/rtl/datetime.h"

#include "platform/rtl/exceptions.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Day number of 1899-12-30 counted from 0001-01-01 as day 1.
constexpr int DateDelta = 693594;
constexpr double MinDateTime = -693593.0;        // 0001-01-01
constexpr double MaxDateTime = 2958466.0;        // 10000-01-01, exclusive

TClockFunction &ClockFunctionSlot()
{
    // A function-local static is built on first use, so the clock can be set or read even while
    // other static objects are being initialised.
    static TClockFunction clock;
    return clock;
}

QDateTime CurrentClock()
{
    const TClockFunction &clock = ClockFunctionSlot();
    return clock ? clock() : QDateTime::currentDateTime();
}

QString TwoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime &date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    int dayOfYear = day;
    for (int m = 1; m < month; ++m)
        dayOfYear += DaysInMonth(year, m);
    const int y = year - 1;
    // The whole years before this one give 365 days each plus their leap days. For 2000-01-01, y
    // is 1999: 729635 + 499 - 19 + 4 + 1 - 693594 = 36526.
    date = y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return date;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    // The .0 factors make this a floating-point division; with integers every valid time would
    // come out as 0. 06:00 gives 21600000 / 86400000 = 0.25.
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime time;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return time;
}

void DecodeDate(TDateTime date, int &year, int &month, int &day)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too. It also keeps the cast to int below in range.
    if (!(std::trunc(date) >= MinDateTime && std::trunc(date) < MaxDateTime))
        throw EConvertError(QStringLiteral("Invalid argument to date decode"));
    // Days since 0001-01-01 (0-based), then 400/100/4/1-year cycles.
    int d = static_cast<int>(std::trunc(date)) + DateDelta - 1;
    // For 36526, d starts at 730119: four 400-year cycles leave 145731, three centuries leave
    // 36159, 24 four-year cycles leave 1095 and three years leave 0. The year is 1 + 1600 + 300 +
    // 96 + 3 = 2000, the day January 1.
    int y = 1;
    y += (d / 146097) * 400;
    d %= 146097;
    // The fourth century of a cycle is one day longer than 36524, so its last day, d = 146096,
    // divides to 4 and would otherwise land in a fifth century.
    int c = d / 36524;
    if (c == 4)
        c = 3; // last day of a 400-year cycle
    y += c * 100;
    d -= c * 36524;
    y += (d / 1461) * 4;
    d %= 1461;
    int k = d / 365;
    if (k == 4)
        k = 3; // last day of a 4-year cycle
    y += k;
    d -= k * 365;
    int m = 1;
    while (d >= DaysInMonth(y, m)) {
        d -= DaysInMonth(y, m);
        ++m;
    }
    year = y;
    month = m;
    day = d + 1;
}

void DecodeTime(TDateTime time, int &hour, int &min, int &sec, int &msec)
{
    if (!std::isfinite(time))
        throw EConvertError(QStringLiteral("Invalid argument to time decode"));
    double dummy;
    // modf gives the fraction the sign of the value, and fabs drops it: -1.25 yields 0.25, which
    // is 21600000 ms or 06:00.
    int ms = static_cast<int>(std::llround(std::fabs(std::modf(time, &dummy)) * MSecsPerDay));
    if (ms >= MSecsPerDay)
        ms = MSecsPerDay - 1;
    hour = ms / 3600000;
    min = ms / 60000 % 60;
    sec = ms / 1000 % 60;
    msec = ms % 1000;
}

TClockFunction SetClock(TClockFunction clock)
{
    // The old function is moved out before the slot is overwritten, so a caller can keep it and
    // pass it back later to restore the earlier clock.
    TClockFunction previous = std::move(ClockFunctionSlot());
    ClockFunctionSlot() = std::move(clock);
    return previous;
}

TDateTime DateTimeFromQt(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    const QDateTime local = dt.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    TDateTime date;
    // A year outside 1..9999 gives 0 just like an invalid input; 0 is also the value of 1899-12-30
    // 00:00.
    if (!TryEncodeDate(d.year(), d.month(), d.day(), date))
        return 0;
    const TDateTime time = EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
    // Before day 0 the time is subtracted, to move the value away from zero: day -1 at 06:00
    // becomes -1.25. Adding would give -0.75, which decodes as day 0.
    return date >= 0 ? date + time : date - time;
}

QDateTime DateTimeToQt(TDateTime value)
{
    int y, m, d, h, n, s, ms;
    // Out-of-range and non-finite values become an invalid QDateTime instead of an exception.
    try {
        DecodeDate(value, y, m, d);
        DecodeTime(value, h, n, s, ms);
    } catch (const EConvertError &) {
        return QDateTime();
    }
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms));
}

TDateTime Now()
{
    return DateTimeFromQt(CurrentClock());
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    double dummy;
    return std::fabs(std::modf(Now(), &dummy));
}

QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings)
{
    int year, month, day, hour, min, sec, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);

    const QString upper = format.toUpper();
    // Settled before the loop, because an hour field can stand ahead of the marker that switches
    // it to the twelve-hour form.
    const bool twelveHour = upper.contains(QStringLiteral("AMPM")) || upper.contains(QStringLiteral("AM/PM"))
                            || upper.contains(QStringLiteral("A/P"));
    const QLocale locale = QLocale::system();

    QString out;
    bool afterHour = false; // "m" right after an hour field means minutes
    const qsizetype n = format.size();
    qsizetype i = 0;
    auto runOf = [&](char16_t letter) {
        qsizetype len = 0;
        while (i + len < n && format.at(i + len).toLower() == QChar(letter))
            ++len;
        return len;
    };
    while (i < n) {
        const QChar c = format.at(i);
        const char16_t lc = c.toLower().unicode();
        if (c == u'"' || c == u'\'') {
            // Either quote character may open a literal, but the same one must close it. Without a
            // closing quote the rest of the format is literal.
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype stop = close < 0 ? n : close;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The markers are matched before single letters, since their M would otherwise be read as
        // a month or minute field. AMPM takes its text from the settings; the two slash forms copy
        // theirs, letter case included, from the format.
        if (upper.mid(i, 4) == QStringLiteral("AMPM")) {
            out += hour < 12 ? settings.TimeAMString : settings.TimePMString;
            i += 4;
            afterHour = false;
            continue;
        }
        if (upper.mid(i, 5) == QStringLiteral("AM/PM")) {
            const QString text = format.mid(i, 5);
            out += hour < 12 ? text.left(2) : text.right(2);
            i += 5;
            afterHour = false;
            continue;
        }
        if (upper.mid(i, 3) == QStringLiteral("A/P")) {
            out += hour < 12 ? format.at(i) : format.at(i + 2);
            i += 3;
            afterHour = false;
            continue;
        }
        switch (lc) {
        case u'd': {
            const qsizetype len = runOf(u'd');
            const int dow = QDate(year, month, day).dayOfWeek();
            if (len == 1)
                out += QString::number(day);
            else if (len == 2)
                out += TwoDigits(day);
            else if (len == 3)
                out += locale.dayName(dow, QLocale::ShortFormat);
            else
                out += locale.dayName(dow, QLocale::LongFormat);
            i += len;
            afterHour = false;
            break;
        }
        case u'm': {
            const qsizetype len = runOf(u'm');
            // Quoted text, separators and plain characters leave afterHour set, so the colon in
            // hh:mm does not turn mm into a month, while the mm in yyyy-mm is one. A run of three
            // or more is a month name even after an hour.
            if (afterHour && len <= 2)
                out += len == 1 ? QString::number(min) : TwoDigits(min);
            else if (len == 1)
                out += QString::number(month);
            else if (len == 2)
                out += TwoDigits(month);
            else if (len == 3)
                out += locale.monthName(month, QLocale::ShortFormat);
            else
                out += locale.monthName(month, QLocale::LongFormat);
            i += len;
            afterHour = false;
            break;
        }
        case u'y': {
            const qsizetype len = runOf(u'y');
            // The year 2005 gives 05 for one or two letters and 2005 for three or more.
            out += len <= 2 ? TwoDigits(year % 100) : QString::number(year).rightJustified(4, u'0');
            i += len;
            afterHour = false;
            break;
        }
        case u'h': {
            const qsizetype len = runOf(u'h');
            int h = hour;
            if (twelveHour) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += len == 1 ? QString::number(h) : TwoDigits(h);
            i += len;
            afterHour = true;
            break;
        }
        case u'n':
        case u's': {
            const qsizetype len = runOf(lc);
            const int v = lc == u'n' ? min : sec;
            out += len == 1 ? QString::number(v) : TwoDigits(v);
            i += len;
            afterHour = false;
            break;
        }
        case u'z': {
            const qsizetype len = runOf(u'z');
            // With 7 ms, zzz gives 007 and a shorter run gives 7.
            out += len >= 3 ? QString::number(msec).rightJustified(3, u'0') : QString::number(msec);
            i += len;
            afterHour = false;
            break;
        }
        case u'/':
            out += settings.DateSeparator;
            ++i;
            break;
        case u':':
            out += settings.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, value);
}

QString TimeToStr(TDateTime value)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, value);
}

QString DateTimeToStr(TDateTime value)
{
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    QString text = DateToStr(value);
    // A time that rounds to zero milliseconds counts as midnight and leaves the date alone.
    if (h != 0 || n != 0 || s != 0 || ms != 0)
        text += u' ' + TimeToStr(value);
    return text;
}

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings)
{
    // Order of the fields from the first d, m and y of the format.
    const QString fmt = settings.ShortDateFormat.toLower();
    struct Field { qsizetype pos; char kind; };
    Field order[3] = {{fmt.indexOf(u'd'), 'd'}, {fmt.indexOf(u'm'), 'm'}, {fmt.indexOf(u'y'), 'y'}};
    // If the format lacks one of the three letters, the order falls back to month, day, year.
    if (order[0].pos < 0 || order[1].pos < 0 || order[2].pos < 0) {
        order[0] = {1, 'd'};
        order[1] = {0, 'm'};
        order[2] = {2, 'y'};
    }
    std::sort(std::begin(order), std::end(order), [](const Field &a, const Field &b) { return a.pos < b.pos; });

    const QStringList parts = text.split(settings.DateSeparator);
    if (parts.size() != 3)
        return false;
    int year = 0, month = 0, day = 0;
    int yearDigits = 0;
    for (int k = 0; k < 3; ++k) {
        const QString field = parts.at(k).trimmed();
        // The limit of four characters keeps v at 9999 or less, so the sum below cannot overflow.
        if (field.isEmpty() || field.size() > 4)
            return false;
        int v = 0;
        for (QChar c : field) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        switch (order[k].kind) {
        case 'd': day = v; break;
        case 'm': month = v; break;
        default:
            year = v;
            yearDigits = static_cast<int>(field.size());
            break;
        }
    }
    if (yearDigits <= 2) {
        const int currentYear = CurrentClock().date().year();
        const int base = currentYear - 50;
        // With 2024 on the clock, base is 1974 and 1900 is added: 74 becomes 1974, while 73
        // becomes 1973, falls below base and moves on to 2073.
        year += base / 100 * 100;
        if (year < base)
            year += 100;
    }
    // Field ranges are checked only here, so month 13 or 30 February fails at this point and value
    // stays untouched.
    return TryEncodeDate(year, month, day, value);
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    return TryStrToDate(text, value, FormatSettings());
}

TDateTime StrToDate(const QString &text)
{
    TDateTime value;
    if (!TryStrToDate(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return value;
}
