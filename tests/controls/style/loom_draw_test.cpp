// Colour arithmetic and banded gradients of the drawing routines.

#include "controls/style/loom_draw.h"
#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>
#include <climits>
#include <set>

namespace {

// Draws into small in-memory bitmaps and reads single pixels back to pin the colour maths,
// gradients, bars, pies and built-in glyphs of the drawing routines. Surface makes a bitmap
// painted in one known colour, so a pixel that still has that colour shows the routine left it
// alone. CountColour sums matching pixels where the filled area matters more than one probe.
// Rectangles are half-open: the right and bottom coordinates lie just outside the drawn area.
// Expected values are exact, so a change in rounding, clamping or edge placement fails here.
std::unique_ptr<TBitmap> Surface(int w, int h, TColor fill = 0x123456)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(w, h);
    bmp->Canvas()->Brush()->SetColor(fill);
    bmp->Canvas()->FillRect(TRect(0, 0, w, h));
    return bmp;
}

TEST(LoomDraw, ColourArithmetic)
{
    // Percent is the share of A: 100 gives A, 0 gives B. The rows also fix the limits, with 150
    // treated as 100, and clNone on either side yielding the other colour unmixed instead of being
    // blended as a number.
    struct Blend
    {
        TColor A, B;
        int Percent;
        TColor Expected;
    };
    const Blend blends[] = {
        {clWhite, clBlack, 50, 0x808080}, // 127.5 rounds to the even 128
        {clWhite, clBlack, 100, clWhite},
        {clWhite, clBlack, 150, clWhite},
        {clWhite, clBlack, 0, clBlack},
        {clNone, clBlack, 50, clBlack},
        {clWhite, clNone, 50, clWhite},
        {0xEACAB6, 0x0000FF, 50, RGB(0xDA, 0x65, 0x75)}, // (182+255)/2=218.5->218, 202/2=101, 234/2=117
    };
    for (const Blend &b : blends)
        EXPECT_EQ(BlendColors(b.A, b.B, b.Percent), b.Expected) << std::hex << b.A << " " << b.B << " " << b.Percent;

    // The position 50 within 0 to 100 is half way, so each channel is 127.5 and rounds to 128. A
    // missing end colour leaves the start colour as it is.
    EXPECT_EQ(InterpolateColor(clBlack, clWhite, 0, 100, 50), 0x808080);
    EXPECT_EQ(InterpolateColor(clBlack, clNone, 0, 100, 50), clBlack);
    // Each channel is halved on its own and the fraction dropped: 255 gives 127, 128 gives 64 and
    // 1 gives 0, with no bit carried into the neighbouring channel.
    EXPECT_EQ(HalveColor(0xFF8001), 0x7F4000);
    EXPECT_EQ(ScaleColor(0x646464, 7), 0x6B6B6B);   // 100 + 7
    EXPECT_EQ(ScaleColor(0x646464, -20), 0x505050); // 100 - 20
    EXPECT_EQ(ScaleColor(0xFFFFFF, 7), 0xFFFFFF);   // kept at 255
}

TEST(LoomDraw, GradientBandsRunFromFirstToLastColour)
{
    auto bmp = Surface(50, 10);
    TCanvas &c = *bmp->Canvas();
    // 200 steps are asked of 50 columns, so 49 remain. The channel then rises by 255/49, about 5.2
    // a column, which is enough for 50 distinct greys with both end colours reached exactly.
    DrawGradient(c, clBlack, clWhite, 200, TRect(0, 0, 50, 10), true);
    EXPECT_EQ(c.Pixels(0, 5), clBlack);
    EXPECT_EQ(c.Pixels(49, 5), clWhite);
    // Steps are cut to the width - 1: every column its own band, rising.
    std::set<TColor> seen;
    for (int x = 0; x < 50; ++x) {
        seen.insert(c.Pixels(x, 5));
        if (x > 0) {
            EXPECT_GE(GetRValue(c.Pixels(x, 5)), GetRValue(c.Pixels(x - 1, 5)));
        }
    }
    EXPECT_EQ(seen.size(), 50u);

    auto solid = Surface(20, 20);
    // With clNone as the second colour the area is filled solid with the first. Row 9 is the last
    // one painted; row 10 equals Bottom and keeps the surface colour.
    DrawGradient(*solid->Canvas(), 0x00FF00, clNone, 64, TRect(2, 2, 10, 10), false);
    EXPECT_EQ(solid->Canvas()->Pixels(5, 9), 0x00FF00);
    EXPECT_EQ(solid->Canvas()->Pixels(5, 10), 0x123456);
}

