// Node rows: a node in column 0 heads a span of rows below it; contracting
// moves the span's rows into the hidden-row store and expanding brings them
// back in place. Nodes nest: every row counts in its column-0 properties the
// spans it lies in. Summary rows close a group with a marker graphic.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"

#include <algorithm>

TCellGraphic *TLoomStringGrid::NodeGraphic(int ADisplRow) const
{
    if (ADisplRow < 0 || ADisplRow >= RowCount())
        return nullptr;
    return dynamic_cast<TCellGraphic *>(GraphicObjects(0, ADisplRow));
}

bool TLoomStringGrid::IsNode(int ARow)
{
    const TCellGraphic *g = NodeGraphic(ARow);
    return g && g->CellType() == ctNode;
}

bool TLoomStringGrid::IsSummary(int ARow)
{
    const TCellGraphic *g = NodeGraphic(ARow);
    return g && g->CellType() == ctSummary;
}

void TLoomStringGrid::AddNode(int ARow, int Span)
{
    const int r = DisplRowIndex(ARow);
    if (r < 0 || r >= RowCount())
        return;
    const QString keep = GridCells(0, r);
    TCellGraphic *g = CreateCellGraphic(0, r);
    g->SetCellType(ctNode);
    g->SetCellAngle(r);
    g->SetCellBoolean(false);
    g->SetCellIndex(Span);
    g->SetCellHAlign(haBeforeText);
    g->SetCellVAlign(vaCenter);
    g->SetCellErrFrom(0);
    g->SetCellVar(-1);
    if (GridCells(0, r) != keep)
        SetGridCells(0, r, keep);
    // A span reaching past the last row covers the rows there are.
    const int last = std::min(r + Span - 1, RowCount() - 1);
    // Rows without a record get one; on body rows whose records start alike
    // the first one made is queried and the others copy it.
    const bool alike = NewCellsStartAlike(0);
    const int bodyEnd = RowCount() - FFixedFooters;
    const TCellProperties *model = nullptr;
    bool copied = false;
    for (int i = r; i <= last; ++i) {
        TCellProperties *p = PropsAt(0, i);
        if (!p) {
            const bool body = alike && i >= FixedRows() && i < bodyEnd && !CellView(0, i).startsWith(u'=');
            if (body && model) {
                p = NewCellPropertiesLike(0, i, *model);
                copied = true;
            } else {
                p = CellProperties(0, i);
                if (body)
                    model = p;
            }
        }
        p->SetNodeLevel(p->NodeLevel() + 1);
    }
    // A new record repaints its cell as it is given its values.
    if (copied)
        RepaintCol(0);
    if (FNumNodes == 0)
        RepaintCol(0);
    ++FNumNodes;
    if (Col() == 0 && ColCount() > 1)
        SetCol(1);
}

void TLoomStringGrid::RemoveNode(int ARow)
{
    ExpandNode(ARow);
    const int r = DisplRowIndex(ARow);
    if (!IsNode(r))
        return;
    const int last = std::min(r + NodeGraphic(r)->CellIndex() - 1, RowCount() - 1);
    for (int i = r; i <= last; ++i)
        if (TCellProperties *p = PropsAt(0, i))
            p->SetNodeLevel(std::max(p->NodeLevel() - 1, 0));
    RemoveCellGraphicOfType(0, r, ctNode);
    FNumNodes = std::max(FNumNodes - 1, 0);
}

void TLoomStringGrid::RemoveAllNodes()
{
    for (int r = 0; r < RowCount(); ++r)
        if (IsNode(r))
            RemoveNode(RealRowIndex(r));
    Invalidate();
}

bool TLoomStringGrid::GetNodeState(int ARow)
{
    const TCellGraphic *g = NodeGraphic(ARow);
    return g && g->CellType() == ctNode && g->CellBoolean();
}

void TLoomStringGrid::SetNodeState(int ARow, bool Value)
{
    if (!IsNode(ARow) || GetNodeState(ARow) == Value)
        return;
    if (Value)
        ContractNode(RealRowIndex(ARow));
    else
        ExpandNode(RealRowIndex(ARow));
}

int TLoomStringGrid::GetNodeLevel(int ARow)
{
    if (!IsNode(ARow))
        return -1;
    const TCellProperties *p = PropsAt(0, ARow);
    return p ? p->NodeLevel() : 0;
}

int TLoomStringGrid::GetNodeSpan(int ARow) { return IsNode(ARow) ? NodeGraphic(ARow)->CellIndex() : -1; }

