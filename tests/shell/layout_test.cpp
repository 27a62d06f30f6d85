// The main window's layout for every converter type: which step buttons it
// shows, where, with which captions, and its client size; and the type-0
// window as it is painted.

#include "shell_fixture.h"

#include "app/editions.h"
#include "platform/ui/extctrls.h"
#include "support/render_png.h"

#include <QApplication>
#include <QImage>
#include <map>
#include <set>

namespace {

// Per type: shown step labels, the button rows from top 200 down ("|" between
// rows, "," between the first and second column) and the top of Update Device.
struct Expected_Layout
{
    // Converter type number handed to Start_Main_Window. Types 1, 21, 1003 and 2016 also get
    // special treatment in the checks below, so changing a number here means changing it there.
    int Type;
    // Kept apart from Rows because it cannot be derived from them: types 1 and 1001 both have
    // three button rows, yet type 1 shows 5 labels and type 1001 shows 6.
    int Labels;
    // Control names without their "Btn_" prefix. Each name must also be a key of Captions, since
    // the test looks buttons up by walking that map.
    const char *Rows;
    // In this table it is one row step below the last button row, 200 + 44 * rows: type 8 has six
    // rows, so 200 + 264 = 464.
    int T;
};

// The test asserts that this table is as long as All_Editions(), so a new edition needs a row here
// before the layout test can pass.
const Expected_Layout Layouts[] = {
    {0, 6, "ModM_SetAccess,ModM_BACnet_SetAccess|BACnet_BDT_Access|BACnet_EDE_File", 332},
    {1, 5, "MBus|BACnet_BDT_Access|BACnet_EDE_File", 332},
    {20, 5, "MBus|BACnet_Objects_Map", 288},
    {21, 5, "MBus|BACnet_EDE_File", 288},
    {1001, 6, "MBus|BACnet_BDT_Access|BACnet_EDE_File", 332},
    {1002, 6, "MBus|PROFINET_XML|PROFINET_Map", 332},
    {1003, 5, "MBus|PROFINET_Map", 288},
    {2, 6, "ModS_BACnet_SetAccess|BACnet_BDT_Access|BACnet_EDE_File", 332},
    {3, 5, "ModTCPM_SetAccess,ModTCPM_BACnet_SetAccess|BACnet_EDE_File", 288},
    {4, 5, "ModTCPS_BACnet_SetAccess|BACnet_Objects_Map", 288},
    {6, 6, "PROFIBUSs_BACnet_SetAccess|BACnet_Objects_Map|PROFIBUS_GSD", 332},
    {7, 8, "CAN_Rec_Frame,CAN_Rec_Info|CAN_Send_Frame,CAN_Send_Info|CAN_BACnet_SetAccess|BACnet_BDT_Access|BACnet_EDE_File", 420},
    {8, 9, "SDO_Server_CANopen|SDO_Client_CANopen|PDO_CANopen|CAN_BACnet_SetAccess|BACnet_BDT_Access|BACnet_Objects_Map,CANopen_EDS", 464},
    {9, 7, "PROFINET_BACnet_SetAccess|BACnet_BDT_Access|BACnet_EDE_File|PROFINET_XML", 376},
    {10, 6, "DNet_Net,DNet_Offset|DeviceNetM_BACnet_SetAccess|BACnet_Objects_Map", 332},
    {11, 5, "DeviceNetS_BACnet_SetAccess|BACnet_EDE_File", 288},
    {12, 5, "EtherNetIP_BACnet_SetAccess|BACnet_Objects_Map", 288},
    {13, 7, "NMEA_Rec_Frame|NMEA_Send_Frame|NMEA_BACnet_SetAccess|BACnet_Objects_Map", 376},
    {14, 5, "Ethernet_BACnet_SetAccess|BACnet_Objects_Map", 288},
    {15, 7, "J1939_Rec_Frame|J1939_Send_Frame|J1939_BACnet_SetAccess|BACnet_Objects_Map", 376},
    {16, 6, "KNX_Access|KNX_BACnet_SetAccess,BACnet_BDT_Access|BACnet_Objects_Map", 332},
    {2016, 6, "KNX_Access|KNX_BACnet_SetAccess,BACnet_BDT_Access|BACnet_Objects_Map", 332},
    {17, 7, "PROFINET_BACnet_SetAccess|SNMP_Trap|BACnet_EDE_File|SNMP_MIB", 376},
    {18, 6, "DMX_BACnet_SetAccess|DMX_Default|BACnet_Objects_Map", 332},
    {19, 6, "SNMP_Manager_BACnet_SetAccess|SNMP_Manager_Access|BACnet_Objects_Map", 332},
};

// English captions of the step buttons.
const std::map<QString, QString> Captions = {
    {"ModM_SetAccess", "Set Modbus Access"},         {"ModM_BACnet_SetAccess", "Set BACnet Access"},
    {"ModS_BACnet_SetAccess", "Set BACnet Access"},  {"ModTCPM_SetAccess", "Set Modbus Access"},
    {"ModTCPM_BACnet_SetAccess", "Set BACnet Access"}, {"ModTCPS_BACnet_SetAccess", "Set BACnet Access"},
    {"PROFIBUSs_BACnet_SetAccess", "Set BACnet Access"}, {"CAN_BACnet_SetAccess", "Set BACnet Access"},
    {"CAN_Rec_Frame", "Receive Frames"},             {"CAN_Rec_Info", "Info Receive"},
    {"CAN_Send_Frame", "Send Frames"},               {"CAN_Send_Info", "Info Send"},
    {"SDO_Server_CANopen", "Set SDO Server"},        {"SDO_Client_CANopen", "Set SDO Client"},
    {"PDO_CANopen", "Set PDO Access"},               {"MBus", "M-Bus"},
    {"PROFINET_BACnet_SetAccess", "Set BACnet Access"}, {"Ethernet_BACnet_SetAccess", "Set BACnet Access"},
    {"DeviceNetM_BACnet_SetAccess", "Set BACnet Access"}, {"DNet_Net", "DeviceNet Network"},
    {"DNet_Offset", "Define Offset"},                {"DeviceNetS_BACnet_SetAccess", "Set BACnet Access"},
    {"EtherNetIP_BACnet_SetAccess", "Set BACnet Access"}, {"J1939_BACnet_SetAccess", "Set BACnet Access"},
    {"J1939_Rec_Frame", "Receive Frames"},           {"J1939_Send_Frame", "Send Frames"},
    {"NMEA_BACnet_SetAccess", "Set BACnet Access"},  {"NMEA_Rec_Frame", "Receive NMEA 2000"},
    {"NMEA_Send_Frame", "Send NMEA 2000"},           {"BACnet_Objects_Map", "Objects Map"},
    {"PROFIBUS_GSD", "PROFIBUS GSD"},                {"PROFINET_XML", "PROFINET XML"},
    {"KNX_BACnet_SetAccess", "Set BACnet Access"},   {"KNX_Access", "KNX Access"},
    {"DMX_BACnet_SetAccess", "Set BACnet Access"},   {"DMX_Default", "DMX Default Value"},
    {"SNMP_Manager_BACnet_SetAccess", "Set BACnet Access"}, {"SNMP_Manager_Access", "SNMP Manager "},
    {"ScanDecode", "Scan && Decode"},                {"BACnet_EDE_File", "BACnet EDE File"},
    {"SNMP_Trap", "Set SNMP Access"},                {"SNMP_MIB", "SNMP MIB"},
    {"BACnet_BDT_Access", "Set BDT Access"},         {"PROFINET_Map", "PROFINET Map"},
    {"CANopen_EDS", "EDS File"},
};

// Holds only the top left corner in window pixels; the sizes are constants given where the places
// are checked.
struct Place
{
    int Left, Top;
};

// Shown step buttons by control name, with their places.
std::map<QString, Place> Shown_Buttons(const Expected_Layout &e)
{
    // Turns the compact row text into coordinates. For type 0, row 0 gives Btn_ModM_SetAccess at
    // 80,200 and Btn_ModM_BACnet_SetAccess at 258,200, and row 2 gives Btn_BACnet_EDE_File at
    // 80,288.
    std::map<QString, Place> shown;
    const QStringList rows = QString::fromLatin1(e.Rows).split(QLatin1Char('|'));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cols = rows[r].split(QLatin1Char(','));
        // Anything after the first name lands at 258, so a row can hold two names at most; a third
        // would share the second one's place.
        for (int c = 0; c < cols.size(); ++c)
            shown[QStringLiteral("Btn_") + cols[c]] = Place{c == 0 ? 80 : 258, 200 + 44 * r};
    }
    // This button stands above the step grid, at a place Rows cannot express, so it is added by
    // hand for the two types that show it.
    if (e.Type == 1 || e.Type == 21)
        shown[QStringLiteral("Btn_ScanDecode")] = Place{516, 70};
    return shown;
}

