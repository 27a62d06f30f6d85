// Which window each button of the main window opens, and the project check
// in front of every step.

#include "launcher_fixture.h"

#include "app/main_layout.h"
#include "params/pargen_form.h"
#include "platform/ui/stdctrls.h"
#include "shell/about_form.h"

namespace {

// Starts the launcher for a converter type, presses buttons of its main window and compares what
// the fixture recorded: forms in Modal, message boxes in Boxes, file dialogs in Files. Start_Type
// leaves no project open, while Open_Project_Of gives the steps one to work in. Answers and
// scripts have to be queued before Press, because boxes and dialogs run their course inside it.
// The recorders add up within a test, so the loops clear the one they count for each press.
const QString Not_Valid = QStringLiteral("Error! Project not Valid");

// Every button that needs an open project.
std::vector<TPbButton *> Guarded_Buttons(TFWeftwrightFirmWare *w)
{
    // These two are added by hand, the rest come from the step table. Step_Button may answer null
    // for a table entry; such an entry is left out, so the loop adds no null pointer to the list.
    std::vector<TPbButton *> buttons{w->Btn_Prm_Gen, w->Btn_CreateBin};
    for (const TStepButtonInfo &info : Step_Buttons())
        if (TPbButton *b = w->Step_Button(info.Button))
            buttons.push_back(b);
    return buttons;
}

} // namespace

// The parameter is the converter type handed to Start_Type.
class NoProjectGuard : public LauncherTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NoProjectGuard, EveryStepShowsOnlyTheInvalidProjectBox)
{
    Start_Type(GetParam());
    ASSERT_TRUE(Project_Folder.isEmpty());
    const std::vector<TPbButton *> buttons = Guarded_Buttons(Main);
    // A loop over a short list would pass without proving much, so there must be at least 45
    // buttons: the two added by hand and 43 or more from the step table.
    ASSERT_GE(buttons.size(), 45u);
    for (TPbButton *b : buttons) {
        SCOPED_TRACE(b->Name().toStdString());
        // Emptied for each button, so that the count of one below belongs to this press alone.
        Boxes.Calls.clear();
        Press(b);
        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Text, Not_Valid);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::OK);
    }
    // Modal and Files are not cleared in the loop, so these checks cover the presses of all the
    // buttons together.
    EXPECT_TRUE(Modal.Windows.empty());
    EXPECT_TRUE(Files.Calls.empty());
    EXPECT_FALSE(QDir(Projects_Folder).exists(QStringLiteral("Plant")));
}

INSTANTIATE_TEST_SUITE_P(Types, NoProjectGuard, ::testing::Values(0, 1, 8, 17, 21, 1002));

