#pragma once

// The fixed value lists of an M-Bus variable and of a node, as the network
// file stores them (by item index), with the rules tied to them: the BACnet
// engineering unit that a Type of Data and a VIFE give, and which VIFE values
// allow a post operation. The texts are never translated.

#include <QStringList>

namespace mbus_lists {

// Type of Data (file attribute Type), 26 items.
const QStringList &Type_Of_Data();
// Function Field (Fun_Field): index 1 is the minimum, 2 the maximum.
const QStringList &Function_Field();
// Dimension (Dim): index 7 is "Variable Length".
const QStringList &Dimension();
// Unit (Unit): "0" to "10".
const QStringList &Unit();
// BACnet Data Type (BACnet_DataType).
const QStringList &BACnet_Data_Type();
// Post Operation (Post_Operation), 19 items.
const QStringList &Post_Operation();
// VIFE (VIFE), 126 items.
const QStringList &VIFE();
// Device names of the RV edition's "Select Device" list (not stored).
const QStringList &Select_Device();

// Node lists.
const QStringList &Swap_Ident();     // "None", "Type 1"
const QStringList &Var_List_Type();  // "By Type", "By Position"
const QStringList &NS_Var_Type();    // "Positive Integer", "Analog Input"
const QStringList &MBus_Type();      // "wM-Bus", "M-Bus on wires"
const QStringList &Cut_After();      // "1" to "250"

constexpr int Dim_Variable_Length = 7;
constexpr int ToD_Type_In_VIFE = 19;
constexpr int ToD_Time_Point = 20;
constexpr int ToD_VIF_ASCII = 21;
constexpr int BACnet_Type_String = 3;
constexpr int No_Units = 95;

} // namespace mbus_lists

// BACnet engineering unit for a Type of Data index and a VIFE index; 95 (no
// units) for anything the table does not name.
int Found_BACnet_EngUnits(int typeOfData, int vife);

// True when the VIFE index does not allow a post operation (only 38, 39 and
// 51..69 do).
bool VIFE_Refuses_PostOpe(int vife);

// Makes the table above the one that every other subsystem asks through the
// application's engineering-unit lookup (the scan's network writer).
void Install_MBus_EngUnit_Table();
