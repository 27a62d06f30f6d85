// Workbooks other programs wrote, read as the independent readers read them
// (xlrd for legacy workbooks, openpyxl for Office Open XML ones), and the
// shapes of them that used to be refused or shown wrong.
//
// Fixtures (each with its licence beside it):
//  - poi-47920.xls (Apache POI): a workbook with embedded-object streams, so
//    its compound-file directory takes two sectors and the Workbook entry
//    lies in the second;
//  - sheetjs-number_format.xls (SheetJS): -12345.6789 in every built-in
//    format, with what the spreadsheet program showed in column D;
//  - calamine-date_iso.xlsx (calamine): dates, a date with a time and a time
//    of day as ISO 8601 texts in cells of type "d";
//  - readxl-Ekaterinburg_IP_9.xlsx (readxl): a package whose local headers
//    differ from its central directory (extra fields, times);
//  - xlsx-populate-encrypted.xlsx (xlsx-populate): a workbook saved with a
//    password to open.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_xls.h"
#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_zip.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <functional>

namespace gridfilestest {
namespace {

QString OutsideFixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// xlrd: the sheet names first, then the named sheet's rows (texts as they
// are, numbers by repr, empty cells empty).
const char *const kXlrdSheet = R"(
import json, sys, xlrd
wb = xlrd.open_workbook(sys.argv[1])
out = [wb.sheet_names()]
s = wb.sheet_by_name(sys.argv[2])
for r in range(s.nrows):
    out.append([c.value if c.ctype == xlrd.XL_CELL_TEXT else '' if c.ctype in (0, 6) else repr(c.value)
                for c in s.row(r)])
print(json.dumps(out))
)";

// openpyxl: the sheet names first, then the active sheet's cells with a
// value, inside the rectangle around them (numbers by repr).
const char *const kOpenpyxlSheet = R"(
import json, sys, warnings
warnings.simplefilter('ignore')
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
cells = [(c.row, c.column, c.value) for row in ws.iter_rows() for c in row if c.value is not None]
r0 = min(c[0] for c in cells); r1 = max(c[0] for c in cells)
c0 = min(c[1] for c in cells); c1 = max(c[1] for c in cells)
grid = [[''] * (c1 - c0 + 1) for _ in range(r1 - r0 + 1)]
for r, c, v in cells:
    grid[r - r0][c - c0] = v if isinstance(v, str) else repr(v)
print(json.dumps([wb.sheetnames] + grid))
)";

class OtherWriters : public GridFiles
{
protected:
    // The refusal a road gives; fails the test when there is none.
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
    QString Copy(const char *name)
    {
        const QString to = Path(QLatin1String(name));
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(OutsideFixture(name), to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
};

quint32 HeaderWord(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// ---- a compound-file directory of more than one sector ------------------------------------

TEST_F(OtherWriters, WorkbookEntryPastTheDirectorysFirstSectorIsFound)
{
    const QString path = OutsideFixture("poi-47920.xls");
    const QList<QStringList> xlrd = PythonRows(QString::fromLatin1(kXlrdSheet), {path, QStringLiteral("Sheet1")});
    ASSERT_EQ(xlrd.value(0), QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(Grid->GetXLSSheets(path), xlrd.value(0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), xlrd.mid(1));
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("f"));

    // A sheet saved into it: the workbook reads in xlrd with its own sheet as
    // it was and the new one behind it.
    const QString book = Copy("poi-47920.xls");
    Fill(*Grid, {{QStringLiteral("new"), QStringLiteral("12.5")}});
    Grid->SaveToXLSSheet(book, QStringLiteral("Added"));
    const QList<QStringList> again = PythonRows(QString::fromLatin1(kXlrdSheet), {book, QStringLiteral("Sheet1")});
    EXPECT_EQ(again.value(0), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Added")}));
    EXPECT_EQ(again.mid(1), xlrd.mid(1));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdSheet), {book, QStringLiteral("Added")}).mid(1),
              (QList<QStringList>{{QStringLiteral("new"), QStringLiteral("12.5")}}));
    g->LoadFromXLSSheet(book, QStringLiteral("Added"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("new"), FloatToStr(12.5)}}));
}

