/*
 * Keeps the settings, rows and handlers of a drop-down edit in the control itself, because the
 * pointer to the pop-up's table starts out null. Inline setters store a value or fill an owned
 * object; at each opening the settings go into the table and its event slots are pointed back at
 * this control. From then on, a table event runs a protected DoGrid method, which raises the
 * public OnGrid handler with the same arguments. The chosen value is an item number, -1 at the
 * start, while the table works in rows. EndUpdate rebuilds the lookup list after the data has
 * changed.
 */
#pragma once

// TCustomLoomGridDropDown: a drop-down edit whose pop-up holds a full table
// control. A value is chosen by picking a row; the edit shows the row's text
// in the lookup column. Typing in the edit completes from the lookup texts;
// typing in the open table jumps to the first matching row (lmLookup) or
// narrows the table to the matching rows (lmNarrowDown). The rows come from
// Items and Columns (UseItems) or from whatever the caller puts into the
// table. Sorting the table keeps the chosen item selected.

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/lists/dropdown_table.h"
#include "controls/editors/grid_dropdown/grid_dropdown_grid.h"
#include "platform/gfx/bitmap.h"

// The using enum lines put the enumerators into the scope of each file that includes this header,
// so lmLookup can be written without its type. A new enumerator must therefore not clash with
// another unqualified name in those files.
enum class TLookupMethod { lmLookup, lmNarrowDown, lmNone };
using enum TLookupMethod;
enum class TDropDownStyle { dsDropDown, dsDropDownList };
using enum TDropDownStyle;
enum class TGridSorting { gsNone, gsSingleColumn, gsMultiColumn };
using enum TGridSorting;

// A descendant can change what happens on a table event by overriding its DoGrid method, while a
// user of the control assigns an OnGrid handler. The override runs first and decides, by calling
// the inherited method or not, whether the handler gets its turn.
class TCustomLoomGridDropDown : public TLoomCustomDropDown
{
public:
    explicit TCustomLoomGridDropDown(TComponent *AOwner);
    ~TCustomLoomGridDropDown() override;

    // ---- data
    TDropDownItems *Items() const { return FItems.get(); }
    // Fills the existing collection through Assign and does not swap the object, so a pointer
    // taken earlier from Items() still points at the collection in use. The same holds for Columns
    // below.
    void SetItems(const TDropDownItems &Value) { FItems->Assign(&Value); }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(const TDropDownColumns &Value) { FColumns->Assign(&Value); }
    bool UseItems() const { return FUseItems; }
    // Changes the flag alone. This setter leaves the entries of Items where they are, so switching
    // the flag off and on again does not by itself lose them.
    void SetUseItems(bool Value) { FUseItems = Value; }
    int LookupColumn() const { return FLookupColumn; }
    // Stores the number as given, without a range check, and does not rebuild the lookup list.
    // Code that changes the column after the list was built calls BuildLookupList when it needs
    // the list to follow.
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
    void SetGridEditable(bool Value) { FGridEditable = Value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value) { FRowSelect = Value; }
    bool AutoShowDropDown() const { return FAutoShowDropDown; }
    void SetAutoShowDropDown(bool Value) { FAutoShowDropDown = Value; }
    TGridSorting Sorting() const { return FSorting; }
    void SetSorting(TGridSorting Value) { FSorting = Value; }
    // Reads the link afresh at each call, and the link turns null once the image list is freed. A
    // caller should ask again and test the result, not keep the pointer.
    TImageList *GridImages() const { return FGridImages; }
    void SetGridImages(TImageList *Value);

