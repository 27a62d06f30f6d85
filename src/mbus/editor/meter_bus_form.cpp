/*
 * Runs the dialog in which the M-Bus network is edited, with a tree of nodes and variables on the
 * left and two pages of fields on the right. Nodi_List is the data and the tree is its picture:
 * child i of NODE_ORIG stands for Nodi_List[i], and its child j for Var_List[j], so both must
 * change together. FormShow loads the file; a selection passes through Take_Selection, which sets
 * the indexes, and Aggiorna_Label, which fills the fields. The add buttons check the fields, build
 * a node or variable and store it. Edits reach the file with PbButton2Click, whereas an import
 * replaces the file at once.
 */
#include "mbus/editor/meter_bus_form.h"

#include "app/converter_types.h"
#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "mbus/editor/mbus_lists.h"
#include "mbus/editor/new_id_node_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"
#include "platform/xml/xml_document.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFile>
#include <QScreen>
#include <QStyle>

TFormOnDemand<TFMeter_Bus> FMeter_Bus;
// Hook for choosing an engineering unit: it receives the current text, may change it, and answers
// whether to take it. While it is empty, the double-click and the "..." button do nothing.
std::function<bool(QString &unit)> TFMeter_Bus::Eng_Unit_Picker;

namespace {

// Distance between the tops of two rows; fields are 21 high, which leaves 3 pixels between them.
constexpr int Row_Pitch = 24;
constexpr int Label_X = 10;
// Fields start at 230 and end at 440, since 230 + 210 = 440.
constexpr int Field_X = 230;
constexpr int Field_W = 210;

// Left without caption and row position: Set_Lang or the caller supplies the text, Stack the top.
TLabel *Make_Label(TComponent *owner, TWinControl *parent, const QString &name, int left = Label_X)
{
    auto *label = Make_Control<TLabel>(owner, parent, name);
    label->SetLeft(left);
    label->SetCaption(QString());
    return label;
}

TEdit *Make_Edit(TComponent *owner, TWinControl *parent, const QString &name, int left = Field_X, int width = Field_W)
{
    return Make_Control<TEdit>(owner, parent, name, left, 0, width, 21);
}

// The first item is selected before the callers attach their handlers, so building the form does
// not run them.
TComboBox *Make_List(TComponent *owner, TWinControl *parent, const QString &name, const QStringList &items,
                     int left = Field_X, int width = Field_W)
{
    auto *combo = Make_Control<TComboBox>(owner, parent, name, left, 0, width, 21);
    combo->SetStyle(csDropDownList);
    for (const QString &item : items)
        combo->Items()->Add(item);
    combo->SetItemIndex(0);
    return combo;
}

// The default width is 230 - 10 - 4 = 216, which ends the box 4 pixels before the field column, so
// a row can hold a check box and a field.
TCheckBox *Make_Check(TComponent *owner, TWinControl *parent, const QString &name, int left = Label_X,
                      int width = Field_X - Label_X - 4)
{
    return Make_Control<TCheckBox>(owner, parent, name, left, 0, width, 17);
}

// Places the rows one under the other from `top`; every control of a row
// gets the row's top. Answers the top of the next row.
int Stack(const std::vector<std::vector<TControl *>> &rows, int top)
{
    // Three rows from top 10 stand at 10, 34 and 58, and the answer is 82. An empty list answers
    // `top` unchanged.
    for (const auto &row : rows) {
        for (TControl *c : row) {
            // Labels go 3 pixels lower than the fields of their row, towards the middle of the
            // field's height.
            c->SetTop(dynamic_cast<TLabel *>(c) ? top + 3 : top);
            // Placing a control also shows it, so layouts hide what they do not use and rely on
            // this line for the rest.
            c->SetVisible(true);
        }
        top += Row_Pitch;
    }
    return top;
}

void Hide_All(const std::vector<TControl *> &controls)
{
    for (TControl *c : controls)
        c->SetVisible(false);
}

// A value without an item, for instance from a file, shows as no selection instead of being passed
// off as another item.
void Select(TComboBox *combo, int index)
{
    combo->SetItemIndex(index >= 0 && index < combo->Items()->Count() ? index : -1);
}

int Index_Of(const TComboBox *combo)
{
    return combo->ItemIndex();
}

// A drop-down list wide enough for its longest item.
void Select_Width_ComboBox(TComboBox *combo, int extra)
{
    const QFontMetrics metrics(combo->Widget()->font());
    int widest = 0;
    // Each item is measured in the combo box's own font, plus 12 pixels. An item of 300 pixels
    // with an extra of 30 asks for 342.
    for (int i = 0; i < combo->Items()->Count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->Items()->Strings(i)) + 12);
    widest += extra;
    const int scrollBar = combo->Widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A list that already fits in the field keeps its normal width.
    if (combo->Width() - scrollBar >= widest)
        return;
    // With more items than the list shows at once a scroll bar appears and would cover part of the
    // text, so its width is added.
    if (combo->Items()->Count() > combo->DropDownCount())
        widest += scrollBar;
    combo->Widget()->view()->setMinimumWidth(widest);
}

// The list of a combo box about to be drawn moves sideways, keeping its size
// and top, until its right edge meets the combo box's: a list wider than its
// field opens towards the left, inside the window. It stays on the screen.
void Right_Align_List(TComboBox *combo, const TMessage &m)
{
    // Acts on the message sent when the list is about to be drawn and ignores all others. LParam
    // must carry the pointer to the list widget, since it is cast back below.
    if (m.Msg != WM_CTLCOLORLISTBOX || !m.LParam)
        return;
    QWidget *list = reinterpret_cast<QWidget *>(m.LParam);
    const QComboBox *box = combo->Widget();
    const int right = box->mapToGlobal(QPoint(box->width(), 0)).x();
    const QRect shown = list->geometry();
    // Already in place: without this return the list would be moved again for each such message.
    if (shown.x() + shown.width() == right)
        return;
    // With the combo box's right edge at 500 and a list 342 wide, the list starts at 158; a screen
    // whose left edge lies further right wins over that.
    int left = right - shown.width();
    if (const QScreen *screen = box->screen())
        left = std::max(left, screen->availableGeometry().left());
    list->move(left, shown.y());
}

// A wired node's address from its field. Both fields are read for every
// wired node, the one of the kind not chosen too: a node is stored with no
// address the user did not type, so an empty field (or any text that is no
// number) refuses the node with the conversion error, which names the field.
int Node_Address(const QString &text, const TRadioButton *field)
{
    // A valid number returns at once; the rest only prepares an error that tells the user which
    // field to correct.
    int value = 0;
    if (TryStrToInt(text, value))
        return value;
    // The radio button's caption serves as the field name, so the message follows the chosen
    // language; the ampersand that marks a shortcut key is taken out.
    QString name = field->Caption();
    name.remove(QLatin1Char('&'));
    try {
        // The text has already failed the test above, so this call is made for the exception whose
        // message is extended.
        return StrToInt(text);
    } catch (const EConvertError &e) {
        throw EConvertError(name.trimmed() + QStringLiteral(": ") + e.Message());
    }
}

} // namespace

// The controls are built before the events are attached, because FormCreate and FormShow use them.
TFMeter_Bus::TFMeter_Bus(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FMeter_Bus"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetSize(8);
    Build_Controls();
    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
    // Escape and the close box end the dialog as Cancel does, and ask as it
    // does: a closed window must not take typed work with it unasked.
    OnCloseQuery = [this](TObject *, bool &canClose) {
        // PbButton4Click has already asked when Discard_Confirmed is set, so the question comes
        // once. Closing with mrOk skips it altogether.
        if (ModalResult() == mrCancel && !Discard_Confirmed)
            canClose = May_Discard_Changes();
        // Cleared after each attempt to close, so that one confirmed discard does not silence the
        // question the next time the form is used.
        Discard_Confirmed = false;
    };
}

TFMeter_Bus::~TFMeter_Bus()
{
    // Detached first: items removed while the form is being destroyed could otherwise call TWClick
    // on members already gone.
    if (TW)
        TW->OnChange = nullptr;
    // The global is cleared only if it still refers to this form, so another instance is left
    // alone.
    if (FMeter_Bus == this)
        FMeter_Bus = nullptr;
}

