#pragma once

// The special cell editors that are stand-alone edit controls tied to a grid:
// spin, edit with button, unit edit with button, the date and time pickers
// and the date-and-time picker. Each kind is one row of a table (which
// control serves it, how the cell text loads it, how its value goes back into
// the cell), so that a new kind is one row. The drop-down kinds (track bar,
// memo, calculator, time picker, detail list, multi-column grid) join them.

#include "controls/editors/color_picker.h"
#include "controls/editors/date_time_picker.h"
#include "controls/editors/detail_dropdown.h"
#include "controls/editors/edit_button.h"
#include "controls/editors/flat_date_picker.h"
#include "controls/editors/grid_dropdown.h"
#include "controls/editors/image_picker.h"
#include "controls/editors/memo_dropdown.h"
#include "controls/editors/multi_column_dropdown.h"
#include "controls/editors/spin_edit.h"
#include "controls/editors/time_picker.h"
#include "controls/editors/track_bar_dropdown.h"
#include "controls/cell_editors/grid_cell_editor_base.h"
#include "platform/ui/stdctrls.h"

class TLoomRichEdit;

class TGridSpin : public TGridCellEditor<TLsgSpinEdit>
{
public:
    using TGridCellEditor::TGridCellEditor;

protected:
    // Up and Down step the value; only the page keys leave with Tab and Enter.
    bool LeavesCell(WORD) const override { return false; }
    // Page Up and Page Down step by Increment within the range, End and Home
    // go to the minimum and the maximum; the grid hears OnSpinClick.
    void KeyDown(WORD &Key, TShiftState Shift) override;
    // The spin buttons tell the grid the new value, by spin type.
    void UpClick() override;
    void DownClick() override;

private:
    void TellClick(bool UpDown);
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
    // The drop-down calendar is open.
    bool CalendarOpen() const;

protected:
    bool LeavesCell(WORD Key) const override { return Key == VK_PRIOR || Key == VK_NEXT; }
    // The calendar dropping down takes the focus: that is no end of the edit.
    void DoExit() override;
};

class TGridDateTimePicker : public TGridCellEditor<TLoomDateTimePicker>
{
public:
    using TGridCellEditor::TGridCellEditor;

protected:
    bool LeavesCell(WORD) const override { return false; }
};

using TGridTrackbarDropDown = TGridDropDownEditor<TLoomTrackBarDropDown>;
using TGridMemoDropDown = TGridDropDownEditor<TLoomMemoDropDown>;
using TGridTimepickerDropDown = TGridDropDownEditor<TLoomTimePickerDropDown>;
using TGridGridDropDown = TGridDropDownEditor<TLoomMultiColumnDropDown>;

using TGridDetailPickerDropDown = TGridDropDownEditor<TLoomDetailDropDown>;
using TGridImageDropDown = TGridDropDownEditor<TLoomImagePickerDropDown>;

class TGridLoomGridDropDown : public TGridDropDownEditor<TCustomLoomGridDropDown>
{
public:
    using TGridDropDownEditor::TGridDropDownEditor;
    // The table inside the drop-down, as a grid of its own.
    TLoomStringGrid *InnerGrid() const;
};

// The colour list validates on Enter only: closed, Up and Down leave the
// cell with the colour as it is.
class TGridColorDropDown : public TGridDropDownEditor<TLoomColorPickerDropDown>
{
public:
    explicit TGridColorDropDown(TLoomStringGrid *AGrid);

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    bool LeavesCell(WORD Key) const override { return Key == VK_PRIOR || Key == VK_NEXT; }
};

// The button of an edButton cell: its click asks the grid's OnEllipsClick
// and stores the answer; the arrows and Escape hand the key back to the grid
// (Escape with the cell's text from before the edit).
class TGridButton : public TButton
{
public:
    explicit TGridButton(TLoomStringGrid *AGrid);
    QString ClassName() const override { return QStringLiteral("TGridButton"); }
    void Detach() { FGrid = nullptr; }
    void ReCreate() {}

protected:
    void Click() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoExit() override;
    void Dispatch(TMessage &Message) override;

private:
    TLoomStringGrid *FGrid;
};
// The calculator lives in a unit of its own: its key pad's headers and the
// item selector's cannot meet in one unit.
class TGridCalculatorDropDown;
TGridCalculatorDropDown *MakeGridCalculator(TLoomStringGrid &Grid);
void DropGridCalculator(TGridCalculatorDropDown *&Editor);
TWinControl *AsControl(TGridCalculatorDropDown *Editor);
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


    // The wrapper controls, made on first use.
    TGridSpin *SpinEdit();
    TGridEditBtn *EditBtn();
    TGridUnitEditBtn *UnitEditBtn();
    TGridDatePicker *DatePicker();
    TGridDateTimePicker *DateAndTimePicker();
    TGridTrackbarDropDown *TrackbarDropDown();
    TGridMemoDropDown *MemoDropDown();
    TGridCalculatorDropDown *CalculatorDropDown();
    TGridDetailPickerDropDown *DetailPickerDropDown();
    TGridTimepickerDropDown *TimePickerDropDown();
    TGridGridDropDown *GridDropDown();
    TGridLoomGridDropDown *LoomGridDropDown();
    TGridColorDropDown *ColorPickerDropDown();
    TGridImageDropDown *ImagePickerDropDown();
    TGridButton *GridButton();
    // The rich-text editor of edRichEdit cells, and the hidden one that
    // converts and measures rich cell texts.
    TLoomRichEdit *InplaceRichEdit();
    TLoomRichEdit *RichEdit();
    // The hidden converter when it has been made (nullptr otherwise).
    TLoomRichEdit *ConverterIfMade() const { return FRichEdit; }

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
    TGridDetailPickerDropDown *FDetail = nullptr;
    TGridTimepickerDropDown *FTimePicker = nullptr;
    TGridGridDropDown *FGridDropDown = nullptr;
    TGridLoomGridDropDown *FLoomGridDropDown = nullptr;
    TGridColorDropDown *FColor = nullptr;
    TGridImageDropDown *FImage = nullptr;
    TGridButton *FButton = nullptr;
    TLoomRichEdit *FInplaceRich = nullptr;
    TLoomRichEdit *FRichEdit = nullptr;
};

