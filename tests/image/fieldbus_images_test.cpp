// Images of the field-bus editions through "Update Device"
// (Create_Bin_Configuration + Save_Bin_Files) over project folders written by
// hand. The expected banks are set field by field from the documented layouts.

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "image/build/bin_configuration.h"
#include "image/fieldbus/knx_image.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"

using image_test::Build_And_Save;
using image_test::Le32;
using image_test::Same_Bytes;
using image_test::TGolden;
using image_test::TProject;

namespace {

// Checks the configuration image that each field-bus edition produces, by building small XML
// projects and comparing the saved bank1.bin with bytes worked out by hand. A test makes a
// TProject for an edition, writes its XML files, runs the build and reads the bank back. The
// larger tests fill a TGolden, starting from shared block defaults and then overwriting what the
// project changes, and close the block last because its final word is a sum. Table-driven tests
// look at single fields instead, mostly to pin down what missing, unreadable or oversized input
// gives. One test bypasses the build and calls the KNX address conversion directly.
uint16_t Le16(const QByteArray &b, int off)
{
    // The casts to uint8_t are needed because QByteArray yields char, which may be signed: a byte
    // such as 0xC8 would otherwise widen to a negative number and set the whole high byte. The low
    // byte comes first, so C8 11 reads as 0x11C8.
    return uint16_t(uint8_t(b[off]) | uint8_t(b[off + 1]) << 8);
}

// The general parameter block as Default_Par_Gen leaves it, for an edition
// whose own Modbus slave address defaults to 1.
void General_Block_Defaults(TGolden &g, int b)
{
    // Offset 0 is the bus bit rate, the same word the CAN and J1939 bit-rate tests read. Callers
    // set their own values after this helper, so a later write to the same offset, such as 90909
    // for CAN, must replace the default.
    g.U32(b + 0, 250000);
    g.U32(b + 12, 9600);
    g.U16(b + 16, 8);
    g.U32(b + 24, 1);
    g.U16(b + 52, 10000);
    g.U16(b + 64, 8);
    g.U8(b + 333, 1);
    g.U8(b + 334, 1);
    g.U16(b + 336, 1);
    g.U32(b + 616, 0xFFFFFFFF); // slaves-present position: not used
}

// The KNX/DMX/DeviceNet block as its defaults leave it.
void KNX_Block_Defaults(TGolden &g, int b)
{
    // Callers pass 67584 for KNX and DMX but 100352 for DeviceNet: the field layout is shared, the
    // place in the bank is not.
    g.U32(b + 0, 125000);
    g.U32(b + 12, 9600);
    g.U16(b + 16, 8);
    g.Bytes(b + 40, {192, 168, 0, 10, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 52, 10000);
    g.U16(b + 54, 10001);
    g.U16(b + 56, 10001);
    g.U32(b + 60, 9600);
    g.U16(b + 64, 8);
    for (int i = 436; i < 444; ++i)
        g.U8(b + i, 8);
    g.U16(b + 460, 3671);
}

// One analog input "T1" at position 4 (unit 62, 4 bytes), read row 1.
const char *const One_AI_Objects =
    "<BACnet_to_Modbus><BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"4\" Bit=\"0\" Length=\"4\" Mnemonic=\"T1\" Swap=\"N\"/>"
    "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>";

// Sets the single 16-byte object record that One_AI_Objects leads to, together with its name. The
// base argument is the device address of bank offset 0, which differs by edition: 0x4F800 where
// the block lies at 100352, 0x57800 for KNX.
void One_AI_At(TGolden &g, uint32_t base)
{
    g.U32(0, 4);
    g.U16(4, 62);
    g.U8(6, 4);
    // The record stores a device address, not a bank offset. Names start one byte past 2047 * 16 =
    // 32752, so with base 0x4F800 the pointer is 0x4F800 + 0x7FF1 = 0x577F1. The byte at 32752
    // stays zero and serves records that have no name.
    g.U32(8, base + 2047 * 16 + 1);
    g.U16(12, 1);
    g.Text(2047 * 16 + 1, "T1");
}

// ---- CAN ------------------------------------------------------------------

const char *const CAN_ParGen =
    "<Par_Gen><BACnet_Type>0</BACnet_Type>"
    "<BACnet_IP1>10</BACnet_IP1><BACnet_IP2>0</BACnet_IP2><BACnet_IP3>0</BACnet_IP3><BACnet_IP4>7</BACnet_IP4>"
    "<BACnet_EN_GAT>0</BACnet_EN_GAT><BACnet_PORT>47809</BACnet_PORT><BACnet_NAME_STA>CanGw</BACnet_NAME_STA>"
    "<BACnet_DEV_IDE>77</BACnet_DEV_IDE><BACnet_EN_BBMD>0</BACnet_EN_BBMD><CAN_BAUDRATE>10</CAN_BAUDRATE></Par_Gen>";

// Both rows carry the same number, once in hex and once in decimal (0x123 = 291), so their stored
// identifiers differ only by the 29-bit mark, 0x123 against 0x80000123.
const char *const CAN_Rec_Frames =
    "<PROFINET_to_Receive_CAN><Receive_Frames>"
    "<row Cob_Id=\"0x123\" Type=\"2.0A (11 bits)\" Dimension=\"3\" TimeOut=\"1000\" Mnemonic=\"a\"/>"
    "<row Cob_Id=\"291\" Type=\"2.0B (29 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"b\"/>"
    "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.201-->";

// Row 1 belongs to a frame with Dimension 3, so B4 to B8 must be dropped although they hold 7, and
// the 65535 in B2 stays unmapped. Row 3 has no receive frame; its ones must not leak into entry 2,
// which belongs to the first send frame.
const char *const CAN_Rec_Info =
    "<Receive_Frames_Info>"
    "<row B1=\"10\" B2=\"65535\" B3=\"12\" B4=\"7\" B5=\"7\" B6=\"7\" B7=\"7\" B8=\"7\"/>"
    "<row B1=\"20\" B2=\"21\" B3=\"22\" B4=\"23\" B5=\"24\" B6=\"25\" B7=\"26\" B8=\"27\"/>"
    "<row B1=\"1\" B2=\"1\" B3=\"1\" B4=\"1\" B5=\"1\" B6=\"1\" B7=\"1\" B8=\"1\"/>"
    "</Receive_Frames_Info><!--SW_VERSION = 1.201-->";

// The rows cover three spellings and three send types. The $ prefix is read as hex like 0x. The
// lower-case "2.0b" is not taken as 29 bits, so that identifier gets no top bit. "On Data Change"
// drops its 500 ms period, while "On Timer" and the empty type keep theirs.
const char *const CAN_Send_Frames =
    "<PROFINET_to_Send_CAN><Send_Frames>"
    "<row Cob_Id=\"$7FF\" Type=\"2.0A (11 bits)\" Dimension=\"2\" Send_Type=\"On Data Change\" Timer_Send=\"500\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"0x1FFFFFFF\" Type=\"2.0b (29 bits)\" Dimension=\"1\" Send_Type=\"On Timer\" Timer_Send=\"500\" Mnemonic=\"\"/>"
    "<row Cob_Id=\"5\" Type=\"2.0B (29 bits)\" Dimension=\"4\" Send_Type=\"\" Timer_Send=\"250\" Mnemonic=\"\"/>"
    "</Send_Frames></PROFINET_to_Send_CAN>";

// Two rows for three send frames: the third keeps every byte unmapped.
const char *const CAN_Send_Info =
    "<Send_Frames_Info>"
    "<row B1=\"100\" B2=\"101\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
    "<row B1=\"200\" B2=\"65535\" B3=\"65535\" B4=\"65535\" B5=\"65535\" B6=\"65535\" B7=\"65535\" B8=\"65535\"/>"
    "</Send_Frames_Info>";

// Must run before Build_And_Save, which reads these files from the project folder. CAN_Golden
// describes exactly this set, so a change to one of the strings has to be carried over there.
void Write_CAN_Project(const TProject &p)
{
    p.Write(QStringLiteral("ParGen.xml"), QLatin1String(CAN_ParGen));
    p.Write(QStringLiteral("CAN_BACnet_SetAccess.xml"), QLatin1String(One_AI_Objects));
    p.Write(QStringLiteral("CAN_Rec_Frames.xml"), QLatin1String(CAN_Rec_Frames));
    p.Write(QStringLiteral("CAN_Rec_Info.xml"), QLatin1String(CAN_Rec_Info));
    p.Write(QStringLiteral("CAN_Send_Frames.xml"), QLatin1String(CAN_Send_Frames));
    p.Write(QStringLiteral("CAN_Send_Info.xml"), QLatin1String(CAN_Send_Info));
}

// Sets one 32-byte frame entry. Receive and send frames share one table, the send frames following
// directly after the receive frames, so index 2 is the first send frame here. Byte 13 tells them
// apart: 0 for receive, 1 for send.
void CAN_Entry(TGolden &g, int index, uint32_t ident, uint32_t timer, uint32_t timeout, int send, int len,
               std::initializer_list<int> positions)
{
    // Index 3 gives 67584 + 96 = 67680. The table has 1024 entries, so it ends at 67584 + 32768 =
    // 100352, exactly where the parameter block begins.
    const int o = 67584 + 32 * index;
    g.U32(o + 0, ident);
    g.U32(o + 4, timer);
    g.U32(o + 8, timeout);
    g.U8(o + 13, send);
    g.U8(o + 14, len);
    // Counts the 16-bit position slots from offset 16. Eight slots fill the entry up to byte 31; a
    // longer list would run into the next entry.
    int k = 0;
    for (int pos : positions)
        g.U16(o + 16 + 2 * k++, uint32_t(pos));
}

// Builds the whole expected bank for Write_CAN_Project: object records from 0, frame table from
// 67584, parameter block from 100352 and the BDT section from 102400. The cleared pattern has to
// go in before the five entries, which overwrite part of it.
QByteArray CAN_Golden()
{
    // 102400 bytes up to the end of the block plus 120 for the BDT section, which is present even
    // though BBMD is off.
    TGolden g(102520);
    One_AI_At(g, 0x4F800);
    // Every entry starts cleared: 16 zero bytes, then eight unmapped positions.
    for (int i = 0; i < 1024; ++i)
        for (int k = 0; k < 8; ++k)
            g.U16(67584 + 32 * i + 16 + 2 * k, 0xFFFF);
    const int X = 0xFFFF;
    CAN_Entry(g, 0, 0x123, 0, 1000, 0, 3, {10, X, 12, X, X, X, X, X});
    CAN_Entry(g, 1, 0x80000123, 0, 0, 0, 8, {20, 21, 22, 23, 24, 25, 26, 27});
    // Index 2 follows the two receive frames. The period is 0 although the row says 500, because
    // the frame is sent on data change.
    CAN_Entry(g, 2, 0x7FF, 0, 0, 1, 2, {100, 101, X, X, X, X, X, X});
    CAN_Entry(g, 3, 0x1FFFFFFF, 500, 0, 1, 1, {200, X, X, X, X, X, X, X});
    // Bit 31 is set on 5 for the 29-bit type. The length is 4 but no position is mapped, since the
    // info file ends one row earlier.
    CAN_Entry(g, 4, 0x80000005, 250, 0, 1, 4, {X, X, X, X, X, X, X, X});

    const int b = 100352;
    General_Block_Defaults(g, b);
    // Dialog index 10 stands for 90909, the pair that BitRateByDialogIndex checks as well.
    g.U32(b + 0, 90909);
    g.Bytes(b + 40, {10, 0, 0, 7, 255, 255, 255, 0, 255, 255, 255, 255});
    g.Text(b + 80, "CanGw");
    g.U8(b + 96, 0x24);
    g.U8(b + 99, 1);
    g.U16(b + 104, 47809);
    // Two receive and three send frames counted together. A reader of the table needs this number,
    // because unused entries are filled with the cleared pattern rather than left out.
    g.U32(b + 112, 5);
    g.U32(b + 132, 1); // one analog input
    g.U32(b + 168, 77);
    // Device address of the frame table: 0x4F800 + 67584 = 0x60000. The BDT address below follows
    // the same rule, 0x4F800 + 102400 = 0x68800, and is written whether or not BBMD is on.
    g.U32(b + 240, 0x60000);
    g.U32(b + 608, 0x68800);
    // Has to come after the last field of the block, because the word at block offset 2044 is the
    // sum of the 2044 bytes before it.
    g.Close_Block(b);
    // The BDT stays zero: BBMD is off.
    return g.B;
}

TEST(CANImage, TwoReceiveAndThreeSendFramesMatchTheHandBuiltBank)
{
    TProject p(converter::CAN);
    Write_CAN_Project(p);
    Build_And_Save();
    EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), CAN_Golden()));
}

