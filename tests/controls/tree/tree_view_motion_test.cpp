// The moving parts of the tree view: the animated expand and collapse, wheel
// panning with the middle button, auto-scrolling at the edges and
// ScrollToOffset. Time comes from a fake clock, timer 4 is fired by hand and
// the mouse position is the (offscreen) screen cursor.

#include "tree_view_fixture.h"

#include "support/fake_services.h"

#include <QCursor>
#include <QPointer>
#include <QRegion>
#include <QWidget>

using namespace tree_test;

namespace {

// `count` top-level rows with `children` children each (collapsed).
void AddParents(TViewFixture &f, int count, uint32_t children)
{
    f.AddTopLevel(count);
    for (PTreeNode n : f.Top)
        f.Tree().SetChildCount(n, children);
    f.View->UpdateScrollBars(false);
}

void PlaceCursor(TViewFixture &f, int x, int y)
{
    QCursor::setPos(f.View->ClientWidget()->mapToGlobal(QPoint(x, y)));
}

void FireScrollTimer(TViewFixture &f)
{
    f.View->Perform(WM_TIMER, 4, 0);
}

bool Panning(TViewFixture &f)
{
    const TNodeTreeStates s = f.Tree().TreeStates();
    return s.Contains(tsWheelPanning) || s.Contains(tsWheelScrolling);
}

void MiddleDown(TViewFixture &f, int x, int y)
{
    f.View->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(x, y));
}

void MiddleUp(TViewFixture &f, int x, int y)
{
    f.View->Perform(WM_MBUTTONUP, 0, MAKELPARAM(x, y));
}

} // namespace

// ---- the step animation ----------------------------------------------------------------

TEST(TreeAnimation, StepsSpreadOverTheDurationAndEndWithAFinalFrame)
{
    TScopedClock clock;
    TViewFixture f(180, 100);
    struct Case
    {
        const char *Name;
        int Steps;
        uint32_t Duration;
        int CallbackMs;        // time each step takes to draw
        bool StopAtOnce;
        int ExpectedSum;       // sum of the step sizes (the final frame excluded)
    };
    // 100 steps over 200 ms: size 1 every 2 ms. 1000 steps over 200 ms:
    // size 5 (1000 / 200) every millisecond. Slow drawing makes the later
    // steps bigger so the animation still ends in time.
    const Case cases[] = {
        {"even", 100, 200, 0, false, 100},
        {"large steps", 1000, 200, 0, false, 1000},
        {"slow drawing", 100, 200, 5, false, -1},
        {"stopped by the callback", 100, 200, 0, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::pair<int, int>> calls;
        const qint64 start = clock.TickMs();
        f.View->RunAnimation(c.Steps, c.Duration, [&](int step, int size, void *) {
            calls.emplace_back(step, size);
            clock.Advance(c.CallbackMs);
            return !c.StopAtOnce;
        }, nullptr);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.back(), std::make_pair(0, 0));
        EXPECT_EQ(calls.front().first, 0);
        int sum = 0;
        int lastStep = -1;
        for (size_t i = 0; i + 1 < calls.size(); ++i) {
            sum += calls[i].second;
            EXPECT_GT(calls[i].first, lastStep) << "step numbers grow";
            lastStep = calls[i].first;
        }
        if (c.ExpectedSum >= 0)
            EXPECT_EQ(sum, c.ExpectedSum);
        else
            EXPECT_GT(calls.size(), 2u);
        // The time budget holds (one step's drawing may overrun it).
        EXPECT_LE(clock.TickMs() - start, qint64(c.Duration) + c.CallbackMs);
        EXPECT_FALSE(f.Tree().TreeStates().Contains(tsInAnimation));
    }
    // No animation without a duration, and none inside another one.
    int calls = 0;
    f.View->RunAnimation(10, 0, [&](int, int, void *) { return ++calls, true; }, nullptr);
    EXPECT_EQ(calls, 0);
    int inner = 0;
    f.View->RunAnimation(2, 10, [&](int, int, void *) {
        f.View->RunAnimation(5, 10, [&](int, int, void *) { return ++inner, true; }, nullptr);
        return true;
    }, nullptr);
    EXPECT_EQ(inner, 0);
}

