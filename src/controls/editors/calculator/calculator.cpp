/*
 * Runs a left-to-right calculator inside a number edit whose pop-up holds a keypad. Keypad clicks
 * become tags and act in PressKey; typed characters go through FormKeyPress while the pop-up is
 * shown and through KeyPress otherwise. These routes share the operator steps, which read the
 * operand back from the edit's text, combine it with FPrevval by FPrevop and write the result as
 * text. FNewval says that the next digit starts a new number; FDecim is the divisor of the next
 * keypad decimal. Opening the pop-up saves the text and pending operation for a cancel to restore.
 */
#include "controls/editors/calculator/calculator.h"

#include "controls/editors/dropdown/dropdown_text.h"

#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/messages.h"

#include <QGuiApplication>

#include <cmath>

namespace {

// The codes do not follow the keypad tags: subtraction is tag 11 and multiplication tag 12, but
// their codes are 2 and 1. PressKey therefore maps each tag by name, not by arithmetic.
enum : int { OpNone = -1, OpAdd = 0, OpMul = 1, OpSub = 2, OpDiv = 3 };
// This text is also the error state: the steps compare Text() with it to learn whether the last
// one failed, so it must reach the edit unchanged.
const QString ErrorText = QStringLiteral("Error");

} // namespace

TLoomCalculatorDropdown::TLoomCalculatorDropdown(TComponent *AOwner) : TLoomCustomDropDown(AOwner)
{
    // The base constructor applied its style before this part existed; the
    // keypad colours follow it now.
    SetComponentStyle(GetComponentStyle());
    SetDropDownColor(0xFFFFFF);
    // The same width as the keypad gets in CreateDropDownForm; change the two together.
    SetDropDownWidth(230);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    SetEditType(etFloat);
    SetPrecision(2);
    Init();
}

void TLoomCalculatorDropdown::SetComponentStyle(TLoomStyle AStyle)
{
    TLoomCustomDropDown::SetComponentStyle(AStyle);
    using B = TLoomButtonAppearance;
    using C = TButtonAppearance;
    const B *src = ButtonAppearance();
    C &dst = FCalcButtonAppearance;
    // The keypad has checked colours and the drop-down button does not, so those slots borrow from
    // the disabled and hot ones.
    const std::pair<C::TColorSlot, B::TColorSlot> copies[] = {
        {C::BorderColor, B::BorderColor},       {C::BorderColorHot, B::BorderColorHot},
        {C::BorderColorDown, B::BorderColorDown}, {C::BorderColorChecked, B::BorderColorDisabled},
        {C::Color, B::Color},                   {C::ColorTo, B::ColorTo},
        {C::ColorDown, B::ColorDown},           {C::ColorDownTo, B::ColorDownTo},
        {C::ColorHot, B::ColorHot},             {C::ColorHotTo, B::ColorHotTo},
        {C::ColorChecked, B::ColorDisabledTo},  {C::ColorCheckedTo, B::ColorHotTo},
        {C::ColorDisabled, B::ColorDisabled},   {C::ColorDisabledTo, B::ColorDisabledTo},
    };
    for (const auto &[to, from] : copies)
        dst.Set(to, src->Get(from));
    const bool office2010 = AStyle == tsOffice2010Blue || AStyle == tsOffice2010Silver || AStyle == tsOffice2010Black;
    dst.GlowColorDown = office2010 ? src->Get(B::ColorHot) : TColor(0xD5C244);
    dst.GlowColorHot = office2010 ? src->Get(B::ColorHot) : src->Get(B::ColorDownTo);
}

void TLoomCalculatorDropdown::CreateDropDownForm()
{
    TLoomCustomDropDown::CreateDropDownForm();
    // The keypad is built once; a repeated call keeps the existing panel and its click handler.
    if (FLoomButtonPanel)
        return;
    FLoomButtonPanel = new TCustomButtonPanel(this);
    FLoomButtonPanel->SetParent(DropDownForm());
    FLoomButtonPanel->SetLoomDropDown(this);
    FLoomButtonPanel->SetBounds(0, 0, 230, 150);
    FLoomButtonPanel->BuildButtons();
    SetDropDownControl(FLoomButtonPanel);
    FLoomButtonPanel->OnButtonClick = [this](TObject *, int Index) { ButtonClick(Index); };
}

