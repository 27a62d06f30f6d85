/*
 * Paints the small parts that other controls are made of: colour mixing, gradients, progress
 * indicators, cell shapes, buttons and little bitmaps, all straight onto a canvas the caller
 * passes in. The larger routines build on a few helpers: Solid and Line change the brush or pen
 * and skip clNone, while a TKeep at the top of a function puts the caller's drawing state back on
 * return. Gradients meet in DrawGradient, which either fills with one colour, copies a cached
 * image or draws the bands directly. That image cache is the one piece of state that outlives a
 * call. Colours may be system colours, so the mixing code turns them into RGB before it touches
 * the channels.
 */
#include "controls/style/loom_draw.h"

#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <map>
#include <tuple>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Halves go to the even neighbour, so 0.5 gives 0 and 1.5 gives 2. NearestRatio has to round the
// same way.
int Nearest(double v) { return int(RoundHalfEven(v)); }

// N / D (D > 0) rounded to the nearest integer, halves to even: the same
// result as Nearest(double(N) / D) for the small values of a gradient step,
// without going through floating point for every band of every cell.
int NearestRatio(int N, int D)
{
    // C++ division truncates towards zero, so a negative N leaves a negative remainder. The
    // correction below turns that into floor division with r in 0..D-1: for -7 / 2, q = -3 and r =
    // -1 become q = -4 and r = 1.
    int q = N / D;
    int r = N % D;
    if (r < 0) {
        --q;
        r += D;
    }
    // Above one half goes up; exactly one half goes up only from an odd q. So -7 / 2 stays at -4,
    // while -5 / 2 has q = -3, which is odd, and becomes -2.
    if (2 * r > D || (2 * r == D && (q & 1) != 0))
        ++q;
    return q;
}
int Byte(int v) { return std::clamp(v, 0, 255); }

// Scope guard for the canvas state: copies brush, pen, font and background mode when built and
// writes them back when destroyed, so early returns and exceptions restore them too. It holds a
// reference, so the canvas must outlive it. The pen position is not kept.
struct TKeep
{
    explicit TKeep(TCanvas &c) : canvas(c)
    {
        brush.Assign(*c.Brush());
        pen.Assign(*c.Pen());
        font.Assign(*c.Font());
        bk = c.BkMode();
    }
    ~TKeep()
    {
        canvas.Brush()->Assign(brush);
        canvas.Pen()->Assign(pen);
        canvas.Font()->Assign(font);
        canvas.SetBkMode(bk);
    }
    TCanvas &canvas;
    TBrush brush;
    TPen pen;
    TFont font;
    int bk;
};

// An empty or reversed rectangle and clNone draw nothing, and callers lean on that instead of
// testing sizes and colours themselves. The brush stays solid in the new colour afterwards;
// putting it back is the caller's part, for example with a TKeep.
void Solid(TCanvas &c, const TRect &r, TColor color)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top || color == clNone)
        return;
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(color);
    c.FillRect(r);
}

// Sets the pen completely, width and style included, so a pen left over from earlier drawing can't
// show in the line. The pen is not put back here.
void Line(TCanvas &c, int x1, int y1, int x2, int y2, TColor color)
{
    if (color == clNone)
        return;
    c.Pen()->SetColor(color);
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetWidth(1);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

// Goes through Solid as a one by one rectangle, so it uses the brush and not the pen, and clNone
// leaves the pixel alone.
void Pixel(TCanvas &c, int x, int y, TColor color) { Solid(c, TRect(x, y, x + 1, y + 1), color); }

} // namespace

// ---- colours ------------------------------------------------------------------------------------

