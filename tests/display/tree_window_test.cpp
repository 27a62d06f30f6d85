// The tree control on a real X display: a scan-like tree (root shown, lines,
// buttons, check boxes) shown in a window and compared with its own
// rendering, and real clicks through the X server that focus and check nodes.

#include "support/real_display.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/input/tree_hint.h"
#include "controls/tree/tree_view.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

using namespace display;

namespace {

// A form holding a tree of 6 meters with 3 values each, the first expanded,
// every node with a check box.
TForm *CreateTreeDemoForm(TNodeTreeView **viewOut = nullptr)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Tree painting"));
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    tree->OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = t->GetNodeLevel(n) == 0 ? QStringLiteral("Meter %1").arg(n->Index + 1)
                                       : QStringLiteral("Value %1").arg(n->Index + 1);
    };
    auto *view = new TNodeTreeView(form, std::move(tree));
    view->SetParent(form);
    TBaseNodeTree &t = view->Tree();
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
    t.TreeOptions().SetSelectionOptions({toMultiSelect});
    t.SetRootNodeCount(6);
    for (PTreeNode top = t.GetFirst(); top; top = t.GetNextSibling(top))
        t.SetChildCount(top, 3);
    for (PTreeNode n = t.GetFirst(); n; n = t.GetNext(n))
        t.SetCheckType(n, TCheckType::ctCheckBox);
    t.SetExpanded(t.GetFirst(), true);
    form->SetClientWidth(260);
    form->SetClientHeight(200);
    view->SetAlign(alClient);
    if (viewOut)
        *viewOut = view;
    return form;
}

} // namespace

LW_DISPLAY_WINDOW(Tree_Paint_Demo, [] { return CreateTreeDemoForm(); });

TEST(DisplayTree, RealClicksFocusAndCheckNodes)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    PTreeNode meter1 = t.GetFirst();
    PTreeNode value2 = t.GetNext(t.GetFirstChild(meter1));
    // Rows of 18: Meter 1, Value 1, Value 2 (row 2), ...; Margin 4 and the
    // levels' indent put a level-1 label at x 4 + 2 * 18 + 18 + 8 and its
    // check box at x 4 + 2 * 18 + 8.
    auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] { Click_At(at(4 + 36 + 18 + 8, 2 * 18 + 9)); })
        .When(QStringLiteral("Value 2 focused"), [&] { return t.FocusedNode() == value2; })
        .Do([&] { Click_At(at(4 + 36 + 8, 2 * 18 + 9)); })
        .When(QStringLiteral("Value 2 checked"), [&] { return t.CheckState(value2) == csCheckedNormal; });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(view->Focused());
    EXPECT_TRUE(t.Selected(value2));
    // What the server shows equals the tree's own rendering of the new state.
    const QImage own = view->RenderClient();
    QWidget *client = view->ClientWidget();
    const TScreenCheck check = Check_Screen(client, QStringLiteral("tree-after-clicks"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    const QImage grabbed = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), own.size());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (grabbed.pixel(x, y) != own.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    delete form;
}

