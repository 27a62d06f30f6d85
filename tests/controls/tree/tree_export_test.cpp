// Content export: golden HTML, RTF and text of a small tree, the quoting and
// encoding rules, the clipboard blocks, the CSV file and the export events.

#include "tree_fixture.h"

#include "controls/tree/core/buffered_string.h"
#include "platform/rtl/streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace tree_test;

namespace {

// A(A1(A;x)) B"q" - texts by node, so each test can change them.
struct TExportTree
{
    // The handler below captures `this`, so the fixture has to stay at the address where it was
    // built.
    TNodeStringTree Tree{nullptr};
    std::map<PTreeNode, QString> Texts;
    PTreeNode A, A1, A11, B;
    std::vector<TTreeExportType> Asked;
    TExportTree()
    {
        // The map is read with at(), which throws for a node without an entry. A test that adds a
        // node must give it a text before it exports.
        Tree.OnGetText = [this](TBaseNodeTree *, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
            if (type == ttNormal)
                text = Texts.at(node);
        };
        Tree.OnGetCellText = nullptr;
        A = Tree.AddChild(nullptr);
        A1 = Tree.AddChild(A);
        A11 = Tree.AddChild(A1);
        B = Tree.AddChild(nullptr);
        // The keys are node pointers, so the nodes have to exist before this map is filled.
        Texts = {{A, QStringLiteral("A")}, {A1, QStringLiteral("A1")}, {A11, QStringLiteral("A;x")},
                 {B, QStringLiteral("B\"q\"")}};
        Tree.ExportStyle().MetricPaper = true;
    }
};

} // namespace

TEST(TreeExport, TextLevelsAndSeparators)
{
    // A is at level 0, A1 at 1 and A11 at 2, so A11's line starts with two separators. Both nodes
    // with children are still collapsed, which tstAll ignores.
    TExportTree t;
    // Without columns each line is the level in separators, then the text as
    // it is: no quoting, also not of a separator or a quote in the text.
    EXPECT_EQ(t.Tree.ContentToText(tstAll, QStringLiteral("\t")),
              QStringLiteral("A\r\n\tA1\r\n\t\tA;x\r\nB\"q\"\r\n"));
    EXPECT_EQ(t.Tree.ContentToText(tstAll, QStringLiteral(";")),
              QStringLiteral("A\r\n;A1\r\n;;A;x\r\nB\"q\"\r\n"));
    // A line break would end the line early for a reader: that text alone
    // is enclosed in quotes.
    t.Texts[t.B] = QStringLiteral("two\nlines");
    // Sources: visible nodes only (A is collapsed), selected nodes only.
    EXPECT_EQ(t.Tree.ContentToText(tstVisible, QChar(u',')), QStringLiteral("A\r\n\"two\nlines\"\r\n"));
    // A1 is hidden under the collapsed A but is exported because it is selected. Its single comma
    // is its level in the tree, not its position among the exported nodes.
    t.Tree.AddToSelection(t.A1);
    EXPECT_EQ(t.Tree.ContentToUnicode(tstSelected, QChar(u',')), QStringLiteral(",A1\r\n"));
}

