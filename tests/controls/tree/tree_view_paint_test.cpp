// Painting and geometry of a tree view: pixel probes on a scan-like tree
// (root shown, tree lines, buttons, check boxes, images). The positions are
// the layout rules' own numbers: Margin 4, Indent 18, rows of 18, 9 x 9
// buttons, 16 x 16 check and node images, vertical alignment 50.

#include "tree_view_fixture.h"

#include "platform/gfx/bitmap.h"

#include <QPainter>
#include <random>

using namespace tree_test;

namespace {

// A(a1, a2) expanded, B (two children, collapsed), C; all with check boxes
// and the image 0 of a red 16 x 16 list.
struct TScanLikeTree : TFamilyView
{
    TScanLikeTree() : TFamilyView(240, 120)
    {
        AddCheckedFamilyWithRedImages();
        View->UpdateScrollBars(false);
    }
    QImage Render() { return View->RenderClient(); }
    TColor LineColor() { return Tree().Colors().ColorOf(TTreeColorIndex::TreeLineColor); }
};

// The dotted pattern puts the line colour where tree x + tree y is even.
bool DotAt(int x, int y)
{
    return ((x + y) & 1) == 0;
}

} // namespace

TEST(TreeViewPaint, TreeLinesFollowTheLineImagesOfEachRow)
{
    TScanLikeTree f;
    const QImage img = f.Render();
    const TColor line = f.LineColor();
    const TColor back = clWindow;
    auto expectDotted = [&](int x, int y0, int y1, const char *what) {
        for (int y = y0; y < y1; ++y)
            EXPECT_EQ(ColorToRGB(Pixel(img, x, y)), ColorToRGB(DotAt(x, y) ? line : back))
                << what << " at " << x << "," << y;
    };
    // Level 0 at x = 9 (half of Indent 18). A is the first top-level node
    // (ltBottomRight: from its centre 9 down), B a middle one (top to bottom),
    // C the last (ltTopRight: top to its centre). The button covers 4..12 of
    // A's and B's rows, so probe around it.
    expectDotted(9, 13, 18, "A below its button");
    expectDotted(9, 18, 54, "a1, a2: the top-level line goes on");
    expectDotted(9, 54, 58, "B above its button");
    expectDotted(9, 67, 72, "B below its button");
    expectDotted(9, 72, 72 + 10, "C down to its centre");
    for (int y = 72 + 10; y < 90; ++y)
        EXPECT_EQ(ColorToRGB(Pixel(img, 9, y)), ColorToRGB(back)) << "below C's centre " << y;
    // Level 1 of a1 (x = 27): top to bottom (a sibling follows); a2: top to its centre.
    expectDotted(27, 18, 36, "a1 level 1");
    expectDotted(27, 36, 36 + 10, "a2 level 1 to its centre");
    EXPECT_EQ(ColorToRGB(Pixel(img, 27, 36 + 12)), ColorToRGB(back));
    // C's horizontal stroke at its centre (y = 72 + 9) from x 9 to 18.
    for (int x = 9; x <= 18; ++x)
        EXPECT_EQ(ColorToRGB(Pixel(img, x, 81)), ColorToRGB(DotAt(x, 81) ? line : back)) << x;
}

