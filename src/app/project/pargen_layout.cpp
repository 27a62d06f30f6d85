/*
 * Computes where each group box of the Set Communication dialog goes, working only on numbers and
 * control names. A box table gives the titles, fold data and default heights, and a layout object
 * keeps each box's folded flag and last height between calls. Arrange stacks the boxes from the
 * top, first the BACnet part and then the field network, and ends with the button row and the form
 * height. Folding changes only the stored state, so Arrange must run again before new positions
 * exist. The free functions at the end tell which controls call for that and how focus moves
 * through the address octets.
 */
#include "app/project/pargen_layout.h"

#include "app/editions.h"

#include <algorithm>

namespace {

using B = TParGen_Box;

// Entries must stand in the order of TParGen_Box, because ParGen_Box_Info indexes the table by the
// enum value instead of searching the Box field. A First_Row with fewer than three names is filled
// up with nullptr; one with three names has no nullptr after it, so a reader must also stop at the
// array's size.
const TParGen_Box_Info Box_Table[ParGen_Box_Count] = {
    {B::BACnet, u"GB_BACnet", u" BACnet ", 128, true, -1, {u"L_BACnet_IP"}},
    {B::BACnet_Serial, u"GB_BACnet_Serial", u" BACnet ", 135, true, 213, {u"L_BACnet_Serial_Baud", u"CB_BACnet_Ser_Baud"}},
    // The layout never sizes this box: design height 58, 57 once unfolded.
    {B::BACnet_Type, u"GB_BACnet_Type", u" BACnet Type ", 140, true, 57, {u"L_BACnet_Type_Type", u"CB_BACnet_Type"}},
    {B::Modbus_Master, u"GB_Modbus_Master", u" Modbus Master ", 142, true, 227,
     {u"L_Modbus_Master_Serial", u"CB_Serial_Modbus_Master"}},
    {B::Modbus_Slave, u"GB_Modbus_Slave", u" Modbus Slave ", 149, true, 159,
     {u"L_Modbus_Slave_Serial", u"CB_Serial_Modbus_Slave"}},
    {B::Modbus_TCP_Master, u"GB_Modbus_TCP_Master", u" Modbus TCP Master ", 154, true, 258,
     {u"L_Modbus_TCP_Master_IP", u"L_Modbus_TCP_Master_TimeOut", u"E_TO_Modbus_TCP_Master"}},
    {B::Modbus_TCP_Slave, u"GB_Modbus_TCP_Slave", u" Modbus TCP Slave ", 157, true, 57,
     {u"L_Modbus_TCP_Slave_Port", u"E_Port_Modbus_TCP_Slave"}},
    {B::DNET_Master, u"GB_DNET_Master", u" DeviceNet Master ", 159, true, 92, {u"L_DNET_Master_ID_Dev", u"E_ID_DNET_Master"}},
    {B::PROFIBUS_Slave, u"GB_PROFIBUS_Slave", u" PROFIBUS Slave ", 162, true, 159,
     {u"L_PROFIBUS_Slave_ID_Dev", u"E_ID_DEV_PROFI_Slave"}},
    {B::CAN, u"GB_CAN", u" CAN ", 167, true, 58, {u"L_CAN_Baud", u"CAN_Baud"}},
    {B::CANopen, u"GB_CANopen", u" CANopen ", 169, true, 193, {u"L_CANopen_ID_Dev", u"E_ID_CANopen"}},
    {B::PROFINET, u"GB_PROFINET", u" PROFINET ", 175, true, 125, {u"L_PROFINET_Port", u"E_PORT_PROFINET"}},
    {B::DNET_Slave, u"GB_DNET_Slave", u" DeviceNet Slave ", 179, true, 159, {u"L_DNET_Slave_ID_Dev", u"E_ID_DNET_Slave"}},
    {B::EtherNetIP, u"GB_EtherNetIP", u" EtherNet/IP ", 184, true, 292, {u"L_EtherNetIP_IP"}},
    {B::J1939, u"GB_J1939", u" J1939 ", 188, true, 124, {u"L_J1939_Baud", u"CB_Baud_J1939"}},
    {B::NMEA2000, u"GB_NMEA2000", u" NMEA 2000 ", 192, true, 124, {u"L_NMEA2000_Baud", u"CB_Baud_NMEA2000"}},
    {B::Ethernet, u"GB_Ethernet", u" Ethernet ", 196, true, 57, {u"L_Ethernet_Port", u"E_Port_Ethernet"}},
    {B::MBus, u"GB_MBus", u" M-Bus ", 198, true, 179, {u"L_MBus_Baud", u"CB_Baud_Mbus"}},
    {B::KNX, u"GB_KNX", u" KNX ", 938, true, 57, {u"L_KNX_Type", u"CB_KNX_Type"}},
    {B::DMX, u"GB_DMX", u" DMX ", 1059, false, -1, {u"L_DMX_DMX", u"CB_DMX_DMX"}},
    {B::SNMP_Manager, u"GB_SNMP_Manager", u" SNMP Manager ", 1077, false, -1, {u"L_SNMP_Manager_IP_Add"}},
    {B::wMBus, u"GB_wMBus", u" wM-Bus ", 1221, false, -1, {u"L_wMBus_Mode", u"CB_wMBus_Mode"}},
    {B::Sel_Dev_Wire_Present, u"GB_Sel_Dev_Wire_Present", u" Select Device ", 1224, false, -1,
     {u"L_SD_Wire_Present_MBus", u"CB_SD_Wire_Present_MBus"}},
    {B::SNMP, u"GB_SNMP", u" SNMP ", -1, false, -1, {u"L_SNMP_Name_of_Station"}},
    {B::Eth2, u"GB_Eth2", u" Ethernet ", 1981, true, -1, {u"L_Eth2_IP"}},
};

constexpr int Stack_Top = 70;
// Vertical space between two stacked boxes; the gap above the buttons is a separate, larger one.
constexpr int Box_Gap = 6;
constexpr int Buttons_Gap = ParGen_Buttons_Gap;
constexpr int Buttons_Room = 41;   // button height 28 and the bottom margin 13

// Unfolded height of the field-network box of the simple editions (one box each).
struct TSingle_Box { int Type; B Box; int Height; };
// Arrange passes these heights to place, where they replace the table's Unfold_Height for an
// unfolded box: the Modbus master box gets 227 from Expand and 295 from the next Arrange. Two
// types may share one box, as both KNX types do.
const TSingle_Box Single_Boxes[] = {
    {converter::Modbus_RTU_Master, B::Modbus_Master, 295},
    {converter::Modbus_RTU_Slave, B::Modbus_Slave, 159},
    {converter::Modbus_TCP_Master, B::Modbus_TCP_Master, 258},
    {converter::Modbus_TCP_Slave, B::Modbus_TCP_Slave, 224},
    {converter::PROFIBUS_Slave, B::PROFIBUS_Slave, 159},
    {converter::CAN, B::CAN, 58},
    {converter::CANopen, B::CANopen, 193},
    {converter::PROFINET, B::PROFINET, 346},
    {converter::DeviceNet_Master, B::DNET_Master, 92},
    {converter::DeviceNet_Slave, B::DNET_Slave, 159},
    {converter::EtherNetIP, B::EtherNetIP, 292},
    {converter::NMEA2000, B::NMEA2000, 124},
    {converter::Ethernet, B::Ethernet, 57},
    {converter::J1939, B::J1939, 124},
    {converter::KNX, B::KNX, 91},
    {converter::KNX_OEM, B::KNX, 91},
    {converter::DMX, B::DMX, 91},
    {converter::SNMP_Manager, B::SNMP_Manager, 190},
};

// Decides whether Arrange puts the BACnet type box on top and lets its choice pick the IP or the
// serial box. A type that Find_Edition does not know gives false and so ends in the plain
// BACnet/IP branch.
bool Is_General_Type(int t)
{
    // Every model but the wired M-Bus gateways, the DeviceNet master and the
    // template editions.
    return Find_Edition(t) != nullptr && !Is_Wired_MBus_Edition(t) && t != converter::DeviceNet_Master
           && !Is_Template_Edition(t);
}

// Octet chains: the twelve edits of one address block in their typing order.
std::array<QString, 12> Chain(const QString &prefix, const QString &suffix)
{
    // The order of the parts is the focus order: address, then mask, then gateway.
    // ParGen_Octet_Successor takes the next array entry as the next edit.
    static const char *const parts[] = {"IP1", "IP2", "IP3", "IP4", "SM1", "SM2",
                                        "SM3", "SM4", "GAT1", "GAT2", "GAT3", "GAT4"};
    std::array<QString, 12> names;
    for (int i = 0; i < 12; ++i)
        names[i] = prefix + QLatin1String(parts[i]) + suffix;
    return names;
}

// What surrounds the octet part in a control name: "E_" with "_SNMP_Manager" gives
// E_IP1_SNMP_Manager, and "E_PROFINET_" with an empty suffix gives E_PROFINET_IP1.
struct TChain { QString Prefix; QString Suffix; };
// The address blocks of the whole dialog, whatever the type: 7 blocks of 12 edits make the 84
// octets. A new block must be added here for its dots to be discarded, and in
// ParGen_Octet_Successor for a dot to move the focus.
const std::vector<TChain> &All_Blocks()
{
    static const std::vector<TChain> blocks = {
        {QStringLiteral("E_"), QString()},
        {QStringLiteral("E_Eth2_"), QString()},
        {QStringLiteral("E_Modbus_TCP_Master_"), QString()},
        {QStringLiteral("E_Modbus_TCP_Slave_"), QString()},
        {QStringLiteral("E_PROFINET_"), QString()},
        {QStringLiteral("E_EtherNetIP_"), QString()},
        {QStringLiteral("E_"), QStringLiteral("_SNMP_Manager")},
    };
    return blocks;
}

} // namespace

