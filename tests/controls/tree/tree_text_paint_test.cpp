// The string tree's text as the window paints it: per-cell fonts and colours,
// drawing and shortening by the owner, measuring, multi-line nodes, static
// text, cells spanning empty neighbours; the check image kinds; and the
// selection a tree with toAlwaysSelectNode keeps.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/drawn_text.h"

#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tree_test;

namespace {

// The pixels of a rectangle that have exactly `color`.
int CountColor(const QImage &img, const QRect &r, QColor color)
{
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            if (img.pixelColor(x, y).rgb() == color.rgb())
                ++n;
    return n;
}

// Pixels of a rectangle that differ from the background colour.
int CountInk(const QImage &img, const QRect &r, QColor background = QColor(255, 255, 255))
{
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
            if (img.pixelColor(x, y).rgb() != background.rgb())
                ++n;
    return n;
}

// A plain tree: no root lines, no buttons, texts from the map (column -1 or
// the column index), static texts from the second map.
struct TTextTree : TViewFixture
{
    std::map<std::pair<PTreeNode, TColumnIndex>, QString> Texts;
    std::map<PTreeNode, QString> Statics;

    TTextTree(int width = 300, int height = 120) : TViewFixture(width, height)
    {
        TTreePaintOptions po = Tree().TreeOptions().PaintOptions();
        po.Exclude(toShowRoot);
        po.Exclude(toShowTreeLines);
        po.Exclude(toShowButtons);
        Tree().TreeOptions().SetPaintOptions(po);
        Strings->OnGetText = [this](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType type, QString &text) {
            if (type == ttStatic) {
                auto s = Statics.find(n);
                text = s == Statics.end() ? QString() : s->second;
                return;
            }
            auto it = Texts.find({n, c});
            text = it == Texts.end() ? QString() : it->second;
        };
    }
    PTreeNode Add(const QString &text, TColumnIndex column = NoColumn)
    {
        PTreeNode n = Tree().AddChild(nullptr);
        Texts[{n, column}] = text;
        // The width measured while the node was added had no text yet.
        Strings->ResetCachedWidths(n, false);
        Top.push_back(n);
        View->UpdateScrollBars(false);
        return n;
    }
    void AddColumns(std::initializer_list<int> widths)
    {
        TTreeHeader &h = View->Header();
        for (int w : widths)
            h.Columns()->Add()->SetWidth(w);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        h.SetMainColumn(0);
    }
    QImage Render() { return View->RenderClient(); }
    // Row `row` of the client area (rows of 18 pixels).
    static QRect RowRect(int row, int left, int right) { return QRect(left, row * 18, right - left, 18); }
};

} // namespace

TEST(TreeTextPaint, NodeTextsTakeTheTreeFontsColourAndOnPaintTextsChanges)
{
    TTextTree f;
    PTreeNode a = f.Add(QStringLiteral("Alpha"));
    PTreeNode b = f.Add(QStringLiteral("Beta"));
    TFont font = *f.View->Font();
    font.SetColor(TColor(0xFF0000)); // blue in $00BBGGRR
    f.View->SetFont(font);
    EXPECT_EQ(f.Tree().Colors().NodeFontColor(), TColor(0xFF0000));
    QImage img = f.Render();
    EXPECT_GT(CountColor(img, TTextTree::RowRect(0, 0, 100), QColor(0, 0, 255)), 5) << "the tree font's colour";
    EXPECT_EQ(CountColor(img, TTextTree::RowRect(0, 0, 100), QColor(0, 0, 0)), 0);

    // A handler paints one cell's text red and bold: only that row changes.
    std::vector<TVSTTextType> types;
    f.Strings->OnPaintText = [&](TBaseNodeTree *, TCanvas *canvas, PTreeNode node, TColumnIndex, TVSTTextType type) {
        types.push_back(type);
        if (node == b) {
            canvas->Font()->SetColor(TColor(0x0000FF));
            canvas->Font()->SetStyle(TFontStyles{fsBold});
        }
    };
    img = f.Render();
    EXPECT_GT(CountColor(img, TTextTree::RowRect(1, 0, 100), QColor(255, 0, 0)), 5);
    EXPECT_EQ(CountColor(img, TTextTree::RowRect(0, 0, 100), QColor(255, 0, 0)), 0);
    EXPECT_GT(CountColor(img, TTextTree::RowRect(0, 0, 100), QColor(0, 0, 255)), 5);
    EXPECT_FALSE(types.empty());
    EXPECT_TRUE(std::all_of(types.begin(), types.end(), [](TVSTTextType t) { return t == ttNormal; }));
    (void)a;
}

