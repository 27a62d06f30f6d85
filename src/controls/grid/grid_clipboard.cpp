/*
 * Turns a block of grid cells into clipboard text, as tab-separated lines or as an HTML table, and
 * turns clipboard data back into cells. The builders reach the grid through callbacks:
 * field(column, row) supplies a text, and the row and column filters, when set, say what takes
 * part. The parser splits pasted text into lines of fields and recognises the quoted multi-line
 * fields that the copy side writes. The readers of binary cells and RTF reject unusable input with
 * an empty result. No state is kept between calls.
 */
#include "controls/grid/grid_clipboard.h"

#include "platform/rtl/exceptions.h"

namespace gridclip {

// A cell "a", CR LF, "b" comes out as "a", LF, "b" inside double quotes, which lets ParseTextBlock
// keep the line feed inside the cell instead of starting a new row.
QString CopyField(const QString &text, const TCopyOptions &options)
{
    QString f = text;
    if (f.contains(QLatin1Char('\r'))) {
        // One line feed per line break: turning CR LF into two line feeds
        // would add an empty line to the cell at every paste.
        f.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        f.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        f = QLatin1Char('"') + f + QLatin1Char('"');
    }
    if (!options.CopyHTMLTags && f.contains(QStringLiteral("</")) && options.StripHTML)
        f = options.StripHTML(text);
    if (options.ExcelMultiLine && f.contains(QLatin1Char('\r'))) {
        f.replace(QStringLiteral("\r\n"), QString(QChar(11)));
        f.replace(QLatin1Char('\r'), QChar(11));
        f = QLatin1Char('"') + f + QLatin1Char('"');
    }
    return f;
}

QString BuildTextBlock(int left, int top, int right, int bottom, const std::function<bool(int)> &rowTaken,
                       const std::function<bool(int)> &colTaken, const std::function<QStringView(int, int)> &field,
                       const TCopyOptions &options)
{
    QString out;
    // Room from the first rows' length, so that the block is not copied
    // over and over while it grows.
    qsizetype sample = 0;
    // Example: 32 sampled rows holding 640 characters, separators counted, give 20 per row; for
    // 1000 rows that reserves 20 * 1000 * 11 / 10 + 16 = 22016. The divisor is kept at 1 or more
    // for a block without rows.
    const int sampleRows = std::min(bottom - top + 1, 32);
    for (int r = top; r < top + sampleRows; ++r)
        for (int c = left; c <= right; ++c)
            sample += field(c, r).size() + 1;
    const qsizetype estimate = sample / std::max(1, sampleRows) * (qsizetype(bottom - top) + 1) * 11 / 10 + 16;
    out.reserve(std::min<qsizetype>(estimate, qsizetype(1) << 28));
    // The column filter is asked once per column here rather than once per cell. Without a filter
    // every column stays taken. The size needs right to be no less than left - 1.
    std::vector<char> cols(static_cast<size_t>(right - left + 1), 1);
    if (colTaken)
        for (int c = left; c <= right; ++c)
            cols[c - left] = colTaken(c);
    for (int r = top; r <= bottom; ++r) {
        if (rowTaken && !rowTaken(r))
            continue;
        for (int c = left; c <= right; ++c) {
            if (!cols[c - left])
                continue;
            // The view does not own its characters, so they must stay valid until they are
            // appended below.
            const QStringView text = field(c, r);
            // Plain fields go in as they are: no copy of each cell's text.
            if (text.contains(QLatin1Char('\r')) || (!options.CopyHTMLTags && text.contains(QStringLiteral("</"))))
                out += CopyField(text.toString(), options);
            else
                out += text;
            if (c != right)
                out += QLatin1Char('\t');
        }
        // A block of one row gets no line break, so a single copied cell stays exactly its text.
        // In a taller block each taken row ends with one, the last included.
        if (bottom > top)
            out += QStringLiteral("\r\n");
    }
    return out;
}

QString BuildHtmlTable(int left, int top, int right, int bottom, const std::function<bool(int)> &rowTaken,
                       const std::function<bool(int)> &colTaken, const std::function<QStringView(int, int)> &field)
{
    QString out;
    // The column count is widened before multiplying, so a large block does not overflow int.
    const qsizetype cells = qsizetype(right - left + 1) * (bottom - top + 1);
    out.reserve(std::min<qsizetype>(cells * 20 + 64, qsizetype(1) << 28));
    out += QStringLiteral("<html><body><table border=\"1\">\r\n");
    for (int r = top; r <= bottom; ++r) {
        if (rowTaken && !rowTaken(r))
            continue;
        out += QStringLiteral("<tr>");
        for (int c = left; c <= right; ++c) {
            if (colTaken && !colTaken(c))
                continue;
            out += QStringLiteral("<td>");
            const QStringView text = field(c, r);
            // Runs of plain characters go in whole; only the few special
            // ones are replaced.
            qsizetype run = 0;
            // For "a<b" the special character is at 1: "a" and "&lt;" are written, run becomes 2,
            // and the tail "b" follows after the loop. CR writes nothing, so CR LF gives a single
            // <br>.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char16_t ch = text[i].unicode();
                const char *rep = ch == u'&'    ? "&amp;"
                                  : ch == u'<'  ? "&lt;"
                                  : ch == u'>'  ? "&gt;"
                                  : ch == u'"'  ? "&quot;"
                                  : ch == u'\n' ? "<br>"
                                  : ch == u'\r' ? ""
                                                : nullptr;
                if (!rep)
                    continue;
                out += text.mid(run, i - run);
                out += QLatin1String(rep);
                run = i + 1;
            }
            out += text.mid(run);
            out += QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</table></body></html>\r\n");
    return out;
}

// Walks the text once, with start at the current field's first character. Empty text gives one
// line with one empty field, and a text ending in a line break gives such a line at its end.
std::vector<QStringList> ParseTextBlock(const QString &text)
{
    std::vector<QStringList> lines;
    QStringList line;
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    qsizetype start = 0;
    // The end of the text counts as a separator, so a closing quote may be the very last
    // character.
    auto isSep = [&](qsizetype k) { return k >= n || d[k] == u'\t' || d[k] == u'\r' || d[k] == u'\n'; };
    qsizetype i = 0;
    while (i < n) {
        if (i == start && d[i] == u'"') {
            // A quoted field that spans line feeds (written by a copy).
            qsizetype j = i + 1;
            // A quote closes the field only when a separator follows, so quotes inside the cell's
            // text are passed over.
            while (j < n && !(d[j] == u'"' && isSep(j + 1)))
                ++j;
            if (j < n) {
                QString inner = text.mid(i + 1, j - i - 1);
                // Without a line feed inside, the quotes are ordinary characters and the plain
                // path below keeps them.
                if (inner.contains(u'\n')) {
                    inner.replace(QChar(11), QStringLiteral("\r\n"));
                    line << inner;
                    i = j + 1;
                    if (i < n && d[i] == u'\t')
                        ++i;
                    else if (i < n) {
                        if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
                            ++i;
                        ++i;
                        lines.push_back(std::move(line));
                        // A moved-from list has no specified content, so it is emptied before
                        // reuse.
                        line.clear();
                    } else {
                        lines.push_back(std::move(line));
                        // Returning here keeps the code after the loop from adding an extra empty
                        // field.
                        return lines;
                    }
                    start = i;
                    continue;
                }
            }
        }
        const QChar ch = d[i];
        if (ch == u'\t') {
            line << text.mid(start, i - start);
            start = ++i;
        } else if (ch == u'\r' || ch == u'\n') {
            line << text.mid(start, i - start);
            if (ch == u'\r' && i + 1 < n && d[i + 1] == u'\n')
                ++i;
            start = ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            ++i;
        }
    }
    line << text.mid(start, n - start);
    lines.push_back(std::move(line));
    return lines;
}

void MeasureTabText(const QString &text, int &cols, int &rows)
{
    const std::vector<QStringList> lines = ParseTextBlock(text);
    rows = static_cast<int>(lines.size());
    cols = 0;
    for (const QStringList &l : lines)
        cols = std::max(cols, static_cast<int>(l.size()));
}

std::optional<gridbin::TCellStream> ReadCellsPayload(const QByteArray &bytes)
{
    try {
        gridbin::TCellStream s = gridbin::DecodeCellStream(bytes);
        const gridbin::TGridHeader &h = s.Header;
        // The limits themselves are still accepted; a negative or larger size rejects the whole
        // payload.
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
    // Latin-1 maps each byte to one character, so bytes above 0x7F keep their values.
    return QString::fromLatin1(text);
}

} // namespace gridclip
