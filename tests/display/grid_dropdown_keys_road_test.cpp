// Every drop-down cell editor used with the keyboard alone once its pop-up
// is open, through the X server: F2 opens the editor, a real click on its
// button drops the pop-up down, and from then on only keys choose the value
// and Enter stores it in the cell.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/cell_editors/grid_calculator_editor.h"
#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace display;

namespace {

// Drives one cell editor kind after another through the same road: choose, store and close, on a
// fresh dialog each time. A table of cases gives the editor kind, the cell's starting text, the
// keys to send and the text expected back. The road alternates conditions with input, so each key
// or click is sent only after its condition has held. Its last step sets mrOk, which ends the
// modal loop; a timer ends it with mrAbort if the road gets stuck.
class DisplayDropDownCellKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// Averages the edges of the cell's rectangle in grid coordinates, then converts to the screen. It
// asks the string grid's own CellRect, where Cell_Centre_On_Screen names the one of TCustomGrid.
QPoint DropDownCellCentre(TLoomStringGrid *grid, int c, int r)
{
    const TRect rc = grid->CellRect(c, r);
    const TPoint p = grid->ClientToScreen(TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

struct TKeysCase {
    const char *Name;
    TEditorType Kind;
    // Text put into cell (1,1) before the editor opens; the keys work on from it, as with 12 and
    // "+3", expected back as 15.00.
    QString Cell;
    std::function<void()> Keys; // typed into the open pop-up
    QString Stored;             // in the cell after the last Enter
    bool ClosedByKeys = false;  // the keys close the pop-up (the memo keeps Enter for its lines)
};

TEST_F(DisplayDropDownCellKeys, EveryDropDownCellIsChosenAndStoredWithTheKeysOnceOpen)
{
    // The keys count from the starting state: two Downs are expected to reach Bravo, the second of
    // three items, so the first Down lands on Alpha. The track bar goes from 3 to 5 with two
    // Rights.
    const TKeysCase cases[] = {
        {"detail", edDetailDropDown, QString(), [] { Key(QStringLiteral("Down")); Key(QStringLiteral("Down")); },
         QStringLiteral("Bravo")},
        {"colour", edColorPickerDropDown, QString(), [] { Key(QStringLiteral("Down")); }, QStringLiteral("Black")},
        {"calculator", edCalculatorDropDown, QStringLiteral("12"), [] { Type_Text(QStringLiteral("+3")); },
         QStringLiteral("15.00")},
        {"track bar", edTrackbarDropDown, QStringLiteral("3"), [] { Key(QStringLiteral("Right")); Key(QStringLiteral("Right")); },
         QStringLiteral("5")},
        {"memo", edMemoDropDown, QString(),
         [] {
             Type_Text(QStringLiteral("ab"));
             Key(QStringLiteral("Return"));
             Type_Text(QStringLiteral("cd"));
             // Return has just made a line break, stored as CR LF, so another key has to close the
             // pop-up before the road's final Return can store the text.
             Key(QStringLiteral("F4"));
         },
         QStringLiteral("ab\r\ncd"), true},
    };
    for (const TKeysCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared ahead of the dialog and destroyed at the end of the loop body, after the form
        // is deleted.
        TDisplayWorld world;
        display::TGridDialog d = display::Make_Grid_Dialog(c.Kind, edNormal);
        TGridCellEditors &editors = CellEditorsOf(*d.Grid);
        if (c.Kind == edDetailDropDown) {
            auto *detail = editors.DetailPickerDropDown();
            detail->Items()->Clear();
            for (const char *caption : {"Alpha", "Bravo", "Charlie"})
                detail->Items()->Add()->SetCaption(QString::fromLatin1(caption));
        }
        d.Grid->SetCells(1, 1, c.Cell);
        // Looks the editor up at each call and gives null when the control is no drop-down. The
        // condition after F2 tests for null; the later steps rely on it having held.
        auto editor = [&editors, kind = c.Kind] { return dynamic_cast<TLoomCustomDropDown *>(editors.Control(kind)); };

        TRoad road;
        // Going to (2,1) first makes the wait for (1,1) depend on the second click, even if (1,1)
        // was current at the start.
        road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
            .Do([=] { Click_At(DropDownCellCentre(d.Grid, 2, 1)); })
            .When(QStringLiteral("cell (2,1) current"), [=] { return d.Grid->Col() == 2 && d.Grid->Row() == 1; })
            .Do([=] { Click_At(DropDownCellCentre(d.Grid, 1, 1)); })
            .When(QStringLiteral("cell (1,1) current"), [=] { return d.Grid->Col() == 1 && d.Grid->Row() == 1; })
            .Do([] { Key(QStringLiteral("F2")); })
            .When(QStringLiteral("the editor open on the cell"),
                  [=] { return editor() && editor()->Visible() && editor()->Focused(); })
            .Do([=] {
                TControl *b = editor()->DropDownButton();
                const TPoint p = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
                Click_At(QPoint(p.X, p.Y));
            })
            .When(QStringLiteral("the pop-up dropped down by the button"),
                  [=] { return editor()->DroppedDown() && Exposed(editor()->DropDownForm()->Handle()); })
            .Do(c.Keys)
            .When(QStringLiteral("the pop-up open, or closed by the keys with the editor focused"),
                  [=, closed = c.ClosedByKeys] {
                      // Return goes to whatever has the focus, so after a pop-up closed by keys
                      // the editor must be focused again first. In the other cases the pop-up must
                      // still be open to take it.
                      return closed ? !editor()->DroppedDown() && editor()->Focused() : editor()->DroppedDown();
                  })
            .Do([] { Key(QStringLiteral("Return")); })
            .When(QStringLiteral("the value stored and the editor closed"),
                  [=] { return !editor()->Visible() && d.Grid->Cells(1, 1) == c.Stored; })
            .Do([=] { d.Form->SetModalResult(mrOk); });
        road.Start();
        // ShowModal blocks, so the time limit is set beforehand. With the form's widget as
        // context, Qt drops the shot if that widget is destroyed first.
        QTimer::singleShot(20000, d.Form->Handle(), [form = d.Form] {
            if (form->InModal())
                form->SetModalResult(mrAbort);
        });
        // The streamed text is evaluated only on failure, when the editor may not exist yet, hence
        // the "-".
        EXPECT_EQ(d.Form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                             << d.Grid->Cells(1, 1).toStdString() << " edit "
                                             << (editor() ? editor()->Text().toStdString() : std::string("-"));
        delete d.Form;
    }
}

} // namespace
