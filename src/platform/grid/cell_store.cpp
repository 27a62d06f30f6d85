#include "platform/grid/cell_store.h"

#include "platform/grid/grid_types.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Rows up to this far past the dense part still extend it; a write further
// out goes to the side map.
constexpr std::size_t DenseSlack = 65536;

// A row insertion, removal or move turns a few row records through all the
// rows behind them. std::rotate would move-assign every record in between,
// one by one (the pointer copied, and the source emptied); a record is the
// pointer to its row's block, which does not point into the record itself,
// so its bytes put elsewhere are the same record there, and the turn is one
// memmove over the span: several times faster on a large table.
template <class TRecord>
void RotateRecords(TRecord *first, TRecord *middle, TRecord *last)
{
    const std::size_t left = std::size_t(middle - first);
    const std::size_t right = std::size_t(last - middle);
    if (left == 0 || right == 0)
        return;
    constexpr std::size_t Few = 32;
    if (std::min(left, right) > Few) {
        std::rotate(first, middle, last);
        return;
    }
    alignas(TRecord) unsigned char held[Few * sizeof(TRecord)];
    void *const base = static_cast<void *>(first);
    if (left <= right) {
        std::memcpy(held, base, left * sizeof(TRecord));
        std::memmove(base, static_cast<void *>(middle), right * sizeof(TRecord));
        std::memcpy(static_cast<void *>(first + right), held, left * sizeof(TRecord));
    } else {
        std::memcpy(held, static_cast<void *>(middle), right * sizeof(TRecord));
        std::memmove(static_cast<void *>(first + right), base, left * sizeof(TRecord));
        std::memcpy(base, held, right * sizeof(TRecord));
    }
}

// Row blocks given back (a table cleared or destroyed) wait here for the
// rows made next on the same thread, up to a limit. A table is usually
// cleared and filled again (a dialog loading its file, a file read twice):
// without them its blocks would go back to the system and the next fill
// would take the same amount again as fresh pages, each zeroed by the
// kernel, which costs about as much as the fill itself.
class TSpareBlocks
{
public:
    static constexpr std::size_t Granule = 64;
    static constexpr std::size_t Largest = 4096;
    static constexpr std::size_t MostKept = std::size_t(64) << 20;

    static void *Take(std::size_t bytes)
    {
        if (TSpareBlocks *spares = Mine(); spares && bytes <= Largest) {
            std::vector<void *> &list = spares->FFree[bytes / Granule - 1];
            if (!list.empty()) {
                void *block = list.back();
                list.pop_back();
                spares->FKept -= bytes;
                Unpoison(block, bytes);
                return block;
            }
        }
        return ::operator new(bytes);
    }
    static void Give(void *block, std::size_t bytes) noexcept
    {
        TSpareBlocks *spares = Mine();
        if (spares && bytes <= Largest && bytes % Granule == 0 && spares->FKept + bytes <= MostKept) {
            try {
                spares->FFree[bytes / Granule - 1].push_back(block);
                spares->FKept += bytes;
                Poison(block, bytes);
                return;
            } catch (...) {
                // No room to note it: it goes back at once.
            }
        }
        ::operator delete(block);
    }

private:
    ~TSpareBlocks()
    {
        for (std::size_t k = 0; k < Largest / Granule; ++k)
            for (void *block : FFree[k]) {
                Unpoison(block, (k + 1) * Granule);
                ::operator delete(block);
            }
    }
    // The thread's spares; none once the thread is ending (a table
    // destroyed after them gives its blocks straight back).
    static TSpareBlocks *Mine() noexcept
    {
        struct TOwner
        {
            ~TOwner()
            {
                delete tSpares;
                tSpares = nullptr;
                tGone = true;
            }
        };
        if (tGone)
            return nullptr;
        if (!tSpares) {
            thread_local TOwner owner;
            (void)owner;
            tSpares = new (std::nothrow) TSpareBlocks;
        }
        return tSpares;
    }
    // A waiting block is not there for anyone to read or write.
    static void Poison(void *block, std::size_t bytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        __asan_poison_memory_region(block, bytes);
#else
        (void)block;
        (void)bytes;
#endif
    }
    static void Unpoison(void *block, std::size_t bytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        __asan_unpoison_memory_region(block, bytes);
#else
        (void)block;
        (void)bytes;
#endif
    }

    static thread_local TSpareBlocks *tSpares;
    static thread_local bool tGone;
    std::vector<void *> FFree[Largest / Granule];
    std::size_t FKept = 0;
};

thread_local TSpareBlocks *TSpareBlocks::tSpares = nullptr;
thread_local bool TSpareBlocks::tGone = false;

} // namespace

// ---- one row ------------------------------------------------------------------------

QStringView TGridCellStore::TextView(int col, int row) const
{
    const Row *r = FindRow(row);
    return r ? r->TextView(col) : QStringView();
}

QString TGridCellStore::Row::Text(int col) const
{
    const QStringView text = TextView(col);
    if (text.isEmpty())
        return QString();
    return text.toString();
}

