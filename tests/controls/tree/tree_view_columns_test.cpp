// The tree with header columns: the header strip, cells per column, fixed
// columns while scrolled, hit tests, focus and editing per column, and the
// header's painting.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"

#include "platform/gfx/canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tree_test;

namespace {

// A 3-column tree (widths 100, 120, 140) with the header shown and 10
// top-level nodes whose text is "r<row> c<column>".
struct TColumnsFixture : TViewFixture
{
    std::vector<std::pair<TColumnIndex, TRect>> Cells;

    TColumnsFixture() : TViewFixture(300, 200)
    {
        Strings->ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
        TTreeHeader &h = View->Header();
        for (int w : {100, 120, 140})
            h.Columns()->Add()->SetWidth(w);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
            text = QStringLiteral("r%1 c%2").arg(n->Index).arg(c);
        };
        for (int i = 0; i < 10; ++i)
            Top.push_back(Tree().AddChild(nullptr));
        View->OnAfterCellPaint = [this](TNodeTreeView *, TCanvas *, PTreeNode n, TColumnIndex c, const TRect &r) {
            if (n == Top[0])
                Cells.emplace_back(c, r);
        };
        View->UpdateScrollBars(false);
    }
    TNodeTreeColumn *Col(int i) { return View->Header().Columns()->Items(i); }
};

bool ColumnHasInk(const QImage &img, int left, int right, int top, int bottom, QRgb back)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (back & 0xFFFFFF))
                return true;
    return false;
}

void SendMouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(TreeViewColumns, HeaderTakesItsStripFromTheClientArea)
{
    TColumnsFixture f;
    const TRect client = f.View->ClientRect();
    f.View->Header().SetHeight(30);
    EXPECT_EQ(f.View->HeaderHeight(), 30);
    EXPECT_EQ(f.View->ClientRect().Height(), client.Height() - 11);
    QWidget *strip = f.View->HeaderWidget();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->height(), 30);
    EXPECT_EQ(strip->geometry().bottom() + 1, f.View->ClientWidget()->geometry().top());
    f.View->Header().SetOptions(f.View->Header().Options() - TTreeHeaderOptions{hoVisible});
    EXPECT_EQ(f.View->HeaderHeight(), 0);
    EXPECT_FALSE(strip->isVisibleTo(strip->parentWidget()));
    // The columns' total width is the horizontal range.
    EXPECT_EQ(f.Tree().RangeX(), 360u);
}

TEST(TreeViewColumns, EveryVisibleColumnGetsItsCell)
{
    TColumnsFixture f;
    f.Col(1)->SetPosition(0); // order 1, 0, 2
    f.View->RenderClient();
    std::vector<std::pair<TColumnIndex, int>> got;
    for (auto &[c, r] : f.Cells)
        got.emplace_back(c, r.Width());
    // The rows are painted cell by cell at x = 0 of each cell.
    EXPECT_EQ(got, (std::vector<std::pair<TColumnIndex, int>>{{1, 120}, {0, 100}, {2, 140}}));
    f.Cells.clear();
    f.Col(2)->SetOptions(f.Col(2)->Options() - TTreeColumnOptions{coVisible});
    f.View->RenderClient();
    EXPECT_EQ(f.Cells.size(), 2u);
    // The text of a cell stays inside its cell: column 0 starts at 120.
    const QImage img = f.View->RenderClient();
    const int w = f.View->ClientRect().Width();
    ASSERT_GT(w, 260);
    const QRgb back = img.pixel(w - 1, 0);
    EXPECT_TRUE(ColumnHasInk(img, 120, 220, 0, 18, back));
    EXPECT_FALSE(ColumnHasInk(img, 225, w, 0, 18, back));
}

