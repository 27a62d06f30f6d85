// Row and column operations: inserting, removing, clearing, trimming,
// colouring, merging, splitting and swapping rows, columns and rectangles,
// removal and hiding by the selection, column order and the lookups.
//
// Rows move as whole records of the cell store (StoreInsertRows and
// StoreRemoveRows), never cell by cell, so that inserting or removing one row
// in a long table costs a move of the row records behind it. Heights, the
// per-row lists, hidden-row indexes and cell controls follow in the same step.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_notifier.h"
#include "controls/grid/core/grid_text.h"

#include "platform/rtl/strutils.h"
#include "platform/ui/control.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The largest row count an insertion may produce: far beyond any table the
// tool shows, small enough that the per-row lists stay allocatable.
constexpr int MaxGridRows = 1 << 24;
// Columns: the visible-column flags cover 0..511; the store takes up to its own limit.
constexpr int MaxGridCols = 1 << 16;

// Clips the span [from, from + count) to [0, limit); false when nothing is left.
bool ClipSpan(int &from, int &count, int limit)
{
    // Callers pass their own variables, which are changed only when true is returned. With a limit
    // of 10, a start of -2 and a count of 5 become 0 and 3; a start of 8 and a count of 5 become 8
    // and 2.
    if (count <= 0 || limit <= 0)
        return false;
    // The end is computed in 64 bits because start plus count can exceed an int, for example when
    // a caller passes a huge count to mean "to the end".
    const std::int64_t f = std::max<std::int64_t>(from, 0);
    const std::int64_t e = std::min<std::int64_t>(std::int64_t(from) + count, limit);
    if (f >= e)
        return false;
    from = int(f);
    count = int(e - f);
    return true;
}

// Clips lo..hi (inclusive) to first..last; false when empty.
bool ClipRange(int &lo, int &hi, int first, int last)
{
    // Unlike ClipSpan this changes both bounds even when it returns false, so a caller must not
    // use them afterwards. The range -1..12 clipped to 0..9 gives 0..9.
    lo = std::max(lo, first);
    hi = std::min(hi, last);
    return lo <= hi;
}

// Per-row flag lists: a block of entries leaves (or empty ones come in) at
// once, so that a long run costs one pass over the list.
void ReplaceEntries(TIntList &list, const std::vector<int> &items)
{
    list.Clear();
    for (int v : items)
        list.Add(v);
}

void DeleteEntries(TIntList &list, int at, int count)
{
    // The lists grow on demand and may end before the removed rows; then there is nothing to take
    // out.
    if (at >= list.Count() || count <= 0)
        return;
    if (count == 1) {
        list.Delete(at);
        return;
    }
    std::vector<int> items;
    // Keeps the entries outside the span: of six entries, position 2 with a count of 3 leaves
    // those at 0, 1 and 5. The span may reach past the end of the list.
    for (int i = 0; i < list.Count(); ++i)
        if (i < at || i >= at + count)
            items.push_back(list.Items(i));
    ReplaceEntries(list, items);
}

void InsertEntries(TIntList &list, int at, int count)
{
    // Past the end nothing is inserted, since a missing entry already reads as 0. A position equal
    // to the count is allowed and appends.
    if (at > list.Count() || count <= 0)
        return;
    if (count == 1) {
        list.Insert(at, 0);
        return;
    }
    // Example: the entries 1, 0, 1 with two inserted at position 1 become 1, 0, 0, 0, 1.
    std::vector<int> items;
    for (int i = 0; i < list.Count(); ++i) {
        if (i == at)
            items.insert(items.end(), std::size_t(count), 0);
        items.push_back(list.Items(i));
    }
    // The loop never reaches the position behind the last entry, so appending is handled here.
    if (at == list.Count())
        items.insert(items.end(), std::size_t(count), 0);
    ReplaceEntries(list, items);
}

} // namespace

// ---- rows leaving and entering ------------------------------------------------------------

