/*
 * Checks the canvas pixel by pixel: lines, shapes, clips, fills, focus frames and copies between
 * canvases. Most tests paint on a small grey bitmap from Surface, then read single pixels or
 * compare the text map from Picture with a drawn pattern. The rule behind most expected values is
 * that ends are exclusive: a line leaves out its end point, and a rectangle stops one pixel before
 * its right and bottom. Pen, brush, clip and pen position stay on the canvas between calls, so the
 * order of calls within a test matters.
 */
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A grey that the tests comparing against it don't paint with, so a pixel that differs from it has
// been painted. Its three channels are equal, so channel order can't affect the comparison.
constexpr TColor Background = 0x808080;

// A bitmap filled with one colour; the canvas keeps its default pen and brush.
std::unique_ptr<TBitmap> Surface(int w, int h, TColor fill = Background, TPixelFormat format = pfDevice)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(format);
    bmp->SetSize(w, h);
    TCanvas &c = *bmp->Canvas();
    c.Brush()->SetColor(fill);
    c.FillRect(Rect(0, 0, w, h));
    // The shape tests expect white inside a rectangle drawn with an untouched brush, so the fill
    // colour must not stay behind.
    c.Brush()->SetColor(clWhite);
    return bmp;
}

// Row-by-row picture of which pixels differ from the background ('#') or not ('.').
std::string Picture(TCanvas &c, int w, int h, TColor background = Background)
{
    // Shows that a pixel was painted, not in which colour. For a surface with another fill, pass
    // that fill as the background, or the whole map turns to '#'.
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            s += c.Pixels(x, y) == background ? '.' : '#';
        s += '\n';
    }
    return s;
}

} // namespace

// From x = 2 to 10 this paints 2 to 9, yet the pen rests on 10. The next LineTo starts there and
// paints the shared corner just once.
TEST(CanvasLines, LineLeavesOutItsEndPointAndMovesThePen)
{
    auto bmp = Surface(16, 4);
    TCanvas &c = *bmp->Canvas();
    c.MoveTo(2, 2);
    c.LineTo(10, 2);
    EXPECT_EQ(c.Pixels(1, 2), Background);
    for (int x = 2; x < 10; ++x)
        EXPECT_EQ(c.Pixels(x, 2), clBlack) << x;
    EXPECT_EQ(c.Pixels(10, 2), Background);
    EXPECT_EQ(c.PenPos(), TPoint(10, 2));
}

TEST(CanvasLines, EndPointIsLeftOutInEveryDirection)
{
    // The painted count is the larger of the two distances: (1,1) to (6,6) gives 5. Counting over
    // the whole surface also catches stray pixels beside the line.
    struct Case { TPoint from, to; int painted; };
    const Case cases[] = {
        {{2, 2}, {2, 8}, 6},   // down
        {{8, 8}, {2, 8}, 6},   // leftwards
        {{1, 1}, {6, 6}, 5},   // diagonal
        {{7, 7}, {3, 3}, 4},   // diagonal, backwards
        {{4, 4}, {4, 4}, 0},   // zero length paints nothing
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.from.X << "," << k.from.Y << " -> " << k.to.X << "," << k.to.Y);
        auto bmp = Surface(10, 10);
        TCanvas &c = *bmp->Canvas();
        c.MoveTo(k.from.X, k.from.Y);
        c.LineTo(k.to.X, k.to.Y);
        EXPECT_EQ(c.Pixels(k.to.X, k.to.Y), Background);
        // With zero length the start is also the end point, which the check above expects to be
        // unpainted.
        if (k.painted > 0) {
            EXPECT_EQ(c.Pixels(k.from.X, k.from.Y), clBlack);
        }
        const std::string pic = Picture(c, 10, 10);
        EXPECT_EQ(std::count(pic.begin(), pic.end(), '#'), k.painted) << pic;
    }
}

TEST(CanvasLines, PolylinePaintsCornersButNotTheLastPoint)
{
    auto bmp = Surface(6, 6);
    TCanvas &c = *bmp->Canvas();
    // The corner (4,0) is left out by the first segment and painted as the start of the second.
    // (4,4) starts no segment, so it stays empty.
    c.Polyline({{0, 0}, {4, 0}, {4, 4}});
    EXPECT_EQ(Picture(c, 6, 6), "#####.\n"
                                "....#.\n"
                                "....#.\n"
                                "....#.\n"
                                "......\n"
                                "......\n");
}

