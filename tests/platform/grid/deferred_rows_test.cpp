// Rows whose texts a string grid writes from a source when first needed:
// whatever reads, writes or moves cells must see exactly what a grid that
// wrote every row at once shows, and the writes from the source are no
// change of the cells.

#include "grid_test_util.h"

#include "platform/rtl/stringlist.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace gridtest;

namespace {

// Row 0 holds the headings and rows 1 to 59 come from the source. The operations below name fixed
// rows up to 52, so a smaller count would put some of them outside the grid.
constexpr int kRows = 60;
constexpr int kCols = 3;

// The text names its own cell, so one that lands in the wrong place shows up in a comparison:
// column 2 of row 44 gives "r44c2".
QString SourceText(int col, int row) { return QStringLiteral("r%1c%2").arg(row).arg(col); }

// A string grid with its store's row operations reachable, filled from the
// source either at once or on demand.
class TDeferringGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
    using TStringGrid::SetEditText;
    using TStringGrid::StoreClearRow;
    using TStringGrid::StoreClearTexts;
    using TStringGrid::StoreCellQuiet;
    using TStringGrid::StoreDeferRows;
    using TStringGrid::StoreDeferredRows;
    using TStringGrid::StoredRow;
    using TStringGrid::StoreForgetDeferred;
    using TStringGrid::StoreInsertRows;
    using TStringGrid::StorePermuteRows;
    using TStringGrid::StorePutRow;
    using TStringGrid::StoreRemoveCells;
    using TStringGrid::StoreRemoveRows;
    using TStringGrid::StoreReturnRows;
    using TStringGrid::StoreSettleSome;
    using TStringGrid::StoreSwapRows;
    using TStringGrid::StoreTakeBlockRow;
    using TStringGrid::StoreTakeRow;
    using TStringGrid::StoreTakeRows;

    void WriteRow(int row)
    {
        // Noted before the texts are stored, so Filled shows the order in which the source was
        // called.
        Filled.push_back(row);
        // The views only point into these strings, so the strings must live until the store call
        // below has returned.
        QString texts[kCols];
        QStringView views[kCols];
        for (int c = 0; c < kCols; ++c) {
            texts[c] = SourceText(c, row);
            views[c] = texts[c];
        }
        StoreCellsQuiet(0, row, views, kCols);
    }
    // Row 0 written, rows 1 .. kRows - 1 from the source now or later.
    void Load(bool deferred)
    {
        // The size comes first, because the deferral below spans rows up to kRows - 1.
        SetColCount(kCols);
        SetRowCount(kRows);
        for (int c = 0; c < kCols; ++c)
            SetCells(c, 0, QStringLiteral("head%1").arg(c));
        if (deferred) {
            // The arguments are the first row and a count, so 1 and 59 cover rows 1 to 59. The
            // source holds a pointer to this grid and may run during any later access to a waiting
            // row.
            StoreDeferRows(1, kRows - 1, [this](int row) { WriteRow(row); });
        } else {
            for (int r = 1; r < kRows; ++r)
                WriteRow(r);
        }
        // Loading at once has listed rows 1 to 59 by now; clearing makes Filled show only what is
        // written after Load.
        Filled.clear();
    }
    std::vector<int> Filled;
};

// Every cell of the grid's span and a little past it, read through Cells.
std::vector<QString> AllTexts(const TDeferringGrid &g)
{
    // Reading makes a deferring grid write its waiting rows, even through a const reference, so
    // this must run after the operation under test and not before it.
    std::vector<QString> texts;
    for (int r = 0; r < kRows + 2; ++r)
        for (int c = 0; c < kCols + 1; ++c)
            texts.push_back(g.Cells(c, r));
    return texts;
}

// One step that is run on both grids, so its own expectations must hold whether or not rows are
// still waiting.
struct TOperation
{
    const char *Name;
    std::function<void(TDeferringGrid &)> Run;
};