void TLoomStringGrid::DeleteGridRows(int RowIndex, int RCount, bool ShiftHidden)
{
    // With ShiftHidden the lists, hidden entries and controls follow the removed rows; without it
    // only the stored records, the heights and the counts change. The caller frees the cell
    // properties beforehand, as RemoveRows does.
    const int oldCount = RowCount();
    if (!ClipSpan(RowIndex, RCount, oldCount))
        return;
    if (ShiftHidden) {
        // A hidden row keeps its place among the rows that stay: its real
        // index drops by the number of removed rows that stood above it.
        std::vector<std::pair<TGridItem *, int>> moved;
        // The new indexes are only collected here, because DisplRowIndex must see all hidden
        // entries unchanged until the last question is asked. With 2 rows removed at row 3, a
        // hidden entry whose display index is 7 drops by clamp(4, 0, 2) = 2, and one at 3 or less
        // keeps its index.
        for (int i = 0; i < HiddenEntries().Count(); ++i) {
            TGridItem *e = GridItemAt(HiddenEntries(), i);
            const int above = std::clamp(DisplRowIndex(e->Idx()) - RowIndex, 0, RCount);
            if (above > 0)
                moved.emplace_back(e, e->Idx() - above);
        }
        // Cell controls: those in the removed rows go, the others lose the
        // removed rows above them (real row indexes, hidden rows included).
        for (int i = FControlList->Count() - 1; i >= 0; --i) {
            TControlItem *item = FControlList->Control(i);
            // A control in a hidden row is kept even if the display index of that row falls inside
            // the removed span, because the hidden row itself stays.
            const bool hidden = IsHiddenRow(item->FY);
            const int d = DisplRowIndex(item->FY);
            if (!hidden && d >= RowIndex && d < RowIndex + RCount) {
                if (item->FObject)
                    item->FObject->Hide();
                FControlList->RemoveControl(i);
            } else {
                // The same shift as for hidden rows: 0 for a control above the span, the full
                // count for one below it.
                item->FY -= std::clamp(d - RowIndex, 0, RCount);
            }
        }
        // Written only now, after the control loop, which still relied on the old hidden indexes
        // through IsHiddenRow and DisplRowIndex.
        for (auto &[e, idx] : moved)
            e->SetIdx(idx);
        DeleteEntries(*FModifiedRows, RowIndex, RCount);
        DeleteEntries(*FEnabledRows, RowIndex, RCount);
        DeleteEntries(*FRowSelect, RowIndex, RCount);
        // This list holds row numbers, not flags, so its values are shifted. With 2 rows removed
        // at row 3, the value 7 becomes 5, 4 is dropped and 2 stays. Going backwards keeps the
        // remaining positions valid after a delete.
        for (int i = FSelectedRows->Count() - 1; i >= 0; --i) {
            const int r = FSelectedRows->Items(i);
            if (r >= RowIndex + RCount)
                FSelectedRows->SetItems(i, r - RCount);
            else if (r >= RowIndex)
                FSelectedRows->Delete(i);
        }
        // Each value carries the row above bit 16; the lower 16 bits are kept as they are. With 2
        // rows removed at row 3, (7 << 16) | 2 becomes (5 << 16) | 2.
        for (int i = FSelectedCells->Count() - 1; i >= 0; --i) {
            const int v = FSelectedCells->Items(i);
            const int r = v >> 16;
            if (r >= RowIndex + RCount)
                FSelectedCells->SetItems(i, ((r - RCount) << 16) | (v & 0xFFFF));
            else if (r >= RowIndex)
                FSelectedCells->Delete(i);
        }
    }
    // The records and heights are moved with the old count, before the platform is told of the
    // lower one.
    StoreRemoveRows(RowIndex, RCount, oldCount);
    ShiftRowHeights(RowIndex, RCount, oldCount, false);
    // At least one row is left: removing all 5 rows of a grid gives a count of 1, not 0.
    SetPlatformRowCount(std::max(oldCount - RCount, 1));
    SetNormalRowCount(RowCount());
    if (ShiftHidden)
        FMaxRowCount = std::max(FMaxRowCount - RCount, RowCount());
}

void TLoomStringGrid::RestoreCurrentAfterRemoval(int OldRow, int OldTop)
{
    // The last row above the footers: with 10 rows and 1 footer it is row 8. If it falls among the
    // fixed rows there is no cell to make current, and the selection is hidden.
    const int lastNormal = RowCount() - FFixedFooters - 1;
    if (lastNormal < FixedRows() || RowCount() <= FixedRows()) {
        HideSelection();
        return;
    }
    // A column outside the normal ones is replaced by the first normal column, or by the last
    // column if all are fixed.
    int col = Col();
    if (col < FixedCols() || col >= ColCount())
        col = std::min(FixedCols(), ColCount() - 1);
    // The position is kept, not the record: when row 5 was current and is removed, the row that
    // moved up to 5 becomes current. Past the end the last normal row is taken.
    const int row = OldRow <= lastNormal && OldRow >= FixedRows() ? OldRow : lastNormal;
    if (row != Row() || col != Col())
        MoveColRow(col, row, true, false);
    // Restored last, since moving the current cell can scroll the grid. The old top row is used
    // only if it is still a valid normal position.
    if (OldTop >= FixedRows() && OldTop < RowCount())
        TBaseGrid::SetTopRow(OldTop);
}

