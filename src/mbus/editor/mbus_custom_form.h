#pragma once

// The window of the semicolon text templates: the available templates on the
// left, the devices added from them, and a grid of one device's variables.
// It is created hidden with the other windows; nothing shows it, and only its
// import, its grid resize and its Cancel button do anything.

#include "platform/ui/form_on_demand.h"
#include "mbus/editor/text_template.h"
#include "platform/ui/form.h"

#include <vector>

class TComboBox;
class TLabel;
class TListBox;
class TLoomColumnGrid;
class TPanel;
class TPbButton;

class TFMBus_Custom : public TForm
{
public:
    explicit TFMBus_Custom(TComponent *owner);
    ~TFMBus_Custom() override;

    // The templates read by the import, and the devices made from them.
    std::vector<TDevice_MBus> AvailableDevices;
    std::vector<TDevice_MBus> Devices_List;

    void FormCreate(TObject *Sender);
    // Appends the templates of the text file at MBus_Custom_RV_File, when it exists.
    void Import_Devices_Template();
    // Object Name and Description share the room the first three columns leave.
    void ACGResize(TObject *Sender);
    void Btn_Add_TemplateClick(TObject *Sender);

    TPanel *P_Top = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *L_MBus_NumByte = nullptr;
    TPanel *PList_Device = nullptr;
    TLabel *L_Title_Add_Template = nullptr;
    TComboBox *CB_Add_Template = nullptr;
    TPbButton *Btn_Add_Template = nullptr;
    TLabel *L_Title_List_Devices = nullptr;
    TListBox *LB = nullptr;
    TPanel *P_Vars = nullptr;
    TLoomColumnGrid *ACG = nullptr;
    TPbButton *PbButton2 = nullptr;
    TPbButton *PbButton3 = nullptr;
    TPbButton *PbButton4 = nullptr;
};

extern TFormOnDemand<TFMBus_Custom> FMBus_Custom;
