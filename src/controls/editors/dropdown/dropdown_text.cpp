// The text rules of the drop-down edits, without a window.

#include "controls/editors/dropdown/dropdown_text.h"
#include "controls/proper_case.h"

#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Applies the typing, pasting and number rules of a drop-down edit to a raw text, a selection and
// a few flags, with no window involved. The raw text is Prefix, value and Suffix in one string,
// and GetText cuts the value out of it. State comes in through SetState; KeyDown, TypeChar,
// AfterKey and Paste then judge the input by edit type and change that state. The value setters
// format their number and go through SetText, which resets the caret and clears Modified, so they
// set both again afterwards where needed. BlockChange marks a change whose notice is to be
// swallowed.
QChar DecSep() { return FormatSettings().DecimalSeparator; }
QChar ThouSep() { return FormatSettings().ThousandSeparator; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexLetter(QChar c) { return (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }
bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr QChar kBack(8);
constexpr QChar kTab(9);

// Thousand separators removed, then the locale conversion; anything that does
// not convert, and anything past the double range, reads as 0.
double TextToFloat(const QString &Text)
{
    double v = 0;
    if (!TryStrToFloat(StripThousandSeparators(Text), v) || !std::isfinite(v))
        return 0;
    return v;
}

// The same test as in TextToFloat, but it tells a failed conversion from a real 0; Paste needs
// this to refuse a number instead of storing 0.
bool ConvertsToFloat(const QString &Text)
{
    double v = 0;
    return TryStrToFloat(StripThousandSeparators(Text), v) && std::isfinite(v);
}

QString FixedFormat(int Precision, QChar Kind)
{
    // Precision 2 with kind n gives %.2n. A negative precision gives %g for either kind.
    return Precision < 0 ? QStringLiteral("%g") : QStringLiteral("%.%1%2").arg(Precision).arg(Kind);
}

// The integer digits grouped by three with the thousand separator.
QString GroupDigits(const QString &Digits)
{
    QString out;
    const int n = int(Digits.size());
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        // The count runs from the right end: for 1234567, n is 7 and separators go before i = 1
        // and i = 4, giving 1,234,567. The test i > 0 keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += ThouSep();
        out += Digits[i];
    }
    return out;
}

} // namespace

// Sorts a text by its characters: 0 for an integer, 1 for a decimal number, 5 for hexadecimal with
// at least one letter, 2 for the rest and for empty text. So 12 gives 0, 1.5 gives 1 and 1F gives
// 5. Callers compare these numbers directly, for example kind > 1 for text that is no decimal
// number.
int ClassifyNumberText(const QString &Text)
{
    if (Text.isEmpty())
        return 2;
    bool isInt = true, isDec = true, isHex = true;
    int lastThousand = -1, decimals = 0, minus = 0;
    const QChar dec = DecSep(), th = ThouSep();
    for (int i = 1; i <= int(Text.size()); ++i) {
        const QChar c = Text[i - 1];
        const bool digit = IsDigit(c);
        if (c != u'-' && !digit)
            isInt = false;
        if (c != u',' && c != u'-' && c != u'.' && !digit)
            isDec = false;
        if (c != u'-' && !digit && !IsHexLetter(c))
            isHex = false;
        if (c == th) {
            // Positions count from 1 and lastThousand starts at -1. A separator in first place
            // gives 1 - (-1) = 2 and fails; one in second place, as in 1,234, gives 3 and passes.
            if (i - lastThousand < 3)
                isDec = false;
            lastThousand = i;
        }
        if (c == dec)
            ++decimals;
        if (c == u'-')
            ++minus;
    }
    int result = 2;
    if (isHex && !isInt)
        result = 5;
    if (isInt)
        result = 0;
    else if (isDec)
        result = 1;
    // Tested last, so a second minus or decimal separator overrules whatever was found before,
    // hexadecimal included.
    if (minus > 1 || decimals > 1)
        result = 2;
    return result;
}

QString StripThousandSeparators(const QString &Text)
{
    QString s = Text;
    s.remove(ThouSep());
    return s;
}

