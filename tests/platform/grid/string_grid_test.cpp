// The string grid: cells that outlive the counts, row and column copies,
// counts against fixed counts, moving columns and rows with their data.

#include "grid_test_util.h"

#include "platform/rtl/object.h"

#include <map>
#include <set>

using namespace gridtest;

namespace {

class TTag : public TObject
{
};

using StringGrid = GridFixture<>;

TEST_F(StringGrid, LoweringAndRaisingColCountShowsTheOldTextsAgain)
{
    Grid->SetColCount(5);
    Grid->SetRowCount(4);
    for (int c = 0; c < 5; ++c)
        Grid->SetCells(c, 2, QStringLiteral("c%1").arg(c));
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->Rows(2)->Count(), 3);
    Grid->SetColCount(5);
    EXPECT_EQ(Grid->Cells(3, 2), QStringLiteral("c3"));
    EXPECT_EQ(Grid->Cells(4, 2), QStringLiteral("c4"));
    EXPECT_EQ(Grid->Rows(2)->Strings(4), QStringLiteral("c4"));
}

TEST_F(StringGrid, LoweringAndRaisingRowCountKeepsTextsAndObjects)
{
    TTag tag;
    Grid->SetRowCount(10);
    Grid->SetCells(1, 8, QStringLiteral("row 8"));
    Grid->SetObjects(1, 8, &tag);
    Grid->SetRowCount(3);
    Grid->SetRowCount(10);
    EXPECT_EQ(Grid->Cells(1, 8), QStringLiteral("row 8"));
    EXPECT_EQ(Grid->Objects(1, 8), &tag);
}

TEST_F(StringGrid, RowsAndColsAreCopiesWithObjects)
{
    TTag a;
    TTag b;
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetCells(0, 1, QStringLiteral("x"));
    Grid->SetCells(2, 1, QStringLiteral("z"));
    Grid->SetObjects(2, 1, &a);
    std::unique_ptr<TStringList> row = Grid->Rows(1);
    ASSERT_EQ(row->Count(), 3);
    EXPECT_EQ(row->ToStringList(), (QStringList{QStringLiteral("x"), QString(), QStringLiteral("z")}));
    EXPECT_EQ(row->Objects(2), &a);
    // A copy: changing it leaves the grid alone until it is written back.
    row->SetStrings(1, QStringLiteral("y"));
    EXPECT_EQ(Grid->Cells(1, 1), QString());

    // The usual swap of two rows through a scratch list.
    Grid->SetCells(1, 2, QStringLiteral("other"));
    Grid->SetObjects(1, 2, &b);
    std::unique_ptr<TStringList> scratch = Grid->Rows(1);
    Grid->SetRows(1, *Grid->Rows(2));
    Grid->SetRows(2, *scratch);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("other"));
    EXPECT_EQ(Grid->Objects(1, 1), &b);
    EXPECT_EQ(Grid->Cells(2, 1), QString());
    EXPECT_EQ(Grid->Objects(2, 1), nullptr);
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("z"));
    EXPECT_EQ(Grid->Objects(2, 2), &a);

    // A short list empties the rest of the column.
    TStringList shortList;
    shortList.Add(QStringLiteral("top"));
    Grid->SetCols(2, shortList);
    EXPECT_EQ(Grid->Cols(2)->ToStringList(), (QStringList{QStringLiteral("top"), QString(), QString()}));
}

TEST_F(StringGrid, CountsAndFixedCountsStayConsistent)
{
    Grid->SetColCount(5);
    Grid->SetRowCount(5);
    Grid->SetFixedRows(2);
    EXPECT_THROW(Grid->SetFixedRows(5), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedCols(-1), EInvalidGridOperation);
    EXPECT_EQ(Grid->FixedRows(), 2);
    Grid->SetRowCount(2); // at the fixed count: the fixed count gives way
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->FixedRows(), 1);
    Grid->SetColCount(0);
    EXPECT_EQ(Grid->ColCount(), 1);
    EXPECT_EQ(Grid->FixedCols(), 0);
    EXPECT_EQ(Grid->Col(), 0);
}

TEST_F(StringGrid, SettingFixedCountsPutsTheCurrentCellAtTheFirstNormalCell)
{
    Grid->SetColCount(6);
    Grid->SetRowCount(6);
    Grid->SetCol(4);
    Grid->SetRow(5);
    Grid->SetFixedCols(2);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->LeftCol(), 2);
}

TEST_F(StringGrid, ACurrentCellBeyondALoweredCountMovesInEvenWhenRefused)
{
    Grid->SetRowCount(10);
    Grid->SetRow(9);
    Grid->OnSelectCell = [](TObject *, int, int, bool &can) { can = false; };
    Grid->SetRowCount(4);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->Selection(), GridRect(1, 3, 1, 3));
}

