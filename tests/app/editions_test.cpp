// Edition data and the main window's layout for every converter type.

#include "app_fixture.h"

#include "app/editions.h"
#include "app/main_layout.h"
#include "app/texts/lang_table.h"

#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <map>
#include <tuple>
#include <set>
#include <vector>

namespace {

// The numbers have gaps: 5 is no type, and tests below use it as an undefined one. A type added
// here also needs an edition row and a layout case, or the set and size comparisons fail.
const std::vector<int> Defined_Types = {0,  1,  2,  3,  4,  6,  7,  8,  9,  10,   11,   12,   13,
                                        14, 15, 16, 17, 18, 19, 20, 21, 1001, 1002, 1003, 2016};

struct LayoutCase
{
    // Passed to Main_Window_Layout and printed in the failure messages to tell the cases apart.
    int Type;
    // Number of visible L_Step_ labels. It is mostly the step rows plus 3, for the two fixed rows
    // above them and the update row below: type 0 has 3 rows and 6 labels. Type 1 has the same
    // rows as type 1001 but 5 labels instead of 6, so the count is given per case and not
    // computed.
    int Labels;
    const char *Rows;   // rows from top 200 down, "|" between rows, ", " between the two columns
    // Top of Btn_CreateBin, one row below the last step row: 200 + 44 * rows, so 3 rows give 332
    // and 6 rows give 464. Change it together with Rows.
    int Update_Top;
};

// The per-type table of step buttons as the product defines it.
const std::vector<LayoutCase> Layout_Cases = {
    {0, 6, "ModM_SetAccess, ModM_BACnet_SetAccess | BACnet_BDT_Access | BACnet_EDE_File", 332},
    {1, 5, "MBus | BACnet_BDT_Access | BACnet_EDE_File", 332},
    {20, 5, "MBus | BACnet_Objects_Map", 288},
    {21, 5, "MBus | BACnet_EDE_File", 288},
    {1001, 6, "MBus | BACnet_BDT_Access | BACnet_EDE_File", 332},
    {1002, 6, "MBus | PROFINET_XML | PROFINET_Map", 332},
    {1003, 5, "MBus | PROFINET_Map", 288},
    {2, 6, "ModS_BACnet_SetAccess | BACnet_BDT_Access | BACnet_EDE_File", 332},
    {3, 5, "ModTCPM_SetAccess, ModTCPM_BACnet_SetAccess | BACnet_EDE_File", 288},
    {4, 5, "ModTCPS_BACnet_SetAccess | BACnet_Objects_Map", 288},
    {6, 6, "PROFIBUSs_BACnet_SetAccess | BACnet_Objects_Map | PROFIBUS_GSD", 332},
    {7, 8,
     "CAN_Rec_Frame, CAN_Rec_Info | CAN_Send_Frame, CAN_Send_Info | CAN_BACnet_SetAccess | BACnet_BDT_Access | "
     "BACnet_EDE_File",
     420},
    {8, 9,
     "SDO_Server_CANopen | SDO_Client_CANopen | PDO_CANopen | CAN_BACnet_SetAccess | BACnet_BDT_Access | "
     "BACnet_Objects_Map, CANopen_EDS",
     464},
    {9, 7, "PROFINET_BACnet_SetAccess | BACnet_BDT_Access | BACnet_EDE_File | PROFINET_XML", 376},
    {10, 6, "DNet_Net, DNet_Offset | DeviceNetM_BACnet_SetAccess | BACnet_Objects_Map", 332},
    {11, 5, "DeviceNetS_BACnet_SetAccess | BACnet_EDE_File", 288},
    {12, 5, "EtherNetIP_BACnet_SetAccess | BACnet_Objects_Map", 288},
    {13, 7, "NMEA_Rec_Frame | NMEA_Send_Frame | NMEA_BACnet_SetAccess | BACnet_Objects_Map", 376},
    {14, 5, "Ethernet_BACnet_SetAccess | BACnet_Objects_Map", 288},
    {15, 7, "J1939_Rec_Frame | J1939_Send_Frame | J1939_BACnet_SetAccess | BACnet_Objects_Map", 376},
    {16, 6, "KNX_Access | KNX_BACnet_SetAccess, BACnet_BDT_Access | BACnet_Objects_Map", 332},
    {2016, 6, "KNX_Access | KNX_BACnet_SetAccess, BACnet_BDT_Access | BACnet_Objects_Map", 332},
    {17, 7, "PROFINET_BACnet_SetAccess | SNMP_Trap | BACnet_EDE_File | SNMP_MIB", 376},
    {18, 6, "DMX_BACnet_SetAccess | DMX_Default | BACnet_Objects_Map", 332},
    {19, 6, "SNMP_Manager_BACnet_SetAccess | SNMP_Manager_Access | BACnet_Objects_Map", 332},
};

// "Btn_Name@left,top" of every shown step button, in row order.
QStringList Expected_Buttons(const LayoutCase &c)
{
    QStringList out;
    // The pieces keep the blanks around the separators; trimmed() removes them before the name is
    // built.
    const QStringList rows = QString::fromLatin1(c.Rows).split(u'|');
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cols = rows[r].split(u',');
        // The first name of a row goes to left 80, the second to 258, and rows are 44 apart.
        // CAN_Send_Info, second in the second row of type 7, becomes "Btn_CAN_Send_Info@258,244".
        for (int k = 0; k < cols.size(); ++k)
            out << QStringLiteral("Btn_%1@%2,%3").arg(cols[k].trimmed()).arg(k == 0 ? 80 : 258).arg(200 + 44 * r);
    }
    return out;
}

