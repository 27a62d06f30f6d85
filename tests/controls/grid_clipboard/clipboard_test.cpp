// Copy, cut and paste of grid cells through the application clipboard: the
// text block both ways, the HTML and formatted forms, the smart fill of a
// selection, the undo of a cut, and clipboard data that lies.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/exchange/grid_fill_series.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/grid/core/undo_redo.h"

#include "platform/rtl/formatsettings.h"
#include "support/cost_growth.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace gridtest;
using namespace gridclip;

class GridClipboard : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
        Grid->SetOptions(Grid->Options() + goEditing);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    void Select(int l, int t, int r, int b) { Grid->SetSelection({l, t, r, b}); }
    void PutText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    void PutData(const QString &type, const QByteArray &bytes)
    {
        auto *d = new QMimeData;
        d->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(d);
    }
    QString Column(int c, int from, int to)
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << Grid->Cells(c, r);
        return out.join(u',');
    }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEST(ClipboardText, FieldsAndBlocks)
{
    struct Case
    {
        QStringList Cells; // row-major, two columns
        int Rows;
        QString Expected;
    };
    const Case cases[] = {
        {{"x"}, 1, "x"}, // one cell: no line break
        {{"a", "b", "c", "d"}, 2, "a\tb\r\nc\td\r\n"},
        {{"a\r\nb", "c"}, 1, "\"a\nb\"\tc"},
        {{"", ""}, 1, "\t"},
    };
    for (const Case &c : cases) {
        const int cols = int(c.Cells.size()) / c.Rows;
        const QString got = BuildTextBlock(0, 0, cols - 1, c.Rows - 1, nullptr, nullptr,
                                           [&](int col, int r) { return QStringView(c.Cells[r * cols + col]); }, {});
        EXPECT_EQ(got, c.Expected);
    }
    TCopyOptions excel;
    excel.CopyHTMLTags = false;
    excel.ExcelMultiLine = true;
    excel.StripHTML = [](const QString &) { return QStringLiteral("one\r\ntwo"); };
    EXPECT_EQ(CopyField(QStringLiteral("<b>one</b><br>two"), excel), QStringLiteral("\"one\x0btwo\""));
}

// The shape MeasureBlock gives against the lines a text reads as.
void ExpectShapeOfLines(const QString &text, const std::vector<QStringList> &lines)
{
    const TBlockShape shape = MeasureBlock(text);
    int widest = 0;
    for (const QStringList &line : lines)
        widest = std::max(widest, int(line.size()));
    EXPECT_EQ(shape.Lines, int(lines.size())) << text.toStdString();
    EXPECT_EQ(shape.WidestLine, widest) << text.toStdString();
    EXPECT_EQ(shape.LastLine, int(lines.back().size())) << text.toStdString();
    EXPECT_EQ(shape.EmptyEnd, lines.size() > 1 && lines.back() == QStringList{QString()}) << text.toStdString();
}

TEST(ClipboardText, ParsingBlocks)
{
    struct Case
    {
        QString Text;
        std::vector<QStringList> Lines;
    };
    const Case cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}, {""}}},
        {"a\nb", {{"a"}, {"b"}}},
        {"a\rb\r", {{"a"}, {"b"}, {""}}},
        {"\"x\ny\"\tz\r\nw", {{"x\ny", "z"}, {"w"}}},
        {"\"q\"\t\"r", {{"\"q\"", "\"r"}}}, // quotes without a line feed stay
        {"\"p\x0bq\nr\"", {{"p\r\nq\nr"}}},
        {"\"open\nnever closed", {{"\"open"}, {"never closed"}}},
        {"", {{""}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseTextBlock(c.Text), c.Lines) << c.Text.toStdString();
        ExpectShapeOfLines(c.Text, c.Lines);
    }
    // A block without quotes is measured from its separators alone: the
    // shape must be the one of the fields read.
    for (const QString text : {"a", "a\t", "\t", "a\r\n", "a\r", "a\n", "\r\n", "\n\n", "\r\r\n\t",
                               "a\tb\tc\r\nd\r\n", "a\r\n\r\nb\tc\t", "x\ty\n\tz\rw\t\t\r\n\r",
                               "a\tb\tc\td\te\tf\tg\th\ti\r\nlong field of more than eight\r\n"})
        ExpectShapeOfLines(text, ParseTextBlock(text));
    int cols = 0, rows = 0;
    MeasureTabText(QStringLiteral("a\tb\tc\r\nd\r\n"), cols, rows);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 3);
}

TEST_F(GridClipboard, CopyPutsTextAndHtmlAndPasteReadsThemBack)
{
    Grid->SetCells(0, 0, "a");
    Grid->SetCells(1, 0, "b<&>");
    Grid->SetCells(0, 1, "c");
    Grid->SetCells(1, 1, "line1\r\nline2");
    Select(0, 0, 1, 1);
    Grid->CopySelectionToClipboard();
    const QMimeData *d = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(d->text(), QStringLiteral("a\tb<&>\r\nc\t\"line1\nline2\"\r\n"));
    EXPECT_TRUE(d->html().contains(QStringLiteral("<td>b&lt;&amp;&gt;</td>"))) << d->html().toStdString();
    EXPECT_TRUE(d->html().contains(QStringLiteral("<td>line1<br>line2</td>")));
    EXPECT_FALSE(d->hasFormat(QString::fromLatin1(CellsMimeType))); // not asked for

    Select(2, 3, 2, 3);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->Cells(2, 3), "a");
    EXPECT_EQ(Grid->Cells(3, 3), "b<&>");
    EXPECT_EQ(Grid->Cells(2, 4), "c");
    EXPECT_EQ(Grid->Cells(3, 4), "line1\nline2");
    EXPECT_EQ(Grid->Cells(2, 5), ""); // the empty end writes nothing
}

// Other programs get the text of an HTML cell without its markup unless the
// tags are asked for; a line break of the markup stays inside its field.
TEST_F(GridClipboard, HtmlCellsCopyAsTheirTextUnlessTagsAreAsked)
{
    Grid->SetCells(0, 0, "<b>bold</b> text");
    Grid->SetCells(1, 0, "a < b");
    Grid->SetCells(0, 1, "<i>one</i><br>two");
    Grid->SetCells(1, 1, "<font color=\"red\">x</font>\r\ny");
    struct Case
    {
        bool Tags, Excel;
        QString Text;
    };
    const Case cases[] = {
        {true, false, "<b>bold</b> text\ta < b\r\n<i>one</i><br>two\t\"<font color=\"red\">x</font>\ny\"\r\n"},
        {false, false, "bold text\ta < b\r\n\"one\ntwo\"\t\"x\ny\"\r\n"},
        {false, true, "bold text\ta < b\r\n\"one\x0btwo\"\t\"x\x0by\"\r\n"},
    };
    for (const Case &c : cases) {
        Grid->Navigation()->SetCopyHTMLTagsToClipboard(c.Tags);
        Grid->SetExcelClipboardFormat(c.Excel);
        Grid->SetMultilinecells(c.Excel);
        Select(0, 0, 1, 1);
        Grid->CopySelectionToClipboard();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.Text) << c.Tags << c.Excel;
    }

    // The stripped block pastes back cell for cell: two rows, not three.
    Grid->SetExcelClipboardFormat(false);
    Grid->Navigation()->SetCopyHTMLTagsToClipboard(false);
    Grid->CopySelectionToClipboard();
    Select(2, 3, 2, 3);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Column(2, 3, 5), QStringLiteral("bold text,one\ntwo,"));
    EXPECT_EQ(Column(3, 3, 5), QStringLiteral("a < b,x\ny,"));
}

