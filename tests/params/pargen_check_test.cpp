// The OK check of the communication parameters: every rule's refusal with its
// exact message, the values that pass at the edges of the ranges, and the
// fields that the dialog does not show.

#include "params_fixture.h"

#include "app/project/pargen_check.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace {

using V = TParGen_Values;

// One row of a verdict table. It names the converter type, the edit made to the default values,
// and the refusal expected for it. It is an aggregate, so a passing row ends at nullptr and leaves
// Control to its initializer.
struct Case
{
    // Passed straight to Validate_ParGen, so these tests never set the global Converter_Type; rows
    // of different types can follow each other in one table.
    int Type;
    // Runs on a fresh set of defaults. It sets the field under test together with the ticks or box
    // choices that bring its rule into play. With CB_MBus_WaitAnswer = true, for instance, the
    // text in E_MBus_WaitAnswer is checked against the bound for the chosen CB_Baud_Mbus.
    std::function<void(V &)> Change;
    const char *Message;   // nullptr: passes
    // Name of the edit that the refusal must point at. A row with a Message needs it as well: left
    // at nullptr it turns into a null QString, which compares equal only to an empty control name.
    const char *Control = nullptr;
};

// Starts every row from its own default values, so no row sees what an earlier one changed and
// rows can be added or reordered freely. An empty optional means that the values passed.
std::optional<TParGen_Refusal> Check(const Case &c)
{
    V v;   // the defaults, which pass for every type
    // Every row must supply a callable, even one that changes nothing such as [](V &) {}, because
    // calling an empty std::function throws std::bad_function_call.
    c.Change(v);
    return Validate_ParGen(v, c.Type);
}

// Each case passes, or is refused with its message and control.
void Expect_Verdicts(std::span<const Case> cases)
{
    for (const Case &c : cases) {
        const auto refusal = Check(c);
        // All rows fail at the same few lines below, so the trace is what tells them apart: it
        // adds the type and the expected message to each failure of this turn of the loop. It ends
        // with the turn and does not leak into the next row.
        SCOPED_TRACE(std::string("type ") + std::to_string(c.Type) + ": " + (c.Message ? c.Message : "passes"));
        if (!c.Message) {
            // The streamed text is evaluated only when the expectation fails, that is when a
            // refusal is present, so reading refusal->Message here never touches an empty
            // optional.
            EXPECT_FALSE(refusal.has_value()) << refusal->Message.toStdString();
            continue;
        }
        // Keeps the two comparisons below from reading an empty optional. A failed ASSERT returns
        // from this function only: the remaining rows of the table are skipped, but the calling
        // test goes on with its next table.
        ASSERT_TRUE(refusal.has_value());
        // The whole text is compared, bounds included. This is how a row also pins limits that
        // depend on type or baud rate: for CB_Baud_Mbus = 3 the message has to say 188, for 7 it
        // has to say 59.
        EXPECT_EQ(refusal->Message, QString::fromUtf8(c.Message));
        EXPECT_EQ(refusal->Control, QString::fromUtf8(c.Control));
    }
}

// Adds nothing to the fixture but a suite name of its own. The base SetUp puts the default texts
// in place before each test, and the exact messages in the tables are written against those.
class ParGenCheckTest : public ParamsTest
{
};

// Shared by rows of types 0, 21 and 1001, so the first address part is refused with the same words
// whether the type has a BACnet type box or not.
const char *const Octet = "Error BACnet!! IP Address 1 must be between 0 and 255";

