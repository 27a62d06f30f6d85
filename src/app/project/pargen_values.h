#pragma once

// The general communication parameters of a project (ParGen.xml) as the Set
// Communication dialog holds them: one member per control, named after the
// control, holding what the control holds (an edit's text as typed, a check
// box's state, a combo's item index with -1 for no selection). The dialog binds
// its controls to these members; reading and writing the file work on them alone.

#include "app/shared_state.h"

#include <QString>
#include <functional>
#include <span>
#include <vector>

struct TParGen_Element;

// A value of the file that names no item of its combo: the combo shows item
// `Shown` instead.
struct TParGen_Note
{
    const TParGen_Element *Element = nullptr;
    QString Text;     // the text of the file
    int Shown = 0;    // the item shown
    int Items = 0;    // items of the combo
    QString Shown_Text;   // that item as the list shows it
};

struct TParGen_Values
{
    TParGen_Values();   // every member at its default (the values of a project without the file)

    // ---- BACnet/IP and Ethernet (every type)
    QString E_IP1, E_IP2, E_IP3, E_IP4;
    QString E_SM1, E_SM2, E_SM3, E_SM4;
    QString E_GAT1, E_GAT2, E_GAT3, E_GAT4;
    bool CB_EN_GAT = false;
    QString E_PORT;
    QString E_BACnet_Name_Station;
    QString E_BACnet_Dev_Ide;
    bool CB_BACnet_IP_Desc_Limit = false;
    bool CB_BACnet_IP_EN_BBMD = false;
    bool CB_BACnet_IP_EN_FDR = false;

    // ---- BACnet type and MS/TP
    int CB_BACnet_Type = 0;             // 0 BACnet/IP, 1 BACnet MS/TP, 2 MS/TP with the second port (type 1)
    int CB_BACnet_Ser_Baud = 0;         // item list by type, see Baud_Items_BACnet_Ser
    int CB_BACnet_Ser_Parity = 0;
    QString E_BACnet_Ser_ID;
    QString E_BACnet_Ser_Name_Station;
    QString E_BACnet_Ser_MaxMaster;
    QString E_BACnet_Ser_MaxInfoFrames;
    QString E_BACnet_Ser_Dev_Ide;
    QString E_BACnet_Ser_Network;
    bool CB_BACnet_MSTP_Desc_Limit = false;

    // ---- second Ethernet port (type 1 with the third BACnet type)
    QString E_Eth2_IP1, E_Eth2_IP2, E_Eth2_IP3, E_Eth2_IP4;
    QString E_Eth2_SM1, E_Eth2_SM2, E_Eth2_SM3, E_Eth2_SM4;
    QString E_Eth2_GAT1, E_Eth2_GAT2, E_Eth2_GAT3, E_Eth2_GAT4;
    bool CB_Eth2_GAT = false;

    // ---- Modbus RTU master
    int CB_Serial_Modbus_Master = 0;
    int CB_Baud_Modbus_Master = 0;
    int CB_Par_Modbus_Master = 0;
    int CB_StopBits_Modbus_Master = 0;
    QString E_TO_Modbus_Master;
    QString E_CD_Modbus_Master;
    bool CB_Modbus_Master_Slaves_Present = false;
    QString E_Modbus_Master_Array_Pos;

    // ---- M-Bus (wired, with the wireless and the wait/idle members of some editions)
    int CB_Baud_Mbus = 0;               // 300 x 2^index
    int CB_Parity_Mbus = 0;
    QString E_CD_Mbus;
    QString E_NSE_MBus;
    bool CB_MBus_Fix_CField = false;
    int CB_MBus_Fix_CField_Val = 0;
    QString E_MBus_Ext_TimeOut;
    int CB_SD_Wire_Present_MBus = 0;
    int CB_wMBus_Mode = 0;
    int CB_wMBus_Radio_Channel = 0;
    bool CB_MBus_WaitAnswer = false;
    QString E_MBus_WaitAnswer;
    bool CB_MBus_IdleTime = false;
    QString E_MBus_IdleTime;
    bool CB_Ethernet_Reset_24h = false;