TEST(TreeTextPaint, OnDrawTextReplacesTheDrawingAndOnShortenStringTheEllipsis)
{
    TTextTree f;
    f.AddColumns({60, 100});
    PTreeNode n = f.Add(QStringLiteral("a text far too long for sixty pixels"), 0);
    f.Texts[{n, 1}] = QStringLiteral("short");

    // Without handlers the long text is cut: the cell keeps ink, the next one
    // shows only its own text.
    QImage img = f.Render();
    EXPECT_GT(CountInk(img, TTextTree::RowRect(0, 4, 56)), 5);

    int asked = 0;
    int space = 0;
    f.Strings->OnShortenString = [&](TBaseNodeTree *, TCanvas *, PTreeNode, TColumnIndex column, const QString &s,
                                     int textSpace, QString &result, bool &done) {
        ++asked;
        EXPECT_EQ(column, 0);
        EXPECT_TRUE(s.startsWith(QStringLiteral("a text")));
        space = textSpace;
        result = QString();
        done = true;
    };
    img = f.Render();
    EXPECT_EQ(asked, 1) << "only the text that does not fit";
    // Margin 4 and two text margins of 4 leave 60 - 4 - 8 pixels.
    EXPECT_EQ(space, 48);
    EXPECT_EQ(CountInk(img, TTextTree::RowRect(0, 1, 59)), 0) << "the handler's (empty) text is drawn";

    // The owner draws the text itself: the default drawing is skipped.
    f.Strings->OnShortenString = nullptr;
    std::vector<TRect> rects;
    f.Strings->OnDrawText = [&](TBaseNodeTree *, TCanvas *canvas, PTreeNode, TColumnIndex column, const QString &,
                                const TRect &cellRect, bool &defaultDraw) {
        rects.push_back(cellRect);
        if (column == 1) {
            canvas->Brush()->SetColor(TColor(0x00FF00));
            canvas->Brush()->SetStyle(bsSolid);
            canvas->FillRect(cellRect);
            defaultDraw = false;
        }
    };
    img = f.Render();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_GT(CountColor(img, TTextTree::RowRect(0, 60, 160), QColor(0, 255, 0)), 100);
    EXPECT_GT(CountInk(img, TTextTree::RowRect(0, 4, 56)), 5) << "column 0 still drawn by default";
}

TEST(TreeTextPaint, MeasureEventsWidenTheHorizontalRange)
{
    TTextTree f(200, 100);
    f.Add(QStringLiteral("Node"));
    f.View->UpdateHorizontalRange();
    const uint32_t plain = f.Tree().RangeX();
    f.Strings->OnMeasureTextWidth = [](TBaseNodeTree *, TCanvas *, PTreeNode, TColumnIndex, const QString &text,
                                       int &extent) {
        EXPECT_EQ(text, QStringLiteral("Node"));
        extent += 500;
    };
    f.Strings->ResetCachedWidths(nullptr, true);
    f.View->UpdateHorizontalRange();
    EXPECT_EQ(f.Tree().RangeX(), plain + 500);
}