// Creates the controls with the form as owner and connects their events. Most captions come later
// from Set_Lang, and the tops of the page rows from Stack, which is why so many controls are made
// at top 0.
void TFMeter_Bus::Build_Controls()
{
    // ---- title band
    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetCaption(QString());
    P_Title->SetHeight(69);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Label(this, P_Title, QStringLiteral("L_SW_Code"), 16);
    L_SW_Code->SetTop(6);
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    L_SW_Code->Font()->SetSize(24);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(this, P_Title, QStringLiteral("L_SW_Desc"), 18);
    L_SW_Desc->SetTop(48);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    // ---- the tree and its menu
    TW = Make_Control<TTreeView>(this, this, QStringLiteral("TW"), 8, 75, 300, 535);
    // Item texts are derived from the list, so they may change through the fields and not by
    // typing in the tree.
    TW->SetReadOnly(true);
    TW->SetRowSelect(true);
    // Both events lead to TWClick: a change covers the keyboard, and a click on the item already
    // selected refills its fields from the list. Running twice for one click does no harm, as the
    // handler just reads the selection again.
    TW->OnChange = [this](TObject *sender, TTreeNode *) { TWClick(sender); };
    TW->OnClick = [this](TObject *sender) { TWClick(sender); };
    PM_CopyPaste = new TPopupMenu(this);
    PM_CopyPaste->SetName(QStringLiteral("PM_CopyPaste"));
    // Makes one menu entry and binds it to a member function; the caption follows in Set_Lang.
    auto item = [this](const char *name, void (TFMeter_Bus::*handler)(TObject *)) {
        auto *mi = new TMenuItem(this);
        mi->SetName(QLatin1String(name));
        mi->OnClick = [this, handler](TObject *sender) { (this->*handler)(sender); };
        PM_CopyPaste->Items()->Add(mi);
        return mi;
    };
    CopyVariable1 = item("CopyVariable1", &TFMeter_Bus::CopyVariable1Click);
    PasteVariable1 = item("PasteVariable1", &TFMeter_Bus::PasteVariable1Click);
    CopyNode1 = item("CopyNode1", &TFMeter_Bus::CopyNode1Click);
    PasteNode1 = item("PasteNode1", &TFMeter_Bus::PasteNode1Click);
    // Shares its handler's rule: what is deleted depends on the selection, and with no node
    // selected it is the whole network.
    DeleteItems1 = item("DeleteItems1", &TFMeter_Bus::btn_Delete_ItemClick);
    // Nothing has been copied yet; the copy handlers enable these entries, and Load_Network sets
    // them again from what is held.
    PasteVariable1->SetEnabled(false);
    PasteNode1->SetEnabled(false);
    TW->SetPopupMenu(PM_CopyPaste);

    // ---- the two pages
    PageControl1 = Make_Control<TLoomPageControl>(this, this, QStringLiteral("PageControl1"), 316, 75, 510, 535);
    PageControl1->SetTabPosition(tpLeft);
    PageControl1->SetTabStyle(tsDotNet);
    PageControl1->SetMultiLine(true);
    PageControl1->SetDefaultTabColor(TColor(15595512));
    PageControl1->SetActiveColor(clSkyBlue);
    PageControl1->SetTabBackGroundColor(TColor(15595512));
    PageControl1->TabMargin()->SetTopMargin(10);
    PageControl1->TabMargin()->SetRightMargin(20);
    PageControl1->SetTabOverlap(0);
    // The strip takes the keyboard (its arrows turn the pages): its active
    // tab then shows the focus frame, or nothing would show where keys go.
    PageControl1->SetShowFocus(true);
    PageControl1->Font()->SetName(QStringLiteral("Verdana"));
    PageControl1->Font()->SetSize(10);
    PageControl1->ActiveFont()->SetName(QStringLiteral("Verdana"));
    PageControl1->ActiveFont()->SetSize(10);
    PageControl1->ApplyMarginSizes();
    TS_Nodes = new TLoomTabSheet(this);
    TS_Nodes->SetName(QStringLiteral("TS_Nodes"));
    TS_Nodes->SetLoomPageControl(PageControl1);
    TS_Variables = new TLoomTabSheet(this);
    TS_Variables->SetName(QStringLiteral("TS_Variables"));
    TS_Variables->SetLoomPageControl(PageControl1);
    for (TLoomTabSheet *sheet : {TS_Nodes, TS_Variables}) {
        sheet->SetColor(TColor(15595512));
        sheet->SetColorTo(clNone);
        sheet->SetTabColorTo(clNone);
    }

    // ---- Nodes page
    TWinControl *np = TS_Nodes;
    L_SelDev = Make_Label(this, np, QStringLiteral("L_SelDev"));
    L_SelDev->SetCaption(QStringLiteral("Select Device"));
    CB_SelDev = Make_List(this, np, QStringLiteral("CB_SelDev"), mbus_lists::Select_Device());
    CB_SelDev->OnChange = [this](TObject *s) { CB_SelDevChange(s); };
    CB_Enable_Node = Make_Check(this, np, QStringLiteral("CB_Enable_Node"));
    L_Node_Desc = Make_Label(this, np, QStringLiteral("L_Node_Desc"));
    E_New_Node_Desc = Make_Edit(this, np, QStringLiteral("E_New_Node_Desc"));
    L_MBus_Type = Make_Label(this, np, QStringLiteral("L_MBus_Type"));
    L_MBus_Type->SetCaption(QStringLiteral("M-Bus Type"));
    CB_MBus_Type = Make_List(this, np, QStringLiteral("CB_MBus_Type"), mbus_lists::MBus_Type());
    // The item position is the stored MBus_Type, 0 for wireless and 1 for wired, so new nodes
    // start as wired.
    CB_MBus_Type->SetItemIndex(1);
    CB_MBus_Type->OnChange = [this](TObject *s) { CB_MBus_TypeChange(s); };
    RB_ID_Primary = Make_Control<TRadioButton>(this, np, QStringLiteral("RB_ID_Primary"), Label_X, 0, 200, 17);
    E_New_Node_ID_Pri = Make_Edit(this, np, QStringLiteral("E_New_Node_ID_Pri"));
    RB_ID_Secondary = Make_Control<TRadioButton>(this, np, QStringLiteral("RB_ID_Secondary"), Label_X, 0, 200, 17);
    E_New_Node_ID_Sec = Make_Edit(this, np, QStringLiteral("E_New_Node_ID_Sec"));
    RB_ID_Primary->SetChecked(true);
    CB_Node_State = Make_Check(this, np, QStringLiteral("CB_Node_State"));
    CB_NS_VarType = Make_List(this, np, QStringLiteral("CB_NS_VarType"), mbus_lists::NS_Var_Type());
    CB_Ident_Num = Make_Check(this, np, QStringLiteral("CB_Ident_Num"));
    // Kept hidden by Nodes_Move_Elements; the value it would stand for is stored as 0.
    CB_IN_VarType = Make_List(this, np, QStringLiteral("CB_IN_VarType"), mbus_lists::NS_Var_Type());
    L_Swap_IN = Make_Label(this, np, QStringLiteral("L_Swap_IN"));
    CB_Swap_IN = Make_List(this, np, QStringLiteral("CB_Swap_IN"), mbus_lists::Swap_Ident());
    CB_BCDtoINT_IN = Make_Check(this, np, QStringLiteral("CB_BCDtoINT_IN"), Label_X, 400);
    CB_SND_NKE = Make_Check(this, np, QStringLiteral("CB_SND_NKE"));
    CB_Reset_App = Make_Check(this, np, QStringLiteral("CB_Reset_App"));
    L_Var_Type = Make_Label(this, np, QStringLiteral("L_Var_Type"));
    CB_Var_Type = Make_List(this, np, QStringLiteral("CB_Var_Type"), mbus_lists::Var_List_Type());
    L_Cut_After = Make_Label(this, np, QStringLiteral("L_Cut_After"));
    // Made without items: Load_Network fills it each time. Its item position is stored as
    // Cut_After, the number of telegrams minus one.
    CB_Cut_After = Make_List(this, np, QStringLiteral("CB_Cut_After"), {}, Field_X, 80);
    L_Frames = Make_Label(this, np, QStringLiteral("L_Frames"), Field_X + 90);
    btn_Add_Node = Make_Control<TPbButton>(this, np, QStringLiteral("btn_Add_Node"), Field_X, 0, Field_W, 28);
    btn_Add_Node->OnClick = [this](TObject *s) { btn_Add_NodeClick(s); };

    P_wMBus = new TPanel(this);
    P_wMBus->SetName(QStringLiteral("P_wMBus"));
    P_wMBus->SetParent(np);
    P_wMBus->SetBevelOuter(bvNone);
    P_wMBus->SetCaption(QString());
    // Fourteen rows of 24 give a height of 336, matching the rows stacked below.
    // Nodes_Move_Elements uses this height to place the button, so a row added to the panel needs
    // a larger count here.
    P_wMBus->SetBounds(0, 0, 470, 14 * Row_Pitch);
    TWinControl *wp = P_wMBus;
    L_wMBus_ManID = Make_Label(this, wp, QStringLiteral("L_wMBus_ManID"));
    E_wMBus_ManID = Make_Edit(this, wp, QStringLiteral("E_wMBus_ManID"));
    L_wMBus_Add = Make_Label(this, wp, QStringLiteral("L_wMBus_Add"));
    E_wMBus_Add = Make_Edit(this, wp, QStringLiteral("E_wMBus_Add"));
    L_wMBus_Ver = Make_Label(this, wp, QStringLiteral("L_wMBus_Ver"));
    E_wMBus_Ver = Make_Edit(this, wp, QStringLiteral("E_wMBus_Ver"));
    L_wMBus_DevType = Make_Label(this, wp, QStringLiteral("L_wMBus_DevType"));
    E_wMBus_DevType = Make_Edit(this, wp, QStringLiteral("E_wMBus_DevType"));
    CB_wMBus_EnKey = Make_Check(this, wp, QStringLiteral("CB_wMBus_EnKey"));
    for (int k = 0; k < 16; ++k) {
        // Four key fields to a line, 110 pixels apart: k = 5 falls in column 1, with its label at
        // 120 and its field at 144.
        const int left = Label_X + (k % 4) * 110;
        L_wMBus_K[k] = Make_Label(this, wp, QStringLiteral("L_wMBus_K%1").arg(k + 1), left);
        E_wMBus_K[k] = Make_Edit(this, wp, QStringLiteral("E_wMBus_K%1").arg(k + 1), left + 24, 70);
    }
    CB_wMBus_NodeState = Make_Check(this, wp, QStringLiteral("CB_wMBus_NodeState"));
    CB_wMBus_NS_VarType = Make_List(this, wp, QStringLiteral("CB_wMBus_NS_VarType"), mbus_lists::NS_Var_Type());
    CB_wMBus_IdentNum = Make_Check(this, wp, QStringLiteral("CB_wMBus_IdentNum"));
    CB_wMBus_IN_VarType = Make_List(this, wp, QStringLiteral("CB_wMBus_IN_VarType"), mbus_lists::NS_Var_Type());
    CB_wMBus_Conv_BCD = Make_Check(this, wp, QStringLiteral("CB_wMBus_Conv_BCD"), Label_X, 400);
    L_wMBus_Swap_Ident = Make_Label(this, wp, QStringLiteral("L_wMBus_Swap_Ident"));
    CB_wMBus_Swap_Ident = Make_List(this, wp, QStringLiteral("CB_wMBus_Swap_Ident"), mbus_lists::Swap_Ident());
    L_wMBus_VarList = Make_Label(this, wp, QStringLiteral("L_wMBus_VarList"));
    CB_wMBus_VarList = Make_List(this, wp, QStringLiteral("CB_wMBus_VarList"), mbus_lists::Var_List_Type());
    {
        std::vector<std::vector<TControl *>> rows = {
            {L_wMBus_ManID, E_wMBus_ManID}, {L_wMBus_Add, E_wMBus_Add}, {L_wMBus_Ver, E_wMBus_Ver},
            {L_wMBus_DevType, E_wMBus_DevType}, {CB_wMBus_EnKey}};
        for (int r = 0; r < 4; ++r) {
            std::vector<TControl *> row;
            for (int c = 0; c < 4; ++c) {
                // Rebuilds the index from line and column, as the left positions above assume: r =
                // 1 and c = 1 give element 5, the field named E_wMBus_K6.
                row.push_back(L_wMBus_K[r * 4 + c]);
                row.push_back(E_wMBus_K[r * 4 + c]);
            }
            rows.push_back(row);
        }
        rows.push_back({CB_wMBus_NodeState, CB_wMBus_NS_VarType});
        rows.push_back({CB_wMBus_IdentNum});
        rows.push_back({CB_wMBus_Conv_BCD});
        rows.push_back({L_wMBus_Swap_Ident, CB_wMBus_Swap_Ident});
        rows.push_back({L_wMBus_VarList, CB_wMBus_VarList});
        // The rows inside the panel are placed once; later layouts move or hide the panel as a
        // whole.
        Stack(rows, 4);
        // Belongs to no row, so Stack has neither placed nor shown it; it would otherwise lie at
        // the top of the panel.
        CB_wMBus_IN_VarType->SetVisible(false);
    }

    // ---- Variables page
    TWinControl *vp = TS_Variables;
    CB_Var_En = Make_Check(this, vp, QStringLiteral("CB_Var_En"));
    L_Var_Desc = Make_Label(this, vp, QStringLiteral("L_Var_Desc"));
    E_New_Var_Desc = Make_Edit(this, vp, QStringLiteral("E_New_Var_Desc"));
    L_Var_ToD = Make_Label(this, vp, QStringLiteral("L_Var_ToD"));
    CB_Var_ToD = Make_List(this, vp, QStringLiteral("CB_Var_ToD"), mbus_lists::Type_Of_Data());
    CB_Var_ToD->OnChange = [this](TObject *s) { CB_Var_ToDChange(s); };
    CB_Var_ToD->OnClick = [this](TObject *s) { CB_Var_ToDChange(s); };
    // Picking a type also proposes a new BACnet unit, while the two handlers above just switch the
    // VIF text field on or off.
    CB_Var_ToD->OnSelect = [this](TObject *s) { CB_Var_ToDSelect(s); };
    L_VIF_ASCII = Make_Label(this, vp, QStringLiteral("L_VIF_ASCII"));
    E_VIF_ASCII = Make_Edit(this, vp, QStringLiteral("E_VIF_ASCII"));
    L_Var_FF = Make_Label(this, vp, QStringLiteral("L_Var_FF"));
    CB_Var_FF = Make_List(this, vp, QStringLiteral("CB_Var_FF"), mbus_lists::Function_Field());
    L_Var_Dim = Make_Label(this, vp, QStringLiteral("L_Var_Dim"));
    CB_Var_Dim = Make_List(this, vp, QStringLiteral("CB_Var_Dim"), mbus_lists::Dimension());
    CB_Var_Dim->OnChange = [this](TObject *s) { CB_Var_DimChange(s); };
    L_Length = Make_Label(this, vp, QStringLiteral("L_Length"));
    E_Length = Make_Edit(this, vp, QStringLiteral("E_Length"));
    L_Var_Unit = Make_Label(this, vp, QStringLiteral("L_Var_Unit"));
    CB_Var_Unit = Make_List(this, vp, QStringLiteral("CB_Var_Unit"), mbus_lists::Unit());
    L_Sto_Num = Make_Label(this, vp, QStringLiteral("L_Sto_Num"));
    E_Sto_Num = Make_Edit(this, vp, QStringLiteral("E_Sto_Num"));
    L_Tariff = Make_Label(this, vp, QStringLiteral("L_Tariff"));
    E_Tariff = Make_Edit(this, vp, QStringLiteral("E_Tariff"));
    L_VIFE = Make_Label(this, vp, QStringLiteral("L_VIFE"));
    CB_VIFE = Make_List(this, vp, QStringLiteral("CB_VIFE"), mbus_lists::VIFE());
    CB_VIFE->OnSelect = [this](TObject *s) { CB_VIFESelect(s); };
    CB_BCDtoINT = Make_Check(this, vp, QStringLiteral("CB_BCDtoINT"));
    L_Position = Make_Label(this, vp, QStringLiteral("L_Position"));
    E_Position = Make_Edit(this, vp, QStringLiteral("E_Position"));
    L_BACnet_EngUnit = Make_Label(this, vp, QStringLiteral("L_BACnet_EngUnit"));
    E_BACnet_EngUnit = Make_Edit(this, vp, QStringLiteral("E_BACnet_EngUnit"), Field_X, Field_W - 34);
    E_BACnet_EngUnit->OnDblClick = [this](TObject *s) { E_BACnet_EngUnitDblClick(s); };
    Btn_BACnet_Eng_Unit = Make_Control<TPbButton>(this, vp, QStringLiteral("Btn_BACnet_Eng_Unit"),
                                                  Field_X + Field_W - 30, 0, 30, 21);
    Btn_BACnet_Eng_Unit->SetCaption(QStringLiteral("..."));
    // The same handler as the double-click in the field, so both ways open the same picker.
    Btn_BACnet_Eng_Unit->OnClick = [this](TObject *s) { E_BACnet_EngUnitDblClick(s); };
    L_BACnet_DataType = Make_Label(this, vp, QStringLiteral("L_BACnet_DataType"));
    CB_BACnet_DataType = Make_List(this, vp, QStringLiteral("CB_BACnet_DataType"), mbus_lists::BACnet_Data_Type());
    // Shares the VIFE handler, which acts only while the type is the one defined by the VIFE.
    CB_BACnet_DataType->OnSelect = [this](TObject *s) { CB_VIFESelect(s); };
    L_PostOpe = Make_Label(this, vp, QStringLiteral("L_PostOpe"));
    CB_PostOpe = Make_List(this, vp, QStringLiteral("CB_PostOpe"), mbus_lists::Post_Operation());
    CB_PostOpe->OnSelect = [this](TObject *s) { CB_VIFESelect(s); };
    btn_Add_Var = Make_Control<TPbButton>(this, vp, QStringLiteral("btn_Add_Var"), Field_X, 0, Field_W, 28);
    btn_Add_Var->OnClick = [this](TObject *s) { btn_Add_VarClick(s); };

    // ---- buttons
    PbButton2 = Make_Control<TPbButton>(this, this, QStringLiteral("PbButton2"), 540, 620, 136, 32);
    PbButton2->OnClick = [this](TObject *s) { PbButton2Click(s); };
    PbButton4 = Make_Control<TPbButton>(this, this, QStringLiteral("PbButton4"), 690, 620, 136, 32);
    PbButton4->SetCancel(true);
    PbButton4->OnClick = [this](TObject *s) { PbButton4Click(s); };
    Btn_ImportNet = Make_Control<TPbButton>(this, this, QStringLiteral("Btn_ImportNet"), 8, 620, 160, 32);
    Btn_ImportNet->OnClick = [this](TObject *s) { Btn_ImportNet_Click(s); };
}

