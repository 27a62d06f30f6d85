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
        Dialog = CreateNewForm<TForm>(nullptr);
        Dialog->SetBorderStyle(bsSingle);
        Dialog->SetPosition(poScreenCenter);
        Dialog->SetClientWidth(420);
        Dialog->SetClientHeight(220);
        Grid = new TLoomColumnGrid(Dialog);
        Grid->SetParent(Dialog);
        Grid->SetBounds(10, 10, 400, 200);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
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

TEST_F(DisplayGridDecor, RestingOverACommentShowsItsBalloon)
{
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(Dialog->Handle()); })
        .Do([this] {
            Move_To(CellCentre(1, 4) + QPoint(3, 0));
            Move_To(CellCentre(1, 4));
        })
        .When(QStringLiteral("the comment's hint shown"),
              [this] { return Grid->CellHintWindow() && Grid->CellHintWindow()->Visible(); })
        .Do([this] { Dialog->SetModalResult(mrOk); });
    Run(road);
}

} // namespace
