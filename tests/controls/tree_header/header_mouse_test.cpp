// Header mouse handling: splitter zones, width and height tracking, clicks
// that sort, column drag and drop, double clicks, cancelling, and the column
// popup menu.

#include "header_fixture.h"

#include "controls/tree/exchange/tree_drag_image.h"
#include "controls/tree/header/tree_header_popup.h"

#include <gtest/gtest.h>

using namespace header_test;

namespace {

constexpr TMouseButton Left = TMouseButton::mbLeft;

// Three columns of 100 pixels give right edges at 100, 200 and 300, which the x values in the
// tests rely on. The header lies above the client area, so its points have a negative y and client
// y 0 is its bottom edge.
struct TMouseFixture : THeaderFixture
{
    TMouseFixture()
    {
        Header->SetOptions(Header->Options() + TTreeHeaderOptions{hoVisible});
        AddColumns({100, 100, 100});
        Host.RangeX = 300;
    }
    // Client y of the middle of the header.
    static constexpr int Y = -10;
    // These three call the header's handlers directly, without window messages, so a test decides
    // the exact order of press, moves and release.
    void Down(int x, int y = Y) { Header->HandleMouseDown(Left, {}, TPoint(x, y)); }
    void Move(int x, int y = Y) { Header->HandleMouseMove({}, TPoint(x, y)); }
    void Up(int x, int y = Y) { Header->HandleMouseUp(Left, {}, TPoint(x, y)); }
};

} // namespace

TEST(HeaderMouse, SplitterZoneAroundAnEdge)
{
    TMouseFixture f;
    // The first column's right edge is at 100: grabbed from 98 to 104.
    for (int x = 90; x <= 110; ++x) {
        // More than a query: a hit also leaves the column whose edge was found in TrackIndex,
        // which is why the index is read right after the call.
        const bool grabbed = f.Header->CanTrackColumnWidth(TPoint(x, TMouseFixture::Y));
        const bool expected = x >= 98 && x <= 104;
        EXPECT_EQ(grabbed, expected) << x;
        if (grabbed) {
            EXPECT_EQ(f.Columns().TrackIndex(), 0) << x;
        }
    }
    EXPECT_EQ(f.Header->CursorAt(TPoint(100, TMouseFixture::Y)), crHeaderSplit);
    EXPECT_EQ(f.Header->CursorAt(TPoint(50, TMouseFixture::Y)), crDefault);
    // A column that is not resizable has no splitter.
    f.Col(0)->SetOptions(f.Col(0)->Options() - TTreeColumnOptions{coResizable});
    EXPECT_FALSE(f.Header->CanTrackColumnWidth(TPoint(100, TMouseFixture::Y)));
    // Scrolled by 30: the second edge (200) shows at 170.
    f.Host.OffsetX = 30;
    // x 171 plus the offset 30 is 201 unscrolled, one pixel right of the edge at 200 and so within
    // its zone.
    EXPECT_TRUE(f.Header->CanTrackColumnWidth(TPoint(171, TMouseFixture::Y)));
    EXPECT_EQ(f.Columns().TrackIndex(), 1);
    // Below the header only the edge after the last fixed column counts.
    f.Host.OffsetX = 0;
    // y 30 is in the rows. The edge at 200 exists, but no column is fixed yet, so it cannot be
    // grabbed there.
    EXPECT_FALSE(f.Header->CanTrackColumnWidth(TPoint(200, 30)));
    // With columns 0 and 1 fixed, the fixed area ends at 100 + 100 = 200, the x probed below.
    f.Col(1)->SetOptions(f.Col(1)->Options() + TTreeColumnOptions{coFixed});
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    EXPECT_TRUE(f.Header->CanTrackColumnWidth(TPoint(200, 30)));
    EXPECT_FALSE(f.Header->CanTrackColumnWidth(TPoint(200, 2000))); // below the content
}

