// Workbooks and documents at the borders a user runs into: texts that look
// like numbers, sheet names at the longest length a workbook allows, the
// built-in date and time formats, and markup characters in cell texts. The
// other side is Python's openpyxl and ElementTree.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

namespace gridfilestest {
namespace {

// Every cell of the active sheet with its kind: "s:" for a text, "n:" for a
// number (as Python prints it), "" for an empty cell; the sheet names first.
const char *const kTypedCellsDump = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = [wb.sheetnames]
for row in wb.active.iter_rows(values_only=True):
    out.append(['' if v is None else ('s:' + v if isinstance(v, str) else 'n:' + repr(v)) for v in row])
print(json.dumps(out))
)";

// The texts of the first table of a document, row by row, read with a
// strict XML parser.
const char *const kDocTableDump = R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
with zipfile.ZipFile(sys.argv[1]) as z:
    body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
rows = []
for tr in body.find(W + 'tbl').findall(W + 'tr'):
    rows.append([''.join(t.text or '' for t in tc.iter(W + 't')) for tc in tr.findall(W + 'tc')])
print(json.dumps(rows))
)";

class OfficeBorders : public GridFiles
{
protected:
    void SetUp() override
    {
        GridFiles::SetUp();
        Saved = FormatSettings();
        FormatSettings().DecimalSeparator = u'.';
    }
    void TearDown() override
    {
        FormatSettings() = Saved;
        GridFiles::TearDown();
    }
    // A workbook of one sheet whose cells use the given number formats
    // (one cell style per format, in this order).
    void SaveStyledWorkbook(const QString &path, const std::vector<int> &formats, const QByteArray &rows,
                            bool date1904 = false)
    {
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        QByteArray xfs;
        for (int id : formats)
            xfs += "<xf numFmtId=\"" + QByteArray::number(id) + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
        gridzip::TZipPackage p;
        p.SetPart(QStringLiteral("_rels/.rels"),
                  head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("xl/workbook.xml"),
                  head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         + (date1904 ? QByteArray("<workbookPr date1904=\"1\"/>") : QByteArray()) +
                      "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        p.SetPart(QStringLiteral("xl/_rels/workbook.xml.rels"),
                  head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/styles\" Target=\"styles.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("xl/styles.xml"),
                  head + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<cellXfs count=\"" + QByteArray::number(qsizetype(formats.size())) + "\">" + xfs +
                      "</cellXfs></styleSheet>");
        p.SetPart(QStringLiteral("xl/worksheets/sheet1.xml"),
                  head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<sheetData>" + rows + "</sheetData></worksheet>");
        p.Save(path);
    }
    TFormatSettings Saved;
};

// A text a number would change ("01" would lose its zero) is written as a
// text; a plain number is written as a number. Both read back as typed, in
// openpyxl and in the grid.
TEST_F(OfficeBorders, TextsThatANumberWouldChangeStayTexts)
{
    struct Case
    {
        const char *cell;
        const char *python; // what openpyxl reads
    };
    const Case cases[] = {
        {"01", "s:01"},   {"007", "s:007"}, {"00", "s:00"},   {"-01", "s:-01"},   {"01.5", "s:01.5"},
        {"0", "n:0"},     {"0.5", "n:0.5"}, {"10", "n:10"},   {"-7", "n:-7"},     {"-0.25", "n:-0.25"},
        {"1.", "s:1."},   {".5", "s:.5"},   {"1e3", "s:1e3"}, {" 1", "s: 1"},
    };
    QStringList texts, python;
    for (const Case &c : cases) {
        texts << QString::fromLatin1(c.cell);
        python << QString::fromLatin1(c.python);
    }
    Fill(*Grid, {texts});
    const QString path = Path(QStringLiteral("n.xlsx"));
    Grid->SaveToXLS(path);
    EXPECT_EQ(PythonRows(QString::fromLatin1(kTypedCellsDump), {path}),
              (QList<QStringList>{{QStringLiteral("Sheet1")}, python}));
    TLoomStringGrid *back = NewEmptyGrid();
    back->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*back), (QList<QStringList>{texts}));
}

