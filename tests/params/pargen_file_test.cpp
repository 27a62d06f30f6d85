// Reading and writing the general-parameter file for the converter types.

#include "params_fixture.h"

#include "app/project/pargen_values.h"
#include "platform/rtl/exceptions.h"
#include "support/golden.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A type-0 file with a value other than the default in every element, BACnet
// MS/TP (so the description limit closes the MS/TP group) and an empty name.
const char *const Full_Type_0 =
    "<Par_Gen>"
    "<BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2><BACnet_IP3>2</BACnet_IP3><BACnet_IP4>3</BACnet_IP4>"
    "<BACnet_SM1>255</BACnet_SM1><BACnet_SM2>255</BACnet_SM2><BACnet_SM3>0</BACnet_SM3><BACnet_SM4>0</BACnet_SM4>"
    "<BACnet_GAT1>10</BACnet_GAT1><BACnet_GAT2>1</BACnet_GAT2><BACnet_GAT3>2</BACnet_GAT3><BACnet_GAT4>254</BACnet_GAT4>"
    "<BACnet_EN_GAT>1</BACnet_EN_GAT><BACnet_PORT>47809</BACnet_PORT><BACnet_NAME_STA></BACnet_NAME_STA>"
    "<BACnet_DEV_IDE>4000</BACnet_DEV_IDE><BACnet_EN_BBMD>1</BACnet_EN_BBMD><BACnet_EN_FDR>1</BACnet_EN_FDR>"
    "<BACnet_Type>1</BACnet_Type><BACnet_Ser_Baudrate>5</BACnet_Ser_Baudrate><BACnet_Ser_Parity>2</BACnet_Ser_Parity>"
    "<BACnet_Ser_ID>17</BACnet_Ser_ID><BACnet_Ser_NAME_STA>mstp2</BACnet_Ser_NAME_STA>"
    "<BACnet_Ser_Max_Master>64</BACnet_Ser_Max_Master><BACnet_Ser_Max_Info_Frames>20</BACnet_Ser_Max_Info_Frames>"
    "<BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE><BACnet_Ser_Network>7</BACnet_Ser_Network>"
    "<BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>"
    "<ModbusM_SERIAL>1</ModbusM_SERIAL><ModbusM_BAUDRATE>3</ModbusM_BAUDRATE><ModbusM_PARITY>1</ModbusM_PARITY>"
    "<ModbusM_STOPBITS>1</ModbusM_STOPBITS><ModbusM_TIMEOUT>2500</ModbusM_TIMEOUT><ModbusM_CYCLIC>50</ModbusM_CYCLIC>"
    "<ModbusM_Slaves_Present>1</ModbusM_Slaves_Present>"
    "<ModbusM_Slaves_Present_Array_Position>1000</ModbusM_Slaves_Present_Array_Position>"
    "</Par_Gen><!--SW_VERSION = 1.805-->";

class ParGenFileTest : public ParamsTest
{
};

TEST_F(ParGenFileTest, Type0WithoutFileSavesTheDefaults)
{
    TParGen_Values v;
    v.E_IP1 = QStringLiteral("leftover");   // must not survive a load of a project without the file
    v.Load_ParGen(Path(), 0);
    EXPECT_EQ(v.E_IP1, QStringLiteral("192"));
    EXPECT_EQ(v.CB_BACnet_Ser_Baud, 3);       // 57600 in the list of type 0
    EXPECT_EQ(Baud_Items_BACnet_Ser(0)[v.CB_BACnet_Ser_Baud], 57600);
    EXPECT_EQ(Baud_Items_BACnet_Ser(1)[3], 9600);
    EXPECT_FALSE(QFile::exists(Path()));      // reading never creates the file

    v.Save_ParGen(Path(), 0);
    EXPECT_TRUE(BytesMatchGoldenFile(Golden("pargen_type0_defaults.xml"), Folder.ReadFile("ParGen.xml")));
}

