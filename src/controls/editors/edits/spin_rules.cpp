// Stepping and key rules of the spin edit.

#include "controls/editors/edits/spin_rules.h"

#include "platform/rtl/exceptions.h"

#include <cmath>

namespace {

// 1-based position of Sep in Text after its first From characters; 0 none.
int PosAfter(QChar Sep, const QString &Text, int From)
{
    // In "31.01.2024" the search from 0 gives 3 and the search from 3 gives 6. A result can be
    // passed straight back as From, because a 1-based position equals the 0-based index of the
    // next character.
    const int i = int(Text.indexOf(Sep, From));
    return i < 0 ? 0 : i + 1;
}

} // namespace

TDateTime SpinIncMonth(TDateTime Date, int Months)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // Dates before day 0 are negative while their time fraction still counts forward: -1.25 is
    // 6:00 on day -1. So the fraction is taken without its sign and moved away from zero again at
    // the end.
    const double timePart = std::fabs(Date - std::trunc(Date));
    // Counting in whole months carries the year by itself. January 2024 gives 24288; one month
    // back is 24287, which divides into year 2023 and remainder 11, December.
    int total = y * 12 + (m - 1) + Months;
    y = total / 12;
    m = total % 12 + 1;
    // The cut is not undone later: 31 January steps to 29 February 2024 and from there to 29
    // March.
    d = std::min(d, DaysInMonth(y, m));
    const TDateTime day = EncodeDate(y, m, d);
    return day >= 0 ? day + timePart : day - timePart;
}

TDateTime SpinIncYear(TDateTime Date, int Years)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // Only the date is encoded, so the time of day is dropped, unlike in SpinIncMonth.
    return EncodeDate(y + Years, m, d);
}

bool SpinMonthFirst(const QString &ShortDateFormat)
{
    const QString f = ShortDateFormat.toUpper();
    const int mi = int(f.indexOf(u'M')), di = int(f.indexOf(u'D')), yi = int(f.indexOf(u'Y'));
    // A letter that is absent has index -1 and counts as not in the way. "yyyy-MM-dd" returns
    // here; "dd.MM.yyyy" goes on and gives false, as D comes before M.
    if (yi >= 0 && (mi < 0 || yi < mi) && (di < 0 || yi < di))
        return true;
    return mi >= 0 && (di < 0 || mi < di);
}

TDateTime SpinStepDate(TDateTime Value, const QString &Text, int Caret, int Direction,
                       const TFormatSettings &Settings)
{
    const bool monthFirst = SpinMonthFirst(Settings.ShortDateFormat);
    const int s1 = PosAfter(Settings.DateSeparator, Text, 0);
    const int s2 = s1 > 0 ? PosAfter(Settings.DateSeparator, Text, s1) : 0;
    // The year is the fallback, also when the text holds no separator. In "31.01.2024" the
    // separators give 3 and 6, so carets 0 to 2 pick the first field, 3 to 5 the second and 6
    // onward the year.
    int field = 2; // 0 first, 1 second, 2 year
    if (s1 > 0 && Caret < s1)
        field = 0;
    else if (s2 > 0 && Caret < s2)
        field = 1;
    // True for the first field when the month leads and for the second when the day leads. The
    // year is handled before this result is used.
    const bool isMonth = (field == 0) == monthFirst;
    if (field == 2)
        return SpinIncYear(Value, Direction);
    if (isMonth)
        return SpinIncMonth(Value, Direction);
    // A date value counts days, so adding Direction moves one day and keeps the time.
    return Value + Direction;
}

TDateTime SpinStepTime(TDateTime Value, const QString &Text, int Caret, int Direction, bool ShowSeconds,
                       const TSpinTimeSteps &Steps, const TFormatSettings &Settings)
{
    const int t1 = PosAfter(Settings.TimeSeparator, Text, 0);
    const int t2 = ShowSeconds && t1 > 0 ? PosAfter(Settings.TimeSeparator, Text, t1) : 0;
    TDateTime step = 0;
    // Without any separator both positions are 0 and the minute is stepped. The seconds need
    // ShowSeconds, a second separator and a caret behind it.
    if (t1 > 0 && Caret < t1)
        step = EncodeTime(Steps.Hours, 0, 0, 0);
    else if (!ShowSeconds || t2 == 0 || Caret < t2)
        step = EncodeTime(0, Steps.Minutes, 0, 0);
    else
        step = EncodeTime(0, 0, Steps.Seconds, 0);
    if (Direction > 0)
        return Value + step;
    // Adding a whole day first keeps the result from going negative: 0:30 less one hour is 0.0208
    // + 1 - 0.0417 = 0.9792, which is 23:30. When that day was not needed, it is taken off again.
    TDateTime u = Value + 1 - step;
    if (u > 1)
        u -= 1;
    return u;
}

