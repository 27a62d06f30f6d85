// Image of the BACnet / CANopen edition: the six CANopen tables around the
// general parameter block, through Create_Bin_Configuration and
// Save_Bin_Files over hand-written project folders. The expected images are
// set field by field from the documented layout.

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "image/build/bin_configuration.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"

using image_test::Build_And_Save;
using image_test::Le32;
using image_test::Same_Bytes;
using image_test::TGolden;
using image_test::TProject;

namespace {

// Checks the single bank1.bin of the CANopen edition against images assembled field by field. A
// golden image starts from Reset_Tables and Block_Without_ParGen; a test then lays its own rows
// and parameters over that and closes the block last, so that the sum covers the final values. The
// remaining tests change one parameter at a time, or feed rows that must stop the build and leave
// the earlier bank alone. The size is 0x1F000 plus the 120 bytes of the BDT.
constexpr int Image_Size = 127096;
constexpr int CANopen_Block = 0x18800;

// File offset and row count of the six tables, in image order.
struct TTablePlace
{
    int Offset;
    int Rows;
};
// Rows are 32 bytes long and the tables adjoin: 512 rows take 0x4000 bytes, so the second server
// table starts at 0x14800 and ends at 0x18800, where the general block begins. The client and PDO
// tables fill 0x19000 to 0x1F000 in the same way.
constexpr TTablePlace SDO_Server_Read{0x10800, 512};
constexpr TTablePlace SDO_Server_Write{0x14800, 512};
constexpr TTablePlace SDO_Client_Read{0x19000, 256};
constexpr TTablePlace SDO_Client_Write{0x1B000, 256};
constexpr TTablePlace Receive_PDO{0x1D000, 128};
constexpr TTablePlace Transmit_PDO{0x1E000, 128};
constexpr TTablePlace Tables[6] = {SDO_Server_Read, SDO_Client_Read, SDO_Server_Write,
                                   SDO_Client_Write, Receive_PDO,   Transmit_PDO};

// Every row of every table in its reset state: the eight slots FFFF.
void Reset_Tables(TGolden &g)
{
    // The slots are 16-bit words at bytes 12 to 27 of each row; the rest of an unused row stays
    // zero. Rows in use are painted over this afterwards.
    for (const TTablePlace &t : Tables)
        for (int r = 0; r < t.Rows; ++r)
            for (int k = 0; k < 8; ++k)
                g.U16(t.Offset + 32 * r + 12 + 2 * k, 0xFFFF);
}

// The general block as it stands without ParGen.xml.
void Block_Without_ParGen(TGolden &g)
{
    const int b = CANopen_Block;
    g.U32(b + 0, 250000);
    g.U32(b + 12, 9600);
    g.U16(b + 16, 8);
    g.U32(b + 24, 1);
    g.U16(b + 52, 10000);
    g.U16(b + 64, 8);
    g.U8(b + 96, 0x24);
    g.U8(b + 99, 2);
    // Device addresses of the six tables, each 0x4F800 plus the file offset: 0x10800 gives 0x60000
    // and 0x1E000 gives 0x6D800. They have to follow any change to the offsets above. The BDT at
    // 0x1F000 gives 0x6E800 likewise.
    const uint32_t addresses[6] = {0x60000, 0x64000, 0x68800, 0x6A800, 0x6C800, 0x6D800};
    for (int t = 0; t < 6; ++t)
        g.U32(b + 264 + 4 * t, addresses[t]);
    g.U8(b + 333, 1);
    g.U8(b + 334, 1);
    g.U16(b + 336, 1);
    g.U32(b + 608, 0x6E800);
    g.U32(b + 616, 0xFFFFFFFF);
}

// One map row: COB-ID, index, sub-index, device, time, the eight slots, size, mode.
void Row(TGolden &g, int off, uint32_t cob, uint16_t index, uint8_t sub, uint8_t dev, uint32_t time,
         std::initializer_list<int> slotValues, uint8_t size, uint8_t mode)
{
    g.U32(off + 0, cob);
    g.U16(off + 4, index);
    g.U8(off + 6, sub);
    g.U8(off + 7, dev);
    g.U32(off + 8, time);
    int k = 0;
    // Give all eight values, zeros included. A shorter list would leave FFFF from Reset_Tables in
    // the remaining slots, and a longer one would run into the size byte at 28.
    for (int s : slotValues)
        g.U16(off + 12 + 2 * k++, uint32_t(s));
    g.U8(off + 28, size);
    g.U8(off + 29, mode);
}

TEST(CANopenImage, EmptyProjectHasResetTablesAndTheBlockDefaults)
{
    TProject p(converter::CANopen);
    Build_And_Save();
    EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank1.size(), Image_Size);

