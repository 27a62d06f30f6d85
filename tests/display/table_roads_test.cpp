// The table dialogs with real keys and clicks: a new project, two requests
// and three objects typed into the dialogs the main window opens, OK in each,
// then Update Device; the bank holds what was typed.

#include "support/real_display.h"

#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "image/build/bin_configuration.h"
#include "image/update/boot_tcp_form.h"
#include "params/pargen_form.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "shell/main_form.h"
#include "shell/new_project_form.h"
#include "shell/program.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/modbus_request_forms.h"

#include <QApplication>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Fixture with no state of its own; all it adds is the display check, made before the body of each
// test built on it.
class DisplayTableRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also keeps the test body from running, so without a display no form
        // is created and no key is sent.
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// A real click on a cell, then the text typed and Return to take it.
void Type_Cell(TLoomColumnGrid *grid, int col, int row, const QString &text)
{
    // CellRect answers in the grid's own coordinates, while the click needs a point on the screen,
    // hence the conversion below. The cell must be visible by now, or the click lands on something
    // else.
    const TRect r = grid->CellRect(col, row);
    // The middle of the cell: with Left 40 and Right 100 the x is 40 + 60 / 2 = 70, well away from
    // the cell borders.
    const TPoint p = grid->ClientToScreen(TPoint(r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2));
    Click_At(QPoint(p.X, p.Y));
    // The column item is looked up through RealColIndex, whereas CellRect and AllCells take the
    // column number as it was passed in.
    const TGridColumnItem *column = grid->Columns()->Items(grid->RealColIndex(col));
    // The target stays -1 for a column with another kind of editor and also for a list that lacks
    // the text; in both cases the text is typed as it is.
    const int target = column->Editor() == edComboList ? column->ComboItems()->IndexOf(text) : -1;
    if (target < 0) {
        Type_Text(text);
    } else {
        // A list cell: F2 drops the list on the cell's item (the first one for
        // an empty cell), the arrows walk to the wanted one.
        const int start = std::max(0, column->ComboItems()->IndexOf(grid->AllCells(col, row)));
        Key(QStringLiteral("F2"));
        // At most one of the two loops runs. From item 0 to item 3 it is three Downs, from 3 to 1
        // two Ups, and none when the cell already holds the wanted item.
        for (int i = start; i < target; ++i)
            Key(QStringLiteral("Down"));
        for (int i = target; i < start; ++i)
            Key(QStringLiteral("Up"));
    }
    // Both branches leave an edit or a list open, so the closing Return is shared.
    Key(QStringLiteral("Return"));
}

} // namespace

