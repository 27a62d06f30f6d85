/*
 * Builds and runs the dialog in which a BACnet unit is picked by category and name. Set_Selected
 * puts the caller's current unit into E_Selected_EU and Label5; FormShow then fills the unit list
 * for the category that is chosen. Choosing another category refills that list, and
 * Btn_Select_Eng_Unit turns the two list positions back into a unit number and writes it to
 * E_Selected_EU. Both lists mirror the order of Eng_Unit_Categories, so a list position is also an
 * index into that table.
 */
#include "tables/points/eng_unit_form.h"

#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/rtl/strtoint.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"
#include "tables/points/eng_units.h"

TFormOnDemand<TFBACnet_Eng_Unit> FBACnet_Eng_Unit;

TFBACnet_Eng_Unit::TFBACnet_Eng_Unit(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FBACnet_Eng_Unit"));
    Style_Dialog(this, 548, 306);
    Font()->SetHeight(-11);

    P_Title = Make_Control<TPanel>(this, this, QStringLiteral("P_Title"));
    P_Title->SetAlign(TAlign::alTop);
    P_Title->SetHeight(69);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetShowCaption(false);
    P_Title->SetColor(TColor(Shell_Form_Color));
    L_SW_Code = Make_Label(this, P_Title, QStringLiteral("L_SW_Code"), 16, 8);
    L_SW_Code->Font()->SetHeight(-32);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(this, P_Title, QStringLiteral("L_SW_Desc"), 16, 42);
    L_SW_Desc->Font()->SetHeight(-11);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    P_Button = Make_Control<TPanel>(this, this, QStringLiteral("P_Button"));
    P_Button->SetAlign(TAlign::alBottom);
    P_Button->SetHeight(40);
    P_Button->SetBevelOuter(bvNone);
    P_Button->SetShowCaption(false);
    P_Button->SetColor(TColor(Shell_Form_Color));
    Btn_OK = Make_Control<TPbButton>(this, P_Button, QStringLiteral("Btn_OK"), 16, 6, 110, 28);
    Btn_OK->SetStyle(TPbButtonStyle::bsEncarta);
    // The OK and Cancel buttons carry only a modal result and get no click handler here, so
    // neither of them checks or converts the text in E_Selected_EU.
    Btn_OK->SetModalResult(mrOk);
    Btn_Cancel = Make_Control<TPbButton>(this, P_Button, QStringLiteral("Btn_Cancel"), 134, 6, 110, 28);
    Btn_Cancel->SetStyle(TPbButtonStyle::bsEncarta);
    Btn_Cancel->SetModalResult(mrCancel);

    Label1 = Make_Label(this, this, QStringLiteral("Label1"), 16, 72);
    // The field can also be typed into. No change handler is set for it, so Label5 follows only
    // Set_Selected and the select button, not the typing.
    E_Selected_EU = Make_Control<TEdit>(this, this, QStringLiteral("E_Selected_EU"), 218, 69, 49, 21);
    E_Selected_EU->SetText(QString());
    Label5 = Make_Label(this, this, QStringLiteral("Label5"), 273, 72);
    Label5->SetCaption(QStringLiteral("-> unknown"));
    Shape1 = Make_Control<TShape>(this, this, QStringLiteral("Shape1"), 16, 104, 513, 1);
    Label2 = Make_Label(this, this, QStringLiteral("Label2"), 16, 117);
    Label2->Font()->SetStyle({fsBold});
    Label3 = Make_Label(this, this, QStringLiteral("Label3"), 16, 152);
    CB_Select_Type = Make_Control<TComboBox>(this, this, QStringLiteral("CB_Select_Type"), 112, 149, 417, 21);
    CB_Select_Type->SetStyle(csDropDownList);
    // The categories are added once, in table order and without skipping one, so that ItemIndex
    // can be used directly as the index into Eng_Unit_Categories.
    for (const TEng_Unit_Category &category : Eng_Unit_Categories())
        CB_Select_Type->Items()->Add(QLatin1String(category.Name));
    // The first category is chosen before OnSelect is connected, so the handler does not run for
    // it; the unit list stays empty until FormShow fills it.
    CB_Select_Type->SetItemIndex(0);
    CB_Select_Type->OnSelect = [this](TObject *sender) { CB_Select_TypeSelect(sender); };
    Label4 = Make_Label(this, this, QStringLiteral("Label4"), 16, 184);
    CB_Select_Unit = Make_Control<TComboBox>(this, this, QStringLiteral("CB_Select_Unit"), 112, 181, 417, 21);
    CB_Select_Unit->SetStyle(csDropDownList);
    Btn_Select_Eng_Unit =
        Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Select_Eng_Unit"), 16, 218, 513, 23);
    Btn_Select_Eng_Unit->SetStyle(TPbButtonStyle::bsEncarta);
    Btn_Select_Eng_Unit->OnClick = [this](TObject *sender) { Btn_Select_Eng_UnitClick(sender); };
    Shape2 = Make_Control<TShape>(this, this, QStringLiteral("Shape2"), 16, 256, 513, 1);

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
}