void TFMeter_Bus::FormCreate(TObject *)
{
    // The copied variable and node belong to the form and not to the loaded network: they are
    // emptied here and survive a reload.
    Copy_Var.reset();
    Copy_Node.reset();
    Select_Width_ComboBox(CB_Var_ToD, 30);
    Select_Width_ComboBox(CB_VIFE, 65);
    // Hooked once: a second hook would save the first as the original,
    // which then calls itself.
    if (!CB_VIFE_WindowProcORIGINAL) {
        // The previous procedure is saved and called after the alignment, so the combo box still
        // handles its messages as before. The test above looks at the VIFE hook alone, so both
        // hooks must be set together.
        CB_VAR_TOD_WindowProcORIGINAL = CB_Var_ToD->WindowProc;
        CB_Var_ToD->WindowProc = [this](TMessage &m) {
            Right_Align_List(CB_Var_ToD, m);
            CB_VAR_TOD_WindowProcORIGINAL(m);
        };
        CB_VIFE_WindowProcORIGINAL = CB_VIFE->WindowProc;
        CB_VIFE->WindowProc = [this](TMessage &m) {
            Right_Align_List(CB_VIFE, m);
            CB_VIFE_WindowProcORIGINAL(m);
        };
    }
    PageControl1->SetActivePage(TS_Nodes);
    L_SW_Code->SetCaption(SW_Code);
    SetClientWidth(834);
    SetClientHeight(662);
    // The device list exists only for the MBus_RV converter; Nodes_Move_Elements makes the same
    // decision for the row it occupies.
    const bool rv = Converter_Type == converter::MBus_RV;
    L_SelDev->SetVisible(rv);
    CB_SelDev->SetVisible(rv);
    Nodes_Move_Elements();
    // Starts with the layout by type; Aggiorna_Label changes it when a node with a list by
    // position is selected.
    Sposta_Oggetti_Var(0);
    Set_Lang();
}

