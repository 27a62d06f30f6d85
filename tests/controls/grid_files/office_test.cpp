// Workbooks (.xlsx) and documents (.docx) of the grid, checked against the
// other side: Python's openpyxl writes and reads the workbooks, Python's
// zipfile and ElementTree read the documents.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_docx.h"
#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/files/grid_xml_pull.h"
#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_zip.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/ui/application.h"

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace gridfilestest {
namespace {

using gridxlsx::ColumnLetters;
using gridxlsx::ParseRangeAddress;
using gridxlsx::TRangeAddress;

TEST(GridOfficeHelpers, ColumnLettersUpToZZ)
{
    const std::vector<std::pair<int, const char *>> cases = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {701, "ZY"}, {702, "ZZ"}};
    for (const auto &[n, letters] : cases)
        EXPECT_EQ(ColumnLetters(n), QString::fromLatin1(letters)) << n;
    for (int bad : {0, -1, 703, 16384})
        EXPECT_THROW(ColumnLetters(bad), EConvertError) << bad;
    EXPECT_EQ(gridxlsx::CellColumnName(703), QStringLiteral("AAA"));
    EXPECT_EQ(gridxlsx::CellColumnName(16384), QStringLiteral("XFD"));
}

TEST(GridOfficeHelpers, UsedRangeAddresses)
{
    struct Case {
        const char *text;
        bool ok;
        TRangeAddress want;
    };
    const std::vector<Case> cases = {
        {"$B$2:$C$3", true, {2, 2, 3, 3}},
        {"$A$1", true, {1, 1, 1, 1}},
        {"A1", true, {1, 1, 1, 1}},
        {"$AA$10:$AZ$12", true, {10, 27, 12, 52}},
        {"$2:$5", true, {2, 1, 5, 256}},
        {"$B$x:$C$3", false, {}},
        {"$B$2:$C$", false, {}},
    };
    for (const Case &c : cases) {
        TRangeAddress r;
        ASSERT_EQ(ParseRangeAddress(QString::fromLatin1(c.text), r), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(r.FirstRow, c.want.FirstRow) << c.text;
        EXPECT_EQ(r.FirstCol, c.want.FirstCol) << c.text;
        EXPECT_EQ(r.LastRow, c.want.LastRow) << c.text;
        EXPECT_EQ(r.LastCol, c.want.LastCol) << c.text;
    }
}

// Python printing every sheet of a workbook as JSON: the sheet names first,
// then per sheet its rows (None as "", numbers as Python prints them).
const char *const kOpenpyxlDump = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = [wb.sheetnames]
for ws in wb.worksheets:
    out.append(['#' + ws.title])
    for row in ws.iter_rows(values_only=True):
        out.append(['' if v is None else (v if isinstance(v, str) else repr(v)) for v in row])
print(json.dumps(out))
)";

// openpyxl writing a workbook of two sheets; the second one is active.
const char *const kOpenpyxlWrite = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['name', 'count', 'price', 'day'])
ws.append(['bolt', 12, 0.25, datetime.date(2024, 3, 15)])
ws.append(['Grüße & <tags>', -7, 1234.5, datetime.datetime(2001, 12, 31, 0, 0)])
o = wb.create_sheet('Other')
o['B2'] = 'b2'; o['C2'] = 3; o['B3'] = 'b3'; o['C3'] = 'c3'
wb.active = 1
wb.save(sys.argv[1])
)";

class GridOffice : public GridFiles
{
protected:
    // A small valid package, with parts to replace or drop per case.
    static std::map<QString, QByteArray> MinimalParts()
    {
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::map<QString, QByteArray> p;
        p[QStringLiteral("_rels/.rels")] =
            head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
        p[QStringLiteral("xl/workbook.xml")] =
            head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                   "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        p[QStringLiteral("xl/_rels/workbook.xml.rels")] =
            head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
        p[QStringLiteral("xl/sharedStrings.xml")] =
            head + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                   "<si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si></sst>";
        p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet(
            "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"3\"><c r=\"B3\"><f>1+1</f><v>2</v></c><c r=\"C3\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
            "<c r=\"D3\" t=\"e\"><v>#DIV/0!</v></c></row>");
        return p;
    }
    static QByteArray Sheet(const char *rows)
    {
        return QByteArray("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<sheetData>") +
               rows + "</sheetData></worksheet>";
    }
    void SavePackage(const QString &path, const std::map<QString, QByteArray> &parts)
    {
        gridzip::TZipPackage p;
        for (const auto &[name, bytes] : parts)
            p.SetPart(name, bytes);
        p.Save(path);
    }
};

TEST_F(GridOffice, GridWorkbookOpensInOpenpyxl)
{
    Fill(*Grid, {{QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("note")},
                 {QStringLiteral("a&b <c>"), QStringLiteral("12.5"), QStringLiteral("007")},
                 {QStringLiteral("Grüße"), QStringLiteral("-42"), QStringLiteral("line 1\r\nline 2")},
                 {QString(), QStringLiteral("1.2.3"), QStringLiteral(" 5")}});
    Grid->SaveToXLS(Path(QStringLiteral("g.xlsx")));
    const QList<QStringList> got = PythonRows(QString::fromLatin1(kOpenpyxlDump), {Path(QStringLiteral("g.xlsx"))});
    const QList<QStringList> want = {
        {QStringLiteral("Sheet1")},
        {QStringLiteral("#Sheet1")},
        {QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("note")},
        // plain numbers become numbers; "007" keeps its zeros as a text
        {QStringLiteral("a&b <c>"), QStringLiteral("12.5"), QStringLiteral("007")},
        {QStringLiteral("Grüße"), QStringLiteral("-42"), QStringLiteral("line 1\nline 2")},
        {QString(), QStringLiteral("1.2.3"), QStringLiteral(" 5")},
    };
    EXPECT_EQ(got, want);

    // And the grid reads its own workbook back cell for cell (CR aside).
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(Path(QStringLiteral("g.xlsx")));
    QList<QStringList> back = CellsOf(*Grid);
    back[2][2] = QStringLiteral("line 1\nline 2");
    EXPECT_EQ(CellsOf(*g), back);
}

