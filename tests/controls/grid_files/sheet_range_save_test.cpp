// A grid saved into a worksheet that exists writes the cells of its range
// (column A of row 1 to its last column and row) and nothing else: every
// other cell, every look and element of the sheet, and every other part of
// the workbook stay as they were, as openpyxl reads them. What cannot be
// written so (an array formula cut in two, a table header renamed, a sheet
// that does not parse, a name another sheet has in another case) is refused
// with the file untouched.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/formats/xlsx/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/containers/grid_zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QStringEncoder>
#include <map>
#include <set>

namespace sheetrangesavetest {
namespace {

using gridfilestest::GridFiles;

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kPkg = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray kSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

QString Fixture(const char *name)
{
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// The workbook of the report: "Data" of 10 x 10 cells (texts, numbers, a
// formula in J10, a shared formula in C1:C6, bold E5, a percent on B2, a
// Text format on C3, widths on A and F, panes frozen at B2, G1:H1 merged, a
// list validation on I2:I5, a conditional format, a comment on H8, a link
// on J1, a row height, a hidden column, print settings and a tab colour)
// and a second sheet "Other" whose formula names Data.
const char *const kMakeWorkbook = R"(
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
for r in range(1, 11):
    for c in range(1, 11):
        ws.cell(r, c, ('t%d_%d' % (r, c)) if (r + c) % 3 else r * 10 + c + 0.5)
ws['J10'] = '=1+2'
ws['E5'].font = Font(bold=True)
ws['B2'].number_format = '0%'
ws['C3'].number_format = '@'
ws['A3'].fill = PatternFill('solid', fgColor='FFFF00')
ws.column_dimensions['A'].width = 30
ws.column_dimensions['F'].width = 7
ws.column_dimensions['E'].hidden = True
ws.row_dimensions[2].height = 40
ws.freeze_panes = 'B2'
ws.merge_cells('G1:H1')
dv = DataValidation(type='list', formula1='"a,b,c"')
ws.add_data_validation(dv)
dv.add('I2:I5')
ws.conditional_formatting.add('A1:J10', CellIsRule(operator='greaterThan', formula=['50'], fill=PatternFill('solid', fgColor='FF0000')))
ws['H8'].comment = Comment('note', 'me')
ws['J1'].hyperlink = 'http://example.invalid/'
ws.sheet_properties.tabColor = '1072BA'
ws.page_setup.orientation = 'landscape'
ws.print_options.gridLines = True
o = wb.create_sheet('Other')
o['A1'] = 'other'
o['B1'] = '=Data!J10*2'
wb.save(sys.argv[1])
)";

// Before and after as openpyxl reads them, compared: on the sheet written,
// every cell outside the range keeps its value (a formula as its text) and
// style, every cell inside holds the saved text (a number where it reads as
// one, except in a Text cell) with its old style; every other sheet holds
// what it held; and each sheet's other elements are equal. Prints the list
// of differences.
const char *const kCompare = R"(
import datetime, json, re, sys, openpyxl
from openpyxl.utils.datetime import to_excel
before = openpyxl.load_workbook(sys.argv[1])
after = openpyxl.load_workbook(sys.argv[2])
rows = json.loads(sys.argv[3])
target = sys.argv[4]
diffs = []
def style(c):
    if type(c).__name__ == 'MergedCell':
        return None
    return [c.number_format, c.font.b, c.font.i, str(c.fill.fgColor.rgb), c.alignment.horizontal, c.protection.locked]
def saved(text, cell):
    if text == '':
        return None
    if cell.number_format == '@' or not re.fullmatch(r'-?(0|[1-9][0-9]*)(\.[0-9]+)?', text) or len(re.sub(r'\D', '', text)) > 15:
        return text
    return float(text) if '.' in text else int(text)
def looks(ws):
    return {
        'widths': sorted((k, v.width, v.hidden) for k, v in ws.column_dimensions.items()),
        'heights': sorted((k, v.height) for k, v in ws.row_dimensions.items() if v.height),
        'panes': ws.freeze_panes,
        'merged': sorted(str(m) for m in ws.merged_cells.ranges),
        'validation': sorted((str(v.sqref), v.formula1) for v in ws.data_validations.dataValidation),
        'conditional': sorted(str(k.sqref) for k in ws.conditional_formatting),
        'comments': sorted((c.coordinate, c.comment.text) for row in ws.iter_rows() for c in row if c.comment),
        'links': sorted((c.coordinate, c.hyperlink.target) for row in ws.iter_rows() for c in row if c.hyperlink),
        'tables': sorted((t.displayName, t.ref, [c.name for c in t.tableColumns]) for t in ws.tables.values()),
        'state': ws.sheet_state,
        'tab': str(ws.sheet_properties.tabColor.rgb) if ws.sheet_properties.tabColor else None,
        'orientation': ws.page_setup.orientation,
        'grid': ws.print_options.gridLines,
        'filter': ws.auto_filter.ref,
    }
if before.sheetnames != after.sheetnames:
    diffs.append(['sheets', before.sheetnames, after.sheetnames])
for ws in before.worksheets:
    wa = after[ws.title]
    height = len(rows) if ws.title == target else 0
    width = max(len(r) for r in rows) if ws.title == target else 0
    places = {(c.row, c.column) for row in ws.iter_rows() for c in row} | {(c.row, c.column) for row in wa.iter_rows() for c in row}
    for (r, c) in sorted(places):
        b, a = ws.cell(r, c), wa.cell(r, c)
        got = a.value
        if r <= height and c <= width:
            text = rows[r - 1][c - 1] if c <= len(rows[r - 1]) else ''
            want = saved(text, b)
            # What openpyxl shows for such a cell: a date for a number in a
            # date format, a link's target in a cell without a value, nothing
            # in a cell a merged area covers.
            if type(a).__name__ == 'MergedCell':
                continue
            if b.is_date and isinstance(got, datetime.datetime) and isinstance(want, (int, float)):
                got = want if abs(to_excel(got) - want) < 1e-9 else got
            if want is None and a.hyperlink is not None and got == a.hyperlink.target:
                got = None
        else:
            want = b.value
        if got != want or type(got) != type(want):
            diffs.append([ws.title, a.coordinate, 'value', repr(want), repr(a.value)])
        if style(a) != style(b):
            diffs.append([ws.title, a.coordinate, 'style', style(b), style(a)])
    lb, la = looks(ws), looks(wa)
    for k in lb:
        if lb[k] != la[k]:
            diffs.append([ws.title, k, repr(lb[k]), repr(la[k])])
    if ws.title == target:
        from openpyxl.utils.cell import range_boundaries
        _, _, right, bottom = range_boundaries(wa.dimensions)
        _, _, right0, bottom0 = range_boundaries(ws.dimensions)
        if right < max(right0, width) or bottom < max(bottom0, height):
            diffs.append([ws.title, 'dimension', ws.dimensions, wa.dimensions])
print(json.dumps(diffs))
)";

// The parts of a package whose bytes differ between two files, and those
// only one of them holds.
const char *const kChangedParts = R"(
import json, sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
na, nb = set(a.namelist()), set(b.namelist())
print(json.dumps([[n] for n in sorted(na ^ nb)] + [[n] for n in sorted(na & nb) if a.read(n) != b.read(n)]))
)";