TEST(TreeAnimation, PreparationSwapsSoTheFirstAreaMovesMostAndCarriesRounding)
{
    TViewFixture f(180, 100);
    TToggleAnimationData data;
    data.Mode1 = tamScrollDown;
    data.R1 = TRect(0, 0, 10, 10);
    data.Mode2 = tamScrollUp;
    data.R2 = TRect(0, 20, 10, 90);
    int rate1 = 10;
    int rate2 = 30;
    EXPECT_EQ(f.View->PrepareToggleAnimation(data, rate1, rate2), 30);
    EXPECT_EQ(data.Mode1, tamScrollUp);
    EXPECT_EQ(data.R1, TRect(0, 20, 10, 90));
    EXPECT_EQ(rate1, 30);
    EXPECT_EQ(rate2, 10);
    EXPECT_DOUBLE_EQ(data.ScaleFactor, 1.0 / 3.0);
    // The second area moves a third as fast: 0, 0, 1 pixel over three steps,
    // the remainder carried from step to step.
    const double missed[] = {1.0 / 3.0, 2.0 / 3.0, 0.0};
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(f.View->ToggleAnimationStep(step, 1, &data));
        EXPECT_NEAR(data.MissedSteps, missed[step], 1e-9) << "step " << step;
    }
    // A first area that does not move leaves the second one at the step size
    // (no ratio against a rate of 0).
    TToggleAnimationData still;
    still.Mode1 = tamNoScroll;
    still.Mode2 = tamScrollUp;
    int r1 = 0;
    int r2 = 12;
    EXPECT_EQ(f.View->PrepareToggleAnimation(still, r1, r2), 12);
    EXPECT_DOUBLE_EQ(still.ScaleFactor, 1.0);
}

TEST(TreeAnimation, AreasAndRatesOfEachToggleKind)
{
    // Ten parents of three children in a client 100 pixels high, rows of 18.
    struct Case
    {
        const char *Name;
        int Node;
        bool Expand;
        TTreeAnimationOptions Options;
        bool ScrollToBottom;
        bool Animated;
        TToggleAnimationMode Mode1, Mode2;
        int R1Top, R1Bottom, Rate1, Rate2;
    };
    const TTreeAnimationOptions plain{toAnimatedToggle};
    const TTreeAnimationOptions advanced{toAnimatedToggle, toAdvancedAnimatedToggle};
    const Case cases[] = {
        // Rows below the node slide down by the 54 pixels of children.
        {"expand", 1, true, plain, false, true, tamScrollDown, tamNoScroll, 36, 100, 54, 0},
        // Only 10 pixels are left below a node at 72.
        {"expand near the bottom", 4, true, plain, false, true, tamScrollDown, tamNoScroll, 90, 100, 10, 0},
        // The block does not end inside: the rows down to the node move up
        // (45) while the rest below moves down (9).
        {"expand, advanced", 4, true, advanced, false, true, tamScrollUp, tamScrollDown, 0, 91, 45, 9},
        {"collapse", 1, false, plain, false, true, tamScrollUp, tamNoScroll, 36, 100, 54, 0},
        // Scrolled to the end, the rows above slide down into the gap.
        {"collapse at the end, advanced", 8, false, advanced, true, true, tamScrollDown, tamNoScroll, 0, 28, 54, 0},
        {"expand below the client area", 6, true, plain, false, false, tamNoScroll, tamNoScroll, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TViewFixture f(180, 100);
        AddParents(f, 10, 3);
        PTreeNode node = f.Top[size_t(c.Node)];
        if (!c.Expand)
            f.Tree().SetExpanded(node, true);
        if (c.ScrollToBottom)
            f.View->SetOffsetY(-100000);
        f.Tree().TreeOptions().SetAnimationOptions(c.Options);
        TToggleAnimationData data;
        int rate1 = 0;
        int rate2 = 0;
        const bool animated = f.View->PlanToggleAnimation(node, c.Expand ? 54 : -54, data, rate1, rate2);
        EXPECT_EQ(animated, c.Animated);
        if (!c.Animated)
            continue;
        EXPECT_EQ(data.Mode1, c.Mode1);
        EXPECT_EQ(data.Mode2, c.Mode2);
        EXPECT_EQ(data.R1.Top, c.R1Top);
        EXPECT_EQ(data.R1.Bottom, c.R1Bottom);
        EXPECT_EQ(rate1, c.Rate1);
        EXPECT_EQ(rate2, c.Rate2);
    }
}

TEST(TreeAnimation, ExpandingSlidesTheRowsBelowDownAPixelAStep)
{
    // Row 1 opens 54 pixels of children in a client 100 high: the rows from
    // y 36 down slide 54 steps of one pixel. What the first step uncovers is
    // filled with the background; later steps drag that fill along.
    TScopedClock clock;
    TViewFixture f(180, 100);
    AddParents(f, 10, 3);
    f.Tree().TreeOptions().SetAnimationOptions({toAnimatedToggle});
    f.Tree().SetAnimationDuration(200);
    const QImage before = f.View->RenderClient();
    std::vector<QImage> frames;
    clock.OnSleep = [&](int) {
        if (frames.empty() || frames.back() != f.View->AnimationFrame())
            frames.push_back(f.View->AnimationFrame());
    };
    f.Tree().ToggleNode(f.Top[1]);
    clock.OnSleep = nullptr;
    ASSERT_EQ(frames.size(), 54u);
    const QRgb background = before.pixel(before.width() - 1, 50);
    auto rowIs = [](const QImage &image, int y, const std::function<QRgb(int)> &expected) {
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != expected(x))
                return false;
        return true;
    };
    for (size_t n : {size_t(0), size_t(9), size_t(53)}) {
        SCOPED_TRACE(n);
        const QImage &frame = frames[n];
        const int shift = int(n) + 1;
        for (int y = 0; y < 100; ++y) {
            bool ok;
            if (y < 36)
                ok = rowIs(frame, y, [&](int x) { return before.pixel(x, y); });
            else if (y < 37 + shift)
                ok = rowIs(frame, y, [&](int) { return background; });
            else
                ok = rowIs(frame, y, [&](int x) { return before.pixel(x, y - shift); });
            EXPECT_TRUE(ok) << "row " << y;
        }
    }
    // The last frame shows the old row 2 where the tree now draws it.
    const QImage after = f.View->RenderClient();
    EXPECT_TRUE(rowIs(frames.back(), 95, [&](int x) { return after.pixel(x, 95); }));
}

