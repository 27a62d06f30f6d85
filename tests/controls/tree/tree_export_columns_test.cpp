// Exports of a tree with header columns, read back by other programs:
// Python's csv module for the separated text and the CSV file, Python's
// html.parser for the HTML table, and the RTF cells decoded here. Every
// visible column in display order and the heading must come through.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"
#include "support/python_runner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace tree_test;

namespace {

// Four columns, the second hidden and the last moved to the second place:
// on screen "Name", "Unit", "Value". Nodes A (a1, a2) and B.
struct TColumnExportTree : TViewFixture
{
    PTreeNode A = nullptr, A1 = nullptr, A2 = nullptr, B = nullptr;
    std::map<PTreeNode, QStringList> Texts; // by column index

    TColumnExportTree() : TViewFixture(400, 200)
    {
        TTreeHeader &h = View->Header();
        const QStringList captions{QStringLiteral("Name"), QStringLiteral("Hidden"), QStringLiteral("Value"),
                                   QStringLiteral("Unit")};
        const int widths[] = {100, 50, 80, 60};
        for (int i = 0; i < 4; ++i) {
            TNodeTreeColumn *c = h.Columns()->Add();
            c->SetText(captions[i]);
            c->SetWidth(widths[i]);
        }
        h.Columns()->Items(1)->SetOptions(h.Columns()->Items(1)->Options() - TTreeColumnOptions{coVisible});
        h.Columns()->Items(3)->SetPosition(1);
        h.SetMainColumn(0);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        Strings->OnGetText = [this](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType type, QString &text) {
            if (type == ttNormal && c >= 0)
                text = Texts.at(n).value(c);
        };
        A = Tree().AddChild(nullptr);
        A1 = Tree().AddChild(A);
        A2 = Tree().AddChild(A);
        B = Tree().AddChild(nullptr);
        Texts[A] = {QStringLiteral("A"), QStringLiteral("secret"), QStringLiteral("12,5"), QStringLiteral("kWh")};
        Texts[A1] = {QStringLiteral("a1"), QStringLiteral("secret"), QStringLiteral("say \"hi\""), QStringLiteral("m")};
        Texts[A2] = {QStringLiteral("a2 <b>&"), QStringLiteral("secret"), QString(), QStringLiteral("s")};
        Texts[B] = {QStringLiteral("B"), QStringLiteral("secret"), QStringLiteral("7"), QString(QChar(0x00B0)) + 'C'};
        Tree().SetExpanded(A, true);
    }
};

// Runs a script that prints a JSON list of rows (lists of texts), in the
// test program's one interpreter (python_runner.h).
QList<QStringList> PythonRows(const QString &script, const QString &file)
{
    const testsupport::TPythonRun run = testsupport::RunPythonScript(script, {file}, 60000);
    EXPECT_TRUE(run.Ran);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(run.Out).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

const char *const CsvScript = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    print(json.dumps([row for row in csv.reader(f)]))
)";

// Every table row as its cells' texts; a row starts with "th:" when it is a
// heading row. Cells that hold only the indent's blank are left out.
const char *const HtmlScript = R"(
import json, sys
from html.parser import HTMLParser
class Table(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.row = [], None, None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr':
            self.row = []
        elif tag in ('td', 'th'):
            self.cell = ''
            if tag == 'th' and not self.row:
                self.row.append('th:')
            span = dict(attrs).get('colspan')
            if span:
                self.row.append('colspan=' + span)
    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            if self.cell.strip('\xa0') != '' or self.cell == '':
                self.row.append(self.cell)
            self.cell = None
        elif tag == 'tr':
            self.rows.append(self.row)
    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
p = Table()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps(p.rows))
)";

QString WriteTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
}

