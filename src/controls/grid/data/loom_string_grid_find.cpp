// The grid's side of find and replace: the range and positions handed to the
// find engine, moving to a found cell, and the type-ahead search.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/data/filter_match.h"
#include "controls/html/html_text.h"

namespace {

// Progress states the find engine reports through ExportNotification.
enum class TFindProgress { esExportStart = 0, esExportNewRow = 1, esExportDone = 2, esExportFail = 4 };

} // namespace

TPoint TLoomStringGrid::DoFind(TPoint StartCell, const QString &S, TFindParameters FindParams)
{
    TPoint result{-1, -1};
    FFindParams = FindParams;
    // Wildcard searches use the filter's conditions unless the owner gives its own.
    const TFindCellMatcher matcher(S, FindParams,
                                   FindConditionMatch ? FindConditionMatch : TFindConditionMatch(&MatchFilter));
    FSearchCache = matcher.SearchText();

    if (ColCount() == FixedCols() || ColCount() == 0)
        return result;
    if (RowCount() + NumHiddenRows() == FixedRows() || RowCount() == 0)
        return result;

    TFindScan scan;
    scan.Params = FindParams;
    if (FindParams.Contains(fnIncludeFixed)) {
        scan.FromCol = 0;
        scan.ToCol = ColCount() - 1;
        scan.FromRow = 0;
        scan.ToRow = RowCount() - 1;
    } else {
        scan.FromCol = FixedCols();
        scan.ToCol = ColCount() - FixedRightCols() - 1;
        scan.FromRow = FixedRows();
        scan.ToRow = RowCount() - FixedFooters() - 1;
    }
    if (FindParams.Contains(fnSelectedCells)) {
        const TGridRect sel = Selection();
        scan.FromCol = sel.Left;
        scan.ToCol = sel.Right;
        scan.FromRow = sel.Top;
        scan.ToRow = sel.Bottom;
    }
    const bool hiddenCols = FindParams.Contains(fnIncludeHiddenColumns);
    const bool hiddenRows = FindParams.Contains(fnIncludeHiddenRows);
    if (hiddenCols)
        scan.ToCol += NumHiddenColumns();
    if (hiddenRows)
        scan.ToRow += NumHiddenRows();
    scan.CurCol = Col();
    scan.CurRow = Row();
    scan.PresetCol = FFindCol;
    scan.PresetRow = FFindRow;
    const TIntList *ignore = FIgnoreColumns.get();
    if (ignore && ignore->Count() > 0)
        scan.IgnoredColumn = [ignore](int c) { return ignore->IndexOf(c) != -1; };
    const bool mapCols = !hiddenCols && NumHiddenColumns() > 0;
    // Without display hooks a cell outside merged areas shows its stored
    // text: it is read in place instead of being copied.
    const bool rawTexts = DisplayTextsStored();
    // A cell in the wide form is searched as its characters; any other text
    // as it stands, whatever it reads like.
    scan.CellText = [this, mapCols, hiddenRows, rawTexts](int c, int r, QString &scratch) -> QStringView {
        const int rc = mapCols ? RealColIndex(c) : c;
        if (!hiddenRows && rawTexts && !PropsAt(rc, r) && !CellWideForm(rc, r))
            return CellView(rc, r);
        scratch = hiddenRows ? AllCells(rc, r) : Cells(rc, r);
        const int d = hiddenRows ? (IsHiddenRow(r) ? -1 : DisplRowIndex(r)) : r;
        if (d >= 0 && IsWideCell(rc, d))
            scratch = gridtext::DecodeWideText(scratch);
        return scratch;
    };
    if (!mapCols && !hiddenRows && rawTexts) {
        // Rows without cell properties (so without merged cells) are read
        // in place, a row at a time (or a cell of one, down a column).
        scan.StoredRow = [this](int r, TGridCellStore::RowTexts &row) {
            row = StoredRow(r);
            return !row.HasObjects() && !row.HasWideForm();
        };
        scan.StoredCells = [this](int c, int r, int count, QStringView *texts, std::uint8_t *inPlace) {
            StorePrefetchCells(c, r + count, count);
            for (int i = 0; i < count; ++i) {
                const TGridCellStore::RowTexts row = StoredRow(r + i);
                inPlace[i] = !row.HasObjects() && !row.HasWideForm();
                if (inPlace[i])
                    texts[i] = row.Text(c);
            }
        };
        scan.ColumnCopy = &FFindColumnCopy;
        scan.Watch.Start = [this](int c) { return StoreWatchColumn(c); };
        scan.Watch.Written = [this](std::uint64_t watch) { return StoreWatchedRows(watch); };
        // Reading a row only reads unless it waits to be written.
        scan.StoredCellsConcurrent = !RowsDeferred();
    }
    scan.Visited = [this](int first, int last) {
        for (int r = first; r <= last; ++r)
            ExportNotification(int(TFindProgress::esExportNewRow), r);
    };

    result = FindInRange(scan, StartCell, matcher);
    if (result.X == -1)
        return result;
    FSearchCell = result;

    if (FindParams.Contains(fnAutoGoto)) {
        int r = result.Y;
        if (hiddenRows) {
            // A row hidden inside a contracted node comes into view by
            // expanding that node; a row hidden otherwise cannot become current.
            if (IsHiddenRow(r) && GridHasNodes()) {
                const int node = FindNodeOfRealRow(r);
                if (node != -1)
                    ExpandNode(RealRowIndex(node));
            }
            if (IsHiddenRow(r))
                return result;
            r = DisplRowIndex(r);
        }
        const int c = hiddenCols ? DisplColIndex(result.X) : result.X;
        if (MouseActions()->DisjunctRowSelect()) {
            ClearRowSelect();
            SetRowSelect(r, true);
            SetRow(r);
        } else {
            if (c >= 0 && c < ColCount())
                SetCol(c);
            SetRow(r);
        }
    }
    return result;
}

