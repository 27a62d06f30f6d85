// A grid saved into a worksheet a legacy workbook already holds (see
// grid_xls_sheet_rewrite.h): the sheet's records are read twice as they lie
// in the stream, once to learn what the target holds and once to write them
// out again; nothing of the sheet is held but the target's old cells.

#include "controls/grid/files/grid_xls_sheet_rewrite.h"
#include "controls/grid/files/grid_xls.h"
#include "controls/grid/files/grid_xls_records.h"
#include "controls/grid/files/grid_xls_write_records.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <map>

namespace gridxls {

using namespace records;

namespace {

bool IsCellRecord(quint16 type)
{
    switch (type) {
    case rtBlank:
    case rtNumber:
    case rtLabel:
    case rtBoolErr:
    case rtRk:
    case rtLabelSst:
    case rtRString:
    case rtMulRk:
    case rtMulBlank:
    case rtFormula:
    case rtFormulaOld:
        return true;
    default:
        return false;
    }
}

// Records that belong to the formula before them.
bool IsFormulaFollower(quint16 type)
{
    return type == rtString || type == rtShrFmla || type == rtArray || type == rtTable;
}

// Records a sheet's cells come before: where the cells go in a sheet that
// had none.
bool FollowsTheCells(quint16 type)
{
    return type == rtWindow2 || type == rtMsoDrawing || type == rtObj || type == rtNote || type == rtMergedCells ||
           type == rtEof;
}

QString ColumnName(int col)
{
    QString name;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return name;
}

QString RangeName(int firstRow, int firstCol, int lastRow, int lastCol)
{
    const QString first = ColumnName(firstCol) + QString::number(firstRow + 1);
    if (firstRow == lastRow && firstCol == lastCol)
        return first;
    return first + QLatin1Char(':') + ColumnName(lastCol) + QString::number(lastRow + 1);
}

// A reference of a shared formula, made absolute for the cell (row, col)
// that evaluates it: a relative row is a signed offset of 16 bits, a
// relative column one of 8 bits, both taken round the sheet's edges as the
// spreadsheet program takes them.
void OwnReference(uchar *rowField, uchar *colField, int row, int col)
{
    const quint16 colWord = U16(colField);
    if (colWord & 0x8000)
        qToLittleEndian<quint16>(quint16(row + qint16(U16(rowField))), rowField);
    if (colWord & 0x4000) {
        const int own = (col + qint8(quint8(colWord & 0xFF))) & 0xFF;
        qToLittleEndian<quint16>(quint16((colWord & 0xFF00) | own), colField);
    }
}

// The size of the formula token at `at` of n bytes, 0 for a token this
// writer does not know the size of or one cut short.
qsizetype TokenSize(const uchar *d, qsizetype at, qsizetype n)
{
    const uchar ptg = d[at];
    const uchar kind = ptg >= 0x20 ? uchar(0x20 | (ptg & 0x1F)) : ptg;
    qsizetype size = 0;
    switch (kind) {
    case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0B:
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:
    case 0x15: case 0x16:
        size = 1;
        break;
    case 0x17: // a string: its length, its width, its characters
        if (at + 3 > n)
            return 0;
        size = 3 + qsizetype(d[at + 1]) * ((d[at + 2] & 1) ? 2 : 1);
        break;
    case 0x19: // an attribute; a choice lists its jumps
        if (at + 4 > n)
            return 0;
        size = (d[at + 1] & 0x04) ? 4 + 2 * (qsizetype(U16(d + at + 2)) + 1) : 4;
        break;
    case 0x1C: case 0x1D:
        size = 2;
        break;
    case 0x1E:
        size = 3;
        break;
    case 0x1F:
        size = 9;
        break;
    case 0x20:
        size = 8;
        break;
    case 0x21: case 0x29: case 0x2E: case 0x2F:
        size = 3;
        break;
    case 0x22:
        size = 4;
        break;
    case 0x23: case 0x24: case 0x2A: case 0x2C:
        size = 5;
        break;
    case 0x25: case 0x2B: case 0x2D:
        size = 9;
        break;
    case 0x26: case 0x27: case 0x28:
        size = 7;
        break;
    case 0x39: case 0x3A: case 0x3C:
        size = 7;
        break;
    case 0x3B: case 0x3D:
        size = 11;
        break;
    default:
        return 0;
    }
    return at + size > n ? 0 : size;
}

// The tokens of a shared formula as one cell holds them as its own: its
// relative references made absolute. False for a token this writer does not
// know the size of (the cell's formula could not be kept).
bool OwnTokens(const QByteArray &shared, int row, int col, QByteArray &out)
{
    out = shared;
    uchar *d = reinterpret_cast<uchar *>(out.data());
    const qsizetype n = out.size();
    qsizetype at = 0;
    while (at < n) {
        const qsizetype size = TokenSize(d, at, n);
        if (size == 0)
            return false;
        const uchar ptg = d[at];
        switch (ptg >= 0x20 ? uchar(0x20 | (ptg & 0x1F)) : ptg) {
        case 0x2C: // a relative reference: a reference of the cell's own
            d[at] = uchar(ptg - 8);
            OwnReference(d + at + 1, d + at + 3, row, col);
            break;
        case 0x2D: // a relative area
            d[at] = uchar(ptg - 8);
            OwnReference(d + at + 1, d + at + 5, row, col);
            OwnReference(d + at + 3, d + at + 7, row, col);
            break;
        case 0x3A: // a reference into another sheet, relative as in a shared formula
            OwnReference(d + at + 3, d + at + 5, row, col);
            break;
        case 0x3B:
            OwnReference(d + at + 3, d + at + 7, row, col);
            OwnReference(d + at + 5, d + at + 9, row, col);
            break;
        default:
            break;
        }
        at += size;
    }
    return true;
}

} // namespace

bool TokensMayRead(const uchar *Tokens, int Size, const std::function<bool(quint16)> &SheetsRead, bool OwnSheetRead)
{
    for (qsizetype at = 0; at < Size;) {
        const qsizetype size = TokenSize(Tokens, at, Size);
        if (size == 0)
            return true; // what it reads is not known
        const uchar ptg = Tokens[at];
        switch (ptg >= 0x20 ? uchar(0x20 | (ptg & 0x1F)) : ptg) {
        case 0x23: // a defined name, or another workbook's
        case 0x39:
            return true;
        case 0x21: // a function whose references it computes itself (INDIRECT), or an add-in's
        case 0x22: {
            const quint16 function = U16(Tokens + at + size - 2) & 0x7FFF;
            if (function == 148 || function == 255)
                return true;
            break;
        }
        case 0x3A: case 0x3B: case 0x3C: case 0x3D:
            if (SheetsRead(U16(Tokens + at + 1)))
                return true;
            break;
        case 0x24: case 0x25: case 0x2C: case 0x2D: // a cell or an area of the formula's own sheet
            if (OwnSheetRead)
                return true;
            break;
        default:
            break;
        }
        at += size;
    }
    return false;
}

void DropStoredResult(QByteArray &Formula)
{
    // An empty text as its result (the record has no "none"), and the flags
    // that ask for it to be calculated always and when the file is opened.
    static const char empty[8] = {0x03, 0, 0, 0, 0, 0, char(0xFF), char(0xFF)};
    std::memcpy(Formula.data() + 6, empty, 8);
    qToLittleEndian<quint16>(quint16(U16(reinterpret_cast<const uchar *>(Formula.constData()) + 14) | 0x0003),
                             Formula.data() + 14);
}

namespace {

// Counts, and writes nothing.
class TNullSink : public gridcfb::TSink
{
public:
    using TSink::Write;
    void Write(const char *, qsizetype) override {}
};

} // namespace

TSheetRewrite::TSheetRewrite(gridcfb::TStream &Stream, quint64 Begin, quint64 End, const QString &SheetName,
                             const std::vector<QStringList> &Rows, const TCellFormats &Formats)
    : FStream(Stream), FBegin(Begin), FEnd(End), FName(SheetName), FTexts(Rows), FFormats(Formats)
{
    if (Rows.size() > size_t(MaxSheetRows))
        throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 rows; a .xls worksheet holds at most %3")
                            .arg(SheetName)
                            .arg(Rows.size())
                            .arg(MaxSheetRows));
    FRows = int(Rows.size());
    qsizetype cols = 0;
    for (const QStringList &row : Rows) {
        for (qsizetype c = row.size() - 1; c >= MaxSheetCols; --c) {
            QString text = row[c];
            text.remove(QLatin1Char('\r'));
            if (!text.isEmpty())
                throw EXlsError(QStringLiteral("The sheet \"%1\" has %2 columns; a .xls worksheet holds at most %3")
                                    .arg(SheetName)
                                    .arg(c + 1)
                                    .arg(MaxSheetCols));
        }
        cols = std::max(cols, row.size());
    }
    FCols = int(std::min<qsizetype>(cols, MaxSheetCols));
    FRowXf.assign(size_t(FRows), -1);
    FHasRowRecord.assign(size_t(FRows), false);
    FColXf.assign(size_t(FCols), -1);
    Read();

