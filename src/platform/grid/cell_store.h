#pragma once

// The text and object store behind a string grid.
//
// Cells are addressed by (column, row) and are independent of the grid's
// counts: a cell written once keeps its text and object when the counts are
// lowered and shows them again when they grow. A cell never written reads as
// the empty text and a null object, for any index, negative ones included.
//
// Layout: one record per row, a single pointer to the row's block, which
// keeps the end offset of each cell and then the texts of its cells packed
// one after the other in UTF-16, behind a head with the row's objects (room
// for one in place, an array of their own only for more). A grid of short
// texts costs a few bytes per cell beyond its text, not a string object and a
// heap block per cell, and moving rows moves 8 bytes per row. Rows far beyond the used range go to a small side map,
// so a stray write to a huge row index does not allocate every row before it.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TObject;

class TGridCellStore
{
    struct Row;

public:
    // Columns from this index on cannot be written (see SetText).
    static constexpr int MaxColumns = 1 << 20;

    QString Text(int col, int row) const;
    // The same text without a copy; valid until the store is next written.
    QStringView TextView(int col, int row) const;
    // Writing a negative index or a column from MaxColumns on raises
    // EInvalidGridOperation; an empty text for a cell never written stores nothing.
    void SetText(int col, int row, const QString &text);
    // The same from a view (a block of texts written without a string per cell);
    // the view must not point into this store.
    void SetText(int col, int row, QStringView text);
    TObject *Object(int col, int row) const;
    void SetObject(int col, int row, TObject *object);
    bool IsEmpty(int col, int row) const;

    // Whether a cell's text is held in the wide form (two characters per
    // character): the writer's word, never a guess from the text, which may
    // read like an encoding and be plain. Every write of a text makes the
    // cell plain again; the form moves with its cell when rows or columns
    // move, are inserted, removed or sorted, and goes with the text. A cell
    // without text is plain.
    bool WideForm(int col, int row) const;
    void MarkWideForm(int col, int row);

    // Moves column `from` to `to` in every stored row; the columns in between
    // shift by one. Cells outside that span keep their place.
    void MoveColumn(int from, int to);
    // The same for rows.
    void MoveRow(int from, int to);
    // Exchanges two whole rows (texts and objects); no cell is copied.
    void SwapRows(int a, int b);
    // Empties every cell of a row (objects are not freed: they are not owned).
    void ClearRow(int row);
    // Row insertion and removal inside the first `limit` rows (the grid's
    // rows): whole row records move, no cell is copied. InsertRows makes
    // `count` empty rows at `at`; the rows from `at` move down and the last
    // `count` rows below `limit` are dropped. RemoveRows drops the rows
    // [at, at + count); the rows behind move up and the last `count` rows
    // below `limit` become empty. Rows from `limit` on stay where they are.
    // Bad spans (negative, empty, at >= limit) do nothing; a count reaching
    // past `limit` is cut there.
    void InsertRows(int at, int count, int limit);
    // InsertRows(places[k], 1, limit) for every k in turn, in one pass: an
    // empty row at each of the ascending `places` (as they stand afterwards).
    // Places that are not ascending, or not inside [0, limit), do nothing.
    void InsertRowsAt(const std::vector<int> &places, int limit);
    void RemoveRows(int at, int count, int limit);
    // Empties the texts of the cells in columns col1..col2 and rows
    // row1..row2 (inclusive, already inside the grid); objects stay.
    void ClearTexts(int col1, int row1, int col2, int row2);
    // Column removal in rows 0 .. rows - 1: the cells [col, col + count) go,
    // the cells behind them up to `limit` move left by `count` (texts and
    // objects), and the last `count` cells below `limit` become empty. Cells
    // from `limit` on keep their columns. Each row is edited in place.
    // A count reaching past `limit` is cut there; bad spans do nothing.
    void RemoveCells(int col, int count, int limit, int rows);
    // Empties every cell.
    void Clear();

    // Rows that hold anything are below this index (side map included).
    int RowExtent() const;
    // Grows with every write, move and take of cells (even one that turns out
    // to change nothing): a reader that copied cells in once can tell that
    // they are still as it left them without comparing them.
    std::uint64_t Generation() const { return FGeneration; }

