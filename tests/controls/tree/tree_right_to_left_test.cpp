// A tree read right to left: every part of a row stands mirrored, counted
// from the cell's right edge (Margin 4, Indent 18, rows of 18, 9 x 9
// buttons, 16 x 16 check and node images), and the mouse finds the parts
// where they are painted, with and without header columns.

#include "tree_view_fixture.h"

#include "platform/gfx/bitmap.h"
#include "platform/grid/grid_types.h"
#include "platform/ui/form.h"

using namespace tree_test;

namespace {

constexpr int ClientW = 240;

// A (expanded: a1, a2), B (two children, collapsed), C; check boxes, the red
// image 0 and short texts; root, lines and buttons shown.
struct TMirroredTree : TFamilyView
{
    TMirroredTree() : TFamilyView(ClientW, 160)
    {
        AddCheckedFamilyWithRedImages();
        View->SetBiDiMode(bdRightToLeft);
        View->UpdateScrollBars(false);
    }
};

bool IsRed(const QImage &img, int x, int y)
{
    return img.pixelColor(x, y) == QColor(255, 0, 0);
}

// The columns [first, last] of row `top` (18 high) that hold red pixels.
std::pair<int, int> RedSpan(const QImage &img, int top)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = top; y < top + 18; ++y)
            if (IsRed(img, x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

// The leftmost and rightmost columns in [x0, x1) of row `top` that differ
// from the window colour (only pixel row `onlyY` when given).
std::pair<int, int> InkSpan(const QImage &img, int top, int x0, int x1, int onlyY = -1)
{
    int first = -1, last = -1;
    const QColor back = TColorToQColor(ColorToRGB(clWindow));
    for (int x = x0; x < x1; ++x)
        for (int y = onlyY >= 0 ? onlyY : top + 2; y < (onlyY >= 0 ? onlyY + 1 : top + 16); ++y)
            if (img.pixelColor(x, y) != back) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

} // namespace

TEST(TreeRightToLeft, RowPartsStandMirroredFromTheRightEdge)
{
    TMirroredTree f;
    const QImage img = f.View->RenderClient();
    ASSERT_EQ(img.width(), ClientW);
    // Level 1 (A, B, C): the content's right edge is 240 - Margin - Indent =
    // 218; the check image takes 202..217, the node image 184..199. Level 2
    // (a1, a2) one Indent further left.
    for (auto [top, imageRight] : {std::pair{0, 200}, {18, 182}, {36, 182}, {54, 200}, {72, 200}}) {
        const auto [first, last] = RedSpan(img, top);
        EXPECT_EQ(first, imageRight - 16) << "row at " << top;
        EXPECT_EQ(last, imageRight - 1) << "row at " << top;
    }
    // The texts end left of the image (right-aligned, TextMargin 4 from the
    // content edge 182) and nothing stands at the left where a left-to-right
    // tree puts the buttons and check boxes.
    const auto [textFirst, textLast] = InkSpan(img, 0, 0, 184);
    EXPECT_GT(textFirst, 120);
    EXPECT_LE(textLast, 182 - 4);
    EXPECT_EQ(InkSpan(img, 54, 0, 120).first, -1) << "the left of B's row stays empty";
    // The expand buttons: the first level's slot is 222..239; the 9 x 9
    // button stands 5 pixels in from the right edge (226..234; its top
    // edge at y = 58 has no tree line beside it).
    const auto [buttonFirst, buttonLast] = InkSpan(img, 54, 218, 240, 58);
    EXPECT_EQ(buttonFirst, 226);
    EXPECT_EQ(buttonLast, 234);
    // The tree line of level 0 runs down the middle of that slot (x = 231)
    // through a1's row (the dotted line: every second pixel).
    int dots = 0;
    for (int y = 18; y < 36; ++y)
        if (img.pixelColor(231, y) != TColorToQColor(ColorToRGB(clWindow)))
            ++dots;
    EXPECT_EQ(dots, 9);
}

TEST(TreeRightToLeft, HitPositionsAreFoundWhereTheyArePainted)
{
    TMirroredTree f;
    // Table: x in B's row (y = 63) and what the hit test finds there.
    struct TCase
    {
        int X;
        THitPosition Expected;
    } cases[] = {
        {230, hiOnItemButtonExact}, // the button at 226..234
        {223, hiOnItemButton},      // the slot, off the button
        {210, hiOnItemCheckbox},    // the check image at 202..217
        {190, hiOnNormalIcon},      // the node image at 184..199
        {175, hiOnItemLabel},       // the right-aligned text
        {20, hiOnItemLeft},         // the empty room left of the text
    };
    for (const TCase &c : cases) {
        THitInfo hit;
        f.View->GetHitTestInfoAt(c.X, 63, true, hit);
        EXPECT_EQ(hit.HitNode, f.B) << c.X;
        EXPECT_TRUE(hit.HitPositions.Contains(c.Expected)) << c.X;
    }
    // Left to right the same places are the label's right and nothing of the button.
    f.View->SetBiDiMode(bdLeftToRight);
    THitInfo hit;
    f.View->GetHitTestInfoAt(230, 63, true, hit);
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemRight));
    f.View->GetHitTestInfoAt(9, 63, true, hit);
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemButton));
}