TEST(TreeViewPaint, ButtonsSitAtTheComputedPlace)
{
    TScanLikeTree f;
    const QImage img = f.Render();
    // Button x = round((18 - 9) / 2) + 1 = 5 (halves to even), y = 9 - 4 - 1 = 4:
    // a 9 x 9 frame in the tree-line colour at (5, 4)..(13, 12).
    const TColor frame = ColorToRGB(f.LineColor());
    const TColor font = ColorToRGB(f.Tree().Colors().NodeFontColor());
    for (int row : {0, 3}) {
        const int top = row * 18;
        EXPECT_EQ(ColorToRGB(Pixel(img, 5, top + 4)), frame) << row;
        EXPECT_EQ(ColorToRGB(Pixel(img, 13, top + 12)), frame) << row;
        EXPECT_EQ(ColorToRGB(Pixel(img, 13, top + 4)), frame) << row;
        // The horizontal stroke of minus and plus: y = 4 + 4, x = 5 + 2 .. 5 + 6.
        EXPECT_EQ(ColorToRGB(Pixel(img, 7, top + 8)), font) << row;
        EXPECT_EQ(ColorToRGB(Pixel(img, 11, top + 8)), font) << row;
        EXPECT_EQ(ColorToRGB(Pixel(img, 12, top + 8)), ColorToRGB(clWindow)) << row;
    }
    // Only the collapsed B shows the vertical stroke (x = 9, y = 6 .. 10).
    EXPECT_EQ(ColorToRGB(Pixel(img, 9, 6)), ColorToRGB(clWindow));
    EXPECT_EQ(ColorToRGB(Pixel(img, 9, 54 + 6)), font);
    EXPECT_EQ(ColorToRGB(Pixel(img, 9, 54 + 10)), font);
    // Nodes without children have no button.
    EXPECT_NE(ColorToRGB(Pixel(img, 5, 72 + 4)), frame);
}

TEST(TreeViewPaint, CheckImagesAndImagesArePlacedAfterTheIndent)
{
    TScanLikeTree f;
    f.Tree().SetCheckState(f.B, csCheckedNormal);
    const QImage img = f.Render();
    // The check image of a top-level node: x = Margin - 1 + Indent = 21,
    // y = centre 9 - 16 / 2 = 1; its 13 x 13 box frame starts one pixel in.
    const TColor boxFrame = QColorToTColor(QColor(128, 128, 128));
    EXPECT_EQ(Pixel(img, 22, 2), boxFrame);
    EXPECT_EQ(Pixel(img, 22, 54 + 2), boxFrame);
    // A level-1 node's box is one Indent further right.
    EXPECT_EQ(Pixel(img, 22 + 18, 18 + 2), boxFrame);
    // Unchecked: white inside; checked: the mark.
    EXPECT_EQ(Pixel(img, 21 + 6, 1 + 9), clWhite);
    EXPECT_EQ(Pixel(img, 21 + 6, 54 + 1 + 9), clBlack);
    // The node image follows the check box: x = 21 + 16 + 2 = 39, y = 1.
    const TColor red = QColorToTColor(QColor(255, 0, 0));
    EXPECT_EQ(Pixel(img, 39, 1), red);
    EXPECT_EQ(Pixel(img, 39 + 15, 1 + 15), red);
    EXPECT_NE(Pixel(img, 38, 5), red);
    EXPECT_NE(Pixel(img, 39 + 16, 5), red);
}

TEST(TreeViewPaint, SelectionAndBlendedImages)
{
    TScanLikeTree f;
    f.Tree().SetSelected(f.C, true);
    f.Tree().SetFocusedNode(f.C);
    QImage img = f.Render();
    const int top = 72;
    // The text area starts after the image: 39 + 16 + 2 + 1 = 58 (ContentRect);
    // the unfocused tree fills it with the unfocused selection colour.
    const TTreeColors &colors = f.Tree().Colors();
    EXPECT_EQ(ColorToRGB(Pixel(img, 60, top + 9)),
              ColorToRGB(colors.ColorOf(TTreeColorIndex::UnfocusedSelectionColor)));
    EXPECT_EQ(ColorToRGB(Pixel(img, 58, top + 9)),
              ColorToRGB(colors.ColorOf(TTreeColorIndex::UnfocusedSelectionBorderColor)));
    EXPECT_EQ(ColorToRGB(Pixel(img, 57, top + 9)), ColorToRGB(clWindow));
    // Unfocused without toGhostedIfUnfocused: the image is not blended.
    const TColor red = QColorToTColor(QColor(255, 0, 0));
    EXPECT_EQ(Pixel(img, 45, top + 5), red);
    // With toGhostedIfUnfocused the selected node's image is blended halfway
    // toward the highlight colour.
    f.Tree().TreeOptions().SetPaintOptions(f.Tree().TreeOptions().PaintOptions() +
                                           TTreePaintOptions{toGhostedIfUnfocused});
    img = f.Render();
    const QColor hl = TColorToQColor(ColorToRGB(clHighlight));
    const QColor blended((255 + hl.red()) / 2, hl.green() / 2, hl.blue() / 2);
    EXPECT_EQ(img.pixelColor(45, top + 5), blended);
    // ...but with full-row selection only ghosted or cut images are.
    f.Tree().TreeOptions().SetSelectionOptions({toFullRowSelect});
    img = f.Render();
    EXPECT_EQ(Pixel(img, 45, top + 5), red);
}

