// Roads of a new user through the other editions, under a window manager,
// with real keys and clicks, reading back the files the dialogs write:
// Escape in the M-Bus device window asks before it drops the devices added,
// and the window opens on its first field every time; a page brought up
// takes typed text in its first text cell, not in a check box; a row that
// would end a table before typed rows is named on OK and the dialog stays;
// a click on a slave gives the keyboard to its offsets; lists that hold the
// keyboard show a focus mark; a page that hides the focused button gives the
// keyboard to its own first control; a text typed into a table that starts
// like the table's wide form is kept as typed through an edit.

#include "support/real_display.h"
#include "support/window_manager_fixture.h"
#include "support/window_manager_run.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "image/update/boot_tcp_form.h"
#include "mbus/editor/conf_mbus_form.h"
#include "mbus/editor/device_template.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/main_form.h"
#include "shell/program.h"
#include "tables/frames/def_offset_form.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/snmp_trap_form.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

using namespace display;

namespace {

TWinControl *Road_Keyboard()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? dynamic_cast<TWinControl *>(FindControl(focus)) : nullptr;
}

QString Road_File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool Road_Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The control's area as the screen shows it now.
QImage Screen_Of(TWinControl *control)
{
    QWidget *w = control->Handle();
    return Grab_Screen(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

// Ends a dialog a road left open, so a road that stops short fails instead of
// hanging: once the road has failed or spent `ms` of its own time (waits for
// windows to arrive not counted).
void Close_Left_Open(QTimer &safety, const TRoad &road, std::initializer_list<TForm *> forms, int ms)
{
    QObject::connect(&safety, &QTimer::timeout, [&road, ms, forms = std::vector<TForm *>(forms)] {
        if (road.Failure().isEmpty() && road.Own_Elapsed_Ms() < ms)
            return;
        for (TForm *f : forms)
            if (f && f->InModal())
                f->SetModalResult(mrAbort);
    });
    safety.start(500);
}

class DisplayEditionRoads : public TUnderWindowManager<>
{
};

} // namespace

// Edition 1001: a device added, Escape asks (No keeps the window and the
// device), OK writes it; the device list, walked into, shows a focus mark; the
// window shown again opens on its first field and Escape with nothing changed
// closes it unasked.
TEST_F(DisplayEditionRoads, DeviceWindowAsksOnEscapeAndOpensOnItsFirstField)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::MBus_BACnet_IP);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen></Par_Gen>"));
    std::vector<TStruct_BACnet> objects(2);
    Create_Template_XML_File(Template_Folder + QStringLiteral("/Heat.xml"), objects, {});
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFConf_BAC_MBus_Quendari *form = nullptr;
    QImage listWithKeys, listWithout;
    TWinControl *firstAtOpening = nullptr, *firstAtReopening = nullptr;
    QStringList boxesAfterEscape;
    bool openAfterNo = false;
    QString written;
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_MBus); })
        .Arrive(QStringLiteral("the device window with the keyboard in it"),
              [&]() -> QWidget * {
                  form = FConf_BAC_MBus_Quendari;
                  return form ? form->Handle() : nullptr;
              },
              [&] { return Road_Keyboard(); })
        .Do([&] {
            firstAtOpening = Road_Keyboard();
            Click(form->E_Desc);
        })
        .When(QStringLiteral("the description field"), [&] { return Road_Keyboard() == form->E_Desc; })
        .Do([&] {
            Type_Text(QStringLiteral("boiler"));
        })
        .When(QStringLiteral("the description typed"), [&] { return form->E_Desc->Text() == QLatin1String("boiler"); })
        .Do([&] { Click(form->Btn_Add); })
        .When(QStringLiteral("the device in the list"), [&] { return form->Devices_List.size() == 1; })
        .Do([&] {
            world.Answer_Next(mrNo);
            Click(form->E_Desc);
        })
        .When(QStringLiteral("the keyboard back in a field"), [&] { return Road_Keyboard() == form->E_Desc; })
        .Do([] { Key(QStringLiteral("Escape")); })
        .When(QStringLiteral("the question asked"), [&] { return !world.Box_Texts().isEmpty(); })
        .Do([&] {
            boxesAfterEscape = world.Box_Texts();
            openAfterNo = form->Handle()->isVisible();
            form->SetActiveControl(form->E_Desc);
            listWithout = Screen_Of(form->ACG1);
            form->SetActiveControl(form->ACG1);
        })
        .When(QStringLiteral("the device list with the keyboard"), [&] { return Road_Keyboard() == form->ACG1; })
        .Do([&] { QTimer::singleShot(200, [&] { listWithKeys = Screen_Of(form->ACG1); }); })
        .When(QStringLiteral("the list grabbed"), [&] { return !listWithKeys.isNull(); })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); })
        .Do([&] {
            written = Road_File_Text(MBus_Custom_RV_File);
            Click(main->Btn_MBus);
        })
        .Arrive(QStringLiteral("the device window again"),
              [&] { return form->Handle(); },
              [&] { return Road_Keyboard(); })
        .Do([&] {
            firstAtReopening = Road_Keyboard();
            Key(QStringLiteral("Escape"));
        })
        .When(QStringLiteral("closed by Escape"), [&] { return !form->Handle()->isVisible(); });
    QTimer safety;
    Close_Left_Open(safety, road, {FConf_BAC_MBus_Quendari}, 90000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(120000)) << "stopped at: " << road.Waiting_For().toStdString();
    ASSERT_EQ(boxesAfterEscape, QStringList{Lang_Text(350)});
    EXPECT_TRUE(openAfterNo) << "Escape dropped the device after No";
    EXPECT_TRUE(written.contains(QStringLiteral("boiler"))) << written.toStdString();
    EXPECT_GT(Differing_Pixels(listWithout, listWithKeys), 0) << "the device list shows no focus mark";
    EXPECT_EQ(firstAtOpening, form->CB_Sel_Template);
    EXPECT_EQ(firstAtReopening, form->CB_Sel_Template) << "opened again on "
                                                       << (firstAtReopening ? firstAtReopening->Name() : QString()).toStdString();
    EXPECT_EQ(world.Box_Texts().size(), 1) << "Escape with nothing changed asked: "
                                           << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// Edition 17, Set SNMP Access: Ctrl+Tab to the write page, a community name