// The RTF table rows, each a list of its cells' texts (\uN characters
// decoded, control words dropped).
QList<QStringList> RtfRows(const QByteArray &rtf)
{
    QList<QStringList> rows;
    QString text = QString::fromLatin1(rtf);
    text = text.mid(text.indexOf(QStringLiteral("\\trgaph70")));
    static const QRegularExpression borders(QStringLiteral(R"(\\cellx\d+)"));
    text.remove(borders);
    static const QRegularExpression token(QStringLiteral(R"(\\u(-?\d+)\\'3f|\\[a-z]+-?\d* ?|\{\\par\}|[{} \r\n])"));
    for (const QString &row : text.split(QStringLiteral("\\row"))) {
        QStringList parts = row.split(QStringLiteral("\\cell"));
        if (parts.size() < 2)
            continue;
        parts.removeLast();
        QStringList cells;
        for (const QString &cell : parts) {
            QString decoded;
            qsizetype at = 0;
            for (auto m = token.globalMatch(cell); m.hasNext();) {
                const auto match = m.next();
                decoded += cell.mid(at, match.capturedStart() - at);
                if (!match.captured(1).isEmpty())
                    decoded += QChar(char16_t(match.captured(1).toInt()));
                at = match.capturedEnd();
            }
            decoded += cell.mid(at);
            cells << decoded;
        }
        rows << cells;
    }
    return rows;
}

} // namespace

TEST(TreeExportColumns, TextHoldsTheVisibleColumnsInDisplayOrderAndCsvEveryColumnOfTheTopLevel)
{
    TColumnExportTree t;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Separated text: the main column spans one cell per level.
    const QString text = t.Strings->ContentToText(tstAll, QStringLiteral(","));
    const QList<QStringList> textRows = PythonRows(CsvScript, WriteTemp(dir, QStringLiteral("t.csv"), text.toUtf8()));
    const QList<QStringList> expectedText{
        {"Name", "", "Unit", "Value"},
        {"A", "", "kWh", "12,5"},
        {"", "a1", "m", "say \"hi\""},
        {"", "a2 <b>&", "s", ""},
        {"B", "", QString(QChar(0x00B0)) + 'C', "7"},
    };
    EXPECT_EQ(textRows, expectedText);

    // The CSV file: a heading of every header column in index order, the
    // hidden one too, then exactly one line per top-level node with every
    // column in index order; an empty text is a blank, every cell quoted.
    const QString csv = dir.filePath(QStringLiteral("file.csv"));
    t.Texts[t.B][2] = QString();
    ASSERT_TRUE(t.Strings->SaveToCSVFile(csv, true));
    const QList<QStringList> expectedCsv{
        {"Name", "Hidden", "Value", "Unit"},
        {"A", "secret", "12,5", "kWh"},
        {"B", "secret", " ", QString(QChar(0x00B0)) + 'C'},
    };
    EXPECT_EQ(PythonRows(CsvScript, csv), expectedCsv);
    QFile raw(csv);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("\"Name\",\"Hidden\",\"Value\",\"Unit\"\r\n\"A\",\"secret\",\"12,5\""));
    raw.close();
    ASSERT_TRUE(t.Strings->SaveToCSVFile(csv, false));
    EXPECT_EQ(PythonRows(CsvScript, csv), expectedCsv.mid(1));
    t.Texts[t.B][2] = QStringLiteral("7");

    // Moving a column moves it in every export.
    t.View->Header().Columns()->Items(2)->SetPosition(0);
    EXPECT_TRUE(t.Strings->ContentToText(tstAll, QStringLiteral("\t")).startsWith(QStringLiteral("Value\tName\t\tUnit\r\n")));
}

TEST(TreeExportColumns, HtmlTableHasAHeadingRowAndACellPerColumn)
{
    TColumnExportTree t;
    QTemporaryDir dir;
    const QString html = t.Strings->ContentToHTML(tstAll, QStringLiteral("Meters"));
    const QList<QStringList> rows = PythonRows(HtmlScript, WriteTemp(dir, QStringLiteral("t.html"), html.toUtf8()));
    const QList<QStringList> expected{
        {"th:", "colspan=2", "Name", "Unit", "Value"},
        {"colspan=2", "A", "kWh", "12,5"},
        {"a1", "m", "say \"hi\""},
        {"a2 <b>&", "s", ""},
        {"colspan=2", "B", QString(QChar(0x00B0)) + 'C', "7"},
    };
    EXPECT_EQ(rows, expected);
    // The heading cells carry the columns' widths.
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"100px\">Name</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"60px\">Unit</th>")));
    EXPECT_FALSE(html.contains(QStringLiteral("secret")));
    EXPECT_FALSE(html.contains(QStringLiteral("Hidden")));
}

