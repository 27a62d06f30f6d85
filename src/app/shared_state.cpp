/*
 * Defines the global state of the program and derives its paths. Set_Folders builds the folder
 * names from two base folders, Set_Files builds the project file paths from Project_Folder, and
 * Clear_Project_State empties the project again. Both builders also read Converter_Type, so it
 * must be right before they run, and Project_Folder must be set before Set_Files. The shared lists
 * are plain pointers that stay null until their Create function runs, while owners private to this
 * code keep the objects alive.
 */
#include "app/shared_state.h"

#include "app/converter_types.h"

#include "app/editions.h"
#include "platform/rtl/list.h"
#include "platform/rtl/stringlist.h"

#include "converter_type_setting.h"

#include <memory>

// Set_Folders and Set_Files read this when they are called, so a later change has no effect on the
// paths until they run again.
int Converter_Type = LOOMWRIGHT_CONVERTER_TYPE;

QString Program_Folder;
QString User_Data_Folder;
QString Master_Folder;
QString Projects_Folder;
QString Language_Folder;
QString Template_Folder;

// The file paths are built from Project_Folder alone; the name takes no part in them.
QString Project_Name;
QString Project_Folder;

QString ParGen_File;
QString BACnet_BDT_File;
QString ModbusM_SetAccess_File;
QString ModbusTCPM_SetAccess_File;
QString MBus_File;
QString MBus_Custom_RV_File;
QString CAN_Rec_Frames_File;
QString CAN_Send_Frames_File;
QString CAN_Rec_Info_File;
QString CAN_Send_Info_File;
QString SDO_Server_CANopen_File;
QString SDO_Client_CANopen_File;
QString PDO_CANopen_File;
QString DNETM_Net_File;
QString DNETM_DefOff_File;
QString J1939_Rec_Frames_File;
QString J1939_Send_Frames_File;
QString NMEA_Rec_Frames_File;
QString NMEA_Send_Frames_File;
QString KNX_SetAccess_File;
QString DMX_Default_Values_File;
QString SNMP_Manager_File;
QString SNMP_Trap_File;
QString BACnet_SetAccess_File;
QString BACnet_SetAccess_File_2;

QString Last_IP_Address = QStringLiteral("192.168.2.205");
QString Language_Name = QStringLiteral("English");
bool enable_internet = false;
// After the options dialog is confirmed, the update timer is enabled only if both this flag and
// enable_internet are set.
bool enable_update = false;
bool enable_jump_field_tables = false;
bool Double_Click_Auto_Size = false;

QString SW_Code;
QString SW_Desc;
QString Main_Caption;

TStringList *Lang_Strings = nullptr;
TStringList *Copy_Row_List = nullptr;
int Lang_Count = 0;

TList *List_Slave_MBus = nullptr;
TList *List_Slave_wMBus = nullptr;
TStringList *MIB_Read_Names = nullptr;
TStringList *MIB_Write_Names = nullptr;

namespace {

// Owners of the shared lists; released when the process ends.
std::unique_ptr<TStringList> Lang_Strings_Owner;
std::unique_ptr<TStringList> Copy_Row_List_Owner;
std::unique_ptr<TList> Slave_MBus_Owner;
std::unique_ptr<TList> Slave_wMBus_Owner;
std::unique_ptr<TStringList> MIB_Read_Owner;
std::unique_ptr<TStringList> MIB_Write_Owner;

// Creates the object on the first call only. A later call keeps the list with its contents and
// points the shared pointer at it again. The owner frees the object, so code that uses the shared
// pointer must not delete it.
template <class T>
void Make_Shared(std::unique_ptr<T> &owner, T *&shared)
{
    if (!owner)
        owner = std::make_unique<T>();
    shared = owner.get();
}

} // namespace

void Create_Shared_Lists()
{
    Make_Shared(Lang_Strings_Owner, Lang_Strings);
    Make_Shared(Copy_Row_List_Owner, Copy_Row_List);
}

