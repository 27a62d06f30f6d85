/*
 * Lays out, paints and scrolls a grid of items that each show a caption with a picture, an image
 * or a colour box. A changed item reports through its collection to the container, which has the
 * panel rearrange. ArrangeItems gives each item the same size, stores its rectangle, fits the
 * panel around the grid and has the container update its scroll bar. Painting, hit testing and
 * scrolling all read those stored rectangles, so they depend on an arrangement having run.
 * Selection and hover live in the panel; the container forwards calls to it, relays OnItemSelect
 * and shifts the panel to a negative top to scroll.
 */
#include "controls/editors/lists/item_selector.h"

#include "controls/editors/dropdown/dropdown_draw.h"
#include "controls/html/html_draw.h"
#include "controls/html/html_text.h"
#include "controls/style/loom_draw.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/messages.h"

#include <QLocale>
#include <QToolTip>
#include <algorithm>

namespace {

// Measures (or draws) a mini-HTML caption in R; the size it takes.
TSize HtmlCaption(TCanvas &Canvas, const QString &Caption, const TRect &R, TImageList *Images,
                  TWinControl *Window, bool Draw)
{
    // Measuring and drawing share every argument except MeasureOnly, so a size measured with the
    // same font and rectangle fits what is drawn afterwards.
    THTMLDrawArgs args;
    args.ImageList = Images;
    args.MeasureOnly = !Draw;
    args.WrapWords = false;
    args.Window = Window;
    THTMLDrawResult out;
    HTMLDrawText(Canvas, Caption, R, args, out);
    return TSize(out.MaxLineWidth, out.TotalHeight);
}

// The state colours of one preset, in the order of TItemAppearance's fields.
struct TItemPreset
{
    TColor Hot, HotTo, MirrorHot, MirrorHotTo, Top, Bottom, Border, Edge, Sel, SelTo, MirrorSel, MirrorSelTo;
};

// Returns null for scCustom, which SetColorStyle takes to mean that the present colours stay. The
// presets are function statics, so the pointer remains valid after the call.
const TItemPreset *ItemPreset(TSelectionColorStyle Style)
{
    static const TItemPreset office2007{RgbHex(0xFDFFD7), RgbHex(0xFCD458), RgbHex(0xFCD458), RgbHex(0xFCF1B3),
                                        RgbHex(0xFFFEF4), RgbHex(0xFFF8CA), RgbHex(0xD3D78D), RgbHex(0xDFD9C3),
                                        RgbHex(0xFBFFA6), RgbHex(0xF4B904), RgbHex(0xFBC115), RgbHex(0xF9E368)};
    static const TItemPreset vista{RgbHex(0xF1F8FD), RgbHex(0xD5EFFC), clNone,        clNone,
                                   RgbHex(0xF6FBFD), RgbHex(0xE7F5FD), RgbHex(0x99DEFD), RgbHex(0xCBEDFC),
                                   RgbHex(0xDEEEFA), RgbHex(0xB4E3FA), clNone,        clNone};
    static const TItemPreset win7{RgbHex(0xDCEBFC), RgbHex(0xC1DBFC), clNone,        clNone,
                                  RgbHex(0xEBF4FD), RgbHex(0xDBEAFD), RgbHex(0x7DA2CE), RgbHex(0xAEC5E0),
                                  RgbHex(0xB9D8F9), RgbHex(0xA2CAFB), clNone,        clNone};
    switch (Style) {
    case scOffice2007: return &office2007;
    case scWindowsVista: return &vista;
    case scWindows7: return &win7;
    case scCustom: break;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- items

TCaptionImageItem::TCaptionImageItem() : FImage(std::make_unique<TPicture>()) {}

void TCaptionImageItem::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed(false);
}

void TCaptionImageItem::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed(false);
}

// Caption and image index go through their setters, which notify only on a real change. The
// enabled flag is written straight to its field and sends no notification.
void TCaptionImageItem::AssignCaptionImage(const TCaptionImageItem &Source)
{
    SetCaption(Source.FCaption);
    SetImageIndex(Source.FImageIndex);
    FImage->Assign(*Source.FImage);
    FEnabled = Source.FEnabled;
}

void TSelectorItem::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed(false);
}

void TSelectorItem::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TSelectorItem *>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The colour's change is told between the caption's and the index's.
    SetCaption(src->Caption());
    SetColor(src->FColor);
    SetImageIndex(src->ImageIndex());
    Image()->Assign(*src->Image());
    FEnabled = src->FEnabled;
    FHint = src->FHint;
}

TSelectorItems::TSelectorItems(TPersistent *AOwner) : TCollection(ItemClass<TSelectorItem>(), AOwner) {}

// The handler gets no hint of which item changed. The layout needs none: the common item size is
// the maximum over all items, so one longer caption can move every rectangle.
void TSelectorItems::Update(TCollectionItem *Item)
{
    TCollection::Update(Item);
    if (OnChange)
        OnChange(nullptr);
}

// ---------------------------------------------------------------- appearance

