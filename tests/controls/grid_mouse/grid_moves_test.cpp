// Moving columns and rows of the table control and what moves with them:
// hidden columns with their widths, sort references, the current column,
// hidden-row texts, per-row flags, embedded controls, a synchronised grid;
// blocks of rows; scrolling a cell into view.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/core/control_list.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/stdctrls.h"

using namespace gridtest;

namespace {

// Checks what a move carries along by giving the grid texts that name their own origin. SetUp runs
// the base fixture first, since it needs the grid, then writes "column/row" into 8 by 10 cells, so
// "2/1" found elsewhere tells which cell it came from. The tests move, hide or scroll and then
// compare whole rows or columns read through Row and Column. Row reads in display order, Column
// takes its index as given.
class GridMoves : public GridFixture<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Grid->SetColCount(8);
        Grid->SetRowCount(10);
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 10; ++r)
                Grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
    }
    // ColCount leaves out hidden columns and RealColIndex turns a display index into the one Cells
    // takes, so a hidden column's text is missing from the list until the column is shown again.
    QStringList Row(int r) const
    {
        QStringList l;
        for (int c = 0; c < Grid->ColCount(); ++c)
            l << Grid->Cells(Grid->RealColIndex(c), r);
        return l;
    }
    // The index goes to Cells unmapped, so it matches the display position only while no column to
    // its left is hidden.
    QStringList Column(int c) const
    {
        QStringList l;
        for (int r = 0; r < Grid->RowCount(); ++r)
            l << Grid->Cells(c, r);
        return l;
    }
};

TEST_F(GridMoves, AColumnMovedAcrossAHiddenColumnLeavesItHiddenWithItsWidth)
{
    // Set before hiding, while display and real indexes still agree. The two widths differ, so a
    // mix-up between the hidden and the moved column would show.
    Grid->SetColWidths(3, 40);
    Grid->SetColWidths(2, 50);
    Grid->HideColumn(3);
    ASSERT_EQ(Grid->ColCount(), 7);
    // Display columns 0..6 show real 0 1 2 4 5 6 7.
    Grid->MoveColumn(2, 5);
    EXPECT_EQ(Row(1), (QStringList{"0/1", "1/1", "4/1", "5/1", "6/1", "2/1", "7/1"}));
    // ColWidths counts display columns here: the moved column is 5 while one column is hidden and
    // 6 once all are back.
    EXPECT_EQ(Grid->ColWidths(5), 50) << "the moved column keeps its width";
    EXPECT_EQ(Grid->NumHiddenColumns(), 1);
    Grid->UnHideColumnsAll();
    ASSERT_EQ(Grid->ColCount(), 8);
    // The hidden column comes back between its old neighbours 1 and 4, with its width.
    EXPECT_EQ(Row(1), (QStringList{"0/1", "1/1", "3/1", "4/1", "5/1", "6/1", "2/1", "7/1"}));
    EXPECT_EQ(Grid->ColWidths(2), 40);
    EXPECT_EQ(Grid->ColWidths(6), 50);
}

TEST_F(GridMoves, AColumnMovedLeftAcrossAHiddenColumn)
{
    Grid->HideColumn(3);
    Grid->MoveColumn(5, 2); // display 5 = real 6
    EXPECT_EQ(Row(1), (QStringList{"0/1", "1/1", "6/1", "2/1", "4/1", "5/1", "7/1"}));
    Grid->UnHideColumnsAll();
    // The moved column lands before 2, so the hidden one stays between 2 and 4, now at index 4
    // instead of 3.
    EXPECT_EQ(Row(1), (QStringList{"0/1", "1/1", "6/1", "2/1", "3/1", "4/1", "5/1", "7/1"}));
}

