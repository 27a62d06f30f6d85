/*
 * Builds the M-Bus scan window, turns its fields into a start of the scan engine and shows the
 * progress and the outcome. The constructor creates the controls and hooks the events; FormCreate
 * then creates the engine, which the later handlers use without a check. A click on the start
 * button goes through Select_Scan to the wired or the wireless start, which hands the engine a
 * callback, changes the page and switches on T_InScan. From then on callbacks add lines or rows,
 * while the timer polls InScan and moves to the result page once the scan has ended. Form_Style
 * holds the page numbers: 1 settings, 2 and 3 wired running and finished, 4 and 5 wireless running
 * and finished.
 */
#include "mbus/scan/scan_decode_form.h"

#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "app/validators/serial_ports.h"
#include "controls/button/pbbutton.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/make_control.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "platform/xml/xml_document.h"
#include "platform/rtl/thread_handover.h"

#include <QFileInfo>
#include <QListWidget>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QThread>

// The window's destructor empties this when it still refers to that window, so no caller is left
// with a dangling pointer.
TFormOnDemand<TFScanDecode> FScanDecode;

namespace {

constexpr int kMainWidth = 922;

// Draws the progress list: one 13-pixel row per line, blue when a meter was
// found, red in two columns (address, then the "[NOT FOUND]" mark from x 70)
// when none answered.
class TProgressDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the height is fixed; the width stays the one the style computes for the text.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 13);
    }

    // Paints the whole row itself and never asks the base class, so a selected row looks like any
    // other. The painter is shared between rows, hence the save and restore around the pen and
    // font changes.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString line = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        painter->setFont(option.font);
        const QRect r = option.rect;
        if (!Progress_Line_Not_Found(line)) {
            painter->setPen(QColor(0, 0, 255));
            // A found primary address ends in a tab, which TextExpandTabs turns into blank space.
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, line);
        } else {
            painter->setPen(QColor(255, 0, 0));
            // The caller's test guarantees a bracket here. For "ID = 5", a tab and "[NOT FOUND]",
            // the bracket is at 7: the left part trims to "ID = 5", and the rest, taken from 6 so
            // that it includes the tab, trims to "[NOT FOUND]". The lower bound of 0 covers a line
            // that starts with the bracket.
            const int bracket = int(line.indexOf(u'['));
            const QString first = line.left(bracket).trimmed();
            const QString rest = line.mid(std::max(bracket - 1, 0)).trimmed();
            painter->drawText(QRect(r.left(), r.top(), 70, r.height()), Qt::AlignLeft | Qt::AlignVCenter, first);
            // A row narrower than 71 pixels gets an empty rectangle instead of a negative width.
            painter->drawText(QRect(r.left() + 70, r.top(), std::max(r.width() - 71, 0), r.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, rest);
        }
        painter->restore();
    }
};

// Creates a pick list in the field column at x 176. Its top stays 0 until Move_Object_Type_Form
// places the row. An index of -1 leaves the list without a choice, as for the COM ports before
// they are read.
TComboBox *Make_List(TForm *form, TWinControl *parent, const char *name, std::initializer_list<const char *> items,
                     int index, int width = 150)
{
    auto *cb = Make_Control<TComboBox>(form, parent, QLatin1String(name), 176, 0, width, 21);
    // The user can only pick an entry, not type one, so code that reads the index or the text gets
    // one of the entries given here.
    cb->SetStyle(csDropDownList);
    for (const char *item : items)
        cb->Items()->Add(QLatin1String(item));
    cb->SetItemIndex(index);
    return cb;
}

} // namespace

// The mark is a fixed literal that Show_Scan_Progress appends, not a Lang_Text entry, so this test
// works in whatever language the window is shown. Change the two together.
bool Progress_Line_Not_Found(const QString &line)
{
    return line.contains(QLatin1String("[NOT FOUND]"));
}

