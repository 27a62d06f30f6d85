// Painting: DrawCell for every visible cell with its draw state, the default
// look (fixed colour, selection highlight, grid lines), and the demo grid.

#include "grid_test_util.h"

#include "platform/grid/grid_scroll_bar.h"

#include "support/grid_demo.h"
#include "support/render_png.h"

#include <QScrollBar>

#include <map>

using namespace gridtest;

namespace {

// Keys the maps below as column first, then row, the order in which DrawCell passes them.
std::pair<int, int> P(int c, int r) { return {c, r}; }

using GridPaint = GridFixture<TDrawGrid>;

TEST_F(GridPaint, DrawCellRunsOnceForEveryVisibleCellWithItsState)
{
    Grid->SetColCount(20);
    Grid->SetRowCount(50);
    // Row 0 stays as the fixed row, and rows 1 to 9 are scrolled out between it and row 10.
    Grid->SetTopRow(10);
    // The range lies below the top row, so its cells are among those drawn.
    Grid->SetSelection(GridRect(2, 11, 3, 12));
    std::map<std::pair<int, int>, TGridDrawState> drawn;
    std::map<std::pair<int, int>, TRect> rects;
    int calls = 0;
    Grid->OnDrawCell = [&](TObject *, int c, int r, const TRect &rect, TGridDrawState state) {
        ++calls;
        drawn[P(c, r)] = state;
        rects[P(c, r)] = rect;
    };
    RenderControl(*Grid);
    int visible = 0;
    for (int r = 0; r < Grid->RowCount(); ++r)
        for (int c = 0; c < Grid->ColCount(); ++c)
            if (!Grid->CellRect(c, r).IsEmpty()) {
                // An empty CellRect stands for a cell that is out of view, so this count is worked
                // out from the geometry and not from the painting it is compared with.
                ++visible;
                ASSERT_TRUE(drawn.count(P(c, r))) << c << "," << r;
                EXPECT_EQ(rects[P(c, r)], Grid->CellRect(c, r));
            }
    // Two counts are needed: a cell drawn twice raises calls but not the size of the map, while a
    // cell drawn out of view raises both.
    EXPECT_EQ(calls, visible);
    EXPECT_EQ(int(drawn.size()), visible);
    // Fixed cells carry gdFixed alone, even (0, 11), whose row runs through the selection.
    EXPECT_EQ(drawn[P(0, 0)], TGridDrawState{gdFixed});
    EXPECT_EQ(drawn[P(0, 11)], TGridDrawState{gdFixed});
    EXPECT_EQ(drawn[P(5, 0)], TGridDrawState{gdFixed});
    // Opposite corners of the selection. Neither has gdFocused, since this test never shows the
    // form or focuses the grid.
    EXPECT_EQ(drawn[P(2, 11)], TGridDrawState{gdSelected});
    EXPECT_EQ(drawn[P(3, 12)], TGridDrawState{gdSelected});
    EXPECT_EQ(drawn[P(4, 12)], TGridDrawState{});
    EXPECT_FALSE(drawn.count(P(1, 5))) << "rows above the top row are not drawn";
}

TEST_F(GridPaint, TheFocusedCurrentCellIsDrawnFocused)
{
    // gdFocused needs real focus, so the form has to be active before the cell is chosen.
    ShowFocused();
    Grid->FocusCell(2, 2, true);
    TGridDrawState state;
    Grid->OnDrawCell = [&](TObject *, int c, int r, const TRect &, TGridDrawState s) {
        if (c == 2 && r == 2)
            state = s;
    };
    RenderControl(*Grid);
    // A single current cell is also the whole selection, hence both flags. The extra parentheses
    // keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(state, (TGridDrawState{gdFocused, gdSelected}));
}

TEST_F(GridPaint, TheDefaultLookFillsFixedAndSelectedCellsAndDrawsLines)
{
    Grid->SetColCount(4);
    Grid->SetRowCount(4);
    Grid->SetSelection(GridRect(2, 2, 3, 3));
    const QImage image = RenderControl(*Grid);
    // The image covers the whole control while CellRect counts from the viewport, so each sample
    // is shifted by the viewport's position.
    const QPoint origin = Viewport(*Grid)->pos();
    auto pixel = [&](int x, int y) { return QColor(image.pixel(origin + QPoint(x, y))); };
    const TRect fixed = Grid->CellRect(0, 1);
    const TRect selected = Grid->CellRect(2, 2);
    const TRect plain = Grid->CellRect(1, 1);
    // The samples are taken just inside the lower left corner, clear of the lines along the cell's
    // right and bottom.
    EXPECT_EQ(pixel(fixed.Left + 1, fixed.Bottom - 2), TColorToQColor(clBtnFace));
    EXPECT_EQ(pixel(selected.Left + 1, selected.Bottom - 2), TColorToQColor(clHighlight));
    EXPECT_EQ(pixel(plain.Left + 1, plain.Bottom - 2), TColorToQColor(clWindow));
    // Right is exclusive: the pixel at that x is the first one past the cell, where the line runs.
    EXPECT_EQ(pixel(plain.Right, plain.Top + 3), TColorToQColor(clSilver)) << "line between normal cells";
    EXPECT_EQ(pixel(fixed.Right, fixed.Top + 3), TColorToQColor(clBlack)) << "line of a fixed column";
    const TRect last = Grid->CellRect(3, 3);
    EXPECT_EQ(pixel(last.Right + 5, 5), TColorToQColor(clWindow)) << "beyond the cells";
    // Without the lines the cells touch.
    Grid->SetOptions(Grid->Options() - goVertLine);
    const QImage noLines = RenderControl(*Grid);
    // The same pixel now belongs to cell (2, 1), which is outside the selection and so has the
    // plain window colour.
    EXPECT_EQ(QColor(noLines.pixel(origin + QPoint(plain.Right, plain.Top + 3))), TColorToQColor(clWindow));
}

// The grid's scroll bar shows a picture it keeps between paints (a window
// shown again repaints all of itself). Whatever the bar is drawn from may
// change in between: after each change it must look exactly like a plain
// Qt scroll bar in the same state, on the same window.
TEST_F(GridPaint, TheScrollBarLooksLikeAPlainBarAfterEveryChange)
{
    Grid->SetColCount(5);
    Grid->SetRowCount(500);
    ShowActive(Form);
    QScrollBar *bar = Grid->ScrollArea()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    auto *plain = new QScrollBar(Qt::Vertical, Form->Handle());
    // Same place in the same window, but lowered beneath the grid. grab() renders the widget
    // itself, so being covered does not matter.
    plain->move(bar->mapTo(Form->Handle(), QPoint(0, 0)));
    plain->lower();
    plain->show();
    auto expectPlainLook = [&](const char *step) {
        QApplication::processEvents();
        plain->resize(bar->size());
        // The range goes in before the value, because QScrollBar clamps a value to the range it
        // has at that moment.
        plain->setRange(bar->minimum(), bar->maximum());
        plain->setPageStep(bar->pageStep());
        plain->setSingleStep(bar->singleStep());
        plain->setValue(bar->value());
        plain->setEnabled(bar->isEnabled());
        // Every colour the bar shows, as the plain bar's own (a colour it
        // inherited would otherwise come from its own parent).
        QPalette colours = bar->palette();
        colours.setResolveMask(~QPalette::ResolveMask(0));
        plain->setPalette(colours);
        const QImage shown = bar->grab().toImage();
        EXPECT_EQ(shown, plain->grab().toImage()) << step;
        // Nothing changed since the last grab, so a kept picture has to give the same pixels as a
        // fresh one.
        EXPECT_EQ(bar->grab().toImage(), shown) << step << ", painted again unchanged";
        // The cast gives null for a bar of another class, which then fails the check instead of
        // crashing.
        const auto *keeping = dynamic_cast<const TGridScrollBar *>(bar);
        EXPECT_TRUE(keeping && keeping->KeepsPicture()) << step << ": the picture is kept";
    };
    expectPlainLook("first paint");
    Grid->SetTopRow(200);
    expectPlainLook("scrolled");
    Grid->SetRowCount(5000);
    expectPlainLook("more rows");
    // The grid goes from 300 to 180 pixels high, which changes the bar's length as well as its
    // page.
    Grid->SetBounds(10, 10, 400, 180);
    expectPlainLook("shorter");
    QPalette red = bar->palette();
    red.setColor(QPalette::Button, Qt::red);
    red.setColor(QPalette::Window, Qt::darkRed);
    bar->setPalette(red);
    expectPlainLook("other colours");
    Grid->SetEnabled(false);
    expectPlainLook("disabled");
    Grid->SetEnabled(true);
    Grid->SetTopRow(1);
    expectPlainLook("enabled, at the top");
}

TEST(GridDemo, ShowsTenColumnsByAThousandRows)
{
    TForm *form = CreateGridDemoForm();
    // Stops the test here if the form is empty, before Controls(0) is asked for.
    ASSERT_EQ(form->ControlCount(), 1);
    auto *grid = dynamic_cast<TStringGrid *>(form->Controls(0));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColCount(), GridDemoCols);
    EXPECT_EQ(grid->RowCount(), GridDemoRows);
    // Three kinds of text: the header row names the column, column 0 holds the row number, and the
    // rest give row and column, so column 4 of row 250 reads R250C4.
    EXPECT_EQ(grid->Cells(3, 0), QStringLiteral("Col 3"));
    EXPECT_EQ(grid->Cells(0, 999), QStringLiteral("999"));
    EXPECT_EQ(grid->Cells(4, 250), QStringLiteral("R250C4"));
    EXPECT_EQ(grid->BoundsRect(), form->ClientRect());
    EXPECT_TRUE(grid->ScrollBarVisible(SB_VERT));
    const QImage image = RenderControl(*form);
    EXPECT_EQ(image.size(), QSize(form->Width(), form->Height()));
    // No fixture owns this form, so the test deletes it itself.
    delete form;
}

} // namespace