void TLoomStringGrid::SetNodeSpan(int ARow, int Span)
{
    if (IsNode(ARow))
        NodeGraphic(ARow)->SetCellIndex(Span);
}

void TLoomStringGrid::UpdateNodeSpan(int ARow, int Delta)
{
    if (IsNode(ARow))
        NodeGraphic(ARow)->SetCellIndex(NodeGraphic(ARow)->CellIndex() + Delta);
}

int TLoomStringGrid::GetSubNodeCount(int ARow) { return IsNode(ARow) ? NodeGraphic(ARow)->CellErrFrom() : 0; }

void TLoomStringGrid::UpdateSubNodeCount(int ARow, int Delta)
{
    if (IsNode(ARow))
        NodeGraphic(ARow)->SetCellErrFrom(NodeGraphic(ARow)->CellErrFrom() + Delta);
}

int TLoomStringGrid::NodeSpanEnd(int ADisplRow)
{
    const int span = NodeGraphic(ADisplRow)->CellIndex();
    if (span > 0)
        return std::min(ADisplRow + span - 1, RowCount() - 1);
    int r = ADisplRow + 1;
    while (r < RowCount() && !IsNode(r))
        ++r;
    return r - 1;
}

void TLoomStringGrid::ExpandNode(int ARow)
{
    if (CellNode()->ExpandOne()) {
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (IsNode(r) && !GetNodeState(r) && RealRowIndex(r) != ARow)
                ContractNode(RealRowIndex(r));
    }
    const int r = DisplRowIndex(ARow);
    if (!IsNode(r) || IsHiddenRow(ARow) || !GetNodeState(r))
        return;
    NodeGraphic(r)->SetCellBoolean(false);
    // Every hidden row between the node and the next shown row belongs to
    // the span (nested contracted nodes were flagged expanded when hidden).
    const int endReal = r + 1 < RowCount() ? RealRowIndex(r + 1) : TotalRowCount();
    const bool rowSelect = Options().Contains(goRowSelect);
    const int oldRow = Row(), oldTop = TopRow();
    if (rowSelect)
        SetOptions(Options() - goRowSelect);
    BeginUpdate();
    if (ARow + 1 <= endReal - 1)
        UnHideRows(ARow + 1, endReal - 1);
    EndUpdate();
    if (rowSelect) {
        SetOptions(Options() + goRowSelect);
        if (oldRow < RowCount())
            SetRow(oldRow);
        if (oldTop < RowCount())
            SetTopRow(oldTop);
    }
    CalcFooter(-1);
}

void TLoomStringGrid::ContractNode(int ARow)
{
    HideInplaceEdit();
    const int r = DisplRowIndex(ARow);
    if (!IsNode(r) || IsHiddenRow(ARow) || GetNodeState(r))
        return;
    NodeGraphic(r)->SetCellBoolean(true);
    const int span = NodeGraphic(r)->CellIndex();
    int lastReal;
    if (span > 0) {
        lastReal = std::min(ARow + span - 1, TotalRowCount() - 1);
    } else {
        const int end = NodeSpanEnd(r);
        lastReal = end > r ? RealRowIndex(end) : ARow;
    }
    // Nested nodes that were contracted have their rows hidden already; they
    // go out of sight with the parent and count as expanded from now on.
    for (int i = r + 1; i < RowCount() && RealRowIndex(i) <= lastReal; ++i)
        if (IsNode(i) && GetNodeState(i))
            NodeGraphic(i)->SetCellBoolean(false);
    if (lastReal > ARow)
        HideRows(ARow + 1, lastReal);
    if (Row() >= RowCount())
        SetRow(RowCount() - 1);
    CalcFooter(-1);
}

void TLoomStringGrid::ShowAllHiddenRowsInPlace()
{
    const int n = HiddenEntries().Count();
    if (n == 0)
        return;
    std::vector<std::pair<int, TGridItem *>> hidden;
    hidden.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        auto *e = static_cast<TGridItem *>(HiddenEntries().Items(i));
        hidden.emplace_back(e->Idx(), e);
    }
    std::sort(hidden.begin(), hidden.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const int oldCount = RowCount();
    const int total = oldCount + n;
    SetRowCount(total);
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    // From the bottom up every position is written once: by its hidden row,
    // or by the shown row that moves down to it.
    int e = n - 1;
    int s = oldCount - 1;
    for (int t = total - 1; t >= 0; --t) {
        if (e >= 0 && hidden[std::size_t(e)].first == t) {
            PasteRow(t, *hidden[std::size_t(e)].second);
            SetRowHeights(t, hidden[std::size_t(e)].second->Height());
            --e;
        } else if (s >= 0) {
            if (s != t)
                MoveRowData(s, t);
            --s;
        }
    }
    SetPlatformColCount(wide);
    for (int i = HiddenEntries().Count() - 1; i >= 0; --i)
        delete HiddenEntries().Items(i);
    CellControlsUpdate(false);
}

