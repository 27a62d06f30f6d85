// A sheet saved into a workbook another program wrote: whatever its
// relationships name (another sheet's part, a part no package can hold) and
// whatever the workbook lacks (its list of sheets), every other sheet reads
// back as it was, the saved one holds what was saved, and its part has the
// worksheet's content type; read back by the grid and by openpyxl.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "support/python_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <functional>
#include <map>

namespace workbooksavetest {
namespace {

using gridfilestest::GridFiles;

const QByteArray kSaveMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kSaveRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray kSaveSheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

QString FoundFixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// What other programs find in a workbook, in one run of Python: openpyxl's
// sheet names, each sheet's rows (None as "", numbers as Python prints them)
// and the cells it gives a comment (found through the relationships part of
// the sheet's part), the charts, the tables (with their column names) and
// the cells with a link it gives each sheet; then, as a program that goes by
// content types finds it, each listed sheet's content type (an Override for
// its part, else the Default for its extension; a part with two Overrides is
// an error) and the Overrides for parts the package lacks; then the
// workbook's child elements in order, and each listed sheet's, as
// ElementTree parses its part ("?" for a part it lacks or cannot parse).
const char *const kOtherPrograms = R"(
import json, posixpath, sys, zipfile, openpyxl, xml.etree.ElementTree as ET
from urllib.parse import unquote
wb = openpyxl.load_workbook(sys.argv[1])
sheets = {}
for ws in wb.worksheets:
    sheets[ws.title] = [['' if v is None else (v if isinstance(v, str) else repr(v)) for v in row]
                        for row in ws.iter_rows(values_only=True)]
z = zipfile.ZipFile(sys.argv[1])
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
T = '{http://schemas.openxmlformats.org/package/2006/content-types}'
types = ET.fromstring(z.read('[Content_Types].xml'))
overrides = {}
for o in types.findall(T + 'Override'):
    name = unquote(o.get('PartName')).lower()
    if name in overrides:
        raise SystemExit('two content types for ' + name)
    overrides[name] = o.get('ContentType')
defaults = {d.get('Extension').lower(): d.get('ContentType') for d in types.findall(T + 'Default')}
rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('xl/_rels/workbook.xml.rels')).findall(P + 'Relationship')}
book = ET.fromstring(z.read('xl/workbook.xml'))
listed = []
order = {}
for s in book.find(M + 'sheets').findall(M + 'sheet'):
    target = rels[s.get(R + 'id')]
    part = '/' + (target[1:] if target.startswith('/') else posixpath.normpath(posixpath.join('xl', target)))
    listed.append([s.get('name'), overrides.get(part.lower(), defaults.get(part.rsplit('.', 1)[-1].lower(), ''))])
    try:
        order[s.get('name')] = [c.tag.split('}')[-1] for c in ET.fromstring(z.read(part[1:]))]
    except (KeyError, ET.ParseError):
        order[s.get('name')] = ['?']
comments = {ws.title: [c.coordinate for row in ws.iter_rows() for c in row if c.comment] for ws in wb.worksheets}
charts = {ws.title: len(ws._charts) for ws in wb.worksheets}
tables = {ws.title: sorted(t.displayName + ': ' + '|'.join(c.name for c in t.tableColumns) for t in ws.tables.values())
          for ws in wb.worksheets}
links = {ws.title: [c.coordinate + ' ' + str(c.hyperlink.target) for row in ws.iter_rows() for c in row if c.hyperlink]
         for ws in wb.worksheets}
held = {n.lower() for n in z.namelist()}
typed = sorted(name for name in overrides if name[1:] not in held)
print(json.dumps({'names': wb.sheetnames, 'sheets': sheets, 'types': listed,
                  'children': [c.tag.split('}')[-1] for c in book], 'comments': comments,
                  'charts': charts, 'tables': tables, 'links': links, 'typedMissing': typed, 'order': order}))
)";

// Each sheet's rows by the sheet's name.
using TSheetReads = std::map<QString, QList<QStringList>>;

struct TOtherPrograms {
    QStringList Names;        // openpyxl's, in order
    TSheetReads Sheets;       // openpyxl's rows
    QList<QStringList> Types; // each listed sheet's name and content type
    QStringList Children;     // the workbook's elements
    std::map<QString, QStringList> Comments; // openpyxl's cells with a comment, by sheet
    std::map<QString, int> Charts;           // openpyxl's charts, by sheet
    std::map<QString, QStringList> Tables;   // openpyxl's tables ("name: column|column"), by sheet
    std::map<QString, QStringList> Links;    // openpyxl's cells with a link ("A2 target"), by sheet
    std::map<QString, QStringList> Order;    // each listed sheet's elements, by sheet
    QStringList TypedMissing;                // Overrides naming no part of the package
};