// Sets the texts in the current language. The captions of the two add buttons also carry their
// mode, so setting the language puts both into add mode.
void TFMeter_Bus::Set_Lang()
{
    SetCaption(Lang_Text(286));
    L_SW_Desc->SetCaption(Lang_Text(287));
    PbButton2->SetCaption(Lang_Text(288));
    PbButton4->SetCaption(Lang_Text(289));
    Btn_ImportNet->SetCaption(Lang_Text(290));
    TS_Nodes->SetCaption(Lang_Text(291));
    TS_Variables->SetCaption(Lang_Text(292));
    CB_Enable_Node->SetCaption(Lang_Text(293));
    L_Node_Desc->SetCaption(Lang_Text(294));
    RB_ID_Primary->SetCaption(Lang_Text(295));
    RB_ID_Secondary->SetCaption(Lang_Text(296));
    CB_Node_State->SetCaption(Lang_Text(297));
    CB_Ident_Num->SetCaption(Lang_Text(298));
    L_Swap_IN->SetCaption(Lang_Text(299));
    CB_BCDtoINT_IN->SetCaption(Lang_Text(300));
    CB_SND_NKE->SetCaption(Lang_Text(301));
    CB_Reset_App->SetCaption(Lang_Text(302));
    L_Var_Type->SetCaption(Lang_Text(303));
    L_Cut_After->SetCaption(Lang_Text(304));
    L_Frames->SetCaption(Lang_Text(305));
    btn_Add_Node->SetCaption(Lang_Text(306));
    // This second caption stands and means "add": btn_Add_NodeClick compares the caption with text
    // 307. Texts 306 and 307 must therefore differ in each language, or modifying a node would add
    // one.
    btn_Add_Node->SetCaption(Lang_Text(307));
    CB_Var_En->SetCaption(Lang_Text(308));
    L_Var_Desc->SetCaption(Lang_Text(309));
    L_Var_ToD->SetCaption(Lang_Text(310));
    L_VIF_ASCII->SetCaption(Lang_Text(311));
    L_Var_FF->SetCaption(Lang_Text(312));
    L_Var_Dim->SetCaption(Lang_Text(313));
    L_Length->SetCaption(Lang_Text(314));
    L_Var_Unit->SetCaption(Lang_Text(315));
    L_Sto_Num->SetCaption(Lang_Text(316));
    L_Tariff->SetCaption(Lang_Text(317));
    L_VIFE->SetCaption(Lang_Text(318));
    CB_BCDtoINT->SetCaption(Lang_Text(319));
    L_Position->SetCaption(Lang_Text(320));
    L_BACnet_EngUnit->SetCaption(Lang_Text(321));
    L_BACnet_DataType->SetCaption(Lang_Text(322));
    L_PostOpe->SetCaption(Lang_Text(323));
    btn_Add_Var->SetCaption(Lang_Text(324));
    // Text 325 marks the add mode of the variable button and 324 the modify mode, under the same
    // rule as the node button.
    btn_Add_Var->SetCaption(Lang_Text(325));
    CopyVariable1->SetCaption(Lang_Text(1072));
    PasteVariable1->SetCaption(Lang_Text(1073));
    CopyNode1->SetCaption(Lang_Text(1074));
    PasteNode1->SetCaption(Lang_Text(1075));
    DeleteItems1->SetCaption(Lang_Text(1076));
    L_wMBus_ManID->SetCaption(Lang_Text(1231));
    L_wMBus_Add->SetCaption(Lang_Text(1232));
    L_wMBus_Ver->SetCaption(Lang_Text(1233));
    L_wMBus_DevType->SetCaption(Lang_Text(1234));
    CB_wMBus_EnKey->SetCaption(Lang_Text(1235));
    // The sixteen key labels use consecutive texts, 1236 to 1251; the entries after the loop
    // continue at 1252.
    for (int k = 0; k < 16; ++k)
        L_wMBus_K[k]->SetCaption(Lang_Text(1236 + k));
    CB_wMBus_NodeState->SetCaption(Lang_Text(1252));
    CB_wMBus_IdentNum->SetCaption(Lang_Text(1253));
    CB_wMBus_Conv_BCD->SetCaption(Lang_Text(1254));
    L_wMBus_Swap_Ident->SetCaption(Lang_Text(1255));
    L_wMBus_VarList->SetCaption(Lang_Text(1256));
}

// ---- loading -----------------------------------------------------------------------------

void TFMeter_Bus::Clear_Network()
{
    // The pointers go before the items they refer to. If clearing the tree raises a change event,
    // Take_Selection finds no NODE_ORIG and returns at once. A caller that goes on using the
    // dialog must add the root item again.
    NODE_ORIG = NODE_ID = SELECT_NODE = nullptr;
    IND_NODO = IND_VAR = -1;
    TW->Items()->Clear();
    Nodi_List.clear();
}

// Adds to the tree alone; the caller must append the same node to Nodi_List, or the positions of
// tree and list part. The text is passed in because a pasted node shows its address as typed.
void TFMeter_Bus::Add_Node_Item(const TNodo &node, const QString &text)
{
    TTreeNode *item = TW->Items()->AddChild(NODE_ORIG, text);
    for (const TVariabile &v : node.Var_List)
        TW->Items()->AddChild(item, Variable_Tree_Text(v));
}

// Replaces all that is shown with the content of MBus_File, dropping unsaved edits. It serves both
// the opening of the dialog and the end of an import.
void TFMeter_Bus::Load_Network()
{
    // Emptied first, because this runs at each load and the items would otherwise pile up.
    CB_Cut_After->Items()->Clear();
    for (const QString &n : mbus_lists::Cut_After())
        CB_Cut_After->Items()->Add(n);
    CB_Cut_After->SetItemIndex(0);
    Is_Change = false;

    Clear_Network();
    NODE_ORIG = TW->Items()->Add(nullptr, QStringLiteral("M-Bus Network"));
    const TMBus_Load_Result loaded = Read_MBus_Network(MBus_File, Converter_Type);
    // Kept after the message is shown: PbButton2Click consults it before overwriting a file that
    // was read only in part.
    Load_Error = loaded.Error;
    for (const TNodo &node : loaded.Nodes) {
        // Each node goes to the end of the tree and of the list in the same pass, which
        // establishes the matching positions. After a partial read these are the nodes ahead of
        // the error.
        Add_Node_Item(node, node.Tree_Text());
        Nodi_List.push_back(node);
    }
    NODE_ORIG->Expand();
    Select_Nothing();
    Sposta_Oggetti_Var(0);
    // A copy taken before the reload can still be pasted, so the menu follows what is held and not
    // what was loaded.
    PasteVariable1->SetEnabled(Copy_Var.has_value());
    PasteNode1->SetEnabled(Copy_Node.has_value());
    Is_Change = false;
    // Reported last, when tree, fields and flags already agree, because the message box may let
    // other events run.
    if (!Load_Error.isEmpty())
        Show_Error(Load_Error);
}

void TFMeter_Bus::FormShow(TObject *)
{
    // The file is read again at each showing, so edits abandoned in an earlier session do not
    // reappear.
    Load_Network();
    // The network is the tree: the keyboard starts there, on its selection.
    if (TW->CanFocus())
        SetActiveControl(TW);
}

void TFMeter_Bus::Select_Nothing()
{
    TW->SetSelected(nullptr);
    // Called directly, so the indexes are reset even if the tree raises no change event for an
    // empty selection.
    Take_Selection(nullptr);
    Aggiorna_Label();
}

// ---- selection ---------------------------------------------------------------------------

void TFMeter_Bus::Take_Selection(TTreeNode *item)
{
    // Reset before the search: the root, a null item or an item not found all leave both indexes
    // at -1 and both pointers null.
    NODE_ID = SELECT_NODE = nullptr;
    IND_NODO = IND_VAR = -1;
    if (!item || !NODE_ORIG)
        return;
    // Finds the item by comparing pointers, and its position becomes the index into the list. For
    // the second variable of the third node, IND_NODO is 2, IND_VAR is 1, NODE_ID is the parent
    // item and SELECT_NODE the variable's own.
    for (int i = 0; i < NODE_ORIG->Count(); ++i) {
        TTreeNode *nodeItem = NODE_ORIG->Item(i);
        if (item == nodeItem) {
            NODE_ID = SELECT_NODE = item;
            IND_NODO = i;
            return;
        }
        for (int j = 0; j < nodeItem->Count(); ++j)
            if (item == nodeItem->Item(j)) {
                NODE_ID = nodeItem;
                SELECT_NODE = item;
                IND_NODO = i;
                IND_VAR = j;
                return;
            }
    }
}

