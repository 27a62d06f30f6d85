// The grid's binary cell stream, text grid file, text line stream and
// delimited, fixed-width and column-aligned text files: walking the cells
// and placing what the format code (grid_bin_stream, grid_csv) returns.

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/files/grid_bin_stream.h"
#include "controls/grid/files/grid_csv.h"
#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/core/grid_wide_form.h"
#include "controls/grid/files/grid_text_codes.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/int_math.h"
#include "platform/rtl/memory_advice.h"
#include "platform/rtl/streams.h"

#include <QFile>
#include <cmath>
#include <deque>
#include <memory>

namespace {

// The whole file, or EFileError naming it.
QByteArray ReadWholeFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    return f.readAll();
}

// Written beside the target and renamed over it; a failure raises EFileError.
void WriteWholeFile(const QString &fileName, const QByteArray &bytes)
{
    TMemoryStream(bytes).SaveToFile(fileName);
}

// Lines ended by CR LF, in the file's encoding.
QByteArray TextFileBytes(const QStringList &lines, TTextEncoding encoding, bool utf8Bom = false)
{
    QString text;
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    text.reserve(size);
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    if (encoding == TTextEncoding::Utf8)
        return (utf8Bom ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    return EncodeText(text, encoding);
}

// A text file as the grid reads one: a byte-order mark decides; without one,
// well-formed UTF-8 is taken as such and anything else as the ANSI code page.
QString DecodeTextFile(const QByteArray &bytes, bool oem = false)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!bom && oem)
        return DecodeOem(bytes);
    if (!bom && IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeText(bytes, TTextEncoding::Ansi);
}

// The lines of a text grid file. The writer ends every line with CR LF and
// leaves a bare line feed (or a lone carriage return) in a cell's text as it
// stands, so a line ends only at CR LF: ended at a bare line feed too, the
// rest of such a cell would be read as a line of its own and overwrite
// another cell. A file holding no CR LF at all was not written by the grid
// (a file edited by a tool that ends its lines with line feeds): it is read
// with its lines ended at each CR, LF or CR LF, as before.
QStringList TextGridFileLines(const QString &text)
{
    if (!text.contains(QLatin1String("\r\n")))
        return gridcsv::SplitLines(text);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(QLatin1String("\r\n")); at >= 0;
         at = text.indexOf(QLatin1String("\r\n"), start)) {
        lines << text.mid(start, at - start);
        start = at + 2;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// A cell's text on its line of a text grid file. A text holding a carriage
// return is made single-line (CR to character 9, LF to 8, 0 to 1); the
// reader undoes that only where it finds a character 8, so a text whose
// carriage returns stand alone (no line feed) would come back with tabs in
// their place. Such a text goes as it stands: a line ends only at CR LF.
QString TextGridFileField(const QString &text)
{
    if (text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    return gridtext::EncodeLineBreaks(text);
}

// The integer at the start of a text, as far as its digits go (0 when none).
int LeadingInt(const QString &s)
{
    qsizetype i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        neg = s[i++] == QLatin1Char('-');
    qint64 v = 0;
    for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i)
        v = std::min<qint64>(v * 10 + (s[i].unicode() - '0'), 0x7FFFFFFF);
    return int(neg ? -v : v);
}

// The strict integer of a text line stream.
int StrictInt(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok || s.trimmed() != s)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

// Progress values from rows read out of a file stay within int even for absurd rows.

// Column widths and row heights read from outside are held to what the
// grid's geometry can add up without overflow.
int SaneSize(int v) { return std::clamp(v, 0, 32767); }

} // namespace

void TLoomStringGrid::FileProgress(int &Last, int Value)
{
    if (OnFileProgress && Value != Last) {
        Last = Value;
        OnFileProgress(this, Value);
    }
}

// ---- binary cell stream -------------------------------------------------------------------

