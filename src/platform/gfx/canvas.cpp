#include "canvas.h"

#include "bitmap.h"
#include "drawn_text.h"
#include "font_face.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

struct TCanvas::SavedState
{
    TFont Font;
    TPen Pen;
    TBrush Brush;
    TPoint PenPos;
    int BkMode = OPAQUE;
    bool Clipped = false;
    QRegion Clip;
};

namespace {

// How a pen mode combines the pen colour with the target; nullopt = draw nothing.
// pmBlack and pmWhite replace the colour.
std::optional<QPainter::CompositionMode> CompositionFor(TPenMode mode, TColor &color)
{
    switch (mode) {
    case pmBlack: color = clBlack; return QPainter::CompositionMode_SourceOver;
    case pmWhite: color = clWhite; return QPainter::CompositionMode_SourceOver;
    case pmNop: return std::nullopt;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmCopy: return QPainter::CompositionMode_SourceOver;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    }
    return QPainter::CompositionMode_SourceOver;
}

bool IsNoColor(TColor c)
{
    return c == clNone || c == clDefault;
}

// On/off runs of the styled one-pixel pens, in pixels.
std::vector<int> DashPattern(TPenStyle style)
{
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// The pixels of a one-pixel line from a towards b, b itself left out.
void LinePixels(TPoint a, TPoint b, std::vector<QPoint> &out)
{
    int dx = std::abs(b.X - a.X);
    int dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1;
    const int sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    int x = a.X;
    int y = a.Y;
    while (x != b.X || y != b.Y) {
        out.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

QBrush ToQBrush(const TBrush &brush)
{
    if (brush.Style() == bsClear || IsNoColor(brush.Color()))
        return QBrush(Qt::NoBrush);
    return QBrush(TColorToQColor(brush.Color()), QtBrushStyle(brush.Style()));
}

QPen CosmeticPen(TColor color)
{
    QPen pen(TColorToQColor(color));
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// True when every segment runs along an axis.
bool AxisSegments(const std::vector<TPoint> &points)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].X != points[i + 1].X && points[i].Y != points[i + 1].Y)
            return false;
    return true;
}

// The pixels of an axis segment from a towards b, b left out (empty when a = b).
QRect AxisSegmentRect(TPoint a, TPoint b)
{
    if (a.Y == b.Y)
        return a.X <= b.X ? QRect(a.X, a.Y, b.X - a.X, 1) : QRect(b.X + 1, a.Y, a.X - b.X, 1);
    return a.Y <= b.Y ? QRect(a.X, a.Y, 1, b.Y - a.Y) : QRect(a.X, b.Y + 1, 1, a.Y - b.Y);
}

// Restores the painter's composition mode, pen and brush when leaving a primitive.
class PainterScope
{
public:
    explicit PainterScope(QPainter *p) : FPainter(p) { FPainter->save(); }
    ~PainterScope() { FPainter->restore(); }
    PainterScope(const PainterScope &) = delete;
    PainterScope &operator=(const PainterScope &) = delete;

private:
    QPainter *FPainter;
};

// Text after "&" processing: the characters shown and which of them are underlined.
struct PrefixedText
{
    QString Text;
    std::vector<bool> Underlined;
};

PrefixedText ProcessPrefix(const QString &s, bool noPrefix)
{
    PrefixedText r;
    // No "&": nothing is underlined (an empty list stands for that).
    if (noPrefix || !s.contains(QLatin1Char('&'))) {
        r.Text = s;
        return r;
    }
    r.Text.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('&')) {
            r.Text.append(c);
            r.Underlined.push_back(false);
            continue;
        }
        if (i + 1 >= s.size())
            break; // a lone "&" at the end marks nothing and shows nothing
        ++i;
        r.Text.append(s.at(i));
        r.Underlined.push_back(s.at(i) != QLatin1Char('&'));
    }
    return r;
}

} // namespace

struct TCanvas::TextLine
{
    QString Text;
    std::vector<bool> Underlined;
    int Width = 0;
    // The blanks between this line and the next line of its paragraph (a
    // break of the word wrap); -1 where its paragraph ends.
    qsizetype Blanks = -1;
};

// ---------------------------------------------------------------- set-up

TCanvas::TCanvas()
{
    FFont.OnChange = [this] { FFontDirty = true; };
    FBrush.OnChange = [this] { FBkMode = FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE; };
}

TCanvas::TCanvas(QPainter *painter) : TCanvas()
{
    Attach(painter);
}

TCanvas::~TCanvas() = default;