// Width tracking goes through two states. The press on the splitter sets the pending state and
// takes the mouse capture; moves then turn it into tracking and set the width. The release clears
// the states and gives the capture back.
TEST(HeaderMouse, DraggingABorderSetsTheWidth)
{
    TMouseFixture f;
    std::vector<TColumnIndex> after;
    f.Header->OnAfterColumnWidthTracking = [&](TTreeHeader *, TColumnIndex c) { after.push_back(c); };
    f.Down(100);
    EXPECT_TRUE(f.Header->States().Contains(hsColumnWidthTrackPending));
    EXPECT_TRUE(f.Host.Captured);
    f.Move(120); // the first move enters tracking
    f.Move(150);
    // The column starts at 0, so the pointer's x is its new width, and the next column's left edge
    // moves along during the drag, before the release.
    EXPECT_EQ(f.Col(0)->Width(), 150);
    EXPECT_EQ(f.Col(1)->RawLeft(), 150);
    f.Move(5);
    EXPECT_EQ(f.Col(0)->Width(), 10); // the minimum
    f.Move(180);
    f.Up(180);
    EXPECT_EQ(f.Col(0)->Width(), 180);
    EXPECT_TRUE(f.Header->States().Empty());
    EXPECT_FALSE(f.Host.Captured);
    // Told once for the whole drag, although the width changed several times on the way.
    EXPECT_EQ(after, std::vector<TColumnIndex>{0});
}

// Column 0 takes what the others leave of the client width, so its own border cannot simply set
// its width. The drag is turned into the opposite change of the neighbour, and the refit then
// gives column 0 the width the pointer asked for.
TEST(HeaderMouse, AutoSizeColumnSplitterResizesItsNeighbour)
{
    TMouseFixture f;
    f.Host.ClientWidth = 300;
    f.Header->SetAutoSizeIndex(0);
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoAutoResize});
    // 300 - 100 - 100 = 100, so switching on the automatic size changes nothing yet and the drag
    // starts from a known width.
    ASSERT_EQ(f.Col(0)->Width(), 100);
    f.Down(100);
    f.Move(101);
    f.Move(80); // the auto-size column would be 80: the neighbour takes 20 more
    EXPECT_EQ(f.Col(1)->Width(), 120);
    EXPECT_EQ(f.Col(0)->Width(), 80); // refitted: 300 - 120 - 100
    f.Up(80);
}

// Cancelling means something different for the two actions: a width drag keeps the width reached
// so far, while a column drag leaves the order as it was.
TEST(HeaderMouse, EscapeCancelsTrackingAndDragging)
{
    TMouseFixture f;
    f.Down(100);
    f.Move(110);
    f.Move(130);
    TMessage escape{WM_KEYDOWN, VK_ESCAPE, 0, 0};
    EXPECT_TRUE(f.Header->ProcessHeaderMessage(escape));
    EXPECT_TRUE(f.Header->States().Empty());
    // The tracking state is gone, so this move no longer reaches the width, which stays at the 130
    // of the last move before the Escape key.
    f.Move(200);
    EXPECT_EQ(f.Col(0)->Width(), 130);

    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoDrag});
    // x 50 is the middle of column 0, far from a splitter, so the press can start a column drag.
    // The move to 70 is long enough to begin it, and 250 lies over index 2.
    f.Down(50);
    f.Move(70);
    f.Move(250);
    ASSERT_TRUE(f.Header->States().Contains(hsDragging));
    EXPECT_EQ(f.Columns().DropTarget(), 2);
    // Losing the focus ends a drag just as the Escape key ends tracking, and the drop target is
    // cleared with it. The release that follows then has nothing to drop.
    TMessage focusLoss{WM_KILLFOCUS, 0, 0, 0};
    EXPECT_TRUE(f.Header->ProcessHeaderMessage(focusLoss));
    EXPECT_EQ(f.Columns().DropTarget(), -1);
    f.Up(250);
    EXPECT_EQ(f.Columns().PositionToIndex(), (std::vector<int32_t>{0, 1, 2}));
}

