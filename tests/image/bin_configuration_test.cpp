// "Update Device" image: Create_Bin_Configuration and Save_Bin_Files over
// project folders written by hand.

#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "image/build/bin_configuration.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"
#include "tables/points/table_file.h"

#include <QDir>

using image_test::Build_And_Save;
using image_test::Le32;
using image_test::Same_Bytes;
using image_test::Sum_Bytes;
using image_test::TGolden;
using image_test::TProject;

namespace {

// Builds device images from small project folders and checks the saved bank files byte by byte, as
// well as what a failed build leaves untouched. Create_Bin_Configuration makes the image in memory
// and Save_Bin_Files writes it; tests that expect a failure call the two separately. The Typical_
// strings are the input, and the functions ending in _At paint the same project into a TGolden, so
// a change to one side needs the matching change on the other. The order of this list matters,
// since tests pair it by index with sizes and saved copies.
const char *const Type0_Banks[] = {"bank1.bin", "bank1_K64.bin", "bank2_K64.bin", "bank1_ESP32.bin", "bank2_ESP32.bin"};

// ---- The "typical" type-0 project -----------------------------------------

const char *const Typical_ParGen =
    "<Par_Gen>"
    "<BACnet_IP1>10</BACnet_IP1><BACnet_IP2>0</BACnet_IP2><BACnet_IP3>0</BACnet_IP3><BACnet_IP4>7</BACnet_IP4>"
    "<BACnet_SM1>255</BACnet_SM1><BACnet_SM2>255</BACnet_SM2><BACnet_SM3>0</BACnet_SM3><BACnet_SM4>0</BACnet_SM4>"
    "<BACnet_GAT1>10</BACnet_GAT1><BACnet_GAT2>0</BACnet_GAT2><BACnet_GAT3>0</BACnet_GAT3><BACnet_GAT4>1</BACnet_GAT4>"
    "<BACnet_EN_GAT>1</BACnet_EN_GAT><BACnet_PORT>47809</BACnet_PORT><BACnet_NAME_STA>Plant</BACnet_NAME_STA>"
    "<BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit>"
    "<BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>0</BACnet_EN_FDR>"
    "<BACnet_Type>0</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"
    "<ModbusM_SERIAL>1</ModbusM_SERIAL><ModbusM_BAUDRATE>4</ModbusM_BAUDRATE><ModbusM_PARITY>2</ModbusM_PARITY>"
    "<ModbusM_STOPBITS>0</ModbusM_STOPBITS><ModbusM_TIMEOUT>500</ModbusM_TIMEOUT><ModbusM_CYCLIC>50</ModbusM_CYCLIC>"
    "<ModbusM_Slaves_Present>1</ModbusM_Slaves_Present>"
    "<ModbusM_Slaves_Present_Array_Position>300</ModbusM_Slaves_Present_Array_Position>"
    "</Par_Gen>";

const char *const Typical_Objects =
    "<BACnet_to_Modbus>"
    "<BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"10\" Bit=\"0\" Length=\"4\" Mnemonic=\"AI_1\"/>"
    "<row Data_Type=\"Binary Value\" Eng_Unit=\"95\" Position=\"20\" Bit=\"3\" Length=\"1\" Mnemonic=\"BV_1\"/>"
    "</BACnet_in_Read>"
    "<BACnet_in_Write>"
    "<row Data_Type=\"Analog Out\" Eng_Unit=\"98\" Position=\"1500\" Bit=\"0\" Length=\"2\" Mnemonic=\"AO_1\"/>"
    "</BACnet_in_Write>"
    "</BACnet_to_Modbus>";

// The two rows differ in nearly every attribute, so a value taken from the wrong list or column
// shows up in the golden image. Typical_Requests_At must follow any change made here.
const char *const Typical_Requests =
    "<BACnet_to_Modbus>"
    "<Modbus_Read>"
    "<row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"100\" NPoint=\"10\" PollTime=\"1000\" MaxError=\"3\" "
    "Position=\"0\" Bit=\"0\" Float_Conv=\"Y\" Endian=\"Little\" Operation=\": 10\" Signed=\"N\" Swap_W=\"Y\" Mnemonic=\"r\"/>"
    "</Modbus_Read>"
    "<Modbus_Write>"
    "<row Slave_ID=\"2\" Type=\"Coil Status\" Address=\"5\" NPoint=\"1\" PollTime=\"0\" OnChange=\"Y\" MaxError=\"0\" "
    "Position=\"1500\" Bit=\"2\" Float_Conv=\"N\" Endian=\"Big\" Operation=\"x 10\" Signed=\"Y\" Swap_W=\"N\" "
    "Force_F16=\"Y\" Mnemonic=\"w\"/>"
    "</Modbus_Write>"
    "</BACnet_to_Modbus>";

const char *const Typical_BDT =
    "<BACnet_BDT><row Enable=\"Y\" IP_Address=\"192.168.1.10\" SubNet_Mask=\"255.255.255.0\" Port=\"47808\" "
    "Mnemonic=\"peer\"/></BACnet_BDT>";

// These are the table names of type 0. Type 3 takes its objects and requests from files beginning
// with ModbusTCPM_ instead, so this helper does not suit it.
void Write_Typical(const TProject &p)
{
    p.Write(QStringLiteral("ParGen.xml"), QLatin1String(Typical_ParGen));
    p.Write(QStringLiteral("ModbusM_BACnet_SetAccess.xml"), QLatin1String(Typical_Objects));
    p.Write(QStringLiteral("ModbusM_SetAccess.xml"), QLatin1String(Typical_Requests));
    p.Write(QStringLiteral("BACnet_BDT.xml"), QLatin1String(Typical_BDT));
}

// Object section of the typical project at the given offset, for a section
// whose first byte lies at device address `base`. Record order: AI (read row
// 0), AO (write row 0, after the 2 read rows), BV (read row 1).
void Typical_Objects_At(TGolden &g, int off, uint32_t base)
{
    // The texts follow 2047 records of 16 bytes, that is 0x7FF0 bytes. With base 0x4F800 they
    // begin at 0x577F0; the first byte there stays zero, so AI_1 has address 0x577F1.
    const uint32_t texts = base + 2047 * 16;
    // Offset 7 is 0 for a row of the read list and 1 for one of the write list. Offset 12 holds
    // the row's number counted from 1 through both lists, reads first: AI is 1, BV is 2 and AO is
    // 3, although the records themselves are sorted by object kind.
    g.U32(off + 0, 10);   g.U16(off + 4, 62); g.U8(off + 6, 4); g.U8(off + 7, 0); g.U32(off + 8, texts + 1);  g.U16(off + 12, 1);
    g.U32(off + 16, 1500); g.U16(off + 20, 98); g.U8(off + 22, 2); g.U8(off + 23, 1); g.U32(off + 24, texts + 6); g.U16(off + 28, 3);
    g.U32(off + 32, 20);  g.U16(off + 36, 95); g.U8(off + 38, 1); g.U8(off + 39, 0); g.U32(off + 40, texts + 11); g.U16(off + 44, 2);
    g.U8(off + 46, 3);
    // Each name takes four characters and a closing zero, so the texts start five bytes apart at
    // 1, 6 and 11. They follow the record order, not the row order.
    g.Text(off + 2047 * 16 + 1, "AI_1");
    g.Text(off + 2047 * 16 + 6, "AO_1");
    g.Text(off + 2047 * 16 + 11, "BV_1");
}

// The two request records; `boards` exchanges bytes 28 and 29.
void Typical_Requests_At(TGolden &g, int off, bool boards)
{
    // Read: holding registers 100..109 of slave 1 every 1000 ms, float ": 10", little endian, swap words.
    g.U16(off + 0, 0);  g.U16(off + 2, 0); g.U32(off + 4, 1000); g.U8(off + 8, 1); g.U8(off + 9, 3);
    // Addresses are stored as the row gives them, without a shift by one: 100 stays 100 here and 5
    // stays 5 below. Offset 24 takes MaxError, 3 for this row and 0 for the write row.
    g.U16(off + 10, 100); g.U16(off + 12, 10); g.U32(off + 24, 3);
    g.U8(off + 28, boards ? 3 : 1); g.U8(off + 29, boards ? 1 : 3); g.U8(off + 30, 20); g.U8(off + 31, 8);
    // Write: one coil of slave 2 forced to function 15, on change, signed.
    off += 32;
    // A single coil would normally go out with Modbus function 5 (write single coil). Force_F16
    // makes it 15 (write multiple coils) even though NPoint is 1.
    g.U16(off + 0, 1500); g.U16(off + 2, 2); g.U32(off + 4, 0); g.U8(off + 8, 2); g.U8(off + 9, 15);
    g.U16(off + 10, 5); g.U16(off + 12, 1); g.U32(off + 24, 0);
    g.U8(off + 28, boards ? 4 : 0); g.U8(off + 29, boards ? 0 : 4); g.U8(off + 30, 0); g.U8(off + 31, 1);
}

void Typical_BDT_At(TGolden &g, int off)
{
    g.Bytes(off, {0x01, 0x00, 0xC0, 0xBA, 0x0A, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF});
}

// The expected bank1.bin: objects at 0, requests at 0x10800, the 2048-byte general block at
// 0x18800 and the BDT at 0x19000. The BDT takes 120 bytes, which gives 0x19000 + 120 = 102520 in
// all.
QByteArray Typical_Bank1()
{
    TGolden g(102520);
    Typical_Objects_At(g, 0, 0x4F800);
    Typical_Requests_At(g, 0x10800, false);
    const int b = 0x18800; // general block, block offsets
    g.U32(b + 0, 250000);
    // The serial settings at 12 to 20 repeat those at 60 to 68, because one Modbus line fills both
    // groups here.
    g.U32(b + 12, 19200);  // BACnet/IP: the Modbus line is the first serial port
    g.U16(b + 16, 8);
    g.U16(b + 18, 2);
    g.U32(b + 20, 0);
    g.U32(b + 24, 0);
    g.U32(b + 32, 500);
    g.U32(b + 36, 50);
    // The three addresses are stored byte by byte in reading order, unlike those in the BDT, which
    // are reversed.
    g.Bytes(b + 40, {10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1});
    g.U16(b + 52, 10000);
    g.U32(b + 60, 19200);
    g.U16(b + 64, 8);
    g.U16(b + 66, 2);
    g.U32(b + 68, 0);
    // Counts both lists together: one read row and one write row.
    g.U32(b + 72, 2);      // requests
    g.Text(b + 80, "Plant");
    g.U8(b + 96, 0x24);
    g.U8(b + 97, 0x10);    // RS485
    g.U16(b + 104, 47809);
    g.U32(b + 132, 1);     // AI
    g.U32(b + 136, 1);     // AO
    g.U32(b + 168, 1234);
    g.U32(b + 304, 1);     // BV
    g.U8(b + 333, 1);
    g.U8(b + 334, 1);
    g.U16(b + 336, 1);
    g.U32(b + 604, 1);     // BBMD
    // Device address of the BDT: base 0x4F800 plus its file offset 0x19000.
    g.U32(b + 608, 0x68800);
    g.U32(b + 616, 300);
    // Has to come after the last field of the block. The word at 2044 is the sum of the 2044 bytes
    // before it, so a field set later would leave the sum wrong. The BDT lies outside the block
    // and may follow.
    g.Close_Block(b);
    Typical_BDT_At(g, 0x19000);
    return g.B;
}

// The same parameters in the layout of the board banks, where most fields sit elsewhere: the port
// is at 58 rather than 104, and the name at 1604 rather than 80. Only the three addresses depend
// on the board, so they are passed in and one function serves both.
QByteArray Typical_Board_Block(uint32_t requests, uint32_t objects, uint32_t bdt)
{
    TGolden g(2048);
    g.U32(0, 125000);
    g.U32(4, 125000);
    // Stays at 9600 in this layout; the 19200 of the Modbus line appears at 412 and 416 instead.
    g.U32(12, 9600);
    g.U16(16, 8);
    g.U32(32, 500);
    g.U32(36, 50);
    g.Bytes(40, {10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1});
    g.U16(52, 10000);
    g.U16(54, 10001);
    g.U16(56, 10001);
    g.U16(58, 47809);
    g.U32(72, 2);
    g.U8(96, 0x24);
    g.U8(97, 0x10);
    g.U32(196, requests);
    g.U32(248, objects);
    g.U32(308, 1234);
    g.U32(312, 1);  // AI, 1st
    g.U32(316, 1);  // AO, 2nd
    // The counts of the object kinds lie four bytes apart from 312, so the sixth is at 312 + 5 * 4
    // = 332.
    g.U32(332, 1);  // BV, 6th
    g.U32(412, 19200);
    g.U32(416, 19200);
    g.U8(427, 2);
    g.U8(428, 2);
    g.Bytes(436, {8, 8, 8, 8, 8, 8, 8, 8});
    g.U32(1380, 1);
    g.U32(1388, bdt);
    g.U32(1392, 300);
    g.U32(1520, 0);
    g.Text(1604, "Plant");
    g.Close_Block(0);
    return g.B;
}

// The tables alone, without the general block between them, so the BDT follows the requests
// directly at 0x18800 and the bank is 2048 bytes shorter than bank1.bin. The base enters only the
// text addresses in the object records.
QByteArray Typical_Table_Bank(uint32_t base)
{
    TGolden g(100472);
    Typical_Objects_At(g, 0, base);
    Typical_Requests_At(g, 0x10800, true);
    Typical_BDT_At(g, 0x18800);
    return g.B;
}

} // namespace