    // ---- Modbus RTU slave
    int CB_Serial_Modbus_Slave = 0;
    int CB_Baud_Modbus_Slave = 0;
    int CB_Par_Modbus_Slave = 0;
    QString E_ID_Modbus_Slave;

    // ---- Modbus TCP master
    QString E_Modbus_TCP_Master_IP1, E_Modbus_TCP_Master_IP2, E_Modbus_TCP_Master_IP3, E_Modbus_TCP_Master_IP4;
    QString E_Modbus_TCP_Master_SM1, E_Modbus_TCP_Master_SM2, E_Modbus_TCP_Master_SM3, E_Modbus_TCP_Master_SM4;
    QString E_Modbus_TCP_Master_GAT1, E_Modbus_TCP_Master_GAT2, E_Modbus_TCP_Master_GAT3, E_Modbus_TCP_Master_GAT4;
    bool CB_Modbus_TCP_Master_GAT_En = false;
    QString E_Port_Modbus_TCP_Master;
    QString E_TO_Modbus_TCP_Master;
    QString E_CD_Modbus_TCP_Master;

    // ---- Modbus TCP slave
    QString E_Modbus_TCP_Slave_IP1, E_Modbus_TCP_Slave_IP2, E_Modbus_TCP_Slave_IP3, E_Modbus_TCP_Slave_IP4;
    QString E_Modbus_TCP_Slave_SM1, E_Modbus_TCP_Slave_SM2, E_Modbus_TCP_Slave_SM3, E_Modbus_TCP_Slave_SM4;
    QString E_Modbus_TCP_Slave_GAT1, E_Modbus_TCP_Slave_GAT2, E_Modbus_TCP_Slave_GAT3, E_Modbus_TCP_Slave_GAT4;
    bool CB_Modbus_TCP_Slave_GAT_En = false;
    QString E_Port_Modbus_TCP_Slave;

    // ---- PROFIBUS slave
    QString E_ID_DEV_PROFI_Slave;
    int CB_Baud_PROFI_Slave = 0;        // "Auto Baudrate", the only item
    QString E_B_IN_PROFI_Slave;
    QString E_B_OUT_PROFI_Slave;

    // ---- CAN
    int CAN_Baud = 0;

    // ---- CANopen
    QString E_ID_CANopen;
    int CB_Baud_CANopen = 0;
    bool CB_Set_Ope_CANopen = false;
    bool CB_Net_Ope_CANopen = false;
    QString E_NO_Delay_CANopen;
    QString E_SDO_TO_CANopen;

    // ---- PROFINET
    QString E_PORT_PROFINET;            // fixed "34964"
    QString E_B_IN_PROFINET;
    QString E_B_OUT_PROFINET;
    QString E_PROFINET_IP1, E_PROFINET_IP2, E_PROFINET_IP3, E_PROFINET_IP4;
    QString E_PROFINET_SM1, E_PROFINET_SM2, E_PROFINET_SM3, E_PROFINET_SM4;
    QString E_PROFINET_GAT1, E_PROFINET_GAT2, E_PROFINET_GAT3, E_PROFINET_GAT4;
    bool CB_PROFINET_En_Gat = false;
    QString E_PROFINET_Name;
    bool CB_PROFINET_Auto_Calc_Bytes = false;

    // ---- DeviceNet master and slave
    QString E_ID_DNET_Master;
    int CB_Baud_DNET_Master = 0;
    QString E_ID_DNET_Slave;
    int CB_Baud_DNET_Slave = 0;
    QString E_NB_IN_DNET_Slave;
    QString E_NB_OUT_DNET_Slave;