// A worksheet name may have 1 to 31 characters and none of []:*?/\, nor an
// apostrophe at either end; a refused name leaves an existing file alone.
TEST_F(OfficeBorders, SheetNamesUpToThirtyOneCharactersAreAccepted)
{
    Fill(*Grid, {{QStringLiteral("x")}});
    const QString name31 = QStringLiteral("A<B & C Sheet Name Of 31 Chars.").left(31);
    ASSERT_EQ(name31.size(), 31);
    struct Case
    {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {name31, true},
        {name31 + QStringLiteral("x"), false},
        {QStringLiteral("N"), true},
        {QStringLiteral("it's"), true},
        {QStringLiteral("'quoted"), false},
        {QStringLiteral("quoted'"), false},
        {QStringLiteral("a[1]"), false},
        {QStringLiteral("a:b"), false},
        {QStringLiteral("a*"), false},
        {QStringLiteral("a?"), false},
        {QStringLiteral("a\\b"), false},
    };
    for (const Case &c : cases) {
        const QString fresh = Path(QStringLiteral("fresh.xlsx"));
        QFile::remove(fresh);
        if (c.accepted) {
            EXPECT_NO_THROW(Grid->SaveToXLSSheet(fresh, c.name)) << c.name.toStdString();
            EXPECT_EQ(Grid->GetXLSSheets(fresh), QStringList{c.name});
            EXPECT_EQ(PythonRows(QString::fromLatin1(kTypedCellsDump), {fresh}).value(0), QStringList{c.name});
        } else {
            EXPECT_THROW(Grid->SaveToXLSSheet(fresh, c.name), gridxlsx::EXlsxError) << c.name.toStdString();
            EXPECT_FALSE(QFileInfo::exists(fresh)) << c.name.toStdString();
        }
    }
    // Added to an existing workbook: the same border.
    const QString book = Path(QStringLiteral("book.xlsx"));
    Grid->SaveToXLS(book);
    const QByteArray before = ReadBytes(book);
    EXPECT_THROW(Grid->SaveToXLSSheet(book, name31 + QStringLiteral("x")), gridxlsx::EXlsxError);
    EXPECT_EQ(ReadBytes(book), before);
    Grid->SaveToXLSSheet(book, name31);
    EXPECT_EQ(Grid->GetXLSSheets(book), (QStringList{QStringLiteral("Sheet1"), name31}));
    const QStringList names = PythonRows(QString::fromLatin1(kTypedCellsDump), {book}).value(0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Sheet1"), name31}));
}

// The built-in number formats 14 to 22 and 45 to 47 show dates and times,
// 22 (m/d/yy h:mm) being the last of the first run; the formats around them
// show the number.
TEST_F(OfficeBorders, BuiltInDateAndTimeFormatsShowDatesAndTimes)
{
    // 45000.75 is 15 March 2023, 18:00.
    const QString dateTime = DateTimeToStr(EncodeDate(2023, 3, 15) + EncodeTime(18, 0, 0, 0));
    const QString number = QStringLiteral("45000.75");
    struct Case
    {
        int format;
        QString shown;
    };
    const std::vector<Case> cases = {
        {0, number},   {13, number},   {14, dateTime}, {20, dateTime}, {21, dateTime}, {23, number},
        {44, number},  {45, dateTime}, {47, dateTime}, {48, number},
        // East Asian locales' built-in dates and times
        {26, number},  {27, dateTime}, {36, dateTime}, {37, number},   {49, number},   {50, dateTime},
        {58, dateTime}, {59, number},
        {22, dateTime}, // the last style
    };
    std::vector<int> formats;
    QByteArray row = "<row r=\"1\">";
    for (size_t i = 0; i < cases.size(); ++i) {
        formats.push_back(cases[i].format);
        row += "<c r=\"" + gridxlsx::ColumnLetters(int(i) + 1).toLatin1() + "1\" s=\"" + QByteArray::number(qsizetype(i)) +
               "\"><v>45000.75</v></c>";
    }
    row += "</row>";
    // Whole days show the date alone, a fraction alone the time; the serials
    // of 1900 count the 29th of February that never was.
    const int day = 2, time = 4; // styles 14 and 21 above
    row += "<row r=\"2\"><c r=\"A2\" s=\"" + QByteArray::number(day) + "\"><v>45000</v></c>"
           "<c r=\"B2\" s=\"" + QByteArray::number(time) + "\"><v>0.75</v></c>"
           "<c r=\"C2\" s=\"" + QByteArray::number(day) + "\"><v>59</v></c>"
           "<c r=\"D2\" s=\"" + QByteArray::number(day) + "\"><v>61</v></c>"
           "<c r=\"E2\" s=\"" + QByteArray::number(day) + "\"><v>1</v></c></row>";
    const QString path = Path(QStringLiteral("dates.xlsx"));
    SaveStyledWorkbook(path, formats, row);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    ASSERT_EQ(g->ColCount(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(g->Cells(int(i), 0), cases[i].shown) << "format " << cases[i].format;
    EXPECT_EQ(g->Cells(0, 1), DateToStr(EncodeDate(2023, 3, 15)));
    EXPECT_EQ(g->Cells(1, 1), TimeToStr(EncodeTime(18, 0, 0, 0)));
    EXPECT_EQ(g->Cells(2, 1), DateToStr(EncodeDate(1900, 2, 28)));
    EXPECT_EQ(g->Cells(3, 1), DateToStr(EncodeDate(1900, 3, 1)));
    EXPECT_EQ(g->Cells(4, 1), DateToStr(EncodeDate(1900, 1, 1)));

    // The 1904 date system counts from 1 January 1904, which had a 29th of
    // February.
    const QString path1904 = Path(QStringLiteral("dates1904.xlsx"));
    SaveStyledWorkbook(path1904, {14}, "<row r=\"1\"><c r=\"A1\" s=\"0\"><v>45000</v></c>"
                                       "<c r=\"B1\" s=\"0\"><v>0</v></c><c r=\"C1\" s=\"0\"><v>59</v></c></row>",
                       true);
    g->LoadFromXLS(path1904);
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{DateToStr(EncodeDate(2027, 3, 16)), DateToStr(EncodeDate(1904, 1, 1)),
                                                DateToStr(EncodeDate(1904, 2, 29))}}));
}