TEST(BinConfiguration, EmptyType0ProjectGivesFiveBanksOfTheirSizes)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    Build_And_Save();
    // In the order of Type0_Banks. Each board has the parameter block in its bank1 and the tables
    // in its bank2, and 2048 + 100472 gives the 102520 of the combined bank1.bin.
    const int sizes[] = {102520, 2048, 100472, 2048, 100472};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.Read_Bin(QLatin1String(Type0_Banks[i])).size(), sizes[i]) << Type0_Banks[i];

    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    // Objects, requests and BDT are zero; only the general block carries data.
    EXPECT_EQ(bank1.left(0x18800), QByteArray(0x18800, '\0'));
    EXPECT_EQ(bank1.mid(0x19000), QByteArray(120, '\0'));
    const QByteArray block = bank1.mid(0x18800, 2048);
    EXPECT_EQ(Le32(block, 2044), Sum_Bytes(block, 0, 2044));
    EXPECT_EQ(uint8_t(block[96]), 0x24);
    EXPECT_EQ(uint8_t(block[97]), 0x10);
    EXPECT_EQ(Le32(block, 608), 0x68800u); // also with BBMD off

    const QByteArray k64 = p.Read_Bin(QStringLiteral("bank1_K64.bin"));
    const QByteArray esp = p.Read_Bin(QStringLiteral("bank1_ESP32.bin"));
    EXPECT_EQ(Le32(k64, 2044), Sum_Bytes(k64, 0, 2044));
    EXPECT_EQ(Le32(esp, 2044), Sum_Bytes(esp, 0, 2044));
    // Each address is the board's base plus the table's offset in bank2. For the K64 that is
    // 0x80000 + 0x10800 = 0x90800 for requests and 0x80000 + 0x18800 = 0x98800 for the BDT; the
    // ESP32 counts from 0x310000 in the same way.
    EXPECT_EQ(Le32(k64, 196), 0x90800u);
    EXPECT_EQ(Le32(k64, 248), 0x80000u);
    EXPECT_EQ(Le32(k64, 1388), 0x98800u);
    EXPECT_EQ(Le32(esp, 196), 0x320800u);
    EXPECT_EQ(Le32(esp, 248), 0x310000u);
    EXPECT_EQ(Le32(esp, 1388), 0x328800u);
    // The two parameter banks differ only in the three addresses and the sum.
    for (int i = 0; i < 2048; ++i) {
        // Each address takes four bytes, hence the half-open ranges. The sum from 2044 on has to
        // be left out as well, because it includes the address bytes.
        const bool address = (i >= 196 && i < 200) || (i >= 248 && i < 252) || (i >= 1388 && i < 1392) || i >= 2044;
        if (!address) {
            // ASSERT rather than EXPECT, so that a shifted layout reports its first offset and not
            // up to two thousand of them.
            ASSERT_EQ(k64[i], esp[i]) << "offset " << i;
        }
    }
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank2_K64.bin")), QByteArray(100472, '\0'));
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank2_ESP32.bin")), QByteArray(100472, '\0'));
}