void TLoomStringGrid::HideShownRowsAtOnce(const std::vector<int> &Rows)
{
    if (Rows.empty())
        return;
    const int wide = ColCount();
    SetPlatformColCount(wide + FNumHidden);
    for (int r : Rows) {
        auto *entry = static_cast<TGridItem *>(HiddenEntries().Add());
        KeepRowAsList(*entry, r);
        entry->SetIdx(r);
        entry->SetHeight(RowHeights(r));
    }
    std::size_t k = 0;
    int target = 0;
    for (int r = 0; r < RowCount(); ++r) {
        if (k < Rows.size() && Rows[k] == r) {
            ++k;
            continue;
        }
        if (target != r)
            MoveRowData(r, target);
        ++target;
    }
    // The hidden rows' objects now live in their store entries.
    for (int r = target; r < RowCount(); ++r)
        ClearRowData(r);
    SetPlatformColCount(wide);
    SetRowCount(std::max(target, 1));
    CellControlsUpdate(false);
}

void TLoomStringGrid::ExpandAll()
{
    BeginUpdate();
    // When every hidden row lies in a contracted node's span, showing them
    // all in one move is the same as expanding node after node. Not so with
    // ExpandOne, where each expansion closes the nodes opened before it.
    bool allInNodes = !CellNode()->ExpandOne() && NumHiddenRows() > 0 && FFilterLevel == 0;
    std::vector<int> hiddenIdx;
    if (allInNodes) {
        for (int i = 0; i < HiddenEntries().Count(); ++i) {
            const auto *e = static_cast<const TGridItem *>(HiddenEntries().Items(i));
            if (e->Level() != 0)
                allInNodes = false;
            hiddenIdx.push_back(e->Idx());
        }
        std::sort(hiddenIdx.begin(), hiddenIdx.end());
    }
    if (allInNodes) {
        // Real index of every display row, and of one past the last.
        std::vector<int> realOf(std::size_t(RowCount()) + 1);
        std::size_t h = 0;
        int real = 0;
        for (int d = 0; d <= RowCount(); ++d) {
            while (h < hiddenIdx.size() && hiddenIdx[h] == real) {
                ++real;
                ++h;
            }
            realOf[std::size_t(d)] = d == RowCount() ? TotalRowCount() : real;
            ++real;
        }
        long covered = 0;
        for (int d = FixedRows(); d < RowCount(); ++d)
            if (IsNode(d) && GetNodeState(d))
                covered += realOf[std::size_t(d) + 1] - realOf[std::size_t(d)] - 1;
        allInNodes = covered == NumHiddenRows();
    }
    if (allInNodes) {
        ShowAllHiddenRowsInPlace();
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (TCellGraphic *g = NodeGraphic(r); g && g->CellType() == ctNode)
                g->SetCellBoolean(false);
    } else {
        // Each expansion shows rows below its node and, with ExpandOne, hides
        // the spans of the other nodes, above it too: display rows move under
        // the walk. The walk holds on to the node's real index, which no
        // hiding moves, and goes on from the first row shown after it.
        for (int d = FixedRows(); d < RowCount();) {
            if (!IsNode(d)) {
                ++d;
                continue;
            }
            const int real = RealRowIndex(d);
            ExpandNode(real);
            d = DisplRowIndex(real + 1);
        }
    }
    EndUpdate();
    CalcFooter(-1);
}

