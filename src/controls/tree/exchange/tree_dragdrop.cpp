// Dragging nodes out of a tree and dropping data onto it, on Qt's drag and
// drop: the dragged nodes travel as the tree's data object (its node
// records and text formats), so other trees and other programs can take
// them; a tree of this process that receives the tree's own reference can
// move the nodes directly (ProcessDrop).

#include "controls/tree/tree_view.h"

#include "controls/tree/exchange/tree_drag_image.h"

#include "controls/tree/exchange/tree_clipboard.h"
#include "controls/tree/core/tree_widget.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <QCursor>
#include <QDrag>
#include <QPainter>
#include <QTimer>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>

namespace {

Qt::DropActions ActionsOf(TDragOperations operations)
{
    Qt::DropActions actions;
    if (operations.Contains(TDragOperation::doCopy))
        actions |= Qt::CopyAction;
    if (operations.Contains(TDragOperation::doMove))
        actions |= Qt::MoveAction;
    if (operations.Contains(TDragOperation::doLink))
        actions |= Qt::LinkAction;
    return actions;
}

TDragOperations OperationsOf(Qt::DropActions actions)
{
    TDragOperations operations;
    if (actions & Qt::CopyAction)
        operations.Include(TDragOperation::doCopy);
    if (actions & Qt::MoveAction)
        operations.Include(TDragOperation::doMove);
    if (actions & Qt::LinkAction)
        operations.Include(TDragOperation::doLink);
    return operations;
}

// Qt's drag loop sends no moves while the mouse rests, so while a drag rests
// in the tree's edge zone this timer period stands in for the drop target's
// repeated drag-over.
constexpr int DragHoverInterval = 50;

// How often the drag picture looks where the pointer went.
constexpr int DragFollowInterval = 15;

Qt::DropAction FirstAction(TDragOperations operations)
{
    if (operations.Contains(TDragOperation::doMove))
        return Qt::MoveAction;
    if (operations.Contains(TDragOperation::doCopy))
        return Qt::CopyAction;
    if (operations.Contains(TDragOperation::doLink))
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

bool TNodeTreeView::DragAllowedAt(PTreeNode node, TColumnIndex column)
{
    if (FDragAutomatic)
        return true;
    bool allowed = false;
    if (OnDragAllowed)
        OnDragAllowed(this, node, column, allowed);
    return allowed;
}

TTreeNodeAttachMode TNodeTreeView::AttachModeOf(TDropMode mode)
{
    switch (mode) {
    case dmAbove: return amInsertBefore;
    case dmBelow: return amInsertAfter;
    case dmOnNode: return amAddChildLast;
    case dmNowhere: break;
    }
    return amNoWhere;
}

TDragOperations TNodeTreeView::DefaultDropEffect(TBaseNodeTree *source, Qt::KeyboardModifiers modifiers,
                                                 TDragOperations allowed) const
{
    using enum TDragOperation;
    auto pick = [allowed](TDragOperation op, TDragOperations fallback) {
        return allowed.Contains(op) ? TDragOperations{op} : fallback;
    };
    const TDragOperations base = source == FTree.get() ? pick(doMove, allowed) : pick(doCopy, allowed);
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (ctrl && shift)
        return pick(doLink, base);
    if (ctrl)
        return pick(doCopy, base);
    if (shift)
        return pick(doMove, base);
    if (alt)
        return pick(doLink, base);
    return base;
}

TDropMode TNodeTreeView::DropModeAt(int y, THitInfo &hit)
{
    const THitPositions p = hit.HitPositions;
    const bool onLabel = p.Contains(hiOnItemLabel) || p.Contains(hiOnNormalIcon) || p.Contains(hiOnStateIcon);
    const TCustomNodeTreeOptions &o = *FTree->FOptions;
    const bool fullRow = p.Contains(hiOnItem) &&
                         (o.MiscOptions().Contains(toFullRowDrag) || o.SelectionOptions().Contains(toFullRowSelect));
    // A report takes drops only on the main column's label (or anywhere on
    // the row when whole rows are dragged and selected): elsewhere the row
    // is a line of cells, not a node to drop on.
    if (!fullRow && o.MiscOptions().Contains(toReportMode) && (!onLabel || !IsMainColumn(hit.HitColumn)))
        hit.HitNode = nullptr;
    if (!hit.HitNode)
        return dmNowhere;
    if (!onLabel && FTree->FOptions->PaintOptions().Contains(toShowDropmark)) {
        const TRect r = GetDisplayRect(hit.HitNode, NoColumn, false);
        return y < (r.Top + r.Bottom) / 2 ? dmAbove : dmBelow;
    }
    return dmOnNode;
}

void TNodeTreeView::PrepareDragImage(TPoint hotSpot, const QMimeData *dataObject)
{
    TBaseNodeTree &t = *FTree;
    if (t.FDragImageKind == TTreeDragImageKind::diNoImage)
        return;
    const int width = std::max(t.FDragWidth, 1);
    const int height = std::max(t.FDragHeight, 1);
    // The picture's rectangle in tree coordinates, centred on the hot spot.
    const TPoint treeHot(hotSpot.X + FEffectiveOffsetX, hotSpot.Y - t.FOffsetY);
    const TRect picture(treeHot.X - width / 2, treeHot.Y - height / 2, treeHot.X - width / 2 + width,
                        treeHot.Y - height / 2 + height);
    // What lies left of or above the tree is not painted; the rows keep
    // their place in the picture.
    TRect window = picture;
    TPoint target(0, 0);
    if (window.Left < 0) {
        target.X = -window.Left;
        window.Left = 0;
    }
    if (window.Top < 0) {
        target.Y = -window.Top;
        window.Top = 0;
    }
    TBitmap bitmap(width, height);
    TCanvas &canvas = *bitmap.Canvas();
    canvas.Brush()->SetColor(BackgroundColor());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(TRect(0, 0, width, height));
    canvas.SetFont(*Font());
    TTreeInternalPaintOptions options{poDrawSelection, poSelectedOnly};
    if (t.FDragImageKind == TTreeDragImageKind::diMainColumnOnly)
        options.Include(poMainOnly);
    PaintTree(canvas, window, target, options);
    QWidget *client = ClientWidget();
    const QPoint imageAt =
        client->mapToGlobal(QPoint(picture.Left - FEffectiveOffsetX, picture.Top + t.FOffsetY));
    const QPoint hotAt = client->mapToGlobal(QPoint(hotSpot.X, hotSpot.Y));
    TTreeDragImage &dragImage = DragImageObject();
    dragImage.SetColorKey(BackgroundColor());
    dragImage.PrepareDrag(bitmap.Image(), TPoint(imageAt.x(), imageAt.y()), TPoint(hotAt.x(), hotAt.y()),
                          dataObject);
}

TTreeDragManager *TNodeTreeView::DragManager()
{
    if (!FDragManager) {
        if (OnCreateDragManager) {
            TBaseNodeTree::TEventGuard guard(FTree.get());
            OnCreateDragManager(this, FDragManager);
        }
        if (!FDragManager)
            FDragManager = std::make_shared<TTreeDragManager>();
    }
    return FDragManager.get();
}

void TNodeTreeView::RecaptureUnderDragImage()
{
    if (!FDragImage || !FDragImage->Visible())
        return;
    QWidget *client = ClientWidget();
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    const TRect area(origin.x(), origin.y(), origin.x() + client->width(), origin.y() + client->height());
    const TRect picture = FDragImage->GetDragImageRect();
    TRect both;
    if (!IntersectRect(both, area, picture))
        return;
    const QImage rows = RenderClient();
    FDragImage->RecaptureBackground(
        both, [&](QPainter &p) { p.drawImage(origin, rows); }, true);
}

TTreeDragImage &TNodeTreeView::DragImageObject()
{
    if (!FDragImage) {
        // The tree's own picture: fairly opaque, fading from the centre.
        FDragImage = std::make_unique<TTreeDragImage>();
        FDragImage->SetTransparency(200);
        FDragImage->SetFade(true);
    }
    return *FDragImage;
}

void TNodeTreeView::RunDrag()
{
    TBaseNodeTree &t = *FTree;
    if (t.FStates.Contains(tsEditing))
        CancelEditing();
    if (t.FFocusedNode && !t.FFocusedNode->States.Contains(vsSelected)) {
        t.AddToSelectionInternally(t.FFocusedNode, true);
        InvalidateNode(t.FFocusedNode);
    }
    t.FDragSelection = t.GetSortedSelection(true);
    t.ChangeStates({tsOLEDragging}, {tsOLEDragPending, tsClearPending});
    TDragOperations allowed = t.FDragOperations;
    if (allowed.Empty())
        allowed = {TDragOperation::doCopy, TDragOperation::doMove, TDragOperation::doLink};
    if (OnStartDrag) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnStartDrag(this);
    }
    QWidget *widget = ClientWidget();
    auto *drag = new QDrag(widget);
    drag->setMimeData(t.DataObjectFor(false));
    // The picture of the dragged rows follows the pointer in a window of
    // the tree's own; Qt's drag shows none besides it. It is taken where the
    // press was, which the pointer has left by the drag threshold.
    TTreeDragImage &dragImage = DragImageObject();
    PrepareDragImage(FLastClickPos, drag->mimeData());
    QTimer follow;
    if (dragImage.States().Contains(disPrepared)) {
        QPixmap none(1, 1);
        none.fill(Qt::transparent);
        drag->setPixmap(none);
        dragImage.ShowDragImage();
        // Qt's drag loop owns the pointer: the picture follows it by polling,
        // and takes up what the tree painted anew below it. A pointer at rest
        // over a tree that did not paint costs nothing: rendering the tree at
        // every poll kept a slow machine's event loop busy for the whole drag.
        QObject::connect(&follow, &QTimer::timeout, widget, [this, &dragImage, seen = FPaintCount - 1]() mutable {
            const QPoint p = QCursor::pos();
            const bool moved = dragImage.DragTo(TPoint(p.x(), p.y()), false);
            if (moved || seen != FPaintCount) {
                seen = FPaintCount;
                RecaptureUnderDragImage();
            }
        });
        follow.start(DragFollowInterval);
    }
    struct TEnd
    {
        TNodeTreeView *View;
        ~TEnd()
        {
            TBaseNodeTree &t = *View->FTree;
            // The drag loop took the button release: the press ends here.
            t.ChangeStates({}, {tsOLEDragging, tsOLEDragPending, tsLeftButtonDown, tsMiddleButtonDown,
                                tsRightButtonDown, tsClearPending});
            t.FDragSelection.clear();
            View->TreeInvalidate();
        }
    } end{this};
    const Qt::DropAction done = drag->exec(ActionsOf(allowed), FirstAction(allowed));
    follow.stop();
    dragImage.EndDrag();
    if (OnEndDrag) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnEndDrag(this, done != Qt::IgnoreAction);
    }
    // Another program took the nodes as a move: they leave this tree. (A
    // tree of this program moves them itself and reports no action.)
    if (done == Qt::MoveAction && t.FOptions->AutoOptions().Contains(toAutoDeleteMovedNodes) &&
        !t.FOptions->MiscOptions().Contains(toReadOnly))
        t.DeleteSelectedNodes();
}

