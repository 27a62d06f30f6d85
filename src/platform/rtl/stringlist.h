#pragma once

#include "platform/rtl/codepage.h"
#include "platform/rtl/persistent.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

class TStream;

// An ordered list of strings, each with an optional object. The storage is
// left to the derived class; the text forms (Text, CommaText, DelimitedText),
// name=value access, searching and file I/O are shared.
//
// Out-of-range indexes raise EListError "List index out of bounds (<i>)".
// Strings compare case-insensitively unless CaseSensitive is set; the same rule
// serves IndexOf, IndexOfName, Values and the order of a sorted list.
class TStrings : public TPersistent
{
public:
    ~TStrings() override;

    // --- storage, supplied by the derived class
    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString &s);
    virtual TObject *GetObject(int index) const;
    virtual void PutObject(int index, TObject *object);
    virtual void Insert(int index, const QString &s) = 0;
    virtual void InsertObject(int index, const QString &s, TObject *object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // --- shared behaviour
    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, TObject *object);
    void AddStrings(const TStrings &strings);
    void AddStrings(const QStringList &strings);
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    virtual int IndexOf(const QString &s) const;
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const TObject *object) const;
    bool Equals(const TStrings &other) const;

    // Reading list[i]; writing goes through Put (or SetStrings).
    QString operator[](int index) const { return Get(index); }
    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString &s) { Put(index, s); }
    TObject *Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject *object) { PutObject(index, object); }
    QStringList ToStringList() const;

    // Lines joined with CR LF, each line followed by one. Setting splits at CR,
    // LF or CR LF; a final line break does not make an extra empty line.
    QString Text() const;
    virtual void SetText(const QString &text);

    // Items separated by Delimiter; an item holding a blank, a control
    // character, the delimiter or the quote character is quoted, with inner
    // quote characters doubled. Reading accepts the delimiter or blanks between
    // items and quoted items with doubled quotes.
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);
    // DelimitedText with "," and '"', whatever Delimiter and QuoteChar are.
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }

    // "Name=Value" lines. Names(i) is empty for a line without "=".
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    // An empty value removes the line, as the classic list does.
    void SetValue(const QString &name, const QString &value);

    bool CaseSensitive() const { return FCaseSensitive; }
    virtual void SetCaseSensitive(bool value) { FCaseSensitive = value; }

    // Nested; change notices are held back until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void Assign(const TPersistent *source) override;

    // UTF-8 by default; a byte-order mark in the file wins. A missing or
    // unreadable file raises EFileError naming it. Saving writes a temporary
    // file beside the target and renames it over the target.
    void LoadFromFile(const QString &fileName, TTextEncoding encoding = TTextEncoding::Utf8);
    void SaveToFile(const QString &fileName, TTextEncoding encoding = TTextEncoding::Utf8) const;
    void LoadFromStream(TStream &stream, TTextEncoding encoding = TTextEncoding::Utf8);
    void SaveToStream(TStream &stream, TTextEncoding encoding = TTextEncoding::Utf8) const;

protected:
    // -1, 0 or 1 under the list's case rule.
    virtual int CompareStrings(const QString &a, const QString &b) const;
    virtual void SetUpdateState(bool updating);
    void CheckIndex(int index, int count) const;

private:
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    bool FCaseSensitive = false;
    int FUpdateCount = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// The list of strings kept in memory, optionally sorted.
//
// With Sorted set, Add and AddObject insert at the sorted place, Insert and Put
// raise EListError ("Operation not allowed on sorted list"), and Duplicates
// decides about a string already present: dupIgnore keeps the old one and
// returns its index, dupAccept adds it next to it, dupError raises EListError
// ("String list does not allow duplicates"). Sorting is stable.
//
// OnChanging runs before and OnChange after every change; inside
// BeginUpdate/EndUpdate they run once, at the outermost BeginUpdate and
// EndUpdate. With OwnsObjects the list deletes the objects of lines it deletes
// and its remaining objects when it is destroyed or cleared.
class TStringList : public TStrings
{
public:
    using TNotifyEvent = std::function<void(TStringList &)>;
    // <0, 0, >0 comparing the strings at two indexes.
    using TCompareFunc = std::function<int(TStringList &, int, int)>;

    TStringList() = default;
    explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    TStringList(const TStringList &) = delete;
    TStringList &operator=(const TStringList &) = delete;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FItems.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString &s) override;
    TObject *GetObject(int index) const override;
    void PutObject(int index, TObject *object) override;
    void Insert(int index, const QString &s) override;
    void InsertObject(int index, const QString &s, TObject *object) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const QString &s) override;
    int AddObject(const QString &s, TObject *object) override;
    void Exchange(int index1, int index2) override;
    // Raises on a sorted list (before anything changes).
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const QString &s) const override;

    // Binary search of a sorted list: true when found; `index` is the first
    // match or the place where `s` would be inserted.
    bool Find(const QString &s, int &index) const;
    virtual void Sort();
    virtual void CustomSort(const TCompareFunc &compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    void SetCaseSensitive(bool value) override;
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }
    // Room for this many lines without further allocation.
    void SetCapacity(int value) { FItems.reserve(std::size_t(std::max(value, 0))); }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(bool updating) override;

private:
    struct Item
    {
        QString string;
        TObject *object = nullptr;
    };
    void InsertItem(int index, const QString &s, TObject *object);
    [[noreturn]] static void SortedListError();

    std::vector<Item> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    bool FOwnsObjects = false;
};
