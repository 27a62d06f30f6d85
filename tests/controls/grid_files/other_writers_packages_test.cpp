// Workbooks other programs wrote in shapes of the package and of its cells
// that used to be refused: the Strict form (dates and durations as ISO 8601
// texts), relationships that climb above the package's root, a sheet listed
// without a part, lower-case cell references and part names in another case
// than their relationships. Each reads as its usual-form twin or openpyxl
// shows it.
//
// Fixtures (each with its licence beside it):
//  - edr-TestOpen.xlsx and edr-strict-TestOpen.xlsx, edr-TimeSpan-283.xlsx and
//    edr-strict-TimeSpan-283.xlsx (ExcelDataReader): the same workbooks in the
//    usual form and in the Strict form, where dates, times and durations are
//    texts the spreadsheet program computed from the serials;
//  - phpspreadsheet-issue-3807.xlsx (PhpSpreadsheet): a theme relationship
//    climbing above the package's root;
//  - edr-NullSheetPath-68.xlsm (ExcelDataReader): a workbook with macros that
//    lists a very hidden sheet with an empty relationship id;
//  - edr-LowerCaseReference.xlsx (ExcelDataReader): cell references "a1";
//  - edr-IgnoreCase-301.xlsx (ExcelDataReader): parts named "xl/WorkBook.xml",
//    "xl/WorkSheets/SHEET1.xml" and their relationships naming them in lower
//    case.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <functional>

