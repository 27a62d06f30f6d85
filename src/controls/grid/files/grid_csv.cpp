#include "controls/grid/files/grid_csv.h"

#include "controls/grid/files/grid_char_scan.h"
#include "controls/grid/files/grid_text_codes.h"

#include <algorithm>

namespace gridcsv {

namespace {

const QChar Quote = QLatin1Char('"');
const QChar VTab = QChar(11);

// Whether the reader takes its one-scan shortcuts (see SetOneScanPaths).
bool CsvOneScanPaths = true;

bool HasLineBreak(const QString &s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

// Every CR LF, lone CR or lone LF becomes one character 11.
QString BreaksToVTab(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\r')) {
            out += VTab;
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += VTab;
        } else {
            out += c;
        }
    }
    return out;
}

// Inside quotes a line break is the field's own, as other programs read it;
// only the CR of each CR LF pair goes. A lone CR stays, except in a run of
// CRs that a CR LF ends: left as CRs, the last of them would pair with the LF
// and two line breaks would read back as one, so each becomes an LF.
QString QuotedBreaks(const QString &s)
{
    if (!s.contains(QLatin1Char('\r')))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] != QLatin1Char('\r')) {
            out += s[i++];
            continue;
        }
        qsizetype end = i;
        while (end < s.size() && s[end] == QLatin1Char('\r'))
            ++end;
        const bool pairEnds = end < s.size() && s[end] == QLatin1Char('\n');
        out += QString(end - i, pairEnds ? QLatin1Char('\n') : QLatin1Char('\r'));
        i = pairEnds ? end + 1 : end;
    }
    return out;
}

QString FinishField(QString field, bool javaCSV)
{
    if (javaCSV)
        return gridtext::TildeToLines(field);
    gridtext::VTabToCRLF(field);
    return field;
}

// Leading blanks removed as long as at least two characters remain.
qsizetype SkipBlanks(QStringView s, qsizetype from, qsizetype end)
{
    while (from < end && end - from > 2 && s[from] == QLatin1Char(' '))
        ++from;
    return from;
}

// Position of the closing quote of a quoted field whose text starts at
// `from`: the last quote of the first run of odd length followed by another
// character, or a quote ending the range; -1 when none.
qsizetype ClosingQuote(QStringView s, qsizetype from, qsizetype end)
{
    qsizetype run = 0;
    for (qsizetype i = from; i < end; ++i) {
        if (s[i] == Quote) {
            ++run;
            if (i == end - 1)
                return i;
        } else {
            if (run % 2 == 1)
                return i - 1;
            run = 0;
        }
    }
    return -1;
}


} // namespace

QString EncodeField(const QString &text, const TCSVWriteOptions &o)
{
    const QChar d = o.Delimiter;
    QString s = gridtext::DoubleQuotes(text);
    bool quoted = false;
    if (o.AlwaysQuotes || (!s.contains(d) && s.contains(Quote))) {
        s = Quote + s + Quote;
        quoted = true;
    }
    if (s.isEmpty()) {
        if (o.JavaCSV)
            return QStringLiteral("^");
        return o.QuoteEmptyCells ? QStringLiteral("\"\"") : s;
    }
    if (s.contains(d) || HasLineBreak(s)) {
        if (o.JavaCSV)
            s = BreaksToVTab(s).replace(VTab, QLatin1Char('~'));
        else if (quoted)
            s = QuotedBreaks(s);
        else
            s = Quote + BreaksToVTab(s) + Quote;
    }
    return s;
}

void AppendField(QString &out, QStringView text, const TCSVWriteOptions &o)
{
    // Most fields need no quoting at all: they go out as they are.
    if (!o.AlwaysQuotes && !text.isEmpty()) {
        const char16_t d = o.Delimiter.unicode();
        const bool plain = std::none_of(text.cbegin(), text.cend(), [d](QChar ch) {
            const char16_t u = ch.unicode();
            return u == u'"' || u == u'\r' || u == u'\n' || u == d;
        });
        if (plain) {
            out += text;
            return;
        }
    }
    out += EncodeField(text.toString(), o);
}