// typed at once lands in its own cell (not lost on the Enable check box) and
// OK writes it.
TEST_F(DisplayEditionRoads, SnmpWritePageTakesTheFirstTypedValue)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::SNMP_Agent);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen></Par_Gen>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFSNMP_Trap_Access *form = nullptr;
    TLoomColumnGrid *write = nullptr;
    QString written;
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_SNMP_Trap); })
        .Arrive(QStringLiteral("the dialog with the keyboard in its read table"),
              [&]() -> QWidget * {
                  form = FSNMP_Trap_Access;
                  return form ? form->Handle() : nullptr;
              },
              [&] { return Road_Keyboard() == form->ACG_SNMP_Read(); })
        .Do([&] {
            write = form->ACG_SNMP_Write();
            Key(QStringLiteral("ctrl+Tab"));
        })
        .When(QStringLiteral("the write page with the keyboard"),
              [&] { return form->PageControl1->ActivePageIndex() == 1 && Road_Keyboard() == write; })
        .Do([&] {
            // The rest of the row is valid; the first cell is typed.
            const QStringList rest = {QString(),           QString(),           QString(),
                                      QStringLiteral("Int"), QStringLiteral("0"), QStringLiteral("0"),
                                      QStringLiteral("16"),  QStringLiteral("pump"), QStringLiteral("None"),
                                      QString()};
            for (int c = 3; c < rest.size(); ++c)
                write->SetAllCells(c, 1, rest[c]);
            Type_Text(QStringLiteral("plant"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the name in its cell"), [&] { return write->AllCells(2, 1) == QLatin1String("plant"); })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); })
        .Do([&] { written = Road_File_Text(SNMP_Trap_File); });
    QTimer safety;
    Close_Left_Open(safety, road, {FSNMP_Trap_Access}, 60000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; the write row: "
                                        << (write ? write->AllCells(1, 1) + "|" + write->AllCells(2, 1) : QString()).toStdString()
                                        << "; boxes: " << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Community_Name=\"plant\""))) << written.toStdString();
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// Edition 18: a BACnet row whose Data Type was typed as a text not in the
// list has no key; OK names the row and keeps the dialog, the file is not
// written; with the type picked, OK writes the row.
TEST_F(DisplayEditionRoads, BacnetRowWithoutItsDataTypeIsNamedOnOk)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::DMX);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen><DMX_DMX>0</DMX_DMX></Par_Gen>"));
    TBACnet_Object_Form *form = FBACnetSetAccess_ModSlave;
    TLoomColumnGrid *read = form->ACG_BACnet_in_Read();
    QStringList boxes;
    bool openAfterOk = false;
    QString writtenFirst = QStringLiteral("(not read)"), written;
    TRoad road;
    road.Arrive(QStringLiteral("the dialog with the keyboard in its read table"),
              [&] { return form->Handle(); },
              [&] { return Road_Keyboard() == read; })
        .Do([&] {
            // The row's other cells as a user would leave them.
            read->SetAllCells(2, 1, QStringLiteral("95"));
            read->SetAllCells(3, 1, QStringLiteral("0"));
            read->SetAllCells(5, 1, QStringLiteral("4"));
            Type_Text(QStringLiteral("Xyz"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the typed type gone from the cell"),
              [&] { return !read->Editing() && read->AllCells(1, 1) != QLatin1String("Xyz"); })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("OK answered"), [&] { return !world.Box_Texts().isEmpty(); })
        .Do([&] {
            boxes = world.Box_Texts();
            openAfterOk = form->Handle()->isVisible();
            writtenFirst = Road_File_Text(BACnet_SetAccess_File) + Road_File_Text(BACnet_SetAccess_File_2);
            read->SetAllCells(1, 1, QStringLiteral("Analog Value"));
            Click(form->Btn_OK);
        })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); });
    const TModalResult result = Run_Modal(road, form, 60000);
    written = Road_File_Text(BACnet_SetAccess_File) + Road_File_Text(BACnet_SetAccess_File_2);
    ASSERT_EQ(result, mrOk) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
                            << (Road_Keyboard() ? Road_Keyboard()->Name() : QString()).toStdString()
                            << "; boxes: " << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Row 1 has no "))) << boxes[0].toStdString();
    EXPECT_TRUE(openAfterOk);
    EXPECT_TRUE(writtenFirst.isEmpty()) << "written with the row left out: " << writtenFirst.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Data_Type=\"Analog Value\""))) << written.toStdString();
}