namespace {

// Runs the same toggles on an animated and a plain tree; after each the two
// must look and count the same.
void ExpectAnimatedTogglesMatchPlainOnes(bool childrenAbove)
{
    TScopedClock clock;
    TViewFixture animated(180, 100);
    TViewFixture plain(180, 100);
    AddParents(animated, 10, 3);
    AddParents(plain, 10, 3);
    if (childrenAbove) {
        for (TViewFixture *f : {&animated, &plain})
            f->Tree().TreeOptions().SetPaintOptions(f->Tree().TreeOptions().PaintOptions() +
                                                    TTreePaintOptions{toChildrenAbove});
    }
    animated.Tree().TreeOptions().SetAnimationOptions({toAnimatedToggle, toAdvancedAnimatedToggle});
    animated.Tree().SetAnimationDuration(200);
    int animations = 0;
    animated.Tree().OnStateChange = [&](TBaseNodeTree *, TNodeTreeStates enter, TNodeTreeStates) {
        if (enter.Contains(tsInAnimation))
            ++animations;
    };
    struct Step
    {
        const char *Name;
        std::function<void(TViewFixture &)> Do;
        bool Animates;
    };
    const Step steps[] = {
        {"expand row 1", [](TViewFixture &f) { f.Tree().ToggleNode(f.Top[1]); }, true},
        {"expand row 4 (advanced)", [](TViewFixture &f) { f.Tree().ToggleNode(f.Top[4]); }, false},
        {"collapse row 1", [](TViewFixture &f) { f.Tree().ToggleNode(f.Top[1]); }, true},
        {"scroll to the end", [](TViewFixture &f) { f.View->SetOffsetY(-100000); }, false},
        {"collapse row 4 at the end", [](TViewFixture &f) { f.Tree().ToggleNode(f.Top[4]); }, true},
        {"expand the last row", [](TViewFixture &f) { f.Tree().ToggleNode(f.Top[9]); }, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Name);
        const int before = animations;
        const qint64 t0 = clock.TickMs();
        s.Do(animated);
        s.Do(plain);
        if (s.Animates && !childrenAbove) {
            EXPECT_EQ(animations, before + 1);
            // The animation used its time budget.
            EXPECT_GE(clock.TickMs() - t0, 150);
            EXPECT_LE(clock.TickMs() - t0, 201);
        }
        EXPECT_TRUE(animated.View->AnimationFrame().isNull());
        EXPECT_EQ(animated.Tree().OffsetY(), plain.Tree().OffsetY());
        EXPECT_EQ(animated.Tree().VisibleCount(), plain.Tree().VisibleCount());
        EXPECT_EQ(animated.View->RenderClient(), plain.View->RenderClient());
    }
    // Children above slide the other way; they animate too.
    EXPECT_GE(animations, 3);
    // Without the option (or inside an update block) nothing animates.
    const int before = animations;
    animated.Tree().TreeOptions().SetAnimationOptions({});
    animated.Tree().ToggleNode(animated.Top[0]);
    animated.Tree().TreeOptions().SetAnimationOptions({toAnimatedToggle});
    animated.Tree().BeginUpdate();
    animated.Tree().ToggleNode(animated.Top[2]);
    animated.Tree().EndUpdate();
    EXPECT_EQ(animations, before);
}

} // namespace

