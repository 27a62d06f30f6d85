#pragma once

// The dialog that names a new project (mode 0: creates and opens its folder)
// or a new device template file (mode 1: only checks the name; the template
// editor creates the file).

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"

#include <QString>

class TEdit;
class TLabel;
class TPanel;
class TPbButton;

class TFNew_Project : public TForm
{
public:
    explicit TFNew_Project(TComponent *owner);
    ~TFNew_Project() override;

    // 0: name a new project; 1: name a new template file. Set by the template
    // editor around its use of the dialog; 0 otherwise.
    int Type_Form = 0;
    // Mode 1: the full path of the new template after OK.
    QString Template_Name;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    // Texts of the current mode.
    void Set_Lang();
    void Btn_OKClick(TObject *Sender);
    // Enter in the name runs OK.
    void E_New_ProjKeyPress(TObject *Sender, QChar &Key);

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *Label1 = nullptr;
    TEdit *E_New_Proj = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
};

extern TFormOnDemand<TFNew_Project> FNew_Project;