TEST_F(GridMoves, SortReferencesAndTheCurrentColumnStayOnTheirColumns)
{
    struct Case
    {
        int from, to, sortCol, expected;
    };
    // In turn: a column inside the range shifts left (5 to 4), the moved column goes to its
    // target, a leftward move pushes its target right (2 to 3), and a column outside the range
    // keeps its index.
    for (const Case &k : {Case{2, 5, 5, 4}, Case{2, 5, 2, 5}, Case{5, 2, 2, 3}, Case{2, 5, 1, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1->%2 sort %3").arg(k.from).arg(k.to).arg(k.sortCol).toStdString());
        Grid->SortSettings()->SetColumn(k.sortCol);
        Grid->MoveColumn(k.from, k.to);
        EXPECT_EQ(Grid->SortSettings()->Column(), k.expected);
        // Moving back restores the numbering, so the next case starts from the original order.
        Grid->MoveColumn(k.to, k.from);
    }
    Grid->SortIndexes()->Clear();
    // The top bit marks descending order and the low bits hold the column, so a move has to
    // renumber 3 to 1 without touching that bit.
    Grid->SortIndexes()->Add(int(0x80000000u | 3u));
    Grid->MoveColumn(3, 1);
    EXPECT_EQ(Grid->SortIndexes()->Items(0), int(0x80000000u | 1u)) << "the descending bit stays";

    Grid->SetCol(4);
    Grid->MoveColumn(2, 4);
    // The current column 4 was not moved itself, but taking column 2 out from before it shifts it
    // to 3.
    EXPECT_EQ(Grid->Col(), 3);
}

TEST_F(GridMoves, ColumnOrderIsRecordedBeforeTheFirstMoveAndRestores)
{
    Grid->MoveColumn(1, 6);
    Grid->MoveColumn(2, 4);
    // The two moves leave the order 0 2 4 5 3 6 1 7. Nothing was called to save the order
    // beforehand, so the reset depends on what the first move recorded.
    Grid->ResetColumnOrder();
    EXPECT_EQ(Row(1), (QStringList{"0/1", "1/1", "2/1", "3/1", "4/1", "5/1", "6/1", "7/1"}));
}

TEST_F(GridMoves, HiddenRowsKeepTheirTextsOnTheirColumns)
{
    Grid->HideRow(4);
    // Row 4 is out of the shown rows during the move, so its stored texts must be reordered as
    // well, or they would return under the wrong columns.
    Grid->MoveColumn(1, 3);
    Grid->UnHideRowsAll();
    EXPECT_EQ(Row(4), (QStringList{"0/4", "2/4", "3/4", "1/4", "4/4", "5/4", "6/4", "7/4"}));
}

TEST_F(GridMoves, RowsMoveWithTheirFlagsAndTheEventComesOnce)
{
    std::vector<QString> moved;
    Grid->OnRowMoved = [&](TObject *, int f, int t) {
        // The text is read inside the handler, so "1/2" at the target shows that the cells had
        // already moved when the event came.
        moved.push_back(QStringLiteral("%1->%2 %3").arg(f).arg(t).arg(Grid->Cells(1, t)));
    };
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->SetRowSelect(2, true);
    Grid->SetRowHeights(2, 40);
    Grid->MoveRow(2, 6);
    EXPECT_EQ(Column(1).mid(1, 6), (QStringList{"1/1", "1/3", "1/4", "1/5", "1/6", "1/2"}));
    EXPECT_EQ(moved, std::vector<QString>{QStringLiteral("2->6 1/2")}) << "once, after the cells moved";
    EXPECT_TRUE(Grid->RowSelect(6));
    EXPECT_FALSE(Grid->RowSelect(2));
    EXPECT_EQ(Grid->RowHeights(6), 40);

    // The fixed footer row stays last.
    Grid->FloatingFooter()->SetVisible(true);
    Grid->MoveRow(3, 9);
    EXPECT_EQ(Grid->Cells(1, 9), QStringLiteral("1/9"));
    // The move onto the footer row raises no event either; the one entry is from the first move.
    EXPECT_EQ(moved.size(), 1u);
}

TEST_F(GridMoves, EmbeddedControlsStayInTheirCells)
{
    auto *a = new TEdit(Form);
    auto *b = new TEdit(Form);
    Grid->SetCellControls(2, 1, a);
    Grid->SetCellControls(2, 3, b);
    Grid->MoveRow(1, 4);
    TControlList *list = Grid->ControlList();
    ASSERT_EQ(list->Count(), 2);
    // The list keeps the order of adding. The first control rides with row 1 to row 4, while the
    // second, in row 3, slips up to 2 as the row above it leaves.
    EXPECT_EQ(list->Control(0)->FY, 4);
    EXPECT_EQ(list->Control(1)->FY, 2);
    Grid->MoveColumn(2, 5);
    EXPECT_EQ(list->Control(0)->FX, 5);
    EXPECT_EQ(Grid->CellControls(5, 4), a);
}

TEST_F(GridMoves, BlocksOfRows)
{
    struct Case
    {
        // A target outside the block names the row, in the old numbering, before which the block
        // goes: 2, 8, 3 puts it before old row 8, starting at 8 - 3 = 5. A target inside the block
        // is where its first row lands: 3, 4, 2 starts at row 4.
        int from, to, count;
        QStringList expected; // column 1, rows 0..9, as the former row numbers
    };
    const std::vector<Case> cases{
        {2, 8, 3, {"0", "1", "5", "6", "7", "2", "3", "4", "8", "9"}},
        {5, 1, 2, {"0", "5", "6", "1", "2", "3", "4", "7", "8", "9"}},
        {3, 4, 2, {"0", "1", "2", "5", "3", "4", "6", "7", "8", "9"}},
        {2, 6, 3, {"0", "1", "5", "2", "3", "4", "6", "7", "8", "9"}},
        // A target right behind the block is where the block already is.
        {2, 5, 3, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {4, 1, 0, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QStringLiteral("MoveRows(%1, %2, %3)").arg(k.from).arg(k.to).arg(k.count).toStdString());
        // Renumbered for each case, as the expected lists count from an unmoved grid.
        for (int r = 0; r < 10; ++r)
            Grid->SetCells(1, r, QString::number(r));
        Grid->MoveRows(k.from, k.to, k.count);
        EXPECT_EQ(Column(1), k.expected);
    }
}

TEST_F(GridMoves, ASynchronisedGridMovesOnceAndDoesNotEchoBack)
{
    auto *other = new TLoomStringGrid(Form);
    other->SetParent(Form);
    other->SetColCount(8);
    other->SetRowCount(3);
    for (int c = 0; c < 8; ++c)
        other->SetCells(c, 1, QString::number(c));
    Grid->SyncGrid()->SetGrid(other);
    Grid->SyncGrid()->SetMoveColumn(true);
    // The grids point at each other, so without a guard the move would come back. A second 1 to 3
    // would leave 0 3 1 2 in place of 0 2 3 1, which the checks below tell apart.
    other->SyncGrid()->SetGrid(Grid);
    other->SyncGrid()->SetMoveColumn(true);
    Grid->MoveColumn(1, 3);
    EXPECT_EQ(Row(1).mid(0, 4), (QStringList{"0/1", "2/1", "3/1", "1/1"}));
    EXPECT_EQ(other->Cells(3, 1), QStringLiteral("1"));
    EXPECT_EQ(other->Cells(1, 1), QStringLiteral("2"));
}

TEST_F(GridMoves, ScrollInView)
{
    Grid->SetRowCount(200);
    const int visible = Grid->VisibleRowCount();
    // Makes sure row 100 starts out of view; otherwise the call would have no reason to scroll.
    ASSERT_LT(visible, 100);
    Grid->ScrollInView(1, 100);
    EXPECT_EQ(Grid->Row(), 100);
    EXPECT_EQ(Grid->TopRow(), 100 - visible / 2) << "a far cell ends up about in the middle";
    const int top = Grid->TopRow();
    Grid->ScrollInView(1, top + 1);
    EXPECT_EQ(Grid->TopRow(), top) << "a shown cell moves nothing";
    // The current row stays as well, although the call named row top + 1.
    EXPECT_EQ(Grid->Row(), 100);
    // Rows end at 199 and columns at 7, so each call has one index out of range. Row 5 in the
    // second is valid and far from the view, yet the bad column alone stops it.
    Grid->ScrollInView(1, 200);
    Grid->ScrollInView(9, 5);
    EXPECT_EQ(Grid->Row(), 100) << "cells beyond the grid do nothing";
    EXPECT_EQ(Grid->TopRow(), top);
}

} // namespace