TEST(TreeRightToLeft, ClicksOnTheMirroredButtonAndCheckBoxAct)
{
    TMirroredTree f;
    // Where a left-to-right tree has B's button nothing happens.
    f.Click(9, 63);
    EXPECT_FALSE(f.Tree().Expanded(f.B));
    f.Click(230, 63);
    EXPECT_TRUE(f.Tree().Expanded(f.B));
    f.Click(210, 6 * 18 + 9); // C, below B's two children now
    EXPECT_EQ(f.Tree().CheckState(f.C), csCheckedNormal);
    // The text rectangle stands at the right too, narrowed to the text.
    const TRect text = f.View->GetDisplayRect(f.C, NoColumn, true);
    EXPECT_EQ(text.Right, 182);
    EXPECT_EQ(text.Width(), f.View->NodeContentWidth(f.C, NoColumn));
}

TEST(TreeRightToLeft, RubberBandSelectsTheTextsAtTheRight)
{
    TMirroredTree f;
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    // A band over the left half touches no text.
    f.Press(10, 5);
    f.Move(100, 40);
    f.Release(100, 40);
    for (PTreeNode n : {f.A, f.A1, f.A2})
        EXPECT_FALSE(f.Tree().Selected(n));
    // One over the right-aligned texts of A and a1 selects them.
    f.Press(100, 5);
    f.Move(170, 25);
    EXPECT_TRUE(f.Tree().Selected(f.A));
    EXPECT_TRUE(f.Tree().Selected(f.A1));
    EXPECT_FALSE(f.Tree().Selected(f.A2));
    f.Release(170, 25);
}

TEST(TreeRightToLeft, AWideTreeShowsItsRightEndFirstAndScrollsLeft)
{
    TViewFixture f(120, 100);
    f.Strings->ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
    f.Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = QStringLiteral("a rather long text of row %1 that is wider than the window").arg(n->Index);
    };
    for (int i = 0; i < 3; ++i)
        f.Top.push_back(f.Tree().AddChild(nullptr));
    f.Tree().SetChildCount(f.Top[0], 1);
    f.View->SetBiDiMode(bdRightToLeft);
    f.View->UpdateScrollBars(false);
    const int range = f.View->GetTreeRect().Width();
    const int clientWidth = f.View->ClientRect().Width();
    ASSERT_GT(range, clientWidth);
    // Offset 0 is the right end: the buttons are in view at the right.
    EXPECT_EQ(f.View->OffsetX(), 0);
    EXPECT_EQ(f.View->EffectiveOffsetX(), range - clientWidth);
    THitInfo hit;
    f.View->GetHitTestInfoAt(clientWidth - 9, 9, true, hit);
    EXPECT_EQ(hit.HitNode, f.Top[0]);
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemButton));
    // A step left lowers the offset; the left end is the lowest offset.
    f.View->Perform(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 0);
    EXPECT_LT(f.View->EffectiveOffsetX(), range - clientWidth);
    f.View->SetOffsetX(clientWidth - range);
    EXPECT_EQ(f.View->EffectiveOffsetX(), 0);
    // From the left end a step right raises the effective offset by the increment.
    f.View->Perform(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(f.View->EffectiveOffsetX(), f.Strings->ScrollBarOptions().HorizontalIncrement());
}

