// The spin edit, its button pair and the auto-repeating button.

#include "controls/editors/edits/spin_edit.h"

#include "platform/rtl/floatconv.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/clock_service.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>

// ---- the auto-repeating button --------------------------------------------------------------------

TLoomTimerSpeedButton::TLoomTimerSpeedButton(TLsgSpinButton *AOwner, TButtonDirection ADirection)
    : TCustomControl(AOwner), FPair(AOwner), FButtonDirection(ADirection)
{
    SetParent(AOwner);
}

// The timer service holds a callback that captures this button, so the timer must end before the
// object does.
TLoomTimerSpeedButton::~TLoomTimerSpeedButton() { StopTimer(); }

// Stops the timer if one runs and forgets that it was repeating, so the next press waits the full
// 400 ms again. Calling it with no timer running only resets the two fields.
void TLoomTimerSpeedButton::StopTimer()
{
    if (FTimer)
        Timers().Stop(FTimer);
    FTimer = 0;
    FRepeating = false;
}

// Runs once when the 400 ms wait ends, then on each 100 ms tick. A button held for 650 ms clicks
// at 400, 500 and 600 ms and once more from MouseUp when it is released inside, four clicks in
// all.
void TLoomTimerSpeedButton::TimerTick()
{
    if (!FRepeating) {
        // The first repeat came after 400 ms; the next ones every 100 ms.
        FRepeating = true;
        // The id of the repeating timer replaces that of the single wait, so StopTimer ends the
        // timer that is now running.
        FTimer = Timers().Start(100, true, [this] { TimerTick(); });
    }
    if (!FPressed)
        return;
    // A step can raise, for instance a year step from 29 February. The timer is stopped before the
    // error is handed on, otherwise the same error would come back every 100 ms.
    try {
        FPair->ButtonClick(this);
    } catch (...) {
        StopTimer();
        Application->HandleException(this);
    }
}

void TLoomTimerSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    FPressed = true;
    // The press only moves the focus. The value changes on release or on the first timer tick,
    // both through ButtonClick.
    FPair->ButtonPressed(this);
    if (AllowTimer) {
        // A second press without a release between would otherwise overwrite FTimer and leave the
        // first timer running with no id to stop it.
        StopTimer();
        FTimer = Timers().Start(400, false, [this] { TimerTick(); });
    }
    Invalidate();
}

void TLoomTimerSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    // The release of any mouse button ends the hold, and it does so before the click below, so no
    // tick can follow that last step.
    StopTimer();
    // Read before the reset: a release whose press did not start on this button, or came while it
    // was disabled, must not click.
    const bool wasPressed = FPressed;
    FPressed = false;
    Invalidate();
    if (wasPressed && Button == mbLeft && X >= 0 && Y >= 0 && X < Width() && Y < Height())
        FPair->ButtonClick(this);
}

void TLoomTimerSpeedButton::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        FHasMouse = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TCustomControl::Dispatch(Message);
}

void TLoomTimerSpeedButton::Paint()
{
    TCanvas &c = *Canvas();
    const TRect r = ClientRect();
    // A ButtonColor other than clNone takes over the whole look: it overrides the parent's colour
    // and leaves out the bevel. Pressed wins over hover.
    const bool coloured = FPair->ButtonColor != clNone;
    TColor face = clBtnFace;
    if (Transparent && FPair->Parent())
        face = FPair->Parent()->Color();
    if (coloured)
        face = FPressed ? FPair->ButtonColorDown : FHasMouse ? FPair->ButtonColorHot : FPair->ButtonColor;
    c.Brush()->SetColor(face);
    c.Pen()->SetColor(face);
    c.FillRect(r);
    // Left and top lines in one colour, right and bottom in the other; swapping the two while
    // pressed makes the face look sunk.
    if (!coloured && !Flat && !Transparent) {
        c.Pen()->SetColor(FPressed ? clBtnShadow : clBtnHighlight);
        c.MoveTo(0, r.Bottom - 1);
        c.LineTo(0, 0);
        c.LineTo(r.Right - 1, 0);
        c.Pen()->SetColor(FPressed ? clBtnHighlight : clBtnShadow);
        c.LineTo(r.Right - 1, r.Bottom - 1);
        c.LineTo(0, r.Bottom - 1);
    }
    // The arrow, centred on a 12 x 14 cell in the middle of the button.
    const int L = (r.Width() - 12) / 2 + (FPressed ? 1 : 0);
    // For the upper button of a 15 x 25 pair, which is 15 x 12, L is 1 and T is 2, so the up arrow
    // has its base from (5, 6) to (9, 6) and its tip at (7, 4). While pressed, both offsets grow
    // by one and the arrow shifts with the bevel.
    const int T = (r.Height() - 6) / 2 + (FPressed ? 1 : 0) - 1;
    c.Brush()->SetColor(Enabled() ? clBlack : clGrayText);
    c.Pen()->SetColor(Enabled() ? clBlack : clGrayText);
    switch (FButtonDirection) {
    case bdLeft: c.Polygon({TPoint(L + 5, T + 1), TPoint(L + 3, T + 3), TPoint(L + 5, T + 5)}); break;
    case bdRight: c.Polygon({TPoint(L + 3, T + 1), TPoint(L + 5, T + 3), TPoint(L + 3, T + 5)}); break;
    case bdUp: c.Polygon({TPoint(L + 4, T + 4), TPoint(L + 8, T + 4), TPoint(L + 6, T + 2)}); break;
    case bdDown: c.Polygon({TPoint(L + 4, T + 2), TPoint(L + 8, T + 2), TPoint(L + 6, T + 4)}); break;
    }
}