TEST(CanvasLines, XorPenModesAreReversible)
{
    for (TPenMode mode : {pmXor, pmNotXor}) {
        auto bmp = Surface(12, 12);
        TCanvas &c = *bmp->Canvas();
        c.Pen()->SetColor(clRed);
        // A pixel of another colour in the line's way, so undoing the line is tested over two
        // different backgrounds.
        c.SetPixels(5, 5, clYellow);
        // A deep copy, so later painting can't reach the picture used for comparison.
        const QImage before = bmp->Image().copy();
        c.Pen()->SetMode(mode);
        c.MoveTo(0, 5);
        c.LineTo(11, 5);
        EXPECT_NE(bmp->Image(), before);
        // The first LineTo left the pen at (11,5). Without this move the second line would have
        // zero length and undo nothing.
        c.MoveTo(0, 5);
        c.LineTo(11, 5);
        EXPECT_EQ(bmp->Image(), before) << static_cast<int>(mode);
    }
    auto bmp = Surface(4, 1, clBlack);
    TCanvas &c = *bmp->Canvas();
    c.Pen()->SetColor(clRed);
    c.Pen()->SetMode(pmXor);
    c.MoveTo(0, 0);
    c.LineTo(4, 0);
    EXPECT_EQ(c.Pixels(0, 0), clRed); // black XOR red
}

// The outline runs on rows and columns 0 and 9, row and column 10 stay free, and the white brush
// fills 1 to 8.
TEST(CanvasShapes, RectangleOutlinesUpToRightMinusOne)
{
    auto bmp = Surface(12, 12);
    TCanvas &c = *bmp->Canvas();
    c.Rectangle(0, 0, 10, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c.Pixels(i, 0), clBlack) << i;
        EXPECT_EQ(c.Pixels(i, 9), clBlack) << i;
        EXPECT_EQ(c.Pixels(0, i), clBlack) << i;
        EXPECT_EQ(c.Pixels(9, i), clBlack) << i;
        EXPECT_EQ(c.Pixels(10, i), Background) << i;
        EXPECT_EQ(c.Pixels(i, 10), Background) << i;
    }
    EXPECT_EQ(c.Pixels(1, 1), clWhite);
    EXPECT_EQ(c.Pixels(8, 8), clWhite);
}

