#pragma once

// The text rules of the drop-down edits: what each edit type lets the user
// type, paste and delete, the fixed prefix and suffix around the value, the
// number formatting with a precision and the locale separators, and the
// conversions between the text and numbers.
//
// TDropDownTextRules is an engine without a window: it holds the raw text
// (prefix + value + suffix) and the selection, and the drop-down edit copies
// its widget's state in, runs one rule and writes the result back. The
// separators are read from FormatSettings() at each use.
//
//     TDropDownTextRules r;
//     r.EditType = etMoney; r.SetPrecision(2);
//     r.SetFloatValue(1234567.5);     // Raw() == "1,234,567.50"
//     r.TypeChar(u'7');               // filtered by the type's rules

#include <QString>
#include <cstdint>

enum class TDropDownEditType {
    etString, etNumeric, etFloat, etUppercase, etMixedCase, etLowerCase, etPassword, etMoney, etRange, etHex,
    etAlphaNumeric, etValidChars
};
using enum TDropDownEditType;

// 0 integer, 1 decimal number, 2 anything else, 5 hexadecimal digits.
int ClassifyNumberText(const QString &Text);
QString StripThousandSeparators(const QString &Text);
int HexDigitValue(QChar C);
// The digits as a hexadecimal number; past 64 bits the value wraps around
// (the high digits fall off) instead of overflowing.
int64_t HexToInt(const QString &Text);
// Upper-cased (locale) unless case matters.
QString CaseFold(const QString &Text, bool CaseSensitive);
bool IsRangeSeparator(QChar C);

class TDropDownTextRules
{
public:
    // ---- settings
    TDropDownEditType EditType() const { return FEditType; }
    // Switches the type and repairs a text the new type cannot hold.
    void SetEditType(TDropDownEditType Value);
    int Precision() const { return FPrecision; }
    // Only for etString, etFloat and etMoney; re-formats the value.
    void SetPrecision(int Value);
    int LengthLimit = 0;       // digits before the decimal separator; 0 none
    QString Prefix, Suffix;
    bool Signed = false;       // "-" may be typed in the number types
    QString ValidChars;        // for etValidChars
    bool AllowNumericNullValue = false;
    bool AutoThousandSeparator = true;
    bool EditorEnabled = true;
    bool ReadOnly = false;
    int MaxLength = 0;         // of the raw text; 0 none

    // ---- state (the edit copies its widget's state in and out)
    QString Raw() const { return FRaw; }
    int SelStart() const { return FSelStart; }
    int SelLength() const { return FSelLength; }
    void SetState(const QString &RawText, int SelStart, int SelLength);
    void SetSelection(int Start, int Length);
    bool Modified = false;
    // Set when the edit's next change notification is to be swallowed.
    bool BlockChange = false;
    // The value last given to SetText: Escape in an open pop-up returns to it.
    QString OldText() const { return FOldText; }

    // ---- values
    // The value: the raw text without prefix and suffix.
    QString GetText() const;
    // Formats the value by type and precision and wraps it in prefix and suffix.
    void SetText(const QString &Value);
    // The raw text as given.
    void SetPlainText(const QString &RawText);
    double GetFloatValue() const;
    // A value that is not finite (NaN, infinity) is refused: the text stays.
    void SetFloatValue(double Value);
    void SetIntValue(int64_t Value);
    void FormatMoney();

    // ---- selection helpers
    void SelectAll();
    void SelectAfterDecimal();
    void SelectBeforeDecimal();
    int IntegerDigits(const QString &Text) const;
    int DecimalPos() const;
    bool FractionFull(const QString &Text, int Caret) const;
    bool NearThousandSeparator(const QString &Text, int Caret) const;
    bool IsSignChar(QChar C) const;

    // ---- input. Each returns true when the text or the selection changed.
    // One typed character (Backspace is #8); Enter, Escape and Ctrl
    // combinations are the edit's and never reach here.
    bool TypeChar(QChar C);
    enum class TKeyResult { Pass, Drop, Handled };
    // The caret limits at the prefix and suffix and the Delete rule; Pass
    // means the platform's own handling of the key follows, then AfterKey.
    TKeyResult KeyDown(int Key, bool Shift);
    void AfterKey(int Key);
    // Delete as the platform does it: the selection, or the character at the caret.
    void DeleteForward();
    // A paste of the clipboard text; false when it was refused.
    bool Paste(const QString &Clip);

private:
    bool IsNumberType() const { return FEditType == etNumeric || FEditType == etFloat || FEditType == etMoney; }
    bool WholeValueSelected() const;
    void ClipToValue();
    void RegroupKeepingNotice();
    void Insert(const QString &S);
    void Backspace();
    void ToggleSign();
    bool FloatSpecial(QChar C, bool &Passed);
    int ValueEnd() const { return int(Prefix.size() + GetText().size()); }

    TDropDownEditType FEditType = etString;
    int FPrecision = 0;
    QString FRaw;
    int FSelStart = 0;
    int FSelLength = 0;
    QString FOldText;
};