void TLoomStringGrid::SaveRectToBinStream(const TGridRect &Rect, TStream &Stream)
{
    gridbin::TGridHeader h;
    h.RowCount = Rect.Bottom - Rect.Top + 1;
    h.ColCount = Rect.Right - Rect.Left + 1;
    h.FullGrid = SaveFixedCells() ? h.RowCount == RowCount() && h.ColCount == ColCount()
                                  : h.RowCount == RowCount() - FixedRows() && h.ColCount == ColCount() - FixedCols();
    h.ID = int(reinterpret_cast<quintptr>(Handle()) & 0x7FFFFFFF);
    QStringList widths, heights;
    for (int c = Rect.Left; c <= Rect.Right; ++c)
        widths << QString::number(ColWidths(c));
    for (int r = Rect.Top; r <= Rect.Bottom; ++r)
        heights << QString::number(RowHeights(r));
    h.ColWidths = widths.join(QLatin1Char(','));
    h.RowHeights = heights.join(QLatin1Char(','));

    QByteArray out = gridbin::EncodeHeader(h);
    // Without merged cells or cell properties the merge mapping and the
    // property lookups can be skipped.
    const bool merges = MergeCount() > 0;
    const bool anyProps = HasCellProps();
    // A plain text that would read back as an encoding of the wide form goes
    // as the encoding of itself (a wide cell's text is its encoding already);
    // the texts made so live while the row is written.
    std::deque<QString> own;
    const auto ownForm = [&](int c, int r, QStringView text) -> QStringView {
        if (!text.startsWith(u"|\\") || CellWideForm(c, r) || !gridtext::ReadsAsWideForm(text))
            return text;
        own.push_back(gridtext::EncodeWideText(text.toString()));
        return own.back();
    };
    ExportNotification(esExportStart, Rect.Top);
    int last = -1;
    for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
        ExportNotification(esExportNextRow, r);
        if (!merges && !anyProps) {
            // No cell can have properties: the row's records in one go.
            const qsizetype rowStart = out.size();
            const TGridCellStore::RowTexts row = StoredRow(r);
            own.clear();
            gridbin::AppendPlainRow(out, r, Rect.Left, Rect.Right,
                                    [&row, &ownForm, r](int c) { return ownForm(c, r, row.Text(c)); });
            if (r == Rect.Top) {
                // Room for the rows to come, judged by the first one.
                const qsizetype guess = out.size() + (out.size() - rowStart) * (Rect.Bottom - r) * 9 / 8 + 4096;
                // (never more than a sane first step: doubling takes over)
                if (guess > out.capacity()) {
                    out.reserve(std::min<qsizetype>(guess, qsizetype(1) << 28));
                    AdviseLargePages(out.constData(), std::size_t(out.capacity()));
                }
            }
            FileProgress(last, NearestInt(100.0 * r / std::max(1, Rect.Bottom - Rect.Top)));
            continue;
        }
        for (int c = Rect.Left; c <= Rect.Right; ++c) {
            // Growing by doubling ourselves: appending alone reallocates far
            // more often on large streams.
            if (out.capacity() - out.size() < 4096) {
                out.reserve(out.capacity() * 2 + 4096);
                AdviseLargePages(out.constData(), std::size_t(out.capacity()));
            }
            TCellProperties *props = anyProps && HasCellProperties(c, r) ? CellProperties(c, r) : nullptr;
            own.clear();
            if (merges) {
                const TPoint base = BaseCell(c, r);
                gridbin::AppendCell(out, c, r, ownForm(base.X, base.Y, CellView(base.X, base.Y)), props != nullptr);
            } else {
                gridbin::AppendCell(out, c, r, ownForm(c, r, CellView(c, r)), props != nullptr);
            }
            if (!props)
                continue;
            TCellGraphic *g = GetCellGraphic(c, r);
            const bool hasGraphic = gridbin::GraphicTravels(g);
            out += gridbin::EncodeCellProperties(*props, hasGraphic);
            if (hasGraphic) {
                out += gridbin::EncodeCellGraphic(*g);
                out += gridbin::EncodeGraphicPayload(*g);
            }
        }
        FileProgress(last, NearestInt(100.0 * r / std::max(1, Rect.Bottom - Rect.Top)));
    }
    ExportNotification(esExportDone, -1);
    // A new memory stream takes the bytes as they are, without a copy.
    if (auto *memory = dynamic_cast<TMemoryStream *>(&Stream))
        memory->WriteBytes(out);
    else
        Stream.WriteBuffer(out);
}

