// The table's sorting: its settings object, the frame around a sort (column 0
// kept aside, update lock, hidden columns joined in, current row, restores),
// the row exchange that every sort uses, the undo of a sort and the header
// click. The comparisons and the quicksort are in grid_sort.cpp.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/data/grid_sort.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <typeinfo>
#include <utility>
#include <vector>

// ---- the settings ------------------------------------------------------------------------------

void TSortSettings::SetShow(bool Value)
{
    if (Value == FShow)
        return;
    FShow = Value;
    if (FOwner)
        FOwner->Invalidate();
}

void TSortSettings::SetRow(int Value)
{
    if (FOwner && Value >= FOwner->FixedRows())
        throw Exception(QStringLiteral("Sort row should be smaller than number of fixed rows"));
    FRow = Value;
}

void TSortSettings::SetHeaderColour(TColor &Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    if (FOwner && FOwner->FixedRows() > 0)
        for (int c = 0; c < FOwner->ColCount(); ++c)
            FOwner->RepaintCell(c, FOwner->FixedRows() - 1);
}

void TSortSettings::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TSortSettings *>(Source);
    if (s == nullptr)
        return;
    // The case switch and the choice of display or stored texts stay this grid's own.
    FAutoSortForGrouping = s->FAutoSortForGrouping;
    FAutoColumnMerge = s->FAutoColumnMerge;
    FColumn = s->FColumn;
    FShow = s->FShow;
    FIndexShow = s->FIndexShow;
    FIndexColor = s->FIndexColor;
    FFull = s->FFull;
    FSingleColumn = s->FSingleColumn;
    FIgnoreBlanks = s->FIgnoreBlanks;
    FBlankPos = s->FBlankPos;
    FAutoFormat = s->FAutoFormat;
    FDirection = s->FDirection;
    FAscGlyph.Assign(s->FAscGlyph);
    FDescGlyph.Assign(s->FDescGlyph);
    FIndexAscGlyph.Assign(s->FIndexAscGlyph);
    FIndexDescGlyph.Assign(s->FIndexDescGlyph);
    FIndexSortKey = s->FIndexSortKey;
    FInitSortDirection = s->FInitSortDirection;
    FFixedCols = s->FFixedCols;
    FNormalCellsOnly = s->FNormalCellsOnly;
    FRow = s->FRow;
    FUndoSort = s->FUndoSort;
    FHeaderColor = s->FHeaderColor;
    FHeaderColorTo = s->FHeaderColorTo;
    FHeaderMirrorColor = s->FHeaderMirrorColor;
    FHeaderMirrorColorTo = s->FHeaderMirrorColorTo;
}

QString TSortSettings::SaveToString() const
{
    if (FIndexShow)
        return QStringLiteral("i;") + (FOwner ? FOwner->SortIndexList()->SaveToString() : QString());
    return (FDirection == sdDescending ? QStringLiteral("d") : QStringLiteral("u")) + QString::number(FColumn);
}

void TSortSettings::LoadFromString(const QString &Value)
{
    if (Value.isEmpty())
        return;
    // A value too short to name anything changes nothing, not even Show.
    if (Value.size() < 2)
        throw Exception(QStringLiteral("Invalid sort settings specifier"));
    SetShow(true);
    if (Value.contains(QStringLiteral("i;"))) {
        FIndexShow = true;
        const QString rest = Value.mid(2);
        if (!rest.isEmpty() && FOwner) {
            FOwner->SortIndexList()->LoadFromString(rest);
            FOwner->QSortIndexed();
        }
        return;
    }
    FIndexShow = false;
    FDirection = Value.contains(u'u') ? sdAscending : sdDescending;
    int column = 0;
    if (TryStrToInt(Value.mid(1), column)) {
        FColumn = column;
        if (FOwner)
            FOwner->QSort();
    }
}

void TSortSettings::Remove()
{
    FColumn = -1;
    if (!FOwner)
        return;
    FOwner->SortIndexList()->Clear();
    if (FOwner->FixedRows() > 0)
        for (int c = 0; c < FOwner->ColCount(); ++c)
            FOwner->RepaintCell(c, FOwner->FixedRows() - 1);
}

