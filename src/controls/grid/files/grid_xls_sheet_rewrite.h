#pragma once

// A grid saved into a worksheet a legacy workbook already holds: only the
// cells of the target (column A of row 1 to the last column of the last row
// saved) change; every other record of the sheet goes through as it stands,
// in its order. The records that hold positions or counts of the cells
// (DIMENSIONS, INDEX, DBCELL) are written to match. Internal to the writer
// of grid_xls_write.cpp, which writes the rest of the workbook around it.

#include "controls/grid/files/compound_file.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace gridxls {

// What the workbook's global records say of its cell formats.
struct TCellFormats {
    std::vector<quint16> XfFormat;     // per cell format: its number format id
    std::vector<bool> TextFormat;      // per number format id: shows its cells as text ("@")
    bool IsText(int xf) const
    {
        if (xf < 0 || size_t(xf) >= XfFormat.size())
            return false;
        const quint16 id = XfFormat[size_t(xf)];
        return id < TextFormat.size() && TextFormat[id];
    }
};

// Whether formula tokens may read cells whose values the save changes: a
// reference through an EXTERNSHEET entry SheetsRead says covers such a
// sheet, a reference into the formula's own sheet where OwnSheetRead says
// its cells may change, a defined name, a function that computes its
// references, or a token whose size is not known.
bool TokensMayRead(const uchar *Tokens, int Size, const std::function<bool(quint16)> &SheetsRead,
                   bool OwnSheetRead = false);

// A FORMULA record's stored result dropped (a formula that reads cells a
// save changed would show its old result): it then holds an empty text and
// asks to be calculated when the file is opened. The record's STRING record,
// if any, must go with the old result.
void DropStoredResult(QByteArray &Formula);

class TSheetRewrite
{
public:
    // Reads the sheet's records (its substream from Begin to End) once:
    // the cells of the target it holds and their formats, the rows' and
    // columns' own formats, the shared formulas the target cuts. EXlsError
    // when the save cannot keep the sheet as it is outside the target (an
    // array formula the target cuts in part, a dialog sheet), or the rows do
    // not fit a worksheet.
    TSheetRewrite(gridcfb::TStream &Stream, quint64 Begin, quint64 End, const QString &SheetName,
                  const std::vector<QStringList> &Rows, const TCellFormats &Formats);

    // Whether the record at this row and column (0-based) of the sheet's own
    // cells lies in the target: its cell is written again.
    bool InTarget(int Row, int Col) const { return Row < FRows && Col < FCols; }

    // The texts the target's cells show as shared strings, each once, in
    // order, and how many cells show them.
    const QStringList &Strings() const { return FStrings; }
    quint32 References() const { return FReferences; }
    // Whether a target cell has no format of its own, nor one of its row or
    // column: it takes the workbook's default.
    bool NeedsDefaultXf() const { return FNeedsDefaultXf; }

    // Once the workbook has numbered its strings: the number of each of
    // Strings() in the table written, and the default cell format.
    void Number(std::vector<quint32> StringNumber, quint16 DefaultXf);

    // Which FORMULA records (data, size) outside the target may read the
    // cells written, whose stored results go (unset: every one). Another
    // sheet than the one written into (no rows) is otherwise copied as it
    // is, its positions (INDEX, DBCELL) following the STRING records that go.
    void SetStaleFormulas(std::function<bool(const uchar *, int)> Stale) { FStale = std::move(Stale); }

    // The size of the sheet written (the first call writes it into a counter).
    quint64 Size();
    // Writes the sheet at stream position At; Renumber gives the number an
    // old shared string has in the table written.
    void Write(gridcfb::TSink &Out, quint64 At, const std::function<quint32(quint32)> &Renumber);

private:
    struct TOldCell {
        quint16 Row, Col, Xf;
    };
    // A shared formula whose first cell the target writes and other cells it
    // does not: its tokens and extra data, for those other cells.
    struct TSharedFormula {
        QByteArray Tokens, Extra;
    };
    // The cells of such a formula left on one side of the target (right of
    // it, in its rows; or below it): they stay one group, whose first cell
    // is the top left one of their box when that cell holds the formula and
    // comes first in the sheet, as the group's first cell must.
    struct TGroupPart {
        int MinRow = 0x10000, MaxRow = -1, MinCol = 0x10000, MaxCol = -1;
        int FirstRow = -1, FirstCol = -1; // the first cell met
        quint32 Count = 0;
        void Add(int Row, int Col);
        bool Shared() const { return Count > 0 && FirstRow == MinRow && FirstCol == MinCol; }
        bool Holds(int Row, int Col) const { return Row >= MinRow && Row <= MaxRow && Col >= MinCol && Col <= MaxCol; }
    };
    void Read();
    QString TextAt(int Row, int Col) const;
    void Pass(gridcfb::TSink &Out, quint64 At, const std::function<quint32(quint32)> &Renumber, bool Measure);
    // The format a target cell takes, -1 when it has none of its own and no
    // row or column format.
    int XfOf(int Row, int Col, size_t &OldAt, bool &Old) const;

    gridcfb::TStream &FStream;
    quint64 FBegin, FEnd;
    QString FName;
    const std::vector<QStringList> &FTexts;
    int FRows = 0, FCols = 0;     // the target's size
    std::vector<TOldCell> FOld;   // the target's old cells, by row and column (the last record of a cell counts)
    std::vector<int> FRowXf;      // per target row: the row's own format, or -1
    std::vector<int> FColXf;      // per target column
    std::vector<bool> FHasRowRecord; // per target row: the sheet holds a ROW record for it
    std::map<std::pair<quint16, quint16>, TSharedFormula> FShared; // by the first cell
    // By the old first cell: the parts right of the target and below it.
    std::map<std::pair<quint16, quint16>, std::array<TGroupPart, 2>> FGroupParts;
    // What copying shared formulas into cells of their own adds (counted
    // when the sheet is measured): bounded by the workbook's own size.
    quint64 FCopiedTokens = 0;
    std::function<bool(const uchar *, int)> FStale;
    QStringList FStrings;
    QHash<QString, quint32> FStringIndex;
    std::vector<quint32> FStringNumber;
    quint32 FReferences = 0;
    bool FNeedsDefaultXf = false;
    quint16 FDefaultXf = 15;
    TCellFormats FFormats;
    // The box of the target's cells that get a record, when any does.
    int FFirstRow = -1, FLastRow = -1, FFirstCol = -1, FLastCol = -1;
    // Where the counting pass found the DEFCOLWIDTH and DBCELL records, from
    // the sheet's start.
    bool FMeasured = false;
    quint64 FSize = 0;
    qint64 FDefColWidthAt = -1;
    std::vector<quint64> FDbCellAt;
};

} // namespace gridxls
