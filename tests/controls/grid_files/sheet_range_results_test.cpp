// A grid saved into a worksheet that exists, as the cells around it see it:
// a formula that may read the written cells keeps no result computed from
// their old values (on that sheet, and on every sheet or through every name
// that can read it), while a sheet that cannot read them stays byte for
// byte; a shared formula whose first cell is written keeps a new first cell
// instead of a copy in every cell; what a reader would refuse, and a pivot
// table's output in the target, refuse the save with the file untouched;
// and the parts the save does not change are copied packed as they stand.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_xlsx_formula_reads.h"
#include "controls/grid/files/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/grid_zip.h"
#include "controls/grid/files/xml_part_weight.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace sheetrangeresultstest {
namespace {

using gridfilestest::GridFiles;

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kPkg = "http://schemas.openxmlformats.org/package/2006/relationships";

// Each sheet's cells with a value as openpyxl reads them: the stored result
// of a formula (`data_only`), or the formula's text; "name", then
// "coordinate=value" by repr.
const char *const kCells = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=(sys.argv[2] == 'results'))
print(json.dumps([[ws.title] + [c.coordinate + '=' + repr(c.value) for row in ws.iter_rows() for c in row
                                if c.value is not None] for ws in wb.worksheets]))
)";

// The parts of a package whose bytes differ between two files, and those
// only one of them holds.
const char *const kChangedParts = R"(
import json, sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
na, nb = set(a.namelist()), set(b.namelist())
print(json.dumps([[n] for n in sorted(na ^ nb)] + [[n] for n in sorted(na & nb) if a.read(n) != b.read(n)]))
)";

// A package packed again as other writers would: at deflate's highest
// level, one part (argv[4]) at its lowest, one part (argv[3]) stored.
const char *const kRepack = R"(
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], 'w') as dst:
    for i in src.infolist():
        stored = i.filename == sys.argv[3]
        dst.writestr(i.filename, src.read(i.filename), compress_type=zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED,
                     compresslevel=None if stored else 1 if i.filename == sys.argv[4] else 9)
)";

// Each entry's name, packing and packed bytes (as hex of a hash).
const char *const kPacked = R"(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
out = []
with open(sys.argv[1], 'rb') as f:
    for i in z.infolist():
        f.seek(i.header_offset)
        h = f.read(30)
        f.seek(i.header_offset + 30 + int.from_bytes(h[26:28], 'little') + int.from_bytes(h[28:30], 'little'))
        out.append([i.filename, str(i.compress_type), hashlib.sha1(f.read(i.compress_size)).hexdigest()])
print(json.dumps(sorted(out)))
)";

struct TSheet {
    QByteArray Name, Data; // Data: the worksheet's children
};

class SheetRangeResults : public GridFiles
{
protected:
    void TearDown() override
    {
        gridxlsx::SaveLimits() = gridxlsx::TSaveLimits();
        GridFiles::TearDown();
    }

    // A workbook of these worksheets (xl/worksheets/sheet<n>.xml in order),
    // `afterSheets` after their list in the workbook part, and cell style 1
    // bold.
    static std::map<QString, QByteArray> Book(const std::vector<TSheet> &sheets, const QByteArray &afterSheets = {})
    {
        std::map<QString, QByteArray> p;
        QByteArray types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"rels\" ContentType=\"application/"
                           "vnd.openxmlformats-package.relationships+xml\"/>"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                           "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
        QByteArray list, rels = "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId0\" Type=\"" + kRel +
                                "/styles\" Target=\"styles.xml\"/>";
        for (size_t i = 0; i < sheets.size(); ++i) {
            const QByteArray n = QByteArray::number(qint64(i + 1));
            types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                     ".xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
            list += "<sheet name=\"" + sheets[i].Name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet" + n +
                    ".xml\"/>";
            p[QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)] =
                "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" + sheets[i].Data + "</worksheet>";
        }
        p[QStringLiteral("[Content_Types].xml")] = types + "</Types>";
        p[QStringLiteral("_rels/.rels")] = "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" +
                                          kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
        p[QStringLiteral("xl/workbook.xml")] =
            "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\"><sheets>" + list + "</sheets>" + afterSheets +
            "</workbook>";
        p[QStringLiteral("xl/_rels/workbook.xml.rels")] = rels + "</Relationships>";
        p[QStringLiteral("xl/styles.xml")] =
            "<styleSheet xmlns=\"" + kMain + "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
            "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
            "patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
            "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
            "</styleSheet>";
        return p;
    }
    QString SaveBook(const QString &name, const std::map<QString, QByteArray> &parts)
    {
        const QString path = Path(name);
        QFile::remove(path);
        gridzip::TZipPackage p;
        for (const auto &[part, bytes] : parts)
            p.SetPart(part, bytes);
        p.Save(path);
        return path;
    }
    QString CopyOf(const QString &path, const QString &name)
    {
        const QString copy = Path(name);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(path, copy));
        return copy;
    }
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
    QList<QStringList> Cells(const QString &path, const char *what)
    {
        return PythonRows(QString::fromLatin1(kCells), {path, QLatin1String(what)});
    }
    QList<QStringList> ChangedParts(const QString &before, const QString &after)
    {
        return PythonRows(QString::fromLatin1(kChangedParts), {before, after});
    }
    static QByteArray Part(const QString &path, const QString &part)
    {
        return gridzip::TZipPackage::Load(path).Part(part);
    }
    static QByteArray Row(int r, const QByteArray &cells)
    {
        return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
    }
};

