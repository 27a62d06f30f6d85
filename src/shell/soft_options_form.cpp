/*
 * Edits the program's language, connection and table settings. FormShow copies the shared settings
 * into the controls, and the check boxes reach the shared settings again only in Btn_OKClick. The
 * language works differently: LangClick loads the new texts at once and notes the name in
 * Language_In_Use, while Language_Name takes it over only on OK. The language page shows
 * Lang_File_List in pages of Lang_Entries entries, with Show_Page as the current page, counted
 * from 1. The main window is reached only through OnChangeLanguage and OnSetUpdateTimer, either of
 * which may be unset.
 */
#include "shell/soft_options_form.h"

#include "app/converter_types.h"

#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/store/entry_names.h"
#include "app/texts/lang_table.h"
#include "app/texts/language_file.h"
#include "controls/button/pbbutton.h"
#include "platform/rtl/stringlist.h"
#include "platform/services/message_box_service.h"
#include "platform/services/url_opener.h"
#include "platform/ui/background_work.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"
#include "shell/version_check.h"

#include <QUrl>

#include <algorithm>

TFormOnDemand<TFSoftOptions> FSoftOptions;

namespace {

// Its length is what gets cut from the listed file names to obtain the language name, so it must
// match the ending of the names List_Language_Files returns.
const QString kLangExtension = QStringLiteral(".lng");
const QString kFlagExtension = QStringLiteral(".bmp");
const QString kDefaultFlag = QStringLiteral("DefaultFlag.bmp");

// Pictures of the language entries: two columns of three.
constexpr int kEntryLeft[2] = {24, 254};
constexpr int kEntryTop[3] = {40, 94, 148};
constexpr int kFlagSize = 48;
// A flag is drawn unstretched in its 48 x 48 box, so only its top-left corner
// is ever seen. A flag saved larger still shows that corner; one past 256
// pixels a side is no flag and is not decoded (a few bytes of a bitmap can
// declare millions of pixels): the default flag stands in for it.
constexpr TPictureLimits kFlagLimits{256, 256};

TPbButton *Make_Button(TComponent *owner, TWinControl *parent, const QString &name, int left, int top, int width,
                       int height)
{
    return Make_Control<TPbButton>(owner, parent, name, left, top, width, height);
}

TCheckBox *Make_Check(TComponent *owner, TWinControl *parent, const QString &name, int left, int top, int width)
{
    return Make_Control<TCheckBox>(owner, parent, name, left, top, width, 17);
}

TTabSheet *Make_Sheet(TComponent *owner, TPageControl *pages, const QString &name)
{
    auto *sheet = new TTabSheet(owner);
    sheet->SetName(name);
    sheet->SetPageControl(pages);
    return sheet;
}

} // namespace

