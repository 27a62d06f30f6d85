// Row and column operations: what moves with the rows, what stays, and what
// the change notification sees.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/core/grid_notifier.h"
#include "controls/grid/core/int_list.h"

#include "platform/grid/cell_store.h"

#include <array>
#include <map>
#include <random>

using namespace cgridtest;

namespace {

using RowOps = GridTest<TLoomStringGrid>;

// The column-1 texts of every row, top to bottom.
std::vector<QString> Column(TLoomStringGrid *g, int c = 1)
{
    // Row 0 is included, so the expected lists in the tests below begin with the header's text.
    std::vector<QString> v;
    for (int r = 0; r < g->RowCount(); ++r)
        v.push_back(g->Cells(c, r));
    return v;
}

// ---- the store's row moves against a plain model ---------------------------------------

TEST(CellStoreRows, InsertAndRemoveMoveWholeRowsWithinTheLimit)
{
    // Model: row -> text of column 0 and 3. Far rows (beyond the dense part)
    // are included by writing one row far out.
    std::mt19937 rng(7);
    TGridCellStore store;
    std::map<int, QString> model;
    // Writes to the store and the model together. Column 3 gets the same text with a mark added,
    // so a row whose columns moved by different amounts is noticed.
    auto put = [&](int r, const QString &t) {
        store.SetText(0, r, t);
        store.SetText(3, r, t + u'!');
        model[r] = t;
    };
    for (int r = 0; r < 40; ++r)
        put(r, QStringLiteral("r%1").arg(r));
    // One row far from the others. 200 steps move it by at most 5 each, so it stays between 199000
    // and 201000 and does not come near the limit.
    put(200000, QStringLiteral("far"));
    const int limit = 300000;
    // The generator starts from a constant seed, so a failing step number names the same
    // operations on the next run.
    for (int step = 0; step < 200; ++step) {
        // Positions run from 0 to 59 and counts from 1 to 5, so edits fall inside the filled rows,
        // at their end and beyond it.
        const int at = int(rng() % 60);
        const int count = 1 + int(rng() % 5);
        const bool insert = rng() % 2 == 0;
        // Built as a new map, because shifting keys in place would run into rows not yet handled:
        // with a count of 2, row 10 would overwrite row 12.
        std::map<int, QString> next;
        for (auto &[r, t] : model) {
            if (r >= limit) {
                next[r] = t;
            } else if (insert) {
                // Rows before the position stay and the others move down. A row that would land on
                // the limit or past it is dropped.
                if (r < at)
                    next[r] = t;
                else if (r + count < limit)
                    next[r + count] = t;
            } else {
                // The rows from at to at + count - 1 vanish and the later ones move up. With at =
                // 10 and count = 3, row 13 becomes row 10.
                if (r < at)
                    next[r] = t;
                else if (r >= at + count)
                    next[r - count] = t;
            }
        }
        model.swap(next);
        if (insert)
            store.InsertRows(at, count, limit);
        else
            store.RemoveRows(at, count, limit);
        // Goes through all near rows, also those missing from the model. That catches texts left
        // behind in rows that should have become empty, which a walk over the model alone would
        // not see.
        for (int r = 0; r < 70; ++r) {
            const auto it = model.find(r);
            const QString want = it == model.end() ? QString() : it->second;
            ASSERT_EQ(store.Text(0, r), want) << "step " << step << " row " << r;
            ASSERT_EQ(store.Text(3, r), want.isEmpty() ? QString() : want + u'!');
        }
        // Checks the rows outside the window above, in particular the far one.
        for (auto &[r, t] : model)
            ASSERT_EQ(store.Text(0, r), t) << "step " << step << " row " << r;
    }
}

TEST(CellStoreRows, ClearTextsEmptiesOnlyTheRectangle)
{
    TGridCellStore store;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            store.SetText(c, r, QStringLiteral("%1.%2").arg(c).arg(r));
    // The arguments are left column, top row, right column and bottom row, all inclusive: this
    // empties four cells.
    store.ClearTexts(1, 1, 2, 2);
    store.ClearTexts(3, 3, 99, 3); // to the end of the row
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            // The two cleared areas: columns 1 to 2 of rows 1 to 2, and columns 3 to 4 of row 3.
            const bool cleared = (c >= 1 && c <= 2 && r >= 1 && r <= 2) || (r == 3 && c >= 3);
            EXPECT_EQ(store.Text(c, r), cleared ? QString() : QStringLiteral("%1.%2").arg(c).arg(r)) << c << "," << r;
        }
    }
}