TEST(TreeViewPaint, EmptyListMessageAndSelectedOnlyAndMidRowWindows)
{
    TViewFixture empty(200, 60);
    QImage img = empty.View->RenderClient();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(ColorToRGB(Pixel(img, x, y)), ColorToRGB(clWindow));
    empty.Tree().SetEmptyListMessage(QStringLiteral("No meters"));
    img = empty.View->RenderClient();
    int grey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (ColorToRGB(Pixel(img, x, y)) == ColorToRGB(clGrayText)) {
                ++grey;
                EXPECT_GE(x, 2);
                EXPECT_GE(y, 2);
            }
    EXPECT_GT(grey, 10);

    TScanLikeTree f;
    f.Tree().SetSelected(f.A2, true);
    const QImage full = f.Render();
    // poSelectedOnly: only a2's row changes the target.
    QImage target(240, 90, QImage::Format_RGB32);
    target.fill(QColor(1, 2, 3));
    {
        QPainter p(&target);
        TCanvas c(&p);
        f.View->PaintTree(c, TRect(0, 0, 240, 90), TPoint(0, 0), {poSelectedOnly, poDrawSelection});
    }
    for (int y = 0; y < 90; ++y) {
        const bool inRow = y >= 36 && y < 54;
        EXPECT_EQ(target.pixelColor(120, y) == QColor(1, 2, 3), !inRow) << y;
    }
    // A window that starts in the middle of a row paints that row shifted up.
    QImage shifted(240, 60, QImage::Format_RGB32);
    {
        QPainter p(&shifted);
        TCanvas c(&p);
        f.View->PaintTree(c, TRect(0, 9, 240, 69), TPoint(0, 0), {poDrawSelection, poDrawFocusRect});
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; x += 3)
            ASSERT_EQ(shifted.pixelColor(x, y), full.pixelColor(x, y + 9)) << x << "," << y;
}

TEST(TreeViewGeometry, DisplayRectsAndHitPositions)
{
    TScanLikeTree f;
    // A collapsed branch has no rectangle.
    PTreeNode b1 = f.Tree().GetFirstChild(f.B);
    EXPECT_TRUE(f.View->GetDisplayRect(b1, NoColumn, false).IsEmpty());
    EXPECT_THROW(f.View->GetDisplayRect(nullptr, NoColumn, false), ETreeAssertion);
    const TRect row = f.View->GetDisplayRect(f.A2, NoColumn, false);
    EXPECT_EQ(row.Top, 36);
    EXPECT_EQ(row.Bottom, 54);
    // The text starts after two indent levels, the check box and the image.
    const TRect text = f.View->GetDisplayRect(f.A2, NoColumn, true);
    EXPECT_EQ(text.Left, 4 + 2 * 18 + 18 + 18);
    struct HitCase
    {
        int X, Y;
        PTreeNode Node;
        THitPosition Position;
    };
    const HitCase cases[] = {
        {-1, 5, nullptr, hiToLeft},      {5, 58, f.B, hiOnItemButton},     {2, 80, f.C, hiOnItemIndent},
        {25, 58, f.B, hiOnItemCheckbox}, {45, 58, f.B, hiOnNormalIcon},    {62, 58, f.B, hiOnItemLabel},
        {230, 58, f.B, hiOnItemRight},   {30, 110, nullptr, hiNowhere},
    };
    for (const HitCase &c : cases) {
        THitInfo hit;
        f.View->GetHitTestInfoAt(c.X, c.Y, true, hit);
        EXPECT_EQ(hit.HitNode, c.Node) << c.X << "," << c.Y;
        EXPECT_TRUE(hit.HitPositions.Contains(c.Position)) << c.X << "," << c.Y;
    }
    THitInfo left;
    f.View->GetHitTestInfoAt(-1, 5, true, left);
    EXPECT_EQ(left.HitPositions, THitPositions{hiToLeft});
    // Splitters with toNodeHeightResize: the first two and the last three pixel rows.
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toNodeHeightResize});
    THitInfo hit;
    f.View->GetHitTestInfoAt(62, 55, true, hit);
    EXPECT_TRUE(hit.HitPositions.Contains(hiUpperSplitter));
    f.View->GetHitTestInfoAt(62, 54 + 15, true, hit);
    EXPECT_TRUE(hit.HitPositions.Contains(hiLowerSplitter));
    f.View->GetHitTestInfoAt(62, 54 + 8, true, hit);
    EXPECT_FALSE(hit.HitPositions.Contains(hiLowerSplitter) || hit.HitPositions.Contains(hiUpperSplitter));
    // Invalidation inside an update block answers (-1, -1, -1, -1).
    f.Tree().BeginUpdate();
    EXPECT_EQ(f.View->InvalidateNode(f.A), TRect(-1, -1, -1, -1));
    f.Tree().EndUpdate();
}