namespace gridfilestest {
namespace {

QString PackageFixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// openpyxl: the sheet names first, then the named (or active) sheet's cells
// with a value inside the rectangle around them (numbers by repr, computed
// values of formulas).
const char *const kOpenpyxlValues = R"(
import json, sys, warnings
warnings.simplefilter('ignore')
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws = wb[sys.argv[2]] if len(sys.argv) > 2 else wb.active
cells = [(c.row, c.column, c.value) for row in ws.iter_rows() for c in row if c.value is not None]
r0 = min(c[0] for c in cells); r1 = max(c[0] for c in cells)
c0 = min(c[1] for c in cells); c1 = max(c[1] for c in cells)
grid = [[''] * (c1 - c0 + 1) for _ in range(r1 - r0 + 1)]
for r, c, v in cells:
    grid[r - r0][c - c0] = v if isinstance(v, str) else repr(v)
print(json.dumps([wb.sheetnames] + grid))
)";

// openpyxl's numbers as this grid shows them ("6" for 6, 2,5 for 2.5).
QList<QStringList> AsShown(QList<QStringList> rows)
{
    for (QStringList &row : rows)
        for (QString &cell : row) {
            bool number = false;
            const double v = cell.toDouble(&number);
            if (number)
                cell = FloatToStr(v);
        }
    return rows;
}

class OtherWriterPackages : public GridFiles
{
protected:
    static QString Refusal(const std::function<void()> &road)
    {
        try {
            road();
        } catch (const Exception &e) {
            return e.Message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
    // A copy of a fixture in the test's folder, to change or write into.
    QString Copy(const char *name, const QString &as = QString())
    {
        const QString to = Path(as.isEmpty() ? QLatin1String(name) : as);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(PackageFixture(name), to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    // Every sheet of a workbook as the grid loads it.
    QList<QList<QStringList>> Sheets(const QString &path)
    {
        QList<QList<QStringList>> sheets;
        TLoomStringGrid *g = NewEmptyGrid();
        for (const QString &name : Grid->GetXLSSheets(path)) {
            g->LoadFromXLSSheet(path, name);
            sheets << CellsOf(*g);
        }
        delete g;
        return sheets;
    }
};

// ---- the Strict form ------------------------------------------------------------------------

// The spreadsheet program writes a date or time of the Strict form as the ISO
// text of its serial, which falls a hair before the second ("10:59:59.99999
// 99999984025" for 11:00), and an elapsed time as a duration
// ("PT24H0M0.000S"). Read to the nearest second and as the serial of that
// many days, every sheet shows what the same workbook in the usual form
// shows (it showed 10:59:59, and the durations refused their sheet).
TEST_F(OtherWriterPackages, StrictWorkbooksReadAsTheSameWorkbookInTheUsualForm)
{
    EXPECT_EQ(Grid->GetXLSSheets(PackageFixture("edr-strict-TestOpen.xlsx")),
              (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}));
    EXPECT_EQ(Sheets(PackageFixture("edr-strict-TestOpen.xlsx")), Sheets(PackageFixture("edr-TestOpen.xlsx")));
    // The Strict durations were saved again from the usual form, with one
    // blank typed into F17 besides: the rest is the usual form's 9 x 4 cells.
    const QList<QList<QStringList>> strict = Sheets(PackageFixture("edr-strict-TimeSpan-283.xlsx")),
                                    usual = Sheets(PackageFixture("edr-TimeSpan-283.xlsx"));
    ASSERT_EQ(strict.size(), 1);
    ASSERT_EQ(usual.size(), 1);
    ASSERT_EQ(usual[0].size(), 9);
    ASSERT_EQ(strict[0].size(), 17);
    QList<QStringList> strictValues;
    for (int r = 0; r < 17; ++r) {
        EXPECT_EQ(strict[0][r].mid(4), (r == 16 ? QStringList{{}, QStringLiteral(" ")} : QStringList{{}, {}}));
        if (r < 9)
            strictValues << strict[0][r].mid(0, 4);
        else
            EXPECT_EQ(strict[0][r].mid(0, 4), (QStringList{{}, {}, {}, {}}));
    }
    EXPECT_EQ(strictValues, usual[0]);

    // The cells the readers name: K1 of h:mm is 11:00, E1 a date at 11:00.
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(PackageFixture("edr-strict-TestOpen.xlsx"), QStringLiteral("Sheet1"));
    EXPECT_EQ(g->Cells(10, 0), TimeToStr(EncodeTime(11, 0, 0, 0)));
    EXPECT_EQ(g->Cells(10, 2), TimeToStr(EncodeTime(11, 2, 0, 0))); // 11:01:59.999999999998
    EXPECT_EQ(g->Cells(4, 0), DateTimeToStr(EncodeDate(2009, 1, 1) + EncodeTime(11, 0, 0, 0)));
    EXPECT_EQ(g->Cells(0, 0), DateToStr(EncodeDate(2006, 10, 10)));
    // PT0H and PT24H in [h]:mm:ss are the serials 0 and 1, 1899-12-31 in a
    // date format serial 0, as the usual form holds them.
    g->LoadFromXLS(PackageFixture("edr-strict-TimeSpan-283.xlsx"));
    EXPECT_EQ(g->Cells(0, 0), gridxlsx::DateText(0, false, gridxlsx::TSerialShow::TimeOfDay));
    EXPECT_EQ(g->Cells(0, 1), gridxlsx::DateText(1, false, gridxlsx::TSerialShow::TimeOfDay));
    EXPECT_EQ(g->Cells(2, 0), gridxlsx::DateText(0, false, gridxlsx::TSerialShow::Date));
    EXPECT_EQ(g->Cells(2, 3), DateToStr(EncodeDate(1900, 2, 27)));
}

// The forms of an ISO value in a cell of type "d", in a workbook made here:
// a date format, a time format and no format at all. Times are read to the
// nearest second and carry into the date; 24:00:00 ends its day; a duration
// is that many days. A text no calendar holds (a leap second, year 0, no date
// at all, a time rounding past 9999-12-31) shows as it stands and the rest
// of the workbook reads (one such cell refused the whole workbook).
TEST_F(OtherWriterPackages, IsoValuesOfDateCellsAreTheSerialsTheyStandFor)
{
    const QString path = Path(QStringLiteral("iso.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Iso'
for col, fmt in enumerate(['yyyy-mm-dd h:mm:ss', 'h:mm:ss'], start=1):
    ws.cell(row=1, column=col, value=datetime.datetime(2021, 1, 1, 10, 10, 10)).number_format = fmt
wb.save(sys.argv[1])
)"),
                        {path}),
              0);
    // Its styles, and a sheet of three date cells: A1 in the date and time
    // format (style 1), B1 in the time format (style 2), C1 in none.
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray made = package.Part(sheetPart);
    ASSERT_TRUE(made.contains("<c r=\"A1\" s=\"1\"") && made.contains("<c r=\"B1\" s=\"2\"")) << made.toStdString();
    const auto withValue = [&](const QByteArray &value) {
        package.SetPart(sheetPart, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"d\"><v>" + value +
                                   "</v></c><c r=\"B1\" s=\"2\" t=\"d\"><v>" + value + "</v></c><c r=\"C1\" t=\"d\"><v>" +
                                   value + "</v></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>rest</t></is>"
                                   "</c></row></sheetData></worksheet>");
        package.Save(path);
    };
    const TDateTime day = EncodeDate(2014, 1, 16), sixteen = EncodeTime(16, 0, 0, 0);
    const auto dateCol = [](double serial) { return gridxlsx::DateText(serial, false, gridxlsx::TSerialShow::Date); };
    const auto timeCol = [](double serial) {
        return gridxlsx::DateText(serial, false, gridxlsx::TSerialShow::TimeOfDay);
    };
    const struct {
        const char *Value;
        QString Date, Time, Plain; // as the three cells show it
    } forms[] = {
        // A time format shows a serial past day 1 with its date, as for any serial.
        {"2014-01-16T15:59:59.99999979045242400", DateTimeToStr(day + sixteen), DateTimeToStr(day + sixteen),
         DateTimeToStr(day + sixteen)},
        {"2014-01-16T15:59:59.4999", DateTimeToStr(day + EncodeTime(15, 59, 59, 0)),
         DateTimeToStr(day + EncodeTime(15, 59, 59, 0)), DateTimeToStr(day + EncodeTime(15, 59, 59, 0))},
        {"2014-01-16T23:59:59.5", DateToStr(day + 1), DateToStr(day + 1), DateToStr(day + 1)},
        {"2014-01-16T24:00:00", DateToStr(day + 1), DateToStr(day + 1), DateToStr(day + 1)},
        {"2014-01-16T24:00", DateToStr(day + 1), DateToStr(day + 1), DateToStr(day + 1)},
        {"10:59:59.9999999999984025", TimeToStr(EncodeTime(11, 0, 0, 0)), TimeToStr(EncodeTime(11, 0, 0, 0)),
         TimeToStr(EncodeTime(11, 0, 0, 0))},
        // Serial 1 (1900-01-01) in every date format, as a serial 1 shows.
        {"24:00:00", dateCol(1), timeCol(1), TimeToStr(0)},
        {"1899-12-31", dateCol(0), timeCol(0), DateToStr(EncodeDate(1899, 12, 31))},
        {"1900-03-01T12:00:00", DateTimeToStr(EncodeDate(1900, 3, 1) + 0.5), DateTimeToStr(EncodeDate(1900, 3, 1) + 0.5),
         DateTimeToStr(EncodeDate(1900, 3, 1) + 0.5)},
        {"1899-12-29T05:59:59.9", DateTimeToStr(EncodeDate(1899, 12, 29) - 0.25),
         DateTimeToStr(EncodeDate(1899, 12, 29) - 0.25), DateTimeToStr(EncodeDate(1899, 12, 29) - 0.25)},
        // Durations: that many days, a number without a date format.
        {"PT12H0M0.000S", dateCol(0.5), timeCol(0.5), FloatToStr(0.5)},
        {"PT36H30M", dateCol(1.5208333333333333), timeCol(1.5208333333333333), FloatToStr(1.5208333333333333)},
        {"P1DT12H", dateCol(1.5), timeCol(1.5), FloatToStr(1.5)},
        {"PT0.5S", dateCol(0.5 / 86400), timeCol(0.5 / 86400), FloatToStr(0.5 / 86400)},
        // No date: shown as written.
        {"23:59:60", "23:59:60", "23:59:60", "23:59:60"},
        {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
        {"0000-01-01", "0000-01-01", "0000-01-01", "0000-01-01"},
        {"2021-02-30", "2021-02-30", "2021-02-30", "2021-02-30"},
        {"2021-01-01T24:00:01", "2021-01-01T24:00:01", "2021-01-01T24:00:01", "2021-01-01T24:00:01"},
        // The last second of the calendar reads; its last half second rounds
        // past it (and refused the workbook).
        {"9999-12-31T23:59:59", DateTimeToStr(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)),
         DateTimeToStr(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)),
         DateTimeToStr(EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0))},
        {"9999-12-31T23:59:59.5", "9999-12-31T23:59:59.5", "9999-12-31T23:59:59.5", "9999-12-31T23:59:59.5"},
        {"9999-12-31T24:00:00Z", "9999-12-31T24:00:00Z", "9999-12-31T24:00:00Z", "9999-12-31T24:00:00Z"},
        {"yesterday", "yesterday", "yesterday", "yesterday"},
        {"P1Y", "P1Y", "P1Y", "P1Y"},
        {"PT", "PT", "PT", "PT"},
        {"P1H", "P1H", "P1H", "P1H"},
        {"PT1S1M", "PT1S1M", "PT1S1M", "PT1S1M"},
        {"10:10:10 ", "10:10:10 ", "10:10:10 ", "10:10:10 "},
    };
    TLoomStringGrid *g = NewEmptyGrid();
    for (const auto &f : forms) {
        SCOPED_TRACE(f.Value);
        withValue(f.Value);
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{f.Date, f.Time, f.Plain}, {QStringLiteral("rest"), {}, {}}}));
    }
}