void TCanvas::Attach(QPainter *painter)
{
    FPainter = painter;
    FFontDirty = true;
    FMirrorWidth = 0;
    FUprightDepth = 0;
    if (FPainter) {
        FPainter->setRenderHint(QPainter::Antialiasing, false);
        FPainter->setRenderHint(QPainter::TextAntialiasing, false);
        FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
}

void TCanvas::Detach()
{
    FPainter = nullptr;
    FSaved.clear();
    FMirrorWidth = 0;
    FUprightDepth = 0;
}

// ---------------------------------------------------------------- right-to-left orientation

void TCanvas::SetMirrorWidth(int width)
{
    width = std::max(width, 0);
    if (width == FMirrorWidth || !FPainter || FUprightDepth > 0)
        return;
    if (FMirrorWidth > 0)
        FPainter->setWorldTransform(FUnmirrored);
    FMirrorWidth = width;
    if (width > 0) {
        FUnmirrored = FPainter->worldTransform();
        // x -> W - x ahead of whatever the painter did before.
        FPainter->setWorldTransform(QTransform(-1, 0, 0, 1, width, 0), true);
    }
}

TRect TCanvas::MirrorRect(const TRect &r) const
{
    if (FMirrorWidth <= 0)
        return r;
    return TRect(FMirrorWidth - r.Right, r.Top, FMirrorWidth - r.Left, r.Bottom);
}

TCanvas::TUpright::TUpright(TCanvas &canvas) : FCanvas(canvas)
{
    if (!canvas.Mirrored() || !canvas.FPainter)
        return;
    FActive = true;
    canvas.FPainter->save();
    canvas.FPainter->setWorldTransform(canvas.FUnmirrored);
    ++canvas.FUprightDepth;
}

TCanvas::TUpright::~TUpright()
{
    if (!FActive)
        return;
    --FCanvas.FUprightDepth;
    if (FCanvas.FPainter)
        FCanvas.FPainter->restore();
}

void TCanvas::SetBkMode(int mode)
{
    FBkMode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
}

const TFontFace &TCanvas::Face()
{
    // Painters reassign fonts often (once or twice per table cell); the face
    // of a font is made once and shared, so a reassignment costs a lookup.
    if (FFontDirty || !FFace) {
        if (!FFace || !FFace->Describes(FFont))
            FFace = TFontFace::For(FFont);
        FFontDirty = false;
    }
    return *FFace;
}

const QFont &TCanvas::QtFont()
{
    return Face().Font();
}

QImage *TCanvas::Image() const
{
    if (!FPainter || !FPainter->isActive())
        return nullptr;
    QPaintDevice *device = FPainter->device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage *>(device);
}

QRegion TCanvas::DeviceRegion() const
{
    if (!FPainter || !FPainter->device())
        return QRegion();
    const QPaintDevice *d = FPainter->device();
    if (Mirrored())
        return QRegion(MirrorRect(TRect(0, 0, d->width(), d->height())).ToQRect());
    return QRegion(0, 0, d->width(), d->height());
}

// ---------------------------------------------------------------- pixels and lines

void TCanvas::PlotPixels(const std::vector<QPoint> &pixels, TColor color, TPenMode mode)
{
    if (!FPainter || pixels.empty())
        return;
    const auto composition = CompositionFor(mode, color);
    if (!composition || IsNoColor(color))
        return;
    if (Mirrored()) {
        // A point is drawn right of its coordinate: mirrored as a coordinate
        // it would land one pixel off its mirrored pixel.
        std::vector<QPoint> mirrored;
        mirrored.reserve(pixels.size());
        for (const QPoint &p : pixels)
            mirrored.emplace_back(FMirrorWidth - 1 - p.x(), p.y());
        TUpright upright(*this);
        PlotPixels(mirrored, color, mode);
        return;
    }
    PainterScope scope(FPainter);
    FPainter->setCompositionMode(*composition);
    FPainter->setPen(CosmeticPen(color));
    FPainter->setBrush(Qt::NoBrush);
    FPainter->drawPoints(pixels.data(), static_cast<int>(pixels.size()));
}

// One-pixel pen along the points; each segment leaves out its end point, so a
// closed outline paints every pixel once (which keeps XOR outlines reversible).
void TCanvas::StrokeThin(const std::vector<TPoint> &points, bool closed)
{
    if (points.empty() || FPen.Style() == psClear)
        return;
    // Solid copy-mode segments along the axes are one-pixel rectangles without
    // their end points: fill them (far cheaper than plotting pixels one by one;
    // a corner shared by two segments is painted twice with the same colour).
    // A closed outline (a rectangle's frame) takes the same road when its
    // closing segment runs along an axis too: in copy mode a pixel painted
    // twice looks the same, so no pixel needs to be told apart from another.
    if (points.size() >= 2 && FPen.Mode() == pmCopy && DashPattern(FPen.Style()).empty() && AxisSegments(points)
        && (!closed || points.back().X == points.front().X || points.back().Y == points.front().Y)) {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            FillSolid(AxisSegmentRect(points[i], points[i + 1]), FPen.Color());
        if (closed)
            FillSolid(AxisSegmentRect(points.back(), points.front()), FPen.Color());
        return;
    }
    std::vector<QPoint> pixels;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        LinePixels(points[i], points[i + 1], pixels);
    if (closed && points.size() > 1)
        LinePixels(points.back(), points.front(), pixels);
    if (closed && points.size() == 1)
        pixels.emplace_back(points[0].X, points[0].Y);

    // Degenerate outlines run over themselves; paint each pixel once.
    if (closed) {
        std::set<std::pair<int, int>> seen;
        std::vector<QPoint> unique;
        unique.reserve(pixels.size());
        for (const QPoint &p : pixels)
            if (seen.insert({p.x(), p.y()}).second)
                unique.push_back(p);
        pixels.swap(unique);
    }

    const std::vector<int> pattern = DashPattern(FPen.Style());
    // A solid copy-mode line along one axis is a one-pixel rectangle: fill it
    // (the same pixels, far cheaper than plotting them one by one).
    if (pattern.empty() && !closed && points.size() == 2 && FPen.Mode() == pmCopy && !pixels.empty()
        && (points[0].X == points[1].X || points[0].Y == points[1].Y)) {
        int l = pixels.front().x(), r = l, t = pixels.front().y(), b = t;
        for (const QPoint &p : pixels) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
            t = std::min(t, p.y());
            b = std::max(b, p.y());
        }
        FillSolid(QRect(l, t, r - l + 1, b - t + 1), FPen.Color());
        return;
    }
    if (pattern.empty()) {
        PlotPixels(pixels, FPen.Color(), FPen.Mode());
        return;
    }
    // Styled pens: the gaps take the background colour when the background is opaque.
    std::vector<QPoint> on;
    std::vector<QPoint> off;
    int period = 0;
    for (int n : pattern)
        period += n;
    for (size_t i = 0; i < pixels.size(); ++i) {
        int pos = static_cast<int>(i % static_cast<size_t>(period));
        size_t run = 0;
        while (pos >= pattern[run]) {
            pos -= pattern[run];
            ++run;
        }
        (run % 2 == 0 ? on : off).push_back(pixels[i]);
    }
    if (FBkMode == OPAQUE && FBrush.Style() != bsClear)
        PlotPixels(off, FBrush.Color(), FPen.Mode());
    PlotPixels(on, FPen.Color(), FPen.Mode());
}

void TCanvas::StrokeWide(const std::vector<TPoint> &points, bool closed)
{
    if (!FPainter || points.empty() || FPen.Style() == psClear)
        return;
    if (Mirrored()) {
        // A wide pen is centred on the pixel of its coordinate: it is mirrored
        // pixel for pixel, as a point is.
        std::vector<TPoint> mirrored;
        mirrored.reserve(points.size());
        for (const TPoint &p : points)
            mirrored.emplace_back(FMirrorWidth - 1 - p.X, p.Y);
        TUpright upright(*this);
        StrokeWide(mirrored, closed);
        return;
    }
    TColor color = FPen.Color();
    const auto composition = CompositionFor(FPen.Mode(), color);
    if (!composition || IsNoColor(color))
        return;
    PainterScope scope(FPainter);
    FPainter->setCompositionMode(*composition);
    QPen pen(TColorToQColor(color), FPen.Width());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    FPainter->setPen(pen);
    FPainter->setBrush(Qt::NoBrush);
    QPolygon poly;
    for (const TPoint &p : points)
        poly << QPoint(p.X, p.Y);
    if (closed)
        FPainter->drawPolygon(poly);
    else
        FPainter->drawPolyline(poly);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = TPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint to(x, y);
    // The grid lines of every table cell come this way: no point list for them.
    if (FPen.Width() <= 1 && FPen.Mode() == pmCopy && FPen.Style() == psSolid
        && (FPenPos.X == x || FPenPos.Y == y)) {
        FillSolid(AxisSegmentRect(FPenPos, to), FPen.Color());
        FPenPos = to;
        return;
    }
    if (FPen.Width() <= 1)
        StrokeThin({FPenPos, to}, false);
    else
        StrokeWide({FPenPos, to}, false);
    FPenPos = to;
}

