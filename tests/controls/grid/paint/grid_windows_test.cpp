// The thin scroll indicators, the hint window's size and place, and the
// header drag button.

#include "paint_fixture.h"

#include "controls/grid/windows/grid_windows.h"

#include "platform/rtl/floatconv.h"

#include <QApplication>
#include <QScrollBar>

using namespace painttest;

namespace {

// The tests on this fixture call MakeTall first; the later tests here on plain PaintTest set up
// their own grid.
class IndicatorTest : public PaintTest
{
protected:
    // 100 rows of 20 px (one fixed), the indicators on.
    void MakeTall()
    {
        Grid->SetRowCount(100);
        Grid->SetScrollType(ssMetro);
        ASSERT_NE(Grid->VertScrollIndicator(), nullptr);
        // With its alignment off, the indicator keeps the bounds set next. The 300 px height is
        // the number the thumb arithmetic below starts from.
        Grid->VertScrollIndicator()->SetAlign(alNone);
        Grid->VertScrollIndicator()->SetBounds(0, 0, 6, 300);
    }
};

TEST_F(IndicatorTest, ThumbFollowsTheTopRowByTheFormula)
{
    MakeTall();
    TScrollControl &v = *Grid->VertScrollIndicator();
    Grid->SetTopRow(46);
    int start = 0, length = 0;
    v.GetThumb(start, length);
    const int track = 300 - GridPaintDemoRowHeight; // less the fixed row
    EXPECT_EQ(v.GetTrackStart(), GridPaintDemoRowHeight);
    EXPECT_EQ(v.GetTrackLength(), track);
    // The fixed row does not scroll, so the top row runs over 99 steps from row 1. With 20 px rows
    // the track is 280 px, and top row 46 gives 280 * 45 / 99 = 127.27, rounded to 127, so the
    // thumb starts at 147.
    const double p = double(Grid->TopRow() - 1) / 99;
    const double vis = double(Grid->VisibleRowCount()) / 100;
    EXPECT_EQ(start, GridPaintDemoRowHeight + int(RoundHalfEven(track * p)));
    EXPECT_EQ(length, std::max(20, int(RoundHalfEven(track * vis))));
    EXPECT_TRUE(v.HasThumb());
}

TEST_F(IndicatorTest, ThumbIsNeverShorterThanTwentyAndAbsentWhenAllRowsFit)
{
    MakeTall();
    Grid->SetRowCount(100000);
    int start = 0, length = 0;
    Grid->VertScrollIndicator()->GetThumb(start, length);
    // The proportional length would be under a pixel: ten visible rows of 100000 give 280 * 10 /
    // 100000 = 0.028. The lower limit decides instead.
    EXPECT_EQ(length, 20);
    Grid->SetRowCount(3);
    EXPECT_FALSE(Grid->VertScrollIndicator()->HasThumb());
}

TEST_F(IndicatorTest, PressAboveTheThumbPagesBackButNotBeforeTheFixedRows)
{
    MakeTall();
    TScrollControl &v = *Grid->VertScrollIndicator();
    // Top row 3 puts the thumb at 20 + round(280 * 2 / 99) = 26, so the press at 25 is above the
    // thumb but still on the track. A full page back would pass row 1, where paging has to stop.
    Grid->SetTopRow(3);
    int start = 0, length = 0;
    v.GetThumb(start, length);
    v.MouseDown(mbLeft, TShiftState(), 2, start - 1);
    EXPECT_EQ(Grid->TopRow(), 1);
    // Paging moved the thumb, so its place is read again before each press that is aimed relative
    // to it.
    v.GetThumb(start, length);
    v.MouseDown(mbLeft, TShiftState(), 2, start + length + 1);
    EXPECT_EQ(Grid->TopRow(), 1 + Grid->VisibleRowCount());
    // A press on the thumb drags it.
    v.GetThumb(start, length);
    v.MouseDown(mbLeft, TShiftState(), 2, start + 1);
    EXPECT_TRUE(v.Dragging());
    // The shift state is empty, so the drag rests on the press before it. 28 px is a tenth of the
    // track, but only the direction of the scroll is checked.
    v.MouseMove(TShiftState(), 2, start + 1 + 28);
    EXPECT_GT(Grid->TopRow(), 1 + Grid->VisibleRowCount());
    v.MouseUp(mbLeft, TShiftState(), 2, start + 29);
    EXPECT_FALSE(v.Dragging());
}

TEST_F(IndicatorTest, ComponentStyleSwitchesBackToTheNormalBars)
{
    MakeTall();
    // MakeTall left the grid on ssMetro, so ssNormal afterwards can only come from the style
    // change. The indicator object stays and is merely hidden.
    Grid->SetComponentStyle(tsOffice2003Blue);
    EXPECT_EQ(Grid->ScrollType(), ssNormal);
    EXPECT_FALSE(Grid->VertScrollIndicator()->Visible());
}

// The flat looks: the bars take the scroll colour and width and lose their
// raised edges; the normal look gives them back to the application's style.
TEST_F(PaintTest, FlatScrollBarsTakeTheScrollColourAndWidth)
{
    Grid->SetScrollBars(ssBoth);
    Grid->SetRowCount(100);
    Grid->SetColCount(40);
    // The bars count as visible only once their form is shown, and the pending events let the
    // layout settle first.
    Form->Show();
    QApplication::processEvents();
    QScrollBar *vbar = Grid->ScrollArea()->verticalScrollBar();
    QScrollBar *hbar = Grid->ScrollArea()->horizontalScrollBar();
    ASSERT_TRUE(vbar->isVisible());
    ASSERT_TRUE(hbar->isVisible());
    const TColor green = 0x00FF00;
    // Counts the pixels of exactly the scroll colour. The black ground keeps pixels the bar leaves
    // unpainted out of the count.
    auto greens = [&](QScrollBar *bar) {
        QImage img(bar->size(), QImage::Format_RGB32);
        img.fill(Qt::black);
        bar->render(&img);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += Px(img, x, y) == green;
        return n;
    };
    Grid->SetScrollColor(green);
    Grid->SetScrollWidth(11);
    EXPECT_EQ(greens(vbar), 0) << "colour and width belong to the flat looks only";

    for (TScrollType type : {ssFlat, ssEncarta}) {
        Grid->SetScrollType(type);
        // The sizes are read from the laid-out bars, so the layout events have to run first.
        QApplication::processEvents();
        EXPECT_EQ(vbar->width(), 11) << int(type);
        EXPECT_EQ(hbar->height(), 11) << int(type);
        // The groove beside the small thumb shows the scroll colour.
        EXPECT_GT(greens(vbar), vbar->height() * 11 / 3) << int(type);
        EXPECT_GT(greens(hbar), hbar->width() * 11 / 3) << int(type);
    }
    // A new colour is taken at once.
    Grid->SetScrollColor(clNone);
    // No events are processed in between: render() paints the bar directly, with the colour just
    // set.
    EXPECT_EQ(greens(vbar), 0);
    // Green is set again before leaving the flat look, so that the zero count below is owed to
    // ssNormal and not to clNone.
    Grid->SetScrollColor(green);
    Grid->SetScrollType(ssNormal);
    QApplication::processEvents();
    EXPECT_EQ(greens(vbar), 0);
    EXPECT_EQ(vbar->style(), QApplication::style());
    EXPECT_NE(vbar->width(), 11);
}

TEST(HintPlacement, StaysTwoPixelsInsideTheMonitor)
{
    // Only the left and top of the rectangle passed in count. The size is 50 + 16 by 14 + 4, that
    // is 66 by 18; at left 780 the right edge would be 846, so it is held at 800 - 2 = 798 and the
    // left becomes 732.
    const TRect monitor(0, 0, 800, 600);
    // Fits: unchanged, sized text + margins.
    EXPECT_EQ(PlaceHintRect(TRect(100, 100, 0, 0), 50, 14, 16, 4, monitor), TRect(100, 100, 166, 118));
    // Too far right: moved left, width kept.
    EXPECT_EQ(PlaceHintRect(TRect(780, 100, 0, 0), 50, 14, 16, 4, monitor), TRect(732, 100, 798, 118));
    // Too low: moved up, height kept.
    EXPECT_EQ(PlaceHintRect(TRect(10, 590, 0, 0), 50, 14, 16, 4, monitor), TRect(10, 580, 76, 598));
}

TEST_F(PaintTest, HintWindowMeasuresWideTextsOnOneLine)
{
    THTMLHintWindow hint(nullptr);
    // A fixed monitor rectangle keeps the result independent of the screen the test runs on.
    hint.SetMonitorRect(TRect(0, 0, 800, 600));
    hint.ActivateHint(TRect(10, 10, 0, 0), QStringLiteral("abc"));
    EXPECT_EQ(hint.HintBounds().Width(), hint.TextWidth() + 16);
    EXPECT_EQ(hint.HintBounds().Height(), hint.TextHeight() + 4);
    EXPECT_GT(hint.TextWidth(), 0);
}

TEST_F(PaintTest, HeaderDragButtonPaintsTheFixedLook)
{
    THeaderDragButton *b = Grid->HeaderDragButton();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->Visible());
    // Asking again gives the same button, so the caption and bounds set below stay with the grid's
    // own one.
    EXPECT_EQ(Grid->HeaderDragButton(), b);
    b->SetHeaderCaption(QStringLiteral("Col 2"));
    b->SetBounds(0, 0, 60, 22);
    // The button is painted into an image without having been shown.
    const QImage img = RenderControl(*b);
    // Top of the fixed-look gradient: near white.
    EXPECT_LE(ColorDistance(Px(img, 55, 3), clWhite), 8);
}

} // namespace
