#pragma once

// The platform grid: include this for the whole family.

#include "platform/grid/cell_store.h"
#include "platform/grid/custom_grid.h"
#include "platform/grid/draw_grid.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/inplace_edit.h"
#include "platform/grid/string_grid.h"
