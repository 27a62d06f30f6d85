// Check boxes, radio buttons and cell images of the string grid.
//
// A data check box keeps its state in the cell text (the check-true or
// check-false value of its cell), a plain one in its graphic; a row check
// box is the row's selection flag. Rows here are display rows.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/undo_redo.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// Adds, removes, reads and switches check boxes, radio buttons and list images, each kept as a
// cell's graphic record. For shown rows, state reads and changes find the record through
// CheckGraphic, which goes to the base cell. Both toggle members end in ToggleAtCell, which
// changes the state, repaints, notifies, registers undo and then, with group checks on, carries
// the state down to the group's rows and up to the headers. The group helpers walk real rows,
// since rows of a contracted group lie in the hidden-row store; GroupRows builds the map between
// the two numberings for one walk.
bool IsCheck(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox
           || t == ctTriStateCheckBox;
}

} // namespace

// Rows are tested against RowCount because they are display rows, columns against TotalColCount
// because they are real ones. A cell covered by a merged one answers with the record of its base
// cell. Null means no record or a cell out of range, and callers treat both as "no box".
TCellGraphic *TLoomStringGrid::CheckGraphic(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ARow >= RowCount() || ACol >= TotalColCount())
        return nullptr;
    int bc = ACol;
    int br = ARow;
    FindBaseCell(ACol, ARow, bc, br);
    return GetCellGraphic(bc, br);
}

// Boxes follow the grid's vertical text alignment; anything but centre or bottom puts them at the
// top.
TCellVAlign TLoomStringGrid::NewBoxVAlign() const
{
    switch (VAlignment()) {
    case vtaCenter: return vaCenter;
    case vtaBottom: return vaBottom;
    default: return vaTop;
    }
}

// Creates the record first and then, for a data box, brings the cell text in line. A cell out of
// range throws instead of being passed over.
void TLoomStringGrid::AddCheckBox(int ACol, int ARow, bool State, bool Data)
{
    if (ACol < 0 || ARow < 0 || ACol >= TotalColCount() || ARow >= TotalRowCount())
        throw ELoomGridError(QStringLiteral("Invalid cell"));
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCheckBox(State, Data, true, haBeforeText, NewBoxVAlign());
    if (Data) {
        QString t, f;
        GetCheckTrue(ACol, ARow, t);
        GetCheckFalse(ACol, ARow, f);
        const QString cur = Cells(ACol, ARow);
        // Text that already is one of the two values wins over State: a cell holding its
        // check-false value stays unchecked even when State is true. Other text is overwritten, as
        // it could not express a state.
        if (cur != t && cur != f)
            SetCells(ACol, ARow, State ? t : f);
    }
    RepaintCell(DisplColIndex(ACol), ARow);
}

// The three-state form keeps its state in the graphic alone, so the cell text is not touched.
void TLoomStringGrid::AddCheckBox(int ACol, int ARow, TCheckBoxState State)
{
    if (ACol < 0 || ARow < 0 || ACol >= TotalColCount() || ARow >= TotalRowCount())
        throw ELoomGridError(QStringLiteral("Invalid cell"));
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCheckBox(State, true, haBeforeText, NewBoxVAlign());
    RepaintCell(DisplColIndex(ACol), ARow);
}

// Virtual and row check boxes stay where they are, and so does any graphic that is not a check
// box.
void TLoomStringGrid::RemoveCheckBox(int ACol, int ARow)
{
    const TCellType t = GetCellType(ACol, ARow);
    if (t == ctCheckBox || t == ctDataCheckBox || t == ctTriStateCheckBox)
        RemoveCellGraphic(ACol, ARow);
}

void TLoomStringGrid::AddCheckBoxColumn(int ACol, bool DefaultState, bool DataCheckBox)
{
    // With CheckAllCheck on, the fixed header rows get a box too.
    const int from = MouseActions()->CheckAllCheck() ? 0 : FixedRows();
    for (int r = from; r < RowCount(); ++r) {
        // A group's header row shows the state of its rows (three states); a
        // summary row has nothing to check.
        if (IsSummary(r))
            continue;
        if (IsNode(r))
            AddCheckBox(ACol, r, cbUnchecked);
        else
            AddCheckBox(ACol, r, DefaultState, DataCheckBox);
    }
}

