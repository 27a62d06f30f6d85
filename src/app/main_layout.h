#pragma once

// Layout of the main window for each converter model: which step buttons it
// shows, where every control stands, which text each step button carries and
// the client size. Pure data: the main window applies it once at creation.
//
// Coordinates are client pixels (left, top). Step rows are 44 pixels apart,
// the two button columns stand at left 80 and 258.

#include <QString>
#include <span>
#include <vector>

enum class TStepButton {
    None = -1,
    ModM_SetAccess,
    ModM_BACnet_SetAccess,
    ModS_BACnet_SetAccess,
    ModTCPM_SetAccess,
    ModTCPM_BACnet_SetAccess,
    ModTCPS_BACnet_SetAccess,
    PROFIBUSs_BACnet_SetAccess,
    CAN_BACnet_SetAccess,
    CAN_Rec_Frame,
    CAN_Rec_Info,
    CAN_Send_Frame,
    CAN_Send_Info,
    SDO_Server_CANopen,
    SDO_Client_CANopen,
    PDO_CANopen,
    MBus,
    PROFINET_BACnet_SetAccess,
    Ethernet_BACnet_SetAccess,
    DeviceNetM_BACnet_SetAccess,
    DNet_Net,
    DNet_Offset,
    DeviceNetS_BACnet_SetAccess,
    EtherNetIP_BACnet_SetAccess,
    J1939_BACnet_SetAccess,
    J1939_Rec_Frame,
    J1939_Send_Frame,
    NMEA_BACnet_SetAccess,
    NMEA_Rec_Frame,
    NMEA_Send_Frame,
    BACnet_Objects_Map,
    PROFIBUS_GSD,
    PROFINET_XML,
    KNX_BACnet_SetAccess,
    KNX_Access,
    DMX_BACnet_SetAccess,
    DMX_Default,
    SNMP_Manager_BACnet_SetAccess,
    SNMP_Manager_Access,
    ScanDecode,
    BACnet_EDE_File,
    SNMP_Trap,
    SNMP_MIB,
    BACnet_BDT_Access,
    PROFINET_Map,
    CANopen_EDS,
};

// One row of the caption table of the step buttons.
struct TStepButtonInfo
{
    TStepButton Button;
    const char *Name;          // control name, e.g. "Btn_ModM_SetAccess"
    int Text_Index;            // index in Lang_Strings; -1 for a fixed caption
    const char16_t *Fixed;     // the fixed caption when Text_Index is -1, else nullptr
};

// The 45 step buttons (Btn_ScanDecode included) in table order.
std::span<const TStepButtonInfo> Step_Buttons();
const TStepButtonInfo &Step_Button_Info(TStepButton button);

// Text index of a step button's caption for a model: Btn_PROFINET_Map reads
// "Modbus Map" (1980) for type 1003 and "PROFINET Map" (1928) otherwise; -1
// for the fixed "EDS File".
int Step_Button_Text_Index(TStepButton button, int type);

// The caption a step button shows for Converter_Type, read from Lang_Strings
// (or the fixed caption). "&&" is left as stored; the button draws it as "&".
QString Step_Button_Caption(TStepButton button);

// The per-model table: step labels shown, button rows and the top of the
// Update Device row.
struct TStepLayout
{
    int Type;
    int Step_Labels;                 // labels L_Step_1 ... L_Step_n are shown
    TStepButton Rows[6][2];          // rows at tops 200 ... 420; [first column, second column]
    int Update_Top;                  // top T of Btn_CreateBin
};

// Layout row of a model; type 2016 shares the row of 16. nullptr when undefined.
const TStepLayout *Find_Step_Layout(int type);

// Every control the layout places, with its final visibility.
struct TControlPlace
{
    QString Name;          // control name in the main window, e.g. "Btn_New", "L_Step_3"
    int Left = 0;
    int Top = 0;
    int Width = 0;         // 0: the control keeps its own design size
    int Height = 0;
    bool Visible = true;
    TStepButton Button = TStepButton::None;   // set for step buttons and Btn_ScanDecode
};

struct TMainWindowLayout
{
    int Type = 0;
    int Client_Width = 694;
    int Client_Height = 0;
    std::vector<TControlPlace> Controls;

    // The place of a control by name; nullptr when the layout does not place it.
    const TControlPlace *Find(const QString &name) const;
    // The step buttons that are shown, in row order (left column first).
    std::vector<const TControlPlace *> Shown_Step_Buttons() const;
};

// Sizes shared by the layout.
inline constexpr int Step_Button_Width = 170;
inline constexpr int Step_Button_Height = 36;
inline constexpr int Icon_Button_Size = 50;
inline constexpr int Main_Client_Width = 694;

// The complete layout of the main window for a model: the fixed controls,
// the nine step labels, all 45 step buttons (hidden unless the model shows
// them), Btn_CreateBin, Shape1, L_Brenlo and I_Tolvek. An undefined model
// gets no step labels or buttons, with Update Device in the first row.
TMainWindowLayout Main_Window_Layout(int type);

// Texts of the main window's own controls (besides the step buttons).
struct TMainWindowText
{
    const char *Control;
    bool Hint;                 // true: the text goes to the hint, false: to the caption
    int Text_Index;
};
std::span<const TMainWindowText> Main_Window_Texts();