// With a visible pen, Rectangle(1, 1, 5, 5) covers 1 to 4; with a clear pen the fill covers just 1
// to 3. FillRect has no such loss: Rect(1, 2, 4, 4) fills columns 1 to 3 and rows 2 to 3.
TEST(CanvasShapes, RectangleVariants)
{
    struct Case { const char *name; std::function<void(TCanvas &)> draw; std::string expected; };
    const Case cases[] = {
        {"clear pen fills one pixel short",
         [](TCanvas &c) { c.Pen()->SetStyle(psClear); c.Brush()->SetColor(clRed); c.Rectangle(1, 1, 5, 5); },
         "......\n.###..\n.###..\n.###..\n......\n......\n"},
        {"clear brush leaves the inside",
         [](TCanvas &c) { c.Brush()->SetStyle(bsClear); c.Rectangle(1, 1, 5, 5); },
         "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n"},
        {"swapped corners are normalised",
         [](TCanvas &c) { c.Brush()->SetStyle(bsClear); c.Rectangle(5, 5, 1, 1); },
         "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n"},
        {"fill rect uses the brush only",
         [](TCanvas &c) { c.Brush()->SetColor(clRed); c.FillRect(Rect(1, 2, 4, 4)); },
         "......\n......\n.###..\n.###..\n......\n......\n"},
        {"frame rect is a one-pixel brush frame",
         [](TCanvas &c) { c.Brush()->SetColor(clRed); c.FrameRect(Rect(0, 0, 5, 4)); },
         "#####.\n#...#.\n#...#.\n#####.\n......\n......\n"},
        {"two-pixel inside-frame pen stays inside",
         [](TCanvas &c) { c.Pen()->SetWidth(2); c.Pen()->SetStyle(psInsideFrame); c.Brush()->SetStyle(bsClear);
                          // The two-pixel outline grows inwards: rows and columns 0, 1, 4 and 5
                          // are inked, which leaves a 2x2 hole.
                          c.Rectangle(0, 0, 6, 6); },
         "######\n######\n##..##\n##..##\n######\n######\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto bmp = Surface(6, 6);
        k.draw(*bmp->Canvas());
        EXPECT_EQ(Picture(*bmp->Canvas(), 6, 6), k.expected);
    }
}

TEST(CanvasShapes, EllipseRoundRectAndPolygonStayInsideTheirBounds)
{
    // The ellipse and round rectangle take exclusive bounds, 10 by 8. The polygon takes real
    // corner points, so it needs 9 and 7 to cover the same area.
    const std::function<void(TCanvas &)> shapes[] = {
        [](TCanvas &c) { c.Ellipse(0, 0, 10, 8); },
        [](TCanvas &c) { c.RoundRect(0, 0, 10, 8, 4, 4); },
        [](TCanvas &c) { c.Polygon({{0, 0}, {9, 0}, {9, 7}, {0, 7}}); },
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        SCOPED_TRACE(i);
        auto bmp = Surface(12, 10);
        TCanvas &c = *bmp->Canvas();
        c.Brush()->SetColor(clRed);
        shapes[i](c);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                // The surface is two pixels larger each way, which leaves room to see a shape that
                // runs over.
                if (x >= 10 || y >= 8) {
                    EXPECT_EQ(c.Pixels(x, y), Background) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(c.Pixels(5, 4), clRed);        // filled inside
        EXPECT_EQ(c.Pixels(5, 0), clBlack);      // top edge on row 0
        EXPECT_EQ(c.Pixels(0, 4), clBlack);      // left edge on column 0
        EXPECT_EQ(c.Pixels(9, 4), clBlack);      // right edge on column 9
        EXPECT_EQ(c.Pixels(5, 7), clBlack);      // bottom edge on row 7
    }
}

TEST(CanvasClip, ClippedFillPaintsOnlyInsideTheClip)
{
    auto bmp = Surface(10, 10);
    TCanvas &c = *bmp->Canvas();
    // Exclusive edges again: columns 3 to 6 and rows 2 to 4 may be painted.
    c.SetClipRect(Rect(3, 2, 7, 5));
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(Picture(c, 10, 10), "..........\n"
                                  "..........\n"
                                  "...####...\n"
                                  "...####...\n"
                                  "...####...\n"
                                  "..........\n"
                                  "..........\n"
                                  "..........\n"
                                  "..........\n"
                                  "..........\n");
    EXPECT_EQ(c.ClipRect(), Rect(3, 2, 7, 5));
}

TEST(CanvasClip, RegionsCombineAndSaveRestoreBringsTheClipBack)
{
    auto bmp = Surface(8, 4);
    TCanvas &c = *bmp->Canvas();
    c.Brush()->SetColor(clRed);

    // Save comes before both the clip and the lime brush, so Restore has to undo both.
    const int depth = c.Save();
    EXPECT_EQ(depth, 1);
    c.SetClipRegion(QRegion(0, 0, 2, 4) + QRegion(6, 0, 2, 4)); // two separate strips
    c.ExcludeClipRect(Rect(0, 1, 8, 3));                        // minus the middle rows
    c.IntersectClipRect(Rect(0, 0, 7, 4));                      // minus the last column
    c.Brush()->SetColor(clLime);
    // What is left of the clip is columns 0, 1 and 6 on rows 0 and 3: the strips give columns 0,
    // 1, 6 and 7, the exclusion removes rows 1 and 2, and the intersection removes column 7.
    c.FillRect(Rect(0, 0, 8, 4));
    c.Restore();

    EXPECT_EQ(c.Brush()->Color(), clRed); // brush restored too
    EXPECT_FALSE(c.HasClip());
    EXPECT_EQ(Picture(c, 8, 4), "##....#.\n"
                                "........\n"
                                "........\n"
                                "##....#.\n");
    c.FillRect(Rect(0, 0, 8, 4)); // no clip left after Restore
    EXPECT_EQ(c.Pixels(4, 2), clRed);
}

TEST(CanvasFill, FloodFillStopsAtTheBorderColour)
{
    auto bmp = Surface(14, 14, clWhite);
    TCanvas &c = *bmp->Canvas();
    c.Pen()->SetColor(clRed);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(0, 0, 10, 10);
    c.Pen()->SetColor(clGreen); // another colour inside is not a border
    c.MoveTo(2, 5);
    c.LineTo(8, 5);

    // The brush was clear until here and nothing sets its style back, so giving it a colour has to
    // be enough for the fill to paint.
    c.Brush()->SetColor(clBlue);
    // A border fill spreads over every colour except the border's, so it crosses the green line
    // and stops at the red frame on 0 and 9.
    c.FloodFill(3, 3, clRed, fsBorder);
    EXPECT_EQ(c.Pixels(3, 3), clBlue);
    EXPECT_EQ(c.Pixels(8, 8), clBlue);
    EXPECT_EQ(c.Pixels(4, 5), clBlue); // the green line was filled over
    EXPECT_EQ(c.Pixels(0, 0), clRed);
    EXPECT_EQ(c.Pixels(9, 5), clRed);
    EXPECT_EQ(c.Pixels(10, 5), clWhite);
    EXPECT_EQ(c.Pixels(12, 12), clWhite);

    // Surface fill: only the connected area of that colour.
    c.Brush()->SetColor(clYellow);
    // A surface fill spreads only over the start colour. The red frame cuts off the inside, which
    // is blue by now anyway.
    c.FloodFill(12, 12, clWhite, fsSurface);
    EXPECT_EQ(c.Pixels(12, 12), clYellow);
    EXPECT_EQ(c.Pixels(10, 0), clYellow);
    EXPECT_EQ(c.Pixels(5, 5), clBlue);

    // A start on the border itself fills nothing.
    c.Brush()->SetColor(clBlack);
    c.FloodFill(0, 0, clRed, fsBorder);
    EXPECT_EQ(c.Pixels(0, 0), clRed);
    EXPECT_EQ(c.Pixels(5, 5), clBlue);
}

TEST(CanvasFill, FloodFillRespectsTheClip)
{
    auto bmp = Surface(10, 4, clWhite);
    TCanvas &c = *bmp->Canvas();
    c.SetClipRect(Rect(0, 0, 5, 4));
    c.Brush()->SetColor(clBlue);
    // There is no black in this image, so the clip alone stops the fill at column 4.
    c.FloodFill(1, 1, clBlack, fsBorder);
    EXPECT_EQ(c.Pixels(4, 1), clBlue);
    EXPECT_EQ(c.Pixels(5, 1), clWhite);
}

TEST(CanvasFocus, FocusRectDrawnTwiceRestoresTheImage)
{
    for (TPixelFormat format : {pfDevice, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        auto bmp = Surface(20, 12, clWhite, format);
        TCanvas &c = *bmp->Canvas();
        // Neighbouring pixels differ, so restoring the image takes a true inversion. The values
        // stay below 256: at most 19 * 12 = 228, 11 * 20 = 220 and 19 * 11 = 209.
        for (int x = 0; x < 20; ++x) // a varied background
            for (int y = 0; y < 12; ++y)
                c.SetPixels(x, y, RGB(x * 12, y * 20, (x * y) % 256));
        const QImage before = bmp->Image().copy();
        const TRect r = Rect(2, 1, 17, 10);
        c.DrawFocusRect(r);
        EXPECT_NE(bmp->Image(), before);
        // Pixel (2,2) lies on the left side of the frame and was RGB(24, 40, 4), which inverts to
        // RGB(231, 215, 251). A second inversion brings the old value back.
        EXPECT_EQ(c.Pixels(2, 2), RGB(24, 40, 4) ^ 0xFFFFFF); // a dot of the frame, inverted
        EXPECT_EQ(c.Pixels(8, 5), RGB(96, 100, 40));                       // inside untouched
        c.DrawFocusRect(r);
        EXPECT_EQ(bmp->Image(), before);
    }
}

TEST(CanvasPixels, PixelsOutsideTheImageAreInvalid)
{
    auto bmp = Surface(4, 4);
    TCanvas &c = *bmp->Canvas();
    c.SetPixels(3, 3, clRed);
    EXPECT_EQ(c.Pixels(3, 3), clRed);
    EXPECT_EQ(c.Pixels(4, 0), CLR_INVALID);
    EXPECT_EQ(c.Pixels(-1, 0), CLR_INVALID);
    c.SetPixels(100, 100, clRed); // ignored, no crash
    // A start outside the image has no pixel to read, so the fill must do nothing.
    c.FloodFill(-5, 2, clRed, fsBorder);

    TCanvas detached; // no painter at all: every call is harmless
    detached.Rectangle(0, 0, 5, 5);
    detached.FloodFill(0, 0, clRed, fsBorder);
    EXPECT_EQ(detached.Pixels(0, 0), CLR_INVALID);
    EXPECT_FALSE(detached.HandleAllocated());
}

TEST(CanvasDevices, CanvasOnABorrowedPainterAndOnAWidget)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the canvas first and then the painter, so painting is finished
        // before the image is read below. The canvas borrows the painter, which therefore has to
        // outlive it.
        QPainter p(&img);
        TCanvas c(&p);
        c.Rectangle(0, 0, 4, 4);
        EXPECT_EQ(c.Pixels(3, 3), clBlack);
    }
    EXPECT_EQ(img.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(4, 0), qRgb(255, 255, 255));

    class Painted : public QWidget
    {
    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            TCanvas c(&p);
            c.Brush()->SetColor(clBtnFace);
            c.FillRect(Rect(0, 0, width(), height()));
            c.MoveTo(1, 1);
            c.LineTo(5, 1);
        }
    };
    Painted w;
    w.resize(10, 4);
    // grab() runs paintEvent without showing the widget. The line from x = 1 to 5 paints 1 to 4,
    // so (4,1) is black and (5,1) shows the button face.
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(212, 208, 200));
    EXPECT_EQ(shot.pixel(4, 1), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(5, 1), qRgb(212, 208, 200));
}

