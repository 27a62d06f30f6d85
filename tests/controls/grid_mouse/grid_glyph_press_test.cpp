// Presses on the small buttons a cell or a header carries: the expand glyph
// that toggles a cell's row height, and the drop-down button of a header
// that shows its menu under the cell.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/menus.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QMenu>

using namespace gridtest;

namespace {

// Each test gets a shown, focused grid of 5 columns by 8 rows, with cells 90 by 22 pixels. The
// tests press at fixed pixel offsets from a cell's edges, so changing these sizes can move a press
// off the part it aims at.
class GridGlyphPress : public UiTest
{
public:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 520, 320);
        Grid->SetColCount(5);
        Grid->SetRowCount(8);
        Grid->SetDefaultColWidth(90);
        Grid->SetDefaultRowHeight(22);
        for (int c = 0; c < 5; ++c)
            Grid->SetCells(c, 0, QStringLiteral("H%1").arg(c));
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The grid was created with the form as owner and parent, so it is not deleted separately.
        // The form goes before the base class tears down.
        delete Form;
        UiTest::TearDown();
    }
    // The qualified name picks the CellRect of TCustomGrid, whatever a descendant declares under
    // that name.
    TRect Rect(int c, int r) const { return Grid->TCustomGrid::CellRect(c, r); }
    // Sends the press and release at one point, then drains the event queue so that posted work is
    // done before the caller checks anything.
    void Click(QPoint p)
    {
        MouseAt(*Grid, QEvent::MouseButtonPress, p, Qt::LeftButton);
        MouseAt(*Grid, QEvent::MouseButtonRelease, p, Qt::NoButton);
        QApplication::processEvents();
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEST_F(GridGlyphPress, AReleaseOnTheExpandGlyphTogglesTheCellAndItsRowHeight)
{
    // 70 is the height the row takes when expanded, so the row is expected to go from 22 to 70 and
    // back to 22.
    Grid->AddExpand(2, 3, 70);
    std::vector<bool> states;
    Grid->OnExpandClick = [&](TObject *, int c, int r, bool expanded) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 3);
        states.push_back(expanded);
    };
    const TRect r = Rect(2, 3);
    // The glyph is hit 7 pixels in from the top right corner of the cell. Only row 3 changes
    // height, so its top stays put and this point remains valid after each toggle.
    const QPoint glyph(r.Right - 7, r.Top + 7);
    Click(glyph);
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_TRUE(Grid->GetExpandState(2, 3));
    EXPECT_EQ(Grid->RowHeights(3), 70);
    // Again: back to the height it had.
    Click(QPoint(glyph.x(), Rect(2, 3).Top + 7));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(Grid->RowHeights(3), 22);

    // A press elsewhere in the cell, or a release away from the glyph,
    // toggles nothing.
    Click(QPoint(r.Left + 5, r.Top + 10));
    // Press and release are sent separately here because Click uses one point for both. The press
    // lands on the glyph and the release does not, which must leave the state alone.
    MouseAt(*Grid, QEvent::MouseButtonPress, glyph, Qt::LeftButton);
    MouseAt(*Grid, QEvent::MouseButtonRelease, QPoint(r.Left + 5, r.Top + 10), Qt::NoButton);
    EXPECT_EQ(states.size(), 2u);
    EXPECT_FALSE(Grid->GetExpandState(2, 3));
}