// The usual way to take rows out: the editor is closed and the properties freed, DeleteGridRows
// moves the rest, and the current cell and top row are restored. A span wholly outside the grid
// returns before anything changes, without a notification.
void TLoomStringGrid::RemoveRows(int RowIndex, int RCount)
{
    if (!ClipSpan(RowIndex, RCount, RowCount()))
        return;
    HideInplaceEdit();
    // Both are read before the removal, because the platform can move the current cell and the top
    // row while the count falls.
    const int oldRow = Row();
    const int oldTop = TopRow();
    // The platform lowers the fixed rows when too few rows remain; a grid
    // left without any of its normal rows hides its selection.
    const int fixedBefore = FixedRows();
    BeginUpdate();
    // Done while the rows still have their old numbers; afterwards the same numbers would name the
    // rows that moved up. Hidden columns are included.
    FreeCellPropsRect(0, RowIndex, TotalColCount() - 1, RowIndex + RCount - 1);
    DeleteGridRows(RowIndex, RCount, true);
    // With 2 fixed rows and no footer, removing 3 of 5 rows leaves 2, which is not more than the 2
    // fixed before, so the selection is hidden.
    if (RowCount() - FFixedFooters <= fixedBefore)
        HideSelection();
    else
        RestoreCurrentAfterRemoval(oldRow, oldTop);
    EndUpdate();
    CellsChanged(GridRect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
    // The controls' row indexes were changed by DeleteGridRows, so their placement is brought up
    // to date once the rows are final.
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

void TLoomStringGrid::RemoveRowsInternal(int RowIndex, int RCount)
{
    // The same bookkeeping as RemoveRows: the row-selection flags, the lists
    // and the hidden-row indexes stay with their rows, so a later removal by
    // the selection never hits other rows.
    RemoveRows(RowIndex, RCount);
}

// Puts RCount empty rows before RowIndex, or at the end when RowIndex is the row count or more.
// The counts are raised first and the records moved after, the reverse of a removal, so the rows
// to move into already exist.
void TLoomStringGrid::InsertRows(int RowIndex, int RCount, bool UpdateCellControls)
{
    if (RCount <= 0)
        return;
    const int oldCount = RowCount();
    // Compared by subtraction, as the sum could overflow an int; the message computes it in 64
    // bits for the same reason.
    if (RCount > MaxGridRows - oldCount)
        throw ELoomGridError(QStringLiteral("Invalid row count %1").arg(std::int64_t(oldCount) + RCount));
    RowIndex = std::clamp(RowIndex, 0, oldCount);
    if (FSelHidden || Row() >= oldCount)
        UnHideSelection();
    HideInplaceEdit();
    // Read before the count changes. Hidden entries and cell controls are kept by real index, so
    // they need this value and not the shown row. For an append it is the total: 10 shown and 2
    // hidden rows give 12.
    const int realIndex = RowIndex < oldCount ? RealRowIndex(RowIndex) : TotalRowCount();
    SetPlatformRowCount(oldCount + RCount);
    SetNormalRowCount(RowCount());
    FMaxRowCount = std::max(FMaxRowCount, RowCount());
    StoreInsertRows(RowIndex, RCount, oldCount + RCount);
    ShiftRowHeights(RowIndex, RCount, oldCount + RCount, true);
    // Flag lists are never longer than the rows (they grow on demand).
    InsertEntries(*FModifiedRows, RowIndex, RCount);
    // A 0 means enabled here and unselected in the next list, so new rows start enabled and
    // unselected.
    InsertEntries(*FEnabledRows, RowIndex, RCount);
    InsertEntries(*FRowSelect, RowIndex, RCount);
    // Row numbers at or behind the insertion point move with their rows: with 2 rows inserted at
    // 3, the value 3 becomes 5 and 2 stays.
    for (int i = 0; i < FSelectedRows->Count(); ++i)
        if (FSelectedRows->Items(i) >= RowIndex)
            FSelectedRows->SetItems(i, FSelectedRows->Items(i) + RCount);
    // Hidden rows at or after the insertion point move down with the rows
    // around them, so that showing them again puts them back where they were.
    for (int i = 0; i < HiddenEntries().Count(); ++i) {
        TGridItem *e = GridItemAt(HiddenEntries(), i);
        if (e->Idx() >= realIndex)
            e->SetIdx(e->Idx() + RCount);
    }
    if (UpdateCellControls && FControlList->Count() > 0) {
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem *item = FControlList->Control(i);
            if (item->FY >= realIndex)
                item->FY += RCount;
        }
        CellControlsUpdate(false);
    }
    // While the grid is being destroyed no change is reported.
    if (!Destroying())
        CellsChanged(GridRect(0, RowIndex, ColCount() - 1, RowIndex + RCount));
}

void TLoomStringGrid::AddRow()
{
    // The last row is then the footer, so the new row goes in before it. With 10 rows the
    // insertion is at 9, the footer becomes row 10, and the new row is RowCount() - 2 = 9.
    if (FFloatingFooter->Visible()) {
        InsertRows(RowCount() - 1, 1, true);
        if (FFloatingFooter->FooterStyle() == fsFixedLastRow)
            ClearRows(RowCount() - 2, 1);
    } else {
        InsertRows(RowCount(), 1, true);
        ClearRows(RowCount() - 1, 1);
    }
}

void TLoomStringGrid::AddColumn() { InsertCols(ColCount(), 1); }

// ---- columns ------------------------------------------------------------------------------

void TLoomStringGrid::InsertCols(int ColIndex, int CCount)
{
    if (CCount <= 0)
        return;
    // The limit and ColIndex are counted with hidden columns, so ColIndex is a real index; a value
    // outside the range is moved to the nearer end.
    const int total = TotalColCount();
    if (CCount > MaxGridCols - total)
        throw ELoomGridError(QStringLiteral("Invalid column count %1").arg(std::int64_t(total) + CCount));
    ColIndex = std::clamp(ColIndex, 0, total);
    HideInplaceEdit();
    // Widths of the shown columns, in display order; the new ones get the default.
    std::vector<int> widths;
    // The widths are saved before anything moves and written back at the end, because changing the
    // column count and moving cells does not carry them along.
    for (int c = 0; c < ColCount(); ++c)
        widths.push_back(ColWidths(c));
    // Widths exist only for shown columns, so the real index is turned into a display position.
    // Inserting one column at 1 into the widths 50, 60, 70 gives 50, the default, 60, 70.
    const int displAt = std::clamp(DisplColIndex(ColIndex), 0, ColCount());
    widths.insert(widths.begin() + displAt, std::size_t(CCount), DefaultColWidth());
    // Visible flags move right with their columns.
    if (FNumHidden > 0 && ColIndex < HideableColumns) {
        // From the end downwards, so that each flag is read before it is overwritten. Going
        // upwards would copy the first moved flag over all the later ones.
        for (int c = HideableColumns - 1; c >= ColIndex + CCount; --c) {
            FVisibleCol[std::size_t(c)] = FVisibleCol[std::size_t(c - CCount)];
            FAllColWidths[std::size_t(c)] = FAllColWidths[std::size_t(c - CCount)];
        }
        // The new columns are visible, whatever the columns that stood in these places were.
        for (int c = ColIndex; c < std::min(ColIndex + CCount, HideableColumns); ++c)
            FVisibleCol[std::size_t(c)] = true;
    }
    SetColCount(ColCount() + CCount);
    const int rows = std::max(RowCount(), 0);
    for (int r = 0; r < rows; ++r) {
        // Again from the last column back, so that no cell is overwritten before it was copied.
        // The text is stored in the form it had, as CellWideForm reports it, and the object
        // reference moves along.
        for (int c = total - 1; c >= ColIndex; --c) {
            SetGridCellsInForm(c + CCount, r, GridCells(c, r), CellWideForm(c, r));
            SetGridObjects(c + CCount, r, GridObjects(c, r));
        }
        // The places left behind still hold the old texts and objects; clearing the reference
        // leaves the object to the column it moved to.
        for (int c = ColIndex; c < ColIndex + CCount; ++c) {
            SetGridCells(c, r, QString());
            SetGridObjects(c, r, nullptr);
        }
    }
    for (int c = 0; c < ColCount() && std::size_t(c) < widths.size(); ++c)
        SetColWidths(c, widths[std::size_t(c)]);
    CellsChanged(GridRect(ColIndex, 0, ColIndex + CCount, RowCount() - 1));
}

void TLoomStringGrid::RemoveCols(int ColIndex, int CCount)
{
    // ColIndex and CCount are real columns, hidden ones included, and are clipped to the grid. The
    // widths list is in display order, so the two must not be mixed.
    const int total = TotalColCount();
    if (!ClipSpan(ColIndex, CCount, total))
        return;
    HideInplaceEdit();
    const int wide = ColCount();
    std::vector<int> widths;
    for (int c = 0; c < wide; ++c)
        widths.push_back(ColWidths(c));
    int hiddenGone = 0;
    // Hidden columns have no entry among the widths and are only counted. Erasing from the right
    // keeps the display positions of the columns still to come valid.
    for (int c = ColIndex + CCount - 1; c >= ColIndex; --c) {
        if (IsHiddenColumn(c)) {
            ++hiddenGone;
        } else {
            const int d = DisplColIndex(c);
            if (d >= 0 && std::size_t(d) < widths.size())
                widths.erase(widths.begin() + d);
        }
    }
    // Never remove the last shown column: the grid keeps one.
    if (wide - (CCount - hiddenGone) < 1)
        return;
    ClearCellRange(ColIndex, 0, ColIndex + CCount - 1, RowCount() - 1);
    // The count is raised to include the hidden columns while the records are moved, and set back
    // to the shown number below.
    SetPlatformColCount(total);
    // The cells behind move left in every row's record at once.
    StoreRemoveCells(ColIndex, CCount, total, RowCount());
    InvalidateGrid();
    if (ColIndex < HideableColumns) {
        // Flags and widths move left, in rising order so that each source is read before it is
        // overwritten. With 2 columns removed, column 5 takes the values of column 7; places
        // without a source become visible with width 0.
        for (int c = ColIndex; c < HideableColumns; ++c) {
            const int from = c + CCount;
            FVisibleCol[std::size_t(c)] = from < HideableColumns ? FVisibleCol[std::size_t(from)] : true;
            FAllColWidths[std::size_t(c)] = from < HideableColumns ? FAllColWidths[std::size_t(from)] : 0;
        }
    }
    // Example: of 10 columns 2 are hidden, so wide is 8. Removing 3 of them, one hidden, leaves
    // FNumHidden at 1 and 8 - (3 - 1) = 6 shown, together the 7 that remain.
    FNumHidden -= hiddenGone;
    SetPlatformColCount(wide);
    SetColCount(wide - (CCount - hiddenGone));
    for (int c = 0; c < ColCount() && std::size_t(c) < widths.size(); ++c)
        SetColWidths(c, widths[std::size_t(c)]);
    // If the current column was cut off at the end, the last remaining column becomes current.
    if (Col() >= ColCount())
        TBaseGrid::SetCol(ColCount() - 1);
    CellsChanged(GridRect(ColIndex, 0, ColIndex + CCount, RowCount() - 1));
}

// ---- clearing, trimming, colouring --------------------------------------------------------

void TLoomStringGrid::ClearCellRange(int ACol1, int ARow1, int ACol2, int ARow2)
{
    // The clearing that ClearRect builds on, without a notification to the outside. Parts beyond
    // the grid are cut off; if nothing remains, not even a repaint happens.
    if (!ClipRange(ACol1, ACol2, 0, TotalColCount() - 1) || !ClipRange(ARow1, ARow2, 0, RowCount() - 1))
        return;
    if (FSaveHiddenCells) {
        // Display columns: each clears the real column it shows.
        for (int c = ACol1; c <= ACol2 && c < ColCount(); ++c) {
            const int rc = RealColIndex(c);
            // With FClearTextOnly colours and other cell properties survive and only the texts go.
            if (!FClearTextOnly)
                FreeCellPropsRect(rc, ARow1, rc, ARow2);
            StoreClearTexts(rc, ARow1, rc, ARow2);
        }
    } else {
        if (!FClearTextOnly)
            FreeCellPropsRect(ACol1, ARow1, ACol2, ARow2);
        StoreClearTexts(ACol1, ARow1, ACol2, ARow2);
    }
    // Only when the whole grid was cleared, properties included, can the mark that cells have
    // properties be taken back; after a partial clear other cells may still hold some.
    if (!FClearTextOnly && ACol1 == 0 && ARow1 == 0 && ACol2 >= TotalColCount() - 1 && ARow2 >= RowCount() - 1)
        ClearHasCellProps();
    Invalidate();
}

// Clears and then reports the change. An inverted rectangle is ignored rather than turned round,
// so callers order the corners first, as ClearSelection does.
void TLoomStringGrid::ClearRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    if (ACol2 < ACol1 || ARow2 < ARow1)
        return;
    ClearCellRange(ACol1, ARow1, ACol2, ARow2);
    // In this mode the arguments are display columns, so the report translates them to real ones.
    if (FSaveHiddenCells && ACol1 >= 0 && ACol2 < ColCount())
        CellsChanged(GridRect(RealColIndex(ACol1), ARow1, RealColIndex(ACol2), ARow2));
    else
        CellsChanged(GridRect(ACol1, ARow1, ACol2, ARow2));
}