TGridCellStore::Row::TCells &TGridCellStore::Row::Room(std::size_t columns, std::size_t chars)
{
    if (FCells && columns <= FCells->columnRoom && chars <= FCells->charRoom)
        return *FCells;
    // Offsets are 32 bits: a row's texts must stay below 4 G characters.
    constexpr std::size_t Most = std::numeric_limits<std::uint32_t>::max();
    if (columns > Most || chars > Most)
        throw std::length_error("grid row too long");
    std::size_t columnRoom = FCells ? FCells->columnRoom : 0;
    std::size_t charRoom = FCells ? FCells->charRoom : 0;
    if (columns > columnRoom)
        columnRoom = std::min(std::max(columns, columnRoom * 2), Most);
    if (chars > charRoom)
        charRoom = std::min(std::max(chars, charRoom * 2), Most);
    std::size_t bytes = sizeof(TCells) + columnRoom * sizeof(std::uint32_t) + charRoom * sizeof(char16_t);
    if (bytes <= TSpareBlocks::Largest) {
        // Blocks come in whole granules, so that a block given back fits the
        // next row of its size; the rest of the granule is room for texts.
        bytes = (bytes + TSpareBlocks::Granule - 1) / TSpareBlocks::Granule * TSpareBlocks::Granule;
        charRoom = (bytes - sizeof(TCells) - columnRoom * sizeof(std::uint32_t)) / sizeof(char16_t);
    }
    auto *cells = new (TSpareBlocks::Take(bytes)) TCells;
    cells->columnRoom = std::uint32_t(columnRoom);
    cells->charRoom = std::uint32_t(charRoom);
    if (FCells) {
        cells->columns = FCells->columns;
        cells->length = FCells->length;
        cells->objects = std::move(FCells->objects);
        cells->wide = std::move(FCells->wide);
        std::copy_n(FCells->Ends(), FCells->columns, cells->Ends());
        std::copy_n(FCells->Chars(), FCells->length, cells->Chars());
        Release();
    }
    FCells = cells;
    return *cells;
}

void TGridCellStore::Row::Release()
{
    if (!FCells)
        return;
    const std::size_t bytes =
        sizeof(TCells) + FCells->columnRoom * sizeof(std::uint32_t) + FCells->charRoom * sizeof(char16_t);
    FCells->~TCells();
    TSpareBlocks::Give(FCells, bytes);
    FCells = nullptr;
}

void TGridCellStore::Row::ExtendColumns(std::size_t columns)
{
    if (columns <= Columns())
        return;
    TCells &b = Room(columns, Length());
    std::fill(b.Ends() + b.columns, b.Ends() + columns, b.length);
    b.columns = std::uint32_t(columns);
}

void TGridCellStore::Row::SetText(int col, QStringView text, int columnHint)
{
    const std::size_t c = std::size_t(col);
    const std::size_t newLen = std::size_t(text.size());
    const auto *from = reinterpret_cast<const char16_t *>(text.data());
    MakePlain(c);
    if (c >= Columns()) {
        if (text.isEmpty())
            return;
        std::size_t columns = c + 1;
        std::size_t chars = Length() + newLen;
        if ((!FCells || FCells->columnRoom == 0) && columnHint > 0) {
            // A new row: room for a whole row of texts like this one, so a
            // row filled cell by cell allocates once or twice, not a dozen times.
            columns = std::max(columns, std::size_t(columnHint));
            chars = std::max(chars, std::min<std::size_t>(std::size_t(columnHint) * (newLen + 1), 4096));
        }
        // A cell past the row's last one (a row filled left to right): the
        // text is simply added at the end.
        Room(columns, chars);
        ExtendColumns(c);
        TCells &b = *FCells;
        std::copy_n(from, newLen, b.Chars() + b.length);
        b.length += std::uint32_t(newLen);
        b.Ends()[c] = b.length;
        b.columns = std::uint32_t(c + 1);
        return;
    }
    const std::uint32_t *ends = FCells->Ends();
    const std::uint32_t start = c == 0 ? 0 : ends[c - 1];
    const std::uint32_t end = ends[c];
    const std::size_t oldLen = end - start;
    if (newLen != oldLen) {
        TCells &b = Room(Columns(), Length() - oldLen + newLen);
        char16_t *chars = b.Chars();
        std::memmove(chars + start + newLen, chars + end, (b.length - end) * sizeof(char16_t));
        b.length = std::uint32_t(b.length - oldLen + newLen);
        const std::uint32_t delta = std::uint32_t(newLen - oldLen); // wraps for a shorter text
        for (std::uint32_t *e = b.Ends() + c, *last = b.Ends() + b.columns; e < last; ++e)
            *e += delta;
    }
    std::copy_n(from, newLen, FCells->Chars() + start);
}

void TGridCellStore::Row::AppendTexts(std::size_t firstCol, const QStringView *texts, std::size_t count)
{
    // Empty texts behind the last one that is not make no cells, as with
    // single writes.
    while (count > 0 && texts[count - 1].isEmpty())
        --count;
    if (count == 0)
        return;
    std::size_t chars = Length();
    for (std::size_t k = 0; k < count; ++k)
        chars += std::size_t(texts[k].size());
    // One growth for the whole run, so a row written as one record takes
    // its block once (exactly as large, when the row is new) instead of
    // growing, and copying its texts, cell by cell.
    TCells &b = Room(firstCol + count, chars);
    std::uint32_t *ends = b.Ends();
    std::fill(ends + b.columns, ends + firstCol, b.length);
    char16_t *to = b.Chars();
    std::uint32_t length = b.length;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t n = std::size_t(texts[k].size());
        std::copy_n(reinterpret_cast<const char16_t *>(texts[k].data()), n, to + length);
        length += std::uint32_t(n);
        ends[firstCol + k] = length;
    }
    b.length = length;
    b.columns = std::uint32_t(firstCol + count);
}

