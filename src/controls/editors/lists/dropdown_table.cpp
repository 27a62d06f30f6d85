#include "controls/editors/lists/dropdown_table.h"

#include "controls/editors/dropdown/list_moves.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/grid/custom_grid.h"
#include "platform/rtl/floatconv.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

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
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->HasTextAt(Column) && Items(i)->TextAt(Column) == Value)
            return i;
    return -1;
}

QString LocaleUpper(const QString &S)
{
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
        c.Text = Text.left(typed.size()) + List.Text(i).mid(typed.size(), kCompletionLimit);
        c.Changed = c.Text != Text;
        return c;
    }
    c.Text = typed.isEmpty() ? Text : typed;
    c.Changed = c.Text != Text;
    return c;
}

std::vector<int> SpreadColumnWidths(const std::vector<int> &Widths, int Available)
{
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
    const int rows = (Planned - Bars - HeaderHeight - 2) / RowHeight;
    return Bars + HeaderHeight + 2 + rows * RowHeight + Extra;
}

int ItemColumnWidth(const TDropDownColumn &Column, int Index, const TDropDownItems &Items, int Count,
                    const TImageList *Images)
{
    TBitmap scratch(1, 1);
    TCanvas &canvas = *scratch.Canvas();
    canvas.SetFont(*Column.Font());
    int widest = 0;
    for (int i = 0; i < Count && i < Items.Count(); ++i) {
        const TDropDownItem *it = Items.Items(i);
        int w = 0;
        if (Column.ColumnType() == ctImage && it->ImageIndex() >= 0 && Images)
            w += Images->Width() + 4;
        const QString text = it->TextAt(Index);
        if (!text.isEmpty())
            w += canvas.TextWidth(text) + 6;
        widest = std::max(widest, w);
    }
    return widest;
}

bool AnyWordwrapColumn(const TDropDownColumns &Columns)
{
    for (int c = 0; c < Columns.Count(); ++c)
        if (Columns.Items(c)->Wordwrap())
            return true;
    return false;
}

int ItemRowHeight(const TDropDownItem &Item, const TDropDownColumns &Columns, const TImageList *Images,
                  TCanvas &Canvas, const std::function<int(int Column)> &ColumnWidth, unsigned TextFlags)
{
    int h = 24;
    for (int c = 0; c < Columns.Count(); ++c) {
        const TDropDownColumn *col = Columns.Items(c);
        if (!col->Wordwrap())
            continue;
        if (col->ColumnType() == ctImage && Item.ImageIndex() >= 0 && Images)
            h = std::max(h, Images->Height() + 6);
        const QString text = Item.TextAt(c);
        if (text.isEmpty())
            continue;
        Canvas.SetFont(*col->Font());
        TRect box(0, 0, ColumnWidth(c), 500);
        Canvas.DrawText(text, box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | TextFlags);
        h = std::max(h, box.Height() + 6);
    }
    return h;
}

int TableTotalWidth(const TCustomGrid &Grid)
{
    int w = 0;
    for (int c = 0; c < Grid.ColCount(); ++c)
        w += Grid.ColWidths(c);
    if (Grid.VisibleRowCount() + Grid.FixedRows() != Grid.RowCount())
        w += kScrollBarWidth;
    return w;
}

void SelectionStyleLineColors(TSelectionColorStyle Style, TColor &Line, TColor &FixedLine)
{
    if (Style == scOffice2007) {
        Line = RGB(0xEB, 0xED, 0xF1);
        FixedLine = RGB(0xA4, 0xBB, 0xD1);
    } else if (Style == scWindowsVista || Style == scWindows7) {
        Line = RGB(0xF0, 0xEC, 0xEC);
        FixedLine = RGB(0xD1, 0xD2, 0xD4);
    }
}
