// Every public operation of this group, called with indexes and counts that
// are negative, past the end or near the int limits: it either does nothing
// (the span clipped away), clips, or raises the grid's error; it never writes
// outside the grid. Run under AddressSanitizer, a stray store access fails.

#include "controls/grid/grid_fixture.h"

#include <climits>

using namespace cgridtest;

namespace {

using BadIndex = GridTest<TLoomStringGrid>;

using Op = std::function<void(TLoomStringGrid *, int a, int b)>;

// A label with the call it stands for. The label feeds the failure messages, so a broken
// combination can be read off the test output without a debugger.
struct Named
{
    const char *name;
    // Takes two ints whatever the operation needs: the lambdas spread them over indexes, counts
    // and rectangle corners, and those with a single index leave the second unnamed.
    Op op;
};

// Several operations appear twice so that the bad values reach different parameters. ClearRect(a,
// a, b, b) spans a block and ClearRect(a, b, a, b) a single cell. ColorRect(a, b, b, a) is
// inverted on one axis whenever a and b differ. The forms made by SelectionToForm belong to the
// caller, hence the delete.
const Named Ops[] = {
    {"RemoveRows", [](TLoomStringGrid *g, int a, int b) { g->RemoveRows(a, b); }},
    {"RemoveRowsInternal", [](TLoomStringGrid *g, int a, int b) { g->RemoveRowsInternal(a, b); }},
    {"InsertRows", [](TLoomStringGrid *g, int a, int b) { g->InsertRows(a, b); }},
    {"RemoveCols", [](TLoomStringGrid *g, int a, int b) { g->RemoveCols(a, b); }},
    {"InsertCols", [](TLoomStringGrid *g, int a, int b) { g->InsertCols(a, b); }},
    {"ClearRect", [](TLoomStringGrid *g, int a, int b) { g->ClearRect(a, a, b, b); }},
    {"ClearRect2", [](TLoomStringGrid *g, int a, int b) { g->ClearRect(a, b, a, b); }},
    {"ClearRows", [](TLoomStringGrid *g, int a, int b) { g->ClearRows(a, b); }},
    {"ClearCols", [](TLoomStringGrid *g, int a, int b) { g->ClearCols(a, b); }},
    {"ClearNormalRows", [](TLoomStringGrid *g, int a, int b) { g->ClearNormalRows(a, b); }},
    {"ClearNormalCols", [](TLoomStringGrid *g, int a, int b) { g->ClearNormalCols(a, b); }},
    {"TrimRect", [](TLoomStringGrid *g, int a, int b) { g->TrimRect(a, a, b, b); }},
    {"TrimColumn", [](TLoomStringGrid *g, int a, int) { g->TrimColumn(a); }},
    {"TrimRow", [](TLoomStringGrid *g, int a, int) { g->TrimRow(a); }},
    {"ColorRect", [](TLoomStringGrid *g, int a, int b) { g->ColorRect(a, b, b, a, 0xFF); }},
    {"RemoveDuplicates", [](TLoomStringGrid *g, int a, int) { g->RemoveDuplicates(a, false); }},
    {"MergeColumnCells", [](TLoomStringGrid *g, int a, int) { g->MergeColumnCells(a, true); }},
    {"MergeRowCells", [](TLoomStringGrid *g, int a, int) { g->MergeRowCells(a, true); }},
    {"SplitColumnCells", [](TLoomStringGrid *g, int a, int) { g->SplitColumnCells(a); }},
    {"SplitRowCells", [](TLoomStringGrid *g, int a, int) { g->SplitRowCells(a); }},
    {"MergeCols", [](TLoomStringGrid *g, int a, int b) { g->MergeCols(a, b, QStringLiteral(",")); }},
    {"SwapColumns", [](TLoomStringGrid *g, int a, int b) { g->SwapColumns(a, b); }},
    {"SwapRows", [](TLoomStringGrid *g, int a, int b) { g->SwapRows(a, b); }},
    {"ColumnAtPosition", [](TLoomStringGrid *g, int a, int) { g->ColumnAtPosition(a); }},
    {"IsWideCell", [](TLoomStringGrid *g, int a, int b) { g->IsWideCell(a, b); }},
    {"SelectCells", [](TLoomStringGrid *g, int a, int b) { g->SelectCells(a, b, b, a); }},
    {"ColumnSum", [](TLoomStringGrid *g, int a, int b) { g->ColumnSum(a, a, b); }},
    {"ColumnSum2", [](TLoomStringGrid *g, int a, int b) { g->ColumnSum(1, a, b); }},
    {"ColumnAvg", [](TLoomStringGrid *g, int a, int b) { g->ColumnAvg(1, a, b); }},
    {"ColumnMin", [](TLoomStringGrid *g, int a, int b) { g->ColumnMin(1, a, b); }},
    {"ColumnMax", [](TLoomStringGrid *g, int a, int b) { g->ColumnMax(b, a, b); }},
    {"ColumnStdDev", [](TLoomStringGrid *g, int a, int b) { g->ColumnStdDev(1, a, b); }},
    {"ColumnDistinct", [](TLoomStringGrid *g, int a, int b) { g->ColumnDistinct(1, a, b); }},
    {"RowSum", [](TLoomStringGrid *g, int a, int b) { g->RowSum(a, a, b); }},
    {"RowSum2", [](TLoomStringGrid *g, int a, int b) { g->RowSum(1, a, b); }},
    {"RowAvg", [](TLoomStringGrid *g, int a, int b) { g->RowAvg(1, a, b); }},
    {"RowMin", [](TLoomStringGrid *g, int a, int b) { g->RowMin(1, a, b); }},
    {"RowMax", [](TLoomStringGrid *g, int a, int b) { g->RowMax(1, b, a); }},
    {"AutoNumberCol", [](TLoomStringGrid *g, int a, int) { g->AutoNumberCol(a); }},
    {"AutoNumberRow", [](TLoomStringGrid *g, int a, int) { g->AutoNumberRow(a); }},
    {"AutoSizeCol", [](TLoomStringGrid *g, int a, int b) { g->AutoSizeCol(a, b); }},
    {"AutoSizeRow", [](TLoomStringGrid *g, int a, int b) { g->AutoSizeRow(a, b); }},
    {"SetRowHeightForLines", [](TLoomStringGrid *g, int a, int b) { g->SetRowHeightForLines(a, b, 0); }},
    {"SetColumnCalc", [](TLoomStringGrid *g, int a, int) { g->SetColumnCalc(a, acSUM); }},
    {"CalcFooter", [](TLoomStringGrid *g, int a, int) { g->CalcFooter(a); }},
    {"GetSelectedCell", [](TLoomStringGrid *g, int a, int) { g->GetSelectedCell(a); }},
    {"SetSelectedCells", [](TLoomStringGrid *g, int a, int b) { g->SetSelectedCells(a, b, true); }},
    {"GetSelectedCells", [](TLoomStringGrid *g, int a, int b) { g->GetSelectedCells(a, b); }},
    {"GetSelectedRow", [](TLoomStringGrid *g, int a, int) { g->GetSelectedRow(a); }},
    {"GetHiddenRowStrings", [](TLoomStringGrid *g, int a, int) { g->GetHiddenRowStrings(a); }},
    {"RemoveCheckedRows", [](TLoomStringGrid *g, int a, int b) { g->RemoveCheckedRows(a, b > 0); }},
    {"SelectionToForm", [](TLoomStringGrid *g, int a, int b) { delete g->SelectionToForm(GridRect(a, b, b, a)); }},
    {"SelectionToForm2", [](TLoomStringGrid *g, int a, int b) { delete g->SelectionToForm(GridRect(1, 1, a, b)); }},
    {"InSizingZone", [](TLoomStringGrid *g, int a, int b) { g->InSizingZone(a, b); }},
    {"GetWideCells", [](TLoomStringGrid *g, int a, int b) { (void)g->GetWideCells(a, b); }},
    {"SetWideCells", [](TLoomStringGrid *g, int a, int b) { g->SetWideCells(a, b, QStringLiteral("w")); }},
};

// Chosen around the 5 x 6 grid filled below: 5 is the first column past the end but still the last
// row, 6 is the first row past the end, and 7 is past both. The int limits make sums such as index
// + count overflow if they are formed unchecked.
const int Bad[] = {-1, 0, 5, 6, 7, 65536, INT_MAX, INT_MIN};

// Runs the full cross product: eight values for a times eight for b give 64 calls per operation,
// among them equal pairs and inverted ranges such as a = 7, b = 0.
TEST_F(BadIndex, EveryOperationClipsOrRaisesAndNeverWritesOutsideTheGrid)
{
    for (const Named &n : Ops) {
        for (int a : Bad) {
            for (int b : Bad) {
                // Rebuilt for every pair, because the previous operation may have changed the
                // size, the texts or the merges.
                Fill(5, 6);
                Grid->SetFixedRows(1);
                Grid->SetFixedCols(1);
                // One value of a in eight runs with the footer row shown. With a == 5 and six
                // rows, a used as a row index then names the footer row itself. The other passes
                // switch it off again.
                Grid->FloatingFooter()->SetVisible(a == 5);
                // Just the grid's own two error types count as a refusal. Any other exception
                // leaves the test body and fails the test.
                try {
                    // Results are dropped: the checks below look at the state the call leaves
                    // behind, not at what it returns.
                    n.op(Grid, a, b);
                } catch (const ELoomGridError &) {
                } catch (const EInvalidGridOperation &) {
                }
                // The grid stays sane and nothing lies beyond its end.
                ASSERT_GE(Grid->RowCount(), 1) << n.name << " " << a << " " << b;
                // An operation that removes rows or columns must leave at least one of them, even
                // when asked to take all.
                ASSERT_GE(Grid->ColCount(), 1) << n.name;
                // The largest insertion that may succeed adds 65536 rows to the 6 filled ones,
                // which gives 65542. A count of INT_MAX has to raise instead of growing the grid.
                ASSERT_LE(Grid->RowCount(), 6 + 65536) << n.name << " " << a << " " << b;
                // Reads the strip below the last row, two columns wider than the grid. With 5
                // columns in total and 6 rows, these are columns 0 to 6 of rows 6 to 8.
                for (int c = 0; c < Grid->TotalColCount() + 2; ++c)
                    for (int r = Grid->RowCount(); r < Grid->RowCount() + 3; ++r)
                        ASSERT_TRUE(Grid->GridCells(c, r).isEmpty()) << n.name << " " << a << " " << b;
                // Reads the strip to the right of the last column over all rows, so a text written
                // past the end of a row shows up as well.
                for (int c = Grid->TotalColCount(); c < Grid->TotalColCount() + 3; ++c)
                    for (int r = 0; r < Grid->RowCount(); ++r)
                        ASSERT_TRUE(Grid->GridCells(c, r).isEmpty()) << n.name << " " << a << " " << b;
                // Emptied while the grid still has its full size, then shrunk, so that texts from
                // this pass cannot turn up in the next one when Fill enlarges the grid again.
                Grid->Clear();
                Grid->SetRowCount(1);
                Grid->SetColCount(1);
            }
        }
    }
}

TEST_F(BadIndex, CountsBeyondTheLimitsRaise)
{
    // With three rows, a count of INT_MAX cannot be added to the row count without overflowing an
    // int, so the limit has to be tested before the sum is used.
    Fill(3, 3);
    EXPECT_THROW(Grid->InsertRows(1, INT_MAX), ELoomGridError);
    EXPECT_THROW(Grid->InsertCols(1, INT_MAX), ELoomGridError);
    // Both counts are read after the two refused calls: an insertion that raised halfway through
    // its resize would show here.
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->ColCount(), 3);
    // Removal clips: all rows past 1 go, the grid keeps its first row.
    Grid->RemoveRows(1, INT_MAX);
    // The end of the range, 1 + INT_MAX, overflows as well, but here the count is cut to the two
    // rows that exist, 1 and 2.
    EXPECT_EQ(Grid->RowCount(), 1);
    // The last column of the kept row is read, which shows that the removal cut no columns and
    // left the first row's texts in place.
    EXPECT_EQ(Grid->Cells(2, 0), QStringLiteral("c2r0"));
}

} // namespace
