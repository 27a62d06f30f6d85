/*
 * Turns a converter model number into the positions, sizes and visibility of the main window's
 * controls, and into the captions of its step buttons. Constant tables hold the button names with
 * their text indexes, the button rows of the models and the texts of the other controls. Building
 * a layout looks up the model's row, places all step buttons hidden, then moves and shows the ones
 * that row names. The layout works from the model passed in, while the caption lookup reads the
 * global Converter_Type, so both must mean the same model when a window is filled.
 */
#include "app/main_layout.h"

#include "app/converter_types.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"

#include <algorithm>
#include <array>

namespace {

using SB = TStepButton;

// Lookups search this table by the Button field, so its order is free for them, but it is also the
// order in which the buttons enter the layout's control list. An entry with a negative text index
// must carry a fixed caption, since that is what gets shown in its place.
const std::array<TStepButtonInfo, 45> Buttons = {{
    {SB::ModM_SetAccess, "Btn_ModM_SetAccess", 90, nullptr},
    {SB::ModM_BACnet_SetAccess, "Btn_ModM_BACnet_SetAccess", 91, nullptr},
    {SB::ModS_BACnet_SetAccess, "Btn_ModS_BACnet_SetAccess", 92, nullptr},
    {SB::ModTCPM_SetAccess, "Btn_ModTCPM_SetAccess", 93, nullptr},
    {SB::ModTCPM_BACnet_SetAccess, "Btn_ModTCPM_BACnet_SetAccess", 94, nullptr},
    {SB::ModTCPS_BACnet_SetAccess, "Btn_ModTCPS_BACnet_SetAccess", 95, nullptr},
    {SB::PROFIBUSs_BACnet_SetAccess, "Btn_PROFIBUSs_BACnet_SetAccess", 96, nullptr},
    {SB::CAN_BACnet_SetAccess, "Btn_CAN_BACnet_SetAccess", 97, nullptr},
    {SB::CAN_Rec_Frame, "Btn_CAN_Rec_Frame", 98, nullptr},
    {SB::CAN_Rec_Info, "Btn_CAN_Rec_Info", 99, nullptr},
    {SB::CAN_Send_Frame, "Btn_CAN_Send_Frame", 100, nullptr},
    {SB::CAN_Send_Info, "Btn_CAN_Send_Info", 101, nullptr},
    {SB::SDO_Server_CANopen, "Btn_SDO_Server_CANopen", 103, nullptr},
    {SB::SDO_Client_CANopen, "Btn_SDO_Client_CANopen", 104, nullptr},
    {SB::PDO_CANopen, "Btn_PDO_CANopen", 105, nullptr},
    {SB::MBus, "Btn_MBus", 106, nullptr},
    {SB::PROFINET_BACnet_SetAccess, "Btn_PROFINET_BACnet_SetAccess", 107, nullptr},
    {SB::Ethernet_BACnet_SetAccess, "Btn_Ethernet_BACnet_SetAccess", 108, nullptr},
    {SB::DeviceNetM_BACnet_SetAccess, "Btn_DeviceNetM_BACnet_SetAccess", 109, nullptr},
    {SB::DNet_Net, "Btn_DNet_Net", 110, nullptr},
    {SB::DNet_Offset, "Btn_DNet_Offset", 111, nullptr},
    {SB::DeviceNetS_BACnet_SetAccess, "Btn_DeviceNetS_BACnet_SetAccess", 112, nullptr},
    {SB::EtherNetIP_BACnet_SetAccess, "Btn_EtherNetIP_BACnet_SetAccess", 113, nullptr},
    {SB::J1939_BACnet_SetAccess, "Btn_J1939_BACnet_SetAccess", 114, nullptr},
    {SB::J1939_Rec_Frame, "Btn_J1939_Rec_Frame", 115, nullptr},
    {SB::J1939_Send_Frame, "Btn_J1939_Send_Frame", 116, nullptr},
    {SB::NMEA_BACnet_SetAccess, "Btn_NMEA_BACnet_SetAccess", 117, nullptr},
    {SB::NMEA_Rec_Frame, "Btn_NMEA_Rec_Frame", 118, nullptr},
    {SB::NMEA_Send_Frame, "Btn_NMEA_Send_Frame", 119, nullptr},
    {SB::BACnet_Objects_Map, "Btn_BACnet_Objects_Map", 120, nullptr},
    {SB::PROFIBUS_GSD, "Btn_PROFIBUS_GSD", 121, nullptr},
    {SB::PROFINET_XML, "Btn_PROFINET_XML", 122, nullptr},
    {SB::KNX_BACnet_SetAccess, "Btn_KNX_BACnet_SetAccess", 940, nullptr},
    {SB::KNX_Access, "Btn_KNX_Access", 941, nullptr},
    {SB::DMX_BACnet_SetAccess, "Btn_DMX_BACnet_SetAccess", 1057, nullptr},
    {SB::DMX_Default, "Btn_DMX_Default", 1058, nullptr},
    {SB::SNMP_Manager_BACnet_SetAccess, "Btn_SNMP_Manager_BACnet_SetAccess", 1093, nullptr},
    {SB::SNMP_Manager_Access, "Btn_SNMP_Manager_Access", 1094, nullptr},
    {SB::ScanDecode, "Btn_ScanDecode", 1228, nullptr},
    {SB::BACnet_EDE_File, "Btn_BACnet_EDE_File", 1277, nullptr},
    {SB::SNMP_Trap, "Btn_SNMP_Trap", 1917, nullptr},
    {SB::SNMP_MIB, "Btn_SNMP_MIB", 1918, nullptr},
    {SB::BACnet_BDT_Access, "Btn_BACnet_BDT_Access", 1919, nullptr},
    {SB::PROFINET_Map, "Btn_PROFINET_Map", 1928, nullptr},
    {SB::CANopen_EDS, "Btn_CANopen_EDS", -1, u"EDS File"},
}};

// Marks an empty cell in the table below, where a model uses fewer than six rows or only the left
// column; the placing loop skips such cells.
constexpr SB N = SB::None;

// clang-format off
const std::array<TStepLayout, 24> Layouts = {{
    //  type  n   row 200                                                row 244                                       row 288                          row 332                        row 376                   row 420                                    T
    {    0, 6, {{SB::ModM_SetAccess, SB::ModM_BACnet_SetAccess},         {SB::BACnet_BDT_Access, N},                     {SB::BACnet_EDE_File, N},         {N, N},                        {N, N},                   {N, N}},                                   332},
    {    1, 5, {{SB::MBus, N},                                          {SB::BACnet_BDT_Access, N},                     {SB::BACnet_EDE_File, N},         {N, N},                        {N, N},                   {N, N}},                                   332},
    {   20, 5, {{SB::MBus, N},                                          {SB::BACnet_Objects_Map, N},                    {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {   21, 5, {{SB::MBus, N},                                          {SB::BACnet_EDE_File, N},                       {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    { 1001, 6, {{SB::MBus, N},                                          {SB::BACnet_BDT_Access, N},                     {SB::BACnet_EDE_File, N},         {N, N},                        {N, N},                   {N, N}},                                   332},
    { 1002, 6, {{SB::MBus, N},                                          {SB::PROFINET_XML, N},                          {SB::PROFINET_Map, N},            {N, N},                        {N, N},                   {N, N}},                                   332},
    { 1003, 5, {{SB::MBus, N},                                          {SB::PROFINET_Map, N},                          {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {    2, 6, {{SB::ModS_BACnet_SetAccess, N},                         {SB::BACnet_BDT_Access, N},                     {SB::BACnet_EDE_File, N},         {N, N},                        {N, N},                   {N, N}},                                   332},
    {    3, 5, {{SB::ModTCPM_SetAccess, SB::ModTCPM_BACnet_SetAccess},   {SB::BACnet_EDE_File, N},                       {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {    4, 5, {{SB::ModTCPS_BACnet_SetAccess, N},                      {SB::BACnet_Objects_Map, N},                    {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {    6, 6, {{SB::PROFIBUSs_BACnet_SetAccess, N},                    {SB::BACnet_Objects_Map, N},                    {SB::PROFIBUS_GSD, N},            {N, N},                        {N, N},                   {N, N}},                                   332},
    {    7, 8, {{SB::CAN_Rec_Frame, SB::CAN_Rec_Info},                   {SB::CAN_Send_Frame, SB::CAN_Send_Info},         {SB::CAN_BACnet_SetAccess, N},    {SB::BACnet_BDT_Access, N},     {SB::BACnet_EDE_File, N},  {N, N}},                                   420},
    {    8, 9, {{SB::SDO_Server_CANopen, N},                            {SB::SDO_Client_CANopen, N},                    {SB::PDO_CANopen, N},             {SB::CAN_BACnet_SetAccess, N},  {SB::BACnet_BDT_Access, N}, {SB::BACnet_Objects_Map, SB::CANopen_EDS}}, 464},
    {    9, 7, {{SB::PROFINET_BACnet_SetAccess, N},                     {SB::BACnet_BDT_Access, N},                     {SB::BACnet_EDE_File, N},         {SB::PROFINET_XML, N},          {N, N},                   {N, N}},                                   376},
    {   10, 6, {{SB::DNet_Net, SB::DNet_Offset},                         {SB::DeviceNetM_BACnet_SetAccess, N},           {SB::BACnet_Objects_Map, N},      {N, N},                        {N, N},                   {N, N}},                                   332},
    {   11, 5, {{SB::DeviceNetS_BACnet_SetAccess, N},                   {SB::BACnet_EDE_File, N},                       {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {   12, 5, {{SB::EtherNetIP_BACnet_SetAccess, N},                   {SB::BACnet_Objects_Map, N},                    {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {   13, 7, {{SB::NMEA_Rec_Frame, N},                                {SB::NMEA_Send_Frame, N},                       {SB::NMEA_BACnet_SetAccess, N},   {SB::BACnet_Objects_Map, N},    {N, N},                   {N, N}},                                   376},
    {   14, 5, {{SB::Ethernet_BACnet_SetAccess, N},                     {SB::BACnet_Objects_Map, N},                    {N, N},                          {N, N},                        {N, N},                   {N, N}},                                   288},
    {   15, 7, {{SB::J1939_Rec_Frame, N},                               {SB::J1939_Send_Frame, N},                      {SB::J1939_BACnet_SetAccess, N},  {SB::BACnet_Objects_Map, N},    {N, N},                   {N, N}},                                   376},
    {   16, 6, {{SB::KNX_Access, N},                                    {SB::KNX_BACnet_SetAccess, SB::BACnet_BDT_Access}, {SB::BACnet_Objects_Map, N},    {N, N},                        {N, N},                   {N, N}},                                   332},
    {   17, 7, {{SB::PROFINET_BACnet_SetAccess, N},                     {SB::SNMP_Trap, N},                             {SB::BACnet_EDE_File, N},         {SB::SNMP_MIB, N},              {N, N},                   {N, N}},                                   376},
    {   18, 6, {{SB::DMX_BACnet_SetAccess, N},                          {SB::DMX_Default, N},                           {SB::BACnet_Objects_Map, N},      {N, N},                        {N, N},                   {N, N}},                                   332},
    {   19, 6, {{SB::SNMP_Manager_BACnet_SetAccess, N},                 {SB::SNMP_Manager_Access, N},                   {SB::BACnet_Objects_Map, N},      {N, N},                        {N, N},                   {N, N}},                                   332},
}};
// clang-format on

const std::array<TMainWindowText, 17> Texts = {{
    {"L_Begin", false, 0},
    {"L_Step_1", false, 1},
    {"L_Step_2", false, 2},
    {"L_Step_3", false, 3},
    {"L_Step_4", false, 4},
    {"L_Step_5", false, 5},
    {"L_Step_6", false, 6},
    {"L_Step_7", false, 7},
    {"L_Step_8", false, 8},
    {"L_Step_9", false, 22},
    {"Btn_Info", true, 12},
    {"Btn_Opz", true, 13},
    {"Btn_Close", true, 14},
    {"Btn_New", false, 15},
    {"Btn_Open", false, 16},
    {"Btn_CreateBin", false, 17},
    {"Btn_Prm_Gen", false, 20},
}};

// The labels share the 44 pixel step of the button rows but sit 16 pixels lower: label 3 is at 128
// + 88 = 216, beside the first button row at 200. Labels 1 and 2, at 128 and 172, go with the
// fixed buttons at 112 and 156.
constexpr int Step_Label_Top(int k) { return 128 + 44 * (k - 1); }   // k from 1
// The six rows of a model give r from 0 to 5, so tops from 200 to 200 + 220 = 420.
constexpr int Row_Top(int r) { return 200 + 44 * r; }                // r from 0
// The left column ends at 80 + 170 = 250, which leaves 8 pixels before the second one. Any c other
// than 0 counts as the second column.
constexpr int Column_Left(int c) { return c == 0 ? 80 : 258; }

} // namespace

// The span points into the constant table and copies nothing, so it stays usable for the life of
// the program.
std::span<const TStepButtonInfo> Step_Buttons()
{
    return Buttons;
}

// The result refers to the table entry itself, so callers may keep its address. TStepButton::None
// has no entry and must be ruled out before the call, because the fallback would answer with the
// data of ModM_SetAccess.
const TStepButtonInfo &Step_Button_Info(TStepButton button)
{
    for (const TStepButtonInfo &b : Buttons)
        if (b.Button == button)
            return b;
    return Buttons.front();   // unreachable for valid enumerators
}

// The one caption that depends on the model is settled here, ahead of the table, so code that
// wants a button's text should come through this method and not read Text_Index directly.
int Step_Button_Text_Index(TStepButton button, int type)
{
    if (button == TStepButton::PROFINET_Map && type == converter::MBus_Modbus_TCP)
        return 1980;
    return Step_Button_Info(button).Text_Index;
}

// Converter_Type must be set before this is called, as it is read anew on each call and a caption
// fetched earlier does not follow a later change.
QString Step_Button_Caption(TStepButton button)
{
    const TStepButtonInfo &info = Step_Button_Info(button);
    const int index = Step_Button_Text_Index(button, Converter_Type);
    // A negative index must not reach Lang_Text. CANopen_EDS is the entry with -1, and its text
    // comes from the table, the same in whatever language is loaded.
    if (index < 0)
        return QString::fromUtf16(info.Fixed);
    return Lang_Text(index);
}

// Callers must be ready for nullptr, which is how an unknown model is reported.
const TStepLayout *Find_Step_Layout(int type)
{
    // Only the local copy of the number changes. The row returned for the OEM edition therefore
    // has Type 16, and a caller that must tell the two apart has to look at its own type, as the
    // layout does for the brand picture.
    if (type == converter::KNX_OEM)
        type = 16;
    for (const TStepLayout &l : Layouts)
        if (l.Type == type)
            return &l;
    return nullptr;
}

// The name must match exactly, case included. The pointer leads into Controls, so it is good only
// while this layout lives and nothing is added to that list.
const TControlPlace *TMainWindowLayout::Find(const QString &name) const
{
    for (const TControlPlace &c : Controls)
        if (c.Name == name)
            return &c;
    return nullptr;
}

// The pointers belong to this layout's Controls and go stale when the list grows or the layout
// goes away, so don't call this on a temporary and keep the result.
std::vector<const TControlPlace *> TMainWindowLayout::Shown_Step_Buttons() const
{
    std::vector<const TControlPlace *> shown;
    // The scan button carries a button id but stands outside the rows, so it is left out by name.
    // Btn_CreateBin and the other fixed controls drop out because their Button is None.
    for (const TControlPlace &c : Controls)
        if (c.Visible && c.Button != TStepButton::None && c.Button != TStepButton::ScanDecode)
            shown.push_back(&c);
    // Controls holds the buttons in table order, not in screen order. For type 0 BACnet_EDE_File
    // comes before BACnet_BDT_Access in the table, yet they stand at tops 288 and 244, so the sort
    // swaps them.
    std::stable_sort(shown.begin(), shown.end(), [](const TControlPlace *a, const TControlPlace *b) {
        return a->Top != b->Top ? a->Top < b->Top : a->Left < b->Left;
    });
    return shown;
}

// Controls are appended in a fixed sequence, and the step buttons must all be in the list before
// the model's rows are applied to them.
TMainWindowLayout Main_Window_Layout(int type)
{
    TMainWindowLayout layout;
    layout.Type = type;
    // The reference returned is into a growing vector, so the next call may leave it dangling.
    // Finish with it before placing another control, as the uses below do.
    auto place = [&](const QString &name, int left, int top, int width = 0, int height = 0,
                     bool visible = true) -> TControlPlace & {
        layout.Controls.push_back(TControlPlace{name, left, top, width, height, visible});
        return layout.Controls.back();
    };

    // Fixed controls, always shown.
    place(QStringLiteral("L_SW_Code"), 16, 8);
    place(QStringLiteral("L_SW_Desc"), 16, 42);
    place(QStringLiteral("L_Begin"), 16, 84);
    place(QStringLiteral("Shape2"), 80, 70);
    place(QStringLiteral("L_Name_Conf"), 87, 75);
    place(QStringLiteral("L_Name_Conf_L2"), 87, 88);
    // The three icon buttons are 58 pixels apart, 50 for the button and 8 for the gap, and end at
    // 632 + 50 = 682.
    place(QStringLiteral("Btn_Info"), 516, 8, Icon_Button_Size, Icon_Button_Size);
    place(QStringLiteral("Btn_Opz"), 574, 8, Icon_Button_Size, Icon_Button_Size);
    place(QStringLiteral("Btn_Close"), 632, 8, Icon_Button_Size, Icon_Button_Size);
    // These tops, 112 and 156, continue the 44 pixel grid upwards from the first step row at 200,
    // and the lefts are those of the two button columns.
    place(QStringLiteral("Btn_New"), 80, 112, Step_Button_Width, Step_Button_Height);
    place(QStringLiteral("Btn_Open"), 258, 112, Step_Button_Width, Step_Button_Height);
    place(QStringLiteral("Btn_Prm_Gen"), 80, 156, Step_Button_Width, Step_Button_Height);

    const TStepLayout *rows = Find_Step_Layout(type);
    // With an unknown model no label passes the k <= n test below, and Btn_CreateBin moves up to
    // 200, the place the first button row would have had.
    const int n = rows ? rows->Step_Labels : 0;
    const int t = rows ? rows->Update_Top : Row_Top(0);

    for (int k = 1; k <= 9; ++k)
        place(QStringLiteral("L_Step_%1").arg(k), 16, Step_Label_Top(k), 0, 0, k <= n);

    // Every step button is placed; those of the model's rows are shown where
    // the rows put them, the others stay hidden at the first row.
    const size_t firstButton = layout.Controls.size();
    for (const TStepButtonInfo &b : Buttons) {
        // The scan button gets its own place further down. Adding it here too would put its name
        // in the list twice, and Find would return this hidden entry first.
        if (b.Button == TStepButton::ScanDecode)
            continue;
        TControlPlace &c = place(QString::fromLatin1(b.Name), Column_Left(0), Row_Top(0),
                                 Step_Button_Width, Step_Button_Height, false);
        // The row pass below finds the button by this id, not by its name.
        c.Button = b.Button;
    }
    if (rows) {
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 2; ++col) {
                const TStepButton id = rows->Rows[r][col];
                if (id == TStepButton::None)
                    continue;
                // The search starts at the first step button and adds nothing to the list, so the
                // index and the reference stay good. For type 16, BACnet_BDT_Access is in row 1,
                // column 1, and so moves to left 258, top 244; for type 0 it is in row 1, column
                // 0, and moves to left 80.
                for (size_t i = firstButton; i < layout.Controls.size(); ++i) {
                    TControlPlace &c = layout.Controls[i];
                    if (c.Button == id) {
                        c.Left = Column_Left(col);
                        c.Top = Row_Top(r);
                        c.Visible = true;
                    }
                }
            }
    }

    // The scan button stands beside the project labels for the wired and
    // wireless M-Bus editions 1 and 21.
    TControlPlace &scan = place(QStringLiteral("Btn_ScanDecode"), 516, 70, 166, 36,
                                type == converter::MBus || type == converter::Wireless_MBus);
    // The id lets the scan button be handled like the other step buttons for its caption, and it
    // is the reason Shown_Step_Buttons has to exclude it.
    scan.Button = TStepButton::ScanDecode;

    // The position t comes from the model's table row and is not worked out from its filled button
    // rows, so a row added to a model needs its Update_Top changed as well.
    place(QStringLiteral("Btn_CreateBin"), 80, t, Step_Button_Width, Step_Button_Height);
    // A line one pixel high, 15 pixels under the button's lower edge at t + 36. For type 0, t is
    // 332 and the line lies at 383.
    place(QStringLiteral("Shape1"), 10, t + 51, 674, 1);

    // The maker link stands at the top of the last shown step label; the OEM
    // edition shows its brand picture instead.
    const bool oem = type == converter::KNX_OEM;
    // With six labels the link stands at 128 + 220 = 348. The 392 is used only when there are no
    // labels, and then the control is hidden.
    place(QStringLiteral("L_Brenlo"), 565, n > 0 ? Step_Label_Top(n) : 392, 0, 0, n > 0 && !oem);
    // Label 6 is written in because the OEM edition uses the row of type 16, which shows six
    // labels. If that count changes, this number must change with it. The picture's place comes to
    // left 444, top 310.
    place(QStringLiteral("I_Tolvek"), 565 - 121, Step_Label_Top(6) - 38, 0, 0, oem);

    layout.Client_Width = Main_Client_Width;
    // The height follows the lowest button: 332 + 152 = 484 for type 0, 464 + 152 = 616 for type
    // 8, and 352 for an unknown model.
    layout.Client_Height = t + 152;
    return layout;
}

// Look the indexes up here and don't compute them from the step number: L_Step_1 to L_Step_8 use 1
// to 8, but L_Step_9 uses 22. The step buttons are not in this table; their texts come from
// Step_Button_Caption.
std::span<const TMainWindowText> Main_Window_Texts()
{
    return Texts;
}
