/*
 * Shapes text to a pixel width, mixes 32-bit pixels, works out the strips of a moving picture and
 * paints background pictures. The text routines know widths only through the callable they are
 * given, and MetricsWidth makes one from font metrics. BlendBitmaps checks its images first, then
 * takes pixels apart into bytes and sends them through one of two kernels, depending on the mode.
 * The background painters shift the painted rectangle by a given offset to find which part of the
 * picture belongs there. Nothing is kept between calls.
 */
#include "tree_draw_utils.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace tree_draw {

TextWidth MetricsWidth(const QFontMetrics &metrics)
{
    // The lambda holds its own copy of the metrics, so the returned function may outlive the
    // caller's object.
    return [metrics](const QString &text) { return metrics.horizontalAdvance(text); };
}

TEdges SortRectEdges(TEdges r)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

QString FitTextWithEllipsis(const TextWidth &measure, const QString &s, int width, int ellipsisWidth)
{
    if (s.isEmpty() || width <= 0)
        return {};
    if (ellipsisWidth == 0)
        ellipsisWidth = measure(QStringLiteral("..."));
    // Bisection over the number of leading characters, so a long text costs
    // a logarithmic number of measurements.
    qsizetype low = 0;
    qsizetype high = s.size();
    while (high > low) {
        // Rounding up matters: with low 3 and high 4, rounding down would give mid 3 again and the
        // loop would never end. With 10-pixel characters, a 30-pixel ellipsis and width 60,
        // "abcdef" tries 3, 5 and 4 and ends at 3, giving "abc...".
        const qsizetype mid = (low + high + 1) / 2;
        if (ellipsisWidth + measure(s.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    if (low == s.size())
        return s;
    // Where the ellipsis alone would take the whole width, the result is empty rather than bare
    // dots.
    if (ellipsisWidth < width)
        return s.left(low) + QStringLiteral("...");
    return {};
}

namespace {

// The longest part of an over-long word that fits (at least one character):
// the head left-to-right, the tail right-to-left.
qsizetype FittingPart(const TextWidth &measure, const QString &word, int width, bool rightToLeft)
{
    // The search starts one below the full length because the caller has already found the whole
    // word too wide. The floor of one character holds even if that character does not fit, so
    // wrapping always moves on.
    for (qsizetype n = word.size() - 1; n > 1; --n) {
        const QString part = rightToLeft ? word.right(n) : word.left(n);
        if (measure(part) <= width)
            return n;
    }
    return 1;
}

} // namespace

QString WrapTextToWidth(const TextWidth &measure, const QString &s, int width, bool rightToLeft)
{
    const QString text = s.trimmed();
    if (text.isEmpty())
        return {};
    QStringList words = text.split(QLatin1Char(' '));
    // Reversed words are taken from the text's end and put in front of the line, which keeps their
    // reading order: "one two three" with room for two words gives "two three", then "one".
    if (rightToLeft)
        std::reverse(words.begin(), words.end());

    QString result;
    qsizetype next = 0;
    while (next < words.size()) {
        QString line;
        bool first = true;
        while (next < words.size()) {
            const QString &word = words[next];
            const QString candidate = first ? word
                                            : (rightToLeft ? word + QLatin1Char(' ') + line
                                                           : line + QLatin1Char(' ') + word);
            if (measure(candidate) <= width) {
                line = candidate;
                first = false;
                ++next;
                continue;
            }
            if (first) {
                // A word wider than a whole line: what fits goes on this line,
                // the rest stays as the next word.
                if (word.size() <= 1) {
                    line = word;
                    ++next;
                } else {
                    const qsizetype n = FittingPart(measure, word, width, rightToLeft);
                    if (rightToLeft) {
                        // The line must be cut before the next statement, because word refers to
                        // words[next] and changes with it. With room for two characters, "abcdef"
                        // gives "ef", "cd", "ab" here and "ab", "cd", "ef" left to right.
                        line = word.right(n);
                        words[next] = word.left(word.size() - n);
                    } else {
                        line = word.left(n);
                        words[next] = word.mid(n);
                    }
                }
            }
            break;
        }
        result += line;
        result += QLatin1Char('\n');
    }
    // The text is not empty here, so at least one line was added and the last character is a
    // surplus line feed.
    result.chop(1);
    return result;
}

uint8_t BlendByte(uint8_t source, uint8_t target, int w, int bias)
{
    // Weight 256 gives the source byte and 0 the target byte. Source 200, target 100, w 64 and
    // bias 10 give (19200 + 12800) >> 8 = 125, then 135; the clamp catches a bias that leads out
    // of the byte range.
    const int v = ((target * (256 - w) + source * w) >> 8) + bias;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

uint8_t BlendColorByte(uint8_t colorByte, uint8_t target, int constantAlpha)
{
    const int v = (colorByte * constantAlpha + target * (256 - constantAlpha)) >> 8;
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

namespace {

void Require32(const QImage *image)
{
    if (image == nullptr || image->isNull())
        throw TBlendError("Alpha blending DC error: no bitmap available.");
    if (image->depth() != 32)
        throw TBlendError("Alpha blending error: bitmap must use 32 bpp.");
}

// Pixels are 0xAARRGGBB words, so the bytes in memory are blue, green, red,
// alpha on this platform's byte order; the kernels work per byte of a word.
inline uint8_t ByteOf(uint32_t pixel, int i) { return static_cast<uint8_t>(pixel >> (8 * i)); }

} // namespace

void BlendBitmaps(const QImage *source, QImage *destination, const QRect &r, QPoint target, TBlendMode mode,
                  int constantAlpha, int bias)
{
    // An empty rectangle returns before the checks, so it raises no error even for a missing
    // bitmap.
    if (r.isEmpty())
        return;
    Require32(destination);
    constantAlpha = std::clamp(constantAlpha, 0, 256);

    if (mode == bmConstantAlphaAndColor) {
        const QRect area = r & destination->rect();
        // The colour's bytes are turned round to match the pixel word: bias 0x00FF8040 becomes
        // blue FF, green 80, red 40.
        const uint8_t colour[4] = {static_cast<uint8_t>(bias >> 16), static_cast<uint8_t>(bias >> 8),
                                   static_cast<uint8_t>(bias), 0};
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *row = reinterpret_cast<uint32_t *>(destination->scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                uint32_t out = 0;
                for (int i = 0; i < 4; ++i)
                    out |= uint32_t(BlendColorByte(colour[i], ByteOf(row[x], i), constantAlpha)) << (8 * i);
                row[x] = out;
            }
        }
        return;
    }

    Require32(source);
    for (int y = 0; y < r.height(); ++y) {
        const int sy = r.top() + y;
        const int dy = target.y() + y;
        if (sy < 0 || sy >= source->height() || dy < 0 || dy >= destination->height())
            continue;
        const auto *srow = reinterpret_cast<const uint32_t *>(source->constScanLine(sy));
        auto *drow = reinterpret_cast<uint32_t *>(destination->scanLine(dy));
        for (int x = 0; x < r.width(); ++x) {
            const int sx = r.left() + x;
            const int dx = target.x() + x;
            if (sx < 0 || sx >= source->width() || dx < 0 || dx >= destination->width())
                continue;
            const uint32_t s = srow[sx];
            int w = constantAlpha;
            // Master mode scales the pixel's own alpha by the constant one: 128 and 128 give a
            // weight of 64.
            if (mode == bmPerPixelAlpha)
                w = ByteOf(s, 3);
            else if (mode == bmMasterAlpha)
                w = (ByteOf(s, 3) * constantAlpha) >> 8;
            uint32_t out = 0;
            for (int i = 0; i < 4; ++i)
                out |= uint32_t(BlendByte(ByteOf(s, i), ByteOf(drow[dx], i), w, bias)) << (8 * i);
            drow[dx] = out;
        }
    }
}

TDragSplit SplitDragRectangles(int w, int h, int dx, int dy)
{
    TDragSplit split;
    split.Clip = {0, 0, w, h};
    split.Scroll = {std::max(0, -dx), std::max(0, -dy), std::min(w, w - dx), std::min(h, h - dy)};
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    // The band runs over the width the column leaves.
    const int bandX = dx > 0 ? 0 : ax;
    // The columns run over the full height and the bands leave their width out, so no corner is
    // handled twice. For w 100, h 50, dx 10, dy 5, Restore gets (90, 0, 10, 50) and (0, 45, 90,
    // 5), Capture (0, 0, 10, 50) and (10, 0, 90, 5).
    const int bandW = w - ax;
    if (dx != 0)
        split.Restore.push_back({dx > 0 ? w - ax : 0, 0, ax, h});
    if (dy != 0)
        split.Restore.push_back({bandX, dy > 0 ? h - ay : 0, bandW, ay});
    const int captureBandX = dx > 0 ? ax : 0;
    if (dx != 0)
        split.Capture.push_back({dx > 0 ? 0 : w - ax, 0, ax, h});
    if (dy != 0)
        split.Capture.push_back({captureBandX, dy > 0 ? 0 : h - ay, bandW, ay});
    return split;
}

} // namespace tree_draw

#include <QPainter>

namespace tree_draw {

QImage PrepareBackground(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QImage cut = picture.width() > MaxBackgroundSide || picture.height() > MaxBackgroundSide
                     ? picture.copy(0, 0, std::min(picture.width(), MaxBackgroundSide),
                                    std::min(picture.height(), MaxBackgroundSide))
                     : picture;
    return cut.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

int PositiveMod(int a, int m)
{
    // The C++ remainder takes the sign of the dividend: -3 % 8 is -3, which becomes 5 here.
    const int r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

void DrawBackgroundTiled(QPainter &painter, const QImage &picture, QRect r, QPoint offset, QPoint pictureOffset)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0 || r.isEmpty())
        return;
    // These edges are exclusive, unlike QRect::right() and bottom(), which name the last pixel
    // inside.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    int y0 = PositiveMod(r.top() + offset.y() + pictureOffset.y(), h);
    for (int top = r.top(); top < bottom;) {
        int x0 = PositiveMod(r.left() + offset.x() + pictureOffset.x(), w);
        const int stripHeight = std::min(bottom - top, h - y0);
        for (int x = r.left(); x < right;) {
            // Only the first tile of a strip starts inside the picture. For a picture 64 wide, r
            // 100 wide and x0 50, the tiles are 14, 64 and 22 pixels.
            const int tileWidth = std::min(right - x, w - x0);
            painter.drawImage(QPoint(x, top), picture, QRect(x0, y0, tileWidth, stripHeight));
            x += tileWidth;
            x0 = 0;
        }
        top += h - y0;
        y0 = 0;
    }
}

void DrawBackgroundOnce(QPainter &painter, const QImage &picture, QRect r, QPoint offset, QPoint pictureOffset,
                        const QColor &fill)
{
    painter.fillRect(r, fill);
    const QRect place(pictureOffset, picture.size());
    // The overlap is found in content coordinates, then moved back by offset for the painter and
    // by the picture's origin for the source part. With r 100 x 100 at (0, 0), offset (50, 0) and
    // a 64 x 64 picture at (120, 10), the left 30 columns are drawn at (70, 10).
    const QRect meet = place & r.translated(offset);
    if (meet.isEmpty())
        return;
    painter.drawImage(meet.topLeft() - offset, picture, meet.translated(-place.topLeft()));
}

} // namespace tree_draw
