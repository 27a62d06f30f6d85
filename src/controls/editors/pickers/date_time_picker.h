#pragma once

// TCustomDateTimePicker: the flat date or time picker with AutoTab: after a
// typed digit that changed a field, the picker moves on to the next field.
//
// TLoomDateTimePicker: a picker for a date, a time or both. For both it
// embeds a second, time-only picker at its right end (the time part); the
// value is the date of the picker plus the time of the time part, to whole
// seconds. With ShowCheckbox the time part is usable only while Checked.

#include "controls/editors/lists/flat_combo.h"
#include "controls/editors/pickers/flat_date_picker.h"

class TLabel;

enum class TLoomDateTimeKind { dkDate, dkTime, dkDateTime };
using enum TLoomDateTimeKind;

class TCustomDateTimePicker : public TLsgDateTimePicker
{
public:
    explicit TCustomDateTimePicker(TComponent *AOwner);

    bool AutoTab() const { return FAutoTab; }
    virtual void SetAutoTab(bool Value) { FAutoTab = Value; }
    virtual bool IsTimePart() const { return true; }
    // Moves on to the next field when the digit just typed changed the
    // value; run after every digit typed with AutoTab.
    virtual void ShiftFocus();
    // Moves the picker's current field one to the right.
    void NextField();

protected:
    void Dispatch(TMessage &Message) override;
    // Remembers the value a typed digit may change.
    virtual void RememberParts();
    // Before a typed digit: the current field and the value.
    void BeginDigit()
    {
        FSection = CurrentSection();
        RememberParts();
    }
    int CurrentSection() const;

    int Fh = 0, Fm = 0, Fs = 0, Fms = 0;
    int FSection = 0; // the field a typed digit went to

private:
    bool FAutoTab = false;
};

class TLoomDateTimePicker : public TCustomDateTimePicker
{
public:
    explicit TLoomDateTimePicker(TComponent *AOwner);
    ~TLoomDateTimePicker() override;

    TLoomDateTimeKind LoomKind() const { return FKind; }
    void SetLoomKind(TLoomDateTimeKind Value);
    TDateTime DateTime() const;
    virtual void SetDateTime(TDateTime Value);
    TDateTime LoomDate() const;
    void SetLoomDate(TDateTime Value);
    TDateTime LoomTime() const;
    void SetLoomTime(TDateTime Value);
    // The display format of the picker ("" for the platform's default).
    QString Format() const { return FFormat; }
    void SetFormat(const QString &Value);
    QString TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString &Value);
    void SetAutoTab(bool Value) override;
    bool IsTimePart() const override { return false; }
    void ShiftFocus() override;
    bool ShowCheckbox() const { return FShowCheckbox; }
    void SetShowCheckbox(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    QString Version() const { return QStringLiteral("1.2.0.0"); }
    uint32_t GetVersionNr() const { return 0x01020000; }
    TCustomDateTimePicker *TimePart() const { return FTimePicker; }

    // ---- the attached caption label (on the picker's parent)
    QString LabelCaption() const;
    void SetLabelCaption(const QString &Value);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition Value);
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int Value);
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool Value);
    bool FocusLabel() const { return FFocusLabel; }
    void SetFocusLabel(bool Value) { FFocusLabel = Value; }
    TLabel *PickerLabel() const { return FLabel; }
    void SetParent(TWinControl *AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TNotifyEvent OnTimeChange;
    TNotifyEvent OnLabelClick;
    TNotifyEvent OnLabelDblClick;

protected:
    void RememberParts() override;
    void Resize() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void CreateTimePart();
    void UpdateTimePart();
    void UpdateLabel();
    void SetLabelBold(bool Bold);

    TLoomDateTimeKind FKind = dkDateTime;
    QString FFormat, FTimeFormat;
    int Fy = 0, Fmo = 0, Fd = 0;
    bool FShowCheckbox = false, FChecked = true;
    TCustomDateTimePicker *FTimePicker = nullptr;
    TLabel *FLabel = nullptr;
    TLabelPosition FLabelPosition = lpLeftTop;
    int FLabelMargin = 4;
    bool FLabelAlwaysEnabled = false, FFocusLabel = false;
};
