// The string grid's defaults, life cycle, fixed areas, selection and row flags.

#include "grid_fixture.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <memory>

using namespace cgridtest;

namespace {

using StringGrid = GridTest<TLoomStringGrid>;

TEST_F(StringGrid, Defaults)
{
    EXPECT_EQ(Grid->RowCount(), 10);
    EXPECT_EQ(Grid->DefaultRowHeight(), 22);
    EXPECT_EQ(Grid->FixedRowHeight(), 22);
    EXPECT_EQ(Grid->FloatFormat(), QStringLiteral("%.2f"));
    EXPECT_EQ(Grid->CheckTrue(), QStringLiteral("Y"));
    EXPECT_EQ(Grid->CheckFalse(), QStringLiteral("N"));
    EXPECT_EQ(Grid->PasswordChar(), u'*');
    EXPECT_EQ(Grid->FilterDropDownClear(), QStringLiteral("(All)"));
    EXPECT_EQ(Grid->Look(), glXP);
    EXPECT_EQ(Grid->SelectionColor(), 0xEACAB6);
    EXPECT_EQ(Grid->GridLineWidth(), 1);
    EXPECT_EQ(Grid->GridLineColor(), 0xC0C0C0);
    EXPECT_FALSE(Grid->DefaultDrawing());
    EXPECT_EQ(Grid->Width(), 400);
    EXPECT_EQ(Grid->Height(), 250);
    EXPECT_EQ(Grid->FixedFont()->Name(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(Grid->FixedFont()->Style().Contains(fsBold));
    EXPECT_TRUE(Grid->GridTimerRunning());
    EXPECT_EQ(Grid->NormalRowCount(), 10);
    EXPECT_EQ(Grid->ControlLook()->CheckSize(), 15);
    EXPECT_TRUE(Grid->Navigation()->AdvanceSkipReadOnlyCells());
}

TEST(StringGridForm, ResizeHandlersGoBackInOrder)
{
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    int calls = 0;
    form->OnResize = [&](TObject *) { ++calls; };
    auto *first = new TLoomStringGrid(form.get());
    auto *second = new TLoomStringGrid(form.get());
    form->OnResize(form.get());
    EXPECT_EQ(calls, 1); // chained through both grids to the form's own handler
    delete second;
    delete first;
    form->OnResize(form.get());
    EXPECT_EQ(calls, 2); // the form's handler is back

    std::unique_ptr<TForm> bare(CreateNewForm<TForm>(nullptr));
    delete new TLoomStringGrid(bare.get());
    EXPECT_FALSE(bool(bare->OnResize));
}

// ScrollBarAlways: the bars it names stay while all cells fit, with their
// arrows disabled; the others go when their cells fit. Cells that no longer
// fit (more rows or columns, a smaller grid) show and enable their bar
// whatever the setting, and fitting again disables a kept bar once more.
TEST_F(StringGrid, ScrollBarAlwaysKeepsItsBarsWithDisabledArrowsWhileTheCellsFit)
{
    struct TCase {
        TScrollBarAlways Setting;
        bool Vert, Horz; // shown while everything fits
    } const cases[] = {
        {saNone, false, false},
        {saVert, true, false},
        {saHorz, false, true},
        {saBoth, true, true},
    };
    QScrollBar *vert = Grid->ScrollArea()->verticalScrollBar();
    QScrollBar *horz = Grid->ScrollArea()->horizontalScrollBar();
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Setting));
        Grid->SetScrollBarAlways(saNone);
        Grid->SetBounds(0, 0, 400, 250);
        Grid->SetColCount(4);
        Grid->SetRowCount(5);
        Grid->SetScrollBarAlways(c.Setting);
        EXPECT_EQ(Grid->ScrollBarVisible(SB_VERT), c.Vert);
        EXPECT_EQ(Grid->ScrollBarVisible(SB_HORZ), c.Horz);
        EXPECT_FALSE(vert->isEnabled() && c.Vert) << "a kept bar's arrows are disabled";
        EXPECT_FALSE(horz->isEnabled() && c.Horz);

        Grid->SetRowCount(40);
        EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
        EXPECT_TRUE(vert->isEnabled()) << "rows that do not fit enable the bar";
        EXPECT_EQ(Grid->ScrollBarVisible(SB_HORZ), c.Horz);
        Grid->SetRowCount(5);
        EXPECT_EQ(Grid->ScrollBarVisible(SB_VERT), c.Vert);

        Grid->SetBounds(0, 0, 150, 250);
        EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ)) << "a narrower grid's columns do not fit";
        EXPECT_TRUE(horz->isEnabled());
        Grid->SetBounds(0, 0, 400, 250);
        EXPECT_EQ(Grid->ScrollBarVisible(SB_HORZ), c.Horz);
        EXPECT_FALSE(horz->isEnabled() && c.Horz) << "fitting again disables the kept bar";
        // A column made wider acts as a narrower grid does.
        Grid->SetColWidths(1, 500);
        EXPECT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
        EXPECT_TRUE(horz->isEnabled());
        Grid->SetColWidths(1, Grid->DefaultColWidth());
        EXPECT_EQ(Grid->ScrollBarVisible(SB_HORZ), c.Horz);
    }
    // Another grid takes the setting with the rest of its look.
    std::unique_ptr<TLoomStringGrid> copy(new TLoomStringGrid(nullptr));
    copy->SetBounds(0, 0, 400, 250);
    copy->Assign(Grid);
    EXPECT_EQ(copy->ScrollBarAlways(), saBoth);
    EXPECT_TRUE(copy->ScrollBarVisible(SB_VERT));
    EXPECT_TRUE(copy->ScrollBarVisible(SB_HORZ));
}

