#pragma once

// TLoomMemoDropDown: a multi-line text edited in a memo in the pop-up; the
// edit shows a one-line digest (the first line, "..." when more follow or
// when it had to be cropped). The memo holds a working copy while open;
// closing commits it, cancelling drops it.

#include "controls/editors/dropdown/dropdown_edit.h"

#include "platform/rtl/stringlist.h"

class TMemo;
class TPopupMenu;

class TLoomMemoDropDown : public TLoomCustomDropDown
{
public:
    explicit TLoomMemoDropDown(TComponent *AOwner);
    ~TLoomMemoDropDown() override;

    TStringList *MemoText() { return &FMemoText; }
    void SetMemoText(const TStringList &Value);
    TPopupMenu *MemoPopup() const { return FMemoPopup; }
    void SetMemoPopup(TPopupMenu *Value) { FMemoPopup = Value; }
    TScrollStyle MemoScrollBars() const { return FMemoScrollBars; }
    void SetMemoScrollBars(TScrollStyle Value) { FMemoScrollBars = Value; }
    bool MemoReadOnly() const { return FMemoReadOnly; }
    void SetMemoReadOnly(bool Value);
    bool AutoDrop() const { return FAutoDrop; }
    void SetAutoDrop(bool Value) { FAutoDrop = Value; }
    TMemo *Memo() const { return FMemo; }

    TNotifyEvent OnMemoChange;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void FocusDropDownControl() override;
    void DoHideDropDown(bool CancelChanges) override;
    void DropDownHidden() override;
    void ControlKeyDown(WORD &Key, TShiftState Shift) override;
    void ControlKeyUp(WORD &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void Change() override;
    void DoEnter() override;

private:
    void UpdateEditText();
    void BindList();

    TStringList FMemoText;
    TMemo *FMemo = nullptr;
    TPopupMenu *FMemoPopup = nullptr;
    TScrollStyle FMemoScrollBars = TScrollStyle::ssNone;
    bool FMemoReadOnly = false;
    bool FInternalUpdate = false;
    bool FRestoring = false;
    bool FAutoDrop = false;
};