TEST(TreeRightToLeft, TheMainColumnIsMirroredInsideItsCell)
{
    TViewFixture f(300, 150);
    TTreeHeader &h = f.View->Header();
    for (const char *caption : {"One", "Two", "Three"}) {
        TNodeTreeColumn *c = h.Columns()->Add();
        c->SetWidth(80);
        c->SetText(QString::fromLatin1(caption));
    }
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    f.AddTopLevel(3);
    f.Tree().SetChildCount(f.Top[1], 2);
    f.Tree().TreeOptions().SetAutoOptions(f.Tree().TreeOptions().AutoOptions() +
                                          TTreeAutoOptions{toAutoBidiColumnOrdering});
    f.View->SetBiDiMode(bdRightToLeft);
    TNodeTreeColumns &cols = *h.Columns();
    // The columns (240 wide) stand at the window's right edge: the main
    // column (One) at 220..300.
    ASSERT_EQ(cols.Items(0)->Left(), 220);
    THitInfo hit;
    f.View->GetHitTestInfoAt(300 - 9, 27, true, hit);
    EXPECT_EQ(hit.HitColumn, 0);
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemButtonExact));
    f.Click(300 - 9, 27);
    EXPECT_TRUE(f.Tree().Expanded(f.Top[1]));
    // The button is painted there: ink 5 pixels in from the cell's right.
    const QImage img = f.View->RenderClient();
    const auto [first, last] = InkSpan(img, 18, 300 - 17, 300, 18 + 4);
    EXPECT_EQ(first, 300 - 14);
    EXPECT_EQ(last, 300 - 6);
    // The other columns are not indented: their right-aligned texts end at
    // their right (Three at 60..140); left of the columns nothing is painted.
    const auto [textFirst, textLast] = InkSpan(img, 18, 60, 140);
    EXPECT_GT(textLast, 120);
    EXPECT_EQ(InkSpan(img, 18, 0, 60).first, -1);
}

// A tree in a right-to-left window reads right to left by itself while it
// follows its parent, and back when the window turns; a mode set on the tree
// stays until it follows its parent again. It paints as a tree told so.
TEST(TreeRightToLeft, ATreeFollowsTheLayoutOfItsWindow)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    form->Handle()->setLayoutDirection(Qt::RightToLeft);
    auto build = [&](TForm *owner) {
        auto owned = std::make_unique<TNodeStringTree>(nullptr);
        TNodeStringTree *strings = owned.get();
        auto *view = new TNodeTreeView(owner, std::move(owned));
        strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = QStringLiteral("Node %1").arg(n->Index);
        };
        view->Tree().SetRootNodeCount(3);
        return view;
    };
    TNodeTreeView *view = build(form);
    EXPECT_TRUE(view->ParentBiDiMode());
    view->SetParent(form);
    view->SetBounds(0, 0, 200, 150);
    EXPECT_EQ(view->BiDiMode(), bdRightToLeft) << "no call needed";

    // The same picture as a tree told to read right to left.
    TNodeTreeView *told = build(nullptr);
    told->SetBounds(0, 0, 200, 150);
    told->SetBiDiMode(bdRightToLeft);
    EXPECT_FALSE(told->ParentBiDiMode());
    const QImage mirrored = view->RenderClient();
    EXPECT_EQ(mirrored, told->RenderClient());
    told->SetBiDiMode(bdLeftToRight);
    EXPECT_NE(mirrored, told->RenderClient());

    form->Handle()->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(view->BiDiMode(), bdLeftToRight);
    EXPECT_EQ(view->RenderClient(), told->RenderClient());

    view->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(view->ParentBiDiMode());
    form->Handle()->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(view->BiDiMode(), bdLeftToRight) << "its own mode holds";
    view->SetParentBiDiMode(true);
    EXPECT_EQ(view->BiDiMode(), bdRightToLeft);
    delete told;
    delete form;
    Application->Reset();
}