TEST(BinConfiguration, TypicalType0ProjectMatchesTheHandBuiltImages)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    Write_Typical(p);
    Build_And_Save();
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), Typical_Bank1()));
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1_K64.bin")), Typical_Board_Block(0x90800, 0x80000, 0x98800)));
    // The table banks need one golden image per board because the records hold absolute text
    // addresses: AI_1 is at 0x80000 + 0x7FF1 = 0x87FF1 on the K64 and at 0x317FF1 on the ESP32.
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank2_K64.bin")), Typical_Table_Bank(0x80000)));
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1_ESP32.bin")), Typical_Board_Block(0x320800, 0x310000, 0x328800)));
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank2_ESP32.bin")), Typical_Table_Bank(0x310000)));
}

TEST(BinConfiguration, TwoBuildsInARowGiveIdenticalBanks)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    Write_Typical(p);
    Build_And_Save();
    // The contents are copied before the second build overwrites the files. Counts or rows carried
    // over from the first build would make the second set differ.
    std::vector<QByteArray> first;
    for (const char *name : Type0_Banks)
        first.push_back(p.Read_Bin(QLatin1String(name)));
    Build_And_Save();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.Read_Bin(QLatin1String(Type0_Banks[i])), first[i]) << Type0_Banks[i];
    EXPECT_EQ(p.Bin_Entries().size(), 5);
}