TEST(TreeViewPaintSupport, LineSegmentsButtonsAndVerticalPlacement)
{
    TViewFixture f(100, 60);
    f.AddTopLevel(1);
    TBaseNodeTree &t = f.Tree();
    // Vertical segments lie Indent / 2 (halves to even) right of x.
    for (auto [indent, offset] : {std::pair{18, 9}, std::pair{17, 8}}) {
        t.SetIndent(uint32_t(indent));
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TCanvas c(&p);
        c.Font()->SetColor(clBlack);
        TTreePaintInfo info;
        info.Canvas = &c;
        t.SetLineStyle(TTreeLineStyle::lsSolid);
        f.View->BuildButtonBitmaps(false, true);
        f.View->DrawLineSegments(info, 0, 0, 18, 9, ltTopDown, false);
        p.end();
        for (int y = 0; y < 18; ++y) {
            EXPECT_EQ(img.pixelColor(offset, y), QColor(Qt::black)) << indent << " " << y; // solid: no gaps
            EXPECT_EQ(img.pixelColor(offset + 1, y), QColor(Qt::white));
        }
    }
    // Align 50, row 18, images 16 high: centre 9; with 9-pixel buttons the button top is 4.
    TImageList images(16, 16);
    t.SetImages(&images);
    int buttonTop = 0, centre = 0;
    f.View->VerticalPositions(true, false, buttonTop, centre, f.Top[0]);
    EXPECT_EQ(centre, 9);
    EXPECT_EQ(buttonTop, 4);
    t.SetImages(nullptr);
    // The minus button: a 9 x 9 frame with a centred horizontal line; plus adds a vertical one.
    const QImage minus = f.View->MinusBM().Image();
    const QImage plus = f.View->PlusBM().Image();
    ASSERT_EQ(minus.size(), QSize(9, 9));
    const QColor frame = TColorToQColor(ColorToRGB(t.Colors().ColorOf(TTreeColorIndex::TreeLineColor)));
    const QColor ink = TColorToQColor(ColorToRGB(t.Colors().NodeFontColor()));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(minus.pixelColor(i, 0).rgb(), frame.rgb());
        EXPECT_EQ(minus.pixelColor(0, i).rgb(), frame.rgb());
        EXPECT_EQ(minus.pixelColor(8, i).rgb(), frame.rgb());
    }
    for (int x = 2; x <= 6; ++x)
        EXPECT_EQ(minus.pixelColor(x, 4).rgb(), ink.rgb());
    EXPECT_NE(minus.pixelColor(4, 2).rgb(), ink.rgb());
    for (int y = 2; y <= 6; ++y)
        EXPECT_EQ(plus.pixelColor(4, y).rgb(), ink.rgb());
}