TEST_F(GridOffice, OpenpyxlWorkbookLoadsCellForCell)
{
    const QString path = Path(QStringLiteral("py.xlsx"));
    ASSERT_EQ(RunPython(QString::fromUtf8(kOpenpyxlWrite), {path}), 0);
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Data"), QStringLiteral("Other")}));

    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Data"));
    const QList<QStringList> want = {
        {QStringLiteral("name"), QStringLiteral("count"), QStringLiteral("price"), QStringLiteral("day")},
        {QStringLiteral("bolt"), QStringLiteral("12"), FloatToStr(0.25), DateToStr(EncodeDate(2024, 3, 15))},
        {QStringLiteral("Grüße & <tags>"), QStringLiteral("-7"), FloatToStr(1234.5), DateToStr(EncodeDate(2001, 12, 31))},
    };
    EXPECT_EQ(CellsOf(*g), want);

    // Without a name, the active sheet; its used range B2:C3 makes 2 x 2 cells.
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("b2"), QStringLiteral("3")},
                                               {QStringLiteral("b3"), QStringLiteral("c3")}}));

    try {
        g->LoadFromXLSSheet(path, QStringLiteral("X"));
        FAIL() << "no error";
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Excel worksheet X not found"));
    }
}

// Cell texts the spreadsheet's XML holds only with care: blanks alone, and
// characters XML cannot carry, which travel in the workbook's own escape
// "_xHHHH_" (with the underscore of a literal escape text escaped itself).
// Spreadsheet programs decode the escape on reading; this openpyxl hands the
// stored texts over as they are and offers the decoding as its `unescape`,
// which the dump applies. The dump also lists each stored text with its
// xml:space, read by Python's strict ElementTree.
const char *const kOpenpyxlDumpUnescaped = R"(
import json, sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
from openpyxl.utils.escape import unescape
wb = openpyxl.load_workbook(sys.argv[1])
out = [[unescape(v) if isinstance(v, str) else ('' if v is None else repr(v)) for v in row]
       for row in wb.active.iter_rows(values_only=True)]
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
space = '{http://www.w3.org/XML/1998/namespace}space'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))
out.append(['#stored'] + [t.text + '|' + t.get(space, '') for t in root.iter(ns + 't')])
print(json.dumps(out))
)";

TEST_F(GridOffice, BlanksAndControlCharactersTravelAsWritten)
{
    const QList<QStringList> rows = {
        {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral(" \n "), QStringLiteral("a\x01" "b")},
        {QStringLiteral("_x0041_"), QStringLiteral("x\x1f" "y\x0b"), QStringLiteral("__x00e9__"), QStringLiteral("_x12_")},
    };
    Fill(*Grid, rows);
    const QString path = Path(QStringLiteral("blanks.xlsx"));
    Grid->SaveToXLS(path);
    QList<QStringList> got = PythonRows(QString::fromLatin1(kOpenpyxlDumpUnescaped), {path});
    ASSERT_EQ(got.size(), 3);
    const QStringList stored = got.takeLast();
    EXPECT_EQ(got, rows);
    EXPECT_EQ(stored, (QStringList{QStringLiteral("#stored"), QStringLiteral(" |preserve"),
                                   QStringLiteral("\t|preserve"), QStringLiteral(" \n |preserve"),
                                   QStringLiteral("a_x0001_b|"), QStringLiteral("_x005F_x0041_|"),
                                   QStringLiteral("x_x001F_y_x000B_|preserve"), QStringLiteral("__x005F_x00e9__|"),
                                   QStringLiteral("_x12_|")}));

    // The grid reads its own workbook back as it was written, also texts
    // no other program could pass: a lone surrogate and U+FFFF.
    Grid->SetCells(3, 1, QString(QChar(0xD800)) + QChar(0xFFFF));
    Grid->SaveToXLS(path);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), CellsOf(*Grid));
}

TEST_F(GridOffice, BlankTextsOfOtherWorkbooksLoadAsWritten)
{
    // openpyxl's own workbook: inline texts of blanks.
    const QString path = Path(QStringLiteral("py_blanks.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral("import sys, openpyxl\n"
                                       "wb = openpyxl.Workbook()\n"
                                       "wb.active.append([' ', '\\t', ' \\n ', 'x'])\n"
                                       "wb.save(sys.argv[1])\n"),
                        {path}),
              0);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral(" \n "),
                                                QStringLiteral("x")}}));

    // Shared strings (also in runs) and inline texts, with and without
    // xml:space, and escapes of the format.
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/sharedStrings.xml")] =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t xml:space=\"preserve\"> </t></si><si><t>\t</t></si>"
        "<si><r><t xml:space=\"preserve\"> </t></r><r><t>_x005F_x0041_</t></r></si>"
        "<si><t>a_x0001_b_x00e9__xD83D__xDE00_</t></si></sst>";
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t> </t></is></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">\n</t></is></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><t>_x0041_ _X0041_ _x004_</t></is></c>"
        "<c r=\"D2\" t=\"str\"><f>A1</f><v>q_x0009_</v></c></row>");
    SavePackage(Path(QStringLiteral("hand.xlsx")), parts);
    g->LoadFromXLS(Path(QStringLiteral("hand.xlsx")));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{
                               {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral(" _x0041_"),
                                QStringLiteral("a\x01" "bé") + QString::fromUtf8("\xF0\x9F\x98\x80")},
                               {QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("A _X0041_ _x004_"),
                                QStringLiteral("q\t")}}));
}

TEST_F(GridOffice, UsedRangeGoesBehindTheFixedCells)
{
    const QString path = Path(QStringLiteral("m.xlsx"));
    SavePackage(path, MinimalParts());
    struct Case {
        bool saveFixed;
        int colOff, rowOff;
    };
    for (const Case &c : {Case{false, 1, 1}, Case{true, 0, 0}}) {
        TLoomStringGrid *g = NewGrid();
        g->SetColCount(5);
        g->SetRowCount(5);
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        g->SetSaveFixedCells(c.saveFixed);
        g->SetCells(1 + c.colOff, 1 + c.rowOff, QStringLiteral("old")); // the sheet's empty D2
        g->LoadFromXLS(path);
        // B2:D3: shared strings (also in runs), a cached formula value, a
        // formula text; the error value is skipped.
        EXPECT_EQ(g->ColCount(), 3 + c.colOff);
        EXPECT_EQ(g->RowCount(), 2 + c.rowOff);
        EXPECT_EQ(g->FixedCols(), 1);
        EXPECT_EQ(g->FixedRows(), 1);
        EXPECT_EQ(g->Cells(c.colOff, c.rowOff), QStringLiteral("zero"));
        EXPECT_EQ(g->Cells(c.colOff + 1, c.rowOff), QStringLiteral("one"));
        EXPECT_EQ(g->Cells(c.colOff + 2, c.rowOff), QString()); // no stale text
        EXPECT_EQ(g->Cells(c.colOff, c.rowOff + 1), QStringLiteral("2"));
        EXPECT_EQ(g->Cells(c.colOff + 1, c.rowOff + 1), QStringLiteral("ab"));
        EXPECT_EQ(g->Cells(c.colOff + 2, c.rowOff + 1), QString());
    }
}