TObject *TGridCellStore::Row::Object(int col) const
{
    if (col < 0 || std::size_t(col) >= ObjectCount())
        return nullptr;
    return FCells->objects[std::size_t(col)];
}

void TGridCellStore::Row::SetObject(int col, TObject *object)
{
    const std::size_t c = std::size_t(col);
    if (c >= ObjectCount()) {
        if (!object)
            return;
        Room(0, 0).objects.resize(c + 1, nullptr);
    }
    FCells->objects[c] = object;
}

bool TGridCellStore::Row::WideForm(int col) const
{
    if (!FCells || !FCells->wide || col < 0)
        return false;
    const std::vector<std::uint32_t> &wide = *FCells->wide;
    return std::binary_search(wide.begin(), wide.end(), std::uint32_t(col));
}

void TGridCellStore::Row::MarkWideForm(int col)
{
    if (TextView(col).isEmpty())
        return;
    if (!FCells->wide)
        FCells->wide = std::make_unique<std::vector<std::uint32_t>>();
    std::vector<std::uint32_t> &wide = *FCells->wide;
    const auto at = std::lower_bound(wide.begin(), wide.end(), std::uint32_t(col));
    if (at == wide.end() || *at != std::uint32_t(col))
        wide.insert(at, std::uint32_t(col));
}

void TGridCellStore::Row::DropWide(std::size_t first, std::size_t last, std::size_t limit, std::ptrdiff_t shift)
{
    if (!FCells || !FCells->wide)
        return;
    std::vector<std::uint32_t> &wide = *FCells->wide;
    std::erase_if(wide, [=](std::uint32_t c) { return c >= first && c <= last; });
    for (std::uint32_t &c : wide)
        if (c > last && c < limit)
            c = std::uint32_t(std::ptrdiff_t(c) + shift);
    if (wide.empty())
        FCells->wide.reset();
}

void TGridCellStore::Row::MoveCell(int from, int to)
{
    const std::size_t lo = std::size_t(std::min(from, to));
    const std::size_t hi = std::size_t(std::max(from, to));
    const std::size_t f = std::size_t(from);
    const std::size_t t = std::size_t(to);
    if (FCells && FCells->wide) {
        // The cells between the two places shift by one towards `from`.
        for (std::uint32_t &c : *FCells->wide) {
            if (c == f)
                c = std::uint32_t(t);
            else if (c >= lo && c <= hi)
                c = from < to ? c - 1 : c + 1;
        }
        std::sort(FCells->wide->begin(), FCells->wide->end());
    }
    if (Columns() > lo) {
        ExtendColumns(hi + 1);
        std::uint32_t *ends = FCells->Ends();
        char16_t *chars = FCells->Chars();
        const std::uint32_t start = f == 0 ? 0 : ends[f - 1];
        const std::uint32_t end = ends[f];
        const std::uint32_t len = end - start;
        if (from < to) {
            // The cells after `from` up to `to` close up; its text goes behind them.
            std::rotate(chars + start, chars + end, chars + ends[t]);
            for (std::size_t k = f; k < t; ++k)
                ends[k] = ends[k + 1] - len;
        } else {
            const std::uint32_t at = t == 0 ? 0 : ends[t - 1];
            std::rotate(chars + at, chars + start, chars + end);
            for (std::size_t k = f; k > t; --k)
                ends[k] = ends[k - 1] + len;
            ends[t] = at + len;
        }
    }
    if (ObjectCount() > lo) {
        TObjectSlots &objects = FCells->objects;
        if (objects.size() <= hi)
            objects.resize(hi + 1, nullptr);
        auto first = objects.begin() + std::ptrdiff_t(lo);
        auto last = objects.begin() + std::ptrdiff_t(hi) + 1;
        if (from < to)
            std::rotate(first, first + 1, last);
        else
            std::rotate(first, last - 1, last);
    }
}

void TGridCellStore::Row::ClearTexts(int col1, int col2)
{
    if (col1 < 0 || std::size_t(col1) >= Columns() || col2 < col1)
        return;
    DropWide(std::size_t(col1), std::size_t(col2), std::size_t(col2) + 1, 0);
    TCells &b = *FCells;
    std::uint32_t *ends = b.Ends();
    const std::size_t c1 = std::size_t(col1);
    if (std::size_t(col2) + 1 >= b.columns) {
        // Everything from col1 on: the tail simply goes.
        b.length = c1 == 0 ? 0 : ends[c1 - 1];
        b.columns = std::uint32_t(c1);
        return;
    }
    const std::size_t c2 = std::size_t(col2);
    const std::uint32_t start = c1 == 0 ? 0 : ends[c1 - 1];
    const std::uint32_t len = ends[c2] - start;
    if (len == 0)
        return;
    char16_t *chars = b.Chars();
    std::copy(chars + start + len, chars + b.length, chars + start);
    b.length -= len;
    for (std::size_t k = c1; k <= c2; ++k)
        ends[k] = start;
    for (std::size_t k = c2 + 1; k < b.columns; ++k)
        ends[k] -= len;
}

