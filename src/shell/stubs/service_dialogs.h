#pragma once

// The dialogs of the other subsystems (tables, M-Bus editor, scan, serial
// update, exports) that the main window opens, under the
// names and with the members it uses; each is created on first use.

// CAN frame tables and byte maps, CANopen SDO server and client tables.
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_frame_forms.h"
#include "tables/frames/sdo_forms.h"

// The point table dialogs and the unit picker.
// M-Bus network editor and its new-node address dialog.
#include "mbus/editor/meter_bus_form.h"
#include "mbus/editor/new_id_node_form.h"
// Device configuration of the special M-Bus editions and the template editor.
#include "mbus/editor/conf_mbus_form.h"
#include "mbus/editor/template_form.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/bdt_form.h"
#include "tables/points/dmx_defval_form.h"
#include "tables/points/eng_unit_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/modbus_request_forms.h"
// CANopen PDO, DeviceNet master, J1939 and NMEA 2000 tables.
#include "tables/frames/def_offset_form.h"
#include "tables/frames/dnet_form.h"
#include "tables/frames/j1939_forms.h"
#include "tables/frames/nmea_forms.h"
#include "tables/frames/pdo_access_form.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

// Scan & Decode and its key and start-address dialogs.
#include "mbus/scan/insert_key_form.h"
#include "mbus/scan/scan_decode_form.h"
#include "mbus/scan/scan_modbus_start_form.h"

// Serial update dialog.
#include "image/update/boot_ser_form.h"

// GSDML file name dialog.
#include "export/profinet_file_name_form.h"

// Text template window of the M-Bus editor.
#include "mbus/editor/mbus_custom_form.h"

