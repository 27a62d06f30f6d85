#pragma once

// TLoomCustomDropDown: the base of every drop-down edit. An edit with a
// drop-down button at its right edge that pops up a borderless form holding
// one control (a list, a calculator, a clock ...) between an optional header
// bar and an optional footer bar.
//
// What the base does:
//   - shows, places, sizes and hides the pop-up (ShowDropDown, HideDropDown);
//     placement is PlaceDropDown of dropdown_placement.h over the screen the
//     ScreenQuery hook reports, so tests can give any screen;
//   - the button reopens the pop-up only more than 250 ms after the pop-up
//     lost the activation (Clock().TickMs());
//   - Alt+Up, Alt+Down and F4 toggle the pop-up, Enter closes it keeping the
//     text, Escape closes it restoring the value last given to SetText;
//     keys typed while the pop-up is open (in the form or in its control)
//     are handled as if typed into the edit;
//   - the text rules of dropdown_text.h (edit types, prefix and suffix,
//     precision, clipboard);
//   - the colour styles (SetComponentStyle, SetColorTones, selection colours),
//     an attached caption label in 15 positions and a custom border colour.
//
// A descendant with its own pop-up control:
//
//     class TMyDropDown : public TLoomCustomDropDown {
//     protected:
//         void CreateDropDownForm() override {
//             TLoomCustomDropDown::CreateDropDownForm();
//             FList = new TListBox(DropDownForm());          // once
//             SetDropDownControl(FList);
//         }
//         void BeforeDropDown() override {
//             TLoomCustomDropDown::BeforeDropDown();         // OnBeforeDropDown
//             /* load FList from Text() */
//         }
//         void DoHideDropDown(bool Cancel) override {
//             TLoomCustomDropDown::DoHideDropDown(Cancel);
//             if (!Cancel) SetText(/* FList's choice */);
//         }
//     };
//
// Call Init() once after construction in a descendant whose constructor has
// finished (the constructor of the base cannot reach the descendant's
// CreateDropDownForm); TLoomDropDownEdit below does it for the plain edit.

#include "controls/editors/dropdown/dropdown_appearance.h"
#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/dropdown/dropdown_placement.h"
#include "controls/editors/dropdown/dropdown_styles.h"
#include "controls/editors/dropdown/dropdown_text.h"
#include "controls/style/loomstyle.h"

#include "platform/ui/stdctrls.h"
#include "platform/gfx/bitmap.h"

#include <functional>
#include <memory>

class QObject;
class TImageList;
class TLabel;
namespace gridbin {
class TBinRecordWriter;
struct TBinProperty;
}

// The screen a pop-up opens on: the primary screen's height and the work
// area of the monitor nearest a point.
struct TDropDownScreen
{
    int Height = 0;
    TRect WorkArea;
};
using TDropDownScreenQuery = std::function<TDropDownScreen(TPoint ScreenPoint)>;
// The real screens (Qt's); the default of every drop-down edit.
TDropDownScreen QueryDropDownScreen(TPoint ScreenPoint);

// The border colour an edit draws, by the custom border rules: a disabled
// edit's #C0C0C0 frame, else BorderColor unless focused with a focus colour,
// else the focus colour while focused; none: the platform's own border.
std::optional<TColor> DropDownBorderFor(bool Enabled, bool DisabledBorder, TColor BorderColor,
                                        TColor FocusBorderColor, bool Focused);

class TLoomCustomDropDown : public TEdit, public ILoomStyle, public ILoomTones
{
public:
    using TDropDownEvent = std::function<void(TObject *Sender, bool &AcceptDrop)>;
    using TDropUpEvent = std::function<void(TObject *Sender, bool Cancelled)>;
    using TClipboardEvent = std::function<void(TObject *Sender, const QString &Value, bool &Allow)>;
    using TButtonItemClick = std::function<void(TObject *Sender, int ButtonIndex)>;
    using TDrawBackGroundEvent = std::function<void(TObject *Sender, TCanvas *ACanvas, const TRect &ARect)>;
    using TGetTextEvent = std::function<void(TObject *Sender, QString &Text)>;

