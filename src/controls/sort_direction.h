#pragma once

// The direction of a sort, shared by the grid and the tree controls.
enum class TSortDirection { sdAscending, sdDescending };
using enum TSortDirection;