// The issue's own workbook, grown by the neighbours of each road: Data's
// sum (with its value metadata), text, array (down a column and along a
// row), error and truth results go with it, their result types too; Other
// reads Data (one result written as an inline string),
// Chain reads Other, Named uses a defined name, Computed an INDIRECT,
// Quoted names 'data' in another case: each loses its stored result and
// keeps its formula. Apart (only its own cells) and External (another
// workbook's Data) stay byte for byte, and so do their results. The
// workbook asks to be calculated when it is opened, and the grid's own
// reader shows no old result.
TEST_F(SheetRangeResults, StoredResultsThatMayReadTheWrittenCellsGo)
{
    const std::vector<TSheet> sheets = {
        {"Data", "<sheetData>" +
                     Row(1, "<c r=\"B1\"><v>10</v></c><c r=\"C1\" vm=\"1\"><f>SUM(B1:B3)</f><v>60</v></c><c r=\"D1\" "
                            "t=\"str\"><f>B1&amp;\"x\"</f><v>10x</v></c><c r=\"E1\"><f t=\"array\" ref=\"E1:E2\">"
                            "B1:B2*2</f><v>20</v></c><c r=\"I1\"><f t=\"array\" ref=\"I1:J1\">TRANSPOSE(B1:B2)</f>"
                            "<v>10</v></c><c r=\"J1\"><v>20</v></c>") +
                     Row(2, "<c r=\"B2\"><v>20</v></c><c r=\"E2\"><v>40</v></c><c r=\"F2\" t=\"e\"><f>1/(B2-20)</f>"
                            "<v>#DIV/0!</v></c><c r=\"G2\" t=\"b\"><f>B2&gt;5</f><v>1</v></c>") +
                     Row(3, "<c r=\"B3\"><v>30</v></c><c r=\"H3\"><v>7</v></c>") + "</sheetData>"},
        {"Other", "<sheetData>" + Row(1, "<c r=\"A1\"><f>Data!B2*2</f><v>40</v></c><c r=\"A2\"><v>5</v></c>") +
                      Row(3, "<c r=\"A3\" t=\"inlineStr\"><f>Data!B1&amp;\"\"</f><is><t>10</t></is></c>") +
                      "</sheetData>"},
        {"Chain", "<sheetData>" + Row(1, "<c r=\"A1\"><f>Other!A1+1</f><v>41</v></c>") + "</sheetData>"},
        {"Named", "<sheetData>" + Row(1, "<c r=\"A1\"><f>SUM(Total)</f><v>60</v></c>") + "</sheetData>"},
        {"Computed", "<sheetData>" + Row(1, "<c r=\"A1\"><f>INDIRECT(\"Apart!A1\")</f><v>2</v></c>") + "</sheetData>"},
        {"Quoted", "<sheetData>" + Row(1, "<c r=\"A1\"><f>'data'!B3</f><v>30</v></c>") + "</sheetData>"},
        {"Apart", "<sheetData>" + Row(1, "<c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"A2\"><f>A1*3+'Far away'!A1</f>"
                                         "<v>6</v></c>") +
                      "</sheetData>"},
        {"External", "<sheetData>" + Row(1, "<c r=\"A1\"><f>[1]Data!B1+\"Data!B1\"</f><v>5</v></c>") + "</sheetData>"},
        {"Far away", "<sheetData>" + Row(1, "<c r=\"A1\"><v>0</v></c>") + "</sheetData>"},
    };
    const QString original = SaveBook(QStringLiteral("results0.xlsx"),
                                      Book(sheets, "<definedNames><definedName name=\"Total\">Data!$B$1:$B$3"
                                                   "</definedName></definedNames>"));
    const QString path = CopyOf(original, QStringLiteral("results.xlsx"));
    Save(path, QStringLiteral("Data"),
         {{QStringLiteral("x"), QStringLiteral("1")},
          {QStringLiteral("y"), QStringLiteral("2")},
          {QStringLiteral("z"), QStringLiteral("3")}});

    const QList<QStringList> results = {
        {"Data", "A1='x'", "B1=1", "A2='y'", "B2=2", "A3='z'", "B3=3", "H3=7"},
        {"Other", "A2=5"},
        {"Chain"},
        {"Named"},
        {"Computed"},
        {"Quoted"},
        {"Apart", "A1=2", "A2=6"},
        {"External", "A1=5"},
        {"Far away", "A1=0"},
    };
    EXPECT_EQ(Cells(path, "results"), results);
    const QList<QStringList> formulas = {
        {"Data", "A1='x'", "B1=1", "C1='=SUM(B1:B3)'", "D1='=B1&\"x\"'", "E1='=B1:B2*2'", "I1='=TRANSPOSE(B1:B2)'",
         "A2='y'", "B2=2", "F2='=1/(B2-20)'", "G2='=B2>5'", "A3='z'", "B3=3", "H3=7"},
        {"Other", "A1='=Data!B2*2'", "A2=5", "A3='=Data!B1&\"\"'"},
        {"Chain", "A1='=Other!A1+1'"},
        {"Named", "A1='=SUM(Total)'"},
        {"Computed", "A1='=INDIRECT(\"Apart!A1\")'"},
        {"Quoted", "A1=\"='data'!B3\""},
        {"Apart", "A1='=1+1'", "A2=\"=A1*3+'Far away'!A1\""},
        {"External", "A1='=[1]Data!B1+\"Data!B1\"'"},
        {"Far away", "A1=0"},
    };
    EXPECT_EQ(Cells(path, "formulas"), formulas);
    // A formula cell keeps no type of a result it no longer holds, nor the
    // result's metadata.
    const QByteArray data = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *cell : {"<c r=\"C1\"><f>", "<c r=\"D1\"><f>", "<c r=\"F2\"><f>", "<c r=\"G2\"><f>", "<c r=\"J1\"></c>"})
        EXPECT_TRUE(data.contains(cell)) << cell << "\n" << data.toStdString();
    EXPECT_TRUE(Part(path, QStringLiteral("xl/worksheets/sheet2.xml")).contains("<c r=\"A3\"><f>Data!B1&amp;\"\"</f></c>"));
    EXPECT_EQ(ChangedParts(original, path),
              QList<QStringList>({{"xl/workbook.xml"},
                                  {"xl/worksheets/sheet1.xml"},
                                  {"xl/worksheets/sheet2.xml"},
                                  {"xl/worksheets/sheet3.xml"},
                                  {"xl/worksheets/sheet4.xml"},
                                  {"xl/worksheets/sheet5.xml"},
                                  {"xl/worksheets/sheet6.xml"}}));
    EXPECT_TRUE(Part(path, QStringLiteral("xl/workbook.xml"))
                    .replace(" />", "/>")
                    .contains("</definedNames><calcPr fullCalcOnLoad=\"1\"/></workbook>"));

    // The grid's reader: the sum shows nothing rather than 60.
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Data"));
    ASSERT_GE(g->ColCount(), 3);
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->Cells(2, 0), QString());

    // A workbook's own calculation settings are kept, the flag set among
    // them; where it has none, they go where the workbook's order puts them.
    const struct {
        const char *Before, *After;
    } calcs[] = {
        {"<calcPr calcId=\"191029\" fullCalcOnLoad=\"0\"/><extLst/>", "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/><extLst/>"},
        {"<pivotCaches/><extLst/>", "<calcPr fullCalcOnLoad=\"1\"/><pivotCaches/><extLst/>"},
    };
    for (const auto &c : calcs) {
        const QString calc = SaveBook(QStringLiteral("calc.xlsx"), Book({sheets[0]}, c.Before));
        Save(calc, QStringLiteral("Data"), {{QStringLiteral("x")}});
        EXPECT_TRUE(Part(calc, QStringLiteral("xl/workbook.xml")).replace(" />", "/>").contains(c.After)) << c.Before;
    }
}

// What a formula names, as the save judges whether it may read a sheet.
TEST(SheetRangeFormulaReads, WhatAFormulaNames)
{
    const struct {
        const char *Formula;
        QStringList Sheets;
        bool Any;
    } cases[] = {
        {"SUM(A1:B2)*2+$C$3", {}, false},
        {"Data!A1+'My ''sheet'''!B2", {"data", "my 'sheet'"}, false},
        {"[1]Data!A1+'[2]Other'!A1+\"Data!A1\"", {}, false},
        {"Sheet1:Sheet3!A1", {}, true},
        {"'First sheet:Last sheet'!A1", {}, true},
        {"[1]'Data sheet'!A1+[2]Data!B2", {}, false},
        {"SUM(Total)", {}, true},
        {"_xlfn.OFFSET(A1,1,1)", {}, true},
        {"indirect(\"x\")", {}, true},
        {"IF(TRUE,#N/A,#REF!)+1.5E+3+SUM(2:3)+SUM(A:C)", {}, false},
        {"_xlfn.LET(_xlpm.x,1,_xlpm.x+1)", {}, false},
        {"Tax*2", {}, true},
        {"SUM(A:A,$B:C)", {}, false},
    };
    for (const auto &c : cases) {
        gridxlsx::TFormulaReads reads;
        gridxlsx::AddFormulaReads(QString::fromLatin1(c.Formula), reads);
        EXPECT_EQ(QStringList(reads.Sheets.begin(), reads.Sheets.end()), c.Sheets) << c.Formula;
        EXPECT_EQ(reads.Any, c.Any) << c.Formula;
    }
    gridxlsx::TFormulaReads reads;
    gridxlsx::AddFormulaReads(u"Sales[Qty]*2", reads);
    EXPECT_EQ(QStringList(reads.Tables.begin(), reads.Tables.end()), QStringList({"sales"}));
    EXPECT_FALSE(reads.Any);
}