void TGridCellStore::Row::RemoveCells(std::size_t col, std::size_t count, std::size_t limit)
{
    DropWide(col, col + count - 1, limit, -std::ptrdiff_t(count));
    const std::size_t size = Columns();
    if (size > col) {
        TCells &b = *FCells;
        std::uint32_t *ends = b.Ends();
        char16_t *chars = b.Chars();
        const std::size_t stop = std::min(col + count, size);
        const std::uint32_t start = col == 0 ? 0 : ends[col - 1];
        const std::uint32_t len = ends[stop - 1] - start;
        std::copy(chars + start + len, chars + b.length, chars + start);
        b.length -= len;
        std::copy(ends + stop, ends + size, ends + col);
        b.columns = std::uint32_t(size - (stop - col));
        for (std::size_t k = col; k < b.columns; ++k)
            ends[k] -= len;
        // Cells from `limit` on go back to their columns behind empty ones.
        if (size > limit) {
            const std::size_t at = limit - count;
            TCells &grown = Room(b.columns + count, b.length);
            std::uint32_t *e = grown.Ends();
            std::copy_backward(e + at, e + grown.columns, e + grown.columns + count);
            std::fill(e + at, e + at + count, at == 0 ? 0 : e[at - 1]);
            grown.columns += std::uint32_t(count);
        }
    }
    const std::size_t held = ObjectCount();
    if (held > col) {
        TObjectSlots &objects = FCells->objects;
        const std::size_t stop = std::min(col + count, held);
        objects.erase(objects.begin() + std::ptrdiff_t(col), objects.begin() + std::ptrdiff_t(stop));
        if (held > limit)
            objects.insert(objects.begin() + std::ptrdiff_t(limit - count), count, nullptr);
    }
}

// ---- the store ----------------------------------------------------------------------

void TGridCellStore::CheckWrite(int col, int row)
{
    if (col < 0 || row < 0 || col >= MaxColumns)
        throw EInvalidGridOperation::IndexOutOfRange();
}

const TGridCellStore::Row *TGridCellStore::FindRow(int row) const
{
    if (row < 0)
        return nullptr;
    if (std::size_t(row) < Dense())
        return &FRows[std::size_t(row)];
    if (FFarRows.empty())
        return nullptr;
    auto it = FFarRows.find(row);
    return it == FFarRows.end() ? nullptr : &it->second;
}

TGridCellStore::Row *TGridCellStore::FindRow(int row)
{
    return const_cast<Row *>(static_cast<const TGridCellStore *>(this)->FindRow(row));
}

TGridCellStore::Row &TGridCellStore::RowFor(int row)
{
    const std::size_t r = std::size_t(row);
    if (r < Dense())
        return FRows[r];
    if (r >= Dense() * 2 + DenseSlack)
        return FFarRows[row];
    Unpark();
    const std::size_t oldSize = FRows.size();
    FRows.resize(r + 1);
    // Rows the dense part now covers leave the side map, so every row lives in one place.
    for (auto it = FFarRows.lower_bound(int(oldSize)); it != FFarRows.end() && std::size_t(it->first) <= r;) {
        FRows[std::size_t(it->first)] = std::move(it->second);
        it = FFarRows.erase(it);
    }
    return FRows[r];
}

QString TGridCellStore::Text(int col, int row) const
{
    const Row *r = FindRow(row);
    return r ? r->Text(col) : QString();
}


void TGridCellStore::SetText(int col, int row, const QString &text) { SetText(col, row, QStringView(text)); }

void TGridCellStore::SetText(int col, int row, QStringView text)
{
    ++FGeneration;
    CheckWrite(col, row);
    NoteText(col, row);
    if (text.isEmpty()) {
        if (Row *r = FindRow(row))
            r->SetText(col, text, 0);
        return;
    }
    RowFor(row).SetText(col, text, FColumnHint);
}

TObject *TGridCellStore::Object(int col, int row) const
{
    const Row *r = FindRow(row);
    return r ? r->Object(col) : nullptr;
}

void TGridCellStore::SetObject(int col, int row, TObject *object)
{
    ++FGeneration;
    CheckWrite(col, row);
    NoteObject(row);
    if (!object) {
        if (Row *r = FindRow(row))
            r->SetObject(col, nullptr);
        return;
    }
    RowFor(row).SetObject(col, object);
}

bool TGridCellStore::WideForm(int col, int row) const
{
    const Row *r = FindRow(row);
    return r && r->WideForm(col);
}

void TGridCellStore::MarkWideForm(int col, int row)
{
    Row *r = FindRow(row);
    if (!r || r->WideForm(col) || r->TextView(col).isEmpty())
        return;
    // A reader that kept the cell's text as its characters read must read it again.
    ++FGeneration;
    NoteText(col, row);
    r->MarkWideForm(col);
}

bool TGridCellStore::IsEmpty(int col, int row) const
{
    const Row *r = FindRow(row);
    return !r || (r->Text(col).isEmpty() && !r->Object(col));
}

std::uint64_t TGridCellStore::WatchColumn(int col)
{
    FWatched.clear();
    FWatchCol = std::max(col, -1);
    return ++FWatch;
}

void TGridCellStore::EndWatch()
{
    if (FWatchCol < 0)
        return;
    FWatchCol = -1;
    // The noted rows' memory is kept for the next watch, up to a bound.
    if (FWatched.capacity() > 4096)
        std::vector<int>().swap(FWatched);
    else
        FWatched.clear();
}

void TGridCellStore::NoteRows(int first, int last)
{
    if (last < first)
        return;
    if (std::size_t(last - first) + 1 > MaxWatchedRows - FWatched.size()) {
        EndWatch();
        return;
    }
    for (int r = first; r <= last; ++r)
        FWatched.push_back(r);
}