void TLoomStringGrid::SaveToBinStream(TStream &Stream)
{
    SaveRectToBinStream(TGridRect{SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, Stream);
}

void TLoomStringGrid::LoadAtPointFromBinStream(const TPoint &Point, TStream &Stream)
{
    // A memory stream read from its start lends its bytes instead of a copy.
    QByteArray bytes;
    auto *memory = dynamic_cast<TMemoryStream *>(&Stream);
    if (memory && memory->Position() == 0) {
        bytes = memory->Data();
        memory->Seek(0, TSeekOrigin::soEnd);
    } else {
        bytes = Stream.ReadRest();
    }
    // The whole stream is read and checked before the grid changes, so a
    // malformed or truncated stream leaves the grid as it was; every
    // property, graphic and picture is also taken once into scratch objects,
    // so that a bad value or picture is found then too. A plain cell is kept
    // as its place and where its one-byte text lies in the stream's bytes;
    // only cells with more are kept whole.
    struct TPlace
    {
        int Col, Row;
        qsizetype TextAt; // in the stream's bytes, later in `wide`; -1 when none
        int TextSize;
        int Whole;        // index into `whole`, or -1
    };
    std::vector<TPlace> places;
    // Room for the places of the smallest records (a cell with a short
    // text takes some twenty bytes): only what is used is ever touched, and a
    // large list lies in large pages.
    places.reserve(std::size_t(bytes.size() / 16));
    AdviseLargePages(places.data(), places.capacity() * sizeof(TPlace));
    std::vector<gridbin::TCellEntry> whole;
    const gridbin::TGridHeader h = gridbin::ForEachCell(bytes, true, [&](gridbin::TCellEntry &e) {
        if (e.HasProp) {
            TCellProperties scratch(nullptr, 0, 0);
            gridbin::ApplyCellProperties(e.Records->Properties, scratch);
        }
        if (e.HasGraphic) {
            TCellGraphic scratch;
            gridbin::ApplyCellGraphic(e.Records->Graphic, scratch);
            if (e.Records->Payload && scratch.CellType() != ctImages)
                gridbin::ApplyGraphicPayload(*e.Records->Payload, scratch);
        }
        TPlace p{e.Col, e.Row, e.TextAt, e.TextSize, -1};
        if (e.HasProp || e.TextAt < 0) {
            p.Whole = int(whole.size());
            whole.push_back(std::move(e));
        }
        places.push_back(p);
    });
    const qint64 cellCount = qint64(places.size());
    int originCol = places.empty() ? 0 : places.front().Col;
    int originRow = places.empty() ? 0 : places.front().Row;
    QList<int> widths, heights;
    if (h.FullGrid) {
        if (h.ColCount < 0 || h.RowCount < 0 || qint64(h.ColCount) * h.RowCount != cellCount)
            throw EReadError(QStringLiteral("Invalid stream format"));
        if (!gridload::FitsGrid(h.ColCount, h.RowCount))
            throw EReadError(gridload::TooLargeText(QString(), h.ColCount, h.RowCount));
        for (const QString &w : h.ColWidths.split(QLatin1Char(','), Qt::SkipEmptyParts))
            widths << LeadingInt(w);
        for (const QString &w : h.RowHeights.split(QLatin1Char(','), Qt::SkipEmptyParts))
            heights << LeadingInt(w);
        Clear();
        SetRowCount(h.RowCount);
        SetColCount(h.ColCount);
        for (int c = 0; c < h.ColCount && c < widths.size(); ++c)
            SetColWidths(c, SaneSize(widths[c]));
        for (int r = 0; r < h.RowCount && r < heights.size(); ++r)
            SetRowHeights(r, SaneSize(heights[r]));
        originCol = originRow = 0;
    }
    // The one-byte texts are widened all at once, in order, before any is
    // stored: widening each just before storing it costs several times more.
    std::size_t wideSize = 0;
    for (const TPlace &place : places)
        if (place.TextAt >= 0)
            wideSize += std::size_t(place.TextSize);
    // (not zeroed first: every character is written below)
    const std::unique_ptr<char16_t[]> wide(new char16_t[std::max<std::size_t>(wideSize, 1)]);
    AdviseLargePages(wide.get(), wideSize * sizeof(char16_t));
    std::size_t wideAt = 0;
    for (TPlace &place : places) {
        if (place.TextAt < 0)
            continue;
        const auto *from = reinterpret_cast<const uchar *>(bytes.constData() + place.TextAt);
        std::copy(from, from + place.TextSize, wide.get() + wideAt);
        place.TextAt = qsizetype(wideAt); // now in `wide`
        wideAt += std::size_t(place.TextSize);
    }
    int last = -1;
    int lastRow = -1;
    std::vector<QStringView> run;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const TPlace &place = places[i];
        // In 64 bits: a stream may name any 32-bit column or row, and the
        // distance between two of them does not fit an int.
        const qint64 c64 = qint64(place.Col) + Point.X - originCol;
        const qint64 r64 = qint64(place.Row) + Point.Y - originRow;
        // Records aimed outside the grid are dropped: a stream from the
        // clipboard or a drag never writes beyond the cell store.
        if (c64 < 0 || r64 < 0 || c64 >= ColCount() || r64 >= RowCount())
            continue;
        const int c = int(c64);
        const int r = int(r64);
        if (place.Whole < 0) {
            // Plain cells side by side in one row (a whole row, in a full
            // grid's stream) go to the row in one write: its block is made
            // or grown once for all of them, not cell by cell.
            run.clear();
            std::size_t j = i;
            for (; j < places.size(); ++j) {
                const TPlace &p = places[j];
                if (p.Whole >= 0 || p.Row != place.Row || qint64(p.Col) != qint64(place.Col) + qint64(j - i) ||
                    c64 + qint64(j - i) >= ColCount())
                    break;
                run.emplace_back(wide.get() + p.TextAt, qsizetype(p.TextSize));
            }
            StoreCellsQuiet(c, r, run.data(), run.size());
            // The grid's own encodings come back wide.
            for (std::size_t k = 0; k < run.size(); ++k)
                MarkReadWide(c + int(k), r, run[k]);
            i = j - 1;
            if (r != lastRow) {
                lastRow = r;
                FileProgress(last, NearestInt(100.0 * r / std::max(1, RowCount())));
            }
            continue;
        }
        // Stored without a repaint per cell: the grid is repainted once at the end.
        if (place.TextAt >= 0) {
            const QStringView text(wide.get() + place.TextAt, qsizetype(place.TextSize));
            StoreCellQuiet(c, r, text);
            MarkReadWide(c, r, text);
        } else {
            StoreCellQuiet(c, r, whole[std::size_t(place.Whole)].Text);
            MarkReadWide(c, r, whole[std::size_t(place.Whole)].Text);
        }
        if (r != lastRow) {
            lastRow = r;
            FileProgress(last, NearestInt(100.0 * r / std::max(1, RowCount())));
        }
        if (place.Whole < 0)
            continue;
        const gridbin::TCellEntry &e = whole[std::size_t(place.Whole)];
        if (e.HasProp) {
            TCellProperties *props = CellProperties(c, r);
            gridbin::ApplyCellProperties(e.Records->Properties, *props);
            props->SetOwnerCol(c);
            props->SetOwnerRow(r);
            // A cell of a merged area names its base cell by offsets; offsets
            // that lead outside the grid (a damaged or hostile stream) would
            // send every later write to a cell that does not exist, so such a
            // cell is loaded as a cell of its own.
            if (!props->IsBaseCell() && props->CellSpanX() != -1 && props->CellSpanY() != -1) {
                const qint64 bx = qint64(c) - props->CellSpanX();
                const qint64 by = qint64(r) - props->CellSpanY();
                if (bx < 0 || by < 0 || bx >= ColCount() || by >= RowCount()) {
                    props->SetIsBaseCell(true);
                    props->SetCellSpanX(-1);
                    props->SetCellSpanY(-1);
                }
            }
        }
        if (e.HasGraphic) {
            TCellGraphic *g = CreateCellGraphic(c, r);
            gridbin::ApplyCellGraphic(e.Records->Graphic, *g);
            if (g->CellType() == ctImages) {
                const bool horizontal = g->CellBoolean();
                g->SetMultiImage(c, r, horizontal ? 0 : 1, g->CellHAlign(), g->CellVAlign(), nullptr);
                if (e.Records->Payload) {
                    if (const gridbin::TBinProperty *p = e.Records->Payload->Find(QStringLiteral("Strings.Strings")))
                        for (const QString &item : p->Value.List)
                            g->Images()->Add(LeadingInt(item));
                }
            } else if (e.Records->Payload) {
                gridbin::ApplyGraphicPayload(*e.Records->Payload, *g);
            }
        }
    }
    Invalidate();
}

