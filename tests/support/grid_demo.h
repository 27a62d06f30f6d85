#pragma once

// A small string grid to look at and to test against: 10 columns by 1000
// rows, one fixed row of column titles ("Col 1".."Col 9"), one fixed column of
// row numbers ("1".."999"), every other cell "R<row>C<col>".
//
//     TForm *form = CreateGridDemoForm();     // 640 x 400, the grid fills it
//     SaveControlPng(*form, "/tmp/grid.png");

class TComponent;
class TForm;
class TStringGrid;
class TWinControl;

inline constexpr int GridDemoCols = 10;
inline constexpr int GridDemoRows = 1000;

// The grid on `parent`, owned by `owner`.
TStringGrid *CreateGridDemo(TComponent *owner, TWinControl *parent);
// A form holding the demo grid (aligned to the client area); the caller owns it.
TForm *CreateGridDemoForm();
