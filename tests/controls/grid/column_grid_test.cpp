// The column grid: items in step with the columns, per-column answers by
// real column, editability, headers, order and streaming.

#include "grid_fixture.h"

#include "controls/grid/core/cell_graphic.h"

#include "platform/rtl/inifile.h"
#include "platform/rtl/streams.h"

#include <QTemporaryDir>

using namespace cgridtest;

namespace {

// Drives the column grid through its public calls and compares what the grid answers with what the
// column items were told. The tests set the column count first, since that creates the items which
// Item() then hands out. Items are numbered by real column, so hiding a column shifts the display
// positions to its right while an item's index stays the same. Where a test needs a second grid,
// to compare with or to load a stream into, it builds that grid itself beside the fixture's.
class ColumnGrid : public GridTest<TLoomColumnGrid>
{
protected:
    TGridColumnItem *Item(int i) { return Grid->Columns()->Items(i); }
};

// Goes down to three columns and back to five, so the items must be both removed and created again
// to stay in step.
TEST_F(ColumnGrid, ItemsFollowTheColumnCount)
{
    Grid->SetColCount(5);
    ASSERT_EQ(Grid->Columns()->Count(), 5);
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->Columns()->Count(), 3);
    Grid->SetColCount(5);
    EXPECT_EQ(Grid->Columns()->Count(), 5);
    Grid->HideColumn(2);
    EXPECT_EQ(Grid->Columns()->Count(), 5); // hiding leaves the items alone
}

// Growing from five columns to six makes item 5 take its settings from item 4. Behaviour such as
// alignment, editor, check texts and flags is copied, while content and font are not.
TEST_F(ColumnGrid, NewColumnsCopyTheLookOfTheirLeftNeighbour)
{
    Grid->SetColCount(5);
    TGridColumnItem *last = Item(4);
    last->SetAlignment(taRightJustify);
    last->SetEditor(edComboList);
    last->SetCheckTrue(QStringLiteral("1"));
    last->SetCheckFalse(QStringLiteral("0"));
    last->SetReadOnly(true);
    last->SetFixed(true);
    last->SetPrintColor(clYellow);
    last->SetHeader(QStringLiteral("Type"));
    last->ComboItems()->Add(QStringLiteral("A"));
    // Gives the neighbour a font size of its own, so that a copied font would show against the
    // grid's size expected below.
    last->Font()->SetSize(20);

    Grid->SetColCount(6);
    ASSERT_EQ(Grid->Columns()->Count(), 6);
    TGridColumnItem *added = Item(5);
    EXPECT_EQ(added->Alignment(), taRightJustify);
    EXPECT_EQ(added->Editor(), edComboList);
    EXPECT_EQ(added->CheckTrue(), QStringLiteral("1"));
    EXPECT_EQ(added->CheckFalse(), QStringLiteral("0"));
    EXPECT_TRUE(added->ReadOnly());
    EXPECT_TRUE(added->Fixed());
    EXPECT_EQ(added->PrintColor(), clYellow);
    // From here on come the parts that start fresh: header and combo list are empty, font size and
    // colour are the grid's.
    EXPECT_EQ(added->Header(), QString());
    EXPECT_EQ(added->ComboItems()->Count(), 0);
    EXPECT_EQ(added->Font()->Size(), Grid->Font()->Size());
    EXPECT_EQ(added->Color(), Grid->Color());
}

// The link also works from the items' side: adding a fourth item to three gives the grid a fourth
// column.
TEST_F(ColumnGrid, AddingAnItemRaisesTheColumnCount)
{
    Grid->SetColCount(3);
    Grid->SetFixedCols(0);
    Grid->Columns()->Add();
    EXPECT_EQ(Grid->ColCount(), 4);
}