// Most bad values lie one step outside their range, so a bound that moves by one shows up here or
// in ValuesAtTheEdgesPass. For type 10 the device identifier 65537 is refused here and 65536
// passes there; at CB_Baud_Mbus = 3 a wait of 187 is refused and 188 passes.
TEST_F(ParGenCheckTest, EveryRuleRefusesItsBadValueWithItsMessage)
{
    // The same field can follow different rules by type. E_PORT refuses 10000 and 10001 for type
    // 0, but type 10 refuses only the first of them. The Modbus TCP slave port is refused at 0 for
    // type 4 and at 47808 for type 1003, each with its own message. Texts that are no whole
    // decimal number count as bad values too: "1e3" is refused for E_TO_J1939, although 1000 would
    // lie inside 0 to 100000.
    const Case cases[] = {
        // BACnet/IP of the editions with a BACnet type box
        {0, [](V &v) { v.E_IP1 = "256"; }, Octet, "E_IP1"},
        {0, [](V &v) { v.E_SM4 = ""; }, "Error BACnet!! SUBNET Mask 4 must be between 0 and 255", "E_SM4"},
        {0, [](V &v) { v.CB_EN_GAT = true; v.E_GAT3 = "x"; }, "Error BACnet!! GATEWAY IP 3 must be between 0 and 255", "E_GAT3"},
        {0, [](V &v) { v.E_PORT = "10001"; }, "Error BACnet!! PORT must be between 0 and 65535, and different from 10000 and 10001", "E_PORT"},
        {0, [](V &v) { v.E_PORT = "10000"; }, "Error BACnet!! PORT must be between 0 and 65535, and different from 10000 and 10001", "E_PORT"},
        {0, [](V &v) { v.E_PORT = "65536"; }, "Error BACnet!! PORT must be between 0 and 65535, and different from 10000 and 10001", "E_PORT"},
        {9, [](V &v) { v.E_BACnet_Name_Station = "dev-1"; }, "Error BACnet!! BACnet Device Name is not correct (allowed characters are \"a\"..\"z\" and \"0\"..\"9\")", "E_BACnet_Name_Station"},
        {0, [](V &v) { v.E_BACnet_Dev_Ide = "4194304"; }, "Error BACnet!! Device Identifier must be between 0 and 4194303", "E_BACnet_Dev_Ide"},
        // BACnet MS/TP
        {1, [](V &v) { v.CB_BACnet_Type = 1; v.CB_BACnet_Ser_Baud = 2; }, "Error BACnet!! Baudrate must be between 9600 and 115200", "CB_BACnet_Ser_Baud"},
        {1, [](V &v) { v.CB_BACnet_Type = 2; v.E_Eth2_IP4 = "300"; }, "Error Ethernet!! IP Address 4 must be between 0 and 255", "E_Eth2_IP4"},
        {1, [](V &v) { v.CB_BACnet_Type = 2; v.E_Eth2_SM1 = "-1"; }, "Error Ethernet!! SubNet Mask 1 must be between 0 and 255", "E_Eth2_SM1"},
        {1, [](V &v) { v.CB_BACnet_Type = 2; v.CB_Eth2_GAT = true; v.E_Eth2_GAT4 = "256"; }, "Error Ethernet!! Gateway 4 must be between 0 and 255", "E_Eth2_GAT4"},
        {0, [](V &v) { v.CB_BACnet_Type = 1; v.E_BACnet_Ser_ID = "128"; }, "Error BACnet!! MAC Address must be between 0 and 127", "E_BACnet_Ser_ID"},
        {0, [](V &v) { v.CB_BACnet_Type = 1; v.E_BACnet_Ser_MaxMaster = "0"; }, "Error BACnet!! Max Master must be between 1 and 127", "E_BACnet_Ser_MaxMaster"},
        {0, [](V &v) { v.CB_BACnet_Type = 1; v.E_BACnet_Ser_MaxInfoFrames = "101"; }, "Error BACnet!! Max Info Frames must be between 1 and 100", "E_BACnet_Ser_MaxInfoFrames"},
        {0, [](V &v) { v.CB_BACnet_Type = 1; v.E_BACnet_Ser_Dev_Ide = ""; }, "Error BACnet!! Device Instance must be between 0 and 4194303", "E_BACnet_Ser_Dev_Ide"},
        {0, [](V &v) { v.CB_BACnet_Type = 1; v.E_BACnet_Ser_Network = "65535"; }, "Error BACnet!! Network must be between 1 and 65534", "E_BACnet_Ser_Network"},
        // BACnet of the editions without a BACnet type box
        {10, [](V &v) { v.E_IP2 = "256"; }, "Error BACnet!! IP Address 2 must be between 0 and 255", "E_IP2"},
        {10, [](V &v) { v.E_PORT = "10000"; }, "Error BACnet!! PORT must be between 0 and 65535, and different from 10000", "E_PORT"},
        {10, [](V &v) { v.E_BACnet_Dev_Ide = "65537"; }, "Error BACnet!! Device Identifier must be between 0 and 65536", "E_BACnet_Dev_Ide"},
        // Modbus RTU master
        {0, [](V &v) { v.CB_StopBits_Modbus_Master = 1; v.CB_Par_Modbus_Master = 2; }, "Error Modbus Master!! Two Stop Bits can be selected only with None Parity", "CB_StopBits_Modbus_Master"},
        {0, [](V &v) { v.E_TO_Modbus_Master = "100001"; }, "Error Modbus Master!! TimeOut must be between 0 and 100000ms", "E_TO_Modbus_Master"},
        {0, [](V &v) { v.E_CD_Modbus_Master = "10001"; }, "Error Modbus Master!! Cyclic Delay must be between 0 and 10000ms", "E_CD_Modbus_Master"},
        {0, [](V &v) { v.CB_Modbus_Master_Slaves_Present = true; v.E_Modbus_Master_Array_Pos = "1423"; }, "Error Modbus Master!! Slave Present Array Position must be between 0 and 1422", "E_Modbus_Master_Array_Pos"},
        // M-Bus
        {1, [](V &v) { v.E_CD_Mbus = "864001"; }, "Error M-Bus!! Cyclic Delay must be between 0 and 864000 seconds", "E_CD_Mbus"},
        {20, [](V &v) { v.E_NSE_MBus = "256"; }, "Error M-Bus!! Node State value when slave device is not present must be between 0 and 255", "E_NSE_MBus"},
        {1, [](V &v) { v.E_MBus_Ext_TimeOut = "5001"; }, "Error M-Bus!! Extention TimeOut must be between 0 and 5000 miliseconds", "E_MBus_Ext_TimeOut"},
        {1001, [](V &v) { v.CB_Baud_Mbus = 3; v.CB_MBus_WaitAnswer = true; v.E_MBus_WaitAnswer = "187"; }, "Error M-Bus!! Wait Answer must be between 188 and 2000 ms", "E_MBus_WaitAnswer"},
        {1002, [](V &v) { v.CB_Baud_Mbus = 0; v.CB_MBus_WaitAnswer = true; v.E_MBus_WaitAnswer = "2001"; }, "Error M-Bus!! Wait Answer must be between 1150 and 2000 ms", "E_MBus_WaitAnswer"},
        {1001, [](V &v) { v.CB_Baud_Mbus = 0; v.CB_MBus_WaitAnswer = true; v.E_MBus_WaitAnswer = ""; }, "Error M-Bus!! Wait Answer must be between 1150 and 2000 ms", "E_MBus_WaitAnswer"},
        {1001, [](V &v) { v.CB_Baud_Mbus = 7; v.CB_MBus_WaitAnswer = true; v.E_MBus_WaitAnswer = "58"; }, "Error M-Bus!! Wait Answer must be between 59 and 2000 ms", "E_MBus_WaitAnswer"},
        {1001, [](V &v) { v.CB_Baud_Mbus = 5; v.CB_MBus_IdleTime = true; v.E_MBus_IdleTime = "3"; }, "Error M-Bus!! Idle Time must be between 3 and 2000 ms", "E_MBus_IdleTime"},
        {1001, [](V &v) { v.CB_Baud_Mbus = 2; v.CB_MBus_IdleTime = true; v.E_MBus_IdleTime = "27"; }, "Error M-Bus!! Idle Time must be between 28 and 2000 ms", "E_MBus_IdleTime"},
        {1001, [](V &v) { v.CB_Baud_Mbus = -1; v.CB_MBus_IdleTime = true; v.E_MBus_IdleTime = "13"; }, "Error M-Bus!! Idle Time must be between 14 and 2000 ms", "E_MBus_IdleTime"},
        // Modbus RTU slave, Modbus TCP master and slave
        {2, [](V &v) { v.E_ID_Modbus_Slave = "0"; }, "Error Modbus Slave!! ID Device must be between 1 and 247", "E_ID_Modbus_Slave"},
        {3, [](V &v) { v.E_Modbus_TCP_Master_IP1 = "256"; }, "Error Modbus TCP Master!! IP Address 1 must be between 0 and 255", "E_Modbus_TCP_Master_IP1"},
        {3, [](V &v) { v.E_TO_Modbus_TCP_Master = "-5"; }, "Error Modbus TCP Master!! TimeOut must be between 0 and 100000ms", "E_TO_Modbus_TCP_Master"},
        {3, [](V &v) { v.E_CD_Modbus_TCP_Master = "10001"; }, "Error Modbus TCP Master!! Cyclic Delay must be between 0 and 10000ms", "E_CD_Modbus_TCP_Master"},
        {4, [](V &v) { v.E_Modbus_TCP_Slave_SM2 = "256"; }, "Error Modbus TCP Slave!! SUBNET Mask 2 must be between 0 and 255", "E_Modbus_TCP_Slave_SM2"},
        {4, [](V &v) { v.E_Port_Modbus_TCP_Slave = "0"; }, "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000 and 0", "E_Port_Modbus_TCP_Slave"},
        {1003, [](V &v) { v.E_Port_Modbus_TCP_Slave = "47808"; }, "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000 and 47808", "E_Port_Modbus_TCP_Slave"},
        // PROFIBUS, CANopen
        {6, [](V &v) { v.E_ID_DEV_PROFI_Slave = "126"; }, "Error PROFIBUS Slave!! ID Device must be between 1 and 125", "E_ID_DEV_PROFI_Slave"},
        {6, [](V &v) { v.E_B_IN_PROFI_Slave = "245"; }, "Error PROFIBUS Slave!! Number Byte IN must be between 0 and 244", "E_B_IN_PROFI_Slave"},
        {6, [](V &v) { v.E_B_OUT_PROFI_Slave = "245"; }, "Error PROFIBUS Slave!! Number Byte OUT must be between 0 and 244", "E_B_OUT_PROFI_Slave"},
        {8, [](V &v) { v.E_ID_CANopen = "0"; }, "Error CANopen!! Device ID must be between 1 and 127", "E_ID_CANopen"},
        {8, [](V &v) { v.CB_Net_Ope_CANopen = true; v.E_NO_Delay_CANopen = "256"; }, "Error CANopen!! Delay must be between 0 and 255 seconds", "E_NO_Delay_CANopen"},
        {8, [](V &v) { v.E_SDO_TO_CANopen = "100001"; }, "Error CANopen!! TimeOut SDO must be between 0 and 100000", "E_SDO_TO_CANopen"},
        // PROFINET
        {9, [](V &v) { v.E_PORT_PROFINET = "34965"; }, "Error PROFINET!! PORT must be equal to 34964", "E_PORT_PROFINET"},
        {9, [](V &v) { v.E_B_IN_PROFINET = "0"; }, "Error PROFINET!! Number Byte Input must be between 1 and 1439", "E_B_IN_PROFINET"},
        {9, [](V &v) { v.E_B_OUT_PROFINET = "1440"; }, "Error PROFINET!! Number Byte Output must be between 1 and 1439", "E_B_OUT_PROFINET"},
        {1002, [](V &v) { v.CB_PROFINET_Auto_Calc_Bytes = true; v.E_B_OUT_PROFINET = "0"; }, "Error PROFINET!! Number Byte Output must be between 1 and 1439", "E_B_OUT_PROFINET"},
        {9, [](V &v) { v.CB_PROFINET_En_Gat = true; v.E_PROFINET_GAT1 = "256"; }, "Error PROFINET!! GATEWAY IP 1 must be between 0 and 255", "E_PROFINET_GAT1"},
        {9, [](V &v) { v.E_PROFINET_Name = "plc 1"; }, "Error PROFINET!! PROFINET Name of Station is not correct (allowed characters are \"a\"..\"z\" and \"0\"..\"9\")", "E_PROFINET_Name"},
        // DeviceNet, EtherNet/IP, NMEA 2000, Ethernet, J1939
        {10, [](V &v) { v.E_ID_DNET_Master = "64"; }, "Error DeviceNet Master!! ID Device must be between 0 and 63", "E_ID_DNET_Master"},
        {11, [](V &v) { v.E_ID_DNET_Slave = "64"; }, "Error DeviceNet Slave!! ID Device must be between 0 and 63", "E_ID_DNET_Slave"},
        {11, [](V &v) { v.E_NB_IN_DNET_Slave = "456"; }, "Error DeviceNet Slave!! Number Byte IN must be between 0 and 455", "E_NB_IN_DNET_Slave"},
        {11, [](V &v) { v.E_NB_OUT_DNET_Slave = "456"; }, "Error DeviceNet Slave!! Number Byte OUT must be between 0 and 455", "E_NB_OUT_DNET_Slave"},
        {12, [](V &v) { v.E_EtherNetIP_IP3 = "256"; }, "Error EtherNet/IP!! IP Address 3 must be between 0 and 255", "E_EtherNetIP_IP3"},
        {12, [](V &v) { v.E_Port_EtherNetIP = "44819"; }, "Error EtherNet/IP!! PORT must be equal to 44818", "E_Port_EtherNetIP"},
        {12, [](V &v) { v.E_B_IN_EtherNetIP = "497"; }, "Error EtherNet/IP!! Number Byte Input must be between 0 and 496", "E_B_IN_EtherNetIP"},
        {12, [](V &v) { v.E_B_OUT_EtherNetIP = "501"; }, "Error EtherNet/IP!! Number Byte Output must be between 0 and 500", "E_B_OUT_EtherNetIP"},
        {13, [](V &v) { v.E_TO_NMEA2000 = "100001"; }, "Error NMEA 2000!! TimeOut must be between 0 and 100000s", "E_TO_NMEA2000"},
        {14, [](V &v) { v.E_Port_Ethernet = "0"; }, "Error Ethernet!! Port must be between 0 and 65535, and different from 10000 and 0", "E_Port_Ethernet"},
        {15, [](V &v) { v.E_TO_J1939 = "1e3"; }, "Error J1939!! TimeOut must be between 0 and 100000s", "E_TO_J1939"},
        // KNX, DMX, SNMP manager
        {16, [](V &v) { v.E_ID_DEV_KNX = "0.0.0"; }, "Error KNX!! ID Device must be a valid KNX Individual Address (Ex. 15.15.255)", "E_ID_DEV_KNX"},
        {2016, [](V &v) { v.E_ID_DEV_KNX = "16.1.1"; }, "Error KNX!! ID Device must be a valid KNX Individual Address (Ex. 15.15.255)", "E_ID_DEV_KNX"},
        {16, [](V &v) { v.E_ID_DEV_KNX = "1.1"; }, "Error KNX!! ID Device must be a valid KNX Individual Address (Ex. 15.15.255)", "E_ID_DEV_KNX"},
        {18, [](V &v) { v.E_DMX_Num_Channel = "23"; }, "Error DMX!! Channel Number must be between 24 and 512", "E_DMX_Num_Channel"},
        {19, [](V &v) { v.E_SM2_SNMP_Manager = "256"; }, "Error SNMP Manager!! SUBNET Mask 2 must be between 0 and 255", "E_SM2_SNMP_Manager"},
    };
    Expect_Verdicts(cases);
}