// Home and End trade places right to left: End goes to the first node (and,
// with grid moves, to the first column), Home to the last; Ctrl+Left and
// Ctrl+Right scroll the other way round in offsets, so the view still moves
// towards the arrow.
TEST(TreeRightToLeft, HomeEndAndCtrlArrowsFollowTheReadingOrder)
{
    TViewFixture f(120, 100);
    f.AddTopLevel(6);
    f.View->SetBiDiMode(bdRightToLeft);
    f.Tree().SetFocusedNode(f.Top[2]);
    f.Key(VK_HOME);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[5]);
    f.Key(VK_END);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[0]);
    f.View->SetBiDiMode(bdLeftToRight);
    f.Key(VK_END);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[5]);
    f.Key(VK_HOME);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[0]);

    // Columns with grid moves: the column goes to the layout's first or last.
    TViewFixture g(300, 200);
    TTreeHeader &h = g.View->Header();
    for (int i = 0; i < 4; ++i)
        h.Columns()->Add()->SetWidth(100);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    g.AddTopLevel(3);
    g.Tree().TreeOptions().SetSelectionOptions(g.Tree().TreeOptions().SelectionOptions() +
                                               TTreeSelectionOptions{toExtendedFocus});
    g.Tree().TreeOptions().SetMiscOptions(g.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toGridExtensions});
    g.Tree().SetFocusedNode(g.Top[1]);
    g.View->SetBiDiMode(bdRightToLeft);
    g.Key(VK_HOME);
    EXPECT_EQ(g.Tree().FocusedColumn(), 3);
    g.Key(VK_END);
    EXPECT_EQ(g.Tree().FocusedColumn(), 0);

    // Ctrl+Left scrolls towards the left end: right to left that lowers the offset.
    g.Strings->ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
    g.View->UpdateScrollBars(false);
    for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
        g.View->SetBiDiMode(mode);
        g.View->SetOffsetX(mode == bdLeftToRight ? -100 : -50);
        const int before = g.View->OffsetX();
        g.Key(VK_LEFT, TShiftState{ssCtrl});
        if (mode == bdLeftToRight) {
            EXPECT_GT(g.View->OffsetX(), before) << "left to right";
        } else {
            EXPECT_LT(g.View->OffsetX(), before) << "right to left";
        }
    }
}

// Where no header shows columns the tree takes Ctrl+Left and Ctrl+Right
// itself: it scrolls by the average width of the visible columns (columns
// with the header hidden) or by the indent (no columns), towards the arrow in
// either reading order.
TEST(TreeRightToLeft, CtrlArrowsWithoutHeaderColumnsScrollByColumnWidthOrIndent)
{
    for (const bool columns : {false, true}) {
        TViewFixture f(120, 100);
        int step = 0;
        if (columns) {
            for (const int w : {100, 60, 80, 40})
                f.View->Header().Columns()->Add()->SetWidth(w);
            step = 70;
        } else {
            step = int(f.Tree().Indent());
        }
        f.Strings->ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
        f.Strings->OnGetText = [](TBaseNodeTree *, PTreeNode, TColumnIndex, TVSTTextType, QString &text) {
            text = QString(60, u'W');
        };
        for (int i = 0; i < 3; ++i)
            f.Top.push_back(f.Tree().AddChild(nullptr));
        f.View->UpdateScrollBars(false);
        f.Tree().SetFocusedNode(f.Top[1]);
        for (const TBiDiMode mode : {bdLeftToRight, bdRightToLeft}) {
            SCOPED_TRACE(std::string(columns ? "columns, " : "no columns, ") +
                         (mode == bdLeftToRight ? "left to right" : "right to left"));
            f.View->SetBiDiMode(mode);
            f.View->SetOffsetX(-80);
            const int before = f.View->OffsetX();
            ASSERT_EQ(before, -80) << "the content must be wider than the window";
            // Left to right the left end is offset 0; right to left the
            // offsets count the other way.
            const int towardsLeft = mode == bdLeftToRight ? step : -step;
            f.Key(VK_LEFT, TShiftState{ssCtrl});
            EXPECT_EQ(f.View->OffsetX(), before + towardsLeft);
            f.Key(VK_RIGHT, TShiftState{ssCtrl});
            EXPECT_EQ(f.View->OffsetX(), before);
            EXPECT_EQ(f.Tree().FocusedNode(), f.Top[1]) << "the focus stays";
        }
    }
}