// ---- removal ------------------------------------------------------------------------------

TEST_F(RowOps, RemovingRowsAboveAHiddenRowLowersItsRealIndex)
{
    Fill(3, 7); // one fixed row + 6 rows
    Grid->SetFixedRows(1);
    Grid->HideRow(5);
    ASSERT_EQ(Grid->NumHiddenRows(), 1);
    // Row 2 lies above the hidden row 5, whose stored index has to drop to 4. With the old index
    // the row would come back one place too low.
    Grid->RemoveRows(2, 1);
    const auto *item = static_cast<TGridItem *>(Grid->GridItems()->Items(0));
    EXPECT_EQ(item->Idx(), 4);
    // Shown again, the row comes back between the rows it stood between.
    Grid->UnHideRow(4);
    // Just the removed "c1r2" is missing; "c1r5" stands between "c1r4" and "c1r6" again.
    EXPECT_EQ(Column(Grid), (std::vector<QString>{"c1r0", "c1r1", "c1r3", "c1r4", "c1r5", "c1r6"}));
}

// A row's text, height and modified flag are stored as separate properties, so a removal has to
// shift all of them by the same amount.
TEST_F(RowOps, RemoveRowsKeepsTextsHeightsAndFlagsTogether)
{
    struct Case
    {
        int at, count;
        std::vector<int> kept; // original rows left, in order
    };
    // The range 2, 3 takes out rows 2, 3 and 4. A count of 99 from row 4 is cut to the two rows
    // left, and counts of 0 or below remove nothing.
    const Case cases[] = {
        {1, 1, {0, 2, 3, 4, 5}}, {2, 3, {0, 1, 5}}, {5, 1, {0, 1, 2, 3, 4}},
        {4, 99, {0, 1, 2, 3}},   {0, 0, {0, 1, 2, 3, 4, 5}}, {3, -2, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &k : cases) {
        Fill(3, 6);
        Grid->SetFixedRows(1);
        for (int r = 0; r < 6; ++r) {
            // Heights from 20 to 25 differ per row, so each one identifies the row it came from.
            // The modified flag is set on odd rows.
            Grid->SetRowHeights(r, 20 + r);
            Grid->SetRowModified(r, r % 2 == 1);
        }
        Grid->RemoveRows(k.at, k.count);
        // Stops the test on a mismatch, because the loop below relies on the grid having as many
        // rows as the expected list.
        ASSERT_EQ(Grid->RowCount(), int(k.kept.size())) << k.at << "," << k.count;
        for (int i = 0; i < int(k.kept.size()); ++i) {
            const int orig = k.kept[std::size_t(i)];
            EXPECT_EQ(Grid->Cells(2, i), QStringLiteral("c2r%1").arg(orig)) << k.at << "," << k.count;
            EXPECT_EQ(Grid->RowHeights(i), 20 + orig);
            EXPECT_EQ(Grid->RowModified(i), orig % 2 == 1);
        }
        // Nothing is left behind the new end.
        for (int r = Grid->RowCount(); r < 8; ++r)
            EXPECT_TRUE(Grid->GridCells(1, r).isEmpty()) << r;
    }
}

// The current row must not point past the end after a removal, so it follows the last row upwards.
TEST_F(RowOps, RemovingTheCurrentLastRowMovesToTheNewLastRow)
{
    Fill(3, 6);
    Grid->SetFixedRows(1);
    Grid->SetRow(5);
    Grid->RemoveRows(5, 1);
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_FALSE(Grid->SelectionHidden());
    // Takes away rows 1 to 4, the last normal ones. With just the fixed row left there is no cell
    // that could be selected.
    Grid->RemoveRows(1, 4);
    EXPECT_TRUE(Grid->SelectionHidden());
}

TEST_F(RowOps, RemovalTellsTheRowsItTouchedAndLeavesTheUpdateCounter)
{
    Fill(3, 6);
    Grid->SetFixedRows(1);
    std::vector<TGridRect> seen;
    Grid->OnCellsChanged = [&](TObject *, const TGridRect &R) { seen.push_back(R); };
    // Noted before the removal: a begin without its matching end inside RemoveRows would leave the
    // counter raised, and the grid would stay locked against repainting.
    const int updates = Grid->UpdateCount();
    Grid->RemoveRows(2, 2);
    // Two rows are removed but a single notification arrives.
    ASSERT_EQ(seen.size(), 1u);
    // All three columns, from the first removed row down to 2 + 2 = 4, one row below the last
    // removed one. Rows further down have moved as well but are not named.
    EXPECT_EQ(seen[0], GridRect(0, 2, 2, 4));
    EXPECT_EQ(Grid->UpdateCount(), updates);
}

TEST_F(RowOps, RowSelectionFlagsStayWithTheirRows)
{
    Fill(3, 8);
    Grid->SetFixedRows(1);
    // The flags below are set per row in this mode, independent of the selected block.
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->SetRowSelect(6, true);
    // The flag moves with its row: from 6 to 5 here, and after two rows are inserted above it, to
    // 7.
    Grid->RemoveRows(2, 1);
    EXPECT_TRUE(Grid->RowSelect(5));
    EXPECT_FALSE(Grid->RowSelect(6));
    Grid->InsertRows(1, 2);
    EXPECT_TRUE(Grid->RowSelect(7));
    Grid->RemoveSelectedRows();
    // Index 7 holds "c1r6" at this point, so that text is gone, while the two inserted empty rows
    // stay.
    EXPECT_EQ(Column(Grid), (std::vector<QString>{"c1r0", "", "", "c1r1", "c1r3", "c1r4", "c1r5", "c1r7"}));
}

// ---- insertion ----------------------------------------------------------------------------

TEST_F(RowOps, InsertRowsMakesEmptyRowsOfDefaultHeight)
{
    Fill(3, 5);
    Grid->SetFixedRows(1);
    Grid->SetRowHeights(2, 40);
    Grid->SetRowModified(3, true);
    // Old rows 2 and 3 become rows 4 and 5, and the height of 40 and the modified flag go with
    // them.
    Grid->InsertRows(2, 2);
    EXPECT_EQ(Column(Grid), (std::vector<QString>{"c1r0", "c1r1", "", "", "c1r2", "c1r3", "c1r4"}));
    EXPECT_EQ(Grid->RowHeights(2), Grid->DefaultRowHeight());
    EXPECT_EQ(Grid->RowHeights(4), 40);
    EXPECT_TRUE(Grid->RowModified(5));
    // Row 3 is now one of the new rows and must not inherit the flag that stood at this index
    // before.
    EXPECT_FALSE(Grid->RowModified(3));
    // Appending at the end, and the rows beyond the old end come in empty.
    Grid->InsertRows(Grid->RowCount(), 1);
    EXPECT_EQ(Grid->RowCount(), 8);
    EXPECT_TRUE(Grid->Cells(1, 7).isEmpty());
}

TEST_F(RowOps, InsertionKeepsHiddenRowsInPlace)
{
    Fill(3, 6);
    Grid->SetFixedRows(1);
    Grid->HideRow(4);
    // The insertion lies above the hidden row 4, so its stored place moves to 5. Otherwise "c1r4"
    // would come back before "c1r3".
    Grid->InsertRows(2, 1);
    Grid->UnHideRowsAll();
    EXPECT_EQ(Column(Grid), (std::vector<QString>{"c1r0", "c1r1", "", "c1r2", "c1r3", "c1r4", "c1r5"}));
}

TEST_F(RowOps, AddRowStaysAboveAVisibleFooterRow)
{
    Fill(3, 5);
    Grid->SetFixedRows(1);
    Grid->SetCells(1, 4, QStringLiteral("footer"));
    Grid->FloatingFooter()->SetVisible(true);
    // The new row goes in at index 4 and pushes the footer down to 5, so the last row remains the
    // footer row.
    Grid->AddRow();
    EXPECT_EQ(Grid->RowCount(), 6);
    EXPECT_EQ(Grid->Cells(1, 5), QStringLiteral("footer"));
    EXPECT_TRUE(Grid->Cells(1, 4).isEmpty());
}

// ---- columns ------------------------------------------------------------------------------

TEST_F(RowOps, InsertAndRemoveColumnsMoveTextsAndWidths)
{
    Fill(4, 3);
    Grid->SetColWidths(2, 90);
    // Old column 1 becomes column 3, and old column 2 becomes column 4 together with its width of
    // 90.
    Grid->InsertCols(1, 2);
    EXPECT_EQ(Grid->ColCount(), 6);
    EXPECT_TRUE(Grid->Cells(1, 1).isEmpty());
    EXPECT_EQ(Grid->Cells(3, 1), QStringLiteral("c1r1"));
    EXPECT_EQ(Grid->ColWidths(4), 90);
    // Undoes the insertion exactly, so texts and widths must be back at their first places.
    Grid->RemoveCols(1, 2);
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("c2r2"));
    EXPECT_EQ(Grid->ColWidths(2), 90);
}