// Counterpart of the refusals: it catches a rule that has become too strict, which the table of
// bad values cannot notice.
TEST_F(ParGenCheckTest, ValuesAtTheEdgesPass)
{
    // The first four rows leave the defaults untouched, which shows for those types that a refusal
    // elsewhere comes from the row's own change. The others sit on a limit or switch a rule off:
    // the stop bits of index 1 pass once the parity index is 0, and E_GAT1 may hold "x" while its
    // gateway is not ticked. The KNX row shows that blanks around an address are accepted and that
    // its last part may be 0, although 0.0.0 as a whole is refused.
    const Case cases[] = {
        {0, [](V &) {}, nullptr},
        {1, [](V &) {}, nullptr},
        {1002, [](V &) {}, nullptr},
        {1003, [](V &) {}, nullptr},
        {0, [](V &v) { v.E_GAT1 = "x"; }, nullptr},                         // gateway not ticked
        {10, [](V &v) { v.E_PORT = "10001"; v.E_BACnet_Dev_Ide = "65536"; }, nullptr},
        {0, [](V &v) { v.E_BACnet_Dev_Ide = "4194303"; v.E_PORT = "0"; }, nullptr},
        {0, [](V &v) { v.CB_StopBits_Modbus_Master = 1; v.CB_Par_Modbus_Master = 0; }, nullptr},
        {0, [](V &v) { v.E_Modbus_Master_Array_Pos = "x"; }, nullptr},     // array not used
        {1001, [](V &v) { v.CB_Baud_Mbus = 3; v.CB_MBus_WaitAnswer = true; v.E_MBus_WaitAnswer = "188"; }, nullptr},
        {1001, [](V &v) { v.CB_Baud_Mbus = 5; v.CB_MBus_IdleTime = true; v.E_MBus_IdleTime = "4"; }, nullptr},
        {1001, [](V &v) { v.CB_Baud_Mbus = 7; v.CB_MBus_IdleTime = true; v.E_MBus_IdleTime = "1"; }, nullptr},
        // An empty wait or idle time reads as 1000: inside the range from 600 baud up
        // (at 300 baud the wait bound is 1150, see the refusals).
        {1002, [](V &v) { v.CB_Baud_Mbus = 1; v.CB_MBus_WaitAnswer = v.CB_MBus_IdleTime = true; v.E_MBus_WaitAnswer = v.E_MBus_IdleTime = ""; }, nullptr},
        {9, [](V &v) { v.E_BACnet_Name_Station = "Plant7"; v.E_PROFINET_Name = ""; }, nullptr},
        {16, [](V &v) { v.E_ID_DEV_KNX = " 1.1.0 "; }, nullptr},
        {8, [](V &v) { v.E_NO_Delay_CANopen = "999"; }, nullptr},          // network start not ticked
        {7, [](V &v) { v.CAN_Baud = -1; }, nullptr},                        // no protocol check
        {14, [](V &v) { v.E_Port_Ethernet = "10001"; }, nullptr},
    };
    Expect_Verdicts(cases);
}