TEST(LoomDraw, GradientBandsRoundHalvesToEvenBothWays)
{
    // Two steps over three columns: the middle band lies half way, 2.5 of 5.
    struct Case
    {
        // The distance from the start colour is what gets rounded, not the finished channel. From
        // 5 to 0 the offset 2.5 becomes 2 and 5 - 2 gives 3, whereas rounding 2.5 itself would
        // give 2. Likewise 3 to 0 gives 3 - 2 = 1, and 10 to 17 gives 10 + 4 = 14.
        TColor From, To;
        int MiddleRed;
    } cases[] = {{RGB(0, 0, 0), RGB(5, 0, 0), 2}, {RGB(5, 0, 0), RGB(0, 0, 0), 3}, {RGB(0, 0, 0), RGB(3, 0, 0), 2},
                 {RGB(3, 0, 0), RGB(0, 0, 0), 1}, {RGB(10, 0, 0), RGB(17, 0, 0), 14}};
    for (const Case &k : cases) {
        auto bmp = Surface(3, 4);
        DrawGradient(*bmp->Canvas(), k.From, k.To, 2, TRect(0, 0, 3, 4), true);
        EXPECT_EQ(int(GetRValue(bmp->Canvas()->Pixels(1, 2))), k.MiddleRed) << GetRValue(k.From) << " to " << GetRValue(k.To);
        EXPECT_EQ(bmp->Canvas()->Pixels(2, 2), k.To);
    }
}

TEST(LoomDraw, MirroredFillSplitsAtTheMiddleAndFramesTheBorder)
{
    auto bmp = Surface(20, 40);
    TCanvas &c = *bmp->Canvas();
    // Each half has its own pair of equal colours, so the split shows as a hard edge: the height
    // of 40 puts row 19 last in the white half and row 20 first in the black one.
    FillGradientRect(c, TRect(0, 0, 20, 40), clWhite, clWhite, clBlack, clBlack, true, clRed, false);
    EXPECT_EQ(c.Pixels(10, 19), clWhite);
    EXPECT_EQ(c.Pixels(10, 20), clBlack);
    EXPECT_EQ(c.Pixels(0, 10), clRed);
    EXPECT_EQ(c.Pixels(19, 30), clRed);
    auto lines = Surface(20, 40);
    // Only the last flag differs in kind from the call above: the side borders stay, and the top
    // row between them shows the fill.
    FillGradientRect(*lines->Canvas(), TRect(0, 0, 20, 40), clWhite, clNone, clNone, clNone, true, clRed, true);
    EXPECT_EQ(lines->Canvas()->Pixels(0, 10), clRed);
    EXPECT_EQ(lines->Canvas()->Pixels(19, 10), clRed);
    EXPECT_EQ(lines->Canvas()->Pixels(10, 0), clWhite); // lines only: no top edge
}

TEST(LoomDraw, SelectionBarHasRoundedEndsAndItsFill)
{
    auto bmp = Surface(30, 20, clWhite);
    TCanvas &c = *bmp->Canvas();
    // The first colour has clNone as its partner, so the body is one flat colour and can be probed
    // exactly at (10, 8).
    DrawSelectionGradient(c, 0xFDF8F1, clNone, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB, clWhite,
                          TRect(0, 0, 30, 20), 0);
    EXPECT_EQ(c.Pixels(0, 0), clWhite);     // outer corner
    EXPECT_EQ(c.Pixels(1, 0), 0xFCEDCB);    // inner corner
    EXPECT_EQ(c.Pixels(10, 0), 0xFDDE99);   // top border
    EXPECT_EQ(c.Pixels(0, 8), 0xFDDE99);    // left border
    EXPECT_EQ(c.Pixels(10, 8), 0xFDF8F1);   // fill
}

TEST(LoomDraw, ProgressBarFillsItsShareAndFramesIt)
{
    auto bmp = Surface(104, 20, clWhite);
    TCanvas &c = *bmp->Canvas();
    c.Brush()->SetColor(clWhite);
    // The inner bar is 100 pixels wide for a range of 0 to 100, so one unit is one pixel. The
    // value 25 covers columns 2 to 26, and column 27 is the first in the remaining colour.
    DrawProgressBar(c, TRect(0, 0, 104, 20), clRed, clWhite, clLime, clBlack, 25, 2, 2, 0, 100, QString(), clBlack);
    // Inner bar from x = 2 to 102 (100 px): 25 px red, then green.
    EXPECT_EQ(c.Pixels(3, 3), clRed);
    EXPECT_EQ(c.Pixels(26, 3), clRed);
    EXPECT_EQ(c.Pixels(27, 3), clLime);
    EXPECT_EQ(c.Pixels(1, 10), clBlack); // border one pixel out
}

