/*
 * Lets the user edit the list of M-Bus devices of a project in a modal window and saves it when OK
 * is pressed. Each showing loads the templates and the device file into Devices_List, and the two
 * grids and the input fields are then drawn from that list. Add, Modify and Delete change the list
 * in memory and redraw; the files are written in Btn_OKClick after the checks pass. The selected
 * row of the device grid links the parts: row r stands for list entry r - 1. Is_Change records
 * unsaved edits and decides whether cancelling asks first.
 */
#include "mbus/editor/conf_mbus_form.h"

#include "app/header_fit.h"
#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/loom_string_grid.h"
#include "mbus/editor/template_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/stdctrls.h"

#include <QFileInfo>

// The shared pointer to the window; the destructor resets it so that it does not outlive the
// object.
TFormOnDemand<TFConf_BAC_MBus_Quendari> FConf_BAC_MBus_Quendari;

namespace {

TLabel *Label_At(TComponent *owner, TWinControl *parent, const QString &name, int left, int top)
{
    auto *label = Make_Control<TLabel>(owner, parent, name);
    label->SetLeft(left);
    label->SetTop(top);
    // Captions start empty. Most are filled by Set_Lang, so a new label needs a line there as
    // well.
    label->SetCaption(QString());
    return label;
}

} // namespace

TFConf_BAC_MBus_Quendari::TFConf_BAC_MBus_Quendari(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FConf_BAC_MBus_Quendari"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);
    // The controls must exist before the handlers can run, because FormCreate and FormShow use
    // them without testing the pointers.
    Build_Controls();
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Cancel, Escape and the close box drop the devices added since the
    // window was shown: asked first, as the M-Bus network editor does, so an
    // Escape meant for a field cannot take them away unseen.
    OnCloseQuery = [this](TObject *, bool &canClose) {
        // OK closes with mrOk and passes without a question, as its changes have been saved by
        // then.
        if (ModalResult() == mrCancel)
            canClose = May_Discard_Changes();
    };
}

TFConf_BAC_MBus_Quendari::~TFConf_BAC_MBus_Quendari()
{
    // Cleared just when it still refers to this object, so destroying one window does not wipe the
    // pointer to another.
    if (FConf_BAC_MBus_Quendari == this)
        FConf_BAC_MBus_Quendari = nullptr;
}

