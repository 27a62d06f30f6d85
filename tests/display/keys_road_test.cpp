// What a user types, through the X server: text that matches no item of an
// empty list cell leaves it empty, a first letter picks the first item it
// starts; Escape in the M-Bus editor asks before added nodes are dropped;
// the drop-down cells open with Alt+Down, store on one Enter typed into the
// open pop-up and give the cell back on one Escape; a click chooses in the
// open list.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/cell_editors/grid_calculator_editor.h"
#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/lists/item_selector.h"
#include "controls/grid/core/column_grid.h"
#include "mbus/editor/meter_bus_form.h"
#include "mbus/editor/new_id_node_form.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/bacnet_object_forms.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// The dialog shown modally once the road runs; it never outlives the time limit.
void Show_Modal_Soon(TForm *form)
{
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    QTimer::singleShot(45000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
}

QPoint Cell_Centre(TLoomStringGrid *grid, int col, int row)
{
    const TRect r = grid->CellRect(col, row);
    const TPoint p = grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

QString Road_Failure(const TRoad &road, const TDisplayWorld &world)
{
    return QStringLiteral("stopped at: ") + road.Waiting_For() + QStringLiteral(" boxes: ")
           + world.Box_Texts().join(QStringLiteral(" | "));
}

} // namespace

// In the BACnet object table: "6000" typed into the empty Position cell
// (items 0 up to the exchange size) is no item, so the cell stays empty and
// OK refuses the row; "A" typed into the empty Data Type cell is the first
// type starting with A.
TEST_F(DisplayKeys, TextNoItemMatchesLeavesAnEmptyListCellEmpty)
{
    TDisplayWorld world(converter::Modbus_RTU_Master);
    FBACnetSetAccess.Create();
    TFBACnetSetAccess *form = FBACnetSetAccess;
    TLoomColumnGrid *grid = form->ACG_BACnet_in_Read();
    Show_Modal_Soon(form);
    TRoad road;
    road.When(QStringLiteral("the object dialog"), [form] { return Exposed(form->Handle()); })
        .Do([grid] {
            Click_At(Cell_Centre(grid, 1, 1));
            Type_Text(QStringLiteral("A"));
            Key(QStringLiteral("Return"));
            Click_At(Cell_Centre(grid, 3, 1));
            Type_Text(QStringLiteral("6000"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("both cells typed"),
              [grid] { return !grid->EditorMode() && !grid->AllCells(1, 1).isEmpty(); })
        .Do([form] { Click(form->Btn_OK); })
        .When(QStringLiteral("OK refused the row"), [&world] { return !world.Box_Texts().isEmpty(); })
        .Do([form] { form->SetModalResult(mrCancel); })
        .When(QStringLiteral("the dialog closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << Road_Failure(road, world).toStdString();
    EXPECT_EQ(grid->AllCells(1, 1), QStringLiteral("Analog Input"));
    EXPECT_EQ(grid->AllCells(3, 1), QString()) << "6000 is stored as nothing, not as the first position";
    QFile file(BACnet_SetAccess_File);
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains("Position=\"0\""));
    }
}

// A node added, then Escape: the editor asks text 350 before it lets the
// node go (the display world answers Yes), and writes nothing.
TEST_F(DisplayKeys, EscapeInTheMBusEditorAsksBeforeDroppingANode)
{
    TDisplayWorld world(converter::MBus);
    // The editor is a dialog of the main window, as in the program.
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    FMeter_Bus.Create();
    FNewIDNode.Create();
    TFMeter_Bus *form = FMeter_Bus;
    Show_Modal_Soon(form);
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor"), [form] { return Exposed(form->Handle()); })
        .Do([form] {
            Click(form->RB_ID_Primary);
            Click(form->E_New_Node_ID_Pri);
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("5"));
            Click(form->E_New_Node_ID_Sec);
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("0"));
        })
        .When(QStringLiteral("the addresses typed"),
              [form] {
                  return form->E_New_Node_ID_Pri->Text() == QLatin1String("5")
                         && form->E_New_Node_ID_Sec->Text() == QLatin1String("0");
              })
        .Do([form] { Click(form->btn_Add_Node); })
        .When(QStringLiteral("the node added"), [form] { return !form->Nodi_List.empty(); })
        .Do([] { Key(QStringLiteral("Escape")); })
        .When(QStringLiteral("the editor closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << Road_Failure(road, world).toStdString();
    EXPECT_EQ(world.Box_Texts(), QStringList{Lang_Text(350)});
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_FALSE(QFile::exists(MBus_File));
}

namespace {

// A dialog with one table: column 1 edits with the calculator drop-down,
// column 2 with the detail list (Alpha, Bravo, Charlie).
display::TGridDialog Make_DropDown_Dialog()
{
    display::TGridDialog d = display::Make_Grid_Dialog(edCalculatorDropDown, edDetailDropDown);
    auto *detail = CellEditorsOf(*d.Grid).DetailPickerDropDown();
    for (const char *caption : {"Alpha", "Bravo", "Charlie"})
        detail->Items()->Add()->SetCaption(QString::fromLatin1(caption));
    return d;
}

} // namespace

// Alt+Down opens the calculator over its cell; "+3" typed into the open pad
// and one Enter store the sum. Alt+Down on the detail list, Down, Down and
// one Enter store "Bravo". The pop-ups never take the keyboard from the
// dialog, so the Enter reaches the cell editor.
TEST_F(DisplayKeys, DropDownCellsStoreOnOneEnterTypedIntoTheOpenPopUp)
{
    TDisplayWorld world;
    display::TGridDialog d = Make_DropDown_Dialog();
    d.Grid->SetCells(1, 1, QStringLiteral("12"));
    TGridCalculatorDropDown *calculator = CellEditorsOf(*d.Grid).CalculatorDropDown();
    TGridDetailPickerDropDown *detail = CellEditorsOf(*d.Grid).DetailPickerDropDown();
    QWidget *dialog = d.Form->Handle();
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [&] { return Exposed(dialog); })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 3, 1)); })
        .When(QStringLiteral("cell (3,1) current"), [&] { return d.Grid->Col() == 3; })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 1, 1)); })
        .When(QStringLiteral("cell (1,1) current"), [&] { return d.Grid->Col() == 1 && d.Grid->Row() == 1; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the calculator edit on the cell"), [&] { return calculator->Visible() && calculator->Focused(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the calculator dropped down"), [&] {
            return calculator->DroppedDown() && Exposed(calculator->DropDownForm()->Handle());
        })
        .Do([&] {
            EXPECT_TRUE(calculator->Visible()) << "the edit stays on its cell";
            EXPECT_EQ(d.Grid->Row(), 1);
            Type_Text(QStringLiteral("+3"));
        })
        .When(QStringLiteral("the sum typed"), [&] { return calculator->Text().startsWith(QLatin1String("3")); })
        .Do([&] {
            EXPECT_EQ(QApplication::activeWindow(), dialog) << "the pop-up took the activation";
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the sum stored"), [&] {
            return !calculator->Visible() && !calculator->DroppedDown()
                   && d.Grid->Cells(1, 1) == QLatin1String("15.00");
        })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 2, 1)); })
        .When(QStringLiteral("cell (2,1) current"), [&] { return d.Grid->Col() == 2 && d.Grid->Row() == 1; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the detail edit on the cell"), [&] { return detail->Visible() && detail->Focused(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the detail list dropped down"), [&] {
            return detail->DroppedDown() && Exposed(detail->DropDownForm()->Handle());
        })
        .Do([] {
            Key(QStringLiteral("Down"));
            Key(QStringLiteral("Down"));
        })
        .When(QStringLiteral("Bravo chosen"), [&] { return detail->Text() == QLatin1String("Bravo"); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("Bravo stored"), [&] {
            return !detail->Visible() && !detail->DroppedDown() && d.Grid->Cells(2, 1) == QLatin1String("Bravo");
        })
        .Do([&] { d.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(30000, dialog, [&] {
        if (d.Form->InModal())
            d.Form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk) << Road_Failure(road, world).toStdString() << " cells: "
                                         << d.Grid->Cells(1, 1).toStdString() << " | "
                                         << d.Grid->Cells(2, 1).toStdString() << " calculator "
                                         << calculator->Text().toStdString() << " detail "
                                         << detail->Text().toStdString();
    EXPECT_EQ(d.Grid->Cells(1, 1), QStringLiteral("15.00"));
    EXPECT_EQ(d.Grid->Cells(2, 1), QStringLiteral("Bravo"));
    delete d.Form;
}

// Escape typed into the open detail list after the arrows moved it puts the
// cell's text back and ends the edit in one press; the dialog stays open.
TEST_F(DisplayKeys, EscapeTypedIntoAnOpenDropDownCellRestoresAndEndsTheEdit)
{
    TDisplayWorld world;
    display::TGridDialog d = Make_DropDown_Dialog();
    d.Grid->SetCells(2, 1, QStringLiteral("Charlie"));
    TGridDetailPickerDropDown *detail = CellEditorsOf(*d.Grid).DetailPickerDropDown();
    QWidget *dialog = d.Form->Handle();
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [&] { return Exposed(dialog); })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 2, 1)); })
        .When(QStringLiteral("cell (2,1) current"), [&] { return d.Grid->Col() == 2 && d.Grid->Row() == 1; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the detail edit on the cell"), [&] { return detail->Visible() && detail->Focused(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the detail list dropped down"), [&] {
            return detail->DroppedDown() && Exposed(detail->DropDownForm()->Handle());
        })
        .Do([] { Key(QStringLiteral("Up")); })
        .When(QStringLiteral("Bravo chosen"), [&] { return detail->Text() == QLatin1String("Bravo"); })
        .Do([] { Key(QStringLiteral("Escape")); })
        .When(QStringLiteral("the edit ended"), [&] { return !detail->Visible() && !detail->DroppedDown(); })
        .Do([&] { d.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(30000, dialog, [&] {
        if (d.Form->InModal())
            d.Form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk) << Road_Failure(road, world).toStdString() << " cell: "
                                         << d.Grid->Cells(2, 1).toStdString() << " detail "
                                         << detail->Text().toStdString();
    EXPECT_EQ(d.Grid->Cells(2, 1), QStringLiteral("Charlie"));
    EXPECT_FALSE(d.Grid->EditorMode());
    delete d.Form;
}

// The colour list cell through the X server: with the list open, Down and
// Escape leave the cell empty and end the edit in one press; Down and Enter
// store "Black" in one press.
TEST_F(DisplayKeys, AColourListCellRestoresOnOneEscapeAndStoresOnOneEnter)
{
    TDisplayWorld world;
    display::TGridDialog d = display::Make_Grid_Dialog(edColorPickerDropDown, edNormal);
    TGridColorDropDown *colours = CellEditorsOf(*d.Grid).ColorPickerDropDown();
    QWidget *dialog = d.Form->Handle();
    auto open = [&](TRoad &road, const QString &key) {
        road.Do([] { Key(QStringLiteral("F2")); })
            .When(QStringLiteral("the colour edit on the cell"), [&] { return colours->Visible() && colours->Focused(); })
            .Do([] { Key(QStringLiteral("alt+Down")); })
            .When(QStringLiteral("the colour list dropped down"), [&] {
                return colours->DroppedDown() && Exposed(colours->DropDownForm()->Handle());
            })
            .Do([key] {
                Key(QStringLiteral("Down"));
                Key(key);
            });
    };
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [&] { return Exposed(dialog); })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 3, 1)); })
        .When(QStringLiteral("cell (3,1) current"), [&] { return d.Grid->Col() == 3; })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 1, 1)); })
        .When(QStringLiteral("cell (1,1) current"), [&] { return d.Grid->Col() == 1 && d.Grid->Row() == 1; });
    open(road, QStringLiteral("Escape"));
    road.When(QStringLiteral("Escape ended the edit"), [&] { return !colours->Visible() && !colours->DroppedDown(); })
        .Do([&] { EXPECT_EQ(d.Grid->Cells(1, 1), QString()) << "Escape stored a colour"; });
    open(road, QStringLiteral("Return"));
    road.When(QStringLiteral("Black stored"), [&] {
            return !colours->Visible() && !colours->DroppedDown() && d.Grid->Cells(1, 1) == QLatin1String("Black");
        })
        .Do([&] { d.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(30000, dialog, [&] {
        if (d.Form->InModal())
            d.Form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk) << Road_Failure(road, world).toStdString() << " cell: "
                                         << d.Grid->Cells(1, 1).toStdString() << " colour edit "
                                         << colours->Text().toStdString();
    delete d.Form;
}

// Under the modal dialog the open list is no blocked window: a click on
// "Charlie" chooses it and closes the list, and Enter stores it.
TEST_F(DisplayKeys, AClickInTheOpenListOfADialogsCellChoosesTheItem)
{
    TDisplayWorld world;
    display::TGridDialog d = Make_DropDown_Dialog();
    TGridDetailPickerDropDown *detail = CellEditorsOf(*d.Grid).DetailPickerDropDown();
    QWidget *dialog = d.Form->Handle();
    auto charlie = [detail] {
        TCustomItemSelector *panel = detail->ItemSelector()->Panel();
        const TRect r = panel->GetItemRect(2);
        const TPoint p = panel->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        return QPoint(p.X, p.Y);
    };
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [&] { return Exposed(dialog); })
        .Do([&] { Click_At(Cell_Centre(d.Grid, 2, 2)); })
        .When(QStringLiteral("cell (2,2) current"), [&] { return d.Grid->Col() == 2 && d.Grid->Row() == 2; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the detail edit on the cell"), [&] { return detail->Visible() && detail->Focused(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the detail list dropped down"), [&] {
            return detail->DroppedDown() && Exposed(detail->DropDownForm()->Handle());
        })
        .Do([&] { Click_At(charlie()); })
        .When(QStringLiteral("Charlie chosen and the list closed"),
              [&] { return detail->Text() == QLatin1String("Charlie") && !detail->DroppedDown(); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("Charlie stored"), [&] { return !detail->Visible() && d.Grid->Cells(2, 2) == QLatin1String("Charlie"); })
        .Do([&] { d.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(30000, dialog, [&] {
        if (d.Form->InModal())
            d.Form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk) << Road_Failure(road, world).toStdString() << " detail "
                                         << detail->Text().toStdString();
    EXPECT_EQ(d.Grid->Cells(2, 2), QStringLiteral("Charlie"));
    delete d.Form;
}
