/*
 * Joins a collection of colour items, a current selection and four kinds of pop-up content in one
 * drop-down edit. The selection is kept both as an item index and as a colour, and the selection
 * style names which kind of content is wanted. The controls for that content sit behind pointers
 * that start out null, while the items and their appearance settings belong to the picker for its
 * whole life. Changes to the collection travel through its Update to a single OnChange callback.
 * The pop-up itself is driven by the base class, whose creation, sizing, placing and hiding steps
 * are overridden here.
 */
#pragma once

// TLoomColorPickerDropDown: a drop-down edit for choosing a colour. The edit
// shows a box in the chosen colour and its name or value; the pop-up offers a
// list of named colours, the theme palette, the honeycomb or the spectrum.

#include "controls/editors/color_selectors.h"
#include "controls/editors/dropdown_edit.h"
#include "controls/editors/item_selector.h"
#include "controls/editors/selector_list_keys.h"

// The using enum line below makes these names usable without a qualifier wherever the header is
// included, so a new enumerator must not clash with another global name.
enum class TColorSelectionStyle { csList, csDiscrete, csColorCube, csSpectrum };
using enum TColorSelectionStyle;
enum class TColorValueText { cvtNone, cvtHex, cvtWebName, cvtRGB, cvtHTML };
using enum TColorValueText;

// A colour written the way a value text asks (system colours resolved first
// except for cvtHex, which shows the stored value in its own byte order).
QString ColorValueTextOf(TColor Color, TColorValueText Kind);
// The web colour identifier (clWebXxx) of a colour, or #RRGGBB.
QString ColorToWebColorName(TColor Color);

class TColorItem : public TCollectionItem
{
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    QString Hint() const { return FHint; }
    // Hint and Enabled are only stored: neither setter reports to the collection, so
    // TColorItems::OnChange does not run for them.
    void SetHint(const QString &Value) { FHint = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    void Assign(const TPersistent *Source) override;

private:
    QString FCaption;
    // A new item has no colour until SetColor or Assign gives it one.
    TColor FColor = clNone;
    bool FEnabled = true;
    QString FHint;
};

class TColorItems : public TCollection
{
public:
    // The factory passed here creates TColorItem objects, which is what makes the unchecked
    // static_casts in Add and Items valid.
    explicit TColorItems(TPersistent *AOwner) : TCollection(ItemClass<TColorItem>(), AOwner) {}
    TColorItem *Add() { return static_cast<TColorItem *>(TCollection::Add()); }
    TColorItem *Items(int Index) const { return static_cast<TColorItem *>(TCollection::Items(Index)); }
    TNotifyEvent OnChange;

protected:
    // The base class handles the update first, then the callback runs. It gets a null sender and
    // no item, so a handler must not use its argument and has to treat the whole list as changed.
    void Update(TCollectionItem *Item) override
    {
        TCollection::Update(Item);
        if (OnChange)
            OnChange(nullptr);
    }
};

class TLoomColorPickerDropDown : public TLoomCustomDropDown
{
public:
    using TOnDrawSelectedItem = std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &R)>;

    explicit TLoomColorPickerDropDown(TComponent *AOwner);
    ~TLoomColorPickerDropDown() override;

    TColorItems *Colors() const { return FColors.get(); }
    // Copies into the existing collection instead of replacing it, so a pointer obtained from
    // Colors() and the OnChange handler set on it both stay in place.
    void SetColors(const TColorItems &Value) { FColors->Assign(&Value); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);
    // Goes through the protected virtual, so a derived picker changes this text by overriding
    // GetSelectedColorText.
    QString SelectedColorText() const { return GetSelectedColorText(); }
    TColorSelectionStyle ColorSelectionStyle() const { return FColorSelectionStyle; }
    void SetColorSelectionStyle(TColorSelectionStyle Value);
    int Columns() const { return FColumns; }
    // Columns, layout and box size are stored as given; these setters neither repaint nor rebuild
    // an open pop-up.
    void SetColumns(int Value) { FColumns = Value; }
    TItemLayout Layout() const { return FLayout; }
    void SetLayout(TItemLayout Value) { FLayout = Value; }
    int ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int Value) { FColorBoxWidth = Value; }
    int ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int Value) { FColorBoxHeight = Value; }
    TItemAppearance *ItemAppearance() const { return FItemAppearance.get(); }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TColorValueText ColorValueText() const { return FColorValueText; }
    void SetColorValueText(TColorValueText Value);
    void AddDefaultColors();

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    // The pop-up's controls (created on demand; null before).
    TLoomCustomItemSelector *ItemSelector() const { return FItemSelector; }
    TCustomColorSelector *ColorSelector() const { return FColorSelector; }
    TLoomColorCubePanel *ColorCubePanel() const { return FColorCubePanel; }
    TLoomColorSpectrumPanel *SpectrumPanel() const { return FSpectrumPanel; }

    void SetComponentStyle(TLoomStyle AStyle) override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;

    TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedColor;
    TLoomCustomItemSelector::TDrawItemEvent OnDrawColor;

protected:
    virtual QString GetSelectedColorText() const;
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDown() override;
    void PlaceDropDownControl() override;
    void DoHideDropDown(bool CancelChanges) override;
    void DropDownFormDestroyed() override;
    void WheelDown() override;
    void WheelUp() override;
    void PaintEditContent(TCanvas &Canvas) override;
    void Dispatch(TMessage &Message) override;

private:
    void CreateStyleControl();
    void PrepareStyle();
    void UpdateList();
    TControl *StyleControl() const;
    void HideOtherControls(TControl *Keep);
    void Wheel(bool Down);
    void RawKeyDown(WORD Key, TShiftState Shift, bool Handled);
    void Choose(TColor Colour, bool Close);

    std::unique_ptr<TColorItems> FColors;
    std::unique_ptr<TItemAppearance> FItemAppearance;
    // An index of -1 together with clNone stands for no selection. As the two are separate fields,
    // code that changes one has to consider the other.
    int FItemIndex = -1;
    TColor FSelectedColor = clNone;
    TColorSelectionStyle FColorSelectionStyle = csList;
    int FColumns = 1;
    TItemLayout FLayout = ilCaptionRight;
    int FColorBoxWidth = 14, FColorBoxHeight = 14;
    bool FShowText = true;
    TColorValueText FColorValueText = cvtNone;
    // Plain pointers, unlike the unique_ptr members above: destroying the picker's members does
    // not delete these controls, and each use has to allow for null.
    TLoomCustomItemSelector *FItemSelector = nullptr;
    TCustomColorSelector *FColorSelector = nullptr;
    TLoomColorCubePanel *FColorCubePanel = nullptr;
    TLoomColorSpectrumPanel *FSpectrumPanel = nullptr;
    bool FInternalCall = false;
    TSelectorListKeys FListKeys;
    int FOldItemIndex = -1;
    TColor FOldSelectedColor = clNone;
    bool FDestroying = false;
    bool FSettingIndex = false;
};
