/*
 * Joins a tree model to its window: the model's repaint and timer requests become calls on the
 * control, and timers 5 and 6 return to the model through Dispatch.
 */
#include "controls/tree/tree_view.h"

TNodeTreeView::TNodeTreeView(TComponent *owner, std::unique_ptr<TBaseNodeTree> tree)
    : TCustomControl(owner), FTree(std::move(tree))
{
    SetBounds(0, 0, 200, 100);
    SetTabStop(true);
    // The tree passed in must not be null, as it is dereferenced here.
    FTree->SetWindow(this);
}

TNodeTreeView::~TNodeTreeView()
{
    // The nodes are freed (with their OnFreeNode) while the window still stands.
    FTree->SetWindow(nullptr);
    FTree.reset();
}

void TNodeTreeView::TreeInvalidate()
{
    Invalidate();
}

void TNodeTreeView::TreeInvalidateNode(PTreeNode)
{
    Invalidate();
}

void TNodeTreeView::TreeInvalidateToBottom(PTreeNode)
{
    Invalidate();
}

void TNodeTreeView::TreeUpdateScrollBars(bool doRepaint)
{
    if (doRepaint)
        Invalidate();
}

void TNodeTreeView::TreeScrollIntoView(PTreeNode, bool, bool)
{
}

void TNodeTreeView::TreeStartTimer(int id, uint32_t ms)
{
    SetTimer(UINT_PTR(id), int(ms));
}

void TNodeTreeView::TreeKillTimer(int id)
{
    KillTimer(UINT_PTR(id));
}

void TNodeTreeView::Dispatch(TMessage &message)
{
    if (message.Msg == WM_TIMER && (message.WParam == 5 || message.WParam == 6)) {
        // Stopping the timer first makes it fire once per start, and a restart of the same id
        // during the call below is kept.
        KillTimer(message.WParam);
        FTree->TreeTimerExpired(int(message.WParam));
        return;
    }
    TCustomControl::Dispatch(message);
}
