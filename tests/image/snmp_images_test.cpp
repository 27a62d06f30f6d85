// Images of the SNMP agent and SNMP manager editions: the SNMP parameter
// block, the trap tables, the request table with its string pool, built
// through Create_Bin_Configuration and Save_Bin_Files over hand-written
// project folders. The expected images are set field by field from the
// documented layouts.

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "image/build/bin_configuration.h"
#include "image/build/image_build.h"
#include "image/snmp/snmp_agent_image.h"
#include "image/snmp/snmp_manager_image.h"
#include "image/snmp/snmp_par_block.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"

using image_test::Build_And_Save;
using image_test::Le32;
using image_test::Same_Bytes;
using image_test::Sum_Bytes;
using image_test::TGolden;
using image_test::TProject;

namespace {

// Builds SNMP agent and SNMP manager projects and compares bank 1 with an image put together by
// hand in a TGolden. Block_Defaults lays down the fields that a fresh parameter block holds, each
// test overwrites those its XML changes, and Close_Block adds the byte sum last, since it has to
// cover them all. Offsets within the bank and device addresses differ by 0x57800, so a table at
// 0x11000 is entered in the block as 0x68800. Other tests read single fields of the saved bank or
// expect the build to stop and leave the bin folder as it was.
constexpr int SNMP_Block = 0x10800;      // SNMP parameter block in bank 1
// The trap table starts right behind the 2048-byte block at 0x10800.
constexpr int Read_Traps = 0x11000;
// The read table has room for 256 rows of 48 bytes, which is 0x3000 bytes, so the write table
// begins at 0x14000. A second table of that size ends at 0x17000, the 94208 bytes of an agent
// image.
constexpr int Write_Traps = 0x14000;
// The manager has its request table at the place where the agent has its read traps. The two
// editions do not share an image.
constexpr int Requests = 0x11000;
// The sum is 0x57800 + 0x11000 + 496 * 36. In the bank this is offset 87488, so an image with no
// other strings is 87489 bytes long.
constexpr uint32_t Empty_String = 0x6CDC0; // device address of the byte after the 496 request rows

QString ParGen(const char *body)
{
    return QStringLiteral("<Par_Gen>%1</Par_Gen>").arg(QLatin1String(body));
}

// The block fields every SNMP block carries before any reader ran.
void Block_Defaults(TGolden &g, int b)
{
    // All offsets are relative to b, because the block lies at 100 in one test and at SNMP_Block
    // in the others. The fields at 12 and 16 belong to the first port and those at 60 and 64 to
    // the field port, which the MS/TP tests tell apart.
    g.U32(b + 0, 125000);
    g.U32(b + 12, 9600);
    g.U16(b + 16, 8);
    g.Bytes(b + 40, {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 52, 10000);
    g.U16(b + 54, 10001);
    g.U16(b + 56, 10001);
    g.U32(b + 60, 9600);
    g.U16(b + 64, 8);
}

// ---- the parameter block ---------------------------------------------------

TEST(SnmpParBlock, FreshRecordGivesTheDefaultBlockWithItsSum)
{
    image::TSNMPParRec rec;
    rec.Default_SNMP_Par();
    image::TBankBuffer bank("bank 1", 4096);
    // The return value is the offset behind the block: 100 + 2048. The first 100 bytes are not
    // written by the block and must be zero in the comparison below.
    EXPECT_EQ(rec.Write_SNMP_Par_Block(bank, 100), 2148u);

    TGolden g(2148);
    Block_Defaults(g, 100);
    // By field: 305 for 125000, 165 for each of the two 9600, 8 for each of the two 8, 2352 for
    // the twelve address bytes, 55 for 10000 and 56 for each of the two 10001. Together they make
    // 3170. Changing a default means changing this number.
    g.U32(100 + 2044, 3170); // the byte sum of the defaults, counted by hand
    const QByteArray written(reinterpret_cast<const char *>(bank.Bytes().data()), bank.Len());
    EXPECT_TRUE(Same_Bytes(written, g.B));
}

TEST(SnmpParBlock, LastRecordBytesCloseTheBlockAfterTheZeroGap)
{
    image::TSNMPParRec rec;
    rec.Default_SNMP_Par();
    // The marks stand on both sides of the place where the record is split. Bytes 0 to 579 keep
    // their offsets, and the 132 bytes from 580 to 711 move to the end of the block.
    rec.Bytes[579] = 0x11;
    rec.Bytes[580] = 0x22; // first byte of the record's tail
    rec.Bytes[711] = 0x33; // its last byte
    // A bank of exactly 2048 bytes shows that the block needs no byte more than its own size.
    image::TBankBuffer bank("bank 1", 2048);
    rec.Write_SNMP_Par_Block(bank, 0);
    const auto &b = bank.Bytes();
    EXPECT_EQ(b[579], 0x11);
    // The gap has to be zero throughout, or it would also spoil the sum, which runs over
    // everything before offset 2044. ASSERT stops at the first wrong byte and so avoids a thousand
    // reports.
    for (int i = 580; i < 1912; ++i)
        ASSERT_EQ(b[i], 0) << i;
    // The tail's 132 bytes take offsets 1912 to 2043 and end directly in front of the sum. That
    // sum grows by just the three marks, from 3170 to 3272.
    EXPECT_EQ(b[1912], 0x22);
    EXPECT_EQ(b[2043], 0x33);
    EXPECT_EQ(image::Get_U32(b, 2044), 3170u + 0x11 + 0x22 + 0x33);
}

// ---- SNMP agent ------------------------------------------------------------

const char *const Agent_ParGen =
    "<BACnet_Type>0</BACnet_Type>"
    "<BACnet_IP1>10</BACnet_IP1><BACnet_IP2>0</BACnet_IP2><BACnet_IP3>0</BACnet_IP3><BACnet_IP4>7</BACnet_IP4>"
    "<BACnet_SM1>255</BACnet_SM1><BACnet_SM2>255</BACnet_SM2><BACnet_SM3>0</BACnet_SM3><BACnet_SM4>0</BACnet_SM4>"
    "<BACnet_GAT1>10</BACnet_GAT1><BACnet_GAT2>0</BACnet_GAT2><BACnet_GAT3>0</BACnet_GAT3><BACnet_GAT4>1</BACnet_GAT4>"
    "<BACnet_EN_GAT>1</BACnet_EN_GAT><BACnet_PORT>47809</BACnet_PORT><BACnet_NAME_STA>Agent</BACnet_NAME_STA>"
    "<BACnet_DEV_IDE>1234</BACnet_DEV_IDE>"
    "<SNMP_Name_of_Station>Plant-SNMP</SNMP_Name_of_Station><SNMP_Contact>desk</SNMP_Contact>"
    "<SNMP_Location>hall 2</SNMP_Location>"
    "<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION2>0</SNMP_VERSION2><SNMP_VERSION3>1</SNMP_VERSION3>"
    "<SNMP_VER3_USER>ops</SNMP_VER3_USER><SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>"
    "<SNMP_VER3_AUTHORITY>authpw</SNMP_VER3_AUTHORITY><SNMP_VER3_AUTHORITY_MODE>SHA</SNMP_VER3_AUTHORITY_MODE>"
    "<SNMP_VER3_PRIVACY>privpw</SNMP_VER3_PRIVACY><SNMP_VER3_PRIVACY_MODE>AES</SNMP_VER3_PRIVACY_MODE>";

// An Octet String read row, an Analog Input read row and a Binary Value write
// row; "Swap" means nothing to this edition.
const char *const SNMP_Objects =
    "<BACnet_to_Modbus><BACnet_in_Read>"
    "<row Data_Type=\"Octet String\" Eng_Unit=\"95\" Position=\"100\" Bit=\"0\" Length=\"16\" Mnemonic=\"Label\" Swap=\"Y\"/>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"10\" Bit=\"0\" Length=\"4\" Mnemonic=\"Temp\"/>"
    "</BACnet_in_Read><BACnet_in_Write>"
    "<row Data_Type=\"Binary Value\" Eng_Unit=\"95\" Position=\"200\" Bit=\"3\" Length=\"1\" Mnemonic=\"Run\"/>"
    "</BACnet_in_Write></BACnet_to_Modbus>";

// The four read rows try the Enable attribute in each form: Y, N, a small y and none at all. Only
// the first and third reach the image, so an agent trap without the attribute is off. The manager
// treats a row without it as on.
const char *const Agent_Traps =
    "<SNMP_Trap><SNMP_Trap_Read>"
    "<row Enable=\"Y\" Community_Name=\"public\" Type=\"Int\" Position=\"10\" Bit=\"0\" NumBits=\"16\" Description=\"temp\" "
    "Conversion=\"Float * 10\" On_Change=\"Y\" On_Command=\"N\" On_Timer=\"Y\" Time=\"5000\" IP_Address=\"192.168.0.10\"/>"
    "<row Enable=\"N\" Community_Name=\"off\" Type=\"Int\" Position=\"1\" Bit=\"0\" NumBits=\"8\" Description=\"\" "
    "Conversion=\"None\" On_Change=\"Y\" On_Command=\"N\" On_Timer=\"N\" Time=\"0\" IP_Address=\"10.0.0.1\"/>"
    "<row Enable=\"y\" Community_Name=\"private\" Type=\"String\" Position=\"100\" Bit=\"0\" NumBits=\"4\" Description=\"label\" "
    "Conversion=\"None\" On_Change=\"N\" On_Command=\"Y\" On_Timer=\"N\" Time=\"0\" IP_Address=\"\"/>"
    "<row Community_Name=\"noswitch\" Type=\"Int\" Position=\"2\" Bit=\"0\" NumBits=\"8\" Description=\"\" Conversion=\"None\" "
    "On_Change=\"Y\" On_Command=\"N\" On_Timer=\"N\" Time=\"0\" IP_Address=\"10.0.0.2\"/>"
    "</SNMP_Trap_Read><SNMP_Trap_Write>"
    "<row Enable=\"Y\" Community_Name=\"public\" Type=\"Int\" Position=\"200\" Bit=\"3\" NumBits=\"1\" Description=\"run\" "
    "Conversion=\" float \" On_Change=\"Y\" Time=\"700\" IP_Address=\"10.0.0.1\"/>"
    "</SNMP_Trap_Write></SNMP_Trap>";

QByteArray Agent_Bank1()
{
    TGolden g(94208);
    // Objects grouped AI, BV, OCTET STRING; texts follow the 2047 records at 0x57800 + 0x7FF0.
    const uint32_t texts = 0x57800 + 2047 * 16;
    // Records are ordered by type while the number at offset 12 keeps the row's place in the file.
    // The Analog Input is the second row, so it comes first here and still carries 2. Each text
    // address moves on by the length plus a zero: 1, then 6 after "Temp", then 10 after "Run".
    g.U32(0, 10);  g.U16(4, 62); g.U8(6, 4);  g.U8(7, 0); g.U32(8, texts + 1);   g.U16(12, 2);
    // This row is from the write list, which sets the byte at offset 7 to 1. Its bit number, 3, is
    // in the byte at offset 30.
    g.U32(16, 200); g.U16(20, 95); g.U8(22, 1); g.U8(23, 1); g.U32(24, texts + 6); g.U16(28, 3); g.U8(30, 3);
    g.U32(32, 100); g.U16(36, 95); g.U8(38, 16); g.U8(39, 0); g.U32(40, texts + 10); g.U16(44, 1);
    g.Text(0x7FF0 + 1, "Temp");
    g.Text(0x7FF0 + 6, "Run");
    g.Text(0x7FF0 + 10, "Label");

    const int b = SNMP_Block;
    Block_Defaults(g, b);
    // The file's values replace the defaults that Block_Defaults wrote just before, so the order
    // of the two calls matters.
    g.Bytes(b + 40, {10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1});
    g.U16(b + 56, 47809);
    g.Text(b + 80, "Agent");
    g.U8(b + 96, 0x26);
    g.U32(b + 116, 1024);
    g.U32(b + 120, 1024);
    g.U32(b + 248, 0x57800);
    // The block counts objects per type at a place of its own: 268 for Analog Input, 376 for
    // Binary Value and 576 for Octet String.
    g.U32(b + 268, 1);     // AI
    g.U32(b + 352, 1234);
    g.U32(b + 376, 1);     // BV
    // Two read traps and one write trap are counted, without the disabled rows. The table
    // addresses after them are 0x57800 + 0x11000 and 0x57800 + 0x14000.
    g.U32(b + 416, 2);
    g.U32(b + 420, 1);
    g.U32(b + 424, 0x68800);
    g.U32(b + 428, 0x6B800);
    // The sum is 693. It holds 1 for version 1 and 4 for version 3, 16 and 32 for authentication
    // and privacy, 128 for SHA and 512 for AES. Version 2 would add 2 and is off here.
    g.U32(b + 432, 1 + 4 + 16 + 32 + 128 + 512);
    g.Text(b + 440, "Plant-SNMP");
    g.Text(b + 456, "desk");
    g.Text(b + 472, "hall 2");
    g.Text(b + 488, "ops");
    g.Text(b + 508, "authpw");
    g.Text(b + 524, "privpw");
    g.U32(b + 576, 1);     // OCTET STRING
    // This comes after the last field of the block, because the sum is taken over the bytes as
    // they stand.
    g.Close_Block(b);

    // Read traps: the two enabled rows.
    int r = Read_Traps;
    // The code 2 stands for "Float * 10". In the flag byte 0x08 marks the Int type, and 0x01 and
    // 0x04 come from On_Change and On_Timer, the two events this row switches on.
    g.U16(r + 0, 10); g.U16(r + 2, 0); g.U16(r + 4, 16); g.U8(r + 6, 2); g.U8(r + 7, 0x08 | 0x01 | 0x04);
    g.U32(r + 8, 5000); g.Text(r + 12, "public"); g.Text(r + 28, "temp"); g.Bytes(r + 44, {0x0A, 0x00, 0xA8, 0xC0});
    r += 48;
    // A String row gives its size in characters, so NumBits 4 is stored as 32 bits. The disabled
    // row before it leaves no hole: this is the second record, 48 bytes on.
    g.U16(r + 0, 100); g.U16(r + 4, 32); g.U8(r + 6, 0); g.U8(r + 7, 0x02);
    g.Text(r + 12, "private"); g.Text(r + 28, "label"); // empty address: 0.0.0.0
    // Write trap: no time, address or event bits.
    r = Write_Traps;
    // The row's conversion is " float " with blanks and a small letter, and it is still recognised
    // as 1. Its time, address and On_Change values are dropped, so the flag byte holds only the
    // Int mark.
    g.U16(r + 0, 200); g.U16(r + 2, 3); g.U16(r + 4, 1); g.U8(r + 6, 1); g.U8(r + 7, 0x08);
    g.Text(r + 12, "public"); g.Text(r + 28, "run");
    return g.B;
}

TEST(SnmpAgentImage, TypicalProjectMatchesTheHandBuiltImage)
{
    TProject p(converter::SNMP_Agent);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(Agent_ParGen));
    p.Write(QStringLiteral("SNMP_BACnet_SetAccess.xml"), QLatin1String(SNMP_Objects));
    p.Write(QStringLiteral("SNMP_Trap.xml"), QLatin1String(Agent_Traps));
    Build_And_Save();
    EXPECT_EQ(p.Bin_Entries(), QStringList{QStringLiteral("bank1.bin")});
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), Agent_Bank1()));
}