// ---- the pair -------------------------------------------------------------------------------------

TLsgSpinButton::TLsgSpinButton(TComponent *AOwner) : TWinControl(AOwner)
{
    FUpButton = new TLoomTimerSpeedButton(this, bdUp);
    FDownButton = new TLoomTimerSpeedButton(this, bdDown);
    FFocusedButton = FUpButton;
    // The base version does not place the buttons, so LayoutButtons has to follow.
    TWinControl::SetBounds(0, 0, 15, 25);
    LayoutButtons();
}

void TLsgSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The width may be raised here: a vertical pair asked for 10 becomes 15 wide. LayoutButtons
    // then works from the size the control really has.
    const TSpinButtonLayout l = SpinButtonLayout(FDirection, AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, l.Width, AHeight);
    LayoutButtons();
}

void TLsgSpinButton::LayoutButtons()
{
    if (!FUpButton || !FDownButton)
        return;
    const TSpinButtonLayout l = SpinButtonLayout(FDirection, Width(), Height());
    FUpButton->SetBoundsRect(l.Up);
    FDownButton->SetBoundsRect(l.Down);
}

void TLsgSpinButton::SetDirection(TSpinDirection Value)
{
    if (Value == FDirection)
        return;
    FDirection = Value;
    // A button's direction is fixed when it is built, so a new direction needs new buttons.
    // FFocusedButton pointed at one of the deleted pair and must be set again; Flat and
    // Transparent are copied from the pair's own fields, while other button settings start at
    // their defaults.
    delete FUpButton;
    delete FDownButton;
    FUpButton = new TLoomTimerSpeedButton(this, Value == spHorizontal ? bdRight : bdUp);
    FDownButton = new TLoomTimerSpeedButton(this, Value == spHorizontal ? bdLeft : bdDown);
    FFocusedButton = FUpButton;
    for (TLoomTimerSpeedButton *b : {FUpButton, FDownButton}) {
        b->Flat = FFlat;
        b->Transparent = FTransparent;
    }
    // Goes through SetBounds so that the new buttons are placed. In a horizontal pair the up
    // button is the one on the right.
    SetBounds(Left(), Top(), Value == spHorizontal ? 20 : 15, Height());
}

void TLsgSpinButton::SetFlat(bool Value)
{
    FFlat = Value;
    for (TLoomTimerSpeedButton *b : {FUpButton, FDownButton}) {
        b->Flat = Value;
        b->Invalidate();
    }
}

void TLsgSpinButton::SetTransparent(bool Value)
{
    FTransparent = Value;
    for (TLoomTimerSpeedButton *b : {FUpButton, FDownButton}) {
        b->Transparent = Value;
        b->Invalidate();
    }
}

void TLsgSpinButton::SetFocusedButton(TLoomTimerSpeedButton *Button)
{
    // Refused unless the pair itself is a tab stop that can take the focus, so the marked button
    // may differ from the one just clicked.
    if (!Button || Button == FFocusedButton || !TabStop() || !CanFocus())
        return;
    // The old button must lose its mark while FFocusedButton still points at it.
    FFocusedButton->FocusRect = false;
    FFocusedButton = Button;
    if (Focused()) {
        FFocusedButton->FocusRect = true;
        Invalidate();
    }
}

void TLsgSpinButton::ButtonPressed(TLoomTimerSpeedButton *Button)
{
    SetFocusedButton(Button);
    // FocusControl comes before the pair. The spin edit names itself here, so pressing an arrow
    // puts the focus in its text.
    if (FocusControl && FocusControl->TabStop() && FocusControl->CanFocus() && !FocusControl->Focused())
        FocusControl->SetFocus();
    else if (TabStop() && !Focused() && CanFocus())
        SetFocus();
}