int TLoomStringGrid::FindNodeOfRealRow(int ARow)
{
    for (int d = FixedRows(); d < RowCount(); ++d) {
        if (!IsNode(d) || !GetNodeState(d))
            continue;
        const int real = RealRowIndex(d);
        const int next = d + 1 < RowCount() ? RealRowIndex(d + 1) : TotalRowCount();
        if (ARow > real && ARow < next)
            return d;
    }
    return -1;
}

TPoint TLoomStringGrid::Find(TPoint StartCell, const QString &S, TFindParameters FindParams)
{
    ExportNotification(int(TFindProgress::esExportStart), -1);
    const TPoint result = DoFind(StartCell, S, FindParams);
    ExportNotification(int(result.X == -1 ? TFindProgress::esExportDone : TFindProgress::esExportFail), -1);
    if (result.X != -1 && FindParams.Contains(fnAutoGoto)) {
        const int a = FloatingFooter()->Visible() ? 2 : 0;
        if (Row() > TopRow() + VisibleRowCount() - a - 2 && VisibleRowCount() + FixedRows() + a < RowCount())
            SetTopRow(std::min(TopRow() + a + 1, RowCount() - 1));
    }
    return result;
}

// Cell texts are UTF-16 throughout, so the wide search is the same search.
TPoint TLoomStringGrid::FindWide(TPoint StartCell, const QString &S, TFindParameters FindParams)
{
    return Find(StartCell, S, FindParams);
}

TPoint TLoomStringGrid::FindFirst(const QString &S, TFindParameters FindParams)
{
    FSearchCell = Find(TPoint{-1, -1}, S, FindParams);
    return FSearchCell;
}

TPoint TLoomStringGrid::FindNext()
{
    // Once a search has run out, a further FindNext stays out instead of
    // starting over from the top.
    if (FSearchCell.X == -1 && FSearchCell.Y == -1)
        return FSearchCell;
    FSearchCell = Find(FSearchCell, FSearchCache, FFindParams);
    return FSearchCell;
}

int TLoomStringGrid::Replace(const QString &OrigStr, const QString &NewStr, TFindParameters FindParams)
{
    // The text is replaced with the same case rule the search used, so a
    // case-sensitive replace changes only what it found.
    const bool caseSensitive = FindParams.Contains(fnMatchCase);
    const bool hiddenCols = FindParams.Contains(fnIncludeHiddenColumns);
    const bool hiddenRows = FindParams.Contains(fnIncludeHiddenRows);
    int count = 0;
    TPoint at = Find(TPoint{-1, -1}, OrigStr, FindParams);
    while (at.X != -1) {
        const int rc = hiddenCols ? at.X : RealColIndex(at.X);
        // A cell in the wide form is found by its characters: they are
        // replaced, and it keeps its form.
        const int d = hiddenRows ? (IsHiddenRow(at.Y) ? -1 : DisplRowIndex(at.Y)) : at.Y;
        const bool wide = d >= 0 && IsWideCell(rc, d);
        const QString stored = hiddenRows ? AllCells(rc, at.Y) : Cells(rc, at.Y);
        const QString old = wide ? gridtext::DecodeWideText(stored) : stored;
        const QString now = FindReplaceAll(old, OrigStr, NewStr, caseSensitive);
        if (now != old) {
            if (wide)
                SetWideCells(rc, d, gridtext::EncodeWideCell(now));
            else if (hiddenRows)
                SetAllCells(rc, at.Y, now);
            else
                SetCells(rc, at.Y, now);
            ++count;
            if (ShowModified()->Enabled())
                SetRowModified(hiddenRows ? at.Y : RealRowIndex(at.Y), true);
        }
        at = Find(at, OrigStr, FindParams);
    }
    return count;
}

int TLoomStringGrid::Search(const QString &S)
{
    if (RowCount() < 2)
        return -1;
    const int col = SortSettings()->Show() ? SortSettings()->Column() : FixedCols();
    if (col < 0 || col >= TotalColCount())
        return -1;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        const QString stored = Cells(col, r);
        const QString text = HTMLStripTags(IsWideCell(col, r) ? gridtext::DecodeWideText(stored) : stored);
        if (text.left(S.size()).toUpper() == S)
            return r;
    }
    return -1;
}
