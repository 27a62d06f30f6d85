// TLoomStringGrid: moving columns and rows and the state that has to move
// with them (column order, hidden-column flags and widths, hidden-row texts,
// sort references, per-row flags, embedded cell controls, a synchronised
// grid), and scrolling a cell into view.

#include "controls/grid/core/control_list.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/control.h"

#include <algorithm>

namespace {

// Where an index lands when the entry at From moves to To and the ones in
// between close up.
int MovedIndex(int Index, int From, int To)
{
    if (Index == From)
        return To;
    if (From < To && Index > From && Index <= To)
        return Index - 1;
    if (From > To && Index >= To && Index < From)
        return Index + 1;
    return Index;
}

template <class TArray>
void RotateEntries(TArray &a, int From, int To)
{
    const int n = int(a.size());
    if (From < 0 || To < 0 || From >= n || To >= n || From == To)
        return;
    auto first = a.begin() + std::min(From, To);
    auto last = a.begin() + std::max(From, To) + 1;
    if (From < To)
        std::rotate(first, first + 1, last);
    else
        std::rotate(first, last - 1, last);
}

// A per-row flag list grows on demand; entries beyond its end read as 0.
void MoveListEntry(TIntList &list, int From, int To)
{
    const int need = std::max(From, To) + 1;
    if (list.Count() <= std::min(From, To) && list.Count() < need)
        return; // both rows lie past the list: nothing is flagged there
    while (list.Count() < need)
        list.Add(0);
    const int v = list.Items(From);
    list.Delete(From);
    list.Insert(To, v);
}

} // namespace

// ---- the bookkeeping of one move ------------------------------------------------------------

void TLoomStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // Real columns before anything moves: the hidden flags decide the mapping.
    const int F = RealColIndex(FromIndex);
    const int T = RealColIndex(ToIndex);

    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    if (F >= 0 && T >= 0 && F < FColumnOrder->Count() && T < FColumnOrder->Count()) {
        const int v = FColumnOrder->Items(F);
        FColumnOrder->Delete(F);
        FColumnOrder->Insert(T, v);
    }

    // The cells move over the real columns between F and T; a hidden column
    // among them moves one place with its neighbours, so its flag and its
    // kept width must move the same way or another column would hide.
    TBaseGrid::ColumnMoved(FromIndex, ToIndex);
    if (FNumHidden > 0 && F < HideableColumns && T < HideableColumns) {
        RotateEntries(FVisibleCol, F, T);
        RotateEntries(FAllColWidths, F, T);
    }
    if (FEnhRowColMove)
        ColMoveFlg = true;

    if (NumHiddenRows() > 0) {
        for (int i = 0; i < HiddenEntries().Count(); ++i) {
            auto *item = static_cast<TGridItem *>(HiddenEntries().Items(i));
            TStringList *texts = item->Items();
            if (!texts || std::max(F, T) >= texts->Count())
                continue;
            const QString s = texts->Get(F);
            TObject *o = texts->GetObject(F);
            texts->Delete(F);
            texts->InsertObject(T, s, o);
        }
    }

    if (FSortSettings->Column() >= 0)
        FSortSettings->SetColumn(MovedIndex(FSortSettings->Column(), F, T));
    for (int i = 0; i < FSortIndexes->Count(); ++i) {
        const int v = FSortIndexes->Items(i);
        const int c = MovedIndex(v & 0xFFFF, F, T);
        FSortIndexes->SetItems(i, int((unsigned(v) & 0xFFFF0000u) | unsigned(c & 0xFFFF)));
    }
    // (The current column followed already: the platform moves it with the column.)

    // Controls sit in display columns.
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *item = FControlList->Control(i);
        item->FX = MovedIndex(item->FX, FromIndex, ToIndex);
    }

    if (FFloatingFooter->Visible())
        UpdateFooter();
    if (FSyncGrid->MoveColumn() && FSyncGrid->Grid() && !FSyncedMove) {
        TLoomStringGrid *other = FSyncGrid->Grid();
        if (!other->FSyncedMove && FromIndex < other->ColCount() && ToIndex < other->ColCount()) {
            other->FSyncedMove = true;
            FSyncedMove = true;
            struct TReset
            {
                TLoomStringGrid *a, *b;
                ~TReset() { a->FSyncedMove = b->FSyncedMove = false; }
            } reset{this, other};
            other->MoveColumn(FromIndex, ToIndex);
        }
    }
}

void TLoomStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    // The event comes once, after the bookkeeping below.
    TMovedEvent told = std::move(OnRowMoved);
    OnRowMoved = nullptr;
    try {
        TBaseGrid::RowMoved(FromIndex, ToIndex);
    } catch (...) {
        OnRowMoved = std::move(told);
        throw;
    }
    OnRowMoved = std::move(told);

    // Per-row flags belong to the row's data, not to its position.
    MoveListEntry(*FRowSelect, FromIndex, ToIndex);
    MoveListEntry(*FModifiedRows, FromIndex, ToIndex);
    MoveListEntry(*FEnabledRows, FromIndex, ToIndex);
    for (int i = 0; i < FSelectedRows->Count(); ++i)
        FSelectedRows->SetItems(i, MovedIndex(FSelectedRows->Items(i), FromIndex, ToIndex));

    // Controls sit in real rows; display rows map to real ones the same way
    // before and after a move of shown rows.
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *item = FControlList->Control(i);
        const int d = DisplRowIndex(item->FY);
        if (d < 0 || d >= RowCount() || IsHiddenRow(item->FY))
            continue;
        item->FY = RealRowIndex(MovedIndex(d, FromIndex, ToIndex));
    }

    if (FEnhRowColMove)
        ColMoveFlg = true;
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);

    if (FSyncGrid->MoveRow() && FSyncGrid->Grid() && !FSyncedMove) {
        TLoomStringGrid *other = FSyncGrid->Grid();
        if (!other->FSyncedMove && FromIndex < other->RowCount() && ToIndex < other->RowCount()) {
            other->FSyncedMove = true;
            FSyncedMove = true;
            struct TReset
            {
                TLoomStringGrid *a, *b;
                ~TReset() { a->FSyncedMove = b->FSyncedMove = false; }
            } reset{this, other};
            other->MoveRow(FromIndex, ToIndex);
        }
    }
}

// ---- moving ------------------------------------------------------------------------------------

void TLoomStringGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount())
        return;
    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    TBaseGrid::MoveColumn(FromIndex, ToIndex);
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

void TLoomStringGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount())
        return;
    // The fixed footer row stays last.
    if (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow
        && (ToIndex == RowCount() - 1 || FromIndex == RowCount() - 1))
        return;
    TBaseGrid::MoveRow(FromIndex, ToIndex);
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

void TLoomStringGrid::MoveRows(int FromIndex, int ToIndex, int Count)
{
    if (FromIndex == ToIndex || Count <= 0 || FromIndex < 0 || ToIndex < 0)
        return;
    Count = std::min(Count, RowCount() - FromIndex);
    if (Count <= 0)
        return;
    // A target behind the block counts in the grid without the moved rows. A
    // target right behind the block (From + Count) is where the block already
    // is: it must not move the block on past the rows that follow it.
    if (FromIndex + Count <= ToIndex)
        ToIndex -= Count;
    ToIndex = std::clamp(ToIndex, 0, RowCount() - Count);
    if (ToIndex == FromIndex)
        return;
    // The block goes row by row, so heights, flags, hidden-column cells and
    // controls travel with their rows; OnRowMoved tells each step.
    BeginUpdate();
    struct TEnd
    {
        TLoomStringGrid *g;
        ~TEnd() { g->EndUpdate(); }
    } end{this};
    if (ToIndex > FromIndex) {
        for (int i = 0; i < Count; ++i)
            TBaseGrid::MoveRow(FromIndex, ToIndex + Count - 1);
    } else {
        for (int i = 0; i < Count; ++i)
            TBaseGrid::MoveRow(FromIndex + i, ToIndex + i);
    }
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
}

bool TLoomStringGrid::EndColumnDrag(int &Origin, int &Destination, const TPoint &MousePt)
{
    // The platform's own column drag ends through the grid's move, so that
    // the column order and the controls follow as for every other move.
    if (!TBaseGrid::EndColumnDrag(Origin, Destination, MousePt))
        return false;
    MoveColumn(Origin, Destination);
    return false;
}

bool TLoomStringGrid::EndRowDrag(int &Origin, int &Destination, const TPoint &MousePt)
{
    if (!TBaseGrid::EndRowDrag(Origin, Destination, MousePt))
        return false;
    MoveRow(Origin, Destination);
    return false;
}

// ---- scrolling a cell into view -------------------------------------------------------------

void TLoomStringGrid::ScrollInView(int ColIndex, int RowIndex)
{
    if (ColIndex >= ColCount() || RowIndex >= RowCount() || ColIndex < 0 || RowIndex < 0)
        return;
    int L = LeftCol();
    int T = TopRow();
    const int vc = VisibleColCount();
    const int vr = VisibleRowCount();

    if (ColIndex < L || ColIndex >= L + vc) {
        if (ColIndex >= FixedCols())
            SetCol(ColIndex);
        L = std::max(ColIndex - vc / 2, FixedCols());
    }
    L = std::min(L, ColCount() - vc + 1);
    L = std::max(L, FixedCols());
    if (FixedCols() + vc < ColCount() && L != LeftCol())
        SetLeftCol(std::min(L, ColCount() - 1));

    if (RowIndex < T || RowIndex >= T + vr) {
        if (RowIndex >= FixedRows())
            SetRow(RowIndex);
        T = std::max(RowIndex - vr / 2, FixedRows());
    }
    T = std::min(T, RowCount() - vr + 1);
    T = std::max(T, FixedRows());
    if (FixedRows() + vr >= RowCount())
        return;
    if (T != TopRow())
        SetTopRow(std::min(T, RowCount() - 1));
}

void TLoomStringGrid::MoveToCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    MoveColRow(ACol, ARow, true, true);
}

void TLoomStringGrid::RepaintFixedHeaders(int Col1, int Row1, int Col2, int Row2)
{
    // The header cells that mark the current cell's column and row.
    auto repaint = [this](int c, int r) {
        if (FixedRows() > 0 && c >= 0 && c < ColCount())
            RepaintCell(c, FixedRows() - 1);
        if (FixedCols() > 0 && r >= 0 && r < RowCount())
            RepaintCell(FixedCols() - 1, r);
    };
    repaint(Col1, Row1);
    repaint(Col2, Row2);
}
