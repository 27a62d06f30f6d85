// Grouping: runs of equal values in one column become groups under node
// header rows (with optional summary rows), the column itself leaves the
// table and comes back with UnGroup; GroupCalc writes per-group results.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/data/grid_group.h"
#include "controls/grid/core/grid_settings.h"

namespace {

// Compared against first, so the first row walked always starts a group.
const QString GroupSentinel = QStringLiteral("\u00FF\u00FE");

} // namespace

void TLoomStringGrid::ColourGroupRow(int ARow, bool Header)
{
    const TGrouping *g = Grouping();
    const TColor from = Header ? g->HeaderColor() : g->SummaryColor();
    const TColor to = Header ? g->HeaderColorTo() : g->SummaryColorTo();
    const TColor text = Header ? g->HeaderTextColor() : g->SummaryTextColor();
    if (from != clNone)
        SetRowColor(ARow, from);
    if (to != clNone)
        SetRowColorTo(ARow, to);
    if (text != clNone)
        SetRowFontColor(ARow, text);
}

void TLoomStringGrid::ResetGroupRowColours(int ARow, bool Header)
{
    const TGrouping *g = Grouping();
    if ((Header ? g->HeaderColor() : g->SummaryColor()) != clNone)
        SetRowColor(ARow, clNone);
    if ((Header ? g->HeaderColorTo() : g->SummaryColorTo()) != clNone)
        SetRowColorTo(ARow, clNone);
}

// Grouping needs rows with equal values next to each other. The grid's sort
// brings them together when it runs; rows still scattered afterwards are
// put in a stable order of the column's texts here.
void TLoomStringGrid::OrderRowsForGrouping(int Colindex)
{
    const int first = FixedRows(), last = RowCount() - 1 - FixedFooters();
    if (last <= first)
        return;
    // Most often the sort has brought equal texts together: that is checked
    // on the texts where the table keeps them, without a copy of each.
    {
        std::vector<QStringView> views;
        views.reserve(std::size_t(last - first + 1));
        for (int r = first; r <= last; ++r)
            views.push_back(CellView(Colindex, r));
        if (GroupKeysFormRuns(views))
            return;
    }
    std::vector<QString> keys;
    keys.reserve(std::size_t(last - first + 1));
    for (int r = first; r <= last; ++r)
        keys.push_back(GridCells(Colindex, r));
    const std::vector<int> order = GroupRowOrder(keys);
    // Apply the permutation with swaps, one cycle at a time.
    std::vector<int> where(order.size()), at(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        where[i] = int(i); // where[row] = current position of original row
        at[i] = int(i);    // at[pos] = original row now at pos
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int want = order[i];
        const int from = where[std::size_t(want)];
        if (from == int(i))
            continue;
        SortSwapRows(first + int(i), first + from);
        const int displaced = at[i];
        at[std::size_t(from)] = displaced;
        where[std::size_t(displaced)] = from;
        at[i] = want;
        where[std::size_t(want)] = int(i);
    }
}

