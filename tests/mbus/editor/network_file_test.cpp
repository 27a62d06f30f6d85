// The M-Bus network file: the editor's reader with its defaults, its writer,
// the builders' reader with theirs, and the value lists with the unit table.

#include "app/converter_types.h"
#include "mbus/editor/mbus_lists.h"
#include "mbus/editor/mbus_network.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

namespace {

// Parses text held in memory. The file name is only a label that error messages quote, and the
// default type is the wired edition, which drops the wireless attributes.
TMBus_Load_Result Read(const QString &xml, int type = converter::MBus)
{
    return Read_MBus_Network_Bytes(xml.toUtf8(), QStringLiteral("M_Bus.xml"), type);
}

// The builders' reader works on a parsed document and takes no edition type, unlike the editor's
// reader above.
std::vector<TMBus_Image_Node> Read_For_Image(const QString &xml)
{
    TXmlDocument doc;
    doc.LoadFromString(xml);
    return Read_MBus_Network_For_Image(doc);
}

// A variable that the editor's reader accepts: Type, Fun_Field and Dim must be present as
// integers, while the other attributes have defaults.
const char *const kVar = R"(<Variabile Enable="1" Type="0" Fun_Field="0" Dim="2"/>)";

} // namespace

TEST(MBusNetworkFile, EditorReaderDefaultsAndTheOlderIdAttribute)
{
    const TMBus_Load_Result r = Read(QStringLiteral(
        R"(<M-Bus_Network>
             <Nodo ID="7" Node_ID_Type="1" Descrizione="Boiler">
               <Variabile Type="19" Fun_Field="1" Dim="7" VIFE="63" StoNumber="4294967295"/>
             </Nodo>
             <Nodo Enable_Node="0" ID_Primary="abc"/>
             <Nodo Enable_Node="2" ID_Primary="$10" ID_Secondary="12345678" Cut_After="9"/>
           </M-Bus_Network>)"));
    ASSERT_TRUE(r.Complete()) << r.Error.toStdString();
    ASSERT_EQ(r.Nodes.size(), 3u);
    const TNodo &a = r.Nodes[0];
    EXPECT_TRUE(a.Enable);               // no Enable_Node: enabled
    // Node_ID_Type is 1, so the 7 in ID goes to the secondary address, and the primary address
    // keeps its default of 1.
    EXPECT_EQ(a.Node_ID_Secondary, 7);   // ID honoured first, for the kind Node_ID_Type names
    EXPECT_EQ(a.Node_ID_Primary, 1);
    EXPECT_EQ(a.Cut_After, 0);           // no Cut_After: the first entry
    EXPECT_EQ(a.MBus_Type, 1);
    ASSERT_EQ(a.Var_List.size(), 1u);
    const TVariabile &v = a.Var_List[0];
    EXPECT_FALSE(v.Enable);              // no Enable: disabled
    // The largest unsigned 32-bit value; reading it through a signed 32-bit integer would fail or
    // change it.
    EXPECT_EQ(v.Storage_Number, 4294967295u);
    EXPECT_EQ(v.Position, 1);
    EXPECT_EQ(v.BACnet_EngUnit, 64);     // no BACnet_EngUnits: the table's unit for type 19 / VIFE 63
    EXPECT_FALSE(r.Nodes[1].Enable);
    EXPECT_EQ(r.Nodes[1].Node_ID_Primary, 1);   // not a number: 1
    EXPECT_TRUE(r.Nodes[2].Enable);             // "2" is enabled in the editor
    // A leading "$" marks hexadecimal, so "$10" is 16, whereas "abc" above falls back to 1.
    EXPECT_EQ(r.Nodes[2].Node_ID_Primary, 16);
    EXPECT_EQ(r.Nodes[2].Cut_After, 9);
}

TEST(MBusNetworkFile, WirelessAttributesAreKeptAsTypedOnlyInTheWirelessEdition)
{
    const QString xml = QStringLiteral(
        R"(<M-Bus_Network><Nodo MBus_Type="0" wMBus_ManID="0x2C2D" wMBus_Add="-1878982399" wMBus_En_Key="1" wMBus_Key_3="$FF"/></M-Bus_Network>)");
    // The node is copied out before the temporary load result is destroyed, and at() throws if the
    // load gave no node.
    const TNodo wireless = Read(xml, converter::Wireless_MBus).Nodes.at(0);
    EXPECT_EQ(wireless.MBus_Type, 0);
    EXPECT_EQ(wireless.wMBus_ManID, QStringLiteral("0x2C2D"));
    // The address stays text, sign included; the builders' reader is the one that turns it into a
    // number.
    EXPECT_EQ(wireless.wMBus_Add, QStringLiteral("-1878982399"));
    // Attribute names count from 1 and the array from 0, so wMBus_Key_3 lands at index 2.
    EXPECT_EQ(wireless.wMBus_Key[2], QStringLiteral("$FF"));
    EXPECT_EQ(wireless.wMBus_En_Key, 1);
    EXPECT_EQ(wireless.Tree_Text(), QStringLiteral("wM-Bus Node - Address -1878982399 - "));
    const TNodo wired = Read(xml, converter::MBus).Nodes.at(0);
    // The same text says MBus_Type="0", but the wired edition ignores it and reports 1.
    EXPECT_EQ(wired.MBus_Type, 1);
    EXPECT_TRUE(wired.wMBus_Add.isEmpty());
}

TEST(MBusNetworkFile, ABadVariableStopsTheLoadAndNamesTheFile)
{
    // The bad variable sits between two good ones, with another node after it. One node with one
    // variable is expected: what follows the fault is not loaded, neither in the same node nor
    // after it.
    const TMBus_Load_Result r = Read(QStringLiteral(
        R"(<M-Bus_Network><Nodo ID_Primary="1">%1<Variabile Type="1x" Fun_Field="0" Dim="0"/>%1</Nodo><Nodo/></M-Bus_Network>)")
                                         .arg(QLatin1String(kVar)));
    EXPECT_FALSE(r.Complete());
    EXPECT_TRUE(r.Error.contains(QStringLiteral("Type: '1x' is not a valid integer value"))) << r.Error.toStdString();
    EXPECT_TRUE(r.Error.contains(QStringLiteral("M_Bus.xml")));
    ASSERT_EQ(r.Nodes.size(), 1u);   // what came before the fault
    EXPECT_EQ(r.Nodes[0].Var_List.size(), 1u);

    // A required attribute that is absent is reported like an empty one, as '' after its name.
    const TMBus_Load_Result missing = Read(QStringLiteral(R"(<M-Bus_Network><Nodo><Variabile Type="1" Dim="0"/></Nodo></M-Bus_Network>)"));
    EXPECT_TRUE(missing.Error.contains(QStringLiteral("Fun_Field: '' is not a valid integer value")))
        << missing.Error.toStdString();

    const TMBus_Load_Result malformed = Read(QStringLiteral("<M-Bus_Network><Nodo>"));
    // Text that is not well-formed XML gives no partial result, although a node had already been
    // opened.
    EXPECT_FALSE(malformed.Complete());
    EXPECT_TRUE(malformed.Nodes.empty());
}

TEST(MBusNetworkFile, ALeadingDeclarationOrCommentDoesNotHideTheNetwork)
{
    // The network element is not the first thing in this document, so a reader that simply took
    // the first child would miss it.
    const TMBus_Load_Result r = Read(QStringLiteral(R"(<?xml version="1.0"?><!-- saved --><M-Bus_Network><Nodo/></M-Bus_Network>)"));
    ASSERT_TRUE(r.Complete());
    EXPECT_EQ(r.Nodes.size(), 1u);
}

TEST(MBusNetworkFile, WriterGoldenForTheWirelessEdition)
{
    TNodo n;
    n.Enable = true;
    n.Node_ID_Primary = 5;
    n.Node_ID_Secondary = 1;
    n.Description = QStringLiteral("Heat <1>");
    n.Cut_After = 2;
    n.MBus_Type = 0;
    // Typed forms such as "$2C2D" must be written unchanged, not converted to a number.
    n.wMBus_ManID = QStringLiteral("$2C2D");
    n.wMBus_Add = QStringLiteral("12345678");
    n.wMBus_Ver = QStringLiteral("1");
    n.wMBus_DevType = QStringLiteral("4");
    n.wMBus_En_Key = 1;
    // Each key part gets a different value, so a swapped or shifted part would show: wMBus_Key_1
    // holds 0 and wMBus_Key_16 holds 15.
    for (int k = 0; k < 16; ++k)
        n.wMBus_Key[size_t(k)] = QString::number(k);
    TVariabile v;
    v.Enable = true;
    v.Description = QStringLiteral("E");
    v.Storage_Number = 4294967295u;
    v.Position = 1;
    v.BACnet_EngUnit = 18;
    n.Var_List.push_back(v);
    TXmlDocument doc;
    Build_MBus_Network(doc, {n}, converter::Wireless_MBus);
    QString keys;
    for (int k = 0; k < 16; ++k)
        keys += QStringLiteral(" wMBus_Key_%1=\"%2\"").arg(k + 1).arg(k);
    // Fixes the exact text: attribute order, tabs, the space before "/>" and the version comment
    // after the root element. In attribute values "<" is escaped but ">" is not. Changing any of
    // this changes the saved file format.
    const QString expected =
        QStringLiteral("<M-Bus_Network>\n"
                       "\t<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"1\" Descrizione=\"Heat &lt;1>\" "
                       "Send_SND_NKE=\"0\" Reset_App=\"0\" Node_State=\"0\" Ident_Num=\"0\" BCDtoINT_IN=\"0\" Swap_IN=\"0\" "
                       "Node_ID_Type=\"0\" Var_List_Type=\"0\" Cut_After=\"2\" NS_VarType=\"0\" IN_VarType=\"0\" "
                       "MBus_Type=\"0\" wMBus_ManID=\"$2C2D\" wMBus_Add=\"12345678\" wMBus_Ver=\"1\" wMBus_DevType=\"4\" "
                       "wMBus_En_Key=\"1\"")
        + keys
        + QStringLiteral(">\n"
                         "\t\t<Variabile Enable=\"1\" Desc=\"E\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\" Unit=\"0\" "
                         "StoNumber=\"4294967295\" Tariff=\"0\" VIFE=\"0\" BCDtoINT=\"0\" VIF_ASCII=\"\" Length=\"0\" "
                         "Position=\"1\" BACnet_EngUnits=\"18\" BACnet_DataType=\"0\" Post_Operation=\"0\" />\n"
                         "\t</Nodo>\n"
                         "</M-Bus_Network>\n"
                         "<!--SW_VERSION = 1.005-->\n");
    EXPECT_EQ(doc.SaveToString().toStdString(), expected.toStdString());
    // Read back: the same network.
    EXPECT_EQ(Read(doc.SaveToString(), converter::Wireless_MBus).Nodes.at(0), n);
}

TEST(MBusNetworkFile, TheFileWriterWritesTheBytesOfTheDocumentTree)
{
    // Every character an attribute can hold, markup and control characters,
    // non-ASCII and a character outside the BMP.
    QString every;
    // Starts at 1 because character 0 cannot appear in XML; that case is tested as a refusal
    // further down.
    for (char16_t c = 1; c < 128; ++c)
        every += QChar(c);
    // The last character takes two UTF-16 units in a QString but is one four-byte sequence in
    // UTF-8, so an encoder that handled units singly would break it.
    every += QStringLiteral("\u00e9\u4e2d\u20ac") + QString::fromUcs4(U"\U0001F600");
    TNodo tricky;
    tricky.Description = every;
    tricky.Node_ID_Primary = -5;
    tricky.wMBus_Add = QStringLiteral("a\"b'c&d<e>f");
    // An XML parser turns a literal tab or line break in an attribute into a space, so these three
    // come back intact only if they are written as character references.
    tricky.wMBus_Key[3] = QStringLiteral("\t\r\n");
    TVariabile v;
    v.Description = every;
    v.VIF_ASCII = QStringLiteral("  ");
    v.Storage_Number = 4294967295u;
    v.Position = -1;
    tricky.Var_List = {v, v};
    TNodo bare;   // no variables: an empty element
    // An empty network, a node without variables, and full nodes on both sides of a bare one, so
    // that each way of closing an element is followed by another node or by the end.
    const std::vector<std::vector<TNodo>> networks = {{}, {bare}, {tricky, bare, tricky}};
    TTempProgramFolder folder;
    const QString file = folder.FilePath(QStringLiteral("M_Bus.xml"));
    for (int type : {converter::MBus, converter::Wireless_MBus, converter::MBus_RV})
        for (size_t i = 0; i < networks.size(); ++i) {
            TXmlDocument doc;
            Build_MBus_Network(doc, networks[i], type);
            // Every round writes to the same path. The empty network of one edition follows the
            // longest network of the one before, so leftover bytes from the longer file would show
            // in the comparison.
            Write_MBus_Network(file, networks[i], type);
            // Building a document and writing a file are two routes to the same format; a change
            // to one must be made in the other too, or the bytes differ here.
            EXPECT_EQ(folder.ReadFile(QStringLiteral("M_Bus.xml")).toStdString(), doc.SaveToBytes().toStdString())
                << "type " << type << ", network " << i;
        }
    // The network comes back as it was written.
    Write_MBus_Network(file, {tricky}, converter::Wireless_MBus);
    const TMBus_Load_Result back = Read_MBus_Network(file, converter::Wireless_MBus);
    ASSERT_TRUE(back.Complete()) << back.Error.toStdString();
    ASSERT_EQ(back.Nodes.size(), 1u);
    EXPECT_EQ(back.Nodes[0].Description, every);
    EXPECT_EQ(back.Nodes[0].wMBus_Key[3], QStringLiteral("\t\r\n"));

    // Text a file cannot keep is refused, and the file on disk stays as it was.
    const QByteArray before = folder.ReadFile(QStringLiteral("M_Bus.xml"));
    // A zero character, and a high surrogate without its partner: neither can be represented in an
    // XML file.
    for (const QString &bad : {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString(QChar(0xD800))}) {
        TNodo broken = tricky;
        // The fault is placed late, in the last variable of the second node. A writer that sent
        // its output straight to the target file would already have overwritten good data by then.
        broken.Var_List[1].Description = bad;
        EXPECT_THROW(Write_MBus_Network(file, {bare, broken}, converter::MBus), EXmlError);
        EXPECT_EQ(folder.ReadFile(QStringLiteral("M_Bus.xml")), before);
    }
}

TEST(MBusNetworkFile, TheWiredEditionsWriteNoWirelessAttributesAndTheirOwnVersion)
{
    for (int type : {converter::MBus, converter::MBus_RV}) {
        TXmlDocument doc;
        Build_MBus_Network(doc, {TNodo{}}, type);
        const QString text = doc.SaveToString();
        // Both wired editions share one version text, 1.608, while the wireless edition writes
        // 1.005.
        EXPECT_TRUE(text.endsWith(QStringLiteral("<!--SW_VERSION = 1.608-->\n"))) << type;
        EXPECT_FALSE(text.contains(QStringLiteral("MBus_Type"))) << type;
    }
}

TEST(MBusNetworkFile, BuildersReaderProfile)
{
    // Five nodes, two kept. The first two are dropped for their Enable_Node values and the third
    // because its only variable is disabled. The fourth stays, since "yes" is not a number and
    // counts as enabled, and the fifth stays with nearly every attribute missing. Note that "2"
    // counts as enabled in the editor's reader but not here.
    const auto nodes = Read_For_Image(QStringLiteral(
        R"(<M-Bus_Network>
             <Nodo Enable_Node="2"><Variabile Enable="1" Type="0" Fun_Field="0" Dim="0"/></Nodo>
             <Nodo Enable_Node="0"><Variabile Enable="1" Type="0" Fun_Field="0" Dim="0"/></Nodo>
             <Nodo><Variabile Enable="0" Type="0" Fun_Field="0" Dim="0"/></Nodo>
             <Nodo Enable_Node="yes" Node_ID_Type="1" ID_Secondary="12345678" ID_Primary="3" ID="9" Cut_After="2"
                   wMBus_Add="-1878982399" wMBus_En_Key="0" wMBus_Key_1="5">
               <Variabile Enable="1" Type="x" Fun_Field="1" Dim="2" Length="9" StoNumber="4294967297"/>
               <Variabile Enable="1" Fun_Field="2" Dim="7" Length="9"/>
             </Nodo>
             <Nodo><Variabile Enable="1"/></Nodo>
           </M-Bus_Network>)"));
    ASSERT_EQ(nodes.size(), 2u);   // "2" and "0" skipped, a node without enabled variables left out
    const TMBus_Image_Node &n = nodes[0];
    EXPECT_EQ(n.Address, 12345678);   // secondary by Node_ID_Type; ID ignored
    // Cut_After counts from zero, so 2 means three telegrams.
    EXPECT_EQ(n.Telegrams, 3);
    // The decimal text becomes a signed 32-bit number with the same bits: -1878982399 + 4294967296
    // = 2415984897, which is 0x90010101.
    EXPECT_EQ(n.wMBus_Add, int32_t(0x90010101u));
    EXPECT_EQ(n.wMBus_Key[0], 0);     // keys only with the key flag
    ASSERT_EQ(n.Variables.size(), 2u);
    // The unreadable "x" becomes 0 and the load goes on, whereas the editor's reader stops at such
    // a value.
    EXPECT_EQ(n.Variables[0].Type, 0);
    // The stored field and the function code are numbered differently: Fun_Field 1 gives code 2,
    // and Fun_Field 2 gives code 1 in the next variable.
    EXPECT_EQ(n.Variables[0].Function_Code, 2);   // maximum
    EXPECT_EQ(n.Variables[0].Length, 0);          // fixed size: no length
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits leaves 1.
    EXPECT_EQ(n.Variables[0].StoNumber, 1u);      // low 32 bits
    // With no BACnet_EngUnits attribute this reader gives 95; the editor's reader looks the unit
    // up in its table instead.
    EXPECT_EQ(n.Variables[0].BACnet_EngUnits, 95);
    EXPECT_EQ(n.Variables[1].Function_Code, 1);
    // Dim 7 is the variable-length entry of the dimension list, so here the Length attribute is
    // kept; the variable before it has Dim 2 and loses the same 9.
    EXPECT_EQ(n.Variables[1].Length, 9);
    // Without the attribute the count is 250, the same as the number of entries in the Cut_After
    // list.
    EXPECT_EQ(nodes[1].Telegrams, 250);           // no Cut_After
    EXPECT_EQ(nodes[1].Address, 0);               // no ID_Primary
}

TEST(MBusLists, ListsHaveTheirSizesAndTellingItems)
{
    // The position of an item is the number that files store, so inserting or moving an entry
    // would change the meaning of saved networks. The texts are compared exactly, double and
    // trailing spaces included.
    EXPECT_EQ(mbus_lists::Type_Of_Data().size(), 26);
    EXPECT_EQ(mbus_lists::Type_Of_Data()[19], QStringLiteral("Type of  Data in VIFE"));
    EXPECT_EQ(mbus_lists::Type_Of_Data()[2], QString::fromUtf8("Volume (m\xC2\xB3)"));
    EXPECT_EQ(mbus_lists::VIFE().size(), 126);
    EXPECT_EQ(mbus_lists::VIFE()[70], QStringLiteral("per second"));
    EXPECT_EQ(mbus_lists::VIFE()[125], QStringLiteral("Premature end of record "));
    EXPECT_EQ(mbus_lists::Post_Operation().size(), 19);
    EXPECT_EQ(mbus_lists::Post_Operation()[16], QStringLiteral(" : 10000000"));
    EXPECT_EQ(mbus_lists::Function_Field()[1], QStringLiteral("Minimun Value"));
    EXPECT_EQ(mbus_lists::Dimension()[7], QStringLiteral("Variable Length"));
    EXPECT_EQ(mbus_lists::Cut_After().size(), 250);
}

TEST(MBusLists, UnitTableAndPostOperationRule)
{
    struct Case
    {
        int ToD, Vife, Unit;
    };
    // The VIFE decides the unit only together with type 19: 67 gives 64 and 68 gives 62, while
    // type 0 with VIFE 63 gives 18 and not 64. Types outside the list, such as -1 and 30, give 95
    // instead of failing, and so do some listed ones, such as 7 and 25.
    const Case cases[] = {{19, 63, 64}, {19, 67, 64}, {19, 68, 62}, {19, 0, 95},  {19, 70, 101}, {19, 71, 100},
                          {19, 60, 192}, {19, 51, 146}, {7, 0, 95},  {30, 0, 95}, {-1, 0, 95},   {0, 63, 18},
                          {2, 0, 80},    {12, 0, 62},   {25, 0, 95}};
    for (const Case &c : cases)
        EXPECT_EQ(Found_BACnet_EngUnits(c.ToD, c.Vife), c.Unit) << c.ToD << "/" << c.Vife;
    // Runs through the whole VIFE list, so both edges of the range are covered: 51 and 69 accept a
    // post operation, 50 and 70 refuse it. Besides that range only 38 and 39 accept one.
    for (int vife = 0; vife < 126; ++vife)
        EXPECT_EQ(VIFE_Refuses_PostOpe(vife), !(vife == 38 || vife == 39 || (vife >= 51 && vife <= 69))) << vife;
}
