// The delimited text reader's one-scan paths (lines without quotes, records
// without quotes or marks, field counts) against the field-by-field walk
// they shortcut, kept here as the reference: random texts of the characters
// that matter must split alike. The writer's whole-row path against the
// field codec: a saved file must be the encoded fields of every cell.

#include "grid_files_fixture.h"

#include "controls/grid/grid_csv.h"
#include "controls/grid/grid_text_codes.h"

#include <deque>
#include <random>
#include <vector>

using namespace gridfilestest;

namespace {

namespace csvreference {

const QChar Quote = QLatin1Char('"');
const QChar VTab = QChar(11);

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

void RefRecordViews(const QString &text, QChar delimiter, std::vector<QStringView> &records,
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
    while (i < n) {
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
                if (text[j] == Quote) {
                    if (j + 1 < n && text[j + 1] == Quote) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                crossed = crossed || isBreak(j);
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

void RefFieldViews(QStringView s, QChar d, bool javaCSV, std::vector<QStringView> &fields, std::deque<QString> &made)
{
    // A field is a piece of the record unless it has doubled quotes to
    // undo or line-break marks to turn into line breaks.
    const auto put = [&](qsizetype from, qsizetype to, bool quoted) {
        const QStringView piece = s.mid(from, to - from);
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
        if (s[from] == Quote) {
            ++from;
            if (to > from && s[to - 1] == Quote)
                --to;
            put(from, to, true);
        } else {
            put(from, end, false);
        }
    }
}


QStringList Records(const QString &text, QChar delimiter)
{
    std::vector<QStringView> views;
    std::deque<QString> made;
    RefRecordViews(text, delimiter, views, made);
    QStringList out;
    for (QStringView v : views)
        out << v.toString();
    return out;
}

QStringList Fields(const QString &record, QChar delimiter, bool javaCSV)
{
    std::vector<QStringView> views;
    std::deque<QString> made;
    RefFieldViews(record, delimiter, javaCSV, views, made);
    QStringList out;
    for (QStringView v : views)
        out << v.toString();
    return out;
}

} // namespace csvreference

// Random texts of the characters the splitters look at, with runs of plain
// text long enough for the eight-at-a-time scans and their tails.
QString RandomCsvText(std::mt19937 &rng, int pieces)
{
    static const QString parts[] = {
        QStringLiteral("a"),  QStringLiteral("bc"), QStringLiteral(" "),  QStringLiteral("  "),
        QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral(","), QStringLiteral(";"),
        QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QString(QChar(11)),   QStringLiteral("~"),  QStringLiteral("^"),  QStringLiteral("\u00e9"),
        QStringLiteral("plain text of some length"), QStringLiteral("x,y,z,w,v,u,t,s,r"),
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(parts)) - 1);
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += parts[pick(rng)];
    return text;
}

TEST(GridCsvFastPath, ReaderSplitsAsTheFieldWalk)
{
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> length(0, 40);
    const QChar delimiters[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char(' '),
                                QLatin1Char('\t'), QLatin1Char('"'), QChar(0)};
    int mismatches = 0;
    for (int round = 0; round < 2000 && mismatches < 5; ++round) {
        const QString text = RandomCsvText(rng, length(rng));
        for (QChar d : delimiters) {
            const QStringList records = csvreference::Records(text, d);
            if (gridcsv::SplitRecords(text, d) != records) {
                ++mismatches;
                ADD_FAILURE() << "records of " << text.toStdString() << " at " << int(d.unicode());
            }
            for (const QString &record : records) {
                for (bool java : {false, true}) {
                    const QStringList fields = csvreference::Fields(record, d, java);
                    if (gridcsv::SplitFields(record, d, java) != fields ||
                        gridcsv::CountFields(record, d, java) != std::size_t(fields.size())) {
                        ++mismatches;
                        ADD_FAILURE() << "fields of " << record.toStdString() << " at " << int(d.unicode())
                                      << " java " << java;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

using CsvFastPath = GridFiles;

// Every option of the writer over rows that take the whole-row path (plain
// ASCII), the cell-by-cell one (quotes, delimiters, line breaks, empty and
// missing cells, other characters) or a mix: the file is the BOM and each
// cell's encoded field, joined by the delimiter, a CR LF after each row.
TEST_F(CsvFastPath, WriterRowsAreTheEncodedFields)
{
    std::mt19937 rng(815);
    static const QString kinds[] = {
        QStringLiteral("plain"),    QStringLiteral("12345.25"),  QStringLiteral("a longer plain text, with delimiter"),
        QString(),                  QStringLiteral("say \"hi\""), QStringLiteral("a;b"),
        QStringLiteral("tab\there"), QStringLiteral("l1\r\nl2"),   QStringLiteral("cr\ronly"),
        QStringLiteral("lf\nonly"),  QStringLiteral("  lead"),    QStringLiteral("~^"),
        QStringLiteral("\u00e9t\u00e9"), QStringLiteral("0123456789abcdefghij"),
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(kinds)) - 1);
    constexpr int Rows = 400, Cols = 7;
    QList<QStringList> rows;
    for (int r = 0; r < Rows; ++r) {
        QStringList row;
        // Most rows plain, some with one awkward cell, some cut short.
        const int filled = r % 13 == 0 ? r % Cols : Cols;
        for (int c = 0; c < filled; ++c)
            row << (r % 3 == 0 ? kinds[pick(rng)] : kinds[(r + c) % 2 ? 1 : 13]);
        rows << row;
    }
    for (bool fixedCol : {false, true}) {
        for (QChar d : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
            for (int flags = 0; flags < 8; ++flags) {
                gridcsv::TCSVWriteOptions o;
                o.Delimiter = d;
                o.AlwaysQuotes = flags & 1;
                o.QuoteEmptyCells = flags & 2;
                o.JavaCSV = flags & 4;
                Fill(*Grid, rows);
                Grid->SetColCount(Cols);
                Grid->SetFixedCols(fixedCol ? 1 : 0);
                Grid->SetSaveFixedCells(!fixedCol);
                Grid->SetDelimiter(d);
                Grid->SetAlwaysQuotes(o.AlwaysQuotes);
                Grid->SetQuoteEmptyCells(o.QuoteEmptyCells);
                Grid->SetJavaCSV(o.JavaCSV);
                Grid->SaveToCSV(Path("w.csv"), true);
                QString expected;
                for (int r = 0; r < Rows; ++r) {
                    for (int c = fixedCol ? 1 : 0; c < Cols; ++c) {
                        expected += gridcsv::EncodeField(Grid->Cells(c, r), o);
                        expected += c + 1 < Cols ? QString(d) : QStringLiteral("\r\n");
                    }
                }
                EXPECT_TRUE(ReadBytes(Path("w.csv")) == "\xEF\xBB\xBF" + expected.toUtf8())
                    << "delimiter " << int(d.unicode()) << " options " << flags << " fixed " << fixedCol;
            }
        }
    }
}

} // namespace