TEST(TreeViewColumns, FixedColumnStaysPutWhenScrolled)
{
    TColumnsFixture f;
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    const QImage client0 = f.View->RenderClient();
    const QImage header0 = f.View->RenderHeader();
    f.View->SetOffsetX(-40);
    ASSERT_EQ(f.View->EffectiveOffsetX(), 40);
    const QImage client1 = f.View->RenderClient();
    const QImage header1 = f.View->RenderHeader();
    EXPECT_EQ(client0.copy(0, 0, 100, 100), client1.copy(0, 0, 100, 100));
    EXPECT_EQ(header0.copy(0, 0, 100, header0.height()), header1.copy(0, 0, 100, header1.height()));
    EXPECT_NE(client0.copy(100, 0, 150, 100), client1.copy(100, 0, 150, 100));
    EXPECT_NE(header0.copy(100, 0, 150, header0.height()), header1.copy(100, 0, 150, header1.height()));
    // Hit tests: the fixed area does not scroll, the rest does.
    THitInfo hit;
    f.View->GetHitTestInfoAt(50, 5, true, hit);
    EXPECT_EQ(hit.HitColumn, 0);
    f.View->GetHitTestInfoAt(110, 5, true, hit);
    EXPECT_EQ(hit.HitColumn, 1); // 110 + 40 = 150
    f.View->GetHitTestInfoAt(190, 5, true, hit);
    EXPECT_EQ(hit.HitColumn, 2); // 230
}

TEST(TreeViewColumns, HitTestPerColumn)
{
    TColumnsFixture f;
    struct Case
    {
        int x;
        TColumnIndex column;
        bool label;
    } cases[] = {
        {5, 0, false},    // the indent of the main column
        {30, 0, true},    // its text
        {104, 1, true},   // text of column 1 starts at its margin
        {215, 1, false},  // right of the short text
        {225, 2, true},
        {275, InvalidColumn, false},
    };
    f.Col(2)->SetWidth(50); // the columns end at 270
    for (const Case &c : cases) {
        THitInfo hit;
        f.View->GetHitTestInfoAt(c.x, 5, true, hit);
        EXPECT_EQ(hit.HitColumn, c.column) << c.x;
        EXPECT_EQ(hit.HitPositions.Contains(hiOnItemLabel), c.label) << c.x;
        if (c.column == InvalidColumn) {
            EXPECT_TRUE(hit.HitPositions.Contains(hiNowhere)) << c.x;
        }
    }
    // Display rectangles follow the column bounds.
    const TRect cell = f.View->GetDisplayRect(f.Top[1], 1, false);
    EXPECT_EQ(cell, TRect(100, 18, 219, 36));
    const TRect text = f.View->GetDisplayRect(f.Top[1], 1, true);
    EXPECT_EQ(text.Left, 100 + 4);
    // A column index that names no column is the whole row.
    EXPECT_EQ(f.View->GetDisplayRect(f.Top[1], 17, false).Left, 0);
}

TEST(TreeViewColumns, ClickFocusesTheColumn)
{
    TColumnsFixture f;
    std::vector<TColumnIndex> clicked;
    f.View->OnColumnClick = [&](TNodeTreeView *, TColumnIndex c, TShiftState) { clicked.push_back(c); };
    f.Click(104, 20); // the label of row 1, column 1
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[1]);
    EXPECT_EQ(f.Tree().FocusedColumn(), 0); // without extended focus: the main column
    EXPECT_EQ(clicked, std::vector<TColumnIndex>{1});
    TTreeSelectionOptions so = f.Tree().TreeOptions().SelectionOptions();
    f.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toExtendedFocus});
    f.Click(230, 40);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]);
    EXPECT_EQ(f.Tree().FocusedColumn(), 2);
    // A column that may not take the focus keeps the old one.
    f.Col(1)->SetOptions(f.Col(1)->Options() - TTreeColumnOptions{coAllowFocus});
    f.Click(104, 40);
    EXPECT_EQ(f.Tree().FocusedColumn(), 2);
    // Tab walks the focusable columns and wraps to the next row.
    f.Key(VK_TAB);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[3]);
    EXPECT_EQ(f.Tree().FocusedColumn(), 0);
    f.Key(VK_TAB);
    EXPECT_EQ(f.Tree().FocusedColumn(), 2);
    f.Key(VK_TAB, {ssShift});
    EXPECT_EQ(f.Tree().FocusedColumn(), 0);
}

