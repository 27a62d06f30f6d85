// The table control under a real mouse through the X server: a click on a
// cell, a drag of a header border and a wheel notch end in the same state as
// the same events sent to the grid directly.

#include "support/real_display.h"

#include "controls/grid/core/column_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QMenu>
#include <QProcess>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Puts a table in a modal dialog, works it with a real X pointer and checks the state it ends in.
// A test builds a road of conditions and actions, Run plays it inside the modal loop, and the last
// action closes the dialog with mrOk; the steps share the fixture's Dialog and Grid. Pointer
// moves, held buttons and the wheel go through xdotool, one process per event, waited for up to
// ten seconds; a failed call marks the test failed but lets the road go on.
void Xdo(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << " failed";
}

void MoveTo(TPoint p) { Xdo({QStringLiteral("mousemove"), QString::number(p.X), QString::number(p.Y)}); }

class DisplayGridMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        // The wheel test counts on three lines a notch, whatever the desktop is set to.
        QApplication::setWheelScrollLines(3);
        Dialog = CreateNewForm<TForm>(nullptr);
        Dialog->SetBorderStyle(bsSingle);
        Dialog->SetPosition(poScreenCenter);
        Dialog->SetClientWidth(520);
        Dialog->SetClientHeight(320);
        Grid = new TLoomColumnGrid(Dialog);
        Grid->SetParent(Dialog);
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetColCount(6);
        Grid->SetRowCount(20);
        Grid->SetOptions((Grid->Options() - goEditing) + goColSizing);
        for (int r = 1; r < 20; ++r)
            Grid->SetCells(2, r, QStringLiteral("r%1").arg(r));
        // The handler gets the row before the column and the log keeps that order, so a click on
        // column 3, row 4 reads "4,3".
        Grid->OnClickCell = [this](TObject *, int r, int c) { Clicks.push_back(QStringLiteral("%1,%2").arg(r).arg(c)); };
    }
    // Runs after a skipped SetUp too, when Dialog is still null and delete does nothing.
    void TearDown() override { delete Dialog; }

    // Runs the road inside the dialog's modal loop.
    void Run(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    // The result holds only for where the dialog stands at the moment of the call, so the tests
    // call it inside actions, once the dialog is on screen.
    TPoint Screen(int x, int y) const { return Grid->ClientToScreen(TPoint(x, y)); }
    TPoint CellCentre(int c, int r) const
    {
        const TRect R = Grid->TCustomGrid::CellRect(c, r);
        return Screen((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }

    TForm *Dialog = nullptr;
    TLoomColumnGrid *Grid = nullptr;
    std::vector<QString> Clicks;
};

TEST_F(DisplayGridMouse, AClickMakesTheCellCurrent)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            const TPoint p = CellCentre(3, 4);
            Click_At(QPoint(p.X, p.Y));
        })
        .When(QStringLiteral("cell (3,4) current"), [this] { return Grid->Col() == 3 && Grid->Row() == 4; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Clicks, std::vector<QString>{QStringLiteral("4,3")});
}

