/*
 * Lists the program's windows in one table, each row with a name, a kind and a function that
 * creates the form when called. All() hands the table out, so a caller can go through the windows
 * without knowing their classes. A dialog's function also stores the new form in the program's own
 * pointer for that form, so code that reaches the window through that pointer works on the same
 * object the caller gets back. The main window differs: its function runs Create_Application_Forms
 * and returns the form found in FWeftwrightFirmWare afterwards.
 */
#include "support/program_windows.h"

#include "export/profinet_file_name_form.h"
#include "image/update/boot_ser_form.h"
#include "image/update/boot_tcp_form.h"
#include "params/pargen_form.h"
#include "shell/about_form.h"
#include "shell/main_form.h"
#include "shell/new_project_form.h"
#include "shell/open_conf_form.h"
#include "shell/program.h"
#include "shell/soft_options_form.h"
#include "shell/stubs/service_dialogs.h"

namespace program_windows {

namespace {

using K = TWindowKind;

// Setting up the table creates no form; that happens when a row's function is called. An
// assignment yields the assigned pointer, so one statement both stores and returns the form: the
// About row creates a TFAbout, puts it in FAbout and returns that same object as a TCustomForm.
// Calling a row again makes another form and overwrites the pointer, without deleting the earlier
// form here. Dialog and Kept_Dialog rows create their forms in the same way, so the kind is
// information for the caller and changes nothing in this table.
const TProgramWindow Windows[] = {
    {"Main_Window", K::Main, []() -> TCustomForm * {
         // This call has to come before the return, which reads the pointer only afterwards.
         // Unlike the dialog rows, this one assigns nothing itself, so the pointer must have been
         // set by then. The call may create more than the one form returned.
         Create_Application_Forms();
         return FWeftwrightFirmWare;
     }},
    {"Set_Communication", K::Dialog, []() -> TCustomForm * { return FParGen = CreateNewForm<TFParGen>(nullptr); }},
    {"Ethernet_Update", K::Dialog, []() -> TCustomForm * { return FBootTCP = CreateNewForm<TFBootTCP>(nullptr); }},
    {"Serial_Update", K::Dialog, []() -> TCustomForm * { return FBootSer = CreateNewForm<TFBootSer>(nullptr); }},
    {"PROFINET_File_Name", K::Dialog, []() -> TCustomForm * { return FProfinetFileName = CreateNewForm<TFProfinetFileName>(nullptr); }},
    {"Options", K::Dialog, []() -> TCustomForm * { return FSoftOptions = CreateNewForm<TFSoftOptions>(nullptr); }},
    {"About", K::Dialog, []() -> TCustomForm * { return FAbout = CreateNewForm<TFAbout>(nullptr); }},
    {"New_Project", K::Dialog, []() -> TCustomForm * { return FNew_Project = CreateNewForm<TFNew_Project>(nullptr); }},
    {"Open_Project", K::Dialog, []() -> TCustomForm * { return FOpenConf = CreateNewForm<TFOpenConf>(nullptr); }},
    {"Modbus_Requests", K::Kept_Dialog, []() -> TCustomForm * { return FSetAccess = CreateNewForm<TFSetAccess>(nullptr); }},
    {"Modbus_TCP_Requests", K::Kept_Dialog, []() -> TCustomForm * { return FSetAccessTCP = CreateNewForm<TFSetAccessTCP>(nullptr); }},
    {"BACnet_Objects", K::Kept_Dialog, []() -> TCustomForm * { return FBACnetSetAccess = CreateNewForm<TFBACnetSetAccess>(nullptr); }},
    {"BACnet_Objects_Other_Editions", K::Kept_Dialog, []() -> TCustomForm * { return FBACnetSetAccess_ModSlave = CreateNewForm<TFBACnetSetAccess_ModSlave>(nullptr); }},
    {"Eng_Unit_Picker", K::Dialog, []() -> TCustomForm * { return FBACnet_Eng_Unit = CreateNewForm<TFBACnet_Eng_Unit>(nullptr); }},
    {"BACnet_BDT", K::Kept_Dialog, []() -> TCustomForm * { return FBACnet_BDT = CreateNewForm<TFBACnet_BDT>(nullptr); }},
    {"KNX_Access", K::Kept_Dialog, []() -> TCustomForm * { return FKNXAccess = CreateNewForm<TFKNXAccess>(nullptr); }},
    {"DMX_Default_Values", K::Kept_Dialog, []() -> TCustomForm * { return FDMXDefVal = CreateNewForm<TFDMXDefVal>(nullptr); }},
    {"SNMP_Manager_Access", K::Kept_Dialog, []() -> TCustomForm * { return FSNMPManagerAccess = CreateNewForm<TFSNMPManagerAccess>(nullptr); }},
    {"SNMP_Trap_Access", K::Kept_Dialog, []() -> TCustomForm * { return FSNMP_Trap_Access = CreateNewForm<TFSNMP_Trap_Access>(nullptr); }},
    {"MBus_Network_Editor", K::Dialog, []() -> TCustomForm * { return FMeter_Bus = CreateNewForm<TFMeter_Bus>(nullptr); }},
    {"New_Node_Address", K::Dialog, []() -> TCustomForm * { return FNewIDNode = CreateNewForm<TFNewIDNode>(nullptr); }},
    {"MBus_Device_Configuration", K::Dialog, []() -> TCustomForm * { return FConf_BAC_MBus_Quendari = CreateNewForm<TFConf_BAC_MBus_Quendari>(nullptr); }},
    {"CAN_Receive_Frames", K::Kept_Dialog, []() -> TCustomForm * { return FCAN_Rec_Frames = CreateNewForm<TFCAN_Rec_Frames>(nullptr); }},
    {"CAN_Send_Frames", K::Kept_Dialog, []() -> TCustomForm * { return FCAN_Send_Frame = CreateNewForm<TFCAN_Send_Frame>(nullptr); }},
    {"CAN_Receive_Byte_Maps", K::Kept_Dialog, []() -> TCustomForm * { return F_Rec_Info = CreateNewForm<TF_Rec_Info>(nullptr); }},
    {"CAN_Send_Byte_Maps", K::Kept_Dialog, []() -> TCustomForm * { return F_Sen_Info = CreateNewForm<TF_Sen_Info>(nullptr); }},
    {"SDO_Server_Table", K::Kept_Dialog, []() -> TCustomForm * { return FSet_SDO_Server_Access = CreateNewForm<TFSet_SDO_Server_Access>(nullptr); }},
    {"SDO_Client_Table", K::Kept_Dialog, []() -> TCustomForm * { return FSet_SDO_Client_Access = CreateNewForm<TFSet_SDO_Client_Access>(nullptr); }},
    {"Template_Editor", K::Kept_Dialog, []() -> TCustomForm * { return FTemplate_Creation = CreateNewForm<TFTemplate_Creation>(nullptr); }},
    {"Scan_Decode", K::Dialog, []() -> TCustomForm * { return FScanDecode = CreateNewForm<TFScanDecode>(nullptr); }},
    {"Wireless_Key_Entry", K::Dialog, []() -> TCustomForm * { return FInsertKeyWireless = CreateNewForm<TFInsertKeyWireless>(nullptr); }},
    {"Scan_Start_Register", K::Dialog, []() -> TCustomForm * { return FScanModbusStart = CreateNewForm<TFScanModbusStart>(nullptr); }},
    {"Scan_Start_Addresses", K::Dialog, []() -> TCustomForm * { return FModbusStartAdd_SD = CreateNewForm<TFModbusStartAdd_SD>(nullptr); }},
    {"CANopen_PDO", K::Kept_Dialog, []() -> TCustomForm * { return FSet_PDO_Access = CreateNewForm<TFSet_PDO_Access>(nullptr); }},
    {"DeviceNet_Network", K::Kept_Dialog, []() -> TCustomForm * { return FDNet = CreateNewForm<TFDNet>(nullptr); }},
    {"DeviceNet_Offsets", K::Kept_Dialog, []() -> TCustomForm * { return FDefOffset = CreateNewForm<TFDefOffset>(nullptr); }},
    {"J1939_Receive", K::Kept_Dialog, []() -> TCustomForm * { return FReceiveJ1939 = CreateNewForm<TFReceiveJ1939>(nullptr); }},
    {"J1939_Transmit", K::Kept_Dialog, []() -> TCustomForm * { return FTransmitJ1939 = CreateNewForm<TFTransmitJ1939>(nullptr); }},
    {"NMEA_Receive", K::Kept_Dialog, []() -> TCustomForm * { return FReceiveNMEA = CreateNewForm<TFReceiveNMEA>(nullptr); }},
    {"NMEA_Transmit", K::Kept_Dialog, []() -> TCustomForm * { return FTransmitNMEA = CreateNewForm<TFTransmitNMEA>(nullptr); }},
    {"MBus_Custom", K::Dialog, []() -> TCustomForm * { return FMBus_Custom = CreateNewForm<TFMBus_Custom>(nullptr); }},
};

} // namespace

// The span refers to the static table and copies nothing, so it may be kept and its elements
// referred to for as long as the program runs. Its length comes from the array, so a new row is
// included without a change here. Rows come in the order written, with the main window first, and
// they are const, so a caller can call their functions but not alter them.
std::span<const TProgramWindow> All()
{
    return Windows;
}

} // namespace program_windows