TEST(TreeAnimation, AnimatedTogglesEndExactlyLikeUnanimatedOnes)
{
    {
        SCOPED_TRACE("tree order");
        ExpectAnimatedTogglesMatchPlainOnes(false);
    }
    {
        SCOPED_TRACE("children above");
        ExpectAnimatedTogglesMatchPlainOnes(true);
    }
}

// ---- wheel panning ------------------------------------------------------------------------

TEST(TreeWheelPanning, MiddlePressOpensTheShapedWindowOnlyWhenTheTreeScrolls)
{
    {
        TViewFixture f(180, 100);
        f.AddTopLevel(3);
        f.Tree().TreeOptions().SetSelectionOptions({toMiddleClickSelect});
        MiddleDown(f, 30, 9);
        MiddleUp(f, 30, 9);
        EXPECT_FALSE(Panning(f));
        EXPECT_EQ(f.View->PanningWindow(), nullptr);
        // The click selects like a left click instead.
        EXPECT_EQ(f.Tree().FocusedNode(), f.Top[0]);
    }
    TViewFixture f(180, 100);
    f.AddTopLevel(30);
    MiddleDown(f, 50, 50);
    ASSERT_TRUE(f.Tree().TreeStates().Contains(tsWheelPanning));
    ASSERT_TRUE(f.Tree().TreeStates().Contains(tsWheelScrolling));
    QWidget *window = f.View->PanningWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(32, 32));
    // Only up and down can pan here.
    EXPECT_EQ(window->property("panningImage").toString(), QStringLiteral("TREE_MOVENS"));
    // The window is shaped by the image: its corners are cut away.
    const QRegion mask = window->mask();
    EXPECT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(QPoint(16, 16)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    // Centred on the press point.
    const QPoint centre = f.View->ClientWidget()->mapToGlobal(QPoint(50, 50));
    EXPECT_EQ(window->geometry().center() + QPoint(1, 1), centre);
    // Without toWheelPanning the middle button does not pan.
    TViewFixture g(180, 100);
    g.AddTopLevel(30);
    g.Tree().TreeOptions().SetMiscOptions(g.Tree().TreeOptions().MiscOptions() - TTreeMiscOptions{toWheelPanning});
    MiddleDown(g, 50, 50);
    EXPECT_FALSE(Panning(g));
    // A tree destroyed while panning takes its window along and reports no
    // end of panning on the way.
    TViewFixture h(180, 100);
    h.AddTopLevel(30);
    MiddleDown(h, 50, 50);
    ASSERT_TRUE(Panning(h));
    QPointer<QWidget> panningWindow = h.View->PanningWindow();
    int stateEvents = 0;
    h.Tree().OnStateChange = [&](TBaseNodeTree *, TNodeTreeStates, TNodeTreeStates leave) {
        if (leave.Contains(tsWheelPanning) || leave.Contains(tsWheelScrolling))
            ++stateEvents;
    };
    h.View.reset();
    EXPECT_TRUE(panningWindow.isNull());
    EXPECT_EQ(stateEvents, 0);
}

