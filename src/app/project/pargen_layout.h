#pragma once

// The arrangement of the Set Communication dialog as data: which group boxes a
// converter type shows, in which order, where and how high, which rows inside
// them are shown, and the folding of each box. The dialog applies the result
// to its controls; nothing here touches a window.

#include "app/project/pargen_values.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

// The 25 group boxes, in declaration order of the dialog.
enum class TParGen_Box
{
    BACnet, BACnet_Serial, BACnet_Type, Modbus_Master, Modbus_Slave, Modbus_TCP_Master, Modbus_TCP_Slave,
    DNET_Master, PROFIBUS_Slave, CAN, CANopen, PROFINET, DNET_Slave, EtherNetIP, J1939, NMEA2000, Ethernet,
    MBus, KNX, DMX, SNMP_Manager, wMBus, Sel_Dev_Wire_Present, SNMP, Eth2
};
inline constexpr int ParGen_Box_Count = 25;

struct TParGen_Box_Info
{
    TParGen_Box Box;
    const char16_t *Name;                   // "GB_BACnet"; fold button Btn_<name without GB_>_Collapse
    const char16_t *Caption;                // design title
    int Title_Text;                         // text index of the title; -1: the design title stays
    bool Fold_Hints;                        // fold/unfold buttons get the "Collapse"/"Expand" hints
    int Unfold_Height;                      // height given on unfolding; -1: none (the layout sets it)
    std::array<const char16_t *, 3> First_Row;  // controls hidden while folded (nullptr-terminated)
};
std::span<const TParGen_Box_Info> ParGen_Boxes();
const TParGen_Box_Info &ParGen_Box_Info(TParGen_Box box);

inline constexpr int ParGen_Folded_Height = 26;
// Between the last box and the OK and Cancel row.
inline constexpr int ParGen_Buttons_Gap = 13;

struct TParGen_Box_Place
{
    bool Shown = false;
    int Left = 8;
    int Top = 0;
    int Height = 0;
    int Bottom() const { return Top + Height; }
};

// One arrangement of the form. Row flags say which rows inside a box are shown;
// a row outside its flag keeps its value (and is still saved).
struct TParGen_Arrangement
{
    std::array<TParGen_Box_Place, ParGen_Box_Count> Boxes{};
    const TParGen_Box_Place &Place(TParGen_Box box) const { return Boxes[size_t(box)]; }
    std::vector<TParGen_Box> Shown_Boxes() const;   // top to bottom

    // GB_BACnet
    int BACnet_Title = 128;             // 128 " BACnet ", 127 " Ethernet Update " (MS/TP)
    bool BACnet_Details = true;         // port, device name and device identifier rows
    bool BACnet_Desc_Limit_Row = true;  // at top 313
    bool BACnet_BBMD_Row = true;
    bool BACnet_FDR_Row = true;
    int BACnet_BBMD_Top = 347;          // 313 for type 1001
    int BACnet_FDR_Top = 381;           // 347 for type 1001

    // GB_PROFINET
    bool PROFINET_NB_In_Row = true;
    bool PROFINET_Auto_Calc_Row = false;    // at (16, 279) when shown

    // GB_MBus. Placed rows: Wait Answer check box (16, 126) and edit (148, 124),
    // Idle Time (16, 160) and (148, 158), Fix C Field (16, 179) and (148, 177),
    // Extention TimeOut label (16, 213) and edit (148, 210), Reset Every 24h (16, 247).
    bool MBus_Node_State_Rows = true;
    bool MBus_Wait_Idle_Rows = false;
    bool MBus_Fix_C_Row = false;
    bool MBus_Ext_TimeOut_Row = false;
    bool MBus_Reset_Row = false;

    // GB_SNMP
    bool SNMP_V3_Rows = false;          // User and Security Level
    bool SNMP_Auth_Rows = false;        // Authority and Authority Mode
    bool SNMP_Priv_Rows = false;        // Privacy and Privacy Mode

    // The Modbus TCP master's port row is never shown.
    static constexpr bool Modbus_TCP_Master_Port_Row = false;

    int Buttons_Top = 0;                // top of Btn_OK and Btn_Cancel (lefts 74 and 192)
    int Client_Height = 0;
    int Client_Width = 312;
};

// The folding state of the boxes (kept for the whole run) and the stacking.
class TParGen_Layout
{
public:
    TParGen_Layout();   // every box unfolded

    bool Unfolded(TParGen_Box box) const { return FUnfolded[size_t(box)]; }
    void Collapse(TParGen_Box box);
    void Expand(TParGen_Box box);

    // Lays out the form for the type and the choices held in the values (BACnet
    // type, M-Bus on wire, SNMP version 3 and security level). Unfolded boxes
    // take their height for this arrangement; folded ones keep theirs.
    TParGen_Arrangement Arrange(int type, const TParGen_Values &values);

private:
    std::array<bool, ParGen_Box_Count> FUnfolded{};
    std::array<int, ParGen_Box_Count> FHeight{};
};

// ---- reactions of the dialog in data terms ------------------------------------------

// Changes of these combos re-lay the form (besides marking the dialog changed).
bool ParGen_Change_Relays(const QString &sender);
// Clicks on these check boxes re-lay the form.
bool ParGen_Click_Relays(const QString &sender);

// The 84 address-octet edits: a "." typed in any of them is discarded.
bool Is_ParGen_Octet(const QString &control);
// The octet edit that a "." in `control` moves the focus to, for the type; empty
// when there is none (last gateway octet, or a block without a chain for the type).
QString ParGen_Octet_Successor(int type, const QString &control);