    // ---- looks
    TColor HeaderColor() const { return FHeaderColor; }
    // Like the other inline colour setters, this stores the value and does nothing else: no
    // repaint is asked for and an open table is not told.
    void SetHeaderColor(TColor Value) { FHeaderColor = Value; }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor Value) { FHeaderColorTo = Value; }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value) { FLineColor = Value; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    void SetFixedLineColor(TColor Value) { FFixedLineColor = Value; }
    int HeaderHeight() const { return FHeaderHeight; }
    // Takes the height as it comes, zero and negative numbers included, so keeping it in a
    // sensible range is up to the caller. SetDropDownRowHeight works the same way.
    void SetHeaderHeight(int Value) { FHeaderHeight = Value; }
    // Hands out the address of the control's own font, so changes are made directly in that object
    // and no setter is needed. The pointer is good for as long as the control lives and must not
    // be freed by the caller.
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
    void SetHoverRowColor(TColor Value) { FHoverRowColor = Value; }
    TColor HoverRowColorTo() const { return FHoverRowColorTo; }
    void SetHoverRowColorTo(TColor Value) { FHoverRowColorTo = Value; }

    // ---- table settings copied into the table at each opening
    TSearchFooter *SearchFooter() const { return FSearchFooter.get(); }
    // Assigns into an object the drop-down owns, separate from the one in the table. That lets the
    // footer be set up while Grid() is still null; the bands, navigation and mouse settings below
    // follow the same pattern.
    void SetSearchFooter(const TSearchFooter &Value) { FSearchFooter->Assign(&Value); }
    TBands *Bands() const { return FBands.get(); }
    void SetBands(const TBands &Value) { FBands->Assign(&Value); }
    TNavigation *Navigation() const { return FNavigation.get(); }
    void SetNavigation(const TNavigation &Value) { FNavigation->Assign(&Value); }
    TMouseActions *MouseActions() const { return FMouseActions.get(); }
    void SetMouseActions(const TMouseActions &Value) { FMouseActions->Assign(&Value); }

    // ---- the value
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int ItemCount() const;
    // Counts the entries of Items whatever UseItems says. With 3 items stored and a table that the
    // caller filled with 50 rows, the result is still 3.
    int RowCount() const { return FItems->Count(); }
    // The first item (or data row without UseItems) whose lookup text begins
    // with Text; the row -1 and no text when none does.
    QString LookupText(const QString &Text, int &Row) const;
    // Item numbers and table rows are two separate numberings, both plain int, so the compiler
    // does not notice when one is passed for the other. This method goes from item to row and
    // ItemOfRow goes back.
    int RowOfItem(int Index) const;
    int ItemOfRow(int Row) const;
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectNextPage();
    void SelectPreviousPage();
    // Does nothing, and in particular keeps no count of nested calls. The call only marks the
    // start of a group of changes that EndUpdate closes.
    void BeginUpdate() {}
    // Rebuilds the lookup list at each call, with or without a BeginUpdate before it. Two nested
    // pairs therefore rebuild twice, once at the inner end and once at the outer, so one pair
    // around a long run of changes is cheapest.
    void EndUpdate() { BuildLookupList(); }
    void BuildLookupList();
    // Returns a reference to the control's own list and not a copy. Code that needs the texts to
    // stay as they are across a rebuild has to copy them first.
    const TLookupList &LookupList() const { return FLookupList; }
    QString LookupEntry() const { return FLookupEntry; }
    griddropdown::TLoomColGrid *Grid() const { return FGrid; }
    // Switches the completion of the next change on or off (the table's
    // cell editor writes it).
    bool WorkMode() const { return FWorkMode; }
    // The flag starts out true, so completion works without anyone calling this. Code that
    // switches it off to write a text by program has to think about when it becomes true again.
    void SetWorkMode(bool Value) { FWorkMode = Value; }

    // Around a sort of the table: keeps the chosen item selected.
    void BeforeGridSort();
    // Second half of a pair that has to be called in this order, because the chosen item must be
    // noted before the rows change places. If it stood in row 3 and sorts to row 1, the selection
    // has to end up on row 1.
    void AfterGridSort();

    void SetComponentStyle(TLoomStyle AStyle) override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void Change() override;

    // ---- events
    TNotifyEvent OnSelect;

    // ---- the table's events, raised through the DoGrid forwarders below.
    // Their types are the table's own; three the table does not raise yet
    // (anchor hints, spin clicks, inserted columns) have the shapes they
    // will have there.
    using TGridAnchorHintEvent = std::function<void(TObject *Sender, int ARow, int ACol, QString &Anchor)>;
    using TGridSpinClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, int AValue, bool UpDown)>;
    using TGridAutoInsertColEvent = std::function<void(TObject *Sender, int ACol)>;
    using TGrid = TLoomStringGrid;
    // The decltype takes the handler's type from the table's own event, so a change of signature
    // there reaches this field without an edit here. The forwarder's parameter list is written out
    // by hand and has to be changed along with it.
    decltype(TGrid::OnAnchorClick) OnGridAnchorClick;
    decltype(TGrid::OnAnchorEnter) OnGridAnchorEnter;
    decltype(TGrid::OnAnchorExit) OnGridAnchorExit;
    TGridAnchorHintEvent OnGridAnchorHint;
    // The order of the cell arguments differs between events: the anchor events give row then
    // column, this one column then row. Both are int, so a handler with the two swapped still
    // compiles. A cell in column 2, row 5 arrives here as 2, 5 and in an anchor handler as 5, 2.
    decltype(TGrid::OnButtonClick) OnGridButtonClick;
    decltype(TGrid::OnCanSort) OnGridCanSort;
    decltype(TGrid::OnClickSort) OnGridClickSort;
    // BindGridEvents looks at this field when it runs, as it does for OnGridRawCompare and the two
    // custom drawing events. A handler assigned while the table is already open therefore waits
    // for the next binding, whereas the other OnGrid fields are read at the moment the event is
    // raised.
    decltype(TGrid::OnCustomCompare) OnGridCustomCompare;
    decltype(TGrid::OnRawCompare) OnGridRawCompare;
    decltype(TGrid::OnColumnSize) OnGridColumnSize;
    decltype(TGrid::OnColumnSizing) OnGridColumnSizing;
    decltype(TGrid::OnEndColumnSize) OnGridEndColumnSize;
    decltype(TGrid::OnRowSize) OnGridRowSize;
    decltype(TGrid::OnRowSizing) OnGridRowSizing;
    decltype(TGrid::OnEndRowSize) OnGridEndRowSize;
    decltype(TGrid::OnRowMove) OnGridRowMove;
    decltype(TGrid::OnRowMoving) OnGridRowMoving;
    decltype(TGrid::OnRowMoved) OnGridRowMoved;
    decltype(TGrid::OnColumnMove) OnGridColumnMove;
    decltype(TGrid::OnColumnMoving) OnGridColumnMoving;
    decltype(TGrid::OnColumnMoved) OnGridColumnMoved;
    decltype(TGrid::OnCustomCellDraw) OnGridCustomCellDraw;
    decltype(TGrid::OnCustomCellBkgDraw) OnGridCustomCellBkgDraw;
    decltype(TGrid::OnCellBalloon) OnGridCellBalloon;
    decltype(TGrid::OnGetAlignment) OnGridGetAlignment;
    decltype(TGrid::OnGetCellColor) OnGridGetCellColor;
    decltype(TGrid::OnGetCellGradient) OnGridGetCellGradient;
    decltype(TGrid::OnGetFloatFormat) OnGridGetFloatFormat;
    decltype(TGrid::OnGetEditorType) OnGridGetEditorType;
    decltype(TGrid::OnGetEditorProp) OnGridGetEditorProp;
    decltype(TGrid::OnCanEditCell) OnGridCanEditCell;
    decltype(TGrid::OnEllipsClick) OnGridEllipsClick;
    // The field is spelled differently from its forwarder, DoGridGetDisplText, so a text search
    // for one does not find the other. Existing handlers are assigned under this spelling.
    decltype(TGrid::OnGetDisplText) OnGridGetDiplText; // the display-text event
    decltype(TGrid::OnGetFormat) OnGridGetFormat;
    decltype(TGrid::OnGridHint) OnGridHint;
    decltype(TGrid::OnMouseMove) OnGridMouseMove;
    decltype(TGrid::OnMouseDown) OnGridMouseDown;
    decltype(TGrid::OnMouseUp) OnGridMouseUp;
    // BindGridEvents does not hook the table's key down, key up and key press events. These three
    // fields are raised by DoGridKeyDown, DoGridKeyUp and DoGridKeyPress, which have to be called
    // directly.
    decltype(TGrid::OnKeyDown) OnGridKeyDown;
    decltype(TGrid::OnKeyUp) OnGridKeyUp;
    decltype(TGrid::OnKeyPress) OnGridKeyPress;
    decltype(TGrid::OnRightClickCell) OnGridRightClickCell;
    decltype(TGrid::OnScrollHint) OnGridScrollHint;
    decltype(TGrid::OnTopLeftChanged) OnGridTopLeftChanged;
    decltype(TGrid::OnSearchEditChange) OnGridSearchEditChange;
    TGridSpinClickEvent OnGridSpinClick;
    decltype(TGrid::OnAutoAddRow) OnGridAutoAddRow;
    decltype(TGrid::OnAutoInsertRow) OnGridAutoInsertRow;
    TGridAutoInsertColEvent OnGridAutoInsertCol;
    decltype(TGrid::OnAutoDeleteRow) OnGridAutoDeleteRow;
    decltype(TGrid::OnCanAddRow) OnGridCanAddRow;
    decltype(TGrid::OnCanInsertRow) OnGridCanInsertRow;
    decltype(TGrid::OnCanDeleteRow) OnGridCanDeleteRow;
    // Has no DoGrid forwarder: BindGridEvents installs a small lambda that raises it directly. A
    // descendant thus has no method to override for check box clicks.
    decltype(TGrid::OnCheckBoxClick) OnGridCheckBoxClick;