// ---- relationships ----------------------------------------------------------------------------

// A target is a URI reference: ".." at the root stays at the root, and a
// query or a fragment names no part (the part is what stands before). The theme
// the workbook never reads points far above it, and the workbook reads as
// openpyxl shows it. Only a part the reader needs and cannot find refuses,
// naming it: a sheet's, when that sheet is read.
TEST_F(OtherWriterPackages, RelationshipTargetsResolveAsUriReferences)
{
    const QString path = PackageFixture("phpspreadsheet-issue-3807.xlsx");
    const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlValues), {path});
    ASSERT_EQ(other.value(0), QStringList{QStringLiteral("Sheet1")});
    ASSERT_EQ(other.size(), 9);
    EXPECT_EQ(other[2].value(2), QStringLiteral("6"));
    EXPECT_EQ(other[8].value(0), QStringLiteral("Something"));
    EXPECT_EQ(Grid->GetXLSSheets(path), other.value(0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), AsShown(other.mid(1)));

    // The sheet's own target in other forms of the same reference.
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QByteArray rels = package.Part(relsPart);
    ASSERT_EQ(rels.count("Target=\"worksheets/sheet1.xml\""), 1);
    const struct {
        const char *Target;
        const char *Refusal; // empty when the sheet reads
    } targets[] = {
        {"/xl/worksheets/sheet1.xml", ""},
        {"../../../xl/./worksheets/sheet1.xml", ""},
        {"worksheets/../worksheets//sheet1.xml#top", ""},
        {"worksheets/sheet1.xml?v=2", ""},
        {"worksheets/sheet1.xml?v=2#top", ""},
        {"worksheets/sheet%31.xml", ""},
        {"../../../../x.xml", "lacks its part \"x.xml\""},
        {"../../", "has no part"},
    };
    const QString book = Path(QStringLiteral("targets.xlsx"));
    for (const auto &t : targets) {
        SCOPED_TRACE(t.Target);
        QByteArray r = rels;
        r.replace("Target=\"worksheets/sheet1.xml\"", "Target=\"" + QByteArray(t.Target) + "\"");
        package.SetPart(relsPart, r);
        package.Save(book);
        Fill(*g, {{QStringLiteral("keep")}});
        if (*t.Refusal == 0) {
            g->LoadFromXLS(book);
            EXPECT_EQ(CellsOf(*g), AsShown(other.mid(1)));
            continue;
        }
        const QString why = Refusal([&] { g->LoadFromXLS(book); });
        EXPECT_TRUE(why.contains(QLatin1String(t.Refusal)) && why.contains(QStringLiteral("\"%1\"").arg(book)))
            << why.toStdString();
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("keep")}}));
    }

    // A sheet whose part is missing is listed; the others read, and it is
    // refused when it is read, naming its part and the file.
    gridzip::TZipPackage three = gridzip::TZipPackage::Load(PackageFixture("edr-TestOpen.xlsx"));
    three.RemovePart(QStringLiteral("xl/worksheets/sheet2.xml"));
    const QString missing = Path(QStringLiteral("missing.xlsx"));
    three.Save(missing);
    const QList<QList<QStringList>> whole = Sheets(PackageFixture("edr-TestOpen.xlsx"));
    EXPECT_EQ(Grid->GetXLSSheets(missing),
              (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("Sheet3")}));
    g->LoadFromXLSSheet(missing, QStringLiteral("Sheet3"));
    EXPECT_EQ(CellsOf(*g), whole.value(2));
    const QString why = Refusal([&] { g->LoadFromXLSSheet(missing, QStringLiteral("Sheet2")); });
    EXPECT_TRUE(why.contains(QStringLiteral("lacks its part \"xl/worksheets/sheet2.xml\"")) &&
                why.contains(QStringLiteral("\"%1\"").arg(missing)))
        << why.toStdString();
    EXPECT_EQ(CellsOf(*g), whole.value(2));
}