void TLoomStringGrid::Group(int Colindex)
{
    // Column 0 holds the nodes; it cannot be the grouped column.
    if (Colindex < FixedCols() || Colindex < 1 || Colindex >= ColCount())
        return;
    if (FGroupColumn != -1)
        UnGroup();
    if (RowCount() <= FixedRows() + FixedFooters())
        return;
    BeginUpdate();
    FIsGrouping = true;
    try {
        const TGrouping *grouping = Grouping();
        const bool summary = grouping->Summary();
        FGroupColumn = Colindex;
        FGroupWidth = ColWidths(Colindex);
        if (FixedRows() > 0)
            FGroupCaption = GridCells(Colindex, 0);
        if (FixedFooters() > 0)
            FGroupFooter = GridCells(Colindex, RowCount() - 1);
        const int h = Colindex == 1 ? 2 : 1;
        if (SortSettings()->AutoSortForGrouping()) {
            SortSettings()->SetColumn(Colindex);
            QSort();
            OrderRowsForGrouping(Colindex);
        }
        // Flags, hidden rows and cell controls are tied to row positions;
        // inserting row by row keeps them with their rows. Without any, the
        // rows move to their final places in one pass.
        const bool rowBound = NumHiddenRows() > 0 || FRowSelect->Count() > 0 || FSelectedRows->Count() > 0
                              || FModifiedRows->Count() > 0 || FEnabledRows->Count() > 0
                              || (FControlList && FControlList->Count() > 0);
        if (rowBound) {
            QString prev = GroupSentinel;
            int header = -1;
            int r = FixedRows();
            auto closeGroup = [&]() {
                if (summary && header > FixedRows()) {
                    InsertRows(header, 1);
                    SetSummaryRow(RealRowIndex(header));
                    if (!grouping->MergeSummary())
                        ColourGroupRow(header, false);
                    ++header;
                    ++r;
                }
                AddNode(RealRowIndex(header), r - header);
            };
            while (r <= RowCount() - 1 - FixedFooters()) {
                const QString v = GridCells(Colindex, r);
                if (v != prev) {
                    if (header != -1)
                        closeGroup();
                    InsertRows(r, 1);
                    SetCells(h, r, v);
                    if (!grouping->MergeHeader())
                        ColourGroupRow(r, true);
                    header = r;
                    ++r;
                }
                if (r < RowCount() - 1)
                    prev = GridCells(Colindex, r);
                ++r;
            }
            if (header != -1) {
                closeGroup();
                if (!grouping->MergeHeader())
                    ColourGroupRow(header, true);
            } else {
                AddNode(FixedRows(), r - 1);
            }
            if (summary) {
                InsertRows(r, 1);
                SetSummaryRow(RealRowIndex(r));
                if (!grouping->MergeSummary())
                    ColourGroupRow(r, false);
            }
        } else {
            // Runs of equal texts become groups: a header row above each run
            // and, with Summary, a summary row below it. The rows move to their
            // final places in one pass from the bottom up.
            const int first = FixedRows(), last = RowCount() - 1 - FixedFooters();
            const int total = last - first + 1;
            // The runs found on the texts where the table keeps them; only
            // the header texts are copied (the rows move below).
            std::vector<int> starts;
            {
                std::vector<QStringView> views;
                views.reserve(std::size_t(total));
                for (int r = first; r <= last; ++r)
                    views.push_back(CellView(Colindex, r));
                starts = GroupRunStarts(views);
            }
            std::vector<QString> heads;
            heads.reserve(starts.size());
            for (const int k : starts)
                heads.push_back(GridCells(Colindex, first + k));
            const int groups = int(starts.size());
            const int perGroup = summary ? 2 : 1;
            const int oldCount = RowCount();
            const int extra = groups * perGroup;
            SetRowCount(oldCount + extra);
            auto runEnd = [&](int k) { return k + 1 < groups ? starts[std::size_t(k) + 1] - 1 : total - 1; };
            auto headerAt = [&](int k) { return first + starts[std::size_t(k)] + k * perGroup; };
            // The header and summary rows go in among the others in one pass
            // over the row records (every real column, objects with them):
            // the rows of group k move down by k * perGroup + 1, the footers
            // by `extra`, and the rows the table grew by drop off the end.
            // The heights move the same way.
            std::vector<int> places;
            places.reserve(std::size_t(extra));
            for (int k = 0; k < groups; ++k) {
                places.push_back(headerAt(k));
                if (summary)
                    places.push_back(first + runEnd(k) + k * perGroup + 2);
            }
            StoreInsertRowsAt(places, oldCount + extra);
            {
                // Row first + i takes the height row first + order[i] had;
                // the places take those of the grown rows until reset below.
                const int count = oldCount + extra - first;
                std::vector<int> order(std::size_t(count), -1);
                for (int k = 0; k < groups; ++k)
                    for (int i = starts[std::size_t(k)]; i <= runEnd(k); ++i)
                        order[std::size_t(i + k * perGroup + 1)] = i;
                for (int r = last + 1; r < oldCount; ++r)
                    order[std::size_t(r - first + extra)] = r - first;
                int grown = oldCount - first;
                for (int &from : order)
                    if (from < 0)
                        from = grown++;
                PermuteRowHeights(first, order);
            }
            for (const int row : places)
                SetRowHeights(row, DefaultRowHeight());
            InvalidateGrid();
            for (int k = 0; k < groups; ++k) {
                const int header = headerAt(k);
                const int rows = runEnd(k) - starts[std::size_t(k)] + 1;
                SetCells(h, header, heads[std::size_t(k)]);
                if (!grouping->MergeHeader())
                    ColourGroupRow(header, true);
                AddNode(RealRowIndex(header), rows + 1);
                if (summary) {
                    SetSummaryRow(RealRowIndex(header + rows + 1));
                    if (!grouping->MergeSummary())
                        ColourGroupRow(header + rows + 1, false);
                }
            }
        }
        RemoveCols(Colindex, 1);
        if (grouping->MergeHeader() || (grouping->MergeSummary() && summary)) {
            for (int row = FixedRows(); row < RowCount(); ++row) {
                if (IsNode(row) && grouping->MergeHeader()) {
                    MergeCells(1, row, ColCount() - 1, 1);
                    SetColors(1, row, grouping->HeaderColor());
                } else if ((row + 1 == RowCount() || IsNode(row + 1)) && grouping->MergeSummary() && summary
                           && IsSummary(row)) {
                    MergeCells(1, row, ColCount() - 1, 1);
                    SetColors(1, row, grouping->SummaryColor());
                }
            }
        }
        if (CellNode()->ExpandOne())
            for (int row = FixedRows(); row < RowCount(); ++row)
                if (IsNode(row)) {
                    ExpandNode(RealRowIndex(row));
                    break;
                }
        if (Col() >= ColCount() || Row() >= RowCount())
            FocusCell(FixedCols(), FixedRows());
        if (FixedRows() < RowCount())
            SetRow(FixedRows());
    } catch (...) {
        FIsGrouping = false;
        EndUpdate();
        throw;
    }
    FIsGrouping = false;
    EndUpdate();
}