bool SpinTryParseTime(const QString &Text, TDateTime &Value, const TFormatSettings &Settings)
{
    QString t = Text.trimmed();
    bool pm = false, am = false;
    // At most one marker is cut off, the locale's own before the plain one, and AM is looked for
    // only when no PM was found.
    for (const QString &marker : {Settings.TimePMString, QStringLiteral("PM")})
        if (!marker.isEmpty() && t.endsWith(marker, Qt::CaseInsensitive)) {
            pm = true;
            t.chop(marker.size());
            break;
        }
    if (!pm)
        for (const QString &marker : {Settings.TimeAMString, QStringLiteral("AM")})
            if (!marker.isEmpty() && t.endsWith(marker, Qt::CaseInsensitive)) {
                am = true;
                t.chop(marker.size());
                break;
            }
    const QStringList parts = t.trimmed().split(Settings.TimeSeparator);
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < int(parts.size()); ++i) {
        bool ok = false;
        // Fields left out stay 0, so "7" reads as 7:00. An empty field, as in "7:", or one longer
        // than two characters makes the whole text invalid.
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || parts[i].trimmed().size() > 2)
            return false;
    }
    // On the 12-hour clock 12 PM stays 12 and 1 PM becomes 13, while 12 AM becomes 0.
    if (pm && v[0] < 12)
        v[0] += 12;
    if (am && v[0] == 12)
        v[0] = 0;
    return TryEncodeTime(v[0], v[1], v[2], 0, Value);
}

bool SpinIsValidChar(QChar Key, const TSpinKeyContext &C, const TFormatSettings &S)
{
    // Backspace changes the text, so it depends on EditorEnabled alone and skips the rules below.
    if (Key == QChar(8))
        return C.EditorEnabled;
    const QChar dec = S.DecimalSeparator, th = S.ThousandSeparator, ts = S.TimeSeparator, ds = S.DateSeparator;
    // The widest set of keys for any type. From here on, the rules can only turn ok to false,
    // never back to true.
    bool ok = Key == dec || Key == th || Key == ts || Key == ds || Key.isNumber() || Key == u'-' ||
              (Key.unicode() < 32 && Key != QChar(13));
    const QString selected = C.Text.mid(C.SelStart, C.SelLength);
    // Refuses a separator that belongs to another type, unless the same character also serves as a
    // number sign. If "." separates both dates and decimals, a float edit still accepts it.
    auto separatorRule = [&](QChar sep, TLsgSpinType own) {
        if (Key == sep && C.SpinType != own) {
            const bool doubles = sep == dec || sep == th || sep == u'-' || sep == u'+';
            if (!(doubles && (C.SpinType == sptNormal || C.SpinType == sptFloat)))
                ok = false;
        }
    };
    separatorRule(ts, sptTime);
    separatorRule(ds, sptDate);
    // A minus must go in at the very start, and a second one is refused unless the selection about
    // to be replaced holds the first.
    if (Key == u'-') {
        const int at = int(C.Text.indexOf(u'-'));
        if (at >= 0 && !(at >= C.SelStart && at < C.SelStart + C.SelLength))
            ok = false;
        else
            ok = ok && C.SelStart == 0;
    }
    if (C.SpinType == sptNormal && !(Key.isNumber() || Key == u'-'))
        ok = false;
    if (C.SpinType == sptFloat && Key != QChar(27) && Key != QChar(13) && Key != QChar(8)) {
        if (Key == th && th != dec)
            ok = false;
        // The test looks at what remains once the selection is replaced, so a decimal separator
        // may be typed over the old one.
        QString outside = C.Text;
        outside.remove(C.SelStart, C.SelLength);
        if (Key == dec && outside.contains(dec))
            ok = false;
        // p is the 1-based place of the decimal separator, 0 if there is none. In "3.14" with a
        // precision of 2, p is 2 and two decimals are present, so typing behind the separator is
        // refused; typing before it or over a selection still works.
        const int p = int(C.Text.indexOf(dec)) + 1;
        if (C.Precision > 0 && p > 0 && C.SelStart >= p && C.SelLength == 0 &&
            int(C.Text.size()) - p >= C.Precision)
            ok = false;
    }
    if (C.SpinType == sptTime && Key == ts && C.Text.count(ts) >= 2)
        ok = false;
    if (!C.EditorEnabled && Key.unicode() >= 32)
        ok = false;
    return ok;
}

TSpinButtonLayout SpinButtonLayout(TSpinDirection Direction, int Width, int Height)
{
    TSpinButtonLayout l;
    if (Direction == spVertical) {
        l.Width = std::max(Width, 15);
        // The lower button starts one row above the end of the upper one, so they share a line: at
        // a height of 25, up covers 0 to 12 and down 11 to 25.
        const int upH = Height / 2;
        l.Up = TRect(0, 0, l.Width, upH);
        l.Down = TRect(0, upH - 1, l.Width, Height);
    } else {
        l.Width = std::max(Width, 20);
        const int half = l.Width / 2;
        l.Down = TRect(0, 0, half, Height);
        l.Up = TRect(half + 1, 0, half + 1 + half, Height);
    }
    return l;
}