TEST_F(OtherWriters, DirectoryChainsOfSeveralSectorsThatLoopOrBreakAreRefused)
{
    const QByteArray good = ReadBytes(OutsideFixture("poi-47920.xls"));
    ASSERT_EQ(HeaderWord(good, 44), 1u); // one allocation sector, the first in the header's list
    const qsizetype fat = qsizetype(HeaderWord(good, 76) + 1) * 512;
    const quint32 first = HeaderWord(good, 48), second = HeaderWord(good, fat + 4 * qsizetype(first));
    ASSERT_LT(second, 0xFFFFFFFAu) << "the directory takes more than one sector";
    const struct {
        const char *What;
        quint32 SecondLeadsTo;
        const char *Message;
    } cases[] = {
        {"back to the first sector", first, "loops"},
        {"into itself", second, "loops"},
        {"out of the table", 0x00FFFFFF, "breaks off"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray bad = good;
        qToLittleEndian<quint32>(c.SecondLeadsTo, bad.data() + fat + 4 * qsizetype(second));
        const QString path = Path(QStringLiteral("bad.xls"));
        WriteBytes(path, bad);
        Fill(*Grid, {{QStringLiteral("keep")}});
        const QString why = Refusal([&] { Grid->LoadFromXLS(path); });
        EXPECT_TRUE(why.contains(QLatin1String(c.Message)) && why.contains(path)) << why.toStdString();
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("keep")}}));
        const QString saving = Refusal([&] { Grid->SaveToXLSSheet(path, QStringLiteral("Added")); });
        EXPECT_TRUE(saving.contains(QLatin1String(c.Message)) && saving.contains(path)) << saving.toStdString();
        EXPECT_EQ(ReadBytes(path), bad);
    }
}

// ---- negative serials and serials past the calendar -----------------------------------------

// What the grid shows for -12345.6789 as a date: the day 12,345 days before
// 1899-12-30 (1866-03-13, which the spreadsheet program wrote as "3/13/66"
// in m/d/yy) at the time of day the fraction gives (16:17:36.96).
QString MinusTwelveThousand()
{
    const TDateTime day = EncodeDate(1866, 3, 13);
    return DateTimeToStr(day - EncodeTime(16, 17, 36, 960));
}

TEST_F(OtherWriters, NegativeSerialsInDateAndTimeFormatsShowTheirDay)
{
    const QString path = OutsideFixture("sheetjs-number_format.xls");
    const QString sheet = QStringLiteral("ImpliedNegative");
    // Rows whose cell xlrd takes for a date (it refuses to turn a negative
    // one into a date, so only its kind is asked for).
    const QList<QStringList> kinds = PythonRows(QStringLiteral(R"(
import json, sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_name(sys.argv[2])
print(json.dumps([[str(r), s.cell_value(r, 3), str(s.cell_value(r, 1))] for r in range(s.nrows)
                  if s.cell_type(r, 1) == xlrd.XL_CELL_DATE]))
)"),
                                                {path, sheet});
    ASSERT_GE(kinds.size(), 5);
    // The spreadsheet program's own texts for the date formats: that day.
    const QStringList shown = {QStringLiteral("3/13/66"), QStringLiteral("13-Mar-66"), QStringLiteral("13-Mar"),
                               QStringLiteral("Mar-66")};
    for (int k = 0; k < shown.size(); ++k)
        EXPECT_EQ(kinds[k].value(1), shown[k]);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, sheet);
    // Every date or time format shows that day and time, never a time alone
    // (the fifth, h:mm AM/PM, among them).
    for (const QStringList &k : kinds) {
        SCOPED_TRACE(k.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(k.value(2), QStringLiteral("-12345.6789"));
        EXPECT_EQ(g->Cells(1, k.value(0).toInt()), MinusTwelveThousand());
    }
    // The number formats show the number.
    EXPECT_EQ(g->Cells(1, 2), FloatToStr(-12345.6789));
    EXPECT_EQ(g->Cells(3, 11), QStringLiteral("3/13/66"));
}

