// Workbooks other programs wrote, read as the independent readers read them
// (xlrd for legacy workbooks, openpyxl for Office Open XML ones), and the
// shapes of them that used to be refused or shown wrong.
//
// Fixtures (each with its licence beside it):
//  - poi-47920.xls (Apache POI): a workbook with embedded-object streams, so
//    its compound-file directory takes two sectors and the Workbook entry
//    lies in the second;
//  - edr-short-label-392.xls (ExcelDataReader): its empty cell A1 is a LABEL
//    record of 8 bytes, without the flags byte of its (empty) string;
//  - sheetjs-number_format.xls (SheetJS): -12345.6789 in every built-in
//    format, with what the spreadsheet program showed in column D;
//  - calamine-date_iso.xlsx (calamine): dates, a date with a time and a time
//    of day as ISO 8601 texts in cells of type "d";
//  - readxl-Ekaterinburg_IP_9.xlsx (readxl): a package whose local headers
//    differ from its central directory (extra fields, times);
//  - xlsx-populate-encrypted.xlsx (xlsx-populate): a workbook saved with a
//    password to open.

#include "grid_files_fixture.h"

#include "controls/grid/files/containers/compound_file.h"
#include "controls/grid/files/formats/xls/grid_xls.h"
#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <vector>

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

// ---- an empty string without its flags byte ------------------------------------------------

// A LABEL record of 8 bytes (row, column, format, a length of 0 and no flags
// byte) refused the whole sheet, for reading and for adding a sheet; an empty
// string has nothing for the flags to say, and xlrd reads it as empty.
TEST_F(OtherWriters, AnEmptyLabelWithoutItsFlagsByteReadsAsAnEmptyCell)
{
    const QString path = OutsideFixture("edr-short-label-392.xls");
    const QByteArray stream = gridcfb::TCompoundFile(ReadBytes(path)).ReadStream(QStringLiteral("Workbook"));
    ASSERT_TRUE(stream.contains(QByteArray("\x04\x02\x08\x00\x00\x00\x00\x00", 8))) << "A1's LABEL of 8 bytes";
    const QList<QStringList> xlrd = PythonRows(QString::fromLatin1(kXlrdSheet), {path, QStringLiteral("Sheet1")});
    ASSERT_EQ(xlrd.size(), 11);
    EXPECT_EQ(xlrd.value(1).value(0), QString());
    EXPECT_EQ(xlrd.value(10).value(9), QStringLiteral("10x27"));
    EXPECT_EQ(Grid->GetXLSSheets(path), xlrd.value(0));
    TLoomStringGrid *g = NewEmptyGrid();
    g->LoadFromXLS(path);
    // A1 is empty but in the used range: the grid starts at A1.
    EXPECT_EQ(CellsOf(*g), xlrd.mid(1));

    // A sheet added to it: both read, in our reader and in xlrd.
    const QString book = Copy("edr-short-label-392.xls");
    Fill(*Grid, {{QStringLiteral("added")}});
    Grid->SaveToXLSSheet(book, QStringLiteral("Added"));
    const QList<QStringList> again = PythonRows(QString::fromLatin1(kXlrdSheet), {book, QStringLiteral("Sheet1")});
    EXPECT_EQ(again.value(0), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Added")}));
    EXPECT_EQ(again.mid(1), xlrd.mid(1));
    g->LoadFromXLSSheet(book, QStringLiteral("Sheet1"));
    EXPECT_EQ(CellsOf(*g), xlrd.mid(1));
    g->LoadFromXLSSheet(book, QStringLiteral("Added"));
    EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("added")}}));
}

// ---- the compound file's other streams and storages -------------------------------------

