/*
 * Keeps two kinds of link between components consistent as they come, move and go: the ownership
 * tree and the mutual free-notice lists. Insertion and removal change the owner's list and FOwner
 * together and report through the virtual Notification, which passes down the tree. Destruction
 * has a fixed order: notices to registered holders, then the owned components, then release from
 * the owner. Loading and design flags spread from a component to everything it owns.
 */
#include "platform/rtl/component.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    SendFreeNotices();

    DestroyComponents();

    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::SendFreeNotices()
{
    Destroying();

    // Tell everyone who holds a pointer to us; each entry is removed before the
    // notice so that a handler may change the list freely.
    while (!FFreeNotifies.empty()) {
        TComponent *other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Registration is mutual, so our entry in the other list goes too; otherwise its
        // destructor would later call into this destroyed object.
        Unlink(other->FFreeNotifies, this);
        other->Notification(this, TOperation::opRemove);
    }
}

void TComponent::Destroying()
{
    // A component already marked is skipped with its subtree, so destructors of owned components
    // do not repeat the walk.
    if (FState & csDestroying)
        return;
    FState |= csDestroying;
    for (TComponent *c : FComponents)
        c->Destroying();
}

void TComponent::Unlink(std::vector<TComponent *> &list, TComponent *component)
{
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError::OutOfBounds(index);
    return FComponents[index];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto &list = FOwner->FComponents;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::InsertComponent(TComponent *component)
{
    if (component == nullptr || component->FOwner == this)
        return;
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    if (FState & csDesigning)
        component->SetDesigning(true);
    // When called from the new component's constructor, this runs before any derived part of it
    // exists, so an opInsert handler can use it only as a TComponent.
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent *component)
{
    if (component == nullptr || component->FOwner != this)
        return;
    // Sent while the component is still linked, so it hears the notice itself and handlers can
    // still read its owner.
    Notification(component, TOperation::opRemove);
    Unlink(FComponents, component);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        TComponent *c = FComponents.back();
        FComponents.pop_back();
        // With its owner cleared, the destructor of c does not call RemoveComponent on this list,
        // which has already dropped it.
        c->FOwner = nullptr;
        delete c;
    }
}

void TComponent::FreeNotification(TComponent *component)
{
    if (component == nullptr || component == this)
        return;
    // Both lists change together, so looking in one keeps duplicates out of both.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(component);
        component->FFreeNotifies.push_back(this);
    }
    FState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent *component)
{
    if (component == nullptr)
        return;
    Unlink(FFreeNotifies, component);
    Unlink(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == TOperation::opRemove && component)
        RemoveFreeNotification(component);
    // Walk from the end and re-check the bound each step: a handler may
    // destroy components of this list.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        if (i >= ComponentCount())
            continue;
        FComponents[i]->Notification(component, operation);
    }
}

void TComponent::Loaded()
{
    FState &= ~csLoading;
}

void TComponent::BeginLoading()
{
    FState |= csLoading;
    for (TComponent *c : FComponents)
        c->BeginLoading();
}

void TComponent::EndLoading()
{
    if (FState & csLoading)
        Loaded();
    for (int i = 0; i < ComponentCount(); ++i)
        FComponents[i]->EndLoading();
}

void TComponent::SetDesigning(bool value)
{
    if (value)
        FState |= csDesigning;
    else
        FState &= ~csDesigning;
    for (TComponent *c : FComponents)
        c->SetDesigning(value);
}