// Each sheet's cells as openpyxl reads them: name, then "coordinate=value"
// (formulas as their text; numbers by repr) for every cell with a value.
const char *const kCells = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    out.append([ws.title + ('' if ws.sheet_state == 'visible' else ' ' + ws.sheet_state)] +
               [c.coordinate + '=' + (c.value if isinstance(c.value, str) else repr(c.value))
                for row in ws.iter_rows() for c in row if c.value is not None])
print(json.dumps(out))
)";

QString RowsJson(const QList<QStringList> &rows)
{
    QJsonArray a;
    for (const QStringList &r : rows)
        a.append(QJsonArray::fromStringList(r));
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

class SheetRangeSave : public GridFiles
{
protected:
    // Saves rows into the sheet of that name through the grid.
    void Save(const QString &path, const QString &sheet, const QList<QStringList> &rows)
    {
        TLoomStringGrid *g = NewGrid();
        Fill(*g, rows);
        g->SaveToXLSSheet(path, sheet);
    }
    // The refusal's message; the file must be left byte for byte.
    QString Refusal(const QString &path, const QString &sheet, const QList<QStringList> &rows)
    {
        const QByteArray before = ReadBytes(path);
        QString message;
        try {
            Save(path, sheet, rows);
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_EQ(ReadBytes(path), before) << message.toStdString();
        return message;
    }
    QList<QStringList> Differences(const QString &before, const QString &after, const QList<QStringList> &rows,
                                   const QString &sheet)
    {
        return PythonRows(QString::fromLatin1(kCompare), {before, after, RowsJson(rows), sheet});
    }
    QList<QStringList> ChangedParts(const QString &before, const QString &after)
    {
        return PythonRows(QString::fromLatin1(kChangedParts), {before, after});
    }
    QList<QStringList> Cells(const QString &path) { return PythonRows(QString::fromLatin1(kCells), {path}); }

    // A package of these parts, with the sheets listed in workbook.xml (as
    // `sheets` gives them) and their relationships (`rels`).
    static void SavePackage(const QString &path, const std::map<QString, QByteArray> &parts)
    {
        gridzip::TZipPackage p;
        for (const auto &[name, bytes] : parts)
            p.SetPart(name, bytes);
        p.Save(path);
    }
    // A workbook of one worksheet "Data" holding `data` (the worksheet's
    // content, its root's children), with styles whose cell style 1 is bold
    // and 2 has the Text format, shared strings "s0", "s1" and a second
    // sheet "Other" that shows the shared string 0.
    static std::map<QString, QByteArray> Book(const QByteArray &data, const QByteArray &extraSheets = QByteArray(),
                                              const QByteArray &extraRels = QByteArray())
    {
        std::map<QString, QByteArray> p;
        p[QStringLiteral("[Content_Types].xml")] =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kSheetType + "\"/>"
            "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + kSheetType + "\"/>"
            "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
        p[QStringLiteral("_rels/.rels")] = "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" +
                                          kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
        p[QStringLiteral("xl/workbook.xml")] =
            "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>" + extraSheets +
            "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>"
            "</sheets></workbook>";
        p[QStringLiteral("xl/_rels/workbook.xml.rels")] =
            "<Relationships xmlns=\"" + kPkg + "\">" + extraRels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRel +
            "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + kRel +
            "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId4\" Type=\"" + kRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
        p[QStringLiteral("xl/styles.xml")] =
            "<styleSheet xmlns=\"" + kMain + "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
            "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
            "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
            "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
            "</styleSheet>";
        p[QStringLiteral("xl/sharedStrings.xml")] = "<sst xmlns=\"" + kMain +
                                                    "\" count=\"2\" uniqueCount=\"2\"><si><t>s0</t></si><si><r><t>s</t>"
                                                    "</r><r><rPr><b/></rPr><t>1</t></r></si></sst>";
        p[QStringLiteral("xl/worksheets/sheet1.xml")] = "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" + data + "</worksheet>";
        p[QStringLiteral("xl/worksheets/sheet2.xml")] =
            "<worksheet xmlns=\"" + kMain + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
            "<c r=\"B1\"><f>Data!A1&amp;Data!D1</f><v>0</v></c></row></sheetData></worksheet>";
        return p;
    }
};

// The report's workbook, saved into with a 3 x 3 grid: every cell outside
// A1:C3 as it was (J10's formula, D4:D6 that shared D1's formula), every
// cell inside with the saved text and its old look (the percent of B2, the
// Text format of C3 keeping "123" a text, the fill of A3), every element of
// the sheet and the other sheet as they were. Then the neighbours of the
// range: a grid wider and taller than the old cells, and one narrower.
TEST_F(SheetRangeSave, TheReportsWorkbookKeepsAllButTheCellsWritten)
{
    const QString original = Path(QStringLiteral("made.xlsx"));
    ASSERT_EQ(RunPython(QString::fromLatin1(kMakeWorkbook), {original}), 0);
    // openpyxl writes no shared formulas: one is put into C1:C6 as a
    // spreadsheet program writes a filled-down formula.
    {
        gridzip::TZipPackage p = gridzip::TZipPackage::Load(original);
        QByteArray sheet = p.Part(QStringLiteral("xl/worksheets/sheet1.xml"));
        for (int r = 1; r <= 6; ++r) {
            const QByteArray cell = "<c r=\"C" + QByteArray::number(r) + "\"";
            const qsizetype at = sheet.indexOf(cell);
            ASSERT_GE(at, 0);
            const qsizetype end = sheet.indexOf("</c>", at) + 4;
            const QByteArray f = r == 1 ? "<f t=\"shared\" ref=\"C1:C6\" si=\"0\">A1&amp;\"-\"&amp;$B$2</f>"
                                        : "<f t=\"shared\" si=\"0\"/>";
            const qsizetype style = sheet.indexOf(" s=\"", at);
            const QByteArray s = style >= 0 && style < end ? sheet.mid(style, sheet.indexOf('"', style + 4) + 1 - style) : QByteArray();
            sheet.replace(at, end - at, cell + s + " t=\"str\">" + f + "<v></v></c>");
        }
        p.SetPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        p.Save(original);
    }
    const QList<QList<QStringList>> grids = {
        {{QStringLiteral("x"), QStringLiteral("0.5"), QString()},
         {QStringLiteral("12"), QStringLiteral("0.25"), QStringLiteral(" pad ")},
         {QStringLiteral("007"), QStringLiteral("-3"), QStringLiteral("123")}},
        // Past the old cells in both directions.
        {{QStringLiteral("a"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
          QString(), QString(), QStringLiteral("L1")},
         {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {QStringLiteral("A12")}},
        {{QStringLiteral("only")}},
    };
    for (const QList<QStringList> &rows : grids) {
        const QString path = Path(QStringLiteral("saved.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(original, path));
        Save(path, QStringLiteral("Data"), rows);
        EXPECT_EQ(Differences(original, path, rows, QStringLiteral("Data")), QList<QStringList>()) << RowsJson(rows).toStdString();
        // Only the sheet changed, the other sheet whose formula reads it
        // (its stored result went) and the workbook (it asks to be
        // calculated): the styles, the comments and the relationships are
        // the bytes they were.
        EXPECT_EQ(ChangedParts(original, path),
                  QList<QStringList>({{QStringLiteral("xl/workbook.xml")},
                                      {QStringLiteral("xl/worksheets/sheet1.xml")},
                                      {QStringLiteral("xl/worksheets/sheet2.xml")}}));
        // The formulas C4:C6 shared with C1, now each its own, read as they did.
        if (rows.size() == 3) {
            const QList<QStringList> cells = Cells(path);
            ASSERT_FALSE(cells.isEmpty());
            EXPECT_TRUE(cells[0].contains(QStringLiteral("C5==A5&\"-\"&$B$2"))) << cells[0].join(QLatin1Char(' ')).toStdString();
        }
    }
}

// Workbooks other programs wrote, saved into their first sheet with a 3 x 3
// grid: every cell outside the range as it was, and every part but the
// sheet and the workbook byte for byte.
TEST_F(SheetRangeSave, OtherProgramsWorkbooksChangeOnlyInTheirSheet)
{
    const QList<QStringList> rows = {{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("b")},
                                     {QStringLiteral("2"), QString(), QStringLiteral("c")},
                                     {QStringLiteral("d"), QStringLiteral("3.5"), QStringLiteral("e")}};
    for (const char *name : {"calamine-date_iso.xlsx", "readxl-Ekaterinburg_IP_9.xlsx"}) {
        const QString path = Path(QLatin1String(name));
        ASSERT_TRUE(QFile::copy(Fixture(name), path));
        const QString first = Grid->GetXLSSheets(path).value(0);
        const gridxlsx::TWorkbook book = gridxlsx::TWorkbook::Open(path);
        Save(path, first, rows);
        EXPECT_EQ(Differences(Fixture(name), path, rows, first), QList<QStringList>()) << name;
        // The sheet, and the workbook that asks to be calculated (no other
        // sheet holds a formula).
        const QList<QStringList> changed = ChangedParts(Fixture(name), path);
        ASSERT_EQ(changed.size(), 2) << name << RowsJson(changed).toStdString();
        EXPECT_EQ(changed[0][0], QStringLiteral("xl/workbook.xml")) << name;
        EXPECT_TRUE(changed[1][0].startsWith(QLatin1String("xl/worksheets/sheet"))) << name;
    }
}

// The shapes a sheet's cells come in, each saved into with a 2 x 3 grid
// ("n", "1", "") / ("123", "", "x"): openpyxl's cells after the save.
TEST_F(SheetRangeSave, EveryShapeOfCellsAroundTheRange)
{
    const QList<QStringList> rows = {{QStringLiteral("n"), QStringLiteral("1"), QString()},
                                     {QStringLiteral("123"), QString(), QStringLiteral("x")}};
    struct TCase {
        const char *What;
        QByteArray Data;
        QStringList Cells; // openpyxl's Data after the save
    };
    const TCase cases[] = {
        {"cells left and right of the range in its rows, out of the range below; spans grow",
         "<dimension ref=\"A1:E3\"/><sheetData><row r=\"1\" spans=\"1:1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
         "<c r=\"E1\"><v>5</v></c></row><row r=\"2\" spans=\"4:4\"><c r=\"D2\" t=\"inlineStr\"><is><t>d2</t></is></c>"
         "</row><row r=\"3\"><c r=\"B3\" s=\"1\"><v>7</v></c></row></sheetData>",
         {"A1=n", "B1=1", "E1=5", "A2=123", "C2=x", "D2=d2", "B3=7"}},
        {"rows and cells without places: placed by their order",
         "<sheetData><row><c t=\"inlineStr\"><is><t>a1</t></is></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c></row>"
         "<row><c><v>5</v></c><c><v>6</v></c><c><v>7</v></c><c><v>8</v></c><c><v>9</v></c></row>"
         "<row><c><v>10</v></c></row></sheetData>",
         {"A1=n", "B1=1", "D1=4", "A2=123", "C2=x", "D2=8", "E2=9", "A3=10"}},
        {"inline and rich strings outside, shared strings inside",
         "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" "
         "t=\"inlineStr\"><is><r><t>ri</t></r><r><t>ch</t></r></is></c></row><row r=\"4\"><c r=\"A4\" t=\"s\"><v>1</v>"
         "</c></row></sheetData>",
         {"A1=n", "B1=1", "D1=rich", "A2=123", "C2=x", "A4=s1"}},
        {"styled cells without values keep their styles; a Text cell keeps \"123\" a text",
         "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"C1\" s=\"1\"/></row><row r=\"2\"><c r=\"A2\" s=\"2\"/>"
         "</row></sheetData>",
         {"A1=n", "B1=1", "A2=123", "C2=x"}},
        {"a target past the old cells, a sheet whose cells are an empty element",
         "<dimension ref=\"A1\"/><sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
         "header=\"0.3\" footer=\"0.3\"/>",
         {"A1=n", "B1=1", "A2=123", "C2=x"}},
        {"a sheet without its cells' element",
         "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><pageMargins left=\"0.7\" right=\"0.7\" "
         "top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>",
         {"A1=n", "B1=1", "A2=123", "C2=x"}},
        {"rows below only, the written rows before them",
         "<sheetData><row r=\"7\"><c r=\"B7\"><f>B1*2</f><v>0</v></c></row></sheetData>",
         {"A1=n", "B1=1", "A2=123", "C2=x", "B7==B1*2"}},
        {"a formula in the range gives way to the value; one sharing it below keeps its own",
         "<sheetData><row r=\"1\"><c r=\"B1\"><f t=\"shared\" ref=\"B1:B4\" si=\"3\">A1+$A$1+C$1</f><v>1</v></c></row>"
         "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"3\"/><v>1</v></c></row><row r=\"3\"><c r=\"B3\">"
         "<f t=\"shared\" si=\"3\"/><v>1</v></c></row><row r=\"4\"><c r=\"B4\"><f t=\"shared\" si=\"3\"></f><v>1</v>"
         "</c></row></sheetData>",
         {"A1=n", "B1=1", "A2=123", "C2=x", "B3==A3+$A$1+C$1", "B4==A4+$A$1+C$1"}},
        {"an array formula wholly in the range gives way to the values",
         "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:B2\">{1,2;3,4}</f><v>1</v></c><c r=\"B1\">"
         "<v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c></row></sheetData>",
         {"A1=n", "B1=1", "A2=123", "C2=x"}},
        {"cells whose references put them elsewhere than their rows: into the range, and out of it",
         "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"F4\"><v>4</v></c></row><row r=\"5\"><c r=\"B2\">"
         "<v>9</v></c><c r=\"E5\"><v>5</v></c></row></sheetData>",
         {"A1=n", "B1=1", "A2=123", "C2=x", "F4=4", "E5=5"}},
        {"a cell without a place after one that went into the range stays where it stood",
         "<sheetData><row r=\"5\"><c r=\"B2\"><v>9</v></c><c><v>6</v></c><c><v>7</v></c></row></sheetData>",
         {"A1=n", "B1=1", "A2=123", "C2=x", "C5=6", "D5=7"}},
        {"a prefixed worksheet",
         "<x:sheetData xmlns:x=\"" + kMain + "\"><x:row x:r=\"1\"><x:c r=\"F1\"><x:v>6</x:v></x:c></x:row></x:sheetData>",
         {"A1=n", "B1=1", "F1=6", "A2=123", "C2=x"}},
    };
    for (const TCase &c : cases) {
        const QString path = Path(QStringLiteral("shape.xlsx"));
        QFile::remove(path);
        SavePackage(path, Book(c.Data));
        Save(path, QStringLiteral("Data"), rows);
        const QList<QStringList> cells = Cells(path);
        ASSERT_EQ(cells.size(), 2) << c.What;
        EXPECT_EQ(cells[0].mid(1), c.Cells) << c.What;
        EXPECT_EQ(cells[1], QStringList({QStringLiteral("Other"), QStringLiteral("A1=s0"),
                                         QStringLiteral("B1==Data!A1&Data!D1")}))
            << c.What;
    }
    // What openpyxl does not read, in the part: the used range grows to
    // cover the range, and the spans of its rows.
    const struct {
        QByteArray Data;
        QList<QByteArray> Holds;
    } parts[] = {
        {cases[0].Data, {"<dimension ref=\"A1:E3\"/>", "<row r=\"1\" spans=\"1:3\">", "<row r=\"2\" spans=\"1:4\">"}},
        {cases[4].Data, {"<dimension ref=\"A1:C2\"/>", "<sheetData><row r=\"1\">"}},
        {cases[5].Data, {"</sheetViews><sheetData><row r=\"1\">", "</sheetData><pageMargins "}},
    };
    for (const auto &c : parts) {
        const QString path = Path(QStringLiteral("part.xlsx"));
        QFile::remove(path);
        SavePackage(path, Book(c.Data));
        Save(path, QStringLiteral("Data"), rows);
        const QByteArray sheet = gridzip::TZipPackage::Load(path).Part(QStringLiteral("xl/worksheets/sheet1.xml"));
        for (const QByteArray &h : c.Holds)
            EXPECT_TRUE(sheet.contains(h)) << h.toStdString() << "\n" << sheet.toStdString();
    }
}

// The styles of the cells of the range stay, and the Text format decides:
// the bold A1 takes "n", the Text A2 keeps "123" a string; a cell the range
// adds takes its row's or its column's style, as a spreadsheet program gives
// a cell typed into there.
TEST_F(SheetRangeSave, CellsKeepTheirStylesAndTextCellsKeepTexts)
{
    const QString path = Path(QStringLiteral("styles.xlsx"));
    SavePackage(path, Book("<cols><col min=\"3\" max=\"3\" width=\"9\" style=\"2\" customWidth=\"1\"/></cols>"
                           "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row><row r=\"2\" s=\"2\" "
                           "customFormat=\"1\"><c r=\"A2\" s=\"2\"/></row></sheetData>"));
    Save(path, QStringLiteral("Data"), {{QStringLiteral("n"), QStringLiteral("5"), QStringLiteral("6")},
                                        {QStringLiteral("123"), QStringLiteral("7"), QString()}});
    const QList<QStringList> styles = PythonRows(QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['Data']
print(json.dumps([[c, repr(ws[c].value), ws[c].number_format, str(ws[c].font.b)] for c in ['A1', 'B1', 'C1', 'A2', 'B2']]))
)"),
                                                 {path});
    EXPECT_EQ(styles, QList<QStringList>({{"A1", "'n'", "General", "True"},
                                          {"B1", "5", "General", "False"},
                                          {"C1", "'6'", "@", "False"},
                                          {"A2", "'123'", "@", "False"},
                                          {"B2", "'7'", "@", "False"}}));
}

// Tables: a header row the range writes with its own names keeps the table
// as it was; another text (a new name, an empty text) is refused, naming
// the cell and the table, the file byte for byte. A table without a header
// row takes values in its first row, and so does a table whose header lies
// below the range.
TEST_F(SheetRangeSave, TableHeadersAreNeverRenamed)
{
    const auto book = [](const QByteArray &tableRef, const QByteArray &headerCount) {
        std::map<QString, QByteArray> p =
            Book("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"B1\" "
                 "t=\"inlineStr\"><is><t>2020</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>Qty</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row></sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/>"
                 "</tableParts>");
        p[QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")] =
            "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
            "/table\" Target=\"../tables/table1.xml\"/></Relationships>";
        p[QStringLiteral("xl/tables/table1.xml")] =
            "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"Points\" displayName=\"Points\" ref=\"" + tableRef + "\"" +
            headerCount + "><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"Name\"/><tableColumn id=\"2\" "
            "name=\"2020\"/><tableColumn id=\"3\" name=\"Qty\"/></tableColumns></table>";
        p[QStringLiteral("[Content_Types].xml")].replace(
            "</Types>", "<Override PartName=\"/xl/tables/table1.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/></Types>");
        return p;
    };
    const QString path = Path(QStringLiteral("table.xlsx"));
    // Its own names, "2020" kept a text: saved, the table as it was.
    SavePackage(path, book("A1:C4", ""));
    const QString original = Path(QStringLiteral("table0.xlsx"));
    QFile::copy(path, original);
    const QList<QStringList> own = {{QStringLiteral("Name"), QStringLiteral("2020"), QStringLiteral("Qty")},
                                    {QStringLiteral("x"), QStringLiteral("5"), QString()}};
    Save(path, QStringLiteral("Data"), own);
    EXPECT_EQ(Differences(original, path, own, QStringLiteral("Data")),
              QList<QStringList>({{"Data", "B1", "value", "2020", "'2020'"}})); // a header stays a text
    EXPECT_EQ(ChangedParts(original, path),
              QList<QStringList>({{QStringLiteral("xl/workbook.xml")},
                                  {QStringLiteral("xl/worksheets/sheet1.xml")},
                                  {QStringLiteral("xl/worksheets/sheet2.xml")}}));
    // Other texts: refused, naming the cell and the table.
    for (const QStringList &header : {QStringList{QStringLiteral("Name"), QStringLiteral("y")},
                                      QStringList{QStringLiteral("Name"), QString(), QStringLiteral("Qty")},
                                      QStringList{QStringLiteral("name")}}) {
        QFile::remove(path);
        SavePackage(path, book("A1:C4", ""));
        const QString message = Refusal(path, QStringLiteral("Data"), {header});
        EXPECT_TRUE(message.contains(QLatin1String("Points")) &&
                    message.contains(header[0] == QLatin1String("name") ? QLatin1String("A1") : QLatin1String("B1")))
            << message.toStdString();
    }
    // No header row, or a header below the range: the cells take the texts.
    for (const auto &[ref, count] : {std::pair<QByteArray, QByteArray>{"A1:C4", " headerRowCount=\"0\""},
                                     std::pair<QByteArray, QByteArray>{"A2:C4", ""}}) {
        QFile::remove(path);
        SavePackage(path, book(ref, count));
        Save(path, QStringLiteral("Data"), {{QStringLiteral("p"), QStringLiteral("q")}});
        const QList<QStringList> cells = Cells(path);
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells[0].mid(1, 3), QStringList({"A1=p", "B1=q", "C1=Qty"})) << ref.toStdString();
    }
}

// What cannot be written into the sheet is refused with the file byte for
// byte: an array formula the range cuts (named by its range), an old sheet
// that does not parse (named), a name a sheet of another kind or case has.
TEST_F(SheetRangeSave, RefusalsLeaveTheFileAsItWas)
{
    const QString path = Path(QStringLiteral("refused.xlsx"));
    const QList<QStringList> rows = {{QStringLiteral("a"), QStringLiteral("b")}};
    SavePackage(path, Book("<sheetData><row r=\"1\"><c r=\"B1\"><f t=\"array\" ref=\"B1:C2\">{1,2;3,4}</f><v>1</v>"
                           "</c></row></sheetData>"));
    EXPECT_TRUE(Refusal(path, QStringLiteral("Data"), rows).contains(QLatin1String("B1:C2")));
    // Cut by the range's last row only, and by its last column only.
    for (const char *ref : {"A1:B2", "A1:C1"}) {
        QFile::remove(path);
        SavePackage(path, Book("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"" + QByteArray(ref) +
                               "\">1</f><v>1</v></c></row></sheetData>"));
        EXPECT_TRUE(Refusal(path, QStringLiteral("Data"), rows).contains(QLatin1String(ref))) << ref;
    }

    QFile::remove(path);
    SavePackage(path, Book("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><bad>"));
    EXPECT_TRUE(Refusal(path, QStringLiteral("Data"), rows).contains(QLatin1String("\"Data\"")));

    // A chart sheet, a sheet listed without a relationship, and a worksheet
    // in another case hold the name.
    std::map<QString, QByteArray> p = Book("<sheetData/>",
                                           "<sheet name=\"Chart\" sheetId=\"5\" r:id=\"rId9\"/><sheet name=\"Gone\" "
                                           "sheetId=\"6\" state=\"veryHidden\"/>",
                                           "<Relationship Id=\"rId9\" Type=\"" + kRel +
                                               "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>");
    p[QStringLiteral("xl/chartsheets/sheet1.xml")] = "<chartsheet xmlns=\"" + kMain + "\"/>";
    p[QStringLiteral("xl/chartsheets/_rels/sheet1.xml.rels")] = "<Relationships xmlns=\"" + kPkg + "\"/>";
    for (const char *name : {"Chart", "chart", "Gone", "data", "OTHER"}) {
        QFile::remove(path);
        SavePackage(path, p);
        const QString message = Refusal(path, QLatin1String(name), rows);
        EXPECT_FALSE(message.isEmpty()) << name;
    }
    // The reader keeps its own words for a name it does not find.
    TLoomStringGrid *g = NewEmptyGrid();
    try {
        g->LoadFromXLSSheet(path, QStringLiteral("data"));
        ADD_FAILURE() << "read a sheet in another case";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Excel worksheet data not found"));
    }
}

// A sheet part in UTF-16 is read as what it is: saved into, its other
// cells and its link stay. The sheet listed after a chart sheet, the last
// of two sheets of one name, a hidden one, one whose relationship id is
// used twice: each written where the reader reads it, nothing else moved.
TEST_F(SheetRangeSave, TheSheetWrittenIsTheOneTheReaderReads)
{
    const QString path = Path(QStringLiteral("which.xlsx"));
    const QList<QStringList> rows = {{QStringLiteral("w")}};
    {
        std::map<QString, QByteArray> p = Book(QByteArray());
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet xmlns=\"%1\">"
                                           "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\">"
                                           "<is><t>ü€</t></is></c></row></sheetData></worksheet>")
                                .arg(QString::fromLatin1(kMain));
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        p[QStringLiteral("xl/worksheets/sheet1.xml")] = utf16.encode(xml);
        SavePackage(path, p);
        Save(path, QStringLiteral("Data"), rows);
        const QList<QStringList> cells = Cells(path);
        ASSERT_FALSE(cells.isEmpty());
        EXPECT_EQ(cells[0], QStringList({"Data", "A1=w", "B1=ü€"}));
        // Declared in another encoding.
        QFile::remove(path);
        p[QStringLiteral("xl/worksheets/sheet1.xml")] =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet xmlns=\"" + kMain +
            "\"><sheetData><row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>\xFC</t></is></c></row></sheetData></worksheet>";
        SavePackage(path, p);
        Save(path, QStringLiteral("Data"), rows);
        EXPECT_EQ(Cells(path).value(0), QStringList({"Data", "A1=w", "B1=ü"}));
    }
    struct TCase {
        const char *What;
        QByteArray Sheets, Rels;
        QStringList Data; // openpyxl's first sheet named Data after the save
        const char *Written = "xl/worksheets/sheet1.xml";
    };
    const TCase cases[] = {
        {"after a chart sheet",
         "<sheet name=\"Chart\" sheetId=\"5\" r:id=\"rId9\"/>",
         "<Relationship Id=\"rId9\" Type=\"" + kRel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>",
         {"Data", "A1=w", "B1=2"}},
        {"hidden",
         "<sheet name=\"Hid\" sheetId=\"7\" state=\"hidden\" r:id=\"rId8\"/>",
         "<Relationship Id=\"rId8\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>",
         {"Data", "A1=w", "B1=2"}},
        {"an id used twice, both naming the part",
         QByteArray(),
         "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>",
         {"Data", "A1=w", "B1=2"}},
        {"an id used twice: the first relationship's part is written",
         QByteArray(),
         "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet9.xml\"/>",
         {"Data", "A1=w", "B1=2"}, "xl/worksheets/sheet9.xml"},
    };
    for (const TCase &c : cases) {
        QFile::remove(path);
        std::map<QString, QByteArray> p =
            Book("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row></sheetData>", c.Sheets,
                 c.Rels);
        p[QStringLiteral("xl/chartsheets/sheet1.xml")] = "<chartsheet xmlns=\"" + kMain + "\"/>";
        p[QStringLiteral("xl/chartsheets/_rels/sheet1.xml.rels")] = "<Relationships xmlns=\"" + kPkg + "\"/>";
        p[QStringLiteral("xl/worksheets/sheet9.xml")] = p[QStringLiteral("xl/worksheets/sheet1.xml")];
        SavePackage(path, p);
        const QString before = Path(QStringLiteral("which0.xlsx"));
        QFile::remove(before);
        QFile::copy(path, before);
        Save(path, QStringLiteral("Data"), rows);
        const QList<QStringList> cells = Cells(path);
        QStringList data;
        for (const QStringList &s : cells)
            if (s.value(0) == QLatin1String("Data"))
                data = s;
        EXPECT_EQ(data, c.Data) << c.What;
        // Beside the sheet: the workbook, which asks to be calculated, and
        // "Other", whose formula reads Data.
        std::set<QString> changed{QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
                                  QLatin1String(c.Written)};
        QList<QStringList> want;
        for (const QString &part : changed)
            want << QStringList{part};
        EXPECT_EQ(ChangedParts(before, path), want) << c.What;
    }
    // Two sheets named Data: the last is written, the first stays.
    QFile::remove(path);
    std::map<QString, QByteArray> two = Book("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>");
    two[QStringLiteral("xl/workbook.xml")].replace("<sheet name=\"Other\"", "<sheet name=\"Data\"");
    SavePackage(path, two);
    Save(path, QStringLiteral("Data"), rows);
    gridzip::TZipPackage saved = gridzip::TZipPackage::Load(path);
    EXPECT_TRUE(saved.Part(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<v>1</v>"));
    EXPECT_TRUE(saved.Part(QStringLiteral("xl/worksheets/sheet2.xml")).contains("<t>w</t>"));
}

// The calculation chain loses the cells whose formulas the range replaced,
// keeps the others (the sheet a dropped entry named is handed on), and goes
// with its relationship and content type when nothing is left of it. A save
// that replaces no formula leaves it byte for byte.
TEST_F(SheetRangeSave, TheCalculationChainDropsTheCellsReplaced)
{
    const QString path = Path(QStringLiteral("chain.xlsx"));
    const auto book = [](const QByteArray &a1, const QByteArray &chain) {
        std::map<QString, QByteArray> p =
            Book("<sheetData><row r=\"1\"><c r=\"A1\">" + a1 + "</c><c r=\"B1\"><f>2+2</f><v>4</v></c></row>"
                 "</sheetData>",
                 QByteArray(), "<Relationship Id=\"rId7\" Type=\"" + kRel + "/calcChain\" Target=\"calcChain.xml\"/>");
        p[QStringLiteral("xl/calcChain.xml")] = "<calcChain xmlns=\"" + kMain + "\">" + chain + "</calcChain>";
        p[QStringLiteral("[Content_Types].xml")].replace(
            "</Types>", "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
        return p;
    };
    SavePackage(path, book("<f>1+1</f><v>2</v>", "<c r=\"A1\" i=\"1\"/><c r=\"B1\"/><c r=\"B1\" i=\"2\"/>"));
    Save(path, QStringLiteral("Data"), {{QStringLiteral("v")}});
    gridzip::TZipPackage p = gridzip::TZipPackage::Load(path);
    QByteArray chain = p.Part(QStringLiteral("xl/calcChain.xml"));
    chain.replace(" />", "/>");
    EXPECT_TRUE(chain.contains("><c r=\"B1\" i=\"1\"/><c r=\"B1\" i=\"2\"/></calcChain>")) << chain.toStdString();
    QFile::remove(path);
    SavePackage(path, book("<f>1+1</f><v>2</v>", "<c r=\"A1\" i=\"1\"/>"));
    Save(path, QStringLiteral("Data"), {{QStringLiteral("v")}});
    p = gridzip::TZipPackage::Load(path);
    EXPECT_FALSE(p.Has(QStringLiteral("xl/calcChain.xml")));
    EXPECT_FALSE(p.Part(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    EXPECT_FALSE(p.Part(QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_EQ(Cells(path).value(0), QStringList({"Data", "A1=v", "B1==2+2"}));
    // A1 held no formula: the chain stays as it was.
    QFile::remove(path);
    SavePackage(path, book("<v>2</v>", "<c r=\"B1\" i=\"1\"/>"));
    const QString before = Path(QStringLiteral("chain0.xlsx"));
    QFile::copy(path, before);
    Save(path, QStringLiteral("Data"), {{QStringLiteral("v")}});
    EXPECT_EQ(ChangedParts(before, path),
              QList<QStringList>({{QStringLiteral("xl/workbook.xml")},
                                  {QStringLiteral("xl/worksheets/sheet1.xml")},
                                  {QStringLiteral("xl/worksheets/sheet2.xml")}}));
}

// A Strict workbook (another namespace for everything) saved into its first
// sheet: the grid's reader finds every other cell and sheet as before, and
// only the sheet (and the calculation chain, where a formula went, and the
// workbook, which asks to be calculated) changed.
TEST_F(SheetRangeSave, AStrictWorkbookChangesOnlyInItsSheet)
{
    const QString original = Fixture("edr-strict-TestOpen.xlsx");
    const QString path = Path(QStringLiteral("strict.xlsx"));
    ASSERT_TRUE(QFile::copy(original, path));
    const QStringList names = Grid->GetXLSSheets(path);
    ASSERT_FALSE(names.isEmpty());
    std::map<QString, QList<QStringList>> before;
    for (const QString &name : names) {
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLSSheet(path, name);
        before[name] = CellsOf(*g);
    }
    const QList<QStringList> rows = {{QStringLiteral("s1"), QStringLiteral("2")}, {QString(), QStringLiteral("s4")}};
    Save(path, names[0], rows);
    for (const QString &name : names) {
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLSSheet(path, name);
        QList<QStringList> want = before[name];
        if (name == names[0])
            for (int r = 0; r < 2; ++r) {
                while (want.size() <= r)
                    want << QStringList();
                for (QStringList &row : want)
                    while (row.size() < 2)
                        row << QString();
                want[r][0] = rows[r][0];
                want[r][1] = rows[r][1];
            }
        EXPECT_EQ(CellsOf(*g), want) << name.toStdString();
    }
    for (const QStringList &changed : ChangedParts(original, path))
        EXPECT_TRUE(changed[0] == QLatin1String("xl/worksheets/sheet1.xml") ||
                    changed[0] == QLatin1String("xl/calcChain.xml") || changed[0] == QLatin1String("xl/workbook.xml"))
            << changed[0].toStdString();
}

// Formulas moved as a cell that shares them reads them.
TEST(SheetRangeFormulas, RelativeReferencesMove)
{
    const struct {
        const char *Formula;
        int Rows, Cols;
        const char *Moved;
    } cases[] = {
        {"A1+$A$1+A$1+$A1", 2, 1, "B3+$A$1+B$1+$A3"},
        {"SUM(A1:B2)*Sheet2!C3+'My sheet'!D4", 1, 0, "SUM(A2:B3)*Sheet2!C4+'My sheet'!D5"},
        {"\"A1\"&LOG10(A1)&T[Col]", 1, 1, "\"A1\"&LOG10(B2)&T[Col]"},
        {"SUM(A:A)+SUM(1:2)+SUM($C:C)", 1, 1, "SUM(B:B)+SUM(2:3)+SUM($C:D)"},
        {"A1-1.5E+3+TRUE", 0, 2, "C1-1.5E+3+TRUE"},
        {"A2", -2, 0, "#REF!"},
        {"XFD1", 0, 1, "#REF!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gridxlsx::ShiftFormula(QString::fromLatin1(c.Formula), c.Rows, c.Cols), QLatin1String(c.Moved))
            << c.Formula;
}

} // namespace
} // namespace sheetrangesavetest