TEST_F(StringGrid, BadIndexesRaiseForWritesAndMoves)
{
    EXPECT_THROW(Grid->SetCells(-1, 0, QStringLiteral("x")), EInvalidGridOperation);
    EXPECT_EQ(Grid->Cells(-1, -1), QString());
    EXPECT_THROW(Grid->SetColWidths(Grid->ColCount(), 10), EInvalidGridOperation);
    EXPECT_EQ(Grid->ColWidths(99), Grid->DefaultColWidth());
    EXPECT_THROW(Grid->MoveColumn(0, Grid->ColCount()), EInvalidGridOperation);
    EXPECT_THROW(Grid->MoveColRow(Grid->ColCount(), 1, true, true), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetSelection(GridRect(1, 1, 9, 9)), EInvalidGridOperation);
}

TEST_F(StringGrid, MovingAColumnMovesItsCellsWidthAndTheCurrentCell)
{
    Grid->SetColCount(6);
    std::vector<std::pair<int, int>> moved;
    Grid->OnColumnMoved = [&](TObject *, int from, int to) { moved.emplace_back(from, to); };
    for (int c = 0; c < 6; ++c)
        Grid->SetCells(c, 1, QString::number(c));
    Grid->SetColWidths(2, 30);
    Grid->SetCol(2);
    Grid->MoveColumn(2, 4);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(2, 4));
    EXPECT_EQ(Grid->Rows(1)->ToStringList().join(u','), QStringLiteral("0,1,3,4,2,5"));
    EXPECT_EQ(Grid->ColWidths(4), 30);
    EXPECT_EQ(Grid->ColWidths(2), Grid->DefaultColWidth());
    EXPECT_EQ(Grid->Col(), 4);
}

TEST_F(StringGrid, MovingARowMovesItsCellsAndHeight)
{
    Grid->SetRowCount(6);
    std::vector<std::pair<int, int>> moved;
    Grid->OnRowMoved = [&](TObject *, int from, int to) { moved.emplace_back(from, to); };
    for (int r = 0; r < 6; ++r)
        Grid->SetCells(1, r, QString::number(r));
    Grid->SetRowHeights(4, 40);
    Grid->MoveRow(4, 1);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(Grid->Cols(1)->ToStringList().join(u','), QStringLiteral("0,4,1,2,3,5"));
    EXPECT_EQ(Grid->RowHeights(1), 40);
    EXPECT_EQ(Grid->RowHeights(4), Grid->DefaultRowHeight());
}

TEST_F(StringGrid, DefaultSizesResetEveryColumnAndRow)
{
    Grid->SetColWidths(1, 10);
    Grid->SetRowHeights(2, 50);
    Grid->SetDefaultColWidth(70);
    Grid->SetDefaultRowHeight(30);
    EXPECT_EQ(Grid->ColWidths(1), 70);
    EXPECT_EQ(Grid->RowHeights(2), 30);
    // Sizes of new columns are the default too.
    Grid->SetColWidths(3, 12);
    Grid->SetColCount(8);
    EXPECT_EQ(Grid->ColWidths(7), 70);
    EXPECT_EQ(Grid->ColWidths(3), 12);
}

// A grid that keeps store column 1 to itself: it never shows, so grid column
// c shows store column c + 1 from column 1 on.
class HoldingGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
    using TStringGrid::SetEditText;

protected:
    int StoreCol(int ACol) const override { return ACol < 1 ? ACol : ACol + 1; }
    int ShownCol(int AStoreCol) const override
    {
        return AStoreCol < 1 ? AStoreCol : AStoreCol == 1 ? -1 : AStoreCol - 1;
    }
};

using MappedStringGrid = GridFixture<HoldingGrid>;

TEST_F(MappedStringGrid, MovingAColumnMovesTheStoreColumnsItShows)
{
    for (int s = 0; s < 6; ++s)
        Grid->SetCells(s, 1, QString::number(s));
    Grid->MoveColumn(1, 3); // shows store columns 2..4
    QStringList row;
    for (int s = 0; s < 6; ++s)
        row << Grid->Cells(s, 1);
    EXPECT_EQ(row.join(','), QStringLiteral("0,1,3,4,2,5"));
}

TEST_F(MappedStringGrid, TheEditorUsesTheShownStoreColumn)
{
    Grid->SetCells(1, 1, QStringLiteral("kept"));
    Grid->SetCells(2, 1, QStringLiteral("shown"));
    ShowFocused();
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->FocusCell(1, 1, true);
    Grid->ShowEditor();
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("shown"));
    Grid->SetEditText(1, 1, QStringLiteral("edited"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("edited"));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("kept"));
}

TEST_F(MappedStringGrid, AWriteRepaintsTheCellShowingItsStoreColumn)
{
    ShowFocused();
    std::set<std::pair<int, int>> drawn;
    Grid->OnDrawCell = [&](TObject *, int c, int r, const TRect &, TGridDrawState) { drawn.insert({c, r}); };
    QApplication::processEvents();
    drawn.clear();
    Grid->SetCells(3, 2, QStringLiteral("x")); // shows at grid column 2
    QApplication::processEvents();
    EXPECT_TRUE(drawn.count({2, 2}));
    EXPECT_FALSE(drawn.count({3, 2}));
    drawn.clear();
    Grid->SetCells(1, 2, QStringLiteral("x")); // shows nowhere
    QApplication::processEvents();
    EXPECT_TRUE(drawn.empty());
}

