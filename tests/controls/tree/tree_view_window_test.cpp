// The tree's window side: its timers and the window messages that stop them,
// and the shown window's picture after keys (what a key invalidates must be
// exactly what changed on screen).

#include "tree_view_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

using namespace tree_test;

namespace {

bool WaitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// ---- timers

TEST(TreeViewTimers, EachTimerDoesItsWorkAndStopsItself)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(4);
    f.Tree().SetChildCount(f.Top[1], 3);
    f.Tree().SetChildCount(f.Top[2], 2);
    TNodeTreeView &v = *f.View;
    TBaseNodeTree &t = f.Tree();

    // 1: the drop target the drag rests on opens; a target without children
    // or one already open stays as it is.
    t.SetDropTargetNode(f.Top[1]);
    v.SetTimer(1, 10000);
    v.Perform(WM_TIMER, 1, 0);
    EXPECT_TRUE(t.Expanded(f.Top[1]));
    EXPECT_FALSE(v.TimerRunning(1));
    t.SetDropTargetNode(f.Top[0]);
    v.Perform(WM_TIMER, 1, 0);
    EXPECT_FALSE(t.Expanded(f.Top[0]));
    // A target deleted since the drag reached it is not touched.
    t.SetDropTargetNode(f.Top[2]);
    t.DeleteNode(f.Top[2]);
    v.Perform(WM_TIMER, 1, 0);
    EXPECT_EQ(t.DropTargetNode(), nullptr);
    ExpectConsistent(t);

    // 7: the search ends.
    t.ChangeStates({tsIncrementalSearching}, {});
    v.SetTimer(7, 10000);
    v.Perform(WM_TIMER, 7, 0);
    EXPECT_FALSE(t.TreeStates().Contains(tsIncrementalSearching));
    EXPECT_FALSE(v.TimerRunning(7));
    EXPECT_TRUE(t.SearchBuffer().isEmpty());

    // 8: a theme change recreates the window once, later, keeping the nodes,
    // the focus and the picture.
    t.SetFocusedNode(f.Top[3]);
    const QImage before = v.RenderClient();
    v.Perform(WM_THEMECHANGED, 0, 0);
    EXPECT_TRUE(v.TimerRunning(8));
    v.Perform(WM_THEMECHANGED, 0, 0);
    v.Perform(WM_TIMER, 8, 0);
    EXPECT_FALSE(v.TimerRunning(8));
    EXPECT_EQ(t.RootNodeCount(), 3u);
    EXPECT_EQ(t.FocusedNode(), f.Top[3]);
    EXPECT_EQ(v.RenderClient(), before);

    // Timer ids the tree does not own are left alone.
    v.SetTimer(42, 10000);
    v.Perform(WM_TIMER, 42, 0);
    EXPECT_TRUE(v.TimerRunning(42));
    v.KillTimer(42);
}

TEST(TreeViewTimers, TheThemeTimerRunsOutOnTheEventLoop)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(3);
    f.View->Perform(WM_THEMECHANGED, 0, 0);
    ASSERT_TRUE(f.View->TimerRunning(8));
    EXPECT_TRUE(WaitUntil([&] { return !f.View->TimerRunning(8); }, 3000));
    EXPECT_EQ(f.Tree().RootNodeCount(), 3u);
}

TEST(TreeViewTimers, CancelModeAndFocusLossStopTheirTimers)
{
    // Timers 1 to 8 running, with a search and a pressed button under way.
    auto arm = [](TViewFixture &f) {
        for (UINT_PTR id = 1; id <= 8; ++id)
            f.View->SetTimer(id, 10000);
        f.Tree().ChangeStates({tsIncrementalSearching, tsEditPending, tsLeftButtonDown, tsDrawSelPending,
                               tsScrollPending},
                              {});
    };
    struct Row
    {
        UINT Msg;
        std::vector<UINT_PTR> Stopped;
        std::vector<UINT_PTR> Running;
        TNodeTreeStates Left;
        TNodeTreeStates Kept;
    };
    const Row rows[] = {
        {WM_CANCELMODE, {1, 2, 3, 4, 7, 8}, {5, 6}, {tsIncrementalSearching, tsEditPending, tsDrawSelPending},
         {tsLeftButtonDown, tsScrollPending}},
        {WM_KILLFOCUS, {1, 2, 3, 4, 7}, {5, 6, 8}, {tsIncrementalSearching, tsEditPending, tsLeftButtonDown,
                                                     tsScrollPending},
         {tsDrawSelPending}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Msg);
        TViewFixture f(200, 100);
        f.AddTopLevel(5);
        arm(f);
        f.View->Perform(row.Msg, 0, 0);
        for (UINT_PTR id : row.Stopped)
            EXPECT_FALSE(f.View->TimerRunning(id)) << id;
        for (UINT_PTR id : row.Running)
            EXPECT_TRUE(f.View->TimerRunning(id)) << id;
        EXPECT_TRUE((f.Tree().TreeStates() * row.Left).Empty());
        EXPECT_EQ(f.Tree().TreeStates() * row.Kept, row.Kept);
        EXPECT_TRUE(f.Tree().SearchBuffer().isEmpty());
        for (UINT_PTR id = 1; id <= 8; ++id)
            f.View->KillTimer(id);
    }
}