TItemAppearance::TItemAppearance()
{
    FFont.SetName(QStringLiteral("Tahoma"));
    SetColorStyle(scOffice2007);
}

// The style is stored before the preset is looked up, so scCustom is remembered although it
// changes no colour. Setting the style already in force returns early and keeps colours edited
// since then. Text colours and the hot and selected borders belong to no preset and are left
// alone.
void TItemAppearance::SetColorStyle(TSelectionColorStyle Value)
{
    if (FColorStyle == Value)
        return;
    FColorStyle = Value;
    const TItemPreset *p = ItemPreset(Value);
    if (!p)
        return;
    ColorHot = p->Hot;
    ColorHotTo = p->HotTo;
    ColorMirrorHot = p->MirrorHot;
    ColorMirrorHotTo = p->MirrorHotTo;
    BorderColorTop = p->Top;
    BorderColorBottom = p->Bottom;
    BorderColor = p->Border;
    EdgeColor = p->Edge;
    ColorSelected = p->Sel;
    ColorSelectedTo = p->SelTo;
    ColorMirrorSelected = p->MirrorSel;
    ColorMirrorSelectedTo = p->MirrorSelTo;
}

void TItemAppearance::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TItemAppearance *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // These copies survive when both sides have the same style or the source is scCustom, because
    // SetColorStyle below then loads no preset.
    ColorHot = src->ColorHot;
    ColorHotTo = src->ColorHotTo;
    ColorMirrorHot = src->ColorMirrorHot;
    ColorMirrorHotTo = src->ColorMirrorHotTo;
    ColorSelected = src->ColorSelected;
    ColorSelectedTo = src->ColorSelectedTo;
    ColorMirrorSelected = src->ColorMirrorSelected;
    ColorMirrorSelectedTo = src->ColorMirrorSelectedTo;
    BorderColor = src->BorderColor;
    BorderColorTop = src->BorderColorTop;
    BorderColorBottom = src->BorderColorBottom;
    EdgeColor = src->EdgeColor;
    FFont.Assign(src->FFont);
    // A different style of the source brings its preset over the colours
    // just taken.
    SetColorStyle(src->FColorStyle);
    ColorHotText = src->ColorHotText;
    ColorSelectedText = src->ColorSelectedText;
    BorderColorHot = src->BorderColorHot;
    BorderColorSelected = src->BorderColorSelected;
}

