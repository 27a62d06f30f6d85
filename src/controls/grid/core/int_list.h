#pragma once

// Small containers of the table control: a list of integers that tells the
// cell it belongs to when it changes, the sort-key list with its one-line
// text form, and a string list read and written line by line.

#include "platform/rtl/stringlist.h"

#include <QString>
#include <functional>
#include <vector>

// Called after Add, Delete or an indexed write, with the cell the list belongs to.
using TImageChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;

class TIntList : public TObject
{
public:
    TIntList(int Col, int Row) : FCol(Col), FRow(Row) {}

    int Count() const { return int(FItems.size()); }
    // Raises EListError for a bad index.
    int Items(int Index) const;
    void SetItems(int Index, int Value);
    int operator[](int Index) const { return Items(Index); }

    void Add(int Value);
    // No change event.
    void Insert(int Index, int Value);
    void Delete(int Index);
    void DeleteValue(int Value);
    bool HasValue(int Value) const;
    int IndexOf(int Value) const;
    // No change event.
    void Clear() { FItems.clear(); }
    // Pads the list with `fill` so that Index exists (no change event).
    void GrowTo(int Index, int fill = 0);
    // Reorders the entries First .. First + Order.size() - 1 as a row sort
    // moves their rows: entry First + i takes the value of entry
    // First + Order[i]; entries past the end count as 0 (the list grows only
    // when such a place receives a value that is not 0). One change event.
    void Permute(int First, const std::vector<int> &Order);

    // "1,2,3"; writing parses comma text (blanks also separate) with the
    // strict integer conversion, one Add per entry; a bad entry raises and
    // leaves the ones before it.
    QString StrValue() const;
    void SetStrValue(const QString &value);

    int Col() const { return FCol; }
    int Row() const { return FRow; }

    TImageChangeEvent OnChange;

protected:
    void Changed();
    std::vector<int> FItems;

private:
    int FCol;
    int FRow;
};

// Entries are sort keys: bits 0..30 the column, bit 31 set = descending.
class TSortIndexList : public TIntList
{
public:
    using TIntList::TIntList;

    void AddIndex(int ColumnIndex, bool Ascending);
    int FindIndex(int ColumnIndex) const;
    void ToggleIndex(int ColumnIndex);
    int SortColumns(int i) const;
    void SetSortColumns(int i, int Column);
    bool SortDirections(int i) const;
    void SetSortDirections(int i, bool Ascending);
    // "u2;d0": u/d and the low 16 bits of each entry, joined by ";".
    QString SaveToString() const;
    void LoadFromString(const QString &s);
};

// A string list with a read cursor and a pending (not yet ended) line.
class TFileStringList : public TStringList
{
public:
    void Reset()
    {
        fp = 0;
        cache.clear();
    }
    bool Eof() const { return fp >= Count(); }
    // Raises EListError past the end.
    void ReadLn(QString &s) { s = Get(fp++); }
    void Write(const QString &s) { cache += s; }
    void WriteLn(const QString &s)
    {
        Add(cache + s);
        cache.clear();
    }

private:
    int fp = 0;
    QString cache;
};