void TLoomStringGrid::ContractAll()
{
    BeginUpdate();
    HideInplaceEdit();
    {
        // Every span must be in view before the outermost nodes are contracted
        // over it: ExpandOne, which would keep all but one node closed, rests
        // for this step (no node stays open in the end, as ExpandOne allows).
        TCellNode *nodes = CellNode();
        const bool expandOne = nodes->ExpandOne();
        nodes->SetExpandOne(false);
        try {
            ExpandAll();
        } catch (...) {
            nodes->SetExpandOne(expandOne);
            EndUpdate();
            throw;
        }
        nodes->SetExpandOne(expandOne);
    }
    // Only the outermost nodes contract. A span counts real rows: rows of it
    // hidden by hand do not stretch it over the shown rows below.
    std::vector<int> outer;
    for (int r = FixedRows(); r < RowCount();) {
        if (IsNode(r)) {
            outer.push_back(r);
            const int span = NodeGraphic(r)->CellIndex();
            r = span > 0 ? std::max(DisplRowIndex(RealRowIndex(r) + span), r + 1) : std::max(NodeSpanEnd(r), r) + 1;
        } else {
            ++r;
        }
    }
    if (NumHiddenRows() == 0) {
        // Nothing hidden: display rows are real rows, so all spans leave at once.
        std::vector<int> rows;
        for (int r : outer) {
            NodeGraphic(r)->SetCellBoolean(true);
            for (int i = r + 1; i <= NodeSpanEnd(r); ++i)
                rows.push_back(i);
        }
        HideShownRowsAtOnce(rows);
        if (Row() >= RowCount())
            SetRow(RowCount() - 1);
    } else {
        // Bottom up, so the rows of the nodes above keep their indexes.
        for (auto it = outer.rbegin(); it != outer.rend(); ++it)
            ContractNode(RealRowIndex(*it));
    }
    EndUpdate();
    CellControlsUpdate(false);
    CalcFooter(-1);
}

int TLoomStringGrid::GetParentRow(int ARow)
{
    if (FNumNodes == 0 || ARow < 0 || ARow >= RowCount())
        return -1;
    int level = 65535;
    int result = -1;
    if (IsNode(ARow)) {
        level = GetNodeLevel(ARow);
        result = ARow;
    }
    int hidden = 0;
    for (int n = ARow - 1; n >= FixedRows(); --n) {
        if (!IsNode(n))
            continue;
        const int span = GetNodeSpan(n);
        if (GetNodeLevel(n) < level && ARow < n + span - hidden)
            return n;
        if (GetNodeState(n))
            hidden += span - 1;
    }
    return result;
}

int TLoomStringGrid::GetNodeSpanType(int ARow)
{
    if (IsNode(ARow))
        return 0;
    if (ARow + 1 >= RowCount() - FixedFooters())
        return 1;
    const TCellProperties *next = PropsAt(0, ARow + 1);
    const TCellProperties *self = PropsAt(0, ARow);
    const int own = self ? self->NodeLevel() : 0;
    return next && next->NodeLevel() >= own && next->NodeLevel() > 0 ? 2 : 1;
}

bool TLoomStringGrid::InNodeGlyph(int ARow, int X)
{
    if (!MouseActions()->PreciseNodeClick())
        return true;
    const int level = std::max(GetNodeLevel(ARow), 1);
    const int indent = CellNode()->NodeIndent();
    int right = 4, left = 4;
    switch (CellNode()->NodeType()) {
    case cnFlat:
    case cnXP:
        break;
    case cn3D:
        right = 6;
        left = 0;
        break;
    case cnGlyph:
        right = CellNode()->ExpandGlyph()->Empty() ? 0 : CellNode()->ExpandGlyph()->Width() / 2;
        left = CellNode()->ExpandGlyph()->Empty() ? 0 : 2;
        break;
    case cnLeaf:
        right = 8;
        left = 2;
        break;
    }
    return left + (level - 1) * indent < X && X < right + level * indent;
}

void TLoomStringGrid::SetSummaryRow(int ARow)
{
    const int r = DisplRowIndex(ARow);
    if (r < 0 || r >= RowCount())
        return;
    const QString keep = GridCells(0, r);
    CreateCellGraphic(0, r)->SetCellType(ctSummary);
    if (GridCells(0, r) != keep)
        SetGridCells(0, r, keep);
}

void TLoomStringGrid::InsertChildRow(int ARow, int InsertAt)
{
    const int r = DisplRowIndex(ARow);
    if (r < 0 || r >= RowCount())
        return;
    const int P = GetParentRow(r);
    int level = 1;
    if (P != -1) {
        UpdateNodeSpan(P, 1);
        UpdateSubNodeCount(P, 1);
        ExpandNode(RealRowIndex(P));
        level = GetNodeLevel(P);
    }
    int inHand = P;
    while (level > 1 && inHand >= FixedRows()) {
        const int A = GetParentRow(inHand);
        if (A == -1 || A == inHand)
            break;
        inHand = A;
        if (GetNodeLevel(A) < level) {
            UpdateNodeSpan(A, 1);
            UpdateSubNodeCount(A, 1);
            ExpandNode(RealRowIndex(A));
            level = GetNodeLevel(A);
        }
    }
    const int at = (IsNode(r) && InsertAt == 0) ? 1 : InsertAt;
    InsertRows(r + at, 1);
    if (IsNode(r) && at == 1) {
        // The node row's texts move into the new row below it.
        for (int c = 0; c < TotalColCount(); ++c) {
            SetGridCellsInForm(c, r + 1, GridCells(c, r), CellWideForm(c, r));
            if (c > 0)
                SetGridCells(c, r, QString());
        }
        SetGridCells(0, r, QString());
    }
    if (P != -1)
        CellProperties(0, r + at)->SetNodeLevel(GetNodeLevel(P));
}