void TFConf_BAC_MBus_Quendari::Build_Controls()
{
    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetCaption(QString());
    P_Title->SetHeight(69);
    P_Title->SetAlign(alTop);
    L_SW_Code = Label_At(this, P_Title, QStringLiteral("L_SW_Code"), 16, 6);
    L_SW_Code->Font()->SetSize(24);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Label_At(this, P_Title, QStringLiteral("L_SW_Desc"), 18, 48);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);
    L_MBus_NumByte = Label_At(this, P_Title, QStringLiteral("L_MBus_NumByte"), 700, 48);
    L_MBus_NumByte->SetCaption(QStringLiteral("Bytes Used : 0"));
    L_Select_Conv = Label_At(this, P_Title, QStringLiteral("L_Select_Conv"), 700, 8);
    CB_Select_Conv = Make_Control<TComboBox>(this, P_Title, QStringLiteral("CB_Select_Conv"), 810, 6, 200, 21);
    CB_Select_Conv->SetStyle(csDropDownList);
    // Choosing another converter variant is part of the saved configuration, so it counts as an
    // unsaved change like an edited device.
    CB_Select_Conv->OnChange = [this](TObject *) { Is_Change = true; };

    // ---- the device fields
    constexpr int lx = 10, fx = 130, fw = 150;
    // Running position of the left column. Every later offset builds on it, so inserting a row
    // moves all controls below it down.
    int top = 78;
    L_Title_Node = Label_At(this, this, QStringLiteral("L_Title_Node"), lx, top);
    L_Title_Node->Font()->SetStyle({fsBold});
    // Moves down 26 pixels, then places the field there and its label 3 pixels lower to line up
    // with the text. The label pointer is taken by reference so that the member itself is set.
    // From the start value 78 the first field lands at 104 with its label at 107, and the next
    // field at 130.
    auto row = [&](TLabel *&label, const char *labelName, TControl *field) {
        top += 26;
        label = Label_At(this, this, QLatin1String(labelName), lx, top + 3);
        field->SetBounds(fx, top, fw, 21);
    };
    CB_Sel_Template = Make_Control<TComboBox>(this, this, QStringLiteral("CB_Sel_Template"));
    CB_Sel_Template->SetStyle(csDropDownList);
    row(L_Sel_Template, "L_Sel_Template", CB_Sel_Template);
    E_Desc = Make_Control<TEdit>(this, this, QStringLiteral("E_Desc"));
    row(L_Desc, "L_Desc", E_Desc);
    CB_ID_Type = Make_Control<TComboBox>(this, this, QStringLiteral("CB_ID_Type"));
    CB_ID_Type->SetStyle(csDropDownList);
    // The order matters: index 0 is Primary and 1 is Secondary, and Device_From_Fields stores that
    // same number as the ID type.
    CB_ID_Type->Items()->Add(QStringLiteral("Primary"));
    CB_ID_Type->Items()->Add(QStringLiteral("Secondary"));
    CB_ID_Type->SetItemIndex(0);
    row(L_ID_Type, "L_ID_Type", CB_ID_Type);
    E_MBus_ID = Make_Control<TEdit>(this, this, QStringLiteral("E_MBus_ID"));
    row(L_MBus_ID, "L_MBus_ID", E_MBus_ID);
    top += 26;
    CB_NodeState = Make_Control<TCheckBox>(this, this, QStringLiteral("CB_NodeState"), lx, top, 260, 17);
    top += 24;
    CB_IdeNumber = Make_Control<TCheckBox>(this, this, QStringLiteral("CB_IdeNumber"), lx, top, 260, 17);
    E_MSB = Make_Control<TEdit>(this, this, QStringLiteral("E_MSB"));
    row(L_MSB, "L_MSB", E_MSB);
    E_SST = Make_Control<TEdit>(this, this, QStringLiteral("E_SST"));
    row(L_SST, "L_SST", E_SST);
    E_ThirdField = Make_Control<TEdit>(this, this, QStringLiteral("E_ThirdField"));
    row(L_ThirdField, "L_ThirdField", E_ThirdField);
    top += 36;
    Btn_Add = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Add"), lx, top, 86, 28);
    Btn_Add->OnClick = [this](TObject *s) { Btn_AddClick(s); };
    Btn_Modify = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Modify"), lx + 94, top, 86, 28);
    Btn_Modify->OnClick = [this](TObject *s) { Btn_ModifyClick(s); };
    Btn_Delete = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Delete"), lx + 188, top, 86, 28);
    Btn_Delete->OnClick = [this](TObject *s) { Btn_DeleteClick(s); };
    top += 40;
    PbButton1 = Make_Control<TPbButton>(this, this, QStringLiteral("PbButton1"), lx, top, 274, 28);
    PbButton1->SetCaption(QStringLiteral("Template"));
    PbButton1->OnClick = [this](TObject *s) { PbButton1Click(s); };

    // ---- the two tables
    L_List_Devices = Label_At(this, this, QStringLiteral("L_List_Devices"), 300, 78);
    ACG1 = Make_Control<TLoomStringGrid>(this, this, QStringLiteral("ACG1"), 300, 96, 716, 190);
    ACG1->SetColCount(9);
    // One header row and one data row, the smallest size Update_List_Devices ever sets, so row 1
    // exists even with no devices.
    ACG1->SetRowCount(2);
    ACG1->SetFixedCols(0);
    ACG1->SetFixedRows(1);
    ACG1->SetOptions(ACG1->Options() + goRowSelect);
    ACG1->OnClick = [this](TObject *s) { ACG1Click(s); };
    // A click on a device fills its fields: the keyboard goes to the first of
    // them, where typed changes belong. The arrow keys walk the list and
    // leave the keyboard there.
    ACG1->OnMouseUp = [this](TObject *, TMouseButton button, TShiftState, int X, int Y) {
        int col = -1, row = -1;
        ACG1->MouseToCell(X, Y, col, row);
        // The clicked row must be the selected one. A click on the header gives row 0, which is
        // not a device, and with an empty list Selected_Device is already negative; in both cases
        // the focus stays put.
        if (button == mbLeft && Selected_Device() >= 0 && row == ACG1->Row())
            Focus_First_Field();
    };
    L_List_Vars = Label_At(this, this, QStringLiteral("L_List_Vars"), 300, 292);
    ACG2 = Make_Control<TLoomStringGrid>(this, this, QStringLiteral("ACG2"), 300, 310, 716, 186);
    ACG2->SetColCount(10);
    ACG2->SetRowCount(2);
    // The fixed first column shows the running number that Update_Vars_List writes, starting at 1.
    ACG2->SetFixedCols(1);
    ACG2->SetFixedRows(1);

    Btn_OK = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_OK"), 770, 504, 120, 30);
    Btn_OK->OnClick = [this](TObject *s) { Btn_OKClick(s); };
    Btn_Cancel = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_Cancel"), 896, 504, 120, 30);
    Btn_Cancel->SetCancel(true);
    // Needs no click handler: the modal result ends the window, and the close query then asks
    // about unsaved changes.
    Btn_Cancel->SetModalResult(mrCancel);
}

