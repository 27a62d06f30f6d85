// Calculations, sizing, the floating footer's results, the save range, the
// save and row hooks and the selection API.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/files/formats/cell_stream/grid_stream_records.h"

#include <QFontMetrics>

using namespace cgridtest;

namespace {

using Calc = GridTest<TLoomStringGrid>;

// Writes the texts downwards from row first; the default of 1 starts below a single fixed row. The
// grid is not enlarged here, so the caller sets the row count before: four texts need rows 1 to 4
// and thus a count of five.
void SetColumn(TLoomStringGrid *g, int c, const std::vector<QString> &texts, int first = 1)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        g->SetCells(c, first + int(i), texts[i]);
}

// One column holds three numbers and one text that cannot be read as a number, and each aggregate
// treats that text in its own way: the sum skips it, the average counts its row, and the distinct
// count takes it as a value.
TEST_F(Calc, ColumnAggregates)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    Grid->SetFixedRows(1);
    // "1.2.3" is no number (a plain word reads as 0 in the typed access).
    SetColumn(Grid, 1, {"4", "1.2.3", "2", "6"});
    // The range -1, -1 stands for the normal rows, 1 to 4 here: 4 + 2 + 6 = 12. The average below
    // confirms that the fixed row is not part of it, since its divisor is 4.
    EXPECT_DOUBLE_EQ(Grid->ColumnSum(1, -1, -1), 12);
    // Every row of the range counts in the divisor: 12 / 4.
    EXPECT_DOUBLE_EQ(Grid->ColumnAvg(1, -1, -1), 3);
    // Had the text been read as 0, the minimum would be 0 instead of 2.
    EXPECT_DOUBLE_EQ(Grid->ColumnMin(1, 1, 4), 2);
    EXPECT_DOUBLE_EQ(Grid->ColumnMax(1, 1, 4), 6);
    // Compares texts, not numbers: "4", "1.2.3", "2" and "6" are four different values.
    EXPECT_DOUBLE_EQ(Grid->ColumnDistinct(1, 1, 4), 4);
    // Unlike the average, the deviation leaves the text's row out and divides by the number of
    // values. The mean of 4, 2 and 6 is 4, the squares add up to 0 + 4 + 4 = 8, and the root of 8
    // / 3 is 1.632993. Dividing by n - 1 would give 2.
    EXPECT_NEAR(Grid->ColumnStdDev(1, 1, 4), 1.632993, 1e-6);
    // A range whose end lies before its start is empty, and the result is 0; for the average this
    // also means that no division by a row count of zero takes place.
    EXPECT_DOUBLE_EQ(Grid->ColumnSum(1, 3, 2), 0);
    EXPECT_DOUBLE_EQ(Grid->ColumnAvg(1, 3, 2), 0);
    // A text in the first row of the range is skipped, not an error.
    EXPECT_DOUBLE_EQ(Grid->ColumnMin(1, 2, 4), 2);
    // The handler hands its result back through the reference parameter, and ColumnCustomCalc
    // returns that value.
    Grid->OnColumnCalc = [](TObject *, int, int, int, double &Res) { Res = 42; };
    EXPECT_DOUBLE_EQ(Grid->ColumnCustomCalc(1, 1, 4), 42);
}