// Edition 10, Define Offset: the slave list shows a focus mark while it has
// the keyboard; a click on the second slave gives the keyboard to its first
// offset, the offset typed there is what OK writes.
TEST_F(DisplayEditionRoads, DefineOffsetClickOnASlaveGivesTheKeyboardToItsOffsets)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::DeviceNet_Master);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen></Par_Gen>"));
    ASSERT_TRUE(Road_Write(DNETM_Net_File, "<DNET_Net><row ID=\"3\" NB_IN=\"1\" NB_OUT=\"1\" Mnemonic=\"drive\"/>"
                                          "<row ID=\"5\" NB_IN=\"2\" NB_OUT=\"3\" Mnemonic=\"\"/></DNET_Net>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFDefOffset *form = nullptr;
    QImage slavesWithKeys, slavesWithout;
    QString written;
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_DNet_Offset); })
        .Arrive(QStringLiteral("Define Offset with the keyboard in the offsets"),
              [&]() -> QWidget * {
                  form = FDefOffset;
                  return form ? form->Handle() : nullptr;
              },
              [&] { return Road_Keyboard() == form->ACG_ByteIN; })
        .Do([&] {
            slavesWithout = Screen_Of(form->ACG_DN_Slaves);
            form->SetActiveControl(form->ACG_DN_Slaves);
        })
        .When(QStringLiteral("the slave list with the keyboard"), [&] { return Road_Keyboard() == form->ACG_DN_Slaves; })
        .Do([&] { QTimer::singleShot(200, [&] { slavesWithKeys = Screen_Of(form->ACG_DN_Slaves); }); })
        .When(QStringLiteral("the list grabbed"), [&] { return !slavesWithKeys.isNull(); })
        .Do([&] {
            const TRect cell = form->ACG_DN_Slaves->CellRect(1, 2);
            Click_At(form->ACG_DN_Slaves->Handle()->mapToGlobal(QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2)));
        })
        .When(QStringLiteral("the second slave's offsets with the keyboard"),
              [&] { return form->Slave_Before_Select == 1 && Road_Keyboard() == form->ACG_ByteIN; })
        .Do([] {
            Type_Text(QStringLiteral("7"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the offset in its cell"),
              [&] { return !form->ACG_ByteIN->Editing() && form->ACG_ByteIN->AllCells(1, 1) == QLatin1String("7"); })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); })
        .Do([&] { written = Road_File_Text(DNETM_DefOff_File); });
    QTimer safety;
    Close_Left_Open(safety, road, {FDefOffset}, 60000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
                                        << (Road_Keyboard() ? Road_Keyboard()->Name() : QString()).toStdString()
                                        << "; boxes: " << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(Differing_Pixels(slavesWithout, slavesWithKeys), 0) << "the slave list shows no focus mark";
    EXPECT_TRUE(written.contains(QStringLiteral("\"7\""))) << written.toStdString();
}

