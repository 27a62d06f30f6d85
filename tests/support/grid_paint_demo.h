#pragma once

// The table control's painting fixture: a column grid of 6 columns by 8
// rows (one fixed row of headers, one fixed column of row numbers) with
//   - a merged area of 2 x 2 cells at (1, 2)..(2, 3) holding "Merged";
//   - column 3 a check-box column (edDataCheckBox, "Y" in odd rows);
//   - column 4 a progress column (values 0, 25, 50, 75, 100, 60, 10);
//   - cell (5, 1) a tagged text "a <B>bold</B> word";
// the current cell at (1, 1), the look given, 60 x 22 pixel cells.
//
//     TForm *form = CreateGridPaintDemoForm(glXP);   // the grid fills the form
//     SaveControlPng(*form, "/tmp/grid.png");

#include "controls/grid/core/grid_defs.h"

class TComponent;
class TForm;
class TLoomColumnGrid;
class TWinControl;

inline constexpr int GridPaintDemoCols = 6;
inline constexpr int GridPaintDemoRows = 8;
inline constexpr int GridPaintDemoColWidth = 60;
inline constexpr int GridPaintDemoRowHeight = 22;
inline constexpr int GridPaintDemoCheckCol = 3;
inline constexpr int GridPaintDemoProgressCol = 4;
inline constexpr int GridPaintDemoTaggedCol = 5;

// The grid on `parent`, owned by `owner`.
TLoomColumnGrid *CreateGridPaintDemo(TComponent *owner, TWinControl *parent, TGridLook look = glXP);
// A form exactly the size of the grid's cells (plus its border), holding the
// grid aligned to its client area; the caller owns it.
TForm *CreateGridPaintDemoForm(TGridLook look = glXP);
