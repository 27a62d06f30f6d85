// The point lists of the M-Bus editions: the objects of the M-Bus image of
// types 1 and 21, node by node with the wired nodes first, and the objects of
// the template edition 1001. Types and instances are those of the image.

#include "app/converter_types.h"
#include "app/project/project_values.h"
#include "ede_test_util.h"
#include "export/ede_file.h"
#include "platform/rtl/exceptions.h"

using ede_test::TProject;

namespace {

// Runs Export_EDE_File on a temporary M-Bus project and compares the written rows field by field.
// A test first creates its TProject, because that points the shared paths at the temporary folder,
// then writes the XML inputs, exports, and reads the result back through Output_Lines and
// Row_Fields. Network supplies the root element around the node text, and Row builds the expected
// fields. Line totals are sums of the seven header lines, the objects under test and, except in
// the template edition, four device rows.
QString Network(const QString &nodes)
{
    return QStringLiteral("<M-Bus_Network>") + nodes + QStringLiteral("</M-Bus_Network>");
}

// No expected row carries one of these values; they only complete the Par_Gen file of the two
// tests that export wired nodes.
const QString Meter_Elements =
    QStringLiteral("<Meter_Baud>3</Meter_Baud><Meter_Par>2</Meter_Par><Meter_Req_Delay>10</Meter_Req_Delay>");

// The name is used twice, as object name and as description, so this fits only rows where both are
// equal; the template test spells out its lists for that reason. The default device "7" matches
// the BACnet_DEV_IDE those tests write.
QStringList Row(const char *key, const char *name, int type, int instance, int unit, const char *dev = "7")
{
    return {QLatin1String(key), QLatin1String(dev), QLatin1String(name), QString::number(type), QString::number(instance),
            QLatin1String(name), QString::number(unit)};
}

TEST(EdeMBus, WiredNodesComeFirstAndWirelessKeysAreHex)
{
    TProject p(converter::MBus);
    p.Write_ParGen(QStringLiteral("<Par_Gen><BACnet_DEV_IDE>7</BACnet_DEV_IDE>") + Meter_Elements + QStringLiteral("</Par_Gen>"));
    // The wireless node stands first in the XML on purpose: its row is expected after the wired
    // ones, so an export in plain file order would fail. Address 255 must appear in the key as
    // eight hex digits, 000000FF.
    p.Write(MBus_File,
            Network(QStringLiteral("<Nodo MBus_Type=\"0\" wMBus_Add=\"255\" Descrizione=\"Radio\">"
                                   "<Variabile Enable=\"1\" Type=\"0\" Desc=\"Flow\" BACnet_EngUnits=\"135\"/></Nodo>"
                                   "<Nodo MBus_Type=\"1\" ID_Primary=\"3\" Node_State=\"1\" NS_VarType=\"1\" Descrizione=\"Wire\">"
                                   "<Variabile Enable=\"1\" Type=\"0\" Desc=\"Heat\" BACnet_EngUnits=\"19\"/>"
                                   "<Variabile Enable=\"1\" Type=\"20\" Desc=\"Clock\"/></Nodo>"))
                .toUtf8());
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    // Eight rows are four network objects (node state, Heat, Clock, Flow) and four device objects.
    EXPECT_EQ(p.Output_Lines().size(), 7 + 8);
    // Instances count per object type across all nodes: the node state, Heat and Flow share type 0
    // and get 0, 1 and 2, while Clock is of type 44 and starts again at 0. Clock names no unit and
    // gets 95.
    EXPECT_EQ(p.Row_Fields(0), Row("7_P-3_NS_Wire_0", "NS_Wire", 0, 0, 95));
    EXPECT_EQ(p.Row_Fields(1), Row("7_P-3_Heat_1", "Heat", 0, 1, 19));
    EXPECT_EQ(p.Row_Fields(2), Row("7_P-3_Clock_0", "Clock", 44, 0, 95));
    EXPECT_EQ(p.Row_Fields(3), Row("7_W-000000FF_Flow_2", "Flow", 0, 2, 135));
    // The device objects: the multi-state values the image carries.
    EXPECT_EQ(p.Row_Fields(4), Row("7_Dev7_ApReS_0", "Dev7_ApReS", 19, 0, 95));
    EXPECT_EQ(p.Row_Fields(7), Row("7_Dev7_ResCo_3", "Dev7_ResCo", 19, 3, 95));
    EXPECT_TRUE(p.Output_Lines().first().startsWith(QStringLiteral("PROJECT_NAME; Brenlo-GT52210-Plant")));
}

TEST(EdeMBus, RowsFollowTheImage)
{
    struct Case
    {
        const char *name;
        QString nodes;
        QList<QStringList> rows; // before the device rows
    };
    // The first case has Node_State 1 and still expects no row, since its only variable is
    // disabled. In the second, the same Type 19 gives type 0 for VIFE 131, nothing for 147 and
    // type 48 for 132, and the string variable without Dim and Length gives nothing. Nodes without
    // MBus_Type and ID_Primary are expected as wired with address 0, hence the P-0 keys.
    const Case cases[] = {
        {"node without enabled variable gives nothing",
         QStringLiteral("<Nodo Node_State=\"1\" Descrizione=\"X\"><Variabile Enable=\"0\" Type=\"0\"/></Nodo>"), {}},
        {"string variable by position and VIFE classes",
         QStringLiteral("<Nodo Var_List_Type=\"1\" Descrizione=\"N\">"
                        "<Variabile Enable=\"1\" Dim=\"7\" Length=\"5\" BACnet_DataType=\"3\" Desc=\"S\"/>"
                        "<Variabile Enable=\"1\" BACnet_DataType=\"3\" Desc=\"Gone\"/>"
                        "</Nodo><Nodo Descrizione=\"M\"><Variabile Enable=\"1\" Type=\"19\" VIFE=\"131\" Desc=\"A\"/>"
                        "<Variabile Enable=\"1\" Type=\"19\" VIFE=\"147\" Desc=\"None\"/>"
                        "<Variabile Enable=\"1\" Type=\"19\" VIFE=\"132\" Desc=\"P\"/></Nodo>"),
         {Row("7_P-0_S_0", "S", 40, 0, 95), Row("7_P-0_A_0", "A", 0, 0, 95), Row("7_P-0_P_0", "P", 48, 0, 95)}},
        {"node state 2 reserves room but is no object",
         QStringLiteral("<Nodo Node_State=\"2\" Ident_Num=\"1\" Descrizione=\"Q\"><Variabile Enable=\"1\" Type=\"0\" Desc=\"V\"/></Nodo>"),
         {Row("7_P-0_IN_Q_0", "IN_Q", 48, 0, 95), Row("7_P-0_V_0", "V", 0, 0, 95)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, so that no file or shared path of the case before remains.
        TProject p(converter::MBus);
        p.Write_ParGen(QStringLiteral("<Par_Gen><BACnet_DEV_IDE>7</BACnet_DEV_IDE>") + Meter_Elements + QStringLiteral("</Par_Gen>"));
        p.Write(MBus_File, Network(c.nodes).toUtf8());
        ASSERT_TRUE(Export_EDE_File(p.Output()));
        // For the second case this is 7 + 3 + 4 = 14 lines. It must stop the test on a mismatch,
        // as the row numbers below rely on it.
        ASSERT_EQ(p.Output_Lines().size(), 7 + c.rows.size() + 4);
        for (int i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(p.Row_Fields(i), c.rows[i]) << i;
        // Field 4 is the instance. The first device row follows the network rows directly and
        // starts at 0 whatever number of objects came before.
        EXPECT_EQ(p.Row_Fields(int(c.rows.size()))[4], QStringLiteral("0"));
    }
}

TEST(EdeMBus, WithoutFilesOnlyTheDeviceRows)
{
    // Neither Par_Gen nor a network file is written, and the export must still succeed. The device
    // number is then empty in the key and the device field, but 1 in the object name.
    TProject p(converter::Wireless_MBus);
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    ASSERT_EQ(p.Output_Lines().size(), 7 + 4);
    EXPECT_EQ(p.Row_Fields(0), Row("_Dev1_ApReS_0", "Dev1_ApReS", 19, 0, 95, ""));
    EXPECT_EQ(p.Row_Fields(3), Row("_Dev1_ResCo_3", "Dev1_ResCo", 19, 3, 95, ""));
}

TEST(EdeMBus, TemplateEditionListsTheBankObjects)
{
    TProject p(converter::MBus_BACnet_IP);
    p.Write_ParGen(QStringLiteral("<Par_Gen><BACnet_DEV_IDE>42</BACnet_DEV_IDE></Par_Gen>"));
    // The fixture does not create this folder itself, and Write opens a file without creating its
    // directory.
    QDir().mkpath(Template_Folder);
    p.Write(Template_Folder + QStringLiteral("/T.xml"),
            QByteArray("<Template><Device_Type><Type>1</Type></Device_Type><List_Variables>"
                       "<Var><FrameNumber>1</FrameNumber><ObjectType>5</ObjectType><Units>95</Units><ON_Split1>Sw</ON_Split1>"
                       "<Description>switch</Description></Var>"
                       "<Var><FrameNumber>1</FrameNumber><PositionInFrame>4</PositionInFrame><ObjectType>6</ObjectType>"
                       "<ON_Split1>Odd</ON_Split1></Var>"
                       "<Var><FrameNumber>2</FrameNumber><ObjectType>0</ObjectType><Units>62</Units><ON_Split1>T</ON_Split1>"
                       "<Description>temp</Description></Var>"
                       "<Var><FrameNumber>2</FrameNumber><ObjectType>0</ObjectType><ON_Split1>Off</ON_Split1></Var>"
                       "</List_Variables></Template>"));
    // The V entries belong to the template's Var entries by position, so the fourth one disables
    // "Off". MSB 1, SST 2 and Third_Field 3 become the suffix 01 02 003 that is appended to each
    // object name.
    p.Write(MBus_Custom_RV_File,
            QByteArray("<Configuration_MBus_BACnet><List_Devices><Device><Template>T.xml</Template><ID_Type>1</ID_Type>"
                       "<ID_MBus>12345678</ID_MBus><Node_State>0</Node_State><Identification_Number>0</Identification_Number>"
                       "<MSB>1</MSB><SST>2</SST><Third_Field>3</Third_Field><List_Vars><V><Enable>1</Enable></V>"
                       "<V><Enable>1</Enable></V><V><Enable>1</Enable></V><V><Enable>0</Enable></V></List_Vars></Device>"
                       "</List_Devices></Configuration_MBus_BACnet>"));
    ASSERT_TRUE(Export_EDE_File(p.Output()));
    // The reset object, the switch, the temperature; the object of type 6 has
    // no record in the device and the disabled variable no object.
    ASSERT_EQ(p.Output_Lines().size(), 7 + 3);
    EXPECT_EQ(p.Row_Fields(0), QStringList({"42_QZB_Reset_Converter_0", "42", "Device_42_QZB_Reset_Converter", "5", "0",
                                            "QZB_Reset_Converter", "95"}));
    // The reset object already holds instance 0 of type 5, so the switch gets 1; the temperature
    // is the first object of type 0 and gets 0.
    EXPECT_EQ(p.Row_Fields(1), QStringList({"42_S-12345678_Sw0102003_1", "42", "Sw0102003", "5", "1", "switch", "95"}));
    EXPECT_EQ(p.Row_Fields(2), QStringList({"42_S-12345678_T0102003_0", "42", "T0102003", "0", "0", "temp", "62"}));
}

TEST(EdeMBus, BadNetworkStopsTheExport)
{
    TProject p(converter::MBus);
    p.Write(p.Output(), "old\r\n");
    // The XML breaks off inside an open element. The old output must survive byte for byte, so the
    // input has to be read completely before the output is replaced.
    p.Write(MBus_File, "<M-Bus_Network><Nodo>");
    EXPECT_THROW(Export_EDE_File(p.Output()), Exception);
    EXPECT_EQ(TProject::Read(p.Output()), QByteArray("old\r\n"));
}

} // namespace