int HexDigitValue(QChar C)
{
    if (IsDigit(C))
        return C.unicode() - u'0';
    if (C >= u'A' && C <= u'F')
        return C.unicode() - u'A' + 10;
    if (C >= u'a' && C <= u'f')
        return C.unicode() - u'a' + 10;
    return 0;
}

int64_t HexToInt(const QString &Text)
{
    // Unsigned, so that a long text wraps instead of overflowing: beyond sixteen digits just the
    // last sixteen count, and sixteen F digits come out as -1.
    uint64_t r = 0;
    for (QChar c : Text)
        r = r * 16u + uint64_t(HexDigitValue(c));
    return int64_t(r);
}

QString CaseFold(const QString &Text, bool CaseSensitive)
{
    // Both sides of a comparison have to be folded with the same flag for the result to mean
    // anything.
    return CaseSensitive ? Text : QLocale().toUpper(Text);
}

bool IsRangeSeparator(QChar C) { return C == u',' || C == u'-' || C == u';'; }

// ---- state ----------------------------------------------------------------------------------------

void TDropDownTextRules::SetState(const QString &RawText, int SelStart, int SelLength)
{
    // The text goes in first, because SetSelection clamps against its length.
    FRaw = RawText;
    SetSelection(SelStart, SelLength);
}

void TDropDownTextRules::SetSelection(int Start, int Length)
{
    const int n = int(FRaw.size());
    // Start is clamped before the length, which may then reach no further than the end: in a text
    // of 5, start 3 with length 10 becomes length 2.
    FSelStart = std::clamp(Start, 0, n);
    FSelLength = std::clamp(Length, 0, n - FSelStart);
}

void TDropDownTextRules::ClipToValue()
{
    // The prefix and the suffix are fixed: no selection or caret reaches into them.
    if ((Prefix.isEmpty() && Suffix.isEmpty()) || !FRaw.startsWith(Prefix) || !FRaw.endsWith(Suffix) ||
        FRaw.size() < Prefix.size() + Suffix.size())
        return;
    // With prefix $ and suffix kg, the raw text $12kg gives lo = 1 and hi = 3, so a selection over
    // the whole text shrinks to the 12. The size test above covers a text in which prefix and
    // suffix overlap; hi would then lie below lo, which std::clamp does not allow.
    const int lo = int(Prefix.size()), hi = int(FRaw.size() - Suffix.size());
    const int start = std::clamp(FSelStart, lo, hi);
    const int end = std::clamp(FSelStart + FSelLength, lo, hi);
    FSelStart = start;
    FSelLength = std::max(0, end - start);
}

// The selection may reach beyond the value into prefix or suffix. An empty value can qualify as
// well, which is why ToggleSign and TypeChar also test for empty text.
bool TDropDownTextRules::WholeValueSelected() const
{
    const QString t = GetText();
    return FSelLength > 0 && FSelStart <= int(Prefix.size()) && FSelStart + FSelLength >= int(Prefix.size() + t.size());
}

// ---- values ---------------------------------------------------------------------------------------

QString TDropDownTextRules::GetText() const
{
    QString s = FRaw;
    if (!Prefix.isEmpty() && s.startsWith(Prefix))
        s.remove(0, Prefix.size());
    // Cut by length without a comparison, so the raw text has to end with the suffix when one is
    // set.
    if (!Suffix.isEmpty())
        s.chop(std::min(Suffix.size(), s.size()));
    return s;
}

void TDropDownTextRules::SetPlainText(const QString &RawText)
{
    FRaw = RawText;
    FSelStart = 0;
    FSelLength = 0;
}

void TDropDownTextRules::SetText(const QString &Value)
{
    QString v = Value;
    // A number or hexadecimal edit does not stay empty after SetText: empty input is stored as 0.
    if (v.isEmpty() && (IsNumberType() || FEditType == etHex))
        v = QStringLiteral("0");
    // With precision 2, the text 1234.5 becomes 1,234.50 for etMoney and 1234.50 for etFloat. Text
    // that does not convert becomes a formatted 0, except the word Error, which is kept as it is.
    if (FPrecision > 0 && !v.isEmpty() && v != QLatin1String("Error")) {
        if (FEditType == etMoney)
            v = Format(FixedFormat(FPrecision, u'n'), TextToFloat(v));
        else if (FEditType == etFloat)
            v = Format(FixedFormat(FPrecision, u'f'), TextToFloat(v));
    }
    if (FEditType == etHex)
        v = v.toUpper();
    SetPlainText(Prefix + v + Suffix);
    FOldText = v;
    // A value set by code is not an edit by the user. Whoever wants the change to count, as Paste
    // and the value setters do, must set Modified after this call.
    Modified = false;
}