// A column whose item was deleted answers as a plain string grid set up the
// same way would: it may be edited and show a combo button.
TEST_F(ColumnGrid, AColumnWithoutAnItemAnswersAsTheStringGrid)
{
    struct Case
    {
        const char *name;
        bool editing, cellReadOnly, comboAlways;
    };
    const Case cases[] = {
        {"editing on", true, false, false},
        {"editing off", false, false, false},
        {"cell read-only", true, true, false},
        {"combo button always shown", true, false, true},
    };
    // The expectations compare the two grids with each other instead of with fixed answers, so
    // they keep holding if the string grid's own rules change.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TLoomColumnGrid grid(nullptr);
        TLoomStringGrid plain(nullptr);
        // The cast gives both list elements the same pointer type, without which the loop's list
        // would not compile.
        for (TLoomStringGrid *g : {static_cast<TLoomStringGrid *>(&grid), &plain}) {
            g->SetColCount(2);
            g->SetFixedCols(1);
            // Sets or removes the option explicitly, so that no case depends on the default
            // options.
            g->SetOptions(k.editing ? g->Options() + goEditing : g->Options() - goEditing);
            if (k.cellReadOnly)
                g->SetReadOnly(1, 1, true);
            g->ControlLook()->SetDropDownAlwaysVisible(k.comboAlways);
            g->SetDefaultEditor(edComboList);
        }
        // Deleting the item leaves the column standing: two columns, one item. Column 1 is now the
        // one without an item, which the two checks below confirm before the answers are compared.
        grid.Columns()->Delete(1);
        ASSERT_EQ(grid.ColCount(), 2);
        ASSERT_EQ(grid.Columns()->Count(), 1);
        EXPECT_EQ(grid.IsEditable(1, 1), plain.IsEditable(1, 1));
        EXPECT_EQ(grid.HasComboBox(1, 1), plain.HasComboBox(1, 1));
    }
    // The cases are not all "no": the plain grid edits and shows the button.
    TLoomStringGrid plain(nullptr);
    plain.SetColCount(2);
    plain.SetOptions(plain.Options() + goEditing);
    plain.ControlLook()->SetDropDownAlwaysVisible(true);
    plain.SetDefaultEditor(edComboList);
    EXPECT_TRUE(plain.IsEditable(1, 1));
    EXPECT_TRUE(plain.HasComboBox(1, 1));
}

// Goes through the sources of the answer in turn: the column's flag, the cell's flag, the fixed
// row and finally the event.
TEST_F(ColumnGrid, EditabilityFromReadOnlyCellFlagAndEvent)
{
    Grid->SetColCount(4);
    Item(2)->SetReadOnly(true);
    bool can = true;
    Grid->CanEditCellQuery(2, 1, can);
    EXPECT_FALSE(can) << "read-only column";
    // The variable is still false from the query before, so expecting true here shows that the
    // query writes its own answer and does not merely clear the one passed in.
    Grid->CanEditCellQuery(1, 1, can);
    EXPECT_TRUE(can) << "writable column";
    Grid->SetReadOnly(1, 2, true);
    Grid->CanEditCellQuery(1, 2, can);
    EXPECT_FALSE(can) << "cell flag in a writable column";
    Grid->CanEditCellQuery(1, 0, can);
    EXPECT_FALSE(can) << "fixed row";

    // The handler receives the row before the column, the reverse of the query's order, so this
    // condition matches the query for (2, 1). For other cells it leaves CanEdit as it came.
    Grid->OnCanEditCell = [](TObject *, int ARow, int ACol, bool &CanEdit) {
        if (ACol == 2 && ARow == 1)
            CanEdit = true;
    };
    // Column 2 is still read-only, as in the first query; only the handler turns the answer to
    // true.
    Grid->CanEditCellQuery(2, 1, can);
    EXPECT_TRUE(can) << "the event has the last word";
}

// With real column 1 hidden, display columns 0, 1, 2 and 3 show real columns 0, 2, 3 and 4. The
// editor, cell type and edit queries take real columns, while the sizing hook and SetCol take
// display columns.
TEST_F(ColumnGrid, PerColumnAnswersFollowRealColumnsWithAHiddenColumnLeft)
{
    Grid->SetColCount(5);
    Item(1)->SetEditor(edComboList);
    Item(2)->SetEditor(edDataCheckBox);
    Item(3)->SetEditor(edComboEdit);
    Item(3)->SetEditLength(7);
    Item(3)->SetMinSize(40);
    Item(4)->SetReadOnly(true);
    Grid->HideColumn(1);

    // Starts from a value other than the expected one, so a call that leaves the variable
    // untouched fails the check.
    TEditorType editor = edNormal;
    Grid->GetColumnEditorType(3, 1, editor);
    EXPECT_EQ(editor, edComboEdit);
    editor = edNormal;
    Grid->GetColumnEditorType(1, 1, editor); // the hidden column still has its own item
    EXPECT_EQ(editor, edComboList);
    EXPECT_EQ(Grid->GetCellType(2, 1), ctDataCheckBox);
    EXPECT_TRUE(Grid->HasComboBox(3, 1));
    bool can = true;
    Grid->CanEditCellQuery(4, 1, can);
    EXPECT_FALSE(can);

    // The sizing hook gets display column 2, which shows real column 3.
    int width = 10;
    // The width of 10 is raised to the minimum of 40 set on item 3. Taking the 2 as a real column
    // would find item 2, which was given no minimum here.
    Grid->ClampColSize(2, width);
    EXPECT_EQ(width, 40);
    Grid->SetCol(2);
    EXPECT_EQ(Grid->RealCol(), 3);
}