// A name that begins, goes on or ends with a character of two UTF-16 units
// (beyond the first plane) is read whole wherever a name may stand: a
// sheet's before "!", quoted or not, a table's before its columns, a
// defined name; a reference it holds the letters of ("𝔑A1") is no place.
TEST(SheetRangeFormulaReads, NamesBeyondTheFirstPlaneAreReadWhole)
{
    const struct {
        const char *Formula;
        QStringList Sheets, Tables;
        bool Any;
    } cases[] = {
        {"𠮷野家!B2*2", {"𠮷野家"}, {}, false},
        {"野𠮷家!B2*2", {"野𠮷家"}, {}, false},
        {"野家𠮷!B2*2", {"野家𠮷"}, {}, false},
        {"'𠮷 野家'!B2+'x𝔗'!A1", {"x𝔗", "𠮷 野家"}, {}, false},
        {"SUM(𝔗ab[Qty])+a𝔗b[#Totals]+ab𝔗[[#This Row],[Qty]]", {}, {"ab𝔗", "a𝔗b", "𝔗ab"}, false},
        {"𝔑A1*2", {}, {}, true},
        {"A1*𝔑", {}, {}, true},
        {"𠮷:野家𠮷!A1", {}, {}, true},
        {"[1]𠮷野家!A1", {}, {}, false},
        {"नाम!A1", {"नाम"}, {}, false},
    };
    for (const auto &c : cases) {
        gridxlsx::TFormulaReads reads;
        gridxlsx::AddFormulaReads(QString::fromUtf8(c.Formula), reads);
        EXPECT_EQ(QStringList(reads.Sheets.begin(), reads.Sheets.end()), c.Sheets) << c.Formula;
        EXPECT_EQ(QStringList(reads.Tables.begin(), reads.Tables.end()), c.Tables) << c.Formula;
        EXPECT_EQ(reads.Any, c.Any) << c.Formula;
    }
    // Moved to another cell, such a name stays as it is; the references
    // beside it move.
    EXPECT_EQ(gridxlsx::ShiftFormula(QStringLiteral("𝔑A1+B1+野家𠮷!C1+𝔗AB1[Qty]"), 1, 1),
              QStringLiteral("𝔑A1+C2+野家𠮷!D2+𝔗AB1[Qty]"));
}

// Saved into a sheet whose name holds a character of two UTF-16 units (at
// its start, in its middle, at its end), or whose table's name does, the
// formulas of the other sheets that name it as other programs write it
// (unquoted where the name allows) lose their stored results, and so do
// those that read them (数据); a sheet of such a name that reads nothing
// written keeps its results and its bytes. Judged by openpyxl's stored
// results.
TEST_F(SheetRangeResults, SheetAndTableNamesBeyondTheFirstPlaneAreFound)
{
    const struct {
        const char *Written, *Table; // the sheet written and its table
        const char *Reads;           // Other!A1's formula
        bool Dropped;
    } cases[] = {
        {"𠮷野家", "Tab", "𠮷野家!B2*2", true},
        {"野𠮷家", "Tab", "野𠮷家!B2*2", true},
        {"野家𠮷", "Tab", "野家𠮷!B2*2", true},
        {"𠮷 野家", "Tab", "'𠮷 野家'!B2*2", true},
        {"Data", "𝔗ab", "SUM(𝔗ab[Qty])", true},
        {"Data", "a𝔗b", "SUM(a𝔗b[Qty])", true},
        {"Data", "ab𝔗", "SUM(ab𝔗[Qty])", true},
        {"Data", "Tab", "𝔑A1*2", true}, // a defined name of Data's cells
        {"𠮷野家", "Tab", "野家𠮷x!A1*2", false},
        {"𠮷野家", "Tab", "x𠮷!A1*2+'𠮷x'!A1", false},
        {"Data", "Tab", "SUM(Ta𝔟[Qty])", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reads);
        const QByteArray written(c.Written), table(c.Table);
        std::map<QString, QByteArray> p = Book(
            {{written, "<sheetData>" + Row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>Qty</t></is></c><c r=\"B1\"><v>1</v></c>") +
                           Row(2, "<c r=\"A2\"><v>4</v></c><c r=\"B2\"><v>200</v></c>") +
                           "</sheetData><tableParts count=\"1\"><tablePart r:id=\"rIdT\"/></tableParts>"},
             {"Other", "<sheetData>" + Row(1, "<c r=\"A1\"><f>" + QByteArray(c.Reads) + "</f><v>400</v></c>") +
                           "</sheetData>"},
             {"数据", "<sheetData>" + Row(1, "<c r=\"B1\"><f>Other!A1+1</f><v>11</v></c>") + "</sheetData>"},
             {"野家𠮷x", "<sheetData>" + Row(1, "<c r=\"A1\"><v>5</v></c>") + "</sheetData>"},
             {"x𠮷", "<sheetData>" + Row(1, "<c r=\"A1\"><v>6</v></c>") + "</sheetData>"},
             {"𠮷x", "<sheetData>" + Row(1, "<c r=\"A1\"><v>7</v></c>") + "</sheetData>"}},
            "<definedNames><definedName name=\"𝔑A1\">'" + written + "'!$B$1:$B$2</definedName></definedNames>");
        p[QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")] =
            "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rIdT\" Type=\"" + kRel +
            "/table\" Target=\"../tables/table1.xml\"/></Relationships>";
        p[QStringLiteral("xl/tables/table1.xml")] =
            "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"" + table + "\" displayName=\"" + table +
            "\" ref=\"A1:A2\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Qty\"/></tableColumns></table>";
        const QString original = SaveBook(QStringLiteral("plane0.xlsx"), p);
        const QString path = CopyOf(original, QStringLiteral("plane.xlsx"));
        Save(path, QString::fromUtf8(c.Written), {{QStringLiteral("Qty"), QStringLiteral("1")}, {QStringLiteral("9"), QStringLiteral("4")}});
        const QList<QStringList> results = Cells(path, "results");
        ASSERT_EQ(results.size(), 6);
        EXPECT_EQ(results[1], c.Dropped ? QStringList({"Other"}) : QStringList({"Other", "A1=400"}));
        EXPECT_EQ(results[2], c.Dropped ? QStringList({"数据"}) : QStringList({"数据", "B1=11"}));
        QList<QStringList> changed = {{"xl/workbook.xml"}, {"xl/worksheets/sheet1.xml"}};
        if (c.Dropped)
            changed << QStringList{"xl/worksheets/sheet2.xml"} << QStringList{"xl/worksheets/sheet3.xml"};
        EXPECT_EQ(ChangedParts(original, path), changed);
    }
}