    // ---- EtherNet/IP
    QString E_EtherNetIP_IP1, E_EtherNetIP_IP2, E_EtherNetIP_IP3, E_EtherNetIP_IP4;
    QString E_EtherNetIP_SM1, E_EtherNetIP_SM2, E_EtherNetIP_SM3, E_EtherNetIP_SM4;
    QString E_EtherNetIP_GAT1, E_EtherNetIP_GAT2, E_EtherNetIP_GAT3, E_EtherNetIP_GAT4;
    bool CB_EtherNetIP_GAT_En = false;
    QString E_Port_EtherNetIP;          // fixed "44818"
    QString E_B_IN_EtherNetIP;
    QString E_B_OUT_EtherNetIP;

    // ---- NMEA 2000, Ethernet, J1939
    int CB_Baud_NMEA2000 = 0;
    QString E_TO_NMEA2000;
    bool CB_En_Peer_NMEA2000 = false;
    QString E_Port_Ethernet;
    int CB_Baud_J1939 = 0;
    QString E_TO_J1939;
    bool CB_En_Peer_J1939 = false;

    // ---- KNX
    int CB_KNX_Type = 0;
    QString E_ID_DEV_KNX;

    // ---- SNMP agent (the three combos are stored in the file as their item text)
    QString E_SNMP_Name_of_Station;
    QString E_SNMP_Contact;
    QString E_SNMP_Location;
    bool CB_PROFI_SNMP_Ver1 = false;
    bool CB_PROFI_SNMP_Ver2 = false;
    bool CB_PROFI_SNMP_Ver3 = false;
    QString E_PROFI_SNMP_User;
    int CB_PROFI_SNMP_Secure_Lev = 0;
    QString E_PROFI_SNMP_Auth_Pass;
    int CB_PROFI_SNMP_Auth_Mode = 0;
    QString E_PROFI_SNMP_Priv_Pass;
    int CB_PROFI_SNMP_Priv_Mode = 0;

    // ---- DMX
    int CB_DMX_DMX = 0;
    QString E_DMX_Num_Channel;

    // ---- SNMP manager
    QString E_IP1_SNMP_Manager, E_IP2_SNMP_Manager, E_IP3_SNMP_Manager, E_IP4_SNMP_Manager;
    QString E_SM1_SNMP_Manager, E_SM2_SNMP_Manager, E_SM3_SNMP_Manager, E_SM4_SNMP_Manager;
    QString E_GAT1_SNMP_Manager, E_GAT2_SNMP_Manager, E_GAT3_SNMP_Manager, E_GAT4_SNMP_Manager;
    bool CB_SNMP_Manager_En_GAT = false;

    // Every member back to its default.
    void Set_Defaults();

    // Reads the file into the members, for the converter type.
    //  - No file: every member takes its default.
    //  - Each element is read on its own: a missing element, or one that holds
    //    child elements, gives its default; an empty text gives an empty edit, an
    //    unchecked box and the default item. An index that is not an integer, or
    //    names no item of its combo, gives the default item, so a save never
    //    writes an index the combo cannot show.
    //  - The fixed values (PROFIBUS baud rate, PROFINET and EtherNet/IP ports, the
    //    BACnet type of type 20) are restored whatever the file holds.
    //  - The PROFINET output size of edition 1002: when the automatic count
    //    switches on while reading, the output size becomes usedBytes() (0 when
    //    no counter is given), as ticking the box does.
    //  - A file that cannot be parsed raises EXmlError naming it; the members are
    //    then the defaults, so nothing of an earlier project is carried over.
    //  - A file that holds none of the type's elements is refused with
    //    EProjectValueError (ParGen_Empty_Message); the members are the defaults.
    //  - Every value shown as another item than the file names is listed in
    //    `notes` when given.
    void Load_ParGen(const QString &path, int type = Converter_Type,
                     const std::function<int()> &usedBytes = {}, std::vector<TParGen_Note> *notes = nullptr);