TEST_F(GridOffice, SheetAddedOrReplacedKeepsTheOthers)
{
    const QString path = Path(QStringLiteral("book.xlsx"));
    ASSERT_EQ(RunPython(QString::fromUtf8(kOpenpyxlWrite), {path}), 0);
    const QList<QStringList> before = PythonRows(QString::fromLatin1(kOpenpyxlDump), {path});

    Fill(*Grid, {{QStringLiteral("x"), QStringLiteral("1")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Grid"));
    QList<QStringList> want = before;
    want[0] << QStringLiteral("Grid");
    want << QStringList{QStringLiteral("#Grid")} << QStringList{QStringLiteral("x"), QStringLiteral("1")};
    EXPECT_EQ(PythonRows(QString::fromLatin1(kOpenpyxlDump), {path}), want);

    // Saving into "Data" changes its first cell only; the order of sheets
    // stays.
    Fill(*Grid, {{QStringLiteral("new")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Data"));
    const qsizetype data = want.indexOf(QStringList{QStringLiteral("#Data")});
    ASSERT_GE(data, 0);
    ASSERT_FALSE(want.value(data + 1).isEmpty());
    want[data + 1][0] = QStringLiteral("new");
    EXPECT_EQ(PythonRows(QString::fromLatin1(kOpenpyxlDump), {path}), want);

    // A missing file becomes a workbook with the named sheet, readable as
    // the umask allows (not only by its owner, as a temporary file would be);
    // rewriting a file keeps its mode.
    const QString fresh = Path(QStringLiteral("fresh.xlsx"));
    Grid->SaveToXLSSheet(fresh, QStringLiteral("Named"));
    EXPECT_EQ(Grid->GetXLSSheets(fresh), QStringList{QStringLiteral("Named")});
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    ASSERT_EQ(chmod(QFile::encodeName(fresh).constData(), 0640), 0);
    Grid->SaveToXLSSheet(fresh, QStringLiteral("Second"));
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Grid->GetXLSSheets(fresh), (QStringList{QStringLiteral("Named"), QStringLiteral("Second")}));
}

TEST_F(GridOffice, SaveFailuresAreReportedAndKeepTheFile)
{
    const QString path = Path(QStringLiteral("broken.xlsx"));
    WriteBytes(path, "not a workbook");
    Fill(*Grid, {{QStringLiteral("x")}});
    EXPECT_THROW(Grid->SaveToXLSSheet(path, QStringLiteral("S")), Exception);
    EXPECT_EQ(ReadBytes(path), QByteArray("not a workbook"));
    EXPECT_THROW(Grid->SaveToXLS(Path(QStringLiteral("no/such/dir/x.xlsx"))), Exception);
    EXPECT_THROW(Grid->SaveToXLSSheet(Path(QStringLiteral("n.xlsx")), QStringLiteral("a/b")), Exception);
}

TEST_F(GridOffice, DamagedWorkbooksLoadNothing)
{
    struct Case {
        const char *what;
        std::function<void(std::map<QString, QByteArray> &)> damage;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"entry climbing out", [](auto &p) { p[QStringLiteral("../evil.xml")] = "x"; }, "unsafe path"},
        {"missing sheet part", [](auto &p) { p.erase(QStringLiteral("xl/worksheets/sheet1.xml")); },
         "lacks its part \"xl/worksheets/sheet1.xml\""},
        {"missing workbook", [](auto &p) { p.erase(QStringLiteral("xl/workbook.xml")); }, "lacks its part"},
        {"missing package relationships", [](auto &p) { p.erase(QStringLiteral("_rels/.rels")); }, "lacks its part"},
        {"shared string out of range",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] =
                 Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>");
         },
         "Incorrect XLS file"},
        {"whole worksheet used",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] =
                 Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>");
         },
         "more than a grid loads"},
        {"cell beyond the last column",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>");
         },
         "outside a worksheet"},
        {"row beyond the last row",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1048577\"><c><v>1</v></c></row>");
         },
         "outside a worksheet"},
        {"sheet pointing back at the workbook",
         [](auto &p) {
             QByteArray &r = p[QStringLiteral("xl/_rels/workbook.xml.rels")];
             r.replace("worksheets/sheet1.xml", "workbook.xml");
         },
         "cyclic"},
        {"sheet pointing above the package's root, which is as far as it goes",
         [](auto &p) {
             QByteArray &r = p[QStringLiteral("xl/_rels/workbook.xml.rels")];
             r.replace("worksheets/sheet1.xml", "../../x.xml");
         },
         "lacks its part \"x.xml\""},
        {"not XML", [](auto &p) { p[QStringLiteral("xl/workbook.xml")] = "<workbook"; }, "not well-formed"},
        {"sheet cut short",
         [](auto &p) { p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v>").left(90); },
         "not well-formed"},
        {"sheet declaring entities",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] =
                 "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">]>" +
                 Sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&a;</v></c></row>");
         },
         "document type"},
        {"tags that do not match",
         [](auto &p) { p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>"); },
         "mismatch"},
        {"attribute without quotes",
         [](auto &p) { p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=1><c r=\"A1\"><v>1</v></c></row>"); },
         "not well-formed"},
        {"unknown reference",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>");
         },
         "not well-formed"},
        {"control character",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\x01</v></c></row>");
         },
         "not well-formed"},
        {"second root",
         [](auto &p) { p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("") + "<worksheet/>"; },
         "not well-formed"},
        {"another encoding",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Sheet("");
         },
         "not UTF-8"},
        {"shared strings cut short",
         [](auto &p) {
             QByteArray &sst = p[QStringLiteral("xl/sharedStrings.xml")];
             sst.chop(12);
         },
         "not well-formed"},
        {"number that is none",
         [](auto &p) {
             p[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"A1\"><v>1x</v></c></row>");
         },
         "Incorrect XLS file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QString, QByteArray> parts = MinimalParts();
        c.damage(parts);
        const QString path = Path(QStringLiteral("bad.xlsx"));
        SavePackage(path, parts);
        Fill(*Grid, {{QStringLiteral("keep"), QStringLiteral("me")}});
        const QList<QStringList> before = CellsOf(*Grid);
        try {
            Grid->LoadFromXLS(path);
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_EQ(CellsOf(*Grid), before);
        EXPECT_EQ(Screen->Cursor(), crDefault); // the hourglass is gone again
    }
    WriteBytes(Path(QStringLiteral("plain.xlsx")), "PK but not really");
    EXPECT_THROW(Grid->LoadFromXLS(Path(QStringLiteral("plain.xlsx"))), gridzip::EZipError);
    EXPECT_THROW(Grid->GetXLSSheets(Path(QStringLiteral("none.xlsx"))), gridzip::EZipError);
}