TEST(TreeViewColumns, EditingAColumn)
{
    TColumnsFixture f;
    TTreeMiscOptions mo = f.Tree().TreeOptions().MiscOptions();
    f.Tree().TreeOptions().SetMiscOptions(mo + TTreeMiscOptions{toEditable});
    EXPECT_THROW(f.View->EditNode(f.Top[0], 3), ETreeAssertion);
    EXPECT_THROW(f.View->EditNode(f.Top[0], -2), ETreeAssertion);
    f.Col(2)->SetOptions(f.Col(2)->Options() - TTreeColumnOptions{coEditable});
    EXPECT_FALSE(f.View->EditNode(f.Top[0], 2));
    ASSERT_TRUE(f.View->EditNode(f.Top[0], 1));
    EXPECT_EQ(f.View->EditColumn(), 1);
    const TRect bounds = f.View->EditLink()->GetBounds();
    EXPECT_GE(bounds.Left, 100);
    EXPECT_LE(bounds.Right, 220);
    f.View->CancelEditNode();
}

TEST(TreeViewColumns, MaxColumnWidthAndAutoFit)
{
    TColumnsFixture f;
    const int w1 = f.View->GetMaxColumnWidth(1);
    const int w0 = f.View->GetMaxColumnWidth(0);
    // The main column adds the indent of the top level.
    EXPECT_EQ(w0 - w1, int(f.Tree().Indent()));
    TTreeHeader &h = f.View->Header();
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoDblClickResize});
    h.AutoFitColumns(false);
    EXPECT_EQ(f.Col(1)->Width(), w1);
    EXPECT_EQ(f.Tree().RangeX(), uint32_t(w0 + 2 * w1));
}

TEST(TreeViewColumns, HeaderCellsInEveryStyle)
{
    TColumnsFixture f;
    TTreeHeader &h = f.View->Header();
    h.SetHeight(24);
    const TColor highlight = ColorToRGB(clBtnHighlight);
    const TColor shadow = ColorToRGB(clBtnShadow);
    auto px = [](const QImage &img, int x, int y) { return ColorToRGB(QColorToTColor(img.pixelColor(x, y))); };
    // Thick buttons: raised outer ring (soft: highlight at the top-left edge).
    QImage img = f.View->RenderHeader();
    EXPECT_EQ(px(img, 0, 10), highlight);
    EXPECT_EQ(px(img, 50, 23), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(px(img, 99, 10), ColorToRGB(cl3DDkShadow)); // right border of a column before the last
    // Flat buttons: a thin raised ring.
    h.SetStyle(hsFlatButtons);
    img = f.View->RenderHeader();
    EXPECT_EQ(px(img, 0, 10), highlight);
    EXPECT_EQ(px(img, 50, 23), shadow);
    EXPECT_EQ(px(img, 99, 10), shadow);
    // The last column has no right border with flat buttons under auto-resize.
    const int w = f.View->ClientRect().Width();
    f.Col(2)->SetWidth(20);
    h.SetAutoSizeIndex(2);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoAutoResize});
    img = f.View->RenderHeader();
    const int lastRight = f.Col(2)->RawLeft() + f.Col(2)->Width() - 1;
    ASSERT_EQ(lastRight, w - 1); // the auto-size column fills the rest
    EXPECT_EQ(px(img, lastRight, 10), ColorToRGB(clBtnFace));
    h.SetOptions(h.Options() - TTreeHeaderOptions{hoAutoResize});
    // Plates: a soft raised ring on every side.
    h.SetStyle(hsPlates);
    f.Col(2)->SetWidth(140);
    img = f.View->RenderHeader();
    EXPECT_EQ(px(img, 50, 23), shadow);
    EXPECT_EQ(px(img, 99, 10), shadow);
    // The area beyond the columns shows the background colour.
    h.SetBackground(clRed);
    img = f.View->RenderHeader();
    EXPECT_EQ(px(img, w - 1, 10), ColorToRGB(clBtnFace)); // 360 wide: no area beyond
    f.Col(2)->SetWidth(20);
    img = f.View->RenderHeader();
    EXPECT_EQ(px(img, w - 1, 10), ColorToRGB(clRed));
}

TEST(TreeViewColumns, PressedCellShiftsItsContent)
{
    TColumnsFixture f;
    TTreeHeader &h = f.View->Header();
    f.Col(0)->SetText(QStringLiteral("Name"));
    const QImage normal = f.View->RenderHeader();
    h.HandleMouseDown(TMouseButton::mbLeft, {}, TPoint(50, -5));
    ASSERT_EQ(h.Columns()->DownIndex(), 0);
    const QImage pressed = f.View->RenderHeader();
    // The caption's ink moved one pixel right and down.
    const QImage a = normal.copy(6, 4, 30, 11);
    const QImage b = pressed.copy(7, 5, 30, 11);
    EXPECT_EQ(a, b);
    h.HandleMouseUp(TMouseButton::mbLeft, {}, TPoint(50, -5));
}