    explicit TLoomCustomDropDown(TComponent *AOwner);
    ~TLoomCustomDropDown() override;
    // Builds the pop-up form and the button (virtual calls; see above).
    void Init();

    // ---- the pop-up
    void ShowDropDown() { DoDropDown(); }
    void HideDropDown(bool CancelChanges) { DoHideDropDown(CancelChanges); }
    bool DroppedDown() const { return FDroppedDown; }
    TDropDownForm *DropDownForm() const { return FDropDownForm; }
    TDropDownEditButton *DropDownButton() const { return FButton; }
    TControl *DropDownControl() const { return FControl; }
    void SetDropDownControl(TControl *Value);
    // The button's click: opens the pop-up under the 250 ms rule.
    void DropDownButtonClick();
    TDropDownScreenQuery ScreenQuery = QueryDropDownScreen;

    TDropPosition DropPosition() const { return FDropPosition; }
    void SetDropPosition(TDropPosition Value) { FDropPosition = Value; }
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value);
    int DropDownHeight() const { return FDropDownHeight; }
    void SetDropDownHeight(int Value);
    // The size the pop-up had when it last closed; -1 none.
    TSize UserDropDownSize() const { return TSize(FUserDropDownWidth, FUserDropDownHeight); }
    int DropDownButtonWidth() const { return FButtonWidth; }
    void SetDropDownButtonWidth(int Value);
    QString DropDownButtonHint() const { return FButtonHint; }
    void SetDropDownButtonHint(const QString &Value);
    // The button's picture in place of its arrow; an empty bitmap brings the
    // arrow back. The bitmap is copied in.
    const TBitmap *DropDownButtonGlyph() const;
    void SetDropDownButtonGlyph(const TBitmap &Value);
    TColor DropDownColor() const { return FDropDownColor; }
    void SetDropDownColor(TColor Value) { FDropDownColor = Value; }
    TColor DropDownColorTo() const { return FDropDownColorTo; }
    void SetDropDownColorTo(TColor Value) { FDropDownColorTo = Value; }
    TColor DropDownBorderColor() const { return FDropDownBorderColor; }
    void SetDropDownBorderColor(TColor Value) { FDropDownBorderColor = Value; }
    int DropDownBorderWidth() const { return FDropDownBorderWidth; }
    void SetDropDownBorderWidth(int Value) { FDropDownBorderWidth = Value; }
    TGradientDirection DropDownGradient() const { return FDropDownGradient; }
    void SetDropDownGradient(TGradientDirection Value) { FDropDownGradient = Value; }
    bool DropDownShadow() const { return FDropDownShadow; }
    void SetDropDownShadow(bool Value) { FDropDownShadow = Value; }
    bool DropDownSizeable() const { return FDropDownSizeable; }
    void SetDropDownSizeable(bool Value) { FDropDownSizeable = Value; }
    bool DropDownEnabled() const { return FDropDownEnabled; }
    void SetDropDownEnabled(bool Value) { FDropDownEnabled = Value; }
    THeaderAppearance *DropDownHeader() const { return FDropDownHeader.get(); }
    void SetDropDownHeader(const THeaderAppearance &Value) { FDropDownHeader->Assign(&Value); }
    TFooterAppearance *DropDownFooter() const { return FDropDownFooter.get(); }
    void SetDropDownFooter(const TFooterAppearance &Value) { FDropDownFooter->Assign(&Value); }
    TLoomButtonAppearance *ButtonAppearance() const { return FButtonAppearance.get(); }
    void SetButtonAppearance(const TLoomButtonAppearance &Value) { FButtonAppearance->Assign(&Value); }
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value) { FImages = Value; }
    // The control that takes the focus once the pop-up opened.
    TWinControl *FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl *Value) { FFocusControl = Value; }

    // ---- typing
    // False: the text cannot be typed, only chosen in the pop-up; a click
    // anywhere in the edit opens the pop-up.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value);
    bool ReturnIsTab() const { return FReturnIsTab; }
    void SetReturnIsTab(bool Value) { FReturnIsTab = Value; }
    bool CanUndo() const { return FCanUndo; }
    // With the pop-up closed, Enter and Escape go on to the parent window,
    // so that a dialog's default and cancel buttons answer them. True: they
    // go from the key-down, Escape after it took back the typing (CanUndo);
    // false: from the typed character, after OnKeyPress saw Enter.
    bool DefaultHandling() const { return FDefaultHandling; }
    void SetDefaultHandling(bool Value) { FDefaultHandling = Value; }
    void SetCanUndo(bool Value) { FCanUndo = Value; }
    bool ExcelStyleDecimalSeparator() const { return FExcelStyleDecimalSeparator; }
    void SetExcelStyleDecimalSeparator(bool Value) { FExcelStyleDecimalSeparator = Value; }
    bool FocusDraw() const { return FFocusDraw; }
    void SetFocusDraw(bool Value) { FFocusDraw = Value; }

    // ---- text rules (dropdown_text.h)
    TDropDownEditType EditType() const { return FRules.EditType(); }
    void SetEditType(TDropDownEditType Value);
    int Precision() const { return FRules.Precision(); }
    void SetPrecision(int Value);
    QString Prefix() const { return FRules.Prefix; }
    void SetPrefix(const QString &Value);
    QString Suffix() const { return FRules.Suffix; }
    void SetSuffix(const QString &Value);
    int LengthLimit() const { return FRules.LengthLimit; }
    void SetLengthLimit(int Value) { FRules.LengthLimit = Value; }
    bool Signed() const { return FRules.Signed; }
    void SetSigned(bool Value) { FRules.Signed = Value; }
    QString ValidChars() const { return FRules.ValidChars; }
    void SetValidChars(const QString &Value) { FRules.ValidChars = Value; }
    bool AllowNumericNullValue() const { return FRules.AllowNumericNullValue; }
    void SetAllowNumericNullValue(bool Value) { FRules.AllowNumericNullValue = Value; }
    bool AutoThousandSeparator() const { return FRules.AutoThousandSeparator; }
    void SetAutoThousandSeparator(bool Value) { FRules.AutoThousandSeparator = Value; }

    // The value (the shown text without prefix and suffix) is Text(); the
    // shown text is RawText().
    QString RawText() const;
    // Formats by type and precision, adds prefix and suffix; remembered as
    // the value Escape returns to.
    virtual void SetText(const QString &Value);
    // Writes the shown text as it is.
    void SetPlainText(const QString &Raw);
    QString OldText() const { return FRules.OldText(); }
    double GetFloatValue();
    void SetFloatValue(double Value);
    void SetIntValue(int64_t Value);
    void SelectAll();
    void SelectAfterDecimal();
    void SelectBeforeDecimal();
    // The clipboard operations with the edit's rules.
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    // ---- looks
    void SetComponentStyle(TLoomStyle AStyle) override;
    TLoomStyle GetComponentStyle() const { return FStyle; }
    void SetColorTones(const TColorTones &ATones) override;
    TSelectionColorStyle SelectionColorStyle() const { return FSelectionColorStyle; }
    virtual void SetSelectionColorStyle(TSelectionColorStyle Value);
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor Value) { FSelectionColor = Value; }
    TColor SelectionColorTo() const { return FSelectionColorTo; }
    void SetSelectionColorTo(TColor Value) { FSelectionColorTo = Value; }
    // A selected item's background (EndKind as in DrawSelectionGradient).
    void DrawSelection(TCanvas &Canvas, const TRect &R, TColor BkColor, int EndKind);
    void DrawGradientBackground(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect &R,
                                bool Vertical);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TColor FocusBorderColor() const { return FFocusBorderColor; }
    void SetFocusBorderColor(TColor Value);
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool Value);
    // The border colour the edit shows now; none: the platform's border.
    std::optional<TColor> ShownBorderColor() const;
    QString Version() const;
    virtual uint32_t GetVersionNr() const { return 0x01000000; }

    // ---- label
    QString LabelCaption() const;
    void SetLabelCaption(const QString &Value);
    TDropLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TDropLabelPosition Value);
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int Value);
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool Value);
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool Value);
    TFont *LabelFont() { return &FLabelFont; }
    void SetLabelFont(const TFont &Value);
    TLabel *EditLabel() const { return FLabel; }

    // The two settings a component record carries beside its published
    // properties, always written as ordinals: "SelectionColorStyle" and
    // "ComponentStyle". Read back they set the two fields only; the colours
    // they once applied come from their own properties, so no preset runs.
    void DefineProperties(gridbin::TBinRecordWriter &Writer) const;
    // True when Property was one of the two; an ordinal outside its type
    // raises EReadError and leaves the edit as it was.
    bool ReadDefinedProperty(const gridbin::TBinProperty &Property);

    void Assign(const TPersistent *Source) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetEnabled(bool Value) override;
    void SetVisible(bool Value) override;
    // The smallest height the edit's font needs.
    int GetMinHeight() const;

    // ---- events
    TNotifyEvent OnBeforeDropDown;
    TDropDownEvent OnDropDown;
    TNotifyEvent OnBeforeDropUp;
    TDropUpEvent OnDropUp;
    TButtonItemClick OnDropDownHeaderButtonClick;
    TButtonItemClick OnDropDownFooterButtonClick;
    TDrawBackGroundEvent OnDrawHeader;
    TDrawBackGroundEvent OnDrawFooter;
    TGetTextEvent OnGetHeaderText;
    TGetTextEvent OnGetFooterText;
    TClipboardEvent OnClipboardCopy;
    TClipboardEvent OnClipboardPaste;
    TClipboardEvent OnClipboardCut;
    TNotifyEvent OnLabelClick;
    TNotifyEvent OnLabelDblClick;

