#pragma once

// TLoomCalculatorDropdown: a number edit whose pop-up holds the calculator
// keypad. A four-function calculator (applied left to right) with percent,
// square root, reciprocal, sign change, backspace, clear and one memory
// register. The edit shows the operand or result in the float edit type
// (money type with ShowThousandSeparator).
//
// Every result that is not a finite number (a division by zero, the root of
// a negative number, the reciprocal of 0, an overflow from a long run of
// digits or products) shows "Error"; the next digit starts a new number.

#include "controls/editors/calculator/calculator_keypad.h"
#include "controls/editors/dropdown/dropdown_edit.h"

class TLoomCalculatorDropdown : public TLoomCustomDropDown
{
public:
    explicit TLoomCalculatorDropdown(TComponent *AOwner);

    TButtonAppearance *CalcButtonAppearance() { return &FCalcButtonAppearance; }
    void SetCalcButtonAppearance(const TButtonAppearance &Value) { FCalcButtonAppearance.Assign(&Value); }
    bool ShowThousandSeparator() const { return FShowThousandSeparator; }
    void SetShowThousandSeparator(bool Value);
    // The shown number: thousand separators removed, the locale's decimal
    // separator; an empty or unreadable text gives 0.
    double Value() const;
    void SetValue(double Value);
    // The "=" step.
    void CalcResult() { Equals(); }
    TCustomButtonPanel *ButtonPanel() const { return FLoomButtonPanel; }
    // A keypad click by button index (the keypad's tags decide the effect).
    void ButtonClick(int Index);
    // The same by key code (the keypad's tags), for code and tests.
    void PressKey(int Tag);
    double Memory() const { return double(FMVal); }

    void SetComponentStyle(TLoomStyle AStyle) override;
    void KeyPress(QChar &Key) override;

protected:
    virtual void BeforeCalcInput() {}
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void DoHideDropDown(bool CancelChanges) override;
    void FormKeyPress(QChar &Key) override;
    void FormKeyDown(WORD &Key, TShiftState Shift) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoEnter() override;

private:
    void ApplyPending();
    void Equals();
    void Percent();
    void Operator(int Op);
    void ClearAll(bool ResetDecimals);
    // Shows a number through the edit's float rules, or "Error" when it is
    // not finite.
    void ShowNumber(long double V);
    void ShowError();
    // The text as a number, thousand separators removed; unreadable gives 0.
    long double ReadText(bool StripSeparators = true) const;
    bool TextFull() const;
    bool CalcShown() const;

    TCustomButtonPanel *FLoomButtonPanel = nullptr;
    long long FDecim = 0;
    bool FNewval = false;
    long double FPrevval = 0;
    int FPrevop = -1;
    bool FCalcClosed = true;
    TButtonAppearance FCalcButtonAppearance;
    long double FMVal = 0;
    bool FShowThousandSeparator = false;
    QString FTextBeforeDrop; // what a cancelled pop-up returns to
    bool FFromPad = false;   // the character comes through the pop-up's own key handling
    // ... with the pending operation it opened on: a sum begun in a pop-up
    // that was cancelled must not run on into the next one.
    int FPrevopBeforeDrop = -1;
    long double FPrevvalBeforeDrop = 0;
};