TEST_F(GridGlyphPress, TheHeaderDropDownButtonShowsItsMenuUnderTheCell)
{
    // The button answers only with hover coverage of the fixed cells as well; the last step of
    // this test switches that off and expects silence.
    Grid->ControlLook()->SetFixedDropDownButton(true);
    Grid->SetHoverFixedCells(hfAll);
    TPopupMenu menu(Form);
    auto *item = new TMenuItem(&menu);
    item->SetCaption(QStringLiteral("Hide column"));
    menu.Items()->Add(item);
    Grid->SetFixedDropDownMenu(&menu);
    struct TCall
    {
        int Col, Row;
    };
    std::vector<TCall> calls;
    // The menu arrives by reference, already set to the one assigned to the grid. Leaving it
    // untouched lets it show.
    Grid->OnFixedDropDownClick = [&](TObject *, int c, int r, TPopupMenu *&m, bool &) {
        calls.push_back({c, r});
        EXPECT_EQ(m, &menu);
    };
    bool sorted = false;
    Grid->OnClickSort = [&](TObject *, int) { sorted = true; };
    const TRect r = Rect(2, 0);
    Click(QPoint(r.Right - 8, r.Top + 8));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Col, 2);
    EXPECT_EQ(calls[0].Row, 0);
    // The tag of the menu carries the column whose button was pressed, so item handlers can tell
    // which column they act on.
    EXPECT_EQ(menu.Tag(), 2);
    ASSERT_NE(menu.Menu(), nullptr);
    EXPECT_TRUE(menu.Menu()->isVisible());
    // The cell rectangle is in viewport coordinates while a popup's position is global, hence the
    // mapping. The menu opens 16 pixels left of the cell's right edge, with its top at the cell's
    // bottom.
    const QPoint under = Grid->ScrollArea()->viewport()->mapToGlobal(QPoint(r.Right - 16, r.Bottom));
    EXPECT_EQ(menu.Menu()->pos(), under);
    // A press on the button must not count as a sort click on the header too.
    EXPECT_FALSE(sorted);
    menu.Menu()->close();

    // The handler may take the menu away: nothing shows.
    Grid->OnFixedDropDownClick = [&](TObject *, int c, int r, TPopupMenu *&m, bool &) {
        calls.push_back({c, r});
        m = nullptr;
    };
    // The QMenu left from the first press is deleted, so a non-null Menu() afterwards could only
    // mean that the second press built a new one.
    delete menu.Menu();
    Click(QPoint(Rect(3, 0).Right - 8, Rect(3, 0).Top + 8));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(menu.Menu(), nullptr);

    // A press on the header away from the button is no drop-down press.
    Click(QPoint(r.Left + 10, r.Top + 8));
    EXPECT_EQ(calls.size(), 2u);
    // Without hover coverage the button does not answer.
    Grid->SetHoverFixedCells(hfNone);
    Click(QPoint(r.Right - 8, r.Top + 8));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GridGlyphPress, AnAlwaysVisibleSpinButtonStepsTheValueOnPress)
{
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->ControlLook()->SetSpinButtonsAlwaysVisible(true);
    Grid->SetDefaultEditor(edSpinEdit);
    Grid->SetCells(2, 2, QStringLiteral("5"));
    std::vector<std::pair<int, bool>> clicks;
    // The value passed is the one after the step: from 5, the upper press reports 6 and the lower
    // one reports 5 again.
    Grid->OnSpinClick = [&](TObject *, int c, int r, int v, bool up) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 2);
        clicks.push_back({v, up});
    };
    const TRect r = Rect(2, 2);
    Click(QPoint(r.Right - 5, r.Top + 3)); // upper half: up
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("6"));
    Click(QPoint(r.Right - 5, r.Bottom - 3)); // lower half: down
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("5"));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, bool>>{{6, true}, {5, false}}));
    // A press left of the button steps nothing.
    Click(QPoint(r.Left + 5, r.Top + 3));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("5"));
}

// A descendant that caps every rating at two points through the grid's
// query member; the grid's event still has its say after it.
class TTwoStarGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    // Holds the rates as they come in, before the cap, to compare with what the event hears.
    std::vector<double> Asked;

protected:
    // The rate is a reference, so lowering it before the base call changes what the event hears
    // and what is stored. The base result is returned so that a refusal by the event still counts.
    bool QueryRatingChange(int ACol, int ARow, double &NewRate) override
    {
        Asked.push_back(NewRate);
        NewRate = std::min(NewRate, 2.0);
        return TLoomStringGrid::QueryRatingChange(ACol, ARow, NewRate);
    }
};

TEST_F(GridGlyphPress, ARatingPressGoesThroughTheQueryMemberAndItsEvent)
{
    // The fixture's grid is replaced by the descendant and set up again. Grid is pointed at the
    // new object so that Rect and Click work on it, while the typed pointer gives access to Asked.
    delete Grid;
    auto *grid = new TTwoStarGrid(Form);
    Grid = grid;
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 520, 320);
    Grid->SetColCount(5);
    Grid->SetRowCount(8);
    Grid->SetDefaultColWidth(90);
    Grid->SetDefaultRowHeight(22);
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->AddRating(2, 3, 5, clYellow, clWhite);
    std::vector<double> heard;
    Grid->OnRatingChange = [&heard](TObject *, int c, int r, double &rate, bool &allow) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 3);
        heard.push_back(rate);
        allow = rate >= 1.0; // less than one point is refused
    };
    QApplication::processEvents();
    const TRect r = Rect(2, 3);
    Click(QPoint(r.Left + 40, r.Top + 8)); // 4 half points
    EXPECT_DOUBLE_EQ(Grid->Floats(2, 3), 2.0);
    Click(QPoint(r.Left + 60, r.Top + 8)); // 3 points, capped by the descendant
    EXPECT_DOUBLE_EQ(Grid->Floats(2, 3), 2.0);
    Click(QPoint(r.Left + 10, r.Top + 8)); // half a point: refused by the event
    EXPECT_DOUBLE_EQ(Grid->Floats(2, 3), 2.0);
    // The second press stores 2.0 over 2.0, so only these lists prove it ran: 3.0 was asked, 2.0
    // heard. The third, 0.5, passes the cap unchanged and is refused, leaving the cell at 2.0.
    EXPECT_EQ(grid->Asked, (std::vector<double>{2.0, 3.0, 0.5}));
    EXPECT_EQ(heard, (std::vector<double>{2.0, 2.0, 0.5}));
}

