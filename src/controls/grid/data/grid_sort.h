#pragma once

// Row sorting of a table, apart from any widget: the cell comparison of every
// sort style (with the automatic choice of numbers, dates, times, check boxes
// or text), the cascade over the following columns, the indexed comparison
// (several columns, each with its direction) and the quicksort that orders a
// range of rows in place.
//
// The table is reached through TSortRows: the sorter reads each compared
// text once per row and column and keeps what a comparison needs (the text,
// or where the table keeps it, its first characters, its number value, its
// date) beside the row; every exchange of two rows goes
// to those keys and to the table (SortSwap) alike, so the table's own rows
// are the only copy of the cells. A sorter told to defer the exchanges leaves
// the table's rows where they are and reads them there; the caller then moves
// every row once by RowOrder(). The comparisons and exchanges, and so the
// resulting order, are the same either way. The pivot of a partition is
// followed through the swaps instead of being copied: the comparisons, and so
// the resulting order, are those of a sort that copies the pivot into a
// scratch row.

#include "controls/grid/core/grid_defs.h"

#include <QString>
#include "controls/sort_direction.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class TSortBlankPosition { blFirst, blLast };
using enum TSortBlankPosition;

// What the sorter asks of the table.
class TSortRows
{
public:
    virtual ~TSortRows() = default;
    // Columns the cascade runs over (hidden ones included).
    virtual int SortColumnCount() = 0;
    // The compared text, and the display text (an empty display text makes a
    // number cell count as 0).
    virtual QString SortText(int ACol, int ARow) = 0;
    // The same text where the table keeps it, without a copy, when it is
    // exactly what SortText gives; false when it is not (display hooks, a
    // computed text). Asked only while the table is not written (see
    // DeferSwaps), so the view stays valid for the whole sort.
    virtual bool SortTextInPlace(int, int, QStringView &) { return false; }
    // SortTextInPlace and SortIsCheckCell in one look at the row, where the
    // table can answer so cheaply; false when it cannot (then both are asked).
    virtual bool SortCellInPlace(int, int, QStringView &, bool &) { return false; }
    virtual QString SortDisplayText(int ACol, int ARow) = 0;
    virtual bool SortIsCheckCell(int ACol, int ARow) = 0;
    virtual bool SortCheckState(int ACol, int ARow) = 0;
    // Graphic handle or image index of the cell; -1 without one.
    virtual int SortImageHandle(int ACol, int ARow) = 0;
    virtual QString SortStrippedText(int ACol, int ARow) = 0;
    // The column's style, prefix and suffix (starting from AStyle and empty texts).
    virtual void SortFormat(int ACol, TSortStyle &AStyle, QString &APrefix, QString &ASuffix) = 0;
    virtual bool SortIgnoredColumn(int ACol) = 0;
    // Whether the comparison events are assigned.
    virtual bool SortHasCompareEvents() = 0;
    // The comparison events; false when not assigned (the result stays 0).
    virtual bool SortCustomCompare(const QString &Str1, const QString &Str2, int &Res) = 0;
    virtual bool SortRawCompare(int ACol, int ARow1, int ARow2, int &Res) = 0;
    // Exchanges two rows of the table.
    virtual void SortSwap(int ARow1, int ARow2) = 0;
    // A hint that the row's cells are read soon (see TGridCellStore::PrefetchRow).
    virtual void SortPrefetch(int) {}
    // SortCellInPlace for column ACol of rows ARow .. ARow + Count - 1 at
    // once: Texts[i] and Checks[i] (0 no check box, 1 a check box) for each
    // row it answers, Checks[i] = 2 for a row it does not (that one is then
    // asked on its own). The following rows are read next, Count at a time:
    // the table may ask its memory for them ahead (as SortPrefetch).
    virtual void SortCellsInPlace(int, int ARow, int Count, QStringView *, std::uint8_t *Checks)
    {
        for (int i = 0; i < Count; ++i) {
            Checks[i] = 2;
            SortPrefetch(ARow + Count + i);
        }
    }
};

