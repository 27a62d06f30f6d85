#pragma once

// TStringGrid: a draw grid that keeps a text and an object per cell.
//
// The cells live apart from the counts (see TGridCellStore): lowering
// ColCount or RowCount hides cells without losing them, and raising the
// count shows them again. Reading any cell never written (any index) gives
// the empty text and a null object; writing a negative index raises
// EInvalidGridOperation. Objects are not owned.
//
// With DefaultDrawing each cell shows its text 2 pixels in from its
// top-left corner; the editor edits the cell's text.
//
// Cells and Objects take the store's column index. A derived grid may show
// fewer store columns than it keeps (hiding some): StoreCol and ShownCol map
// between the grid's columns and the store's, and painting, the editor,
// repainting after a write and moving a column go through them.
//
// A derived grid that copies a large source into its cells may defer the
// texts of a span of rows (StoreDeferRows): they are written from the source
// when something first reads or changes them, in row order, so that a grid
// showing a few rows of a long list does not copy the whole list before it
// can paint. Reading through any accessor below sees the source's texts
// whether or not they were written yet.

#include "platform/grid/cell_store.h"
#include "platform/grid/draw_grid.h"

#include "platform/rtl/stringlist.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

class TStringGrid : public TDrawGrid
{
public:
    explicit TStringGrid(TComponent *owner);

    // Virtual so that a derived grid's cell rules (merged areas, hooks) hold
    // for calls through a base pointer too.
    virtual QString Cells(int ACol, int ARow) const
    {
        Settle(ARow);
        if (FLargeHeld && FLargeGeneration != FStore.Generation()) [[unlikely]]
            DropLargeTexts();
        const QStringView text = FStore.TextView(ACol, ARow);
        if (text.size() >= LargeText) [[unlikely]]
            return HeldLargeText(ACol, ARow, text);
        return text.isEmpty() ? QString() : text.toString();
    }
    // A text of at least this many characters is copied out of the store once
    // while no cell changes: reading it again gives the same shared string.
    // A table window reads its shown cells at every paint, and a cell holding
    // a long report or a pasted picture runs to megabytes.
    static constexpr qsizetype LargeText = qsizetype(1) << 16;
    virtual void SetCells(int ACol, int ARow, const QString &value);
    // The stored text without a copy (no cell rules); valid until a cell changes.
    QStringView CellView(int ACol, int ARow) const
    {
        Settle(ARow);
        return FStore.TextView(ACol, ARow);
    }
    TObject *Objects(int ACol, int ARow) const { return FStore.Object(ACol, ARow); }
    // Whether the stored cell holds its text in the wide form (see
    // TGridCellStore::WideForm): only a derived grid's wide writes put it so.
    bool CellWideForm(int ACol, int ARow) const
    {
        Settle(ARow);
        return FStore.WideForm(ACol, ARow);
    }
    // Changes with every write or move of cells (see TGridCellStore::Generation);
    // writing deferred rows from their source is no change.
    std::uint64_t CellsGeneration() const { return FStore.Generation() - FSettleWrites; }
    // Whether rows wait to be written on first use (reading them writes them).
    bool RowsDeferred() const { return FDeferFrom < FDeferTo; }
    void SetObjects(int ACol, int ARow, TObject *value);

    // A copy of row ARow (column ARow): one line per column (row) of the
    // grid, with the cell's object. Writing sets every cell of the row from
    // the list; cells past the list's end become empty.
    std::unique_ptr<TStringList> Rows(int ARow) const;
    void SetRows(int ARow, const TStrings &value);
    std::unique_ptr<TStringList> Cols(int ACol) const;
    void SetCols(int ACol, const TStrings &value);

protected:
    // Whether the text now written to the cell (through SetCells or
    // SetEditText) is held in the wide form; any other write leaves the cell
    // plain. None here.
    virtual bool WritesWideForm(int ACol, int ARow, const QString &Text) const { return false; }
    // A text of LargeText characters or more was written to the cell (and
    // is held as given, see HoldWrittenText): what a paint needs to know of
    // it may be learnt now, while the same string is at hand.
    virtual void LargeTextWritten(int ACol, int ARow, const QString &Text) {}
    // The store column shown at grid column ACol, and the grid column showing
    // store column AStoreCol (-1 when none shows it). The identity here.
    virtual int StoreCol(int ACol) const { return ACol; }
    virtual int ShownCol(int AStoreCol) const { return AStoreCol; }
    // Every stored object with its store cell, beyond the counts too; the
    // visitor must not write to the grid's cells.
    void ForEachStoredObject(const std::function<void(int ACol, int ARow, TObject *AObject)> &visit) const
    {
        FStore.ForEachObject(visit);
    }