    // The target's cells in order: which texts become shared strings, and
    // the box of the cells that get a record.
    size_t oldAt = 0;
    for (int r = 0; r < FRows; ++r) {
        for (int c = 0; c < FCols; ++c) {
            bool old = false;
            const int xf = XfOf(r, c, oldAt, old);
            const QString text = TextAt(r, c);
            if (text.isEmpty() && !old)
                continue;
            FFirstRow = FFirstRow < 0 ? r : FFirstRow;
            FLastRow = r;
            FFirstCol = FFirstCol < 0 ? c : std::min(FFirstCol, c);
            FLastCol = std::max(FLastCol, c);
            if (text.isEmpty())
                continue;
            if (xf < 0)
                FNeedsDefaultXf = true;
            double value;
            if (!FFormats.IsText(xf) && PlainNumber(text, value))
                continue;
            if (text.size() > MaxCellText)
                throw EXlsError(QStringLiteral("A cell of the sheet \"%1\" holds %2 characters; a .xls cell holds at "
                                               "most %3")
                                    .arg(SheetName)
                                    .arg(text.size())
                                    .arg(MaxCellText));
            if (!FStringIndex.contains(text)) {
                FStringIndex.insert(text, quint32(FStrings.size()));
                FStrings << text;
            }
            ++FReferences;
        }
    }
}

