/*
 * Declares the data and the drop-down editor for choosing a colour. Named colours live in a
 * collection owned by the editor, and changes to that collection are announced through its
 * OnChange. The editor keeps the chosen colour apart from the list, so a colour need not be one of
 * the named ones. Overrides of the base drop-down's virtual methods supply the pop-up, the wheel
 * and the painting, while the pop-up controls are held as plain pointers that stay null until they
 * are created.
 */
#pragma once

// TLoomColorPickerDropDown: a drop-down edit for choosing a colour. The edit
// shows a box in the chosen colour and its name or value; the pop-up offers a
// list of named colours, the theme palette, the honeycomb or the spectrum.

#include "controls/editors/pickers/color_selectors.h"
#include "controls/editors/lists/selector_list_dropdown.h"

// The using line after the enum makes the enumerators visible without qualification, so their
// names must not clash with others in this scope.
enum class TColorSelectionStyle { csList, csDiscrete, csColorCube, csSpectrum };
using enum TColorSelectionStyle;
enum class TColorValueText { cvtNone, cvtHex, cvtWebName, cvtRGB, cvtHTML };
using enum TColorValueText;

// A colour written the way a value text asks (system colours resolved first
// except for cvtHex, which shows the stored value in its own byte order).
QString ColorValueTextOf(TColor Color, TColorValueText Kind);
// The web colour identifier (clWebXxx) of a colour, or #RRGGBB.
QString ColorToWebColorName(TColor Color);

// SetHint and SetEnabled only store their value: changing either raises no notification by itself.
class TColorItem : public TCollectionItem
{
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    void Assign(const TPersistent *Source) override;

private:
    QString FCaption;
    // A new item has no colour until SetColor is called.
    TColor FColor = clNone;
    bool FEnabled = true;
    QString FHint;
};

class TColorItems : public TCollection
{
public:
    // The item class passed here is what makes the static_casts in Add and Items valid: the
    // collection has to hold TColorItem objects.
    explicit TColorItems(TPersistent *AOwner) : TCollection(ItemClass<TColorItem>(), AOwner) {}
    TColorItem *Add() { return static_cast<TColorItem *>(TCollection::Add()); }
    TColorItem *Items(int Index) const { return static_cast<TColorItem *>(TCollection::Items(Index)); }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override
    {
        // The base class handles the change first, then the handler is told. The sender is null,
        // so a handler must not use it to find the collection or the item.
        TCollection::Update(Item);
        if (OnChange)
            OnChange(nullptr);
    }
};

class TLoomColorPickerDropDown : public TSelectorListDropDown
{
public:
    using TOnDrawSelectedItem = std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &R)>;

    explicit TLoomColorPickerDropDown(TComponent *AOwner);
    ~TLoomColorPickerDropDown() override;

    TColorItems *Colors() const { return FColors.get(); }
    // Assigns into the existing collection instead of replacing it, so a pointer obtained from
    // Colors() stays valid.
    void SetColors(const TColorItems &Value) { FColors->Assign(&Value); }
    void SetItemIndex(int Value) override;
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor Value);
    // Forwards to the protected virtual, so a descendant changes the text by overriding
    // GetSelectedColorText.
    QString SelectedColorText() const { return GetSelectedColorText(); }
    TColorSelectionStyle ColorSelectionStyle() const { return FColorSelectionStyle; }
    void SetColorSelectionStyle(TColorSelectionStyle Value);
    int Columns() const { return FColumns; }
    // Stores the number only; nothing is rearranged or repainted by this call. The two box size
    // setters below work the same way.
    void SetColumns(int Value) { FColumns = Value; }
    int ColorBoxWidth() const { return FColorBoxWidth; }
    void SetColorBoxWidth(int Value) { FColorBoxWidth = Value; }
    int ColorBoxHeight() const { return FColorBoxHeight; }
    void SetColorBoxHeight(int Value) { FColorBoxHeight = Value; }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TColorValueText ColorValueText() const { return FColorValueText; }
    void SetColorValueText(TColorValueText Value);
    void AddDefaultColors();

    // The pop-up's other controls (created on demand; null before).
    TCustomColorSelector *ColorSelector() const { return FColorSelector; }
    TLoomColorCubePanel *ColorCubePanel() const { return FColorCubePanel; }
    TLoomColorSpectrumPanel *SpectrumPanel() const { return FSpectrumPanel; }

    // An empty std::function throws when called, so both draw events must be tested before use.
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
    // Counts the named colours whichever selection style is active.
    int ListCount() const override { return FColors->Count(); }
    void RefreshList() override { UpdateList(); }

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
    TColor FSelectedColor = clNone;
    TColorSelectionStyle FColorSelectionStyle = csList;
    int FColumns = 1;
    int FColorBoxWidth = 14, FColorBoxHeight = 14;
    bool FShowText = true;
    TColorValueText FColorValueText = cvtNone;
    // These three pointers do not express ownership and may be null, so test them before use.
    TCustomColorSelector *FColorSelector = nullptr;
    TLoomColorCubePanel *FColorCubePanel = nullptr;
    TLoomColorSpectrumPanel *FSpectrumPanel = nullptr;
    TColor FOldSelectedColor = clNone;
    bool FDestroying = false;
    bool FSettingIndex = false;
};
