// A table appended into a document someone else wrote (AppendToDoc): the
// document's own bytes stay as they were around the new paragraph and table,
// and its text reads word for word as before in Python's zipfile and
// ElementTree.
//
// Fixtures (licence beside them, npoi.LICENSE): npoi-52449.docx and
// npoi-WithGIF.docx (NPOI's test data), written by a word processor, whose
// spaces are runs of their own (<w:r><w:t xml:space="preserve"> </w:t></w:r>):
// six in the first, sixty in the second.

#include "grid_files_fixture.h"

#include "controls/grid/files/grid_zip.h"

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

} // namespace
} // namespace gridfilestest
