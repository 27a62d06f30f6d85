// Object counts: every object type counted at its own place in the general
// block and in the K64/ESP32 blocks, whose counts follow the boards' order.

#include "image/build/bin_configuration.h"
#include "image_test_util.h"

using image_test::Le32;
using image_test::TProject;

namespace {

struct TTypeCount
{
    const char *Data_Type;
    int General_Offset; // in the written general block
    int Board_Offset;   // in the K64/ESP32 parameter block; -1: not counted there
};

// Type t (0..19) appears t + 1 times in the project below.
const TTypeCount Types[20] = {
    {"Analog Input", 132, 312},          {"Analog Out", 136, 316},
    {"Binary Input", 140, 324},          {"Binary Out", 144, 328},
    {"Large Analog Value", 148, 336},    {"DateTime Value", 152, 340},
    {"Positive Integer Value", 156, 344}, {"CharacterString Value", 160, 348},
    {"Integer Value", 164, 352},         {"Multi State Input", 288, 356},
    {"Multi State Output", 292, 360},    {"Multi State Value", 296, 364},
    {"Analog Value", 300, 320},          {"Binary Value", 304, 332},
    {"Life Safety Point", 308, 368},     {"Life Safety Zone", 312, 372},
    {"Access Door", 316, 376},           {"Accumulator", 320, 380},
    {"Octet String", 612, 1792},         {"Bit String Value", 640, -1},
};

QString Objects_Of_Every_Type()
{
    QString rows;
    int position = 0;
    for (int t = 0; t < 20; ++t)
        for (int n = 0; n <= t; ++n)
            rows += QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"95\" Position=\"%2\" Bit=\"0\" Length=\"1\" "
                                   "Mnemonic=\"o%3_%4\"/>")
                        .arg(QLatin1String(Types[t].Data_Type))
                        .arg(position++)
                        .arg(t)
                        .arg(n);
    return QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>") + rows
           + QStringLiteral("</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>");
}

TEST(ObjectCounts, EveryTypeIsCountedAtItsPlaceInEachBlock)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"),
            QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>0</BACnet_Type></Par_Gen>"));
    p.Write(QStringLiteral("ModbusM_BACnet_SetAccess.xml"), Objects_Of_Every_Type());
    Create_Bin_Configuration();
    Save_Bin_Files();

    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank1.size(), 102520);
    const QByteArray general = bank1.mid(0x18800, 2048);
    const QByteArray k64 = p.Read_Bin(QStringLiteral("bank1_K64.bin"));
    const QByteArray esp32 = p.Read_Bin(QStringLiteral("bank1_ESP32.bin"));
    ASSERT_EQ(k64.size(), 2048);
    ASSERT_EQ(esp32.size(), 2048);

    for (int t = 0; t < 20; ++t) {
        SCOPED_TRACE(Types[t].Data_Type);
        const uint32_t count = uint32_t(t + 1);
        EXPECT_EQ(Le32(general, Types[t].General_Offset), count);
        if (Types[t].Board_Offset >= 0) {
            EXPECT_EQ(Le32(k64, Types[t].Board_Offset), count);
            EXPECT_EQ(Le32(esp32, Types[t].Board_Offset), count);
        }
    }
    // The boards' eighteen counts hold every type but the strings, once each.
    uint32_t boardSum = 0;
    for (int i = 0; i < 18; ++i)
        boardSum += Le32(k64, 312 + 4 * i);
    EXPECT_EQ(boardSum, uint32_t(18 * 19 / 2));
}

} // namespace
