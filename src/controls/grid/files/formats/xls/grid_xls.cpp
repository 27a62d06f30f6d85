// Legacy binary workbooks: reading the sheet list and one sheet's cells
// (see grid_xls.h; the writer is grid_xls_write.cpp).

#include "controls/grid/files/formats/xls/grid_xls.h"
#include "controls/grid/files/containers/compound_file.h"
#include "controls/grid/files/containers/grid_load_limits.h"
#include "controls/grid/files/formats/xls/grid_xls_records.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

namespace gridxls {

using namespace records;

namespace {

// Reads eight bytes at any alignment. Copying the bits with memcpy avoids reading the buffer
// through a double pointer. The caller must have checked that all eight bytes lie within the
// record.
double F64(const uchar *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Unpacks a number held in 32 bits. Bit 1 picks a signed integer in the upper 30 bits, otherwise
// these are the top bits of a double whose lower 34 bits are zero; bit 0 divides the result by
// 100. So 0x192 gives 100, 0x193 gives 1, 0x3FF00000 gives 1.0, and 0xFFFFFFFE gives -1 because
// the shift is done on a signed value.
double RkValue(quint32 rk)
{
    double v;
    if (rk & 0x02)
        v = double(qint32(rk) >> 2);
    else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// Running total for the whole process, raised by WalkShared for each string it turns into text;
// strings it passes over are not counted. Atomic, so that reads on several threads lose no
// increments.
std::atomic<qint64> DecodedShared{0};

} // namespace

// ---- reading ------------------------------------------------------------------------------

qint64 SharedStringsDecoded() { return DecodedShared.load(); }

// Looks at the first eight bytes alone, so true means a compound file, not yet one that holds a
// workbook. A file that cannot be opened gives false.
bool IsLegacyWorkbookFile(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) && gridcfb::HasSignature(f.read(8));
}

bool IsLegacyWorkbookName(const QString &FileName)
{
    return FileName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
}

namespace {

// The workbook stream of a compound file, or the refusal that says why there
// is none.
std::shared_ptr<gridcfb::TStream> WorkbookStream(const gridcfb::TCompoundFile &file)
{
    // The newer stream name is tried first, so a file holding both streams is read as Excel 97.
    // The other names serve to choose the message of the refusal.
    if (!file.HasStream(QStringLiteral("Workbook"))) {
        if (file.HasStream(QStringLiteral("Book")))
            throw EXlsError(QStringLiteral("The workbook is older than Excel 97 (BIFF5); only Excel 97 and later "
                                           "workbooks are read"));
        // A workbook saved with a password to open is an encrypted package in
        // a compound file, whatever its name says (.xlsx included).
        if (file.HasStream(QStringLiteral("EncryptedPackage")))
            throw EXlsError(QStringLiteral("The workbook is protected by a password"));
        throw EXlsError(QStringLiteral("The file holds no workbook"));
    }
    return std::make_shared<gridcfb::TStream>(file.OpenStream(QStringLiteral("Workbook")));
}

} // namespace

TXlsWorkbook TXlsWorkbook::Open(const QString &FileName)
{
    return TXlsWorkbook(std::make_shared<const gridcfb::TCompoundFile>(gridcfb::TCompoundFile::Open(FileName)));
}

TXlsWorkbook::TXlsWorkbook(const QByteArray &FileBytes)
    : TXlsWorkbook(std::make_shared<const gridcfb::TCompoundFile>(FileBytes))
{
}

// Reads the workbook's global records and no cells: it gathers sheet names and offsets, the date
// system, the cell formats and the place of the shared strings. Read later starts from these
// offsets, so each one is checked here.
TXlsWorkbook::TXlsWorkbook(const std::shared_ptr<const gridcfb::TCompoundFile> &File)
    : FFile(File), FStream(WorkbookStream(*File))
{
    TRecordCursor cur(*FStream, 0);
    TRecord r;
    if (!cur.Next(r) || r.Type != rtBof || r.Size < 4)
        Damaged(QStringLiteral("the workbook does not start with a BOF record"));
    // Both words lie within the four bytes checked above. The type must be the globals, since a
    // stream starting with a sheet would have no sheet list.
    if (U16(r.Data) != kBiff8 || U16(r.Data + 2) != kGlobals)
        throw EXlsError(QStringLiteral("Not an Excel 97 (BIFF8) workbook: version %1, type %2")
                            .arg(U16(r.Data), 4, 16, QLatin1Char('0'))
                            .arg(U16(r.Data + 2), 4, 16, QLatin1Char('0')));
    std::map<int, QString> formats;
    std::vector<int> xfFormats;
    std::vector<int> sheetOfTab; // every sheet tab → worksheet index or -1
    // Counts all tabs, charts included, and stays -1 until a WINDOW1 record names one.
    int activeTab = -1;
    while (cur.NextOwn(r)) {
        switch (r.Type) {
        case rtFilePass:
            throw EXlsError(QStringLiteral("The workbook is protected by a password"));
        case rtDateMode:
            if (r.Size >= 2)
                FDate1904 = U16(r.Data) == 1;
            break;
        case rtWindow1:
            // The first WINDOW1 record long enough decides; later windows of the same workbook are
            // ignored.
            if (r.Size >= 12 && activeTab < 0)
                activeTab = U16(r.Data + 10);
            break;
        case rtFormat: {
            QString code;
            if (r.Size < 2 || !PlainString(r.Data, r.Size, 2, false, code))
                Damaged(QStringLiteral("a FORMAT record is cut short"));
            // A format id given twice keeps its last code.
            formats[U16(r.Data)] = code;
            break;
        }
        case rtXf:
            if (r.Size < 4)
                Damaged(QStringLiteral("an XF record is cut short"));
            // A cell names its XF by position, so the records are kept in file order. Those past
            // the limit are dropped, and a cell pointing at one shows a plain number.
            if (xfFormats.size() < size_t(kMaxXf) * 16)
                xfFormats.push_back(U16(r.Data + 2));
            break;
        case rtBoundSheet: {
            QString name;
            if (r.Size < 6 || !PlainString(r.Data, r.Size, 6, true, name))
                Damaged(QStringLiteral("a BOUNDSHEET record is cut short"));
            const quint32 at = U32(r.Data);
            const quint8 type = r.Data[5];
            if (at >= FStream->Size())
                Damaged(QStringLiteral("the sheet \"%1\" lies beyond the end of the stream").arg(name));
            // Compares with every entry so far, charts included, so no two tabs share one run of
            // records.
            for (const TBoundSheet &b : FBound)
                if (b.At == at)
                    Damaged(QStringLiteral("the sheets \"%1\" and \"%2\" start at the same offset %3")
                                .arg(b.Name, name)
                                .arg(at));
            if (FBound.size() >= 65536)
                Damaged(QStringLiteral("the workbook lists more than 65536 sheets"));
            FBound.push_back({name, at, r.Data[4], type});
            // Sheets of another type keep their place among the tabs but get no worksheet index.
            // Tabs of worksheet, chart, worksheet give 0, -1, 1, so an active tab of 2 means
            // worksheet 1.
            if (type != 0) {
                sheetOfTab.push_back(-1);
                break;
            }
            // The index is taken before the name is added. FSheetNames and FSheetAt grow together
            // and must stay parallel, as Read uses one index for both.
            sheetOfTab.push_back(int(FSheetNames.size()));
            FSheetNames << name;
            FSheetAt.push_back(at);
            break;
        }
        case rtSst:
            if (r.Size < 8)
                Damaged(QStringLiteral("the SST record is cut short"));
            // Its strings are read when a sheet shows them.
            if (FSstAt < 0)
                FSstAt = qint64(r.At);
            break;
        default:
            break;
        }
    }
    // The loop also stops when the records run out; Ended tells that from a proper EOF record.
    if (!cur.Ended())
        Damaged(QStringLiteral("the workbook's global records end without an EOF record (truncated?)"));
    // The end is known only now, after the sheet list was read, so the offsets are compared with
    // it here and not in the loop.
    FGlobalsEnd = cur.Position();
    for (const TBoundSheet &b : FBound)
        if (b.At < FGlobalsEnd)
            Damaged(QStringLiteral("the sheet \"%1\" starts inside the workbook's global records").arg(b.Name));
    // Done after the loop, so the order of FORMAT and XF records does not matter. An id without a
    // FORMAT record goes on with an empty code, leaving the id itself to decide.
    FSerialXf.reserve(xfFormats.size());
    for (int id : xfFormats) {
        const auto it = formats.find(id);
        FSerialXf.push_back(gridxlsx::SerialShowOf(id, it == formats.end() ? QString() : it->second));
    }
    // Falls back to the first worksheet when no window names a tab, the tab is out of range, or it
    // is not a worksheet.
    FActive = (activeTab >= 0 && activeTab < int(sheetOfTab.size()) && sheetOfTab[size_t(activeTab)] >= 0)
                  ? sheetOfTab[size_t(activeTab)]
                  : 0;
}

// Matches the exact name, case included. The search runs backwards, so of several sheets with one
// name the last is found.
int TXlsWorkbook::FindSheet(const QString &Name) const
{
    for (int i = int(FSheetNames.size()) - 1; i >= 0; --i)
        if (FSheetNames[i] == Name)
            return i;
    return -1;
}

gridxlsx::TSheetCells TXlsWorkbook::ReadSheet(int Index) const { return Read(Index, true); }

// Walks the shared string table and returns how many strings it really holds. Wanted, if given,
// must be sorted by string index; its strings are appended to Out->Texts and the cells it names
// get their place there. Without Wanted nothing is decoded and Out is not touched.
quint32 TXlsWorkbook::WalkShared(std::vector<std::pair<quint32, size_t>> *Wanted, gridxlsx::TSheetCells *Out) const
{
    if (FSstAt < 0)
        return 0;
    // A count from an earlier walk is enough when no text is asked for. FSharedCount is negative
    // until a walk has finished.
    if (!Wanted && FSharedCount >= 0)
        return quint32(FSharedCount);
    TRecordCursor cur(*FStream, quint64(FSstAt));
    TRecord r;
    if (!cur.Next(r) || r.Type != rtSst || r.Size < 8)
        Damaged(QStringLiteral("the SST record is cut short"));
    // The number of strings the table claims. The loop also stops where the data ends, so a claim
    // too high yields the smaller, real count.
    const quint32 unique = U32(r.Data + 4);
    TContinuedData d(cur, r.Data + 8, r.Size - 8);
    size_t next = 0;
    const size_t wanted = Wanted ? Wanted->size() : 0;
    quint32 i = 0;
    for (; i < unique && !d.AtEnd(); ++i) {
        // Several cells may want the same string. With Wanted holding (2, cell 5), (2, cell 0),
        // (4, cell 1), string 2 is decoded once, cells 5 and 0 get the same place and size, and
        // next then waits for string 4.
        if (next < wanted && (*Wanted)[next].first == i) {
            // Held once, however many cells show it.
            const qsizetype at = Out->Texts.size();
            d.RichString(&Out->Texts);
            ++DecodedShared;
            for (; next < wanted && (*Wanted)[next].first == i; ++next) {
                Out->Cells[(*Wanted)[next].second].At = at;
                Out->Cells[(*Wanted)[next].second].Size = Out->Texts.size() - at;
            }
        } else {
            // Strings differ in length, so one that no cell wants must still be walked through to
            // find where the next begins.
            d.RichString(nullptr);
        }
    }
    FSharedCount = i;
    return i;
}

// Reads one sheet's records in order. With Keep false the same records are checked and the used
// range still grows, but no cells or texts are stored. Shared strings are filled in after the last
// record, in a single walk over their table.
gridxlsx::TSheetCells TXlsWorkbook::Read(int Index, bool Keep) const
{
    if (Index < 0 || Index >= FSheetNames.size())
        throw EXlsError(QStringLiteral("The workbook has no sheet %1").arg(Index + 1));
    const QString &sheetName = FSheetNames[Index];
    gridxlsx::TSheetCells out;
    qint64 chars = 0;
    // Cells showing a shared string: the string's index and the cell, set
    // when the sheet is read whole.
    std::vector<std::pair<quint32, size_t>> shared;
    qint64 highestShared = -1;
    // A worksheet holds 65536 x 256 cells: more cell records than that
    // write some cell again and again.
    qint64 cellRecords = 0;
    const qint64 maxCells = qint64(MaxSheetRows) * MaxSheetCols;
    // Every cell passes here, with or without text: it is checked, counted, and widens the used
    // range. The row needs no check, as a 16-bit number plus one cannot exceed 65536. The column
    // does, also because a MULRK record counts on from its first one.
    const auto place = [&](int row, int col) {
        if (col > MaxSheetCols)
            Damaged(QStringLiteral("a cell of \"%1\" lies in column %2, beyond the %3 columns a worksheet holds")
                        .arg(sheetName)
                        .arg(col)
                        .arg(MaxSheetCols));
        if (++cellRecords > maxCells)
            Damaged(QStringLiteral("the sheet \"%1\" has more cell records than a worksheet has cells").arg(sheetName));
        out.Touch(row, col);
    };
    const auto addText = [&](int row, int col, QStringView text) {
        place(row, col);
        if (!Keep)
            return;
        chars += text.size();
        out.Add(row, col, text);
    };
    const auto addNumber = [&](int row, int col, int xf, double v) {
        // Infinity and NaN are refused before anything is stored, as neither can be shown as a
        // number or a date.
        if (!std::isfinite(v))
            Damaged(QStringLiteral("a cell of \"%1\" holds no number").arg(sheetName));
        if (!Keep) {
            place(row, col);
            return;
        }
        // A format index without an XF entry is no error: the value is shown as a plain number.
        const gridxlsx::TSerialShow show =
            xf >= 0 && size_t(xf) < FSerialXf.size() ? FSerialXf[size_t(xf)] : gridxlsx::TSerialShow::Number;
        // An empty date text means the value has no date to show, and the number is written
        // instead.
        const QString date = show != gridxlsx::TSerialShow::Number ? gridxlsx::DateText(v, FDate1904, show) : QString();
        addText(row, col, date.isEmpty() ? FloatToStr(v) : date);
    };

    // The offset was checked to lie inside the stream and after the global records when the
    // workbook was opened.
    TRecordCursor cur(*FStream, quint64(FSheetAt[size_t(Index)]));
    TRecord r;
    if (!cur.Next(r) || r.Type != rtBof || r.Size < 4 || U16(r.Data + 2) != kWorksheet)
        Damaged(QStringLiteral("the sheet \"%1\" does not start with a worksheet BOF record").arg(sheetName));
    // A formula whose text result follows in a STRING record.
    bool pending = false;
    int pendingRow = 0, pendingCol = 0;
    while (cur.NextOwn(r)) {
        const uchar *d = r.Data;
        // The older record type is renamed, so that one case below handles both.
        if (r.Type == rtFormulaOld)
            r.Type = rtFormula;
        // Every cell record starts with its row, column and format.
        const bool isCell = r.Type == rtFormula || r.Type == rtLabelSst || r.Type == rtLabel ||
                            r.Type == rtRString || r.Type == rtNumber || r.Type == rtRk || r.Type == rtBoolErr ||
                            r.Type == rtMulRk;
        if (isCell) {
            // Six bytes cover the row, column and format read below; each case then checks the
            // length its own value needs.
            if (r.Size < 6)
                Damaged(QStringLiteral("a cell record of \"%1\" is cut short").arg(sheetName));
            // A new cell record ends the wait for a STRING. The formula before it showed no text
            // but still belongs to the used range.
            if (pending)
                place(pendingRow, pendingCol); // its STRING never came
            pending = false;
        }
        // The file counts rows and columns from 0, the grid from 1.
        const int row = isCell ? U16(d) + 1 : 0, col = isCell ? U16(d + 2) + 1 : 0, xf = isCell ? U16(d + 4) : 0;
        switch (r.Type) {
        case rtDimension: {
            if (r.Size < 12)
                Damaged(QStringLiteral("the DIMENSION record of \"%1\" is cut short").arg(sheetName));
            // The end row and column are exclusive, so 0 and 10 mean rows 1 to 10; hence the
            // message adds one to the first values alone. The record is checked but not used: the
            // used range comes from the cells themselves.
            const quint32 firstRow = U32(d), endRow = U32(d + 4);
            const quint16 firstCol = U16(d + 8), endCol = U16(d + 10);
            if (firstRow > endRow || firstCol > endCol || endRow > quint32(MaxSheetRows) || endCol > MaxSheetCols)
                Damaged(QStringLiteral("the DIMENSION record of \"%1\" claims columns %2 to %3 and rows %4 to %5, "
                                       "more than a worksheet holds (%6 x %7 cells)")
                            .arg(sheetName)
                            .arg(firstCol + 1)
                            .arg(endCol)
                            .arg(qint64(firstRow) + 1)
                            .arg(endRow)
                            .arg(MaxSheetCols)
                            .arg(MaxSheetRows));
            break;
        }
        case rtLabelSst: {
            if (r.Size < 10)
                Damaged(QStringLiteral("a LABELSST record of \"%1\" is cut short").arg(sheetName));
            const quint32 i = U32(d + 6);
            if (FSstAt < 0)
                Incorrect(QStringLiteral("the cell %1:%2 of \"%3\" shows a shared string, but the workbook has no "
                                         "shared string table")
                              .arg(row)
                              .arg(col)
                              .arg(sheetName));
            place(row, col);
            // Whether the table has this string is not known until it is walked, so the highest
            // index is kept and compared at the end.
            highestShared = std::max<qint64>(highestShared, i);
            if (Keep) {
                // The cell takes its place in order now, with size 0 until WalkShared fills it.
                // Its index is noted rather than its address, since the list may move as it grows.
                out.Cells.push_back({row, col, 0, 0});
                shared.emplace_back(i, out.Cells.size() - 1);
            }
            break;
        }
        case rtLabel:
        case rtRString: {
            QString text;
            if (!PlainString(d, r.Size, 6, false, text))
                Damaged(QStringLiteral("a LABEL record of \"%1\" is cut short").arg(sheetName));
            // An empty label widens the used range but adds no cell.
            if (text.isEmpty())
                place(row, col);
            else
                addText(row, col, text);
            break;
        }
        case rtNumber:
            if (r.Size < 14)
                Damaged(QStringLiteral("a NUMBER record of \"%1\" is cut short").arg(sheetName));
            addNumber(row, col, xf, F64(d + 6));
            break;
        case rtRk:
            if (r.Size < 10)
                Damaged(QStringLiteral("an RK record of \"%1\" is cut short").arg(sheetName));
            addNumber(row, col, xf, RkValue(U32(d + 6)));
            break;
        case rtMulRk: {
            // Row, first column, then six bytes per cell, then the last column.
            const int n = (r.Size - 6) / 6;
            // The cell count from the length must agree with the last column stored. Three cells
            // from column 4 take 24 bytes, so n is 3; the last column is stored as 5, and 5 + 1 -
            // 4 + 1 is 3 too. The minimum of 12 bytes refuses a record without cells.
            if (r.Size < 12 || (r.Size - 6) % 6 != 0 || U16(d + r.Size - 2) + 1 - col + 1 != n)
                Damaged(QStringLiteral("a MULRK record of \"%1\" is malformed").arg(sheetName));
            for (int k = 0; k < n; ++k)
                addNumber(row, col + k, U16(d + 4 + 6 * k), RkValue(U32(d + 6 + 6 * k)));
            break;
        }
        case rtBoolErr:
            if (r.Size < 8)
                Damaged(QStringLiteral("a BOOLERR record of \"%1\" is cut short").arg(sheetName));
            // Byte 7 tells an error code from a truth value. An error leaves no text, just its
            // place in the used range.
            if (d[7] == 0)
                addText(row, col, d[6] != 0 ? QStringView(u"True") : QStringView(u"False"));
            else
                place(row, col);
            break;
        case rtFormula: {
            if (r.Size < 20)
                Damaged(QStringLiteral("a FORMULA record of \"%1\" is cut short").arg(sheetName));
            // The result fills bytes 6 to 13. With 0xFFFF in its top two bytes it would be NaN as
            // a double, so this mark cannot clash with a finite number; byte 6 then gives the kind
            // of result.
            if (U16(d + 12) != 0xFFFF) {
                addNumber(row, col, xf, F64(d + 6));
                break;
            }
            switch (d[6]) {
            case 0: // the text follows in a STRING record
                // The cell is not placed yet: it is counted once, when its STRING arrives, when
                // another cell record comes first, or at the end of the sheet.
                pending = true;
                pendingRow = row;
                pendingCol = col;
                break;
            case 1:
                addText(row, col, d[8] != 0 ? QStringView(u"True") : QStringView(u"False"));
                break;
            default: // an error value, or an empty text
                place(row, col);
                break;
            }
            break;
        }
        case rtString: {
            // The text is read (and checked) even when no formula waits for it.
            TContinuedData data(cur, d, r.Size);
            QString text;
            const int count = data.Word();
            // An empty text may leave out its flags byte, as an empty LABEL may.
            const uchar flags = count == 0 && data.AtEnd() ? 0 : data.Byte();
            // Bit 0 of the flags marks two-byte characters. With a null target the characters are
            // passed over and not stored.
            data.Chars(count, (flags & 0x01) != 0, pending && Keep ? &text : nullptr);
            if (!pending)
                break;
            pending = false;
            if (!Keep || text.isEmpty())
                place(pendingRow, pendingCol);
            else
                addText(pendingRow, pendingCol, text);
            break;
        }
        default:
            break;
        }
        // Checked after each record, so an oversized sheet stops early. Shared strings are not in
        // this sum yet; they are added after the walk.
        if (chars > MaxLoadChars)
            throw EXlsError(QStringLiteral("The sheet \"%1\" holds more than %2 characters, more than a grid loads")
                                .arg(sheetName)
                                .arg(MaxLoadChars));
    }
    if (!cur.Ended())
        Damaged(QStringLiteral("the sheet \"%1\" ends without an EOF record (truncated?)").arg(sheetName));
    // A text formula at the very end of the sheet, with no STRING after it, still counts in the
    // used range.
    if (pending)
        place(pendingRow, pendingCol);

    // The shared strings the sheet shows, in one walk over the whole table
    // (every string checked, only these decoded).
    if (highestShared >= 0) {
        const auto byItem = [](const std::pair<quint32, size_t> &a, const std::pair<quint32, size_t> &b) {
            return a.first < b.first;
        };
        // WalkShared needs ascending string indexes. A list already in order costs one pass and no
        // sorting.
        if (!std::is_sorted(shared.begin(), shared.end(), byItem))
            std::stable_sort(shared.begin(), shared.end(), byItem);
        // Runs with Keep false as well, since the count is needed to check the highest index.
        const quint32 count = WalkShared(Keep ? &shared : nullptr, &out);
        // Indexes start at 0, so a table of 3 strings holds 0 to 2 and index 3 is refused.
        if (highestShared >= qint64(count))
            Incorrect(QStringLiteral("a cell of \"%1\" shows shared string %2, but the table holds %3 strings")
                          .arg(sheetName)
                          .arg(highestShared)
                          .arg(count));
        // Each cell counts its full length although the text is held once: 1000 cells showing one
        // string of 50 characters add 50000. Empty cells must be removed last, because the indexes
        // in shared no longer fit once cells are erased.
        if (Keep) {
            for (const auto &[item, cell] : shared)
                chars += out.Cells[cell].Size;
            if (chars > MaxLoadChars)
                throw EXlsError(QStringLiteral("The sheet \"%1\" holds more than %2 characters, more than a grid loads")
                                    .arg(sheetName)
                                    .arg(MaxLoadChars));
            // Cells whose string is empty stay in the used range only.
            out.Cells.erase(std::remove_if(out.Cells.begin(), out.Cells.end(),
                                           [](const gridxlsx::TSheetCell &c) { return c.Size == 0; }),
                            out.Cells.end());
        }
    }
    const gridxlsx::TRangeAddress &u = out.Used;
    // The limit applies to the rectangle around all touched cells, so two cells in opposite
    // corners count as the whole area between them. An empty sheet has no such rectangle and is
    // not measured.
    if (Keep && !out.Empty && !gridload::FitsGrid(u.LastCol - u.FirstCol + 1, u.LastRow - u.FirstRow + 1))
        throw EXlsError(QStringLiteral("The sheet \"%1\" spans %2 x %3 cells, more than a grid loads")
                            .arg(sheetName)
                            .arg(u.LastCol - u.FirstCol + 1)
                            .arg(u.LastRow - u.FirstRow + 1));
    return out;
}

} // namespace gridxls