TEST(TreeViewGeometry, RowTopsAgreeWithALinearWalkWithAndWithoutTheCache)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(50);
    TBaseNodeTree &t = f.Tree();
    for (PTreeNode top : f.Top) {
        t.SetChildCount(top, 99);
        t.SetExpanded(top, true);
    }
    std::mt19937 random(11);
    auto check = [&](const char *what) {
        std::vector<PTreeNode> rows;
        std::vector<int> tops;
        int y = 0;
        for (PTreeNode n = t.GetFirstVisible(); n; n = t.GetNextVisible(n)) {
            rows.push_back(n);
            tops.push_back(y);
            y += int(t.GetNodeHeight(n));
        }
        for (int k = 0; k < 40; ++k) {
            const size_t i = random() % rows.size();
            // Neighbours too: the remembered rows must not leak between them.
            for (size_t j : {i, i + 1 < rows.size() ? i + 1 : i, i > 0 ? i - 1 : i}) {
                const TRect r = f.View->GetDisplayRect(rows[j], NoColumn, false);
                ASSERT_EQ(r.Top - t.OffsetY(), tops[j]) << what << " row " << j;
            }
        }
    };
    check("no cache");
    t.ValidateCache();
    ASSERT_TRUE(t.TreeStates().Contains(tsUseCache));
    check("cache");
    for (int k = 0; k < 30; ++k)
        t.SetNodeHeight(t.GetFirst(), 18 + k);
    t.ToggleNode(f.Top[3]);
    check("after changes");
    t.ValidateCache();
    check("new cache");
}

TEST(TreeViewPaint, APaintPassMeasuresTheRowsItShows)
{
    TViewFixture f(200, 60);
    f.AddTopLevel(20);
    TBaseNodeTree &t = f.Tree();
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toVariableNodeHeight});
    t.ReinitNode(nullptr, false);
    std::vector<int> measured;
    t.OnMeasureItem = [&](TBaseNodeTree *, TCanvas *canvas, PTreeNode n, int &height) {
        EXPECT_NE(canvas, nullptr);
        measured.push_back(int(n->Index));
        height = 25;
    };
    f.View->RenderClient();
    // 60 pixels show three rows of 25 (the third partly); no row below.
    EXPECT_EQ(measured, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f.Top[2]->NodeHeight, 25u);
    EXPECT_EQ(f.Top[3]->NodeHeight, 18u);
    int top = 0;
    ASSERT_TRUE(f.View->NodeTop(f.Top[3], top));
    EXPECT_EQ(top, 75);
}

// toUseBlendedSelection tints what lies below the selection with the
// selection colour at SelectionBlendFactor instead of covering it; with a
// full-row selection the whole row is tinted.
TEST(TreeViewPaint, BlendedSelectionTintsTheLabelOrTheWholeRow)
{
    TViewFixture f(200, 80);
    f.AddTopLevel(3);
    TBaseNodeTree &t = f.Tree();
    const TColor blue = TColor(0x00FF0000);
    t.Colors().StoreColor(TTreeColorIndex::FocusedSelectionColor, blue);
    t.Colors().StoreColor(TTreeColorIndex::UnfocusedSelectionColor, blue);
    t.TreeOptions().SetPaintOptions(t.TreeOptions().PaintOptions() + TTreePaintOptions{toUseBlendedSelection});
    t.SetSelectionBlendFactor(64);
    t.AddToSelection(f.Top[1]);
    // White (255) mixed with blue at 64 / 256: blue stays 255, red and green
    // become 255 * 192 / 256 = 191.
    const QRgb tint = qRgb(191, 191, 255);
    const TRect label = f.View->GetDisplayRect(f.Top[1], NoColumn, true);
    auto tinted = [&](const QImage &img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == (tint & 0xFFFFFF); };
    {
        const QImage img = f.View->RenderClient();
        // A corner of the label's rectangle is tinted, not filled; outside the
        // label the row stays white.
        EXPECT_TRUE(tinted(img, label.Left + 1, label.Top + 1));
        EXPECT_FALSE(tinted(img, label.Right + 10, label.Top + 1));
        EXPECT_EQ(img.pixel(label.Right + 10, label.Top + 1) & 0xFFFFFF, 0xFFFFFFu);
    }
    t.TreeOptions().SetSelectionOptions(t.TreeOptions().SelectionOptions() + TTreeSelectionOptions{toFullRowSelect});
    {
        const QImage img = f.View->RenderClient();
        EXPECT_TRUE(tinted(img, label.Right + 10, label.Top + 1)) << "the whole row shows the selection";
        EXPECT_TRUE(tinted(img, 1, label.Top + 1));
        EXPECT_FALSE(tinted(img, 1, label.Top - 2)) << "the row above is not selected";
    }
}