// One entry of a compound file made here: a storage, a stream or the root,
// with its place in its storage's red-black tree given by hand.
struct TMadeEntry {
    QString Name;
    quint8 Type = 2; // 1 storage, 2 stream, 5 root, 0 a free entry
    quint8 Colour = 1; // 0 red, 1 black
    quint32 Left = 0xFFFFFFFF, Right = 0xFFFFFFFF, Child = 0xFFFFFFFF;
    QByteArray Data;
    QByteArray Clsid = QByteArray(16, '\0');
    quint32 State = 0;
    quint64 Created = 0, Modified = 0;
};

// A compound file of 512-byte sectors written here, apart from the writer
// under test: streams of 4096 bytes and more in sectors of their own, the
// smaller ones in the mini stream, then the directory, the mini allocation
// table and the allocation sectors. Where things went, for tests that damage
// them.
struct TMadeFile {
    QByteArray Bytes;
    std::vector<quint32> Start;   // per entry: its first sector, or mini sector
    qsizetype Directory = 0, MiniFat = 0, Fat = 0; // file offsets
};

TMadeFile MakeCompoundFile(const std::vector<TMadeEntry> &entries)
{
    constexpr quint32 end = 0xFFFFFFFE, free = 0xFFFFFFFF;
    TMadeFile made;
    QByteArray body, mini;
    std::vector<quint32> fat, miniFat;
    const auto chain = [](std::vector<quint32> &table, qsizetype count) {
        const quint32 first = quint32(table.size());
        for (qsizetype i = 0; i < count; ++i)
            table.push_back(i + 1 < count ? first + quint32(i) + 1 : end);
        return first;
    };
    const auto padded = [](QByteArray b, qsizetype unit) {
        b.append(QByteArray((unit - b.size() % unit) % unit, '\0'));
        return b;
    };
    made.Start.assign(entries.size(), end);
    for (size_t k = 0; k < entries.size(); ++k) {
        const QByteArray &d = entries[k].Data;
        if (entries[k].Type != 2 || d.isEmpty())
            continue;
        if (d.size() >= 4096) {
            made.Start[k] = chain(fat, (d.size() + 511) / 512);
            body += padded(d, 512);
        } else {
            made.Start[k] = chain(miniFat, (d.size() + 63) / 64);
            mini += padded(d, 64);
        }
    }
    const quint32 miniAt = mini.isEmpty() ? end : chain(fat, (mini.size() + 511) / 512);
    body += padded(mini, 512);
    made.Directory = 512 + body.size();
    const quint32 dirAt = chain(fat, (qsizetype(entries.size()) * 128 + 511) / 512);
    QByteArray dir(qsizetype(entries.size()) * 128, '\0');
    for (size_t k = 0; k < entries.size(); ++k) {
        const TMadeEntry &e = entries[k];
        char *p = dir.data() + qsizetype(k) * 128;
        if (e.Type == 0) {
            // A free entry: zero bytes but for the links, which lead nowhere.
            std::memset(p + 68, 0xFF, 12);
            continue;
        }
        for (qsizetype i = 0; i < e.Name.size(); ++i)
            qToLittleEndian<quint16>(e.Name[i].unicode(), p + 2 * i);
        qToLittleEndian<quint16>(quint16((e.Name.size() + 1) * 2), p + 64);
        p[66] = char(e.Type);
        p[67] = char(e.Colour);
        qToLittleEndian<quint32>(e.Left, p + 68);
        qToLittleEndian<quint32>(e.Right, p + 72);
        qToLittleEndian<quint32>(e.Child, p + 76);
        std::memcpy(p + 80, e.Clsid.constData(), 16);
        qToLittleEndian<quint32>(e.State, p + 96);
        qToLittleEndian<quint64>(e.Created, p + 100);
        qToLittleEndian<quint64>(e.Modified, p + 108);
        qToLittleEndian<quint32>(e.Type == 5 ? miniAt : e.Type == 2 ? made.Start[k] : 0, p + 116);
        qToLittleEndian<quint32>(quint32(e.Type == 5 ? mini.size() : e.Data.size()), p + 120);
    }
    body += padded(dir, 512);
    made.MiniFat = 512 + body.size();
    QByteArray miniTable;
    for (quint32 v : miniFat)
        miniTable.append(reinterpret_cast<const char *>(&v), 4); // (a little-endian machine)
    while (miniTable.size() % 512)
        miniTable.append(QByteArray(4, char(0xFF)));
    const quint32 miniFatAt = miniFat.empty() ? end : chain(fat, miniTable.size() / 512);
    body += miniTable;
    made.Fat = 512 + body.size();
    // The allocation sectors (as many as the header lists, 109) come last
    // and count themselves.
    const quint32 fatAt = quint32(fat.size());
    quint32 fatSectors = 1;
    while ((fat.size() + fatSectors + 127) / 128 > fatSectors)
        ++fatSectors;
    EXPECT_LE(fatSectors, 109u) << "the header's allocation sectors";
    fat.resize(fat.size() + fatSectors, 0xFFFFFFFD);
    fat.resize(size_t(fatSectors) * 128, free);
    for (quint32 v : fat)
        body.append(reinterpret_cast<const char *>(&v), 4);

    QByteArray h(512, '\0');
    std::memcpy(h.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x3E, h.data() + 24);
    qToLittleEndian<quint16>(3, h.data() + 26);
    qToLittleEndian<quint16>(0xFFFE, h.data() + 28);
    qToLittleEndian<quint16>(9, h.data() + 30);
    qToLittleEndian<quint16>(6, h.data() + 32);
    qToLittleEndian<quint32>(fatSectors, h.data() + 44);
    qToLittleEndian<quint32>(dirAt, h.data() + 48);
    qToLittleEndian<quint32>(4096, h.data() + 56);
    qToLittleEndian<quint32>(miniFatAt, h.data() + 60);
    qToLittleEndian<quint32>(quint32(miniTable.size() / 512), h.data() + 64);
    qToLittleEndian<quint32>(end, h.data() + 68);
    for (quint32 i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i < fatSectors ? fatAt + i : free, h.data() + 76 + 4 * i);
    made.Bytes = h + body;
    return made;
}