void TLoomCalculatorDropdown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    if (DropDownForm())
        DropDownForm()->CancelOnDeActivate = false;
    if (FLoomButtonPanel) {
        FLoomButtonPanel->SetButtonAppearance(FCalcButtonAppearance);
        FLoomButtonPanel->SetColor(DropDownColor());
        FLoomButtonPanel->ArrangeButtons();
    }
    // The first digit after opening replaces the shown value instead of extending it: with 12
    // shown, 5 gives 5 and not 125.
    FNewval = true;
    FDecim = 0;
    FCalcClosed = false;
    FTextBeforeDrop = Text();
    FPrevopBeforeDrop = FPrevop;
    FPrevvalBeforeDrop = FPrevval;
}

void TLoomCalculatorDropdown::DoHideDropDown(bool CancelChanges)
{
    // Read before the base call, which may already have hidden the pop-up. A cancel with no pop-up
    // open must not bring back an old saved text.
    const bool open = DroppedDown();
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    // Every key writes its result as the edit's value, so the edit's own
    // cancel would keep it: a cancelled pop-up returns to the text it opened on.
    if (open && CancelChanges) {
        SetText(FTextBeforeDrop);
        FPrevop = FPrevopBeforeDrop;
        FPrevval = FPrevvalBeforeDrop;
    }
}

bool TLoomCalculatorDropdown::CalcShown() const
{
    // FCalcClosed starts true and the first BeforeDropDown clears it; after that the form's
    // visibility decides.
    return !FCalcClosed && DropDownForm() && DropDownForm()->Visible();
}

long double TLoomCalculatorDropdown::ReadText(bool StripSeparators) const
{
    QString t = Text();
    if (StripSeparators)
        t = StripThousandSeparators(t);
    double v = 0;
    // Unreadable text ("-", a pasted word) counts as 0 rather than raising
    // out of a key handler.
    if (t.isEmpty() || t == ErrorText || !TryStrToFloat(t, v, FormatSettings()) || !std::isfinite(v))
        return 0;
    return v;
}

double TLoomCalculatorDropdown::Value() const { return double(ReadText()); }

void TLoomCalculatorDropdown::SetValue(double V) { SetText(Format(QStringLiteral("%g"), V)); }

void TLoomCalculatorDropdown::SetShowThousandSeparator(bool Value)
{
    if (Value == FShowThousandSeparator)
        return;
    FShowThousandSeparator = Value;
    SetEditType(Value ? etMoney : etFloat);
    SetFloatValue(GetFloatValue());
}

// A MaxLength of 0 means no limit.
bool TLoomCalculatorDropdown::TextFull() const { return MaxLength() > 0 && Text().size() >= MaxLength(); }

void TLoomCalculatorDropdown::ShowError()
{
    // Clears the running value but leaves FPrevop to the callers: ShowNumber, Operator and Equals
    // each set it to OpNone after an error.
    SetText(ErrorText);
    FPrevval = 0;
}

void TLoomCalculatorDropdown::ShowNumber(long double V)
{
    // The running value is a long double and may exceed what a double holds. The limit is the
    // largest finite double, so the cast below stays in range.
    if (!std::isfinite(V) || std::fabs(V) > 1.7976931348623157e308L) {
        // An overflow ends the chain: the next key starts a fresh calculation.
        ShowError();
        FPrevop = OpNone;
        FNewval = true;
        FDecim = 0;
        return;
    }
    SetFloatValue(double(V));
}

