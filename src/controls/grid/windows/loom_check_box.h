#pragma once

// A self-painted, focusable check box with a caption (the search panel's
// "Match case" and "Highlight"). It draws the classic check frame: the
// platform has no desktop themes. Read-only boxes keep their state but
// still tell their clicks.

#include "platform/ui/stdctrls.h"
#include "platform/ui/wincontrol.h"

enum class TButtonVertAlign { tvaTop, tvaCenter, tvaBottom };
using enum TButtonVertAlign;

class TLoomCheckBox : public TCustomControl
{
public:
    explicit TLoomCheckBox(TComponent *AOwner);
    QString ClassName() const override { return QStringLiteral("TLoomCheckBox"); }

    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    // Unless read-only, Checked := not Checked.
    virtual void Toggle();
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TButtonVertAlign ButtonVertAlign() const { return FBtnVAlign; }
    void SetButtonVertAlign(TButtonVertAlign Value);
    bool Ellipsis() const { return FEllipsis; }
    void SetEllipsis(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool ReturnIsTab() const { return FReturnIsTab; }
    void SetReturnIsTab(bool Value) { FReturnIsTab = Value; }
    bool Down() const { return FDown; }
    bool Hot() const { return FHot; }
    // Where the box is drawn in the client area.
    TRect BoxRect() const;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void Dispatch(TMessage &Message) override;

private:
    TCheckBoxState FState = cbUnchecked;
    QString FCaption;
    TAlignment FAlignment = taLeftJustify;
    TButtonVertAlign FBtnVAlign = tvaTop;
    bool FEllipsis = false;
    bool FReadOnly = false;
    bool FReturnIsTab = false;
    bool FDown = false;
    bool FFocused = false;
    bool FHot = false;
    bool FMouseDown = false;
};
