// Hidden columns and rows and the mappings between real and display indexes.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/control_list.h"

#include "platform/ui/control.h"

#include <algorithm>
#include <set>
#include <utility>

// ---- columns -------------------------------------------------------------------------------

bool TLoomStringGrid::IsHiddenColumn(int Colindex) const
{
    if (Colindex < 0 || Colindex >= HideableColumns)
        return false;
    return !FVisibleCol[std::size_t(Colindex)];
}

int TLoomStringGrid::TotalColCount() const { return ColCount() + FNumHidden; }

int TLoomStringGrid::DisplColIndex(int ACol) const
{
    if (ACol >= HideableColumns || FNumHidden == 0 || ACol <= 0)
        return ACol;
    int hidden = 0;
    for (int c = 0; c < ACol; ++c)
        if (!FVisibleCol[std::size_t(c)])
            ++hidden;
    return ACol - hidden;
}

int TLoomStringGrid::RealColIndex(int ACol) const
{
    if (ACol >= HideableColumns || FNumHidden == 0)
        return ACol;
    // A display column beyond the last shown one has no real column below 512;
    // answering 0 there would send writes to column 0, so such an index maps
    // past the hideable range instead, where it is left as it is.
    if (ACol < 0)
        return ACol;
    int visible = 0;
    for (int j = 0; j < HideableColumns; ++j) {
        if (!FVisibleCol[std::size_t(j)])
            continue;
        if (visible == ACol)
            return j;
        ++visible;
    }
    return ACol + FNumHidden;
}

void TLoomStringGrid::HideColumns(int FromCol, int ToCol)
{
    HideInplaceEdit();
    for (int c = std::max(FromCol, 0); c <= ToCol; ++c) {
        // Only the hideable range has flags; a column beyond it never hides.
        if (c >= HideableColumns)
            break;
        if (!FVisibleCol[std::size_t(c)] || c >= TotalColCount() || ColCount() < 2)
            continue;
        const int d = DisplColIndex(c);
        FAllColWidths[std::size_t(c)] = std::int16_t(ColWidths(d));
        for (int i = d; i <= ColCount() - 2; ++i)
            SetColWidths(i, ColWidths(i + 1));
        ++FNumHidden;
        FVisibleCol[std::size_t(c)] = false;
        if (Col() == ColCount() - 1 && Col() > 0)
            TBaseGrid::SetCol(Col() - 1);
        SetColCount(ColCount() - 1);
    }
    Invalidate();
}

void TLoomStringGrid::UnHideColumns(int FromCol, int ToCol)
{
    HideInplaceEdit();
    for (int c = std::max(FromCol, 0); c <= ToCol && c < HideableColumns; ++c) {
        if (FVisibleCol[std::size_t(c)])
            continue;
        --FNumHidden;
        FVisibleCol[std::size_t(c)] = true;
        SetColCount(ColCount() + 1);
        for (int i = ColCount() - 1; i >= DisplColIndex(c + 1) && i > 0; --i)
            SetColWidths(i, ColWidths(i - 1));
        SetColWidths(DisplColIndex(c), FAllColWidths[std::size_t(c)]);
    }
    Invalidate();
}

void TLoomStringGrid::UnHideColumnsAll()
{
    if (FNumHidden > 0)
        UnHideColumns(0, std::min(TotalColCount(), HideableColumns - 1));
}

// ---- row copies ----------------------------------------------------------------------------

std::unique_ptr<TStringList> TLoomStringGrid::CopyRow(int ADisplRow) const
{
    auto items = std::make_unique<TStringList>();
    const int n = ColCount(); // widened by the caller to every real column
    items->SetCapacity(n);
    for (int c = 0; c < n; ++c)
        items->AddObject(GridCells(c, ADisplRow), GridObjects(c, ADisplRow));
    return items;
}