// Stored results go per formula, not per sheet: on a sheet found reading
// the one written (and on the written one, outside the target), a formula
// whose result may come from cells the save changes loses it (it names the
// written sheet or another sheet found reading, its own sheet's places, a
// table of such a sheet, a defined name), and every other formula keeps its
// result (one that reads nothing, only sheets no change reaches, or another
// workbook), a cell sharing a formula and an array's cells as their
// formula goes. openpyxl's stored results, and the grid's own reader, show
// them.
TEST_F(SheetRangeResults, OnlyFormulasThatMayReadTheChangesLoseTheirResults)
{
    const struct {
        const char *Formula;
        bool Own, Any;
        QStringList Sheets;
    } names[] = {
        {"A1+1", true, false, {}},
        {"SUM(B:B)+SUM(3:4)", true, false, {}},
        {"Far!A1+Far!A:A+'Far'!$A$1:B2+SUM(Far!2:3)", false, false, {"far"}},
        {"SUM(Far!A1,B1)", true, false, {"far"}},
        {"Far!A1:B2+C3", true, false, {"far"}},
        {"Far!A1:B2 C3:D4", true, false, {"far"}},
        {"[1]Data!A1+[2]'Data x'!A1:B2", false, false, {}},
        {"1+2+TODAY()+LOG10(100)", false, false, {}},
        {"Sales[Qty]+Sales[[#This Row],[Qty]]", false, false, {}},
        {"[@Qty]*2", true, false, {}},
        {"Total*2", false, true, {}},
    };
    for (const auto &c : names) {
        gridxlsx::TFormulaReads reads;
        gridxlsx::AddFormulaReads(QString::fromUtf8(c.Formula), reads);
        EXPECT_EQ(reads.Own, c.Own) << c.Formula;
        EXPECT_EQ(reads.Any, c.Any) << c.Formula;
        EXPECT_EQ(QStringList(reads.Sheets.begin(), reads.Sheets.end()), c.Sheets) << c.Formula;
    }

    const auto f = [](const char *cell, const char *formula, const char *value, const char *attrs = "") {
        return "<c r=\"" + QByteArray(cell) + "\"><f" + QByteArray(attrs) + ">" + QByteArray(formula) + "</f><v>" +
               QByteArray(value) + "</v></c>";
    };
    const auto v = [](const char *cell, const char *value) {
        return "<c r=\"" + QByteArray(cell) + "\"><v>" + QByteArray(value) + "</v></c>";
    };
    const std::vector<TSheet> sheets = {
        {"Data", "<sheetData>" +
                     Row(1, v("A1", "1") + v("B1", "2") + f("D1", "1+2", "3") + f("E1", "Far!A1", "11")) +
                     Row(2, f("D2", "B1*2", "4") + f("E2", "Other!A2", "3") + f("F2", "$H$9", "0")) +
                     "</sheetData>"},
        {"Other", "<sheetData>" +
                      Row(1, f("A1", "Data!B2*2", "40") + f("B1", "Far!A1:A2*1", "11", " t=\"array\" ref=\"B1:B2\"") +
                             f("C1", "Data!A1:A2", "1", " t=\"array\" ref=\"C1:C2\"")) +
                      Row(2, f("A2", "1+2", "3") + v("B2", "12") + v("C2", "2")) + Row(3, f("A3", "Far!A1", "11")) +
                      Row(4, f("A4", "A2+1", "4")) + Row(5, f("A5", "SUM(Far!A1,D9)", "11")) +
                      Row(6, f("A6", "Far!A1*2", "22", " t=\"shared\" ref=\"A6:A7\" si=\"0\"")) +
                      Row(7, f("A7", "", "24", " t=\"shared\" si=\"0\"")) +
                      Row(8, f("A8", "Data!B1*2", "4", " t=\"shared\" ref=\"A8:A9\" si=\"1\"")) +
                      Row(9, f("A9", "", "4", " t=\"shared\" si=\"1\"")) + Row(10, f("A10", "[1]Data!B1", "5")) +
                      Row(11, f("A11", "Other!A2*2", "6")) + Row(12, f("A12", "Total", "2")) + "</sheetData>"},
        {"Far", "<sheetData>" + Row(1, v("A1", "11")) + Row(2, v("A2", "12")) + "</sheetData>"},
    };
    const QString original = SaveBook(QStringLiteral("performula0.xlsx"),
                                      Book(sheets, "<definedNames><definedName name=\"Total\">Far!$A$1</definedName>"
                                                   "</definedNames>"));
    const QString path = CopyOf(original, QStringLiteral("performula.xlsx"));
    Save(path, QStringLiteral("Data"), {{QStringLiteral("7"), QStringLiteral("8")}, {QStringLiteral("9")}});
    const QList<QStringList> results = {
        {"Data", "A1=7", "B1=8", "D1=3", "E1=11", "A2=9"},
        {"Other", "B1=11", "A2=3", "B2=12", "A3=11", "A6=22", "A7=24", "A10=5"},
        {"Far", "A1=11", "A2=12"},
    };
    EXPECT_EQ(Cells(path, "results"), results);
    EXPECT_EQ(ChangedParts(original, path),
              QList<QStringList>({{"xl/workbook.xml"}, {"xl/worksheets/sheet1.xml"}, {"xl/worksheets/sheet2.xml"}}));
    // A result kept keeps its cell as it stood, byte for byte.
    const QByteArray other = Part(path, QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_TRUE(other.contains(f("A7", "", "24", " t=\"shared\" si=\"0\""))) << other.toStdString();
    EXPECT_TRUE(other.contains("<c r=\"A9\"><f t=\"shared\" si=\"1\"></f></c>")) << other.toStdString();

    // The grid's reader shows the results kept, and nothing for those gone.
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Other"));
    ASSERT_GE(g->RowCount(), 10);
    EXPECT_EQ(g->Cells(0, 0), QString());
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("3"));
    EXPECT_EQ(g->Cells(0, 5), QStringLiteral("22"));
    EXPECT_EQ(g->Cells(0, 8), QString());
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("12"));
    EXPECT_EQ(g->Cells(2, 1), QString());
}

// A table on the sheet written is read by the formulas that name it, and
// so is a table on a sheet that reads the written one (Further reads Mid,
// on Between, which reads Data); a sheet whose formulas name only a table
// of its own stays as it was.
TEST_F(SheetRangeResults, ATableOfTheSheetWrittenIsReadThroughItsName)
{
    std::map<QString, QByteArray> p =
        Book({{"Data", "<sheetData>" + Row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>Qty</t></is></c>") +
                           Row(2, "<c r=\"A2\"><v>4</v></c>") + "</sheetData><tableParts count=\"1\"><tablePart "
                                                               "r:id=\"rIdT\"/></tableParts>"},
              {"Uses", "<sheetData>" + Row(1, "<c r=\"A1\"><f>SUM(Sales[Qty])</f><v>4</v></c>") + "</sheetData>"},
              {"Own", "<sheetData>" + Row(1, "<c r=\"A1\"><f>SUM(Mine[Qty])</f><v>4</v></c>") + "</sheetData>"},
              {"Between", "<sheetData>" + Row(1, "<c r=\"A1\" t=\"inlineStr\"><is><t>Qty</t></is></c>") +
                              Row(2, "<c r=\"A2\"><f>Data!A2</f><v>4</v></c>") +
                              "</sheetData><tableParts count=\"1\"><tablePart r:id=\"rIdT\"/></tableParts>"},
              {"Further", "<sheetData>" + Row(1, "<c r=\"A1\"><f>SUM(Mid[Qty])</f><v>4</v></c>") + "</sheetData>"}});
    // Sales on Data (sheet 1), Mid on Between (sheet 4).
    const struct {
        int Sheet, Table;
        QByteArray Name;
    } tables[] = {{1, 1, "Sales"}, {4, 2, "Mid"}};
    for (const auto &t : tables) {
        const QByteArray n = QByteArray::number(t.Table);
        p[QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(t.Sheet)] =
            "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rIdT\" Type=\"" + kRel +
            "/table\" Target=\"../tables/table" + n + ".xml\"/></Relationships>";
        p[QStringLiteral("xl/tables/table%1.xml").arg(t.Table)] =
            "<table xmlns=\"" + kMain + "\" id=\"" + n + "\" name=\"" + t.Name + "\" displayName=\"" + t.Name +
            "\" ref=\"A1:A2\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Qty\"/></tableColumns></table>";
    }
    const QString original = SaveBook(QStringLiteral("table0.xlsx"), p);
    const QString path = CopyOf(original, QStringLiteral("table.xlsx"));
    Save(path, QStringLiteral("Data"), {{QStringLiteral("Qty")}, {QStringLiteral("9")}});
    EXPECT_EQ(ChangedParts(original, path),
              QList<QStringList>({{"xl/workbook.xml"},
                                  {"xl/worksheets/sheet1.xml"},
                                  {"xl/worksheets/sheet2.xml"},
                                  {"xl/worksheets/sheet4.xml"},
                                  {"xl/worksheets/sheet5.xml"}}));
}