    // Writes the whole file for the converter type: root `Par_Gen`, the elements
    // of the type's groups in file order, then the version comment. Raises
    // EFileError when the file cannot be written (the old file then stays).
    void Save_ParGen(const QString &path, int type = Converter_Type) const;

    // The action of ticking or unticking "Auto Calculation of Bytes Used": when
    // ticked the output size becomes the byte count; unticked it keeps its text.
    void Set_Auto_Calc_Bytes(bool checked, const std::function<int()> &usedBytes);
    // The output-size edit is editable only while the automatic count is off.
    bool PROFINET_Out_Size_Enabled() const { return !CB_PROFINET_Auto_Calc_Bytes; }
};

// ---- the file's element table -------------------------------------------------------

// The element groups of the file, in file order. The description-limit element
// has two places (end of the BACnet/IP group or end of the MS/TP group); the
// BACnet type element opens the MS/TP group.
enum class TParGen_Group
{
    BACnet_IP, BACnet_IP_Desc_Limit, BACnet_IP_Tail,
    BACnet_Type, BACnet_MSTP, BACnet_MSTP_Desc_Limit,
    Eth2,
    Modbus_Master, MBus, Modbus_Slave, Modbus_TCP_Master, Modbus_TCP_Slave, PROFIBUS_Slave,
    CAN, CANopen, PROFINET, DNET_Master, DNET_Slave, EtherNetIP, NMEA2000, Ethernet, J1939,
    KNX, SNMP, DMX, SNMP_Manager
};

enum class TParGen_Kind
{
    Text,        // the edit's text, unchanged
    Flag,        // "1" checked, "0" not
    Index,       // the combo's item index in decimal, "-1" without a selection
    Combo_Text   // the combo's item text (SNMPv3 combos)
};

// One element of ParGen.xml and the control that holds its value.
struct TParGen_Element
{
    TParGen_Group Group;
    const char16_t *Element;
    const char16_t *Control;
    TParGen_Kind Kind;
    QString TParGen_Values::*Text = nullptr;        // Text
    bool TParGen_Values::*Flag = nullptr;           // Flag
    int TParGen_Values::*Index = nullptr;           // Index, Combo_Text
    const char16_t *Default_Text = u"";             // Text
    int Default_Index = 0;                          // Index, Combo_Text
    int Items = 0;                                  // items of the combo; 0: depends on the type
    const char16_t *const *Item_Texts = nullptr;    // Combo_Text: the items
    int (*From_Text)(const QString &) = nullptr;    // Combo_Text: item text to index
    const char16_t *Fixed = nullptr;                // restored on reading whatever the file holds
    bool (*For_Type)(int) = nullptr;                // narrows the element to some types of its group
};

// Every element the dialog can write for any type, in file order per group,
// with the description-limit element at both its places. Lets the dialog bind
// each control by name.
std::span<const TParGen_Element> ParGen_Elements();
const TParGen_Element *Find_ParGen_Element_By_Control(const QString &control);

// Number of items of the type-dependent combos.
int BACnet_Type_Items(int type);        // 3 for type 1, 2 otherwise
int BACnet_Ser_Baud_Items(int type);    // 9 for type 1, 6 otherwise
// The baud rates of CB_BACnet_Ser_Baud by item, for the type.
std::span<const int> Baud_Items_BACnet_Ser(int type);

// "<file>, <element>: "<text>" is no item of the list (<n> items); it is shown
// as "<item>"", the item as the list shows it: one sentence wherever such a
// value is reported.
QString ParGen_Note_Message(const QString &path, const TParGen_Note &note);
// "<file>: the file holds none of the communication parameters (root element "<root>")"
QString ParGen_Empty_Message(const QString &path, const QString &root);

// "SW_VERSION = x.yyy" of the type; empty for a type that has none.
QString ParGen_Version_Text(int type);

// Which groups a type writes (the dialog shows the same ones).
bool Has_BACnet_Type_Group(int type);   // the BACnet type and MS/TP group
