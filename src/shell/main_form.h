#pragma once

// The main window: the step launcher of the program. It lays itself out for
// the converter type of the build, prepares the folders, settings, texts and
// the last project at creation, and opens one dialog per step button.

#include "app/main_layout.h"
#include "platform/services/file_dialog_service.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "platform/xml/xml_document.h"

#include <QString>

class TImage;
class TPbButton;
class TShape;
class TTimer;

// The folder the program works in: the executable's folder, or the one set
// here (tests and benchmarks point it at a temporary folder; empty goes back
// to the executable's folder).
QString Start_Program_Folder();
void Set_Start_Program_Folder(const QString &folder);
// The folder for what the user makes: the user's data folder of the program
// (Standard_User_Data_Folder), or the one set here (tests point it at a
// temporary folder; empty goes back to the standard one). A PROJECTS folder in
// the program folder still wins (a portable install).
QString Start_User_Data_Folder();
void Set_Start_User_Data_Folder(const QString &folder);

class TFWeftwrightFirmWare : public TForm
{
public:
    explicit TFWeftwrightFirmWare(TComponent *owner);
    ~TFWeftwrightFirmWare() override;

    // ---- events
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    // The one click handler of every button of the window.
    void Btn_Click(TObject *Sender);
    void Timer_UpdateTimer(TObject *Sender);
    void LL_UpdateLinkClick(TObject *Sender, const QString &Link, TSysLinkType LinkType);
    void L_BrenloClick(TObject *Sender);

    // ---- texts
    void Set_Lang();
    // Re-labels this window and the dialogs after a new language was loaded.
    void Change_Language();

    // ---- steps
    void Create_New_Project();
    void Open_Project();
    void Update_Device();
    int Get_Type_BACnet();
    void Enable_BDT_Table();
    void BACnet_Objects_Map();
    void BACnet_EDE_File();
    void PROFINET_Map_231();
    void Build_EDS_File();
    void PROFINET_XML();

    // The step button of an id (Btn_ScanDecode included).
    TPbButton *Step_Button(TStepButton id) const;
    // A control of the window by its name; nullptr when there is none.
    TControl *Control_By_Name(const QString &name) const;

    // ---- header
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLinkLabel *LL_Update = nullptr;
    TPbButton *Btn_Info = nullptr;
    TPbButton *Btn_Opz = nullptr;
    TPbButton *Btn_Close = nullptr;

    // ---- project area
    TLabel *L_Begin = nullptr;
    TShape *Shape2 = nullptr;
    TLabel *L_Name_Conf = nullptr;
    TLabel *L_Name_Conf_L2 = nullptr;

    // ---- steps
    TLabel *L_Step_1 = nullptr;
    TLabel *L_Step_2 = nullptr;
    TLabel *L_Step_3 = nullptr;
    TLabel *L_Step_4 = nullptr;
    TLabel *L_Step_5 = nullptr;
    TLabel *L_Step_6 = nullptr;
    TLabel *L_Step_7 = nullptr;
    TLabel *L_Step_8 = nullptr;
    TLabel *L_Step_9 = nullptr;
    TPbButton *Btn_New = nullptr;
    TPbButton *Btn_Open = nullptr;
    TPbButton *Btn_Prm_Gen = nullptr;
    TPbButton *Btn_CreateBin = nullptr;

