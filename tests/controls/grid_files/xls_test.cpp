// Legacy binary workbooks (.xls) of the grid, checked against the other
// side: Python's xlrd reads what the grid writes, Python's xlwt writes
// workbooks the grid reads. Records xlwt never writes (MULRK, STRING after a
// formula, a string continued with a change of width, the 1904 date system)
// come from a workbook built here record by record, which xlrd reads too, so
// the fixture's bytes are known to mean what the test says.

#include "grid_files_fixture.h"

#include "controls/grid/files/compound_file.h"
#include "controls/grid/files/grid_xls.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/ui/application.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>
#include <cstring>
#include <functional>

namespace gridfilestest {
namespace {

// xlrd printing every sheet as JSON: the sheet names and the date system
// first, then per sheet its rows, each cell as its type and value.
const char *const kXlrdDump = R"(
import json, sys, xlrd
wb = xlrd.open_workbook(sys.argv[1])
out = [wb.sheet_names(), ['datemode %d' % wb.datemode]]
def cell(c):
    if c.ctype == xlrd.XL_CELL_EMPTY or c.ctype == xlrd.XL_CELL_BLANK: return ''
    if c.ctype == xlrd.XL_CELL_TEXT: return c.value
    if c.ctype == xlrd.XL_CELL_NUMBER or c.ctype == xlrd.XL_CELL_DATE: return repr(c.value)
    if c.ctype == xlrd.XL_CELL_BOOLEAN: return 'bool %d' % c.value
    return 'error %d' % c.value
for s in wb.sheets():
    out.append(['#' + s.name])
    for r in range(s.nrows):
        out.append([cell(c) for c in s.row(r)])
print(json.dumps(out))
)";

// xlwt writing a workbook of two sheets; the second one is active.
const char *const kXlwtWrite = R"(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Data')
day = xlwt.easyxf(num_format_str='YYYY-MM-DD')
stamp = xlwt.easyxf(num_format_str='DD.MM.YYYY hh:mm')
ws.write(0, 0, 'name'); ws.write(0, 1, 'count'); ws.write(0, 2, 'price'); ws.write(0, 3, 'day')
ws.write(1, 0, 'bolt'); ws.write(1, 1, 12); ws.write(1, 2, 0.25); ws.write(1, 3, datetime.date(2024, 3, 15), day)
ws.write(2, 0, 'Grüße & <tags> ∑ 中文'); ws.write(2, 1, -7); ws.write(2, 2, 1234.5)
ws.write(2, 3, datetime.datetime(2001, 12, 31, 6, 30), stamp)
ws.write(3, 0, True); ws.write(3, 1, False); ws.write(3, 2, 123456789); ws.write(3, 3, 1e-5)
ws.write(4, 0, 'x' * 6000 + '∑' * 6000)
ws.write(4, 1, 'tail')
o = wb.add_sheet('Other')
o.write(1, 1, 'b2'); o.write(1, 2, 3); o.write(2, 1, 'b3'); o.write(2, 2, 'c3')
wb.active_sheet = 1
wb.save(sys.argv[1])
)";

// Python putting a stream into a compound file of its own making, as small
// files of other programs come: the stream in the mini stream (64-byte
// sectors, behind the root entry), beside a second small stream that stands
// above it in the directory tree (the workbook is its left child), and the
// mini stream's own sectors in the file in reverse order.
const char *const kMiniStreamFile = R"(
import struct, sys
wb = open(sys.argv[1], 'rb').read()
summ = b'\xfe\xff' + b'\0' * 46
SS, MS, END, FREE, FATSECT, NOS = 512, 64, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF
nwb = (len(wb) + MS - 1) // MS
mini = bytearray((1 + nwb) * MS)
mini[0:len(summ)] = summ
mini[MS:MS + len(wb)] = wb
minifat = [END] + [(2 + j) if j < nwb - 1 else END for j in range(nwb)]
minifat += [FREE] * (128 - len(minifat))
nc = (len(mini) + SS - 1) // SS
fat = [FATSECT, END, END] + [FREE] * nc
blocks = [b''] * nc
for i in range(nc):
    sector = 3 + nc - 1 - i
    fat[sector] = (sector - 1) if i < nc - 1 else END
    blocks[sector - 3] = bytes(mini[i * SS:(i + 1) * SS]).ljust(SS, b'\0')
fat += [FREE] * (128 - len(fat))
def entry(name, kind, left, right, child, start, size):
    n = name.encode('utf-16-le')
    e = n.ljust(64, b'\0') + struct.pack('<HBB', len(n) + 2 if n else 0, kind, 1)
    e += struct.pack('<III', left, right, child) + b'\0' * 36 + struct.pack('<IQ', start, size)
    return e
d = entry('Root Entry', 5, NOS, NOS, 2, 3 + nc - 1, len(mini))
d += entry('Workbook', 2, NOS, NOS, NOS, 1, len(wb))
d += entry('\x05SummaryInformation', 2, 1, NOS, NOS, 0, len(summ))
d += entry('', 0, NOS, NOS, NOS, 0, 0)
h = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1]) + b'\0' * 16
h += struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6
h += struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, 2, 1, END, 0)
h += struct.pack('<I', 0) + struct.pack('<I', FREE) * 108
out = h + struct.pack('<128I', *fat) + d + struct.pack('<128I', *minifat) + b''.join(blocks)
open(sys.argv[2], 'wb').write(out)
)";

// ---- a workbook stream built record by record -----------------------------------------------

struct TBytes {
    QByteArray B;
    TBytes &u8(int v)
    {
        B += char(v);
        return *this;
    }
    TBytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    TBytes &u32(quint32 v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    TBytes &f64(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        return u32(quint32(bits)).u32(quint32(bits >> 32));
    }
    TBytes &narrow(const char *s)
    {
        B += s;
        return *this;
    }
    TBytes &wide(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
};

void Rec(QByteArray &out, int type, const QByteArray &data)
{
    out += TBytes().u16(type).u16(int(data.size())).B + data;
}

QByteArray Bof(int type) { return TBytes().u16(0x0600).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(6).B; }
QByteArray Cell(int row, int col, int xf) { return TBytes().u16(row).u16(col).u16(xf).B; }

// Every record kind the reader takes, in a workbook of the 1904 date system.
// `formulaText` is the STRING record that gives the text result of the
// formula in C3.
QByteArray RecordWorkbookStream(const QByteArray &formulaText = TBytes().u16(10).u8(1).wide(QStringLiteral("via STRİNG")).B)
{
    QByteArray g;
    Rec(g, 0x0809, Bof(0x0005));
    Rec(g, 0x0022, TBytes().u16(1).B); // 1904 dates
    Rec(g, 0x003D, TBytes().u16(0).u16(0).u16(0x3000).u16(0x2000).u16(0x38).u16(0).u16(0).u16(1).u16(0x258).B);
    Rec(g, 0x041E, TBytes().u16(164).u16(16).u8(0).narrow("dd/mm/yyyy hh:mm").B);
    Rec(g, 0x041E, TBytes().u16(165).u16(7).u8(0).narrow("0.00\"d\"").B); // the d is quoted: no date
    const QByteArray xfTail(16, '\0');
    for (int fmt : {0, 14, 164, 165})
        Rec(g, 0x00E0, TBytes().u16(0).u16(fmt).B + xfTail);
    const qsizetype bound1 = g.size() + 4;
    Rec(g, 0x0085, TBytes().u32(0).u8(0).u8(0).u8(3).u8(0).narrow("Rec").B);
    const qsizetype bound2 = g.size() + 4;
    Rec(g, 0x0085, TBytes().u32(0).u8(0).u8(0).u8(5).u8(1).wide(QStringLiteral("Σheet")).B);
    // The shared strings: "plain"; "abcdef∑ghi" with "abcd" one byte wide at
    // the end of the SST record and the rest two bytes wide in a CONTINUE
    // that starts with the width flag again; "RTx" with a rich-text run and
    // phonetic data, whose bytes are no part of the text.
    Rec(g, 0x00FC, TBytes().u32(3).u32(3).u16(5).u8(0).narrow("plain").u16(10).u8(0).narrow("abcd").B);
    Rec(g, 0x003C,
        TBytes().u8(1).wide(QStringLiteral("ef∑ghi")).u16(3).u8(0x0C).u16(1).u32(4).narrow("RTx").u32(0x00010002).u32(0xABCDEF01).B);
    Rec(g, 0x000A, {});

    QByteArray s1;
    Rec(s1, 0x0809, Bof(0x0010));
    Rec(s1, 0x0200, TBytes().u32(0).u32(5).u16(0).u16(6).u16(0).B);
    Rec(s1, 0x00FD, Cell(0, 0, 0) + TBytes().u32(0).B);
    Rec(s1, 0x00FD, Cell(0, 1, 0) + TBytes().u32(1).B);
    Rec(s1, 0x00FD, Cell(0, 2, 0) + TBytes().u32(2).B);
    // MULRK: 5 as an integer, 1.25 as an integer hundredth, 0.5 by its high bits.
    Rec(s1, 0x00BD, TBytes().u16(1).u16(0).u16(0).u32((5 << 2) | 2).u16(0).u32((125 << 2) | 3).u16(0).u32(0x3FE00000).u16(2).B);
    Rec(s1, 0x027E, Cell(1, 3, 1) + TBytes().u32(2).B);      // RK 0 in a built-in date format
    Rec(s1, 0x0203, Cell(1, 4, 2) + TBytes().f64(1.5).B);     // a custom date and time format
    Rec(s1, 0x0203, Cell(1, 5, 3) + TBytes().f64(2.5).B);     // a format with a quoted "d"
    const QByteArray noTokens = TBytes().u16(0).u32(0).u16(0).B;
    Rec(s1, 0x0006, Cell(2, 0, 0) + TBytes().f64(42).B + noTokens);
    Rec(s1, 0x0006, Cell(2, 1, 0) + TBytes().u8(0).u8(0).u32(0).u16(0xFFFF).B + noTokens);
    Rec(s1, 0x0207, formulaText);
    Rec(s1, 0x0006, Cell(2, 2, 0) + TBytes().u8(1).u8(0).u8(1).u8(0).u16(0).u16(0xFFFF).B + noTokens);
    Rec(s1, 0x0006, Cell(2, 3, 0) + TBytes().u8(2).u8(0).u8(0x07).u8(0).u16(0).u16(0xFFFF).B + noTokens);
    Rec(s1, 0x0205, Cell(3, 0, 0) + TBytes().u8(0).u8(0).B);
    Rec(s1, 0x0205, Cell(3, 1, 0) + TBytes().u8(0x07).u8(1).B);
    Rec(s1, 0x0204, Cell(4, 5, 0) + TBytes().u16(3).u8(0).narrow("lbl").B);
    Rec(s1, 0x000A, {});

    QByteArray s2;
    Rec(s2, 0x0809, Bof(0x0010));
    Rec(s2, 0x00FD, Cell(0, 0, 0) + TBytes().u32(0).B);
    Rec(s2, 0x000A, {});

    QByteArray stream = g;
    qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + bound1);
    stream += s1;
    qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + bound2);
    stream += s2;
    return stream;
}

