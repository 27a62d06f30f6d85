// Accessibility: the tree reached through Qt's accessibility as a screen
// reader reaches it, the provider registry, and the events the tree raises.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/core/tree_accessibility.h"

#include <QAccessible>

using namespace tree_test;

namespace {

// Records every accessibility event while it lives.
struct TEventSpy
{
    static inline std::vector<std::pair<QAccessible::Event, QAccessible::Role>> Events;
    TEventSpy()
    {
        Events.clear();
        TNodeTreeView::RaiseAccessibleEvent = [](QAccessibleEvent *e) {
            QAccessibleInterface *iface = e->accessibleInterface();
            Events.emplace_back(e->type(), iface ? iface->role() : QAccessible::NoRole);
        };
    }
    ~TEventSpy()
    {
        TNodeTreeView::RaiseAccessibleEvent = [](QAccessibleEvent *e) { QAccessible::updateAccessibility(e); };
    }
};

class TCountingProvider : public ITreeAccessibleProvider
{
public:
    void *CreateIAccessible(void *) override
    {
        ++Calls;
        return nullptr;
    }
    int Calls = 0;
};

// This system's providers, registered as the program registers them (the
// test program's start has done so already; a test that took them away
// gets them back).
struct TProviders
{
    TProviders() { RegisterTreeAccessibleProviders(); }
};

} // namespace

TEST(TreeAccessibility, TheTreeAndItsFocusedNodeAsAScreenReaderSeesThem)
{
    TProviders providers;
    TViewFixture f(200, 120);
    f.AddTopLevel(3);
    PTreeNode child = f.Tree().AddChild(f.Top[1]);
    f.Tree().SetAccessibleName(QStringLiteral("Meters"));
    f.Tree().SetCheckType(f.Top[1], TCheckType::ctCheckBox);
    f.Tree().SetCheckState(f.Top[1], csCheckedNormal);

    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(f.View->Handle());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree, f.View->Accessible());
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Meters"));
    // No focused node: no item to report.
    EXPECT_EQ(tree->childCount(), 0);

    f.Tree().SetFocusedNode(f.Top[1]);
    f.Tree().SetSelected(f.Top[1], true);
    ASSERT_EQ(tree->childCount(), 1);
    QAccessibleInterface *item = tree->child(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, f.View->AccessibleItem());
    EXPECT_EQ(tree->focusChild(), item);
    EXPECT_EQ(tree->indexOfChild(item), 0);
    EXPECT_EQ(item->parent(), tree);
    EXPECT_EQ(item->role(), QAccessible::TreeItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("N1"));
    QAccessible::State s = item->state();
    EXPECT_TRUE(s.selected);
    EXPECT_TRUE(s.expandable);
    EXPECT_TRUE(s.collapsed);
    EXPECT_FALSE(s.expanded);
    EXPECT_TRUE(s.checkable);
    EXPECT_TRUE(s.checked);
    const TRect r = f.View->GetDisplayRect(f.Top[1], NoColumn, false);
    const QPoint origin = f.View->ClientWidget()->mapToGlobal(QPoint(r.Left, r.Top));
    EXPECT_EQ(item->rect(), QRect(origin, QSize(r.Width(), r.Height())));

    // The item follows the focus.
    f.Tree().SetExpanded(f.Top[1], true);
    EXPECT_TRUE(item->state().expanded);
    f.Tree().SetFocusedNode(child);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("c0"));
    EXPECT_FALSE(item->state().expandable);
}

