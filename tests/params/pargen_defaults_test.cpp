// Without a ParGen.xml, Set Communication opens on its defaults and OK writes
// them: for every converter type, each element it writes holds the default of
// its group, and no element of another group appears.

#include "params_fixture.h"

#include "app/editions.h"
#include "controls/button/pbbutton.h"
#include "params/pargen_form.h"
#include "platform/ui/application.h"
#include "support/fake_services.h"

#include <QApplication>
#include <QMouseEvent>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <set>

namespace {

// "*": written, value not pinned (rule-dependent or a value the file's absence leaves as designed).
struct TDefault
{
    // Only the pointer is kept, so it must refer to a literal or to a name stored by
    // Address_Group.
    const char *Element;
    const char *Value;
    // The restriction works both ways: for a type outside the set the element is not merely
    // optional, it must be absent. Meter_NS_Error_Code, for example, is an error in a file of type
    // 1001.
    std::set<int> Only = {}; // empty: every type that writes the group
};
using TGroup = std::vector<TDefault>;

const TGroup Group_A = {
    {"BACnet_IP1", "192"}, {"BACnet_IP2", "168"}, {"BACnet_IP3", "0"}, {"BACnet_IP4", "5"},
    {"BACnet_SM1", "255"}, {"BACnet_SM2", "255"}, {"BACnet_SM3", "255"}, {"BACnet_SM4", "0"},
    {"BACnet_GAT1", "192"}, {"BACnet_GAT2", "168"}, {"BACnet_GAT3", "0"}, {"BACnet_GAT4", "1"},
    {"BACnet_EN_GAT", "0"}, {"BACnet_PORT", "47808"}, {"BACnet_NAME_STA", "devicename1"},
    {"BACnet_DEV_IDE", "1"}, {"BACnet_EN_BBMD", "0"}, {"BACnet_EN_FDR", "0"},
};
// Types 10, 1001, 1002 and 1003 do not list this group in Groups_Of, so for them each of these
// elements counts as unexpected.
const TGroup Group_B = {
    {"BACnet_Type", "0"}, {"BACnet_Ser_Baudrate", "3"}, {"BACnet_Ser_Parity", "0"}, {"BACnet_Ser_ID", "0"},
    {"BACnet_Ser_NAME_STA", "devicename1"}, {"BACnet_Ser_Max_Master", "1"}, {"BACnet_Ser_Max_Info_Frames", "1"},
    {"BACnet_Ser_DEV_IDE", "1"}, {"BACnet_Ser_Network", "*"},
};
const TGroup Modbus_RTU_Master = {
    {"ModbusM_SERIAL", "0"}, {"ModbusM_BAUDRATE", "7"}, {"ModbusM_PARITY", "0"}, {"ModbusM_STOPBITS", "0"},
    {"ModbusM_TIMEOUT", "1000"}, {"ModbusM_CYCLIC", "100"}, {"ModbusM_Slaves_Present", "0"},
    {"ModbusM_Slaves_Present_Array_Position", "200"},
};
// Has to stand before MBus, which copies it while the file's globals are initialized in the order
// they are written.
const std::set<int> Template_Types = {1001, 1002, 1003};
const TGroup MBus = {
    {"Meter_Baud", "0"}, {"Meter_Par", "2"}, {"Meter_Req_Delay", "100"},
    {"Meter_NS_Error_Code", "0", {1, 20, 21, 1002, 1003}},
    {"Enable_Use_Fix_C_Field", "0"}, {"Use_Fix_C_Field_Value", "0"}, {"Meter_Extention_TimeOut", "0"},
    {"Sel_Dev_MBus_Present", "0", {21}}, {"wMBus_Mode", "0", {21}}, {"wMBus_Radio_Channel", "0", {21}},
    {"Enable_Wait_Answer", "0", Template_Types}, {"Wait_Answer", "100", Template_Types},
    {"Enable_Idle_Time", "0", Template_Types}, {"Idle_Time", "100", Template_Types},
    {"Reset_24H", "0"},
};
const TGroup Modbus_RTU_Slave = {
    {"MODBUS_SLAVE_SERIAL", "0"}, {"MODBUS_SLAVE_BAUDRATE", "7"}, {"MODBUS_SLAVE_PARITY", "0"},
    {"MODBUS_SLAVE_IDDEVICE", "10"},
};
// Composes the thirteen rows of an address block. Only the last part of the address varies between
// blocks: with "PROFINET_" and "10", the fourth row becomes PROFINET_IP4 = 10.
TGroup Address_Group(const char *prefix, const char *ip4, const char *enable)
{
    // A deque does not move its elements on push_back, so pointers handed out earlier stay valid.
    // In a vector, growth would move short names stored inside the string objects.
    static std::deque<std::string> names; // keeps the composed names alive and in place
    const char *values[] = {"192", "168", "0", ip4, "255", "255", "255", "0", "192", "168", "0", "1"};
    // Paired with values by index, and the loop's 12 is the length of both, so the three must
    // change together.
    const char *parts[] = {"IP1", "IP2", "IP3", "IP4", "SM1", "SM2", "SM3", "SM4", "GAT1", "GAT2", "GAT3", "GAT4"};
    TGroup g;
    for (int i = 0; i < 12; ++i) {
        names.push_back(std::string(prefix) + parts[i]);
        // The pointer is taken from the stored string, after the push, and not from the temporary
        // that was passed in.
        g.push_back({names.back().c_str(), values[i]});
    }
    g.push_back({enable, "0"});
    return g;
}
// The first group is taken by value, so a named group passed in stays as it is while the copy
// grows.
TGroup Concat(TGroup a, const TGroup &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const TGroup Modbus_TCP_Master = Concat(Address_Group("Modbus_TCP_Master_", "6", "Modbus_TCP_Master_EN_GAT"),
                                        {{"ModbusTCPM_PORT", "502"}, {"ModbusTCPM_TIMEOUT", "1000"},
                                         {"ModbusTCPM_CYCLIC", "100"}});
const TGroup Modbus_TCP_Slave =
    Concat(Address_Group("Modbus_TCP_Slave_", "5", "Modbus_TCP_Slave_EN_GAT"), {{"ModbusTCPS_PORT", "502"}});
const TGroup Profibus_Slave = {
    {"PROFIBUS_SLAVE_ID_DEV", "10"}, {"PROFIBUS_SLAVE_BAUDRATE", "0"}, {"PROFIBUS_SLAVE_NB_IN", "244"},
    {"PROFIBUS_SLAVE_NB_OUT", "244"},
};
const TGroup CAN = {{"CAN_BAUDRATE", "9"}};
const TGroup CANopen = {
    {"CANopen_IDDev", "1"}, {"CANopen_BAUDRATE", "5"}, {"CANopen_Set_Operational", "0"},
    {"CANopen_Network_Start", "0"}, {"CANopen_Delay", "0"}, {"CANopen_SDO_TimeOut", "10000"},
};
// Types 9 and 1002 share this group but differ in two elements: PROFINET_NB_IN is expected for 9
// alone and PROFINET_AUTO_CALC_BYTE_USED for 1002 alone.
const TGroup Profinet = Concat(
    Concat({{"PROFINET_PORT", "34964"}, {"PROFINET_NB_IN", "1439", {9}}, {"PROFINET_NB_OUT", "*"}},
           Address_Group("PROFINET_", "10", "PROFINET_EN_GAT")),
    {{"PROFINET_NAME_STA", "devicename2"}, {"PROFINET_AUTO_CALC_BYTE_USED", "0", {1002}}});
const TGroup DeviceNet_Master = {{"DNETM_ID_DEV", "0"}, {"DNETM_BAUDRATE", "2"}};
const TGroup DeviceNet_Slave = {
    {"DNETS_ID_DEV", "10"}, {"DNETS_BAUDRATE", "2"}, {"DNETS_NB_IN", "455"}, {"DNETS_NB_OUT", "455"},
};
const TGroup EtherNetIP = Concat(Address_Group("EtherNetIP_", "11", "EtherNetIP_EN_GAT"),
                                 {{"EtherNetIP_PORT", "44818"}, {"EtherNetIP_NB_IN", "496"},
                                  {"EtherNetIP_NB_OUT", "500"}});
const TGroup NMEA2000 = {{"NMEA2000_BAUDRATE", "5"}, {"NMEA2000_TIMEOUT", "0"}, {"NMEA2000_PEER_TO_PEER", "0"}};
const TGroup Ethernet = {{"Ethernet_PORT", "10001"}};
const TGroup J1939 = {{"J1939_BAUDRATE", "5"}, {"J1939_TIMEOUT", "0"}, {"J1939_PEER_TO_PEER", "0"}};
const TGroup KNX = {{"KNX_TYPE", "0"}, {"KNX_ID_DEV", "1.1.200"}};
const TGroup SNMP_Agent = {
    {"SNMP_Name_of_Station", "SNMPdevice1"}, {"SNMP_Contact", ""}, {"SNMP_Location", ""},
    {"SNMP_VERSION1", "0"}, {"SNMP_VERSION2", "0"}, {"SNMP_VERSION3", "0"}, {"SNMP_VER3_USER", ""},
    {"SNMP_VER3_SECURITY_LEVEL", "NoAuth NoPriv"}, {"SNMP_VER3_AUTHORITY", ""},
    {"SNMP_VER3_AUTHORITY_MODE", "MD5"}, {"SNMP_VER3_PRIVACY", ""}, {"SNMP_VER3_PRIVACY_MODE", "DES"},
};
const TGroup DMX = {{"DMX_DMX", "1"}, {"DMX_Num_Channels", "512"}};
const TGroup SNMP_Manager = Address_Group("SNMP_Agent_", "10", "SNMP_Agent_EN_GAT");

// The groups each type writes, in file order.
const std::map<int, std::vector<const TGroup *>> Groups_Of = {
    {0, {&Group_A, &Group_B, &Modbus_RTU_Master}},
    {1, {&Group_A, &Group_B, &MBus}},
    {2, {&Group_A, &Group_B, &Modbus_RTU_Slave}},
    {3, {&Group_A, &Group_B, &Modbus_TCP_Master}},
    {4, {&Group_A, &Group_B, &Modbus_TCP_Slave}},
    {6, {&Group_A, &Group_B, &Profibus_Slave}},
    {7, {&Group_A, &Group_B, &CAN}},
    {8, {&Group_A, &Group_B, &CANopen}},
    {9, {&Group_A, &Group_B, &Profinet}},
    {10, {&Group_A, &DeviceNet_Master}},
    {11, {&Group_A, &Group_B, &DeviceNet_Slave}},
    {12, {&Group_A, &Group_B, &EtherNetIP}},
    {13, {&Group_A, &Group_B, &NMEA2000}},
    {14, {&Group_A, &Group_B, &Ethernet}},
    {15, {&Group_A, &Group_B, &J1939}},
    {16, {&Group_A, &Group_B, &KNX}},
    {2016, {&Group_A, &Group_B, &KNX}},
    {17, {&Group_A, &Group_B, &SNMP_Agent}},
    {18, {&Group_A, &Group_B, &DMX}},
    {19, {&Group_A, &Group_B, &SNMP_Manager}},
    {20, {&Group_A, &Group_B, &MBus}},
    {21, {&Group_A, &Group_B, &MBus}},
    {1001, {&Group_A, &MBus}},
    {1002, {&Group_A, &MBus, &Profinet}},
    {1003, {&Group_A, &MBus, &Modbus_TCP_Slave}},
};

// Source of the names that must not appear. A new group belongs here as well as in Groups_Of;
// otherwise its elements would go unnoticed in files of other types.
const std::vector<const TGroup *> All_Groups = {
    &Group_A, &Group_B, &Modbus_RTU_Master, &MBus, &Modbus_RTU_Slave, &Modbus_TCP_Master, &Modbus_TCP_Slave,
    &Profibus_Slave, &CAN, &CANopen, &Profinet, &DeviceNet_Master, &DeviceNet_Slave, &EtherNetIP, &NMEA2000,
    &Ethernet, &J1939, &KNX, &SNMP_Agent, &DMX, &SNMP_Manager,
};

class ParGenDefaults : public ParamsTest
{
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        // Saved before the globals are pointed into the temporary folder; TearDown puts them back
        // by the same positions.
        FSaved = {ParGen_File, MBus_Custom_RV_File, Template_Folder};
        ParGen_File = Path();
        MBus_Custom_RV_File = Folder.FilePath(QStringLiteral("M_Bus_Custom_RV.xml"));
        Template_Folder = Folder.FilePath(QStringLiteral("TEMPLATE"));
    }
    void TearDown() override
    {
        // Also covers a test that ended before Open_And_Ok reached its own Reset. The paths still
        // point into the temporary folder at this moment.
        Application->Reset();
        ParGen_File = FSaved[0];
        MBus_Custom_RV_File = FSaved[1];
        Template_Folder = FSaved[2];
        ParamsTest::TearDown();
    }

    // Opens the dialog of the type on no file and presses OK.
    TModalResult Open_And_Ok(int type)
    {
        // Set before the form is created, so that the dialog is built for this type; the base
        // TearDown restores the old value.
        Converter_Type = type;
        FParGen.Create();
        TScopedModalRunner modal;
        // Queued before ShowModal, which does not return until the dialog closes, so the click has
        // to come from the script.
        modal.Scripts.push_back([](QWidget *window) {
            QApplication::setActiveWindow(window);
            QWidget *w = FParGen->Btn_OK->Handle();
            const QPointF at(3, 3);
            QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(w, &down);
            // A click needs both events. On release Qt's button state no longer contains the
            // released button, hence NoButton where the press had LeftButton.
            QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QCoreApplication::sendEvent(w, &up);
        });
        const TModalResult result = FParGen->ShowModal();
        Application->Reset();
        return result;
    }

    std::array<QString, 3> FSaved;
};

TEST_F(ParGenDefaults, EveryTypeWritesTheDefaultsOfItsGroups)
{
    // Runs over the editions themselves rather than over Groups_Of, so an edition added without a
    // row there fails at the lookup.
    for (const TEdition &edition : All_Editions()) {
        const int type = edition.Type;
        SCOPED_TRACE(testing::Message() << "converter type " << type);
        const auto groups = Groups_Of.find(type);
        ASSERT_NE(groups, Groups_Of.end());
        // Each turn uses the same path. Without this the dialog would load the file written for
        // the previous type instead of starting from its defaults.
        QFile::remove(Path());

        TScopedMessageBoxes boxes;
        ASSERT_EQ(Open_And_Ok(type), mrOk);
        EXPECT_TRUE(boxes.Calls.empty());

        // Keyed by name, so the order of the elements is not compared, and a repeated element
        // would keep its last text.
        std::map<QString, QString> written;
        for (const auto &[element, text] : Elements_Of(Path()))
            written[element] = text;

        std::set<QString> expected;
        for (const TGroup *group : groups->second)
            for (const TDefault &d : *group) {
                if (!d.Only.empty() && !d.Only.count(type))
                    continue;
                const QString name = QLatin1String(d.Element);
                expected.insert(name);
                const auto it = written.find(name);
                // Not fatal, so one run lists every missing element of the type.
                if (it == written.end()) {
                    ADD_FAILURE() << "missing " << d.Element;
                    continue;
                }
                if (QLatin1String(d.Value) != QLatin1String("*")) {
                    EXPECT_EQ(it->second, QLatin1String(d.Value)) << d.Element;
                }
            }
        // Elements of other groups (or of other types of the same group) do not appear.
        for (const TGroup *group : All_Groups)
            for (const TDefault &d : *group) {
                // Checks against the names collected above, not against whole groups. Thus for
                // type 9 PROFINET_AUTO_CALC_BYTE_USED is searched for and must be absent, although
                // its group is written.
                const QString name = QLatin1String(d.Element);
                if (!expected.count(name)) {
                    EXPECT_EQ(written.count(name), 0u) << "unexpected " << d.Element;
                }
            }
    }
}

} // namespace
