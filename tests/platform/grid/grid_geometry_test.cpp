// Where cells lie: CellRect, MouseToCell, visible counts, the top-left cell,
// scroll bars on the 0..127 scale and the scroll requests that reach the grid.

#include "grid_test_util.h"

#include <QScrollBar>

using namespace gridtest;

namespace {

// A 10 x 100 grid with one fixed row and column and plain sizes.
class GridGeometry : public GridFixture<>
{
protected:
    // With these sizes and a line of 1, columns start 51 pixels apart and rows 21 apart. The
    // expected numbers in the tests below are built on that.
    void SetUp() override
    {
        GridFixture::SetUp();
        Grid->SetColCount(10);
        Grid->SetRowCount(100);
        Grid->SetDefaultColWidth(50);
        Grid->SetDefaultRowHeight(20);
        Grid->SetGridLineWidth(1);
    }
};

TEST_F(GridGeometry, CellsFollowEachOtherWithAGridLineBetween)
{
    // Uneven sizes show that positions are summed cell by cell and not multiplied from the
    // default.
    Grid->SetColWidths(0, 30);
    Grid->SetRowHeights(2, 35);
    EXPECT_EQ(Grid->CellRect(0, 0), TRect(0, 0, 30, 20));
    EXPECT_EQ(Grid->CellRect(1, 0), TRect(31, 0, 81, 20));
    // Left is 30 + 1 + 50 + 1 = 82. Top is two rows of 20 and one of 35, each with its line: 21 +
    // 21 + 36 = 78.
    EXPECT_EQ(Grid->CellRect(2, 3), TRect(82, 21 + 21 + 36, 132, 21 + 21 + 36 + 20));
    Grid->SetGridLineWidth(0);
    // Without lines the sizes simply add up: 30 + 50 = 80 across and 20 down.
    EXPECT_EQ(Grid->CellRect(2, 1), TRect(80, 20, 130, 40));
}

TEST_F(GridGeometry, VisibleCountsCountWholeScrollingCells)
{
    const TRect client = Grid->ClientRect();
    // Guards the division below against a client area too small to hold a few rows.
    ASSERT_GT(client.Height(), 100);
    // One fixed row (21 pixels with its line), then rows of 21.
    EXPECT_EQ(Grid->VisibleRowCount(), (client.Height() - 21 + 1) / 21);
    // The + 1 is there because the last cell counts as whole even if its own line does not fit. In
    // the row formula, a height of 125 gives (125 - 21 + 1) / 21 = 5 rows: 21 for the fixed row,
    // then 5 x 20 and 4 lines.
    EXPECT_EQ(Grid->VisibleColCount(), (client.Width() - 51 + 1) / 51);
}

TEST_F(GridGeometry, CellRectIsEmptyForCellsOutOfView)
{
    Grid->SetTopRow(20);
    Grid->SetLeftCol(3);
    // TopRow + VisibleRowCount is the first row not wholly in view, which may still show in part.
    // One more is surely outside.
    const int lastRow = Grid->TopRow() + Grid->VisibleRowCount() + 1; // beyond even a cut-off row
    // The pairs cover cells scrolled off above (1,19) and to the left (2,20), a row below the
    // view, and indexes outside the grid (-1 and 100).
    for (auto [c, r] : {std::pair{1, 5}, {1, 19}, {2, 20}, {3, lastRow}, {1, 99}, {-1, 0}, {0, 100}}) {
        EXPECT_EQ(Grid->CellRect(c, r), TRect()) << c << "," << r;
    }
    // Fixed cells never scroll away; the top-left scrolling cell sits right after them.
    EXPECT_EQ(Grid->CellRect(0, 0), TRect(0, 0, 50, 20));
    EXPECT_EQ(Grid->CellRect(3, 20), TRect(51, 21, 101, 41));
    // A fixed column scrolls with the rows: row 20 is on top, so its header sits right below the
    // fixed row.
    EXPECT_EQ(Grid->CellRect(0, 20), TRect(0, 21, 50, 41));
}

TEST_F(GridGeometry, MouseToCellInvertsCellRectForVisibleCells)
{
    Grid->SetTopRow(40);
    Grid->SetLeftCol(2);
    // One narrow column makes sure the search for a column uses the real widths.
    Grid->SetColWidths(4, 17);
    int checked = 0;
    for (int r = 0; r < Grid->RowCount(); ++r) {
        for (int c = 0; c < Grid->ColCount(); ++c) {
            const TRect rect = Grid->CellRect(c, r);
            if (rect.IsEmpty())
                continue;
            // Right and Bottom lie just outside the cell, so its last pixel is at Right - 1,
            // Bottom - 1.
            for (TPoint p : {rect.TopLeft(), TPoint(rect.Right - 1, rect.Bottom - 1), TPoint(Middle(rect))}) {
                // -9 is neither a cell nor the -1 for "no cell", so an output left unset fails the
                // check.
                int col = -9;
                int row = -9;
                Grid->MouseToCell(p.X, p.Y, col, row);
                EXPECT_EQ(col, c) << p.X << "," << p.Y;
                EXPECT_EQ(row, r) << p.X << "," << p.Y;
            }
            ++checked;
        }
    }
    // If CellRect came back empty for every cell, the loop would check nothing and pass; this
    // count prevents that.
    EXPECT_GT(checked, 20);
    // The line after a cell belongs to that cell.
    const TRect r = Grid->CellRect(3, 41);
    EXPECT_EQ(Grid->MouseCoord(r.Right, r.Bottom), (TGridCoord{3, 41}));
}

TEST_F(GridGeometry, MouseToCellGivesMinusOneWhereThereIsNoCell)
{
    // Three columns and rows leave free space to the right of and below the last cell.
    Grid->SetRowCount(3);
    Grid->SetColCount(3);
    const TRect last = Grid->CellRect(2, 2);
    // The y of 5 lies in row 0, yet both values are -1: a miss on one axis voids the other too.
    EXPECT_EQ(Grid->MouseCoord(last.Right + 5, 5), (TGridCoord{-1, -1}));
    EXPECT_EQ(Grid->MouseCoord(5, last.Bottom + 5), (TGridCoord{-1, -1}));
    EXPECT_EQ(Grid->MouseCoord(-1, 5), (TGridCoord{-1, -1}));
}

TEST_F(GridGeometry, TopRowAndLeftColStayInsideTheScrollingCells)
{
    std::vector<int> tops;
    Grid->OnTopLeftChanged = [&](TObject *) { tops.push_back(Grid->TopRow()); };
    // Row 0 is fixed, so the lowest top row is 1.
    Grid->SetTopRow(0);
    EXPECT_EQ(Grid->TopRow(), 1);
    Grid->SetTopRow(500);
    // The limit is the last row, 99, not the last top row that fills the view.
    EXPECT_EQ(Grid->TopRow(), 99);
    Grid->SetLeftCol(-3);
    EXPECT_EQ(Grid->LeftCol(), 1);
    // SetTopRow(0) and SetLeftCol(-3) end at the values already held, so they raise no event. Only
    // the change to 99 does.
    EXPECT_EQ(tops, (std::vector<int>{99}));
}

TEST_F(GridGeometry, ScrollBarsShowOnlyForAnAxisWithCellsOutOfView)
{
    Grid->SetColCount(7); // 7 x 51 pixels fit in 400
    EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
    // 20 columns of 51 pixels need 1020, well beyond the width.
    Grid->SetColCount(20);
    EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    Grid->SetRowCount(3);
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
    // The columns still do not fit, but ssNone hides the bar all the same.
    Grid->SetScrollBars(ssNone);
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
    // The client area is what the bars leave.
    EXPECT_EQ(Grid->ClientRect().Width(), Grid->Width() - 2 * Grid->ScrollArea()->frameWidth());
}

TEST_F(GridGeometry, ThumbPositionRunsFromZeroTo127)
{
    // The top row at which the last row is just wholly in view: with 9 visible rows of 100 it is
    // 91, showing rows 91 to 99.
    const TGridCoord max{0, Grid->RowCount() - Grid->VisibleRowCount()};
    EXPECT_EQ(Grid->GetScrollPos(SB_VERT), 0);
    Grid->SetTopRow(max.Y);
    EXPECT_EQ(Grid->TopRow(), max.Y);
    EXPECT_EQ(Grid->GetScrollPos(SB_VERT), 127);
    Grid->SetTopRow(1 + (max.Y - 1) / 2);
    // Halfway between row 1 and that last top row should give about half of 127. Integer division
    // and rounding cost a little, hence the tolerance of 1.
    EXPECT_NEAR(Grid->GetScrollPos(SB_VERT), 64, 1);
}

// One scroll request and the top row it should lead to. The negative marks stand for results that
// depend on the visible row count, which is known only once the grid exists.
struct ScrollCase
{
    int code;
    // The thumb position on the 0 to 127 scale; the cases with other codes pass 0.
    int pos;
    bool thumbTracking;
    int startTop;
    int expectedTop; // -1: the last possible top row, -2: start + a page
};

class GridScrollCodes : public GridGeometry, public ::testing::WithParamInterface<ScrollCase>
{
};

TEST_P(GridScrollCodes, EachCodeMovesTheTopRow)
{
    const ScrollCase s = GetParam();
    if (s.thumbTracking)
        Grid->SetOptions(Grid->Options() + goThumbTracking);
    Grid->SetTopRow(s.startTop);
    const int maxTop = Grid->RowCount() - Grid->VisibleRowCount();
    // A page is one row less than the view, so one row stays as a landmark: with 10 visible rows,
    // page down from 10 gives 19, which was the last visible row.
    const int page = Grid->VisibleRowCount() - 1;
    // The code goes in the low word and the position in the high word, as in a real WM_VSCROLL.
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(s.code, s.pos), 0);
    const int expected = s.expectedTop == -1 ? maxTop : s.expectedTop == -2 ? s.startTop + page : s.expectedTop;
    EXPECT_EQ(Grid->TopRow(), expected);
}