TEST(SnmpAgentImage, EmptyProjectKeepsTheTableAddressesAndZeroTables)
{
    TProject p(converter::SNMP_Agent);
    // Unlike the BACnet/Modbus editions, this one builds without ParGen.xml. The bank still has
    // its full length, and the table addresses are entered although both trap tables are empty.
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank1.size(), 94208);
    TGolden g(94208);
    Block_Defaults(g, SNMP_Block);
    g.U8(SNMP_Block + 96, 0x26);
    g.U32(SNMP_Block + 248, 0x57800);
    g.U32(SNMP_Block + 424, 0x68800);
    g.U32(SNMP_Block + 428, 0x6B800);
    g.Close_Block(SNMP_Block);
    EXPECT_TRUE(Same_Bytes(bank1, g.B));
}

// One ParGen body with the flag word it must give and the three version 3 texts that may be
// stored. An empty text means that the field must be zero.
struct TAgentFlagCase
{
    const char *body;
    uint32_t flags;
    const char *user;
    const char *auth;
    const char *priv;
};

TEST(SnmpAgentImage, VersionAndSecurityBitsDecideTheStoredSecrets)
{
    // These are added to every case, so each file holds all three texts. What ends up in the image
    // then depends on the version and security elements alone.
    const char *const secrets = "<SNMP_VER3_USER>ops</SNMP_VER3_USER><SNMP_VER3_AUTHORITY>a</SNMP_VER3_AUTHORITY>"
                                "<SNMP_VER3_PRIVACY>p</SNMP_VER3_PRIVACY>";
    // Without version 3 the security level counts for nothing and the flags are just 1 + 2. With
    // it, 692 is 4 + 16 + 32 + 128 + 512, and DES in place of AES gives 0x1B4, with 256 for the
    // 512. The level is matched without regard to case or outer blanks. If no authentication mode
    // is given, 0x40 is set, not the 0x80 of SHA.
    const TAgentFlagCase cases[] = {
        {"<SNMP_VERSION1>1</SNMP_VERSION1><SNMP_VERSION2>1</SNMP_VERSION2><SNMP_VERSION3>0</SNMP_VERSION3>"
         "<SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>", 3, "", "", ""},
        {"<SNMP_VERSION3>1</SNMP_VERSION3><SNMP_VER3_SECURITY_LEVEL>Auth Priv</SNMP_VER3_SECURITY_LEVEL>"
         "<SNMP_VER3_AUTHORITY_MODE>SHA</SNMP_VER3_AUTHORITY_MODE><SNMP_VER3_PRIVACY_MODE>AES</SNMP_VER3_PRIVACY_MODE>",
         692, "ops", "a", "p"},
        {"<SNMP_VERSION3>1</SNMP_VERSION3><SNMP_VER3_SECURITY_LEVEL> auth priv </SNMP_VER3_SECURITY_LEVEL>"
         "<SNMP_VER3_AUTHORITY_MODE>SHA</SNMP_VER3_AUTHORITY_MODE><SNMP_VER3_PRIVACY_MODE>DES</SNMP_VER3_PRIVACY_MODE>",
         0x1B4, "ops", "a", "p"},
        {"<SNMP_VERSION3>1</SNMP_VERSION3><SNMP_VER3_SECURITY_LEVEL>Auth NoPriv</SNMP_VER3_SECURITY_LEVEL>",
         0x4 | 0x10 | 0x40, "ops", "a", ""},
        {"<SNMP_VERSION3>1</SNMP_VERSION3>", 0x4, "ops", "", ""},
        {"<SNMP_VERSION1>yes</SNMP_VERSION1>", 0, "", "", ""},
    };
    for (const TAgentFlagCase &c : cases) {
        SCOPED_TRACE(c.body);
        TProject p(converter::SNMP_Agent);
        // The texts are inserted before the closing tag, so they become children of the same root
        // as the case's own elements.
        p.Write(QStringLiteral("ParGen.xml"), ParGen(c.body) .replace(QStringLiteral("</Par_Gen>"), QLatin1String(secrets) + QStringLiteral("</Par_Gen>")));
        Build_And_Save();
        const QByteArray block = p.Read_Bin(QStringLiteral("bank1.bin")).mid(SNMP_Block, 2048);
        EXPECT_EQ(Le32(block, 432), c.flags);
        // Padding the expected text to the field's width checks the bytes behind it too, so the
        // rest of a longer text could not stay in the image unnoticed.
        EXPECT_EQ(block.mid(488, 20), QByteArray(c.user).leftJustified(20, '\0'));
        EXPECT_EQ(block.mid(508, 16), QByteArray(c.auth).leftJustified(16, '\0'));
        EXPECT_EQ(block.mid(524, 16), QByteArray(c.priv).leftJustified(16, '\0'));
        EXPECT_EQ(Le32(block, 2044), Sum_Bytes(block, 0, 2044));
    }
}

