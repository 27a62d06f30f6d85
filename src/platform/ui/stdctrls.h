#pragma once

// Standard controls over Qt's own widgets: label, link label, edit, memo,
// combo box, button, check box, radio button, group box, list box, scroll bar.
//
// Change events follow the classic rules the program relies on:
//  - setting an edit's (or memo's) Text in code fires OnChange, as typing does;
//  - setting a check box's Checked (State) in code fires OnClick when the state
//    changes; a radio button's when it becomes checked;
//  - setting a combo box's ItemIndex or Text in code fires nothing; OnChange
//    (and OnSelect) come from the user's choice or typing only;
//  - setting a list box's ItemIndex fires nothing; OnClick comes from the user.
// Events raised by code run synchronously in the setter, so an exception in
// the handler reaches the code that set the value.

#include "platform/ui/scroll_style.h"
#include "platform/ui/wincontrol.h"

#include "platform/rtl/stringlist.h"
#include "platform/services/modal_result.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QListWidget;
class QMenu;
class QScrollBar;

enum class TTextLayout { tlTop, tlCenter, tlBottom };
using enum TTextLayout;

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
using enum TEditCharCase;

// ---- labels ---------------------------------------------------------------------------

class TLabel : public TGraphicControl
{
public:
    explicit TLabel(TComponent *owner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    TWinControl *FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl *control);

    QLabel *Widget() const { return FLabel; }

protected:
    void Dispatch(TMessage &message) override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent *component, TOperation operation) override;
    void AdjustBounds();
    void UpdateLook();

private:
    QLabel *FLabel;
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl *FFocusControl = nullptr;
};

enum class TSysLinkType { sltURL, sltID };
using enum TSysLinkType;
using TSysLinkEvent = std::function<void(TObject *Sender, const QString &Link, TSysLinkType LinkType)>;

// A label whose caption may hold anchors: "Get <a href=\"http://x\">the update</a>".
// Clicking an anchor fires OnLinkClick with its href (the anchor text when it
// has none).
class TLinkLabel : public TWinControl
{
public:
    explicit TLinkLabel(TComponent *owner);
    ~TLinkLabel() override;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TSysLinkEvent OnLinkClick;
    QLabel *Widget() const { return FLabel; }
    // The caption as the label shows it (rich text, anchors kept).
    static QString CaptionToHtml(const QString &caption);

protected:
    void TextChanged() override;
    void FontChanged() override;
    virtual void DoOnLinkClick(const QString &link, TSysLinkType type);

private:
    void AdjustBounds();
    QLabel *FLabel;
    bool FAutoSize = true;
};

// ---- edits ------------------------------------------------------------------------------

class TEdit : public TWinControl
{
public:
    explicit TEdit(TComponent *owner);
    ~TEdit() override;

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar c);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    void SetSelText(const QString &text);
    void SelectAll();
    void ClearSelection();
    void Clear() { SetText(QString()); }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    void CutToClipboard() { Perform(WM_CUT); }
    void CopyToClipboard() { Perform(WM_COPY); }
    void PasteFromClipboard() { Perform(WM_PASTE); }

    TNotifyEvent OnChange;
    QLineEdit *Widget() const { return FEdit; }

protected:
    virtual void Change();
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;
    void TextChanged() override;
    void Dispatch(TMessage &message) override;
    void DefaultHandler(TMessage &message) override;
    bool HandleNativeEvent(QEvent *event) override;
    void NativeClipboard(UINT msg) override;
    int ColorRole() const override;

private:
    QString ApplyCase(const QString &text) const;
    QLineEdit *FEdit;
    int FMaxLength = 0;
    QChar FPasswordChar;
    TEditCharCase FCharCase = ecNormal;
    bool FAutoSelect = true;
    bool FModified = false;
};

// The clipboard message an edit's key-down stands for: Shift+Insert pastes,
// Ctrl+Insert copies, Shift+Delete cuts (0 for any other key). Edits that
// handle Delete themselves leave these to the clipboard messages.
UINT EditClipboardKey(WORD key, TShiftState shift);

// Points the cut, copy, paste and delete entries of an edit widget's standard
// context menu at the control's clipboard messages (WM_CUT, WM_COPY, WM_PASTE,
// WM_CLEAR), so that a control's own clipboard rules hold for the menu as for
// the keys.
void RouteEditContextMenu(TControl &control, QMenu &menu);

class TMemo : public TWinControl
{
public:
    explicit TMemo(TComponent *owner);
    ~TMemo() override;

    // The lines; changing them changes the text (and fires OnChange).
    TStrings *Lines() { return FLines.get(); }
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    void SelectAll();
    void Clear() { SetText(QString()); }