void TLoomCalculatorDropdown::ApplyPending()
{
    // A missing operand counts as 0, so a pending division with an empty edit ends in the error
    // branch below.
    if (Text().isEmpty() || Text() == ErrorText)
        SetText(QStringLiteral("0"));
    const long double x = ReadText();
    // Applies the operation chosen before this operand, which makes the chain run left to right.
    // For 2 + 3 * 4 =, the first operator stores 2, the second shows 5 and "=" shows 20, not 14.
    // FPrevval keeps its own precision between steps, whatever number of decimals the edit shows.
    switch (FPrevop) {
    case OpAdd: FPrevval += x; break;
    case OpMul: FPrevval *= x; break;
    case OpSub: FPrevval -= x; break;
    case OpDiv:
        if (x == 0) {
            ShowError();
            return;
        }
        FPrevval /= x;
        break;
    default: FPrevval = x; break;
    }
    ShowNumber(FPrevval);
    if (Text() != ErrorText)
        FNewval = true;
}

void TLoomCalculatorDropdown::Operator(int Op)
{
    // The old operation must run before the new one is stored, since ApplyPending works by
    // FPrevop.
    ApplyPending();
    // After an error nothing is pending: the next operand starts afresh.
    FPrevop = Text() == ErrorText ? OpNone : Op;
}

void TLoomCalculatorDropdown::Equals()
{
    ApplyPending();
    if (Text().isEmpty())
        SetText(QStringLiteral("0"));
    // With nothing pending, a second "=" just takes the shown number again and does not repeat the
    // last operation.
    FPrevop = OpNone;
    if (Text() != ErrorText)
        FPrevval = ReadText();
}

void TLoomCalculatorDropdown::Percent()
{
    if (Text().isEmpty() || Text() == ErrorText)
        SetText(QStringLiteral("0"));
    // Takes the shown number as a percentage of the running value and leaves the operation
    // pending. For 200 + 10 % the edit shows 20, and "=" then gives 220.
    const long double v = FPrevval * ReadText() / 100;
    // ShowNumber turns the unusable result into the error text and ends the chain.
    if (!std::isfinite(v))
        ShowNumber(v);
    else
        SetText(Format(QStringLiteral("%g"), double(v)));
}

void TLoomCalculatorDropdown::ClearAll(bool ResetDecimals)
{
    SetText(QStringLiteral("0"));
    FPrevval = 0;
    FPrevop = OpNone;
    if (ResetDecimals)
        FDecim = 0;
}

void TLoomCalculatorDropdown::ButtonClick(int Index)
{
    if (!FLoomButtonPanel || Index < 0 || Index >= int(FLoomButtonPanel->Buttons().size()))
        return;
    // The index is a place in the creation order, not a key code: index 8 is the 0 key and index
    // 11 the 7 key.
    PressKey(FLoomButtonPanel->Buttons()[size_t(Index)].Tag);
}