TEST(TreeAccessibility, EventsFollowFocusExpandAndChecks)
{
    TProviders providers;
    TViewFixture f(200, 120);
    f.AddTopLevel(2);
    f.Tree().AddChild(f.Top[0]);
    {
        // Before an accessible object was handed out nothing is raised.
        TEventSpy spy;
        f.Tree().SetFocusedNode(f.Top[1]);
        EXPECT_TRUE(TEventSpy::Events.empty());
    }
    ASSERT_NE(QAccessible::queryAccessibleInterface(f.View->Handle()), nullptr);
    TEventSpy spy;
    f.Tree().SetFocusedNode(f.Top[0]);
    using E = QAccessible::Event;
    const std::vector<E> focusEvents{QAccessible::LocationChanged, QAccessible::NameChanged,
                                     QAccessible::ValueChanged,   QAccessible::StateChanged,
                                     QAccessible::Selection,      QAccessible::Focus};
    std::vector<E> seen;
    for (auto &[type, role] : TEventSpy::Events) {
        seen.push_back(type);
        EXPECT_EQ(role, QAccessible::TreeItem);
    }
    EXPECT_EQ(seen, focusEvents);

    for (auto change : std::vector<std::function<void()>>{
             [&] { f.Tree().SetExpanded(f.Top[0], true); },
             [&] { f.Tree().SetExpanded(f.Top[0], false); },
         }) {
        TEventSpy::Events.clear();
        change();
        ASSERT_EQ(TEventSpy::Events.size(), 1u);
        EXPECT_EQ(TEventSpy::Events[0].first, QAccessible::StateChanged);
    }
    // A check by the Space key raises a state change too.
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
    f.Tree().SetCheckType(f.Top[0], TCheckType::ctCheckBox);
    TEventSpy::Events.clear();
    f.Key(VK_SPACE);
    EXPECT_EQ(f.Tree().CheckState(f.Top[0]), csCheckedNormal);
    ASSERT_FALSE(TEventSpy::Events.empty());
    EXPECT_EQ(TEventSpy::Events.back().first, QAccessible::StateChanged);
}

TEST(TreeAccessibility, ObjectsComeFromTheRegisteredProviders)
{
    TTreeAccessibilityFactory &factory = TTreeAccessibilityFactory::GetAccessibilityFactory();
    UnRegisterTreeAccessibleProviders();
    ASSERT_EQ(factory.ProviderCount(), 0);
    {
        // Without providers a tree answers WM_GETOBJECT with 0, and Qt's own
        // object for a scroll area stands in.
        TViewFixture f(100, 100);
        EXPECT_EQ(f.View->Perform(WM_GETOBJECT, 0, OBJID_CLIENT), 0);
        EXPECT_EQ(f.View->Accessible(), nullptr);
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(f.View->Handle());
        ASSERT_NE(qt, nullptr);
        EXPECT_NE(qt->role(), QAccessible::Tree);
    }
    // The item comes from the most recently registered provider that makes
    // one: a provider registered last that makes none is asked first.
    TProviders providers;
    auto last = std::make_shared<TCountingProvider>();
    factory.RegisterAccessibleProvider(last);
    {
        TViewFixture f(100, 100);
        EXPECT_EQ(f.View->Perform(WM_GETOBJECT, 0, -1), 0); // not the client object: no answer
        EXPECT_NE(f.View->Accessible(), nullptr);
        EXPECT_NE(f.View->AccessibleItem(), nullptr);
        EXPECT_EQ(last->Calls, 1);
        const LRESULT answer = f.View->Perform(WM_GETOBJECT, 0, OBJID_CLIENT);
        EXPECT_EQ(reinterpret_cast<QAccessibleInterface *>(answer), f.View->Accessible());
        EXPECT_EQ(last->Calls, 1); // made once, kept
        EXPECT_EQ(QAccessible::queryAccessibleInterface(f.View->Handle()), f.View->Accessible());
    }
    factory.UnRegisterAccessibleProvider(last);
}

TEST(TreeAccessibility, AnotherMainColumnRenamesTheFocusedNode)
{
    TProviders providers;
    TViewFixture f(300, 120);
    for (int i = 0; i < 2; ++i)
        f.View->Header().Columns()->Add()->SetWidth(100);
    f.AddTopLevel(2);
    f.Tree().SetFocusedNode(f.Top[0]);
    ASSERT_NE(QAccessible::queryAccessibleInterface(f.View->Handle()), nullptr);
    TEventSpy spy;
    f.View->Header().SetMainColumn(1);
    ASSERT_FALSE(TEventSpy::Events.empty());
    EXPECT_EQ(TEventSpy::Events.back().first, QAccessible::NameChanged);
}