// The same rules along a row. The first argument is the row, the other two are the first and last
// column.
TEST_F(Calc, RowAggregates)
{
    Grid->SetColCount(5);
    Grid->SetRowCount(2);
    Grid->SetCells(1, 1, QStringLiteral("1"));
    Grid->SetCells(2, 1, QStringLiteral("1.2.3"));
    Grid->SetCells(3, 1, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(Grid->RowSum(1, 1, 3), 6);
    // The text's cell counts in the divisor here too: (1 + 5) / 3 = 2, where skipping it would
    // give 3.
    EXPECT_DOUBLE_EQ(Grid->RowAvg(1, 1, 3), 2);
    EXPECT_DOUBLE_EQ(Grid->RowMin(1, 1, 3), 1);
    // The range begins with the text and ends with an empty cell, so neither end of it supplies
    // the maximum.
    EXPECT_DOUBLE_EQ(Grid->RowMax(1, 2, 4), 5);
    EXPECT_DOUBLE_EQ(Grid->RowAvg(1, 3, 2), 0); // empty range
}

// The number comes from the row's position among the normal rows, plus the offset; the start value
// leaves out leading rows but does not restart the count.
TEST_F(Calc, AutoNumbering)
{
    struct Case
    {
        TSortDirection dir;
        // A start of 2 leaves the first two normal rows alone, and the third gets 3, not 1. An
        // offset of 10 turns 1 into 11.
        int start, offset;
        std::vector<QString> col;
    };
    const Case cases[] = {
        {sdAscending, 0, 0, {"1", "2", "3", "4"}},
        {sdDescending, 0, 0, {"4", "3", "2", "1"}},
        {sdAscending, 0, 10, {"11", "12", "13", "14"}},
        {sdAscending, 2, 0, {"", "", "3", "4"}},
    };
    // The cases share one grid, so all three settings are set in each pass, including those that
    // are 0.
    for (const Case &k : cases) {
        Grid->SetColCount(2);
        Grid->SetRowCount(5);
        Grid->SetFixedRows(1);
        // Needed for the last case: it expects rows 1 and 2 empty, and the case before it wrote 11
        // and 12 there.
        Grid->ClearNormalCells();
        Grid->SetAutoNumberDirection(k.dir);
        Grid->SetAutoNumberStart(k.start);
        Grid->SetAutoNumberOffset(k.offset);
        Grid->AutoNumberCol(1);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(Grid->Cells(1, r), k.col[std::size_t(r - 1)]) << int(k.dir) << k.start << k.offset << r;
    }
}

// The header is the longest text of its column, so it decides the width although it stands in a
// fixed row.
TEST_F(Calc, AutoSizeColFollowsTheWidestTextIncludingTheHeader)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(4);
    Grid->SetFixedRows(1);
    const QString header = QStringLiteral("A rather long header");
    Grid->SetCells(1, 0, header);
    Grid->SetCells(1, 1, QStringLiteral("x"));
    Grid->SetCells(1, 2, QStringLiteral("yy"));
    Grid->AutoSizeCol(1);
    // Measured with the fixed font, because the header lies in row 0, which is a fixed row. The
    // normal font could give another width.
    const int text = QFontMetrics(Grid->FixedFont()->ToQFont()).horizontalAdvance(header);
    EXPECT_EQ(Grid->ColWidths(1), text + 4 + 2 * Grid->GridLineWidth() + 2);
    // Grow-only keeps a wider column; Extra adds to the result.
    Grid->SetColWidths(1, 500);
    // With this switch on, the header's smaller width is ignored and the 500 set above stays.
    Grid->SetSizeGrowOnly(true);
    Grid->AutoSizeCol(1);
    EXPECT_EQ(Grid->ColWidths(1), 500);
    Grid->SetSizeGrowOnly(false);
    // The limit is applied after the extra width has been added: the result is exactly 60, not 65.
    Grid->SetMaxColWidth(60);
    Grid->AutoSizeCol(1, 5);
    EXPECT_EQ(Grid->ColWidths(1), 60);
}

