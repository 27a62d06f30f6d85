/*
 * Ties an edit, a list of items and a pop-up table together through one item index. FItemIndex
 * holds the choice, FLookupList the texts that typing is matched against, and FGrid the table,
 * whose row numbers differ from item numbers because of header rows and sorting; RowOfItem and
 * ItemOfRow convert between the two. Opening the table saves the index, moving through its rows
 * changes it, and closing keeps the new index or puts the saved one back. After the items or the
 * lookup column change, EndUpdate or BuildLookupList has to run so that matching sees the new
 * texts.
 */
#pragma once

// TCustomLoomGridDropDown: a drop-down edit whose pop-up holds a full table
// control. A value is chosen by picking a row; the edit shows the row's text
// in the lookup column. Typing in the edit completes from the lookup texts;
// typing in the open table jumps to the first matching row (lmLookup) or
// narrows the table to the matching rows (lmNarrowDown). The rows come from
// Items and Columns (UseItems) or from whatever the caller puts into the
// table. Sorting the table keeps the chosen item selected.

#include "controls/editors/dropdown_edit.h"
#include "controls/editors/dropdown_table.h"
#include "controls/editors/grid_dropdown_grid.h"

// With lmNone, DoLookup returns -1 before it touches the typed entry or the edit.
enum class TLookupMethod { lmLookup, lmNarrowDown, lmNone };
using enum TLookupMethod;
// dsDropDown leaves the editor enabled and marks the completed part of a match as selected.
// dsDropDownList disables the editor, shows matches without a selection and lets Home and End
// change the item.
enum class TDropDownStyle { dsDropDown, dsDropDownList };
using enum TDropDownStyle;
// BeforeDropDown turns this into two table settings: sorting is shown for both values other than
// gsNone, and the sort index for gsMultiColumn alone.
enum class TGridSorting { gsNone, gsSingleColumn, gsMultiColumn };
using enum TGridSorting;

class TCustomLoomGridDropDown : public TLoomCustomDropDown
{
public:
    explicit TCustomLoomGridDropDown(TComponent *AOwner);
    ~TCustomLoomGridDropDown() override;

    // ---- data
    TDropDownItems *Items() const { return FItems.get(); }
    // Assigns into the existing collection, so a pointer obtained from Items() stays valid. The
    // lookup list is not rebuilt here.
    void SetItems(const TDropDownItems &Value) { FItems->Assign(&Value); }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(const TDropDownColumns &Value) { FColumns->Assign(&Value); }
    bool UseItems() const { return FUseItems; }
    void SetUseItems(bool Value) { FUseItems = Value; }
    int LookupColumn() const { return FLookupColumn; }
    // Stores the column without rebuilding FLookupList, whose texts still belong to the former
    // column until BuildLookupList runs.
    void SetLookupColumn(int Value) { FLookupColumn = Value; }
    TLookupMethod LookupMethod() const { return FLookupMethod; }
    void SetLookupMethod(TLookupMethod Value) { FLookupMethod = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool Value) { FMatchCase = Value; }
    bool MatchStart() const { return FMatchStart; }
    void SetMatchStart(bool Value) { FMatchStart = Value; }
    bool GridReturnIsTab() const { return FReturnIsTab; }
    void SetGridReturnIsTab(bool Value) { FReturnIsTab = Value; }
    TDropDownStyle Style() const { return FDropStyle; }
    void SetStyle(TDropDownStyle Value);
    bool GridEditable() const { return FGridEditable; }
    // Takes effect in the table's options at the next BeforeDropDown. While it is on, picking a
    // row no longer closes the pop-up and typed characters do not search.
    void SetGridEditable(bool Value) { FGridEditable = Value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value) { FRowSelect = Value; }
    bool AutoShowDropDown() const { return FAutoShowDropDown; }
    void SetAutoShowDropDown(bool Value) { FAutoShowDropDown = Value; }
    TGridSorting Sorting() const { return FSorting; }
    void SetSorting(TGridSorting Value) { FSorting = Value; }
    TImageList *GridImages() const { return FGridImages; }
    void SetGridImages(TImageList *Value);