// Checks the position in each call, but the size only where one is given: a width or height of 0
// means "do not check", as for labels. The return type must stay void, because ASSERT_NE returns
// without a value.
void Expect_At(TControl *c, int left, int top, int width, int height)
{
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Left(), left) << c->Name().toStdString();
    EXPECT_EQ(c->Top(), top) << c->Name().toStdString();
    if (width) {
        EXPECT_EQ(c->Width(), width) << c->Name().toStdString();
    }
    if (height) {
        EXPECT_EQ(c->Height(), height) << c->Name().toStdString();
    }
}

} // namespace

// Builds the window of each type in turn and compares it with its table row. Positions of step
// labels are checked even while they are hidden, whereas step buttons are placed and captioned
// only when shown.
TEST_F(ShellTest, EveryConverterTypeShowsItsStepButtonsCaptionsAndClientSize)
{
    ASSERT_EQ(std::size(Layouts), All_Editions().size());
    for (const Expected_Layout &e : Layouts) {
        SCOPED_TRACE(e.Type);
        TFWeftwrightFirmWare *w = Start_Main_Window(e.Type);

        EXPECT_EQ(w->ClientWidth(), 694);
        // The window height follows the Update Device row: type 20 gives 288 + 152 = 440, type 8
        // gives 464 + 152 = 616.
        EXPECT_EQ(w->ClientHeight(), e.T + 152);

        // Step buttons: exactly those of the table, where the table puts them.
        const std::map<QString, Place> shown = Shown_Buttons(e);
        // Walks all known step buttons rather than the shown ones, so a button that appears on a
        // type that should hide it fails as well.
        for (const auto &[key, caption] : Captions) {
            const QString name = QStringLiteral("Btn_") + key;
            // Null both when no control has this name and when it is not a TPbButton.
            auto *b = dynamic_cast<TPbButton *>(w->Control_By_Name(name));
            ASSERT_NE(b, nullptr) << name.toStdString();
            const auto it = shown.find(name);
            EXPECT_EQ(b->Visible(), it != shown.end()) << name.toStdString();
            if (it == shown.end())
                continue;
            // The narrower width makes Btn_ScanDecode end at 516 + 166 = 682, level with the right
            // edge of Btn_Close (632 + 50).
            Expect_At(b, it->second.Left, it->second.Top, name == "Btn_ScanDecode" ? 166 : 170, 36);
            QString expected = caption;
            // Types 1002 and 1003 show the same control, but only 1003 gives it another caption.
            if (key == "PROFINET_Map" && e.Type == 1003)
                expected = QStringLiteral("Modbus Map");
            EXPECT_EQ(b->Caption(), expected) << name.toStdString();
        }

        // Step labels 1 .. n, 44 pixels apart.
        for (int k = 1; k <= 9; ++k) {
            TControl *l = w->Control_By_Name(QStringLiteral("L_Step_%1").arg(k));
            Expect_At(l, 16, 128 + 44 * (k - 1), 0, 0);
            EXPECT_EQ(l->Visible(), k <= e.Labels) << k;
        }

        // Update Device row, separator, maker link or brand picture.
        Expect_At(w->Btn_CreateBin, 80, e.T, 170, 36);
        EXPECT_TRUE(w->Btn_CreateBin->Visible());
        // 10 + 674 = 684 leaves the same 10 pixels free at the right of the 694 wide window. The
        // line lies 15 pixels below the 36 high button.
        Expect_At(w->Shape1, 10, e.T + 51, 674, 1);
        EXPECT_EQ(w->L_Brenlo->Visible(), e.Type != 2016);
        EXPECT_EQ(w->L_Brenlo->Left(), 565);
        // Level with the last shown step label: 348 for the 6 labels of type 0, 304 for the 5 of
        // type 1. The place is checked for type 2016 too, where the control is hidden.
        EXPECT_EQ(w->L_Brenlo->Top(), 128 + 44 * (e.Labels - 1));
        EXPECT_EQ(w->I_Tolvek->Visible(), e.Type == 2016);
        if (e.Type == 2016)
            Expect_At(w->I_Tolvek, 444, 310, 0, 0);

        // The fixed controls stand where they always stand.
        Expect_At(w->Btn_New, 80, 112, 170, 36);
        Expect_At(w->Btn_Open, 258, 112, 170, 36);
        Expect_At(w->Btn_Prm_Gen, 80, 156, 170, 36);
        Expect_At(w->Btn_Info, 516, 8, 50, 50);
        Expect_At(w->Btn_Opz, 574, 8, 50, 50);
        Expect_At(w->Btn_Close, 632, 8, 50, 50);
        Expect_At(w->L_Begin, 16, 84, 0, 0);
        Expect_At(w->Shape2, 80, 70, 0, 0);
        Expect_At(w->L_Name_Conf, 87, 75, 0, 0);
        Expect_At(w->L_Name_Conf_L2, 87, 88, 0, 0);
        EXPECT_EQ(w->Btn_New->Caption(), QStringLiteral("New Configuration"));
        EXPECT_EQ(w->Btn_CreateBin->Caption(), QStringLiteral("Update Device"));
        EXPECT_EQ(w->Btn_Prm_Gen->Caption(), QStringLiteral("Set Communication"));
        EXPECT_EQ(w->L_Step_9->Caption(), QStringLiteral("Step 9"));
        EXPECT_EQ(w->Btn_Close->Hint(), QStringLiteral("Close Configurator"));
        EXPECT_EQ(w->Btn_Info->Caption(), QString());

        // The window pointer is not used after this; the next pass gets its own from
        // Start_Main_Window.
        Application->Reset();
    }
}