// Bytes that are not all alike, so a stream copied from the wrong place
// shows.
QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = char(seed >> 16);
    }
    return b;
}

// The entries of a workbook with macros as the spreadsheet program keeps
// them: the workbook, its document properties and the project of its macros
// in a storage of its own, one module (5,000 bytes) in regular sectors, the
// others in the mini stream (4,096 and 4,095 bytes on either side of the
// cutoff, an empty property stream too). The trees are red-black trees of
// names ordered by length, then in upper case.
enum : quint32 { eRoot, eWorkbook, eProjectCur, eSummary, eDocSummary, eProject, eVba, eProjectWm, eModule, eDir, eVbaProject };

std::vector<TMadeEntry> WorkbookWithMacros(const QByteArray &workbook)
{
    std::vector<TMadeEntry> e(11);
    e[eRoot] = {QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFF, 0xFFFFFFFF, eProjectCur, {},
                QByteArray::fromHex("2008020000000000c000000000000046")};
    e[eWorkbook] = {QStringLiteral("Workbook"), 2, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, workbook};
    e[eProjectCur] = {QStringLiteral("_VBA_PROJECT_CUR"), 1, 1, eWorkbook, eSummary, eProject, {}};
    e[eProjectCur].Created = 0x01D0A1B2C3D4E5F6ull;
    e[eProjectCur].Modified = 0x01D0A1B2C3D4E5F7ull;
    e[eSummary] = {QStringLiteral("\005SummaryInformation"), 2, 1, 0xFFFFFFFF, eDocSummary, 0xFFFFFFFF,
                   QByteArray::fromHex("feff000006020000") + Noise(200, 1)};
    e[eDocSummary] = {QStringLiteral("\005DocumentSummaryInformation"), 2, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {}};
    e[eProject] = {QStringLiteral("PROJECT"), 2, 1, eVba, eProjectWm, 0xFFFFFFFF,
                   "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\nDocument=ThisWorkbook/&H00000000\r\n"};
    e[eVba] = {QStringLiteral("VBA"), 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, eModule, {},
               QByteArray::fromHex("00112233445566778899aabbccddeeff"), 0x00001234};
    e[eProjectWm] = {QStringLiteral("PROJECTwm"), 2, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, Noise(4095, 2)};
    e[eModule] = {QStringLiteral("ThisWorkbook"), 2, 1, eDir, eVbaProject, 0xFFFFFFFF, Noise(5000, 3)};
    e[eDir] = {QStringLiteral("dir"), 2, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, Noise(300, 4)};
    e[eVbaProject] = {QStringLiteral("_VBA_PROJECT"), 2, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, Noise(4096, 5)};
    return e;
}