    // ---- looks
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value) { FHeaderColor = Value; }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor Value) { FHeaderColorTo = Value; }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value) { FLineColor = Value; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    void SetFixedLineColor(TColor Value) { FFixedLineColor = Value; }
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int Value) { FHeaderHeight = Value; }
    TFont *HeaderFont() { return &FHeaderFont; }
    TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor Value) { FSelectionTextColor = Value; }
    int DropDownRowHeight() const { return FDropDownRowHeight; }
    void SetDropDownRowHeight(int Value) { FDropDownRowHeight = Value; }
    bool DropDownAutoWidth() const { return FDropDownAutoWidth; }
    void SetDropDownAutoWidth(bool Value) { FDropDownAutoWidth = Value; }
    bool ColumnSizeWithDropDown() const { return FColumnSizeWithDropDown; }
    void SetColumnSizeWithDropDown(bool Value) { FColumnSizeWithDropDown = Value; }
    bool AutoSizeColumns() const { return FAutoSizeColumns; }
    void SetAutoSizeColumns(bool Value) { FAutoSizeColumns = Value; }
    bool ColumnSizing() const { return FColumnSizing; }
    void SetColumnSizing(bool Value) { FColumnSizing = Value; }
    bool ColumnMoving() const { return FColumnMoving; }
    void SetColumnMoving(bool Value) { FColumnMoving = Value; }
    bool RowSizing() const { return FRowSizing; }
    void SetRowSizing(bool Value) { FRowSizing = Value; }
    bool RowMoving() const { return FRowMoving; }
    void SetRowMoving(bool Value) { FRowMoving = Value; }
    bool HoverRow() const { return FHoverRow; }
    void SetHoverRow(bool Value) { FHoverRow = Value; }
    TColor HoverRowColor() const { return FHoverRowColor; }
    TColor HoverRowColorTo() const { return FHoverRowColorTo; }

    // ---- the value
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int ItemCount() const;
    // Counts Items whatever UseItems says; ItemCount is the one that switches to the table's data
    // rows.
    int RowCount() const { return FItems->Count(); }
    // The first item (or data row without UseItems) whose lookup text begins
    // with Text; the row -1 and no text when none does.
    QString LookupText(const QString &Text, int &Row) const;
    // Table row that shows the given item. The result can lie outside the data rows, so check its
    // range before selecting it.
    int RowOfItem(int Index) const;
    // Item shown by a table row. A row outside the data rows, or a call before the table exists,
    // gets its own number back.
    int ItemOfRow(int Row) const;
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectNextPage();
    void SelectPreviousPage();
    void BeginUpdate() {}
    // Rebuilds the lookup list on each call. Calls are not counted, so the inner end of a nested
    // pair already rebuilds.
    void EndUpdate() { BuildLookupList(); }
    void BuildLookupList();
    const TLookupList &LookupList() const { return FLookupList; }
    QString LookupEntry() const { return FLookupEntry; }
    griddropdown::TLoomColGrid *Grid() const { return FGrid; }
    // Switches the completion of the next change on or off (the table's
    // cell editor writes it).
    bool WorkMode() const { return FWorkMode; }
    void SetWorkMode(bool Value) { FWorkMode = Value; }

    // Around a sort of the table: keeps the chosen item selected.
    void BeforeGridSort();
    void AfterGridSort();

    void SetComponentStyle(TLoomStyle AStyle) override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void Change() override;

    // ---- events
    TNotifyEvent OnSelect;
    // The order of row and column differs between these events: anchor, alignment and colour
    // handlers get the row first, while button, ellipsis and check box handlers get the column
    // first.
    std::function<void(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle)> OnGridAnchorClick;
    std::function<void(TObject *Sender, int ACol, int ARow)> OnGridButtonClick;
    std::function<void(TObject *Sender, int ACol, int ARow, QString &S)> OnGridEllipsClick;
    std::function<void(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign)>
        OnGridGetAlignment;
    std::function<void(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush, TFont *AFont)>
        OnGridGetCellColor;
    std::function<void(TObject *Sender, int ACol, int ARow, bool State)> OnGridCheckBoxClick;
    std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)> OnGridMouseMove;
    TNotifyEvent OnGridTopLeftChanged;
    // The sender is the table, and the handler runs after the control's own treatment of the key.
    std::function<void(TObject *Sender, WORD &Key, TShiftState Shift)> OnGridKeyDown;
    std::function<void(TObject *Sender, WORD &Key, TShiftState Shift)> OnGridKeyUp;
    std::function<void(TObject *Sender, QChar &Key)> OnGridKeyPress;

