// The selection snapshot window, the selection listener, the cell under a
// screen point, the sizing zone, removal of checked rows, the look setters
// with side effects, the version stamp and the page-number and cell
// scroll-bar events.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/windows/no_active_form.h"
#include "controls/html/html_draw.h"

#include "platform/ui/messages.h"

#include <QApplication>
#include <QWidget>

using namespace cgridtest;

namespace {

using Services = GridTest<TLoomStringGrid>;

// Draws the form's widget and its children into a bitmap of the widget's size, so a test can read
// pixels without showing the window. The white fill gives a known colour wherever the widget
// paints nothing.
QImage SnapshotImage(TForm *form)
{
    QWidget *w = form->Handle();
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// True when the whole pixel column has the colour. One differing pixel is enough for false, so a
// line must run from edge to edge to count. The mask drops the alpha byte, and x must lie inside
// the image.
bool ColumnIs(const QImage &image, int x, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
            return false;
    return true;
}

// The same test along one pixel row: a line broken at a single x gives false.
bool RowIs(const QImage &image, int y, QRgb colour)
{
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
            return false;
    return true;
}

TEST_F(Services, SelectionSnapshotShowsTheRangeWithTheFixedEdgeLines)
{
    Fill(5, 6);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    // The grid's colour keeps red in the lowest byte, while the image is compared with qRgb(255,
    // 0, 0); both mean the same red.
    Grid->SetGridFixedLineColor(0x0000FF); // red
    Grid->SetOptions(Grid->Options() + goFixedVertLine + goFixedHorzLine);
    Form->Show();
    QApplication::processEvents();

    // The lines expected follow from the range: one that starts in fixed column 0 shows the red
    // line at its left edge, one that starts in fixed row 0 shows it at its top, and (0, 0) shows
    // both.
    struct Case
    {
        TGridRect Range;
        bool LeftLine, TopLine;
    };
    const Case cases[] = {
        {GridRect(0, 1, 1, 2), true, false},
        {GridRect(1, 0, 2, 1), false, true},
        {GridRect(0, 0, 2, 2), true, true},
        // Corners in either order give the same picture.
        {GridRect(2, 3, 1, 2), false, false},
    };
    for (const Case &c : cases) {
        // The grid is the form's owner, yet the unique_ptr deletes the form at the end of each
        // round, ahead of that owner.
        std::unique_ptr<TForm> form(Grid->SelectionToForm(c.Range));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Owner(), Grid);
        EXPECT_FALSE(form->Visible()) << "the caller shows it";
        // The size of the two corner cells' union, grid line included.
        const TRect a = Grid->VirtualCellRect(c.Range.Left, c.Range.Top);
        const TRect b = Grid->VirtualCellRect(c.Range.Right, c.Range.Bottom);
        // Taking the minimum and maximum over both cells keeps the expected size right for swapped
        // corners: in the last case Left is 2 and Right is 1.
        EXPECT_EQ(form->Width(), std::max(a.Right, b.Right) - std::min(a.Left, b.Left) + 1);
        EXPECT_EQ(form->Height(), std::max(a.Bottom, b.Bottom) - std::min(a.Top, b.Top) + 1);
        const QImage image = SnapshotImage(form.get());
        // Comparing the two booleans also fails when a red line turns up where none belongs.
        EXPECT_EQ(ColumnIs(image, 0, qRgb(255, 0, 0)), c.LeftLine) << c.Range.Left << "," << c.Range.Top;
        EXPECT_EQ(RowIs(image, 0, qRgb(255, 0, 0)), c.TopLine) << c.Range.Left << "," << c.Range.Top;
        QWidget *w = form->Handle();
        // 192 / 255 is about 0.753. The tolerance is wider than one step of 1/255 (about 0.004),
        // so rounding to a byte does not fail the test.
        EXPECT_NEAR(w->windowOpacity(), 192.0 / 255.0, 0.01);
        EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
    // The picture holds the cells: a range's image differs from another's.
    Grid->SetCells(2, 2, QStringLiteral("XXXXXXXX"));
    std::unique_ptr<TForm> withText(Grid->SelectionToForm(GridRect(2, 2, 2, 2)));
    std::unique_ptr<TForm> empty(Grid->SelectionToForm(GridRect(3, 4, 3, 4)));
    // Fill gave this cell a text of its own, so it is cleared before the snapshot that stands for
    // a blank cell.
    Grid->SetCells(3, 4, QString());
    std::unique_ptr<TForm> empty2(Grid->SelectionToForm(GridRect(3, 4, 3, 4)));
    EXPECT_NE(SnapshotImage(withText.get()), SnapshotImage(empty2.get()));

    // With 5 columns and 6 rows the last valid cell is (4, 5). The three ranges step over the
    // right, left and bottom border by one, and a single bad corner is enough to raise.
    EXPECT_THROW(Grid->SelectionToForm(GridRect(0, 0, 5, 1)), ELoomGridError);
    EXPECT_THROW(Grid->SelectionToForm(GridRect(-1, 0, 1, 1)), ELoomGridError);
    EXPECT_THROW(Grid->SelectionToForm(GridRect(1, 1, 1, 6)), ELoomGridError);
}

TEST_F(Services, RightToLeftTheSnapshotTakesTheCellsWhereTheyShow)
{
    Fill(5, 6);
    Grid->SetGridFixedLineColor(0x0000FF); // red
    Grid->SetOptions(Grid->Options() + goFixedVertLine + goFixedHorzLine);
    // Green is the middle byte in both colour orders, so the same 0x00FF00 can be compared with
    // the masked pixels below. The cell's text is emptied next, because its glyphs would break the
    // count.
    Grid->SetColors(3, 2, 0x00FF00);
    Grid->SetCells(3, 2, QString());
    Grid->Handle()->setLayoutDirection(Qt::RightToLeft);
    Form->Show();
    QApplication::processEvents();
    std::unique_ptr<TForm> cell(Grid->SelectionToForm(GridRect(3, 2, 3, 2)));
    const QImage image = SnapshotImage(cell.get());
    // Counts lime pixels inside a margin of two pixels, which leaves the lines at the cell's edges
    // out. Every remaining pixel must be lime; a snapshot taken from the mirrored position would
    // show another cell.
    int lime = 0;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            lime += (image.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
    EXPECT_EQ(lime, (image.width() - 4) * (image.height() - 4)) << "the picture holds the lime cell";
    // The fixed column stands on the right: so does its edge line.
    std::unique_ptr<TForm> withFixed(Grid->SelectionToForm(GridRect(0, 1, 1, 2)));
    const QImage fixed = SnapshotImage(withFixed.get());
    EXPECT_TRUE(ColumnIs(fixed, fixed.width() - 1, qRgb(255, 0, 0)));
    // The line has to move, not appear twice: for this same range it stood at pixel column 0 when
    // reading left to right.
    EXPECT_FALSE(ColumnIs(fixed, 0, qRgb(255, 0, 0)));
}

TEST_F(Services, SnapshotWindowNeverActivates)
{
    Fill(3, 3);
    std::unique_ptr<TForm> form(Grid->SelectionToForm(GridRect(1, 1, 1, 1)));
    // The messages go straight to the form, so its answers can be checked without a real click or
    // activation.
    EXPECT_EQ(form->Perform(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    EXPECT_EQ(form->Perform(WM_ACTIVATE, 1, 0), 1);
    // A click on the shown picture leaves the focus where it was.
    Form->Show();
    // The grid takes the focus before the picture is shown, so that showing it is what could steal
    // the focus.
    Grid->SetFocus();
    QApplication::processEvents();
    form->Show();
    QApplication::processEvents();
    // No click is simulated. This flag makes the window ignore mouse input, so it is checked in
    // place of a click.
    EXPECT_TRUE(form->Handle()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Asks only that the picture lacks the focus, not that the grid has it, so it also holds where
    // no window becomes active.
    EXPECT_NE(QApplication::focusWidget(), form->Handle());
}

// Keeps the cells it is told of as (column, row) pairs in the order they arrive.
struct TRecorder : ITLoomStringGridSelect
{
    void CellSelected(int ACol, int ARow) override { Cells.push_back({ACol, ARow}); }
    std::vector<std::pair<int, int>> Cells;
};

TEST_F(Services, SelectionListenerHearsEachCellChangeUntilUnregistered)
{
    Fill(4, 5);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    TRecorder first, second;
    Grid->RegisterSelListener(&first);
    Grid->RegisterSelListener(&second); // one listener: the second replaces the first
    Grid->MoveColRow(2, 3, true, true);
    // Stops the test here when nothing was heard, because back() on an empty vector is undefined.
    ASSERT_FALSE(second.Cells.empty());
    // Only the last notice is compared, so the move may report more than one.
    EXPECT_EQ(second.Cells.back(), std::make_pair(2, 3));
    EXPECT_TRUE(first.Cells.empty());
    // Unregistering clears it whichever listener is named.
    Grid->UnRegisterSelListener(&first);
    EXPECT_EQ(Grid->SelListener(), nullptr);
    // The count is taken after unregistering and before the next move; an unchanged count shows
    // that the listener hears nothing more.
    const size_t heard = second.Cells.size();
    Grid->MoveColRow(1, 1, true, true);
    EXPECT_EQ(second.Cells.size(), heard);
}

TEST_F(Services, ScreenPointToCellAndSizingZone)
{
    Fill(5, 6);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    Form->Show();
    QApplication::processEvents();
    const TRect r = Grid->CellRect(2, 3);
    // -9 is neither an expected cell nor the -1 for "no cell", so an output left unset would show.
    int c = -9, w = -9;
    Grid->ScreenToCell(Grid->ClientToScreen(TPoint(r.Left + 3, r.Top + 3)), c, w);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(w, 3);
    Grid->ScreenToCell(Grid->ClientToScreen(TPoint(-50, -50)), c, w);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(w, -1);

    // Header cell (2, 0) and row-header cell (0, 3).
    const TRect h = Grid->CellRect(2, 0);
    const TRect v = Grid->CellRect(0, 3);
    const TRect n = Grid->CellRect(3, 3);
    struct Case
    {
        int X, Y;
        bool ColSizing, RowSizing;
        bool Expected;
    };
    // The points pin the zone's limits: 3 pixels from a header cell's left or top edge is inside,
    // 4 is outside. The same point is tried with its option off and must then be refused, so
    // position and option both have to fit.
    const Case cases[] = {
        {h.Right - 2, h.Top + 5, true, false, true},
        {h.Left + 3, h.Top + 5, true, false, true},
        {h.Left + 4, h.Top + 5, true, false, false},
        {h.Right - 2, h.Top + 5, false, false, false},
        {v.Left + 5, v.Bottom - 3, false, true, true},
        {v.Left + 5, v.Top + 3, false, true, true},
        {v.Left + 5, v.Top + 4, false, true, false},
        {v.Left + 5, v.Bottom - 3, false, false, false},
        // A normal cell far from the fixed ones is no sizing place.
        {n.Right - 2, n.Top + 5, true, true, false},
        {-5, -5, true, true, false},
    };
    for (const Case &k : cases) {
        // Both options are cleared first, so that a case does not inherit them from the one
        // before.
        TGridOptions o = Grid->Options() - goColSizing - goRowSizing;
        if (k.ColSizing)
            o = o + goColSizing;
        if (k.RowSizing)
            o = o + goRowSizing;
        Grid->SetOptions(o);
        EXPECT_EQ(Grid->InSizingZone(k.X, k.Y), k.Expected) << k.X << "," << k.Y;
    }
}

TEST_F(Services, RemoveCheckedRowsRemovesOnlyRowsInTheGivenState)
{
    Fill(3, 7);
    Grid->SetFixedRows(1);
    // states[r - 1] belongs to row r, as row 0 is the header and gets no box. Rows 1, 3 and 4 are
    // checked; 3 and 4 are neighbours, so a loop that skipped the row moving up after a removal
    // would be caught.
    const bool states[] = {true, false, true, true, false, false};
    for (int r = 1; r < 7; ++r)
        Grid->AddCheckBox(1, r, states[r - 1], false);
    int changes = 0;
    // Set after the boxes are added, so that only the removal is counted: three rows go, three
    // calls come.
    Grid->OnCellsChanged = [&](TObject *, const TGridRect &) { ++changes; };
    Grid->RemoveCheckedRows(1, true);
    ASSERT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("c0r0"));
    EXPECT_EQ(Grid->Cells(0, 1), QStringLiteral("c0r2"));
    EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("c0r5"));
    EXPECT_EQ(Grid->Cells(0, 3), QStringLiteral("c0r6"));
    EXPECT_EQ(changes, 3);
    // Zero means that any update lock taken during the removal was released again.
    EXPECT_EQ(Grid->UpdateCount(), 0);
    // The rows left below the header are all unchecked, so only the header remains.
    Grid->RemoveCheckedRows(1, false);
    EXPECT_EQ(Grid->RowCount(), 1);
    // A column without check boxes reads as unchecked everywhere.
    Fill(3, 4);
    Grid->RemoveCheckedRows(2, true);
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_THROW(Grid->RemoveCheckedRows(3, true), ELoomGridError);
    EXPECT_THROW(Grid->RemoveCheckedRows(-1, false), ELoomGridError);
}

TEST_F(Services, SettersWithSideEffectsVersionAndEvents)
{
    // The highlight colours are read through free functions, outside the grid, so setting them on
    // this grid reaches beyond it. They are saved here and put back below to keep later tests
    // unaffected.
    const TColor back = HTMLHighlightBackColor();
    const TColor text = HTMLHighlightTextColor();
    Grid->SetHighlightColor(0x00FFFF);
    Grid->SetHighlightTextColor(0x0000FF);
    EXPECT_EQ(HTMLHighlightBackColor(), 0x00FFFF);
    EXPECT_EQ(HTMLHighlightTextColor(), 0x0000FF);
    SetHTMLHighlightColors(back, text);

    Grid->SetAutoThemeAdapt(true);
    EXPECT_TRUE(Grid->SearchFooter()->AutoThemeAdapt());
    Grid->SetAutoThemeAdapt(false);
    EXPECT_FALSE(Grid->SearchFooter()->AutoThemeAdapt());

    EXPECT_EQ(Grid->ArrowColor(), 0x00FF00);
    Grid->SetArrowColor(0x0000FF);
    EXPECT_EQ(Grid->ArrowColor(), 0x0000FF);

    TShowModified modified;
    modified.SetEnabled(true);
    Grid->SetShowModified(&modified);
    EXPECT_TRUE(Grid->ShowModified()->Enabled());

    TBitmap indicator;
    indicator.SetSize(8, 8);
    Grid->SetRowIndicator(&indicator);
    EXPECT_EQ(Grid->RowIndicator()->Width(), 8);

    EXPECT_EQ(Grid->Version(), QStringLiteral("6.2.1.3"));

    int page = 0, pageCol = 0;
    // The handler writes the text through its reference parameter, and the caller must get that
    // text back in pageText.
    Grid->OnPrintGetPageNum = [&](TObject *, int p, int pc, QString &s) {
        page = p;
        pageCol = pc;
        s = QStringLiteral("Page %1").arg(p);
    };
    TLoomStringGrid *probe = Grid;
    QString pageText;
    probe->DoPrintGetPageNum(3, 2, pageText);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(pageCol, 2);
    EXPECT_EQ(pageText, QStringLiteral("Page 3"));
    EXPECT_EQ(probe->GetVersionString(), QStringLiteral("6.2.1.3 Sep, 2012"));
    std::vector<int> scroll;
    probe->DoScrollCell(1, 2, 5, 0, 10); // no handler: nothing happens
    // The arguments are all different, so two swapped on their way to the handler would show.
    Grid->OnScrollCell = [&](TObject *, int c, int r, int pos, int lo, int hi) { scroll = {c, r, pos, lo, hi}; };
    probe->DoScrollCell(1, 2, 5, 0, 10);
    EXPECT_EQ(scroll, (std::vector<int>{1, 2, 5, 0, 10}));
    std::vector<int> edges;
    Grid->OnSelectionChanged = [&](TObject *, int l, int t, int r, int b) { edges = {l, t, r, b}; };
    probe->DoSelectionChanged(1, 2, 3, 4);
    EXPECT_EQ(edges, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ColumnGridVersion, KeepsItsOwnStamp)
{
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    // The form owns the grid, so there is no delete here; the grid goes when the unique_ptr frees
    // the form.
    auto *grid = new TLoomColumnGrid(form.get());
    EXPECT_EQ(grid->Version(), QStringLiteral("3.1.3.1"));
}

} // namespace