class WorkbookSave : public GridFiles
{
protected:
    // A workbook of three sheets as another program writes it: "Sheet1"
    // (3 x 3, one text from the shared strings), "Other" (2 x 2) and "Data",
    // whose relationship each case chooses. Every part has its content type.
    static std::map<QString, QByteArray> ThreeSheets(const QByteArray &dataTarget, const QByteArray &dataId = "rId3")
    {
        std::map<QString, QByteArray> p;
        p[QStringLiteral("[Content_Types].xml")] =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kSaveSheetType + "\"/>"
            "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + kSaveSheetType + "\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
        p[QStringLiteral("_rels/.rels")] =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + kSaveRelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
            "</Relationships>";
        p[QStringLiteral("xl/workbook.xml")] =
            "<workbook xmlns=\"" + kSaveMainNs + "\" xmlns:r=\"" + kSaveRelNs + "\"><sheets>"
            "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>"
            "<sheet name=\"Data\" sheetId=\"3\" r:id=\"" + dataId + "\"/></sheets></workbook>";
        p[QStringLiteral("xl/_rels/workbook.xml.rels")] =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + kSaveRelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + kSaveRelNs + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"" + kSaveRelNs + "/worksheet\" Target=\"" + dataTarget + "\"/>"
            "<Relationship Id=\"rId4\" Type=\"" + kSaveRelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "</Relationships>";
        p[QStringLiteral("xl/sharedStrings.xml")] =
            "<sst xmlns=\"" + kSaveMainNs + "\" count=\"1\" uniqueCount=\"1\"><si><t>shared</t></si></sst>";
        p[QStringLiteral("xl/worksheets/sheet1.xml")] = SheetPart(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>c1</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a2</t></is></c><c r=\"B2\"><v>4.5</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>c2</t></is></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>a3</t></is></c><c r=\"B3\" t=\"inlineStr\"><is><t>b3</t></is></c><c r=\"C3\"><v>9</v></c></row>");
        p[QStringLiteral("xl/worksheets/sheet2.xml")] = SheetPart(
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>o1</t></is></c><c r=\"B1\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>o2</t></is></c><c r=\"B2\"><v>2</v></c></row>");
        return p;
    }
    static QByteArray SheetPart(const char *rows)
    {
        return "<worksheet xmlns=\"" + kSaveMainNs + "\"><sheetData>" + rows + "</sheetData></worksheet>";
    }
    static void SavePackage(const QString &path, const std::map<QString, QByteArray> &parts)
    {
        gridzip::TZipPackage p;
        for (const auto &[name, bytes] : parts)
            p.SetPart(name, bytes);
        p.Save(path);
    }

    // Every sheet as the grid reads it, by name; a sheet that cannot be read
    // as the single row "refused".
    TSheetReads ProgramReads(const QString &path)
    {
        TSheetReads sheets;
        for (const QString &name : Grid->GetXLSSheets(path)) {
            TLoomStringGrid *g = NewEmptyGrid();
            try {
                g->LoadFromXLSSheet(path, name);
                sheets[name] = CellsOf(*g);
            } catch (const Exception &) {
                sheets[name] = {{QStringLiteral("refused")}};
            }
        }
        return sheets;
    }

    static TOtherPrograms OtherPrograms(const QString &path)
    {
        const testsupport::TPythonRun run = testsupport::RunPythonScript(QString::fromLatin1(kOtherPrograms), {path});
        EXPECT_TRUE(run.Ran);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(run.Out).object();
        TOtherPrograms r;
        for (const QJsonValue &n : o.value(QLatin1String("names")).toArray())
            r.Names << n.toString();
        const QJsonObject sheets = o.value(QLatin1String("sheets")).toObject();
        for (auto it = sheets.begin(); it != sheets.end(); ++it)
            r.Sheets[it.key()] = JsonRows(QJsonDocument(it.value().toArray()).toJson());
        r.Types = JsonRows(QJsonDocument(o.value(QLatin1String("types")).toArray()).toJson());
        for (const QJsonValue &c : o.value(QLatin1String("children")).toArray())
            r.Children << c.toString();
        const QJsonObject comments = o.value(QLatin1String("comments")).toObject();
        for (auto it = comments.begin(); it != comments.end(); ++it)
            for (const QJsonValue &cell : it.value().toArray())
                r.Comments[it.key()] << cell.toString();
        const QJsonObject charts = o.value(QLatin1String("charts")).toObject();
        for (auto it = charts.begin(); it != charts.end(); ++it)
            r.Charts[it.key()] = it.value().toInt();
        const QJsonObject tables = o.value(QLatin1String("tables")).toObject();
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            r.Tables[it.key()]; // a sheet without tables has an empty list
            for (const QJsonValue &t : it.value().toArray())
                r.Tables[it.key()] << t.toString();
        }
        for (const char *key : {"links", "order"}) {
            const QJsonObject lists = o.value(QLatin1String(key)).toObject();
            std::map<QString, QStringList> &into = key[0] == 'l' ? r.Links : r.Order;
            for (auto it = lists.begin(); it != lists.end(); ++it) {
                into[it.key()];
                for (const QJsonValue &t : it.value().toArray())
                    into[it.key()] << t.toString();
            }
        }
        for (const QJsonValue &t : o.value(QLatin1String("typedMissing")).toArray())
            r.TypedMissing << t.toString();
        return r;
    }

    static const QList<QStringList> &Sheet1Rows()
    {
        static const QList<QStringList> rows = {{QStringLiteral("shared"), QStringLiteral("2"), QStringLiteral("c1")},
                                                {QStringLiteral("a2"), QStringLiteral("4.5"), QStringLiteral("c2")},
                                                {QStringLiteral("a3"), QStringLiteral("b3"), QStringLiteral("9")}};
        return rows;
    }
    static const QList<QStringList> &OtherRows()
    {
        static const QList<QStringList> rows = {{QStringLiteral("o1"), QStringLiteral("1")},
                                                {QStringLiteral("o2"), QStringLiteral("2")}};
        return rows;
    }
};