// With no project files at all the bank still has its full size, a cleared frame table and valid
// section addresses. The fields that would come from ParGen.xml keep the defaults of the block.
TEST(CANImage, EmptyProjectGivesClearedTableAndBdtAddress)
{
    TProject p(converter::CAN);
    Build_And_Save();
    const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank.size(), 102520);
    // The last four bytes of entry 1023, which are its positions 7 and 8 and end right before the
    // block at 100352. This shows that the clearing reaches the end of the table.
    EXPECT_EQ(Le32(bank, 67584 + 32 * 1023 + 28), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(bank, 100352 + 112), 0u);             // no frames
    EXPECT_EQ(Le32(bank, 100352 + 0), 250000u);          // no ParGen.xml: the record's default
    EXPECT_EQ(Le32(bank, 100352 + 240), 0x60000u);
    EXPECT_EQ(Le32(bank, 100352 + 608), 0x68800u);
    EXPECT_EQ(bank.mid(102400), QByteArray(120, '\0'));
}

// A ParGen.xml without a usable CAN_BAUDRATE gives 1000000, both for a missing element and for
// text that is not a number. That is not the 250000 found when the whole file is missing, as the
// empty-project test shows.
TEST(CANImage, BitRateByDialogIndex)
{
    const struct
    {
        const char *element;
        uint32_t bitRate;
    } cases[] = {{"<CAN_BAUDRATE>0</CAN_BAUDRATE>", 10000},  {"<CAN_BAUDRATE>3</CAN_BAUDRATE>", 62500},
                 {"<CAN_BAUDRATE>10</CAN_BAUDRATE>", 90909}, {"<CAN_BAUDRATE>11</CAN_BAUDRATE>", 1000000},
                 {"<CAN_BAUDRATE>x</CAN_BAUDRATE>", 1000000}, {"", 1000000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        TProject p(converter::CAN);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen>%1</Par_Gen>").arg(QLatin1String(c.element)));
        Build_And_Save();
        const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
        EXPECT_EQ(Le32(bank, 100352), c.bitRate);
        // Without BACnet_EN_GAT the gateway is closed; the address keeps its default.
        EXPECT_EQ(bank.mid(100352 + 40, 12), QByteArray("\xC0\xA8\x00\x05\xFF\xFF\xFF\x00\xFF\xFF\xFF\xFF", 12));
    }
}

// The info file is deliberately malformed XML, so reading it would make the build fail. Getting
// through to a frame count of 0 proves that it is left alone when CAN_Rec_Frames.xml does not
// exist.
TEST(CANImage, InfoFileIsNotReadWithoutItsFrameFile)
{
    TProject p(converter::CAN);
    p.Write(QStringLiteral("CAN_Rec_Info.xml"), QStringLiteral("<not closed"));
    Build_And_Save();
    EXPECT_EQ(Le32(p.Read_Bin(QStringLiteral("bank1.bin")), 100352 + 112), 0u);
}

// ---- Bad rows stop the build, for every table family; nothing is written --

struct TBadCase
{
    // One of the converter edition numbers; it decides which project files the build looks for, so
    // File must be a name that this edition reads.
    int Type;
    const char *File;
    const char *Xml;
    const char *Message; // part of the error message; "" for the conversion errors
};

// Rows are counted from 1 in the messages. Two cases check a computed value instead of the text in
// the file. In the J1939 case the field is the running data offset: row 2 starts at 40000, which
// fits, and row 3 would start at 40000 + 40000 = 80000, which does not fit 16 bits. In the KNX_OEM
// case the position becomes a bit number, 9000 * 8 + 3 = 72003. The ParGen.xml messages name the
// element instead of a row.
const TBadCase Bad_Cases[] = {
    {converter::CAN, "CAN_Rec_Frames.xml",
     "<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"1\" Type=\"2.0A (11 bits)\" Dimension=\"2\"/></Receive_Frames></PROFINET_to_Receive_CAN>",
     "CAN_Rec_Frames.xml, row 1, TimeOut is missing"},
    {converter::CAN, "CAN_Rec_Frames.xml",
     "<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"1\" Type=\"\" Dimension=\"2\" TimeOut=\"-5\"/></Receive_Frames></PROFINET_to_Receive_CAN>",
     "CAN_Rec_Frames.xml, row 1, TimeOut: -5 does not fit its field (0 to 2147483647)"},
    {converter::CAN, "CAN_Rec_Frames.xml",
     "<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"abc\" Type=\"\" Dimension=\"2\" TimeOut=\"5\"/></Receive_Frames></PROFINET_to_Receive_CAN>",
     "'abc' is not a valid integer value (CAN_Rec_Frames.xml, row 1, Cob_Id)"},
    {converter::CAN, "CAN_Rec_Frames.xml", "<PROFINET_to_Receive_CAN><Frames/></PROFINET_to_Receive_CAN>", "CAN_Rec_Frames.xml has no section Receive_Frames"},
    {converter::J1939, "J1939_Rec_Frames.xml", "<Receive_J1939><row DP=\"0\" PGN=\"65226\" SA=\"300\"/></Receive_J1939>",
     "J1939_Rec_Frames.xml, row 1, SA: 300 does not fit its field (0 to 255)"},
    {converter::J1939, "J1939_Send_Frames.xml",
     "<Transmit_J1939><row Priority=\"8\" DP=\"0\" PGN=\"1\" SA=\"1\"/></Transmit_J1939>",
     "J1939_Send_Frames.xml, row 1, Priority: 8 does not fit its field (0 to 7)"},
    {converter::J1939, "J1939_Rec_Frames.xml",
     "<Receive_J1939><row TP_NByte=\"40000\"/><row TP_NByte=\"40000\"/><row TP_NByte=\"1\"/></Receive_J1939>",
     "J1939_Rec_Frames.xml, row 3, TP_NByte: 80000 does not fit its field (0 to 65535)"},
    {converter::KNX, "KNX_SetAccess.xml", "<BACnet_to_KNX><KNX_in_Read/></BACnet_to_KNX>",
     "KNX_SetAccess.xml has no section KNX_in_Write"},
    {converter::KNX, "KNX_SetAccess.xml",
     "<BACnet_to_KNX><KNX_in_Write><row Enable=\"Y\" APCI=\"Write\" Priority=\"Low\"/></KNX_in_Write></BACnet_to_KNX>",
     "KNX_SetAccess.xml, row 1, Extended is missing"},
    {converter::KNX_OEM, "KNX_SetAccess.xml",
     "<BACnet_to_KNX><KNX_in_Write><row Source_Address=\"1.1.5\" Destination_Address=\"1/2/3\" APCI=\"Write\" "
     "Priority=\"Low\" Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"N\" On_Timer=\"N\" "
     "Position=\"9000\" Bit_Mode=\"3\" Length=\"1\" TimeOut=\"0\"/></KNX_in_Write></BACnet_to_KNX>",
     "KNX_SetAccess.xml, row 1, Position (as a bit number): 72003 does not fit its field (0 to 65535)"},
    {converter::PROFIBUS_Slave, "ParGen.xml", "<Par_Gen><BACnet_IP2>300</BACnet_IP2></Par_Gen>",
     "ParGen.xml: BACnet_IP2 = 300 does not fit its field in the configuration image (0 to 255)."},
    {converter::DMX, "ParGen.xml", "<Par_Gen><DMX_Num_Channels>70000</DMX_Num_Channels></Par_Gen>",
     "ParGen.xml: DMX_Num_Channels = 70000 does not fit its field in the configuration image (0 to 65535)."},
    {converter::DeviceNet_Slave, "ParGen.xml", "<Par_Gen><BACnet_Type>1</BACnet_Type><BACnet_Ser_ID>256</BACnet_Ser_ID></Par_Gen>",
     "ParGen.xml: BACnet_Ser_ID = 256 does not fit its field in the configuration image (0 to 255)."},
    {converter::EtherNetIP, "ParGen.xml", "<Par_Gen><EtherNetIP_NB_IN>-1</EtherNetIP_NB_IN></Par_Gen>",
     "ParGen.xml: EtherNetIP_NB_IN = -1 does not fit its field in the configuration image (0 to 4294967295)."},
};

// A refused build must leave the output folder as it was. Each case therefore starts with a
// bank1.bin already in place and checks that neither its content nor the list of files changes.
TEST(FieldbusImages, BadValueStopsTheBuildNamingFileRowAndFieldAndWritesNothing)
{
    for (const TBadCase &c : Bad_Cases) {
        SCOPED_TRACE(c.Message);
        TProject p(c.Type);
        p.Write_Bin(QStringLiteral("bank1.bin"), QByteArray("earlier build"));
        p.Write(QLatin1String(c.File), QLatin1String(c.Xml));
        // Caught as the base class Exception, because the table mixes range and structure errors
        // with text that does not convert to a number. Only the message tells the cases apart.
        try {
            Create_Bin_Configuration();
            ADD_FAILURE() << "the build went through";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
        }
        // Saving after a failed Create_Bin_Configuration has to fail too. Otherwise a caller that
        // ignored the first error could write a half-filled image over the earlier one.
        EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
        EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")), QByteArray("earlier build"));
    }
}

// The limit of 1024 entries applies to receive and send frames together. Each file has 513 rows
// and would fit alone; only the sum of 1026 is too many.
TEST(CANImage, MoreFramesThanTheTableHoldsStopTheBuild)
{
    TProject p(converter::CAN);
    QString rows;
    for (int i = 0; i < 513; ++i)
        rows += QStringLiteral("<row Cob_Id=\"%1\" Type=\"2.0A (11 bits)\" Dimension=\"1\" TimeOut=\"0\"/>").arg(i);
    p.Write(QStringLiteral("CAN_Rec_Frames.xml"), QStringLiteral("<PROFINET_to_Receive_CAN><Receive_Frames>%1</Receive_Frames></PROFINET_to_Receive_CAN>").arg(rows));
    // QString::replace changes rows in place, so the receive file must be written first. Each
    // TimeOut="0" turns into an empty Send_Type and Timer_Send="0", which makes the same rows
    // valid send frames.
    p.Write(QStringLiteral("CAN_Send_Frames.xml"),
            QStringLiteral("<PROFINET_to_Send_CAN><Send_Frames>%1</Send_Frames></PROFINET_to_Send_CAN>").arg(rows.replace(QStringLiteral("TimeOut"), QStringLiteral("Send_Type=\"\" Timer_Send"))));
    EXPECT_THROW(Create_Bin_Configuration(), EImageBuildError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());
}

// ---- PROFINET, PROFIBUS, EtherNet/IP --------------------------------------

TEST(IOBlockImages, ProfibusCountsChangePlacesInTheHandBuiltBank)
{
    // The two counts are different on purpose of the check: with equal numbers a build that failed
    // to exchange them would still match. BBMD is switched on in the project, yet the expected
    // bank has no BDT section.
    TProject p(converter::PROFIBUS_Slave);
    p.Write(QStringLiteral("ParGen.xml"),
            QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_GAT>1</BACnet_EN_GAT>"
                           "<BACnet_EN_BBMD>1</BACnet_EN_BBMD><PROFIBUS_SLAVE_ID_DEV>12</PROFIBUS_SLAVE_ID_DEV>"
                           "<PROFIBUS_SLAVE_NB_IN>100</PROFIBUS_SLAVE_NB_IN><PROFIBUS_SLAVE_NB_OUT>20</PROFIBUS_SLAVE_NB_OUT>"
                           "</Par_Gen>"));
    p.Write(QStringLiteral("PROFIBUSs_BACnet_SetAccess.xml"), QLatin1String(One_AI_Objects));
    Build_And_Save();

    // No 120-byte BDT section in this edition, so the bank ends with the parameter block at 100352
    // + 2048 = 102400.
    TGolden g(102400);
    One_AI_At(g, 0x4F800);
    const int b = 100352;
    General_Block_Defaults(g, b);
    // Missing gateway octets give 255 in this edition even with the gateway on.
    g.Bytes(b + 40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 104, 47808);
    g.Text(b + 80, "devicename1");
    g.U32(b + 116, 20);  // NB_In: the slave's output count
    g.U32(b + 120, 100); // NB_Out: the slave's input count
    g.U32(b + 132, 1);
    g.U32(b + 168, 1);
    g.U8(b + 620, 12);   // station address; BBMD is not read here
    g.Close_Block(b);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

// Spot checks of the block fields in which PROFINET and EtherNet/IP differ. PROFINET keeps its in
// and out counts in order (100, then 20), unlike PROFIBUS, and stays at port 34963 even when the
// project asks for 34964. For EtherNet/IP the word at offset 40 holds the BACnet address over
// BACnet IP, with the bus address at 372; with BACnet_Type 1 the bus address itself moves to 40
// and 372 is zero.
TEST(IOBlockImages, EditionDifferences)
{
    const QString bacnetIP = QStringLiteral("<BACnet_Type>0</BACnet_Type><BACnet_EN_GAT>1</BACnet_EN_GAT>");
    struct
    {
        int type;
        // A null QString means that no ParGen.xml is written. This differs from a file without
        // elements: EtherNet/IP has its two ports at offset 54 only when the file exists.
        QString parGen;
        int size;
        std::vector<std::pair<int, uint32_t>> u32s;   // block offset, value
        std::vector<std::pair<int, QByteArray>> bytes; // block offset, bytes
    } cases[] = {
        {converter::PROFINET,
         bacnetIP + "<PROFINET_PORT>34964</PROFINET_PORT><PROFINET_EN_GAT>0</PROFINET_EN_GAT><PROFINET_NB_IN>100</PROFINET_NB_IN>"
                    "<PROFINET_NB_OUT>20</PROFINET_NB_OUT><PROFINET_NAME_STA>pn-station</PROFINET_NAME_STA>",
         102520,
         {{116, 100}, {120, 20}, {608, 0x68800}},
         {{56, QByteArray("\x93\x88", 2)}, {96, QByteArray("\x26", 1)}, {48, QByteArray("\xC0\xA8\x00\x01", 4)},
          {372, QByteArray("\xC0\xA8\x00\x0A\xFF\xFF\xFF\x00\xFF\xFF\xFF\xFF", 12)}, {588, QByteArray("pn-station\0", 11)}}},
        {converter::PROFINET, QString(), 102520, {{116, 0}, {608, 0x68800}}, {{56, QByteArray("\x93\x88", 2)}, {96, QByteArray("\x26", 1)}}},
        {converter::EtherNetIP,
         "<BACnet_Type>1</BACnet_Type><EtherNetIP_IP1>10</EtherNetIP_IP1><EtherNetIP_IP2>0</EtherNetIP_IP2>"
         "<EtherNetIP_IP3>0</EtherNetIP_IP3><EtherNetIP_IP4>7</EtherNetIP_IP4>",
         102400,
         {{116, 496}, {120, 500}},
         {{40, QByteArray("\x0A\x00\x00\x07", 4)}, {372, QByteArray(12, '\0')}, {54, QByteArray("\x12\xAF\x12\xAF", 4)}}},
        {converter::EtherNetIP, bacnetIP, 102400, {{608, 0}},
         {{40, QByteArray("\xC0\xA8\x00\x05", 4)}, {48, QByteArray("\xC0\xA8\x00\x01", 4)},
          {372, QByteArray("\xC0\xA8\x00\x0B\xFF\xFF\xFF\x00\xFF\xFF\xFF\xFF", 12)}, {54, QByteArray("\x12\xAF\x12\xAF", 4)}}},
        {converter::EtherNetIP, QString(), 102400, {}, {{96, QByteArray("\xA4", 1)}, {54, QByteArray(4, '\0')}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.parGen.toStdString());
        TProject p(c.type);
        // Tests for null, not for empty, since an empty but non-null string would still have to
        // produce a ParGen.xml with an empty Par_Gen element.
        if (!c.parGen.isNull())
            p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen>%1</Par_Gen>").arg(c.parGen));
        Build_And_Save();
        const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
        // An assertion rather than an expectation, because the reads below use fixed offsets and
        // would run past the end of a bank that is too short.
        ASSERT_EQ(bank.size(), c.size);
        // The area where CAN and J1939 keep their frame tables: 1024 entries of 32 bytes. These
        // editions have no such table and must leave it zero, not filled with a cleared pattern.
        EXPECT_EQ(bank.mid(67584, 32768), QByteArray(32768, '\0'));
        const int b = 100352;
        for (const auto &[off, v] : c.u32s)
            EXPECT_EQ(Le32(bank, b + off), v) << "block offset " << off;
        // Compared as hex text so that a mismatch prints readable bytes. The size of the expected
        // array sets how much is read, which is why "pn-station" is given with length 11 to
        // include its closing zero.
        for (const auto &[off, v] : c.bytes)
            EXPECT_EQ(bank.mid(b + off, v.size()).toHex().toStdString(), v.toHex().toStdString()) << "block offset " << off;
        EXPECT_EQ(Le32(bank, b + 2044), image_test::Sum_Bytes(bank, b, 2044));
    }
}

// ---- J1939 ----------------------------------------------------------------

const char *const J1939_Rx =
    "<Receive_J1939>"
    "<row DP=\"1\" PGN=\"65226\" SA=\"0\" TP=\"N\" TP_Start=\"\" TP_NByte=\"\" Delete=\"Y\" OnRequest=\"y\" OnReq_Time=\"500\" Mnemonic=\"\"/>"
    "<row DP=\"0\" PGN=\"0xF004\" SA=\"0\" TP=\"Y\" TP_Start=\"2\" TP_NByte=\"20\" Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"x\" Mnemonic=\"\"/>"
    "</Receive_J1939>";

// Row 1 asks for sending on change and on timer, with a lower-case y that counts as Y, and has 9
// bytes, one more than a single CAN frame carries. Row 2 has exactly 8 bytes and its timer off, so
// its SendTimer must be ignored.
const char *const J1939_Tx =
    "<Transmit_J1939>"
    "<row Priority=\"6\" DP=\"0\" PGN=\"65226\" SA=\"3\" TP_NByte=\"9\" On_Request=\"N\" On_Data_Change=\"Y\" On_Timer=\"y\" SendTimer=\"100\"/>"
    "<row Priority=\"3\" DP=\"0\" PGN=\"256\" SA=\"3\" TP_NByte=\"8\" On_Request=\"Y\" On_Data_Change=\"N\" On_Timer=\"N\" SendTimer=\"100\"/>"
    "</Transmit_J1939>";

// The J1939 pattern for an unused entry: 0xFFFFFFFF at offsets 0, 4, 8 and 20, zero elsewhere.
// Since the fill is not zero, a used entry has to set even its zero values explicitly at these
// offsets.
void J1939_Cleared(TGolden &g, int o)
{
    g.U32(o + 0, 0xFFFFFFFF);
    g.U32(o + 4, 0xFFFFFFFF);
    g.U32(o + 8, 0xFFFFFFFF);
    g.U32(o + 20, 0xFFFFFFFF);
}

// Compares a full J1939 bank with two receive and two transmit rows. They cover a direct frame, a
// transport-protocol frame, requests, timers and the running data offsets, which are counted
// separately for each direction.
TEST(J1939Image, IdentCasesAndTablesMatchTheHandBuiltBank)
{
    TProject p(converter::J1939);
    p.Write(QStringLiteral("ParGen.xml"),
            QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><J1939_BAUDRATE>5</J1939_BAUDRATE>"
                           "<J1939_TIMEOUT>5</J1939_TIMEOUT><J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER></Par_Gen>"));
    p.Write(QStringLiteral("J1939_Rec_Frames.xml"), QLatin1String(J1939_Rx));
    p.Write(QStringLiteral("J1939_Send_Frames.xml"), QLatin1String(J1939_Tx));
    Build_And_Save();

    TGolden g(102520);
    // One loop clears both tables. Receive entries start at 67584 and transmit entries 512 entries
    // later, 67584 + 512 * 32 = 83968.
    for (int i = 0; i < 1024; ++i)
        J1939_Cleared(g, 67584 + 32 * i);
    int o = 67584; // receive row 1: DP 1, PGN 65226, SA 0, 8 bytes, cancel after 5 s, requested every 500 ms
    // The PGN sits above the 8-bit source address and DP above the PGN: 0x01000000 + 0xFECA * 256
    // = 0x01FECA00.
    g.U32(o + 0, 1u * (1u << 24) + 65226u * 256u);
    g.U32(o + 4, 0);
    // The 5000 is J1939_TIMEOUT (5 s) in milliseconds and appears only because this row has
    // Delete="Y"; row 2 gets 0. The zero at offset 4 is written because the cleared entry holds
    // 0xFFFFFFFF there.
    g.U32(o + 8, 5000);
    g.U16(o + 12, 0);
    // Running byte offset of the frame's data. Row 1 starts at 0 and takes 8 bytes, the length
    // used when TP_NByte is empty, so row 2 starts at 8.
    g.U16(o + 16, 8);
    g.U32(o + 20, 500);
    g.U8(o + 30, 0x80);
    o += 32; // receive row 2: transport protocol from byte 2, 20 bytes, after the first 8
    g.U32(o + 0, 0xF004u * 256u);
    g.U32(o + 4, 0);
    g.U32(o + 8, 0);
    g.U16(o + 12, 8);
    g.U16(o + 14, 2);
    g.U16(o + 16, 20);
    // Zero because the row is not requested. Its OnReq_Time is "x" and still raises no error, so
    // the time is read only when OnRequest is on.
    g.U32(o + 20, 0);
    g.U16(o + 28, 1);
    o = 83968; // transmit row 1: priority 6, SA 3, 9 bytes, on change and on timer
    // Priority starts at bit 26 and the source address fills the low byte: 0x18000000 + 0x00FECA00
    // + 3 = 0x18FECA03. Offsets 8 and 20 are not touched for transmit rows and keep the cleared
    // 0xFFFFFFFF.
    g.U32(o + 0, 6u * (1u << 26) + 65226u * 256u + 3u);
    g.U32(o + 4, 100);
    g.U16(o + 12, 0);
    g.U16(o + 16, 9);
    // Set for the row of 9 bytes and left 0 for the row of 8 below; the transmit rows have no TP
    // attribute that could ask for it.
    g.U16(o + 28, 1);
    g.U8(o + 30, 0x31);
    o += 32; // transmit row 2: timer off, so no period
    g.U32(o + 0, 3u * (1u << 26) + 256u * 256u + 3u);
    g.U32(o + 4, 0);
    // Transmit data offsets start again from 0, so this is the 9 bytes of transmit row 1, without
    // the receive bytes.
    g.U16(o + 12, 9);
    g.U16(o + 16, 8);
    g.U8(o + 30, 0x41);

    const int b = 100352;
    General_Block_Defaults(g, b);
    g.U32(b + 0, 250000);
    g.Bytes(b + 40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 56, 34963);
    g.Text(b + 80, "devicename1");
    g.U8(b + 96, 0x26);
    g.U16(b + 104, 47808);
    // Total data sizes: 8 + 20 = 28 received bytes, then 9 + 8 = 17 transmitted bytes. They are
    // where the next data offset of each direction would start.
    g.U32(b + 116, 28);
    g.U32(b + 120, 17);
    g.U32(b + 168, 1);
    g.U32(b + 192, 2);
    g.U32(b + 196, 2);
    g.U32(b + 200, 1);
    // Device addresses of the receive and transmit tables: 0x4F800 + 67584 = 0x60000 and 0x4F800 +
    // 83968 = 0x64000.
    g.U32(b + 244, 0x60000);
    g.U32(b + 248, 0x64000);
    g.U32(b + 608, 0x68800);
    g.Close_Block(b);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

// An index outside the known ones gives 250000, but a missing element gives 500000, so the two
// fallbacks are not the same. Without ParGen.xml the block default of 250000 remains. The word at
// offset 200 must be 0 here, since none of the cases sets J1939_PEER_TO_PEER.
TEST(J1939Image, BitRateByDialogIndex)
{
    const struct
    {
        const char *parGen;
        uint32_t bitRate;
    } cases[] = {{"<Par_Gen><J1939_BAUDRATE>5</J1939_BAUDRATE></Par_Gen>", 250000},
                 {"<Par_Gen><J1939_BAUDRATE>6</J1939_BAUDRATE></Par_Gen>", 500000},
                 {"<Par_Gen><J1939_BAUDRATE>9</J1939_BAUDRATE></Par_Gen>", 250000},
                 {"<Par_Gen/>", 500000},
                 {nullptr, 250000}};
    for (const auto &c : cases) {
        // The null pointer marks the case without a file, so it needs a text of its own here and
        // must skip the write below.
        SCOPED_TRACE(c.parGen ? c.parGen : "no ParGen.xml");
        TProject p(converter::J1939);
        if (c.parGen)
            p.Write(QStringLiteral("ParGen.xml"), QLatin1String(c.parGen));
        Build_And_Save();
        const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
        EXPECT_EQ(Le32(bank, 100352), c.bitRate);
        EXPECT_EQ(Le32(bank, 100352 + 200), 0u);
    }
}

// ---- KNX ------------------------------------------------------------------

const char *const KNX_Rows =
    "<BACnet_to_KNX><KNX_in_Read/><KNX_in_Write>"
    "<row Enable=\"N\" Source_Address=\"1.1.1\" Destination_Address=\"9/9/9\" APCI=\"Read\" Priority=\"System\" "
    "Format=\"None\" MultiplicationFactor=\"\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" On_Change=\"N\" "
    "On_Timer=\"N\" Poll_Time=\"\" Position=\"0\" Bit_Mode=\"No\" Length=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "<row Enable=\"Y\" Source_Address=\"1.1.5\" Destination_Address=\"1/2/3\" APCI=\"Write\" Priority=\"Low\" "
    "Format=\"Swap All\" MultiplicationFactor=\"0,5\" Extended=\"Y\" ReTest=\"N\" On_Command=\"Y\" On_Change=\"y\" "
    "On_Timer=\"Y\" Poll_Time=\"\" Position=\"10\" Bit_Mode=\"3\" Length=\"1\" TimeOut=\"300\" Mnemonic=\"\"/>"
    "<row Enable=\" y \" Source_Address=\"4660\" Destination_Address=\"1.1.20\" APCI=\"64\" Priority=\"Urgent\" "
    "Format=\"Float16 to Int\" MultiplicationFactor=\"0.5\" Extended=\"N\" ReTest=\"Y\" On_Command=\"N\" On_Change=\"N\" "
    "On_Timer=\"N\" Poll_Time=\"2000\" Position=\"12\" Bit_Mode=\"No\" Length=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>"
    "</KNX_in_Write></BACnet_to_KNX>";

// Covers the row table, the parameter block and the BDT of a KNX bank. Row 1 has Enable="N" and
// must vanish without leaving a gap; row 3 has " y " and must count as enabled in spite of its
// blanks and case. The two enabled rows use different notations for address, APCI, factor and
// position.
TEST(KNXImage, TableAndBlockMatchTheHandBuiltBank)
{
    TProject p(converter::KNX);
    p.Write(QStringLiteral("ParGen.xml"),
            QStringLiteral("<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>1</BACnet_EN_FDR>"
                           "<KNX_TYPE>1</KNX_TYPE><KNX_ID_DEV>2.3.4</KNX_ID_DEV></Par_Gen>"));
    p.Write(QStringLiteral("KNX_BACnet_SetAccess.xml"), QLatin1String(One_AI_Objects));
    p.Write(QStringLiteral("KNX_SetAccess.xml"), QLatin1String(KNX_Rows));
    p.Write(QStringLiteral("BACnet_BDT.xml"),
            QStringLiteral("<BACnet_BDT><row Enable=\"Y\" IP_Address=\"192.168.1.10\" SubNet_Mask=\"255.255.255.0\" "
                           "Port=\"47808\" Mnemonic=\"peer\"/></BACnet_BDT>"));
    Build_And_Save();

    // 81920 bytes up to the BDT plus its 120 bytes. The row table lies between 69632 and 81920,
    // room for 512 entries of 24 bytes.
    TGolden g(82040);
    One_AI_At(g, 0x57800);
    const int b = 67584;
    KNX_Block_Defaults(g, b);
    g.Bytes(b + 40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 58, 47808);
    g.Text(b + 80, "devicename1");
    g.U32(b + 248, 0x57800);
    g.U32(b + 308, 1);
    g.U32(b + 312, 1);         // one analog input
    // Both words point to the row table: 0x57800 + 69632 = 0x68800. The BDT address at offset 1384
    // is found the same way, 0x57800 + 81920 = 0x6B800.
    g.U32(b + 444, 0x68800);
    g.U32(b + 448, 0x68800);
    g.U32(b + 456, 2);         // two enabled rows
    // Area, line and device: 2 * 4096 + 3 * 256 + 4 = 8964.
    g.U16(b + 462, 8964);      // 2.3.4
    g.U32(b + 1380, 3);        // BBMD and FDR
    g.U32(b + 1384, 0x6B800);
    g.Close_Block(b);
    int o = 69632; // the "N" row takes no entry
    g.U32(o + 0, 1000);        // on timer with an empty poll time
    g.U32(o + 4, 300);
    g.U8(o + 8, 3);            // LOW
    g.U8(o + 9, 1);
    g.U16(o + 10, 0x0001 | 0x0008 | 0x0010 | 0x0020 | 0x0040 | 0x3000);
    // "Write" is stored as 128. In the next entry the APCI text is the number 64, which is taken
    // as it stands.
    g.U16(o + 12, 128);
    g.U16(o + 14, 0x1105);
    // A group address packs main, middle and sub as 1 * 2048 + 2 * 256 + 3 = 0x0A03, while the
    // source above uses the individual form, 1 * 4096 + 1 * 256 + 5 = 0x1105.
    g.U16(o + 16, 0x0A03);
    // With a bit chosen, the position counts bits: 10 * 8 + 3 = 83. The other row has Bit_Mode
    // "No" and keeps its byte position 12.
    g.U16(o + 18, 83);         // bit 3 of byte 10
    // The float 0x3F000000 in little-endian order. This row writes the factor as "0,5" and the
    // next one as "0.5"; both separators must give the same bytes.
    g.Bytes(o + 20, {0x00, 0x00, 0x00, 0x3F}); // 0.5f
    o += 24;
    g.U32(o + 0, 0);           // timer off: no poll time
    g.U8(o + 8, 2);            // URGENT
    g.U8(o + 9, 2);
    g.U16(o + 10, 0x0002 | 0x7000);
    g.U16(o + 12, 64);
    g.U16(o + 14, 0x1234);
    g.U16(o + 16, 0x1114);     // individual address: no group flag
    g.U16(o + 18, 12);
    g.Bytes(o + 20, {0x00, 0x00, 0x00, 0x3F});
    g.Bytes(81920, {0x01, 0x00, 0xC0, 0xBA, 0x0A, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

// Even with nothing to read, the build fills in the section addresses on top of the defaults, so
// the device can find its empty tables. The device name and the address of the converter stay
// zero, unlike in a project with a ParGen.xml.
TEST(KNXImage, OemEditionWithoutFilesKeepsTheBlockDefaults)
{
    TProject p(converter::KNX_OEM);
    Build_And_Save();
    TGolden g(82040);
    KNX_Block_Defaults(g, 67584);
    g.U32(67584 + 248, 0x57800);
    g.U32(67584 + 444, 0x68800);
    g.U32(67584 + 448, 0x68800);
    g.U32(67584 + 1384, 0x6B800);
    g.Close_Block(67584);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

// Two fallbacks must be kept apart: a missing KNX_ID_DEV gives 1.1.200 (0x11C8 = 4552), an
// unreadable one gives 1.1.20 (4372). A plain number is taken as the code itself. In the last case
// 16 * 4096 + 1 = 65537 leaves 1.
TEST(KNXImage, DeviceAddressOfTheConverter)
{
    const struct
    {
        const char *parGen;
        uint16_t address;
    } cases[] = {{"<Par_Gen/>", 0x11C8},
                 {"<Par_Gen><KNX_ID_DEV>1.1.200</KNX_ID_DEV></Par_Gen>", 4552},
                 {"<Par_Gen><KNX_ID_DEV>2.3.4</KNX_ID_DEV></Par_Gen>", 8964},
                 {"<Par_Gen><KNX_ID_DEV>x.y.z</KNX_ID_DEV></Par_Gen>", 4372},
                 {"<Par_Gen><KNX_ID_DEV>abc</KNX_ID_DEV></Par_Gen>", 4372},
                 {"<Par_Gen><KNX_ID_DEV>4660</KNX_ID_DEV></Par_Gen>", 0x1234},
                 // No part is masked: the sum keeps its low 16 bits.
                 {"<Par_Gen><KNX_ID_DEV>16.0.1</KNX_ID_DEV></Par_Gen>", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parGen);
        TProject p(converter::KNX);
        p.Write(QStringLiteral("ParGen.xml"), QLatin1String(c.parGen));
        Build_And_Save();
        EXPECT_EQ(Le16(p.Read_Bin(QStringLiteral("bank1.bin")), 67584 + 462), c.address);
    }
}

// Here each part is masked to its own width, unlike the converter's own address. "40/9/300"
// becomes 8/1/44, or 8 * 2048 + 256 + 44 = 16684. A part that is not a number counts as 0, which
// is also what happens to the "3/4" left over in "1/2/3/4". With two parts, a group address gives
// the second one 11 bits, so "31/2047" fills the word to 0xFFFF.
TEST(KNXImage, AddressCodes)
{
    const struct
    {
        const char *text;
        bool group;
        uint16_t code;
    } cases[] = {{"1/2/3", true, 0x0A03},     {"1/2", true, 0x0802},      {" 1 / 2 / 3 ", true, 0x0A03},
                 {"1/2/3/4", true, 0x0A00},   {"40/9/300", true, 16684},  {"1/x/3", true, 0x0803},
                 {"4660", true, 0x1234},      {"1.1.20", false, 0x1114},  {"1.1.5", false, 0x1105},
                 {"1.5", false, 0x1005},      {"4660", false, 0x1234},    {"17.16.256", false, 0x1000},
                 {"31/2047", true, 0xFFFF},   {"1/300", true, 0x092C}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(image::KNX_Address_From_Text(QLatin1String(c.text), c.group), c.code);
    }
}

// ---- Every edition end to end ----------------------------------------------

TEST(FieldbusImages, EveryEditionWritesItsBank1OfItsSizeAndTheSameBytesTwice)
{
    // The block field is the bank offset of the 2048-byte parameter block, 100352 or 67584. Sizes
    // follow from what comes after it: nothing for 102400, a BDT of 120 bytes for 102520, 512
    // channel bytes for DMX (69632 + 512 = 70144).
    const struct
    {
        int type;
        int size;
        int block;
    } cases[] = {{converter::PROFIBUS_Slave, 102400, 0x18800}, {converter::CAN, 102520, 0x18800},
                 {converter::PROFINET, 102520, 0x18800}, {converter::DeviceNet_Slave, 102400, 0x18800},
                 {converter::EtherNetIP, 102400, 0x18800}, {converter::J1939, 102520, 0x18800},
                 {converter::KNX, 82040, 0x10800},      {converter::KNX_OEM, 82040, 0x10800},
                 {converter::DMX, 70144, 0x10800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TProject p(c.type);
        // BBMD on: only the editions with a BDT section grow by it.
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><BACnet_EN_BBMD>1</BACnet_EN_BBMD></Par_Gen>"));
        Build_And_Save();
        const QByteArray first = p.Read_Bin(QStringLiteral("bank1.bin"));
        EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
        ASSERT_EQ(first.size(), c.size);
        EXPECT_EQ(Le32(first, c.block + 2044), image_test::Sum_Bytes(first, c.block, 2044));
        // Builds again from the same project without a new TProject. State left over from the
        // first run, such as a counter or an offset that was not reset, would change the second
        // bank.
        Build_And_Save();
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")), first);
    }
}

// Table rows and general parameters treat oversized values differently: a frame length is cut to a
// byte, while a value in ParGen.xml that does not fit stops the build.
TEST(FieldbusImages, CutsTheDeviceTakesAreKeptForTablesOnly)
{
    {
        // The frame length is kept as its low byte.
        TProject p(converter::CAN);
        p.Write(QStringLiteral("CAN_Rec_Frames.xml"),
                QStringLiteral("<PROFINET_to_Receive_CAN><Receive_Frames><row Cob_Id=\"1\" Type=\"\" Dimension=\"264\" TimeOut=\"0\"/></Receive_Frames></PROFINET_to_Receive_CAN>"));
        Build_And_Save();
        // 264 = 256 + 8, so the length byte of entry 0 holds 8.
        EXPECT_EQ(uint8_t(p.Read_Bin(QStringLiteral("bank1.bin"))[67584 + 14]), 8);
    }
    {
        // The PROFIBUS station address has one byte: the dialog's highest
        // address is stored, one its byte cannot hold is refused (by the
        // dialog as well), never stored as its low byte.
        TProject p(converter::PROFIBUS_Slave);
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><PROFIBUS_SLAVE_ID_DEV>125</PROFIBUS_SLAVE_ID_DEV></Par_Gen>"));
        Build_And_Save();
        EXPECT_EQ(uint8_t(p.Read_Bin(QStringLiteral("bank1.bin"))[100352 + 620]), 125);
        // Replaces the file from the step above. Cut to a byte, 266 would turn into 10, an address
        // that looks plausible and could not be told from a real one.
        p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen><PROFIBUS_SLAVE_ID_DEV>266</PROFIBUS_SLAVE_ID_DEV></Par_Gen>"));
        try {
            Create_Bin_Configuration();
            ADD_FAILURE() << "the build went through";
        } catch (const EImageBuildError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ParGen.xml: PROFIBUS_SLAVE_ID_DEV = 266 does not fit its field in the "
                                                  "configuration image (0 to 255)."));
        }
    }
}

// ---- DMX and DeviceNet slave ----------------------------------------------

TEST(DMXImage, DirectionInTakesTheReadObjectsAndTheChannelCount)
{
    // DMX_DMX is 0, so the channels come in: only the read object gets a record and the channel
    // count goes to offset 476. The write row "out" must leave no trace in the bank.
    TProject p(converter::DMX);
    p.Write(QStringLiteral("ParGen.xml"),
            QStringLiteral("<Par_Gen><BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"
                           "<BACnet_Ser_Parity>1</BACnet_Ser_Parity><DMX_DMX>0</DMX_DMX>"
                           "<DMX_Num_Channels>100</DMX_Num_Channels></Par_Gen>"));
    p.Write(QStringLiteral("SNMP_BACnet_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>"
                           "<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"1\" Mnemonic=\"in\" Swap=\"Y\"/>"
                           "</BACnet_in_Read><BACnet_in_Write>"
                           "<row Data_Type=\"Analog Out\" Eng_Unit=\"95\" Position=\"1\" Bit=\"0\" Length=\"1\" Mnemonic=\"out\"/>"
                           "</BACnet_in_Write></BACnet_to_Modbus>"));
    QString rows;
    // 600 rows for 512 channels, so the last 88 must be ignored. The first value, 300, does not
    // fit a byte, and 7 marks the second channel to show that the order is kept.
    for (int i = 0; i < 600; ++i)
        rows += QStringLiteral("<row Default_Value=\"%1\"/>").arg(i == 0 ? 300 : i == 1 ? 7 : 1);
    p.Write(QStringLiteral("DMX_Default_Values.xml"), QStringLiteral("<DMX_Default_Values>%1</DMX_Default_Values>").arg(rows));
    Build_And_Save();

    TGolden g(70144);
    g.U32(0, 0);
    g.U16(4, 95);
    g.U8(6, 1);
    g.U8(7, 2);                // swap
    g.U32(8, 0x57800 + 2047 * 16 + 1);
    g.U16(12, 1);
    g.Text(2047 * 16 + 1, "in");
    const int b = 67584;
    KNX_Block_Defaults(g, b);
    // The serial rate goes to offset 12 as well as to offset 400 in this edition. The DeviceNet
    // slave sets only the second one.
    g.U32(b + 12, 57600);
    g.U16(b + 18, 2);          // odd is stored as 2
    g.Bytes(b + 40, {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255});
    g.Text(b + 80, "devicename1");
    g.U32(b + 248, 0x57800);
    g.U8(b + 257, 1);
    g.U8(b + 258, 1);
    g.U16(b + 270, 1);
    g.U32(b + 312, 1);
    g.U32(b + 400, 57600);
    g.U8(b + 424, 2);
    g.U16(b + 476, 100);
    // Device address of the default values: 0x57800 + 69632 = 0x68800.
    g.U32(b + 480, 0x68800);
    g.Close_Block(b);
    g.U8(69632, 44);           // 300 kept to its low byte
    g.U8(69633, 7);
    for (int i = 2; i < 512; ++i)
        g.U8(69632 + i, 1);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

// The opposite direction, reached by leaving DMX_DMX out: only the write object is stored, and the
// channel count, by default 512, moves from offset 476 to 478. There is also no file of default
// values here.
TEST(DMXImage, WithoutDirectionTheChannelsAreSentAndWriteObjectsCountFromOne)
{
    TProject p(converter::DMX);
    p.Write(QStringLiteral("ParGen.xml"), QStringLiteral("<Par_Gen/>"));
    p.Write(QStringLiteral("SNMP_BACnet_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>"
                           "<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"1\" Mnemonic=\"in\"/>"
                           "</BACnet_in_Read><BACnet_in_Write>"
                           "<row Data_Type=\"Analog Out\" Eng_Unit=\"95\" Position=\"1\" Bit=\"0\" Length=\"1\" Mnemonic=\"out\"/>"
                           "</BACnet_in_Write></BACnet_to_Modbus>"));
    Build_And_Save();
    const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank.size(), 70144);
    EXPECT_EQ(Le32(bank, 0), 1u);       // the write row's position
    EXPECT_EQ(Le16(bank, 12), 1);       // instance 1: no read rows are counted
    // Reads the name address of the second record. A used record has a non-zero address there even
    // without a name, so 0 means that the read row was not stored.
    EXPECT_EQ(Le32(bank, 16 + 8), 0u);  // only one object
    EXPECT_EQ(Le32(bank, 67584 + 312), 0u);
    EXPECT_EQ(Le32(bank, 67584 + 316), 1u);
    EXPECT_EQ(Le16(bank, 67584 + 476), 0);
    EXPECT_EQ(Le16(bank, 67584 + 478), 512);
}

// Checks the order of the object records, the counts per type and the serial fields. The block
// lies at 100352 as in the other bus editions, but has the same field layout as KNX and DMX.
TEST(DeviceNetSlaveImage, CountsBaudAndMstpFieldsInTheHandBuiltBank)
{
    TProject p(converter::DeviceNet_Slave);
    p.Write(QStringLiteral("ParGen.xml"),
            QStringLiteral("<Par_Gen><BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"
                           "<BACnet_Ser_Parity>2</BACnet_Ser_Parity><BACnet_Ser_ID>5</BACnet_Ser_ID>"
                           "<BACnet_Ser_NAME_STA>dnet</BACnet_Ser_NAME_STA><BACnet_Ser_DEV_IDE>900</BACnet_Ser_DEV_IDE>"
                           "<DNETS_BAUDRATE>1</DNETS_BAUDRATE><DNETS_ID_DEV>63</DNETS_ID_DEV>"
                           "<DNETS_NB_IN>10</DNETS_NB_IN></Par_Gen>"));
    QString rows;
    // The types alternate so that grouping them changes the order; a list already sorted by type
    // would not show whether it happens.
    for (const char *type : {"Analog Value", "Binary Input", "Analog Value", "Binary Input", "Analog Value", "Octet String"})
        rows += QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"1\" Mnemonic=\"\"/>")
                    .arg(QLatin1String(type));
    p.Write(QStringLiteral("DeviceNetS_BACnet_SetAccess.xml"),
            QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>").arg(rows));
    Build_And_Save();

    TGolden g(102400);
    // Records grouped by type: BI (rows 2, 4), AV (rows 1, 3, 5), OCTET STRING (row 6).
    const int instances[] = {2, 4, 1, 3, 5, 6};
    // The instance is the row's number in the whole read list, not a count within its type, and it
    // stays with the record when the records are grouped. The first record therefore has instance
    // 2, the first Binary Input row.
    for (int i = 0; i < 6; ++i) {
        g.U16(16 * i + 4, 95);
        g.U8(16 * i + 6, 1);
        // An empty mnemonic takes no room among the names. Its record points to the zero byte at
        // 2047 * 16, one before the first real name, so it reads as an empty string.
        g.U32(16 * i + 8, 0x4F800 + 2047 * 16);
        g.U16(16 * i + 12, uint32_t(instances[i]));
    }
    const int b = 100352;
    KNX_Block_Defaults(g, b);
    g.U32(b + 0, 250000);
    g.U32(b + 28, 63);
    g.Bytes(b + 40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255});
    g.Text(b + 80, "dnet");
    g.U8(b + 96, 0xA4);
    g.U32(b + 116, 10);
    // DNETS_NB_OUT is not in the project, so this is the value for a missing element, whereas the
    // 10 above comes from DNETS_NB_IN.
    g.U32(b + 120, 455);
    g.U32(b + 248, 0x4F800);
    g.U8(b + 256, 5);
    g.U8(b + 257, 1);
    g.U8(b + 258, 1);
    g.U16(b + 270, 1);
    g.U32(b + 308, 900);
    g.U32(b + 320, 3);         // ANALOG VALUE
    g.U32(b + 324, 2);         // BINARY INPUT
    g.U32(b + 400, 57600);     // the MS/TP rate only here; offset 12 keeps 9600
    g.U8(b + 424, 2);
    g.U32(b + 1792, 1);        // OCTET STRING
    g.Close_Block(b);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

// Value 0 gives 125000; an unknown value and a missing element both give 500000. Without
// ParGen.xml the block keeps its own default, 125000. The byte at offset 96 has to be the same in
// each case, with or without the file.
TEST(DeviceNetSlaveImage, BitRateByValue)
{
    const struct
    {
        const char *parGen;
        uint32_t bitRate;
    } cases[] = {{"<Par_Gen/>", 500000},
                 {"<Par_Gen><DNETS_BAUDRATE>0</DNETS_BAUDRATE></Par_Gen>", 125000},
                 {"<Par_Gen><DNETS_BAUDRATE>7</DNETS_BAUDRATE></Par_Gen>", 500000},
                 {nullptr, 125000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parGen ? c.parGen : "no ParGen.xml");
        TProject p(converter::DeviceNet_Slave);
        if (c.parGen)
            p.Write(QStringLiteral("ParGen.xml"), QLatin1String(c.parGen));
        Build_And_Save();
        const QByteArray bank = p.Read_Bin(QStringLiteral("bank1.bin"));
        ASSERT_EQ(bank.size(), 102400);
        EXPECT_EQ(Le32(bank, 100352), c.bitRate);
        EXPECT_EQ(uint8_t(bank[100352 + 96]), 0xA4);
    }
}

} // namespace