std::span<const TParGen_Box_Info> ParGen_Boxes()
{
    return Box_Table;
}

// Unchecked lookup by enum value; it relies on the table order.
const TParGen_Box_Info &ParGen_Box_Info(TParGen_Box box)
{
    return Box_Table[size_t(box)];
}

// Collects the shown boxes in enum order, then sorts them by Top. The sort is needed because
// stacking order differs from enum order: BACnet_Type comes third in the enum but is placed above
// BACnet.
std::vector<TParGen_Box> TParGen_Arrangement::Shown_Boxes() const
{
    std::vector<TParGen_Box> shown;
    for (int i = 0; i < ParGen_Box_Count; ++i)
        if (Boxes[i].Shown)
            shown.push_back(TParGen_Box(i));
    std::stable_sort(shown.begin(), shown.end(),
                     [this](TParGen_Box a, TParGen_Box b) { return Place(a).Top < Place(b).Top; });
    return shown;
}

// ---- TParGen_Layout ----------------------------------------------------------------------

TParGen_Layout::TParGen_Layout()
{
    FUnfolded.fill(true);
    // A table height of -1 becomes 0 here; such a box gets its real height when Arrange first
    // places it with one.
    for (const TParGen_Box_Info &info : Box_Table)
        FHeight[size_t(info.Box)] = std::max(info.Unfold_Height, 0);
    // Must follow the loop, which has just stored 57 from the table. Arrange places this box
    // without a height, so 58 holds until the box is folded and unfolded.
    FHeight[size_t(B::BACnet_Type)] = 58;
}

