#pragma once

// Background colours of the data columns of the frame tables, given as the
// usual web triple (red, green, blue).

#include <cstdint>
#include <initializer_list>
#include <utility>

class TLoomColumnGrid;

// Colours column c of `grid` with 0xRRGGBB for every (c, rgb) pair.
void Color_Columns(TLoomColumnGrid *grid, std::initializer_list<std::pair<int, std::uint32_t>> colors);
