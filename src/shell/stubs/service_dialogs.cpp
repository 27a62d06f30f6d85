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