// The bank is built twice in one run, first through the dialogs and then from table files written
// by hand, and the two results are compared byte for byte. The second build shows that each typed
// value landed in the right field without decoding the bank.
TEST_F(DisplayTableRoads, RequestsAndObjectsTypedInTheDialogsReachTheBank)
{
    TDisplayWorld world;
    // Project state is global, so it is cleared before the forms are created and start to use it.
    Clear_Project_State();
    Create_Application_Forms();
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();

    struct TCell
    {
        int Col, Row;
        const char *Text;
    };
    // Columns 9 to 13 are left untyped; they match the five empty attributes, Float_Conv to
    // Swap_W, in the hand-written row below.
    const TCell read[] = {{1, 1, "7"}, {2, 1, "Holding Register"}, {3, 1, "100"}, {4, 1, "2"}, {5, 1, "1000"},
                          {6, 1, "3"},  {7, 1, "0"},                {8, 1, "0"},   {14, 1, "Boiler"}};
    // The write table has one more column, OnChange at 6, which is skipped here. MaxError,
    // Position and Bit therefore sit at 7, 8 and 9 instead of 6, 7 and 8.
    const TCell write[] = {{1, 1, "9"}, {2, 1, "Coil Status"}, {3, 1, "20"}, {4, 1, "4"}, {5, 1, "0"},
                           {7, 1, "5"}, {8, 1, "10"},          {9, 1, "2"},  {16, 1, "Pumps"}};
    // Two rows, the first completed before the second is begun, because cells are typed in array
    // order.
    const TCell objectsRead[] = {{1, 1, "Analog Input"}, {2, 1, "62"}, {3, 1, "0"},  {4, 1, "0"},
                                 {5, 1, "4"},            {6, 1, "Boiler temp"},
                                 {1, 2, "Binary Input"}, {2, 2, "95"}, {3, 2, "10"}, {4, 2, "3"},
                                 {5, 2, "1"},            {6, 2, "Pump 1 run"}};
    const TCell objectsWrite[] = {{1, 1, "Analog Value"}, {2, 1, "98"}, {3, 1, "20"},
                                  {4, 1, "0"},            {5, 1, "4"},  {6, 1, "Set point"}};

    // Compares only the listed cells. As a road condition it holds back the next step until the
    // grid shows the last typed text.
    auto typed = [](TLoomColumnGrid *grid, const auto &cells) {
        for (const TCell &c : cells)
            if (grid->AllCells(c.Col, c.Row) != QLatin1String(c.Text))
                return false;
        return true;
    };
    // Whatever happens, no modal dialog stays open past the time limit.
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [] {
        // The form pointers are tested because a dialog may not exist yet when the timer fires.
        for (TForm *f : std::initializer_list<TForm *>{FParGen, FSetAccess, FBACnetSetAccess, FBootTCP})
            if (f && f->InModal())
                f->SetModalResult(mrAbort);
    });
    // Ten seconds less than the limit given to Run_To_End, so an open dialog is aborted before the
    // road gives up.
    safety.start(100000);

    TRoad road;
    // The chain only records the steps; nothing runs before Start. Each When must hold before the
    // Do after it acts, and the lambdas use the locals above by reference, so those must outlive
    // the run.
    road.When(QStringLiteral("the main window on screen"), [main] { return Exposed(main->Handle()); })
        .Do([main] { Click(main->Btn_New); })
        .When(QStringLiteral("the new-project dialog"),
              [] { return FNew_Project && Exposed(FNew_Project->Handle()) && FNew_Project->E_New_Proj->Focused(); })
        .Do([] {
            // The keys go to whatever has the focus, which is why the step before waits for
            // E_New_Proj to be focused.
            Type_Text(QStringLiteral("Tables"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("project Tables open"),
              [] { return Project_Name == QLatin1String("Tables") && !FNew_Project->Handle()->isVisible(); })
        .Do([main] { Click(main->Btn_Prm_Gen); })
        .When(QStringLiteral("Set Communication on screen"), [] { return FParGen && Exposed(FParGen->Handle()); })
        .Do([] { Click(FParGen->Btn_OK); })
        .When(QStringLiteral("Set Communication closed by OK"), [] { return !FParGen->Handle()->isVisible(); })
        .Do([main] { Click(main->Btn_ModM_SetAccess); })
        .When(QStringLiteral("the request dialog"), [] { return FSetAccess && Exposed(FSetAccess->Handle()); })
        .Do([&] {
            for (const TCell &c : read)
                Type_Cell(FSetAccess->ACG_Modbus_Read(), c.Col, c.Row, QLatin1String(c.Text));
        })
        .When(QStringLiteral("the read request typed"), [&] { return typed(FSetAccess->ACG_Modbus_Read(), read); })
        .Do([] { FSetAccess->PageControl1->SetActivePage(FSetAccess->TS_Modbus_Write()); })
        .When(QStringLiteral("the write table on show"),
              [] { return FSetAccess->ACG_Modbus_Write()->Handle()->isVisible(); })
        .Do([&] {
            // Runs only after the write page is visible, since the clicks are aimed at where its
            // cells are on the screen.
            for (const TCell &c : write)
                Type_Cell(FSetAccess->ACG_Modbus_Write(), c.Col, c.Row, QLatin1String(c.Text));
        })
        .When(QStringLiteral("the write request typed"), [&] { return typed(FSetAccess->ACG_Modbus_Write(), write); })
        .Do([] { Click(FSetAccess->Btn_OK); })
        .When(QStringLiteral("the request dialog closed by OK"), [] { return !FSetAccess->Handle()->isVisible(); })
        .Do([main] { Click(main->Btn_ModM_BACnet_SetAccess); })
        .When(QStringLiteral("the object dialog"),
              [] { return FBACnetSetAccess && Exposed(FBACnetSetAccess->Handle()); })
        .Do([&] {
            for (const TCell &c : objectsRead)
                Type_Cell(FBACnetSetAccess->ACG_BACnet_in_Read(), c.Col, c.Row, QLatin1String(c.Text));
        })
        .When(QStringLiteral("the read objects typed"),
              [&] { return typed(FBACnetSetAccess->ACG_BACnet_in_Read(), objectsRead); })
        .Do([] { FBACnetSetAccess->PageControl1->SetActivePage(FBACnetSetAccess->TS_BACnet_in_Write()); })
        .When(QStringLiteral("the write objects on show"),
              [] { return FBACnetSetAccess->ACG_BACnet_in_Write()->Handle()->isVisible(); })
        .Do([&] {
            for (const TCell &c : objectsWrite)
                Type_Cell(FBACnetSetAccess->ACG_BACnet_in_Write(), c.Col, c.Row, QLatin1String(c.Text));
        })
        .When(QStringLiteral("the write object typed"),
              [&] { return typed(FBACnetSetAccess->ACG_BACnet_in_Write(), objectsWrite); })
        .Do([] { Click(FBACnetSetAccess->Btn_OK); })
        .When(QStringLiteral("the object dialog closed by OK"),
              [] { return !FBACnetSetAccess->Handle()->isVisible(); })
        .Do([main] { Click(main->Btn_CreateBin); })
        .When(QStringLiteral("the transfer dialog after the build"), [] { return FBootTCP && Exposed(FBootTCP->Handle()); })
        .Do([] { FBootTCP->SetModalResult(mrCancel); })
        .When(QStringLiteral("the transfer dialog closed"), [] { return !FBootTCP->Handle()->isVisible(); });
    road.Start();
    // A failed road does not end the test here; the message names the step it was waiting for.
    EXPECT_TRUE(road.Run_To_End(110000)) << "stopped at: " << road.Waiting_For().toStdString() << " boxes: "
                                         << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    auto bank = [] {
        QFile f(Project_Folder + QStringLiteral("/bin/bank1.bin"));
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Taken before the second build, which writes the same file again.
    const QByteArray typedBank = bank();
    // Without this check two missing files would compare as equal.
    ASSERT_FALSE(typedBank.isEmpty());

    // The same tables written by hand give the same bank.
    auto write_file = [](const QString &path, const QByteArray &bytes) {
        // The file is closed when the lambda returns, so the bytes are written out before the
        // build starts.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // The attributes follow the grid's column order: Slave_ID is column 1, Mnemonic column 14 for
    // reads and 16 for writes. Cells left untyped appear as empty attributes.
    write_file(ModbusM_SetAccess_File,
               "<BACnet_to_Modbus><Modbus_Read>"
               "<row Slave_ID=\"7\" Type=\"Holding Register\" Address=\"100\" NPoint=\"2\" PollTime=\"1000\" "
               "MaxError=\"3\" Position=\"0\" Bit=\"0\" Float_Conv=\"\" Endian=\"\" Operation=\"\" Signed=\"\" "
               "Swap_W=\"\" Mnemonic=\"Boiler\"/></Modbus_Read><Modbus_Write>"
               "<row Slave_ID=\"9\" Type=\"Coil Status\" Address=\"20\" NPoint=\"4\" PollTime=\"0\" OnChange=\"\" "
               "MaxError=\"5\" Position=\"10\" Bit=\"2\" Float_Conv=\"\" Endian=\"\" Operation=\"\" "
               "Signed=\"\" Swap_W=\"\" Force_F16=\"\" Mnemonic=\"Pumps\"/></Modbus_Write></BACnet_to_Modbus>");
    // Here all six columns were typed, so no attribute is empty.
    write_file(BACnet_SetAccess_File,
               "<BACnet_to_Modbus><BACnet_in_Read>"
               "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"0\" Bit=\"0\" Length=\"4\" "
               "Mnemonic=\"Boiler temp\"/>"
               "<row Data_Type=\"Binary Input\" Eng_Unit=\"95\" Position=\"10\" Bit=\"3\" Length=\"1\" "
               "Mnemonic=\"Pump 1 run\"/></BACnet_in_Read><BACnet_in_Write>"
               "<row Data_Type=\"Analog Value\" Eng_Unit=\"98\" Position=\"20\" Bit=\"0\" Length=\"4\" "
               "Mnemonic=\"Set point\"/></BACnet_in_Write></BACnet_to_Modbus>");
    // Called directly this time, with no dialog, on the files just written.
    Create_Bin_Configuration();
    Save_Bin_Files();
    EXPECT_EQ(bank(), typedBank);
    // Checked last so that it covers both builds: neither may have raised a message box.
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}