void TLoomStringGrid::RemoveCheckBoxColumn(int ACol)
{
    // Must start at the same row as AddCheckBoxColumn. If CheckAllCheck is switched off between
    // the two calls, the boxes in the fixed rows stay.
    const int from = MouseActions()->CheckAllCheck() ? 0 : FixedRows();
    for (int r = from; r < RowCount(); ++r)
        RemoveCheckBox(ACol, r);
}

bool TLoomStringGrid::HasCheckBox(int ACol, int ARow)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    return g && IsCheck(g->CellType());
}

// True for the kinds whose state lies outside the graphic: in the cell text or in the row's
// selection flag.
bool TLoomStringGrid::HasDataCheckBox(int ACol, int ARow)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    return g
           && (g->CellType() == ctDataCheckBox || g->CellType() == ctVirtCheckBox
               || g->CellType() == ctRowCheckBox);
}

bool TLoomStringGrid::IsDataCellType(int ACol, int ARow)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g)
        return false;
    const TCellType t = g->CellType();
    return t == ctDataCheckBox || t == ctDataImage || t == ctVirtCheckBox || t == ctRowCheckBox;
}

// Without PreciseCheckBoxCheck the whole cell counts as the box and XPos and YPos are not looked
// at. Otherwise the box's square is computed from the cell's rectangle and the graphic's
// alignments. It has to agree with where the box is painted, or clicks miss it.
bool TLoomStringGrid::IsInCheckBox(int ACol, int ARow, int XPos, int YPos)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g || !(IsCheck(g->CellType()) || g->CellType() == ctRadioButton))
        return false;
    if (!MouseActions()->PreciseCheckBoxCheck())
        return true;
    const int size = ControlLook()->CheckSize();
    const TRect cell = CellRect(DisplColIndex(ACol), ARow);
    // For a cell from 100 to 120 and a box of 14, top is 103 when centred, 102 at the top and 104
    // at the bottom.
    int top = cell.Top + (cell.Height() - size) / 2;
    if (g->CellVAlign() == vaTop)
        top = cell.Top + 2;
    else if (g->CellVAlign() == vaBottom)
        top = cell.Bottom - size - 2;
    int left = cell.Left + 2;
    // The box stands before the right-aligned text: with Right at 200, a size of 14 and text 40
    // wide, left goes from 184 to 144.
    if (g->CellHAlign() == haRight || g->CellHAlign() == haAfterText) {
        left = cell.Right - size - 2;
        const QString text = Cells(ACol, ARow);
        if (!text.isEmpty())
            left -= Canvas()->TextWidth(text);
    } else if (g->CellHAlign() == haCenter) {
        left = cell.Left + (cell.Width() - size) / 2;
    }
    // The far edges are excluded, so the square is exactly size pixels each way.
    return XPos >= left && XPos < left + size && YPos >= top && YPos < top + size;
}

// The result says whether the cell has a state to read; State is written only when it is true.
// Callers that ignore the result must preset State, as IsChecked does.
bool TLoomStringGrid::GetCheckBoxState(int ACol, int ARow, bool &State)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g)
        return false;
    switch (g->CellType()) {
    case ctCheckBox: State = g->CellBoolean(); return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctTriStateCheckBox: {
        if (g->CellType() == ctTriStateCheckBox) {
            // A grayed box reads as not checked here; the overload with TCheckBoxState keeps the
            // difference.
            State = g->CellCheckBoxState() == cbChecked;
            return true;
        }
        QString t;
        GetCheckTrue(ACol, ARow, t);
        // Any text other than the check-true value reads as unchecked, not just the check-false
        // value.
        State = Cells(ACol, ARow) == t;
        return true;
    }
    case ctRowCheckBox:
        // A row check box speaks for its row only from column 0.
        if (ACol != 0)
            return false;
        State = RowSelect(ARow);
        return true;
    default: return false;
    }
}