namespace {

// A line as the delimiter detection counts it: the "|" that heads the
// grid's own wide form ("|\" at a field's start: the line's start, after a
// quote or after another candidate) is the cell's text, not a separator.
// Counted, every wide field would add one, and two lines of wide fields
// only would be read as split at them (the cells broken in two).
QString WithoutWideHeads(const QString &line)
{
    static const QString Before = QStringLiteral(",;#\t@*-+&\"");
    QString out = line;
    for (qsizetype i = 0; i + 1 < line.size(); ++i)
        if (line[i] == QLatin1Char('|') && line[i + 1] == QLatin1Char('\\') && (i == 0 || Before.contains(line[i - 1])))
            out[i] = QLatin1Char(' ');
    return out;
}

} // namespace

QChar DetectDelimiter(const QString &firstLine, const QString &secondLine)
{
    static const QString Candidates = QStringLiteral(",;#\t|@*-+&");
    const QString line1 = WithoutWideHeads(firstLine), line2 = WithoutWideHeads(secondLine);
    int best = 0;
    QChar found(0);
    for (QChar c : Candidates) {
        const int n1 = gridtext::CountSingleChars(c, line1);
        const int n2 = gridtext::CountSingleChars(c, line2);
        if (n1 == n2 && n1 > best) {
            best = n1;
            found = c;
        }
    }
    if (!found.isNull())
        return found;
    for (QChar c : Candidates) {
        const int n1 = gridtext::CountChar(c, line1);
        const int n2 = gridtext::CountChar(c, line2);
        if (n1 == n2 && n1 > best) {
            best = n1;
            found = c;
        }
    }
    if (!found.isNull())
        return found;
    for (QChar c : Candidates) {
        const int n1 = gridtext::CountChar(c, line1);
        const int n2 = gridtext::CountChar(c, line2);
        if (n1 > best || n2 > best) {
            best = std::max(n1, n2);
            found = c;
        }
    }
    return found;
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

void SplitRecordViews(const QString &text, QChar delimiter, std::vector<QStringView> &records,
                      std::deque<QString> &made)
{
    const qsizetype n = text.size();
    const auto isBreak = [&](qsizetype at) { return text[at] == QLatin1Char('\r') || text[at] == QLatin1Char('\n'); };
    const auto lineEnd = [&](qsizetype at) {
        return text[at] == QLatin1Char('\r') && at + 1 < n && text[at + 1] == QLatin1Char('\n') ? at + 2 : at + 1;
    };
    // A record is a piece of the text unless a quoted field carries a line
    // break: then it is made up in `current`.
    QString current;
    bool building = false;
    qsizetype segment = 0;
    const auto finish = [&](qsizetype end) {
        if (!building) {
            records.push_back(QStringView(text).mid(segment, end - segment));
            return;
        }
        current += QStringView(text).mid(segment, end - segment);
        made.push_back(std::move(current));
        records.push_back(made.back());
        current = QString();
        building = false;
    };
    bool fieldStart = true;
    qsizetype i = 0;
    const auto *chars = reinterpret_cast<const char16_t *>(text.utf16());
    // With a blank or a quote as the delimiter, where a field starts depends
    // on more than the characters before a quote: those lines are walked.
    const bool jumpToQuotes = delimiter != QLatin1Char(' ') && delimiter != Quote;
    while (i < n) {
        // A line without a quote is a record as it stands: one scan finds
        // its end. Between quoted fields too, one scan finds the next quote
        // or the line's end; only a quote that opens a field is walked
        // below. (A record that a quoted line break spans is walked whole.)
        if (CsvOneScanPaths && !building && (i == segment || jumpToQuotes)) {
            const qsizetype e = gridscan::FindFirstOf(chars, i, n, u'\r', u'\n', u'"');
            if (e == n) {
                i = n;
                break;
            }
            if (chars[e] != u'"') {
                finish(e);
                i = segment = lineEnd(e);
                fieldStart = true;
                continue;
            }
            if (jumpToQuotes) {
                // The quote opens a field when only blanks stand between it
                // and the record's start or a delimiter.
                qsizetype k = e;
                while (k > segment && chars[k - 1] == u' ')
                    --k;
                fieldStart = k == segment || (!delimiter.isNull() && chars[k - 1] == delimiter.unicode());
                i = fieldStart ? e : e + 1;
                if (!fieldStart)
                    continue;
            }
        }
        const QChar c = text[i];
        if (isBreak(i)) {
            finish(i);
            i = segment = lineEnd(i);
            fieldStart = true;
            continue;
        }
        if (fieldStart && c == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        if (fieldStart && c == Quote) {
            qsizetype j = i + 1;
            bool crossed = false;
            while (j < n) {
                j = gridscan::FindFirstOf(chars, j, n, u'"', u'\r', u'\n');
                if (j == n)
                    break;
                if (chars[j] == u'"') {
                    if (j + 1 < n && chars[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                crossed = true;
                ++j;
            }
            fieldStart = false;
            // A quote that never closes, or closes with text glued to it,
            // opens nothing beyond this line.
            const bool properClose =
                j < n && (j + 1 == n || isBreak(j + 1) || (!delimiter.isNull() && text[j + 1] == delimiter));
            if (j >= n || (crossed && !properClose)) {
                ++i;
                continue;
            }
            if (crossed) {
                building = true;
                current += QStringView(text).mid(segment, i - segment);
                for (qsizetype k = i; k <= j;) {
                    if (isBreak(k)) {
                        current += QStringLiteral("\r\n");
                        k = lineEnd(k);
                    } else {
                        current += text[k++];
                    }
                }
                segment = j + 1;
            }
            i = j + 1;
            continue;
        }
        fieldStart = !delimiter.isNull() && c == delimiter;
        ++i;
        // Inside a field only a line break or the delimiter matters.
        if (!fieldStart) {
            const char16_t d = delimiter.unicode();
            const QChar *t = text.constData();
            while (i < n && t[i] != QLatin1Char('\r') && t[i] != QLatin1Char('\n') && (t[i].unicode() != d || d == 0))
                ++i;
        }
    }
    if (segment < n || building)
        finish(n);
}

QStringList SplitRecords(const QString &text, QChar delimiter)
{
    std::vector<QStringView> views;
    std::deque<QString> made;
    SplitRecordViews(text, delimiter, views, made);
    QStringList records;
    records.reserve(qsizetype(views.size()));
    for (QStringView v : views)
        records << v.toString();
    return records;
}

namespace {

// Where ch first stands in s from `from` on, or -1: a plain loop, as fields
// are short.
qsizetype Find(QStringView s, QChar ch, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i)
        if (s[i] == ch)
            return i;
    return -1;
}

bool Holds(QStringView s, QChar ch) { return Find(s, ch, 0) >= 0; }

} // namespace

namespace {

// The fields of a record the general way (quotes, blanks before a field):
// put(from, to, quoted) for each, in order.
template <class Put>
void WalkFields(QStringView s, QChar d, Put &&put)
{
    const qsizetype end = s.size();
    qsizetype pos = 0;
    while (!d.isNull()) {
        const qsizetype sep = Find(s, d, pos);
        if (sep < 0)
            break;
        qsizetype from = SkipBlanks(s, pos, end);
        if (from < end && s[from] == Quote) {
            ++from;
            const qsizetype close = ClosingQuote(s, from, end);
            if (close < 0) {
                // No closing quote: the rest of the record is the field.
                put(from, end, true);
                return;
            }
            put(from, close, true);
            const qsizetype next = Find(s, d, close + 1);
            if (next < 0)
                return;
            pos = next + 1;
        } else {
            put(from, sep, false);
            pos = sep + 1;
        }
    }
    if (pos < end) {
        qsizetype from = SkipBlanks(s, pos, end);
        qsizetype to = end;
        if (from < end && s[from] == Quote) {
            ++from;
            if (to > from && s[to - 1] == Quote)
                --to;
            put(from, to, true);
        } else {
            put(from, end, false);
        }
    }
}

} // namespace

void SplitFieldViews(QStringView s, QChar d, bool javaCSV, std::vector<QStringView> &fields, std::deque<QString> &made)
{
    // A field is a piece of the record unless it has doubled quotes to
    // undo or line-break marks to turn into line breaks: a record without
    // quotes and marks (most records) has only pieces, found in one scan.
    const char16_t mark = javaCSV ? u'~' : u'\x0B';
    const bool clean = CsvOneScanPaths &&
                       gridscan::FindFirstOf(reinterpret_cast<const char16_t *>(s.utf16()), 0, s.size(), u'"', mark,
                                             javaCSV ? u'^' : mark) == s.size();
    const auto put = [&](qsizetype from, qsizetype to, bool quoted) {
        const QStringView piece = s.mid(from, to - from);
        if (clean) {
            fields.push_back(piece);
            return;
        }
        const bool marks = javaCSV ? Holds(piece, QLatin1Char('~')) || piece == QLatin1String("^") : Holds(piece, VTab);
        const bool doubled = quoted && Holds(piece, Quote);
        if (!marks && !doubled) {
            fields.push_back(piece);
            return;
        }
        QString field = doubled ? gridtext::UndoubleChar(Quote, piece.toString()) : piece.toString();
        if (marks)
            field = FinishField(std::move(field), javaCSV);
        made.push_back(std::move(field));
        fields.push_back(made.back());
    };
    const qsizetype end = s.size();
    if (clean && !d.isNull() && d != QLatin1Char(' ')) {
        qsizetype pos = 0;
        // Only delimiters and leading blanks matter; a blank delimiter
        // takes the walk below (blanks before a field are skipped there).
        gridscan::ForEach(reinterpret_cast<const char16_t *>(s.utf16()), end, d.unicode(), [&](qsizetype sep) {
            const qsizetype from = SkipBlanks(s, pos, end);
            fields.push_back(s.mid(from, sep - from));
            pos = sep + 1;
        });
        if (pos < end) {
            const qsizetype from = SkipBlanks(s, pos, end);
            fields.push_back(s.mid(from, end - from));
        }
        return;
    }
    WalkFields(s, d, put);
}


std::size_t CountFields(QStringView s, QChar d, bool javaCSV)
{
    const auto *chars = reinterpret_cast<const char16_t *>(s.utf16());
    const qsizetype end = s.size();
    if (CsvOneScanPaths && d != QLatin1Char(' ') && gridscan::FindFirstOf(chars, 0, end, u'"', u'"', u'"') == end) {
        // Without quotes a field ends at each delimiter, and a rest after
        // the last one is one more (marks change texts, not fields).
        if (d.isNull())
            return end > 0 ? 1 : 0;
        const std::size_t delimiters = std::size_t(gridscan::Count(chars, end, d.unicode()));
        return delimiters + (end > 0 && s[end - 1] != d ? 1 : 0);
    }
    if (CsvOneScanPaths) {
        // Quoted fields are counted where they stand: none of them is made
        // (their quotes undone) only to be counted.
        std::size_t count = 0;
        WalkFields(s, d, [&count](qsizetype, qsizetype, bool) { ++count; });
        return count;
    }
    std::vector<QStringView> fields;
    std::deque<QString> made;
    SplitFieldViews(s, d, javaCSV, fields, made);
    return fields.size();
}

void SetOneScanPaths(bool on) { CsvOneScanPaths = on; }

QStringList SplitFields(const QString &s, QChar d, bool javaCSV)
{
    std::vector<QStringView> views;
    std::deque<QString> made;
    SplitFieldViews(s, d, javaCSV, views, made);
    QStringList fields;
    fields.reserve(qsizetype(views.size()));
    for (QStringView v : views)
        fields << v.toString();
    return fields;
}

} // namespace gridcsv
