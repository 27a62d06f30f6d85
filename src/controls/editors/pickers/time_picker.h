#pragma once

// TLoomTimePickerDropDown: a time edit. The edit holds the time as two-digit
// hours, minutes and (optionally) seconds, written as a mask "!90:00:00;1; "
// with the locale's time separator; Up and Down change the part under the
// caret; the pop-up shows the analog clock on a panel. Typing is off by
// default; with EditorEnabled the mask rules it: digits overwrite the digit
// places, the separators stay, anything else is refused, and Backspace and
// Delete blank places. While the pop-up is
// open the clock holds a working copy of the time; closing takes it back,
// cancelling sets the clock back.

#include "controls/editors/clocks/analog_clock.h"
#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/dropdown/edit_mask.h"
#include "controls/editors/pickers/flat_date_picker.h"

class TPanel;

class TLoomTimePickerDropDown : public TLoomCustomDropDown
{
public:
    explicit TLoomTimePickerDropDown(TComponent *AOwner);

    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value);
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool Value);
    // The edit mask the text follows ("!90:00:00;1; " with seconds).
    QString EditMask() const { return FEditMask; }
    TWatchAppearance &WatchAppearance() { return FWatchAppearance; }
    // Copied into the clock at each opening.
    TWatchSettings &WatchSettings() { return FWatchSettings; }
    bool ShowWatchAMPM() const { return FShowWatchAMPM; }
    void SetShowWatchAMPM(bool Value) { FShowWatchAMPM = Value; }
    bool ShowWatchNumbers() const { return FShowWatchNumbers; }
    void SetShowWatchNumbers(bool Value) { FShowWatchNumbers = Value; }
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    int AnimationFactor() const { return FAnimationFactor; }
    void SetAnimationFactor(int Value) { FAnimationFactor = Value; }
    TLoomWatch *Watch() const { return FLoomWatch; }
    // A platform time picker under the clock in the pop-up.
    bool ShowTimePicker() const { return FShowTimePicker; }
    void SetShowTimePicker(bool Value) { FShowTimePicker = Value; }
    TLsgDateTimePicker *DateTimePicker() const { return FDateTimePicker; }
    TPanel *PanelCtrl() const { return FPanelCtrl; }

    void SetHourPart(int H);
    void SetMinutePart(int M);
    void SetSecondPart(int S);
    // "hh:nn" or "hh:nn:ss" with the locale's separator.
    QString FormatTime(int H, int M, int S) const;

    void SetComponentStyle(TLoomStyle AStyle) override;

    TNotifyEvent OnTimeChange;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void DoHideDropDown(bool CancelChanges) override;
    void DropDownHidden() override;
    void FormKeyDown(WORD &Key, TShiftState Shift) override;
    void FormKeyUp(WORD &Key, TShiftState Shift) override;
    void ControlKeyDown(WORD &Key, TShiftState Shift) override;
    void ControlKeyUp(WORD &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void NativeClipboard(UINT Msg) override;
    void Change() override;

private:
    void ParseText();
    void WatchChanged();
    void PickerChanged();
    void PanelSized();
    void SetPart(int Index, int Value);
    void ApplyMask();
    // Typing is on and a mask is set: the mask decides what is typed.
    bool MaskedTyping() const;
    // Runs one mask edit on the text and caret; false when it was refused.
    bool EditMasked(const std::function<bool(const TEditMask &, QString &, int &, int)> &Edit);

    TPanel *FPanelCtrl = nullptr;
    TLoomWatch *FLoomWatch = nullptr;
    TLsgDateTimePicker *FDateTimePicker = nullptr;
    bool FShowTimePicker = false;
    TWatchAppearance FWatchAppearance;
    TWatchSettings FWatchSettings;
    bool FShowWatchAMPM = true, FShowWatchNumbers = true;
    bool FAnimation = true;
    int FAnimationFactor = 10;
    TDateTime FTime = 0;
    bool FInternalCall = false;
    bool FShowSeconds = true;
    QString FEditMask;
    TSize FLastPanelSize;
};