TEST(TreeWheelPanning, ScrollsFasterTheFartherTheMouseIsFromTheOrigin)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(300);
    MiddleDown(f, 50, 50);
    // Within the dead band nothing moves.
    PlaceCursor(f, 50, 55);
    f.Move(50, 55, MK_MBUTTON);
    FireScrollTimer(f);
    EXPECT_EQ(f.Tree().OffsetY(), 0);
    // 40 below the origin: 40 - 8 pixels a step; 80 below: 72.
    PlaceCursor(f, 50, 90);
    f.Move(50, 90, MK_MBUTTON);
    EXPECT_TRUE(f.View->ScrollDirections().Contains(sdDown));
    FireScrollTimer(f);
    EXPECT_EQ(f.Tree().OffsetY(), -32);
    FireScrollTimer(f);
    EXPECT_EQ(f.Tree().OffsetY(), -64);
    PlaceCursor(f, 50, 130);
    f.Move(50, 130, MK_MBUTTON);
    FireScrollTimer(f);
    EXPECT_EQ(f.Tree().OffsetY(), -136);
    // Above the origin it pans back up, and stops at the top.
    PlaceCursor(f, 50, 0);
    f.Move(50, 0, MK_MBUTTON);
    for (int i = 0; i < 10; ++i)
        FireScrollTimer(f);
    EXPECT_EQ(f.Tree().OffsetY(), 0);
    EXPECT_TRUE(Panning(f));
}

TEST(TreeWheelPanning, EndsWithAClickAKeyOrAReleaseAfterMoving)
{
    struct Case
    {
        const char *Name;
        std::function<void(TViewFixture &)> End;
        bool StillPanning;
    };
    const Case cases[] = {
        {"left click", [](TViewFixture &f) { f.Click(30, 9); }, false},
        {"right press", [](TViewFixture &f) { f.View->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 9)); }, true},
        {"key", [](TViewFixture &f) { f.Key(VK_DOWN); }, false},
        {"wheel", [](TViewFixture &f) { f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0); }, false},
        {"middle release after moving",
         [](TViewFixture &f) {
             f.Move(50, 90, MK_MBUTTON);
             MiddleUp(f, 50, 90);
         },
         false},
        // A click without a move keeps panning until the next click.
        {"middle release in place", [](TViewFixture &f) { MiddleUp(f, 50, 50); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TViewFixture f(180, 100);
        f.AddTopLevel(30);
        MiddleDown(f, 50, 50);
        ASSERT_TRUE(Panning(f));
        c.End(f);
        EXPECT_EQ(Panning(f), c.StillPanning);
        EXPECT_EQ(f.View->PanningWindow() != nullptr, c.StillPanning);
        // Ending the panning does nothing else: no row was focused or selected.
        EXPECT_EQ(f.Tree().FocusedNode(), nullptr);
        EXPECT_EQ(f.Tree().SelectedCount(), 0);
        if (c.StillPanning) {
            f.Click(30, 9);
            EXPECT_FALSE(Panning(f));
            EXPECT_EQ(f.View->PanningWindow(), nullptr);
            EXPECT_EQ(f.Tree().FocusedNode(), nullptr);
        }
        EXPECT_TRUE(f.View->PanningCursorName().isEmpty());
    }
}

