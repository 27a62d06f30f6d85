/*
 * Paints edges and frame controls out of solid rectangles, except the radio disc, which is an
 * ellipse. DrawFrameControl picks a painter by kind and state. The check box and push button
 * painters lay their rings first, with Ring and Shrink or through DrawEdge, then fill the
 * rectangle left inside before any mark goes on top. The painters change the canvas brush and pen
 * freely, because both public functions hold a TKeepBrushPen that puts them back on return.
 */
#include "frame_draw.h"

#include "canvas.h"
#include "color.h"

#include <algorithm>

namespace {

// Keeps the canvas brush and pen as the caller left them.
struct TKeepBrushPen
{
    explicit TKeepBrushPen(TCanvas &c) : canvas(c)
    {
        brush.Assign(*c.Brush());
        pen.Assign(*c.Pen());
    }
    ~TKeepBrushPen()
    {
        canvas.Brush()->Assign(brush);
        canvas.Pen()->Assign(pen);
    }
    TCanvas &canvas;
    TBrush brush;
    TPen pen;
};

// An empty or inverted rectangle draws nothing, so callers may pass whatever shrinking left of a
// small box.
void Fill(TCanvas &c, int l, int t, int r, int b, TColor color)
{
    if (r <= l || b <= t)
        return;
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(color);
    c.FillRect(TRect(l, t, r, b));
}

void Pixel(TCanvas &c, int x, int y, TColor color) { Fill(c, x, y, x + 1, y + 1, color); }

// One ring: top-left colour on the left and top sides, bottom-right colour on
// the right and bottom sides.
void Ring(TCanvas &c, const TRect &r, TColor tl, TColor br, unsigned flags)
{
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1)
        return;
    // The left and top sides stop one pixel short, leaving the top-right and bottom-left corner
    // pixels to the bottom-right colour. On a 13 x 13 ring at 0, the top covers columns 0 to 11
    // and the right side all of column 12.
    if (flags & BF_LEFT)
        Fill(c, r.Left, r.Top, r.Left + 1, r.Bottom - 1, tl);
    if (flags & BF_TOP)
        Fill(c, r.Left, r.Top, r.Right - 1, r.Top + 1, tl);
    if (flags & BF_RIGHT)
        Fill(c, r.Right - 1, r.Top, r.Right, r.Bottom, br);
    if (flags & BF_BOTTOM)
        Fill(c, r.Left, r.Bottom - 1, r.Right, r.Bottom, br);
}

TRect Shrink(TRect r, unsigned flags)
{
    if (flags & BF_LEFT)
        ++r.Left;
    if (flags & BF_TOP)
        ++r.Top;
    if (flags & BF_RIGHT)
        --r.Right;
    if (flags & BF_BOTTOM)
        --r.Bottom;
    return r;
}

// The 7 x 7 tick of a classic check box, one bit mask per row (bit i = column i).
void Tick(TCanvas &c, int x, int y, TColor color)
{
    static const unsigned rows[7] = {0x40, 0x60, 0x71, 0x3B, 0x1F, 0x0E, 0x04};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            if (rows[i] & (1u << j))
                Pixel(c, x + j, y + i, color);
}

void CheckBox(TCanvas &c, const TRect &r, unsigned state)
{
    const int size = std::min({13, r.Right - r.Left, r.Bottom - r.Top});
    if (size < 5)
        return;
    // In a 20 x 17 rectangle the size is 13 and the box starts 3 pixels in and 2 down; an odd
    // spare pixel goes to the right or bottom.
    const int x = r.Left + (r.Right - r.Left - size) / 2;
    const int y = r.Top + (r.Bottom - r.Top - size) / 2;
    TRect box(x, y, x + size, y + size);
    const bool inactive = state & DFCS_INACTIVE;
    // The grayed look needs both bits; a three-state box without DFCS_CHECKED is drawn like an
    // ordinary empty one.
    const bool grayed = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
    TRect inside = box;
    if (state & DFCS_FLAT) {
        Ring(c, box, clBtnShadow, clBtnShadow, BF_RECT);
        inside = Shrink(box, BF_RECT);
    } else {
        inside = DrawEdge(c, box, EDGE_SUNKEN, BF_RECT);
    }
    const TColor face = (inactive || grayed || (state & DFCS_PUSHED)) ? clBtnFace : clWindow;
    Fill(c, inside.Left, inside.Top, inside.Right, inside.Bottom, face);
    if (state & DFCS_CHECKED) {
        const TColor mark = (inactive || grayed) ? clBtnShadow : clWindowText;
        // At full size the sunken edge leaves 9 of 13 pixels inside, so the 7-pixel tick sits 1
        // in; the flat ring leaves 11 and the tick sits 2 in.
        Tick(c, inside.Left + (inside.Right - inside.Left - 7) / 2, inside.Top + (inside.Bottom - inside.Top - 7) / 2,
             mark);
    }
}

