/*
 * Holds lists of strings with an object pointer beside each, and turns them into text, delimited
 * text and name=value pairs and back. The base class builds its operations on a few basic ones
 * such as Get, Insert, Delete and Clear; TStringList overrides many of them to work on its vector
 * directly. Bulk changes are bracketed by BeginUpdate and EndUpdate, whose counter lets nested
 * calls yield one pair of notices. A sorted TStringList looks strings up by binary search, so its
 * order must match CompareStrings, and Put and Insert are refused there.
 */
#include "platform/rtl/stringlist.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <numeric>

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

QString Quoted(const QString &s, QChar quote)
{
    QString out;
    out.reserve(s.size() + 2);
    out += quote;
    for (QChar c : s) {
        // A quote inside the string is doubled, so a"b becomes "a""b" when the quote is the double
        // quote.
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

} // namespace

// ======================= TStrings

TStrings::~TStrings() = default;

void TStrings::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw EListError::OutOfBounds(index);
}

void TStrings::Put(int index, const QString &s)
{
    // Fetched before Delete so that the object stays with its position; this also checks the index
    // before the update begins.
    TObject *object = GetObject(index);
    BeginUpdate();
    try {
        Delete(index);
        InsertObject(index, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TObject *TStrings::GetObject(int index) const
{
    CheckIndex(index, Count());
    return nullptr;
}

void TStrings::PutObject(int index, TObject *)
{
    CheckIndex(index, Count());
}

void TStrings::InsertObject(int index, const QString &s, TObject *object)
{
    Insert(index, s);
    PutObject(index, object);
}

int TStrings::Add(const QString &s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString &s, TObject *object)
{
    const int index = Add(s);
    // Uses the index Add returned, since a derived list may choose a place other than the end.
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(const TStrings &strings)
{
    BeginUpdate();
    try {
        for (int i = 0; i < strings.Count(); ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const QStringList &strings)
{
    BeginUpdate();
    try {
        for (const QString &s : strings)
            Add(s);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    BeginUpdate();
    try {
        const QString s1 = Get(index1);
        TObject *o1 = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s1);
        PutObject(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    BeginUpdate();
    try {
        const QString s = Get(curIndex);
        TObject *o = GetObject(curIndex);
        // Detach the object first, so that a list owning its objects does not
        // delete the one that is only moving.
        PutObject(curIndex, nullptr);
        Delete(curIndex);
        // The target is an index into the list after the removal, so in a, b, c, d Move(3, 1)
        // gives a, d, b, c.
        InsertObject(newIndex, s, o);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::CompareStrings(const QString &a, const QString &b) const
{
    const int c = a.compare(b, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int TStrings::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(Get(i), s) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Get(i);
        // Only the first equals sign splits, so a=b=c has the name a. A string without one never
        // matches, even if it equals the name.
        const qsizetype eq = s.indexOf(u'=');
        if (eq >= 0 && CompareStrings(s.left(eq), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject *object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (GetObject(i) == object)
            return i;
    }
    return -1;
}

bool TStrings::Equals(const TStrings &other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        // An exact comparison: the case setting of either list plays no part, nor do the objects.
        if (Get(i) != other.Get(i))
            return false;
    }
    return true;
}

QStringList TStrings::ToStringList() const
{
    QStringList list;
    list.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        list.append(Get(i));
    return list;
}

QString TStrings::Text() const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        // The last string gets a line end too, which SetText does not take for an extra empty
        // string.
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TStrings::SetText(const QString &text)
{
    BeginUpdate();
    try {
        Clear();
        const qsizetype n = text.size();
        qsizetype start = 0;
        while (start < n) {
            qsizetype p = start;
            while (p < n && text.at(p) != u'\r' && text.at(p) != u'\n')
                ++p;
            Add(text.mid(start, p - start));
            // CR LF, a lone CR and a lone LF each end one line: a CR LF CR LF b gives a, an empty
            // string and b.
            if (p < n && text.at(p) == u'\r')
                ++p;
            if (p < n && text.at(p) == u'\n')
                ++p;
            start = p;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStrings::DelimitedText() const
{
    const int count = Count();
    // A lone empty string is written as two quote characters, because an empty result would read
    // back as no items at all.
    if (count == 1 && Get(0).isEmpty())
        return QString(2, FQuoteChar);
    QString text;
    for (int i = 0; i < count; ++i) {
        const QString s = Get(i);
        // Quotes are put only around strings that SetDelimitedText could otherwise split or
        // unquote: with a comma and double quotes, the items x y and z give "x y",z.
        const bool quote = std::any_of(s.begin(), s.end(), [this](QChar c) {
            return IsBlank(c) || c == FQuoteChar || c == FDelimiter;
        });
        if (i > 0)
            text += FDelimiter;
        text += quote ? Quoted(s, FQuoteChar) : s;
    }
    return text;
}

void TStrings::SetDelimitedText(const QString &text)
{
    BeginUpdate();
    try {
        Clear();
        const qsizetype n = text.size();
        qsizetype p = 0;
        while (p < n && IsBlank(text.at(p)))
            ++p;
        while (p < n) {
            QString item;
            if (text.at(p) == FQuoteChar) {
                ++p;
                while (p < n) {
                    if (text.at(p) == FQuoteChar) {
                        // A doubled quote stands for one quote in the item; a single one closes
                        // it. Without a closing quote the item runs to the end of the text.
                        if (p + 1 < n && text.at(p + 1) == FQuoteChar) {
                            item += FQuoteChar;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += text.at(p++);
                }
            } else {
                const qsizetype start = p;
                // Blanks end an unquoted item just as the delimiter does, so a b,c gives three
                // items when the delimiter is a comma.
                while (p < n && !IsBlank(text.at(p)) && text.at(p) != FDelimiter)
                    ++p;
                item = text.mid(start, p - start);
            }
            Add(item);
            while (p < n && IsBlank(text.at(p)))
                ++p;
            if (p < n && text.at(p) == FDelimiter) {
                // A delimiter at the very end stands for one more, empty item.
                if (p + 1 == n)
                    Add(QString());
                ++p;
                while (p < n && IsBlank(text.at(p)))
                    ++p;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStrings::CommaText() const
{
    auto *self = const_cast<TStrings *>(this);
    const QChar delimiter = FDelimiter;
    const QChar quote = FQuoteChar;
    // DelimitedText reads these two members, so they hold the comma and the double quote for this
    // one call and then get their own values back.
    self->FDelimiter = u',';
    self->FQuoteChar = u'"';
    const QString text = DelimitedText();
    self->FDelimiter = delimiter;
    self->FQuoteChar = quote;
    return text;
}

void TStrings::SetCommaText(const QString &text)
{
    const QChar delimiter = FDelimiter;
    const QChar quote = FQuoteChar;
    FDelimiter = u',';
    FQuoteChar = u'"';
    try {
        SetDelimitedText(text);
    } catch (...) {
        FDelimiter = delimiter;
        FQuoteChar = quote;
        throw;
    }
    FDelimiter = delimiter;
    FQuoteChar = quote;
}

QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype eq = s.indexOf(u'=');
    return eq >= 0 ? s.left(eq) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const qsizetype eq = s.indexOf(u'=');
    return eq >= 0 ? s.mid(eq + 1) : QString();
}

QString TStrings::Values(const QString &name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValue(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    // An empty value removes the first string with that name, or does nothing when there is none,
    // so no name is stored with an empty value here.
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
    } else if (index >= 0) {
        Put(index, name + u'=' + value);
    } else {
        Add(name + u'=' + value);
    }
}

void TStrings::BeginUpdate()
{
    // Only the outermost pair reports: Begin, Begin, End, End takes the count through 1, 2, 1, 0
    // and calls SetUpdateState at the first 1 and at 0.
    if (FUpdateCount++ == 0)
        SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    if (FUpdateCount <= 0)
        return; // unbalanced EndUpdate: ignore rather than go negative
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(const TPersistent *source)
{
    const auto *strings = dynamic_cast<const TStrings *>(source);
    if (strings == nullptr) {
        // A null source or one that is no string list ends up here, and the base class lets the
        // source try or raises the error.
        TPersistent::Assign(source);
        return;
    }
    if (strings == this)
        return;
    BeginUpdate();
    try {
        Clear();
        FDelimiter = strings->FDelimiter;
        FQuoteChar = strings->FQuoteChar;
        // Strings pass through AddObject, so a sorted destination puts them in its own order; the
        // object pointers are copied, not the objects.
        AddStrings(*strings);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::LoadFromFile(const QString &fileName, TTextEncoding encoding)
{
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    LoadFromStream(stream, encoding);
}

void TStrings::SaveToFile(const QString &fileName, TTextEncoding encoding) const
{
    TMemoryStream stream;
    SaveToStream(stream, encoding);
    stream.SaveToFile(fileName);
}

void TStrings::LoadFromStream(TStream &stream, TTextEncoding encoding)
{
    // Reads from the stream's current position, and decoding finishes before SetText clears the
    // list.
    SetText(DecodeText(stream.ReadRest(), encoding));
}

void TStrings::SaveToStream(TStream &stream, TTextEncoding encoding) const
{
    stream.WriteBuffer(EncodeText(Text(), encoding));
}

// ======================= TStringList

TStringList::~TStringList()
{
    // No change notices from a list that is going away.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects) {
        for (Item &item : FItems)
            delete item.object;
    }
}

void TStringList::SortedListError()
{
    throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

void TStringList::Changed()
{
    // Silent between BeginUpdate and EndUpdate; the outermost EndUpdate calls back here with the
    // count at 0.
    if (UpdateCount() == 0 && OnChange)
        OnChange(*this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(*this);
}

void TStringList::SetUpdateState(bool updating)
{
    // Called with the count already raised to 1 or lowered to 0.
    if (updating) {
        // Changing() would stay silent here, because the count is already 1, so the handler is
        // called directly.
        if (OnChanging)
            OnChanging(*this);
    } else {
        Changed();
    }
}

QString TStringList::Get(int index) const
{
    CheckIndex(index, Count());
    return FItems[index].string;
}

void TStringList::Put(int index, const QString &s)
{
    if (FSorted)
        SortedListError();
    CheckIndex(index, Count());
    Changing();
    FItems[index].string = s;
    Changed();
}

TObject *TStringList::GetObject(int index) const
{
    CheckIndex(index, Count());
    return FItems[index].object;
}

void TStringList::PutObject(int index, TObject *object)
{
    CheckIndex(index, Count());
    Changing();
    FItems[index].object = object;
    Changed();
}

void TStringList::InsertItem(int index, const QString &s, TObject *object)
{
    // Does no checks of its own: InsertObject and AddObject settle the index first, which is how a
    // sorted list can still grow.
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const QString &s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString &s, TObject *object)
{
    if (FSorted)
        SortedListError();
    if (index < 0 || index > Count())
        throw EListError::OutOfBounds(index);
    InsertItem(index, s, object);
}

int TStringList::Add(const QString &s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString &s, TObject *object)
{
    int index;
    // Find also sets the index when it finds nothing, so a new string in a sorted list goes in at
    // the place that keeps the order.
    if (!FSorted) {
        index = Count();
    } else if (Find(s, index)) {
        switch (FDuplicates) {
        case TDuplicates::dupIgnore:
            // The list stays as it was, stored object included, and the caller gets the index of
            // the first equal string.
            return index;
        case TDuplicates::dupError:
            throw EListError(QStringLiteral("String list does not allow duplicates"));
        case TDuplicates::dupAccept:
            // After the equal ones, so that equal strings keep the order of adding.
            while (index < Count() && CompareStrings(FItems[index].string, s) == 0)
                ++index;
            break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Delete(int index)
{
    CheckIndex(index, Count());
    Changing();
    TObject *object = FItems[index].object;
    FItems.erase(FItems.begin() + index);
    // Deleted after the item is gone from the vector, so the object's destructor no longer meets
    // this item in the list.
    if (FOwnsObjects)
        delete object;
    Changed();
}

void TStringList::Clear()
{
    if (FItems.empty())
        return;
    Changing();
    std::vector<Item> old;
    old.swap(FItems);
    if (FOwnsObjects) {
        for (Item &item : old)
            delete item.object;
    }
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    Changing();
    std::swap(FItems[index1], FItems[index2]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    if (FSorted)
        SortedListError();
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    Changing();
    // String and object move as one Item, so the object needs no detaching from its owner as in
    // the base class.
    Item item = std::move(FItems[curIndex]);
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, std::move(item));
    Changed();
}

int TStringList::IndexOf(const QString &s) const
{
    if (!FSorted)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(const QString &s, int &index) const
{
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // Narrows to the first string not less than s; the items must be in CompareStrings order.
        // In a, c, c, e a search for c goes from 0..4 to 0..2, 0..1 and 1..1, giving index 1; a
        // search for d gives 3 and false.
        if (CompareStrings(FItems[mid].string, s) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(FItems[lo].string, s) == 0;
}

void TStringList::Sort()
{
    CustomSort([](TStringList &list, int a, int b) {
        return list.CompareStrings(list.FItems[a].string, list.FItems[b].string);
    });
}

void TStringList::CustomSort(const TCompareFunc &compare)
{
    if (Count() < 2)
        return;
    Changing();
    // The comparison sees the list as it was before sorting: a permutation is
    // sorted and applied afterwards, so a comparer reading list[i] stays valid.
    std::vector<int> order(FItems.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FItems.size());
    // Each entry is the old index of the item for that place: sorting c, a, b gives 1, 2, 0. Items
    // are moved only after the sort is done, so a comparer that throws leaves them in place.
    for (int i : order)
        sorted.push_back(std::move(FItems[i]));
    FItems.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (FSorted == value)
        return;
    // The items must be in order before the flag sends lookups to Find; clearing the flag keeps
    // the present order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == CaseSensitive())
        return;
    TStrings::SetCaseSensitive(value);
    // The new setting changes what CompareStrings returns, and Find needs the items in that order.
    if (FSorted)
        Sort();
}