void TLoomStringGrid::LoadFromBinStream(TStream &Stream) { LoadAtPointFromBinStream(TPoint{0, 0}, Stream); }

void TLoomStringGrid::SaveToBinFile(const QString &FileName)
{
    TMemoryStream ms;
    SaveToBinStream(ms);
    ms.SaveToFile(FileName);
}

void TLoomStringGrid::LoadFromBinFile(const QString &FileName)
{
    TMemoryStream ms(ReadWholeFile(FileName));
    LoadFromBinStream(ms);
}

// ---- text grid file and text line stream --------------------------------------------------

QString TLoomStringGrid::OwnFormLineText(int ACol, int ARow, const QString &Text, bool Unicode)
{
    // A cell's line holds its text with its line breaks made characters 9
    // and 8 (and 0 made 1) when it holds a carriage return, and is read back
    // so when it holds a character 8: an encoding holding one of those goes
    // as its characters. A bare line feed is neither (a line ends only at
    // CR LF); the text line stream, which ends a line at a carriage return
    // alone, has no other break either.
    if (!Text.startsWith(u"|\\"))
        return Text;
    const bool wide = IsWideCell(ACol, ARow);
    QString field = gridtext::OwnFormField(Text, wide, u"\x08\r");
    if (!Unicode && !gridtext::FieldInCodePage(field, Text, wide, gridtext::TFieldCodePage::Ansi))
        throw ELoomGridError(
            QStringLiteral("Cell [%1, %2] holds characters the ANSI code page cannot hold").arg(ACol).arg(ARow));
    return field;
}

