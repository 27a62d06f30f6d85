// Moving the current cell: the SelectCell veto before every move, keys,
// mouse selection, sizing and moving by the mouse, the wheel.

#include "grid_test_util.h"

using namespace gridtest;

namespace {

// A grid whose SelectCell refuses one column and records every question,
// with the current cell at the time of asking.
class TVetoGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
    // The column to refuse. -1 matches no real column and so switches the veto off.
    int Refused = 2;
    struct TAsk
    {
        TGridCoord cell;
        TGridCoord currentThen;
    };
    std::vector<TAsk> Asked;

protected:
    // Logs the question first, so that refused cells are on record too. Columns other than Refused
    // still go to the inherited check and can be turned down there.
    bool SelectCell(int ACol, int ARow) override
    {
        Asked.push_back(TAsk{TGridCoord{ACol, ARow}, TGridCoord{Col(), Row()}});
        return ACol != Refused && TStringGrid::SelectCell(ACol, ARow);
    }
};

class GridVeto : public GridFixture<TVetoGrid>
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Grid->SetColCount(10);
        Grid->SetRowCount(100);
        // With goTabs, Tab moves between cells and so has to pass the veto as well.
        Grid->SetOptions(Grid->Options() + goTabs);
        ShowFocused();
    }
};

TEST_F(GridVeto, ArrowsTabClicksAndCodeNeverLandOnARefusedColumn)
{
    Grid->SetCol(1);
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 1);
    // Tab stays put when the next cell is refused; it does not skip on to column 3.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Col(), 1);
    ClickCell(*Grid, 2, 3);
    EXPECT_EQ(Grid->Col(), 1);
    // The click asked for 2,3. A refusal holds back the whole move, so the row does not change
    // either.
    EXPECT_EQ(Grid->Row(), 1);
    Grid->SetCol(2);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->MoveColRow(2, 5, true, true);
    EXPECT_EQ(Grid->Col(), 1);
    Grid->FocusCell(2, 5, true);
    EXPECT_EQ(Grid->Col(), 1);

    // Only the target cell is asked about, so a jump from 1 to 3 across the refused column is
    // allowed.
    Grid->SetCol(3);
    ASSERT_EQ(Grid->Col(), 3);
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 3);
    // Qt reports Shift+Tab as Key_Backtab, so the test sends that key.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Grid->Col(), 3);
    Key(Qt::Key_Home);
    EXPECT_EQ(Grid->Col(), 1);
    // Every refusal was a question about column 2, asked while the cell was elsewhere.
    int refused = 0;
    for (const TVetoGrid::TAsk &a : Grid->Asked) {
        if (a.cell.X == 2) {
            ++refused;
            // Column 2 never becomes current, so a question about it that finds it current would
            // mean the move came first.
            EXPECT_NE(a.currentThen.X, 2);
        }
    }
    // Eight attempts aimed at column 2: Right, Tab, the click, SetCol, MoveColRow, FocusCell, Left
    // and Backtab. An attempt may ask more than once, so this is a lower bound.
    EXPECT_GE(refused, 8);
}

TEST_F(GridVeto, TheQuestionComesBeforeTheMove)
{
    Grid->Refused = -1;
    Grid->SetCol(4);
    Grid->SetRow(7);
    // SetCol and SetRow asked questions of their own; they are dropped so that the next entry
    // comes from the key.
    Grid->Asked.clear();
    Key(Qt::Key_Down);
    ASSERT_EQ(Grid->Asked.size(), 1u);
    EXPECT_EQ(Grid->Asked[0].cell, (TGridCoord{4, 8}));
    // Row 7 was still current when the grid asked about row 8.
    EXPECT_EQ(Grid->Asked[0].currentThen, (TGridCoord{4, 7}));
    EXPECT_EQ(Grid->Row(), 8);
    Grid->Asked.clear();
    // One notch down goes through the same single question as the Down key.
    Wheel(*Grid, -120);
    ASSERT_EQ(Grid->Asked.size(), 1u);
    EXPECT_EQ(Grid->Asked[0].cell, (TGridCoord{4, 9}));
}

