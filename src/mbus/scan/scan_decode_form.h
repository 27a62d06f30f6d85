#pragma once

// The "Scan & Decode" window: the user picks the kind of scan and its
// options, starts, stops or aborts it and follows its progress; after a wired
// scan the meters found stand in a check-box tree, during a wireless scan
// every meter heard is a row of a table. The ticked part is saved as the
// project's M-Bus network.
//
// The window is a thin layer over the scan engine (TMBusScanDecode): the
// engine's worker and listener threads hand their notices back to this
// window's thread, and the window reads the result lists only there.
//
// Sources: scan_decode_form.cpp (options, layout, start, progress),
// scan_results_form.cpp (trees, wireless table, key entry, saving).

#include "platform/ui/form_on_demand.h"
#include "mbus/scan/network_writer.h"
#include "mbus/scan/scan_decode.h"
#include "mbus/scan/scan_tree.h"
#include "platform/ui/form.h"

#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TCheckBox;
class TComboBox;
class TEdit;
class TImageList;
class TLabel;
class TListBox;
class TLoomStringGrid;
class TMenuItem;
class TPanel;
class TPbButton;
class TPopupMenu;
class TTimer;

// The colour of a line of the progress list: red for an address where no
// meter answered, blue otherwise.
bool Progress_Line_Not_Found(const QString &line);

class TFScanDecode : public TForm
{
public:
    explicit TFScanDecode(TComponent *owner);
    ~TFScanDecode() override;

    // Set by the main window before showing: the device code (selects the
    // address elements read from ParGen.xml and the save's variants), the
    // project's M_Bus.xml path and the scan kind (1: wireless offered too).
    int XML_Code_Dev = 0;
    QString FileName_MBus;
    int Form_Type = 0;
    bool Cyclic_Scan = false;
    int Error_Cyclic = 0;

    TMBusScanDecode &Engine() { return *TR_ScanDecode; }

    // ---- window events
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void BtnClick(TObject *Sender);
    void CB_HardwareTypeChange(TObject *Sender);
    void E_IPKeyPress(TObject *Sender, QChar &Key);
    void Btn_COM_ListClick(TObject *Sender);
    void T_InScanTimer(TObject *Sender);
    void Ciclic1Click(TObject *Sender);
    void Set_Lang();

    // ---- options and progress (scan_decode_form.cpp)
    void Move_Object_Type_Form();
    void Move_Object_Select_Hardware();
    void Form_Style(int n);
    int Style() const { return FStyle; }
    void Update_List_of_COM_Port();
    void Select_Scan();
    void StartScan();
    void StarScanWireless();
    void Show_Scan_Progress(int Kind, int Value, int Found, int ScanKind);
    bool Wireless_Chosen() const;

    // ---- results and saving (scan_results_form.cpp)
    void Show_Slave_in_Tree();
    void Show_Slave_in_Tree_Wireless(int Index);
    void Show_Wireless_Slave_Row(int Index);
    void LSG_WirelessClickCell(int ARow, int ACol);
    void LSG_WirelessDblClickCell(int ARow, int ACol);
    void Cancel_Device_List();
    void Cancel_Device_List_Wireless();
    void Cancel_Grid_Wireless();
    void Colomns_Width_Init();
    void Select_SaveXML(int Type);
    void SaveXML(bool Append, int StartRegister, int Type);
    void SaveXMLWireless(bool Append, int StartRegister, int Type);
    void Carica_Dati_Modbus_Start_Add();
    // The options record as the save fills it.
    TSaveConfXML Save_Options(bool Append, int StartRegister, int Type, bool wireless) const;
    // Where the key dialog goes for a double click at `screen` (the mouse in
    // screen coordinates) with the mouse at `client` in a client area of
    // `clientSize`: moved left and up by as much as it would stick out.
    static QPoint Key_Dialog_Place(QPoint screen, QPoint client, QSize clientSize, QSize dialogSize);

    // The tree node check state as the save reads it.
    bool Is_Ticked(void *node) const;