// olefile: every storage and stream below the root, and the root, with its
// type, CLSID, state bits, times and its bytes' SHA-256 (the workbook's
// stream stands for itself); then the faults of every storage's tree
// (order of names, red-black rules) in a last row.
const char *const kOlefileEntries = R"(
import hashlib, json, sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
NO = olefile.NOSTREAM
rows, faults = [], []
def key(name):
    return (len(name), name.upper())
def check(sid, lo, hi):
    if sid == NO:
        return 1
    e = ole.direntries[sid]
    k = key(e.name)
    if (lo is not None and not lo < k) or (hi is not None and not k < hi):
        faults.append('order ' + e.name)
    for c in (e.sid_left, e.sid_right):
        if e.color == 0 and c != NO and ole.direntries[c].color == 0:
            faults.append('red below red ' + e.name)
    left, right = check(e.sid_left, lo, k), check(e.sid_right, k, hi)
    if left != right:
        faults.append('black heights differ below ' + e.name)
    return left + e.color
def row(path, e):
    if e.entry_type == olefile.STGTY_STREAM:
        data = 'the workbook' if path == 'Workbook' else hashlib.sha256(ole.openstream(path).read()).hexdigest()
    else:
        data = ''
        check(e.sid_child, None, None)
    rows.append([path, str(e.entry_type), e.clsid, str(e.dwUserFlags), str(e.createTime), str(e.modifyTime), data])
row('', ole.root)
for path in ole.listdir(streams=True, storages=True):
    row('/'.join(path), ole.direntries[ole._find(path)])
rows.append(faults)
print(json.dumps(rows))
)";

QString Sha256(const QByteArray &b) { return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex()); }

