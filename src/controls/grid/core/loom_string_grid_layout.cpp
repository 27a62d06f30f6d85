// Dimensions, fixed areas and header lists; row and column selection, row
// flags and repainting.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/grid_text.h"

#include <QAbstractScrollArea>
#include <algorithm>

// ---- counts --------------------------------------------------------------------------------

void TLoomStringGrid::SetRowCount(int Value)
{
    // The old count is kept because the rest depends on it: whether the grid had nothing but fixed
    // rows, and where the footer row stood.
    const int old = RowCount();
    if (old == FixedRows() && FFixedRowAlways && FSelHidden)
        UnHideSelection();
    // The fixed rows are applied again after each change of the count, because the platform may
    // have lowered them while there were few rows. FFixedRowsMin holds the wanted number.
    SetPlatformRowCount(Value);
    if (FFixedRowsMin < RowCount() && FFixedRowAlways)
        SetFixedRows(FFixedRowsMin);
    // A high-water mark: here it only rises. DeleteGridRows lowers it when rows are really
    // removed.
    FMaxRowCount = std::max(FMaxRowCount, Value);
    SetNormalRowCount(Value);
    UpdateFooter();
    UpdateScrollBarAlways(false);
    if (FFloatingFooter->Visible() && Value != old && old > 0) {
        // The footer row follows the end of the grid.
        const int wide = ColCount();
        // The hidden columns are added to the platform count for the move and taken off again
        // below. The platform setter is used, not SetColCount, so that FMaxColCount and the fixed
        // columns stay untouched.
        SetPlatformColCount(wide + FNumHidden);
        // The row the footer lands on may still hold cell records: those of a
        // row hidden by an earlier, lower count when the grid grows, those of
        // the last data row when it shrinks. They go with the row; the row the
        // footer left keeps no second reference to the footer's records.
        FreeCellPropsRect(0, Value - 1, wide + FNumHidden - 1, Value - 1);
        // With a count going from 10 to 12, the footer moves from row 9 to row 11 and row 9 is
        // emptied.
        MoveRowData(old - 1, Value - 1);
        ClearRowData(old - 1);
        SetPlatformColCount(wide);
        CalcFooter(-1);
    }
}

// Works as SetRowCount does for the count, the fixed part and the high-water mark, but has no
// footer to move.
void TLoomStringGrid::SetColCount(int Value)
{
    SetPlatformColCount(Value);
    if (FFixedColsMin < ColCount() && FFixedColAlways)
        SetFixedCols(FFixedColsMin);
    FMaxColCount = std::max(FMaxColCount, Value);
    UpdateFooter();
    UpdateScrollBarAlways(false);
}

// A platform value of 0 is reported as 1 under FFixedRowAlways, so loops that start at FixedRows()
// leave row 0 alone even while the platform has no fixed row. Other values pass through.
int TLoomStringGrid::FixedRows() const
{
    const int v = TBaseGrid::FixedRows();
    return v == 0 && FFixedRowAlways ? 1 : v;
}

int TLoomStringGrid::FixedCols() const
{
    const int v = TBaseGrid::FixedCols();
    return v == 0 && FFixedColAlways ? 1 : v;
}

// The platform gets a number that leaves at least one normal row, while FFixedRowsMin keeps the
// number asked for. With 2 rows and Value 3 under FFixedRowAlways, the platform gets 1 and the
// minimum stays 3; once SetRowCount raises the grid to 10 rows, 3 is applied.
void TLoomStringGrid::SetFixedRows(int Value)
{
    int v = Value;
    if (v >= RowCount() && FFixedRowAlways)
        v = RowCount() - 1;
    TBaseGrid::SetFixedRows(v);
    if (!Loading())
        FFixedRowsMin = Value;
}

// The column twin of SetFixedRows: clamped for the platform, remembered unclamped, and not
// remembered while loading.
void TLoomStringGrid::SetFixedCols(int Value)
{
    int v = Value;
    if (v >= ColCount() && FFixedColAlways)
        v = ColCount() - 1;
    TBaseGrid::SetFixedCols(v);
    if (!Loading())
        FFixedColsMin = Value;
}

void TLoomStringGrid::SetCol(int Value)
{
    TBaseGrid::SetCol(Value);
    SyncSelection();
}

void TLoomStringGrid::SetFixedFooters(int Value)
{
    FFixedFooters = Value;
    Invalidate();
}

void TLoomStringGrid::SetFixedRightCols(int Value)
{
    FFixedRightCols = Value;
    Invalidate();
}