// A right-to-left tree without columns: its rows are laid out from the
// right edge, a real click on the mirrored expand button opens the node and
// one on the mirrored check box checks it, and the screen shows what the
// tree renders.
TEST(DisplayTree, RightToLeftRowsAreMirroredAndHitThere)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    // The window reads right to left; the tree follows it without being told.
    form->Handle()->setLayoutDirection(Qt::RightToLeft);
    ASSERT_EQ(view->BiDiMode(), bdRightToLeft);
    PTreeNode meter2 = t.GetNextSibling(t.GetFirst());
    QWidget *client = view->ClientWidget();
    auto at = [client](int x, int y) { return client->mapToGlobal(QPoint(x, y)); };
    // Meter 2 is row 4 (after Meter 1 and its three values). From the right
    // edge: the button 5..13 pixels in, the check box after Margin 4 and
    // the level's Indent 18 (13 pixels wide, 1 in from its 16).
    const int right = view->ClientRect().Width();
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] { Click_At(at(right - 9, 4 * 18 + 9)); })
        .When(QStringLiteral("Meter 2 expanded"), [&] { return t.Expanded(meter2); })
        // The opened node brings the vertical scroll bar: the right edge moves.
        .Do([&] { Click_At(at(view->ClientRect().Width() - 4 - 18 - 8, 4 * 18 + 9)); })
        .When(QStringLiteral("Meter 2 checked"), [&] { return t.CheckState(meter2) == csCheckedNormal; });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    const QImage own = view->RenderClient();
    const TScreenCheck check = Check_Screen(client, QStringLiteral("tree-rows-right-to-left"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    const QImage grabbed = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), own.size());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (grabbed.pixel(x, y) != own.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    // The left third of Meter 2's row stays empty: nothing is laid out there.
    int ink = 0;
    for (int y = 4 * 18 + 2; y < 5 * 18 - 2; ++y)
        for (int x = 0; x < right / 3; ++x)
            if (own.pixel(x, y) != own.pixel(0, 4 * 18))
                ++ink;
    EXPECT_EQ(ink, 0);
    delete form;
}

// A real click focuses a row, then the middle button pans the tree: pressed,
// moved 40 pixels down and released, it scrolls the content up while the
// mouse is held and stops with the release.
TEST(DisplayTree, RealClickThenMiddleButtonPan)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    t.FullExpand();
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toWheelPanning});
    PTreeNode value1 = t.GetFirstChild(t.GetFirst());
    auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
    bool panned = false;
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] { Click_At(at(4 + 36 + 18 + 8, 18 + 9)); })
        .When(QStringLiteral("Value 1 focused"), [&] { return t.FocusedNode() == value1; })
        .Do([&] {
            Move_To(at(120, 60));
            Button_Down(2);
        })
        .When(QStringLiteral("panning started"), [&] { return t.TreeStates().Contains(tsWheelPanning); })
        .Do([&] { Move_To(at(120, 100)); })
        .When(QStringLiteral("the content scrolled"),
              [&] {
                  panned = panned || t.OffsetY() < 0;
                  return panned;
              })
        .Do([&] { Button_Up(2); })
        .When(QStringLiteral("panning ended"), [&] {
            return !t.TreeStates().Contains(tsWheelPanning) && !t.TreeStates().Contains(tsWheelScrolling);
        });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(panned);
    EXPECT_EQ(view->PanningWindow(), nullptr);
    EXPECT_EQ(t.FocusedNode(), value1);
    // The window shows the scrolled tree as the tree renders it.
    const QImage own = view->RenderClient();
    QWidget *client = view->ClientWidget();
    const TScreenCheck check = Check_Screen(client, QStringLiteral("tree-after-pan"));
    EXPECT_TRUE(check.Failure.isEmpty()) << check.Failure.toStdString();
    const QImage grabbed = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), own.size());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (grabbed.pixel(x, y) != own.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    delete form;
}

TEST(DisplayTree, CopiedNodesAreReadByAnotherProgram)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed";
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    form->Show();
    PTreeNode meter1 = t.GetFirst();
    t.AddToSelection(meter1);
    t.AddToSelection(t.GetFirstChild(meter1));
    t.CopyToClipboard();
    // xclip asks the X server, which asks this program: the event loop
    // must run while it reads.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QElapsedTimer clock;
    clock.start();
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        xclip.waitForFinished(10);
    }
    ASSERT_EQ(xclip.state(), QProcess::NotRunning) << "xclip did not finish";
    EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), QStringLiteral("Meter 1\r\n\tValue 1\r\n"));
    EXPECT_TRUE(t.TreeStates().Contains(tsCopyPending));
    delete form;
}