TEST(ClipboardText, UnclosedQuotesAreReadInOnePass)
{
    // Every field opens a quote that never closes: each would search the rest
    // of the block for its end.
    const auto unclosed = [](int fields) {
        QString text;
        for (int i = 0; i < fields; ++i)
            text += QStringLiteral("\"q%1\t").arg(i % 10);
        return text;
    };
    // One pass: sixteen times the fields, about sixteen times the characters
    // looked at and the bytes allocated.
    const lw_test::TCountedGrowth growth = lw_test::MeasureCountedGrowth(
        &TextBlockCharsRead,
        [&unclosed](int fields) {
            int c = 0, r = 0;
            MeasureTabText(unclosed(fields), c, r);
            EXPECT_EQ(c, fields + 1);
        },
        1000);
    EXPECT_GT(growth.Work.Small, 4000u);
    ASSERT_LT(growth.Work.Ratio(), lw_test::LinearWorkLimit)
        << growth.Work.Small << " characters against " << growth.Work.Large;
    ASSERT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;

    int cols = 0, rows = 0;
    MeasureTabText(unclosed(200000), cols, rows);
    EXPECT_EQ(cols, 200001);
    EXPECT_EQ(rows, 1);
}

// The cells a paste writes: the same whether the cells go straight into the
// store (no undo object, no paste events) or through the per-cell rules.
TEST_F(GridClipboard, PasteWritesTheSameCellsWithAndWithoutCellRules)
{
    struct Case
    {
        QString Text;
        QString Row0, Row1; // columns 0..3 after the paste at (0, 0)
    };
    const Case cases[] = {
        {"a\tb\r\nc\td", "a,b,k,k", "c,d,k,k"},
        {"a\t", "a,k,k,k", "k,k,k,k"},          // the empty end is not written
        {"a\t\r\nb", "a,,k,k", "b,k,k,k"},      // an empty field with more text after it is
        {"\"x\ny\"\tz\r\n", "x\ny,z,k,k", "k,k,k,k"},
        {"m\tn\to", "n,n,o,k", "k,k,k,k"}, // (0..1, 0) merged: both fields land in the base cell
    };
    auto row = [&](int r) {
        QStringList out;
        for (int c = 0; c < 4; ++c)
            out << Grid->Cells(c, r);
        return out.join(u',');
    };
    for (const bool rules : {false, true}) {
        TLoomGridUndoRedo *undo = rules ? new TLoomGridUndoRedo(Form) : nullptr;
        Grid->SetUndoRedo(undo);
        for (const Case &c : cases) {
            Grid->SplitCells(0, 0);
            for (int col = 0; col < Grid->ColCount(); ++col)
                for (int r = 0; r < Grid->RowCount(); ++r)
                    Grid->SetCells(col, r, QStringLiteral("k"));
            const bool merged = c.Text.startsWith(u'm');
            if (merged)
                Grid->MergeCells(0, 0, 2, 1);
            int rows = 0, cols = 0;
            Grid->PasteTextAtCell(0, 0, rows, cols, c.Text);
            EXPECT_EQ(row(0), c.Row0) << c.Text.toStdString() << " rules " << rules;
            EXPECT_EQ(row(1), c.Row1) << c.Text.toStdString() << " rules " << rules;
        }
        Grid->SplitCells(0, 0);
        Grid->SetUndoRedo(nullptr);
        delete undo;
    }
}

// Rows without cell objects in a grid with its own fixed and editable rules
// are written in runs of cells; a grid whose rules come from an event writes
// cell by cell. Both must leave the same cells, counts and sizes, whatever
// the text and the shape of the grid.
TEST_F(GridClipboard, PasteWritesRowsAsTheCellByCellPasteDoes)
{
    const QString texts[] = {
        "a\tb\r\nc\td",
        "a\t",
        "a\t\r\nb",
        "\t\t\t\r\n\t\r\n",
        "1\n2\r3\r\n4",
        "\"x\ny\"\tz\r\n",
        "\"a\nb\"\t\"c\nd\"\t\"e\nf\"\r\n\"g\nh\"\ti",        // several rewritten fields in one line
        "\"q\tr\r\n\"s\"",                                     // quotes that open no quoted field
        "1\t2\t3\t4\t5\t6\t7\r\n8",                             // wider than the grid
        "r0\r\nr1\r\nr2\r\nr3\r\nr4\r\nr5\r\nr6\r\nr7\r\nr8\r\n", // past the last row
        "",
    };
    struct Shape
    {
        const char *Name;
        std::function<void(TLoomStringGrid &)> Set;
        int Col, Row; // where the block goes
    };
    const Shape shapes[] = {
        {"plain", [](TLoomStringGrid &) {}, 0, 0},
        {"fixed row and column", [](TLoomStringGrid &g) { g.SetFixedRows(1); g.SetFixedCols(1); }, 0, 0},
        {"footer and fixed right column",
         [](TLoomStringGrid &g) {
             g.SetFixedFooters(1);
             g.SetFixedRightCols(1);
         },
         1, 2},
        {"on the fixed right column", [](TLoomStringGrid &g) { g.SetFixedRightCols(1); }, 4, 1},
        {"right of the last column",
         [](TLoomStringGrid &g) { g.Navigation()->SetAllowClipboardColGrow(false); }, 6, 0},
        {"hidden column", [](TLoomStringGrid &g) { g.HideColumn(1); }, 0, 1},
        {"read-only and merged cells",
         [](TLoomStringGrid &g) {
             g.SetReadOnly(1, 1, true);
             g.MergeCells(2, 3, 2, 1);
         },
         0, 0},
        {"hidden last row", [](TLoomStringGrid &g) { g.SetHideLastRow(true); }, 0, 2},
        {"fixed cells pasted always",
         [](TLoomStringGrid &g) {
             g.SetFixedRows(1);
             g.SetFixedCols(1);
             g.SetOptions(g.Options() - goEditing);
             g.Navigation()->SetAllowClipboardAlways(true);
         },
         0, 0},
        {"not growing", [](TLoomStringGrid &g) { g.Navigation()->SetAllowClipboardRowGrow(false); }, 1, 3},
        {"not growing columns", [](TLoomStringGrid &g) { g.Navigation()->SetAllowClipboardColGrow(false); }, 2, 0},
    };
    auto make = [&](const Shape &shape, bool byCell) {
        auto *g = new TLoomStringGrid(Form);
        g->SetParent(Form);
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        g->SetColCount(5);
        g->SetRowCount(6);
        g->SetOptions(g->Options() + goEditing);
        for (int c = 0; c < g->ColCount(); ++c)
            for (int r = 0; r < g->RowCount(); ++r)
                g->SetCells(c, r, QStringLiteral("k%1%2").arg(c).arg(r));
        shape.Set(*g);
        if (byCell)
            g->OnCanEditCell = [](TObject *, int, int, bool &) {};
        return g;
    };
    auto cells = [](TLoomStringGrid &g) {
        QStringList out;
        g.UnHideColumnsAll();
        for (int r = 0; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < g.ColCount(); ++c)
                row << g.Cells(c, r);
            out << row.join(u'|');
        }
        return out;
    };
    for (const Shape &shape : shapes) {
        for (const QString &text : texts) {
            SCOPED_TRACE(std::string(shape.Name) + ": " + text.toStdString());
            TLoomStringGrid *rows = make(shape, false);
            TLoomStringGrid *byCell = make(shape, true);
            int rowsR = -1, rowsC = -1, cellR = -2, cellC = -2;
            const int rowsCount = rows->PasteTextAtCell(shape.Col, shape.Row, rowsR, rowsC, text);
            const int cellCount = byCell->PasteTextAtCell(shape.Col, shape.Row, cellR, cellC, text);
            EXPECT_EQ(rowsCount, cellCount);
            EXPECT_EQ(rowsR, cellR);
            EXPECT_EQ(rowsC, cellC);
            EXPECT_EQ(cells(*rows), cells(*byCell));
            delete rows;
            delete byCell;
        }
    }
}

