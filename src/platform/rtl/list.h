#pragma once

#include "platform/rtl/object.h"

#include <functional>
#include <vector>

// A list of untyped pointers. The list never owns what the pointers point to.
// Out-of-range indexes raise EListError "List index out of bounds (<i>)".
class TList : public TObject
{
public:
    // <0, 0, >0 like strcmp.
    using TCompareFunc = std::function<int(void *, void *)>;

    int Count() const { return static_cast<int>(FItems.size()); }
    void *Items(int index) const;
    void SetItems(int index, void *item);
    void *operator[](int index) const { return Items(index); }

    int Add(void *item);
    void Insert(int index, void *item); // index may equal Count()
    void Delete(int index);
    // Removes the first occurrence; returns its former index or -1.
    int Remove(void *item);
    int IndexOf(const void *item) const;
    void Clear() { FItems.clear(); }
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Stable.
    void Sort(const TCompareFunc &compare);
    // Removes every null entry.
    void Pack();
    void *First() const { return Items(0); }
    void *Last() const { return Items(Count() - 1); }

private:
    void CheckIndex(int index) const;
    std::vector<void *> FItems;
};
