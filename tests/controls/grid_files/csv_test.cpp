// Delimited text: the written fields, separator detection, round trips of
// awkward cells, files exchanged with Python's csv module in both
// directions, and malformed files.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_csv.h"

#include "platform/rtl/streams.h"

#include <QDir>
#include <QFileInfo>

using namespace gridfilestest;

namespace {

using Csv = GridFiles;

const QString VT = QString(QChar(11));

TEST(GridCsvCodec, WrittenFields)
{
    struct Case
    {
        QString Text;
        bool Always, Java;
        QString Field;
    };
    const Case cases[] = {
        {"plain", false, false, "plain"},
        {"", false, false, "\"\""},
        {"x\"y", false, false, "\"x\"\"y\""},
        {"a,b", false, false, "\"a,b\""},
        {"a,\"b", false, false, "\"a,\"\"b\""},
        {"a,b\r\nc", false, false, "\"a,b" + VT + "c\""},
        {"a\r\nb", false, false, "\"a" + VT + "b\""},
        {"a\nb", false, false, "\"a" + VT + "b\""},
        // A field quoted for its quote keeps its line break, less the CR.
        {"q\"\r\nz", false, false, "\"q\"\"\nz\""},
        {"plain", true, false, "\"plain\""},
        {"a\r\nb", true, false, "\"a\nb\""},
        {"a,b\r\nc\r\n", true, false, "\"a,b\nc\n\""},
        {"a\nb", true, false, "\"a\nb\""},
        {"cr\ronly", true, false, "\"cr\ronly\""},
        {"", true, false, "\"\""},
        {"", false, true, "^"},
        {"a\r\nb", false, true, "a~b"},
        {"a;b", false, false, "a;b"},
        {"cr\ronly", false, false, "\"cr" + VT + "only\""},
        // CRs that a CR LF ends become line feeds of their own: left as
        // they were, the last would pair with the LF into one line break.
        {"\r\r\n", true, false, "\"\n\n\""},
        {"a\r\r\r\nb\r", true, false, "\"a\n\n\nb\r\""},
        {"q\"\r\r\nz", false, false, "\"q\"\"\n\nz\""},
    };
    for (const Case &c : cases) {
        gridcsv::TCSVWriteOptions o;
        o.AlwaysQuotes = c.Always;
        o.JavaCSV = c.Java;
        EXPECT_EQ(gridcsv::EncodeField(c.Text, o), c.Field) << c.Text.toStdString();
        // Appended after a row's earlier fields, the same field.
        QString row = QStringLiteral("x,");
        gridcsv::AppendField(row, c.Text, o);
        EXPECT_EQ(row, "x," + c.Field) << c.Text.toStdString();
    }
    gridcsv::TCSVWriteOptions noQuotes;
    noQuotes.QuoteEmptyCells = false;
    EXPECT_EQ(gridcsv::EncodeField(QString(), noQuotes), QString());
}

TEST(GridCsvCodec, DelimiterDetection)
{
    struct Case
    {
        const char *L1, *L2;
        char Expected;
    };
    const Case cases[] = {
        {"a;b;c", "1;2;3", ';'},  {"a,b;c", "1,2", ','}, {"a|b|c", "", '|'},   {"a\tb", "1\t2", '\t'},
        {"a,,b", "c,,d", ','},    {"abc", "def", 0},     {"a;b", "1;2;3;4", ';'},
        // The "|" heading a wide form's encoding at a field's start is the
        // field's text; elsewhere it counts.
        {"|\\NA,|\\NA", "|\\NA,|\\NA", ','}, {"|\\NA", "|\\NA", 0}, {"\"|\\NA\";|\\NA", "|\\NA;x", ';'},
        {"a|\\srv|b", "c|\\srv|d", '|'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridcsv::DetectDelimiter(QString::fromLatin1(c.L1), QString::fromLatin1(c.L2)),
                  QChar(c.Expected))
            << c.L1;
}

TEST(GridCsvCodec, FieldSplitting)
{
    struct Case
    {
        QString Record;
        QStringList Fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"\"x\"\"y\",z", {"x\"y", "z"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"  a,  \"q\"", {"a", "q"}},
        {"a,b,", {"a", "b"}},
        {"\"l1" + VT + "l2\",x", {"l1\r\nl2", "x"}},
        {"\"open,x", {"open,x"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridcsv::SplitFields(c.Record, QLatin1Char(','), false), c.Fields) << c.Record.toStdString();
    EXPECT_EQ(gridcsv::SplitFields(QStringLiteral("a~b,^"), QLatin1Char(','), true),
              (QStringList{"a\r\nb", ""}));
    EXPECT_EQ(gridcsv::SplitFields(QStringLiteral("one line"), QChar(0), false), QStringList{"one line"});
}

TEST(GridCsvCodec, RecordsKeepQuotedLineBreaks)
{
    const QString text = QStringLiteral("a,\"b\r\nc\"\r\nd,e\rf,\"g\nh\"\n\"never closed\nz");
    EXPECT_EQ(gridcsv::SplitRecords(text, QLatin1Char(',')),
              (QStringList{"a,\"b\r\nc\"", "d,e", "f,\"g\r\nh\"", "\"never closed", "z"}));
}

// Records with quoted fields are split in one scan between their quotes;
// the walk character by character is the reference. Generated records mix
// quotes that open fields, quotes inside fields, doubled and unclosed
// quotes, blanks before quotes and quoted line breaks, for every kind of
// delimiter.
TEST(GridCsvCodec, QuotedRecordsSplitAsTheWalkSplitsThem)
{
    const QStringList pieces{"a", " b", "\"q\"", "\"q,\"\"x\"\"\"", "x\"y", "\"open", "  \"sp\"", "\"a\"b",
                             "\"l1\r\nl2\"", "", "\"\"", "\"\"\"", "say \"hi\"", "\"t\"  ", "\"x\nq"};
    const QStringList breaks{"\r\n", "\n", "\r"};
    std::uint32_t seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (const QChar d : {QChar(u','), QChar(u';'), QChar(u'\t'), QChar(u' '), QChar(u'"'), QChar()}) {
        QString text;
        for (int r = 0; r < 400; ++r) {
            const int fields = 1 + next(6);
            for (int f = 0; f < fields; ++f) {
                if (f > 0 && !d.isNull())
                    text += d;
                text += pieces[next(int(pieces.size()))];
            }
            text += breaks[next(int(breaks.size()))];
        }
        QList<QStringList> split[2];
        std::vector<std::size_t> counts[2];
        for (const bool oneScan : {false, true}) {
            gridcsv::SetOneScanPaths(oneScan);
            for (const QString &record : gridcsv::SplitRecords(text, d)) {
                split[oneScan] << gridcsv::SplitFields(record, d, false);
                counts[oneScan].push_back(gridcsv::CountFields(record, d, false));
            }
        }
        gridcsv::SetOneScanPaths(true);
        const std::string name = d.isNull() ? std::string("none") : QString(d).toStdString();
        ASSERT_EQ(split[1].size(), split[0].size()) << "delimiter " << name;
        for (qsizetype i = 0; i < split[0].size(); ++i) {
            EXPECT_EQ(split[1][i], split[0][i]) << "delimiter " << name << " record " << i;
            EXPECT_EQ(counts[1][size_t(i)], counts[0][size_t(i)]) << "delimiter " << name << " record " << i;
            EXPECT_EQ(counts[0][size_t(i)], size_t(split[0][i].size())) << "delimiter " << name << " record " << i;
        }
    }
}

// Blanks before a field are dropped only while more than two characters of
// the record remain: the blank before a single last character stays, so
// "x, a" loads as "x" and " a". The same with and without quotes elsewhere
// in the record, and whether a record is split in one scan or walked.
TEST_F(Csv, BlanksBeforeTheLastFieldKeepTwoCharacters)
{
    struct Case
    {
        QString Record;
        QStringList Fields;
    };
    const Case cases[] = {
        {"x, a", {"x", " a"}},
        {"x,  a", {"x", " a"}},
        {"x,   a", {"x", " a"}},
        {"x, ab", {"x", "ab"}},
        {"x,  ab", {"x", "ab"}},
        {"x,a", {"x", "a"}},
        {"\"q\", a", {"q", " a"}},
        {"\"q\", ab", {"q", "ab"}},
        {"x, a,y", {"x", "a", "y"}}, // not the last field: the record's rest counts
    };
    for (const bool oneScan : {true, false}) {
        gridcsv::SetOneScanPaths(oneScan);
        for (const Case &c : cases) {
            EXPECT_EQ(gridcsv::SplitFields(c.Record, QLatin1Char(','), false), c.Fields)
                << c.Record.toStdString() << " one scan " << oneScan;
            WriteBytes(Path("b.csv"), c.Record.toUtf8() + "\r\nend\r\n");
            TLoomStringGrid *t = NewEmptyGrid();
            t->SetDelimiter(QLatin1Char(','));
            t->LoadFromCSV(Path("b.csv"));
            QStringList row;
            for (int col = 0; col < c.Fields.size(); ++col)
                row << t->Cells(col, 0);
            EXPECT_EQ(row, c.Fields) << c.Record.toStdString() << " one scan " << oneScan;
            EXPECT_EQ(t->Cells(0, 1), QStringLiteral("end"));
        }
    }
    gridcsv::SetOneScanPaths(true);
}

TEST_F(Csv, RoundTripOfAwkwardCells)
{
    const QList<QStringList> rows{{"x\"y", "a,b", "a\r\nb", ""},
                                  {"  lead", "tail  ", "é€日本", "q\"\r\nz"},
                                  {"1", "2.5", "-3", "a;b"}};
    for (bool unicode : {true, false}) {
        for (bool always : {false, true}) {
            Fill(*Grid, rows);
            Grid->SetAlwaysQuotes(always);
            Grid->SaveToCSV(Path("r.csv"), unicode);
            TLoomStringGrid *t = NewEmptyGrid();
            t->LoadFromCSV(Path("r.csv"));
            QList<QStringList> expected = rows;
            if (!unicode)
                expected[1][2] = QStringLiteral("é€??");
            if (!always) // leading blanks of an unquoted field are dropped on reading
                expected[1][0] = QStringLiteral("lead");
            EXPECT_EQ(CellsOf(*t), expected) << unicode << always;
        }
    }
}

TEST_F(Csv, JavaStyleAndOptions)
{
    Fill(*Grid, {{"", "a\r\nb"}});
    Grid->SetJavaCSV(true);
    Grid->SaveToCSV(Path("j.csv"), false);
    EXPECT_EQ(ReadBytes(Path("j.csv")), QByteArray("^,a~b\r\n"));
    TLoomStringGrid *t = NewEmptyGrid();
    t->SetJavaCSV(true);
    t->SetCells(0, 0, QStringLiteral("old"));
    t->LoadFromCSV(Path("j.csv"));
    EXPECT_EQ(t->Cells(0, 0), QString());
    EXPECT_EQ(t->Cells(1, 0), QStringLiteral("a\r\nb"));

    Fill(*Grid, {{"a", "b"}});
    Grid->SetJavaCSV(false);
    Grid->SetDelimiter(QLatin1Char(';'));
    Grid->SaveToCSV(Path("s.csv"), true);
    EXPECT_EQ(ReadBytes(Path("s.csv")), QByteArray("\xEF\xBB\xBF" "a;b\r\n"));
    Grid->AppendToCSV(Path("s.csv"), true);
    EXPECT_EQ(ReadBytes(Path("s.csv")), QByteArray("\xEF\xBB\xBF" "a;b\r\na;b\r\n"));
    EXPECT_THROW(Grid->AppendToCSV(Path("missing.csv"), true), EFileError);

    Grid->SetOemConvert(true);
    Fill(*Grid, {{"Größe"}});
    Grid->SaveToCSV(Path("o.csv"), false);
    EXPECT_EQ(ReadBytes(Path("o.csv")), QByteArray("Gr\x94\xE1" "e\r\n"));
}

TEST_F(Csv, MaxRowsAndFirstRow)
{
    WriteBytes(Path("five.csv"), "h1,h2\r\n1,2\r\n3,4\r\n5,6\r\n7,8\r\n");
    TLoomStringGrid *t = NewGrid();
    t->SetFixedRows(1);
    t->SetFixedCols(0);
    t->SetSaveFixedCells(false);
    t->LoadFromCSV(Path("five.csv"), 2);
    EXPECT_EQ(t->RowCount(), 1 + 2 + t->FixedFooters());
    EXPECT_EQ(t->Cells(1, 2), QStringLiteral("2"));
    t->SetLoadFirstRow(false);
    t->LoadFromCSV(Path("five.csv"), -1);
    EXPECT_EQ(t->RowCount(), 1 + 4);
    EXPECT_EQ(t->Cells(0, 1), QStringLiteral("1"));
    EXPECT_EQ(t->Cells(0, 4), QStringLiteral("7"));
}

TEST_F(Csv, MalformedFilesLoadWhatTheyHold)
{
    // Unbalanced quotes, mixed line ends, NUL bytes, no delimiter at all.
    static const char raw[] = "a,\"open\r\nb,c\rd,e\n\"x\",\"y\"\"\r\nn\0l,2\r\n";
    WriteBytes(Path("bad.csv"), QByteArray(raw, sizeof raw - 1));
    TLoomStringGrid *t = NewEmptyGrid();
    t->LoadFromCSV(Path("bad.csv"));
    EXPECT_EQ(CellsOf(*t), (QList<QStringList>{{"a", "open"}, {"b", "c"}, {"d", "e"}, {"x", "y\""},
                                                {QString::fromUtf8("n\0l", 3), "2"}}));

    WriteBytes(Path("nodelim.csv"), "one cell\r\nanother\r\n");
    t->LoadFromCSV(Path("nodelim.csv"));
    EXPECT_EQ(t->Cells(0, 1), QStringLiteral("another"));

    WriteBytes(Path("empty.csv"), QByteArray());
    t->LoadFromCSV(Path("empty.csv"));
    EXPECT_EQ(t->Cells(0, 1), QStringLiteral("another"));
    TMemoryStream noLines(QByteArray(""));
    t->SetCells(0, 0, QStringLiteral("keep"));
    EXPECT_THROW(t->LoadFromCSVStream(noLines), Exception);
    EXPECT_EQ(t->Cells(0, 0), QStringLiteral("keep"));
}

// A quoted field of megabytes reads whole, from a file past the 8 MB from
// which a file is read into large pages.
TEST_F(Csv, AFieldOfMegabytes)
{
    constexpr int size = 20 << 20;
    QByteArray big(size, 'x');
    WriteBytes(Path("big.csv"), "a,\"" + big + "\"\r\nb,c\r\n");
    big.clear();
    TLoomStringGrid *t = NewEmptyGrid();
    t->LoadFromCSV(Path("big.csv"));
    EXPECT_EQ(t->Cells(1, 0).size(), size);
    EXPECT_EQ(t->Cells(1, 1), QStringLiteral("c"));
}

// A table of some megabytes goes to the file in pieces and comes back from
// it whole: ASCII rows with now and then one that is not (encoded on its
// own) and one that needs quotes, in UTF-8 and in the ANSI code page.
TEST_F(Csv, LargeTableWrittenInPiecesAndReadBack)
{
    constexpr int Rows = 120000;
    const QString pad(60, QLatin1Char('p'));
    const auto cell = [&](int c, int r) {
        if (c == 0)
            return QString::number(r) + pad;
        if (c == 1)
            return (r % 1000 == 0 ? QStringLiteral("\u00e9") : QStringLiteral("n")) + QString::number(r);
        return r % 777 == 0 ? QStringLiteral("say \"hi\", %1").arg(r) : QString::number(r) + QStringLiteral(".25");
    };
    QString expected;
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetColCount(3);
    Grid->SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            Grid->SetCells(c, r, cell(c, r));
            QString field = cell(c, r);
            if (field.contains(QLatin1Char('"')))
                field = QLatin1Char('"') + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
            expected += field + (c < 2 ? QStringLiteral(",") : QStringLiteral("\r\n"));
        }
    }
    for (bool unicode : {true, false}) {
        Grid->SaveToCSV(Path("large.csv"), unicode);
        const QByteArray bytes = ReadBytes(Path("large.csv"));
        ASSERT_GT(bytes.size(), 8 << 20);
        EXPECT_TRUE(bytes == (unicode ? "\xEF\xBB\xBF" + expected.toUtf8() : expected.toLatin1())) << unicode;
        TLoomStringGrid *t = NewEmptyGrid();
        t->LoadFromCSV(Path("large.csv"));
        ASSERT_EQ(t->RowCount(), Rows) << unicode;
        ASSERT_EQ(t->ColCount(), 3) << unicode;
        int wrong = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < 3; ++c)
                wrong += t->Cells(c, r) != cell(c, r);
        EXPECT_EQ(wrong, 0) << unicode;
    }
}

// A save that fails half-way (a piece already written) leaves the old file
// as it was and no temporary file beside it; a file that cannot be made
// raises the file error.
TEST_F(Csv, AFailedSaveLeavesTheOldFileAlone)
{
    Fill(*Grid, {{"old"}});
    Grid->SaveToCSV(Path("keep.csv"), false);
    QList<QStringList> rows;
    for (int r = 0; r < 40000; ++r)
        rows << QStringList{QString::number(r), QString(50, QLatin1Char('x'))};
    Fill(*Grid, rows);
    Grid->OnFileProgress = [](TObject *, int progress) {
        if (progress >= 90)
            throw Exception(QStringLiteral("stopped"));
    };
    EXPECT_THROW(Grid->SaveToCSV(Path("keep.csv"), true), Exception);
    Grid->OnFileProgress = nullptr;
    EXPECT_EQ(ReadBytes(Path("keep.csv")), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("keep.csv")});
    EXPECT_THROW(Grid->SaveToCSV(Path("no/such/folder/t.csv"), true), EFileError);
    EXPECT_FALSE(QFileInfo::exists(Path("no")));
}