TEST(SerialShow, NegativeAndOutOfCalendarSerials)
{
    const TDateTime six = EncodeTime(6, 0, 0, 0);
    const struct {
        double Serial;
        bool Date1904;
        gridxlsx::TSerialShow Show;
        QString Want; // empty: no date; the cell shows its number
    } cases[] = {
        {-12345.6789, false, gridxlsx::TSerialShow::Date, MinusTwelveThousand()},
        {-12345.6789, false, gridxlsx::TSerialShow::TimeOfDay, MinusTwelveThousand()},
        {-1.25, false, gridxlsx::TSerialShow::Date, DateTimeToStr(EncodeDate(1899, 12, 29) - six)},
        {-0.25, false, gridxlsx::TSerialShow::TimeOfDay, DateTimeToStr(EncodeDate(1899, 12, 30) - six)},
        {-3, false, gridxlsx::TSerialShow::Date, DateToStr(EncodeDate(1899, 12, 27))},
        {-1, true, gridxlsx::TSerialShow::Date, DateToStr(EncodeDate(1903, 12, 31))},
        {-1463.25, true, gridxlsx::TSerialShow::TimeOfDay, DateTimeToStr(EncodeDate(1899, 12, 29) - six)},
        {0.25, false, gridxlsx::TSerialShow::TimeOfDay, TimeToStr(six)},
        // The calendar's ends: 9999-12-31 and 0001-01-01 show, a day past them no date.
        {2958465.25, false, gridxlsx::TSerialShow::Date, DateTimeToStr(EncodeDate(9999, 12, 31) + six)},
        {2958466, false, gridxlsx::TSerialShow::Date, QString()},
        {2958465 - 1462, true, gridxlsx::TSerialShow::Date, DateToStr(EncodeDate(9999, 12, 31))},
        {2958466 - 1462, true, gridxlsx::TSerialShow::TimeOfDay, QString()},
        {-693593.5, false, gridxlsx::TSerialShow::Date, DateTimeToStr(EncodeDate(1, 1, 1) - 0.5)},
        {-693594, false, gridxlsx::TSerialShow::Date, QString()},
        {1e300, false, gridxlsx::TSerialShow::Date, QString()},
        {-1e300, true, gridxlsx::TSerialShow::TimeOfDay, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Serial);
        SCOPED_TRACE(c.Date1904);
        EXPECT_EQ(gridxlsx::DateText(c.Serial, c.Date1904, c.Show), c.Want);
    }
}

// A date past 9999-12-31 or before year 1 holds only its cell: that cell
// shows its number, the rest of the workbook reads as before. Both readers
// show serials alike, a negative one too.
TEST_F(OtherWriters, DatesPastTheCalendarShowTheirNumberAndTheRestReads)
{
    const QString xls = Path(QStringLiteral("far.xls")), xlsx = Path(QStringLiteral("far.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, datetime, xlwt, openpyxl
rows = [('before', 45000.5, 'yyyy-mm-dd hh:mm'), ('far', 3000000, 'yyyy-mm-dd'), ('early', -700000.5, 'h:mm'),
        ('edge', 2958465, 'dd.mm.yyyy'), ('negative', -12345.6789, 'm/d/yy')]
wb = xlwt.Workbook()
ws = wb.add_sheet('Dates')
for r, (t, v, f) in enumerate(rows):
    ws.write(r, 0, t)
    ws.write(r, 1, v, xlwt.easyxf(num_format_str=f))
wb.save(sys.argv[1])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Dates'
for r, (t, v, f) in enumerate(rows, 1):
    ws.cell(row=r, column=1, value=t)
    ws.cell(row=r, column=2, value=v).number_format = f
wb.save(sys.argv[2])
)"),
                        {xls, xlsx}),
              0);
    const QList<QStringList> want = {
        {QStringLiteral("before"), DateTimeToStr(EncodeDate(2023, 3, 15) + EncodeTime(12, 0, 0, 0))},
        {QStringLiteral("far"), QStringLiteral("3000000")},
        {QStringLiteral("early"), FloatToStr(-700000.5)},
        {QStringLiteral("edge"), DateToStr(EncodeDate(9999, 12, 31))},
        {QStringLiteral("negative"), MinusTwelveThousand()},
    };
    for (const QString &path : {xls, xlsx}) {
        SCOPED_TRACE(path.toStdString());
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), want);
    }
}