class GridXls : public GridFiles
{
protected:
    void Load(TLoomStringGrid &g, const QString &path, const QString &sheet = QString())
    {
        if (sheet.isEmpty())
            g.LoadFromXLS(path);
        else
            g.LoadFromXLSSheet(path, sheet);
    }
    // The bytes a workbook's records take: its stream is padded to 4,096
    // bytes at least, and the file to whole sectors.
    static qsizetype RecordBytes(const QString &path)
    {
        const QByteArray s = gridcfb::TCompoundFile(ReadBytes(path)).ReadStream(QStringLiteral("Workbook"));
        qsizetype at = 0;
        while (at + 4 <= s.size() && qFromLittleEndian<quint16>(s.constData() + at) != 0)
            at += 4 + qFromLittleEndian<quint16>(s.constData() + at + 2);
        return at;
    }
};

TEST_F(GridXls, GridWorkbookReadsInXlrdCellForCell)
{
    Fill(*Grid, {{QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("note")},
                 {QStringLiteral("a&b <c>"), QStringLiteral("12.5"), QStringLiteral("007")},
                 {QStringLiteral("Grüße"), QStringLiteral("-42"), QStringLiteral("line 1\r\nline 2")},
                 {QString(), QStringLiteral("1.2.3"), QStringLiteral("∑ 中文 ÿ")},
                 {QStringLiteral("12"), QString(), QStringLiteral("name")}});
    const QString path = Path(QStringLiteral("g.xls"));
    Grid->SaveToXLS(path);
    EXPECT_TRUE(gridxls::IsLegacyWorkbookFile(path));
    QList<QStringList> want = {
        {QStringLiteral("Sheet1")},
        {QStringLiteral("datemode 0")},
        {QStringLiteral("#Sheet1")},
        {QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("note")},
        // plain numbers become numbers; "007" keeps its zeros as a text
        {QStringLiteral("a&b <c>"), QStringLiteral("12.5"), QStringLiteral("007")},
        {QStringLiteral("Grüße"), QStringLiteral("-42.0"), QStringLiteral("line 1\nline 2")},
        {QString(), QStringLiteral("1.2.3"), QStringLiteral("∑ 中文 ÿ")},
        {QStringLiteral("12.0"), QString(), QStringLiteral("name")},
    };
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want);

    // A second sheet goes beside the first, which keeps its cells.
    TLoomStringGrid *other = NewGrid();
    Fill(*other, {{QString(), QStringLiteral("b1")}, {QStringLiteral("3.25"), QString()}});
    other->SaveToXLSSheet(path, QStringLiteral("Zwei Σ"));
    want[0] << QStringLiteral("Zwei Σ");
    want << QStringList{QStringLiteral("#Zwei Σ")} << QStringList{QString(), QStringLiteral("b1")}
         << QStringList{QStringLiteral("3.25"), QString()};
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want);
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Zwei Σ")}));

    // The grid reads both back, cell for cell (CR aside, numbers as the grid
    // writes them).
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Sheet1"));
    QList<QStringList> back = CellsOf(*Grid);
    back[2][2] = QStringLiteral("line 1\nline 2");
    back[1][1] = FloatToStr(12.5);
    EXPECT_EQ(CellsOf(*g), back);
    g->LoadFromXLSSheet(path, QStringLiteral("Zwei Σ"));
    // The used range of the sheet is B1:A2 widened to A1:B2.
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QString(), QStringLiteral("b1")}, {FloatToStr(3.25), QString()}}));

    // Written again under its name, the sheet takes the grid's cells in
    // place; its cells outside them stay.
    Fill(*other, {{QStringLiteral("new")}});
    other->SaveToXLSSheet(path, QStringLiteral("Zwei Σ"));
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Zwei Σ")}));
    g->LoadFromXLSSheet(path, QStringLiteral("Zwei Σ"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("new"), QStringLiteral("b1")},
                                               {FloatToStr(3.25), QString()}}));
}

// Long texts fill the shared string table past one record: each string that
// does not fit goes on in a CONTINUE record (a one-byte and a two-byte one).
TEST_F(GridXls, LongTextsSpanSeveralRecords)
{
    QList<QStringList> rows;
    for (int r = 0; r < 6; ++r)
        rows << QStringList{QString(7000 + r, QChar(u'a' + r)), QString(5000 + r, QChar(u'Ω' + r)),
                            QStringLiteral("short %1").arg(r)};
    rows << QStringList{QString(gridxls::MaxCellText, QChar(u'中')), QString(), QString()};
    Fill(*Grid, rows);
    const QString path = Path(QStringLiteral("long.xls"));
    Grid->SaveToXLS(path);
    QList<QStringList> want = {{QStringLiteral("Sheet1")}, {QStringLiteral("datemode 0")}, {QStringLiteral("#Sheet1")}};
    want += rows;
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want);
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*g), rows);

    // A text longer than a cell of the format holds is refused before the file is touched.
    Grid->SetCells(0, 0, QString(gridxls::MaxCellText + 1, QChar(u'x')));
    EXPECT_THROW(Grid->SaveToXLS(path), gridxls::EXlsError);
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want);
}

// xlrd reading column argv[2] of the first sheet of each workbook a JSON
// file lists (argv[1]: [[path, [text, ...]], ...]) against the texts it
// lists; prints what differs (an unreadable file too), nothing when all holds.
const char *const kColumnCheck = R"(
import json, sys, xlrd
out = []
for path, want in json.load(open(sys.argv[1], encoding='utf-8')):
    try:
        s = xlrd.open_workbook(path).sheet_by_index(0)
        got = [s.cell_value(r, int(sys.argv[2])) if r < s.nrows else None for r in range(len(want))]
        bad = [r for r in range(len(want)) if got[r] != want[r]]
        if bad: out.append([path, 'row %d' % bad[0], '%d rows differ' % len(bad)])
    except Exception as e:
        out.append([path, str(e)[:200]])
print(json.dumps(out))
)";

// The SST record and its CONTINUE records of a workbook: each piece's size.
const char *const kSstPieces = R"(
import json, os, struct, sys, xlrd.compdoc
s = xlrd.compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
at, out, inside = 0, [], False
while at + 4 <= len(s):
    t, n = struct.unpack_from('<HH', s, at)
    if t == 0x00FC or (t == 0x003C and inside): out.append(str(n)); inside = True
    elif inside: break
    at += 4 + n
print(json.dumps([out]))
)";