void TSortSettings::ToggleDirection() { FDirection = FDirection == sdAscending ? sdDescending : sdAscending; }

// ---- the grid as the sorter sees it ------------------------------------------------------------

class TLoomStringGrid::TGridSortRows : public TSortRows
{
public:
    explicit TGridSortRows(TLoomStringGrid &G)
        : G(G), Virtual(G.FSortSettings->SortOnVirtualCells()), Stored(G.DisplayTextsStored()),
          // The format event runs in the middle of a sort (a column the
          // cascade reaches): whatever it writes must not pull the stored
          // texts from under the views of the sort.
          InPlace(!G.OnGetFormat),
          // A grid of a derived class may give cells a type of its own (the
          // column grid's data check boxes): its cell types are asked.
          OwnCellTypes(typeid(G) == typeid(TLoomStringGrid))
    {
    }

    int SortColumnCount() override { return G.TotalColCount(); }
    // A cell in the wide form sorts by its characters; any other text as it
    // stands, whatever it reads like.
    QString SortText(int ACol, int ARow) override
    {
        const QString text = Virtual ? G.Cells(ACol, ARow) : G.GridCells(ACol, ARow);
        return G.IsWideCell(ACol, ARow) ? gridtext::DecodeWideText(text) : text;
    }
    bool SortTextInPlace(int ACol, int ARow, QStringView &Text) override
    {
        if (!InPlace || G.IsWideCell(ACol, ARow))
            return false;
        if (!Virtual) {
            Text = G.CellView(ACol, ARow);
            return true;
        }
        if (!Stored)
            return false;
        // Without display hooks a cell shows the stored text of its merged
        // area's base cell (its own outside merged areas).
        if (const TCellProperties *p = G.PropsAt(ACol, ARow)) {
            const TPoint b = p->GetBaseCell(ACol, ARow);
            Text = G.CellView(b.X, b.Y);
        } else {
            Text = G.CellView(ACol, ARow);
        }
        return true;
    }
    bool SortCellInPlace(int ACol, int ARow, QStringView &Text, bool &Check) override
    {
        if (!InPlace || (Virtual && !Stored))
            return false;
        // A row without objects has no cell properties: no merged area, no
        // cell graphic, so its own stored text and no check box but the
        // row check boxes of column 0.
        const TGridCellStore::RowTexts row = G.StoredRow(ARow);
        if (row.HasObjects() || row.HasWideForm())
            return false;
        Text = row.Text(ACol);
        Check = OwnCellTypes ? ACol == 0 && G.FMouseActions->HotmailRowSelect() : SortIsCheckCell(ACol, ARow);
        return true;
    }
    void SortCellsInPlace(int ACol, int ARow, int Count, QStringView *Texts, std::uint8_t *Checks) override
    {
        if (!InPlace || (Virtual && !Stored) || Count <= 0) {
            TSortRows::SortCellsInPlace(ACol, ARow, Count, Texts, Checks);
            return;
        }
        // The texts of the next rows, whose cell ends the call before asked
        // for, and the cell ends of the rows after them.
        G.StorePrefetchCells(ACol, ARow + Count, Count);
        const bool rowCheck = OwnCellTypes && ACol == 0 && G.FMouseActions->HotmailRowSelect();
        for (int i = 0; i < Count; ++i) {
            // As SortCellInPlace.
            const TGridCellStore::RowTexts row = G.StoredRow(ARow + i);
            if (row.HasObjects() || row.HasWideForm()) {
                Checks[i] = 2;
                continue;
            }
            Texts[i] = row.Text(ACol);
            Checks[i] = OwnCellTypes ? rowCheck : SortIsCheckCell(ACol, ARow + i);
        }
    }
    QString SortDisplayText(int ACol, int ARow) override { return G.Cells(ACol, ARow); }
    bool SortIsCheckCell(int ACol, int ARow) override
    {
        const TCellType t = G.GetCellType(ACol, ARow);
        return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox;
    }
    bool SortCheckState(int ACol, int ARow) override
    {
        bool state = false;
        G.GetCheckBoxState(ACol, ARow, state);
        return state;
    }
    int SortImageHandle(int ACol, int ARow) override
    {
        if (!G.PropsAt(ACol, ARow))
            return -1;
        const TCellGraphic *g = G.GetCellGraphic(ACol, ARow);
        if (!g)
            return -1;
        switch (g->CellType()) {
        case ctImageList:
        case ctImages:
            return g->CellIndex();
        case ctBitmap:
        case ctIcon:
        case ctPicture:
            return int(reinterpret_cast<quintptr>(g) & 0x7FFFFFFF);
        default:
            return -1;
        }
    }
    QString SortStrippedText(int ACol, int ARow) override { return G.StrippedCells(ACol, ARow); }
    void SortFormat(int ACol, TSortStyle &AStyle, QString &APrefix, QString &ASuffix) override
    {
        G.DoGetFormat(ACol, AStyle, APrefix, ASuffix);
    }
    bool SortIgnoredColumn(int ACol) override { return G.IsIgnoredColumn(ACol); }
    bool SortHasCompareEvents() override { return bool(G.OnCustomCompare) || bool(G.OnRawCompare); }
    bool SortCustomCompare(const QString &Str1, const QString &Str2, int &Res) override
    {
        if (!G.OnCustomCompare)
            return false;
        G.OnCustomCompare(&G, Str1, Str2, Res);
        return true;
    }
    bool SortRawCompare(int ACol, int ARow1, int ARow2, int &Res) override
    {
        if (!G.OnRawCompare)
            return false;
        G.OnRawCompare(&G, ACol, ARow1, ARow2, Res);
        return true;
    }
    void SortSwap(int ARow1, int ARow2) override { G.SortSwapRows(ARow1, ARow2); }
    void SortPrefetch(int ARow) override { G.StorePrefetchRow(ARow); }

private:
    TLoomStringGrid &G;
    bool Virtual;
    bool Stored;
    bool InPlace;
    bool OwnCellTypes;
};

