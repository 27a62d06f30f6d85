// Accessibility of the tree control: the accessible objects of the tree and
// of its focused node, their providers, and the hook that gives Qt's
// accessibility the tree's own object for its widget.

#include "controls/tree/core/tree_accessibility.h"
#include "controls/tree/tree_view.h"
#include "controls/tree/core/tree_widget.h"

#include "platform/ui/control_widget.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// The tree as a whole: its name is the tree's accessible name; its one child
// is the focused node's object.
class TTreeAccessible : public QAccessibleWidget
{
public:
    explicit TTreeAccessible(TNodeTreeView *tree)
        : QAccessibleWidget(tree->Handle(), QAccessible::Tree), FTree(tree), FWidget(tree->Handle())
    {
    }

    // FTree is a raw pointer and cannot tell when the tree has gone. The QPointer turns null once
    // the widget is deleted, so every use of the tree in this class must go through here.
    TNodeTreeView *Tree() const { return FWidget ? FTree : nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // An empty accessible name falls through to the name Qt derives for the widget.
        if (t == QAccessible::Name && Tree() && !Tree()->Tree().AccessibleName().isEmpty())
            return Tree()->Tree().AccessibleName();
        return QAccessibleWidget::text(t);
    }
    // The child queries all rest on FocusedItem, so they agree with one another: one child at
    // index 0 while a node has the focus, otherwise none.
    int childCount() const override { return FocusedItem() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? FocusedItem() : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The null test matters: without it a null child would equal a missing focused item and be
        // reported at index 0.
        return child && child == FocusedItem() ? 0 : -1;
    }
    QAccessibleInterface *focusChild() const override { return FocusedItem(); }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *item = FocusedItem();
        return item && item->rect().contains(x, y) ? item : nullptr;
    }

private:
    QAccessibleInterface *FocusedItem() const
    {
        TNodeTreeView *tree = Tree();
        // The item object outlives changes of focus, so its existence alone is not enough; with no
        // focused node the tree must show no child.
        return tree && tree->Tree().FocusedNode() ? tree->AccessibleItem() : nullptr;
    }
    TNodeTreeView *FTree;
    QPointer<QWidget> FWidget;
};

// The focused node: name = its text, role tree item, states from the node.
class TTreeAccessibleItem : public QAccessibleInterface
{
public:
    // No node is stored here. Each query looks up the focused node afresh, so this one object
    // follows the focus from node to node.
    explicit TTreeAccessibleItem(TNodeTreeView *tree) : FTree(tree), FWidget(tree->Handle()) {}