TColor InterpolateColor(TColor Color, TColor ColorTo, int Min, int Max, int Pos)
{
    // An empty span would divide by zero below, and without a second colour there is nothing to
    // mix.
    if (ColorTo == clNone || Max == Min)
        return Color;
    const TColor a = ColorToRGB(Color);
    const TColor b = ColorToRGB(ColorTo);
    const double f = double(Pos) / double(Max - Min);
    // With Min 0, Max 2 and Pos 1, a channel going from 0 to 255 gets 127.5, rounded to 128. Byte
    // holds the result in range when Pos lies beyond the ends.
    auto mix = [&](int ca, int cb) { return Byte(ca + Nearest((cb - ca) * f)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// Each channel is halved by integer division, so 255 becomes 127 and 1 becomes 0.
TColor HalveColor(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
}

// Percent is a change and not a factor: 0 keeps the colour, -100 gives black and 50 turns a
// channel of 100 into 150. A channel of 200 would reach 300 and is held at 255.
TColor ScaleColor(TColor Color, int Percent)
{
    const TColor c = ColorToRGB(Color);
    auto s = [&](int v) { return Byte(v + Nearest(v * Percent / 100.0)); };
    return RGB(s(GetRValue(c)), s(GetGValue(c)), s(GetBValue(c)));
}

// Percent is the share of Color. At 100 or more Color comes back as it is, even clNone, because
// that test runs first; below that a clNone on one side yields the other colour. With 25, channels
// of 200 and 100 give 50 + 75 = 125.
TColor BlendColors(TColor Color, TColor Color2, int Percent)
{
    if (Percent >= 100)
        return Color;
    if (Percent < 1 || Color == clNone)
        return Color2;
    if (Color2 == clNone)
        return Color;
    const TColor a = ColorToRGB(Color);
    const TColor b = ColorToRGB(Color2);
    const double p = Percent / 100.0;
    auto mix = [&](int ca, int cb) { return std::min(255, Nearest(p * ca + (1 - p) * cb)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// ---- gradients ----------------------------------------------------------------------------------

namespace {

// The bands of a gradient from A to B (RGB colours) in Steps steps (at least
// 1, at most the rectangle's extent less 1); each band reaches the next one.
void DrawGradientBands(TCanvas &Canvas, TColor a, TColor b, int Steps, const TRect &R, bool Horizontal)
{
    // The distance from the first to the last pixel line, so that the last band can start on the
    // last line in the pure end colour.
    const int S = Horizontal ? R.Right - R.Left - 1 : R.Bottom - R.Top - 1;
    const double B = double(std::max(S, 1)) / Steps;
    const int dr = GetRValue(b) - GetRValue(a);
    const int dg = GetGValue(b) - GetGValue(a);
    const int db = GetBValue(b) - GetBValue(a);
    // Long enough to cover the largest gap between two truncated offsets. For an extent of 11 and
    // 4 steps, S is 10, B is 2.5 and bandLen is 3: the bands start at 0, 2, 5, 7 and 10. Where two
    // overlap the later one wins, and the last is cut at the rectangle's edge.
    const int bandLen = int(B + 1);
    // Runs to Steps inclusive, so there is one band more than there are steps: k = 0 has exactly
    // colour a and k = Steps exactly colour b.
    for (int k = 0; k <= Steps; ++k) {
        const int off = int(k * B);
        const TColor c = RGB(Byte(GetRValue(a) + NearestRatio(k * dr, Steps)),
                             Byte(GetGValue(a) + NearestRatio(k * dg, Steps)),
                             Byte(GetBValue(a) + NearestRatio(k * db, Steps)));
        if (Horizontal) {
            const int s = R.Left + off;
            Solid(Canvas, TRect(s, R.Top, std::min(R.Right, s + bandLen), R.Bottom), c);
        } else {
            const int s = R.Top + off;
            Solid(Canvas, TRect(R.Left, s, R.Right, std::min(R.Bottom, s + bandLen)), c);
        }
    }
}

} // namespace

// Fills Rect with a run from FromColor to ToColor, left to right when Horizontal, else top to
// bottom. Top and Bottom may come in either order, but Left must be less than Right or nothing is
// painted. Steps is an upper limit that is cut to the size of the rectangle.
void DrawGradient(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect &Rect, bool Horizontal)
{
    TRect R = Rect;
    if (R.Top == R.Bottom)
        return;
    if (R.Bottom < R.Top)
        std::swap(R.Top, R.Bottom);
    // If both colours are clNone, Solid receives clNone and nothing is painted.
    if (ToColor == clNone || FromColor == clNone) {
        // One colour: a plain fill, painted for every table cell, so only the
        // brush is kept rather than the whole drawing state.
        const TBrushStyle style = Canvas.Brush()->Style();
        const TColor color = Canvas.Brush()->Color();
        const int bk = Canvas.BkMode();
        Solid(Canvas, R, FromColor == clNone ? ToColor : FromColor);
        Canvas.Brush()->SetStyle(style);
        Canvas.Brush()->SetColor(color);
        Canvas.SetBkMode(bk);
        return;
    }
    const TColor a = ColorToRGB(FromColor);
    const TColor b = ColorToRGB(ToColor);
    const int S = Horizontal ? R.Right - R.Left - 1 : R.Bottom - R.Top - 1;
    // More steps than pixel lines would only paint bands over each other: 128 steps over 20 lines
    // become 19. The lower limit is applied last because S is 0 for an extent of 1, and the band
    // code divides by Steps.
    Steps = std::max(1, std::min(Steps, S));

    // Every header cell of a table paints the same gradient: the bands are
    // drawn once into an image and the image is copied after that. The
    // bands cover the whole rectangle, so the copy paints what they paint.
    QPainter *p = Canvas.Painter();
    const int w = R.Right - R.Left;
    const int h = R.Bottom - R.Top;
    // The copy equals the direct drawing only when one image pixel is one device pixel and the
    // painter neither blends nor fades. The limit of 65536 pixels keeps large areas out of the
    // cache; those are drawn band by band each time.
    const bool cacheable = p && w > 0 && w * h <= 64 * 1024 && p->device() && p->device()->devicePixelRatio() == 1.0
                           && p->compositionMode() == QPainter::CompositionMode_SourceOver && p->opacity() == 1.0;
    if (cacheable) {
        using TKey = std::tuple<TColor, TColor, int, int, int, bool>;
        // Shared by all calls for the life of the program and not locked, so painting through here
        // has to stay on one thread.
        static std::map<TKey, QImage> cache;
        // Holds the resolved RGB values, so a changed system colour leads to a new entry, and the
        // limited step count, so 128 and 500 steps on the same small cell share one. The position
        // is left out because the image is drawn at the origin. Anything new that affects the
        // bands must join the key.
        const TKey key{a, b, Steps, w, h, Horizontal};
        auto it = cache.find(key);
        if (it == cache.end()) {
            // Dropping everything at 64 entries bounds the memory without tracking use: at four
            // bytes a pixel the images stay within 16 MB. It happens before the insertion, so the
            // new entry survives.
            if (cache.size() >= 64)
                cache.clear();
            QImage img(w, h, QImage::Format_RGB32);
            QPainter ip(&img);
            TCanvas ic(&ip);
            DrawGradientBands(ic, a, b, Steps, TRect(0, 0, w, h), Horizontal);
            // The painter must be finished with the image before the image is moved into the map.
            ip.end();
            it = cache.emplace(key, std::move(img)).first;
        }
        p->drawImage(R.Left, R.Top, it->second);
        return;
    }
    // Only the direct path changes the canvas state; the cached one draws through a painter of its
    // own.
    TKeep keep(Canvas);
    DrawGradientBands(Canvas, a, b, Steps, R, Horizontal);
}

// Fills and frames R in two independent steps: Fill false or Color clNone leaves just the border,
// and BorderColor clNone just the fill. The colours given choose the fill: Color alone is plain,
// ColorTo makes one gradient, and MirrorColor makes two that meet in the middle. LinesOnly reduces
// the frame to its left and right sides.
void FillGradientRect(TCanvas &Canvas, const TRect &R, TColor Color, TColor ColorTo, TColor MirrorColor,
                      TColor MirrorColorTo, bool Vertical, TColor BorderColor, bool LinesOnly, bool Fill)
{
    TKeep keep(Canvas);
    if (Fill && Color != clNone) {
        if (ColorTo == clNone && MirrorColor == clNone) {
            Solid(Canvas, TRect(R.Left, R.Top, R.Right, R.Bottom + 1), Color);
        } else if (MirrorColor == clNone) {
            // Vertical means the colours run from top to bottom, the opposite sense of
            // DrawGradient's last argument.
            DrawGradient(Canvas, Color, ColorTo, 128, R, !Vertical);
        } else if (Vertical) {
            // The middle row belongs to the second half, so the halves neither overlap nor leave a
            // gap: a height of 7 splits into 3 and 4 rows.
            const int mid = R.Top + (R.Bottom - R.Top) / 2;
            DrawGradient(Canvas, Color, ColorTo, 128, TRect(R.Left, R.Top, R.Right, mid), false);
            DrawGradient(Canvas, MirrorColor, MirrorColorTo, 128, TRect(R.Left, mid, R.Right, R.Bottom), false);
        } else {
            const int mid = R.Left + (R.Right - R.Left) / 2;
            DrawGradient(Canvas, Color, ColorTo, 128, TRect(R.Left, R.Top, mid, R.Bottom), true);
            DrawGradient(Canvas, MirrorColor, MirrorColorTo, 128, TRect(mid, R.Top, R.Right, R.Bottom), true);
        }
    }
    if (BorderColor == clNone)
        return;
    if (LinesOnly) {
        Line(Canvas, R.Left, R.Top, R.Left, R.Bottom, BorderColor);
        Line(Canvas, R.Right - 1, R.Top, R.Right - 1, R.Bottom, BorderColor);
    } else {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(BorderColor);
        Canvas.FrameRect(R);
    }
}

// Draws a selection bar with softened corners from the outside in: inner highlight lines, border,
// corner pixels, then the fill. EndKind says which ends are closed, so that neighbouring cells can
// form one bar: 0 both, 1 the left, 2 the right, 3 neither. An open end has no side line, no
// corners and no inset.
void DrawSelectionGradient(TCanvas &Canvas, TColor Color, TColor ColorTo, TColor MirrorColor, TColor MirrorColorTo,
                           TColor UpperLineColor, TColor LowerLineColor, TColor BorderColor, TColor InnerCornerColor,
                           TColor OuterCornerColor, const TRect &Rect, int EndKind)
{
    TKeep keep(Canvas);
    // From here R.Right is still an exclusive edge, but R.Bottom is the row the lower border is
    // drawn on. A Rect of 0, 0, 20, 20 gives R 0, 0, 19, 18.
    const TRect R(Rect.Left, Rect.Top, Rect.Right - 1, Rect.Bottom - 2);
    const int mid = R.Top + (R.Bottom - R.Top) / 2;
    const bool leftEnd = EndKind == 0 || EndKind == 1;
    const bool rightEnd = EndKind == 0 || EndKind == 2;
    // The upper colour lines the top and the sides down to the middle, the lower colour the rest,
    // one pixel inside the border.
    Line(Canvas, R.Left, R.Top + 1, R.Right, R.Top + 1, UpperLineColor);
    if (leftEnd)
        Line(Canvas, R.Left + 1, R.Top + 1, R.Left + 1, mid, UpperLineColor);
    if (rightEnd)
        Line(Canvas, R.Right - 2, R.Top + 1, R.Right - 2, mid, UpperLineColor);
    Line(Canvas, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1, LowerLineColor);
    if (leftEnd)
        Line(Canvas, R.Left + 1, mid, R.Left + 1, R.Bottom - 1, LowerLineColor);
    if (rightEnd)
        Line(Canvas, R.Right - 2, mid, R.Right - 2, R.Bottom - 1, LowerLineColor);
    // The border's top and bottom lines and the fill stop two pixels short of a closed end,
    // leaving room for the corner pixels, and run right to an open one.
    const int li = (EndKind == 2 || EndKind == 3) ? 0 : 2;
    const int ri = (EndKind == 1 || EndKind == 3) ? 0 : 2;
    Line(Canvas, R.Left + li, R.Top, R.Right - ri, R.Top, BorderColor);
    Line(Canvas, R.Left + li, R.Bottom, R.Right - ri, R.Bottom, BorderColor);
    if (rightEnd)
        Line(Canvas, R.Right - 1, R.Top + 2, R.Right - 1, R.Bottom - 1, BorderColor);
    if (leftEnd)
        Line(Canvas, R.Left, R.Top + 2, R.Left, R.Bottom - 1, BorderColor);
    // Here out is the edge column and in the one beside it. Painted after the lines, because the
    // inner corner colour has to cover the ends of the highlight lines.
    auto corners = [&](int in, int out) {
        Pixel(Canvas, in, R.Top, InnerCornerColor);
        Pixel(Canvas, in, R.Top + 1, InnerCornerColor);
        Pixel(Canvas, out, R.Top + 1, InnerCornerColor);
        Pixel(Canvas, in, R.Bottom, InnerCornerColor);
        Pixel(Canvas, in, R.Bottom - 1, InnerCornerColor);
        Pixel(Canvas, out, R.Bottom - 1, InnerCornerColor);
        Pixel(Canvas, out, R.Top, OuterCornerColor);
        Pixel(Canvas, out, R.Bottom, OuterCornerColor);
    };
    if (leftEnd)
        corners(R.Left + 1, R.Left);
    if (rightEnd)
        corners(R.Right - 2, R.Right - 1);
    // Starts below the upper highlight row and ends above the lower one, so the fill leaves both
    // intact. With R 0, 0, 19, 18 and both ends closed it is 2, 2, 17, 17.
    const TRect f(R.Left + li, R.Top + 2, R.Right - ri, R.Bottom - 1);
    if (ColorTo == clNone) {
        Solid(Canvas, f, Color);
    } else if (MirrorColor == clNone) {
        DrawGradient(Canvas, Color, ColorTo, 16, f, false);
    } else {
        const int m = f.Top + (f.Bottom - f.Top) / 2;
        DrawGradient(Canvas, Color, ColorTo, 16, TRect(f.Left, f.Top, f.Right, m), false);
        DrawGradient(Canvas, MirrorColor, MirrorColorTo, 16, TRect(f.Left, m, f.Right, f.Bottom), false);
    }
}

// ---- indicators -----------------------------------------------------------------------------------

void DrawProgressBar(TCanvas &Canvas, TRect R, TColor CompleteColor, TColor CompleteFontColor,
                     TColor UncompleteColor, TColor UncompleteFontColor, double Value, int MarginX, int MarginY,
                     double Min, double Max, const QString &FormatText, TColor BorderColor, bool UpwardY)
{
    TKeep keep(Canvas);
    // The caller's brush colour is an input here: the outermost frame is drawn in it at the end.
    const TColor oldBrush = keep.brush.Color();
    QString text;
    int percent = 0;
    // With a format, the text shows Value itself and the bar its place between Min and Max.
    // Without one, Value already is the percentage and Min and Max play no part.
    if (!FormatText.isEmpty()) {
        try {
            if (FormatText.contains(u'd') || FormatText.contains(u'u'))
                text = Format(FormatText, Nearest(Value));
            else
                text = Format(FormatText, Value);
        } catch (...) {
            // A format that can't be applied is shown as it stands, so that no exception leaves a
            // paint routine.
            text = FormatText;
        }
        // With Min 50, Max 150 and Value 75 this is 25. An empty range counts as 0 and avoids the
        // division by zero.
        percent = Max != Min ? Nearest((Value - Min) * 100.0 / (Max - Min)) : 0;
    } else {
        text = QString::number(Nearest(Value)) + u'%';
        percent = Nearest(Value);
    }
    percent = std::clamp(percent, 0, 100);
    R = TRect(R.Left + MarginX, R.Top + MarginY, R.Right - MarginX, R.Bottom - MarginY);
    const int w = R.Right - R.Left;
    const int h = R.Bottom - R.Top;
    const int filled = Nearest(percent * w / 100.0);
    const TSize ts = Canvas.TextExtent(text);
    // The text is placed by the whole bar and not by either part, so that both parts draw it at
    // the same spot.
    const int tx = R.Left + (w - ts.cx) / 2;
    // For text that runs upwards the anchor is the lower end: with h = 20 and a text height of 12,
    // that is 16 below the top instead of 4.
    const int ty = UpwardY ? R.Top + (h + ts.cy) / 2 : R.Top + (h - ts.cy) / 2;
    Canvas.SetBkMode(TRANSPARENT);
    // Paints one side of the bar and then the complete text limited to that side. The two calls
    // together show a single text whose colour changes exactly where the bar ends, even in the
    // middle of a letter.
    auto part = [&](const TRect &p, TColor bar, TColor font) {
        if (p.Right <= p.Left || p.Bottom <= p.Top)
            return;
        Solid(Canvas, p, bar);
        Canvas.Font()->SetColor(font);
        // Solid left the brush filled; cleared, the text doesn't paint a box over the bar.
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.TextRect(p, tx, ty, text);
    };
    part(TRect(R.Left, R.Top, R.Left + filled, R.Bottom), CompleteColor, CompleteFontColor);
    part(TRect(R.Left + filled, R.Top, R.Right, R.Bottom), UncompleteColor, UncompleteFontColor);
    // One pixel outside the bar, which lies in the margin when the margins are at least 1. The
    // second frame goes one pixel further out.
    R = TRect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
    if (BorderColor != clNone) {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(BorderColor);
        Canvas.FrameRect(R);
    }
    R = TRect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
    if (oldBrush != clNone) {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(oldBrush);
        Canvas.FrameRect(R);
    }
}

void DrawProgressPie(TCanvas &Canvas, const TRect &R, TColor Color, int Value)
{
    const int w = R.Right - R.Left;
    const int h = R.Bottom - R.Top;
    // Leaves sizes with no room for a rim and an inside undrawn, and keeps the radii below
    // positive.
    if (w <= 2 || h <= 2)
        return;
    TKeep keep(Canvas);
    Canvas.Pen()->SetStyle(psSolid);
    Canvas.Pen()->SetWidth(1);
    Canvas.Pen()->SetColor(Color);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(clWhite);
    // The full white disc comes first; the sector then covers its share, and a value of 0 stops
    // with the empty disc.
    Canvas.Ellipse(R);
    const int value = std::clamp(Value, 0, 100);
    if (value == 0)
        return;
    Canvas.Brush()->SetColor(Color);
    // A full turn is drawn as an ellipse, so its outline matches the disc exactly instead of
    // following the polygon's rounded points.
    if (value == 100) {
        Canvas.Ellipse(R);
        return;
    }
    // The sector as a polygon: the centre, then points along the rim one
    // degree apart from twelve o'clock clockwise.
    const double cx = R.Left + (w - 1) / 2.0;
    // Half of size less one gives the centre between the first and last pixel: a height of 17 has
    // its centre 8 below the top.
    const double cy = R.Top + (h - 1) / 2.0;
    const double rx = (w - 1) / 2.0;
    const double ry = (h - 1) / 2.0;
    // A value of 25 gives 90 degrees, hence 91 rim points and the centre, which is the reserved
    // degrees + 2.
    const int degrees = value * 360 / 100;
    std::vector<TPoint> pts;
    pts.reserve(std::size_t(degrees) + 2);
    pts.emplace_back(Nearest(cx), Nearest(cy));
    for (int d = 0; d <= degrees; ++d) {
        const double a = d * std::numbers::pi / 180.0;
        // Sine for x and minus cosine for y put 0 degrees at the top and turn clockwise, since y
        // grows downwards: 90 degrees is the rightmost point.
        pts.emplace_back(Nearest(cx + rx * std::sin(a)), Nearest(cy - ry * std::cos(a)));
    }
    Canvas.Polygon(pts);
}

void DrawCenteredBar(TCanvas &Canvas, const TRect &R, int Value, TColor ColorPositive, TColor ColorNegative,
                     bool ZeroLine, int Maximum)
{
    if (Maximum <= 0 || R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    const int mid = R.Left + (R.Right - R.Left) / 2;
    const int half = (R.Right - R.Left) / 2;
    // Worked out in 64 bits, because negating the smallest int or multiplying a large value by the
    // width would overflow an int. Clamping to Maximum on both sides keeps the bar within its
    // half.
    const long long v = std::clamp<long long>(Value, -static_cast<long long>(Maximum), Maximum);
    // In a width of 100, half is 50: a Value of 30 with Maximum 50 gives 30 pixels to the right,
    // and -80 is held at -50 and fills the left half.
    const int len = static_cast<int>((v < 0 ? -v : v) * half / Maximum);
    if (v > 0)
        Solid(Canvas, TRect(mid, R.Top, mid + len, R.Bottom), ColorPositive);
    else if (v < 0)
        Solid(Canvas, TRect(mid - len, R.Top, mid, R.Bottom), ColorNegative);
    // Drawn last, as it shares its column with the first column of a positive bar.
    if (ZeroLine)
        Solid(Canvas, TRect(mid, R.Top, mid + 1, R.Bottom), clGray);
}

void DrawLevelProgressBar(TCanvas &Canvas, const TRect &R, int Percentage, const TLevelProgressLook &Look)
{
    const int w = R.Right - R.Left;
    if (w <= 0 || R.Bottom <= R.Top)
        return;
    TKeep keep(Canvas);
    const int perc = std::clamp(Percentage, 0, 100);
    const int l1 = std::clamp(Look.Level1Perc, 0, 100);
    // The second threshold can't fall below the first: 70 and 50 become 70 and 70, which leaves
    // level 1 empty instead of crossing the sections.
    const int l2 = std::clamp(Look.Level2Perc, l1, 100);
    // Level 3 is kept for a complete bar. With thresholds 50 and 80, 49 is level 0, 50 is level 1,
    // 80 is level 2 and 100 is level 3.
    const auto levelOf = [&](int p) { return p >= 100 ? 3 : p >= l2 ? 2 : p >= l1 ? 1 : 0; };
    int done = perc * w / 100;
    // Rounds the length down to a whole block. With w = 100, 10 steps and done = 37, three blocks
    // are complete and done becomes 30. More steps than pixels would make blocks of no width,
    // hence the limit to w.
    if (!Look.CompletionSmooth && Look.Steps > 0) {
        const int steps = std::min(Look.Steps, w);
        done = (done * steps / w) * w / steps;
    }
    const auto fill = [&](int from, int to, int level) {
        if (to <= from)
            return;
        const TRect part(R.Left + from, R.Top, R.Left + to, R.Bottom);
        if (Look.Gradient && Look.LevelColorTo[level] != clNone)
            DrawGradient(Canvas, Look.LevelColor[level], Look.LevelColorTo[level], 16, part, false);
        else
            Solid(Canvas, part, Look.LevelColor[level]);
    };
    Solid(Canvas, TRect(R.Left + done, R.Top, R.Right, R.Bottom), Look.UnCompleteColor);
    // Stacked gives each section its own colour up to where the bar ends; otherwise the whole bar
    // takes the colour of the level reached. With w = 200, thresholds 50 and 80 and 60 percent,
    // done is 120: level 0 covers 0 to 100, level 1 covers 100 to 120, and the third call is
    // skipped because its end lies before its start at 160.
    if (Look.Stacked) {
        const int e1 = l1 * w / 100;
        const int e2 = l2 * w / 100;
        fill(0, std::min(done, e1), 0);
        fill(e1, std::min(done, e2), 1);
        fill(e2, std::min(done, w), perc >= 100 ? 3 : 2);
    } else {
        fill(0, done, levelOf(perc));
    }
    if (Look.ShowBorder) {
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(Look.BorderColor);
        Canvas.FrameRect(R);
    }
    if (Look.ShowPercentage) {
        const QString text = QString::number(perc) + u'%';
        Canvas.Font()->SetColor(Look.FontColor);
        Canvas.SetBkMode(TRANSPARENT);
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.DrawText(text, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// X is the middle of the upper edge and Y its row; the tip lies three pixels below.
void DrawDownTriangle(TCanvas &Canvas, int X, int Y, TColor Color)
{
    TKeep keep(Canvas);
    Canvas.Pen()->SetColor(Color);
    Canvas.Pen()->SetStyle(psSolid);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(Color);
    Canvas.Polygon({TPoint(X - 3, Y), TPoint(X + 3, Y), TPoint(X, Y + 3)});
}

void DrawCellShape(TCanvas &Canvas, int X, int Y, int W, int H, TCellShape Shape, TColor BrushColor,
                   TColor PenColor)
{
    TKeep keep(Canvas);
    // These shapes take the shorter side for both directions and stay at the top left of the box;
    // centring them is up to the caller.
    if (Shape == csCircle || Shape == csSquare || Shape == csRoundSquare) {
        W = H = std::min(W, H);
    }
    // A clNone brush gives an outline only, a clNone pen a filled shape without an outline.
    Canvas.Brush()->SetStyle(BrushColor == clNone ? bsClear : bsSolid);
    if (BrushColor != clNone)
        Canvas.Brush()->SetColor(BrushColor);
    Canvas.Pen()->SetStyle(PenColor == clNone ? psClear : psSolid);
    if (PenColor != clNone)
        Canvas.Pen()->SetColor(PenColor);
    Canvas.Pen()->SetWidth(1);
    // Ten corners 36 degrees apart, clockwise from the top, alternate between the full radius and
    // a third of it. The half star leaves out corners 1 to 4, so the polygon closes with a
    // straight edge from the top tip down to corner 5, directly below it, and keeps the left side.
    auto star = [&](bool half) {
        const double cx = X + W / 2.0;
        const double cy = Y + H / 2.0;
        const double ro = W / 2, rho = H / 2;
        std::vector<TPoint> pts;
        for (int k = 0; k < 10; ++k) {
            if (half && k > 0 && k < 5)
                continue;
            const double a = k * 36.0 * std::numbers::pi / 180.0;
            const double rx = (k % 2 == 0) ? ro : ro / 3.0;
            const double ry = (k % 2 == 0) ? rho : rho / 3.0;
            pts.emplace_back(int(std::lround(cx + rx * std::sin(a))), int(std::lround(cy - ry * std::cos(a))));
        }
        Canvas.Polygon(pts);
    };
    switch (Shape) {
    case csRectangle:
    case csSquare:
        Canvas.Rectangle(X + 1, Y + 1, X + W - 1, Y + H - 1);
        break;
    case csCircle:
    case csEllips:
        Canvas.Ellipse(X, Y, X + W, Y + H);
        break;
    case csRoundRect:
    case csRoundSquare:
        Canvas.RoundRect(X, Y, X + W, Y + H, 10, 10);
        break;
    case csTriangleLeft:
        Canvas.Polygon({TPoint(X + W, Y), TPoint(X + W, Y + H), TPoint(X, Y + H / 2)});
        break;
    case csTriangleRight:
        Canvas.Polygon({TPoint(X, Y), TPoint(X, Y + H), TPoint(X + W, Y + H / 2)});
        break;
    case csTriangleUp:
        Canvas.Polygon({TPoint(X, Y + H), TPoint(X + W, Y + H), TPoint(X + W / 2, Y)});
        break;
    case csTriangleDown:
        Canvas.Polygon({TPoint(X, Y), TPoint(X + W, Y), TPoint(X + W / 2, Y + H)});
        break;
    case csDiamond:
        // Twice the halved size instead of the size itself keeps the four corners symmetric: a W
        // of 15 puts the middle at 7 and the right corner at 14.
        Canvas.Polygon({TPoint(X, Y + H / 2), TPoint(X + W / 2, Y), TPoint(X + 2 * (W / 2), Y + H / 2),
                        TPoint(X + W / 2, Y + 2 * (H / 2))});
        break;
    case csLineVert:
        // A line shape is filled as a bar one pixel wide in the pen colour, so with a clNone pen
        // it isn't drawn at all.
        Solid(Canvas, TRect(X + W / 2, Y, X + W / 2 + 1, Y + H), PenColor);
        break;
    case csLineHorz:
        Solid(Canvas, TRect(X, Y + H / 2, X + W, Y + H / 2 + 1), PenColor);
        break;
    case csStar:
        star(false);
        break;
    case csHalfStar:
        star(true);
        break;
    case csArrowUp:
    case csArrowDown: {
        // An even width puts the tip midway between the head's corners. A W of 17 becomes 16: the
        // tip is at 8 and the shaft runs from 4 to 12.
        W -= W & 1;
        const int q = W / 4;
        const int mid = Y + H / 2;
        if (Shape == csArrowUp) {
            Canvas.Polygon({TPoint(X, mid), TPoint(X + W / 2, Y), TPoint(X + W, mid)});
            Canvas.Rectangle(X + q, mid, X + 3 * q, Y + H);
        } else {
            Canvas.Polygon({TPoint(X, mid), TPoint(X + W / 2, Y + H), TPoint(X + W, mid)});
            Canvas.Rectangle(X + q, Y, X + 3 * q, mid);
        }
        break;
    }
    case csArrowLeft:
    case csArrowRight: {
        // The same arrow turned on its side, so here the height is made even.
        H -= H & 1;
        const int q = H / 4;
        const int mid = X + W / 2;
        if (Shape == csArrowLeft) {
            Canvas.Polygon({TPoint(mid, Y), TPoint(X, Y + H / 2), TPoint(mid, Y + H)});
            Canvas.Rectangle(mid, Y + q, X + W, Y + 3 * q);
        } else {
            Canvas.Polygon({TPoint(mid, Y), TPoint(X + W, Y + H / 2), TPoint(mid, Y + H)});
            Canvas.Rectangle(X, Y + q, mid, Y + 3 * q);
        }
        break;
    }
    }
}

// ---- buttons -----------------------------------------------------------------------------------------

namespace {
// State picks the colours: 1 hover, 2 selected, 3 disabled; other values take the background tone.
// The result refers into t, so t must outlive its use.
const TColorTone &ToneOf(const TColorTones &t, int State)
{
    switch (State) {
    case 1:
        return t.Hover;
    case 2:
        return t.Selected;
    case 3:
        return t.Disabled;
    default:
        return t.Background;
    }
}
} // namespace

// Draws the drop-down button inside the right end of R, 17 pixels wide and clear of R's edges.
// Manner 3 paints it from Tones; other manners use the platform's frame control, where only the
// disabled state (3) changes the look.
void DrawComboButton(TCanvas &Canvas, const TRect &R, int Manner, int State, const TColorTones &Tones)
{
    TKeep keep(Canvas);
    TRect b(R.Right - 17 - 2, R.Top + 1, R.Right - 2, R.Bottom - 1);
    if (Manner == 3) {
        b.Left += 3;
        const TColorTone &t = ToneOf(Tones, State);
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(t.BrushColor);
        Canvas.Pen()->SetColor(t.BrushColor);
        Canvas.Rectangle(b);
        // The separator and the arrow keep the background tone in every state; only the button's
        // face follows State.
        Line(Canvas, b.Left + 1, b.Top, b.Left + 1, b.Bottom, Tones.Background.BorderColor);
        Canvas.Brush()->SetColor(Tones.Background.TextColor);
        Canvas.Pen()->SetColor(Tones.Background.TextColor);
        Canvas.Polygon({TPoint(b.Left + 5, b.Top + 8), TPoint(b.Left + 11, b.Top + 8), TPoint(b.Left + 8, b.Top + 11)});
        return;
    }
    unsigned state = DFCS_SCROLLCOMBOBOX;
    if (State == 3)
        state |= DFCS_INACTIVE;
    if (Manner == 2)
        state |= DFCS_FLAT;
    DrawFrameControl(Canvas, b, DFC_SCROLL, state);
}

// Manner 3 paints a plain rectangle from the tone of State. Otherwise State becomes one flag of
// the platform's button, and Manner 2 adds the flat look to it.
void DrawPushButton(TCanvas &Canvas, const TRect &R, int Manner, int State, const TColorTones &Tones)
{
    TKeep keep(Canvas);
    if (Manner == 3) {
        const TColorTone &t = ToneOf(Tones, State);
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.Brush()->SetColor(t.BrushColor);
        Canvas.Pen()->SetColor(t.BorderColor);
        Canvas.Rectangle(R);
        return;
    }
    unsigned state = DFCS_BUTTONPUSH;
    if (State == 1)
        state |= DFCS_HOT;
    else if (State == 2)
        state |= DFCS_PUSHED;
    else if (State == 3)
        state |= DFCS_INACTIVE;
    if (Manner == 2)
        state |= DFCS_FLAT;
    DrawFrameControl(Canvas, R, DFC_BUTTON, state);
}

// Draws the up and down halves at the right end of R, 15 pixels wide. Both show the same State, as
// there is no parameter for the half under the pointer.
void DrawSpinButtons(TCanvas &Canvas, const TRect &R, int Manner, int State, const TColorTones &Tones)
{
    TKeep keep(Canvas);
    const TRect s(R.Right - 15 - 1, R.Top - 1, R.Right - 1, R.Bottom - 1);
    // The row at mid belongs to neither half and separates them. For an R from 0 to 21, s runs
    // from -1 to 20 and mid is 9: the upper half takes rows -1 to 8, the lower one 10 to 19.
    const int mid = s.Top + (s.Bottom - s.Top) / 2;
    const TRect up(s.Left, s.Top, s.Right, mid);
    const TRect down(s.Left, mid + 1, s.Right, s.Bottom);
    if (Manner == 3) {
        const TColorTone &t = ToneOf(Tones, State);
        for (const TRect &h : {up, down}) {
            Canvas.Brush()->SetStyle(bsSolid);
            Canvas.Brush()->SetColor(t.BrushColor);
            Canvas.Pen()->SetColor(t.BrushColor);
            Canvas.Rectangle(h);
        }
        Canvas.Brush()->SetColor(clBlack);
        Canvas.Pen()->SetColor(clBlack);
        Canvas.Polygon({TPoint(up.Left + 5, up.Top + 5), TPoint(up.Left + 9, up.Top + 5), TPoint(up.Left + 7, up.Top + 3)});
        Canvas.Polygon(
            {TPoint(down.Left + 5, down.Top + 1), TPoint(down.Left + 9, down.Top + 1), TPoint(down.Left + 7, down.Top + 3)});
        return;
    }
    unsigned extra = State == 3 ? DFCS_INACTIVE : 0;
    if (Manner == 2)
        extra |= DFCS_FLAT;
    DrawFrameControl(Canvas, up, DFC_SCROLL, DFCS_SCROLLUP | extra);
    DrawFrameControl(Canvas, down, DFC_SCROLL, DFCS_SCROLLDOWN | extra);
}

// ---- bitmaps -------------------------------------------------------------------------------------------

void DrawTransparentBitmap(TCanvas &Canvas, const TBitmap &Bitmap, TColor BackColor, const TRect &R)
{
    if (Bitmap.Empty())
        return;
    // The raw pixels: the bitmap's own transparency setting plays no part here.
    QImage img = Bitmap.Image().convertToFormat(QImage::Format_RGB32);
    // The top left pixel names the colour to replace, and matching pixels are replaced wherever
    // they lie, inside the picture too. The result is opaque: the place of the old ground is
    // filled with BackColor, which should therefore match what is already painted there.
    const QRgb key = img.pixel(0, 0);
    const QRgb back = TColorToQColor(BackColor).rgb();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = back;
    }
    TBitmap work;
    work.LoadFromImage(img);
    // Only the top left corner of R is used; its size neither scales nor limits the picture.
    Canvas.Draw(R.Left, R.Top, work);
}

void DrawResourceBitmap(TCanvas &Canvas, TColor BackColor, const TRect &R, const QString &ResourceName)
{
    // A name without a bitmap draws nothing. The pointer is only borrowed and not freed here.
    if (const TBitmap *bmp = ResourceBitmap(ResourceName))
        DrawTransparentBitmap(Canvas, *bmp, BackColor, R);
}

void DrawErrorUnderline(TCanvas &Canvas, const QString &Text, const TRect &R, int YOffset, int Start, int Length)
{
    if (Length <= 0 || Start < 0)
        return;
    TKeep keep(Canvas);
    // The x offset at which character i begins. An index at or past the end gives a place 4 pixels
    // behind the text, so an error at the very end still has something to underline.
    auto posOf = [&](int i) {
        if (i >= Text.size())
            return Canvas.TextWidth(Text) + 4;
        return Canvas.TextWidth(Text.left(i));
    };
    const int x1 = posOf(Start);
    // The start of the last marked character, not its end; the strokes run past this point and so
    // reach under it.
    const int x2 = posOf(Start + Length - 1);
    const int y = 0;
    Canvas.Pen()->SetColor(clRed);
    Canvas.Pen()->SetWidth(2);
    Canvas.Pen()->SetStyle(psSolid);
    // Starts at the low level, so the first stroke goes up.
    Canvas.MoveTo(R.Left + x1, R.Top + y + YOffset + 3);
    int offset = 0;
    int x = x1;
    // Each stroke moves 3 pixels on and swaps between the heights 0 and 3. From x1 = 0 to x2 = 6
    // it visits (3, 0), (6, 3) and (9, 0), and the stroke after the loop ends at (12, 3). With a
    // Length of 1, x1 equals x2 and the loop still runs once.
    for (; x <= x2; x += 3) {
        Canvas.LineTo(R.Left + x + 3, R.Top + y + YOffset + offset);
        offset = offset == 0 ? 3 : 0;
    }
    Canvas.LineTo(R.Left + x + 3, R.Top + y + YOffset + offset);
}
