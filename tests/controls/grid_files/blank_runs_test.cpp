// Character data nobody shows cost what it took: 250 MiB of blanks between
// two cells of a row (a package of 257 KB) took 17 s and 800 MB to load, as
// the pull reader held the run whole and decoded it into one text, and
// saving into the sheet held it three times over. The reader now hands text
// on a block at a time, cut where no character, reference or line end is
// split, so what it holds stays a few blocks however long the run; texts
// read as they did, blanks inside a shared string's text kept, and the
// range writer copies every block as it stood. Comments, instructions and
// CDATA sections go by in blocks too; a tag (whose attributes a reader may
// ask for) past its bound refuses the part. The range writer packs the part
// as it writes it, so the save holds what a run packs to, also where the
// run lies in a row it writes (whose new cells go before it).

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/xlsx/grid_xlsx_formula_reads.h"
#include "controls/grid/files/formats/xlsx/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/containers/grid_xml_pull.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "controls/grid/files/containers/packed_part.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

namespace gridfilestest {
namespace {

// Every token of the bytes with texts run together, and the bytes a copier
// keeps (RawBefore and RawToken of every token); "!" and the error for a
// document that does not read.
struct TRead {
    std::vector<QString> Tokens;
    QByteArray Raw;
};

TRead ReadAll(QByteArray bytes, size_t block)
{
    gridxml::SetPullTextBlockForTests(block);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    gridxml::TXmlPull xml(&device);
    TRead r;
    for (;;) {
        const gridxml::TXmlPull::TToken t = xml.Next();
        if (t == gridxml::TXmlPull::Invalid) {
            r.Tokens.push_back(QStringLiteral("!") + xml.ErrorString());
            break;
        }
        r.Raw += QByteArray(xml.RawBefore().data(), qsizetype(xml.RawBefore().size()));
        r.Raw += QByteArray(xml.RawToken().data(), qsizetype(xml.RawToken().size()));
        if (t == gridxml::TXmlPull::EndDocument)
            break;
        if (t == gridxml::TXmlPull::StartElement) {
            r.Tokens.push_back(QLatin1Char('<') + QString::fromUtf8(xml.QualifiedName()));
        } else if (t == gridxml::TXmlPull::EndElement) {
            r.Tokens.push_back(QStringLiteral("/"));
        } else if (!xml.Text().isEmpty()) {
            if (!r.Tokens.empty() && r.Tokens.back().startsWith(u'"'))
                r.Tokens.back() += xml.Text();
            else
                r.Tokens.push_back(QLatin1Char('"') + xml.Text().toString());
        }
    }
    gridxml::SetPullTextBlockForTests(0);
    return r;
}

// Texts cut into blocks of every size from the least up read as whole: no
// character of two to four bytes, reference or CR LF is split where a block
// ends, and a copy of every token's bytes is the document; damage is found
// wherever the blocks fall.
TEST(PullTextBlocks, TextInBlocksReadsAsWholeAndCopiesByteForByte)
{
    const QByteArray docs[] = {
        "<r>" + QByteArray(40, ' ') + "caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 &amp;&lt;&#x1F600;&#233;&#10; a\r\nb\r\r\nc" +
            QByteArray(37, '\t') + "<![CDATA[ x&y ]]>\xE4\xB8\xAD\r</r>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + QByteArray(100, '\n') + "<r a=\"  1  \" b='\t2'>" +
            QByteArray("&#x10FFFF;\r\n\xC3\xA9").repeated(9) + "<s/>" + QByteArray(70, ' ') + "</r>" +
            QByteArray(90, ' '),
        "<r>" + QByteArray("ab&amp;").repeated(20) + "</r>",
        "<r>" + QByteArray(30, ' ') + "&nope;</r>",       // an unknown reference
        "<r>" + QByteArray(30, ' ') + "a & b</r>",         // a bare ampersand
        "<r>" + QByteArray(50, ' ') + "\x01</r>",          // a control character
        "<r>" + QByteArray(50, ' ') + "\xC3\xA9",          // cut short
        QByteArray(60, ' ') + "x<r/>",                      // text outside the root
        // Comments and instructions passed over, however they fall on the
        // blocks: an end straddling two, one that starts where another's
        // end could, layout and comments outside the root.
        QByteArray(30, ' ') + "<!--" + QByteArray(60, '-') + " x" + QByteArray(45, 'y') + "--->" + "<r>a<!---->b<!--" +
            QByteArray(70, 'z') + "-->c<?pi " + QByteArray(50, 'p') + "?" "?>d<?q?></r><!-- tail -->" +
            QByteArray(40, '\n') + "<?end" + QByteArray(33, ' ') + "?>",
        "<r>" + QByteArray("<!--ab-->").repeated(12) + QByteArray("<?p?>").repeated(15) + "x</r>",
        // CDATA sections read in blocks: no character or CR LF cut, "]]" at
        // the end, an "&" that is itself.
        "<r><![CDATA[" + QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n&amp;]\r").repeated(9) + "]]]]>x<![CDATA[]]></r>",
        "<r><![CDATA[" + QByteArray(40, ' ') + "\x01]]></r>", // a control character
        "<r><!--" + QByteArray(50, ' ') + "->",                // no end to a comment
        "<r><?pi" + QByteArray(50, ' ') + "?",                 // to an instruction
        "<r><![CDATA[" + QByteArray(50, ' ') + "]]",           // to a CDATA section
        "<![CDATA[" + QByteArray(50, ' ') + "]]><r/>",         // text outside the root
    };
    for (const QByteArray &doc : docs) {
        SCOPED_TRACE(doc.toStdString());
        const TRead whole = ReadAll(doc, 0);
        const bool valid = !whole.Tokens.back().startsWith(u'!');
        if (valid) {
            EXPECT_EQ(whole.Raw, doc);
        }
        for (size_t block = 16; block <= 48; ++block) {
            SCOPED_TRACE(block);
            const TRead cut = ReadAll(doc, block);
            EXPECT_EQ(cut.Tokens.back().startsWith(u'!'), !valid);
            if (valid) {
                EXPECT_EQ(cut.Tokens, whole.Tokens);
                EXPECT_EQ(cut.Raw, doc);
            }
        }
    }
}