// A character of two UTF-16 units (an emoji) never ends one piece of the
// shared string table and starts the next: each reader decodes a piece
// alone. The first text's length shifts where the pieces end through every
// unit; saved as a new workbook and written into a workbook's sheet (whose
// kept strings come first), every text reads whole in xlrd and in the grid.
TEST_F(GridXls, CharactersOfTwoUnitsAreNeverCutBetweenRecords)
{
    QJsonArray expected;
    QList<QStringList> lastRows;
    const auto expect = [&](const QString &path, const QList<QStringList> &rows) {
        QJsonArray texts;
        for (const QStringList &r : rows)
            texts.append(r.value(0));
        expected.append(QJsonArray{path, texts});
    };
    const QString base = Path(QStringLiteral("base.xls"));
    Fill(*Grid, {{QStringLiteral("old"), QStringLiteral("kept ∑")}, {QStringLiteral("older"), QStringLiteral("kept 😀 too")}});
    Grid->SaveToXLS(base);
    for (int m = 1; m <= 30; ++m) {
        QList<QStringList> rows{{QString(m, QLatin1Char('x'))}};
        for (int n = 1; n < 600; ++n)
            rows << QStringList{QStringLiteral("Sensor %1 😀").arg(n)};
        Fill(*Grid, rows);
        const QString fresh = Path(QStringLiteral("new%1.xls").arg(m)), into = Path(QStringLiteral("into%1.xls").arg(m));
        Grid->SaveToXLS(fresh);
        ASSERT_TRUE(QFile::copy(base, into));
        Grid->SaveToXLSSheet(into, QStringLiteral("Sheet1"));
        expect(fresh, rows);
        expect(into, rows);
        lastRows = rows;
    }
    // One cell of as many emoji as a cell holds, and a last letter.
    const QList<QStringList> longest{{QString(QStringLiteral("😀")).repeated(gridxls::MaxCellText / 2) + u'a'}};
    Fill(*Grid, longest);
    const QString fresh = Path(QStringLiteral("longest.xls")), into = Path(QStringLiteral("longest_into.xls"));
    Grid->SaveToXLS(fresh);
    ASSERT_TRUE(QFile::copy(base, into));
    Grid->SaveToXLSSheet(into, QStringLiteral("Sheet1"));
    expect(fresh, longest);
    expect(into, longest);

    const QString list = Path(QStringLiteral("expected.json"));
    WriteBytes(list, QJsonDocument(expected).toJson(QJsonDocument::Compact));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kColumnCheck), {list, QStringLiteral("0")}), QList<QStringList>{});

    // The grid reads them back whole too, and the kept column stays.
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(into);
    EXPECT_EQ(g->Cells(0, 0), longest[0][0]);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("kept 😀 too"));
    g->LoadFromXLS(Path(QStringLiteral("into30.xls")));
    EXPECT_EQ(CellsOf(*g).size(), 600);
    EXPECT_EQ(g->Cells(0, 599), lastRows[599][0]);
}

// Where a piece of the table ends at a pair: a pair that ends exactly at a
// record's end stays in it (the record is full), a pair that would be cut
// goes whole into the next one, and a text of exactly the room left ends
// the record. The first record holds 8 bytes of counts, the ten-letter
// text's 13 bytes, and the wide text's head (3 bytes): 4,100 units left.
TEST_F(GridXls, APieceOfTheStringTableEndsBeforeAPairItWouldCut)
{
    const QString pair = QStringLiteral("😀");
    struct Case {
        const char *Name;
        QString Text;
        QStringList Pieces; // the SST record's size, then each CONTINUE's
    };
    const Case cases[] = {
        {"the pair ends the record", QString(4098, u'z') + pair + QStringLiteral("tail"),
         {QStringLiteral("8224"), QStringLiteral("16")}},
        {"the pair would be cut", QString(4099, u'z') + pair + QStringLiteral("tail"),
         {QStringLiteral("8222"), QStringLiteral("20")}},
        {"exactly the room left", QString(4098, u'z') + pair, {QStringLiteral("8224"), QStringLiteral("7")}},
        {"a pair after the room", QString(4100, u'z') + pair, {QStringLiteral("8224"), QStringLiteral("12")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<QStringList> rows{{QString(10, u'a')}, {c.Text}, {QStringLiteral("next")}};
        Fill(*Grid, rows);
        const QString path = Path(QStringLiteral("pieces.xls"));
        Grid->SaveToXLS(path);
        EXPECT_EQ(PythonRows(QString::fromLatin1(kSstPieces), {path}), QList<QStringList>{c.Pieces});
        QList<QStringList> want = {{QStringLiteral("Sheet1")}, {QStringLiteral("datemode 0")}, {QStringLiteral("#Sheet1")}};
        EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want + rows);
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), rows);
    }
}

// A cell holding half of a surrogate pair alone (at its start, in its
// middle, at its end, before or after a whole pair, two halves in the wrong
// order, at the end of a piece of the string table) is written with U+FFFD
// in its place, in a new workbook and in a sheet written into: xlrd would
// refuse the whole workbook for it. Whole pairs stay as they are.
TEST_F(GridXls, AHalfOfASurrogatePairAloneIsWrittenAsTheReplacementCharacter)
{
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00)), fffd(char16_t(0xFFFD));
    const QString pair = QStringLiteral("😀");
    const struct {
        QString Text, Written;
    } cases[] = {
        {QStringLiteral("a") + high + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {QString(low) + QStringLiteral("b"), QString(fffd) + QStringLiteral("b")},
        {QStringLiteral("a") + high, QStringLiteral("a") + fffd},
        {QString(high) + pair, QString(fffd) + pair},
        {pair + low, pair + fffd},
        {QString(low) + high, QString(fffd) + fffd},
        {QStringLiteral("whole ") + pair, QStringLiteral("whole ") + pair},
        {QString(4099, u'z') + high + QStringLiteral("tail"), QString(4099, u'z') + fffd + QStringLiteral("tail")},
    };
    QList<QStringList> rows{{QString(10, u'a')}}, written = rows;
    for (const auto &c : cases) {
        rows << QStringList{c.Text};
        written << QStringList{c.Written};
    }
    const QString base = Path(QStringLiteral("lone_base.xls"));
    Fill(*Grid, {{QStringLiteral("old")}, {QStringLiteral("older")}});
    Grid->SaveToXLS(base);
    Fill(*Grid, rows);
    const QString fresh = Path(QStringLiteral("lone.xls")), into = Path(QStringLiteral("lone_into.xls"));
    Grid->SaveToXLS(fresh);
    ASSERT_TRUE(QFile::copy(base, into));
    QFile::setPermissions(into, QFile::ReadOwner | QFile::WriteOwner);
    Grid->SaveToXLSSheet(into, QStringLiteral("Sheet1"));
    const QList<QStringList> want = {{QStringLiteral("Sheet1")}, {QStringLiteral("datemode 0")}, {QStringLiteral("#Sheet1")}};
    for (const QString &path : {fresh, into}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want + written);
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), written);
    }
}

TEST_F(GridXls, GridTooLargeForTheFormatIsRefused)
{
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetRowCount(2);
    Grid->SetColCount(gridxls::MaxSheetCols + 1);
    Grid->SetCells(gridxls::MaxSheetCols, 1, QStringLiteral("x"));
    EXPECT_THROW(Grid->SaveToXLS(Path(QStringLiteral("wide.xls"))), gridxls::EXlsError);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("wide.xls"))));
    Grid->SetColCount(2);
    Grid->SetRowCount(gridxls::MaxSheetRows + 1);
    Grid->SetCells(0, gridxls::MaxSheetRows, QStringLiteral("x"));
    EXPECT_THROW(Grid->SaveToXLS(Path(QStringLiteral("tall.xls"))), gridxls::EXlsError);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("tall.xls"))));
    // The other names still get the newer format.
    Grid->SaveToXLS(Path(QStringLiteral("tall.xlsx")));
    EXPECT_FALSE(gridxls::IsLegacyWorkbookFile(Path(QStringLiteral("tall.xlsx"))));

    // A sheet of all the columns, or all the rows, the format holds is
    // written whole, up to its last cell (the grid loads a sheet from its
    // first used cell on).
    const char *const lastCell = R"(