// The automatic sort style compares a data check box column by its boxes'
// states, not by its texts, however the sort reads the cells.
TEST_F(ColumnGrid, SortByDataCheckBoxColumnFollowsTheStates)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(6);
    Item(1)->SetEditor(edDataCheckBox);
    Item(1)->SetCheckTrue(QStringLiteral("Y"));
    // Only "Y" matches the column's checked text, so rows 2 and 4 are checked and rows 1, 3 and 5
    // are not.
    const char *const texts[] = {"Z", "Y", "A", "Y", "N"};
    for (int r = 1; r <= 5; ++r) {
        Grid->SetCells(1, r, QString::fromLatin1(texts[r - 1]));
        // The row number in column 2 identifies each row after the sort and also decides between
        // rows of equal state.
        Grid->SetCells(2, r, QString::number(r));
    }
    // A sort by text would give A3, N5, Y2, Y4, Z1. By state, Z, A and N are equal and fall back
    // on column 2 for 1, 3, 5; the two checked rows follow as 2, 4.
    Grid->Sort(1, sdAscending);
    QStringList order;
    for (int r = 1; r <= 5; ++r)
        order << Grid->Cells(1, r) + Grid->Cells(2, r);
    // Unchecked first (in the order of the next column), then checked.
    EXPECT_EQ(order, QStringList({"Z1", "A3", "N5", "Y2", "Y4"}));
}

// The column's editor decides only for cells outside the fixed row; in row 0 the same column
// answers as an empty cell with the default check text.
TEST_F(ColumnGrid, DataCheckBoxColumnsAnswerOnlyForNormalCells)
{
    Grid->SetColCount(3);
    Item(2)->SetEditor(edDataCheckBox);
    EXPECT_EQ(Grid->GetCellType(2, 1), ctDataCheckBox);
    EXPECT_EQ(Grid->GetCellType(2, 0), ctEmpty);
    // No graphic was ever put into this cell: the grid supplies a virtual check box because of the
    // column's editor.
    TCellGraphic *g = Grid->GetCellGraphic(2, 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->CellType(), ctVirtCheckBox);
    QString t;
    Item(2)->SetCheckTrue(QStringLiteral("1"));
    Grid->GetCheckTrue(2, 1, t);
    EXPECT_EQ(t, QStringLiteral("1"));
    // The variable still holds "1" from the call before, so the "Y" must have been written by this
    // call.
    Grid->GetCheckTrue(2, 0, t);
    EXPECT_EQ(t, QStringLiteral("Y"));
}

// Covers both directions: an item's header reaches cell and list, and a list given to the grid
// reaches the items.
TEST_F(ColumnGrid, HeaderWritesRowZeroAndTheHeaderList)
{
    Grid->SetColCount(3);
    Item(1)->SetHeader(QStringLiteral("Name"));
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Name"));
    // The list has an entry for each of the three columns although only one header was set, so its
    // index equals the column number.
    ASSERT_EQ(Grid->ColumnHeaders()->Count(), 3);
    EXPECT_EQ(Grid->ColumnHeaders()->Get(1), QStringLiteral("Name"));

    TStringList headers;
    for (const char *h : {"a", "b", "c"})
        headers.Add(QString::fromLatin1(h));
    Grid->SetColumnHeaders(headers);
    EXPECT_EQ(Item(2)->Header(), QStringLiteral("c"));
}

TEST_F(ColumnGrid, WidthRoundTripsThroughHiddenColumns)
{
    Grid->SetColCount(4);
    Item(2)->SetWidth(77);
    EXPECT_EQ(Grid->ColWidths(2), 77);
    // The width must now come through the item, as the hidden column has no display position to
    // ask.
    Grid->HideColumn(2);
    EXPECT_EQ(Item(2)->Width(), 77);
    // A width set while the column is hidden is kept and takes effect when the column returns.
    Item(2)->SetWidth(50);
    Grid->UnHideColumn(2);
    EXPECT_EQ(Grid->ColWidths(2), 50);
}

TEST_F(ColumnGrid, LookupsAndLimits)
{
    Grid->SetColCount(3);
    Item(1)->SetName(QStringLiteral("Value"));
    EXPECT_EQ(Grid->ColumnByName(QStringLiteral("Value")), Item(1));
    // Names are compared with regard to case, and a name not found gives a null pointer instead of
    // an exception.
    EXPECT_EQ(Grid->ColumnByName(QStringLiteral("value")), nullptr);
    EXPECT_EQ(Item(1)->DisplayName(), QStringLiteral("Col 1: Value"));
    EXPECT_EQ(Item(2)->DisplayName(), QStringLiteral("Column 2"));
    // Three items have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(Grid->Columns()->Items(3), EListError);
    Item(2)->SetFloatFormat(QStringLiteral("%.1f"));
    EXPECT_EQ(Grid->GetFloatFormat(2), QStringLiteral("%.1f"));
    // A column without a format of its own answers with the grid's "%.2f".
    EXPECT_EQ(Grid->GetFloatFormat(1), QStringLiteral("%.2f"));
    TEditorType e = edNormal;
    Grid->GetColumnEditorType(2, 1, e);
    EXPECT_EQ(Grid->FloatFormat(), QStringLiteral("%.2f")); // opening an editor leaves the grid's format
}

