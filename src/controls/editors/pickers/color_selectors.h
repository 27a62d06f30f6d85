#pragma once

// The three colour panels of the colour picker's pop-up: a palette of theme
// colours in column strips (TCustomColorSelector), a honeycomb of 127
// hexagonal cells (TLoomColorCubePanel) and a spectrum picture any pixel of
// which can be taken (TLoomColorSpectrumPanel).

#include "controls/editors/dropdown/dropdown_styles.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/collection.h"
#include "platform/ui/wincontrol.h"

#include <QImage>

#include <array>
#include <memory>

class TImage;

// A panel that can ask its pop-up to close.
class TLoomCustomColorSelectorPanel : public TCustomControl
{
public:
    explicit TLoomCustomColorSelectorPanel(TComponent *AOwner) : TCustomControl(AOwner) {}
    TNotifyEvent OnShouldHide;

protected:
    void ShouldHide()
    {
        if (OnShouldHide)
            OnShouldHide(this);
    }
};

// ---------------------------------------------------------------- honeycomb

class TLoomColorCubePanel : public TLoomCustomColorSelectorPanel
{
public:
    struct TCubeCell
    {
        TPoint Center;
        TColor Color = clNone;
    };
    static constexpr int CellCount = 127;

    explicit TLoomColorCubePanel(TComponent *AOwner);

    void InitCells();
    void ResetSize();
    // Index 1..127 names the cell; any other index looks the colour up.
    void SelectColor(TColor Color, int Index);
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value) { SelectColor(Value, -1); }
    int SelectedIndex() const { return FSelectedIndex; }
    int HotIndex() const { return FHotIndex; }
    bool ShowRGBHint() const { return FShowRGBHint; }
    void SetShowRGBHint(bool Value);
    // The cell (1..127) whose centre lies within W pixels; -1 none.
    int CellAt(int X, int Y) const;
    const TCubeCell &Cell(int Index) const { return FCubeCells[Index - 1]; }
    // The hexagon around a centre.
    static std::array<TPoint, 6> Hexagon(TPoint Center, int W, int H);

    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void DrawCell(TCanvas &Canvas, int Index);
    std::array<TCubeCell, CellCount> FCubeCells;
    TSize FCubeSize{6, 3};
    TColor FSelectedColor = clNone;
    int FSelectedIndex = -1, FHotIndex = -1;
    bool FShowRGBHint = true;
};

// ---------------------------------------------------------------- spectrum

class TLoomColorSpectrumPanel : public TLoomCustomColorSelectorPanel
{
public:
    explicit TLoomColorSpectrumPanel(TComponent *AOwner);
    ~TLoomColorSpectrumPanel() override;

    void Layout();
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value) { FSelectedColor = Value; }
    TColor HotColor() const { return FHotColor; }
    TRect SelectedRect() const { return FSelectedRect; }
    TRect HotRect() const { return FHotRect; }
    // Shows the eyedropper pointer (crEyedropper).
    TImage *SpectrumImage() const { return FSpectrumImage; }
    // The colour of the spectrum picture at a point of the picture.
    TColor SpectrumColorAt(int X, int Y) const;

    TNotifyEvent OnSelect;

protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void ImageMouseMove(int X, int Y);
    void ImageMouseDown(int X, int Y);
    TImage *FSpectrumImage = nullptr;
    std::unique_ptr<TBitmap> FSpectrum;
    TColor FHotColor = clNone, FSelectedColor = 0xFFFFFF;
    TRect FHotRect, FSelectedRect;
};

// The 128 x 128 spectrum: hue left to right, white at the top through the
// full colour in the middle row to black at the bottom.
const TBitmap &SpectrumBitmap();

// The spectrum's pointer: an eyedropper, 32 x 32, its tip at the bottom left
// and the hot spot on it, so that the pixel under the tip is the one taken.
// The panel registers it with the screen under this number.
inline constexpr TCursor crEyedropper = 54;
inline constexpr int EyedropperHotX = 1, EyedropperHotY = 30;
QImage EyedropperPicture();

// ---------------------------------------------------------------- palette

class TColorBoxAppearance : public TPersistent
{
public:
    TColor BorderColor = 0xC5C5C5;
    TColor OuterBorderColorHot = 0x3694F2, InnerBorderColorHot = 0x94E2FF;
    TColor OuterBorderColorSelected = 0x0000FF, InnerBorderColorSelected = 0x94E2FF;
    void Assign(const TPersistent *Source) override;
};

enum class TItemPos { ipStandAlone, ipTop, ipMiddle, ipBottom };
using enum TItemPos;

class TColorBoxItem : public TCollectionItem
{
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TItemPos ColorBoxPos() const { return FColorBoxPos; }
    void SetColorBoxPos(TItemPos Value) { FColorBoxPos = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TRect ItemRect() const { return FRect; }
    void SetItemRect(const TRect &R) { FRect = R; }
    void Assign(const TPersistent *Source) override;

private:
    TColor FColor = clNone;
    TItemPos FColorBoxPos = ipStandAlone;
    bool FEnabled = true;
    TRect FRect;
};

class TColorBoxItems : public TCollection
{
public:
    explicit TColorBoxItems(TPersistent *AOwner) : TCollection(ItemClass<TColorBoxItem>(), AOwner) {}
    TColorBoxItem *Add() { return static_cast<TColorBoxItem *>(TCollection::Add()); }
    TColorBoxItem *Items(int Index) const { return static_cast<TColorBoxItem *>(TCollection::Items(Index)); }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override
    {
        TCollection::Update(Item);
        if (OnChange)
            OnChange(nullptr);
    }
};

class TCustomColorSelector : public TLoomCustomColorSelectorPanel
{
public:
    explicit TCustomColorSelector(TComponent *AOwner);

    TColorBoxItems *Items() const { return FItems.get(); }
    void SetItems(const TColorBoxItems &Value) { FItems->Assign(&Value); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Index);
    int ItemHot() const { return FItemHot; }
    void SetItemHot(int Index);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    int ColumnGap() const { return FColumnGap; }
    void SetColumnGap(int Value);
    int ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int Value);
    int ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int Value);
    TColorBoxAppearance *ColorBoxAppearance() const { return FColorBoxAppearance.get(); }
    TSelectionColorStyle ItemColorStyle() const { return FItemColorStyle; }
    void SetItemColorStyle(TSelectionColorStyle Value);
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);
    void SetDefaultColors();

    void HandleKey(WORD Key, bool EditorEnabled, bool DroppedDown);
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void HotNext();
    void HotPrevious();
    int ItemAtPos(int X, int Y) const;

    virtual void DrawItem(int Index, TCanvas &Canvas);
    virtual void GetItemsRect(TRect &R);
    virtual void GetItemSize(TSize &Size);
    virtual void ArrangeItems();
    virtual void InvalidateItem(int Index);

    TNotifyEvent OnItemSelect;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;

private:
    TColorBoxItem *Item(int Index) const;
    std::unique_ptr<TColorBoxItems> FItems;
    std::unique_ptr<TColorBoxAppearance> FColorBoxAppearance;
    int FItemIndex = -1, FItemHot = -1;
    int FOffSetX = 4, FOffSetY = 4;
    int FColumns = 10, FColumnGap = 4;
    int FColorBoxWidth = 12, FColorBoxHeight = 12;
    TSelectionColorStyle FItemColorStyle = scOffice2007;
    TColor FSelectedColor = clNone;
};