TEST_F(StringGrid, LoadedMovesAlwaysShowEditorToNavigation)
{
    Grid->BeginLoading();
    Grid->SetOptions(Grid->Options() + goAlwaysShowEditor);
    Grid->EndLoading();
    EXPECT_FALSE(Grid->Options().Contains(goAlwaysShowEditor));
    EXPECT_TRUE(Grid->Navigation()->AlwaysEdit());
    EXPECT_TRUE(Grid->IsLoaded());
}

// A look read from a form resource paints as the same look chosen at run
// time. The look setter leaves the colours alone while loading, and glLoom
// is the look whose colours only the end of loading can bring.
TEST_F(StringGrid, ALoadedLookHasTheColoursOfTheLookChosenAtRunTime)
{
    for (TGridLook look : {glLoom, glXP, glVista, glOffice2007}) {
        SCOPED_TRACE(int(look));
        std::unique_ptr<TLoomStringGrid> loaded(new TLoomStringGrid(nullptr));
        loaded->BeginLoading();
        loaded->SetLook(look);
        loaded->EndLoading();
        std::unique_ptr<TLoomStringGrid> chosen(new TLoomStringGrid(nullptr));
        chosen->SetLook(look);
        EXPECT_EQ(loaded->Look(), look);
        EXPECT_EQ(loaded->ControlLook()->FixedGradientFrom(), chosen->ControlLook()->FixedGradientFrom());
        EXPECT_EQ(loaded->ControlLook()->FixedGradientTo(), chosen->ControlLook()->FixedGradientTo());
        EXPECT_EQ(loaded->ControlLook()->FixedGradientHoverFrom(), chosen->ControlLook()->FixedGradientHoverFrom());
        EXPECT_EQ(loaded->SelectionColor(), chosen->SelectionColor());
        EXPECT_EQ(loaded->GridLineColor(), chosen->GridLineColor());
    }
}

TEST_F(StringGrid, FixedRowAlwaysCapsAndRestores)
{
    Grid->SetFixedRowAlways(true);
    Grid->SetRowCount(3);
    Grid->SetFixedRows(5);
    EXPECT_EQ(Grid->FixedRows(), 2);
    Grid->SetRowCount(10);
    EXPECT_EQ(Grid->FixedRows(), 5);
    Grid->SetFixedRows(0);
    EXPECT_EQ(Grid->FixedRows(), 1);
}

TEST_F(StringGrid, FixedRowAlwaysMakesTheLoneRowFixed)
{
    Grid->SetFixedRowAlways(true);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(1);
    bool fixed = false;
    Grid->IsFixedCell(2, 1, fixed);
    EXPECT_TRUE(fixed);
}

