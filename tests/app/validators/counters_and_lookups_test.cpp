/*
 * Checks the per-type object counters, the replaceable engineering unit lookup and the ordering of
 * serial port names. The counters and the installed lookup are global state, so the tests reset or
 * restore them around their work. The port tests first fix the ordering on a made-up list, then
 * use that ordering to build the expected result for the real ports.
 */
#include "app/validators/eng_unit_lookup.h"
#include "app/validators/object_counters.h"
#include "app/validators/serial_ports.h"

#include <gtest/gtest.h>

#include <QSerialPortInfo>

namespace {

// The types that own a counter; a type outside this list must read as 0.
const int Counted_Types[] = {0, 1, 2, 3, 4, 5, 13, 14, 19, 23, 40, 44, 45, 46, 48};

TEST(ObjectCounters, EachCountedTypeHasItsOwnCounter)
{
    Reset_Object_Counters();
    // Type t is incremented t + 1 times, so any two counters that shared
    // storage would show up as a wrong count.
    for (const int type : Counted_Types) {
        for (int i = 0; i <= type; ++i)
            Inc_Object_Counter(type);
    }
    for (const int type : Counted_Types)
        EXPECT_EQ(Get_Object_Counter(type), type + 1) << "type " << type;

    Reset_Object_Counters();
    for (const int type : Counted_Types)
        EXPECT_EQ(Get_Object_Counter(type), 0) << "type " << type;
}

TEST(ObjectCounters, TypesWithoutCounterAreIgnored)
{
    Reset_Object_Counters();
    Inc_Object_Counter(4);
    Inc_Object_Counter(4);
    Inc_Object_Counter(4);
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal.
    for (const int type : {6, 7, 12, 47, 49, 255, -1, 2147483647, -2147483647 - 1})
        Inc_Object_Counter(type);

    EXPECT_EQ(Get_Object_Counter(4), 3);
    for (const int type : {6, 7, 12, 47, 49, 255, -1, 2147483647, -2147483647 - 1})
        EXPECT_EQ(Get_Object_Counter(type), 0) << "type " << type;
    // Rules out that an ignored type was counted under some other type.
    for (const int type : Counted_Types) {
        if (type != 4) {
            EXPECT_EQ(Get_Object_Counter(type), 0) << "type " << type;
        }
    }
    Reset_Object_Counters();
}

TEST(EngUnitLookup, ForwardsToTheInstalledMappingElseNoUnits)
{
    // Installing an empty lookup hands back the earlier one, which is put back at the end.
    const TEngUnitLookup previous = Set_BACnet_EngUnit_Lookup({});
    // 95 is the answer when no mapping is installed.
    EXPECT_EQ(Find_BACnet_EngUnit(3, 7), 95);

    int seenType = -1;
    int seenVife = -1;
    // The lambda captures locals by reference, so it must be replaced before this test returns.
    Set_BACnet_EngUnit_Lookup([&](int dataType, int vife) {
        seenType = dataType;
        seenVife = vife;
        return 62;
    });
    EXPECT_EQ(Find_BACnet_EngUnit(19, 51), 62);
    EXPECT_EQ(seenType, 19);
    EXPECT_EQ(seenVife, 51);

    Set_BACnet_EngUnit_Lookup(previous);
}

TEST(SerialPorts, NamesAscendWithTheirNumbersReadAsNumbers)
{
    // Empty names are dropped, the repeated ttyS1 appears once, and TTYS2 sorts among the
    // lower-case names with its spelling kept.
    const QStringList ordered = Order_COM_Port_Names(
        {QStringLiteral("ttyUSB10"), QStringLiteral("ttyS1"), QStringLiteral("ttyUSB2"), QString(),
         QStringLiteral("ttyACM0"), QStringLiteral("ttyS10"), QStringLiteral("ttyS1"), QStringLiteral("TTYS2"),
         QStringLiteral("ttyS0")});
    EXPECT_EQ(ordered, (QStringList{QStringLiteral("ttyACM0"), QStringLiteral("ttyS0"), QStringLiteral("ttyS1"),
                                    QStringLiteral("TTYS2"), QStringLiteral("ttyS10"), QStringLiteral("ttyUSB2"),
                                    QStringLiteral("ttyUSB10")}));
}

TEST(SerialPorts, ListsThePortsTheSystemReports)
{
    QStringList system;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        system.append(port.portName());
    // Holds on any machine, because the expected list comes from the same system query.
    EXPECT_EQ(List_COM_Ports(), Order_COM_Port_Names(system));
}

} // namespace
