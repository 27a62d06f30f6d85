/*
 * Keeps integers in a vector and reports changes through one handler, and packs sort keys into the
 * same integers. Single writes, adds and deletes end in Changed, which passes on the cell given at
 * construction. The sort-key list adds no storage of its own: it masks bit 31 in and out around
 * the base accessors, so its writes raise the same event and its reads the same range error.
 */
#include "controls/grid/core/int_list.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include <algorithm>

namespace {
constexpr unsigned DescendingBit = 0x80000000u;
}

int TIntList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError::OutOfBounds(Index);
    return FItems[std::size_t(Index)];
}

void TIntList::SetItems(int Index, int Value)
{
    if (Index < 0 || Index >= Count())
        throw EListError::OutOfBounds(Index);
    FItems[std::size_t(Index)] = Value;
    Changed();
}

void TIntList::Add(int Value)
{
    FItems.push_back(Value);
    Changed();
}

void TIntList::Insert(int Index, int Value)
{
    // Index may equal Count() here, unlike in the other checks: that appends.
    if (Index < 0 || Index > Count())
        throw EListError::OutOfBounds(Index);
    FItems.insert(FItems.begin() + Index, Value);
}

void TIntList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EListError::OutOfBounds(Index);
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TIntList::DeleteValue(int Value)
{
    // Only the first match goes; later duplicates stay. A value not in the list changes nothing
    // and raises no event.
    const int i = IndexOf(Value);
    if (i >= 0)
        Delete(i);
}

bool TIntList::HasValue(int Value) const { return IndexOf(Value) >= 0; }

int TIntList::IndexOf(int Value) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), Value);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TIntList::GrowTo(int Index, int fill)
{
    if (Index >= Count())
        FItems.resize(std::size_t(Index) + 1, fill);
}

void TIntList::Permute(int First, const std::vector<int> &Order)
{
    const int n = int(Order.size());
    if (First < 0 || n < 2 || First >= Count())
        return;
    // Reads past the end give 0, but First + Order[i] must not be negative, which is not checked.
    // All values are copied before any is written, since a written place may still be a source.
    // With {5, 7}, First 0 and Order {2, 0, 1}, the values are 0, 5, 7, last is 2, and the list
    // grows to three entries.
    auto at = [&](int i) { return i < Count() ? FItems[std::size_t(i)] : 0; };
    std::vector<int> values(Order.size());
    int last = -1;
    for (int i = 0; i < n; ++i) {
        values[std::size_t(i)] = at(First + Order[std::size_t(i)]);
        if (values[std::size_t(i)] != 0)
            last = First + i;
    }
    // When all values are 0, last is still -1 and the list does not grow.
    GrowTo(last);
    for (int i = 0; i < n && First + i < Count(); ++i)
        FItems[std::size_t(First + i)] = values[std::size_t(i)];
    Changed();
}

QString TIntList::StrValue() const
{
    QString r;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0)
            r += u',';
        r += QString::number(FItems[i]);
    }
    return r;
}

void TIntList::SetStrValue(const QString &value)
{
    TStringList parts;
    parts.SetCommaText(value);
    FItems.clear();
    for (int i = 0; i < parts.Count(); ++i)
        Add(StrToInt(parts.Get(i)));
}

void TIntList::Changed()
{
    if (OnChange)
        OnChange(this, FCol, FRow);
}

// ---- sort keys --------------------------------------------------------------------------

void TSortIndexList::AddIndex(int ColumnIndex, bool Ascending)
{
    // Column 2 descending is stored as 0x80000002, a negative int, so the entries are handled as
    // unsigned. A negative column loses its sign here and FindIndex would not find it again.
    unsigned v = unsigned(ColumnIndex) & ~DescendingBit;
    if (!Ascending)
        v |= DescendingBit;
    Add(int(v));
}

int TSortIndexList::FindIndex(int ColumnIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if (SortColumns(i) == ColumnIndex)
            return i;
    return -1;
}

void TSortIndexList::ToggleIndex(int ColumnIndex)
{
    const int i = FindIndex(ColumnIndex);
    if (i >= 0)
        SetItems(i, int(unsigned(Items(i)) ^ DescendingBit));
}

int TSortIndexList::SortColumns(int i) const { return int(unsigned(Items(i)) & ~DescendingBit); }

void TSortIndexList::SetSortColumns(int i, int Column)
{
    SetItems(i, int((unsigned(Items(i)) & DescendingBit) | (unsigned(Column) & ~DescendingBit)));
}

bool TSortIndexList::SortDirections(int i) const { return (unsigned(Items(i)) & DescendingBit) == 0; }

void TSortIndexList::SetSortDirections(int i, bool Ascending)
{
    unsigned v = unsigned(Items(i));
    v = Ascending ? (v & ~DescendingBit) : (v | DescendingBit);
    SetItems(i, int(v));
}

QString TSortIndexList::SaveToString() const
{
    QString r;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            r += u';';
        const unsigned v = unsigned(Items(i));
        r += (v & DescendingBit) ? u'd' : u'u';
        // Columns up to 65535 come back unchanged from LoadFromString.
        r += QString::number(v & 0xFFFFu);
    }
    return r;
}

void TSortIndexList::LoadFromString(const QString &s)
{
    // Clearing is silent, then each key raises its own event. "u2;d0" gives column 2 ascending and
    // column 0 descending.
    Clear();
    const QStringList items = s.split(u';');
    for (const QString &item : items) {
        if (item.size() < 2)
            continue;
        // A malformed number part counts as column 0.
        const int column = StrToIntDef(item.mid(1), 0);
        // Any first letter other than "u" means descending.
        AddIndex(column, item[0] == u'u');
    }
}