// A shared formula whose first cell the grid writes keeps a first cell: the
// first of its cells outside the target takes the formula moved to it, and
// the group's range over what is left; every cell reads its own references,
// down a column, along a row and in a block. A group whose first cell lies
// outside the target, or wholly inside it, needs no new first cell.
TEST_F(SheetRangeResults, ASharedGroupWrittenIntoKeepsANewFirstCell)
{
    const auto shared = [](const char *cell, const char *formula = nullptr, const char *ref = nullptr) {
        QByteArray c = "<c r=\"" + QByteArray(cell) + "\"><f t=\"shared\" si=\"4\"";
        if (ref)
            c += " ref=\"" + QByteArray(ref) + "\"";
        c += formula ? ">" + QByteArray(formula) + "</f>" : QByteArray("/>");
        return c + "<v>1</v></c>";
    };
    struct TCase {
        const char *What;
        QByteArray Data;
        QList<QStringList> Rows;
        QStringList Formulas; // openpyxl's formulas of Data after the save
        QByteArray Holds;     // in the part
    };
    const QList<QStringList> row3 = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    const QList<QStringList> block = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    const TCase cases[] = {
        {"down a column", Row(1, shared("A1", "B1*2+$B$1", "A1:A4")) + Row(2, shared("A2")) + Row(3, shared("A3")) +
                              Row(4, shared("A4")),
         {{QStringLiteral("a")}, {QStringLiteral("b")}},
         {"A1='a'", "A2='b'", "A3='=B3*2+$B$1'", "A4='=B4*2+$B$1'"},
         "<c r=\"A3\"><f ref=\"A3:A4\" t=\"shared\" si=\"4\">B3*2+$B$1</f></c><"},
        {"along a row", Row(1, shared("B1", "B2*2+B$2+SUM(H:H)", "B1:F1") + shared("C1") + shared("D1") +
                                   shared("E1") + shared("F1")),
         row3,
         {"A1='a'", "B1='b'", "C1='c'", "D1='=D2*2+D$2+SUM(J:J)'", "E1='=E2*2+E$2+SUM(K:K)'", "F1='=F2*2+F$2+SUM(L:L)'"},
         "<c r=\"D1\"><f ref=\"D1:F1\" t=\"shared\" si=\"4\">D2*2+D$2+SUM(J:J)</f></c><c r=\"E1\"><f t=\"shared\" si=\"4\"/></c>"},
        {"a block the target cuts at its corner",
         Row(1, shared("A1", "A5+$A5+A$5", "A1:C3") + shared("B1") + shared("C1")) +
             Row(2, shared("A2") + shared("B2") + shared("C2")) + Row(3, shared("A3") + shared("B3") + shared("C3")),
         block,
         {"A1='a'", "B1='b'", "C1='=C5+$A5+C$5'", "A2='c'", "C2='=C6+$A6+C$5'", "A3='=A7+$A7+A$5'",
          "B3='=B7+$A7+B$5'", "C3='=C7+$A7+C$5'"},
         "<c r=\"C1\"><f ref=\"A1:C3\" t=\"shared\" si=\"4\">C5+$A5+C$5</f></c>"},
        {"a block below and right of the target's rows",
         Row(1, shared("A1", "A5", "A1:B3") + shared("B1")) + Row(2, shared("A2") + shared("B2")) +
             Row(3, shared("A3") + shared("B3")),
         {{QStringLiteral("a"), QStringLiteral("b")}},
         {"A1='a'", "B1='b'", "A2='=A6'", "B2='=B6'", "A3='=A7'", "B3='=B7'"},
         "<c r=\"A2\"><f ref=\"A2:B3\" t=\"shared\" si=\"4\">A6</f></c>"},
        {"wholly in the target", Row(1, shared("A1", "B5", "A1:B1") + shared("B1")),
         {{QStringLiteral("a"), QStringLiteral("b")}},
         {"A1='a'", "B1='b'"},
         "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\" t=\"inlineStr\"><is>"
         "<t>b</t></is></c></row></sheetData>"},
        {"its first cell below the target, cells sharing it inside",
         Row(1, shared("B1")) + Row(2, shared("B2")) + Row(3, shared("B3", "C3+1", "B1:B3")),
         {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}},
         {"A1='a'", "B1='b'", "A2='c'", "B2='d'", "B3='=C3+1'"},
         "<c r=\"B3\"><f t=\"shared\" si=\"4\" ref=\"B1:B3\">C3+1</f></c>"},
        {"its number used again by a later group, none of its cells left outside",
         Row(1, shared("A1", "C1*2", "A1:A3")) + Row(2, shared("A2")) + Row(3, "<c r=\"A3\"><v>5</v></c>") +
             Row(4, shared("B4", "D4+1", "B4:B5")) + Row(5, shared("B5")),
         {{QStringLiteral("a")}, {QStringLiteral("b")}},
         {"A1='a'", "A2='b'", "A3=5", "B4='=D4+1'", "B5='=D5+1'"},
         "<c r=\"B5\"><f t=\"shared\" si=\"4\"/></c>"},
    };
    for (const TCase &c : cases) {
        const QString path = SaveBook(QStringLiteral("shared.xlsx"), Book({{"Data", "<sheetData>" + c.Data + "</sheetData>"}}));
        Save(path, QStringLiteral("Data"), c.Rows);
        const QList<QStringList> cells = Cells(path, "formulas");
        ASSERT_EQ(cells.size(), 1) << c.What;
        EXPECT_EQ(cells[0].mid(1), c.Formulas) << c.What;
        const QByteArray sheet = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(sheet.contains(c.Holds)) << c.What << "\n" << sheet.toStdString();
    }

    // The cost is the file's own: 300 cells sharing a formula of 2,000
    // characters add one copy of it, not one for each cell.
    QByteArray data = Row(1, shared("A1", "B1+" + QByteArray(1997, '1'), "A1:A300"));
    for (int r = 2; r <= 300; ++r)
        data += Row(r, shared(("A" + QByteArray::number(r)).constData()));
    const QString path = SaveBook(QStringLiteral("long.xlsx"), Book({{"Data", "<sheetData>" + data + "</sheetData>"}}));
    const qsizetype before = Part(path, QStringLiteral("xl/worksheets/sheet1.xml")).size();
    Save(path, QStringLiteral("Data"), {{QStringLiteral("a")}});
    const QByteArray after = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_LT(after.size(), before + 2 * 2000);
    EXPECT_TRUE(after.contains("<c r=\"A2\"><f ref=\"A2:A300\" t=\"shared\" si=\"4\">B2+111"));
    EXPECT_TRUE(after.contains("<c r=\"A300\"><f t=\"shared\" si=\"4\"/></c>"));
}