// Sizes all columns and rows in one call. The first argument includes the fixed cells, the second
// is added to the column widths and the third to the row heights.
TEST_F(Calc, AutoSizeCellsFitsColumnsAndGrowsRowsToTheirTexts)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(4);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    const QString wide = QStringLiteral("A fairly wide text");
    Grid->SetCells(1, 1, QStringLiteral("x"));
    Grid->SetCells(1, 2, wide);
    Grid->SetCells(2, 3, QStringLiteral("one\rtwo\rthree"));
    Grid->SetCells(1, 0, QStringLiteral("A header far wider than anything below it"));
    // Noted before the call, so the later comparison does not depend on what the default column
    // width is.
    const int before0 = Grid->ColWidths(0);
    const QFontMetrics fm(Grid->Font()->ToQFont());
    // The grid's own text offset enters the expected sizes, once per width and once per height.
    const TPoint off = Grid->XYOffset();
    Grid->AutoSizeCells(false, 3, 1);
    // The widest normal text decides (the header is a fixed cell: not asked).
    EXPECT_EQ(Grid->ColWidths(1), fm.horizontalAdvance(wide) + 3 + off.X);
    EXPECT_EQ(Grid->ColWidths(0), before0) << "fixed columns stay";
    // Three lines make the row three lines high; rows never shrink.
    EXPECT_EQ(Grid->RowHeights(3), 3 * fm.height() + 1 + off.Y);
    EXPECT_EQ(Grid->RowHeights(1), Grid->DefaultRowHeight());
    // A narrow column shrinks to its text; grow-only keeps it wide.
    Grid->SetColWidths(2, 400);
    // Under grow-only, column 2 keeps its 400 although its longest line is far narrower.
    Grid->SetSizeGrowOnly(true);
    Grid->AutoSizeCells(false, 0, 0);
    EXPECT_EQ(Grid->ColWidths(2), 400);
    Grid->SetSizeGrowOnly(false);
    // Column 1's text needs more than 50, so the limit decides. Column 2 may now shrink too,
    // because grow-only is off again.
    Grid->SetMaxColWidth(50);
    Grid->AutoSizeCells(false, 0, 0);
    EXPECT_EQ(Grid->ColWidths(1), 50) << "limited to MaxColWidth";
    EXPECT_LT(Grid->ColWidths(2), 400);
    // With the fixed cells, the header widens its column.
    Grid->SetMaxColWidth(0);
    // A limit of 0 means no limit. Otherwise the long header could not get its full width, and the
    // expected value below would not be reached.
    Grid->AutoSizeCells(true, 0, 0);
    EXPECT_EQ(Grid->ColWidths(1),
              QFontMetrics(Grid->FixedFont()->ToQFont()).horizontalAdvance(Grid->Cells(1, 0)) + off.X);
}

// Covers the two ends of fitting: columns that already fill the client width, and columns that
// give no proportion to scale by.
TEST_F(Calc, AutoFitColumnsOnAnExactFitChangesNothing)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetFixedCols(0);
    const int w = Grid->ClientWidth();
    Grid->SetColWidths(0, w / 3);
    Grid->SetColWidths(1, w / 3);
    // The last column takes the remainder of the division, so the three add up to the client width
    // exactly. A width of 100 is split into 33, 33 and 34.
    Grid->SetColWidths(2, w - 2 * (w / 3));
    Grid->AutoFitColumns(true);
    EXPECT_EQ(Grid->ColWidths(0), w / 3);
    EXPECT_EQ(Grid->ColWidths(2), w - 2 * (w / 3));
    // Columns of no width at all are no division by zero.
    for (int c = 0; c < 3; ++c)
        Grid->SetColWidths(c, 0);
    // With all widths 0 there is no ratio between the columns. The test asks for some width to be
    // handed out, not for a particular split.
    Grid->AutoFitColumns(true);
    EXPECT_GT(Grid->ColWidths(0) + Grid->ColWidths(1) + Grid->ColWidths(2), 0);
}

// Follows a footer result from its first computation through a change of the data to the point
// where calculation is switched off.
TEST_F(Calc, FooterColumnResults)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(10); // one fixed row, 8 rows, the footer row last
    Grid->SetFixedRows(1);
    for (int r = 1; r <= 8; ++r)
        Grid->SetCells(1, r, QString::number(r));
    Grid->FloatingFooter()->SetVisible(true);
    // Setting the calculation computes the result at once; no separate call is needed before the
    // cell is read. The count is 8 although column 2 holds no texts, so rows are counted, not
    // filled cells.
    Grid->SetColumnCalc(2, acCOUNT);
    EXPECT_EQ(Grid->Cells(2, 9), QStringLiteral("8"));
    Grid->SetColumnCalc(1, acSUM);
    // 1 + 2 + ... + 8 = 36, written with two decimals, whereas the count above is a plain integer.
    EXPECT_EQ(Grid->Cells(1, 9), QStringLiteral("36.00"));
    EXPECT_EQ(Grid->GetColumnCalc(1), acSUM);
    // Clearing cells recomputes the footer by itself: 36 - 8 = 28.
    Grid->ClearRect(1, 8, 1, 8);
    EXPECT_EQ(Grid->Cells(1, 9), QStringLiteral("28.00"));
    // From here on the footer text is left as it stands. Clearing row 7 would otherwise bring the
    // sum down to 21.
    Grid->FloatingFooter()->SetEnableCalculation(false);
    Grid->ClearRect(1, 7, 1, 7);
    EXPECT_EQ(Grid->Cells(1, 9), QStringLiteral("28.00"));
}

