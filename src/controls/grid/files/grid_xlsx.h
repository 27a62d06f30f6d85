#pragma once

// Office Open XML workbooks (.xlsx) without a spreadsheet program: the sheet
// list, one sheet's used cells as texts, and writing a grid into a new
// workbook, as a new sheet, or into the cells of a sheet that exists. The package
// layer is grid_zip. Sheets and shared strings are read as streams of XML
// tokens (they grow with the data); the small parts that tie the package
// together are parsed and written with pugixml.
//
// Reading is all-or-nothing: a sheet is read whole into TSheetCells before
// the caller places a single cell, so a damaged file loads nothing.

#include "controls/grid/files/grid_zip.h"
#include "platform/rtl/exceptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace gridxlsx {

// A workbook whose parts do not fit together (missing or cyclic parts, a
// sheet larger than a worksheet may be): the message says what is wrong.
class EXlsxError : public Exception
{
public:
    using Exception::Exception;
};

// The largest worksheet, and the most cells a sheet may bring into a grid.
inline constexpr int MaxSheetRows = 1048576;
inline constexpr int MaxSheetCols = 16384;
inline constexpr qint64 MaxLoadCells = 20000000;

// Column letters of the used-range form: 1 → "A" … 26 → "Z", 27 → "AA" …
// 702 → "ZZ". Columns beyond 702 have no two-letter name: EConvertError.
QString ColumnLetters(int Col);
// Cell-reference letters for any worksheet column 1..16384 ("XFD").
QString CellColumnName(int Col);

// A used-range address such as "$B$2:$C$3", "$A$1", "$2:$5" or "A1".
// Rows and columns count from 1; a whole-row address spans columns 1..256.
struct TRangeAddress {
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
};
// False when a row number is missing or not a number.
bool ParseRangeAddress(const QString &Address, TRangeAddress &Range);

// One sheet's cells with a value, as the texts a grid shows (1-based). The
// texts lie one after the other in one buffer (a cell names its stretch of
// it): two million cells need no two million strings of their own, and a
// shared string shown in many cells is held once.
struct TSheetCell {
    int Row, Col;
    qsizetype At, Size; // of its text in TSheetCells::Texts
};
struct TSheetCells {
    bool Empty = true;
    TRangeAddress Used; // the rectangle around every cell with a value
    std::vector<TSheetCell> Cells;
    QString Texts;
    QStringView Text(const TSheetCell &Cell) const { return QStringView(Texts).mid(Cell.At, Cell.Size); }
    // Takes a cell with a value: the used range grows around it, and a
    // non-empty text is kept.
    void Add(int Row, int Col, QStringView Text);
    // The same for a text already appended to Texts from At on.
    void AddAppended(int Row, int Col, qsizetype At);
    // Widens the used range only.
    void Touch(int Row, int Col);
};

// The relationships the sheets of the workbooks opened so far were matched
// with by their ids (tests take differences): a sheet finds its own among
// however many the workbook has with one comparison, not one for each.
std::uint64_t RelationshipsCompared();

// An opened workbook: its package, sheets (worksheets only, in order) and the
// shared tables every sheet refers to.
// How a cell's number format shows its serial: as a number, as a date (with
// its time where it has one), or as the time of day alone.
enum class TSerialShow : unsigned char { Number, Date, TimeOfDay };

class TWorkbookWriter;

class TWorkbook
{
public:
    explicit TWorkbook(gridzip::TZipPackage Package);
    // Inflates only the parts it reads: a sheet is read when it is asked for.
    static TWorkbook Open(const QString &FileName) { return TWorkbook(gridzip::TZipPackage::Open(FileName)); }