bool TNodeTreeView::HandleDragEvent(QEvent *event)
{
    TBaseNodeTree &t = *FTree;
    if (event->type() == QEvent::DragLeave) {
        KillTimer(1);
        EndDragScroll();
        if (t.FDropTargetNode)
            InvalidateNode(t.FDropTargetNode);
        t.FDropTargetNode = nullptr;
        DragManager()->SetIsDropTarget(false);
        DragManager()->NoteDrag(nullptr, nullptr);
        event->accept();
        return true;
    }
    auto *drop = static_cast<QDropEvent *>(event);
    if (!t.FOptions->MiscOptions().Contains(toAcceptOLEDrop)) {
        drop->ignore();
        return true;
    }
    const QMimeData *data = drop->mimeData();
    TBaseNodeTree *source =
        data ? tree_clipboard::TreeFromReference(data->data(tree_clipboard::ReferenceMime)) : nullptr;
    const QPoint point = drop->position().toPoint();
    if (event->type() == QEvent::DragEnter) {
        FDragScrollStart = 0;
        DragManager()->NoteDrag(data, source);
    }
    DragManager()->SetIsDropTarget(true);
    if (event->type() != QEvent::Drop)
        ArmDragScroll(point.x(), point.y());
    THitInfo hit;
    GetHitTestInfoAt(point.x(), point.y(), true, hit);
    if (hit.HitNode && !t.IsNodeOf(hit.HitNode))
        hit.HitNode = nullptr;
    const TDropMode mode = DropModeAt(point.y(), hit);
    if (hit.HitNode != t.FDropTargetNode || mode != FLastDropMode) {
        if (hit.HitNode != t.FDropTargetNode) {
            // A collapsed node the drag rests on opens after a while.
            KillTimer(1);
            if (hit.HitNode && t.FOptions->AutoOptions().Contains(toAutoDropExpand) &&
                hit.HitNode->States.Contains(vsHasChildren) && !hit.HitNode->States.Contains(vsExpanded))
                SetTimer(1, int(t.FAutoExpandDelay));
        }
        if (t.FDropTargetNode)
            InvalidateNode(t.FDropTargetNode);
        t.FDropTargetNode = hit.HitNode;
        FLastDropMode = mode;
        if (hit.HitNode)
            InvalidateNode(hit.HitNode);
    }
    DragManager()->SetIsDropTarget(true);
    TDragOperations effect = DefaultDropEffect(source, drop->modifiers(), OperationsOf(drop->possibleActions()));
    bool accept = false;
    if (OnDragOver)
        OnDragOver(this, source, mode, effect, accept);
    if (!accept)
        effect = {};
    if (event->type() != QEvent::Drop) {
        if (effect.Empty())
            drop->ignore();
        else {
            drop->setDropAction(FirstAction(effect));
            drop->accept();
        }
        return true;
    }
    // The drop itself: nothing happens when the effect ended as none. The
    // handler finds the place in DropTargetNode.
    KillTimer(1);
    EndDragScroll();
    struct TForgetTarget
    {
        TNodeTreeView *View;
        ~TForgetTarget()
        {
            TBaseNodeTree &t = *View->FTree;
            if (t.FDropTargetNode && t.IsNodeOf(t.FDropTargetNode))
                View->InvalidateNode(t.FDropTargetNode);
            t.FDropTargetNode = nullptr;
            View->DragManager()->SetIsDropTarget(false);
            View->DragManager()->NoteDrag(nullptr, nullptr);
        }
    } forget{this};
    if (effect.Empty()) {
        drop->ignore();
        return true;
    }
    if (OnDragDrop)
        OnDragDrop(this, source, data, mode, effect);
    // A move the nodes did themselves leaves nothing for the dragging side.
    drop->setDropAction(effect.Empty() ? Qt::IgnoreAction : FirstAction(effect));
    drop->accept();
    TreeInvalidate();
    return true;
}

