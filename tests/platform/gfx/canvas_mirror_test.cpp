// A canvas in right-to-left orientation: shapes stand mirrored pixel for
// pixel, texts and pictures keep reading left to right in their mirrored
// boxes, and an upright scope draws in device coordinates.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace canvas_mirror {

constexpr int MW = 40;
constexpr int MH = 24;

// Paints `draw` on a fresh image, with the canvas mirrored in the image's
// width or not.
QImage Paint(const std::function<void(TCanvas &)> &draw, bool mirrored)
{
    QImage img(MW, MH, QImage::Format_RGB32);
    img.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&img);
    TCanvas c(&p);
    if (mirrored)
        c.SetMirrorWidth(MW);
    draw(c);
    c.Detach();
    p.end();
    return img;
}

// Every shape of the canvas once, in colours of their own.
void Shapes(TCanvas &c)
{
    c.Brush()->SetColor(clRed);
    c.FillRect(TRect(1, 1, 7, 5));
    c.Pen()->SetColor(clBlue);
    c.Brush()->SetColor(clYellow);
    c.Rectangle(TRect(9, 1, 17, 9));
    c.Pen()->SetColor(clGreen);
    c.MoveTo(2, 12);
    c.LineTo(14, 12);
    c.MoveTo(20, 2);
    c.LineTo(20, 14);
    c.MoveTo(22, 2);
    c.LineTo(31, 9); // a slanted line, plotted pixel by pixel
    c.Pen()->SetStyle(psDot);
    c.MoveTo(2, 15);
    c.LineTo(30, 15);
    c.Pen()->SetStyle(psSolid);
    c.Brush()->SetColor(clAqua);
    c.Ellipse(TRect(2, 16, 12, 23));
    c.Brush()->SetColor(clFuchsia);
    c.Polygon({TPoint(14, 17), TPoint(24, 17), TPoint(24, 22)});
    c.Brush()->SetColor(clMaroon);
    c.FrameRect(TRect(26, 16, 37, 23));
}

// A picture that is not the same mirrored: red left half, blue right half.
void Sided(TBitmap &b)
{
    b.SetPixelFormat(pf24bit);
    b.SetSize(6, 4);
    TCanvas &c = *b.Canvas();
    c.Brush()->SetColor(clRed);
    c.FillRect(TRect(0, 0, 3, 4));
    c.Brush()->SetColor(clBlue);
    c.FillRect(TRect(3, 0, 6, 4));
}

QImage Part(const QImage &img, const QRect &r) { return img.copy(r); }

// Where two pictures differ, row by row ('x'), for a failure message.
std::string Differences(const QImage &a, const QImage &b)
{
    std::string s;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            s += a.pixel(x, y) == b.pixel(x, y) ? '.' : 'x';
        s += '\n';
    }
    return s;
}

} // namespace canvas_mirror

using namespace canvas_mirror;

TEST(CanvasMirror, ShapesStandMirroredPixelForPixel)
{
    const QImage ltr = Paint(Shapes, false);
    const QImage rtl = Paint(Shapes, true);
    EXPECT_NE(ltr, ltr.mirrored(true, false)) << "the scene must not look the same mirrored";
    EXPECT_TRUE(rtl == ltr.mirrored(true, false)) << Differences(rtl, ltr.mirrored(true, false));
}

TEST(CanvasMirror, AWidePenLineStandsMirroredUpToItsRoundEnds)
{
    auto wide = [](TCanvas &c) {
        c.Pen()->SetColor(clGreen);
        c.Pen()->SetWidth(3);
        c.MoveTo(33, 3);
        c.LineTo(33, 20);
    };
    const QImage ltr = Paint(wide, false).copy(0, 6, MW, 10);
    const QImage rtl = Paint(wide, true).copy(0, 6, MW, 10);
    EXPECT_TRUE(rtl == ltr.mirrored(true, false)) << Differences(rtl, ltr.mirrored(true, false));
}