import json, sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps([[str(s.ncols), str(s.nrows), s.cell_value(s.nrows - 1, s.ncols - 1)]]))
)";
    struct Border
    {
        int cols, rows;
    };
    for (const Border b : {Border{gridxls::MaxSheetCols, 2}, Border{2, gridxls::MaxSheetRows}}) {
        SCOPED_TRACE(std::to_string(b.cols) + " x " + std::to_string(b.rows));
        Grid->SetColCount(b.cols);
        Grid->SetRowCount(b.rows);
        Grid->SetCells(0, 0, QStringLiteral("origin"));
        Grid->SetCells(b.cols - 1, b.rows - 1, QStringLiteral("corner"));
        const QString full = Path(QStringLiteral("full.xls"));
        ASSERT_NO_THROW(Grid->SaveToXLS(full));
        EXPECT_EQ(PythonRows(QString::fromLatin1(lastCell), {full}),
                  (QList<QStringList>{{QString::number(b.cols), QString::number(b.rows), QStringLiteral("corner")}}));
        TLoomStringGrid *back = NewEmptyGrid();
        back->LoadFromXLS(full);
        EXPECT_EQ(back->ColCount(), b.cols);
        EXPECT_EQ(back->RowCount(), b.rows);
        EXPECT_EQ(back->Cells(b.cols - 1, b.rows - 1), QStringLiteral("corner"));
        Grid->SetCells(b.cols - 1, b.rows - 1, QString());
    }
}

// Long digit strings are identifiers (a serial number, an account), not
// amounts: a spreadsheet keeps 15 significant digits, so a 16-digit text
// written as a number would come back changed. It stays a text; 15 digits
// may become a number.
TEST_F(GridXls, SixteenDigitTextsStayTexts)
{
    Fill(*Grid, {{QStringLiteral("123456789012345"), QStringLiteral("1234567890123456"),
                  QStringLiteral("9007199254740993"), QStringLiteral("-1234567890123456")}});
    const QString path = Path(QStringLiteral("digits.xls"));
    Grid->SaveToXLS(path);
    const char *const types = R"(
import json, sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps([[('text ' + c.value) if c.ctype == xlrd.XL_CELL_TEXT else 'number' for c in s.row(0)]]))
)";
    EXPECT_EQ(PythonRows(QString::fromLatin1(types), {path}),
              (QList<QStringList>{{QStringLiteral("number"), QStringLiteral("text 1234567890123456"),
                                   QStringLiteral("text 9007199254740993"), QStringLiteral("text -1234567890123456")}}));
    TLoomStringGrid *back = NewEmptyGrid();
    back->LoadFromXLS(path);
    EXPECT_EQ(back->Cells(1, 0), QStringLiteral("1234567890123456"));
    EXPECT_EQ(back->Cells(2, 0), QStringLiteral("9007199254740993"));
}

// A workbook over about 7 MB needs more allocation sectors than the 109 the
// header lists: the rest are listed by DIFAT sectors, each holding 127
// sector numbers and, in its last slot, the next DIFAT sector. A file with
// two of them reads back byte for byte, in our reader and in xlrd's.
TEST_F(GridXls, LargeCompoundFilesListTheirAllocationSectorsInDifatSectors)
{
    // Every 512-byte sector of the stream tells its own number, so a sector
    // taken from the wrong place shows.
    constexpr int Sectors = 32 * 1024; // 16 MB: 256 allocation sectors, two DIFAT sectors
    QByteArray stream(qsizetype(Sectors) * 512, '\0');
    for (int i = 0; i < Sectors; ++i) {
        qToLittleEndian<quint32>(quint32(i), stream.data() + qsizetype(i) * 512);
        qToLittleEndian<quint32>(quint32(~i), stream.data() + qsizetype(i) * 512 + 508);
    }
    const QByteArray file = gridcfb::BuildCompoundFile({{QStringLiteral("Big"), stream}});
    ASSERT_GT(qFromLittleEndian<quint32>(file.constData() + 44), 109u + 127u) << "allocation sectors";
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 72), 2u) << "DIFAT sectors";

    const gridcfb::TCompoundFile read(file);
    EXPECT_TRUE(read.ReadStream(QStringLiteral("Big")) == stream);

    const QString path = Path(QStringLiteral("big.cfb"));
    WriteBytes(path, file);
    const char *const xlrdReads = R"(
import hashlib, json, os, sys, xlrd.compdoc
data = open(sys.argv[1], 'rb').read()
s = xlrd.compdoc.CompDoc(data, logfile=open(os.devnull, 'w')).get_named_stream('Big')
print(json.dumps([[str(len(s)), hashlib.sha256(s).hexdigest()]]))
)";
    EXPECT_EQ(PythonRows(QString::fromLatin1(xlrdReads), {path}),
              (QList<QStringList>{{QString::number(stream.size()),
                                   QString::fromLatin1(QCryptographicHash::hash(stream, QCryptographicHash::Sha256).toHex())}}));
}

// A chart on a sheet comes as a substream of its own inside the sheet's
// records, with records that look like cells: they are no cells of the
// sheet, and the sheet's records after the chart still are.
TEST_F(GridXls, ChartsEmbeddedInASheetAddNoCells)
{
    QByteArray g;
    Rec(g, 0x0809, Bof(0x0005));
    Rec(g, 0x00E0, TBytes().u16(0).u16(0).B + QByteArray(16, '\0'));
    const qsizetype bound = g.size() + 4;
    Rec(g, 0x0085, TBytes().u32(0).u8(0).u8(0).u8(5).u8(0).narrow("Sales").B);
    Rec(g, 0x000A, {});
    QByteArray s;
    Rec(s, 0x0809, Bof(0x0010));
    Rec(s, 0x0203, Cell(0, 0, 0) + TBytes().f64(1).B);
    Rec(s, 0x0809, Bof(0x0020)); // the chart
    Rec(s, 0x0203, Cell(0, 1, 0) + TBytes().f64(99).B);
    Rec(s, 0x0204, Cell(5, 5, 0) + TBytes().u16(5).u8(0).narrow("chart").B);
    Rec(s, 0x000A, {});
    Rec(s, 0x0203, Cell(1, 0, 0) + TBytes().f64(2).B);
    Rec(s, 0x000A, {});
    QByteArray stream = g;
    qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + bound);
    stream += s;
    const QString path = Path(QStringLiteral("chart.xls"));
    WriteBytes(path, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), stream}}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}),
              (QList<QStringList>{{QStringLiteral("Sales")},
                                  {QStringLiteral("datemode 0")},
                                  {QStringLiteral("#Sales")},
                                  {QStringLiteral("1.0")},
                                  {QStringLiteral("2.0")}}));
    TLoomStringGrid *grid = NewEmptyGrid();
    grid->LoadFromXLS(path);
    EXPECT_EQ(CellsOf(*grid), (QList<QStringList>{{QStringLiteral("1")}, {QStringLiteral("2")}}));
}

// A worksheet name of the legacy format follows the rule of the newer one:
// 1 to 31 characters, none of []:*?/\, no apostrophe at either end; a refused
// name leaves a new file unmade and an existing workbook as it was.
TEST_F(GridXls, SheetNamesUpToThirtyOneCharactersAreAccepted)
{
    Fill(*Grid, {{QStringLiteral("x")}});
    const QString name31 = QStringLiteral("Measured values of plant & hall");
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
        {QStringLiteral("a:b"), false},
        {QStringLiteral("a[1]"), false},
    };
    const QString fresh = Path(QStringLiteral("fresh.xls"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QFile::remove(fresh);
        if (c.accepted) {
            EXPECT_NO_THROW(Grid->SaveToXLSSheet(fresh, c.name));
            EXPECT_EQ(Grid->GetXLSSheets(fresh), QStringList{c.name});
            EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {fresh}).value(0), QStringList{c.name});
        } else {
            EXPECT_THROW(Grid->SaveToXLSSheet(fresh, c.name), gridxls::EXlsError);
            EXPECT_FALSE(QFileInfo::exists(fresh));
        }
    }
    const QString book = Path(QStringLiteral("book.xls"));
    Grid->SaveToXLS(book);
    const QByteArray before = ReadBytes(book);
    EXPECT_THROW(Grid->SaveToXLSSheet(book, name31 + QStringLiteral("x")), gridxls::EXlsError);
    EXPECT_EQ(ReadBytes(book), before);
    Grid->SaveToXLSSheet(book, name31);
    EXPECT_EQ(Grid->GetXLSSheets(book), (QStringList{QStringLiteral("Sheet1"), name31}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {book}).value(0), (QStringList{QStringLiteral("Sheet1"), name31}));
}