// A grid class with rules of its own keeps them for every pasted cell.
class TOwnRulesGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    bool Fixed = false; // column 1 fixed, else column 2 read-only
    void DoCanEditCell(int ACol, int ARow, bool &CanEdit) override
    {
        TLoomStringGrid::DoCanEditCell(ACol, ARow, CanEdit);
        if (!Fixed && ACol == 2)
            CanEdit = false;
    }
    void IsFixedCell(int ACol, int ARow, bool &IsFixed) override
    {
        TLoomStringGrid::IsFixedCell(ACol, ARow, IsFixed);
        if (Fixed && ACol == 1)
            IsFixed = true;
    }
};

TEST_F(GridClipboard, PasteKeepsTheRulesOfADerivedGrid)
{
    for (const bool fixed : {false, true}) {
        auto *g = new TOwnRulesGrid(Form);
        g->Fixed = fixed;
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        g->SetColCount(4);
        g->SetRowCount(3);
        g->SetOptions(g->Options() + goEditing);
        int rows = 0, cols = 0;
        g->PasteTextAtCell(0, 0, rows, cols, QStringLiteral("a\tb\tc\td\r\ne\tf\tg\th"));
        QStringList got;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c)
                got << g->Cells(c, r);
        EXPECT_EQ(got.join(u','), fixed ? QStringLiteral("a,,c,d,e,,g,h") : QStringLiteral("a,b,,d,e,f,,h"));
        delete g;
    }
}

// A block pasted near the bottom stops above the footer row, whose text
// stays: without growing the grid the lines beyond are left out; growing, the
// rows the block needs come above the footer, which keeps its place at the
// bottom. A fixed right column is never pasted over either.
TEST_F(GridClipboard, PasteStopsAboveTheFooterAndBeforeTheFixedRightColumn)
{
    const QString block = QStringLiteral("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\nj\tk\tl");
    auto row = [&](int r) {
        QStringList out;
        for (int c = 0; c < Grid->ColCount(); ++c)
            out << Grid->Cells(c, r);
        return out.join(u',');
    };
    struct Case
    {
        bool grow;
        QStringList rows; // every row after the paste at (1, 3)
    };
    const Case cases[] = {
        {false, {"k,k,k,k,k", "k,k,k,k,k", "k,k,k,k,k", "k,a,b,c,k", "k,d,e,f,k", "sum,sum,sum,sum,sum"}},
        {true,
         {"k,k,k,k,k", "k,k,k,k,k", "k,k,k,k,k", "k,a,b,c,k", "k,d,e,f,k", ",g,h,i,", ",j,k,l,",
          "sum,sum,sum,sum,sum"}},
    };
    // Five rows of "k" above a footer row of "sum".
    auto fiveRowsAndAFooter = [&] {
        Grid->SetFixedFooters(0);
        Grid->SetRowCount(6);
        Grid->SetFixedFooters(1);
        for (int col = 0; col < Grid->ColCount(); ++col)
            for (int r = 0; r < Grid->RowCount(); ++r)
                Grid->SetCells(col, r, r == 5 ? QStringLiteral("sum") : QStringLiteral("k"));
    };
    for (const bool rules : {false, true}) {
        SCOPED_TRACE(rules ? "through the cell rules" : "straight into the store");
        TLoomGridUndoRedo *undo = rules ? new TLoomGridUndoRedo(Form) : nullptr;
        Grid->SetUndoRedo(undo);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.grow ? "growing" : "not growing");
            Grid->SetFixedRightCols(0);
            fiveRowsAndAFooter();
            Grid->Navigation()->SetAllowClipboardRowGrow(c.grow);
            PutText(block);
            Select(1, 3, 1, 3);
            Grid->PasteSelectionFromClipboard();
            QStringList rows;
            for (int r = 0; r < Grid->RowCount(); ++r)
                rows << row(r);
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(Grid->FixedFooters(), 1);
        }

        // The same block one column further right, with a fixed right column:
        // without growing the columns the block stops before it.
        Grid->SetFixedRightCols(1);
        for (int r = 0; r < 5; ++r)
            Grid->SetCells(4, r, QStringLiteral("fix"));
        Grid->Navigation()->SetAllowClipboardRowGrow(false);
        Grid->Navigation()->SetAllowClipboardColGrow(false);
        int rows = 0, cols = 0;
        Grid->PasteTextAtCell(2, 3, rows, cols, block);
        EXPECT_EQ(row(3), QStringLiteral("k,a,a,b,fix"));
        EXPECT_EQ(row(4), QStringLiteral("k,d,d,e,fix"));
        Grid->Navigation()->SetAllowClipboardColGrow(true);

        // A block pasted on the footer row itself changes nothing, growing or
        // not: no rows come in above the footer to take the block.
        for (const bool grow : {false, true}) {
            fiveRowsAndAFooter();
            Grid->Navigation()->SetAllowClipboardRowGrow(grow);
            int pastedRows = 0, pastedCols = 0;
            Grid->PasteTextAtCell(1, 5, pastedRows, pastedCols, block);
            EXPECT_EQ(Grid->RowCount(), 6) << "growing " << grow;
            EXPECT_EQ(row(4), QStringLiteral("k,k,k,k,k")) << "growing " << grow;
            EXPECT_EQ(row(5), QStringLiteral("sum,sum,sum,sum,sum")) << "growing " << grow;
        }
        Grid->SetUndoRedo(nullptr);
        delete undo;
    }
}

