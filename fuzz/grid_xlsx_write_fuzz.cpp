// The table written as a sheet into an existing workbook (SaveToXLSSheet).
// Byte 0: bits 0-1 pick the sheet name ("Sheet1", "Data", "New", "sheet1");
// bit 7 set: the rest is the workbook as it lies on disk; bit 7 clear: bits
// 4-6 pick the part of a small two-sheet workbook that the rest replaces
// (so that the fuzzer reaches the XML without forging the zip's checksums).
// Bit 3 set gives the sheets comments, drawings, a chart, a table and a
// picture both drawings show (Data names them where a worksheet does), and
// bits 4-6 pick one of those parts instead.
// Sheet1 holds cells outside the range the table is written to (A1:C2):
// beside it, below it, a shared formula whose first cell lies inside, an
// array formula, cells placed by their order, a rich string.
// Invariants (a workbook with a part that cannot be read whole, such as a
// damaged theme, is opened part by part as the program opens it):
//  - writing raises nothing but the program's own errors, and a refused
//    workbook is left on disk byte for byte;
//  - a written workbook opens, keeps the sheets it had, holds the sheet of
//    that name, and that sheet reads back the table's texts;
//  - a sheet written into keeps every cell outside the range as it read (a
//    sheet the reader refused before may stay refused);
//  - every other sheet reads back as it did (the same cells, or refused as
//    before): the written sheet never lands in another sheet's part; in a
//    workbook with formulas, cells whose stored results went read nothing
//    (on the written sheet too), and no cell reads another text;
//  - a part the package held stays while a relationship of the written
//    package names it: what the replaced sheet alone led to may go, never
//    what another part still shows;
//  - a sheet written in place still shows what the old one named through
//    its relationships (the relationship and its part stay).

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "grid_files_common.h"
#include "fuzz_target.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <memory>
#include <pugixml.hpp>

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

