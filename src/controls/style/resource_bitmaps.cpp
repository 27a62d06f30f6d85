/*
 * Draws the built-in check boxes, radio buttons, tree nodes, leaves and filter glyph in code and
 * hands them out by name. ResourceBitmap looks in its cache first; on a miss Make finds the maker
 * for the name, which starts from a Blank image filled with Key and paints over it. The finished
 * image is loaded into a TBitmap, marked transparent and kept, so a known name is drawn once. An
 * unknown name gives nullptr.
 */
#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"

#include <QHash>
#include <QImage>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr QRgb Key = 0xFFFF00FF; // clFuchsia

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

// Moves each channel from a (t = 0) to b (t = 1), rounding halves away from zero: 220 to 255 at t
// = 0.5 is 237.5 and gives 238.
QRgb Mix(QRgb a, QRgb b, double t)
{
    auto m = [&](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgb(m(qRed(a), qRed(b)), m(qGreen(a), qGreen(b)), m(qBlue(a), qBlue(b)));
}

QImage Blank(int w, int h)
{
    // This format stores no alpha, so the background has to be marked by a colour, and shapes must
    // not use Key for visible parts.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Key);
    return img;
}

// x1 and y1 are exclusive: 0 to 17 paints pixels 0 to 16. An empty range paints nothing, and
// pixels outside the image are skipped.
void FillBox(QImage &img, int x0, int y0, int x1, int y1, QRgb c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
                img.setPixel(x, y, c);
}

// A square box of `size` at (0, 0): one-pixel border, a top-to-bottom
// gradient inside, and a tick when checked. `round` cuts the corners.
QImage CheckImage(int w, int h, int size, bool checked, bool enabled, bool round)
{
    QImage img = Blank(w, h);
    const QRgb border = enabled ? Rgb(28, 81, 128) : Rgb(202, 200, 187);
    const QRgb top = enabled ? Rgb(220, 220, 215) : Rgb(244, 243, 238);
    const QRgb bottom = enabled ? Rgb(255, 255, 255) : Rgb(244, 243, 238);
    const QRgb tick = enabled ? Rgb(33, 161, 33) : Rgb(202, 200, 187);
    FillBox(img, 0, 0, size, size, border);
    // The gradient repaints all but the outer pixel of the border-coloured square. For size 17,
    // rows 1 to 15 run t from 0/14 to 14/14; the max avoids a division by zero at size 3.
    for (int y = 1; y < size - 1; ++y)
        FillBox(img, 1, y, size - 1, y + 1, Mix(top, bottom, double(y - 1) / std::max(1, size - 3)));
    // Has to follow the border fill, which painted these corners. setPixel is not clipped here, so
    // size must fit within w and h.
    if (round) {
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            img.setPixel(x, y, Key);
    }
    if (checked) {
        // A tick 3 pixels thick from the left middle down and up to the right.
        const int s = size;
        // Integer fractions of the size: for 17 the tick runs from (4, 8) down to (7, 12) and up
        // to (12, 4).
        const int x0 = s / 4, yMid = s / 2, xLow = s * 5 / 12, yLow = s * 3 / 4, x1 = s * 3 / 4, yTop = s / 4;
        auto stroke = [&](int ax, int ay, int bx, int by) {
            // Stepping along the longer axis moves at most one pixel each way, so the line has no
            // gaps. From (4, 8) to (7, 12) n is 4 and x takes 4, 4, 5, 6, 7. A stroke of zero
            // length paints one point, with max(n, 1) as the divisor.
            const int n = std::max(std::abs(bx - ax), std::abs(by - ay));
            for (int i = 0; i <= n; ++i) {
                const int x = ax + (bx - ax) * i / std::max(n, 1);
                const int y = ay + (by - ay) * i / std::max(n, 1);
                FillBox(img, x, y - 1, x + 1, y + 2, tick);
            }
        };
        stroke(x0, yMid, xLow, yLow);
        stroke(xLow, yLow, x1, yTop);
    }
    return img;
}

// A disc of diameter 13 at (0, 0) with a ring and, when checked, a dot.
QImage RadioImage(bool checked, bool enabled, bool round)
{
    QImage img = Blank(16, 16);
    const double c = 6.0, r = 6.5;
    const QRgb ring = enabled ? Rgb(28, 81, 128) : Rgb(202, 200, 187);
    const QRgb face = enabled ? (round ? Rgb(236, 240, 248) : Rgb(255, 255, 255)) : Rgb(244, 243, 238);
    const QRgb dot = enabled ? Rgb(33, 161, 33) : Rgb(202, 200, 187);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            // Distance from the centre pixel (6, 6) picks the colour: face or dot up to 5.3, ring
            // up to 6.5, Key beyond. In the middle row x = 0 is at 6 and becomes ring, x = 1 at 5
            // is face, and the dot covers x = 4 to 8.
            const double d = std::hypot(x - c, y - c);
            if (d <= r - 1.2)
                img.setPixel(x, y, checked && d <= 2.6 ? dot : face);
            else if (d <= r)
                img.setPixel(x, y, ring);
        }
    return img;
}