TEST_F(ColumnGrid, ColumnsSurviveAStreamRoundTrip)
{
    Grid->SetColCount(3);
    // The line break checks that a header spanning two lines comes back as one text.
    Item(1)->SetHeader(QStringLiteral("Line\nbreak"));
    Item(1)->SetEditor(edComboEdit);
    Item(1)->ComboItems()->Add(QStringLiteral("x"));
    Item(1)->ComboItems()->Add(QStringLiteral("y"));
    Item(2)->SetReadOnly(true);
    Item(2)->SetPrintBorders(TCellBorders{cbTop});
    Item(2)->Font()->SetStyle(TFontStyles{fsBold});
    TMemoryStream stream;
    Grid->SaveColumnsToStream(stream);

    TLoomColumnGrid other(nullptr);
    other.SetColCount(3);
    // Saving leaves the position at the end of the data, so it must go back to the start before
    // loading.
    stream.SetPosition(0);
    other.LoadColumnsFromStream(stream);
    TGridColumnItem *i1 = other.Columns()->Items(1);
    TGridColumnItem *i2 = other.Columns()->Items(2);
    EXPECT_EQ(i1->Header(), QStringLiteral("Line\nbreak"));
    EXPECT_EQ(i1->Editor(), edComboEdit);
    EXPECT_EQ(i1->ComboItems()->Count(), 2);
    EXPECT_TRUE(i2->ReadOnly());
    EXPECT_EQ(i2->PrintBorders(), TCellBorders{cbTop});
    EXPECT_TRUE(i2->Font()->Style().Contains(fsBold));
}

TEST_F(ColumnGrid, ColumnPositionsNeedEveryKey)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("cols.ini"));
    Grid->SetColCount(3);
    Grid->Columns()->SetOrganization();
    Grid->SaveColumnPositions(ini, QStringLiteral("S"));
    {
        // The block ends the file object's life before the grid opens the same file again.
        TIniFile f(ini);
        // Nothing was moved, so CP2 holds 2. The default of -1 cannot be mistaken for a stored
        // position.
        EXPECT_EQ(f.ReadInteger(QStringLiteral("S"), QStringLiteral("CP2"), -1), 2);
        f.WriteInteger(QStringLiteral("T"), QStringLiteral("CP0"), 1);
        f.UpdateFile();
    }
    // The names mark the items, so a changed order would show up as a name at another index.
    Item(0)->SetName(QStringLiteral("first"));
    Grid->LoadColumnPositions(ini, QStringLiteral("T")); // CP1, CP2 missing: nothing changes
    EXPECT_EQ(Item(0)->Name(), QStringLiteral("first"));

    // A section naming one position twice would lose a column and double
    // another: it changes nothing either.
    Item(1)->SetName(QStringLiteral("second"));
    Item(2)->SetName(QStringLiteral("third"));
    {
        // Section U has the three keys but gives 0 for each, so here it is the repetition, not a
        // missing key, that must stop the load.
        TIniFile f(ini);
        for (const char *key : {"CP0", "CP1", "CP2"})
            f.WriteInteger(QStringLiteral("U"), QLatin1String(key), 0);
        f.UpdateFile();
    }
    Grid->LoadColumnPositions(ini, QStringLiteral("U"));
    EXPECT_EQ(Item(0)->Name(), QStringLiteral("first"));
    EXPECT_EQ(Item(1)->Name(), QStringLiteral("second"));
    EXPECT_EQ(Item(2)->Name(), QStringLiteral("third"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Item(i)->DefIdx(), i);
}

// The using declaration makes GetEditLimit callable from the test, and the other one takes over
// the constructors.
struct TProbeGrid : TLoomColumnGrid
{
    using TLoomColumnGrid::TLoomColumnGrid;
    using TLoomColumnGrid::GetEditLimit;
};

TEST(ColumnGridEdit, EditLimitComesFromTheCurrentRealColumn)
{
    TProbeGrid grid(nullptr);
    grid.SetColCount(4);
    grid.Columns()->Items(3)->SetEditLength(15);
    EXPECT_EQ(grid.GetEditLimit(), 0); // column 1: no limit
    grid.HideColumn(1);
    // Display columns 0, 1 and 2 now show real columns 0, 2 and 3. A lookup by display number
    // would reach item 2 and give 0 instead of 15.
    grid.SetCol(2); // shows real column 3
    EXPECT_EQ(grid.GetEditLimit(), 15);
}

} // namespace
