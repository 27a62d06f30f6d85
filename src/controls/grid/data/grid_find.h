#pragma once

// The table's find engine, kept apart from the widget: which cell texts match
// a search text under the find flags, and in which order the cells of a range
// are visited. The grid supplies the range, its current cell and a reader of
// cell texts; the engine answers the first matching cell.
//
// Scan order. Row by row (fnDirectionLeftRight) visits every column of a row
// before the next row; otherwise every row of a column before the next column.
// fnBackward reverses both steps. The scan never wraps: a search that starts
// after the last matching cell answers (-1, -1), so FindNext loops and a
// Replace whose new text contains the old one always end.

#include "platform/grid/cell_store.h"
#include "platform/grid/grid_types.h"
#include "platform/gfx/graphics.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum class TFindParameter {
    fnMatchCase,
    fnMatchFull,
    fnMatchRegular,
    fnDirectionLeftRight,
    fnMatchStart,
    fnFindInCurrentRow,
    fnFindInCurrentCol,
    fnIncludeFixed,
    fnAutoGoto,
    fnIgnoreHTMLTags,
    fnBackward,
    fnIncludeHiddenColumns,
    fnFindInPresetCol,
    fnFindInPresetRow,
    fnSelectedCells,
    fnIncludeHiddenRows,
};
using enum TFindParameter;
// Stored in 16 bits: bit number = position in the list above.
using TFindParameters = TGridSet<TFindParameter>;

// Answers whether a cell text satisfies a filter condition (wildcards,
// comparisons, and/or terms); used with fnMatchRegular.
using TFindConditionMatch = std::function<bool(const QString &Condition, const QString &Cell, bool CaseSensitive)>;

// Wildcard match of a whole text: "*" any run, "?" one character. Runs of
// "*" count as one; the work is bounded by length(Pattern) * length(Text).
bool FindWildcardMatch(const QString &Pattern, const QString &Text, bool CaseSensitive);
// The steps FindWildcardMatch has taken in this process, each one pattern or
// text position looked at; the work of a hostile search shows in it whatever
// the machine's speed.
std::uint64_t FindWildcardSteps();

// Plain matching of ASCII texts, the common case, without upper-cased
// copies: Word must be upper-cased already unless CaseSensitive (for ASCII,
// ignoring case and upper-casing both sides agree).
enum class TAsciiMatch { Anywhere, Start, Whole };
bool AsciiFindMatch(QStringView Text, QStringView Word, bool CaseSensitive, TAsciiMatch How);

// Whether texts hold Word, ignoring case unless CaseSensitive, with Qt's
// case rule; ASCII texts take the quick path above.
class TTextContains
{
public:
    TTextContains(const QString &Word, bool CaseSensitive);
    bool In(QStringView Text) const;

private:
    QString FWord, FUpper;
    bool FCaseSensitive, FAscii;
};

// The match rule for one cell text.
class TFindCellMatcher
{
public:
    TFindCellMatcher(const QString &S, TFindParameters Params, TFindConditionMatch Condition = {});
    // The search text as compared: upper-cased unless fnMatchCase.
    const QString &SearchText() const { return FText; }
    bool Matches(QStringView CellText) const;
    // Whether a cell's text matches by the plain rule for ASCII (compare
    // SearchText, ignoring case unless CaseSensitive(), as How() says), so
    // that a copy of ASCII texts can be searched instead of the cells.
    bool PlainAscii() const { return FPlainAscii && !FEmptyCells && !FText.isEmpty() && !FText.contains(QChar(0)); }
    bool CaseSensitive() const { return FParams.Contains(fnMatchCase); }
    TAsciiMatch How() const { return FHow; }

private:
    QString FText;
    TFindParameters FParams;
    TFindConditionMatch FCondition;
    bool FEmptyCells = false; // the search text "" (two quotes) finds empty cells
    bool FPlainAscii = false; // a plain search for an ASCII text
    TAsciiMatch FHow = TAsciiMatch::Anywhere;
};

