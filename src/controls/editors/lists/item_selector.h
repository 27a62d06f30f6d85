#pragma once

// The item selector: a scrolling list of selectable items laid out in a
// fixed number of columns, each item a caption (mini-HTML) with a picture, an
// image of an image list or a colour box. The detail, colour and image
// drop-downs put one in their pop-up.
//
// Two controls: the container TLoomCustomItemSelector owns the items, the
// appearance and the settings and scrolls; the panel TCustomItemSelector is
// its only child, exactly as large as the laid-out items, and draws them.

#include "controls/editors/dropdown/item_layout.h"
#include "controls/editors/dropdown/dropdown_styles.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/collection.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/wincontrol.h"

#include <functional>
#include <memory>

class TLoomCustomItemSelector;
class TScrollBar;

enum class TSelectorType { stImage, stColor };
using enum TSelectorType;

// What the items of the selector and of the drop-downs that fill one (the
// image picker, the detail drop-down) have alike: a caption, an image of the
// image list or a picture of their own, and whether they can be chosen.
class TCaptionImageItem : public TCollectionItem
{
public:
    TCaptionImageItem();
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TPicture *Image() const { return FImage.get(); }
    // Copies the picture; tells no change.
    void SetImage(const TPicture &Value) { FImage->Assign(Value); }
    bool Enabled() const { return FEnabled; }

protected:
    // Caption, image index, picture and the enabled flag of Source, in that
    // order (the caption and the index tell their changes).
    void AssignCaptionImage(const TCaptionImageItem &Source);

    bool FEnabled = true;

private:
    QString FCaption;
    int FImageIndex = -1;
    std::unique_ptr<TPicture> FImage;
};

class TSelectorItem : public TCaptionImageItem
{
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    void SetEnabled(bool Value) { FEnabled = Value; }
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    // Panel coordinates, written by the layout.
    TRect ItemRect() const { return FRect; }
    void SetItemRect(const TRect &R) { FRect = R; }

    void Assign(const TPersistent *Source) override;

private:
    TColor FColor = clNone;
    TRect FRect;
    QString FHint;
};

class TSelectorItems : public TCollection
{
public:
    explicit TSelectorItems(TPersistent *AOwner);
    TSelectorItem *Add() { return static_cast<TSelectorItem *>(TCollection::Add()); }
    TSelectorItem *Insert(int Index) { return static_cast<TSelectorItem *>(TCollection::Insert(Index)); }
    TSelectorItem *Items(int Index) const { return static_cast<TSelectorItem *>(TCollection::Items(Index)); }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override;
};

// The colours of a hot and of the selected item.
class TItemAppearance : public TPersistent
{
public:
    TItemAppearance();
    TColor ColorHot = clNone, ColorHotTo = clNone, ColorMirrorHot = clNone, ColorMirrorHotTo = clNone;
    TColor ColorSelected = clNone, ColorSelectedTo = clNone, ColorMirrorSelected = clNone,
           ColorMirrorSelectedTo = clNone;
    TColor BorderColor = clNone, BorderColorTop = clNone, BorderColorBottom = clNone, EdgeColor = clNone;
    TColor BorderColorHot = clNone, BorderColorSelected = clNone;
    TColor ColorHotText = 0, ColorSelectedText = 0;
    TFont *Font() { return &FFont; }
    const TFont *Font() const { return &FFont; }
    void SetFont(const TFont &Value) { FFont.Assign(Value); }

    TSelectionColorStyle ColorStyle() const { return FColorStyle; }
    // A named style overwrites the twelve state colours with its preset;
    // scCustom and the current style change nothing.
    void SetColorStyle(TSelectionColorStyle Value);
    void Assign(const TPersistent *Source) override;
    TNotifyEvent OnChange;

private:
    TFont FFont;
    TSelectionColorStyle FColorStyle = scCustom;
};

// Gives an item appearance the hot and selected colours of a component
// style; nothing for no appearance or tsCustom.
void ApplyStyleToItemAppearance(TItemAppearance *Appearance, TLoomStyle Style);

