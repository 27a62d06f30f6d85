#pragma once

#include "platform/rtl/persistent.h"

#include <QString>
#include <cstdint>
#include <vector>

enum class TOperation { opInsert, opRemove };

// Component state flags (a set: combine with |).
enum TComponentStateFlag : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
    csFreeNotification = 1u << 8,
    csInline = 1u << 9,
    csDesignInstance = 1u << 10,
};
using TComponentState = uint32_t;

// A named object in an ownership tree, with notices about other components
// going away.
//
// Ownership: a component created with an owner is destroyed by that owner, the
// owned ones in reverse order of insertion. Deleting an owned component
// directly takes it out of its owner first.
//
// Notices: Notification(c, opRemove) reaches
//   - every component that asked c for FreeNotification, and
//   - c's owner, which passes it on to everything it owns,
// before c is gone, so that anyone holding a pointer to c can clear it. The
// registration is two-way: when either side is destroyed the other side's
// list is cleaned, so no notice ever goes to a destroyed component.
//
// These are plain objects, not QObjects. Note on C++ destruction: when an owner
// is destroyed, its own Notification override has already been destroyed by
// the time the base destructor frees the owned components. A derived class
// that must still hear those notices calls DestroyComponents() first thing in
// its own destructor.
class TComponent : public TPersistent
{
public:
    explicit TComponent(TComponent *owner);
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;
    ~TComponent() override;

    TComponent *Owner() const { return FOwner; }
    const QString &Name() const { return FName; }
    virtual void SetName(const QString &name) { FName = name; }
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t tag) { FTag = tag; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // Raises EListError for a bad index.
    TComponent *Components(int index) const;
    // Place in the owner's list, -1 without owner.
    int ComponentIndex() const;

    TComponentState ComponentState() const { return FState; }
    bool HasState(TComponentState flags) const { return (FState & flags) != 0; }

    // Takes `component` over from its current owner (if any).
    void InsertComponent(TComponent *component);
    // Releases `component` without destroying it; the caller now owns it.
    void RemoveComponent(TComponent *component);
    // Destroys every owned component, last first.
    void DestroyComponents();

    void FreeNotification(TComponent *component);
    void RemoveFreeNotification(TComponent *component);

    // Marks this component and everything it owns as being loaded; EndLoading
    // clears the mark through Loaded(), this component first, then the owned
    // ones in order.
    void BeginLoading();
    void EndLoading();
    // Sets or clears csDesigning on this component and everything it owns.
    void SetDesigning(bool value);

protected:
    // Default: passes the notice on to every owned component.
    virtual void Notification(TComponent *component, TOperation operation);
    // Called when loading has finished; the default clears csLoading.
    virtual void Loaded();
    // Sends the removal notices at once (the destructor sends any still due).
    // A derived class whose holders may still look at it while they hear the
    // notice calls this first thing in its own destructor, while it is whole.
    void SendFreeNotices();
    void IncludeState(TComponentState flags) { FState |= flags; }
    void ExcludeState(TComponentState flags) { FState &= ~flags; }

private:
    void Destroying();
    static void Unlink(std::vector<TComponent *> &list, TComponent *component);

    TComponent *FOwner = nullptr;
    QString FName;
    intptr_t FTag = 0;
    TComponentState FState = 0;
    std::vector<TComponent *> FComponents;
    std::vector<TComponent *> FFreeNotifies;
};