    // ---- one column watched ---------------------------------------------------------
    // A reader that keeps a copy of one column's texts (a search) learns which
    // of its rows were written since it read them, instead of reading the
    // whole column again after any write anywhere. From WatchColumn(col) on,
    // the store notes each row whose cell in `col` gets a text, and each row
    // whose objects change in any column (such rows are read another way).
    // A change that moves, inserts, removes or takes out cells, or more noted
    // rows than MaxWatchedRows, ends the watch. One watch at a time: a new one
    // ends the last.
    static constexpr std::size_t MaxWatchedRows = std::size_t(1) << 16;
    // Starts a watch of column `col` (nothing noted yet); its number for WatchedRows.
    std::uint64_t WatchColumn(int col);
    // The rows noted since watch `watch` started, in the order written (a row
    // can come more than once); null once that watch has ended.
    const std::vector<int> *WatchedRows(std::uint64_t watch) const
    {
        return watch == FWatch && FWatchCol >= 0 ? &FWatched : nullptr;
    }
    // Ends the watch: for a change of cells the store does not see (rows that
    // will be written again from elsewhere).
    void EndWatch();
    // While paused, writes are not noted: for writes that change nothing a
    // reader could have seen (rows filled from their source on first use).
    void PauseWatch(bool paused) { FWatchPaused = paused; }
    // Calls visit(col, row, object) for every cell holding an object, far rows
    // included; the visitor must not write to the store.
    void ForEachObject(const std::function<void(int col, int row, TObject *object)> &visit) const;
    // The number of columns a row usually has: a new row makes room for that
    // many cells at once instead of growing cell by cell.
    void SetColumnHint(int columns) { FColumnHint = std::max(columns, 0); }
    // Room ahead of a block of rows written left to right (a file load):
    // ReserveRows for rows below `rows`, ReserveRow for one row about to get
    // `columns` cells holding `chars` characters in all, at least one of
    // them, so that the write makes the row anyway. Only a row that holds no
    // text yet gets room. No cell changes.
    void ReserveRows(int rows);
    void ReserveRow(int row, int columns, std::size_t chars);
    // SetText for cells firstCol, firstCol + 1, ... of one row from `count`
    // views, in that order, with one row lookup for all of them.
    void SetTexts(int firstCol, int row, const QStringView *texts, std::size_t count);

    // ---- whole-row records ------------------------------------------------------------
    // A row's cells taken out of the store as one record and put back later
    // (hidden rows), and a reorder of many rows in one pass (sorting): the
    // texts and objects never leave their record, nothing is copied.
    class TRowRecord;
    class TRowBlock;
    // Takes row `row` out; the row is left empty. Negative rows give an empty record.
    TRowRecord TakeRow(int row);
    // Puts a record at `row`, replacing what was there; raises like SetText
    // for a negative row.
    void PutRow(int row, TRowRecord &&record);
    // Reorders rows first .. first + order.size() - 1: afterwards row
    // first + i holds what row first + order[i] held. `order` must be a
    // permutation of 0 .. order.size() - 1 (anything else changes nothing).
    void PermuteRows(int first, const std::vector<int> &order);
    // A hint that row `row` is read soon: a pass over many rows (a sort's
    // keys, a filter) asks for the rows a few steps ahead, so that their
    // texts are in the cache when it gets there. Changes nothing.
    void PrefetchRow(int row) const;
    // The same for a pass that reads rows whole (a file save), in two steps
    // a pass down the rows takes one after the other: the head of row `row`'s
    // block (only the row records are read for it), then, a few rows later,
    // when that head has arrived, the rest of the block. Changes nothing.
    void PrefetchRowHead(int row) const;
    void PrefetchRowWhole(int row) const;
    // The same for one column's cells of many rows, in two steps a pass
    // down the rows takes one after the other: the texts of column `col` in
    // rows [row, row + count) (their cell ends are read: best asked for
    // one step earlier), and the cell ends of rows [row + count,
    // row + 2 * count). Changes nothing.
    void PrefetchCells(int col, int row, int count) const;
    // Many rows of [0, limit) taken out at once (a filter's hidden rows): the
    // rows marked in `listed` leave as one block, in ascending order; the
    // other rows of the span close up in their order, and the rows left over
    // at the end of the span become empty. Whole rows move, none is copied,
    // and no row array is made: the block's rows wait in the store's own row
    // array, behind the rows in use, where no index reaches them. They move
    // out to the block only when the store needs that room (a write past the
    // rows in use, a row insertion or move reaching there, Clear) or when a
    // row of the block is taken. (A span with rows stored past it, or in the
    // side map, gives a block that holds its rows at once.)
    TRowBlock TakeRows(const std::vector<char> &listed, int limit);
    // The k-th row of a block (0 .. Count() - 1), moved out: a second take
    // of the same row, or a row the store never held, gives an empty record.
    TRowRecord TakeBlockRow(TRowBlock &block, int k);
    // Undoes TakeRows when the rows of the span that stayed are
    // [0, limit - block.Count()) and the rest of the span is empty: the
    // block's rows go back to their places and the others move back between
    // them, in order, as they stood before; the block keeps only the places
    // (its rows read as empty). Otherwise changes nothing and answers false
    // (the caller puts the rows back one by one).
    bool ReturnRows(TRowBlock &block, int limit);