    const QStringList &SheetNames() const { return FSheetNames; }
    // The sheet shown when the workbook opens (index into SheetNames).
    int ActiveSheet() const { return FActive; }
    // The last sheet of that name, -1 when there is none.
    int FindSheet(const QString &Name) const;
    // The sheet's cells; a shared-string index out of range or a bad number
    // raises Exception "Incorrect XLS file: <reason>", a sheet beyond the worksheet
    // limits EXlsxError.
    TSheetCells ReadSheet(int Index) const;

private:
    friend class TWorkbookWriter; // a save into the workbook works on its parts
    gridzip::TZipPackage FPackage;
    QString FWorkbookPart;
    QStringList FSheetNames;
    QStringList FSheetParts;
    std::vector<int> FSheetTabs; // each sheet's place among the <sheet> elements
    // A cell of a sheet being read that shows a shared string.
    struct TSharedRef {
        qint64 Index; // of the string
        size_t Cell;  // in TSheetCells::Cells
    };
    // The texts of the shared strings `Wanted` names into their cells.
    void ResolveShared(std::vector<TSharedRef> &Wanted, TSheetCells &Out) const;
    // The date formats of the cell styles, read with the first sheet.
    void ReadStyles() const;
    int FActive = 0;
    QString FSharedPart; // empty when the workbook has no shared strings
    QString FMissingSharedPart; // the table the workbook names but the package lacks
    QString FStylesPart; // empty when the workbook has no styles
    mutable bool FStylesRead = false;
    bool FDate1904 = false;
    mutable std::vector<TSerialShow> FSerialStyles; // per cell style
};

// How a cell in number format `id` (built-in) with the code `code` shows its
// serial, and a serial shown so as the grid shows it; shared with the legacy
// workbook reader. DateText gives an empty text for a serial outside the
// years 1 to 9999: such a cell shows its number.
TSerialShow SerialShowOf(int id, const QString &code);
QString DateText(double serial, bool date1904, TSerialShow show);
// A name a worksheet may carry: 1..31 characters, none of []:*?/\ and no
// apostrophe at either end.
bool IsSheetName(const QString &name);

// The bounds a save into a sheet that exists runs with (tests lower them):
// the most bytes the sheet written may take (the most a sheet is read with),
// and the most the workbook's other sheets may inflate to while they are
// read for the formulas that may read it (each is let go as it is read).
struct TSaveLimits {
    qint64 MaxSheetBytes = gridzip::MaxEntrySize;
    qint64 MaxScanBytes = 4 * gridzip::MaxTotalSize;
};
TSaveLimits &SaveLimits();

// The work the saves into a sheet did to find the formulas that read it,
// since the program started (tests take differences): the other sheets'
// parts read for their formulas (each part once, however many sheets it
// holds), the names of sheets and tables those formulas were found to name
// and kept (only names of the workbook's own sheets are kept), and the
// names looked up while the chains of sheets reading sheets were followed.
struct TStaleScanWork {
    std::uint64_t Parts = 0, NamesKept = 0, Lookups = 0;
};
TStaleScanWork StaleScanWork();
// The most bytes of a sheet in another encoding than UTF-8 that a save held
// at once while it read the sheet as UTF-8 (in its encoding, as characters
// and as UTF-8), since ResetRecodedMostHeld: the sheet is converted a block
// at a time.
qint64 RecodedMostHeld();
void ResetRecodedMostHeld();

// Writes Rows (Rows[r][c] is the text of row r + 1, column c + 1) as a sheet.
// An empty SheetName writes a new workbook with the one sheet "Sheet1"; so
// does a name when FileName does not exist. With a name, an existing
// workbook is opened and saved in place:
// - into the last worksheet of exactly that name, only the cells of the
//   target (column A of row 1 to the last column of the last row) change:
//   each takes its text and keeps its style, an empty text leaving it
//   without a value. Every other cell, and everything else of the sheet and
//   of the workbook, stays, except the results stored with formulas that
//   may read the cells written (on the sheet, and on every sheet whose
//   formulas name it, or a sheet that does, or use a defined name or a
//   computed reference: each formula that names such a sheet, its own
//   sheet's places, a table of such a sheet, or what cannot be told): they
//   go, and the workbook asks to be calculated when it is opened; every
//   other formula keeps its result. A sheet none of whose formulas can read it stays as
//   it was, byte for byte. Refused (EXlsxError, the file untouched): an
//   array formula the target cuts in part, a table header cell written with
//   another text than its column's name, a pivot table whose output the
//   target crosses, an old sheet that does not parse, a sheet that would
//   grow past the bound it is read with;
// - a name no worksheet has is added as a new sheet, unless a sheet of any
//   kind has it in another case (refused).
// Texts that are plain decimal numbers are written as numbers (except into
// cells formatted as Text, and table headers), the others as strings;
// carriage returns are dropped.
void WriteSheet(const QString &FileName, const QString &SheetName, const std::vector<QStringList> &Rows);

} // namespace gridxlsx
