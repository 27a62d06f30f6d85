/*
 * Lets the user pick one of the existing project folders and leaves the choice in Name_Conf. Each
 * showing reads the folders again into Conf_List and fills the list box in the same order, so a
 * row number is also an index into Conf_List. Name_Conf follows the selection from FormShow and
 * ListBox1Click on, which lets the OK button close the form without a handler. Enter and a double
 * click take the selected row themselves and then close with mrOk.
 */
#include "shell/open_conf_form.h"

#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/store/project_store.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/set_lang_trace.h"

TFormOnDemand<TFOpenConf> FOpenConf;

namespace {
constexpr int Open_Conf_Client_Width = 377;
constexpr int Open_Conf_Client_Height = 351;
} // namespace

TFOpenConf::TFOpenConf(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FOpenConf"));
    Style_Dialog(this, Open_Conf_Client_Width, Open_Conf_Client_Height);

    const TTitleBand band = Make_Title_Band(this, Open_Conf_Client_Width);
    P_Title = band.Panel;
    L_SW_Code = band.L_SW_Code;
    L_SW_Desc = band.L_SW_Desc;

    Label1 = Make_Label(this, this, QStringLiteral("Label1"), 16, 78);

    ListBox1 = new TListBox(this);
    ListBox1->SetName(QStringLiteral("ListBox1"));
    ListBox1->SetParent(this);
    ListBox1->SetBounds(16, 95, 345, 210);
    ListBox1->OnClick = [this](TObject *sender) { ListBox1Click(sender); };
    // Enter on a project of the list, or a double click on it, opens it as
    // OK does.
    auto open = [this] {
        const int index = ListBox1->ItemIndex();
        // With no row selected the index is negative and the dialog stays open; the upper bound
        // keeps the lookup inside Conf_List.
        if (index < 0 || index >= Conf_List.size())
            return;
        Name_Conf = Conf_List.at(index);
        SetModalResult(mrOk);
    };
    ListBox1->OnKeyDown = [open](TObject *, WORD &key, TShiftState shift) {
        if (key == VK_RETURN && shift.Empty()) {
            // Consumes the key before the dialog closes. Enter together with Shift, Ctrl or Alt is
            // left alone.
            key = 0;
            open();
        }
    };
    ListBox1->OnDblClick = [open](TObject *) { open(); };

    Btn_OK = new TPbButton(this);
    Btn_OK->SetName(QStringLiteral("Btn_OK"));
    Btn_OK->SetParent(this);
    Btn_OK->SetBounds(198, 316, 75, 25);
    // Closes directly with mrOk and reads nothing from the list, so it relies on Name_Conf having
    // been kept up to date by FormShow and ListBox1Click.
    Btn_OK->SetModalResult(mrOk);

    Btn_Cancel = new TPbButton(this);
    Btn_Cancel->SetName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->SetParent(this);
    Btn_Cancel->SetBounds(286, 316, 75, 25);
    Btn_Cancel->SetModalResult(mrCancel);
    Btn_Cancel->SetCancel(true);

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
}

TFOpenConf::~TFOpenConf()
{
    if (FOpenConf == this)
        FOpenConf = nullptr;
}

void TFOpenConf::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    Set_Lang();
}

void TFOpenConf::Set_Lang()
{
    Trace_Set_Lang("TFOpenConf");
    SetCaption(Lang_Text(33));
    L_SW_Desc->SetCaption(Lang_Text(34));
    Label1->SetCaption(Lang_Text(35));
    Btn_OK->SetCaption(Lang_Text(36));
    Btn_Cancel->SetCaption(Lang_Text(37));
}

void TFOpenConf::Load_Existing_Configuration()
{
    // The leading :: picks the project store's function; without it this method would call itself
    // without end.
    Conf_List = ::Load_Existing_Configuration();
}

int TFOpenConf::Search_Open_Conf(const QString &name) const
{
    // The :: is needed here too: inside the class the one-argument method hides the store's
    // two-argument function.
    return ::Search_Open_Conf(Conf_List, name);
}

void TFOpenConf::FormShow(TObject *)
{
    Load_Existing_Configuration();
    ListBox1->Items()->Clear();
    for (const QString &name : Conf_List)
        ListBox1->Items()->Add(name);

    // The open project when it is listed, else the first entry; with an empty
    // list Name_Conf keeps what it held.
    const int index = Open_Conf_Preselect(Conf_List);
    if (index >= 0) {
        ListBox1->SetItemIndex(index);
        // Name_Conf is set here directly, so that OK works on the preselected row without a click
        // on it.
        Name_Conf = Conf_List.at(index);
    }
}

void TFOpenConf::ListBox1Click(TObject *)
{
    const int index = ListBox1->ItemIndex();
    if (index >= 0 && index < Conf_List.size())
        Name_Conf = Conf_List.at(index);
}