// A workbook saved by the grid, its stream cut at its last record (the
// writer pads a short one with zero bytes), so that in the file made from
// it the workbook lies in the mini stream.
QByteArray SmallWorkbookStream(TLoomStringGrid &grid, const QString &path)
{
    grid.SaveToXLSSheet(path, QString());
    const QByteArray padded = gridcfb::TCompoundFile::Open(path).ReadStream(QStringLiteral("Workbook"));
    qsizetype at = 0;
    while (at + 4 <= padded.size()) {
        const quint16 type = qFromLittleEndian<quint16>(padded.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(padded.constData() + at + 2);
        if (type == 0 && size == 0)
            break;
        at += 4 + size;
    }
    return padded.left(at);
}

// Adding a sheet wrote back only the workbook stream: the file's document
// properties, macros and embedded objects were lost. Every other stream and
// storage now goes through as it was: its bytes, and its directory entry's
// type, CLSID, state bits, times and place in a valid tree, as olefile reads
// them; the new sheet reads in our reader and in xlrd.
TEST_F(OtherWriters, AddingASheetKeepsEveryOtherStreamAndStorageOfTheFile)
{
    Fill(*Grid, {{QStringLiteral("kept"), QStringLiteral("1.5")}});
    const QByteArray workbook = SmallWorkbookStream(*Grid, Path(QStringLiteral("plain.xls")));
    ASSERT_LT(workbook.size(), 4096);
    const std::vector<TMadeEntry> entries = WorkbookWithMacros(workbook);
    const QString macros = Path(QStringLiteral("macros.xls"));
    WriteBytes(macros, MakeCompoundFile(entries).Bytes);

    const QList<QStringList> made = PythonRows(QString::fromLatin1(kOlefileEntries), {macros});
    ASSERT_EQ(made.size(), 12);
    ASSERT_EQ(made.back(), QStringList()) << "the made file's trees are valid";
    // The made file holds what it was made of (olefile reads it so).
    EXPECT_TRUE(made.contains(QStringList{QStringLiteral("_VBA_PROJECT_CUR/VBA/ThisWorkbook"), QStringLiteral("2"),
                                          QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                          Sha256(entries[eModule].Data)}));
    EXPECT_TRUE(made.contains(QStringList{QStringLiteral("_VBA_PROJECT_CUR/VBA"), QStringLiteral("1"),
                                          QStringLiteral("33221100-5544-7766-8899-AABBCCDDEEFF"),
                                          QStringLiteral("4660"), QStringLiteral("0"), QStringLiteral("0"), QString()}));

    const struct {
        QString Path;
        QStringList SheetsBefore;
        int Entries;
    } books[] = {
        {macros, {QStringLiteral("Sheet1")}, 11},
        {Copy("poi-47920.xls"), {QStringLiteral("Sheet1")}, 7},
    };
    for (const auto &b : books) {
        SCOPED_TRACE(b.Path.toStdString());
        const QList<QStringList> before = PythonRows(QString::fromLatin1(kOlefileEntries), {b.Path});
        ASSERT_EQ(before.size(), b.Entries + 1);
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(b.Path);
        const QList<QStringList> sheet = CellsOf(*g);

        Fill(*Grid, {{QStringLiteral("new"), QStringLiteral("2")}});
        Grid->SaveToXLSSheet(b.Path, QStringLiteral("Added"));
        EXPECT_EQ(PythonRows(QString::fromLatin1(kOlefileEntries), {b.Path}), before);
        EXPECT_EQ(Grid->GetXLSSheets(b.Path), b.SheetsBefore + QStringList{QStringLiteral("Added")});
        g->LoadFromXLSSheet(b.Path, QStringLiteral("Sheet1"));
        EXPECT_EQ(CellsOf(*g), sheet);
        g->LoadFromXLSSheet(b.Path, QStringLiteral("Added"));
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("new"), QStringLiteral("2")}}));
        const QList<QStringList> xlrd =
            PythonRows(QString::fromLatin1(kXlrdSheet), {b.Path, QStringLiteral("Added")});
        EXPECT_EQ(xlrd.value(0), b.SheetsBefore + QStringList{QStringLiteral("Added")});
        EXPECT_EQ(xlrd.mid(1), (QList<QStringList>{{QStringLiteral("new"), QStringLiteral("2.0")}}));

        // The same sheet saved again leaves the file as it was.
        const QByteArray once = ReadBytes(b.Path);
        Grid->SaveToXLSSheet(b.Path, QStringLiteral("Added"));
        EXPECT_EQ(ReadBytes(b.Path), once);
    }
}

// The directory's entries by index, as they lie in a file of 512-byte
// sectors whose allocation sectors the header lists.
std::vector<QByteArray> DirectoryEntries(const QByteArray &file)
{
    const auto word = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    std::vector<quint32> fat;
    for (quint32 i = 0; i < std::min<quint32>(word(44), 109); ++i)
        for (qsizetype k = 0; k < 128; ++k)
            fat.push_back(word((qsizetype(word(76 + 4 * i)) + 1) * 512 + 4 * k));
    std::vector<QByteArray> entries;
    for (quint32 s = word(48); s < fat.size() && entries.size() < fat.size() * 4; s = fat[s])
        for (qsizetype k = 0; k < 4; ++k)
            entries.push_back(file.mid((qsizetype(s) + 1) * 512 + k * 128, 128));
    return entries;
}

