#pragma once

// Legacy binary workbooks (.xls, the record format of Excel 97 and later)
// without a spreadsheet program: the sheet list, one sheet's cells as the
// texts a grid shows, and writing sheets of texts into a new workbook. The
// container is a compound file (compound_file.h) whose "Workbook" stream
// holds the records.
//
// Reading is all-or-nothing, as for .xlsx: a sheet is read whole, every
// record and string checked against the bytes that are really there, before
// the caller places a single cell; a damaged file loads nothing.

#include "controls/grid/files/grid_xlsx.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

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
inline constexpr qint64 MaxLoadChars = qint64(1) << 28;

// True when the file starts like a compound file (any other workbook is
// read as Office Open XML).
bool IsLegacyWorkbookFile(const QString &FileName);
// True for a name ending in ".xls" (in any case): such a file is written in
// the legacy format.
bool IsLegacyWorkbookName(const QString &FileName);

// A cell's value as the workbook stores it (1-based; dates in the 1900 date
// system, error values by their code), for writing a workbook again.
struct TSheetValue {
    enum class TKind { Text, Number, Date, Bool, Error };
    int Row = 0, Col = 0;
    TKind Kind = TKind::Text;
    double Value = 0;
    QString Text;
};

class TXlsWorkbook
{
public:
    // The bytes of a whole compound file.
    explicit TXlsWorkbook(const QByteArray &FileBytes);
    static TXlsWorkbook Open(const QString &FileName);

    // Worksheets only (chart and macro sheets are left out), in order.
    const QStringList &SheetNames() const { return FSheetNames; }
    int ActiveSheet() const { return FActive; }
    // The last sheet of that name, -1 when there is none.
    int FindSheet(const QString &Name) const;
    // The sheet's cells (1-based), texts as the grid shows them: numbers as
    // FloatToStr writes them, dates and times by their cell's format, the
    // cached results of formulas, booleans as True/False; error values widen
    // the used range only. EXlsError when the sheet is damaged or larger than
    // a grid loads.
    gridxlsx::TSheetCells ReadSheet(int Index) const;
    // The same sheet's values with their kinds; checked as ReadSheet checks.
    std::vector<TSheetValue> ReadSheetValues(int Index) const;

private:
    gridxlsx::TSheetCells Read(int Index, std::vector<TSheetValue> *Values) const;
    QByteArray FStream;
    QStringList FSheetNames;
    std::vector<quint32> FSheetAt; // stream offset of each worksheet's BOF
    int FActive = 0;
    bool FDate1904 = false;
    // The shared strings, one after the other in one buffer.
    QString FSharedTexts;
    std::vector<std::pair<qsizetype, qsizetype>> FShared;
    std::vector<bool> FDateXf; // per cell format: shows a date or a time
};

struct TSheetRows {
    QString Name;
    std::vector<QStringList> Rows; // Rows[r][c]: row r + 1, column c + 1
    // A sheet carried over from a workbook read: its values, kinds kept
    // (Rows is then not used).
    bool Carried = false;
    std::vector<TSheetValue> Values;
};

// Writes a new workbook of these sheets (the first one active). Texts that
// are plain decimal numbers are written as numbers, the others as strings;
// carriage returns are dropped. EXlsError, before the file is touched, when a
// sheet does not fit the format or a name cannot name a worksheet.
void WriteWorkbook(const QString &FileName, const std::vector<TSheetRows> &Sheets);

// One sheet, as the .xlsx writer does it: an empty SheetName writes a new
// workbook with the one sheet "Sheet1"; with a name, an existing workbook is
// read and written again with that sheet replaced (or added). The other
// sheets keep their values and the kinds of their values (numbers, dates,
// booleans, error values, texts); a formula keeps its result, and formats
// other than "date" are lost.
void WriteSheet(const QString &FileName, const QString &SheetName, const std::vector<QStringList> &Rows);

} // namespace gridxls