void TLoomStringGrid::UnGroup()
{
    if (FGroupColumn <= 0)
        return;
    const bool expandOne = CellNode()->ExpandOne();
    CellNode()->SetExpandOne(false);
    ExpandAll();
    const TGrouping *grouping = Grouping();
    const int h = FGroupColumn == 1 ? 2 : 1;
    InsertCols(FGroupColumn, 1);
    SetColWidths(FGroupColumn, FGroupWidth);
    if (FixedRows() > 0)
        SetCells(FGroupColumn, 0, FGroupCaption);
    if (FixedFooters() > 0)
        SetCells(FGroupColumn, RowCount() - 1, FGroupFooter);
    FIsGrouping = true;
    QString v;
    int r = FixedRows();
    auto dropRow = [this](int row) {
        for (int c = 0; c < TotalColCount(); ++c)
            SetGridCells(c, row, QString());
        RemoveRowsInternal(row, 1);
    };
    while (r <= RowCount() - 1 - FixedFooters()) {
        if (IsNode(r)) {
            const int s = r + GetNodeSpan(r);
            if (grouping->Summary() && s < RowCount() && IsSummary(s)) {
                if (grouping->MergeSummary())
                    SplitCells(1, s);
                else
                    ResetGroupRowColours(s, false);
                RemoveCellGraphic(0, s);
                dropRow(s);
            }
            v = GridCells(h, r);
            RemoveNode(RealRowIndex(r));
            if (grouping->MergeHeader())
                SplitCells(1, r);
            else
                ResetGroupRowColours(r, true);
            dropRow(r);
        } else {
            if (!IsSummary(r))
                SetCells(FGroupColumn, r, v);
            ++r;
        }
    }
    FIsGrouping = false;
    FGroupColumn = -1;
    CellNode()->SetExpandOne(expandOne);
    Invalidate();
}