// The sheet's XML as an XML reader reads it: references, CDATA, comments,
// processing instructions, prefixes, either quote, and line ends as LF.
TEST_F(GridOffice, SheetXmlReadsAsXmlSays)
{
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n<!-- made by hand -->"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r='1'><x:c r='A1' t='inlineStr'><x:is><x:t>a &lt;&amp;&gt; &#65;&#x42;&#x1F600; \xC3\xBC</x:t></x:is></x:c>"
        "<x:c r=\"B1\" t=\"str\"><?pi x?><x:v><![CDATA[<raw & text>]]></x:v></x:c></x:row>"
        "<x:row r=\"2\" ><x:c r=\"A2\" t=\"inlineStr\" ><x:is><x:t>line\r\nend\rhere</x:t></x:is></x:c>"
        "<x:c r=\"B2\" s=\"0\"/></x:row></x:sheetData></x:worksheet>\n";
    const QString path = Path(QStringLiteral("xml.xlsx"));
    SavePackage(path, parts);
    Grid->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{
                                  {QStringLiteral("a <&> AB\U0001F600 \u00FC"), QStringLiteral("<raw & text>")},
                                  {QStringLiteral("line\nend\nhere"), QString()},
                              }));
}

// A shared string nested 100,000 elements deep packs into a few kilobytes.
// The text collector walked it with one call per level: opening such a
// workbook, listing its sheets and adding a sheet all overflowed the stack.
TEST_F(GridOffice, DeeplyNestedSharedStringReadsWithoutRecursion)
{
    const int depth = 100000;
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/sharedStrings.xml")] =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si>" + QByteArray("<r>").repeated(depth) +
        "<t>deep</t>" + QByteArray("</r>").repeated(depth) + "</si><si><t>one</t></si></sst>";
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>");
    parts[QStringLiteral("[Content_Types].xml")] =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    const QString path = Path(QStringLiteral("deep.xlsx"));
    SavePackage(path, parts);
    EXPECT_LT(QFileInfo(path).size(), 32 * 1024);

    EXPECT_EQ(Grid->GetXLSSheets(path), QStringList{QStringLiteral("S")});
    Grid->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("deep"), QStringLiteral("one")}}));

    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("S"), QStringLiteral("Added")}));
    TLoomStringGrid *again = NewGrid();
    again->LoadFromXLSSheet(path, QStringLiteral("S"));
    EXPECT_EQ(CellsOf(*again), (QList<QStringList>{{QStringLiteral("deep"), QStringLiteral("one")}}));
}

// A sheet nested deeper than a workbook's parts ever are (a million
// levels; an element of three bytes opens one, so a few hundred kilobytes
// packed opened tens of millions and held their names) is refused on load,
// on the sheet list's neighbours and on a save into the workbook, the file
// untouched; at the bound itself it reads.
TEST_F(GridOffice, ASheetNestedPastTheDepthBoundIsRefused)
{
    for (const size_t depth : {gridxml::PullDepthBound - 2, gridxml::PullDepthBound - 1}) {
        SCOPED_TRACE(depth);
        std::map<QString, QByteArray> parts = MinimalParts();
        // Two levels are the worksheet's and the element's own.
        parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
            Sheet(("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><extLst>" +
                   QByteArray("<a>").repeated(qsizetype(depth)) + QByteArray("</a>").repeated(qsizetype(depth)) +
                   "</extLst><sheetData>")
                      .constData());
        parts[QStringLiteral("[Content_Types].xml")] =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
        const QString path = Path(QStringLiteral("nested.xlsx"));
        SavePackage(path, parts);
        const QByteArray before = ReadBytes(path);
        const bool within = depth < gridxml::PullDepthBound - 1;
        QString load, save;
        try {
            Grid->LoadFromXLS(path);
        } catch (const Exception &e) {
            load = e.Message();
        }
        try {
            Grid->SaveToXLSSheet(path, QStringLiteral("S"));
        } catch (const Exception &e) {
            save = e.Message();
        }
        EXPECT_EQ(load.contains(QLatin1String("nested more than")), !within) << load.toStdString();
        EXPECT_EQ(save.contains(QLatin1String("nested more than")), !within) << save.toStdString();
        if (!within) {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}

// A shared string shown by many cells counts once for each on load, as the
// grid holds it in each and the legacy reader counts it: a string of a
// mebibyte of letters shown by 257 cells passes the characters a grid
// loads and is refused, read once; shown by three it loads.
TEST_F(GridOffice, ASharedStringCountsInEveryCellThatShowsIt)
{
    for (const int cells : {3, 257}) {
        SCOPED_TRACE(cells);
        std::map<QString, QByteArray> parts = MinimalParts();
        parts[QStringLiteral("xl/sharedStrings.xml")] =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
            QByteArray(1 << 20, 'x') + "</t></si></sst>";
        QByteArray rows;
        for (int r = 1; r <= cells; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                    "\" t=\"s\"><v>0</v></c></row>";
        parts[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet(rows.constData());
        const QString path = Path(QStringLiteral("shared.xlsx"));
        SavePackage(path, parts);
        QString message;
        try {
            Grid->LoadFromXLS(path);
        } catch (const Exception &e) {
            message = e.Message();
        }
        if (cells == 3) {
            EXPECT_EQ(message, QString());
            EXPECT_EQ(CellsOf(*Grid), QList<QStringList>(3, QStringList{QString(1 << 20, u'x')}));
        } else {
            EXPECT_TRUE(message.contains(QStringLiteral("more than %1 characters").arg(gridload::MaxLoadChars)))
                << message.toStdString();
        }
    }
}

// Python listing a workbook's sheets with their ids, as the workbook part
// of the package says.
const char *const kSheetIds = R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
with zipfile.ZipFile(sys.argv[1]) as z:
    wb = ET.fromstring(z.read('xl/workbook.xml'))
print(json.dumps([[s.get('name'), s.get('sheetId')] for s in wb.find(M + 'sheets')]))
)";

const QByteArray kContentTypes = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";

// An added sheet takes the id after the highest one the workbook uses, not
// after the last sheet's nor the count of sheets: two sheets sharing an id
// are one sheet to the references that name it.
TEST_F(GridOffice, AnAddedSheetTakesTheIdAfterTheHighest)
{
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/workbook.xml")].replace(
        "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>",
        "<sheet name=\"S\" sheetId=\"7\" r:id=\"rId1\"/><sheet name=\"T\" sheetId=\"3\" r:id=\"rId3\"/>");
    QByteArray &rels = parts[QStringLiteral("xl/_rels/workbook.xml.rels")];
    rels.insert(rels.indexOf("</Relationships>"),
                "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>");
    parts[QStringLiteral("xl/worksheets/sheet2.xml")] = Sheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>");
    parts[QStringLiteral("[Content_Types].xml")] = kContentTypes;
    const QString path = Path(QStringLiteral("ids.xlsx"));
    SavePackage(path, parts);
    Fill(*Grid, {{QStringLiteral("x")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    Grid->SaveToXLSSheet(path, QStringLiteral("More"));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kSheetIds), {path}),
              (QList<QStringList>{{QStringLiteral("S"), QStringLiteral("7")},
                                  {QStringLiteral("T"), QStringLiteral("3")},
                                  {QStringLiteral("Added"), QStringLiteral("8")},
                                  {QStringLiteral("More"), QStringLiteral("9")}}));
}

// A sheet relationship may name a part no package can hold (the reader
// refuses a package holding such an entry, so the sheet never had one):
// replacing that sheet wrote its table under the name, and the workbook
// never opened again. The table goes under a free part name of its own, the
// relationship points at it, and the workbook opens with every sheet, again
// after a second save; openpyxl reads it too.
TEST_F(GridOffice, ASheetWhosePartNameIsUnsafeIsWrittenUnderASafeOne)
{
    for (const char *target : {"/xl/worksheets/sheet2.x:ml", "worksheets\\..\\..\\sheet2.xml"}) {
        SCOPED_TRACE(target);
        std::map<QString, QByteArray> parts = MinimalParts();
        parts[QStringLiteral("xl/workbook.xml")].replace(
            "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>",
            "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Data\" sheetId=\"2\" r:id=\"rId3\"/>");
        QByteArray &rels = parts[QStringLiteral("xl/_rels/workbook.xml.rels")];
        rels.insert(rels.indexOf("</Relationships>"),
                    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/worksheet\" Target=\"" + QByteArray(target) + "\"/>");
        // Types as office programs write them (openpyxl finds the workbook by its type).
        parts[QStringLiteral("[Content_Types].xml")] =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
        const QString path = Path(QStringLiteral("unsafe.xlsx"));
        SavePackage(path, parts);
        ASSERT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("S"), QStringLiteral("Data")}));
        TLoomStringGrid *kept = NewEmptyGrid();
        kept->LoadFromXLSSheet(path, QStringLiteral("S"));
        const QList<QStringList> first = CellsOf(*kept);

        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            Fill(*Grid, {{QStringLiteral("saved %1").arg(save), QStringLiteral("x")}});
            Grid->SaveToXLSSheet(path, QStringLiteral("Data"));
            ASSERT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("S"), QStringLiteral("Data")}));
            TLoomStringGrid *back = NewEmptyGrid();
            back->LoadFromXLSSheet(path, QStringLiteral("Data"));
            EXPECT_EQ(CellsOf(*back), (QList<QStringList>{{QStringLiteral("saved %1").arg(save), QStringLiteral("x")}}));
            back->LoadFromXLSSheet(path, QStringLiteral("S"));
            EXPECT_EQ(CellsOf(*back), first);
            const gridzip::TZipPackage saved = gridzip::TZipPackage::Load(path);
            EXPECT_TRUE(saved.Has(QStringLiteral("xl/worksheets/sheet2.xml")));
            EXPECT_EQ(saved.Names().size(), 7);
        }
        const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlDump), {path});
        ASSERT_GE(other.size(), 1);
        EXPECT_EQ(other[0], (QStringList{QStringLiteral("S"), QStringLiteral("Data")}));
        EXPECT_TRUE(other.contains(QStringList{QStringLiteral("saved 1"), QStringLiteral("x")}));

    }
}