TFScanDecode::TFScanDecode(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FScanDecode"));
    SetBorderStyle(bsSingle);
    SetBorderIcons({biSystemMenu});
    SetPosition(poScreenCenter);
    SetColor(TColor(Shell_Form_Color));
    Font()->SetName(QStringLiteral("Verdana"));
    Font()->SetHeight(-11);
    SetClientWidth(kMainWidth);
    SetClientHeight(523);
    Build_Controls();
    Build_Results();
    // FormCreate already reaches for controls such as LB_AvailableDevice, so the events are hooked
    // after both build steps.
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

// TR_ScanDecode is null when FormCreate never ran, hence the check before parking.
TFScanDecode::~TFScanDecode()
{
    // The engine first: its threads end before the trees and lists go; the
    // trees' controls belong to the window, their wrappers go with it.
    if (TR_ScanDecode)
        TR_ScanDecode->Park();
    TR_ScanDecode.reset();
    // The global may already refer to another window; it is cleared only when it names this one.
    if (FScanDecode == this)
        FScanDecode = nullptr;
}

// Creates the fixed panels and the settings controls. The title takes the top, the buttons the
// bottom, and P_Main fills what is left. The settings are created with top 0 and only their x
// matters here; Move_Object_Type_Form gives them their rows and decides which are visible.
void TFScanDecode::Build_Controls()
{
    P_Title = new TPanel(this);
    P_Title->SetName(QStringLiteral("P_Title"));
    P_Title->SetParent(this);
    P_Title->SetBevelOuter(bvNone);
    P_Title->SetShowCaption(false);
    P_Title->SetColor(clWhite);
    P_Title->SetHeight(69);
    P_Title->SetAlign(alTop);
    L_SW_Code = Make_Label(this, P_Title, QStringLiteral("L_SW_Code"), 16, 4);
    L_SW_Code->Font()->SetHeight(-32);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = Make_Label(this, P_Title, QStringLiteral("L_SW_Desc"), 18, 46);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    P_Buttons = new TPanel(this);
    P_Buttons->SetName(QStringLiteral("P_Buttons"));
    P_Buttons->SetParent(this);
    P_Buttons->SetBevelOuter(bvNone);
    P_Buttons->SetShowCaption(false);
    P_Buttons->SetColor(TColor(Shell_Form_Color));
    P_Buttons->SetHeight(40);
    P_Buttons->SetAlign(alBottom);
    // The buttons are all created on the same spot; Form_Style shows the ones a page needs and
    // spreads them out. They share one handler, which tells them apart by the sender.
    auto button = [this](TPbButton *&b, const char *name) {
        b = Make_Control<TPbButton>(this, P_Buttons, QLatin1String(name), 16, 6, 145, 28);
        b->OnClick = [this](TObject *s) { BtnClick(s); };
    };
    button(Btn_StartScan, "Btn_StartScan");
    button(Btn_StopScan, "Btn_StopScan");
    button(Btn_AbortScan, "Btn_AbortScan");
    button(Btn_NewScan, "Btn_NewScan");
    button(Btn_SaveConf, "Btn_SaveConf");
    button(Btn_SaveConfManual, "Btn_SaveConfManual");

    P_Main = new TPanel(this);
    P_Main->SetName(QStringLiteral("P_Main"));
    P_Main->SetParent(this);
    P_Main->SetBevelOuter(bvNone);
    P_Main->SetShowCaption(false);
    P_Main->SetColor(TColor(Shell_Form_Color));
    P_Main->SetAlign(alClient);

    auto label = [this](TLabel *&l, const char *name, int left) {
        l = Make_Label(this, P_Main, QLatin1String(name), left, 0);
    };
    label(L_ScanMethod, "L_ScanMethod", 32);
    CB_ScanMethod = Make_List(this, P_Main, "CB_ScanMethod", {"M-Bus Wired", "M-Bus Wireless"}, 0);
    label(L_ScanBy, "L_ScanBy", 32);
    CB_ScanBy = Make_List(this, P_Main, "CB_ScanBy", {"Primary Address", "Secondary Address"}, 0);
    label(L_HardwareType, "L_HardwareType", 32);
    CB_HardwareType = Make_List(this, P_Main, "CB_HardwareType", {"Ethernet", "Serial"}, 0);
    label(L_IP, "L_IP", 32);
    const char *ipNames[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
    const char *ipValues[] = {"192", "168", "2", "205"};
    TEdit **ips[] = {&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    // The fields start at 176, 242, 308 and 374 and are 57 wide, so the first ends at 233 and the
    // dot at 237 falls in the gap before 242.
    for (int i = 0; i < 4; ++i) {
        *ips[i] = Make_Control<TEdit>(this, P_Main, QLatin1String(ipNames[i]), 176 + 66 * i, 0, 57, 21);
        (*ips[i])->SetText(QLatin1String(ipValues[i]));
        (*ips[i])->OnKeyPress = [this](TObject *s, QChar &k) { E_IPKeyPress(s, k); };
    }
    label(L_IP_Dot1, "L_IP_Dot1", 237);
    label(L_IP_Dot2, "L_IP_Dot2", 303);
    label(L_IP_Dot3, "L_IP_Dot3", 369);
    for (TLabel *dot : {L_IP_Dot1, L_IP_Dot2, L_IP_Dot3})
        dot->SetCaption(QStringLiteral("."));
    label(L_Port, "L_Port", 32);
    E_Port = Make_Control<TEdit>(this, P_Main, QStringLiteral("E_Port"), 176, 0, 57, 21);
    E_Port->SetText(QStringLiteral("502"));
    label(L_ComPort, "L_ComPort", 32);
    CB_ComPort = Make_List(this, P_Main, "CB_ComPort", {}, -1);
    Btn_COM_List = Make_Control<TPbButton>(this, P_Main, QStringLiteral("Btn_COM_List"), 332, 0, 24, 24);
    Btn_COM_List->SetCaption(QStringLiteral("..."));
    Btn_COM_List->SetHint(QStringLiteral("Update COM Ports List"));
    Btn_COM_List->SetShowHint(true);
    Btn_COM_List->OnClick = [this](TObject *s) { Btn_COM_ListClick(s); };
    label(L_MBus_ParGen, "L_MBus_ParGen", 16);
    L_MBus_ParGen->Font()->SetStyle({fsBold});
    label(L_MBus_Baud, "L_MBus_Baud", 32);
    // StartScan parses the text of the chosen entry, so the entries must stay plain numbers. Index
    // 3 is 2400, the same rate StartScan falls back to.
    CB_MBus_Baud = Make_List(this, P_Main, "CB_MBus_Baud",
                             {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"}, 3);
    label(L_MBus_Parity, "L_MBus_Parity", 32);
    // The index goes to the engine as the parity choice, 0 none, 1 even, 2 odd, so the order of
    // the entries must not change.
    CB_MBus_Parity = Make_List(this, P_Main, "CB_MBus_Parity", {"NONE", "EVEN", "ODD"}, 1);
    label(L_wMBus_Mode, "L_wMBus_Mode", 32);
    // The order must match the modes table in StarScanWireless, which turns the index into the
    // engine's mode number.
    CB_wMBus_Mode = Make_List(this, P_Main, "CB_wMBus_Mode", {"S", "T", "N1", "N2", "C"}, 1);
    label(L_wMBus_Radio_Channel, "L_wMBus_Radio_Channel", 32);
    // The engine receives the index of the entry as the radio channel, not its text, so entries
    // may be reworded but not reordered.
    CB_wMBus_Radio_Channel =
        Make_List(this, P_Main, "CB_wMBus_Radio_Channel",
                  {"1a @ 4800 bps", "1b @ 4800 bps", "2a @ 2400 bps", "2b @ 2400 bps", "3a @ 4800 bps",
                   "3b @ 4800 bps", "0 @ 19200 bps", "2a @ 4800 bps", "2b @ 4800 bps"},
                  0);
    label(L_Option_Scan, "L_Option_Scan", 16);
    L_Option_Scan->Font()->SetStyle({fsBold});
    auto check = [this](TCheckBox *&c, const char *name) {
        c = Make_Control<TCheckBox>(this, P_Main, QLatin1String(name), 32, 0, 320, 17);
    };
    check(CB_Opt_App_Reset, "CB_Opt_App_Reset");
    check(CB_Opt_SND_NKE, "CB_Opt_SND_NKE");
    label(L_Opt_Cut_After, "L_Opt_Cut_After", 32);
    E_Opt_Cut_After = Make_Control<TEdit>(this, P_Main, QStringLiteral("E_Opt_Cut_After"), 176, 0, 57, 21);
    E_Opt_Cut_After->SetText(QStringLiteral("3"));
    CB_Opt_Use_Fix_C_Field = Make_Control<TCheckBox>(this, P_Main, QStringLiteral("CB_Opt_Use_Fix_C_Field"), 32, 0,
                                                      140, 17);
    CB_Opt_Use_Fix_C_Field_Value = Make_List(this, P_Main, "CB_Opt_Use_Fix_C_Field_Value", {"0x5X", "0x7X"}, 0, 80);
    check(CB_Opt_Check_BCD_to_Int, "CB_Opt_Check_BCD_to_Int");
    check(CB_Opt_Enable_Remote_Scan, "CB_Opt_Enable_Remote_Scan");

    for (TComboBox *cb : {CB_HardwareType, CB_MBus_Baud, CB_MBus_Parity, CB_ScanBy, CB_ScanMethod})
        cb->OnChange = [this](TObject *s) { CB_HardwareTypeChange(s); };

    // The end of a scan is found by polling once a second. The timer stays off until a scan has
    // been started.
    T_InScan = new TTimer(this);
    T_InScan->SetName(QStringLiteral("T_InScan"));
    T_InScan->SetEnabled(false);
    T_InScan->SetInterval(1000);
    T_InScan->OnTimer = [this](TObject *s) { T_InScanTimer(s); };

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    Ciclic1 = new TMenuItem(this);
    Ciclic1->SetName(QStringLiteral("Ciclic1"));
    Ciclic1->SetCaption(QStringLiteral("Scan Cyclic"));
    Ciclic1->OnClick = [this](TObject *s) { Ciclic1Click(s); };
    PopupMenu1->Items()->Add(Ciclic1);
}

// Creates the engine and connects it to this window. The worker thread is started only after
// Hand_Back and Report_Problem are set, because it may use them from then on and they are not
// guarded by a lock.
void TFScanDecode::FormCreate(TObject *)
{
    TR_ScanDecode = std::make_unique<TMBusScanDecode>();
    // Notices of the worker and listener threads are queued to this window's
    // thread; a notice still queued when the window goes is dropped with it.
    QPointer<QWidget> window(Handle());
    TR_ScanDecode->Hand_Back = [window](std::function<void()> fn) {
        if (!window)
            return;
        // A notice raised on the window's own thread runs at once; one from the worker or the
        // listener is queued and runs when the event loop gets to it.
        if (QThread::currentThread() == window->thread())
            fn();
        else
            Post_Queued(window.data(), std::move(fn));
    };
    TR_ScanDecode->Report_Problem = [](const QString &text) { Show_Error(text); };
    TR_ScanDecode->Start_Thread();
    QListWidget *progress = LB_AvailableDevice->Widget();
    // setItemDelegate does not take ownership, so the list widget is made the delegate's parent
    // and frees it.
    progress->setItemDelegate(new TProgressDelegate(progress));
    // Form_Type 0 is the layout without the choice between wired and wireless; Wireless_Chosen
    // needs 1.
    Form_Type = 0;
    CB_ScanMethod->SetItemIndex(0);
    Colomns_Width_Init();
    P_View_Wireless->SetHeight(200);
    Set_Lang();
}

void TFScanDecode::Set_Lang()
{
    SetCaption(Lang_Text(1300));
    L_SW_Code->SetCaption(Lang_Text(1301));
    L_SW_Desc->SetCaption(Lang_Text(1302));
    L_ScanMethod->SetCaption(Lang_Text(1331));
    // Replaces the entries in place, in the same order, and sets the selection again afterwards.
    // Only the texts change: the scan code goes by the index of these lists, so a text number
    // given out of order would start the wrong kind of scan. The baud, parity and radio lists are
    // left untranslated.
    auto items = [](TComboBox *cb, std::initializer_list<int> texts) {
        const int index = cb->ItemIndex();
        int i = 0;
        for (int t : texts)
            cb->Items()->Put(i++, Lang_Text(t));
        cb->SetItemIndex(index);
    };
    items(CB_ScanMethod, {1332, 1333});
    L_ScanBy->SetCaption(Lang_Text(1303));
    items(CB_ScanBy, {1304, 1305});
    L_HardwareType->SetCaption(Lang_Text(1306));
    items(CB_HardwareType, {1307, 1308});
    L_IP->SetCaption(Lang_Text(1309));
    L_Port->SetCaption(Lang_Text(1336));
    L_ComPort->SetCaption(Lang_Text(1310));
    L_MBus_ParGen->SetCaption(Lang_Text(1311));
    L_MBus_Baud->SetCaption(Lang_Text(1312));
    L_MBus_Parity->SetCaption(Lang_Text(1313));
    L_wMBus_Mode->SetCaption(Lang_Text(1334));
    L_wMBus_Radio_Channel->SetCaption(Lang_Text(1335));
    L_Option_Scan->SetCaption(Lang_Text(1314));
    CB_Opt_App_Reset->SetCaption(Lang_Text(1315));
    CB_Opt_SND_NKE->SetCaption(Lang_Text(1316));
    L_Opt_Cut_After->SetCaption(Lang_Text(1317));
    CB_Opt_Use_Fix_C_Field->SetCaption(Lang_Text(1340));
    CB_Opt_Check_BCD_to_Int->SetCaption(Lang_Text(1341));
    CB_Opt_Enable_Remote_Scan->SetCaption(Lang_Text(1342));
    L_ScanProgress->SetCaption(Lang_Text(1318));
    L_AvailableDevice->SetCaption(Lang_Text(1320));
    Btn_StartScan->SetCaption(Lang_Text(1321));
    Btn_StopScan->SetCaption(Lang_Text(1322));
    Btn_AbortScan->SetCaption(Lang_Text(1323));
    Btn_NewScan->SetCaption(Lang_Text(1324));
    Btn_SaveConf->SetCaption(Lang_Text(1325));
    Btn_SaveConfManual->SetCaption(Lang_Text(1339));
}

// Prepares the settings page each time the window is shown. The rows are laid out explicitly
// because Form_Style(1) does not do it, and Run wakes the worker that FormClose parked.
void TFScanDecode::FormShow(TObject *)
{
    Move_Object_Type_Form();
    // Serial adapters come and go, so the list is read again at each showing.
    Update_List_of_COM_Port();
    TR_ScanDecode->Run();
    Load_Converter_Address();
    Form_Style(1);
    // The settings come first, as they stand, and the keyboard starts on the
    // first of them: on Start Scan, Enter would scan the network at once.
    Order_Tabs_As_Shown(this, true);
    if (TWinControl *first = P_Main->FindNextControl(nullptr, true, true, false))
        SetActiveControl(first);
}

// Fills the four address fields from the project file. The device code chooses the element names,
// and a digit from 1 to 4 is added for the part: code 10 reads Eth_IP1 to Eth_IP4. Without a file
// name, a file or a root element, the fields keep what they hold.
void TFScanDecode::Load_Converter_Address()
{
    if (ParGen_File.isEmpty() || !QFileInfo::exists(ParGen_File))
        return;
    QString prefix;
    switch (XML_Code_Dev) {
    case 15: prefix = QStringLiteral("Modbus_TCP_Slave_IP"); break;
    case 11: case 17: case 20: prefix = QStringLiteral("PROFINET_IP"); break;
    case 10: case 16: case 19: prefix = QStringLiteral("Eth_IP"); break;
    case 6: prefix = QStringLiteral("BACnet_IP"); break;
    case 18: prefix = QStringLiteral("Ethernet_IP"); break;
    default: prefix = QStringLiteral("IP_"); break;
    }
    TXmlDocument doc;
    try {
        doc.LoadFromFile(ParGen_File);
    } catch (const Exception &) {
        return; // an unreadable file leaves the address as it was
    }
    const TXmlNode root = doc.Root();
    if (!root)
        return;
    // The wireless edition's file keeps the converter's address in the
    // BACnet/IP block, not under the generic names: a file that holds none
    // of the generic elements gives that address, so that the scan talks to
    // the project's converter and not to the factory address.
    auto holds = [&root](const QString &p) {
        for (int i = 1; i <= 4; ++i)
            if (root.FindChild(p + QString::number(i)))
                return true;
        return false;
    };
    if (prefix == QLatin1String("IP_") && !holds(prefix))
        prefix = QStringLiteral("BACnet_IP");
    TEdit *edits[] = {E_IP1, E_IP2, E_IP3, E_IP4};
    for (int i = 0; i < 4; ++i) {
        // Each part is taken on its own; a missing element leaves just that field unchanged.
        const TXmlNode n = root.FindChild(prefix + QString::number(i + 1));
        if (n)
            edits[i]->SetText(n.Text());
    }
}

void TFScanDecode::FormClose(TObject *, TCloseAction &)
{
    // Park aborts a running scan; the worker still runs the closing steps,
    // so the converter's scan mode is switched off before the link closes,
    // and parks afterwards. The window does not wait for it.
    TR_ScanDecode->Park();
}

// Reads the ports anew and selects the first one, which also replaces an earlier choice. With no
// port found the list stays empty.
void TFScanDecode::Update_List_of_COM_Port()
{
    CB_ComPort->Items()->Clear();
    for (const QString &port : List_COM_Ports())
        CB_ComPort->Items()->Add(port);
    if (CB_ComPort->Items()->Count() > 0)
        CB_ComPort->SetItemIndex(0);
}

void TFScanDecode::Btn_COM_ListClick(TObject *)
{
    Update_List_of_COM_Port();
}

// Both conditions are needed: with Form_Type 0 the method list is hidden, and an index left in it
// must not count.
bool TFScanDecode::Wireless_Chosen() const
{
    return Form_Type == 1 && CB_ScanMethod->ItemIndex() == 1;
}

void TFScanDecode::CB_HardwareTypeChange(TObject *)
{
    Move_Object_Type_Form();
}

// Lays out the settings from the current choices: every branch shows its own controls and hides
// those of the other, since both kinds of scan share one panel. Here h is the top of the hardware
// row and the rows below are offset from it. For a wired scan with Form_Type 1, h is 75, the
// address row is at 99, and the parameter block starts at 99 + 32 = 131.
void TFScanDecode::Move_Object_Type_Form()
{
    // Places a label and its field as one row. The field goes 3 pixels higher so that its text
    // lines up with the label; a null field is for a row with a single control.
    auto row = [](TControl *labelControl, TControl *field, int y) {
        labelControl->SetTop(y);
        labelControl->SetVisible(true);
        if (field) {
            field->SetTop(y - 3);
            field->SetVisible(true);
        }
    };
    auto hide = [](std::initializer_list<TControl *> controls) {
        for (TControl *c : controls)
            c->SetVisible(false);
    };
    const bool wireless = Wireless_Chosen();
    int h = 0;
    if (Form_Type == 1) {
        SetClientHeight(571);
        row(L_ScanMethod, CB_ScanMethod, 11);
        if (wireless) {
            hide({L_ScanBy, CB_ScanBy});
            row(L_HardwareType, CB_HardwareType, 43);
            h = 43;
        } else {
            row(L_ScanBy, CB_ScanBy, 43);
            row(L_HardwareType, CB_HardwareType, 75);
            h = 75;
        }
    } else {
        SetClientHeight(523);
        hide({L_ScanMethod, CB_ScanMethod});
        row(L_ScanBy, CB_ScanBy, 11);
        row(L_HardwareType, CB_HardwareType, 43);
        h = 43;
    }
    int last = h;
    // Anything but the serial entry, also no selection at all, is laid out as Ethernet.
    if (CB_HardwareType->ItemIndex() != 1) {
        row(L_IP, E_IP1, h + 24);
        // These fields are passed in the label's place, which gets no 3-pixel shift, so h + 21
        // puts them level with E_IP1.
        for (TEdit *e : {E_IP2, E_IP3, E_IP4})
            row(e, nullptr, h + 21);
        for (TLabel *dot : {L_IP_Dot1, L_IP_Dot2, L_IP_Dot3})
            row(dot, nullptr, h + 24);
        hide({L_ComPort, CB_ComPort, Btn_COM_List});
    } else {
        hide({L_IP, E_IP1, E_IP2, E_IP3, E_IP4, L_IP_Dot1, L_IP_Dot2, L_IP_Dot3});
        row(L_ComPort, CB_ComPort, h + 24);
        Btn_COM_List->SetBounds(CB_ComPort->Left() + CB_ComPort->Width() + 6, h + 18, 24, 24);
        Btn_COM_List->SetVisible(true);
    }
    last = h + 24;
    if (wireless) {
        row(L_Port, E_Port, h + 48);
        last = h + 48;
        // For these device codes each layout pass sets the port to 10001, and only code 18 lets
        // the user edit it. The other branch enables the field again, as a pass under another code
        // may have disabled it.
        if (XML_Code_Dev == 12 || XML_Code_Dev == 15 || XML_Code_Dev == 18) {
            E_Port->SetText(QStringLiteral("10001"));
            E_Port->SetEnabled(XML_Code_Dev == 18);
        } else {
            E_Port->SetEnabled(true);
        }
        const int b = last + 32;
        row(L_MBus_ParGen, nullptr, b);
        row(L_wMBus_Mode, CB_wMBus_Mode, b + 32);
        row(L_wMBus_Radio_Channel, CB_wMBus_Radio_Channel, b + 56);
        row(L_Option_Scan, nullptr, b + 88);
        row(CB_Opt_Check_BCD_to_Int, nullptr, b + 112);
        row(CB_Opt_Enable_Remote_Scan, nullptr, b + 136);
        hide({L_MBus_Baud, CB_MBus_Baud, L_MBus_Parity, CB_MBus_Parity, CB_Opt_App_Reset, CB_Opt_SND_NKE,
              L_Opt_Cut_After, E_Opt_Cut_After, CB_Opt_Use_Fix_C_Field, CB_Opt_Use_Fix_C_Field_Value});
    } else {
        hide({L_Port, E_Port, L_wMBus_Mode, CB_wMBus_Mode, L_wMBus_Radio_Channel, CB_wMBus_Radio_Channel});
        // With Form_Type 0 the address row is at 43 + 24 = 67, so the fixed 99 keeps the same
        // distance of 32 below it.
        const int b = Form_Type == 1 ? last + 32 : 99;
        row(L_MBus_ParGen, nullptr, b);
        row(L_MBus_Baud, CB_MBus_Baud, b + 24);
        row(L_MBus_Parity, CB_MBus_Parity, b + 48);
        row(L_Option_Scan, nullptr, b + 80);
        row(CB_Opt_App_Reset, nullptr, b + 104);
        row(CB_Opt_SND_NKE, nullptr, b + 128);
        row(L_Opt_Cut_After, E_Opt_Cut_After, b + 152);
        row(CB_Opt_Use_Fix_C_Field, CB_Opt_Use_Fix_C_Field_Value, b + 176);
        row(CB_Opt_Check_BCD_to_Int, nullptr, b + 200);
        row(CB_Opt_Enable_Remote_Scan, nullptr, b + 224);
    }
}

void TFScanDecode::Move_Object_Select_Hardware()
{
    const bool serial = CB_HardwareType->ItemIndex() == 1;
    for (TControl *c : std::initializer_list<TControl *>{L_IP, E_IP1, E_IP2, E_IP3, E_IP4, L_IP_Dot1, L_IP_Dot2,
                                                         L_IP_Dot3})
        c->SetVisible(!serial);
    for (TControl *c : std::initializer_list<TControl *>{L_ComPort, CB_ComPort, Btn_COM_List})
        c->SetVisible(serial);
}

// Switches the window to page n: it hides all buttons, shows those the page needs and, except on
// the settings page, brings the wired or the wireless panel to the front. It changes only the
// display; starting and stopping the engine is up to the callers.
void TFScanDecode::Form_Style(int n)
{
    FStyle = n;
    // The scan runs over Ethernet only: the serial choice is never offered.
    CB_HardwareType->SetItemIndex(0);
    CB_HardwareType->SetEnabled(false);
    if (n != 1)
        Move_Object_Type_Form();

    for (TPbButton *b : {Btn_StartScan, Btn_StopScan, Btn_AbortScan, Btn_NewScan, Btn_SaveConf, Btn_SaveConfManual})
        b->SetVisible(false);
    // Three button places, each 145 wide with a gap of 8: 16, 169 and 322.
    const int first = 16, second = first + 145 + 8, third = second + 145 + 8;
    auto place = [](TPbButton *b, int left) {
        b->SetLeft(left);
        b->SetVisible(true);
    };

    switch (n) {
    case 1:
        // Undoes the alNone that the other pages set, so the settings fill the window again.
        P_Main->SetAlign(alClient);
        P_TreeView->SetVisible(false);
        P_View_Wireless->SetVisible(false);
        place(Btn_StartScan, first);
        break;
    case 2:
    case 4:
        place(Btn_StopScan, first);
        place(Btn_AbortScan, second);
        break;
    case 3:
    case 5:
        place(Btn_NewScan, first);
        place(Btn_SaveConf, second);
        // For these device codes the second save button is not offered: four codes after a wired
        // scan, only code 15 after a wireless one.
        if (!(n == 3 && (XML_Code_Dev == 6 || XML_Code_Dev == 11 || XML_Code_Dev == 15 || XML_Code_Dev == 20))
            && !(n == 5 && XML_Code_Dev == 15))
            place(Btn_SaveConfManual, third);
        break;
    default:
        break;
    }
    if (n == 1)
        return;
    // P_Main is not hidden; it gives up its alignment so that the result panel can take the client
    // area and be raised over it.
    P_Main->SetAlign(alNone);
    const bool wired = n == 2 || n == 3;
    TPanel *shown = wired ? P_TreeView : P_View_Wireless;
    TPanel *hidden = wired ? P_View_Wireless : P_TreeView;
    hidden->SetVisible(false);
    shown->SetAlign(alClient);
    shown->SetVisible(true);
    shown->BringToFront();
    if (wired) {
        // The wired panel serves two pages: the progress list while the scan runs, the tree and
        // the meter count once it has ended.
        const bool running = n == 2;
        L_ScanProgress->SetCaption(Lang_Text(running ? 1318 : 1319));
        L_AvailableDevice->SetVisible(running);
        LB_AvailableDevice->SetVisible(running);
        VST->Control()->SetVisible(!running);
        L_Num_Slave->SetVisible(!running);
    }
}

// Stop and abort only set a flag in the engine, and only while a scan runs. The page does not
// change here but when T_InScanTimer sees that the scan has ended, so the closing steps can still
// run in between.
void TFScanDecode::BtnClick(TObject *Sender)
{
    if (Sender == Btn_StartScan) {
        Select_Scan();
    } else if (Sender == Btn_StopScan) {
        if (TR_ScanDecode->InScan())
            TR_ScanDecode->Stop_Scan();
    } else if (Sender == Btn_AbortScan) {
        if (TR_ScanDecode->InScan())
            TR_ScanDecode->Abort_Scan();
    } else if (Sender == Btn_NewScan) {
        Cancel_Device_List();
        Form_Style(1);
    } else if (Sender == Btn_SaveConf) {
        Select_SaveXML(0);
    } else if (Sender == Btn_SaveConfManual) {
        Select_SaveXML(1);
    }
}

// Shared by the start button and the cyclic scan; it looks at the settings anew on each call, so
// every pass uses what the fields hold at that moment.
void TFScanDecode::Select_Scan()
{
    if (Wireless_Chosen())
        StarScanWireless();
    else
        StartScan();
}

// Starts a wired scan from the fields. The page and the timer are switched only after Start_Scan
// has returned, so a start that raises leaves the user on the settings page with no timer running.
void TFScanDecode::StartScan()
{
    // A second start would clear lists that the running scan is still filling, so it is refused
    // before anything is touched.
    if (TR_ScanDecode->InScan()) {
        Show_Error(Lang_Text(1326));
        return;
    }
    Cancel_Device_List();
    const TScanType type =
        CB_ScanBy->ItemIndex() == 1 ? TScanType::saSecondaryAddress : TScanType::saPrimaryAddress;
    const bool serial = CB_HardwareType->ItemIndex() == 1;
    // One parameter carries either kind of target: a port named ttyUSB0 becomes /dev/ttyUSB0,
    // while the four fields are joined with dots into an IP address.
    const QString address = serial ? QStringLiteral("/dev/") + CB_ComPort->Text()
                                   : E_IP1->Text() + u'.' + E_IP2->Text() + u'.' + E_IP3->Text() + u'.'
                                         + E_IP4->Text();
    // Text that is no number falls back to 2400 baud and a cut-off of 3, the values the controls
    // start with.
    const int baud = StrToIntDef(CB_MBus_Baud->Text(), 2400);
    const int cutAfter = StrToIntDef(E_Opt_Cut_After->Text(), 3);
    LB_AvailableDevice->Clear();
    LB_AvailableDevice->SetVisible(true);
    // A file name left from before would make the engine's closing step write a report there.
    TR_ScanDecode->SaveXMLFile.clear();
    // T_InScanTimer uses this to choose the result page and the list to count.
    FWireless_Scan = false;
    // A start that fails (the link cannot be opened) raises before anything
    // changed but the cleared lists; the button's handler shows the error.
    TR_ScanDecode->Start_Scan(type, serial ? TSelectHard::shSerial : TSelectHard::shEthernet, address, baud,
                              CB_MBus_Parity->ItemIndex(), CB_Opt_App_Reset->Checked(), CB_Opt_SND_NKE->Checked(),
                              cutAfter, CB_Opt_Use_Fix_C_Field->Checked(),
                              uint8_t(CB_Opt_Use_Fix_C_Field_Value->ItemIndex()),
                              CB_Opt_Enable_Remote_Scan->Checked(),
                              [this](int k, int v, int f, int s) { Show_Scan_Progress(k, v, f, s); });
    Form_Style(2);
    T_InScan->SetEnabled(true);
}

// The wireless counterpart of StartScan, with the same order: refuse while a scan runs, clear,
// start, then switch the page and the timer. The link is always Ethernet, whatever the hardware
// list holds.
void TFScanDecode::StarScanWireless()
{
    if (TR_ScanDecode->InScan()) {
        Show_Error(Lang_Text(1326));
        return;
    }
    const int port = StrToIntDef(E_Port->Text(), -1);
    Cancel_Device_List_Wireless();
    const QString address =
        E_IP1->Text() + u'.' + E_IP2->Text() + u'.' + E_IP3->Text() + u'.' + E_IP4->Text();
    // Turns the list index into the engine's mode: S is 1, T is 5, N1 is 15, N2 is 17 and C is 11.
    // An index outside the list, such as -1 for no selection, gives 5, the same as T.
    static const int modes[] = {1, 5, 15, 17, 11};
    const int modeIndex = CB_wMBus_Mode->ItemIndex();
    const int mode = modeIndex >= 0 && modeIndex < 5 ? modes[modeIndex] : 5;
    Cancel_Grid_Wireless();
    FWireless_Scan = true;
    TR_ScanDecode->Start_Scan_Wireless(TSelectHard::shEthernet, address, quint16(port), mode,
                                       CB_wMBus_Radio_Channel->ItemIndex(), CB_Opt_Enable_Remote_Scan->Checked(),
                                       [this](int index) { Show_Wireless_Slave_Row(index); });
    Form_Style(4);
    T_InScan->SetEnabled(true);
}

void TFScanDecode::Add_Progress_Line(const QString &line)
{
    LB_AvailableDevice->Items()->Add(line);
    // The newest line on top of the view.
    QListWidget *list = LB_AvailableDevice->Widget();
    if (list->count() > 0)
        list->scrollToItem(list->item(list->count() - 1), QAbstractItemView::PositionAtTop);
}

// Receives the wired scan's notices on the window thread through Hand_Back. A primary scan gets a
// line for each address reported, with the mark when Found is 0; its start and end add none. A
// secondary scan gets a line for the start, each meter and the end.
void TFScanDecode::Show_Scan_Progress(int Kind, int Value, int Found, int ScanKind)
{
    if (Kind == 1 && ScanKind != 1) {
        Add_Progress_Line(Lang_Text(1327));
    } else if (Kind == 2 && ScanKind == 1) {
        Add_Progress_Line(QStringLiteral("ID = ") + QString::number(Value) + u'\t'
                          + (Found == 0 ? QStringLiteral("[NOT FOUND]") : QString()));
    } else if (Kind == 2) {
        // A secondary address is shown as eight hex digits with leading zeros: 0x00012345 becomes
        // "ID = 00012345". The cast matters when the first digit is 8 or more: 0x98765432 is
        // negative as an int, but still comes out as 98765432.
        Add_Progress_Line(QStringLiteral("ID = ")
                          + QStringLiteral("%1").arg(uint32_t(Value), 8, 16, QLatin1Char('0')).toUpper());
    } else if (Kind == 3 && ScanKind != 1) {
        Add_Progress_Line(Lang_Text(1328));
    }
}

// Waits for the end of the scan and then shows the outcome. The timer is switched off first, so
// that no further tick can come in while the end is handled, for instance under an open message;
// it is switched on again only if the scan still runs.
void TFScanDecode::T_InScanTimer(TObject *)
{
    T_InScan->SetEnabled(false);
    if (TR_ScanDecode->InScan()) {
        T_InScan->SetEnabled(true);
        return;
    }
    // A report that could not be written is shown; the results stay.
    if (const QString reportError = TR_ScanDecode->Report_Error(); !reportError.isEmpty())
        Show_Error(reportError);
    // Result 2 shows an error and returns to the settings; any other value leads to the result
    // page of the scan that ran.
    if (TR_ScanDecode->Result() == 2) {
        Show_Error(Lang_Text(1329));
        Form_Style(1);
    } else if (FWireless_Scan) {
        Form_Style(5);
    } else {
        Form_Style(3);
        Show_Slave_in_Tree();
    }
    // The next pass starts whatever the outcome, also after result 2.
    if (Cyclic_Scan) {
        size_t count;
        {
            // The lists are shared with the engine's threads, so the size is read under the lock.
            // The block ends before Select_Scan because std::mutex is not recursive: taking it
            // again on this thread during the new start would deadlock.
            std::lock_guard<std::mutex> lock(TR_ScanDecode->Results_Lock());
            count = FWireless_Scan ? TR_ScanDecode->List_Slave_wMBus.size() : TR_ScanDecode->List_Slave_MBus.size();
        }
        // A pass counts as an error unless it found exactly 30 meters; 29 and 31 both raise the
        // counter.
        if (count != 30) {
            ++Error_Cyclic;
            Label1->SetCaption(QString::number(Error_Cyclic));
        }
        Select_Scan();
    }
}

// The flag is set before the start, so the end of this scan already leads to the next. If a scan
// is running, Select_Scan only reports that, but the cycle then begins when the running scan ends.
void TFScanDecode::Ciclic1Click(TObject *)
{
    Cyclic_Scan = true;
    Error_Cyclic = 0;
    Select_Scan();
}

// Lets an address be typed in one go: a dot moves on to the next field and is not entered, as
// clearing Key drops the character. In the last field the dot is only dropped. StartScan and
// StarScanWireless put the dots between the parts themselves.
void TFScanDecode::E_IPKeyPress(TObject *Sender, QChar &Key)
{
    if (Key != u'.')
        return;
    Key = QChar();
    TEdit *next = Sender == E_IP1 ? E_IP2 : Sender == E_IP2 ? E_IP3 : Sender == E_IP3 ? E_IP4 : nullptr;
    // A field that is hidden or disabled cannot take the focus, so it is checked first.
    if (next && next->CanFocus())
        next->SetFocus();
}