TEST(TreeTextPaint, AMultiLineNodeWrapsItsTextAndComputeNodeHeightMeasuresIt)
{
    TTextTree f(300, 200);
    f.AddColumns({90, 100});
    const QString words = QStringLiteral("alpha beta gamma delta epsilon");
    PTreeNode single = f.Add(words, 0);
    PTreeNode multi = f.Add(words, 0);
    f.Tree().SetMultiLine(multi, true);

    TBitmap scratch(1, 1);
    scratch.Canvas()->SetFont(*f.View->Font());
    const int line = f.View->ComputeNodeHeight(*scratch.Canvas(), single, 0);
    const int lines = f.View->ComputeNodeHeight(*scratch.Canvas(), multi, 0);
    EXPECT_GT(line, 0);
    EXPECT_GE(lines, 3 * line) << "five words in about 70 pixels need several lines";
    // The usual use: the row of a multi-line node as high as its text.
    f.Tree().SetNodeHeight(multi, uint32_t(lines + 4));

    const QImage img = f.Render();
    const int top = 18;
    // Ink on several text lines inside the first column, none past it.
    int inkedLines = 0;
    for (int y = top; y + line <= top + lines + 4; y += line)
        if (CountInk(img, QRect(4, y, 84, line)) > 0)
            ++inkedLines;
    EXPECT_GE(inkedLines, 3);
    EXPECT_EQ(CountInk(img, QRect(90, top, 100, lines + 4)), 0);
    // The single-line node keeps one line (cut with the ellipsis).
    EXPECT_EQ(CountInk(img, QRect(4, 0, 84, 2)), 0);
}