// Ctrl+V of a block that reaches past the fixed right columns of a grid that
// may grow: the grid grows before them, every pasted field is written, and
// the fixed right columns keep their texts at the right, from the text block
// as from the grid's own cells format.
TEST_F(GridClipboard, AGrowingPasteKeepsEveryFieldAndTheFixedRightColumns)
{
    struct TCase
    {
        const char *Name;
        int Right;          // fixed right columns of the 5
        bool Grow;          // AllowClipboardColGrow
        bool Cells;         // the block travels in the grid's cells format
        const char *Block;  // pasted at column 2 of row 1
        QStringList Rows;   // rows 0 to 2 after the paste
    };
    const TCase cases[] = {
        {"one line", 1, true, false, "a\tb\tc\td",
         {"k,k,k,k,,,R", "k,k,a,b,c,d,R", "k,k,k,k,,,R"}},
        {"two lines", 1, true, false, "a\tb\tc\td\r\ne\tf\tg\th",
         {"k,k,k,k,,,R", "k,k,a,b,c,d,R", "k,k,e,f,g,h,R"}},
        {"two fixed right columns", 2, true, false, "a\tb\tc",
         {"k,k,k,,,R,R", "k,k,a,b,c,R,R", "k,k,k,,,R,R"}},
        {"a block that fits", 1, true, false, "a\tb", {"k,k,k,k,R", "k,k,a,b,R", "k,k,k,k,R"}},
        {"no fixed right column", 0, true, false, "a\tb\tc\td",
         {"k,k,k,k,k,", "k,k,a,b,c,d", "k,k,k,k,k,"}},
        {"not growing: the grid's end stops the block", 1, false, false, "a\tb\tc\td",
         {"k,k,k,k,R", "k,k,a,b,R", "k,k,k,k,R"}},
        {"cells format", 1, true, true, "a\tb\tc\td", {"k,k,k,k,,,R", "k,k,a,b,c,d,R", "k,k,k,k,,,R"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *g = new TLoomStringGrid(Form);
        g->SetParent(Form);
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        g->SetColCount(5);
        g->SetRowCount(3);
        g->SetOptions(g->Options() + goEditing);
        g->SetFixedRightCols(c.Right);
        for (int col = 0; col < 5; ++col)
            for (int r = 0; r < 3; ++r)
                g->SetCells(col, r, col >= 5 - c.Right ? QStringLiteral("R") : QStringLiteral("k"));
        g->Navigation()->SetAllowClipboardShortCuts(true);
        g->Navigation()->SetAllowClipboardColGrow(c.Grow);
        g->Navigation()->SetAllowClipboardRowGrow(false);
        g->Navigation()->SetAllowFmtClipboard(c.Cells);
        if (c.Cells) {
            // The block copied from part of another grid, cells format and text.
            auto *source = new TLoomStringGrid(Form);
            source->SetFixedRows(0);
            source->SetFixedCols(0);
            const QStringList lines = QString::fromLatin1(c.Block).split(QStringLiteral("\r\n"));
            source->SetRowCount(int(lines.size()) + 1);
            source->SetColCount(int(lines[0].split(u'\t').size()));
            for (int r = 0; r < lines.size(); ++r)
                for (int col = 0; col < source->ColCount(); ++col)
                    source->SetCells(col, r, lines[r].split(u'\t').value(col));
            source->Navigation()->SetAllowFmtClipboard(true);
            source->SetSelection({0, 0, source->ColCount() - 1, int(lines.size()) - 1});
            source->CopySelectionToClipboard();
            ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(CellsMimeType)));
            delete source;
        } else {
            PutText(QString::fromLatin1(c.Block));
        }
        ShowActive(Form);
        g->SetFocus();
        g->SetSelection({2, 1, 2, 1});
        Key(Qt::Key_V, Qt::ControlModifier);
        QStringList rows;
        for (int r = 0; r < 3; ++r) {
            QStringList cells;
            for (int col = 0; col < g->ColCount(); ++col)
                cells << g->Cells(col, r);
            rows << cells.join(u',');
        }
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(g->FixedRightCols(), c.Right);
        delete g;
    }
}

// With a hidden column the display and real column indices differ: the
// grid still grows right before its fixed right column, and the hidden
// column keeps its text.
TEST_F(GridClipboard, AGrowingPasteWithAHiddenColumnGrowsBeforeTheFixedRightColumn)
{
    auto *g = new TLoomStringGrid(Form);
    g->SetParent(Form);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetColCount(6);
    g->SetRowCount(3);
    g->SetOptions(g->Options() + goEditing);
    for (int col = 0; col < 6; ++col)
        for (int r = 0; r < 3; ++r)
            g->SetCells(col, r, col == 5 ? QStringLiteral("R") : col == 1 ? QStringLiteral("h") : QStringLiteral("k"));
    g->HideColumn(1);
    g->SetFixedRightCols(1);
    g->Navigation()->SetAllowClipboardShortCuts(true);
    g->Navigation()->SetAllowClipboardColGrow(true);
    g->Navigation()->SetAllowClipboardRowGrow(false);
    PutText(QStringLiteral("a\tb\tc\td"));
    ShowActive(Form);
    g->SetFocus();
    // Display column 2 is the grid's real column 3.
    g->SetSelection({2, 1, 2, 1});
    Key(Qt::Key_V, Qt::ControlModifier);
    const auto rows = [g] {
        QStringList out;
        for (int r = 0; r < 3; ++r) {
            QStringList cells;
            for (int col = 0; col < g->TotalColCount(); ++col)
                cells << g->AllCells(col, r);
            out << cells.join(u',');
        }
        return out;
    };
    EXPECT_EQ(g->ColCount(), 7);
    EXPECT_EQ(rows(), QStringList({"k,h,k,k,k,,,R", "k,h,k,a,b,c,d,R", "k,h,k,k,k,,,R"}));
    EXPECT_EQ(g->FixedRightCols(), 1);
    delete g;
}