void TLoomStringGrid::ClearRows(int RowIndex, int RCount)
{
    if (RowCount() <= 0 || ColCount() <= 0 || !ClipSpan(RowIndex, RCount, RowCount()))
        return;
    // The right edge counts the hidden columns too, so that the row is emptied across its whole
    // width.
    ClearRect(0, RowIndex, ColCount() + NumHiddenColumns() - 1, RowIndex + RCount - 1);
}

void TLoomStringGrid::ClearCols(int ColIndex, int CCount)
{
    if (RowCount() <= 0 || ColCount() <= 0 || !ClipSpan(ColIndex, CCount, TotalColCount()))
        return;
    ClearRect(ColIndex, 0, ColIndex + CCount - 1, RowCount() - 1);
}

// Like ClearRows, but the fixed columns on the left and the fixed right ones keep their content.
// The rows are taken as given, so a fixed row inside the span loses its normal columns.
void TLoomStringGrid::ClearNormalRows(int RowIndex, int RCount)
{
    if (RowCount() <= 0 || ColCount() <= 0 || !ClipSpan(RowIndex, RCount, RowCount()))
        return;
    ClearRect(FixedCols(), RowIndex, ColCount() + NumHiddenColumns() - FFixedRightCols - 1,
              RowIndex + RCount - 1);
}