// The two-sheet workbook whose part number `which` is replaced by `bytes`;
// with `extra`, the workbook whose sheets show more, and `which` picks one
// of the parts that adds.
QByteArray Wrapped(int which, const QByteArray &bytes, bool extra)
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
             "\"><dimension ref=\"A1:E5\"/><sheetData><row r=\"1\" spans=\"1:5\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
             "<c r=\"B1\" s=\"1\"><f t=\"shared\" ref=\"B1:B4\" si=\"0\">A1&amp;\"x\"</f><v>4.5</v></c><c r=\"E1\" "
             "t=\"str\"><f>B1</f><v>onex</v></c></row><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>in</t></is></c>"
             "<c t=\"s\"><v>1</v></c><c><v>7</v></c></row><row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>3</v>"
             "</c></row><row><c r=\"A4\"><f t=\"array\" ref=\"A4:A5\">1+1</f><v>2</v></c><c r=\"B4\"><f t=\"shared\" "
             "si=\"0\"/><v>4</v></c></row><row r=\"5\"><c r=\"A5\"><v>2</v></c><c r=\"E5\" t=\"inlineStr\"><is><r><t>"
             "ri</t></r><r><t>ch</t></r></is></c></row></sheetData><mergeCells count=\"1\"><mergeCell ref=\"B2:D3\"/>"
             "</mergeCells></worksheet>"},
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
    const QByteArray rel = QByteArray("<Relationship Type=\"") + kRel;
    // Data (sheet2.xml) shows comments, a drawing with a chart and a
    // picture, a table and a link; Sheet1's drawing shows the same picture.
    // The first eight may be replaced.
    TPart extras[] = {
        {"xl/worksheets/_rels/sheet2.xml.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\">" + rel +
             "/comments\" Target=\"../comments1.xml\" Id=\"rId1\"/>" + rel +
             "/vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\" Id=\"rId2\"/>" + rel +
             "/drawing\" Target=\"/xl/drawings/drawing1.xml\" Id=\"rId3\"/>" + rel +
             "/table\" Target=\"../tables/table1.xml\" Id=\"rId4\"/>" + rel +
             "/hyperlink\" Target=\"http://example.invalid/\" TargetMode=\"External\" Id=\"rId5\"/>"
             "</Relationships>"},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\">" + rel +
             "/drawing\" Target=\"../drawings/drawing2.xml\" Id=\"rId1\"/></Relationships>"},
        {"xl/comments1.xml",
         QByteArray(kHead) + "<comments xmlns=\"" + kMain + "\"><authors><author>a</author></authors><commentList>"
                                                              "<comment ref=\"A1\" authorId=\"0\"><text><t>old</t></text>"
                                                              "</comment></commentList></comments>"},
        {"xl/drawings/_rels/drawing1.xml.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\">" + rel +
             "/chart\" Target=\"../charts/chart1.xml\" Id=\"rId1\"/>" + rel +
             "/image\" Target=\"../media/image1.png\" Id=\"rId2\"/></Relationships>"},
        {"xl/drawings/_rels/drawing2.xml.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\">" + rel +
             "/image\" Target=\"/xl/media/image1.png\" Id=\"rId1\"/></Relationships>"},
        {"xl/charts/_rels/chart1.xml.rels",
         QByteArray(kHead) + "<Relationships xmlns=\"" + kPkg + "\">" + rel +
             "/chartUserShapes\" Target=\"../drawings/drawing3.xml\" Id=\"rId1\"/></Relationships>"},
        {"[Content_Types].xml",
         QByteArray(kHead) +
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
             "ContentType=\"application/xml\"/><Default Extension=\"png\" ContentType=\"image/png\"/><Override "
             "PartName=\"/xl/comments1.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/><Override "
             "PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.drawing+xml\"/><Override PartName=\"/xl/charts/chart1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/></Types>"},
        {"xl/drawings/drawing1.xml", QByteArray(kHead) + "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/"
                                                         "drawingml/2006/spreadsheetDrawing\"/>"},
        {"xl/drawings/vmlDrawing1.vml", "<xml/>"},
        {"xl/drawings/drawing2.xml", QByteArray(kHead) + "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/"
                                                         "drawingml/2006/spreadsheetDrawing\"/>"},
        {"xl/drawings/drawing3.xml", QByteArray(kHead) + "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/"
                                                         "drawingml/2006/chart\"/>"},
        {"xl/charts/chart1.xml", QByteArray(kHead) + "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/"
                                                     "drawingml/2006/chart\"/>"},
        {"xl/tables/table1.xml", QByteArray(kHead) + "<table xmlns=\"" + kMain +
                                                     "\" id=\"1\" name=\"T\" displayName=\"T\" ref=\"C3:C4\"/>"},
        {"xl/media/image1.png", "\x89PNG\r\n\x1a\n"},
        // Data names its drawings, table and link where a worksheet does.
        {"xl/worksheets/sheet2.xml",
         QByteArray(kHead) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
             "\"><sheetData><row r=\"3\"><c r=\"C3\" t=\"s\"><v>1</v></c></row></sheetData><hyperlinks>"
             "<hyperlink ref=\"C4\" r:id=\"rId5\"/></hyperlinks><drawing r:id=\"rId3\"/><legacyDrawing r:id=\"rId2\"/>"
             "<tableParts count=\"1\"><tablePart r:id=\"rId4\"/></tableParts></worksheet>"},
    };
    gridzip::TZipPackage p;
    for (int i = 0; i < int(std::size(parts)); ++i)
        p.SetPart(QString::fromLatin1(parts[i].Name), !extra && i == which ? bytes : parts[i].Bytes);
    if (extra)
        for (int i = 0; i < int(std::size(extras)); ++i)
            p.SetPart(QString::fromLatin1(extras[i].Name), i == which ? bytes : extras[i].Bytes);
    static QTemporaryDir wrapDir;
    const QString name = wrapDir.filePath(QStringLiteral("wrap.xlsx"));
    p.Save(name);
    return ReadAll(name);
}

// A relationship target made of plain characters resolved against its
// source part (dot segments removed, ".." at the root staying there), as a
// reader finds the part; empty for any other target, which is not weighed.
QString PlainTarget(const QString &source, const QString &target)
{
    for (const QChar ch : target)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'/' && ch != u'.' && ch != u'_' && ch != u'-')
            return {};
    const QString path = target.startsWith(QLatin1Char('/'))
                             ? target
                             : source.left(source.lastIndexOf(QLatin1Char('/')) + 1) + target;
    QStringList out;
    for (const QString &seg : path.split(QLatin1Char('/'))) {
        if (seg.isEmpty() || seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
        } else
            out << seg;
    }
    return out.join(QLatin1Char('/'));
}