TSortOptions TLoomStringGrid::SortOptions() const
{
    TSortOptions o;
    o.AutoFormat = FSortSettings->AutoFormat();
    o.IgnoreCase = FSortSettings->IgnoreCase();
    o.Full = FSortSettings->Full();
    o.IgnoreBlanks = FSortSettings->IgnoreBlanks();
    o.BlankPos = FSortSettings->BlankPos();
    o.Descending = FSortSettings->Direction() == sdDescending;
    return o;
}

// ---- exchanging rows ---------------------------------------------------------------------------

void TLoomStringGrid::SortSwapRows(int ARow1, int ARow2)
{
    ++FSwaps;
    if (ARow1 == ARow2)
        return;
    const int n = FSortRowXRef->Count();
    if (ARow1 >= 0 && ARow1 < n && ARow2 >= 0 && ARow2 < n) {
        const int a = FSortRowXRef->Items(ARow1);
        FSortRowXRef->SetItems(ARow1, FSortRowXRef->Items(ARow2));
        FSortRowXRef->SetItems(ARow2, a);
    }
    if (FSortSettings->SingleColumn()) {
        const int c = FSortSettings->Column();
        SwapGridCells(c, ARow1, c, ARow2);
        return;
    }
    // Whole rows (every real column, cell properties with them) change place
    // as store records; nothing is copied.
    StoreSwapRows(ARow1, ARow2);
    const int h1 = RowHeights(ARow1);
    const int h2 = RowHeights(ARow2);
    if (h1 != h2) {
        SetRowHeights(ARow1, h2);
        SetRowHeights(ARow2, h1);
    }
    // The selection flags travel with their rows whether or not the current
    // row does, so that a later "remove selected rows" meets the rows the
    // user selected.
    auto swapFlags = [&](TIntList &list) {
        const int m = list.Count();
        const int v1 = ARow1 < m ? list.Items(ARow1) : 0;
        const int v2 = ARow2 < m ? list.Items(ARow2) : 0;
        if (v1 == v2)
            return;
        list.GrowTo(std::max(ARow1, ARow2));
        list.SetItems(ARow1, v2);
        list.SetItems(ARow2, v1);
    };
    if (FMouseActions->DisjunctRowSelect())
        swapFlags(*FRowSelect);
    if (FShowModified->Enabled())
        swapFlags(*FModifiedRows);
    if (FSortRow == ARow1)
        FSortRow = ARow2;
    else if (FSortRow == ARow2)
        FSortRow = ARow1;
}