TEST(LoomDraw, StarShapesAndTransparentBitmaps)
{
    auto bmp = Surface(20, 20, clWhite);
    DrawCellShape(*bmp->Canvas(), 0, 0, 16, 16, csStar, clYellow, clGray);
    // The first probe lies near the middle of the 16 x 16 cell, inside the star; the second is in
    // the bottom left corner, beside its outline, where the background must survive.
    EXPECT_EQ(bmp->Canvas()->Pixels(8, 9), clYellow);
    EXPECT_EQ(bmp->Canvas()->Pixels(1, 15), clWhite);

    // The filter glyph on a given back colour: its see-through pixels take it.
    auto glyph = Surface(16, 16, clWhite);
    DrawResourceBitmap(*glyph->Canvas(), 0x00FF00, TRect(0, 0, 16, 16), QStringLiteral("LSGFILT"));
    EXPECT_EQ(glyph->Canvas()->Pixels(0, 0), 0x00FF00);
    EXPECT_EQ(glyph->Canvas()->Pixels(8, 4), clBlack);
    // An unknown name gives a null pointer, not an empty bitmap, so a caller must check before
    // using the result.
    EXPECT_EQ(ResourceBitmap(QStringLiteral("nothing")), nullptr);
}

TEST(LoomDraw, BuiltInBitmapsHaveTheirSizesAndKeyCorners)
{
    struct Size
    {
        const char *Name;
        int W, H;
    };
    const Size sizes[] = {{"LSGCHK01", 20, 20}, {"LSGCHK04", 20, 20}, {"LSGCHK05", 16, 16}, {"LSGCHK08", 16, 16},
                          {"LSGRAD01", 16, 16}, {"LSGRAD08", 16, 16}, {"LSGLEAFCLOSE", 16, 16},
                          {"LSGLEAFOPEN", 16, 16}, {"XPNODEC", 9, 9},  {"XPNODEO", 9, 9}, {"LSGFILT", 16, 16},
                          {"metrocheckon", 16, 16}, {"metroradiooff", 16, 16}};
    for (const Size &s : sizes) {
        const TBitmap *b = ResourceBitmap(QString::fromLatin1(s.Name));
        // An ASSERT and not an EXPECT, because the lines below dereference the pointer and a
        // missing bitmap has to end the test here.
        ASSERT_NE(b, nullptr) << s.Name;
        EXPECT_EQ(b->Width(), s.W) << s.Name;
        EXPECT_EQ(b->Height(), s.H) << s.Name;
        EXPECT_EQ(b->TransparentColor(), clFuchsia) << s.Name;
    }
    // Checked and unchecked differ.
    EXPECT_NE(ResourceBitmap(QStringLiteral("LSGCHK05"))->ToImage(), ResourceBitmap(QStringLiteral("LSGCHK06"))->ToImage());
}

} // namespace