// A cell without a box answers false, the same as an unchecked one.
bool TLoomStringGrid::IsChecked(int ACol, int ARow)
{
    bool state = false;
    GetCheckBoxState(ACol, ARow, state);
    return state;
}

// Sets the state without calling NotifyCheckBoxChange; SetCheckBoxStateWithEvents adds that. A
// three-state box falls to the default branch and is refused, so it needs the overload with
// TCheckBoxState.
bool TLoomStringGrid::SetCheckBoxState(int ACol, int ARow, bool State)
{
    TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g)
        return false;
    switch (g->CellType()) {
    case ctCheckBox:
        g->SetCellBoolean(State);
        RepaintCell(DisplColIndex(ACol), ARow);
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        QString v;
        if (State)
            GetCheckTrue(ACol, ARow, v);
        else
            GetCheckFalse(ACol, ARow, v);
        SetCells(ACol, ARow, v);
        return true;
    }
    case ctRowCheckBox:
        if (ACol != 0)
            return false;
        SetRowSelect(ARow, State);
        return true;
    default: return false;
    }
}

bool TLoomStringGrid::SetCheckBoxState(int ACol, int ARow, TCheckBoxState State)
{
    TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g || g->CellType() != ctTriStateCheckBox)
        return false;
    g->SetCellCheckBoxState(State);
    RepaintCell(DisplColIndex(ACol), ARow);
    return true;
}

// Reads the old state before setting the new one, since the notification goes out only for a real
// change. Returns true when the box already had the wanted state.
bool TLoomStringGrid::SetCheckBoxStateWithEvents(int ACol, int ARow, bool State)
{
    bool old = false;
    if (!GetCheckBoxState(ACol, ARow, old))
        return false;
    // The lookup cannot give null here: GetCheckBoxState has just succeeded on the same record.
    const TCellType t = CheckGraphic(ACol, ARow)->CellType();
    if (t == ctTriStateCheckBox)
        return false;
    if (!SetCheckBoxState(ACol, ARow, State))
        return false;
    if (old != State)
        NotifyCheckBoxChange(ACol, ARow, State);
    return true;
}

bool TLoomStringGrid::ToggleCheckBox(int ACol, int ARow) { return ToggleAtCell(ACol, ARow, false); }

void TLoomStringGrid::ToggleCellCheck(int ACol, int ARow, bool FromClick) { ToggleAtCell(ACol, ARow, FromClick); }

