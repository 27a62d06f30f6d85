/*
 * Names a new project or a new template file in one dialog, with Type_Form choosing between the
 * two. The caller sets Type_Form before showing the form; FormShow then applies the matching texts
 * and empties the edit. Enter in the edit and a click on OK both end in Btn_OKClick, which hands
 * the name to the project store. Only a name the store accepts closes the dialog with mrOk, and in
 * template mode Template_Name is then there for the caller to read.
 */
#include "shell/new_project_form.h"

#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/store/project_store.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/set_lang_trace.h"

TFormOnDemand<TFNew_Project> FNew_Project;

namespace {
constexpr int Client_Width = 331;
constexpr int Client_Height = 162;
} // namespace

TFNew_Project::TFNew_Project(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FNew_Project"));
    Style_Dialog(this, Client_Width, Client_Height);

    const TTitleBand band = Make_Title_Band(this, Client_Width);
    P_Title = band.Panel;
    L_SW_Code = band.L_SW_Code;
    L_SW_Desc = band.L_SW_Desc;

    Label1 = Make_Label(this, this, QStringLiteral("Label1"), 16, 78);

    E_New_Proj = new TEdit(this);
    E_New_Proj->SetName(QStringLiteral("E_New_Proj"));
    E_New_Proj->Clear();
    E_New_Proj->SetParent(this);
    E_New_Proj->SetBounds(16, 95, 299, 21);
    E_New_Proj->OnKeyPress = [this](TObject *sender, QChar &key) { E_New_ProjKeyPress(sender, key); };

    Btn_OK = new TPbButton(this);
    Btn_OK->SetName(QStringLiteral("Btn_OK"));
    Btn_OK->SetParent(this);
    Btn_OK->SetBounds(152, 127, 75, 25);
    // OK carries no modal result of its own, unlike Cancel: the handler must be able to refuse a
    // name and keep the dialog open.
    Btn_OK->OnClick = [this](TObject *sender) { Btn_OKClick(sender); };

    Btn_Cancel = new TPbButton(this);
    Btn_Cancel->SetName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->SetParent(this);
    Btn_Cancel->SetBounds(240, 127, 75, 25);
    Btn_Cancel->SetModalResult(mrCancel);
    Btn_Cancel->SetCancel(true);

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
}

TFNew_Project::~TFNew_Project()
{
    // Clears the shared reference only when it still points to this instance, so destroying
    // another instance leaves it alone.
    if (FNew_Project == this)
        FNew_Project = nullptr;
}

void TFNew_Project::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(Client_Width);
    SetClientHeight(Client_Height);
    Type_Form = 0;
    Set_Lang();
}

void TFNew_Project::FormShow(TObject *)
{
    // The texts follow the mode the caller chose.
    Set_Lang();
    E_New_Proj->Clear();
    if (E_New_Proj->CanFocus())
        E_New_Proj->SetFocus();
}

void TFNew_Project::Set_Lang()
{
    Trace_Set_Lang("TFNew_Project");
    // Each mode has five consecutive texts in the same order: caption, description, label, OK,
    // Cancel. In mode 1 the OK text is 1600 + 3 = 1603, in any other mode 25 + 3 = 28.
    const int first = Type_Form == 1 ? 1600 : 25;
    SetCaption(Lang_Text(first));
    L_SW_Desc->SetCaption(Lang_Text(first + 1));
    Label1->SetCaption(Lang_Text(first + 2));
    Btn_OK->SetCaption(Lang_Text(first + 3));
    Btn_Cancel->SetCaption(Lang_Text(first + 4));
}

void TFNew_Project::Btn_OKClick(TObject *)
{
    // The checks and the folder work live in the project store; any refusal
    // comes back as the text to show, and the dialog stays open.
    std::optional<int> error;
    if (Type_Form == 1)
        error = Check_New_Template_Name(E_New_Proj->Text(), Template_Name);
    else
        error = Create_New_Project(E_New_Proj->Text());
    if (error) {
        Show_Error(Lang_Text(*error));
        return;
    }
    SetModalResult(mrOk);
}

void TFNew_Project::E_New_ProjKeyPress(TObject *sender, QChar &key)
{
    if (key == QChar(13)) {
        // Zeroing the character consumes the Enter before OK runs, so the edit does not handle it
        // as input.
        key = QChar(0);
        Btn_OKClick(sender);
    }
}