bool TLoomStringGrid::SortSwapRowsOverridden() const
{
#if defined(__GNUC__) && !defined(__clang__)
    // The function the virtual call would reach, against our own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
    using TSwapFn = void (*)(TLoomStringGrid *, int, int);
    auto *self = const_cast<TLoomStringGrid *>(this);
    return reinterpret_cast<TSwapFn>(self->*(&TLoomStringGrid::SortSwapRows))
           != reinterpret_cast<TSwapFn>(&TLoomStringGrid::SortSwapRows);
#pragma GCC diagnostic pop
#else
    // Without a way to ask, only this class itself is known not to replace it.
    return typeid(*this) != typeid(TLoomStringGrid);
#endif
}

bool TLoomStringGrid::CanDeferSortSwaps(int First, int Last) const
{
    // Events handed a row number could answer by where a row is, not by
    // what it holds; those sorts exchange the rows as they go.
    if (OnRawCompare || OnGetDisplText || OnGetDisplWideText || OnGetCheckTrue)
        return false;
    if (FSortSettings->SingleColumn() || SortSwapRowsOverridden())
        return false;
    const int n = FSortRowXRef->Count();
    return First >= n || Last < n;
}

void TLoomStringGrid::MoveSortedRows(int First, const std::vector<int> &Order, long Swaps)
{
    FSwaps += Swaps;
    const int n = int(Order.size());
    if (n < 2 || Swaps == 0)
        return;
    FSortRowXRef->Permute(First, Order);
    StorePermuteRows(First, Order);
    PermuteRowHeights(First, Order);
    if (FMouseActions->DisjunctRowSelect())
        FRowSelect->Permute(First, Order);
    if (FShowModified->Enabled())
        FModifiedRows->Permute(First, Order);
    if (FSortRow >= First && FSortRow < First + n)
        for (int i = 0; i < n; ++i)
            if (First + Order[std::size_t(i)] == FSortRow) {
                FSortRow = First + i;
                break;
            }
}

void TLoomStringGrid::InitSortXRef()
{
    FSortRowXRef->Clear();
    for (int r = 0; r < RowCount(); ++r)
        FSortRowXRef->Add(r);
}

// ---- the frame ------------------------------------------------------------------------------