// A descendant that takes the footer slot over replaces the computation of
// the columns it handles and keeps the rest by calling the grid's own.
class TOwnFooterGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    // Column 1 does not reach the inherited method, which would write the sum into the same cell.
    // The text goes to the last row, because that is the footer row.
    void DoCalcFooter(int ACol) override
    {
        if (ACol == 1)
            SetCells(1, RowCount() - 1, QStringLiteral("mine"));
        else
            TLoomStringGrid::DoCalcFooter(ACol);
    }
};

TEST_F(Calc, AnOverriddenFooterSlotReplacesTheComputation)
{
    auto *own = new TOwnFooterGrid(Form.get());
    own->SetParent(Form.get());
    own->SetColCount(3);
    own->SetRowCount(6);
    own->SetFixedRows(1);
    for (int r = 1; r <= 4; ++r) {
        own->SetCells(1, r, QString::number(r));
        own->SetCells(2, r, QString::number(r));
    }
    // Shown before the calculations are set, so that row 5 is the footer row when SetColumnCalc
    // computes the results.
    own->FloatingFooter()->SetVisible(true);
    own->SetColumnCalc(1, acSUM);
    own->SetColumnCalc(2, acSUM);
    // Both columns hold 1 to 4 and both ask for a sum, so without the override this cell would
    // read 10.00 like its neighbour.
    EXPECT_EQ(own->Cells(1, 5), QStringLiteral("mine"));
    EXPECT_EQ(own->Cells(2, 5), QStringLiteral("10.00"));
}

TEST_F(Calc, TheFooterRowIsAFixedFooterOnlyInItsLastRowStyle)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    Grid->FloatingFooter()->SetVisible(true);
    // Showing the footer in its default style is enough to make the last row a fixed footer;
    // SetFixedFooters is not called.
    EXPECT_EQ(Grid->FixedFooters(), 1);
    EXPECT_TRUE(Grid->HideLastRow());
    // Changing the style of a footer that is already visible has to give the fixed row back;
    // otherwise the last data row would stay hidden.
    Grid->FloatingFooter()->SetFooterStyle(fsColumnPreview);
    EXPECT_EQ(Grid->FixedFooters(), 0);
    EXPECT_FALSE(Grid->HideLastRow());
    // This footer belongs to no grid, so the assignment has to manage without one.
    TFloatingFooter copy(nullptr);
    copy.Assign(Grid->FloatingFooter());
    EXPECT_TRUE(copy.Visible());
    EXPECT_EQ(copy.FooterStyle(), fsColumnPreview);
}

TEST_F(Calc, GroupingAssignCopiesTheLookButNotTheLines)
{
    TGrouping a, b;
    a.SetMergeHeader(true);
    a.SetAutoCheckGroup(true);
    a.SetSummary(true);
    a.SetSummaryLineWidth(5);
    a.SetHeaderLineColor(0x123456);
    // The two header and check switches go over. The summary switch and the line settings of the
    // target keep their defaults, so 2 and 0xFF0000 remain instead of 5 and 0x123456.
    b.Assign(&a);
    EXPECT_TRUE(b.MergeHeader());
    EXPECT_TRUE(b.AutoCheckGroup());
    EXPECT_FALSE(b.Summary());
    EXPECT_EQ(b.SummaryLineWidth(), 2);
    EXPECT_EQ(b.HeaderLineColor(), TColor(0xFF0000));
}

