/*
 * Keeps a tree of TTreeNode objects in step with the items of a QTreeWidget. Each node points to
 * its item, and each item carries its node's address, so a lookup works in both directions. A
 * selection made by the user arrives as currentItemChanged and goes through Node_Of to Change.
 * Code that alters the tree blocks the widget's signals and calls Change itself once the tree is
 * consistent. Items are removed before their nodes, so no item is left with the address of a
 * destroyed node.
 */
#include "platform/ui/treeview.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"

#include <QHeaderView>
#include <QPalette>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The address stays good when the owning unique_ptr is moved into a list, since the node itself
// does not move.
void Bind(QTreeWidgetItem *item, TTreeNode *node)
{
    item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(node)));
}

} // namespace

// ---- TTreeNode ------------------------------------------------------------------------

TTreeNode::~TTreeNode() = default;   // the items go with their Qt parent (see Delete)

QString TTreeNode::Text() const { return FItem->text(0); }

void TTreeNode::SetText(const QString &text) { FItem->setText(0, text); }

TTreeNode *TTreeNode::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    return FChildren[size_t(index)].get();
}

int TTreeNode::Index() const
{
    const auto &siblings = FParent ? FParent->FChildren : FView->FNodes->FTop;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

// Counts the steps up to the top: a child of a top-level node's child gives 2.
int TTreeNode::Level() const { return FParent ? FParent->Level() + 1 : 0; }

bool TTreeNode::Expanded() const { return FItem->isExpanded(); }

void TTreeNode::Expand(bool recurse)
{
    FItem->setExpanded(true);
    if (recurse)
        for (auto &child : FChildren)
            child->Expand(true);
}

void TTreeNode::Collapse() { FItem->setExpanded(false); }

void TTreeNode::DeleteChildren()
{
    // Each Delete takes its node out of FChildren, which is what ends the loop. Each also reports
    // its own selection change, so OnChange can run between two deletions.
    while (!FChildren.empty())
        FChildren.back()->Delete();
}

void TTreeNode::Delete()
{
    // Copied because FView cannot be read once the node is destroyed, and Change is called after
    // that.
    TTreeView *view = FView;
    TTreeNode *before = view->Selected();
    auto &siblings = FParent ? FParent->FChildren : view->FNodes->FTop;
    std::unique_ptr<TTreeNode> self;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this) {
            // Ownership moves out first, so that erase destroys an empty pointer and the node
            // lives on while its item is removed.
            self = std::move(*it);
            siblings.erase(it);
            break;
        }
    {
        const QSignalBlocker block(view->FTree);
        delete FItem;   // Qt takes the child items with it
    }
    // `this` dies with `self` at the end of this scope; nothing below touches it.
    TTreeNode *after = view->Selected();
    // Deleting a parent of the selected node counts too: the selected item goes with it, and Qt's
    // new current item, or none, differs from before.
    const bool changed = after != before || before == this;
    // The node and its children go before the event, so a handler of OnChange finds the tree
    // without them.
    self.reset();
    if (changed)
        view->Change(after);
}

// ---- TTreeNodes -----------------------------------------------------------------------

int TTreeNodes::Count() const
{
    // A std::function, because the lambda has to call itself by name. A node with two children,
    // one of which has a child, gives 1 + 1 + 2 = 4.
    std::function<int(const TTreeNode *)> count = [&](const TTreeNode *node) {
        int n = 1;
        for (int i = 0; i < node->Count(); ++i)
            n += count(node->Item(i));
        return n;
    };
    int total = 0;
    for (const auto &node : FTop)
        total += count(node.get());
    return total;
}

TTreeNode *TTreeNodes::GetFirstNode() const { return FTop.empty() ? nullptr : FTop.front().get(); }

TTreeNode *TTreeNodes::TopItem(int index) const
{
    if (index < 0 || index >= TopCount())
        throw EListError::OutOfBounds(index);
    return FTop[size_t(index)].get();
}

TTreeNode *TTreeNodes::Add(TTreeNode *sibling, const QString &text)
{
    return AddChild(sibling ? sibling->Parent() : nullptr, text);
}

TTreeNode *TTreeNodes::AddChild(TTreeNode *parent, const QString &text)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    std::unique_ptr<TTreeNode> node(new TTreeNode(FView, parent, item));
    Bind(item, node.get());
    TTreeNode *raw = node.get();
    // Keeps the insertion from reaching OnChange through currentItemChanged.
    const QSignalBlocker block(FView->FTree);
    if (parent) {
        parent->FChildren.push_back(std::move(node));
        parent->FItem->addChild(item);
    } else {
        FTop.push_back(std::move(node));
        FView->FTree->addTopLevelItem(item);
    }
    return raw;
}

