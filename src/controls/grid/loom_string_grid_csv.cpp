// Delimited, fixed-width and column-aligned text files of the grid. The field
// rules are in grid_csv; here the cells are walked and placed.

#include "controls/grid/grid_csv.h"
#include "controls/grid/grid_text_codes.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/int_math.h"
#include "platform/rtl/streams.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <deque>
#include <string>

namespace {

// A file that cannot be opened raises EFileError with Qt's reason; an empty file gives an empty
// array. AppendToCSV therefore needs an existing file, while WriteASCII tests for one first and
// LoadFromFixed turns the error into its own type.
QByteArray ReadFileBytes(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    return f.readAll();
}

bool HasBom(const QByteArray &b)
{
    return b.startsWith("\xEF\xBB\xBF") || b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
}

// A byte-order mark decides; without one, well-formed UTF-8 is taken as such
// and anything else as the ANSI (or, for OEM files, the OEM) code page.
QString DecodeFile(const QByteArray &bytes, bool oem)
{
    // The mark is tested along with the OEM flag, so a marked file is decoded by its mark even
    // when oem is set.
    if (!HasBom(bytes) && oem)
        return DecodeOem(bytes);
    if (!HasBom(bytes) && IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeText(bytes, TTextEncoding::Ansi);
}

QString JoinLines(const QStringList &lines)
{
    // Two extra characters per line leave room for the CR LF added below: "ab" and "c" reserve 4 +
    // 3 = 7, exactly the length built.
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString &l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    return text;
}

void WriteFile(const QString &fileName, const QByteArray &bytes) { TMemoryStream(bytes).SaveToFile(fileName); }

// Progress values from rows read out of a file stay within int even for absurd rows.

// The longest line of a text (only its first line unless multiLine).
int LongestLine(const QString &text, bool multiLine)
{
    // Lengths are in UTF-16 units. A text with the lines "ab" and "abcd" gives 4 with multiLine
    // set and 2 without, since the loop then stops after the first line.
    int longest = 0;
    for (const QString &l : gridcsv::SplitLines(text)) {
        longest = std::max(longest, int(l.size()));
        if (!multiLine)
            break;
    }
    return longest;
}

} // namespace

// ---- delimited text -----------------------------------------------------------------------

void TLoomStringGrid::WriteCSV(const QString &FileName, bool Unicode, bool Append)
{
    gridcsv::TCSVWriteOptions o;
    // A null FDelimiter means none was chosen: a comma is written here, while ParseCSVLines
    // guesses the delimiter from the text it reads.
    o.Delimiter = FDelimiter.isNull() ? QLatin1Char(',') : FDelimiter;
    o.AlwaysQuotes = FAlwaysQuotes;
    o.QuoteEmptyCells = FQuoteEmptyCells;
    o.JavaCSV = FJavaCSV;
    QString text;
    // Appending rewrites the whole file. The old content is decoded and encoded again together
    // with the new rows, so the result has one encoding even if the old file used another.
    if (Append)
        text = DecodeFile(ReadFileBytes(FileName), FOemConvert);
    // Old content that ends in the middle of a line gets a line break, or the first new row would
    // run on from its last record.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
        text += QLatin1String("\r\n");
    // The file's bytes are made a row at a time: each row's text is encoded
    // while it is fresh, and no copy of the whole table is kept as text.
    const auto encode = [this, Unicode](const QString &part) {
        if (FOemConvert)
            return EncodeOem(part); // console tools read neither a mark nor UTF-8
        return Unicode ? part.toUtf8() : EncodeAnsi(part);
    };
    QByteArray bytes;
    if (Unicode && !FOemConvert)
        bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    bytes += encode(text);
    text.clear();
    // With hidden columns saved, c counts store columns directly and the range grows by their
    // number: an end column of 4 with 2 hidden gives 6. Without them c is a visible column, which
    // RealColIndex maps to the store.
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    const int firstCol = SaveStartCol(), lastCol = SaveEndCol() + hidden;
    const int lastRow = SaveEndRow();
    // Per column: the store column and whether its texts go out as stored.
    std::vector<int> storeCols;
    std::vector<char> stored;
    for (int c = firstCol; c <= lastCol; ++c) {
        storeCols.push_back(hidden ? c : RealColIndex(c));
        stored.push_back(SavesStoredText(storeCols.back()));
    }
    // Declared outside the cell loop because v may be a view into it, and a view needs its string
    // alive until the field has been appended.
    QString scratch;
    std::u16string line; // one row's text
    const auto put = [&line](QStringView v) {
        line.append(reinterpret_cast<const char16_t *>(v.data()), std::size_t(v.size()));
    };
    const char16_t delimiter = o.Delimiter.unicode();
    ExportNotification(esExportStart, SaveStartRow());
    int last = -1;
    for (int r = SaveStartRow(); r <= lastRow; ++r) {
        ExportNotification(esExportNextRow, r);
        line.clear();
        TGridCellStore::RowTexts row = StoredRow(r);
        for (int c = firstCol; c <= lastCol; ++c) {
            if (c > firstCol)
                line += delimiter;
            const std::size_t k = std::size_t(c - firstCol);
            // A stored text goes out as it is unless it may hold markup (a
            // "<") or needs quoting; one look at it decides both.
            QStringView v;
            // The quick path needs both a column whose texts are saved as stored and a row without
            // objects; other cells go through GetSaveCellText.
            bool inPlace = stored[k] && !row.HasObjects();
            bool plain = false;
            if (inPlace) {
                v = row.Text(storeCols[k]);
                // An empty text is never plain, because AppendField has to apply the
                // QuoteEmptyCells option to it.
                plain = !o.AlwaysQuotes && !v.isEmpty();
                for (QChar ch : v) {
                    const char16_t u = ch.unicode();
                    if (u == u'<') {
                        inPlace = false;
                        break;
                    }
                    // The scan goes on after a quote, break or delimiter, as a later "<" still has
                    // to be found. With a comma as delimiter, "a,b" stays in place but is passed
                    // to AppendField, while "a,<b" leaves the quick path altogether.
                    if (u == u'"' || u == u'\r' || u == u'\n' || u == delimiter)
                        plain = false;
                }
            }
            if (!inPlace) {
                scratch = GetSaveCellText(storeCols[k], r);
                v = scratch;
                plain = false;
                row = StoredRow(r); // a save hook may have written to the grid
            }
            if (plain) {
                put(v);
            } else {
                QString field;
                gridcsv::AppendField(field, v, o);
                put(field);
            }
        }
        line += u"\r\n";
        // fromRawData wraps the characters of line without copying them, so line must not change
        // until encode has returned; it is cleared only when the next row begins.
        const QByteArray rowBytes = encode(QString::fromRawData(reinterpret_cast<const QChar *>(line.data()), qsizetype(line.size())));
        // Growing by doubling ourselves: appending alone reallocates far
        // more often on large files.
        if (bytes.capacity() - bytes.size() < rowBytes.size())
            bytes.reserve(std::max(bytes.capacity() * 2, bytes.size() + rowBytes.size()));
        bytes += rowBytes;
        // The divisor is kept at 1 or more for a grid of a single row. With 11 rows, row 5 reports
        // 100 * 5 / 10 = 50.
        if (OnFileProgress)
            FileProgress(last, NearestInt(100.0 * r / std::max(1, RowCount() - 1)));
    }
    ExportNotification(esExportDone, -1);
    // The file is written only after the last row has been built, so an exception from a cell or
    // an export handler leaves the earlier file as it was.
    WriteFile(FileName, bytes);
}

void TLoomStringGrid::SaveToCSV(const QString &FileName, bool Unicode) { WriteCSV(FileName, Unicode, false); }
void TLoomStringGrid::AppendToCSV(const QString &FileName, bool Unicode) { WriteCSV(FileName, Unicode, true); }

void TLoomStringGrid::LoadFromCSV(const QString &FileName, int MaxRows)
{
    // An empty file returns here and leaves the grid untouched, without reaching the parser and
    // its "File is empty" exception.
    const QByteArray bytes = ReadFileBytes(FileName);
    if (bytes.isEmpty())
        return;
    TMemoryStream ms(bytes);
    LoadFromCSVStream(ms, MaxRows);
}

// Differs from LoadFromCSV in the Insert flag: the records go below the existing rows instead of
// over them from the first data row.
void TLoomStringGrid::InsertFromCSV(const QString &FileName, int MaxRows)
{
    const QByteArray bytes = ReadFileBytes(FileName);
    if (bytes.isEmpty())
        return;
    ParseCSVLines(QStringList{DecodeFile(bytes, FOemConvert)}, MaxRows, true);
}

void TLoomStringGrid::LoadFromCSVStream(TStream &AStream, int MaxRows)
{
    ParseCSVLines(QStringList{DecodeFile(AStream.ReadRest(), FOemConvert)}, MaxRows, false);
}

// The one entry in Lines is the whole decoded text.
void TLoomStringGrid::ParseCSVLines(QStringList Lines, int MaxRows, bool Insert)
{
    // The records and fields below are views into this string, so it has to stay unchanged and
    // alive until the last cell is loaded.
    const QString text = Lines.isEmpty() ? QString() : Lines.front();
    Lines.clear();
    // Detection looks at the first two physical lines.
    QString l1, l2;
    {
        // Returns the line starting at at and moves at past its break, taking CR LF as one break
        // and a lone CR or LF as one too. For "a;b\r\nc" the first call returns "a;b" and leaves
        // at on 5, the index of "c".
        const auto next = [&text](qsizetype &at) {
            qsizetype e = at;
            while (e < text.size() && text[e] != QLatin1Char('\r') && text[e] != QLatin1Char('\n'))
                ++e;
            const QString line = text.mid(at, e - at);
            if (e < text.size() && text[e] == QLatin1Char('\r') && e + 1 < text.size() && text[e + 1] == QLatin1Char('\n'))
                ++e;
            at = e + 1;
            return line;
        };
        qsizetype at = 0;
        if (at < text.size())
            l1 = next(at);
        if (at < text.size())
            l2 = next(at);
    }
    const QChar delimiter = FDelimiter.isNull() ? gridcsv::DetectDelimiter(l1, l2) : FDelimiter;
    // Records and fields are views into the text (or into the few texts
    // made where quotes or line-break marks change a field), all split
    // before the grid changes.
    std::deque<QString> made;
    std::vector<QStringView> records;
    // made owns the texts that had to be altered. It is a deque because adding at its end leaves
    // earlier elements in place, so views already taken from them stay valid.
    gridcsv::SplitRecordViews(text, delimiter, records, made);
    if (records.empty())
        throw Exception(QStringLiteral("File is empty"));
    // Without FLoadFirstRow the first record is skipped as a heading. At least one record exists
    // at this point, so the unsigned subtraction below cannot wrap; a lone heading gives a count
    // of 0.
    std::size_t firstRecord = FLoadFirstRow ? 0 : 1;
    std::size_t recordCount = records.size() - firstRecord;
    // Zero or a negative MaxRows means no limit. A skipped first record does not count towards it.
    if (MaxRows > 0 && recordCount > std::size_t(MaxRows))
        recordCount = std::size_t(MaxRows);
    std::vector<QStringView> fields;
    std::vector<std::size_t> rowStart; // each row's first field; one more marks the end
    rowStart.reserve(recordCount + 1);
    for (std::size_t i = 0; i < recordCount; ++i) {
        // Rows of 3 and 2 fields give the starts 0, 3 and 5, so the second row has 5 - 3 = 2
        // fields.
        rowStart.push_back(fields.size());
        gridcsv::SplitFieldViews(records[firstRecord + i], delimiter, FJavaCSV, fields, made);
    }
    rowStart.push_back(fields.size());
    records.clear();
    records.shrink_to_fit();

    int firstRow = SaveStartRow();
    const int firstCol = SaveStartCol();
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    QStringList footerTexts;
    bool footerPut = false;
    // When inserting with a visible floating footer, the last row is the footer. Its texts are set
    // aside and blanked, the records start in its place, and the texts return to the new last row
    // at the end. With 10 rows, 5 records and FixedFooters() at 1, loading starts at row 9, the
    // grid ends with 15 rows and the footer is row 14.
    if (Insert) {
        firstRow = RowCount();
        if (FloatingFooter()->Visible()) {
            footerPut = true;
            for (int c = 0; c < ColCount(); ++c) {
                footerTexts << Cells(c, RowCount() - 1);
                SetCells(c, RowCount() - 1, QString());
            }
            firstRow = RowCount() - 1;
        }
    }
    int maxCol = 0;
    for (std::size_t i = 0; i < recordCount; ++i)
        maxCol = std::max(maxCol, int(rowStart[i + 1] - rowStart[i]));
    // Hidden columns count as room when they take part. With firstCol 1 and 6 fields, 7 columns
    // are needed: 5 visible and 2 hidden suffice, while 5 visible and 1 hidden grow to 6 visible.
    if (firstCol + maxCol > ColCount() + hidden)
        SetColCount(firstCol + maxCol - hidden);
    // Rows are only added here, so that each target cell exists before loading; the exact count is
    // set after the loop.
    const int needRows = firstRow + int(recordCount) + FixedFooters();
    if (needRows > RowCount())
        SetRowCount(needRows);
    int last = -1;
    int row = firstRow;
    const bool asRead = LoadsTextAsRead();
    for (std::size_t i = 0; i < recordCount; ++i, ++row) {
        // Only the fields a record has are loaded. A short record leaves the cells to its right as
        // they were.
        for (std::size_t k = rowStart[i]; k < rowStart[i + 1]; ++k)
            LoadCellView(firstCol + int(k - rowStart[i]), row, fields[k], asRead);
        if (OnFileProgress)
            FileProgress(last, NearestInt(100.0 * double(i + 1) / double(recordCount)));
    }
    if (asRead)
        InvalidateGrid();
    // row now stands just past the last record, so rows left over from a longer earlier table are
    // cut off.
    SetRowCount(row + FixedFooters());
    FMaxRowCount = RowCount();
    if (footerPut && FloatingFooter()->Visible())
        for (int c = 0; c < footerTexts.size() && c < ColCount(); ++c)
            SetCells(c, RowCount() - 1, footerTexts[c]);
    CellsChanged(TGridRect{0, 0, ColCount(), RowCount()});
    CellsLoaded();
}

// ---- column-aligned text ------------------------------------------------------------------

void TLoomStringGrid::WriteASCII(const QString &FileName, bool Unicode, bool Append)
{
    QStringList lines;
    // Unlike AppendToCSV, appending to a missing file is allowed and simply starts with no lines.
    if (Append && QFileInfo::exists(FileName))
        lines = gridcsv::SplitLines(DecodeFile(ReadFileBytes(FileName), false));
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    const int firstCol = SaveFixedCells() || SaveFixedCols() ? 0 : FixedCols();
    const int firstRow = SaveFixedCells() || SaveFixedRows() ? 0 : FixedRows();
    const int colCount = ColCount() + hidden;
    const auto realCol = [&](int c) { return hidden ? c : RealColIndex(c); };
    // Widths are kept whole and every column is exported, however wide.
    std::vector<int> widths(std::size_t(std::max(colCount, 0)), 0);
    for (int c = firstCol; c < colCount; ++c)
        for (int r = 0; r < RowCount(); ++r)
            widths[std::size_t(c)] =
                std::max(widths[std::size_t(c)], LongestLine(GetSaveCellText(realCol(c), r), Multilinecells()));
    // Pads a text no longer than width to exactly width + 1 characters, which leaves a gap between
    // columns. Centring adds a space on both sides at a time, so "ab" in width 5 becomes 6 long
    // and pad is 0; in width 4 it becomes 4 long and pad adds 1.
    const auto align = [](QString t, int width, TAlignment a) {
        if (a == taRightJustify) {
            while (t.size() < width)
                t.prepend(QLatin1Char(' '));
        } else if (a == taCenter) {
            while (t.size() < width)
                t = QLatin1Char(' ') + t + QLatin1Char(' ');
        }
        const int pad = width - int(t.size()) + 1;
        if (pad > 0)
            t += QString(pad, QLatin1Char(' '));
        return t;
    };
    ExportNotification(esExportStart, firstRow);
    for (int r = firstRow; r < RowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        QString line;
        QStringList more;
        int offset = 0;
        for (int c = firstCol; c < colCount; ++c) {
            const int width = widths[std::size_t(c)];
            QString t = GetSaveCellText(realCol(c), r);
            TAlignment ha = taLeftJustify;
            TVAlignment va = vtaTop;
            GetCellAlignment(realCol(c), r, ha, va);
            if (Multilinecells() && t.contains(QLatin1String("\r\n"))) {
                const QStringList parts = t.split(QStringLiteral("\r\n"));
                t = parts.front();
                for (int k = 1; k < parts.size(); ++k) {
                    // Continuation lines are shared by all columns of the row. k rises by one, so
                    // one new line at most is missing, and it is filled with spaces up to offset
                    // to put the part under its own column.
                    if (more.size() < k)
                        more << QString();
                    QString &cont = more[k - 1];
                    if (cont.size() < offset)
                        cont += QString(offset - cont.size(), QLatin1Char(' '));
                    cont += align(parts[k], width, ha);
                }
            }
            // After the multi-line split t has no CR LF left, so this cuts only when multi-line
            // cells are off, matching LongestLine, which then measures the first line alone.
            if (const qsizetype br = t.indexOf(QLatin1String("\r\n")); br >= 0)
                t = t.left(br);
            line += align(t, width, ha);
            offset += width + 1;
        }
        lines << line;
        lines << more;
    }
    ExportNotification(esExportDone, -1);
    const QString text = JoinLines(lines);
    // Unicode means UTF-16 here, whereas WriteCSV writes UTF-8 for the same flag.
    WriteFile(FileName, Unicode ? EncodeText(text, TTextEncoding::Utf16) : EncodeAnsi(text));
}

void TLoomStringGrid::SaveToASCII(const QString &FileName, bool Unicode) { WriteASCII(FileName, Unicode, false); }
void TLoomStringGrid::AppendToASCII(const QString &FileName, bool Unicode) { WriteASCII(FileName, Unicode, true); }

// ---- fixed-width text ---------------------------------------------------------------------

void TLoomStringGrid::SaveToFixed(const QString &FileName, TIntList *Positions)
{
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    const int endCol = SaveEndCol() + hidden;
    for (int c = SaveStartCol(); c <= endCol; ++c) {
        // Entries of Positions are field widths here, not the start positions that LoadFromFixed
        // expects. Widths given by the caller are kept and missing ones are added to the caller's
        // list: with 2 entries and 4 columns, only the last two are measured.
        if (c - SaveStartCol() < Positions->Count())
            continue;
        int longest = 0;
        for (int r = SaveStartRow(); r <= SaveEndRow(); ++r)
            longest = std::max(longest, LongestLine(GetSaveCellText(c, r), Multilinecells()));
        Positions->Add(longest + 1);
    }
    QStringList lines;
    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        QString line;
        for (int c = SaveStartCol(); c <= endCol; ++c) {
            // A negative width counts as 0 and drops the column's text. With width 5, "abcdefg"
            // becomes "abcde" and "ab" gets three spaces.
            const int w = std::max(0, Positions->Items(c - SaveStartCol()));
            QString t = GetSaveCellText(c, r);
            if (t.size() > w)
                t.truncate(w);
            else
                t += QString(w - t.size(), QLatin1Char(' '));
            line += t;
        }
        lines << line;
    }
    ExportNotification(esExportDone, -1);
    try {
        WriteFile(FileName, EncodeAnsi(JoinLines(lines)));
    } catch (const EFileError &) {
        throw ELoomGridError(QStringLiteral("Cannot Create file ") + FileName);
    }
}