double TDropDownTextRules::GetFloatValue() const
{
    const QString t = GetText();
    switch (FEditType) {
    case etString: {
        double v = 0;
        // Plain text is read with the invariant settings, not with the user's separators as in the
        // number types.
        return TryStrToFloat(t, v, TFormatSettings::Invariant()) && std::isfinite(v) ? v : 0;
    }
    case etNumeric:
    case etFloat:
        // Texts that occur while a number is being typed, empty or a lone minus, read as 0.
        if (t.isEmpty() || t == QLatin1String("Error") || t == QLatin1String("-"))
            return 0;
        return TextToFloat(t);
    case etMoney: {
        QString s = StripThousandSeparators(t);
        // A separator just typed at the end, as in 12., is dropped before the conversion.
        if (!s.isEmpty() && s.back() == DecSep())
            s.chop(1);
        if (s.isEmpty() || s == QLatin1String("Error") || s == QLatin1String("-"))
            return 0;
        return TextToFloat(s);
    }
    // A double holds 53 bits exactly, so larger hexadecimal values come back rounded.
    case etHex: return t.isEmpty() ? 0 : double(HexToInt(t));
    default: return 0;
    }
}

void TDropDownTextRules::SetFloatValue(double Value)
{
    // Infinity and NaN are refused here, leaving text and Modified as they were.
    if (!std::isfinite(Value))
        return;
    switch (FEditType) {
    case etString:
    case etFloat: SetText(Format(FixedFormat(FPrecision, u'f'), Value)); break;
    case etNumeric: SetText(Format(FixedFormat(FPrecision, u'n'), Value)); break;
    case etMoney:
        // SetText groups money when the precision is above 0, and the regrouping then applies
        // AutoThousandSeparator: 1234.5 with precision 2 ends as 1,234.50, or as 1234.50 when the
        // option is off.
        SetText(Format(FixedFormat(FPrecision, u'f'), Value));
        RegroupKeepingNotice();
        break;
    case etHex: {
        // Truncated toward zero; values past 64 bits stop at its ends.
        const double t = std::trunc(Value);
        // The limit is 2^63, which does not fit int64_t, and converting it would be undefined;
        // hence >= and not >.
        const int64_t i = t >= 9.2233720368547758e18 ? INT64_MAX : t <= -9.2233720368547758e18 ? INT64_MIN : int64_t(t);
        // Through quint64, a negative value is written in two's complement: -1 becomes sixteen F
        // digits, which HexToInt reads back as -1.
        SetText(QString::number(quint64(i), 16));
        break;
    }
    default: return;
    }
    if (EditorEnabled && !ReadOnly)
        Modified = true;
}

void TDropDownTextRules::SetIntValue(int64_t Value)
{
    switch (FEditType) {
    case etNumeric:
    case etFloat: SetText(QString::number(Value)); break;
    case etMoney:
        SetText(QString::number(Value));
        RegroupKeepingNotice();
        break;
    case etHex: SetText(QString::number(quint64(Value), 16)); break;
    default: return;
    }
    if (EditorEnabled && !ReadOnly)
        Modified = true;
}

void TDropDownTextRules::SetEditType(TDropDownEditType Value)
{
    if (Value == FEditType)
        return;
    // Set before the checks, because SetIntValue and SetFloatValue choose their format by the new
    // type. A text that suits the new type stays as it is: 12 remains 12 under etHex but now has
    // the value 18, while 1.5 under etNumeric is replaced by 0.
    FEditType = Value;
    const int kind = ClassifyNumberText(GetText());
    if (Value == etNumeric && kind != 0)
        SetIntValue(0);
    else if ((Value == etFloat || Value == etMoney) && kind > 1)
        SetFloatValue(0);
    else if (Value == etHex && kind != 0 && kind != 5)
        SetIntValue(0);
}