// Update Device: Next pressed with the keyboard hides itself with its page;
// the keyboard goes to the first option, where Space toggles it.
TEST_F(DisplayEditionRoads, UpdateDeviceOptionsPageTakesTheKeyboard)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::Modbus_RTU_Master);
    Create_Application_Forms();
    TFBootTCP *form = FBootTCP;
    TRoad road;
    road.Arrive(QStringLiteral("the first page"),
              [&] { return form->Handle(); },
              [&] { return Road_Keyboard(); })
        .Do([&] {
            // As after a ping that answered.
            form->Esegui_Ping = true;
            form->SetActiveControl(form->Btn_Next);
        })
        .When(QStringLiteral("the keyboard on Next"), [&] { return Road_Keyboard() == form->Btn_Next; })
        .Do([] { Key(QStringLiteral("space")); })
        .When(QStringLiteral("the options page"), [&] { return form->CB_Firmware->Visible() && !form->Btn_Next->Visible(); })
        .When(QStringLiteral("the keyboard on the first option"), [&] { return Road_Keyboard() == form->CB_Firmware; })
        .Do([] { Key(QStringLiteral("space")); })
        .When(QStringLiteral("the option toggled"), [&] { return !form->CB_Firmware->Checked(); })
        .Do([&] { form->SetModalResult(mrCancel); });
    ASSERT_NE(Run_Modal(road, form, 30000), mrAbort)
        << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
        << (Road_Keyboard() ? Road_Keyboard()->Name() : QString()).toStdString();
}

