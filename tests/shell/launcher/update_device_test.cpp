// "Update Device": build, write, then the transfer dialog of the edition;
// and the BACnet type read from ParGen.xml that picks the road and the BDT step.

#include "launcher_fixture.h"

#include "app/converter_types.h"
#include "mbus/editor/mbus_network.h"
#include "params/pargen_form.h"

#include <optional>

namespace {

// What the transfer dialog saw when it was shown.
struct TSeen
{
    QWidget *Window = nullptr;
    bool Banks_Written = false;
    int BACnetType = -1;
};

const char *const Requests_Bad_Address =
    "<BACnet_to_Modbus><Modbus_Read>"
    "<row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"1O0\" NPoint=\"10\" PollTime=\"1000\" MaxError=\"3\" "
    "Position=\"0\" Bit=\"0\" Float_Conv=\"N\" Endian=\"Little\" Operation=\"\" Signed=\"N\" Swap_W=\"N\" "
    "Mnemonic=\"r\"/>"
    "</Modbus_Read><Modbus_Write/></BACnet_to_Modbus>";

} // namespace

class UpdateDeviceTest : public LauncherTest
{
protected:
    // Records the shown window, whether the first bank file was there and
    // the transfer dialog's BACnet type at that moment.
    void Watch()
    {
        Modal.Script = [this](QWidget *w) {
            Seen.Window = w;
            Seen.Banks_Written = QFile::exists(Project_File(QStringLiteral("bin/bank1.bin")));
            Seen.BACnetType = FBootTCP->BACnetType;
        };
    }
    TSeen Seen;
};

TEST_F(UpdateDeviceTest, BuildsWritesThenShowsTheEthernetDialogWithTheBACnetType)
{
    Open_Project_Of(0);
    Write_BACnet_Type(QStringLiteral("1"));
    ASSERT_FALSE(QFile::exists(Project_File(QStringLiteral("bin/bank1.bin"))));
    Watch();

    Press(Main->Btn_CreateBin);

    EXPECT_TRUE(Boxes.Calls.empty()) << (Boxes.Calls.empty() ? "" : Boxes.Calls[0].Text.toStdString());
    ASSERT_TRUE(Shown_Only(FBootTCP));
    EXPECT_TRUE(Seen.Banks_Written);
    EXPECT_EQ(Seen.BACnetType, 1);
}

TEST_F(UpdateDeviceTest, AFailedBuildShowsTheErrorAndNoTransferDialog)
{
    Open_Project_Of(0);
    Write_BACnet_Type(QStringLiteral("0"));
    Write_Project_File(QStringLiteral("ModbusM_SetAccess.xml"), Requests_Bad_Address);
    FBootTCP->BACnetType = 7;

    Press(Main->Btn_CreateBin);

    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("1O0"))) << Boxes.Calls[0].Text.toStdString();
    EXPECT_TRUE(Modal.Windows.empty());
    EXPECT_EQ(FBootTCP->BACnetType, 7);
    EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("bin/bank1.bin"))));
}

TEST_F(UpdateDeviceTest, ADamagedParGenEndsTheClickWithTheErrorBox)
{
    Open_Project_Of(1);
    Write_Project_File(QStringLiteral("ParGen.xml"), "<Par_Gen><BACnet_Type>1</Par_Gen>");

    Press(Main->Btn_CreateBin);

    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("ParGen.xml")));
    EXPECT_TRUE(Modal.Windows.empty());
}

// A BACnet type the dialog's list does not hold (it would show another) ends
// the click with the error box naming the file and the element; nothing is
// built and no transfer dialog opens.
TEST_F(UpdateDeviceTest, ABACnetTypeOutsideItsListEndsTheClickWithTheErrorBox)
{
    const std::pair<int, const char *> cases[] = {{1, "MS/TP"}, {21, "2"}, {17, "x"}, {0, "3"}};
    for (const auto &[type, text] : cases) {
        SCOPED_TRACE(text);
        Open_Project_Of(type);
        QFile::remove(Project_File(QStringLiteral("bin/bank1.bin")));
        Write_BACnet_Type(QLatin1String(text));
        Boxes.Calls.clear();
        Modal.Windows.clear();

        Press(Main->Btn_CreateBin);

        ASSERT_EQ(Boxes.Calls.size(), 1u);
        EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
        EXPECT_TRUE(Boxes.Calls[0].Text.startsWith(QStringLiteral("ParGen.xml, BACnet_Type: \"%1\" is no item of the list")
                                                       .arg(QLatin1String(text))))
            << Boxes.Calls[0].Text.toStdString();
        EXPECT_TRUE(Modal.Windows.empty());
        EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("bin/bank1.bin"))));
    }
}

