/*
 * Checks how TComponent handles ownership, removal notices and state flags. An owner destroys what
 * it owns, and a component that goes is announced to its owner, to its siblings and to those who
 * registered with FreeNotification, so that pointers to it can be cleared. Probe and Holder
 * override Notification to make this visible, one by logging and the other by dropping its
 * pointer. LoadProbe and Spy record a state flag at the one moment when it matters, since it
 * cannot be read afterwards.
 */
#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"

#include "qstring_printer.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Logs its destruction and every notice it receives.
class Probe : public TComponent
{
public:
    // The log is borrowed and written to even in the destructor, so it must outlive the probe; the
    // tests declare it before the owner.
    Probe(TComponent *owner, const QString &name, QStringList *log) : TComponent(owner), FLog(log)
    {
        SetName(name);
    }
    ~Probe() override { *FLog << "destroy " + Name(); }

protected:
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // The owner may also hear about itself, which is not worth a log line; only the removal of
        // others is recorded.
        if (operation == TOperation::opRemove && component != this)
            *FLog << Name() + " heard removal";
    }
    QStringList *FLog;
};

// Holds a pointer to another component, as a grid holds its image list. It
// must learn when the target goes, or it would read freed memory.
class Holder : public TComponent
{
public:
    using TComponent::TComponent;
    TComponent *Target = nullptr;
    void SetTarget(TComponent *t)
    {
        // Unregister from the old target before the pointer is overwritten, as afterwards there is
        // no way to reach it. Setting the same target again removes the registration and then
        // renews it.
        if (Target)
            Target->RemoveFreeNotification(this);
        Target = t;
        if (t)
            t->FreeNotification(this);
    }
    QString TargetName() const { return Target ? Target->Name() : QStringLiteral("<none>"); }

protected:
    void Notification(TComponent *component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // Notices also come for siblings that were not registered for, so the pointer is cleared
        // only when the component leaving is the one it holds.
        if (operation == TOperation::opRemove && component == Target)
            Target = nullptr;
    }
};

TEST(Component, OwnerDestroysOwnedInReverseOrder)
{
    QStringList log;
    {
        Probe owner(nullptr, "owner", &log);
        new Probe(&owner, "first", &log);
        new Probe(&owner, "second", &log);
        ASSERT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(owner.Components(1)->Name(), "second");
        EXPECT_EQ(owner.Components(1)->ComponentIndex(), 1);
        EXPECT_THROW(owner.Components(2), EListError);
    }
    // The owner's line comes first because its own destructor body runs before the base class
    // destroys the owned components. The exact list also shows that "first" hears nothing of the
    // removal of "second" during this teardown.
    EXPECT_EQ(log, QStringList({"destroy owner", "destroy second", "destroy first"}));
}

TEST(Component, DeletingAnOwnedComponentTellsItsSiblings)
{
    QStringList log;
    Probe owner(nullptr, "owner", &log);
    auto *a = new Probe(&owner, "a", &log);
    new Probe(&owner, "b", &log);
    delete a;
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_TRUE(log.contains("b heard removal"));
    EXPECT_TRUE(log.contains("owner heard removal"));
}

TEST(Component, FreeNotificationClearsTheReference)
{
    Holder holder(nullptr);
    auto target = std::make_unique<TComponent>(nullptr);
    target->SetName("images");
    holder.SetTarget(target.get());
    target.reset();
    EXPECT_EQ(holder.Target, nullptr);
    EXPECT_EQ(holder.TargetName(), "<none>"); // reading through a stale pointer would trip the sanitizer
}

TEST(Component, EitherSideMayGoFirst)
{
    // The holder dies first: the target must not notify a destroyed holder later.
    auto target = std::make_unique<TComponent>(nullptr);
    {
        Holder holder(nullptr);
        holder.SetTarget(target.get());
    }
    target.reset(); // would write into the freed holder if it were still registered

    // Re-targeting unregisters from the old target.
    auto first = std::make_unique<TComponent>(nullptr);
    auto second = std::make_unique<TComponent>(nullptr);
    // Declared after both targets and so destroyed before them, which again lets the holder go
    // first at the end of the test.
    Holder holder(nullptr);
    holder.SetTarget(first.get());
    holder.SetTarget(second.get());
    first.reset();
    EXPECT_EQ(holder.Target, second.get());
}

TEST(Component, SiblingsOfOneOwnerHearRemovalWithoutRegistering)
{
    TComponent form(nullptr);
    auto *holder = new Holder(&form);
    auto *images = new TComponent(&form);
    // Setting the field directly bypasses SetTarget, so only the notice sent to siblings can clear
    // it.
    holder->Target = images; // no FreeNotification: same owner
    delete images;
    EXPECT_EQ(holder->Target, nullptr);
}

TEST(Component, InsertAndRemoveChangeTheOwner)
{
    TComponent a(nullptr), b(nullptr);
    auto *c = new TComponent(&a);
    // Inserting takes the component away from its former owner, so it is not listed, and later
    // destroyed, twice.
    b.InsertComponent(c);
    EXPECT_EQ(c->Owner(), &b);
    EXPECT_EQ(a.ComponentCount(), 0);
    // Removal only ends the ownership. The component lives on without an owner, and the test has
    // to delete it.
    b.RemoveComponent(c);
    EXPECT_EQ(c->Owner(), nullptr);
    delete c;
    EXPECT_EQ(b.ComponentCount(), 0);
}

class LoadProbe : public TComponent
{
public:
    using TComponent::TComponent;
    bool WasLoading = false;

protected:
    void Loaded() override
    {
        // Read before the base method runs, to show that the flag is still set while Loaded is
        // called; EndLoading clears it only afterwards.
        WasLoading = HasState(csLoading);
        TComponent::Loaded();
    }
};

TEST(Component, StateFlags)
{
    TComponent root(nullptr);
    auto *child = new LoadProbe(&root);
    // The call on the root reaches its owned components too, so the child is in the loading state
    // without a call of its own.
    root.BeginLoading();
    EXPECT_TRUE(child->HasState(csLoading));
    root.EndLoading();
    EXPECT_TRUE(child->WasLoading);
    EXPECT_FALSE(child->HasState(csLoading));

    root.SetDesigning(true);
    auto *late = new TComponent(&root);
    EXPECT_TRUE(late->HasState(csDesigning)) << "joins its owner's design mode";
    child->SetTag(42);
    EXPECT_EQ(child->Tag(), 42);
}

TEST(Component, OwnedComponentsSeeDestroyingDuringTeardown)
{
    bool sawDestroying = false;
    struct Spy : LoadProbe
    {
        // The result goes through a pointer to a variable outside, because the object is gone by
        // the time the test looks.
        bool *Out;
        Spy(TComponent *o, bool *out) : LoadProbe(o), Out(out) {}
        // This body runs before the destructor of TComponent, so the flag cannot have been set
        // there; the owner must mark its components before it deletes them.
        ~Spy() override { *Out = HasState(csDestroying); }
    };
    {
        TComponent owner(nullptr);
        new Spy(&owner, &sawDestroying);
    }
    EXPECT_TRUE(sawDestroying);
}

} // namespace