// A sheet id is a number the workbook chooses: one at the top of the range
// left no "next" id for an added sheet (an overflow). Every sheet added
// after it then takes the lowest id no sheet uses, each one its own.
TEST_F(GridOffice, AnAddedSheetGetsAnUnusedIdAfterTheHighestPossible)
{
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/workbook.xml")].replace("sheetId=\"1\"", "sheetId=\"2147483647\"");
    parts[QStringLiteral("[Content_Types].xml")] = kContentTypes;
    const QString path = Path(QStringLiteral("topid.xlsx"));
    SavePackage(path, parts);
    Fill(*Grid, {{QStringLiteral("x")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    Grid->SaveToXLSSheet(path, QStringLiteral("Third"));
    Grid->SaveToXLSSheet(path, QStringLiteral("Fourth"));
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("S"), QStringLiteral("Added"), QStringLiteral("Third"),
                                                     QStringLiteral("Fourth")}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kSheetIds), {path}),
              (QList<QStringList>{{QStringLiteral("S"), QStringLiteral("2147483647")},
                                  {QStringLiteral("Added"), QStringLiteral("1")},
                                  {QStringLiteral("Third"), QStringLiteral("2")},
                                  {QStringLiteral("Fourth"), QStringLiteral("3")}}));
}

// A table of millions of shared strings used to be read whole to show one
// cell (1.9 GB for 4.5 million strings). The sheet now takes the strings it
// shows, in one pass, whatever their order: repeated, out of order, the first
// and the last; rich runs joined and phonetic runs left out.
TEST_F(GridOffice, SheetTakesTheSharedStringsItShows)
{
    const int items = 200000;
    QByteArray sst = "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (int i = 0; i < items; ++i) {
        if (i == 7)
            sst += "<x:si><x:r><x:t>se</x:t></x:r><x:rPh><x:t>ignored</x:t></x:rPh><x:r><x:t>ven</x:t></x:r></x:si>";
        else
            sst += "<x:si><x:t>s" + QByteArray::number(i) + "</x:t></x:si>";
    }
    sst += "</x:sst>";
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/sharedStrings.xml")] = sst;
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>199999</v></c><c r=\"B1\" t=\"s\"><v>7</v></c></row>"
              "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>199999</v></c>"
              "<c r=\"C2\" t=\"s\"><v>7</v></c></row>");
    const QString path = Path(QStringLiteral("many.xlsx"));
    SavePackage(path, parts);
    Grid->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{
                                  {QStringLiteral("s199999"), QStringLiteral("seven"), QString()},
                                  {QStringLiteral("s0"), QStringLiteral("s199999"), QStringLiteral("seven")},
                              }));
    // One past the last string: the whole sheet is refused.
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
        Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>200000</v></c></row>");
    SavePackage(path, parts);
    const QList<QStringList> before = CellsOf(*Grid);
    EXPECT_THROW(Grid->LoadFromXLS(path), Exception);
    EXPECT_EQ(CellsOf(*Grid), before);
}

// The peak resident size of this process grows by this much while `run` runs
// (-1 where the kernel does not let the peak be reset).
qint64 PeakGrowth(const std::function<void()> &run)
{
    const auto status = [](const char *key) -> qint64 {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
        return -1;
    };
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool canReset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = status("VmRSS:");
    run();
    return canReset && before >= 0 ? status("VmHWM:") - before : -1;
}

