/*
 * Supplies the frame shared by the update dialogs: a title band, a page of four check boxes, a
 * button band and the switch between two pages. A derived form calls the Make_ methods while it
 * builds its own first page, then Start_Transfer_Form, which relies on the controls they create.
 * Both pages occupy the same area, so a page change is purely a matter of visibility, followed by
 * a new home for the keyboard focus.
 */
#include "image/update/transfer_form.h"

#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/make_control.h"
#include "platform/ui/wincontrol.h"

TTransferForm::TTransferForm(TComponent *owner, const QString &Name) : TForm(owner)
{
    SetName(Name);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);
}

TLabel *TTransferForm::Make_Label(TWinControl *parent, const QString &name, int left, int top)
{
    auto *label = Make_Control<TLabel>(this, parent, name);
    label->SetLeft(left);
    label->SetTop(top);
    // The caption is cleared so that the control's name does not show as its text until the
    // language texts are set.
    label->SetCaption(QString());
    return label;
}

// The height is fixed at 28, so a width of 28 gives a square button.
TPbButton *TTransferForm::Make_Button(TWinControl *parent, const QString &name, int left, int top, int width)
{
    return Make_Control<TPbButton>(this, parent, name, left, top, width, 28);
}

void TTransferForm::Make_Title_Band()
{
    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetCaption(QString());
    // The page controls start at a top of 75, just below this band.
    P_Title->SetHeight(69);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Label(P_Title, QStringLiteral("L_SW_Code"), 16, 6);
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Code->Font()->SetSize(24);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(P_Title, QStringLiteral("L_SW_Desc"), 18, 48);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);
}

// The read-back boxes sit 20 pixels further right than the write boxes above them, which shows the
// pairs.
void TTransferForm::Make_Options_Page()
{
    auto check = [this](const QString &name, int left, int top) {
        return Make_Control<TCheckBox>(this, this, name, left, top, 270, 17);
    };
    L_Options = Make_Label(this, QStringLiteral("L_Options"), 16, 75);
    CB_Firmware = check(QStringLiteral("CB_Firmware"), 36, 96);
    CB_Read_Firm = check(QStringLiteral("CB_Read_Firm"), 56, 119);
    CB_Conf = check(QStringLiteral("CB_Conf"), 36, 142);
    CB_Read_Conf = check(QStringLiteral("CB_Read_Conf"), 56, 165);
}

void TTransferForm::Make_Button_Band()
{
    P_Button = new TPanel(this);
    P_Button->SetName(QStringLiteral("P_Button"));
    P_Button->SetParent(this);
    P_Button->SetBevelOuter(bvNone);
    P_Button->SetCaption(QString());
    P_Button->SetHeight(40);
    P_Button->SetAlign(alBottom);
    Btn_Cancel = Make_Button(P_Button, QStringLiteral("Btn_Cancel"), 16, 6, 110);
    Btn_Cancel->SetCancel(true);
    // The modal result closes the dialog when it is shown modally, so no click handler is needed.
    Btn_Cancel->SetModalResult(mrCancel);
    Btn_Next = Make_Button(P_Button, QStringLiteral("Btn_Next"), 134, 6, 110);
    // Shares its place with the other two: from 16, a width of 228 ends at 244, exactly where Next
    // ends (134 + 110). Show_Transfer_Page shows either this button or that pair.
    Btn_Update = Make_Button(P_Button, QStringLiteral("Btn_Update"), 16, 6, 228);
}

void TTransferForm::Start_Transfer_Form()
{
    L_SW_Code->SetCaption(SW_Code);
    // Less the 40 of the button band, 193 remain above it, and the last check box ends at 182.
    SetClientHeight(233);
    SetClientWidth(350);
    for (TCheckBox *box : {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf})
        box->SetChecked(true);
}

void TTransferForm::Show_Transfer_Page(std::initializer_list<TControl *> FirstPage, bool Options)
{
    // The Cancel and Next buttons belong to the first page: there is no way
    // back from the options, the dialog is closed with its own close box.
    for (TControl *c : FirstPage)
        c->SetVisible(!Options);
    for (TControl *c : {static_cast<TControl *>(Btn_Cancel), static_cast<TControl *>(Btn_Next)})
        c->SetVisible(!Options);
    // Kept as a named list because the focus search below walks it a second time.
    const std::initializer_list<TControl *> optionsPage = {L_Options, CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf,
                                                           Btn_Update};
    for (TControl *c : optionsPage)
        c->SetVisible(Options);
    // The control that had the keyboard (Next, pressed to get here) is gone
    // with its page: the keyboard goes to the first control of the page on
    // show, or the first Tab would go on from a button nobody sees.
    TWinControl *active = ActiveControl();
    // Tested after the visibility changes, so a control still on show keeps the keyboard.
    if (active && active->Visible())
        return;
    for (TControl *c : Options ? optionsPage : FirstPage) {
        // The cast gives null for controls that are not windowed; these cannot take the keyboard
        // and are passed over.
        auto *control = dynamic_cast<TWinControl *>(c);
        if (control && control->CanFocus() && control->TabStop()) {
            SetActiveControl(control);
            return;
        }
    }
}
