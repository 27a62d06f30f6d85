// The table control reached through the platform grid's own pointers and
// slots: cell rules, counts and the current cell hold through a base pointer,
// and the platform's painting, editor and column moves land in real columns
// while columns are hidden.

#include "grid_fixture.h"

#include <QApplication>
#include <set>

using namespace cgridtest;

namespace {

using ThroughBase = GridTest<TLoomStringGrid>;
using ColumnsThroughBase = GridTest<TLoomColumnGrid>;

TEST_F(ThroughBase, CellsThroughTheStringGridFollowTheMergeAndTheHooks)
{
    Fill(5, 5);
    Grid->MergeCells(1, 1, 2, 2);
    TStringGrid *base = Grid;
    base->SetCells(2, 2, QStringLiteral("area"));
    EXPECT_EQ(Grid->GridCells(1, 1), QStringLiteral("area"));
    EXPECT_EQ(Grid->GridCells(2, 2), QStringLiteral("c2r2"));
    EXPECT_EQ(base->Cells(2, 1), QStringLiteral("area"));
}

TEST_F(ThroughBase, CountsAndCurrentCellThroughTheBaseGridReachTheTableControl)
{
    Fill(4, 4);
    TCustomGrid *base = Grid;
    base->SetRowCount(30);
    EXPECT_EQ(Grid->MaxRowCount(), 30);
    base->SetColCount(12);
    EXPECT_EQ(Grid->MaxColCount(), 12);
    std::vector<std::pair<int, int>> seen;
    Grid->OnRowUpdate = [&](TObject *, int o, int n) { seen.emplace_back(o, n); };
    base->SetRow(7);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().second, 7);
}

TEST_F(ColumnsThroughBase, ColumnCountThroughTheBaseGridKeepsTheColumnItems)
{
    TCustomGrid *base = Grid;
    base->SetColCount(9);
    EXPECT_EQ(Grid->Columns()->Count(), 9);
}

TEST_F(ThroughBase, MovingAColumnRightOfAHiddenOneMovesItsRealColumn)
{
    Fill(6, 3);
    Grid->HideColumn(1);
    Grid->MoveColumn(2, 4); // display 2..4 show real 3..5
    QStringList row;
    for (int c = 0; c < Grid->TotalColCount(); ++c)
        row << Grid->Cells(c, 1);
    EXPECT_EQ(row.join(','), QStringLiteral("c0r1,c1r1,c2r1,c4r1,c5r1,c3r1"));
    Grid->UnHideColumn(1);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("c1r1"));
}

TEST_F(ThroughBase, TheEditorTextGoesToTheRealColumn)
{
    Fill(6, 4);
    Grid->HideColumn(1);
    Grid->TCustomGrid::FocusCell(2, 2, true); // display 2 is real 3
    Grid->SetCurrentCellText(QStringLiteral("typed"));
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("typed"));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("c2r2"));
}

TEST_F(ThroughBase, AWriteRepaintsWhereTheRealColumnShows)
{
    Fill(6, 4);
    Grid->HideColumn(1);
    Form->Show();
    QApplication::processEvents();
    std::set<std::pair<int, int>> drawn;
    Grid->OnDrawCell = [&](TObject *, int c, int r, const TRect &, TGridDrawState) { drawn.insert({c, r}); };
    Grid->SetCells(3, 2, QStringLiteral("x")); // real 3 shows at display 2
    QApplication::processEvents();
    EXPECT_TRUE(drawn.count({2, 2}));
    EXPECT_FALSE(drawn.count({3, 2}));
}

TEST_F(ThroughBase, RecordsBeyondEveryRememberedCountDieWithTheGrid)
{
    // Under the leak checker: loading resets the remembered row count, so a
    // record below an earlier, larger count is found only in the store itself.
    Fill(4, 50);
    Grid->SetColors(2, 40, clRed);
    Grid->SetRowCount(10);
    Grid->Loaded();
    EXPECT_EQ(Grid->MaxRowCount(), 10);
}

} // namespace
