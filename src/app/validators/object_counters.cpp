/*
 * Keeps one program-wide count per listed object type; without Reset_Object_Counters a new
 * numbering run continues from the previous one's numbers.
 */
#include "app/validators/object_counters.h"

#include <array>
#include <iterator>

namespace {

// A type's position here is also its position in Object_Counters: type 13 is the seventh entry and
// uses counter 6.
constexpr std::array<int, 15> Counted_Types = {0, 1, 2, 3, 4, 5, 13, 14, 19, 23, 40, 44, 45, 46, 48};

std::array<int, Counted_Types.size()> Object_Counters{};

// Index of the type's counter, -1 for a type without one.
int Counter_Index(int objectType)
{
    for (std::size_t i = 0; i < Counted_Types.size(); ++i) {
        if (Counted_Types[i] == objectType)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

void Reset_Object_Counters()
{
    Object_Counters.fill(0);
}

void Inc_Object_Counter(int objectType)
{
    const int index = Counter_Index(objectType);
    if (index >= 0)
        ++Object_Counters[static_cast<std::size_t>(index)];
}

int Get_Object_Counter(int objectType)
{
    const int index = Counter_Index(objectType);
    return index >= 0 ? Object_Counters[static_cast<std::size_t>(index)] : 0;
}
