// The controls inside a table cell's text, walked with real keys through the
// X server: a click opens the edit under it, Tab stores its value and opens
// the cell's next edit (passing the check box), Tab after the last gives the
// table the focus back, and F2 on the cell opens its first edit again.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayCellControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayCellControls, TabWalksTheEditsOfACellAndLeavesAfterTheLast)
{
    TDisplayWorld world;
    TGridDialog d = Make_Grid_Dialog(edNormal, edNormal);
    TForm *dialog = d.Form;
    TLoomStringGrid *grid = d.Grid;
    grid->SetCells(2, 1, QStringLiteral("<CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"x\" WIDTH=\"40\">"
                                        "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\">"
                                        "<CONTROL TYPE=\"EDIT\" ID=\"b\" VALUE=\"y\" WIDTH=\"40\">"));
    std::vector<QString> done;
    grid->OnControlEditDone = [&done](TObject *, int, int, const QString &id, const QString &, const QString &v) {
        done.push_back(id + u'=' + v);
    };
    // The first edit's place: the start of the cell's text.
    auto firstEdit = [grid] {
        const TRect r = grid->CellRect(2, 1);
        const TPoint p = grid->ClientToScreen(TPoint(r.Left + 12, r.Top + 10));
        return QPoint(p.X, p.Y);
    };
    // A press beside the controls makes the cell the current one.
    auto besideControls = [grid] {
        const TRect r = grid->CellRect(2, 1);
        const TPoint p = grid->ClientToScreen(TPoint(r.Right - 8, (r.Top + r.Bottom) / 2));
        return QPoint(p.X, p.Y);
    };
    auto editing = [grid](const char *id) {
        return grid->CellControlEditor() && grid->CellControlEditor()->Focused()
               && grid->ControlEditID() == QLatin1String(id);
    };

    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([=] { Click_At(besideControls()); })
        .When(QStringLiteral("the cell current"), [=] { return grid->Col() == 2 && grid->Row() == 1; })
        .Do([=] { Click_At(firstEdit()); })
        .When(QStringLiteral("the first edit open"), [=] { return editing("a"); })
        .Do([] {
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("one"));
            Key(QStringLiteral("Tab"));
        })
        .When(QStringLiteral("the second edit open, the first stored"),
              [=] { return editing("b") && grid->ControlValues(2, 1, QStringLiteral("a")) == QLatin1String("one"); })
        .Do([] {
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("two"));
            Key(QStringLiteral("Tab"));
        })
        .When(QStringLiteral("the table focused again, the second stored"),
              [=] {
                  return !grid->CellControlEditor() && grid->Focused()
                         && grid->ControlValues(2, 1, QStringLiteral("b")) == QLatin1String("two");
              })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("F2 opened the first edit"), [=] { return editing("a"); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("Enter closed it"), [=] { return !grid->CellControlEditor() && grid->Focused(); })
        .Do([=] { dialog->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(grid->ControlValues(2, 1, QStringLiteral("a")), QStringLiteral("one"));
    EXPECT_EQ(grid->ControlValues(2, 1, QStringLiteral("b")), QStringLiteral("two"));
    EXPECT_EQ(grid->ControlValues(2, 1, QStringLiteral("c")), QStringLiteral("TRUE")) << "Tab passes the check box";
    EXPECT_EQ(done, (std::vector<QString>{QStringLiteral("a=one"), QStringLiteral("b=two"), QStringLiteral("a=one")}));
    delete dialog;
}

} // namespace
