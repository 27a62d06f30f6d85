/*
 * Checks the typed communication settings for one converter type and returns the first refusal,
 * with its message and the control it belongs to. TChecker asks the layout what is shown, then
 * runs the BACnet stage and, if that passes, the stage of the type's own protocol. The order
 * counts, because the BACnet stage can store a port in R that the protocol stage compares other
 * ports with. A failing check records Failure and returns false, so the && chains stop at the
 * first bad value. Validate_ParGen finally tests the numbers against their image fields, shown or
 * not.
 */
#include "app/project/pargen_check.h"

#include "app/converter_types.h"

#include "app/project/pargen_file.h"
#include "app/project/pargen_layout.h"
#include "app/texts/lang_table.h"
#include "app/validators/address_checks.h"
#include "platform/rtl/strtoint.h"

#include <array>
#include <cstdint>

namespace {

using V = TParGen_Values;
using B = TParGen_Box;

// The twelve octets of an address block, its gateway switch, the text index of
// its first message and the naming of its edits.
struct TAddress_Block
{
    std::array<QString V::*, 12> Octets;
    bool V::*Gateway;
    // Octet i reports entry First_Text + i, so a block needs consecutive entries in the order of
    // Octets: in BACnet_Block_A, SM2 is octet 5 and reports 206 + 5 = 211.
    int First_Text;
    const char *Prefix;
    const char *Suffix;
};

// Pastes the member names together, with an empty suffix for the blocks that have none. The order
// is address, mask, gateway, four octets each; Address relies on it to match its parts table and
// to leave out the last four while the gateway is off.
#define OCTETS(pre, post)                                                                         \
    {&V::pre##IP1##post, &V::pre##IP2##post, &V::pre##IP3##post, &V::pre##IP4##post,             \
     &V::pre##SM1##post, &V::pre##SM2##post, &V::pre##SM3##post, &V::pre##SM4##post,             \
     &V::pre##GAT1##post, &V::pre##GAT2##post, &V::pre##GAT3##post, &V::pre##GAT4##post}

const TAddress_Block BACnet_Block_A{OCTETS(E_, ), &V::CB_EN_GAT, 206, "E_", ""};
// Same edits and switch as block A; only the messages differ, since Path_B reports entries 223 to
// 234 where Path_A reports 206 to 217.
const TAddress_Block BACnet_Block_B{OCTETS(E_, ), &V::CB_EN_GAT, 223, "E_", ""};
const TAddress_Block Eth2_Block{OCTETS(E_Eth2_, ), &V::CB_Eth2_GAT, 1985, "E_Eth2_", ""};
const TAddress_Block TCP_Master_Block{OCTETS(E_Modbus_TCP_Master_, ), &V::CB_Modbus_TCP_Master_GAT_En, 2300,
                                      "E_Modbus_TCP_Master_", ""};
const TAddress_Block TCP_Slave_Block{OCTETS(E_Modbus_TCP_Slave_, ), &V::CB_Modbus_TCP_Slave_GAT_En, 1968,
                                     "E_Modbus_TCP_Slave_", ""};
const TAddress_Block PROFINET_Block{OCTETS(E_PROFINET_, ), &V::CB_PROFINET_En_Gat, 1904, "E_PROFINET_", ""};
const TAddress_Block EtherNetIP_Block{OCTETS(E_EtherNetIP_, ), &V::CB_EtherNetIP_GAT_En, 2320, "E_EtherNetIP_", ""};
const TAddress_Block SNMP_Manager_Block{OCTETS(E_, _SNMP_Manager), &V::CB_SNMP_Manager_En_GAT, 1081, "E_",
                                        "_SNMP_Manager"};

#undef OCTETS

// Numbers are read as whole texts; a text that is no integer reads as `fallback`
// (-1, which every range excludes, or 1000 for the wait and idle times).
int Number(const QString &text, int fallback = -1)
{
    return StrToIntDef(text, fallback);
}

bool In(const QString &text, int low, int high)
{
    // Every caller's low bound is 0 or more, so the -1 that stands for unreadable text fails here
    // without a test of its own.
    const int n = Number(text);
    return n >= low && n <= high;
}

// Nearest integer to num/den (den > 0, num >= 0), halves to the even neighbour.
int64_t Round_Half_Even(int64_t num, int64_t den)
{
    const int64_t q = num / den;
    // Compares twice the remainder with den to stay in integers: 450000/2400 gives q 187 and
    // remainder 1200, twice that equals den, and the odd 187 goes up to 188. An even q would stay.
    const int64_t twice = 2 * (num % den);
    if (twice > den || (twice == den && q % 2 != 0))
        return q + 1;
    return q;
}

class TChecker
{
public:
    TChecker(const V &values, int type) : v(values), Type(type)
    {
        TParGen_Layout layout;
        Shown = layout.Arrange(type, values);
    }

    std::optional<TParGen_Refusal> Run()
    {
        if (BACnet_Stage())
            Protocol_Stage();
        return Failure;
    }

private:
    // Held by reference, so a checker must not outlive the values it was given; Validate_ParGen
    // uses it only as a temporary.
    const V &v;
    int Type;
    TParGen_Arrangement Shown;
    int R = 0;   // the BACnet/IP port once checked on the editions without a BACnet type box
    std::optional<TParGen_Refusal> Failure;

    bool Refuse(int text, const char16_t *control, const QString &tail = QString())
    {
        // The result is false in every case, so a check can be written as condition || Refuse(...)
        // and passed straight up. The tail follows the table's text, for instance the port R or a
        // limit.
        Failure = TParGen_Refusal{text, Lang_Text(text) + tail, QString::fromUtf16(control)};
        return false;
    }

    bool Range(const QString &text, int low, int high, int message, const char16_t *control)
    {
        return In(text, low, high) || Refuse(message, control);
    }

    bool Address(const TAddress_Block &block)
    {
        static const char *const parts[] = {"IP1", "IP2", "IP3", "IP4", "SM1", "SM2",
                                            "SM3", "SM4", "GAT1", "GAT2", "GAT3", "GAT4"};
        const int count = v.*block.Gateway ? 12 : 8;
        for (int i = 0; i < count; ++i)
            if (!In(v.*block.Octets[i], 0, 255)) {
                const QString control = QLatin1String(block.Prefix) + QLatin1String(parts[i]) +
                                        QLatin1String(block.Suffix);
                Failure = TParGen_Refusal{block.First_Text + i, Lang_Text(block.First_Text + i), control};
                return false;
            }
        return true;
    }

    // A port of the field network: 0..65535, not 10000 and not the BACnet/IP port R.
    bool Port_Not_R(const QString &text, int message, const char16_t *control)
    {
        const int n = Number(text);
        return (n >= 0 && n <= 65535 && n != 10000 && n != R) || Refuse(message, control, QString::number(R));
    }

    bool BACnet_Stage()
    {
        // Wireless_MBus takes Path_B even if it has the BACnet type group. Path_A leaves R at 0;
        // only Path_B can set it.
        if (Has_BACnet_Type_Group(Type) && Type != converter::Wireless_MBus)
            return Path_A();
        return Path_B();
    }

    bool Path_A()
    {
        // MBus_RV is checked as BACnet/IP whatever the type list holds. For the others item 0 is
        // BACnet/IP, and any other item leads to the MS/TP checks below.
        const int bacnetType = Type == converter::MBus_RV ? 0 : v.CB_BACnet_Type;
        if (bacnetType == 0) {
            if (!Address(BACnet_Block_A))
                return false;
            const int port = Number(v.E_PORT);
            if (!(port >= 0 && port <= 65535 && port != 10000 && port != 10001))
                return Refuse(218, u"E_PORT");
            if (Type == converter::PROFINET && Check_Device_Name(v.E_BACnet_Name_Station))
                return Refuse(219, u"E_BACnet_Name_Station");
            return Range(v.E_BACnet_Dev_Ide, 0, 4194303, 220, u"E_BACnet_Dev_Ide");
        }
        if (Is_Wired_MBus_Edition(Type)) {
            // Wired M-Bus editions may not use the first three items of the rate list. The value
            // compared is a list position, not a rate.
            const int baud = v.CB_BACnet_Ser_Baud;
            if (baud >= 0 && baud <= 2)
                return Refuse(221, u"CB_BACnet_Ser_Baud");
            // The second port's block counts only while its box is shown.
            if (Shown.Place(B::Eth2).Shown && !Address(Eth2_Block))
                return false;
        }
        return Range(v.E_BACnet_Ser_ID, 0, 127, 222, u"E_BACnet_Ser_ID") &&
               Range(v.E_BACnet_Ser_MaxMaster, 1, 127, 1053, u"E_BACnet_Ser_MaxMaster") &&
               Range(v.E_BACnet_Ser_MaxInfoFrames, 1, 100, 1054, u"E_BACnet_Ser_MaxInfoFrames") &&
               Range(v.E_BACnet_Ser_Dev_Ide, 0, 4194303, 1050, u"E_BACnet_Ser_Dev_Ide") &&
               Range(v.E_BACnet_Ser_Network, 1, 65534, 1056, u"E_BACnet_Ser_Network");
    }

    bool Path_B()
    {
        // 1002 and 1003 show no BACnet box, and type 21 in MS/TP mode shows only
        // its address block: what is not shown is not checked.
        const bool box = Shown.Place(B::BACnet).Shown;
        const bool details = box && Shown.BACnet_Details;
        if (box && !Address(BACnet_Block_B))
            return false;
        const int port = Number(v.E_PORT);
        const bool portOk = port >= 0 && port <= 65535 && port != 10000;
        // R takes the port even when the details are hidden, since the protocol stage still
        // compares with it. A bad port is refused only when the details are shown; otherwise R
        // stays 0 and the checks go on.
        if (portOk)
            R = port;
        else if (details)
            return Refuse(235, u"E_PORT");
        return !details || Range(v.E_BACnet_Dev_Ide, 0, 65536, 237, u"E_BACnet_Dev_Ide");
    }

    bool Protocol_Stage()
    {
        switch (Type) {
        case 0: return Modbus_Master();
        case 1: case 20: case 1001: return MBus();
        // Both lines are checked in this order, so a bad M-Bus value is reported before a bad
        // PROFINET one.
        case 1002: return MBus() && PROFINET();
        case 1003: return MBus() && Modbus_TCP_Slave();
        case 2: return Range(v.E_ID_Modbus_Slave, 1, 247, 243, u"E_ID_Modbus_Slave");
        case 3:
            // The port edit of this box is never shown, so it is not checked.
            return Address(TCP_Master_Block) &&
                   Range(v.E_TO_Modbus_TCP_Master, 0, 100000, 245, u"E_TO_Modbus_TCP_Master") &&
                   Range(v.E_CD_Modbus_TCP_Master, 0, 10000, 246, u"E_CD_Modbus_TCP_Master");
        case 4: return Modbus_TCP_Slave();
        case 6:
            return Range(v.E_ID_DEV_PROFI_Slave, 1, 125, 248, u"E_ID_DEV_PROFI_Slave") &&
                   Range(v.E_B_IN_PROFI_Slave, 0, 244, 249, u"E_B_IN_PROFI_Slave") &&
                   Range(v.E_B_OUT_PROFI_Slave, 0, 244, 250, u"E_B_OUT_PROFI_Slave");
        case 8:
            return Range(v.E_ID_CANopen, 1, 127, 251, u"E_ID_CANopen") &&
                   (!v.CB_Net_Ope_CANopen || Range(v.E_NO_Delay_CANopen, 0, 255, 252, u"E_NO_Delay_CANopen")) &&
                   Range(v.E_SDO_TO_CANopen, 0, 100000, 253, u"E_SDO_TO_CANopen");
        case 9: return PROFINET();
        case 10: return Range(v.E_ID_DNET_Master, 0, 63, 257, u"E_ID_DNET_Master");
        case 11:
            return Range(v.E_ID_DNET_Slave, 0, 63, 258, u"E_ID_DNET_Slave") &&
                   Range(v.E_NB_IN_DNET_Slave, 0, 455, 259, u"E_NB_IN_DNET_Slave") &&
                   Range(v.E_NB_OUT_DNET_Slave, 0, 455, 260, u"E_NB_OUT_DNET_Slave");
        case 12:
            return Address(EtherNetIP_Block) &&
                   (Number(v.E_Port_EtherNetIP) == 44818 || Refuse(261, u"E_Port_EtherNetIP")) &&
                   Range(v.E_B_IN_EtherNetIP, 0, 496, 262, u"E_B_IN_EtherNetIP") &&
                   Range(v.E_B_OUT_EtherNetIP, 0, 500, 263, u"E_B_OUT_EtherNetIP");
        case 13: return Range(v.E_TO_NMEA2000, 0, 100000, 265, u"E_TO_NMEA2000");
        case 14: return Port_Not_R(v.E_Port_Ethernet, 266, u"E_Port_Ethernet");
        case 15: return Range(v.E_TO_J1939, 0, 100000, 264, u"E_TO_J1939");
        case 16: case 2016:
            // Check_KNX_Address gives 0 for an address it accepts. Spaces around the text are
            // dropped for this check only; the value itself is not changed.
            return Check_KNX_Address(v.E_ID_DEV_KNX.trimmed(), false, false) == 0 || Refuse(1017, u"E_ID_DEV_KNX");
        case 18: return Range(v.E_DMX_Num_Channel, 24, 512, 1061, u"E_DMX_Num_Channel");
        case 19: return Address(SNMP_Manager_Block);
        default: return true;   // 7, 17, 21 and models without checks of their own
        }
    }

    bool Modbus_Master()
    {
        // Both are list positions: "2 Stop Bits" is item 1 and NONE is parity item 0, so two stop
        // bits are accepted only without parity. The refusal points at the stop bits.
        if (v.CB_StopBits_Modbus_Master > 0 && v.CB_Par_Modbus_Master > 0)
            return Refuse(238, u"CB_StopBits_Modbus_Master");
        return Range(v.E_TO_Modbus_Master, 0, 100000, 239, u"E_TO_Modbus_Master") &&
               Range(v.E_CD_Modbus_Master, 0, 10000, 240, u"E_CD_Modbus_Master") &&
               (!v.CB_Modbus_Master_Slaves_Present || In(v.E_Modbus_Master_Array_Pos, 0, 1422) ||
                Refuse(2315, u"E_Modbus_Master_Array_Pos", QStringLiteral("1422")));
    }

    bool Modbus_TCP_Slave()
    {
        return Address(TCP_Slave_Block) && Port_Not_R(v.E_Port_Modbus_TCP_Slave, 247, u"E_Port_Modbus_TCP_Slave");
    }

    // The M-Bus line of types 1, 20 and the three special editions (1003's
    // shown fields get the same checks as 1002's).
    bool MBus()
    {
        if (!Range(v.E_CD_Mbus, 0, 864000, 241, u"E_CD_Mbus"))
            return false;
        if (Shown.MBus_Node_State_Rows && !Range(v.E_NSE_MBus, 0, 255, 242, u"E_NSE_MBus"))
            return false;
        if (Shown.MBus_Ext_TimeOut_Row && !Range(v.E_MBus_Ext_TimeOut, 0, 5000, 2337, u"E_MBus_Ext_TimeOut"))
            return false;
        if (!Shown.MBus_Wait_Idle_Rows)
            return true;

        // The bounds are 330 bit times plus 50 ms and 33 bit times, in ms:
        // 330000/baud + 50 and 33000/baud, compared and rounded as exact fractions.
        const int item = v.CB_Baud_Mbus;
        // The list doubles the rate at each item, so item 3 gives 300 << 3 = 2400 and item 7 gives
        // 38400. A position outside the list counts as 2400. The 64-bit type leaves room for the
        // products below.
        const int64_t baud = item >= 0 && item <= 7 ? int64_t(300) << item : 2400;
        if (v.CB_MBus_WaitAnswer) {
            // Both sides are multiplied by baud to avoid a division. At 300 baud the least wait is
            // 330000/300 + 50 = 1150 ms; at 2400 it is 187.5, so 188 is the first whole value
            // accepted and also the number shown. Unreadable text counts as 1000, which passes
            // from 600 baud up but not at 300.
            const int64_t w = Number(v.E_MBus_WaitAnswer, 1000);
            if (!((w - 50) * baud >= 330000 && w <= 2000)) {
                const QString bound = QString::number(Round_Half_Even(330000 + 50 * baud, baud));
                return Refuse(1282, u"E_MBus_WaitAnswer", bound + Lang_Text(1283));
            }
        }
        if (v.CB_MBus_IdleTime) {
            // The idle bound is 110 ms at 300 baud and 13.75 at 2400, where 14 is accepted and
            // shown. Unreadable text counts as 1000 and passes at every rate of the list.
            const int64_t i = Number(v.E_MBus_IdleTime, 1000);
            if (!(i * baud >= 33000 && i <= 2000)) {
                const QString bound = QString::number(Round_Half_Even(33000, baud));
                return Refuse(1284, u"E_MBus_IdleTime", bound + Lang_Text(1285));
            }
        }
        return true;
    }

    bool PROFINET()
    {
        if (Number(v.E_PORT_PROFINET) != 34964)
            return Refuse(254, u"E_PORT_PROFINET");
        if (Shown.PROFINET_NB_In_Row && !Range(v.E_B_IN_PROFINET, 1, 1439, 255, u"E_B_IN_PROFINET"))
            return false;
        // Check_Device_Name returns true for a bad name, hence the negation; an empty name passes.
        return Range(v.E_B_OUT_PROFINET, 1, 1439, 256, u"E_B_OUT_PROFINET") && Address(PROFINET_Block) &&
               (!Check_Device_Name(v.E_PROFINET_Name) || Refuse(236, u"E_PROFINET_Name"));
    }
};

} // namespace

std::optional<TParGen_Refusal> Validate_ParGen(const TParGen_Values &values, int type)
{
    // A refusal by the stages wins over one by the field check and carries its text entry. The
    // field check gives -1 instead, as its message is not taken from the text table.
    if (std::optional<TParGen_Refusal> refusal = TChecker(values, type).Run())
        return refusal;
    // Last, whatever the type shows: a number its image field cannot hold
    // would reach the device as another number.
    if (const std::optional<TParGen_Field_Refusal> unfit = Check_ParGen_Fields(values))
        return TParGen_Refusal{-1, unfit->Message, unfit->Control};
    return std::nullopt;
}

bool Check_Device_Name(const QString &text)
{
    for (const QChar c : text) {
        // Works on single UTF-16 units, so accented letters, spaces, dots and hyphens all count as
        // bad: "pump1" gives false, "pump-1" gives true.
        const char16_t u = c.unicode();
        const bool good = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!good)
            return true;
    }
    return false;
}