// ---- ISO 8601 date cells ---------------------------------------------------------------------

TEST_F(OtherWriters, IsoDateCellsReadAsTheDatesAndTimesTheyAre)
{
    const QString path = OutsideFixture("calamine-date_iso.xlsx");
    // openpyxl reads them as a date, a date with a time and a time of day.
    const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlSheet), {path});
    ASSERT_EQ(other.size(), 7);
    EXPECT_EQ(other[1].value(0), QStringLiteral("datetime.date(2021, 1, 1)"));
    EXPECT_EQ(other[2].value(0), QStringLiteral("datetime.datetime(2021, 1, 1, 10, 10, 10)"));
    EXPECT_EQ(other[3].value(0), QStringLiteral("datetime.time(10, 10, 10)"));
    QList<QStringList> want = other.mid(1);
    want[0][0] = DateToStr(EncodeDate(2021, 1, 1));
    want[1][0] = DateTimeToStr(EncodeDate(2021, 1, 1) + EncodeTime(10, 10, 10, 0));
    want[2][0] = TimeToStr(EncodeTime(10, 10, 10, 0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), want);

    // Other forms of the same type, in the fixture's sheet.
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray sheet = package.Part(sheetPart);
    const auto withA1 = [&](const QByteArray &value) {
        QByteArray s = sheet;
        s.replace("<v>2021-01-01</v>", "<v>" + value + "</v>");
        package.SetPart(sheetPart, s);
        const QString to = Path(QStringLiteral("iso.xlsx"));
        package.Save(to);
        return to;
    };
    const TDateTime six = EncodeTime(6, 0, 0, 0);
    const struct {
        const char *Value;
        QString Want;
    } forms[] = {
        {"2021-01-01T00:00:00", DateToStr(EncodeDate(2021, 1, 1))},
        {"2024-02-29T13:45:30.250Z", DateTimeToStr(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 250))},
        {"2024-02-29T13:45+01:00", DateTimeToStr(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 0, 0))},
        {"2024-02-29 13:45:30", DateTimeToStr(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0))},
        {"1899-12-29T06:00:00", DateTimeToStr(EncodeDate(1899, 12, 29) - six)},
        {"9999-12-31", DateToStr(EncodeDate(9999, 12, 31))},
        {"23:59:59.499", TimeToStr(EncodeTime(23, 59, 59, 0))},
        {"06:00", TimeToStr(six)},
    };
    for (const auto &f : forms) {
        SCOPED_TRACE(f.Value);
        g->LoadFromXLS(withA1(f.Value));
        EXPECT_EQ(g->Cells(0, 0), f.Want);
        EXPECT_EQ(g->Cells(0, 3), want[3][0]);
    }
    // A text that is no date shows as it stands, and the rest of the sheet
    // reads (it refused the whole workbook).
    for (const char *bad : {"2021-02-30", "2021-13-01", "0000-01-01", "2021-01-01T", "yesterday", " ",
                            "2021-01-01T10:10:10+25:00", "10:10:10 ", "1e5"}) {
        SCOPED_TRACE(bad);
        g->LoadFromXLS(withA1(bad));
        QList<QStringList> shown = want;
        shown[0][0] = QLatin1String(bad);
        EXPECT_EQ(CellsOf(*g), shown);
    }
}