void TGridCellStore::MoveColumn(int from, int to)
{
    ++FGeneration;
    EndWatch();
    if (from == to || from < 0 || to < 0)
        return;
    for (std::size_t r = 0; r < Dense(); ++r)
        FRows[r].MoveCell(from, to);
    for (auto &[index, r] : FFarRows)
        r.MoveCell(from, to);
}

void TGridCellStore::SwapRows(int a, int b)
{
    ++FGeneration;
    EndWatch();
    if (a == b || a < 0 || b < 0)
        return;
    Row *ra = FindRow(a);
    Row *rb = FindRow(b);
    if (!ra && !rb)
        return;
    if (!ra)
        ra = &RowFor(a);
    rb = &RowFor(b); // may have moved the dense part: look both up again
    ra = FindRow(a);
    std::swap(*ra, *rb);
}

void TGridCellStore::ClearRow(int row)
{
    ++FGeneration;
    NoteObject(row); // texts and objects
    if (Row *r = FindRow(row))
        *r = Row();
}

void TGridCellStore::MoveRow(int from, int to)
{
    ++FGeneration;
    EndWatch();
    if (from == to || from < 0 || to < 0)
        return;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    if (std::size_t(hi) >= Dense())
        Unpark();
    if (std::size_t(lo) >= FRows.size() && FFarRows.empty())
        return; // nothing stored in the span
    if (std::size_t(hi) >= FRows.size()) {
        // Pull the span into the dense part (the grid's moves stay inside its rows).
        const std::size_t oldSize = FRows.size();
        FRows.resize(std::size_t(hi) + 1);
        for (auto it = FFarRows.lower_bound(int(oldSize)); it != FFarRows.end() && it->first <= hi;) {
            FRows[std::size_t(it->first)] = std::move(it->second);
            it = FFarRows.erase(it);
        }
    }
    Row *first = FRows.data() + lo;
    Row *last = FRows.data() + hi + 1;
    if (from < to)
        RotateRecords(first, first + 1, last);
    else
        RotateRecords(first, last - 1, last);
}

void TGridCellStore::InsertRowsAt(const std::vector<int> &places, int limit)
{
    ++FGeneration;
    EndWatch();
    if (places.empty() || places.front() < 0 || places.back() >= limit)
        return;
    for (std::size_t k = 1; k < places.size(); ++k)
        if (places[k] <= places[k - 1])
            return;
    if (!FFarRows.empty()) {
        // Far rows keep their own bookkeeping in InsertRows.
        for (const int at : places)
            InsertRows(at, 1, limit);
        return;
    }
    if (std::size_t(limit) > Dense())
        Unpark();
    // A place at or past the rows in use (as they stand when its turn
    // comes) only puts an empty row among empty ones: those places, the
    // last ones, change nothing.
    const std::size_t D = Dense();
    std::size_t k = 0;
    while (k < places.size() && std::size_t(places[k]) < D + k)
        ++k;
    if (k == 0)
        return;
    const std::size_t end = std::min(std::size_t(limit), D + k);
    if (end > D)
        FRows.resize(end);
    // From the end of the span back: a row is either an empty one at its
    // place or the next row above that has not moved yet (k places lie
    // above it). The rows at the end of the span are written over first.
    std::size_t from = end - k;
    for (std::size_t to = end; to-- > std::size_t(places.front());) {
        if (k > 0 && std::size_t(places[k - 1]) == to) {
            FRows[to] = Row();
            --k;
        } else {
            FRows[to] = std::move(FRows[--from]);
        }
    }
}

void TGridCellStore::RemoveRows(int at, int count, int limit)
{
    ++FGeneration;
    EndWatch();
    if (count <= 0 || at < 0 || at >= limit)
        return;
    count = std::min(count, limit - at);
    // Only rows in use move: parked rows stay behind them.
    const std::size_t D = Dense();
    if (std::size_t(at) < D) {
        const std::size_t first = std::size_t(at);
        const std::size_t end = std::min(std::size_t(limit), D);
        const std::size_t n = std::size_t(count);
        if (first + n < end) {
            RotateRecords(FRows.data() + first, FRows.data() + first + n, FRows.data() + end);
            for (std::size_t r = end - n; r < end; ++r)
                FRows[r] = Row();
        } else {
            for (std::size_t r = first; r < end; ++r)
                FRows[r] = Row();
        }
    }
    if (FFarRows.empty())
        return;
    // Far rows inside the span move up too; one that lands in the dense part
    // takes the (emptied) record there.
    std::map<int, Row> kept;
    for (auto &[k, row] : FFarRows) {
        if (k < at || k >= limit) {
            kept.emplace(k, std::move(row));
        } else if (k >= at + count) {
            const int to = k - count;
            if (std::size_t(to) < Dense())
                FRows[std::size_t(to)] = std::move(row);
            else
                kept.emplace(to, std::move(row));
        }
    }
    FFarRows.swap(kept);
}