// The order matters: the state is changed before the repaint and the notification, so both find
// the new one, and group rows and headers follow last. FromClick adds just the edit query; a call
// from code skips it. RCol is a real column, ARow a display row.
bool TLoomStringGrid::ToggleAtCell(int RCol, int ARow, bool FromClick)
{
    TCellGraphic *g = CheckGraphic(RCol, ARow);
    if (!g || !IsCheck(g->CellType()))
        return false;
    // With group checks, a node row's box speaks for its whole group and a
    // row inside a group tells its header how much of the group is checked.
    const bool groupCheck = Grouping()->AutoCheckGroup() && GridHasNodes();
    const bool nodeRow = groupCheck && IsNode(ARow);
    if (FromClick && !ControlLook()->CheckAlwaysActive()) {
        // Starts as true, so the box can be switched unless the query says otherwise.
        bool canEdit = true;
        CanEditCellQuery(RCol, ARow, canEdit);
        if (!canEdit)
            return false;
    }
    bool state = false;
    // Taken before the change, because undo needs the text as it was.
    QString oldText = Cells(RCol, ARow);
    switch (g->CellType()) {
    case ctCheckBox:
        g->SetCellBoolean(!g->CellBoolean());
        state = g->CellBoolean();
        break;
    case ctTriStateCheckBox:
        if (nodeRow) {
            // A partly checked group is checked whole by a click; a checked one
            // is cleared. Grayed is only ever the rows' doing.
            g->SetCellCheckBoxState(g->CellCheckBoxState() == cbChecked ? cbUnchecked : cbChecked);
        } else {
            // Outside a node row a click goes round all three states: unchecked, grayed, checked
            // and back to unchecked.
            switch (g->CellCheckBoxState()) {
            case cbUnchecked: g->SetCellCheckBoxState(cbGrayed); break;
            case cbGrayed: g->SetCellCheckBoxState(cbChecked); break;
            case cbChecked: g->SetCellCheckBoxState(cbUnchecked); break;
            }
        }
        state = g->CellCheckBoxState() == cbChecked;
        break;
    case ctRowCheckBox:
        state = !RowSelect(ARow);
        SetRowSelect(ARow, state);
        break;
    default: {
        QString t, f;
        GetCheckTrue(RCol, ARow, t);
        GetCheckFalse(RCol, ARow, f);
        // Text that is neither value counts as unchecked, so the first toggle turns it into the
        // check-true value.
        state = Cells(RCol, ARow) != t;
        SetCells(RCol, ARow, state ? t : f);
        break;
    }
    }
    RepaintCell(DisplColIndex(RCol), ARow);
    NotifyCheckBoxChange(RCol, ARow, state);
    // Plain and three-state boxes leave the text alone and normally register nothing. The
    // comparison comes after the notification, so text changed by a handler is part of the
    // registered change.
    if (UndoRedo() && Cells(RCol, ARow) != oldText)
        UndoRedo()->RegisterChange(RCol, ARow, oldText, Cells(RCol, ARow));
    if (groupCheck) {
        if (nodeRow)
            CheckGroupRows(RCol, ARow, state);
        // The headers above take the new state of their rows, level by level.
        for (int child = ARow, parent = GetParentRow(ARow); parent >= 0 && parent != child;
             child = parent, parent = GetParentRow(parent))
            ShowGroupCheckState(RCol, parent);
    }
    return true;
}

// ---- group checks ---------------------------------------------------------------------------

// The real rows of a node's group below the node, and where each of them is:
// shown (its display row) or hidden (its store entry). Made once for a walk
// over a group, so that a large contracted group is not searched for in the
// hidden-row store row by row.
struct TLoomStringGrid::TGroupRows
{
    // The defaults describe an empty group: a loop from First to Last does not run.
    int First = 0;
    int Last = -1;
    std::vector<int> HiddenIdx; // sorted
    // The entries belong to the grid's hidden-row store and are only borrowed, so this map must
    // not outlive a change to that store.
    std::unordered_map<int, TGridItem *> Entries;

    // Null means the row is shown, and DisplRow then gives its display row.
    TGridItem *EntryOf(int RealRow) const
    {
        const auto it = Entries.find(RealRow);
        return it == Entries.end() ? nullptr : it->second;
    }
    // Takes off the number of hidden rows that lie before RealRow. With rows 3 and 4 hidden, real
    // row 6 is display row 4. For a hidden row the result is the place of the next shown row.
    int DisplRow(int RealRow) const
    {
        return RealRow - int(std::lower_bound(HiddenIdx.begin(), HiddenIdx.end(), RealRow) - HiddenIdx.begin());
    }
};

