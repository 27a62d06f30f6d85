#pragma once

// Lists the main window creates at start-up for other subsystems and keeps
// until the process ends: the meters found by the M-Bus scans (wired and
// wireless) and the object names the SNMP MIB export collects.

class TList;
class TStringList;

extern TList *List_Slave_MBus;
extern TList *List_Slave_wMBus;
extern TStringList *MIB_Read_Names;
extern TStringList *MIB_Write_Names;

// Each creates its lists empty when they do not exist yet.
void Create_Scan_Lists();
void Create_MIB_Lists();