// Like ClearCols, but leaves the fixed rows at the top and the footer rows at the bottom.
void TLoomStringGrid::ClearNormalCols(int ColIndex, int CCount)
{
    if (RowCount() <= 0 || ColCount() <= 0 || !ClipSpan(ColIndex, CCount, TotalColCount()))
        return;
    ClearRect(ColIndex, FixedRows(), ColIndex + CCount - 1, RowCount() - FFixedFooters - 1);
}

void TLoomStringGrid::ClearNormalCells()
{
    ClearRect(FixedCols(), FixedRows(), ColCount() + NumHiddenColumns() - FFixedRightCols - 1,
              RowCount() - FFixedFooters - 1);
}

// Empties the fixed cells as well as the normal ones, but keeps all rows and columns.
void TLoomStringGrid::Clear()
{
    ClearRect(0, 0, TotalColCount() - 1, RowCount() - 1);
    if (NumHiddenColumns() > 0)
        Invalidate();
}

void TLoomStringGrid::ClearAll()
{
    Clear();
    // Hidden rows keep their texts in their own entries, where Clear does not reach them. The
    // entries themselves stay, so the rows remain hidden, but empty.
    for (int i = 0; i < HiddenEntries().Count(); ++i)
        GridItemAt(HiddenEntries(), i)->Items()->Clear();
}

void TLoomStringGrid::ClearSelection()
{
    // The modes are tried in order: disjunct rows, then disjunct columns, then the rectangle. The
    // rows and columns stay; only their content is cleared.
    if (FMouseActions->DisjunctRowSelect()) {
        const bool persistent = FMouseActions->RowSelectPersistent();
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (RowSelect(persistent ? RealRowIndex(r) : r))
                ClearRows(r, 1);
        return;
    }
    if (FMouseActions->DisjunctColSelect()) {
        // The flags are kept by shown column while ClearCols counts real ones, hence the
        // translation.
        for (int c = FixedCols(); c < ColCount(); ++c)
            if (ColSelect(c))
                ClearCols(RealColIndex(c), 1);
        return;
    }
    // The corners are put in order because the selection may have been drawn from right to left or
    // upwards, and ClearRect ignores an inverted rectangle.
    const TGridRect s = Selection();
    ClearRect(RealColIndex(std::min(s.Left, s.Right)), std::min(s.Top, s.Bottom),
              RealColIndex(std::max(s.Left, s.Right)), std::max(s.Top, s.Bottom));
}

void TLoomStringGrid::TrimRect(int ACol1, int ARow1, int ACol2, int ARow2)
{
    if (!ClipRange(ACol1, ACol2, 0, TotalColCount() - 1) || !ClipRange(ARow1, ARow2, 0, RowCount() - 1))
        return;
    for (int c = ACol1; c <= ACol2; ++c) {
        for (int r = ARow1; r <= ARow2; ++r) {
            const QString s = GridCells(c, r);
            if (s.isEmpty())
                continue;
            // Only a text that really changes is written back, which spares the store a write for
            // each cell that had no outer blanks.
            const QString t = Trim(s);
            if (t != s)
                SetGridCells(c, r, t);
        }
    }
}

void TLoomStringGrid::TrimColumn(int ACol) { TrimRect(ACol, 0, ACol, RowCount() - 1); }
void TLoomStringGrid::TrimRow(int ARow) { TrimRect(0, ARow, ColCount() - 1, ARow); }
void TLoomStringGrid::TrimAll() { TrimRect(0, 0, ColCount() - 1, RowCount() - 1); }

void TLoomStringGrid::ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor)
{
    if (!ClipRange(ACol1, ACol2, 0, TotalColCount() - 1) || !ClipRange(ARow1, ARow2, 0, RowCount() - 1))
        return;
    for (int c = ACol1; c <= ACol2; ++c)
        for (int r = ARow1; r <= ARow2; ++r)
            SetColors(c, r, AColor);
}

// ---- removal and hiding by content or selection -------------------------------------------