TEST_F(GridXls, XlwtWorkbookLoadsCellForCell)
{
    const QString path = Path(QStringLiteral("py.xls"));
    ASSERT_EQ(RunPython(QString::fromUtf8(kXlwtWrite), {path}), 0);
    EXPECT_EQ(Grid->GetXLSSheets(path), (QStringList{QStringLiteral("Data"), QStringLiteral("Other")}));

    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLSSheet(path, QStringLiteral("Data"));
    const QList<QStringList> want = {
        {QStringLiteral("name"), QStringLiteral("count"), QStringLiteral("price"), QStringLiteral("day")},
        {QStringLiteral("bolt"), QStringLiteral("12"), FloatToStr(0.25), DateToStr(EncodeDate(2024, 3, 15))},
        {QStringLiteral("Grüße & <tags> ∑ 中文"), QStringLiteral("-7"), FloatToStr(1234.5),
         DateTimeToStr(EncodeDate(2001, 12, 31) + EncodeTime(6, 30, 0, 0))},
        {QStringLiteral("True"), QStringLiteral("False"), QStringLiteral("123456789"), FloatToStr(1e-5)},
        {QString(6000, QLatin1Char('x')) + QString(6000, QChar(u'∑')), QStringLiteral("tail"), QString(), QString()},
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

TEST_F(GridXls, EveryRecordKindReadsAsXlrdReadsIt)
{
    // The same records in the grid's own container and in one where they lie
    // in the mini stream.
    const QString ours = Path(QStringLiteral("records.xls")), mini = Path(QStringLiteral("mini.xls"));
    WriteBytes(ours, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), RecordWorkbookStream()}}));
    WriteBytes(Path(QStringLiteral("records.bin")), RecordWorkbookStream());
    ASSERT_EQ(RunPython(QString::fromLatin1(kMiniStreamFile), {Path(QStringLiteral("records.bin")), mini}), 0);
    const QList<QStringList> xlrdWant = {
        {QStringLiteral("Rec"), QStringLiteral("Σheet")},
        {QStringLiteral("datemode 1")},
        {QStringLiteral("#Rec")},
        {QStringLiteral("plain"), QStringLiteral("abcdef∑ghi"), QStringLiteral("RTx"), QString(), QString(), QString()},
        {QStringLiteral("5.0"), QStringLiteral("1.25"), QStringLiteral("0.5"), QStringLiteral("0.0"),
         QStringLiteral("1.5"), QStringLiteral("2.5")},
        {QStringLiteral("42.0"), QStringLiteral("via STRİNG"), QStringLiteral("bool 1"), QStringLiteral("error 7"),
         QString(), QString()},
        {QStringLiteral("bool 0"), QStringLiteral("error 7"), QString(), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString(), QString(), QStringLiteral("lbl")},
        {QStringLiteral("#Σheet")},
        {QStringLiteral("plain")},
    };
    // 1904 dates: day 0 is 1904-01-01.
    const QList<QStringList> want = {
        {QStringLiteral("plain"), QStringLiteral("abcdef∑ghi"), QStringLiteral("RTx"), QString(), QString(), QString()},
        {QStringLiteral("5"), FloatToStr(1.25), FloatToStr(0.5), DateToStr(EncodeDate(1904, 1, 1)),
         DateTimeToStr(EncodeDate(1904, 1, 2) + EncodeTime(12, 0, 0, 0)), FloatToStr(2.5)},
        {QStringLiteral("42"), QStringLiteral("via STRİNG"), QStringLiteral("True"), QString(), QString(), QString()},
        {QStringLiteral("False"), QString(), QString(), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString(), QString(), QStringLiteral("lbl")},
    };
    for (const QString &path : {ours, mini}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), xlrdWant);
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), want);
        g->LoadFromXLSSheet(path, QStringLiteral("Σheet"));
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("plain")}}));
    }

    // A mini stream chain that comes back on itself is refused.
    QByteArray b = ReadBytes(mini);
    const qsizetype miniFat = 3 * 512; // sector 2
    qToLittleEndian<quint32>(1, b.data() + miniFat + 4 * 3);
    WriteBytes(mini, b);
    Fill(*Grid, {{QStringLiteral("keep")}});
    try {
        Grid->LoadFromXLS(mini);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("loops"))) << e.Message().toStdString();
    }
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{QStringLiteral("keep")}}));
}

// Some writers still number FORMULA records as Excel 4 did (0x0406): their
// cells read as those of FORMULA records do, as xlrd reads them too.
TEST_F(GridXls, FormulaRecordsOfTheOlderNumberRead)
{
    const QByteArray stream = RecordWorkbookStream();
    QByteArray older = stream;
    int renumbered = 0;
    for (int col = 0; col < 4; ++col) {
        const QByteArray head = TBytes().u16(0x0006).u16(22).B + Cell(2, col, 0);
        const qsizetype at = older.indexOf(head);
        ASSERT_GE(at, 0) << col;
        qToLittleEndian<quint16>(0x0406, older.data() + at);
        ++renumbered;
    }
    ASSERT_EQ(renumbered, 4);
    const QString before = Path(QStringLiteral("formula.xls")), after = Path(QStringLiteral("formula-0406.xls"));
    WriteBytes(before, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), stream}}));
    WriteBytes(after, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), older}}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {after}), PythonRows(QString::fromLatin1(kXlrdDump), {before}));
    TLoomStringGrid *want = NewEmptyGrid(), *got = NewEmptyGrid();
    want->LoadFromXLSSheet(before, QStringLiteral("Rec"));
    got->LoadFromXLSSheet(after, QStringLiteral("Rec"));
    EXPECT_EQ(CellsOf(*got), CellsOf(*want));
    EXPECT_EQ(CellsOf(*got).value(2).mid(0, 3),
              (QStringList{QStringLiteral("42"), QStringLiteral("via STRİNG"), QStringLiteral("True")}));
}

// A formula whose text result is empty may give it in a STRING record of two
// bytes, its length of 0 without the flags byte (as an empty LABEL may): the
// cell reads as empty, and the rest of the sheet and the sheet after it
// read as they do with a whole STRING record (xlrd refuses the workbook,
// as it refuses no empty LABEL without the byte: it reads past the record).
TEST_F(GridXls, AnEmptyFormulaTextWithoutItsFlagsByteReadsAsEmpty)
{
    const QString whole = Path(QStringLiteral("string.xls")), bare = Path(QStringLiteral("string-bare.xls"));
    WriteBytes(whole, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), RecordWorkbookStream()}}));
    WriteBytes(bare, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), RecordWorkbookStream(TBytes().u16(0).B)}}));
    TLoomStringGrid *before = NewEmptyGrid(), *after = NewEmptyGrid();
    before->LoadFromXLSSheet(whole, QStringLiteral("Rec"));
    after->LoadFromXLSSheet(bare, QStringLiteral("Rec"));
    QList<QStringList> expected = CellsOf(*before);
    ASSERT_GT(expected.size(), 4);
    ASSERT_EQ(expected[2].value(1), QStringLiteral("via STRİNG"));
    expected[2][1].clear();
    EXPECT_EQ(CellsOf(*after), expected);
    EXPECT_EQ(CellsOf(*after).value(2).value(2), QStringLiteral("True")) << "the formula after it reads";
    EXPECT_EQ(after->GetXLSSheets(bare), (QStringList{QStringLiteral("Rec"), QStringLiteral("Σheet")}));
    before->LoadFromXLSSheet(whole, QStringLiteral("Σheet"));
    after->LoadFromXLSSheet(bare, QStringLiteral("Σheet"));
    EXPECT_EQ(CellsOf(*after), CellsOf(*before));
}