    bool isValid() const override { return !FWidget.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return FWidget && FWidget->window() ? FWidget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        // Asked from Qt each time instead of being stored, so no pointer to the tree's object can
        // go stale here.
        return FWidget ? QAccessible::queryAccessibleInterface(FWidget.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        PTreeNode node = Node();
        if (!node || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        // The value is the node's level as text, for example "2"; the name below is the text of
        // the focused column.
        if (t == QAccessible::Value)
            return QString::number(FTree->Tree().GetNodeLevel(node));
        return FTree->CellText(node, FTree->Tree().FocusedColumn());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        PTreeNode node = Node();
        // Without a node the default state goes back with no flag set. Past this point FWidget is
        // known to be non-null, because Node() checked it.
        if (!node)
            return s;
        TBaseNodeTree &t = FTree->Tree();
        s.focusable = true;
        s.selectable = true;
        s.focused = FWidget->hasFocus();
        s.selected = node->States.Contains(vsSelected);
        s.multiSelectable = t.TreeOptions().SelectionOptions().Contains(toMultiSelect);
        s.disabled = node->States.Contains(vsDisabled);
        s.invisible = !t.FullyVisible(node);
        // A node without children is neither expanded nor collapsed; with children exactly one of
        // the two is set.
        if (t.HasChildren(node)) {
            s.expandable = true;
            s.expanded = node->States.Contains(vsExpanded);
            s.collapsed = !s.expanded;
        }
        if (node->CheckType != TCheckType::ctNone) {
            s.checkable = true;
            // A pressed box reports the state it is pressed in: csCheckedPressed counts as
            // checked, csMixedPressed as mixed and not checked.
            s.checked = node->CheckState == csCheckedNormal || node->CheckState == csCheckedPressed;
            s.checkStateMixed = node->CheckState == csMixedNormal || node->CheckState == csMixedPressed;
        }
        return s;
    }

    QRect rect() const override
    {
        PTreeNode node = Node();
        if (!node)
            return QRect();
        const TRect r = FTree->GetDisplayRect(node, NoColumn, false);
        // Qt expects screen coordinates. Only the top left corner is mapped and the size is kept,
        // so a rectangle from (10, 20) to (110, 40) stays 100 by 20.
        const QPoint origin = FTree->ClientWidget()->mapToGlobal(QPoint(r.Left, r.Top));
        return QRect(origin, QSize(r.Width(), r.Height()));
    }

private:
    PTreeNode Node() const
    {
        if (!FWidget)
            return nullptr;
        PTreeNode node = FTree->Tree().FocusedNode();
        // The focused node is handed out only if the tree still recognises it as its own; the
        // text, state and rectangle queries all treat null as "nothing to report".
        return node && FTree->Tree().IsNodeOf(node) ? node : nullptr;
    }
    TNodeTreeView *FTree;
    QPointer<QWidget> FWidget;
};

class TTreeAccessibleProvider : public ITreeAccessibleProvider
{
public:
    void *CreateIAccessible(void *tree) override
    {
        auto *view = static_cast<TNodeTreeView *>(tree);
        // The cast to QAccessibleInterface comes before the conversion to void *, because
        // AnswerGetObject casts back to that type. A pointer to the derived class passed as void *
        // need not have the same address.
        return view ? static_cast<QAccessibleInterface *>(new TTreeAccessible(view)) : nullptr;
    }
};

class TTreeAccessibleItemProvider : public ITreeAccessibleProvider
{
public:
    void *CreateIAccessible(void *tree) override
    {
        // The item exists only beside the tree's own object.
        auto *view = static_cast<TNodeTreeView *>(tree);
        return view && view->Accessible() ? static_cast<QAccessibleInterface *>(new TTreeAccessibleItem(view))
                                          : nullptr;
    }
};

// One shared instance, created on first use, so registering and unregistering hand the factory the
// same object.
std::shared_ptr<ITreeAccessibleProvider> &TreeProvider()
{
    static std::shared_ptr<ITreeAccessibleProvider> provider = std::make_shared<TTreeAccessibleProvider>();
    return provider;
}

std::shared_ptr<ITreeAccessibleProvider> &ItemProvider()
{
    static std::shared_ptr<ITreeAccessibleProvider> provider = std::make_shared<TTreeAccessibleItemProvider>();
    return provider;
}

// Set while Qt asks the factory below: Qt files what the factory answers in
// its own cache, so the tree must not file it a second time.
bool AskedByQt = false;

// Qt asks this for every object that has no accessible object yet: a tree's
// widget gets the tree's own (through WM_GETOBJECT, as a screen reader asks).
QAccessibleInterface *TreeAccessibleFor(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QAbstractScrollArea *>(object);
    if (!widget)
        return nullptr;
    // Qt asks about any kind of object. Only a scroll area that is the tree's own handle goes on;
    // other controls and other scroll areas get null, which leaves them to Qt's remaining
    // factories.
    auto *tree = dynamic_cast<TNodeTreeView *>(FindControl(widget));
    if (!tree || tree->Handle() != widget)
        return nullptr;
    AskedByQt = true;
    // The destructor runs after the return expression has been evaluated, so the flag holds for
    // the whole of Perform and is cleared even if that throws.
    struct TReset
    {
        ~TReset() { AskedByQt = false; }
    } reset;
    // The message result carries the interface pointer as an integer; 0 becomes null, meaning no
    // object.
    return reinterpret_cast<QAccessibleInterface *>(tree->Perform(WM_GETOBJECT, 0, OBJID_CLIENT));
}

} // namespace

void RegisterTreeAccessibleProviders()
{
    TTreeAccessibilityFactory &factory = TTreeAccessibilityFactory::GetAccessibilityFactory();
    factory.RegisterAccessibleProvider(TreeProvider());
    factory.RegisterAccessibleProvider(ItemProvider());
    InstallTreeAccessibilityHook();
}

void UnRegisterTreeAccessibleProviders()
{
    // Only the providers are withdrawn; the hook installed in Qt stays in place.
    TTreeAccessibilityFactory &factory = TTreeAccessibilityFactory::GetAccessibilityFactory();
    factory.UnRegisterAccessibleProvider(TreeProvider());
    factory.UnRegisterAccessibleProvider(ItemProvider());
}

void InstallTreeAccessibilityHook()
{
    // The static initializer runs once per process, so repeated registration does not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(TreeAccessibleFor);
        return true;
    }();
    (void)installed;
}

