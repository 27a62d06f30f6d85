// TLoomStringGrid: the mouse actions that live beside the plain press and
// release: sizing fixed columns and rows by their borders, the resizer corner
// of the selection, disjunct row, column and cell selection by click, and the
// synchronised grid that follows this grid's current cell.

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/keys.h"

#include <algorithm>

namespace {

TGridRect OrderedRect(const TGridRect &s)
{
    return TGridRect{std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
                     std::max(s.Top, s.Bottom)};
}

} // namespace

// ---- fixed columns and rows sized by their borders ---------------------------------------------

// The border of a fixed column sits right after the column's grid line; the
// pointer is on it when it is less than 3 pixels away. The last column that
// qualifies wins, so a column of width 0 hides behind its right neighbour.
static int FixedBorderAt(const TLoomStringGrid &g, bool Cols, int Pos)
{
    const int count = Cols ? g.FixedCols() : g.FixedRows();
    const int line = g.GridLineWidth();
    int edge = 0;
    int found = -1;
    for (int i = 0; i < count; ++i) {
        edge += (Cols ? g.ColWidths(i) : g.RowHeights(i)) + line;
        if (std::abs(edge - Pos) < 3)
            found = i;
    }
    return found;
}

void TLoomStringGrid::FixedSizingHover(int X, int Y, bool ValidCell)
{
    // The application may make a fixed border inert, as any other border.
    auto allowed = [this](bool Cols, int Index) {
        bool allow = true;
        if (Index < 0)
            return false;
        if (Cols && OnColumnSize)
            OnColumnSize(this, Index, allow);
        else if (!Cols && OnRowSize)
            OnRowSize(this, Index, allow);
        return allow;
    };
    if (!FSizingFixed && !FSizingFixedR) {
        FSizeFixed = ValidCell && !Designing() && MouseActions()->SizeFixedCol()
                     && allowed(true, FixedBorderAt(*this, true, X));
        FSizeFixedR = ValidCell && !Designing() && !FSizeFixed && MouseActions()->SizeFixedRow()
                      && allowed(false, FixedBorderAt(*this, false, Y));
    }
    // The sizing line follows the pointer while a fixed border is dragged.
    if (FSizingFixed && X != FSizeFixedX) {
        DrawColSizeLine(FSizeFixedX);
        FSizeFixedX = X;
        DrawColSizeLine(X);
    }
    if (FSizingFixedR && Y != FSizeFixedY) {
        DrawRowSizeLine(FSizeFixedY);
        FSizeFixedY = Y;
        DrawRowSizeLine(Y);
    }
}

bool TLoomStringGrid::StartFixedSizing(int X, int Y)
{
    if (FSizeFixed) {
        const int col = FixedBorderAt(*this, true, X);
        if (col >= 0) {
            FSizingFixed = true;
            FSizingFixedCol = col;
            FSizeFixedX = X;
            DrawColSizeLine(X);
            return true;
        }
    }
    if (FSizeFixedR) {
        const int row = FixedBorderAt(*this, false, Y);
        if (row >= 0) {
            FSizingFixedR = true;
            FSizingFixedRow = row;
            FSizeFixedY = Y;
            DrawRowSizeLine(Y);
            return true;
        }
    }
    return false;
}

void TLoomStringGrid::EndFixedSizing(int X, int Y)
{
    const int line = GridLineWidth();
    // The new size is measured from the column's own left edge to the line,
    // less the grid line the border stands on: a press and release without
    // a move keeps the size, and the size never goes below 0.
    if (FSizingFixed) {
        DrawColSizeLine(FSizeFixedX);
        const int col = FSizingFixedCol;
        FSizingFixed = false;
        FSizeFixed = false;
        FSizingFixedCol = -1;
        if (col >= 0 && col < ColCount()) {
            int left = 0;
            for (int i = 0; i < col; ++i)
                left += ColWidths(i) + line;
            int width = std::max(0, X - left - line);
            SetColWidths(col, width);
            if (OnEndColumnSize)
                OnEndColumnSize(this, col);
            if (OnUpdateColumnSize) {
                const int asked = width;
                OnUpdateColumnSize(this, col, width);
                if (width != asked && width >= 0)
                    SetColWidths(col, width);
            }
        }
    }
    if (FSizingFixedR) {
        DrawRowSizeLine(FSizeFixedY);
        const int row = FSizingFixedRow;
        FSizingFixedR = false;
        FSizeFixedR = false;
        FSizingFixedRow = -1;
        if (row >= 0 && row < RowCount()) {
            int top = 0;
            for (int i = 0; i < row; ++i)
                top += RowHeights(i) + line;
            SetRowHeights(row, std::max(0, Y - top - line));
            if (OnEndRowSize)
                OnEndRowSize(this, row);
        }
    }
}