    // ---- scans and bulk writes over many cells ------------------------------------
    // A whole row read in place: one lookup per row instead of one per cell,
    // no copies. Valid until the store is next written; a row never written
    // reads as empty cells without objects.
    class RowTexts
    {
    public:
        QStringView Text(int col) const { return FRow ? FRow->TextView(col) : QStringView(); }
        // Whether any cell of the row holds an object.
        bool HasObjects() const { return FRow && FRow->ObjectCount() != 0; }
        // Whether any cell of the row holds its text in the wide form.
        bool HasWideForm() const { return FRow && FRow->AnyWideForm(); }
        // The texts of the row's first Columns() cells packed one after the
        // other; cell col (below Columns()) ends at End(col) and starts where
        // the cell before it ends. Cells from Columns() on are empty.
        int Columns() const { return FRow ? int(FRow->Columns()) : 0; }
        const char16_t *Packed() const { return FRow ? FRow->Chars() : nullptr; }
        std::uint32_t End(int col) const { return FRow->Ends()[std::size_t(col)]; }

    private:
        friend class TGridCellStore;
        const Row *FRow = nullptr;
    };
    RowTexts RowAt(int row) const
    {
        RowTexts view;
        view.FRow = row >= 0 && std::size_t(row) < Dense() ? &FRows[std::size_t(row)] : FindRow(row);
        return view;
    }

private:
    // A row's objects by column: the vector operations the rows use, with
    // room for one object in place, so that the usual row with an object in
    // one column only (a record in the first) needs no block of its own.
    // Move-only, like the rows.
    class TObjectSlots
    {
    public:
        TObjectSlots() = default;
        TObjectSlots(const TObjectSlots &) = delete;
        TObjectSlots(TObjectSlots &&other) noexcept { Take(other); }
        TObjectSlots &operator=(const TObjectSlots &) = delete;
        TObjectSlots &operator=(TObjectSlots &&other) noexcept
        {
            if (this != &other) {
                Free();
                Take(other);
            }
            return *this;
        }
        ~TObjectSlots() { Free(); }

        std::size_t size() const { return FSize; }
        bool empty() const { return FSize == 0; }
        TObject **begin() { return FCapacity > 1 ? FMany : &FOne; }
        TObject *const *begin() const { return FCapacity > 1 ? FMany : &FOne; }
        TObject **end() { return begin() + FSize; }
        TObject *const *end() const { return begin() + FSize; }
        TObject *&operator[](std::size_t i) { return begin()[i]; }
        TObject *operator[](std::size_t i) const { return begin()[i]; }
        void resize(std::size_t n, TObject *value)
        {
            Reserve(n);
            if (n > FSize)
                std::fill(begin() + FSize, begin() + n, value);
            FSize = std::uint32_t(n);
        }
        void erase(TObject **first, TObject **last)
        {
            std::move(last, end(), first);
            FSize -= std::uint32_t(last - first);
        }
        void insert(TObject **at, std::size_t count, TObject *value)
        {
            const std::size_t i = std::size_t(at - begin());
            Open(i, count);
            std::fill(begin() + i, begin() + i + count, value);
        }

