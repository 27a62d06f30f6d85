// The drop side of the tree view, driven with Qt's drag events: the drop
// mode, the suggested effect, OnDragOver and OnDragDrop, and data from
// another tree or another program.

#include "tree_view_fixture.h"

#include "controls/tree/exchange/drag_picture.h"
#include "controls/tree/exchange/tree_clipboard.h"

#include <QDropEvent>

using namespace tree_test;
using enum TDragOperation;

namespace {

// Sends a drag move (or the drop) at a client point; returns whether it was accepted.
bool Send(TNodeTreeView &view, QEvent::Type type, QPoint at, const QMimeData *data,
          Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction, Qt::KeyboardModifiers modifiers = {})
{
    if (type == QEvent::DragMove) {
        QDragMoveEvent e(at, actions, data, Qt::LeftButton, modifiers);
        view.HandleDragEvent(&e);
        return e.isAccepted();
    }
    QDropEvent e(QPointF(at), actions, data, Qt::LeftButton, modifiers);
    view.HandleDragEvent(&e);
    return e.isAccepted();
}

} // namespace

TEST(TreeViewDragDrop, DefaultEffectTable)
{
    TViewFixture f(200, 100);
    TBaseNodeTree other(nullptr);
    TBaseNodeTree *self = &f.Tree();
    const TDragOperations all{doCopy, doMove, doLink};
    struct Case
    {
        TBaseNodeTree *source;
        Qt::KeyboardModifiers modifiers;
        TDragOperations allowed;
        TDragOperations expected;
    };
    const Case cases[] = {
        {self, {}, all, {doMove}},
        {&other, {}, all, {doCopy}},
        {nullptr, {}, all, {doCopy}},
        {self, Qt::ControlModifier, all, {doCopy}},
        {&other, Qt::ShiftModifier, all, {doMove}},
        {self, Qt::ControlModifier | Qt::ShiftModifier, all, {doLink}},
        {self, Qt::AltModifier, all, {doLink}},
        {self, Qt::AltModifier, {doCopy, doMove}, {doMove}},   // link not allowed: the base
        {self, {}, {doCopy}, {doCopy}},                         // move not allowed: copy
        {&other, Qt::ControlModifier, {doMove}, {doMove}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.View->DefaultDropEffect(c.source, c.modifiers, c.allowed).Bits(), c.expected.Bits());
}

TEST(TreeViewDragDrop, DropModesAndTheDropHandler)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(4);
    TBaseNodeTree &t = f.Tree();
    // The data of another tree: two nodes.
    TNodeStringTree other(nullptr);
    PTreeNode a = other.AddChild(nullptr);
    other.AddChild(nullptr);
    TTreeSelectionOptions s = other.TreeOptions().SelectionOptions();
    s.Include(toMultiSelect);
    other.TreeOptions().SetSelectionOptions(s);
    other.AddToSelection(a);
    other.AddToSelection(other.GetNextSibling(a));
    std::unique_ptr<TTreeDataObject> data(other.CreateDataObject(false));

    // Not accepted without OnDragOver.
    EXPECT_FALSE(Send(*f.View, QEvent::DragMove, QPoint(150, 18 + 4), data.get()));
    std::vector<TDropMode> modes;
    f.View->OnDragOver = [&](TNodeTreeView *, TBaseNodeTree *source, TDropMode mode, TDragOperations &effect,
                             bool &accept) {
        EXPECT_EQ(source, &other);
        EXPECT_EQ(effect.Bits(), TDragOperations{doCopy}.Bits());
        modes.push_back(mode);
        accept = true;
    };
    // Right of the text: above or below by the half of the row; on the label: on the node.
    EXPECT_TRUE(Send(*f.View, QEvent::DragMove, QPoint(150, 18 + 4), data.get()));
    EXPECT_EQ(t.DropTargetNode(), f.Top[1]);
    EXPECT_TRUE(Send(*f.View, QEvent::DragMove, QPoint(150, 18 + 14), data.get()));
    EXPECT_TRUE(Send(*f.View, QEvent::DragMove, QPoint(30, 18 + 9), data.get()));
    EXPECT_EQ(modes, (std::vector<TDropMode>{dmAbove, dmBelow, dmOnNode}));

    int drops = 0;
    f.View->OnDragDrop = [&](TNodeTreeView *sender, TBaseNodeTree *, const QMimeData *d, TDropMode mode,
                             TDragOperations &effect) {
        ++drops;
        EXPECT_EQ(sender->Tree().DropTargetNode(), f.Top[2]);
        sender->Tree().ProcessDrop(d, sender->Tree().DropTargetNode(), effect, TNodeTreeView::AttachModeOf(mode));
    };
    EXPECT_TRUE(Send(*f.View, QEvent::Drop, QPoint(150, 2 * 18 + 14), data.get()));
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(t.RootNodeCount(), 6u);
    EXPECT_EQ(t.DropTargetNode(), nullptr);
    EXPECT_EQ(other.RootNodeCount(), 2u); // copied: the source keeps its nodes
    ExpectConsistent(t);

    // A refused drag (effect none) fires no OnDragDrop; neither does a tree
    // that takes no drops.
    f.View->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = false;
    };
    EXPECT_FALSE(Send(*f.View, QEvent::Drop, QPoint(150, 4), data.get()));
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() - TTreeMiscOptions{toAcceptOLEDrop});
    f.View->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = true;
    };
    EXPECT_FALSE(Send(*f.View, QEvent::Drop, QPoint(150, 4), data.get()));
    EXPECT_EQ(drops, 1);

    // Text of another program reaches the handler, which finds no nodes in it.
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toAcceptOLEDrop});
    QMimeData text;
    text.setText(QStringLiteral("from elsewhere"));
    bool inserted = true;
    f.View->OnDragDrop = [&](TNodeTreeView *sender, TBaseNodeTree *source, const QMimeData *d, TDropMode mode,
                             TDragOperations &effect) {
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(d->text(), QStringLiteral("from elsewhere"));
        inserted = sender->Tree().ProcessDrop(d, nullptr, effect, TNodeTreeView::AttachModeOf(mode));
    };
    Send(*f.View, QEvent::Drop, QPoint(150, 4), &text);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(t.RootNodeCount(), 6u);
}

