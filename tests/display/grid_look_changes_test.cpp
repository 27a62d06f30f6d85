// A look changed on a table that stands on the screen shows by itself: the
// setter's repaint reaches the cells, with no other paint (no pointer, no
// key, no window over it) to bring the change on screen. The table is as the
// program's table dialogs have theirs: editing is switched on cell by cell
// as the current cell moves.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/grid/core/column_grid.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace display;

namespace {

class DisplayGridLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        Grid = Make_Grid_Form<TLoomColumnGrid>(Dialog, 420, 220, 4, 6);
        Grid->SetOptions(Grid->Options() + goRowSelect);
        Grid->SetCells(1, 1, QStringLiteral("one"));
        Grid->SetCells(1, 2, QStringLiteral("two"));
        Grid->SetRow(2);
    }
    void TearDown() override { delete Dialog; }

    // The selected row (2) on the screen, its normal cells only.
    QRect RowOnScreen() const
    {
        const TRect first = Grid->CellRect(1, 2);
        const TRect last = Grid->CellRect(Grid->ColCount() - 1, 2);
        const TPoint tl = Grid->ClientToScreen(TPoint(first.Left, first.Top));
        return QRect(tl.X, tl.Y, last.Right - first.Left, first.Height());
    }
    // A pixel of the selected row's empty last cell.
    static QRgb EmptyCellPixel(const QImage &row) { return row.pixel(row.width() - 6, row.height() / 2) & 0xFFFFFF; }

    // Shows the grid focused, lets `change` alter a look, and takes the row as
    // the screen shows it before, at most a second after the change (with no
    // other input), and after the whole grid was painted again.
    void Road(const std::function<void()> &change)
    {
        TRoad road;
        road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
            .Do([this] { Grid->SetFocus(); })
            .When(QStringLiteral("the grid focused"), [this] { return Grid->Focused(); })
            .Do([&, this] {
                Before = Grab_Screen(RowOnScreen());
                change();
                Timer.start();
            })
            .When(QStringLiteral("the change shown, or a second passed"), [this] {
                Shown = Grab_Screen(RowOnScreen());
                return Timer.elapsed() >= 1000 || Differing_Pixels(Before, Shown) > 0;
            })
            .Do([this] {
                // Settled: the look is what a full paint of the cells gives.
                Grid->InvalidateGrid();
                Repainted = Grab_Screen(RowOnScreen());
                Dialog->SetModalResult(mrOk);
            });
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }

    TForm *Dialog = nullptr;
    TLoomColumnGrid *Grid = nullptr;
    QElapsedTimer Timer;
    QImage Before, Shown, Repainted;
};

TEST_F(DisplayGridLook, ANewSelectionColourShowsOnTheSelectedRow)
{
    Road([this] { Grid->SetSelectionColor(clRed); });
    ASSERT_FALSE(Before.isNull());
    EXPECT_NE(EmptyCellPixel(Before), 0xFF0000u);
    EXPECT_EQ(EmptyCellPixel(Repainted), 0xFF0000u);
    EXPECT_EQ(EmptyCellPixel(Shown), 0xFF0000u) << "the row is red within a second";
    EXPECT_EQ(Differing_Pixels(Shown, Repainted), 0) << "as a full paint shows it";
}

TEST_F(DisplayGridLook, HidingTheFocusRectangleTakesItOffTheRow)
{
    Road([this] { Grid->SetHideFocusRect(true); });
    ASSERT_FALSE(Before.isNull());
    EXPECT_GT(Differing_Pixels(Before, Repainted), 0) << "the focused row showed its dotted mark";
    EXPECT_EQ(Differing_Pixels(Shown, Repainted), 0) << "the mark is gone within a second";
}

} // namespace