TEST(SnmpAgentImage, MstpSettingsGoToTheFirstOrTheFieldPort)
{
    const char *const mstp =
        "<BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate><BACnet_Ser_Parity>1</BACnet_Ser_Parity>"
        "<BACnet_Ser_ID>17</BACnet_Ser_ID><BACnet_Ser_DEV_IDE>4321</BACnet_Ser_DEV_IDE>"
        "<BACnet_Ser_NAME_STA>Line</BACnet_Ser_NAME_STA><BACnet_Ser_Max_Master>9</BACnet_Ser_Max_Master>"
        "<BACnet_EN_GAT>0</BACnet_EN_GAT><BACnet_GAT1>192</BACnet_GAT1><BACnet_PORT>1</BACnet_PORT>";
    // Type 1 puts MS/TP on the first port and type 2 on the field port. All the other expectations
    // are the same for both.
    for (int bacnetType : {1, 2}) {
        SCOPED_TRACE(bacnetType);
        TProject p(converter::SNMP_Agent);
        p.Write(QStringLiteral("ParGen.xml"),
                QStringLiteral("<Par_Gen><BACnet_Type>%1</BACnet_Type>%2</Par_Gen>").arg(bacnetType).arg(QLatin1String(mstp)));
        Build_And_Save();
        const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin")).mid(SNMP_Block, 2048);
        // Baud rate and parity lie at 12 and 18 for the first port and at 60 and 66 for the field
        // port. The port that is not used must keep its default of 9600.
        const int baud = bacnetType == 1 ? 12 : 60;
        const int parity = bacnetType == 1 ? 18 : 66;
        EXPECT_EQ(Le32(b, baud), 57600u);
        EXPECT_EQ(Le32(b, bacnetType == 1 ? 60 : 12), 9600u);
        EXPECT_EQ(uint8_t(b[parity]), 2); // "odd" is stored as 2
        EXPECT_EQ(uint8_t(b[256]), 17);
        EXPECT_EQ(uint8_t(b[257]), 0);   // the agent keeps no Max_Master
        EXPECT_EQ(Le32(b, 412), 4321u);
        EXPECT_EQ(b.mid(80, 16), QByteArray("Line").leftJustified(16, '\0'));
        EXPECT_EQ(b.mid(40, 12), QByteArray::fromHex("c0a80005ffffff00ffffffff")); // defaults, gateway off
        EXPECT_EQ(uint8_t(b[56]) | uint8_t(b[57]) << 8, 10001); // BACnet/IP port untouched
        EXPECT_EQ(Le32(b, 352), 0u);
    }
}