TEST_F(LauncherTest, InfoStillOpensWithoutAProject)
{
    Start_Type(0);
    // This button stands outside the project check: after Start_Type alone it shows its form and
    // no error box.
    Press(Main->Btn_Info);
    EXPECT_TRUE(Shown_Only(FAbout));
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(LauncherTest, TableButtonsOpenTheirDialogs)
{
    Open_Project_Of(0);
    // The button is a pointer to member, looked up in Main only when its row runs. The dialog
    // pointer is read while the array is built, so the array has to come after Open_Project_Of.
    struct TCase
    {
        TPbButton *TFWeftwrightFirmWare::*Button;
        TForm *Dialog;
    };
    // Buttons of many protocols are pressed in one project of type 0, so the dialog must follow
    // from the button and not from the type. Several buttons share a dialog, as the long run of
    // FBACnetSetAccess_ModSlave shows.
    const TCase cases[] = {
        {&TFWeftwrightFirmWare::Btn_Prm_Gen, FParGen},
        {&TFWeftwrightFirmWare::Btn_ModM_SetAccess, FSetAccess},
        {&TFWeftwrightFirmWare::Btn_ModM_BACnet_SetAccess, FBACnetSetAccess},
        {&TFWeftwrightFirmWare::Btn_ModTCPM_BACnet_SetAccess, FBACnetSetAccess},
        {&TFWeftwrightFirmWare::Btn_ModTCPM_SetAccess, FSetAccessTCP},
        {&TFWeftwrightFirmWare::Btn_ModS_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_ModTCPS_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_PROFIBUSs_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_CAN_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_PROFINET_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_DeviceNetM_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_DeviceNetS_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_EtherNetIP_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_J1939_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_NMEA_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_Ethernet_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_KNX_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_DMX_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_SNMP_Manager_BACnet_SetAccess, FBACnetSetAccess_ModSlave},
        {&TFWeftwrightFirmWare::Btn_CAN_Rec_Frame, FCAN_Rec_Frames},
        {&TFWeftwrightFirmWare::Btn_CAN_Rec_Info, F_Rec_Info},
        {&TFWeftwrightFirmWare::Btn_CAN_Send_Frame, FCAN_Send_Frame},
        {&TFWeftwrightFirmWare::Btn_CAN_Send_Info, F_Sen_Info},
        {&TFWeftwrightFirmWare::Btn_SDO_Server_CANopen, FSet_SDO_Server_Access},
        {&TFWeftwrightFirmWare::Btn_SDO_Client_CANopen, FSet_SDO_Client_Access},
        {&TFWeftwrightFirmWare::Btn_PDO_CANopen, FSet_PDO_Access},
        {&TFWeftwrightFirmWare::Btn_DNet_Net, FDNet},
        {&TFWeftwrightFirmWare::Btn_DNet_Offset, FDefOffset},
        {&TFWeftwrightFirmWare::Btn_J1939_Rec_Frame, FReceiveJ1939},
        {&TFWeftwrightFirmWare::Btn_J1939_Send_Frame, FTransmitJ1939},
        {&TFWeftwrightFirmWare::Btn_NMEA_Rec_Frame, FReceiveNMEA},
        {&TFWeftwrightFirmWare::Btn_NMEA_Send_Frame, FTransmitNMEA},
        {&TFWeftwrightFirmWare::Btn_KNX_Access, FKNXAccess},
        {&TFWeftwrightFirmWare::Btn_DMX_Default, FDMXDefVal},
        {&TFWeftwrightFirmWare::Btn_SNMP_Manager_Access, FSNMPManagerAccess},
        {&TFWeftwrightFirmWare::Btn_SNMP_Trap, FSNMP_Trap_Access},
        {&TFWeftwrightFirmWare::Btn_BACnet_BDT_Access, FBACnet_BDT},
        {&TFWeftwrightFirmWare::Btn_PROFINET_XML, FProfinetFileName},
    };
    for (const TCase &c : cases) {
        TPbButton *b = Main->*c.Button;
        SCOPED_TRACE(b->Name().toStdString());
        // Neighbouring rows can expect the same dialog; without this a window left from the row
        // before would still be in the list.
        Modal.Windows.clear();
        Press(b);
        EXPECT_TRUE(Shown_Only(c.Dialog));
    }
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(LauncherTest, MBusButtonOpensTheEditorOfTheEdition)
{
    // True stands for FMeter_Bus, false for FConf_BAC_MBus_Quendari. Type 0 is listed as well and
    // gets the same editor as 1001 and 1002.
    const std::pair<int, bool> cases[] = {{1, true}, {20, true}, {21, true}, {1001, false}, {1002, false}, {0, false}};
    for (const auto &[type, meterBus] : cases) {
        SCOPED_TRACE(type);
        Open_Project_Of(type);
        Modal.Windows.clear();
        Press(Main->Btn_MBus);
        // The two forms have different pointer types, so one is cast to TForm * to give the
        // conditional a common type.
        EXPECT_TRUE(Shown_Only(meterBus ? static_cast<TForm *>(FMeter_Bus) : FConf_BAC_MBus_Quendari));
        Application->Reset();
    }
}

TEST_F(LauncherTest, ScanAsksBeforeReplacingAnExistingNetwork)
{
    Open_Project_Of(1);
    Write_Project_File(QStringLiteral("M_Bus.xml"), "<M_Bus/>");

    // After No the step must end at the question, with no window shown. That also leaves
    // Modal.Windows empty for the Yes round.
    Boxes.Answers = {mrNo};
    Press(Main->Btn_ScanDecode);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("M_Bus network configuration already exists for this "
                                                  "configuration. Do you want to continue?"));
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(Boxes.Calls[0].Buttons, TMsgButtons::YesNo);
    EXPECT_TRUE(Modal.Windows.empty());

    Boxes.Answers = {mrYes};
    Press(Main->Btn_ScanDecode);
    EXPECT_TRUE(Shown_Only(FScanDecode));
    // For type 1 the scan form gets 6 and form type 0; the test for type 21 expects 12 and 1 in
    // the same fields.
    EXPECT_EQ(FScanDecode->XML_Code_Dev, 6);
    EXPECT_EQ(FScanDecode->FileName_MBus, Project_File(QStringLiteral("M_Bus.xml")));
    EXPECT_EQ(FScanDecode->Form_Type, 0);
}

TEST_F(LauncherTest, ScanWithoutANetworkOpensAtOnceWithTheWirelessSettings)
{
    Open_Project_Of(21);
    Press(Main->Btn_ScanDecode);
    EXPECT_TRUE(Boxes.Calls.empty());
    EXPECT_TRUE(Shown_Only(FScanDecode));
    EXPECT_EQ(FScanDecode->XML_Code_Dev, 12);
    // The path is handed over even though the test has written no such file.
    EXPECT_EQ(FScanDecode->FileName_MBus, Project_File(QStringLiteral("M_Bus.xml")));
    EXPECT_EQ(FScanDecode->Form_Type, 1);
}

// A double click on a variable's unit in the M-Bus editor goes through the
// unit picker: it opens on the unit typed so far, and OK hands its choice back.
TEST_F(LauncherTest, TheMBusEditorPicksUnitsThroughTheUnitPicker)
{
    Open_Project_Of(1);
    ASSERT_TRUE(TFMeter_Bus::Eng_Unit_Picker);
    QString shownWith;
    // Runs while the picker is open, in the user's place: it notes the text the picker opened
    // with, types 98 and closes with OK. Each showing takes its own script from the list.
    Modal.Scripts.push_back([&](QWidget *) {
        shownWith = FBACnet_Eng_Unit->E_Selected_EU->Text();
        FBACnet_Eng_Unit->E_Selected_EU->SetText(QStringLiteral("98"));
        FBACnet_Eng_Unit->SetModalResult(mrOk);
    });
    QString unit = QStringLiteral("62");
    // The unit is passed in and out: 62 goes in and shows in the field, 98 comes back, and true
    // reports that a choice was made.
    EXPECT_TRUE(TFMeter_Bus::Eng_Unit_Picker(unit));
    EXPECT_EQ(shownWith, QStringLiteral("62"));
    EXPECT_EQ(unit, QStringLiteral("98"));

    // Cancel leaves the unit as it was.
    Modal.Scripts.push_back([](QWidget *) { FBACnet_Eng_Unit->SetModalResult(mrCancel); });
    EXPECT_FALSE(TFMeter_Bus::Eng_Unit_Picker(unit));
    EXPECT_EQ(unit, QStringLiteral("98"));
}