    TGolden g(Image_Size);
    // The reset rows and the block defaults are set before the sum is closed; only fields inside
    // the 2048-byte block count towards it.
    Reset_Tables(g);
    Block_Without_ParGen(g);
    g.Close_Block(CANopen_Block);
    EXPECT_TRUE(Same_Bytes(bank1, g.B));

    // Said once more in the plainest terms: every row of every table, P1..P8 = FFFF.
    for (const TTablePlace &t : Tables)
        for (int r = 0; r < t.Rows; ++r)
            ASSERT_EQ(bank1.mid(t.Offset + 32 * r + 12, 16), QByteArray(16, '\xFF')) << t.Offset << " row " << r;
    // The six row counts, one per table; they stay zero although the tables themselves are filled
    // with FFFF.
    for (int off = 204; off <= 224; off += 4)
        EXPECT_EQ(Le32(bank1, CANopen_Block + off), 0u);
}

const char *const CANopen_Typical_ParGen =
    "<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_NAME_STA>Open</BACnet_NAME_STA>"
    "<BACnet_DEV_IDE>55</BACnet_DEV_IDE><CANopen_BAUDRATE>4</CANopen_BAUDRATE><CANopen_Delay>25</CANopen_Delay>"
    "<CANopen_IDDev>5</CANopen_IDDev><CANopen_Set_Operational>1</CANopen_Set_Operational>"
    "<CANopen_Network_Start>0</CANopen_Network_Start><CANopen_SDO_TimeOut>3000</CANopen_SDO_TimeOut></Par_Gen>";

// The index is given once in hexadecimal with a dollar sign and once in decimal: $2000 is 0x2000
// and 8193 is 0x2001. The client file adds the 0x form.
const char *const Typical_SDO_Server =
    "<EtherNetIP_to_SDO_CANopen><SDO_Read>"
    "<row Index=\"$2000\" SubIndex=\"1\" NByte=\"3\" Address_B1=\"10\" Address_B2=\"11\"/>"
    "</SDO_Read><SDO_Write>"
    "<row Index=\"8193\" SubIndex=\"2\" NByte=\"4\" Address_B1=\"20\" Address_B2=\"21\" Address_B3=\"22\" Address_B4=\"23\"/>"
    "</SDO_Write></EtherNetIP_to_SDO_CANopen>";

// The read row names four addresses but has NByte 2, so the golden image takes only 30 and 31; 32
// and 33 must not appear.
const char *const Typical_SDO_Client =
    "<EtherNetIP_to_SDO_CANopen><SDO_Read>"
    "<row Index=\"0x6000\" SubIndex=\"1\" Device_ID=\"3\" Poll_Time=\"100\" NByte=\"2\" Address_B1=\"30\" Address_B2=\"31\" "
    "Address_B3=\"32\" Address_B4=\"33\"/>"
    "</SDO_Read><SDO_Write>"
    "<row Index=\"0x6200\" SubIndex=\"1\" Device_ID=\"3\" Poll_Time=\"0\" NByte=\"1\" Address_B1=\"40\" On_Change=\"Y\"/>"
    "</SDO_Write></EtherNetIP_to_SDO_CANopen>";

// The second transmit row has its COB-ID in hexadecimal and On_Change in lower case; both
// spellings have to be accepted.
const char *const Typical_PDO =
    "<EtherNetIP_to_SDO_CANopen><Receive_PDO>"
    "<row COB-ID=\"513\" TimeOut=\"1000\" Dimension=\"8\" Address_B1=\"50\" Address_B2=\"51\" Address_B3=\"52\" "
    "Address_B4=\"53\" Address_B5=\"54\" Address_B6=\"55\" Address_B7=\"56\" Address_B8=\"57\"/>"
    "</Receive_PDO><Transmit_PDO>"
    "<row COB-ID=\"385\" Send_Time=\"500\" Dimension=\"2\" Address_B1=\"60\" Address_B2=\"61\" On_Change=\"Y\"/>"
    "<row COB-ID=\"$182\" Send_Time=\"0\" Dimension=\"1\" Address_B1=\"62\" On_Change=\"y\"/>"
    "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>";

