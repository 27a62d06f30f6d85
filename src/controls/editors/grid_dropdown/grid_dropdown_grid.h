#pragma once

// The table in the grid drop-down's pop-up: the project's string grid with
// one fixed header row, loaded from the drop-down's columns and items. Each
// data row keeps the index of its item in a per-row list beside the cells
// (cell objects would cost a property block per row). The list follows the
// rows wherever the table moves them: sorting, row moves, and narrowing,
// which is the table's own row filter (rows hidden level by level in its
// hidden-row store and shown again in their places). So the row of an item
// is found again after sorting or narrowing. It tells the drop-down when a
// row is chosen (Enter, a click on a data row) and whether the current row
// was moved by a key or click (ConfirmSelection) or only by the wheel.

#include "controls/editors/lists/dropdown_table.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/bitmap.h"

#include <cstdint>
#include <optional>

class TCustomLoomGridDropDown;
class TTimer;

namespace griddropdown {

class TLoomColGrid : public TLoomStringGrid
{
public:
    explicit TLoomColGrid(TComponent *AOwner);
    ~TLoomColGrid() override;

    void SetDropDown(TCustomLoomGridDropDown *AOwner) { FLoomDropDown = AOwner; }
    TCustomLoomGridDropDown *DropDown() const { return FLoomDropDown; }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(const TDropDownColumns &Value) { FColumns->Assign(&Value); }
    TColor HeaderColor = 0xFFFFFF, HeaderColorTo = 0x808080, LineColor = 0x808080, FixedLineColor = 0;
    int HeaderHeight = 25;
    TFont *HeaderFont() { return &FHeaderFont; }
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value) { FImages = Value; }
    int LineWidth() const { return FGridLineWidth; }
    void SetLineWidth(int Value);

    void SyncFromDropDown(TCustomLoomGridDropDown *AOwner);
    // Fills the table from the drop-down's items. A table that still holds
    // what the last load put there (the items, the table's cells and its
    // shape unchanged since) keeps its cells: only the headers are written.
    // The rows' texts are written when first needed (see LoadItems).
    void LoadItems();
    // The items are going away: rows not written yet stay as they are.
    void ForgetItems();
    // Rows of the last load whose texts are not in the cells yet.
    int RowsToLoad() const { return StoreDeferredRows(); }
    // The table's narrowing and filter removal, with the item of each row
    // kept on its row.
    void NarrowDown(const QString &Condition, int Column);
    void RemoveAllFilters();
    bool Narrowed() const { return FilterLevel() > 0; }
    int TotalWidth();
    void AutoSizeColumn(int Index);
    void AutoSizeItemColumns();
    void AutoSizeRows();
    // The item shown in a data row; -1 for none.
    int ItemOfRowObject(int Row) const;
    // Sorts with the drop-down's selection kept on its item.
    void QSort() override;
    void SortSwapRows(int ARow1, int ARow2) override;

    bool ConfirmSelection() const { return FConfirmSelection; }
    void SetConfirmSelection(bool Value) { FConfirmSelection = Value; }
    bool MouseWheelSelection() const { return FMouseWheelSelection; }

    TNotifyEvent OnSelect;
    // A row became current (not through the wheel).
    std::function<void(int ARow)> OnRowSelect;

protected:
    virtual void DoSelect();
    bool SelectCell(int ACol, int ARow) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos) override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void RowHeightsChanged() override;
    bool RowPassesFilter(int ARow) override;

private:
    // Replays on the row items what the table did to its filter levels
    // during a call: Before is the level count when the call began.
    void FollowFilterLevels(int Before);
    // The rows that failed the filter just applied leave the row items as
    // one level; the top level comes back in the places it left.
    void PushItemLevel();
    void PopItemLevel();
    // The narrowing filter in its common shape answered without the general
    // condition evaluator; false when the filter or the cell has another
    // shape and the table's own test must run.
    bool PlainNarrowTest(int ARow, bool &Passed);
    // Writes the texts of a row of the last load (its item's, First being
    // the row of the first item).
    void FillItemRow(int Row, int First);
    // One slice of the rows still to be written, while the program is idle.
    void LoadSlice();

    TCustomLoomGridDropDown *FLoomDropDown = nullptr;
    std::unique_ptr<TDropDownColumns> FColumns;
    TFont FHeaderFont;
    TImageListLink FImages; // not owned: nil once the list is freed
    int FGridLineWidth = 1;
    int FOldRow = 0;
    bool FMouseWheelSelection = false;
    bool FConfirmSelection = false;
    std::vector<int> FRowItems;   // the item of each row; -1 for none
    // The texts and views of the row being written (kept to spare a heap
    // block per row).
    std::vector<QString> FFillTexts;
    std::vector<QStringView> FFillViews;
    TTimer *FLoader = nullptr;
    // A row's height changed since the last opening's sizing.
    bool FRowHeightsChanged = true;
    // What the last full load left: the items it read (and their version),
    // the cells' generation after it and the table's shape.
    struct TLoadStamp
    {
        const TDropDownItems *Items = nullptr;
        std::uint64_t ItemsVersion = 0;
        std::uint64_t Cells = 0;
        int Cols = -1, Rows = -1, FixedRows = -1;
        bool operator==(const TLoadStamp &) const = default;
    };
    TLoadStamp CurrentLoadStamp() const;
    std::optional<TLoadStamp> FLoaded;
    // Per filter level: the rows it hid (row at hiding time, item).
    std::vector<std::vector<std::pair<int, int>>> FItemLevels;
    // While a filter call runs: the outcome of each tested row.
    bool FRecording = false;
    bool FTested = false;
    std::vector<char> FPassed;
    QString FPlainCondition, FPlainNeedle; // the needle in lower case
    // The filter whose shape was read during the running narrowing pass.
    const TFilterData *FPlainFilter = nullptr;
    int FPlainColumn = -1;
    bool FPlainArmed = false;
};

} // namespace griddropdown