void TLsgSpinButton::ButtonClick(TLoomTimerSpeedButton *Button)
{
    // Whatever is not the up button counts as down; a side without a handler does nothing.
    if (Button == FUpButton) {
        if (OnUpClick)
            OnUpClick(this);
    } else if (OnDownClick) {
        OnDownClick(this);
    }
}

void TLsgSpinButton::KeyDown(WORD &Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    // Key is tested after the base call, so a key cleared there no longer clicks. The arrow keys
    // click their own button even when SetFocusedButton refuses to move the mark.
    if (Key == VK_SPACE)
        ButtonClick(FFocusedButton);
    else if (Key == VK_UP || Key == VK_DOWN) {
        TLoomTimerSpeedButton *b = Key == VK_UP ? FUpButton : FDownButton;
        SetFocusedButton(b);
        ButtonClick(b);
    }
}

// ---- the edit -------------------------------------------------------------------------------------

TLsgSpinEdit::TLsgSpinEdit(TComponent *AOwner) : TEdit(AOwner)
{
    // Without this, giving the control a name could also write that name into its text.
    FControlStyle >> csSetCaption;
    FButton = new TLsgSpinButton(this);
    FButton->SetParent(this);
    FButton->SetBounds(0, 0, 15, 17);
    FButton->FocusControl = this;
    // The button widget must not take the focus from the text, because the caret there picks the
    // date or time field to step.
    FButton->Handle()->setFocusPolicy(Qt::NoFocus);
    FButton->Handle()->setCursor(Qt::ArrowCursor);
    // The lambdas call virtual methods, so a derived edit can change what a click does by
    // overriding UpClick or DownClick.
    FButton->OnUpClick = [this](TObject *) { UpClick(); };
    FButton->OnDownClick = [this](TObject *) { DownClick(); };
    TEdit::SetTextBuf(QStringLiteral("0"));
    Relayout();
}

TLsgSpinEdit::~TLsgSpinEdit() = default;

// The text is the only store of the number. Blank text reads as 0 whatever the limits, and text
// that is no integer reads as MinValue.
int TLsgSpinEdit::Value() const
{
    const QString t = Text().trimmed();
    if (t.isEmpty())
        return 0;
    int v = 0;
    return TryStrToInt(t, v) ? v : MinValue;
}