void RadioBox(TCanvas &c, const TRect &r, unsigned state)
{
    const int size = std::min({12, r.Right - r.Left, r.Bottom - r.Top});
    if (size < 6)
        return;
    const int x = r.Left + (r.Right - r.Left - size) / 2;
    const int y = r.Top + (r.Bottom - r.Top - size) / 2;
    const bool inactive = state & DFCS_INACTIVE;
    // A round box: the disc, the darker upper-left arc and the light lower-right arc.
    const TColor face = inactive ? clBtnFace : clWindow;
    c.Pen()->SetColor(clBtnShadow);
    c.Pen()->SetWidth(1);
    c.Pen()->SetStyle(psSolid);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(face);
    c.Ellipse(x, y, x + size, y + size);
    if (state & DFCS_CHECKED) {
        const TColor dot = inactive ? clBtnShadow : clWindowText;
        const int d = std::max(2, size / 3);
        const int dx = x + (size - d) / 2;
        const int dy = y + (size - d) / 2;
        Fill(c, dx, dy, dx + d, dy + d, dot);
    }
}

void PushButton(TCanvas &c, const TRect &r, unsigned state)
{
    const bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
    TRect inside;
    if (state & DFCS_FLAT) {
        Ring(c, r, pushed ? clBtnShadow : clBtnHighlight, pushed ? clBtnHighlight : clBtnShadow, BF_RECT);
        inside = Shrink(r, BF_RECT);
    } else if (pushed) {
        Ring(c, r, cl3DDkShadow, cl3DDkShadow, BF_RECT);
        TRect in = Shrink(r, BF_RECT);
        Ring(c, in, clBtnShadow, clBtnShadow, BF_RECT);
        inside = Shrink(in, BF_RECT);
    } else {
        inside = DrawEdge(c, r, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    Fill(c, inside.Left, inside.Top, inside.Right, inside.Bottom, clBtnFace);
}

void Arrow(TCanvas &c, const TRect &r, bool up, TColor color)
{
    // A 7-wide arrow head centred in r.
    const int cx = r.Left + (r.Right - r.Left) / 2;
    const int cy = r.Top + (r.Bottom - r.Top) / 2;
    for (int i = 0; i < 4; ++i) {
        // Row i is 2i + 1 wide, from 1 at the tip to 7 at the base. Both directions cover rows cy
        // - 2 to cy + 1.
        const int y = up ? cy - 2 + i : cy + 1 - i;
        Fill(c, cx - i, y, cx + i + 1, y + 1, color);
    }
}

} // namespace

TRect DrawEdge(TCanvas &canvas, const TRect &r, unsigned edge, unsigned flags)
{
    TKeepBrushPen keep(canvas);
    const bool soft = flags & BF_SOFT;
    TRect cur = r;
    const unsigned sides = flags & BF_RECT;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (edge & BDR_RAISEDOUTER)
            Ring(canvas, cur, soft ? clBtnHighlight : cl3DLight, cl3DDkShadow, sides);
        else
            Ring(canvas, cur, clBtnShadow, clBtnHighlight, sides);
        // The inner ring starts from what the outer one left, so an edge with only inner bits lies
        // on r itself. EDGE_SUNKEN on all sides of (0, 0, 20, 10) returns (2, 2, 18, 8).
        cur = Shrink(cur, sides);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (edge & BDR_RAISEDINNER)
            Ring(canvas, cur, soft ? cl3DLight : clBtnHighlight, clBtnShadow, sides);
        else
            Ring(canvas, cur, cl3DDkShadow, cl3DLight, sides);
        cur = Shrink(cur, sides);
    }
    if (flags & BF_MIDDLE)
        Fill(canvas, cur.Left, cur.Top, cur.Right, cur.Bottom, clBtnFace);
    return cur;
}

void DrawFrameControl(TCanvas &canvas, const TRect &r, unsigned kind, unsigned state)
{
    TKeepBrushPen keep(canvas);
    if (kind == DFC_BUTTON) {
        // The check box is the fallback because DFCS_BUTTONCHECK is 0 and cannot be tested as a
        // bit.
        if (state & DFCS_BUTTONPUSH)
            PushButton(canvas, r, state);
        else if (state & DFCS_BUTTONRADIO)
            RadioBox(canvas, r, state);
        else
            CheckBox(canvas, r, state);
        return;
    }
    if (kind == DFC_SCROLL) {
        // PushButton draws DFCS_CHECKED as pressed, so that bit is removed and only DFCS_PUSHED
        // can sink a scroll button.
        PushButton(canvas, r, state & ~DFCS_CHECKED);
        const TColor color = (state & DFCS_INACTIVE) ? clBtnShadow : clBtnText;
        // The low four bits are compared as a number, not as flags: 0 points up, and every other
        // value, the combo box's 5 included, points down.
        const unsigned which = state & 0xF;
        Arrow(canvas, r, which == DFCS_SCROLLUP, color);
    }
}
