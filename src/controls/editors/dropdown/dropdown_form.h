#pragma once

// The pop-up window of the drop-down edits and the button at the right edge
// of such an edit that opens it.
//
// TDropDownForm: a borderless window with an optional sizing corner (the
// bottom-right 10 x 10 pixels when Sizeable); losing the activation to a
// window that is not one of its own closes it through OnHideDropDown, with
// CancelOnDeActivate as the cancel flag. Its background is a solid colour or
// a gradient inside a border.
//
// TDropDownEditButton: a control that always keeps its button width and
// paints a drop-down arrow in the classic or the coloured look.

#include "controls/editors/dropdown/dropdown_appearance.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/wincontrol.h"

#include <functional>

class TLoomHeader;
class TLoomFooter;

class TDropDownForm : public TForm
{
public:
    explicit TDropDownForm(TComponent *AOwner);

    bool Shadow = true;
    bool Sizeable = false;
    bool CancelOnDeActivate = true;
    bool BlockActivate = false;
    // The background the owning edit asks for.
    TColor DropDownColor = clWindow;
    TColor DropDownColorTo = clNone;
    TColor DropDownBorderColor = clGray;
    int DropDownBorderWidth = 1;
    TGradientDirection DropDownGradient = gdVertical;
    // Closes the pop-up (the owner's hide; the argument says cancel).
    std::function<void(bool Cancel)> OnHideDropDown;
    TNotifyEvent OnSizing;

    enum class THit { Nowhere, BottomRight };
    // The tick (Clock().TickMs()) of the last loss of activation; 0 never.
    // Where a client point lies: only the sizing corner answers.
    THit HitTest(const TPoint &P) const;
    // The activation went to `Active` (null: another program): the pop-up
    // stays when that window is its own or one of its children.
    void ActivationLost(QWidget *Active);
    qint64 DeActivateTime() const { return FDeActivate; }
    // Fills the client area as the owner's colours say.
    void DrawBackground(TCanvas &Canvas);
    // The pop-up keeps the size its drop-down edit gives it.
    void UpdateSize() {}
    // Aligned children keep this far from every edge (the pop-up's border).
    int ClientInset = 0;
    // The header and footer bars, made on demand by the drop-down edit.
    TLoomHeader *Header = nullptr;
    TLoomFooter *Footer = nullptr;

protected:
    void AdjustClientRect(TRect &Rect) const override;
    // A pop-up is no dialog: the arrows, Tab, Enter and Escape are not
    // taken for moving between its controls but reach the control that has
    // the focus, which hands them on to its edit.
    void Dispatch(TMessage &Message) override;
    // A press in the sizing corner starts the window system's sizing.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Sizing by the user tells OnSizing.
    void Resize() override;

private:
    qint64 FDeActivate = 0;
};

// bsDropDown: the arrow button of a drop-down; bsButton: a push button with
// a caption (Caption) in the edit's font, flat or etched when asked.
enum class TDropButtonStyle { bsButton, bsDropDown };
using enum TDropButtonStyle;

class TDropDownEditButton : public TCustomControl
{
public:
    explicit TDropDownEditButton(TComponent *AOwner);

    int ButtonWidth() const { return FBWidth; }
    void SetButtonWidth(int Value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TWinControl *FocusControl = nullptr;
    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone;
    TColor ButtonTextColor = clNone, ButtonTextColorHot = clNone, ButtonTextColorDown = clNone;
    TColor ButtonBorderColor = clNone;
    bool Hot = false;
    bool Down = false;
    TDropButtonStyle ButtonStyle = bsDropDown;
    QString Caption;
    bool Flat = false;
    bool Etched = false;
    // A picture of the user's in place of the arrow (empty: the arrow);
    // its bottom-left pixel's colour lets the face show through.
    TBitmap Glyph;

protected:
    void Paint() override;
    void PaintButtonStyle(TCanvas &Canvas);
    void Dispatch(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int FBWidth = 16;
};
