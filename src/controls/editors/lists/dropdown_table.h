#pragma once

// What the table drop-downs (the multi-column list and the grid drop-down)
// share: the columns, the items with one text per column, the lookup texts
// of one column and the search over them, the completion of a typed prefix,
// and the rules that spread column widths over the pop-up and snap its
// height to whole rows.

#include "controls/editors/dropdown/dropdown_styles.h"

#include "platform/gfx/graphics.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TCustomGrid;
class TImageList;

enum class TColumnType { ctText, ctImage };
using enum TColumnType;

class TDropDownColumn : public TCollectionItem
{
public:
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    QString Header() const { return FHeader; }
    void SetHeader(const QString &Value) { FHeader = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TColumnType ColumnType() const { return FColumnType; }
    void SetColumnType(TColumnType Value) { FColumnType = Value; }
    TFont *Font() { return &FFont; }
    const TFont *Font() const { return &FFont; }
    void SetFont(const TFont &Value) { FFont.Assign(Value); }
    bool Ellipsis() const { return FEllipsis; }
    void SetEllipsis(bool Value) { FEllipsis = Value; }
    bool Wordwrap() const { return FWordwrap; }
    void SetWordwrap(bool Value) { FWordwrap = Value; }
    void Assign(const TPersistent *Source) override;

private:
    int FWidth = 80;
    bool FAutoSize = false;
    QString FHeader;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    TColor FColor = 0xFFFFFF;
    TColumnType FColumnType = ctText;
    TFont FFont;
    bool FEllipsis = false;
    bool FWordwrap = false;
};

class TDropDownColumns : public TCollection
{
public:
    explicit TDropDownColumns(TPersistent *AOwner = nullptr) : TCollection(ItemClass<TDropDownColumn>(), AOwner) {}
    TDropDownColumn *Add() { return static_cast<TDropDownColumn *>(TCollection::Add()); }
    TDropDownColumn *Insert(int Index) { return static_cast<TDropDownColumn *>(TCollection::Insert(Index)); }
    TDropDownColumn *Items(int Index) const { return static_cast<TDropDownColumn *>(TCollection::Items(Index)); }
    TNotifyEvent OnChange;
};

class TDropDownItem : public TCollectionItem
{
public:
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TStringList *Text() { return &FText; }
    const TStringList *Text() const { return &FText; }
    void SetText(const TStrings &Value) { FText.Assign(&Value); }
    // The text of a column; empty when the item has fewer texts.
    QString TextAt(int Column) const
    {
        return Column >= 0 && Column < FText.Count() ? FText.Get(Column) : QString();
    }
    bool HasTextAt(int Column) const { return Column >= 0 && Column < FText.Count(); }
    // Copies the image index only: the texts stay as they are.
    void Assign(const TPersistent *Source) override;

private:
    // The texts tell the items of every change, however they are reached
    // (Text() hands the list out for writing).
    class TItemTexts : public TStringList
    {
    public:
        explicit TItemTexts(TDropDownItem *AItem) : FItem(AItem) {}

    protected:
        void Changed() override;

    private:
        TDropDownItem *FItem;
    };
    void Touch();

    int FImageIndex = -1;
    TItemTexts FText{this};
};

class TDropDownItems : public TCollection
{
public:
    explicit TDropDownItems(TPersistent *AOwner = nullptr) : TCollection(ItemClass<TDropDownItem>(), AOwner) {}
    TDropDownItem *Add() { return static_cast<TDropDownItem *>(TCollection::Add()); }
    TDropDownItem *Insert(int Index) { return static_cast<TDropDownItem *>(TCollection::Insert(Index)); }
    TDropDownItem *Items(int Index) const { return static_cast<TDropDownItem *>(TCollection::Items(Index)); }
    // A new item with its texts.
    TDropDownItem *AddTexts(const QStringList &Texts, int ImageIndex = -1);
    // The first item whose text at Column equals Value exactly; -1 none.
    int IndexInColumn(int Column, const QString &Value) const;
    // Grows with every change of the items: added, deleted, moved, cleared,
    // assigned, or a text or image of one of them changed. A copy of the
    // items (the grid drop-down's table) is current while it is unchanged.
    std::uint64_t Version() const { return FVersion; }
    void Touch() { ++FVersion; }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override;
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    std::uint64_t FVersion = 0;
};

// The lookup texts of one column, in item order, with their upper-cased
// forms kept beside them so that a search compares without re-casing.
class TLookupList
{
public:
    // Items without a text in the column count as empty: a ragged item must
    // not break the search.
    void Build(const TDropDownItems &Items, int Column);
    void Clear();
    int Count() const { return int(FTexts.size()); }
    const QString &Text(int Index) const { return FTexts[size_t(Index)]; }
    // The first text beginning with Prefix; an empty prefix finds nothing.
    int FindPrefix(const QString &Prefix, bool CaseSensitive) const;
    // The first text equal to Value; -1 none.
    int IndexOf(const QString &Value, bool CaseSensitive) const;

private:
    std::vector<QString> FTexts, FUpper;
};

// Upper-cases by the locale's rules.
QString LocaleUpper(const QString &S);

// A completed tail is never longer than this (here and in the detail
// drop-down's completion from its captions).
inline constexpr int kCompletionLimit = 255;

// The completion of the text typed before the caret from a lookup list.
struct TCompletion
{
    bool Matched = false;
    int Index = -1;
    int TypedLength = 0;
    QString Text;   // the new text (the typed part cut back when nothing matched)
    bool Changed = false;
};
TCompletion CompleteTyped(const QString &Text, int Caret, const TLookupList &List, bool MatchCase);

// Column widths spread over Available pixels in proportion to Widths
// (1 + their sum), rounding halves to even and carrying the error.
std::vector<int> SpreadColumnWidths(const std::vector<int> &Widths, int Available);

// The grid lines a table takes with a selection colour style: the light
// lines of the Office 2007 and Vista / 7 looks; other styles leave them.
void SelectionStyleLineColors(TSelectionColorStyle Style, TColor &Line, TColor &FixedLine);

// The width column `Index` needs for the first `Count` items, shown as
// `Column` says: an item's image (in an image column) and its text, each with
// its margin, the text measured in the column's font.
int ItemColumnWidth(const TDropDownColumn &Column, int Index, const TDropDownItems &Items, int Count,
                    const TImageList *Images);
// Whether any column wraps its words (and its rows must be measured).
bool AnyWordwrapColumn(const TDropDownColumns &Columns);
// The height an item's row needs: 24 pixels at least, or what its image or
// its word-wrapped text in a word-wrapping column takes. ColumnWidth gives the
// width a column's text may use; TextFlags are added to the measurement's
// word-break flags.
int ItemRowHeight(const TDropDownItem &Item, const TDropDownColumns &Columns, const TImageList *Images,
                  TCanvas &Canvas, const std::function<int(int Column)> &ColumnWidth, unsigned TextFlags);
// The width of every column of a table, with a vertical scroll bar's when not
// all of its rows fit.
int TableTotalWidth(const TCustomGrid &Grid);

// The planned pop-up height cut to whole data rows: Bars is the height of
// the visible header and footer bars, Extra what follows the rows. A row
// height of 0 or less leaves the height as planned.
int SnapDropDownHeight(int Planned, int Bars, int HeaderHeight, int RowHeight, int Extra);
