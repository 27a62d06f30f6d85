#pragma once

// The special cell editors that are stand-alone edit controls tied to a grid:
// spin, edit with button, unit edit with button, the date and time pickers
// and the date-and-time picker. Each kind is one row of a table (which
// control serves it, how the cell text loads it, how its value goes back into
// the cell), so that a new kind is one row.
//
// Every wrapper follows one protocol: Enter, Tab (when the grid wants it) and
// the keys that leave the cell validate and store; Escape closes without
// storing so the cell keeps its text; losing the focus stores and closes.

#include "controls/editors/calculator.h"
#include "controls/editors/date_time_picker.h"
#include "controls/editors/memo_dropdown.h"
#include "controls/editors/multi_column_dropdown.h"
#include "controls/editors/time_picker.h"
#include "controls/editors/track_bar_dropdown.h"
#include "controls/editors/edit_button.h"
#include "controls/editors/flat_date_picker.h"
#include "controls/editors/spin_edit.h"
#include "controls/grid/grid_defs.h"

#include <array>

class TLoomStringGrid;

// The shared part of every wrapper: the grid it serves (cleared before the
// grid goes) and the key and focus protocol.
template <class TBase>
class TGridCellEditor : public TBase
{
public:
    explicit TGridCellEditor(TLoomStringGrid *AGrid);
    void Detach() { FGrid = nullptr; }
    TLoomStringGrid *Grid() const { return FGrid; }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoExit() override;
    // Claims Enter, Escape and the arrows from the form's dialog keys, and
    // Tab when the grid wants it, so that they reach the editor.
    void Dispatch(TMessage &Message) override;
    // The keys that end the edit besides Enter, Escape and Tab.
    virtual bool LeavesCell(WORD Key) const { return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN; }
    TLoomStringGrid *FGrid;
};

class TGridSpin : public TGridCellEditor<TLsgSpinEdit>
{
public:
    using TGridCellEditor::TGridCellEditor;

protected:
    // Up and Down step the value; only the page keys leave with Tab and Enter.
    bool LeavesCell(WORD) const override { return false; }
};

class TGridEditBtn : public TGridCellEditor<TLsgEditBtn>
{
public:
    explicit TGridEditBtn(TLoomStringGrid *AGrid);
    bool StopEditAfterClick = false;
};

class TGridUnitEditBtn : public TGridCellEditor<TLsgUnitEditBtn>
{
public:
    explicit TGridUnitEditBtn(TLoomStringGrid *AGrid);
};

class TGridDatePicker : public TGridCellEditor<TLsgDateTimePicker>
{
public:
    using TGridCellEditor::TGridCellEditor;

protected:
    bool LeavesCell(WORD Key) const override { return Key == VK_PRIOR || Key == VK_NEXT; }
};

class TGridDateTimePicker : public TGridCellEditor<TLoomDateTimePicker>
{
public:
    using TGridCellEditor::TGridCellEditor;

protected:
    bool LeavesCell(WORD) const override { return false; }
};

// The drop-down kinds: while the list is open its own keys close it; closed,
// the shared protocol ends the edit. The edit keeps its cell while the focus
// is in its drop-down.
template <class TBase>
class TGridDropDownEditor : public TGridCellEditor<TBase>
{
public:
    using TGridCellEditor<TBase>::TGridCellEditor;

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoExit() override;
};

using TGridTrackbarDropDown = TGridDropDownEditor<TLoomTrackBarDropDown>;
using TGridMemoDropDown = TGridDropDownEditor<TLoomMemoDropDown>;
using TGridCalculatorDropDown = TGridDropDownEditor<TLoomCalculatorDropdown>;
using TGridTimepickerDropDown = TGridDropDownEditor<TLoomTimePickerDropDown>;
using TGridGridDropDown = TGridDropDownEditor<TLoomMultiColumnDropDown>;

// The wrappers a grid owns, each made on first use and kept hidden between
// edits; the grid hands the open/close steps of the kinds of the table here.
class TGridCellEditors
{
public:
    explicit TGridCellEditors(TLoomStringGrid &AGrid) : FGrid(AGrid) {}
    ~TGridCellEditors();
    TGridCellEditors(const TGridCellEditors &) = delete;
    TGridCellEditors &operator=(const TGridCellEditors &) = delete;

    // True for the kinds a row of the table serves.
    static bool Serves(TEditorType Kind);
    // Every kind the table serves, in the table's order.
    static std::vector<TEditorType> Kinds();

    // Loads and shows the control of Kind over the cell (display column) and
    // gives it the focus; Start, the character that opened the edit, is
    // typed into it. The control, or nullptr for a kind not served.
    TWinControl *Show(TEditorType Kind, int ACol, int ARow, const TRect &Bounds, QChar Start);
    // The control of Kind's value as cell text (validation sees this text).
    QString Value(TEditorType Kind) const;
    // Puts Text back into the open control (after validation changed it).
    void Reload(TEditorType Kind, const QString &Text);
    // Stores the value into the cell (real column) the way the kind does.
    void Store(TEditorType Kind, int ARealCol, int ARow);
    // The control of Kind when it has been made.
    TWinControl *Control(TEditorType Kind) const;
    // Before the grid goes: every wrapper forgets the grid and is deleted.
    void Teardown();

    // The protocol of every wrapper: a key that ends the edit (true: the key
    // was used) and the loss of the focus.
    static bool EditorKey(TLoomStringGrid &Grid, WORD &Key, TShiftState Shift, bool LeavesCell);
    static void EditorExit(TLoomStringGrid &Grid);
    static bool WantsTab(const TLoomStringGrid &Grid);

    // The wrapper controls, made on first use.
    TGridSpin *SpinEdit();
    TGridEditBtn *EditBtn();
    TGridUnitEditBtn *UnitEditBtn();
    TGridDatePicker *DatePicker();
    TGridDateTimePicker *DateAndTimePicker();
    TGridTrackbarDropDown *TrackbarDropDown();
    TGridMemoDropDown *MemoDropDown();
    TGridCalculatorDropDown *CalculatorDropDown();
    TGridTimepickerDropDown *TimePickerDropDown();
    TGridGridDropDown *GridDropDown();

private:
    TLoomStringGrid &FGrid;
    TGridSpin *FSpin = nullptr;
    TGridEditBtn *FEditBtn = nullptr;
    TGridUnitEditBtn *FUnitEditBtn = nullptr;
    TGridDatePicker *FDatePicker = nullptr;
    TGridDateTimePicker *FDateTimePicker = nullptr;
    TGridTrackbarDropDown *FTrackbar = nullptr;
    TGridMemoDropDown *FMemo = nullptr;
    TGridCalculatorDropDown *FCalculator = nullptr;
    TGridTimepickerDropDown *FTimePicker = nullptr;
    TGridGridDropDown *FGridDropDown = nullptr;
};