    TPbButton *Btn_ModM_SetAccess = nullptr;
    TPbButton *Btn_ModM_BACnet_SetAccess = nullptr;
    TPbButton *Btn_ModS_BACnet_SetAccess = nullptr;
    TPbButton *Btn_ModTCPM_SetAccess = nullptr;
    TPbButton *Btn_ModTCPM_BACnet_SetAccess = nullptr;
    TPbButton *Btn_ModTCPS_BACnet_SetAccess = nullptr;
    TPbButton *Btn_PROFIBUSs_BACnet_SetAccess = nullptr;
    TPbButton *Btn_CAN_BACnet_SetAccess = nullptr;
    TPbButton *Btn_CAN_Rec_Frame = nullptr;
    TPbButton *Btn_CAN_Rec_Info = nullptr;
    TPbButton *Btn_CAN_Send_Frame = nullptr;
    TPbButton *Btn_CAN_Send_Info = nullptr;
    TPbButton *Btn_SDO_Server_CANopen = nullptr;
    TPbButton *Btn_SDO_Client_CANopen = nullptr;
    TPbButton *Btn_PDO_CANopen = nullptr;
    TPbButton *Btn_MBus = nullptr;
    TPbButton *Btn_PROFINET_BACnet_SetAccess = nullptr;
    TPbButton *Btn_Ethernet_BACnet_SetAccess = nullptr;
    TPbButton *Btn_DeviceNetM_BACnet_SetAccess = nullptr;
    TPbButton *Btn_DNet_Net = nullptr;
    TPbButton *Btn_DNet_Offset = nullptr;
    TPbButton *Btn_DeviceNetS_BACnet_SetAccess = nullptr;
    TPbButton *Btn_EtherNetIP_BACnet_SetAccess = nullptr;
    TPbButton *Btn_J1939_BACnet_SetAccess = nullptr;
    TPbButton *Btn_J1939_Rec_Frame = nullptr;
    TPbButton *Btn_J1939_Send_Frame = nullptr;
    TPbButton *Btn_NMEA_BACnet_SetAccess = nullptr;
    TPbButton *Btn_NMEA_Rec_Frame = nullptr;
    TPbButton *Btn_NMEA_Send_Frame = nullptr;
    TPbButton *Btn_BACnet_Objects_Map = nullptr;
    TPbButton *Btn_PROFIBUS_GSD = nullptr;
    TPbButton *Btn_PROFINET_XML = nullptr;
    TPbButton *Btn_KNX_BACnet_SetAccess = nullptr;
    TPbButton *Btn_KNX_Access = nullptr;
    TPbButton *Btn_DMX_BACnet_SetAccess = nullptr;
    TPbButton *Btn_DMX_Default = nullptr;
    TPbButton *Btn_SNMP_Manager_BACnet_SetAccess = nullptr;
    TPbButton *Btn_SNMP_Manager_Access = nullptr;
    TPbButton *Btn_ScanDecode = nullptr;
    TPbButton *Btn_BACnet_EDE_File = nullptr;
    TPbButton *Btn_SNMP_Trap = nullptr;
    TPbButton *Btn_SNMP_MIB = nullptr;
    TPbButton *Btn_BACnet_BDT_Access = nullptr;
    TPbButton *Btn_PROFINET_Map = nullptr;
    TPbButton *Btn_CANopen_EDS = nullptr;

    // ---- footer
    TShape *Shape1 = nullptr;
    TLabel *L_Brenlo = nullptr;
    TImage *I_Tolvek = nullptr;

    // ---- non-visual
    // Shared documents: the settings, this window's reads of ParGen.xml and
    // the exports that need one or two documents open at once.
    TXmlDocument XML1;
    TXmlDocument XML2;
    // The periodic version check: first after 60 s, then 2 h after each check.
    TTimer *Timer_Update = nullptr;
    static constexpr int First_Check_Interval = 60000;
    static constexpr int Next_Check_Interval = 7200000;
    // Save dialogs of the exports.
    TFileDialogOptions SD1;
    TFileDialogOptions SaveEDS;
    TFileDialogOptions SaveMIB;

    // The table dialog a table step button opens; nullptr for other buttons.
    TForm *Table_Dialog_Of(TObject *Sender) const;

private:
    // The step of a button once the project check has passed (or the
    // project-free buttons); errors leave it for Btn_Click to show.
    void Run_Button(TObject *Sender);
    // The M-Bus scan step.
    void Scan_Decode();
    // Loads ParGen_File into XML1 and finds its root; false without one.
    bool Load_ParGen_Root(TXmlNode &root);
    void Create_Controls();
    void Apply_Layout();
    void Show_Project_Labels(bool open);
};

extern TFWeftwrightFirmWare *FWeftwrightFirmWare;