TEST(TreeExport, GoldenHtml)
{
    TExportTree t;
    t.Tree.SetExpanded(t.A, true);
    const QString html = t.Tree.ContentToHTML(tstAll, QStringLiteral("Cap"));
    // The tree is three levels deep, so each row spans three table columns. A node at level n gets
    // n filler cells, and its own cell covers the remaining 3 - n: colspan 3 for A and B, 2 for
    // A1, and no attribute for A11, where one column is left. Only the first filler cell carries
    // the height and class.
    const QString expected = QStringLiteral(
        "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><style type=\"text/css\">\r\n"
        ".default{font-family: 'Tahoma'; font-size: 8pt; font-style: normal; font-weight: normal; text-decoration: none; color: #000000;}\r\n"
        ".header{font-family: 'Tahoma'; font-size: 8pt; font-style: normal; font-weight: normal; text-decoration: none; color: #000000;}\r\n"
        ".noborder{border-style: none;padding-left: 4px; padding-right: 4px;}\r\n"
        ".normalborder {vertical-align: top; border-right: none; border-left:none; border-top:none; border-bottom: none;"
        "border-width: thin; border-style: dotted;padding-left: 4px; padding-right: 4px;}</style>\r\n"
        "<table class=\"default\" style=\"border-collapse: collapse;\" bgcolor=#FFFFFF caption=\"Cap\" border=\"1\" frame=box cellspacing=\"0\">\r\n"
        " <tr class=\"default\">\r\n"
        " <td class=\"normalborder\"  height=\"18px\" align=left colspan=\"3\">A</td> </tr>\r\n"
        " <tr class=\"default\">\r\n"
        " <td height=\"18px\" class=\"normalborder\">&nbsp;</td> <td class=\"normalborder\"  height=\"18px\" align=left colspan=\"2\">A1</td> </tr>\r\n"
        " <tr class=\"default\">\r\n"
        " <td height=\"18px\" class=\"normalborder\">&nbsp;</td> <td>&nbsp;</td> <td class=\"normalborder\"  height=\"18px\" align=left>A;x</td> </tr>\r\n"
        " <tr class=\"default\">\r\n"
        " <td class=\"normalborder\"  height=\"18px\" align=left colspan=\"3\">B\"q\"</td> </tr>\r\n"
        "</table>");
    // Comparing as std::string lets a failing run print both texts readably.
    EXPECT_EQ(html.toStdString(), expected.toStdString());

    // Markup in a text is shown as text (the characters that start markup
    // become entities; quotes between tags stay as they are).
    t.Texts[t.B] = QStringLiteral("<b>&");
    EXPECT_TRUE(t.Tree.ContentToHTML(tstAll, QStringLiteral("<i>")).contains(QStringLiteral(">&lt;b&gt;&amp;</td>")));
    // The caption lands inside an attribute value and goes through the same entity rule as the
    // node texts.
    EXPECT_TRUE(t.Tree.ContentToHTML(tstAll, QStringLiteral("<i>")).contains(QStringLiteral("caption=\"&lt;i&gt;\"")));

    // Only top-level nodes: no indent cells and no colspan.
    TExportTree flat;
    // Deleting A1 takes its child A11 with it, leaving A and B, both at level 0.
    flat.Tree.DeleteNode(flat.A1);
    const QString top = flat.Tree.ContentToHTML(tstAll);
    EXPECT_FALSE(top.contains(QStringLiteral("colspan")));
    EXPECT_FALSE(top.contains(QStringLiteral("&nbsp;")));
    // No caption was passed, so its attribute is left out entirely; the two blanks before border
    // mark its place.
    EXPECT_TRUE(top.contains(QStringLiteral("bgcolor=#FFFFFF  border=\"1\" frame=box")));
}

TEST(TreeExport, GoldenRtfAndCharacters)
{
    TExportTree t;
    t.Texts[t.A11] = QString(QChar(0x00E4)) + QChar(0x8000) + QStringLiteral("\r\n");
    const QByteArray rtf = t.Tree.ContentToRTF(tstAll);
    const QByteArray expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red0\\green0\\blue0;}"
        "\\paperw16840\\paperh11907\\margl720\\margr720\\margt720\\margb720"
        "\\uc1\\trowd\\trgaph70\\cellx3000"
        "\\pard\\intbl\\f0\\cf1\\fs16 \\u65\\'3f\\cell\\row\r\n"
        // The indent ends with a blank, and the text starts with its own.
        "\\pard\\intbl\\tab  \\u65\\'3f\\u49\\'3f\\cell\\row\r\n"
        "\\pard\\intbl\\tab\\tab  \\u228\\'3f\\u-32768\\'3f{\\par}\\cell\\row\r\n"
        "\\pard\\intbl \\u66\\'3f\\u34\\'3f\\u113\\'3f\\u34\\'3f\\cell\\row\r\n"
        "\\pard\\par}";
    EXPECT_EQ(rtf.toStdString(), expected.toStdString());
    // Paper sizes are in twips, 1440 to the inch: 15840 by 12240 is 11 by 8.5 inches, a landscape
    // Letter page, against landscape A4 in the metric case.
    t.Tree.ExportStyle().MetricPaper = false;
    EXPECT_TRUE(t.Tree.ContentToRTF(tstAll).contains("\\paperw15840\\paperh12240"));
}

