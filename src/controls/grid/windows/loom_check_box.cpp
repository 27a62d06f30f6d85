/*
 * Draws a check box with a caption and turns mouse and keyboard presses into toggles. A press sets
 * FDown, which Paint shows as a pushed box; the matching release clears it and then calls Toggle
 * before Click, so a click handler reads the new state. FMouseDown marks a mouse press in
 * progress, while FDown follows the pointer in and out of the control during that press.
 */
#include "controls/grid/windows/loom_check_box.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

TLoomCheckBox::TLoomCheckBox(TComponent *AOwner) : TCustomControl(AOwner), FCaption(QStringLiteral("TLoomCheckBox"))
{
    SetBounds(Left(), Top(), 98, 20);
    SetTabStop(true);
    // MouseUp toggles and clicks itself (only for a press that stayed on the
    // box): the layer's own click on the release would tell every click twice.
    FControlStyle >> csClickEvents;
}

void TLoomCheckBox::SetState(TCheckBoxState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    Invalidate();
}

// A grayed box counts as not checked, so toggling it gives cbChecked and the next toggle gives
// cbUnchecked.
void TLoomCheckBox::Toggle()
{
    if (!FReadOnly)
        SetChecked(!Checked());
}

void TLoomCheckBox::SetCaption(const QString &Value)
{
    FCaption = Value;
    Invalidate();
}

void TLoomCheckBox::SetAlignment(TAlignment Value)
{
    if (Value != FAlignment) {
        FAlignment = Value;
        Invalidate();
    }
}

void TLoomCheckBox::SetButtonVertAlign(TButtonVertAlign Value)
{
    if (Value != FBtnVAlign) {
        FBtnVAlign = Value;
        Invalidate();
    }
}

void TLoomCheckBox::SetEllipsis(bool Value)
{
    if (Value != FEllipsis) {
        FEllipsis = Value;
        Invalidate();
    }
}

// The box is 13 by 13. In a client area of 98 by 20 it starts at x = 0, or at 98 - 13 = 85 when
// right-justified, and at y = 4 for top, 20 / 2 - 6 = 4 for center and 20 - 17 = 3 for bottom.
TRect TLoomCheckBox::BoxRect() const
{
    const int h = ClientHeight();
    const int x = FAlignment == taRightJustify ? ClientWidth() - 13 : 0;
    const int y = FBtnVAlign == tvaTop ? 4 : FBtnVAlign == tvaCenter ? h / 2 - 6 : h - 17;
    return TRect(x, y, x + 13, y + 13);
}

void TLoomCheckBox::Paint()
{
    TCanvas &c = *Canvas();
    c.Font()->Assign(*Font());
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Color());
    c.FillRect(ClientRect());
    unsigned state = DFCS_BUTTONCHECK;
    if (FState == cbChecked)
        state |= DFCS_CHECKED;
    if (FState == cbGrayed || !Enabled())
        state |= DFCS_INACTIVE;
    if (FDown)
        state |= DFCS_PUSHED;
    DrawFrameControl(c, BoxRect(), DFC_BUTTON, state);

    TRect r = ClientRect();
    // Keeps the caption clear of the box: in 98 pixels a right-justified caption runs from 6 to 76
    // with the box at 85; otherwise it starts at 15, two pixels past the box.
    if (FAlignment == taRightJustify) {
        r.Left += 6;
        r.Right -= 9 + 13;
    } else {
        r.Left += 9 + 6;
    }
    r.Top += 4;
    c.Brush()->SetStyle(bsClear);
    const unsigned flags = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | (FEllipsis ? DT_END_ELLIPSIS : 0);
    // The white copy goes first, one pixel right and down, so that the grey text lies over it and
    // looks engraved.
    if (!Enabled()) {
        const TColor keep = c.Font()->Color();
        c.Font()->SetColor(clWhite);
        TRect shadow = r;
        OffsetRect(shadow, 1, 1);
        c.DrawText(FCaption, shadow, flags);
        c.Font()->SetColor(TColor(0x808080));
        c.DrawText(FCaption, r, flags);
        c.Font()->SetColor(keep);
    } else {
        c.DrawText(FCaption, r, flags);
    }
    if (FFocused && !FCaption.isEmpty()) {
        const int w = std::min(c.TextWidth(FCaption), r.Width());
        c.Brush()->SetStyle(bsSolid);
        c.DrawFocusRect(TRect(r.Left - 2, r.Top, r.Left + w + 2, r.Top + c.TextHeight(FCaption)));
    }
}

void TLoomCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (!Focused() && CanFocus())
            SetFocus();
        // The capture brings the moves and the release here even when the pointer has left, so
        // MouseMove can lift the pushed look and MouseUp can end the press.
        SetMouseCapture(true);
        FMouseDown = true;
        FDown = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TLoomCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FMouseDown) {
        const bool inside = ClientRect().Contains(TPoint(X, Y));
        if (inside != FDown) {
            FDown = inside;
            Invalidate();
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TLoomCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A toggle needs the focus as well as the pointer: a box that could not take the focus in
    // MouseDown, or lost it since, only drops its pushed look.
    if (Button == mbLeft && FMouseDown) {
        SetMouseCapture(false);
        FMouseDown = false;
        FDown = false;
        Invalidate();
        // A press that left the box before its release changes nothing.
        if (ClientRect().Contains(TPoint(X, Y)) && Focused()) {
            Toggle();
            Click();
        }
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TLoomCheckBox::KeyDown(WORD &Key, TShiftState Shift)
{
    // Return acts as Tab here. The search for the next control starts at the outermost parent, so
    // the focus can leave this box's own container; Shift makes it go backwards.
    if (Key == VK_RETURN && FReturnIsTab) {
        Key = 0;
        TWinControl *top = this;
        while (top->Parent())
            top = top->Parent();
        top->SelectNext(this, !Shift.Contains(ssShift), true);
        return;
    }
    // A held Space repeats its key-down; FDown makes the repeats do nothing here.
    if (Key == VK_SPACE && !FDown) {
        FDown = true;
        Invalidate();
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TLoomCheckBox::KeyUp(WORD &Key, TShiftState Shift)
{
    if (Key == VK_SPACE && FDown) {
        FDown = false;
        Invalidate();
        Toggle();
        Click();
    }
    TCustomControl::KeyUp(Key, Shift);
}

void TLoomCheckBox::DoEnter()
{
    FFocused = true;
    Invalidate();
    TCustomControl::DoEnter();
}

void TLoomCheckBox::DoExit()
{
    FFocused = false;
    // Drops a Space press still held when the focus leaves, so that its release no longer toggles
    // in KeyUp.
    FDown = false;
    Invalidate();
    TCustomControl::DoExit();
}

void TLoomCheckBox::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FHot = Message.Msg == CM_MOUSEENTER;
        Invalidate();
        break;
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}