TEST(BinConfiguration, BadRequestRowStopsTheBuildAndWritesNothing)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    Write_Typical(p);
    for (const char *name : Type0_Banks)
        p.Write_Bin(QLatin1String(name), QByteArray("earlier build"));
    // The text Address="5" occurs only in the write row, so the read row stays valid and the error
    // must name Modbus_Write.
    p.Write(QStringLiteral("ModbusM_SetAccess.xml"), QString::fromLatin1(Typical_Requests).replace(QStringLiteral("Address=\"5\""), QStringLiteral("Address=\"abc\"")));

    try {
        Create_Bin_Configuration();
        FAIL() << "the build went through";
    } catch (const EConvertError &e) {
        // The message leads the user to the place: file, list, row counted from 1, attribute and
        // the offending text.
        EXPECT_EQ(e.Message(), QStringLiteral("ModbusM_SetAccess.xml, Modbus_Write row 1, Address: 'abc' is not a valid integer value"));
    }
    // Nothing of the failed build can be written, and the earlier banks stay.
    EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
    for (const char *name : Type0_Banks)
        EXPECT_EQ(p.Read_Bin(QLatin1String(name)), QByteArray("earlier build")) << name;
    EXPECT_EQ(p.Bin_Entries().size(), 5);
}

// A table file of another kind (its root is not the one the dialog writes) is
// refused with the words the dialog shows for it, naming the file; nothing is
// built from it and the earlier banks stay.
TEST(BinConfiguration, TableFileTheDialogRefusesStopsTheBuild)
{
    // Each case swaps the root element of one table file and leaves its rows as they were, so the
    // root alone must cause the refusal. Found and Expected are the two names the message has to
    // quote.
    const struct
    {
        const char *File;
        QString Text;
        const char *Found, *Expected;
    } cases[] = {
        {"ModbusM_BACnet_SetAccess.xml", QString::fromLatin1(Typical_Objects).replace(QStringLiteral("BACnet_to_Modbus"), QStringLiteral("SNMP_Trap")),
         "SNMP_Trap", "BACnet_to_Modbus"},
        {"ModbusM_SetAccess.xml", QString::fromLatin1(Typical_Requests).replace(QStringLiteral("BACnet_to_Modbus"), QStringLiteral("BACnet_BDT")),
         "BACnet_BDT", "BACnet_to_Modbus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        TProject p(0);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
        Write_Typical(p);
        for (const char *name : Type0_Banks)
            p.Write_Bin(QLatin1String(name), QByteArray("earlier build"));
        p.Write(QLatin1String(c.File), c.Text);
        const QString message = QStringLiteral("%1: not a table file of this dialog (root element \"%2\", expected \"%3\")")
                                    .arg(QLatin1String(c.File), QLatin1String(c.Found), QLatin1String(c.Expected));
        try {
            Create_Bin_Configuration();
            // Records the failure without leaving the test, unlike FAIL, so the checks below and
            // the remaining case still run.
            ADD_FAILURE() << "the build went through";
        } catch (const EProjectValueError &e) {
            EXPECT_EQ(e.Message(), message);
        }
        EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
        for (const char *name : Type0_Banks)
            EXPECT_EQ(p.Read_Bin(QLatin1String(name)), QByteArray("earlier build")) << name;
        // The dialog's own reader says the same.
        const TTable_Load load = Read_Table_File(p.Path(QLatin1String(c.File)), QLatin1String(c.Expected), {}, 10);
        EXPECT_EQ(load.Error, message);
    }
}

TEST(BinConfiguration, TooManyObjectsStopTheBuild)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    QString rows;
    // One row more than the 2047 records the object table has room for. Every row is valid in
    // itself, so only the number can stop the build.
    for (int i = 0; i < 2048; ++i)
        rows += QStringLiteral("<row Data_Type=\"Analog Value\" Eng_Unit=\"95\" Position=\"%1\" Bit=\"0\" Length=\"4\" Mnemonic=\"AV_%1\"/>").arg(i);
    p.Write(QStringLiteral("ModbusM_BACnet_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>").arg(rows));
    EXPECT_THROW(Create_Bin_Configuration(), EImageBuildError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());
}

