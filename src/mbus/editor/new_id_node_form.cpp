/*
 * Asks for the address of a pasted node and closes with mrOk once that address is accepted.
 * Form_Type has to be set before the form is shown, because FormShow picks the visible fields by
 * it and the OK handler reads it again to choose its checks. A wired address is tested for range
 * first and then handed to the open network editor, which looks for a duplicate. A refusal leaves
 * the dialog open with the typed text in place.
 */
#include "mbus/editor/new_id_node_form.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "mbus/editor/meter_bus_form.h"
#include "mbus/editor/node_checks.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

TFormOnDemand<TFNewIDNode> FNewIDNode;

TFNewIDNode::TFNewIDNode(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FNewIDNode"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);

    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetCaption(QString());
    P_Title->SetHeight(55);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Control<TLabel>(this, P_Title, QStringLiteral("L_SW_Code"));
    L_SW_Code->SetBounds(10, 4, 200, 24);
    L_SW_Code->Font()->SetSize(16);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Control<TLabel>(this, P_Title, QStringLiteral("L_SW_Desc"));
    L_SW_Desc->SetBounds(12, 34, 240, 16);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    Label1 = Make_Control<TLabel>(this, this, QStringLiteral("Label1"));
    Label1->SetBounds(12, 62, 240, 16);
    RB_ID_Primary = Make_Control<TRadioButton>(this, this, QStringLiteral("RB_ID_Primary"), 12, 86, 130, 17);
    E_New_Node_ID_Pri = Make_Control<TEdit>(this, this, QStringLiteral("E_New_Node_ID_Pri"), 150, 84, 100, 21);
    RB_ID_Secondary = Make_Control<TRadioButton>(this, this, QStringLiteral("RB_ID_Secondary"), 12, 114, 130, 17);
    E_New_Node_ID_Sec = Make_Control<TEdit>(this, this, QStringLiteral("E_New_Node_ID_Sec"), 150, 112, 100, 21);
    // The wireless label and field take the place of the primary address row; the two sets
    // overlap, so FormShow must hide one of them.
    L_wMBus_Add = Make_Control<TLabel>(this, this, QStringLiteral("L_wMBus_Add"));
    L_wMBus_Add->SetBounds(12, 89, 130, 16);
    E_wMBus_Add = Make_Control<TEdit>(this, this, QStringLiteral("E_wMBus_Add"), 150, 86, 100, 21);
    // One kind has to be chosen from the start. FormShow does not reset this choice or the typed
    // texts.
    RB_ID_Primary->SetChecked(true);

    Btn_OK = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_OK"), 12, 152, 115, 30);
    Btn_OK->SetDefault(true);
    // OK carries no modal result of its own: the click handler sets it after its checks, while
    // Cancel closes at once through mrCancel.
    Btn_OK->OnClick = [this](TObject *s) { PbButton2Click(s); };
    Btn_Cancel = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Cancel"), 137, 152, 115, 30);
    Btn_Cancel->SetCancel(true);
    Btn_Cancel->SetModalResult(mrCancel);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFNewIDNode::~TFNewIDNode()
{
    // Only the instance the global refers to clears it, so destroying another one does not cut off
    // the form in use.
    if (FNewIDNode == this)
        FNewIDNode = nullptr;
}

void TFNewIDNode::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(265);
    SetClientHeight(195);
    Set_Lang();
}

void TFNewIDNode::Set_Lang()
{
    SetCaption(Lang_Text(277));
    L_SW_Desc->SetCaption(Lang_Text(278));
    Btn_OK->SetCaption(Lang_Text(279));
    Btn_Cancel->SetCaption(Lang_Text(280));
    Label1->SetCaption(Lang_Text(281));
    RB_ID_Primary->SetCaption(Lang_Text(282));
    RB_ID_Secondary->SetCaption(Lang_Text(283));
    L_wMBus_Add->SetCaption(Lang_Text(1229));
}

void TFNewIDNode::FormShow(TObject *)
{
    // Any value but 1, the default 0 included, shows the wireless field.
    const bool wired = Form_Type == 1;
    for (TControl *c : std::initializer_list<TControl *>{RB_ID_Primary, E_New_Node_ID_Pri, RB_ID_Secondary,
                                                         E_New_Node_ID_Sec})
        c->SetVisible(wired);
    L_wMBus_Add->SetVisible(!wired);
    E_wMBus_Add->SetVisible(!wired);
}

void TFNewIDNode::PbButton2Click(TObject *)
{
    if (Form_Type == 1) {
        const bool secondary = RB_ID_Secondary->Checked();
        // Text that is no number becomes -1 and so fails the lower bound below: "abc" in the
        // primary field ends in text 284, just as 256 does.
        const int address = Number_Or_Minus_One(secondary ? E_New_Node_ID_Sec->Text() : E_New_Node_ID_Pri->Text());
        if (!secondary && (address < 0 || address > 255)) {
            Show_Error(Lang_Text(284));
            return;
        }
        if (secondary && (address < 0 || address > 99999999)) {
            Show_Error(Lang_Text(285));
            return;
        }
        // Check_Node_ID2 shows its own message, so a plain return is enough here. Kind 1 is
        // secondary and 0 primary. The null test comes first because without a network editor
        // there is no list to compare with.
        if (FMeter_Bus && !FMeter_Bus->Check_Node_ID2(address, secondary ? 1 : 0))
            return;
    }
    SetModalResult(mrOk);
}