// ---- a sheet listed without a part ---------------------------------------------------------

// The very hidden sheet with an empty relationship id is no sheet to read: it
// is left out of the list, the other reads as openpyxl shows it, and a sheet
// saved into the workbook keeps its macros.
TEST_F(OtherWriterPackages, ASheetWithoutARelationshipIsLeftOutAndTheOthersRead)
{
    const QString path = Copy("edr-NullSheetPath-68.xlsm");
    const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlValues), {path});
    ASSERT_EQ(other, (QList<QStringList>{{QStringLiteral("Sheet1")}, {QStringLiteral("1"), QStringLiteral("1")}}));
    EXPECT_EQ(Grid->GetXLSSheets(path), other.value(0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), other.mid(1));
    EXPECT_THROW(g->LoadFromXLSSheet(path, QStringLiteral(" ")), Exception);
    EXPECT_EQ(CellsOf(*g), other.mid(1));

    const QByteArray macros = gridzip::TZipPackage::Load(path).Part(QStringLiteral("xl/vbaProject.bin"));
    Fill(*Grid, {{QStringLiteral("added")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Added")}));
    EXPECT_EQ(gridzip::TZipPackage::Load(path).Part(QStringLiteral("xl/vbaProject.bin")), macros);
    EXPECT_EQ(PythonRows(QString::fromLatin1(kOpenpyxlValues), {path, QStringLiteral("Added")}),
              (QList<QStringList>{{QStringLiteral("Sheet1"), QStringLiteral("Added")}, {QStringLiteral("added")}}));
    g->LoadFromXLSSheet(path, QStringLiteral("Sheet1"));
    EXPECT_EQ(CellsOf(*g), other.mid(1));
}

// ---- cell references in lower case --------------------------------------------------------

TEST_F(OtherWriterPackages, LowerCaseCellReferencesReadAsUpperCase)
{
    const QString path = PackageFixture("edr-LowerCaseReference.xlsx");
    const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlValues), {path});
    ASSERT_EQ(other.size(), 4);
    ASSERT_EQ(other[1].size(), 5); // A1..E3
    EXPECT_EQ(other[3].value(4), QStringLiteral("E3"));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), other.mid(1));

    // Mixed with upper case, and where a letter is no column's.
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray sheet = package.Part(sheetPart);
    ASSERT_EQ(sheet.count("r=\"e3\""), 1);
    const QString book = Path(QStringLiteral("refs.xlsx"));
    package.SetPart(sheetPart, QByteArray(sheet).replace("r=\"e3\"", "r=\"aB4\""));
    package.Save(book);
    g->LoadFromXLS(book);
    ASSERT_EQ(g->RowCount(), 4);
    ASSERT_EQ(g->ColCount(), 28);
    EXPECT_EQ(g->Cells(27, 3), QStringLiteral("E3"));
    package.SetPart(sheetPart, QByteArray(sheet).replace("r=\"e3\"", "r=\"e-3\""));
    package.Save(book);
    const QString why = Refusal([&] { g->LoadFromXLS(book); });
    EXPECT_TRUE(why.contains(QStringLiteral("Bad cell reference \"e-3\""))) << why.toStdString();
}