void Create_Scan_Lists()
{
    Make_Shared(Slave_MBus_Owner, List_Slave_MBus);
    Make_Shared(Slave_wMBus_Owner, List_Slave_wMBus);
}

void Create_MIB_Lists()
{
    Make_Shared(MIB_Read_Owner, MIB_Read_Names);
    Make_Shared(MIB_Write_Owner, MIB_Write_Names);
}

void Set_Folders(const QString &programFolder, const QString &userFolder)
{
    Program_Folder = programFolder;
    User_Data_Folder = userFolder;
    // The separator is added here, so the arguments come without one: "/opt/app" gives
    // "/opt/app/MASTER", while "/opt/app/" would give a double slash.
    Master_Folder = programFolder + QStringLiteral("/MASTER");
    Projects_Folder = userFolder + QStringLiteral("/PROJECTS");
    Language_Folder = programFolder + QStringLiteral("/LANGUAGE");
    // The else branch clears the folder, so a call made after a change of Converter_Type leaves no
    // template folder from the type before.
    if (Is_Template_Edition(Converter_Type))
        Template_Folder = userFolder + QStringLiteral("/TEMPLATE");
    else
        Template_Folder.clear();
}

void Set_Folders(const QString &programFolder)
{
    // With "/p" as the only folder, the projects lie in "/p/PROJECTS" and the languages in
    // "/p/LANGUAGE".
    Set_Folders(programFolder, programFolder);
}

namespace {

// Gives the bare file name of the BACnet table for a converter type. Types without a case, such as
// 1 and 5, give an empty text, which Set_Files takes to mean that there is no such table.
QString BACnet_Table_Name(int type)
{
    switch (type) {
    case 0: return QStringLiteral("ModbusM_BACnet_SetAccess.xml");
    case 2: return QStringLiteral("ModbusS_BACnet_SetAccess.xml");
    case 3: return QStringLiteral("ModbusTCPM_BACnet_SetAccess.xml");
    case 4: return QStringLiteral("ModbusTCPS_BACnet_SetAccess.xml");
    case 6: return QStringLiteral("PROFIBUSs_BACnet_SetAccess.xml");
    case 7: return QStringLiteral("CAN_BACnet_SetAccess.xml");
    case 8: return QStringLiteral("CANopen_BACnet_SetAccess.xml");
    case 9: return QStringLiteral("PROFINET_BACnet_SetAccess.xml");
    case 10: return QStringLiteral("DeviceNetM_BACnet_SetAccess.xml");
    case 11: return QStringLiteral("DeviceNetS_BACnet_SetAccess.xml");
    case 12: return QStringLiteral("EtherNetIP_BACnet_SetAccess.xml");
    case 13: return QStringLiteral("NMEA_BACnet_SetAccess.xml");
    case 14: return QStringLiteral("Ethernet_BACnet_SetAccess.xml");
    case 15: return QStringLiteral("J1939_BACnet_SetAccess.xml");
    // Both type numbers use the same table name, as do the three SNMP cases below.
    case 16:
    case 2016: return QStringLiteral("KNX_BACnet_SetAccess.xml");
    case 17:
    case 18:
    case 19: return QStringLiteral("SNMP_BACnet_SetAccess.xml");
    default: return QString();
    }
}

} // namespace

