// Dates and times of workbooks in both date systems (days counted from 1900
// or from 1904), read cell for cell as the independent readers read them:
// xlrd for the legacy workbooks, openpyxl for the Office Open XML ones.
//
// Fixtures: dates1900/dates1904 (.xls by xlwt, .xlsx by openpyxl), written
// once by fixtures/make_dates.py: dates, times of day (midnight among them)
// and dates with times, in date, time and date-and-time formats.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "platform/rtl/datetime.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace gridfilestest {
namespace {

using gridxlsx::TSerialShow;

QString DateSystemFixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// Each cell as "Y M D h m s" the way the other reader takes it: a year of 0
// for a time of day alone.
const char *const kReadDateParts = R"(
import datetime, json, sys
path = sys.argv[1]
rows = []
if path.endswith('.xls'):
    import xlrd
    wb = xlrd.open_workbook(path)
    s = wb.sheet_by_index(0)
    for r in range(s.nrows):
        rows.append(['%d %d %d %d %d %d' % xlrd.xldate_as_tuple(c.value, wb.datemode) for c in s.row(r)])
else:
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    for row in ws.iter_rows():
        out = []
        for c in row:
            v = c.value
            if isinstance(v, datetime.timedelta):
                v = (datetime.datetime(2000, 1, 1) + v).time()
            if isinstance(v, datetime.datetime):
                out.append('%d %d %d %d %d %d' % (v.year, v.month, v.day, v.hour, v.minute, v.second))
            elif isinstance(v, datetime.time):
                out.append('0 0 0 %d %d %d' % (v.hour, v.minute, v.second))
            else:
                out.append('unexpected %r' % (v,))
        rows.append(out)
print(json.dumps(rows))
)";

// A cell as the grid shows what the other reader read.
QString Shown(const QString &parts)
{
    const QStringList p = parts.split(u' ');
    if (p.size() != 6)
        return parts;
    int v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = p[i].toInt();
    const TDateTime time = EncodeTime(v[3], v[4], v[5], 0);
    if (v[0] == 0)
        return TimeToStr(time);
    const TDateTime day = EncodeDate(v[0], v[1], v[2]);
    return time == 0 ? DateToStr(day) : DateTimeToStr(day + time);
}

TEST_F(GridFiles, DatesAndTimesOfBothDateSystemsReadAsTheOtherReadersReadThem)
{
    for (const char *name : {"dates1900.xls", "dates1904.xls", "dates1900.xlsx", "dates1904.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = DateSystemFixture(name);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        QList<QStringList> want = PythonRows(QString::fromLatin1(kReadDateParts), {path});
        ASSERT_EQ(want.size(), 4);
        for (QStringList &row : want)
            for (QString &cell : row)
                cell = Shown(cell);
        // The times of day (a time format, a serial below 1) are times in both
        // systems, midnight too.
        EXPECT_EQ(want[1][0], TimeToStr(EncodeTime(1, 1, 0, 0)));
        EXPECT_EQ(want[1][1], TimeToStr(0));
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), want);
    }
}

TEST(SerialShow, FormatsShowNumbersDatesOrTimesOfDay)
{
    const struct {
        int Id;
        const char *Code;
        TSerialShow Show;
    } cases[] = {
        {0, "", TSerialShow::Number},
        {14, "", TSerialShow::Date},
        {22, "", TSerialShow::Date},
        {20, "", TSerialShow::TimeOfDay},
        {45, "", TSerialShow::TimeOfDay},
        {164, "General", TSerialShow::Number},
        {164, "0.00\"d\"", TSerialShow::Number},
        {164, "[Red]0.00", TSerialShow::Number},
        {164, "[Magenta]#,##0", TSerialShow::Number},
        {164, "yyyy-mm-dd", TSerialShow::Date},
        {164, "dd.mm.yyyy hh:mm", TSerialShow::Date},
        {164, "mmm", TSerialShow::Date},
        {164, "mm", TSerialShow::Date},
        {164, "h:mm", TSerialShow::TimeOfDay},
        {164, "mm:ss", TSerialShow::TimeOfDay},
        {164, "[h]:mm", TSerialShow::TimeOfDay},
        {164, "[mm]", TSerialShow::TimeOfDay},
        {164, "h:mm AM/PM", TSerialShow::TimeOfDay},
        {164, "[$-409]h:mm:ss", TSerialShow::TimeOfDay},
        {164, "h \"h\" mm", TSerialShow::TimeOfDay},
        {164, "\\d h:mm", TSerialShow::TimeOfDay},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(gridxlsx::SerialShowOf(c.Id, QString::fromLatin1(c.Code)), c.Show) << c.Id;
    }
}

// Day 0 of the 1904 system is a day (1904-01-01) to a date format and
// midnight to a time format, as the spreadsheet programs show it.
TEST(SerialShow, SerialsBelowOneAreTimesOfDayInBothSystemsUnlessADateIsShown)
{
    const TDateTime oneOhOne = EncodeTime(1, 1, 0, 0);
    for (bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904);
        EXPECT_EQ(gridxlsx::DateText(oneOhOne, date1904, TSerialShow::TimeOfDay), TimeToStr(oneOhOne));
        EXPECT_EQ(gridxlsx::DateText(0, date1904, TSerialShow::TimeOfDay), TimeToStr(0));
    }
    EXPECT_EQ(gridxlsx::DateText(oneOhOne, false, TSerialShow::Date), TimeToStr(oneOhOne));
    EXPECT_EQ(gridxlsx::DateText(oneOhOne, true, TSerialShow::Date),
              DateTimeToStr(EncodeDate(1904, 1, 1) + oneOhOne));
    EXPECT_EQ(gridxlsx::DateText(0, true, TSerialShow::Date), DateToStr(EncodeDate(1904, 1, 1)));
    // A time format over a whole day still counts the days.
    EXPECT_EQ(gridxlsx::DateText(1.5, true, TSerialShow::TimeOfDay),
              DateTimeToStr(EncodeDate(1904, 1, 2) + EncodeTime(12, 0, 0, 0)));
}

} // namespace
} // namespace gridfilestest
