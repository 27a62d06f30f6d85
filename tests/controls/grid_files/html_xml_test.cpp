// The HTML table (exact markup, and what Python's html.parser reads from
// it) and the XML list (exact lines, strict parsing, reading it back).

#include "grid_files_fixture.h"

#include <QDebug>

using namespace gridfilestest;

namespace {

using HtmlXml = GridFiles;

// Header "A", "B"; body "1" right-aligned and "x&y".
void HeaderGrid(TLoomStringGrid &g)
{
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    g.SetCells(0, 0, QStringLiteral("A"));
    g.SetCells(1, 0, QStringLiteral("B"));
    g.SetCells(0, 1, QStringLiteral("1"));
    g.SetCells(1, 1, QStringLiteral("x&y"));
    // The alignment alone sets this cell apart from its neighbour, which is why the body row needs
    // two style classes.
    g.SetAlignments(0, 1, taRightJustify);
}

// Takes the file and its encoding as arguments and prints the rows as JSON. Text counts only while
// a td is open, so the style block and the line breaks between tags are dropped. Python's open
// turns CR LF into LF, so a line feed right after a br is removed, or one break would count twice.
// A cell holding just a non-breaking space is an empty cell; elsewhere such a space becomes a
// blank.
const QString PyHtmlCells = QStringLiteral(R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        elif tag == 'td': self.cell = ''
        elif tag == 'br' and self.cell is not None: self.cell += '\r\n'
    def handle_endtag(self, tag):
        if tag == 'td':
            self.rows[-1].append(self.cell.replace('\xa0', ' ') if self.cell != '\xa0' else '')
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None:
            if self.cell.endswith('\r\n') and data.startswith('\n'): data = data[1:]
            self.cell += data
p = P()
p.feed(open(sys.argv[1], encoding=sys.argv[2]).read())
print(json.dumps(p.rows))
)");

TEST_F(HtmlXml, HtmlTableGolden)
{
    HeaderGrid(*Grid);
    Grid->SetWordWrap(false);
    // Classes are numbered in the order their looks first appear: both header cells share c0, the
    // right-aligned "1" gets c1 and "x&y" gets c2. The ampersand stays bare because special
    // characters are not converted yet.
    const QString expected = QStringLiteral(
        "<style>\r\n"
        ".c0 {background-color: #D4D0C8;color: #000000;font-size:8pt;font-weight: bold;font-family: Tahoma;vertical-align: top}\r\n"
        ".c1 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;text-align: right;vertical-align: top}\r\n"
        ".c2 {background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top}\r\n"
        "</style>\r\n"
        "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\"  WIDTH=\"100%\">\r\n"
        "<TR><TD class=\"c0\" nowrap>A</td><TD class=\"c0\" nowrap>B</td></TR>\r\n"
        "<TR><TD class=\"c1\">1</td><TD class=\"c2\" nowrap>x&y</td></TR>\r\n"
        "</TABLE>\r\n");
    EXPECT_EQ(Grid->SaveToHTMLString(QString()), expected);

    // These settings add to the same grid, so the second export differs from the first by them
    // alone. XHTML puts a prologue in front and a closing HTML tag behind; the summary goes
    // between CELLPADDING and WIDTH.
    Grid->HTMLSettings()->SetConvertSpecialChars(true);
    Grid->HTMLSettings()->SetXHTML(true);
    Grid->HTMLSettings()->SetSummary(QStringLiteral("sum"));
    const QString x = Grid->SaveToHTMLString(QString());
    EXPECT_TRUE(x.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE html PUBLIC "
                                            "\"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n")));
    EXPECT_TRUE(x.contains(QStringLiteral(">x&amp;y</td>")));
    EXPECT_TRUE(x.contains(QStringLiteral("CELLPADDING=\"0\" SUMMARY=\"sum\"  WIDTH=\"100%\">")));
    EXPECT_TRUE(x.endsWith(QStringLiteral("</TABLE>\r\n</HTML>\r\n")));
}