void TFConf_BAC_MBus_Quendari::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(1024);
    SetClientHeight(543);
    ACG2->SetColWidths(9, 145);
    // Column 1 is the Y or N of a variable's enable flag. It is hidden from the user, yet
    // Update_Vars_List goes on filling it so the column numbers stay in step with the header
    // texts.
    ACG2->HideColumn(1);
    CB_Select_Conv->Items()->Clear();
    // The position in this box is what gets saved as the variant, so the order of the returned
    // names is part of the meaning of the file.
    for (const QString &v : Converter_Variants(Converter_Type))
        CB_Select_Conv->Items()->Add(v);
    CB_Select_Conv->SetItemIndex(0);
    // The PROFINET and Modbus TCP editions show the bytes used (only PROFINET counts them).
    L_MBus_NumByte->SetVisible(Converter_Type == converter::MBus_PROFINET
                               || Converter_Type == converter::MBus_Modbus_TCP);
    Set_Lang();
}

void TFConf_BAC_MBus_Quendari::Set_Lang()
{
    // The PROFINET edition has its own window title and description; the other texts are common to
    // all editions.
    const bool profinet = Converter_Type == converter::MBus_PROFINET;
    SetCaption(Lang_Text(profinet ? 1929 : 1155));
    L_SW_Desc->SetCaption(Lang_Text(profinet ? 1930 : 1156));
    L_Title_Node->SetCaption(Lang_Text(1157));
    L_Sel_Template->SetCaption(Lang_Text(1158));
    L_Desc->SetCaption(Lang_Text(1159));
    L_ID_Type->SetCaption(Lang_Text(1160));
    L_MBus_ID->SetCaption(Lang_Text(1161));
    CB_NodeState->SetCaption(Lang_Text(1162));
    CB_IdeNumber->SetCaption(Lang_Text(1163));
    L_MSB->SetCaption(Lang_Text(1164));
    L_SST->SetCaption(Lang_Text(1165));
    L_ThirdField->SetCaption(Lang_Text(1166));
    L_List_Devices->SetCaption(Lang_Text(1167));
    // The header texts have consecutive numbers, so column c uses 1168 + c: column 0 takes 1168
    // and column 8 takes 1176. The variable table below does the same from 1187 to 1196.
    for (int c = 0; c < 9; ++c)
        ACG1->SetCells(c, 0, Lang_Text(1168 + c));
    L_List_Vars->SetCaption(Lang_Text(1186));
    for (int c = 0; c < 10; ++c)
        ACG2->SetCells(c, 0, Lang_Text(1187 + c));
    // Has to follow the loops above, since the fitting works on the header texts they put in
    // place.
    Fit_Column_Headers(ACG1);
    Fit_Column_Headers(ACG2);
    Btn_Add->SetCaption(Lang_Text(1210));
    Btn_Modify->SetCaption(Lang_Text(1211));
    Btn_Delete->SetCaption(Lang_Text(1212));
    Btn_OK->SetCaption(Lang_Text(1213));
    Btn_Cancel->SetCaption(Lang_Text(1214));
    L_Select_Conv->SetCaption(Lang_Text(1279));
}

