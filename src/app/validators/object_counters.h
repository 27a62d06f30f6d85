#pragma once

// Per-type instance counters of the BACnet objects. The image builder and the
// EDE export number the objects of each type from 0 upwards: they read the
// counter as the next instance number, then increment it.
//
// Counted object types: 0 Analog Input, 1 Analog Output, 2 Analog Value,
// 3 Binary Input, 4 Binary Output, 5 Binary Value, 13 Multi-state Input,
// 14 Multi-state Output, 19 Multi-state Value, 23 Accumulator,
// 40 CharacterString Value, 44 DateTime Value, 45 Integer Value,
// 46 Large Analog Value, 48 Positive Integer Value. Any other type number has
// no counter: incrementing it does nothing, reading it gives 0.

void Reset_Object_Counters();
void Inc_Object_Counter(int objectType);
int Get_Object_Counter(int objectType);