class BlankRuns : public GridFiles
{
protected:
    bool Shows(const QString &text)
    {
        for (const QStringList &row : CellsOf(*Grid))
            if (row.contains(text))
                return true;
        return false;
    }
    static QByteArray SheetOf(const QByteArray &rows)
    {
        return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
               "</sheetData></worksheet>";
    }
    // A workbook of one sheet "S" with these rows and shared strings.
    QString Workbook(const QByteArray &rows, const QByteArray &strings, const QByteArray &before = {})
    {
        gridzip::TZipPackage p;
        p.SetPart(QStringLiteral("[Content_Types].xml"),
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        p.SetPart(QStringLiteral("_rels/.rels"),
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("xl/workbook.xml"),
                  "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        p.SetPart(QStringLiteral("xl/_rels/workbook.xml.rels"),
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("xl/sharedStrings.xml"),
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + strings + "</sst>");
        p.SetPart(QStringLiteral("xl/worksheets/sheet1.xml"), before + SheetOf(rows));
        const QString path = Path(QStringLiteral("blanks.xlsx"));
        p.Save(path);
        return path;
    }
};

// Two megabytes of blanks (or of line ends) before the sheet's root, between
// rows, between two cells of a row, between two shared strings, and between
// a cell's attributes:
// the sheet loads as without them, the reader holding a few blocks of the
// run at a time; saved into, the sheet keeps every blank byte for byte,
// also where they stood in the target's rows, and the reader held no more.
// Blanks inside a shared string's text are its text: kept, in every block.
TEST_F(BlankRuns, RunsOfBlanksAreReadAndCopiedABlockAtATime)
{
    const QByteArray run(2 << 20, ' '), lines = QByteArray("\r\n").repeated(1 << 20);
    const QByteArray inText = QByteArray(300000, ' ') + "x" + QByteArray(70000, '\t');
    const struct {
        const char *What;
        QByteArray Rows, Strings, Kept; // Kept: the run as the saved sheet must hold it
        QString B3;                     // the text B3 shows
        QByteArray Before;              // before the sheet's root
    } cases[] = {
        {"before the root", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si><si><t>b</t></si>",
         run, QStringLiteral("b"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + run},
        {"between rows", "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>" + run +
                             "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", run, QStringLiteral("b"), {}},
        {"line ends between rows", "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>" + lines +
                                       "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", lines, QStringLiteral("b"), {}},
        {"between two cells of a row", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c>" + run +
                                           "<c r=\"C3\" t=\"s\"><v>0</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", run, QStringLiteral("b"), {}},
        {"between two cells of a row the save writes", "<row r=\"2\"><c r=\"D2\" t=\"s\"><v>0</v></c>" + run +
                                                            "<c r=\"E2\" t=\"s\"><v>0</v></c></row>"
                                                            "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", run, QStringLiteral("b"), {}},
        {"between two shared strings", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si>" + run + "<si><t>b</t></si>", QByteArray(), QStringLiteral("b"), {}},
        {"between a cell's attributes", "<row r=\"3\"><c r=\"B3\"" + QByteArray(300000, ' ') + "t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", QByteArray(300000, ' '), QStringLiteral("b"), {}},
        {"inside a shared string's text", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t xml:space=\"preserve\">" + inText + "</t></si>", QByteArray(),
         QString::fromLatin1(inText), {}},
        {"in a comment between two cells of a row the save writes",
         "<row r=\"2\"><c r=\"D2\" t=\"s\"><v>0</v></c><!--" + run + "--><c r=\"E2\" t=\"s\"><v>0</v></c></row>"
         "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", "<!--" + run + "-->", QStringLiteral("b"), {}},
        {"in an instruction between rows", "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row><?pi" + run +
                                               "?><row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", "<?pi" + run + "?>", QStringLiteral("b"), {}},
        {"in a CDATA section between two cells of a row the save writes",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><![CDATA[" + run + "]]><c r=\"E1\" t=\"s\"><v>0</v></c></row>"
         "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", "<![CDATA[" + run + "]]>", QStringLiteral("b"), {}},
        {"in a comment between two shared strings", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><!--" + run + "--><si><t>b</t></si>", QByteArray(), QStringLiteral("b"), {}},
        {"in a comment before the sheet's root", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
         "<si><t>a</t></si><si><t>b</t></si>", "<!--" + run + "-->", QStringLiteral("b"), "<!--" + run + "-->"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = Workbook(c.Rows, c.Strings, c.Before);
        gridxml::ResetPullMostHeld();
        Grid->LoadFromXLSSheet(path, QStringLiteral("S"));
        EXPECT_TRUE(Shows(c.B3));
        EXPECT_LT(gridxml::PullWork().MostHeld, 1 << 20) << "the reader held the run whole";

        Fill(*Grid, {{QStringLiteral("n1"), QStringLiteral("n2")}, {QStringLiteral("m1")}});
        gridxml::ResetPullMostHeld();
        gridxlsx::ResetRangeWriteMostHeld();
        Grid->SaveToXLSSheet(path, QStringLiteral("S"));
        EXPECT_LT(gridxml::PullWork().MostHeld, 1 << 20) << "the reader held the run whole";
        EXPECT_LT(gridxlsx::RangeWriteMostHeld(), 1 << 20) << "the writer held the run whole";
        const QByteArray sheet = gridzip::TZipPackage::Load(path).Part(QStringLiteral("xl/worksheets/sheet1.xml"));
        if (!c.Kept.isEmpty()) {
            EXPECT_TRUE(sheet.contains(c.Kept)) << "the run was not copied as it stood";
        }
        EXPECT_EQ(sheet.size() > (1 << 18), !c.Kept.isEmpty());
        Grid->LoadFromXLSSheet(path, QStringLiteral("S"));
        EXPECT_TRUE(Shows(QStringLiteral("n1")) && Shows(QStringLiteral("m1")) && Shows(c.B3));
    }
}

// A row the save writes keeps its new cells before everything else it
// holds, however much of it went packed before its end was read: the part
// written with a run of 600,000 tabs between the row's cells outside the
// target is the part written with one tab, the run in its place. A run in a
// comment the same: a comment before a cell the save replaces stays, long or
// short.
TEST_F(BlankRuns, ARowTheSaveWritesKeepsItsNewCellsBeforeWhatItHeld)
{
    const QByteArray runs[] = {QByteArray(600000, '\t'), "<!--" + QByteArray(600000, '\t') + "-->"};
    const QByteArray rows[] = {
        "<row r=\"2\" spans=\"2:9\"><c r=\"B2\" s=\"0\"><v>7</v></c><c r=\"D2\" t=\"s\"><v>0</v></c>@RUN@"
        "<c r=\"E2\" t=\"s\"><v>0</v></c><extLst/>@RUN@</row><row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>",
        "<row r=\"1\">@RUN@<c r=\"A1\"><v>1</v></c>@RUN@<c r=\"B1\"><v>2</v></c>@RUN@</row>",
    };
    const auto saved = [&](const QByteArray &rowsWith) {
        const QString path = Workbook(rowsWith, "<si><t>a</t></si><si><t>b</t></si>");
        Fill(*Grid, {{QStringLiteral("n1"), QStringLiteral("n2")}, {QStringLiteral("m1"), QString(), QStringLiteral("m3")}});
        Grid->SaveToXLSSheet(path, QStringLiteral("S"));
        return gridzip::TZipPackage::Load(path).Part(QStringLiteral("xl/worksheets/sheet1.xml"));
    };
    for (const QByteArray &row : rows)
        for (const QByteArray &run : runs) {
            SCOPED_TRACE(row.toStdString());
            const QByteArray small = run.startsWith('<') ? QByteArray("<!--\t-->") : QByteArray("\t");
            QByteArray expected = saved(QByteArray(row).replace("@RUN@", small));
            expected.replace(small, run);
            const QByteArray big = saved(QByteArray(row).replace("@RUN@", run));
            EXPECT_TRUE(big == expected) << "the row was put together in another order";
            EXPECT_TRUE(big.contains("<c r=\"A2\"") || big.contains("<c r=\"A1\""));
        }
}

// A tag is held whole: one whose attribute value, blanks between its
// attributes, name or blanks before its end run past the bound is refused
// with a message that says so, on a load and on a save (the file kept);
// one a byte short of the bound reads. An XML declaration the same.
TEST_F(BlankRuns, ATagPastItsBoundRefusesThePart)
{
    constexpr int bound = 4096;
    struct TBound {
        TBound() { gridxml::SetPullTagBoundForTests(bound); }
        ~TBound() { gridxml::SetPullTagBoundForTests(0); }
    } lowered;
    // Each tag is `bound` + `grow` bytes long.
    const auto cell = [](int grow, const char *where) {
        const std::string w(where);
        const QByteArray head = "<c r=\"B3\" t=\"s\"", tail = "><v>1</v></c>";
        if (w == "value")
            return head + " x=\"" + QByteArray(bound + grow - int(head.size()) - 6, ' ') + "\"" + tail;
        if (w == "between")
            return head + QByteArray(bound + grow - int(head.size()) - 1, ' ') + tail;
        if (w == "end")
            return head + tail.left(tail.size() - 1) + QByteArray(bound + grow - 4, ' ') + ">";
        if (w == "name")
            return "<" + QByteArray(bound + grow - 3, 'q') + "/>" + head + tail;
        return head + tail;
    };
    for (const char *where : {"value", "between", "end", "name", "declaration"}) {
        for (const int grow : {0, 1}) {
            SCOPED_TRACE(std::string(where) + (grow ? " past the bound" : " at the bound"));
            const bool declaration = std::string(where) == "declaration";
            const QByteArray before =
                declaration ? "<?xml version=\"1.0\"" + QByteArray(bound + grow - 21, ' ') + "?>" : QByteArray();
            const QByteArray row = "<row r=\"3\">" + cell(grow, where) + "</row>";
            const QString path = Workbook(row, "<si><t>a</t></si><si><t>b</t></si>", before);
            QString message;
            try {
                Grid->LoadFromXLSSheet(path, QStringLiteral("S"));
            } catch (const Exception &e) {
                message = e.Message();
            }
            if (grow == 0) {
                EXPECT_TRUE(message.isEmpty()) << message.toStdString();
                EXPECT_TRUE(Shows(QStringLiteral("b")));
                continue;
            }
            EXPECT_TRUE(message.contains(QLatin1String("more than 4096 bytes"))) << message.toStdString();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray was = file.readAll();
            file.close();
            Fill(*Grid, {{QStringLiteral("n1")}});
            message.clear();
            try {
                Grid->SaveToXLSSheet(path, QStringLiteral("S"));
            } catch (const Exception &e) {
                message = e.Message();
            }
            EXPECT_TRUE(message.contains(QLatin1String("more than 4096 bytes"))) << message.toStdString();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == was) << "the refused save changed the file";
        }
    }
}

// A cell outside the target is held whole while it is read (its formula
// decides what of it stays), and so is the formula of a cell the save
// replaces: one past the bound refuses the save with a message that says
// so, the file kept; one within it is copied as it stood. A value a load
// reads and a formula the save scans are held to the bound too.
TEST_F(BlankRuns, ACellHeldWholePastItsBoundRefusesTheSave)
{
    constexpr int bound = 4096;
    struct TBound {
        TBound() { gridxlsx::SetHeldCellBoundForTests(bound); }
        ~TBound() { gridxlsx::SetHeldCellBoundForTests(0); }
    } lowered;
    const auto rows = [](int run) {
        const QByteArray blanks(run, ' ');
        return std::vector<QByteArray>{
            "<row r=\"3\"><c r=\"E3\" t=\"inlineStr\"><is>" + blanks + "<t>x</t></is></c></row>",
            "<row r=\"3\"><c r=\"E3\"><f>1+1</f>" + blanks + "<v>2</v></c></row>",
            "<row r=\"3\"><c r=\"E3\">" + blanks + "<v>2</v></c></row>",
            "<row r=\"1\"><c r=\"A1\"><f>1+" + blanks + blanks + "1</f><v>2</v></c></row>",
        };
    };
    for (const int run : {1000, bound}) {
        const std::vector<QByteArray> cases = rows(run);
        for (const QByteArray &row : cases) {
            SCOPED_TRACE(row.left(40).toStdString() + " " + std::to_string(run));
            const QString path = Workbook(row, "<si><t>a</t></si><si><t>b</t></si>");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray was = file.readAll();
            file.close();
            Fill(*Grid, {{QStringLiteral("n1")}});
            QString message;
            try {
                Grid->SaveToXLSSheet(path, QStringLiteral("S"));
            } catch (const Exception &e) {
                message = e.Message();
            }
            if (run < bound) {
                EXPECT_TRUE(message.isEmpty()) << message.toStdString();
                const QByteArray sheet = gridzip::TZipPackage::Load(path).Part(QStringLiteral("xl/worksheets/sheet1.xml"));
                // The run stays with the cell copied, and goes with the one replaced.
                EXPECT_EQ(sheet.contains(QByteArray(run, ' ')), !row.startsWith("<row r=\"1\">"));
                continue;
            }
            EXPECT_TRUE(message.contains(QLatin1String("more than 4096 bytes"))) << message.toStdString();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == was) << "the refused save changed the file";
        }
        // A cell's value is held to half as many characters on a load, and
        // a formula the save scans on another sheet is not held past them:
        // it is taken to read anything.
        const QByteArray blanks(run, ' ');
        const QString path = Workbook("<row r=\"3\"><c r=\"B3\" t=\"str\"><v>" + blanks + "7</v></c></row>", "<si><t>a</t></si>");
        QString message;
        try {
            Grid->LoadFromXLSSheet(path, QStringLiteral("S"));
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_EQ(message.contains(QLatin1String("more than 2048 characters")), run >= bound) << message.toStdString();
        EXPECT_EQ(message.isEmpty(), run < bound) << message.toStdString();
        QByteArray sheet = SheetOf("<row r=\"3\"><c r=\"B3\"><f>1+" + blanks + blanks + "1</f><v>2</v></c></row>");
        QBuffer device(&sheet);
        device.open(QIODevice::ReadOnly);
        gridxlsx::TFormulaReads reads;
        EXPECT_TRUE(gridxlsx::ReadSheetFormulas(device, reads, {}));
        EXPECT_EQ(reads.Any, run >= bound);
    }
}

// A part set packed goes into the package as it was packed and reads back
// as it was written, whatever it holds and however it falls on the blocks:
// nothing, a byte, a block and a byte, bytes that do not pack.
TEST(PackedParts, APartPackedAsWrittenReadsBackAsItWas)
{
    QByteArray noise(300000, Qt::Uninitialized);
    quint32 seed = 7;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    const QByteArray parts[] = {QByteArray(), QByteArray("x"), QByteArray((1 << 16) + 1, ' '), noise,
                                QByteArray("<a>") + QByteArray(3 << 20, '\n') + "</a>"};
    QTemporaryDir dir;
    for (const QByteArray &part : parts) {
        SCOPED_TRACE(part.size());
        for (const qsizetype piece : {qsizetype(1), qsizetype(4093), qsizetype(1) << 20}) {
            if (piece == 1 && part.size() > 70000)
                continue;
            gridzip::TPartPacker packer;
            for (qsizetype at = 0; at < part.size(); at += piece)
                packer.Append(QByteArrayView(part.constData() + at, std::min(piece, part.size() - at)));
            EXPECT_EQ(packer.Size(), part.size());
            gridzip::TPackedPart packed = packer.Finish();
            QByteArray back;
            EXPECT_TRUE(gridzip::UnpackPart(packed, [&back](QByteArrayView b) { back.append(b); }));
            EXPECT_TRUE(back == part);

            gridzip::TZipPackage p;
            p.SetPart(QStringLiteral("a.xml"), QByteArray("<a/>"));
            p.SetPart(QStringLiteral("b.xml"), std::move(packed));
            EXPECT_TRUE(p.Part(QStringLiteral("b.xml")) == part) << "read before it was saved";
            const QString path = dir.filePath(QStringLiteral("packed.zip"));
            p.Save(path);
            const gridzip::TZipPackage read = gridzip::TZipPackage::Load(path);
            EXPECT_TRUE(read.Part(QStringLiteral("b.xml")) == part);
            EXPECT_TRUE(read.Part(QStringLiteral("a.xml")) == "<a/>");
        }
    }
    // Damaged packed bytes say so.
    gridzip::TPartPacker packer;
    packer.Append("some text to pack");
    gridzip::TPackedPart packed = packer.Finish();
    packed.Deflated.chop(2);
    EXPECT_FALSE(gridzip::UnpackPart(packed, [](QByteArrayView) {}));
}

} // namespace
} // namespace gridfilestest