void TLoomStringGrid::SubGroup(int Colindex)
{
    if (Colindex < FixedCols() || Colindex + 1 >= ColCount())
        return;
    const TGrouping *grouping = Grouping();
    BeginUpdate();
    FGroupColumn = Colindex;
    FGroupWidth = ColWidths(Colindex);
    if (FixedRows() > 0)
        FGroupCaption = GridCells(Colindex, 0);
    if (FixedFooters() > 0)
        FGroupFooter = GridCells(Colindex, RowCount() - 1);
    const int h = Colindex + 1;
    auto plainRow = [this](int row) { return !IsNode(row) && !IsSummary(row); };
    auto closeSubGroup = [&](int header, int end) {
        AddNode(RealRowIndex(header), end - header);
        NodeGraphic(header)->SetCellVar(Colindex);
        if (grouping->MergeHeader()) {
            MergeCells(h, header, ColCount() - h, 1);
            SetColors(h, header, grouping->HeaderColor());
        } else {
            ColourGroupRow(header, true);
        }
    };
    // The first data row is the header of the first group.
    QString prev = GroupSentinel;
    int header = -1;
    int r = FixedRows() + 1;
    while (r < RowCount() - FixedFooters()) {
        const QString v = Cells(Colindex, r);
        if (v != prev || !plainRow(r)) {
            if (header != -1 && plainRow(header))
                closeSubGroup(header, r);
            if (plainRow(r)) {
                InsertChildRow(RealRowIndex(r), 0);
                SetCells(h, r, v);
            }
            header = r;
            ++r;
        }
        if (r < RowCount() && plainRow(r - 1)) {
            prev = Cells(Colindex, r);
            SetCells(Colindex, r, QString());
            ++r;
        } else {
            prev = GroupSentinel;
        }
    }
    if (header == -1 || !IsSummary(header)) {
        if (header == -1) {
            if (r < RowCount()) {
                InsertChildRow(RealRowIndex(r), 0);
                AddNode(RealRowIndex(r), 2);
                NodeGraphic(r)->SetCellVar(Colindex);
                if (r + 1 < RowCount()) {
                    SetCells(h, r, Cells(Colindex, r + 1));
                    SetCells(Colindex, r + 1, QString());
                }
                ++r;
            }
        } else if (plainRow(header)) {
            closeSubGroup(header, r);
        }
        if (r <= RowCount() - 1 && r > 0 && plainRow(r - 1)) {
            SetCells(Colindex, r, QString());
            ++r;
        }
        if (grouping->Summary()) {
            InsertRows(r, 1);
            SetSummaryRow(RealRowIndex(r));
            if (grouping->MergeSummary()) {
                MergeCells(h, r, ColCount() - h, 1);
                SetColors(h, r, grouping->SummaryColor());
            } else {
                ColourGroupRow(r, false);
            }
        }
    }
    if (FixedRows() < RowCount())
        SetRow(FixedRows());
    EndUpdate();
}

void TLoomStringGrid::SubUnGroup(int Colindex)
{
    ExpandAll();
    QString v;
    int r = FixedRows();
    while (r <= RowCount() - FixedFooters() - 1) {
        if (IsNode(r)) {
            const QVariant recorded = NodeGraphic(r)->CellVar();
            if (recorded.toInt() == Colindex && recorded.toInt() != -1) {
                v = Cells(Colindex + 1, r);
                RemoveNode(RealRowIndex(r));
                if (!Grouping()->MergeHeader())
                    ResetGroupRowColours(r, true);
                RemoveChildRow(r);
            } else {
                ++r;
            }
        } else {
            SetCells(Colindex, r, v);
            ++r;
        }
    }
}

void TLoomStringGrid::SetGroupColumn(int Value)
{
    if (Value == -1)
        UnGroup();
    else if (Value > 0)
        Group(Value);
}

void TLoomStringGrid::GroupCalc(int Colindex, int Method)
{
    // Group calculations raise no error: a column the grid does not have gets nothing.
    if (Colindex < 0 || Colindex >= TotalColCount())
        return;
    const bool summary = Grouping()->Summary();
    int r = FixedRows();
    while (r < RowCount()) {
        if (!IsNode(r) || GetNodeState(r)) {
            ++r;
            continue;
        }
        const int s = std::max(GetNodeSpan(r), 1);
        const int from = r + 1, to = r + s - 1;
        const int target = summary ? r + s : r;
        if (target < RowCount() && to >= from) {
            switch (Method) {
            case 1: SetFloats(Colindex, target, ColumnSum(Colindex, from, to)); break;
            case 2: SetFloats(Colindex, target, ColumnAvg(Colindex, from, to)); break;
            case 3: SetFloats(Colindex, target, ColumnMin(Colindex, from, to)); break;
            case 4: SetFloats(Colindex, target, ColumnMax(Colindex, from, to)); break;
            case 5: SetInts(Colindex, target, s - 1); break;
            case 6: {
                double res = 0;
                if (OnGroupCalc)
                    OnGroupCalc(this, Colindex, from, to, res);
                SetFloats(Colindex, target, res);
                break;
            }
            case 7: SetFloats(Colindex, target, ColumnDistinct(Colindex, from, to)); break;
            case 8: SetFloats(Colindex, target, ColumnStdDev(Colindex, from, to)); break;
            default: break;
            }
        } else if (Method == 5 && target < RowCount()) {
            SetInts(Colindex, target, s - 1);
        }
        r += s;
    }
}

void TLoomStringGrid::GroupCalcWithFooter(int Colindex, int Method, TColumnCalcType FooterCalc)
{
    GroupCalc(Colindex, Method);
    // A column the grid does not have gets no footer calculation (and no
    // error: group calculations raise none).
    if (FloatingFooter()->Visible() && Colindex >= 0 && Colindex < TotalColCount())
        SetColumnCalc(Colindex, FooterCalc);
}
