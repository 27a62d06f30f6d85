/*
 * Keeps untyped pointers in one vector, where an item's index is its offset and later items shift
 * on insertion and removal. An index is checked before the vector is changed with it. Searching
 * and packing compare the pointer values and never look at what they point to.
 */
#include "platform/rtl/list.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
}

void *TList::Items(int index) const
{
    CheckIndex(index);
    return FItems[index];
}

void TList::SetItems(int index, void *item)
{
    CheckIndex(index);
    FItems[index] = item;
}

int TList::Add(void *item)
{
    FItems.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void *item)
{
    // Count() itself is allowed and appends, so CheckIndex, which rejects it, does not fit here.
    if (index < 0 || index > Count())
        throw EListError::OutOfBounds(index);
    FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

int TList::Remove(void *item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    return index;
}

int TList::IndexOf(const void *item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[index1], FItems[index2]);
}

void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void *item = FItems[curIndex];
    FItems.erase(FItems.begin() + curIndex);
    // The new index counts positions after the removal: with a, b, c, d, Move(0, 2) erases a and
    // inserts it at 2, giving b, c, a, d.
    FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Sort(const TCompareFunc &compare)
{
    std::stable_sort(FItems.begin(), FItems.end(), [&](void *a, void *b) { return compare(a, b) < 0; });
}

void TList::Pack()
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
}