// Serial 60 of the 1900 date system is the 29th of February 1900 that
// never was; it shows as the last real day before it, so that no serial
// shows a day the calendar lacks, and 61 is still the first of March.
TEST_F(OfficeBorders, TheLeapDayThatNeverWasShowsAsTheDayBeforeIt)
{
    const QString path = Path(QStringLiteral("leap.xlsx"));
    SaveStyledWorkbook(path, {14}, "<row r=\"1\"><c r=\"A1\" s=\"0\"><v>59</v></c><c r=\"B1\" s=\"0\"><v>60</v></c>"
                                   "<c r=\"C1\" s=\"0\"><v>61</v></c><c r=\"D1\" s=\"0\"><v>60.5</v></c></row>");
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{DateToStr(EncodeDate(1900, 2, 28)), DateToStr(EncodeDate(1900, 2, 28)),
                                                DateToStr(EncodeDate(1900, 3, 1)),
                                                DateTimeToStr(EncodeDate(1900, 2, 28) + EncodeTime(12, 0, 0, 0))}}));
}

// Markup characters in a text are escaped whether or not the text also
// holds an ampersand, and read back as typed.
TEST_F(OfficeBorders, MarkupCharactersAreEscapedAndReadBackAsTyped)
{
    const QStringList texts{QStringLiteral("a<b"),       QStringLiteral("<"),         QStringLiteral("x > y"),
                            QStringLiteral("say \"hi\""), QStringLiteral("<tag/>"),    QStringLiteral("\u00fc<\u00e4"),
                            QStringLiteral("1 < 2 & 3"), QStringLiteral("]]>")};
    Fill(*Grid, {texts});
    const QString book = Path(QStringLiteral("m.xlsx"));
    Grid->SaveToXLS(book);
    QStringList typed;
    for (const QString &t : texts)
        typed << QStringLiteral("s:") + t;
    EXPECT_EQ(PythonRows(QString::fromLatin1(kTypedCellsDump), {book}),
              (QList<QStringList>{{QStringLiteral("Sheet1")}, typed}));
    TLoomStringGrid *back = NewEmptyGrid();
    back->LoadFromXLS(book);
    EXPECT_EQ(CellsOf(*back), (QList<QStringList>{texts}));

    const QString doc = Path(QStringLiteral("m.docx"));
    Grid->SaveToDOC(doc);
    EXPECT_EQ(PythonRows(QString::fromLatin1(kDocTableDump), {doc}), (QList<QStringList>{texts}));
}

} // namespace
} // namespace gridfilestest