// ---- packages whose local headers differ from their directory -------------------------------

TEST_F(OtherWriters, PackagesWithLocalHeadersUnlikeTheirDirectoryOpen)
{
    const QString path = OutsideFixture("readxl-Ekaterinburg_IP_9.xlsx");
    const QList<QStringList> other = PythonRows(QString::fromLatin1(kOpenpyxlSheet), {path});
    ASSERT_EQ(other.value(0), QStringList{QStringLiteral("СПАРК - Список")});
    // Rows 2 to 2197 hold values (A2 the title), columns A to K.
    ASSERT_EQ(other.size(), 1 + 2196);
    EXPECT_EQ(Grid->GetXLSSheets(path), other.value(0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(g->RowCount(), 2196);
    EXPECT_EQ(g->ColCount(), 11);
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("СПАРК - Список "));
    EXPECT_EQ(CellsOf(*g), other.mid(1));
}

TEST_F(OtherWriters, DamagedPackagesAreStillRefusedNamingTheFile)
{
    // Entries stored as they are: a changed byte inflates without a fault,
    // and only the checksum tells.
    const QString stored = Path(QStringLiteral("stored.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_STORED) as out:
    for i in src.infolist():
        out.writestr(i.filename, src.read(i.filename))
)"),
                        {OutsideFixture("calamine-date_iso.xlsx"), stored}),
              0);
    const QByteArray storedBytes = ReadBytes(stored);
    ASSERT_EQ(storedBytes.count("<v>2021-01-01</v>"), 1);
    const QByteArray ekaterinburg = ReadBytes(OutsideFixture("readxl-Ekaterinburg_IP_9.xlsx"));
    const struct {
        const char *What;
        std::function<QByteArray()> Bytes;
        const char *Message;
    } cases[] = {
        {"a stored sheet with a byte changed",
         [&] {
             QByteArray b = storedBytes;
             b.replace("<v>2021-01-01</v>", "<v>2021-01-02</v>");
             return b;
         },
         "CRC error"},
        {"a deflated sheet with a byte changed",
         [&] {
             QByteArray b = ekaterinburg;
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x55);
             return b;
         },
         ""},
        {"cut short", [&] { return ekaterinburg.left(ekaterinburg.size() - 100); }, ""},
        {"no central directory", [&] { return ekaterinburg.left(ekaterinburg.size() / 2); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = Path(QStringLiteral("bad.xlsx"));
        WriteBytes(path, c.Bytes());
        Fill(*Grid, {{QStringLiteral("keep")}});
        const QString why = Refusal([&] { Grid->LoadFromXLS(path); });
        EXPECT_TRUE(why.contains(QLatin1String(c.Message)) && why.contains(QStringLiteral("\"%1\"").arg(path)))
            << why.toStdString();
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("keep")}}));
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    // The stored package as it was reads.
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(stored);
    EXPECT_EQ(g->Cells(0, 0), DateToStr(EncodeDate(2021, 1, 1)));
}

// ---- formulas that were never calculated ------------------------------------------------------