TFSoftOptions::TFSoftOptions(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FSoftOptions"));
    Style_Dialog(this, 509, 373);

    // ---- title
    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetParentColor(true);
    P_Title->SetCaption(QString());
    P_Title->SetHeight(69);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Label(this, P_Title, QStringLiteral("L_SW_Code"), 16, 6);
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Code->Font()->SetSize(24);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(this, P_Title, QStringLiteral("L_SW_Desc"), 18, 48);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    // ---- OK / Cancel
    P_Buttons = new TPanel(this);
    P_Buttons->SetName(QStringLiteral("P_Buttons"));
    P_Buttons->SetParent(this);
    P_Buttons->SetBevelOuter(bvNone);
    P_Buttons->SetParentColor(true);
    P_Buttons->SetCaption(QString());
    P_Buttons->SetHeight(40);
    P_Buttons->SetAlign(alBottom);
    Btn_OK = Make_Button(this, P_Buttons, QStringLiteral("Btn_OK"), 263, 6, 110, 28);
    Btn_OK->SetDefault(true);
    Btn_OK->OnClick = [this](TObject *sender) { Btn_OKClick(sender); };
    Btn_Cancel = Make_Button(this, P_Buttons, QStringLiteral("Btn_Cancel"), 385, 6, 110, 28);
    Btn_Cancel->SetCancel(true);
    Btn_Cancel->SetModalResult(mrCancel);

    PC_Options = new TPageControl(this);
    PC_Options->SetName(QStringLiteral("PC_Options"));
    PC_Options->SetParent(this);
    PC_Options->SetAlign(alClient);

    // ---- language page
    TS_Language = Make_Sheet(this, PC_Options, QStringLiteral("TS_Language"));
    L_Sel_Lang = Make_Label(this, TS_Language, QStringLiteral("L_Sel_Lang"), 24, 12);
    L_Sel_Lang->Font()->SetStyle({fsBold});
    const TNotifyEvent langClick = [this](TObject *sender) { LangClick(sender); };
    // Entries run down the first column, then down the second: k = 5 gives column 4 / 3 = 1 and
    // row 4 % 3 = 1, so left 254 and top 94. The position arrays hold six places, so Lang_Entries
    // must not exceed 6 unless they grow with it.
    for (int k = 1; k <= Lang_Entries; ++k) {
        const int left = kEntryLeft[(k - 1) / 3];
        const int top = kEntryTop[(k - 1) % 3];
        TImage *flag = new TImage(this);
        flag->SetName(QStringLiteral("Img_Lang%1").arg(k));
        flag->SetParent(TS_Language);
        flag->SetBounds(left, top, kFlagSize, kFlagSize);
        flag->SetTransparent(true);
        flag->SetCursor(crHandPoint);
        // The tag is the entry number on the page, counted from 1. The flag and its label carry
        // the same one, so LangClick treats a click on either alike.
        flag->SetTag(k);
        flag->OnClick = langClick;
        Img_Lang[k - 1] = flag;
        TLabel *label = Make_Label(this, TS_Language, QStringLiteral("L_Lang%1").arg(k), left + kFlagSize + 10,
                                   top + 17);
        label->SetCursor(crHandPoint);
        label->SetTag(k);
        label->OnClick = langClick;
        L_Lang[k - 1] = label;
    }
    // Both page buttons share one handler, which tells them apart by the sender.
    const TNotifyEvent pageClick = [this](TObject *sender) { Btn_NextClick(sender); };
    Btn_Prev = Make_Button(this, TS_Language, QStringLiteral("Btn_Prev"), 24, 204, 100, 25);
    Btn_Prev->OnClick = pageClick;
    Btn_Next = Make_Button(this, TS_Language, QStringLiteral("Btn_Next"), 376, 204, 100, 25);
    Btn_Next->SetLayout(blGlyphRight);
    Btn_Next->OnClick = pageClick;
    L_Page_Lang = Make_Label(this, TS_Language, QStringLiteral("L_Page_Lang"), 210, 210);

    // ---- connection page
    TS_Con_Options = Make_Sheet(this, PC_Options, QStringLiteral("TS_Con_Options"));
    // One handler serves all the check boxes: it ignores the sender and works out the enabled
    // states afresh.
    const TNotifyEvent checkClick = [this](TObject *sender) { CB_En_ConClick(sender); };
    CB_En_Con = Make_Check(this, TS_Con_Options, QStringLiteral("CB_En_Con"), 24, 24, 440);
    CB_En_Con->OnClick = checkClick;
    CB_Update = Make_Check(this, TS_Con_Options, QStringLiteral("CB_Update"), 48, 52, 416);
    CB_Update->OnClick = checkClick;
    Btn_Check_Update = Make_Button(this, TS_Con_Options, QStringLiteral("Btn_Check_Update"), 48, 84, 220, 28);
    Btn_Check_Update->OnClick = [this](TObject *sender) { Btn_Check_UpdateClick(sender); };
    LL_Check_Update = new TLinkLabel(this);
    LL_Check_Update->SetName(QStringLiteral("LL_Check_Update"));
    LL_Check_Update->SetParent(TS_Con_Options);
    LL_Check_Update->SetLeft(48);
    LL_Check_Update->SetTop(128);
    LL_Check_Update->SetCaption(QString());
    // Hidden until a version check has an answer to show; FormShow hides it again, so an earlier
    // answer does not greet the next showing.
    LL_Check_Update->SetVisible(false);
    LL_Check_Update->OnLinkClick = [this](TObject *sender, const QString &link, TSysLinkType type) {
        LL_Check_UpdateLinkClick(sender, link, type);
    };

    // ---- software settings: fixed English
    TS_Soft_Settings = Make_Sheet(this, PC_Options, QStringLiteral("TS_Soft_Settings"));
    TS_Soft_Settings->SetCaption(QStringLiteral("Software Settings"));
    GB_Soft_Settings = new TGroupBox(this);
    GB_Soft_Settings->SetName(QStringLiteral("GB_Soft_Settings"));
    GB_Soft_Settings->SetParent(TS_Soft_Settings);
    GB_Soft_Settings->SetBounds(16, 12, 470, 90);
    GB_Soft_Settings->SetCaption(QStringLiteral("Software Settings"));
    CB_Soft_Set_Jump_Table =
        Make_Check(this, GB_Soft_Settings, QStringLiteral("CB_Soft_Set_Jump_Table"), 16, 28, 440);
    CB_Soft_Set_Jump_Table->SetCaption(QStringLiteral("Jump into next field in the tables by pressing the Enter Key"));
    CB_Soft_Set_Jump_Table->OnClick = checkClick;
    CB_DoubleClick_Auto_Size =
        Make_Check(this, GB_Soft_Settings, QStringLiteral("CB_DoubleClick_Auto_Size"), 16, 56, 440);
    CB_DoubleClick_Auto_Size->SetCaption(QStringLiteral("Enable Auto Size of Table Columns by Double Click"));
    CB_DoubleClick_Auto_Size->OnClick = checkClick;

    PC_Options->SetActivePage(TS_Language);

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
}

