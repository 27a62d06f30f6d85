#pragma once

// The address of a pasted node: a primary or secondary M-Bus address for a
// wired node (Form_Type 1), or the wireless address (any other Form_Type).
// OK refuses an address out of range or already used by a node of the same
// kind (the network editor's check).

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"

class TEdit;
class TLabel;
class TPanel;
class TPbButton;
class TRadioButton;

class TFNewIDNode : public TForm
{
public:
    explicit TFNewIDNode(TComponent *owner);
    ~TFNewIDNode() override;

    int Form_Type = 0;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void PbButton2Click(TObject *Sender);
    void Set_Lang();

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *Label1 = nullptr;
    TRadioButton *RB_ID_Primary = nullptr;
    TEdit *E_New_Node_ID_Pri = nullptr;
    TRadioButton *RB_ID_Secondary = nullptr;
    TEdit *E_New_Node_ID_Sec = nullptr;
    TLabel *L_wMBus_Add = nullptr;
    TEdit *E_wMBus_Add = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
};

extern TFormOnDemand<TFNewIDNode> FNewIDNode;