TEST(DisplayTree, ANodeDraggedThroughTheServerMovesThere)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    view->SetDragAutomatic(true);
    view->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = true;
    };
    int drops = 0;
    view->OnDragDrop = [&drops](TNodeTreeView *sender, TBaseNodeTree *, const QMimeData *data, TDropMode mode,
                                TDragOperations &effect) {
        ++drops;
        TBaseNodeTree &tree = sender->Tree();
        tree.ProcessDrop(data, tree.DropTargetNode(), effect, TNodeTreeView::AttachModeOf(mode));
    };
    // The demo's texts follow the position, so the nodes are told apart by
    // their records.
    std::vector<PTreeNode> meters;
    for (PTreeNode n = t.GetFirstChild(nullptr); n; n = t.GetNextSibling(n))
        meters.push_back(n);
    auto order = [&t, &meters] {
        QStringList names;
        for (PTreeNode n = t.GetFirstChild(nullptr); n; n = t.GetNextSibling(n))
            names << QString::number(std::find(meters.begin(), meters.end(), n) - meters.begin() + 1);
        return names.join(QLatin1Char(' '));
    };
    // Meter 3 is row 5; it is dragged by its label to the right part of
    // Meter 5's row (row 7), below its middle: it goes after Meter 5.
    PTreeNode meter3 = t.GetNextSibling(t.GetNextSibling(t.GetFirst()));
    auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            Move_To(at(4 + 36 + 10, 5 * 18 + 9));
            Button_Down(1);
        })
        .When(QStringLiteral("Meter 3 pressed"), [&] { return t.FocusedNode() == meter3; })
        .Do([&] { Move_To(at(4 + 36 + 10, 5 * 18 + 20)); })
        .Do([&] { Move_To(at(150, 6 * 18 + 9)); })
        .Do([&] { Move_To(at(200, 7 * 18 + 14)); })
        .Do([&] { Move_To(at(201, 7 * 18 + 14)); })
        .Do([&] { Button_Up(1); })
        .When(QStringLiteral("the drop arrived"), [&] { return drops == 1; });
    road.Start();
    // Qt's drag loop ends only on the button release: should the road stop
    // short of it, release the button so the test fails instead of hanging.
    QTimer::singleShot(25000, form->Handle(), [&road] {
        if (!road.Done())
            Button_Up(1);
    });
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(order().toStdString(), "1 2 4 5 3 6");
    EXPECT_EQ(t.GetFirstChild(t.GetFirst())->Index, 0u); // Meter 1 keeps its values
    EXPECT_EQ(t.ChildCount(t.GetFirst()), 3u);
    EXPECT_FALSE(t.TreeStates().Contains(tsOLEDragging));
    delete form;
}

// A drag held still in the bottom edge zone scrolls the tree (Qt's drag
// loop sends no moves then), and the drop lands where the mouse rests.
TEST(DisplayTree, ADragHeldAtTheBottomEdgeScrollsTheTree)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    t.FullExpand();
    t.TreeOptions().SetAutoOptions(t.TreeOptions().AutoOptions() + TTreeAutoOptions{toAutoScroll});
    t.SetAutoScrollDelay(300);
    view->SetDragAutomatic(true);
    view->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = true;
    };
    int drops = 0;
    view->OnDragDrop = [&drops](TNodeTreeView *, TBaseNodeTree *, const QMimeData *, TDropMode,
                                TDragOperations &effect) {
        ++drops;
        effect = {};
    };
    int started = 0, ended = 0;
    view->OnStartDrag = [&started](TNodeTreeView *) { ++started; };
    view->OnEndDrag = [&ended](TNodeTreeView *, bool) { ++ended; };
    auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
    const int bottom = view->ClientRect().Height();
    int offsetWhileHeld = 0;
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            Move_To(at(4 + 18 + 18 + 10, 9));
            Button_Down(1);
        })
        .When(QStringLiteral("Meter 1 pressed"), [&] { return t.FocusedNode() == t.GetFirst(); })
        .Do([&] { Move_To(at(4 + 18 + 18 + 10, 30)); })
        .Do([&] { Move_To(at(120, bottom / 2)); })
        .Do([&] { Move_To(at(120, bottom - 6)); })
        .Do([&] { Move_To(at(121, bottom - 6)); })
        .When(QStringLiteral("the tree scrolled while the drag rests"), [&] {
            offsetWhileHeld = t.OffsetY();
            return offsetWhileHeld <= -2 * 18;
        })
        .Do([&] { Move_To(at(120, bottom / 2)); })
        .Do([&] { Button_Up(1); })
        .When(QStringLiteral("the drop arrived"), [&] { return drops == 1; });
    road.Start();
    // Qt's drag loop ends only on the button release: should the road stop
    // short of it, release the button so the test fails instead of hanging.
    QTimer::singleShot(25000, form->Handle(), [&road] {
        if (!road.Done())
            Button_Up(1);
    });
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_LE(offsetWhileHeld, -2 * 18);
    // Out of the edge zone the scrolling stopped.
    EXPECT_FALSE(t.TreeStates().Contains(tsScrolling));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ended, 1);
    delete form;
}