const std::vector<TOperation> &Operations()
{
    static const std::vector<TOperation> ops = {
        {"read a cell", [](TDeferringGrid &g) { (void)g.Cells(1, 37); }},
        {"read in place", [](TDeferringGrid &g) { EXPECT_EQ(g.CellView(2, 44).toString(), SourceText(2, 44)); }},
        {"read a stored row", [](TDeferringGrid &g) { EXPECT_EQ(g.StoredRow(50).Text(1).toString(), SourceText(1, 50)); }},
        {"write a cell", [](TDeferringGrid &g) { g.SetCells(0, 20, QStringLiteral("x")); }},
        {"the editor writes a cell", [](TDeferringGrid &g) { g.SetEditText(1, 40, QStringLiteral("e")); }},
        {"write a cell quietly", [](TDeferringGrid &g) { g.StoreCellQuiet(2, 33, QStringLiteral("q")); }},
        {"write a row", [](TDeferringGrid &g) {
             TStringList l;
             l.Add(QStringLiteral("a"));
             g.SetRows(15, l);
         }},
        {"write a column", [](TDeferringGrid &g) {
             TStringList l;
             l.Add(QStringLiteral("a"));
             l.Add(QStringLiteral("b"));
             g.SetCols(1, l);
         }},
        {"copy a column", [](TDeferringGrid &g) { EXPECT_EQ(g.Cols(2)->Get(kRows - 1), SourceText(2, kRows - 1)); }},
        {"move a row", [](TDeferringGrid &g) { g.MoveRow(40, 3); }},
        {"move a column", [](TDeferringGrid &g) { g.MoveColumn(2, 0); }},
        {"swap rows", [](TDeferringGrid &g) { g.StoreSwapRows(3, 41); }},
        {"insert rows", [](TDeferringGrid &g) { g.StoreInsertRows(5, 2, kRows); }},
        {"remove rows", [](TDeferringGrid &g) { g.StoreRemoveRows(5, 2, kRows); }},
        {"clear a row", [](TDeferringGrid &g) { g.StoreClearRow(30); }},
        {"clear a block", [](TDeferringGrid &g) { g.StoreClearTexts(0, 10, 1, 12); }},
        {"remove a column's cells", [](TDeferringGrid &g) { g.StoreRemoveCells(0, 1, kCols, kRows); }},
        {"take a row and put it elsewhere", [](TDeferringGrid &g) { g.StorePutRow(2, g.StoreTakeRow(25)); }},
        {"put a row over a later one", [](TDeferringGrid &g) {
             // Row 0 is already written while row 45 still waits, so the rows in between must keep
             // their source texts and row 45 must not be filled over the moved record later.
             auto record = g.StoreTakeRow(0);
             g.StorePutRow(45, std::move(record));
         }},
        {"reorder rows", [](TDeferringGrid &g) {
             // The list runs from 58 down to 0, one entry for each of rows 1 to 59, so the whole
             // deferred span is reversed and the heading row stays out of it.
             std::vector<int> order;
             for (int i = kRows - 2; i >= 0; --i)
                 order.push_back(i);
             g.StorePermuteRows(1, order);
         }},
        {"hide rows and show them again", [](TDeferringGrid &g) {
             std::vector<char> listed(kRows, 0);
             // Rows 1, 4, 7 and so on up to 58 are taken, which leaves gaps all through the
             // deferred span.
             for (int r = 1; r < kRows; r += 3)
                 listed[size_t(r)] = 1;
             auto block = g.StoreTakeRows(listed, kRows);
             EXPECT_TRUE(g.StoreReturnRows(block, kRows));
         }},
        {"hide rows and take one back", [](TDeferringGrid &g) {
             std::vector<char> listed(kRows, 0);
             listed[7] = listed[52] = 1;
             auto block = g.StoreTakeRows(listed, kRows);
             g.StorePutRow(kRows - 1, g.StoreTakeBlockRow(block, 1));
         }},
        {"load in slices", [](TDeferringGrid &g) {
             // Slices of 7 need nine calls for 59 rows; the remaining calls run with nothing
             // waiting, as all of them do on the grid loaded at once.
             for (int i = 0; i < kRows; ++i)
                 g.StoreSettleSome(7);
             EXPECT_EQ(g.StoreDeferredRows(), 0);
         }},
        {"lower and raise the row count", [](TDeferringGrid &g) {
             // Rows 10 to 59 are cut off while still waiting. Once the count is raised again they
             // must match the other grid, whatever the source would have written there.
             g.SetRowCount(10);
             g.SetRowCount(kRows);
         }},
    };
    return ops;
}

using DeferredRows = GridFixture<TDeferringGrid>;

TEST_F(DeferredRows, EveryOperationSeesTheSameCellsAsAGridLoadedAtOnce)
{
    for (const TOperation &op : Operations()) {
        SCOPED_TRACE(op.Name);
        // Each operation gets a new pair of grids, so no result depends on the operations before
        // it.
        auto *eager = new TDeferringGrid(Form);
        auto *lazy = new TDeferringGrid(Form);
        eager->Load(false);
        lazy->Load(true);
        // Without waiting rows both grids would be loaded alike and the comparison would prove
        // nothing.
        ASSERT_EQ(lazy->StoreDeferredRows(), kRows - 1);
        op.Run(*eager);
        op.Run(*lazy);
        EXPECT_EQ(AllTexts(*lazy), AllTexts(*eager));
        delete eager;
        delete lazy;
    }
}