TFSoftOptions::~TFSoftOptions()
{
    // Only the instance the shared reference points to may clear it.
    if (FSoftOptions == this)
        FSoftOptions = nullptr;
}

void TFSoftOptions::FormCreate(TObject *)
{
    Lang_File_List = std::make_unique<TStringList>();
    L_SW_Code->SetCaption(SW_Code);
    // The OEM editions above 2000 take no part in the version check.
    TS_Con_Options->SetTabVisible(!Is_OEM_Edition(Converter_Type));
    Set_Lang();
}

void TFSoftOptions::Set_Lang()
{
    SetCaption(Lang_Text(38));
    L_SW_Desc->SetCaption(Lang_Text(39));
    TS_Language->SetCaption(Lang_Text(40));
    TS_Con_Options->SetCaption(Lang_Text(41));
    L_Sel_Lang->SetCaption(Lang_Text(42));
    L_Page_Lang->SetCaption(Lang_Text(43) + QStringLiteral("1") + Lang_Text(44) + QStringLiteral("1"));
    Btn_Prev->SetCaption(Lang_Text(45));
    Btn_Next->SetCaption(Lang_Text(46));
    CB_En_Con->SetCaption(Lang_Text(47));
    CB_Update->SetCaption(Lang_Text(48));
    Btn_Check_Update->SetCaption(Lang_Text(49));
    Btn_OK->SetCaption(Lang_Text(50));
    Btn_Cancel->SetCaption(Lang_Text(51));
}

void TFSoftOptions::FormShow(TObject *)
{
    // Taken first so that the page shows the language actually in use, not the
    // one of an earlier, cancelled showing.
    Language_In_Use = Language_Name;
    Create_Lang_List();
    Update_CheckBox();
    LL_Check_Update->SetVisible(false);
    PC_Options->SetActivePage(TS_Language);
    CB_En_Con->SetChecked(enable_internet);
    CB_Update->SetChecked(enable_update);
    CB_Soft_Set_Jump_Table->SetChecked(enable_jump_field_tables);
    CB_DoubleClick_Auto_Size->SetChecked(Double_Click_Auto_Size);
}

