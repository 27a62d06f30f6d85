#include "platform/grid/string_grid.h"

#include <algorithm>

TStringGrid::TStringGrid(TComponent *owner) : TDrawGrid(owner) { FStore.SetColumnHint(ColCount()); }

void TStringGrid::StoreDeferRows(int AFirst, int ACount, TRowFill Fill)
{
    const int to = AFirst + std::max(ACount, 0);
    if (FDeferFrom < FDeferTo && (FDeferFrom < AFirst || FDeferTo > to))
        SettleAll();
    // The rows will be written from the fill without a note of it.
    FStore.EndWatch();
    FDeferFrom = AFirst;
    FDeferTo = Fill && AFirst >= 0 ? to : AFirst;
    FDeferFill = FDeferFrom < FDeferTo ? std::move(Fill) : TRowFill();
    // The rows will be written one after the other: room for all of them
    // now, so that the row array does not move while they are.
    if (FDeferFrom < FDeferTo)
        FStore.ReserveRows(FDeferTo);
}

QString TStringGrid::HeldLargeText(int ACol, int ARow, QStringView Text) const
{
    FLargeGeneration = FStore.Generation();
    for (int i = 0; i < FLargeHeld; ++i)
        if (FLargeTexts[i].Col == ACol && FLargeTexts[i].Row == ARow) {
            std::rotate(FLargeTexts, FLargeTexts + i, FLargeTexts + i + 1);
            return FLargeTexts[0].Text;
        }
    // The one read longest ago makes room.
    FLargeHeld = std::min(FLargeHeld + 1, HeldTexts);
    std::rotate(FLargeTexts, FLargeTexts + FLargeHeld - 1, FLargeTexts + FLargeHeld);
    FLargeTexts[0] = {ACol, ARow, Text.toString()};
    // Those read before it go while they hold more than the bound with it.
    qsizetype held = FLargeTexts[0].Text.size();
    for (int i = 1; i < FLargeHeld; ++i)
        if ((held += FLargeTexts[i].Text.size()) > MaxHeldCharacters) {
            for (int k = i; k < FLargeHeld; ++k)
                FLargeTexts[k].Text = QString();
            FLargeHeld = i;
            break;
        }
    return FLargeTexts[0].Text;
}

void TStringGrid::HoldWrittenText(int ACol, int ARow, const QString &Text)
{
    // The write made every text held before stale; this one is held as it
    // was written, shared with the writer: the paint that follows reads it
    // without copying it out of the store again.
    DropLargeTexts();
    FLargeGeneration = FStore.Generation();
    FLargeTexts[0] = {ACol, ARow, Text};
    FLargeHeld = 1;
}

void TStringGrid::DropLargeTexts() const
{
    for (int i = 0; i < FLargeHeld; ++i)
        FLargeTexts[i].Text = QString();
    FLargeHeld = 0;
}

void TStringGrid::StoreSettleSome(int ACount)
{
    if (ACount > 0 && FDeferFrom < FDeferTo)
        SettleTo(std::min(FDeferTo, FDeferFrom + ACount) - 1);
}

void TStringGrid::StoreForgetDeferred()
{
    FDeferFrom = FDeferTo = 0;
    FDeferFill = TRowFill();
}

void TStringGrid::SettleTo(int ARow)
{
    // Each row leaves the deferral before its fill writes it, so the fill's
    // own writes pass; a fill that throws leaves the rows after it deferred.
    // The generation steps of the writes are counted once, by the outermost
    // call.
    const bool outer = !FSettling;
    const std::uint64_t before = FStore.Generation();
    FSettling = true;
    FStore.PauseWatch(true);
    try {
        while (FDeferFrom <= ARow && FDeferFrom < FDeferTo) {
            const int row = FDeferFrom++;
            FDeferFill(row);
        }
    } catch (...) {
        if (outer) {
            FSettling = false;
            FStore.PauseWatch(false);
            FSettleWrites += FStore.Generation() - before;
        }
        throw;
    }
    if (outer) {
        FSettling = false;
        FStore.PauseWatch(false);
        FSettleWrites += FStore.Generation() - before;
    }
    if (outer && FDeferFrom >= FDeferTo)
        StoreForgetDeferred();
}

void TStringGrid::SetCells(int ACol, int ARow, const QString &value)
{
    Settle(ARow);
    FStore.SetText(ACol, ARow, value);
    if (!value.isEmpty() && WritesWideForm(ACol, ARow, value)) [[unlikely]]
        FStore.MarkWideForm(ACol, ARow);
    if (value.size() >= LargeText) [[unlikely]] {
        HoldWrittenText(ACol, ARow, value);
        LargeTextWritten(ACol, ARow, value);
    }
    const int shown = ShownCol(ACol);
    if (shown >= 0)
        InvalidateCell(shown, ARow);
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject *value)
{
    Settle(ARow);
    FStore.SetObject(ACol, ARow, value);
}

std::unique_ptr<TStringList> TStringGrid::Rows(int ARow) const
{
    Settle(ARow);
    auto list = std::make_unique<TStringList>();
    for (int c = 0; c < ColCount(); ++c)
        list->AddObject(FStore.Text(c, ARow), FStore.Object(c, ARow));
    return list;
}

void TStringGrid::SetRows(int ARow, const TStrings &value)
{
    Settle(ARow);
    for (int c = 0; c < ColCount(); ++c) {
        const bool inList = c < value.Count();
        FStore.SetText(c, ARow, inList ? value.Get(c) : QString());
        FStore.SetObject(c, ARow, inList ? value.GetObject(c) : nullptr);
    }
    InvalidateRow(ARow);
}

std::unique_ptr<TStringList> TStringGrid::Cols(int ACol) const
{
    SettleAll();
    auto list = std::make_unique<TStringList>();
    for (int r = 0; r < RowCount(); ++r)
        list->AddObject(FStore.Text(ACol, r), FStore.Object(ACol, r));
    return list;
}

void TStringGrid::SetCols(int ACol, const TStrings &value)
{
    SettleAll();
    for (int r = 0; r < RowCount(); ++r) {
        const bool inList = r < value.Count();
        FStore.SetText(ACol, r, inList ? value.Get(r) : QString());
        FStore.SetObject(ACol, r, inList ? value.GetObject(r) : nullptr);
    }
    InvalidateCol(ACol);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    Settle(ARow);
    if (DefaultDrawing())
        Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, FStore.Text(StoreCol(ACol), ARow));
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

QString TStringGrid::GetEditText(int ACol, int ARow)
{
    Settle(ARow);
    QString value = FStore.Text(StoreCol(ACol), ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // The editor's text goes to the store as it is: a derived grid's cell
    // rules apply to writes through Cells, not to this one.
    const int storeCol = StoreCol(ACol);
    Settle(ARow);
    const bool wide = !Value.isEmpty() && WritesWideForm(storeCol, ARow, Value);
    if (Value != FStore.Text(storeCol, ARow) || wide != FStore.WideForm(storeCol, ARow)) {
        FStore.SetText(storeCol, ARow, Value);
        if (wide)
            FStore.MarkWideForm(storeCol, ARow);
        InvalidateCell(ACol, ARow);
    }
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    SettleAll();
    FStore.MoveColumn(StoreCol(FromIndex), StoreCol(ToIndex));
    InvalidateGrid();
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    SettleAll();
    FStore.MoveRow(FromIndex, ToIndex);
    InvalidateGrid();
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    FStore.SetColumnHint(ColCount());
    TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}