// 450,000 shared strings, one of them shown: a tenth of a workbook's 4.5
// million, for which the whole table was read (1.9 GB) to show that one
// cell. The sheet now keeps only what it shows, so the load grows the
// process by far less than the strings would take (holding every string
// grows it by about 86 MB under the sanitizers, the one shown by about 5;
// the bound leaves room for the sanitizers' quarantine of freed blocks).
TEST_F(GridOffice, OneCellOfHundredsOfThousandsOfSharedStringsNeedsLittleMemory)
{
    const int items = 450000;
    const QString path = Path(QStringLiteral("millions.xlsx"));
    {
        QByteArray sst;
        sst.reserve(qsizetype(items) * 28 + 200);
        sst += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (int i = 0; i < items; ++i) {
            sst += "<si><t>string ";
            sst += QByteArray::number(i);
            sst += "</t></si>";
        }
        sst += "</sst>";
        std::map<QString, QByteArray> parts = MinimalParts();
        parts[QStringLiteral("xl/sharedStrings.xml")] = std::move(sst);
        parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
            Sheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + QByteArray::number(items - 1) + "</v></c></row>");
        SavePackage(path, parts);
    }
    const qint64 growth = PeakGrowth([&] { Grid->LoadFromXLS(path); });
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("string %1").arg(items - 1)}}));
    if (growth >= 0) {
        EXPECT_LT(growth, qint64(32) << 20) << growth / (1 << 20) << " MB";
    }
}

TEST_F(GridOffice, InflatingEntriesStopAtTheLimit)
{
    // 16 MB of zeros deflate to a few kilobytes; the package's directory
    // says so, and the entry is refused from it before a byte is inflated.
    const QString path = Path(QStringLiteral("bomb.zip"));
    ASSERT_EQ(RunPython(QStringLiteral("import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
                                       "    with z.open('xl/worksheets/sheet1.xml', 'w') as f:\n"
                                       "        block = bytes(1 << 20)\n"
                                       "        for i in range(16): f.write(block)\n"),
                        {path}),
              0);
    EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
    try {
        gridzip::TZipPackage::Load(path, 1 << 20, 4 << 20);
        FAIL() << "no error";
    } catch (const gridzip::EZipError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("inflates beyond 1048576 bytes, the limit of one entry")))
            << e.Message().toStdString();
    }
    try {
        gridzip::TZipPackage::Load(path, 32 << 20, 8 << 20);
        FAIL() << "no error";
    } catch (const gridzip::EZipError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("inflate beyond 8388608 bytes, the limit of all entries together")))
            << e.Message().toStdString();
    }
    EXPECT_NO_THROW(gridzip::TZipPackage::Load(path, 32 << 20, 64 << 20));
    // Streamed the same: the stream fails at once and says why.
    const gridzip::TZipPackage lazy = gridzip::TZipPackage::Open(path, 1 << 20, 4 << 20);
    const std::unique_ptr<gridzip::TPartStream> part = lazy.OpenPart(QStringLiteral("xl/worksheets/sheet1.xml"));
    char buf[4096];
    EXPECT_LE(part->read(buf, sizeof buf), 0);
    EXPECT_TRUE(part->Failure().contains(QStringLiteral("inflates beyond 1048576 bytes"))) << part->Failure().toStdString();
    EXPECT_THROW(part->CheckRead(), gridzip::EZipError);
    EXPECT_THROW(lazy.Part(QStringLiteral("xl/worksheets/sheet1.xml")), gridzip::EZipError);
    EXPECT_EQ(lazy.Inflated(), 0);

    // A directory that understates the size buys nothing: the entry gives
    // no more than it declared, and is damaged.
    const QString liar = Path(QStringLiteral("liar.zip"));
    ASSERT_EQ(RunPython(QStringLiteral("import struct, sys\n"
                                       "b = bytearray(open(sys.argv[1], 'rb').read())\n"
                                       "for sig, off in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
                                       "    at = b.find(sig)\n"
                                       "    struct.pack_into('<I', b, at + off, 1000)\n"
                                       "open(sys.argv[2], 'wb').write(b)\n"),
                        {path, liar}),
              0);
    const gridzip::TZipPackage understated = gridzip::TZipPackage::Open(liar, 32 << 20, 64 << 20);
    const std::unique_ptr<gridzip::TPartStream> lying = understated.OpenPart(QStringLiteral("xl/worksheets/sheet1.xml"));
    qint64 total = 0;
    for (qint64 got; (got = lying->read(buf, sizeof buf)) > 0;)
        total += got;
    EXPECT_LE(total, 1000);
    EXPECT_FALSE(lying->Failure().isEmpty());
    EXPECT_LE(understated.Inflated(), 1000);
    EXPECT_THROW(gridzip::TZipPackage::Load(liar, 32 << 20, 64 << 20), gridzip::EZipError);
}

// The limit of one entry is a size an entry may have: a sheet of exactly
// that many bytes is read, by every road (the package read whole, a part
// inflated when it is asked for, a sheet streamed); one byte less refuses it.
TEST_F(GridOffice, ASheetExactlyAtTheEntryLimitIsRead)
{
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[sheet] = Sheet("<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>") + QByteArray(100000, ' ');
    const qint64 size = parts[sheet].size();
    for (const auto &[name, bytes] : parts)
        ASSERT_LE(bytes.size(), size) << name.toStdString();
    const QString path = Path(QStringLiteral("exact.xlsx"));
    SavePackage(path, parts);
    const qint64 total = qint64(1) << 30;

    struct Road {
        const char *what;
        std::function<qint64(qint64 limit)> read; // the sheet's bytes or cells
        qint64 want;
    };
    const std::vector<Road> roads = {
        {"package read whole", [&](qint64 limit) { return qint64(gridzip::TZipPackage::Load(path, limit, total).Part(sheet).size()); }, size},
        {"part on demand", [&](qint64 limit) { return qint64(gridzip::TZipPackage::Open(path, limit, total).Part(sheet).size()); }, size},
        {"sheet streamed",
         [&](qint64 limit) {
             return qint64(gridxlsx::TWorkbook(gridzip::TZipPackage::Open(path, limit, total)).ReadSheet(0).Cells.size());
         },
         1},
    };
    for (const Road &r : roads) {
        SCOPED_TRACE(r.what);
        qint64 got = -1;
        EXPECT_NO_THROW(got = r.read(size));
        EXPECT_EQ(got, r.want);
        try {
            r.read(size - 1);
            ADD_FAILURE() << "no error";
        } catch (const gridzip::EZipError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("the limit of one entry"))) << e.Message().toStdString();
        }
    }
}