TEST_F(DeferredRows, RowsAreWrittenInOrderOnlyWhenReached)
{
    Grid->Load(true);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("head0"));
    EXPECT_TRUE(Grid->Filled.empty()) << "the written row 0 needs no source";
    EXPECT_EQ(Grid->Cells(1, 4), SourceText(1, 4));
    // Reaching row 4 writes all waiting rows up to it, so what still waits is one unbroken run,
    // here rows 5 to 59.
    EXPECT_EQ(Grid->Filled, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Grid->Cells(2, 2), SourceText(2, 2));
    EXPECT_EQ(Grid->Filled.size(), 4u) << "a row is written once";
    EXPECT_EQ(Grid->StoreDeferredRows(), kRows - 5);
    // Objects are kept apart from the texts: setting one writes the rows up to it.
    Grid->SetObjects(0, 6, nullptr);
    EXPECT_EQ(Grid->Filled.back(), 6);
}

TEST_F(DeferredRows, WritingFromTheSourceIsNoChangeOfTheCells)
{
    Grid->Load(true);
    // Taken after Load, so that sizing the grid and writing the headings do not count.
    const std::uint64_t before = Grid->CellsGeneration();
    (void)Grid->Cells(0, kRows - 1);
    // Reading the last row has already written everything, so this call also covers settling with
    // no rows left.
    Grid->StoreSettleSome(kRows);
    EXPECT_EQ(Grid->StoreDeferredRows(), 0);
    EXPECT_EQ(Grid->CellsGeneration(), before);
    // A real write must move the counter, or the equality above would also hold for one that never
    // moves.
    Grid->SetCells(0, 3, QStringLiteral("changed"));
    EXPECT_GT(Grid->CellsGeneration(), before);
}

TEST_F(DeferredRows, ANewDeferralWritesTheRowsOfTheOldOneItDoesNotCover)
{
    Grid->Load(true);
    (void)Grid->Cells(0, 5);
    // Rows 10 .. 19 get a new source; the old one's rows outside that span
    // must not be lost to it.
    Grid->StoreDeferRows(10, 10, [this](int row) {
        const QStringView fresh[] = {u"new"};
        Grid->Filled.push_back(-row);
        Grid->StoreCellQuiet(0, row, fresh[0]);
    });
    // Rows 1 to 5 were written by the read. The new deferral makes the old source write 6 to 9 and
    // 20 to 59 at once, leaving only 10 to 19 waiting.
    EXPECT_EQ(Grid->StoreDeferredRows(), 10);
    EXPECT_EQ(Grid->Cells(0, 30), SourceText(0, 30));
    EXPECT_EQ(Grid->Cells(0, 6), SourceText(0, 6));
    EXPECT_EQ(Grid->Cells(0, 12), QStringLiteral("new"));
    // This text can only come from the old source, which therefore has to write row 12 before the
    // new one does; in the other order it would overwrite "new" in column 0.
    EXPECT_EQ(Grid->Cells(1, 12), SourceText(1, 12)) << "the new source wrote column 0 only";
}

TEST_F(DeferredRows, AFillThatThrowsLeavesTheRowsAfterItDeferred)
{
    Grid->SetRowCount(10);
    int calls = 0;
    Grid->StoreDeferRows(1, 9, [&](int row) {
        ++calls;
        if (row == 3)
            throw std::runtime_error("source gone");
        Grid->StoreCellQuiet(0, row, QString::number(row));
    });
    // Rows 1 and 2 are written, then row 3 throws, and the exception reaches whoever read the
    // cell.
    EXPECT_THROW((void)Grid->Cells(0, 5), std::runtime_error);
    EXPECT_EQ(Grid->StoreDeferredRows(), 6) << "rows 4 .. 9 wait";
    EXPECT_EQ(Grid->Cells(0, 5), QStringLiteral("5"));
    EXPECT_EQ(Grid->Cells(0, 3), QString());
    // Three calls up to the throw and two more for rows 4 and 5: the failed row counts as done,
    // stays empty and is not tried again.
    EXPECT_EQ(calls, 5);
}

} // namespace