// The mouse resting on a node whose text the window cuts off shows the
// tooltip with the whole text right over it; moving away hides it.
TEST(DisplayTree, HoveringACutOffTextShowsItsTooltip)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TNodeTreeView *view = nullptr;
    TForm *form = CreateTreeDemoForm(&view);
    TBaseNodeTree &t = view->Tree();
    auto *strings = dynamic_cast<TNodeStringTree *>(&t);
    ASSERT_NE(strings, nullptr);
    const QString longText = QStringLiteral("Meter with a name far too long for this narrow window");
    strings->OnGetText = [longText](TBaseNodeTree *tree, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = n->Index == 1 && tree->GetNodeLevel(n) == 0 ? longText : QStringLiteral("Value %1").arg(n->Index + 1);
    };
    // The texts changed: the widths measured for the old ones are stale.
    t.ReinitNode(nullptr, true);
    t.SetHintMode(TTreeHintMode::hmTooltip);
    t.SetHintAnimation(THintAnimationType::hatNone);
    view->SetShowHint(true);
    form->SetClientWidth(160);
    PTreeNode meter2 = t.GetNextSibling(t.GetFirst());
    TRect text;
    auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            form->Handle()->activateWindow();
            view->SetFocus();
            text = view->GetDisplayRect(meter2, NoColumn, true, true);
            Move_To(at(text.Left + 10, (text.Top + text.Bottom) / 2));
        })
        .When(QStringLiteral("the tooltip mapped on the screen"),
              [&] { return view->HintWindow() && Exposed(view->HintWindow()); })
        .Do([&] {
            // The whole text shows in it, not an empty box; and the screen
            // shows the window (it has no parent).
            EXPECT_EQ(view->HintWindow()->Data().HintText, longText);
            const TScreenCheck shown = Check_Screen(view->HintWindow(), QStringLiteral("tree-tooltip"));
            EXPECT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
            Move_To(at(text.Left + 10, text.Bottom + 40));
        })
        .When(QStringLiteral("the tooltip hidden"), [&] { return !view->HintWindow()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(view->HintWindow()->Data().HintText, QString());  // cleared on hiding
    delete form;
}

// The pointer moved by the X server across the cells of one row, then down a
// row: each new column of the same node is a new hot cell and tells the
// handler, as a new node does.
TEST(DisplayTree, ThePointerMovingBetweenColumnsOfANodeFiresHotChange)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    tree->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
        text = QStringLiteral("r%1 c%2").arg(n->Index).arg(c);
    };
    auto *view = new TNodeTreeView(form, std::move(tree));
    view->SetParent(form);
    TTreeHeader &h = view->Header();
    for (int w : {90, 90, 90})
        h.Columns()->Add()->SetWidth(w);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    TBaseNodeTree &t = view->Tree();
    t.SetRootNodeCount(4);
    std::vector<QString> log;
    auto name = [](PTreeNode n) { return n ? QStringLiteral("r%1").arg(n->Index) : QStringLiteral("nil"); };
    t.OnHotChange = [&](TBaseNodeTree *, PTreeNode oldNode, PTreeNode newNode) {
        log.push_back(name(oldNode) + QStringLiteral(">") + name(newNode));
    };
    form->SetClientWidth(300);
    form->SetClientHeight(160);
    view->SetAlign(alClient);
    PTreeNode r0 = t.GetFirst();
    PTreeNode r1 = t.GetNextSibling(r0);
    auto over = [view](PTreeNode n, TColumnIndex c) {
        const TRect r = view->GetDisplayRect(n, c, true, false);
        return view->ClientWidget()->mapToGlobal(QPoint(r.Left + 6, (r.Top + r.Bottom) / 2));
    };
    form->Show();
    size_t seen = 0;
    auto grew = [&] { return log.size() > seen; };
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] {
            const QRect frame = form->Handle()->frameGeometry();
            Move_To(QPoint(frame.right() + 40, frame.bottom() + 40));
        })
        .When(QStringLiteral("the pointer away"), [view] { return !view->ClientWidget()->underMouse(); })
        .Do([&] {
            log.clear();
            Move_To(over(r0, 0));
        })
        .When(QStringLiteral("row 0 hot"), grew)
        .Do([&] {
            seen = log.size();
            Move_To(over(r0, 1));
        })
        .When(QStringLiteral("the second column hot"), grew)
        .Do([&] {
            seen = log.size();
            Move_To(over(r0, 2));
        })
        .When(QStringLiteral("the third column hot"), grew)
        .Do([&] {
            seen = log.size();
            Move_To(over(r1, 2));
        })
        .When(QStringLiteral("row 1 hot"), grew);
    road.Start();
    EXPECT_TRUE(road.Run_To_End(20000)) << "stopped at: " << road.Waiting_For().toStdString();
    const std::vector<QString> want{"nil>r0", "r0>r0", "r0>r0", "r0>r1"};
    EXPECT_EQ(log, want);
    delete form;
}