TEST_F(RowOps, RemoveUnSelectedColsKeepsTheSelectionAndTheFixedColumn)
{
    Fill(6, 4);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
    Grid->SelectCells(2, 1, 3, 2);
    // Columns 1, 4 and 5 go. Column 0 is not selected either but stays because it is fixed, which
    // leaves three.
    Grid->RemoveUnSelectedCols();
    ASSERT_EQ(Grid->ColCount(), 3);
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("c0r1"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("c2r1"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("c3r1"));
}

TEST_F(RowOps, ColumnByHeaderAndSwaps)
{
    Fill(4, 3);
    EXPECT_EQ(Grid->ColumnByHeader(QStringLiteral("c2r0")), 2);
    // A header that is not found gives -1, so the result has to be checked before it is used as an
    // index.
    EXPECT_EQ(Grid->ColumnByHeader(QStringLiteral("zz")), -1);
    Grid->SortSettings()->SetColumn(1);
    Grid->SetColWidths(1, 77);
    // Besides texts and widths, the sort column is carried along: it named column 1 and must
    // follow that column's content to 3.
    Grid->SwapColumns(1, 3);
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("c1r2"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("c3r2"));
    EXPECT_EQ(Grid->ColWidths(3), 77);
    EXPECT_EQ(Grid->SortSettings()->Column(), 3);
    // Rows swap their heights with their cells.
    Grid->SetRowHeights(1, 30);
    Grid->SetRowHeights(2, 50);
    Grid->SwapRows(1, 2);
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("c0r2"));
    EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("c0r1"));
    EXPECT_EQ(Grid->RowHeights(1), 50);
    EXPECT_EQ(Grid->RowHeights(2), 30);
}