void TLoomStringGrid::KeepRowAsList(TGridItem &Entry, int ADisplRow) const
{
    Entry.SetItems(CopyRow(ADisplRow));
    for (int c = 0; c < ColCount(); ++c)
        if (CellWideForm(c, ADisplRow))
            Entry.SetWideForm(c, true);
}

void TLoomStringGrid::PasteRow(int ADisplRow, const TGridItem &Entry)
{
    const TStringList &items = *Entry.Items();
    for (int c = 0; c < items.Count(); ++c) {
        SetGridCellsInForm(c, ADisplRow, items.Get(c), Entry.WideForm(c));
        SetGridObjects(c, ADisplRow, items.GetObject(c));
    }
}

void TLoomStringGrid::KeepHiddenRow(TGridItem &Entry, int ADisplRow)
{
    // ColCount is widened by the caller to every real column.
    Entry.SetRecord(StoreTakeRow(ADisplRow), ColCount());
}

void TLoomStringGrid::RestoreHiddenRow(int ADisplRow, TGridItem &Entry)
{
    TGridCellStore::TRowRecord record;
    if (Entry.TakeRecord(record))
        StorePutRow(ADisplRow, std::move(record));
    else
        PasteRow(ADisplRow, Entry);
}

void TLoomStringGrid::MoveRowData(int FromRow, int ToRow)
{
    const int n = std::max(ColCount(), TotalColCount());
    for (int c = 0; c < n; ++c) {
        SetGridCellsInForm(c, ToRow, GridCells(c, FromRow), CellWideForm(c, FromRow));
        SetGridObjects(c, ToRow, GridObjects(c, FromRow));
    }
    SetRowHeights(ToRow, RowHeights(FromRow));
}

void TLoomStringGrid::ClearRowData(int ARow)
{
    const int n = std::max(ColCount(), TotalColCount());
    for (int c = 0; c < n; ++c) {
        SetGridCells(c, ARow, QString());
        SetGridObjects(c, ARow, nullptr);
    }
}

// Row removal and insertion as hiding and showing need them: whole rows (every
// real column) move as store records, objects are never freed, heights
// travel with the rows. The hidden-row store is the caller's.
void TLoomStringGrid::RemoveRowsInternal(int ARow, int Count, bool RemoveControls)
{
    if (ARow < 0 || ARow >= RowCount() || Count <= 0)
        return;
    const int oldRow = Row();
    const int oldTop = TopRow();
    DeleteGridRows(ARow, Count, false);
    if (RowCount() > FixedRows()) {
        if (oldRow < RowCount() && oldRow >= FixedRows())
            TBaseGrid::SetRow(oldRow);
        if (oldTop < RowCount() && oldTop >= FixedRows())
            TBaseGrid::SetTopRow(oldTop);
    } else {
        HideSelection();
    }
    (void)RemoveControls;
}

void TLoomStringGrid::InsertRowsInternal(int ARow, int Count, bool)
{
    if (Count <= 0 || Count > (1 << 24) - RowCount())
        return;
    const int oldCount = RowCount();
    ARow = std::clamp(ARow, 0, oldCount);
    SetPlatformRowCount(oldCount + Count);
    SetNormalRowCount(RowCount());
    StoreInsertRows(ARow, Count, oldCount + Count);
    ShiftRowHeights(ARow, Count, oldCount + Count, true);
    auto shift = [&](TIntList &list) {
        if (ARow > list.Count())
            return;
        for (int i = 0; i < Count; ++i)
            list.Insert(ARow, 0);
    };
    shift(*FModifiedRows);
    shift(*FEnabledRows);
}

void TLoomStringGrid::RemoveRowsEx(int RowIndex, int RCount) { RemoveRowsInternal(RowIndex, RCount, false); }

// ---- rows ---------------------------------------------------------------------------------

bool TLoomStringGrid::IsHiddenRow(int Rowindex) const
{
    bool hidden = false;
    ForEachHiddenIdx([&](int idx) { hidden = hidden || idx == Rowindex; });
    return hidden;
}