// The order matters: the indexes come first, then the fields filled from them, then the two enable
// states, which depend on the lists just set.
void TFMeter_Bus::TWClick(TObject *)
{
    Take_Selection(TW->Selected());
    Aggiorna_Label();
    CB_Var_ToDChange(this);
    CB_Var_DimChange(this);
    // The page follows the kind of item selected; selecting the root leaves the current page open.
    if (IND_VAR >= 0)
        PageControl1->SetActivePage(TS_Variables);
    else if (IND_NODO >= 0)
        PageControl1->SetActivePage(TS_Nodes);
}

// Fills the node page from the list without changing the node. A flag shows as checked only when
// it is exactly 1.
void TFMeter_Bus::Show_Node(const TNodo &n)
{
    CB_Enable_Node->SetChecked(n.Enable);
    E_New_Node_Desc->SetText(n.Description);
    E_New_Node_ID_Pri->SetText(QString::number(n.Node_ID_Primary));
    E_New_Node_ID_Sec->SetText(QString::number(n.Node_ID_Secondary));
    CB_SND_NKE->SetChecked(n.Send_SNK == 1);
    CB_Reset_App->SetChecked(n.Reset_App == 1);
    CB_Node_State->SetChecked(n.Node_State == 1);
    CB_Ident_Num->SetChecked(n.Ident_Num == 1);
    CB_BCDtoINT_IN->SetChecked(n.BCDtoINT_IN == 1);
    Select(CB_Swap_IN, n.Swap_Ident);
    // Anything but 1 counts as primary, the same rule as TNodo::Address().
    if (n.Node_ID_Type == 1)
        RB_ID_Secondary->SetChecked(true);
    else
        RB_ID_Primary->SetChecked(true);
    Select(CB_Var_Type, n.Var_List_Type);
    Select(CB_Cut_After, n.Cut_After);
    Select(CB_NS_VarType, n.NS_VarType);
    if (Converter_Type == converter::Wireless_MBus) {
        Select(CB_MBus_Type, n.MBus_Type);
        E_wMBus_ManID->SetText(n.wMBus_ManID);
        E_wMBus_Add->SetText(n.wMBus_Add);
        E_wMBus_Ver->SetText(n.wMBus_Ver);
        E_wMBus_DevType->SetText(n.wMBus_DevType);
        CB_wMBus_EnKey->SetChecked(n.wMBus_En_Key == 1);
        for (int k = 0; k < 16; ++k)
            E_wMBus_K[k]->SetText(n.wMBus_Key[size_t(k)]);
        // The panel has its own controls for values the wired rows also show. Both sets are
        // filled, so switching the M-Bus type shows the same values.
        CB_wMBus_NodeState->SetChecked(n.Node_State == 1);
        CB_wMBus_IdentNum->SetChecked(n.Ident_Num == 1);
        CB_wMBus_Conv_BCD->SetChecked(n.BCDtoINT_IN == 1);
        Select(CB_wMBus_Swap_Ident, n.Swap_Ident);
        Select(CB_wMBus_VarList, n.Var_List_Type);
        Select(CB_wMBus_NS_VarType, n.NS_VarType);
    }
}

// Gives the variable page the starting values of a new variable. Position starts at 1 and the unit
// at 95, the defaults that TMBus_Image_Variable also uses.
void TFMeter_Bus::Reset_Variable_Fields()
{
    CB_Var_En->SetChecked(true);
    E_New_Var_Desc->SetText(QString());
    E_VIF_ASCII->SetText(QString());
    for (TComboBox *c : {CB_Var_ToD, CB_Var_FF, CB_Var_Dim, CB_Var_Unit, CB_VIFE, CB_BACnet_DataType, CB_PostOpe})
        c->SetItemIndex(0);
    CB_BCDtoINT->SetChecked(false);
    E_Sto_Num->SetText(QStringLiteral("0"));
    E_Tariff->SetText(QStringLiteral("0"));
    E_Length->SetText(QStringLiteral("0"));
    E_Position->SetText(QStringLiteral("1"));
    E_BACnet_EngUnit->SetText(QStringLiteral("95"));
}

void TFMeter_Bus::Show_Variable(const TVariabile &v)
{
    CB_Var_En->SetChecked(v.Enable);
    E_New_Var_Desc->SetText(v.Description);
    Select(CB_Var_ToD, v.Type_Of_Data);
    Select(CB_Var_FF, v.Function_Field);
    Select(CB_Var_Dim, v.Dimension);
    Select(CB_Var_Unit, v.Unita);
    E_Sto_Num->SetText(QString::number(v.Storage_Number));
    E_Tariff->SetText(QString::number(v.Tariff));
    Select(CB_VIFE, v.VIFE);
    CB_BCDtoINT->SetChecked(v.BCDtoINT);
    E_Length->SetText(QString::number(v.Length));
    E_VIF_ASCII->SetText(v.VIF_ASCII);
    E_Position->SetText(QString::number(v.Position));
    // The stored unit is shown after type and VIFE are set and is not derived from them, so a unit
    // chosen by hand is preserved.
    E_BACnet_EngUnit->SetText(QString::number(v.BACnet_EngUnit));
    Select(CB_BACnet_DataType, v.BACnet_DataType);
    Select(CB_PostOpe, v.Post_Operation);
}

// Brings the pages and the button modes in line with the selection. With nothing selected, both
// buttons add; with a node, the node button modifies and the variable button adds; with a
// variable, the node button adds and the variable button modifies.
void TFMeter_Bus::Aggiorna_Label()
{
    if (IND_NODO < 0 || IND_NODO >= int(Nodi_List.size())) {
        btn_Add_Node->SetCaption(Lang_Text(307));
        btn_Add_Var->SetCaption(Lang_Text(325));
        for (TCheckBox *c : {CB_SND_NKE, CB_Reset_App, CB_Node_State, CB_Ident_Num, CB_BCDtoINT_IN})
            c->SetChecked(false);
        // Just some fields are reset when no node is selected: the description and the addresses
        // stay as they were.
        CB_Enable_Node->SetChecked(true);
        E_BACnet_EngUnit->SetText(QStringLiteral("95"));
        CB_BACnet_DataType->SetItemIndex(0);
        CB_PostOpe->SetItemIndex(0);
        CB_NS_VarType->SetItemIndex(0);
    } else {
        const TNodo &node = Nodi_List[size_t(IND_NODO)];
        Show_Node(node);
        // The index is checked against this node's own list, and a node selected without a
        // variable has IND_VAR at -1.
        if (IND_VAR < 0 || IND_VAR >= int(node.Var_List.size())) {
            btn_Add_Node->SetCaption(Lang_Text(306));
            btn_Add_Var->SetCaption(Lang_Text(325));
            Reset_Variable_Fields();
        } else {
            btn_Add_Node->SetCaption(Lang_Text(307));
            btn_Add_Var->SetCaption(Lang_Text(324));
            Show_Variable(node.Var_List[size_t(IND_VAR)]);
        }
        // Var_List_Type decides which variable fields make sense, so each selected node brings its
        // own layout.
        Sposta_Oggetti_Var(node.Var_List_Type);
    }
    // Show_Node may have changed the M-Bus type, and the rows of the node page depend on it.
    CB_MBus_TypeChange(this);
}

// ---- layouts -----------------------------------------------------------------------------

bool TFMeter_Bus::Wireless_Chosen() const
{
    // Outside the wireless edition the list's state is irrelevant. No selection, index -1, counts
    // as wired.
    return Converter_Type == converter::Wireless_MBus && CB_MBus_Type->ItemIndex() == 0;
}

// Lays out the node page from top to bottom: the common rows, then either the wireless panel or
// the wired rows, then the button. It must run again whenever the M-Bus type changes.
void TFMeter_Bus::Nodes_Move_Elements()
{
    const bool rv = Converter_Type == converter::MBus_RV;
    const bool wirelessEdition = Converter_Type == converter::Wireless_MBus;
    const bool wireless = Wireless_Chosen();
    std::vector<std::vector<TControl *>> head;
    if (rv)
        head.push_back({L_SelDev, CB_SelDev});
    head.push_back({CB_Enable_Node});
    head.push_back({L_Node_Desc, E_New_Node_Desc});
    if (wirelessEdition)
        head.push_back({L_MBus_Type, CB_MBus_Type});
    else
        Hide_All({L_MBus_Type, CB_MBus_Type});
    if (!rv)
        Hide_All({L_SelDev, CB_SelDev});
    // The wired rows in display order; whole rows are hidden or stacked, so a control added here
    // needs no other visibility code.
    const std::vector<std::vector<TControl *>> wired = {
        {RB_ID_Primary, E_New_Node_ID_Pri}, {RB_ID_Secondary, E_New_Node_ID_Sec},
        {CB_Node_State, CB_NS_VarType},     {CB_Ident_Num},
        {L_Swap_IN, CB_Swap_IN},            {CB_BCDtoINT_IN},
        {CB_SND_NKE},                       {CB_Reset_App},
        {L_Var_Type, CB_Var_Type},          {L_Cut_After, CB_Cut_After, L_Frames}};
    // In the wireless edition three common rows end at 82. With the panel of 336 the next position
    // is 418 and the button stands at 424; with the ten wired rows it is 322 and the button stands
    // at 328.
    int top = Stack(head, 10);
    if (wireless) {
        for (const auto &row : wired)
            Hide_All(row);
        P_wMBus->SetTop(top);
        P_wMBus->SetVisible(true);
        top += P_wMBus->Height();
    } else {
        P_wMBus->SetVisible(false);
        top = Stack(wired, top);
    }
    // Belongs to no row and stays hidden in both layouts.
    CB_IN_VarType->SetVisible(false);
    btn_Add_Node->SetTop(top + 6);
    btn_Add_Node->SetVisible(true);
    // The wireless panel is made after the node button and the wired rows,
    // and each M-Bus type moves the rows: Tab follows them as they now stand
    // (from M-Bus Type into the panel's fields, then the button).
    Order_Tabs_As_Shown(this, true);
}

