#pragma once

// BACnet engineering units: the name of each unit number, and the categories
// the unit picker offers them in.

#include <QString>
#include <vector>

// The name of a unit number; "unknown" for a number without a name.
QString Desc_Unit(int unit);

struct TEng_Unit_Entry
{
    int Unit;
    const char *Name;   // as the picker lists it
};

struct TEng_Unit_Category
{
    const char *Name;
    std::vector<TEng_Unit_Entry> Units;
};

// The 23 categories in picker order; every unit 0..236 occurs exactly once.
const std::vector<TEng_Unit_Category> &Eng_Unit_Categories();