// A multi-line node breaks its text at blanks only: a word wider than the
// node's line stands alone on its line (shortened there), never broken into
// pieces that each read as a word. The row made as high as ComputeNodeHeight
// measures holds every line the paint lays out. Texts whose words fit break
// as they always did.
TEST(TreeTextPaint, AMultiLineNodeBreaksOnlyBetweenWordsAndItsMeasuredHeightHoldsItsLines)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList lineStarts; // how each laid-out line begins
    };
    const Case cases[] = {
        {"words that fit", QStringLiteral("alpha beta gamma delta epsilon"), {}},
        {"a word wider than the line", QStringLiteral("Sensor Supercalifragilisticexpialidocious"),
         {QStringLiteral("Sensor"), QStringLiteral("Super")}},
        {"the wide word first", QStringLiteral("Supercalifragilisticexpialidocious flow"),
         {QStringLiteral("Super"), QStringLiteral("flow")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TTextTree f(300, 200);
        f.AddColumns({90, 100});
        PTreeNode node = f.Add(k.text, 0);
        f.Tree().SetMultiLine(node, true);
        TBitmap scratch(1, 1);
        scratch.Canvas()->SetFont(*f.View->Font());
        const int measured = f.View->ComputeNodeHeight(*scratch.Canvas(), node, 0);
        f.Tree().SetNodeHeight(node, uint32_t(measured));

        TDrawnTextLog log;
        const QImage img = f.Render();
        const TDrawnText *drawn = nullptr;
        for (const TDrawnText &t : log.Texts())
            if (t.Text == k.text)
                drawn = &t;
        ASSERT_NE(drawn, nullptr);
        QStringList lines;
        for (const TDrawnLine &line : drawn->Lines) {
            lines << line.Text;
            EXPECT_TRUE(line.Drawn) << "line \"" << line.Text.toStdString() << "\" left out";
        }
        SCOPED_TRACE(lines.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(int(lines.size()) * drawn->LineHeight, measured) << "measured for other lines than painted";
        // Each line ends where a word ends.
        qsizetype at = 0;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            at = k.text.indexOf(lines[i], at);
            if (at < 0)
                break;
            at += lines[i].size();
            EXPECT_TRUE(at < k.text.size() && k.text.at(at).isSpace())
                << "a word broken after \"" << lines[i].toStdString() << "\"";
        }
        if (!k.lineStarts.isEmpty()) {
            EXPECT_EQ(lines.size(), k.lineStarts.size());
            for (qsizetype i = 0; i < std::min(lines.size(), k.lineStarts.size()); ++i)
                EXPECT_TRUE(lines[i].startsWith(k.lineStarts[i])) << lines[i].toStdString();
        }
        EXPECT_EQ(CountInk(img, QRect(90, 0, 100, measured)), 0) << "ink past the node's column";
    }
}

TEST(TreeTextPaint, StaticTextIsPaintedAfterTheTextOnlyWhenShown)
{
    TTextTree f;
    PTreeNode n = f.Add(QStringLiteral("Meter"));
    f.Statics[n] = QStringLiteral("(12 kWh)");
    f.Strings->OnPaintText = [](TBaseNodeTree *, TCanvas *canvas, PTreeNode, TColumnIndex, TVSTTextType type) {
        if (type == ttStatic)
            canvas->Font()->SetColor(TColor(0x0000FF));
    };
    QImage img = f.Render();
    EXPECT_EQ(CountColor(img, TTextTree::RowRect(0, 0, 300), QColor(255, 0, 0)), 0) << "not shown without the option";

    f.View->UpdateHorizontalRange();
    const uint32_t plainRange = f.Tree().RangeX();
    TCustomStringTreeOptions &o = f.Strings->TreeOptions();
    o.SetStringOptions(o.StringOptions() + TTreeStringOptions{toShowStaticText});
    img = f.Render();
    // The static text widens the area to scroll over, by its width and a
    // text margin.
    f.View->UpdateHorizontalRange();
    TBitmap measure(1, 1);
    measure.Canvas()->SetFont(*f.View->Font());
    EXPECT_EQ(f.Tree().RangeX(), plainRange + uint32_t(measure.Canvas()->TextWidth(QStringLiteral("(12 kWh)")) + 4));
    const QRect row = TTextTree::RowRect(0, 0, 300);
    ASSERT_GT(CountColor(img, row, QColor(255, 0, 0)), 5);
    // It starts right of the normal text: Margin + the text's width (with
    // both text margins) + one more text margin.
    TBitmap scratch(1, 1);
    scratch.Canvas()->SetFont(*f.View->Font());
    const int textEnd = 4 + 4 + scratch.Canvas()->TextWidth(QStringLiteral("Meter")) + 4;
    EXPECT_EQ(CountColor(img, QRect(0, 0, textEnd, 18), QColor(255, 0, 0)), 0);
    EXPECT_GT(CountColor(img, QRect(textEnd, 0, 300 - textEnd, 18), QColor(255, 0, 0)), 5);
}

TEST(TreeTextPaint, RestoredSelectionByText)
{
    TTextTree f;
    TTreeSelectionOptions so = f.Tree().TreeOptions().SelectionOptions();
    f.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toRestoreSelection, toMultiSelect});
    // Names by node; a node added later is named by `next`.
    std::map<PTreeNode, QString> names;
    QString next;
    f.Strings->OnGetText = [&](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType type, QString &text) {
        if (type == ttNormal)
            text = names.count(n) ? names[n] : next;
    };
    auto add = [&](const QString &name) {
        next = name;
        PTreeNode n = f.Tree().AddChild(nullptr);
        names[n] = name;
        return n;
    };
    PTreeNode a = add(QStringLiteral("Alpha"));
    PTreeNode b = add(QStringLiteral("Beta"));
    add(QStringLiteral("Gamma"));
    f.Tree().AddToSelection(b);
    f.Tree().AddToSelection(a);
    EXPECT_EQ(f.Strings->PreviouslySelected(), QStringList({"Alpha", "Beta"}));
    f.Tree().RemoveFromSelection(a);
    EXPECT_EQ(f.Strings->PreviouslySelected(), QStringList({"Beta"}));

    // A node that comes back with a selected text (case aside) is selected
    // again; another is not.
    PTreeNode again = add(QStringLiteral("BETA"));
    EXPECT_TRUE(f.Tree().Selected(again));
    PTreeNode other = add(QStringLiteral("Delta"));
    EXPECT_FALSE(f.Tree().Selected(other));

    // Nothing selected any more: nothing to restore.
    f.Tree().RemoveFromSelection(again);
    f.Tree().RemoveFromSelection(b);
    EXPECT_TRUE(f.Strings->PreviouslySelected().isEmpty());
    EXPECT_FALSE(f.Tree().Selected(add(QStringLiteral("Beta"))));
}

