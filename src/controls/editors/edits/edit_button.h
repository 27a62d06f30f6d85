#pragma once

// TLsgEditBtn: a one-line edit with a push button at its right end (the
// table control's "..." editor); a click on the button or F4 raises
// OnClickBtn. TLsgUnitEditBtn: the same with a unit (mm, kg ...) shown after
// the value; its button opens a menu of the allowed units.
//
//     auto *e = new TLsgUnitEditBtn(form);
//     e->Units()->Add("m"); e->Units()->Add("mm");
//     e->SetTextAndUnit("12.5mm");     // Text() "12.5", UnitID() "mm"

#include "platform/rtl/stringlist.h"
#include "platform/ui/stdctrls.h"

#include <memory>

class TLsgEditButton;
class TPopupMenu;
class QLabel;

// The painted button inside TLsgEditButton.
class TLoomSpeedButton : public TCustomControl
{
public:
    explicit TLoomSpeedButton(TLsgEditButton *AOwner);
    QString Caption;
    bool Flat = false;
    bool IsWinXP = false;
    bool Hot() const { return FHot; }
    bool Down() const { return FDown; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;

private:
    TLsgEditButton *FOwnerButton;
    bool FHot = false;
    bool FDown = false;
};

class TLsgEditButton : public TWinControl
{
public:
    explicit TLsgEditButton(TComponent *AOwner);
    TLoomSpeedButton *SpeedButton() const { return FButton; }
    QString ButtonCaption() const { return FButton->Caption; }
    void SetButtonCaption(const QString &Value);
    bool Flat() const { return FButton->Flat; }
    void SetFlat(bool Value);
    TWinControl *FocusControl = nullptr;
    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone, ButtonBorderColor = clNone;
    TColor ButtonTextColor = clNone, ButtonTextColorHot = clNone, ButtonTextColorDown = clNone;
    // A left release on the button, wherever the pointer is.
    TNotifyEvent OnButtonClick;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ButtonReleased();

private:
    TLoomSpeedButton *FButton;
};

class TLsgEditBtn : public TEdit
{
public:
    explicit TLsgEditBtn(TComponent *AOwner);

    TLsgEditButton *Button() const { return FButton; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    QString ButtonCaption() const { return FButton->ButtonCaption(); }
    void SetButtonCaption(const QString &Value) { FButton->SetButtonCaption(Value); }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
    bool RightAlign() const { return FRightAlign; }
    void SetRightAlign(bool Value);
    bool IsWinXP() const { return FIsWinXP; }
    void SetIsWinXP(bool Value);
    // Sender: the embedded button for a mouse click, the edit for F4.
    TNotifyEvent OnClickBtn;
    int GetMinHeight() const;

protected:
    virtual void ClickButton(TObject *Sender);
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void NativeClipboard(UINT Msg) override;
    void DoEnter() override;
    void Resize() override;
    virtual void SetEditRect();
    void Relayout();

    int FUnitSize = 0;

private:
    TLsgEditButton *FButton;
    int FButtonWidth = 18;
    bool FEditorEnabled = true;
    bool FRightAlign = false;
    bool FIsWinXP = false;
};

class TLsgUnitEditBtn : public TLsgEditBtn
{
public:
    using TUnitChangeEvent = std::function<void(TObject *Sender, const QString &NewUnit)>;
    explicit TLsgUnitEditBtn(TComponent *AOwner);
    ~TLsgUnitEditBtn() override;

    TStringList *Units() const { return FUnits.get(); }
    void SetUnits(const TStringList *Value);
    QString UnitID() const { return FUnitID; }
    void SetUnitID(const QString &Value);
    int UnitSpace() const { return FUnitSize; }
    void SetUnitSpace(int Value);
    // The text followed by the unit. Setting splits off the unit that ends
    // the text (the longest such unit of the list; list order among equals);
    // a text no unit ends changes nothing.
    QString TextAndUnit() const { return Text() + FUnitID; }
    void SetTextAndUnit(const QString &Value);
    // The choice of menu command N (1..count): the unit of that line.
    void UnitCommand(int N);
    // The menu the button opens (built at each click).
    TPopupMenu *UnitMenu() const { return FMenu; }
    // Shows the menu; tests replace it (the menu itself is a platform service).
    std::function<void(TPopupMenu *Menu, int X, int Y)> PopupUnitMenu;
    TUnitChangeEvent OnUnitChanged;

protected:
    void ClickButton(TObject *Sender) override;
    void SetEditRect() override;

private:
    std::unique_ptr<TStringList> FUnits;
    QString FUnitID;
    TPopupMenu *FMenu = nullptr;
    QLabel *FUnitLabel = nullptr;   // the unit drawn after the value
    void UpdateUnitLabel();
};