void TCanvas::Polyline(const std::vector<TPoint> &points)
{
    if (FPen.Width() <= 1)
        StrokeThin(points, false);
    else
        StrokeWide(points, false);
}

void TCanvas::FillSolid(const QRect &r, TColor color)
{
    if (!FPainter || r.isEmpty() || IsNoColor(color))
        return;
    FPainter->fillRect(r, TColorToQColor(color));
}

void TCanvas::Polygon(const std::vector<TPoint> &points)
{
    if (!FPainter || points.empty())
        return;
    // Fill first (alternate rule), then the outline with the line rules.
    if (FBrush.Style() != bsClear && !IsNoColor(FBrush.Color()) && points.size() > 2) {
        TColor penColor = FPen.Color();
        const auto composition = CompositionFor(FPen.Mode(), penColor);
        if (composition) {
            PainterScope scope(FPainter);
            FPainter->setCompositionMode(*composition);
            FPainter->setPen(Qt::NoPen);
            FPainter->setBrush(ToQBrush(FBrush));
            QPolygon poly;
            for (const TPoint &p : points)
                poly << QPoint(p.X, p.Y);
            FPainter->drawPolygon(poly, Qt::OddEvenFill);
        }
    }
    if (FPen.Width() <= 1)
        StrokeThin(points, true);
    else
        StrokeWide(points, true);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!FPainter)
        return;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const bool noPen = FPen.Style() == psClear;
    TColor fillColor = FBrush.Color();
    const auto composition = CompositionFor(FPen.Mode(), fillColor);
    const bool fill = composition && FBrush.Style() != bsClear && !IsNoColor(FBrush.Color());

    if (noPen) {
        // Without a pen the filled area ends one pixel before right and bottom.
        if (fill) {
            PainterScope scope(FPainter);
            FPainter->setCompositionMode(*composition);
            FPainter->fillRect(QRect(left, top, right - left - 1, bottom - top - 1), ToQBrush(FBrush));
        }
        return;
    }
    if (right - left <= 0 || bottom - top <= 0)
        return;
    const int w = FPen.Width();
    if (fill) {
        PainterScope scope(FPainter);
        FPainter->setCompositionMode(*composition);
        // A one-pixel outline and the inside never overlap, so XOR pens stay reversible.
        const QRect inside = w <= 1 ? QRect(left + 1, top + 1, right - left - 2, bottom - top - 2)
                                    : QRect(left, top, right - left, bottom - top);
        if (!inside.isEmpty())
            FPainter->fillRect(inside, ToQBrush(FBrush));
    }
    if (w <= 1) {
        StrokeThin({TPoint(left, top), TPoint(right - 1, top), TPoint(right - 1, bottom - 1), TPoint(left, bottom - 1)},
                   true);
        return;
    }
    // Wide pens: centred on the outline, or kept inside the rectangle for psInsideFrame.
    TColor penColor = FPen.Color();
    const auto penComposition = CompositionFor(FPen.Mode(), penColor);
    if (!penComposition || IsNoColor(penColor))
        return;
    int l = left, t = top, r = right, b = bottom;
    if (FPen.Style() != psInsideFrame) {
        l -= (w - 1) / 2;
        t -= (w - 1) / 2;
        r += w / 2;
        b += w / 2;
    }
    const int bw = std::min(w, (r - l + 1) / 2);
    const int bh = std::min(w, (b - t + 1) / 2);
    PainterScope scope(FPainter);
    FPainter->setCompositionMode(*penComposition);
    const QColor c = TColorToQColor(penColor);
    FPainter->fillRect(QRect(l, t, r - l, bh), c);
    FPainter->fillRect(QRect(l, b - bh, r - l, bh), c);
    FPainter->fillRect(QRect(l, t + bh, bw, b - t - 2 * bh), c);
    FPainter->fillRect(QRect(r - bw, t + bh, bw, b - t - 2 * bh), c);
}

namespace gfx_detail {

// A shape as a pixel mask over its bounding box, judged at pixel centres, so
// it stays inside (left, top, right, bottom) and is symmetric.
struct ShapeMask
{
    int Left = 0, Top = 0, W = 0, H = 0;
    std::vector<unsigned char> In;
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < W && y < H && In[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)];
    }
};

ShapeMask RoundedMask(int left, int top, int right, int bottom, double rx, double ry)
{
    ShapeMask m;
    m.Left = left;
    m.Top = top;
    m.W = right - left;
    m.H = bottom - top;
    m.In.assign(static_cast<size_t>(m.W) * static_cast<size_t>(m.H), 0);
    rx = std::min(rx, m.W / 2.0);
    ry = std::min(ry, m.H / 2.0);
    for (int y = 0; y < m.H; ++y)
        for (int x = 0; x < m.W; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            double dx = 0;
            double dy = 0;
            if (px < rx)
                dx = px - rx;
            else if (px > m.W - rx)
                dx = px - (m.W - rx);
            if (py < ry)
                dy = py - ry;
            else if (py > m.H - ry)
                dy = py - (m.H - ry);
            bool inside = true;
            if (dx != 0 && dy != 0)
                inside = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0;
            else if (dx != 0)
                inside = std::abs(dx) <= rx && ry > 0;
            else if (dy != 0)
                inside = std::abs(dy) <= ry && rx > 0;
            m.In[static_cast<size_t>(y) * static_cast<size_t>(m.W) + static_cast<size_t>(x)] = inside ? 1 : 0;
        }
    return m;
}

} // namespace gfx_detail