// Chooses the variable fields for a list by type or, for 1, by position; any other value counts as
// by type. The choice stays in FVar_Layout, which the unit handlers and Var_Input consult. Hidden
// fields keep their content, and Var_From_Fields still stores it.
void TFMeter_Bus::Sposta_Oggetti_Var(int listKind)
{
    FVar_Layout = listKind == 1 ? 1 : 0;
    // Must name each control used by either layout: one left out here would remain visible after
    // switching to a layout without it.
    const std::vector<TControl *> all = {CB_Var_En, L_Var_Desc, E_New_Var_Desc, L_Var_ToD, CB_Var_ToD,
                                         L_VIF_ASCII, E_VIF_ASCII, L_Var_FF, CB_Var_FF, L_Var_Dim, CB_Var_Dim,
                                         L_Length, E_Length, L_Var_Unit, CB_Var_Unit, L_Sto_Num, E_Sto_Num,
                                         L_Tariff, E_Tariff, L_VIFE, CB_VIFE, CB_BCDtoINT, L_Position, E_Position,
                                         L_BACnet_EngUnit, E_BACnet_EngUnit, Btn_BACnet_Eng_Unit,
                                         L_BACnet_DataType, CB_BACnet_DataType, L_PostOpe, CB_PostOpe};
    Hide_All(all);
    std::vector<std::vector<TControl *>> rows;
    if (FVar_Layout == 0)
        rows = {{CB_Var_En},
                {L_Var_Desc, E_New_Var_Desc},
                {L_Var_ToD, CB_Var_ToD},
                {L_VIF_ASCII, E_VIF_ASCII},
                {L_Var_FF, CB_Var_FF},
                {L_Var_Dim, CB_Var_Dim},
                {L_Length, E_Length},
                {L_Var_Unit, CB_Var_Unit},
                {L_Sto_Num, E_Sto_Num},
                {L_Tariff, E_Tariff},
                {L_VIFE, CB_VIFE},
                {CB_BCDtoINT},
                {L_BACnet_EngUnit, E_BACnet_EngUnit, Btn_BACnet_Eng_Unit},
                {L_PostOpe, CB_PostOpe}};
    else
        rows = {{CB_Var_En},
                {L_Var_Desc, E_New_Var_Desc},
                {L_Var_Dim, CB_Var_Dim},
                {L_Length, E_Length},
                {CB_BCDtoINT},
                {L_Position, E_Position},
                {L_BACnet_EngUnit, E_BACnet_EngUnit, Btn_BACnet_Eng_Unit},
                {L_BACnet_DataType, CB_BACnet_DataType},
                {L_PostOpe, CB_PostOpe}};
    // Fourteen rows by type put the button at 10 + 14 * 24 + 6 = 352, and nine rows by position
    // put it at 232.
    const int top = Stack(rows, 10);
    btn_Add_Var->SetTop(top + 6);
    Order_Tabs_As_Shown(this, true);
}

void TFMeter_Bus::CB_MBus_TypeChange(TObject *)
{
    Nodes_Move_Elements();
}

void TFMeter_Bus::CB_Var_ToDChange(TObject *)
{
    // The text can be edited only for the type that uses it. Disabling the field does not clear
    // it, so the text returns when the type is chosen again.
    E_VIF_ASCII->SetEnabled(CB_Var_ToD->ItemIndex() == mbus_lists::ToD_VIF_ASCII);
}

void TFMeter_Bus::CB_Var_DimChange(TObject *)
{
    // The length can be edited only with the variable-length dimension, the same condition under
    // which the image reader takes it.
    E_Length->SetEnabled(CB_Var_Dim->ItemIndex() == mbus_lists::Dim_Variable_Length);
}

void TFMeter_Bus::CB_Var_ToDSelect(TObject *)
{
    // Replaces the unit in the field, including one typed by hand, with the one that fits the type
    // and VIFE. A list by position shows neither, so the fixed 95 is used.
    if (FVar_Layout == 0)
        E_BACnet_EngUnit->SetText(QString::number(Found_BACnet_EngUnits(CB_Var_ToD->ItemIndex(), CB_VIFE->ItemIndex())));
    else
        E_BACnet_EngUnit->SetText(QStringLiteral("95"));
    CB_Var_ToDChange(this);
}

void TFMeter_Bus::CB_VIFESelect(TObject *)
{
    // For the other types the unit does not depend on the VIFE, so a unit already entered must
    // stay.
    if (CB_Var_ToD->ItemIndex() != mbus_lists::ToD_Type_In_VIFE)
        return;
    if (FVar_Layout == 0)
        E_BACnet_EngUnit->SetText(
            QString::number(Found_BACnet_EngUnits(mbus_lists::ToD_Type_In_VIFE, CB_VIFE->ItemIndex())));
    else
        E_BACnet_EngUnit->SetText(QStringLiteral("95"));
}

void TFMeter_Bus::E_BACnet_EngUnitDblClick(TObject *)
{
    // An empty std::function raises when called, so the hook is tested first.
    if (!Eng_Unit_Picker)
        return;
    QString unit = E_BACnet_EngUnit->Text();
    // The field changes only when the picker accepts; on refusal the altered copy is dropped.
    if (Eng_Unit_Picker(unit))
        E_BACnet_EngUnit->SetText(unit);
}

void TFMeter_Bus::CB_SelDevChange(TObject *)
{
    if (Converter_Type != converter::MBus_RV)
        return;
    const int index = CB_SelDev->ItemIndex();
    // The chosen device's name becomes the node description. The first item and no selection both
    // clear it.
    E_New_Node_Desc->SetText(index <= 0 ? QString() : CB_SelDev->Items()->Strings(index));
}

// ---- what the pages hold -----------------------------------------------------------------

TNode_Input TFMeter_Bus::Node_Input() const
{
    // Passes the texts unconverted, so that Controllo_Dati_New_Nodo judges what the user typed and
    // not a default put in its place.
    TNode_Input in;
    in.Enable = CB_Enable_Node->Checked();
    in.ID_Primary = E_New_Node_ID_Pri->Text();
    in.ID_Secondary = E_New_Node_ID_Sec->Text();
    in.Secondary_Chosen = !RB_ID_Primary->Checked();
    in.Wireless = Wireless_Chosen();
    in.wMBus_ManID = E_wMBus_ManID->Text();
    in.wMBus_Ver = E_wMBus_Ver->Text();
    in.wMBus_DevType = E_wMBus_DevType->Text();
    in.wMBus_En_Key = CB_wMBus_EnKey->Checked();
    for (int k = 0; k < 16; ++k)
        in.wMBus_Key[size_t(k)] = E_wMBus_K[k]->Text();
    return in;
}

TVar_Input TFMeter_Bus::Var_Input() const
{
    TVar_Input in;
    in.Storage_Number = E_Sto_Num->Text();
    in.Tariff = E_Tariff->Text();
    in.Length = E_Length->Text();
    in.Position = E_Position->Text();
    in.BACnet_EngUnit = E_BACnet_EngUnit->Text();
    in.Dimension = CB_Var_Dim->ItemIndex();
    // Tells the check whether the data type list is on the page; it is there only in the layout by
    // position.
    in.DataType_Shown = FVar_Layout == 1;
    in.BACnet_DataType = CB_BACnet_DataType->ItemIndex();
    in.Post_Operation = CB_PostOpe->ItemIndex();
    in.Type_Of_Data = CB_Var_ToD->ItemIndex();
    in.VIFE = CB_VIFE->ItemIndex();
    return in;
}