// ---- scrolling while a drag rests at an edge

void TNodeTreeView::ArmDragScroll(int x, int y)
{
    TBaseNodeTree &t = *FTree;
    // Notes when the edge zone was reached; the scrolling waits for
    // AutoScrollDelay from then.
    FScrollDirections = ScrollDirectionsAt(x, y);
    const bool inZone = FDragScrollStart != 0 || !FScrollDirections.Empty();
    if (!inZone) {
        EndDragScroll();
        return;
    }
    if (!t.FStates.Contains(tsScrolling)) {
        t.ChangeStates({tsScrolling}, {});
        SetTimer(ScrollTimer, DragHoverInterval);
    }
}

void TNodeTreeView::DragScrollStep()
{
    TBaseNodeTree &t = *FTree;
    const TPoint p = CursorClientPos();
    FScrollDirections = ScrollDirectionsAt(p.X, p.Y);
    if (FDragScrollStart == 0 && FScrollDirections.Empty()) {
        EndDragScroll();
        return;
    }
    const TRect client = ClientRect();
    const int incY = std::min<int>(t.FScrollBarOptions->VerticalIncrement(), client.Height());
    const int incX = t.FScrollBarOptions->HorizontalIncrement();
    int dx = 0;
    int dy = 0;
    if (FScrollDirections.Contains(sdUp) && t.FOffsetY != 0)
        dy = incY;
    if (FScrollDirections.Contains(sdDown) && int64_t(client.Height()) - t.FOffsetY < int64_t(t.FRangeY))
        dy = -incY;
    if (FScrollDirections.Contains(sdLeft) && FEffectiveOffsetX != 0)
        dx = incX;
    if (FScrollDirections.Contains(sdRight) && int64_t(client.Width()) + FEffectiveOffsetX < int64_t(t.FRangeX))
        dx = -incX;
    if (UseRightToLeftAlignment())
        dx = -dx;
    if ((dx != 0 || dy != 0) && ScrollToOffset(t.FOffsetX + dx, t.FOffsetY + dy)) {
        // The node under the resting mouse changed with the scroll.
        THitInfo hit;
        GetHitTestInfoAt(p.X, p.Y, true, hit);
        const TDropMode mode = DropModeAt(p.Y, hit);
        if (hit.HitNode != t.FDropTargetNode && (!hit.HitNode || t.IsNodeOf(hit.HitNode))) {
            t.FDropTargetNode = hit.HitNode;
            FLastDropMode = mode;
        }
        TreeInvalidate();
    }
}

void TNodeTreeView::EndDragScroll()
{
    TBaseNodeTree &t = *FTree;
    if (t.FStates.Contains(tsScrolling) || t.FStates.Contains(tsScrollPending)) {
        KillTimer(ScrollTimer);
        t.ChangeStates({}, {tsScrolling, tsScrollPending});
    }
    FDragScrollStart = 0;
}
