#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/files/formats/csv/grid_char_scan.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/memory_advice.h"

#include <atomic>

namespace gridclip {

namespace {

// One line feed per line break, the field in double quotes: turning CR LF
// into two line feeds would add an empty line to the cell at every paste.
QString QuotedLines(QString f)
{
    f.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    f.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QLatin1Char('"') + f + QLatin1Char('"');
}

} // namespace

QString CopyField(const QString &text, const TCopyOptions &options)
{
    QString f = text;
    if (f.contains(QLatin1Char('\r')))
        f = QuotedLines(std::move(f));
    if (!options.CopyHTMLTags && f.contains(QStringLiteral("</")) && options.StripHTML) {
        f = options.StripHTML(text);
        // A <br> of the markup is a line break of the plain text. Unless the
        // spreadsheet form below takes it, it goes in as a cell's own line
        // break does: left bare it would split the field into two rows.
        if (!options.ExcelMultiLine && f.contains(QLatin1Char('\r')))
            f = QuotedLines(std::move(f));
    }
    if (options.ExcelMultiLine && f.contains(QLatin1Char('\r'))) {
        f.replace(QStringLiteral("\r\n"), QString(QChar(11)));
        f.replace(QLatin1Char('\r'), QChar(11));
        f = QLatin1Char('"') + f + QLatin1Char('"');
    }
    return f;
}

namespace {

// Room for a block from the length of rows spread over it, so that the text
// is not copied over and over while it grows. (The first rows alone guessed
// short where texts grow down the table, numbered ones: the block of
// millions of cells was then copied into a buffer twice its size.)
qsizetype EstimateBlockSize(int left, int top, int right, int bottom,
                            const std::function<QStringView(int, int)> &field, int perCell)
{
    qsizetype sample = 0;
    const qsizetype rows = qsizetype(bottom) - top + 1;
    const int sampleRows = int(std::min<qsizetype>(rows, 32));
    for (int k = 0; k < sampleRows; ++k) {
        const int r = sampleRows > 1 ? int(top + qsizetype(k) * (rows - 1) / (sampleRows - 1)) : top;
        for (int c = left; c <= right; ++c)
            sample += field(c, r).size() + perCell;
    }
    const qsizetype estimate = sample / std::max(1, sampleRows) * (qsizetype(bottom - top) + 1) * 11 / 10 + 64;
    return std::min<qsizetype>(estimate, qsizetype(1) << 28);
}

// Whether a field must be rewritten before it goes into the block: it holds a
// carriage return, or (when tags are stripped) an HTML end tag.
bool NeedsRewrite(QStringView text, bool stripTags)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\r')
            return true;
        if (p[i] == u'<' && stripTags && i + 1 < n && p[i + 1] == u'/')
            return true;
    }
    return false;
}

// Appends to a string through a raw pointer: a block of millions of short
// fields spends its time in the string's own append checks otherwise.
class TBlockWriter
{
public:
    explicit TBlockWriter(qsizetype reserve)
    {
        FOut.resize(std::max<qsizetype>(reserve, 64));
        FBase = reinterpret_cast<char16_t *>(FOut.data());
        AdviseLargePages(FBase, std::size_t(FOut.size()) * sizeof(char16_t));
    }
    void Add(QStringView text)
    {
        const qsizetype n = text.size();
        Room(n);
        std::copy_n(reinterpret_cast<const char16_t *>(text.data()), n, FBase + FPos);
        FPos += n;
    }
    void Add(char16_t ch)
    {
        Room(1);
        FBase[FPos++] = ch;
    }
    template <qsizetype N>
    void Add(const char (&latin)[N])
    {
        Room(N - 1);
        for (qsizetype i = 0; i < N - 1; ++i)
            FBase[FPos + i] = char16_t(static_cast<unsigned char>(latin[i]));
        FPos += N - 1;
    }
    QString Take()
    {
        FOut.truncate(FPos);
        return std::move(FOut);
    }

private:
    void Room(qsizetype n)
    {
        if (FPos + n <= FOut.size())
            return;
        FOut.resize(std::max(FOut.size() * 2, FPos + n));
        FBase = reinterpret_cast<char16_t *>(FOut.data());
        AdviseLargePages(FBase, std::size_t(FOut.size()) * sizeof(char16_t));
    }
    QString FOut;
    char16_t *FBase = nullptr;
    qsizetype FPos = 0;
};

} // namespace

