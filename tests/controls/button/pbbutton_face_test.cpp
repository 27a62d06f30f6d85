// The push button face: colours, edges, glyph images and placement, caption
// cutting and wrapping, the popup arrow and the gradient, checked on pixels of
// faces painted into bitmaps.

#include "button_test_util.h"

#include <gtest/gtest.h>

using namespace pbtest;

namespace {

constexpr TColor kCream = 0xEDF7F8;
constexpr TColor kLight = 0x102030;  // edge colours nothing else uses
constexpr TColor kShadow = 0x304050;
constexpr TColor kRedImage = RGB(200, 0, 0);
constexpr TColor kGreenImage = RGB(0, 200, 0);
constexpr TColor kBlueImage = RGB(0, 0, 200);
constexpr TColor kYellowImage = RGB(200, 200, 0);

TPbFace BaseFace(TPbButtonStyle style = bsNormal)
{
    TPbFace f;
    f.W = 110;
    f.H = 28;
    f.Style = style;
    f.Color = kCream;
    f.LightColor = kLight;
    f.ShadowColor = kShadow;
    return f;
}

TEST(PbHotTrackBlend, BlendsEachChannelAndTruncates)
{
    struct Case
    {
        TColor Color, Hot;
        int Step;
        TColor Expected;
    };
    const Case cases[] = {
        {kCream, clYellow, 4, RGB(251, 251, 118)}, // the program's own colours, half way
        {kCream, clYellow, 0, kCream},
        {kCream, clYellow, 8, clYellow},
        {kCream, clSkyBlue, 2, RGB(248 * 3 / 4 + 166 / 4, 247 * 3 / 4 + 202 / 4, 237 * 3 / 4 + 240 / 4)},
        {clBtnFace, clWhite, 0, ColorToRGB(clBtnFace)}, // system colours are resolved first
        {clBlack, clBtnFace, 8, ColorToRGB(clBtnFace)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PbHotTrackBlend(c.Color, c.Hot, c.Step), c.Expected)
            << std::hex << c.Color << " -> " << c.Hot << " step " << std::dec << c.Step;
}

TEST(PbButtonFace, HotFaceShowsTheBlendOfTheCurrentStep)
{
    TPbFace f = BaseFace(bsEncarta);
    f.HotTrackColor = clYellow;
    f.Hot = true;
    for (int step : {0, 4, 8}) {
        f.HotTrackStep = step;
        const QImage image = PaintFace(f);
        EXPECT_EQ(PixelAt(image, 2, 2), PbHotTrackBlend(kCream, clYellow, step)) << "step " << step;
    }
    // A disabled button is never hot-tracked.
    f.Enabled = false;
    f.HotTrackStep = 8;
    EXPECT_EQ(PixelAt(PaintFace(f), 2, 2), kCream);
}

// Light edges on the top and left, shadow on the bottom and right; swapped while
// pressed. Flat buttons show edges only while hot or pressed; disabled flat
// buttons never, disabled raised ones always.
TEST(PbButtonFace, EdgesFollowStyleStateAndFlatness)
{
    struct Case
    {
        TPbButtonStyle Style;
        bool Enabled, Flat, Hot, Down;
        bool Edges;
        bool Swapped;
    };
    const Case cases[] = {
        {bsNormal, true, false, false, false, true, false},
        {bsNormal, true, false, false, true, true, true},
        {bsEncarta, true, false, false, false, true, false},
        {bsEncarta, true, false, false, true, true, true},
        {bsNormal, true, true, false, false, false, false},
        {bsNormal, true, true, true, false, true, false},
        {bsNormal, true, true, false, true, true, true},
        {bsNormal, false, true, true, false, false, false},
        {bsNormal, false, false, false, false, true, false},
        {bsNormal, false, false, false, true, true, false}, // disabled: drawn unpressed
    };
    for (const Case &c : cases) {
        TPbFace f = BaseFace(c.Style);
        f.Enabled = c.Enabled;
        f.Flat = c.Flat;
        f.Hot = c.Hot;
        f.Down = c.Down;
        const QImage image = PaintFace(f);
        const int W = f.W, H = f.H;
        const TColor topLeft = c.Edges ? (c.Swapped ? kShadow : kLight) : kCream;
        const TColor bottomRight = c.Edges ? (c.Swapped ? kLight : kShadow) : kCream;
        SCOPED_TRACE(testing::Message() << "style " << int(c.Style) << " enabled " << c.Enabled << " flat " << c.Flat
                                        << " hot " << c.Hot << " down " << c.Down);
        EXPECT_EQ(PixelAt(image, 0, 0), topLeft);
        EXPECT_EQ(PixelAt(image, 0, H / 2), topLeft);
        EXPECT_EQ(PixelAt(image, W / 2, 0), topLeft);
        EXPECT_EQ(PixelAt(image, 0, H - 1), topLeft);     // the left line starts at the bottom corner
        EXPECT_EQ(PixelAt(image, W - 1, 0), bottomRight); // the right line starts at the top corner
        EXPECT_EQ(PixelAt(image, W - 1, H / 2), bottomRight);
        EXPECT_EQ(PixelAt(image, W / 2, H - 1), bottomRight);
        EXPECT_EQ(PixelAt(image, W - 1, H - 1), bottomRight);
        EXPECT_EQ(PixelAt(image, 1, 1), kCream) << "one-pixel edges";
    }
}

TEST(PbButtonFace, ColorWhenDownFillsOnlyAPressedEnabledFace)
{
    TPbFace f = BaseFace(bsEncarta);
    f.ColorWhenDown = 0x0080FF;
    EXPECT_EQ(PixelAt(PaintFace(f), 5, 5), kCream);
    f.Down = true;
    EXPECT_EQ(PixelAt(PaintFace(f), 5, 5), 0x0080FF);
    f.Enabled = false;
    EXPECT_EQ(PixelAt(PaintFace(f), 5, 5), kCream);
}

// bsNormal moves caption and glyph one pixel right and down while pressed;
// bsEncarta keeps them in place and shows the caption in bold instead.
TEST(PbButtonFace, PressOffsetAndEncartaBold)
{
    const auto strip = MakeStrip({kRedImage}, 16);
    TFont font;
    font.SetColor(clBlack);
    for (TPbButtonStyle style : {bsNormal, bsEncarta}) {
        TPbFace f = BaseFace(style);
        f.Glyph = strip.get();
        f.NumGlyphs = 1;
        f.Font = &font;
        f.Caption = QStringLiteral("Open");
        f.Alignment = taLeftJustify;
        const QImage up = PaintFace(f);
        f.Down = true;
        const QImage down = PaintFace(f);

        const TBox glyphUp = FindBox(up, Is(kRedImage));
        const TBox glyphDown = FindBox(down, Is(kRedImage));
        const TBox textUp = FindBox(up, Is(clBlack));
        const TBox textDown = FindBox(down, Is(clBlack));
        ASSERT_FALSE(glyphUp.Empty());
        ASSERT_FALSE(textUp.Empty());
        const int d = style == bsNormal ? 1 : 0;
        SCOPED_TRACE(style == bsNormal ? "bsNormal" : "bsEncarta");
        EXPECT_EQ(glyphDown.Left, glyphUp.Left + d);
        EXPECT_EQ(glyphDown.Top, glyphUp.Top + d);
        if (style == bsNormal) {
            EXPECT_EQ(textDown.Left, textUp.Left + 1);
            EXPECT_EQ(textDown.Top, textUp.Top + 1);
            EXPECT_EQ(textDown.Width(), textUp.Width());
        } else {
            EXPECT_GT(textDown.Width(), textUp.Width()) << "bold caption while pressed";
        }
    }
}

// Glyph to the left, caption after it: both centred vertically, the glyph
// 4 pixels in, the caption 4 pixels after the glyph.
TEST(PbButtonFace, GlyphLeftOfALeftAlignedCaption)
{
    const auto strip = MakeStrip({kRedImage}, 16);
    TFont font;
    font.SetColor(clBlack);
    TPbFace f = BaseFace();
    f.Glyph = strip.get();
    f.NumGlyphs = 1;
    f.Font = &font;
    f.Caption = QStringLiteral("Mi");
    f.Alignment = taLeftJustify;
    const QImage image = PaintFace(f);
    const TBox glyph = FindBox(image, Is(kRedImage));
    EXPECT_EQ(glyph.Left, 4);
    EXPECT_EQ(glyph.Top, (28 - 16) / 2);
    EXPECT_EQ(glyph.Width(), 16);
    const TBox text = FindBox(image, Is(clBlack));
    EXPECT_GE(text.Left, 4 + 16 + 4);
    EXPECT_LT(text.Left, 4 + 16 + 4 + 3) << "text starts at its rectangle";
}

TEST(PbButtonFace, GlyphPlacementByLayoutWithoutCaption)
{
    const auto strip = MakeStrip({kRedImage}, 16);
    struct Case
    {
        TPbButtonLayout Layout;
        TAlignment Alignment;
        int Left, Top;
    };
    // W 110, H 60, glyph 16 x 16, empty caption.
    TBitmap probe(1, 1);
    const int th = [&] {
        TRect r(0, 0, 102, 0);
        probe.Canvas()->DrawText(QString(), r, DT_CALCRECT | DT_WORDBREAK);
        return r.Bottom;
    }();
    const int block = th + 16 + 4;
    const Case cases[] = {
        {blGlyphLeft, taLeftJustify, 4, 22},
        {blGlyphLeft, taCenter, (110 - 16) / 2, 22},
        {blGlyphLeft, taRightJustify, 110 - 4 - 16, 22},
        {blGlyphRight, taLeftJustify, 4, 22},
        {blGlyphRight, taRightJustify, 110 - 4 - 16, 22},
        {blGlyphTop, taCenter, (110 - 16) / 2, (60 - block) / 2},
        {blGlyphBottom, taCenter, (110 - 16) / 2, (60 - block) / 2 + th},
        {blGlyphTop, taLeftJustify, 4, (60 - block) / 2},
        {blGlyphBottom, taRightJustify, 110 - 16 - 4, (60 - block) / 2 + th},
    };
    for (const Case &c : cases) {
        TPbFace f = BaseFace();
        f.H = 60;
        f.Glyph = strip.get();
        f.NumGlyphs = 1;
        f.Layout = c.Layout;
        f.Alignment = c.Alignment;
        const TBox glyph = FindBox(PaintFace(f), Is(kRedImage));
        EXPECT_EQ(glyph.Left, c.Left) << "layout " << int(c.Layout) << " alignment " << int(c.Alignment);
        EXPECT_EQ(glyph.Top, c.Top) << "layout " << int(c.Layout) << " alignment " << int(c.Alignment);
    }
}

// Image 1 normally, 2 when disabled, 3 while pressed, 4 while hot (pressed
// wins over hot); images that the strip does not have fall back to image 1.
TEST(PbButtonFace, GlyphImageForTheState)
{
    const TColor colors[] = {kRedImage, kGreenImage, kBlueImage, kYellowImage};
    struct Case
    {
        int NumGlyphs;
        bool Enabled, Hot, Down;
        int Image;
    };
    const Case cases[] = {
        {3, true, false, false, 0}, {3, false, false, false, 1}, {3, true, false, true, 2},
        {3, true, true, false, 0}, // no fourth image: hot shows the first
        {4, true, true, false, 3},  {4, true, true, true, 2},    {4, false, true, true, 1},
        {2, true, false, true, 0},  // no third image: pressed shows the first
        {1, false, false, false, 0}, // no second image: disabled shows the first
    };
    for (const Case &c : cases) {
        const auto strip = MakeStrip(std::vector<TColor>(colors, colors + c.NumGlyphs), 20);
        TPbFace f = BaseFace();
        f.Glyph = strip.get();
        f.NumGlyphs = c.NumGlyphs;
        f.Enabled = c.Enabled;
        f.Hot = c.Hot;
        f.Down = c.Down;
        const QImage image = PaintFace(f);
        for (int i = 0; i < 4; ++i) {
            const TBox box = FindBox(image, Is(colors[i]));
            EXPECT_EQ(!box.Empty(), i == c.Image) << "glyphs " << c.NumGlyphs << " enabled " << c.Enabled << " hot "
                                                  << c.Hot << " down " << c.Down << " image " << i + 1;
        }
    }
}

TEST(PbButtonFace, DisabledCaptionIsGrey)
{
    TFont font;
    font.SetColor(clBlack);
    TPbFace f = BaseFace();
    f.Font = &font;
    f.Caption = QStringLiteral("Close");
    f.Enabled = false;
    const QImage image = PaintFace(f);
    const TBox ink = FindBox(image, IsNot({kCream}), 2, 2, f.W - 2, f.H - 2);
    ASSERT_FALSE(ink.Empty());
    EXPECT_TRUE(FindBox(image, Is(clBlack)).Empty());
    EXPECT_FALSE(FindBox(image, Is(clGray), 2, 2, f.W - 2, f.H - 2).Empty());
}

// A caption wider than the room is cut from the end until it fits; WordWrap
// wraps it onto more lines instead.
TEST(PbButtonFace, LongCaptionIsCutOrWrapped)
{
    TFont font;
    font.SetColor(clBlack);
    TPbFace f = BaseFace();
    f.W = 70;
    f.H = 60;
    f.Font = &font;
    f.Alignment = taLeftJustify;
    f.Caption = QStringLiteral("Configuration of the device");

    TBitmap probe(1, 1);
    TCanvas &pc = *probe.Canvas();
    pc.SetFont(font);
    const int lineHeight = pc.TextHeight(QStringLiteral("Ag"));
    const int room = f.W - 8;
    ASSERT_GT(pc.TextWidth(f.Caption), room);

    // What fits: the caption less as few last characters as needed.
    QString fits = f.Caption;
    while (pc.TextWidth(fits) > room)
        fits.chop(1);
    const int fitsWidth = pc.TextWidth(fits.trimmed());

    const TBox cut = FindBox(PaintFace(f), Is(clBlack));
    ASSERT_FALSE(cut.Empty());
    EXPECT_GE(cut.Left, 4);
    EXPECT_LE(cut.Height(), lineHeight) << "one line";
    EXPECT_NEAR(cut.Right + 1, 4 + fitsWidth, 2) << "cut no further than needed";

    f.WordWrap = true;
    const TBox wrapped = FindBox(PaintFace(f), Is(clBlack));
    EXPECT_GT(wrapped.Height(), lineHeight) << "more than one line";
}

// The fold buttons of the group boxes are 11 pixels wide with "-" or "+":
// less room than one character; the character still shows, centred.
TEST(PbButtonFace, ACaptionWiderThanATinyButtonStillShowsItsFirstCharacter)
{
    TFont font;
    font.SetName(QStringLiteral("Verdana"));
    font.SetSize(8);
    font.SetColor(clBlack);
    for (const char *text : {"-", "+"}) {
        SCOPED_TRACE(text);
        TPbFace f = BaseFace();
        f.W = 11;
        f.H = 11;
        f.Font = &font;
        f.Caption = QString::fromLatin1(text);
        const TBox ink = FindBox(PaintFace(f), Is(clBlack), 1, 1, f.W - 1, f.H - 1);
        ASSERT_FALSE(ink.Empty()) << "a blank square";
        // Centred: as much room on the left as on the right, within a pixel.
        EXPECT_NEAR(ink.Left, f.W - 1 - ink.Right, 2);
    }
}

TEST(PbButtonFace, PopupArrowSitsElevenPixelsFromTheRight)
{
    TPbFace f = BaseFace();
    f.HasPopup = true;
    const QImage image = PaintFace(f);
    const TBox arrow = FindBox(image, Is(clBlack));
    EXPECT_EQ(arrow.Left, f.W - 11);
    EXPECT_EQ(arrow.Top, f.H / 2 - 1);
    EXPECT_EQ(arrow.Width(), 5);
    EXPECT_EQ(arrow.Height(), 3);
    EXPECT_EQ(PixelAt(image, f.W - 11, f.H / 2 + 1), kCream) << "a triangle, not a box";
    EXPECT_EQ(PixelAt(image, f.W - 9, f.H / 2 + 1), clBlack);
}

// A 28-pixel modern face: a gradient from LightColor down to the face colour
// until row 7 (28 div 4; 8 while pressed), then back to LightColor. With black
// and $F8F8F8 each of the 31 steps is 8 per channel; the rows show the last
// band drawn on them.
TEST(PbButtonFace, ModernGradientRows)
{
    TPbFace f = BaseFace(bsModern);
    f.LightColor = clBlack;
    f.Color = 0xF8F8F8;
    f.ShadowColor = clBlack;
    auto grey = [](int v) { return RGB(v, v, v); };

    const QImage up = PaintFace(f);
    const int upRows[] = {48, 96, 144, 192, 240, 240, 224}; // rows 2..8
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(PixelAt(up, f.W / 2, 2 + i), grey(upRows[i])) << "row " << 2 + i;

    f.Down = true;
    const QImage down = PaintFace(f);
    const int downRows[] = {40, 80, 120, 160, 200, 240, 240}; // rows 2..8
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(PixelAt(down, f.W / 2, 2 + i), grey(downRows[i])) << "pressed row " << 2 + i;

    // Frame: inner rectangle in the face colour, rounded outline in ShadowColor,
    // corners left to the transparent colour.
    EXPECT_EQ(PixelAt(up, f.W / 2, 1), 0xF8F8F8);
    EXPECT_EQ(PixelAt(up, f.W / 2, 0), clBlack);
    EXPECT_EQ(PixelAt(up, 0, 0), clPbTransparent);

    // Taller faces have bands higher than a row; they leave no gaps.
    f.Down = false;
    f.H = 120;
    const QImage tall = PaintFace(f);
    for (int y = 2; y < f.H - 1; ++y)
        ASSERT_NE(PixelAt(tall, f.W / 2, y), clPbTransparent) << "row " << y;
}

TEST(PbButtonFace, ShapeIsTransparentWithAFixedGlyph)
{
    const auto strip = MakeStrip({kRedImage, kGreenImage, kBlueImage}, 16);
    TPbFace f = BaseFace(bsShape);
    f.Glyph = strip.get();
    f.NumGlyphs = 3;
    const QImage up = PaintFace(f, clWhite);
    EXPECT_EQ(PixelAt(up, 0, 0), clPbTransparent);
    EXPECT_EQ(PixelAt(up, f.W - 1, f.H - 1), clPbTransparent);
    EXPECT_EQ(PixelAt(up, f.W / 2, 1), clPbTransparent) << "no edges";
    const TBox glyphUp = FindBox(up, Is(kRedImage));
    EXPECT_EQ(glyphUp.Left, (f.W - 16) / 2);
    EXPECT_EQ(glyphUp.Top, (f.H - 16) / 2);

    f.Down = true;
    const QImage down = PaintFace(f, clWhite);
    const TBox glyphDown = FindBox(down, Is(kBlueImage));
    EXPECT_EQ(glyphDown.Left, glyphUp.Left) << "pressed image, same place";
    EXPECT_EQ(glyphDown.Top, glyphUp.Top);
}

TEST(PbButtonFace, QuickenRoundedFaceWithShadowLines)
{
    TPbFace f = BaseFace(bsQuicken);
    f.Color = 0x603000;
    f.ShadowColor = 0xC0C0C0;
    const QImage image = PaintFace(f);
    EXPECT_EQ(PixelAt(image, f.W / 2, f.H / 2), 0x603000);
    EXPECT_EQ(PixelAt(image, 4, 0), 0xC0C0C0);
    EXPECT_EQ(PixelAt(image, f.W - 6, 0), 0xC0C0C0);
    EXPECT_EQ(PixelAt(image, f.W - 5, 0), clPbTransparent) << "the line leaves out its end point";
    EXPECT_EQ(PixelAt(image, f.W / 2, f.H - 1), 0xC0C0C0);
    EXPECT_EQ(PixelAt(image, 0, 0), clPbTransparent);
}

TEST(PbButtonBitmaps, KindStripsAndArrowHaveTheirSizes)
{
    for (const char *name : {"LBOK", "LBCANCEL", "LBHELP", "LBYES", "LBNO", "LBCLOSE", "LBABORT", "LBRETRY",
                             "LBIGNORE"}) {
        TBitmap b;
        ASSERT_TRUE(PbLoadButtonBitmap(name, b)) << name;
        EXPECT_EQ(b.Width(), 36) << name;
        EXPECT_EQ(b.Height(), 18) << name;
        EXPECT_EQ(b.Image().pixelColor(0, 17), QColor(255, 0, 255)) << name << ": transparent corner";
    }
    TBitmap all, arrow, none;
    ASSERT_TRUE(PbLoadButtonBitmap("LBALL", all));
    EXPECT_EQ(all.Height(), 19);
    ASSERT_TRUE(PbLoadButtonBitmap("LBARROW", arrow));
    EXPECT_EQ(arrow.Width(), 5);
    EXPECT_EQ(arrow.Height(), 3);
    EXPECT_FALSE(PbLoadButtonBitmap("LBNONE", none));
}

} // namespace