// Gives every one of the six tables at least one row with addresses of its own, so that rows
// landing in the wrong table are noticed.
void Write_CANopen_Typical(const TProject &p)
{
    p.Write(QStringLiteral("ParGen.xml"), QLatin1String(CANopen_Typical_ParGen));
    p.Write(QStringLiteral("CANopen_BACnet_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read><row Data_Type=\"Analog Value\" Eng_Unit=\"95\" "
                           "Position=\"20\" Bit=\"0\" Length=\"4\" Mnemonic=\"Speed\"/></BACnet_in_Read>"
                           "<BACnet_in_Write/></BACnet_to_Modbus>"));
    p.Write(QStringLiteral("BACnet_BDT.xml"),
            QStringLiteral("<BACnet_BDT><row Enable=\"Y\" IP_Address=\"192.168.1.10\" SubNet_Mask=\"255.255.255.0\" "
                           "Port=\"47808\" Mnemonic=\"peer\"/></BACnet_BDT>"));
    p.Write(QStringLiteral("SDO_Server_CANopen.xml"), QLatin1String(Typical_SDO_Server));
    p.Write(QStringLiteral("SDO_Client_CANopen.xml"), QLatin1String(Typical_SDO_Client));
    p.Write(QStringLiteral("PDO_CANopen.xml"), QLatin1String(Typical_PDO));
}

TEST(CANopenImage, TypicalProjectMatchesTheHandBuiltImage)
{
    TProject p(converter::CANopen);
    Write_CANopen_Typical(p);
    Build_And_Save();

    TGolden g(Image_Size);
    Reset_Tables(g);
    // One Analog Value object, texts after the 2047 records at 0x4F800 + 0x7FF0.
    g.U32(0, 20); g.U16(4, 95); g.U8(6, 4); g.U32(8, 0x4F800 + 0x7FF0 + 1); g.U16(12, 1);
    // The text area begins with a zero byte, so the first name is at 0x7FF1, matching the address
    // stored in the record above.
    g.Text(0x7FF0 + 1, "Speed");

    // SDO rows: P1..P4 zero, the value's bytes from P5; 3 bytes fill P5 and P6 only.
    Row(g, SDO_Server_Read.Offset, 0, 0x2000, 1, 0, 0, {0, 0, 0, 0, 10, 11, 0, 0}, 3, 0);
    Row(g, SDO_Server_Write.Offset, 0, 8193, 2, 0, 0, {0, 0, 0, 0, 20, 21, 22, 23}, 4, 1);
    Row(g, SDO_Client_Read.Offset, 0, 0x6000, 1, 3, 100, {0, 0, 0, 0, 30, 31, 0, 0}, 2, 0);
    // The last value is 3 for this write row with On_Change set, against 1 for the server write
    // row, which has no such attribute; read rows have 0.
    Row(g, SDO_Client_Write.Offset, 0, 0x6200, 1, 3, 0, {0, 0, 0, 0, 40, 0, 0, 0}, 1, 3);
    Row(g, Receive_PDO.Offset, 513, 0, 0, 0, 1000, {50, 51, 52, 53, 54, 55, 56, 57}, 8, 0);
    // Both transmit rows have On_Change set. Send_Time 500 gives mode 3 here, while Send_Time 0
    // gives mode 1 in the next row.
    Row(g, Transmit_PDO.Offset, 385, 0, 0, 0, 500, {60, 61, 0, 0, 0, 0, 0, 0}, 2, 3);
    Row(g, Transmit_PDO.Offset + 32, 0x182, 0, 0, 0, 0, {62, 0, 0, 0, 0, 0, 0, 0}, 1, 1);

    const int b = CANopen_Block;
    // Sets the fields common to both cases first; the lines below replace or add what ParGen.xml
    // and the tables change, so this call cannot move down.
    Block_Without_ParGen(g);
    g.U32(b + 0, 125000);
    // The typical ParGen.xml names no IP fields, nor a port. The values here and at 104 are what a
    // present file without them gives, while without any file they remain zero.
    g.Bytes(b + 40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255});
    g.Text(b + 80, "Open");
    g.U16(b + 104, 47808);
    g.U32(b + 168, 55);
    g.U32(b + 172, 3000);
    // The row counts at 204 to 224; only the transmit list, at 224, has two rows.
    g.U32(b + 204, 1);
    g.U32(b + 208, 1);
    g.U32(b + 212, 1);
    g.U32(b + 216, 1);
    g.U32(b + 220, 1);
    g.U32(b + 224, 2);
    g.U32(b + 228, 5);
    // Network_Start is 0 and Set_Operational is 1, which gives 1. With both switched on the field
    // becomes 2, as a case of the ParGenFields test shows.
    g.U32(b + 232, 1);
    g.U32(b + 300, 1);    // ANALOG VALUE
    // CANopen_Delay is given in seconds and stored in milliseconds: 25 becomes 25000. The SDO
    // timeout at 172 is stored unchanged.
    g.U32(b + 324, 25000);
    g.U32(b + 604, 1);    // BBMD
    g.Close_Block(b);
    g.Bytes(0x1F000, {0x01, 0x00, 0xC0, 0xBA, 0x0A, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF});

    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