QString BuildTextBlock(int left, int top, int right, int bottom, const std::function<bool(int)> &rowTaken,
                       const std::function<bool(int)> &colTaken, const std::function<QStringView(int, int)> &field,
                       const TCopyOptions &options)
{
    if (right < left || bottom < top)
        return QString();
    TBlockWriter out(EstimateBlockSize(left, top, right, bottom, field, 1));
    std::vector<int> cols;
    cols.reserve(static_cast<size_t>(right - left + 1));
    for (int c = left; c <= right; ++c)
        if (!colTaken || colTaken(c))
            cols.push_back(c);
    const bool stripTags = !options.CopyHTMLTags;
    for (int r = top; r <= bottom; ++r) {
        if (rowTaken && !rowTaken(r))
            continue;
        for (const int c : cols) {
            const QStringView text = field(c, r);
            // Plain fields go in as they are: no copy of each cell's text.
            if (NeedsRewrite(text, stripTags))
                out.Add(CopyField(text.toString(), options));
            else
                out.Add(text);
            if (c != right)
                out.Add(u'\t');
        }
        if (bottom > top)
            out.Add("\r\n");
    }
    return out.Take();
}

QString BuildHtmlTable(int left, int top, int right, int bottom, const std::function<bool(int)> &rowTaken,
                       const std::function<bool(int)> &colTaken, const std::function<QStringView(int, int)> &field)
{
    const bool cells = right >= left && bottom >= top;
    TBlockWriter out(cells ? EstimateBlockSize(left, top, right, bottom, field, 9) + (qsizetype(bottom - top) + 1) * 11
                           : 0);
    out.Add("<html><body><table border=\"1\">\r\n");
    std::vector<int> cols;
    for (int c = left; c <= right; ++c)
        if (!colTaken || colTaken(c))
            cols.push_back(c);
    for (int r = top; r <= bottom; ++r) {
        if (rowTaken && !rowTaken(r))
            continue;
        out.Add("<tr>");
        for (const int c : cols) {
            out.Add("<td>");
            const QStringView text = field(c, r);
            const char16_t *p = reinterpret_cast<const char16_t *>(text.data());
            // Runs of plain characters go in whole; only the few special
            // ones are replaced.
            qsizetype run = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t ch = p[i];
                if (ch > u'>')
                    continue;
                if (ch != u'&' && ch != u'<' && ch != u'>' && ch != u'"' && ch != u'\n' && ch != u'\r')
                    continue;
                out.Add(text.sliced(run, i - run));
                switch (ch) {
                case u'&': out.Add("&amp;"); break;
                case u'<': out.Add("&lt;"); break;
                case u'>': out.Add("&gt;"); break;
                case u'"': out.Add("&quot;"); break;
                case u'\n': out.Add("<br>"); break;
                default: break; // a carriage return is dropped
                }
                run = i + 1;
            }
            out.Add(text.sliced(run));
            out.Add("</td>");
        }
        out.Add("</tr>\r\n");
    }
    out.Add("</table></body></html>\r\n");
    return out.Take();
}

namespace {

std::atomic<std::uint64_t> BlockCharsRead{0};

} // namespace

std::uint64_t TextBlockCharsRead() { return BlockCharsRead.load(std::memory_order_relaxed); }

