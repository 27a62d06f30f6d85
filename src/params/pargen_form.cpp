/*
 * Builds and runs the dialog that edits the communication settings of a converter. The controls of
 * all protocol boxes are created once and filed by name in FControls, and the ParGen_Elements()
 * table uses those names to carry values between the controls and a TParGen_Values. FormShow loads
 * the parameter file into the controls, On_Change and On_Click note edits and lay the boxes out
 * again through FLayout, and Btn_OK_Click checks and saves before it closes. FLoading keeps values
 * written by the program from starting a layout for each control, and FIs_Change decides whether
 * leaving asks a question.
 */
#include "params/pargen_form.h"

#include "app/editions.h"
#include "app/dialog_keys.h"
#include "app/shared_state.h"
#include "app/shell_look.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "params/pargen_bytes.h"
#include "app/project/pargen_check.h"
#include "app/project/pargen_fields.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/make_control.h"
#include "platform/ui/application.h"

#include <algorithm>

TFormOnDemand<TFParGen> FParGen;

namespace {

using B = TParGen_Box;

// Wide and narrow fields end at the same right edge: 82 + 192 and 148 + 126 are both 274, as are
// the full-width rows at 16 + 258. A change to one pair needs the same change in the others to
// keep the column straight.
constexpr int kBox_Width = 296;
constexpr int kWide_Left = 82;
constexpr int kWide_Width = 192;
constexpr int kNarrow_Left = 148;
constexpr int kNarrow_Width = 126;
constexpr int kEdit_Height = 21;
constexpr int kCombo_Height = 22;
constexpr int kCheck_Height = 17;

QString Text_Of(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// ---- construction --------------------------------------------------------------------

TFParGen::TFParGen(TComponent *owner) : TForm(owner)
{
    SetName(QStringLiteral("FParGen"));
    SetCaption(QStringLiteral("Set Communication"));
    // The client height follows the open group boxes (Arrange).
    Style_Dialog(this, 312, ClientHeight());

    // The controls must exist before OnCreate runs, because FormCreate finds them by name and
    // fills them.
    Create_Controls();

    OnCreate = [this](TObject *sender) { FormCreate(sender); };
    OnShow = [this](TObject *sender) { FormShow(sender); };
    OnActivate = [this](TObject *sender) { FormActivate(sender); };
    // Escape and the close box leave as Cancel does, with its question.
    OnCloseQuery = [this](TObject *, bool &canClose) {
        // Only Btn_OK_Click sets mrOk, and it does so after saving, so that way out needs no
        // question. After the Cancel button, Confirm_Discard runs here a second time but stays
        // silent, since the first run cleared FIs_Change.
        if (ModalResult() != mrOk)
            canClose = Confirm_Discard();
    };
}

TFParGen::~TFParGen()
{
    // The shared pointer is cleared only when it refers to this very form, so the end of another
    // instance does not lose the current one.
    if (FParGen == this)
        FParGen = nullptr;
}

// Files a control under its name and gives it its caption. The name must therefore be set before
// the call. A text with an index of 0 or more comes from the language table and is remembered in
// FTexts, so that Set_Lang can write it again; a negative index means a fixed text that a language
// change leaves alone.
void TFParGen::Register(TControl *control, const TText &text)
{
    FControls.insert(control->Name(), control);
    if (text.Index >= 0) {
        FTexts.emplace_back(control, text.Index);
        control->SetCaption(Lang_Text(text.Index));
    } else {
        control->SetCaption(Text_Of(text.Design));
    }
}

TLabel *TFParGen::New_Label(TWinControl *parent, const char *name, int left, int top, const TText &text)
{
    auto *label = Make_Control<TLabel>(this, parent, QLatin1String(name));
    label->SetLeft(left);
    label->SetTop(top);
    Register(label, text);
    return label;
}

TEdit *TFParGen::New_Edit(TWinControl *parent, const char *name, int left, int top, int width, int maxLength)
{
    auto *edit = Make_Control<TEdit>(this, parent, QLatin1String(name), left, top, width, kEdit_Height);
    edit->SetMaxLength(maxLength);
    edit->SetTabStop(true);
    // An edit has no caption to translate, so it is filed directly instead of through Register.
    // Without this entry neither Values nor Values_To_Controls could reach it.
    FControls.insert(edit->Name(), edit);
    edit->OnChange = [this](TObject *sender) { On_Change(sender); };
    return edit;
}

TComboBox *TFParGen::New_Combo(TWinControl *parent, const char *name, int left, int top, int width)
{
    auto *combo = new TComboBox(this);
    combo->SetName(QLatin1String(name));
    combo->SetParent(parent);
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetBounds(left, top, width, kCombo_Height);
    combo->SetTabStop(true);
    // The items are looked up by the control's name and the converter type, so the name has to be
    // set before this line. OnChange is attached only after the list is filled.
    combo->Items()->AddStrings(ParGen_List_Items(combo->Name(), Converter_Type));
    FControls.insert(combo->Name(), combo);
    combo->OnChange = [this](TObject *sender) { On_Change(sender); };
    return combo;
}

TCheckBox *TFParGen::New_Check(TWinControl *parent, const char *name, int left, int top, int width,
                               const TText &text)
{
    auto *box = Make_Control<TCheckBox>(this, parent, QLatin1String(name), left, top, width, kCheck_Height);
    box->SetTabStop(true);
    Register(box, text);
    // Check boxes report to On_Click, edits and combo boxes to On_Change; the two have separate
    // relay lists for the controls that change the layout.
    box->OnClick = [this](TObject *sender) { On_Click(sender); };
    return box;
}

// Puts a label and its edit on one row. The label sits 3 pixels lower than the field so that its
// text lines up with the text inside the frame. With wide set the field starts at 82 and is 192
// wide, otherwise it starts at 148 and is 126 wide, which leaves a longer label its room. The edit
// is returned so that the caller can restrict it further.
TEdit *TFParGen::Edit_Row(TWinControl *parent, const char *label, const TText &text, const char *edit, int top,
                          bool wide, int maxLength)
{
    New_Label(parent, label, 16, top + 3, text);
    return New_Edit(parent, edit, wide ? kWide_Left : kNarrow_Left, top, wide ? kWide_Width : kNarrow_Width,
                    maxLength);
}

// The counterpart of Edit_Row for a combo box, with the same columns and label offset.
TComboBox *TFParGen::Combo_Row(TWinControl *parent, const char *label, const TText &text, const char *combo, int top,
                               bool wide)
{
    New_Label(parent, label, 16, top + 3, text);
    return New_Combo(parent, combo, wide ? kWide_Left : kNarrow_Left, top, wide ? kWide_Width : kNarrow_Width);
}

// The address block of seven boxes: IP, mask, the gateway switch and the gateway,
// four octet edits each. A "." typed in an octet moves on to the next one.
void TFParGen::Address_Block(TWinControl *parent, const QString &prefix, const QString &suffix, const char *ipLabel,
                             const TText &ipText, const char *smLabel, const TText &smText, const char *gatCheck,
                             const TText &gatText)
{
    // The columns are 66 apart and each octet is 60 wide, which leaves 6 pixels for the dot: the
    // first octet ends at 76, its dot stands at 78 and the second octet starts at 82.
    static const int lefts[4] = {16, 82, 148, 214};
    // The box's name without its first three characters. It goes into the names of the dots, which
    // keeps them distinct between blocks that share a prefix.
    const QString block = parent->Name().mid(3);
    auto octets = [&](const char *part, int top) {
        for (int i = 0; i < 4; ++i) {
            // Octet names are prefix, part, number from 1 and suffix: "E_Eth2_" with "IP" gives
            // "E_Eth2_IP1" to "E_Eth2_IP4". They must match the names in ParGen_Elements() and
            // those ParGen_Octet_Successor works with, so a change of pattern here has to be made
            // there too.
            const QByteArray name = (prefix + QLatin1String(part) + QString::number(i + 1) + suffix).toLatin1();
            TEdit *edit = New_Edit(parent, name.constData(), lefts[i], top, 60);
            edit->OnKeyPress = [this](TObject *sender, QChar &key) { Octet_KeyPress(sender, key); };
            // Three dots for four octets: nothing follows the last one.
            if (i < 3) {
                const QByteArray dot =
                    (QStringLiteral("L_") + block + QStringLiteral("_Dot_") + QLatin1String(part) + QString::number(i + 1))
                        .toLatin1();
                New_Label(parent, dot.constData(), lefts[i] + 62, top + 3, u".");
            }
        }
    };
    // The block ends at 154 + 21 = 175 inside its box, so rows that a caller adds below it start
    // at 188.
    New_Label(parent, ipLabel, 16, 24, ipText);
    octets("IP", 43);
    New_Label(parent, smLabel, 16, 79, smText);
    octets("SM", 98);
    New_Check(parent, gatCheck, 16, 134, 200, gatText);
    octets("GAT", 154);
}

// Makes an empty group box with its two fold buttons and stores all three under the box's enum
// value, the index by which Apply and Box_Of_Button find them again.
TGroupBox *TFParGen::New_Box(TParGen_Box box)
{
    const TParGen_Box_Info &info = ParGen_Box_Info(box);
    auto *gb = new TGroupBox(this);
    gb->SetName(Text_Of(info.Name));
    gb->SetParent(this);
    // A provisional place for a hidden box. Apply sets the real bounds when the arrangement shows
    // it.
    gb->SetBounds(8, 70, kBox_Width, 26);
    gb->SetCaption(Text_Of(info.Caption));
    gb->SetVisible(false);
    FControls.insert(gb->Name(), gb);
    FBoxes[size_t(box)] = gb;

    // The fold and unfold buttons share one place; exactly one of them shows.
    const QString group = gb->Name().mid(3);
    // Both buttons get the same bounds inside the box, at its top right corner: 280 + 11 = 291 of
    // 296. Their captions are signs, not words, so they are not entered in FTexts.
    auto button = [&](const QString &name, const QString &caption) {
        auto *b = new TPbButton(this);
        b->SetName(name);
        b->SetParent(gb);
        b->SetBounds(280, 10, 11, 11);
        b->SetCaption(caption);
        FControls.insert(name, b);
        return b;
    };
    TPbButton *fold = button(QStringLiteral("Btn_") + group + QStringLiteral("_Collapse"), QStringLiteral("-"));
    fold->OnClick = [this](TObject *sender) { Btn_GB_Collapse(sender); };
    TPbButton *unfold = button(QStringLiteral("Btn_") + group + QStringLiteral("_Expande"), QStringLiteral("+"));
    unfold->OnClick = [this](TObject *sender) { Btn_GB_Expande(sender); };
    // Matches a box that starts unfolded. From the first Apply on, FLayout decides which of the
    // two buttons is visible.
    unfold->SetVisible(false);
    FFold[size_t(box)] = fold;
    FUnfold[size_t(box)] = unfold;
    return gb;
}

void TFParGen::Create_Controls()
{
    // The caption is left empty as a fixed text: FormCreate fills in SW_Code, and Set_Lang does
    // not overwrite it because the label has no entry in FTexts.
    L_SW_Code = New_Label(this, "L_SW_Code", 16, 8, u"");
    L_SW_Code->Font()->SetName(QStringLiteral("Verdana"));
    // A negative height asks for the height of the characters themselves, without the extra
    // leading a positive one would include.
    L_SW_Code->Font()->SetHeight(-32);
    L_SW_Code->Font()->SetColor(clGray);
    L_SW_Desc = New_Label(this, "L_SW_Desc", 16, 42, 124);
    L_SW_Desc->Font()->SetStyle({fsBold});
    L_SW_Desc->Font()->SetColor(clGray);

    // All boxes have to exist before their contents are made, since Create_Box_Contents fetches
    // each one through Box() and uses it as the parent.
    for (const TParGen_Box_Info &info : ParGen_Boxes())
        New_Box(info.Box);
    Create_Box_Contents();

    auto button = [&](const char *name, int left, int text) {
        auto *b = new TPbButton(this);
        b->SetName(QLatin1String(name));
        b->SetParent(this);
        // The top of 0 is only a placeholder; Apply moves both buttons below the last box.
        b->SetBounds(left, 0, 112, 28);
        b->SetStyle(bsEncarta);
        b->SetTabStop(true);
        Register(b, text);
        return b;
    };
    // The Cancel button starts at 192 and ends at 304, the same right edge as a box at left 8 with
    // width 296.
    Btn_OK = button("Btn_OK", 74, 125);
    Btn_OK->OnClick = [this](TObject *sender) { Btn_OK_Click(sender); };
    Btn_Cancel = button("Btn_Cancel", 192, 126);
    Btn_Cancel->OnClick = [this](TObject *sender) { Btn_Cancel_Click(sender); };
    // The form has a translated caption too. It is entered by hand because Register would also
    // file the form among the controls.
    FTexts.emplace_back(this, 123);
}

// Fills every box with the controls of all editions, whatever the converter type, because Values
// and Values_To_Controls go through the whole element table and expect each control in it to
// exist. Numbers passed as texts are entries of the language table, quoted texts are fixed. Tops
// are relative to the box, and single-line rows mostly follow one another at 34 pixels. Which rows
// are visible is settled later in Apply.
void TFParGen::Create_Box_Contents()
{
    const QString none;

    // BACnet/IP (the " Ethernet Update " box in MS/TP mode)
    TGroupBox *gb = Box(B::BACnet);
    // This block has the bare prefix "E_" and no suffix, so its octets are "E_IP1", "E_SM1" and so
    // on. Another block with this prefix needs a suffix to keep its names apart.
    Address_Block(gb, QStringLiteral("E_"), none, "L_BACnet_IP", 129, "L_BACnet_SM", 130, "CB_EN_GAT", 131);
    Edit_Row(gb, "L_BACnet_Port", 132, "E_PORT", 188, true);
    New_Label(gb, "L_BACnet_Dev_Name", 16, 223, 133);
    New_Edit(gb, "E_BACnet_Name_Station", 16, 242, 258, 15);
    Edit_Row(gb, "L_BACnet_Dev_Ident", 134, "E_BACnet_Dev_Ide", 276, false);
    New_Check(gb, "CB_BACnet_IP_Desc_Limit", 16, 313, 258, 1152);
    // The tops of this check box and the next are starting values only. Apply sets them from the
    // arrangement, since the rows above them are not shown in every case.
    New_Check(gb, "CB_BACnet_IP_EN_BBMD", 16, 347, 258, 1920);
    New_Check(gb, "CB_BACnet_IP_EN_FDR", 16, 381, 258, 1921);

    // BACnet MS/TP
    gb = Box(B::BACnet_Serial);
    Combo_Row(gb, "L_BACnet_Serial_Baud", 136, "CB_BACnet_Ser_Baud", 21, true);
    Combo_Row(gb, "L_BACnet_Serial_Parity", 137, "CB_BACnet_Ser_Parity", 55, true);
    New_Label(gb, "L_BACnet_Serial_Dev_Name", 16, 92, 139);
    New_Edit(gb, "E_BACnet_Ser_Name_Station", 16, 111, 258, 15);
    Edit_Row(gb, "L_BACnet_Serial_MAC_Add", 138, "E_BACnet_Ser_ID", 145, false);
    Edit_Row(gb, "L_BACnetSer_MaxMaster", 1051, "E_BACnet_Ser_MaxMaster", 179, false);
    Edit_Row(gb, "L_BACnetSer_MaxInfoFrames", 1052, "E_BACnet_Ser_MaxInfoFrames", 213, false);
    Edit_Row(gb, "L_BACnet_Ser_Dev_Ide", 1049, "E_BACnet_Ser_Dev_Ide", 247, false);
    Edit_Row(gb, "L_BACnet_Ser_Network", 1055, "E_BACnet_Ser_Network", 281, false);
    New_Check(gb, "CB_BACnet_MSTP_Desc_Limit", 16, 318, 258, 1153);

    // BACnet type
    gb = Box(B::BACnet_Type);
    Combo_Row(gb, "L_BACnet_Type_Type", 141, "CB_BACnet_Type", 21, true);

    // Modbus RTU master
    gb = Box(B::Modbus_Master);
    Combo_Row(gb, "L_Modbus_Master_Serial", 143, "CB_Serial_Modbus_Master", 21, true);
    Combo_Row(gb, "L_Modbus_Master_Baud", 144, "CB_Baud_Modbus_Master", 55, true);
    Combo_Row(gb, "L_Modbus_Master_Parity", 145, "CB_Par_Modbus_Master", 89, true);
    Combo_Row(gb, "L_Modbus_Master_Stop_Bit", 146, "CB_StopBits_Modbus_Master", 123, true);
    Edit_Row(gb, "L_Modbus_Master_TimeOut", 147, "E_TO_Modbus_Master", 157, false);
    Edit_Row(gb, "L_Modbus_Master_Cyclic_Delay", 148, "E_CD_Modbus_Master", 191, false);
    New_Check(gb, "CB_Modbus_Master_Slaves_Present", 16, 228, 258, 2312);
    New_Label(gb, "L_Modbus_Master_Array_Pos", 16, 262, 2313);
    // Narrower than the usual field because its label is long; it still ends at 214 + 60 = 274.
    New_Edit(gb, "E_Modbus_Master_Array_Pos", 214, 259, 60);

    // Modbus RTU slave
    gb = Box(B::Modbus_Slave);
    Combo_Row(gb, "L_Modbus_Slave_Serial", 150, "CB_Serial_Modbus_Slave", 21, true);
    Combo_Row(gb, "L_Modbus_Slave_Baud", 151, "CB_Baud_Modbus_Slave", 55, true);
    Combo_Row(gb, "L_Modbus_Slave_Parity", 152, "CB_Par_Modbus_Slave", 89, true);
    Edit_Row(gb, "L_Modbus_Slave_ID_Dev", 153, "E_ID_Modbus_Slave", 123, true);

    // Modbus TCP master; its port is held but never shown
    gb = Box(B::Modbus_TCP_Master);
    Address_Block(gb, QStringLiteral("E_Modbus_TCP_Master_"), none, "L_Modbus_TCP_Master_IP", 1997,
                  "L_Modbus_TCP_Master_SM", 1998, "CB_Modbus_TCP_Master_GAT_En", 1999);
    Edit_Row(gb, "L_Modbus_TCP_Master_TimeOut", 155, "E_TO_Modbus_TCP_Master", 188, false);
    Edit_Row(gb, "L_Modbus_TCP_Master_Cyclic_Delay", 156, "E_CD_Modbus_TCP_Master", 222, false);
    Edit_Row(gb, "L_Modbus_TCP_Master_Port", u"Port", "E_Port_Modbus_TCP_Master", 258, false);

    // Modbus TCP slave
    gb = Box(B::Modbus_TCP_Slave);
    // These captions are fixed texts, so unlike those of the other address blocks they stay the
    // same in every language.
    Address_Block(gb, QStringLiteral("E_Modbus_TCP_Slave_"), none, "L_Modbus_TCP_Slave_IP", u"IP ADDRESS",
                  "L_Modbus_TCP_Slave_SM", u"SUBNET Mask", "CB_Modbus_TCP_Slave_GAT_En", u"GATEWAY");
    Edit_Row(gb, "L_Modbus_TCP_Slave_Port", 158, "E_Port_Modbus_TCP_Slave", 188, true);

    // DeviceNet master
    gb = Box(B::DNET_Master);
    Edit_Row(gb, "L_DNET_Master_ID_Dev", 160, "E_ID_DNET_Master", 21, true);
    Combo_Row(gb, "L_DNET_Master_Baud", 161, "CB_Baud_DNET_Master", 55, true);

    // PROFIBUS slave; the baud rate is found by the bus itself
    gb = Box(B::PROFIBUS_Slave);
    Edit_Row(gb, "L_PROFIBUS_Slave_ID_Dev", 163, "E_ID_DEV_PROFI_Slave", 21, true);
    // The combo box is disabled but still created and filed, so it can display a value that the
    // user cannot change.
    Combo_Row(gb, "L_PROFIBUS_Slave_Baud", 164, "CB_Baud_PROFI_Slave", 55, true)
        ->SetEnabled(false);
    Edit_Row(gb, "L_PROFIBUS_Slave_NByteIn", 165, "E_B_IN_PROFI_Slave", 89, false);
    Edit_Row(gb, "L_PROFIBUS_Slave_NByteOut", 166, "E_B_OUT_PROFI_Slave", 123, false);

    // CAN
    gb = Box(B::CAN);
    Combo_Row(gb, "L_CAN_Baud", 168, "CAN_Baud", 21, true);

    // CANopen
    gb = Box(B::CANopen);
    Edit_Row(gb, "L_CANopen_ID_Dev", 170, "E_ID_CANopen", 21, true);
    Combo_Row(gb, "L_CANopen_Baud", 171, "CB_Baud_CANopen", 55, true);
    New_Check(gb, "CB_Set_Ope_CANopen", 16, 92, 258, 172);
    // This check box shares its row with the delay edit, so it is only 220 wide: it ends at 236
    // and the edit starts at 239.
    New_Check(gb, "CB_Net_Ope_CANopen", 16, 126, 220, 173);
    New_Edit(gb, "E_NO_Delay_CANopen", 239, 124, 35);
    New_Label(gb, "L_CANopen_TimeOut", 16, 160, 174);
    New_Edit(gb, "E_SDO_TO_CANopen", 197, 157, 77);

    // PROFINET
    gb = Box(B::PROFINET);
    Address_Block(gb, QStringLiteral("E_PROFINET_"), none, "L_PROFINET_IP", 1900, "L_PROFINET_SM", 1901,
                  "CB_PROFINET_En_Gat", 1902);
    // The port is shown for information only: the edit is disabled.
    Edit_Row(gb, "L_PROFINET_Port", 176, "E_PORT_PROFINET", 188, true)->SetEnabled(false);
    New_Label(gb, "L_PROFINET_NameStation", 16, 223, 1903);
    // PROFINET station names do not allow capital letters, so the edit turns what is typed into
    // lower case.
    New_Edit(gb, "E_PROFINET_Name", 16, 242, 258, 15)->SetCharCase(ecLowerCase);
    Edit_Row(gb, "L_PROFINET_NByteIn", 177, "E_B_IN_PROFINET", 276, false);
    Edit_Row(gb, "L_PROFINET_NByteOut", 178, "E_B_OUT_PROFINET", 310, false);
    // Shown by the PROFINET / M-Bus edition only, in place of the input-size row.
    New_Check(gb, "CB_PROFINET_Auto_Calc_Bytes", 16, 279, 258, 1926);

    // DeviceNet slave
    gb = Box(B::DNET_Slave);
    Edit_Row(gb, "L_DNET_Slave_ID_Dev", 180, "E_ID_DNET_Slave", 21, true);
    Combo_Row(gb, "L_DNET_Slave_Baud", 181, "CB_Baud_DNET_Slave", 55, true);
    Edit_Row(gb, "L_DNET_Slave_NByteIn", 182, "E_NB_IN_DNET_Slave", 89, false);
    Edit_Row(gb, "L_DNET_Slave_NByteOut", 183, "E_NB_OUT_DNET_Slave", 123, false);

    // EtherNet/IP
    gb = Box(B::EtherNetIP);
    Address_Block(gb, QStringLiteral("E_EtherNetIP_"), none, "L_EtherNetIP_IP", 2317, "L_EtherNetIP_SM", 2318,
                  "CB_EtherNetIP_GAT_En", 2319);
    Edit_Row(gb, "L_EtherNetIP_Port", 185, "E_Port_EtherNetIP", 188, true)->SetEnabled(false);
    Edit_Row(gb, "L_EtherNetIP_NByteIn", 186, "E_B_IN_EtherNetIP", 222, false);
    Edit_Row(gb, "L_EtherNetIP_NByteOut", 187, "E_B_OUT_EtherNetIP", 256, false);

    // J1939 and NMEA 2000
    gb = Box(B::J1939);
    Combo_Row(gb, "L_J1939_Baud", 189, "CB_Baud_J1939", 21, true);
    Edit_Row(gb, "L_J1939_TimeOut", 190, "E_TO_J1939", 55, false);
    New_Check(gb, "CB_En_Peer_J1939", 16, 92, 258, 191);
    gb = Box(B::NMEA2000);
    Combo_Row(gb, "L_NMEA2000_Baud", 193, "CB_Baud_NMEA2000", 21, true);
    Edit_Row(gb, "L_NMEA2000_TimeOut", 194, "E_TO_NMEA2000", 55, false);
    New_Check(gb, "CB_En_Peer_NMEA2000", 16, 92, 258, 195);

    // Ethernet
    gb = Box(B::Ethernet);
    Edit_Row(gb, "L_Ethernet_Port", 197, "E_Port_Ethernet", 21, true);

    // M-Bus. The rows after the node state share their places; the layout shows
    // the ones of the edition.
    gb = Box(B::MBus);
    Combo_Row(gb, "L_MBus_Baud", 199, "CB_Baud_Mbus", 21, true);
    Combo_Row(gb, "L_MBus_Parity", 200, "CB_Parity_Mbus", 55, true);
    Edit_Row(gb, "L_MBus_Cyclic_Delay", 201, "E_CD_Mbus", 89, false);
    New_Label(gb, "L_MBus_NodeState_1", 16, 126, 202);
    New_Label(gb, "L_MBus_NodeState_2", 16, 145, 203);
    New_Edit(gb, "E_NSE_MBus", kWide_Left, 142, kWide_Width);
    // The wait and idle rows lie over the node state rows: this check box starts at 126, the same
    // top as the first node state label. Apply switches the two sets separately, so a change of
    // place in one has to be checked against the other.
    New_Check(gb, "CB_MBus_WaitAnswer", 16, 126, 130, 1286);
    New_Edit(gb, "E_MBus_WaitAnswer", kNarrow_Left, 124, kNarrow_Width);
    New_Check(gb, "CB_MBus_IdleTime", 16, 160, 130, 1287);
    New_Edit(gb, "E_MBus_IdleTime", kNarrow_Left, 158, kNarrow_Width);
    New_Check(gb, "CB_MBus_Fix_CField", 16, 179, 130, 2316);
    New_Combo(gb, "CB_MBus_Fix_CField_Val", kNarrow_Left, 177, kNarrow_Width);
    New_Label(gb, "L_MBus_Ext_TimeOut", 16, 213, 2338);
    New_Edit(gb, "E_MBus_Ext_TimeOut", kNarrow_Left, 210, kNarrow_Width);
    New_Check(gb, "CB_Ethernet_Reset_24h", 16, 247, 258, 2344);

    // KNX; the medium is fixed
    gb = Box(B::KNX);
    Combo_Row(gb, "L_KNX_Type", u"Type", "CB_KNX_Type", 21, true)
        ->SetEnabled(false);
    Edit_Row(gb, "L_KNX_ID_Dev", 939, "E_ID_DEV_KNX", 55, true);

    // DMX
    gb = Box(B::DMX);
    Combo_Row(gb, "L_DMX_DMX", 1071, "CB_DMX_DMX", 21, true);
    Edit_Row(gb, "L_DMX_Num_Channal", 1060, "E_DMX_Num_Channel", 55, false);

    // SNMP manager
    gb = Box(B::SNMP_Manager);
    // The suffix keeps this block apart from the BACnet/IP block, which has the same prefix: the
    // first octet here is "E_IP1_SNMP_Manager", there "E_IP1". With equal names the later control
    // would take the earlier one's entry in FControls.
    Address_Block(gb, QStringLiteral("E_"), QStringLiteral("_SNMP_Manager"), "L_SNMP_Manager_IP_Add", 1078,
                  "L_SNMP_Manager_SM_Add", 1079, "CB_SNMP_Manager_En_GAT", 1080);

    // Wireless M-Bus and the choice of a wired line next to it
    gb = Box(B::wMBus);
    Combo_Row(gb, "L_wMBus_Mode", 1222, "CB_wMBus_Mode", 21, true);
    Combo_Row(gb, "L_wMBus_Radio_Channel", 1223, "CB_wMBus_Radio_Channel", 55, false);
    gb = Box(B::Sel_Dev_Wire_Present);
    Combo_Row(gb, "L_SD_Wire_Present_MBus", 1225, "CB_SD_Wire_Present_MBus", 21, false);

    // SNMP agent
    gb = Box(B::SNMP);
    New_Label(gb, "L_SNMP_Name_of_Station", 16, 24, u"Name of Station");
    New_Edit(gb, "E_SNMP_Name_of_Station", 16, 43, 258, 15);
    Edit_Row(gb, "L_SNMP_Contact", u"Contact", "E_SNMP_Contact", 77, true, 16);
    Edit_Row(gb, "L_SNMP_Location", u"Location", "E_SNMP_Location", 111, true, 16);
    New_Label(gb, "L_PROFI_SNMP_Version", 16, 150, 1933);
    // The three version boxes use the columns of the second to fourth address octets, 82, 148 and
    // 214, each 60 wide.
    New_Check(gb, "CB_PROFI_SNMP_Ver1", 82, 147, 60, 1934);
    New_Check(gb, "CB_PROFI_SNMP_Ver2", 148, 147, 60, 1935);
    New_Check(gb, "CB_PROFI_SNMP_Ver3", 214, 147, 60, 1936);
    Edit_Row(gb, "L_PROFI_SNMP_User", 1937, "E_PROFI_SNMP_User", 179, true, 19);
    // The mode rows' labels are longer than the wide field leaves them room for.
    Combo_Row(gb, "L_PROFI_SNMP_Secure_Lev", 1938, "CB_PROFI_SNMP_Secure_Lev", 213, false);
    Edit_Row(gb, "L_PROFI_SNMP_Auth_Pass", 1939, "E_PROFI_SNMP_Auth_Pass", 247, true, 15);
    Combo_Row(gb, "L_PROFI_SNMP_Auth_Mode", 1940, "CB_PROFI_SNMP_Auth_Mode", 281, false);
    Edit_Row(gb, "L_PROFI_SNMP_Priv_Pass", 1941, "E_PROFI_SNMP_Priv_Pass", 315, true, 15);
    Combo_Row(gb, "L_PROFI_SNMP_Priv_Mode", 1942, "CB_PROFI_SNMP_Priv_Mode", 349, false);

    // Second Ethernet port
    gb = Box(B::Eth2);
    Address_Block(gb, QStringLiteral("E_Eth2_"), none, "L_Eth2_IP", 1982, "L_Eth2_SM", 1983, "CB_Eth2_GAT", 1984);
}

// ---- life cycle ------------------------------------------------------------------------

void TFParGen::FormCreate(TObject *)
{
    L_SW_Code->SetCaption(SW_Code);
    // For this converter the BACnet type is shown but cannot be chosen. Only the user's access is
    // blocked: Values_To_Controls still sets the item.
    if (Converter_Type == converter::MBus_RV)
        static_cast<TComboBox *>(Find_Control(QStringLiteral("CB_BACnet_Type")))->SetEnabled(false);
    // Default values go into the controls first, because RePosition_Objects reads its choices back
    // from them and needs a defined state before the file is loaded.
    Values_To_Controls(TParGen_Values());
    // Has to come after the controls are filled: the handlers set this flag even while values are
    // being loaded.
    FIs_Change = false;
    RePosition_Objects();
    // Comes after RePosition_Objects, because Set_Lang takes the title of the BACnet box from
    // FArrangement.
    Set_Lang();
}

void TFParGen::FormShow(TObject *)
{
    // The byte count runs while the file is read (a ticked automatic count); a
    // device file it cannot read is reported once the values are on show, and
    // the count then stays 0, which OK refuses.
    QString countError;
    // The failure is caught inside the callback so that it does not reach the handler around
    // Load_ParGen. There it would count as an unreadable parameter file and close the dialog,
    // although only the byte count is missing.
    auto usedBytes = [this, &countError]() {
        try {
            return Used_Bytes_Configuration();
        } catch (const Exception &e) {
            countError = e.Message();
            return 0;
        }
    };

    TParGen_Values values;
    std::vector<TParGen_Note> notes;
    try {
        values.Load_ParGen(ParGen_File, Converter_Type, usedBytes, &notes);
    } catch (const Exception &e) {
        // A file that cannot be parsed is not replaced by defaults behind the
        // user's back: the error is shown and the dialog closes untouched.
        Show_Error(e.Message());
        // FormCreate left FIs_Change false, so closing here after a first failed load does not ask
        // about discarding changes.
        SetModalResult(mrCancel);
        return;
    }
    Values_To_Controls(values);
    // Filling the controls has marked the form as changed; the values now equal what was loaded,
    // so the mark is taken back.
    FIs_Change = false;
    RePosition_Objects();
    // Needs the finished layout: the search goes by which boxes are visible, where they stand and
    // how high they are.
    Focus_First_Field();
    // Values shown as another item than the file names: the user is told
    // which element and what the dialog shows, before OK would save it.
    QStringList shownOtherwise;
    // The notes are gathered into one message with a line for each, so the user has one box to
    // close instead of several.
    for (const TParGen_Note &note : notes)
        shownOtherwise << ParGen_Note_Message(ParGen_File, note);
    if (!shownOtherwise.isEmpty())
        Show_Error(shownOtherwise.join(QLatin1Char('\n')));
    if (!countError.isEmpty())
        Show_Error(countError);
}

void TFParGen::Focus_First_Field()
{
    // Every box starts its tab order with its fold button, so the form's own
    // first choice would be the topmost fold button, and Enter would fold the
    // section away. The keyboard starts on the first field the user sees: the
    // topmost of the topmost box, in a box that is unfolded and not cut off.
    std::vector<TGroupBox *> shown;
    for (TGroupBox *box : FBoxes)
        if (box->Visible())
            shown.push_back(box);
    // FBoxes is in enum order, which need not be the order on screen, so the visible boxes are
    // sorted by their top.
    std::sort(shown.begin(), shown.end(), [](const TGroupBox *a, const TGroupBox *b) { return a->Top() < b->Top(); });
    // When a box has no field that qualifies, for example because it is folded, the search goes on
    // in the next one down. If none has any, the focus is left as it is.
    for (TGroupBox *box : shown) {
        std::vector<TWinControl *> order;
        box->GetTabOrderList(order);
        TWinControl *first = nullptr;
        for (TWinControl *c : order) {
            const bool foldButton = std::find(FFold.begin(), FFold.end(), c) != FFold.end() ||
                                    std::find(FUnfold.begin(), FUnfold.end(), c) != FUnfold.end();
            // The last test drops fields that a folded box cuts off: in a box 26 high, an edit at
            // top 21 would end at 42 and is passed over. Controls nested deeper are dropped as
            // well, because their tops are not measured from this box.
            if (foldButton || c->Parent() != box || !c->TabStop() || !c->CanFocus() ||
                c->Top() + c->Height() > box->Height())
                continue;
            // Compares top first and then left, so the first octet of an address row wins: all
            // four stand at top 43, and left 16 comes before 82.
            if (!first || std::pair(c->Top(), c->Left()) < std::pair(first->Top(), first->Left()))
                first = c;
        }
        if (first) {
            SetActiveControl(first);
            // Typed text replaces the shown value, as after a Tab into the field.
            if (auto *edit = dynamic_cast<TEdit *>(first))
                edit->SelectAll();
            return;
        }
    }
}

void TFParGen::FormActivate(TObject *)
{
    // A centred form taller than the screen keeps its title bar reachable.
    if (Top() < 0)
        SetTop(0);
}

// ---- values and controls ------------------------------------------------------------

TControl *TFParGen::Find_Control(const QString &name) const
{
    // Gives null for a name that was never filed. Show_Control accepts that; the code that casts
    // the result relies on the control having been created under exactly this name.
    return FControls.value(name, nullptr);
}

// Reads the present state of the controls into a new set of values, including edits not yet saved.
// Each table element holds the control's name and a pointer to the member it belongs to, and Kind
// tells which member pointer is in use.
TParGen_Values TFParGen::Values() const
{
    TParGen_Values v;
    for (const TParGen_Element &e : ParGen_Elements()) {
        TControl *control = Find_Control(QString::fromUtf16(e.Control));
        // The casts are not checked at run time, so the kind in the table must agree with the
        // class created in Create_Box_Contents. Both combo kinds are held as an item index here.
        switch (e.Kind) {
        case TParGen_Kind::Text: v.*e.Text = static_cast<TEdit *>(control)->Text(); break;
        case TParGen_Kind::Flag: v.*e.Flag = static_cast<TCheckBox *>(control)->Checked(); break;
        case TParGen_Kind::Index:
        case TParGen_Kind::Combo_Text: v.*e.Index = static_cast<TComboBox *>(control)->ItemIndex(); break;
        }
    }
    return v;
}

// The reverse of Values. It neither clears FIs_Change nor lays out the boxes, so a caller does
// both afterwards, as FormCreate and FormShow do.
void TFParGen::Values_To_Controls(const TParGen_Values &values)
{
    // While the counter is above 0, On_Change and On_Click stop before any layout or byte count.
    // Otherwise a layout could run with half the controls still holding old values.
    ++FLoading;
    try {
        for (const TParGen_Element &e : ParGen_Elements()) {
            TControl *control = Find_Control(QString::fromUtf16(e.Control));
            switch (e.Kind) {
            case TParGen_Kind::Text: static_cast<TEdit *>(control)->SetText(values.*e.Text); break;
            case TParGen_Kind::Flag: static_cast<TCheckBox *>(control)->SetChecked(values.*e.Flag); break;
            case TParGen_Kind::Index:
            case TParGen_Kind::Combo_Text: static_cast<TComboBox *>(control)->SetItemIndex(values.*e.Index); break;
            }
        }
    } catch (...) {
        // Without this step an exception would leave the counter raised, and the dialog would no
        // longer react to the user's choices.
        --FLoading;
        throw;
    }
    --FLoading;
    // On_Click normally keeps this edit's state in line with the automatic count, but it returns
    // early during loading, so the state is set here.
    Find_Control(QStringLiteral("E_B_OUT_PROFINET"))->SetEnabled(values.PROFINET_Out_Size_Enabled());
}

// ---- layout ----------------------------------------------------------------------------

void TFParGen::RePosition_Objects()
{
    // The layout is computed from what the controls show now, so a choice takes effect before it
    // is saved. The result is kept because Set_Lang needs its BACnet title later.
    FArrangement = FLayout.Arrange(Converter_Type, Values());
    Apply(FArrangement);
}

void TFParGen::Show_Control(const char16_t *name, bool shown)
{
    if (TControl *control = Find_Control(QString::fromUtf16(name)))
        control->SetVisible(shown);
}

// Carries out an arrangement on the real controls. FLayout has already made the decisions; here
// they become bounds, visibility and captions. Each run sets the state of all rows it governs,
// shown or hidden, so it does not depend on what the previous run left.
void TFParGen::Apply(const TParGen_Arrangement &a)
{
    for (const TParGen_Box_Info &info : ParGen_Boxes()) {
        const size_t i = size_t(info.Box);
        const TParGen_Box_Place &place = a.Boxes[i];
        // A hidden box keeps its old bounds, since its place in the arrangement is not used.
        if (place.Shown)
            FBoxes[i]->SetBounds(place.Left, place.Top, kBox_Width, place.Height);
        FBoxes[i]->SetVisible(place.Shown);
        const bool open = FLayout.Unfolded(info.Box);
        FFold[i]->SetVisible(open);
        FUnfold[i]->SetVisible(!open);
        // Controls of the first row are hidden explicitly when the box is folded: a row at top 21
        // would still reach into a box only 26 high. Empty slots in the list are null and are
        // skipped.
        for (const char16_t *name : info.First_Row)
            if (name)
                Show_Control(name, open);
    }

    // BACnet/IP, or the address for updates beside MS/TP
    Box(B::BACnet)->SetCaption(Lang_Text(a.BACnet_Title));
    for (const char16_t *name : {u"L_BACnet_Port", u"E_PORT", u"L_BACnet_Dev_Name", u"E_BACnet_Name_Station",
                                 u"L_BACnet_Dev_Ident", u"E_BACnet_Dev_Ide"})
        Show_Control(name, a.BACnet_Details);
    Show_Control(u"CB_BACnet_IP_Desc_Limit", a.BACnet_Desc_Limit_Row);
    Show_Control(u"CB_BACnet_IP_EN_BBMD", a.BACnet_BBMD_Row);
    Show_Control(u"CB_BACnet_IP_EN_FDR", a.BACnet_FDR_Row);
    // Moves the two check boxes to the tops the arrangement gives them, so that rows left out
    // above them leave no gap.
    Find_Control(QStringLiteral("CB_BACnet_IP_EN_BBMD"))->SetTop(a.BACnet_BBMD_Top);
    Find_Control(QStringLiteral("CB_BACnet_IP_EN_FDR"))->SetTop(a.BACnet_FDR_Top);

    // PROFINET
    Show_Control(u"L_PROFINET_NByteIn", a.PROFINET_NB_In_Row);
    Show_Control(u"E_B_IN_PROFINET", a.PROFINET_NB_In_Row);
    Show_Control(u"CB_PROFINET_Auto_Calc_Bytes", a.PROFINET_Auto_Calc_Row);

    // M-Bus
    for (const char16_t *name : {u"L_MBus_NodeState_1", u"L_MBus_NodeState_2", u"E_NSE_MBus"})
        Show_Control(name, a.MBus_Node_State_Rows);
    for (const char16_t *name : {u"CB_MBus_WaitAnswer", u"E_MBus_WaitAnswer", u"CB_MBus_IdleTime", u"E_MBus_IdleTime"})
        Show_Control(name, a.MBus_Wait_Idle_Rows);
    Show_Control(u"CB_MBus_Fix_CField", a.MBus_Fix_C_Row);
    Show_Control(u"CB_MBus_Fix_CField_Val", a.MBus_Fix_C_Row);
    Show_Control(u"L_MBus_Ext_TimeOut", a.MBus_Ext_TimeOut_Row);
    Show_Control(u"E_MBus_Ext_TimeOut", a.MBus_Ext_TimeOut_Row);
    Show_Control(u"CB_Ethernet_Reset_24h", a.MBus_Reset_Row);

    // SNMP agent
    for (const char16_t *name : {u"L_PROFI_SNMP_User", u"E_PROFI_SNMP_User", u"L_PROFI_SNMP_Secure_Lev",
                                 u"CB_PROFI_SNMP_Secure_Lev"})
        Show_Control(name, a.SNMP_V3_Rows);
    for (const char16_t *name : {u"L_PROFI_SNMP_Auth_Pass", u"E_PROFI_SNMP_Auth_Pass", u"L_PROFI_SNMP_Auth_Mode",
                                 u"CB_PROFI_SNMP_Auth_Mode"})
        Show_Control(name, a.SNMP_Auth_Rows);
    for (const char16_t *name : {u"L_PROFI_SNMP_Priv_Pass", u"E_PROFI_SNMP_Priv_Pass", u"L_PROFI_SNMP_Priv_Mode",
                                 u"CB_PROFI_SNMP_Priv_Mode"})
        Show_Control(name, a.SNMP_Priv_Rows);

    // This value belongs to the type and not to the arrangement passed in, so the port row is
    // treated alike for every converter and every choice.
    Show_Control(u"L_Modbus_TCP_Master_Port", TParGen_Arrangement::Modbus_TCP_Master_Port_Row);
    Show_Control(u"E_Port_Modbus_TCP_Master", TParGen_Arrangement::Modbus_TCP_Master_Port_Row);

    // Both buttons share one top, so they stay on one line under the stack.
    Btn_OK->SetTop(a.Buttons_Top);
    Btn_Cancel->SetTop(a.Buttons_Top);
    SetClientWidth(a.Client_Width);
    SetClientHeight(a.Client_Height);
    // Taller than the screen, the boxes scroll and OK and Cancel stay in
    // sight below them, with the gap that parts them from the last box.
    SetScrollFooter(a.Client_Height - a.Buttons_Top + ParGen_Buttons_Gap);
    // The boxes are made in one fixed order and stacked by the edition and
    // the choices: Tab follows the stack as it stands, box by box, each from
    // its title line's fold button down through its fields, then OK and Cancel.
    Order_Tabs_As_Shown(this, true);
}

// Finds the box by comparing the sender with both button arrays. Their index is the enum value, so
// it converts straight back. A sender that is no fold button gives an empty result, and the
// callers then change no fold state.
std::optional<TParGen_Box> TFParGen::Box_Of_Button(TObject *sender) const
{
    for (int i = 0; i < ParGen_Box_Count; ++i)
        if (sender == FFold[i] || sender == FUnfold[i])
            return TParGen_Box(i);
    return std::nullopt;
}

// Only the fold state in FLayout changes here. The new height, the boxes moving up and the swap of
// the two buttons all come from RePosition_Objects.
void TFParGen::Btn_GB_Collapse(TObject *Sender)
{
    if (const std::optional<TParGen_Box> box = Box_Of_Button(Sender))
        FLayout.Collapse(*box);
    RePosition_Objects();
}

void TFParGen::Btn_GB_Expande(TObject *Sender)
{
    if (const std::optional<TParGen_Box> box = Box_Of_Button(Sender))
        FLayout.Expand(*box);
    RePosition_Objects();
}

// ---- reactions -------------------------------------------------------------------------

void TFParGen::On_Change(TObject *Sender)
{
    // Set before the loading test, so loading marks the form as changed too; whoever loads values
    // clears the flag when done.
    FIs_Change = true;
    if (FLoading)
        return;
    const auto *component = dynamic_cast<const TComponent *>(Sender);
    // Only the controls on the relay list influence the layout. For the others, typing does not
    // move anything.
    if (component && ParGen_Change_Relays(component->Name()))
        RePosition_Objects();
}

void TFParGen::On_Click(TObject *Sender)
{
    FIs_Change = true;
    if (FLoading)
        return;
    auto *component = dynamic_cast<TComponent *>(Sender);
    if (!component)
        return;
    // The automatic byte count is handled before the layout below, so that the layout reads the
    // new state of the box and the size.
    if (component->Name() == QLatin1String("CB_PROFINET_Auto_Calc_Bytes")) {
        auto *box = static_cast<TCheckBox *>(Find_Control(QStringLiteral("CB_PROFINET_Auto_Calc_Bytes")));
        auto *out = static_cast<TEdit *>(Find_Control(QStringLiteral("E_B_OUT_PROFINET")));
        TParGen_Values v = Values();
        try {
            // Works on a copy of the current values and passes the count as a callback. The
            // controls are touched only after the call has succeeded.
            v.Set_Auto_Calc_Bytes(box->Checked(), [this] { return Used_Bytes_Configuration(); });
        } catch (const Exception &e) {
            // The count cannot be made: say why and leave the size to the user.
            Show_Error(e.Message());
            // The early return skips writing a size, so the output edit keeps the text it had
            // before the failed count.
            box->SetChecked(false);
            return;
        }
        // The number is written only while the automatic count is on. Unticking the box leaves the
        // last size in the edit as a starting point for the user.
        if (v.CB_PROFINET_Auto_Calc_Bytes)
            out->SetText(v.E_B_OUT_PROFINET);
        out->SetEnabled(v.PROFINET_Out_Size_Enabled());
    }
    if (ParGen_Click_Relays(component->Name()))
        RePosition_Objects();
}

void TFParGen::Octet_KeyPress(TObject *Sender, QChar &Key)
{
    // Every other key goes on to the edit unchanged.
    if (Key != QLatin1Char('.'))
        return;
    // An octet holds digits only: the dot moves on to the next octet of the block.
    if (const auto *component = dynamic_cast<const TComponent *>(Sender)) {
        // The order of octets is asked for by converter type and name. If there is no next
        // control, Find_Control gives null and the cast keeps it null, so the focus stays where it
        // is.
        const QString next = ParGen_Octet_Successor(Converter_Type, component->Name());
        auto *target = dynamic_cast<TWinControl *>(Find_Control(next));
        if (target && target->CanFocus()) {
            target->SetFocus();
            // The digits typed after the dot replace the next octet's value,
            // as after a Tab into it: "10.20" over "192" and "168" is 10, 20.
            if (auto *edit = dynamic_cast<TEdit *>(target))
                edit->SelectAll();
        }
    }
    // A zero key discards the keystroke. This happens even when the focus did not move, so a typed
    // dot does not end up in an octet.
    Key = QChar(0);
}

// Tells whether the dialog may close without saving. Nothing is asked when nothing was changed.
// Any answer other than Yes, including closing the message box, keeps the dialog open with its
// edits and leaves FIs_Change set.
bool TFParGen::Confirm_Discard()
{
    if (FIs_Change &&
        MessageBoxes().Show(Lang_Text(267), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo) != mrYes)
        return false;
    FIs_Change = false;   // dropped: the close that follows asks no more
    return true;
}

void TFParGen::Btn_Cancel_Click(TObject *)
{
    if (Confirm_Discard())
        SetModalResult(mrCancel);
}

void TFParGen::Btn_OK_Click(TObject *)
{
    // The values are read once, so what is saved is exactly what was checked, and a refusal leaves
    // the file untouched and the dialog open.
    const TParGen_Values values = Values();
    if (const std::optional<TParGen_Refusal> refusal = Validate_ParGen(values, Converter_Type)) {
        Show_Error(refusal->Message);
        return;
    }
    try {
        values.Save_ParGen(ParGen_File, Converter_Type);
    } catch (const Exception &e) {
        // After a failed save the dialog stays open and FIs_Change is not cleared, so the edits
        // can be saved again and leaving still asks.
        Show_Error(e.Message());
        return;
    }
    // Set only once the file is written, because mrOk makes OnCloseQuery skip the question about
    // unsaved changes.
    SetModalResult(mrOk);
}

// The leading :: selects the free function, which the member of the same name hides. Its
// exceptions pass through, so each caller catches them: FormShow in its callback and On_Click
// around the count.
int TFParGen::Used_Bytes_Configuration() const
{
    return ::Used_Bytes_Configuration(MBus_Custom_RV_File, Template_Folder);
}

// Here the leading :: is essential: without it the member would call itself without end.
void TFParGen::Show_Error(const QString &text) const
{
    ::Show_Error(text);
}

// ---- texts -----------------------------------------------------------------------------

void TFParGen::Set_Lang()
{
    for (const auto &[control, index] : FTexts)
        control->SetCaption(Lang_Text(index));

    for (const TParGen_Box_Info &info : ParGen_Boxes()) {
        // A box with a negative title index keeps the caption it was given in New_Box.
        if (info.Title_Text >= 0)
            Box(info.Box)->SetCaption(Lang_Text(info.Title_Text));
        if (info.Fold_Hints) {
            Fold_Button(info.Box)->SetHint(Lang_Text(204));
            Fold_Button(info.Box)->SetShowHint(true);
            Unfold_Button(info.Box)->SetHint(Lang_Text(205));
            Unfold_Button(info.Box)->SetShowHint(true);
        }
    }
    // The BACnet/IP box is titled by what it stands for now.
    Box(B::BACnet)->SetCaption(Lang_Text(FArrangement.BACnet_Title));

    // The wired-line choice keeps its item while the texts change.
    auto *wire = static_cast<TComboBox *>(Find_Control(QStringLiteral("CB_SD_Wire_Present_MBus")));
    // Clearing the list loses the selection, so the index is noted first and set again after the
    // refill. This relies on the items having the same order in each language.
    const int chosen = wire->ItemIndex();
    wire->Items()->Clear();
    wire->Items()->AddStrings(ParGen_List_Items(wire->Name(), Converter_Type));
    wire->SetItemIndex(chosen);
}