// The first click on a column sorts it in the column's own default direction, here descending; a
// further click on the column already sorted flips it.
TEST(HeaderMouse, ClickSortsAndFlipsTheDirection)
{
    TMouseFixture f;
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoHeaderClickAutoSort});
    f.Col(1)->SetDefaultSortDirection(TSortDirection::sdDescending);
    std::vector<TColumnIndex> clicks;
    f.Header->OnHeaderClick = [&](TTreeHeader *, const TTreeHeaderHitInfo &hi) { clicks.push_back(hi.Column); };
    f.Down(150);
    f.Up(150);
    EXPECT_EQ(f.Header->SortColumn(), 1);
    EXPECT_EQ(f.Header->SortDirection(), TSortDirection::sdDescending);
    f.Down(150);
    f.Up(150);
    EXPECT_EQ(f.Header->SortDirection(), TSortDirection::sdAscending);
    // Released over another column: a click on no column, no sort change.
    f.Down(150);
    f.Up(250);
    EXPECT_EQ(f.Header->SortColumn(), 1);
    // The third entry is the press on column 1 released over column 2: the event still fires, but
    // with -1 as its column.
    EXPECT_EQ(clicks, (std::vector<TColumnIndex>{1, 1, -1}));
    // The column of the last request to the host is checked, not how many requests were made.
    ASSERT_FALSE(f.Host.Sorts.empty());
    EXPECT_EQ(f.Host.Sorts.back().first, 1);
    // A double click fires only the double-click event.
    std::vector<TColumnIndex> dbl;
    f.Header->OnHeaderDblClick = [&](TTreeHeader *, const TTreeHeaderHitInfo &hi) { dbl.push_back(hi.Column); };
    // Sent without a press or release before it, so the sort column staying at 1 shows that the
    // double click itself does not sort.
    f.Header->HandleDblClick(Left, {}, TPoint(50, TMouseFixture::Y));
    EXPECT_EQ(dbl, std::vector<TColumnIndex>{0});
    EXPECT_EQ(f.Header->SortColumn(), 1);
}

// The half of the target under the pointer decides the side: the left half inserts before it, the
// right half after it. Column 0 dropped at 290 is right of the middle (250) of column 2, so it
// lands last and the map becomes 1, 2, 0; dropped at 210 it lands before column 2, giving 1, 0, 2.
TEST(HeaderMouse, DropPositionRules)
{
    // A drop that moves nothing (over the dragged column itself) is a drag
    // out: OnHeaderDraggedOut, not OnHeaderDragged.
    struct Case
    {
        const char *name;
        int dragX, dropX;
        // Expected map after the drop: the element at a position is the index of the column shown
        // there.
        std::vector<int32_t> map;
        bool out;
    } cases[] = {
        {"left half of a column to the right", 50, 210, {1, 0, 2}, false},
        {"right half of a column to the right", 50, 290, {1, 2, 0}, false},
        {"left half of a column to the left", 250, 10, {2, 0, 1}, false},
        {"right half of a column to the left", 250, 90, {0, 2, 1}, false},
        {"over itself", 150, 160, {0, 1, 2}, true},
    };
    for (const Case &c : cases) {
        TMouseFixture f;
        f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoDrag});
        int dragged = -1, draggedOut = -1;
        f.Header->OnHeaderDragged = [&](TTreeHeader *, TColumnIndex col, int) { dragged = col; };
        f.Header->OnHeaderDraggedOut = [&](TTreeHeader *, TColumnIndex col, TPoint) { draggedOut = col; };
        f.Down(c.dragX);
        // Turns the press into a drag; the next move brings the pointer to the place of the drop.
        f.Move(c.dragX + 20);
        f.Move(c.dropX);
        f.Up(c.dropX);
        EXPECT_EQ(f.Columns().PositionToIndex(), c.map) << c.name;
        // The columns are 100 wide and still in index order at the press, so dragX 250 means
        // column 2.
        const int column = c.dragX / 100;
        // One of the two events fires for a drop and the other variable keeps its -1, so the two
        // checks also show that they exclude each other.
        EXPECT_EQ(draggedOut, c.out ? column : -1) << c.name;
        EXPECT_EQ(dragged, c.out ? -1 : column) << c.name;
        EXPECT_TRUE(f.Header->States().Empty()) << c.name;
    }
}

