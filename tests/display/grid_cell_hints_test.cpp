// The table's cell hints as the X server shows them, with the real pointer
// resting on a cell: the hint shows after the pause where it belongs, and
// stays while the pointer rests in the cell, even where the hint window
// covers the pointer. Judged by the screen: the hint's own colour (an
// unmistakable one) counted on a grab made after a later real move inside
// the same cell, which the grid has seen. Once more under a window manager.
//
// Also the right button with SelectOnRightClick, by a real right press: with
// no OnRightClickCell handler it is a left click there, with every effect one
// has; with a handler it only moves the current cell.

#include "support/real_display.h"
#include "support/window_manager_fixture.h"
#include "display/grid_dialog.h"

#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/grid_windows.h"
#include "platform/ui/form.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace display;

namespace {

// Magenta: no cell, line or frame of the dialog is drawn in it.
constexpr TColor CellHintMagenta = 0xFF00FF;

int Cell_Hint_Coloured(const QImage &shot)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 235 && qGreen(p) < 20 && qBlue(p) > 235)
                ++n;
        }
    return n;
}

// A dialog with a table of 5 x 6 cells, 100 pixels wide, one fixed row and
// one fixed column, the hints in magenta.
TGridDialog Make_Hint_Dialog()
{
    TGridDialog d;
    d.Grid = Make_Grid_Form<TLoomStringGrid>(d.Form, 540, 300, 5, 6);
    d.Grid->SetDefaultColWidth(100);
    d.Grid->SetHintColor(CellHintMagenta);
    for (int c = 1; c < 5; ++c)
        d.Grid->SetCells(c, 0, QStringLiteral("H%1").arg(c));
    for (int r = 1; r < 6; ++r)
        d.Grid->SetCells(0, r, QStringLiteral("R%1").arg(r));
    return d;
}

struct TCellHintCase
{
    const char *What;
    std::function<void(TLoomStringGrid *)> Setup;
    int Col, Row;              // the cell the pointer rests on (its middle)
    int NextCol, NextRow;      // where it moves on before the screen is judged
    bool Shows;
    QString Text;              // the hint shown
    bool AtCellsLeft;          // the hint's left at the cell's left, else at the pointer
    int HintTopRow;            // the row whose top the hint's top is at
    int HintLeftCol;           // with AtCellsLeft: the column whose left it is at
};

struct TCellHintSeen
{
    bool Shown = false;
    QString Text;
    QRect Place;          // the hint window on the screen when it showed
    QRect Area;           // the part of the screen grabbed
    QImage Before;        // the screen there before the pointer came
    QImage After;         // and after the later move
    QPoint Pointer;       // where the pointer rested
    QPoint CellTopLeft;   // the top-left of the HintTopRow / HintLeftCol cell
    std::vector<QString> Asked;
};