// What the dialog does not show for the type and its choices is not checked.
TEST_F(ParGenCheckTest, HiddenFieldsAreNotChecked)
{
    // The bad values must be texts that are no number, or numbers that still fit their field in
    // the configuration image. Otherwise the last check would refuse them even when hidden. So
    // E_MBus_Ext_TimeOut is 9999, above the dialog's 5000 but below the image's 4294967295, and
    // E_BACnet_Dev_Ide is 4194304 rather than something beyond 32 bits.
    const Case hidden[] = {
        // 1002 and 1003 show no BACnet box, 1002 no node-state row, neither the
        // extension time-out row.
        {1002, [](V &v) { v.E_IP1 = "x"; v.E_PORT = "x"; v.E_BACnet_Dev_Ide = "4194304"; }, nullptr},
        {1002, [](V &v) { v.E_NSE_MBus = "x"; v.E_MBus_Ext_TimeOut = "9999"; v.E_B_IN_PROFINET = "0"; }, nullptr},
        {1003, [](V &v) { v.E_IP1 = "x"; v.E_NSE_MBus = "-"; }, nullptr},
        {1001, [](V &v) { v.E_MBus_Ext_TimeOut = "9999"; }, nullptr},
        // The Modbus TCP master's port is never shown.
        {3, [](V &v) { v.E_Port_Modbus_TCP_Master = "0"; }, nullptr},
        // The second port's box only with the third BACnet type.
        {1, [](V &v) { v.CB_BACnet_Type = 1; v.E_Eth2_IP1 = "x"; }, nullptr},
        // Type 21 in MS/TP shows only the address block of its BACnet box.
        {21, [](V &v) { v.CB_BACnet_Type = 1; v.E_PORT = "10000"; v.E_BACnet_Dev_Ide = "x"; }, nullptr},
    };
    // Passing alone would also be the result if a rule were gone altogether, so the table after
    // this call sets some of the same fields where the dialog shows them and expects the refusal.
    Expect_Verdicts(hidden);

    // The same fields are checked where they are shown.
    const Case shown[] = {
        {21, [](V &v) { v.CB_BACnet_Type = 1; v.E_IP1 = "256"; }, Octet, "E_IP1"},
        {21, [](V &v) { v.E_PORT = "10000"; }, "Error BACnet!! PORT must be between 0 and 65535, and different from 10000", "E_PORT"},
        {1001, [](V &v) { v.E_IP1 = "256"; }, Octet, "E_IP1"},
        // 1003's M-Bus box shows the wait time, which is checked as for 1002.
        {1003, [](V &v) { v.CB_MBus_WaitAnswer = true; v.E_MBus_WaitAnswer = "1149"; }, "Error M-Bus!! Wait Answer must be between 1150 and 2000 ms", "E_MBus_WaitAnswer"},
    };
    // The 1003 row does not set CB_Baud_Mbus, so the bound follows from the default baud choice.
    // It is the 1150 that the refusals above give for index 0, hence 1149 is one too low.
    Expect_Verdicts(shown);
}

