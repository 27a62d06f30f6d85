#pragma once

// The "Software Options" dialog: the language of all texts (chosen from the
// language files found in LANGUAGE, six to a page with their flags), the
// internet options with a manual check for a newer version, and two table
// behaviour flags. OK copies the choices into the shared settings; the main
// window then writes the settings file.

#include "platform/ui/form_on_demand.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <array>
#include <functional>
#include <memory>

class TPbButton;
class TStringList;

class TFSoftOptions : public TForm
{
public:
    explicit TFSoftOptions(TComponent *owner);
    ~TFSoftOptions() override;

    // Re-applies the texts of the current language (also after a language change).
    void Set_Lang();

    // ---- handlers (public so that the main window and tests can drive them)
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Btn_NextClick(TObject *Sender);   // Btn_Next and Btn_Prev
    void LangClick(TObject *Sender);       // every flag picture and language label
    void Update_CheckBox();
    void CB_En_ConClick(TObject *Sender);  // all four check boxes
    void Btn_Check_UpdateClick(TObject *Sender);
    void LL_Check_UpdateLinkClick(TObject *Sender, const QString &Link, TSysLinkType LinkType);
    void Btn_OKClick(TObject *Sender);

    // ---- the main window's side, set when it creates the dialog
    // Re-labels the main window and its dialogs (this one included) after a
    // new language has been loaded.
    std::function<void()> OnChangeLanguage;
    // Switches the periodic version check on or off.
    std::function<void(bool enabled)> OnSetUpdateTimer;

    // ---- state
    int Show_Page = 1;
    std::unique_ptr<TStringList> Lang_File_List;   // "<language>.lng", sorted
    QString Language_In_Use;

    // ---- controls
    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPanel *P_Buttons = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
    TPageControl *PC_Options = nullptr;

    TTabSheet *TS_Language = nullptr;
    TLabel *L_Sel_Lang = nullptr;
    static constexpr int Lang_Entries = 6;
    std::array<TImage *, Lang_Entries> Img_Lang{};   // entry k is index k - 1
    std::array<TLabel *, Lang_Entries> L_Lang{};
    TPbButton *Btn_Prev = nullptr;
    TPbButton *Btn_Next = nullptr;
    TLabel *L_Page_Lang = nullptr;

    TTabSheet *TS_Con_Options = nullptr;
    TCheckBox *CB_En_Con = nullptr;
    TCheckBox *CB_Update = nullptr;
    TPbButton *Btn_Check_Update = nullptr;
    TLinkLabel *LL_Check_Update = nullptr;

    TTabSheet *TS_Soft_Settings = nullptr;
    TGroupBox *GB_Soft_Settings = nullptr;
    TCheckBox *CB_Soft_Set_Jump_Table = nullptr;
    TCheckBox *CB_DoubleClick_Auto_Size = nullptr;

private:
    int Page_Count() const;
    void Show_Flag(int entry, const QString &language);
};

extern TFormOnDemand<TFSoftOptions> FSoftOptions;