using GridKeys = GridFixture<>;

// One key press with the cell it starts from and the cell it should reach. The page size depends
// on the grid's height, so page moves use a mark that the test resolves.
struct KeyCase
{
    int key;
    Qt::KeyboardModifiers mods;
    TGridCoord start;
    TGridCoord expected; // -1 in Y: start row + a page
};

class GridKeyMoves : public GridKeys, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(GridKeyMoves, KeysMoveTheCurrentCell)
{
    const KeyCase k = GetParam();
    Grid->SetColCount(8);
    Grid->SetRowCount(60);
    Grid->SetOptions(Grid->Options() + goTabs);
    ShowFocused();
    // Puts the current cell at the start of the case before the key is sent.
    Grid->FocusCell(k.start.X, k.start.Y, true);
    const int page = Grid->VisibleRowCount() - 1;
    Key(k.key, k.mods);
    // For page down from row 5 with 10 visible rows, page is 9 and the expected row 14.
    const TGridCoord expected{k.expected.X, k.expected.Y == -1 ? k.start.Y + page : k.expected.Y};
    EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), expected);
    EXPECT_FALSE(Grid->CellRect(Grid->Col(), Grid->Row()).IsEmpty()) << "the current cell is scrolled into view";
}

// The grid is 8 x 60, so column 7 and row 59 are the last, and 1 is the first that is not fixed.
// Arrows stop at the edges, while Tab wraps: from 7,4 to 1,5, and from the very last cell back to
// 1,1. Backtab wraps the other way.
INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeyMoves,
    ::testing::Values(KeyCase{Qt::Key_Down, Qt::NoModifier, {3, 3}, {3, 4}},
                      KeyCase{Qt::Key_Up, Qt::NoModifier, {3, 1}, {3, 1}},
                      KeyCase{Qt::Key_Right, Qt::NoModifier, {7, 3}, {7, 3}},
                      KeyCase{Qt::Key_PageDown, Qt::NoModifier, {2, 5}, {2, -1}},
                      KeyCase{Qt::Key_PageUp, Qt::NoModifier, {2, 3}, {2, 1}},
                      KeyCase{Qt::Key_Home, Qt::NoModifier, {5, 9}, {1, 9}},
                      KeyCase{Qt::Key_End, Qt::NoModifier, {2, 9}, {7, 9}},
                      KeyCase{Qt::Key_Home, Qt::ControlModifier, {5, 40}, {1, 1}},
                      KeyCase{Qt::Key_End, Qt::ControlModifier, {2, 2}, {7, 59}},
                      KeyCase{Qt::Key_Tab, Qt::NoModifier, {7, 4}, {1, 5}},
                      KeyCase{Qt::Key_Tab, Qt::NoModifier, {7, 59}, {1, 1}},
                      KeyCase{Qt::Key_Backtab, Qt::ShiftModifier, {1, 4}, {7, 3}}));

TEST_F(GridKeys, ShiftWithAKeyGrowsTheSelectionFromTheAnchor)
{
    ShowFocused();
    Grid->FocusCell(1, 1, true);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Grid->Selection(), GridRect(1, 1, 2, 2));
    EXPECT_EQ(Grid->Anchor(), (TGridCoord{1, 1}));
    Key(Qt::Key_Down);
    // Without Shift the selection shrinks to one cell. It is 2,3 because the Shift keys had moved
    // the current cell to 2,2, leaving only the anchor at 1,1.
    EXPECT_EQ(Grid->Selection(), GridRect(2, 3, 2, 3));
}

TEST_F(GridKeys, TabWithoutGoTabsLeavesTheGrid)
{
    // Gives Tab another control to go to.
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 330, 100, 20);
    ShowFocused();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(Grid->Col(), 1);
}