TEST(TreeViewColumns, SortGlyphAndDisabledCaption)
{
    TColumnsFixture f;
    TTreeHeader &h = f.View->Header();
    f.Col(1)->SetText(QStringLiteral("Value"));
    const QImage before = f.View->RenderHeader();
    h.SetSortColumn(1);
    const QImage sorted = f.View->RenderHeader();
    EXPECT_EQ(before.copy(0, 0, 100, 19), sorted.copy(0, 0, 100, 19));
    EXPECT_NE(before.copy(100, 0, 120, 19), sorted.copy(100, 0, 120, 19));
    h.SetSortDirection(TSortDirection::sdDescending);
    EXPECT_NE(sorted.copy(100, 0, 120, 19), f.View->RenderHeader().copy(100, 0, 120, 19));
    // A disabled column draws its caption embossed: highlight ink appears.
    f.Col(1)->SetOptions(f.Col(1)->Options() - TTreeColumnOptions{coEnabled});
    const QImage disabled = f.View->RenderHeader();
    int highlight = 0;
    for (int y = 3; y < 16; ++y)
        for (int x = 105; x < 150; ++x)
            if (ColorToRGB(QColorToTColor(disabled.pixelColor(x, y))) == ColorToRGB(clBtnHighlight))
                ++highlight;
    EXPECT_GT(highlight, 5);
}

TEST(TreeViewColumns, HeaderWidgetTakesRealMouseEvents)
{
    TColumnsFixture f;
    f.View->Header().SetOptions(f.View->Header().Options() + TTreeHeaderOptions{hoHeaderClickAutoSort});
    QWidget *strip = f.View->HeaderWidget();
    SendMouse(strip, QEvent::MouseButtonPress, QPoint(150, 8), Qt::LeftButton, Qt::LeftButton);
    SendMouse(strip, QEvent::MouseButtonRelease, QPoint(150, 8), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.View->Header().SortColumn(), 1);
    // A border dragged through the strip sizes the column.
    SendMouse(strip, QEvent::MouseButtonPress, QPoint(100, 8), Qt::LeftButton, Qt::LeftButton);
    for (int x = 102; x <= 160; x += 2)
        SendMouse(strip, QEvent::MouseMove, QPoint(x, 8), Qt::NoButton, Qt::LeftButton);
    SendMouse(strip, QEvent::MouseButtonRelease, QPoint(160, 8), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.Col(0)->Width(), 160);
    EXPECT_EQ(f.View->Header().SortColumn(), 1);
}

TEST(TreeViewColumns, WithoutColumnsNothingChanges)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(3);
    EXPECT_EQ(f.View->HeaderHeight(), 0);
    EXPECT_FALSE(f.View->UseColumns());
    EXPECT_EQ(f.View->MainColumn(), NoColumn);
    THitInfo hit;
    f.View->GetHitTestInfoAt(30, 5, true, hit);
    EXPECT_EQ(hit.HitColumn, NoColumn);
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemLabel));
    // Showing an empty header takes its strip, but rows stay one cell.
    f.View->Header().SetOptions(f.View->Header().Options() + TTreeHeaderOptions{hoVisible});
    EXPECT_EQ(f.View->HeaderHeight(), 19);
    f.View->GetHitTestInfoAt(30, 5, true, hit);
    EXPECT_EQ(hit.HitColumn, NoColumn);
}

TEST(TreeViewColumns, APageScrollsWhatIsNotFixed)
{
    TColumnsFixture f;
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    f.Col(1)->SetWidth(400);
    f.Col(2)->SetWidth(400);
    const int w = f.View->ClientRect().Width();
    f.View->Perform(WM_HSCROLL, 3, 0); // a page right
    EXPECT_EQ(f.View->EffectiveOffsetX(), w - 100);
    f.View->Perform(WM_HSCROLL, 2, 0); // a page left
    EXPECT_EQ(f.View->EffectiveOffsetX(), 0);
    // Ctrl+Right scrolls by the average width of the scrolled columns.
    EXPECT_EQ(f.View->Header().Columns()->GetScrollWidth(), 400);
    f.Key(VK_RIGHT, {ssCtrl});
    EXPECT_EQ(f.View->EffectiveOffsetX(), 400);
}

