#pragma once

#include <functional>

// BACnet engineering unit of an M-Bus variable, from its data-type index and
// VIFE code. The mapping belongs to the M-Bus network editor, which sits above
// this library: it installs its table here at start-up, and every other user
// (the scan's network writer) asks through Find_BACnet_EngUnit.

// The mapping: (data-type index, VIFE code) -> engineering unit number.
using TEngUnitLookup = std::function<int(int dataTypeIndex, int vifeCode)>;

// Engineering unit "no units": the answer for anything the mapping does not know.
constexpr int BACnet_EngUnit_No_Units = 95;

// Installs the mapping (an empty function removes it) and returns the one it replaced.
TEngUnitLookup Set_BACnet_EngUnit_Lookup(TEngUnitLookup lookup);

// What the installed mapping gives; "no units" (95) while none is installed.
int Find_BACnet_EngUnit(int dataTypeIndex, int vifeCode);
