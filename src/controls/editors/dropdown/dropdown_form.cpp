// The drop-down pop-up window and its opening button.

#include "controls/editors/dropdown/dropdown_form.h"

#include "controls/editors/dropdown/dropdown_draw.h"

#include "platform/services/clock_service.h"
#include "platform/ui/messages.h"

#include <QWidget>
#include <QWindow>

// Puts the drop-down's two visible parts on the screen: the floating window and the button beside
// the edit. The window turns system events into calls to its owner: ActivationLost ends in
// OnHideDropDown, or in a plain Hide when no callback is set, and Resize ends in OnSizing. The
// tick that ActivationLost stores can be handed to DropDownMayOpen, so that the click which closed
// the pop-up does not reopen it. The button keeps its state in Hot and Down; the mouse handlers
// set them and invalidate, and Paint chooses its colours from them or hands over to
// PaintButtonStyle.
TDropDownForm::TDropDownForm(TComponent *AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    // A borderless tool window on top: no task bar entry; the edit keeps the
    // keyboard while its pop-up is open.
    Handle()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    Handle()->setAttribute(Qt::WA_ShowWithoutActivating);
}

void TDropDownForm::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DIALOGKEY) {
        // A zero result without the base call says that the key was not taken as a dialog key, so
        // it goes on to the focused control as an ordinary key press.
        Message.Result = 0;
        return;
    }
    TForm::Dispatch(Message);
}

void TDropDownForm::AdjustClientRect(TRect &Rect) const
{
    // With an inset of 1, a client area of 200 x 100 leaves aligned children the rectangle from
    // (1, 1) to (199, 99).
    Rect = TRect(Rect.Left + ClientInset, Rect.Top + ClientInset, Rect.Right - ClientInset,
                 Rect.Bottom - ClientInset);
}

TDropDownForm::THit TDropDownForm::HitTest(const TPoint &P) const
{
    // Both comparisons are strict: at a width of 200, X has to be 191 or more.
    if (Sizeable && P.X > Width() - 10 && P.Y > Height() - 10)
        return THit::BottomRight;
    return THit::Nowhere;
}

void TDropDownForm::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TForm::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && HitTest(TPoint(X, Y)) == THit::BottomRight)
        if (QWindow *w = Handle()->windowHandle())
            w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
}

void TDropDownForm::Resize()
{
    TForm::Resize();
    // Sizes set before the pop-up is shown are not reported. While it is open, visibility is the
    // sole test, whoever changed the size.
    if (Visible() && OnSizing)
        OnSizing(this);
}

void TDropDownForm::ActivationLost(QWidget *Active)
{
    if (BlockActivate || !Visible())
        return;
    // Stamped before the walk below, so a move of the activation into one of the pop-up's own
    // windows renews the tick too.
    FDeActivate = Clock().TickMs();
    for (QWidget *w = Active; w; w = w->parentWidget())
        if (w == Handle())
            return; // one of the pop-up's own windows
    if (OnHideDropDown)
        OnHideDropDown(CancelOnDeActivate);
    else
        Hide();
}

void TDropDownForm::DrawBackground(TCanvas &Canvas)
{
    const int bw = DropDownBorderWidth;
    TRect r(bw, bw, ClientWidth() - bw, ClientHeight() - bw);
    if (DropDownColor != clNone && DropDownColorTo != clNone) {
        DrawSteppedGradient(Canvas, DropDownColor, DropDownColorTo, 80, r, DropDownGradient == gdHorizontal);
    } else if (DropDownColor != clNone) {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(DropDownColor);
        Canvas.FillRect(r);
    }
    if (bw > 0) {
        // The clear brush keeps Rectangle from painting over the fill. Pen width and brush style
        // are put back afterwards for whatever is drawn next on this canvas.
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Pen()->SetWidth(bw);
        Canvas.Pen()->SetColor(DropDownBorderColor);
        Canvas.Rectangle(bw / 2, bw / 2, ClientWidth(), ClientHeight());
        Canvas.Pen()->SetWidth(1);
        Canvas.Brush()->SetStyle(bsSolid);
    }
}

// ---- the button ------------------------------------------------------------------------------------

TDropDownEditButton::TDropDownEditButton(TComponent *AOwner) : TCustomControl(AOwner)
{
    TCustomControl::SetBounds(0, 0, 16, 25);
}

void TDropDownEditButton::SetButtonWidth(int Value)
{
    // Stored first, because SetBounds ignores the width it is given and reads this field.
    FBWidth = Value;
    SetBounds(Left(), Top(), Value, Height());
}

void TDropDownEditButton::SetBounds(int ALeft, int ATop, int, int AHeight)
{
    // Whatever the parent asks, the control keeps its button's width.
    TCustomControl::SetBounds(ALeft, ATop, FBWidth, AHeight);
}