void TFConf_BAC_MBus_Quendari::FormShow(TObject *)
{
    // Loaded before the fields are filled, because Update_Data_Node looks up a device's template
    // in this list.
    List_Template = Load_Template(Template_Folder);
    CB_Sel_Template->Items()->Clear();
    for (const QString &t : List_Template)
        CB_Sel_Template->Items()->Add(t);
    CB_Sel_Template->SetItemIndex(List_Template.isEmpty() ? -1 : 0);
    // Without templates the box is empty and disabled, and Focus_First_Field then goes to the
    // description instead.
    CB_Sel_Template->SetEnabled(!List_Template.isEmpty());

    // Emptied before loading, so that a failed read shows no devices rather than those of the
    // previous showing.
    Devices_List.clear();
    Load_Error.clear();
    try {
        const TMBus_Configuration config = Load_Configuration(MBus_Custom_RV_File, Template_Folder);
        Devices_List = config.Devices;
        // Without a device file the box keeps its present choice. With one, a stored variant
        // outside 0 to 4 falls back to the first entry.
        if (QFileInfo::exists(MBus_Custom_RV_File))
            CB_Select_Conv->SetItemIndex(config.Variant >= 0 && config.Variant < 5 ? config.Variant : 0);
    } catch (const Exception &e) {
        // Kept beyond the message, because Btn_OKClick must know that the file on disk holds
        // something the user has not seen.
        Load_Error = e.Message();
        Show_Error(Load_Error);
    }
    if (Converter_Type == converter::MBus_PROFINET) {
        try {
            PROFINET_Bytes = Load_Num_Byte_ParGen(ParGen_File);
        } catch (const Exception &e) {
            // Puts the counts back to their defaults after a failed read, so that values from an
            // earlier showing do not serve as the limit in Btn_OKClick.
            PROFINET_Bytes = TPROFINET_Bytes();
            Show_Error(e.Message());
        }
        Update_NumBytes_Used();
    }
    // Selects the first device before the three updates, which all depend on the selected row
    // directly or through Selected_Device.
    ACG1->SetRow(1);
    Update_Data_Node();
    Update_List_Devices();
    Update_Vars_List();
    // Reset after the boxes and fields have been filled, so that setting their first values does
    // not count as an edit by the user.
    Is_Change = false;
    // Every showing, not only the first: the last one ended on a button
    // (Cancel or OK), which would take the first typed key or Enter.
    Focus_First_Field();
}

void TFConf_BAC_MBus_Quendari::Focus_First_Field()
{
    TWinControl *first = CB_Sel_Template->CanFocus() ? static_cast<TWinControl *>(CB_Sel_Template) : E_Desc;
    SetActiveControl(first);
}

bool TFConf_BAC_MBus_Quendari::May_Discard_Changes()
{
    // The question is asked just when something has changed; otherwise the short circuit returns
    // true with no message.
    return !Is_Change
           || MessageBoxes().Show(Lang_Text(350), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo)
                  == mrYes;
}

int TFConf_BAC_MBus_Quendari::Selected_Device() const
{
    const int row = ACG1->Row();
    // Turns the grid row into a list index. With three devices, row 3 gives 2. With an empty list
    // the blank row 1 is still selected, but 1 is greater than the size 0, so the result is -1.
    return row >= 1 && row <= int(Devices_List.size()) ? row - 1 : -1;
}

void TFConf_BAC_MBus_Quendari::Update_NumBytes_Used()
{
    L_MBus_NumByte->SetCaption(QStringLiteral("Bytes Used : ") + QString::number(Used_Bytes(Devices_List)));
}

void TFConf_BAC_MBus_Quendari::Update_Data_Node()
{
    const int selected = Selected_Device();
    if (selected < 0) {
        // With no device selected the fields are given starting values for a new entry: the first
        // template, a primary address of 1 and 1 in the three numeric fields.
        CB_Sel_Template->SetItemIndex(List_Template.isEmpty() ? -1 : 0);
        E_Desc->SetText(QString());
        CB_ID_Type->SetItemIndex(0);
        E_MBus_ID->SetText(QStringLiteral("1"));
        CB_NodeState->SetChecked(false);
        CB_IdeNumber->SetChecked(false);
        E_MSB->SetText(QStringLiteral("1"));
        E_SST->SetText(QStringLiteral("1"));
        E_ThirdField->SetText(QStringLiteral("1"));
        return;
    }
    const TDevice_RV &d = Devices_List[size_t(selected)];
    if (!List_Template.contains(d.Template_File))
        return;
    CB_Sel_Template->SetItemIndex(int(List_Template.indexOf(d.Template_File)));
    E_Desc->SetText(d.Description);
    // A stored type other than 1 is shown as Primary, the same reading that Update_List_Devices
    // uses for its column.
    CB_ID_Type->SetItemIndex(d.ID_Type == 1 ? 1 : 0);
    E_MBus_ID->SetText(d.ID_MBus);
    CB_NodeState->SetChecked(d.Node_State);
    CB_IdeNumber->SetChecked(d.Ide_Number);
    E_MSB->SetText(d.MSB);
    E_SST->SetText(d.SST);
    E_ThirdField->SetText(d.Third_Field);
}