TEST(TreeExport, ClipboardBlocksAndTheHtmlWrapper)
{
    // The offsets count bytes from the start of the block. Each is padded to eight digits, so the
    // header stays 97 bytes long whatever the values, and StartHTML is 97. With nothing in the
    // fragment, its start and end are both 269.
    const QByteArray empty = tree_export::WrapHtmlFragment(QByteArray());
    EXPECT_TRUE(empty.startsWith("Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00000301\r\n"
                                 "StartFragment:00000269\r\nEndFragment:00000269\r\n"));
    EXPECT_EQ(empty.size(), 301);
    EXPECT_EQ(empty.indexOf("<!DOCTYPE"), 97);
    EXPECT_EQ(empty.indexOf("<!--EndFragment-->"), 269);
    const QByteArray some = tree_export::WrapHtmlFragment("<b>x</b>");
    EXPECT_EQ(some.mid(269, 8), QByteArray("<b>x</b>"));
    // The fragment adds just its own 8 bytes; the 269 bytes before it and the 32 after it keep
    // their size.
    EXPECT_EQ(some.size(), 301 + 8);

    TExportTree t;
    t.Texts[t.B] = QString(QChar(0x00E4));
    // The 18 bytes are 3 + 5 + 7 + 3 for the four lines, with the umlaut as a single byte. The
    // terminating zero is part of the block and is added separately here.
    EXPECT_EQ(t.Tree.ContentToClipboard(QStringLiteral("CF_TEXT"), tstAll),
              QByteArray("A\r\n\tA1\r\n\t\tA;x\r\n\xE4\r\n", 18) + QByteArray(1, '\0'));
    const QByteArray unicode = t.Tree.ContentToClipboard(QStringLiteral("CF_UNICODETEXT"), tstAll);
    // The same 18 characters take two bytes each, plus a two-byte terminator.
    EXPECT_EQ(unicode.size(), 18 * 2 + 2);
    EXPECT_EQ(unicode.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(t.Tree.ContentToClipboard(QStringLiteral("CSV"), tstAll),
              QByteArray("A\r\n,A1\r\n,,A;x\r\n\xE4\r\n", 18) + QByteArray(1, '\0'));
    EXPECT_TRUE(t.Tree.ContentToClipboard(QStringLiteral("Rich Text Format"), tstAll).startsWith("{\\rtf1"));
    const QByteArray html = t.Tree.ContentToClipboard(QStringLiteral("HTML Format"), tstAll);
    // Unlike the plain text block, the HTML block holds the umlaut as UTF-8.
    EXPECT_TRUE(html.contains(QString(QChar(0x00E4)).toUtf8()));
    EXPECT_EQ(html.back(), '\0');
    // An unsupported format name yields no bytes at all, not even a terminator.
    EXPECT_TRUE(t.Tree.ContentToClipboard(QStringLiteral("Bitmap"), tstAll).isEmpty());
}

TEST(TreeExport, EventsSkipNodesAndCancellingStillClosesTheOutput)
{
    TExportTree t;
    t.Tree.SetExpanded(t.A, true);
    std::vector<QString> log;
    // The number logged is the enumerator's value, so reordering TTreeExportType changes the
    // expected "tree 6".
    t.Tree.OnBeforeTreeExport = [&](TBaseNodeTree *, TTreeExportType type) { log.push_back(QStringLiteral("tree %1").arg(int(type))); };
    t.Tree.OnAfterTreeExport = [&](TBaseNodeTree *, TTreeExportType) { log.push_back(QStringLiteral("/tree")); };
    // The custom export ignores this result: A1 still gets its node and after events in the log
    // below.
    t.Tree.OnBeforeNodeExport = [&](TBaseNodeTree *, TTreeExportType, PTreeNode node) {
        log.push_back(QStringLiteral("before ") + t.Texts[node]);
        return node != t.A1; // skipped by HTML and RTF
    };
    t.Tree.OnNodeExport = [&](TBaseNodeTree *, TTreeExportType, PTreeNode node) {
        log.push_back(QStringLiteral("node ") + t.Texts[node]);
        return true;
    };
    t.Tree.OnAfterNodeExport = [&](TBaseNodeTree *, TTreeExportType, PTreeNode node) {
        log.push_back(QStringLiteral("after ") + t.Texts[node]);
        return true;
    };
    // A is expanded and A1 is not, so the visible nodes are A, A1 and B; A11 must not appear in
    // the log.
    t.Tree.ContentToCustom(tstVisible);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("tree 6"), QStringLiteral("before A"), QStringLiteral("node A"),
                                         QStringLiteral("after A"), QStringLiteral("before A1"), QStringLiteral("node A1"),
                                         QStringLiteral("after A1"), QStringLiteral("before B\"q\""),
                                         QStringLiteral("node B\"q\""), QStringLiteral("after B\"q\""),
                                         QStringLiteral("/tree")}));
    const QString html = t.Tree.ContentToHTML(tstVisible);
    EXPECT_FALSE(html.contains(QStringLiteral(">A1<")));
    EXPECT_TRUE(html.contains(QStringLiteral(">A<")));
    // The code 49 is the digit 1, which occurs only in A1's text, so its absence shows that A1 was
    // skipped.
    EXPECT_FALSE(t.Tree.ContentToRTF(tstAll).contains("\\u49\\'3f"));

    // Cancelled after the first node: the table and the RTF body still close.
    t.Tree.OnAfterNodeExport = [&](TBaseNodeTree *sender, TTreeExportType, PTreeNode) {
        sender->CancelOperation();
        return true;
    };
    const QString cut = t.Tree.ContentToHTML(tstAll);
    EXPECT_TRUE(cut.endsWith(QStringLiteral(">A</td> </tr>\r\n</table>")));
    // The cancel of the HTML run must not carry over: A's row is written again before this run is
    // cancelled in turn.
    const QByteArray rtf = t.Tree.ContentToRTF(tstAll);
    EXPECT_TRUE(rtf.endsWith("\\u65\\'3f\\cell\\row\r\n\\pard\\par}"));
    EXPECT_EQ(t.Tree.OperationCount(), 0u);

    // A raising handler: the operation ends.
    t.Tree.OnBeforeNodeExport = [](TBaseNodeTree *, TTreeExportType, PTreeNode) -> bool {
        throw Exception(QStringLiteral("stop"));
    };
    EXPECT_THROW(t.Tree.ContentToRTF(tstAll), Exception);
    // The count has to drop while the exception unwinds, or the tree would still seem to be in an
    // operation.
    EXPECT_EQ(t.Tree.OperationCount(), 0u);
}

