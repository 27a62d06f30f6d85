#pragma once

// The special cell editors that are stand-alone edit controls tied to a grid:
// spin, edit with button, unit edit with button, the date and time pickers
// and the date-and-time picker. Each kind is one row of a table (which
// control serves it, how the cell text loads it, how its value goes back into
// the cell), so that a new kind is one row. The drop-down kinds (track bar,
// memo, calculator, time picker, detail list, multi-column grid) join them.

#include "controls/editors/pickers/color_picker.h"
#include "controls/editors/pickers/date_time_picker.h"
#include "controls/editors/lists/detail_dropdown.h"
#include "controls/editors/edits/edit_button.h"
#include "controls/editors/pickers/flat_date_picker.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"
#include "controls/editors/pickers/image_picker.h"
#include "controls/editors/edits/memo_dropdown.h"
#include "controls/editors/lists/multi_column_dropdown.h"
#include "controls/editors/edits/spin_edit.h"
#include "controls/editors/pickers/time_picker.h"
#include "controls/editors/pickers/track_bar_dropdown.h"
#include "controls/cell_editors/grid_cell_editor_base.h"
#include "controls/grid/edit/cell_editor_registry.h"
#include "platform/ui/stdctrls.h"

class TLoomRichEdit;
class TGridCombo;
class TGridCheckBox;
class TControlEdit;
class TControlCombo;

class TGridSpin : public TGridTextEditor<TLsgSpinEdit>
{
public:
    using TGridTextEditor::TGridTextEditor;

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

// The numeric and float kinds of the edit-button editors take the characters
// the text editor's numeric and float kinds take.
class TGridEditBtn : public TGridTextEditor<TLsgEditBtn>
{
public:
    explicit TGridEditBtn(TLoomStringGrid *AGrid);
    bool StopEditAfterClick = false;

protected:
    void KeyPress(QChar &Key) override;
};

class TGridUnitEditBtn : public TGridTextEditor<TLsgUnitEditBtn>
{
public:
    explicit TGridUnitEditBtn(TLoomStringGrid *AGrid);

protected:
    void KeyPress(QChar &Key) override;
};

// Each change the user makes tells the grid the date and time, then the
// value as text; the calendar dropping down and closing up tell the grid too.
class TGridDatePicker : public TGridCellEditor<TLsgDateTimePicker>
{
public:
    // The calendar starts without week numbers, with today's line and ring.
    explicit TGridDatePicker(TLoomStringGrid *AGrid);
    // The drop-down calendar is open.
    bool CalendarOpen() const;
    // The calendar's options, handed to the picker's calendar.
    bool WeekNumbers() const { return FWeekNumbers; }
    void SetWeekNumbers(bool Value);
    bool ShowToday() const { return FShowToday; }
    void SetShowToday(bool Value);
    bool ShowTodayCircle() const { return FShowTodayCircle; }
    void SetShowTodayCircle(bool Value);
    // The date a cell text opens on: the grid's OnCustomStrToDate when set;
    // else the text read as a date and kept inside the picker's range (a
    // date after MaxDate becomes the day before it, one on or before MinDate
    // the day after it), or now for an empty or unreadable text.
    TDateTime CellDate(const QString &Text) const;
    // Set while a cell's value is loaded: the grid hears of the changes the
    // user makes, not of the value it gave (the platform's picker tells of
    // neither a value set by the program). Told is the value the grid last
    // heard of or gave: Qt's edit repeats its value on Enter, which is no
    // change.
    bool Loading = false;
    TDateTime Told = 0;

protected:
    bool LeavesCell(WORD Key) const override { return Key == VK_PRIOR || Key == VK_NEXT; }
    // The calendar dropping down takes the focus: that is no end of the edit.
    void DoExit() override;

private:
    bool FWeekNumbers = false;
    bool FShowToday = true;
    bool FShowTodayCircle = true;
};

// Each change of its date or time tells the grid the date and time; its
// calendar closing up tells the grid too.
class TGridDateTimePicker : public TGridCellEditor<TLoomDateTimePicker>
{
public:
    explicit TGridDateTimePicker(TLoomStringGrid *AGrid);
    // As the date picker's.
    bool Loading = false;
    TDateTime Told = 0;

protected:
    bool LeavesCell(WORD) const override { return false; }
    // Enter, Escape and Tab in the time part end the edit as in the date part.
    void Dispatch(TMessage &Message) override;
};

using TGridTrackbarDropDown = TGridDropDownEditor<TLoomTrackBarDropDown>;
using TGridTimepickerDropDown = TGridDropDownEditor<TLoomTimePickerDropDown>;
using TGridGridDropDown = TGridDropDownEditor<TLoomMultiColumnDropDown>;

using TGridDetailPickerDropDown = TGridDropDownEditor<TLoomDetailDropDown>;
// The image picker's text is the caption of the image it holds, or empty,
// however the image was chosen. An image-list cell keeps its value in its
// image index, apart from its text: the edit offers the cell's own text for
// validation and stores only the index. A data-image cell's text is its value:
// the edit offers the caption as any editor offers its text, and the index
// stored as the edit ends replaces it. A picker holding no image offers the
// cell's own text (nothing chosen, nothing to write).
class TGridImageDropDown : public TGridDropDownEditor<TLoomImagePickerDropDown>
{
public:
    using TGridDropDownEditor::TGridDropDownEditor;
    // Loads the cell (real column): the grid's images, the image the cell
    // names, and its caption as the text.
    void LoadCell(TLoomStringGrid &Grid, int ACol, int ARow);
    // The text validation is asked about.
    QString CellValue() const;
    // The index OnImageSelected answers for the choice goes to the cell.
    void StoreCell(TLoomStringGrid &Grid, int ACol, int ARow);

protected:
    void Change() override;

private:
    QString ChosenCaption() const;
    bool FImageListCell = false;
    bool FCaptioning = false;
};

// Enter, Tab and the arrows belong to the open memo: its lines are never
// stored by the Enter that was meant to start a new one.
class TGridMemoDropDown : public TGridDropDownEditor<TLoomMemoDropDown>
{
public:
    using TGridDropDownEditor::TGridDropDownEditor;

protected:
    bool DropDownKeepsEnter() const override { return true; }
};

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
void SetGridCalculatorStyle(TGridCalculatorDropDown *Editor, TLoomStyle AStyle);
// The wrappers a grid owns, each made on first use and kept hidden between
// edits; the grid hands the open/close steps of the kinds of the table here.
class TGridCellEditors : public TCellEditorSet
{
public:
    explicit TGridCellEditors(TLoomStringGrid &AGrid) : FGrid(AGrid) {}
    ~TGridCellEditors() override;
    TGridCellEditors(const TGridCellEditors &) = delete;
    TGridCellEditors &operator=(const TGridCellEditors &) = delete;