void TCanvas::FillMask(const gfx_detail::ShapeMask &m)
{
    const bool withPen = FPen.Style() != psClear;
    const int w = withPen ? FPen.Width() : 0;
    // Outline: shape pixels within the pen width of the outside.
    const auto onEdge = [&](int x, int y) {
        for (int d = 1; d <= w; ++d)
            for (auto [ox, oy] : {std::pair{d, 0}, std::pair{-d, 0}, std::pair{0, d}, std::pair{0, -d}})
                if (!m.At(x + ox, y + oy))
                    return true;
        return false;
    };
    std::vector<QPoint> edge;
    std::vector<QRect> runs;
    for (int y = 0; y < m.H; ++y) {
        int runStart = -1;
        for (int x = 0; x <= m.W; ++x) {
            bool inner = false;
            if (x < m.W && m.At(x, y)) {
                if (withPen && onEdge(x, y))
                    edge.emplace_back(m.Left + x, m.Top + y);
                else
                    inner = true;
            }
            if (inner && runStart < 0)
                runStart = x;
            if (!inner && runStart >= 0) {
                runs.emplace_back(m.Left + runStart, m.Top + y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    TColor fillColor = FBrush.Color();
    const auto composition = CompositionFor(FPen.Mode(), fillColor);
    if (FPainter && composition && FBrush.Style() != bsClear && !IsNoColor(FBrush.Color()) && !runs.empty()) {
        PainterScope scope(FPainter);
        FPainter->setCompositionMode(*composition);
        const QBrush brush = ToQBrush(FBrush);
        for (const QRect &r : runs)
            FPainter->fillRect(r, brush);
    }
    if (withPen)
        PlotPixels(edge, FPen.Color(), FPen.Mode());
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // Without a pen the shape ends one pixel short on the right and bottom, as with Rectangle.
    if (FPen.Style() == psClear) {
        --right;
        --bottom;
    }
    if (right <= left || bottom <= top)
        return;
    const auto m = gfx_detail::RoundedMask(left, top, right, bottom, std::abs(cornerWidth) / 2.0, std::abs(cornerHeight) / 2.0);
    FillMask(m);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (FPen.Style() == psClear) {
        --right;
        --bottom;
    }
    if (right <= left || bottom <= top)
        return;
    const auto m = gfx_detail::RoundedMask(left, top, right, bottom, (right - left) / 2.0, (bottom - top) / 2.0);
    FillMask(m);
}

void TCanvas::FillRect(const TRect &r)
{
    if (!FPainter || r.IsEmpty() || FBrush.Style() == bsClear || IsNoColor(FBrush.Color()))
        return;
    if (FBrush.Style() == bsSolid)
        FPainter->fillRect(r.ToQRect(), TColorToQColor(FBrush.Color())); // no brush to make
    else
        FPainter->fillRect(r.ToQRect(), ToQBrush(FBrush));
}

void TCanvas::FrameRect(const TRect &r)
{
    if (!FPainter || r.IsEmpty() || FBrush.Style() == bsClear)
        return;
    const TColor c = FBrush.Color();
    FillSolid(QRect(r.Left, r.Top, r.Width(), 1), c);
    if (r.Height() > 1)
        FillSolid(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    if (r.Height() > 2) {
        FillSolid(QRect(r.Left, r.Top + 1, 1, r.Height() - 2), c);
        if (r.Width() > 1)
            FillSolid(QRect(r.Right - 1, r.Top + 1, 1, r.Height() - 2), c);
    }
}

void TCanvas::DrawFocusRect(const TRect &r)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    std::vector<QPoint> ring;
    const auto add = [&ring](int x, int y) {
        // Every other pixel, on a checkerboard anchored at the device origin.
        if (((x + y) & 1) == 0)
            ring.emplace_back(x, y);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        add(x, r.Top);
        if (r.Height() > 1)
            add(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        add(r.Left, y);
        if (r.Width() > 1)
            add(r.Right - 1, y);
    }
    PlotPixels(ring, clWhite, pmXor);
}

TColor TCanvas::Pixels(int x, int y) const
{
    const QImage *img = Image();
    if (!img || !img->valid(x, y))
        return CLR_INVALID;
    const QRgb p = img->pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    if (!FPainter || IsNoColor(color))
        return;
    PainterScope scope(FPainter);
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    FPainter->fillRect(QRect(x, y, 1, 1), TColorToQColor(color));
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style)
{
    const QImage *img = Image();
    if (!img || !img->valid(x, y) || FBrush.Style() == bsClear || IsNoColor(FBrush.Color()))
        return;
    const int w = img->width();
    const int h = img->height();
    const TColor target = ColorToRGB(color) & 0xFFFFFF;
    const auto at = [img](int px, int py) {
        const QRgb p = img->pixel(px, py);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    const auto inside = [&](int px, int py) {
        const TColor c = at(px, py);
        return style == fsBorder ? c != target : c == target;
    };
    if (!inside(x, y))
        return;

    // Scan-line fill into a mark map first; the image is only painted afterwards,
    // so the fill colour can never be mistaken for the area being searched.
    std::vector<unsigned char> marked(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const auto idx = [w](int px, int py) { return static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px); };
    std::vector<std::pair<int, int>> stack{{x, y}};
    std::vector<std::array<int, 3>> spans; // y, x0, x1 (inclusive)
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (marked[idx(sx, sy)] || !inside(sx, sy))
            continue;
        int x0 = sx;
        while (x0 > 0 && !marked[idx(x0 - 1, sy)] && inside(x0 - 1, sy))
            --x0;
        int x1 = sx;
        while (x1 + 1 < w && !marked[idx(x1 + 1, sy)] && inside(x1 + 1, sy))
            ++x1;
        for (int i = x0; i <= x1; ++i)
            marked[idx(i, sy)] = 1;
        spans.push_back({sy, x0, x1});
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool inRun = false;
            for (int i = x0; i <= x1; ++i) {
                const bool open = !marked[idx(i, ny)] && inside(i, ny);
                if (open && !inRun)
                    stack.emplace_back(i, ny);
                inRun = open;
            }
        }
    }
    const QBrush brush = ToQBrush(FBrush);
    for (const auto &s : spans)
        FPainter->fillRect(QRect(s[1], s[0], s[2] - s[1] + 1, 1), brush);
}

// ---------------------------------------------------------------- text

int TCanvas::TextWidth(const QString &text)
{
    return Face().Width(text);
}

int TCanvas::TextHeight(const QString &)
{
    return Face().Height();
}

TSize TCanvas::TextExtent(const QString &text)
{
    const TFontFace &face = Face();
    return TSize(face.Width(text), face.Height());
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    const TFontFace &face = Face();
    const int width = face.Width(text);
    if (FPainter && Mirrored()) {
        // Upright, in the mirrored box of the text (a turned text turns about
        // its mirrored starting point).
        const int mx = FFont.Orientation() != 0 ? FMirrorWidth - x : FMirrorWidth - x - width;
        {
            TUpright upright(*this);
            TextOut(mx, y, text);
        }
        FPenPos = TPoint(x + width, y);
        return;
    }
    if (FPainter) {
        PainterScope scope(FPainter);
        FPainter->setFont(face.Font());
        FPainter->translate(x, y);
        if (FFont.Orientation() != 0)
            FPainter->rotate(-FFont.Orientation() / 10.0);
        if (FBkMode == OPAQUE && FBrush.Style() != bsClear)
            FillSolid(QRect(0, 0, width, face.Height()), FBrush.Color());
        if (!IsNoColor(FFont.Color())) {
            FPainter->setPen(TColorToQColor(FFont.Color()));
            FPainter->drawText(QPoint(0, face.Ascent()), text);
        }
    }
    FPenPos = TPoint(x + width, y);
}

void TCanvas::TextRect(const TRect &r, int x, int y, const QString &text)
{
    if (!FPainter)
        return;
    const TFontFace &face = Face();
    if (Mirrored()) {
        const int mx = FMirrorWidth - x - face.Width(text);
        TUpright upright(*this);
        TextRect(MirrorRect(r), mx, y, text);
        return;
    }
    PainterScope scope(FPainter);
    if (FPainter->hasClipping())
        FPainter->setClipRect(r.ToQRect(), Qt::IntersectClip);
    else
        FPainter->setClipRect(r.ToQRect());
    if (FBkMode == OPAQUE && FBrush.Style() != bsClear)
        FillSolid(r.ToQRect(), FBrush.Color());
    if (!IsNoColor(FFont.Color())) {
        FPainter->setFont(face.Font());
        FPainter->setPen(TColorToQColor(FFont.Color()));
        FPainter->drawText(QPoint(x, y + face.Ascent()), text);
    }
}

namespace {

// Tab stops: every n average character widths (n = 8, or the DT_TABSTOP count).
int TabStopWidth(const TFontFace &face, unsigned flags)
{
    int count = 8;
    if (flags & DT_TABSTOP) {
        const int n = static_cast<int>((flags >> 8) & 0xFF);
        if (n > 0)
            count = n;
    }
    return std::max(1, count * face.AverageCharWidth());
}

bool HasLineBreak(const QString &text)
{
    for (const QChar ch : text)
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            return true;
    return false;
}

// The cut of a text that does not all show is marked (DT_MARKCUT): not
// where nothing is clipped, nor for text read right to left, whose end is
// on the other side.
bool MarksCut(unsigned flags)
{
    return (flags & DT_MARKCUT) && !(flags & (DT_NOCLIP | DT_RTLREADING));
}

} // namespace

// Width of text with tabs expanded (when asked) from the start of the line.
int TCanvas::LineWidth(const TFontFace &face, const QString &text, unsigned flags) const
{
    if (!(flags & DT_EXPANDTABS) || !text.contains(QLatin1Char('\t')))
        return face.Width(text);
    const int stop = TabStopWidth(face, flags);
    int x = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype tab = text.indexOf(QLatin1Char('\t'), start);
        x += face.Width(text, start, tab < 0 ? -1 : tab - start);
        if (tab < 0)
            break;
        x = (x / stop + 1) * stop;
        start = tab + 1;
    }
    return x;
}

int TCanvas::DrawText(const QString &text, TRect &r, unsigned flags)
{
    if (FPainter && Mirrored() && !(flags & DT_CALCRECT)) {
        // Laid out upright in the mirrored rectangle.
        TRect m = MirrorRect(r);
        TUpright upright(*this);
        return DrawText(text, m, flags);
    }
    const TFontFace &face = Face();
    const bool singleLine = flags & DT_SINGLELINE;
    const int maxWidth = r.Width();
    int lineHeight = face.Height();
    if (flags & DT_EXTERNALLEADING)
        lineHeight += std::max(0, face.Leading());

    // Most texts (every table cell, nearly) are one line that needs no
    // breaking, prefix or ellipsis: placed and drawn straight away, with the
    // same result as the general road below.
    const bool wordBreak = (flags & DT_WORDBREAK) && !singleLine;
    if (!text.isEmpty() && !HasLineBreak(text) && ((flags & DT_NOPREFIX) || !text.contains(QLatin1Char('&')))
        && !((flags & DT_EXPANDTABS) && text.contains(QLatin1Char('\t')))
        && !(wordBreak && text.back() == QLatin1Char(' '))) {
        const bool opaque = FBkMode == OPAQUE && FBrush.Style() != bsClear;
        const bool ellipsis = flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
        const bool needWidth = wordBreak || ellipsis || opaque || (flags & (DT_CALCRECT | DT_CENTER | DT_RIGHT));
        const int w = needWidth ? face.Width(text) : 0;
        if (!((wordBreak || ellipsis) && w > maxWidth)) {
            if (flags & DT_CALCRECT) {
                r.Right = r.Left + w;
                r.Bottom = r.Top + lineHeight;
                return lineHeight;
            }
            int y = r.Top;
            if (singleLine && (flags & DT_VCENTER))
                y = r.Top + (r.Height() - lineHeight) / 2;
            else if (singleLine && (flags & DT_BOTTOM))
                y = r.Bottom - lineHeight;
            const int result = (singleLine && (flags & (DT_VCENTER | DT_BOTTOM))) ? y - r.Top + lineHeight : lineHeight;
            if (!FPainter)
                return result;
            int x = r.Left;
            if (flags & DT_CENTER)
                x = r.Left + (r.Width() - w) / 2;
            else if (flags & DT_RIGHT)
                x = r.Right - w;
            if (MarksCut(flags) && w > maxWidth)
                x = r.Left; // its start shows, the cut at its end
            PainterScope scope(FPainter);
            // A clip per text costs a printed page (a PDF) more than the
            // text: a line that stays inside the rectangle with room for
            // its glyphs' overhang needs none, the clip would cut nothing.
            bool inside = false;
            if (!(flags & DT_NOCLIP) && y >= r.Top && y + lineHeight <= r.Bottom && x >= r.Left) {
                // The glyphs' ink: the first may reach left of its origin,
                // the last right of its advance (italics).
                const QFontMetrics fm(face.Font());
                const int width = needWidth ? w : face.Width(text);
                inside = x + std::min(0, fm.leftBearing(text.front())) >= r.Left &&
                         x + width - std::min(0, fm.rightBearing(text.back())) + 1 <= r.Right;
            }
            if (TDrawnTextLog *log = TDrawnTextLog::Current()) {
                TDrawnText &drawn = LogDrawnText(*log, text, r, flags, lineHeight);
                const int width = needWidth ? w : face.Width(text);
                drawn.Lines.push_back({text, width, true, QRect(x, y, width, lineHeight)});
            }
            if (!(flags & DT_NOCLIP) && !inside) {
                const QRect clip = (flags & (DT_KEEPWORDS | DT_MARKCUT))
                                       ? CutThroughGlyph(face, text, x, needWidth ? w : face.Width(text), r, flags)
                                       : r.ToQRect();
                FPainter->setClipRect(clip, FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            }
            TextLine line;
            line.Text = text;
            line.Width = w;
            DrawTextLine(line, x, y, lineHeight, flags);
            return result;
        }
    }

    // Paragraphs at CR, LF or CR LF; one line only with DT_SINGLELINE. Most
    // texts are one short line: the small arrays below then need no heap.
    QVarLengthArray<QString, 1> paragraphs;
    if (!HasLineBreak(text)) {
        if (singleLine || !text.isEmpty())
            paragraphs.append(text);
    } else if (singleLine) {
        QString s = text;
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        paragraphs.append(s);
    } else {
        QString s = text;
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &p : s.split(QLatin1Char('\n')))
            paragraphs.append(p);
    }

    // Latin-1 texts are measured from the face's advance table; others are
    // shaped, and the same string is often measured twice in a row (a
    // paragraph that fits, then its line), so the last answer is kept.
    QString lastMeasured;
    int lastWidth = -1;
    const auto width = [&](const QString &s) {
        if (face.FromTable(s))
            return LineWidth(face, s, flags);
        if (lastWidth < 0 || s != lastMeasured) {
            lastMeasured = s;
            lastWidth = LineWidth(face, s, flags);
        }
        return lastWidth;
    };
    // Width of s.mid(from, length), without making that string when the
    // table can answer.
    const bool tabs = (flags & DT_EXPANDTABS) != 0;
    const auto widthOf = [&](const QString &s, qsizetype from, qsizetype length) {
        const QStringView part = QStringView(s).mid(from, length);
        if (face.FromTable(part) && !(tabs && part.contains(QLatin1Char('\t'))))
            return face.Width(s, from, length);
        return width(s.mid(from, length));
    };
    const auto slice = [](const PrefixedText &p, qsizetype from, qsizetype to) {
        TextLine line;
        line.Text = from == 0 && to == p.Text.size() ? p.Text : p.Text.mid(from, to - from);
        if (!p.Underlined.empty())
            line.Underlined.assign(p.Underlined.begin() + from, p.Underlined.begin() + to);
        return line;
    };

    QVarLengthArray<TextLine, 2> lines;
    for (const QString &para : paragraphs) {
        const PrefixedText p = ProcessPrefix(para, flags & DT_NOPREFIX);
        if (!(flags & DT_WORDBREAK) || singleLine) {
            lines.push_back(slice(p, 0, p.Text.size()));
            continue;
        }
        // Greedy word wrap at blanks; the blanks at a break belong to no line.
        const QString &s = p.Text;
        const qsizetype n = s.size();
        // A paragraph that fits whole has no break: one line without its trailing blanks.
        if (n > 0 && width(s) <= maxWidth) {
            qsizetype end = n;
            while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
                --end;
            lines.push_back(slice(p, 0, end == 0 ? n : end));
            continue;
        }
        qsizetype start = 0;
        if (n == 0)
            lines.push_back(TextLine{});
        while (start < n) {
            qsizetype end = start; // end of the last word that fits
            qsizetype pos = start;
            // Leading blanks of a paragraph are kept with its first word.
            while (pos < n && s.at(pos) == QLatin1Char(' '))
                ++pos;
            while (pos < n) {
                qsizetype wordEnd = pos;
                while (wordEnd < n && s.at(wordEnd) != QLatin1Char(' '))
                    ++wordEnd;
                if (end > start && widthOf(s, start, wordEnd - start) > maxWidth)
                    break;
                if (end == start && widthOf(s, start, wordEnd - start) > maxWidth) {
                    // The first word alone is too wide: an edit control breaks it
                    // where it stops fitting; otherwise it stands on its own line.
                    if ((flags & DT_EDITCONTROL) && !(flags & DT_KEEPWORDS)) {
                        // The longest prefix that fits (at least one character);
                        // prefix widths only grow, so a binary search finds it.
                        qsizetype lo = start + 1;
                        qsizetype hi = wordEnd;
                        while (lo < hi) {
                            const qsizetype mid = lo + (hi - lo + 1) / 2;
                            if (widthOf(s, start, mid - start) <= maxWidth)
                                lo = mid;
                            else
                                hi = mid - 1;
                        }
                        end = lo;
                    } else {
                        end = wordEnd;
                    }
                    pos = end;
                    break;
                }
                end = wordEnd;
                pos = wordEnd;
                while (pos < n && s.at(pos) == QLatin1Char(' '))
                    ++pos;
            }
            if (end == start) // only blanks left
                end = n;
            lines.push_back(slice(p, start, end));
            start = end;
            while (start < n && s.at(start) == QLatin1Char(' '))
                ++start;
            if (start < n)
                lines.back().Blanks = start - end;
        }
    }

    // Ellipses shorten lines that do not fit.
    const QString dots = QStringLiteral("...");
    const bool endEllipsis = flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
    const bool pathEllipsis = flags & DT_PATH_ELLIPSIS;

    // The last line that shows, where lines follow it that do not: it shows
    // the cut (DT_MARKCUT), run on into the next line of its paragraph so
    // that it reaches past the right edge, or ending in dots.
    const bool marking = MarksCut(flags) && !(flags & DT_CALCRECT) && FPainter;
    qsizetype marked = -1;
    TextLine runOn;
    if (marking) {
        qsizetype shown = 1;
        while (shown < lines.size() && r.Top + (shown + 1) * lineHeight <= r.Bottom)
            ++shown;
        if (shown < lines.size()) {
            marked = shown - 1;
            const TextLine &line = lines[marked];
            runOn = line;
            if (line.Blanks >= 0) {
                const TextLine &next = lines[marked + 1];
                runOn.Text += QString(line.Blanks, QLatin1Char(' ')) + next.Text;
                if (!line.Underlined.empty() || !next.Underlined.empty()) {
                    runOn.Underlined.resize(size_t(line.Text.size() + line.Blanks), false);
                    if (next.Underlined.empty())
                        runOn.Underlined.insert(runOn.Underlined.end(), size_t(next.Text.size()), false);
                    else
                        runOn.Underlined.insert(runOn.Underlined.end(), next.Underlined.begin(), next.Underlined.end());
                }
            }
            if (endEllipsis || pathEllipsis)
                lines[marked] = runOn;
        }
    }
    const auto underlinedPart = [](const TextLine &line, qsizetype from, qsizetype to, std::vector<bool> &out) {
        if (line.Underlined.empty())
            out.insert(out.end(), static_cast<size_t>(to - from), false);
        else
            out.insert(out.end(), line.Underlined.begin() + from, line.Underlined.begin() + to);
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TextLine &line = lines[i];
        // The marked line ends in dots even where what it holds would fit.
        const bool cutHere = i == marked;
        if ((!endEllipsis && !pathEllipsis) || (!cutHere && width(line.Text) <= maxWidth))
            continue;
        const qsizetype sep = pathEllipsis && !cutHere ? std::max(line.Text.lastIndexOf(QLatin1Char('\\')),
                                                      line.Text.lastIndexOf(QLatin1Char('/')))
                                           : -1;
        TextLine shortened;
        if (sep > 0) {
            // Keep the last path element; take characters away before it.
            const QString tail = line.Text.mid(sep);
            qsizetype keep = sep;
            while (keep > 0 && width(line.Text.left(keep) + dots + tail) > maxWidth)
                --keep;
            shortened.Text = line.Text.left(keep) + dots + tail;
            underlinedPart(line, 0, keep, shortened.Underlined);
            shortened.Underlined.insert(shortened.Underlined.end(), 3, false);
            underlinedPart(line, sep, line.Text.size(), shortened.Underlined);
        }
        if (sep <= 0 || width(shortened.Text) > maxWidth) {
            // The longest start that fits with the dots; the widths of the
            // starts only grow, so a binary search finds it (a line may hold
            // thousands of characters, each shaped again at every try).
            qsizetype keep = 0;
            for (qsizetype hi = line.Text.size(); keep < hi;) {
                const qsizetype mid = keep + (hi - keep + 1) / 2;
                if (width(line.Text.left(mid) + dots) <= maxWidth)
                    keep = mid;
                else
                    hi = mid - 1;
            }
            shortened.Text = line.Text.left(keep) + dots;
            shortened.Underlined.clear();
            underlinedPart(line, 0, keep, shortened.Underlined);
            shortened.Underlined.insert(shortened.Underlined.end(), 3, false);
        }
        line = std::move(shortened);
    }

    // Line widths place centred and right-aligned lines, size the calculated
    // rectangle and the opaque background; left-aligned lines are drawn
    // without them.
    const bool needWidths = (flags & (DT_CALCRECT | DT_CENTER | DT_RIGHT)) != 0
                            || (FBkMode == OPAQUE && FBrush.Style() != bsClear);
    int maxLineWidth = 0;
    for (TextLine &line : lines) {
        line.Width = needWidths ? width(line.Text) : 0;
        maxLineWidth = std::max(maxLineWidth, line.Width);
    }
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;

    if (flags & DT_CALCRECT) {
        r.Right = r.Left + maxLineWidth;
        r.Bottom = r.Top + textHeight;
        return textHeight;
    }

    int y = r.Top;
    if (singleLine && (flags & DT_VCENTER))
        y = r.Top + (r.Height() - lineHeight) / 2;
    else if (singleLine && (flags & DT_BOTTOM))
        y = r.Bottom - lineHeight;
    const int result = (singleLine && (flags & (DT_VCENTER | DT_BOTTOM))) ? y - r.Top + textHeight : textHeight;

    if (!FPainter)
        return result;

    TDrawnText *drawn = nullptr;
    if (TDrawnTextLog *log = TDrawnTextLog::Current()) {
        drawn = &LogDrawnText(*log, text, r, flags, lineHeight);
        for (const TextLine &line : lines)
            drawn->Lines.push_back({line.Text, needWidths ? line.Width : width(line.Text), false, QRect()});
    }
    PainterScope scope(FPainter);
    if (!(flags & DT_NOCLIP)) {
        if (FPainter->hasClipping())
            FPainter->setClipRect(r.ToQRect(), Qt::IntersectClip);
        else
            FPainter->setClipRect(r.ToQRect());
    }
    for (qsizetype i = 0; i < lines.size(); ++i, y += lineHeight) {
        // An edit control shows no partly visible last line (the first always shows).
        if (((flags & DT_EDITCONTROL) || marking) && i > 0 && y + lineHeight > r.Bottom)
            break;
        const TextLine &line = lines[i];
        int x = r.Left;
        if (flags & DT_CENTER)
            x = r.Left + (r.Width() - line.Width) / 2;
        else if (flags & DT_RIGHT)
            x = r.Right - line.Width;
        if (marking && line.Width > maxWidth)
            x = r.Left; // its start shows, the cut at its end
        if (drawn) {
            TDrawnLine &logged = drawn->Lines[size_t(i)];
            logged.Drawn = true;
            logged.Box = QRect(x, y, logged.Width, lineHeight);
        }
        if (i == marked && !endEllipsis && !pathEllipsis) {
            const int own = needWidths ? line.Width : width(line.Text);
            if (own <= maxWidth) {
                // Run on past the right edge and cut there; where what follows
                // is too short for that (the next line starts a paragraph),
                // the cut goes through the line's own last glyph.
                TextLine shown = runOn;
                shown.Width = width(runOn.Text);
                TRect edge = r;
                if (x + shown.Width <= r.Right) {
                    shown = line;
                    shown.Width = own;
                    edge.Right = std::min(r.Right, x + own - 1);
                }
                PainterScope cut(FPainter);
                FPainter->setClipRect(CutThroughGlyph(face, shown.Text, x, shown.Width, edge, flags), Qt::IntersectClip);
                DrawTextLine(shown, x, y, lineHeight, flags);
                continue;
            }
        }
        if ((flags & (DT_KEEPWORDS | DT_MARKCUT)) && !(flags & DT_NOCLIP)) {
            const int lineWidth = needWidths ? line.Width : width(line.Text);
            if (x < r.Left || x + lineWidth > r.Right) {
                // A word wider than its room: cut where the cut shows.
                PainterScope cut(FPainter);
                FPainter->setClipRect(CutThroughGlyph(face, line.Text, x, lineWidth, r, flags), Qt::IntersectClip);
                DrawTextLine(line, x, y, lineHeight, flags);
                continue;
            }
        }
        DrawTextLine(line, x, y, lineHeight, flags);
    }
    return result;
}

// The clip of a line drawn at x that runs past r (DT_KEEPWORDS): each side it
// runs past moves in to the middle of the ink of the last glyph that reaches
// into the room there, so that part of a glyph shows at the cut. Clipped at r
// itself, the edge may fall between two glyphs and the line look whole; cut
// at the middle of its advance, a narrow glyph ("l", "i") whose stem stands
// right of it vanishes whole. Blanks, and glyphs too thin to show half of
// (a stem of one pixel), are passed over.
QRect TCanvas::CutThroughGlyph(const TFontFace &face, const QString &line, int x, int width, const TRect &r,
                               unsigned flags) const
{
    QRect clip = r.ToQRect();
    const qsizetype n = line.size();
    // Glyphs read right to left do not stand in the order of the characters.
    if (n == 0 || line.isRightToLeft())
        return clip;
    // Where character k starts; k = n: where the line ends.
    const auto at = [&](qsizetype k) { return x + (k >= n ? width : LineWidth(face, line.left(k), flags)); };
    const auto middle = [&](qsizetype k) { return (at(k) + at(k + 1)) / 2; };
    const QFontMetrics fm(face.Font());
    // The middle of character k's ink, or -1 where it has none to cut.
    const auto inkMiddle = [&](qsizetype k) {
        if (line.at(k).isSpace())
            return -1;
        const QRect ink = fm.boundingRect(line.at(k));
        if (ink.width() < 2)
            return -1;
        return at(k) + ink.left() + ink.width() / 2;
    };
    if (x + width > r.Right) {
        // The last character whose middle is inside (the middles only grow).
        qsizetype last = -1;
        for (qsizetype lo = 0, hi = n - 1; lo <= hi;) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (middle(mid) <= r.Right) {
                last = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        int cut = -1;
        for (; last >= 0; --last)
            if (cut = inkMiddle(last); cut >= 0 && cut <= r.Right)
                break;
        if (last >= 0)
            clip.setRight(std::min(clip.right(), cut - 1));
    }
    if (x < r.Left) {
        // The first character whose middle is inside.
        qsizetype first = n;
        for (qsizetype lo = 0, hi = n - 1; lo <= hi;) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (middle(mid) >= r.Left) {
                first = mid;
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        int cut = -1;
        for (; first < n; ++first)
            if (cut = inkMiddle(first); cut >= r.Left)
                break;
        // A room narrower than a glyph, cut on both sides: the cut on the
        // right shows, the left one stays at the edge (the window between
        // the two middles would be empty).
        if (first < n && cut <= clip.right())
            clip.setLeft(std::max(clip.left(), cut));
    }
    return clip;
}

// A new entry of the log for a text about to be drawn in r: where its
// drawing can show (before the text's own clip is set).
TDrawnText &TCanvas::LogDrawnText(TDrawnTextLog &log, const QString &text, const TRect &r, unsigned flags,
                                  int lineHeight) const
{
    TDrawnText &drawn = log.Add();
    drawn.Text = text;
    drawn.Rect = r;
    drawn.Flags = flags;
    drawn.LineHeight = lineHeight;
    const QPaintDevice *device = FPainter->device();
    QRect shown = FPainter->transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (FPainter->hasClipping())
        shown &= FPainter->clipBoundingRect().toAlignedRect();
    if (!(flags & DT_NOCLIP))
        shown &= r.ToQRect();
    drawn.Shown = shown;
    return drawn;
}

// Draws one line at (x, y) (inside the caller's painter scope).
void TCanvas::DrawTextLine(const TextLine &line, int x, int y, int lineHeight, unsigned flags)
{
    const TFontFace &face = Face();
    if (FBkMode == OPAQUE && FBrush.Style() != bsClear && !(flags & DT_PREFIXONLY))
        FillSolid(QRect(x, y, line.Width, lineHeight), FBrush.Color());
    if (IsNoColor(FFont.Color()))
        return;
    const QColor color = TColorToQColor(FFont.Color());
    const QFont &font = face.Font();
    if (FPainter->font() != font)
        FPainter->setFont(font);
    if (FPainter->pen().color() != color || FPainter->pen().style() != Qt::SolidLine || FPainter->pen().widthF() > 1)
        FPainter->setPen(color);
    const int baseline = y + face.Ascent();
    if (!(flags & DT_PREFIXONLY) && !line.Text.isEmpty()) {
        if ((flags & DT_EXPANDTABS) && line.Text.contains(QLatin1Char('\t'))) {
            const int stop = TabStopWidth(face, flags);
            int cx = 0;
            qsizetype start = 0;
            while (true) {
                const qsizetype tab = line.Text.indexOf(QLatin1Char('\t'), start);
                const QString part = line.Text.mid(start, tab < 0 ? -1 : tab - start);
                FPainter->drawText(QPoint(x + cx, baseline), part);
                cx += face.Width(part);
                if (tab < 0)
                    break;
                cx = (cx / stop + 1) * stop;
                start = tab + 1;
            }
        } else {
            FPainter->drawText(QPoint(x, baseline), line.Text);
        }
    }
    if ((flags & DT_HIDEPREFIX) || line.Underlined.empty())
        return;
    const int thickness = std::max(1, face.LineWidth());
    for (size_t i = 0; i < line.Underlined.size(); ++i) {
        if (!line.Underlined[i])
            continue;
        const qsizetype at = static_cast<qsizetype>(i);
        const int left = LineWidth(face, line.Text.left(at), flags);
        const int charWidth = face.Width(line.Text.at(at));
        FPainter->fillRect(QRect(x + left, baseline + face.UnderlinePos(), charWidth, thickness), color);
    }
}

// ---------------------------------------------------------------- clipping and state

TRect TCanvas::ClipRect() const
{
    if (!FPainter)
        return TRect();
    if (FPainter->hasClipping())
        return TRect(FPainter->clipBoundingRect().toAlignedRect());
    return TRect(DeviceRegion().boundingRect());
}

bool TCanvas::HasClip() const
{
    return FPainter && FPainter->hasClipping();
}

QRegion TCanvas::ClipRegion() const
{
    if (!FPainter)
        return QRegion();
    return FPainter->hasClipping() ? FPainter->clipRegion() : DeviceRegion();
}

void TCanvas::SetClipRect(const TRect &r)
{
    if (FPainter)
        FPainter->setClipRect(r.ToQRect(), Qt::ReplaceClip);
}

void TCanvas::SetClipRegion(const QRegion &region)
{
    if (FPainter)
        FPainter->setClipRegion(region, Qt::ReplaceClip);
}

void TCanvas::IntersectClipRect(const TRect &r)
{
    if (!FPainter)
        return;
    FPainter->setClipRect(r.ToQRect(), FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const TRect &r)
{
    if (!FPainter)
        return;
    FPainter->setClipRegion(ClipRegion().subtracted(QRegion(r.ToQRect())), Qt::ReplaceClip);
}

void TCanvas::ClearClip()
{
    if (FPainter)
        FPainter->setClipping(false);
}

int TCanvas::Save()
{
    SavedState s;
    s.Font = FFont;
    s.Pen = FPen;
    s.Brush = FBrush;
    s.PenPos = FPenPos;
    s.BkMode = FBkMode;
    s.Clipped = HasClip();
    if (s.Clipped)
        s.Clip = FPainter->clipRegion();
    FSaved.push_back(std::move(s));
    return static_cast<int>(FSaved.size());
}

void TCanvas::Restore()
{
    if (FSaved.empty())
        return;
    SavedState s = std::move(FSaved.back());
    FSaved.pop_back();
    FFont.Assign(s.Font);
    FPen.Assign(s.Pen);
    FBrush.Assign(s.Brush);
    FPenPos = s.PenPos;
    FBkMode = s.BkMode;
    if (FPainter) {
        if (s.Clipped)
            FPainter->setClipRegion(s.Clip, Qt::ReplaceClip);
        else
            FPainter->setClipping(false);
    }
}

// ---------------------------------------------------------------- copying pixels

void TCanvas::CopyRect(const TRect &dest, TCanvas &source, const TRect &sourceRect)
{
    const QImage *src = source.Image();
    if (!FPainter || !src || dest.IsEmpty() || sourceRect.IsEmpty())
        return;
    // A deep copy first: source and target may be the same image.
    const QImage part = src->copy(sourceRect.ToQRect());
    PainterScope scope(FPainter);
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    FPainter->drawImage(dest.ToQRect(), part);
}

void TCanvas::Draw(int x, int y, const TGraphic &graphic)
{
    StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TCanvas::StretchDraw(const TRect &r, const TGraphic &graphic)
{
    if (Mirrored()) {
        // A picture keeps its own reading direction in its mirrored place.
        const TRect m = MirrorRect(r);
        TUpright upright(*this);
        graphic.DrawOn(*this, m);
        return;
    }
    graphic.DrawOn(*this, r);
}