TEST(CanvasCopy, CopyRectAndStretchDraw)
{
    auto src = Surface(4, 4, clWhite);
    src->Canvas()->SetPixels(1, 1, clRed);
    auto dst = Surface(10, 10);
    TCanvas &c = *dst->Canvas();

    // Source pixel (1,1) lands on (6,6), and the exclusive edge leaves (7,7) alone.
    c.CopyRect(Rect(5, 5, 7, 7), *src->Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(c.Pixels(6, 6), clRed);
    EXPECT_EQ(c.Pixels(5, 5), clWhite);
    EXPECT_EQ(c.Pixels(7, 7), Background);

    c.StretchDraw(Rect(0, 0, 4, 4), *src); // 4x4 to 4x4: plain copy
    // Doubling turns source pixel (1,1) into the block from (2,2) to (3,3), while (4,4) comes from
    // the white source pixel (2,2). Blended scaling would give mixed colours here.
    c.StretchDraw(Rect(0, 0, 8, 8), *src); // doubled, nearest pixel
    EXPECT_EQ(c.Pixels(2, 2), clRed);
    EXPECT_EQ(c.Pixels(3, 3), clRed);
    EXPECT_EQ(c.Pixels(4, 4), clWhite);
    EXPECT_EQ(c.Pixels(8, 8), Background);

    // Copying within one canvas onto an overlapping place reads the old pixels.
    c.CopyRect(Rect(1, 1, 9, 9), c, Rect(0, 0, 8, 8));
    // The red block from (2,2) to (3,3) moves by one to (3,3) to (4,4). Reading pixels already
    // overwritten would carry the red on to (5,5), which has to get the old white of (4,4).
    EXPECT_EQ(c.Pixels(3, 3), clRed);
    EXPECT_EQ(c.Pixels(4, 4), clRed);
    EXPECT_EQ(c.Pixels(5, 5), clWhite);
}