namespace {

int CountColour(TBitmap &bmp, const TRect &r, TColor c)
{
    // Each comparison adds 0 or 1, so n is the number of matching pixels; an empty rectangle gives
    // 0.
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += bmp.Canvas()->Pixels(x, y) == c;
    return n;
}

TEST(LoomDraw, ProgressPieFillsItsShareClockwiseFromTwelve)
{
    struct Case
    {
        int Value;
        bool TopRight, BottomRight, BottomLeft, TopLeft; // quadrants filled
    };
    // Values outside 0 to 100 are held at the nearer end: -5 draws like 0 and 250 like 100.
    const Case cases[] = {
        {0, false, false, false, false},   {25, true, false, false, false}, {50, true, true, false, false},
        {75, true, true, true, false},     {100, true, true, true, true},   {-5, false, false, false, false},
        {250, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value);
        auto bmp = Surface(40, 40, clSilver);
        // The disc has its centre near (20, 20), so each probe sits 4 to 6 pixels from it both
        // ways. At 25 the sector reaches from twelve to three o'clock and colours just the top
        // right probe.
        DrawProgressPie(*bmp->Canvas(), TRect(10, 10, 30, 30), clRed, c.Value);
        // Probes in the middle of each quadrant of the disc, away from the sector edges.
        EXPECT_EQ(bmp->Canvas()->Pixels(24, 14) == clRed, c.TopRight);
        EXPECT_EQ(bmp->Canvas()->Pixels(24, 24) == clRed, c.BottomRight);
        EXPECT_EQ(bmp->Canvas()->Pixels(14, 24) == clRed, c.BottomLeft);
        EXPECT_EQ(bmp->Canvas()->Pixels(14, 14) == clRed, c.TopLeft);
        // Outside the disc nothing changes; the rim is always drawn.
        EXPECT_EQ(bmp->Canvas()->Pixels(10, 10), clSilver);
        // This holds for the value 0 too, where the rim is the only red part.
        EXPECT_EQ(bmp->Canvas()->Pixels(20, 10), clRed);
    }
}

TEST(LoomDraw, CenteredBarGrowsFromTheMiddle)
{
    struct Case
    {
        int Value, Maximum;
        int PositivePixels, NegativePixels;
    };
    // A 100 x 10 area: half a width is 50 pixels.
    const Case cases[] = {
        {0, 10, 0, 0},      {5, 10, 250, 0},   {-5, 10, 0, 250},  {10, 10, 500, 0},
        {99, 10, 500, 0},   {-99, 10, 0, 500}, {5, 0, 0, 0},      {INT_MIN, 7, 0, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value);
        auto bmp = Surface(100, 10, clWhite);
        DrawCenteredBar(*bmp->Canvas(), TRect(0, 0, 100, 10), c.Value, clLime, clRed, false, c.Maximum);
        EXPECT_EQ(CountColour(*bmp, TRect(50, 0, 100, 10), clLime), c.PositivePixels);
        EXPECT_EQ(CountColour(*bmp, TRect(0, 0, 50, 10), clRed), c.NegativePixels);
    }
    auto bmp = Surface(100, 10, clWhite);
    // The flag adds a grey line in column 50, the first column of the right half. The value 0
    // keeps a bar from covering it.
    DrawCenteredBar(*bmp->Canvas(), TRect(0, 0, 100, 10), 0, clLime, clRed, true, 10);
    EXPECT_EQ(CountColour(*bmp, TRect(50, 0, 51, 10), clGray), 10);
}

TEST(LoomDraw, LevelProgressBarTakesTheColourOfItsLevel)
{
    TLevelProgressLook look;
    // Flat colours and no text make every pixel either a level colour or white, which the counting
    // below depends on.
    look.Gradient = false;
    look.ShowPercentage = false;
    look.UnCompleteColor = clWhite;
    struct Case
    {
        int Percent;
        bool Stacked;
        TColor AtStart, AtEighty;
        int Done; // pixels of the 100-pixel bar not white
    };
    // Without stacking the whole done part takes the colour of the level reached; with it, the
    // parts below keep their own colours, so 95 shows level 0 at the start and level 1 at column
    // 80. At 80 percent the done part ends with column 79, which leaves column 80 white.
    const Case cases[] = {
        {50, false, look.LevelColor[0], clWhite, 50},
        {80, false, look.LevelColor[1], clWhite, 80},
        {95, false, look.LevelColor[2], look.LevelColor[2], 95},
        {100, false, look.LevelColor[3], look.LevelColor[3], 100},
        {95, true, look.LevelColor[0], look.LevelColor[1], 95},
        {-10, false, clWhite, clWhite, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Percent);
        look.Stacked = c.Stacked;
        auto bmp = Surface(100, 6, clSilver);
        DrawLevelProgressBar(*bmp->Canvas(), TRect(0, 0, 100, 6), c.Percent, look);
        EXPECT_EQ(bmp->Canvas()->Pixels(1, 3), c.AtStart);
        EXPECT_EQ(bmp->Canvas()->Pixels(80, 3), c.AtEighty);
        // The bar has 100 x 6 = 600 pixels. The surface starts silver, so a pixel the routine
        // failed to paint would count as done and break the total.
        EXPECT_EQ(600 - CountColour(*bmp, TRect(0, 0, 100, 6), clWhite), c.Done * 6);
    }
    // Not smooth: the done part grows in whole steps (10 steps of 10 pixels).
    look.Stacked = false;
    look.CompletionSmooth = false;
    look.Steps = 10;
    auto bmp = Surface(100, 6, clSilver);
    // 47 percent of 10 steps is 4.7; only the 4 complete steps are drawn, giving 40 columns.
    DrawLevelProgressBar(*bmp->Canvas(), TRect(0, 0, 100, 6), 47, look);
    EXPECT_EQ(600 - CountColour(*bmp, TRect(0, 0, 100, 6), clWhite), 40 * 6);
    // The percentage is written in the font colour.
    look.ShowPercentage = true;
    look.FontColor = clBlue;
    bmp = Surface(100, 16, clSilver);
    DrawLevelProgressBar(*bmp->Canvas(), TRect(0, 0, 100, 16), 30, look);
    // The bound is loose because the exact number of text pixels depends on the font and its
    // smoothing.
    EXPECT_GT(CountColour(*bmp, TRect(0, 0, 100, 16), clBlue), 10);
}

} // namespace