QString TSheetRewrite::TextAt(int Row, int Col) const
{
    const QStringList &row = FTexts[size_t(Row)];
    if (Col >= row.size())
        return QString();
    QString text = row[Col];
    if (text.contains(QLatin1Char('\r')))
        text.remove(QLatin1Char('\r'));
    return text;
}

int TSheetRewrite::XfOf(int Row, int Col, size_t &OldAt, bool &Old) const
{
    while (OldAt < FOld.size() && (FOld[OldAt].Row < Row || (FOld[OldAt].Row == Row && FOld[OldAt].Col < Col)))
        ++OldAt;
    Old = OldAt < FOld.size() && FOld[OldAt].Row == Row && FOld[OldAt].Col == Col;
    if (Old)
        return FOld[OldAt].Xf;
    if (FRowXf[size_t(Row)] >= 0)
        return FRowXf[size_t(Row)];
    return FColXf[size_t(Col)];
}

void TSheetRewrite::Read()
{
    TRecordCursor cur(FStream, FBegin);
    TRecord r;
    int depth = 0;
    bool afterFormula = false;
    std::pair<quint16, quint16> formulaAt{0, 0};
    while (cur.Position() < FEnd && cur.Next(r)) {
        if (r.Type == rtBof) {
            ++depth;
            continue;
        }
        if (r.Type == rtEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        const uchar *d = r.Data;
        const quint16 type = r.Type;
        if (IsCellRecord(type) && r.Size >= 6) {
            const quint16 row = U16(d), col = U16(d + 2);
            if (type == rtMulRk || type == rtMulBlank) {
                const int width = type == rtMulRk ? 6 : 2;
                const int count = (r.Size - 6) / width;
                for (int k = 0; k < count; ++k)
                    if (InTarget(row, col + k))
                        FOld.push_back({row, quint16(col + k), U16(d + 4 + width * k)});
            } else if (InTarget(row, col)) {
                FOld.push_back({row, col, U16(d + 4)});
            }
        }
        switch (type) {
        case rtWsBool:
            if (FRows > 0 && r.Size >= 2 && (U16(d) & 0x0010))
                throw EXlsError(QStringLiteral("The sheet \"%1\" is a dialog sheet; the grid writes into worksheets "
                                               "only")
                                    .arg(FName));
            break;
        case rtRow:
            if (r.Size >= 16 && U16(d) < FRows) {
                FHasRowRecord[U16(d)] = true;
                if (U16(d + 12) & 0x0080)
                    FRowXf[U16(d)] = U16(d + 14) & 0x0FFF;
            }
            break;
        case rtColInfo:
            if (r.Size >= 10)
                for (int c = U16(d); c <= U16(d + 2) && c < FCols; ++c)
                    FColXf[size_t(c)] = U16(d + 6);
            break;
        case rtShrFmla: {
            if (r.Size < 10)
                break;
            const int firstRow = U16(d), lastRow = U16(d + 2), firstCol = d[4], lastCol = d[5];
            if (!InTarget(firstRow, firstCol) || (lastRow < FRows && lastCol < FCols))
                break;
            // The first cell goes and the others stay, as one group with a
            // new first cell, or each with the formula as its own.
            const int count = U16(d + 8);
            if (10 + count > r.Size)
                Damaged(QStringLiteral("a SHRFMLA record of \"%1\" is cut short").arg(FName));
            TSharedFormula f{QByteArray(reinterpret_cast<const char *>(d + 10), count),
                             QByteArray(reinterpret_cast<const char *>(d + 10 + count), r.Size - 10 - count)};
            QByteArray own;
            if (!OwnTokens(f.Tokens, firstRow, firstCol, own) || 22 + f.Tokens.size() + f.Extra.size() > kMaxRecordData)
                throw EXlsError(QStringLiteral("The shared formula of %1 in the sheet \"%2\" reaches past the cells "
                                               "written (%3) and cannot be kept")
                                    .arg(RangeName(firstRow, firstCol, lastRow, lastCol), FName,
                                         RangeName(0, 0, FRows - 1, FCols - 1)));
            if (afterFormula && formulaAt != std::pair<quint16, quint16>(quint16(firstRow), quint16(firstCol)))
                FShared[formulaAt] = f;
            FShared[{quint16(firstRow), quint16(firstCol)}] = std::move(f);
            break;
        }
        case rtArray:
        case rtTable: {
            if (r.Size < 6)
                break;
            const int firstRow = U16(d), lastRow = U16(d + 2), firstCol = d[4], lastCol = d[5];
            if (InTarget(firstRow, firstCol) && !(lastRow < FRows && lastCol < FCols))
                throw EXlsError(QStringLiteral("The %1 of %2 in the sheet \"%3\" lies partly in the cells written "
                                               "(%4); it would be cut")
                                    .arg(type == rtArray ? QStringLiteral("array formula")
                                                         : QStringLiteral("data table"),
                                         RangeName(firstRow, firstCol, lastRow, lastCol), FName,
                                         RangeName(0, 0, FRows - 1, FCols - 1)));
            break;
        }
        case rtSxView: {
            // A pivot table whose output the target crosses: written over,
            // it would be drawn again over the grid's cells when a program
            // refreshes it. Its page fields stand above it, a blank row
            // between. One that only reads the target is no obstacle.
            if (FRows == 0 || r.Size < 44)
                break;
            const int firstRow = U16(d), lastRow = U16(d + 2), firstCol = U16(d + 4), lastCol = U16(d + 6);
            const int pages = U16(d + 28);
            const int top = pages > 0 ? std::max(0, firstRow - pages - 1) : firstRow;
            if (top >= FRows || firstCol >= FCols || lastRow < firstRow || lastCol < firstCol)
                break;
            QString name;
            const int chars = U16(d + 40);
            if (r.Size > 44) {
                const bool wide = d[44] & 0x01;
                const int held = std::min(chars, (r.Size - 45) / (wide ? 2 : 1));
                for (int k = 0; k < held; ++k)
                    name += QChar(char16_t(wide ? U16(d + 45 + 2 * k) : d[45 + k]));
            }
            throw EXlsError(QStringLiteral("The pivot table \"%1\" of the sheet \"%2\" shows its output in %3, which "
                                           "the cells written (%4) cross; saving would write over it")
                                .arg(name, FName, RangeName(firstRow, firstCol, lastRow, lastCol),
                                     RangeName(0, 0, FRows - 1, FCols - 1)));
        }
        default:
            break;
        }
        if ((type == rtFormula || type == rtFormulaOld) && r.Size >= 27 && U16(d + 20) == 5 && d[22] == 0x01) {
            // A cell of a shared formula whose first cell the target writes.
            const int row = U16(d), col = U16(d + 2);
            if (!InTarget(row, col) && InTarget(U16(d + 23), U16(d + 25)))
                FGroupParts[{U16(d + 23), U16(d + 25)}][row < FRows ? 0 : 1].Add(row, col);
        }
        if (type == rtFormula || type == rtFormulaOld) {
            afterFormula = r.Size >= 6;
            if (afterFormula)
                formulaAt = {U16(d), U16(d + 2)};
        } else if (!IsFormulaFollower(type) && type != rtContinue) {
            afterFormula = false;
        }
    }
    // By row and column; of two records of one cell the later one counts.
    std::stable_sort(FOld.begin(), FOld.end(), [](const TOldCell &a, const TOldCell &b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    size_t kept = 0;
    for (size_t k = 0; k < FOld.size(); ++k) {
        if (kept > 0 && FOld[kept - 1].Row == FOld[k].Row && FOld[kept - 1].Col == FOld[k].Col)
            FOld[kept - 1] = FOld[k];
        else
            FOld[kept++] = FOld[k];
    }
    FOld.resize(kept);
    FOld.shrink_to_fit();
}

void TSheetRewrite::TGroupPart::Add(int Row, int Col)
{
    if (Count++ == 0) {
        FirstRow = Row;
        FirstCol = Col;
    }
    MinRow = std::min(MinRow, Row);
    MaxRow = std::max(MaxRow, Row);
    MinCol = std::min(MinCol, Col);
    MaxCol = std::max(MaxCol, Col);
}

void TSheetRewrite::Number(std::vector<quint32> StringNumber, quint16 DefaultXf)
{
    FStringNumber = std::move(StringNumber);
    FDefaultXf = DefaultXf;
}

quint64 TSheetRewrite::Size()
{
    if (!FMeasured) {
        TNullSink none;
        FCopiedTokens = 0;
        Pass(none, 0, [](quint32 i) { return i; }, true);
        FMeasured = true;
    }
    return FSize;
}

void TSheetRewrite::Write(gridcfb::TSink &Out, quint64 At, const std::function<quint32(quint32)> &Renumber)
{
    Size();
    Pass(Out, At, Renumber, false);
}

void TSheetRewrite::Pass(gridcfb::TSink &Sink, quint64 At, const std::function<quint32(quint32)> &Renumber,
                         bool Measure)
{
    TCountSink out(&Sink); // out.Count: the position from the sheet's start
    if (Measure) {
        FDbCellAt.clear();
        FDefColWidthAt = -1;
    }
    // The row block being written: its ROW records (row, position) and the
    // first cell record of each row.
    std::vector<std::pair<int, quint64>> blockRows;
    std::map<int, quint64> firstCell;
    const auto cellAt = [&](int row) { firstCell.emplace(row, out.Count); };

    int next = 0; // the next target row to write
    size_t oldAt = 0;
    const auto writeRow = [&](int r) {
        for (int c = 0; c < FCols; ++c) {
            bool old = false;
            int xf = XfOf(r, c, oldAt, old);
            const QString text = TextAt(r, c);
            if (text.isEmpty() && !old)
                continue;
            QByteArray b;
            AddU16(b, quint16(r));
            AddU16(b, quint16(c));
            if (text.isEmpty()) {
                AddU16(b, quint16(xf));
                cellAt(r);
                PutRecord(out, rtBlank, b);
                continue;
            }
            if (xf < 0)
                xf = FDefaultXf;
            AddU16(b, quint16(xf));
            double value;
            cellAt(r);
            if (!FFormats.IsText(xf) && PlainNumber(text, value)) {
                AddF64(b, value);
                PutRecord(out, rtNumber, b);
            } else {
                const quint32 j = FStringIndex.value(text);
                AddU32(b, j < FStringNumber.size() ? FStringNumber[j] : j);
                PutRecord(out, rtLabelSst, b);
            }
        }
    };
    const auto writeRowsUpTo = [&](int last) {
        for (; next <= last && next < FRows; ++next)
            writeRow(next);
    };

    TRecordCursor cur(FStream, FBegin);
    TRecord r;
    int depth = 0;
    bool cellsBegun = false, cellsEnded = false;
    bool dropFollowers = false; // the records after a formula that went
    bool staleText = false;     // the text result of a formula whose result went
    bool dropContinues = false;
    bool afterCell = false; // the last record of the sheet's own was a cell's
    QByteArray b;
    while (cur.Position() < FEnd && cur.Next(r)) {
        const quint16 type = r.Type;
        const uchar *d = r.Data;
        if (type == rtContinue) {
            if (!dropContinues)
                PutRecord(out, type, d, r.Size);
            continue;
        }
        dropContinues = false;
        if (type == rtBof)
            ++depth;
        if (depth > 1 || (type == rtBof && depth == 1)) {
            // The sheet's own BOF, and substreams embedded in it (charts):
            // as they are, but for the numbers of shared strings.
            if (type == rtLabelSst && r.Size >= 10) {
                b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
                qToLittleEndian<quint32>(Renumber(U32(d + 6)), b.data() + 6);
                PutRecord(out, type, b);
            } else {
                PutRecord(out, type, d, r.Size);
            }
            if (type == rtEof)
                --depth;
            continue;
        }
        if (IsFormulaFollower(type)) {
            if (dropFollowers || (type == rtString && staleText))
                dropContinues = true;
            else
                PutRecord(out, type, d, r.Size);
            continue;
        }
        dropFollowers = false;
        staleText = false;
        const bool cell = IsCellRecord(type) && r.Size >= 6;
        const bool rowAfterCells = type == rtRow && afterCell;
        afterCell = cell;
        if (cell || type == rtRow || type == rtDbCell) {
            cellsBegun = true;
        } else if (!cellsEnded && (cellsBegun || FollowsTheCells(type))) {
            cellsEnded = true;
            writeRowsUpTo(FRows - 1);
        }

        if (cell) {
            const int row = U16(d), col = U16(d + 2);
            if (type == rtMulRk || type == rtMulBlank) {
                const int width = type == rtMulRk ? 6 : 2;
                const int count = (r.Size - 6) / width;
                const int last = col + count - 1;
                if (row < FRows && last < FCols)
                    continue; // wholly in the target
                writeRowsUpTo(std::min(row, FRows - 1));
                cellAt(row);
                if (row >= FRows || col >= FCols) {
                    PutRecord(out, type, d, r.Size);
                    continue;
                }
                // Cut at the target's edge: the cells right of it keep their
                // values and formats.
                const int from = FCols - col;
                const int kept = count - from;
                b.clear();
                AddU16(b, quint16(row));
                AddU16(b, quint16(FCols));
                b.append(reinterpret_cast<const char *>(d + 4 + width * from), width * kept);
                if (kept > 1) {
                    AddU16(b, quint16(last));
                    PutRecord(out, type, b);
                } else {
                    PutRecord(out, type == rtMulRk ? rtRk : rtBlank, b);
                }
                continue;
            }
            if (InTarget(row, col)) {
                dropFollowers = type == rtFormula || type == rtFormulaOld;
                continue;
            }
            writeRowsUpTo(std::min(row, FRows - 1));
            cellAt(row);
            if (type == rtLabelSst && r.Size >= 10) {
                b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
                qToLittleEndian<quint32>(Renumber(U32(d + 6)), b.data() + 6);
                PutRecord(out, type, b);
                continue;
            }
            if ((type == rtFormula || type == rtFormulaOld) && r.Size >= 27 && U16(d + 20) == 5 && d[22] == 0x01) {
                // A cell of a shared formula whose first cell the target
                // wrote: the formula becomes the cell's own.
                const std::pair<quint16, quint16> first{U16(d + 23), U16(d + 25)};
                const auto group = FShared.find(first);
                const auto parts = FGroupParts.find(first);
                const TGroupPart *part = parts != FGroupParts.end() ? &parts->second[row < FRows ? 0 : 1] : nullptr;
                if (group != FShared.end() && part && part->Shared() && part->Holds(row, col)) {
                    // The group goes on from its part's top left cell: each
                    // cell names that one, which the formula follows.
                    b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
                    qToLittleEndian<quint16>(quint16(part->MinRow), b.data() + 23);
                    qToLittleEndian<quint16>(quint16(part->MinCol), b.data() + 25);
                    DropStoredResult(b);
                    staleText = true;
                    PutRecord(out, type, b);
                    if (row == part->MinRow && col == part->MinCol) {
                        b.clear();
                        AddU16(b, quint16(part->MinRow));
                        AddU16(b, quint16(part->MaxRow));
                        b += char(part->MinCol);
                        b += char(part->MaxCol);
                        b += char(0);
                        b += char(std::min<quint32>(part->Count, 0xFF));
                        AddU16(b, quint16(group->second.Tokens.size()));
                        b += group->second.Tokens;
                        b += group->second.Extra;
                        PutRecord(out, rtShrFmla, b);
                    }
                    continue;
                }
                if (group != FShared.end()) {
                    QByteArray own;
                    OwnTokens(group->second.Tokens, row, col, own);
                    b = QByteArray(reinterpret_cast<const char *>(d), 22);
                    qToLittleEndian<quint16>(quint16(U16(d + 14) & ~0x0008), b.data() + 14);
                    qToLittleEndian<quint16>(quint16(own.size()), b.data() + 20);
                    b += own;
                    b += group->second.Extra;
                    // Cells that cannot stay in a group take its formula
                    // each: what that adds may not outgrow the workbook
                    // (cells times formula length has no bound of its own).
                    FCopiedTokens += Measure ? quint64(own.size() + group->second.Extra.size()) : 0;
                    if (FCopiedTokens > FStream.Size())
                        throw EXlsError(QStringLiteral("Saving into the sheet \"%1\" would copy a shared formula "
                                                       "into each of its cells, more than the workbook holds; the file "
                                                       "was not changed")
                                            .arg(FName));
                    DropStoredResult(b);
                    staleText = true;
                    PutRecord(out, type, b);
                    continue;
                }
            }
            if ((type == rtFormula || type == rtFormulaOld) && r.Size >= 20 && (!FStale || FStale(d, r.Size))) {
                // Those FStale says may read the cells written (without
                // it, every formula).
                b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
                DropStoredResult(b);
                staleText = true;
                PutRecord(out, type, b);
                continue;
            }
            PutRecord(out, type, d, r.Size);
            continue;
        }

        switch (type) {
        case rtRow:
            if (rowAfterCells && r.Size >= 2) {
                // Each row's ROW record before its cells: the target rows
                // before this one end before it.
                writeRowsUpTo(U16(d) - 1);
            } else if (blockRows.empty() && r.Size >= 2) {
                // Target rows the sheet has no ROW record for go before the
                // block of rows after them.
                const int row = U16(d);
                while (next < FRows && next < row && !FHasRowRecord[size_t(next)])
                    writeRow(next++);
            }
            if (r.Size >= 2)
                blockRows.emplace_back(U16(d), out.Count);
            PutRecord(out, type, d, r.Size);
            break;
        case rtDbCell: {
            int lastRow = -1;
            for (const auto &[row, at] : blockRows)
                lastRow = std::max(lastRow, row);
            writeRowsUpTo(lastRow);
            if (Measure)
                FDbCellAt.push_back(out.Count);
            b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
            if (!blockRows.empty() && r.Size >= 4) {
                // From this record back to the block's first ROW record; then
                // where each row's cells start, the first from the second ROW
                // record and each next from the row before. A row without
                // cells starts where the next row's cells do.
                qToLittleEndian<quint32>(quint32(out.Count - blockRows.front().second), b.data());
                std::vector<quint64> start(blockRows.size());
                quint64 following = out.Count;
                for (size_t k = blockRows.size(); k-- > 0;) {
                    const auto first = firstCell.find(blockRows[k].first);
                    start[k] = first != firstCell.end() ? std::min(first->second, following) : following;
                    following = start[k];
                }
                quint64 base = blockRows.size() > 1 ? blockRows[1].second : blockRows.front().second + 20;
                for (size_t k = 0; k < blockRows.size() && 4 + 2 * qsizetype(k) + 2 <= b.size(); ++k) {
                    const quint64 offset = start[k] >= base ? start[k] - base : 0;
                    qToLittleEndian<quint16>(quint16(std::min<quint64>(offset, 0xFFFF)), b.data() + 4 + 2 * k);
                    base = std::max(base, start[k]);
                }
            }
            PutRecord(out, type, b);
            blockRows.clear();
            firstCell.clear();
            break;
        }
        case rtDimension:
            b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
            if (FFirstRow >= 0 && r.Size >= 12) {
                // Grows to hold the target's cells too.
                const quint32 firstRow = U32(d), endRow = U32(d + 4);
                const quint16 firstCol = U16(d + 8), endCol = U16(d + 10);
                const bool empty = firstRow >= endRow || firstCol >= endCol;
                qToLittleEndian<quint32>(empty ? quint32(FFirstRow) : std::min(firstRow, quint32(FFirstRow)), b.data());
                qToLittleEndian<quint32>(empty ? quint32(FLastRow + 1) : std::max(endRow, quint32(FLastRow + 1)),
                                         b.data() + 4);
                qToLittleEndian<quint16>(empty ? quint16(FFirstCol) : std::min(firstCol, quint16(FFirstCol)),
                                         b.data() + 8);
                qToLittleEndian<quint16>(empty ? quint16(FLastCol + 1) : std::max(endCol, quint16(FLastCol + 1)),
                                         b.data() + 10);
            }
            PutRecord(out, type, b);
            break;
        case rtIndex:
            b = QByteArray(reinterpret_cast<const char *>(d), r.Size);
            if (r.Size >= 16) {
                // The rows it covers, and where the DEFCOLWIDTH record and each
                // DBCELL record now lie in the stream.
                const quint32 firstRow = U32(d + 4), endRow = U32(d + 8);
                if (FFirstRow >= 0) {
                    const bool empty = firstRow >= endRow;
                    qToLittleEndian<quint32>(empty ? quint32(FFirstRow) : std::min(firstRow, quint32(FFirstRow)),
                                             b.data() + 4);
                    qToLittleEndian<quint32>(empty ? quint32(FLastRow + 1) : std::max(endRow, quint32(FLastRow + 1)),
                                             b.data() + 8);
                }
                const auto moved = [&](quint32 old) { return old == 0 ? 0u : quint32(old + (At - FBegin)); };
                qToLittleEndian<quint32>(FDefColWidthAt >= 0 ? quint32(At + quint64(FDefColWidthAt)) : moved(U32(d + 12)),
                                         b.data() + 12);
                for (qsizetype p = 16, k = 0; p + 4 <= b.size(); p += 4, ++k)
                    qToLittleEndian<quint32>(size_t(k) < FDbCellAt.size() ? quint32(At + FDbCellAt[size_t(k)])
                                                                          : moved(U32(d + p)),
                                             b.data() + p);
            }
            PutRecord(out, type, b);
            break;
        case rtDefColWidth:
            if (Measure && FDefColWidthAt < 0)
                FDefColWidthAt = qint64(out.Count);
            PutRecord(out, type, d, r.Size);
            break;
        case rtEof:
            writeRowsUpTo(FRows - 1);
            PutRecord(out, type, d, r.Size);
            --depth;
            break;
        default:
            PutRecord(out, type, d, r.Size);
            break;
        }
    }
    if (Measure)
        FSize = out.Count;
}

} // namespace gridxls
