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
#include "platform/gfx/color.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/def_offset_form.h"
#include "tables/points/bdt_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/modbus_request_forms.h"
#include "support/table_end_texts.h"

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

// The middle of a cell as the screen shows it: the selection colour there
// when the cell is selected (the cell must hold no text).
QRgb Cell_Pixel_On_Screen(TLoomColumnGrid *grid, int col, int row)
{
    const TRect r = grid->CellRect(col, row);
    if (r.IsEmpty())
        return 0;
    const TPoint p = grid->ClientToScreen(TPoint(r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2));
    const QImage pixel = Grab_Screen(QRect(p.X, p.Y, 1, 1));
    return pixel.isNull() ? 0 : pixel.pixel(0, 0) & 0xFFFFFF;
}

QRgb Selection_Rgb(const TLoomColumnGrid *grid)
{
    return TColorToQColor(grid->SelectionColor()).rgb() & 0xFFFFFF;
}

// The KNX requests file with `rows` whole, enabled rows, mnemonics "Valve n".
QByteArray KNX_Rows_File(int rows)
{
    QByteArray out = "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>";
    for (int r = 1; r <= rows; ++r)
        out += "<row Enable=\"Y\" Source_Address=\"1.1.1\" Destination_Address=\"1/2/3\" APCI=\"Write\" "
               "Priority=\"Low\" Format=\"None\" MultiplicationFactor=\"\" Extended=\"N\" ReTest=\"N\" "
               "On_Command=\"N\" On_Change=\"Y\" On_Timer=\"N\" Poll_Time=\"\" Position=\"1437\" "
               "Bit_Mode=\"7\" Length=\"2\" TimeOut=\"0\" Mnemonic=\"Valve "
               + QByteArray::number(r) + "\"/>";
    return out + "</KNX_in_Write></BACnet_to_KNX>";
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

// Edition 16, 511 typed KNX requests: a click on row 2, Insert Row (allowed:
// the last row holds only a fresh row's Enable mark), OK. The rows below the
// empty row 2 are whole, so the box names row 2 and the screen shows row 2
// selected, not the typed row 3; Delete Row (Yes) on it and OK save every
// typed row.
TEST_F(DisplayDialogRoads, AfterInsertRowOKNamesAndSelectsTheEmptyRowAndDeletingItSavesAll)
{
    TDisplayWorld world(converter::KNX);
    {
        QFile f(KNX_SetAccess_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(KNX_Rows_File(511));
    }
    FKNXAccess.Create();
    TFKNXAccess *form = FKNXAccess;
    TLoomColumnGrid *grid = form->ACG_KNX_in_Write();
    // Multiplication Factor: empty in every typed row, on show beside the keys.
    constexpr int Empty_Col = 7;
    QStringList box;
    int rowAfterBox = -1;
    TGridRect selectionAfterBox{};
    QRgb row1 = 0, row2 = 0, row3 = 0;
    Show_Modal_Later(form);
    TRoad road;
    road.When(QStringLiteral("the KNX dialog with 511 rows"),
              [form, grid] { return Exposed(form->Handle()) && grid->AllCells(18, 511) == QLatin1String("Valve 511"); })
        .Do([grid] { Click_Cell(grid, Empty_Col, 2); })
        .When(QStringLiteral("row 2 current"), [grid] { return grid->Row() == 2; })
        .Do([form] { Click(form->Btn_InsRow); })
        .When(QStringLiteral("row 2 opened"), [grid] { return grid->AllCells(18, 3) == QLatin1String("Valve 2"); })
        .Do([form] { Click(form->Btn_OK); })
        .When(QStringLiteral("the box"), [&world] { return !world.Box_Texts().isEmpty(); })
        .Do([&] {
            box = world.Box_Texts();
            rowAfterBox = grid->Row();
            selectionAfterBox = grid->Selection();
        })
        .When(QStringLiteral("row 2 selected on the screen"), [&] {
            row1 = Cell_Pixel_On_Screen(grid, Empty_Col, 1);
            row2 = Cell_Pixel_On_Screen(grid, Empty_Col, 2);
            row3 = Cell_Pixel_On_Screen(grid, Empty_Col, 3);
            return row2 == Selection_Rgb(grid);
        })
        .Do([form] { Click(form->Btn_DelRow); })
        .When(QStringLiteral("row 2 deleted"), [grid] { return grid->AllCells(18, 2) == QLatin1String("Valve 2"); })
        .Do([form] { Click(form->Btn_OK); })
        .When(QStringLiteral("the dialog closed by OK"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << " boxes: "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString()
                                        << " row " << grid->Row() << std::hex << " pixels " << row1 << " " << row2
                                        << " " << row3 << " selection " << Selection_Rgb(grid);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box[0].toStdString(), Rows_Are_Empty_Text(QString(), 2, 2).toStdString());
    EXPECT_EQ(rowAfterBox, 2);
    EXPECT_EQ(selectionAfterBox, (TGridRect{grid->FixedCols(), 2, grid->ColCount() - 1, 2}));
    EXPECT_EQ(row2, Selection_Rgb(grid));
    EXPECT_NE(row3, Selection_Rgb(grid)) << "the typed row 3 is not selected";
    EXPECT_EQ(row1, row3);
    EXPECT_EQ(form->ModalResult(), mrOk) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    QFile saved(KNX_SetAccess_File);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes.count("<row "), 511);
    EXPECT_TRUE(bytes.contains("Mnemonic=\"Valve 2\"") && bytes.contains("Mnemonic=\"Valve 511\""));
}

// Five KNX requests and, far below them, a Destination Address typed without
// its Source Address: OK names that row (deleting the empty row 6 would only
// move it up), brings it into view and shows it selected.
TEST_F(DisplayDialogRoads, OKNamesAndSelectsStrayTextFarBelowTheTable)
{
    TDisplayWorld world(converter::KNX);
    {
        QFile f(KNX_SetAccess_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(KNX_Rows_File(5));
    }
    FKNXAccess.Create();
    TFKNXAccess *form = FKNXAccess;
    TLoomColumnGrid *grid = form->ACG_KNX_in_Write();
    constexpr int Dest_Col = 3;
    constexpr int Empty_Col = 7;
    int strayRow = -1;
    QStringList box;
    int rowAfterBox = -1;
    QRgb stray = 0, above = 0;
    Show_Modal_Later(form);
    TRoad road;
    road.When(QStringLiteral("the KNX dialog with five rows"),
              [form, grid] { return Exposed(form->Handle()) && grid->AllCells(18, 5) == QLatin1String("Valve 5"); })
        .Do([grid] { Click_Cell(grid, Dest_Col, 6); })
        .When(QStringLiteral("row 6 current"), [grid] { return grid->Row() == 6; })
        .Do([] {
            Key(QStringLiteral("Escape"));
            for (int i = 0; i < 3; ++i)
                Key(QStringLiteral("Page_Down"));
        })
        .When(QStringLiteral("far below"), [grid] { return grid->Row() > 6 + grid->VisibleRowCount(); })
        .Do([grid, &strayRow] {
            strayRow = grid->Row();
            Type_Text(QStringLiteral("1/2/3"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the stray address typed"),
              [grid, &strayRow] { return !grid->EditorMode() && grid->AllCells(Dest_Col, strayRow) == QLatin1String("1/2/3"); })
        .Do([] { Key(QStringLiteral("ctrl+Home")); })
        .When(QStringLiteral("the table back at its top, the stray row out of view"),
              [grid, &strayRow] { return grid->Row() == 1 && grid->TopRow() + grid->VisibleRowCount() <= strayRow; })
        .Do([form] { Click(form->Btn_OK); })
        .When(QStringLiteral("the box"), [&world] { return !world.Box_Texts().isEmpty(); })
        .Do([&] {
            box = world.Box_Texts();
            rowAfterBox = grid->Row();
        })
        .When(QStringLiteral("the stray row selected on the screen"), [&] {
            stray = Cell_Pixel_On_Screen(grid, Empty_Col, strayRow);
            above = Cell_Pixel_On_Screen(grid, Empty_Col, strayRow - 1);
            return stray == Selection_Rgb(grid);
        })
        .Do([form] { form->SetModalResult(mrCancel); })
        .When(QStringLiteral("the dialog closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << " boxes: "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString()
                                        << " row " << grid->Row() << " stray row " << strayRow << std::hex
                                        << " pixels " << stray << " " << above;
    ASSERT_GT(strayRow, 6);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box[0].toStdString(), Row_Is_Empty_Text(QString(), 6, strayRow).toStdString());
    EXPECT_EQ(rowAfterBox, strayRow);
    EXPECT_EQ(stray, Selection_Rgb(grid));
    EXPECT_NE(above, Selection_Rgb(grid));
    QFile file(KNX_SetAccess_File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), KNX_Rows_File(5)) << "the file as it was";
}

// DeviceNet offsets: a slave without bytes of a direction shows that byte
// table as its header alone on the screen (an empty row there would offer a
// byte the slave does not have), reached by a real click from a slave with
// bytes, and its element in the written file holds no rows.
TEST_F(DisplayDialogRoads, ASlaveWithoutBytesShowsItsByteTableAsTheHeaderAlone)
{
    struct TCase
    {
        const char *Network;   // the second slave has no bytes of the direction on show
        bool Output;           // the Byte OUT page, else Byte IN
        const char *Empty_Element, *Full_Element;
    };
    const TCase cases[] = {
        {"<DNET_Net><row ID=\"3\" NB_IN=\"2\" NB_OUT=\"1\" Mnemonic=\"\"/>"
         "<row ID=\"5\" NB_IN=\"0\" NB_OUT=\"1\" Mnemonic=\"\"/></DNET_Net>",
         false, "<ByteIN />", "<ByteIN>"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Network);
        TDisplayWorld world(converter::DeviceNet_Master);
        {
            QFile f(DNETM_Net_File);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.Network);
        }
        FDefOffset.Create();
        TFDefOffset *form = FDefOffset;
        TLoomColumnGrid *bytes = c.Output ? form->ACG_ByteOUT : form->ACG_ByteIN;
        int differing = -1, band = 0, fixedAlone = -1, fixedBack = -1;
        // The header's ground, right of its title: the header stays a header
        // (fixed, drawn as one) whether rows follow it or not.
        auto header_pixel = [bytes] {
            const TRect r = bytes->CellRect(bytes->ColCount() - 1, 0);
            const TPoint p = bytes->ClientToScreen(TPoint(r.Right - 6, r.Top + (r.Bottom - r.Top) / 2));
            const QImage pixel = Grab_Screen(QRect(p.X, p.Y, 1, 1));
            return pixel.isNull() ? QRgb(0) : pixel.pixel(0, 0) & 0xFFFFFF;
        };
        QRgb headerWithRows = 0, headerAlone = 1;
        Show_Modal_Later(form);
        TRoad road;
        road.When(QStringLiteral("the offset dialog on the first slave"),
                  [form, bytes] { return Exposed(form->Handle()) && bytes->RowCount() > 1; })
            .Do([form, &c] {
                if (c.Output)
                    form->PageControl1->SetActivePage(form->TabSheet2);
            })
            .When(QStringLiteral("the page on show"), [bytes] { return bytes->Handle()->isVisible(); })
            .Do([&] {
                headerWithRows = header_pixel();
                Click_Cell(form->ACG_DN_Slaves, 0, 2);
            })
            .When(QStringLiteral("the second slave picked"), [form] { return form->ACG_DN_Slaves->Row() == 2; })
            .Do([&] {
                // The band where a first byte row would stand, below the header
                // and inside the grid's lines: one colour, the grid's empty ground.
                const int top = bytes->RowHeights(0) + 2;
                const int height = bytes->DefaultRowHeight();
                const TPoint origin = bytes->ClientToScreen(TPoint(0, 0));
                const QImage shot = Grab_Screen(QRect(origin.X + 1, origin.Y + top, bytes->ClientWidth() - 2, height));
                const QImage ground = Grab_Screen(QRect(origin.X + bytes->ClientWidth() - 4,
                                                        origin.Y + bytes->ClientHeight() - 4, 1, 1));
                if (shot.isNull() || ground.isNull())
                    return;
                const QRgb g = ground.pixel(0, 0) & 0xFFFFFF;
                differing = 0;
                band = shot.width() * shot.height();
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        if ((shot.pixel(x, y) & 0xFFFFFF) != g)
                            ++differing;
                headerAlone = header_pixel();
                fixedAlone = bytes->FixedRows();
                Click_Cell(form->ACG_DN_Slaves, 0, 1);
            })
            .When(QStringLiteral("the first slave again"),
                  [form, bytes] { return form->ACG_DN_Slaves->Row() == 1 && bytes->RowCount() > 1; })
            .Do([&] {
                fixedBack = bytes->FixedRows();
                Click_Cell(form->ACG_DN_Slaves, 0, 2);
            })
            .When(QStringLiteral("the screen judged"),
                  [&] { return differing >= 0 && form->ACG_DN_Slaves->Row() == 2 && bytes->RowCount() == 1; })
            .Do([form] { Click(form->Btn_OK); })
            .When(QStringLiteral("the dialog closed"), [form] { return !form->Handle()->isVisible(); });
        road.Start();
        EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString() << " boxes: "
                                            << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(bytes->RowCount(), 1);
        EXPECT_GT(band, 0);
        EXPECT_EQ(differing, 0) << "pixels of a row below the header, of " << band;
        EXPECT_EQ(headerAlone, headerWithRows) << std::hex << headerAlone << " " << headerWithRows;
        EXPECT_EQ(fixedAlone, 1);
        EXPECT_EQ(fixedBack, 1);
        QFile file(DNETM_DefOff_File);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        EXPECT_EQ(written.count(c.Empty_Element), 1) << written.toStdString();
        EXPECT_EQ(written.count(c.Full_Element), 1) << written.toStdString();
    }
}