void TGridCellStore::InsertRows(int at, int count, int limit)
{
    ++FGeneration;
    EndWatch();
    // RotateRecords moves row records as bytes: a member added to a row must
    // be one whose bytes can move (no pointer into the record itself).
    static_assert(sizeof(Row) == sizeof(void *));
    if (count <= 0 || at < 0 || at >= limit)
        return;
    count = std::min(count, limit - at);
    if (std::size_t(limit) > Dense())
        Unpark();
    if (!FFarRows.empty()) {
        // Far rows lie beyond the dense part and stay there after moving down.
        std::map<int, Row> kept;
        for (auto &[k, row] : FFarRows) {
            if (k < at || k >= limit)
                kept.emplace(k, std::move(row));
            else if (k < limit - count)
                kept.emplace(k + count, std::move(row));
        }
        FFarRows.swap(kept);
    }
    const std::size_t D = Dense();
    if (std::size_t(at) >= D)
        return;
    const std::size_t n = std::size_t(count);
    const std::size_t end = std::min(std::size_t(limit), D + n);
    if (end > D)
        FRows.resize(end);
    // The last n records of the span (rows falling off its end, or fresh
    // empty ones) come round to the front and are emptied.
    RotateRecords(FRows.data() + at, FRows.data() + (end - n), FRows.data() + end);
    for (std::size_t r = std::size_t(at); r < std::size_t(at) + n; ++r)
        FRows[r] = Row();
}

void TGridCellStore::ClearTexts(int col1, int row1, int col2, int row2)
{
    ++FGeneration;
    if (col2 < col1 || row2 < row1 || col2 < 0 || row2 < 0)
        return;
    col1 = std::max(col1, 0);
    row1 = std::max(row1, 0);
    if (FWatchCol >= col1 && FWatchCol <= col2)
        NoteRows(row1, std::min(row2, RowExtent() - 1));
    const std::size_t dense = std::min(Dense(), std::size_t(row2) + 1);
    for (std::size_t r = std::size_t(row1); r < dense; ++r)
        FRows[r].ClearTexts(col1, col2);
    for (auto it = FFarRows.lower_bound(row1); it != FFarRows.end() && it->first <= row2; ++it)
        it->second.ClearTexts(col1, col2);
}

void TGridCellStore::RemoveCells(int col, int count, int limit, int rows)
{
    ++FGeneration;
    EndWatch();
    if (col < 0 || count <= 0 || col >= limit || rows <= 0)
        return;
    count = std::min(count, limit - col);
    const std::size_t c = std::size_t(col), n = std::size_t(count), l = std::size_t(limit);
    const std::size_t dense = std::min(Dense(), std::size_t(rows));
    for (std::size_t r = 0; r < dense; ++r)
        FRows[r].RemoveCells(c, n, l);
    for (auto it = FFarRows.begin(); it != FFarRows.end() && it->first < rows; ++it)
        it->second.RemoveCells(c, n, l);
}

void TGridCellStore::Clear()
{
    ++FGeneration;
    EndWatch();
    Unpark(); // the blocks' rows are not cells of the store
    std::vector<Row>().swap(FRows);
    FFarRows.clear();
}

int TGridCellStore::RowExtent() const
{
    int extent = int(Dense());
    if (!FFarRows.empty())
        extent = std::max(extent, FFarRows.rbegin()->first + 1);
    return extent;
}

void TGridCellStore::ForEachObject(const std::function<void(int, int, TObject *)> &visit) const
{
    const auto visitRow = [&visit](int r, const Row &row) {
        for (std::size_t c = 0, n = row.ObjectCount(); c < n; ++c)
            if (TObject *object = row.Object(int(c)))
                visit(int(c), r, object);
    };
    for (std::size_t r = 0; r < Dense(); ++r)
        visitRow(int(r), FRows[r]);
    for (const auto &[r, row] : FFarRows)
        visitRow(r, row);
}

// ---- whole-row records ------------------------------------------------------------------

TGridCellStore::TRowRecord TGridCellStore::TakeRow(int row)
{
    ++FGeneration;
    EndWatch();
    TRowRecord record;
    if (Row *r = FindRow(row))
        std::swap(record.FRow, *r);
    return record;
}

TGridCellStore::TRowBlock TGridCellStore::TakeRows(const std::vector<char> &listed, int limit)
{
    ++FGeneration;
    EndWatch();
    TRowBlock block;
    block.FRows = std::make_shared<TBlockRows>();
    TBlockRows &rows = *block.FRows;
    const std::size_t n = std::min(listed.size(), std::size_t(std::max(limit, 0)));
    std::size_t taken = 0;
    for (std::size_t r = 0; r < n; ++r)
        taken += listed[r] ? 1 : 0;
    if (taken == 0)
        return block;
    rows.Places.reserve(taken);
    for (std::size_t r = 0; r < n; ++r)
        if (listed[r])
            rows.Places.push_back(int(r));
    const bool park = Dense() <= n && (FFarRows.empty() || std::size_t(FFarRows.begin()->first) >= n);
    if (park) {
        // One pass, swaps only: the rows that stay move to the front in
        // order; the taken ones gather behind them (as a queue that turns by
        // one at every swap) and stay in the array, parked.
        const std::size_t p = Dense();
        std::size_t target = 0;
        for (std::size_t r = 0; r < p; ++r) {
            if (listed[r])
                continue;
            if (target != r)
                std::swap(FRows[target], FRows[r]);
            ++target;
        }
        rows.Span = p;
        rows.Parked = p - target;
        if (rows.Parked > 0) {
            FParkedRows += rows.Parked;
            FParks.push_back(block.FRows);
        }
        return block;
    }
    rows.Rows.reserve(taken);
    for (std::size_t r = 0; r < n; ++r)
        if (listed[r])
            rows.Rows.push_back(std::move(TakeRow(int(r)).FRow));
    // The places the taken rows left are empty: the others swap into them.
    std::size_t target = 0;
    for (std::size_t r = 0; r < n; ++r) {
        if (listed[r])
            continue;
        if (target != r)
            SwapRows(int(r), int(target));
        ++target;
    }
    for (std::size_t r = target; r < n; ++r)
        ClearRow(int(r));
    return block;
}

