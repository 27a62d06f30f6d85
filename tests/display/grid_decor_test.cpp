// Cell decorations under a real mouse through the X server: a press and
// release on a cell button fires its click; resting over a commented cell
// shows the comment in a hint window.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/windows/grid_windows.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayGridDecor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        Grid = Make_Grid_Form<TLoomColumnGrid>(Dialog, 420, 220, 4, 6);
        Grid->SetOptions(Grid->Options() + goEditing);
        Grid->AddButton(2, 2, 50, 18, QStringLiteral("Run"), haCenter, vaCenter);
        Grid->AddComment(1, 4, QStringLiteral("look here"));
        Grid->OnButtonClick = [this](TObject *, int c, int r) { Clicks.push_back(QStringLiteral("%1,%2").arg(c).arg(r)); };
    }
    void TearDown() override { delete Dialog; }

    void Run(TRoad &road)
    {
        EXPECT_EQ(Run_Modal(road, Dialog), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    }
    QPoint CellCentre(int c, int r) const { return Cell_Centre_On_Screen(Grid, c, r); }

    TForm *Dialog = nullptr;
    TLoomColumnGrid *Grid = nullptr;
    std::vector<QString> Clicks;
};

TEST_F(DisplayGridDecor, AClickOnACellButtonFiresItsEvent)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] { Click_At(CellCentre(2, 2)); })
        .When(QStringLiteral("the button clicked"), [this] { return !Clicks.empty(); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(Clicks, std::vector<QString>{QStringLiteral("2,2")});
    EXPECT_FALSE(Grid->GetCellGraphic(2, 2)->CellBoolean()); // up again
}

// Judged by the screen: the hint is a window of its own without a parent,
// and a control's flag alone would say "visible" for a window never mapped.
TEST_F(DisplayGridDecor, RestingOverACommentShowsItsBalloon)
{
    QPoint cell;
    QRect area;
    QImage before, after;
    TScreenCheck shown;
    QRect place;
    QString text;
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([&, this] {
            // Where the cell is once the dialog stands on the screen.
            cell = CellCentre(1, 4);
            area = QRect(cell - QPoint(60, 40), QSize(360, 120));
            before = Grab_Screen(area);
            Move_To(cell + QPoint(3, 0));
            Move_To(cell);
        })
        .When(QStringLiteral("the comment's hint mapped on the screen"),
              [this] { return Grid->CellHintWindow() && Exposed(Grid->CellHintWindow()->Handle()); })
        .Do([&, this] {
            QWidget *hint = Grid->CellHintWindow()->Handle();
            shown = Check_Screen(hint, QStringLiteral("comment-hint"));
            after = Grab_Screen(area);
            place = QRect(hint->mapToGlobal(QPoint(0, 0)), hint->size());
            text = Grid->CellHintWindow()->HintText();
            Dialog->SetModalResult(mrOk);
        });
    Run(road);
    ASSERT_FALSE(after.isNull());
    EXPECT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
    EXPECT_EQ(text, QStringLiteral("look here"));
    // At the cell's top-right corner, over what the screen showed before.
    const QRect in = place.intersected(area);
    ASSERT_FALSE(in.isEmpty());
    const QRect local = in.translated(-area.topLeft());
    EXPECT_GE(Differing_Pixels(before.copy(local), after.copy(local)) * 2, in.width() * in.height())
        << "the screen around the commented cell did not change";
}

} // namespace