// The pointer leaving the tree straight from a shown tooltip, to the bare
// screen or into another window of the program standing over the tree,
// takes the tooltip down, as it takes the grid's hints down. Polled with the
// road's generous limit: the time it takes is the server's, not a bound.
TEST(DisplayTree, TheTooltipGoesWhenThePointerLeavesTheTree)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    enum class TAway { BareScreen, OtherWindow };
    for (TAway away : {TAway::BareScreen, TAway::OtherWindow}) {
        SCOPED_TRACE(away == TAway::BareScreen ? "bare screen" : "other window");
        TNodeTreeView *view = nullptr;
        TForm *form = CreateTreeDemoForm(&view);
        TBaseNodeTree &t = view->Tree();
        auto *strings = dynamic_cast<TNodeStringTree *>(&t);
        ASSERT_NE(strings, nullptr);
        const QString longText = QStringLiteral("Meter with a name far too long for this narrow window");
        strings->OnGetText = [longText](TBaseNodeTree *tree, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = n->Index == 1 && tree->GetNodeLevel(n) == 0 ? longText : QStringLiteral("Value %1").arg(n->Index + 1);
        };
        t.ReinitNode(nullptr, true);
        t.SetHintMode(TTreeHintMode::hmTooltip);
        t.SetHintAnimation(THintAnimationType::hatNone);
        view->SetShowHint(true);
        form->SetClientWidth(160);
        PTreeNode meter2 = t.GetNextSibling(t.GetFirst());
        auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
        // Another window of the program, over the lower part of the tree.
        TForm *other = CreateNewForm<TForm>(nullptr);
        other->SetBorderStyle(bsNone);
        // It leaves the keyboard where it is: an inactive tree shows no hints.
        other->Handle()->setAttribute(Qt::WA_ShowWithoutActivating);
        other->SetClientWidth(120);
        other->SetClientHeight(40);
        form->Show();
        TRect text;
        QPoint target;
        TRoad road;
        road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
            .Do([&] {
                form->Handle()->activateWindow();
                view->SetFocus();
                text = view->GetDisplayRect(meter2, NoColumn, true, true);
                const QPoint below = at(text.Left + 10, text.Bottom + 60);
                if (away == TAway::OtherWindow) {
                    other->Handle()->move(below - QPoint(20, 20));
                    other->Show();
                    target = below;
                } else {
                    const QRect frame = form->Handle()->frameGeometry();
                    target = QPoint(frame.right() + 60, frame.bottom() + 60);
                }
            })
            .When(QStringLiteral("the other window in place"),
                  [&] { return away == TAway::BareScreen || (Exposed(other->Handle()) && other->Handle()->geometry().contains(target)); })
            .Do([&] {
                // The tree's window active (an inactive one shows no hints):
                // a click on the tree, then the pointer resting on the text.
                Click_At(at(text.Left + 10, text.Top - 4));
                Move_To(at(text.Left + 10, (text.Top + text.Bottom) / 2));
            })
            .When(QStringLiteral("the tooltip on the screen"), [&] { return view->HintWindow() && Exposed(view->HintWindow()); })
            .Do([&] { Move_To(target); })
            .When(QStringLiteral("the tooltip gone"), [&] { return !view->HintWindow()->isVisible(); });
        road.Start();
        EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
        delete other;
        delete form;
    }
}