TEST_F(StringGrid, SelectRowsClipsToTheGrid)
{
    Grid->SetColCount(4);
    Grid->SetRowCount(8);
    Grid->SelectRows(5, 10);
    EXPECT_EQ(Grid->Selection().Top, 5);
    EXPECT_EQ(Grid->Selection().Bottom, 7);
    EXPECT_TRUE(Grid->RowSelect(6));
    EXPECT_FALSE(Grid->RowSelect(4));
}

TEST_F(StringGrid, DisjunctRowFlags)
{
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    int asked = 0;
    int told = 0;
    bool allow = false;
    Grid->OnRowDisjunctSelect = [&](TObject *, int, bool, bool &Allow) {
        ++asked;
        Allow = allow;
    };
    Grid->OnRowDisjunctSelected = [&](TObject *, int) { ++told; };
    Grid->SetRowSelect(3, true);
    EXPECT_FALSE(Grid->RowSelect(3)); // refused
    EXPECT_EQ(told, 0);
    allow = true;
    Grid->SetRowSelect(3, true);
    EXPECT_TRUE(Grid->RowSelect(3));
    Grid->SetRowSelect(3, true); // the same value: not asked, still told
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(told, 2);
    Grid->SetRowSelect(0, true); // a fixed row is flagged but not listed
    EXPECT_EQ(Grid->SelectedRows()->Count(), 1);
}

TEST_F(StringGrid, FlagErrors)
{
    try {
        (void)Grid->RowSelect(99);
        ADD_FAILURE();
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid row 99 accessed"));
    }
    try {
        Grid->SetRowSelect(-1, true);
        ADD_FAILURE();
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid row accessed"));
    }
    try {
        (void)Grid->ColSelect(Grid->ColCount());
        ADD_FAILURE();
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid column accessed"));
    }
    // A stray huge row never grows the flag lists without end.
    EXPECT_THROW(Grid->SetRowModified(50000000, true), ELoomGridError);
}

// Footer rows and right fixed columns are fixed by the layout: the
// fixed-cell event cannot make them editable.
TEST_F(StringGrid, FooterRowsAndRightFixedColumnsStayFixed)
{
    Grid->SetColCount(6);
    Grid->SetRowCount(8);
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->SetFixedFooters(1);
    Grid->SetFixedRightCols(1);
    Grid->OnIsFixedCell = [](TObject *, int, int, bool &IsFixed) { IsFixed = false; };
    struct Case
    {
        int col, row;
        bool fixed;
    };
    for (Case c : {Case{2, 7, true}, Case{5, 3, true}, Case{5, 7, true}, Case{2, 6, false}, Case{4, 3, false}}) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_EQ(Grid->IsFixed(c.col, c.row), c.fixed);
        EXPECT_EQ(Grid->IsEditable(c.col, c.row), !c.fixed);
    }
}

TEST_F(StringGrid, DisablingTheCurrentRowMovesAway)
{
    Grid->SetColCount(3);
    Grid->SetRow(1);
    Grid->SetRowEnabled(1, false);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_FALSE(Grid->RowEnabled(1));
    EXPECT_TRUE(Grid->RowEnabled(9));
}

TEST_F(StringGrid, RowUpdateFiresOncePerChange)
{
    Grid->SetColCount(3);
    std::vector<std::pair<int, int>> seen;
    Grid->OnRowUpdate = [&](TObject *, int o, int n) { seen.emplace_back(o, n); };
    Grid->SetRow(3);
    Grid->SetRow(3);
    Grid->SetRow(5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(3, 5));
}

TEST_F(StringGrid, FilterListOfAColumn)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(4);
    Grid->SetFilterDropDownAuto(true);
    Grid->SetCells(1, 1, QStringLiteral("a b"));
    Grid->SetCells(1, 2, QStringLiteral("c"));
    Grid->SetCells(1, 3, QStringLiteral("c"));
    ASSERT_TRUE(Grid->BuildFilterList(1));
    ASSERT_EQ(Grid->FilterList()->Count(), 3);
    EXPECT_EQ(Grid->FilterList()->Get(0), QStringLiteral("(All)"));
    EXPECT_EQ(Grid->FilterList()->Get(1), QStringLiteral("a b=\"a b\""));
    EXPECT_EQ(Grid->FilterList()->Get(2), QStringLiteral("c"));
}

} // namespace