// ---- merging ------------------------------------------------------------------------------

TEST_F(RowOps, MergeColumnCellsJoinsRunsOfEqualTexts)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(6);
    Grid->SetFixedRows(1);
    const char *texts[] = {"A", "A", "B", "B", "B"};
    for (int r = 1; r <= 5; ++r)
        Grid->SetCells(1, r, QString::fromLatin1(texts[r - 1]));
    Grid->MergeColumnCells(1, true);
    // A span counts the cells added to the base cell, so 1 means two rows and 2 means three; the
    // column part stays 0.
    EXPECT_EQ(Grid->CellSpan(1, 1), TPoint(0, 1));
    EXPECT_EQ(Grid->CellSpan(1, 3), TPoint(0, 2));
    // Asking for a covered cell leads back to the top cell of its run.
    EXPECT_EQ(Grid->BaseCell(1, 5), TPoint(1, 3));
    Grid->SplitColumnCells(1);
    EXPECT_FALSE(Grid->IsMergedCell(1, 4));
    EXPECT_FALSE(Grid->IsMergedCell(1, 2));
}

// Runs of equal texts along a column and along a row merge the same way; a
// sub-merge (MainMerge off) also ends a run where the neighbouring merged
// areas end.
TEST_F(RowOps, MergeRunsAlongColumnsAndRowsAlike)
{
    struct Case
    {
        bool AlongColumn;
        bool MainMerge;
        bool Neighbours; // merged areas A,A | B,B,B beside the run
        // One character per position, so equal neighbouring letters form a run.
        const char *Texts;
        // span length (cells) at each of the five positions; 0 = not merged
        std::array<int, 5> Spans;
    };
    // "ABABA" has no equal neighbours and merges nothing. The last two cases use five equal texts,
    // yet the result is split 2 and 3, because the areas beside them end there.
    const Case cases[] = {
        {true, true, false, "AABBB", {2, 0, 3, 0, 0}},
        {false, true, false, "AABBB", {2, 0, 3, 0, 0}},
        {true, true, false, "ABABA", {0, 0, 0, 0, 0}},
        {false, true, false, "ABBBB", {0, 4, 0, 0, 0}},
        {true, true, false, "xxxxx", {5, 0, 0, 0, 0}},
        {false, true, false, "xxxxx", {5, 0, 0, 0, 0}},
        {true, false, true, "xxxxx", {2, 0, 3, 0, 0}},
        {false, false, true, "xxxxx", {2, 0, 3, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.Texts) + (k.AlongColumn ? " column" : " row") + (k.MainMerge ? " main" : " sub"));
        // Merged areas are dissolved before the texts are cleared and rewritten, so no span from
        // the previous case can pass for a result of this one.
        Grid->SplitAllCells();
        Grid->SetColCount(7);
        Grid->SetRowCount(7);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(1);
        Grid->ClearNormalCells();
        // Position i (0..4) is row i + 1 of column 2, or column i + 1 of row 2.
        auto at = [&](int i) { return k.AlongColumn ? TPoint(2, i + 1) : TPoint(i + 1, 2); };
        for (int i = 0; i < 5; ++i)
            Grid->SetCells(at(i).X, at(i).Y, QString(QChar::fromLatin1(k.Texts[i])));
        if (k.Neighbours) {
            if (k.AlongColumn) {
                // The last two arguments are a width and a height, not a corner: the areas cover
                // rows 1 to 2 and rows 3 to 5 of column 1.
                Grid->MergeCells(1, 1, 1, 2);
                Grid->MergeCells(1, 3, 1, 3);
            } else {
                Grid->MergeCells(1, 1, 2, 1);
                Grid->MergeCells(3, 1, 3, 1);
            }
        }
        if (k.AlongColumn)
            Grid->MergeColumnCells(2, k.MainMerge);
        else
            Grid->MergeRowCells(2, k.MainMerge);
        for (int i = 0; i < 5; ++i) {
            const TPoint p = at(i);
            const TPoint span = Grid->CellSpan(p.X, p.Y);
            // Covered cells belong to a merged area too, so the base test is needed to report a
            // length once per run, at its first position.
            const bool base = Grid->IsMergedCell(p.X, p.Y) && Grid->IsBaseCell(p.X, p.Y);
            // The span leaves the base cell out, hence the + 1; cells that are not a base count as
            // 0.
            const int len = base ? (k.AlongColumn ? span.Y : span.X) + 1 : 0;
            EXPECT_EQ(len, k.Spans[i]) << "position " << i;
            if (base) {
                EXPECT_EQ(k.AlongColumn ? span.X : span.Y, 0) << "one cell across";
            }
        }
    }
}