// Where a column's copy learns which of its rows were written since it read
// them (the grid's cell store): Start begins watching a column and answers
// the watch's number; Written answers the rows written since that watch
// began (in any order, repeats allowed), or null once it has ended (rows
// moved, inserted, removed, too many written), when the copy starts over.
struct TFindColumnWatch
{
    std::function<std::uint64_t(int Col)> Start;
    std::function<const std::vector<int> *(std::uint64_t Watch)> Written;
};

// One column's texts copied out of the grid for searching it again: the
// column's rows lie all over memory, two cache lines a row, while the copy
// keeps the texts one after the other, one byte a character. It holds the
// rows [FirstRow(), EndRow()) of one column; a scan down the column adds
// each row it reads (when it reads on from EndRow()), so a search repeated,
// or going on from its last hit, reads the copy instead of the rows. Only
// ASCII texts are copied; the other rows (and rows whose cells are not read
// in place) are listed, and a search reads those from the grid. A row written
// after it was copied is listed too (its copied text blanked), so that an
// edit of the grid costs the next search one row read, not the column.
class TFindColumnCopy
{
public:
    TFindColumnCopy() { FParts.emplace_back(0); }
    // Reads the cells of rows [Row, Row + Count) of the column in place, as
    // TFindScan::StoredCells does.
    using TReader = std::function<void(int Row, int Count, QStringView *Texts, std::uint8_t *InPlace)>;

    // Empties the copy unless it holds column Col and its watch still runs;
    // the rows written since the last call are listed.
    void Keep(int Col, const TFindColumnWatch &Watch);
    // Empties the copy; it grows from Row on.
    void Restart(int Row);
    int FirstRow() const { return FParts.front().FirstRow; }
    int EndRow() const { return FParts.back().EndRow(); }
    // Whether rows can still be added (a copy stops growing at a size bound).
    bool Growing() const { return !FFull && FBytes < MaxBytes; }
    // Adds rows EndRow() .. EndRow() + Count - 1: Texts[i] read in place
    // where InPlace[i], otherwise the row's cell must be read through the grid.
    // False (nothing added, the copy grows no more) when the texts are too long.
    bool Add(const QStringView *Texts, const std::uint8_t *InPlace, int Count);
    // Adds rows EndRow() .. EndRow() + Count - 1 read by Read, with up to
    // Threads threads reading at the same time (Read must allow that), and
    // searches their copied texts as it goes (Matcher and Word as for Find):
    // Hit is the first row whose copied text matches (-1: none), and the rows
    // added (Added) end with the piece holding it. False (nothing added, the
    // copy grows no more) when the texts are too long.
    bool AddAtOnce(int Count, int Threads, const TReader &Read, const TFindCellMatcher &Matcher, const QByteArray &Word,
                   int &Added, int &Hit);
    // The first row of [From, Last] listed for reading from the grid for
    // which Listed(row) answers true; -1 when none.
    int FindListed(int From, int Last, const std::function<bool(int Row)> &Listed) const;
    // Room for Rows more rows without growing the row index again.
    void ReserveRows(int Rows);
    // The first row of [From, Last] (inside the copy) whose copied text
    // matches, or whose cell is listed for reading from the grid and
    // Listed(row) answers true; -1 when none. Word is the matcher's
    // SearchText() in Latin-1 (the matcher must be PlainAscii()).
    int Find(int From, int Last, const TFindCellMatcher &Matcher, const QByteArray &Word,
             const std::function<bool(int Row)> &Listed) const;

private:
    static constexpr std::size_t MaxBytes = std::size_t(128) << 20;
    // A stretch of rows, the copy's rows in one or more of them one after
    // the other (pieces read at the same time each have their own).
    struct TPart
    {
        explicit TPart(int Row) : FirstRow(Row) {}
        int FirstRow;
        // Row FirstRow + i is Bytes[Starts[i] .. Starts[i + 1] - 1), a zero
        // byte after each text (so that no match runs from one text into the next).
        std::vector<std::uint32_t> Starts{0};
        // Grown without zeroing, by doubling.
        std::unique_ptr<char[]> Bytes;
        std::size_t Size = 0, Capacity = 0;
        std::vector<int> Listed; // ascending
        int EndRow() const { return FirstRow + int(Starts.size()) - 1; }
        bool Add(const QStringView *Texts, const std::uint8_t *InPlace, int Count);
        bool AddRows(int Count, const TReader &Read);
        // Empty, starting at Row, with room for Rows rows of Bytes bytes in all
        // (the memory it has is kept).
        void Reset(int Row, int Rows, std::size_t Bytes);
        void Room(std::size_t Need);
        int FindCopied(int From, int Last, const TFindCellMatcher &Matcher, const QByteArray &Word) const;
        // Rows [First, Last) of the ascending Rows (all inside the part) are
        // read from the grid from now on.
        void Forget(const int *First, const int *Last);
    };
    // The rows of Written from Seen on, inside the copy, listed.
    void Forget(const std::vector<int> &Written, std::size_t Seen);
    int FCol = -1;
    std::uint64_t FWatch = 0; // 0: none
    std::size_t FSeen = 0;    // written rows already listed
    std::vector<TPart> FParts; // never empty
    std::vector<TPart> FSpare; // parts emptied, kept with their memory
    std::size_t FBytes = 0;
    bool FFull = false;
};