    // True for the kinds a row of the table serves.
    bool Serves(TEditorType Kind) const override;
    // Every kind the table serves, in the table's order.
    static std::vector<TEditorType> Kinds();
    TLoomStringGrid &Grid() const { return FGrid; }

    TWinControl *Show(TEditorType Kind, int ACol, int ARow, const TRect &Bounds, QChar Start) override;
    QString Value(TEditorType Kind) const override;
    void Reload(TEditorType Kind, const QString &Text) override;
    bool HoldsValue(TEditorType Kind) const override;
    void Store(TEditorType Kind, int ARealCol, int ARow) override;
    TWinControl *Control(TEditorType Kind) const override;
    bool StepSpinCell(TEditorType Kind, int ARealCol, int ARow, bool Up, double &Value) override;
    void SetDropDownStyles(TLoomStyle AStyle) override;
    void SetSpinLimits(int Min, int Max, int Step) override;
    void Teardown() override;

    TComboBox *Combo() override;
    TComboBox *ComboIfMade() const override;
    void ResetComboTypeAhead(bool OnCellValue) override;
    void SetComboFlat(bool Flat) override;
    void SizeComboDropDown(bool ToWidestItem) override;
    QString ComboValue() const override;
    TCheckBox *CheckBox() override;
    TCheckBox *CheckBoxIfMade() const override;
    TEdit *ControlEdit() override;
    void SetControlEditMask(const QString &EditMask) override;
    TComboBox *ControlCombo() override;

    // The wrapper controls, made on first use.
    TGridCombo *GridCombo();
    TGridCheckBox *GridCheckBox();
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

private:
    TLoomStringGrid &FGrid;
    TGridCombo *FCombo = nullptr;
    TGridCheckBox *FCheck = nullptr;
    TControlEdit *FControlEdit = nullptr;
    TControlCombo *FControlCombo = nullptr;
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
    // The text the time picker was last loaded with.
    QString FTimeLoaded;
};

// The cell editor set of Grid (made on first use); the cell editors must
// have been registered.
TGridCellEditors &CellEditorsOf(TLoomStringGrid &Grid);
// The combo editor of Grid once an edit made it, else nullptr.
TGridCombo *GridComboOf(const TLoomStringGrid &Grid);