// Uses the same text form as Expected_Buttons, so one comparison covers names, positions and
// order.
QStringList Shown_Buttons(const TMainWindowLayout &layout)
{
    QStringList out;
    for (const TControlPlace *c : layout.Shown_Step_Buttons())
        out << QStringLiteral("%1@%2,%3").arg(c->Name).arg(c->Left).arg(c->Top);
    return out;
}

} // namespace

TEST(Editions, EveryDefinedTypeHasOneRow)
{
    std::set<int> seen;
    // The insert result catches a type listed twice, which the set comparison after the loop would
    // hide; that comparison catches missing and extra types.
    for (const TEdition &e : All_Editions())
        EXPECT_TRUE(seen.insert(e.Type).second) << "type " << e.Type << " twice";
    EXPECT_EQ(seen, std::set<int>(Defined_Types.begin(), Defined_Types.end()));
    // A number in a gap, one just past 21 and a negative one all give a null pointer, so callers
    // have to test the result before using it.
    EXPECT_EQ(Find_Edition(5), nullptr);
    EXPECT_EQ(Find_Edition(22), nullptr);
    EXPECT_EQ(Find_Edition(-1), nullptr);
}

TEST(Editions, ShapeOfTheEditionTexts)
{
    // One digit, a dot and three digits: "1.805" matches, while "1.80" and "10.805" do not.
    const QRegularExpression version(QStringLiteral("^\\d\\.\\d{3}$"));
    for (const TEdition &e : All_Editions()) {
        const QString caption = QString::fromUtf16(e.Main_Caption);
        const std::string where = "type " + std::to_string(e.Type);
        // Exactly one blank at the end: a caption without one fails, and so does a caption with
        // two.
        EXPECT_TRUE(caption.endsWith(u' ') && !caption.endsWith(QLatin1String("  "))) << where;
        EXPECT_TRUE(version.match(QString::fromUtf16(e.Version)).hasMatch()) << where;
        EXPECT_FALSE(QString::fromUtf16(e.SW_Code).isEmpty()) << where;
        EXPECT_FALSE(QString::fromUtf16(e.Manual_Code).isEmpty()) << where;
        EXPECT_FALSE(QString::fromUtf16(e.Download_Anchor).isEmpty()) << where;
        // Editions with a hardware code of their own link to it.
        if (*e.Hardware_Code) {
            // Reached only with a hardware code. Type 20 has none and points to another edition's
            // anchor, which the next test checks.
            EXPECT_EQ(QString::fromUtf16(e.Download_Anchor), QString::fromUtf16(e.Hardware_Code)) << where;
        }
    }
}