// One scan: the range and the grid's positions, already resolved to the
// index space the reader takes.
struct TFindScan
{
    TFindParameters Params;
    int FromCol = 0, ToCol = -1, FromRow = 0, ToRow = -1;
    int CurCol = -1, CurRow = -1;   // the grid's current cell
    int PresetCol = -1, PresetRow = -1;
    std::function<bool(int ACol)> IgnoredColumn; // skipped by row-by-row scans
    // The cell's text: a view into the grid's store, or into Scratch when
    // the text had to be made.
    std::function<QStringView(int ACol, int ARow, QString &Scratch)> CellText;
    // Progress: the rows of visited cells, in scan order, FirstRow to
    // LastRow (one row but for a stretch of one column read at once).
    std::function<void(int FirstRow, int LastRow)> Visited;
    // Optional, for row-by-row scans: a whole row's texts read in place, in
    // the same index space; false when that row's cells must go through
    // CellText one by one.
    // (Also taken by column-by-column scans, a row at a time.)
    std::function<bool(int ARow, TGridCellStore::RowTexts &Row)> StoredRow;
    // Optional, with StoredRow, for column-by-column scans going down: the
    // cells of column ACol in rows ARow .. ARow + Count - 1 read in place,
    // Texts[i] for each row whose cell can be (InPlace[i] = 1; 0: through
    // CellText). The views stay valid while nothing writes to the grid. The
    // rows below are fetched ahead of the next call.
    std::function<void(int ACol, int ARow, int Count, QStringView *Texts, std::uint8_t *InPlace)> StoredCells;
    // Optional, with StoredCells: a copy kept between scans for searching a
    // column again, and where it learns of the rows written since.
    TFindColumnCopy *ColumnCopy = nullptr;
    TFindColumnWatch Watch;
    // Whether StoredCells may be called from several threads at once (it
    // only reads) for a long column.
    bool StoredCellsConcurrent = false;
};

// The first cell from StartCell on (StartCell itself excluded; (-1, -1)
// starts at the range's first cell, or its last with fnBackward) whose text
// matches; (-1, -1) when none.
TPoint FindInRange(const TFindScan &Scan, TPoint StartCell, const TFindCellMatcher &Matcher);

// Every occurrence of OrigStr in Text replaced by NewStr (one pass, left to
// right; inserted text is never searched again).
QString FindReplaceAll(const QString &Text, const QString &OrigStr, const QString &NewStr, bool CaseSensitive);