TEST(TreeExportColumns, RtfHasACellBorderPerColumnAndTheHeadingRow)
{
    TColumnExportTree t;
    const QByteArray rtf = t.Strings->ContentToRTF(tstAll);
    // Cell borders at the running sums of the widths, in twips at 96 dpi.
    EXPECT_TRUE(rtf.contains("\\trgaph70\\cellx1500\\cellx2400\\cellx3600\\pard")) << rtf.toStdString();
    const QList<QStringList> rows = RtfRows(rtf);
    const QList<QStringList> expected{
        {"Name", "Unit", "Value"},
        {"A", "kWh", "12,5"},
        {"a1", "m", "say \"hi\""},
        {"a2 <b>&", "s", ""},
        {"B", QString(QChar(0x00B0)) + 'C', "7"},
    };
    EXPECT_EQ(rows, expected) << rtf.toStdString();
    // The two child rows are indented, in the main column only.
    EXPECT_EQ(rtf.count("\\tab"), 2);
}

TEST(TreeExportColumns, HeaderAndColumnEventsInEveryExport)
{
    TColumnExportTree t;
    QStringList log;
    TNodeStringTree &s = *t.Strings;
    s.OnBeforeHeaderExport = [&](TBaseNodeTree *, TTreeExportType type) { log << QStringLiteral("header %1").arg(int(type)); };
    s.OnAfterHeaderExport = [&](TBaseNodeTree *, TTreeExportType) { log << QStringLiteral("/header"); };
    s.OnBeforeColumnExport = [&](TBaseNodeTree *, TTreeExportType, TColumnIndex c) { log << QStringLiteral("b%1").arg(c); };
    s.OnColumnExport = [&](TBaseNodeTree *, TTreeExportType, TColumnIndex c) { log << QStringLiteral("c%1").arg(c); };
    s.OnAfterColumnExport = [&](TBaseNodeTree *, TTreeExportType, TColumnIndex c) { log << QStringLiteral("a%1").arg(c); };
    s.OnNodeExport = [&](TBaseNodeTree *, TTreeExportType, PTreeNode) {
        log << QStringLiteral("node");
        return true;
    };

    s.ContentToCustom(tstVisible);
    EXPECT_EQ(log, QStringList({"header 6", "b0", "c0", "a0", "b3", "c3", "a3", "b2", "c2", "a2", "/header", "node",
                                "node", "node", "node"}));
    log.clear();
    s.ContentToHTML(tstAll);
    EXPECT_EQ(log, QStringList({"header 2", "b0", "a0", "b3", "a3", "b2", "a2", "/header"}));
    log.clear();
    s.ContentToRTF(tstAll);
    EXPECT_EQ(log, QStringList({"header 1", "b0", "a0", "b3", "a3", "b2", "a2", "/header"}));

    // A hidden header has no heading in the custom export.
    t.View->Header().SetOptions(t.View->Header().Options() - TTreeHeaderOptions{hoVisible});
    log.clear();
    s.ContentToCustom(tstVisible);
    EXPECT_EQ(log, QStringList({"node", "node", "node", "node"}));
}

TEST(TreeExportColumns, ClipboardTextAndTheWindowsFontsAndColours)
{
    TColumnExportTree t;
    const QByteArray unicode = t.Strings->ContentToClipboard(QStringLiteral("CF_UNICODETEXT"), tstAll);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(unicode.constData()), unicode.size() / 2 - 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name\t\tUnit\tValue\r\nA\t\tkWh\t12,5\r\n"))) << text.toStdString();

    // The exports write the window's font and colour, not fixed ones.
    TFont font;
    font.SetName(QStringLiteral("DejaVu Serif"));
    font.SetSize(11);
    font.SetColor(TColor(0x000080)); // red in $00BBGGRR
    t.View->SetFont(font);
    t.View->SetColor(TColor(0x00FFFF)); // yellow
    const QString html = t.Strings->ContentToHTML(tstAll);
    EXPECT_TRUE(html.contains(QStringLiteral(".default{font-family: 'DejaVu Serif'; font-size: 11pt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("color: #800000;}")));
    EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=#FFFF00")));
}
