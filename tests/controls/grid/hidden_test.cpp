// Hidden columns and rows: the two index spaces and what travels with them.

#include "grid_fixture.h"

#include "controls/grid/core/int_list.h"

using namespace cgridtest;

namespace {

using Hidden = GridTest<TLoomStringGrid>;

TEST_F(Hidden, AHiddenColumnKeepsItsCellsBeyondTheVisibleRange)
{
    Fill(5, 3);
    Grid->HideColumn(2);
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(Grid->TotalColCount(), 5);
    EXPECT_EQ(Grid->NumHiddenColumns(), 1);
    EXPECT_TRUE(Grid->IsHiddenColumn(2));
    // Cells takes a real column even while columns are hidden: read as a display column, 2 would
    // give "c3r1" here.
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("c2r1"));
    Grid->SetCells(2, 1, QStringLiteral("still writable"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("still writable"));
}

TEST_F(Hidden, ColumnMappings)
{
    Fill(6, 2);
    Grid->HideColumn(2);
    struct Case
    {
        int real, displ;
    };
    // A hidden column gets the display index of the next visible one, so real 2 and real 3 both
    // give 2; the way back from display 2 leads to 3.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{5, 4}})
        EXPECT_EQ(Grid->DisplColIndex(c.real), c.displ) << c.real;
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}})
        EXPECT_EQ(Grid->RealColIndex(c.displ), c.real) << c.displ;
    // Index 512 maps to itself both ways although column 2 is hidden: the shift by one stops
    // before it.
    EXPECT_EQ(Grid->RealColIndex(512), 512);
    EXPECT_EQ(Grid->DisplColIndex(512), 512);
    EXPECT_FALSE(Grid->IsHiddenColumn(512));
    EXPECT_FALSE(Grid->IsHiddenColumn(600));
    // A display column past every hideable one maps past the range, never onto column 0.
    EXPECT_EQ(Grid->RealColIndex(511), 512);
}

TEST_F(Hidden, ColumnMappingsRoundTripAcrossTheHideableEdge)
{
    Grid->SetColCount(600);
    Grid->SetRowCount(2);
    for (int c : {0, 2, 7})
        Grid->HideColumn(c);
    EXPECT_EQ(Grid->NumHiddenColumns(), 3);
    int shown = 0;
    for (int c = 0; c < 600; ++c) {
        // A hidden column shares its display index with a visible neighbour, so the round trip
        // would not return to it.
        if (Grid->IsHiddenColumn(c))
            continue;
        ++shown;
        ASSERT_EQ(Grid->RealColIndex(Grid->DisplColIndex(c)), c) << "column " << c;
    }
    EXPECT_EQ(shown, 597);
    // With 0, 2 and 7 hidden the visible columns start 1, 3, 4, 5, 6, 8, so display 4 is real 6
    // and display 5 steps over 7 to real 8.
    EXPECT_EQ(Grid->RealColIndex(0), 1);
    EXPECT_EQ(Grid->RealColIndex(4), 6);
    EXPECT_EQ(Grid->RealColIndex(5), 8);
}

TEST_F(Hidden, HideAndShowRestoreTheWidths)
{
    Fill(5, 2);
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidths(c, 30 + 10 * c);
    Grid->HideColumns(1, 2);
    EXPECT_EQ(Grid->ColCount(), 3);
    EXPECT_EQ(Grid->ColWidths(1), 60); // real column 3 now shows at display 1
    // AllColWidths goes by real index and still reaches the hidden column: 30 + 10 * 2 = 50.
    EXPECT_EQ(Grid->AllColWidths(2), 50);
    Grid->UnHideColumns(1, 2);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(Grid->ColWidths(c), 30 + 10 * c) << c;
}

TEST_F(Hidden, TheLastColumnNeverHides)
{
    Grid->SetColCount(1);
    Grid->HideColumn(0);
    EXPECT_EQ(Grid->ColCount(), 1);
    EXPECT_EQ(Grid->NumHiddenColumns(), 0);
    Grid->HideColumn(700); // beyond the flag table: ignored, no out-of-range access
    EXPECT_EQ(Grid->NumHiddenColumns(), 0);
}

