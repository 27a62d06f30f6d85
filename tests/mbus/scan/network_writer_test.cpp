// The scan written as the project's M-Bus network.
#include "mbus/scan/network_writer.h"
#include "mbus/scan/wired_frame.h"
#include "mbus/scan/wireless_decoder.h"
#include "platform/rtl/formatsettings.h"
#include "scan_test_util.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened gives a null string. It compares equal to empty text, so a missing
// output file fails against the golden text without a crash.
QString Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class NetworkWriter : public ::testing::Test
{
protected:
    // FFormat is built before the constructor body runs, so the meter is decoded with a dot as
    // decimal separator whatever locale the machine has.
    NetworkWriter() : FFormat(Settings())
    {
        // The length byte 1F is 31: 15 header bytes from 08 to the last 00, then records of 6, 4
        // and 6 bytes. A change to any of them needs a new length and a new checksum (5E).
        const auto f = Hex("68 1F 1F 68 08 05 72 78 56 34 12 42 04 01 07 2A 00 00 00 04 13 39 30 00 00 02 5A 01 01 "
                           "04 6D 1E 0E AF 29 5E 16");
        TRecordDecoder decoder;
        // Index -1 asks for a new slave, so after this call Wired[0] exists and holds three
        // variables.
        Decode_Wired_Frame(Wired, decoder, -1, f.data(), int(f.size()));
        Options.XML_Code_Dev = 6;
        Options.File_Name = Dir.filePath(QStringLiteral("M_Bus.xml"));
    }

    static TFormatSettings Settings()
    {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = u'.';
        return s;
    }

    FormatSettingsGuard FFormat;
    // The directory goes away with the fixture object, so each test starts without an M_Bus.xml.
    QTemporaryDir Dir;
    TSlaveMBusList Wired;
    TSaveConfXML Options;
};

// ModReg runs on by the Dim of the variable before: 1 + 2 gives 3 for the second variable, and 3 +
// 1 gives 4 for the third. Type is the type_data of the decoded record: 2, 12 and 20.
const char *kVar1 = "\t\t<Variabile Enable=\"1\" Position=\"1\" Desc=\"Volume m3 (U0S0T0)\" Type=\"2\" VIF_ASCII=\"\" "
                    "Fun_Field=\"0\" Length=\"0\" ModReg=\"1\" Dim=\"2\" Unit=\"0\" StoNumber=\"0\" Tariff=\"0\" "
                    "VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\" />\n";
const char *kVar2Format = "\t\t<Variabile Enable=\"%1\" Position=\"2\" Desc=\"Flow Temperature \u00B0C (U0S0T0)\" "
                          "Type=\"12\" VIF_ASCII=\"\" Fun_Field=\"0\" Length=\"0\" ModReg=\"3\" Dim=\"1\" Unit=\"0\" "
                          "StoNumber=\"0\" Tariff=\"0\" VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\" />\n";
const char *kVar3 = "\t\t<Variabile Enable=\"1\" Position=\"3\" Desc=\"Time Point Date and Time (Type F) (U0S0T0)\" "
                    "Type=\"20\" VIF_ASCII=\"\" Fun_Field=\"0\" Length=\"0\" ModReg=\"4\" Dim=\"2\" Unit=\"0\" "
                    "StoNumber=\"0\" Tariff=\"0\" VIFE=\"0\" ModScale=\"0\" BCDtoINT=\"0\" SWAP=\"0\" />\n";

// Takes the Enable text of the second variable, "1" or "0". Nothing else in the expected network
// changes with it.
QString Golden(const char *enable2)
{
    return QStringLiteral("<M-Bus_Network>\n"
                          "\t<Nodo Enable_Node=\"1\" ID_Primary=\"5\" ID_Secondary=\"12345678\" Node_ID_Type=\"0\" "
                          "Descrizione=\"ABB\" Send_SND_NKE=\"0\" Reset_App=\"0\" Cut_After=\"3\">\n")
           + QString::fromUtf8(kVar1) + QString::fromUtf8(kVar2Format).arg(QLatin1String(enable2))
           + QString::fromUtf8(kVar3) + QStringLiteral("\t</Nodo>\n</M-Bus_Network>\n");
}

TEST_F(NetworkWriter, WiredMeterGivesTheGoldenNetwork)
{
    ASSERT_EQ(Save_XML_Conf_Wired(Wired, Options, false), 1);
    EXPECT_EQ(Read(Options.File_Name), Golden("1"));
}

TEST_F(NetworkWriter, UntickedVariableIsWrittenDisabled)
{
    int unticked = 0;
    // The writer hands Node to the hook as an opaque pointer, so the address of a local is enough
    // to mark one variable.
    Wired[0]->List_Var[1]->Node = &unticked;
    TNetworkWriterHooks hooks;
    hooks.Is_Ticked = [&unticked](void *node) { return node != &unticked; };
    ASSERT_EQ(Save_XML_Conf_Wired(Wired, Options, false, hooks), 1);
    // The unticked variable keeps its element and its registers: the third one still has ModReg 4.
    EXPECT_EQ(Read(Options.File_Name), Golden("0"));
}