void TDropDownTextRules::SetPrecision(int Value)
{
    if (Value == FPrecision || (FEditType != etString && FEditType != etFloat && FEditType != etMoney))
        return;
    // Stored before the value is rewritten, since SetFloatValue formats with it. For other edit
    // types the method has already returned and the old precision stays.
    FPrecision = Value;
    SetFloatValue(ClassifyNumberText(GetText()) > 1 ? 0 : GetFloatValue());
}

void TDropDownTextRules::FormatMoney()
{
    QString t = GetText();
    if (t.isEmpty())
        return;
    const int oldLength = int(FRaw.size());
    const int caret = FSelStart;
    QString sign;
    if (t.startsWith(u'-')) {
        sign = QStringLiteral("-");
        t.remove(0, 1);
    }
    const int dp = int(t.indexOf(DecSep()));
    // The fraction keeps its separator and its digits as typed; nothing is rounded here.
    const QString fraction = dp >= 0 ? t.mid(dp, 255) : QString();
    // The integer part is regrouped from its own digits, so that a long
    // number keeps every digit it was typed with; a text that is no number
    // goes through the value as usual.
    QString digits = StripThousandSeparators(dp >= 0 ? t.left(dp) : t);
    QString integer;
    if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), IsDigit)) {
        // Leading zeros go, but one digit stays: 007 becomes 7 and 0 remains 0.
        while (digits.size() > 1 && digits.front() == u'0')
            digits.remove(0, 1);
        integer = AutoThousandSeparator ? GroupDigits(digits) : digits;
    } else {
        // Also reached when nothing stands before the separator: .5 has no integer digits, its
        // value truncates to 0, and the result is 0.5. The sign was taken off above, hence the
        // absolute value.
        const double v = std::trunc(std::fabs(GetFloatValue()));
        integer = Format(AutoThousandSeparator ? QStringLiteral("%n") : QStringLiteral("%f"), v);
        const int cut = int(integer.indexOf(DecSep()));
        if (cut >= 0)
            integer.truncate(cut);
    }
    const QString raw = Prefix + sign + integer + fraction + Suffix;
    // Raised just when the text really changes, as there is no notice to swallow for an equal
    // text.
    BlockChange = raw != FRaw;
    FRaw = raw;
    // The caret keeps its distance from the end. After typing the 4 of 1234 it stands at 4; the
    // text grows by one to 1,234 and the caret moves to 5.
    FSelStart = std::clamp(caret + int(raw.size()) - oldLength, 0, int(raw.size()));
    FSelLength = 0;
}

void TDropDownTextRules::RegroupKeepingNotice()
{
    // The regrouping follows a change that is told anyway: only its own
    // notice would be swallowed, so the one notice of the change stays.
    const bool blocked = BlockChange;
    FormatMoney();
    BlockChange = blocked;
}

// ---- selection ------------------------------------------------------------------------------------

void TDropDownTextRules::SelectAll() { SetSelection(int(Prefix.size()), int(GetText().size())); }

void TDropDownTextRules::SelectAfterDecimal()
{
    const int p = int(GetText().indexOf(DecSep()));
    SetSelection(int(Prefix.size()) + (p >= 0 ? p + 1 : 0), 0);
}

void TDropDownTextRules::SelectBeforeDecimal()
{
    const int p = int(GetText().indexOf(DecSep()));
    SetSelection(int(Prefix.size()) + (p >= 0 ? p : 0), 0);
}

// Returns one more than the number of integer digits, so callers subtract 1: 123.45 gives 4, and a
// signed -1,234.5 gives 5 once separators and minus are discounted.
int TDropDownTextRules::IntegerDigits(const QString &Text) const
{
    const QString s = StripThousandSeparators(Text);
    const int p = int(s.indexOf(DecSep()));
    int r = p >= 0 ? p + 1 : int(s.size()) + 1;
    if (Signed && IsNumberType() && Text.contains(u'-'))
        --r;
    return r;
}

// The separator's position in the raw text, counted from 1; without a separator, one past the end.
// A caret below this value therefore stands in the integer part: $12.5 gives 4, and the caret just
// before the point is 3.
int TDropDownTextRules::DecimalPos() const
{
    const QString t = GetText();
    const int p = int(t.indexOf(DecSep()));
    if (p >= 0)
        return int(Prefix.size()) + p + 1;
    return int(Prefix.size() + t.size() + Suffix.size()) + 1;
}