// ---- the tree's side

std::function<void(QAccessibleEvent *)> TNodeTreeView::RaiseAccessibleEvent = [](QAccessibleEvent *event) {
    // TreeNotifyAccessible sends its events through this replaceable function. The events live on
    // its stack, so a replacement must not keep the pointer after returning.
    QAccessible::updateAccessibility(event);
};

// Creates both objects on the first request and keeps them for later ones. The result stays 0
// unless the client object was asked for and the tree has one.
void TNodeTreeView::AnswerGetObject(TMessage &m)
{
    m.Result = 0;
    TTreeAccessibilityFactory &factory = TTreeAccessibilityFactory::GetAccessibilityFactory();
    if (!FAccessible) {
        FAccessible = static_cast<QAccessibleInterface *>(factory.CreateIAccessible(this, false, nullptr));
        // Qt's accessibility cache owns the object from here on (it goes
        // with the tree's widget).
        if (FAccessible && !AskedByQt)
            QAccessible::registerAccessibleInterface(FAccessible);
    }
    // The tree's object has to be in place first, since the item provider refuses to create an
    // item without it.
    if (FAccessible && !FAccessibleItem) {
        FAccessibleItem = static_cast<QAccessibleInterface *>(factory.CreateIAccessible(this, true, nullptr));
        // A factory that answers with the tree's own object has no separate item. Keeping it as
        // one would register the same object again and let ReleaseAccessibleObjects delete it.
        if (FAccessibleItem == FAccessible)
            FAccessibleItem = nullptr;
        else if (FAccessibleItem)
            FAccessibleItemId = QAccessible::registerAccessibleInterface(FAccessibleItem);
    }
    if (m.LParam == OBJID_CLIENT && FAccessible)
        m.Result = reinterpret_cast<LRESULT>(FAccessible);
}

void TNodeTreeView::ReleaseAccessibleObjects()
{
    // An id of 0 means no item was registered. Clearing it afterwards makes a second call
    // harmless.
    if (FAccessibleItemId != 0)
        QAccessible::deleteAccessibleInterface(FAccessibleItemId);
    FAccessibleItemId = 0;
    FAccessibleItem = nullptr;
    // The tree's own object is Qt's: it is deleted with the widget.
    FAccessible = nullptr;
}

void TNodeTreeView::TreeNotifyAccessible(unsigned event)
{
    // Until something has asked for the accessible object there is nothing to report on, so events
    // are dropped.
    if (!FAccessible || FDestroying)
        return;
    // Events concern the focused node when there is one with an item object; otherwise they go out
    // for the tree as a whole.
    QAccessibleInterface *target = FAccessibleItem && FTree->FocusedNode() ? FAccessibleItem : FAccessible;
    switch (event) {
    case EVENT_OBJECT_STATECHANGE: {
        QAccessibleStateChangeEvent e(target, target->state());
        RaiseAccessibleEvent(&e);
        break;
    }
    case EVENT_OBJECT_VALUECHANGE: {
        QAccessibleValueChangeEvent e(target, target->text(QAccessible::Value));
        RaiseAccessibleEvent(&e);
        break;
    }
    case EVENT_OBJECT_LOCATIONCHANGE:
    case EVENT_OBJECT_NAMECHANGE:
    case EVENT_OBJECT_SELECTION:
    case EVENT_OBJECT_FOCUS: {
        // These four need no data beyond their type and share one path. Focus is the final else,
        // so a new case label added above also needs its own branch here.
        const QAccessible::Event type = event == EVENT_OBJECT_LOCATIONCHANGE ? QAccessible::LocationChanged
                                        : event == EVENT_OBJECT_NAMECHANGE   ? QAccessible::NameChanged
                                        : event == EVENT_OBJECT_SELECTION    ? QAccessible::Selection
                                                                             : QAccessible::Focus;
        QAccessibleEvent e(target, type);
        RaiseAccessibleEvent(&e);
        break;
    }
    default:
        break;
    }
}