// Builds a complete node from the fields and changes nothing in the form. `previous` supplies the
// variables, which the node page does not hold; without it the node starts with none. For a wired
// node a bad address raises, so callers must call this before touching tree or list.
TNodo TFMeter_Bus::Node_From_Fields(const TNodo *previous) const
{
    TNodo n;
    if (previous)
        n.Var_List = previous->Var_List;
    const bool wireless = Wireless_Chosen();
    n.Enable = CB_Enable_Node->Checked();
    n.Description = E_New_Node_Desc->Text();
    if (wireless) {
        // The address rows are hidden for a wireless node: a text there that is
        // no number keeps the node's address (1 for a new node) instead of
        // refusing the node for a field the user cannot see.
        n.Node_ID_Primary = StrToIntDef(E_New_Node_ID_Pri->Text(), previous ? previous->Node_ID_Primary : 1);
        n.Node_ID_Secondary = StrToIntDef(E_New_Node_ID_Sec->Text(), previous ? previous->Node_ID_Secondary : 1);
    } else {
        n.Node_ID_Primary = Node_Address(E_New_Node_ID_Pri->Text(), RB_ID_Primary);
        n.Node_ID_Secondary = Node_Address(E_New_Node_ID_Sec->Text(), RB_ID_Secondary);
    }
    // These values come from the wired controls first; for a wireless node some are replaced
    // below. Send_SNK, Reset_App and Cut_After have no counterpart in the panel and keep what the
    // hidden controls hold.
    n.Send_SNK = CB_SND_NKE->Checked() ? 1 : 0;
    n.Reset_App = CB_Reset_App->Checked() ? 1 : 0;
    n.Node_State = CB_Node_State->Checked() ? 1 : 0;
    n.Ident_Num = CB_Ident_Num->Checked() ? 1 : 0;
    n.BCDtoINT_IN = CB_BCDtoINT_IN->Checked() ? 1 : 0;
    n.Swap_Ident = Index_Of(CB_Swap_IN);
    n.Var_List_Type = Index_Of(CB_Var_Type);
    n.Cut_After = Index_Of(CB_Cut_After);
    n.NS_VarType = Index_Of(CB_NS_VarType);
    n.Node_ID_Type = RB_ID_Primary->Checked() ? 0 : 1;
    n.IN_VarType = 0;
    // The wireless texts are stored for a wired node too in this edition, so switching its type
    // back later does not lose them.
    if (Converter_Type == converter::Wireless_MBus) {
        n.MBus_Type = Index_Of(CB_MBus_Type);
        n.wMBus_ManID = E_wMBus_ManID->Text();
        n.wMBus_Add = E_wMBus_Add->Text();
        n.wMBus_Ver = E_wMBus_Ver->Text();
        n.wMBus_DevType = E_wMBus_DevType->Text();
        n.wMBus_En_Key = CB_wMBus_EnKey->Checked() ? 1 : 0;
        for (int k = 0; k < 16; ++k)
            n.wMBus_Key[size_t(k)] = E_wMBus_K[k]->Text();
        // The panel repeats these six settings, and for a wireless node its controls are the
        // visible ones, so they override the values taken above.
        if (wireless) {
            n.Node_State = CB_wMBus_NodeState->Checked() ? 1 : 0;
            n.Ident_Num = CB_wMBus_IdentNum->Checked() ? 1 : 0;
            n.NS_VarType = Index_Of(CB_wMBus_NS_VarType);
            n.BCDtoINT_IN = CB_wMBus_Conv_BCD->Checked() ? 1 : 0;
            n.Swap_Ident = Index_Of(CB_wMBus_Swap_Ident);
            n.Var_List_Type = Index_Of(CB_wMBus_VarList);
        }
    } else {
        n.MBus_Type = 1;
        n.wMBus_En_Key = 0;
    }
    return n;
}

// Follows the pattern of TNodo::Tree_Text but uses the address as typed: "005" reads "ID 005"
// here, while after a reload the stored number reads "ID 5".
QString TFMeter_Bus::Node_Tree_Text_From_Fields() const
{
    if (Wireless_Chosen())
        return QStringLiteral("wM-Bus Node - Address ") + E_wMBus_Add->Text() + QStringLiteral(" - ")
               + E_New_Node_Desc->Text();
    const QString address = RB_ID_Primary->Checked() ? E_New_Node_ID_Pri->Text() : E_New_Node_ID_Sec->Text();
    return QStringLiteral("ID ") + address + QStringLiteral(" - ") + E_New_Node_Desc->Text();
}

// Raises no conversion error: a text that is no number becomes 0, or 1 for the position and
// No_Units for the unit. Controllo_Dati_New_Var is expected to have refused bad input beforehand,
// as btn_Add_VarClick arranges.
TVariabile TFMeter_Bus::Var_From_Fields() const
{
    TVariabile v;
    v.Enable = CB_Var_En->Checked();
    v.Description = E_New_Var_Desc->Text();
    v.VIF_ASCII = E_VIF_ASCII->Text();
    v.Type_Of_Data = CB_Var_ToD->ItemIndex();
    v.Function_Field = CB_Var_FF->ItemIndex();
    v.Dimension = CB_Var_Dim->ItemIndex();
    v.Unita = CB_Var_Unit->ItemIndex();
    v.VIFE = CB_VIFE->ItemIndex();
    v.BACnet_DataType = CB_BACnet_DataType->ItemIndex();
    v.Post_Operation = CB_PostOpe->ItemIndex();
    // Converted through 64 bits because 4294967295 is a valid storage number and does not fit an
    // int.
    v.Storage_Number = uint32_t(StrToInt64Def(E_Sto_Num->Text(), 0));
    v.Tariff = StrToIntDef(E_Tariff->Text(), 0);
    v.Position = StrToIntDef(E_Position->Text(), 1);
    v.BACnet_EngUnit = StrToIntDef(E_BACnet_EngUnit->Text(), mbus_lists::No_Units);
    v.BCDtoINT = CB_BCDtoINT->Checked();
    v.Length = StrToIntDef(E_Length->Text(), 0);
    return v;
}

// ---- editing -----------------------------------------------------------------------------

void TFMeter_Bus::btn_Add_NodeClick(TObject *)
{
    // The caption is the mode: Aggiorna_Label sets it from the selection, and text 307 means that
    // a new node is added.
    const bool add = btn_Add_Node->Caption() == Lang_Text(307);
    if (!add && !NODE_ID) {
        NODE_ORIG->Expand();
        return;
    }
    // The answer is 0 when the data are accepted, otherwise the number of the text that explains
    // the refusal. The selected indexes go along with the whole list.
    const int refusal = Controllo_Dati_New_Nodo(Node_Input(), Nodi_List, IND_NODO, IND_VAR, Converter_Type);
    if (refusal != 0) {
        Show_Error(Lang_Text(refusal));
        NODE_ORIG->Expand();
        return;
    }
    if (add) {
        const TNodo node = Node_From_Fields(nullptr);   // raises before anything is added
        TW->Items()->AddChild(NODE_ORIG, Node_Tree_Text_From_Fields());
        // Tree and list both grow at the end, so the new item has the same position in each. The
        // selection does not move.
        Nodi_List.push_back(node);
    } else {
        TNodo &target = Nodi_List[size_t(IND_NODO)];
        // Built completely before it replaces the old node: a conversion error leaves the node
        // unchanged. The old variables are carried over from `target`.
        const TNodo node = Node_From_Fields(&target);
        target = node;
        NODE_ID->SetText(Node_Tree_Text_From_Fields());
    }
    Is_Change = true;
    NODE_ORIG->Expand();
}

void TFMeter_Bus::btn_Add_VarClick(TObject *)
{
    const bool add = btn_Add_Var->Caption() == Lang_Text(325);
    // Adding needs a node, and NODE_ID is also set when one of its variables is selected.
    // Modifying needs the variable itself. Otherwise the click just opens the tree.
    if ((add && !NODE_ID) || (!add && (!SELECT_NODE || IND_VAR < 0))) {
        NODE_ORIG->Expand();
        return;
    }
    const int refusal = Controllo_Dati_New_Var(Var_Input());
    if (refusal != 0) {
        Show_Error(Lang_Text(refusal));
        NODE_ORIG->Expand();
        return;
    }
    // Converted after the check has passed, because the conversion itself would silently replace
    // bad texts with defaults.
    const TVariabile v = Var_From_Fields();
    TNodo &node = Nodi_List[size_t(IND_NODO)];
    if (add) {
        // The item goes under the node even when a variable is selected, since NODE_ID then holds
        // the parent.
        TW->Items()->AddChild(NODE_ID, Variable_Tree_Text(v));
        node.Var_List.push_back(v);
    } else {
        node.Var_List[size_t(IND_VAR)] = v;
        SELECT_NODE->SetText(Variable_Tree_Text(v));
    }
    Is_Change = true;
    NODE_ORIG->Expand();
}

// Deletes what is selected after a question of its own: the whole network when no node is
// selected, else the node with its variables, else the single variable.
void TFMeter_Bus::btn_Delete_ItemClick(TObject *)
{
    auto ask = [](int text) {
        return MessageBoxes().Show(Lang_Text(text), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo)
               == mrYes;
    };
    if (IND_NODO < 0) {
        if (!ask(341))
            return;
        // Noted before the list is emptied: clearing a network that had no nodes is not a change
        // to be saved.
        const bool hadNodes = !Nodi_List.empty();
        Clear_Network();
        // Clear_Network removed the root as well, and the other handlers need it to exist.
        NODE_ORIG = TW->Items()->Add(nullptr, QStringLiteral("M-Bus Network"));
        Take_Selection(nullptr);
        Aggiorna_Label();
        if (hadNodes)
            Is_Change = true;
        return;
    }
    // Kept in a local variable, because deleting the item can raise a change event that resets
    // SELECT_NODE.
    TTreeNode *item = SELECT_NODE;
    if (IND_VAR < 0) {
        if (!ask(342))
            return;
        // Later nodes move down by one in the list, as their items do in the tree once this one is
        // deleted: the node at 2 is then at 1 in both.
        Nodi_List.erase(Nodi_List.begin() + IND_NODO);
    } else {
        if (!ask(343))
            return;
        auto &vars = Nodi_List[size_t(IND_NODO)].Var_List;
        vars.erase(vars.begin() + IND_VAR);
    }
    // The list first: deleting the item moves the tree's selection, and the
    // selection is read back against the list.
    item->Delete();
    // Reads the selection again now that tree and list agree, so the indexes no longer refer to
    // the removed entry.
    TWClick(this);
    Is_Change = true;
    TW->Invalidate();
}