// A part the old package held that a relationship of the written one names
// and the written one lacks; empty when there is none. The calculation
// chain goes on every save, whoever names it.
QString DroppedWhileNamed(const gridzip::TZipPackage &before, const gridzip::TZipPackage &after)
{
    for (const QString &rels : after.Names()) {
        const qsizetype slash = rels.lastIndexOf(QLatin1Char('/'));
        const QString folder = rels.left(slash + 1);
        if (!folder.endsWith(QLatin1String("_rels/")) || !rels.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
            continue;
        const QString source = folder.left(folder.size() - 6) + rels.mid(slash + 1).chopped(5);
        pugi::xml_document doc;
        const QByteArray &bytes = after.Part(rels);
        if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8))
            continue;
        for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
            if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0)
                continue;
            const QString part = PlainTarget(source, QString::fromUtf8(r.attribute("Target").value()));
            if (!part.isEmpty() && !part.endsWith(QLatin1String("calcChain.xml"), Qt::CaseInsensitive) &&
                before.Has(part) && !after.Has(part))
                return rels + QStringLiteral(" -> ") + part;
        }
    }
    return {};
}

// A relationship the written sheet names that led to a part before and
// leads nowhere now (the sheet lost what it showed); empty when there is
// none. Weighed for a part the table was written to, in place.
QString ShownAndLost(const gridzip::TZipPackage &before, const gridzip::TZipPackage &after, const QString &part)
{
    const QString rels = part.left(part.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("_rels/") +
                         part.mid(part.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".rels");
    if (!after.Has(part) || !after.Part(part).contains("a&lt;b&gt;&amp;c") || !before.Has(rels))
        return {};
    const auto targets = [&](const gridzip::TZipPackage &p) {
        std::map<QString, QString> out;
        pugi::xml_document doc;
        const QByteArray bytes = p.Has(rels) ? p.Part(rels) : QByteArray();
        if (doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8))
            for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling())
                if (std::strcmp(r.attribute("TargetMode").value(), "External") != 0)
                    out.emplace(QString::fromUtf8(r.attribute("Id").value()),
                                PlainTarget(part, QString::fromUtf8(r.attribute("Target").value())));
        return out;
    };
    const std::map<QString, QString> had = targets(before), has = targets(after);
    pugi::xml_document sheet;
    const QByteArray &bytes = after.Part(part);
    if (!sheet.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8))
        return QStringLiteral("the written sheet does not parse");
    for (pugi::xml_node n = sheet.document_element().first_child(); n;) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const char *colon = std::strchr(a.name(), ':');
            if (!colon || std::strcmp(colon, ":id") != 0 || std::strncmp(a.name(), "xmlns", 5) == 0)
                continue;
            const auto was = had.find(QString::fromUtf8(a.value()));
            if (was == had.end() || was->second.isEmpty() || !before.Has(was->second))
                continue;
            const auto is = has.find(was->first);
            if (is == has.end() || is->second != was->second || !after.Has(is->second))
                return part + QStringLiteral(" ") + was->first + QStringLiteral(" -> ") + was->second;
        }
        // Depth first, without recursion.
        if (n.first_child())
            n = n.first_child();
        else {
            while (n && !n.next_sibling() && n.parent() != sheet.document_element())
                n = n.parent();
            n = n ? n.next_sibling() : n;
        }
    }
    return {};
}

// A sheet's cells as one text, or "refused" when it cannot be read; with
// `outside`, only the cells outside the range the table is written to
// (A1:C2), in the order of their places.
QString SheetRead(const gridxlsx::TWorkbook &book, int index, bool outside = false)
{
    try {
        const gridxlsx::TSheetCells cells = book.ReadSheet(index);
        QString out = outside ? QString()
                              : QStringLiteral("%1 %2 %3 %4:").arg(cells.Used.FirstRow).arg(cells.Used.FirstCol)
                                    .arg(cells.Used.LastRow).arg(cells.Used.LastCol);
        std::map<std::pair<int, int>, QString> placed;
        for (const gridxlsx::TSheetCell &c : cells.Cells)
            if (!outside)
                out += QStringLiteral("|%1,%2=").arg(c.Row).arg(c.Col) + cells.Text(c).toString();
            else if (c.Row > 2 || c.Col > 3)
                placed[{c.Row, c.Col}] = cells.Text(c).toString();
        for (const auto &[at, text] : placed)
            out += QStringLiteral("|%1,%2=").arg(at.first).arg(at.second) + text;
        return out;
    } catch (const Exception &) {
        return QStringLiteral("refused");
    }
}

