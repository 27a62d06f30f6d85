#pragma once

// Legacy binary workbooks (.xls, the record format of Excel 97 and later)
// without a spreadsheet program: the sheet list, one sheet's cells as the
// texts a grid shows, and writing sheets of texts into a new workbook. The
// container is a compound file (compound_file.h) whose "Workbook" stream
// holds the records.
//
// Reading is all-or-nothing, as for .xlsx: a sheet is read whole, every
// record and string checked against the bytes that are really there, before
// the caller places a single cell; a damaged file loads nothing. The file is
// read as it is needed, so memory goes with the cells kept, not with the
// file: the shared strings are decoded only where a sheet shows them.

#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/files/grid_xlsx.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace gridcfb {
class TCompoundFile;
class TStream;
}

namespace gridxls {

// A workbook whose records do not hold together, or one this reader does not
// take (older than Excel 97, protected by a password): the message says why.
class EXlsError : public Exception
{
public:
    using Exception::Exception;
};

// The largest worksheet of the format: what the writer can put into one.
inline constexpr int MaxSheetRows = 65536;
inline constexpr int MaxSheetCols = 256;
// The longest text a cell of the format may hold.
inline constexpr int MaxCellText = 32767;
// The most characters a sheet may bring into a grid (a cell that shows a
// shared string counts with its whole text).
inline constexpr qint64 MaxLoadChars = gridload::MaxLoadChars;

// How many shared strings have been decoded into texts so far, in this
// process: a sheet costs the strings it shows, not the workbook's table.
qint64 SharedStringsDecoded();

// True when the file starts like a compound file (any other workbook is
// read as Office Open XML).
bool IsLegacyWorkbookFile(const QString &FileName);
// True for a name ending in ".xls" (in any case): such a file is written in
// the legacy format.
bool IsLegacyWorkbookName(const QString &FileName);

class TXlsWorkbook
{
public:
    // The bytes of a whole compound file.
    explicit TXlsWorkbook(const QByteArray &FileBytes);
    // A file, read as it is needed: the workbook holds the file open and its
    // global records' findings, not its bytes.
    static TXlsWorkbook Open(const QString &FileName);

    // Worksheets only (chart and macro sheets are left out), in order.
    const QStringList &SheetNames() const { return FSheetNames; }
    int ActiveSheet() const { return FActive; }
    // The last sheet of that name, -1 when there is none.
    int FindSheet(const QString &Name) const;
    // The sheet's cells (1-based), texts as the grid shows them: numbers as
    // FloatToStr writes them, dates and times by their cell's format, the
    // cached results of formulas, booleans as True/False; error values widen
    // the used range only. Only the shared strings the sheet shows are
    // decoded. EXlsError when the sheet is damaged or larger than a grid
    // loads.
    gridxlsx::TSheetCells ReadSheet(int Index) const;

private:
    friend class TWorkbookCopy;
    explicit TXlsWorkbook(const std::shared_ptr<const gridcfb::TCompoundFile> &File);
    // Reads a sheet; with Keep false only checks it (nothing is decoded or
    // kept, and the grid's load limits do not apply).
    gridxlsx::TSheetCells Read(int Index, bool Keep) const;
    // Walks the whole shared string table, every string checked; the texts
    // of the items Wanted names (sorted by item) are set into their cells.
    // The count of strings the table holds.
    quint32 WalkShared(std::vector<std::pair<quint32, size_t>> *Wanted, gridxlsx::TSheetCells *Out) const;
    std::shared_ptr<const gridcfb::TCompoundFile> FFile; // the rest of the file, which a copy keeps
    std::shared_ptr<gridcfb::TStream> FStream;
    QStringList FSheetNames;
    std::vector<quint32> FSheetAt; // stream offset of each worksheet's BOF
    int FActive = 0;
    bool FDate1904 = false;
    qint64 FSstAt = -1;            // stream offset of the SST record; -1 when there is none
    mutable qint64 FSharedCount = -1; // strings the table holds, once it was walked
    quint64 FGlobalsEnd = 0;       // behind the global records' EOF
    std::vector<gridxlsx::TSerialShow> FSerialXf; // per cell format: how it shows a number
    // Every sheet the workbook lists (chart and macro sheets too), in order.
    struct TBoundSheet {
        QString Name;
        quint32 At = 0;
        quint8 State = 0, Kind = 0;
    };
    std::vector<TBoundSheet> FBound;
};

struct TSheetRows {
    QString Name;
    std::vector<QStringList> Rows; // Rows[r][c]: row r + 1, column c + 1
};

// Writes a new workbook of these sheets (the first one active). Texts that
// are plain decimal numbers are written as numbers, the others as strings;
// carriage returns are dropped. EXlsError, before the file is touched, when a
// sheet does not fit the format or a name cannot name a worksheet.
void WriteWorkbook(const QString &FileName, const std::vector<TSheetRows> &Sheets);

// One sheet, as the .xlsx writer does it: an empty SheetName writes a new
// workbook with the one sheet "Sheet1"; with a name, an existing workbook
// is written again with the grid's cells in that worksheet (the last of
// that name, exactly), or with a new sheet of that name behind the others.
// Into a worksheet it holds, only the target's cells change (column A of
// row 1 to the last column of the last row): each keeps its format, takes
// the text (a string where its format is Text, else a number where the
// text is a plain decimal one), and an empty text leaves a blank cell of
// its format; a formula there goes, and the cells of a shared formula
// outside keep it as their own. Every other record of the sheet stays as
// it is, in its order (see grid_xls_sheet_rewrite.h). EXlsError, the file
// untouched, for a name another sheet holds in another case or that names
// a chart or macro sheet, an array formula the target cuts, a pivot table
// whose output the target crosses, a target past the format's rows or
// columns, or memory that runs out. Half of a surrogate pair alone in a
// cell's text is written as U+FFFD (readers refuse the workbook for it).
//
// Everything else of the workbook is copied through record by record (its
// other sheets with their formulas and formats, charts, names, the date
// system); only its shared string table is written again: the strings the
// sheets still show, with their rich-text runs, then the grid's, each once,
// so that a sheet written again and again leaves the workbook's size as it
// was. The workbook is checked whole first, and its sheets are copied a
// record at a time: memory goes with the grid, not with the workbook. The
// compound file's other streams and storages (document properties, macros,
// embedded objects) are copied through as they are.
void WriteSheet(const QString &FileName, const QString &SheetName, const std::vector<QStringList> &Rows);

// The EXTERNSHEET entries the saves into a sheet reached while following
// which sheets read the one written (tests take differences): each entry a
// save's formulas name is reached once at most, however long the chains.
std::uint64_t ChainEntriesReached();

} // namespace gridxls
