// Table dialogs and the M-Bus editor with real keys and clicks: numbers typed
// into list cells are stored as typed, Enter walks to the next cell with the
// jump option, a table reopens at its first column, a request the dialog
// took builds, and a node is added with its unused address field empty.

#include "support/real_display.h"

#include "app/converter_types.h"
#include "app/project/pargen_values.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "image/build/bin_configuration.h"
#include "mbus/editor/meter_bus_form.h"
#include "mbus/editor/new_id_node_form.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/points/bdt_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/modbus_request_forms.h"

#include <QFile>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayDialogRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        FJump = enable_jump_field_tables;
    }
    void TearDown() override { enable_jump_field_tables = FJump; }

private:
    bool FJump = false;
};

// The dialog shown modally, as the main window shows it, once the road runs.
// Whatever happens, it does not stay open past the time limit (its modal
// loop would hold the road's own).
void Show_Modal_Later(TForm *form)
{
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    QTimer::singleShot(45000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
}

void Click_Cell(TLoomColumnGrid *grid, int col, int row)
{
    const TRect r = grid->CellRect(col, row);
    const TPoint p = grid->ClientToScreen(TPoint(r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2));
    Click_At(QPoint(p.X, p.Y));
}

} // namespace

// Numbers typed quickly into a Position cell (items "0" to "5999") are the
// position stored; a Holding Register request with its Start Bit left empty
// passes OK and builds.
TEST_F(DisplayDialogRoads, PositionsAreStoredAsTypedAndTheRequestBuilds)
{
    TDisplayWorld world(converter::Modbus_RTU_Master);
    TParGen_Values().Save_ParGen(ParGen_File, converter::Modbus_RTU_Master);
    FSetAccess.Create();
    TFSetAccess *form = FSetAccess;
    TLoomColumnGrid *grid = form->ACG_Modbus_Read();
    const struct
    {
        int Col;
        const char *Text;
    } cells[] = {{1, "7"}, {3, "100"}, {4, "2"}, {5, "1000"}, {6, "3"}, {14, "Boiler"}};
    Show_Modal_Later(form);
    TRoad road;
    road.When(QStringLiteral("the request dialog"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            // Row 1: a whole Holding Register request, Start Bit left empty.
            for (const auto &c : cells) {
                Click_Cell(grid, c.Col, 1);
                Type_Text(QLatin1String(c.Text));
                Key(QStringLiteral("Return"));
            }
            Click_Cell(grid, 2, 1);
            Type_Text(QStringLiteral("H"));
            Key(QStringLiteral("Return"));
            Click_Cell(grid, 7, 1);
            Type_Text(QStringLiteral("12"));
            Key(QStringLiteral("Return"));
            Click_Cell(grid, 7, 2);
            Type_Text(QStringLiteral("1200"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the positions typed"),
              [grid] { return !grid->EditorMode() && grid->AllCells(7, 2) == QLatin1String("1200"); })
        .Do([grid] {
            // Row 2 is no request: empty its Slave ID so the table ends at row 1.
            grid->SetAllCells(7, 2, QString());
            Click(FSetAccess->Btn_OK);
        })
        .When(QStringLiteral("the dialog closed by OK"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    const bool done = road.Run_To_End(60000);
    EXPECT_TRUE(done) << "stopped at: " << road.Waiting_For().toStdString() << " boxes: "
                      << world.Box_Texts().join(QStringLiteral(" | ")).toStdString()
                      << " cell 7,1: " << grid->AllCells(7, 1).toStdString()
                      << " cell 7,2: " << grid->AllCells(7, 2).toStdString();
    EXPECT_EQ(grid->AllCells(7, 1), QStringLiteral("12"));
    EXPECT_EQ(grid->AllCells(2, 1), QStringLiteral("Holding Register"));
    EXPECT_EQ(grid->AllCells(8, 1), QString());
    EXPECT_EQ(form->ModalResult(), mrOk) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    try {
        Create_Bin_Configuration();
        Save_Bin_Files();
    } catch (const std::exception &e) {
        ADD_FAILURE() << "Update Device refused what the dialog took: " << e.what();
    }
}

// With the jump option, three values each ended by Enter fill three
// consecutive cells of the broadcast distribution table.
TEST_F(DisplayDialogRoads, EnterWalksToTheNextCellWithTheJumpOption)
{
    TDisplayWorld world(converter::Modbus_RTU_Master);
    enable_jump_field_tables = true;
    FBACnet_BDT.Create();
    TFBACnet_BDT *form = FBACnet_BDT;
    TLoomColumnGrid *grid = form->ACG();
    Show_Modal_Later(form);
    TRoad road;
    road.When(QStringLiteral("the BDT dialog"), [form] { return Exposed(form->Handle()); })
        .Do([grid] {
            Click_Cell(grid, 2, 1);
            for (const char *text : {"10.0.0.1", "255.0.0.0", "47808"}) {
                Type_Text(QLatin1String(text));
                Key(QStringLiteral("Return"));
            }
        })
        .When(QStringLiteral("the three values stored"),
              [grid] { return !grid->EditorMode() && !grid->AllCells(4, 1).isEmpty(); })
        .Do([form] { form->SetModalResult(mrCancel); })
        .When(QStringLiteral("the dialog closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString() << " cells: "
                                        << grid->AllCells(2, 1).toStdString() << " | "
                                        << grid->AllCells(3, 1).toStdString() << " | "
                                        << grid->AllCells(4, 1).toStdString();
    EXPECT_EQ(grid->AllCells(2, 1), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(grid->AllCells(3, 1), QStringLiteral("255.0.0.0"));
    EXPECT_EQ(grid->AllCells(4, 1), QStringLiteral("47808"));
}

// The KNX table left on its last column: after OK it opens again with the
// Enable column in sight.
TEST_F(DisplayDialogRoads, TheKNXTableReopensShowingEnable)
{
    TDisplayWorld world(converter::KNX);
    FKNXAccess.Create();
    TFKNXAccess *form = FKNXAccess;
    TLoomColumnGrid *grid = form->ACG_KNX_in_Write();
    Show_Modal_Later(form);
    TRoad road;
    road.When(QStringLiteral("the KNX dialog"), [form] { return Exposed(form->Handle()); })
        // The keyboard is in the table from the start: no click needed (a
        // click on the current cell would open its editor, which takes End).
        .When(QStringLiteral("the keyboard in the table"), [grid] { return grid->Focused(); })
        .Do([] { Key(QStringLiteral("End")); })
        .When(QStringLiteral("the table scrolled right"), [grid] { return grid->LeftCol() > grid->FixedCols(); })
        .Do([form] { Click(form->Btn_OK); })
        .When(QStringLiteral("the dialog closed by OK"), [form] { return !form->Handle()->isVisible(); })
        .Do([form] { Show_Modal_Later(form); })
        .When(QStringLiteral("the dialog again"), [form] { return form->Handle()->isVisible() && Exposed(form->Handle()); })
        .Do([form, grid] {
            EXPECT_EQ(grid->LeftCol(), grid->FixedCols());
            EXPECT_FALSE(grid->CellRect(1, 1).IsEmpty()) << "the Enable column is in sight";
            form->SetModalResult(mrCancel);
        })
        .When(QStringLiteral("the dialog closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString() << " boxes: "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// ADD NODE under primary addressing with the Secondary ID field emptied: both
// address fields are read for every wired node, so the conversion error names
// the empty field and no node is added (none is stored with an address the
// user did not type).
TEST_F(DisplayDialogRoads, AddNodeWithAnEmptySecondaryIdShowsTheConversionError)
{
    TDisplayWorld world(converter::MBus);
    FMeter_Bus.Create();
    FNewIDNode.Create();
    TFMeter_Bus *form = FMeter_Bus;
    Show_Modal_Later(form);
    QStringList refusals;
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor"), [form] { return Exposed(form->Handle()); })
        .Do([form] {
            Click(form->RB_ID_Primary);
            Click(form->E_New_Node_ID_Pri);
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("5"));
            Click(form->E_New_Node_ID_Sec);
            Key(QStringLiteral("ctrl+a"));
            Key(QStringLiteral("BackSpace"));
        })
        .When(QStringLiteral("the fields typed"),
              [form] { return form->E_New_Node_ID_Pri->Text() == QLatin1String("5") && form->E_New_Node_ID_Sec->Text().isEmpty(); })
        .Do([form] { Click(form->btn_Add_Node); })
        .When(QStringLiteral("the node added or refused"),
              [form, &world] { return !form->Nodi_List.empty() || !world.Box_Texts().isEmpty(); })
        .Do([form, &world, &refusals] {
            refusals = world.Box_Texts();
            form->SetModalResult(mrCancel);
        })
        .When(QStringLiteral("the editor closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Secondary ID Node: '' is not a valid integer value")});
    EXPECT_TRUE(form->Nodi_List.empty());
    EXPECT_FALSE(QFile::exists(MBus_File));
}

// Two frames under one COB ID whose bytes share a position: the refusal on
// OK names both rows of the frame table.
TEST_F(DisplayDialogRoads, ADuplicatePositionUnderOneCobIdNamesBothRows)
{
    TDisplayWorld world(converter::CAN);
    {
        QFile f(CAN_Rec_Frames_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<PROFINET_to_Receive_CAN><Receive_Frames>"
                "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
                "<row Cob_Id=\"0x200\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
                "<row Cob_Id=\"100\" Type=\"2.0A (11 bits)\" Dimension=\"4\" TimeOut=\"0\" Mnemonic=\"\"/>"
                "</Receive_Frames></PROFINET_to_Receive_CAN>");
    }
    F_Rec_Info.Create();
    TF_Rec_Info *form = F_Rec_Info;
    auto click_item = [form](int index) {
        QListWidget *list = form->ListBox1->Widget();
        const QRect r = list->visualItemRect(list->item(index));
        Click_At(list->viewport()->mapToGlobal(r.center()));
    };
    auto type_into = [](TEdit *edit, const char *text) {
        Click(edit);
        Key(QStringLiteral("ctrl+a"));
        Type_Text(QLatin1String(text));
    };
    Show_Modal_Later(form);
    TRoad road;
    road.When(QStringLiteral("the byte map dialog"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            click_item(0);
            type_into(form->Edit[2], "10");
            click_item(2);
        })
        .When(QStringLiteral("the third frame chosen"), [form] { return form->ListBox1->ItemIndex() == 2; })
        .Do([&] {
            type_into(form->Edit[3], "10");
            Click(form->Btn_OK);
        })
        .When(QStringLiteral("the refusal"), [&world] { return !world.Box_Texts().isEmpty(); })
        .Do([form] { form->SetModalResult(mrCancel); })
        .When(QStringLiteral("the dialog closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(world.Box_Texts(), QStringList{QStringLiteral("Error!! The Byte 10 is used in COB ID 100 (row 3) in Byte 4 "
                                                            "and in COB ID 100 (row 1) in Byte 3")});
}