// The cases in which the saved sheet "Data" must not be written where its
// relationship points: the part another sheet reads (as named, in another
// case, from the root, with percent escapes), the relationship another sheet
// uses, the shared strings another sheet shows, and names no package entry
// can hold (longer than its 16-bit length: cut, the sheet was lost with the
// save reported done). Then the neighbours that are written in place: a
// part of its own, and a name exactly as long as an entry can hold.
TEST_F(WorkbookSave, ASavedSheetGetsAPartOfItsOwnAndNoOtherSheetChanges)
{
    const QByteArray longest = "worksheets/" + QByteArray(65535 - 14 - 4 - 1, 'x') + "y.xml"; // 65,535 bytes in all
    QByteArray twoByteLetters; // 65,536 bytes of UTF-8 in all, in 32,777 characters
    for (int i = 0; i < (65536 - 14 - 4) / 2; ++i)
        twoByteLetters += "\xc3\xa9";
    struct TCase {
        const char *Name;
        QByteArray Target, Id = "rId3";
        bool Moves = true;       // the sheet gets a part of its own
        bool HadItsPart = false; // the package held the part Data names
        bool NoTarget = false;   // Data's relationship has no target at all
        bool Refused = false;    // Data's part is no worksheet
    };
    const TCase cases[] = {
        {"a name one byte longer than an entry holds", "worksheets/" + twoByteLetters + ".xml"},
        {"a name of 70,000 bytes", "worksheets/" + QByteArray(70000, 'n') + ".xml"},
        {"Sheet1's part", "worksheets/sheet1.xml"},
        {"Sheet1's part in another case", "WorkSheets/SHEET1.XML"},
        {"Sheet1's part from the root", "/xl/worksheets/sheet1.xml"},
        {"Sheet1's part with a percent escape", "worksheets/sheet%31.xml"},
        {"Sheet1's relationship", "worksheets/sheet9.xml", "rId1"},
        // No worksheet: refused, the file as it was.
        {"the shared strings Sheet1 shows", "sharedStrings.xml", "rId3", false, false, false, true},
        // Names that resolve to a folder holding other parts: the entry
        // written there would sit beside the folder, and no reader finds it.
        {"an empty name (the workbook's folder)", ""},
        {"no target at all (the workbook's folder)", "", "rId3", true, false, true},
        {"the workbook's folder as \".\"", "."},
        {"the workbook's folder as \"./\"", "./"},
        {"the sheets' folder", "worksheets/"},
        {"the sheets' folder in another case", "WorkSheets"},
        {"a part of its own", "worksheets/data.xml", "rId3", false, true},
        {"a part of its own, named as long as an entry holds", longest, "rId3", false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::map<QString, QByteArray> parts = ThreeSheets(c.Target, c.Id);
        if (c.NoTarget)
            parts[QStringLiteral("xl/_rels/workbook.xml.rels")].replace(" Target=\"\"", "");
        const QString dataPart = QStringLiteral("xl/") + QString::fromUtf8(c.Target);
        if (c.HadItsPart) {
            parts[dataPart] = SheetPart("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>old</t></is></c></row>");
            QByteArray &types = parts[QStringLiteral("[Content_Types].xml")];
            types.insert(types.indexOf("</Types>"),
                         "<Override PartName=\"/" + dataPart.toUtf8() + "\" ContentType=\"" + kSaveSheetType + "\"/>");
        }
        const QString path = Path(QStringLiteral("three.xlsx"));
        SavePackage(path, parts);
        const TSheetReads before = ProgramReads(path);
        ASSERT_EQ(before.at(QStringLiteral("Sheet1")), Sheet1Rows());
        ASSERT_EQ(before.at(QStringLiteral("Other")), OtherRows());

        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            const QList<QStringList> saved = {{QStringLiteral("saved %1").arg(save), QStringLiteral("x")}};
            Fill(*Grid, saved);
            if (c.Refused) {
                const QByteArray old = ReadBytes(path);
                EXPECT_THROW(Grid->SaveToXLSSheet(path, QStringLiteral("Data")), Exception);
                EXPECT_EQ(ReadBytes(path), old);
                break;
            }
            Grid->SaveToXLSSheet(path, QStringLiteral("Data"));

            EXPECT_EQ(Grid->GetXLSSheets(path),
                      (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Other"), QStringLiteral("Data")}));
            // The saved cells, in what the sheet showed (Sheet1's cells where
            // it shared Sheet1's part).
            TSheetReads want = before;
            QList<QStringList> &data = want[QStringLiteral("Data")];
            if (data == QList<QStringList>{{QStringLiteral("refused")}})
                data = saved;
            else
                for (QStringList &row : data) {
                    while (row.size() < saved[0].size())
                        row << QString();
                    if (&row == &data[0])
                        for (int col = 0; col < saved[0].size(); ++col)
                            row[col] = saved[0][col];
                }
            EXPECT_EQ(ProgramReads(path), want);
            // Written under a free name of its own, or where it was; a second
            // save goes where the first one went.
            const gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
            EXPECT_EQ(package.Has(QStringLiteral("xl/worksheets/sheet3.xml")), c.Moves);
            EXPECT_EQ(package.Names().size(), 7 + ((c.Moves || c.HadItsPart) ? 1 : 0));
            if (!c.Moves) {
                EXPECT_EQ(package.Actual(dataPart), dataPart);
            }

            // Other programs read the first save (the second one writes
            // where the first went: the package's names show it).
            if (save > 0)
                continue;
            const TOtherPrograms other = OtherPrograms(path);
            EXPECT_EQ(other.Names, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Other"), QStringLiteral("Data")}));
            EXPECT_EQ(other.Sheets, want);
            // Each listed sheet's part has the worksheet's content type (a
            // part under a new name gets its own entry, once).
            const QString sheetType = QString::fromLatin1(kSaveSheetType);
            EXPECT_EQ(other.Types, (QList<QStringList>{{QStringLiteral("Sheet1"), sheetType},
                                                       {QStringLiteral("Other"), sheetType},
                                                       {QStringLiteral("Data"), sheetType}}));
        }
    }
}

// A relationship that names a part the package lacks finds a part added
// later under that name: an added sheet takes a name no relationship uses,
// or the sheet that named it would read the added table.
TEST_F(WorkbookSave, AnAddedSheetTakesANameNoRelationshipUses)
{
    std::map<QString, QByteArray> parts = ThreeSheets("worksheets/Sheet3.xml");
    const QString path = Path(QStringLiteral("missing.xlsx"));
    SavePackage(path, parts);
    const TSheetReads before = ProgramReads(path);
    ASSERT_EQ(before.at(QStringLiteral("Data")), (QList<QStringList>{{QStringLiteral("refused")}}));

    const QList<QStringList> added = {{QStringLiteral("added")}};
    Fill(*Grid, added);
    Grid->SaveToXLSSheet(path, QStringLiteral("New"));
    TSheetReads want = before;
    want[QStringLiteral("New")] = added;
    EXPECT_EQ(ProgramReads(path), want);
    const gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    EXPECT_FALSE(package.Has(QStringLiteral("xl/worksheets/sheet3.xml")));
    EXPECT_TRUE(package.Has(QStringLiteral("xl/worksheets/sheet4.xml")));
}

// What another program left under the name a new sheet part would take: the
// relationships part of a part it removed, parts below the name (as if it
// were a folder: a package may not hold a part and parts below its name), or
// a content type for it. A reader gives the sheet written there those
// relationships: comments it never had, or one naming a part the package
// lacks (openpyxl then refuses the whole workbook). The sheet takes the next
// name nothing is left under; a content type left for its name is made the
// worksheet's (a second entry for one part is an error). A sheet saved away
// from the part another sheet reads leaves that part's relationships with it.
TEST_F(WorkbookSave, ANewSheetPartTakesNothingLeftUnderItsName)
{
    const QByteArray comments =
        "<comments xmlns=\"" + kSaveMainNs + "\"><authors><author>a</author></authors><commentList>"
        "<comment ref=\"A1\" authorId=\"0\"><text><t>old note</t></text></comment></commentList></comments>";
    const QByteArray commentsType = "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
    const auto rels = [](const QByteArray &target) {
        return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + kSaveRelNs + "/comments\" Target=\"" + target +
               "\"/></Relationships>";
    };
    struct TCase {
        const char *Name;
        const char *Sheet; // the sheet saved: "New" is added, "Data" names Sheet1's part
        std::map<QString, QByteArray> Left;
        QByteArray Type;  // the name an Override left for sheet3.xml gives it, if any
        const char *Part; // where the saved sheet goes
    };
    const TCase cases[] = {
        {"a relationships part naming comments the package lacks", "New",
         {{QStringLiteral("xl/worksheets/_rels/sheet3.xml.rels"), rels("../comments3.xml")}}, {},
         "xl/worksheets/sheet4.xml"},
        {"a relationships part in another case naming comments the package holds", "New",
         {{QStringLiteral("xl/Worksheets/_rels/Sheet3.xml.rels"), rels("../comments3.xml")},
          {QStringLiteral("xl/comments3.xml"), comments}},
         {}, "xl/worksheets/sheet4.xml"},
        {"the same for a sheet moved from another sheet's part", "Data",
         {{QStringLiteral("xl/worksheets/_rels/sheet3.xml.rels"), rels("../comments3.xml")},
          {QStringLiteral("xl/comments3.xml"), comments}},
         {}, "xl/worksheets/sheet4.xml"},
        {"parts below the name, as in a folder of that name", "New",
         {{QStringLiteral("XL/Worksheets/Sheet3.xml/item.xml"), "<item/>"}}, {}, "xl/worksheets/sheet4.xml"},
        {"a content type of another kind", "New", {}, "/xl/worksheets/sheet3.xml", "xl/worksheets/sheet3.xml"},
        {"a content type in another case", "New", {}, "/XL/Worksheets/Sheet3.XML", "xl/worksheets/sheet3.xml"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const bool moved = std::strcmp(c.Sheet, "Data") == 0;
        std::map<QString, QByteArray> parts = ThreeSheets(moved ? "worksheets/sheet1.xml" : "worksheets/sheet3.xml");
        // Sheet1's own comment, on its relationships part: it stays Sheet1's.
        parts[QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")] = rels("../comments1.xml");
        parts[QStringLiteral("xl/comments1.xml")] = comments;
        QByteArray &types = parts[QStringLiteral("[Content_Types].xml")];
        types.insert(types.indexOf("</Types>"),
                     "<Override PartName=\"/xl/comments1.xml\" ContentType=\"" + commentsType + "\"/>");
        if (!moved) { // only Sheet1 and Other, and nothing naming "sheet3.xml"
            parts[QStringLiteral("xl/workbook.xml")].replace(
                QByteArray("<sheet name=\"Data\" sheetId=\"3\" r:id=\"rId3\"/>"), QByteArray());
            parts[QStringLiteral("xl/_rels/workbook.xml.rels")].replace(
                "<Relationship Id=\"rId3\" Type=\"" + kSaveRelNs + "/worksheet\" Target=\"worksheets/sheet3.xml\"/>",
                QByteArray());
        }
        for (const auto &[name, bytes] : c.Left)
            parts[name] = bytes;
        if (!c.Type.isEmpty())
            types.insert(types.indexOf("</Types>"),
                         "<Override PartName=\"" + c.Type + "\" ContentType=\"application/xml\"/>");
        const QString path = Path(QStringLiteral("left.xlsx"));
        SavePackage(path, parts);
        const TOtherPrograms before = OtherPrograms(path);
        ASSERT_EQ(before.Sheets.at(QStringLiteral("Sheet1")), Sheet1Rows());
        ASSERT_EQ(before.Comments.at(QStringLiteral("Sheet1")), QStringList{QStringLiteral("A1")});

        const QList<QStringList> saved = {{QStringLiteral("saved"), QStringLiteral("x")}};
        Fill(*Grid, saved);
        Grid->SaveToXLSSheet(path, QString::fromLatin1(c.Sheet));
        const QString sheet = QString::fromLatin1(c.Sheet);
        EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Other"), sheet}));
        // Data, moved from Sheet1's part, shows Sheet1's cells but those saved
        // and Sheet1's comment, as it did.
        QList<QStringList> data = saved;
        if (moved) {
            data = Sheet1Rows();
            data[0][0] = saved[0][0];
            data[0][1] = saved[0][1];
        }
        const TSheetReads want = {
            {QStringLiteral("Sheet1"), Sheet1Rows()}, {QStringLiteral("Other"), OtherRows()}, {sheet, data}};
        EXPECT_EQ(ProgramReads(path), want);
        const gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
        EXPECT_EQ(package.Actual(QString::fromLatin1(c.Part)), QString::fromLatin1(c.Part));
        const TOtherPrograms other = OtherPrograms(path);
        EXPECT_EQ(other.Names, (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Other"), sheet}));
        EXPECT_EQ(other.Sheets, want);
        std::map<QString, QStringList> comments = {{QStringLiteral("Sheet1"), {QStringLiteral("A1")}}};
        if (moved)
            comments[sheet] = {QStringLiteral("A1")};
        EXPECT_EQ(other.Comments, comments);
        const QString sheetType = QString::fromLatin1(kSaveSheetType);
        EXPECT_EQ(other.Types, (QList<QStringList>{{QStringLiteral("Sheet1"), sheetType},
                                                   {QStringLiteral("Other"), sheetType},
                                                   {sheet, sheetType}}));
    }
}

// A grid saved into a sheet that had comments, a chart, a table and a link,
// in a workbook openpyxl wrote: the sheet keeps them all, in its own order,
// and the cells below the grid; the table keeps its names, its header cells
// written with them. Header cells alike or empty would rename the table's
// columns: refused, the file as it was. The other sheet keeps its own, also
// a part it shares with Data.
TEST_F(WorkbookSave, ASheetSavedOverKeepsWhatTheOldSheetShowed)
{
    const QString made = Path(QStringLiteral("made.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.chart import BarChart, Reference
from openpyxl.worksheet.table import Table
wb = openpyxl.Workbook()
for ws, name, rows, notes, table in ((wb.active, 'Data', [['h1', 'h2'], ['a', 1], ['b', 2]], ['A1', 'B2'], 'TData'),
                                     (wb.create_sheet('Other'), 'Other', [['k1', 'k2'], ['o', 3]], ['A2'], 'TOther')):
    ws.title = name
    for row in rows:
        ws.append(row)
    for cell in notes:
        ws[cell].comment = Comment('note of ' + name, 'a')
    ws.add_table(Table(displayName=table, ref='A1:B%d' % len(rows)))
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=len(rows)))
    ws.add_chart(chart, 'E2')
wb['Data']['A2'].hyperlink = 'http://example.invalid/'
wb.save(sys.argv[1])
)"),
                        {made}),
              0);
    const QString dataRels = QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels");
    const QString otherRels = QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels");
    const QString otherDrawingRels = QStringLiteral("xl/drawings/_rels/drawing2.xml.rels");
    const QString dataTable = QStringLiteral("xl/tables/table1.xml");
    {
        // The parts as this test knows them: Data's part and Other's.
        const gridzip::TZipPackage package = gridzip::TZipPackage::Load(made);
        ASSERT_TRUE(package.Part(dataRels).contains("Target=\"/xl/comments/comment1.xml\""));
        ASSERT_TRUE(package.Part(dataRels).contains("Target=\"/" + dataTable.toUtf8() + "\""));
        ASSERT_TRUE(package.Part(otherRels).contains("Target=\"/xl/comments/comment2.xml\""));
        ASSERT_TRUE(package.Part(otherDrawingRels).contains("Target=\"/xl/charts/chart2.xml\""));
    }
    // Data's own parts and Other's, all kept.
    const QStringList parts = {dataRels,
                               QStringLiteral("xl/comments/comment1.xml"),
                               QStringLiteral("xl/drawings/commentsDrawing1.vml"),
                               QStringLiteral("xl/drawings/drawing1.xml"),
                               QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
                               QStringLiteral("xl/charts/chart1.xml"),
                               otherRels,
                               QStringLiteral("xl/comments/comment2.xml"),
                               QStringLiteral("xl/drawings/commentsDrawing2.vml"),
                               QStringLiteral("xl/drawings/drawing2.xml"),
                               otherDrawingRels,
                               QStringLiteral("xl/charts/chart2.xml"),
                               QStringLiteral("xl/tables/table2.xml")};
    const QStringList dataNotes = {QStringLiteral("A1"), QStringLiteral("B2")};
    const QStringList otherNote = {QStringLiteral("A2")};
    const QList<QStringList> saved = {{QStringLiteral("h1"), QStringLiteral("h2")}, {QStringLiteral("x"), QString()}};
    const QList<QStringList> dataAfter = {{QStringLiteral("h1"), QStringLiteral("h2")},
                                          {QStringLiteral("x"), QString()},
                                          {QStringLiteral("b"), QStringLiteral("2")}};
    // The new header cells: alike in all but case, and one empty.
    const QList<QStringList> alike = {{QStringLiteral("same"), QStringLiteral("SAME")},
                                      {QStringLiteral("x"), QString()}};
    const QList<QStringList> empty = {{QString(), QStringLiteral("h")}, {QStringLiteral("x"), QString()}};
    struct TCase {
        const char *Name;
        std::function<void(gridzip::TZipPackage &)> Change;
        QList<QStringList> Saved;
        bool Refused;           // the save is refused, the file left as it was
        QStringList OtherNotes; // the cells openpyxl gives Other a comment, before and after
        // openpyxl reads the workbook (it looks for parts by their exact
        // names: Data's table then names no relationship, and it refuses).
        bool OpenpyxlReads = true;
    };
    const auto none = [](gridzip::TZipPackage &) {};
    const TCase cases[] = {
        {"as openpyxl writes it", none, saved, false, otherNote},
        {"Other's chart is Data's",
         [&](gridzip::TZipPackage &p) {
             p.SetPart(otherDrawingRels, QByteArray(p.Part(otherDrawingRels)).replace("chart2.xml", "chart1.xml"));
         },
         saved, false, otherNote},
        {"Other names Data's comments by another path",
         [&](gridzip::TZipPackage &p) {
             p.SetPart(otherRels, QByteArray(p.Part(otherRels)).replace("/xl/comments/comment2.xml", "../comments/comment1.xml"));
         },
         saved, false, dataNotes},
        // Spreadsheet programs find a part in any case; openpyxl does not.
        {"Data's relationships part in another case",
         [&](gridzip::TZipPackage &p) {
             const QByteArray bytes = p.Part(dataRels);
             p.RemovePart(dataRels);
             p.SetPart(QStringLiteral("xl/worksheets/_rels/Sheet1.xml.rels"), bytes);
         },
         saved, false, otherNote, false},
        {"header cells alike", none, alike, true, otherNote},
        {"a header cell empty", none, empty, true, otherNote},
    };
    const QList<QStringList> otherRows = {{QStringLiteral("k1"), QStringLiteral("k2")},
                                          {QStringLiteral("o"), QStringLiteral("3")}};
    // What may stand in a worksheet, in the order it must.
    const QStringList schema = {
        "sheetPr",         "dimension",        "sheetViews",      "sheetFormatPr",  "cols",
        "sheetData",       "sheetCalcPr",      "sheetProtection", "protectedRanges", "scenarios",
        "autoFilter",      "sortState",        "dataConsolidate", "customSheetViews", "mergeCells",
        "phoneticPr",      "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
        "pageMargins",     "pageSetup",        "headerFooter",    "rowBreaks",      "colBreaks",
        "customProperties", "cellWatches",     "ignoredErrors",   "smartTags",      "drawing",
        "legacyDrawing",   "legacyDrawingHF",  "drawingHF",       "picture",        "oleObjects",
        "controls",        "webPublishItems",  "tableParts",      "extLst"};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QStringLiteral("over.xlsx"));
        gridzip::TZipPackage package = gridzip::TZipPackage::Load(made);
        c.Change(package);
        package.Save(path);
        TOtherPrograms before;
        if (c.OpenpyxlReads) {
            before = OtherPrograms(path);
            ASSERT_EQ(before.Comments[QStringLiteral("Data")], dataNotes);
            ASSERT_EQ(before.Charts[QStringLiteral("Data")], 1);
            ASSERT_EQ(before.Tables[QStringLiteral("Data")], QStringList{QStringLiteral("TData: h1|h2")});
            ASSERT_EQ(before.Comments[QStringLiteral("Other")], c.OtherNotes);
            ASSERT_EQ(before.Charts[QStringLiteral("Other")], 1);
        }

        Fill(*Grid, c.Saved);
        const QByteArray old = ReadBytes(path);
        QString refusal;
        try {
            Grid->SaveToXLSSheet(path, QStringLiteral("Data"));
        } catch (const Exception &e) {
            refusal = e.Message();
        }
        if (c.Refused) {
            EXPECT_TRUE(refusal.contains(QLatin1String("TData"))) << refusal.toStdString();
            EXPECT_EQ(ReadBytes(path), old);
            continue;
        }
        EXPECT_EQ(refusal, QString());

        const TSheetReads want = {{QStringLiteral("Data"), dataAfter}, {QStringLiteral("Other"), otherRows}};
        EXPECT_EQ(ProgramReads(path), want);
        const gridzip::TZipPackage after = gridzip::TZipPackage::Load(path);
        for (const QString &part : parts)
            EXPECT_TRUE(after.Has(part)) << part.toStdString();
        EXPECT_TRUE(after.Has(dataTable));
        // The sheet and its relationships part still name the table.
        const QString relsName =
            after.Actual(c.OpenpyxlReads ? dataRels : QStringLiteral("xl/worksheets/_rels/Sheet1.xml.rels"));
        EXPECT_TRUE(after.Part(relsName).contains("/table\""));
        EXPECT_TRUE(after.Part(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<tablePart "));
        if (!c.OpenpyxlReads)
            continue;
        TOtherPrograms other = OtherPrograms(path);
        EXPECT_EQ(other.Names, (QStringList{QStringLiteral("Data"), QStringLiteral("Other")}));
        EXPECT_EQ(other.Sheets, want);
        EXPECT_EQ(other.Comments[QStringLiteral("Data")], dataNotes);
        EXPECT_EQ(other.Comments[QStringLiteral("Other")], c.OtherNotes);
        EXPECT_EQ(other.Charts, (std::map<QString, int>{{QStringLiteral("Data"), 1}, {QStringLiteral("Other"), 1}}));
        EXPECT_EQ(other.Links[QStringLiteral("Data")], QStringList{QStringLiteral("A2 http://example.invalid/")});
        const std::map<QString, QStringList> tables = {{QStringLiteral("Data"), {QStringLiteral("TData: h1|h2")}},
                                                       {QStringLiteral("Other"), {QStringLiteral("TOther: k1|k2")}}};
        EXPECT_EQ(other.Tables, tables);
        EXPECT_EQ(other.TypedMissing, QStringList());
        EXPECT_EQ(other.Order, before.Order);
        for (const auto &[sheet, order] : other.Order) {
            qsizetype at = 0;
            for (const QString &e : order) {
                const qsizetype place = schema.indexOf(e);
                EXPECT_GE(place, at) << sheet.toStdString() << ": " << order.join(QLatin1Char(' ')).toStdString();
                at = std::max(at, place);
            }
        }
    }
}

// A workbook without its list of sheets (the list is required, but readers
// open such a file as a workbook of none): a sheet added to it was written
// with its relationship and never listed, the save reported done. The list
// is made where the workbook's schema places it (after the views, before the
// names and the calculation settings), in the workbook's own namespace
// prefix, and the sheet is in it.
TEST_F(WorkbookSave, ASheetAddedToAWorkbookWithoutItsListOfSheetsIsListed)
{
    const QList<QStringList> saved = {{QStringLiteral("n"), QStringLiteral("1")}};
    {
        SCOPED_TRACE("another program's workbook without <sheets>");
        const QString path = Path(QStringLiteral("no_sheets.xlsx"));
        ASSERT_TRUE(QFile::copy(FoundFixture("xlsx_no_sheets.xlsx"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(Grid->GetXLSSheets(path), QStringList());
        Fill(*Grid, saved);
        Grid->SaveToXLSSheet(path, QStringLiteral("Data"));
        EXPECT_EQ(Grid->GetXLSSheets(path), QStringList{QStringLiteral("Data")});
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLSSheet(path, QStringLiteral("Data"));
        EXPECT_EQ(CellsOf(*g), saved);
        const TOtherPrograms other = OtherPrograms(path);
        EXPECT_EQ(other.Names, QStringList{QStringLiteral("Data")});
        EXPECT_EQ(other.Sheets, (TSheetReads{{QStringLiteral("Data"), saved}}));
    }

    struct TCase {
        const char *Name;
        QByteArray Workbook;
        QStringList Children; // the workbook's elements after the save
    };
    const QByteArray open = "<workbook xmlns=\"" + kSaveMainNs + "\" xmlns:r=\"" + kSaveRelNs + "\">";
    const TCase cases[] = {
        {"nothing but the workbook", open + "</workbook>", {QStringLiteral("sheets")}},
        {"views, names and calculation settings",
         open + "<workbookPr/><bookViews><workbookView/></bookViews><definedNames><definedName name=\"n\">Data!$A$1"
                "</definedName></definedNames><calcPr calcId=\"1\"/></workbook>",
         {QStringLiteral("workbookPr"), QStringLiteral("bookViews"), QStringLiteral("sheets"),
          QStringLiteral("definedNames"), QStringLiteral("calcPr")}},
        {"a prefixed workbook with an extension list",
         "<x:workbook xmlns:x=\"" + kSaveMainNs + "\" xmlns:r=\"" + kSaveRelNs +
             "\"><x:fileVersion appName=\"xl\"/><x:extLst/></x:workbook>",
         {QStringLiteral("fileVersion"), QStringLiteral("sheets"), QStringLiteral("extLst")}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::map<QString, QByteArray> parts = ThreeSheets("worksheets/sheet3.xml");
        parts[QStringLiteral("xl/workbook.xml")] = c.Workbook;
        const QString path = Path(QStringLiteral("listless.xlsx"));
        SavePackage(path, parts);
        ASSERT_EQ(Grid->GetXLSSheets(path), QStringList());
        Fill(*Grid, saved);
        Grid->SaveToXLSSheet(path, QStringLiteral("Data"));
        EXPECT_EQ(Grid->GetXLSSheets(path), QStringList{QStringLiteral("Data")});
        EXPECT_EQ(ProgramReads(path), (TSheetReads{{QStringLiteral("Data"), saved}}));
        const TOtherPrograms other = OtherPrograms(path);
        EXPECT_EQ(other.Names, QStringList{QStringLiteral("Data")});
        EXPECT_EQ(other.Sheets, (TSheetReads{{QStringLiteral("Data"), saved}}));
        EXPECT_EQ(other.Types, (QList<QStringList>{{QStringLiteral("Data"), QString::fromLatin1(kSaveSheetType)}}));
        EXPECT_EQ(other.Children, c.Children);
    }
}

// A package that cannot be written whole or that the reader would refuse
// is not written: a name longer than an entry holds (it was written cut, and
// its part lost), more entries or name bytes than a package may hold. The
// file stays as it was and the message says why.
TEST_F(WorkbookSave, APackageTheReaderWouldRefuseIsNotWritten)
{
    struct TCase {
        const char *Name;
        std::function<void(gridzip::TZipPackage &)> Fill;
        const char *Says;
    };
    const TCase cases[] = {
        {"a name of 65,536 bytes",
         [](gridzip::TZipPackage &p) { p.SetPart(QStringLiteral("a/") + QString(65534, QLatin1Char('n')), "x"); },
         "more than the 65535 a package entry's name may take"},
        {"a name of 65,536 bytes in fewer characters",
         [](gridzip::TZipPackage &p) { p.SetPart(QString(32768, QChar(0xe9)), "x"); },
         "more than the 65535 a package entry's name may take"},
        {"more entries than a package holds",
         [](gridzip::TZipPackage &p) {
             for (int i = 0; i <= gridzip::MaxPackageEntries; ++i)
                 p.SetPart(QStringLiteral("p%1").arg(i), QByteArray());
         },
         "more than the 65536 a package may hold"},
        {"more name bytes than a package's names may take",
         [](gridzip::TZipPackage &p) {
             for (int i = 0; i < 300; ++i)
                 p.SetPart(QStringLiteral("%1/").arg(i) + QString(60000, QLatin1Char('n')), QByteArray());
         },
         "a package's names may take"},
    };
    const QString path = Path(QStringLiteral("kept.xlsx"));
    SavePackage(path, ThreeSheets("worksheets/sheet3.xml"));
    const QByteArray old = ReadBytes(path);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        gridzip::TZipPackage p;
        p.SetPart(QStringLiteral("kept.xml"), "<x/>");
        c.Fill(p);
        try {
            p.Save(path);
            ADD_FAILURE() << "saved";
        } catch (const gridzip::EZipError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Says))) << e.Message().left(300).toStdString();
        }
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.xlsx")});
    }
}

} // namespace
} // namespace workbooksavetest