TEST(Editions, RowsThatDifferFromTheRest)
{
    const TEdition *t0 = Find_Edition(0);
    // Ends the test on a null pointer, because the lines below read through it.
    ASSERT_NE(t0, nullptr);
    EXPECT_EQ(QString::fromUtf16(t0->SW_Code), QStringLiteral("PX52214"));
    EXPECT_EQ(QString::fromUtf16(t0->SW_Desc), QStringLiteral("BACnet / Modbus Master - Converter"));
    EXPECT_EQ(QString::fromUtf16(t0->Main_Caption), QStringLiteral("Brenlo - Loomwright PX52214 - BACnet / Modbus m "));
    EXPECT_EQ(QString::fromUtf16(t0->Hardware_Code), QStringLiteral("GT52214"));
    EXPECT_EQ(QString::fromUtf16(t0->Version), QStringLiteral("1.805"));
    EXPECT_EQ(QString::fromUtf16(t0->Manual_Code), QStringLiteral("LQ52214"));

    // Type 20 shows 2.001 but the online check compares 1.102 and links to type 0's download.
    const TEdition *t20 = Find_Edition(20);
    EXPECT_EQ(QString::fromUtf16(t20->Version), QStringLiteral("2.001"));
    EXPECT_EQ(QString::fromUtf16(t20->Check_Version), QStringLiteral("1.102"));
    // Qt treats a null and an empty QString as equal, so an empty code passes here.
    EXPECT_EQ(QString::fromUtf16(t20->Hardware_Code), QString());
    EXPECT_EQ(QString::fromUtf16(t20->Download_Anchor), QStringLiteral("GT52214"));
    EXPECT_TRUE(t20->Product_Link);

    // The OEM edition: its own brand, no product link, no version check.
    const TEdition *oem = Find_Edition(2016);
    EXPECT_EQ(QString::fromUtf16(oem->SW_Code), QStringLiteral("NR-OL-TQ4-XC"));
    EXPECT_EQ(QString::fromUtf16(oem->SW_Desc), QStringLiteral("Gateway BACnet IP/MS TP server - KNX TP"));
    EXPECT_EQ(QString::fromUtf16(oem->Main_Caption), QStringLiteral("Tolvek - Loomwright NR-OL-TQ4-XC - BACnet / KNX "));
    EXPECT_EQ(QString::fromUtf16(oem->Manual_Code), QStringLiteral("LQNROLTQ4"));
    EXPECT_EQ(QString::fromUtf16(oem->Check_Version), QString());
    EXPECT_FALSE(oem->Product_Link);

    // The template editions name their hardware code in the caption.
    EXPECT_EQ(QString::fromUtf16(Find_Edition(1003)->Main_Caption),
              QStringLiteral("Brenlo - Loomwright GT52230 Modbus TCP Slave / M-Bus Master "));
    EXPECT_EQ(QString::fromUtf16(Find_Edition(1003)->SW_Code), QStringLiteral("PX52230"));

    // Types 1, 20 and 21 all show the M-Bus button, yet this lookup tells them apart: 6, 0 and 12.
    EXPECT_EQ(Get_XML_Code_Dev(1), 6);
    EXPECT_EQ(Get_XML_Code_Dev(21), 12);
    EXPECT_EQ(Get_XML_Code_Dev(20), 0);
    // A 0 from this lookup does not mean that the scan button is hidden: type 1 gives 0, and the
    // layout test expects the button visible for both 1 and 21.
    EXPECT_EQ(Get_Scan_Form_Type(21), 1);
    EXPECT_EQ(Get_Scan_Form_Type(1), 0);
}