// Where a drag over two columns may drop: without the drop mark every node
// takes the drop on itself; a report takes it only on the main column's
// label, or anywhere on the row when whole rows are dragged or selected.
TEST(TreeViewDragDrop, DropModeByOptionsAndColumn)
{
    struct Case
    {
        const char *what;
        TTreePaintOptions paintOff;
        TTreeMiscOptions misc;
        TTreeSelectionOptions selection;
        QPoint at; // column 0 is 0..99, column 1 100..299; rows are 18 high
        TDropMode mode;
        int target; // top-level index, -1 none
    };
    const Case cases[] = {
        {"mark, column 1, upper half", {}, {}, {}, {150, 18 + 4}, dmAbove, 1},
        {"mark, column 1, lower half", {}, {}, {}, {150, 18 + 14}, dmBelow, 1},
        {"no mark, column 1, upper half", {toShowDropmark}, {}, {}, {150, 18 + 4}, dmOnNode, 1},
        {"no mark, column 1, lower half", {toShowDropmark}, {}, {}, {150, 18 + 14}, dmOnNode, 1},
        {"no mark, right of the main text", {toShowDropmark}, {}, {}, {80, 2 * 18 + 14}, dmOnNode, 2},
        {"no mark, on the label", {toShowDropmark}, {}, {}, {30, 18 + 9}, dmOnNode, 1},
        {"no mark, below the nodes", {toShowDropmark}, {}, {}, {150, 90}, dmNowhere, -1},
        {"report, main label", {}, {toReportMode}, {}, {30, 18 + 9}, dmOnNode, 1},
        {"report, right of the main text", {}, {toReportMode}, {}, {80, 18 + 4}, dmNowhere, -1},
        {"report, column 1", {}, {toReportMode}, {}, {150, 18 + 9}, dmNowhere, -1},
        {"report, full-row select, column 1", {}, {toReportMode}, {toFullRowSelect}, {150, 18 + 4}, dmAbove, 1},
        {"report, full-row drag, right of the text", {}, {toReportMode, toFullRowDrag}, {}, {80, 18 + 14}, dmBelow, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TViewFixture f(300, 100);
        TTreeHeader &h = f.View->Header();
        h.Columns()->Add()->SetWidth(100);
        h.Columns()->Add()->SetWidth(200);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        f.AddTopLevel(4);
        TCustomNodeTreeOptions &o = f.Tree().TreeOptions();
        o.SetPaintOptions(o.PaintOptions() - c.paintOff);
        o.SetMiscOptions(o.MiscOptions() + c.misc);
        o.SetSelectionOptions(o.SelectionOptions() + c.selection);
        std::vector<TDropMode> modes;
        f.View->OnDragOver = [&](TNodeTreeView *, TBaseNodeTree *, TDropMode mode, TDragOperations &, bool &accept) {
            modes.push_back(mode);
            accept = true;
        };
        QMimeData text;
        text.setText(QStringLiteral("x"));
        // A second move at the same point: the mode holds after the first.
        Send(*f.View, QEvent::DragMove, c.at, &text);
        Send(*f.View, QEvent::DragMove, c.at, &text);
        EXPECT_EQ(modes, (std::vector<TDropMode>{c.mode, c.mode}));
        EXPECT_EQ(f.Tree().DropTargetNode(), c.target < 0 ? nullptr : f.Top[c.target]);
    }
}

TEST(TreeViewDragDrop, ACollapsedTargetOpensAfterTheDelay)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(3);
    TBaseNodeTree &t = f.Tree();
    t.SetChildCount(f.Top[1], 2);
    QMimeData text;
    text.setText(QStringLiteral("x"));
    f.View->OnDragOver = [](TNodeTreeView *, TBaseNodeTree *, TDropMode, TDragOperations &, bool &accept) {
        accept = true;
    };
    // Over a node without children: no timer; over the collapsed parent: the timer.
    Send(*f.View, QEvent::DragMove, QPoint(30, 9), &text);
    EXPECT_FALSE(f.View->TimerRunning(1));
    Send(*f.View, QEvent::DragMove, QPoint(30, 18 + 9), &text);
    EXPECT_TRUE(f.View->TimerRunning(1));
    f.View->Perform(WM_TIMER, 1, 0);
    EXPECT_TRUE(t.Expanded(f.Top[1]));
    // Leaving stops it and forgets the target.
    Send(*f.View, QEvent::DragMove, QPoint(30, 9), &text);
    QDragLeaveEvent leave;
    f.View->HandleDragEvent(&leave);
    EXPECT_FALSE(f.View->TimerRunning(1));
    EXPECT_EQ(t.DropTargetNode(), nullptr);
}

TEST(TreeViewDragDrop, DragPictureAlpha)
{
    // The fade: 255 in the centre, 5 at the middle of the left edge.
    EXPECT_EQ(drag_picture::FadeAlpha(50, 50, 100, 100), 255);
    EXPECT_EQ(drag_picture::FadeAlpha(0, 50, 100, 100), 5);
    EXPECT_EQ(drag_picture::FadeAlpha(0, 0, 100, 100), 1);
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(50, 50, qRgb(255, 0, 255));
    picture.setPixel(51, 50, qRgb(1, 2, 3));
    const QImage faded = drag_picture::Make(picture, 255, true, 0xFF00FF);
    EXPECT_EQ(qAlpha(faded.pixel(50, 50)), 0);         // the key colour
    EXPECT_EQ(qAlpha(faded.pixel(0, 50)), 5);
    EXPECT_EQ(qRed(faded.pixel(0, 50)), 10);
    EXPECT_EQ(qAlpha(drag_picture::Make(picture, 200, true).pixel(50, 50)), 200);
    EXPECT_EQ(qAlpha(drag_picture::Make(picture, 128, false).pixel(0, 0)), 128);
}
