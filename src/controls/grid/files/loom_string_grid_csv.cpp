// Delimited, fixed-width and column-aligned text files of the grid. The field
// rules are in grid_csv; here the cells are walked and placed.

#include "controls/grid/core/grid_wide_form.h"
#include "controls/grid/files/grid_char_scan.h"
#include "controls/grid/files/grid_csv.h"
#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/files/grid_text_codes.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/int_math.h"
#include "platform/rtl/memory_advice.h"
#include "platform/rtl/streams.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#endif

namespace {

QByteArray ReadFileBytes(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    // A large file is read into room taken in large pages.
    const qint64 size = f.isSequential() ? 0 : f.size();
    if (size < (qint64(8) << 20))
        return f.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseLargePages(bytes.constData(), std::size_t(size));
    const qint64 got = f.read(bytes.data(), size);
    bytes.resize(std::max<qint64>(got, 0));
    if (got == size)
        bytes += f.readAll(); // what a growing file got meanwhile
    return bytes;
}

bool HasBom(const QByteArray &b)
{
    return b.startsWith("\xEF\xBB\xBF") || b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF");
}

// A byte-order mark decides; without one, well-formed UTF-8 is taken as such
// and anything else as the ANSI (or, for OEM files, the OEM) code page.
QString DecodeFile(const QByteArray &bytes, bool oem)
{
    if (!HasBom(bytes) && oem)
        return DecodeOem(bytes);
    if (!HasBom(bytes)) {
        // One pass both checks and decodes: the text is kept when it was
        // well-formed.
        bool valid = false;
        QString text = DecodeUtf8(bytes, &valid);
        if (valid)
            return text;
    }
    return DecodeText(bytes, TTextEncoding::Ansi);
}

QString JoinLines(const QStringList &lines)
{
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

// A file written piece by piece through one small buffer, beside the target
// and renamed over it at the end, as WriteFile does: a large table never
// lies in memory as bytes. A file that cannot be made is reported only by
// Finish, once the whole table was walked, as when the bytes were written
// at once; the pieces after a failure are dropped.
class TCSVFileWriter
{
public:
    explicit TCSVFileWriter(const QString &fileName)
        : FFile(fileName), FBuffer(new char[std::size_t(Size)])
    {
    }
    void Add(const QByteArray &bytes)
    {
        const qsizetype n = bytes.size();
        if (FUsed + n > Size)
            Drain();
        if (n > Size) {
            Write(bytes.constData(), n);
            return;
        }
        std::memcpy(FBuffer.get() + FUsed, bytes.constData(), std::size_t(n));
        FUsed += n;
    }
    // Room for n more bytes at the end of the buffer, to be taken by Commit;
    // nullptr when n is more than the buffer holds.
    char *Room(qsizetype n)
    {
        if (n > Size)
            return nullptr;
        if (FUsed + n > Size)
            Drain();
        return FBuffer.get() + FUsed;
    }
    void Commit(qsizetype n) { FUsed += n; }
    // A text of ASCII characters only is the same bytes in UTF-8 and in both
    // code pages: it is narrowed straight into the buffer. False (and
    // nothing added) for any other text.
    bool AddAscii(QStringView text)
    {
        const auto *from = reinterpret_cast<const char16_t *>(text.utf16());
        const qsizetype n = text.size();
        char16_t any = 0;
        for (qsizetype i = 0; i < n; ++i)
            any |= from[i];
        if (any >= 0x80)
            return false;
        char *to = Room(n);
        if (!to)
            return false;
        gridscan::NarrowAscii(from, n, to);
        Commit(n);
        return true;
    }
    void Finish()
    {
        Drain();
        if (!FFile.Commit())
            throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FFile.FileName(), FFile.Reason()));
    }

private:
    static constexpr qsizetype Size = qsizetype(1) << 20;
    void Drain()
    {
        Write(FBuffer.get(), FUsed);
        FUsed = 0;
    }
    void Write(const char *data, qsizetype n)
    {
        if (n == 0)
            return;
        const qint64 from = FFile.Written();
        if (!FFile.Write(data, n))
            return;
#if defined(__linux__)
        // The disk starts on what was written while the table is still
        // walked, so the flush to disk of the whole file at the end
        // (commit) has less left to wait for; it still makes the file
        // durable before it replaces the old one.
        if (FFile.Written() > from)
            ::sync_file_range(FFile.Handle(), from, FFile.Written() - from, SYNC_FILE_RANGE_WRITE);
#endif
    }
    TAtomicFileWriter FFile;
    std::unique_ptr<char[]> FBuffer;
    qsizetype FUsed = 0;
};

