#pragma once

// The M-Bus network editor (M_Bus.xml of the wired and wireless M-Bus
// editions): a tree of nodes and their variables beside two pages of input
// fields, which add a new node or variable or change the selected one.
//
// The network lives in Nodi_List and the tree from showing to OK or Cancel;
// the root's children and Nodi_List match by index, and so do each node
// item's children and that node's Var_List. OK writes the whole file. The
// copy buffers of one node and one variable last for the whole run.

#include "platform/ui/form_on_demand.h"
#include "mbus/editor/mbus_network.h"
#include "mbus/editor/node_checks.h"
#include "platform/ui/form.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TCheckBox;
class TComboBox;
class TControl;
class TEdit;
class TLabel;
class TLoomPageControl;
class TLoomTabSheet;
class TMenuItem;
class TPanel;
class TPbButton;
class TPopupMenu;
class TRadioButton;
class TTreeNode;
class TTreeView;

class TFMeter_Bus : public TForm
{
public:
    explicit TFMeter_Bus(TComponent *owner);
    ~TFMeter_Bus() override;

    void Set_Lang();

    // ---- the network and the selection
    std::vector<TNodo> Nodi_List;
    TTreeNode *NODE_ORIG = nullptr;     // the root item "M-Bus Network"
    TTreeNode *NODE_ID = nullptr;       // the selected node, or the node of the selected variable
    TTreeNode *SELECT_NODE = nullptr;   // the selected node or variable
    int IND_NODO = -1;
    int IND_VAR = -1;
    bool Is_Change = false;
    bool Discard_Confirmed = false;     // Cancel asked already; the close must not ask again
    std::optional<TVariabile> Copy_Var;
    std::optional<TNodo> Copy_Node;
    // The message handlers of CB_Var_ToD and CB_VIFE before the editor
    // hooked them to open their wide lists towards the left.
    TWndMethod CB_VAR_TOD_WindowProcORIGINAL;
    TWndMethod CB_VIFE_WindowProcORIGINAL;
    // Why the last load stopped early (empty when the whole file was read). OK
    // asks before it writes a network that was read only in part.
    QString Load_Error;

    // The engineering-unit picker: gets the field's text, answers true with the
    // chosen unit in it. Installed by the program; without one the field is
    // edited by hand only.
    static std::function<bool(QString &unit)> Eng_Unit_Picker;

    // ---- handlers (public so that the main window and tests can drive them)
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void TWClick(TObject *Sender);
    void btn_Add_NodeClick(TObject *Sender);
    void btn_Add_VarClick(TObject *Sender);
    void btn_Delete_ItemClick(TObject *Sender);
    void Btn_ImportNet_Click(TObject *Sender);
    void PbButton2Click(TObject *Sender);   // OK
    void PbButton4Click(TObject *Sender);   // Cancel
    // Every way out but OK (Cancel, Escape, the close box) asks before
    // unsaved changes are dropped; true when they may go.
    bool May_Discard_Changes();
    void CB_MBus_TypeChange(TObject *Sender);
    void CB_Var_ToDChange(TObject *Sender);
    void CB_Var_DimChange(TObject *Sender);
    void CB_Var_ToDSelect(TObject *Sender);
    void CB_VIFESelect(TObject *Sender);
    void E_BACnet_EngUnitDblClick(TObject *Sender);
    void CB_SelDevChange(TObject *Sender);
    void CopyVariable1Click(TObject *Sender);
    void PasteVariable1Click(TObject *Sender);
    void CopyNode1Click(TObject *Sender);
    void PasteNode1Click(TObject *Sender);

    // Shows text 338 and answers false when a node has this address of this kind.
    bool Check_Node_ID2(int address, int kind);

    void Aggiorna_Label();
    void Sposta_Oggetti_Var(int listKind);
    void Nodes_Move_Elements();
    // Which variable layout the Variables page shows (0 by type, 1 by position).
    int Var_Layout() const { return FVar_Layout; }

    // What the pages hold, as the checks read it.
    TNode_Input Node_Input() const;
    TVar_Input Var_Input() const;

    // ---- controls
    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TTreeView *TW = nullptr;
    TLoomPageControl *PageControl1 = nullptr;
    TLoomTabSheet *TS_Nodes = nullptr;
    TLoomTabSheet *TS_Variables = nullptr;
    TPopupMenu *PM_CopyPaste = nullptr;
    TMenuItem *CopyVariable1 = nullptr;
    TMenuItem *PasteVariable1 = nullptr;
    TMenuItem *CopyNode1 = nullptr;
    TMenuItem *PasteNode1 = nullptr;
    TMenuItem *DeleteItems1 = nullptr;
    TPbButton *PbButton2 = nullptr;   // OK
    TPbButton *PbButton4 = nullptr;   // Cancel
    TPbButton *Btn_ImportNet = nullptr;