// Complements the property checks by sampling pixels of the saved picture, so it notices a button
// that has the right coordinates but is not drawn there.
TEST_F(ShellTest, TypeZeroWindowPaintsItsStepButtonsWhereTheLayoutPutsThem)
{
    TFWeftwrightFirmWare *w = Start(0);
    w->Show();
    QApplication::processEvents();

    const QString png = Folder->FilePath(QStringLiteral("main_window.png"));
    ASSERT_TRUE(SaveControlPng(*w, png));
    const QImage image(png);
    // The height is 332 + 152. An exact match also means one image pixel per window pixel, which
    // lets the layout coordinates serve as pixel coordinates below.
    ASSERT_EQ(image.size(), QSize(694, 484));

    // Background: a free cell of the step grid (second column, row 288).
    const QRgb background = image.pixel(340, 306);
    // The comparison is exact, so the surface around the buttons has to be painted in one uniform
    // colour.
    auto differs = [&](int x, int y) { return image.pixel(x, y) != background; };

    struct Button
    {
        const char *Name;
        int Left, Top;
    };
    // Repeats the type 0 row of Layouts with the fixed buttons added, so a change to that row has
    // to be made here too.
    const Button shown[] = {{"Btn_New", 80, 112},         {"Btn_Open", 258, 112},
                            {"Btn_Prm_Gen", 80, 156},     {"Btn_ModM_SetAccess", 80, 200},
                            {"Btn_ModM_BACnet_SetAccess", 258, 200}, {"Btn_BACnet_BDT_Access", 80, 244},
                            {"Btn_BACnet_EDE_File", 80, 288}, {"Btn_CreateBin", 80, 332}};
    for (const Button &b : shown) {
        SCOPED_TRACE(b.Name);
        // The face covers the button's rectangle and ends at its edges.
        EXPECT_TRUE(differs(b.Left + 8, b.Top + 4));
        EXPECT_TRUE(differs(b.Left + 160, b.Top + 31));
        // The four outside samples fall into the gaps between buttons: columns are 258 - 250 = 8
        // pixels apart and rows 44 - 36 = 8. Moving a sample 8 or more pixels out could hit the
        // neighbouring button.
        EXPECT_FALSE(differs(b.Left - 3, b.Top + 18));
        EXPECT_FALSE(differs(b.Left + 85, b.Top - 3));
        EXPECT_FALSE(differs(b.Left + 174, b.Top + 18));
        EXPECT_FALSE(differs(b.Left + 85, b.Top + 39));
    }
    // Cells of the grid that type 0 leaves empty.
    for (const Place p : {Place{258, 244}, Place{258, 288}, Place{80, 376}})
        EXPECT_FALSE(differs(p.Left + 8, p.Top + 4)) << p.Left << "," << p.Top;
}