TEST(TreeViewColumns, HotCursorAndCursorEvent)
{
    TColumnsFixture f;
    TTreePaintOptions po = f.Tree().TreeOptions().PaintOptions();
    f.Tree().TreeOptions().SetPaintOptions(po + TTreePaintOptions{toHotTrack});
    f.View->SetHotCursor(crHandPoint);
    f.Move(30, 5, 0); // over the label of row 0
    EXPECT_EQ(f.View->CursorAt(30, 5), crHandPoint);
    EXPECT_EQ(f.View->ClientWidget()->cursor().shape(), Qt::PointingHandCursor);
    f.View->OnGetCursor = [](TNodeTreeView *, TCursor &c) { c = crCross; };
    EXPECT_EQ(f.View->CursorAt(30, 5), crCross);
    f.View->OnGetCursor = nullptr;
    // At the lower edge of a row in a fixed column, node heights may be dragged.
    TTreeMiscOptions mo = f.Tree().TreeOptions().MiscOptions();
    f.Tree().TreeOptions().SetMiscOptions(mo + TTreeMiscOptions{toNodeHeightResize});
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    EXPECT_EQ(f.View->CursorAt(30, 17), crVSplit);
    EXPECT_NE(f.View->CursorAt(130, 17), crVSplit);
}

TEST(TreeViewColumns, TenThousandColumnsAndBadWidths)
{
    TColumnsFixture f;
    TNodeTreeColumns &cols = *f.View->Header().Columns();
    cols.BeginUpdate();
    for (int i = 0; i < 10000; ++i)
        cols.Add()->SetWidth(i % 3 == 0 ? -1 : 2147483647);
    cols.EndUpdate();
    EXPECT_EQ(cols.Count(), 10003);
    EXPECT_EQ(cols.Items(3)->Width(), 10);       // -1: the minimum
    EXPECT_EQ(cols.Items(4)->Width(), 10000);    // 2^31 - 1: the maximum
    f.View->SetOffsetX(-2000000000);
    EXPECT_GT(f.View->EffectiveOffsetX(), 0);
    const QImage img = f.View->RenderClient();
    EXPECT_FALSE(img.isNull());
    f.View->RenderHeader();
    THitInfo hit;
    f.View->GetHitTestInfoAt(10, 5, true, hit);
    EXPECT_GE(hit.HitColumn, 0);
    EXPECT_NO_THROW(f.View->InvalidateColumn(20000));
    EXPECT_FALSE(f.View->ScrollColumnIntoView(-7));
    EXPECT_TRUE(f.View->ScrollColumnIntoView(9000));
}

TEST(TreeViewColumns, FocusMayNotMoveToAColumnThatRefusesIt)
{
    TColumnsFixture f;
    TTreeSelectionOptions so = f.Tree().TreeOptions().SelectionOptions();
    f.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toExtendedFocus});
    f.Col(2)->SetOptions(f.Col(2)->Options() - TTreeColumnOptions{coAllowFocus});
    std::vector<bool> answers;
    f.Tree().OnFocusChanging = [&](TBaseNodeTree *, PTreeNode, PTreeNode, TColumnIndex, TColumnIndex, bool &a) {
        answers.push_back(a);
    };
    EXPECT_FALSE(f.View->FocusNodeAndColumn(f.Top[0], 2));
    EXPECT_TRUE(f.View->FocusNodeAndColumn(f.Top[0], 1));
    EXPECT_EQ(f.Tree().FocusedColumn(), 1);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // Column hints under hoShowHint are the tree's own (TreeHint tests): the
    // strip keeps no Qt tooltip of its own.
    f.View->Header().SetOptions(f.View->Header().Options() + TTreeHeaderOptions{hoShowHint});
    f.Col(1)->SetHint(QStringLiteral("The measured value"));
    QWidget *strip = f.View->HeaderWidget();
    QMouseEvent e(QEvent::MouseMove, QPointF(150, 8), strip->mapToGlobal(QPointF(150, 8)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &e);
    EXPECT_TRUE(strip->toolTip().isEmpty());
}

