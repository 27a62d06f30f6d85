// Table keys through the X server: arrows, Page Down and Ctrl+Home typed on a
// focused table move the current cell exactly as the same keys sent straight
// to a twin table of the same size do.

#include "support/real_display.h"

#include "platform/ui/ui_test_util.h"

#include "controls/grid/core/column_grid.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Types keys through the X server into a table inside a modal dialog, notes the current cell after
// each one, then gives the same keys to a second table within the program and compares the two
// lists. The server half is written as a road: an action runs once the condition before it holds,
// because real input arrives some time after it is sent. Both tables come from one builder, since
// a page step depends on the table's size.
class DisplayGridKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

struct TTable
{
    TForm *Dialog = nullptr;
    TLoomColumnGrid *Grid = nullptr;
};

// The dialog has no owner, so the caller deletes it; the grid is created with the dialog as its
// owner and is not deleted on its own.
TTable MakeTable()
{
    TTable t;
    t.Dialog = CreateNewForm<TForm>(nullptr);
    t.Dialog->SetBorderStyle(bsSingle);
    t.Dialog->SetPosition(poScreenCenter);
    t.Dialog->SetClientWidth(420);
    t.Dialog->SetClientHeight(260);
    t.Grid = new TLoomColumnGrid(t.Dialog);
    t.Grid->SetParent(t.Dialog);
    t.Grid->SetBounds(10, 10, 400, 240);
    t.Grid->SetColCount(8);
    t.Grid->SetRowCount(60);
    for (int r = 1; r < 60; ++r)
        t.Grid->SetCells(1, r, QString::number(r));
    return t;
}

using TCell = std::pair<int, int>;

TEST_F(DisplayGridKeys, KeysThroughTheServerMoveAsKeysSentDirectly)
{
    TDisplayWorld world;
    TTable real = MakeTable();
    TLoomColumnGrid *grid = real.Grid;
    std::vector<TCell> seen;
    auto note = [grid, &seen] { seen.emplace_back(grid->Col(), grid->Row()); };
    auto at = [grid](int c, int r) { return [=] { return grid->Col() == c && grid->Row() == r; }; };
    // Shared, since one action writes it and a later condition reads it: that condition copies its
    // captures when the road is built, and a plain int would stay 0 there.
    std::shared_ptr<int> pageFrom = std::make_shared<int>(0);

    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(real.Dialog->Handle()); })
        .Do([=] {
            const TRect r = grid->CellRect(2, 2);
            const TPoint p = grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
            Click_At(QPoint(p.X, p.Y));
        })
        .When(QStringLiteral("cell (2,2) current"), at(2, 2))
        .Do([&] {
            // Each note records where the previous step ended, so it comes before the next key;
            // the first entry is the clicked cell (2,2).
            note();
            Key(QStringLiteral("Down"));
        })
        .When(QStringLiteral("Down gave (2,3)"), at(2, 3))
        .Do([&] {
            note();
            Key(QStringLiteral("Right"));
        })
        .When(QStringLiteral("Right gave (3,3)"), at(3, 3))
        .Do([&, pageFrom] {
            note();
            *pageFrom = grid->Row();
            Key(QStringLiteral("Next"));
        })
        .When(QStringLiteral("Page Down moved the row"), [=] { return grid->Row() != *pageFrom; })
        .Do([&] {
            note();
            Key(QStringLiteral("ctrl+Home"));
        })
        .When(QStringLiteral("Ctrl+Home gave the first normal cell"), at(1, 1))
        .Do([&] {
            note();
            real.Dialog->SetModalResult(mrOk);
        });
    road.Start();
    // Ends a stuck road after 20 seconds with mrAbort, so the check below fails and names the
    // awaited step instead of the modal loop running on.
    QTimer::singleShot(20000, real.Dialog->Handle(), [d = real.Dialog] {
        if (d->InModal())
            d->SetModalResult(mrAbort);
    });
    EXPECT_EQ(real.Dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    delete real.Dialog;
    ASSERT_EQ(seen.size(), 5u);

    // The twin gets the same keys straight from the program.
    TTable twin = MakeTable();
    uitest::ShowActive(twin.Dialog);
    // The window manager activates the window when it gets to it.
    QElapsedTimer wait;
    wait.start();
    while (!twin.Grid->Focused() && wait.elapsed() < 30000) {
        if (twin.Grid->CanFocus())
            twin.Grid->SetFocus();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(twin.Grid->Focused());
    twin.Grid->FocusCell(2, 2);
    QApplication::processEvents();
    // The starting cell goes in first, so one entry plus four keys gives the same five as the
    // server half.
    std::vector<TCell> direct{{twin.Grid->Col(), twin.Grid->Row()}};
    for (auto [key, mods] : {std::pair{Qt::Key_Down, Qt::NoModifier}, std::pair{Qt::Key_Right, Qt::NoModifier},
                             std::pair{Qt::Key_PageDown, Qt::NoModifier},
                             std::pair{Qt::Key_Home, Qt::ControlModifier}}) {
        uitest::Press(key, mods);
        QApplication::processEvents();
        direct.emplace_back(twin.Grid->Col(), twin.Grid->Row());
    }
    EXPECT_EQ(seen, direct);
    delete twin.Dialog;
}

} // namespace