// A hand-edited SNMPv3 choice is read the way the dialog reads it (blanks
// around it and letter case do not count): " auth priv " is "Auth Priv" for
// the build as for the dialog. Only a text that names no item is refused.
TEST_F(UpdateDeviceTest, SnmpChoicesAreReadAsTheDialogReadsThem)
{
    const auto parGen = [](const char *level) {
        return QStringLiteral("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>0</BACnet_Type>"
                              "<SNMP_VERSION3>1</SNMP_VERSION3><SNMP_VER3_USER>ops</SNMP_VER3_USER>"
                              "<SNMP_VER3_SECURITY_LEVEL>%1</SNMP_VER3_SECURITY_LEVEL>"
                              "<SNMP_VER3_AUTHORITY>authpass</SNMP_VER3_AUTHORITY>"
                              "<SNMP_VER3_AUTHORITY_MODE> sha</SNMP_VER3_AUTHORITY_MODE>"
                              "<SNMP_VER3_PRIVACY>privpass</SNMP_VER3_PRIVACY>"
                              "<SNMP_VER3_PRIVACY_MODE>aes </SNMP_VER3_PRIVACY_MODE></Par_Gen>")
            .arg(QLatin1String(level))
            .toUtf8();
    };
    Open_Project_Of(converter::SNMP_Agent);
    for (const char *level : {" auth priv ", "AUTH NOPRIV", "noauth nopriv", "Auth Priv"}) {
        SCOPED_TRACE(level);
        QFile::remove(Project_File(QStringLiteral("bin/bank1.bin")));
        Write_Project_File(QStringLiteral("ParGen.xml"), parGen(level));
        Boxes.Calls.clear();
        Modal.Windows.clear();
        Watch();

        Press(Main->Btn_CreateBin);

        EXPECT_TRUE(Boxes.Calls.empty()) << (Boxes.Calls.empty() ? "" : Boxes.Calls[0].Text.toStdString());
        EXPECT_TRUE(Shown_Only(FBootTCP));
        EXPECT_TRUE(Seen.Banks_Written);
    }

    QFile::remove(Project_File(QStringLiteral("bin/bank1.bin")));
    Write_Project_File(QStringLiteral("ParGen.xml"), parGen("auth-priv"));
    Boxes.Calls.clear();
    Modal.Windows.clear();
    Press(Main->Btn_CreateBin);
    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Text, QStringLiteral("ParGen.xml, SNMP_VER3_SECURITY_LEVEL: \"auth-priv\" is no item of "
                                                  "the list (3 items); it is shown as \"NoAuth NoPriv\""));
    EXPECT_TRUE(Modal.Windows.empty());
    EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("bin/bank1.bin"))));
}