    private:
        // Makes `count` slots at i; the slots from i on move behind them.
        void Open(std::size_t i, std::size_t count)
        {
            Reserve(FSize + count);
            std::move_backward(begin() + i, end(), end() + count);
            FSize += std::uint32_t(count);
        }
        void Reserve(std::size_t n)
        {
            if (n <= FCapacity)
                return;
            const std::size_t capacity = std::max(n, std::size_t(FCapacity) * 2);
            auto *many = new TObject *[capacity];
            std::copy(begin(), end(), many);
            Free();
            FMany = many;
            FCapacity = std::uint32_t(capacity);
        }
        void Free()
        {
            if (FCapacity > 1)
                delete[] FMany;
            FOne = nullptr;
            FCapacity = 1;
        }
        void Take(TObjectSlots &other)
        {
            if (other.FCapacity > 1)
                FMany = other.FMany;
            else
                FOne = other.FOne;
            FSize = other.FSize;
            FCapacity = other.FCapacity;
            other.FOne = nullptr;
            other.FSize = 0;
            other.FCapacity = 1;
        }
        union {
            TObject *FOne = nullptr; // while FCapacity is 1
            TObject **FMany;
        };
        std::uint32_t FSize = 0;
        std::uint32_t FCapacity = 1;
    };

    // One row's cells. The record is a single pointer (null while the row
    // holds nothing) to one heap block: a head with the counts and the
    // objects, the end offset of each cell, then the texts packed one after
    // the other. A row insertion or removal moves every record behind it,
    // so the record holds nothing but that pointer; a reader of a cell finds
    // its end and its text in the same block.
    struct Row
    {
        Row() = default;
        Row(const Row &) = delete;
        Row &operator=(const Row &) = delete;
        Row(Row &&other) noexcept : FCells(other.FCells) { other.FCells = nullptr; }
        Row &operator=(Row &&other) noexcept
        {
            if (this != &other) {
                Release();
                FCells = other.FCells;
                other.FCells = nullptr;
            }
            return *this;
        }
        ~Row() { Release(); }

        // Cells below Columns() have an end; the others are empty.
        std::size_t Columns() const { return FCells ? FCells->columns : 0; }
        std::size_t Length() const { return FCells ? FCells->length : 0; }
        const std::uint32_t *Ends() const { return FCells ? FCells->Ends() : nullptr; }
        const char16_t *Chars() const { return FCells ? FCells->Chars() : nullptr; }
        // The row's block (null while it holds nothing), and where the end
        // that cell col starts at lies from it: a prefetch's addresses.
        const void *Head() const { return FCells; }
        static std::size_t StartOffset(std::size_t col)
        {
            return sizeof(TCells) + (col > 0 ? col - 1 : 0) * sizeof(std::uint32_t);
        }
        std::size_t ObjectCount() const { return FCells ? FCells->objects.size() : 0; }
        bool Empty() const { return !FCells || (FCells->length == 0 && FCells->objects.empty()); }
        QString Text(int col) const;
        QStringView TextView(int col) const
        {
            if (col < 0 || std::size_t(col) >= Columns())
                return QStringView();
            const std::uint32_t *ends = FCells->Ends();
            const std::uint32_t start = col == 0 ? 0 : ends[col - 1];
            return QStringView(FCells->Chars() + start, qsizetype(ends[col] - start));
        }
        void SetText(int col, QStringView text, int columnHint);
        // SetText for cells firstCol, firstCol + 1, ... from `count` texts,
        // for a run that starts at or past Columns(): added at the end.
        void AppendTexts(std::size_t firstCol, const QStringView *texts, std::size_t count);
        TObject *Object(int col) const;
        void SetObject(int col, TObject *object);
        // The cells in the wide form (see TGridCellStore::WideForm): a row
        // without any has no list at all, so a cell's write looks at one
        // pointer.
        bool WideForm(int col) const;
        void MarkWideForm(int col);
        bool AnyWideForm() const { return FCells && FCells->wide; }
        void MoveCell(int from, int to);
        void ClearTexts(int col1, int col2);
        void RemoveCells(std::size_t col, std::size_t count, std::size_t limit);
        // Room for `columns` cell ends and `chars` characters; nothing changes
        // that a reader sees.
        void Reserve(std::size_t columns, std::size_t chars) { Room(columns, chars); }