TEST(TreeViewColumns, HomeEndAndColumnPages)
{
    TColumnsFixture f;
    for (int i = 0; i < 5; ++i)
        f.View->Header().Columns()->Add()->SetWidth(100); // 8 columns
    TTreeSelectionOptions so = f.Tree().TreeOptions().SelectionOptions();
    f.Tree().TreeOptions().SetSelectionOptions(so + TTreeSelectionOptions{toExtendedFocus});
    TTreeMiscOptions mo = f.Tree().TreeOptions().MiscOptions();
    f.Tree().TreeOptions().SetMiscOptions(mo + TTreeMiscOptions{toGridExtensions});
    f.Click(30, 40);
    ASSERT_EQ(f.Tree().FocusedNode(), f.Top[2]);
    f.Key(VK_END);
    EXPECT_EQ(f.Tree().FocusedColumn(), 7);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]); // only the column moved
    f.Key(VK_HOME);
    EXPECT_EQ(f.Tree().FocusedColumn(), 0);
    // A column page: as many columns as fit into the client width.
    const int w = f.View->ClientRect().Width();
    auto shiftAlt = [&](WORD vk) {
        NoteInputState(Qt::ShiftModifier | Qt::AltModifier, Qt::NoButton);
        f.View->KeyStroke(vk, KF_ALTDOWN_BIT, QChar(), nullptr);
        f.View->KeyRelease(vk, KF_ALTDOWN_BIT, nullptr);
        NoteInputState(Qt::NoModifier, Qt::NoButton);
    };
    shiftAlt(VK_NEXT);
    int sum = 0, expected = 0;
    while (sum + f.Col(expected)->Width() < w && expected < 7) {
        sum += f.Col(expected)->Width();
        ++expected;
    }
    EXPECT_EQ(f.Tree().FocusedColumn(), expected);
    shiftAlt(VK_PRIOR);
    EXPECT_LT(f.Tree().FocusedColumn(), expected);
}

TEST(TreeViewColumns, NodeHeightsAreDraggedAtAFixedColumnsRowEdges)
{
    struct Row
    {
        const char *What;
        bool Fixed;
        bool SplitterAllowed;
        bool TrackingAllowed;
        uint32_t Expected;
    };
    const Row rows[] = {
        {"fixed column", true, true, true, 18 + 12},
        {"a column that is not fixed", false, true, true, 18},
        {"OnCanSplitterResizeNode refuses", true, false, true, 18},
        {"OnNodeHeightTracking refuses", true, true, false, 18},
    };
    for (const Row &row : rows) {
        TColumnsFixture f;
        TTreeMiscOptions mo = f.Tree().TreeOptions().MiscOptions();
        f.Tree().TreeOptions().SetMiscOptions(mo + TTreeMiscOptions{toNodeHeightResize, toNodeHeightDblClickResize});
        if (row.Fixed)
            f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
        std::vector<bool> presets;
        f.View->OnCanSplitterResizeNode = [&](TNodeTreeView *, TPoint, PTreeNode n, TColumnIndex c, bool &allowed) {
            presets.push_back(allowed);
            EXPECT_EQ(n, f.Top[1]);
            EXPECT_EQ(c, 0);
            allowed = allowed && row.SplitterAllowed;
        };
        f.View->OnNodeHeightTracking = [&](TNodeTreeView *, PTreeNode, TColumnIndex, TShiftState, TPoint &, TPoint,
                                          bool &allowed) { allowed = row.TrackingAllowed; };
        // The lower edge of the second row (rows 18 high: 18..35).
        f.Press(20, 34);
        EXPECT_EQ(presets, std::vector<bool>{row.Fixed}) << row.What;
        f.Move(20, 48);
        f.Release(20, 48);
        EXPECT_EQ(f.Top[1]->NodeHeight, row.Expected) << row.What;
        EXPECT_FALSE(f.Tree().TreeStates().Contains(tsNodeHeightTracking)) << row.What;
    }
    // A double click on the edge returns the node to the default height.
    TColumnsFixture f;
    TTreeMiscOptions mo = f.Tree().TreeOptions().MiscOptions();
    f.Tree().TreeOptions().SetMiscOptions(mo + TTreeMiscOptions{toNodeHeightResize, toNodeHeightDblClickResize});
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    f.Tree().SetNodeHeight(f.Top[1], 40);
    // The upper edge of the third row names the second node.
    const int thirdTop = 18 + 40;
    f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, thirdTop));
    EXPECT_EQ(f.Top[1]->NodeHeight, 18u);
}