// The edge cases: line up at row 1 stays there, SB_ENDSCROLL moves nothing, and SB_THUMBTRACK
// moves the grid only with goThumbTracking, while SB_THUMBPOSITION needs no option.
INSTANTIATE_TEST_SUITE_P(Codes, GridScrollCodes,
                         ::testing::Values(ScrollCase{SB_LINEDOWN, 0, false, 10, 11},
                                           ScrollCase{SB_LINEUP, 0, false, 10, 9},
                                           ScrollCase{SB_LINEUP, 0, false, 1, 1},
                                           ScrollCase{SB_PAGEDOWN, 0, false, 10, -2},
                                           ScrollCase{SB_BOTTOM, 0, false, 10, -1},
                                           ScrollCase{SB_TOP, 0, false, 10, 1},
                                           ScrollCase{SB_THUMBPOSITION, 127, false, 10, -1},
                                           ScrollCase{SB_THUMBPOSITION, 0, false, 10, 1},
                                           ScrollCase{SB_THUMBTRACK, 127, false, 10, 10},
                                           ScrollCase{SB_THUMBTRACK, 127, true, 10, -1},
                                           ScrollCase{SB_ENDSCROLL, 0, false, 10, 10}));

// A grid that records what reaches its scroll slots.
class TScrollProbe : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
    std::vector<std::tuple<int, int, int>> Requests; // bar, code, pos
    std::vector<UINT> Messages;