TEST(TreeExport, CsvFileOfATreeWithoutColumnsHasEmptyLines)
{
    TExportTree t;
    EXPECT_FALSE(t.Tree.SaveToCSVFile(QString(), true));
    // The process id keeps test runs that share the temp directory from overwriting each other's
    // file.
    const QString file =
        QDir::tempPath() + QStringLiteral("/tree_export_test_%1.csv").arg(QCoreApplication::applicationPid());
    // Writes, reads back and deletes the file, so the two calls can share one name. It is closed
    // before the removal because Windows refuses to delete an open file. Line ends are reduced to
    // \n for the comparison.
    const auto written = [&](bool heading) {
        EXPECT_TRUE(t.Tree.SaveToCSVFile(file, heading));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray content = f.readAll();
        f.close();
        QFile::remove(file);
        return content.replace("\r\n", "\n");
    };
    // No header column, no cell: an empty heading line, then one empty line
    // per top-level node (A and B; A's children are not written).
    EXPECT_EQ(written(true), QByteArray("\n\n\n"));
    EXPECT_EQ(written(false), QByteArray("\n\n"));
}

TEST(TreeExport, BufferedStringsGrowInSteps)
{
    TBufferedString text;
    // 5000 characters do not fit into 4096, so the capacity becomes 8192 while Text() returns only
    // what was added.
    text.Add(QString(5000, QLatin1Char('x')));
    EXPECT_EQ(text.Capacity(), 8192);
    EXPECT_EQ(text.Text().size(), 5000);
    TBufferedString lines;
    lines.AddNewLine();
    EXPECT_EQ(lines.Capacity(), 4096);
    EXPECT_EQ(lines.Text(), QStringLiteral("\r\n"));
    TBufferedRawByteString bytes;
    // Leaves exactly the two bytes that the line break needs. An exact fit still makes the buffer
    // grow, so the capacity ends at 8192 with 4096 bytes in use.
    bytes.Add(QByteArray(4094, 'a'));
    EXPECT_EQ(bytes.Capacity(), 4096);
    bytes.AddNewLine(); // 2 bytes free: grows first
    EXPECT_EQ(bytes.Capacity(), 8192);
    EXPECT_EQ(bytes.Text().size(), 4096);
}