void TFConf_BAC_MBus_Quendari::Update_List_Devices()
{
    const auto yn = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
    // One row per device plus the header, but never fewer than two: an empty list and a single
    // device both give 2, three devices give 4.
    ACG1->SetRowCount(std::max<int>(2, int(Devices_List.size()) + 1));
    // Clears the first data row, which stays on screen when the list has become empty and would
    // otherwise still show the last device.
    for (int c = 0; c < 9; ++c)
        ACG1->SetCells(c, 1, QString());
    if (Devices_List.empty()) {
        // Columns 3 and 4 are the two Y or N flags, so the blank row shows N there and nothing
        // elsewhere.
        ACG1->SetCells(3, 1, QStringLiteral("N"));
        ACG1->SetCells(4, 1, QStringLiteral("N"));
        return;
    }
    for (size_t i = 0; i < Devices_List.size(); ++i) {
        const TDevice_RV &d = Devices_List[i];
        const int r = int(i) + 1;
        ACG1->SetCells(0, r, d.Template_File);
        ACG1->SetCells(1, r, d.ID_Type == 1 ? QStringLiteral("Secondary") : QStringLiteral("Primary"));
        ACG1->SetCells(2, r, d.ID_MBus);
        ACG1->SetCells(3, r, yn(d.Node_State));
        ACG1->SetCells(4, r, yn(d.Ide_Number));
        ACG1->SetCells(5, r, d.MSB);
        ACG1->SetCells(6, r, d.SST);
        ACG1->SetCells(7, r, d.Third_Field);
        ACG1->SetCells(8, r, d.Description);
    }
}

void TFConf_BAC_MBus_Quendari::Update_Vars_List()
{
    const int selected = Selected_Device();
    // Gives the reference below something to refer to when no device is selected. Both choices are
    // existing vectors, so the variable list is not copied.
    const std::vector<TVar_Dev> none;
    const std::vector<TVar_Dev> &vars = selected < 0 ? none : Devices_List[size_t(selected)].Vars_List;
    ACG2->SetRowCount(std::max<int>(2, int(vars.size()) + 1));
    for (int c = 0; c < 10; ++c)
        ACG2->SetCells(c, 1, QString());
    if (vars.empty()) {
        ACG2->SetCells(1, 1, QStringLiteral("N"));
        return;
    }
    for (size_t k = 0; k < vars.size(); ++k) {
        const TVar_Dev &v = vars[k];
        const int r = int(k) + 1;
        // The cells stand in the order of the header texts set by Set_Lang; changing one order
        // means changing the other.
        const QString cells[10] = {QString::number(r), v.Enable ? QStringLiteral("Y") : QStringLiteral("N"),
                                   QString::number(v.Frame_Num), QString::number(v.Position),
                                   QString::number(v.Object_Type), QString::number(v.Post_Ope), v.Frame,
                                   QString::number(v.Units), v.ObjectName, v.Description};
        for (int c = 0; c < 10; ++c)
            ACG2->SetCells(c, r, cells[c]);
    }
}

void TFConf_BAC_MBus_Quendari::ACG1Click(TObject *)
{
    // With no devices the click lands on the blank row, and returning here keeps what the user has
    // already typed for a first device.
    if (Devices_List.empty())
        return;
    Update_Data_Node();
    Update_Vars_List();
}

bool TFConf_BAC_MBus_Quendari::Controllo_dati()
{
    // The check answers 0 when the values are accepted, otherwise the number of the language text
    // that explains the refusal. That number goes straight to Lang_Text.
    const int refusal = Controllo_Dati_Device(CB_Sel_Template->Text(), CB_ID_Type->ItemIndex(), E_MBus_ID->Text(),
                                              E_MSB->Text(), E_SST->Text(), E_ThirdField->Text());
    if (refusal != 0)
        Show_Error(Lang_Text(refusal));
    return refusal == 0;
}