// A sheet added to a workbook of another program: everything else of the
// workbook is copied through record by record, so its other sheets keep
// their values with their kinds, their formulas and formats, and the
// workbook its date system.
TEST_F(GridXls, OtherSheetsAreCopiedThroughWhenASheetIsAdded)
{
    const QString py = Path(QStringLiteral("py.xls"));
    ASSERT_EQ(RunPython(QString::fromUtf8(kXlwtWrite), {py}), 0);
    QList<QStringList> want = PythonRows(QString::fromLatin1(kXlrdDump), {py});
    ASSERT_GT(want.size(), 3);
    Fill(*Grid, {{QStringLiteral("n"), QStringLiteral("Grüße & <tags> ∑ 中文")}});
    Grid->SaveToXLSSheet(py, QStringLiteral("New"));
    want[0] << QStringLiteral("New");
    want << QStringList{QStringLiteral("#New")} << QStringList{QStringLiteral("n"), QStringLiteral("Grüße & <tags> ∑ 中文")};
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {py}), want);

    // The record workbook: its sheets' records go into the new file as they
    // were, byte for byte; its 1904 dates stay 1904 dates, shown as before.
    const QString rec = Path(QStringLiteral("records.xls"));
    const QByteArray stream = RecordWorkbookStream();
    WriteBytes(rec, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), stream}}));
    TLoomStringGrid *before = NewEmptyGrid();
    before->LoadFromXLSSheet(rec, QStringLiteral("Rec"));
    const QByteArray sheetBof = TBytes().u16(0x0809).u16(16).B + Bof(0x0010);
    const qsizetype s1 = stream.indexOf(sheetBof), s2 = stream.indexOf(sheetBof, s1 + 1);
    ASSERT_GT(s2, s1);
    const QByteArray recSheet = stream.mid(s1, s2 - s1);
    Grid->SaveToXLSSheet(rec, QStringLiteral("Added"));
    const QList<QStringList> recWant = {
        {QStringLiteral("Rec"), QStringLiteral("Σheet"), QStringLiteral("Added")},
        {QStringLiteral("datemode 1")},
        {QStringLiteral("#Rec")},
        {QStringLiteral("plain"), QStringLiteral("abcdef∑ghi"), QStringLiteral("RTx"), QString(), QString(), QString()},
        {QStringLiteral("5.0"), QStringLiteral("1.25"), QStringLiteral("0.5"), QStringLiteral("0.0"),
         QStringLiteral("1.5"), QStringLiteral("2.5")},
        {QStringLiteral("42.0"), QStringLiteral("via STRİNG"), QStringLiteral("bool 1"), QStringLiteral("error 7"),
         QString(), QString()},
        {QStringLiteral("bool 0"), QStringLiteral("error 7"), QString(), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString(), QString(), QStringLiteral("lbl")},
        {QStringLiteral("#Σheet")},
        {QStringLiteral("plain")},
        {QStringLiteral("#Added")},
        {QStringLiteral("n"), QStringLiteral("Grüße & <tags> ∑ 中文")},
    };
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {rec}), recWant);
    const QByteArray written = gridcfb::TCompoundFile(ReadBytes(rec)).ReadStream(QStringLiteral("Workbook"));
    EXPECT_TRUE(written.contains(recSheet));
    // "RTx" keeps its rich-text run and its phonetic data.
    EXPECT_TRUE(written.contains(
        TBytes().u16(3).u8(0x0C).u16(1).u32(4).narrow("RTx").u32(0x00010002).u32(0xABCDEF01).B));
    TLoomStringGrid *after = NewEmptyGrid();
    after->LoadFromXLSSheet(rec, QStringLiteral("Rec"));
    EXPECT_EQ(CellsOf(*after), CellsOf(*before));
    EXPECT_EQ(after->Cells(3, 1), DateToStr(EncodeDate(1904, 1, 1)));

    // Written again under the second sheet's name, that sheet takes the
    // grid's cells in its place and the others stay.
    Fill(*Grid, {{QStringLiteral("replaced")}});
    Grid->SaveToXLSSheet(rec, QStringLiteral("Σheet"));
    QList<QStringList> replaced = recWant;
    replaced[9] = QStringList{QStringLiteral("replaced")};
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {rec}), replaced);
}

// A workbook may give number format 0 (General) a code of its own, a date
// here: the numbers of a sheet added to it still show as numbers, to the
// grid and to xlrd, and its own sheet's cells keep showing as they did. The
// General format the added sheet takes has an id no FORMAT record of the
// workbook uses: where the workbook gives 164 (the first id left to
// workbooks) a date, a second 164 would turn the old sheet's dates into
// numbers. Saved again, the sheet takes the format it took the first time.
TEST_F(GridXls, AnAddedSheetsNumbersStayNumbersWhereGeneralIsRedefined)
{
    struct Case {
        const char *format164;
        const char *oldCell164; // as xlrd reads it: 2 a number, 3 a date
    };
    const Case cases[] = {{"0.00", "Old 2 2.5"}, {"yyyy-mm-dd", "Old 3 2.5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format164);
        QByteArray g;
        Rec(g, 0x0809, Bof(0x0005));
        Rec(g, 0x041E, TBytes().u16(0).u16(16).u8(0).narrow("dd/mm/yyyy hh:mm").B);
        Rec(g, 0x041E, TBytes().u16(164).u16(int(std::strlen(c.format164))).u8(0).narrow(c.format164).B);
        const QByteArray xfTail(16, '\0');
        for (int fmt : {0, 14, 164})
            Rec(g, 0x00E0, TBytes().u16(0).u16(fmt).B + xfTail);
        const qsizetype bound = g.size() + 4;
        Rec(g, 0x0085, TBytes().u32(0).u8(0).u8(0).u8(3).u8(0).narrow("Old").B);
        Rec(g, 0x000A, {});
        QByteArray stream = g;
        qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + bound);
        Rec(stream, 0x0809, Bof(0x0010));
        Rec(stream, 0x0203, Cell(0, 0, 0) + TBytes().f64(1.5).B); // a date in this workbook
        Rec(stream, 0x0203, Cell(0, 1, 2) + TBytes().f64(2.5).B); // in format 164
        Rec(stream, 0x000A, {});
        const QString path = Path(QStringLiteral("general.xls"));
        WriteBytes(path, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), stream}}));
        TLoomStringGrid *before = NewEmptyGrid();
        before->LoadFromXLSSheet(path, QStringLiteral("Old"));

        Fill(*Grid, {{QStringLiteral("a"), QStringLiteral("12.5")}, {QString(), QStringLiteral("7")}});
        qsizetype size = -1;
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
            const qsizetype stream = RecordBytes(path);
            if (save == 0)
                size = stream;
            EXPECT_EQ(stream, size);
            TLoomStringGrid *added = NewEmptyGrid();
            added->LoadFromXLSSheet(path, QStringLiteral("Added"));
            EXPECT_EQ(added->Cells(1, 0), FloatToStr(12.5));
            EXPECT_EQ(added->Cells(1, 1), QStringLiteral("7"));
            TLoomStringGrid *old = NewEmptyGrid();
            old->LoadFromXLSSheet(path, QStringLiteral("Old"));
            EXPECT_EQ(CellsOf(*old), CellsOf(*before));

            // xlrd tells numbers from dates by the cell's format as well.
            const char *const types = R"(
import json, sys, xlrd
wb = xlrd.open_workbook(sys.argv[1])
print(json.dumps([['%s %d %r' % (s.name, c.ctype, c.value) for c in s.row(r) if c.ctype]
                  for s in wb.sheets() for r in range(s.nrows)]))
)";
            const QList<QStringList> want = {
                {QStringLiteral("Old 3 1.5"), QString::fromLatin1(c.oldCell164)},
                {QStringLiteral("Added 1 'a'"), QStringLiteral("Added 2 12.5")},
                {QStringLiteral("Added 2 7.0")},
            };
            EXPECT_EQ(PythonRows(QString::fromLatin1(types), {path}), want);
        }
    }
}