// Writes the colours one by one and does not touch the appearance's own colour style. A null
// appearance or tsCustom changes nothing.
void ApplyStyleToItemAppearance(TItemAppearance *Appearance, TLoomStyle Style)
{
    if (!Appearance || Style == tsCustom)
        return;
    TItemAppearance &a = *Appearance;
    // A state border other than clNone makes DrawItem drop the top, bottom and edge colours, so
    // both are cleared to let the values set below take effect. Black text is the default that the
    // highlight-based styles override.
    a.BorderColorHot = clNone;
    a.BorderColorSelected = clNone;
    a.ColorSelectedText = clBlack;
    a.ColorHotText = clBlack;
    auto set = [&a](TColor hot, TColor hotTo, TColor mHot, TColor mHotTo, TColor sel, TColor selTo, TColor mSel,
                    TColor mSelTo, TColor border, TColor top, TColor bottom, TColor edge) {
        a.ColorHot = hot;
        a.ColorHotTo = hotTo;
        a.ColorMirrorHot = mHot;
        a.ColorMirrorHotTo = mHotTo;
        a.ColorSelected = sel;
        a.ColorSelectedTo = selTo;
        a.ColorMirrorSelected = mSel;
        a.ColorMirrorSelectedTo = mSelTo;
        a.BorderColor = border;
        a.BorderColorTop = top;
        a.BorderColorBottom = bottom;
        a.EdgeColor = edge;
    };
    // The top colour picks the drawing path in DrawItem. Where it is clNone, as for
    // tsOffice2003Blue or tsOffice2010Blue, the item gets a plain two-colour fill with a frame,
    // and the mirror colours given here are not used by that path.
    switch (Style) {
    case tsOffice2003Blue:
    case tsOffice2003Silver:
    case tsOffice2003Olive:
    case tsWhidbey:
        set(RgbHex(0xFFFDEB), RgbHex(0xFFECAC), RgbHex(0xFFDA59), RgbHex(0xFFE9A4), RgbHex(0xFFD9AA), RgbHex(0xFFBB6E),
            RgbHex(0xFEAE42), RgbHex(0xFEE17A), RgbHex(0xFEAE42), clNone, clNone, clNone);
        break;
    case tsOffice2007Luna:
    case tsOffice2007Obsidian:
    case tsOffice2007Silver:
        set(RgbHex(0xFFFDEB), RgbHex(0xFFECAC), RgbHex(0xFFDA59), RgbHex(0xFFE9A4), RgbHex(0xFFD9AA), RgbHex(0xFFBB6E),
            RgbHex(0xFEAE42), RgbHex(0xFEE17A), RgbHex(0xFEAE42), RgbHex(0xFFFEF4), RgbHex(0xFFF8CA), RgbHex(0xDFD9C3));
        break;
    case tsOffice2003Classic:
        set(RgbHex(0xB6BDD2), RgbHex(0xB6BDD2), clNone, clNone, RgbHex(0x8592B5), RgbHex(0x8592B5), clNone, clNone,
            RgbHex(0x808080), clNone, clNone, clNone);
        break;
    case tsWindowsXP:
        set(RgbHex(0xC6D3EF), RgbHex(0xC6D3EF), clNone, clNone, clHighlight, clNone, clNone, clNone, clHighlight,
            clNone, clNone, clNone);
        // The selected fill is the system highlight colour here, so the text must follow the
        // matching system colour; a fixed black could become unreadable on a dark highlight.
        a.ColorSelectedText = clHighlightText;
        break;
    case tsWindowsVista:
        set(RgbHex(0xF9FDFF), RgbHex(0xF0FAFF), clNone, clNone, RgbHex(0xF0F9FE), RgbHex(0xD7F0FD), clNone, clNone,
            RgbHex(0x9ADFFE), RgbHex(0xF6FBFD), RgbHex(0xE7F5FD), RgbHex(0xCBEDFC));
        break;
    case tsWindows7:
        set(RgbHex(0xFAFBFD), RgbHex(0xEBF3FD), clNone, clNone, RgbHex(0xDCEBFC), RgbHex(0xC1DBFC), clNone, clNone,
            RgbHex(0x7DA2CE), RgbHex(0xEBF4FD), RgbHex(0xDBEAFD), RgbHex(0xAEC5E0));
        break;
    case tsTerminal:
        set(RgbHex(0xC0C0C0), RgbHex(0xC0C0C0), clNone, clNone, clHighlight, clNone, clNone, clNone, RgbHex(0x808080),
            clNone, clNone, clNone);
        a.ColorSelectedText = clHighlightText;
        break;
    case tsOffice2010Blue:
    case tsOffice2010Silver:
    case tsOffice2010Black:
        set(RgbHex(0xFDF9D9), RgbHex(0xFDE38A), RgbHex(0xFDE38A), RgbHex(0xFDF9D9), RgbHex(0xFFEE7B), RgbHex(0xFFD06C),
            RgbHex(0xFFD06C), RgbHex(0xFFEE7B), RgbHex(0xC28A30), clNone, clNone, clNone);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- panel

TCustomItemSelector::TCustomItemSelector(TComponent *AOwner)
    : TCustomControl(AOwner), FLoomItemSelector(dynamic_cast<TLoomCustomItemSelector *>(AOwner))
{
    // The panel reads its items, layout and appearance from the container through this pointer
    // without further checks, so it cannot exist under another owner. The cast works even though
    // the container is still in its constructor body, because the object already has that type
    // there.
    if (!FLoomItemSelector)
        throw Exception(QStringLiteral("Invalid parent"));
    SetParentColor(true);
}

int TCustomItemSelector::Count() const { return FLoomItemSelector->Items()->Count(); }

TSelectorItem *TCustomItemSelector::Item(int Index) const
{
    // Gives null for an index out of range, -1 included. Callers use this as their bounds check.
    return Index >= 0 && Index < Count() ? FLoomItemSelector->Items()->Items(Index) : nullptr;
}

// A disabled item is refused and the old selection stays. A negative value clears the selection
// without an event. Selecting the current item again still repaints and fires OnItemSelect, so a
// click on the selected item is reported too.
void TCustomItemSelector::SetItemIndex(int Value)
{
    if (TSelectorItem *it = Item(Value); it && !it->Enabled())
        return;
    if (FItemIndex >= 0 && Value != FItemIndex) {
        const int old = FItemIndex;
        FItemIndex = -1;
        InvalidateItem(old);
    }
    FItemIndex = Value;
    if (Value < 0)
        return;
    // Qt paints only in its paint pass: the item is repainted there.
    InvalidateItem(Value);
    if (OnItemSelect)
        OnItemSelect(this);
}

// Unlike SetItemIndex this fires no event and ignores the index that is already hot. A disabled
// item is refused, which leaves the former item hot; callers that want it cleared must pass -1.
void TCustomItemSelector::SetItemHot(int Index)
{
    if (Index == FItemHot)
        return;
    if (TSelectorItem *it = Item(Index); it && !it->Enabled())
        return;
    if (FItemHot >= 0) {
        const int old = FItemHot;
        FItemHot = -1;
        InvalidateItem(old);
    }
    FItemHot = Index;
    if (Index >= 0)
        InvalidateItem(Index);
}

void TCustomItemSelector::SelectFirst()
{
    if (Count() > 0)
        SetItemIndex(0);
}

void TCustomItemSelector::SelectLast()
{
    if (Count() > 0)
        SetItemIndex(Count() - 1);
}

// Without a selection this starts at the first item. At the last item it stays there and does not
// wrap round.
void TCustomItemSelector::SelectNext()
{
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex + 1 < Count())
        SetItemIndex(FItemIndex + 1);
}

void TCustomItemSelector::SelectPrevious()
{
    if (FItemIndex < 0)
        SetItemIndex(0);
    else if (FItemIndex - 1 >= 0)
        SetItemIndex(FItemIndex - 1);
}

void TCustomItemSelector::HotNext()
{
    if (FItemHot < 0)
        SetItemHot(0);
    else if (FItemHot + 1 < Count())
        SetItemHot(FItemHot + 1);
}

void TCustomItemSelector::HotPrevious()
{
    if (FItemHot < 0)
        SetItemHot(0);
    else if (FItemHot - 1 >= 0)
        SetItemHot(FItemHot - 1);
}

// Selects the first item whose visible text begins with S. Only the caption is put in upper case,
// so S must already be upper case: "AB" finds "<b>Abc</b>", while "ab" does not.
bool TCustomItemSelector::LookupItem(const QString &S)
{
    const QLocale locale;
    for (int i = 0; i < Count(); ++i) {
        const QString key = locale.toUpper(HTMLStripTags(Item(i)->Caption()).trimmed());
        if (key.startsWith(S)) {
            SetItemIndex(i);
            return true;
        }
    }
    return false;
}

int TCustomItemSelector::ItemAtPos(int X, int Y) const
{
    for (int i = 0; i < Count(); ++i) {
        const TRect r = Item(i)->ItemRect();
        // Right and bottom are exclusive, so neighbours that share an edge never both match. With
        // items at 0 to 50 and 50 to 100, X = 50 belongs to the second.
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
            return i;
    }
    return -1;
}

TRect TCustomItemSelector::GetItemRect(int Index) const
{
    if (TSelectorItem *it = Item(Index))
        return it->ItemRect();
    // A rectangle that contains no point, for an index without an item.
    return TRect(-1, -1, -1, -1);
}

// ArrangeItems uses only the left and top of this rectangle, so the panel's present size has no
// influence on the new layout.
void TCustomItemSelector::GetItemsRect(TRect &R)
{
    R = ClientRect();
    R.Left += FOffSetX;
    R.Right -= FOffSetX;
    R.Top += FOffSetY;
    R.Bottom -= FOffSetY;
}

void TCustomItemSelector::InvalidateItem(int Index)
{
    // Repaints the whole panel, not just the item; an index without an item is ignored.
    if (Item(Index))
        Invalidate();
}

// The order of precedence is colour box, own picture, then image list. GetItemSize and drawContent
// follow the same order, and the three must stay in step or the space reserved will not match what
// is drawn.
TSize TCustomItemSelector::ContentSize(const TSelectorItem &It) const
{
    const TLoomCustomItemSelector &c = *FLoomItemSelector;
    if (c.SelectorType() == stColor)
        return TSize(c.ColorBoxWidth(), c.ColorBoxHeight());
    if (!It.Image()->Empty())
        return TSize(It.Image()->Width(), It.Image()->Height());
    if (c.Images() && It.ImageIndex() >= 0)
        return TSize(c.Images()->Width(), c.Images()->Height());
    return TSize(0, 0);
}

void TCustomItemSelector::GetItemSize(TSize &Size)
{
    TLoomCustomItemSelector &c = *FLoomItemSelector;
    // The handler's size replaces the computed one entirely and applies to all items.
    if (c.OnItemSize) {
        c.OnItemSize(&c, Size);
        return;
    }
    int a = 0, b = 0;
    if (c.SelectorType() == stColor) {
        a = c.ColorBoxWidth();
        b = c.ColorBoxHeight();
    } else {
        for (int i = 0; i < Count(); ++i) {
            const TSelectorItem *it = Item(i);
            if (!it->Image()->Empty()) {
                a = std::max(a, it->Image()->Width());
                b = std::max(b, it->Image()->Height());
            } else if (it->ImageIndex() >= 0 && c.Images()) {
                a = std::max(a, c.Images()->Width());
                b = std::max(b, c.Images()->Height());
            }
        }
    }
    int w = 0, h = 0;
    // Layout runs outside the paint pass, so captions are measured on a throwaway one-pixel bitmap
    // that carries the item font.
    TBitmap scratch(1, 1);
    TCanvas &canvas = *scratch.Canvas();
    canvas.SetFont(*c.ItemAppearance()->Font());
    for (int i = 0; i < Count(); ++i) {
        const QString caption = Item(i)->Caption();
        if (caption.isEmpty())
            continue;
        // The rectangle only has to be roomy, since words are not wrapped.
        const TSize s = HtmlCaption(canvas, caption, TRect(0, 0, 1000, 500), c.Images(), this, false);
        w = std::max(w, s.cx);
        h = std::max(h, s.cy);
    }
    if (w > 0)
        w += 4;
    switch (c.ItemLayout()) {
    case ilCaptionLeft:
    case ilCaptionRight:
        // The gap counts only when there is both content and a caption. With 16 by 16 images and a
        // widest caption of 40 by 13, w is 44 after the extra 4 pixels, so the width is 2 *
        // FItemOffSetX + 16 + FCaptionGap + 44 and the height is 16 + 2 * FItemOffSetY.
        Size.cx = 2 * FItemOffSetX + (a > 0 ? a : 0) + (a > 0 && w > 0 ? FCaptionGap : 0) + (w > 0 ? w : 0);
        Size.cy = std::max(h, b) + 2 * FItemOffSetY;
        break;
    case ilCaptionTop:
    case ilCaptionBottom:
        Size.cx = std::max(w, a) + 2 * FItemOffSetX;
        // Here content and caption stack, so heights add up and the wider of the two sets the
        // width.
        Size.cy = 2 * FItemOffSetY + (b > 0 ? b : 0) + (b > 0 && h >= 1 ? FCaptionGap : 0) + (h >= 1 ? h : 0);
        break;
    }
}

// Fills the grid row by row. Must run after anything that changes item sizes or their number,
// since nothing else here sets the item rectangles.
void TCustomItemSelector::ArrangeItems()
{
    if (Count() == 0) {
        SetBounds(Left(), Top(), 100, 50);
        FLoomItemSelector->UpdateScrolling();
        return;
    }
    // The item under the mouse may be another one after the move, so the hover is dropped; the
    // next mouse move finds it again.
    FItemHot = -1;
    TSize size;
    GetItemSize(size);
    TRect r;
    GetItemsRect(r);
    const int columns = std::max(1, FLoomItemSelector->Columns());
    int x = r.Left, y = r.Top, column = 0, widest = 0;
    for (int i = 0; i < Count(); ++i) {
        Item(i)->SetItemRect(TRect(x, y, x + size.cx, y + size.cy));
        ++column;
        // Leaves before advancing, so that x and y still describe the last item when the panel is
        // sized below.
        if (i == Count() - 1)
            break;
        if (column < columns) {
            x += size.cx;
        } else {
            widest = std::max(widest, x);
            y += size.cy;
            x = r.Left;
            column = 0;
        }
    }
    // The margin at the left and top is repeated at the right and bottom. Five items of 50 by 20
    // in two columns from (2, 2): the first full row sets widest to 52 and the last item stands at
    // (2, 42), so the panel becomes 52 + 50 + 2 = 104 wide and 42 + 20 + 2 = 64 high.
    SetBounds(Left(), Top(), std::max(widest, x) + size.cx + r.Left, y + size.cy + r.Top);
    FLoomItemSelector->UpdateScrolling();
    Invalidate();
}

void TCustomItemSelector::DrawItem(int Index, TCanvas &Canvas)
{
    TSelectorItem *it = Item(Index);
    if (!it)
        return;
    TLoomCustomItemSelector &c = *FLoomItemSelector;
    const TItemAppearance &ap = *c.ItemAppearance();
    const TRect rect = it->ItemRect();
    // Skips an item whose rectangle lies wholly left of the panel, such as one at -1 on all sides.
    if (rect.Left < 0 && rect.Right < 0)
        return;

    // 1. background
    TColor border = ap.BorderColor, top = ap.BorderColorTop, bottom = ap.BorderColorBottom, edge = ap.EdgeColor;
    TColor c1 = clNone, c2 = clNone, m1 = clNone, m2 = clNone;
    const bool hot = Index == FItemHot, selected = Index == FItemIndex;
    // Takes over the colours of one state. A border set for the state replaces the common one and
    // clears the top colour, which sends the item down the plain path below with a simple frame.
    auto state = [&](TColor a, TColor b, TColor ma, TColor mb, TColor plainBorder) {
        c1 = a;
        c2 = b;
        m1 = ma;
        m2 = mb;
        if (plainBorder != clNone) {
            border = plainBorder;
            top = bottom = edge = clNone;
        }
    };
    if (hot)
        state(ap.ColorHot, ap.ColorHotTo, ap.ColorMirrorHot, ap.ColorMirrorHotTo, ap.BorderColorHot);
    // Runs after the hot state, so an item that is both gets the selected colours. If only
    // BorderColorHot is set, its border remains, because a clNone border does not overwrite
    // anything.
    if (selected)
        state(ap.ColorSelected, ap.ColorSelectedTo, ap.ColorMirrorSelected, ap.ColorMirrorSelectedTo,
              ap.BorderColorSelected);
    if (!hot && !selected) {
        Canvas.Brush()->SetColor(Color());
        Canvas.FillRect(rect);
    } else if (top == clNone) {
        DrawButtonBackground(&Canvas, rect, c1, c2, clNone, 0, gdVertical);
        if (border != clNone) {
            Canvas.Brush()->SetColor(border);
            Canvas.FrameRect(rect);
        }
    } else {
        DrawSelectionGradient(Canvas, c1, c2, m1, m2, top, bottom, border, Color(), edge, rect, 0);
    }

    // 2. owner drawing
    if (c.OnDrawItem) {
        // The handler gets the background already painted and takes over the caption and the
        // content. It runs before the item font is set on the canvas, so it must choose its own.
        c.OnDrawItem(this, &Canvas, rect, Index);
        return;
    }

    // 3.-4.
    const TSize content = ContentSize(*it);
    const int w = content.cx, h = content.cy;
    // Two copies of the padded area are narrowed separately from here on: t holds the caption and
    // p places the content.
    TRect t(rect.Left + FItemOffSetX, rect.Top + FItemOffSetY, rect.Right - FItemOffSetX,
            rect.Bottom - FItemOffSetY);
    TRect p = t;
    Canvas.SetFont(*ap.Font());
    if (hot)
        Canvas.Font()->SetColor(ap.ColorHotText);
    if (selected)
        Canvas.Font()->SetColor(ap.ColorSelectedText);
    // Keeps text output from filling its background over the gradient. drawContent switches to a
    // solid brush for the colour box and has to switch back for a caption drawn after it.
    Canvas.Brush()->SetStyle(bsClear);

    const QString caption = it->Caption();
    auto measure = [&](const TRect &r) { return HtmlCaption(Canvas, caption, r, c.Images(), this, false); };
    auto drawCentred = [&](TRect r) {
        const TSize s = measure(r);
        // A caption 13 high in a rectangle of 20 starts (20 - 13) / 2 = 3 lower. One that is too
        // tall keeps the top, so its beginning stays in place.
        if (s.cy < r.Height())
            r.Top += (r.Height() - s.cy) / 2;
        HtmlCaption(Canvas, caption, r, c.Images(), this, true);
        return s;
    };
    // The content (box, picture or image) with its top-left at (x, y).
    auto drawContent = [&](int x, int y) {
        if (c.SelectorType() == stColor) {
            Canvas.Pen()->SetColor(clBlack);
            Canvas.Brush()->SetStyle(bsSolid);
            Canvas.Brush()->SetColor(it->Color());
            Canvas.Rectangle(x, y, x + w, y + h);
            Canvas.Brush()->SetStyle(bsClear);
        } else if (!it->Image()->Empty()) {
            Canvas.Draw(x, y, *it->Image()->Graphic());
        } else if (c.Images() && it->ImageIndex() >= 0) {
            c.Images()->Draw(Canvas, x, y, it->ImageIndex(), it->Enabled());
        }
    };
    const int centredY = p.Top + (p.Height() - h) / 2;

    switch (c.ItemLayout()) {
    case ilCaptionLeft:
        if (!caption.isEmpty()) {
            // Reserves the content's width at the right, then puts the content directly after the
            // measured caption rather than at the item's right edge.
            t.Right -= w;
            const TSize s = drawCentred(t);
            p.Left = t.Left + s.cx + FCaptionGap;
        }
        drawContent(p.Left, c.SelectorType() == stColor ? p.Top : centredY);
        break;
    case ilCaptionRight:
        drawContent(p.Left, c.SelectorType() == stColor ? p.Top : centredY);
        // Without content the caption starts at the left padding, with no gap before it.
        if (w > 0)
            t.Left = p.Left + w + FCaptionGap;
        if (!caption.isEmpty())
            drawCentred(t);
        break;
    case ilCaptionTop:
        if (!caption.isEmpty()) {
            // Keeps the content's height free below the caption. The caption's measured height
            // then decides where the content begins.
            t.Bottom -= h;
            const TSize s = measure(t);
            HtmlCaption(Canvas, caption, t, c.Images(), this, true);
            p.Top = t.Top + s.cy + FCaptionGap;
        } else {
            p.Top += (p.Height() - h) / 2;
        }
        p.Left += (p.Width() - w) / 2;
        drawContent(p.Left, p.Top);
        break;
    case ilCaptionBottom:
        // With a caption the content stays at the top and the text follows it; alone, it is
        // centred vertically.
        if (caption.isEmpty())
            p.Top += (p.Height() - h) / 2;
        p.Left += (p.Width() - w) / 2;
        drawContent(p.Left, p.Top);
        t.Top = p.Top + h + FCaptionGap;
        if (!caption.isEmpty())
            HtmlCaption(Canvas, caption, t, c.Images(), this, true);
        break;
    }
}

void TCustomItemSelector::Paint()
{
    for (int i = 0; i < Count(); ++i)
        DrawItem(i, *Canvas());
}

void TCustomItemSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    // The null test matters beyond safety of the pointer: passing -1 on to SetItemIndex would
    // clear the selection on a click between items.
    if (TSelectorItem *it = Item(i); it && it->Enabled())
        SetItemIndex(i);
}

