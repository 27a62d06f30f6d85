/*
 * Turns the raw bytes printed by mdb-sql and mdb-export into field names, rows of display texts
 * and an error message. Answers of mdb-sql go through one splitter, which cuts the bytes into
 * views and uses the kinds of the fields to settle where a record ends; its callers supply those
 * kinds through a callback. Export output is read line by line and tab by tab, because its values
 * arrive escaped. Records of either tool pass through ValueText, which formats a value by its kind
 * or hands it back as it came. The fields found by ParseDescribe feed the two record parsers.
 */
#include "controls/grid/files/grid_mdb_answer.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace gridmdb {

namespace {

// The first `needle` at or after `from` that ends before `end`; -1 when none.
qsizetype Find(QByteArrayView text, QByteArrayView needle, qsizetype from, qsizetype end)
{
    // Bounds that do not fit the text answer -1 instead of reaching outside it. The text is cut at
    // `end` before the search, so a needle that straddles `end` does not count.
    if (from < 0 || end > text.size() || from > end)
        return -1;
    return text.first(end).indexOf(needle, from);
}

qsizetype FindByte(QByteArrayView text, char c, qsizetype from, qsizetype end)
{
    // An `end` past the text is pulled back here, while Find takes it as no match. An empty range
    // gives -1 before memchr is given a length.
    end = std::min(end, text.size());
    if (from < 0 || from >= end)
        return -1;
    const void *at = std::memchr(text.data() + from, c, size_t(end - from));
    return at ? static_cast<const char *>(at) - text.data() : -1;
}

// Digits of [from, end) as a number; false for anything else or more than
// `maxDigits` digits.
bool Digits(QByteArrayView text, qsizetype from, qsizetype end, int maxDigits, qint64 &value)
{
    // An empty range is no number, so the missing month in "2024--05" fails here. The digit limit
    // also rules out overflow: the longest number a caller allows has 12 digits, far inside a
    // qint64.
    if (from >= end || end - from > maxDigits || end > text.size())
        return false;
    value = 0;
    for (qsizetype i = from; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "hh:mm:ss" at `from`, to the end of the text.
bool TimeOfDay(QByteArrayView text, qsizetype from, TDateTime &time)
{
    qint64 h, n, s;
    // The length is tested first, so that the fixed positions after it exist: a time that starts
    // at 11 needs a text of 19 bytes. Each part has exactly two digits, so "9:05:00" is refused.
    if (text.size() - from != 8 || text[from + 2] != ':' || text[from + 5] != ':' ||
        !Digits(text, from, from + 2, 2, h) || !Digits(text, from + 3, from + 5, 2, n) ||
        !Digits(text, from + 6, from + 8, 2, s))
        return false;
    return TryEncodeTime(int(h), int(n), int(s), 0, time);
}

// The fraction of a TDateTime counts away from zero, also for days before day 0, so the time is
// subtracted from a negative date. Day -2 at 06:00 is -2.25; adding would give -1.75, which reads
// as day -1 at 18:00.
TDateTime Join(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

// mdb-export's "%Y-%m-%d %H:%M:%S".
bool IsoDateTime(QByteArrayView text, TDateTime &value)
{
    // In "2024-03-05 14:30:00" the dashes are at 4 and 7 and the blank at 10, which leaves the
    // time at 11. A search that fails gives -1 and the next one starts again at 0; the test below
    // refuses the text before any of these positions is used.
    const qsizetype dash1 = FindByte(text, '-', 0, text.size());
    const qsizetype dash2 = FindByte(text, '-', dash1 + 1, text.size());
    const qsizetype blank = FindByte(text, ' ', dash2 + 1, text.size());
    qint64 y, m, d;
    TDateTime date, time;
    if (dash1 < 0 || dash2 < 0 || blank < 0 || !Digits(text, 0, dash1, 4, y) ||
        !Digits(text, dash1 + 1, dash2, 2, m) || !Digits(text, dash2 + 1, blank, 2, d) ||
        !TryEncodeDate(int(y), int(m), int(d), date) || !TimeOfDay(text, blank + 1, time))
        return false;
    value = Join(date, time);
    return true;
}

// mdb-sql's "%x %X" in the C locale: "mm/dd/yy hh:mm:ss". The century is not
// printed; the year goes where a two-digit year typed into the program goes.
bool ShortDateTime(QByteArrayView text, TDateTime &value)
{
    if (text.size() != 17 || text[8] != ' ')
        return false;
    // The tool prints month, day and year in this order whatever the region, so the program's own
    // settings must not apply. The order and the separator are set on a local copy.
    TFormatSettings c = TFormatSettings::Invariant();
    c.ShortDateFormat = QStringLiteral("m/d/yy");
    c.DateSeparator = u'/';
    TDateTime date, time;
    if (!TryStrToDate(QString::fromLatin1(text.first(8)), date, c) || !TimeOfDay(text, 9, time))
        return false;
    value = Join(date, time);
    return true;
}

// Other counts as breakable because an unknown type may turn out to be text. Taken for a number,
// it could have a record cut at the wrong line break without any error.
bool Breakable(TFieldKind kind) { return kind == TFieldKind::Text || kind == TFieldKind::Other; }

// mdb-sql's closing line.
bool CountLine(QByteArrayView line, qint64 &count)
{
    if (line == QByteArrayView("No Rows retrieved")) {
        count = 0;
        return true;
    }
    if (line == QByteArrayView("1 Row retrieved")) {
        count = 1;
        return true;
    }
    // In "3 Rows retrieved" the tail takes 15 of the 16 bytes and leaves "3". Digits refuses an
    // empty range, so the tail alone is not a count.
    const QByteArrayView tail(" Rows retrieved");
    return line.endsWith(tail) && Digits(line, 0, line.size() - tail.size(), 12, count);
}

// Names and values are views into the tool's output, so the bytes must outlive this struct. Each
// row has as many entries as Names, and rows read before a fault stay beside the Error.
struct TRawAnswer
{
    std::vector<QByteArrayView> Names;
    std::vector<std::vector<QByteArrayView>> Rows;
    QString Error;
};

// mdb-sql's plain answer split into names and raw values. `kindOf` gives the
// kind of each field from its name.
TRawAnswer SplitSqlAnswer(QByteArrayView out, QByteArrayView delimiter,
                          const std::function<TFieldKind(QByteArrayView)> &kindOf)
{
    // Works from the outside in: first the names, then the closing count, then the body between
    // them. With the count known beforehand, the last record can be taken up to the count line,
    // and a wrong split shows as a mismatch.
    TRawAnswer a;
    if (out.isEmpty() || out[0] != '\n' || delimiter.isEmpty()) {
        a.Error = QStringLiteral("mdb-sql gave no answer");
        return a;
    }
    const qsizetype headerEnd = FindByte(out, '\n', 1, out.size());
    if (headerEnd < 0) {
        a.Error = QStringLiteral("mdb-sql's answer ends inside its field names");
        return a;
    }
    // A delimiter ends each name but the last, which ends at the line break. The loop therefore
    // gives at least one name, possibly an empty one, and kinds[0] below exists.
    for (qsizetype p = 1;;) {
        const qsizetype q = Find(out, delimiter, p, headerEnd);
        a.Names.push_back(out.sliced(p, (q < 0 ? headerEnd : q) - p));
        if (q < 0)
            break;
        p = q + delimiter.size();
    }
    const qsizetype n = qsizetype(a.Names.size());
    std::vector<TFieldKind> kinds;
    for (QByteArrayView name : a.Names)
        kinds.push_back(kindOf(name));

    // The closing count, when the answer got that far.
    qint64 count = -1;
    // The body ends where the count line starts. To find that line, the final line break is left
    // out and the one before it looked up. An answer without records has that break at headerEnd
    // itself, hence the >= in the test.
    qsizetype bodyEnd = out.size();
    if (out.size() > headerEnd + 1 && out.back() == '\n') {
        const qsizetype prev = out.first(out.size() - 1).lastIndexOf('\n');
        if (prev >= headerEnd && CountLine(out.sliced(prev + 1, out.size() - 2 - prev), count))
            bodyEnd = prev + 1;
        else
            count = -1;
    }

    qsizetype pos = headerEnd + 1;
    const auto fail = [&](const QString &why) {
        a.Error = QStringLiteral("mdb-sql's answer could not be read after %1 records: %2").arg(a.Rows.size()).arg(why);
    };
    if (n == 1) {
        // One field: every line is a record, unless a value may hold a line
        // break and the lines do not add up to the count.
        std::vector<QByteArrayView> lines;
        for (qsizetype p = pos; p < bodyEnd;) {
            const qsizetype nl = FindByte(out, '\n', p, bodyEnd);
            if (nl < 0)
                break;
            lines.push_back(out.sliced(p, nl - p));
            p = nl + 1;
        }
        // A line break inside a value shows as a surplus line: two records, one of them broken in
        // two, give 3 lines for a count of 2. Nothing tells which lines belong together, so no row
        // is returned.
        if (count >= 0 && qint64(lines.size()) != count) {
            fail(Breakable(kinds[0]) ? QStringLiteral("a value holds a line break") : QStringLiteral("%1 lines for %2 records").arg(lines.size()).arg(count));
            return a;
        }
        // Without the count a broken value would go unnoticed, so a breakable field gives no rows
        // at all. A field of another kind keeps its complete lines and gets the error below.
        if (count < 0 && Breakable(kinds[0])) {
            fail(QStringLiteral("it ends early"));
            return a;
        }
        for (QByteArrayView line : lines)
            a.Rows.push_back({line});
        if (count < 0)
            fail(QStringLiteral("it ends early"));
        return a;
    }

    // Each pass reads n - 1 fields by the delimiters that follow them. The last field has no
    // delimiter after it, so its end must be worked out, and a row is kept only once that is done.
    while (count < 0 || qint64(a.Rows.size()) < count) {
        if (pos >= bodyEnd)
            break;
        std::vector<QByteArrayView> row(static_cast<size_t>(n));
        bool complete = true;
        for (qsizetype f = 0; f + 1 < n; ++f) {
            const qsizetype q = Find(out, delimiter, pos, bodyEnd);
            if (q < 0) {
                complete = false;
                break;
            }
            row[size_t(f)] = out.sliced(pos, q - pos);
            pos = q + delimiter.size();
        }
        if (!complete)
            break;
        // When this is known to be the last record, everything up to the final line break is its
        // last field, and line breaks inside it need no telling apart.
        if (count >= 0 && qint64(a.Rows.size()) == count - 1) {
            // The last record ends at the line break before the count.
            if (bodyEnd - 1 < pos || out[bodyEnd - 1] != '\n' || Find(out, delimiter, pos, bodyEnd) >= 0) {
                fail(QStringLiteral("its last record has more fields than names"));
                return a;
            }
            row[size_t(n - 1)] = out.sliced(pos, bodyEnd - 1 - pos);
            pos = bodyEnd;
        } else {
            // Between this record's last field and the next record's first
            // lies the line break that ends the record; more than one there
            // is told apart by the kinds of the two fields.
            const qsizetype next = Find(out, delimiter, pos, bodyEnd);
            // A record that is not known to be the last must be followed by another delimiter.
            // When there is none the answer was cut short, and this record may be too, so it is
            // dropped.
            if (next < 0)
                break;
            const QByteArrayView gap = out.sliced(pos, next - pos);
            const qsizetype first = gap.indexOf('\n');
            const qsizetype last = gap.lastIndexOf('\n');
            qsizetype split;
            if (first < 0) {
                fail(QStringLiteral("a record has more fields than names"));
                return a;
            }
            // Take a number followed by a text: the rows (1, "a\nb") and (2, "c") leave the gap
            // "a\nb\n2". The number cannot hold a break, so the last one ends the record, the text
            // is "a\nb" and the next record starts at "2". With a text first and a number last,
            // the first break ends it.
            if (first == last || !Breakable(kinds[0]))
                split = last;
            else if (!Breakable(kinds[size_t(n - 1)]))
                split = first;
            else {
                fail(QStringLiteral("a value holds a line break that cannot be told from the end of a record"));
                return a;
            }
            row[size_t(n - 1)] = gap.first(split);
            pos += split + 1;
        }
        a.Rows.push_back(std::move(row));
    }
    // A count that is not reached, or bytes left over once it is, means that the body was not
    // split as the tool meant it.
    if (count < 0)
        fail(QStringLiteral("it ends early"));
    else if (qint64(a.Rows.size()) != count || pos != bodyEnd)
        fail(QStringLiteral("%1 records announced").arg(count));
    return a;
}

QString Utf8(QByteArrayView b) { return QString::fromUtf8(b.data(), b.size()); }

// Needs one kind for each name, in the same order. Dates are read in the short form, since only
// answers of mdb-sql come this way.
TRecords ToRecords(const TRawAnswer &raw, const std::vector<TFieldKind> &kinds)
{
    TRecords r;
    for (QByteArrayView name : raw.Names)
        r.Names << Utf8(name);
    r.Rows.reserve(raw.Rows.size());
    for (const std::vector<QByteArrayView> &row : raw.Rows) {
        QStringList texts;
        texts.reserve(qsizetype(row.size()));
        for (size_t i = 0; i < row.size(); ++i)
            texts << ValueText(kinds[i], row[i], false);
        r.Rows.push_back(std::move(texts));
    }
    r.Error = raw.Error;
    return r;
}

// mdb-export -e: \t \n \r \\ stand for themselves; any other escape, and
// a carriage return it would have escaped, is a fault.
bool Unescape(QByteArrayView value, QByteArray &into)
{
    into.clear();
    into.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\r')
            return false;
        if (c == '\\') {
            // A backslash that is the last byte of the value has no partner, so the value was cut
            // or was never escaped.
            if (++i >= value.size())
                return false;
            switch (value[i]) {
            case 't': c = '\t'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case '\\': c = '\\'; break;
            default: return false;
            }
        }
        into.append(c);
    }
    return true;
}

} // namespace

TFieldKind KindOfType(const QString &typeName)
{
    static const struct
    {
        const char *Name;
        TFieldKind Kind;
    } kinds[] = {
        {"Boolean", TFieldKind::Boolean},  {"Byte", TFieldKind::Integer},   {"Integer", TFieldKind::Integer},
        {"Long Integer", TFieldKind::Integer}, {"Single", TFieldKind::Float}, {"Double", TFieldKind::Float},
        {"Currency", TFieldKind::Float},   {"Numeric", TFieldKind::Float},  {"DateTime", TFieldKind::DateTime},
        {"Text", TFieldKind::Text},        {"Memo/Hyperlink", TFieldKind::Text},
    };
    // The names are compared exactly, with their case. A type missing from the table becomes
    // Other, whose values are shown as they came.
    for (const auto &k : kinds)
        if (typeName == QLatin1String(k.Name))
            return k.Kind;
    return TFieldKind::Other;
}

QString ValueText(TFieldKind kind, QByteArrayView tool, bool isoDates)
{
    if (tool.isEmpty())
        return QString();
    switch (kind) {
    case TFieldKind::Boolean:
        if (tool == QByteArrayView("1"))
            return QStringLiteral("True");
        if (tool == QByteArrayView("0"))
            return QStringLiteral("False");
        break;
    // from_chars reads a decimal point whatever the region, and FloatToStr writes the user's
    // separator. The whole value must be used up: "1.5x", like an infinity, falls through to the
    // raw text.
    case TFieldKind::Float: {
        double d = 0;
        const auto r = std::from_chars(tool.data(), tool.data() + tool.size(), d);
        if (r.ec == std::errc() && r.ptr == tool.data() + tool.size() && std::isfinite(d))
            return FloatToStr(d);
        break;
    }
    case TFieldKind::DateTime: {
        TDateTime v = 0;
        if (isoDates ? IsoDateTime(tool, v) : ShortDateTime(tool, v)) {
            // A date the formatter refuses must not end the reading of all records, so it too
            // falls through to the raw text.
            try {
                return DateTimeToStr(v);
            } catch (const Exception &) {
            }
        }
        break;
    }
    default:
        break;
    }
    return Utf8(tool);
}

std::vector<TField> ParseDescribe(QByteArrayView out, QByteArrayView delimiter, QString &error)
{
    // Size is the last field and cannot hold a line break. That lets the splitter end a record at
    // the first break after it, even when the next column name holds a break itself.
    const TRawAnswer raw = SplitSqlAnswer(out, delimiter, [](QByteArrayView name) {
        return name == QByteArrayView("Size") ? TFieldKind::Integer : TFieldKind::Text;
    });
    std::vector<TField> fields;
    error = raw.Error;
    // The heading is checked even after a fault, but the splitter's own message is kept when there
    // is one. Past this test each row has three entries, which the indexes below rely on.
    if (raw.Names.size() != 3 || raw.Names[0] != QByteArrayView("Column Name") ||
        raw.Names[1] != QByteArrayView("Type") || raw.Names[2] != QByteArrayView("Size")) {
        if (error.isEmpty())
            error = QStringLiteral("mdb-sql did not describe the table's fields");
        return fields;
    }
    if (!error.isEmpty())
        return fields;   // a table known in part is not known
    for (const std::vector<QByteArrayView> &row : raw.Rows)
        fields.push_back({Utf8(row[0]), KindOfType(Utf8(row[1]))});
    return fields;
}

QString ParsePlanTable(QByteArrayView out)
{
    // The plan lists the query's conditions first (with the constants typed
    // in it), then the scan: the last scan line is the real one.
    QString table;
    for (qsizetype p = 0; p < out.size();) {
        qsizetype nl = FindByte(out, '\n', p, out.size());
        if (nl < 0)
            nl = out.size();
        const QByteArrayView line = out.sliced(p, nl - p);
        if (line.startsWith(QByteArrayView("Table scanning ")))
            table = Utf8(line.sliced(15));
        else if (line.startsWith(QByteArrayView("Index scanning "))) {
            // The last " using " is taken, as a table's name may hold that word too. A match at 14
            // would start with the blank of the prefix and leave no name, so it must lie beyond
            // 15.
            const qsizetype index = line.lastIndexOf(QByteArrayView(" using "));
            if (index > 15)
                table = Utf8(line.sliced(15, index - 15));
        }
        p = nl + 1;
    }
    return table;
}

TRecords ParseExport(QByteArrayView out, const std::vector<TField> &fields)
{
    TRecords r;
    QByteArray header;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            header.append('\t');
        header.append(fields[i].Name.toUtf8());
        r.Names << fields[i].Name;
    }
    header.append('\n');
    // The names are compared as one block with their tabs and line break, so a missing, added or
    // reordered field is noticed before any value is given the wrong kind.
    if (fields.empty() || !out.startsWith(header)) {
        r.Error = out.isEmpty() ? QStringLiteral("mdb-export gave no answer")
                                : QStringLiteral("mdb-export's answer does not begin with the table's field names");
        return r;
    }
    const qsizetype n = qsizetype(fields.size());
    QByteArray value;
    for (qsizetype pos = header.size(); pos < out.size();) {
        const qsizetype nl = FindByte(out, '\n', pos, out.size());
        if (nl < 0) {
            r.Error = QStringLiteral("mdb-export's answer ends inside record %1").arg(r.Rows.size() + 1);
            return r;
        }
        QStringList row;
        row.reserve(n);
        for (qsizetype p = pos;;) {
            qsizetype tab = FindByte(out, '\t', p, nl);
            if (tab < 0)
                tab = nl;
            // A row that is already full when another value comes has too many fields. Clearing it
            // makes the size test after the loop catch this, a bad escape and a row that is too
            // short alike.
            if (row.size() == n || !Unescape(out.sliced(p, tab - p), value)) {
                row.clear();
                break;
            }
            row << ValueText(fields[size_t(row.size())].Kind, value, true);
            if (tab == nl)
                break;
            p = tab + 1;
        }
        if (row.size() != n) {
            r.Error = QStringLiteral("mdb-export's record %1 could not be read").arg(r.Rows.size() + 1);
            return r;
        }
        r.Rows.push_back(std::move(row));
        pos = nl + 1;
    }
    return r;
}

TRecords ParseQueryAnswer(QByteArrayView out, QByteArrayView delimiter, const std::vector<TField> &tableFields)
{
    // The splitter asks once for each name, in order, so this list lines up with raw.Names as
    // ToRecords needs. When the splitter fails before the names, both stay empty.
    std::vector<TFieldKind> kinds;
    const TRawAnswer raw = SplitSqlAnswer(out, delimiter, [&](QByteArrayView name) {
        const QString text = Utf8(name);
        TFieldKind kind = TFieldKind::Other;
        for (const TField &f : tableFields)
            if (f.Name.compare(text, Qt::CaseInsensitive) == 0) {
                kind = f.Kind;
                break;
            }
        kinds.push_back(kind);
        return kind;
    });
    return ToRecords(raw, kinds);
}

} // namespace gridmdb