// Collects the hidden rows first and then derives the group's first and last real row. The node
// row itself is not part of the range. A group without rows ends with Last below First.
TLoomStringGrid::TGroupRows TLoomStringGrid::GroupRows(int ADisplNode)
{
    TGroupRows rows;
    const TCollection &store = HiddenEntries();
    rows.HiddenIdx.reserve(std::size_t(store.Count()));
    for (int i = 0; i < store.Count(); ++i) {
        TGridItem *e = GridItemAt(store, i);
        rows.HiddenIdx.push_back(e->Idx());
        rows.Entries.emplace(e->Idx(), e);
    }
    // Both the binary search in DisplRow and the single pass in realOf below rely on ascending
    // order.
    std::sort(rows.HiddenIdx.begin(), rows.HiddenIdx.end());
    // By real rows, so that the rows of a contracted group (kept hidden) and
    // of nested contracted groups count as well as the rows in sight.
    const auto realOf = [&](int displ) {
        // The reverse of DisplRow: each hidden row at or before the current number pushes it on by
        // one. With rows 3 and 4 hidden, display row 3 becomes 4 and then 5.
        int real = displ;
        for (int h : rows.HiddenIdx)
            if (h <= real)
                ++real;
        return real;
    };
    const int real = realOf(ADisplNode);
    const int span = GetNodeSpan(ADisplNode);
    rows.First = real + 1;
    if (span > 0) {
        // The span counts the node row too: a node at real row 5 with span 4 owns rows 6 to 8. The
        // limit holds Last inside the grid when the span reaches past the end.
        rows.Last = std::min(real + span - 1, TotalRowCount() - 1);
    } else {
        // Up to the next node row; the hidden rows before it belong to the group.
        const int end = NodeSpanEnd(ADisplNode);
        // With rows 3 and 4 hidden and end at display row 2, the next node is real row 5 and Last
        // is 4. Without a further node the group takes in hidden rows at the grid's end.
        rows.Last = end + 1 < RowCount() ? realOf(end + 1) - 1 : TotalRowCount() - 1;
    }
    return rows;
}

// A hidden row's graphic comes from its store entry, since CheckGraphic knows display rows only.
// For a shown row the graphic may be of any kind, so callers still have to sort by type.
TCellGraphic *TLoomStringGrid::GroupRowGraphic(const TGroupRows &Rows, int ACol, int RealRow)
{
    const TGridItem *e = Rows.EntryOf(RealRow);
    if (!e)
        return CheckGraphic(ACol, Rows.DisplRow(RealRow));
    const auto *p = dynamic_cast<const TCellProperties *>(e->CellObject(ACol));
    auto *g = p ? dynamic_cast<TCellGraphic *>(p->GraphicObject()) : nullptr;
    return g && IsCheck(g->CellType()) ? g : nullptr;
}

// Returns false for a row that has no box, which ShowGroupCheckState leaves out of its count.
bool TLoomStringGrid::GroupRowCheckState(const TGroupRows &Rows, int ACol, int RealRow, TCheckBoxState &State)
{
    TGridItem *e = Rows.EntryOf(RealRow);
    if (!e)
        return GetCheckBoxState(ACol, Rows.DisplRow(RealRow), State);
    const TCellGraphic *g = GroupRowGraphic(Rows, ACol, RealRow);
    if (!g)
        return false;
    switch (g->CellType()) {
    case ctCheckBox: State = BoolToCheckBoxState(g->CellBoolean()); return true;
    case ctTriStateCheckBox: State = g->CellCheckBoxState(); return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        QString t;
        GetCheckTrue(ACol, RealRow, t);
        // A stored row can hold fewer items than the column number asks for; such a cell counts as
        // unchecked.
        State = BoolToCheckBoxState(ACol < e->Items()->Count() && e->Items()->Get(ACol) == t);
        return true;
    }
    default: return false; // a row's selection flag does not travel with a hidden row
    }
}

// Sets one row of a group, shown or hidden, without calling NotifyCheckBoxChange for it. Rows
// without a box are passed over.
void TLoomStringGrid::SetGroupRowCheck(const TGroupRows &Rows, int ACol, int RealRow, bool State)
{
    TCellGraphic *g = GroupRowGraphic(Rows, ACol, RealRow);
    if (!g)
        return;
    TGridItem *e = Rows.EntryOf(RealRow);
    if (!e) {
        const int d = Rows.DisplRow(RealRow);
        // A nested group's header box follows its rows as they change.
        if (g->CellType() == ctTriStateCheckBox)
            SetCheckBoxState(ACol, d, BoolToCheckBoxState(State));
        else
            SetCheckBoxState(ACol, d, State);
        return;
    }
    switch (g->CellType()) {
    case ctCheckBox: g->SetCellBoolean(State); break;
    case ctTriStateCheckBox: g->SetCellCheckBoxState(BoolToCheckBoxState(State)); break;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        QString v;
        if (State)
            GetCheckTrue(ACol, RealRow, v);
        else
            GetCheckFalse(ACol, RealRow, v);
        if (ACol < e->Items()->Count())
            e->Items()->Put(ACol, v);
        break;
    }
    default: break;
    }
}