void TCustomItemSelector::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const int i = ItemAtPos(X, Y);
    if (i < 0) {
        SetItemHot(-1);
        return;
    }
    if (i == FItemHot)
        return;
    // SetItemHot would refuse a disabled item and leave the previous one lit, so the hover is
    // cleared explicitly.
    if (Item(i)->Enabled())
        SetItemHot(i);
    else
        SetItemHot(-1);
    SetHint(Item(i)->Hint());
    // Takes down a tip still showing the previous item's hint.
    QToolTip::hideText();
}

void TCustomItemSelector::Dispatch(TMessage &Message)
{
    // No mouse move arrives once the pointer is outside, so this is what puts out the last hover.
    // The base class still gets the message.
    if (Message.Msg == CM_MOUSELEAVE)
        SetItemHot(-1);
    TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------- container

TLoomCustomItemSelector::TLoomCustomItemSelector(TComponent *AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TSelectorItems>(nullptr)),
      FItemAppearance(std::make_unique<TItemAppearance>())
{
    FItems->OnChange = [this](TObject *) { UpdateSelectorPanel(); };
    FItemAppearance->OnChange = [](TObject *) {};
    // The bar is made before the panel, so code that can run in between must allow for a missing
    // panel.
    FVertBar = new TScrollBar(this);
    FVertBar->SetKind(sbVertical);
    FVertBar->SetParent(this);
    FVertBar->SetVisible(false);
    // The list takes the keys, never its scroll bar: a focused bar would
    // keep the arrows from the drop-down that hosts the list.
    FVertBar->SetTabStop(false);
    FVertBar->Handle()->setFocusPolicy(Qt::NoFocus);
    // SetScrollPos may set the bar's position, which can come back here. The second call finds
    // position and panel already in place and returns, which ends the loop.
    FVertBar->OnChange = [this](TObject *) { SetScrollPos(FVertBar->Position()); };
    FItemSelectorPanel = new TCustomItemSelector(this);
    FItemSelectorPanel->SetParent(this);
    FItemSelectorPanel->OnItemSelect = [this](TObject *) {
        if (OnItemSelect)
            OnItemSelect(this);
    };
    FItemSelectorPanel->ArrangeItems();
}

TLoomCustomItemSelector::~TLoomCustomItemSelector()
{
    // Stops the teardown from starting a new layout: the flag blocks UpdateSelectorPanel, and the
    // cleared handler keeps the collection from calling into a half-destroyed container.
    FDestroying = true;
    FItems->OnChange = nullptr;
}

void TLoomCustomItemSelector::SetSelectorType(TSelectorType Value)
{
    if (FSelectorType == Value)
        return;
    FSelectorType = Value;
    UpdateSelectorPanel();
}

void TLoomCustomItemSelector::SetColumns(int Value)
{
    // Zero and negative counts are ignored and the former number of columns stays.
    if (Value <= 0 || Value == FColumns)
        return;
    FColumns = Value;
    UpdateSelectorPanel();
}

void TLoomCustomItemSelector::SetColorBoxWidth(int Value)
{
    if (Value == FColorBoxWidth)
        return;
    FColorBoxWidth = Value;
    UpdateSelectorPanel();
}

void TLoomCustomItemSelector::SetColorBoxHeight(int Value)
{
    if (Value == FColorBoxHeight)
        return;
    FColorBoxHeight = Value;
    UpdateSelectorPanel();
}

void TLoomCustomItemSelector::SetImages(TImageList *Value)
{
    if (Value == FImages)
        return;
    FImages = Value;
    UpdateSelectorPanel();
}

int TLoomCustomItemSelector::ItemIndex() const { return FItemSelectorPanel ? FItemSelectorPanel->ItemIndex() : -1; }

void TLoomCustomItemSelector::SetItemIndex(int Value)
{
    if (!FItemSelectorPanel)
        return;
    FItemSelectorPanel->SetItemIndex(Value);
    // Reads the index back from the panel, since a disabled item may have been refused; the item
    // scrolled to is the one really selected. OnItemSelect has already fired by then, before the
    // scrolling.
    ScrollItemInView(FItemSelectorPanel->ItemIndex());
}

int TLoomCustomItemSelector::ItemHot() const { return FItemSelectorPanel ? FItemSelectorPanel->ItemHot() : -1; }

// Builds a container method that forwards to the panel's method of the same name and then scrolls
// to the item it ended on. The second argument names the getter: ItemIndex for selection steps,
// ItemHot for hover steps.
#define LW_PANEL_STEP(name, index)                                                                             \
    void TLoomCustomItemSelector::name()                                                                       \
    {                                                                                                          \
        if (!FItemSelectorPanel)                                                                               \
            return;                                                                                            \
        FItemSelectorPanel->name();                                                                            \
        ScrollItemInView(FItemSelectorPanel->index());                                                         \
    }
LW_PANEL_STEP(SelectFirst, ItemIndex)
LW_PANEL_STEP(SelectLast, ItemIndex)
LW_PANEL_STEP(SelectNext, ItemIndex)
LW_PANEL_STEP(SelectPrevious, ItemIndex)
LW_PANEL_STEP(HotNext, ItemHot)
LW_PANEL_STEP(HotPrevious, ItemHot)
#undef LW_PANEL_STEP

bool TLoomCustomItemSelector::LookupItem(const QString &S)
{
    return FItemSelectorPanel && FItemSelectorPanel->LookupItem(S);
}

void TLoomCustomItemSelector::UpdateSelectorPanel()
{
    if (FItemSelectorPanel && !FDestroying)
        FItemSelectorPanel->ArrangeItems();
}

int TLoomCustomItemSelector::GetVisibleItemCount() const
{
    if (!FItemSelectorPanel || FItems->Count() == 0)
        return 0;
    // All items share one size, so the first stands for the rest.
    const int itemHeight = FItems->Items(0)->ItemRect().Height();
    // An item size handler may give items no height: nothing is visible then.
    if (itemHeight <= 0)
        return 0;
    // The division comes first and drops a partly visible row: a height of 100 with items 30 high
    // and 2 columns gives 3 * 2 = 6. This is the room available, not limited to the number of
    // items.
    return Height() / itemHeight * FColumns;
}

TSize TLoomCustomItemSelector::GetPanelSize() const
{
    if (!FItemSelectorPanel)
        return TSize(100, 50);
    // Without a panel the size is the same 100 by 50 that ArrangeItems gives an empty one.
    return TSize(FItemSelectorPanel->Width(), FItemSelectorPanel->Height());
}

bool TLoomCustomItemSelector::VertScrollBarVisible() const
{
    // Decided from the heights and not from the bar's own state, so the answer is already right
    // while UpdateScrolling is still setting up the bar.
    return FItemSelectorPanel && FItemSelectorPanel->Height() > Height();
}

void TLoomCustomItemSelector::SetScrollPos(int Value)
{
    const int range = FItemSelectorPanel ? std::max(0, FItemSelectorPanel->Height() - Height()) : 0;
    Value = std::clamp(Value, 0, range);
    // The panel's top is compared as well, because the stored position can be right while the
    // panel stands elsewhere.
    if (Value == FScrollPos && FItemSelectorPanel && FItemSelectorPanel->Top() == -Value)
        return;
    FScrollPos = Value;
    if (FItemSelectorPanel)
        FItemSelectorPanel->SetBounds(0, -FScrollPos, FItemSelectorPanel->Width(), FItemSelectorPanel->Height());
    if (FVertBar->Position() != FScrollPos)
        FVertBar->SetPosition(FScrollPos);
}

void TLoomCustomItemSelector::UpdateScrolling()
{
    // Either child can be missing while the constructor is at work.
    if (!FItemSelectorPanel || !FVertBar)
        return;
    const bool visible = VertScrollBarVisible();
    const int barWidth = 17;
    FVertBar->SetBounds(Width() - barWidth, 0, barWidth, Height());
    // The classic scale: positions run from Min to Max - PageSize + 1.
    FVertBar->SetPageSize(0);
    // With a panel 300 high in a container of 100, Max is 299 and the page is 100, so the last
    // position is 299 - 100 + 1 = 200. That equals the 300 - 100 to which SetScrollPos clamps; the
    // two must agree for the bar to reach the end.
    FVertBar->SetParams(std::min(FScrollPos, std::max(0, FItemSelectorPanel->Height() - Height())), 0,
                        std::max(0, FItemSelectorPanel->Height() - 1));
    FVertBar->SetPageSize(std::max(0, std::min(Height(), FItemSelectorPanel->Height())));
    FVertBar->SetLargeChange(std::max(1, Height()));
    FVertBar->SetSmallChange(8);
    FVertBar->SetVisible(visible);
    // Clamps the position to the new range, or returns the panel to the top once everything fits.
    SetScrollPos(visible ? FScrollPos : 0);
}

void TLoomCustomItemSelector::ScrollItemInView(int Index)
{
    if (!FItemSelectorPanel || Index < 0 || Index >= FItems->Count() || !VertScrollBarVisible())
        return;
    TRect r = FItemSelectorPanel->GetItemRect(Index);
    r.Top -= VertScrollBarMargin();
    r.Bottom += VertScrollBarMargin();
    // Panel to container coordinates.
    int top = r.Top - FScrollPos, bottom = r.Bottom - FScrollPos;
    const int clientHeight = Height();
    // Moves no further than needed. At scroll 50 an edge at 30 gives top = -20 and scrolls to 30;
    // at scroll 0 in a height of 100, a bottom edge at 120 scrolls to 20.
    if (top < 0) {
        SetScrollPos(FScrollPos + top);
    } else if (bottom > clientHeight) {
        // An item taller than the container cannot fit, so its top is aligned instead and its
        // lower part is cut off.
        if (bottom - top > clientHeight)
            bottom = top + clientHeight;
        SetScrollPos(FScrollPos + bottom - clientHeight);
    }
}

void TLoomCustomItemSelector::Resize()
{
    TCustomControl::Resize();
    UpdateScrolling();
}

bool TLoomCustomItemSelector::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos)
{
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    if (!VertScrollBarVisible())
        return false;
    // One wheel step of 120 moves 24 pixels, and a positive delta moves towards the top.
    // SetScrollPos clamps at both ends, and the wheel counts as handled there too.
    SetScrollPos(FScrollPos - WheelDelta / 120 * 24);
    return true;
}