void TLoomStringGrid::LoadFromFixed(const QString &FileName, TIntList *Positions, bool DoTrim, int MaxRows)
{
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(FileName);
    } catch (const EFileError &) {
        throw ELoomGridError(QStringLiteral("File ") + FileName + QStringLiteral(" not found"));
    }
    // n positions bound n - 1 fields, so fewer than two describe none. This and the check for a
    // start below 1 come before the grid is changed.
    if (Positions->Count() < 2)
        throw ELoomGridError(QStringLiteral("Fixed-width positions need at least two entries"));
    std::vector<int> pos;
    for (int i = 0; i < Positions->Count(); ++i)
        pos.push_back(Positions->Items(i));
    if (!std::is_sorted(pos.begin(), pos.end())) {
        // Sorting the caller's list in place as well, as the reader reads
        // the positions ascending.
        std::sort(pos.begin(), pos.end());
        Positions->Clear();
        for (int p : pos)
            Positions->Add(p);
    }
    if (pos.front() < 1)
        throw ELoomGridError(QStringLiteral("Fixed-width positions start at 1"));
    QStringList lines = gridcsv::SplitLines(DecodeFile(bytes, false));
    // Only -1 means no limit; 0 and other negative values still load one line.
    if (MaxRows != -1)
        lines = lines.mid(0, std::max(1, MaxRows));
    SetColCount(FixedCols() + int(pos.size()) - 1);
    int row = SaveStartRow();
    if (row + lines.size() > RowCount())
        SetRowCount(row + int(lines.size()));
    for (const QString &line : lines) {
        for (std::size_t k = 1; k < pos.size(); ++k) {
            // Positions are 1-based and each field ends just before the next start: 1, 6, 11 gives
            // characters 1 to 5 and 6 to 10. mid returns an empty text when the line ends before
            // the field.
            QString field = line.mid(pos[k - 1] - 1, pos[k] - pos[k - 1]);
            if (DoTrim) {
                qsizetype a = 0, b = field.size();
                // Trims spaces and the control characters below them, such as tabs; a no-break
                // space stays.
                while (a < b && field[a].unicode() <= ' ')
                    ++a;
                while (b > a && field[b - 1].unicode() <= ' ')
                    --b;
                field = field.mid(a, b - a);
            }
            LoadCellText(SaveStartCol() + int(k) - 1, row, field);
        }
        ++row;
    }
    CellsChanged(TGridRect{0, 0, ColCount(), RowCount()});
    CellsLoaded();
}