// The dragged column is shown by the host's drag picture, taken from the
// header as it looks: the picture follows the pointer out of the header strip,
// or only sideways with hoRestrictDrag, and the picture's own restriction is
// given back when the drag ends.
TEST(HeaderMouse, TheDraggedColumnsPictureFollowsThePointer)
{
    // Supplies a drag picture that the test can inspect after each mouse event.
    struct TPictureHost : TFakeHost
    {
        TTreeDragImage Image;
        TTreeDragImage *HeaderHostDragImage() override { return &Image; }
    };
    // A static hook, so a replacement reaches beyond this test; the old one is kept to be put back
    // after the loop.
    auto saved = TTreeDragImage::GrabScreen;
    // Answers with a plain white image of the requested size, so the test does not depend on what
    // the desktop shows.
    TTreeDragImage::GrabScreen = [](const QRect &r) {
        QImage white(r.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    };
    for (const bool restrict : {false, true}) {
        SCOPED_TRACE(restrict ? "restricted" : "free");
        TPictureHost host;
        host.RangeX = 300;
        // Differs from both values the drag sets, so the checks can tell the drag's own
        // restriction from the one given back at the end.
        host.Image.SetMoveRestriction(dmrVerticalOnly);
        TTreeHeader h(&host);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible, hoDrag});
        if (restrict)
            h.SetOptions(h.Options() + TTreeHeaderOptions{hoRestrictDrag});
        for (int i = 0; i < 3; ++i)
            h.Columns()->Add()->SetWidth(100);
        h.HandleMouseDown(Left, {}, TPoint(150, -10));
        h.HandleMouseMove({}, TPoint(170, -10));
        ASSERT_TRUE(h.States().Contains(hsDragging));
        ASSERT_TRUE(host.Image.Visible());
        // The picture is the second column, as wide as it and as high as the
        // header, standing over the column.
        const TRect start = host.Image.GetDragImageRect();
        // The header lies directly above client y 0, so the picture's top is minus the header's
        // height.
        EXPECT_EQ(start.Width(), 100);
        EXPECT_EQ(start.Height(), h.Height());
        EXPECT_EQ(start.Top, -h.Height());
        EXPECT_TRUE(h.DragImage().isNull()) << "no second copy in the strip";
        EXPECT_EQ(host.Image.MoveRestriction(), restrict ? dmrHorizontalOnly : dmrNone);

        // Down into the rows and to the left.
        h.HandleMouseMove({}, TPoint(90, 60));
        const TRect moved = host.Image.GetDragImageRect();
        // The pointer went from (170, -10) to (90, 60), that is 80 to the left and 70 down. The
        // picture follows both, but with the restriction it drops the 70.
        EXPECT_EQ(moved.Left, start.Left - 80);
        EXPECT_EQ(moved.Top, restrict ? start.Top : start.Top + 70);
        // Back over the first column's left half, and dropped there.
        h.HandleMouseMove({}, TPoint(10, -10));
        // Measured from the same start: 170 - 10 = 160. Positions follow the pointer's total way,
        // so the detour through the rows leaves no offset behind.
        EXPECT_EQ(host.Image.GetDragImageRect().Left, start.Left - 160);
        EXPECT_EQ(host.Image.GetDragImageRect().Top, start.Top);
        h.HandleMouseUp(Left, {}, TPoint(10, -10));
        EXPECT_FALSE(host.Image.Visible());
        EXPECT_EQ(host.Image.MoveRestriction(), dmrVerticalOnly);
        // The second column was dropped on the left half of the first, so it now stands before it.
        EXPECT_EQ(h.Columns()->PositionToIndex(), (std::vector<int32_t>{1, 0, 2}));
    }
    TTreeDragImage::GrabScreen = saved;
}

TEST(HeaderMouse, DropOutsideTheWindowMovesNothing)
{
    struct TSmallWindow : TFakeHost
    {
        // Reaches from the top of the header at -19 to the bottom of the client area at 100.
        TRect HeaderHostWindowRect() const override { return TRect(0, -19, 300, 100); }
    };
    TSmallWindow small;
    small.RangeX = 300;
    TTreeHeader h(&small);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible, hoDrag});
    for (int i = 0; i < 3; ++i)
        h.Columns()->Add()->SetWidth(100);
    bool out = false;
    h.OnHeaderDraggedOut = [&](TTreeHeader *, TColumnIndex, TPoint) { out = true; };
    h.HandleMouseDown(Left, {}, TPoint(50, -10));
    h.HandleMouseMove({}, TPoint(80, -10));
    // Over the third column, a place where a drop would change the order. The release at y 500 is
    // below the window, so the point of release decides and not the last column passed.
    h.HandleMouseMove({}, TPoint(250, -10));
    h.HandleMouseUp(Left, {}, TPoint(250, 500));
    EXPECT_TRUE(out);
    EXPECT_EQ(h.Columns()->PositionToIndex(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(HeaderMouse, DoubleClicksOnSplittersAndTheBottomEdge)
{
    TMouseFixture f;
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoDblClickResize, hoHeightDblClickResize});
    f.Host.MaxColumnWidth = 64;
    // x 201 is in the splitter zone of column 1, whose edge is at 200, so that column takes the
    // host's answer of 64 and its neighbours keep their widths.
    EXPECT_TRUE(f.Header->HandleDblClick(Left, {}, TPoint(201, TMouseFixture::Y)));
    EXPECT_EQ(f.Widths(), (std::vector<int>{100, 64, 100}));
    f.Header->SetHeight(30);
    // Client y 0 is the bottom edge; x 50 is away from the column splitters, so the height is
    // reset and not a width.
    EXPECT_TRUE(f.Header->HandleDblClick(Left, {}, TPoint(50, 0)));
    EXPECT_EQ(f.Header->Height(), 19);
    // Height tracking follows the bottom edge.
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoHeightResize});
    f.Down(50, 1);
    EXPECT_TRUE(f.Header->States().Contains(hsHeightTrackPending));
    f.Move(50, 2);
    f.Move(50, 6);
    f.Up(50, 0);
    // 19 + 6 = 25: the client y of the last move is added to the height, not the distance from the
    // press at y 1. The release at y 0 does not bring the height back to 19.
    EXPECT_EQ(f.Header->Height(), 25);
}

