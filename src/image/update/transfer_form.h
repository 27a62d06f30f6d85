#pragma once

// What the two transfer dialogs of "Update Device" (over Ethernet and over a
// serial port) lay out alike: the title band with the software code, the page
// of what to write and read back, and the button band with Cancel, Next and
// Update. Each dialog places its own first page between them; the parts are
// made in the order they stand on the dialog, which is also the tab order.

#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <initializer_list>

class TPbButton;

class TTransferForm : public TForm
{
public:
    // ---- controls both dialogs have
    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *L_Options = nullptr;
    TCheckBox *CB_Firmware = nullptr;
    TCheckBox *CB_Read_Firm = nullptr;
    TCheckBox *CB_Conf = nullptr;
    TCheckBox *CB_Read_Conf = nullptr;
    TPanel *P_Button = nullptr;
    TPbButton *Btn_Cancel = nullptr;
    TPbButton *Btn_Next = nullptr;
    TPbButton *Btn_Update = nullptr;

protected:
    // A fixed dialog named Name, centred on the screen, in Verdana 8.
    TTransferForm(TComponent *owner, const QString &Name);

    void Make_Title_Band();
    void Make_Options_Page();
    void Make_Button_Band();
    // The creation steps both share: the software code, the dialog's size and
    // every transfer choice on (once: each showing keeps what the user left).
    void Start_Transfer_Form();
    // Shows the dialog's own first page, or the options page in its place.
    void Show_Transfer_Page(std::initializer_list<TControl *> FirstPage, bool Options);

    TLabel *Make_Label(TWinControl *parent, const QString &name, int left, int top);
    TPbButton *Make_Button(TWinControl *parent, const QString &name, int left, int top, int width);
};
