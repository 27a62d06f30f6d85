/*
 * Pins the colours, brushes and fonts of the graphics layer to exact numbers. Colours are put
 * through ColorToRGB and the two Qt conversions, then painted on a bitmap's canvas and read back
 * pixel by pixel. Brushes and fonts are watched through OnChange, whose counter shows how many
 * notifications a run of setters gives. Every test builds its own objects, so none depends on
 * another having run.
 */
#include "platform/gfx/canvas.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/graphics.h"

#include <QFontInfo>
#include <gtest/gtest.h>

TEST(Color, ConstantsKeepTheirStoredValues)
{
    // Project files store colours as these numbers; they must never drift.
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000Fu));
    EXPECT_EQ(cl3DDkShadow, static_cast<TColor>(0xFF000015u));
    EXPECT_EQ(clMenuBar, static_cast<TColor>(0xFF00001Eu));
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
    // Red sits in the low byte and blue in the high one, so RGB(0x11, 0x22, 0x33) gives 0x332211.
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    EXPECT_EQ(clSkyBlue, 0xF0CAA6);
    EXPECT_EQ(RGB(0x11, 0x22, 0x33), 0x332211);
}

TEST(Color, SystemColoursResolveThroughTheFixedPalette)
{
    struct Case { TColor color; int r, g, b; };
    const Case cases[] = {
        {clBtnFace, 212, 208, 200},   {clBtnShadow, 128, 128, 128}, {clBtnHighlight, 255, 255, 255},
        {cl3DDkShadow, 64, 64, 64},   {cl3DLight, 212, 208, 200},   {clWindow, 255, 255, 255},
        {clWindowText, 0, 0, 0},      {clHighlight, 10, 36, 106},   {clHighlightText, 255, 255, 255},
        {clGrayText, 128, 128, 128},  {clInfoBk, 255, 255, 225},    {clInfoText, 0, 0, 0},
        {clActiveCaption, 10, 36, 106}, {clHotLight, 0, 0, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        const TColor rgb = ColorToRGB(c.color);
        // For clHighlight (10, 36, 106) this is 0x6A240A.
        EXPECT_EQ(rgb, RGB(c.r, c.g, c.b));
        EXPECT_EQ(TColorToQColor(c.color), QColor(c.r, c.g, c.b));
    }
    // Colour numbers beyond the palette must not read outside it.
    EXPECT_EQ(ColorToRGB(static_cast<TColor>(0xFF0000FFu)), clBlack);
}

TEST(Color, NonSystemValuesPassUnchanged)
{
    // clNone and clDefault come back as they went in, so a caller of ColorToRGB must still test
    // for them before using the result as a colour.
    for (TColor c : {clBlack, clRed, clMoneyGreen, clCream, clMedGray, TColor(15595512), clNone, clDefault})
        EXPECT_EQ(ColorToRGB(c), c);
}

TEST(Color, QtConversionUsesBgrOrderAndNoneIsTransparent)
{
    EXPECT_EQ(TColorToQColor(0x030201), QColor(1, 2, 3));
    EXPECT_EQ(QColorToTColor(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(TColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(TColorToQColor(clDefault).alpha(), 0);
}

TEST(Color, PaintingWithNoColourLeavesThePixels)
{
    TBitmap bmp(10, 10);
    TCanvas &c = *bmp.Canvas();
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 10, 10));

    c.Pen()->SetColor(clNone);
    c.MoveTo(0, 5);
    c.LineTo(10, 5);
    c.Brush()->SetColor(clNone);
    c.FillRect(Rect(0, 0, 10, 10));
    c.SetPixels(2, 2, clNone);
    // The whole row is read because the line ran along it; (2, 2) lies off that row and answers
    // for SetPixels.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(c.Pixels(x, 5), clRed) << x;
    EXPECT_EQ(c.Pixels(2, 2), clRed);
}

TEST(Brush, NoneMakesItClearAndAColourMakesItSolid)
{
    TBrush b;
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    b.SetColor(clNone);
    EXPECT_EQ(b.Style(), bsClear);
    b.SetColor(clRed);
    EXPECT_EQ(b.Style(), bsSolid);
    b.SetStyle(bsClear);
    b.SetStyle(bsClear); // same value: no notification
    // The two colours and the first bsClear. SetColor(clRed) changes both colour and style, yet
    // counts once.
    EXPECT_EQ(changes, 3);
}

TEST(Font, SizeAndHeightConvertAt96Dpi)
{
    struct Case { int size; int height; };
    // The height is the size times 96 / 72, rounded and negated: 8 gives 10.67, so -11. Back
    // again, 11 * 72 / 96 is 8.25, so 8.
    for (const Case c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{14, -19}}) {
        TFont f;
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        TFont g;
        g.SetHeight(c.height);
        EXPECT_EQ(g.Size(), c.size) << c.height;
        EXPECT_EQ(g.ToQFont().pixelSize(), -c.height);
    }
}

TEST(Font, AssignCopiesEverythingAndNotifiesOnce)
{
    TFont a;
    a.SetName(QStringLiteral("Verdana"));
    a.SetSize(10);
    a.SetStyle({fsBold, fsUnderline});
    a.SetColor(clRed);
    a.SetCharset(ANSI_CHARSET);
    a.SetPitch(fpFixed);
    a.SetOrientation(900);

    TFont b;
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    b.Assign(a);
    // Seven properties were set on a, but a listener must hear of the copy once, not once for each
    // property.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(b == a);
    EXPECT_TRUE(b.Style().Contains(fsBold));
    EXPECT_FALSE(b.Style().Contains(fsItalic));

    b.SetColor(clRed); // unchanged value
    EXPECT_EQ(changes, 1);
    b.SetStyle(b.Style() << fsItalic);
    EXPECT_EQ(changes, 2);
}

TEST(Font, NamesMapToInstalledFamilies)
{
    struct Case { const char *name; TFontPitch pitch; const char *family; };
    const Case cases[] = {
        {"Verdana", fpDefault, "DejaVu Sans"},   {"Tahoma", fpDefault, "DejaVu Sans"},
        {"MS Sans Serif", fpDefault, "DejaVu Sans"}, {"segoe ui", fpDefault, "DejaVu Sans"},
        {"Arial", fpDefault, "DejaVu Sans"},     {"Courier New", fpDefault, "DejaVu Sans Mono"},
        {"No Such Font 123", fpDefault, "DejaVu Sans"}, {"No Such Font 123", fpFixed, "DejaVu Sans Mono"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pitch decides for an unknown name, while Courier New gets the fixed family even with
        // fpDefault.
        EXPECT_EQ(MapFontName(QString::fromLatin1(c.name), c.pitch), QString::fromLatin1(c.family));
    }
    TFont f;
    f.SetName(QStringLiteral("Verdana"));
    // QFontInfo reports the font Qt really matched, not the one asked for, so this needs DejaVu
    // Sans installed on the machine.
    EXPECT_EQ(QFontInfo(f.ToQFont()).family(), QStringLiteral("DejaVu Sans"));
}