void TLoomCalculatorDropdown::PressKey(int Tag)
{
    BeforeCalcInput();
    // These keys end the run of decimals. The separator, tag 15, is left out because it sets the
    // divisor itself below.
    if ((Tag >= 10 && Tag <= 14) || (Tag >= 16 && Tag <= 18))
        FDecim = 0;
    if (((Tag >= 0 && Tag <= 9) || Tag == 14 || Tag == 15) && TextFull())
        return;
    if (Tag >= 0 && Tag <= 9) {
        const long double v = ReadText();
        // A zero is replaced only while no decimals are being typed. After "0." the value is still
        // 0 but FDecim is 10, so 5 must add up to 0.5 rather than replace the text.
        if ((v == 0 && FDecim == 0) || FNewval || Text() == ErrorText) {
            SetText(QString::number(Tag));
            FNewval = false;
        } else if (FDecim <= 0) {
            ShowNumber(v * 10 + Tag);
        } else {
            // Each decimal is added at its own weight. For 1.25, the separator sets FDecim to 10,
            // the 2 gives 1 + 2/10 and raises it to 100, and the 5 gives 1.2 + 5/100.
            ShowNumber(v + static_cast<long double>(Tag) / FDecim);
            // Past the digits a number can carry, further decimals change nothing.
            if (FDecim < 1000000000000000000LL)
                FDecim *= 10;
        }
        SetModifiedFlag(true);
        return;
    }
    switch (Tag) {
    case 10: Operator(OpAdd); break;
    case 11: Operator(OpSub); break;
    case 12: Operator(OpMul); break;
    case 13: Operator(OpDiv); break;
    case 14: {
        const QString t = Text();
        SetText(t.contains(u'-') ? t.mid(1) : QStringLiteral("-") + t);
        break;
    }
    case 15: {
        const QChar sep = FormatSettings().DecimalSeparator;
        // A separator that opens a new number starts from "0". FNewval is cleared below so that
        // the next digit joins this text and does not replace it.
        if (FNewval)
            SetText(QStringLiteral("0"));
        if (!Text().contains(sep))
            SetText(Text() + sep);
        FDecim = 10;
        FNewval = false;
        break;
    }
    case 16:
    case 30:
    case 32: ClearAll(Tag == 16); break;
    case 17: Equals(); break;
    case 18: Percent(); break;
    case 31:
        // Removes the last digit of the number, not of the formatted text: a shown 12.50 is first
        // written as 12.5 and then becomes "12.". With an operation pending the key does nothing.
        if (FPrevop == OpNone) {
            const QString g = FloatToStrF(double(ReadText()), TFloatFormat::ffGeneral, 15, 0);
            SetText(g.left(g.size() - 1));
        }
        break;
    // The memory changes only through tags 33, 35 and 36, so clearing the calculation or closing
    // the pop-up keeps it.
    case 33: FMVal = 0; break;
    case 34: ShowNumber(FMVal); break;
    // The memory reads the shown number as "=" does; a thousand separator
    // must not make the value unreadable.
    case 35: FMVal = ReadText(); break;
    case 36: FMVal += ReadText(); break;
    case 37: {
        const long double v = ReadText();
        if (v >= 0)
            ShowNumber(std::sqrt(v));
        else
            SetText(ErrorText);
        break;
    }
    case 38: {
        const long double v = ReadText();
        if (v != 0)
            ShowNumber(1 / v);
        else
            SetText(ErrorText);
        break;
    }
    // An unknown tag leaves without marking the edit as modified.
    default: return;
    }
    SetModifiedFlag(true);
}

void TLoomCalculatorDropdown::KeyPress(QChar &Key)
{
    // The pop-up need not hold the keyboard while it is open: a character
    // typed into the edit then counts as typed on the pad, operators included.
    if (CalcShown() && !FFromPad) {
        // FormKeyPress does the whole work for this character; clearing Key keeps the edit from
        // handling it a second time.
        FormKeyPress(Key);
        Key = QChar();
        return;
    }
    const char16_t c = Key.unicode();
    if (!CalcShown()) {
        switch (c) {
        case u'\r':
        // With the pop-up closed, Enter counts as "=" and is consumed here.
        case u'=': Equals(); Key = QChar(); return;
        case u'%': Percent(); Key = QChar(); return;
        case u'*': Operator(OpMul); Key = QChar(); return;
        case u'+': Operator(OpAdd); Key = QChar(); return;
        case u'-': Operator(OpSub); Key = QChar(); return;
        case u'/': Operator(OpDiv); Key = QChar(); return;
        case u'C':
        case u'c':
            SetText(QStringLiteral("0"));
            FNewval = true;
            FPrevop = OpNone;
            Key = QChar();
            return;
        default: break;
        }
    }
    const QChar dec = FormatSettings().DecimalSeparator;
    const QChar th = FormatSettings().ThousandSeparator;
    const bool digit = c >= u'0' && c <= u'9';
    if (!(digit || Key == dec || c == 8 || c == u'-' || (FShowThousandSeparator && Key == th))) {
        Key = QChar();
        return;
    }
    const QString t = Text();
    // A shown zero ("0" formatted to the precision) is replaced by the digit.
    TDropDownTextRules zeroRules = Rules();
    // The zero is formatted by a copy of the edit's rules, so the edit's own text is not touched.
    // With two decimals it looks like 0.00.
    zeroRules.SetText(QStringLiteral("0"));
    const bool zero = t == QLatin1String("0") || t == ErrorText || t == zeroRules.GetText();
    if (digit && (zero || FNewval)) {
        SetText(QString(Key));
        Key = QChar();
        // The caret goes behind the prefix and the one digit just set, so the next digit is typed
        // after it.
        const int caret = int(Prefix().size()) + 1;
        SetSelStart(caret);
        SetSelLength(0);
        FNewval = false;
        return;
    }
    // Deleting the last character leaves "0" and not an empty edit.
    if (c == 8 && t.size() == 1) {
        SetText(QStringLiteral("0"));
        Key = QChar();
        SetSelStart(int(Prefix().size()) + 1);
        SetSelLength(0);
        return;
    }
    if (Key == th || (Key == dec && t.contains(dec))) {
        Key = QChar();
        return;
    }
    TLoomCustomDropDown::KeyPress(Key);
}