    private:
        struct TCells
        {
            std::uint32_t columns = 0;
            std::uint32_t columnRoom = 0;
            std::uint32_t length = 0;
            std::uint32_t charRoom = 0;
            TObjectSlots objects; // empty until the row gets an object
            // The columns in the wide form, ascending; no list while none is.
            std::unique_ptr<std::vector<std::uint32_t>> wide;
            std::uint32_t *Ends() { return reinterpret_cast<std::uint32_t *>(this + 1); }
            const std::uint32_t *Ends() const { return reinterpret_cast<const std::uint32_t *>(this + 1); }
            char16_t *Chars() { return reinterpret_cast<char16_t *>(Ends() + columnRoom); }
            const char16_t *Chars() const { return reinterpret_cast<const char16_t *>(Ends() + columnRoom); }
        };
        // The block with room for at least `columns` ends and `chars`
        // characters (made when missing); a block that grows at least doubles.
        TCells &Room(std::size_t columns, std::size_t chars);
        // Cells from Columns() up to `columns` get ends (empty texts).
        void ExtendColumns(std::size_t columns);
        void Release();
        // Columns [first, last] become plain; the wide ones from `last` + 1
        // up to `limit` (exclusive) move by `shift`.
        void DropWide(std::size_t first, std::size_t last, std::size_t limit, std::ptrdiff_t shift);
        void MakePlain(std::size_t col)
        {
            if (FCells && FCells->wide) [[unlikely]]
                DropWide(col, col, col + 1, 0);
        }
        TCells *FCells = nullptr;
    };

    // The rows of a block (TRowBlock). While Parked is not 0, that many of
    // them wait in FRows behind the rows in use (see FParkedRows), in the
    // order the partition of TakeRows left them; Rows stays empty until
    // they move out (Unpark), row k to Rows[k].
    struct TBlockRows
    {
        std::vector<Row> Rows;
        std::vector<int> Places; // ascending
        std::size_t Parked = 0;
        std::size_t Span = 0; // the rows of FRows the partition went over
    };

    // The rows in use: FRows past them holds the parked blocks' rows, the
    // newest block first.
    std::size_t Dense() const { return FRows.size() - FParkedRows; }
    // Moves the rows of every parked block out to its block.
    void Unpark();

    const Row *FindRow(int row) const;
    Row *FindRow(int row);
    // The row record for writing, made when missing.
    Row &RowFor(int row);
    static void CheckWrite(int col, int row);
    // A write of row `row`'s cell in column `col` (text), or of an object in any column.
    void NoteText(int col, int row)
    {
        if (col == FWatchCol && !FWatchPaused)
            NoteRows(row, row);
    }
    void NoteObject(int row)
    {
        if (FWatchCol >= 0 && !FWatchPaused)
            NoteRows(row, row);
    }
    void NoteRows(int first, int last);

    std::vector<Row> FRows;
    std::map<int, Row> FFarRows;
    int FColumnHint = 0;
    // The parked blocks, oldest first, and the number of their rows in FRows.
    std::vector<std::shared_ptr<TBlockRows>> FParks;
    std::size_t FParkedRows = 0;
    std::uint64_t FGeneration = 0;
    int FWatchCol = -1; // -1: no watch
    std::uint64_t FWatch = 0;
    std::vector<int> FWatched;
    bool FWatchPaused = false;
};

// One row's cells outside the store. Move-only: a record is one row.
class TGridCellStore::TRowRecord
{
public:
    TRowRecord() = default;
    TRowRecord(TRowRecord &&) noexcept = default;
    TRowRecord &operator=(TRowRecord &&) noexcept = default;
    TRowRecord(const TRowRecord &) = delete;
    TRowRecord &operator=(const TRowRecord &) = delete;

    QString Text(int col) const { return FRow.Text(col); }
    bool WideForm(int col) const { return FRow.WideForm(col); }
    TObject *Object(int col) const { return FRow.Object(col); }
    void SetObject(int col, TObject *object) { FRow.SetObject(col, object); }
    // Columns from this one on hold neither text nor object.
    int ColumnExtent() const { return int(std::max(FRow.Columns(), FRow.ObjectCount())); }
    bool Empty() const { return FRow.Empty(); }

private:
    friend class TGridCellStore;
    Row FRow;
};

// Rows taken out of the store together (TakeRows), each handed back once as
// a record. Move-only.
class TGridCellStore::TRowBlock
{
public:
    TRowBlock() = default;
    TRowBlock(TRowBlock &&) noexcept = default;
    TRowBlock &operator=(TRowBlock &&) noexcept = default;
    TRowBlock(const TRowBlock &) = delete;
    TRowBlock &operator=(const TRowBlock &) = delete;

    int Count() const { return FRows ? int(FRows->Places.size()) : 0; }
    // Where the k-th row stood when it was taken (ascending in k).
    int Place(int k) const { return FRows->Places[std::size_t(k)]; }

private:
    friend class TGridCellStore;
    // Shared with the store while rows are parked there.
    std::shared_ptr<TBlockRows> FRows;
};