QImage NodeImage(bool contracted)
{
    QImage img = Blank(9, 9);
    FillBox(img, 0, 0, 9, 9, Rgb(120, 152, 181));
    FillBox(img, 1, 1, 8, 8, Rgb(255, 255, 255));
    for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}})
        img.setPixel(x, y, Key);
    // The bar alone is a minus sign; the contracted node adds the upright through the same centre
    // pixel (4, 4) to make a plus.
    FillBox(img, 2, 4, 7, 5, Rgb(0, 0, 0));
    if (contracted)
        FillBox(img, 4, 2, 5, 7, Rgb(0, 0, 0));
    return img;
}

QImage LeafImage(bool open)
{
    QImage img = Blank(16, 16);
    // A page with a folded corner; the open leaf shows text lines.
    FillBox(img, 3, 1, 12, 15, Rgb(96, 96, 96));
    FillBox(img, 4, 2, 11, 14, Rgb(255, 255, 255));
    // Cuts a 3 by 3 corner out of the page painted above, then the next two fills draw the fold
    // along its lower and left edges. Cutting later would erase those lines.
    FillBox(img, 9, 1, 12, 4, Key);
    FillBox(img, 9, 3, 12, 4, Rgb(96, 96, 96));
    FillBox(img, 9, 1, 10, 4, Rgb(96, 96, 96));
    if (open)
        for (int y = 5; y < 13; y += 2)
            FillBox(img, 5, y, 10, y + 1, Rgb(60, 90, 160));
    return img;
}

QImage FilterImage()
{
    QImage img = Blank(16, 16);
    // A funnel: a wide top narrowing to a short spout.
    for (int y = 3; y < 9; ++y)
        FillBox(img, 2 + (y - 3), y, 14 - (y - 3), y + 1, Rgb(0, 0, 0));
    // The last funnel row, y = 8, has narrowed to columns 7 and 8; the spout continues at that
    // width through row 12.
    FillBox(img, 7, 9, 9, 13, Rgb(0, 0, 0));
    return img;
}

QImage MetroCheck(bool on)
{
    QImage img = Blank(16, 16);
    FillBox(img, 1, 1, 15, 15, Rgb(96, 96, 96));
    FillBox(img, 2, 2, 14, 14, Rgb(255, 255, 255));
    // Leaves a two-pixel white gap between the mark and the border.
    if (on)
        FillBox(img, 4, 4, 12, 12, Rgb(96, 96, 96));
    return img;
}