// The inner panel: lays the items out and draws them; every setting is read
// from its container.
class TCustomItemSelector : public TCustomControl
{
public:
    // Raises Exception("Invalid parent") unless AOwner is a container.
    explicit TCustomItemSelector(TComponent *AOwner);

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int ItemHot() const { return FItemHot; }
    void SetItemHot(int Index);
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    // The first item whose caption (tags stripped, trimmed, upper-cased)
    // begins with S is selected.
    bool LookupItem(const QString &S);
    int ItemAtPos(int X, int Y) const;
    TRect GetItemRect(int Index) const;
    TLoomCustomItemSelector *LoomItemSelector() const { return FLoomItemSelector; }

    virtual void DrawItem(int Index, TCanvas &Canvas);
    virtual void GetItemsRect(TRect &R);
    virtual void GetItemSize(TSize &Size);
    virtual void InvalidateItem(int Index);
    virtual void ArrangeItems();

    TNotifyEvent OnItemSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;

private:
    int Count() const;
    TSelectorItem *Item(int Index) const;
    TSize ContentSize(const TSelectorItem &Item) const;

    TLoomCustomItemSelector *FLoomItemSelector;
    int FItemIndex = -1, FItemHot = -1;
    int FOffSetX = 2, FOffSetY = 2;
    int FItemOffSetX = 4, FItemOffSetY = 4;
    int FCaptionGap = 4;
};

class TLoomCustomItemSelector : public TCustomControl
{
public:
    using TDrawItemEvent = std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &R, int Index)>;
    using TItemSizeEvent = std::function<void(TObject *Sender, TSize &ASize)>;

    explicit TLoomCustomItemSelector(TComponent *AOwner);
    ~TLoomCustomItemSelector() override;

    TSelectorItems *Items() const { return FItems.get(); }
    void SetItems(const TSelectorItems &Value) { FItems->Assign(&Value); }
    TItemAppearance *ItemAppearance() const { return FItemAppearance.get(); }
    void SetItemAppearance(const TItemAppearance &Value) { FItemAppearance->Assign(&Value); }
    TSelectorType SelectorType() const { return FSelectorType; }
    void SetSelectorType(TSelectorType Value);
    TItemLayout ItemLayout() const { return FItemLayout; }
    void SetItemLayout(TItemLayout Value) { FItemLayout = Value; }
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    int ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int Value);
    int ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int Value);
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    TCustomItemSelector *Panel() const { return FItemSelectorPanel; }

    int ItemIndex() const;
    void SetItemIndex(int Value);
    int ItemHot() const;
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    bool LookupItem(const QString &S);
    void UpdateSelectorPanel();
    int GetVisibleItemCount() const;
    TSize GetPanelSize() const;
    void ScrollItemInView(int Index);

    // The vertical scroll position of the panel (0 at the top).
    int ScrollPos() const { return FScrollPos; }
    void SetScrollPos(int Value);
    bool VertScrollBarVisible() const;
    int VertScrollBarMargin() const { return 0; }

    TNotifyEvent OnItemSelect;
    TDrawItemEvent OnDrawItem;
    TItemSizeEvent OnItemSize;

protected:
    void Resize() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos) override;

private:
    friend class TCustomItemSelector;
    // Keeps the scroll bar's range and the panel's place in step.
    void UpdateScrolling();

    std::unique_ptr<TSelectorItems> FItems;
    std::unique_ptr<TItemAppearance> FItemAppearance;
    TSelectorType FSelectorType = stImage;
    TItemLayout FItemLayout = ilCaptionRight;
    int FColumns = 1;
    int FColorBoxWidth = 14, FColorBoxHeight = 14;
    TImageListLink FImages; // not owned: nil once the list is freed
    TCustomItemSelector *FItemSelectorPanel = nullptr;
    TScrollBar *FVertBar = nullptr;
    int FScrollPos = 0;
    bool FDestroying = false;
};