    // ---- controls
    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPanel *P_Main = nullptr;
    TLabel *L_ScanMethod = nullptr;
    TComboBox *CB_ScanMethod = nullptr;
    TLabel *L_ScanBy = nullptr;
    TComboBox *CB_ScanBy = nullptr;
    TLabel *L_HardwareType = nullptr;
    TComboBox *CB_HardwareType = nullptr;
    TLabel *L_IP = nullptr;
    TEdit *E_IP1 = nullptr;
    TEdit *E_IP2 = nullptr;
    TEdit *E_IP3 = nullptr;
    TEdit *E_IP4 = nullptr;
    TLabel *L_IP_Dot1 = nullptr;
    TLabel *L_IP_Dot2 = nullptr;
    TLabel *L_IP_Dot3 = nullptr;
    TLabel *L_Port = nullptr;
    TEdit *E_Port = nullptr;
    TLabel *L_ComPort = nullptr;
    TComboBox *CB_ComPort = nullptr;
    TPbButton *Btn_COM_List = nullptr;
    TLabel *L_MBus_ParGen = nullptr;
    TLabel *L_MBus_Baud = nullptr;
    TComboBox *CB_MBus_Baud = nullptr;
    TLabel *L_MBus_Parity = nullptr;
    TComboBox *CB_MBus_Parity = nullptr;
    TLabel *L_wMBus_Mode = nullptr;
    TComboBox *CB_wMBus_Mode = nullptr;
    TLabel *L_wMBus_Radio_Channel = nullptr;
    TComboBox *CB_wMBus_Radio_Channel = nullptr;
    TLabel *L_Option_Scan = nullptr;
    TCheckBox *CB_Opt_App_Reset = nullptr;
    TCheckBox *CB_Opt_SND_NKE = nullptr;
    TLabel *L_Opt_Cut_After = nullptr;
    TEdit *E_Opt_Cut_After = nullptr;
    TCheckBox *CB_Opt_Use_Fix_C_Field = nullptr;
    TComboBox *CB_Opt_Use_Fix_C_Field_Value = nullptr;
    TCheckBox *CB_Opt_Check_BCD_to_Int = nullptr;
    TCheckBox *CB_Opt_Enable_Remote_Scan = nullptr;

    TPanel *P_TreeView = nullptr;
    TLabel *L_ScanProgress = nullptr;
    TLabel *L_Num_Slave = nullptr;
    TLabel *L_AvailableDevice = nullptr;
    TListBox *LB_AvailableDevice = nullptr;
    std::unique_ptr<TScan_Tree> VST;
    TPanel *P_View_Wireless = nullptr;
    TLoomStringGrid *LSG_Wireless = nullptr;
    std::unique_ptr<TScan_Tree> VST_Wireless;

    TPanel *P_Buttons = nullptr;
    TPbButton *Btn_StartScan = nullptr;
    TPbButton *Btn_StopScan = nullptr;
    TPbButton *Btn_AbortScan = nullptr;
    TPbButton *Btn_NewScan = nullptr;
    TPbButton *Btn_SaveConf = nullptr;
    TPbButton *Btn_SaveConfManual = nullptr;
    TTimer *T_InScan = nullptr;
    TLabel *Label1 = nullptr;
    TPopupMenu *PopupMenu1 = nullptr;
    TMenuItem *Ciclic1 = nullptr;
    std::unique_ptr<TImageList> IL_Tree1;
    std::unique_ptr<TImageList> IL_Wireless_Table;

private:
    void Build_Controls();
    void Build_Results();
    void VST_WirelessChecked(TScan_Tree::TNode node, bool checked);
    void Add_Progress_Line(const QString &line);
    void Load_Converter_Address();

    std::unique_ptr<TMBusScanDecode> TR_ScanDecode;
    int FStyle = 1;
    bool FWireless_Scan = false;   // the kind of the last start
    int FPress_X = 0, FPress_Y = 0;
    // Positions of the variables the user unticked, per radio meter: a
    // meter's next telegram replaces its variables, the choice stays.
    std::map<const TSlave_wMBus *, std::set<int>> FWireless_Unticked;
};
extern TFormOnDemand<TFScanDecode> FScanDecode;
