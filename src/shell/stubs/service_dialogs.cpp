#include "shell/stubs/service_dialogs.h"

#include "shell/set_lang_trace.h"

#include "platform/ui/stdctrls.h"

TPlaceholder_Form::TPlaceholder_Form(TComponent *owner, const QString &title) : TForm(owner)
{
    SetCaption(title);
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(320);
    SetClientHeight(120);
    // The window says what it stands for.
    auto *label = new TLabel(this);
    label->SetName(QStringLiteral("L_Placeholder"));
    label->SetParent(this);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    label->SetBounds(8, 8, 304, 104);
    label->SetCaption(title);
}

TFSet_PDO_Access *FSet_PDO_Access = nullptr;

TFSet_PDO_Access::TFSet_PDO_Access(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CANopen PDO table"))
{
    SetName(QStringLiteral("FSet_PDO_Access"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFSet_PDO_Access::~TFSet_PDO_Access()
{
    if (FSet_PDO_Access == this)
        FSet_PDO_Access = nullptr;
}

void TFSet_PDO_Access::Set_Lang()
{
    Trace_Set_Lang("TFSet_PDO_Access");
}

TFDefOffset *FDefOffset = nullptr;

TFDefOffset::TFDefOffset(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("DeviceNet offset table"))
{
    SetName(QStringLiteral("FDefOffset"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFDefOffset::~TFDefOffset()
{
    if (FDefOffset == this)
        FDefOffset = nullptr;
}

void TFDefOffset::Set_Lang()
{
    Trace_Set_Lang("TFDefOffset");
}

TFDNet *FDNet = nullptr;

TFDNet::TFDNet(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("DeviceNet network table"))
{
    SetName(QStringLiteral("FDNet"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFDNet::~TFDNet()
{
    if (FDNet == this)
        FDNet = nullptr;
}

void TFDNet::Set_Lang()
{
    Trace_Set_Lang("TFDNet");
}

TFKNXAccess *FKNXAccess = nullptr;

TFKNXAccess::TFKNXAccess(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("KNX tables"))
{
    SetName(QStringLiteral("FKNXAccess"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFKNXAccess::~TFKNXAccess()
{
    if (FKNXAccess == this)
        FKNXAccess = nullptr;
}

void TFKNXAccess::Set_Lang()
{
    Trace_Set_Lang("TFKNXAccess");
}

TFMBus_Custom *FMBus_Custom = nullptr;

TFMBus_Custom::TFMBus_Custom(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("M-Bus custom variables"))
{
    SetName(QStringLiteral("FMBus_Custom"));
}

TFMBus_Custom::~TFMBus_Custom()
{
    if (FMBus_Custom == this)
        FMBus_Custom = nullptr;
}

TFDMXDefVal *FDMXDefVal = nullptr;

TFDMXDefVal::TFDMXDefVal(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("DMX default values"))
{
    SetName(QStringLiteral("FDMXDefVal"));
}

TFDMXDefVal::~TFDMXDefVal()
{
    if (FDMXDefVal == this)
        FDMXDefVal = nullptr;
}

TFSNMPManagerAccess *FSNMPManagerAccess = nullptr;

TFSNMPManagerAccess::TFSNMPManagerAccess(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("SNMP manager table"))
{
    SetName(QStringLiteral("FSNMPManagerAccess"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFSNMPManagerAccess::~TFSNMPManagerAccess()
{
    if (FSNMPManagerAccess == this)
        FSNMPManagerAccess = nullptr;
}

void TFSNMPManagerAccess::Set_Lang()
{
    Trace_Set_Lang("TFSNMPManagerAccess");
}

TFScanDecode *FScanDecode = nullptr;

TFScanDecode::TFScanDecode(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("Scan & Decode dialog"))
{
    SetName(QStringLiteral("FScanDecode"));
}

TFScanDecode::~TFScanDecode()
{
    if (FScanDecode == this)
        FScanDecode = nullptr;
}

TFInsertKeyWireless *FInsertKeyWireless = nullptr;

TFInsertKeyWireless::TFInsertKeyWireless(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("Wireless M-Bus key entry"))
{
    SetName(QStringLiteral("FInsertKeyWireless"));
}

TFInsertKeyWireless::~TFInsertKeyWireless()
{
    if (FInsertKeyWireless == this)
        FInsertKeyWireless = nullptr;
}

TFScanModbusStart *FScanModbusStart = nullptr;

TFScanModbusStart::TFScanModbusStart(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("Scan start address"))
{
    SetName(QStringLiteral("FScanModbusStart"));
}

TFScanModbusStart::~TFScanModbusStart()
{
    if (FScanModbusStart == this)
        FScanModbusStart = nullptr;
}

TFSNMP_Trap_Access *FSNMP_Trap_Access = nullptr;

TFSNMP_Trap_Access::TFSNMP_Trap_Access(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("SNMP agent tables"))
{
    SetName(QStringLiteral("FSNMP_Trap_Access"));
}

TFSNMP_Trap_Access::~TFSNMP_Trap_Access()
{
    if (FSNMP_Trap_Access == this)
        FSNMP_Trap_Access = nullptr;
}

TFModbusStartAdd_SD *FModbusStartAdd_SD = nullptr;

TFModbusStartAdd_SD::TFModbusStartAdd_SD(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("Scan start address of the Scan & Decode dialog"))
{
    SetName(QStringLiteral("FModbusStartAdd_SD"));
}

TFModbusStartAdd_SD::~TFModbusStartAdd_SD()
{
    if (FModbusStartAdd_SD == this)
        FModbusStartAdd_SD = nullptr;
}

TFReceiveJ1939 *FReceiveJ1939 = nullptr;

TFReceiveJ1939::TFReceiveJ1939(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("J1939 receive PGN table"))
{
    SetName(QStringLiteral("FReceiveJ1939"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFReceiveJ1939::~TFReceiveJ1939()
{
    if (FReceiveJ1939 == this)
        FReceiveJ1939 = nullptr;
}

void TFReceiveJ1939::Set_Lang()
{
    Trace_Set_Lang("TFReceiveJ1939");
}

TFTransmitJ1939 *FTransmitJ1939 = nullptr;

TFTransmitJ1939::TFTransmitJ1939(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("J1939 transmit PGN table"))
{
    SetName(QStringLiteral("FTransmitJ1939"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFTransmitJ1939::~TFTransmitJ1939()
{
    if (FTransmitJ1939 == this)
        FTransmitJ1939 = nullptr;
}

void TFTransmitJ1939::Set_Lang()
{
    Trace_Set_Lang("TFTransmitJ1939");
}

TFReceiveNMEA *FReceiveNMEA = nullptr;

TFReceiveNMEA::TFReceiveNMEA(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("NMEA 2000 receive PGN table"))
{
    SetName(QStringLiteral("FReceiveNMEA"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFReceiveNMEA::~TFReceiveNMEA()
{
    if (FReceiveNMEA == this)
        FReceiveNMEA = nullptr;
}

void TFReceiveNMEA::Set_Lang()
{
    Trace_Set_Lang("TFReceiveNMEA");
}

TFTransmitNMEA *FTransmitNMEA = nullptr;

TFTransmitNMEA::TFTransmitNMEA(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("NMEA 2000 transmit PGN table"))
{
    SetName(QStringLiteral("FTransmitNMEA"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFTransmitNMEA::~TFTransmitNMEA()
{
    if (FTransmitNMEA == this)
        FTransmitNMEA = nullptr;
}

void TFTransmitNMEA::Set_Lang()
{
    Trace_Set_Lang("TFTransmitNMEA");
}