// Edition 18 with a ParGen.xml that has no DMX direction: the direction is
// "OUT", so the BACnet step opens the dialog on its write table alone, with
// the keyboard in it (the read page is hidden, not missing).
TEST_F(DisplayEditionRoads, DmxWithoutItsDirectionOpensOnTheWriteTable)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::DMX);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen></Par_Gen>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TBACnet_Object_Form *form = nullptr;
    TWinControl *keyboard = nullptr;
    bool readTab = true;
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_DMX_BACnet_SetAccess); })
        .Arrive(QStringLiteral("the dialog with the keyboard in it"),
              [&]() -> QWidget * {
                  form = FBACnetSetAccess_ModSlave;
                  return form ? form->Handle() : nullptr;
              },
              [&] { return Road_Keyboard(); })
        .Do([&] {
            keyboard = Road_Keyboard();
            readTab = form->TS_BACnet_in_Read()->TabVisible();
            Click(form->Btn_Cancel);
        })
        .When(QStringLiteral("closed by Cancel"), [&] { return !form->Handle()->isVisible(); });
    QTimer safety;
    Close_Left_Open(safety, road, {FBACnetSetAccess_ModSlave}, 60000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; boxes: "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_EQ(keyboard, form->ACG_BACnet_in_Write());
    EXPECT_FALSE(readTab);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TS_BACnet_in_Write());
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// Edition 16, KNX Set Access: a Mnemonic typed as "|\abc" (a user's text
// that merely starts like the table's wide form, "|\" then two characters
// per character) is written as typed. The dialog opened again shows it as
// typed in the cell's editor (F2), and Enter and OK without a change leave
// it whole in the file.
TEST_F(DisplayEditionRoads, KnxMnemonicThatStartsLikeTheWideFormIsKeptThroughAnEdit)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::KNX);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen></Par_Gen>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFKNXAccess *form = nullptr;
    TLoomColumnGrid *grid = nullptr;
    const QString typed = QStringLiteral("|\\abc");
    const QString saved = QStringLiteral("Mnemonic=\"|\\abc\"");
    QString shown, first, last;
    auto mnemonicCurrent = [&] { return grid->Col() == grid->ColCount() - 1 && grid->Row() == 1; };
    TRoad road;
    road.Arrive(QStringLiteral("the main window"), [main] { return main->Handle(); })
        .Do([main] { Click(main->Btn_KNX_Access); })
        .Arrive(QStringLiteral("the dialog with the keyboard in its table"),
              [&]() -> QWidget * {
                  form = FKNXAccess;
                  grid = form ? form->ACG_KNX_in_Write() : nullptr;
                  return form ? form->Handle() : nullptr;
              },
              [&] { return Road_Keyboard() == grid; })
        .Do([&] {
            // A valid row but for its Mnemonic (the last column), which is typed.
            const char *row[] = {"Y", "1.1.1", "1/2/3", "Write", "Low", "None", "", "N", "N",
                                 "N", "Y", "N", "",      "1437",  "7",   "2",    "0"};
            for (int c = 0; c < 17; ++c)
                grid->SetAllCells(c + 1, 1, QLatin1String(row[c]));
            Key(QStringLiteral("End"));
        })
        .When(QStringLiteral("the Mnemonic cell current"), mnemonicCurrent)
        .Do([&] {
            Type_Text(typed);
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the Mnemonic typed"),
              [&] { return !grid->EditorMode() && grid->AllCells(grid->ColCount() - 1, 1) == typed; })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK"), [&] { return !form->Handle()->isVisible(); })
        .Do([&] {
            first = Road_File_Text(KNX_SetAccess_File);
            Click(main->Btn_KNX_Access);
        })
        .Arrive(QStringLiteral("the dialog again with the keyboard in its table"),
              [&] { return form->Handle(); },
              [&] { return Road_Keyboard() == grid; })
        .Do([] { Key(QStringLiteral("End")); })
        .When(QStringLiteral("the Mnemonic cell current again"), mnemonicCurrent)
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("its editor open"), [&] { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); })
        .Do([&] {
            shown = grid->InplaceEditor()->Text();
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the editor closed"), [&] { return !grid->InplaceEditor()->Visible(); })
        .Do([&] { Click(form->Btn_OK); })
        .When(QStringLiteral("closed by OK again"), [&] { return !form->Handle()->isVisible(); })
        .Do([&] { last = Road_File_Text(KNX_SetAccess_File); });
    QTimer safety;
    Close_Left_Open(safety, road, {FKNXAccess}, 90000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(120000))
        << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
        << (Road_Keyboard() ? Road_Keyboard()->Name() : QString()).toStdString() << "; boxes: "
        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString() << "; the Mnemonic "
        << (grid ? grid->AllCells(grid->ColCount() - 1, 1) : QString()).toStdString();
    EXPECT_TRUE(first.contains(saved)) << first.toStdString();
    EXPECT_EQ(shown.toStdString(), typed.toStdString()) << "the editor shows the text as typed";
    EXPECT_TRUE(last.contains(saved)) << last.toStdString();
    EXPECT_EQ(last, first) << "an edit without a change leaves the file as it was";
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

namespace {

// How far right a cell's text reaches on the screen: the last column of the
// cell's inside (grid lines left out) holding a pixel unlike the cell's
// background, counted from the cell's left edge; -1 when nothing shows.
int Text_Reach(TLoomColumnGrid *grid, int col, int row)
{
    const TRect r = grid->CellRect(col, row);
    const TPoint p = grid->ClientToScreen(TPoint(r.Left, r.Top));
    const QImage cell = Grab_Screen(QRect(p.X, p.Y, r.Right - r.Left - 2, r.Bottom - r.Top - 2));
    QHash<QRgb, int> counts;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            ++counts[cell.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int reach = -1;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 1; x < cell.width(); ++x) {
            const QRgb c = cell.pixel(x, y);
            if (std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
                    + std::abs(qBlue(c) - qBlue(background)) > 150)
                reach = std::max(reach, x);
        }
    return reach;
}

} // namespace

// Edition 18, the BACnet read table: Mnemonics typed with a "<" before a
// lower-case letter ("Flow<cold", "T<boiler 2", "in<ideal") are no markup:
// each is stored as typed and shows whole in its cell, the part after the
// "<" too.
TEST_F(DisplayEditionRoads, MnemonicsWithALowerCaseTagLikeTextShowWhole)
{
    if (Judged_Above)
        return;
    TDisplayWorld world(converter::DMX);
    Create_Application_Forms();
    ASSERT_TRUE(Open_Plant_Project("<Par_Gen><DMX_DMX>0</DMX_DMX></Par_Gen>"));
    TBACnet_Object_Form *form = FBACnetSetAccess_ModSlave;
    TLoomColumnGrid *read = form->ACG_BACnet_in_Read();
    const QStringList texts = {QStringLiteral("Flow<cold"), QStringLiteral("T<boiler 2"), QStringLiteral("in<ideal")};
    int mnemonic = -1;
    int typed = 0;
    std::vector<int> reach;
    auto typeNext = [&] {
        read->FocusCell(mnemonic, typed + 1);
        Type_Text(texts[typed]);
        Key(QStringLiteral("Return"));
    };
    TRoad road;
    road.When(QStringLiteral("the dialog with the keyboard in its read table"),
              [&] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Road_Keyboard() == read; })
        .Do([&] {
            mnemonic = read->ColCount() - 1;
            read->SetLeftCol(std::max(read->FixedCols(), read->ColCount() - read->VisibleColCount()));
            typeNext();
        })
        .When(QStringLiteral("the first Mnemonic typed"), [&] { return !read->Editing() && read->AllCells(mnemonic, 1) == texts[0]; })
        .Do([&] {
            ++typed;
            typeNext();
        })
        .When(QStringLiteral("the second Mnemonic typed"), [&] { return !read->Editing() && read->AllCells(mnemonic, 2) == texts[1]; })
        .Do([&] {
            ++typed;
            typeNext();
        })
        .When(QStringLiteral("the third Mnemonic typed"), [&] { return !read->Editing() && read->AllCells(mnemonic, 3) == texts[2]; })
        .Do([&] { read->FocusCell(1, 5); })
        .When(QStringLiteral("the current cell away from the Mnemonics"), [&] { return read->Row() == 5; })
        .Do([&] {
            for (int r = 1; r <= 3; ++r)
                reach.push_back(Text_Reach(read, mnemonic, r));
            form->SetModalResult(mrCancel);
        })
        .When(QStringLiteral("closed"), [&] { return !form->Handle()->isVisible(); });
    const TModalResult result = Run_Modal(road, form, 60000);
    ASSERT_EQ(result, mrCancel) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard in "
                                << (Road_Keyboard() ? Road_Keyboard()->Name() : QString()).toStdString();
    ASSERT_EQ(reach.size(), 3u);
    const QFontMetrics metrics(read->Font()->ToQFont());
    for (int i = 0; i < 3; ++i) {
        const QString text = texts[i];
        const int before = metrics.horizontalAdvance(text.left(text.indexOf(u'<')));
        const int whole = metrics.horizontalAdvance(text);
        EXPECT_EQ(read->AllCells(mnemonic, i + 1), text);
        // Cut at the "<", the text would end near `before`.
        EXPECT_GT(reach[i], before + (whole - before) / 2)
            << text.toStdString() << ": shows up to " << reach[i] << " of " << whole << " pixels";
    }
}