// The sheet written may take as many bytes as a sheet is read with, and not
// one more: past it the save is refused, the file untouched.
TEST_F(SheetRangeResults, ASheetTheReaderWouldRefuseIsNeverWritten)
{
    const QByteArray data = "<sheetData>" +
                            Row(1, "<c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1*2</f><v>1</v></c>") +
                            Row(2, "<c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>1</v></c>") +
                            Row(3, "<c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>1</v></c>") + "</sheetData>";
    const std::map<QString, QByteArray> book = Book({{"Data", data}, {"Other", "<sheetData/>"}});
    const QList<QStringList> rows = {{QStringLiteral("written")}};
    const QString path = SaveBook(QStringLiteral("bound.xlsx"), book);
    Save(path, QStringLiteral("Data"), rows);
    const qint64 size = Part(path, QStringLiteral("xl/worksheets/sheet1.xml")).size();

    gridxlsx::SaveLimits().MaxSheetBytes = size - 1;
    const QString refused = SaveBook(QStringLiteral("refused.xlsx"), book);
    const QString message = Refusal(refused, QStringLiteral("Data"), rows);
    EXPECT_TRUE(message.contains(QLatin1String("\"Data\"")) && message.contains(QString::number(size - 1)))
        << message.toStdString();
    gridxlsx::SaveLimits().MaxSheetBytes = size;
    const QString saved = SaveBook(QStringLiteral("saved.xlsx"), book);
    Save(saved, QStringLiteral("Data"), rows);
    EXPECT_EQ(Part(saved, QStringLiteral("xl/worksheets/sheet1.xml")).size(), size);

    // The other sheets read for their formulas are weighed before a byte of
    // them is read.
    gridxlsx::SaveLimits() = gridxlsx::TSaveLimits();
    const qint64 other = book.at(QStringLiteral("xl/worksheets/sheet2.xml")).size();
    gridxlsx::SaveLimits().MaxScanBytes = other - 1;
    const QString scanned = SaveBook(QStringLiteral("scan.xlsx"), book);
    EXPECT_TRUE(Refusal(scanned, QStringLiteral("Data"), rows).contains(QString::number(other)));
    gridxlsx::SaveLimits().MaxScanBytes = other;
    Save(scanned, QStringLiteral("Data"), rows);

    // Another sheet that is no well-formed XML: with a formula before the
    // damage, what it reads cannot be told and it cannot be written again,
    // so the save is refused; without one it is copied as it stands.
    gridxlsx::SaveLimits() = gridxlsx::TSaveLimits();
    const struct {
        QByteArray Broken;
        bool Refused;
    } damaged[] = {
        {"<sheetData>" + Row(1, "<c r=\"A1\"><f>1+1</f><v>2</v></c>") + "<row r=\"2\"><c></sheetData>", true},
        {"<sheetData>" + Row(1, "<c r=\"A1\"><v>2</v></c>") + "<row r=\"2\"><c></sheetData>", false},
    };
    for (const auto &d : damaged) {
        const QString path = SaveBook(QStringLiteral("damaged.xlsx"), Book({{"Data", data}, {"Broken", d.Broken}}));
        if (d.Refused) {
            EXPECT_TRUE(Refusal(path, QStringLiteral("Data"), rows).contains(QLatin1String("\"Broken\"")));
        } else {
            Save(path, QStringLiteral("Data"), rows);
            EXPECT_EQ(Part(path, QStringLiteral("xl/worksheets/sheet2.xml")), Book({{"Data", data}, {"Broken", d.Broken}})
                                                                                  .at(QStringLiteral("xl/worksheets/sheet2.xml")));
        }
    }
}

// A row's own format reaches the cells the target adds to it however the
// writer spelt the truth ("1" or "true"), and not when it is false; a row's
// height and hiding stay as they were written.
TEST_F(SheetRangeResults, ARowsFormatInEitherSpelling)
{
    const struct {
        const char *Custom;
        bool Styled;
    } cases[] = {{"1", true}, {"true", true}, {"0", false}, {"false", false}};
    for (const auto &c : cases) {
        const QByteArray row = "<row r=\"1\" s=\"1\" customFormat=\"" + QByteArray(c.Custom) +
                               "\" ht=\"30\" customHeight=\"true\" hidden=\"true\">";
        const QString path = SaveBook(QStringLiteral("row.xlsx"),
                                      Book({{"Data", "<sheetData>" + row + "<c r=\"C1\"><v>3</v></c></row></sheetData>"}}));
        Save(path, QStringLiteral("Data"), {{QStringLiteral("a"), QStringLiteral("b")}});
        const QByteArray sheet = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_EQ(sheet.contains("<c r=\"A1\" s=\"1\" t=\"inlineStr\">"), c.Styled) << c.Custom << sheet.toStdString();
        EXPECT_EQ(sheet.contains("<c r=\"B1\" s=\"1\" t=\"inlineStr\">"), c.Styled) << c.Custom;
        EXPECT_TRUE(sheet.contains(row)) << c.Custom;
    }
}

// A row of the target the old sheet repeats costs its own cells, not the
// target's width, each time: the grid's row is written once.
TEST_F(SheetRangeResults, ARowRepeatedCostsNoColumnsOfItsOwn)
{
    QByteArray data = "<sheetData>";
    for (int i = 0; i < 2000; ++i)
        data += "<row r=\"1\"/>";
    const QString path = SaveBook(QStringLiteral("repeated.xlsx"), Book({{"Data", data + "</sheetData>"}}));
    QStringList wide;
    for (int c = 0; c < 500; ++c)
        wide << QString::number(c);
    const std::uint64_t before = gridxlsx::TargetColumnsVisited();
    Save(path, QStringLiteral("Data"), {wide});
    EXPECT_LE(gridxlsx::TargetColumnsVisited() - before, 2u * 500);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Data"));
    ASSERT_EQ(g->ColCount(), 500);
    EXPECT_EQ(g->Cells(499, 0), QStringLiteral("499"));
}

// A pivot table whose output (with its page fields above it) the target
// crosses refuses the save, naming it and its range; one beside or below
// the target, which may read the cells written, is kept as it was.
TEST_F(SheetRangeResults, APivotTablesOutputInTheTargetRefusesTheSave)
{
    const QList<QStringList> rows = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                     {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}};
    const struct {
        const char *Location;
        bool Refused;
    } cases[] = {
        {"ref=\"A3:C10\"", true},
        {"ref=\"C3:D5\"", true},  // touches the target's last row and column
        {"ref=\"A5:B9\" rowPageCount=\"1\"", true}, // its page field stands in row 3
        {"ref=\"D1:E5\"", false},
        {"ref=\"A4:B6\"", false},
        {"ref=\"A6:B9\" rowPageCount=\"1\"", false},
    };
    for (const auto &c : cases) {
        std::map<QString, QByteArray> p = Book({{"Data", "<sheetData/>"}});
        p[QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")] =
            "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
            "/pivotTable\" Target=\"../pivotTables/pivotTable1.xml\"/></Relationships>";
        p[QStringLiteral("xl/pivotTables/pivotTable1.xml")] =
            "<pivotTableDefinition xmlns=\"" + kMain + "\" name=\"Sales by region\" cacheId=\"1\"><location " +
            QByteArray(c.Location) + " firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
                                     "</pivotTableDefinition>";
        const QString original = SaveBook(QStringLiteral("pivot0.xlsx"), p);
        const QString path = CopyOf(original, QStringLiteral("pivot.xlsx"));
        if (c.Refused) {
            const QString message = Refusal(path, QStringLiteral("Data"), rows);
            const QString ref = QString::fromLatin1(c.Location).section(QLatin1Char('"'), 1, 1);
            EXPECT_TRUE(message.contains(QLatin1String("\"Sales by region\"")) && message.contains(ref))
                << c.Location << ": " << message.toStdString();
        } else {
            Save(path, QStringLiteral("Data"), rows);
            EXPECT_EQ(ChangedParts(original, path),
                      QList<QStringList>({{"xl/workbook.xml"}, {"xl/worksheets/sheet1.xml"}}))
                << c.Location;
        }
    }
}