// Adding a sheet costs in proportion to what is added: a workbook of many
// numbers stored compactly (RK records) grows by the new sheet only, where
// decoding its cells and writing them again made it larger each time.
TEST_F(GridXls, AddingASheetKeepsTheOtherSheetsCompact)
{
    const char *const numbers = R"(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Numbers')
for r in range(4000):
    for c in range(60):
        ws.write(r, c, r * 60 + c)
wb.save(sys.argv[1])
)";
    const QString path = Path(QStringLiteral("numbers.xls"));
    ASSERT_EQ(RunPython(QString::fromLatin1(numbers), {path}), 0);
    const qint64 size = QFileInfo(path).size();
    Fill(*Grid, {{QStringLiteral("small")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    EXPECT_LT(QFileInfo(path).size(), size + size / 10 + 64 * 1024) << size;
    const char *const check = R"(
import json, sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_name('Numbers')
print(json.dumps([[str(s.nrows), str(s.ncols), repr(s.cell_value(3999, 59))]]))
)";
    EXPECT_EQ(PythonRows(QString::fromLatin1(check), {path}),
              (QList<QStringList>{{QStringLiteral("4000"), QStringLiteral("60"), QStringLiteral("239999.0")}}));
}

// The shared string table as the format lays it out, checked from the
// stream: its counts of references and of strings, every string's head
// whole in one record, and the EXTSST record's buckets pointing at every
// dsst-th string (its stream position, and its offset in its record).
const char *const kSharedTableCheck = R"(
import json, os, struct, sys, xlrd.compdoc
data = open(sys.argv[1], 'rb').read()
s = xlrd.compdoc.CompDoc(data, logfile=open(os.devnull, 'w')).get_named_stream('Workbook')
recs, pos = [], 0
while pos + 4 <= len(s):
    t, n = struct.unpack_from('<HH', s, pos)
    recs.append((t, pos, s[pos + 4:pos + 4 + n]))
    pos += 4 + n
    if t == 0x000A:
        break
k = [r[0] for r in recs].index(0x00FC)
pieces = [recs[k]]
while recs[k + len(pieces)][0] == 0x003C:
    pieces.append(recs[k + len(pieces)])
ext = recs[k + len(pieces)]
total, unique = struct.unpack_from('<II', pieces[0][2], 0)
p, off, problems = 0, 8, []
def take(n):
    global p, off
    got = b''
    while len(got) < n:
        if off == len(pieces[p][2]):
            p, off = p + 1, 0
        m = min(n - len(got), len(pieces[p][2]) - off)
        got += pieces[p][2][off:off + m]
        off += m
    return got
starts = []
for i in range(unique):
    if off == len(pieces[p][2]):
        p, off = p + 1, 0
    d = pieces[p][2]
    cch, flags = struct.unpack_from('<HB', d, off)
    head = 3 + (2 if flags & 8 else 0) + (4 if flags & 4 else 0)
    if off + head > len(d):
        problems.append('the head of string %d is split' % i)
    starts.append((pieces[p][1] + 4 + off, 4 + off))
    off += 3
    runs = struct.unpack('<H', take(2))[0] if flags & 8 else 0
    extra = struct.unpack('<I', take(4))[0] if flags & 4 else 0
    wide, got = flags & 1, 0
    while got < cch:
        if off == len(pieces[p][2]):
            p, off = p + 1, 1
            wide = pieces[p][2][0] & 1
        m = min(cch - got, (len(pieces[p][2]) - off) // (2 if wide else 1))
        off += m * (2 if wide else 1)
        got += m
    if runs and len(pieces[p][2]) - off < 4 and off != len(pieces[p][2]):
        problems.append('a rich-text run of string %d is split' % i)
    take(4 * runs)
    take(extra)
if p != len(pieces) - 1 or off != len(pieces[p][2]):
    problems.append('bytes behind the last string')
if ext[0] != 0x00FF:
    problems.append('no EXTSST behind the table')
else:
    dsst = struct.unpack_from('<H', ext[2], 0)[0]
    buckets = [struct.unpack_from('<IH', ext[2], 2 + 8 * b) for b in range((len(ext[2]) - 2) // 8)]
    if dsst < 8 or len(buckets) > 128 or buckets != starts[::dsst]:
        problems.append('EXTSST %d %r does not point at every %dth string' % (dsst, buckets[:4], dsst))
print(json.dumps([['references %d' % total, 'strings %d' % unique]] + [[x] for x in problems]))
)";

// A program that saves its grid into a workbook at every save writes the
// same sheet again and again. The workbook keeps the strings its sheets
// still show, each once: its size stays what the first save made it (it
// grew by the whole sheet's strings at each save), and the other sheet's
// cells, whose strings move up in the table when the overwritten cells' go,
// read as before.
TEST_F(GridXls, SavingTheSameSheetAgainKeepsTheWorkbooksSize)
{
    const char *const book = R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
d = wb.add_sheet('Data')
for r in range(300):
    d.write(r, 0, 'old text %d' % r)
k = wb.add_sheet('Keep')
for r in range(200):
    k.write(r, 0, 'kept %d' % r)
    k.write(r, 1, 'name %d' % (r * 10))
k.write(0, 2, 'old text 5')
wb.save(sys.argv[1])
)";
    const QString path = Path(QStringLiteral("saved.xls"));
    ASSERT_EQ(RunPython(QString::fromLatin1(book), {path}), 0);
    const QList<QStringList> before = PythonRows(QString::fromLatin1(kXlrdDump), {path});
    const qsizetype keep = before.indexOf(QStringList{QStringLiteral("#Keep")});
    ASSERT_GT(keep, 0);

    // 2,000 rows of distinct names (every tenth one also shown by "Keep")
    // and seven kinds.
    QList<QStringList> rows;
    for (int r = 0; r < 2000; ++r)
        rows << QStringList{QStringLiteral("name %1").arg(r), QStringLiteral("kind %1").arg(r % 7)};
    Fill(*Grid, rows);
    QList<QStringList> want = {{QStringLiteral("Data"), QStringLiteral("Keep")},
                               {QStringLiteral("datemode 0")},
                               {QStringLiteral("#Data")}};
    want += rows;
    want += before.mid(keep);
    // "Keep" shows 401 strings; "Data" 2,000 names, 200 of them among those,
    // and the kinds.
    const QList<QStringList> table = {
        {QStringLiteral("references %1").arg(401 + 4000), QStringLiteral("strings %1").arg(401 + 1800 + 7)}};

    // The file's size, and its records' to the byte.
    const auto sizes = [&] { return std::make_pair(QFileInfo(path).size(), RecordBytes(path)); };
    std::pair<qint64, qsizetype> first;
    for (int save = 0; save < 12; ++save) {
        SCOPED_TRACE(save);
        Grid->SaveToXLSSheet(path, QStringLiteral("Data"));
        if (save == 0)
            first = sizes();
        EXPECT_EQ(sizes(), first);
        EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdDump), {path}), want);
        if (save < 2) {
            EXPECT_EQ(PythonRows(QString::fromLatin1(kSharedTableCheck), {path}), table);
        }
    }
    TLoomStringGrid *back = NewEmptyGrid();
    back->LoadFromXLSSheet(path, QStringLiteral("Keep"));
    EXPECT_EQ(back->Cells(2, 0), QStringLiteral("old text 5"));
    EXPECT_EQ(back->Cells(1, 199), QStringLiteral("name 1990"));
}

// Shared strings with rich-text runs (parts of a cell's text in other fonts)
// keep their runs when a sheet is added, and when it is written again; a new
// cell whose text equals a rich string's stays plain. The table is long
// enough to run on in CONTINUE records, so runs meet record boundaries.
TEST_F(GridXls, RichTextRunsSurviveAddingASheet)
{
    const char *const book = R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
bold = xlwt.Font()
bold.bold = True
red = xlwt.Font()
red.italic = True
red.colour_index = 2
ws = wb.add_sheet('Rich')
for r in range(400):
    ws.write_rich_text(r, 0, ['plain %d ' % r, ('bold', bold), ' and ', ('red \u2211 %d' % r, red)])
    ws.write(r, 1, 'flat %d' % r)
wb.save(sys.argv[1])
)";
    // Per cell with runs: its sheet, place and text, then each run's first
    // character and its font's weight and slant.
    const char *const runs = R"(
import json, sys, xlrd
wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in wb.sheets():
    for (r, c), rl in sorted(s.rich_text_runlist_map.items()):
        out.append([s.name, '%d,%d' % (r, c), s.cell_value(r, c)] +
                   ['%d %d %d' % (o, wb.font_list[f].bold, wb.font_list[f].italic) for o, f in rl])
print(json.dumps(out))
)";
    const QString path = Path(QStringLiteral("rich.xls"));
    ASSERT_EQ(RunPython(QString::fromLatin1(book), {path}), 0);
    const QList<QStringList> before = PythonRows(QString::fromLatin1(runs), {path});
    ASSERT_EQ(before.size(), 400);
    EXPECT_EQ(before[7], (QStringList{QStringLiteral("Rich"), QStringLiteral("7,0"), QStringLiteral("plain 7 bold and red ∑ 7"),
                                      QStringLiteral("8 1 0"), QStringLiteral("12 0 0"), QStringLiteral("17 0 1")}));

    Fill(*Grid, {{QStringLiteral("plain 7 bold and red ∑ 7"), QStringLiteral("flat 3")}});
    qsizetype size = -1;
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        // Added, then written into: the workbook keeps its size.
        Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
        const qsizetype stream = RecordBytes(path);
        if (save == 0)
            size = stream;
        EXPECT_EQ(stream, size);
        EXPECT_EQ(PythonRows(QString::fromLatin1(runs), {path}), before);
        EXPECT_EQ(PythonRows(QString::fromLatin1(kSharedTableCheck), {path}).mid(1), QList<QStringList>());
        TLoomStringGrid *added = NewEmptyGrid();
        added->LoadFromXLSSheet(path, QStringLiteral("Added"));
        EXPECT_EQ(CellsOf(*added), CellsOf(*Grid));
        TLoomStringGrid *rich = NewEmptyGrid();
        rich->LoadFromXLSSheet(path, QStringLiteral("Rich"));
        EXPECT_EQ(rich->Cells(0, 399), QStringLiteral("plain 399 bold and red ∑ 399"));
    }
}