TEST_F(RowOps, MergeColsJoinsTextsAndDropsTheSecondColumn)
{
    Fill(4, 3);
    Grid->SetFixedRows(1);
    // Column 2's texts are appended to column 1 with the separator between them, and then the
    // column is removed, so old column 3 is found at index 2.
    Grid->MergeCols(1, 2, QStringLiteral(" "));
    EXPECT_EQ(Grid->ColCount(), 3);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("c1r1 c2r1"));
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("c1r0")); // the fixed row keeps its header
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("c3r1"));
}

// ---- clearing, trimming, duplicates -------------------------------------------------------

class CountingGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    // Notes the argument, then runs the inherited computation, so the grid under test behaves as
    // usual.
    void CalcFooter(int ACol) override
    {
        calls.push_back(ACol);
        TLoomStringGrid::CalcFooter(ACol);
    }
    std::vector<int> calls;
};

// Keeps the rectangles it is told about in order, so a test can check both how often it was called
// and with what.
class RecordingNotifier : public TGridChangeNotifier
{
public:
    using TGridChangeNotifier::TGridChangeNotifier;
    void CellsChanged(const TGridRect &R) override { seen.push_back(R); }
    std::vector<TGridRect> seen;
};

using Notify = GridTest<CountingGrid>;

TEST_F(Notify, ClearRectReachesEveryNotifierOnceAndRecalculatesTheFooterOnce)
{
    Fill(4, 4);
    // Two notifiers, one of them registered twice: a grid that kept duplicates would tell the
    // first one about the same change two times.
    RecordingNotifier a(nullptr), b(nullptr);
    Grid->RegisterNotifier(&a);
    Grid->RegisterNotifier(&b);
    Grid->RegisterNotifier(&a); // once only
    int events = 0;
    Grid->OnCellsChanged = [&](TObject *, const TGridRect &) { ++events; };
    // Filling the grid may have asked for footer calculations already, so the record starts empty
    // right before the call under test.
    Grid->calls.clear();
    Grid->ClearRect(1, 1, 2, 2);
    EXPECT_EQ(a.seen, std::vector<TGridRect>{GridRect(1, 1, 2, 2)});
    EXPECT_EQ(b.seen, std::vector<TGridRect>{GridRect(1, 1, 2, 2)});
    EXPECT_EQ(events, 1);
    // A single call with -1 instead of one per cleared column or cell.
    EXPECT_EQ(Grid->calls, std::vector<int>{-1});
    EXPECT_TRUE(Grid->Cells(2, 2).isEmpty());
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("c3r2"));
    Grid->UnRegisterNotifier(&b);
    Grid->UnRegisterNotifier(&b); // not registered: nothing changes
    // One is left: the double registration of the first notifier added no second entry, and
    // removing the other one twice took nothing else away.
    EXPECT_EQ(Grid->NotifierCount(), 1);
}