TEST_F(ParGenFileTest, FullType0FileRoundTripsUnchanged)
{
    const QString in = Folder.WriteText(QStringLiteral("in.xml"), QString::fromUtf8(Full_Type_0));
    TParGen_Values v;
    v.Load_ParGen(in, 0);
    // Both description-limit boxes show the one element.
    EXPECT_TRUE(v.CB_BACnet_IP_Desc_Limit);
    EXPECT_TRUE(v.CB_BACnet_MSTP_Desc_Limit);
    EXPECT_EQ(v.CB_BACnet_Type, 1);
    EXPECT_EQ(v.E_BACnet_Name_Station, QString());
    EXPECT_EQ(v.E_Modbus_Master_Array_Pos, QStringLiteral("1000"));

    v.Save_ParGen(Path(), 0);
    EXPECT_EQ(Elements_Of(Path()), Elements_Of(in));
}

TEST_F(ParGenFileTest, LeadingDeclarationAndCommentDoNotHideTheRoot)
{
    const QString path = Folder.WriteText(
        QStringLiteral("ParGen.xml"),
        QStringLiteral("<?xml version=\"1.0\"?>\n<!-- saved by hand -->\n"
                       "<Par_Gen><BACnet_IP4>77</BACnet_IP4><ModbusM_TIMEOUT>3000</ModbusM_TIMEOUT></Par_Gen>"));
    TParGen_Values v;
    v.Load_ParGen(path, 0);
    EXPECT_EQ(v.E_IP4, QStringLiteral("77"));
    EXPECT_EQ(v.E_TO_Modbus_Master, QStringLiteral("3000"));
}

// Each element is read on its own; what cannot be read gives that element's default.
TEST_F(ParGenFileTest, ElementReadingRules)
{
    const QString path = Folder.WriteText(
        QStringLiteral("ParGen.xml"),
        QStringLiteral("<Par_Gen>"
                       "<BACnet_IP1></BACnet_IP1>"                       // empty text: empty edit
                       "<BACnet_IP2><x>1</x></BACnet_IP2>"               // child element: default
                       "<BACnet_EN_GAT>yes</BACnet_EN_GAT>"              // flag other than "1": unchecked
                       "<BACnet_EN_BBMD>1</BACnet_EN_BBMD>"
                       "<BACnet_Type>2</BACnet_Type>"                    // no such item for type 2: default
                       "<BACnet_Ser_Baudrate>abc</BACnet_Ser_Baudrate>"  // not a number: default
                       "<BACnet_Ser_Parity></BACnet_Ser_Parity>"         // empty: default item
                       "<MODBUS_SLAVE_BAUDRATE>5</MODBUS_SLAVE_BAUDRATE>"
                       "</Par_Gen>"));
    TParGen_Values v;
    v.Load_ParGen(path, 2);
    EXPECT_EQ(v.E_IP1, QString());
    EXPECT_EQ(v.E_IP2, QStringLiteral("168"));
    EXPECT_EQ(v.E_IP4, QStringLiteral("5"));   // missing
    EXPECT_FALSE(v.CB_EN_GAT);
    EXPECT_TRUE(v.CB_BACnet_IP_EN_BBMD);
    EXPECT_EQ(v.CB_BACnet_Type, 0);
    EXPECT_EQ(v.CB_BACnet_Ser_Baud, 3);
    EXPECT_EQ(v.CB_BACnet_Ser_Parity, 0);
    EXPECT_EQ(v.CB_Baud_Modbus_Slave, 5);

    // An index outside the list is never written back as "-1".
    v.Save_ParGen(Path(QStringLiteral("out.xml")), 2);
    const auto out = Elements_Of(Path(QStringLiteral("out.xml")));
    EXPECT_TRUE(std::find(out.begin(), out.end(), std::pair{QStringLiteral("BACnet_Type"), QStringLiteral("0")}) !=
                out.end());
    EXPECT_TRUE(std::find(out.begin(), out.end(), std::pair{QStringLiteral("BACnet_IP1"), QString()}) != out.end());
}