int TLoomStringGrid::DisplRowIndex(int ARow) const
{
    if (NumHiddenRows() == 0)
        return ARow;
    int below = 0;
    ForEachHiddenIdx([&](int idx) { below += idx < ARow ? 1 : 0; });
    return ARow - below;
}

int TLoomStringGrid::RealRowIndex(int ARow) const
{
    if (ARow < 0)
        return -1;
    if (NumHiddenRows() == 0)
        return ARow;
    std::set<int> hidden;
    ForEachHiddenIdx([&](int idx) { hidden.insert(idx); });
    int count = 0;
    for (int r = 0;; ++r) {
        if (!hidden.count(r))
            ++count;
        if (count > ARow)
            return r;
    }
}

void TLoomStringGrid::EntriesFromLevels() const
{
    // Oldest level first: the entries come out in the order the rows were
    // hidden, as if each had been an entry all along.
    std::vector<THiddenLevel> levels = std::exchange(FHiddenLevels, {});
    FLevelRows = 0;
    for (THiddenLevel &l : levels) {
        for (int k = 0; k < l.Rows.Count(); ++k) {
            auto *entry = static_cast<TGridItem *>(FHiddenEntries.Add());
            const int idx = l.Rows.Place(k);
            entry->SetRecord(const_cast<TLoomStringGrid *>(this)->StoreTakeBlockRow(l.Rows, k), l.Width);
            entry->SetIdx(idx);
            entry->SetHeight(l.HeightAt(k));
            entry->SetLevel(l.Level);
        }
    }
}

void TLoomStringGrid::HideRows(int FromRow, int ToRow)
{
    if (ToRow < FromRow)
        return;
    int p = 0;
    std::set<int> already;
    for (int i = 0; i < HiddenEntries().Count(); ++i) {
        const int idx = GridItemAt(HiddenEntries(), i)->Idx();
        if (idx < FromRow)
            ++p;
        if (idx >= FromRow && idx <= ToRow)
            already.insert(idx);
    }
    const int k = int(already.size());
    if (k == ToRow - FromRow + 1)
        return;
    const int D = FromRow - p;
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    int pos = p;
    int displ = D;
    for (int r = FromRow; r <= ToRow; ++r) {
        if (already.count(r)) {
            ++pos; // keep the store ascending: step over the entry already there
            continue;
        }
        if (displ >= RowCount())
            break;
        auto *entry = static_cast<TGridItem *>(HiddenEntries().Insert(pos));
        KeepRowAsList(*entry, displ);
        entry->SetIdx(r);
        entry->SetHeight(RowHeights(displ));
        ++pos;
        ++displ;
    }
    if (TControl *control = CellControls(1, D))
        control->Hide();
    const int leaving = displ - D;
    // The rows leave the grid; their objects now live in the store entries.
    for (int r = D; r < D + leaving; ++r)
        for (int c = 0; c < ColCount(); ++c)
            SetGridObjects(c, r, nullptr);
    SetPlatformColCount(wide);
    RemoveRowsInternal(D, leaving, false);
    CellControlsUpdate(false);
}

void TLoomStringGrid::HideRowsEx(int FromRow, int ToRow)
{
    if (IsHiddenRow(FromRow) || ToRow < FromRow)
        return;
    const int D = DisplRowIndex(FromRow);
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    int taken = 0;
    for (int r = FromRow; r <= ToRow && D + taken < RowCount(); ++r, ++taken) {
        auto *entry = static_cast<TGridItem *>(HiddenEntries().Add());
        KeepRowAsList(*entry, D + taken);
        entry->SetIdx(r);
        // No height is kept for these rows; they come back at the default height.
        entry->SetHeight(DefaultRowHeight());
        for (int c = 0; c < ColCount(); ++c)
            SetGridObjects(c, D + taken, nullptr);
    }
    SetPlatformColCount(wide);
    RemoveRowsEx(D, taken);
    CellControlsUpdate(false);
}

