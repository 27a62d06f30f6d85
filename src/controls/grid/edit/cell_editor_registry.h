#pragma once

// The special cell editors of the table control (combo, check box, spin,
// edit with button, date and time pickers, the drop-downs, the editors of
// CONTROL tags) are edit controls that live above the grid. The grid knows
// them only as this set: the folder that builds them registers a factory
// once at start, and each grid asks it for its own set on first use. A grid
// without a registered factory still edits plain text; the special kinds are
// then not served.

#include "controls/grid/core/grid_defs.h"
#include "controls/style/loomstyle.h"

#include "platform/gfx/types.h"

#include <QChar>
#include <QString>

#include <memory>

class TCheckBox;
class TComboBox;
class TEdit;
class TLoomStringGrid;
class TWinControl;

class TCellEditorSet
{
public:
    virtual ~TCellEditorSet() = default;

    // ---- the kinds the set shows, loads and stores itself
    virtual bool Serves(TEditorType Kind) const = 0;
    // Loads and shows the control of Kind over the cell (display column) and
    // gives it the focus; Start, the character that opened the edit, is
    // typed into it. The control, or nullptr for a kind not served.
    virtual TWinControl *Show(TEditorType Kind, int ACol, int ARow, const TRect &Bounds, QChar Start) = 0;
    // The control of Kind's value as cell text (validation sees this text).
    virtual QString Value(TEditorType Kind) const = 0;
    // Puts Text back into the open control (after validation changed it).
    virtual void Reload(TEditorType Kind, const QString &Text) = 0;
    // False while the control of Kind holds a text that is no value of its
    // kind (a date typed in part, a time with blank places): there is
    // nothing to store, so it is refused and the cell keeps its text.
    virtual bool HoldsValue(TEditorType Kind) const
    {
        (void)Kind;
        return true;
    }
    // Stores the value into the cell (real column) the way the kind does.
    virtual void Store(TEditorType Kind, int ARealCol, int ARow) = 0;
    // The control of Kind when it has been made.
    virtual TWinControl *Control(TEditorType Kind) const = 0;
    // One press on the spin arrow drawn in a date or time spin cell: the
    // cell's value stepped as the spin editor steps it with the caret at the
    // start of its text, stored the way the kind stores, and the stepped value
    // in Value. False (nothing changed) for other kinds.
    virtual bool StepSpinCell(TEditorType Kind, int ARealCol, int ARow, bool Up, double &Value)
    {
        (void)Kind, (void)ARealCol, (void)ARow, (void)Up, (void)Value;
        return false;
    }
    // The spin editor, made now when it was not, takes a column's range and
    // step: Min and Max bound its value (equal bounds leave it unbounded) and
    // Step is what one Up or Down adds.
    virtual void SetSpinLimits(int Min, int Max, int Step) = 0;
    // The grid's look changed: the drop-down editors made so far (colour,
    // image, grid and detail pickers, time picker, calculator, memo) take
    // the component style. No editor is made for it; those made later start
    // from their own style.
    virtual void SetDropDownStyles(TLoomStyle AStyle) { (void)AStyle; }
    // Before the grid goes: every editor forgets the grid; those the set
    // made are deleted.
    virtual void Teardown() = 0;

    // ---- the combo of edComboEdit and edComboList: the grid fills, places
    // and reads it; made on first use, kept hidden between edits.
    virtual TComboBox *Combo() = 0;
    virtual TComboBox *ComboIfMade() const = 0;
    // Each edit starts a new type-ahead search, called once the combo shows
    // its selection: OnCellValue tells whether that is the cell's own value
    // (typing then walks on from it) or a stand-in (typing searches from the
    // top, and text no item starts with selects nothing).
    virtual void ResetComboTypeAhead(bool OnCellValue) = 0;
    // The flat look (with an etched border) of the grid's modern looks.
    virtual void SetComboFlat(bool Flat) = 0;
    // The dropped list as wide as its widest item, or at its own drop width.
    virtual void SizeComboDropDown(bool ToWidestItem) = 0;
    // The text the combo gives the cell (a list without a selection keeps
    // the cell's own text).
    virtual QString ComboValue() const = 0;

    // ---- the check box of edCheckBox cells
    virtual TCheckBox *CheckBox() = 0;
    virtual TCheckBox *CheckBoxIfMade() const = 0;

    // ---- the editors of CONTROL tags inside a cell text, made on first use
    // as children of the grid
    virtual TEdit *ControlEdit() = 0;
    // A MASK control's edit mask ("mask;save literals;blank"); empty for none.
    virtual void SetControlEditMask(const QString &EditMask) = 0;
    virtual TComboBox *ControlCombo() = 0;
};

using TCellEditorFactory = std::unique_ptr<TCellEditorSet> (*)(TLoomStringGrid &Grid);

// Called once at program start (and by each test program) by the folder that
// builds the editors; a later call serves the sets made after it.
void RegisterCellEditorFactory(TCellEditorFactory Factory);
bool CellEditorsRegistered();
// A new set for Grid, or nullptr while no factory is registered.
std::unique_ptr<TCellEditorSet> MakeCellEditorSet(TLoomStringGrid &Grid);
