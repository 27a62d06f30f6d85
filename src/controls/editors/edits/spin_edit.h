#pragma once

// TLsgSpinEdit: a one-line edit with an up/down button pair that steps an
// integer, a number with fixed decimals, a date (the field under the caret:
// day, month or year) or a time of day (hour, minute or second).
//
// TLsgSpinButton: the pair; TLoomTimerSpeedButton: one of its buttons, which
// repeats its click while held: the first repeat 400 ms after the press,
// then every 100 ms, on the timer service (Timers()), so tests drive it with
// fake time.
//
//     auto *spin = new TLsgSpinEdit(form);
//     spin->SetSpinType(sptDate);
//     spin->SetDateValue(EncodeDate(2024, 1, 31));
//     spin->SetSelStart(4);     // the caret in the month of "31.01.2024"
//     spin->StepUp(false);      // 29.02.2024

#include "controls/editors/edits/spin_rules.h"

#include "platform/ui/stdctrls.h"

enum class TButtonDirection { bdLeft, bdRight, bdUp, bdDown };
using enum TButtonDirection;
enum class TEditAlign { eaLeft, eaRight, eaCenter };
using enum TEditAlign;

class TLsgSpinButton;

class TLoomTimerSpeedButton : public TCustomControl
{
public:
    TLoomTimerSpeedButton(TLsgSpinButton *AOwner, TButtonDirection ADirection);
    ~TLoomTimerSpeedButton() override;

    TButtonDirection ButtonDirection() const { return FButtonDirection; }
    bool AllowTimer = true;
    bool FocusRect = false;
    bool Flat = false;
    // The face shows the edit's background instead of the button colour.
    bool Transparent = false;
    bool Pressed() const { return FPressed; }
    bool HasMouse() const { return FHasMouse; }
    // The repeat timer's id in the timer service; 0 when stopped.
    int RepeatTimer() const { return FTimer; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;

private:
    void StopTimer();
    void TimerTick();
    TLsgSpinButton *FPair;
    TButtonDirection FButtonDirection;
    bool FPressed = false;
    bool FHasMouse = false;
    int FTimer = 0;
    bool FRepeating = false;
};

class TLsgSpinButton : public TWinControl
{
public:
    explicit TLsgSpinButton(TComponent *AOwner);

    TLoomTimerSpeedButton *UpButton() const { return FUpButton; }
    TLoomTimerSpeedButton *DownButton() const { return FDownButton; }
    TLoomTimerSpeedButton *FocusedButton() const { return FFocusedButton; }
    void SetFocusedButton(TLoomTimerSpeedButton *Button);
    TSpinDirection Direction() const { return FDirection; }
    void SetDirection(TSpinDirection Value);
    // Both buttons' looks; kept when a new direction makes new buttons.
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TWinControl *FocusControl = nullptr;
    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone;
    TColor ButtonBorderColor = clNone, ButtonTextColor = clNone, ButtonTextColorHot = clNone,
           ButtonTextColorDown = clNone;
    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // A button's click (the press released over it, or a repeat).
    void ButtonClick(TLoomTimerSpeedButton *Button);
    void ButtonPressed(TLoomTimerSpeedButton *Button);

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;

private:
    void LayoutButtons();
    TLoomTimerSpeedButton *FUpButton;
    TLoomTimerSpeedButton *FDownButton;
    TLoomTimerSpeedButton *FFocusedButton;
    TSpinDirection FDirection = spVertical;
    bool FFlat = false;
    bool FTransparent = false;
};

class TLsgSpinEdit : public TEdit
{
public:
    explicit TLsgSpinEdit(TComponent *AOwner);
    ~TLsgSpinEdit() override;

    TLsgSpinButton *Button() const { return FButton; }

    // ---- values by kind
    int Value() const;
    void SetValue(int AValue);
    double FloatValue() const;
    void SetFloatValue(double AValue);
    TDateTime DateValue() const;
    void SetDateValue(TDateTime AValue);
    TDateTime TimeValue() const;
    void SetTimeValue(TDateTime AValue);

    TLsgSpinType SpinType() const { return FSpinType; }
    void SetSpinType(TLsgSpinType Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    TSpinDirection Direction() const { return FDirection; }
    void SetDirection(TSpinDirection Value);
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
    bool SpinFlat() const { return FButton->Flat(); }
    void SetSpinFlat(bool Value) { FButton->SetFlat(Value); }
    bool SpinTransparent() const { return FButton->Transparent(); }
    void SetSpinTransparent(bool Value);
    TEditAlign EditAlign() const { return FEditAlign; }
    void SetEditAlign(TEditAlign Value);
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool Value) { FShowSeconds = Value; }

    int MinValue = 0, MaxValue = 100;
    double MinFloatValue = 0.0, MaxFloatValue = 100.0;
    TDateTime MinDateValue = 0, MaxDateValue = 0;
    int Increment = 1;
    double IncrementFloat = 0.1;
    double IncrementFloatPage = 1.0;
    int IncrementHours = 1, IncrementMinutes = 1, IncrementSeconds = 1;
    bool ReturnIsTab = false;
    bool ExcelStyleDecimalSeparator = false;
    bool AllowEmptyValue = false;

    // ---- stepping
    virtual void StepUp(bool Page);
    virtual void StepDown(bool Page);
    virtual bool IsValidChar(QChar Key) const;
    virtual void UpClick() { StepUp(false); }
    virtual void DownClick() { StepDown(false); }
    // The smallest height the font needs.
    int GetMinHeight() const;

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void NativeClipboard(UINT Msg) override;
    void Dispatch(TMessage &Message) override;

private:
    void Step(int Direction, bool Page);
    void Relayout();
    void WriteKeepingCaret(const QString &Text);

    TLsgSpinButton *FButton = nullptr;
    TLsgSpinType FSpinType = sptNormal;
    TSpinDirection FDirection = spVertical;
    int FPrecision = 0;
    bool FEditorEnabled = true;
    bool FShowSeconds = true;
    TEditAlign FEditAlign = eaLeft;
    TDateTime FDateValue = 0, FTimeValue = 0;
};