void TGridCellStore::Unpark()
{
    if (FParks.empty())
        return;
    const std::size_t dense = Dense();
    std::size_t at = dense;
    // The newest block stands first.
    for (auto it = FParks.rbegin(); it != FParks.rend(); ++it) {
        TBlockRows &b = **it;
        const std::size_t count = b.Parked;
        if (it->use_count() > 1) {
            // Which row stands where: the partition of TakeRows once more,
            // on the rows' numbers. The taken rows seen so far form a queue
            // behind the rows that stay; a row that stays swaps with the
            // queue's front, which goes to its back.
            std::vector<int> queue(count);
            std::size_t head = 0;
            std::size_t size = 0;
            std::size_t k = 0;
            for (std::size_t r = 0; r < b.Span; ++r) {
                if (k < b.Places.size() && std::size_t(b.Places[k]) == r) {
                    queue[(head + size) % count] = int(k++);
                    ++size;
                } else if (size > 0) {
                    const int front = queue[head];
                    head = (head + 1) % count;
                    queue[(head + size - 1) % count] = front;
                }
            }
            b.Rows.resize(b.Places.size());
            for (std::size_t i = 0; i < count; ++i)
                b.Rows[std::size_t(queue[(head + i) % count])] = std::move(FRows[at + i]);
        }
        b.Parked = 0;
        at += count;
    }
    FParks.clear();
    FParkedRows = 0;
    FRows.resize(dense);
}

TGridCellStore::TRowRecord TGridCellStore::TakeBlockRow(TRowBlock &block, int k)
{
    ++FGeneration;
    EndWatch();
    TRowRecord record;
    if (!block.FRows || k < 0 || k >= block.Count())
        return record;
    if (block.FRows->Parked > 0)
        Unpark();
    std::vector<Row> &rows = block.FRows->Rows;
    if (std::size_t(k) < rows.size())
        std::swap(record.FRow, rows[std::size_t(k)]);
    return record;
}

bool TGridCellStore::ReturnRows(TRowBlock &block, int limit)
{
    ++FGeneration;
    EndWatch();
    if (!block.FRows)
        return limit >= 0;
    TBlockRows &b = *block.FRows;
    const std::size_t taken = b.Places.size();
    if (limit < 0 || std::size_t(limit) < taken || (taken > 0 && b.Places.back() >= limit))
        return false;
    const std::size_t n = std::size_t(limit);
    const std::size_t staying = n - taken;
    if (!FFarRows.empty() && std::size_t(FFarRows.begin()->first) < n)
        return false;
    if (b.Parked > 0) {
        // Only the newest block, with the rows in use just the rows that
        // stayed: the partition's swaps are undone from the last one.
        if (FParks.empty() || FParks.back() != block.FRows || Dense() != b.Span - b.Parked || n < b.Span)
            return false;
        FParks.pop_back();
        FParkedRows -= b.Parked;
        std::size_t k = std::size_t(std::lower_bound(b.Places.begin(), b.Places.end(), int(b.Span)) - b.Places.begin());
        std::size_t target = b.Span - b.Parked;
        for (std::size_t r = b.Span; r-- > 0;) {
            if (k > 0 && std::size_t(b.Places[k - 1]) == r) {
                --k;
                continue;
            }
            --target;
            if (target != r)
                std::swap(FRows[target], FRows[r]);
        }
        b.Parked = 0;
        return true;
    }
    Unpark();
    for (std::size_t r = staying; r < std::min(n, FRows.size()); ++r)
        if (!FRows[r].Empty())
            return false;
    if (b.Rows.empty()) // nothing held: the rows that stayed are in place
        return true;
    // In place from the bottom up: a row that stayed only moves down.
    if (FRows.size() < n)
        FRows.resize(n);
    std::size_t k = taken;
    std::size_t j = staying;
    for (std::size_t r = n; r-- > 0;) {
        if (k > 0 && std::size_t(b.Places[k - 1]) == r) {
            --k;
            FRows[r] = std::move(b.Rows[k]);
        } else {
            --j;
            if (j != r)
                FRows[r] = std::move(FRows[j]);
        }
    }
    // The places stay for the caller; the rows are back in the store.
    b.Rows.clear();
    return true;
}

void TGridCellStore::PutRow(int row, TRowRecord &&record)
{
    ++FGeneration;
    EndWatch();
    CheckWrite(0, row);
    if (record.FRow.Empty()) {
        ClearRow(row);
        return;
    }
    RowFor(row) = std::move(record.FRow);
    record.FRow = Row();
}