// Counts, the current cell and the texts are virtual: a derived grid hears
// every write, through a base pointer too.
class ListeningGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
    QStringList Heard;
    void SetColCount(int v) override { Heard << QStringLiteral("cols %1").arg(v); TStringGrid::SetColCount(v); }
    void SetRowCount(int v) override { Heard << QStringLiteral("rows %1").arg(v); TStringGrid::SetRowCount(v); }
    void SetCol(int v) override { Heard << QStringLiteral("col %1").arg(v); TStringGrid::SetCol(v); }
    void SetRow(int v) override { Heard << QStringLiteral("row %1").arg(v); TStringGrid::SetRow(v); }
    QString Cells(int c, int r) const override { return QStringLiteral("[%1]").arg(TStringGrid::Cells(c, r)); }
    void SetCells(int c, int r, const QString &v) override { TStringGrid::SetCells(c, r, v.toUpper()); }
};

using StringGridSlots = GridFixture<ListeningGrid>;

TEST_F(StringGridSlots, AccessorsThroughABasePointerReachTheDerivedGrid)
{
    ListeningGrid &grid = *Grid;
    grid.Heard.clear();
    TCustomGrid *base = Grid;
    base->SetColCount(7);
    base->SetRowCount(9);
    base->SetCol(3);
    base->SetRow(4);
    EXPECT_EQ(grid.Heard.join(','), QStringLiteral("cols 7,rows 9,col 3,row 4"));
    TStringGrid *strings = Grid;
    strings->SetCells(2, 2, QStringLiteral("ab"));
    EXPECT_EQ(strings->Cells(2, 2), QStringLiteral("[AB]"));
}

} // namespace

// A large text is copied out of the store once and handed out shared while no
// cell changes (a table window reads its shown cells at every paint); every
// change of cells (a write, anywhere, a move of rows or columns) is seen at
// the next read, and a string the caller changes leaves the cell as it is.
TEST_F(StringGrid, ALargeTextReadsSharedUntilCellsChangeAndAlwaysAsStored)
{
    Grid->SetColCount(8);
    Grid->SetRowCount(8);
    const auto large = [](QChar c, int n) { return QString(TStringGrid::LargeText + n, c); };
    // Six large cells, more than are held at once, and a short one.
    std::map<std::pair<int, int>, QString> stored;
    const auto write = [&](int c, int r, const QString &text) {
        Grid->SetCells(c, r, text);
        stored[{c, r}] = text;
    };
    for (int k = 0; k < 6; ++k)
        write(1 + k, 1 + k, large(QChar(u'a' + k), k));
    // The large text written last is held as it was written: the read
    // that follows (a paint) takes no copy out of the store.
    EXPECT_EQ(Grid->Cells(6, 6).constData(), stored[std::make_pair(6, 6)].constData());
    write(2, 7, QStringLiteral("short"));
    const auto readAll = [&](const char *after) {
        SCOPED_TRACE(after);
        for (const auto &[at, text] : stored) {
            const QString first = Grid->Cells(at.first, at.second);
            const QString again = Grid->Cells(at.first, at.second);
            EXPECT_EQ(first, text) << at.first << "," << at.second;
            EXPECT_EQ(again, text) << at.first << "," << at.second;
            if (text.size() >= TStringGrid::LargeText) {
                EXPECT_EQ(first.constData(), again.constData()) << "read twice, copied twice";
            }
        }
    };
    readAll("written");
    readAll("read once");

    // The caller's string is its own.
    QString taken = Grid->Cells(1, 1);
    taken[0] = u'#';
    EXPECT_EQ(Grid->Cells(1, 1), stored[std::make_pair(1, 1)]);

    write(1, 1, large(u'z', 1)); // the same length, other characters
    readAll("a large cell rewritten");
    write(3, 3, QString(stored[std::make_pair(3, 3)]).replace(0, 1, u'!'));
    readAll("one character of a held cell changed");
    write(5, 0, QStringLiteral("x"));
    readAll("a write elsewhere");

    Grid->MoveRow(2, 6);
    std::map<std::pair<int, int>, QString> moved;
    for (const auto &[at, text] : stored) {
        int r = at.second;
        r = r == 2 ? 6 : (r > 2 && r <= 6 ? r - 1 : r);
        moved[{at.first, r}] = text;
    }
    stored = moved;
    readAll("a row moved");
    Grid->MoveColumn(6, 1);
    moved.clear();
    for (const auto &[at, text] : stored) {
        int c = at.first;
        c = c == 6 ? 1 : (c >= 1 && c < 6 ? c + 1 : c);
        moved[{c, at.second}] = text;
    }
    stored = moved;
    readAll("a column moved");
}