QImage MetroRadio(bool on)
{
    QImage img = Blank(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The centre lies between pixels because 16 is even, which keeps the disc symmetric.
            // In row 7, x = 1 is at about 6.52 and stays Key, x = 2 at about 5.52 is ring, and the
            // dot spans x = 5 to 10.
            const double d = std::hypot(x - 7.5, y - 7.5);
            if (d <= 6.5)
                img.setPixel(x, y, d > 5.5 ? Rgb(96, 96, 96) : (on && d <= 3.5 ? Rgb(96, 96, 96) : Rgb(255, 255, 255)));
        }
    return img;
}

QImage Make(const QString &n)
{
    // The table is built on the first call, but an image is drawn only when its entry is invoked.
    // Names match case-sensitively. In the check and radio groups odd numbers are checked, and the
    // last two of each four are disabled.
    static const QHash<QString, std::function<QImage()>> makers = {
        {QStringLiteral("LSGCHK01"), [] { return CheckImage(20, 20, 17, true, true, true); }},
        {QStringLiteral("LSGCHK02"), [] { return CheckImage(20, 20, 17, false, true, true); }},
        {QStringLiteral("LSGCHK03"), [] { return CheckImage(20, 20, 17, true, false, true); }},
        {QStringLiteral("LSGCHK04"), [] { return CheckImage(20, 20, 17, false, false, true); }},
        {QStringLiteral("LSGCHK05"), [] { return CheckImage(16, 16, 13, true, true, false); }},
        {QStringLiteral("LSGCHK06"), [] { return CheckImage(16, 16, 13, false, true, false); }},
        {QStringLiteral("LSGCHK07"), [] { return CheckImage(16, 16, 13, true, false, false); }},
        {QStringLiteral("LSGCHK08"), [] { return CheckImage(16, 16, 13, false, false, false); }},
        {QStringLiteral("LSGRAD01"), [] { return RadioImage(true, true, true); }},
        {QStringLiteral("LSGRAD02"), [] { return RadioImage(false, true, true); }},
        {QStringLiteral("LSGRAD03"), [] { return RadioImage(true, false, true); }},
        {QStringLiteral("LSGRAD04"), [] { return RadioImage(false, false, true); }},
        {QStringLiteral("LSGRAD05"), [] { return RadioImage(true, true, false); }},
        {QStringLiteral("LSGRAD06"), [] { return RadioImage(false, true, false); }},
        {QStringLiteral("LSGRAD07"), [] { return RadioImage(true, false, false); }},
        {QStringLiteral("LSGRAD08"), [] { return RadioImage(false, false, false); }},
        {QStringLiteral("LSGLEAFCLOSE"), [] { return LeafImage(false); }},
        {QStringLiteral("LSGLEAFOPEN"), [] { return LeafImage(true); }},
        {QStringLiteral("XPNODEC"), [] { return NodeImage(true); }},
        {QStringLiteral("XPNODEO"), [] { return NodeImage(false); }},
        {QStringLiteral("LSGFILT"), [] { return FilterImage(); }},
        {QStringLiteral("metrocheckon"), [] { return MetroCheck(true); }},
        {QStringLiteral("metrocheckoff"), [] { return MetroCheck(false); }},
        {QStringLiteral("metroradioon"), [] { return MetroRadio(true); }},
        {QStringLiteral("metroradiooff"), [] { return MetroRadio(false); }},
    };
    const auto it = makers.find(n);
    return it == makers.end() ? QImage() : it.value()();
}

} // namespace

const TBitmap *ResourceBitmap(const QString &name)
{
    // The cache owns the bitmaps, so callers must not delete the result. Entries are never
    // removed, and a rehash moves only the shared_ptr, so returned pointers stay valid until the
    // cache is destroyed at program exit.
    static QHash<QString, std::shared_ptr<TBitmap>> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value().get();
    const QImage img = Make(name);
    // Returns before the insert, so unknown names are not remembered and are looked up again on
    // each call.
    if (img.isNull())
        return nullptr;
    auto bmp = std::make_shared<TBitmap>();
    bmp->LoadFromImage(img);
    bmp->SetTransparent(true);
    cache.insert(name, bmp);
    return bmp.get();
}