TEST(TreeWheelPanning, CursorFollowsTheDirectionOutsideTheDeadBand)
{
    TViewFixture f(180, 100);
    f.Strings->ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
    f.AddTopLevel(30);
    f.Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = QStringLiteral("A rather long node caption that is wider than the window %1").arg(n->Index);
    };
    f.Strings->ResetCachedWidths(nullptr, true);
    f.View->UpdateScrollBars(false);
    ASSERT_GT(int(f.Tree().RangeX()), f.View->ClientRect().Width());
    f.View->StartWheelPanning(TPoint(50, 50));
    EXPECT_EQ(f.View->PanningWindow()->property("panningImage").toString(), QStringLiteral("TREE_MOVEALL"));
    struct Case
    {
        int X, Y;
        const char *Cursor;
    };
    // Origin (50, 50); the band is -8..8, and within 7 pixels the cursor
    // shows both axes. At dx -8 the band still holds, so the vertical side decides.
    const Case cases[] = {
        {50, 50, "TREE_MOVEALL"}, {30, 30, "TREE_MOVENW"}, {30, 50, "TREE_MOVEW"}, {30, 70, "TREE_MOVESW"},
        {50, 30, "TREE_MOVEN"},   {50, 70, "TREE_MOVES"},  {70, 30, "TREE_MOVENE"}, {70, 50, "TREE_MOVEE"},
        {70, 70, "TREE_MOVESE"},  {42, 50, "TREE_MOVES"},  {41, 50, "TREE_MOVEW"},  {55, 45, "TREE_MOVEALL"},
    };
    for (const Case &c : cases) {
        f.View->UpdatePanningCursor(c.X, c.Y);
        EXPECT_EQ(f.View->PanningCursorName(), QString::fromLatin1(c.Cursor)) << c.X << "," << c.Y;
    }
    f.View->StopWheelPanning();
    // A tree that only scrolls vertically shows only up and down.
    TViewFixture g(180, 100);
    g.AddTopLevel(30);
    g.View->StartWheelPanning(TPoint(50, 50));
    const Case vertical[] = {{50, 50, "TREE_MOVENS"}, {30, 30, "TREE_MOVEN"}, {90, 50, "TREE_MOVES"},
                             {10, 90, "TREE_MOVES"}};
    for (const Case &c : vertical) {
        g.View->UpdatePanningCursor(c.X, c.Y);
        EXPECT_EQ(g.View->PanningCursorName(), QString::fromLatin1(c.Cursor)) << c.X << "," << c.Y;
    }
}

// ---- auto-scroll --------------------------------------------------------------------------

TEST(TreeAutoScroll, RubberBandBelowTheWindowScrollsByTheDistance)
{
    TScopedClock clock;
    TViewFixture f(180, 100);
    f.AddTopLevel(300);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    f.Tree().TreeOptions().SetAutoOptions(f.Tree().TreeOptions().AutoOptions() + TTreeAutoOptions{toAutoScroll});
    // A band from the empty space right of row 0 over the captions.
    f.Press(150, 5);
    f.Move(5, 40);
    ASSERT_TRUE(f.Tree().TreeStates().Contains(tsDrawSelecting));
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsScrollPending));
    // 10 pixels below the client area: the first step waits for the timer's
    // first delay, then moves 10 x the increment (20).
    PlaceCursor(f, 5, 110);
    f.Move(5, 110);
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsScrollPending));
    FireScrollTimer(f);
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsScrolling));
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsScrollPending));
    EXPECT_EQ(f.Tree().OffsetY(), -200);
    // 30 below: three times as fast.
    PlaceCursor(f, 5, 130);
    f.Move(5, 130);
    FireScrollTimer(f);
    EXPECT_EQ(f.Tree().OffsetY(), -800);
    // The band followed into the rows that scrolled in: row 40 (tree y 720)
    // lies between the press and the mouse (tree y 930).
    EXPECT_TRUE(f.Tree().Selected(f.Top[40]));
    EXPECT_TRUE(f.Tree().Selected(f.Top[0]));
    EXPECT_FALSE(f.Tree().Selected(f.Top[60]));
    // Back inside the window, away from the edges, the scrolling stops.
    PlaceCursor(f, 5, 50);
    f.Move(5, 50);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsScrolling));
    f.Release(5, 50);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsDrawSelecting));
}

TEST(TreeAutoScroll, DragInTheEdgeZoneWaitsForTheDelay)
{
    TScopedClock clock;
    TViewFixture f(180, 100);
    f.AddTopLevel(30);
    f.Tree().SetAutoScrollDelay(1000);
    f.Tree().TreeOptions().SetAutoOptions(f.Tree().TreeOptions().AutoOptions() + TTreeAutoOptions{toAutoScroll});
    // Nothing to scroll for without a band, a drag or panning.
    EXPECT_TRUE(f.View->ScrollDirectionsAt(50, 95).Empty());
    f.View->DragManager()->SetIsDropTarget(true);
    // Inside the bottom zone (the last 18 pixels): no direction yet.
    f.View->StartAutoScroll(50, 95);
    EXPECT_TRUE(f.View->ScrollDirections().Empty());
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsScrollPending));
    clock.Advance(999);
    f.View->StartAutoScroll(50, 95);
    EXPECT_TRUE(f.View->ScrollDirections().Empty());
    clock.Advance(1);
    f.View->StartAutoScroll(50, 95);
    EXPECT_EQ(f.View->ScrollDirections(), TScrollDirections{sdDown});
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsScrollPending));
    // At the top there is nothing above to show.
    EXPECT_FALSE(f.View->ScrollDirectionsAt(50, 3).Contains(sdUp));
    // Leaving the zone stops it and starts the wait anew.
    f.View->StartAutoScroll(50, 50);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsScrollPending));
    f.View->StartAutoScroll(50, 95);
    EXPECT_TRUE(f.View->ScrollDirections().Empty());
    f.View->DragManager()->SetIsDropTarget(false);
}