void TLoomStringGrid::SortFrame(bool Indexed, bool Groups)
{
    // An open editor stores into its own cell before the rows move, so that
    // its value never lands in the row sorted into its place.
    HideInplaceEdit();
    const int sortCol = FSortSettings->Column();
    const int first = FixedRows();
    const int last = RowCount() - FFixedFooters - 1;
    // Column 0 stays in place when only the normal cells sort.
    std::vector<std::pair<QString, TObject *>> column0;
    const bool keepColumn0 = FSortSettings->NormalCellsOnly() && FixedCols() > 0;
    if (keepColumn0)
        for (int r = 0; r < RowCount(); ++r)
            column0.emplace_back(GridCells(0, r), GridObjects(0, r));
    const int oldTop = TopRow();
    const int oldRow = Row();
    const bool moveRow = FNavigation->MoveRowOnSort();
    BeginUpdate();
    FSortRow = oldRow;

    struct TRestore
    {
        TLoomStringGrid &G;
        std::vector<std::pair<QString, TObject *>> &column0;
        bool keepColumn0;
        int oldTop;
        ~TRestore()
        {
            if (keepColumn0)
                for (int r = 0; r < int(column0.size()); ++r) {
                    G.SetGridCells(0, r, column0[std::size_t(r)].first);
                    G.SetGridObjects(0, r, column0[std::size_t(r)].second);
                }
            if (G.FNavigation->KeepScrollOnSort())
                G.SetTopRow(oldTop);
            G.EndUpdate();
            G.Invalidate();
        }
    } restore{*this, column0, keepColumn0, oldTop};

    QElapsedTimer timer;
    timer.start();
    TGridSortRows rows(*this);
    TRowSorter sorter(rows, SortOptions(), first, std::max(last, first - 1));
    const bool deferred = CanDeferSortSwaps(first, last);
    if (deferred)
        sorter.DeferSwaps();
    if (Indexed) {
        std::vector<std::uint32_t> keys;
        for (int i = 0; i < FSortIndexes->Count(); ++i)
            keys.push_back(std::uint32_t(FSortIndexes->Items(i)));
        sorter.SetIndexes(std::move(keys));
    }
    FSortDir = Indexed || FSortSettings->Direction() != sdDescending ? 1 : -1;
    if (Groups) {
        // The deepest node level among the normal rows; each expanded node of
        // that level sorts the rows of its span after the node row.
        int deepest = 0;
        for (int r = first; r <= last; ++r)
            if (const TCellProperties *p = PropsAt(0, r))
                deepest = std::max(deepest, p->NodeLevel());
        for (int r = first; r <= last; ++r) {
            const TCellProperties *p = PropsAt(0, r);
            if (!p || p->NodeLevel() != deepest || deepest == 0)
                continue;
            int end = r + 1;
            while (end <= last && !(PropsAt(0, end) && PropsAt(0, end)->NodeLevel() > 0
                                    && PropsAt(0, end)->NodeLevel() <= deepest))
                ++end;
            if (end - r > 2) {
                if (Indexed)
                    sorter.QuickSortRowsIndexed(r + 1, end - 1);
                else
                    sorter.QuickSortRows(sortCol, r + 1, end - 1);
            }
            r = end - 1;
        }
    } else if (Indexed) {
        sorter.QuickSortRowsIndexed(first, last);
    } else {
        sorter.QuickSortRows(sortCol, first, last);
    }
    if (deferred)
        MoveSortedRows(first, sorter.RowOrder(), sorter.Swaps());
    FCompares += sorter.Compares();
    FSortTime = int(timer.elapsed());

    // The current row: with MoveRowOnSort it follows its row, otherwise the
    // cursor stays where it was.
    if (!FMouseActions->DisjunctRowSelect() || Indexed || Groups) {
        const int target = moveRow ? FSortRow : oldRow;
        if (target >= FixedRows() && target < RowCount() && target != Row())
            TBaseGrid::SetRow(target);
    }
    if (!Indexed && !Groups && OnRowUpdate && !moveRow)
        OnRowUpdate(this, oldRow, Row());
}

void TLoomStringGrid::QSort()
{
    if (FSortSettings->Column() < 0)
        return;
    if (RowCount() != FSortRowXRef->Count())
        InitSortXRef();
    FSortIndexes->Clear();
    SortFrame(false, false);
}

void TLoomStringGrid::QSortIndexed()
{
    if (FSortIndexes->Count() == 0)
        throw ELoomGridError(QStringLiteral("No indexes specified for indexed sort"));
    if (RowCount() != FSortRowXRef->Count())
        InitSortXRef();
    SortFrame(true, false);
}

void TLoomStringGrid::SortGroups(bool Indexed)
{
    if (Indexed && FSortIndexes->Count() == 0)
        throw ELoomGridError(QStringLiteral("No indexes specified for indexed sort"));
    if (!Indexed && FSortSettings->Column() < 0)
        return;
    if (RowCount() != FSortRowXRef->Count())
        InitSortXRef();
    SortFrame(Indexed, true);
}

void TLoomStringGrid::QSortGroup() { SortGroups(false); }
void TLoomStringGrid::QSortGroupIndexed() { SortGroups(true); }