    // Nodes page
    TLabel *L_SelDev = nullptr;
    TComboBox *CB_SelDev = nullptr;
    TCheckBox *CB_Enable_Node = nullptr;
    TLabel *L_Node_Desc = nullptr;
    TEdit *E_New_Node_Desc = nullptr;
    TLabel *L_MBus_Type = nullptr;
    TComboBox *CB_MBus_Type = nullptr;
    TRadioButton *RB_ID_Primary = nullptr;
    TEdit *E_New_Node_ID_Pri = nullptr;
    TRadioButton *RB_ID_Secondary = nullptr;
    TEdit *E_New_Node_ID_Sec = nullptr;
    TCheckBox *CB_Node_State = nullptr;
    TComboBox *CB_NS_VarType = nullptr;
    TCheckBox *CB_Ident_Num = nullptr;
    TComboBox *CB_IN_VarType = nullptr;
    TLabel *L_Swap_IN = nullptr;
    TComboBox *CB_Swap_IN = nullptr;
    TCheckBox *CB_BCDtoINT_IN = nullptr;
    TCheckBox *CB_SND_NKE = nullptr;
    TCheckBox *CB_Reset_App = nullptr;
    TLabel *L_Var_Type = nullptr;
    TComboBox *CB_Var_Type = nullptr;
    TLabel *L_Cut_After = nullptr;
    TComboBox *CB_Cut_After = nullptr;
    TLabel *L_Frames = nullptr;
    TPbButton *btn_Add_Node = nullptr;
    // the wireless panel
    TPanel *P_wMBus = nullptr;
    TLabel *L_wMBus_ManID = nullptr;
    TEdit *E_wMBus_ManID = nullptr;
    TLabel *L_wMBus_Add = nullptr;
    TEdit *E_wMBus_Add = nullptr;
    TLabel *L_wMBus_Ver = nullptr;
    TEdit *E_wMBus_Ver = nullptr;
    TLabel *L_wMBus_DevType = nullptr;
    TEdit *E_wMBus_DevType = nullptr;
    TCheckBox *CB_wMBus_EnKey = nullptr;
    TLabel *L_wMBus_K[16] = {};
    TEdit *E_wMBus_K[16] = {};
    TCheckBox *CB_wMBus_NodeState = nullptr;
    TComboBox *CB_wMBus_NS_VarType = nullptr;
    TCheckBox *CB_wMBus_IdentNum = nullptr;
    TComboBox *CB_wMBus_IN_VarType = nullptr;
    TCheckBox *CB_wMBus_Conv_BCD = nullptr;
    TLabel *L_wMBus_Swap_Ident = nullptr;
    TComboBox *CB_wMBus_Swap_Ident = nullptr;
    TLabel *L_wMBus_VarList = nullptr;
    TComboBox *CB_wMBus_VarList = nullptr;

    // Variables page
    TCheckBox *CB_Var_En = nullptr;
    TLabel *L_Var_Desc = nullptr;
    TEdit *E_New_Var_Desc = nullptr;
    TLabel *L_Var_ToD = nullptr;
    TComboBox *CB_Var_ToD = nullptr;
    TLabel *L_VIF_ASCII = nullptr;
    TEdit *E_VIF_ASCII = nullptr;
    TLabel *L_Var_FF = nullptr;
    TComboBox *CB_Var_FF = nullptr;
    TLabel *L_Var_Dim = nullptr;
    TComboBox *CB_Var_Dim = nullptr;
    TLabel *L_Length = nullptr;
    TEdit *E_Length = nullptr;
    TLabel *L_Var_Unit = nullptr;
    TComboBox *CB_Var_Unit = nullptr;
    TLabel *L_Sto_Num = nullptr;
    TEdit *E_Sto_Num = nullptr;
    TLabel *L_Tariff = nullptr;
    TEdit *E_Tariff = nullptr;
    TLabel *L_VIFE = nullptr;
    TComboBox *CB_VIFE = nullptr;
    TCheckBox *CB_BCDtoINT = nullptr;
    TLabel *L_Position = nullptr;
    TEdit *E_Position = nullptr;
    TLabel *L_BACnet_EngUnit = nullptr;
    TEdit *E_BACnet_EngUnit = nullptr;
    TPbButton *Btn_BACnet_Eng_Unit = nullptr;
    TLabel *L_BACnet_DataType = nullptr;
    TComboBox *CB_BACnet_DataType = nullptr;
    TLabel *L_PostOpe = nullptr;
    TComboBox *CB_PostOpe = nullptr;
    TPbButton *btn_Add_Var = nullptr;

private:
    void Load_Network();
    void Clear_Network();
    void Select_Nothing();
    void Show_Node(const TNodo &node);
    void Show_Variable(const TVariabile &variable);
    void Reset_Variable_Fields();
    void Take_Selection(TTreeNode *item);
    bool Wireless_Chosen() const;
    // The node the fields describe; raises EConvertError for an address that is no number.
    TNodo Node_From_Fields(const TNodo *previous) const;
    TVariabile Var_From_Fields() const;
    QString Node_Tree_Text_From_Fields() const;
    void Add_Node_Item(const TNodo &node, const QString &text);
    void Build_Controls();
    int FVar_Layout = 0;
};

extern TFormOnDemand<TFMeter_Bus> FMeter_Bus;