// ---- part names in another case ---------------------------------------------------------

// The package format compares part names without regard to ASCII case: the
// relationships' "xl/workbook.xml" is the entry "xl/WorkBook.xml". The
// workbook reads as openpyxl reads a copy whose entries carry the names the
// relationships give, and a sheet saved into it replaces the part it has,
// under the name it has, or adds one beside it.
TEST_F(OtherWriterPackages, PartNamesMatchWithoutRegardToCase)
{
    const QString path = Copy("edr-IgnoreCase-301.xlsx");
    gridzip::TZipPackage original = gridzip::TZipPackage::Load(path);
    ASSERT_TRUE(original.Names().contains(QStringLiteral("xl/WorkSheets/SHEET1.xml")));
    gridzip::TZipPackage renamed;
    for (const QString &name : original.Names())
        renamed.SetPart(name == QLatin1String("[Content_Types].xml")
                            ? name
                            : name.toLower().replace(QLatin1String("sharedstrings"), QLatin1String("sharedStrings")),
                        original.Part(name));
    const QString lower = Path(QStringLiteral("lower.xlsx"));
    renamed.Save(lower);
    const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlValues), {lower});
    ASSERT_EQ(other.value(0), QStringList{QStringLiteral("Sheet1")});
    ASSERT_EQ(other.size(), 11);
    EXPECT_EQ(other[2].value(0), QStringLiteral("10x10"));
    EXPECT_EQ(other[10].value(9), QStringLiteral("10x27"));

    EXPECT_EQ(Grid->GetXLSSheets(path), other.value(0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), other.mid(1));

    Fill(*Grid, {{QStringLiteral("new"), QStringLiteral("2")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Sheet1"));
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    const QStringList names = gridzip::TZipPackage::Load(path).Names();
    EXPECT_TRUE(names.contains(QStringLiteral("xl/WorkSheets/SHEET1.xml")));
    EXPECT_FALSE(names.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(names.contains(QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Added")}));
    g->LoadFromXLSSheet(path, QStringLiteral("Added"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("new"), QStringLiteral("2")}}));
    // Sheet1 keeps every cell but the two saved.
    QList<QStringList> sheet1 = other.mid(1);
    sheet1[0][0] = QStringLiteral("new");
    sheet1[0][1] = QStringLiteral("2");
    g->LoadFromXLSSheet(path, QStringLiteral("Sheet1"));
    EXPECT_EQ(CellsOf(*g), sheet1);
}

} // namespace
} // namespace gridfilestest
