#pragma once

// The grid's side of the protocol its special cell editors follow: the keys
// that end an edit, the focus leaving an editor, and the few steps of the
// grid's edit state an editor may take. The editors live above the grid and
// see its edit state only through this.

#include "platform/ui/keys.h"

#include <QString>

class TLoomStringGrid;

struct TGridEditorProtocol {
    // A key that ends the edit; true when the key was used.
    static bool EditorKey(TLoomStringGrid &Grid, WORD &Key, TShiftState Shift, bool LeavesCell);
    static void EditorExit(TLoomStringGrid &Grid);
    // The user changed the open editor's text: the grid's OnEditChange, for
    // the current cell (display column).
    static void EditorTextChanged(TLoomStringGrid &Grid, const QString &Text);
    // Validates the value a special editor leaves its cell with (the wide
    // validation for a cell in the wide form).
    static bool ValidateValue(TLoomStringGrid &Grid, const QString &Value);
    static bool WantsTab(const TLoomStringGrid &Grid);
    // A key the editor hands on to the grid's own key handling.
    static void GridKeyDown(TLoomStringGrid &Grid, WORD &Key, TShiftState Shift);
    // The editor closes by Escape: nothing is stored.
    static void CancelEdit(TLoomStringGrid &Grid);
    // The grid is closing the editor itself: a focus change is no exit.
    static bool ClosingEditor(const TLoomStringGrid &Grid);
    // The grid is being destroyed: editors leave it alone.
    static bool GridDestroying(const TLoomStringGrid &Grid);
    // The combo editor's list dropped down over the current cell
    // (OnComboDropDown), and closed up on the cell (real column) it was
    // opened on (OnComboCloseUp).
    static void ComboDroppedDown(TLoomStringGrid &Grid);
    static void ComboClosedUp(TLoomStringGrid &Grid, int ACol, int ARow);
    // The text an editor of the cell (display column) opens on: the
    // characters of a cell in the wide form.
    static QString EditText(TLoomStringGrid &Grid, int ACol, int ARow);
    // The current cell's text as the open editor shows it, and the editor's
    // text written into the current cell in the cell's form.
    static QString StoredText(TLoomStringGrid &Grid);
    static void SetStoredText(TLoomStringGrid &Grid, const QString &Text);
};