// ---- the selection resizer corner --------------------------------------------------------------

bool TLoomStringGrid::InSelectionResizer(int X, int Y)
{
    if (!FSelectionResizer || !FSelectionRectangle || ColCount() == 0 || RowCount() == 0)
        return false;
    const TGridRect s = OrderedRect(Selection());
    if (s.Right < 0 || s.Bottom < 0 || s.Right >= ColCount() || s.Bottom >= RowCount())
        return false;
    const TRect r = CellRect(s.Right, s.Bottom);
    if (r.IsEmpty())
        return false;
    return X >= r.Right - 6 && X < r.Right && Y >= r.Bottom - 6 && Y < r.Bottom;
}

void TLoomStringGrid::StartSelectionResize(TMessage &Message, int X, int Y)
{
    SetGridState(gsSelecting);
    FDropSelection = OrderedRect(Selection());
    // The cells are taken along: the release pastes them over the new range.
    CopySelectionToClipboard();
    FMouseResize = true;
    if (!Options().Contains(goEditing) && !MouseActions()->RangeSelectAndEdit()) {
        // The platform press takes the focus and the mouse; what it does to
        // the selection is undone at once.
        PlatformMessage(Message);
        if (Destroying())
            return;
    }
    SetGridState(gsSelecting);
    SetSelection(FDropSelection);
    MouseMove(TShiftState(), X, Y);
}

// The corner drag keeps the selection's top-left cell and moves its
// bottom-right cell with the pointer, never above or left of the top-left.
void TLoomStringGrid::SelectionResizeMove(int X, int Y)
{
    int c = -1;
    int r = -1;
    MouseToCell(X, Y, c, r);
    if (c < 0 || r < 0)
        return;
    const int right = std::clamp(c, FDropSelection.Left, std::max(FDropSelection.Left, ColCount() - 1));
    const int bottom = std::clamp(r, FDropSelection.Top, std::max(FDropSelection.Top, RowCount() - 1));
    const TGridRect next{FDropSelection.Left, FDropSelection.Top, right, bottom};
    if (!(OrderedRect(Selection()) == next)) {
        SetSelection(next);
        Invalidate();
    }
}

// ---- disjunct rows, columns and cells ----------------------------------------------------------

// The press part of disjunct row and column selection; true when the press is done.
bool TLoomStringGrid::DisjunctPress(TMessage &Message, int ACol, int ARow, TShiftState Keys)
{
    TMouseActions *ma = MouseActions();
    const bool ctrl = Keys.Contains(ssCtrl);
    if (ma->DisjunctRowSelect() && ARow >= FixedRows() && (ACol > 0 || !ma->HotmailRowSelect())) {
        if (Keys.Contains(ssShift)) {
            const TGridRect prev = FPressSelection;
            PlatformMessage(Message);
            if (Destroying())
                return true;
            const int lastCol = ColCount() - 1;
            const int lastRow = RowCount() - 1;
            SetSelection(TGridRect{std::clamp(std::min(ACol, prev.Left), 0, lastCol),
                                   std::clamp(std::min(ARow, prev.Top), 0, lastRow),
                                   std::clamp(std::max(ACol, prev.Left), 0, lastCol),
                                   std::clamp(std::max(ARow, prev.Top), 0, lastRow)});
            return true;
        }
        if (ctrl || ma->DisjunctRowSelectNoCtrl()) {
            const int rr = ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
            if (rr >= 0 && RowSelect(rr))
                FDeselectState = true;
        } else {
            FMouseDownClear = true;
            if (!Keys.Contains(ssAlt))
                ClearRowSelect();
        }
    }
    if (ma->DisjunctColSelect() && ACol >= FixedCols() && ACol < ColCount()) {
        if (ctrl) {
            if (ColSelect(ACol))
                FDeselectState = true;
        } else {
            FMouseDownClear = true;
            ClearColSelect();
        }
    }
    return false;
}