protected:
    // The forwarders of the table's events: each raises its OnGrid event
    // with the table's own parameters. Those that do more say so where they
    // are defined.
    virtual void DoGridAnchorClick(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle);
    // The table reaches these methods through member pointers, and a call through a pointer to a
    // virtual method still picks the override. A descendant's version is therefore run without any
    // change to BindGridEvents.
    virtual void DoGridAnchorEnter(TObject *Sender, int ARow, int ACol, const QString &Anchor);
    virtual void DoGridAnchorExit(TObject *Sender, int ARow, int ACol, const QString &Anchor);
    virtual void DoGridAnchorHint(TObject *Sender, int ARow, int ACol, QString &Anchor);
    virtual void DoGridButtonClick(TObject *Sender, int ACol, int ARow);
    // DoSort is a reference into the caller's variable, so the handler answers by writing it.
    // Without a handler the value preset by the caller stands; the Allow and Can parameters of the
    // methods below work alike.
    virtual void DoGridCanSort(TObject *Sender, int ACol, bool &DoSort);
    virtual void DoGridClickSort(TObject *Sender, int ACol);
    virtual void DoGridCustomCompare(TObject *Sender, const QString &Str1, const QString &Str2, int &Res);
    virtual void DoGridRawCompare(TObject *Sender, int ACol, int Row1, int Row2, int &Res);
    virtual void DoGridColumnSize(TObject *Sender, int ACol, bool &Allow);
    virtual void DoGridColumnSizing(TObject *Sender, int ACol, int ColumnSize);
    virtual void DoGridEndColumnSize(TObject *Sender, int ACol);
    virtual void DoGridRowSize(TObject *Sender, int ARow, bool &Allow);
    virtual void DoGridRowSizing(TObject *Sender, int ARow, int RowSize);
    virtual void DoGridEndRowSize(TObject *Sender, int ARow);
    virtual void DoGridRowMove(TObject *Sender, int ARow, bool &Allow);
    virtual void DoGridRowMoving(TObject *Sender, int ARow, bool &Allow);
    virtual void DoGridRowMoved(TObject *Sender, int FromIndex, int ToIndex);
    virtual void DoGridColumnMove(TObject *Sender, int ACol, bool &Allow);
    virtual void DoGridColumnMoving(TObject *Sender, int ACol, bool &Allow);
    virtual void DoGridColumnMoved(TObject *Sender, int FromIndex, int ToIndex);
    virtual void DoGridCustomCellDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow, TGridDrawState AState,
                                      const TRect &ARect, bool Printing);
    virtual void DoGridCustomCellBkgDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow, TGridDrawState AState,
                                         const TRect &ARect, bool Printing);
    virtual void DoGridCellBalloon(TObject *Sender, int ACol, int ARow, QString &ATitle, QString &AText, int &AIcon);
    virtual void DoGridGetAlignment(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign);
    virtual void DoGridGetCellColor(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush,
                                    TFont *AFont);
    virtual void DoGridGetCellGradient(TObject *Sender, int ARow, int ACol, TColor &Color, TColor &ColorTo,
                                       TColor &ColorMirror, TColor &ColorMirrorTo, TCellGradientDirection &GD);
    virtual void DoGridGetFloatFormat(TObject *Sender, int ACol, int ARow, bool &IsFloat, QString &FloatFormat);
    virtual void DoGridGetEditorType(TObject *Sender, int ACol, int ARow, TEditorType &AEditor);
    virtual void DoGridGetEditorProp(TObject *Sender, int ACol, int ARow, TEditLink *AEditLink);
    virtual void DoGridCanEditCell(TObject *Sender, int ARow, int ACol, bool &CanEdit);
    virtual void DoGridEllipsClick(TObject *Sender, int ACol, int ARow, QString &S);
    virtual void DoGridGetDisplText(TObject *Sender, int ACol, int ARow, QString &Value);
    virtual void DoGridGetFormat(TObject *Sender, int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix);
    virtual void DoGridHint(TObject *Sender, int ARow, int ACol, QString &HintStr);
    virtual void DoGridMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    virtual void DoGridMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoGridMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DoGridKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    virtual void DoGridKeyUp(TObject *Sender, WORD &Key, TShiftState Shift);
    virtual void DoGridKeyPress(TObject *Sender, QChar &Key);
    virtual void DoGridRightClickCell(TObject *Sender, int ARow, int ACol);
    virtual void DoGridScrollHint(TObject *Sender, int ARow, QString &HintStr);
    virtual void DoGridTopLeftChanged(TObject *Sender);
    virtual void DoGridSearchEditChange(TObject *Sender, const QString &Value, bool &DoSearch);
    virtual void DoGridSpinClick(TObject *Sender, int ACol, int ARow, int AValue, bool UpDown);
    virtual void DoGridAutoAddRow(TObject *Sender, int ARow);
    virtual void DoGridAutoInsertRow(TObject *Sender, int ARow);
    virtual void DoGridAutoInsertCol(TObject *Sender, int ACol);
    virtual void DoGridAutoDeleteRow(TObject *Sender, int ARow);
    virtual void DoGridCanAddRow(TObject *Sender, bool &CanAdd);
    virtual void DoGridCanInsertRow(TObject *Sender, int ARow, bool &CanInsert);
    virtual void DoGridCanDeleteRow(TObject *Sender, int ARow, bool &CanDelete);

    // The methods from here to Dispatch replace ones of the base class. The override keyword makes
    // the compiler reject a signature that no longer matches the base, where it would otherwise
    // become a new method that the base never calls.
    void Loaded() override;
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
    int DoLookup(QChar C);
    void GridSelectCell(int ARow);
    void GridSelect();