void TLoomStringGrid::RemoveDuplicates(int ACol, bool CaseFlag)
{
    if (ACol < 0 || ACol >= ColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    // CaseFlag set: texts that differ in case are different rows; clear: they
    // are duplicates.
    const int rc = RealColIndex(ACol);
    // Each key is kept at its first row; later rows with the same key go. For a, b, A, a with
    // CaseFlag clear, a and b remain; with it set, a, b and A.
    QSet<QString> seen;
    BeginUpdate();
    int r = FixedRows();
    // The bounds are read again on each pass because the count falls. The second test ends the
    // loop once a single normal row is left.
    while (r <= RowCount() - FFixedFooters - 1 && RowCount() > FixedRows() + 1) {
        const QString key = CaseFlag ? Cells(rc, r) : Cells(rc, r).toUpper();
        if (seen.contains(key)) {
            // The row index is not raised: the next row has just moved into this place and must be
            // tested too.
            RemoveRowsInternal(r, 1);
            continue;
        }
        seen.insert(key);
        ++r;
    }
    EndUpdate();
}

void TLoomStringGrid::RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked)
{
    if (CheckBoxColumn < 0 || CheckBoxColumn >= TotalColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    // Bottom up, footer rows included: a removal never shifts a row still to be tested.
    BeginUpdate();
    // IsChecked or RemoveRows may throw; without this the update count would stay raised and the
    // grid would no longer repaint.
    try {
        // With RemoveChecked clear the test is reversed and the unchecked rows go.
        for (int r = RowCount() - 1; r >= FixedRows() && r < RowCount(); --r)
            if (IsChecked(CheckBoxColumn, r) == RemoveChecked)
                RemoveRows(r, 1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TLoomStringGrid::RemoveSelectedRows()
{
    BeginUpdate();
    if (FMouseActions->DisjunctRowSelect()) {
        const bool persistent = FMouseActions->RowSelectPersistent();
        // The rows are collected before the first removal, since each removal shifts the very
        // flags that are being read.
        std::vector<int> rows;
        for (int r = FixedRows(); r < RowCount() - FFixedFooters; ++r)
            if (RowSelect(persistent ? RealRowIndex(r) : r))
                rows.push_back(r);
        // From the bottom up, so that the collected numbers stay right: rows 2, 5 and 7 are
        // removed as 7, 5, 2.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            RemoveRowsInternal(*it, 1);
        ClearRowSelect();
    } else {
        const TGridRect s = Selection();
        // The selection is cut to the normal rows, so fixed and footer rows inside it are not
        // removed.
        const int top = std::max(std::min(s.Top, s.Bottom), FixedRows());
        const int bottom = std::min(std::max(s.Top, s.Bottom), RowCount() - FFixedFooters - 1);
        for (int r = bottom; r >= top; --r)
            RemoveRowsInternal(r, 1);
    }
    EndUpdate();
}

void TLoomStringGrid::RemoveUnSelectedRows()
{
    BeginUpdate();
    const bool persistent = FMouseActions->RowSelectPersistent();
    for (int r = RowCount() - FFixedFooters - 1; r >= FixedRows(); --r) {
        const bool selected = FMouseActions->DisjunctRowSelect() ? RowSelect(persistent ? RealRowIndex(r) : r)
                                                                 : RowSelect(r);
        if (!selected)
            RemoveRowsInternal(r, 1);
    }
    // In persistent mode the remaining normal rows are marked again; otherwise all the flags are
    // dropped.
    if (persistent)
        SelectRows(FixedRows(), RowCount() - FixedRows() - FFixedFooters);
    else
        ClearRowSelect();
    EndUpdate();
}

void TLoomStringGrid::RemoveSelectedCols()
{
    if (FMouseActions->DisjunctColSelect()) {
        for (int c = ColCount() - 1; c >= FixedCols(); --c) {
            if (!ColSelect(c))
                continue;
            // RemoveCols does not touch the column flags, so the entry is taken out here to keep
            // the others in step. ColSelect has just grown the list to this column, so the entry
            // exists.
            FColSelect->Delete(c);
            RemoveCols(RealColIndex(c), 1);
        }
    } else {
        const TGridRect s = Selection();
        const int left = std::min(s.Left, s.Right);
        const int right = std::max(s.Left, s.Right);
        // Right to left, so that the columns still to be removed keep their positions.
        for (int c = right; c >= left; --c)
            RemoveCols(RealColIndex(c), 1);
    }
}

void TLoomStringGrid::RemoveUnSelectedCols()
{
    if (FMouseActions->DisjunctColSelect()) {
        for (int c = ColCount() - 1; c >= FixedCols(); --c) {
            if (ColSelect(c))
                continue;
            if (c < FColSelect->Count())
                FColSelect->Delete(c);
            RemoveCols(RealColIndex(c), 1);
        }
    } else {
        const TGridRect s = Selection();
        const int left = std::min(s.Left, s.Right);
        const int right = std::max(s.Left, s.Right);
        // The columns right of the selection go first and those left of it after, so left and
        // right stay valid. With columns 0 to 9, one of them fixed, and 4 to 6 selected, 9, 8, 7
        // and then 3, 2, 1 are removed.
        for (int c = ColCount() - 1; c > right; --c)
            RemoveCols(RealColIndex(c), 1);
        for (int c = left - 1; c >= FixedCols(); --c)
            RemoveCols(RealColIndex(c), 1);
    }
    ClearColSelect();
}

void TLoomStringGrid::HideSelectedRows()
{
    BeginUpdate();
    const bool persistent = FMouseActions->RowSelectPersistent();
    // Bottom up, because hiding a row moves the shown rows below it up by one.
    for (int r = RowCount() - 1; r >= FixedRows(); --r) {
        if (RowSelect(persistent ? RealRowIndex(r) : r)) {
            // HideRows is given a real index, while the loop counts shown rows.
            const int real = RealRowIndex(r);
            HideRows(real, real);
        }
    }
    EndUpdate();
}

void TLoomStringGrid::HideUnSelectedRows()
{
    BeginUpdate();
    const bool persistent = FMouseActions->RowSelectPersistent();
    int r = FixedRows();
    // Walks downwards without advancing after a hidden row, as the next one takes its place. At
    // least one normal row stays shown, even if none is selected.
    while (r < RowCount() && RowCount() > FixedRows() + 1) {
        if (RowSelect(persistent ? RealRowIndex(r) : r)) {
            ++r;
            continue;
        }
        const int real = RealRowIndex(r);
        const int before = RowCount();
        HideRows(real, real);
        if (RowCount() == before)
            ++r; // could not hide; do not spin
    }
    EndUpdate();
}

// ---- merging and splitting ----------------------------------------------------------------

void TLoomStringGrid::MergeColumnCells(int ColIndex, bool MainMerge)
{
    if (ColIndex < 0 || ColIndex >= TotalColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    // With MainMerge equal neighbours are enough; without it a run also ends where the merged
    // areas beside the column do.
    MergeEqualRuns(true, ColIndex, MainMerge);
}

void TLoomStringGrid::MergeRowCells(int RowIndex, bool MainMerge)
{
    if (RowIndex < 0 || RowIndex >= RowCount())
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    MergeEqualRuns(false, RowIndex, MainMerge);
}

// Walks along one column or row and merges each run of equal neighbouring texts into one cell.
// Empty texts are equal too, so a run of empty cells is merged as well.
void TLoomStringGrid::MergeEqualRuns(bool AlongColumn, int Index, bool MainMerge)
{
    // The normal cells of the line: below the fixed rows and above the
    // footer rows, or right of the fixed columns and left of the fixed right ones.
    const int first = AlongColumn ? FixedRows() : FixedCols();
    const int last = AlongColumn ? RowCount() - FFixedFooters - 1 : ColCount() - FFixedRightCols - 1;
    if (last <= first)
        return;
    auto text = [&](int i) { return AlongColumn ? GridCells(Index, i) : GridCells(i, Index); };
    // A sub-merge follows the merged areas beside the line.
    auto sameAreas = [&](int i) { return AlongColumn ? RowSpanIdentical(i - 1, i) : ColSpanIdentical(i - 1, i); };
    auto merge = [&](int from, int count) {
        // A run of one cell needs no merging.
        if (count < 2)
            return;
        if (AlongColumn)
            MergeCells(Index, from, 1, count);
        else
            MergeCells(from, Index, count, 1);
    };
    // start is the first cell of the open run. With A A B B B in rows 1 to 5, the change at row 3
    // merges 2 cells from row 1 and opens a new run at 3.
    int start = first;
    for (int i = first + 1; i <= last; ++i) {
        if (text(i) == text(i - 1) && (MainMerge || sameAreas(i)))
            continue;
        merge(start, i - start);
        start = i;
    }
    // No change follows the last run, so it is closed here: in the same example 5 + 1 - 3 = 3
    // cells from row 3.
    merge(start, last + 1 - start);
}

void TLoomStringGrid::SplitColumnCells(int ColIndex)
{
    if (ColIndex < 0 || ColIndex >= TotalColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    for (int r = 0; r < RowCount() - FFixedFooters;) {
        if (IsMergedCell(ColIndex, r)) {
            // The area is read before the split, which dissolves it. With an area over rows 3 to 6
            // the walk goes on at row 7; taking at least r + 1 makes sure that the loop moves on.
            const TCellArea a = FullCell(ColIndex, r);
            SplitCells(ColIndex, r);
            r = std::max(r + 1, a.Bottom + 1);
        } else {
            ++r;
        }
    }
}

void TLoomStringGrid::SplitRowCells(int RowIndex)
{
    if (RowIndex < 0 || RowIndex >= RowCount())
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    // Real columns are walked here, hidden ones included, up to the fixed right columns.
    for (int c = 0; c < TotalColCount() - FFixedRightCols;) {
        if (IsMergedCell(c, RowIndex)) {
            const TCellArea a = FullCell(c, RowIndex);
            SplitCells(c, RowIndex);
            c = std::max(c + 1, a.Right + 1);
        } else {
            ++c;
        }
    }
}

void TLoomStringGrid::SplitAllColumnCells()
{
    for (int c = 0; c < ColCount(); ++c)
        SplitColumnCells(RealColIndex(c));
}

void TLoomStringGrid::MergeListedColumns()
{
    for (int i = 0; i < FMergedColumns->Count(); ++i) {
        const int c = FMergedColumns->Items(i);
        // A listed column that the grid no longer has is skipped, not an error
        // in the middle of a list change.
        if (c >= 0 && c < TotalColCount())
            MergeColumnCells(c, i == 0);
    }
}

void TLoomStringGrid::SplitAllCells()
{
    if (MergeCount() == 0)
        return;
    // Only the base cell of an area triggers the split, so each area is split once and not again
    // for its other cells.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < TotalColCount(); ++c)
            if (IsMergedCell(c, r) && IsBaseCell(c, r))
                SplitCells(c, r);
}

void TLoomStringGrid::MergeCols(int ColIndex1, int ColIndex2, const QString &Separator)
{
    const int total = TotalColCount();
    // Equal indexes are refused too, since the column that took the joined text would then be
    // removed.
    if (ColIndex1 < 0 || ColIndex1 >= total || ColIndex2 < 0 || ColIndex2 >= total || ColIndex1 == ColIndex2)
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    // Only rows below the fixed ones are joined, so the header of ColIndex1 stays. Trim takes off
    // the blank a separator leaves beside an empty text: "a" and "" joined by a blank give "a".
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetGridCells(ColIndex1, r, Trim(GridCells(ColIndex1, r) + Separator + GridCells(ColIndex2, r)));
    RemoveCols(ColIndex2, 1);
}

// ---- swapping -----------------------------------------------------------------------------

void TLoomStringGrid::SwapColumns(int ACol1, int ACol2)
{
    const int total = TotalColCount();
    if (ACol1 < 0 || ACol1 >= total || ACol2 < 0 || ACol2 >= total)
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    if (ACol1 == ACol2)
        return;
    // Both indexes are real columns, and the swap runs over all shown rows, header and footers
    // included.
    for (int r = 0; r < RowCount(); ++r)
        SwapGridCells(ACol1, r, ACol2, r);
    // Widths belong to display positions, so they are exchanged only if both columns are shown.
    if (!IsHiddenColumn(ACol1) && !IsHiddenColumn(ACol2)) {
        const int d1 = DisplColIndex(ACol1);
        const int d2 = DisplColIndex(ACol2);
        const int w = ColWidths(d1);
        SetColWidths(d1, ColWidths(d2));
        SetColWidths(d2, w);
    }
    // The sort column follows its content, so that the grid remains sorted by the same data.
    if (FSortSettings->Column() == ACol1)
        FSortSettings->SetColumn(ACol2);
    else if (FSortSettings->Column() == ACol2)
        FSortSettings->SetColumn(ACol1);
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *item = FControlList->Control(i);
        // The second test must be an alternative to the first; a control just moved to ACol2 would
        // otherwise be moved straight back.
        if (item->FX == ACol1)
            item->FX = ACol2;
        else if (item->FX == ACol2)
            item->FX = ACol1;
    }
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
    Invalidate();
}

// Takes shown rows and exchanges their cells, hidden columns included, together with heights and
// cell controls.
void TLoomStringGrid::SwapRows(int ARow1, int ARow2)
{
    if (ARow1 < 0 || ARow1 >= RowCount() || ARow2 < 0 || ARow2 >= RowCount())
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    if (ARow1 == ARow2)
        return;
    for (int c = 0; c < TotalColCount(); ++c)
        SwapGridCells(c, ARow1, c, ARow2);
    const int h = RowHeights(ARow1);
    SetRowHeights(ARow1, RowHeights(ARow2));
    SetRowHeights(ARow2, h);
    // Controls store real row indexes, so both shown rows are translated before the comparison.
    const int r1 = RealRowIndex(ARow1);
    const int r2 = RealRowIndex(ARow2);
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *item = FControlList->Control(i);
        if (item->FY == r1)
            item->FY = r2;
        else if (item->FY == r2)
            item->FY = r1;
    }
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
    Invalidate();
}

// ---- column order and lookups -------------------------------------------------------------

int TLoomStringGrid::ColumnAtPosition(int APos)
{
    // The order is built at the first request. If it is still empty afterwards, position and
    // column are taken as the same, without a range check.
    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    if (FColumnOrder->Count() == 0)
        return APos;
    if (APos < 0 || APos >= FColumnOrder->Count())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    int c = FColumnOrder->Items(APos);
    // The order is counted without the group column, so columns from that place on are one further
    // right. With FGroupColumn 2, an entry of 2 gives 3 and an entry of 1 stays 1.
    if (FGroupColumn != -1 && c >= FGroupColumn)
        ++c;
    return c;
}

// Compares with row 0, exactly and with case, over hidden columns too. The first match wins; -1
// means that no header is equal.
int TLoomStringGrid::ColumnByHeader(const QString &AValue) const
{
    for (int c = 0; c < TotalColCount(); ++c)
        if (GridCells(c, 0) == AValue)
            return c;
    return -1;
}

// The whole cell text must equal SubStr; a part of it is not enough. The search goes row by row
// from the top left, and ACol and ARow are left unchanged when nothing is found.
bool TLoomStringGrid::IsCell(const QString &SubStr, int &ACol, int &ARow) const
{
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            if (GridCells(c, r) == SubStr) {
                ACol = c;
                ARow = r;
                return true;
            }
        }
    }
    return false;
}

bool TLoomStringGrid::IsWideCell(int ACol, int ARow) const
{
    // In a merged area the text belongs to the base cell, so that cell is asked.
    const TPoint b = BaseCell(ACol, ARow);
    return CellWideForm(b.X, b.Y);
}

// Both corners are checked before the selection is touched, so a bad index throws and leaves the
// old selection standing.
void TLoomStringGrid::SelectCells(int FromCol, int FromRow, int ToCol, int ToRow)
{
    if (FromCol < 0 || ToCol < 0 || FromCol >= ColCount() || ToCol >= ColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    if (FromRow < 0 || ToRow < 0 || FromRow >= RowCount() || ToRow >= RowCount())
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    SetSelection(GridRect(FromCol, FromRow, ToCol, ToRow));
}

// Builds the selection as text: cells parted by tabs and rows by line breaks, with none after the
// last row. Without a selected row the result is empty.
QString TLoomStringGrid::SelectedText()
{
    const TGridRect s = Selection();
    int left = std::min(s.Left, s.Right);
    int right = std::max(s.Left, s.Right);
    int top = std::min(s.Top, s.Bottom);
    int bottom = std::max(s.Top, s.Bottom);
    // In this case the text covers all the shown columns from 0, so the fixed ones are included.
    if (Options().Contains(goRowSelect) && FDragDropSettings->OleEntireRows()) {
        left = 0;
        right = ColCount() - 1;
    }
    const bool disjunct = FMouseActions->DisjunctRowSelect();
    const bool persistent = FMouseActions->RowSelectPersistent();
    // Flags can be set anywhere, so all rows below the fixed ones are walked and the unmarked ones
    // skipped in the loop.
    if (disjunct) {
        top = FixedRows();
        bottom = RowCount() - 1;
    }
    const bool excel = FExcelClipboardFormat;
    QStringList rows;
    for (int r = top; r <= bottom; ++r) {
        if (disjunct && !RowSelect(persistent ? RealRowIndex(r) : r))
            continue;
        QString line;
        for (int c = left; c <= right; ++c) {
            if (c > left)
                line += u'\t';
            QString text = Cells(RealColIndex(c), r);
            // A line break inside a cell would look like the end of a row, so such a text is put
            // in quotes and its own quotes are doubled: a"b followed by a second line c starts as
            // "a""b and ends as c". Texts of one line stay unquoted.
            if (excel && gridtext::CountLines(text, true) > 1)
                text = QStringLiteral("\"") + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
            line += text;
        }
        rows.append(line);
    }
    return rows.join(QStringLiteral("\r\n"));
}