// xlrd marks the sectors it reads with the stream's entry index plus six, in
// one byte. Adding a sheet to a workbook of 1,001 streams wrote the directory
// in the order of a walk down the root's tree, which moved the Workbook entry
// from index 1 to 1,000: xlrd refused the result ("unsigned byte integer is
// greater than maximum") though it read the source. Every entry now keeps its
// index and its bytes (but where its stream starts, and the workbook's size),
// a free entry among them stays free, every stream keeps its bytes, and xlrd
// and olefile read the result as they read the source, with the new sheet.
TEST_F(OtherWriters, AddingASheetToAWorkbookOfAThousandStreamsKeepsEveryEntrysIndex)
{
    Fill(*Grid, {{QStringLiteral("kept"), QStringLiteral("1.5")}});
    const QByteArray workbook = SmallWorkbookStream(*Grid, Path(QStringLiteral("plain.xls")));
    // The root, the workbook, then 1,000 streams with shorter names, which
    // the root's tree orders before "Workbook"; a free entry among them.
    constexpr quint32 none = 0xFFFFFFFF, freeAt = 700;
    std::vector<TMadeEntry> e(1003);
    e[0].Name = QStringLiteral("Root Entry");
    e[0].Type = 5;
    e[1].Name = QStringLiteral("Workbook");
    e[1].Data = workbook;
    std::vector<quint32> byName;
    for (quint32 k = 2, n = 0; k < e.size(); ++k) {
        if (k == freeAt) {
            e[k].Type = 0;
            continue;
        }
        e[k].Name = QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0'));
        e[k].Data = Noise(100 + n % 200, n);
        byName.push_back(k);
        ++n;
    }
    byName.push_back(1);
    // A red-black tree of the 1,001 names: the halves below every node differ
    // by one at most, so rows 0 to 8 are full and black, and row 9 red.
    const std::function<quint32(size_t, size_t, int)> subtree = [&](size_t lo, size_t hi, int depth) {
        if (lo >= hi)
            return none;
        const size_t mid = lo + (hi - lo) / 2;
        TMadeEntry &m = e[byName[mid]];
        m.Colour = depth == 9 ? 0 : 1;
        m.Left = subtree(lo, mid, depth + 1);
        m.Right = subtree(mid + 1, hi, depth + 1);
        return byName[mid];
    };
    e[0].Child = subtree(0, byName.size(), 0);
    const QString path = Path(QStringLiteral("streams.xls"));
    const QByteArray source = MakeCompoundFile(e).Bytes;
    WriteBytes(path, source);
    const QList<QStringList> olefile = PythonRows(QString::fromLatin1(kOlefileEntries), {path});
    ASSERT_EQ(olefile.size(), 1003); // the root, 1,001 streams, the faults
    ASSERT_EQ(olefile.back(), QStringList()) << "the made tree is valid";
    const QList<QStringList> kept{{QStringLiteral("kept"), QStringLiteral("1.5")}};
    ASSERT_EQ(PythonRows(QString::fromLatin1(kXlrdSheet), {path, QStringLiteral("Sheet1")}),
              QList<QStringList>{{QStringLiteral("Sheet1")}} + kept);

    Fill(*Grid, {{QStringLiteral("new"), QStringLiteral("2")}});
    Grid->SaveToXLSSheet(path, QStringLiteral("Added"));
    const QStringList sheets{QStringLiteral("Sheet1"), QStringLiteral("Added")};
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdSheet), {path, QStringLiteral("Sheet1")}),
              QList<QStringList>{sheets} + kept);
    EXPECT_EQ(PythonRows(QString::fromLatin1(kXlrdSheet), {path, QStringLiteral("Added")}),
              (QList<QStringList>{sheets, {QStringLiteral("new"), QStringLiteral("2.0")}}));
    EXPECT_EQ(PythonRows(QString::fromLatin1(kOlefileEntries), {path}), olefile);

    const QByteArray result = ReadBytes(path);
    const std::vector<QByteArray> was = DirectoryEntries(source), now = DirectoryEntries(result);
    ASSERT_GE(now.size(), e.size());
    QStringList moved, changed, lost;
    const gridcfb::TCompoundFile file(result);
    for (size_t k = 0; k < now.size(); ++k) {
        if (k >= e.size()) {
            if (now[k][66] != 0)
                moved << QString::number(k); // past the source's entries: free ones only
            continue;
        }
        // Name, type, colour, links, CLSID, state bits and times (116 bytes),
        // then the start, which moves, and the size, which the workbook's
        // and the root's (its mini stream's) may change.
        if (now[k].left(116) != was[k].left(116))
            moved << QString::number(k);
        if (k >= 2 && now[k].mid(120) != was[k].mid(120))
            changed << QString::number(k);
        if (k >= 2 && e[k].Type == 2 && file.ReadStream(e[k].Name) != e[k].Data)
            lost << e[k].Name;
    }
    EXPECT_EQ(moved, QStringList());
    EXPECT_EQ(changed, QStringList());
    EXPECT_EQ(lost, QStringList());
}