// The bottom edge's double click sets DefaultHeight through the height
// rule (here a header of at most 40 per cent of tree and header). With
// DefaultHeight 0 it is any other header double click: on a column splitter
// it fits that column, elsewhere it tells OnHeaderDblClick; the height stays.
TEST(HeaderMouse, TheBottomEdgesDoubleClickKeepsTheHeightRule)
{
    {
        TMouseFixture f;
        f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoHeightDblClickResize});
        f.Header->SetHeight(30);
        f.Header->SetDefaultHeight(60);
        f.Header->FixedAreaConstraints().SetMaxHeightPercent(40);
        // The limit is 40 per cent of 100 + 30, which is 52, so the present height of 30 is not
        // touched by setting it.
        ASSERT_EQ(f.Header->Height(), 30);
        EXPECT_TRUE(f.Header->HandleDblClick(Left, {}, TPoint(50, 0)));
        EXPECT_EQ(f.Header->Height(), (100 + 30) * 40 / 100) << "DefaultHeight 60, limited by the rule";
    }
    {
        TMouseFixture f;
        f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoHeightDblClickResize, hoDblClickResize});
        f.Host.MaxColumnWidth = 64;
        // Comes before the default height is set to 0, and the assertion below makes sure that the
        // 0 really got through.
        f.Header->SetMinHeight(0);
        f.Header->SetHeight(30);
        f.Header->SetDefaultHeight(0);
        ASSERT_EQ(f.Header->DefaultHeight(), 0);
        std::vector<TColumnIndex> dbl;
        f.Header->OnHeaderDblClick = [&](TTreeHeader *, const TTreeHeaderHitInfo &hi) { dbl.push_back(hi.Column); };
        // y -1 is still at the bottom edge, but with no default height the click passes on to the
        // column under x 50.
        f.Header->HandleDblClick(Left, {}, TPoint(50, -1));
        EXPECT_EQ(dbl, std::vector<TColumnIndex>{0}) << "the double click of the column under it";
        EXPECT_TRUE(f.Header->HandleDblClick(Left, {}, TPoint(201, -1)));
        EXPECT_EQ(f.Widths(), (std::vector<int>{100, 64, 100})) << "the splitter's column fitted";
        EXPECT_EQ(f.Header->Height(), 30);
    }
}

