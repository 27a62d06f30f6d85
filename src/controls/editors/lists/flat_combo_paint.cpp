// The flat combo box's own border and button drawing.

#include "controls/editors/lists/flat_combo_paint.h"

#include "controls/editors/dropdown/dropdown_draw.h"

namespace {

// Hover and focus count alike for the raised button edge, the focus border and the idle button
// frame.
bool IsActive(const TComboLook &L) { return L.MouseInControl || L.Focused; }
bool ShowsFocusBorder(const TComboLook &L) { return L.FocusBorder && IsActive(L); }

} // namespace

// Decides whether anything is drawn over the platform combo. On Vista looks a button colour is
// required, whatever the border settings; elsewhere a focus border colour counts only while the
// combo has the focus.
bool ComboPaintsItself(const TComboLook &L)
{
    if (L.IsVista && L.ButtonColor == clNone)
        return false;
    return L.Flat || L.ButtonColor != clNone || L.BorderColor != clNone ||
           (L.FocusBorderColor != clNone && L.Focused) || (!L.Enabled && L.Themed && !L.DisabledBorder);
}

bool ComboDrawsBorders(const TComboLook &L)
{
    const bool wanted = !L.Enabled || L.Flat || L.BorderColor != clNone || L.FocusBorderColor != clNone;
    // On Vista looks only an explicit border colour brings borders.
    return wanted && (!L.IsVista || L.BorderColor != clNone);
}

void PaintDropButton(TCanvas &C, const TComboLook &L)
{
    TRect r(L.Width - L.ButtonWidth + 2, 0, L.Width, L.Height);
    // For a width of 100, height of 22 and button of 19 this leaves x 84 to 99 and y 1 to 21.
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    if (L.ButtonColor == clNone) {
        // The classic flat arrow button.
        r.Left -= 4;
        r.Top += 1;
        r.Bottom -= 1;
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(clBtnFace);
        C.FillRect(r);
        // A raised edge: light on the left and top, dark on the right and bottom. The pen carries
        // on from the last point, so the order of the lines matters.
        if (IsActive(L)) {
            C.Pen()->SetColor(clBtnHighlight);
            C.MoveTo(r.Left, r.Bottom - 1);
            C.LineTo(r.Left, r.Top);
            C.LineTo(r.Right - 1, r.Top);
            C.Pen()->SetColor(clBtnShadow);
            C.LineTo(r.Right - 1, r.Bottom - 1);
            C.LineTo(r.Left, r.Bottom - 1);
        }
        const TColor arrow = L.Enabled ? clBlack : clGrayText;
        C.Brush()->SetColor(arrow);
        C.Pen()->SetColor(arrow);
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        // Centred on the button: with the numbers above r is 80 to 99 by 2 to 20, so the centre is
        // (89, 11) and the tip (89, 13).
        C.Polygon({TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)});
        return;
    }
    // The pressed face shows only while the pointer is over the button.
    const TColor face = L.ButtonHover ? (L.MouseDown ? L.ButtonColorDown : L.ButtonColorHot) : L.ButtonColor;
    r = TRect(r.Left - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(face);
    C.FillRect(r);
    C.Pen()->SetColor(L.ButtonBorderColor);
    C.MoveTo(r.Left, r.Top);
    C.LineTo(r.Left, r.Bottom);
    const TColor arrow = L.MouseDown ? L.ButtonTextColorDown : L.ButtonTextColor;
    C.Brush()->SetColor(arrow);
    C.Pen()->SetColor(arrow);
    const int l = r.Left, t = r.Top;
    // Placed from the top left corner, so this arrow does not move with the button's width or
    // height.
    C.Polygon({TPoint(l + 4, t + 7), TPoint(l + 10, t + 7), TPoint(l + 7, t + 10)});
}

void DrawButtonFrame(TCanvas &C, const TComboLook &L)
{
    // An active combo has its raised edge from PaintDropButton instead.
    if (IsActive(L))
        return;
    TRect r(L.Width - L.ButtonWidth - 2, 0, L.Width, L.Height);
    r = TRect(r.Left + 2, r.Top + 2 + 1, r.Right - 2 - 1, r.Bottom - 2 - 1);
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clBtnFace);
    C.FrameRect(r);
}

// The first matching rule wins: the disabled themed frame, the border colour, the focus border
// colour, then the frames built from the parent's colour. A focused combo prefers the focus colour
// where one is set.
void DrawBorders(TCanvas &C, const TComboLook &L)
{
    if (!ComboDrawsBorders(L))
        return;
    TRect r(0, 0, L.Width, L.Height);
    if (!L.Enabled && L.Themed && !L.DisabledBorder) {
        FrameInColor(C, r, TColor(0xB99D7F)); // #7F9DB9
    } else if (L.BorderColor != clNone && (!L.Focused || L.FocusBorderColor == clNone)) {
        FrameInColor(C, r, L.BorderColor);
    } else if (L.FocusBorderColor != clNone) {
        // An unfocused combo gets here only without a border colour, and then the platform's frame
        // stays visible.
        if (L.Focused)
            FrameInColor(C, r, L.FocusBorderColor);
    } else {
        const TColor outer = ShowsFocusBorder(L) ? clBtnFace : L.ParentColor;
        if (ShowsFocusBorder(L)) {
            C.Pen()->SetColor(clBtnShadow);
            C.MoveTo(r.Left, r.Bottom - 1);
            C.LineTo(r.Left, r.Top);
            C.LineTo(r.Right - 1, r.Top);
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
            FrameInColor(C, r, outer);
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
            FrameInColor(C, r, L.Color);
        } else {
            FrameInColor(C, r, outer);
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
            // The two inner frames stop short of the button so as not to cut through it.
            FrameInColor(C, TRect(r.Left, r.Top, r.Right - L.ButtonWidth, r.Bottom), outer);
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
            FrameInColor(C, TRect(r.Left, r.Top, r.Right - L.ButtonWidth, r.Bottom), L.Color);
        }
        if (L.Flat && L.FlatLineColor != clNone) {
            C.Pen()->SetColor(L.FlatLineColor);
            // Both branches above have shrunk r by 2 on each side, so r.Left - 2 is the combo's
            // left edge again.
            C.MoveTo(r.Left - 2, L.Height - 1);
            C.LineTo(r.Right - L.ButtonWidth - 1, L.Height - 1);
        }
    }
    // A simple combo has no drop button to frame.
    if (!L.Simple && (!L.Themed))
        DrawButtonFrame(C, L);
}

void PaintFlatCombo(TCanvas &C, const TComboLook &L)
{
    if (!ComboPaintsItself(L))
        return;
    // The button goes first: its fill would otherwise cover the frame that DrawBorders may put
    // around it.
    if (!L.Simple)
        PaintDropButton(C, L);
    DrawBorders(C, L);
}
