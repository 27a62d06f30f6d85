/*
 * Holds the columns and items of a table drop-down and does its text search, prefix completion and
 * size arithmetic. Items pass each change of text or image up to their collection, which counts it
 * in a version number that holders of copies can compare. A TLookupList is filled from one column
 * by Build and does not follow later item changes, so it must be built again after them.
 * CompleteTyped searches such a list; the two sizing functions depend on their arguments alone.
 */
#include "controls/editors/lists/dropdown_table.h"

#include "platform/rtl/floatconv.h"

#include <QLocale>
#include <cmath>

namespace {
constexpr int kTableCompletionLimit = 255;
}

// A field added to the column must be copied here too, or assigned columns lose it.
void TDropDownColumn::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TDropDownColumn *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    FWidth = s->FWidth;
    FAutoSize = s->FAutoSize;
    FHeader = s->FHeader;
    FAlignment = s->FAlignment;
    FColor = s->FColor;
    FColumnType = s->FColumnType;
    FFont.Assign(s->FFont);
    FEllipsis = s->FEllipsis;
    FWordwrap = s->FWordwrap;
}

void TDropDownItem::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TDropDownItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetImageIndex(s->FImageIndex);
}

void TDropDownItem::SetImageIndex(int Value)
{
    if (Value != FImageIndex)
        Touch();
    FImageIndex = Value;
}

void TDropDownItem::Touch()
{
    // An item in no collection, or in one of another type, has no version to raise.
    if (auto *items = dynamic_cast<TDropDownItems *>(Collection()))
        items->Touch();
}

void TDropDownItem::TItemTexts::Changed()
{
    // Counted even inside BeginUpdate: a reader must not see the old
    // version while the texts are half rewritten.
    FItem->Touch();
    TStringList::Changed();
}

void TDropDownItems::Update(TCollectionItem *Item)
{
    Touch();
    TCollection::Update(Item);
}

void TDropDownItems::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    // Counted before the base class acts, so whatever it calls in turn already reads the new
    // version.
    Touch();
    TCollection::Notify(Item, Action);
}

TDropDownItem *TDropDownItems::AddTexts(const QStringList &Texts, int ImageIndex)
{
    TDropDownItem *it = Add();
    for (const QString &t : Texts)
        it->Text()->Add(t);
    it->SetImageIndex(ImageIndex);
    return it;
}

int TDropDownItems::IndexInColumn(int Column, const QString &Value) const
{
    // HasTextAt keeps an item too short for the column from matching an empty Value, as TextAt
    // returns an empty string for it.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->HasTextAt(Column) && Items(i)->TextAt(Column) == Value)
            return i;
    return -1;
}

QString LocaleUpper(const QString &S)
{
    // Made once, at the first call: a default locale set later does not change it.
    static const QLocale locale;
    return locale.toUpper(S);
}

void TLookupList::Build(const TDropDownItems &Items, int Column)
{
    FTexts.clear();
    FUpper.clear();
    FTexts.reserve(size_t(Items.Count()));
    FUpper.reserve(size_t(Items.Count()));
    for (int i = 0; i < Items.Count(); ++i) {
        // One entry per item, ragged ones included, keeps list positions equal to item indexes.
        FTexts.push_back(Items.Items(i)->TextAt(Column));
        FUpper.push_back(LocaleUpper(FTexts.back()));
    }
}

void TLookupList::Clear()
{
    FTexts.clear();
    FUpper.clear();
}

int TLookupList::FindPrefix(const QString &Prefix, bool CaseSensitive) const
{
    // Every text begins with the empty string, so without this test the first item would match.
    if (Prefix.isEmpty())
        return -1;
    const QString key = CaseSensitive ? Prefix : LocaleUpper(Prefix);
    const std::vector<QString> &list = CaseSensitive ? FTexts : FUpper;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].startsWith(key))
            return int(i);
    return -1;
}

int TLookupList::IndexOf(const QString &Value, bool CaseSensitive) const
{
    const QString key = CaseSensitive ? Value : LocaleUpper(Value);
    const std::vector<QString> &list = CaseSensitive ? FTexts : FUpper;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == key)
            return int(i);
    return -1;
}

TCompletion CompleteTyped(const QString &Text, int Caret, const TLookupList &List, bool MatchCase)
{
    TCompletion c;
    const QString typed = Text.left(Caret);
    c.TypedLength = int(typed.size());
    const int i = List.FindPrefix(typed, MatchCase);
    if (i >= 0) {
        c.Matched = true;
        c.Index = i;
        // The typed part keeps its casing and the text after the caret is dropped: "berx" with the
        // caret at 3 and "Berlin" in the list gives "berlin" when case is ignored.
        c.Text = Text.left(typed.size()) + List.Text(i).mid(typed.size(), kTableCompletionLimit);
        c.Changed = c.Text != Text;
        return c;
    }
    c.Text = typed.isEmpty() ? Text : typed;
    c.Changed = c.Text != Text;
    return c;
}

std::vector<int> SpreadColumnWidths(const std::vector<int> &Widths, int Available)
{
    // Starting at 1 keeps the division below valid for empty or all-zero widths.
    long long total = 1;
    for (int w : Widths)
        total += w;
    const double ratio = double(Available) / double(total);
    std::vector<int> out;
    out.reserve(Widths.size());
    double error = 0.0;
    for (int w : Widths) {
        const double x = ratio * w;
        const double n = std::nearbyint(x);   // the default rounding mode: halves to even
        error += x - n;
        // Widths 10, 10, 10, 10 over 43 give x = 10.49 each: the error is 0.98 after two columns
        // and 1.46 at the third, which gets the extra pixel, so the result is 10, 10, 11, 10.
        if (error > 1.0) {
            out.push_back(int(n) + 1);
            error -= 1.0;
        } else {
            out.push_back(int(n));
        }
    }
    return out;
}

int SnapDropDownHeight(int Planned, int Bars, int HeaderHeight, int RowHeight, int Extra)
{
    // A zero row height would divide by zero: keep the plan.
    if (RowHeight <= 0)
        return Planned;
    // Integer division drops the partial row: 200 planned with bars 20, header 24 and rows of 20
    // leaves 154, so 7 rows and a height of 186 plus Extra.
    const int rows = (Planned - Bars - HeaderHeight - 2) / RowHeight;
    return Bars + HeaderHeight + 2 + rows * RowHeight + Extra;
}