using GridMouse = GridFixture<>;

TEST_F(GridMouse, ClickShiftClickAndDragSelect)
{
    ShowFocused();
    int clicks = 0;
    Grid->OnClick = [&](TObject *) { ++clicks; };
    ClickCell(*Grid, 2, 2);
    EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), (TGridCoord{2, 2}));
    EXPECT_EQ(clicks, 1);
    ClickCell(*Grid, 4, 3, Qt::ShiftModifier);
    EXPECT_EQ(Grid->Selection(), GridRect(2, 2, 4, 3));
    EXPECT_EQ(Grid->Col(), 2); // the far end moved, the current cell stayed
    // Drags to the left and down, so the start is not the top-left corner: the selection still
    // comes out in order, from 1,1 to 3,4, and the pressed cell 3,1 stays current.
    Drag(*Grid, Middle(Grid->CellRect(3, 1)), Middle(Grid->CellRect(1, 4)));
    EXPECT_EQ(Grid->Selection(), GridRect(1, 1, 3, 4));
    EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), (TGridCoord{3, 1}));
    // Releasing the button must end the selecting state.
    EXPECT_EQ(Grid->GridState(), gsNormal);
    // A click on a fixed cell selects nothing.
    ClickCell(*Grid, 0, 2);
    EXPECT_EQ(Grid->Selection(), GridRect(1, 1, 3, 4));
}

TEST_F(GridMouse, WithoutRangeSelectADragMovesTheCurrentCell)
{
    Grid->SetOptions(Grid->Options() - goRangeSelect);
    ShowFocused();
    Drag(*Grid, Middle(Grid->CellRect(1, 1)), Middle(Grid->CellRect(3, 3)));
    // Without goRangeSelect the current cell follows the mouse, so nothing but the last cell is
    // selected.
    EXPECT_EQ(Grid->Selection(), GridRect(3, 3, 3, 3));
}

// A grid whose sizing hook refuses column 2.
class TSizingVeto : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;

protected:
    // The inherited call has to come first, since it fills in State and Index. Setting State back
    // to gsNormal then cancels the sizing. Only column sizing is checked, so row 2 can still be
    // sized.
    void CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs,
                         TGridDrawInfo &FixedInfo) override
    {
        TStringGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
        if (State == gsColSizing && Index == 2)
            State = gsNormal;
    }
};

class GridSizing : public GridFixture<TSizingVeto>
{
};

TEST_F(GridSizing, TheZoneReachesThreePixelsLeftAndFourRightOfABorder)
{
    Grid->SetOptions(Grid->Options() + goColSizing + goRowSizing);
    // Without a line the border is a single x position, so the offsets can be tested to the pixel.
    Grid->SetGridLineWidth(0);
    ShowFocused();
    const int border = Grid->CellRect(1, 0).Right;
    // Each case presses at border + dx and drags 20 pixels. Offsets -3 and 4 are the last inside
    // the zone, giving 64 + 20 = 84; -4 and 5 are the first outside and leave 64.
    struct
    {
        int dx;
        int width;
    } cases[] = {{-4, 64}, {-3, 64 + 20}, {4, 64 + 20}, {5, 64}};
    for (auto c : cases) {
        // Undoes the sizing of the round before, so that the measured border still holds.
        Grid->SetColWidths(1, 64);
        Drag(*Grid, QPoint(border + c.dx, 5), QPoint(border + c.dx + 20, 5));
        EXPECT_EQ(Grid->ColWidths(1), c.width) << "dx " << c.dx;
    }
    // A row border in the fixed column.
    const int rowBorder = Grid->CellRect(0, 2).Bottom;
    // Presses one pixel past the border, inside the zone, and drags 10 down.
    Drag(*Grid, QPoint(5, rowBorder + 1), QPoint(5, rowBorder + 11));
    EXPECT_EQ(Grid->RowHeights(2), Grid->DefaultRowHeight() + 10);
}