// The cell under an open editor shows neither the selection nor its text:
// the editor stands over it. The other cells of the row keep both.
TEST(TreeViewPaint, TheEditedCellShowsNoSelectionAndNoContent)
{
    // An editor that paints nothing of its own on the tree's picture.
    struct TLink : ITreeEditLink
    {
        bool BeginEdit() override { return true; }
        bool CancelEdit() override { return true; }
        bool EndEdit() override { return true; }
        bool PrepareEdit(TNodeTreeView *, PTreeNode, TColumnIndex) override { return true; }
        TRect GetBounds() override { return TRect(0, 0, 1, 1); }
        void ProcessMessage(TMessage &) override {}
        void SetBounds(const TRect &) override {}
    };
    struct Row
    {
        const char *What;
        bool Columns;
        TColumnIndex Edited;
    };
    for (const Row &row : {Row{"no columns", false, NoColumn}, Row{"column 1 of 2", true, 1}}) {
        SCOPED_TRACE(row.What);
        TViewFixture f(240, 100);
        if (row.Columns) {
            TTreeHeader &h = f.View->Header();
            for (int w : {110, 110})
                h.Columns()->Add()->SetWidth(w);
            h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
            f.Tree().TreeOptions().SetSelectionOptions({toExtendedFocus});
        }
        f.AddTopLevel(3);
        TBaseNodeTree &t = f.Tree();
        t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
        t.SetFocusedNode(f.Top[1]);
        t.SetFocusedColumn(row.Edited);
        t.SetSelected(f.Top[1], true);
        f.View->OnCreateEditor = [](TNodeTreeView *, PTreeNode, TColumnIndex, ITreeEditLink *&link) { link = new TLink; };
        const TRect label = f.View->GetDisplayRect(f.Top[1], row.Edited, true);
        const QRgb back = ColorToRGB(clWindow) & 0xFFFFFF;
        // Inside the label, away from the focus frame at its edge.
        auto otherThanBack = [&](const QImage &img) {
            int n = 0;
            for (int y = label.Top + 2; y < label.Bottom - 2; ++y)
                for (int x = label.Left + 2; x < label.Right - 2; ++x)
                    n += (img.pixel(x, y) & 0xFFFFFF) != back;
            return n;
        };
        EXPECT_GT(otherThanBack(f.View->RenderClient()), 50) << "selected and with its text before the edit";
        ASSERT_TRUE(f.View->EditNode(f.Top[1], row.Edited));
        const QImage editing = f.View->RenderClient();
        EXPECT_EQ(otherThanBack(editing), 0);
        if (row.Columns) {
            // Column 0 of the same row still shows its text.
            const TRect other = f.View->GetDisplayRect(f.Top[1], 0, true);
            int ink = 0;
            for (int y = other.Top + 2; y < other.Bottom - 2; ++y)
                for (int x = other.Left + 2; x < other.Right - 2; ++x)
                    ink += (editing.pixel(x, y) & 0xFFFFFF) != back;
            EXPECT_GT(ink, 0);
        }
        f.View->CancelEditNode();
        EXPECT_GT(otherThanBack(f.View->RenderClient()), 50) << "back after the edit";
    }
}