const QString PyRead = QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = [[c.replace('\x0b', '\r\n') for c in r] for r in csv.reader(f)]
print(json.dumps(rows))
)");

const QString PyWrite = QStringLiteral(R"(
import csv, json, sys
rows = json.loads(sys.argv[2])
with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:
    csv.writer(f).writerows(rows)
)");

const QList<QStringList> PeerRows{{"x\"y", "a,b", "a\r\nb", ""},
                                  {"é€日本", "q\"\r\nz", "\"", ","},
                                  {"1", "2.5", "-3", "tab\there"}};

// Python's csv module reads what the grid writes, cell for cell. A quoted
// field keeps its line breaks (each CR LF written as LF, the way Python and
// spreadsheet programs read a cell of several lines); an unquoted one
// carries its line break as character 11, which the comparison maps back to
// CR LF. The grid reads either file back as it was.
TEST_F(Csv, PythonReadsTheGridsFile)
{
    for (bool always : {false, true}) {
        Fill(*Grid, PeerRows);
        Grid->SetAlwaysQuotes(always);
        Grid->SaveToCSV(Path("peer.csv"), true);
        QList<QStringList> expected = PeerRows;
        expected[1][1] = QStringLiteral("q\"\nz"); // quoted for its quote
        if (always)
            expected[0][2] = QStringLiteral("a\nb");
        EXPECT_EQ(PythonRows(PyRead, {Path("peer.csv")}), expected) << always;
        TLoomStringGrid *t = NewEmptyGrid();
        t->LoadFromCSV(Path("peer.csv"));
        EXPECT_EQ(CellsOf(*t), PeerRows) << always;
    }
}