TEST_F(ParGenFileTest, FixedValuesAndSnmpComboTexts)
{
    const QString snmp = QStringLiteral("<Par_Gen><SNMP_VER3_SECURITY_LEVEL> auth priv </SNMP_VER3_SECURITY_LEVEL>"
                                        "<SNMP_VER3_AUTHORITY_MODE>sha</SNMP_VER3_AUTHORITY_MODE>"
                                        "<SNMP_VER3_PRIVACY_MODE>des</SNMP_VER3_PRIVACY_MODE></Par_Gen>");
    TParGen_Values v;
    v.Load_ParGen(Folder.WriteText(QStringLiteral("a.xml"), snmp), 17);
    EXPECT_EQ(v.CB_PROFI_SNMP_Secure_Lev, 2);
    EXPECT_EQ(v.CB_PROFI_SNMP_Auth_Mode, 1);
    EXPECT_EQ(v.CB_PROFI_SNMP_Priv_Mode, 0);
    v.Load_ParGen(Folder.WriteText(QStringLiteral("b.xml"),
                                   QStringLiteral("<Par_Gen><SNMP_VER3_SECURITY_LEVEL>Auth-Priv</SNMP_VER3_SECURITY_LEVEL>"
                                                  "</Par_Gen>")),
                  17);
    EXPECT_EQ(v.CB_PROFI_SNMP_Secure_Lev, 0);
    v.Save_ParGen(Path(), 17);
    const auto out = Elements_Of(Path());
    EXPECT_TRUE(std::find(out.begin(), out.end(),
                          std::pair{QStringLiteral("SNMP_VER3_SECURITY_LEVEL"), QStringLiteral("NoAuth NoPriv")}) !=
                out.end());

    // Values the dialog does not let the user change come back whatever the file holds.
    v.Load_ParGen(Folder.WriteText(QStringLiteral("c.xml"), QStringLiteral("<Par_Gen><PROFINET_PORT>102</PROFINET_PORT>"
                                                                           "</Par_Gen>")),
                  9);
    EXPECT_EQ(v.E_PORT_PROFINET, QStringLiteral("34964"));
    v.Load_ParGen(Folder.WriteText(QStringLiteral("d.xml"), QStringLiteral("<Par_Gen><EtherNetIP_PORT>1</EtherNetIP_PORT>"
                                                                           "</Par_Gen>")),
                  12);
    EXPECT_EQ(v.E_Port_EtherNetIP, QStringLiteral("44818"));
    v.Load_ParGen(Folder.WriteText(QStringLiteral("e.xml"),
                                   QStringLiteral("<Par_Gen><PROFIBUS_SLAVE_BAUDRATE>3</PROFIBUS_SLAVE_BAUDRATE>"
                                                  "</Par_Gen>")),
                  6);
    EXPECT_EQ(v.CB_Baud_PROFI_Slave, 0);
}

// Element sequences that depend on the type and the BACnet type.
TEST_F(ParGenFileTest, GroupsWrittenPerType)
{
    TParGen_Values v;

    // Type 1 with MS/TP on the board with a second port: description limit after
    // the MS/TP group, then the second port, then the M-Bus group.
    v.CB_BACnet_Type = 2;
    v.Save_ParGen(Path(), 1);
    QStringList names = Names_Of(Path());
    EXPECT_EQ(names.indexOf(QStringLiteral("BACnet_Desc_Chars_Limit")), names.indexOf(QStringLiteral("BACnet_Ser_Network")) + 1);
    EXPECT_EQ(names.indexOf(QStringLiteral("Eth2_IP1")), names.indexOf(QStringLiteral("BACnet_Desc_Chars_Limit")) + 1);
    EXPECT_EQ(names.indexOf(QStringLiteral("Meter_Baud")), names.indexOf(QStringLiteral("Eth2_EN_GAT")) + 1);
    EXPECT_EQ(names.last(), QStringLiteral("Reset_24H"));
    EXPECT_FALSE(names.contains(QStringLiteral("Enable_Wait_Answer")));

    // Type 20 always writes BACnet/IP and never the second port.
    v.Save_ParGen(Path(), 20);
    const auto type20 = Elements_Of(Path());
    EXPECT_TRUE(std::find(type20.begin(), type20.end(), std::pair{QStringLiteral("BACnet_Type"), QStringLiteral("0")}) !=
                type20.end());
    EXPECT_FALSE(Names_Of(Path()).contains(QStringLiteral("Eth2_IP1")));

    // Type 1001: no MS/TP group, no description limit, no node-state element;
    // the wait and idle elements stand before the daily reset.
    v = TParGen_Values();
    v.Save_ParGen(Path(), 1001);
    names = Names_Of(Path());
    EXPECT_FALSE(names.contains(QStringLiteral("BACnet_Desc_Chars_Limit")));
    EXPECT_FALSE(names.contains(QStringLiteral("BACnet_Type")));
    EXPECT_FALSE(names.contains(QStringLiteral("Meter_NS_Error_Code")));
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("Meter_Extention_TimeOut"))),
              (QStringList{u"Meter_Extention_TimeOut"_qs, u"Enable_Wait_Answer"_qs, u"Wait_Answer"_qs,
                           u"Enable_Idle_Time"_qs, u"Idle_Time"_qs, u"Reset_24H"_qs}));

    // Type 10 (no BACnet type box) keeps the description limit in the IP group.
    v.CB_BACnet_Type = 1;
    v.Save_ParGen(Path(), 10);
    names = Names_Of(Path());
    EXPECT_EQ(names.indexOf(QStringLiteral("BACnet_Desc_Chars_Limit")), names.indexOf(QStringLiteral("BACnet_DEV_IDE")) + 1);
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("BACnet_EN_FDR")) + 1),
              (QStringList{u"DNETM_ID_DEV"_qs, u"DNETM_BAUDRATE"_qs}));

    // Type 1002: the M-Bus group, then PROFINET without an input size, the
    // automatic count last of all.
    v = TParGen_Values();
    v.Save_ParGen(Path(), 1002);
    names = Names_Of(Path());
    EXPECT_LT(names.indexOf(QStringLiteral("Reset_24H")), names.indexOf(QStringLiteral("PROFINET_PORT")));
    EXPECT_FALSE(names.contains(QStringLiteral("PROFINET_NB_IN")));
    EXPECT_EQ(names.last(), QStringLiteral("PROFINET_AUTO_CALC_BYTE_USED"));

    // Type 21: the wireless elements where 1001 has its wait and idle times.
    v.Save_ParGen(Path(), 21);
    names = Names_Of(Path());
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("Meter_Extention_TimeOut"))),
              (QStringList{u"Meter_Extention_TimeOut"_qs, u"Sel_Dev_MBus_Present"_qs, u"wMBus_Mode"_qs,
                           u"wMBus_Radio_Channel"_qs, u"Reset_24H"_qs}));
}