void TLsgSpinEdit::SetValue(int AValue)
{
    // Equal limits mean no limit. The two are put in order first because std::clamp needs the
    // lower one first: with 100 and 0, a value of 150 becomes 100.
    if (MinValue != MaxValue)
        AValue = std::clamp(AValue, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    TEdit::SetTextBuf(QString::number(AValue));
    if (!FEditorEnabled)
        TEdit::SelectAll();
}

double TLsgSpinEdit::FloatValue() const
{
    double v = 0;
    // A text that is no number reads as the integer lower bound.
    return TryStrToFloat(Text(), v) && std::isfinite(v) ? v : double(MinValue);
}

void TLsgSpinEdit::SetFloatValue(double AValue)
{
    if (!std::isfinite(AValue))
        return; // NaN and infinity have no text to show: refused
    if (MinFloatValue != MaxFloatValue) {
        if (AValue <= MinFloatValue)
            AValue = MinFloatValue;
        else if (AValue >= MaxFloatValue)
            AValue = MaxFloatValue;
    }
    // Later steps start from this text, so decimals cut here are gone: with a precision of 2,
    // 3.14159 is kept as 3.14. A precision of 0 does not round but writes the number in general
    // form.
    TEdit::SetTextBuf(FPrecision != 0 ? FloatToStrF(AValue, TFloatFormat::ffFixed, 15, FPrecision)
                                      : FloatToStr(AValue));
}

TDateTime TLsgSpinEdit::DateValue() const
{
    const QString t = Text();
    // The constructor's "0" and an empty text both stand for no date yet and give the current
    // moment. Other text that is no date gives MinDateValue.
    if (t.isEmpty() || t == QLatin1String("0"))
        return Now();
    TDateTime v = 0;
    return TryStrToDate(t, v) ? v : MinDateValue;
}

void TLsgSpinEdit::WriteKeepingCaret(const QString &Text)
{
    // Writing the text can move the caret, and the next step would then change another field.
    // Putting it back lets repeated steps stay on the month, say.
    const int caret = SelStart();
    TEdit::SetTextBuf(Text);
    SetSelStart(caret);
}

void TLsgSpinEdit::SetDateValue(TDateTime AValue)
{
    FDateValue = AValue;
    // While the control is loading, the value is only noted and the text stays as it is.
    if (HasState(csLoading))
        return;
    // The limits are both 0 by default, which switches the clamping off.
    if (MinDateValue != MaxDateValue)
        AValue = std::clamp(AValue, std::min(MinDateValue, MaxDateValue), std::max(MinDateValue, MaxDateValue));
    WriteKeepingCaret(DateToStr(AValue));
}

TDateTime TLsgSpinEdit::TimeValue() const
{
    TDateTime v = 0;
    // Text that is no time reads as 0, which is midnight.
    return SpinTryParseTime(Text(), v, FormatSettings()) ? v : 0;
}

void TLsgSpinEdit::SetTimeValue(TDateTime AValue)
{
    FTimeValue = AValue;
    if (HasState(csLoading))
        return;
    // Times share the date limits, here as fractions of a day: a maximum of 0.75 is 18:00. A step
    // up from 23:30 by one hour gives a value just over 1; without limits it is shown as 0:30,
    // since the formats carry no day.
    if (MinDateValue != MaxDateValue)
        AValue = std::clamp(AValue, std::min(MinDateValue, MaxDateValue), std::max(MinDateValue, MaxDateValue));
    WriteKeepingCaret(FShowSeconds ? FormatDateTime(FormatSettings().LongTimeFormat, AValue)
                                   : FormatDateTime(QStringLiteral("h:nn"), AValue));
}

void TLsgSpinEdit::SetSpinType(TLsgSpinType Value)
{
    // Each case reads the present text by the new type's rules and writes it back in the new form.
    // Going to sptTime, "12" becomes twelve o'clock; going to sptNormal, a date text is no integer
    // and becomes MinValue.
    FSpinType = Value;
    switch (Value) {
    case sptNormal: SetValue(this->Value()); break;
    case sptFloat: SetFloatValue(FloatValue()); break;
    case sptDate: SetDateValue(DateValue()); break;
    case sptTime: SetTimeValue(TimeValue()); break;
    }
}

void TLsgSpinEdit::SetPrecision(int Value)
{
    FPrecision = Value;
    if (FSpinType == sptFloat)
        SetFloatValue(FloatValue());
}

void TLsgSpinEdit::SetDirection(TSpinDirection Value)
{
    if (Value == FDirection)
        return;
    FDirection = Value;
    // The pair changes its own width first; Relayout then uses the new FDirection to place it and
    // set the text margin.
    FButton->SetDirection(Value);
    Relayout();
}

void TLsgSpinEdit::SetSpinTransparent(bool Value)
{
    FButton->SetTransparent(Value);
    Relayout();
}

void TLsgSpinEdit::SetEditAlign(TEditAlign Value)
{
    FEditAlign = Value;
    const Qt::Alignment h = Value == eaRight ? Qt::AlignRight : Value == eaCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    Widget()->setAlignment(h | Qt::AlignVCenter);
}

void TLsgSpinEdit::StepUp(bool Page) { Step(+1, Page); }
void TLsgSpinEdit::StepDown(bool Page) { Step(-1, Page); }

void TLsgSpinEdit::Step(int Direction, bool Page)
{
    // Keys and buttons both end up here, so this one test covers them. The value setters do not
    // look at ReadOnly.
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    switch (FSpinType) {
    // The sum is made in 64 bits and cut to the int range, so a step up from INT_MAX stays there
    // instead of overflowing; SetValue then applies the limits. Page changes the step size for
    // sptFloat only.
    case sptNormal: SetValue(int(std::clamp<int64_t>(int64_t(Value()) + int64_t(Direction) * Increment, INT_MIN, INT_MAX))); break;
    case sptFloat: SetFloatValue(FloatValue() + Direction * (Page ? IncrementFloatPage : IncrementFloat)); break;
    case sptDate:
        // The new date is worked out before anything is written, so a step that raises leaves the
        // text as it was.
        SetDateValue(SpinStepDate(DateValue(), Text(), SelStart(), Direction, FormatSettings()));
        break;
    case sptTime:
        SetTimeValue(SpinStepTime(TimeValue(), Text(), SelStart(), Direction, FShowSeconds,
                                  {IncrementHours, IncrementMinutes, IncrementSeconds}, FormatSettings()));
        break;
    }
}

bool TLsgSpinEdit::IsValidChar(QChar Key) const
{
    TSpinKeyContext c;
    c.SpinType = FSpinType;
    c.Text = Text();
    c.SelStart = SelStart();
    c.SelLength = SelLength();
    c.Precision = FPrecision;
    c.EditorEnabled = FEditorEnabled;
    return SpinIsValidChar(Key, c, FormatSettings());
}

void TLsgSpinEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    switch (Key) {
    // Step keys are cleared and do not reach TEdit::KeyDown, which keeps them from also moving the
    // caret.
    case VK_PRIOR: StepUp(true); Key = 0; return;
    case VK_NEXT: StepDown(true); Key = 0; return;
    case VK_UP: StepUp(false); Key = 0; return;
    case VK_DOWN: StepDown(false); Key = 0; return;
    default: break;
    }
    if (Key == VK_RETURN && ReturnIsTab) {
        Key = VK_TAB;
        PostMessage(WM_KEYDOWN, VK_TAB, 0);
    }
    // Delete comes as a key, not as a character, so IsValidChar never sees it and it has to be
    // blocked here.
    if (Key == VK_DELETE && !FEditorEnabled)
        Key = 0;
    TEdit::KeyDown(Key, Shift);
}

