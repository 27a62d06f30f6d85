/*
 * Turns the name of a dialog control into what the user reads: the items of a list or the caption
 * of a field. ParGen_List_Items searches the fixed tables first, then the lists that depend on the
 * converter type or the loaded texts, and last the element table. ParGen_Field_Name joins the
 * captions that Labels holds for a control, tries the address octets if it has no row there, and
 * falls back to the control's own name. Captions are looked up at each call, so they follow the
 * texts loaded at that moment.
 */
#include "app/project/pargen_fields.h"

#include "app/project/pargen_values.h"
#include "app/texts/lang_table.h"

#include <iterator>

// Names of their own: this file shares a unity batch with others.
namespace pargen_fields {
namespace {

// ---- the lists

const char16_t *const Parity[] = {u"NONE", u"ODD", u"EVEN"};
const char16_t *const Serial[] = {u"RS232", u"RS485"};
const char16_t *const Modbus_Bauds[] = {u"1200", u"2400", u"4800", u"9600", u"19200", u"38400", u"57600", u"115200"};
// Modbus_Master in the checker reads positions of this list and of Parity: above 0 means two stop
// bits here and a parity there. The single stop bit and NONE must therefore stay first.
const char16_t *const Stop_Bits[] = {u"1 Stop Bits", u"2 Stop Bits"};
const char16_t *const CAN_Family_Bauds[] = {u"10K", u"20K", u"50K", u"100K", u"125K", u"250K", u"500K", u"800K", u"1000K"};
// Not interchangeable with CAN_Family_Bauds: the extra 62.5K at position 3 moves the later rates
// on by one, so 100K is item 4 here and item 3 there.
const char16_t *const CAN_Bauds[] = {u"10K",  u"20K",  u"50K",  u"62.5K", u"100K", u"125K",
                                     u"250K", u"500K", u"800K", u"1000K", u"90909"};
const char16_t *const DNET_Bauds[] = {u"125K", u"250K", u"500K"};
const char16_t *const PROFIBUS_Bauds[] = {u"Auto Baudrate"};
// Item i must stay 300 << i, since the checker works out the rate from the position alone: item 5
// is 9600. Moving an entry would change the least wait and idle times it demands.
const char16_t *const MBus_Bauds[] = {u"300", u"600", u"1200", u"2400", u"4800", u"9600", u"19200", u"38400"};
const char16_t *const Fix_C_Field[] = {u"0x5X", u"0x7X"};
const char16_t *const KNX_Types[] = {u"KNX TP", u"KNXnet/IP"};
const char16_t *const DMX_Directions[] = {u"IN", u"OUT"};
const char16_t *const wMBus_Modes[] = {u"S", u"T", u"N1", u"N2", u"C"};
// The channel name alone is not unique: 2a and 2b occur at 2400 and at 4800 bps, so an item can be
// told apart only by its position or its whole text.
const char16_t *const wMBus_Channels[] = {u"1a @ 4800 bps", u"1b @ 4800 bps", u"2a @ 2400 bps",
                                          u"2b @ 2400 bps", u"3a @ 4800 bps", u"3b @ 4800 bps",
                                          u"0 @ 19200 bps", u"2a @ 4800 bps", u"2b @ 4800 bps"};
// ParGen_List_Items offers only the first BACnet_Type_Items(type) of these, so the order decides
// what a type gets. Position 0 is what the checker treats as BACnet/IP.
const char16_t *const BACnet_Types[] = {u"BACnet/IP", u"BACnet MS/TP", u"BACnet MS/TP (NEW R918)"};

struct TList_Row
{
    const char16_t *Control;
    // A view of one of the arrays above, which last as long as the program. Its length comes from
    // the array, so a new item needs no count here.
    std::span<const char16_t *const> Items;
};

// Lists that are the same for every converter type. They are searched before the special cases in
// ParGen_List_Items, so a control entered here never reaches those.
const TList_Row Lists[] = {
    {u"CB_BACnet_Ser_Parity", Parity},
    {u"CB_Serial_Modbus_Master", Serial},
    {u"CB_Baud_Modbus_Master", Modbus_Bauds},
    {u"CB_Par_Modbus_Master", Parity},
    {u"CB_StopBits_Modbus_Master", Stop_Bits},
    {u"CB_Serial_Modbus_Slave", Serial},
    {u"CB_Baud_Modbus_Slave", Modbus_Bauds},
    {u"CB_Par_Modbus_Slave", Parity},
    {u"CB_Baud_DNET_Master", DNET_Bauds},
    {u"CB_Baud_PROFI_Slave", PROFIBUS_Bauds},
    {u"CAN_Baud", CAN_Bauds},
    {u"CB_Baud_CANopen", CAN_Family_Bauds},
    {u"CB_Baud_DNET_Slave", DNET_Bauds},
    {u"CB_Baud_J1939", CAN_Family_Bauds},
    {u"CB_Baud_NMEA2000", CAN_Family_Bauds},
    {u"CB_Baud_Mbus", MBus_Bauds},
    {u"CB_Parity_Mbus", Parity},
    {u"CB_MBus_Fix_CField_Val", Fix_C_Field},
    {u"CB_KNX_Type", KNX_Types},
    {u"CB_DMX_DMX", DMX_Directions},
    {u"CB_wMBus_Mode", wMBus_Modes},
    {u"CB_wMBus_Radio_Channel", wMBus_Channels},
};

QStringList List_Texts(std::span<const char16_t *const> items, int count)
{
    QStringList out;
    // Stops at the shorter of count and the table, so a count that is too large cannot read past
    // the end, and one of 0 or less gives an empty list.
    for (int i = 0; i < count && i < int(items.size()); ++i)
        out << QString::fromUtf16(items[std::size_t(i)]);
    return out;
}

// ---- the labels

using L = TParGen_Field_Label;

// A control may have several rows; ParGen_Field_Name joins their captions in table order, which is
// why the two rows of E_NSE_MBus must stay in sequence. A row with text index -1 needs its caption
// in the fourth place. Address octets are not listed here but in Addresses.
const TParGen_Field_Label Labels[] = {
    // BACnet/IP
    L{u"E_PORT", u"L_BACnet_Port", 132},
    L{u"E_BACnet_Name_Station", u"L_BACnet_Dev_Name", 133},
    L{u"E_BACnet_Dev_Ide", u"L_BACnet_Dev_Ident", 134},
    // BACnet MS/TP and the BACnet type
    L{u"CB_BACnet_Ser_Baud", u"L_BACnet_Serial_Baud", 136},
    L{u"CB_BACnet_Ser_Parity", u"L_BACnet_Serial_Parity", 137},
    L{u"E_BACnet_Ser_Name_Station", u"L_BACnet_Serial_Dev_Name", 139},
    L{u"E_BACnet_Ser_ID", u"L_BACnet_Serial_MAC_Add", 138},
    L{u"E_BACnet_Ser_MaxMaster", u"L_BACnetSer_MaxMaster", 1051},
    L{u"E_BACnet_Ser_MaxInfoFrames", u"L_BACnetSer_MaxInfoFrames", 1052},
    L{u"E_BACnet_Ser_Dev_Ide", u"L_BACnet_Ser_Dev_Ide", 1049},
    L{u"E_BACnet_Ser_Network", u"L_BACnet_Ser_Network", 1055},
    L{u"CB_BACnet_Type", u"L_BACnet_Type_Type", 141},
    // Modbus RTU master and slave
    L{u"CB_Serial_Modbus_Master", u"L_Modbus_Master_Serial", 143},
    L{u"CB_Baud_Modbus_Master", u"L_Modbus_Master_Baud", 144},
    L{u"CB_Par_Modbus_Master", u"L_Modbus_Master_Parity", 145},
    L{u"CB_StopBits_Modbus_Master", u"L_Modbus_Master_Stop_Bit", 146},
    L{u"E_TO_Modbus_Master", u"L_Modbus_Master_TimeOut", 147},
    L{u"E_CD_Modbus_Master", u"L_Modbus_Master_Cyclic_Delay", 148},
    L{u"E_Modbus_Master_Array_Pos", u"L_Modbus_Master_Array_Pos", 2313},
    L{u"CB_Serial_Modbus_Slave", u"L_Modbus_Slave_Serial", 150},
    L{u"CB_Baud_Modbus_Slave", u"L_Modbus_Slave_Baud", 151},
    L{u"CB_Par_Modbus_Slave", u"L_Modbus_Slave_Parity", 152},
    L{u"E_ID_Modbus_Slave", u"L_Modbus_Slave_ID_Dev", 153},
    // Modbus TCP master and slave
    L{u"E_TO_Modbus_TCP_Master", u"L_Modbus_TCP_Master_TimeOut", 155},
    L{u"E_CD_Modbus_TCP_Master", u"L_Modbus_TCP_Master_Cyclic_Delay", 156},
    L{u"E_Port_Modbus_TCP_Master", u"L_Modbus_TCP_Master_Port", -1, u"Port"},
    L{u"E_Port_Modbus_TCP_Slave", u"L_Modbus_TCP_Slave_Port", 158},
    // DeviceNet, PROFIBUS, CAN, CANopen
    L{u"E_ID_DNET_Master", u"L_DNET_Master_ID_Dev", 160},
    L{u"CB_Baud_DNET_Master", u"L_DNET_Master_Baud", 161},
    L{u"E_ID_DEV_PROFI_Slave", u"L_PROFIBUS_Slave_ID_Dev", 163},
    L{u"CB_Baud_PROFI_Slave", u"L_PROFIBUS_Slave_Baud", 164},
    L{u"E_B_IN_PROFI_Slave", u"L_PROFIBUS_Slave_NByteIn", 165},
    L{u"E_B_OUT_PROFI_Slave", u"L_PROFIBUS_Slave_NByteOut", 166},
    L{u"CAN_Baud", u"L_CAN_Baud", 168},
    L{u"E_ID_CANopen", u"L_CANopen_ID_Dev", 170},
    L{u"CB_Baud_CANopen", u"L_CANopen_Baud", 171},
    L{u"E_NO_Delay_CANopen", u"CB_Net_Ope_CANopen", 173},
    L{u"E_SDO_TO_CANopen", u"L_CANopen_TimeOut", 174},
    // PROFINET, DeviceNet slave, EtherNet/IP
    L{u"E_PORT_PROFINET", u"L_PROFINET_Port", 176},
    L{u"E_PROFINET_Name", u"L_PROFINET_NameStation", 1903},
    L{u"E_B_IN_PROFINET", u"L_PROFINET_NByteIn", 177},
    L{u"E_B_OUT_PROFINET", u"L_PROFINET_NByteOut", 178},
    L{u"E_ID_DNET_Slave", u"L_DNET_Slave_ID_Dev", 180},
    L{u"CB_Baud_DNET_Slave", u"L_DNET_Slave_Baud", 181},
    L{u"E_NB_IN_DNET_Slave", u"L_DNET_Slave_NByteIn", 182},
    L{u"E_NB_OUT_DNET_Slave", u"L_DNET_Slave_NByteOut", 183},
    L{u"E_Port_EtherNetIP", u"L_EtherNetIP_Port", 185},
    L{u"E_B_IN_EtherNetIP", u"L_EtherNetIP_NByteIn", 186},
    L{u"E_B_OUT_EtherNetIP", u"L_EtherNetIP_NByteOut", 187},
    // J1939, NMEA 2000, Ethernet
    L{u"CB_Baud_J1939", u"L_J1939_Baud", 189},
    L{u"E_TO_J1939", u"L_J1939_TimeOut", 190},
    L{u"CB_Baud_NMEA2000", u"L_NMEA2000_Baud", 193},
    L{u"E_TO_NMEA2000", u"L_NMEA2000_TimeOut", 194},
    L{u"E_Port_Ethernet", u"L_Ethernet_Port", 197},
    // M-Bus: the node state's label runs over two lines
    L{u"CB_Baud_Mbus", u"L_MBus_Baud", 199},
    L{u"CB_Parity_Mbus", u"L_MBus_Parity", 200},
    L{u"E_CD_Mbus", u"L_MBus_Cyclic_Delay", 201},
    L{u"E_NSE_MBus", u"L_MBus_NodeState_1", 202},
    L{u"E_NSE_MBus", u"L_MBus_NodeState_2", 203},
    L{u"E_MBus_WaitAnswer", u"CB_MBus_WaitAnswer", 1286},
    L{u"E_MBus_IdleTime", u"CB_MBus_IdleTime", 1287},
    L{u"CB_MBus_Fix_CField_Val", u"CB_MBus_Fix_CField", 2316},
    L{u"E_MBus_Ext_TimeOut", u"L_MBus_Ext_TimeOut", 2338},
    // KNX, DMX, wireless M-Bus
    L{u"CB_KNX_Type", u"L_KNX_Type", -1, u"Type"},
    L{u"E_ID_DEV_KNX", u"L_KNX_ID_Dev", 939},
    L{u"CB_DMX_DMX", u"L_DMX_DMX", 1071},
    L{u"E_DMX_Num_Channel", u"L_DMX_Num_Channal", 1060},
    L{u"CB_wMBus_Mode", u"L_wMBus_Mode", 1222},
    L{u"CB_wMBus_Radio_Channel", u"L_wMBus_Radio_Channel", 1223},
    L{u"CB_SD_Wire_Present_MBus", u"L_SD_Wire_Present_MBus", 1225},
    // SNMP agent
    L{u"E_SNMP_Name_of_Station", u"L_SNMP_Name_of_Station", -1, u"Name of Station"},
    L{u"E_SNMP_Contact", u"L_SNMP_Contact", -1, u"Contact"},
    L{u"E_SNMP_Location", u"L_SNMP_Location", -1, u"Location"},
    L{u"E_PROFI_SNMP_User", u"L_PROFI_SNMP_User", 1937},
    L{u"CB_PROFI_SNMP_Secure_Lev", u"L_PROFI_SNMP_Secure_Lev", 1938},
    L{u"E_PROFI_SNMP_Auth_Pass", u"L_PROFI_SNMP_Auth_Pass", 1939},
    L{u"CB_PROFI_SNMP_Auth_Mode", u"L_PROFI_SNMP_Auth_Mode", 1940},
    L{u"E_PROFI_SNMP_Priv_Pass", u"L_PROFI_SNMP_Priv_Pass", 1941},
    L{u"CB_PROFI_SNMP_Priv_Mode", u"L_PROFI_SNMP_Priv_Mode", 1942},
};

// An address block: four octet edits under each of the address, mask and
// gateway labels (the gateway's is the check box that switches it on).
struct TAddress_Labels
{
    const char16_t *Prefix;
    const char16_t *Suffix;
    L Parts[3];   // IP, SM, GAT; Control is the part's name
};

// The prefix E_ also fits the edits of every other block. That does not mix them up, because
// Octet_Name wants exactly a part name and one digit between prefix and suffix, and otherwise goes
// on to the next row.
const TAddress_Labels Addresses[] = {
    {u"E_", u"", {L{u"IP", u"L_BACnet_IP", 129}, L{u"SM", u"L_BACnet_SM", 130}, L{u"GAT", u"CB_EN_GAT", 131}}},
    {u"E_Modbus_TCP_Master_", u"",
     {L{u"IP", u"L_Modbus_TCP_Master_IP", 1997}, L{u"SM", u"L_Modbus_TCP_Master_SM", 1998},
      L{u"GAT", u"CB_Modbus_TCP_Master_GAT_En", 1999}}},
    {u"E_Modbus_TCP_Slave_", u"",
     {L{u"IP", u"L_Modbus_TCP_Slave_IP", -1, u"IP ADDRESS"}, L{u"SM", u"L_Modbus_TCP_Slave_SM", -1, u"SUBNET Mask"},
      L{u"GAT", u"CB_Modbus_TCP_Slave_GAT_En", -1, u"GATEWAY"}}},
    {u"E_PROFINET_", u"",
     {L{u"IP", u"L_PROFINET_IP", 1900}, L{u"SM", u"L_PROFINET_SM", 1901}, L{u"GAT", u"CB_PROFINET_En_Gat", 1902}}},
    {u"E_EtherNetIP_", u"",
     {L{u"IP", u"L_EtherNetIP_IP", 2317}, L{u"SM", u"L_EtherNetIP_SM", 2318},
      L{u"GAT", u"CB_EtherNetIP_GAT_En", 2319}}},
    {u"E_", u"_SNMP_Manager",
     {L{u"IP", u"L_SNMP_Manager_IP_Add", 1078}, L{u"SM", u"L_SNMP_Manager_SM_Add", 1079},
      L{u"GAT", u"CB_SNMP_Manager_En_GAT", 1080}}},
    {u"E_Eth2_", u"", {L{u"IP", u"L_Eth2_IP", 1982}, L{u"SM", u"L_Eth2_SM", 1983}, L{u"GAT", u"CB_Eth2_GAT", 1984}}},
};

// A caption as the window shows it, without the spaces around it.
QString Caption(const L &label)
{
    // Index 0 is a valid entry; only a negative one uses the design text. The simplified call
    // below also turns line breaks and runs of spaces inside the caption into single spaces, so
    // the name fits on one line of a message.
    const QString text = label.Text >= 0 ? Lang_Text(label.Text) : QString::fromUtf16(label.Design);
    return text.simplified();
}

// "IP ADDRESS 2" for E_IP2 (or E_IP2_SNMP_Manager); empty for any other name.
QString Octet_Name(const QString &control)
{
    for (const TAddress_Labels &block : Addresses) {
        const QString prefix = QString::fromUtf16(block.Prefix), suffix = QString::fromUtf16(block.Suffix);
        if (!control.startsWith(prefix) || !control.endsWith(suffix))
            continue;
        // E_GAT3_SNMP_Manager first meets the plain E_ block, which leaves GAT3_SNMP_Manager and
        // matches no part. The SNMP manager block leaves GAT3: the size is 3 + 1, it starts with
        // GAT and ends in 3, so the name is that block's gateway caption followed by 3.
        const QString middle = control.mid(prefix.size(), control.size() - prefix.size() - suffix.size());
        for (const L &part : block.Parts) {
            const QString name = QString::fromUtf16(part.Control);
            if (middle.size() == name.size() + 1 && middle.startsWith(name) && middle.back() >= u'1' &&
                middle.back() <= u'4') {
                const QString caption = Caption(part);
                // Without a caption the result must be empty, not a lone digit, so that
                // ParGen_Field_Name falls back to the control's name.
                return caption.isEmpty() ? QString() : caption + u' ' + middle.back();
            }
        }
    }
    return QString();
}

} // namespace
} // namespace pargen_fields