TEST_F(ParGenFileTest, AutomaticByteCountReplacesTheStoredOutputSize)
{
    const QString path = Folder.WriteText(
        QStringLiteral("ParGen.xml"),
        QStringLiteral("<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT>"
                       "<PROFINET_AUTO_CALC_BYTE_USED>1</PROFINET_AUTO_CALC_BYTE_USED></Par_Gen>"));
    TParGen_Values v;
    v.Load_ParGen(path, 1002, [] { return 16; });
    EXPECT_TRUE(v.CB_PROFINET_Auto_Calc_Bytes);
    EXPECT_FALSE(v.PROFINET_Out_Size_Enabled());
    EXPECT_EQ(v.E_B_OUT_PROFINET, QStringLiteral("16"));

    // Unticking keeps the counted value and makes the size editable again.
    v.Set_Auto_Calc_Bytes(false, [] { return 99; });
    EXPECT_TRUE(v.PROFINET_Out_Size_Enabled());
    EXPECT_EQ(v.E_B_OUT_PROFINET, QStringLiteral("16"));
}

TEST_F(ParGenFileTest, NothingOfTheProjectBeforeIsCarriedOver)
{
    TParGen_Values v;
    v.Load_ParGen(Folder.WriteText(QStringLiteral("a.xml"),
                                   QStringLiteral("<Par_Gen><BACnet_Ser_Network>7</BACnet_Ser_Network></Par_Gen>")),
                  0);
    EXPECT_EQ(v.E_BACnet_Ser_Network, QStringLiteral("7"));
    v.Load_ParGen(Path(QStringLiteral("missing.xml")), 0);
    EXPECT_EQ(v.E_BACnet_Ser_Network, QStringLiteral("1"));

    // A file that cannot be parsed is reported, with the defaults in place.
    v.E_IP1 = QStringLiteral("10");
    const QString broken = Folder.WriteText(QStringLiteral("broken.xml"), QStringLiteral("<Par_Gen><BACnet_IP1>"));
    EXPECT_THROW(v.Load_ParGen(broken, 0), EXmlError);
    EXPECT_EQ(v.E_IP1, QStringLiteral("192"));
}

TEST_F(ParGenFileTest, UnwritableFileRaises)
{
    TParGen_Values v;
    EXPECT_THROW(v.Save_ParGen(Folder.FilePath(QStringLiteral("no/such/folder/ParGen.xml")), 0), EFileError);
}

} // namespace