void TDropDownEditButton::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        Hot = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TCustomControl::Dispatch(Message);
}

void TDropDownEditButton::PaintButtonStyle(TCanvas &c)
{
    TRect r = ClientRect();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(r);
    if (!Flat || Hot || Down) {
        // Raised (or etched) edge; pressed: sunken.
        const TColor light = Down ? clBtnShadow : clBtnHighlight, dark = Down ? clBtnHighlight : clBtnShadow;
        c.Pen()->SetColor(light);
        c.MoveTo(0, r.Bottom - 1);
        c.LineTo(0, 0);
        c.LineTo(r.Right - 1, 0);
        c.Pen()->SetColor(dark);
        c.LineTo(r.Right - 1, r.Bottom - 1);
        c.LineTo(0, r.Bottom - 1);
        if (Etched && !Down) {
            c.Pen()->SetColor(clBtnShadow);
            c.MoveTo(1, r.Bottom - 2);
            c.LineTo(1, 1);
            c.LineTo(r.Right - 2, 1);
        }
    }
    const bool glyph = !Glyph.Empty();
    if (glyph) {
        // Beside a caption the picture leads; alone it sits in the middle.
        TRect g(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
        // Example: a button 24 pixels wide leaves g 20 pixels, so a 16 pixel picture without a
        // caption starts at 2 + 2 = 4. A picture wider than g starts at its left edge.
        int x = Caption.isEmpty() && Glyph.Width() <= g.Width() ? g.Left + (g.Width() - Glyph.Width()) / 2 : g.Left;
        int y = Glyph.Height() <= g.Height() ? g.Top + (g.Height() - Glyph.Height()) / 2 : g.Top;
        if (Down) {
            ++x;
            ++y;
        }
        Glyph.SetTransparent(true);
        c.Draw(x, y, Glyph);
    }
    if (!Caption.isEmpty()) {
        TRect t(r.Left + 3, r.Top + 1, r.Right - 3, r.Bottom - 1);
        if (glyph)
            t = TRect(r.Left + 2 + Glyph.Width() + 2, r.Top, r.Right - 3, r.Bottom - 2);
        if (Down)
            OffsetRect(t, 1, 1);
        if (FocusControl)
            c.SetFont(*FocusControl->Font());
        c.Brush()->SetStyle(bsClear);
        c.DrawText(Caption, t, (glyph ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
        c.Brush()->SetStyle(bsSolid);
    }
}

void TDropDownEditButton::Paint()
{
    TCanvas &c = *Canvas();
    if (ButtonStyle == bsButton) {
        PaintButtonStyle(c);
        return;
    }
    const TRect r = ClientRect();
    if (ButtonColor != clNone) {
        // Down is tested before Hot, since a pressed button normally has the mouse over it as
        // well.
        const TColor face = Down ? ButtonColorDown : Hot ? ButtonColorHot : ButtonColor;
        c.Brush()->SetColor(face);
        c.Pen()->SetColor(face);
        c.FillRect(r);
        if (ButtonBorderColor != clNone) {
            c.Pen()->SetColor(ButtonBorderColor);
            c.MoveTo(0, 0);
            c.LineTo(0, r.Bottom);
        }
        const TColor arrow = Down ? ButtonTextColorDown : Hot ? ButtonTextColorHot : ButtonTextColor;
        // Brush and pen are left in the arrow's colours, because the polygon at the end of Paint
        // draws with whatever was set last.
        c.Brush()->SetColor(arrow);
        c.Pen()->SetColor(arrow);
    } else if (!Glyph.Empty()) {
        c.Brush()->SetColor(clBtnFace);
        c.Pen()->SetColor(TColor(0x808080));
        c.Rectangle(r);
        Glyph.SetTransparent(true);
        c.Draw(0, 0, Glyph);
        return;
    } else {
        c.Brush()->SetColor(clBtnFace);
        c.FillRect(r);
        c.Pen()->SetColor(clBtnFace);
        c.MoveTo(Width() - 2, 0);
        c.LineTo(0, 0);
        c.LineTo(0, Height() - 1);
        c.Pen()->SetColor(clWhite);
        c.MoveTo(Width() - 3, 1);
        c.LineTo(1, 1);
        c.LineTo(1, Height() - 2);
        c.Brush()->SetColor(clBlack);
        c.Pen()->SetColor(clBlack);
    }
    // Fixed points, six pixels wide around X = 8: the arrow is centred on the default width of 16
    // and does not move when the button grows.
    c.Polygon({TPoint(5, 7), TPoint(11, 7), TPoint(8, 10)});
}

void TDropDownEditButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        Down = true;
        Invalidate();
    }
}

void TDropDownEditButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Cleared for whichever mouse button and before the base call, so handlers run by the base
    // find the button already up.
    Down = false;
    Invalidate();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