void TLoomCalculatorDropdown::FormKeyPress(QChar &Key)
{
    const QChar c = Key;
    const bool fromPad = FFromPad;
    // Without this mark, a KeyPress call made by the base would be sent straight back here and
    // never end. The former value is restored afterwards, which keeps nested calls right.
    FFromPad = true;
    TLoomCustomDropDown::FormKeyPress(Key);
    FFromPad = fromPad;
    BeforeCalcInput();
    const QChar dec = FormatSettings().DecimalSeparator;
    if (c == dec && !Text().contains(dec))
        SetText(Text() + dec);
    const bool digit = c >= u'0' && c <= u'9';
    if (digit && TextFull())
        return;
    switch (c.unicode()) {
    case u'\r':
        // The result must be in the edit before the pop-up closes and keeps it. The "=" key
        // calculates too but leaves the pop-up open.
        Equals();
        DoHideDropDown(false);
        break;
    case 27: DoHideDropDown(true); break;
    case u'&':
        if (QGuiApplication::keyboardModifiers() & Qt::AltModifier)
            DoHideDropDown(true);
        break;
    case u'%': Percent(); break;
    case u'*': Operator(OpMul); break;
    case u'+': Operator(OpAdd); break;
    case u'-': Operator(OpSub); break;
    case u'/': Operator(OpDiv); break;
    case u'=': Equals(); break;
    case u'C':
    case u'c':
        SetText(QStringLiteral("0"));
        FPrevval = 0;
        FNewval = true;
        FPrevop = OpNone;
        break;
    default:
        // The digit's text was the base call's business; here it is only noted that a number is
        // now being typed.
        if (digit)
            FNewval = false;
        break;
    }
}

void TLoomCalculatorDropdown::FormKeyDown(WORD &Key, TShiftState Shift)
{
    const WORD k = Key;
    TLoomCustomDropDown::FormKeyDown(Key, Shift);
    if (k == VK_TAB || k == VK_F4) {
        // Tab and F4 keep the shown text as it is; unlike Enter they do not run the pending
        // operation.
        DoHideDropDown(false);
    } else if (k == VK_BACK) {
        // Unlike the keypad's Back key, this shortens the text itself and also works while an
        // operation is pending.
        QString t = Text();
        t.chop(1);
        SetText(t.isEmpty() || t == ErrorText ? QStringLiteral("0") : t);
    }
}

void TLoomCalculatorDropdown::KeyDown(WORD &Key, TShiftState Shift)
{
    const WORD k = Key;
    TLoomCustomDropDown::KeyDown(Key, Shift);
    // Checked after the base has handled the key, so a Delete that empties the edit leaves "0".
    if (k == VK_DELETE && (Text().isEmpty() || Text() == ErrorText))
        SetText(QStringLiteral("0"));
}

void TLoomCalculatorDropdown::DoEnter()
{
    // A click that focuses the edit places the caret; the keyboard selects all.
    if (AutoSelect() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        SelectAll();
    TLoomCustomDropDown::DoEnter();
}