TEST(MainLayout, StepButtonsAndClientSizeOfEveryType)
{
    for (const LayoutCase &c : Layout_Cases) {
        const TMainWindowLayout layout = Main_Window_Layout(c.Type);
        const std::string where = "type " + std::to_string(c.Type);
        // Both lists are joined into one text, so a failure prints the complete expected and
        // actual rows next to each other.
        EXPECT_EQ(Shown_Buttons(layout).join(u' ').toStdString(), Expected_Buttons(c).join(u' ').toStdString()) << where;
        EXPECT_EQ(layout.Client_Width, 694) << where;
        // The window grows with the step rows: type 8 has its update button at 464 and a client
        // height of 616.
        EXPECT_EQ(layout.Client_Height, c.Update_Top + 152) << where;

        const TControlPlace *update = layout.Find(QStringLiteral("Btn_CreateBin"));
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->Left, 80) << where;
        EXPECT_EQ(update->Top, c.Update_Top) << where;
        const TControlPlace *shape = layout.Find(QStringLiteral("Shape1"));
        // The line leaves 10 on both sides of the client width: 10 + 674 + 10 = 694. It moves with
        // the update button, so a top of 288 puts it at 339.
        EXPECT_EQ(QRect(shape->Left, shape->Top, shape->Width, shape->Height), QRect(10, c.Update_Top + 51, 674, 1))
            << where;

        // All nine labels exist for every type and keep their places when hidden, from top 128 for
        // the first to 480 for the ninth. Each sits 16 below the top of its button row, so
        // L_Step_3 at 216 belongs to the row at 200.
        for (int k = 1; k <= 9; ++k) {
            const TControlPlace *label = layout.Find(QStringLiteral("L_Step_%1").arg(k));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Visible, k <= c.Labels) << where << " L_Step_" << k;
            EXPECT_EQ(QPoint(label->Left, label->Top), QPoint(16, 128 + 44 * (k - 1))) << where;
        }

        // The maker link at the last shown step label, or the brand picture.
        const TControlPlace *link = layout.Find(QStringLiteral("L_Brenlo"));
        const TControlPlace *brand = layout.Find(QStringLiteral("I_Tolvek"));
        // The link and the picture exclude each other: type 2016 shows the picture, the other
        // cases the link.
        EXPECT_EQ(link->Visible, c.Type != 2016) << where;
        EXPECT_EQ(brand->Visible, c.Type == 2016) << where;
        if (c.Type != 2016) {
            // Level with the last visible label: 8 labels give 128 + 44 * 7 = 436.
            EXPECT_EQ(QPoint(link->Left, link->Top), QPoint(565, 128 + 44 * (c.Labels - 1))) << where;
        } else {
            EXPECT_EQ(QPoint(brand->Left, brand->Top), QPoint(444, 310));
        }

        const TControlPlace *scan = layout.Find(QStringLiteral("Btn_ScanDecode"));
        EXPECT_EQ(scan->Visible, c.Type == 1 || c.Type == 21) << where;
        // Checked for all types, as the button keeps its place and size while it is hidden.
        EXPECT_EQ(QRect(scan->Left, scan->Top, scan->Width, scan->Height), QRect(516, 70, 166, 36)) << where;

        // Every step button is placed, shown or not, at the button size.
        int placed = 0;
        for (const TControlPlace &p : layout.Controls)
            if (p.Button != TStepButton::None) {
                ++placed;
                // The scan button counts as a step button too but is 4 narrower than the others,
                // so it needs its own size here.
                EXPECT_EQ(QSize(p.Width, p.Height), p.Button == TStepButton::ScanDecode ? QSize(166, 36) : QSize(170, 36));
            }
        // The caption test below lists the same 45 buttons. A new step button changes this number
        // and needs an entry there as well.
        EXPECT_EQ(placed, 45) << where;
    }
    // Fails when a type is added to Defined_Types without a layout case, which the loop above
    // could not notice.
    EXPECT_EQ(Layout_Cases.size(), Defined_Types.size());
}

TEST(MainLayout, TallestAndShortestWindows)
{
    // Six step rows make the tallest window: 464 + 152 = 616. The types in the loop below have two
    // rows each, so 288 + 152 = 440.
    EXPECT_EQ(Main_Window_Layout(8).Client_Height, 616);
    for (int type : {3, 4, 11, 12, 14, 20, 21, 1003})
        EXPECT_EQ(Main_Window_Layout(type).Client_Height, 440) << "type " << type;
}