// A CR right before a CR LF in a quoted field was lost: "\r\r\n" went out as
// "\r\n", one line break where the cell had two. Every line break of a cell
// must come back (a lone CR reads as CR LF), and Python must see as many.
// (A first line of plain fields lets the reader find the separator.)
TEST_F(Csv, EveryLineBreakOfAQuotedFieldComesBack)
{
    const QList<QStringList> rows{{"h1", "h2"}, {"\r\r\n", "a\r\r\r\nb"}, {"q\"\r\r\nz", "x\r\ry\r\n"}};
    const QList<QStringList> cells{
        {"h1", "h2"}, {"\r\n\r\n", "a\r\n\r\n\r\nb"}, {"q\"\r\n\r\nz", "x\r\n\r\ny\r\n"}};
    for (bool always : {false, true}) {
        Fill(*Grid, rows);
        Grid->SetAlwaysQuotes(always);
        Grid->SaveToCSV(Path("cr.csv"), true);
        TLoomStringGrid *t = NewEmptyGrid();
        t->LoadFromCSV(Path("cr.csv"));
        EXPECT_EQ(CellsOf(*t), cells) << always;
        // In quotes a run of CRs that a CR LF ends is line feeds, other CRs
        // stay; fields without a quote carry their breaks as character 11.
        QList<QStringList> python{{"h1", "h2"}, {"\n\n", "a\n\n\nb"}, {"q\"\n\nz", "x\r\ry\n"}};
        if (!always) {
            python[1] = cells[1];
            python[2][1] = cells[2][1];
        }
        EXPECT_EQ(PythonRows(PyRead, {Path("cr.csv")}), python) << always;
    }
}

TEST_F(Csv, GridReadsPythonsFile)
{
    QJsonArray rows;
    for (const QStringList &r : PeerRows)
        rows.append(QJsonArray::fromStringList(r));
    ASSERT_EQ(RunPython(PyWrite, {Path("py.csv"), QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}),
              0);
    TLoomStringGrid *t = NewEmptyGrid();
    t->LoadFromCSV(Path("py.csv"));
    EXPECT_EQ(CellsOf(*t), PeerRows);
}

} // namespace