// The release part: the selection made by the press and drag becomes flags;
// true when a row was deselected.
bool TLoomStringGrid::DisjunctRelease(int ACol, int ARow)
{
    TMouseActions *ma = MouseActions();
    bool deselected = false;
    if (ma->DisjunctRowSelect() && ACol >= 0 && ACol < ColCount()) {
        {
            if (!(ACol == 0 && ma->HotmailRowSelect()))
                SelectionToRowSelect(false);
            if (FDeselectState && ARow >= FixedRows() && ARow < RowCount() - FixedFooters()) {
                const int rr = ma->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
                if (rr >= 0) {
                    SetRowSelect(rr, false);
                    deselected = true;
                }
            }
            if (ma->HotmailRowSelect())
                RepaintCell(0, 0);
        }
        if (!ma->DisjunctColSelect())
            FDeselectState = false;
    }
    if (ma->DisjunctColSelect()) {
        SelectionToColSelect(false);
        if (FDeselectState && ACol >= FixedCols() && ACol < ColCount())
            SetColSelect(ACol, false);
    }
    FDeselectState = false;
    return deselected;
}

// The release of a disjunct cell click; false when the application refused
// the cell (nothing else of the release runs then).
bool TLoomStringGrid::DisjunctCellRelease(TShiftState Shift, int X, int Y)
{
    int c = -1;
    int r = -1;
    MouseToCell(X, Y, c, r);
    if (c < 0 || r < 0 || c >= ColCount() || r >= RowCount())
        return true;
    const TPoint b = BaseCell(c, r);
    if (b.X < 0 || b.Y < 0 || IsFixed(b.X, b.Y))
        return true;
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, b.X, b.Y, can);
    if (!can)
        return false;
    if (Shift.Contains(ssShift)) {
        SetSelectedCells(b.X, b.Y, true);
    } else if (Shift.Contains(ssCtrl)) {
        SetSelectedCells(b.X, b.Y, !GetSelectedCells(b.X, b.Y));
    } else {
        ClearSelectedCells();
        Invalidate();
        SetSelectedCells(b.X, b.Y, true);
    }
    const TGridRect s = OrderedRect(Selection());
    if (s.Left != s.Right || s.Top != s.Bottom) {
        for (int cc = s.Left; cc <= s.Right; ++cc)
            for (int rr = s.Top; rr <= s.Bottom; ++rr)
                if ((cc != b.X || rr != b.Y) && !GetSelectedCells(cc, rr))
                    SetSelectedCells(cc, rr, true);
        Invalidate();
    }
    RepaintCell(c, r);
    return true;
}

// ---- the synchronised grid ---------------------------------------------------------------------

// The synchronised grid takes this grid's column and row; two grids that
// follow each other stop after one round.
void TLoomStringGrid::SyncSelection()
{
    TLoomStringGrid *other = FSyncGrid->Grid();
    if (!other || other == this || FSyncing || other->FSyncing)
        return;
    FSyncing = true;
    try {
        if (FSyncGrid->SelectionColumn() && Col() < other->ColCount() && other->Col() != Col())
            other->SetCol(Col());
        if (FSyncGrid->SelectionRow() && Row() < other->RowCount() && other->Row() != Row())
            other->SetRow(Row());
    } catch (...) {
        FSyncing = false;
        throw;
    }
    FSyncing = false;
}

// ---- radio groups from the keyboard ------------------------------------------------------------

int TLoomStringGrid::CycleRadioCell(int RealCol, int ARow, bool FromKey)
{
    if (RealCol < 0 || ARow < 0 || ARow >= RowCount())
        return -1;
    TCellGraphic *g = GetCellGraphic(RealCol, ARow);
    if (!g || g->CellType() != ctRadio || !g->CellBitmap())
        return -1;
    if (FromKey && !ControlLook()->RadioAlwaysActive()) {
        bool canEdit = Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit();
        CanEditCellQuery(RealCol, ARow, canEdit);
        if (!canEdit)
            return -1;
    }
    const auto *items = static_cast<const TStrings *>(g->CellBitmap());
    if (items->Count() == 0)
        return -1;
    const int stored = g->CellIndex();
    int next = stored < 0 ? items->IndexOf(Cells(RealCol, ARow)) + 1 : stored + 1;
    if (next >= items->Count() || next < 0)
        next = 0;
    if (stored >= -1)
        g->SetCellIndex(next);
    SetCells(RealCol, ARow, items->Get(next));
    return next;
}