using namespace pargen_fields;

QStringList ParGen_List_Items(const QString &control, int type)
{
    for (const TList_Row &list : Lists)
        if (control == QStringView(list.Control))
            return List_Texts(list.Items, int(list.Items.size()));
    // The converter type decides how many of the BACnet types are offered, not how they are
    // worded.
    if (control == QLatin1String("CB_BACnet_Type"))
        return List_Texts(BACnet_Types, BACnet_Type_Items(type));
    if (control == QLatin1String("CB_BACnet_Ser_Baud")) {
        QStringList out;
        for (int baud : Baud_Items_BACnet_Ser(type))
            out << QString::number(baud);
        return out;
    }
    if (control == QLatin1String("CB_SD_Wire_Present_MBus"))
        return {Lang_Text(1226), Lang_Text(1227)};
    // The lists whose items the file holds as texts.
    if (const TParGen_Element *e = Find_ParGen_Element_By_Control(control); e && e->Item_Texts)
        return List_Texts(std::span<const char16_t *const>(e->Item_Texts, std::size_t(e->Items)), e->Items);
    // A control found nowhere gives an empty list, not an error, so a misspelt name shows up only
    // as a list without items.
    return {};
}

std::span<const TParGen_Field_Label> ParGen_Field_Labels()
{
    // A view of the static table, valid for the whole run. Callers will not find the octets of the
    // address blocks in it.
    return Labels;
}

QString ParGen_Field_Name(const QString &control)
{
    QStringList parts;
    for (const L &label : Labels)
        if (control == QStringView(label.Control))
            parts << Caption(label);
    // Two captions become one name, as for E_NSE_MBus; trimming removes the joining space when one
    // of them is empty.
    QString name = parts.join(u' ').trimmed();
    // The test is on the rows found, not on the name: a control with a row but an empty caption
    // skips the octet search and gets its own name below.
    if (parts.isEmpty())
        name = Octet_Name(control);
    // Without texts loaded the window would name it nowhere.
    return name.trimmed().isEmpty() ? control : name;
}