bool TDropDownTextRules::FractionFull(const QString &Text, int Caret) const
{
    if (FPrecision <= 0)
        return false;
    const int p = int(Text.indexOf(DecSep()));
    const int c = Caret - int(Prefix.size());
    // With precision 2 and the text 1.25, carets 2 to 4 count as inside a full fraction, while
    // caret 1, before the separator, does not.
    return p >= 0 && int(Text.size()) - c <= FPrecision && c >= p && int(Text.size()) - p - 1 >= FPrecision;
}

// Keeps a typed separator from landing too close to an existing thousand separator. In 1,234 that
// one is at position 2: caret 4 is two away and gives true, caret 5 is three away and gives false.
// A distance above three from all of them gives true as well, and a text without thousand
// separators gives false.
bool TDropDownTextRules::NearThousandSeparator(const QString &Text, int Caret) const
{
    const QChar th = ThouSep();
    if (!Text.contains(th))
        return false;
    int d = Caret - int(Prefix.size());
    int m = int(Text.size());
    bool near = false;
    QString rest = Text;
    for (int c0 = int(rest.indexOf(th)); c0 >= 0; c0 = int(rest.indexOf(th))) {
        const int c = c0 + 1;
        const int diff = std::abs(c - d);
        if (diff < m)
            m = diff;
        if (diff < 3)
            near = true;
        // The part up to the separator is cut off next, so the caret is made relative to what
        // remains.
        if (c < d)
            d -= c;
        rest.remove(0, c);
    }
    return near || m > 3;
}

bool TDropDownTextRules::IsSignChar(QChar C) const { return Signed && IsNumberType() && C == u'-'; }

// ---- input ----------------------------------------------------------------------------------------

void TDropDownTextRules::Insert(const QString &S)
{
    QString s = S;
    if (MaxLength > 0) {
        // MaxLength counts the raw text, prefix and suffix included, less the selection about to
        // be replaced: limit 5, text 5 and 2 selected leave room for 2.
        const int room = MaxLength - (int(FRaw.size()) - FSelLength);
        if (room <= 0)
            return;
        s.truncate(room);
    }
    FRaw.replace(FSelStart, FSelLength, s);
    FSelStart += int(s.size());
    FSelLength = 0;
}

// Does not guard the prefix itself; TypeChar refuses the key at the prefix before it gets here.
void TDropDownTextRules::Backspace()
{
    if (FSelLength > 0) {
        FRaw.remove(FSelStart, FSelLength);
    } else if (FSelStart > 0) {
        FRaw.remove(FSelStart - 1, 1);
        --FSelStart;
    }
    FSelLength = 0;
}

void TDropDownTextRules::DeleteForward()
{
    ClipToValue();
    // Without this, Delete at the end of the value would eat the first character of the suffix.
    if (FSelLength == 0 && FSelStart >= ValueEnd() && !Suffix.isEmpty())
        return;
    if (FSelLength > 0)
        FRaw.remove(FSelStart, FSelLength);
    else if (FSelStart < int(FRaw.size()))
        FRaw.remove(FSelStart, 1);
    FSelLength = 0;
}

void TDropDownTextRules::ToggleSign()
{
    const int pre = int(Prefix.size());
    QString t = GetText();
    int caret = FSelStart;
    if (WholeValueSelected() && !t.isEmpty()) {
        // With the whole value selected, the minus replaces it like any typed character and starts
        // a new number.
        t = QStringLiteral("-");
        caret = pre + 1;
    } else if (t.contains(u'-')) {
        t.remove(0, 1);
        // The caret moves with the digits, so it stays between the same two; it is kept from
        // sliding into the prefix.
        caret = std::max(pre, caret - 1);
    } else {
        t.prepend(u'-');
        caret = caret + 1;
    }
    FRaw = Prefix + t + Suffix;
    SetSelection(caret, 0);
    Modified = true;
}