// Progress values from rows read out of a file stay within int even for absurd rows.

// The longest line of a text (only its first line unless multiLine).
int LongestLine(const QString &text, bool multiLine)
{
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
    o.Delimiter = FDelimiter.isNull() ? QLatin1Char(',') : FDelimiter;
    o.AlwaysQuotes = FAlwaysQuotes;
    o.QuoteEmptyCells = FQuoteEmptyCells;
    o.JavaCSV = FJavaCSV;
    QString text;
    if (Append)
        text = DecodeFile(ReadFileBytes(FileName), FOemConvert);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
        text += QLatin1String("\r\n");
    // The file's bytes are made a row at a time: each row's text is encoded
    // while it is fresh and goes to the file, and no copy of the whole table
    // is kept as text or bytes.
    const auto encode = [this, Unicode](const QString &part) {
        if (FOemConvert)
            return EncodeOem(part); // console tools read neither a mark nor UTF-8
        return Unicode ? part.toUtf8() : EncodeAnsi(part);
    };
    TCSVFileWriter file(FileName);
    if (Unicode && !FOemConvert)
        file.Add(QByteArrayLiteral("\xEF\xBB\xBF"));
    file.Add(encode(text));
    text.clear();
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
    QString scratch;
    std::u16string line; // one row's text
    const auto put = [&line](QStringView v) {
        line.append(reinterpret_cast<const char16_t *>(v.data()), std::size_t(v.size()));
    };
    const char16_t delimiter = o.Delimiter.unicode();
    // Rows of ASCII texts in consecutive store columns go out without a
    // look at each cell: one scan of the row's packed texts finds whether
    // any is not ASCII, holds markup or needs quoting, and the texts are
    // narrowed straight into the file's buffer with the delimiters between.
    // Only the cells of a row that need quoting are encoded one by one.
    bool wholeRows = !storeCols.empty() && !o.AlwaysQuotes && delimiter < 0x80;
    for (std::size_t k = 0; k < storeCols.size() && wholeRows; ++k)
        wholeRows = stored[k] && storeCols[k] == storeCols.front() + int(k);
    const int storeFirst = wholeRows ? storeCols.front() : 0;
    const int storeLast = wholeRows ? storeCols.back() : -1;
    QString quoted;
    const auto putWholeRow = [&](const TGridCellStore::RowTexts &row) {
        if (row.HasObjects() || row.Columns() <= storeLast)
            return false;
        const char16_t *chars = row.Packed();
        const std::uint32_t begin = storeFirst > 0 ? row.End(storeFirst - 1) : 0;
        const std::uint32_t end = row.End(storeLast);
        bool empty = false; // an empty cell is written as "", ^ or nothing
        bool own = false;   // a text starting "|\" may go in the wide form's encoding
        std::uint32_t prev = begin;
        for (int c = storeFirst; c <= storeLast; ++c) {
            empty |= row.End(c) == prev;
            own |= row.End(c) - prev >= 2 && chars[prev] == u'|' && chars[prev + 1] == u'\\';
            prev = row.End(c);
        }
        if (empty || own)
            return false;
        // One look at the row: a text that is not ASCII, may hold markup
        // ("<") or rich text ("{", saved plain or on one line, never as
        // stored) goes cell by cell; one that needs quoting is quoted here.
        const gridscan::TTwoSets look =
            gridscan::AnyWideOrTwoSets(chars + begin, end - begin, u'<', u'{', u'"', u'\r', u'\n', delimiter);
        if (look.Wide)
            return false;
        const bool special = look.Listed;
        if (!special) {
            char *const to = file.Room(qsizetype(end - begin) + (storeLast - storeFirst) + 2);
            if (!to)
                return false;
            char *at = to;
            std::uint32_t from = begin;
            for (int c = storeFirst; c <= storeLast; ++c) {
                const std::uint32_t e = row.End(c);
                gridscan::NarrowAscii(chars + from, e - from, at);
                at += e - from;
                *at++ = char(delimiter);
                from = e;
            }
            at[-1] = '\r';
            *at++ = '\n';
            file.Commit(at - to);
            return true;
        }
        // Quoting keeps ASCII text ASCII.
        if (end - begin > std::uint32_t(1) << 18)
            return false; // (a row that may not fit the buffer)
        std::uint32_t from = begin;
        for (int c = storeFirst; c <= storeLast; ++c) {
            const std::uint32_t e = row.End(c);
            const char16_t *text = chars + from;
            qsizetype n = e - from;
            if (gridscan::AnyWideOr(text, n, u'"', u'\r', u'\n', delimiter, delimiter)) {
                quoted.clear();
                gridcsv::AppendField(quoted, QStringView(text, n), o);
                text = reinterpret_cast<const char16_t *>(quoted.utf16());
                n = quoted.size();
            }
            char *const to = file.Room(n + 2);
            gridscan::NarrowAscii(text, n, to);
            if (c < storeLast) {
                to[n] = char(delimiter);
                file.Commit(n + 1);
            } else {
                to[n] = '\r';
                to[n + 1] = '\n';
                file.Commit(n + 2);
            }
            from = e;
        }
        return true;
    };
    ExportNotification(esExportStart, SaveStartRow());
    int last = -1;
    for (int r = SaveStartRow(); r <= lastRow; ++r) {
        ExportNotification(esExportNextRow, r);
        // Each row's texts lie in a block of their own: the blocks of the
        // rows ahead are asked for while this one is written.
        StorePrefetchRowHead(r + 16);
        StorePrefetchRowWhole(r + 8);
        if (wholeRows && putWholeRow(StoredRow(r))) {
            if (OnFileProgress)
                FileProgress(last, NearestInt(100.0 * r / std::max(1, RowCount() - 1)));
            continue;
        }
        line.clear();
        TGridCellStore::RowTexts row = StoredRow(r);
        for (int c = firstCol; c <= lastCol; ++c) {
            if (c > firstCol)
                line += delimiter;
            const std::size_t k = std::size_t(c - firstCol);
            // A stored text goes out as it is unless it may hold markup (a
            // "<") or needs quoting; one look at it decides both.
            QStringView v;
            bool inPlace = stored[k] && !row.HasObjects();
            bool plain = false;
            if (inPlace) {
                v = row.Text(storeCols[k]);
                // (without branches: texts are short and mostly plain)
                bool markup = false, special = false;
                for (QChar ch : v) {
                    const char16_t u = ch.unicode();
                    markup |= u == u'<';
                    special |= (u == u'"') | (u == u'\r') | (u == u'\n') | (u == delimiter);
                }
                inPlace = !markup && !v.startsWith(u"{\\") && !v.startsWith(u"|\\");
                plain = !o.AlwaysQuotes && !v.isEmpty() && !special;
            }
            if (!inPlace) {
                // A plain text that would read back as an encoding of the
                // wide form goes as the encoding of itself; an encoding
                // holding a character the reader turns into a line break
                // (a line break itself, the character 11 that stands for
                // one, or with JavaCSV the "~") or with JavaCSV a delimiter
                // as its characters (the reader makes a quoted field's line
                // breaks its own).
                scratch = GetSaveCellText(storeCols[k], r);
                if (scratch.startsWith(u"|\\"))
                    scratch = OwnFormCSVField(storeCols[k], r, scratch, Unicode);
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
        const QStringView rowText(line.data(), qsizetype(line.size()));
        if (!file.AddAscii(rowText))
            file.Add(encode(QString::fromRawData(rowText.data(), rowText.size())));
        if (OnFileProgress)
            FileProgress(last, NearestInt(100.0 * r / std::max(1, RowCount() - 1)));
    }
    ExportNotification(esExportDone, -1);
    file.Finish();
}

QString TLoomStringGrid::OwnFormCSVField(int ACol, int ARow, const QString &Text, bool Unicode)
{
    const bool wide = IsWideCell(ACol, ARow);
    // A Java-style field is never quoted: there the delimiter ends it too.
    const QChar delimiter = FDelimiter.isNull() ? QLatin1Char(',') : FDelimiter;
    const QString javaBreaks = QStringLiteral("\r\n\x0B~") + delimiter;
    QString field = gridtext::OwnFormField(Text, wide, FJavaCSV ? QStringView(javaBreaks) : u"\r\n\x0B");
    if (!Unicode || FOemConvert) {
        const auto page = FOemConvert ? gridtext::TFieldCodePage::Oem : gridtext::TFieldCodePage::Ansi;
        if (!gridtext::FieldInCodePage(field, Text, wide, page))
            throw ELoomGridError(QStringLiteral("Cell [%1, %2] holds characters the %3 code page cannot hold")
                                     .arg(ACol)
                                     .arg(ARow)
                                     .arg(FOemConvert ? QStringLiteral("OEM") : QStringLiteral("ANSI")));
    }
    return field;
}

void TLoomStringGrid::SaveToCSV(const QString &FileName, bool Unicode) { WriteCSV(FileName, Unicode, false); }
void TLoomStringGrid::AppendToCSV(const QString &FileName, bool Unicode) { WriteCSV(FileName, Unicode, true); }

void TLoomStringGrid::LoadFromCSV(const QString &FileName, int MaxRows)
{
    QByteArray bytes = ReadFileBytes(FileName);
    if (bytes.isEmpty())
        return;
    // As LoadFromCSVStream on the file's bytes, without a stream's copy of them.
    QString text = DecodeFile(bytes, FOemConvert);
    bytes = QByteArray();
    ParseCSVLines(QStringList{std::move(text)}, MaxRows, false);
}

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
    const QString text = Lines.isEmpty() ? QString() : Lines.front();
    Lines.clear();
    // Detection looks at the first two physical lines.
    QString l1, l2;
    {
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
    // Records are views into the text (or into the few texts made where a
    // quoted field holds a line break), all split before the grid changes.
    std::deque<QString> made;
    std::vector<QStringView> records;
    gridcsv::SplitRecordViews(text, delimiter, records, made);
    if (records.empty())
        throw Exception(QStringLiteral("File is empty"));
    std::size_t firstRecord = FLoadFirstRow ? 0 : 1;
    std::size_t recordCount = records.size() - firstRecord;
    if (MaxRows > 0 && recordCount > std::size_t(MaxRows))
        recordCount = std::size_t(MaxRows);
    // A record's fields are split when they are needed, once to size the
    // grid and once to load them: a list of every field of a large file
    // would cost more memory traffic than the second split.
    std::vector<QStringView> fields;
    std::deque<QString> madeFields; // texts of this record's changed fields
    const auto split = [&](std::size_t i) {
        fields.clear();
        madeFields.clear();
        gridcsv::SplitFieldViews(records[firstRecord + i], delimiter, FJavaCSV, fields, madeFields);
    };
    std::size_t maxCol = 0;
    for (std::size_t i = 0; i < recordCount; ++i)
        maxCol = std::max(maxCol, gridcsv::CountFields(records[firstRecord + i], delimiter, FJavaCSV));

    int firstRow = SaveStartRow();
    const int firstCol = SaveStartCol();
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    {
        // The size the grid will have, checked before anything changes.
        const qint64 rowsFrom = Insert ? RowCount() - (FloatingFooter()->Visible() ? 1 : 0) : firstRow;
        const qint64 cols = std::max<qint64>(ColCount(), qint64(firstCol) + qint64(maxCol) - hidden);
        const qint64 rows = std::max<qint64>(RowCount(), rowsFrom + qint64(recordCount) + FixedFooters());
        if (!gridload::FitsGrid(cols, rows))
            throw ELoomGridError(gridload::TooLargeText(QString(), cols, rows));
    }
    QStringList footerTexts;
    bool footerPut = false;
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
    if (firstCol + int(maxCol) > ColCount() + hidden)
        SetColCount(firstCol + int(maxCol) - hidden);
    const int needRows = firstRow + int(recordCount) + FixedFooters();
    if (needRows > RowCount())
        SetRowCount(needRows);
    int last = -1;
    int row = firstRow;
    const bool asRead = LoadsTextAsRead();
    if (asRead)
        StoreReserveRows(firstRow + int(recordCount));
    for (std::size_t i = 0; i < recordCount; ++i, ++row) {
        split(i);
        if (asRead) {
            // The row's room made once, for texts stored as they were read.
            std::size_t chars = 0;
            for (QStringView f : fields)
                chars += std::size_t(f.size());
            StoreReserveRow(row, firstCol + int(fields.size()), chars);
        }
        // The grid's own encodings come back wide.
        if (asRead) {
            StoreCellsQuiet(firstCol, row, fields.data(), fields.size());
            for (std::size_t k = 0; k < fields.size(); ++k)
                MarkReadWide(firstCol + int(k), row, fields[k]);
        } else {
            for (std::size_t k = 0; k < fields.size(); ++k) {
                LoadCellView(firstCol + int(k), row, fields[k], false);
                MarkLoadedWide(firstCol + int(k), row);
            }
        }
        if (OnFileProgress)
            FileProgress(last, NearestInt(100.0 * double(i + 1) / double(recordCount)));
    }
    if (asRead)
        InvalidateGrid();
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
                    if (more.size() < k)
                        more << QString();
                    QString &cont = more[k - 1];
                    if (cont.size() < offset)
                        cont += QString(offset - cont.size(), QLatin1Char(' '));
                    cont += align(parts[k], width, ha);
                }
            }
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
    // A file that cannot be made gives the grid's own message; a write that
    // fails later (a full disk) raises its file error with the reason.
    WriteFileAtomicallyOrRaise(FileName, EncodeAnsi(JoinLines(lines)),
                               [&] { throw ELoomGridError(QStringLiteral("Cannot Create file ") + FileName); });
}

