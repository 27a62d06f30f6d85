#pragma once

// The engineering-unit picker: the user chooses a unit by category and name
// instead of typing its number. Callers put the current unit text into
// E_Selected_EU and its name into Label5, show the picker and, on OK, take
// the text of E_Selected_EU as it is.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"

class TLabel;
class TEdit;
class TComboBox;
class TPanel;
class TPbButton;
class TShape;

class TFBACnet_Eng_Unit : public TForm
{
public:
    explicit TFBACnet_Eng_Unit(TComponent *owner);
    ~TFBACnet_Eng_Unit() override;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void CB_Select_TypeSelect(TObject *Sender);
    void Btn_Select_Eng_UnitClick(TObject *Sender);
    void Set_Lang();
    // The name of a unit number ("unknown" when it has none).
    QString Desc_Unit(int unit) const;

    // Fills E_Selected_EU and Label5 from a unit text, as every caller does
    // before showing the picker.
    void Set_Selected(const QString &unitText);

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPanel *P_Button = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
    TLabel *Label1 = nullptr;
    TEdit *E_Selected_EU = nullptr;
    TLabel *Label5 = nullptr;
    TShape *Shape1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TComboBox *CB_Select_Type = nullptr;
    TLabel *Label4 = nullptr;
    TComboBox *CB_Select_Unit = nullptr;
    TPbButton *Btn_Select_Eng_Unit = nullptr;
    TShape *Shape2 = nullptr;
};
extern TFormOnDemand<TFBACnet_Eng_Unit> FBACnet_Eng_Unit;
