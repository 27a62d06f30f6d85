// A table appended into a document someone else wrote (AppendToDoc): the
// document's own bytes stay as they were around the new paragraph and table,
// and its text reads word for word as before in Python's zipfile and
// ElementTree (and in python-docx, a word processor's reader).
//
// Fixtures (licence beside them, npoi.LICENSE): npoi-52449.docx and
// npoi-WithGIF.docx (NPOI's test data), written by a word processor, whose
// spaces are runs of their own (<w:r><w:t xml:space="preserve"> </w:t></w:r>):
// six in the first, sixty in the second.

#include "grid_files_fixture.h"

#include "controls/grid/files/formats/docx/grid_docx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "controls/grid/files/containers/xml_part_weight.h"
#include "packed_parts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringConverter>
#include <optional>

namespace gridfilestest {
namespace {

const char *const kWNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

QString DocumentFixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/") + QLatin1String(name);
}

// ElementTree: the text of every paragraph in document order (those of table
// cells too), its runs' texts joined as they are; then, in a last row, the
// number of runs whose texts are blanks only.
const char *const kParagraphs = R"(
import json, sys, zipfile, xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
with zipfile.ZipFile(sys.argv[1]) as z:
    root = ET.fromstring(z.read('word/document.xml'))
rows = [[''.join(t.text or '' for t in p.iter(W + 't'))] for p in root.iter(W + 'p')]
blank = 0
for r in root.iter(W + 'r'):
    texts = [t.text or '' for t in r.findall(W + 't')]
    if texts and ''.join(texts) and not ''.join(texts).strip():
        blank += 1
print(json.dumps(rows + [[str(blank)]]))
)";

class DocumentAppend : public GridFiles
{
protected:
    void SetUp() override
    {
        GridFiles::SetUp();
        Fill(*Grid, {{QStringLiteral("t1"), QStringLiteral("t2")}});
        Grid->SetText(QStringLiteral("Caption \u20AC"));
    }