// A number that no field of the configuration image can hold is refused
// whether its edit is shown or not (last, after every range check): the
// device would get it cut to its low bits. Texts that are no number are left
// to the defaults.
TEST_F(ParGenCheckTest, NumbersNoImageFieldHoldsAreRefusedShownOrNot)
{
    // Builds the expected text from the element name used in the written file, not from the
    // control name, which the row gives separately. For E_IP1 = 256 it yields "BACnet_IP1 = 256
    // does not fit its field in the configuration image (0 to 255)."
    const auto unfit = [](const char *element, const char *value, const char *high) {
        return std::string(element) + " = " + value + " does not fit its field in the configuration image (0 to " + high + ").";
    };
    // A Case keeps only a const char pointer, so the composed messages need named strings that
    // live until the table has been run; calling c_str() on a temporary inside the table would
    // leave the rows dangling. The J1939 limit comes from the conversion to milliseconds: 4294967
    // s gives 4294967000, which fits 32 bits, while 4294968 s gives 4294968000, above 4294967295.
    const std::string ip1 = unfit("BACnet_IP1", "256", "255"), nse = unfit("Meter_NS_Error_Code", "999", "255"),
                      dev = unfit("BACnet_DEV_IDE", "-1", "4294967295"), gat = unfit("BACnet_GAT1", "999", "255"),
                      eth2 = unfit("Eth2_IP1", "256", "255"), port = unfit("ModbusTCPM_PORT", "65536", "65535"),
                      j1939 = unfit("J1939_TIMEOUT", "4294968", "4294967"), ext = unfit("Meter_Extention_TimeOut", "4294967296", "4294967295");
    // Each field but the one in the type 15 row is outside the dialog's own checks for its type,
    // so only the image check can refuse it. The two rows with E_TO_J1939 = 4294968 show the
    // order: type 15 checks the time-out and answers with its range message, type 14 does not and
    // gets the image message. Cut to its low eight bits, 999 would reach the device as 231.
    const Case cases[] = {
        {1002, [](V &v) { v.E_IP1 = "256"; }, ip1.c_str(), "E_IP1"},
        {1002, [](V &v) { v.E_NSE_MBus = "999"; }, nse.c_str(), "E_NSE_MBus"},
        {1002, [](V &v) { v.E_BACnet_Dev_Ide = "-1"; }, dev.c_str(), "E_BACnet_Dev_Ide"},
        {0, [](V &v) { v.E_GAT1 = "999"; }, gat.c_str(), "E_GAT1"},
        {1, [](V &v) { v.CB_BACnet_Type = 1; v.E_Eth2_IP1 = "256"; }, eth2.c_str(), "E_Eth2_IP1"},
        {3, [](V &v) { v.E_Port_Modbus_TCP_Master = "65536"; }, port.c_str(), "E_Port_Modbus_TCP_Master"},
        // Seconds stored as milliseconds; the dialog checks the time-out first.
        {15, [](V &v) { v.E_TO_J1939 = "4294968"; }, "Error J1939!! TimeOut must be between 0 and 100000s", "E_TO_J1939"},
        {14, [](V &v) { v.E_TO_J1939 = "4294968"; }, j1939.c_str(), "E_TO_J1939"},
        {1001, [](V &v) { v.E_MBus_Ext_TimeOut = "4294967296"; }, ext.c_str(), "E_MBus_Ext_TimeOut"},
    };
    // Compare the type 0 row, where E_GAT1 = 999 is refused with the gateway not ticked, with the
    // "x" in the same field that passes in ValuesAtTheEdgesPass: only a text that reads as a
    // number can fail to fit.
    Expect_Verdicts(cases);
    // The limits themselves pass.
    const Case limits[] = {
        {1002, [](V &v) { v.E_IP1 = "255"; v.E_BACnet_Dev_Ide = "0"; v.E_NSE_MBus = "0"; }, nullptr},
        {1001, [](V &v) { v.E_MBus_Ext_TimeOut = "4294967295"; }, nullptr},
        {14, [](V &v) { v.E_TO_J1939 = "4294967"; }, nullptr},
    };
    // These values pass for want of any other rule: 4294967295 is far above the extension
    // time-out's 5000, yet type 1001 does not show that field, and type 14 does not range-check
    // the J1939 time-out.
    Expect_Verdicts(limits);
}