TEST(SnmpAgentImage, TooManyEnabledTrapsOrAValueOutOfItsFieldStopTheBuild)
{
    struct Case
    {
        QString traps;
        QString message;
    };
    QString many;
    // 257 rows are one more than a trap table can hold. All of them are valid on their own, so
    // only their number can stop the build.
    for (int i = 0; i < 257; ++i)
        many += QStringLiteral("<row Enable=\"Y\" Type=\"Int\" Position=\"%1\" NumBits=\"8\"/>").arg(i);
    // In the second case the faulty row is named row 2, although the row before it is disabled:
    // the message counts rows as they stand in the file. In the third, 8192 characters make 65536
    // bits, one more than the field takes, and the message shows the converted number.
    const Case cases[] = {
        {QStringLiteral("<SNMP_Trap><SNMP_Trap_Read/><SNMP_Trap_Write>%1</SNMP_Trap_Write></SNMP_Trap>").arg(many),
         QStringLiteral("SNMP_Trap.xml: the list SNMP_Trap_Write holds more enabled rows than the configuration image can carry (256).")},
        {QStringLiteral("<SNMP_Trap><SNMP_Trap_Read><row Enable=\"N\"/><row Enable=\"Y\" Type=\"Int\" Position=\"70000\"/>"
                        "</SNMP_Trap_Read></SNMP_Trap>"),
         QStringLiteral("SNMP_Trap.xml, row 2 of SNMP_Trap_Read: Position = 70000 does not fit its field in the "
                        "configuration image (0 to 65535).")},
        {QStringLiteral("<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Type=\"String\" NumBits=\"8192\"/>"
                        "</SNMP_Trap_Read></SNMP_Trap>"),
         QStringLiteral("SNMP_Trap.xml, row 1 of SNMP_Trap_Read: NumBits = 65536 does not fit its field in the "
                        "configuration image (0 to 65535).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TProject p(converter::SNMP_Agent);
        // An older bank file has to survive the failed build. The save step at the end must refuse
        // too, since no finished image exists.
        p.Write_Bin(QStringLiteral("bank1.bin"), QByteArray("earlier"));
        p.Write(QStringLiteral("SNMP_Trap.xml"), c.traps);
        try {
            Create_Bin_Configuration();
            FAIL() << "the build went through";
        } catch (const EImageBuildError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1.bin")), QByteArray("earlier"));
    }
}

TEST(SnmpAgentImage, ParGenNumberOutOfItsFieldStopsTheBuild)
{
    TProject p(converter::SNMP_Agent);
    p.Write(QStringLiteral("ParGen.xml"), ParGen("<BACnet_IP1>300</BACnet_IP1>"));
    try {
        Create_Bin_Configuration();
        FAIL() << "the build went through";
    } catch (const EImageBuildError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ParGen.xml: BACnet_IP1 = 300 does not fit its field in the configuration "
                                              "image (0 to 255)."));
    }
    EXPECT_TRUE(p.Bin_Entries().isEmpty());

    // A text that is no number keeps its default, as always.
    p.Write(QStringLiteral("ParGen.xml"), ParGen("<BACnet_IP1>ten</BACnet_IP1><BACnet_PORT>0xBAC0</BACnet_PORT>"));
    Build_And_Save();
    const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin")).mid(SNMP_Block, 2048);
    EXPECT_EQ(uint8_t(b[40]), 192);
    EXPECT_EQ(uint8_t(b[56]) | uint8_t(b[57]) << 8, 0xBAC0);
}

TEST(SnmpAgentImage, LongHandEditedTextsAreCutAtTheirFields)
{
    TProject p(converter::SNMP_Agent);
    // Version 3 is switched on because the user name is stored only then. All the texts are longer
    // than their fields, and the checks below show where each one ends.
    p.Write(QStringLiteral("ParGen.xml"),
            ParGen("<SNMP_Name_of_Station>ABCDEFGHIJKLMNOPQRST</SNMP_Name_of_Station>"
                   "<SNMP_Contact>0123456789abcdefXYZ</SNMP_Contact><BACnet_NAME_STA>NameOfSeventeen17</BACnet_NAME_STA>"
                   "<SNMP_VERSION3>1</SNMP_VERSION3><SNMP_VER3_USER>UserNameOfTwentyTwo22</SNMP_VER3_USER>"));
    p.Write(QStringLiteral("SNMP_Trap.xml"),
            QStringLiteral("<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" Type=\"Int\" Community_Name=\"CommunityOfTwenty20\" "
                           "Description=\"Descr\"/></SNMP_Trap_Read></SNMP_Trap>"));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    const QByteArray b = bank1.mid(SNMP_Block, 2048);
    // This field keeps its last byte as a zero, so 15 of the 20 letters remain. The user name does
    // the same with 19 characters in 20 bytes.
    EXPECT_EQ(b.mid(440, 16), QByteArray("ABCDEFGHIJKLMNO").leftJustified(16, '\0'));
    // The contact fills all 16 bytes and has no closing zero, and the BACnet station name below is
    // treated alike. Whoever reads these fields must stop at their width.
    EXPECT_EQ(b.mid(456, 16), QByteArray("0123456789abcdef"));
    EXPECT_EQ(b.mid(472, 16), QByteArray(16, '\0'));
    EXPECT_EQ(b.mid(80, 16), QByteArray("NameOfSeventeen1"));
    EXPECT_EQ(b.mid(488, 20), QByteArray("UserNameOfTwentyTwo").leftJustified(20, '\0'));
    // In the trap table the community name is cut to 15 characters and a zero. The description
    // behind it starts at its own offset, untouched by the longer text.
    EXPECT_EQ(bank1.mid(Read_Traps + 12, 16), QByteArray("CommunityOfTwen").leftJustified(16, '\0'));
    EXPECT_EQ(bank1.mid(Read_Traps + 28, 16), QByteArray("Descr").leftJustified(16, '\0'));
}

// ---- SNMP manager ----------------------------------------------------------

TEST(SnmpManagerImage, WithoutAnyFileTheImageEndsAfterTheEmptyString)
{
    TProject p(converter::SNMP_Manager);
    Build_And_Save();
    // The 496 request rows are kept in the image even when none is used, and one zero byte follows
    // as the empty string.
    TGolden g(87489);
    Block_Defaults(g, SNMP_Block);
    g.U8(SNMP_Block + 96, 0x26);
    g.U32(SNMP_Block + 248, 0x57800);
    g.U32(SNMP_Block + 368, 0x68800);
    g.Close_Block(SNMP_Block);
    // The bytes of 0x57800 add 125, those of 0x68800 add 142 and 0x26 adds 38, so 3170 becomes
    // 3475. This tests the hand-built image itself before it is used for comparison.
    EXPECT_EQ(Le32(g.B, SNMP_Block + 2044), 3475u); // 3170 + 0x26 + the two addresses' bytes
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

TEST(SnmpManagerImage, ParGenWithoutManagerFileFillsTheBlockOnly)
{
    TProject p(converter::SNMP_Manager);
    p.Write(QStringLiteral("ParGen.xml"),
            ParGen("<BACnet_Type>0</BACnet_Type><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2>"
                   "<BACnet_IP3>2</BACnet_IP3><BACnet_IP4>3</BACnet_IP4><BACnet_EN_GAT>1</BACnet_EN_GAT>"
                   "<BACnet_NAME_STA>Mgr</BACnet_NAME_STA><BACnet_DEV_IDE>77</BACnet_DEV_IDE>"
                   "<SNMP_Agent_IP1>172</SNMP_Agent_IP1><SNMP_Agent_IP2>16</SNMP_Agent_IP2>"
                   "<SNMP_Agent_IP3>0</SNMP_Agent_IP3><SNMP_Agent_IP4>9</SNMP_Agent_IP4>"
                   "<SNMP_Agent_EN_GAT>0</SNMP_Agent_EN_GAT>"));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    ASSERT_EQ(bank1.size(), 87489);

    TGolden g(87489);
    const int b = SNMP_Block;
    Block_Defaults(g, b);
    // In this edition the SNMP agent's address takes the place at 40, and the BACnet address goes
    // to 304. Each has its own gateway switch: off here, which gives four times 255, and on for
    // BACnet, which gives the default 192.168.0.1.
    g.Bytes(b + 40, {172, 16, 0, 9, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 56, 47808);
    g.Text(b + 80, "Mgr");
    g.U8(b + 96, 0x26);
    g.U32(b + 116, 1440);
    g.U32(b + 120, 1440);
    g.U32(b + 248, 0x57800);
    g.Bytes(b + 304, {10, 1, 2, 3, 255, 255, 255, 0, 192, 168, 0, 1});
    g.U32(b + 352, 77);
    g.U32(b + 368, 0x68800);
    g.Close_Block(b);
    EXPECT_TRUE(Same_Bytes(bank1, g.B));
}

// The second row is disabled and must leave no request and no string. The third has no Enable and
// counts as on. The fourth has blanks around a small y and a time that is no number.
const char *const Manager_Rows =
    "<SNMP_Agent_Access>"
    "<row Enable=\"Y\" IP_Address=\"192.168.0.20\" Version=\"1\" Community_String=\"public\" OID=\"1.3.6.1.2.1.1.3.0\" "
    "Type=\"Int\" Mode=\"Get\" On_Change=\"N\" On_Command=\"N\" On_Timer=\"Y\" Time=\"2000\" Position=\"4\" "
    "Number_Bytes=\"4\" ConvertFrom=\"Float * 10\" Cancel=\"N\"/>"
    "<row Enable=\"N\" IP_Address=\"192.168.0.99\" Version=\"1\" OID=\"9.9\"/>"
    "<row IP_Address=\"192.168.0.21\" Version=\"2\" OID=\"1.3.6.1.2.1.1.3.0\" Type=\"String\" Mode=\"Set\" "
    "Position=\"8\" Number_Bytes=\"2\" Cancel=\"Y\"/>"
    "<row Enable=\" y \" Version=\"3\" OID=\"1.3.6.1.4.1.9\" User=\"ops\" Auth_Pass=\"a1\" Security_Level=\"Auth NoPriv\" "
    "Auth_Mode=\"SHA\" Mode=\"Trap\" Position=\"12\" Time=\"abc\"/>"
    "</SNMP_Agent_Access>";

TEST(SnmpManagerImage, RequestsPointIntoTheStringPool)
{
    TProject p(converter::SNMP_Manager);
    p.Write(QStringLiteral("SNMP_Manager.xml"), QLatin1String(Manager_Rows));
    Build_And_Save();

    // Pool order: OID of row 1, its community, the default community of the
    // second request, then the third request's OID, user and both passwords.
    // String k lies at E + 1 + the lengths (+1 each) of the strings before it.
    const uint32_t E = Empty_String;
    // The first OID is 17 characters and a zero, so the next string starts 18 bytes on, and each
    // later one follows in the same way. Two requests use this OID and share the one copy.
    const uint32_t oid1 = E + 1, pub = E + 1 + 18, ravine = E + 1 + 25, oid2 = E + 1 + 32, ops = E + 1 + 46,
                   a1 = E + 1 + 50, cinder = E + 1 + 53;
    // The 66 bytes are the seven strings with a closing zero each. They follow the empty string
    // that ends the shortest image.
    TGolden g(87489 + 66);
    const int b = SNMP_Block;
    Block_Defaults(g, b);
    g.U8(b + 96, 0x26);
    g.U32(b + 248, 0x57800);
    // Three requests are counted, since the disabled row does not take part.
    g.U32(b + 364, 3);
    g.U32(b + 368, 0x68800);
    g.Close_Block(b);

    int r = Requests;
    g.U32(r + 0, 2000); g.Bytes(r + 4, {0x14, 0x00, 0xA8, 0xC0}); g.U32(r + 8, 0x10 | 0x4 | 0x8);
    // The two fields that a version 1 request has no use for point at the empty string and not at
    // 0, so every string field holds an address within the image.
    g.U32(r + 12, pub); g.U32(r + 16, E); g.U32(r + 20, E); g.U16(r + 24, 4); g.U8(r + 28, 2); g.U8(r + 29, 0);
    g.U8(r + 30, 4); g.U32(r + 32, oid1);
    r += 36;
    // The row gives no time, so 1000 is stored. Version 2 gives 0x20 and Cancel gives 0x80. The
    // mode byte at 29 is 0 for Get, 1 for Set and 2 for Trap.
    g.U32(r + 0, 1000); g.Bytes(r + 4, {0x15, 0x00, 0xA8, 0xC0}); g.U32(r + 8, 0x20 | 0x80);
    g.U32(r + 12, ravine); g.U32(r + 16, E); g.U32(r + 20, E); g.U16(r + 24, 8); g.U8(r + 28, 0); g.U8(r + 29, 1);
    g.U8(r + 30, 2); g.U32(r + 32, oid1);
    r += 36;
    // "abc" as a time also gives 1000, and the absent address gives 0. The flags are 0x40 for
    // version 3, 0x1000 for authentication and 0x8000 for SHA.
    g.U32(r + 0, 1000); g.U32(r + 4, 0); g.U32(r + 8, 0x40 | 0x1000 | 0x8000);
    // With version 3 the field at 12, which holds the community otherwise, points at the user
    // name. The field at 20 gets the default privacy password, because the row has none, even
    // though its level asks for no privacy.
    g.U32(r + 12, ops); g.U32(r + 16, a1); g.U32(r + 20, cinder); g.U16(r + 24, 12); g.U8(r + 28, 0); g.U8(r + 29, 2);
    g.U8(r + 30, 1); g.U32(r + 32, oid2);

    // The strings are written in the order in which the build first meets them, so this list has
    // to match the offsets worked out above.
    int s = 87489;
    for (const char *text : {"1.3.6.1.2.1.1.3.0", "public", "ravine", "1.3.6.1.4.1.9", "ops", "a1", "Cindermantle"}) {
        g.Text(s, text);
        s += int(strlen(text)) + 1;
    }
    ASSERT_EQ(s, 87489 + 66);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank1.bin")), g.B));
}

TEST(SnmpManagerImage, PoolKeepsStringsThatDifferOnlyByCaseOrBlank)
{
    image::TSNMPStrings strings;
    // Strings are numbered from 1, and adding one that is already there returns its old number.
    // The comparison is exact, so a trailing blank or another case makes a new entry. An empty
    // string is entered like any other, as the fourth.
    EXPECT_EQ(strings.Add_SNMP_String(QStringLiteral("oid")), 1u);
    EXPECT_EQ(strings.Add_SNMP_String(QStringLiteral("oid ")), 2u);
    EXPECT_EQ(strings.Add_SNMP_String(QStringLiteral("OID")), 3u);
    EXPECT_EQ(strings.Add_SNMP_String(QStringLiteral("oid")), 1u);
    EXPECT_EQ(strings.Add_SNMP_String(QString()), 4u);
    EXPECT_EQ(strings.Count(), 4);
}

TEST(SnmpManagerImage, SecurityAndVersionFlags)
{
    struct Case
    {
        const char *attributes;
        uint32_t flags;
    };
    // Version 0 gives the same bit as version 3, and a text that is no number gives that of
    // version 1. The security bits are 0x1000 for authentication, 0x2000 for privacy, 0x4000 for
    // MD5, 0x8000 for SHA, 0x10000 for DES and 0x20000 for AES. An unknown authentication mode is
    // taken as SHA, and with version 2 the level has no effect.
    const Case cases[] = {
        {"Version=\"0\"", 0x40},
        {"Version=\"x\"", 0x10},
        {"Version=\"3\" Security_Level=\"Auth Priv\" Auth_Mode=\"MD5\" Priv_Mode=\"DES\"", 0x40 | 0x3000 | 0x4000 | 0x10000},
        {"Version=\"3\" Security_Level=\"Auth Priv\" Auth_Mode=\"?\" Priv_Mode=\"AES\"", 0x40 | 0x3000 | 0x8000 | 0x20000},
        {"Version=\"3\" Security_Level=\"\"", 0x40},
        {"Version=\"3\" Security_Level=\"NoAuth NoPriv\"", 0x40},
        {"Version=\"2\" Security_Level=\"Auth Priv\"", 0x20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attributes);
        TProject p(converter::SNMP_Manager);
        p.Write(QStringLiteral("SNMP_Manager.xml"),
                QStringLiteral("<SNMP_Agent_Access><row OID=\"1\" %1/></SNMP_Agent_Access>").arg(QLatin1String(c.attributes)));
        Build_And_Save();
        // The flag word is the third field of the first request, at offset 8.
        EXPECT_EQ(Le32(p.Read_Bin(QStringLiteral("bank1.bin")), Requests + 8), c.flags);
    }
}

TEST(SnmpManagerImage, MstpOnTheFieldPortAndTooManyRequests)
{
    {
        TProject p(converter::SNMP_Manager);
        p.Write(QStringLiteral("ParGen.xml"),
                ParGen("<BACnet_Type>2</BACnet_Type><BACnet_Ser_ID>5</BACnet_Ser_ID><BACnet_Ser_DEV_IDE>900</BACnet_Ser_DEV_IDE>"
                       "<BACnet_Ser_Baudrate>5</BACnet_Ser_Baudrate><BACnet_Ser_Parity>2</BACnet_Ser_Parity>"
                       "<BACnet_Ser_Max_Master>50</BACnet_Ser_Max_Master>"));
        Build_And_Save();
        const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin")).mid(SNMP_Block, 2048);
        EXPECT_EQ(uint8_t(b[256]), 5);
        EXPECT_EQ(Le32(b, 412), 900u);
        // The baud rate index 5 means 115200, and it goes to the field port at 60, since
        // BACnet_Type 2 selects that port.
        EXPECT_EQ(Le32(b, 60), 115200u);
        EXPECT_EQ(uint8_t(b[66]), 2);
        EXPECT_EQ(uint8_t(b[257]), 0); // Max_Master only with MS/TP on the first port
        // The BACnet address, mask and gateway are not filled in with MS/TP and stay zero.
        EXPECT_EQ(b.mid(304, 12), QByteArray(12, '\0'));
    }
    {
        TProject p(converter::SNMP_Manager);
        QString rows;
        // 497 enabled rows are one more than the request table holds. Each is valid in itself, and
        // their OIDs differ.
        for (int i = 0; i < 497; ++i)
            rows += QStringLiteral("<row OID=\"1.%1\"/>").arg(i);
        rows += QStringLiteral("<row Enable=\"N\"/>");
        p.Write(QStringLiteral("SNMP_Manager.xml"), QStringLiteral("<SNMP_Agent_Access>%1</SNMP_Agent_Access>").arg(rows));
        EXPECT_THROW(Create_Bin_Configuration(), EImageBuildError);
        EXPECT_TRUE(p.Bin_Entries().isEmpty());
    }
}

TEST(SnmpManagerImage, PoolThatDoesNotFitTheBankStopsTheBuild)
{
    TProject p(converter::SNMP_Manager);
    QString rows;
    const QString longText(300, QLatin1Char('x'));
    // The number of rows is the largest allowed, so the table itself fits. The index at the end
    // keeps the OIDs apart, since equal ones would be stored once. With their closing zeros they
    // need 150,674 bytes, which is more than the bank has left behind the table.
    for (int i = 0; i < 496; ++i)
        rows += QStringLiteral("<row OID=\"%1%2\"/>").arg(longText).arg(i);
    p.Write(QStringLiteral("SNMP_Manager.xml"), QStringLiteral("<SNMP_Agent_Access>%1</SNMP_Agent_Access>").arg(rows));
    EXPECT_THROW(Create_Bin_Configuration(), EImageBuildError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());
}

} // namespace
