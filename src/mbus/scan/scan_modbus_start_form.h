#pragma once

// The two start-address dialogs of the scan's save:
// - TFScanModbusStart asks for the first Modbus register when the scan is
//   added to an existing network file (1 to 65535);
// - TFModbusStartAdd_SD lists the meters found and asks for each meter's
//   first Modbus register (1 to 59999), with the node-state and
//   identification-number options.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"

class TCheckBox;
class TEdit;
class TLabel;
class TLoomColumnGrid;
class TPanel;
class TPbButton;

class TFScanModbusStart : public TForm
{
public:
    explicit TFScanModbusStart(TComponent *owner);
    ~TFScanModbusStart() override;

    void FormCreate(TObject *Sender);
    void Set_Lang();
    void Btn_OKClick(TObject *Sender);

    int StartModAdd = 0;

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *L_StartModAdd = nullptr;
    TEdit *E_StartModAdd = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
};
extern TFormOnDemand<TFScanModbusStart> FScanModbusStart;

class TFModbusStartAdd_SD : public TForm
{
public:
    explicit TFModbusStartAdd_SD(TComponent *owner);
    ~TFModbusStartAdd_SD() override;

    void FormCreate(TObject *Sender);
    void Set_Lang();
    void Btn_OKClick(TObject *Sender);
    // Every data row holds a start address from 1 to 59999; the first that
    // does not is shown and stops the check.
    bool Check_Data();

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TCheckBox *CB_En_NodeState = nullptr;
    TCheckBox *CB_En_IndNum = nullptr;
    TLoomColumnGrid *sga = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
};
extern TFormOnDemand<TFModbusStartAdd_SD> FModbusStartAdd_SD;