TEST_F(DisplayGridMouse, AClickOnAnExpandGlyphTogglesItsCell)
{
    Grid->AddExpand(3, 4, 60);
    std::vector<bool> toggles;
    Grid->OnExpandClick = [&](TObject *, int, int, bool expanded) { toggles.push_back(expanded); };
    // Taken in grid coordinates before the dialog shows; the action maps it to the screen later,
    // when the window has its place.
    const TRect r = Grid->TCustomGrid::CellRect(3, 4);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([=, this] { Click_At(Grid->ScrollArea()->viewport()->mapToGlobal(QPoint(r.Right - 7, r.Top + 7))); })
        .When(QStringLiteral("the cell expanded"), [this] { return Grid->GetExpandState(3, 4); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(toggles, std::vector<bool>{true});
    EXPECT_EQ(Grid->RowHeights(4), 60);
}

TEST_F(DisplayGridMouse, APressOnTheHeaderDropDownButtonShowsItsMenu)
{
    Grid->ControlLook()->SetFixedDropDownButton(true);
    Grid->SetHoverFixedCells(hfAll);
    // A local, so it is gone before TearDown deletes the dialog it was created with.
    TPopupMenu menu(Dialog);
    auto *item = new TMenuItem(&menu);
    item->SetCaption(QStringLiteral("Hide"));
    menu.Items()->Add(item);
    Grid->SetFixedDropDownMenu(&menu);
    std::vector<int> pressed;
    Grid->OnFixedDropDownClick = [&](TObject *, int c, int, TPopupMenu *&, bool &) { pressed.push_back(c); };
    const TRect r = Grid->TCustomGrid::CellRect(2, 0);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([=, this] { Click_At(Grid->ScrollArea()->viewport()->mapToGlobal(QPoint(r.Right - 8, r.Top + 8))); })
        .When(QStringLiteral("the menu shown"), [&] { return menu.Menu() && menu.Menu()->isVisible(); })
        .Do([&, this] {
            // Closed before the dialog, so this popup is not left open when the modal loop ends.
            menu.Menu()->close();
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    EXPECT_EQ(pressed, std::vector<int>{2});
}

TEST_F(DisplayGridMouse, DraggingAHeaderBorderSizesTheColumn)
{
    const TRect h = Grid->TCustomGrid::CellRect(2, 0);
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([=, this] {
            // Two pixels past the cell's right edge, to land on the border rather than in the
            // cell. The button stays down across separate xdotool runs until the mouseup.
            MoveTo(Screen(h.Right + 2, h.Top + 5));
            Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        })
        .When(QStringLiteral("the border taken"), [this] { return Grid->GridState() == gsColSizing; })
        .Do([=, this] {
            // Offsets 4, 8, 12 and 16 from the press point; a drag of 16 that ends at a width of
            // 80 means the column started at 64.
            for (int dx = 4; dx <= 16; dx += 4)
                MoveTo(Screen(h.Right + 2 + dx, h.Top + 5));
            Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        })
        .When(QStringLiteral("column 2 sized to 80"), [this] { return Grid->ColWidths(2) == 80; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Grid->ColWidths(2), 80);
    EXPECT_TRUE(Clicks.empty()) << "a border press is no click on the header";
}

TEST_F(DisplayGridMouse, DraggingTheFixedColumnsBorderSizesIt)
{
    Grid->MouseActions()->SetSizeFixedCol(true);
    Grid->SetColWidths(0, 40);
    // Halfway down row 5, so the border is met beside a normal row and not on the header.
    const int y = (Grid->TCustomGrid::CellRect(2, 5).Top + Grid->TCustomGrid::CellRect(2, 5).Bottom) / 2;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([=, this] {
            // Column 0 is 40 wide, so x = 41 lies just past its edge. The press waits until the
            // grid reports the hover, hence moves in a step of their own before it.
            MoveTo(Screen(43, y));
            MoveTo(Screen(41, y));
        })
        .When(QStringLiteral("the fixed border under the pointer"), [this] { return Grid->FixedSizingHovered(); })
        .Do([] { Xdo({QStringLiteral("mousedown"), QStringLiteral("1")}); })
        .When(QStringLiteral("the fixed border taken"), [this] { return Grid->FixedSizingActive(); })
        .Do([=, this] {
            // The last move goes to x = 61, 20 right of the press, which takes the width from 40
            // to 60.
            for (int dx = 5; dx <= 20; dx += 5)
                MoveTo(Screen(41 + dx, y));
            Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        })
        .When(QStringLiteral("column 0 sized to 60"), [this] { return Grid->ColWidths(0) == 60; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Grid->ColWidths(0), 60);
    EXPECT_TRUE(Clicks.empty()) << "a border press is no click on the cell";
}

// X reports a wheel notch as a button click, button 5 being down. The click on row 2 gives a known
// start, so three lines end on row 5.
TEST_F(DisplayGridMouse, AWheelNotchMovesTheCurrentRowByThreeLines)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            const TPoint p = CellCentre(2, 2);
            Click_At(QPoint(p.X, p.Y));
        })
        .When(QStringLiteral("cell (2,2) current"), [this] { return Grid->Row() == 2; })
        .Do([] { Xdo({QStringLiteral("click"), QStringLiteral("5")}); })
        .When(QStringLiteral("row 5 current"), [this] { return Grid->Row() == 5; })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Grid->Col(), 2);
}

} // namespace