TEST_F(Notify, ADestroyedNotifierLeavesTheGrid)
{
    Fill(3, 3);
    {
        // Lives in an inner scope, so its destructor runs while the grid still exists and has to
        // take it off the grid's list. Otherwise the ClearRect below would call into a dead
        // object.
        RecordingNotifier gone(nullptr);
        Grid->RegisterNotifier(&gone);
        EXPECT_EQ(Grid->NotifierCount(), 1);
    }
    EXPECT_EQ(Grid->NotifierCount(), 0);
    Grid->ClearRect(0, 0, 1, 1); // must not reach the destroyed one
}

TEST_F(RowOps, ClearVariantsCoverTheirAreas)
{
    struct Case
    {
        const char *name;
        std::function<void(TLoomStringGrid *)> op;
        // Says for each cell whether the operation should have emptied it, so cells outside the
        // area are checked as strictly as those inside.
        std::function<bool(int c, int r)> cleared;
    };
    // The arguments are a start and a count: ClearRows(2, 2) empties rows 2 and 3. The normal
    // variants spare row 0 and column 0, which are fixed here, while the plain ones clear fixed
    // cells too.
    const Case cases[] = {
        {"rows", [](TLoomStringGrid *g) { g->ClearRows(2, 2); }, [](int, int r) { return r == 2 || r == 3; }},
        {"cols", [](TLoomStringGrid *g) { g->ClearCols(3, 1); }, [](int c, int) { return c == 3; }},
        {"normal rows", [](TLoomStringGrid *g) { g->ClearNormalRows(1, 1); },
         [](int c, int r) { return r == 1 && c >= 1; }},
        {"normal cols", [](TLoomStringGrid *g) { g->ClearNormalCols(2, 1); },
         [](int c, int r) { return c == 2 && r >= 1; }},
        {"normal cells", [](TLoomStringGrid *g) { g->ClearNormalCells(); },
         [](int c, int r) { return c >= 1 && r >= 1; }},
        {"all", [](TLoomStringGrid *g) { g->Clear(); }, [](int, int) { return true; }},
    };
    for (const Case &k : cases) {
        // Filled again for each case, since the operation before it left empty cells.
        Fill(5, 5);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(1);
        k.op(Grid);
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r)
                EXPECT_EQ(Grid->Cells(c, r).isEmpty(), k.cleared(c, r)) << k.name << " " << c << "," << r;
    }
}