void TLoomStringGrid::UnHideRow(int Rowindex) { UnHideRows(Rowindex, Rowindex); }

void TLoomStringGrid::UnHideRows(int FromRow, int ToRow)
{
    if (!IsHiddenRow(FromRow))
        return;
    const bool modified = FShowModified->Enabled();
    FShowModified->SetEnabled(false);
    for (int r = FromRow; r <= ToRow; ++r) {
        int index = -1;
        int below = 0;
        for (int i = 0; i < HiddenEntries().Count(); ++i) {
            const int idx = GridItemAt(HiddenEntries(), i)->Idx();
            if (idx == r)
                index = i;
            else if (idx < r)
                ++below;
        }
        if (index < 0)
            continue;
        TGridItem *entry = GridItemAt(HiddenEntries(), index);
        const int D = r - below;
        InsertRowsInternal(D, 1, false);
        const int wide = ColCount();
        SetPlatformColCount(wide + FNumHidden);
        PasteRow(D, *entry);
        SetPlatformColCount(wide);
        SetRowHeights(D, entry->Height());
        delete entry;
    }
    if (FControlList) {
        for (int i = 0; i < FControlList->Count(); ++i) {
            TControlItem *item = FControlList->Control(i);
            if (item->FY >= FromRow && item->FY <= ToRow && item->FObject)
                item->FObject->Show();
        }
    }
    FShowModified->SetEnabled(modified);
    CellControlsUpdate(false);
}

void TLoomStringGrid::UnHideRowsAll()
{
    while (HiddenEntries().Count() > 0) {
        const int first = GridItemAt(HiddenEntries(), 0)->Idx();
        int last = first;
        for (int i = 1; i < HiddenEntries().Count(); ++i) {
            const int idx = GridItemAt(HiddenEntries(), i)->Idx();
            if (idx != last + 1)
                break;
            last = idx;
        }
        const int before = HiddenEntries().Count();
        UnHideRows(first, last);
        if (HiddenEntries().Count() == before)
            break; // nothing could be shown; do not spin
    }
}

void TLoomStringGrid::HideRowList(const TIntList &RowList)
{
    std::vector<char> listed(static_cast<std::size_t>(RowCount()), 0);
    int listedCount = 0;
    bool ascending = true;
    int last = -1;
    for (int i = 0; i < RowList.Count(); ++i) {
        const int r = RowList[i];
        if (r < 0 || r >= RowCount() || listed[std::size_t(r)])
            continue;
        listed[std::size_t(r)] = 1;
        ++listedCount;
        ascending = ascending && r > last;
        last = r;
    }
    if (ascending) {
        HideListedRows(listed, listedCount);
        return;
    }
    // Rows listed out of order keep the order of the list in the store.
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    // List levels count from 1, so that they never meet the level 0 of rows
    // hidden one by one.
    const int level = ++FFilterLevel;
    TCollection &entries = HiddenEntries();
    for (int i = 0; i < RowList.Count(); ++i) {
        const int r = RowList[i];
        if (r < 0 || r >= RowCount() || listed[std::size_t(r)] != 1)
            continue;
        listed[std::size_t(r)] = 2;
        auto *entry = static_cast<TGridItem *>(entries.Add());
        KeepHiddenRow(*entry, r);
        entry->SetIdx(r);
        entry->SetHeight(RowHeights(r));
        entry->SetLevel(level);
    }
    // The rows that stay close up as whole store records (swapped, not
    // copied: the places they leave held listed rows, already taken out).
    // A row's height is read before its place is written: rows only move up.
    int target = 0;
    for (int r = 0; r < RowCount(); ++r) {
        if (listed[std::size_t(r)])
            continue;
        if (target != r) {
            StoreSwapRows(r, target);
            SetRowHeights(target, RowHeights(r));
        }
        ++target;
    }
    for (int r = target; r < RowCount(); ++r)
        StoreClearRow(r);
    SetPlatformColCount(wide);
    SetRowCount(std::max(RowCount() - listedCount, 1));
    CellControlsUpdate(false);
}