// The total budget counts what was inflated before: once a sheet was read, a
// part that declares more than is left is refused from its directory entry,
// before a byte of it is inflated, by every road; one that needs exactly
// what is left is read.
TEST_F(GridOffice, APartBeyondWhatIsLeftOfTheBudgetIsRefusedBeforeInflating)
{
    const QString second = QStringLiteral("xl/worksheets/sheet2.xml");
    std::map<QString, QByteArray> parts = MinimalParts();
    parts[QStringLiteral("xl/workbook.xml")].replace("</sheets>",
                                                     "<sheet name=\"T\" sheetId=\"2\" r:id=\"rId3\"/></sheets>");
    QByteArray &rels = parts[QStringLiteral("xl/_rels/workbook.xml.rels")];
    rels.insert(rels.indexOf("</Relationships>"),
                "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>");
    parts[second] = Sheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>") + QByteArray(60000, ' ');
    const qint64 size = parts[second].size();
    // Reading a sheet weighs the shared strings with it, which are streamed
    // and never kept.
    const qint64 withShared = size + parts[QStringLiteral("xl/sharedStrings.xml")].size();
    const QString path = Path(QStringLiteral("budget.xlsx"));
    SavePackage(path, parts);
    const qint64 entry = qint64(1) << 30;
    qint64 first = 0; // what the workbook's structure and its first sheet inflate
    {
        const gridzip::TZipPackage p = gridzip::TZipPackage::Open(path, entry, entry);
        gridxlsx::TWorkbook(p).ReadSheet(0);
        first = p.Inflated();
    }
    ASSERT_GT(first, 0);

    struct Road {
        const char *what;
        qint64 needs;
        std::function<bool(const gridzip::TZipPackage &, const gridxlsx::TWorkbook &)> read; // false: refused
    };
    const std::vector<Road> roads = {
        {"sheet", withShared,
         [](const gridzip::TZipPackage &, const gridxlsx::TWorkbook &book) { return book.ReadSheet(1).Cells.size() == 1; }},
        {"part", size,
         [&](const gridzip::TZipPackage &p, const gridxlsx::TWorkbook &) { return p.Part(second).size() == size; }},
        {"stream", size,
         [&](const gridzip::TZipPackage &p, const gridxlsx::TWorkbook &) {
             const std::unique_ptr<gridzip::TPartStream> s = p.OpenPart(second);
             if (!s->Failure().isEmpty())
                 throw gridzip::EZipError(s->Failure());
             return s->readAll().size() == size && s->Failure().isEmpty();
         }},
    };
    for (const Road &r : roads) {
        for (const qint64 left : {r.needs, r.needs - 1}) {
            SCOPED_TRACE(std::string(r.what) + " with " + std::to_string(left) + " bytes left");
            const gridzip::TZipPackage p = gridzip::TZipPackage::Open(path, entry, first + left);
            const gridxlsx::TWorkbook book(p);
            ASSERT_NO_THROW(book.ReadSheet(0));
            ASSERT_EQ(p.Inflated(), first);
            if (left == r.needs) {
                EXPECT_TRUE(r.read(p, book));
                continue;
            }
            try {
                r.read(p, book);
                ADD_FAILURE() << "no error";
            } catch (const gridzip::EZipError &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("the limit of all entries together")))
                    << e.Message().toStdString();
            }
            EXPECT_EQ(p.Inflated(), first);
        }
    }
}

// A workbook is weighed by what its directory declares before a part is
// inflated: what reading a sheet needs (the sheet, the shared strings, the
// styles) together, and every part when a sheet is added. The refusal names
// the limit that was hit.
TEST_F(GridOffice, WorkbookBombsAreRefusedBeforeInflating)
{
    // Three parts of 900 KB with an entry limit of 1 MB and a total of 2 MB:
    // each fits, together they do not.
    {
        const QString path = Path(QStringLiteral("three.xlsx"));
        std::map<QString, QByteArray> parts = MinimalParts();
        const QByteArray padding(900 * 1024, ' ');
        parts[QStringLiteral("xl/worksheets/sheet1.xml")] = Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") + padding;
        parts[QStringLiteral("xl/sharedStrings.xml")] += padding;
        parts[QStringLiteral("xl/styles.xml")] = "<styleSheet/>" + padding;
        QByteArray &rels = parts[QStringLiteral("xl/_rels/workbook.xml.rels")];
        rels.insert(rels.indexOf("</Relationships>"),
                    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/styles\" Target=\"styles.xml\"/>");
        SavePackage(path, parts);
        EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
        const gridzip::TZipPackage package = gridzip::TZipPackage::Open(path, 1 << 20, 2 << 20);
        const gridxlsx::TWorkbook book(package);
        EXPECT_EQ(book.SheetNames(), QStringList{QStringLiteral("S")});
        const qint64 structure = package.Inflated();
        EXPECT_LT(structure, 4096);
        try {
            book.ReadSheet(0);
            FAIL() << "no error";
        } catch (const gridzip::EZipError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("inflate beyond 2097152 bytes, the limit of all entries "
                                                            "together")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(package.Inflated(), structure);
        // Within the limits the same workbook reads.
        const gridzip::TZipPackage roomy = gridzip::TZipPackage::Open(path, 1 << 20, 4 << 20);
        EXPECT_EQ(gridxlsx::TWorkbook(roomy).ReadSheet(0).Cells.size(), 1u);
    }

    // A sheet that declares more than one entry may hold (the defaults): the
    // grid refuses to load it at once, the file as it was. A sheet added
    // beside it leaves it as it stands, packed: not a byte of it inflated.
    const QString bomb = Path(QStringLiteral("bomb.xlsx"));
    std::map<QString, QByteArray> parts = MinimalParts();
    parts.erase(QStringLiteral("xl/worksheets/sheet1.xml"));
    parts[QStringLiteral("[Content_Types].xml")] =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    SavePackage(bomb, parts);
    ASSERT_EQ(RunPython(QStringLiteral("import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1], 'a', zipfile.ZIP_DEFLATED, compresslevel=1) as z:\n"
                                       "    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:\n"
                                       "        block = b' ' * (1 << 20)\n"
                                       "        for i in range(%1): f.write(block)\n")
                            .arg(gridzip::MaxEntrySize / (1 << 20) + 1),
                        {bomb}),
              0);
    const QByteArray before = ReadBytes(bomb);
    EXPECT_LT(before.size(), 2 << 20);
    WriteBytes(Path(QStringLiteral("bomb0.xlsx")), before);
    Fill(*Grid, {{QStringLiteral("keep")}});
    try {
        Grid->LoadFromXLS(bomb);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("the limit of one entry"))) << e.Message().toStdString();
    }
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("keep")}}));
    EXPECT_EQ(ReadBytes(bomb), before);
    const qint64 inflated = gridzip::PackageWork().Inflated;
    Grid->SaveToXLSSheet(bomb, QStringLiteral("New"));
    EXPECT_LT(gridzip::PackageWork().Inflated - inflated, 1 << 20);
    EXPECT_EQ(RunPython(QStringLiteral("import sys, zipfile\n"
                                       "a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])\n"
                                       "n = 'xl/worksheets/sheet1.xml'\n"
                                       "sys.exit(0 if (a.getinfo(n).compress_size, a.getinfo(n).file_size) == "
                                       "(b.getinfo(n).compress_size, b.getinfo(n).file_size) else 1)\n"),
                        {Path(QStringLiteral("bomb0.xlsx")), bomb}),
              0);
    const gridxlsx::TWorkbook saved = gridxlsx::TWorkbook::Open(bomb);
    EXPECT_EQ(saved.SheetNames(), QStringList({QStringLiteral("S"), QStringLiteral("New")}));
    EXPECT_EQ(saved.ReadSheet(1).Cells.size(), 1u);
}