    // A package whose main part is Document.
    void MakeDocx(const QString &path, const QByteArray &document)
    {
        gridzip::TZipPackage p;
        p.SetPart(QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
        p.SetPart(QStringLiteral("_rels/.rels"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        p.SetPart(QStringLiteral("word/document.xml"), document);
        p.Save(path);
    }

    static QByteArray DocumentPart(const QString &path)
    {
        return gridzip::TZipPackage::Load(path).Part(QStringLiteral("word/document.xml"));
    }

    QList<QStringList> Paragraphs(const QString &path) { return PythonRows(QString::fromLatin1(kParagraphs), {path}); }
};

// The document after the append is the one before with two pieces put in:
// one paragraph at `captionAt` (the end of the body's start tag) and a table,
// followed by an empty paragraph, at `tableAt`; not a byte else differs.
void ExpectSpliced(const QByteArray &before, const QByteArray &after, qsizetype captionAt, qsizetype tableAt)
{
    ASSERT_GT(captionAt, 0);
    ASSERT_GE(tableAt, captionAt);
    const qsizetype tail = before.size() - tableAt;
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.left(captionAt), before.left(captionAt));
    EXPECT_EQ(after.right(tail), before.right(tail));
    const QByteArray inserted = after.mid(captionAt, after.size() - captionAt - tail);
    const qsizetype paragraphEnd = inserted.indexOf("</w:p>") + 6;
    EXPECT_TRUE(inserted.startsWith("<w:p>")) << inserted.left(200).toStdString();
    const QByteArray between = before.mid(captionAt, tableAt - captionAt);
    EXPECT_EQ(inserted.mid(paragraphEnd, between.size()), between);
    const QByteArray table = inserted.mid(paragraphEnd + between.size());
    EXPECT_TRUE(table.startsWith("<w:tbl>") && table.endsWith("</w:tbl><w:p/>")) << table.toStdString();
    EXPECT_EQ(table.count("<w:tbl>"), 1);
}

// The blanks between words were lost: the document part was parsed with
// options that drop text of blanks only and written back whole, without the
// declaration's encoding and standalone. The new paragraph and table now go
// into the document's own bytes, whatever its layout, quotes, references or
// encoding; the XML marks {C} and {T} are where they are expected.
TEST_F(DocumentAppend, TheDocumentsOwnBytesStayAroundTheNewTable)
{
    const QByteArray ns = kWNs;
    const QByteArray helloWorld = "<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
                                  "<w:r><w:t>world</w:t></w:r></w:p>";
    const QStringList cap{QStringLiteral("Caption \u20AC")}, hello{QStringLiteral("Hello world")};
    const QList<QStringList> table{{QStringLiteral("t1")}, {QStringLiteral("t2")}, {QString()}};
    const QStringList one{QStringLiteral("1")}; // the run of one blank
    const struct {
        const char *What;
        QByteArray Xml;
        const char *Bookmark;
        std::optional<QStringConverter::Encoding> Encoding; // none: UTF-8
        QByteArray Bom;
        QList<QStringList> Want; // paragraphs, then the runs of blanks
    } cases[] = {
        {"a word processor's declaration and section, the table before the section",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"" + ns +
             "\"><w:body>{C}" + helloWorld +
             "{T}<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>",
         "", std::nullopt, {}, QList<QStringList>{cap, hello} + table + QList<QStringList>{one}},
        {"indented, a comment, single quotes, a reference for the blank, '>' in an attribute, a bookmark",
         "<?xml version='1.0' encoding='utf-8'?>\n<w:document xmlns:w='" + ns +
             "'>\n  <w:body>{C}\n    <!-- kept -->\n    <w:p w:rsidR=\"a>b\"><w:r><w:t xml:space='preserve'>Hello</w:t>"
             "</w:r><w:r><w:t xml:space=\"preserve\">&#32;</w:t></w:r><w:r><w:t>world</w:t></w:r>"
             "<w:bookmarkStart w:id=\"0\" w:name=\"Mark\"/><w:bookmarkEnd w:id=\"0\"/></w:p>{T}\n"
             "    <w:p><w:r><w:t>last</w:t></w:r></w:p>\n    <w:sectPr/>\n  </w:body>\n</w:document>\n",
         "Mark", std::nullopt, {},
         QList<QStringList>{cap, hello} + table + QList<QStringList>{{QStringLiteral("last")}, one}},
        {"no section, the table at the body's end",
         "<w:document xmlns:w=\"" + ns + "\"><w:body>{C}" + helloWorld + "\n{T}</w:body></w:document>", "",
         std::nullopt, {}, QList<QStringList>{cap, hello} + table + QList<QStringList>{one}},
        {"UTF-16 with a byte order mark",
         "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"" + ns +
             "\"><w:body>{C}" + helloWorld + "{T}<w:sectPr/></w:body></w:document>",
         "", QStringConverter::Utf16LE, "\xFF\xFE", QList<QStringList>{cap, hello} + table + QList<QStringList>{one}},
        {"UTF-16BE with a byte order mark, a character past the first plane (a surrogate pair)",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:document xmlns:w=\"" + ns + "\"><w:body>{C}" +
             "<w:p><w:r><w:t>meter \xF0\x9F\x93\x9F</w:t></w:r></w:p>{T}<w:sectPr/></w:body></w:document>",
         "", QStringConverter::Utf16BE, "\xFE\xFF",
         QList<QStringList>{cap, {QString::fromUtf8("meter \xF0\x9F\x93\x9F")}} + table +
             QList<QStringList>{{QStringLiteral("0")}}},
        {"Latin-1: the caption's euro sign as a reference",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w:document xmlns:w=\"" + ns + "\"><w:body>{C}" +
             "<w:p><w:r><w:t>Gr\xC3\xB6\xC3\x9F" "e</w:t></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p>"
             "{T}<w:sectPr/></w:body></w:document>",
         "", QStringConverter::Latin1, {},
         QList<QStringList>{cap, {QStringLiteral("Gr\u00F6\u00DFe ")}} + table + QList<QStringList>{one}},
    };
    const QString path = Path(QStringLiteral("d.docx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray utf8 = c.Xml;
        const qsizetype captionAt = utf8.indexOf("{C}");
        utf8.remove(captionAt, 3);
        const qsizetype tableAt = utf8.indexOf("{T}");
        utf8.remove(tableAt, 3);
        QByteArray part = utf8;
        if (c.Encoding) {
            QStringEncoder encode(*c.Encoding);
            part = c.Bom + QByteArray(encode(QString::fromUtf8(utf8)));
        }
        MakeDocx(path, part);
        Grid->AppendToDoc(path, QString::fromLatin1(c.Bookmark));
        EXPECT_EQ(Paragraphs(path), c.Want);
        QByteArray after = DocumentPart(path);
        if (c.Encoding) {
            ASSERT_TRUE(after.startsWith(c.Bom));
            QStringDecoder decode(*c.Encoding);
            after = QString(decode(after.mid(c.Bom.size()))).toUtf8();
            ASSERT_FALSE(decode.hasError());
        }
        ExpectSpliced(utf8, after, captionAt, tableAt);
        if (c.Encoding == QStringConverter::Latin1) {
            EXPECT_TRUE(after.contains("Caption &#8364;")) << after.toStdString();
        }
    }
}

// A body written as one empty element opens around the new paragraphs.
TEST_F(DocumentAppend, AnEmptyBodyOpensAroundTheTable)
{
    const QString path = Path(QStringLiteral("empty.docx"));
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"" +
                            QByteArray(kWNs) + "\">";
    MakeDocx(path, head + "<w:body />\r\n</w:document>");
    Grid->AppendToDoc(path, QString());
    const QByteArray after = DocumentPart(path);
    EXPECT_TRUE(after.startsWith(head + "<w:body ><w:p>")) << after.toStdString();
    EXPECT_TRUE(after.endsWith("</w:tbl><w:p/></w:body>\r\n</w:document>")) << after.toStdString();
    EXPECT_EQ(Paragraphs(path), (QList<QStringList>{{QStringLiteral("Caption \u20AC")},
                                                   {QStringLiteral("t1")},
                                                   {QStringLiteral("t2")},
                                                   {QString()},
                                                   {QStringLiteral("0")}}));
}

// The word processor's documents keep every paragraph's text word for word
// (their runs of one blank too) and every byte outside the new paragraph and
// table.
TEST_F(DocumentAppend, WordProcessorDocumentsKeepTheirTextWordForWord)
{
    const struct {
        const char *File;
        QString Words;
        int BlankRuns;
    } docs[] = {
        {"npoi-52449.docx", QStringLiteral("Vedr: Ans\u00E6ttelse af \u00ABNavn\u00BB i virksomheden"), 6},
        {"npoi-WithGIF.docx", QStringLiteral("Lorem ipsum dolor sit amet"), 60},
    };
    for (const auto &d : docs) {
        SCOPED_TRACE(d.File);
        const QString path = Path(QLatin1String(d.File));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(DocumentFixture(d.File), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = DocumentPart(path);
        QList<QStringList> paragraphs = Paragraphs(path);
        ASSERT_FALSE(paragraphs.isEmpty());
        ASSERT_EQ(paragraphs.takeLast(), QStringList{QString::number(d.BlankRuns)});
        QStringList text;
        for (const QStringList &p : paragraphs)
            text << p;
        ASSERT_TRUE(text.join(QLatin1Char(' ')).contains(d.Words));

        Grid->AppendToDoc(path, QString());
        const QList<QStringList> want = QList<QStringList>{{QStringLiteral("Caption \u20AC")}} + paragraphs +
                                        QList<QStringList>{{QStringLiteral("t1")},
                                                           {QStringLiteral("t2")},
                                                           {QString()},
                                                           {QString::number(d.BlankRuns)}};
        EXPECT_EQ(Paragraphs(path), want);
        ExpectSpliced(before, DocumentPart(path), before.indexOf("<w:body>") + 8, before.lastIndexOf("<w:sectPr"));
    }
}

// A word processor's reader and ElementTree: the body's children of the part
// named second, by both: a paragraph as its text, a table as its cells'
// texts, anything else by its name. python-docx's reading follows a row "|";
// a third argument leaves it out (it takes parts by their exact names only).
const char *const kBodyOutline = R"(
import json, sys, zipfile, xml.etree.ElementTree as ET
import docx
from docx.table import Table
from docx.text.paragraph import Paragraph
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
def outline(body, paragraph, cells):
    rows = []
    for e in body:
        if not isinstance(e.tag, str):
            continue  # lxml's comments and processing instructions
        tag = e.tag.rsplit('}', 1)[-1]
        if tag == 'p':
            rows.append(['p', paragraph(e)])
        elif tag == 'tbl':
            rows.append(['tbl'] + cells(e))
        else:
            rows.append([tag])
    return rows
def texts(e):
    return ''.join(t.text or '' for t in e.iter(W + 't'))
with zipfile.ZipFile(sys.argv[1]) as z:
    root = ET.fromstring(z.read(sys.argv[2]))
rows = outline(root.find(W + 'body'), texts, lambda t: [texts(c) for c in t.iter(W + 'tc')])
if len(sys.argv) < 4:
    d = docx.Document(sys.argv[1])
    rows += [['|']] + outline(d.element.body, lambda p: Paragraph(p, d).text,
                              lambda t: [c.text for r in Table(t, d).rows for c in r.cells])
print(json.dumps(rows))
)";

// What the two readers of kBodyOutline read in a document whose body holds
// these children: ElementTree's reading, then python-docx's.
QList<QStringList> ReadByBoth(const QList<QStringList> &body)
{
    return body + QList<QStringList>{{QStringLiteral("|")}} + body;
}

// The places the splice must find in a document beside the ones it was
// written for: start tags whose quoted values hold "/>" or the other quote,
// markup inside a comment, a processing instruction or character data of the
// bookmark's paragraph, and a part in an encoding the parser reads as UTF-8,
// whose new characters past ASCII must go in as references. Each document
// reads in a word processor's reader and in ElementTree with the table in the
// body where it belongs, and every byte of it outside the new XML is kept.
TEST_F(DocumentAppend, TheSpliceFindsItsPlacesAmongQuotesCommentsAndEncodings)
{
    Fill(*Grid, {{QStringLiteral("t1"), QStringLiteral("\u00FC \u20AC")}});
    const QByteArray open = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"" +
                            QByteArray(kWNs) + "\">";
    const QByteArray marked = "<w:r><w:t>marked</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"Mark\"/>"
                              "<w:bookmarkEnd w:id=\"0\"/></w:p>";
    const QByteArray after = "<w:p><w:r><w:t>after</w:t></w:r></w:p>";
    const QByteArray close = "<w:sectPr/></w:body></w:document>";
    const QStringList cap{QStringLiteral("p"), QStringLiteral("Caption \u20AC")};
    const QStringList table{QStringLiteral("tbl"), QStringLiteral("t1"), QStringLiteral("\u00FC \u20AC")};
    const QStringList empty{QStringLiteral("p"), QString()}, sect{QStringLiteral("sectPr")};
    const QStringList markedP{QStringLiteral("p"), QStringLiteral("marked")};
    const QStringList afterP{QStringLiteral("p"), QStringLiteral("after")};
    const struct {
        const char *What;
        QByteArray Xml; // {C}: where the caption goes, {T}: the table
        QList<QStringList> Body;
    } cases[] = {
        {"the bookmark's paragraph and a run: single-quoted values holding \"/>\", a double-quoted one holding \"'\"",
         open + "<w:body>{C}<w:p w:rsidR='a/>b' w:rsidP=\"it's/>\"><w:r w:rsidRPr='/>'><w:t>marked</w:t></w:r>"
                "<w:bookmarkStart w:id='0' w:name='Mark'/><w:bookmarkEnd w:id='0'/></w:p>{T}" +
             after + close,
         {cap, markedP, table, empty, afterP, sect}},
        {"the body's start tag: a single-quoted value holding \"/>\"",
         open.left(open.size() - 1) + " xmlns:x=\"urn:x\"><w:body x:note='a/>b'>{C}" +
             "<w:p><w:r><w:t>marked</w:t></w:r></w:p>{T}" + close,
         {cap, markedP, table, empty, sect}},
        {"the bookmark's paragraph: a comment holding \">\" and tags",
         open + "<w:body>{C}<w:p><!-- a > b </w:p><w:p> -->" + marked + "{T}" + after + close,
         {cap, markedP, table, empty, afterP, sect}},
        {"the bookmark's paragraph: a processing instruction and character data holding \">\" and tags",
         open + "<w:body>{C}<w:p><?keep a > </w:p><w:p>?><w:r><w:t><![CDATA[<w:p> > </w:p>]]></w:t></w:r>" + marked +
             "{T}" + after + close,
         {cap, {QStringLiteral("p"), QStringLiteral("<w:p> > </w:p>marked")}, table, empty, afterP, sect}},
        {"windows-1252: the new characters past ASCII as references, the part's own bytes as they were",
         "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"" +
             QByteArray(kWNs) + "\"><w:body>{C}<w:p><w:r><w:t>Gr\xF6\xDF" "e \x80</w:t></w:r>" +
             "<w:bookmarkStart w:id=\"0\" w:name=\"Mark\"/></w:p>{T}" + after + close,
         {cap, {QStringLiteral("p"), QStringLiteral("Gr\u00F6\u00DFe \u20AC")}, table, empty, afterP, sect}},
    };
    const QString path = Path(QStringLiteral("n.docx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray before = c.Xml;
        const qsizetype captionAt = before.indexOf("{C}");
        before.remove(captionAt, 3);
        const qsizetype tableAt = before.indexOf("{T}");
        before.remove(tableAt, 3);
        MakeDocx(path, before);
        Grid->AppendToDoc(path, QStringLiteral("Mark"));
        const QByteArray spliced = DocumentPart(path);
        ExpectSpliced(before, spliced, captionAt, tableAt);
        EXPECT_EQ(PythonRows(QString::fromLatin1(kBodyOutline), {path, QStringLiteral("word/document.xml")}),
                  ReadByBoth(c.Body));
        if (before.contains("windows-1252")) {
            EXPECT_TRUE(spliced.contains("Caption &#8364;") && spliced.contains("&#252; &#8364;"))
                << spliced.toStdString();
        }
    }
}

// A UTF-16 or UTF-32 part holding a surrogate without its partner read, but
// UTF-8 cannot carry that character: it came back as "?", a character of the
// document changed outside the new XML. Such a part is refused as damaged, as
// one whose bytes do not end on a whole character is, and the file is left as
// it was.
TEST_F(DocumentAppend, APartWhoseCharactersDoNotConvertIsRefusedAndTheFileKept)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:document xmlns:w=\"" + QByteArray(kWNs) +
                           "\"><w:body><w:p><w:r><w:t>a{S}b</w:t></w:r></w:p><w:sectPr/></w:body></w:document>";
    // The part in that encoding, with `unit` (that encoding's bytes) for {S}.
    const auto part = [&](QStringConverter::Encoding e, const QByteArray &bom, const QByteArray &unit) {
        const qsizetype at = xml.indexOf("{S}");
        QStringEncoder encode(e);
        return bom + QByteArray(encode(QString::fromLatin1(xml.left(at)))) + unit +
               QByteArray(encode(QString::fromLatin1(xml.mid(at + 3))));
    };
    const struct {
        const char *What;
        QByteArray Part;
    } cases[] = {
        {"UTF-16LE, a high surrogate alone", part(QStringConverter::Utf16LE, "\xFF\xFE", QByteArray("\x3D\xD8", 2))},
        {"UTF-16BE, a low surrogate alone", part(QStringConverter::Utf16BE, "\xFE\xFF", QByteArray("\xDE\x00", 2))},
        {"UTF-16LE, two low surrogates in a row",
         part(QStringConverter::Utf16LE, "\xFF\xFE", QByteArray("\x00\xDC\x01\xDC", 4))},
        {"UTF-16BE, two low surrogates in a row",
         part(QStringConverter::Utf16BE, "\xFE\xFF", QByteArray("\xDE\x00\xDE\x00", 4))},
        {"UTF-16LE without a mark, the pair's halves swapped",
         part(QStringConverter::Utf16LE, {}, QByteArray("\x00\xDE\x3D\xD8", 4))},
        {"UTF-16LE, a high surrogate before a whole pair",
         part(QStringConverter::Utf16LE, "\xFF\xFE", QByteArray("\x3D\xD8\x3D\xD8\x00\xDE", 6))},
        {"UTF-32LE, a surrogate's code", part(QStringConverter::Utf32LE, QByteArray("\xFF\xFE\0\0", 4),
                                               QByteArray("\x00\xD8\x00\x00", 4))},
        {"UTF-16LE, an odd number of bytes",
         part(QStringConverter::Utf16LE, "\xFF\xFE", QByteArray("b\0", 2)) + QByteArray("\n")},
    };
    const QString path = Path(QStringLiteral("s.docx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        MakeDocx(path, c.Part);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        f.close();
        try {
            Grid->AppendToDoc(path, QString());
            ADD_FAILURE() << "appended to " << c.What;
        } catch (const griddocx::EDocxError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("\"%1\": the document part is damaged").arg(path));
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == file) << "the file changed";
    }
}

// A document part of empty paragraphs, a few bytes each, packs a million of
// them into a few kilobytes of package, and its parse took a node of 64
// bytes for each (a package of 100 KB took a gigabyte and ten seconds to
// append to); so did one of a million runs nested in one another. A
// document part is held to a bound in nodes whatever its packing (one
// element name in 64 told apart packs it looser than a bound on the
// packing would refuse): at the bound (lowered here to 20,000 nodes) it
// appends, one paragraph past it, packed tight or stored, it is refused from
// its bytes before it is parsed, and the file is kept. The default bounds
// refuse the million paragraphs as well.
TEST_F(DocumentAppend, APartTooLargeToParseIsRefusedBeforeItIsParsed)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"" + QByteArray(kWNs) +
                            "\"><w:body>";
    const QByteArray tail = "<w:sectPr/></w:body></w:document>";
    const packedparts::TTree base = packedparts::ParsedTree(head + tail, gridxml::TPartEncoding::Detect);
    const qint64 baseNodes = base.Elements + base.Texts + base.Comments + base.Instructions + base.Attributes;
    gridxml::TPartBounds bounds;
    bounds.PartNodes = 20000;
    const QString path = Path(QStringLiteral("paragraphs.docx"));
    const auto append = [&](qsizetype paragraphs, packedparts::TPacking packing) -> QString {
        const QByteArray xml = head + QByteArray("<w:p/>").repeated(paragraphs) + tail;
        std::vector<packedparts::TEntry> entries;
        MakeDocx(path, "<w:document/>");
        const gridzip::TZipPackage made = gridzip::TZipPackage::Load(path);
        for (const QString &name : made.Names())
            entries.push_back({name, name == QLatin1String("word/document.xml") ? xml : made.Part(name), packing});
        WriteBytes(path, packedparts::ZipOf(entries));
        const QByteArray file = ReadBytes(path);
        try {
            Grid->AppendToDoc(path, QString());
        } catch (const griddocx::EDocxError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("too large to append to"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            EXPECT_TRUE(ReadBytes(path) == file) << "the file changed";
            return e.Message();
        }
        EXPECT_EQ(DocumentPart(path).count("<w:tbl>"), 1);
        return {};
    };
    {
        const gridxml::TPartBoundsForTests lowered(bounds);
        const qsizetype atBound = qsizetype(bounds.PartNodes - baseNodes);
        for (const auto packing : {packedparts::TPacking::Deflated, packedparts::TPacking::Stored}) {
            SCOPED_TRACE(packing == packedparts::TPacking::Stored ? "stored" : "deflated");
            EXPECT_EQ(append(atBound, packing), QString());
            const QString why = append(atBound + 1, packing);
            EXPECT_TRUE(why.contains(QStringLiteral("its parse would build %1 nodes").arg(bounds.PartNodes + 1)) &&
                        why.contains(QStringLiteral("more than the 20000 a part may build")))
                << why.toStdString();
        }
    }
    // A million paragraphs packed tight: under the bound in nodes, but
    // their weight is more than 64 MiB and 2,000 times their packed bytes.
    EXPECT_NE(append(qsizetype(gridxml::MaxPartWeight / 64) + 1, packedparts::TPacking::Deflated), QString());
}

// The package relationships and the document part are read on one road: a
// document under its own bound is refused when, with the relationships read
// before it, the road would build more nodes than it may (lowered here).
TEST_F(DocumentAppend, TheRelationshipsAndTheDocumentShareOneBudget)
{
    const QByteArray xml = "<w:document xmlns:w=\"" + QByteArray(kWNs) + "\"><w:body>" +
                           QByteArray("<w:p/>").repeated(6000) + "<w:sectPr/></w:body></w:document>";
    const QString path = Path(QStringLiteral("road.docx"));
    MakeDocx(path, xml);
    const gridzip::TZipPackage made = gridzip::TZipPackage::Load(path);
    std::vector<packedparts::TEntry> entries;
    for (const QString &name : made.Names()) {
        QByteArray bytes = made.Part(name);
        if (name == QLatin1String("_rels/.rels"))
            bytes.insert(bytes.lastIndexOf("</"), QByteArray("<x/>").repeated(6000));
        entries.push_back({name, bytes});
    }
    WriteBytes(path, packedparts::ZipOf(entries));
    const QByteArray file = ReadBytes(path);
    gridxml::TPartBounds bounds;
    bounds.PartNodes = 10000;
    for (const qint64 road : {qint64(20000), qint64(10000)}) {
        SCOPED_TRACE(road);
        bounds.RoadNodes = road;
        const gridxml::TPartBoundsForTests lowered(bounds);
        if (road == 20000) {
            const QString copy = Path(QStringLiteral("copy.docx"));
            WriteBytes(copy, file);
            EXPECT_NO_THROW(Grid->AppendToDoc(copy, QString()));
            continue;
        }
        try {
            Grid->AppendToDoc(path, QString());
            ADD_FAILURE() << "appended";
        } catch (const griddocx::EDocxError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("the document part \"word/document.xml\" is too large")) &&
                        e.Message().contains(QStringLiteral("more than the 10000 one reading or saving of a file may "
                                                            "build")))
                << e.Message().toStdString();
        }
        EXPECT_TRUE(ReadBytes(path) == file) << "the file changed";
    }
}

// A document AppendToDoc itself grew was refused: a one-paragraph document
// with a table of 1,000 x 10 cells appended nine times took the tenth no
// more, for its tags and attributes (the last bound counted them, not what
// they take packed). Ten tables later its main part weighs more than 64 MiB
// but far less than 2,000 times its packed bytes: the tables keep coming,
// and the document reads with all of them. Here the tables, and every bound
// of a part and a road, are a tenth as large (the weight allowed for each
// packed byte as it is): the same document in small.
TEST_F(DocumentAppend, ADocumentGrownByAppendsTakesMoreTables)
{
    gridxml::TPartBounds bounds;
    bounds.PartWeight /= 10;
    bounds.PartWeightAlways /= 10;
    bounds.SmallPartWeight /= 10;
    bounds.PartNodes /= 10;
    bounds.RoadWeight /= 10;
    bounds.RoadNodes /= 10;
    const gridxml::TPartBoundsForTests lowered(bounds);
    constexpr int tableRows = 100;
    const QString path = Path(QStringLiteral("grown.docx"));
    MakeDocx(path, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document xmlns:w=\"" +
                       QByteArray(kWNs) + "\"><w:body><w:p><w:r><w:t>Report</w:t></w:r></w:p><w:sectPr/></w:body>"
                                          "</w:document>");
    QList<QStringList> rows;
    for (int r = 0; r < tableRows; ++r) {
        QStringList row;
        for (int c = 0; c < 10; ++c)
            row << QStringLiteral("r%1c%2").arg(r).arg(c);
        rows << row;
    }
    Fill(*Grid, rows);
    for (int i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        Grid->SetText(QStringLiteral("Table %1").arg(i));
        ASSERT_NO_THROW(Grid->AppendToDoc(path, QString()));
    }
    const gridzip::TZipPackage p = gridzip::TZipPackage::Open(path);
    const gridxml::TPartWeight w =
        gridxml::WeighPart(p, QStringLiteral("word/document.xml"), gridxml::TPartEncoding::Detect, 6);
    EXPECT_GT(w.Weight(), bounds.PartWeight);
    EXPECT_LT(w.Weight(), 1000 * w.Packed);
    const QByteArray part = p.Part(QStringLiteral("word/document.xml"));
    EXPECT_EQ(part.count("<w:tbl>"), 11);
    EXPECT_EQ(part.count("<w:tc>"), 11 * 10 * tableRows);
    const QList<QStringList> read = Paragraphs(path);
    // the own, each caption, cell and closing paragraph; blanks
    EXPECT_EQ(read.size(), 1 + 11 * (1 + 10 * tableRows + 1) + 1);
}

// One run of a document of a few hundred kilobytes held 250 MiB of text and
// took 1.5 GB to append to: the part is held some six times over. Its
// weight counts the six copies: 20 MiB of text packed in 20 KB is refused
// (in a text node, a character data section, in UTF-8 or UTF-16) before it
// is parsed, after a walk of less than the part, and the file is kept; the
// same part stored as it is appends.
TEST_F(DocumentAppend, ARunOfMuchTextPackedTightIsRefused)
{
    const qsizetype size = 20 << 20;
    const QByteArray text(size, 'A');
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:document xmlns:w=\"" + QByteArray(kWNs) +
                            "\"><w:body><w:p><w:r><w:t>";
    const QByteArray tail = "</w:t></w:r></w:p><w:sectPr/></w:body></w:document>";
    const struct {
        const char *What;
        QByteArray Part;
        packedparts::TPacking Packing;
        bool Refused;
    } cases[] = {
        {"text", head + text + tail, packedparts::TPacking::Deflated, true},
        {"character data", head + "<![CDATA[" + text + "]]>" + tail, packedparts::TPacking::Deflated, true},
        {"text in UTF-16", QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
                               QString::fromLatin1(head + text + tail)),
         packedparts::TPacking::Deflated, true},
        {"text, stored", head + text + tail, packedparts::TPacking::Stored, false},
    };
    const QString path = Path(QStringLiteral("run.docx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QByteArray part = c.Part;
        if (!part.startsWith('\xFF'))
            part.replace("encoding=\"UTF-16\"", "encoding=\"UTF-8\"");
        const gridzip::TZipPackage made = [&] {
            MakeDocx(path, "<w:document/>");
            return gridzip::TZipPackage::Load(path);
        }();
        std::vector<packedparts::TEntry> entries;
        for (const QString &name : made.Names())
            entries.push_back({name, name == QLatin1String("word/document.xml") ? part : made.Part(name), c.Packing});
        WriteBytes(path, packedparts::ZipOf(entries));
        const QByteArray file = ReadBytes(path);
        const gridxml::TPartWeightWork before = gridxml::PartWeightWork();
        const qint64 inflated = gridzip::PackageWork().Inflated;
        if (c.Refused) {
            try {
                Grid->AppendToDoc(path, QString());
                ADD_FAILURE() << "appended";
            } catch (const griddocx::EDocxError &e) {
                EXPECT_TRUE(e.Message().startsWith(
                    QStringLiteral("\"%1\": the document part \"word/document.xml\" is too large to append to (its parse "
                                   "would take ")
                        .arg(path)))
                    << e.Message().toStdString();
            }
            EXPECT_LT(gridxml::PartWeightWork().Walked - before.Walked, part.size() / 2);
            EXPECT_LT(gridzip::PackageWork().Inflated - inflated, part.size() / 2) << "the part was inflated whole";
            EXPECT_EQ(ReadBytes(path), file) << "the file changed";
        } else {
            EXPECT_NO_THROW(Grid->AppendToDoc(path, QString()));
            EXPECT_EQ(DocumentPart(path).count("<w:tbl>"), 1);
        }
    }
}

// The package relationships are parsed whole too, to find the main part:
// weighed first as the small part they are (their bound lowered here to
// 256 KiB), and refused so, naming them.
TEST_F(DocumentAppend, ThePackageRelationshipsAreWeighedToo)
{
    gridxml::TPartBounds bounds;
    bounds.SmallPartWeight = 256 << 10;
    const gridxml::TPartBoundsForTests lowered(bounds);
    const QString path = Path(QStringLiteral("rels.docx"));
    MakeDocx(path, "<w:document xmlns:w=\"" + QByteArray(kWNs) + "\"><w:body><w:p/></w:body></w:document>");
    const gridzip::TZipPackage made = gridzip::TZipPackage::Load(path);
    for (const qsizetype elements : {100000, 3000}) {
        SCOPED_TRACE(elements);
        std::vector<packedparts::TEntry> entries;
        for (const QString &name : made.Names()) {
            QByteArray bytes = made.Part(name);
            if (name == QLatin1String("_rels/.rels"))
                bytes.insert(bytes.lastIndexOf("</"), QByteArray("<x/>").repeated(elements));
            entries.push_back({name, bytes});
        }
        WriteBytes(path, packedparts::ZipOf(entries));
        if (elements > 10000) {
            try {
                Grid->AppendToDoc(path, QString());
                ADD_FAILURE() << "appended";
            } catch (const griddocx::EDocxError &e) {
                EXPECT_TRUE(e.Message().startsWith(
                    QStringLiteral("\"%1\": the relationships part \"_rels/.rels\" is too large").arg(path)))
                    << e.Message().toStdString();
            }
        } else {
            EXPECT_NO_THROW(Grid->AppendToDoc(path, QString()));
        }
    }
}

// The package's entry for the main part may differ in case from the name its
// relationship gives: the part is found without regard to case, and the new
// table goes into that entry, not into a second main part beside it (whose
// twin a reader might take instead).
TEST_F(DocumentAppend, TheTableGoesIntoTheEntryTheRelationshipFound)
{
    const QByteArray document = "<w:document xmlns:w=\"" + QByteArray(kWNs) +
                                "\"><w:body><w:p><w:r><w:t>own</w:t></w:r></w:p><w:sectPr/></w:body></w:document>";
    const struct {
        const char *Entry, *Target;
    } cases[] = {
        {"word/Document.xml", "word/document.xml"},
        {"word/document.xml", "/WORD/Document.XML"},
    };
    const QString path = Path(QStringLiteral("c.docx"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Entry);
        const QString entry = QString::fromLatin1(c.Entry);
        gridzip::TZipPackage p;
        p.SetPart(QStringLiteral("_rels/.rels"),
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/officeDocument\" Target=\"" +
                      QByteArray(c.Target) + "\"/></Relationships>");
        p.SetPart(entry, document);
        p.Save(path);
        const QStringList names = p.Names();

        Grid->AppendToDoc(path, QString());
        const gridzip::TZipPackage after = gridzip::TZipPackage::Load(path);
        EXPECT_EQ(after.Names(), names);
        const qsizetype body = document.indexOf("<w:body>") + 8;
        ExpectSpliced(document, after.Part(entry), body, document.indexOf("<w:sectPr/>"));
        EXPECT_EQ(PythonRows(QString::fromLatin1(kBodyOutline), {path, entry, QStringLiteral("ElementTree only")}),
                  (QList<QStringList>{{QStringLiteral("p"), QStringLiteral("Caption \u20AC")},
                                      {QStringLiteral("p"), QStringLiteral("own")},
                                      {QStringLiteral("tbl"), QStringLiteral("t1"), QStringLiteral("t2")},
                                      {QStringLiteral("p"), QString()},
                                      {QStringLiteral("sectPr")}}));
    }
}

} // namespace
} // namespace gridfilestest
