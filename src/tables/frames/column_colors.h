#pragma once

// Background colours of the data columns of the frame tables, given as the
// usual web triple (red, green, blue).

#include "platform/gfx/color.h"
#include "tables/points/table_file.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

class TLoomColumnGrid;
struct TTable_Shape;

// The TColor of 0xRRGGBB (a TColor keeps blue in the high byte, red in the low one).
constexpr TColor Web_Color(std::uint32_t rgb)
{
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Colours grid column c (1: the first data column) of a table shape with 0xRRGGBB for every (c, rgb) pair.
void Color_Shape(TTable_Shape &shape, std::initializer_list<std::pair<int, std::uint32_t>> colors);

// Colours column c of `grid` with 0xRRGGBB for every (c, rgb) pair.
void Color_Columns(TLoomColumnGrid *grid, std::initializer_list<std::pair<int, std::uint32_t>> colors);