// The tooltip that appears under the resting pointer lies over the text the
// pointer rests on: it stays while the pointer moves on it, and goes when the
// pointer then leaves it for the bare screen. The second time the tree is
// told of no leave at all (as when the pointer goes from the tooltip straight
// out of the window): the tooltip still goes.
TEST(DisplayTree, ATooltipUnderTheRestingPointerStaysOnItAndGoesWhenItLeaves)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    // Swallows the leaves the tree's client area is told of.
    class TNoLeave : public QObject
    {
    public:
        bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::Leave; }
    };
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told ? "the tree told of the leave" : "the tree told of no leave");
        TNodeTreeView *view = nullptr;
        TForm *form = CreateTreeDemoForm(&view);
        TBaseNodeTree &t = view->Tree();
        auto *strings = dynamic_cast<TNodeStringTree *>(&t);
        ASSERT_NE(strings, nullptr);
        const QString longText = QStringLiteral("Meter with a name far too long for this narrow window");
        strings->OnGetText = [longText](TBaseNodeTree *tree, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = n->Index == 1 && tree->GetNodeLevel(n) == 0 ? longText : QStringLiteral("Value %1").arg(n->Index + 1);
        };
        t.ReinitNode(nullptr, true);
        t.SetHintMode(TTreeHintMode::hmTooltip);
        t.SetHintAnimation(THintAnimationType::hatNone);
        view->SetShowHint(true);
        form->SetClientWidth(160);
        TNoLeave noLeave;
        if (!told)
            view->ClientWidget()->installEventFilter(&noLeave);
        PTreeNode meter2 = t.GetNextSibling(t.GetFirst());
        auto at = [view](int x, int y) { return view->ClientWidget()->mapToGlobal(QPoint(x, y)); };
        form->Show();
        TRect text;
        QPoint rest, bare;
        QElapsedTimer onIt;
        bool wentWhileOnIt = false;
        TRoad road;
        road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); })
            .Do([&] {
                form->Handle()->activateWindow();
                view->SetFocus();
                text = view->GetDisplayRect(meter2, NoColumn, true, true);
                rest = at(text.Left + 10, (text.Top + text.Bottom) / 2);
                const QRect frame = form->Handle()->frameGeometry();
                bare = QPoint(frame.right() + 60, frame.bottom() + 60);
                // The tree's window active (an inactive one shows no hints):
                // a click on the tree, then the pointer resting on the text.
                Click_At(at(text.Left + 10, text.Top - 4));
                Move_To(rest);
            })
            .When(QStringLiteral("the tooltip on the screen under the pointer"),
                  [&] { return view->HintWindow() && Exposed(view->HintWindow()); })
            .Do([&] {
                EXPECT_TRUE(view->HintWindow()->frameGeometry().contains(rest)) << "the tooltip lies under the pointer";
                // A few pixels further along the text, still on the tooltip.
                Move_To(rest + QPoint(12, 0));
                onIt.start();
            })
            // Long enough for the pointer's watch to look several times.
            .When(QStringLiteral("the pointer resting on the tooltip a while"), [&] {
                if (!view->HintWindow()->isVisible())
                    wentWhileOnIt = true;
                return wentWhileOnIt || onIt.elapsed() >= 800;
            })
            .Do([&] {
                EXPECT_FALSE(wentWhileOnIt) << "the tooltip went with the pointer on it";
                Move_To(bare);
            })
            .When(QStringLiteral("the tooltip gone"), [&] { return !view->HintWindow()->isVisible(); });
        road.Start();
        EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
        view->ClientWidget()->removeEventFilter(&noLeave);
        delete form;
    }
}