TEST(TreeAutoSpan, ACellsTextRunsOverTheEmptyCellsToItsRightAndTheyHitIt)
{
    TTextTree f(400, 100);
    f.AddColumns({60, 80, 80});
    PTreeNode n = f.Add(QStringLiteral("a long text that runs on and on"), 0);
    f.Texts[{n, 2}] = QStringLiteral("x");
    auto middleInk = [&] { return CountInk(f.Render(), TTextTree::RowRect(0, 62, 138)); };
    EXPECT_EQ(middleInk(), 0) << "without the option the text stops at its column";
    THitInfo hit;
    f.View->GetHitTestInfoAt(100, 9, true, hit);
    EXPECT_EQ(hit.HitColumn, 1);

    TTreeAutoOptions ao = f.Tree().TreeOptions().AutoOptions();
    f.Tree().TreeOptions().SetAutoOptions(ao + TTreeAutoOptions{toAutoSpanColumns});
    EXPECT_GT(middleInk(), 5) << "the text runs on over the empty second cell";
    f.View->GetHitTestInfoAt(100, 9, true, hit);
    EXPECT_EQ(hit.HitColumn, 0) << "the empty cell belongs to the spanning text";
    f.View->GetHitTestInfoAt(150, 9, true, hit);
    EXPECT_EQ(hit.HitColumn, 2) << "a cell with text stays its own";

    // A handler that calls the cell full stops the spanning.
    f.View->OnGetCellIsEmpty = [](TNodeTreeView *, PTreeNode, TColumnIndex, bool &isEmpty) { isEmpty = false; };
    EXPECT_EQ(middleInk(), 0);
}

TEST(TreeAutoSpan, CellContentMarginFromTheCellPaintEventOrTheDrawTree)
{
    TTextTree f;
    PTreeNode n = f.Add(QStringLiteral("x"));
    EXPECT_EQ(f.View->CellContentMargin(n, NoColumn, ccmtAllSides), TPoint(0, 0));
    std::vector<TNodeTreeView::TTreeCellPaintMode> modes;
    f.View->OnBeforeCellPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode, TColumnIndex,
                                    TNodeTreeView::TTreeCellPaintMode mode, const TRect &, TRect &content) {
        modes.push_back(mode);
        content.Left += 3;
        content.Top += 2;
        content.Right -= 5;
        content.Bottom -= 1;
    };
    EXPECT_EQ(f.View->CellContentMargin(n, NoColumn, ccmtAllSides), TPoint(8, 3));
    EXPECT_EQ(f.View->CellContentMargin(n, NoColumn, ccmtTopLeftOnly), TPoint(3, 2));
    EXPECT_EQ(f.View->CellContentMargin(n, NoColumn, ccmtBottomRightOnly), TPoint(5, 1));
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), TNodeTreeView::TTreeCellPaintMode::cpmGetContentMargin);

    auto drawTree = std::make_unique<TNodeDrawTree>(nullptr);
    TNodeDrawTree *d = drawTree.get();
    TNodeTreeView view(nullptr, std::move(drawTree));
    PTreeNode dn = d->AddChild(nullptr);
    d->OnGetCellContentMargin = [](TBaseNodeTree *, TCanvas *canvas, PTreeNode, TColumnIndex,
                                   TTreeCellContentMarginType type, TPoint &margin) {
        EXPECT_NE(canvas, nullptr);
        margin = type == ccmtTopLeftOnly ? TPoint(1, 1) : TPoint(6, 4);
    };
    EXPECT_EQ(view.CellContentMargin(dn, NoColumn, ccmtTopLeftOnly), TPoint(1, 1));
    EXPECT_EQ(view.CellContentMargin(dn, NoColumn, ccmtAllSides), TPoint(6, 4));
}

