// Images of the M-Bus editions: the first-generation banks of types 1 and 20
// (Ethernet and MS/TP layouts), the second-generation image and its
// parameter block (types 1, 20, 21), and the banks of the special editions
// 1001 to 1003, built through Create_Bin_Configuration and Save_Bin_Files
// over hand-written project folders. Expected bytes are set field by field
// from the documented layouts.

#include "app/converter_types.h"
#include "app/project/pargen_file.h"
#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "image/build/bin_configuration.h"
#include "image/build/project_files.h"
#include "image/mbus/mbus_par_block.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

using image_test::Build_And_Save;
using image_test::Le32;
using image_test::Same_Bytes;
using image_test::Sum_Bytes;
using image_test::TGolden;
using image_test::TProject;

namespace {

// Wraps the body in the root element and adds nothing to it, so whatever a test leaves out of the
// body is missing from the file. The tests of defaults and of a missing meter element depend on
// that.
QString ParGen(const QString &body)
{
    return QStringLiteral("<Par_Gen>") + body + QStringLiteral("</Par_Gen>");
}

// The meter settings shared by most tests of the wired editions. Index 5 comes out as 9600 baud
// and parity 1 as the value 3 in the general block, while the trailers keep 5 and 1 as stored. The
// delay 300 is 0x012C, hence the byte pair 2C 01 in the expected trailers.
const QString Meter_Elements =
    QStringLiteral("<Meter_Baud>5</Meter_Baud><Meter_Par>1</Meter_Par><Meter_Req_Delay>300</Meter_Req_Delay>");

// The version comment stands behind the closing root tag, which XML permits. The malformed network
// in the missing-element test is written by hand instead, because this helper closes its root.
QString Network(const QString &nodes)
{
    return QStringLiteral("<M-Bus_Network>") + nodes + QStringLiteral("</M-Bus_Network><!--SW_VERSION = 1.608-->");
}

// Enable is fixed to 1 here, so a disabled variable, or one without the attribute, has to be
// spelled out by hand. Passing Enable in the attributes would give the element the same attribute
// twice, which is not well-formed XML.
QString Var(const QString &attrs)
{
    return QStringLiteral("<Variabile Enable=\"1\" %1/>").arg(attrs);
}

// The defaults of the second-generation block (before any reader ran).
void Gen2_Block_Defaults(TGolden &g, int b)
{
    // The bytes set in this function add up to 3965, the check sum that two tests state as a
    // literal. For example 9600 is 0x2580 and contributes 37 + 128 = 165. A changed default
    // therefore needs a new literal in both places.
    g.U32(b + 0, 125000);
    g.U32(b + 4, 125000);
    g.U32(b + 8, 9600);
    // These apply only until a settings document is read: the reader rules expect 0 and 5 as the
    // third and fourth bytes for type 1, where this function has 2 and 205.
    g.Bytes(b + 40, {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(b + 52, 10000);
    g.U16(b + 54, 10001);
    g.U16(b + 56, 10001);
    g.U8(b + 58, 10);
    g.U32(b + 60, 9600);
    g.U32(b + 508, 2400);
    g.U8(b + 529, 1);
    // Both ends are included, so this sets eight bytes; the loop below sets four in the same way.
    for (int i = 532; i <= 539; ++i)
        g.U8(b + i, 8);
    for (int i = 559; i <= 562; ++i)
        g.U8(b + i, 1);
    g.U8(b + 570, 191);
    g.U8(b + 590, 1);
    g.U32(b + 596, 0x67C00);
}

// ---- first generation: positions, tables and objects (Ethernet layout) --------

// Node 1: secondary address 16909060, node state and identification number as
// positive integers, an analog variable (Type 0) and a time point (Type 20).
// Node 2: primary address 7, a disabled variable and a unit-text variable.
const QString Gen1_Network = Network(
    QStringLiteral("<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"16909060\" Descrizione=\"Heat\" Send_SND_NKE=\"1\" "
                   "Reset_App=\"0\" Node_State=\"1\" Ident_Num=\"1\" BCDtoINT_IN=\"0\" Swap_IN=\"0\" Node_ID_Type=\"1\" "
                   "Var_List_Type=\"0\" Cut_After=\"2\" NS_VarType=\"0\">")
    + Var(QStringLiteral("Desc=\"Energy\" Type=\"0\" Fun_Field=\"1\" Dim=\"2\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" VIFE=\"0\" "
                         "BCDtoINT=\"0\" VIF_ASCII=\"\" Length=\"0\" Position=\"1\" BACnet_EngUnits=\"19\" BACnet_DataType=\"0\" "
                         "Post_Operation=\"0\""))
    + Var(QStringLiteral("Desc=\"Time\" Type=\"20\" Fun_Field=\"0\" Dim=\"3\" Length=\"9\" Position=\"2\""))
    + QStringLiteral("</Nodo><Nodo Enable_Node=\"1\" ID_Primary=\"7\" Node_ID_Type=\"0\" Descrizione=\"Water\">"
                     "<Variabile Enable=\"0\" Desc=\"Off\" Type=\"0\"/>")
    + Var(QStringLiteral("Desc=\"Units\" Type=\"21\" Dim=\"2\" VIF_ASCII=\"abc\" StoNumber=\"-1\" Tariff=\"4294967298\""))
    + QStringLiteral("</Nodo>"));

// Builds what follows the 2048-byte block: a 9-byte header, two nodes of 23 bytes (2057, 2080),
// three variables of 24 bytes (2103, 2127, 2151), the unit texts (2175) and a 6-byte trailer
// (2178), ending at 2184. Inserting a node or variable moves every address after it.
QByteArray Gen1_Bank1_Tables()
{
    // From offset 2048 on.
    TGolden g(2184 - 2048);
    // Turns an offset within the bank into an index of this array, so the numbers below are the
    // same ones that the address fields themselves hold.
    auto o = [](int a) { return a - 2048; };
    g.U8(o(2048), 0x20);
    // The two header addresses are the start of the node table, right behind the header, and the
    // start of the trailer.
    g.U32(o(2049), 2057);
    g.U32(o(2053), 2178);
    // node 1 at 2057
    g.Bytes(o(2057), {1, 1, 2, 3, 4});
    g.U16(o(2062), 2);
    // The variables of node 1 follow the node table directly: 2057 + 2 * 23 = 2103.
    g.U32(o(2064), 2103);
    g.U8(o(2068), 1);     // SND_NKE
    g.U8(o(2070), 1);     // Node_State
    g.U16(o(2071), 0);    // Add_NS
    g.U8(o(2073), 1);     // Ident_Num
    g.U16(o(2074), 4);    // Add_IN
    g.U8(o(2079), 3);     // Cut_After 2 + 1
    // node 2 at 2080
    g.Bytes(o(2080), {0, 0, 0, 0, 7});
    // One, although node 2 has two variable elements in the file: the disabled one is neither
    // counted nor given a record. Its variables start behind the two of node 1, at 2103 + 2 * 24 =
    // 2151.
    g.U16(o(2085), 1);
    g.U32(o(2087), 2151);
    // Node 2 enables neither its state nor its identification number. Both position fields then
    // hold the running position, 20, which is where its first variable goes.
    g.U16(o(2094), 20);
    g.U16(o(2097), 20);
    // The value for a node without Cut_After; a given number is stored plus one, as in node 1.
    g.U8(o(2102), 250);
    // variables at 2103
    auto var = [&](int at, int type, int fun, int dif, int pos, int lenVif, int position) {
        // The length and address of the unit text stand apart from the text itself. All three
        // records hold 2175 because the first two have texts of length 0, so the text area has not
        // moved on when the third is reached.
        g.U8(o(at), type);
        g.U8(o(at + 1), fun);
        g.U8(o(at + 2), dif);
        g.U16(o(at + 3), pos);
        g.U8(o(at + 17), lenVif);
        g.U32(o(at + 18), 2175);
        g.U8(o(at + 22), position);
    };
    // Positions run on by the size of each value: state 0, identification 4, Energy 8 with four
    // bytes, Time 12 with eight bytes, Units 20. The data codes 4 and 7 are the M-Bus codes for
    // 32-bit and 64-bit integers.
    var(2103, 0, 2, 4, 8, 0, 1);
    var(2127, 20, 0, 7, 12, 0, 2);
    var(2151, 21, 0, 4, 20, 3, 1);
    g.U32(o(2151 + 6), 0xFFFFFFFF); // storage number -1: its low 32 bits
    g.U32(o(2151 + 10), 2);         // tariff 2^32 + 2: its low 32 bits
    // The unit text "abc" is stored last character first.
    g.Text(o(2175), "cba");
    // trailer: Meter_Baud and Meter_Par as stored, delay, NS error code, nodes
    g.Bytes(o(2178), {5, 1, 0x2C, 0x01, 255, 2});
    return g.B;
}

// Builds the object bank: 16-byte records from offset 0, names from 0x8000, and zeros in between
// and up to 67584, which leaves 0x8800 bytes for the names. The size is the same however few
// objects there are.
QByteArray Gen1_Bank2()
{
    TGolden g(67584);
    // Records hold absolute name addresses, not file offsets: the name at file offset 0x8001 is
    // referred to as 0x68001.
    const uint32_t text = 0x68000;
    auto entry = [&](int i, uint32_t pos, int unit, int len, int flags, uint32_t textOffset) {
        // A record is position (4 bytes), unit (2), length (1), flags (1) and name address (4).
        // The last four bytes stay zero.
        g.U32(16 * i, pos);
        g.U16(16 * i + 4, unit);
        g.U8(16 * i + 6, len);
        g.U8(16 * i + 7, flags);
        g.U32(16 * i + 8, text + textOffset);
    };
    // Records are grouped by object kind, not by node, which is why Units of node 2 comes after
    // the two node objects of node 1. Name offsets start at 1 and grow by the length plus a
    // terminating zero: Energy takes 1 to 7, so Time starts at 8.
    entry(0, 8, 19, 4, 0, 1);   // AI Energy
    entry(1, 12, 95, 8, 0, 8);  // DTV Time
    entry(2, 0, 95, 4, 0, 13);  // PIV NS_Heat
    entry(3, 4, 95, 4, 0, 21);  // PIV IN_Heat
    entry(4, 20, 95, 4, 0, 29); // PIV Units
    // The command objects have no place of their own in the exchange memory: all four have
    // position 0 and differ from the value objects by flag 1.
    entry(5, 0, 95, 4, 1, 35);  // MSV command objects
    entry(6, 0, 95, 4, 1, 52);
    entry(7, 0, 95, 4, 1, 60);
    entry(8, 0, 95, 4, 1, 76);
    const int t = 0x8000;
    g.Text(t + 1, "Energy");
    g.Text(t + 8, "Time");
    g.Text(t + 13, "NS_Heat");
    g.Text(t + 21, "IN_Heat");
    g.Text(t + 29, "Units");
    g.Text(t + 35, "AppReset_SUBCODE");
    g.Text(t + 52, "Address");
    g.Text(t + 60, "Execute_Command");
    g.Text(t + 76, "Reset_Converter");
    return g.B;
}

TEST(MBusGen1, EthernetLayoutTablesPositionsAndObjects)
{
    // The fixture has to exist before anything is written or built, since it sets the converter
    // type and the folders that the build reads from shared state. Its destructor clears that
    // state for the next test.
    TProject p(converter::MBus);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(QStringLiteral("<BACnet_Type>0</BACnet_Type>") + Meter_Elements));
    p.Write(QStringLiteral("M_Bus.xml"), Gen1_Network);
    Build_And_Save();

    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    // 2048 bytes of block plus 136 of tables. Being an ASSERT, it ends the test before the reads
    // at fixed offsets below could run past a shorter file.
    ASSERT_EQ(bank1.size(), 2184);
    EXPECT_TRUE(Same_Bytes(bank1.mid(2048), Gen1_Bank1_Tables()));
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank2.bin")), Gen1_Bank2()));

    // The general block: the M-Bus constants, the meter line and the counts.
    const QByteArray block = bank1.left(2048);
    EXPECT_EQ(Le32(block, 2044), Sum_Bytes(block, 0, 2044));
    EXPECT_EQ(uint8_t(block[96]), 0x20);
    // Reads two neighbouring 16-bit fields, at 54 and 56, in one go; both hold 10001.
    EXPECT_EQ(Le32(block, 54), 10001u | (10001u << 16));
    EXPECT_EQ(uint8_t(block[58]), 32);
    EXPECT_EQ(Le32(block, 60), 9600u); // Meter_Baud 5
    EXPECT_EQ(uint8_t(block[66]), 3);  // Meter_Par 1
    // The length is given because the bytes contain zeros, at which a plain string constructor
    // would stop.
    EXPECT_EQ(block.mid(40, 12), QByteArray("\xC0\xA8\x00\x05\xFF\xFF\xFF\x00\xFF\xFF\xFF\xFF", 12));
    // The counts together must equal the records expected in bank 2: 1 + 1 + 3 + 0 + 4 = 9. The
    // three positive integers are NS_Heat, IN_Heat and Units.
    EXPECT_EQ(Le32(block, 132), 1u); // AI
    EXPECT_EQ(Le32(block, 152), 1u); // DTV
    EXPECT_EQ(Le32(block, 156), 3u); // PIV
    EXPECT_EQ(Le32(block, 160), 0u); // CSV
    EXPECT_EQ(Le32(block, 296), 4u); // MSV
    EXPECT_EQ(Le32(block, 168), 1u); // device instance
}

TEST(MBusGen1, WithoutNetworkBank1Is2063BytesAndBank2HoldsTheCommandObjects)
{
    TProject p(converter::MBus);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(Meter_Elements));
    Build_And_Save();
    const QByteArray bank1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    // 2048 + 9 bytes of header + 6 of trailer. With no nodes, both header addresses point to 2057,
    // and the last byte, at 2062, is the node count 0.
    ASSERT_EQ(bank1.size(), 2063);
    EXPECT_EQ(Le32(bank1, 2049), 2057u);
    EXPECT_EQ(Le32(bank1, 2053), 2057u);
    EXPECT_EQ(uint8_t(bank1[2062]), 0);
    const QByteArray bank2 = p.Read_Bin(QStringLiteral("bank2.bin"));
    // With no value objects, the command objects move up to record 0. The zero name address in
    // record 4 shows that the four command objects are the only records.
    EXPECT_EQ(Le32(bank2, 8), 0x68001u);
    EXPECT_EQ(Le32(bank2, 4 * 16 + 8), 0u);
}

TEST(MBusGen1, MSTPLayoutBank1)
{
    TProject p(converter::MBus);
    p.Write(QStringLiteral("ParGen.xml"),
            ParGen(QStringLiteral("<BACnet_Type>2</BACnet_Type><BACnet_Ser_Baudrate>4</BACnet_Ser_Baudrate>"
                                  "<BACnet_Ser_ID>9</BACnet_Ser_ID><BACnet_Ser_NAME_STA>mstp</BACnet_Ser_NAME_STA>")
                   + Meter_Elements));
    // One node: node state 1 with NS_VarType 1 stays a positive integer in this
    // layout; one analog variable with a three-letter unit text.
    p.Write(QStringLiteral("M_Bus.xml"),
            Network(QStringLiteral("<Nodo ID_Primary=\"1\" Node_State=\"1\" NS_VarType=\"1\" Descrizione=\"N\">")
                    + Var(QStringLiteral("Desc=\"V\" Type=\"21\" VIF_ASCII=\"kWh\"")) + QStringLiteral("</Nodo>")));
    Build_And_Save();

    // In this layout the objects and their names are part of bank 1, so no second bank may appear.
    EXPECT_FALSE(QFileInfo::exists(p.Bin(QStringLiteral("bank2.bin"))));
    const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin"));
    // tables from 12: node (23), variable (24), "hWk" (3) -> 62, objects at 64
    EXPECT_EQ(Le32(b, 0), 12u);
    // 12 + 23 + 24 + 3 = 62, and the object records start at the next multiple of 4. The three
    // header words are offsets within this bank, unlike the name addresses in the records.
    EXPECT_EQ(Le32(b, 4), 64u);
    EXPECT_EQ(uint8_t(b[12 + 13]), 1);                // Node_State as in the file
    EXPECT_EQ(b.mid(59, 3), QByteArray("hWk"));
    EXPECT_EQ(b.mid(62, 2), QByteArray(2, '\0'));     // up to the multiple of 4
    // two objects (NS_N and V, both positive integers), texts from 0x124000 + 64 + 32
    const uint32_t textBase = 0x124000 + 64 + 32;
    // Names again start at 1: "NS_N" with its zero takes offsets 1 to 5, so V is at 6. The first
    // object occupies positions 0 to 3 and V follows at 4.
    EXPECT_EQ(Le32(b, 64 + 8), textBase + 1);
    EXPECT_EQ(Le32(b, 64 + 0), 0u);
    EXPECT_EQ(Le32(b, 80 + 0), 4u);
    EXPECT_EQ(Le32(b, 80 + 8), textBase + 6);
    // Two records of 16 bytes bring the offset from 64 to 96, and the name area always takes
    // 0x8800 bytes, so only the number of records moves the trailer.
    const int trailer = 96 + 0x8800;
    EXPECT_EQ(Le32(b, 8), uint32_t(trailer));
    ASSERT_EQ(b.size(), trailer + 66);
    // The trailer starts with ten single bytes, the delay 300 among them as 2C 01. The 32-bit
    // object counts follow from offset 10, so index 6, the positive integers, is at 34. The name
    // has the 16 bytes from 42 to 57.
    TGolden t(66);
    t.Bytes(0, {1, 4, 0, 9, 5, 1, 0x2C, 0x01, 1, 255});
    t.U32(10 + 24, 2); // PIV count
    t.Text(42, "mstp");
    t.U32(58, 1);
    t.U32(62, 2);
    EXPECT_TRUE(Same_Bytes(b.mid(trailer), t.B));
}

// The trailer's station name field is 16 bytes: a name that fits is written
// as it stands, one that does not leaves the field all zeros (never its start).
TEST(MBusGen1, MSTPStationNameFitsOrLeavesTheFieldEmpty)
{
    struct Row
    {
        const char *name;
        QByteArray field;
    };
    // The lengths are 16, 17, 36 and 15, on both sides of the limit. Sixteen characters fill the
    // field with no terminating zero, so a reader of the field cannot rely on one; fifteen leave
    // exactly one.
    const Row rows[] = {
        {"0123456789abcdef", QByteArray("0123456789abcdef")},
        {"0123456789abcdefg", QByteArray(16, '\0')},
        {"0123456789abcdefghijklmnopqrstuvwxyz", QByteArray(16, '\0')},
        {"fifteen-chars-x", QByteArray("fifteen-chars-x") + QByteArray(1, '\0')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new fixture for each row gives an empty bin folder, so a bank left by the row before
        // cannot pass for the new result.
        TProject p(converter::MBus);
        p.Write(QStringLiteral("ParGen.xml"),
                ParGen(QStringLiteral("<BACnet_Type>2</BACnet_Type><BACnet_Ser_NAME_STA>%1</BACnet_Ser_NAME_STA>")
                           .arg(QLatin1String(row.name))
                       + Meter_Elements));
        p.Write(QStringLiteral("M_Bus.xml"),
                Network(QStringLiteral("<Nodo ID_Primary=\"1\" Node_State=\"1\" NS_VarType=\"1\" Descrizione=\"N\">")
                        + Var(QStringLiteral("Desc=\"V\" Type=\"21\" VIF_ASCII=\"kWh\"")) + QStringLiteral("</Nodo>")));
        Build_And_Save();
        const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin"));
        // Holds because the network is the one of the MS/TP layout test, with two objects. Another
        // object here would move the trailer by 16.
        const int trailer = 96 + 0x8800;
        ASSERT_EQ(b.size(), trailer + 66);
        EXPECT_EQ(b.mid(trailer + 42, 16), row.field);
        EXPECT_EQ(Le32(b, trailer + 58), 1u); // the instance after it is untouched
    }
}

TEST(MBusGen1, Type20Bank3JoinsBank1AndBank2)
{
    TProject p(converter::MBus_RV);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(Meter_Elements));
    p.Write(QStringLiteral("M_Bus.xml"), Gen1_Network);
    Build_And_Save();
    const QByteArray b1 = p.Read_Bin(QStringLiteral("bank1.bin"));
    const QByteArray b2 = p.Read_Bin(QStringLiteral("bank2.bin"));
    const QByteArray b3 = p.Read_Bin(QStringLiteral("bank3.bin"));
    // Bank 2 starts at 0xF800 whatever the length of bank 1, and the gap between them must be
    // zeros. The size is asserted first so that the slices below lie within the file.
    ASSERT_EQ(b3.size(), 0xF800 + b2.size());
    EXPECT_EQ(b3.left(b1.size()), b1);
    EXPECT_EQ(b3.mid(b1.size(), 0xF800 - b1.size()), QByteArray(0xF800 - b1.size(), '\0'));
    EXPECT_EQ(b3.mid(0xF800), b2);
    // The listing is sorted by name and includes hidden entries, so a leftover temporary file
    // would fail this too.
    EXPECT_EQ(p.Bin_Entries(), QStringList({"bank1.bin", "bank2.bin", "bank3.bin"}));
}

TEST(MBusGen1, ReaderRules)
{
    struct Case
    {
        const char *name;
        QString nodes;
        int nodeCount;
        int firstCut;
    };
    // A missing Enable means opposite things: a node without it is read, a variable without it is
    // not. A node left with no enabled variable is dropped, so each case ends with one node. A
    // Cut_After that is not a number gives 250, the same as a missing one.
    const Case cases[] = {
        {"Enable_Node 2 skips, missing reads", QStringLiteral("<Nodo Enable_Node=\"2\">") + Var("Type=\"0\"")
                                                   + QStringLiteral("</Nodo><Nodo>") + Var("Type=\"0\"") + QStringLiteral("</Nodo>"),
         1, 250},
        {"no enabled variable, no node",
         QStringLiteral("<Nodo><Variabile Enable=\"0\"/><Variabile/></Nodo><Nodo Cut_After=\"x\">") + Var("Type=\"0\"")
             + QStringLiteral("</Nodo>"),
         1, 250},
        {"Cut_After 2 gives 3", QStringLiteral("<Nodo Cut_After=\"2\">") + Var("Type=\"0\"") + QStringLiteral("</Nodo>"), 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TProject p(converter::MBus);
        p.Write(QStringLiteral("ParGen.xml"), ParGen(Meter_Elements));
        p.Write(QStringLiteral("M_Bus.xml"), Network(c.nodes));
        Build_And_Save();
        const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin"));
        // In the Ethernet layout the node count is the last byte of the bank. Offset 22 of the
        // first node record holds its Cut_After value.
        EXPECT_EQ(int(uint8_t(b[b.size() - 1])), c.nodeCount);
        EXPECT_EQ(int(uint8_t(b[2057 + 22])), c.firstCut);
    }
}

TEST(MBusGen1, MissingMeterElementStopsTheBuildAndWritesNothing)
{
    TProject p(converter::MBus);
    // Meter_Par is the element left out.
    p.Write(QStringLiteral("ParGen.xml"), ParGen(QStringLiteral("<Meter_Baud>5</Meter_Baud><Meter_Req_Delay>3</Meter_Req_Delay>")));
    EXPECT_THROW(Create_Bin_Configuration(), Exception);
    // After a failed build there is no finished image to save, so saving must throw as well rather
    // than write an incomplete bank.
    EXPECT_THROW(Save_Bin_Files(), EImageBuildError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());

    // Puts the settings right again, so that the next failure can only come from the network file,
    // whose node and root elements are never closed.
    p.Write(QStringLiteral("ParGen.xml"), ParGen(Meter_Elements));
    p.Write(QStringLiteral("M_Bus.xml"), QStringLiteral("<M-Bus_Network><Nodo>"));
    EXPECT_THROW(Create_Bin_Configuration(), EXmlError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());

    // A value its field cannot hold is refused, not cut.
    p.Write(QStringLiteral("M_Bus.xml"), Network(QStringLiteral("<Nodo>") + Var("Type=\"300\"") + QStringLiteral("</Nodo>")));
    // The variable type is stored in one byte, so 300 does not fit; cutting it would silently give
    // type 44.
    EXPECT_THROW(Create_Bin_Configuration(), EImageBuildError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());
}

// ---- second generation ---------------------------------------------------------

TEST(MBusGen2, BlockWithoutParGen)
{
    for (int type : {converter::MBus_RV, converter::Wireless_MBus}) {
        SCOPED_TRACE(type);
        image::TParMBusRec rec;
        bool desc32 = false;
        // There is no settings document at all, so the record keeps its initial values, for the
        // wired and the wireless type alike.
        EXPECT_EQ(rec.Read_ParGen_MBus(TParGenFile(nullptr, QString(), type), type, false, desc32), 1u);
        image::TBankBuffer bank("bank", 4096);
        EXPECT_EQ(rec.Write_Par_MBus_Block(bank, 0), 2048u);
        TGolden g(2048);
        Gen2_Block_Defaults(g, 0);
        // Written as a number instead of calling Close_Block, so the sum is checked against a
        // value that does not come from the helper.
        g.U32(2044, 3965);
        EXPECT_TRUE(Same_Bytes(QByteArray(reinterpret_cast<const char *>(bank.Bytes().data()), bank.Len()), g.B));
    }
}

TEST(MBusGen2, BlockReaderRules)
{
    struct Case
    {
        int type;
        QString body;
        int offset;
        int width;
        uint32_t value;
    };
    // The type decides where a setting goes: the same baud index 3 gives 57600 at 496 for type 20,
    // while offset 8 of type 1 stays at 9600. The rows without a body show that reading an empty
    // document already changes the block: 504, 584 and 59 are zero in the defaults. Meter_Baud 9
    // ends at 2400, which is also the default.
    const Case cases[] = {
        {1, QStringLiteral("<BACnet_IP1>10</BACnet_IP1>"), 40, 4, 10u | (168u << 8) | (0u << 16) | (5u << 24)},
        {1, QStringLiteral("<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"), 8, 4, 9600},
        {20, QStringLiteral("<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"), 496, 4, 57600},
        {21, QStringLiteral("<BACnet_Type>2</BACnet_Type><BACnet_Ser_Parity>1</BACnet_Ser_Parity>"), 12, 4, 1},
        {1, QStringLiteral("<Enable_Use_Fix_C_Field>1</Enable_Use_Fix_C_Field><Use_Fix_C_Field_Value>0</Use_Fix_C_Field_Value>"), 728, 4, 0xDB},
        {1, QStringLiteral("<Enable_Use_Fix_C_Field>1</Enable_Use_Fix_C_Field><Use_Fix_C_Field_Value>1</Use_Fix_C_Field_Value>"), 728, 4, 0xFB},
        {21, QStringLiteral("<wMBus_Mode>3</wMBus_Mode>"), 568, 1, 17},
        {21, QString(), 504, 4, 19200},
        {21, QString(), 584, 1, 3},
        {1, QStringLiteral("<Meter_Baud>9</Meter_Baud>"), 508, 4, 2400},
        {1, QString(), 59, 1, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        TXmlDocument doc;
        doc.LoadFromString(ParGen(c.body));
        image::TParMBusRec rec;
        bool desc32 = false;
        rec.Read_ParGen_MBus(TParGenFile(&doc, QStringLiteral("ParGen.xml"), c.type), c.type, false, desc32);
        uint32_t v = 0;
        // Goes from the highest byte down because the block is little-endian; width 1 reads a
        // single byte.
        for (int i = c.width - 1; i >= 0; --i)
            v = (v << 8) | rec.Bytes[std::size_t(c.offset + i)];
        EXPECT_EQ(v, c.value);
    }
}

// Builds the image of a project with no nodes: object records from 0, names from 0x8000, the
// parameter block at 0x18800 and the wired area at 0x19000. The rest is zero, including the
// wireless area at 0x10800 and the meter records at 0x18400.
QByteArray Wireless_Empty_Image()
{
    TGolden g(165760);
    const char *names[] = {"Dev1_ApReS", "Dev1_Addr", "Dev1_ExCom", "Dev1_ResCo"};
    // Offset 0 of the name area stays a zero byte, which serves as the empty name. The four names
    // start at 1, 12, 22 and 33.
    int text = 1;
    for (int i = 0; i < 4; ++i) {
        g.U16(16 * i + 4, 95);
        g.U8(16 * i + 6, 4);
        g.U8(16 * i + 7, 1);
        // The image is addressed from 0x4F800, so the first record refers to 0x57801.
        g.U32(16 * i + 8, 0x4F800 + 0x8000 + text);
        g.Text(0x8000 + text, names[i]);
        text += int(strlen(names[i])) + 1;
    }
    const int b = 0x18800;
    Gen2_Block_Defaults(g, b);
    g.U32(b + 684, 4); // the four device objects
    // Has to come after the object count, which lies inside the summed range; setting the count
    // later would leave the sum 4 too small.
    g.Close_Block(b);
    g.U8(0x19000, 0x20);
    // The wired area begins with 13 bytes of header. With no nodes, the node table and the trailer
    // both start right behind it, so the two addresses are equal.
    g.U32(0x19001, 0x8800 + 13);
    g.U32(0x19005, 0x8800 + 13);
    return g.B;
}

TEST(MBusGen2, WirelessEditionWithoutFiles)
{
    TProject p(converter::Wireless_MBus);
    // Neither a settings file nor a network file exists here, and the wireless edition must still
    // build.
    Build_And_Save();
    EXPECT_EQ(p.Bin_Entries(), QStringList({"bank1.bin", "bank_T.bin"}));
    const QByteArray b = p.Read_Bin(QStringLiteral("bank1.bin"));
    EXPECT_TRUE(Same_Bytes(b, Wireless_Empty_Image()));
    // Repeats the sum as plain numbers, the defaults plus the four objects, so that a mistake in
    // Close_Block cannot hide one in the builder.
    EXPECT_EQ(Sum_Bytes(b, 0x18800, 2044), 3965u + 4u);
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank_T.bin")), QByteArray("\x01\x00\x00\x00", 4));
}

TEST(MBusGen2, WiredAndWirelessAreasAndMeters)
{
    TProject p(converter::MBus);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(Meter_Elements + QStringLiteral("<BACnet_DEV_IDE>12</BACnet_DEV_IDE>")));
    // A wireless meter before a wired node; sizes by VIFE (50 date, 147 none).
    p.Write(QStringLiteral("M_Bus.xml"),
            Network(QStringLiteral("<Nodo MBus_Type=\"0\" wMBus_ManID=\"4660\" wMBus_Add=\"-1\" wMBus_Ver=\"3\" wMBus_DevType=\"7\" "
                                   "wMBus_En_Key=\"1\" wMBus_Key_1=\"17\" wMBus_Key_16=\"255\" Descrizione=\"R\">")
                    + Var("Desc=\"F\" Type=\"0\"") + QStringLiteral("</Nodo>")
                    + QStringLiteral("<Nodo MBus_Type=\"1\" ID_Primary=\"3\" Node_State=\"1\" Ident_Num=\"1\" Descrizione=\"W\">")
                    + Var("Type=\"19\" VIFE=\"50\"") + Var("Type=\"19\" VIFE=\"147\"") + Var("Type=\"19\" VIFE=\"131\"")
                    + QStringLiteral("</Nodo>")));
    Build_And_Save();
    EXPECT_EQ(p.Bin_Entries(), QStringList({"bank1.bin", "bank1_ESP32.bin", "bank2.bin", "bank2_ESP32.bin", "bank3.bin"}));
    const QByteArray b = p.Read_Bin(QStringLiteral("bank3.bin"));
    ASSERT_EQ(b.size(), 165880);
    // wired area at 0x19000: node at 13, variables at 36
    const int w = 0x19000;
    // Addresses in the wired area are 0x8800 plus the offset within the area. The node takes 23
    // bytes from 13, so its variables start at 36.
    EXPECT_EQ(Le32(b, w + 1), 0x8800u + 13);
    EXPECT_EQ(Le32(b, w + 13 + 7), 0x8800u + 36);     // Add
    // Positions run: state 0, identification 4, date 8 to 15, nothing for VIFE 147, then four
    // bytes at 16 for VIFE 131. The wireless variable therefore gets 20.
    EXPECT_EQ(uint8_t(b[w + 13 + 14]), 0);            // Add_NS 0
    EXPECT_EQ(uint8_t(b[w + 13 + 17]), 4);            // Add_IN 4
    EXPECT_EQ(uint8_t(b[w + 36 + 3]), 8);             // VIFE 50 at 8, takes 8 bytes
    EXPECT_EQ(uint8_t(b[w + 60 + 3]), 16);            // VIFE 147 at 16, takes none
    EXPECT_EQ(uint8_t(b[w + 84 + 3]), 16);            // VIFE 131 at 16 too
    const int trailer = w + 36 + 72;
    EXPECT_EQ(Le32(b, w + 5), 0x8800u + 108);
    // The literal spells ten bytes; the eleventh one compared is its own terminating zero.
    EXPECT_EQ(b.mid(trailer, 11), QByteArray("\x05\x01\x2C\x01\xFF\x01\x2C\x01\x00\x00", 11));
    // wireless area at 0x10800: its node takes the positions after the wired ones
    EXPECT_EQ(b.mid(0x10800, 5), QByteArray("\x00\xFF\xFF\xFF\xFF", 5));
    EXPECT_EQ(Le32(b, 0x10800 + 7), 23u);
    EXPECT_EQ(uint8_t(b[0x10800 + 23 + 3]), 20);
    // the meter record
    EXPECT_EQ(b.mid(0x18400, 8), QByteArray("\x34\x12\xFF\xFF\xFF\xFF\x03\x07", 8));
    EXPECT_EQ(uint8_t(b[0x18400 + 8]), 17);
    EXPECT_EQ(uint8_t(b[0x18400 + 23]), 255);
    EXPECT_EQ(uint8_t(b[0x18400 + 24]), 1);
    const int blk = 0x18800;
    EXPECT_EQ(uint8_t(b[blk + 564]), 1);
    // objects: AI (W's VIFE 131, then the wireless F), DTV, PIV (NS_W, IN_W), MSV
    EXPECT_EQ(Le32(b, blk + 640), 2u);
    EXPECT_EQ(Le32(b, blk + 660), 1u);
    EXPECT_EQ(Le32(b, blk + 664), 2u);
    EXPECT_EQ(Le32(b, blk + 684), 4u);
    EXPECT_EQ(Le32(b, 0), 16u);  // first AI object: the wired node's variable
    EXPECT_EQ(Le32(b, 16), 20u); // then the wireless one
    // 0x77F80 - 0x4F800 = 165760, the length of the wireless edition's image: the 120 bytes by
    // which this image is longer start there.
    EXPECT_EQ(Le32(b, blk + 1744), 0x77F80u);
    EXPECT_EQ(Le32(b, blk + 2044), Sum_Bytes(b, blk, 2044));
    // device objects named after BACnet_DEV_IDE
    EXPECT_TRUE(b.mid(0x8000, 0x800).contains(QByteArray("Dev12_ApReS\0", 12)));

    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank1_ESP32.bin")).size(), 2048);
    const QByteArray e = p.Read_Bin(QStringLiteral("bank2_ESP32.bin"));
    ASSERT_EQ(e.size(), 131064);
    // In this file the wired area is at 0x10800, and addresses count from 0x310000, so the node
    // table address is 0x310000 + 0x10800 + 13.
    EXPECT_EQ(Le32(e, 0x10800 + 1), 0x320800u + 13);
    // A variable without a description points to the zero byte at the start of the name area. It
    // uses up no name space, so the next object's name is at offset 1.
    EXPECT_EQ(Le32(e, 8), 0x310000u + 0x8000);     // a variable without a name
    EXPECT_EQ(Le32(e, 16 + 8), 0x310000u + 0x8000 + 1);
}

TEST(MBusGen2, OverfullWirelessAreaStopsTheBuildWithTheMessage)
{
    TProject p(converter::Wireless_MBus);
    // 30 meters of 45 variables: 30 * 23 + 1350 * 24 = 33090 bytes > 31744.
    QString nodes;
    // The limit 31744 is the distance from the wireless area at 0x10800 to the meter records at
    // 0x18400. Thirty meters stay below the 33 that the next test finds too many, so it is the
    // table size that fails here.
    for (int n = 0; n < 30; ++n) {
        nodes += QStringLiteral("<Nodo MBus_Type=\"0\" wMBus_Add=\"%1\">").arg(n);
        for (int v = 0; v < 45; ++v)
            nodes += Var("Type=\"26\"");
        nodes += QStringLiteral("</Nodo>");
    }
    p.Write(QStringLiteral("M_Bus.xml"), Network(nodes));
    try {
        Create_Bin_Configuration();
        FAIL() << "no error";
    } catch (const EImageBuildError &e) {
        // The whole text is compared letter by letter, so any change of wording in the builder
        // must be made here too.
        EXPECT_EQ(e.Message(), QStringLiteral("Error!!! Too many varaibles selected for wM-Bus"));
    }
    EXPECT_TRUE(p.Bin_Entries().isEmpty());
}

TEST(MBusGen2, LimitsOfTheImageStopTheBuild)
{
    struct Case
    {
        const char *name;
        int type;
        QString nodes;
        const char *message;
    };
    auto vars = [](int n, const char *attrs) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += Var(QLatin1String(attrs));
        return s;
    };
    // The meter records have only the 1024 bytes from 0x18400 to the block at 0x18800, and 33
    // meters must be refused.
    QString meters;
    for (int n = 0; n < 33; ++n)
        meters += QStringLiteral("<Nodo MBus_Type=\"0\" wMBus_Add=\"%1\">").arg(n) + Var("Type=\"0\"") + QStringLiteral("</Nodo>");
    // Records fill the 0x8000 bytes before the names, 2048 of them at 16 bytes, and 2045 + 4 is
    // 2049. Those variables would also overflow the wireless area (2045 * 24 = 49080 bytes), so
    // the object limit has to be reported first. For the positions, 1025 * 64 = 65600 is more than
    // 65536.
    const Case cases[] = {
        // 2045 analog values and the four device objects: one record too many.
        {"objects", converter::Wireless_MBus, QStringLiteral("<Nodo MBus_Type=\"0\">") + vars(2045, "Type=\"0\"") + QStringLiteral("</Nodo>"),
         "more BACnet objects"},
        {"meters", converter::Wireless_MBus, meters, "wireless meters"},
        // 64 bytes each: the 16-bit positions end at 65536.
        {"positions", converter::MBus, QStringLiteral("<Nodo>") + vars(1025, "Dim=\"7\" Length=\"64\"") + QStringLiteral("</Nodo>"),
         "exchange memory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TProject p(c.type);
        p.Write(QStringLiteral("M_Bus.xml"), Network(c.nodes));
        try {
            Create_Bin_Configuration();
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EImageBuildError &e) {
            // Only a fragment is compared, so the numbers and names around it in the message may
            // change.
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
        }
        EXPECT_TRUE(p.Bin_Entries().isEmpty());
    }
}

TEST(MBusGen1, Type20WithMSTPWritesNoBank2)
{
    TProject p(converter::MBus_RV);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(QStringLiteral("<BACnet_Type>1</BACnet_Type>") + Meter_Elements));
    Build_And_Save();
    // With MS/TP there is no bank 2 to join, so bank 3 is not the joined form of the Ethernet
    // case.
    EXPECT_EQ(p.Bin_Entries(), QStringList({"bank1.bin", "bank3.bin"}));
    // bank 3 is the second-generation image, bank 1 the MS/TP layout
    EXPECT_EQ(p.Read_Bin(QStringLiteral("bank3.bin")).size(), 165880);
    EXPECT_EQ(Le32(p.Read_Bin(QStringLiteral("bank1.bin")), 0), 12u);
}

// ---- special editions ------------------------------------------------------------

TEST(MBusRV, Type1001WithoutDevices)
{
    TProject p(converter::MBus_BACnet_IP);
    p.Write(QStringLiteral("ParGen.xml"), ParGen(QStringLiteral("<BACnet_DEV_IDE>1</BACnet_DEV_IDE>")));
    Build_And_Save();
    EXPECT_EQ(p.Bin_Entries(), QStringList({"bank3.bin", "bank4.bin"}));

    // The block, one object record of 24 bytes and a closing table of 120 bytes: 2048 + 24 + 120 =
    // 2192. With no devices, nothing stands between the block and the record.
    TGolden g(2192);
    g.Bytes(40, {192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255});
    g.U16(52, 10000);
    g.U16(54, 10001);
    g.U16(56, 10001);
    g.U16(58, 32);
    g.U32(60, 300); // Meter_Baud missing: index 0
    g.U16(64, 8);
    g.U16(66, 2);
    g.Text(80, "devicename1");
    g.U8(96, 0x20);
    g.U16(104, 47808);
    // The counts are indexed by object type, four bytes each from 132. The single binary value is
    // the reset object.
    g.U32(132 + 4 * 13, 1); // BINARY VALUE
    g.U32(192, 1);
    // 0x51000 is the address of file offset 2048. Both tables start there because there are no
    // nodes or variables in front of the objects; the address at 280 is one record further on.
    g.U32(248, 0x51000);
    g.U32(252, 0x51000);
    g.U32(256, 60);
    g.U32(260, 5);
    g.U32(280, 0x51000 + 24);
    // Sums offsets 0 to 2043 only, so it has to follow the last block field, while the record at
    // 2048 may be set afterwards.
    g.Close_Block(0);
    // the converter reset object
    g.U16(2048 + 8, 95);
    g.U8(2048 + 10, 1);
    g.U8(2048 + 11, 3);
    // Name addresses count from 1024, the start of bank 4. Each object has 128 bytes there, with a
    // second text in the upper half: 1024 and 1088.
    g.U32(2048 + 12, 1024);
    g.U32(2048 + 16, 1088);
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank3.bin")), g.B));

    TGolden names(128);
    names.Text(0, "Device_1_QZB_Reset_Converter");
    names.Text(64, "QZB_Reset_Converter");
    EXPECT_TRUE(Same_Bytes(p.Read_Bin(QStringLiteral("bank4.bin")), names.B));
}

// Three variables: the node-state object (type 48), an analog one with a two-byte write frame, and
// a type-5 one at the same frame and position as the analog one. The shared position is what the
// record counts of the test below depend on.
QString Template_Xml()
{
    auto var = [](const char *frame, int type, const char *extra) {
        // The four split texts are joined with the device's numbers to form the object name: with
        // 1, 2 and 3 for the device, "Meter" and three apostrophes give Meter01'02'003'.
        return QStringLiteral("<Var><FrameNumber>%1</FrameNumber><PositionInFrame>2</PositionInFrame><ObjectType>%2</ObjectType>"
                              "<Units>62</Units><Options>0</Options><ON_Split1>Meter</ON_Split1><ON_Split2>'</ON_Split2>"
                              "<ON_Split3>'</ON_Split3><ON_Split4>'</ON_Split4><Description>d</Description>%3</Var>")
            .arg(QLatin1String(frame))
            .arg(type)
            .arg(QLatin1String(extra));
    };
    return QStringLiteral("<Template><Device_Type><Type>4</Type></Device_Type><List_Variables>") + var("0", 48, "")
           + var("1", 0, "<Dimension>4</Dimension><LengthWriteFrame>2</LengthWriteFrame><Frame><B>1</B><B>2</B></Frame>")
           + var("1", 5, "") + QStringLiteral("</List_Variables><List_Requests><Request><Step>1</Step><FrameNumber>1</FrameNumber>"
                                              "<FrameLength>5</FrameLength><Frame><B>16</B></Frame></Request></List_Requests></Template>");
}

// Only the M-Bus number differs between two devices, so both use one template and one set of
// requests. The two list entries go with the two template variables after the node-state one.
QString Device_Xml(int id)
{
    return QStringLiteral("<Device><Template>Heat.xml</Template><ID_Type>0</ID_Type><ID_MBus>%1</ID_MBus><Node_State>1</Node_State>"
                          "<Identification_Number>0</Identification_Number><MSB>1</MSB><SST>2</SST><Third_Field>3</Third_Field>"
                          "<List_Vars><V><Enable>1</Enable></V><V><Enable>1</Enable></V></List_Vars></Device>")
        .arg(id);
}

TEST(MBusRV, TwoDevicesOnOneTemplate)
{
    TProject p(converter::MBus_BACnet_IP);
    // Must follow the fixture, which sets the template folder; before that the path would not
    // belong to this project.
    QDir().mkpath(Template_Folder);
    QFile t(Template_Folder + QStringLiteral("/Heat.xml"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(Template_Xml().toUtf8());
    // Closing writes out the buffered text. Without it the build could read an empty or partial
    // template, since the file object lives to the end of the test.
    t.close();
    p.Write(QStringLiteral("M_Bus_Custom_RV.xml"), QStringLiteral("<Configuration_MBus_BACnet><List_Devices>") + Device_Xml(11)
                                                       + Device_Xml(12) + QStringLiteral("</List_Devices></Configuration_MBus_BACnet>"));
    Build_And_Save();
    const QByteArray b = p.Read_Bin(QStringLiteral("bank3.bin"));
    // 2 nodes (68), 2 wired variables per node... the second template variable
    // shares frame 1 / position 2 with the first: one wired variable per node.
    const int nodes = 2048;
    // The tables follow each other from 0x51000: two nodes of 34 bytes, two wired records of 10,
    // two write records of 24, then the requests. Each expected address is the sum of the sizes
    // before it.
    EXPECT_EQ(Le32(b, nodes + 0 + 9), 0x51000u + 68);            // Add_Vars of node 1
    EXPECT_EQ(uint16_t(uint8_t(b[nodes + 7]) | uint8_t(b[nodes + 8]) << 8), 1); // Num_Vars
    const uint32_t reqs1 = Le32(b, nodes + 20), reqs2 = Le32(b, nodes + 34 + 20);
    EXPECT_EQ(reqs1, reqs2); // one request set for both
    EXPECT_EQ(reqs1, 0x51000u + 68 + 20 + 48);
    EXPECT_EQ(uint8_t(b[nodes + 19]), 1);  // Num_Reqs
    // node state objects at 0 (device 1) and 9 (device 2): the positions run on
    EXPECT_EQ(Le32(b, nodes + 25), 0u);
    EXPECT_EQ(Le32(b, nodes + 34 + 25), 9u);
    // write variable of device 2: instance 1 of ANALOG INPUT
    const int writeVars = nodes + 68 + 20;
    // Skips the write record of device 1. Instances count from 0 within an object type and across
    // devices, so the second device's analog input is 1.
    EXPECT_EQ(Le32(b, writeVars + 24 + 14), 1u);
    // The two write-frame bytes from the template, 1 and 2.
    EXPECT_EQ(uint8_t(b[writeVars + 4]), 1);
    EXPECT_EQ(uint8_t(b[writeVars + 5]), 2);
    // counts: AI 2, BV 3 (reset + one per device), PIV 2
    EXPECT_EQ(Le32(b, 132), 2u);
    EXPECT_EQ(Le32(b, 132 + 4 * 13), 3u);
    EXPECT_EQ(Le32(b, 132 + 4 * 6), 2u);
    EXPECT_EQ(Le32(b, 264), 2u);
    const QByteArray names = p.Read_Bin(QStringLiteral("bank4.bin"));
    // Seven objects, 2 + 3 + 2, with 128 bytes each. Slot 0 belongs to the reset object, so the
    // first device's object name is at 128.
    EXPECT_EQ(names.size(), 7 * 128);
    EXPECT_EQ(names.mid(128, 15), QByteArray("Meter01'02'003'"));
}

// One device whose template holds, after its node-state object (type 48):
// a long-named type-0 variable with write-frame bytes but no write-frame
// length, a type-5 variable at the same frame and position, a variable of an
// object type the block does not count (6), and one more type-0 variable.
// Rows: what each of them must give in the banks.
TEST(MBusRV, SharedPositionsUncountedTypesAndLongNames)
{
    TProject p(converter::MBus_BACnet_IP);
    QDir().mkpath(Template_Folder);
    auto var = [](const char *frame, int type, const QString &name, const char *extra) {
        return QStringLiteral("<Var><FrameNumber>%1</FrameNumber><PositionInFrame>2</PositionInFrame><ObjectType>%2</ObjectType>"
                              "<Units>62</Units><Options>0</Options><ON_Split1>%3</ON_Split1><ON_Split2/><ON_Split3/><ON_Split4/>"
                              "<Description>d</Description>%4</Var>")
            .arg(QLatin1String(frame))
            .arg(type)
            .arg(name, QLatin1String(extra));
    };
    // Seventy characters, six more than the 64-byte half of a name slot can hold.
    const QString longName = QStringLiteral("ABCDEFGHIJ").repeated(7);
    QFile t(Template_Folder + QStringLiteral("/Meter.xml"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write((QStringLiteral("<Template><Device_Type><Type>4</Type></Device_Type><List_Variables>") + var("0", 48, "NS", "")
             + var("1", 0, longName, "<Dimension>4</Dimension><LengthWriteFrame>0</LengthWriteFrame><Frame><B>1</B><B>2</B></Frame>")
             + var("1", 5, QStringLiteral("B"), "") + var("2", 6, QStringLiteral("C"), "") + var("3", 0, QStringLiteral("D"), "")
             + QStringLiteral("</List_Variables><List_Requests/></Template>"))
                .toUtf8());
    t.close();
    p.Write(QStringLiteral("M_Bus_Custom_RV.xml"),
            QStringLiteral("<Configuration_MBus_BACnet><List_Devices><Device><Template>Meter.xml</Template><ID_Type>0</ID_Type>"
                           "<ID_MBus>3</ID_MBus><Node_State>1</Node_State><Identification_Number>0</Identification_Number>"
                           "<MSB>1</MSB><SST>2</SST><Third_Field>3</Third_Field><List_Vars>")
                + QStringLiteral("<V><Enable>1</Enable></V>").repeated(4)
                + QStringLiteral("</List_Vars></Device></List_Devices></Configuration_MBus_BACnet>"));
    // One enabled row, so the closing 120-byte table has contents that can be recognised at its
    // new place.
    p.Write(QStringLiteral("BACnet_BDT.xml"),
            QStringLiteral("<BACnet_BDT><row Enable=\"Y\" IP_Address=\"127.0.0.1\" SubNet_Mask=\"255.255.255.0\" Port=\"47808\" "
                           "Mnemonic=\"a\"/></BACnet_BDT>"));
    Build_And_Save();
    const QByteArray b = p.Read_Bin(QStringLiteral("bank3.bin"));
    const QByteArray names = p.Read_Bin(QStringLiteral("bank4.bin"));
    const int node = 2048, wired = node + 34;
    const auto u16 = [&](int o) { return uint16_t(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8); };

    // Exchange memory: reset 0 (no room), NS 0..3, long 4..7, B (binary) 8, C 9..12, D 13..16.
    const struct
    {
        const char *what;
        int actual, expected;
    } rows[] = {
        {"wired records: the second variable at frame 1 / position 2 makes none", u16(node + 7), 3},
        {"no write record without a write-frame length", u16(node + 13), 0},
        {"the shared wired record keeps the first variable's position", int(Le32(b, wired + 4)), 4},
        {"B (type 5) takes one byte: C at 9", int(Le32(b, wired + 10 + 4)), 9},
        {"C takes four bytes although no type counts it: D at 13", int(Le32(b, wired + 20 + 4)), 13},
    };
    // Checks every row even after a failure, and prints the rule that was broken instead of an
    // offset.
    for (const auto &r : rows)
        EXPECT_EQ(r.actual, r.expected) << r.what;

    // Six objects, five records: the type-6 object has a bank-4 slot but no
    // record, and the BDT follows the written records (where BDT_Address points).
    const uint32_t objectTable = Le32(b, 252);
    // One node and three wired records come first. No write record and no request adds anything,
    // so the object table follows at once.
    EXPECT_EQ(objectTable, 0x51000u + 34 + 3 * 10);
    EXPECT_EQ(Le32(b, 280), objectTable + 5 * 24);
    // 2048 + 34 + 30 + 120 + 120 = 2352. A record for the uncounted type-6 object would make it 24
    // longer.
    ASSERT_EQ(b.size(), 2048 + 34 + 30 + 5 * 24 + 120);
    // After the 16-bit value 1 comes the port: 47808 is 0xBAC0, stored low byte first as C0 BA.
    EXPECT_EQ(b.mid(b.size() - 120, 4), QByteArray::fromHex("0100c0ba"));
    // The long-named object's record: in the AI group first, at position 4, its name slot 2.
    const int records = 2048 + int(objectTable - 0x51000);
    EXPECT_EQ(Le32(b, records + 4), 4u);
    // Name slots follow the order in which objects are made (reset, state, long name, B, C, D),
    // while records are grouped by type. Record 0 therefore refers to slot 2, and the two orders
    // must not be mixed up.
    EXPECT_EQ(Le32(b, records + 12), 1024u + 2 * 128);
    // The second object of the shared position (B) takes the next position, 8 after the long
    // type-0 one's four bytes: records 3 and 4 are the BINARY VALUE group, the reset object and B.
    EXPECT_EQ(Le32(b, 132 + 4 * 13), 2u);
    EXPECT_EQ(Le32(b, records + 4 * 24 + 4), 8u);
    ASSERT_EQ(names.size(), 6 * 128);
    // The name is cut to 64 characters and fills its half of the slot, leaving no terminating
    // zero.
    EXPECT_EQ(names.mid(2 * 128, 64), longName.left(64).toLatin1());
    // With the other split texts empty, the name is C followed by 01, 02 and 003. It is in slot 4
    // even though the object has no record.
    EXPECT_EQ(names.mid(4 * 128, 9), QByteArray("C0102003\0", 9));
}

TEST(MBusRV, MissingTemplateStopsTheBuild)
{
    TProject p(converter::MBus_PROFINET);
    p.Write(QStringLiteral("M_Bus_Custom_RV.xml"),
            QStringLiteral("<Configuration_MBus_BACnet><List_Devices>") + Device_Xml(1) + QStringLiteral("</List_Devices></Configuration_MBus_BACnet>"));
    // The device refers to Heat.xml, which this test never creates. The error must come from the
    // build itself, before any bank is saved.
    EXPECT_THROW(Create_Bin_Configuration(), EProjectValueError);
    EXPECT_TRUE(p.Bin_Entries().isEmpty());
}

TEST(MBusRV, Types1002And1003WriteBank3Only)
{
    for (int type : {converter::MBus_PROFINET, converter::MBus_Modbus_TCP}) {
        TProject p(type);
        Build_And_Save();
        // No bank 4 and no object record: bank 3 is just the block, where type 1001 without
        // devices adds 144 bytes for the reset object and the closing table.
        EXPECT_EQ(p.Bin_Entries(), QStringList({"bank3.bin"}));
        EXPECT_EQ(p.Read_Bin(QStringLiteral("bank3.bin")).size(), 2048);
    }
}

} // namespace
