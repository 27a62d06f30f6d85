// What the grid reports and keeps as the user moves the current cell with
// the mouse and the keys: OnRowUpdate once for each new row (not for a new
// column, not while the grid is being loaded), and a move refused by
// OnCellChanging while a special editor was open, which keeps the cell and
// the text it had as the edit began.

#include "controls/grid_edit/cell_editor_fixture.h"

#include "platform/rtl/component.h"

#include <functional>
#include <utility>
#include <vector>

using namespace gridtest;

namespace {

class CellChangeGate : public celleditortest::CellEditorFixture
{
};

TEST_F(CellChangeGate, RowUpdatesAndRefusedMovesAsTheUserMoves)
{
    using TUpdates = std::vector<std::pair<int, int>>; // (old row, new row) of each OnRowUpdate
    TUpdates updates;
    Grid->OnRowUpdate = [&](TObject *, int oldRow, int newRow) { updates.emplace_back(oldRow, newRow); };
    bool refuse = false;
    Grid->OnCellChanging = [&](TObject *, int, int, int, int, bool &allow) {
        if (refuse)
            allow = false;
    };
    struct Case
    {
        const char *Name;
        std::function<void()> Moves;
        TUpdates Updates;
        TPoint Current;                  // (Col, Row) afterwards
        QString CellText = QString();    // of cell (1, 2), when given
    };
    const auto open = [this](TEditorType kind) {
        return [this, kind] {
            ASSERT_TRUE(OpenWithF2(kind, 2, QStringLiteral("41")));
            Retype(QStringLiteral("57"));
        };
    };
    const Case cases[] = {
        {"a click on another row", [this] { ClickCell(*Grid, 2, 3); }, {{1, 3}}, TPoint(2, 3)},
        {"a click on another column of the row", [this] { ClickCell(*Grid, 3, 1); }, {}, TPoint(3, 1)},
        {"Down, then Right",
         [this] {
             Key(Qt::Key_Down);
             Key(Qt::Key_Right);
         },
         {{1, 2}},
         TPoint(2, 2)},
        {"moves while loading, then Down after it",
         [this] {
             Grid->BeginLoading();
             Grid->SetRow(3);
             Key(Qt::Key_Down);
             ClickCell(*Grid, 2, 2);
             Grid->EndLoading();
             Key(Qt::Key_Down);
         },
         {{1, 3}},
         TPoint(2, 3)},
        {"a spin editor left by a refused click",
         [&, this] {
             open(edSpinEdit)();
             refuse = true;
             ClickCell(*Grid, 2, 4);
         },
         {{1, 2}},
         TPoint(1, 2),
         QStringLiteral("41")},
        {"an edit-button editor left by a refused click",
         [&, this] {
             open(edEditBtn)();
             refuse = true;
             ClickCell(*Grid, 2, 4);
         },
         {{1, 2}},
         TPoint(1, 2),
         QStringLiteral("41")},
        {"a spin editor left by a click let through",
         [&, this] { open(edSpinEdit)(); ClickCell(*Grid, 2, 4); },
         {{1, 2}, {2, 4}},
         TPoint(2, 4),
         QStringLiteral("57")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        refuse = false;
        Grid->SetCol(1);
        Grid->SetRow(1);
        Grid->SetFocus();
        updates.clear();
        c.Moves();
        EXPECT_EQ(updates, c.Updates);
        EXPECT_EQ(Grid->Col(), c.Current.X);
        EXPECT_EQ(Grid->Row(), c.Current.Y);
        if (!c.CellText.isNull()) {
            EXPECT_EQ(Grid->Cells(1, 2), c.CellText);
        }
    }
}

} // namespace