TEST(MainLayout, FixedControls)
{
    const TMainWindowLayout layout = Main_Window_Layout(0);
    // Name, left and top. The button rows at 112 and 156 use the same 44 spacing and the same
    // columns, 80 and 258, as the step rows that follow from 200 on.
    const std::vector<std::tuple<const char *, int, int>> fixed = {
        {"L_SW_Code", 16, 8},     {"L_SW_Desc", 16, 42},       {"L_Begin", 16, 84},   {"Shape2", 80, 70},
        {"L_Name_Conf", 87, 75},  {"L_Name_Conf_L2", 87, 88},  {"Btn_Info", 516, 8}, {"Btn_Opz", 574, 8},
        {"Btn_Close", 632, 8},    {"Btn_New", 80, 112},        {"Btn_Open", 258, 112}, {"Btn_Prm_Gen", 80, 156},
    };
    for (const auto &[name, left, top] : fixed) {
        const TControlPlace *c = layout.Find(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(QPoint(c->Left, c->Top), QPoint(left, top)) << name;
        EXPECT_TRUE(c->Visible) << name;
    }
    EXPECT_EQ(layout.Find(QStringLiteral("Btn_Info"))->Width, 50);
}

// Captions depend on the converter type and the shared text table, and the tests below change
// both. The base fixture restores the type and clears the table after each test, so no test sees
// another's texts.
class StepCaptionTest : public AppTest
{
};

TEST_F(StepCaptionTest, EnglishCaptionOfEveryStepButton)
{
    // SetUp leaves the text table empty, so the default texts have to be loaded before any caption
    // is compared.
    Set_Default_Texts();
    // Listed in the order of Step_Buttons(), because the loop compares by index. The doubled
    // ampersand is the usual escape for one visible "&" in a caption, and the blank after "SNMP
    // Manager" belongs to the expected text.
    const std::vector<std::pair<const char *, const char *>> captions = {
        {"Btn_ModM_SetAccess", "Set Modbus Access"},         {"Btn_ModM_BACnet_SetAccess", "Set BACnet Access"},
        {"Btn_ModS_BACnet_SetAccess", "Set BACnet Access"},  {"Btn_ModTCPM_SetAccess", "Set Modbus Access"},
        {"Btn_ModTCPM_BACnet_SetAccess", "Set BACnet Access"}, {"Btn_ModTCPS_BACnet_SetAccess", "Set BACnet Access"},
        {"Btn_PROFIBUSs_BACnet_SetAccess", "Set BACnet Access"}, {"Btn_CAN_BACnet_SetAccess", "Set BACnet Access"},
        {"Btn_CAN_Rec_Frame", "Receive Frames"},             {"Btn_CAN_Rec_Info", "Info Receive"},
        {"Btn_CAN_Send_Frame", "Send Frames"},               {"Btn_CAN_Send_Info", "Info Send"},
        {"Btn_SDO_Server_CANopen", "Set SDO Server"},        {"Btn_SDO_Client_CANopen", "Set SDO Client"},
        {"Btn_PDO_CANopen", "Set PDO Access"},               {"Btn_MBus", "M-Bus"},
        {"Btn_PROFINET_BACnet_SetAccess", "Set BACnet Access"}, {"Btn_Ethernet_BACnet_SetAccess", "Set BACnet Access"},
        {"Btn_DeviceNetM_BACnet_SetAccess", "Set BACnet Access"}, {"Btn_DNet_Net", "DeviceNet Network"},
        {"Btn_DNet_Offset", "Define Offset"},                {"Btn_DeviceNetS_BACnet_SetAccess", "Set BACnet Access"},
        {"Btn_EtherNetIP_BACnet_SetAccess", "Set BACnet Access"}, {"Btn_J1939_BACnet_SetAccess", "Set BACnet Access"},
        {"Btn_J1939_Rec_Frame", "Receive Frames"},           {"Btn_J1939_Send_Frame", "Send Frames"},
        {"Btn_NMEA_BACnet_SetAccess", "Set BACnet Access"},  {"Btn_NMEA_Rec_Frame", "Receive NMEA 2000"},
        {"Btn_NMEA_Send_Frame", "Send NMEA 2000"},           {"Btn_BACnet_Objects_Map", "Objects Map"},
        {"Btn_PROFIBUS_GSD", "PROFIBUS GSD"},                {"Btn_PROFINET_XML", "PROFINET XML"},
        {"Btn_KNX_BACnet_SetAccess", "Set BACnet Access"},   {"Btn_KNX_Access", "KNX Access"},
        {"Btn_DMX_BACnet_SetAccess", "Set BACnet Access"},   {"Btn_DMX_Default", "DMX Default Value"},
        {"Btn_SNMP_Manager_BACnet_SetAccess", "Set BACnet Access"}, {"Btn_SNMP_Manager_Access", "SNMP Manager "},
        {"Btn_ScanDecode", "Scan && Decode"},                {"Btn_BACnet_EDE_File", "BACnet EDE File"},
        {"Btn_SNMP_Trap", "Set SNMP Access"},                {"Btn_SNMP_MIB", "SNMP MIB"},
        {"Btn_BACnet_BDT_Access", "Set BDT Access"},         {"Btn_PROFINET_Map", "PROFINET Map"},
        {"Btn_CANopen_EDS", "EDS File"},
    };
    // Has to stop the test on a mismatch: the loop runs over captions and would index past the end
    // of a shorter button list.
    ASSERT_EQ(captions.size(), Step_Buttons().size());
    // The type matters for PROFINET_Map, which reads "PROFINET Map" here but "Modbus Map" for type
    // 1003.
    Use_Type(0);
    for (size_t i = 0; i < captions.size(); ++i) {
        const TStepButtonInfo &b = Step_Buttons()[i];
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(b.Name, captions[i].first);
        EXPECT_EQ(Step_Button_Caption(b.Button), QString::fromLatin1(captions[i].second)) << b.Name;
    }

    // The PROFINET map of the Modbus TCP template edition is a Modbus map.
    Use_Type(1003);
    EXPECT_EQ(Step_Button_Caption(TStepButton::PROFINET_Map), QStringLiteral("Modbus Map"));
    // This lookup gets the type as an argument, so it can be asked about 1002 and 8 while the
    // current type stays 1003.
    EXPECT_EQ(Step_Button_Text_Index(TStepButton::PROFINET_Map, 1003), 1980);
    EXPECT_EQ(Step_Button_Text_Index(TStepButton::PROFINET_Map, 1002), 1928);
    // -1 is no place in the text table, although the list above expects a caption for this button.
    EXPECT_EQ(Step_Button_Text_Index(TStepButton::CANopen_EDS, 8), -1);

    // A language file's text reaches the button.
    Lang_Strings->Put(106, QStringLiteral("Rete M-Bus"));
    // The loop above saw "M-Bus" for this button, so the caption is looked up again at each call
    // and a replaced text shows at once.
    EXPECT_EQ(Step_Button_Caption(TStepButton::MBus), QStringLiteral("Rete M-Bus"));
}

TEST_F(StepCaptionTest, MainWindowTexts)
{
    Set_Default_Texts();
    std::map<QString, QString> shown;
    // Hint texts get ".hint" after the control name, as in "Btn_Info.hint", so a hint and a
    // caption of the same control would not overwrite each other in the map.
    for (const TMainWindowText &t : Main_Window_Texts())
        shown[QString::fromLatin1(t.Control) + (t.Hint ? ".hint" : "")] = Lang_Text(t.Text_Index);
    const std::map<QString, QString> expected = {
        {"L_Begin", "Begin"},           {"L_Step_1", "Step 1"},          {"L_Step_2", "Step 2"},
        {"L_Step_3", "Step 3"},         {"L_Step_4", "Step 4"},          {"L_Step_5", "Step 5"},
        {"L_Step_6", "Step 6"},         {"L_Step_7", "Step 7"},          {"L_Step_8", "Step 8"},
        {"L_Step_9", "Step 9"},         {"Btn_Info.hint", "Information"}, {"Btn_Opz.hint", "Options"},
        {"Btn_Close.hint", "Close Configurator"}, {"Btn_New", "New Configuration"},
        {"Btn_Open", "Open Configuration"},       {"Btn_CreateBin", "Update Device"},
        {"Btn_Prm_Gen", "Set Communication"},
    };
    // Comparing whole maps also catches a text that is missing or that the list above does not
    // expect.
    EXPECT_EQ(shown, expected);
}

TEST_F(StepCaptionTest, EditionTextsFollowTheType)
{
    Use_Type(2016);
    // The type has to be set first, since the texts are taken for the type current at this call.
    Set_Edition_Texts();
    EXPECT_EQ(SW_Code, QStringLiteral("NR-OL-TQ4-XC"));
    EXPECT_EQ(Main_Caption, QStringLiteral("Tolvek - Loomwright NR-OL-TQ4-XC - BACnet / KNX "));
    Use_Type(5);
    Set_Edition_Texts();
    // SW_Code still held the code of type 2016 before the last call, so this shows that an
    // undefined type clears the old texts instead of leaving them.
    EXPECT_TRUE(SW_Code.isEmpty());
    // The layout of an undefined type can still be asked for; it just shows no step buttons.
    EXPECT_TRUE(Main_Window_Layout(5).Shown_Step_Buttons().empty());
}