TEST_F(HtmlXml, ManyLooksGiveALongStyleBlockBeforeTheWholeTable)
{
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetColCount(2);
    Grid->SetRowCount(400);
    for (int r = 0; r < 400; ++r) {
        Grid->SetCells(0, r, QStringLiteral("cell %1").arg(r));
        // Gives 400 different colours: rows 0 to 199 are greys, rows 200 to 399 the same greys
        // with the lowest byte one higher. Row 1 is 0x010101 and row 201 is 0x010102. The lowest
        // byte reaches 200 at most, so it never carries into the next one.
        Grid->SetFontColors(0, r, TColor(0x010101 * (r % 200) + (r / 200)));
    }
    const QString html = Grid->SaveToHTMLString(QString());
    ASSERT_TRUE(html.startsWith(QStringLiteral("<style>\r\n.c0 {")));
    EXPECT_TRUE(html.contains(QStringLiteral("}\r\n</style>\r\n<TABLE BORDER=")));
    // One class per colour; the empty cells share the first (black) one.
    EXPECT_EQ(html.count(QStringLiteral("\r\n.c")), 400);
    // The first and last row of each half of the colours, each to be found exactly once.
    for (int r : {0, 199, 200, 399})
        EXPECT_EQ(html.count(QStringLiteral(">cell %1</td>").arg(r)), 1) << r;
    EXPECT_EQ(html.count(QStringLiteral("<TR>")), 400);
    EXPECT_TRUE(html.endsWith(QStringLiteral("</td></TR>\r\n</TABLE>\r\n")));
}

// Rows far longer than the first (the room for the text is judged anew as
// it runs out), to tens of megabytes: every row's line is whole and in place.
TEST_F(HtmlXml, RowsGrowingLongerComeOutWhole)
{
    constexpr int Rows = 1500;
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetWordWrap(false);
    Grid->SetColCount(1);
    Grid->SetRowCount(Rows);
    // Row r holds 12 * r letters, so the last row has 17,988 and all rows together about 13.5
    // million, or 27 MB in UTF-16. The letter changes from row to row, so a line that is shifted
    // or overwritten by its neighbour does not match.
    const auto text = [](int r) { return r == 0 ? QStringLiteral("a") : QString(r * 12, QChar(u'a' + r % 26)); };
    for (int r = 0; r < Rows; ++r)
        Grid->SetCells(0, r, text(r));
    const QString html = Grid->SaveToHTMLString(QString());
    // The style block has line breaks of its own, so the split starts at the first row; line r is
    // then grid row r.
    const qsizetype from = html.indexOf(QStringLiteral("<TR>"));
    ASSERT_GE(from, 0);
    const QStringList lines = html.mid(from).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), Rows + 2); // the rows, "</TABLE>" and the empty rest
    int wrong = 0;
    // Mismatches are counted, so a failure reports one number and not thousands of characters for
    // each wrong row.
    for (int r = 0; r < Rows; ++r)
        wrong += lines[r] != QStringLiteral("<TR><TD class=\"c0\" nowrap>") + text(r) + QStringLiteral("</td></TR>");
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(lines[Rows], QStringLiteral("</TABLE>"));
}

