#pragma once

// Export writers the main window's export steps hand over to. The writers of
// this build that are not present yet answer false and do nothing; each is
// replaced by the export subsystem's own entry of the same name when it lands.

#include <QString>

// BACnet objects map CSV of the open project, overwriting `fileName`.
// Writer not present in this build: returns false.
bool Build_Objects_Map(const QString &fileName);

// PROFINET register map CSV (types 1002, 1003), overwriting `fileName`.
// Writer not present in this build: returns false.
bool Export_PROFINET_Map_File(const QString &fileName);

// CANopen EDS of the open project (type 8) to `fileName`.
// Writer not present in this build: returns false.
bool Write_EDS_File(const QString &fileName);

// GSDML file under the composed name; runs its own folder choice and
// overwrite question. Writer not present in this build: returns false.
bool Create_GSDML_File(const QString &fileName);

// PROFIBUS GSD export (type 6) with its own save dialog and overwrite
// question. Writer not present in this build: returns false.
bool Create_GSD_File();

// SNMP MIB export (type 17) through the main window's MIB save dialog, with
// its own overwrite question. Writer not present in this build: returns false.
bool Export_MIB_File();
