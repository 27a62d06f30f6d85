#pragma once

// State shared by every window and subsystem of the program: the converter
// model of this build, the folder layout, the open project and its file paths,
// the settings and the text table. The main window fills it at start-up.

#include <QString>

class TList;
class TStringList;

// Converter model of this build. Set once at start from the build setting;
// tests set it per case.
extern int Converter_Type;

// Folders (no trailing separator). What ships with the program lies below
// Program_Folder (MASTER, LANGUAGE, the updaters and their job file); what the
// user makes lies below User_Data_Folder (the settings file, PROJECTS,
// TEMPLATE). A portable install has both in one folder.
extern QString Program_Folder;
extern QString User_Data_Folder;
extern QString Master_Folder;
extern QString Projects_Folder;
extern QString Language_Folder;
extern QString Template_Folder;

// Open project: Project_Folder is empty while no project is open.
extern QString Project_Name;
extern QString Project_Folder;

// Full paths of the project files of the current converter type (empty when
// the type does not use the file).
extern QString ParGen_File;
extern QString BACnet_BDT_File;
extern QString ModbusM_SetAccess_File;
extern QString ModbusTCPM_SetAccess_File;
extern QString MBus_File;
extern QString MBus_Custom_RV_File;
extern QString CAN_Rec_Frames_File;
extern QString CAN_Send_Frames_File;
extern QString CAN_Rec_Info_File;
extern QString CAN_Send_Info_File;
extern QString SDO_Server_CANopen_File;
extern QString SDO_Client_CANopen_File;
extern QString PDO_CANopen_File;
extern QString DNETM_Net_File;
extern QString DNETM_DefOff_File;
extern QString J1939_Rec_Frames_File;
extern QString J1939_Send_Frames_File;
extern QString NMEA_Rec_Frames_File;
extern QString NMEA_Send_Frames_File;
extern QString KNX_SetAccess_File;
extern QString DMX_Default_Values_File;
extern QString SNMP_Manager_File;
extern QString SNMP_Trap_File;
extern QString BACnet_SetAccess_File;
extern QString BACnet_SetAccess_File_2;

// Settings.
extern QString Last_IP_Address;      // default "192.168.2.205"
extern QString Language_Name;        // default "English"
extern bool enable_internet;
extern bool enable_update;
extern bool enable_jump_field_tables;
extern bool Double_Click_Auto_Size;

// Edition texts of Converter_Type, filled at start-up: the software code shown
// in the header of the main window and the dialogs, the description line and
// the main window's caption.
extern QString SW_Code;
extern QString SW_Desc;
extern QString Main_Caption;

// Text table (2600 entries) and the row clipboard of the table dialogs.
// Created by the main window and kept until exit.
extern TStringList *Lang_Strings;
extern TStringList *Copy_Row_List;
// Number of text slots: 0 until the English texts are first set, then 2600.
// Language files may set the indices below it.
extern int Lang_Count;

// Lists the main window creates at start-up for other subsystems: the meters
// found by the M-Bus scans (wired and wireless) and the object names the SNMP
// MIB export collects.
extern TList *List_Slave_MBus;
extern TList *List_Slave_wMBus;
extern TStringList *MIB_Read_Names;
extern TStringList *MIB_Write_Names;

// Each creates its lists empty when they do not exist yet. They live until the
// process ends.
void Create_Shared_Lists();  // Lang_Strings, Copy_Row_List
void Create_Scan_Lists();    // List_Slave_MBus, List_Slave_wMBus
void Create_MIB_Lists();     // MIB_Read_Names, MIB_Write_Names

// Sets the folder variables: Master_Folder and Language_Folder below
// `programFolder`, Projects_Folder and Template_Folder below `userFolder`
// (joined with "/"); Template_Folder only for the special M-Bus editions.
void Set_Folders(const QString &programFolder, const QString &userFolder);
// Everything below one folder, as in a portable install.
void Set_Folders(const QString &programFolder);

// Fills the project file paths from Project_Folder and Converter_Type. With no
// project open every path is cleared: there is no file to name.
void Set_Files();

// Clears the open project and every project file path (used by tests and by
// the open dialog when nothing was chosen).
void Clear_Project_State();