// openpyxl writes every formula with an empty value (it does not calculate);
// other writers do so for a formula whose result they were not given. Such a
// cell stays empty inside the used range, as openpyxl reads it back, and the
// rest of the sheet reads.
TEST_F(OtherWriters, FormulasWithoutAComputedValueLeaveTheirCellEmpty)
{
    const QString path = Path(QStringLiteral("formulas.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sums'
ws.append(['price', 2.5, '=B1*2', True])
ws.append(['=UPPER("x")', 4, '=SUM(B1:B2)'])
ws['E3'] = '=TODAY()'
ws['E3'].number_format = 'yyyy-mm-dd'
wb.save(sys.argv[1])
)"),
                        {path}),
              0);
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray sheet = package.Part(sheetPart);
    ASSERT_TRUE(sheet.contains("<c r=\"C1\"><f>B1*2</f><v></v></c>")) << sheet.toStdString();

    // What openpyxl reads back without calculating: the values, and no
    // result for the formulas.
    const QList<QStringList> other = PythonRows(QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print(json.dumps([['' if c.value is None else c.value if isinstance(c.value, str) else repr(c.value)
                   for c in row] for row in ws.iter_rows()]))
)"),
                                                {path});
    const QList<QStringList> want = {
        {QStringLiteral("price"), QStringLiteral("2.5"), QString(), QStringLiteral("True"), QString()},
        {QString(), QStringLiteral("4"), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString(), QString()},
    };
    ASSERT_EQ(other, want);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    QList<QStringList> shown = want;
    shown[0][1] = FloatToStr(2.5);
    EXPECT_EQ(CellsOf(*g), shown);

    // An empty value in a cell of every type, and the short form of the
    // empty element: the cell is left empty, its neighbours read.
    const struct {
        const char *Cell;
    } shapes[] = {
        {"<c r=\"C1\"><f>B1*2</f><v/></c>"},
        {"<c r=\"C1\" t=\"n\"><f>B1*2</f><v></v></c>"},
        {"<c r=\"C1\" t=\"b\"><f>B1&gt;2</f><v></v></c>"},
        {"<c r=\"C1\" t=\"e\"><f>1/0</f><v></v></c>"},
        {"<c r=\"C1\" t=\"s\"><v></v></c>"},
        {"<c r=\"C1\" t=\"str\"><f>A1</f><v></v></c>"},
        {"<c r=\"C1\" t=\"d\"><f>TODAY()</f><v></v></c>"},
    };
    for (const auto &c : shapes) {
        SCOPED_TRACE(c.Cell);
        QByteArray changed = sheet;
        changed.replace("<c r=\"C1\"><f>B1*2</f><v></v></c>", c.Cell);
        package.SetPart(sheetPart, changed);
        const QString to = Path(QStringLiteral("shape.xlsx"));
        package.Save(to);
        Fill(*g, {{QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old")}});
        g->LoadFromXLS(to);
        EXPECT_EQ(CellsOf(*g), shown);
    }
}

// xlsxwriter (in its constant-memory mode) writes the largest double with 16
// digits, rounded up past the range of doubles: the sheet was refused as
// holding no number. Such a number shows as written; a text that is no number
// still refuses the sheet.
TEST_F(OtherWriters, NumbersPastTheRangeOfDoublesShowAsWritten)
{
    const QString path = Path(QStringLiteral("range.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Range'
ws.append([12345, 'next'])
wb.save(sys.argv[1])
)"),
                        {path}),
              0);
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray sheet = package.Part(sheetPart);
    ASSERT_EQ(sheet.count("<v>12345</v>"), 1) << sheet.toStdString();
    const auto withA1 = [&](const char *value) {
        QByteArray s = sheet;
        s.replace("<v>12345</v>", QByteArray("<v>") + value + "</v>");
        package.SetPart(sheetPart, s);
        const QString to = Path(QStringLiteral("changed.xlsx"));
        package.Save(to);
        return to;
    };
    TLoomStringGrid *g = NewEmptyGrid();
    for (const char *beyond : {"1.797693134862316E+308", "-2e308", "1E-400"}) {
        SCOPED_TRACE(beyond);
        g->LoadFromXLS(withA1(beyond));
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QLatin1String(beyond), QStringLiteral("next")}}));
    }
    // The largest double and the smallest one read as numbers.
    g->LoadFromXLS(withA1("1.7976931348623157E+308"));
    EXPECT_EQ(g->Cells(0, 0), FloatToStr(1.7976931348623157e308));
    g->LoadFromXLS(withA1("4.940656458412465E-324"));
    EXPECT_EQ(g->Cells(0, 0), FloatToStr(4.940656458412465e-324));
    for (const char *bad : {"1e", "inf", "nan", "1.5.2", "0x10", "--1"}) {
        SCOPED_TRACE(bad);
        const QString to = withA1(bad);
        const QString why = Refusal([&] { g->LoadFromXLS(to); });
        EXPECT_TRUE(why.contains(QStringLiteral("holds \"%1\", which is no number").arg(QLatin1String(bad))))
            << why.toStdString();
    }
}