// Nested node rows lie inside the range too, so one call reaches rows at any depth.
void TLoomStringGrid::CheckGroupRows(int ACol, int ADisplNode, bool State)
{
    const TGroupRows rows = GroupRows(ADisplNode);
    for (int r = rows.First; r <= rows.Last; ++r)
        SetGroupRowCheck(rows, ACol, r, State);
}

// Works out a header's box from the rows below it: three boxes with two checked give grayed. A
// grayed row counts as neither checked nor unchecked, so it grays its header as well. Only a
// three-state header box takes the result.
void TLoomStringGrid::ShowGroupCheckState(int ACol, int ADisplNode)
{
    const TGroupRows rows = GroupRows(ADisplNode);
    int checked = 0, unchecked = 0, boxes = 0;
    for (int r = rows.First; r <= rows.Last; ++r) {
        TCheckBoxState s = cbUnchecked;
        if (!GroupRowCheckState(rows, ACol, r, s))
            continue; // a summary row, or a row without a box
        ++boxes;
        checked += s == cbChecked ? 1 : 0;
        unchecked += s == cbUnchecked ? 1 : 0;
    }
    // With no boxes below, the header keeps what it shows; otherwise 0 checked of 0 would pass as
    // fully checked.
    if (boxes == 0)
        return;
    SetCheckBoxState(ACol, ADisplNode, checked == boxes ? cbChecked : (unchecked == boxes ? cbUnchecked : cbGrayed));
}

int TLoomStringGrid::GroupLastShownRow(int ADisplNode)
{
    const TGroupRows rows = GroupRows(ADisplNode);
    // DisplRow of the row after the group, less one, is the last shown row even if the group ends
    // in hidden rows. With node row 2 and rows 3 and 4 hidden, DisplRow(5) is 3 and the result is
    // 2, the node itself.
    return std::max(ADisplNode, rows.DisplRow(rows.Last + 1) - 1);
}

// Counts hidden rows and nested node rows, but not the node.
int TLoomStringGrid::GroupRowCount(int ADisplNode)
{
    const TGroupRows rows = GroupRows(ADisplNode);
    return rows.Last - rows.First + 1;
}

// Leaves the fixed rows out and notifies for each box that really changes. Three-state boxes are
// refused by SetCheckBoxStateWithEvents and keep their state.
void TLoomStringGrid::CheckAll(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetCheckBoxStateWithEvents(ACol, r, true);
    RepaintCell(DisplColIndex(ACol), Row());
}

void TLoomStringGrid::UnCheckAll(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetCheckBoxStateWithEvents(ACol, r, false);
}

// ---- radio buttons ---------------------------------------------------------------------------------

void TLoomStringGrid::AddRadioButton(int ACol, int ARow, bool State)
{
    if (ACol < 0 || ARow < 0 || ACol >= TotalColCount() || ARow >= TotalRowCount())
        throw ELoomGridError(QStringLiteral("Invalid cell"));
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetRadioButton(State, true, haBeforeText, NewBoxVAlign());
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::RemoveRadioButton(int ACol, int ARow)
{
    // The type test keeps a graphic of another kind in the cell from being removed.
    if (GetCellType(ACol, ARow) == ctRadioButton)
        RemoveCellGraphic(ACol, ARow);
}

bool TLoomStringGrid::HasRadioButton(int ACol, int ARow)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    return g && g->CellType() == ctRadioButton;
}

bool TLoomStringGrid::IsRadioButtonChecked(int ACol, int ARow)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    return g && g->CellType() == ctRadioButton && g->CellBoolean();
}

// Returns true when the cell has a radio button, even if its state was right already. It does not
// clear the column's other buttons; ToggleRadioButton and SetRadioButtonColumnIndex see to that.
bool TLoomStringGrid::SetRadioButtonState(int ACol, int ARow, bool State)
{
    TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRadioButton)
        return false;
    if (g->CellBoolean() != State) {
        g->SetCellBoolean(State);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
    return true;
}