// Runs one case on a dialog of its own: the pointer rests on the cell's
// middle; once the hint showed (or, for a cell without one, once the grid
// asked OnGridHint about it), the pointer moves on inside the same base cell
// and the screen is grabbed after the grid has seen that move.
TCellHintSeen Run_Cell_Hint_Case(const TCellHintCase &k)
{
    TCellHintSeen seen;
    TGridDialog d = Make_Hint_Dialog();
    TLoomStringGrid *grid = d.Grid;
    k.Setup(grid);
    std::vector<QPoint> moves;
    grid->OnMouseMove = [&](TObject *, TShiftState, int x, int y) { moves.push_back(QPoint(x, y)); };
    const QString target = QStringLiteral("%1,%2").arg(k.Row).arg(k.Col);
    QRect area;
    QPoint next;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [&] { return Exposed(d.Form->Handle()); })
        .Do([&] {
            seen.Pointer = Cell_Centre_On_Screen(grid, k.Col, k.Row);
            next = Cell_Centre_On_Screen(grid, k.NextCol, k.NextRow) + QPoint(3, 1);
            const TRect r = grid->TCustomGrid::CellRect(k.HintLeftCol, k.HintTopRow);
            const TPoint tl = grid->ClientToScreen(TPoint(r.Left, r.Top));
            seen.CellTopLeft = QPoint(tl.X, tl.Y);
            // The screen around the cell: wide enough for any hint of these texts.
            area = QRect(seen.CellTopLeft - QPoint(10, 10), QSize(420, 90));
            Move_To(d.Form->Handle()->mapToGlobal(QPoint(2, 2)));
            seen.Before = Grab_Screen(area);
            Move_To(seen.Pointer + QPoint(-3, 0));
            Move_To(seen.Pointer);
        })
        .When(k.Shows ? QStringLiteral("the cell's hint on the screen") : QStringLiteral("the grid asked about the cell"),
              [&] {
                  if (!k.Shows)
                      return std::find(seen.Asked.begin(), seen.Asked.end(), target) != seen.Asked.end();
                  const THTMLHintWindow *w = grid->CellHintWindow();
                  return w && w->Handle()->isVisible() && Exposed(w->Handle());
              })
        .Do([&] {
            if (const THTMLHintWindow *w = grid->CellHintWindow(); w && w->Handle()->isVisible()) {
                const QWidget *h = w->Handle();
                seen.Place = QRect(h->mapToGlobal(QPoint(0, 0)), h->size());
            }
            moves.clear();
            Move_To(next);
        })
        .When(QStringLiteral("the grid saw the pointer move on"),
              [&] {
                  const TPoint local = grid->ScreenToClient(TPoint(next.x(), next.y()));
                  return std::find(moves.begin(), moves.end(), QPoint(local.X, local.Y)) != moves.end();
              })
        .Do([&] {
            seen.After = Grab_Screen(area);
            const THTMLHintWindow *w = grid->CellHintWindow();
            seen.Shown = w && w->Handle()->isVisible();
            seen.Text = w ? w->HintText() : QString();
            seen.Area = area;
            d.Form->SetModalResult(mrOk);
        });
    grid->OnGridHint = grid->OnGridHint
                           ? [&, inner = grid->OnGridHint](TObject *s, int r, int c, QString &hint) {
                                 seen.Asked.push_back(QStringLiteral("%1,%2").arg(r).arg(c));
                                 inner(s, r, c, hint);
                             }
                           : TGridHintEvent();
    const TModalResult result = Run_Modal(road, d.Form);
    EXPECT_EQ(result, mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    delete d.Form;
    return seen;
}

// Asks nothing of the hint: the handler is there so that the grid asks.
void Ask_Only(TLoomStringGrid *g)
{
    g->OnGridHint = [](TObject *, int, int, QString &) {};
}

const TCellHintCase Cell_Hint_Cases[] = {
    {"a cell hint stays while the pointer rests in the cell's middle (under the hint)",
     [](TLoomStringGrid *g) {
         g->SetHintShowCells(true);
         g->SetCells(2, 2, QStringLiteral("resting here"));
     },
     2, 2, 2, 2, true, QStringLiteral("resting here"), false, 2, 2},
    {"the last row under a visible column-preview footer: the cell's hint, OnGridHint not asked",
     [](TLoomStringGrid *g) {
         g->SetHintShowCells(true);
         g->SetCells(2, 5, QStringLiteral("last row"));
         g->FloatingFooter()->SetFooterStyle(fsColumnPreview);
         g->FloatingFooter()->SetVisible(true);
         g->OnGridHint = [](TObject *, int, int, QString &hint) { hint = QStringLiteral("from the handler"); };
     },
     2, 5, 2, 5, true, QStringLiteral("last row"), false, 5, 2},
    {"HintShowLargeText alone: a cut text shows whole at the cell's top-left",
     [](TLoomStringGrid *g) {
         g->SetHintShowLargeText(true);
         g->SetCells(2, 3, QStringLiteral("a text far wider than its cell"));
     },
     2, 3, 2, 3, true, QStringLiteral("a text far wider than its cell"), true, 3, 2},
    {"(beside) a merged cell: the base cell's hint, kept into its other part",
     [](TLoomStringGrid *g) {
         g->SetHintShowCells(true);
         g->SetCells(1, 2, QStringLiteral("merged"));
         g->MergeCells(1, 2, 2, 1);
     },
     1, 2, 2, 2, true, QStringLiteral("merged"), false, 2, 1},
    {"(beside) a header cell has no cell hint",
     [](TLoomStringGrid *g) {
         g->SetHintShowCells(true);
         Ask_Only(g);
     },
     2, 0, 2, 0, false, QString(), false, 0, 2},
    {"(beside) a fixed column's cell has no cell hint",
     [](TLoomStringGrid *g) {
         g->SetHintShowCells(true);
         Ask_Only(g);
     },
     0, 3, 0, 3, false, QString(), false, 3, 0},
    {"(beside) a fixed footer row has no cell hint",
     [](TLoomStringGrid *g) {
         g->SetHintShowCells(true);
         g->SetFixedFooters(1);
         g->SetCells(2, 5, QStringLiteral("footer"));
         Ask_Only(g);
     },
     2, 5, 2, 5, false, QString(), false, 5, 2},
};