TEST(BinConfiguration, BankSizesOfTheOtherEditions)
{
    struct Case { int type; QStringList files; QList<int> sizes; };
    // Types 3 and 4 come out 120 bytes shorter than types 0 and 2: they carry no BDT, and the
    // check of offset 608 below expects a zero address for them. Types 2 and 4 write no board
    // banks.
    const Case cases[] = {
        {2, {QStringLiteral("bank1.bin")}, {102520}},
        {3, {QStringLiteral("bank1.bin"), QStringLiteral("bank1_K64.bin"), QStringLiteral("bank2_K64.bin"),
             QStringLiteral("bank1_ESP32.bin"), QStringLiteral("bank2_ESP32.bin")},
         {102400, 2048, 100352, 2048, 100352}},
        {4, {QStringLiteral("bank1.bin")}, {102400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TProject p(c.type);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
        Build_And_Save();
        // Bin_Entries is compared with a sorted copy because c.files must keep its own order,
        // which pairs each name with its size.
        QStringList sorted = c.files;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(p.Bin_Entries(), sorted);
        for (int i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(p.Read_Bin(c.files[i]).size(), c.sizes[i]) << c.files[i].toStdString();
        const QByteArray block = p.Read_Bin(QStringLiteral("bank1.bin")).mid(0x18800, 2048);
        EXPECT_EQ(Le32(block, 2044), Sum_Bytes(block, 0, 2044));
        EXPECT_EQ(Le32(block, 608), c.type == 2 ? 0x68800u : 0u);
    }
}

TEST(BinConfiguration, ModbusTcpMasterPutsTheRequestsFirstOnTheK64)
{
    TProject p(3);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    p.Write(QStringLiteral("ModbusTCPM_BACnet_SetAccess.xml"), QLatin1String(Typical_Objects));
    p.Write(QStringLiteral("ModbusTCPM_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><Modbus_Read><row IP_Address=\"192.168.0.6\" Slave_ID=\"1\" "
                           "Type=\"Input Register\" Address=\"1\" NPoint=\"2\" PollTime=\"100\" MaxError=\"1\" "
                           "Position=\"4\" Bit=\"0\"/></Modbus_Read><Modbus_Write/></BACnet_to_Modbus>"));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    const QByteArray k64 = p.Read_Bin(QStringLiteral("bank2_K64.bin"));
    const QByteArray esp = p.Read_Bin(QStringLiteral("bank2_ESP32.bin"));
    const QByteArray request = QByteArray::fromHex("0400" "0000" "64000000" "01" "04" "0100" "0200" "f601" "0600a8c0"
                                                   "00000000" "01000000" "00" "00" "04" "00");
    EXPECT_EQ(bank1.mid(0x10800, 32), request);
    // The same bytes fit all three banks because bytes 28 and 29, which the board banks hold in
    // exchanged order, are both zero for this row.
    EXPECT_EQ(k64.left(32), request);
    EXPECT_EQ(esp.mid(0x10800, 32), request);
    // Objects: K64 at 0x8000 with base 0x88000, ESP32 at 0 with base 0x310000.
    EXPECT_EQ(Le32(k64, 0x8000 + 8), 0x88000u + 0x7FF0 + 1);
    EXPECT_EQ(Le32(esp, 8), 0x310000u + 0x7FF0 + 1);
    // The length 6 is given explicitly since the expected bytes begin with a zero, where a plain C
    // string would end.
    EXPECT_EQ(k64.mid(0x8000 + 0x7FF0, 6), QByteArray("\0AI_1\0", 6));
    const QByteArray k64Block = p.Read_Bin(QStringLiteral("bank1_K64.bin"));
    const QByteArray espBlock = p.Read_Bin(QStringLiteral("bank1_ESP32.bin"));
    // The addresses follow the exchanged order: requests at the K64 base 0x80000, objects 0x8000
    // bytes behind them. The ESP32 keeps the objects first.
    EXPECT_EQ(Le32(k64Block, 196), 0x80000u);
    EXPECT_EQ(Le32(k64Block, 248), 0x88000u);
    EXPECT_EQ(Le32(espBlock, 196), 0x320800u);
    EXPECT_EQ(Le32(espBlock, 248), 0x310000u);
    EXPECT_EQ(Le32(k64Block, 1388), 0u);
    EXPECT_EQ(Le32(k64Block, 72), 1u);
    // Counts are not doubled by the second object pass.
    EXPECT_EQ(Le32(espBlock, 312), 1u);
    EXPECT_EQ(uint8_t(k64Block[96]), 0x25);
    EXPECT_EQ(Le32(bank1.mid(0x18800, 2048), 72), 1u);
}

TEST(BinConfiguration, SlaveEditionsCarryNoRequests)
{
    for (int type : {2, 4}) {
        SCOPED_TRACE(type);
        TProject p(type);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
        // A request file of a master edition lying in the folder is not read.
        p.Write(QStringLiteral("ModbusM_SetAccess.xml"), QLatin1String(Typical_Requests));
        p.Write(QStringLiteral("ModbusTCPM_SetAccess.xml"), QLatin1String(Typical_Requests));
        Build_And_Save();
        const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
        // The whole request area, from 0x10800 up to the general block at 0x18800, stays zero, and
        // so does the request count at offset 72 of the block.
        EXPECT_EQ(bank1.mid(0x10800, 0x8000), QByteArray(0x8000, '\0'));
        EXPECT_EQ(Le32(bank1, 0x18800 + 72), 0u);
    }
}

TEST(BinConfiguration, BitStringObjectsReachBank1Only)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    p.Write(QStringLiteral("ModbusM_BACnet_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>"
                           "<row Data_Type=\"Bit String Value\" Eng_Unit=\"95\" Position=\"1\" Bit=\"0\" Length=\"2\" Mnemonic=\"BS\"/>"
                           "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>"));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    // Position 1 is the first field of the record, so a nonzero word here proves that the object
    // was written. The same record must be empty in both board banks.
    EXPECT_EQ(Le32(bank1, 0), 1u);
    EXPECT_EQ(Le32(bank1, 0x18800 + 640), 1u); // Num_BSV
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank2_K64.bin")).left(16), QByteArray(16, '\0'));
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank2_ESP32.bin")).left(16), QByteArray(16, '\0'));
}

TEST(BinConfiguration, ThirtyTwoCharacterNamesHalveTheRecords)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>"));
    p.Write(QStringLiteral("ModbusM_BACnet_SetAccess.xml"), QLatin1String(Typical_Objects));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    EXPECT_EQ(bank1.size(), 102520);
    // With this option the texts start after 1023 records, since 1023 * 16 = 0x3FF0, in place of
    // 2047 records and 0x7FF0. The bank keeps its size.
    EXPECT_EQ(Le32(bank1, 8), 0x4F800u + 0x3FF0 + 1);
    EXPECT_EQ(bank1.mid(0x3FF0, 6), QByteArray("\0AI_1\0", 6));
    EXPECT_EQ(Le32(p.Read_Bin(QStringLiteral("bank2_ESP32.bin")), 8), 0x310000u + 0x3FF0 + 1);

    // The option does not outlive its project: the next build starts cleared.
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit></Par_Gen>"));
    Build_And_Save();
    EXPECT_EQ(Le32(p.Read_Bin(QStringLiteral("bank1.bin")), 8), 0x4F800u + 0x7FF0 + 1);
}

TEST(BinConfiguration, TypesWithoutABuilderWriteNoFile)
{
    for (int type : {5, 10, 13, 14}) {
        SCOPED_TRACE(type);
        TProject p(type);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
        // A file already present reveals both a stray write and a deletion, which an empty folder
        // could not show.
        p.Write_Bin(QStringLiteral("bank1.bin"), QByteArray("kept"));
        EXPECT_NO_THROW(Build_And_Save());
        EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")), QByteArray("kept"));
    }
}

TEST(BinConfiguration, WriteFailureIsReportedAndLeavesTheEarlierBanks)
{
    TProject p(0);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    for (const char *name : Type0_Banks)
        p.Write_Bin(QLatin1String(name), QByteArray("earlier build"));
    // A folder where the third bank file belongs cannot be replaced by a file.
    QFile::remove(p.Bin(QStringLiteral("bank2_K64.bin")));
    ASSERT_TRUE(QDir().mkpath(p.Bin(QStringLiteral("bank2_K64.bin"))));
    // Building needs nothing from the bin folder, so this step must succeed; only the saving below
    // may fail.
    Create_Bin_Configuration();
    try {
        Save_Bin_Files();
        FAIL() << "the write went through";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("bank2_K64.bin"))) << e.what();
    }
    // bank1.bin and bank1_K64.bin come before the blocked file in bank order. Finding them
    // unchanged shows that a failure on a later bank does not leave a mixture of old and new ones.
    for (const char *name : {"bank1.bin", "bank1_K64.bin", "bank1_ESP32.bin", "bank2_ESP32.bin"})
        EXPECT_EQ(p.Read_Bin(QLatin1String(name)), QByteArray("earlier build")) << name;
    // Four files and the folder that took the place of the fifth.
    EXPECT_EQ(p.Bin_Entries().size(), 5); // no temporary file left behind
}