void TLoomStringGrid::QuickSort(int Col, int Left, int Right)
{
    if (Col < 0 || Left < 0 || Right >= RowCount() || Left >= Right)
        return;
    TGridSortRows rows(*this);
    TRowSorter sorter(rows, SortOptions(), Left, Right);
    const bool deferred = CanDeferSortSwaps(Left, Right);
    if (deferred)
        sorter.DeferSwaps();
    FSortDir = FSortSettings->Direction() == sdDescending ? -1 : 1;
    sorter.QuickSortRows(Col, Left, Right);
    if (deferred)
        MoveSortedRows(Left, sorter.RowOrder(), sorter.Swaps());
    FCompares += sorter.Compares();
}

void TLoomStringGrid::QuickSortIndexed(int Left, int Right)
{
    if (FSortIndexes->Count() == 0 || Left < 0 || Right >= RowCount() || Left >= Right)
        return;
    TGridSortRows rows(*this);
    TRowSorter sorter(rows, SortOptions(), Left, Right);
    std::vector<std::uint32_t> keys;
    for (int i = 0; i < FSortIndexes->Count(); ++i)
        keys.push_back(std::uint32_t(FSortIndexes->Items(i)));
    sorter.SetIndexes(std::move(keys));
    const bool deferred = CanDeferSortSwaps(Left, Right);
    if (deferred)
        sorter.DeferSwaps();
    FSortDir = 1;
    sorter.QuickSortRowsIndexed(Left, Right);
    if (deferred)
        MoveSortedRows(Left, sorter.RowOrder(), sorter.Swaps());
    FCompares += sorter.Compares();
}

int TLoomStringGrid::CompareCells(int ACol, int ARow1, int ARow2, bool Descending)
{
    if (ACol < 0 || ACol >= TotalColCount() || ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount()
        || ARow2 >= RowCount())
        return 0;
    TGridSortRows rows(*this);
    TRowSorter sorter(rows, SortOptions(), std::min(ARow1, ARow2), std::max(ARow1, ARow2));
    const int r = sorter.CompareCells(ACol, ARow1, ARow2, Descending);
    FCompares += sorter.Compares();
    return r;
}

bool TLoomStringGrid::SortLine(int Col, int ARow1, int ARow2)
{
    if (Col < 0 || ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount() || ARow2 >= RowCount())
        return false;
    const bool descending = FSortSettings->Direction() == sdDescending;
    for (int c = Col; c < TotalColCount(); ++c) {
        const int r = CompareCells(c, ARow1, ARow2, descending);
        if (r == FSortDir) {
            SortSwapRows(ARow1, ARow2);
            return true;
        }
        if (r != 0)
            return false;
    }
    return false;
}

void TLoomStringGrid::Sort(int Column, TSortDirection Direction)
{
    FSortSettings->SetColumn(Column);
    FSortSettings->SetDirection(Direction);
    QSort();
}

void TLoomStringGrid::SortByColumn(int Col)
{
    if (RowCount() <= 1)
        return;
    FSortSettings->SetColumn(Col);
    QSort();
}

// ---- undo ---------------------------------------------------------------------------------