void Judge_Cell_Hint_Cases()
{
    for (const TCellHintCase &k : Cell_Hint_Cases) {
        SCOPED_TRACE(k.What);
        const TCellHintSeen seen = Run_Cell_Hint_Case(k);
        if (seen.After.isNull()) {
            ADD_FAILURE() << "the road stopped short";
            continue;
        }
        EXPECT_EQ(Cell_Hint_Coloured(seen.Before), 0) << "the hint's colour on the screen before any hint";
        const QString target = QStringLiteral("%1,%2").arg(k.Row).arg(k.Col);
        if (!k.Shows) {
            EXPECT_FALSE(seen.Shown);
            EXPECT_EQ(Cell_Hint_Coloured(seen.After), 0) << "a hint on the screen";
            continue;
        }
        EXPECT_TRUE(seen.Shown) << "the hint went while the pointer rested in the cell";
        EXPECT_EQ(seen.Text.toStdString(), k.Text.toStdString());
        const QRect onShot = seen.Place.translated(-seen.Area.topLeft()).intersected(seen.After.rect());
        if (onShot.isEmpty()) {
            ADD_FAILURE() << "the hint stands away from its cell";
            continue;
        }
        EXPECT_GE(Cell_Hint_Coloured(seen.After.copy(onShot)) * 2, onShot.width() * onShot.height())
            << "the hint's place on the screen is not the hint";
        const QPoint wanted(k.AtCellsLeft ? seen.CellTopLeft.x() : seen.Pointer.x(), seen.CellTopLeft.y());
        EXPECT_EQ(seen.Place.topLeft(), wanted) << "where the hint stands";
        EXPECT_EQ(std::count(seen.Asked.begin(), seen.Asked.end(), target), 0) << "OnGridHint asked about the cell";
    }
}

class DisplayGridCellHints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayGridCellHints, EachCellHintShowsWhereItBelongsAndStaysWhileThePointerRests)
{
    Judge_Cell_Hint_Cases();
}

class DisplayGridCellHintsUnderWindowManager : public TUnderWindowManager<>
{
};

TEST_F(DisplayGridCellHintsUnderWindowManager, EachCellHintShowsWhereItBelongsAndStaysWhileThePointerRests)
{
    if (Judged_Above)
        return;
    Judge_Cell_Hint_Cases();
}

// ---- the right press with SelectOnRightClick ----------------------------------------------------

// What one real press and release did to a dialog's table: the events that
// a click fires, in their order, and the table after it.
struct TPressSeen
{
    std::vector<std::string> Events;
    int Col = -1, Row = -1;
    bool Checked = false;   // the check box of cell (2,4)
};