    // Row insertion and removal in the store (see TGridCellStore); only the
    // cells move: counts, heights and the current cell are the caller's.
    void StoreInsertRows(int At, int Count, int Limit)
    {
        SettleAll();
        FStore.InsertRows(At, Count, Limit);
    }
    void StoreInsertRowsAt(const std::vector<int> &Places, int Limit)
    {
        SettleAll();
        FStore.InsertRowsAt(Places, Limit);
    }
    void StoreRemoveRows(int At, int Count, int Limit)
    {
        SettleAll();
        FStore.RemoveRows(At, Count, Limit);
    }
    void StoreSwapRows(int A, int B)
    {
        Settle(std::max(A, B));
        FStore.SwapRows(A, B);
    }
    void StoreClearRow(int ARow)
    {
        Settle(ARow);
        FStore.ClearRow(ARow);
    }
    void StoreClearTexts(int Col1, int Row1, int Col2, int Row2)
    {
        Settle(std::max(Row1, Row2));
        FStore.ClearTexts(Col1, Row1, Col2, Row2);
    }
    void StoreRemoveCells(int Col, int Count, int Limit, int Rows)
    {
        SettleAll();
        FStore.RemoveCells(Col, Count, Limit, Rows);
    }
    // Whole-row records (see TGridCellStore): a row taken out and put back
    // unchanged, and many rows reordered in one pass.
    TGridCellStore::TRowRecord StoreTakeRow(int ARow)
    {
        Settle(ARow);
        return FStore.TakeRow(ARow);
    }
    void StorePutRow(int ARow, TGridCellStore::TRowRecord &&Record)
    {
        Settle(ARow);
        FStore.PutRow(ARow, std::move(Record));
    }
    void StorePermuteRows(int First, const std::vector<int> &Order)
    {
        SettleAll();
        FStore.PermuteRows(First, Order);
    }
    TGridCellStore::TRowBlock StoreTakeRows(const std::vector<char> &Listed, int Limit)
    {
        SettleAll();
        return FStore.TakeRows(Listed, Limit);
    }
    bool StoreReturnRows(TGridCellStore::TRowBlock &Block, int Limit)
    {
        SettleAll();
        return FStore.ReturnRows(Block, Limit);
    }
    TGridCellStore::TRowRecord StoreTakeBlockRow(TGridCellStore::TRowBlock &Block, int K)
    {
        SettleAll();
        return FStore.TakeBlockRow(Block, K);
    }
    void StorePrefetchRow(int ARow) const { FStore.PrefetchRow(ARow); }
    void StorePrefetchRowHead(int ARow) const { FStore.PrefetchRowHead(ARow); }
    void StorePrefetchRowWhole(int ARow) const { FStore.PrefetchRowWhole(ARow); }
    void StorePrefetchCells(int ACol, int ARow, int Count) const { FStore.PrefetchCells(ACol, ARow, Count); }
    // A search's copy of one column learns which of its rows were written
    // since it read them (see TGridCellStore::WatchColumn).
    std::uint64_t StoreWatchColumn(int ACol) { return FStore.WatchColumn(ACol); }
    const std::vector<int> *StoreWatchedRows(std::uint64_t Watch) const { return FStore.WatchedRows(Watch); }