// The common part of etFloat and etMoney. The result says whether the key had an effect; Passed
// says whether the character itself was inserted, as opposed to a caret jump, a sign change or a
// completed 0 with separator.
bool TDropDownTextRules::FloatSpecial(QChar C, bool &Passed)
{
    Passed = false;
    const QChar dec = DecSep();
    const QString t = GetText();
    const int caret = FSelStart;
    const bool nothingSelected = FSelLength == 0;
    // A second separator is not inserted. With a precision above 0 the key jumps behind the
    // existing one, and with precision 0 it is refused. If the selection contains the old
    // separator, typing replaces it and this case is skipped.
    if (C == dec && !FRaw.mid(FSelStart, FSelLength).contains(dec) && (t.contains(dec) || FPrecision == 0)) {
        if (FPrecision > 0) {
            SelectAfterDecimal();
            return true;
        }
        return false;
    }
    if ((C == ThouSep() || C == dec) && NearThousandSeparator(t, caret))
        return false;
    if (FractionFull(t, caret) && nothingSelected && (IsDigit(C) || C == dec)) {
        const int sepAt = int(Prefix.size() + t.indexOf(dec));
        if (IsDigit(C) && caret > sepAt && caret < ValueEnd()) {
            // In a full fraction a digit overwrites the next one instead of pushing it along: with
            // precision 2, typing 9 at caret 2 of 1.25 gives 1.95. At the end of the value there
            // is nothing to overwrite and the digit is refused.
            FSelLength = 1;
            Insert(C);
            Passed = true;
            return true;
        }
        return false;
    }
    if (C == dec && t.isEmpty() && caret <= int(Prefix.size())) {
        // A separator typed into an empty value is completed to 0 and separator, with the caret
        // behind both.
        FRaw = Prefix + QStringLiteral("0") + dec + Suffix;
        SetSelection(int(Prefix.size()) + 2, 0);
        Modified = true;
        return true;
    }
    if (C == u'-' && nothingSelected) {
        ToggleSign();
        return true;
    }
    Insert(C);
    Passed = true;
    return true;
}