TEST(TreeScrollToOffset, ClampsToTheRangesAndReportsOnlyRealMoves)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(30);
    std::vector<std::pair<int, int>> scrolls;
    f.View->OnScroll = [&](TNodeTreeView *, int dx, int dy) { scrolls.emplace_back(dx, dy); };
    EXPECT_FALSE(f.View->ScrollToOffset(0, 50));
    EXPECT_FALSE(f.View->ScrollToOffset(-40, 0)); // no horizontal range
    EXPECT_TRUE(scrolls.empty());
    EXPECT_TRUE(f.View->ScrollToOffset(0, -100000));
    EXPECT_EQ(f.Tree().OffsetY(), 100 - 540);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0], std::make_pair(0, -440));
    EXPECT_FALSE(f.View->ScrollToOffset(0, -100000));
    EXPECT_EQ(scrolls.size(), 1u);
    const TRect clip(0, 0, 180, 50);
    EXPECT_TRUE(f.View->ScrollToOffset(0, -20, DefaultScrollUpdateFlags, &clip));
    EXPECT_EQ(f.Tree().OffsetY(), -20);
}

namespace {

// A clock whose sleeps note the pictures the window shows at that moment.
struct TFrameClock : IClock
{
    TNodeTreeView *View = nullptr;
    std::vector<QImage> Client, Header;
    qint64 Ms = 0;
    IClock *Saved = nullptr;
    TFrameClock() { Saved = SetClock(this); }
    ~TFrameClock() override { SetClock(Saved); }
    QDateTime Now() override { return QDateTime(); }
    qint64 TickMs() override { return Ms; }
    void Sleep(int ms) override
    {
        Ms += ms;
        Client.push_back(View->AnimationFrame());
        Header.push_back(View->HeaderAnimationFrame());
    }
};

} // namespace