// Stores the folded height over the current one, so the previous height is lost; Expand or the
// next Arrange has to supply it again.
void TParGen_Layout::Collapse(TParGen_Box box)
{
    FHeight[size_t(box)] = ParGen_Folded_Height;
    FUnfolded[size_t(box)] = false;
}

void TParGen_Layout::Expand(TParGen_Box box)
{
    const int height = ParGen_Box_Info(box).Unfold_Height;
    // With no table height the box still holds the folded 26 after this call. The flag set below
    // lets the next Arrange write the proper height, so Expand alone is not enough for such a box.
    if (height >= 0)
        FHeight[size_t(box)] = height;
    FUnfolded[size_t(box)] = true;
}

// Starts from the default row flags on each call and changes only those the type and choices
// require; heights and folding come from the object. Wired M-Bus edition with BACnet type 0 and
// nothing folded: the type box spans 70 to 128, BACnet 134 to 513 and M-Bus 519 to 798, which puts
// the buttons at 811 and makes the client height 852.
TParGen_Arrangement TParGen_Layout::Arrange(int type, const TParGen_Values &v)
{
    TParGen_Arrangement a;

    // Shows a box at `top`; an unfolded box takes `height` (when given), a folded
    // one keeps its folded height. Gives the box's bottom.
    auto place = [&](B box, int top, int height = -1) {
        // The height is written back to FHeight, so it outlasts this arrangement. A folded box
        // ignores `height` and uses its stored 26: placed at 70 it ends at 96, and the boxes below
        // move up because their tops are computed from the returned bottom.
        const size_t i = size_t(box);
        if (FUnfolded[i] && height >= 0)
            FHeight[i] = height;
        a.Boxes[i].Shown = true;
        a.Boxes[i].Top = top;
        a.Boxes[i].Height = FHeight[i];
        return top + FHeight[i];
    };

    // M-Bus box for the editions that show the wait and idle rows in place of the node state rows.
    // Returns the bottom of the box without a gap; callers add their own.
    auto mbus_wait_idle = [&](int top) {
        a.MBus_Node_State_Rows = false;
        a.MBus_Wait_Idle_Rows = true;
        return place(B::MBus, top, 194);
    };

    auto finish = [&](int p) {
        a.Buttons_Top = p;
        a.Client_Height = p + Buttons_Room;
        return a;
    };

    // The two special editions without a BACnet box.
    if (type == converter::MBus_PROFINET) {
        // Returns before the BACnet section, so no BACnet box is shown. Unfolded, PROFINET spans
        // 70 to 416 and M-Bus 422 to 616, with the buttons at 629.
        a.PROFINET_NB_In_Row = false;
        a.PROFINET_Auto_Calc_Row = true;
        const int bottom = place(B::PROFINET, Stack_Top, 346);
        return finish(mbus_wait_idle(bottom + Box_Gap) + Buttons_Gap);
    }
    if (type == converter::MBus_Modbus_TCP) {
        const int bottom = place(B::Modbus_TCP_Slave, Stack_Top, 224);
        return finish(mbus_wait_idle(bottom + Box_Gap) + Buttons_Gap);
    }

    // BACnet section.
    const int bacnetType = type == converter::MBus_RV ? 0 : v.CB_BACnet_Type;
    // Through the BACnet section p is the top of the next box, with the gap already added. The
    // field-network branches that place a box then turn it into the top of the buttons.
    int p = Stack_Top;
    if (Is_Wired_MBus_Edition(type)) {
        const int typeBottom = place(B::BACnet_Type, Stack_Top);
        if (bacnetType == 0) {
            // 379 leaves the "Accept FDR" row below the box's edge.
            a.BACnet_FDR_Row = false;
            p = place(B::BACnet, typeBottom + Box_Gap, 379) + Box_Gap;
        } else {
            p = place(B::BACnet_Serial, typeBottom + Box_Gap, 350) + Box_Gap;
        }
    } else if (type == converter::MBus_BACnet_IP) {
        // With the description limit row hidden, the two rows below it move up by 34, to 313 and
        // 347, so both fit within the height of 379.
        a.BACnet_Desc_Limit_Row = false;
        a.BACnet_BBMD_Top = 313;
        a.BACnet_FDR_Top = 347;
        p = place(B::BACnet, Stack_Top, 379) + Box_Gap;
    } else if (Is_General_Type(type)) {
        const int typeBottom = place(B::BACnet_Type, Stack_Top);
        if (bacnetType == 0) {
            // Room for the FDR row at its default top of 381. Without the BBMD and FDR rows the
            // box can end at 345, just above the BBMD row's 347.
            int height = 413;
            if (type == converter::DeviceNet_Slave) {
                a.BACnet_BBMD_Row = a.BACnet_FDR_Row = false;
                height = 345;
            }
            p = place(B::BACnet, typeBottom + Box_Gap, height) + Box_Gap;
        } else {
            const int serialBottom = place(B::BACnet_Serial, typeBottom + Box_Gap, 350);
            if (type == converter::Modbus_TCP_Slave || type == converter::EtherNetIP || type == converter::SNMP_Manager) {
                p = serialBottom + Box_Gap;
            } else {
                // The same box, titled " Ethernet Update ", with the address block only.
                a.BACnet_Title = 127;
                a.BACnet_Details = false;
                a.BACnet_Desc_Limit_Row = a.BACnet_BBMD_Row = a.BACnet_FDR_Row = false;
                p = place(B::BACnet, serialBottom + Box_Gap, 190) + Box_Gap;
            }
        }
    } else {
        // Type 10 and any model without a layout of its own: the BACnet/IP box down
        // to the description row.
        a.BACnet_BBMD_Row = a.BACnet_FDR_Row = false;
        p = place(B::BACnet, Stack_Top, 345) + Box_Gap;
    }

    // Field-network section.
    if (Is_Wired_MBus_Edition(type)) {
        a.MBus_Fix_C_Row = a.MBus_Ext_TimeOut_Row = a.MBus_Reset_Row = true;
        const int mbusBottom = place(B::MBus, p, 279);
        // BACnet type 2 adds the second Ethernet box under M-Bus. Either way the last gap is the
        // one before the buttons, not the one between boxes.
        p = bacnetType == 2 ? place(B::Eth2, mbusBottom + Box_Gap, 190) + Buttons_Gap : mbusBottom + Buttons_Gap;
    } else if (type == converter::Wireless_MBus) {
        const int selBottom = place(B::Sel_Dev_Wire_Present, p, 58);
        const int wBottom = place(B::wMBus, selBottom + Box_Gap, 92);
        if (v.CB_SD_Wire_Present_MBus == 1) {
            // The wired line beside the radio shows every row the wired editions
            // show: the extension time-out and the daily reset reach the device,
            // so they must not lie below the box's edge out of the user's reach.
            a.MBus_Fix_C_Row = a.MBus_Ext_TimeOut_Row = a.MBus_Reset_Row = true;
            p = place(B::MBus, wBottom + Box_Gap, 279) + Buttons_Gap;
        } else {
            p = wBottom + Buttons_Gap;
        }
    } else if (type == converter::MBus_BACnet_IP) {
        p = mbus_wait_idle(p) + Buttons_Gap;
    } else if (type == converter::SNMP_Agent) {
        int height = 179;
        // The height grows with the rows: 179 without version 3, 250 with user and security level,
        // 318 with authority at level 1, and 386 with privacy at level 2. Level 2 passes through
        // both tests, so it shows the authority rows as well. Without version 3 the stored level
        // has no effect.
        if (v.CB_PROFI_SNMP_Ver3) {
            a.SNMP_V3_Rows = true;
            height = 250;
            if (v.CB_PROFI_SNMP_Secure_Lev == 1 || v.CB_PROFI_SNMP_Secure_Lev == 2) {
                a.SNMP_Auth_Rows = true;
                height = 318;
            }
            if (v.CB_PROFI_SNMP_Secure_Lev == 2) {
                a.SNMP_Priv_Rows = true;
                height = 386;
            }
        }
        p = place(B::SNMP, p, height) + Buttons_Gap;
    } else {
        // A type with no entry in the table gets no field-network box.
        for (const TSingle_Box &single : Single_Boxes)
            if (single.Type == type) {
                p = place(single.Box, p, single.Height) + Buttons_Gap;
                break;
            }
    }
    return finish(p);
}

