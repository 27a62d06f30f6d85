// The current cell's glow (mask, blur, merge) and the move arrows.

#include "paint_fixture.h"

#include "controls/grid/paint/grid_glow.h"
#include "controls/grid/paint/grid_overlay_windows.h"

#include <QWidget>

using namespace painttest;

namespace {

int Red(const TBitmap &b, int x, int y) { return b.ScanLine(y)[3 * x + 2]; }

TEST(GridGlow, MaskIsAWhiteFrameOnBlackAndTheBlurSoftensIt)
{
    TBitmap sharp;
    MakeGlowMask(sharp, 60, 40, 4, 5, 0);
    ASSERT_EQ(sharp.PixelFormat(), pf24bit);
    EXPECT_EQ(Red(sharp, 0, 20), 0);     // outside the frame
    EXPECT_EQ(Red(sharp, 4, 20), 255);   // on the frame (p + 2 = 4)
    EXPECT_EQ(Red(sharp, 30, 20), 0);    // the black inside
    TBitmap soft;
    MakeGlowMask(soft, 60, 40, 4, 5, 3);
    EXPECT_GT(Red(soft, 1, 20), 0);      // light spread outwards
    EXPECT_LT(Red(soft, 4, 20), 255);    // and the frame dimmed
    // Away from the edges the picture is taken as uniform: the middle
    // columns are copies of column 15.
    TBitmap wide;
    MakeGlowMask(wide, 90, 60, 4, 5, 3);
    for (int y = 0; y < 60; y += 7)
        for (int x = 21; x < 70; x += 12)
            EXPECT_EQ(Red(wide, x, y), Red(wide, 15, y)) << x << "," << y;

    // A filled mask for a pen width below 1.
    TBitmap filled;
    MakeGlowMask(filled, 30, 30, 0, 5, 0);
    EXPECT_EQ(Red(filled, 15, 15), 255);
}

TEST(GridGlow, BlurRefusesOtherFormatsAndKeepsAUniformPictureUniform)
{
    TBitmap b32(30, 30);
    b32.SetPixelFormat(pf32bit);
    try {
        BlurBitmap(b32, 3);
        ADD_FAILURE() << "no refusal";
    } catch (const EInvalidGraphicOperation &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Blur only works for 24-bit bitmaps"));
    }
    TBitmap white;
    white.SetPixelFormat(pf24bit);
    white.SetSize(50, 50); // filled white
    BlurBitmap(white, 3);
    for (int y : {0, 15, 25, 49})
        for (int x : {0, 15, 25, 49})
            EXPECT_EQ(Red(white, x, y), 255) << x << "," << y; // a sum of 255 stays 255
    // Tiny pictures have no middle to copy.
    TBitmap tiny;
    tiny.SetPixelFormat(pf24bit);
    tiny.SetSize(3, 2);
    EXPECT_NO_THROW(BlurBitmap(tiny, 3));
}

TEST(GridGlow, MergeGivesPremultipliedColourUnderTheMasksAlpha)
{
    TBitmap mask;
    MakeGlowMask(mask, 40, 30, 4, 5, 3);
    TBitmap colour;
    colour.SetPixelFormat(pf24bit);
    colour.SetSize(40, 30);
    colour.Canvas()->Brush()->SetColor(TColor(0xFDD397));
    colour.Canvas()->FillRect(TRect(0, 0, 40, 30));
    TGridAlphaMask glow;
    glow.MergeMask(mask, colour, clNone);
    ASSERT_EQ(glow.Width(), 40);
    for (int x : {0, 2, 4, 10}) {
        const uchar *p = glow.ScanLine(12) + 4 * x;
        const int a = Red(mask, x, 12);
        EXPECT_EQ(p[3], a);
        EXPECT_EQ(p[2], std::lround(0x97 * a / 255.0)); // red of 0xFDD397 (BGR value)
        EXPECT_EQ(p[0], std::lround(0xFD * a / 255.0));
    }
    // A 32-bit colour bitmap changes nothing.
    TBitmap c32(5, 5);
    c32.SetPixelFormat(pf32bit);
    glow.SetOpacity(230);
    glow.MergeMask(mask, c32, clNone);
    EXPECT_EQ(glow.Width(), 40);
    TGridAlphaMask copy;
    copy.SetSize(40, 30);
    copy.AssignMask(glow);
    EXPECT_EQ(copy.Opacity(), 230);
    EXPECT_EQ(copy.ScanLine(12)[3], glow.ScanLine(12)[3]);
}

TEST_F(PaintTest, ArrowWindowsTakeTheirOutlineAsTheirShape)
{
    for (TArrowDirection d : {arrUp, arrDown, arrLeft, arrRight}) {
        TArrowWindow arrow(Grid, d);
        EXPECT_FALSE(arrow.Visible());
        EXPECT_EQ(arrow.Color(), TColor(0x00FF00));
        const QRegion shape = arrow.Handle()->mask();
        const auto &o = arrow.Arrow();
        EXPECT_EQ(o, TArrowWindow::ArrowOutline(d));
        // The middle of the arrow is in its shape, the window's corner not.
        int cx = 0, cy = 0;
        for (const TPoint &p : o) {
            cx += p.X;
            cy += p.Y;
        }
        EXPECT_TRUE(shape.contains(QPoint(cx / 7, cy / 7))) << int(d);
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << int(d);
    }
    TGridFocusWindow focus(Grid);
    EXPECT_FALSE(focus.Enabled());
    EXPECT_EQ(focus.Width(), 0);
    EXPECT_TRUE(focus.Handle()->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

} // namespace