protected:
    // The forwarders of the table's events.
    virtual void DoGridAnchorClick(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle);
    virtual void DoGridButtonClick(TObject *Sender, int ACol, int ARow);
    virtual void DoGridEllipsClick(TObject *Sender, int ACol, int ARow, QString &S);
    virtual void DoGridGetAlignment(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign);
    virtual void DoGridGetCellColor(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush,
                                    TFont *AFont);
    virtual void DoGridMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    virtual void DoGridTopLeftChanged(TObject *Sender);

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void AdjustDropDownHeight(int &Height) override;
    void DoDropDown() override;
    void PlaceDropDownControl() override;
    void SizeDropDown() override;
    void DoHideDropDown(bool CancelChanges) override;
    void DropDownResized() override;
    void ControlKeyDown(WORD &Key, TShiftState Shift) override;
    void ControlKeyUp(WORD &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void WheelDown() override;
    void WheelUp() override;
    void DoEnter() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void Dispatch(TMessage &Message) override;

    void ColumnSizeWithDropDownWidths();
    // Returns an item index for lmLookup with UseItems and a table row in the other cases, or -1
    // when nothing is to be selected. ControlKeyPress does the conversion.
    int DoLookup(QChar C);
    void GridSelectCell(int ARow);
    void GridSelect();

private:
    // Callers pass a negative SelLength to select backwards from SelStart, which leaves the caret
    // behind the text: 6 and -4 on a six-letter text mark its last four letters.
    void ShowText(const QString &Raw, int SelStart, int SelLength);
    void SelectRowInGrid(int Row);
    // Runs a handler with the pop-up kept open while it shows a dialog.
    template <class F>
    void Blocking(F &&Fn);

    std::unique_ptr<TDropDownItems> FItems;
    std::unique_ptr<TDropDownColumns> FColumns;
    // Null until CreateDropDownForm has run, so code that can run earlier must test it. It is
    // created with the pop-up form as its owner and is not deleted here.
    griddropdown::TLoomColGrid *FGrid = nullptr;
    // Position i belongs to item i: a position found here is used directly as an item index.
    TLookupList FLookupList;
    TFont FHeaderFont;
    bool FCaseSensitive = false, FColumnSizing = false, FColumnMoving = false, FRowSizing = false,
         FRowMoving = false;
    int FLookupColumn = 0;
    TLookupMethod FLookupMethod = lmLookup;
    TColor FHeaderColor = 0xFFFFFF, FHeaderColorTo = 0x808080;
    TColor FLineColor = 0xF1EDEB, FFixedLineColor = 0xD1BBA4;
    bool FUseItems = true;
    // The chosen item, counted from 0 without header rows; -1 means none.
    int FItemIndex = -1;
    int FHeaderHeight = 25;
    // Last row reported by the table, counted with its header rows. DoHideDropDown turns it into
    // an item when the choice is confirmed.
    int FSelRow = 0;
    // False suppresses completion in Change, so that text just erased is not filled in again.
    bool FWorkMode = true;
    bool FItemChange = false;
    // The item and the number of typed characters of a completion made in Change. They count only
    // while FItemChange is true, and KeyUp uses them to apply the completion.
    int FItemIdx = 0, FItemSel = 0;
    // Item chosen when the table opened, restored when the pop-up is cancelled.
    int FOldItemIndex = -1;
    bool FDropDownAutoWidth = true, FColumnSizeWithDropDown = true;
    TColor FSelectionTextColor = 0;
    int FDropDownRowHeight = 22;
    int FTempItemIndex = 0;
    TDropDownStyle FDropStyle = dsDropDown;
    // Characters typed so far for the row search. Navigation keys and entering the control empty
    // it, so the next character starts a new search.
    QString FLookupEntry;
    bool FHoverRow = false;
    TColor FHoverRowColor = clInfoBk, FHoverRowColorTo = clNone;
    TGridSorting FSorting = gsNone;
    bool FGridEditable = false;
    TImageList *FGridImages = nullptr;
    bool FRowSelect = true;
    bool FAutoShowDropDown = false;
    bool FAutoSizeColumns = true;
    bool FReturnIsTab = false;
    // FMatchCase goes to the completion in Change, whereas FCaseSensitive governs LookupText; the
    // two are independent.
    bool FMatchCase = false, FMatchStart = true;
    bool FBalloonInit = false;
    // True while Change works on a completion, so that a nested call stops after the inherited
    // part.
    bool FInChange = false;
};