// ---- the shown window after keys

namespace {

// The tree's client area as the window system holds it (the offscreen
// screen hands out the window's back buffer), and as a fresh paint gives it.
struct TShownTree : TViewFixture
{
    QWidget *Window = nullptr;
    TShownTree() : TViewFixture(220, 120)
    {
        Window = View->Handle();
        AddTopLevel(20);
        for (int i : {2, 5, 11})
            Tree().SetChildCount(Top[size_t(i)], 6);
        Tree().FullExpand();
        View->UpdateScrollBars(false);
        Window->show();
        QCoreApplication::processEvents();
    }
    ~TShownTree() { Window->hide(); }

    QImage OnScreen()
    {
        View->Update();
        QScreen *screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
        const QPoint origin = Window->mapToGlobal(QPoint(0, 0));
        return screen->grabWindow(0, origin.x(), origin.y(), Window->width(), Window->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Fresh() { return Window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

TEST(TreeViewWindow, AfterEachKeyTheScreenShowsWhatAFullPaintShows)
{
    TShownTree f;
    ASSERT_FALSE(f.OnScreen().isNull()) << "the offscreen screen hands out no window picture";
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    // The one selected node is not the focused one: the key that moves the
    // focus clears it, and its row must be painted anew.
    f.Tree().SetFocusedNode(f.Top[0]);
    f.Tree().SetSelected(f.Top[2], true);
    ASSERT_TRUE(f.OnScreen() == f.Fresh());
    struct Step
    {
        WORD Key;
        TShiftState Shift;
        int Times;
    };
    // Down past the bottom (scrolling by rows), a page, a range with Shift and
    // its collapse by a plain key, Ctrl scrolling, Up past the top, Home/End,
    // collapsing and expanding.
    const Step steps[] = {{VK_DOWN, {}, 12}, {VK_NEXT, {}, 2}, {VK_DOWN, {ssShift}, 3}, {VK_DOWN, {}, 1},
                          {VK_DOWN, {ssCtrl}, 4}, {VK_UP, {}, 25}, {VK_END, {}, 1}, {VK_HOME, {}, 1},
                          {VK_DOWN, {}, 2},  {VK_LEFT, {}, 1}, {VK_RIGHT, {}, 1}, {VK_PRIOR, {ssShift}, 1}};
    int n = 0;
    for (const Step &s : steps)
        for (int i = 0; i < s.Times; ++i, ++n) {
            f.Key(s.Key, s.Shift);
            const QImage screen = f.OnScreen();
            const QImage fresh = f.Fresh();
            ASSERT_EQ(screen.size(), fresh.size());
            ASSERT_TRUE(screen == fresh) << "step " << n << " key " << s.Key;
        }
}

TEST(TreeViewWindow, ScrollingInSmallStepsKeepsTheBarOnScreenRight)
{
    TShownTree f;
    f.AddTopLevel(400);
    f.View->UpdateScrollBars(false);
    f.OnScreen();
    // Many one-row scrolls, most of which leave the thumb where it was, then
    // both ends of the range (where a bar may draw its arrows differently).
    for (int i = 0; i < 60; ++i) {
        f.Key(VK_DOWN, {ssCtrl});
        ASSERT_TRUE(f.OnScreen() == f.Fresh()) << "scroll " << i;
    }
    f.Key(VK_END, {ssCtrl});
    EXPECT_TRUE(f.OnScreen() == f.Fresh());
    f.Key(VK_HOME, {ssCtrl});
    EXPECT_TRUE(f.OnScreen() == f.Fresh());
    EXPECT_EQ(f.View->OffsetY(), 0);
}