TEST(BinConfiguration, MissingBinFolderIsCreated)
{
    TProject p(4);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
    // Takes away the folder the project came with, so that Save_Bin_Files has to create it.
    ASSERT_TRUE(QDir(Project_Folder + QStringLiteral("/bin")).removeRecursively());
    Build_And_Save();
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")).size(), 102400);
}

TEST(BinConfiguration, MalformedProjectFileStopsTheBuild)
{
    for (const char *file : {"ParGen.xml", "ModbusM_BACnet_SetAccess.xml", "ModbusM_SetAccess.xml"}) {
        SCOPED_TRACE(file);
        TProject p(0);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><ModbusM_SERIAL>1</ModbusM_SERIAL></Par_Gen>"));
        Write_Typical(p);
        // BACnet_IP1 is never closed, so the text is not well-formed XML and fails in the parser,
        // whatever root the file should have. The other files stay valid, which lets the message
        // be checked for the right name.
        p.Write(QLatin1String(file), QStringLiteral("<Par_Gen><BACnet_IP1>10</Par_Gen>"));
        try {
            Create_Bin_Configuration();
            FAIL() << "the build went through";
        } catch (const EXmlError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(file))) << e.what();
        }
        EXPECT_TRUE(p.Bin_Entries().isEmpty());
    }
}