void TLoomStringGrid::AddRadioButtonColumn(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        AddRadioButton(ACol, r, false);
}

void TLoomStringGrid::RemoveRadioButtonColumn(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        RemoveRadioButton(ACol, r);
}

// Index is a display row. A value that matches no row from FixedRows on, such as -1, clears these
// buttons.
void TLoomStringGrid::SetRadioButtonColumnIndex(int ACol, int Index)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        SetRadioButtonState(ACol, r, r == Index);
}

// The topmost checked button wins; -1 means none is checked.
int TLoomStringGrid::GetRadioButtonColumnIndex(int ACol)
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (IsRadioButtonChecked(ACol, r))
            return r;
    return -1;
}

void TLoomStringGrid::ToggleRadioButton(int ACol, int ARow, bool FromClick)
{
    TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!g || g->CellType() != ctRadioButton)
        return;
    if (FromClick && !ControlLook()->CheckAlwaysActive()) {
        bool canEdit = true;
        CanEditCellQuery(ACol, ARow, canEdit);
        if (!canEdit)
            return;
    }
    // A checked button stays checked when clicked; it is cleared by choosing another one in its
    // column.
    if (g->CellBoolean())
        return;
    g->SetCellBoolean(true);
    RepaintCell(DisplColIndex(ACol), ARow);
    // Starts at row 0, so a checked button in a fixed row is cleared too.
    for (int r = 0; r < RowCount(); ++r)
        if (r != ARow && IsRadioButtonChecked(ACol, r))
            SetRadioButtonState(ACol, r, false);
}

// ---- images ----------------------------------------------------------------------------------------

void TLoomStringGrid::AddImageIdx(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    // Without an image list nothing is created, and a graphic already in the cell survives.
    if (!GridImages())
        return;
    CreateCellGraphic(ACol, ARow)->SetImageIdx(Aidx, hal, val);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val)
{
    if (!GridImages())
        return;
    // A change of the image list repaints the cell that shows it.
    CreateCellGraphic(ACol, ARow)->SetMultiImage(ACol, ARow, Dir, hal, val, [this](TObject *, int c, int r) {
        RepaintCell(DisplColIndex(c), r);
    });
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::RemoveMultiImage(int ACol, int ARow)
{
    if (GetCellType(ACol, ARow) == ctImages)
        RemoveCellGraphic(ACol, ARow);
}

void TLoomStringGrid::RemoveImageIdx(int ACol, int ARow)
{
    if (GetCellType(ACol, ARow) == ctImageList)
        RemoveCellGraphic(ACol, ARow);
}

// Leaves idx as it was when the cell shows no list image or the grid has no image list.
bool TLoomStringGrid::GetImageIdx(int ACol, int ARow, int &idx)
{
    const TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (!GridImages() || !g || g->CellType() != ctImageList)
        return false;
    idx = g->CellIndex();
    return true;
}

void TLoomStringGrid::SetImageIdx(int ACol, int ARow, int Idx)
{
    TCellGraphic *g = CheckGraphic(ACol, ARow);
    if (GridImages() && g && g->CellType() == ctImageList)
        g->SetCellIndex(Idx);
}

void TLoomStringGrid::AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    if (!GridImages())
        return;
    CreateCellGraphic(ACol, ARow)->SetDataImage(Aidx, hal, val);
    // The text carries the image number, and text already there wins: with Aidx 3 an empty cell
    // becomes "3", while "5" stays "5".
    if (Cells(ACol, ARow).isEmpty())
        SetCells(ACol, ARow, QString::number(Aidx));
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TLoomStringGrid::RemoveDataImage(int ACol, int ARow)
{
    if (GetCellType(ACol, ARow) == ctDataImage) {
        RemoveCellGraphic(ACol, ARow);
        // The text was the image's number, so it goes along with the image.
        SetCells(ACol, ARow, QString());
    }
}

bool TLoomStringGrid::HasDataImage(int ACol, int ARow) { return GetCellType(ACol, ARow) == ctDataImage; }