bool TDropDownTextRules::TypeChar(QChar C)
{
    if (!EditorEnabled || ReadOnly)
        return false;
    // Comes before the caret and selection are read below, so the checks work with positions
    // inside the value.
    ClipToValue();
    const QChar dec = DecSep();
    const bool nothingSelected = FSelLength == 0;
    const int caret = FSelStart;
    const bool wholeSelected = WholeValueSelected() && !GetText().isEmpty();
    if (wholeSelected)
        BlockChange = true;
    if (C == kBack && !Prefix.isEmpty() && caret <= int(Prefix.size()) && nothingSelected)
        return false;
    // With LengthLimit 3 and the text 123.4, another digit is refused in the integer part but
    // accepted behind the separator. A selection lifts the limit because it makes room; Backspace,
    // separator and sign pass because they add no integer digit.
    if (LengthLimit > 0 && nothingSelected && IntegerDigits(GetText()) - 1 >= LengthLimit && caret < DecimalPos() &&
        C != kBack && C != dec && !IsSignChar(C))
        return false;
    if (C == kBack) {
        Backspace();
        // The platform's own change notice was swallowed above; this one counts.
        if (wholeSelected)
            BlockChange = false;
        Modified = true;
        return true;
    }
    if (C == u'-' && IsNumberType() && !Signed)
        return false;

    bool changed = false;
    switch (FEditType) {
    case etString:
    case etPassword:
        Modified = true;
        Insert(C);
        return true;
    case etNumeric:
        if (C == u'-') {
            ToggleSign();
            return true;
        }
        if (!IsDigit(C) && C != kTab)
            return false;
        Insert(C);
        changed = true;
        break;
    case etFloat: {
        // A comma or point that is neither the decimal nor the thousand separator is refused.
        if ((C == u',' && dec != u',' && ThouSep() != u',') || (C == u'.' && dec != u'.' && ThouSep() != u'.'))
            return false;
        if (!IsDigit(C) && C != u',' && C != u'.' && C != u'-' && C != kTab)
            return false;
        bool passed = false;
        changed = FloatSpecial(C, passed);
        break;
    }
    case etMoney: {
        // Thousand separators cannot be typed into money; the regrouping after the insertion
        // places them.
        if ((C == u',' || C == u'.') && C != dec)
            return false;
        if (!IsDigit(C) && C != dec && C != u'-' && C != kTab)
            return false;
        if (C == dec && (GetText().contains(dec) || FPrecision == 0)) {
            if (FPrecision > 0) {
                // Typing the separator over a fully selected amount starts again from zero: with
                // precision 2 the text becomes 0.00 and the caret goes behind the separator.
                if (wholeSelected)
                    SetText(QStringLiteral("0") + dec + QStringLiteral("0"));
                SelectAfterDecimal();
                return true;
            }
            return false;
        }
        bool passed = false;
        changed = FloatSpecial(C, passed);
        if (changed && C != dec) {
            const QString t = GetText();
            // A lone minus is left alone, because regrouping would turn it into -0 before the
            // first digit is typed.
            if (!t.isEmpty() && t != QLatin1String("-"))
                RegroupKeepingNotice();
        }
        break;
    }
    case etUppercase:
        // Upper-casing can yield more than one character, so a string is inserted and the caret
        // moves by its length.
        Insert(QLocale().toUpper(QString(C)));
        changed = true;
        break;
    case etLowerCase:
        Insert(QLocale().toLower(QString(C)));
        changed = true;
        break;
    case etMixedCase: {
        Insert(C);
        // The caret is noted because the whole value is recased and written back, not just the new
        // letter.
        const int at = FSelStart;
        FRaw = Prefix + ProperCase(GetText()) + Suffix;
        SetSelection(at, 0);
        changed = true;
        break;
    }
    case etRange: {
        if (!IsDigit(C) && !IsRangeSeparator(C) && C != kTab)
            return false;
        Modified = true;
        if (IsRangeSeparator(C)) {
            // A range separator may not come first or stand beside another: in 1-5 with the caret
            // at 2, a comma is refused because of the minus before it.
            const bool before = caret > 0 && IsRangeSeparator(FRaw[caret - 1]);
            const bool after = caret < int(FRaw.size()) && IsRangeSeparator(FRaw[caret]);
            if (caret <= int(Prefix.size()) || before || after)
                return false;
        }
        Insert(C);
        changed = true;
        break;
    }
    case etHex:
        if (!IsDigit(C) && !IsHexLetter(C) && C != u'-' && C != kTab)
            return false;
        Insert(C);
        changed = true;
        break;
    case etAlphaNumeric:
        if (!IsDigit(C) && !IsAsciiLetter(C) && C != kTab)
            return false;
        Insert(C);
        changed = true;
        break;
    case etValidChars:
        // The comparison is case-sensitive, and an empty ValidChars accepts nothing.
        if (!ValidChars.contains(C))
            return false;
        Insert(C);
        changed = true;
        break;
    }
    if (changed)
        Modified = true;
    return changed;
}

// Judges a key before the control acts on it. Drop swallows it, Handled means the selection was
// already set here, and Pass leaves the key to the control, which then does the actual deleting or
// moving.
TDropDownTextRules::TKeyResult TDropDownTextRules::KeyDown(int Key, bool Shift)
{
    constexpr int kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kRight = 0x27, kDelete = 0x2E;
    const int pre = int(Prefix.size());
    const int valueEnd = ValueEnd();
    const int selEnd = FSelStart + FSelLength;
    if (Key == kRight && !Suffix.isEmpty() && selEnd >= valueEnd)
        return TKeyResult::Drop;
    if (Key == kDelete && !Suffix.isEmpty()) {
        if (selEnd >= valueEnd && FSelLength == 0)
            return TKeyResult::Drop;
        Modified = true;
    }
    if (Key == kLeft && !Prefix.isEmpty() && selEnd <= pre)
        return TKeyResult::Drop;
    if (Key == kEnd && !Suffix.isEmpty()) {
        if (Shift)
            SetSelection(FSelStart, valueEnd - FSelStart);
        else
            SetSelection(valueEnd, 0);
        return TKeyResult::Handled;
    }
    if (Key == kHome && !Prefix.isEmpty()) {
        if (Shift)
            SetSelection(pre, valueEnd - pre);
        else
            SetSelection(pre, 0);
        return TKeyResult::Handled;
    }
    if (Key == kDelete) {
        if (!EditorEnabled || ReadOnly)
            return TKeyResult::Drop;
        ClipToValue();
        // The deletion is tried on a copy, since removing the decimal separator joins the fraction
        // to the integer part: with LengthLimit 3, deleting the point of 123.45 would leave five
        // integer digits, so the key is dropped.
        TDropDownTextRules probe = *this;
        probe.DeleteForward();
        if (LengthLimit > 0 && IntegerDigits(probe.GetText()) - 1 > LengthLimit)
            return TKeyResult::Drop;
        Modified = true;
    }
    return TKeyResult::Pass;
}