TEST(CanvasMirror, TextsReadLeftToRightInTheirMirroredBoxes)
{
    const QString text = QStringLiteral("Ab1");
    int tw = 0;
    // TextOut at x = 3: the text's box (3, 3 + width) lands at (MW - 3 - width, MW - 3).
    const QImage rtl = Paint(
        [&](TCanvas &c) {
            c.Brush()->SetStyle(bsClear);
            tw = c.TextWidth(text);
            c.TextOut(3, 2, text);
            EXPECT_EQ(c.PenPos(), TPoint(3 + tw, 2)) << "the pen moves on in the canvas's own coordinates";
        },
        true);
    const QImage upright = Paint(
        [&](TCanvas &c) {
            c.Brush()->SetStyle(bsClear);
            c.TextOut(MW - 3 - tw, 2, text);
        },
        false);
    ASSERT_GT(tw, 0);
    EXPECT_EQ(rtl, upright);

    // DrawText lays the text out in the mirrored rectangle: left-aligned
    // there, so it starts at that rectangle's left edge.
    const TRect r(2, 4, 30, 20);
    const QImage drawn = Paint(
        [&](TCanvas &c) {
            c.Brush()->SetStyle(bsClear);
            c.DrawText(text, r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        },
        true);
    const QImage expected = Paint(
        [&](TCanvas &c) {
            c.Brush()->SetStyle(bsClear);
            c.DrawText(text, TRect(MW - 30, 4, MW - 2, 20), DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        },
        false);
    EXPECT_EQ(drawn, expected);

    // Measuring is the same in either orientation.
    Paint(
        [&](TCanvas &c) {
            TRect m(2, 4, 30, 20);
            c.DrawText(text, m, DT_CALCRECT | DT_SINGLELINE);
            EXPECT_EQ(m.Left, 2);
            EXPECT_EQ(m.Width(), tw);
        },
        true);
}

TEST(CanvasMirror, PicturesKeepTheirSidesInTheirMirroredPlace)
{
    TBitmap bmp;
    Sided(bmp);
    const QImage rtl = Paint([&](TCanvas &c) { c.Draw(4, 5, bmp); }, true);
    // At (MW - 4 - 6, 5), red still on the left.
    const QImage part = Part(rtl, QRect(MW - 10, 5, 6, 4));
    EXPECT_EQ(part, bmp.ToImage().convertToFormat(part.format()));
    EXPECT_EQ(rtl.pixelColor(4, 5), QColor(0x80, 0x80, 0x80)) << "nothing stays at the unmirrored place";
    const QImage stretched = Paint([&](TCanvas &c) { c.StretchDraw(TRect(0, 0, 12, 4), bmp); }, true);
    EXPECT_EQ(stretched.pixelColor(MW - 12, 0), QColor(Qt::red));
    EXPECT_EQ(stretched.pixelColor(MW - 1, 0), QColor(Qt::blue));
}

TEST(CanvasMirror, AnUprightScopeDrawsInDeviceCoordinates)
{
    const QImage img = Paint(
        [](TCanvas &c) {
            EXPECT_TRUE(c.Mirrored());
            EXPECT_EQ(c.MirrorRect(TRect(1, 2, 5, 6)), TRect(MW - 5, 2, MW - 1, 6));
            {
                TCanvas::TUpright upright(c);
                EXPECT_FALSE(c.Mirrored());
                c.Brush()->SetColor(clRed);
                c.FillRect(TRect(0, 0, 3, 3));
            }
            EXPECT_TRUE(c.Mirrored());
            c.Brush()->SetColor(clBlue);
            c.FillRect(TRect(0, 0, 3, 3));
        },
        true);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(MW - 1, 0), QColor(Qt::blue));

    // Clips are kept in the canvas's own coordinates.
    Paint(
        [](TCanvas &c) {
            c.IntersectClipRect(TRect(2, 0, 10, MH));
            EXPECT_EQ(c.ClipRect(), TRect(2, 0, 10, MH));
            c.Brush()->SetColor(clRed);
            c.FillRect(TRect(0, 0, MW, MH));
        },
        true);
    // A canvas that is not mirrored is not touched by the scope.
    const QImage plain = Paint(
        [](TCanvas &c) {
            TCanvas::TUpright upright(c);
            EXPECT_EQ(c.MirrorRect(TRect(1, 2, 5, 6)), TRect(1, 2, 5, 6));
            c.Brush()->SetColor(clRed);
            c.FillRect(TRect(0, 0, 3, 3));
        },
        false);
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(Qt::red));
}