struct TSortOptions
{
    bool AutoFormat = true;
    bool IgnoreCase = false;
    bool Full = true;
    bool IgnoreBlanks = false;
    TSortBlankPosition BlankPos = blFirst;
    bool Descending = false; // direction of the plain sort
};

// The style a comparison uses before the column's own format is asked.
TSortStyle StartSortStyle(const TSortOptions &Options);

class TRowSorter
{
public:
    // Sorts and compares rows FirstRow..LastRow of the table.
    TRowSorter(TSortRows &Rows, const TSortOptions &Options, int FirstRow, int LastRow);
    ~TRowSorter();

    // -1, 0 or 1: the first row's cell sorts before, with or after the second's.
    int CompareCells(int ACol, int ARow1, int ARow2, bool Descending);
    // CompareCells with the cascade over the following columns (Full).
    int CompareRows(int ACol, int ARow1, int ARow2);
    // By the sort keys from entry Index on (bit 31 set: descending).
    int CompareRowsIndexed(int Index, int ARow1, int ARow2);

    void QuickSortRows(int ACol, int Left, int Right);
    void SetIndexes(std::vector<std::uint32_t> Indexes) { FIndexes = std::move(Indexes); }
    void QuickSortRowsIndexed(int Left, int Right);

    long Compares() const { return FCompares; }
    long Swaps() const { return FSwaps; }

    // From now on exchanges are not sent to the table (SortSwap is not
    // called): its rows stay in place and are read where they are. Only for
    // a table whose answers do not depend on where a row is (no compare or
    // text events handed row numbers); call before the first comparison.
    void DeferSwaps()
    {
        FDeferred = true;
        FInPlace = !FEvents;
    }
    // Whether the usual styles compare by keys read once per cell (on by
    // default; they apply only to a sort with deferred exchanges and no
    // compare events). Off, every comparison takes the general path: the
    // order is the same either way. Set before the first comparison.
    void SetKeyCompare(bool On) { FKeyCompare = On; }
    // Where the rows belong after the sorts so far: entry i is the offset
    // from FirstRow of the row that belongs at FirstRow + i.
    const std::vector<int> &RowOrder() const { return FPerm; }

private:
    struct TKey;
    struct TColdKey;
    struct TFlatKey;
    struct TColumnKeys;
    TColumnKeys &Column(int ACol);
    TKey &KeyOf(TColumnKeys &K, int ARow);
    TColdKey &ColdOf(TColumnKeys &K, int ARow);
    // The table's row now holding the row sorted into place ARow.
    int TableRow(int ARow) const { return FDeferred ? FFirst + FPerm[std::size_t(ARow - FFirst)] : ARow; }
    void Fill(TColumnKeys &K, TKey &Key, int ACol, int ATableRow);
    // Where the number value of a key comes from (ssNumeric, ssFinancial).
    void FillNumber(TColumnKeys &K, TKey &Key, int ACol, int ATableRow, bool Financial);
    void FillByIds(TColumnKeys &K, int ACol);
    void FillInPass(TColumnKeys &K, TKey &Key, int ACol, int ATableRow);
    // Fills the keys of rows Left..Right of the column the sort starts with
    // in one pass down the table (see DeferSwaps).
    void FillLeadColumn(int ACol, int Left, int Right);
    // A counted cell comparison: by the flat keys where the column has
    // them, else by the general path.
    int Compare(TColumnKeys &K, int ACol, int ARow1, int ARow2, bool Descending);
    // The general path (not counted).
    int CompareGeneral(TColumnKeys &K, int ACol, int ARow1, int ARow2, bool Descending);
    // ---- flat keys (see TFlatKey) ----
    TFlatKey &FlatOf(TColumnKeys &K, int ACol, int ARow);
    void FillFlat(TColumnKeys &K, TFlatKey &Key, int ACol, int Id);
    // The key of the row with this id from its text and whether it is a check box cell.
    void FlatFromText(TColumnKeys &K, TFlatKey &Key, int ACol, int Id, QStringView Text, bool Check);
    void FillFlatByIds(TColumnKeys &K, int ACol);
    // The flat keys not yet filled of the rows with ids FirstId .. EndId - 1,
    // kept by id or by place where the two are the same, in one pass down
    // the table.
    void FillFlatRun(TColumnKeys &K, int ACol, int FirstId, int EndId);
    // The number of a flat key, read when first needed.
    void FlatNumber(TColumnKeys &K, TFlatKey &Key, int ACol, int Id);
    int CompareFlat(TColumnKeys &K, int ACol, int ARow1, int ARow2, bool Descending);
    static int CompareFlatTexts(const TColumnKeys &K, const TFlatKey &a, int IdA, const TFlatKey &b, int IdB);
    void MovesWithRows(TColumnKeys &K);
    // Ordinal comparison of two keys' texts (ssAlphabetic).
    static int CompareTexts(const TKey &a, const TKey &b);
    void Swap(int ARow1, int ARow2);
    // Swap without following the pivot (the keyed walk keeps it itself).
    void SwapPlaces(int ARow1, int ARow2);
    bool Ignored(int ACol);
    template <class TCmp>
    void QuickSort(int Left, int Right, int Dir, TCmp cmp);
    // ---- the keyed walk (see LeadWalk) ----
    struct TLeadBase;
    struct TNumberLead;
    struct TTextLead;
    // Sorts rows Left..Right as QuickSort does when the first column's
    // keys decide the comparisons of the range by numbers alone or by texts
    // alone; false (nothing done) when they do not. Sign: -1 when the first
    // column's answers are reversed (a descending sort key); Indexed: the
    // cascade goes on through the sort keys, else through the next columns.
    bool LeadWalk(int ACol, int Left, int Right, int Dir, int Sign, bool Cascade, bool Indexed);
    // Whether every comparison of two of the column's keys of rows
    // Left..Right (by place) is one of numbers, or one of texts, decided by
    // the keys (all read, no check box, no date or time picked, no blank to
    // place).
    void KeysDecide(const TColumnKeys &K, int Left, int Right, bool &ANumbers, bool &ATexts) const;
    template <class TLead>
    void QuickSortLead(int Left, int Right, int Dir, TLead &Lead);
    template <bool Up, class TLead>
    void QuickSortLeadAs(int Left, int Right, int Dir, TLead &Lead);

