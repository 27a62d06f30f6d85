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