// Python printing the body of a document: per element its kind, and for a
// table its rows of (text, alignment) cells.
const char *const kDocxDump = R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    names = z.namelist()
    assert '[Content_Types].xml' in names and '_rels/.rels' in names
    body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
def text(e):
    out = ''
    for n in e.iter():
        if n.tag == W + 't': out += n.text or ''
        elif n.tag == W + 'br': out += '\n'
        elif n.tag == W + 'tab': out += '\t'
    return out
rows = []
for e in body:
    tag = e.tag[len(W):]
    if tag == 'tbl':
        rows.append(['table'])
        for tr in e.findall(W + 'tr'):
            cells = []
            for tc in tr.findall(W + 'tc'):
                jc = tc.find('.//' + W + 'jc')
                cells.append(text(tc) + ('|' + jc.get(W + 'val') if jc is not None else ''))
            rows.append(cells)
    elif tag == 'p':
        rows.append(['p', text(e)])
    else:
        rows.append([tag])
print(json.dumps(rows))
)";

TEST_F(GridOffice, DocumentTableHoldsTheCells)
{
    Fill(*Grid, {{QStringLiteral("a"), QStringLiteral("b & <c>")}, {QStringLiteral("x\r\ny"), QStringLiteral("12")}});
    Grid->SetAlignments(1, 1, TAlignment::taRightJustify);
    Grid->SetAlignments(0, 0, TAlignment::taCenter);
    Grid->SaveToDOC(Path(QStringLiteral("t.docx")));
    const QList<QStringList> want = {
        {QStringLiteral("table")},
        {QStringLiteral("a|center"), QStringLiteral("b & <c>")},
        {QStringLiteral("x\ny"), QStringLiteral("12|right")},
        {QStringLiteral("p"), QString()},
        {QStringLiteral("p"), QString()},
        {QStringLiteral("sectPr")},
    };
    EXPECT_EQ(PythonRows(QString::fromLatin1(kDocxDump), {Path(QStringLiteral("t.docx"))}), want);
}

TEST_F(GridOffice, AppendedTableGoesAfterTheBookmarkOrAtTheEnd)
{
    const QString path = Path(QStringLiteral("d.docx"));
    auto makeDoc = [&] {
        gridzip::TZipPackage p;
        p.SetPart(QStringLiteral("[Content_Types].xml"),
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
        p.SetPart(QStringLiteral("_rels/.rels"),
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("word/document.xml"),
                  "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                  "<w:p><w:r><w:t>first</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"B\"/>"
                  "<w:bookmarkEnd w:id=\"0\"/></w:p><w:p><w:r><w:t>last</w:t></w:r></w:p><w:sectPr/></w:body>"
                  "</w:document>");
        p.SetPart(QStringLiteral("word/styles.xml"), "<keep/>");
        p.Save(path);
    };
    Fill(*Grid, {{QStringLiteral("t")}});
    Grid->SetText(QStringLiteral("Caption"));
    struct Case {
        const char *bookmark;
        QList<QStringList> want;
    };
    const QStringList cap{QStringLiteral("p"), QStringLiteral("Caption")};
    const QStringList first{QStringLiteral("p"), QStringLiteral("first")};
    const QStringList last{QStringLiteral("p"), QStringLiteral("last")};
    const QStringList table{QStringLiteral("table")}, cell{QStringLiteral("t")}, empty{QStringLiteral("p"), QString()};
    const QStringList sect{QStringLiteral("sectPr")};
    const std::vector<Case> cases = {
        {"B", {cap, first, table, cell, empty, last, sect}},
        {"nowhere", {cap, first, last, table, cell, empty, sect}},
    };
    for (const Case &c : cases) {
        makeDoc();
        Grid->AppendToDoc(path, QString::fromLatin1(c.bookmark));
        EXPECT_EQ(PythonRows(QString::fromLatin1(kDocxDump), {path}), c.want) << c.bookmark;
        EXPECT_EQ(gridzip::TZipPackage::Load(path).Part(QStringLiteral("word/styles.xml")), QByteArray("<keep/>"));
    }
    EXPECT_THROW(Grid->AppendToDoc(Path(QStringLiteral("missing.docx")), QString()), gridzip::EZipError);
}

// The bookmark search went down the document with one call per level: a
// document nested a million elements deep overflowed the stack. Half a
// million levels, about as deep as a part packed tight may be to be parsed
// (gridxml::MaxPartWeight), are far more than a stack holds calls.
TEST_F(GridOffice, AppendFindsTheBookmarkBehindADeeplyNestedParagraph)
{
    const int depth = 500000;
    const QString path = Path(QStringLiteral("deep.docx"));
    gridzip::TZipPackage p;
    p.SetPart(QStringLiteral("_rels/.rels"),
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("word/document.xml"),
              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>" +
                  QByteArray("<w:r>").repeated(depth) + QByteArray("</w:r>").repeated(depth) +
                  "</w:p><w:p><w:bookmarkStart w:id=\"0\" w:name=\"B\"/></w:p><w:p/><w:sectPr/></w:body></w:document>");
    p.Save(path);
    Fill(*Grid, {{QStringLiteral("t")}});
    Grid->AppendToDoc(path, QStringLiteral("B"));
    const QByteArray doc = gridzip::TZipPackage::Load(path).Part(QStringLiteral("word/document.xml"));
    const qsizetype bookmark = doc.indexOf("w:bookmarkStart");
    const qsizetype table = doc.indexOf("<w:tbl>");
    ASSERT_GT(bookmark, 0);
    EXPECT_GT(table, bookmark);
    EXPECT_LT(table, doc.indexOf("w:sectPr"));
    EXPECT_GE(doc.count("<w:r"), depth); // the nesting kept
}

} // namespace
} // namespace gridfilestest