// The streams beside the workbook are walked and checked before a byte is
// written: one whose chain loops or breaks off, two that share a sector, or
// a tree that loops or links to an entry the directory does not hold
// refuse adding a sheet, naming the file, which stays as it was. The
// workbook itself still reads: reading does not need those streams.
TEST_F(OtherWriters, DamagedStreamsBesideTheWorkbookRefuseAddingASheetNamingTheFile)
{
    Fill(*Grid, {{QStringLiteral("kept")}});
    const std::vector<TMadeEntry> entries =
        WorkbookWithMacros(SmallWorkbookStream(*Grid, Path(QStringLiteral("plain.xls"))));
    const TMadeFile good = MakeCompoundFile(entries);
    const auto put = [](QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    const auto entry = [&](quint32 k) { return good.Directory + qsizetype(k) * 128; };
    const struct {
        const char *What;
        std::function<void(QByteArray &)> Damage;
        const char *Message;
    } cases[] = {
        {"the module's chain comes back to its first sector",
         [&](QByteArray &b) { put(b, good.Fat + 4 * qsizetype(good.Start[eModule] + 1), good.Start[eModule]); },
         "loops"},
        {"the mini chain of \"dir\" leads out of its table",
         [&](QByteArray &b) { put(b, good.MiniFat + 4 * qsizetype(good.Start[eDir]), 0x00FFFFFF); }, "breaks off"},
        {"PROJECT starts in the mini sectors of \"dir\"",
         [&](QByteArray &b) { put(b, entry(eProject) + 116, good.Start[eDir]); }, "shares sector"},
        {"a sibling link leads back up the tree",
         [&](QByteArray &b) { put(b, entry(eDocSummary) + 72, eProjectCur); }, "loops"},
        {"a storage's child is past the directory",
         [&](QByteArray &b) { put(b, entry(eVba) + 76, 200); }, "does not hold"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray bad = good.Bytes;
        c.Damage(bad);
        const QString path = Path(QStringLiteral("damaged.xls"));
        WriteBytes(path, bad);
        TLoomStringGrid *g = NewEmptyGrid();
        g->LoadFromXLS(path);
        EXPECT_EQ(CellsOf(*g), (QList<QStringList>{{QStringLiteral("kept")}}));
        const QString why = Refusal([&] { Grid->SaveToXLSSheet(path, QStringLiteral("Added")); });
        EXPECT_TRUE(why.contains(QLatin1String(c.Message)) && why.contains(path)) << why.toStdString();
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
