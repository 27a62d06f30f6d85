#pragma once

// Stand-ins for the dialogs of the other subsystems (tables, M-Bus editor,
// scan, serial update, exports), under the names and with the members the
// main window uses. Each is created hidden at start-up like the real one and
// is replaced by it when its subsystem lands.

#include "platform/ui/form.h"

#include <QString>

// What every stand-in shares: it opens centred on the screen with a caption
// that says what it stands for, a fixed border with a close box and a size
// that fits any screen; Escape closes it.
class TPlaceholder_Form : public TForm
{
public:
    TPlaceholder_Form(TComponent *owner, const QString &title);
};

// CAN frame tables and byte maps, CANopen SDO server and client tables: the real ones.
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_frame_forms.h"
#include "tables/frames/sdo_forms.h"

// The point table dialogs and the unit picker: the real ones.
// M-Bus network editor and its new-node address dialog: the real ones.
#include "mbus/editor/meter_bus_form.h"
#include "mbus/editor/new_id_node_form.h"
// Device configuration of the special M-Bus editions and the template editor: the real ones.
#include "mbus/editor/conf_mbus_form.h"
#include "mbus/editor/template_form.h"
#include "tables/points/bacnet_object_forms.h"
#include "tables/points/bdt_form.h"
#include "tables/points/dmx_defval_form.h"
#include "tables/points/eng_unit_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/modbus_request_forms.h"
// CANopen PDO, DeviceNet master, J1939 and NMEA 2000 tables: the real ones.
#include "tables/frames/def_offset_form.h"
#include "tables/frames/dnet_form.h"
#include "tables/frames/j1939_forms.h"
#include "tables/frames/nmea_forms.h"
#include "tables/frames/pdo_access_form.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

// Scan & Decode and its key and start-address dialogs: the real ones.
#include "mbus/scan/insert_key_form.h"
#include "mbus/scan/scan_decode_form.h"
#include "mbus/scan/scan_modbus_start_form.h"

// Serial update dialog: the real one.
#include "image/boot_ser_form.h"

// GSDML file name dialog: the real one.
#include "export/profinet_file_name_form.h"

// Text template window of the M-Bus editor: the real one.
#include "mbus/editor/mbus_custom_form.h"

