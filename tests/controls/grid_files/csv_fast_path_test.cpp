// The delimited text reader's one-scan paths (lines without quotes, records
// without quotes or marks, field counts) against the field-by-field walk
// they shortcut: random texts of the characters that matter must split
// alike. The writer's whole-row path against the
// field codec: a saved file must be the encoded fields of every cell.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/csv/grid_csv.h"

#include <utility>
#include <random>
#include <vector>

using namespace gridfilestest;

namespace {

// The reader with its one-scan shortcuts off: the field-by-field walk.
class TFieldWalk
{
public:
    TFieldWalk() { gridcsv::SetOneScanPaths(false); }
    ~TFieldWalk() { gridcsv::SetOneScanPaths(true); }
    TFieldWalk(const TFieldWalk &) = delete;
    TFieldWalk &operator=(const TFieldWalk &) = delete;
};

QStringList WalkedRecords(const QString &text, QChar delimiter)
{
    const TFieldWalk walk;
    return gridcsv::SplitRecords(text, delimiter);
}

// The fields and the count the walk finds.
std::pair<QStringList, std::size_t> WalkedFields(const QString &record, QChar delimiter, bool javaCSV)
{
    const TFieldWalk walk;
    return {gridcsv::SplitFields(record, delimiter, javaCSV), gridcsv::CountFields(record, delimiter, javaCSV)};
}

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
            const QStringList records = WalkedRecords(text, d);
            if (gridcsv::SplitRecords(text, d) != records) {
                ++mismatches;
                ADD_FAILURE() << "records of " << text.toStdString() << " at " << int(d.unicode());
            }
            for (const QString &record : records) {
                for (bool java : {false, true}) {
                    const auto [fields, count] = WalkedFields(record, d, java);
                    if (count != std::size_t(fields.size()) || gridcsv::SplitFields(record, d, java) != fields ||
                        gridcsv::CountFields(record, d, java) != count) {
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