// A multi-line node whose second word is wider than the node's line, on the
// screen: the word stands whole (shortened) on one line of its own, so the
// row, as high as ComputeNodeHeight measures, shows two lines of text where
// breaking the word would show its pieces on four; and the screen shows the
// tree as it draws itself.
TEST(DisplayTree, AMultiLineNodeShowsAWordTooWideForItsLineOnOneLine)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Multi-line node"));
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    tree->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
        text = n->Index == 0 && c == 0 ? QStringLiteral("Sensor Supercalifragilisticexpialidocious")
                                       : QStringLiteral("Value");
    };
    auto *view = new TNodeTreeView(form, std::move(tree));
    view->SetParent(form);
    TTreeHeader &h = view->Header();
    for (int w : {110, 100})
        h.Columns()->Add()->SetWidth(w);
    h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
    h.SetMainColumn(0);
    TBaseNodeTree &t = view->Tree();
    TTreePaintOptions po = t.TreeOptions().PaintOptions();
    po.Exclude(toShowRoot);
    po.Exclude(toShowTreeLines);
    po.Exclude(toShowButtons);
    t.TreeOptions().SetPaintOptions(po);
    t.SetRootNodeCount(2);
    PTreeNode node = t.GetFirst();
    t.SetMultiLine(node, true);
    form->SetClientWidth(260);
    form->SetClientHeight(160);
    view->SetAlign(alClient);
    int lineHeight = 0, measured = 0;
    {
        TBitmap scratch(1, 1);
        scratch.Canvas()->SetFont(*view->Font());
        lineHeight = scratch.Canvas()->TextHeight(QStringLiteral("Hg"));
        measured = view->ComputeNodeHeight(*scratch.Canvas(), node, 0);
    }
    t.SetNodeHeight(node, uint32_t(measured));
    form->Show();
    int inkedLines = 0;
    TScreenCheck shown;
    TRoad road;
    road.When(QStringLiteral("the tree on screen"), [form] { return Exposed(form->Handle()); }).Do([&] {
        // The lines of text the node's cell shows on the screen.
        const TRect cell = view->GetDisplayRect(node, 0, false, false);
        const QPoint at = view->ClientWidget()->mapToGlobal(QPoint(cell.Left, cell.Top));
        const QImage image = Grab_Screen(QRect(at, QSize(cell.Right - cell.Left, cell.Bottom - cell.Top)))
                                 .convertToFormat(QImage::Format_RGB32);
        const QRgb background = image.pixel(image.width() - 2, image.height() / 2);
        for (int top = 0; top + lineHeight <= image.height(); top += lineHeight) {
            bool ink = false;
            for (int y = top + 1; y < top + lineHeight - 1 && !ink; ++y)
                for (int x = 2; x < image.width() - 2 && !ink; ++x)
                    ink = image.pixel(x, y) != background;
            inkedLines += ink ? 1 : 0;
        }
        shown = Check_Screen(form->Handle(), QStringLiteral("tree-multi-line-node"));
    });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(30000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(measured, 2 * lineHeight) << "measured for " << measured / std::max(1, lineHeight) << " lines";
    EXPECT_EQ(inkedLines, 2) << "the node shows text on " << inkedLines << " lines";
    EXPECT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
    delete form;
}