void TLoomStringGrid::SaveToFile(const QString &FileName, bool Unicode)
{
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    const int endCol = SaveEndCol() + hidden;
    QStringList lines;
    lines << QStringLiteral("%1,%2").arg(SaveColCount() + hidden).arg(SaveRowCount());
    for (int c = SaveStartCol(); c <= endCol; ++c)
        lines << QStringLiteral("cw %1,%2").arg(c).arg(hidden ? AllColWidths(c) : ColWidths(c));
    ExportNotification(esExportStart, SaveStartRow());
    int last = -1;
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        for (int c = SaveStartCol(); c <= endCol; ++c) {
            const QString text = OwnFormLineText(c, r, GetSaveCellText(c, r), Unicode);
            if (!text.isEmpty())
                lines << QStringLiteral("%1,%2,").arg(c).arg(r) + TextGridFileField(text);
        }
        FileProgress(last, NearestInt(100.0 * r / std::max(1, SaveRowCount() - 1)));
    }
    ExportNotification(esExportDone, -1);
    WriteWholeFile(FileName, TextFileBytes(lines, Unicode ? TTextEncoding::Utf16 : TTextEncoding::Ansi));
}

void TLoomStringGrid::LoadFromFile(const QString &FileName)
{
    const QStringList lines = TextGridFileLines(DecodeTextFile(ReadWholeFile(FileName)));
    const int a = SaveFixedCells() || SaveFixedCols() ? 0 : FixedCols();
    const int b = SaveFixedCells() || SaveFixedRows() ? 0 : FixedRows();
    if (!lines.isEmpty() && !lines.front().isEmpty()) {
        const QString &first = lines.front();
        const qsizetype comma = first.indexOf(QLatin1Char(','));
        const int cols = LeadingInt(comma < 0 ? first : first.left(comma));
        const int rows = comma < 0 ? 0 : LeadingInt(first.mid(comma + 1));
        if (cols < 0 || rows < 0)
            throw ELoomGridError(QStringLiteral("File contains no data or corrupt file ") + FileName);
        if (!gridload::FitsGrid(qint64(a) + cols, qint64(b) + rows))
            throw ELoomGridError(gridload::TooLargeText(FileName, qint64(a) + cols, qint64(b) + rows));
        SetColCount(a + cols);
        SetRowCount(b + rows);
        if (a + cols == 0 || b + rows == 0)
            throw ELoomGridError(QStringLiteral("File contains no data or corrupt file ") + FileName);
    }
    if (ColCount() == 0 || RowCount() == 0)
        throw ELoomGridError(QStringLiteral("File contains no data or corrupt file ") + FileName);
    int last = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // An empty line names no cell (it would otherwise empty cell (0, 0)).
        if (line.isEmpty())
            continue;
        int row = 0;
        if (line.startsWith(QLatin1String("cw"))) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            const int index = LeadingInt(line.mid(3, comma < 0 ? -1 : comma - 3));
            const int width = comma < 0 ? 0 : LeadingInt(line.mid(comma + 1));
            if (index >= 0 && index < ColCount())
                SetColWidths(index, SaneSize(width));
        } else {
            const qsizetype c1 = line.indexOf(QLatin1Char(','));
            const qsizetype c2 = c1 < 0 ? -1 : line.indexOf(QLatin1Char(','), c1 + 1);
            const int col = c1 < 0 ? 0 : LeadingInt(line.left(c1));
            row = c2 < 0 ? 0 : LeadingInt(line.mid(c1 + 1, c2 - c1 - 1));
            const QString text = c1 < 0 ? line : c2 < 0 ? line.mid(c1 + 1) : line.mid(c2 + 1);
            if (col >= 0 && col < ColCount() && row >= 0 && row < RowCount()) {
                LoadCellText(col, row, gridtext::DecodeLineBreaks(text, Multilinecells()));
                MarkLoadedWide(col, row);
            }
        }
        FileProgress(last, NearestInt(100.0 * row / std::max(1, RowCount() - 1)));
    }
    CellsChanged(TGridRect{0, 0, ColCount(), RowCount()});
    CellsLoaded();
}