// A workbook of many shared strings of which a sheet shows one: only that
// one is decoded. Each string used to be decoded into memory when the
// workbook was opened, about seven times the file's size.
TEST_F(GridXls, OnlyTheSharedStringsASheetShowsAreDecoded)
{
    const int count = 300000;
    QByteArray g;
    Rec(g, 0x0809, Bof(0x0005));
    const qsizetype bound = g.size() + 4;
    Rec(g, 0x0085, TBytes().u32(0).u8(0).u8(0).u8(4).u8(0).narrow("Many").B);
    // The table, continued record after record.
    QByteArray data = TBytes().u32(count).u32(count).B;
    bool first = true;
    const auto flush = [&] {
        Rec(g, first ? 0x00FC : 0x003C, data);
        data.clear();
        first = false;
    };
    for (int i = 0; i < count; ++i) {
        const QByteArray text = QByteArray("string number ") + QByteArray::number(i).rightJustified(8, '0');
        if (data.size() + 3 + text.size() > 8224)
            flush();
        data += TBytes().u16(int(text.size())).u8(0).B + text;
    }
    flush();
    Rec(g, 0x000A, {});
    QByteArray s;
    Rec(s, 0x0809, Bof(0x0010));
    Rec(s, 0x00FD, Cell(0, 0, 0) + TBytes().u32(count - 1).B);
    Rec(s, 0x000A, {});
    QByteArray stream = g;
    qToLittleEndian<quint32>(quint32(stream.size()), stream.data() + bound);
    stream += s;
    const QString path = Path(QStringLiteral("many.xls"));
    WriteBytes(path, gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), stream}}));
    stream.clear();

    const qint64 decoded = gridxls::SharedStringsDecoded();
    const gridxls::TXlsWorkbook book = gridxls::TXlsWorkbook::Open(path);
    EXPECT_EQ(gridxls::SharedStringsDecoded(), decoded);
    const gridxlsx::TSheetCells cells = book.ReadSheet(0);
    EXPECT_EQ(gridxls::SharedStringsDecoded(), decoded + 1);
    ASSERT_EQ(cells.Cells.size(), 1u);
    EXPECT_EQ(cells.Text(cells.Cells[0]), QStringLiteral("string number %1").arg(count - 1, 8, 10, QLatin1Char('0')));
    EXPECT_EQ(cells.Texts.size(), cells.Cells[0].Size);
}

// ---- damaged files ------------------------------------------------------------------------

quint32 Get32(const QByteArray &b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
void Put32(QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
// The offset of a sector of a file with 512-byte sectors.
qsizetype SectorAt(quint32 s) { return qsizetype(s + 1) * 512; }

TEST_F(GridXls, DamagedWorkbooksLoadNothing)
{
    // A good workbook of the grid's own: its stream from sector 0 on, then
    // the directory and the allocation table (found through the header).
    TLoomStringGrid *src = NewGrid();
    Fill(*src, {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    src->SaveToXLS(Path(QStringLiteral("good.xls")));
    const QByteArray good = ReadBytes(Path(QStringLiteral("good.xls")));
    const qsizetype fat = SectorAt(Get32(good, 76));
    const qsizetype dir = SectorAt(Get32(good, 48));
    const auto withStream = [](const QByteArray &workbook) {
        return gridcfb::BuildCompoundFile({{QStringLiteral("Workbook"), workbook}});
    };
    const QByteArray records = RecordWorkbookStream();

    struct Case {
        const char *what;
        std::function<QByteArray()> bytes;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"cut in the header", [&] { return good.left(300); }, "no compound file"},
        {"cut in the stream", [&] { return good.left(1024); }, "truncated"},
        {"cut in the allocation table", [&] { return good.left(fat + 100); }, "truncated"},
        {"stream chain into itself",
         [&] {
             QByteArray b = good;
             Put32(b, fat + 4 * 3, 1); // sector 3 leads back to sector 1
             return b;
         },
         "loops"},
        {"directory chain into itself",
         [&] {
             QByteArray b = good;
             const quint32 d = Get32(good, 48);
             Put32(b, fat + 4 * qsizetype(d), d);
             return b;
         },
         "loops"},
        {"stream chain out of the table",
         [&] {
             QByteArray b = good;
             Put32(b, fat + 4 * 2, 0x00FFFFFF);
             return b;
         },
         "breaks off"},
        {"stream larger than the file",
         [&] {
             QByteArray b = good;
             Put32(b, dir + 128 + 120, 0x7FFFFFFF);
             return b;
         },
         "more bytes than the file"},
        {"allocation tables larger than the file",
         [&] {
             QByteArray b = good;
             Put32(b, 44, 0x10000000);
             return b;
         },
         "more sectors than the file"},
        {"no Workbook stream",
         [&] {
             QByteArray b = good;
             b[dir + 128] = 'X';
             return b;
         },
         "holds no workbook"},
        {"a workbook older than Excel 97",
         [&] { return gridcfb::BuildCompoundFile({{QStringLiteral("Book"), QByteArray(100, 'x')}}); }, "BIFF5"},
        {"password-protected",
         [&] {
             QByteArray w = records;
             const qsizetype after = 4 + 16; // behind the BOF record
             w.insert(after, TBytes().u16(0x002F).u16(6).u16(1).u16(0).u16(0).B);
             // The sheets' offsets no longer matter: the workbook is refused first.
             return withStream(w);
         },
         "password"},
        {"huge dimensions",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0200).u16(14).B);
             Put32(w, at + 8, 0x7FFFFFFF);
             return withStream(w);
         },
         "more than a worksheet holds"},
        // The format holds 256 columns: other readers refuse more, and so do we.
        {"dimensions of 257 columns",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0200).u16(14).B);
             qToLittleEndian<quint16>(257, w.data() + at + 4 + 10);
             return withStream(w);
         },
         "columns 1 to 257 and rows 1 to 5, more than a worksheet holds"},
        {"a number in column 300",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0203).u16(14).u16(1).u16(4).B);
             qToLittleEndian<quint16>(299, w.data() + at + 6);
             return withStream(w);
         },
         "lies in column 300, beyond the 256 columns"},
        // A chain must end: one whose last sector leads back to the first,
        // or to itself, loops however long the stream says it is.
        {"stream chain back to its first sector",
         [&] {
             QByteArray b = good;
             const quint32 last = (Get32(good, dir + 128 + 120) + 511) / 512 - 1;
             Put32(b, fat + 4 * qsizetype(last), 0);
             return b;
         },
         "loops"},
        {"stream chain's last sector into itself",
         [&] {
             QByteArray b = good;
             const quint32 last = (Get32(good, dir + 128 + 120) + 511) / 512 - 1;
             Put32(b, fat + 4 * qsizetype(last), last);
             return b;
         },
         "loops"},
        {"two sheets at one offset",
         [&] {
             QByteArray w = records;
             const qsizetype first = w.indexOf("Rec") - 8;
             const qsizetype second = w.indexOf(TBytes().u8(5).u8(1).wide(QStringLiteral("Σheet")).B) - 6;
             Put32(w, second, Get32(w, first));
             return withStream(w);
         },
         "start at the same offset"},
        {"record past the end of the stream",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0204).B);
             qToLittleEndian<quint16>(0x2000, w.data() + at + 2);
             return withStream(w);
         },
         "truncated"},
        {"record longer than the format allows",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0204).B);
             qToLittleEndian<quint16>(0x9000, w.data() + at + 2);
             return withStream(w);
         },
         "record of 36864 bytes"},
        {"sheet without its EOF",
         [&] {
             // The sheet's EOF behind its LABEL record taken out: the
             // sheet runs on into the next one and to the end of the stream.
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0204).B);
             w.remove(at + 4 + 12, 4);
             return withStream(w);
         },
         "without an EOF"},
        {"shared string out of range",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x00FD).u16(10).u16(0).u16(2).B);
             Put32(w, at + 10, 3);
             return withStream(w);
         },
         "Incorrect XLS file: a cell of \"Rec\" shows shared string 3, but the table holds 3 strings"},
        {"shared string past its records",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(10).u8(0).narrow("abcd").B);
             w[at] = char(200);
             return withStream(w);
         },
         "runs past the end of its record"},
        {"sheet beyond the stream",
         [&] {
             QByteArray w = records;
             Put32(w, w.indexOf("Rec") - 8, 0x00FFFFFF);
             return withStream(w);
         },
         "beyond the end of the stream"},
        {"number that is none",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x0203).u16(14).u16(1).u16(5).B);
             Put32(w, at + 10, 0);
             Put32(w, at + 14, 0x7FF80000);
             return withStream(w);
         },
         "holds no number"},
        {"MULRK whose columns do not add up",
         [&] {
             QByteArray w = records;
             const qsizetype at = w.indexOf(TBytes().u16(0x00BD).B);
             w[at + 4 + 22] = char(9);
             return withStream(w);
         },
         "MULRK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path(QStringLiteral("bad.xls"));
        WriteBytes(path, c.bytes());
        Fill(*Grid, {{QStringLiteral("keep"), QStringLiteral("me")}});
        const QList<QStringList> before = CellsOf(*Grid);
        try {
            Grid->LoadFromXLSSheet(path, QStringLiteral("Rec"));
            ADD_FAILURE() << "no error";
        } catch (const ELoomGridError &e) {
            // Only a workbook that reads has sheets to look a name up in.
            EXPECT_EQ(QString::fromUtf8(c.message), QStringLiteral("not found")) << e.Message().toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_EQ(CellsOf(*Grid), before);
        EXPECT_EQ(Screen->Cursor(), crDefault); // the hourglass is gone again
        // A damaged workbook is no base for adding a sheet either: it stays as it was.
        const QByteArray bytes = ReadBytes(path);
        EXPECT_THROW(Grid->SaveToXLSSheet(path, QStringLiteral("New")), Exception);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

} // namespace
} // namespace gridfilestest