TEST_F(NetworkWriter, AppendKeepsTheExistingNodesAndNodeStartsFollowTheTable)
{
    ASSERT_EQ(Save_XML_Conf_Wired(Wired, Options, false), 1);
    TSaveConfXML more = Options;
    more.Append = 1;
    more.StartModnode = 1;
    // One table entry for the one slave in the list: its registers start at 200 instead of 1.
    more.SMN_Array = {200};
    ASSERT_EQ(Save_XML_Conf_Wired(Wired, more, false), 1);
    const QString text = Read(Options.File_Name);
    EXPECT_EQ(text.count(QStringLiteral("<Nodo ")), 2);
    // The comparison stops before the closing tag of the first node, since what follows it differs
    // once a second node is there.
    EXPECT_TRUE(text.startsWith(Golden("1").left(Golden("1").indexOf(QStringLiteral("\t</Nodo>")))));
    EXPECT_TRUE(text.contains(QStringLiteral("Position=\"1\" Desc=\"Volume m3 (U0S0T0)\" Type=\"2\" VIF_ASCII=\"\" "
                                             "Fun_Field=\"0\" Length=\"0\" ModReg=\"200\"")));

    // A table shorter than the list keeps the running counter.
    TSaveConfXML shortTable = Options;
    shortTable.StartModnode = 1;
    shortTable.SMN_Array.clear();
    // With an empty table there is no entry for slave 0, so this call shows that the table is not
    // indexed beyond its end.
    ASSERT_EQ(Save_XML_Conf_Wired(Wired, shortTable, false), 1);
}

TEST_F(NetworkWriter, EmptyListLeavesTheFileAlone)
{
    QFile f(Options.File_Name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<M-Bus_Network/>");
    // Closing flushes the text to disk before the writer and Read open the same path.
    f.close();
    Options.Append = 1;
    EXPECT_EQ(Save_XML_Conf_Wired(TSlaveMBusList(), Options, false), 0);
    EXPECT_EQ(Read(Options.File_Name), "<M-Bus_Network/>");
}

TEST_F(NetworkWriter, Code12WritesEngineeringUnitsInsteadOfRegisters)
{
    Options.XML_Code_Dev = 12;
    TNetworkWriterHooks hooks;
    // Returns a different number per type, so the 80 expected below can only come from the call
    // for type 2, the volume.
    hooks.Find_BACnet_EngUnit = [](int type, int vife) { return type == 2 ? 80 : type == 12 ? 62 : 95; };
    ASSERT_EQ(Save_XML_Conf_Wired(Wired, Options, true, hooks), 1);
    const QString text = Read(Options.File_Name);
    EXPECT_FALSE(text.contains(QStringLiteral("ModReg")));
    EXPECT_FALSE(text.contains(QStringLiteral("ModScale")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cut_After=\"3\" MBus_Type=\"1\" Node_State=\"0\" Ident_Num=\"0\" "
                                             "BCDtoINT_IN=\"0\" Swap_IN=\"0\" Var_List_Type=\"0\" NS_VarType=\"0\" "
                                             "IN_VarType=\"0\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("VIFE=\"0\" BACnet_EngUnits=\"80\" BACnet_DataType=\"0\" "
                                             "Post_Operation=\"0\" BCDtoINT=\"0\" SWAP=\"0\"")));
}

TEST_F(NetworkWriter, WirelessMeterWithKey)
{
    const auto t = Hex("21 44 42 04 78 56 34 12 01 07 8C 20 11 7A 2A 00 10 05 A3 0D CA 1A CD 4D CC 3D DB BA C6 C9 70 "
                       "8C EF FA 00 50");
    TSlaveWMBusList radio;
    TRecordDecoder decoder;
    decoder.Wireless = true;
    Decode_Wireless_Frame(TRadioModule::rmTelit, t.data(), int(t.size()), radio, decoder);
    // The first decode created the slave that holds the key. Once the key is set and enabled, the
    // same telegram is decoded again into that slave.
    for (int i = 0; i < 16; ++i)
        radio[0]->Key[size_t(i)] = uint8_t(i);
    radio[0]->Enable_Key = true;
    Decode_Wireless_Frame(TRadioModule::rmTelit, t.data(), int(t.size()), radio, decoder);
    Options.XML_Code_Dev = 12;
    ASSERT_EQ(Save_XML_Conf_Wireless(radio, Options, false), 1);
    const QString text = Read(Options.File_Name);
    QString keys;
    // Key attributes are numbered from 1 while the array starts at 0, and the bytes are written in
    // decimal: wMBus_Key_1="0" up to wMBus_Key_16="15".
    for (int i = 0; i < 16; ++i)
        keys += QStringLiteral(" wMBus_Key_%1=\"%2\"").arg(i + 1).arg(i);
    // The radio identity is written in decimal: 42 04 is 0x0442 = 1090, and 78 56 34 12 is
    // 0x12345678 = 305419896. MBus_Type stands after IN_VarType here, but directly after Cut_After
    // in the wired node.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<Nodo Enable_Node=\"1\" ID_Primary=\"1\" ID_Secondary=\"1\" Node_ID_Type=\"0\" Descrizione=\"ABB\" "
        "Send_SND_NKE=\"0\" Reset_App=\"0\" Cut_After=\"3\" Node_State=\"0\" Ident_Num=\"0\" BCDtoINT_IN=\"0\" "
        "Swap_IN=\"0\" Var_List_Type=\"0\" NS_VarType=\"0\" IN_VarType=\"0\" MBus_Type=\"0\" wMBus_ManID=\"1090\" "
        "wMBus_Add=\"305419896\" wMBus_Ver=\"1\" wMBus_DevType=\"7\" wMBus_En_Key=\"1\"") + keys + QStringLiteral(">")))
        << text.toStdString();
    // Two elements are written, yet their positions are 3 and 4: list entries that are left out of
    // the file still count in the numbering.
    EXPECT_EQ(text.count(QStringLiteral("<Variabile ")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Position=\"3\" Desc=\"Volume m3 (U0S0T0)\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Position=\"4\" Desc=\"Flow Temperature")));
}

} // namespace