protected:
    // The pop-up opens next at the size it gives itself, not at the one it
    // had when it last closed: for a descendant whose content has changed
    // size since.
    void ForgetUserDropDownSize() { FUserDropDownWidth = FUserDropDownHeight = -1; }
    // ---- the operations descendants replace (see the class comment)
    virtual void DoLabelClick();
    virtual void DoLabelDblClick();
    virtual void CreateDropDownForm();
    virtual void CreateDropDownButton();
    virtual void UpdateDropDownButton();
    virtual void BeforeDropDown();
    virtual void AdjustDropDownHeight(int &Height) {}
    virtual void FocusDropDownControl();
    virtual void DoDropDown();
    virtual void PlaceDropDownControl();
    virtual void SizeDropDown();
    virtual void DoHideDropDown(bool CancelChanges);
    virtual void DropDownHidden();
    virtual void DropDownFormDestroyed() {}
    virtual void FormKeyPress(QChar &Key);
    virtual void FormKeyDown(WORD &Key, TShiftState Shift);
    virtual void FormKeyUp(WORD &Key, TShiftState Shift);
    virtual void ControlKeyDown(WORD &Key, TShiftState Shift);
    virtual void ControlKeyUp(WORD &Key, TShiftState Shift);
    virtual void ControlKeyPress(QChar &Key);
    virtual void DropDownResized() {}
    virtual void WheelDown() {}
    virtual void WheelUp() {}
    // With typing disabled and the focus in the edit: the value drawn
    // highlighted over the edit (a black-framed highlight box, the value in
    // the highlight text colour). Descendants that show a preview (a colour,
    // an image) draw it here. Canvas draws on the edit's top layer.
    virtual void PaintEditContent(TCanvas &Canvas);
    virtual void SetEditRect();
    virtual void ResizeControls();

    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void DoEnter() override;
    void DoExit() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos) override;
    void Dispatch(TMessage &Message) override;
    void NativeClipboard(UINT Msg) override;
    QString GetText() const override;
    void SetTextBuf(const QString &Text) override;
    void Resize() override;
    void FontChanged() override;
    void EnabledChanged() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

    // The text engine, in step with the widget (PullRules / PushRules).
    TDropDownTextRules &Rules() { return FRules; }
    void PullRules();
    void PushRules();
    // Sets the shown text with the given selection (a negative length puts
    // the caret at the selection's start) without a change notice, keeping
    // the text engine in step.
    void ShowText(const QString &Raw, int SelStart, int SelLength);
    void SetModifiedFlag(bool Value);
    void UpdateLabel();
    // Repaints the layer with the edit's content painting and custom border.
    void UpdateBorders();
    // What the top layer draws: PaintEditContent, then the custom border.
    void PaintOverlay(TCanvas &Canvas);

    bool FDroppedDown = false;

