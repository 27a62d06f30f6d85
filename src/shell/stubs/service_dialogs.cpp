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

TF_Rec_Info *F_Rec_Info = nullptr;

TF_Rec_Info::TF_Rec_Info(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CAN receive info table"))
{
    SetName(QStringLiteral("F_Rec_Info"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TF_Rec_Info::~TF_Rec_Info()
{
    if (F_Rec_Info == this)
        F_Rec_Info = nullptr;
}

void TF_Rec_Info::Set_Lang()
{
    Trace_Set_Lang("TF_Rec_Info");
}

TF_Sen_Info *F_Sen_Info = nullptr;

TF_Sen_Info::TF_Sen_Info(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CAN send info table"))
{
    SetName(QStringLiteral("F_Sen_Info"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TF_Sen_Info::~TF_Sen_Info()
{
    if (F_Sen_Info == this)
        F_Sen_Info = nullptr;
}

void TF_Sen_Info::Set_Lang()
{
    Trace_Set_Lang("TF_Sen_Info");
}

TFCAN_Rec_Frames *FCAN_Rec_Frames = nullptr;

TFCAN_Rec_Frames::TFCAN_Rec_Frames(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CAN receive frames"))
{
    SetName(QStringLiteral("FCAN_Rec_Frames"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFCAN_Rec_Frames::~TFCAN_Rec_Frames()
{
    if (FCAN_Rec_Frames == this)
        FCAN_Rec_Frames = nullptr;
}

void TFCAN_Rec_Frames::Set_Lang()
{
    Trace_Set_Lang("TFCAN_Rec_Frames");
}

TFCAN_Send_Frame *FCAN_Send_Frame = nullptr;

TFCAN_Send_Frame::TFCAN_Send_Frame(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CAN send frames"))
{
    SetName(QStringLiteral("FCAN_Send_Frame"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFCAN_Send_Frame::~TFCAN_Send_Frame()
{
    if (FCAN_Send_Frame == this)
        FCAN_Send_Frame = nullptr;
}

void TFCAN_Send_Frame::Set_Lang()
{
    Trace_Set_Lang("TFCAN_Send_Frame");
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

TFSet_SDO_Client_Access *FSet_SDO_Client_Access = nullptr;

TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CANopen SDO client table"))
{
    SetName(QStringLiteral("FSet_SDO_Client_Access"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFSet_SDO_Client_Access::~TFSet_SDO_Client_Access()
{
    if (FSet_SDO_Client_Access == this)
        FSet_SDO_Client_Access = nullptr;
}

void TFSet_SDO_Client_Access::Set_Lang()
{
    Trace_Set_Lang("TFSet_SDO_Client_Access");
}

TFSet_SDO_Server_Access *FSet_SDO_Server_Access = nullptr;

TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(TComponent *owner) : TPlaceholder_Form(owner, QStringLiteral("CANopen SDO server table"))
{
    SetName(QStringLiteral("FSet_SDO_Server_Access"));
    // Each dialog puts its texts on itself when it is created.
    OnCreate = [this](TObject *) { Set_Lang(); };
}

TFSet_SDO_Server_Access::~TFSet_SDO_Server_Access()
{
    if (FSet_SDO_Server_Access == this)
        FSet_SDO_Server_Access = nullptr;
}

void TFSet_SDO_Server_Access::Set_Lang()
{
    Trace_Set_Lang("TFSet_SDO_Server_Access");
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