// A network the M-Bus editor refuses to load is refused with the editor's
// message, naming the file, before anything is built.
TEST_F(UpdateDeviceTest, ANetworkTheEditorRefusesEndsTheClickWithItsMessage)
{
    Open_Project_Of(1);
    Write_Project_File(QStringLiteral("ParGen.xml"),
                       "<Par_Gen><BACnet_Type>0</BACnet_Type><Meter_Baud>2</Meter_Baud><Meter_Par>0</Meter_Par>"
                       "<Meter_Req_Delay>100</Meter_Req_Delay></Par_Gen>");
    const QByteArray network = "<M-Bus_Network><Nodo Enable_Node=\"1\" MBus_Type=\"1\" Node_ID_Type=\"0\" ID_Primary=\"5\">"
                               "<Variabile Enable=\"1\" Desc=\"E\" Type=\"zero\" Fun_Field=\"0\" Dim=\"2\"/>"
                               "</Nodo></M-Bus_Network>";
    Write_Project_File(QStringLiteral("M_Bus.xml"), network);
    const TMBus_Load_Result editor = Read_MBus_Network(MBus_File, Converter_Type);
    ASSERT_FALSE(editor.Complete());

    Press(Main->Btn_CreateBin);

    ASSERT_EQ(Boxes.Calls.size(), 1u);
    EXPECT_EQ(Boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(Boxes.Calls[0].Text, editor.Error);
    EXPECT_TRUE(Boxes.Calls[0].Text.contains(QStringLiteral("M_Bus.xml")));
    EXPECT_TRUE(Modal.Windows.empty());
    EXPECT_FALSE(QFile::exists(Project_File(QStringLiteral("bin/bank1.bin"))));
}

// The transfer dialog per edition and BACnet type. `Type_Text` null: no
// ParGen.xml. `Expected_Type` null: BACnetType left as it was.
struct TRoadCase
{
    int Converter;
    const char *Type_Text;
    bool Serial;
    std::optional<int> Expected_Type;
};

void PrintTo(const TRoadCase &c, std::ostream *os)
{
    *os << "type " << c.Converter << " BACnet_Type " << (c.Type_Text ? c.Type_Text : "(no file)");
}

class UpdateDeviceRoads : public UpdateDeviceTest, public ::testing::WithParamInterface<TRoadCase>
{
};

TEST_P(UpdateDeviceRoads, OpensTheDialogOfTheRoad)
{
    const TRoadCase c = GetParam();
    Open_Project_Of(c.Converter);
    if (c.Type_Text) {
        const QString type = QString::fromLatin1(c.Type_Text);
        if (c.Converter == 1 || c.Converter == 20 || c.Converter == 21)
            // The M-Bus images also read the meter line of the communication file.
            Write_Project_File(QStringLiteral("ParGen.xml"),
                               QStringLiteral("<Par_Gen><BACnet_Type>%1</BACnet_Type><Meter_Baud>2</Meter_Baud>"
                                              "<Meter_Par>0</Meter_Par><Meter_Req_Delay>100</Meter_Req_Delay></Par_Gen>")
                                   .arg(type)
                                   .toUtf8());
        else
            Write_BACnet_Type(type);
    }
    const int before = 7;
    FBootTCP->BACnetType = before;
    Watch();

    Press(Main->Btn_CreateBin);

    EXPECT_TRUE(Boxes.Calls.empty()) << (Boxes.Calls.empty() ? "" : Boxes.Calls[0].Text.toStdString());
    EXPECT_TRUE(Shown_Only(c.Serial ? static_cast<TForm *>(FBootSer) : FBootTCP));
    EXPECT_EQ(FBootTCP->BACnetType, c.Expected_Type.value_or(before));
}

INSTANTIATE_TEST_SUITE_P(
    Types, UpdateDeviceRoads,
    ::testing::Values(
        // M-Bus boards: MS/TP over the serial line, the rest over Ethernet; BACnetType untouched.
        TRoadCase{1, "1", true, std::nullopt}, TRoadCase{1, "0", false, std::nullopt},
        TRoadCase{1, "2", false, std::nullopt}, TRoadCase{1, nullptr, false, std::nullopt},
        TRoadCase{1, "", false, std::nullopt}, TRoadCase{20, "1", true, std::nullopt},
        TRoadCase{20, "2", false, std::nullopt},
        // Editions that hand the BACnet type to the Ethernet dialog.
        TRoadCase{0, "1", false, 1}, TRoadCase{0, "0", false, 0}, TRoadCase{8, "1", false, 1},
        TRoadCase{21, "1", false, 1}, TRoadCase{2016, "1", false, 1}, TRoadCase{17, "", false, 0},
        // Editions that leave it alone.
        TRoadCase{10, "1", false, std::nullopt}, TRoadCase{14, "1", false, std::nullopt},
        TRoadCase{1001, "1", false, std::nullopt}));

TEST_F(LauncherTest, BACnetTypeFallsBackToZeroWhenItCannotBeRead)
{
    Open_Project_Of(0);
    EXPECT_EQ(Main->Get_Type_BACnet(), 0);   // no ParGen.xml
    const std::pair<const char *, int> cases[] = {
        {"<Par_Gen><BACnet_Type>2</BACnet_Type></Par_Gen>", 2},
        {"<?xml version=\"1.0\"?><!-- c --><Par_Gen><BACnet_Type>1</BACnet_Type></Par_Gen>", 1},
        {"<Par_Gen><BACnet_Type>$2</BACnet_Type></Par_Gen>", 2},
        {"<Par_Gen><BACnet_Type></BACnet_Type></Par_Gen>", 0},
        {"<Par_Gen><BACnet_Type>1.5</BACnet_Type></Par_Gen>", 0},
        {"<Par_Gen><Other>1</Other></Par_Gen>", 0},
        {"<Par_Gen><Group><BACnet_Type>1</BACnet_Type></Group></Par_Gen>", 0},
    };
    for (const auto &[xml, expected] : cases) {
        SCOPED_TRACE(xml);
        Write_Project_File(QStringLiteral("ParGen.xml"), xml);
        EXPECT_EQ(Main->Get_Type_BACnet(), expected);
    }
}

// The BDT step of the CANopen edition follows the BACnet type.
TEST_F(LauncherTest, BDTButtonFollowsTheBACnetTypeAfterSetCommunication)
{
    Open_Project_Of(8);
    TPbButton *bdt = Main->Btn_BACnet_BDT_Access;

    Write_BACnet_Type(QStringLiteral("1"));
    Press(Main->Btn_Prm_Gen);
    EXPECT_TRUE(Modal.Windows.size() == 1 && Modal.Windows[0] == FParGen->Handle());
    EXPECT_FALSE(bdt->Enabled());

    Write_BACnet_Type(QStringLiteral("0"));
    Press(Main->Btn_Prm_Gen);
    EXPECT_TRUE(bdt->Enabled());
    EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(LauncherTest, BDTButtonIsEnabledOnlyForExactlyZero)
{
    Open_Project_Of(8);
    TPbButton *bdt = Main->Btn_BACnet_BDT_Access;
    const std::pair<const char *, bool> cases[] = {
        {"<Par_Gen><BACnet_Type>0</BACnet_Type></Par_Gen>", true},
        {"<Par_Gen><BACnet_Type>2</BACnet_Type></Par_Gen>", false},
        {"<Par_Gen><BACnet_Type> 0</BACnet_Type></Par_Gen>", false},
        {"<Par_Gen><BACnet_Type>00</BACnet_Type></Par_Gen>", false},
        {"<Par_Gen><BACnet_Type></BACnet_Type></Par_Gen>", false},
        {"<Par_Gen><Other>1</Other></Par_Gen>", true},
    };
    for (const auto &[xml, enabled] : cases) {
        SCOPED_TRACE(xml);
        bdt->SetEnabled(!enabled);
        Write_Project_File(QStringLiteral("ParGen.xml"), xml);
        Main->Enable_BDT_Table();
        EXPECT_EQ(bdt->Enabled(), enabled);
    }
    QFile::remove(Project_File(QStringLiteral("ParGen.xml")));
    bdt->SetEnabled(false);
    Main->Enable_BDT_Table();
    EXPECT_TRUE(bdt->Enabled());
}

TEST_F(LauncherTest, BDTButtonOfOtherEditionsIsLeftAlone)
{
    Open_Project_Of(0);
    Write_BACnet_Type(QStringLiteral("1"));
    Press(Main->Btn_Prm_Gen);
    EXPECT_TRUE(Main->Btn_BACnet_BDT_Access->Enabled());
}

// The longest meter request delay Set Communication takes (864000) is saved
// through the dialog and sent by Update Device: the 16-bit trailer fields hold
// its low 16 bits (00 2F), the second-generation trailer's 32-bit field the
// whole value (00 2F 0D 00).
TEST_F(UpdateDeviceTest, TheDialogsLongestMeterDelayIsBuilt)
{
    const QByteArray cut("\x00\x2F", 2), whole("\x00\x2F\x0D\x00", 4);
    auto le32 = [](const QByteArray &b, int off) {
        return uint32_t(uint8_t(b[off])) | uint32_t(uint8_t(b[off + 1])) << 8 | uint32_t(uint8_t(b[off + 2])) << 16
               | uint32_t(uint8_t(b[off + 3])) << 24;
    };
    for (int type : {1, 20, 21}) {
        SCOPED_TRACE(type);
        Boxes.Calls.clear();
        Modal.Windows.clear();
        Open_Project_Of(type);
        Modal.Scripts.push_back([](QWidget *) {
            auto *edit = dynamic_cast<TEdit *>(FParGen->Find_Control(QStringLiteral("E_CD_Mbus")));
            ASSERT_NE(edit, nullptr);
            edit->SetText(QStringLiteral("864000"));
            FParGen->Btn_OK_Click(nullptr);
        });
        Press(Main->Btn_Prm_Gen);
        ASSERT_TRUE(Boxes.Calls.empty()) << Boxes.Calls[0].Text.toStdString();
        ASSERT_TRUE(Read_Project_File(QStringLiteral("ParGen.xml")).contains("<Meter_Req_Delay>864000</Meter_Req_Delay>"));

        Press(Main->Btn_CreateBin);
        ASSERT_TRUE(Boxes.Calls.empty()) << Boxes.Calls[0].Text.toStdString();
        const QByteArray bank1 = Read_Project_File(QStringLiteral("bin/bank1.bin"));
        if (type != 21) {
            // First generation: the 6-byte trailer at the offset bank 1 names.
            const int trailer = int(le32(bank1, 2053));
            EXPECT_EQ(bank1.mid(trailer + 2, 2), cut);
        }
        // Second generation: the wired area at 0x19000 of the main image
        // (device address 0x60000 + 0x8800), its 11-byte trailer where the
        // area's header points.
        const QByteArray main = type == 1 ? Read_Project_File(QStringLiteral("bin/bank3.bin")) : bank1;
        if (type == 20)
            continue; // type 20 sends its first-generation banks (bank 3 joins banks 1 and 2)
        const int trailer = 0x19000 + int(le32(main, 0x19000 + 5) - 0x8800);
        EXPECT_EQ(main.mid(trailer + 2, 2), cut);
        EXPECT_EQ(main.mid(trailer + 6, 4), whole);
    }
}
