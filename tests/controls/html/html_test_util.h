#pragma once

// A white bitmap page with the grid's default cell font, and widths measured
// with the platform's own font metrics, so expectations never hold fixed
// text pixels.

#include "controls/html/html_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <memory>

namespace htmltest {

inline std::unique_ptr<TBitmap> Page(int w = 400, int h = 200)
{
    auto bmp = std::make_unique<TBitmap>(w, h);
    TCanvas &c = *bmp->Canvas();
    c.Font()->SetName(QStringLiteral("Tahoma"));
    c.Font()->SetSize(8);
    c.Font()->SetColor(clBlack);
    c.Brush()->SetColor(clWhite);
    return bmp;
}

// Width of text in the canvas's font with the given styles (and point size, when not 0).
inline int Width(TCanvas &c, const QString &text, TFontStyles styles = {}, int points = 0)
{
    const TFont saved = *c.Font();
    c.Font()->SetStyle(styles);
    if (points > 0)
        c.Font()->SetSize(points);
    const int w = c.TextWidth(text);
    c.SetFont(saved);
    return w;
}

inline int Height(TCanvas &c, int points = 0, TFontStyles styles = {})
{
    const TFont saved = *c.Font();
    c.Font()->SetStyle(styles);
    if (points > 0)
        c.Font()->SetSize(points);
    const int h = c.TextHeight(QStringLiteral("gh"));
    c.SetFont(saved);
    return h;
}

inline THTMLDrawResult Measure(TCanvas &c, const QString &text, const TRect &area, THTMLDrawArgs args = {})
{
    args.MeasureOnly = true;
    THTMLDrawResult out;
    HTMLDrawText(c, text, area, args, out);
    return out;
}

inline bool HitTest(TCanvas &c, const QString &text, const TRect &area, int x, int y, THTMLDrawResult &out,
                    THTMLDrawArgs args = {})
{
    args.HitTestOnly = true;
    args.HitX = x;
    args.HitY = y;
    return HTMLDrawText(c, text, area, args, out);
}

// Bounds of the pixels of one colour inside r (inclusive); empty when none.
inline TRect PixelsOf(TCanvas &c, const TRect &r, TColor color)
{
    TRect found(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (c.Pixels(x, y) == color) {
                found.Left = std::min(found.Left, x);
                found.Top = std::min(found.Top, y);
                found.Right = std::max(found.Right, x);
                found.Bottom = std::max(found.Bottom, y);
            }
    return found.Left == INT_MAX ? TRect() : found;
}

inline int CountPixels(TCanvas &c, const TRect &r, TColor color)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += c.Pixels(x, y) == color;
    return n;
}

} // namespace htmltest
