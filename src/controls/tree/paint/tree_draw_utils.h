#pragma once

// Stateless drawing helpers of the tree: rectangle ordering, shortening a
// text with an ellipsis, word wrapping, the 32-bit blending engine used by
// the hint fade and selection blending, and the strip geometry of a moving
// drag picture. Text is measured through a caller-given width function so
// that the routines work on any paint device (and on fakes in tests).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class QFontMetrics;

namespace tree_draw {

// Width in pixels of a single-line text.
using TextWidth = std::function<int(const QString &)>;

// A width function over the given font metrics.
TextWidth MetricsWidth(const QFontMetrics &metrics);

// A rectangle given by its four edges (right and bottom exclusive), the
// form the edge-based routines below take and return.
struct TEdges
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TEdges &) const = default;
};

// Left <= Right and Top <= Bottom, each pair swapped when needed.
TEdges SortRectEdges(TEdges r);

// `S`, or its longest head followed by "..." that fits into `width` pixels
// together with the ellipsis; the ellipsis room is always reserved, so a text
// stays whole only when it fits with it. `ellipsisWidth` 0 measures "...".
QString FitTextWithEllipsis(const TextWidth &measure, const QString &s, int width, int ellipsisWidth = 0);

// `S` trimmed and broken into lines (separated by a line feed) no wider than
// `width`; a word wider than a line is split. Right-to-left takes words from
// the end of the text and keeps the trailing part of an over-long word.
QString WrapTextToWidth(const TextWidth &measure, const QString &s, int width, bool rightToLeft);

// Blend modes of `BlendBitmaps`.
enum class TBlendMode : int { bmConstantAlpha = 0, bmPerPixelAlpha = 1, bmMasterAlpha = 2, bmConstantAlphaAndColor = 3 };
using enum TBlendMode;

// Raised for a bitmap that is not 32 bits per pixel or missing.
class TBlendError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The per-byte kernels, exposed for tables and tests. `w` is 0..256.
uint8_t BlendByte(uint8_t source, uint8_t target, int w, int bias);
uint8_t BlendColorByte(uint8_t colorByte, uint8_t target, int constantAlpha);

// Blends the rectangle `r` of `source` onto `destination` at `target`
// (modes 0-2), or mixes the rectangle `r` of `destination` with the colour
// given in `bias` as 0x00BBGGRR (mode 3, `source` unused). Every byte of a
// pixel (the alpha byte too) is blended alike. Rows or columns outside
// either picture are skipped rather than read or written.
void BlendBitmaps(const QImage *source, QImage *destination, const QRect &r, QPoint target, TBlendMode mode,
                  int constantAlpha, int bias);

// A strip given by position and size.
struct TStrip
{
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TStrip &) const = default;
};

// The rectangles of a drag picture W x H moving by (-dx, -dy), for |dx| < W
// and |dy| < H: what to clip to, what stays covered (old picture's
// coordinates), the strips of the old place to restore and the strips of the
// new place to capture.
struct TDragSplit
{
    TEdges Clip;
    TEdges Scroll;
    std::vector<TStrip> Restore;
    std::vector<TStrip> Capture;
};
TDragSplit SplitDragRectangles(int w, int h, int dx, int dy);

} // namespace tree_draw

class QPainter;

namespace tree_draw {

// Background pictures larger than this per side are cut to it: a picture of
// hundreds of megapixels would stall every paint for parts nobody sees.
inline constexpr int MaxBackgroundSide = 4096;
QImage PrepareBackground(const QImage &picture);

// Tiles `picture` over `r`; the picture pixel at r's top-left is
// ((r.Left + offset.X + pictureOffset.X) mod W, (r.Top + offset.Y + pictureOffset.Y) mod H).
void DrawBackgroundTiled(QPainter &painter, const QImage &picture, QRect r, QPoint offset, QPoint pictureOffset);
// Fills `r` with `fill` and draws the picture once at `pictureOffset` in
// content coordinates (r moved by `offset`).
void DrawBackgroundOnce(QPainter &painter, const QImage &picture, QRect r, QPoint offset, QPoint pictureOffset,
                        const QColor &fill);

} // namespace tree_draw