    // ---- many cells at once: scans, file loads, pastes ----------------------------
    // A whole stored row read in place (see TGridCellStore::RowTexts).
    TGridCellStore::RowTexts StoredRow(int ARow) const
    {
        Settle(ARow);
        return FStore.RowAt(ARow);
    }
    // Writes a block of cells without the cost per cell: the text goes to the
    // store with no repaint and none of a derived grid's cell rules (like
    // SetEditText). The caller repaints once after the block (InvalidateGrid)
    // and sends the events its operation owes. The text must not point into
    // this grid's cells.
    void StoreCellQuiet(int ACol, int ARow, QStringView Text)
    {
        Settle(ARow);
        FStore.SetText(ACol, ARow, Text);
    }
    // Marks a cell such a block wrote as holding its text in the wide form
    // (see TGridCellStore::WideForm): a reader's word for a text it read
    // back from the grid's own encoding.
    void StoreMarkWideQuiet(int ACol, int ARow)
    {
        Settle(ARow);
        FStore.MarkWideForm(ACol, ARow);
    }
    // StoreCellQuiet for Count cells of a row from AFirstCol on.
    void StoreCellsQuiet(int AFirstCol, int ARow, const QStringView *Texts, std::size_t Count)
    {
        Settle(ARow);
        FStore.SetTexts(AFirstCol, ARow, Texts, Count);
    }
    // Room ahead of such a block (see TGridCellStore::ReserveRows and ReserveRow).
    void StoreReserveRows(int Rows) { FStore.ReserveRows(Rows); }
    void StoreReserveRow(int ARow, int Columns, std::size_t Chars)
    {
        Settle(ARow);
        FStore.ReserveRow(ARow, Columns, Chars);
    }

    // ---- rows written from a source when first needed ------------------------------
    // Rows [AFirst, AFirst + ACount) take their texts from Fill, called once
    // for each of them, in row order, before anything reads or changes that
    // row (or any row below it) or moves rows; Fill writes the row's texts
    // with StoreCellsQuiet and must not read other cells. Until then the
    // rows keep whatever the store held (their objects stay as they are).
    // A new deferral first writes the rows left of an earlier one that it
    // does not cover.
    using TRowFill = std::function<void(int ARow)>;
    void StoreDeferRows(int AFirst, int ACount, TRowFill Fill);
    // The deferred rows not written yet.
    int StoreDeferredRows() const { return FDeferTo - FDeferFrom; }
    // Writes up to ACount more deferred rows (a load in slices while idle).
    void StoreSettleSome(int ACount);
    // Drops the deferral: the rows not written yet keep what the store holds
    // (for a source about to go away).
    void StoreForgetDeferred();

    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;

    // Writes the deferred rows up to ARow (all of them) now.
    void Settle(int ARow) const
    {
        if (ARow >= FDeferFrom && ARow < FDeferTo) [[unlikely]]
            const_cast<TStringGrid *>(this)->SettleTo(ARow);
    }
    void SettleAll() const
    {
        if (FDeferFrom < FDeferTo) [[unlikely]]
            const_cast<TStringGrid *>(this)->SettleTo(FDeferTo - 1);
    }

private:
    void SettleTo(int ARow);
    QString HeldLargeText(int ACol, int ARow, QStringView Text) const;
    void HoldWrittenText(int ACol, int ARow, const QString &Text);
    void DropLargeTexts() const;

    // The large texts read since the last change of cells (see LargeText),
    // a few, the latest first: the cells a paint shows; or the one large
    // text just written (SetCells), as the writer gave it. A text the caller
    // keeps (a paint's documents are kept by their text) shares the copy.
    // Together they hold at most MaxHeldCharacters, or the latest alone.
    struct THeldText
    {
        int Col = 0;
        int Row = 0;
        QString Text;
    };
    static constexpr int HeldTexts = 4;
    static constexpr qsizetype MaxHeldCharacters = qsizetype(1) << 26;
    mutable THeldText FLargeTexts[HeldTexts];
    mutable int FLargeHeld = 0;
    mutable std::uint64_t FLargeGeneration = 0;

    TGridCellStore FStore;
    // Deferred rows: [FDeferFrom, FDeferTo) wait for FDeferFill. They are
    // written in row order, so the store's rows grow one after the other and
    // a row read in place stays where it is while later ones are written.
    int FDeferFrom = 0, FDeferTo = 0;
    TRowFill FDeferFill;
    // The store's generation steps taken by those writes.
    std::uint64_t FSettleWrites = 0;
    bool FSettling = false;
};