    TNotifyEvent OnChange;
    QPlainTextEdit *Widget() const { return FMemo; }

protected:
    virtual void Change();
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;
    void TextChanged() override;
    void Dispatch(TMessage &message) override;
    void DefaultHandler(TMessage &message) override;
    void NativeClipboard(UINT msg) override;
    int ColorRole() const override;

private:
    void LinesChanged();
    void WidgetChanged();
    QPlainTextEdit *FMemo;
    std::unique_ptr<TStringList> FLines;
    bool FSyncing = false;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TScrollStyle FScrollBars = ssNone;
};

// ---- combo box -----------------------------------------------------------------------

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
using enum TComboBoxStyle;

class TComboBox : public TWinControl
{
public:
    explicit TComboBox(TComponent *owner);
    ~TComboBox() override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle style);
    // The items, each with an optional object (not owned).
    TStrings *Items() { return FItems.get(); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);
    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    void SelectAll();
    void Clear();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    QComboBox *Widget() const { return FCombo; }

protected:
    virtual void Change();
    virtual void Select();
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;
    void Dispatch(TMessage &message) override;
    void NativeClipboard(UINT msg) override;
    int ColorRole() const override;

private:
    class TComboWidget;
    void ItemsChanged();
    void ConnectEdit();
    QComboBox *FCombo;
    std::unique_ptr<TStringList> FItems;
    QStringList FShown; // the items the widget holds
    TComboBoxStyle FStyle = csDropDown;
    int FDropDownCount = 8;
    int FMaxLength = 0;
    bool FSyncing = false;
};

// ---- buttons ----------------------------------------------------------------------------

class TButton : public TWinControl
{
public:
    explicit TButton(TComponent *owner);
    ~TButton() override;

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // Clicks the button as the user would (when visible and enabled).
    void PerformClick();

    QPushButton *Widget() const { return FButton; }

protected:
    // Sets the parent form's ModalResult (when not 0), then runs OnClick, so
    // OnClick may set ModalResult back to 0 to keep the form open.
    void Click() override;
    void Dispatch(TMessage &message) override;
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;
    // Enter clicks this button: it has the focus, or it is the Default button
    // and the focused control is no button.
    bool IsActiveDefault() const;

private:
    QPushButton *FButton;
    TModalResult FModalResult = 0;
    bool FDefault = false;
    bool FCancel = false;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

class TCheckBox : public TWinControl
{
public:
    explicit TCheckBox(TComponent *owner);
    ~TCheckBox() override;

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value);
    QCheckBox *Widget() const { return FBox; }

protected:
    // The user's click: unchecked -> checked -> grayed (with AllowGrayed) -> unchecked.
    virtual void Toggle();
    void Dispatch(TMessage &message) override;
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;

private:
    class TCheckWidget;
    QCheckBox *FBox;
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

class TRadioButton : public TWinControl
{
public:
    explicit TRadioButton(TComponent *owner);
    ~TRadioButton() override;

    bool Checked() const;
    // Checking one unchecks the other radio buttons of the same parent.
    void SetChecked(bool value);
    QRadioButton *Widget() const { return FRadio; }

protected:
    void Dispatch(TMessage &message) override;
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;

private:
    QRadioButton *FRadio;
};

// ---- containers and lists -----------------------------------------------------------

class TGroupBox : public TWinControl
{
public:
    explicit TGroupBox(TComponent *owner);
    QGroupBox *Widget() const { return FGroup; }

protected:
    void AdjustClientRect(TRect &rect) const override;
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;

private:
    QGroupBox *FGroup;
};

class TListBox : public TWinControl
{
public:
    explicit TListBox(TComponent *owner);
    ~TListBox() override;

    TStrings *Items() { return FItems.get(); }
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return FItems->Count(); }
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    int TopIndex() const;
    void Clear() { FItems->Clear(); }
    QListWidget *Widget() const { return FList; }

protected:
    void Dispatch(TMessage &message) override;
    int ColorRole() const override;

private:
    void ItemsChanged();
    QListWidget *FList;
    std::unique_ptr<TStringList> FItems;
    bool FMultiSelect = false;
    bool FSyncing = false;
};

enum class TScrollBarKind { sbHorizontal, sbVertical };
using enum TScrollBarKind;
enum class TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using enum TScrollCode;
using TScrollEvent = std::function<void(TObject *Sender, TScrollCode ScrollCode, int &ScrollPos)>;

class TScrollBar : public TWinControl
{
public:
    explicit TScrollBar(TComponent *owner);
    ~TScrollBar() override;

    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const;
    // Setting the position in code fires OnChange when it changes.
    void SetPosition(int value);
    void SetParams(int position, int min, int max);
    void SetMin(int value) { SetParams(Position(), value, FMax); }
    void SetMax(int value) { SetParams(Position(), FMin, value); }
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int value);
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int value);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;
    QScrollBar *Widget() const { return FBar; }

protected:
    virtual void Change();
    virtual void Scroll(TScrollCode code, int &pos);

private:
    void ApplyRange();
    QScrollBar *FBar;
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FSmallChange = 1;
    int FLargeChange = 1;
    int FPageSize = 0;
    bool FSyncing = false;
};