// Entries reflect the options and columns as they were at the last Rebuild, so the test rebuilds
// after each change of options before it looks at them.
TEST(HeaderPopup, ListsColumnsAndGuardsTheLastVisible)
{
    TMouseFixture f;
    f.Col(0)->SetText(QStringLiteral("A"));
    f.Col(1)->SetText(QStringLiteral("B"));
    f.Col(2)->SetText(QStringLiteral("C"));
    f.Col(2)->SetPosition(0);
    // Works on the fixture's header, so it is declared after the fixture and destroyed before it.
    TTreeHeaderPopupMenu menu(nullptr, f.Header.get());
    menu.Rebuild();
    ASSERT_EQ(menu.Items()->Count(), 3);
    EXPECT_EQ(menu.Items()->Items(0)->Caption(), QStringLiteral("C")); // display order
    menu.SetOptions({poOriginalOrder, poResizeToFitItem});
    menu.Rebuild();
    // The resize entry, a separator line and three columns. Code that finds a column's entry by
    // number must count these two leading ones.
    ASSERT_EQ(menu.Items()->Count(), 5);
    EXPECT_EQ(menu.Items()->Items(0)->Name(), QStringLiteral("TREE_ResizeToFitMenuItem"));
    EXPECT_EQ(menu.Items()->Items(0)->Caption(), QStringLiteral("&Resize All Columns To Fit"));
    EXPECT_TRUE(menu.Items()->Items(1)->IsLine());
    EXPECT_EQ(menu.Items()->Items(2)->Caption(), QStringLiteral("A"));

    std::vector<std::pair<TColumnIndex, bool>> changes;
    menu.OnColumnChange = [&](TTreeHeader *, TColumnIndex c, bool v) { changes.emplace_back(c, v); };
    menu.SetOptions({});
    menu.Rebuild();
    // A click toggles the column's coVisible option and reports the new state. Display order is C,
    // A, B, so entry 1 is index 0.
    menu.Items()->Items(1)->Click(); // index 0 ("A") at position 1
    menu.Items()->Items(2)->Click(); // "B"
    EXPECT_FALSE(f.Col(0)->Options().Contains(coVisible));
    EXPECT_FALSE(f.Col(1)->Options().Contains(coVisible));
    EXPECT_EQ(changes, (std::vector<std::pair<TColumnIndex, bool>>{{0, false}, {1, false}}));
    menu.Rebuild();
    // Hiding it would leave no column visible. The entries of hidden columns stay enabled, since
    // showing one is harmless.
    EXPECT_FALSE(menu.Items()->Items(0)->Enabled()); // "C", the only visible column
    EXPECT_TRUE(menu.Items()->Items(0)->Checked());
    EXPECT_TRUE(menu.Items()->Items(1)->Enabled());
    menu.SetOptions({poAllowHideAll});
    menu.Rebuild();
    EXPECT_TRUE(menu.Items()->Items(0)->Enabled());
    // A hidden entry still counts as visible for the rule.
    menu.SetOptions({});
    // The callback may change the proposed kind of entry; apHidden leaves the column out, so two
    // of three remain.
    menu.OnAddHeaderPopupItem = [](TTreeHeader *, TColumnIndex c, TAddPopupItemType &cmd) {
        if (c == 2)
            cmd = apHidden;
    };
    menu.Rebuild();
    EXPECT_EQ(menu.Items()->Count(), 2);
}

// The release of the right button alone builds the menu. hoDblClickResize also brings in the
// resize entry, which with its separator and the three columns makes five.
TEST(HeaderPopup, RightClickBuildsTheColumnMenu)
{
    TMouseFixture f;
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoAutoColumnPopupMenu, hoDblClickResize});
    f.Header->HandleMouseUp(TMouseButton::mbRight, {}, TPoint(50, TMouseFixture::Y));
    auto *menu = dynamic_cast<TTreeHeaderPopupMenu *>(f.Columns().ColumnPopupMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->Options().Contains(poResizeToFitItem));
    EXPECT_EQ(menu->Items()->Count(), 5);
}

// The factory is a single shared object, so the counts hold only if it starts without providers,
// and both are taken out again at the end.
TEST(TreeAccessibility, ProvidersRegisterOnceAndAnswerInOrder)
{
    struct TProvider : ITreeAccessibleProvider
    {
        void *Answer;
        explicit TProvider(void *a) : Answer(a) {}
        void *CreateIAccessible(void *) override { return Answer; }
    };
    TTreeAccessibilityFactory &factory = TTreeAccessibilityFactory::GetAccessibilityFactory();
    // Only the addresses matter: they serve as distinguishable answers, and the values are never
    // read.
    int tree = 0, a = 1, b = 2;
    EXPECT_EQ(factory.CreateIAccessible(&tree, false, nullptr), nullptr);
    auto first = std::make_shared<TProvider>(&a);
    auto second = std::make_shared<TProvider>(&b);
    factory.RegisterAccessibleProvider(first);
    factory.RegisterAccessibleProvider(first);
    EXPECT_EQ(factory.ProviderCount(), 1);
    factory.RegisterAccessibleProvider(second);
    EXPECT_EQ(factory.CreateIAccessible(nullptr, false, nullptr), nullptr);
    // With the flag false the provider registered first answers, with it true the second one does.
    // A non-null last argument, as in the third call, comes back unchanged instead of asking a
    // provider.
    EXPECT_EQ(factory.CreateIAccessible(&tree, false, nullptr), &a);
    EXPECT_EQ(factory.CreateIAccessible(&tree, true, nullptr), &b);
    EXPECT_EQ(factory.CreateIAccessible(&tree, true, &tree), &tree);
    factory.UnRegisterAccessibleProvider(first);
    factory.UnRegisterAccessibleProvider(second);
    EXPECT_EQ(factory.ProviderCount(), 0);
}