private:
    // Points every event of the table at its forwarder (at each opening,
    // so that handlers set on the table directly are replaced).
    void BindGridEvents();
    void SelectRowInGrid(int Row);
    // Runs a handler with the pop-up kept open while it shows a dialog.
    template <class F>
    void Blocking(F &&Fn);

    // Owned by the control and used by the inline setters and RowCount without a null test. The
    // collections and the four settings objects below must therefore exist from construction until
    // destruction.
    std::unique_ptr<TDropDownItems> FItems;
    std::unique_ptr<TDropDownColumns> FColumns;
    // A plain pointer, so destroying this field frees nothing. It is null until a table is made,
    // and outside code that calls Grid() has to allow for that.
    griddropdown::TLoomColGrid *FGrid = nullptr;
    TLookupList FLookupList;
    TFont FHeaderFont;
    // All the user's ways of resizing and moving rows or columns start switched off, so a table
    // layout can be changed by mouse only after the program allows it.
    bool FCaseSensitive = false, FColumnSizing = false, FColumnMoving = false, FRowSizing = false,
         FRowMoving = false;
    // Columns count from 0, as the range tests in the event forwarders show, so the default is the
    // first column.
    int FLookupColumn = 0;
    TLookupMethod FLookupMethod = lmLookup;
    TColor FHeaderColor = 0xFFFFFF, FHeaderColorTo = 0x808080;
    TColor FLineColor = 0xF1EDEB, FFixedLineColor = 0xD1BBA4;
    bool FUseItems = true;
    // Items count from 0, which leaves -1 free to mean that nothing is chosen. Code that uses this
    // as an index has to test for it first; LookupText reports a failed search with the same
    // number.
    int FItemIndex = -1;
    int FHeaderHeight = 25;
    int FSelRow = 0;
    bool FWorkMode = true;
    bool FItemChange = false;
    int FItemIdx = 0, FItemSel = 0;
    int FOldItemIndex = -1;
    bool FDropDownAutoWidth = true, FColumnSizeWithDropDown = true;
    TColor FSelectionTextColor = 0;
    int FDropDownRowHeight = 22;
    int FTempItemIndex = 0;
    TDropDownStyle FDropStyle = dsDropDown;
    QString FLookupEntry;
    bool FHoverRow = false;
    TColor FHoverRowColor = clInfoBk, FHoverRowColorTo = clNone;
    TGridSorting FSorting = gsNone;
    bool FGridEditable = false;
    TImageListLink FGridImages; // not owned: nil once the list is freed
    std::unique_ptr<TSearchFooter> FSearchFooter;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TMouseActions> FMouseActions;
    bool FRowSelect = true;
    bool FAutoShowDropDown = false;
    bool FAutoSizeColumns = true;
    bool FReturnIsTab = false;
    bool FMatchCase = false, FMatchStart = true;
    // False means that the balloon hints still have to be restarted. DoGridMouseMove sets it at
    // the first mouse move, so it has to be false again at an opening for the restart to happen
    // once more.
    bool FBalloonInit = false;
    bool FInChange = false;
};