void TLoomStringGrid::LoadFromFixed(const QString &FileName, TIntList *Positions, bool DoTrim, int MaxRows)
{
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(FileName);
    } catch (const EFileError &) {
        throw ELoomGridError(QStringLiteral("File ") + FileName + QStringLiteral(" not found"));
    }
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
    if (MaxRows != -1)
        lines = lines.mid(0, std::max(1, MaxRows));
    if (!gridload::FitsGrid(qint64(FixedCols()) + qint64(pos.size()) - 1,
                            std::max<qint64>(RowCount(), qint64(SaveStartRow()) + lines.size())))
        throw ELoomGridError(gridload::TooLargeText(FileName, qint64(FixedCols()) + qint64(pos.size()) - 1,
                                                    std::max<qint64>(RowCount(), qint64(SaveStartRow()) + lines.size())));
    SetColCount(FixedCols() + int(pos.size()) - 1);
    int row = SaveStartRow();
    if (row + lines.size() > RowCount())
        SetRowCount(row + int(lines.size()));
    for (const QString &line : lines) {
        for (std::size_t k = 1; k < pos.size(); ++k) {
            QString field = line.mid(pos[k - 1] - 1, pos[k] - pos[k - 1]);
            if (DoTrim) {
                qsizetype a = 0, b = field.size();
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
