#pragma once

// Pixel helpers for the push button tests: faces painted into bitmaps, glyph
// strips with one colour per image, and ink boxes found by colour.

#include "controls/button/pbbuttons.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace pbtest {

// A rectangle of found pixels; Empty() when nothing matched.
struct TBox
{
    int Left = 1 << 20;
    int Top = 1 << 20;
    int Right = -1;  // inclusive
    int Bottom = -1; // inclusive
    bool Empty() const { return Right < 0; }
    int Width() const { return Empty() ? 0 : Right - Left + 1; }
    int Height() const { return Empty() ? 0 : Bottom - Top + 1; }
};

inline TColor PixelAt(const QImage &image, int x, int y)
{
    return QColorToTColor(image.pixelColor(x, y));
}

// Bounding box of the pixels in [left, right) x [top, bottom) that match.
inline TBox FindBox(const QImage &image, const std::function<bool(TColor)> &match, int left = 0, int top = 0,
                    int right = -1, int bottom = -1)
{
    if (right < 0)
        right = image.width();
    if (bottom < 0)
        bottom = image.height();
    TBox box;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (match(PixelAt(image, x, y))) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

inline std::function<bool(TColor)> Is(TColor c)
{
    c = ColorToRGB(c);
    return [c](TColor p) { return p == c; };
}

inline std::function<bool(TColor)> IsNot(std::vector<TColor> colors)
{
    for (TColor &c : colors)
        c = ColorToRGB(c);
    return [colors](TColor p) {
        for (TColor c : colors)
            if (p == c)
                return false;
        return true;
    };
}

// A strip of `colors.size()` square images of side `side`, image i filled with
// colors[i] except its bottom-left pixel, which is magenta (the colour that
// makes the rest of the cell show).
inline std::unique_ptr<TBitmap> MakeStrip(const std::vector<TColor> &colors, int side)
{
    QImage image(side * int(colors.size()), side, QImage::Format_ARGB32);
    for (size_t i = 0; i < colors.size(); ++i) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixelColor(int(i) * side + x, y, TColorToQColor(colors[i]));
        image.setPixelColor(int(i) * side, side - 1, QColor(255, 0, 255));
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromImage(image);
    return bitmap;
}

// Paints one face into a fresh bitmap (prefilled with `under`) and returns the pixels.
inline QImage PaintFace(const TPbFace &face, TColor under = clPbTransparent)
{
    TBitmap bitmap(face.W, face.H);
    TCanvas &c = *bitmap.Canvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(under);
    c.FillRect(TRect(0, 0, face.W, face.H));
    PbDrawButtonFace(c, face);
    return bitmap.ToImage().copy();
}

} // namespace pbtest
