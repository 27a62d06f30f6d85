#pragma once

// What the keys do in the program's dialogs beyond the platform's defaults.
//
// Tab order as the eye reads a window: the windowed children of a container
// by rows from top to bottom, and left to right inside a row. Controls made in
// another order than they stand (boxes stacked by a layout, a button band
// docked at the bottom but made first) would otherwise send Tab back and forth
// across the window.

class TForm;
class TWinControl;

// Orders the children of `parent` by where they stand now. Two controls are
// in one row when the lower one starts above the middle of the higher one
// (a check box beside an edit a few pixels higher). With `deep`, the
// children's children are ordered too.
void Order_Tabs_As_Shown(TWinControl *parent, bool deep = false);

// Escape that no control of `form` takes (a cell editor's open edit takes it
// first) leaves the dialog open. For dialogs whose work would go with the
// window unasked: closing stays with Cancel and the close box.
void Keep_Open_On_Escape(TForm *form);