void TFSoftOptions::Create_Lang_List()
{
    if (!Lang_File_List)
        Lang_File_List = std::make_unique<TStringList>();
    Lang_File_List->Clear();
    for (const QString &name : List_Language_Files())
        Lang_File_List->Add(name);
    // Back to the first page, since the new list may be shorter than the last one and the old page
    // number may no longer exist.
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

int TFSoftOptions::Page_Count() const
{
    // An empty LANGUAGE folder still shows one (empty) page: "Page 1 / 1"
    // without a Next button that leads nowhere.
    const int count = Lang_File_List ? Lang_File_List->Count() : 0;
    // Rounds up, so a partly filled page counts as a page. With six entries a page, 7 files give
    // (7 + 5) / 6 = 2 pages; no files give 5 / 6 = 0, which max raises to 1.
    return std::max(1, (count + Lang_Entries - 1) / Lang_Entries);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page)
{
    const int count = Lang_File_List ? Lang_File_List->Count() : 0;
    const int pages = Page_Count();
    L_Sel_Lang->SetCaption(Lang_Text(42) + Language_In_Use);
    L_Page_Lang->SetCaption(Lang_Text(43) + QString::number(Num_Page) + Lang_Text(44) + QString::number(pages));
    Btn_Prev->SetVisible(Num_Page != 1);
    Btn_Next->SetVisible(Num_Page != pages);

    const int first = Lang_Entries * (Num_Page - 1);
    // Number of entries filled on this page; the clamp covers both a full page and an empty list.
    // With six entries a page and 7 files, page 2 has first = 6 and shown = 1, so entry 1 shows
    // the file at index 6 and the other five are hidden.
    const int shown = std::clamp(count - first, 0, int(Lang_Entries));
    for (int k = 1; k <= Lang_Entries; ++k) {
        if (k > shown) {
            Img_Lang[k - 1]->SetVisible(false);
            L_Lang[k - 1]->SetVisible(false);
            continue;
        }
        // List indexes count from 0 while k counts from 1, hence the - 1. A file "English.lng" is
        // shown as "English".
        const QString name = Lang_File_List->Strings(first + k - 1).chopped(kLangExtension.size());
        L_Lang[k - 1]->SetCaption(name);
        L_Lang[k - 1]->SetVisible(true);
        Show_Flag(k, name);
    }
}

// The language's own flag, else the default flag, else no picture. A picture
// that cannot be read counts as missing.
void TFSoftOptions::Show_Flag(int entry, const QString &language)
{
    TImage *flag = Img_Lang[entry - 1];
    for (const QString &fileName : {language + kFlagExtension, kDefaultFlag}) {
        // An empty result means the folder has no such file; otherwise the name as found is the
        // one to load.
        const QString found = Find_Entry_Name(Language_Folder, fileName, TEntryKind::File);
        if (found.isEmpty())
            continue;
        // A damaged or oversized picture must not stop the page from being built, so the error is
        // dropped and the next candidate is tried.
        try {
            flag->Picture()->LoadFromFile(Language_Folder + QLatin1Char('/') + found, kFlagLimits);
        } catch (const std::exception &) {
            continue;
        }
        if (flag->Picture()->Empty())
            continue;
        flag->SetVisible(true);
        return;
    }
    // The controls are reused from page to page, so the picture of the entry shown here before has
    // to go.
    flag->Picture()->Clear();
    flag->SetVisible(false);
}

void TFSoftOptions::Btn_NextClick(TObject *Sender)
{
    const int pages = Page_Count();
    // Any sender other than Btn_Next counts as a step back. Both directions stop at the ends, so
    // Show_Page stays between 1 and the page count.
    if (Sender == Btn_Next) {
        if (Show_Page + 1 <= pages)
            ++Show_Page;
    } else if (Show_Page - 1 > 0) {
        --Show_Page;
    }
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(TObject *Sender)
{
    const auto *control = dynamic_cast<const TComponent *>(Sender);
    if (!control || !Lang_File_List)
        return;
    // The reverse of the numbering in Update_Lang_Page: with six entries a page, tag 3 on page 2
    // gives 6 * 1 + 3 - 1 = 8.
    const int index = Lang_Entries * (Show_Page - 1) + int(control->Tag()) - 1;
    // Rejects a control without a valid entry number as well as an entry past the end of the list.
    if (control->Tag() < 1 || control->Tag() > Lang_Entries || index < 0 || index >= Lang_File_List->Count())
        return;
    const QString newName = Lang_File_List->Strings(index).chopped(kLangExtension.size());

    const QString question = Lang_Text(54) + Language_In_Use + Lang_Text(55) + newName + Lang_Text(56);
    // Until Yes is chosen nothing has changed, so any other answer can simply return.
    if (MessageBoxes().Show(question, QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo) != mrYes)
        return;

    // Kept apart from savedName below, because the two differ once a language was switched in this
    // showing without OK. If the dialog opened with A and B was then chosen, a failed load of C
    // must bring back the texts of B but leave A in Language_Name.
    const QString previousInUse = Language_In_Use;
    Language_In_Use = newName;

    // The texts switch now; the choice itself lasts only through OK, so the
    // shared language name gets its old value back whatever the load does.
    const QString savedName = Language_Name;
    // Load_Language takes no argument: the language to load is passed to it through the shared
    // name.
    Language_Name = newName;
    try {
        Load_Language();
    } catch (...) {
        // The file could not be read: reload the language in use, whose texts
        // the windows still show, and let the error be shown.
        Language_In_Use = previousInUse;
        Language_Name = previousInUse;
        // A failure of the reload is swallowed, so that the throw below still passes on the first
        // error, the one about the file the user chose.
        try {
            Load_Language();
        } catch (...) {
        }
        Language_Name = savedName;
        throw;
    }
    // Done before OnChangeLanguage runs, so whoever handles it finds the new texts loaded but the
    // old name in Language_Name.
    Language_Name = savedName;

    if (OnChangeLanguage)
        OnChangeLanguage();
    // Written again after the callback, because a re-labelling that reaches Set_Lang of this form
    // leaves the caption without the language name.
    L_Sel_Lang->SetCaption(Lang_Text(42) + Language_In_Use);
}

void TFSoftOptions::Update_CheckBox()
{
    // This has to come first, as the next line reads the enabled state back. CB_Update keeps its
    // check mark while disabled, so the button needs both tests: with the connection off and the
    // update box still checked, it stays disabled.
    CB_Update->SetEnabled(CB_En_Con->Checked());
    Btn_Check_Update->SetEnabled(CB_Update->Enabled() && CB_Update->Checked());
}

void TFSoftOptions::CB_En_ConClick(TObject *)
{
    Update_CheckBox();
}

void TFSoftOptions::Btn_Check_UpdateClick(TObject *)
{
    // The request may wait for its time-out: it runs beside the windows and
    // the answer shows when it comes. The button waits for it.
    Btn_Check_Update->SetEnabled(false);
    // The first function captures nothing and only returns the answer of Check_Version; every
    // control is touched in the second one, which receives that answer.
    Run_In_Background(
        Handle(), [] { return Check_Version(); },
        [this](bool newer) {
            if (newer)
                LL_Check_Update->SetCaption(Download_Link_Caption(52));
            else
                LL_Check_Update->SetCaption(Lang_Text(53));
            LL_Check_Update->SetVisible(true);
            // The boxes may have been changed during the wait, so the state is worked out from
            // them instead of simply switching the button on.
            Btn_Check_Update->SetEnabled(CB_Update->Enabled() && CB_Update->Checked());
        });
}

void TFSoftOptions::LL_Check_UpdateLinkClick(TObject *, const QString &Link, TSysLinkType)
{
    // A missing browser is not reported.
    UrlOpener().Open(QUrl(Link));
}

void TFSoftOptions::Btn_OKClick(TObject *)
{
    // From here on the language chosen in this showing is the program's language; without a switch
    // this writes back the name taken in FormShow.
    Language_Name = Language_In_Use;
    enable_internet = CB_En_Con->Checked();
    enable_update = CB_Update->Checked();
    // The timer needs both settings. With the connection off and the update box checked,
    // enable_update stays true for later, but the timer is told false.
    if (OnSetUpdateTimer)
        OnSetUpdateTimer(enable_internet && enable_update);
    enable_jump_field_tables = CB_Soft_Set_Jump_Table->Checked();
    Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->Checked();
    // The button has no modal result of its own, so this is what closes the dialog, once all the
    // settings are stored.
    SetModalResult(mrOk);
}
