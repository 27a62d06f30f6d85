#pragma once

// The about box: the converter edition this build serves, its software code,
// version and manual code, and a link to the edition's page on the maker's web
// site. Fixed English texts.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

class TPbButton;

class TFAbout : public TForm
{
public:
    explicit TFAbout(TComponent *owner);
    ~TFAbout() override;

    // The about box keeps its English texts in every language; the main window
    // may still call this like on every other dialog.
    void Set_Lang() {}

    void FormShow(TObject *Sender);
    void Label4Click(TObject *Sender);   // Label4, Image2 and I_Tolvek

    TImage *Image2 = nullptr;     // the maker's logo
    TImage *I_Tolvek = nullptr;   // brand picture of the OEM edition
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label6 = nullptr;
    TLabel *Label9 = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label10 = nullptr;
    TLabel *Label8 = nullptr;
    TLabel *Label12 = nullptr;
    TLabel *Label4 = nullptr;
    TPbButton *PbButton1 = nullptr;
};

extern TFormOnDemand<TFAbout> FAbout;