TEST_F(GridGlyphPress, EnterAdvanceAsksTheHandlerAndInsertsAColumnAtTheEnd)
{
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->Navigation()->SetAdvanceOnEnter(true);
    Grid->Navigation()->SetAdvanceDirection(adTopBottom);
    Grid->Navigation()->SetAdvanceInsert(true);
    // Rows come before columns here, as in the event's arguments, whereas FocusCell and
    // AdvanceEditCell take the column first.
    struct TAsk
    {
        int OldRow, OldCol, NewRow, NewCol;
    };
    std::vector<TAsk> asks;
    bool allow = true;
    // A negative value leaves the proposed row alone; zero or more makes the handler overwrite it.
    int sendRow = -1;
    Grid->OnAutoAdvance = [&](TObject *, int oldRow, int oldCol, int &newRow, int &newCol, bool &ok) {
        asks.push_back({oldRow, oldCol, newRow, newCol});
        if (sendRow >= 0)
            newRow = sendRow;
        ok = allow;
    };
    std::vector<int> inserted;
    Grid->OnAutoInsertCol = [&](TObject *, int c) { inserted.push_back(c); };

    Grid->FocusCell(2, 3);
    Grid->AdvanceEditCell(2, 3, false, false, true, false, false);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].OldRow, 3);
    EXPECT_EQ(asks[0].NewRow, 4);
    EXPECT_EQ(asks[0].NewCol, 2);
    EXPECT_EQ(Grid->Row(), 4);

    // Refused: the current cell stays.
    allow = false;
    Grid->AdvanceEditCell(2, 4, false, false, true, false, false);
    EXPECT_EQ(Grid->Row(), 4);
    // Sent elsewhere.
    allow = true;
    sendRow = 6;
    // The handler turns the proposed target into row 6 through its reference, and the grid follows
    // it in the same column.
    Grid->AdvanceEditCell(2, 4, false, false, true, false, false);
    EXPECT_EQ(Grid->Row(), 6);
    EXPECT_EQ(Grid->Col(), 2);
    // Must be reset, or the handler would also redirect the advance at the end of the grid.
    sendRow = -1;

    // At the end of the last column a column is added and announced.
    Grid->FocusCell(4, 7);
    // Cell 4, 7 is the last of 5 columns and 8 rows, so moving down has nowhere to go. Column 5 is
    // added and the focus lands on its first row below the fixed ones.
    Grid->AdvanceEditCell(4, 7, false, false, true, false, false);
    EXPECT_EQ(Grid->ColCount(), 6);
    EXPECT_EQ(inserted, std::vector<int>{5});
    EXPECT_EQ(Grid->Col(), 5);
    EXPECT_EQ(Grid->Row(), Grid->FixedRows());
}

TEST_F(GridGlyphPress, AnAnchorWithoutATitleAsksForItsHint)
{
    Grid->SetCells(1, 2, QStringLiteral("<a href=\"doc7\">see</a>"));
    Grid->SetCells(1, 4, QStringLiteral("<a href=\"doc8\" title=\"Doc eight\">see</a>"));
    std::vector<QString> asked;
    // This event passes the row before the column. The anchor string comes in as the href and goes
    // out as the hint text, which ends up as the viewport's tooltip.
    Grid->OnAnchorHint = [&](TObject *, int r, int c, QString &anchor) {
        EXPECT_EQ(r, 2);
        EXPECT_EQ(c, 1);
        asked.push_back(anchor);
        anchor = QStringLiteral("Document 7");
    };
    const TRect r2 = Rect(1, 2), r4 = Rect(1, 4);
    MouseAt(*Grid, QEvent::MouseMove, QPoint(r2.Left + 6, r2.Top + 8), Qt::NoButton);
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("doc7")});
    EXPECT_EQ(Grid->ScrollArea()->viewport()->toolTip(), QStringLiteral("Document 7"));
    // An anchor with a title of its own is not asked about.
    MouseAt(*Grid, QEvent::MouseMove, QPoint(r4.Left + 6, r4.Top + 8), Qt::NoButton);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(GridGlyphPress, MoveToCellMovesAndShowsAndPaintingIsAnnounced)
{
    int painted = 0;
    Grid->OnPainted = [&](TObject *) { ++painted; };
    Grid->MoveToCell(3, 6);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 6);
    Grid->MoveToCell(30, 60); // outside: nothing
    EXPECT_EQ(Grid->Col(), 3);
    // In Qt repaint() paints a visible widget at once, so the count can be checked without
    // draining events. Earlier moves may have painted too, hence at least one.
    Grid->ScrollArea()->viewport()->repaint();
    EXPECT_GE(painted, 1);
}

} // namespace