// Rows 0 and 7 and column 0 are fixed, so the range to save depends on whether fixed cells are
// included.
TEST_F(Calc, SaveRangeAndUsedCells)
{
    Grid->SetColCount(5);
    Grid->SetRowCount(8);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    Grid->SetFixedFooters(1);
    Grid->SetSaveFixedCells(false);
    EXPECT_EQ(Grid->SaveStartRow(), 1);
    EXPECT_EQ(Grid->SaveEndRow(), 6);
    // Both ends count: 6 - 1 + 1 = 6 rows. Likewise columns 1 to 4 make four.
    EXPECT_EQ(Grid->SaveRowCount(), 6);
    EXPECT_EQ(Grid->SaveStartCol(), 1);
    EXPECT_EQ(Grid->SaveColCount(), 4);
    // Brings in the header and also the fixed footer: rows 0 to 7 make eight.
    Grid->SetSaveFixedRows(true);
    EXPECT_EQ(Grid->SaveStartRow(), 0);
    EXPECT_EQ(Grid->SaveRowCount(), 8);
    // A grid without texts reports the one-cell rectangle at the origin, not an inverted one, so
    // callers can loop over it without a special case.
    EXPECT_EQ(Grid->UsedCells(), GridRect(0, 0, 0, 0));
    Grid->SetCells(3, 2, QStringLiteral("x"));
    EXPECT_EQ(Grid->UsedCells(), GridRect(3, 2, 3, 2));
}

// Shows the order in which a cell's saved text is formed: the check box state or text first, then
// the removal of markup if that is asked for, and the handler last.
TEST_F(Calc, SaveTextOfCheckBoxesAndHtml)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->CreateCellGraphic(1, 1)->SetCheckBox(true, false, false, haLeft, vaTop);
    Grid->CreateCellGraphic(1, 2)->SetCheckBox(false, false, false, haLeft, vaTop);
    EXPECT_EQ(Grid->GetSaveCellText(1, 1), QStringLiteral("Y"));
    EXPECT_EQ(Grid->GetSaveCellText(1, 2), QStringLiteral("N"));
    Grid->SetCells(2, 1, QStringLiteral("<B>bold</B>"));
    EXPECT_EQ(Grid->GetSaveCellText(2, 1), QStringLiteral("<B>bold</B>"));
    Grid->SetSaveWithHTML(false);
    EXPECT_EQ(Grid->GetSaveCellText(2, 1), QStringLiteral("bold"));
    // The handler sees the text after the markup has gone and changes it in place, which gives
    // "bold!" and not a mix with the tags.
    Grid->OnSaveCell = [](TObject *, int, int, QString &Value) { Value += u'!'; };
    EXPECT_EQ(Grid->GetSaveCellText(2, 1), QStringLiteral("bold!"));
}

// Removing row 1 would leave nothing but the fixed row. By default the row is therefore emptied
// and kept, and the count stays at 2.
TEST_F(Calc, DeletingTheOnlyRowClearsItUnlessFixedRowAlways)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetCells(1, 1, QStringLiteral("only"));
    int deleted = -1;
    // The event also fires when the row was merely emptied, so a handler must not conclude from it
    // that the row count went down.
    Grid->OnAutoDeleteRow = [&](TObject *, int ARow) { deleted = ARow; };
    Grid->DoRemoveRow(1);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_TRUE(Grid->Cells(1, 1).isEmpty());
    EXPECT_EQ(deleted, 1);
    Grid->SetCells(1, 1, QStringLiteral("only"));
    // With this switch the grid may consist of its fixed row alone, so the same call now really
    // removes the row.
    Grid->SetFixedRowAlways(true);
    Grid->DoRemoveRow(1);
    EXPECT_EQ(Grid->RowCount(), 1);
}

// ---- selection ----------------------------------------------------------------------------

using Selecting = GridTest<TLoomStringGrid>;

TEST_F(Selecting, SelectedTextJoinsCellsWithTabsAndRowsWithLineBreaks)
{
    Grid->SetColCount(4);
    Grid->SetRowCount(4);
    Grid->SetCells(1, 1, QStringLiteral("a"));
    Grid->SetCells(2, 1, QStringLiteral("b"));
    Grid->SetCells(1, 2, QStringLiteral("c"));
    Grid->SetCells(2, 2, QStringLiteral("d"));
    Grid->SelectCells(1, 1, 2, 2);
    // Separators stand between cells and between rows; there is none after the last row.
    EXPECT_EQ(Grid->SelectedText(), QStringLiteral("a\tb\r\nc\td"));
    // A line break inside a cell would look like the start of a new row, so in this format the
    // text is put in quotes. The other cells stay unquoted.
    Grid->SetCells(1, 1, QStringLiteral("x\ry"));
    Grid->SetExcelClipboardFormat(true);
    EXPECT_EQ(Grid->SelectedText(), QStringLiteral("\"x\ry\"\tb\r\nc\td"));
}