// A real press and release of `button` (1 left, 3 right) on the middle of a
// cell of a fresh dialog whose table selects on a right click; column 2 of
// row 4 holds an unchecked check box, the other cells text.
TPressSeen Press_On_Cell(int button, int col, int row, bool rightClickHandler)
{
    TPressSeen seen;
    TGridDialog d = Make_Hint_Dialog();
    TLoomStringGrid *grid = d.Grid;
    grid->MouseActions()->SetSelectOnRightClick(true);
    grid->ControlLook()->SetCheckAlwaysActive(true);
    for (int r = 1; r < 6; ++r)
        for (int c = 1; c < 5; ++c)
            grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
    grid->SetCells(2, 4, QString());
    grid->AddCheckBox(2, 4, false, false);
    const auto log = [&seen](const QString &what) { seen.Events.push_back(what.toStdString()); };
    grid->OnClickCell = [&](TObject *, int r, int c) { log(QStringLiteral("OnClickCell %1,%2").arg(r).arg(c)); };
    grid->OnClick = [&](TObject *) { log(QStringLiteral("OnClick")); };
    grid->OnCheckBoxClick = [&](TObject *, int c, int r, bool on) {
        log(QStringLiteral("OnCheckBoxClick %1,%2,%3").arg(c).arg(r).arg(int(on)));
    };
    grid->OnCheckBoxMouseUp = [&](TObject *, int c, int r, bool on) {
        log(QStringLiteral("OnCheckBoxMouseUp %1,%2,%3").arg(c).arg(r).arg(int(on)));
    };
    if (rightClickHandler)
        grid->OnRightClickCell = [&](TObject *, int r, int c) { log(QStringLiteral("OnRightClickCell %1,%2").arg(r).arg(c)); };
    bool released = false;
    const TMouseButton pressed = button == 3 ? mbRight : mbLeft;
    grid->OnMouseUp = [&](TObject *, TMouseButton b, TShiftState, int, int) { released = released || b == pressed; };
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [&] { return Exposed(d.Form->Handle()); })
        .Do([&] {
            Move_To(Cell_Centre_On_Screen(grid, col, row));
            Button_Down(button);
            Button_Up(button);
        })
        .When(QStringLiteral("the grid saw the release"), [&] { return released; })
        .Do([&] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(Run_Modal(road, d.Form), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    seen.Col = grid->Col();
    seen.Row = grid->Row();
    EXPECT_TRUE(grid->GetCheckBoxState(2, 4, seen.Checked));
    delete d.Form;
    return seen;
}

struct TRightPressCase
{
    const char *What;
    bool Handler;                       // an OnRightClickCell handler assigned
    int Col, Row;                       // the cell pressed
    std::vector<std::string> Events;    // what the right press fires
    bool Checked;                       // the check box afterwards
};

const TRightPressCase Right_Press_Cases[] = {
    {"no handler, a text cell: a left click there", false, 3, 2, {"OnClickCell 2,3", "OnClick"}, false},
    {"no handler, a check box: a left click there, which toggles it", false, 2, 4,
     {"OnCheckBoxClick 2,4,1", "OnClick", "OnCheckBoxMouseUp 2,4,1"}, true},
    {"(beside) a handler, a text cell: only the current cell moves", true, 3, 2, {"OnRightClickCell 2,3"}, false},
    {"(beside) a handler, a check box: it does not toggle", true, 2, 4, {"OnRightClickCell 4,2"}, false},
};

class DisplayGridRightPress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayGridRightPress, WithoutItsHandlerARightPressIsALeftClickThere)
{
    for (const TRightPressCase &k : Right_Press_Cases) {
        SCOPED_TRACE(k.What);
        const TPressSeen right = Press_On_Cell(3, k.Col, k.Row, k.Handler);
        EXPECT_EQ(right.Events, k.Events);
        EXPECT_EQ(right.Col, k.Col);
        EXPECT_EQ(right.Row, k.Row);
        EXPECT_EQ(right.Checked, k.Checked);
        if (k.Handler)
            continue;
        // Every effect of a real left click on the same cell, and no other.
        const TPressSeen left = Press_On_Cell(1, k.Col, k.Row, false);
        EXPECT_EQ(right.Events, left.Events);
        EXPECT_EQ(right.Checked, left.Checked);
        EXPECT_EQ(right.Col, left.Col);
        EXPECT_EQ(right.Row, left.Row);
    }
}

} // namespace
