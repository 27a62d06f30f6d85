// The keys and focus changes that end an edit in a special cell editor, as
// the grid takes them.

#include "controls/grid/edit/grid_editor_protocol.h"

#include "controls/grid/edit/cell_editor_registry.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/ui/stdctrls.h"

void TGridEditorProtocol::GridKeyDown(TLoomStringGrid &Grid, WORD &Key, TShiftState Shift)
{
    if (!Grid.Destroying())
        Grid.KeyDown(Key, Shift);
}

bool TGridEditorProtocol::ValidateValue(TLoomStringGrid &Grid, const QString &Value)
{
    return Grid.ValidateSpecialEditorValue(Value);
}

bool TGridEditorProtocol::WantsTab(const TLoomStringGrid &Grid) { return Grid.WantsEditorTab(); }

void TGridEditorProtocol::CancelEdit(TLoomStringGrid &Grid) { Grid.FCancelSpecial = true; }

bool TGridEditorProtocol::GridDestroying(const TLoomStringGrid &Grid) { return Grid.Destroying(); }

bool TGridEditorProtocol::ClosingEditor(const TLoomStringGrid &Grid) { return Grid.FBlockKill; }

QString TGridEditorProtocol::EditText(TLoomStringGrid &Grid, int ACol, int ARow)
{
    return Grid.EditorTextOf(Grid.GetEditText(ACol, ARow));
}

QString TGridEditorProtocol::StoredText(TLoomStringGrid &Grid) { return Grid.EditorTextOf(Grid.CurrentCell()); }

void TGridEditorProtocol::SetStoredText(TLoomStringGrid &Grid, const QString &Text)
{
    Grid.SetCurrentCell(Grid.CellTextOf(Text));
}

namespace {

// The spin and unit editors go back to the cell's text when their value is
// refused; the others keep the value the validation left.
bool RestoresCellOnRefusal(TEditorType Kind)
{
    switch (Kind) {
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
    case edUnitEditBtn:
    case edNumericUnitEditBtn:
    case edFloatUnitEditBtn: return true;
    default: return false;
    }
}

} // namespace

bool TGridEditorProtocol::EditorKey(TLoomStringGrid &Grid, WORD &Key, TShiftState Shift, bool LeavesCell)
{
    if (Grid.Destroying())
        return false;
    // A refusal holds back the Enter advance of its own key only: a later
    // key (the Enter after the value was put right) starts without it.
    Grid.FNoAutoAdvance = false;
    const bool tab = Key == VK_TAB && Grid.WantsEditorTab();
    if (Key != VK_ESCAPE && Key != VK_RETURN && !tab && !LeavesCell)
        return false;
    if (Key == VK_ESCAPE) {
        // Nothing is stored: the cell keeps the text it had.
        Grid.FCancelSpecial = true;
        Grid.HideInplaceEdit();
        if (Grid.CanFocus())
            Grid.SetFocus();
        Key = 0;
        return true;
    }
    TCellEditorSet *set = Grid.CellEditors();
    if (!set)
        return false;
    TCellEditorSet &eds = *set;
    const TEditorType kind = Grid.EditControl;
    const QString value = eds.Value(kind);
    // The cell holds the editor's text while it is validated, so that a
    // handler reading the cell sees what was typed; a refused value is taken
    // out of it again by the validation. An unchanged text is left as the
    // cell holds it.
    if (StoredText(Grid) != value)
        SetStoredText(Grid, value);
    if (!Grid.ValidateSpecialEditorValue(value)) {
        // The editor stays on the cell: the spin and unit editors with the
        // cell's own text, the others with the text validation left, taken
        // whole for the next character (Tab leaves the caret at its end).
        Grid.EditControl = kind;
        eds.Reload(kind, RestoresCellOnRefusal(kind) ? StoredText(Grid) : Grid.NewCellText());
        if (auto *edit = dynamic_cast<TEdit *>(eds.Control(kind))) {
            if (Key == VK_TAB || RestoresCellOnRefusal(kind))
                edit->SetSelStart(int(edit->Text().size()));
            else
                edit->SelectAll();
        }
        Grid.FNoAutoAdvance = true;
        Key = 0;
        return true;
    }
    // A handler may have changed the text it accepted.
    if (Grid.NewCellText() != value)
        eds.Reload(kind, Grid.NewCellText());
    if (tab && Grid.Options().Contains(goTabs)) {
        Grid.HideInplaceEdit();
        if (Grid.CanFocus())
            Grid.SetFocus();
        Grid.TabAdvance(Shift.Contains(ssShift));
        Key = 0;
        return true;
    }
    Grid.DoneInplaceEdit(Key == VK_TAB ? 0 : Key, Shift);
    if (Grid.Navigation()->AdvanceOnEnter() && Grid.Navigation()->AdvanceAutoEdit() && Key == VK_RETURN)
        Grid.ShowInplaceEdit();
    Key = 0;
    return true;
}

void TGridEditorProtocol::EditorExit(TLoomStringGrid &Grid)
{
    if (Grid.Destroying() || Grid.FBlockKill || !Grid.EditMode || !Grid.FSpecialEditor)
        return;
    TCellEditorSet *eds = Grid.CellEditors();
    const QString value = eds ? eds->Value(Grid.EditControl) : QString();
    const bool asked = Grid.FEditing && !Grid.FValidating;
    if (!Grid.ValidateSpecialEditorValue(value)) {
        // A refused value is not stored on the way out.
        Grid.FCancelSpecial = true;
    } else if (eds && asked && Grid.NewCellText() != value) {
        // What is stored is what the validation accepted (a handler may
        // have corrected the value).
        eds->Reload(Grid.EditControl, Grid.NewCellText());
    }
    Grid.HideInplaceEdit();
}

void TGridEditorProtocol::EditorTextChanged(TLoomStringGrid &Grid, const QString &Text)
{
    // Not while the grid closes the editor or loads it (its value is no change
    // the user made).
    if (Grid.Destroying() || Grid.FBlockKill || !Grid.EditMode || !Grid.FSpecialEditor)
        return;
    Grid.EditTextChanged(Text);
}

void TGridEditorProtocol::ComboDroppedDown(TLoomStringGrid &Grid)
{
    if (!Grid.Destroying() && Grid.EditMode)
        Grid.DoComboDropDown(Grid.RealCol(), Grid.Row());
}

void TGridEditorProtocol::ComboClosedUp(TLoomStringGrid &Grid, int ACol, int ARow)
{
    if (!Grid.Destroying())
        Grid.DoComboCloseUp(ACol, ARow);
}
