#pragma once

#include "platform/rtl/persistent.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// An element of a TCollection. The collection owns its items; deleting an item
// directly takes it out of its collection first, so the collection never holds
// a dangling pointer.
class TCollectionItem : public TPersistent
{
public:
    TCollectionItem() = default;
    TCollectionItem(const TCollectionItem &) = delete;
    TCollectionItem &operator=(const TCollectionItem &) = delete;
    ~TCollectionItem() override;

    TCollection *Collection() const { return FCollection; }
    // Place in the collection, -1 outside one.
    int Index() const;
    // Moves the item to another place; raises EListError for a bad index.
    void SetIndex(int value);
    // Unique within the collection and never reused, so it survives moves.
    int ID() const { return FID; }
    virtual QString DisplayName() const;
    virtual void SetDisplayName(const QString &value);

protected:
    // Tells the collection this item changed (Update(this)), or that the whole
    // collection is affected (Update(nullptr)). Held back while updating.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection *FCollection = nullptr;
    int FID = 0;
};

// An owned, ordered set of items of one kind, made by the factory given at
// construction.
//
// Update(item) is the collection's change hook: Update(nullptr) after an item
// was added, removed or moved (the whole collection changed), Update(item)
// after one item changed. While BeginUpdate is in force no Update is made; the
// outermost EndUpdate makes one Update(nullptr).
class TCollection : public TPersistent
{
public:
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

    template <class T>
    static TItemFactory ItemClass()
    {
        return [] { return std::make_unique<T>(); };
    }

    explicit TCollection(TItemFactory factory, TPersistent *owner = nullptr);
    TCollection(const TCollection &) = delete;
    TCollection &operator=(const TCollection &) = delete;
    ~TCollection() override;

    TCollectionItem *Add();
    // A new item placed at `index` (0..Count()); one Update after it is in place.
    TCollectionItem *Insert(int index);
    void Delete(int index);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem *Items(int index) const;
    TCollectionItem *operator[](int index) const { return Items(index); }
    TCollectionItem *FindItemID(int id) const;
    int IndexOf(const TCollectionItem *item) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    TPersistent *Owner() const { return FOwner; }

    // From another collection: the items are rebuilt and each copied with its
    // Assign.
    void Assign(const TPersistent *source) override;

protected:
    virtual void Update(TCollectionItem *item);
    virtual void Notify(TCollectionItem *item, TCollectionNotification action);
    // Update(nullptr) unless updating.
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem *item);
    void RemoveItem(TCollectionItem *item);
    void MoveItem(TCollectionItem *item, int newIndex);
    void ItemChanged(TCollectionItem *item);

    TItemFactory FFactory;
    TPersistent *FOwner;
    std::vector<TCollectionItem *> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
    bool FDestroying = false;
};