    TSortRows &FRows;
    TSortOptions FOptions;
    int FFirst, FLast;
    int FColumnCount;
    std::vector<std::unique_ptr<TColumnKeys>> FColumns;
    // The columns whose keys (general or flat) are kept by place and so
    // move at every exchange.
    std::vector<TColumnKeys *> FMoving;
    std::vector<std::uint32_t> FIndexes;
    std::vector<std::int8_t> FIgnored; // per column: -1 not asked yet
    // The row (offset from FFirst before the sort) at each place.
    std::vector<int> FPerm;
    bool FDeferred = false;
    // The column whose keys move with the rows (see TColumnKeys).
    int FLeadColumn = -1;
    // The pivot of the partition under way: its first index and where its
    // row is now (swaps move it).
    int FPivot = -1;
    // The table answers comparisons through its events (custom or raw
    // styles): a row is then not assumed equal to itself.
    bool FEvents = false;
    // Texts are read in place (see SortTextInPlace): the table is not
    // written during the sort and no event sees the texts.
    bool FInPlace = false;
    bool FKeyCompare = true;
    long FCompares = 0;
    long FSwaps = 0;
};

// The one-line value conversions of the sort, for the styles that read dates
// and times: false when the text is none.
bool SortStrToDateTime(const QString &Text, double &Value);
bool SortStrToTime(const QString &Text, double &Value);
// Day, month and year (EU) or month, day and year (US), any of "/", "-", "."
// or the regional date separator between them.
bool ParseDateDMY(const QString &Text, double &Value);
bool ParseDateMDY(const QString &Text, double &Value);