TEST(CANopenImage, ParGenFields)
{
    struct Case
    {
        const char *body;
        int offset;
        uint32_t value;
    };
    // Each case holds the elements put into ParGen.xml, an offset within the block and the value
    // expected there. The empty bodies show the defaults of a file that exists: the baud rate at 0
    // is then 1000000, not the 250000 of a project without the file. With BACnet_Type 1 the BBMD
    // and FDR switches and the port have no effect and their fields are 0, whereas under type 0
    // FDR gives 2.
    const Case cases[] = {
        {"<CANopen_BAUDRATE>0</CANopen_BAUDRATE>", 0, 10000},
        {"<CANopen_BAUDRATE>7</CANopen_BAUDRATE>", 0, 800000},
        {"<CANopen_BAUDRATE>9</CANopen_BAUDRATE>", 0, 1000000},
        {"", 0, 1000000},
        {"", 324, 10000},
        {"", 172, 10000},
        {"", 228, 1},
        {"<CANopen_Network_Start>1</CANopen_Network_Start><CANopen_Set_Operational>true</CANopen_Set_Operational>", 232, 2},
        {"<BACnet_Type>1</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>1</BACnet_EN_FDR>", 604, 0},
        {"<BACnet_Type>1</BACnet_Type><BACnet_PORT>1234</BACnet_PORT>", 104, 0},
        {"<BACnet_Type>1</BACnet_Type><BACnet_Ser_DEV_IDE>321</BACnet_Ser_DEV_IDE>", 328, 321},
        {"<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>2</BACnet_Ser_Baudrate>", 12, 38400},
        {"<BACnet_Type>1</BACnet_Type><BACnet_Ser_Parity>1</BACnet_Ser_Parity>", 18, 2},
        {"<BACnet_Type>0</BACnet_Type><BACnet_EN_FDR>1</BACnet_EN_FDR>", 604, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        TProject p(converter::CANopen);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen>%1</Par_Gen>").arg(QLatin1String(c.body)));
        Build_And_Save();
        const QByteArray block = p.Read_Bin(QStringLiteral("bank1.bin")).mid(CANopen_Block, 2048);
        // Offsets 18 and 104 are 16-bit fields, so just two bytes are joined; a 32-bit read would
        // take in the neighbouring field too.
        const uint32_t value = c.offset == 18 ? uint8_t(block[18]) | uint8_t(block[19]) << 8
                               : c.offset == 104 ? uint8_t(block[104]) | uint8_t(block[105]) << 8
                                                 : Le32(block, c.offset);
        EXPECT_EQ(value, c.value);
    }
}

TEST(CANopenImage, WithoutBbmdTheBdtIsTheResetTable)
{
    TProject p(converter::CANopen);
    Write_CANopen_Typical(p);
    // Only the switch is turned off. The BDT file with its enabled row is still in the folder, so
    // the zero table shows that the switch decides, not the file.
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_EN_BBMD>0</BACnet_EN_BBMD></Par_Gen>"));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank1.size(), Image_Size);
    EXPECT_EQ(bank1.mid(0x1F000), QByteArray(120, '\0'));
    EXPECT_EQ(Le32(bank1, CANopen_Block + 608), 0x6E800u);
}

TEST(CANopenImage, BadRowsStopTheBuildAndWriteNothing)
{
    struct Case
    {
        const char *file;
        QString xml;
        QString message; // empty: only the kind of error is checked
    };
    QString pdos;
    // 129 rows, one more than the 128 a PDO table holds.
    for (int i = 0; i < 129; ++i)
        pdos += QStringLiteral("<row COB-ID=\"%1\" TimeOut=\"0\" Dimension=\"1\" Address_B1=\"%1\"/>").arg(i);
    // The limits come from the field widths: 255 for a sub-index, 65535 for a slot, 4294967295 for
    // a COB-ID. The delay is limited to 4294967 seconds because a larger number times 1000 no
    // longer fits 32 bits. Rows are counted from 1 in the messages, so the bad address in the
    // second transmit row is reported as row 2.
    const Case cases[] = {
        // Two bytes need the second slot.
        {"SDO_Server_CANopen.xml",
         QStringLiteral("<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index=\"1\" SubIndex=\"1\" NByte=\"2\" Address_B1=\"1\"/></SDO_Read></EtherNetIP_to_SDO_CANopen>"), QString()},
        {"SDO_Client_CANopen.xml",
         QStringLiteral("<EtherNetIP_to_SDO_CANopen><SDO_Write><row Index=\"1\" SubIndex=\"1\" Device_ID=\"2\" Poll_Time=\"x\" NByte=\"1\" "
                        "Address_B1=\"1\"/></SDO_Write></EtherNetIP_to_SDO_CANopen>"),
         QStringLiteral("'x' is not a valid integer value")},
        {"PDO_CANopen.xml",
         QStringLiteral("<EtherNetIP_to_SDO_CANopen><Receive_PDO/><Transmit_PDO><row COB-ID=\"1\" Send_Time=\"0\" Dimension=\"1\" "
                        "Address_B1=\"1\"/><row COB-ID=\"2\" Send_Time=\"0\" Dimension=\"1\" Address_B1=\"70000\"/>"
                        "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>"),
         QStringLiteral("PDO_CANopen.xml, row 2 of Transmit_PDO: Address_B1 = 70000 does not fit its field in the "
                        "configuration image (0 to 65535).")},
        {"SDO_Server_CANopen.xml",
         QStringLiteral("<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index=\"1\" SubIndex=\"256\" NByte=\"1\" Address_B1=\"1\"/></SDO_Read></EtherNetIP_to_SDO_CANopen>"),
         QStringLiteral("SDO_Server_CANopen.xml, row 1 of SDO_Read: SubIndex = 256 does not fit its field in the "
                        "configuration image (0 to 255).")},
        {"PDO_CANopen.xml", QStringLiteral("<EtherNetIP_to_SDO_CANopen><Receive_PDO>%1</Receive_PDO></EtherNetIP_to_SDO_CANopen>").arg(pdos),
         QStringLiteral("PDO_CANopen.xml: the list Receive_PDO holds more rows than the configuration image can carry (128).")},
        {"PDO_CANopen.xml",
         QStringLiteral("<EtherNetIP_to_SDO_CANopen><Receive_PDO><row COB-ID=\"-1\" TimeOut=\"0\" Dimension=\"1\" Address_B1=\"1\"/></Receive_PDO></EtherNetIP_to_SDO_CANopen>"),
         QStringLiteral("PDO_CANopen.xml, row 1 of Receive_PDO: COB-ID = -1 does not fit its field in the configuration "
                        "image (0 to 4294967295).")},
        // Seconds the field cannot hold in milliseconds (the dialog refuses them too).
        {"ParGen.xml",
         QStringLiteral("<Par_Gen><CANopen_Network_Start>1</CANopen_Network_Start><CANopen_Delay>5000000</CANopen_Delay>"
                        "</Par_Gen>"),
         QStringLiteral("ParGen.xml: CANopen_Delay = 5000000 does not fit its field in the configuration image "
                        "(0 to 4294967).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TProject p(converter::CANopen);
        p.Write_Bin(QStringLiteral("bank1.bin"), QByteArray("earlier"));
        p.Write(QLatin1String(c.file), c.xml);
        try {
            Create_Bin_Configuration();
            FAIL() << "the build went through";
        } catch (const Exception &e) {
            // The cases fail with different kinds of error, so the common base is caught and the
            // text tells them apart. With an empty message it is enough that the build was
            // stopped.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        // After a failed build there is nothing to save, so saving must throw as well and leave
        // the earlier bank1.bin in place.
        EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")), QByteArray("earlier"));
        EXPECT_EQ(p.Bin_Entries().size(), 1);
    }
}

TEST(CANopenImage, MissingListsAreEmptyTables)
{
    TProject p(converter::CANopen);
    // Only the transmit list is present. The other lists and files are absent, which must give
    // empty tables and not an error.
    p.Write(QStringLiteral("PDO_CANopen.xml"),
            QStringLiteral("<EtherNetIP_to_SDO_CANopen><Transmit_PDO><row COB-ID=\"7\" Send_Time=\"1\" Dimension=\"0\" Address_B1=\"9\"/>"
                           "</Transmit_PDO></EtherNetIP_to_SDO_CANopen>"));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    EXPECT_EQ(Le32(bank1, CANopen_Block + 220), 0u);
    EXPECT_EQ(Le32(bank1, CANopen_Block + 224), 1u);
    // Dimension 0 still maps the first byte; the other slots are 0.
    EXPECT_EQ(bank1.mid(Transmit_PDO.Offset + 12, 16), QByteArray::fromHex("0900" "0000" "0000" "0000" "0000" "0000" "0000" "0000"));
    // The row after the last one in use is still in its reset state, so the zeros of the unused
    // slots belong to the first row alone.
    EXPECT_EQ(bank1.mid(Transmit_PDO.Offset + 32 + 12, 16), QByteArray(16, '\xFF'));
}

} // namespace