TEST(TreeCheckImageKinds, EachKindDrawsItsOwnBoxes)
{
    TTextTree f(200, 80);
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
    PTreeNode off = f.Add(QStringLiteral("off"));
    PTreeNode on = f.Add(QStringLiteral("on"));
    PTreeNode radio = f.Add(QStringLiteral("radio"));
    f.Tree().SetCheckType(off, TCheckType::ctCheckBox);
    f.Tree().SetCheckType(on, TCheckType::ctCheckBox);
    f.Tree().SetCheckType(radio, TCheckType::ctRadioButton);
    f.Tree().SetCheckState(on, csCheckedNormal);
    f.Tree().SetCheckState(radio, csCheckedNormal);
    // The three check images of the first rows, at x = Margin - 1 = 3.
    auto boxes = [&] {
        const QImage img = f.Render();
        QImage all(16, 54, QImage::Format_RGB32);
        for (int row = 0; row < 3; ++row)
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 16; ++x)
                    all.setPixel(x, row * 18 + y, img.pixel(3 + x, row * 18 + y));
        return all;
    };
    const TCheckImageKind kinds[] = {ckLightCheck, ckDarkCheck, ckLightTick, ckDarkTick, ckFlat,
                                     ckXP,         ckSystemFlat, ckSystemDefault};
    std::vector<QImage> seen;
    for (TCheckImageKind kind : kinds) {
        f.Tree().SetCheckImageKind(kind);
        const QImage img = boxes();
        // A box is drawn: not all background.
        EXPECT_GT(CountInk(img, QRect(0, 0, 16, 18)), 20) << int(kind);
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(img, seen[i]) << "kind " << int(kind) << " looks like kind " << int(kinds[i]);
        seen.push_back(img);
        // Checked and unchecked differ within every kind.
        EXPECT_NE(img.copy(0, 0, 16, 18), img.copy(0, 18, 16, 18)) << int(kind);
    }

    // Custom images: the program's own list; without one the system boxes.
    f.Tree().SetCheckImageKind(ckCustom);
    EXPECT_EQ(boxes(), seen.back());
    TImageList custom(16, 16);
    QImage blue(16 * 25, 16, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    TBitmap strip;
    strip.LoadFromImage(blue);
    custom.Add(strip);
    f.Tree().SetCustomCheckImages(&custom);
    const QImage own = boxes();
    EXPECT_EQ(own.pixelColor(8, 8), QColor(0, 0, 255));
    f.Tree().SetCustomCheckImages(nullptr);
}

TEST(TreeSelectionKeeping, AlwaysSelectNodeSelectsTheNextSiblingThenThePreviousThenTheParent)
{
    TViewFixture f(200, 200);
    f.AddTopLevel(3);
    TTreeSelectionOptions so = f.Tree().TreeOptions().SelectionOptions();
    f.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toAlwaysSelectNode});
    PTreeNode n0 = f.Top[0], n1 = f.Top[1], n2 = f.Top[2];
    f.Tree().AddToSelection(n1);
    f.Tree().DeleteNode(n1);
    EXPECT_TRUE(f.Tree().Selected(n2)) << "the next sibling";
    f.Tree().DeleteNode(n2);
    EXPECT_TRUE(f.Tree().Selected(n0)) << "the previous sibling";
    f.Tree().SetChildCount(n0, 1);
    PTreeNode child = f.Tree().GetFirstChild(n0);
    f.Tree().ClearSelection();
    f.Tree().AddToSelection(child);
    f.Tree().DeleteNode(child);
    EXPECT_TRUE(f.Tree().Selected(n0)) << "the parent";
    EXPECT_EQ(f.Tree().SelectedCount(), 1);

    // Without the option nothing is selected for the user.
    f.Tree().TreeOptions().SetSelectionOptions(so);
    f.Tree().AddChild(nullptr);
    f.Tree().ClearSelection();
    PTreeNode last = f.Tree().GetLast();
    f.Tree().AddToSelection(last);
    f.Tree().DeleteNode(last);
    EXPECT_EQ(f.Tree().SelectedCount(), 0);
}