TEST_F(GridClipboard, PasteGrowsTheGridAndLeavesNonEditableGridsAlone)
{
    Grid->Navigation()->SetAllowClipboardColGrow(true);
    Grid->Navigation()->SetAllowClipboardRowGrow(true);
    PutText(QStringLiteral("1\t2\t3\n4\t5\t6"));
    Select(3, 5, 3, 5);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->ColCount(), 6);
    EXPECT_EQ(Grid->RowCount(), 7);
    EXPECT_EQ(Grid->Cells(5, 6), "6");

    Grid->SetOptions(Grid->Options() - goEditing);
    PutText(QStringLiteral("z"));
    Select(0, 0, 0, 0);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->Cells(0, 0), "");
}

// A pasted field in the encoded wide form ("|\\", then the high and the low
// byte of each character) reaches the wide paste events as its characters
// and is stored encoded, in the wide form; any other field (one that only
// starts so: an odd number of bytes) the plain events as it stands. Each
// event comes once, in the order of the fields, the last field of a block
// too, and a refusal by either event keeps the cell.
TEST_F(GridClipboard, FieldsInTheWideFormPasteThroughTheWideEvents)
{
    // Of Greek letters (no byte of theirs is 0, a tab or a line break).
    const QString omegaLambda = QStringLiteral("\u03A9\u03BB"), mu = QStringLiteral("\u03BC");
    const QString encodedOL = gridtext::EncodeWideText(omegaLambda), encodedMu = gridtext::EncodeWideText(mu);
    const QString typedLook = QStringLiteral("|\\AB"), odd = QStringLiteral("|\\abc");
    const QString refusedWide = gridtext::EncodeWideText(QStringLiteral("no"));
    QStringList log;
    Grid->OnClipboardBeforePasteWideCell = [&](TObject *, int c, int r, QString &v, bool &allow) {
        log << QStringLiteral("wide before %1,%2 %3").arg(c).arg(r).arg(v);
        allow = v != QLatin1String("no");
    };
    Grid->OnClipboardAfterPasteWideCell = [&](TObject *, int c, int r, const QString &v) {
        log << QStringLiteral("wide after %1,%2 %3").arg(c).arg(r).arg(v);
    };
    Grid->OnClipboardBeforePasteCell = [&](TObject *, int c, int r, QString &v, bool &allow) {
        log << QStringLiteral("before %1,%2 %3").arg(c).arg(r).arg(v);
        allow = c != 2;
    };
    Grid->OnClipboardAfterPasteCell = [&](TObject *, int c, int r, const QString &v) {
        log << QStringLiteral("after %1,%2 %3").arg(c).arg(r).arg(v);
    };
    Grid->Navigation()->SetAllowClipboardShortCuts(true);
    ShowActive(Form);
    Grid->SetFocus();
    Select(0, 1, 0, 1);
    PutText(encodedOL + QStringLiteral("\t") + typedLook + QStringLiteral("\tx\t") + refusedWide + QStringLiteral("\r\n")
            + odd + QStringLiteral("\t") + encodedMu);
    Key(Qt::Key_V, Qt::ControlModifier);
    const QString ab = QString(QChar(0x4142)); // "AB" read as one character's two bytes
    EXPECT_EQ(log, QStringList({QStringLiteral("wide before 0,1 ") + omegaLambda,
                                QStringLiteral("wide after 0,1 ") + omegaLambda, QStringLiteral("wide before 1,1 ") + ab,
                                QStringLiteral("wide after 1,1 ") + ab, QStringLiteral("before 2,1 x"),
                                QStringLiteral("wide before 3,1 no"), QStringLiteral("before 0,2 ") + odd,
                                QStringLiteral("after 0,2 ") + odd, QStringLiteral("wide before 1,2 ") + mu,
                                QStringLiteral("wide after 1,2 ") + mu}));
    EXPECT_EQ(Grid->Cells(0, 1), encodedOL);
    EXPECT_EQ(Grid->Cells(1, 1), typedLook);
    EXPECT_EQ(Grid->Cells(2, 1), QString()) << "refused by the plain event";
    EXPECT_EQ(Grid->Cells(3, 1), QString()) << "refused by the wide event";
    EXPECT_EQ(Grid->Cells(0, 2), odd);
    EXPECT_EQ(Grid->Cells(1, 2), encodedMu);
    for (const auto &[c, r, wide] : {std::tuple{0, 1, true}, {1, 1, true}, {0, 2, false}, {1, 2, true}})
        EXPECT_EQ(Grid->IsWideCell(c, r), wide) << c << "," << r;

    // Without any paste event the fields take their forms all the same.
    Grid->OnClipboardBeforePasteWideCell = nullptr;
    Grid->OnClipboardAfterPasteWideCell = nullptr;
    Grid->OnClipboardBeforePasteCell = nullptr;
    Grid->OnClipboardAfterPasteCell = nullptr;
    Select(0, 4, 0, 4);
    PutText(encodedMu + QStringLiteral("\t") + odd);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Grid->IsWideCell(0, 4));
    EXPECT_FALSE(Grid->IsWideCell(1, 4));
    EXPECT_EQ(Grid->Cells(0, 4), encodedMu);
    EXPECT_EQ(Grid->Cells(1, 4), odd);
}