TEST_F(HtmlXml, MergedCellsAndLinks)
{
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetCells(0, 0, QStringLiteral("merged"));
    // Column, row, columns spanned, rows spanned. The six merged cells come out as one TD, and
    // with the three cells left in column 2 that makes the four counted below.
    Grid->MergeCells(0, 0, 2, 3);
    Grid->SetCells(2, 0, QStringLiteral("http://example.org/a/b"));
    // A cell that already holds markup goes out as it is, with no link put around its address.
    Grid->SetCells(2, 1, QStringLiteral("<b>http://x.org</b>"));
    Grid->SetCells(2, 2, QStringLiteral("mailto:me@example.org"));
    Grid->SetURLShow(true);
    const QString html = Grid->SaveToHTMLString(QString());
    EXPECT_EQ(html.count(QStringLiteral("COLSPAN=\"2\" ROWSPAN=\"3\"")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<TD ")), 4);
    EXPECT_TRUE(html.contains(QStringLiteral(">merged</td>")));
    // The link keeps the full address as its target and shows it without the scheme; for the mail
    // address "mailto:" is dropped in the same way.
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=http://example.org/a/b>example.org/a/b</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">me@example.org</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral("><b>http://x.org</b></td>")));
    // A long address shows its first 255 characters after the scheme; one of
    // 255 shows whole.
    Grid->SetCells(2, 0, QStringLiteral("http://") + QString(255, u'a') + QStringLiteral("bc"));
    // Exactly at the limit of 255, where nothing may be cut; the cell above is two characters over
    // it and loses its "bc".
    Grid->SetCells(2, 1, QStringLiteral("http://") + QString(255, u'd'));
    const QString long_html = Grid->SaveToHTMLString(QString());
    EXPECT_TRUE(long_html.contains(QLatin1Char('>') + QString(255, u'a') + QStringLiteral("</a>")));
    EXPECT_TRUE(long_html.contains(QLatin1Char('>') + QString(255, u'd') + QStringLiteral("</a>")));
}

TEST_F(HtmlXml, PythonsParserReadsTheSameCells)
{
    const QList<QStringList> rows{{"a b", "é€日本", ""}, {"two\r\nlines", "x < y & z", "1"}};
    Fill(*Grid, rows);
    Grid->HTMLSettings()->SetConvertSpecialChars(true);
    // The order matters: the last pass writes the 7-bit file, and the byte checks after the loop
    // read that one.
    for (bool unicode : {true, false}) {
        Grid->SaveToHTML(Path("t.html"), false, unicode);
        EXPECT_EQ(PythonRows(PyHtmlCells, {Path("t.html"), unicode ? "utf-16" : "ascii"}), rows) << unicode;
    }
    const QByteArray ascii = ReadBytes(Path("t.html"));
    // None of the cells holds a question mark, so one in the file would stand for a character that
    // was lost. The two Japanese characters are U+65E5 and U+672C, 26085 and 26412 in decimal.
    EXPECT_FALSE(ascii.contains('?'));
    EXPECT_TRUE(ascii.contains("&#26085;&#26412;"));
}

// The 7-bit file names each character by one numeric reference to its code
// point, as Python's parser reads it back: a character beyond the BMP is one
// reference (two to its surrogates read back as two replacement
// characters); a lone surrogate, no character, reads as the one replacement
// character.
TEST_F(HtmlXml, SevenBitReferencesNameWholeCharacters)
{
    // Cell goes into the grid, Written is the cell's whole content in the file, and Back is what
    // Python makes of it. For example, the surrogates D83D DE00 combine to 0x1F600, written as
    // 128512.
    struct TCase
    {
        const char *Name;
        QString Cell, Back;
        QByteArray Written;
    } const cases[] = {
        {"beyond the BMP", QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600"), "&#128512;"},
        {"beyond the BMP between others", QStringLiteral("a\U0001D517b\U00020BB7"),
         QStringLiteral("a\U0001D517b\U00020BB7"), "a&#120087;b&#134071;"},
        {"BMP", QStringLiteral("\u00E9\uFFFD"), QStringLiteral("\u00E9\uFFFD"), "&#233;&#65533;"},
        {"lone high surrogate", QString(QChar(0xD83D)) + u'x', QStringLiteral("\uFFFDx"), "&#65533;x"},
        {"lone low surrogate at the end", QStringLiteral("x") + QChar(0xDE00), QStringLiteral("x\uFFFD"),
         "x&#65533;"},
    };
    QList<QStringList> rows, back;
    // One row for each case, so both lists stay in the order of the cases.
    for (const TCase &c : cases) {
        rows << QStringList{c.Cell};
        back << QStringList{c.Back};
    }
    Fill(*Grid, rows);
    Grid->SaveToHTML(Path("refs.html"), false, false);
    const QByteArray bytes = ReadBytes(Path("refs.html"));
    for (const TCase &c : cases)
        EXPECT_TRUE(bytes.contains(">" + c.Written + "<")) << c.Name;
    // The high surrogates of the pairs used here are 55357, 55349 and 55362, so a pair written as
    // two references would show up as "&#55".
    EXPECT_FALSE(bytes.contains("&#55")) << "no reference to a surrogate";
    // The cast is needed where char is signed: a byte above 127 would be negative there and pass
    // the comparison.
    for (char byte : bytes)
        ASSERT_LT(uchar(byte), 128);
    EXPECT_EQ(PythonRows(PyHtmlCells, {Path("refs.html"), "ascii"}), back);
}

TEST_F(HtmlXml, HtmlFileParts)
{
    Fill(*Grid, {{"cell"}});
    WriteBytes(Path("head.txt"), "<HTML><BODY>\r\n");
    WriteBytes(Path("foot.txt"), "</BODY></HTML>\r\n");
    Grid->HTMLSettings()->SetHeaderFile(Path("head.txt"));
    Grid->HTMLSettings()->SetFooterFile(Path("foot.txt"));
    Grid->SaveToHTML(Path("p.html"), false, false);
    const QByteArray once = ReadBytes(Path("p.html"));
    EXPECT_TRUE(once.startsWith("<HTML><BODY>\r\n<style>"));
    EXPECT_TRUE(once.endsWith("</TABLE>\r\n</BODY></HTML>\r\n"));
    // An append writes the header and footer files again too, so the result is the first export
    // twice over.
    Grid->AppendToHTML(Path("p.html"), false, false);
    EXPECT_EQ(ReadBytes(Path("p.html")), once + once);
    Grid->HTMLSettings()->SetHeaderFile(Path("missing.txt"));
    // The target is a name not used before, so its absence shows that the missing header is
    // noticed before the output file is created.
    EXPECT_THROW(Grid->SaveToHTML(Path("q.html"), false, false), EFileError);
    EXPECT_FALSE(QFile::exists(Path("q.html")));
}

// Takes the file and the record's tag name. Malformed XML makes minidom raise, which ends Python
// with an error code that PythonRows reports. Child elements become cells by position, whatever
// their names; the white space between them is skipped.
const QString PyStrictXml = QStringLiteral(R"(
import json, sys
import xml.dom.minidom as m
d = m.parse(sys.argv[1])
rows = []
for rec in d.documentElement.getElementsByTagName(sys.argv[2]):
    rows.append([f.firstChild.data if f.firstChild else '' for f in rec.childNodes if f.nodeType == f.ELEMENT_NODE])
print(json.dumps(rows))
)");

TEST_F(HtmlXml, XmlLinesAndReadingBack)
{
    Fill(*Grid, {{"a&b", ""}, {"<t>\"q\"", "é"}});
    // With no list of names the fields are called FIELD and the column number. An empty cell is
    // written as two quotes, and an ampersand as "$amp;", which a general XML parser hands back
    // unchanged.
    Grid->SaveToXML(Path("l.xml"), QStringLiteral("LIST"), QStringLiteral("REC"), nullptr, true);
    EXPECT_EQ(ReadBytes(Path("l.xml")).toStdString(), std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                                                   "<LIST>\r\n"
                                                   "<REC>\r\n"
                                                   "<FIELD0>a$amp;b</FIELD0>\r\n"
                                                   "<FIELD1>&quot;&quot;</FIELD1>\r\n"
                                                   "</REC>\r\n"
                                                   "<REC>\r\n"
                                                   "<FIELD0>&lt;t&gt;&quot;q&quot;</FIELD0>\r\n"
                                                   "<FIELD1>\xE9</FIELD1>\r\n"
                                                   "</REC>\r\n"
                                                   "</LIST>\r\n"));
    // A strict parser reads it.
    EXPECT_EQ(PythonRows(PyStrictXml, {Path("l.xml"), "REC"}),
              (QList<QStringList>{{"a$amp;b", "\"\""}, {"<t>\"q\"", "é"}}));

    TLoomStringGrid *t = NewEmptyGrid();
    // The grid's own reader undoes both forms: "$amp;" becomes an ampersand again and the two
    // quotes an empty cell.
    t->LoadFromXML(Path("l.xml"));
    EXPECT_EQ(CellsOf(*t), (QList<QStringList>{{"a&b", ""}, {"<t>\"q\"", "é"}}));

    // Without ExportEmptyCells the empty cell is left out.
    Grid->SaveToXML(Path("n.xml"), QStringLiteral("LIST"), QStringLiteral("REC"), nullptr, false);
    // Only the second record has a text in column 1.
    EXPECT_EQ(ReadBytes(Path("n.xml")).count("<FIELD1>"), 1);
}

TEST_F(HtmlXml, XmlKeepsWhatLatin1CannotHold)
{
    Fill(*Grid, {{"€ and 日本", "two\r\nlines"}});
    TStringList names;
    names.Add(QStringLiteral("Name"));
    names.Add(QStringLiteral("Note"));
    Grid->SaveToXML(Path("w.xml"), QStringLiteral("L"), QStringLiteral("R"), &names, true);
    // XML parsers turn a plain CR LF into LF, so the break comes back whole only if its carriage
    // return is written as a character reference.
    EXPECT_EQ(PythonRows(PyStrictXml, {Path("w.xml"), "R"}), (QList<QStringList>{{"€ and 日本", "two\r\nlines"}}));
    TLoomStringGrid *t = NewEmptyGrid();
    t->LoadFromXML(Path("w.xml"));
    EXPECT_EQ(t->Cells(0, 0), QStringLiteral("€ and 日本"));
    EXPECT_EQ(t->Cells(1, 0), QStringLiteral("two\r\nlines"));
    // Replaces "Note" by a text with a blank and "<", neither of which an XML name may hold; the
    // export is refused.
    names.SetStrings(1, QStringLiteral("bad name<"));
    EXPECT_THROW(Grid->SaveToXML(Path("x.xml"), QStringLiteral("L"), QStringLiteral("R"), &names, true),
                 ELoomGridError);
}

TEST_F(HtmlXml, BadXmlLeavesTheGridAlone)
{
    // The closing tag that does not match stands on the fourth line, the number the message must
    // end with.
    WriteBytes(Path("bad.xml"), "<LIST>\n<REC>\n<F>1</F>\n<F>2</G>\n</REC>\n</LIST>\n");
    // Well-formed XML nested 5000 levels deep, so it can be refused for its depth alone.
    const QByteArray deep = QByteArray("<a><x/>").repeated(5000) + "<b/><c/>" + QByteArray("</a>").repeated(5000);
    WriteBytes(Path("deep.xml"), "<LIST>" + deep + "</LIST>");
    Fill(*Grid, {{"keep"}});
    // Returns the load's message, or an empty text when nothing is raised, which fails each
    // comparison below. It catches the base class, so the kind of error does not matter.
    const auto message = [&](const QString &file) {
        try {
            Grid->LoadFromXML(file);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message(Path("missing.xml")), QStringLiteral("XML file not found"));
    const QString err = message(Path("bad.xml"));
    EXPECT_TRUE(err.startsWith(QStringLiteral("XMLDOM Parsing error "))) << err.toStdString();
    EXPECT_TRUE(err.endsWith(QStringLiteral(" on line 4"))) << err.toStdString();
    EXPECT_EQ(message(Path("deep.xml")), QStringLiteral("XML nesting too deep"));
    // Checked once after all three failed loads, so a change made by any of them would show.
    EXPECT_EQ(CellsOf(*Grid), (QList<QStringList>{{"keep"}}));
}

} // namespace