TEST_F(Hidden, RowMappings)
{
    Fill(3, 10);
    Grid->HideRows(3, 4);
    EXPECT_EQ(Grid->RowCount(), 8);
    EXPECT_EQ(Grid->NumHiddenRows(), 2);
    EXPECT_EQ(Grid->TotalRowCount(), 10);
    // Two hidden rows lie before real row 5, so it shows at 5 - 2 = 3; hidden row 3 gives the same
    // index.
    EXPECT_EQ(Grid->DisplRowIndex(5), 3);
    EXPECT_EQ(Grid->DisplRowIndex(3), 3);
    EXPECT_EQ(Grid->RealRowIndex(3), 5);
    EXPECT_EQ(Grid->RealRowIndex(-1), -1);
    // Unlike its column, the row given to Cells is a display index: 3 reads real row 5.
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("c1r5"));
}

TEST_F(Hidden, HidingARangeSkipsRowsAlreadyHiddenAndKeepsTheStoreInOrder)
{
    Fill(3, 10);
    Grid->SetRowHeights(3, 31);
    Grid->HideRow(4);
    Grid->HideRows(2, 6);
    EXPECT_EQ(Grid->RowCount(), 5);
    ASSERT_EQ(Grid->NumHiddenRows(), 5);
    const int expected[] = {2, 3, 4, 5, 6};
    // Row 4 was hidden first yet stands third: the store is ordered by real row, not by the time
    // of hiding.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<TGridItem *>(Grid->GridItems()->Items(i))->Idx(), expected[i]);
    EXPECT_EQ(static_cast<TGridItem *>(Grid->GridItems()->Items(1))->Height(), 31);
    Grid->UnHideRowsAll();
    EXPECT_EQ(Grid->RowCount(), 10);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(Grid->Cells(1, r), QStringLiteral("c1r%1").arg(r)) << r;
    EXPECT_EQ(Grid->RowHeights(3), 31);
}

TEST_F(Hidden, RowsComeBackAroundAVisibleRowWithHiddenColumnCells)
{
    Fill(4, 10);
    Grid->HideColumn(3);
    Grid->HideRows(2, 3);
    Grid->HideRows(5, 6);
    // The range starts at hidden row 2 and passes over row 4, which was visible all along.
    Grid->UnHideRows(2, 6);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(Grid->Cells(1, r), QStringLiteral("c1r%1").arg(r)) << r;
        EXPECT_EQ(Grid->Cells(3, r), QStringLiteral("c3r%1").arg(r)) << r;
    }
}

TEST_F(Hidden, ShowingStartsOnlyAtAHiddenFirstRow)
{
    Fill(3, 10);
    Grid->HideRows(6, 9);
    // Row 5 is visible, so the call shows nothing and rows 6 to 9 stay hidden, though they lie in
    // the range.
    Grid->UnHideRows(5, 9);
    EXPECT_EQ(Grid->NumHiddenRows(), 4);
}

TEST_F(Hidden, UndoingAListLevelKeepsRowsHiddenByOtherMeans)
{
    Fill(3, 10);
    Grid->HideRow(8);
    TIntList list(0, 0);
    list.Add(2);
    list.Add(4);
    Grid->HideRowList(list);
    EXPECT_EQ(Grid->RowCount(), 7);
    Grid->UnHideRowList();
    // Row 8, hidden before the level, stays in the store with its cells.
    EXPECT_EQ(Grid->NumHiddenRows(), 1);
    EXPECT_TRUE(Grid->IsHiddenRow(8));
    // AllCells takes the real row. Cells(1, 8) would read row 9 here, since hidden row 8 moves it
    // up to display 8.
    EXPECT_EQ(Grid->AllCells(1, 8), QStringLiteral("c1r8"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("c1r2"));
    EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("c1r4"));
}

} // namespace
