// What the main window's buttons do.

#include "app/editions.h"
#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/store/settings.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "image/build/bin_configuration.h"
#include "image/update/boot_tcp_form.h"
#include "params/pargen_form.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "shell/about_form.h"
#include "shell/launcher_exports.h"
#include "shell/main_form.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"

#include <QFileInfo>
#include <utility>

namespace {

bool Is_One_Of(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

} // namespace

void TFWeftwrightFirmWare::Btn_Click(TObject *Sender)
{
    // An error of a step (a table that does not convert, a file that cannot
    // be written, a damaged ParGen.xml) ends this click with the error box;
    // whatever came after it in the step does not happen.
    try {
        Run_Button(Sender);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TFWeftwrightFirmWare::Run_Button(TObject *Sender)
{
    if (Sender == Btn_New) {
        Create_New_Project();
        return;
    }
    if (Sender == Btn_Open) {
        Open_Project();
        return;
    }
    if (Sender == Btn_Close) {
        Close();
        return;
    }
    if (Sender == Btn_Info) {
        FAbout->ShowModal();
        return;
    }
    if (Sender == Btn_Opz) {
        if (FSoftOptions->ShowModal() == mrOk) {
            Save_Setting();
            Timer_Update->SetEnabled(enable_internet && enable_update);
        }
        return;
    }
    // Every other step needs an open project.
    if (Project_Folder.isEmpty()) {
        Show_Error(Lang_Text(18));
        return;
    }

    if (Sender == Btn_Prm_Gen) {
        FParGen->ShowModal();
        // The BACnet type may have changed, and with it the BDT step.
        Enable_BDT_Table();
        return;
    }
    if (Sender == Btn_MBus) {
        if (Is_One_Of(Converter_Type, {converter::MBus, converter::MBus_RV, converter::Wireless_MBus}))
            FMeter_Bus->ShowModal();
        else
            FConf_BAC_MBus_Quendari->ShowModal();
        return;
    }
    if (Sender == Btn_BACnet_Objects_Map) {
        BACnet_Objects_Map();
        return;
    }
    if (Sender == Btn_BACnet_EDE_File) {
        BACnet_EDE_File();
        return;
    }
    if (Sender == Btn_PROFINET_Map) {
        PROFINET_Map_231();
        return;
    }
    if (Sender == Btn_CANopen_EDS) {
        Build_EDS_File();
        return;
    }
    if (Sender == Btn_PROFINET_XML) {
        PROFINET_XML();
        return;
    }
    if (Sender == Btn_PROFIBUS_GSD) {
        Create_GSD_File();
        return;
    }
    if (Sender == Btn_SNMP_MIB) {
        Export_MIB_File();
        return;
    }
    if (Sender == Btn_ScanDecode) {
        Scan_Decode();
        return;
    }
    if (Sender == Btn_CreateBin) {
        Update_Device();
        return;
    }
    if (TForm *dialog = Table_Dialog_Of(Sender))
        dialog->ShowModal();
}

TForm *TFWeftwrightFirmWare::Table_Dialog_Of(TObject *Sender) const
{
    // The dialog is named through a function: a table of the forms themselves
    // would create every one of them at the first click.
    using TDialogOf = TForm *(*)();
    const std::pair<TPbButton *, TDialogOf> tables[] = {
        {Btn_ModM_SetAccess, []() -> TForm * { return FSetAccess; }},
        {Btn_ModM_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess; }},
        {Btn_ModTCPM_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess; }},
        {Btn_ModTCPM_SetAccess, []() -> TForm * { return FSetAccessTCP; }},
        {Btn_ModS_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_ModTCPS_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_PROFIBUSs_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_CAN_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_PROFINET_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_DeviceNetM_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_DeviceNetS_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_EtherNetIP_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_J1939_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_NMEA_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_Ethernet_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_KNX_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_DMX_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_SNMP_Manager_BACnet_SetAccess, []() -> TForm * { return FBACnetSetAccess_ModSlave; }},
        {Btn_CAN_Rec_Frame, []() -> TForm * { return FCAN_Rec_Frames; }},
        {Btn_CAN_Rec_Info, []() -> TForm * { return F_Rec_Info; }},
        {Btn_CAN_Send_Frame, []() -> TForm * { return FCAN_Send_Frame; }},
        {Btn_CAN_Send_Info, []() -> TForm * { return F_Sen_Info; }},
        {Btn_SDO_Server_CANopen, []() -> TForm * { return FSet_SDO_Server_Access; }},
        {Btn_SDO_Client_CANopen, []() -> TForm * { return FSet_SDO_Client_Access; }},
        {Btn_PDO_CANopen, []() -> TForm * { return FSet_PDO_Access; }},
        {Btn_DNet_Net, []() -> TForm * { return FDNet; }},
        {Btn_DNet_Offset, []() -> TForm * { return FDefOffset; }},
        {Btn_J1939_Rec_Frame, []() -> TForm * { return FReceiveJ1939; }},
        {Btn_J1939_Send_Frame, []() -> TForm * { return FTransmitJ1939; }},
        {Btn_NMEA_Rec_Frame, []() -> TForm * { return FReceiveNMEA; }},
        {Btn_NMEA_Send_Frame, []() -> TForm * { return FTransmitNMEA; }},
        {Btn_KNX_Access, []() -> TForm * { return FKNXAccess; }},
        {Btn_DMX_Default, []() -> TForm * { return FDMXDefVal; }},
        {Btn_SNMP_Manager_Access, []() -> TForm * { return FSNMPManagerAccess; }},
        {Btn_SNMP_Trap, []() -> TForm * { return FSNMP_Trap_Access; }},
        {Btn_BACnet_BDT_Access, []() -> TForm * { return FBACnet_BDT; }},
    };
    for (const auto &[button, dialog] : tables)
        if (button && Sender == button)
            return dialog();
    return nullptr;
}

void TFWeftwrightFirmWare::Scan_Decode()
{
    // A new scan may replace the network the project already has: ask first.
    if (QFileInfo::exists(MBus_File)
        && MessageBoxes().Show(Lang_Text(1278), QStringLiteral("Warning"), TMsgIcon::Warning, TMsgButtons::YesNo)
               == mrNo)
        return;
    FScanDecode->XML_Code_Dev = Get_XML_Code_Dev(Converter_Type);
    FScanDecode->FileName_MBus = MBus_File;
    FScanDecode->Form_Type = Get_Scan_Form_Type(Converter_Type);
    FScanDecode->ShowModal();
}

void TFWeftwrightFirmWare::Update_Device()
{
    // ParGen.xml as the Set Communication dialog loads it (whatever parts of
    // it the edition's image reads).
    Check_ParGen_Loads(ParGen_File, Converter_Type);
    // The network as the M-Bus editor reads it: a file the editor refuses to
    // load is refused here with the editor's words, before anything is built.
    Refuse_Unreadable_MBus_Network();
    // Both raise on failure, so no transfer dialog opens over a failed build.
    Create_Bin_Configuration();
    Save_Bin_Files();

    if (Is_Wired_MBus_Edition(Converter_Type)) {
        // These boards update over the serial line when BACnet runs on MS/TP
        // (the newer MS/TP board has Ethernet and takes the Ethernet road).
        const int t = Get_Type_BACnet();
        if (t == 0 || t == 2)
            FBootTCP->ShowModal();
        else
            FBootSer->ShowModal();
        return;
    }
    if (Is_One_Of(Converter_Type, {converter::Modbus_RTU_Master, converter::Modbus_RTU_Slave, converter::Modbus_TCP_Master,
                                  converter::Modbus_TCP_Slave, converter::PROFIBUS_Slave, converter::CAN, converter::CANopen,
                                  converter::PROFINET, converter::EtherNetIP, converter::J1939, converter::KNX, converter::SNMP_Agent, converter::DMX,
                                  converter::SNMP_Manager, converter::Wireless_MBus, converter::KNX_OEM}))
        FBootTCP->BACnetType = Get_Type_BACnet();
    FBootTCP->ShowModal();
}

bool TFWeftwrightFirmWare::Load_ParGen_Root(TXmlNode &root)
{
    // A damaged file raises here, on purpose: the error box says which file.
    XML1.LoadFromFile(ParGen_File);
    root = XML1.Root();
    return bool(root);
}

int TFWeftwrightFirmWare::Get_Type_BACnet()
{
    if (ParGen_File.isEmpty() || !QFileInfo::exists(ParGen_File))
        return 0;
    TXmlNode root;
    if (!Load_ParGen_Root(root))
        return 0;
    const TXmlNode type = root.FindChild(QStringLiteral("BACnet_Type"));
    return type ? StrToIntDef(type.Text(), 0) : 0;
}

void TFWeftwrightFirmWare::Enable_BDT_Table()
{
    // Only the CANopen edition offers the BDT step with another BACnet type
    // than BACnet/IP; there the table means nothing unless BACnet/IP is in use.
    if (Converter_Type != converter::CANopen || !Btn_BACnet_BDT_Access)
        return;
    if (ParGen_File.isEmpty() || !QFileInfo::exists(ParGen_File)) {
        Btn_BACnet_BDT_Access->SetEnabled(true);
        return;
    }
    TXmlNode root;
    const bool readable = Load_ParGen_Root(root);
    const TXmlNode type = readable ? root.FindChild(QStringLiteral("BACnet_Type")) : TXmlNode();
    Btn_BACnet_BDT_Access->SetEnabled(!type || type.Text() == QLatin1String("0"));
}
