// Special cell editors used with the real mouse and keys through the X
// server: a spin cell stepped with its up button; Enter stores the value.

#include "support/real_display.h"

#include "controls/grid/grid_cell_editors.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayCellEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// A dialog with a table whose column 2 edits numbers.
struct TEditorDialog {
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEditorDialog MakeDialog()
{
    TEditorDialog d;
    d.Form = CreateNewForm<TForm>(nullptr);
    d.Form->SetBorderStyle(bsSingle);
    d.Form->SetPosition(poScreenCenter);
    d.Form->SetClientWidth(460);
    d.Form->SetClientHeight(260);
    d.Grid = new TLoomStringGrid(d.Form);
    d.Grid->SetParent(d.Form);
    d.Grid->SetBounds(10, 10, 440, 240);
    d.Grid->SetColCount(4);
    d.Grid->SetRowCount(5);
    d.Grid->SetOptions(d.Grid->Options() + goEditing);
    d.Grid->OnGetEditorType = [](TObject *, int c, int, TEditorType &kind) {
        if (c == 2)
            kind = edSpinEdit;
    };
    return d;
}

QPoint ScreenCentre(TLoomStringGrid *grid, int c, int r)
{
    const TRect rc = grid->CellRect(c, r);
    const TPoint p = grid->ClientToScreen(TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

// Runs the road over the dialog shown modally; the dialog's result (mrOk
// when the road reached its end, mrAbort after 20 s).
TModalResult RunRoad(TForm *form, TRoad &road)
{
    road.Start();
    QTimer::singleShot(20000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    return form->ShowModal();
}

TEST_F(DisplayCellEditors, ASpinCellSteppedWithTheMouseStoresItsValue)
{
    TDisplayWorld world;
    TEditorDialog d = MakeDialog();
    d.Grid->SetCells(2, 2, QStringLiteral("41"));
    TGridSpin *spin = d.Grid->CellEditors().SpinEdit();

    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
        .Do([=] { Click_At(ScreenCentre(d.Grid, 2, 2)); })
        .When(QStringLiteral("cell (2,2) current"), [=] { return d.Grid->Col() == 2 && d.Grid->Row() == 2; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the spin editor open at 41"),
              [=] { return spin->Visible() && spin->Focused() && spin->Value() == 41; })
        .Do([=] { Click(spin->Button()->UpButton()); })
        .When(QStringLiteral("one step up"), [=] { return spin->Value() == 42; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the value stored"), [=] { return d.Grid->Cells(2, 2) == QLatin1String("42"); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                         << d.Grid->Cells(2, 2).toStdString() << " spin " << spin->Value();
    EXPECT_EQ(d.Grid->Cells(2, 2), QStringLiteral("42"));
    delete d.Form;
}

} // namespace