TEST(TreeAnimation, AColumnResizeSlidesTheColumnsRightOfItInThirtyTwoSteps)
{
    TViewFixture f(300, 120);
    TTreeHeader &h = f.View->Header();
    for (const char *caption : {"One", "Two", "Three"}) {
        TNodeTreeColumn *c = h.Columns()->Add();
        c->SetWidth(80);
        c->SetText(QString::fromLatin1(caption));
    }
    h.Columns()->Items(1)->SetColor(clLime);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    f.AddTopLevel(4);
    struct TCase
    {
        const char *Name;
        int NewWidth;
        int Step; // (new - old) / 32, toward zero
    } cases[] = {{"growing", 80 + 64 + 20, 2}, {"shrinking", 80 - 40, -1}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TNodeTreeColumn *one = h.Columns()->Items(0);
        one->SetWidth(80);
        const QImage client = f.View->RenderClient();
        const QImage header = f.View->RenderHeader();
        TFrameClock clock;
        clock.View = f.View.get();
        h.Columns()->AnimatedResize(0, c.NewWidth);
        EXPECT_EQ(one->Width(), c.NewWidth);
        ASSERT_EQ(clock.Client.size(), 32u);
        // After step k the parts right of the edge stand (k + 1) x Step
        // further; the edge is 80, a shrinking column's parts start at 80 + Step.
        for (size_t k = 0; k < 32; ++k) {
            const int shift = int(k + 1) * c.Step;
            const QImage &frame = clock.Client[k];
            const QImage &strip = clock.Header[k];
            ASSERT_FALSE(frame.isNull());
            ASSERT_FALSE(strip.isNull());
            int wrong = 0;
            // (A growing column's first Step columns of the next one were
            // painted over in the tree's colour before the first step.)
            const int from = std::max(80, 80 + shift) + (c.Step > 0 ? c.Step : 0) + 1;
            for (int x = from; x < 300 && x - shift < 300; ++x) {
                for (int y = 0; y < client.height(); y += 5)
                    if (frame.pixel(x, y) != client.pixel(x - shift, y))
                        ++wrong;
                for (int y = 0; y < header.height(); y += 3)
                    if (strip.pixel(x, y) != header.pixel(x - shift, y))
                        ++wrong;
            }
            EXPECT_EQ(wrong, 0) << "step " << k;
        }
        // The lime column's left edge, in a row, shows where the slide is.
        auto limeFrom = [](const QImage &img) {
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, 9) == QColor(0, 255, 0))
                    return x;
            return -1;
        };
        EXPECT_EQ(limeFrom(clock.Client[31]), 80 + 32 * c.Step + (c.Step > 0 ? c.Step : 0));
        // The pictures are gone afterwards; the tree paints the new widths.
        EXPECT_TRUE(f.View->AnimationFrame().isNull());
        EXPECT_TRUE(f.View->HeaderAnimationFrame().isNull());
        EXPECT_EQ(limeFrom(f.View->RenderClient()), c.NewWidth);
    }
    // Switched off for the header or the column: the width changes at once.
    for (bool byHeader : {true, false}) {
        TNodeTreeColumn *one = h.Columns()->Items(0);
        one->SetWidth(80);
        if (byHeader)
            h.SetOptions(h.Options() + TTreeHeaderOptions{hoDisableAnimatedResize});
        else
            one->SetOptions(one->Options() + TTreeColumnOptions{coDisableAnimatedResize});
        TFrameClock clock;
        clock.View = f.View.get();
        h.Columns()->AnimatedResize(0, 150);
        EXPECT_EQ(one->Width(), 150);
        EXPECT_TRUE(clock.Client.empty()) << (byHeader ? "header" : "column");
        h.SetOptions(h.Options() - TTreeHeaderOptions{hoDisableAnimatedResize});
    }
}

// With the children above their parent, the rows an expand adds appear above
// the node: the content moves up by their height so that the node stays where
// it was on the screen, whether or not the tree scrolls on expanding.
TEST(TreeExpand, ChildrenAboveKeepTheExpandedNodeInPlace)
{
    struct Row
    {
        const char *What;
        int Node;        // top-level row expanded
        int Children;    // rows it gets
        int OffsetY;     // scrolled before
        bool AutoScroll; // toAutoScrollOnExpand
    };
    const Row rows[] = {
        {"scrolled, auto-scroll on", 10, 3, -100, true},
        {"scrolled, auto-scroll off", 10, 3, -100, false},
        {"at the top", 2, 2, 0, true},
        {"the last row", 29, 4, -10000, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        TViewFixture f(180, 100);
        f.AddTopLevel(30);
        TBaseNodeTree &t = f.Tree();
        t.TreeOptions().SetPaintOptions(t.TreeOptions().PaintOptions() + TTreePaintOptions{toChildrenAbove});
        TTreeAutoOptions autoOptions = t.TreeOptions().AutoOptions();
        if (row.AutoScroll)
            autoOptions.Include(toAutoScrollOnExpand);
        else
            autoOptions.Exclude(toAutoScrollOnExpand);
        t.TreeOptions().SetAutoOptions(autoOptions);
        PTreeNode node = f.Top[size_t(row.Node)];
        t.SetChildCount(node, uint32_t(row.Children));
        f.View->ScrollToOffset(0, row.OffsetY);
        const int offsetBefore = t.OffsetY();
        const TRect before = f.View->GetDisplayRect(node, NoColumn, false);
        t.ToggleNode(node);
        ASSERT_TRUE(t.Expanded(node));
        EXPECT_EQ(f.View->GetDisplayRect(node, NoColumn, false), before);
        EXPECT_EQ(t.OffsetY(), offsetBefore - row.Children * 18);
        // Its first child is the row just above it.
        EXPECT_EQ(f.View->GetDisplayRect(t.GetFirstChild(node), NoColumn, false).Top, before.Top - row.Children * 18);
        ExpectConsistent(t);
    }
}