// The grid's own copy, cut and paste keep every cell's characters: the text
// other programs read holds a wide cell's characters (pasted back from the
// text alone, the cell is plain and holds them), a plain text that reads
// like an encoding goes as the encoding of itself (so it comes back with
// exactly its characters, in a wide cell, through the wide events). The
// grid-cells format, offered and taken, brings every cell back in its form.
// One copied wide cell pasted over a block fills it with its characters.
TEST_F(GridClipboard, CopiedAndCutCellsComeBackWithTheirCharactersAndTheCellsFormatKeepsTheirForm)
{
    struct TCell
    {
        QString Chars;
        bool Wide;
        bool BackWideByText; // the pasted cell's form, from the text
    } const cells[] = {
        {QStringLiteral("\u0141\u00F3d\u017A \u03A9"), true, false}, // "Łódź Ω"
        {QStringLiteral("|\\AB"), false, true},
        {QStringLiteral("|\\abc"), false, false},
        {QStringLiteral("x"), false, false},
        {QStringLiteral("\u0909\u010D"), true, false}, // bytes 09 09 (a tab) and 01 0D (a carriage return)
        {QStringLiteral("|\\"), false, false},
        {QStringLiteral("|\\AB"), true, true}, // characters that read as an encoding go as the cell's encoding
    };
    const int n = int(std::size(cells));
    Grid->SetColCount(n);
    Grid->SetRowCount(8);
    QStringList wideTold;
    Grid->OnClipboardBeforePasteWideCell = [&](TObject *, int c, int r, QString &v, bool &) {
        wideTold << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(v);
    };
    const auto characters = [this](int c, int r) {
        return Grid->IsWideCell(c, r) ? gridtext::DecodeWideText(Grid->Cells(c, r)) : Grid->Cells(c, r);
    };
    Grid->Navigation()->SetAllowClipboardShortCuts(true);
    ShowActive(Form);
    Grid->SetFocus();
    for (const bool format : {false, true}) {
        Grid->Navigation()->SetAllowFmtClipboard(format);
        for (const int r : {0, 2})
            for (int c = 0; c < n; ++c) {
                if (cells[c].Wide)
                    Grid->SetWideCells(c, r, gridtext::EncodeWideText(cells[c].Chars));
                else
                    Grid->SetCells(c, r, cells[c].Chars);
            }
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(cut ? "cut" : "copied") + (format ? ", with the cells format" : ", as text"));
            const int from = cut ? 2 : 0, to = from + 1;
            Select(0, from, n - 1, from);
            Key(cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
            const QStringList text = QGuiApplication::clipboard()->text().split(u'\t');
            ASSERT_EQ(text.size(), n);
            EXPECT_EQ(text[0], cells[0].Chars) << "other programs read the characters";
            EXPECT_EQ(text[4], cells[4].Chars);
            EXPECT_EQ(text[1], gridtext::EncodeWideText(QStringLiteral("|\\AB")));
            EXPECT_EQ(text[6], text[1]) << "characters that read as an encoding go as the cell's encoding";
            wideTold.clear();
            Select(0, to, 0, to);
            Key(Qt::Key_V, Qt::ControlModifier);
            for (int c = 0; c < n; ++c) {
                SCOPED_TRACE(c);
                EXPECT_EQ(characters(c, to), cells[c].Chars);
                EXPECT_EQ(Grid->IsWideCell(c, to), format ? cells[c].Wide || cells[c].BackWideByText
                                                          : cells[c].BackWideByText);
                if (cut) {
                    EXPECT_EQ(Grid->Cells(c, from), QString());
                }
            }
            EXPECT_EQ(wideTold, format ? QStringList()
                                       : QStringList({QStringLiteral("1,%1 |\\AB").arg(to),
                                                      QStringLiteral("6,%1 |\\AB").arg(to)}));
        }
    }

    // One wide cell over a block of two by two: every cell holds its
    // characters.
    Grid->Navigation()->SetAllowFmtClipboard(false);
    Grid->SetWideCells(0, 0, gridtext::EncodeWideText(cells[0].Chars));
    Select(0, 0, 0, 0);
    Key(Qt::Key_C, Qt::ControlModifier);
    Grid->Navigation()->SetAllowSmartClipboard(true);
    Select(1, 5, 2, 6);
    Grid->PasteSelectionFromClipboard();
    for (const auto &[c, r] : {std::pair{1, 5}, {2, 5}, {1, 6}, {2, 6}})
        EXPECT_EQ(characters(c, r), cells[0].Chars) << c << "," << r;
}

// A wide cell whose encoding holds any byte from 0 to 31 (at either place of
// a character), on its own beside plain cells: the copied text holds its
// characters, a paste of that text gives them back plain, and the grid-cells
// format gives the cell back wide. The neighbours stay whole.
TEST_F(GridClipboard, EveryByteOfAWideCellTravelsAsItsCharacters)
{
    std::vector<QChar> chars;
    for (char16_t b = 0; b < 32; ++b) {
        chars.emplace_back(char16_t(0x4E00 | b));
        chars.emplace_back(char16_t((b << 8) | 0x41));
    }
    Grid->SetColCount(3);
    Grid->SetRowCount(4);
    for (const bool format : {false, true}) {
        Grid->Navigation()->SetAllowFmtClipboard(format);
        for (QChar ch : chars) {
            SCOPED_TRACE(QStringLiteral("U+%1%2").arg(int(ch.unicode()), 4, 16, QLatin1Char('0'))
                             .arg(format ? QStringLiteral(", with the cells format") : QString())
                             .toStdString());
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    Grid->SetCells(c, r, QString());
            Grid->SetCells(0, 0, QStringLiteral("above"));
            Grid->SetCells(0, 1, QStringLiteral("left"));
            Grid->SetWideCells(1, 1, gridtext::EncodeWideText(QString(ch)));
            Grid->SetCells(2, 1, QStringLiteral("right"));
            Select(0, 0, 2, 1);
            Grid->CopySelectionToClipboard();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("above\t\t\r\nleft\t") + ch +
                                                                QStringLiteral("\tright\r\n"));
            Select(0, 2, 0, 2);
            Grid->PasteSelectionFromClipboard();
            EXPECT_EQ(Grid->Cells(0, 2), QStringLiteral("above"));
            EXPECT_EQ(Grid->Cells(1, 2), QString());
            EXPECT_EQ(Grid->Cells(0, 3), QStringLiteral("left"));
            EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("right"));
            EXPECT_EQ(Grid->IsWideCell(1, 3), format);
            const QString back = Grid->Cells(1, 3);
            EXPECT_EQ(format ? gridtext::DecodeWideText(back) : back, QString(ch));
        }
    }
}