void TTreeNodes::Clear()
{
    TTreeNode *before = FView->Selected();
    {
        const QSignalBlocker block(FView->FTree);
        // The items go while their nodes still exist; the event waits until both lists are empty,
        // and is left out when nothing was selected.
        FView->FTree->clear();
    }
    FTop.clear();
    if (before)
        FView->Change(nullptr);
}

// ---- TTreeView ------------------------------------------------------------------------

TTreeView::TTreeView(TComponent *owner)
    : TWinControl(owner, new TWidgetBridge<QTreeWidget>()), FNodes(new TTreeNodes(this))
{
    FTree = static_cast<QTreeWidget *>(Handle());
    FControlStyle >> csSetCaption;
    FControlStyle >> csClickEvents;
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetTabStop(true);
    // Mouse and keyboard both end here, as either one moves Qt's current item.
    QObject::connect(FTree, &QTreeWidget::currentItemChanged, FTree, [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
        if (!FSyncing)
            GuardedCall(this, [this, current] { Change(Node_Of(current)); });
    });
    // A click on an item is the control's click, even on the item already selected.
    QObject::connect(FTree, &QTreeWidget::itemClicked, FTree,
                     [this](QTreeWidgetItem *, int) { GuardedCall(this, [this] { Click(); }); });
    // The items lie on the scroll area's viewport, which keeps the context
    // menu request from the control: ask for it here.
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(FTree, &QWidget::customContextMenuRequested, FTree, [this](const QPoint &at) {
        if (TPopupMenu *menu = PopupMenu()) {
            // For a scroll area Qt gives this point in viewport coordinates, so the viewport does
            // the mapping, not the tree widget.
            const QPoint global = FTree->viewport()->mapToGlobal(at);
            GuardedCall(this, [this, menu, global] {
                menu->SetPopupComponent(this);
                menu->Popup(global.x(), global.y());
            });
        }
    });
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView()
{
    // Blocked for good, not just for a scope: clearing the items would otherwise call Change on a
    // view that is being destroyed.
    FTree->blockSignals(true);
    FTree->clear();
    FNodes->FTop.clear();
}

TTreeNode *TTreeView::Node_Of(QTreeWidgetItem *item) const
{
    return item ? reinterpret_cast<TTreeNode *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

TTreeNode *TTreeView::Selected() const { return Node_Of(FTree->currentItem()); }

void TTreeView::SetSelected(TTreeNode *node)
{
    // Choosing the node already selected fires no OnChange.
    if (node == Selected())
        return;
    {
        FSyncing = true;
        const QSignalBlocker block(FTree);
        FTree->setCurrentItem(node ? node->FItem : nullptr);
        // Qt keeps the current item and the highlighted selection apart, so the highlight is
        // cleared as well.
        if (!node)
            FTree->clearSelection();
        FSyncing = false;
    }
    Change(node);
}

void TTreeView::SetRowSelect(bool value)
{
    FRowSelect = value;
    FTree->setAllColumnsShowFocus(value);
}

TTreeNode *TTreeView::GetNodeAt(int x, int y) const
{
    // Callers count from the control's corner, Qt's itemAt from the viewport's. With a frame of
    // one pixel, (10, 10) becomes (9, 9); NodeRect maps the other way.
    return Node_Of(FTree->itemAt(FTree->viewport()->mapFrom(FTree, QPoint(x, y))));
}

TRect TTreeView::NodeRect(const TTreeNode *node) const
{
    if (!node)
        return {};
    // Empty for an item under a collapsed parent.
    const QRect r = FTree->visualItemRect(node->FItem);
    if (r.isEmpty())
        return {};
    return TRect(QRect(FTree->viewport()->mapTo(FTree, r.topLeft()), r.size()));
}

void TTreeView::Change(TTreeNode *node)
{
    if (OnChange)
        OnChange(this, node);
}

int TTreeView::ColorRole() const { return QPalette::Base; }

void TTreeView::Dispatch(TMessage &m)
{
    // The arrows are the tree's own: without them a dialog would take Down
    // for the next control, and the items could be chosen only with the mouse.
    if (m.Msg == WM_GETDLGCODE) {
        // With these flags TWinControl::CNKeyDown does not offer the arrows to the form, and
        // CNChar does not offer it plain characters. Tab, Return and Escape are not claimed and
        // still go to the form first.
        m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    TWinControl::Dispatch(m);
}