// ---- a shared string table the package lacks -------------------------------------------------

// Writers name a shared string table in the workbook's relationships even when
// they left its part out (R's openxlsx does, for sheets of numbers). Only a sheet
// that shows a shared string needs it: the others read, and that one is
// refused naming the file, the cell and the missing part.
TEST_F(OtherWriters, AMissingSharedStringTableRefusesOnlyTheSheetsThatShowItsStrings)
{
    const QString path = Path(QStringLiteral("no_strings.xlsx"));
    ASSERT_EQ(RunPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Numbers'
ws.append([1, 2.5])
ws.append([None, -3])
wb.create_sheet('Texts').append([7, 'text'])
wb.save(sys.argv[1])
)"),
                        {path}),
              0);
    // openpyxl writes its texts in their cells: the table is named, and a
    // text made to show its first string, as such a writer leaves them.
    gridzip::TZipPackage package = gridzip::TZipPackage::Load(path);
    ASSERT_FALSE(package.Has(QStringLiteral("xl/sharedStrings.xml")));
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels"),
                  textsPart = QStringLiteral("xl/worksheets/sheet2.xml");
    QByteArray rels = package.Part(relsPart), texts = package.Part(textsPart);
    ASSERT_EQ(rels.count("</Relationships>"), 1);
    rels.replace("</Relationships>", "<Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                     "relationships/sharedStrings\" Target=\"sharedStrings.xml\" Id=\"rId99\"/>"
                                     "</Relationships>");
    ASSERT_EQ(texts.count("<c r=\"B1\" t=\"inlineStr\"><is><t>text</t></is></c>"), 1) << texts.toStdString();
    texts.replace("<c r=\"B1\" t=\"inlineStr\"><is><t>text</t></is></c>", "<c r=\"B1\" t=\"s\"><v>0</v></c>");
    package.SetPart(relsPart, rels);
    package.SetPart(textsPart, texts);
    package.Save(path);

    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Numbers"), QStringLiteral("Texts")}));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Numbers"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("1"), FloatToStr(2.5)},
                                               {QString(), QStringLiteral("-3")}}));

    const QString why = Refusal([&] { g->LoadFromXLSSheet(path, QStringLiteral("Texts")); });
    EXPECT_TRUE(why.contains(QStringLiteral("the cell B1 shows a shared string, but the package lacks its part "
                                            "\"xl/sharedStrings.xml\"")) &&
                why.contains(QStringLiteral("\"%1\"").arg(path)))
        << why.toStdString();
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("1"), FloatToStr(2.5)},
                                               {QString(), QStringLiteral("-3")}}));

    // A sheet saved into the workbook: the other sheets stay as they were.
    Fill(*Grid, {{QStringLiteral("added")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    EXPECT_EQ(Grid->GetXLSSheets(path),
              (QStringList{QStringLiteral("Numbers"), QStringLiteral("Texts"), QStringLiteral("Added")}));
    g->LoadFromXLSSheet(path, QStringLiteral("Added"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("added")}}));
    g->LoadFromXLSSheet(path, QStringLiteral("Numbers"));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("-3"));
}

// ---- a workbook saved with a password to open ---------------------------------------------------

