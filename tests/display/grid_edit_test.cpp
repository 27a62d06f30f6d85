// A table cell edited with real keys and clicks through the X server: a click
// on a writable cell, typed text, Enter; the text is stored in the cell and
// the end of the edit is told after the Enter handler.

#include "support/real_display.h"

#include "controls/grid/core/column_grid.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Runs one edit of cell (2,1) from click to stored text inside a modal dialog. The road waits for
// the current cell, then the editor's text, then the stored text together with the done event,
// sending the next input only once each has come true. Setting mrOk at the end lets ShowModal
// return, after which the cell is checked once more.
class DisplayGridEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayGridEdit, TypingIntoATableCellStoresTheText)
{
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(420);
    dialog->SetClientHeight(220);
    auto *grid = new TLoomColumnGrid(dialog);
    grid->SetParent(dialog);
    grid->SetBounds(10, 10, 400, 200);
    grid->SetColCount(4);
    grid->SetRowCount(5);
    // Typing is expected to open the editor with goEditing off; column 1 is made read-only, while
    // the edited cell lies in column 2.
    grid->SetOptions(grid->Options() - goEditing);
    grid->Columns()->Items(1)->SetReadOnly(true);
    // The road waits for exactly "Typed", so the typed text must replace "old", not be added to
    // it.
    grid->SetCells(2, 1, QStringLiteral("old"));
    int done = 0;
    // Counts only cell (2,1); the road needs exactly 1, so a second call before that check would
    // keep it waiting.
    grid->OnEditCellDone = [&done](TObject *, int c, int r) {
        if (c == 2 && r == 1)
            ++done;
    };
    // Worked out at the moment of the click, because the dialog is centred and its place on the
    // screen is known only once shown.
    auto cellCentre = [grid] {
        const TRect r = grid->CellRect(2, 1);
        return grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };

    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(dialog->Handle()); })
        .Do([=] {
            const TPoint p = cellCentre();
            Click_At(QPoint(p.X, p.Y));
        })
        .When(QStringLiteral("cell (2,1) current"), [=] { return grid->Col() == 2 && grid->Row() == 1; })
        .Do([] { Type_Text(QStringLiteral("Typed")); })
        .When(QStringLiteral("the editor holding the typed text"),
              [=] { return grid->InplaceEditor() && grid->InplaceEditor()->Text() == QLatin1String("Typed"); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the text stored and the edit told done"),
              [=, &done] { return grid->Cells(2, 1) == QLatin1String("Typed") && done == 1; })
        .Do([=] { dialog->SetModalResult(mrOk); });
    road.Start();
    // Ends a stuck road after 20 seconds, and only while the dialog is still modal; the mrAbort
    // then fails the comparison with mrOk.
    QTimer::singleShot(20000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("Typed"));
    delete dialog;
}

} // namespace
