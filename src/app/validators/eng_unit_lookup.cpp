/*
 * Holds one replaceable mapping function for the whole program and forwards unit queries to it.
 */
#include "app/validators/eng_unit_lookup.h"

#include <utility>

namespace {

// Built on first use, so installing works even during static initialisation.
TEngUnitLookup &Installed_Lookup()
{
    static TEngUnitLookup lookup;
    return lookup;
}

} // namespace

TEngUnitLookup Set_BACnet_EngUnit_Lookup(TEngUnitLookup lookup)
{
    return std::exchange(Installed_Lookup(), std::move(lookup));
}

int Find_BACnet_EngUnit(int dataTypeIndex, int vifeCode)
{
    const TEngUnitLookup &lookup = Installed_Lookup();
    return lookup ? lookup(dataTypeIndex, vifeCode) : BACnet_EngUnit_No_Units;
}
