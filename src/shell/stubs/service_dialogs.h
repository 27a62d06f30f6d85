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

// CAN receive info table.
class TF_Rec_Info : public TPlaceholder_Form
{
public:
    explicit TF_Rec_Info(TComponent *owner);
    ~TF_Rec_Info() override;
    void Set_Lang();
};
extern TF_Rec_Info *F_Rec_Info;

// CAN send info table.
class TF_Sen_Info : public TPlaceholder_Form
{
public:
    explicit TF_Sen_Info(TComponent *owner);
    ~TF_Sen_Info() override;
    void Set_Lang();
};
extern TF_Sen_Info *F_Sen_Info;

// CAN receive frames.
class TFCAN_Rec_Frames : public TPlaceholder_Form
{
public:
    explicit TFCAN_Rec_Frames(TComponent *owner);
    ~TFCAN_Rec_Frames() override;
    void Set_Lang();
};
extern TFCAN_Rec_Frames *FCAN_Rec_Frames;

// CAN send frames.
class TFCAN_Send_Frame : public TPlaceholder_Form
{
public:
    explicit TFCAN_Send_Frame(TComponent *owner);
    ~TFCAN_Send_Frame() override;
    void Set_Lang();
};
extern TFCAN_Send_Frame *FCAN_Send_Frame;

// CANopen PDO table.
class TFSet_PDO_Access : public TPlaceholder_Form
{
public:
    explicit TFSet_PDO_Access(TComponent *owner);
    ~TFSet_PDO_Access() override;
    void Set_Lang();
};
extern TFSet_PDO_Access *FSet_PDO_Access;

// CANopen SDO client table.
class TFSet_SDO_Client_Access : public TPlaceholder_Form
{
public:
    explicit TFSet_SDO_Client_Access(TComponent *owner);
    ~TFSet_SDO_Client_Access() override;
    void Set_Lang();
};
extern TFSet_SDO_Client_Access *FSet_SDO_Client_Access;

// CANopen SDO server table.
class TFSet_SDO_Server_Access : public TPlaceholder_Form
{
public:
    explicit TFSet_SDO_Server_Access(TComponent *owner);
    ~TFSet_SDO_Server_Access() override;
    void Set_Lang();
};
extern TFSet_SDO_Server_Access *FSet_SDO_Server_Access;

// DeviceNet offset table.
class TFDefOffset : public TPlaceholder_Form
{
public:
    explicit TFDefOffset(TComponent *owner);
    ~TFDefOffset() override;
    void Set_Lang();
};
extern TFDefOffset *FDefOffset;

// DeviceNet network table.
class TFDNet : public TPlaceholder_Form
{
public:
    explicit TFDNet(TComponent *owner);
    ~TFDNet() override;
    void Set_Lang();
};
extern TFDNet *FDNet;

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
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

// Serial update dialog: the real one.
#include "image/boot_ser_form.h"

// GSDML file name dialog: the real one.
#include "export/profinet_file_name_form.h"

// M-Bus custom variables.
class TFMBus_Custom : public TPlaceholder_Form
{
public:
    explicit TFMBus_Custom(TComponent *owner);
    ~TFMBus_Custom() override;
};
extern TFMBus_Custom *FMBus_Custom;

// Scan & Decode dialog.
class TFScanDecode : public TPlaceholder_Form
{
public:
    explicit TFScanDecode(TComponent *owner);
    ~TFScanDecode() override;

    // Set by the main window before showing: the device code (selects the
    // save options and the code written to the network file), the project's
    // M_Bus.xml path and the scan kind (1 wireless, 0 wired).
    int XML_Code_Dev = 0;
    QString FileName_MBus;
    int Form_Type = 0;
};
extern TFScanDecode *FScanDecode;

// Wireless M-Bus key entry.
class TFInsertKeyWireless : public TPlaceholder_Form
{
public:
    explicit TFInsertKeyWireless(TComponent *owner);
    ~TFInsertKeyWireless() override;
};
extern TFInsertKeyWireless *FInsertKeyWireless;

// Scan start address.
class TFScanModbusStart : public TPlaceholder_Form
{
public:
    explicit TFScanModbusStart(TComponent *owner);
    ~TFScanModbusStart() override;
};
extern TFScanModbusStart *FScanModbusStart;

// Scan start address of the Scan & Decode dialog.
class TFModbusStartAdd_SD : public TPlaceholder_Form
{
public:
    explicit TFModbusStartAdd_SD(TComponent *owner);
    ~TFModbusStartAdd_SD() override;
};
extern TFModbusStartAdd_SD *FModbusStartAdd_SD;

// J1939 receive PGN table.
class TFReceiveJ1939 : public TPlaceholder_Form
{
public:
    explicit TFReceiveJ1939(TComponent *owner);
    ~TFReceiveJ1939() override;
    void Set_Lang();
};
extern TFReceiveJ1939 *FReceiveJ1939;

// J1939 transmit PGN table.
class TFTransmitJ1939 : public TPlaceholder_Form
{
public:
    explicit TFTransmitJ1939(TComponent *owner);
    ~TFTransmitJ1939() override;
    void Set_Lang();
};
extern TFTransmitJ1939 *FTransmitJ1939;

// NMEA 2000 receive PGN table.
class TFReceiveNMEA : public TPlaceholder_Form
{
public:
    explicit TFReceiveNMEA(TComponent *owner);
    ~TFReceiveNMEA() override;
    void Set_Lang();
};
extern TFReceiveNMEA *FReceiveNMEA;

// NMEA 2000 transmit PGN table.
class TFTransmitNMEA : public TPlaceholder_Form
{
public:
    explicit TFTransmitNMEA(TComponent *owner);
    ~TFTransmitNMEA() override;
    void Set_Lang();
};
extern TFTransmitNMEA *FTransmitNMEA;