TEST(FillSeries, DatesTimesNumbersAndWhereTheyEnd)
{
    FormatSettingsGuard guard(TFormatSettings::Invariant()); // m/d/yyyy, h:nn:ss, "."
    struct Case
    {
        QString X, Y;
        TSeriesKind Kind;
        QString Values; // every value the series makes, at most six
    };
    const Case cases[] = {
        {"11/15/2024", "12/15/2024", TSeriesKind::Dates, "11/15/2024,12/15/2024,1/15/2025,2/15/2025,3/15/2025,4/15/2025"},
        {"1/30/2024", "1/31/2024", TSeriesKind::Dates, "1/30/2024,1/31/2024,2/1/2024,2/2/2024,2/3/2024,2/4/2024"},
        {"3/1/2024", "3/1/2025", TSeriesKind::Dates, "3/1/2024,3/1/2025,3/1/2026,3/1/2027,3/1/2028,3/1/2029"},
        // Years and days both differ: the plain difference (365 days) is the step.
        {"2/29/2024", "2/28/2025", TSeriesKind::Dates, "2/29/2024,2/28/2025,2/28/2026,2/28/2027,2/28/2028,2/27/2029"},
        // Two months a step: September has no 31st, so the fill ends after July.
        {"1/31/2024", "3/31/2024", TSeriesKind::Dates, "1/31/2024,3/31/2024,5/31/2024,7/31/2024"},
        {"10:00", "10:30", TSeriesKind::Dates, "10:00:00,10:30:00,11:00:00,11:30:00,12:00:00,12:30:00"},
        {"1/5/2024", "13/5/2024", TSeriesKind::Dates, ""}, // no month 13: nothing at all
        {"1.5", "2.5", TSeriesKind::Decimals, "1.50,2.50,3.50,4.50,5.50,6.50"},
        {"1.5", "x", TSeriesKind::Decimals, ""},
        {"10", "7", TSeriesKind::Integers, "10,7,4,1,-2,-5"},
        {"$10", "17", TSeriesKind::Integers, "16,17,18,19,20,21"},
        {"2147483647", "-2147483648", TSeriesKind::Integers,
         "2147483647,-2147483648,-6442450943,-10737418238,-15032385533,-19327352828"},
        {"a", "b", TSeriesKind::None, ""},
        {"5", "", TSeriesKind::None, ""},
    };
    for (const Case &c : cases) {
        TFillSeries series(c.X, c.Y, QStringLiteral("%.2f"));
        EXPECT_EQ(series.Kind(), c.Kind) << c.X.toStdString();
        QStringList got;
        QString v;
        while (got.size() < 6 && series.Next(v))
            got << v;
        EXPECT_EQ(got.join(u','), c.Values) << c.X.toStdString() << " " << c.Y.toStdString();
    }
    // The regional separators decide.
    TFormatSettings de = TFormatSettings::Invariant();
    de.DecimalSeparator = u',';
    de.DateSeparator = u'.';
    de.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    FormatSettingsGuard german(de);
    TFillSeries months(QStringLiteral("15.01.2024"), QStringLiteral("15.02.2024"), QStringLiteral("%.2f"));
    TFillSeries decimals(QStringLiteral("1,5"), QStringLiteral("2"), QStringLiteral("%.2f"));
    QString a, b, c2, d;
    ASSERT_TRUE(months.Next(a) && months.Next(b) && months.Next(c2));
    EXPECT_EQ(c2, QStringLiteral("15.03.2024"));
    ASSERT_TRUE(decimals.Next(d) && decimals.Next(d));
    EXPECT_EQ(d, QStringLiteral("2,00"));
}

TEST_F(GridClipboard, SmartFill)
{
    FormatSettingsGuard guard(TFormatSettings::Invariant());
    Grid->Navigation()->SetAllowSmartClipboard(true);
    struct Case
    {
        QString Text;
        TGridRect Sel;
        int Col;
        QString Column;
    };
    const Case cases[] = {
        {"1\r\n2\r\n", {0, 0, 0, 4}, 0, "1,2,3,4,5"},
        {"10\r\n7\r\n", {0, 0, 0, 3}, 0, "10,7,4,1"},
        {"1.5\r\n2\r\n", {0, 0, 0, 3}, 0, "1.50,2.00,2.50,3.00"},
        {"a\r\nb\r\n", {0, 0, 0, 4}, 0, "a,b,a,b,a"},
        {"1.5\r\n2.5\r\n", {0, 0, 0, 3}, 0, "1.50,2.50,3.50,4.50"},
        {"1/15/2024\r\n2/15/2024\r\n", {0, 0, 0, 3}, 0, "1/15/2024,2/15/2024,3/15/2024,4/15/2024"},
        {"8:15\r\n8:45\r\n", {0, 0, 0, 2}, 0, "8:15:00,8:45:00,9:15:00"},
        {"1.5\r\nnone\r\n", {0, 0, 0, 3}, 0, "1.5,none,,"}, // a failed conversion fills nothing
        {"x", {1, 0, 3, 2}, 2, "x,x,x"},
    };
    for (const Case &c : cases) {
        for (int col = 0; col < Grid->ColCount(); ++col)
            for (int r = 0; r < Grid->RowCount(); ++r)
                Grid->SetCells(col, r, QString());
        PutText(c.Text);
        Select(c.Sel.Left, c.Sel.Top, c.Sel.Right, c.Sel.Bottom);
        Grid->PasteSelectionFromClipboard();
        EXPECT_EQ(Column(c.Col, c.Sel.Top, c.Sel.Bottom), c.Column) << c.Text.toStdString();
    }
    // Nine cells of the 3 x 3 selection got "x".
    EXPECT_EQ(Column(1, 0, 2) + Column(3, 0, 2), "x,x,xx,x,x");
    EXPECT_EQ(Grid->Cells(4, 0), "");

    // One row pasted over a block repeats down it, one column across it.
    for (const auto &[text, sel, expected] :
         {std::tuple{QStringLiteral("a\tb"), TGridRect{2, 2, 3, 4}, QStringLiteral("a,a,a|b,b,b")},
          std::tuple{QStringLiteral("p\r\nq"), TGridRect{2, 2, 3, 3}, QStringLiteral("p,q|p,q")}}) {
        for (int col = 0; col < Grid->ColCount(); ++col)
            for (int r = 0; r < Grid->RowCount(); ++r)
                Grid->SetCells(col, r, QString());
        PutText(text);
        Select(sel.Left, sel.Top, sel.Right, sel.Bottom);
        Grid->PasteSelectionFromClipboard();
        EXPECT_EQ(Column(2, sel.Top, sel.Bottom) + "|" + Column(3, sel.Top, sel.Bottom), expected)
            << text.toStdString();
        EXPECT_EQ(Grid->Selection().Bottom, sel.Bottom);
    }
}

TEST_F(GridClipboard, CheckBoxesTakePastedValuesAsTheirState)
{
    Grid->Navigation()->SetAllowSmartClipboard(true);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Grid->AddCheckBox(c, r, false, false);
    bool state = false;
    PutText(QStringLiteral("Y\tx"));
    Select(0, 0, 0, 0);
    Grid->PasteSelectionFromClipboard();
    EXPECT_TRUE(Grid->GetCheckBoxState(0, 0, state) && state);
    EXPECT_TRUE(Grid->GetCheckBoxState(1, 0, state) && !state);
    // One checked box repeated over a selection checks every box.
    PutText(QStringLiteral("Y"));
    Select(0, 1, 2, 2);
    Grid->PasteSelectionFromClipboard();
    for (int c = 0; c < 3; ++c)
        for (int r = 1; r < 3; ++r)
            EXPECT_TRUE(Grid->GetCheckBoxState(c, r, state) && state) << c << "," << r;
}

TEST_F(GridClipboard, SeriesCountsCellsItDoesNotWrite)
{
    Grid->Navigation()->SetAllowSmartClipboard(true);
    Grid->OnCanEditCell = [](TObject *, int ARow, int, bool &CanEdit) { CanEdit = ARow != 2; };
    Grid->SetCells(0, 2, QStringLiteral("fixed"));
    int marked = 0;
    Grid->ShowModified()->SetEnabled(true);
    PutText(QStringLiteral("1\r\n2\r\n"));
    Select(0, 0, 0, 4);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Column(0, 0, 4), "1,2,fixed,4,5");
    for (int r = 0; r <= 4; ++r)
        marked += Grid->RowModified(r) ? 1 : 0;
    EXPECT_EQ(marked, 4);
}