TDevice_RV TFConf_BAC_MBus_Quendari::Device_From_Fields() const
{
    // Carries just what the fields hold. The variable list and the device type are not set here;
    // adding gets them through the template step, modifying copies them from the old entry.
    TDevice_RV d;
    d.Template_File = CB_Sel_Template->Text();
    d.Description = E_Desc->Text();
    d.ID_Type = CB_ID_Type->ItemIndex() == 1 ? 1 : 0;
    d.ID_MBus = E_MBus_ID->Text();
    d.Node_State = CB_NodeState->Checked();
    d.Ide_Number = CB_IdeNumber->Checked();
    d.MSB = E_MSB->Text();
    d.SST = E_SST->Text();
    d.Third_Field = E_ThirdField->Text();
    return d;
}

void TFConf_BAC_MBus_Quendari::Btn_AddClick(TObject *)
{
    if (!Controllo_dati())
        return;
    TDevice_RV d = Device_From_Fields();
    // Runs before the device joins the list, so a template that cannot be read leaves the list and
    // Is_Change as they were.
    Apply_Template(d, Template_Folder);   // raises with the template's name when it cannot be read
    Devices_List.push_back(std::move(d));
    Is_Change = true;
    Update_List_Devices();
    if (Converter_Type == converter::MBus_PROFINET)
        Update_NumBytes_Used();
}

void TFConf_BAC_MBus_Quendari::Btn_ModifyClick(TObject *)
{
    const int selected = Selected_Device();
    if (selected < 0 || !Controllo_dati())
        return;
    TDevice_RV d = Device_From_Fields();
    // The fields do not hold these two, so without copying them the changed device would lose its
    // variables and its type before the template is applied again.
    d.Vars_List = Devices_List[size_t(selected)].Vars_List;
    d.Device_Type = Devices_List[size_t(selected)].Device_Type;
    Reapply_Template(d, Template_Folder);
    // The old entry is replaced as the last step, so an error raised while applying the template
    // leaves the device unchanged.
    Devices_List[size_t(selected)] = std::move(d);
    Is_Change = true;
    Update_List_Devices();
    Update_Vars_List();
    if (Converter_Type == converter::MBus_PROFINET)
        Update_NumBytes_Used();
}

void TFConf_BAC_MBus_Quendari::Btn_DeleteClick(TObject *)
{
    const int selected = Selected_Device();
    if (selected >= 0) {
        // The later devices move up by one. After deleting the second of three, the former third
        // is entry 1 and is shown in row 2.
        Devices_List.erase(Devices_List.begin() + selected);
        Is_Change = true;
    }
    Update_Data_Node();
    Update_List_Devices();
    Update_Vars_List();
    if (Converter_Type == converter::MBus_PROFINET)
        Update_NumBytes_Used();
}

void TFConf_BAC_MBus_Quendari::Btn_OKClick(TObject *)
{
    TMBus_Configuration config;
    config.Variant = CB_Select_Conv->ItemIndex();
    config.Devices = Devices_List;
    // Checked before anything is written. A refusal returns without setting a modal result, so the
    // window stays open with the list intact.
    const QString refusal = Check_Configuration(config, Converter_Type, PROFINET_Bytes.Num_Byte_Max);
    if (!refusal.isEmpty()) {
        Show_Error(refusal);
        return;
    }
    // The earlier read failed, so saving would replace a file whose devices were never shown. Any
    // answer but Yes leaves the file alone and the window open. Both texts are passed to one arg
    // call, so a percent sign in the path is not taken for the second marker.
    if (!Load_Error.isEmpty()
        && MessageBoxes().Show(QStringLiteral("The device file \"%1\" could not be read:\n%2\n\nReplace it with the "
                                              "devices shown here?")
                                   .arg(MBus_Custom_RV_File, Load_Error),
                               QStringLiteral("Confirm"), TMsgIcon::Warning, TMsgButtons::YesNo)
               != mrYes)
        return;
    // The modal result is set after both files have been written, so an error raised by either
    // save keeps the window open with the edits still in memory.
    Save_Configuration(MBus_Custom_RV_File, config);
    // The file now holds the saved list, so a further OK after a failed second save does not ask
    // about replacing it again.
    Load_Error.clear();
    // This edition alone keeps the byte counts in the second file, computed from the same list
    // that has just been saved.
    if (Converter_Type == converter::MBus_PROFINET)
        Save_Num_Byte_ParGen(ParGen_File, PROFINET_Bytes, Used_Bytes(Devices_List));
    SetModalResult(mrOk);
}

void TFConf_BAC_MBus_Quendari::PbButton1Click(TObject *)
{
    if (FTemplate_Creation)
        FTemplate_Creation->ShowModal();
}