private:
    void ToggleDropDown();
    // Enter or Escape posted to the parent window as a key-down and key-up,
    // unless the parent form previews keys (it heard them already).
    void PassKeyToParent(WORD Key);
    void HeaderChanged();
    // Creates or refreshes the pop-up's header and footer bars from the settings.
    void InitializeBars();
    void ButtonPressed();

    TDropDownTextRules FRules;
    TDropDownForm *FDropDownForm = nullptr;
    TDropDownEditButton *FButton = nullptr;
    TControl *FControl = nullptr;
    TWinControl *FFocusControl = nullptr;
    TImageListLink FImages; // not owned: nil once the list is freed
    TLabel *FLabel = nullptr;
    TFont FLabelFont;
    std::unique_ptr<THeaderAppearance> FDropDownHeader;
    std::unique_ptr<TFooterAppearance> FDropDownFooter;
    std::unique_ptr<TLoomButtonAppearance> FButtonAppearance;

    int FDropDownWidth = 0, FDropDownHeight = 0;
    int FUserDropDownWidth = -1, FUserDropDownHeight = -1;
    int FButtonWidth = 17;
    QString FButtonHint;
    TColor FDropDownColor = 0xFFFFFF, FDropDownColorTo = clNone, FDropDownBorderColor = clBlack;
    int FDropDownBorderWidth = 1;
    TGradientDirection FDropDownGradient = gdHorizontal;
    bool FDropDownShadow = true;
    bool FDropDownSizeable = true;
    bool FDropDownEnabled = false;
    TDropPosition FDropPosition = dpAuto;
    bool FEditorEnabled = true;
    bool FReturnIsTab = false;
    bool FCanUndo = true;
    bool FDefaultHandling = true;
    bool FPopUpKey = false; // the last key-down came while the pop-up was open
    bool FExcelStyleDecimalSeparator = false;
    bool FFocusDraw = true;
    bool FBlockCopy = false;
    TLoomStyle FStyle = tsOffice2007Luna;
    TSelectionColorStyle FSelectionColorStyle = scOffice2007;
    TColor FSelectionColor = clNone, FSelectionColorTo = clNone;
    TColor FBorderColor = clNone, FFocusBorderColor = clNone;
    bool FDisabledBorder = true;
    TDropLabelPosition FLabelPosition = TDropLabelPosition::lpLeftTop;
    int FLabelMargin = 4;
    bool FLabelTransparent = false;
    bool FLabelAlwaysEnabled = false;
    bool FInitDone = false;
    bool FDestroying = false;
    TSize FWantedSize, FPlacedSize;
    QWidget *FOverlay = nullptr;   // the top layer over the edit's text
    std::unique_ptr<QObject> FWatch; // closes the pop-up on a press elsewhere   // of the last opening, before and after the cut to the screen
};

// The drop-down edit as a finished control: the base with its pop-up form
// and button built, nothing hosted in the pop-up.
class TLoomDropDownEdit : public TLoomCustomDropDown
{
public:
    explicit TLoomDropDownEdit(TComponent *AOwner) : TLoomCustomDropDown(AOwner) { Init(); }
};