TEST_F(GridClipboard, PasteAroundHiddenColumnsAsksTheShownColumn)
{
    // Shown columns 0, 1, 2 are real columns 0, 2, 3; real column 3 is read-only.
    Grid->OnCanEditCell = [](TObject *, int, int ACol, bool &CanEdit) { CanEdit = ACol != 3; };
    for (int c = 0; c < 5; ++c)
        Grid->SetCells(c, 0, QStringLiteral("k"));
    Grid->HideColumn(1);
    int rows = 0, cols = 0;
    Grid->PasteTextAtCell(0, 0, rows, cols, QStringLiteral("a\tb\tc"));
    Grid->UnHideColumn(1);
    EXPECT_EQ(Grid->Cells(0, 0), "a");
    EXPECT_EQ(Grid->Cells(1, 0), "k");
    EXPECT_EQ(Grid->Cells(2, 0), "b");
    EXPECT_EQ(Grid->Cells(3, 0), "k");
}

TEST_F(GridClipboard, CutIsUndoneInOneStep)
{
    auto *undo = new TLoomGridUndoRedo(Form);
    Grid->SetUndoRedo(undo);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Grid->SetCells(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    undo->Reset();
    Select(0, 0, 2, 2);
    Grid->CutSelectionToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "00\t10\t20\r\n01\t11\t21\r\n02\t12\t22\r\n");
    EXPECT_EQ(Column(1, 0, 2), ",,");
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(Column(0, 0, 2) + Column(2, 0, 2), "00,01,0220,21,22");
    Grid->SetUndoRedo(nullptr);
}

TEST_F(GridClipboard, DisjunctRowsAndMergedCornersDecideWhatIsCopied)
{
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 6; ++r)
            Grid->SetCells(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    // A corner inside a merged area takes the whole area along.
    Grid->MergeCells(1, 1, 2, 2);
    Select(2, 2, 3, 2);
    Grid->CopySelectionToClipboard();
    EXPECT_EQ(Grid->Selection().Left, 1);
    EXPECT_EQ(Grid->Selection().Top, 1);
    EXPECT_EQ(Grid->Selection().Right, 3);
    EXPECT_EQ(Grid->Selection().Bottom, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "11\t21\t31\r\n12\t22\t32\r\n");
    Grid->SplitCells(1, 1);

    // Disjunct rows: the selected rows of the whole range, in text and HTML.
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->SetRowSelect(1, true);
    Grid->SetRowSelect(3, true);
    Select(0, 0, 0, 0);
    Grid->CopySelectionToClipboard();
    const QMimeData *d = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(d->text(), "01\t11\t21\t31\t41\r\n03\t13\t23\t33\t43\r\n");
    EXPECT_TRUE(d->html().contains(QStringLiteral("<td>43</td>")));
    EXPECT_FALSE(d->html().contains(QStringLiteral("<td>42</td>")));
    // Cutting empties the selected rows whole.
    Grid->CutSelectionToClipboard();
    EXPECT_EQ(Column(4, 0, 4), "40,,42,,44");
    EXPECT_EQ(Column(0, 0, 4), "00,,02,,04");
}

TEST_F(GridClipboard, FormattedCellsTravelInTheirOwnType)
{
    Grid->Navigation()->SetAllowFmtClipboard(true);
    Grid->SetCells(0, 0, "p");
    Grid->SetCells(1, 0, "q");
    Select(0, 0, 1, 0);
    Grid->CopySelectionToClipboard();
    const QMimeData *d = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(d->hasFormat(QString::fromLatin1(CellsMimeType)));
    // The text is there as well, but the formatted form wins.
    EXPECT_EQ(d->text(), "p\tq");
    Select(2, 4, 2, 4);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->Cells(2, 4), "p");
    EXPECT_EQ(Grid->Cells(3, 4), "q");
}

TEST_F(GridClipboard, LyingClipboardDataIsRefusedWhole)
{
    Grid->Navigation()->SetAllowFmtClipboard(true);
    Grid->Navigation()->SetAllowRTFClipboard(true);
    Grid->SetCells(0, 0, "keep");
    // A real payload to twist.
    Select(0, 0, 1, 1);
    Grid->CopySelectionToClipboard();
    const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(CellsMimeType));
    ASSERT_FALSE(good.isEmpty());
    QByteArray truncated = good.left(good.size() - 3);
    QByteArray garbage(64, '\xff');
    // A 2 GB length (0x7fffffff) put over every size field of the header.
    for (qsizetype i = 0; i + 4 <= std::min<qsizetype>(good.size(), 40); i += 4) {
        QByteArray lie = good;
        lie.replace(i, 4, QByteArray("\xff\xff\xff\x7f", 4));
        PutData(QString::fromLatin1(CellsMimeType), lie);
        Select(3, 3, 3, 3);
        Grid->PasteSelectionFromClipboard();
        EXPECT_LE(Grid->RowCount(), MaxPasteRows);
        EXPECT_LE(Grid->ColCount(), MaxPasteCols);
    }
    Grid->SetColCount(5);
    Grid->SetRowCount(6);
    Grid->SetCells(3, 3, QString()); // a twist may still have been a valid stream
    for (const QByteArray &p : {truncated, garbage}) {
        PutData(QString::fromLatin1(CellsMimeType), p);
        Select(3, 3, 3, 3);
        Grid->PasteSelectionFromClipboard();
        EXPECT_EQ(Grid->Cells(3, 3), "");
        EXPECT_EQ(Grid->ColCount(), 5);
        EXPECT_EQ(Grid->RowCount(), 6);
    }
    // RTF that is not RTF, and text that is not UTF-8.
    PutData(QString::fromLatin1(RtfMimeType), QByteArray("plain\0{\\rtf1 x}", 15));
    Select(4, 0, 4, 0);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->Cells(4, 0), "");
    PutData(QStringLiteral("text/plain"), QByteArray("\xff\xfe\tok\r\n\xc3", 7));
    Select(0, 4, 0, 4);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->Cells(1, 4), "ok");
    EXPECT_EQ(Grid->Cells(0, 0), "keep");
}

TEST_F(GridClipboard, WholeGridAsHtmlWritesNoPictureFolder)
{
    Grid->SetCells(0, 0, "h");
    Grid->CopyToClipBoardAsHTML();
    const QMimeData *d = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(d->html().contains(QStringLiteral("h")));
    EXPECT_EQ(d->text(), d->html());
    EXPECT_TRUE(Grid->HTMLSettings()->ExportImages()); // switched back on
}

} // namespace