void TLsgSpinEdit::KeyPress(QChar &Key)
{
    // A refused character is turned into a null one, which the base still receives. A null Key on
    // entry is passed on without a beep.
    if (!Key.isNull() && !IsValidChar(Key)) {
        Key = QChar();
        QApplication::beep();
    }
    TEdit::KeyPress(Key);
}

void TLsgSpinEdit::Dispatch(TMessage &Message)
{
    // The keypad's decimal key types the locale's separator when asked.
    if (Message.Msg == WM_CHAR && ExcelStyleDecimalSeparator && (Message.LParam & KF_KEYPAD_BIT) &&
        Message.WParam == u'.')
        Message.WParam = FormatSettings().DecimalSeparator.unicode();
    TEdit::Dispatch(Message);
}

void TLsgSpinEdit::NativeClipboard(UINT Msg)
{
    // Paste and cut change the text without passing KeyPress, so they need their own test. Copying
    // still works.
    if ((Msg == WM_PASTE || Msg == WM_CUT) && (!FEditorEnabled || ReadOnly()))
        return;
    TEdit::NativeClipboard(Msg);
}

void TLsgSpinEdit::DoEnter()
{
    // With editing enabled, a click leaves the selection alone so that it can place the caret;
    // entering by keyboard selects the whole text.
    if (AutoSelect() && !(FEditorEnabled && (QGuiApplication::mouseButtons() & Qt::LeftButton)))
        TEdit::SelectAll();
    TEdit::DoEnter();
}

void TLsgSpinEdit::DoExit()
{
    // Only a value outside its limits is rewritten, by the setter that clamps it: with limits 0
    // and 100, "250" becomes "100" on leaving, while "007" stays as typed.
    TEdit::DoExit();
    switch (FSpinType) {
    case sptNormal: {
        const int v = Value();
        if (MinValue != MaxValue && (v < MinValue || v > MaxValue))
            SetValue(v);
        break;
    }
    case sptFloat: {
        const double v = FloatValue();
        if (MinFloatValue != MaxFloatValue && (v < MinFloatValue || v > MaxFloatValue))
            SetFloatValue(v);
        break;
    }
    case sptDate:
    case sptTime: {
        const TDateTime v = FSpinType == sptDate ? DateValue() : TimeValue();
        if (MinDateValue != MaxDateValue && (v < MinDateValue || v > MaxDateValue)) {
            if (FSpinType == sptDate)
                SetDateValue(v);
            else
                SetTimeValue(v);
        }
        break;
    }
    }
}

int TLsgSpinEdit::GetMinHeight() const
{
    const int h = QFontMetrics(Widget()->font()).height();
    const int sys = QFontMetrics(QApplication::font()).height();
    // With both fonts 16 pixels high this gives 16 + 4 + 2 = 22. The smaller font sets the
    // padding, so a large control font does not inflate it.
    return h + std::min(h, sys) / 4 + 2;
}

void TLsgSpinEdit::Resize()
{
    TEdit::Resize();
    Relayout();
}

void TLsgSpinEdit::Relayout()
{
    if (!FButton)
        return;
    // The resize caused by SetHeight comes back here through Resize with enough height, and that
    // second pass places the buttons.
    if (Height() < GetMinHeight()) {
        SetHeight(GetMinHeight());
        return;
    }
    const int pairWidth = FDirection == spHorizontal ? 20 : 15;
    // Leaves one pixel free at the top, right and bottom: in a 100 x 22 edit the vertical pair
    // sits at x = 84 and is 20 high. The right margin of 17 then keeps the text from running under
    // it.
    FButton->SetBounds(Width() - pairWidth - 1, 1, pairWidth, Height() - 2);
    Widget()->setTextMargins(0, 0, FButton->Width() + 2, 0);
}