// ClearTextOnly keeps the cells' properties; with SaveHiddenCells the
// columns given are display columns, and the notification names real ones.
TEST_F(RowOps, ClearFlagsKeepPropertiesAndMapHiddenColumns)
{
    Fill(6, 4);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    // The colour serves as the property to watch, because its value is easy to tell from the
    // default.
    Grid->SetColors(2, 1, 0x00FF00);
    Grid->SetClearTextOnly(true);
    Grid->ClearRect(2, 1, 2, 1);
    EXPECT_TRUE(Grid->Cells(2, 1).isEmpty());
    EXPECT_EQ(Grid->Colors(2, 1), TColor(0x00FF00));
    Grid->SetClearTextOnly(false);
    // The text is already gone, so this second call shows that clearing without the flag also
    // resets the colour of an empty cell.
    Grid->ClearRect(2, 1, 2, 1);
    EXPECT_NE(Grid->Colors(2, 1), TColor(0x00FF00));

    Grid->HideColumn(2);
    std::vector<TGridRect> told;
    Grid->OnCellsChanged = [&told](TObject *, const TGridRect &R) { told.push_back(R); };
    Grid->SetSaveHiddenCells(true);
    // Display column 2 shows real column 3.
    Grid->ClearRect(2, 2, 2, 2);
    // AllCells counts hidden columns too, so index 3 here is the column that was shown at display
    // index 2.
    EXPECT_TRUE(Grid->AllCells(3, 2).isEmpty());
    EXPECT_EQ(Grid->AllCells(2, 2), QStringLiteral("c2r2")) << "the hidden column keeps its text";
    ASSERT_EQ(told.size(), 1u);
    // The listener gets the real column, 3, and not the 2 that was passed in.
    EXPECT_EQ(told[0].Left, 3);
    EXPECT_EQ(told[0].Right, 3);
    Grid->SetSaveHiddenCells(false);
}

TEST_F(RowOps, TrimAndDuplicates)
{
    Grid->SetColCount(2);
    Grid->SetRowCount(6);
    Grid->SetFixedRows(1);
    const char *texts[] = {"  a\t", "A", "b ", "a", "B"};
    for (int r = 1; r <= 5; ++r)
        Grid->SetCells(1, r, QString::fromLatin1(texts[r - 1]));
    // Spaces and tabs go at both ends, which turns the texts into a, A, b, a, B. Without this step
    // "  a" and "a" would not count as duplicates.
    Grid->TrimColumn(1);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("a"));
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("b"));
    // Case-sensitive: "A" and "B" stay.
    Grid->RemoveDuplicates(1, true);
    // The first of two equal texts stays: the "a" in row 4 is removed, not the one in row 1. The
    // empty string in front is the fixed row.
    EXPECT_EQ(Column(Grid), (std::vector<QString>{"", "a", "A", "b", "B"}));
    // Ignoring case, "A" repeats "a" and "B" repeats "b", so the earlier spelling of each pair
    // remains.
    Grid->RemoveDuplicates(1, false);
    EXPECT_EQ(Column(Grid), (std::vector<QString>{"", "a", "b"}));
}

} // namespace
