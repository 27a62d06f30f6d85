#pragma once

// The names of the BACnet engineering units 0 to 236 (the EngineeringUnits
// enumeration), as the exports of BACnet object lists write them.

#include <QString>

constexpr int BACnet_Unit_Count = 237;

// The unit's name; "unknown" for every number without one (negative ones
// included). Callers recognise a number without a name by that exact text.
QString BACnet_Unit_Name(int unit);