void TLoomStringGrid::HideListedRows(std::vector<char> &Listed, int ListedCount)
{
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    if (Listed.size() != static_cast<std::size_t>(RowCount())) {
        // The row count changed since the rows were marked.
        Listed.resize(static_cast<std::size_t>(RowCount()), 0);
        ListedCount = int(std::count(Listed.begin(), Listed.end(), char(1)));
    }
    const int level = ++FFilterLevel;
    if (ListedCount > 0) {
        // One block for the level: the rows leave the cell store together
        // (whole records, nothing copied) and the rows that stay close up.
        THiddenLevel hidden;
        hidden.Level = level;
        hidden.Width = ColCount();
        hidden.Span = RowCount();
        hidden.Height = -1;
        for (int r = 0; r < RowCount(); ++r) {
            if (!Listed[std::size_t(r)])
                continue;
            const int h = RowHeights(r);
            if (hidden.Height < 0)
                hidden.Height = h;
            if (h != hidden.Height && hidden.Heights.empty()) {
                // Rows of different heights: each keeps its own.
                hidden.Heights.reserve(std::size_t(ListedCount));
                for (int q = 0; q < r; ++q)
                    if (Listed[std::size_t(q)])
                        hidden.Heights.push_back(hidden.Height);
            }
            if (!hidden.Heights.empty())
                hidden.Heights.push_back(h);
        }
        hidden.Rows = StoreTakeRows(Listed, RowCount());
        // A row's height is read before its place is written: rows only move up.
        int target = 0;
        for (int r = 0; r < RowCount(); ++r) {
            if (Listed[std::size_t(r)])
                continue;
            if (target != r)
                SetRowHeights(target, RowHeights(r));
            ++target;
        }
        FLevelRows += hidden.Rows.Count();
        FHiddenLevels.push_back(std::move(hidden));
    }
    SetPlatformColCount(wide);
    SetRowCount(std::max(RowCount() - ListedCount, 1));
    CellControlsUpdate(false);
}

void TLoomStringGrid::UnHideRowList()
{
    if (FFilterLevel <= 0)
        return;
    const int level = FFilterLevel;
    // The level is still one block when it is the newest block and no entry
    // belongs to it.
    bool block = !FHiddenLevels.empty() && FHiddenLevels.back().Level == level;
    for (int i = 0; block && i < FHiddenEntries.Count(); ++i)
        block = GridItemAt(FHiddenEntries, i)->Level() != level;
    // Otherwise the level's rows are entries; blocks of other levels stay
    // blocks (a level that hid no row has neither).
    bool blocksOfLevel = false;
    for (const THiddenLevel &l : FHiddenLevels)
        blocksOfLevel = blocksOfLevel || l.Level == level;
    int n = 0;
    if (block) {
        n = FHiddenLevels.back().Rows.Count();
    } else {
        const TCollection &entries = blocksOfLevel ? HiddenEntries() : FHiddenEntries;
        for (int i = 0; i < entries.Count(); ++i)
            if (GridItemAt(entries, i)->Level() == level)
                ++n;
    }
    const int f = FFloatingFooter->Visible() ? 2 : 1;
    int s = RowCount() - f;
    if (Row() >= RowCount())
        FocusCell(FixedCols(), FixedRows());
    SetRowCount(RowCount() + n);
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    if (block && !FHiddenLevels.empty() && FHiddenLevels.back().Level == level) {
        THiddenLevel hidden = std::move(FHiddenLevels.back());
        FHiddenLevels.pop_back();
        FLevelRows -= n;
        // The rows that stayed and the level's rows take back the places
        // they had, from the bottom up: every place is written once.
        const bool whole = f == 1 && RowCount() == hidden.Span && StoreReturnRows(hidden.Rows, RowCount());
        int e = n - 1;
        for (int t = RowCount() - f; t >= 0; --t) {
            if (e >= 0 && hidden.Rows.Place(e) == t) {
                if (!whole)
                    StorePutRow(t, StoreTakeBlockRow(hidden.Rows, e));
                SetRowHeights(t, hidden.HeightAt(e));
                --e;
            } else if (t > s && s >= 0) {
                if (!whole)
                    StoreSwapRows(s, t);
                SetRowHeights(t, RowHeights(s));
                --s;
            }
        }
    } else {
        TCollection &entries = FHiddenEntries;
        int e = entries.Count() - 1;
        for (int t = RowCount() - f; t >= 0; --t) {
            while (e >= 0 && GridItemAt(entries, e)->Level() != level)
                --e;
            if (e >= 0 && GridItemAt(entries, e)->Idx() == t) {
                RestoreHiddenRow(t, *GridItemAt(entries, e));
                SetRowHeights(t, GridItemAt(entries, e)->Height());
                --e;
            } else if (t > s && s >= 0) {
                // Whole records change place; what comes to s is overwritten later.
                StoreSwapRows(s, t);
                SetRowHeights(t, RowHeights(s));
                --s;
            }
        }
        // Only the entries of the level just shown leave the store: rows hidden
        // by other means (HideRows, lower levels) keep theirs.
        for (int i = entries.Count() - 1; i >= 0; --i)
            if (GridItemAt(entries, i)->Level() == level)
                delete GridItemAt(entries, i);
    }
    SetPlatformColCount(wide);
    CellControlsUpdate(false);
}