// Validate_ParGen reports one refusal at a time, so the order of its stages decides which message
// the user sees first. Two stages are given a bad value at once to make that order visible.
TEST_F(ParGenCheckTest, FirstFailureInOrderWins)
{
    V v;
    v.E_SM1 = "256";                 // BACnet stage
    v.E_TO_Modbus_Master = "-1";     // protocol stage
    auto refusal = Validate_ParGen(v, 0);
    // Ends the test when nothing was refused, since the next line would read an empty optional.
    ASSERT_TRUE(refusal);
    // The index of the message is compared instead of its text; 210 belongs to the subnet mask of
    // the BACnet stage, so the bad time-out set beside it has not been reported yet.
    EXPECT_EQ(refusal->Text_Index, 210);
    // Only the first bad value is put right. The time-out still holds "-1", so the second call
    // must get past the BACnet stage and stop at the protocol stage with index 239.
    v.E_SM1 = "255";
    refusal = Validate_ParGen(v, 0);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Text_Index, 239);
}

// Tests the character rule by itself. Check_Device_Name answers true for a name that is refused,
// so the expectations read the other way round from what the name suggests.
TEST_F(ParGenCheckTest, DeviceNameCharacters)
{
    // An empty name is no error, in line with the row above that lets an empty E_PROFINET_Name
    // pass for type 9.
    EXPECT_FALSE(Check_Device_Name(QString()));
    // Takes both ends of the letters and digits in one name; upper case is accepted like lower
    // case.
    EXPECT_FALSE(Check_Device_Name(QStringLiteral("Az09")));
    // The last entry is two UTF-8 bytes that fromUtf8 joins into one accented letter. It guards
    // against a rule built on a general test for letters, which would let characters outside ASCII
    // through.
    for (const char *bad : {"a b", "a_b", "a-b", "\xC3\xA8"})
        EXPECT_TRUE(Check_Device_Name(QString::fromUtf8(bad))) << bad;
}

} // namespace