void TLoomStringGrid::SetDefaultRowHeight(int Value)
{
    TBaseGrid::SetDefaultRowHeight(Value);
    // Only in design mode does the fixed row height follow the default; at run time a height set
    // through SetFixedRowHeight is kept.
    if (Designing())
        FFixedRowHeight = Value;
    // The footer row is a row of the grid: it keeps the rows' height.
    FFloatingFooter->SetHeight(Value);
}

void TLoomStringGrid::SetDefaultAlignment(TAlignment Value)
{
    if (FDefaultAlignment == Value)
        return;
    FDefaultAlignment = Value;
    Invalidate();
}

void TLoomStringGrid::SetFixedColWidth(int Value)
{
    if (Loading() || Value == DefaultColWidth())
        return;
    for (int c = 0; c < FixedCols(); ++c)
        SetColWidths(c, Value);
}

void TLoomStringGrid::SetFixedRowHeight(int Value)
{
    // Stored before the loading test, so a height read while loading is kept although no row is
    // resized yet.
    FFixedRowHeight = Value;
    if (Loading())
        return;
    // A height equal to the default goes through the default's own setter instead of being written
    // row by row.
    if (Value == DefaultRowHeight()) {
        SetDefaultRowHeight(DefaultRowHeight());
        return;
    }
    // The second bound is needed because FixedRows() can report 1 whatever the row count is.
    for (int r = 0; r < FixedRows() && r < RowCount(); ++r)
        SetRowHeights(r, Value);
}

void TLoomStringGrid::SetWordWrap(bool Value)
{
    TBaseGrid::SetWordWrap(Value);
    FWordWrapEx = Value;
    // Inside an update block the repaint is left out.
    if (FUpdateCount == 0)
        Invalidate();
}

void TLoomStringGrid::SetFixedFont(const TFont &Value)
{
    FFixedFont.Assign(Value);
    Invalidate();
}

// ---- header lists ---------------------------------------------------------------------------

void TLoomStringGrid::SetColumnHeaders(const TStrings &Value)
{
    // The old texts go first because ShowColumnHeaders writes only as many cells as the list has
    // entries. When five headers are replaced by three, columns 3 and 4 would otherwise keep their
    // old text.
    if (FixedRows() > 0)
        ClearColumnHeaders();
    FColumnHeaders->Assign(&Value);
}

void TLoomStringGrid::SetRowHeaders(const TStrings &Value)
{
    if (Designing() && FixedCols() > 0)
        ClearRowHeaders();
    FRowHeaders->Assign(&Value);
}

// A null list leaves the present items as they are.
void TLoomStringGrid::SetLookupItems(const TStrings *Value)
{
    if (Value)
        FLookupItems->Assign(Value);
}

void TLoomStringGrid::ClearColumnHeaders()
{
    for (int c = 0; c < ColCount(); ++c)
        SetCells(c, 0, QString());
}

// Does nothing without a fixed row, so header texts never land in a normal row. Entries beyond the
// last column are ignored, and columns beyond the last entry keep their text.
void TLoomStringGrid::ShowColumnHeaders()
{
    if (FixedRows() <= 0)
        return;
    for (int i = 0; i < FColumnHeaders->Count() && i < TotalColCount(); ++i)
        SetCells(i, 0, gridtext::UnescapeNewLines(FColumnHeaders->Get(i)));
}

void TLoomStringGrid::ClearRowHeaders()
{
    for (int r = 0; r < RowCount(); ++r)
        SetCells(0, r, QString());
}

void TLoomStringGrid::ShowRowHeaders()
{
    if (FixedCols() <= 0)
        return;
    for (int i = 0; i < FRowHeaders->Count() && i < RowCount(); ++i)
        SetCells(0, i, gridtext::UnescapeNewLines(FRowHeaders->Get(i)));
}

void TLoomStringGrid::ColumnHeadersListChanged()
{
    ColumnHeadersChanged();
    ShowColumnHeaders();
}

