// The table written as a sheet into an existing workbook (SaveToXLSSheet).
// Byte 0: bits 0-1 pick the sheet name ("Sheet1", "Data", "New", "sheet1");
// bit 7 set: the rest is the workbook as it lies on disk; bit 7 clear: bits
// 4-6 pick the part of a small two-sheet workbook that the rest replaces
// (so that the fuzzer reaches the XML without forging the zip's checksums).
// Invariants:
//  - writing raises nothing but the program's own errors, and a refused
//    workbook is left on disk byte for byte;
//  - a written workbook opens, keeps the sheets it had, holds the sheet of
//    that name, and that sheet reads back the table's texts;
//  - every other sheet reads back as it did (the same cells, or refused as
//    before): the written sheet never lands in another sheet's part.

#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_zip.h"
#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace grid_xlsx_write_fuzz {

using namespace gridfuzz;

namespace {

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        Fail("cannot read back", name);
    return f.readAll();
}

const char *const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char *const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const kPkg = "http://schemas.openxmlformats.org/package/2006/relationships";

// The two-sheet workbook whose part number `which` is replaced by `bytes`.
QByteArray Wrapped(int which, const QByteArray &bytes)
{
    struct TPart {
        const char *Name;
        QByteArray Bytes;
    };
    TPart parts[] = {
        {"xl/workbook.xml",
         QByteArray(kHead) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
             "\"><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
             "r:id=\"rId1\"/><sheet name=\"Data\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRel +
             "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + kRel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId4\" Type=\"" + kRel +
             "/calcChain\" Target=\"calcChain.xml\"/></Relationships>"},
        {"[Content_Types].xml",
         QByteArray(kHead) +
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/><Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>"},
        {"xl/worksheets/sheet1.xml",
         QByteArray(kHead) + "<worksheet xmlns=\"" + kMain +
             "\"><dimension ref=\"A1:B2\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>4.5</v>"
             "</c></row><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>in</t></is></c></row></sheetData></worksheet>"},
        {"xl/sharedStrings.xml",
         QByteArray(kHead) + "<sst xmlns=\"" + kMain + "\" count=\"2\" uniqueCount=\"2\"><si><t>one</t></si><si><r><t>tw</t>"
                                                        "</r><r><t>o</t></r></si></sst>"},
        {"_rels/.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/worksheets/sheet2.xml",
         QByteArray(kHead) + "<worksheet xmlns=\"" + kMain +
             "\"><sheetData><row r=\"3\"><c r=\"C3\" t=\"s\"><v>1</v></c></row></sheetData></worksheet>"},
        {"xl/calcChain.xml", QByteArray(kHead) + "<calcChain xmlns=\"" + kMain + "\"><c r=\"B1\" i=\"1\"/></calcChain>"},
    };
    gridzip::TZipPackage p;
    for (int i = 0; i < int(std::size(parts)); ++i)
        p.SetPart(QString::fromLatin1(parts[i].Name), i == which ? bytes : parts[i].Bytes);
    static QTemporaryDir wrapDir;
    const QString name = wrapDir.filePath(QStringLiteral("wrap.xlsx"));
    p.Save(name);
    return ReadAll(name);
}

// A sheet's cells as one text, or "refused" when it cannot be read.
QString SheetRead(const gridxlsx::TWorkbook &book, int index)
{
    try {
        const gridxlsx::TSheetCells cells = book.ReadSheet(index);
        QString out = QStringLiteral("%1 %2 %3 %4:").arg(cells.Used.FirstRow).arg(cells.Used.FirstCol)
                          .arg(cells.Used.LastRow).arg(cells.Used.LastCol);
        for (const gridxlsx::TSheetCell &c : cells.Cells)
            out += QStringLiteral("|%1,%2=").arg(c.Row).arg(c.Col) + cells.Text(c).toString();
        return out;
    } catch (const Exception &) {
        return QStringLiteral("refused");
    }
}

} // namespace

extern "C" int LW_FUZZ_INIT(grid_xlsx_write)(int *, char ***)
{
    EnsureApplication();
    return 0;
}

extern "C" int LW_FUZZ_TEST(grid_xlsx_write)(const uint8_t *data, size_t size)
{
    EnsureApplication();
    if (size < 1 || size > 1 << 20)
        return 0;
    static const char *const kNames[] = {"Sheet1", "Data", "New", "sheet1"};
    const QString sheet = QString::fromLatin1(kNames[data[0] & 3]);
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QByteArray file = (data[0] & 0x80) ? rest : Wrapped((data[0] >> 4) & 7, rest);

    static QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("book.xlsx"));
    WriteInput(name, file);
    std::unique_ptr<TLoomStringGrid> g(new TLoomStringGrid(nullptr));
    g->SetColCount(3);
    g->SetRowCount(2);
    g->SetCells(0, 0, QStringLiteral("a<b>&c"));
    g->SetCells(1, 0, QStringLiteral("12"));
    g->SetCells(2, 1, QStringLiteral("x\ty"));
    try {
        g->SaveToXLSSheet(name, sheet);
    } catch (const Exception &) {
        if (ReadAll(name) != file)
            Fail("a refused workbook was changed on disk");
        return 0;
    } catch (...) {
        Fail("writing raised a foreign exception");
    }

    QStringList had, hadRead;
    int written = -1;
    try {
        const gridxlsx::TWorkbook old(gridzip::TZipPackage::FromBytes(file));
        had = old.SheetNames();
        written = old.FindSheet(sheet);
        for (int i = 0; i < had.size(); ++i)
            hadRead << (i == written ? QString() : SheetRead(old, i));
    } catch (const Exception &) {
        // Written over a file that was no workbook: only a refusal may do that.
        Fail("a file that is no workbook was written into");
    }
    try {
        const gridxlsx::TWorkbook book = gridxlsx::TWorkbook::Open(name);
        for (const QString &s : had)
            if (!book.SheetNames().contains(s))
                Fail("a sheet of the workbook was lost", s);
        for (int i = 0; i < had.size(); ++i)
            if (i != written && (book.SheetNames().value(i) != had[i] || SheetRead(book, i) != hadRead[i]))
                Fail("another sheet of the workbook changed", had[i]);
        const int index = book.FindSheet(sheet);
        if (index < 0)
            Fail("the written sheet is not in the workbook", sheet);
        const gridxlsx::TSheetCells cells = book.ReadSheet(index);
        QString a1, b1, c2;
        for (const gridxlsx::TSheetCell &c : cells.Cells) {
            if (c.Row == 1 && c.Col == 1)
                a1 = cells.Text(c).toString();
            else if (c.Row == 1 && c.Col == 2)
                b1 = cells.Text(c).toString();
            else if (c.Row == 2 && c.Col == 3)
                c2 = cells.Text(c).toString();
        }
        if (a1 != g->Cells(0, 0) || b1 != QStringLiteral("12") || c2 != g->Cells(2, 1))
            Fail("the written sheet does not read back", a1 + QLatin1Char('|') + b1 + QLatin1Char('|') + c2);
    } catch (const Exception &e) {
        Fail("a written workbook does not read back", e.Message());
    }
    return 0;
}

} // namespace grid_xlsx_write_fuzz