void TLoomStringGrid::SaveToStream(TStream &Stream)
{
    QStringList lines;
    lines << QStringLiteral("%1,%2").arg(SaveColCount()).arg(SaveRowCount());
    for (int c = 0; c < ColCount(); ++c)
        lines << QStringLiteral("cw %1,%2").arg(c).arg(ColWidths(c));
    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        for (int c = SaveStartCol(); c <= SaveEndCol(); ++c) {
            const QString text = OwnFormLineText(c, r, GetSaveCellText(c, r), true);
            if (!text.isEmpty())
                lines << QStringLiteral("%1,%2,").arg(c - SaveStartCol()).arg(r - SaveStartRow()) +
                             gridtext::EncodeLineBreaks(text);
        }
    }
    ExportNotification(esExportDone, -1);
    QString text;
    for (const QString &l : lines)
        text += l + QLatin1String("\r\n");
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i].unicode() & 0xFF);
        bytes[2 * i + 1] = char(text[i].unicode() >> 8);
    }
    Stream.WriteBuffer(bytes);
}

void TLoomStringGrid::LoadFromStream(TStream &Stream)
{
    // A line: code units up to CR (dropped), then one more unit (the LF).
    const auto readLine = [&Stream](QString &line) {
        line.clear();
        char16_t unit = 0;
        while (Stream.Read(&unit, 2) == 2) {
            if (unit == 13) {
                Stream.Read(&unit, 2);
                return;
            }
            line += QChar(unit);
        }
    };
    QString line;
    if (Stream.Position() >= Stream.Size())
        return;
    readLine(line);
    if (!line.isEmpty()) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        const int cols = StrictInt(comma < 0 ? line : line.left(comma));
        const int rows = StrictInt(comma < 0 ? QString() : line.mid(comma + 1));
        if (cols < 0 || rows < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(line));
        if (!gridload::FitsGrid(qint64(cols) + SaveStartCol(), qint64(rows) + SaveStartRow()))
            throw ELoomGridError(
                gridload::TooLargeText(QString(), qint64(cols) + SaveStartCol(), qint64(rows) + SaveStartRow()));
        SetColCount(cols + SaveStartCol());
        SetRowCount(rows + SaveStartRow());
    }
    while (Stream.Position() < Stream.Size()) {
        const int64_t start = Stream.Position();
        readLine(line);
        if (line.startsWith(QLatin1String("cw"))) {
            const QString rest = line.mid(3);
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            const int c = StrictInt(comma < 0 ? rest : rest.left(comma));
            const int w = StrictInt(comma < 0 ? QString() : rest.mid(comma + 1));
            if (c < 0 || c >= ColCount())
                throw ELoomGridError(QStringLiteral("Grid index out of range"));
            SetColWidths(c, SaneSize(w));
            continue;
        }
        const qsizetype c1 = line.indexOf(QLatin1Char(','));
        const qsizetype c2 = c1 <= 0 ? -1 : line.indexOf(QLatin1Char(','), c1 + 1);
        if (c1 <= 0 || c2 <= c1 + 1) {
            // Not a cell line: the grid block ends here.
            Stream.SetPosition(start);
            break;
        }
        const int col = StrictInt(line.left(c1)) + SaveStartCol();
        const int row = StrictInt(line.mid(c1 + 1, c2 - c1 - 1)) + SaveStartRow();
        if (col >= 0 && row >= 0 && col < ColCount() && row < RowCount()) {
            LoadCellText(col, row, gridtext::DecodeLineBreaks(line.mid(c2 + 1), Multilinecells()));
            MarkLoadedWide(col, row);
        }
    }
    CellsChanged(TGridRect{0, 0, ColCount(), RowCount()});
    CellsLoaded();
}

double TLoomStringGrid::CellToReal(int ACol, int ARow)
{
    const QString text = Cells(ACol, ARow);
    if (text.isEmpty())
        return 0;
    const QString num = gridtext::NumericPart(text);
    // The platform's Val: the position of the first character it cannot take.
    QByteArray a = num.toLatin1();
    char *end = nullptr;
    const double v = std::strtod(a.constData(), &end);
    const int pos = int(end - a.constData());
    if (a.isEmpty() || pos != a.size() || num.contains(QLatin1Char(' ')))
        throw ELoomGridError(QStringLiteral("Error at position: %1 in Cell [%2, %3].")
                                 .arg(a.isEmpty() ? 1 : pos + 1)
                                 .arg(ACol)
                                 .arg(ARow));
    return v;
}