void TLoomStringGrid::RemoveChildRow(int ARow)
{
    if (ARow < FixedRows() || ARow >= RowCount())
        return;
    int P = GetParentRow(ARow);
    if (P != -1 && P != ARow) {
        const int L = GetNodeLevel(P);
        if (GetNodeSpan(P) > 1) {
            UpdateNodeSpan(P, -1);
            UpdateSubNodeCount(P, -1);
        }
        for (;;) {
            ExpandNode(RealRowIndex(P));
            if (GetNodeLevel(P) <= 1)
                break;
            const int A = GetParentRow(P);
            if (A == -1 || A == P || GetNodeLevel(A) >= L)
                break;
            P = A;
            if (GetNodeSpan(P) > 1) {
                UpdateNodeSpan(P, -1);
                UpdateSubNodeCount(P, -1);
            }
        }
    }
    RemoveRows(ARow, 1);
}

bool TLoomStringGrid::NodeGlyphPress(int ACol, int ARow, int X)
{
    if (ACol != 0 || ARow < FixedRows() || !IsNode(ARow) || !InNodeGlyph(ARow, X))
        return false;
    if (OnClickCell)
        OnClickCell(this, ARow, ACol);
    const int real = RealRowIndex(ARow);
    bool allow = true;
    if (GetNodeState(ARow)) {
        if (OnBeforeExpandNode)
            OnBeforeExpandNode(this, ARow, real, allow);
        if (allow) {
            ExpandNode(real);
            if (OnExpandNode)
                OnExpandNode(this, ARow, real);
        }
    } else {
        if (OnBeforeContractNode)
            OnBeforeContractNode(this, ARow, real, allow);
        if (allow) {
            ContractNode(real);
            if (OnContractNode)
                OnContractNode(this, ARow, real);
        }
    }
    if (MouseActions()->MoveRowOnNodeClick() && ARow < RowCount())
        SetRow(ARow);
    return true;
}

void TLoomStringGrid::InsertNormalRow(int ARow)
{
    // InsertRows moves the hidden rows after the insertion point along.
    InsertRows(ARow < TotalRowCount() ? DisplRowIndex(ARow) : RowCount(), 1);
}

void TLoomStringGrid::RemoveNormalRow(int ARow)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    RemoveRows(ARow, 1);
}

// ---- expand cells -------------------------------------------------------------------------

void TLoomStringGrid::AddExpand(int ACol, int ARow, int ExpandedHeight)
{
    if (ACol < 0 || ARow < 0 || ARow >= RowCount())
        return;
    const QString keep = GridCells(ACol, ARow);
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctExpand);
    g->SetCellAngle(ExpandedHeight);
    g->SetCellVar(false);
    g->SetCellIndex(RowHeights(ARow));
    if (GridCells(ACol, ARow) != keep)
        SetGridCells(ACol, ARow, keep);
}

void TLoomStringGrid::RemoveExpand(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctExpand); }

namespace {

TCellGraphic *ExpandGraphic(TLoomStringGrid &g, int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ARow >= g.RowCount())
        return nullptr;
    const TPoint b = g.BaseCell(ACol, ARow);
    auto *graphic = dynamic_cast<TCellGraphic *>(g.GraphicObjects(b.X, b.Y));
    return graphic && graphic->CellType() == ctExpand ? graphic : nullptr;
}

} // namespace

bool TLoomStringGrid::HasExpand(int ACol, int ARow) { return ExpandGraphic(*this, ACol, ARow) != nullptr; }

bool TLoomStringGrid::ToggleExpand(int ACol, int ARow)
{
    TCellGraphic *g = ExpandGraphic(*this, ACol, ARow);
    if (!g)
        return false;
    const bool now = !g->CellVar().toBool();
    g->SetCellVar(now);
    return now;
}

bool TLoomStringGrid::GetExpandState(int ACol, int ARow)
{
    const TCellGraphic *g = ExpandGraphic(*this, ACol, ARow);
    return g && g->CellVar().toBool();
}

int TLoomStringGrid::GetExpandHeight(int ACol, int ARow, bool Expanded)
{
    const TCellGraphic *g = ExpandGraphic(*this, ACol, ARow);
    if (!g)
        return DefaultRowHeight();
    return Expanded ? g->CellAngle() : g->CellIndex();
}