TFBACnet_Eng_Unit::~TFBACnet_Eng_Unit()
{
    // The global is cleared only if it refers to this form, so destroying a second instance leaves
    // the registered one reachable.
    if (FBACnet_Eng_Unit == this)
        FBACnet_Eng_Unit = nullptr;
}

void TFBACnet_Eng_Unit::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientHeight(306);
    SetClientWidth(548);
    Set_Lang();
}

// Refills the unit list at each showing but leaves E_Selected_EU alone, so the unit a caller set
// beforehand survives. The two lists are not moved to that unit.
void TFBACnet_Eng_Unit::FormShow(TObject *Sender)
{
    // The category chosen last stays; its first unit is chosen.
    CB_Select_TypeSelect(Sender);
}

void TFBACnet_Eng_Unit::Set_Lang()
{
    SetCaption(Lang_Text(268));
    L_SW_Desc->SetCaption(Lang_Text(269));
    Btn_OK->SetCaption(Lang_Text(270));
    Btn_Cancel->SetCaption(Lang_Text(271));
    Label1->SetCaption(Lang_Text(272));
    Label2->SetCaption(Lang_Text(273));
    Label3->SetCaption(Lang_Text(274));
    Label4->SetCaption(Lang_Text(275));
    Btn_Select_Eng_Unit->SetCaption(Lang_Text(276));
}

// Replaces the unit list with the units of the chosen category, in table order. The old items must
// go first, or positions would no longer match the entries that the select button looks up.
void TFBACnet_Eng_Unit::CB_Select_TypeSelect(TObject *)
{
    CB_Select_Unit->Items()->Clear();
    const auto &categories = Eng_Unit_Categories();
    const int category = CB_Select_Type->ItemIndex();
    // ItemIndex is -1 when nothing is chosen; the unit list then stays empty.
    if (category >= 0 && category < int(categories.size()))
        for (const TEng_Unit_Entry &entry : categories[size_t(category)].Units)
            CB_Select_Unit->Items()->Add(QLatin1String(entry.Name));
    // Index 0 would point at no item in an empty list, so -1 is set there to mean no choice.
    CB_Select_Unit->SetItemIndex(CB_Select_Unit->Items()->Count() > 0 ? 0 : -1);
}

// Takes over the chosen unit. With "Area" (index 1) and "square-centimeters" (position 1) it finds
// number 116 and writes "116" to the field. Without a valid choice in both lists it returns early
// and keeps the earlier text.
void TFBACnet_Eng_Unit::Btn_Select_Eng_UnitClick(TObject *)
{
    const auto &categories = Eng_Unit_Categories();
    const int category = CB_Select_Type->ItemIndex();
    const int position = CB_Select_Unit->ItemIndex();
    if (category < 0 || category >= int(categories.size()))
        return;
    const auto &units = categories[size_t(category)].Units;
    if (position < 0 || position >= int(units.size()))
        return;
    const int unit = units[size_t(position)].Unit;
    E_Selected_EU->SetText(QString::number(unit));
    Label5->SetCaption(QStringLiteral("-> ") + Desc_Unit(unit));
}

QString TFBACnet_Eng_Unit::Desc_Unit(int unit) const
{
    // The leading :: is needed: without it the call would find this member itself and recurse
    // without end.
    return ::Desc_Unit(unit);
}

void TFBACnet_Eng_Unit::Set_Selected(const QString &unitText)
{
    E_Selected_EU->SetText(unitText);
    // Only the label needs a number, so a text that is none becomes -1, which belongs to no unit,
    // while the field above keeps the text exactly as given.
    Label5->SetCaption(QStringLiteral("-> ") + ::Desc_Unit(StrToIntDef(unitText, -1)));
}