void TGridCellStore::PermuteRows(int first, const std::vector<int> &order)
{
    ++FGeneration;
    EndWatch();
    const std::size_t n = order.size();
    if (first < 0 || n < 2)
        return;
    std::vector<char> seen(n, 0);
    for (int k : order) {
        if (k < 0 || std::size_t(k) >= n || seen[std::size_t(k)])
            return;
        seen[std::size_t(k)] = 1;
    }
    const std::size_t start = std::size_t(first);
    const std::size_t end = start + n;
    if (end > Dense())
        Unpark();
    if (start >= FRows.size()) {
        const auto far = FFarRows.lower_bound(first);
        if (far == FFarRows.end() || std::size_t(far->first) >= end)
            return; // nothing stored in the span
    }
    if (end > FRows.size()) {
        // Pull the span into the dense part, as a row move does (the grid's
        // sorts stay inside its rows).
        const std::size_t oldSize = FRows.size();
        FRows.resize(end);
        for (auto it = FFarRows.lower_bound(int(oldSize)); it != FFarRows.end() && std::size_t(it->first) < end;) {
            FRows[std::size_t(it->first)] = std::move(it->second);
            it = FFarRows.erase(it);
        }
    }
    // Each cycle of the permutation is walked once: a record moves straight
    // to its place, and no second array of rows is made. A second walker a
    // few steps ahead on the same cycle asks for the records the move reaches
    // next (a cycle of a sort's order jumps all over the rows).
    constexpr int Ahead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (seen[i] == 2)
            continue;
        Row held = std::move(FRows[start + i]);
        std::size_t j = i;
        std::size_t ahead = i;
        for (int d = 0; d < Ahead; ++d)
            ahead = std::size_t(order[ahead]);
        for (;;) {
            ahead = std::size_t(order[ahead]);
            __builtin_prefetch(&FRows[start + ahead]);
            seen[j] = 2;
            const std::size_t k = std::size_t(order[j]);
            if (k == i) {
                FRows[start + j] = std::move(held);
                break;
            }
            FRows[start + j] = std::move(FRows[start + k]);
            j = k;
        }
    }
}

void TGridCellStore::ReserveRows(int rows)
{
    if (rows > 0)
        FRows.reserve(std::size_t(rows));
}

void TGridCellStore::ReserveRow(int row, int columns, std::size_t chars)
{
    if (row < 0 || columns <= 0 || columns > MaxColumns || chars == 0)
        return;
    Row &r = RowFor(row);
    if (r.Columns() != 0)
        return;
    r.Reserve(std::size_t(columns), chars);
}

void TGridCellStore::SetTexts(int firstCol, int row, const QStringView *texts, std::size_t count)
{
    ++FGeneration;
    if (FWatchCol >= firstCol && std::int64_t(FWatchCol) < std::int64_t(firstCol) + std::int64_t(count))
        NoteText(FWatchCol, row);
    // Indices a single write refuses, and a row that only a text may make,
    // go cell by cell (raising at the first bad cell, as single writes do).
    const bool anyText = std::any_of(texts, texts + count, [](QStringView t) { return !t.isEmpty(); });
    if (firstCol < 0 || row < 0 || std::int64_t(firstCol) + std::int64_t(count) > MaxColumns || !anyText) {
        for (std::size_t k = 0; k < count; ++k)
            SetText(firstCol + int(k), row, texts[k]);
        return;
    }
    Row &r = RowFor(row);
    if (std::size_t(firstCol) >= r.Columns()) {
        r.AppendTexts(std::size_t(firstCol), texts, count);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        r.SetText(firstCol + int(k), texts[k], FColumnHint);
}

void TGridCellStore::PrefetchRow(int row) const
{
    if (row < 0 || std::size_t(row) >= Dense())
        return;
    const Row &r = FRows[std::size_t(row)];
    if (!r.Head())
        return;
    __builtin_prefetch(r.Head());
    __builtin_prefetch(r.Chars());
    if (r.Length() > 32)
        __builtin_prefetch(r.Chars() + 32);
}

void TGridCellStore::PrefetchRowHead(int row) const
{
    if (row < 0 || std::size_t(row) >= Dense())
        return;
    if (const void *head = FRows[std::size_t(row)].Head())
        __builtin_prefetch(head);
}

void TGridCellStore::PrefetchRowWhole(int row) const
{
    if (row < 0 || std::size_t(row) >= Dense())
        return;
    const Row &r = FRows[std::size_t(row)];
    const char *head = static_cast<const char *>(r.Head());
    if (!head)
        return;
    // The block runs from its head to the end of its texts (at most 4 KB asked for).
    const char *end = reinterpret_cast<const char *>(r.Chars() + r.Length());
    end = std::min(end, head + 4096);
    for (const char *line = head + 64; line < end; line += 64)
        __builtin_prefetch(line);
}

void TGridCellStore::PrefetchCells(int col, int row, int count) const
{
    if (col < 0 || row < 0 || count <= 0)
        return;
    const std::size_t dense = Dense();
    const std::size_t c = std::size_t(col);
    for (std::size_t r = std::size_t(row), end = std::min(dense, r + std::size_t(count)); r < end; ++r) {
        const Row &x = FRows[r];
        if (c < x.Columns() && x.Length() != 0) {
            const std::uint32_t *ends = x.Ends();
            const std::uint32_t start = c == 0 ? 0 : ends[c - 1];
            const char16_t *text = x.Chars() + start;
            __builtin_prefetch(text);
            // A text reaching into the next line: that one too.
            __builtin_prefetch(text + std::max(ends[c], start + 1) - start - 1);
        }
    }
    for (std::size_t r = std::size_t(row) + std::size_t(count), end = std::min(dense, r + std::size_t(count)); r < end;
         ++r)
        if (const auto *head = static_cast<const char *>(FRows[r].Head())) {
            // The cell's end lies at the same place in every row's block
            // (behind the head), whether or not the row has that many cells;
            // the head says whether the row has objects (a reader asks).
            __builtin_prefetch(head);
            __builtin_prefetch(head + Row::StartOffset(c));
        }
}