// Every part the save does not change goes into the new file packed as it
// stood, whatever packing another writer chose (deflated at its highest or
// lowest level, stored): none of them is inflated whole, nor packed again. Only the sheet written
// and the workbook part are packed afresh.
TEST_F(SheetRangeResults, UnchangedPartsAreCopiedPackedAsTheyStand)
{
    QByteArray big = "<sheetData>";
    for (int r = 1; r <= 4000; ++r)
        big += Row(r, "<c r=\"A" + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>row " + QByteArray::number(r) +
                          " of the large sheet</t></is></c><c r=\"B" + QByteArray::number(r) + "\"><v>" +
                          QByteArray::number(r * 7) + "</v></c>");
    big += "</sheetData>";
    const QString made = SaveBook(QStringLiteral("made.xlsx"),
                                  Book({{"Data", "<sheetData>" + Row(1, "<c r=\"A1\"><v>1</v></c>") + "</sheetData>"},
                                        {"Large", big},
                                        {"Apart", "<sheetData>" + Row(1, "<c r=\"A1\"><f>B1*2</f><v>0</v></c>") +
                                                      "</sheetData>"}}));
    const QString original = Path(QStringLiteral("repacked.xlsx"));
    ASSERT_EQ(RunPython(QString::fromLatin1(kRepack), {made, original, QStringLiteral("xl/worksheets/sheet2.xml"),
                                                       QStringLiteral("xl/worksheets/sheet3.xml")}),
              0);
    const QString path = CopyOf(original, QStringLiteral("copied.xlsx"));
    const gridzip::TPackageWork before = gridzip::PackageWork();
    Save(path, QStringLiteral("Data"), {{QStringLiteral("x")}});
    const gridzip::TPackageWork after = gridzip::PackageWork();
    EXPECT_LT(after.InflatedWhole - before.InflatedWhole, big.size() / 4);
    const QList<QStringList> was = PythonRows(QString::fromLatin1(kPacked), {original});
    const QList<QStringList> is = PythonRows(QString::fromLatin1(kPacked), {path});
    ASSERT_EQ(was.size(), is.size());
    int same = 0;
    for (qsizetype i = 0; i < was.size(); ++i) {
        const QString name = was[i].value(0);
        if (name == QLatin1String("xl/workbook.xml") || name == QLatin1String("xl/worksheets/sheet1.xml"))
            EXPECT_NE(was[i], is[i]) << name.toStdString();
        else
            same += was[i] == is[i] ? 1 : 0;
    }
    EXPECT_EQ(same, was.size() - 2);
    EXPECT_EQ(after.EntriesCopied - before.EntriesCopied, was.size() - 2);
    // The part stored stays stored.
    for (const QStringList &entry : is) {
        if (entry.value(0) == QLatin1String("xl/worksheets/sheet2.xml")) {
            EXPECT_EQ(entry.value(1), QStringLiteral("0"));
        }
    }
}

// The search for the formulas that read the written cells costs what the
// workbook keeps, not what its formulas name. A chain of sheets each
// reading the next, the last reading Data, listed so that each link is
// found only after the one after it: every link loses its results, and
// the walk looks each sheet's name and tables up once. Beside it a formula
// naming 3,000 sheets the workbook does not hold (none of them is kept),
// in a part six sheet entries share (read once), which reads nothing
// written and stays as it was.
TEST_F(SheetRangeResults, ChainsAreWalkedOnceAndAPartsNamesHeldOnce)
{
    const int links = 30, sharing = 6;
    std::vector<TSheet> sheets = {{"Data", "<sheetData>" + Row(1, "<c r=\"A1\"><v>1</v></c>") + "</sheetData>"}};
    for (int i = 1; i <= links; ++i) {
        const QByteArray next = i < links ? "C" + QByteArray::number(i + 1) : QByteArray("Data");
        sheets.push_back({"C" + QByteArray::number(i),
                          "<sheetData>" + Row(1, "<c r=\"A1\"><f>" + next + "!A1+1</f><v>5</v></c>") + "</sheetData>"});
    }
    QByteArray names;
    for (int i = 0; i < 3000; ++i)
        names += (i ? "+X" : "X") + QByteArray::number(i) + "!A1";
    for (int i = 0; i < sharing; ++i)
        sheets.push_back({"Big" + QByteArray::number(i),
                          "<sheetData>" + Row(1, "<c r=\"A1\"><f>" + names + "</f><v>7</v></c>") + "</sheetData>"});
    std::map<QString, QByteArray> p = Book(sheets);
    // The Big sheets all name the first one's part.
    const int firstBig = links + 2;
    QByteArray &rels = p[QStringLiteral("xl/_rels/workbook.xml.rels")];
    for (int i = 1; i < sharing; ++i) {
        rels.replace("worksheets/sheet" + QByteArray::number(firstBig + i) + ".xml\"",
                     "worksheets/sheet" + QByteArray::number(firstBig) + ".xml\"");
        p.erase(QStringLiteral("xl/worksheets/sheet%1.xml").arg(firstBig + i));
    }
    const QString original = SaveBook(QStringLiteral("chain0.xlsx"), p);
    const QString path = CopyOf(original, QStringLiteral("chain.xlsx"));
    const gridxlsx::TStaleScanWork before = gridxlsx::StaleScanWork();
    Save(path, QStringLiteral("Data"), {{QStringLiteral("2")}});
    const gridxlsx::TStaleScanWork after = gridxlsx::StaleScanWork();
    QList<QStringList> changed = {{"xl/workbook.xml"}};
    for (int i = 1; i <= links + 1; ++i)
        changed.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i)});
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(ChangedParts(original, path), changed);
    EXPECT_EQ(after.Parts - before.Parts, std::uint64_t(links + 1)) << "a part read once for each sheet naming it";
    EXPECT_EQ(after.NamesKept - before.NamesKept, std::uint64_t(links)) << "names of no sheet of the workbook kept";
    EXPECT_LE(after.Lookups - before.Lookups, std::uint64_t(links + 1)) << "a sheet's name looked up more than once";
    for (const QStringList &sheet : Cells(path, "results"))
        if (sheet.value(0).startsWith(QLatin1Char('C'))) {
            EXPECT_EQ(sheet, QStringList{sheet.value(0)});
        }
}