// The hot cell is a node and a column: a move to another column of the same
// node tells OnHotChange as a move to another node does; moves inside one
// cell tell nothing.
TEST(TreeViewColumns, HotChangeFiresForEachNewColumnOfTheSameNode)
{
    TColumnsFixture f;
    std::vector<std::string> log;
    f.Tree().OnHotChange = [&log](TBaseNodeTree *, PTreeNode oldNode, PTreeNode newNode) {
        auto name = [](PTreeNode n) { return n ? "r" + std::to_string(n->Index) : std::string("nil"); };
        log.push_back(name(oldNode) + ">" + name(newNode));
    };
    // A point on the label of a node in a column, found by the hit test.
    auto label = [&f](PTreeNode n, TColumnIndex c) {
        const TRect r = f.View->GetDisplayRect(n, c, true, false);
        for (int x = r.Left; x < r.Right; ++x) {
            THitInfo hit;
            f.View->GetHitTestInfoAt(x, (r.Top + r.Bottom) / 2, true, hit);
            if (hit.HitNode == n && hit.HitColumn == c && hit.HitPositions.Contains(hiOnItemLabel))
                return TPoint(x + 2, (r.Top + r.Bottom) / 2);
        }
        ADD_FAILURE() << "no label in column " << c;
        return TPoint();
    };
    struct TStep
    {
        int Row;
        TColumnIndex Column;
        std::vector<std::string> Told;
    } const steps[] = {
        {0, 0, {"nil>r0"}},
        {0, 0, {}},          // the same cell again
        {0, 1, {"r0>r0"}},   // the next column of the same node
        {0, 2, {"r0>r0"}},
        {0, 0, {"r0>r0"}},   // and back
        {1, 0, {"r0>r1"}},
    };
    for (const TStep &s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.Row << " column " << s.Column);
        log.clear();
        const TPoint p = label(f.Top[size_t(s.Row)], s.Column);
        f.Move(p.X, p.Y, 0);
        EXPECT_EQ(log, s.Told);
        EXPECT_EQ(f.Tree().HotNode(), f.Top[size_t(s.Row)]);
    }
    // With full-row selection any point of a row is hot: the empty space
    // right of a column's text counts for that column.
    f.Tree().TreeOptions().SetSelectionOptions(f.Tree().TreeOptions().SelectionOptions()
                                               + TTreeSelectionOptions{toFullRowSelect});
    const TRect cell = f.View->GetDisplayRect(f.Top[1], 1, false, false);
    log.clear();
    f.Move(cell.Right - 3, (cell.Top + cell.Bottom) / 2, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"r1>r1"}));
    f.Move(cell.Right - 6, (cell.Top + cell.Bottom) / 2, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"r1>r1"})) << "the same cell tells nothing";
}

// Without toExtendedFocus the focus stays on the main column: any change of
// the selection options to a set without it puts the focus back there.
TEST(TreeViewColumns, WithoutExtendedFocusTheFocusIsOnTheMainColumn)
{
    struct Row
    {
        const char *What;
        TTreeSelectionOptions NewOptions;
        TColumnIndex Main;
        TColumnIndex Expected;
    };
    const Row rows[] = {
        {"extended focus removed", {toMultiSelect}, 0, 0},
        {"another set without it", {toFullRowSelect}, 0, 0},
        {"the main column moved", {}, 1, 1},
        {"extended focus kept", {toExtendedFocus, toMultiSelect}, 0, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        TColumnsFixture f;
        f.View->Header().SetMainColumn(row.Main);
        f.Tree().TreeOptions().SetSelectionOptions({toExtendedFocus});
        f.Tree().SetFocusedNode(f.Top[1]);
        f.Tree().SetFocusedColumn(2);
        ASSERT_EQ(f.Tree().FocusedColumn(), 2);
        f.Tree().TreeOptions().SetSelectionOptions(row.NewOptions);
        EXPECT_EQ(f.Tree().FocusedColumn(), row.Expected);
    }
    // A tree without columns has no focused column.
    TViewFixture plain(180, 100);
    plain.AddTopLevel(2);
    plain.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    EXPECT_EQ(plain.Tree().FocusedColumn(), NoColumn);
}