TEST_F(GridSizing, TheSizingHookCanRefuse)
{
    Grid->SetOptions(Grid->Options() + goColSizing);
    ShowFocused();
    const int border = Grid->CellRect(2, 0).Right;
    // The press is right on the border of column 2, so only the hook keeps the width as it was.
    Drag(*Grid, QPoint(border, 5), QPoint(border + 30, 5));
    EXPECT_EQ(Grid->ColWidths(2), Grid->DefaultColWidth());
    // Without goColSizing the same drag in a normal grid sizes nothing either.
    Grid->SetOptions(Grid->Options() - goColSizing);
    const int border1 = Grid->CellRect(1, 0).Right;
    // Column 1 is one the hook lets through, so here the missing option alone prevents the sizing.
    Drag(*Grid, QPoint(border1, 5), QPoint(border1 + 30, 5));
    EXPECT_EQ(Grid->ColWidths(1), Grid->DefaultColWidth());
}

TEST_F(GridMouse, DraggingAHeaderCellMovesItsColumnOrRow)
{
    Grid->SetOptions(Grid->Options() + goColMoving + goRowMoving);
    // Labels each header with its starting index, so that the order after a move can be read back
    // as text.
    for (int c = 0; c < 5; ++c)
        Grid->SetCells(c, 0, QString::number(c));
    for (int r = 0; r < 5; ++r)
        Grid->SetCells(0, r, QString::number(r));
    std::vector<std::pair<int, int>> cols;
    std::vector<std::pair<int, int>> rows;
    Grid->OnColumnMoved = [&](TObject *, int f, int t) { cols.emplace_back(f, t); };
    Grid->OnRowMoved = [&](TObject *, int f, int t) { rows.emplace_back(f, t); };
    ShowFocused();
    Drag(*Grid, Middle(Grid->CellRect(1, 0)), Middle(Grid->CellRect(3, 0)));
    EXPECT_EQ(cols, (std::vector<std::pair<int, int>>{{1, 3}}));
    // Column 1 lands at index 3, and columns 2 and 3 each shift one place left.
    EXPECT_EQ(Grid->Rows(0)->ToStringList().join(u','), QStringLiteral("0,2,3,1,4"));
    Drag(*Grid, Middle(Grid->CellRect(0, 4)), Middle(Grid->CellRect(0, 2)));
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{4, 2}}));
    // Moving up works the other way: row 4 lands at index 2, and rows 2 and 3 shift down.
    EXPECT_EQ(Grid->Cols(0)->ToStringList().join(u','), QStringLiteral("0,1,4,2,3"));
    EXPECT_EQ(Grid->GridState(), gsNormal);
}

TEST_F(GridMouse, TheWheelMovesTheCurrentRowOneRowPerNotch)
{
    Grid->SetRowCount(1000);
    ShowFocused();
    Grid->SetRow(5);
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 6);
    // Two notches in one event move two rows, from 6 to 4.
    Wheel(*Grid, 240);
    EXPECT_EQ(Grid->Row(), 4);
    Wheel(*Grid, -60); // half a notch waits for the other half, scrolling nothing
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->TopRow(), 1);
    // The two halves add up to -120, a full notch, and only now does the row change.
    Wheel(*Grid, -60);
    EXPECT_EQ(Grid->Row(), 5);
    bool asked = false;
    Grid->OnMouseWheelDown = [&](TObject *, TShiftState, TPoint, bool &handled) {
        asked = true;
        // Marking the event as handled keeps the grid from moving, so the row is still 5
        // afterwards.
        handled = true;
    };
    Wheel(*Grid, -120);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Grid->Row(), 5);
    Grid->SetRow(1);
    // Row 1 is the first below the fixed row, so a notch up has nowhere to go.
    Wheel(*Grid, 120);
    EXPECT_EQ(Grid->Row(), 1);
}

} // namespace