bool TTextBlockReader::Next(QStringView &field, bool &lineEnd)
{
    if (FDone)
        return false;
    const qsizetype n = FText.size();
    const char16_t *d = reinterpret_cast<const char16_t *>(FText.data());
    const qsizetype i = FPos;
    auto isSep = [&](qsizetype k) { return k >= n || d[k] == u'\t' || d[k] == u'\r' || d[k] == u'\n'; };
    if (i < n && d[i] == u'"' && i >= FQuoteScanEnd) {
        // A quoted field that spans line feeds (written by a copy).
        qsizetype j = i + 1;
        while (j < n && !(d[j] == u'"' && isSep(j + 1)))
            ++j;
        BlockCharsRead.fetch_add(std::uint64_t(j - i), std::memory_order_relaxed);
        const QStringView inner = FText.sliced(i + 1, std::min(j, n) - i - 1);
        if (j < n && inner.contains(u'\n')) {
            FRewritten = inner.toString();
            FRewritten.replace(QChar(11), QLatin1String("\r\n"));
            field = FRewritten;
            FRewrittenLast = true;
            qsizetype k = j + 1;
            if (k < n && d[k] == u'\t') {
                lineEnd = false;
                FPos = k + 1;
            } else if (k < n) {
                if (d[k] == u'\r' && k + 1 < n && d[k + 1] == u'\n')
                    ++k;
                lineEnd = true;
                FPos = k + 1;
            } else {
                lineEnd = true;
                FDone = true;
            }
            return true;
        }
        FQuoteScanEnd = j;
    }
    FRewrittenLast = false;
    qsizetype k = gridscan::FindFirstOf(d, i, n, u'\t', u'\r', u'\n');
    BlockCharsRead.fetch_add(std::uint64_t(k - i + 1), std::memory_order_relaxed);
    field = FText.sliced(i, k - i);
    if (k >= n) {
        lineEnd = true;
        FDone = true;
    } else if (d[k] == u'\t') {
        lineEnd = false;
        FPos = k + 1;
    } else {
        if (d[k] == u'\r' && k + 1 < n && d[k + 1] == u'\n')
            ++k;
        lineEnd = true;
        FPos = k + 1;
    }
    return true;
}

std::vector<QStringList> ParseTextBlock(const QString &text)
{
    std::vector<QStringList> lines;
    QStringList line;
    TTextBlockReader reader(text);
    QStringView field;
    bool lineEnd = false;
    while (reader.Next(field, lineEnd)) {
        line << field.toString();
        if (lineEnd) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    return lines;
}

namespace {

// The shape of a block in which no field can be quoted: its separators alone
// tell it, read without making the fields.
TBlockShape MeasureUnquoted(QStringView text)
{
    TBlockShape shape;
    const char16_t *d = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype n = text.size();
    int fields = 1;
    qsizetype at = 0; // where the current field starts
    for (;;) {
        const qsizetype k = gridscan::FindFirstOf(d, at, n, u'\t', u'\r', u'\n');
        if (k >= n)
            break;
        if (d[k] == u'\t') {
            ++fields;
            at = k + 1;
            continue;
        }
        ++shape.Lines;
        shape.WidestLine = std::max(shape.WidestLine, fields);
        fields = 1;
        at = d[k] == u'\r' && k + 1 < n && d[k + 1] == u'\n' ? k + 2 : k + 1;
    }
    // The last line ends with the text (empty after a final line break).
    ++shape.Lines;
    shape.WidestLine = std::max(shape.WidestLine, fields);
    shape.LastLine = fields;
    shape.EmptyEnd = shape.Lines > 1 && fields == 1 && at == n;
    return shape;
}

} // namespace

TBlockShape MeasureBlock(QStringView text)
{
    if (!text.contains(u'"'))
        return MeasureUnquoted(text);
    TBlockShape shape;
    int fields = 0;
    TTextBlockReader reader(text);
    QStringView field;
    bool lineEnd = false;
    while (reader.Next(field, lineEnd)) {
        ++fields;
        if (lineEnd) {
            ++shape.Lines;
            shape.WidestLine = std::max(shape.WidestLine, fields);
            shape.LastLine = fields;
            shape.EmptyEnd = shape.Lines > 1 && fields == 1 && field.isEmpty();
            fields = 0;
        }
    }
    return shape;
}

void MeasureTabText(const QString &text, int &cols, int &rows)
{
    const TBlockShape shape = MeasureBlock(text);
    cols = shape.WidestLine;
    rows = shape.Lines;
}

std::optional<gridbin::TCellStream> ReadCellsPayload(const QByteArray &bytes)
{
    try {
        gridbin::TCellStream s = gridbin::DecodeCellStream(bytes);
        const gridbin::TGridHeader &h = s.Header;
        if (h.ColCount < 0 || h.RowCount < 0 || h.ColCount > MaxPasteCols || h.RowCount > MaxPasteRows)
            return std::nullopt;
        return s;
    } catch (const Exception &) {
        return std::nullopt;
    }
}

QString ReadRtfPayload(const QByteArray &bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    if (!text.startsWith("{\\rtf"))
        return QString();
    return QString::fromLatin1(text);
}

} // namespace gridclip