// ---- current row, top row, selection ---------------------------------------------------------

void TLoomStringGrid::SetRow(int Value)
{
    if (Col() < 0 || Col() > ColCount() - 1)
        MoveColRow(FixedCols(), Value, true, true);
    TBaseGrid::SetRow(Value);
    // A move the cell-change gate did not see (no parent window, a forced
    // selection) is reported here.
    ReportRowUpdate(Row());
    if (FMouseActions->DisjunctRowSelect())
        SelectionToRowSelect(false);
    SyncRow(Value);
    if (Row() == RowCount() - 1 && FSearchFooter->Visible())
        KeepRowsAboveSearchFooter();
}

void TLoomStringGrid::ReportRowUpdate(int ARow)
{
    // Rows set while loading are not news to the application; the first
    // move after loading reports the row last reported.
    if (Loading() || ARow == FLastReportedRow || !OnRowUpdate)
        return;
    const int old = FLastReportedRow;
    FLastReportedRow = ARow;
    OnRowUpdate(this, old, ARow);
}

void TLoomStringGrid::SyncRow(int)
{
    SyncSelection();
}

void TLoomStringGrid::SetTopRow(int Value)
{
    if (Value < FixedRows() || Value > RowCount() - 1)
        return;
    TBaseGrid::SetTopRow(Value);
}

void TLoomStringGrid::HideSelection()
{
    FOldSelection = Selection();
    // The selection goes just outside the grid; the platform grid refuses
    // cells outside it, so the anchor and current cell stay, and only the
    // flag tells the painter not to show it.
    FSelHidden = true;
}

void TLoomStringGrid::UnHideSelection()
{
    FSelHidden = false;
    if (FOldSelection.Top < RowCount() && FOldSelection.Left < ColCount() && FOldSelection.Bottom < RowCount()
        && FOldSelection.Right < ColCount()) {
        SetSelection(FOldSelection);
        return;
    }
    const int top = FFixedRowAlways && FixedRows() >= RowCount() ? 0 : std::min(FixedRows(), RowCount() - 1);
    const int left = FFixedColAlways && FixedCols() >= ColCount() ? 0 : std::min(FixedCols(), ColCount() - 1);
    SetSelection(GridRect(left, top, left, top));
}
