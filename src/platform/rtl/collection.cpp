/*
 * Keeps an ordered list of owned items and reports changes to it through overridable hooks. An
 * item points back to its collection, and its destructor uses that pointer to take itself off the
 * list, so deleting an item is also how it is removed. Change reports are held back while the
 * update counter is above zero, so every BeginUpdate needs its EndUpdate, also when an exception
 * passes.
 */
#include "platform/rtl/collection.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>

// ======================= TCollectionItem

TCollectionItem::~TCollectionItem()
{
    // The derived part of the item is already destroyed here, so a Notify override handling
    // cnExtracting may use only what TCollectionItem itself has.
    if (FCollection)
        FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TCollectionItem::SetIndex(int value)
{
    if (FCollection)
        FCollection->MoveItem(this, value);
}

QString TCollectionItem::DisplayName() const
{
    return ClassName();
}

void TCollectionItem::SetDisplayName(const QString &)
{
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    if (!FCollection)
        return;
    if (allItems)
        FCollection->Changed();
    else
        FCollection->ItemChanged(this);
}

// ======================= TCollection

TCollection::TCollection(TItemFactory factory, TPersistent *owner)
    : FFactory(std::move(factory)), FOwner(owner)
{
}

TCollection::~TCollection()
{
    // Items leave without notices: a derived collection is already gone.
    FDestroying = true;
    // Clearing the back pointer first keeps the item's destructor from calling RemoveItem.
    while (!FItems.empty()) {
        TCollectionItem *item = FItems.back();
        FItems.pop_back();
        item->FCollection = nullptr;
        delete item;
    }
}

TCollectionItem *TCollection::Add()
{
    std::unique_ptr<TCollectionItem> item = FFactory ? FFactory() : std::make_unique<TCollectionItem>();
    TCollectionItem *raw = item.release();
    InsertItem(raw);
    return raw;
}

TCollectionItem *TCollection::Insert(int index)
{
    // Count() itself is allowed: with 3 items, Insert(3) adds at place 3 and MoveItem finds
    // nothing to do.
    if (index < 0 || index > Count())
        throw EListError::OutOfBounds(index);
    BeginUpdate();
    TCollectionItem *item = nullptr;
    try {
        item = Add();
        MoveItem(item, index);
    } catch (...) {
        // Without this the counter would stay raised and no later change would be reported.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem *item = Items(index);
    // Sent while the item is still whole; cnExtracting follows from its destructor. Clear sends
    // only the latter.
    Notify(item, TCollectionNotification::cnDeleting);
    delete item; // the item's destructor takes it out of the list
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        while (!FItems.empty())
            delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem *TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    return FItems[index];
}

TCollectionItem *TCollection::FindItemID(int id) const
{
    for (TCollectionItem *item : FItems) {
        if (item->FID == id)
            return item;
    }
    return nullptr;
}

int TCollection::IndexOf(const TCollectionItem *item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // A surplus call is ignored, so the counter never goes negative.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0)
        Changed();
}

void TCollection::Assign(const TPersistent *source)
{
    const auto *other = dynamic_cast<const TCollection *>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would delete the very items about to be copied.
    if (other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // Add uses this collection's own factory and hands out new IDs; the source's IDs are not
        // taken over.
        for (TCollectionItem *item : other->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::Notify(TCollectionItem *, TCollectionNotification) {}

void TCollection::Changed()
{
    if (FUpdateCount == 0 && !FDestroying)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *item)
{
    item->FCollection = this;
    item->FID = FNextID++;
    FItems.push_back(item);
    // Collection, ID and place are set by now, so the hook sees a full member.
    Notify(item, TCollectionNotification::cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *item)
{
    if (!FDestroying)
        Notify(item, TCollectionNotification::cnExtracting);
    // An item is listed once; searching from the end makes taking items
    // away from the back (the usual order) cost nothing per item.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    // A reverse iterator's base lies one element further on: for B in A B C, it.base() is C and
    // next(it).base() is B.
    if (it != FItems.rend())
        FItems.erase(std::next(it).base());
    item->FCollection = nullptr;
    Changed();
}

void TCollection::MoveItem(TCollectionItem *item, int newIndex)
{
    const int current = IndexOf(item);
    if (current < 0 || current == newIndex)
        return;
    if (newIndex < 0 || newIndex >= Count())
        throw EListError::OutOfBounds(newIndex);
    // newIndex is the final place: moving A to 2 in A B C D leaves B C D, then gives B C A D.
    FItems.erase(FItems.begin() + current);
    FItems.insert(FItems.begin() + newIndex, item);
    Changed();
}

void TCollection::ItemChanged(TCollectionItem *item)
{
    // While updates are held the item is not remembered; EndUpdate reports the whole collection
    // instead.
    if (FUpdateCount == 0 && !FDestroying)
        Update(item);
}