void TDropDownTextRules::AfterKey(int Key)
{
    constexpr int kDelete = 0x2E;
    // The control has deleted on its own by now, so the groups are rebuilt here. FormatMoney is
    // called directly, which leaves BlockChange raised if the regrouping altered the text.
    if (Key == kDelete && FEditType == etMoney)
        FormatMoney();
    if (FSelStart < int(Prefix.size()))
        SetSelection(int(Prefix.size()), 0);
}

bool TDropDownTextRules::Paste(const QString &Clip)
{
    if (ReadOnly || Clip.isEmpty())
        return false;
    const int pre = int(Prefix.size());
    const QString t = GetText();
    const int s = std::clamp(FSelStart - pre, 0, int(t.size()));
    const int l = std::clamp(FSelLength, 0, int(t.size()) - s);
    // The complete new value is built first and judged as a whole, so digits that are harmless
    // alone are still checked together with their surroundings.
    const QString n = t.left(s) + Clip + t.mid(s + l);
    // A paste over a selection leaves the pasted part selected: 9 over the 23 of 1234 gives 194
    // with the 9 selected. Otherwise the caret goes behind the pasted text.
    const int caret = l > 0 ? pre + s : pre + s + int(Clip.size());
    const int selLength = l > 0 ? int(Clip.size()) : 0;
    // Too long a result is refused as a whole, unlike Insert, which shortens what is typed.
    if (MaxLength > 0 && n.size() > MaxLength)
        return false;
    const bool signOk = Signed || !n.contains(u'-');
    bool accepted = false;
    switch (FEditType) {
    case etString:
    case etPassword: SetText(n); accepted = true; break;
    case etNumeric:
        if (ClassifyNumberText(n) == 0 && signOk) {
            SetText(n);
            Modified = true;
            accepted = true;
        }
        break;
    case etFloat:
    case etMoney: {
        const int kind = ClassifyNumberText(n);
        // A number past the double range would read as 0: refused instead.
        if ((kind == 0 || kind == 1) && !(Clip.contains(DecSep()) && FPrecision == 0) && signOk &&
            ConvertsToFloat(n)) {
            SetText(n);
            // GetFloatValue reads the text just stored, and writing it back brings it into the
            // edit's format even when the precision is not above 0 and SetText did no formatting.
            SetFloatValue(GetFloatValue());
            Modified = true;
            accepted = true;
        }
        break;
    }
    case etUppercase: SetText(QLocale().toUpper(n)); accepted = true; break;
    case etLowerCase: SetText(QLocale().toLower(n)); accepted = true; break;
    case etMixedCase: SetText(ProperCase(n)); accepted = true; break;
    case etAlphaNumeric:
        if (std::all_of(n.begin(), n.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
            SetText(n);
            Modified = true;
            accepted = true;
        }
        break;
    case etValidChars:
        if (std::all_of(n.begin(), n.end(), [this](QChar c) { return ValidChars.contains(c); })) {
            SetText(n);
            Modified = true;
            accepted = true;
        }
        break;
    // These two types take no pasted text; the value stays and the result is false.
    case etRange:
    case etHex: break;
    }
    // Grouping may have shifted the positions worked out above, so a money value longer than three
    // characters is selected whole instead.
    if (FEditType == etMoney && GetText().size() > 3)
        SelectAll();
    else
        SetSelection(caret, selLength);
    // SetText cleared Modified, so it is set again here for the text types that did not do so in
    // their own case.
    if (FEditType == etString || FEditType == etUppercase || FEditType == etMixedCase || FEditType == etLowerCase ||
        FEditType == etPassword)
        Modified = true;
    return accepted;
}
