/*
 * Loads and saves the communication parameters in ParGen.xml, working from one static table that
 * ties each XML element to a member of TParGen_Values, its default and its limits. The converter
 * type selects which groups of that table are used, and a per-element predicate can narrow a group
 * further. Loading resets every member, then reads group by group, replacing unusable values by
 * defaults and collecting notes about combo values it had to change. Saving walks the same groups
 * in the same order and adds a version comment at the end. Table order matters in both directions:
 * it is the order of elements in the file and the order in which values are applied on reading.
 */
#include "app/project/pargen_values.h"

#include "app/editions.h"

#include "app/project/pargen_fields.h"
#include "app/project/project_values.h"
#include "app/validators/keyword_readers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <iterator>
#include <vector>

namespace {

using V = TParGen_Values;
using G = TParGen_Group;
using K = TParGen_Kind;

// The predicates down to Only_1002 serve as For_Type in the table. They are needed because field
// groups are shared: the MBus group serves types 1, 20, 21, 1001, 1002 and 1003, and this one
// keeps its element out of type 1001 alone.
bool Not_1001(int t) { return t != 1001; }
bool Wireless(int t) { return t == 21; }
bool Wait_Idle(int t) { return Is_Template_Edition(t); }
// The PROFINET group serves types 9 and 1002. The input size belongs to 9 only, and the automatic
// count below to 1002 only.
bool Only_9(int t) { return t == 9; }
bool Only_1002(int t) { return t == 1002; }

// The position in each of these three arrays is the combo index, and the text is what a save
// writes to the file. The matching From_Text reader must return indexes in the same order, or a
// load followed by a save would change the setting.
const char16_t *const Security_Level_Items[] = {u"NoAuth NoPriv", u"Auth NoPriv", u"Auth Priv"};
const char16_t *const Auth_Mode_Items[] = {u"MD5", u"SHA"};
const char16_t *const Priv_Mode_Items[] = {u"DES", u"AES"};

// Element tables. The member and the control share the control's name.
#define TXT(g, el, ctl, def) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Text, &V::ctl, nullptr, nullptr, u"" def}
// The initialisers are positional, so the zeros and null pointers only fill the fields up to
// For_Type. Reordering the fields of TParGen_Element means changing all these macros.
#define TXT_FOR(g, el, ctl, def, only) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Text, &V::ctl, nullptr, nullptr, u"" def, 0, 0, nullptr, nullptr, nullptr, only}
// The value goes in twice, as default and as Fixed, so that Set_Defaults and a load give the same
// text.
#define FIXED_TXT(g, el, ctl, value) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Text, &V::ctl, nullptr, nullptr, u"" value, 0, 0, nullptr, nullptr, u"" value}
// A flag has no default field: Set_Defaults unticks every box.
#define FLG(g, el, ctl) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Flag, nullptr, &V::ctl}
#define FLG_FOR(g, el, ctl, only) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Flag, nullptr, &V::ctl, nullptr, u"", 0, 0, nullptr, nullptr, nullptr, only}
// An items count of 0 means that the number of items depends on the converter type; Items_Of then
// works it out.
#define IDX(g, el, ctl, def, items) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Index, nullptr, nullptr, &V::ctl, u"", def, items}
#define IDX_FOR(g, el, ctl, def, items, only) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Index, nullptr, nullptr, &V::ctl, u"", def, items, nullptr, nullptr, nullptr, only}
// Fixed is only a marker here: reading tests that it is not null and then takes Default_Index, so
// the text made from the value is never parsed.
#define FIXED_IDX(g, el, ctl, value, items) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Index, nullptr, nullptr, &V::ctl, u"", value, items, nullptr, nullptr, u"" #value}
// The count comes from the array itself, so the bounds check in Element_Text follows when an item
// is added.
#define CTX(g, el, ctl, items, fromText) \
    TParGen_Element{G::g, u"" el, u"" #ctl, K::Combo_Text, nullptr, nullptr, &V::ctl, u"", 0, \
                    int(std::size(items)), items, fromText}

// An address block: IP, mask, gateway flag, gateway, with the block's defaults.
#define ADDRESS(g, el, ipc, smc, gatc, enEl, enCtl, ip4)                                              \
    TXT(g, el "IP1", ipc##1, "192"), TXT(g, el "IP2", ipc##2, "168"), TXT(g, el "IP3", ipc##3, "0"),   \
    TXT(g, el "IP4", ipc##4, ip4),                                                                    \
    TXT(g, el "SM1", smc##1, "255"), TXT(g, el "SM2", smc##2, "255"), TXT(g, el "SM3", smc##3, "255"), \
    TXT(g, el "SM4", smc##4, "0"),                                                                    \
    TXT(g, el "GAT1", gatc##1, "192"), TXT(g, el "GAT2", gatc##2, "168"),                              \
    TXT(g, el "GAT3", gatc##3, "0"), TXT(g, el "GAT4", gatc##4, "1"), FLG(g, enEl, enCtl)

// Rows of one group are read and written from top to bottom, so moving a row changes the file.
// PROFINET_AUTO_CALC_BYTE_USED must stay below PROFINET_NB_OUT: ticking it while reading replaces
// the output size, and a later read of the size would overwrite the count. BACnet_Desc_Chars_Limit
// stands in two groups with a control of its own in each. Every member needs a row, since
// Set_Defaults resets only what it finds here.
const TParGen_Element Elements[] = {
    // BACnet/IP and Ethernet
    ADDRESS(BACnet_IP, "BACnet_", E_IP, E_SM, E_GAT, "BACnet_EN_GAT", CB_EN_GAT, "5"),
    TXT(BACnet_IP, "BACnet_PORT", E_PORT, "47808"),
    TXT(BACnet_IP, "BACnet_NAME_STA", E_BACnet_Name_Station, "devicename1"),
    TXT(BACnet_IP, "BACnet_DEV_IDE", E_BACnet_Dev_Ide, "1"),
    FLG(BACnet_IP_Desc_Limit, "BACnet_Desc_Chars_Limit", CB_BACnet_IP_Desc_Limit),
    FLG(BACnet_IP_Tail, "BACnet_EN_BBMD", CB_BACnet_IP_EN_BBMD),
    FLG(BACnet_IP_Tail, "BACnet_EN_FDR", CB_BACnet_IP_EN_FDR),
    // BACnet type and MS/TP
    IDX(BACnet_Type, "BACnet_Type", CB_BACnet_Type, 0, 0),
    IDX(BACnet_MSTP, "BACnet_Ser_Baudrate", CB_BACnet_Ser_Baud, 3, 0),
    IDX(BACnet_MSTP, "BACnet_Ser_Parity", CB_BACnet_Ser_Parity, 0, 3),
    TXT(BACnet_MSTP, "BACnet_Ser_ID", E_BACnet_Ser_ID, "0"),
    TXT(BACnet_MSTP, "BACnet_Ser_NAME_STA", E_BACnet_Ser_Name_Station, "devicename1"),
    TXT(BACnet_MSTP, "BACnet_Ser_Max_Master", E_BACnet_Ser_MaxMaster, "1"),
    TXT(BACnet_MSTP, "BACnet_Ser_Max_Info_Frames", E_BACnet_Ser_MaxInfoFrames, "1"),
    TXT(BACnet_MSTP, "BACnet_Ser_DEV_IDE", E_BACnet_Ser_Dev_Ide, "1"),
    TXT(BACnet_MSTP, "BACnet_Ser_Network", E_BACnet_Ser_Network, "1"),
    FLG(BACnet_MSTP_Desc_Limit, "BACnet_Desc_Chars_Limit", CB_BACnet_MSTP_Desc_Limit),
    // second Ethernet port
    ADDRESS(Eth2, "Eth2_", E_Eth2_IP, E_Eth2_SM, E_Eth2_GAT, "Eth2_EN_GAT", CB_Eth2_GAT, "10"),
    // Modbus RTU master
    IDX(Modbus_Master, "ModbusM_SERIAL", CB_Serial_Modbus_Master, 0, 2),
    IDX(Modbus_Master, "ModbusM_BAUDRATE", CB_Baud_Modbus_Master, 7, 8),
    IDX(Modbus_Master, "ModbusM_PARITY", CB_Par_Modbus_Master, 0, 3),
    IDX(Modbus_Master, "ModbusM_STOPBITS", CB_StopBits_Modbus_Master, 0, 2),
    TXT(Modbus_Master, "ModbusM_TIMEOUT", E_TO_Modbus_Master, "1000"),
    TXT(Modbus_Master, "ModbusM_CYCLIC", E_CD_Modbus_Master, "100"),
    FLG(Modbus_Master, "ModbusM_Slaves_Present", CB_Modbus_Master_Slaves_Present),
    TXT(Modbus_Master, "ModbusM_Slaves_Present_Array_Position", E_Modbus_Master_Array_Pos, "200"),
    // M-Bus
    IDX(MBus, "Meter_Baud", CB_Baud_Mbus, 0, 8),
    IDX(MBus, "Meter_Par", CB_Parity_Mbus, 2, 3),
    TXT(MBus, "Meter_Req_Delay", E_CD_Mbus, "100"),
    TXT_FOR(MBus, "Meter_NS_Error_Code", E_NSE_MBus, "0", Not_1001),
    FLG(MBus, "Enable_Use_Fix_C_Field", CB_MBus_Fix_CField),
    IDX(MBus, "Use_Fix_C_Field_Value", CB_MBus_Fix_CField_Val, 0, 2),
    TXT(MBus, "Meter_Extention_TimeOut", E_MBus_Ext_TimeOut, "0"),
    IDX_FOR(MBus, "Sel_Dev_MBus_Present", CB_SD_Wire_Present_MBus, 0, 2, Wireless),
    IDX_FOR(MBus, "wMBus_Mode", CB_wMBus_Mode, 0, 5, Wireless),
    IDX_FOR(MBus, "wMBus_Radio_Channel", CB_wMBus_Radio_Channel, 0, 9, Wireless),
    FLG_FOR(MBus, "Enable_Wait_Answer", CB_MBus_WaitAnswer, Wait_Idle),
    TXT_FOR(MBus, "Wait_Answer", E_MBus_WaitAnswer, "100", Wait_Idle),
    FLG_FOR(MBus, "Enable_Idle_Time", CB_MBus_IdleTime, Wait_Idle),
    TXT_FOR(MBus, "Idle_Time", E_MBus_IdleTime, "100", Wait_Idle),
    FLG(MBus, "Reset_24H", CB_Ethernet_Reset_24h),
    // Modbus RTU slave
    IDX(Modbus_Slave, "MODBUS_SLAVE_SERIAL", CB_Serial_Modbus_Slave, 0, 2),
    IDX(Modbus_Slave, "MODBUS_SLAVE_BAUDRATE", CB_Baud_Modbus_Slave, 7, 8),
    IDX(Modbus_Slave, "MODBUS_SLAVE_PARITY", CB_Par_Modbus_Slave, 0, 3),
    TXT(Modbus_Slave, "MODBUS_SLAVE_IDDEVICE", E_ID_Modbus_Slave, "10"),
    // Modbus TCP master
    ADDRESS(Modbus_TCP_Master, "Modbus_TCP_Master_", E_Modbus_TCP_Master_IP, E_Modbus_TCP_Master_SM,
            E_Modbus_TCP_Master_GAT, "Modbus_TCP_Master_EN_GAT", CB_Modbus_TCP_Master_GAT_En, "6"),
    TXT(Modbus_TCP_Master, "ModbusTCPM_PORT", E_Port_Modbus_TCP_Master, "502"),
    TXT(Modbus_TCP_Master, "ModbusTCPM_TIMEOUT", E_TO_Modbus_TCP_Master, "1000"),
    TXT(Modbus_TCP_Master, "ModbusTCPM_CYCLIC", E_CD_Modbus_TCP_Master, "100"),
    // Modbus TCP slave
    ADDRESS(Modbus_TCP_Slave, "Modbus_TCP_Slave_", E_Modbus_TCP_Slave_IP, E_Modbus_TCP_Slave_SM,
            E_Modbus_TCP_Slave_GAT, "Modbus_TCP_Slave_EN_GAT", CB_Modbus_TCP_Slave_GAT_En, "5"),
    TXT(Modbus_TCP_Slave, "ModbusTCPS_PORT", E_Port_Modbus_TCP_Slave, "502"),
    // PROFIBUS slave
    TXT(PROFIBUS_Slave, "PROFIBUS_SLAVE_ID_DEV", E_ID_DEV_PROFI_Slave, "10"),
    FIXED_IDX(PROFIBUS_Slave, "PROFIBUS_SLAVE_BAUDRATE", CB_Baud_PROFI_Slave, 0, 1),
    TXT(PROFIBUS_Slave, "PROFIBUS_SLAVE_NB_IN", E_B_IN_PROFI_Slave, "244"),
    TXT(PROFIBUS_Slave, "PROFIBUS_SLAVE_NB_OUT", E_B_OUT_PROFI_Slave, "244"),
    // CAN
    IDX(CAN, "CAN_BAUDRATE", CAN_Baud, 9, 11),
    // CANopen
    TXT(CANopen, "CANopen_IDDev", E_ID_CANopen, "1"),
    IDX(CANopen, "CANopen_BAUDRATE", CB_Baud_CANopen, 5, 9),
    FLG(CANopen, "CANopen_Set_Operational", CB_Set_Ope_CANopen),
    FLG(CANopen, "CANopen_Network_Start", CB_Net_Ope_CANopen),
    TXT(CANopen, "CANopen_Delay", E_NO_Delay_CANopen, "0"),
    TXT(CANopen, "CANopen_SDO_TimeOut", E_SDO_TO_CANopen, "10000"),
    // PROFINET
    FIXED_TXT(PROFINET, "PROFINET_PORT", E_PORT_PROFINET, "34964"),
    TXT_FOR(PROFINET, "PROFINET_NB_IN", E_B_IN_PROFINET, "1439", Only_9),
    TXT(PROFINET, "PROFINET_NB_OUT", E_B_OUT_PROFINET, "1439"),
    ADDRESS(PROFINET, "PROFINET_", E_PROFINET_IP, E_PROFINET_SM, E_PROFINET_GAT, "PROFINET_EN_GAT",
            CB_PROFINET_En_Gat, "10"),
    TXT(PROFINET, "PROFINET_NAME_STA", E_PROFINET_Name, "devicename2"),
    FLG_FOR(PROFINET, "PROFINET_AUTO_CALC_BYTE_USED", CB_PROFINET_Auto_Calc_Bytes, Only_1002),
    // DeviceNet master and slave
    TXT(DNET_Master, "DNETM_ID_DEV", E_ID_DNET_Master, "0"),
    IDX(DNET_Master, "DNETM_BAUDRATE", CB_Baud_DNET_Master, 2, 3),
    TXT(DNET_Slave, "DNETS_ID_DEV", E_ID_DNET_Slave, "10"),
    IDX(DNET_Slave, "DNETS_BAUDRATE", CB_Baud_DNET_Slave, 2, 3),
    TXT(DNET_Slave, "DNETS_NB_IN", E_NB_IN_DNET_Slave, "455"),
    TXT(DNET_Slave, "DNETS_NB_OUT", E_NB_OUT_DNET_Slave, "455"),
    // EtherNet/IP
    ADDRESS(EtherNetIP, "EtherNetIP_", E_EtherNetIP_IP, E_EtherNetIP_SM, E_EtherNetIP_GAT, "EtherNetIP_EN_GAT",
            CB_EtherNetIP_GAT_En, "11"),
    FIXED_TXT(EtherNetIP, "EtherNetIP_PORT", E_Port_EtherNetIP, "44818"),
    TXT(EtherNetIP, "EtherNetIP_NB_IN", E_B_IN_EtherNetIP, "496"),
    TXT(EtherNetIP, "EtherNetIP_NB_OUT", E_B_OUT_EtherNetIP, "500"),
    // NMEA 2000
    IDX(NMEA2000, "NMEA2000_BAUDRATE", CB_Baud_NMEA2000, 5, 9),
    TXT(NMEA2000, "NMEA2000_TIMEOUT", E_TO_NMEA2000, "0"),
    FLG(NMEA2000, "NMEA2000_PEER_TO_PEER", CB_En_Peer_NMEA2000),
    // Ethernet
    TXT(Ethernet, "Ethernet_PORT", E_Port_Ethernet, "10001"),
    // J1939
    IDX(J1939, "J1939_BAUDRATE", CB_Baud_J1939, 5, 9),
    TXT(J1939, "J1939_TIMEOUT", E_TO_J1939, "0"),
    FLG(J1939, "J1939_PEER_TO_PEER", CB_En_Peer_J1939),
    // KNX
    IDX(KNX, "KNX_TYPE", CB_KNX_Type, 0, 2),
    TXT(KNX, "KNX_ID_DEV", E_ID_DEV_KNX, "1.1.200"),
    // SNMP agent
    TXT(SNMP, "SNMP_Name_of_Station", E_SNMP_Name_of_Station, "SNMPdevice1"),
    TXT(SNMP, "SNMP_Contact", E_SNMP_Contact, ""),
    TXT(SNMP, "SNMP_Location", E_SNMP_Location, ""),
    FLG(SNMP, "SNMP_VERSION1", CB_PROFI_SNMP_Ver1),
    FLG(SNMP, "SNMP_VERSION2", CB_PROFI_SNMP_Ver2),
    FLG(SNMP, "SNMP_VERSION3", CB_PROFI_SNMP_Ver3),
    TXT(SNMP, "SNMP_VER3_USER", E_PROFI_SNMP_User, ""),
    CTX(SNMP, "SNMP_VER3_SECURITY_LEVEL", CB_PROFI_SNMP_Secure_Lev, Security_Level_Items, SNMP_Security_Level_Index),
    TXT(SNMP, "SNMP_VER3_AUTHORITY", E_PROFI_SNMP_Auth_Pass, ""),
    CTX(SNMP, "SNMP_VER3_AUTHORITY_MODE", CB_PROFI_SNMP_Auth_Mode, Auth_Mode_Items, SNMP_Auth_Mode_Index),
    TXT(SNMP, "SNMP_VER3_PRIVACY", E_PROFI_SNMP_Priv_Pass, ""),
    CTX(SNMP, "SNMP_VER3_PRIVACY_MODE", CB_PROFI_SNMP_Priv_Mode, Priv_Mode_Items, SNMP_Priv_Mode_Index),
    // DMX
    IDX(DMX, "DMX_DMX", CB_DMX_DMX, 1, 2),
    TXT(DMX, "DMX_Num_Channels", E_DMX_Num_Channel, "512"),
    // SNMP manager
    TXT(SNMP_Manager, "SNMP_Agent_IP1", E_IP1_SNMP_Manager, "192"),
    TXT(SNMP_Manager, "SNMP_Agent_IP2", E_IP2_SNMP_Manager, "168"),
    TXT(SNMP_Manager, "SNMP_Agent_IP3", E_IP3_SNMP_Manager, "0"),
    TXT(SNMP_Manager, "SNMP_Agent_IP4", E_IP4_SNMP_Manager, "10"),
    TXT(SNMP_Manager, "SNMP_Agent_SM1", E_SM1_SNMP_Manager, "255"),
    TXT(SNMP_Manager, "SNMP_Agent_SM2", E_SM2_SNMP_Manager, "255"),
    TXT(SNMP_Manager, "SNMP_Agent_SM3", E_SM3_SNMP_Manager, "255"),
    TXT(SNMP_Manager, "SNMP_Agent_SM4", E_SM4_SNMP_Manager, "0"),
    TXT(SNMP_Manager, "SNMP_Agent_GAT1", E_GAT1_SNMP_Manager, "192"),
    TXT(SNMP_Manager, "SNMP_Agent_GAT2", E_GAT2_SNMP_Manager, "168"),
    TXT(SNMP_Manager, "SNMP_Agent_GAT3", E_GAT3_SNMP_Manager, "0"),
    TXT(SNMP_Manager, "SNMP_Agent_GAT4", E_GAT4_SNMP_Manager, "1"),
    FLG(SNMP_Manager, "SNMP_Agent_EN_GAT", CB_SNMP_Manager_En_GAT),
};

#undef TXT
#undef TXT_FOR
#undef FIXED_TXT
#undef FLG
#undef FLG_FOR
#undef IDX
#undef IDX_FOR
#undef FIXED_IDX
#undef CTX
#undef ADDRESS

// The file stores the position in the list, not the rate, so the same number means different rates
// by type: index 4 is 19200 in this list and 76800 in the next. Inserting a rate in the middle
// would change the meaning of files already saved, which is also why the order need not be
// ascending.
const int BACnet_Ser_Bauds_Type_1[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 76800};
const int BACnet_Ser_Bauds_Other[] = {9600, 19200, 38400, 57600, 76800, 115200};

// Gives the upper bound for an index read from the file; valid indexes run from 0 to one less than
// this.
int Items_Of(const TParGen_Element &e, int type)
{
    if (e.Items > 0)
        return e.Items;
    // The element is recognised by its member pointer. Only two index rows have a count of 0, the
    // BACnet type and the MS/TP baud rate, so the last return stands for the baud rate. A further
    // row with 0 items would need its own test here.
    if (e.Index == &V::CB_BACnet_Type)
        return BACnet_Type_Items(type);
    return BACnet_Ser_Baud_Items(type);
}

bool Applies(const TParGen_Element &e, int type)
{
    // Without a predicate the element belongs to every type that uses its group.
    return !e.For_Type || e.For_Type(type);
}

// The field-network groups a type writes, in file order.
std::vector<G> Field_Groups(int type)
{
    // The order inside a list is the order in the file, so type 1002 has its M-Bus elements before
    // the PROFINET ones. Load and save both take their groups from here, which keeps them in step.
    // A type with no case, such as 5, gets no field group, only the BACnet ones.
    switch (type) {
    case 0: return {G::Modbus_Master};
    case 1: case 20: case 21: case 1001: return {G::MBus};
    case 2: return {G::Modbus_Slave};
    case 3: return {G::Modbus_TCP_Master};
    case 4: return {G::Modbus_TCP_Slave};
    case 6: return {G::PROFIBUS_Slave};
    case 7: return {G::CAN};
    case 8: return {G::CANopen};
    case 9: return {G::PROFINET};
    case 10: return {G::DNET_Master};
    case 11: return {G::DNET_Slave};
    case 12: return {G::EtherNetIP};
    case 13: return {G::NMEA2000};
    case 14: return {G::Ethernet};
    case 15: return {G::J1939};
    case 16: case 2016: return {G::KNX};
    case 17: return {G::SNMP};
    case 18: return {G::DMX};
    case 19: return {G::SNMP_Manager};
    case 1002: return {G::MBus, G::PROFINET};
    case 1003: return {G::MBus, G::Modbus_TCP_Slave};
    default: return {};
    }
}

// Type 20 holds its BACnet type at BACnet/IP whatever the combo says.
int Effective_BACnet_Type(const V &v, int type)
{
    return type == converter::MBus_RV ? 0 : v.CB_BACnet_Type;
}

// ---- reading --------------------------------------------------------------------------

// What one load met beyond the values themselves.
struct TRead_Notes
{
    // Only zero or not zero matters. The description limit can be read for both of its boxes and
    // then counts twice, so this is no exact number of elements.
    int Found = 0;                        // elements of the type present in the file
    std::vector<TParGen_Note> *Notes = nullptr;
};

// Sets exactly one member from one element and never fails: whatever the file holds, the member
// ends with a usable value. Three cases are kept apart: the element is missing, it is present but
// unreadable, or it has a text, which may be empty.
void Read_Element(const TParGen_Element &e, const TXmlNode &root, V &v, int type, TRead_Notes &read)
{
    // A document without a root gives an empty node here, so every element counts as missing and
    // Load_ParGen refuses the file at the end.
    const TXmlNode node = root ? root.FindChild(QString::fromUtf16(e.Element)) : TXmlNode();
    // An element holding child elements has no single text: it counts as unreadable.
    const bool readable = node && node.ChildCount() == 0;
    const QString text = readable ? node.Text() : QString();
    // An unreadable element still counts as found, so one damaged element does not make the whole
    // file look foreign.
    if (node)
        ++read.Found;
    // A value the combo has no item for is shown as another item: say so
    // rather than replace it without a word (an empty text and the dialog's
    // own "-1", no selection, are no such value).
    const auto note = [&](int shown) {
        // Fixed elements are left out because they are restored whatever the file says.
        if (read.Notes && !e.Fixed && readable && !text.isEmpty() && text != QLatin1String("-1"))
            read.Notes->push_back(TParGen_Note{&e, text, shown, Items_Of(e, type),
                                               ParGen_List_Items(QString::fromUtf16(e.Control), type).value(shown)});
    };
    switch (e.Kind) {
    case K::Text:
        // An empty text is kept while a missing element gets the default: an empty ModbusM_TIMEOUT
        // leaves the edit empty, a missing one shows "1000".
        v.*e.Text = e.Fixed ? QString::fromUtf16(e.Fixed) : readable ? text : QString::fromUtf16(e.Default_Text);
        break;
    case K::Flag:
        // Only the exact text "1" ticks the box; "true", "0" or a missing element leave it
        // unticked.
        v.*e.Flag = readable && text == QLatin1String("1");
        break;
    case K::Index: {
        // ModbusM_BAUDRATE, for example, has 8 items and default 7. "3" is taken as 3, while "8"
        // fails the range check, becomes 7 and is noted. "-1" and an empty text also become 7, but
        // without a note.
        int n = 0;
        if (e.Fixed)
            v.*e.Index = e.Default_Index;
        else if (readable && TryStrToInt(text, n) && n >= 0 && n < Items_Of(e, type))
            v.*e.Index = n;
        else {
            v.*e.Index = e.Default_Index;
            note(e.Default_Index);
        }
        break;
    }
    case K::Combo_Text: {
        // The index comes from From_Text even when the text matches no item; the check below
        // decides only whether to report it. The member must be set first, because the note names
        // the item now shown. An unreadable element passes an empty text to that check, and the
        // note then drops it.
        v.*e.Index = readable ? e.From_Text(text) : e.Default_Index;
        // " auth priv " is the item "Auth Priv" for the reader above; only a
        // text that names no item is one the user has not seen.
        if (Keyword_Item(text, {e.Item_Texts, std::size_t(e.Items)}) < 0)
            note(v.*e.Index);
        break;
    }
    }
}

void Read_Group(G group, const TXmlNode &root, V &v, int type, const std::function<int()> &usedBytes,
                TRead_Notes &read)
{
    // Goes through the whole table for each group and keeps the table order, on which the
    // automatic count below depends.
    for (const TParGen_Element &e : Elements) {
        if (e.Group != group || !Applies(e, type))
            continue;
        Read_Element(e, root, v, type, read);
        // Reading a ticked automatic count acts like ticking the box: the output
        // size read a moment ago gives way to a fresh count. The box starts
        // unticked on every load, so the count is always the project's own.
        if (e.Flag == &V::CB_PROFINET_Auto_Calc_Bytes && v.CB_PROFINET_Auto_Calc_Bytes)
            v.Set_Auto_Calc_Bytes(true, usedBytes);
    }
}

// ---- writing --------------------------------------------------------------------------

QString Element_Text(const TParGen_Element &e, const V &v)
{
    // The counterpart of Read_Element: each kind is written in the form that the reader accepts.
    switch (e.Kind) {
    case K::Text: return v.*e.Text;
    case K::Flag: return v.*e.Flag ? QStringLiteral("1") : QStringLiteral("0");
    // A combo without a selection is written as "-1", which the next load turns into the default
    // item without a note.
    case K::Index: return QString::number(v.*e.Index);
    case K::Combo_Text: {
        const int i = v.*e.Index;
        // The bounds check covers the index -1 as well: no selection is written as an empty text.
        return i >= 0 && i < e.Items ? QString::fromUtf16(e.Item_Texts[i]) : QString();
    }
    }
    return QString();
}

void Write_Group(G group, TXmlNode &root, const V &v, int type)
{
    for (const TParGen_Element &e : Elements) {
        if (e.Group != group || !Applies(e, type))
            continue;
        QString text = Element_Text(e, v);
        // For type 20 the member may hold another choice, but the file must still say 0, in line
        // with the groups Save_ParGen chooses. Rows of other kinds have a null Index and never
        // match.
        if (e.Index == &V::CB_BACnet_Type)
            text = QString::number(Effective_BACnet_Type(v, type));
        root.AddChild(QString::fromUtf16(e.Element), text);
    }
}

} // namespace

// ---- TParGen_Values --------------------------------------------------------------------

TParGen_Values::TParGen_Values()
{
    // The initialisers in the class only put indexes at 0 and leave texts empty. The real
    // defaults, such as index 7 for the Modbus master baud rate, come from the table.
    Set_Defaults();
}

void TParGen_Values::Set_Defaults()
{
    // Covers all groups whatever the type, so members that the current type does not use are reset
    // too.
    for (const TParGen_Element &e : Elements) {
        switch (e.Kind) {
        case K::Text: this->*e.Text = QString::fromUtf16(e.Default_Text); break;
        case K::Flag: this->*e.Flag = false; break;
        case K::Index:
        case K::Combo_Text: this->*e.Index = e.Default_Index; break;
        }
    }
}

void TParGen_Values::Load_ParGen(const QString &path, int type, const std::function<int()> &usedBytes,
                                 std::vector<TParGen_Note> *notes)
{
    // Cleared before anything can return or throw, so the caller never sees notes of an earlier
    // load.
    if (notes)
        notes->clear();
    TRead_Notes read;
    read.Notes = notes;
    // Everything starts from the defaults, so a member the file or the type
    // does not set never shows a value of the project opened before.
    Set_Defaults();
    // A missing file is no error: the project simply has the default parameters.
    if (!QFileInfo::exists(path))
        return;

    TXmlDocument doc;
    doc.LoadFromFile(path);   // EXmlError with the file name; the members stay at their defaults
    const TXmlNode root = doc.Root();

    Read_Group(G::BACnet_IP, root, *this, type, usedBytes, read);
    if (type != converter::MBus_BACnet_IP)
        Read_Group(G::BACnet_IP_Desc_Limit, root, *this, type, usedBytes, read);
    Read_Group(G::BACnet_IP_Tail, root, *this, type, usedBytes, read);
    // The steps below follow the order of Save_ParGen. The BACnet type has to be settled before
    // the second Ethernet port, whose reading depends on it.
    if (Has_BACnet_Type_Group(type)) {
        // The element is not read at all for this type, so a different value in the file is
        // neither taken over nor noted.
        if (type == converter::MBus_RV)
            CB_BACnet_Type = 0;
        else
            Read_Group(G::BACnet_Type, root, *this, type, usedBytes, read);
        Read_Group(G::BACnet_MSTP, root, *this, type, usedBytes, read);
        // The element is the same wherever it stands: both boxes show it.
        Read_Group(G::BACnet_MSTP_Desc_Limit, root, *this, type, usedBytes, read);
        // Index 2 passes the range check only for the type whose combo has three items. In every
        // other case the second port keeps its defaults, even if the file holds Eth2 elements.
        if ((Is_Wired_MBus_Edition(type)) && CB_BACnet_Type == 2)
            Read_Group(G::Eth2, root, *this, type, usedBytes, read);
    }
    for (G group : Field_Groups(type))
        Read_Group(group, root, *this, type, usedBytes, read);
    // A file of another kind, or one emptied by damage, would show every
    // default and be saved over as such: it is refused instead.
    if (read.Found == 0) {
        Set_Defaults();
        throw EProjectValueError(ParGen_Empty_Message(path, root ? root.NodeName() : QString()));
    }
}

QString ParGen_Empty_Message(const QString &path, const QString &root)
{
    // Both texts are put in by a single arg call, so a percent sign in the file name is not taken
    // for a place marker.
    return QStringLiteral("%1: the file holds none of the communication parameters (root element \"%2\")")
        .arg(QFileInfo(path).fileName(), root);
}

QString ParGen_Note_Message(const QString &path, const TParGen_Note &note)
{
    return QStringLiteral("%1, %2: \"%3\" is no item of the list (%4 items); it is shown as \"%5\"")
        .arg(QFileInfo(path).fileName(), QString::fromUtf16(note.Element->Element), note.Text)
        .arg(note.Items)
        .arg(note.Shown_Text);
}

// Builds the whole document in memory and writes it in the last step. The members stay unchanged,
// even where the file gets another BACnet type than the combo shows.
void TParGen_Values::Save_ParGen(const QString &path, int type) const
{
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("Par_Gen"));

    const bool hasB = Has_BACnet_Type_Group(type);
    // Used instead of the member for every decision below, so that the groups written agree with
    // the BACnet_Type element.
    const int bacnetType = Effective_BACnet_Type(*this, type);

    Write_Group(G::BACnet_IP, root, *this, type);
    // The description limit has two boxes but is written at one place at most. With BACnet type 0,
    // or without the type group, the box of BACnet/IP is written here; with 1 or 2 the MS/TP box
    // is written after its group instead.
    if (type != converter::MBus_BACnet_IP && (!hasB || bacnetType == 0))
        Write_Group(G::BACnet_IP_Desc_Limit, root, *this, type);
    Write_Group(G::BACnet_IP_Tail, root, *this, type);
    if (hasB) {
        Write_Group(G::BACnet_Type, root, *this, type);
        Write_Group(G::BACnet_MSTP, root, *this, type);
        if (bacnetType == 1 || bacnetType == 2)
            Write_Group(G::BACnet_MSTP_Desc_Limit, root, *this, type);
        // The same condition as on loading, so a second port that is written is also read back.
        if ((Is_Wired_MBus_Edition(type)) && bacnetType == 2)
            Write_Group(G::Eth2, root, *this, type);
    }
    for (G group : Field_Groups(type))
        Write_Group(group, root, *this, type);

    // Types without a version text get no comment; the elements are written all the same.
    const QString version = ParGen_Version_Text(type);
    if (!version.isEmpty())
        doc.AddComment(version);
    doc.SaveToFile(path);
}

// Used both by the dialog's action and by Read_Group, so a box ticked by the file behaves like one
// ticked by hand. Unticking leaves the last count in the edit as a starting text.
void TParGen_Values::Set_Auto_Calc_Bytes(bool checked, const std::function<int()> &usedBytes)
{
    CB_PROFINET_Auto_Calc_Bytes = checked;
    // Calling an empty std::function would throw, so without a counter the size becomes "0".
    if (checked)
        E_B_OUT_PROFINET = QString::number(usedBytes ? usedBytes() : 0);
}

// ---- tables -----------------------------------------------------------------------------

std::span<const TParGen_Element> ParGen_Elements()
{
    // The span refers to a static table, so it and pointers to its rows, such as the one in
    // TParGen_Note, stay valid while the program runs.
    return Elements;
}

// Searches by control name because that is unique in the table, while the element name of the
// description limit occurs twice. The comparison is exact, including case, and an unknown name
// gives a null pointer that the caller has to check.
const TParGen_Element *Find_ParGen_Element_By_Control(const QString &control)
{
    for (const TParGen_Element &e : Elements)
        if (control == QStringView(e.Control))
            return &e;
    return nullptr;
}

int BACnet_Type_Items(int type)
{
    // This count is also the range check on loading: a stored 2 is kept for the type with three
    // items and becomes the default 0 for the others.
    return type == converter::MBus ? 3 : 2;
}

int BACnet_Ser_Baud_Items(int type)
{
    // Taken from the list itself, so the range check on loading cannot drift away from the rates
    // offered.
    return int(Baud_Items_BACnet_Ser(type).size());
}

std::span<const int> Baud_Items_BACnet_Ser(int type)
{
    if (type == converter::MBus)
        return BACnet_Ser_Bauds_Type_1;
    return BACnet_Ser_Bauds_Other;
}

// Type 16, for example, gives "SW_VERSION = 1.012". A type without a case returns an empty text,
// which Save_ParGen takes as no comment to write.
QString ParGen_Version_Text(int type)
{
    const char *v = nullptr;
    switch (type) {
    case 0: v = "1.805"; break;
    case 1: v = "1.608"; break;
    case 2: v = "1.301"; break;
    case 3: v = "1.701"; break;
    case 4: v = "1.104"; break;
    case 6: v = "1.203"; break;
    case 7: v = "1.201"; break;
    case 8: v = "1.002"; break;
    case 9: v = "1.304"; break;
    case 10: case 13: case 14: case 15: v = "1.000"; break;
    case 11: case 1002: case 1003: v = "1.001"; break;
    case 12: case 18: v = "1.004"; break;
    case 16: case 2016: v = "1.012"; break;
    case 17: v = "1.303"; break;
    case 19: v = "1.207"; break;
    case 20: v = "2.001"; break;
    case 21: v = "1.005"; break;
    case 1001: v = "1.102"; break;
    default: return QString();
    }
    return QStringLiteral("SW_VERSION = ") + QLatin1String(v);
}

// Load and save both ask this, and it also covers the second Ethernet port, which is handled only
// inside that group. A type without a known edition gives false, so it keeps just the BACnet/IP
// groups and any field groups.
bool Has_BACnet_Type_Group(int type)
{
    // Every model but the DeviceNet master and the template editions.
    return Find_Edition(type) != nullptr && type != converter::DeviceNet_Master && !Is_Template_Edition(type);
}