// A table part the written sheet's relationships name 400 times, and a
// pivot table named 50 times, each holding 20,000 empty elements: each is
// read once, as a stream (no part weighed, nothing parsed whole), and the
// table's header still refuses a new name.
TEST_F(SheetRangeResults, APartNamedManyTimesIsReadOnce)
{
    std::map<QString, QByteArray> p = Book({{"Data", "<sheetData/>"}});
    QByteArray rels = "<Relationships xmlns=\"" + kPkg + "\">";
    for (int i = 0; i < 400; ++i)
        rels += "<Relationship Id=\"rIdT" + QByteArray::number(i) + "\" Type=\"" + kRel +
                "/table\" Target=\"../tables/table1.xml\"/>";
    for (int i = 0; i < 50; ++i)
        rels += "<Relationship Id=\"rIdP" + QByteArray::number(i) + "\" Type=\"" + kRel +
                "/pivotTable\" Target=\"../pivotTables/pivotTable1.xml\"/>";
    p[QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")] = rels + "</Relationships>";
    const QByteArray bulk = "<extLst><ext uri=\"{lw}\">" + QByteArray("<x/>").repeated(20000) + "</ext></extLst>";
    p[QStringLiteral("xl/tables/table1.xml")] =
        "<table xmlns=\"" + kMain + "\" id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:B3\"><tableColumns count=\"2\">"
        "<tableColumn id=\"1\" name=\"h1\"/><tableColumn id=\"2\" name=\"h2\"/></tableColumns>" + bulk + "</table>";
    p[QStringLiteral("xl/pivotTables/pivotTable1.xml")] =
        "<pivotTableDefinition xmlns=\"" + kMain + "\" name=\"P\" cacheId=\"1\"><location ref=\"F1:G5\" "
        "firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>" + bulk + "</pivotTableDefinition>";
    const QString original = SaveBook(QStringLiteral("named0.xlsx"), p);
    const QString path = CopyOf(original, QStringLiteral("named.xlsx"));
    const qint64 inflated = gridzip::PackageWork().Inflated;
    const gridxml::TPartWeightWork weighed = gridxml::PartWeightWork();
    Save(path, QStringLiteral("Data"), {{QStringLiteral("h1"), QStringLiteral("h2")}, {QStringLiteral("1")}});
    EXPECT_LT(gridzip::PackageWork().Inflated - inflated, 8 * bulk.size()) << "a part read once for each name";
    EXPECT_LT(gridxml::PartWeightWork().Elements - weighed.Elements, 1000) << "a part weighed to be parsed whole";
    EXPECT_TRUE(Refusal(path, QStringLiteral("Data"), {{QStringLiteral("renamed")}}).contains(QLatin1String("\"h1\"")));
}

// The shared formulas whose first cells the target writes are held until
// a cell of each group takes its formula, shifted: together they may take
// what one cell may (lowered here to 2,048 characters). Two of 900
// characters save, each group's other cell taking its formula moved; a
// third refuses the save before anything is written, the file untouched.
TEST_F(SheetRangeResults, SharedFormulasTheTargetBeginsAreHeldToOneCell)
{
    gridxlsx::SetHeldCellBoundForTests(4096);
    const QByteArray formula = QByteArray("A9+").repeated(300).chopped(1) + "+1"; // 901 characters
    for (const int groups : {2, 3}) {
        SCOPED_TRACE(groups);
        QByteArray first, second;
        for (int g = 0; g < groups; ++g) {
            const QByteArray col(1, char('A' + g)), si = QByteArray::number(g);
            first += "<c r=\"" + col + "1\"><f t=\"shared\" ref=\"" + col + "1:" + col + "3\" si=\"" + si + "\">" +
                     formula + "</f><v>1</v></c>";
            second += "<c r=\"" + col + "3\"><f t=\"shared\" si=\"" + si + "\"/><v>1</v></c>";
        }
        const QString path =
            SaveBook(QStringLiteral("groups.xlsx"), Book({{"Data", "<sheetData>" + Row(1, first) + Row(3, second) +
                                                                       "</sheetData>"}}));
        const QList<QStringList> row = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
        if (groups == 3) {
            EXPECT_TRUE(Refusal(path, QStringLiteral("Data"), row).contains(QLatin1String("more than 2048 characters")));
            continue;
        }
        Save(path, QStringLiteral("Data"), row);
        const QByteArray sheet = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_EQ(sheet.count("A11+"), 2 * 300) << "each group's formula moved two rows down into its other cell";
    }
    gridxlsx::SetHeldCellBoundForTests(0);
}

// A sheet declared in another encoding is read as UTF-8 a block at a time:
// a mebibyte of blanks between its two cells is never held whole, and the
// cells and the characters outside the target come back as they were.
TEST_F(SheetRangeResults, ASheetInAnotherEncodingIsConvertedAsAStream)
{
    const QByteArray blanks(1 << 20, ' ');
    for (const char *encoding : {"ISO-8859-1", "UTF-16"}) {
        SCOPED_TRACE(encoding);
        const QString text = "<?xml version=\"1.0\" encoding=\"" + QString::fromLatin1(encoding) +
                             "\"?><worksheet xmlns=\"" + QString::fromLatin1(kMain) + "\"><sheetData><row r=\"1\">"
                             "<c r=\"A1\"><v>1</v></c>" + QString::fromLatin1(blanks) +
                             "<c r=\"D1\" t=\"inlineStr\"><is><t>caf\u00e9</t></is></c></row></sheetData></worksheet>";
        std::map<QString, QByteArray> p = Book({{"Data", "<sheetData/>"}});
        p[QStringLiteral("xl/worksheets/sheet1.xml")] =
            QByteArray(encoding) == "UTF-16" ? QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                                             : text.toLatin1();
        const QString path = SaveBook(QStringLiteral("encoded.xlsx"), p);
        gridxlsx::ResetRecodedMostHeld();
        Save(path, QStringLiteral("Data"), {{QStringLiteral("x")}});
        EXPECT_GT(gridxlsx::RecodedMostHeld(), 0);
        EXPECT_LT(gridxlsx::RecodedMostHeld(), 512 * 1024) << "the sheet converted whole";
        const QByteArray sheet = Part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(sheet.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << sheet.left(60).constData();
        EXPECT_TRUE(sheet.contains("caf\xC3\xA9") && sheet.contains(blanks));
        EXPECT_EQ(Cells(path, "formulas"), (QList<QStringList>{{"Data", "A1='x'", "D1='caf\u00e9'"}}));
    }
}

// Workbooks a user's spreadsheet writes go through: a sheet with thousands
// of hyperlinks (its relationships are read as a stream, for its tables
// only), and sheets whose relationships together build more nodes than a
// save may parse (lowered here): none of them is parsed whole.
TEST_F(SheetRangeResults, HyperlinksInTheirThousandsAreNoBurden)
{
    gridxml::TPartBounds bounds;
    bounds.RoadNodes = 20000;
    bounds.SmallPartWeight = 256 * 1024;
    const gridxml::TPartBoundsForTests lowered(bounds);
    std::vector<TSheet> sheets;
    for (int s = 1; s <= 4; ++s)
        sheets.push_back({"S" + QByteArray::number(s), "<sheetData>" + Row(1, "<c r=\"A1\"><v>1</v></c>") +
                                                           "</sheetData>"});
    std::map<QString, QByteArray> p = Book(sheets);
    for (int s = 1; s <= 4; ++s) {
        QByteArray rels = "<Relationships xmlns=\"" + kPkg + "\">";
        for (int i = 0; i < 3000; ++i)
            rels += "<Relationship Id=\"rId" + QByteArray::number(i) + "\" Type=\"" + kRel +
                    "/hyperlink\" Target=\"https://example.invalid/" + QByteArray::number(s) + "/" +
                    QByteArray::number(i) + "\" TargetMode=\"External\"/>";
        p[QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(s)] = rels + "</Relationships>";
    }
    const QString path = SaveBook(QStringLiteral("links.xlsx"), p);
    Save(path, QStringLiteral("S2"), {{QStringLiteral("x")}});
    EXPECT_EQ(Cells(path, "formulas")[1], (QStringList{"S2", "A1='x'"}));
}

} // namespace
} // namespace sheetrangeresultstest