protected:
    // Records the request before passing it on, so the log keeps the order of arrival and the grid
    // still scrolls.
    void ModifyScrollBar(int bar, int code, int pos, bool rtl) override
    {
        Requests.emplace_back(bar, code, pos);
        TStringGrid::ModifyScrollBar(bar, code, pos, rtl);
    }
    // Logs only the two scroll messages, but hands every message to the base class.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL)
            Messages.push_back(m.Msg);
        TStringGrid::Dispatch(m);
    }
};

using GridScrollBarActions = GridFixture<TScrollProbe>;

TEST_F(GridScrollBarActions, TheBarsActionsArriveAsScrollMessages)
{
    Grid->SetRowCount(100);
    Grid->SetColCount(30);
    QScrollBar *v = Grid->ScrollArea()->verticalScrollBar();
    v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Grid->ScrollArea()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    using R = std::tuple<int, int, int>;
    // Stops the test before the indexes below could read past the end. Three actions give at least
    // six entries, as an SB_ENDSCROLL follows a request.
    ASSERT_GE(Grid->Requests.size(), 6u);
    EXPECT_EQ(Grid->Requests[0], R(SB_VERT, SB_LINEDOWN, 1));
    EXPECT_EQ(std::get<1>(Grid->Requests[1]), SB_ENDSCROLL);
    EXPECT_EQ(std::get<1>(Grid->Requests[2]), SB_PAGEDOWN);
    EXPECT_EQ(std::get<0>(Grid->Requests[4]), SB_HORZ);
    // SB_BOTTOM and SB_RIGHT have the same value in the Windows API, so this is also right for a
    // horizontal bar.
    EXPECT_EQ(std::get<1>(Grid->Requests[4]), SB_BOTTOM);
    EXPECT_EQ(Grid->Messages.front(), WM_VSCROLL);
    EXPECT_EQ(Grid->Messages.back(), WM_HSCROLL);
    // The line step goes from 1 to 2, then the page step adds the visible rows less one.
    EXPECT_EQ(Grid->TopRow(), 2 + Grid->VisibleRowCount() - 1);
    EXPECT_EQ(Grid->LeftCol(), 30 - Grid->VisibleColCount());
    // The bar shows the grid's position, not the one Qt's action computed.
    EXPECT_EQ(Grid->ScrollArea()->horizontalScrollBar()->value(), 127);
}

} // namespace