// ---- reactions ---------------------------------------------------------------------------

bool ParGen_Change_Relays(const QString &sender)
{
    // The BACnet type, wire and security level combos hold values that Arrange reads. If Arrange
    // comes to depend on another combo, its name belongs here too, or the form keeps its old
    // arrangement after a change.
    return sender == QLatin1String("CB_BACnet_Type") || sender == QLatin1String("CB_KNX_Type") ||
           sender == QLatin1String("CB_SD_Wire_Present_MBus") || sender == QLatin1String("CB_PROFI_SNMP_Secure_Lev");
}

bool ParGen_Click_Relays(const QString &sender)
{
    // This check box decides whether the SNMP box shows its version 3 rows, and with them its
    // height.
    return sender == QLatin1String("CB_PROFI_SNMP_Ver3");
}

// Compares full names over all blocks, independent of the converter type, so an octet of a block
// the type does not show is recognised too.
bool Is_ParGen_Octet(const QString &control)
{
    for (const TChain &block : All_Blocks())
        for (const QString &name : Chain(block.Prefix, block.Suffix))
            if (name == control)
                return true;
    return false;
}

QString ParGen_Octet_Successor(int type, const QString &control)
{
    // The main address block has a chain for every type; the others join only for the types tested
    // below. The E_Eth2_ block is not among them, so its edits give an empty successor.
    std::vector<TChain> active = {{QStringLiteral("E_"), QString()}};
    if (type == converter::Modbus_TCP_Master)
        active.push_back({QStringLiteral("E_Modbus_TCP_Master_"), QString()});
    if (type == converter::PROFINET)
        active.push_back({QStringLiteral("E_PROFINET_"), QString()});
    if (type == converter::EtherNetIP)
        active.push_back({QStringLiteral("E_EtherNetIP_"), QString()});
    if (type == converter::SNMP_Manager)
        active.push_back({QStringLiteral("E_"), QStringLiteral("_SNMP_Manager")});
    if (type == converter::Modbus_TCP_Slave || type == converter::MBus_Modbus_TCP)
        active.push_back({QStringLiteral("E_Modbus_TCP_Slave_"), QString()});
    for (const TChain &block : active) {
        const std::array<QString, 12> names = Chain(block.Prefix, block.Suffix);
        // Stops one short of the end, so the last gateway octet has no successor and the search
        // falls through to the empty string. E_IP4 leads to E_SM1 and E_SM4 to E_GAT1, while
        // E_GAT4 leads nowhere.
        for (int i = 0; i + 1 < 12; ++i)
            if (names[i] == control)
                return names[i + 1];
    }
    return QString();
}