// ---- copy and paste ----------------------------------------------------------------------

void TFMeter_Bus::CopyVariable1Click(TObject *)
{
    // A selected variable is found through its node, so the node index is checked first; each case
    // has its own message.
    if (IND_NODO < 0 || IND_NODO >= int(Nodi_List.size())) {
        Show_Error(Lang_Text(345));
        return;
    }
    const TNodo &node = Nodi_List[size_t(IND_NODO)];
    if (IND_VAR < 0 || IND_VAR >= int(node.Var_List.size())) {
        Show_Error(Lang_Text(344));
        return;
    }
    // Copied by value: editing or deleting the original afterwards does not alter what will be
    // pasted.
    Copy_Var = node.Var_List[size_t(IND_VAR)];
    PasteVariable1->SetEnabled(true);
}

void TFMeter_Bus::PasteVariable1Click(TObject *)
{
    if (!Copy_Var) {
        Show_Error(Lang_Text(348));
        return;
    }
    // Any item inside a node will do as the destination: with a variable selected, the copy goes
    // to the end of that variable's node.
    if (IND_NODO < 0 || IND_NODO >= int(Nodi_List.size()) || !NODE_ID) {
        Show_Error(Lang_Text(349));
        return;
    }
    TW->Items()->AddChild(NODE_ID, Variable_Tree_Text(*Copy_Var));
    Nodi_List[size_t(IND_NODO)].Var_List.push_back(*Copy_Var);
    Is_Change = true;
}

// Copies the node with all its variables, taken from the list and not from the fields, so text
// typed but not yet applied is not included.
void TFMeter_Bus::CopyNode1Click(TObject *)
{
    if (IND_NODO == -1) {
        Show_Error(Lang_Text(346));
        return;
    }
    if (IND_NODO < 0 || IND_NODO >= int(Nodi_List.size())) {
        Show_Error(Lang_Text(347));
        return;
    }
    TNodo copy = Nodi_List[size_t(IND_NODO)];
    copy.IN_VarType = 0;
    // Outside the wireless edition the copy carries no wireless data, in line with what the reader
    // and the writer handle there.
    if (Converter_Type != converter::Wireless_MBus) {
        copy.wMBus_ManID.clear();
        copy.wMBus_Add.clear();
        copy.wMBus_Ver.clear();
        copy.wMBus_DevType.clear();
        copy.wMBus_En_Key = 0;
        copy.wMBus_Key = {};
    }
    Copy_Node = std::move(copy);
    PasteNode1->SetEnabled(true);
}

// Asks for a new address in a dialog before adding the copied node at the end of the network. The
// copy itself stays unchanged and can be pasted again.
void TFMeter_Bus::PasteNode1Click(TObject *)
{
    if (!Copy_Node || !FNewIDNode)
        return;
    const TNodo &copy = *Copy_Node;
    TFNewIDNode *dialog = FNewIDNode;
    // Outside the wireless edition a node counts as wired whatever its MBus_Type, so the dialog
    // asks for the wired addresses.
    const bool wired = copy.MBus_Type == 1 || Converter_Type != converter::Wireless_MBus;
    if (wired) {
        // The mode and the copied values are set before the dialog is shown, so that it opens with
        // the old address ready to be changed.
        dialog->Form_Type = 1;
        if (copy.Node_ID_Type == 1)
            dialog->RB_ID_Secondary->SetChecked(true);
        else
            dialog->RB_ID_Primary->SetChecked(true);
        dialog->E_New_Node_ID_Pri->SetText(QString::number(copy.Node_ID_Primary));
        dialog->E_New_Node_ID_Sec->SetText(QString::number(copy.Node_ID_Secondary));
    } else {
        dialog->Form_Type = 2;
        dialog->E_wMBus_Add->SetText(copy.wMBus_Add);
    }
    if (dialog->ShowModal() != mrOk)
        return;

    // A second copy, so that the new address does not go into the held one; the variables come
    // along.
    TNodo node = copy;
    if (wired) {
        const bool secondary = dialog->RB_ID_Secondary->Checked();
        // Either conversion may raise, and neither tree nor list has been touched by then.
        node.Node_ID_Primary = Node_Address(dialog->E_New_Node_ID_Pri->Text(), dialog->RB_ID_Primary);
        node.Node_ID_Secondary = Node_Address(dialog->E_New_Node_ID_Sec->Text(), dialog->RB_ID_Secondary);
        node.Node_ID_Type = secondary ? 1 : 0;
    } else {
        // The address fields are hidden in this mode: what they still hold from
        // an earlier paste must not refuse the node.
        node.Node_ID_Primary = StrToIntDef(dialog->E_New_Node_ID_Pri->Text(), copy.Node_ID_Primary);
        node.Node_ID_Secondary = StrToIntDef(dialog->E_New_Node_ID_Sec->Text(), copy.Node_ID_Secondary);
        node.Node_ID_Type = dialog->RB_ID_Secondary->Checked() ? 1 : 0;
        node.wMBus_Add = dialog->E_wMBus_Add->Text();
    }
    node.IN_VarType = 0;
    // Settles the type before Is_Wireless() is asked below, so the tree text matches the edition.
    if (Converter_Type != converter::Wireless_MBus)
        node.MBus_Type = 1;
    QString text;
    if (node.Is_Wireless())
        text = QStringLiteral("wM-Bus Node - Address ") + dialog->E_wMBus_Add->Text() + QStringLiteral(" - ")
               + node.Description;
    else
        text = QStringLiteral("ID ")
               + (dialog->RB_ID_Secondary->Checked() ? dialog->E_New_Node_ID_Sec->Text()
                                                     : dialog->E_New_Node_ID_Pri->Text())
               + QStringLiteral(" - ") + node.Description;
    // The tree item comes first, because it reads the variables that the move on the next line
    // takes out of `node`.
    Add_Node_Item(node, text);
    Nodi_List.push_back(std::move(node));
    Is_Change = true;
}

bool TFMeter_Bus::Check_Node_ID2(int address, int kind)
{
    // The leading :: selects the free function; inside the class the member of the same name hides
    // it. The member adds the list to search and the message shown when the address is refused.
    if (::Check_Node_ID2(address, kind, Nodi_List))
        return true;
    Show_Error(Lang_Text(338));
    return false;
}

// ---- import, OK, Cancel ------------------------------------------------------------------

void TFMeter_Bus::Btn_ImportNet_Click(TObject *)
{
    TFileDialogOptions options;
    options.Filter = QStringLiteral("XML File (*.xml)|*.xml");
    const TFileDialogResult chosen = FileDialogs().Open(options);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return;
    // The confirmation is needed only when there is a network file to replace.
    if (QFileInfo::exists(MBus_File)
        && MessageBoxes().Show(Lang_Text(326), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo)
               != mrYes)
        return;
    const QFileInfo source(chosen.FileName);
    const QFileInfo target(MBus_File);
    // Choosing the project's own file skips the copying and simply reloads it. The canonical paths
    // see through links and relative parts; they are empty for a missing file, so existence is
    // tested first.
    if (!target.exists() || source.canonicalFilePath() != target.canonicalFilePath()) {
        QFile in(chosen.FileName);
        if (!in.open(QIODevice::ReadOnly)) {
            Show_Error(QStringLiteral("Cannot read \"%1\": %2").arg(chosen.FileName, in.errorString()));
            return;
        }
        // A file the editor would not load is refused: the project's network stays.
        const QString refused = Import_MBus_Network(in.readAll(), chosen.FileName, MBus_File, Converter_Type);
        if (!refused.isEmpty()) {
            Show_Error(refused);
            return;
        }
    }
    // Reached only after a successful import or for the project's own file. A refusal returns
    // earlier and leaves the edits on screen untouched.
    Load_Network();
}

void TFMeter_Bus::PbButton2Click(TObject *)
{
    // A network read only in part would lose the rest of the file: write it
    // only when the user says so.
    if (!Load_Error.isEmpty()
        && MessageBoxes().Show(QStringLiteral("The M-Bus network file \"%1\" could not be read completely:\n%2\n\n"
                                              "Replace it with the network shown here?")
                                   .arg(MBus_File, Load_Error),
                               QStringLiteral("Confirm"), TMsgIcon::Warning, TMsgButtons::YesNo)
               != mrYes)
        return;
    // When the write fails, the dialog stays open with list and tree as they were, so the user can
    // try again.
    try {
        Write_MBus_Network(MBus_File, Nodi_List, Converter_Type);
    } catch (const Exception &e) {
        Show_Error(e.Message());
        return;
    }
    // The steps from here on run only after the file is written; clearing the network earlier
    // would lose the edits on a failed write.
    Load_Error.clear();
    Clear_Network();
    // The close query asks only for mrCancel, so Is_Change does not matter here; the next load
    // resets it.
    SetModalResult(mrOk);
}

bool TFMeter_Bus::May_Discard_Changes()
{
    // Without changes the answer is yes and no question appears. Shared by the Cancel button and
    // the close query.
    return !Is_Change
           || MessageBoxes().Show(Lang_Text(350), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo)
                  == mrYes;
}

void TFMeter_Bus::PbButton4Click(TObject *)
{
    if (!May_Discard_Changes())
        return;
    // Set before the modal result, which leads to the close query; otherwise the user would be
    // asked the same question twice.
    Discard_Confirmed = true;
    SetModalResult(mrCancel);
}