// Whether a sheet read after the save (SheetRead) holds every cell it holds
// with the text it had before. With `formulas` (the package holds a formula
// element somewhere), cells may have gone: a formula's stored result goes
// when it may read the cells written. Without, the sheet reads as it did.
bool ReadsAsBefore(const QString &after, const QString &before, bool formulas)
{
    if (after == before)
        return true;
    if (!formulas || after == QLatin1String("refused") || before == QLatin1String("refused"))
        return false;
    QStringList had = before.split(QLatin1Char('|'));
    QStringList has = after.split(QLatin1Char('|'));
    had.removeFirst();
    has.removeFirst();
    const std::set<QString> cells(had.begin(), had.end());
    for (const QString &cell : has)
        if (!cells.count(cell))
            return false;
    return true;
}

// Whether any part of the package holds a formula element (by its bytes:
// "<f>", "<f ", or under a prefix).
bool HoldsFormulas(const gridzip::TZipPackage &p)
{
    for (const QString &name : p.Names()) {
        const QByteArray &bytes = p.Part(name);
        for (const char *tag : {"<f>", "<f ", ":f>", ":f ", "<f/"})
            if (bytes.contains(tag))
                return true;
    }
    return false;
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
    const QByteArray file = (data[0] & 0x80) ? rest : Wrapped((data[0] >> 4) & 7, rest, data[0] & 8);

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
    QString outsideBefore;
    bool formulas = false;
    try {
        formulas = HoldsFormulas(gridzip::TZipPackage::FromBytes(file));
        const gridxlsx::TWorkbook old(gridzip::TZipPackage::FromBytes(file));
        had = old.SheetNames();
        written = old.FindSheet(sheet);
        for (int i = 0; i < had.size(); ++i)
            hadRead << (i == written ? QString() : SheetRead(old, i));
        if (written >= 0)
            outsideBefore = SheetRead(old, written, true);
    } catch (const Exception &) {
        // Not readable whole: a part may be damaged that no reader of the
        // sheets looks at (a theme, a picture). The program opens a package
        // part by part and the writer copies such parts as they came, so
        // that is a workbook all the same, and the written sheet must read
        // back from it. Only a file the program itself cannot open as a
        // workbook may not have been written into.
        const QString before = dir.filePath(QStringLiteral("before.xlsx"));
        WriteInput(before, file);
        try {
            const gridxlsx::TWorkbook old = gridxlsx::TWorkbook::Open(before);
            const gridxlsx::TWorkbook book = gridxlsx::TWorkbook::Open(name);
            for (const QString &s : old.SheetNames())
                if (!book.SheetNames().contains(s))
                    Fail("a sheet of the workbook was lost", s);
            if (book.FindSheet(sheet) < 0)
                Fail("the written sheet is not in the workbook", sheet);
        } catch (const Exception &e) {
            // Written over a file that was no workbook: only a refusal may do that.
            Fail("a file that is no workbook was written into", e.Message());
        }
        return 0;
    }
    try {
        const gridxlsx::TWorkbook book = gridxlsx::TWorkbook::Open(name);
        for (const QString &s : had)
            if (!book.SheetNames().contains(s))
                Fail("a sheet of the workbook was lost", s);
        for (int i = 0; i < had.size(); ++i)
            if (i != written &&
                (book.SheetNames().value(i) != had[i] || !ReadsAsBefore(SheetRead(book, i), hadRead[i], formulas)))
                Fail("another sheet of the workbook changed", had[i]);
        const int index = book.FindSheet(sheet);
        if (index < 0)
            Fail("the written sheet is not in the workbook", sheet);
        if (written >= 0 && outsideBefore != QLatin1String("refused") &&
            !ReadsAsBefore(SheetRead(book, index, true), outsideBefore, formulas))
            Fail("a cell outside the written range changed", outsideBefore + QStringLiteral(" / ") +
                                                                 SheetRead(book, index, true));
        // A sheet the reader refused keeps what it refused outside the
        // written range (a shared string the workbook lacks): still refused.
        if (written >= 0 && outsideBefore == QLatin1String("refused") && SheetRead(book, index) == QLatin1String("refused"))
            return 0;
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
        const QString dropped =
            DroppedWhileNamed(gridzip::TZipPackage::FromBytes(file), gridzip::TZipPackage::Load(name));
        if (!dropped.isEmpty())
            Fail("a part a relationship still names was dropped", dropped);
        for (const char *part : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}) {
            const QString lost = ShownAndLost(gridzip::TZipPackage::FromBytes(file), gridzip::TZipPackage::Load(name),
                                              QString::fromLatin1(part));
            if (!lost.isEmpty())
                Fail("the written sheet names what it no longer shows", lost);
        }
    } catch (const Exception &e) {
        Fail("a written workbook does not read back", e.Message());
    }
    return 0;
}

} // namespace grid_xlsx_write_fuzz