TEST_F(Selecting, SelectedCellsAndCounters)
{
    Grid->SetColCount(6);
    Grid->SetRowCount(10);
    Grid->SelectCells(1, 2, 2, 4);
    // Two columns, 1 to 2, times three rows, 2 to 4.
    EXPECT_EQ(Grid->SelectedCellsCount(), 6);
    EXPECT_TRUE(Grid->GetSelectedCells(2, 4));
    EXPECT_FALSE(Grid->GetSelectedCells(3, 4));
    EXPECT_EQ(Grid->SelectedColCount(), 2);
    EXPECT_EQ(Grid->SelectedRowCount(), 3);
    // Translates a position among the selected rows into a grid row: position 0 is row 2 and
    // position 2 is row 4. Position 3 is past the last selected row and gives -1.
    EXPECT_EQ(Grid->GetSelectedRow(0), 2);
    EXPECT_EQ(Grid->GetSelectedRow(2), 4);
    EXPECT_EQ(Grid->GetSelectedRow(3), -1);

    // In this mode cells are selected one by one. The list is cleared first, so that the block
    // selected above cannot add to the counts below.
    Grid->MouseActions()->SetDisjunctCellSelect(true);
    Grid->ClearSelectedCells();
    Grid->SetSelectedCells(2, 5, true);
    // Selecting the same cell twice leaves one entry, so a single deselection is enough to empty
    // the list again.
    Grid->SetSelectedCells(2, 5, true);
    EXPECT_EQ(Grid->SelectedCellsCount(), 1);
    EXPECT_EQ(Grid->GetSelectedCell(0), (TGridCoord{2, 5}));
    Grid->SetSelectedCells(2, 5, false);
    EXPECT_EQ(Grid->SelectedCellsCount(), 0);
}

TEST_F(Selecting, SelectedRowCountStopsAboveTheFooters)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(8);
    Grid->SetFixedRows(1);
    Grid->SetFixedFooters(2);
    // The selection runs down to row 7, but rows 6 and 7 are footers, so rows 3, 4 and 5 are
    // counted.
    Grid->SelectCells(1, 3, 1, 7);
    EXPECT_EQ(Grid->SelectedRowCount(), 3);
}

TEST_F(Selecting, HiddenRowStrings)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    Grid->SetCells(1, 3, QStringLiteral("hidden"));
    // Hiding keeps the row's texts in a list that is read by column index. For row 2, which is
    // visible, there is no such list and the result is null.
    Grid->HideRow(3);
    ASSERT_NE(Grid->GetHiddenRowStrings(3), nullptr);
    EXPECT_EQ(Grid->GetHiddenRowStrings(3)->Get(1), QStringLiteral("hidden"));
    EXPECT_EQ(Grid->GetHiddenRowStrings(2), nullptr);
}

} // namespace

namespace {

// Each record is given its owner in the constructor, so there is no delete here: destroying the
// owner at the end of the scope takes the records with it.
TEST_F(Calc, StreamRecordsOwnWhatTheyCarry)
{
    TComponent owner(nullptr);
    auto *cell = new TGridCellIO(&owner);
    cell->SetCol(3);
    // This value does not fit a signed 16-bit number, where it would read back as -1.
    cell->SetRow(65535);
    cell->SetCell(QStringLiteral("x"));
    EXPECT_EQ(cell->Row(), 65535);
    // Takes the grid as well, because the cell properties it carries have to know which grid they
    // belong to.
    auto *props = new TGridCellPropIO(&owner, Grid);
    props->CellProperties()->SetCellSpanX(2);
    EXPECT_EQ(props->CellProperties()->OwnerGrid(), Grid);
    auto *list = new TGridSLIO(&owner);
    list->Strings()->SetCommaText(QStringLiteral("a,b"));
    EXPECT_EQ(list->Strings()->Count(), 2);
    new TGridGraphicIO(&owner);
    new TGridBMPIO(&owner);
    new TGridIconIO(&owner);
    new TGridPicIO(&owner);
    new TGridFilePicIO(&owner);
    // Three records were filled above and five were merely constructed; all eight must have
    // registered with the owner.
    EXPECT_EQ(owner.ComponentCount(), 8);
}

} // namespace
