// The sort indicator of the header: the user's up and down glyphs replace
// the drawn triangles when both are set.

#include "paint_fixture.h"

#include <QImage>
#include <memory>

using namespace painttest;

namespace {

std::unique_ptr<TBitmap> Glyph(QColor colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    img.setPixelColor(0, 7, Qt::white); // the transparent colour (bottom-left)
    auto b = std::make_unique<TBitmap>();
    b->LoadFromImage(img);
    return b;
}

int CountNear(const QImage &img, const TRect &r, TColor c)
{
    int n = 0;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, img.height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, img.width()); ++x)
            n += ColorDistance(Px(img, x, y), c) < 8;
    return n;
}

TEST_F(PaintTest, TheUsersSortGlyphsShowTheDirection)
{
    TSortSettings *s = Grid->SortSettings();
    s->SetShow(true);
    s->SetColumn(2);
    const TRect header = Grid->TCustomGrid::CellRect(Grid->DisplColIndex(2), 0);
    const TColor red = 0x0000FF;
    const TColor green = 0x00FF00;
    EXPECT_EQ(CountNear(Cells(), header, red), 0);
    s->SetUpGlyph(*Glyph(Qt::red));
    s->SetDownGlyph(*Glyph(Qt::green));
    s->SetDirection(sdAscending);
    Grid->Invalidate();
    QImage img = Cells();
    EXPECT_GE(CountNear(img, header, red), 40);
    EXPECT_EQ(CountNear(img, header, green), 0);
    s->SetDirection(sdDescending);
    Grid->Invalidate();
    img = Cells();
    EXPECT_GE(CountNear(img, header, green), 40);
    EXPECT_EQ(CountNear(img, header, red), 0);
    // One glyph alone is not enough: the drawn outline returns.
    s->SetUpGlyph(TBitmap());
    Grid->Invalidate();
    EXPECT_EQ(CountNear(Cells(), header, green), 0);
}

} // namespace