void TLoomStringGrid::QUnSort()
{
    const int n = std::min(RowCount(), FSortRowXRef->Count());
    if (n < 2)
        return;
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = FSortRowXRef->Items(i);
    FUnSortRowXRef->Clear();
    for (int v : order)
        FUnSortRowXRef->Add(v);
    std::vector<std::pair<QString, TObject *>> column0;
    const bool keepColumn0 = FSortSettings->NormalCellsOnly() && FixedCols() > 0;
    if (keepColumn0)
        for (int r = 0; r < RowCount(); ++r)
            column0.emplace_back(GridCells(0, r), GridObjects(0, r));
    BeginUpdate();
    struct TEnd
    {
        TLoomStringGrid &G;
        std::vector<std::pair<QString, TObject *>> &column0;
        ~TEnd()
        {
            for (int r = 0; r < int(column0.size()); ++r) {
                G.SetGridCells(0, r, column0[std::size_t(r)].first);
                G.SetGridObjects(0, r, column0[std::size_t(r)].second);
            }
            G.EndUpdate();
            G.Invalidate();
        }
    } end{*this, column0};
    // A quicksort of every row by the number each had when the cross
    // reference was made; every exchange also exchanges the numbers. The
    // rows themselves move at each exchange, or all at once at the end.
    const bool deferred = CanDeferSortSwaps(0, n - 1);
    std::vector<int> moved(order.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        moved[i] = int(i);
    long swaps = 0;
    auto sortRange = [&](auto &self, int Left, int Right) -> void {
        while (Left < Right) {
            const int v = order[std::size_t((Left + Right) / 2)];
            int I = Left;
            int J = Right;
            do {
                while (order[std::size_t(I)] < v && I < Right)
                    ++I;
                while (v < order[std::size_t(J)] && Left < J)
                    --J;
                if (I <= J) {
                    if (I != J && order[std::size_t(I)] != order[std::size_t(J)]) {
                        if (deferred) {
                            std::swap(moved[std::size_t(I)], moved[std::size_t(J)]);
                            ++swaps;
                        } else {
                            SortSwapRows(I, J);
                        }
                        std::swap(order[std::size_t(I)], order[std::size_t(J)]);
                    }
                    ++I;
                    --J;
                }
            } while (I <= J);
            if (J - Left < Right - I) {
                if (Left < J)
                    self(self, Left, J);
                Left = I;
            } else {
                if (I < Right)
                    self(self, I, Right);
                Right = J;
            }
        }
    };
    sortRange(sortRange, 0, n - 1);
    if (deferred)
        MoveSortedRows(0, moved, swaps);
    for (int i = 0; i < n; ++i)
        FUnSortRowXRef->SetItems(i, order[std::size_t(i)]);
}

// ---- the header click ------------------------------------------------------------------------

void TLoomStringGrid::HeaderSortClick(int RCol)
{
    HideInplaceEdit();
    if (RowCount() != FSortRowXRef->Count())
        InitSortXRef();
    // Merged column cells would tie rows together through the sort: they are
    // split first, and the listed columns merged again in the new order.
    const bool remerge = FSortSettings->AutoColumnMerge();
    if (remerge)
        SplitAllColumnCells();
    QElapsedTimer timer;
    timer.start();
    const TSortDirection init = FSortSettings->InitSortDirection();
    if (FSortSettings->IndexShow()) {
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        const bool key = FSortSettings->IndexSortKey() == ikShift ? mods.testFlag(Qt::ShiftModifier)
                                                                   : mods.testFlag(Qt::ControlModifier);
        TSortIndexList &list = *FSortIndexes;
        if (key) {
            if (list.FindIndex(RCol) < 0)
                list.AddIndex(RCol, init == sdAscending);
            else
                list.ToggleIndex(RCol);
        } else if (list.Count() == 1 && list.SortColumns(0) == RCol) {
            list.ToggleIndex(RCol);
        } else {
            list.Clear();
            list.AddIndex(RCol, init == sdAscending);
        }
        if (GridHasNodes())
            QSortGroupIndexed();
        else
            QSortIndexed();
        FSortSettings->SetColumn(list.Count() > 0 ? list.SortColumns(0) : -1);
    } else {
        if (FSortSettings->Column() == RCol) {
            const TSortDirection before = FSortSettings->Direction();
            FSortSettings->ToggleDirection();
            if (before != init && FSortSettings->UndoSort()) {
                QUnSort();
                FSortSettings->SetColumn(-1);
            }
        } else {
            FSortSettings->SetDirection(init);
            FSortSettings->SetColumn(RCol);
        }
        if (FSortSettings->Column() >= 0) {
            if (GridHasNodes())
                QSortGroup();
            else
                QSort();
        }
    }
    FSortTime = int(timer.elapsed());
    if (remerge)
        MergeListedColumns();
}