void Set_Files()
{
    if (Project_Folder.isEmpty()) {
        // Without an open project the paths would name files at the root of
        // the file system; every step tests Project_Folder first anyway.
        const QString name = Project_Name;
        // This clears the project name too, which is why a copy is taken before the call and put
        // back after it.
        Clear_Project_State();
        Project_Name = name;
        return;
    }
    // With Project_Folder "/p/Demo", the first path below becomes "/p/Demo/ParGen.xml".
    const QString base = Project_Folder + QLatin1Char('/');
    auto path = [&](const char *name) { return base + QLatin1String(name); };
    const int t = Converter_Type;

    // These two paths are set for every converter type; those below depend on the type.
    ParGen_File = path("ParGen.xml");
    BACnet_BDT_File = path("BACnet_BDT.xml");

    // From here on a path is assigned when the type matches and otherwise left as it was. Whoever
    // changes Converter_Type must first call Clear_Project_State and then set Project_Folder
    // again, or paths of the former type remain.
    if (t == converter::Modbus_RTU_Master) ModbusM_SetAccess_File = path("ModbusM_SetAccess.xml");
    if (t == converter::Modbus_TCP_Master) ModbusTCPM_SetAccess_File = path("ModbusTCPM_SetAccess.xml");
    if (Is_MBus_Network_Edition(t)) MBus_File = path("M_Bus.xml");
    if (Is_Template_Edition(t)) MBus_Custom_RV_File = path("M_Bus_Custom_RV.xml");
    if (t == converter::CAN) {
        CAN_Rec_Frames_File = path("CAN_Rec_Frames.xml");
        CAN_Send_Frames_File = path("CAN_Send_Frames.xml");
        CAN_Rec_Info_File = path("CAN_Rec_Info.xml");
        CAN_Send_Info_File = path("CAN_Send_Info.xml");
    }
    if (t == converter::CANopen) {
        SDO_Server_CANopen_File = path("SDO_Server_CANopen.xml");
        SDO_Client_CANopen_File = path("SDO_Client_CANopen.xml");
        PDO_CANopen_File = path("PDO_CANopen.xml");
    }
    if (t == converter::DeviceNet_Master) {
        DNETM_Net_File = path("DNETM_Net.xml");
        DNETM_DefOff_File = path("DNETM_DefOff.xml");
    }
    if (t == converter::J1939) {
        J1939_Rec_Frames_File = path("J1939_Rec_Frames.xml");
        J1939_Send_Frames_File = path("J1939_Send_Frames.xml");
    }
    if (t == converter::NMEA2000) {
        NMEA_Rec_Frames_File = path("NMEA_Rec_Frames.xml");
        NMEA_Send_Frames_File = path("NMEA_Send_Frames.xml");
    }
    if (Is_KNX_Edition(t)) KNX_SetAccess_File = path("KNX_SetAccess.xml");
    if (t == converter::DMX) DMX_Default_Values_File = path("DMX_Default_Values.xml");
    if (t == converter::SNMP_Manager) SNMP_Manager_File = path("SNMP_Manager.xml");
    if (t == converter::SNMP_Agent) SNMP_Trap_File = path("SNMP_Trap.xml");

    const QString table = BACnet_Table_Name(t);
    // Without this test an empty name would leave the bare project folder with its slash as the
    // table path.
    if (!table.isEmpty()) {
        BACnet_SetAccess_File = base + table;
        // Both variables name the same file: for type 0 each ends in
        // "ModbusM_BACnet_SetAccess.xml".
        BACnet_SetAccess_File_2 = BACnet_SetAccess_File;
    }
}

void Clear_Project_State()
{
    Project_Name.clear();
    Project_Folder.clear();
    // The list holds pointers so that the globals themselves are cleared and not copies of them. A
    // new project path must be added here as well as in Set_Files, or it would still name a file
    // of the project closed before.
    for (QString *p : {&ParGen_File, &BACnet_BDT_File, &ModbusM_SetAccess_File, &ModbusTCPM_SetAccess_File,
                       &MBus_File, &MBus_Custom_RV_File, &CAN_Rec_Frames_File, &CAN_Send_Frames_File,
                       &CAN_Rec_Info_File, &CAN_Send_Info_File, &SDO_Server_CANopen_File,
                       &SDO_Client_CANopen_File, &PDO_CANopen_File, &DNETM_Net_File, &DNETM_DefOff_File,
                       &J1939_Rec_Frames_File, &J1939_Send_Frames_File, &NMEA_Rec_Frames_File,
                       &NMEA_Send_Frames_File, &KNX_SetAccess_File, &DMX_Default_Values_File,
                       &SNMP_Manager_File, &SNMP_Trap_File, &BACnet_SetAccess_File, &BACnet_SetAccess_File_2})
        p->clear();
}