QString TLoomStringGrid::Version()
{
    const unsigned v = unsigned(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// ---- row and column selection ----------------------------------------------------------------

bool TLoomStringGrid::UsesDisjunctRows() const { return FMouseActions->DisjunctRowSelect(); }

// Fills with 0, so a row or column that was not touched before reads as unselected, unmodified or
// enabled.
void TLoomStringGrid::GrowRowList(TIntList &list, int ARow) { list.GrowTo(ARow, 0); }

bool TLoomStringGrid::RowSelect(int ARow)
{
    // With persistent row selection an index outside the grid is not an error: a negative one
    // reads as unselected in disjunct mode, a high one grows the list.
    if ((ARow < 0 || ARow >= TotalRowCount()) && !FMouseActions->RowSelectPersistent())
        throw ELoomGridError(QStringLiteral("Invalid row %1 accessed").arg(ARow));
    if (UsesDisjunctRows()) {
        if (ARow < 0)
            return false;
        GrowRowList(*FRowSelect, ARow);
        return FRowSelect->Items(ARow) != 0;
    }
    // Without disjunct rows the flags play no part; the answer comes from the selection rectangle,
    // whose top and bottom may stand in either order.
    const TGridRect s = Selection();
    return ARow >= std::min(s.Top, s.Bottom) && ARow <= std::max(s.Top, s.Bottom);
}

void TLoomStringGrid::SetRowSelect(int ARow, bool Value)
{
    // An index past the end is refused here only while the grid has normal rows. Without them the
    // wider limit below applies: with one row and no flags, 1 + 1024 = 1025 is the first index
    // refused.
    if ((ARow >= TotalRowCount() && RowCount() > FixedRows()) || ARow < 0)
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    // A stray huge index on a grid without normal rows must not make a list
    // of that many flags.
    if (ARow >= std::max(TotalRowCount(), FRowSelect->Count()) + 1024)
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    // The handler is asked only when the flag would change or the list does not reach the row yet.
    // If it clears allow, nothing is altered and OnRowDisjunctSelected stays silent.
    bool allow = true;
    if ((ARow >= FRowSelect->Count() || (FRowSelect->Items(ARow) != 0) != Value) && OnRowDisjunctSelect)
        OnRowDisjunctSelect(this, ARow, Value, allow);
    if (!allow)
        return;
    GrowRowList(*FRowSelect, ARow);
    const bool was = FRowSelect->Items(ARow) != 0;
    if (Value) {
        if (!was)
            RepaintRow(ARow);
        FRowSelect->SetItems(ARow, 1);
        // FSelectedRows holds row numbers, each once. A fixed row can carry a flag but does not
        // enter this list.
        if (!FSelectedRows->HasValue(ARow) && ARow >= FixedRows())
            FSelectedRows->Add(ARow);
    } else {
        if (was)
            RepaintRow(ARow);
        FRowSelect->SetItems(ARow, 0);
        FSelectedRows->DeleteValue(ARow);
    }
    // Fires after each allowed call, even when the flag already had that value.
    if (OnRowDisjunctSelected)
        OnRowDisjunctSelected(this, ARow);
}

// Reading can grow the flag list, which is why this method is not const. ACol is held to
// ColCount(), so hidden columns are not counted.
bool TLoomStringGrid::ColSelect(int ACol)
{
    if (ACol < 0 || ACol >= ColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    GrowRowList(*FColSelect, ACol);
    return FColSelect->Items(ACol) != 0;
}

void TLoomStringGrid::SetColSelect(int ACol, bool Value)
{
    if (ACol < 0 || ACol >= ColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    GrowRowList(*FColSelect, ACol);
    if ((FColSelect->Items(ACol) != 0) != Value)
        RepaintCol(ACol);
    FColSelect->SetItems(ACol, Value ? 1 : 0);
}

// If all the columns are fixed, the last one is taken so that the rectangle stays inside the grid:
// with 3 fixed columns of 3, left is min(3, 2) = 2.
TGridRect TLoomStringGrid::FullNormalSelection(int Top, int Bottom) const
{
    return GridRect(std::min(FixedCols(), ColCount() - 1), Top, ColCount() - 1, Bottom);
}

void TLoomStringGrid::SelectRows(int RowIndex, int RCount)
{
    // Cuts the run at the last row: in a grid of 10 rows, row 8 with a count of 5 becomes a count
    // of 2. A start past the end gives a count of zero or less and returns.
    if (RowIndex + RCount > RowCount())
        RCount = RowCount() - RowIndex;
    if (RCount <= 0 || RowIndex < 0)
        return;
    if (!UsesDisjunctRows()) {
        SetSelection(FullNormalSelection(RowIndex, RowIndex + RCount - 1));
    } else {
        // Flags are added to those already set, whereas the rectangle above replaces the
        // selection. Persistent flags belong to real row indexes, so the shown row is translated
        // first.
        for (int r = RowIndex; r < RowIndex + RCount; ++r) {
            const int rr = FMouseActions->RowSelectPersistent() ? RealRowIndex(r) : r;
            if (rr < RowCount())
                SetRowSelect(rr, true);
        }
    }
    if (FRowIndicator && !FRowIndicator->Empty())
        RepaintCol(0);
    FSelChange = false;
}

// Clears flags only; a selection rectangle is left as it is, since it cannot lose single rows.
void TLoomStringGrid::UnSelectRows(int RowIndex, int RCount)
{
    if (UsesDisjunctRows()) {
        for (int r = RowIndex; r < RowIndex + RCount; ++r) {
            if (r < 0 || r >= RowCount())
                continue;
            const int rr = FMouseActions->RowSelectPersistent() ? RealRowIndex(r) : r;
            SetRowSelect(rr, false);
        }
    }
    FSelChange = false;
}

// The rectangle form covers the rows below the fixed ones to the end and returns; only disjunct
// columns use flags.
void TLoomStringGrid::SelectCols(int ColIndex, int CCount)
{
    if (!FMouseActions->DisjunctColSelect()) {
        const int right = std::min(ColIndex + CCount - 1, ColCount() - 1);
        SetSelection(GridRect(ColIndex, std::min(FixedRows(), RowCount() - 1), right, RowCount() - 1));
        return;
    }
    for (int c = ColIndex; c < ColIndex + CCount && c < ColCount(); ++c)
        SetColSelect(c, true);
}

void TLoomStringGrid::UnSelectCols(int ColIndex, int CCount)
{
    if (!FMouseActions->DisjunctColSelect())
        return;
    for (int c = ColIndex; c < ColIndex + CCount && c < ColCount(); ++c)
        SetColSelect(c, false);
}

void TLoomStringGrid::SelectRange(int FromCol, int ToCol, int FromRow, int ToRow)
{
    // The current cell is moved first and the rectangle set last, so the rectangle is what stands
    // at the end, whatever the moves did to the selection.
    SetRow(ToRow);
    SetCol(ToCol);
    SetSelection(GridRect(FromCol, FromRow, ToCol, ToRow));
}

void TLoomStringGrid::FocusCell(int ACol, int ARow) { SetSelection(GridRect(ACol, ARow, ACol, ARow)); }

// The marked rows are repainted before the list is emptied, since afterwards nothing tells which
// they were. The select events of SetRowSelect are not raised.
void TLoomStringGrid::ClearRowSelect()
{
    for (int r = 0; r < FRowSelect->Count(); ++r) {
        if (FRowSelect->Items(r) != 0)
            RepaintRow(r);
    }
    FRowSelect->Clear();
    FSelectedRows->Clear();
}

void TLoomStringGrid::ClearColSelect()
{
    for (int c = 0; c < FColSelect->Count(); ++c) {
        if (FColSelect->Items(c) != 0)
            RepaintCol(c);
    }
    FColSelect->Clear();
}

int TLoomStringGrid::RowSelectCount()
{
    if (UsesDisjunctRows()) {
        int n = 0;
        // The list can be longer than the grid, so flags past the last row are not counted.
        for (int r = 0; r < std::min(FRowSelect->Count(), TotalRowCount()); ++r)
            if (FRowSelect->Items(r) != 0)
                ++n;
        return n;
    }
    const TGridRect s = Selection();
    return std::abs(s.Bottom - s.Top) + 1;
}

int TLoomStringGrid::ColSelectCount()
{
    if (FMouseActions->DisjunctColSelect()) {
        int n = 0;
        for (int c = 0; c < FColSelect->Count(); ++c)
            if (FColSelect->Items(c) != 0)
                ++n;
        return n;
    }
    const TGridRect s = Selection();
    return s.Right - s.Left + 1;
}

// Turns the selection rectangle into row flags. Rows inside it are set; with All the other normal
// rows are cleared as well, otherwise their flags stay.
void TLoomStringGrid::SelectionToRowSelect(bool All)
{
    TGridRect s = Selection();
    // Footer rows are never taken as inside: with 10 rows and 1 footer the bottom is at most 8.
    s.Bottom = std::min(s.Bottom, RowCount() - FFixedFooters - 1);
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const bool inside = r >= s.Top && r <= s.Bottom;
        if (All || inside) {
            const int rr = FMouseActions->RowSelectPersistent() ? RealRowIndex(r) : r;
            if (rr >= 0 && rr < TotalRowCount())
                SetRowSelect(rr, inside);
        }
    }
    // SetRowSelect repaints by the index it is given, which in persistent mode is a real one and
    // can differ from the shown row; with hidden rows the whole grid is repainted instead.
    if (NumHiddenRows() > 0)
        Invalidate();
}

void TLoomStringGrid::SelectionToColSelect(bool All)
{
    const TGridRect s = Selection();
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const bool inside = c >= s.Left && c <= s.Right;
        if (All || inside)
            SetColSelect(c, inside);
    }
}

int TLoomStringGrid::ModifiedRowCount() const
{
    int n = 0;
    for (int r = 0; r < FModifiedRows->Count(); ++r)
        if (FModifiedRows->Items(r) == 1)
            ++n;
    return n;
}

// A row the list does not reach counts as unmodified, and the list is not grown.
bool TLoomStringGrid::RowModified(int ARow) const
{
    return ARow >= 0 && ARow < FModifiedRows->Count() && FModifiedRows->Items(ARow) == 1;
}

void TLoomStringGrid::SetRowModified(int ARow, bool Value)
{
    // A negative or wildly out-of-range row would grow the flag list without end.
    if (ARow < 0 || ARow >= TotalRowCount() + 1024)
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    GrowRowList(*FModifiedRows, ARow);
    FModifiedRows->SetItems(ARow, Value ? 1 : 0);
    RepaintCell(0, ARow);
}

// The list stores the reverse of the name: 0 is enabled, 1 disabled. New entries, filled with 0,
// are therefore enabled, and so are rows the list does not reach.
bool TLoomStringGrid::RowEnabled(int ARow) const
{
    return ARow < 0 || ARow >= FEnabledRows->Count() || FEnabledRows->Items(ARow) == 0;
}

void TLoomStringGrid::SetRowEnabled(int ARow, bool Value)
{
    if (ARow < 0 || ARow >= TotalRowCount() + 1024)
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    // When the current row is disabled, the current cell first moves to the topmost other enabled
    // normal row. With rows 1 to 4, row 1 disabled and row 3 current, it goes to row 2. If there
    // is none, it stays.
    if (ARow == Row() && !Value) {
        for (int r = FixedRows(); r < RowCount(); ++r) {
            if (r != ARow && RowEnabled(r)) {
                SetRow(r);
                break;
            }
        }
    }
    FUseEnabledRows = true;
    GrowRowList(*FEnabledRows, ARow);
    FEnabledRows->SetItems(ARow, Value ? 0 : 1);
    RepaintRow(ARow);
}

void TLoomStringGrid::RepaintRow(int ARow)
{
    if (!Showing())
        return;
    InvalidateRow(ARow);
}

void TLoomStringGrid::RepaintCol(int ACol)
{
    if (!Showing())
        return;
    InvalidateCol(ACol);
}

void TLoomStringGrid::RepaintRect(const TGridRect &r)
{
    if (r.Left < 0 || r.Top < 0 || r.Right < 0 || r.Bottom < 0)
        return;
    if (!Showing())
        return;
    // Columns right of the visible ones are cut off: with 1 fixed and 5 visible columns, right is
    // at most 6.
    const int right = std::min(r.Right, FixedCols() + VisibleColCount());
    const TRect a = CellRect(r.Left, r.Top);
    const TRect b = CellRect(right, r.Bottom);
    // A corner cell out of view has an empty rectangle, from which no union can be built, so
    // everything is repainted.
    if (a.IsEmpty() || b.IsEmpty()) {
        Invalidate();
        return;
    }
    TRect u;
    UnionRect(u, a, b);
    InvalidateClientRect(u);
}

void TLoomStringGrid::SwapCells(TGridCoord FromCell, TGridCoord ToCell)
{
    SwapGridCells(FromCell.X, FromCell.Y, ToCell.X, ToCell.Y);
}

bool TLoomStringGrid::LastRowAboveSearchFooter()
{
    if (!FSearchFooter->Visible())
        return false;
    const TRect r = CellRect(0, RowCount() - 1);
    // An empty rectangle means the last row is out of view, which counts as no. At a client height
    // of 300 the row must end above 300 - 32 + 2 = 270.
    return !r.IsEmpty() && r.Bottom < ClientHeight() - 32 + 2;
}

void TLoomStringGrid::KeepRowsAboveSearchFooter()
{
    if (!FSearchFooter->Visible() || ClientHeight() <= DefaultRowHeight() + 32)
        return;
    // Scrolls one row at a time and measures again, since each step moves the last row. It stops
    // once that row fits or is out of view, or the top row has reached it; the counter bounds the
    // loop even if SetTopRow has no effect.
    for (int guard = 0; guard < RowCount(); ++guard) {
        const TRect r = CellRect(0, RowCount() - 1);
        if (r.IsEmpty() || r.Bottom <= ClientHeight() - 32 + 2 || Row() > RowCount() - 1
            || TopRow() >= RowCount() - 1)
            break;
        SetTopRow(TopRow() + 1);
    }
}
