#pragma once

// The device configuration of the special M-Bus editions (M_Bus_Custom_RV.xml):
// the converter variant, the device fields, the list of devices and the
// variables of the selected one. OK checks the list against the variant's
// limits (and the PROFINET bytes) and writes the file; the PROFINET edition in
// automatic mode also writes the bytes used into ParGen.xml.

#include "platform/ui/form_on_demand.h"
#include "mbus/editor/device_config.h"
#include "platform/ui/form.h"

#include <QStringList>

class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TLoomStringGrid;
class TPanel;
class TPbButton;

class TFConf_BAC_MBus_Quendari : public TForm
{
public:
    explicit TFConf_BAC_MBus_Quendari(TComponent *owner);
    ~TFConf_BAC_MBus_Quendari() override;

    QStringList List_Template;
    std::vector<TDevice_RV> Devices_List;
    TPROFINET_Bytes PROFINET_Bytes;
    // Why the device file could not be read (empty when it was); OK asks
    // before it writes over such a file.
    QString Load_Error;
    // The device list or the variant changed since the window was shown:
    // closing without OK asks before it drops them.
    bool Is_Change = false;

    void Set_Lang();
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void Btn_AddClick(TObject *Sender);
    void Btn_ModifyClick(TObject *Sender);
    void Btn_DeleteClick(TObject *Sender);
    void Btn_OKClick(TObject *Sender);
    void PbButton1Click(TObject *Sender);
    void ACG1Click(TObject *Sender);
    // True when closing without OK may go on: nothing changed, or the user
    // said to drop the changes.
    bool May_Discard_Changes();

    bool Controllo_dati();
    int Selected_Device() const;   // index in Devices_List, -1 for none
    void Update_Data_Node();
    void Update_List_Devices();
    void Update_Vars_List();
    void Update_NumBytes_Used();

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *L_MBus_NumByte = nullptr;
    TLabel *L_Select_Conv = nullptr;
    TComboBox *CB_Select_Conv = nullptr;
    TLabel *L_Title_Node = nullptr;
    TLabel *L_Sel_Template = nullptr;
    TComboBox *CB_Sel_Template = nullptr;
    TLabel *L_Desc = nullptr;
    TEdit *E_Desc = nullptr;
    TLabel *L_ID_Type = nullptr;
    TComboBox *CB_ID_Type = nullptr;
    TLabel *L_MBus_ID = nullptr;
    TEdit *E_MBus_ID = nullptr;
    TCheckBox *CB_NodeState = nullptr;
    TCheckBox *CB_IdeNumber = nullptr;
    TLabel *L_MSB = nullptr;
    TEdit *E_MSB = nullptr;
    TLabel *L_SST = nullptr;
    TEdit *E_SST = nullptr;
    TLabel *L_ThirdField = nullptr;
    TEdit *E_ThirdField = nullptr;
    TPbButton *Btn_Add = nullptr;
    TPbButton *Btn_Modify = nullptr;
    TPbButton *Btn_Delete = nullptr;
    TPbButton *PbButton1 = nullptr;   // "Template": the template editor
    TLabel *L_List_Devices = nullptr;
    TLoomStringGrid *ACG1 = nullptr;
    TLabel *L_List_Vars = nullptr;
    TLoomStringGrid *ACG2 = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;

private:
    TDevice_RV Device_From_Fields() const;
    // The first field of the device (where a click on a device and every
    // showing leave the keyboard).
    void Focus_First_Field();
    void Build_Controls();
};

extern TFormOnDemand<TFConf_BAC_MBus_Quendari> FConf_BAC_MBus_Quendari;