// Such a workbook is an encrypted package in a compound file, under its usual
// name: it is refused as protected by a password (it said "holds no
// workbook"), and a sheet is not saved into it.
TEST_F(OtherWriters, AWorkbookEncryptedWithAPasswordIsRefusedSayingSo)
{
    const QString xlsx = Copy("xlsx-populate-encrypted.xlsx");
    const QString xls = Path(QStringLiteral("encrypted.xls"));
    ASSERT_TRUE(QFile::copy(xlsx, xls));
    const QByteArray bytes = ReadBytes(xlsx);
    for (const QString &path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        const auto says = [&](const QString &why) {
            EXPECT_TRUE(why.contains(QStringLiteral("protected by a password")) &&
                        why.contains(QStringLiteral("\"%1\"").arg(path)))
                << why.toStdString();
        };
        Fill(*Grid, {{QStringLiteral("keep")}});
        says(Refusal([&] { Grid->GetXLSSheets(path); }));
        says(Refusal([&] { Grid->LoadFromXLS(path); }));
        says(Refusal([&] { Grid->LoadFromXLSSheet(path, QStringLiteral("Sheet1")); }));
        EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("keep")}}));
        says(Refusal([&] { Grid->SaveToXLSSheet(path, QStringLiteral("Added")); }));
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

// A sheet added to an existing workbook keeps the workbook's own format,
// whatever its name says (the writer went by the name and refused the file as
// no zip archive, or no compound file); a new workbook takes its name's.
TEST_F(OtherWriters, ASheetSavedIntoAWorkbookKeepsTheWorkbooksFormatWhateverItsName)
{
    const QString legacy = Path(QStringLiteral("legacy.xlsx"));
    ASSERT_TRUE(QFile::copy(OutsideFixture("poi-47920.xls"), legacy));
    QFile::setPermissions(legacy, QFile::ReadOwner | QFile::WriteOwner);
    const QString modern = Path(QStringLiteral("modern.xls"));
    ASSERT_TRUE(QFile::copy(OutsideFixture("calamine-date_iso.xlsx"), modern));
    QFile::setPermissions(modern, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList legacySheets = Grid->GetXLSSheets(legacy), modernSheets = Grid->GetXLSSheets(modern);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(legacy);
    const QList<QStringList> legacyCells = CellsOf(*g);
    g->LoadFromXLS(modern);
    const QList<QStringList> modernCells = CellsOf(*g);

    Fill(*Grid, {{QStringLiteral("added"), QStringLiteral("2")}});
    for (const QString &path : {legacy, modern}) {
        SCOPED_TRACE(path.toStdString());
        const bool wasLegacy = gridxls::IsLegacyWorkbookFile(path);
        Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
        EXPECT_EQ(gridxls::IsLegacyWorkbookFile(path), wasLegacy);
        EXPECT_EQ(Grid->GetXLSSheets(path), (path == legacy ? legacySheets : modernSheets) + QStringList{QStringLiteral("Added")});
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), path == legacy ? legacyCells : modernCells);
        g->LoadFromXLSSheet(path, QStringLiteral("Added"));
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("added"), QStringLiteral("2")}}));
    }
    // The other readers agree.
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdSheet), {legacy, QStringLiteral("Added")}).mid(1),
              (QList<QStringList>{{QStringLiteral("added"), QStringLiteral("2.0")}}));
    // (openpyxl goes by the name: it is given a copy named as it expects.)
    const QString named = Path(QStringLiteral("modern_named.xlsx"));
    ASSERT_TRUE(QFile::copy(modern, named));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kOpenpyxlSheet), {named}).value(0),
              modernSheets + QStringList{QStringLiteral("Added")});

    // Without a sheet name a new workbook is written, in its name's format.
    Grid->SaveToXLSSheet(Path(QStringLiteral("new.xls")), QString());
    EXPECT_TRUE(gridxls::IsLegacyWorkbookFile(Path(QStringLiteral("new.xls"))));
    Grid->SaveToXLS(legacy, true);
    EXPECT_FALSE(gridxls::IsLegacyWorkbookFile(legacy));
}

} // namespace
} // namespace gridfilestest
