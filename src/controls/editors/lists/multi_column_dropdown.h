#pragma once

// TLoomMultiColumnDropDown: a drop-down edit whose pop-up is a table with a
// header row, one column per drop-down column and one row per item; the
// lookup column gives the text the edit shows. Typing in the closed edit
// completes from the lookup texts; typing in the open table searches them.
// The table (multicolumn::TLoomColGrid) draws its cells from the items
// themselves, so opening over many items costs only the visible rows.

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/lists/dropdown_table.h"

#include "platform/grid/string_grid.h"
#include "platform/gfx/bitmap.h"

class TLoomMultiColumnDropDown;

namespace multicolumn {

class TLoomColGrid : public TStringGrid
{
public:
    explicit TLoomColGrid(TComponent *AOwner);
    ~TLoomColGrid() override;

    void SetDropDown(TLoomMultiColumnDropDown *AOwner) { FLoomDropDown = AOwner; }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    TColor HeaderColor = 0xFFFFFF, HeaderColorTo = 0x808080, LineColor = 0x808080, FixedLineColor = 0;
    int HeaderHeight = 25;
    TFont *HeaderFont() { return &FHeaderFont; }
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value) { FImages = Value; }
    int LineWidth() const { return FGridLineWidth; }
    void SetLineWidth(int Value);

    void SyncFromDropDown(TLoomMultiColumnDropDown *AOwner);
    int TotalWidth();
    TRect CellRectFull(int ACol, int ARow) const;
    void AutoSizeColumn(int Column);
    void AutoSizeColumns();
    void AutoSizeRows();
    // The end kind of the selection drawn in a column (0 single, 1 left
    // end, 2 right end, 3 middle).
    int SelectionEndKind(int ACol) const;

    bool ConfirmSelection() const { return FConfirmSelection; }
    void SetConfirmSelection(bool Value) { FConfirmSelection = Value; }
    bool MouseWheelSelection() const { return FMouseWheelSelection; }

    TNotifyEvent OnSelect;
    std::function<void(int ARow)> OnRowSelect;

protected:
    virtual void DoSelect();
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WndProc(TMessage &Message) override;

private:
    TLoomMultiColumnDropDown *FLoomDropDown = nullptr;
    std::unique_ptr<TDropDownColumns> FColumns;
    TFont FHeaderFont;
    TImageListLink FImages; // not owned: nil once the list is freed
    int FGridLineWidth = 1;
    bool FMouseWheelSelection = false;
    bool FConfirmSelection = false;
    int FPressedRow = -1; // a cut row a press scrolled into view, until the release
};

} // namespace multicolumn

class TLoomMultiColumnDropDown : public TLoomCustomDropDown
{
public:
    using TDrawCellEvent =
        std::function<void(TObject *Sender, int Column, int Row, TCanvas *ACanvas, const TRect &ARect)>;
    using TGetCellTextEvent = std::function<void(TObject *Sender, int Column, int Row, QString &Text)>;

    explicit TLoomMultiColumnDropDown(TComponent *AOwner);
    ~TLoomMultiColumnDropDown() override;

    TDropDownItems *Items() const { return FItems.get(); }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int GetItemIndex(const QString &Value) const;
    int LookupColumn() const { return FLookupColumn; }
    void SetLookupColumn(int Value) { FLookupColumn = Value; }
    int RowCount() const { return FItems->Count(); }
    void BeginUpdate() {}
    void EndUpdate();
    const TLookupList &LookupList() const { return FLookupList; }
    QString LookupEntry() const { return FLookupEntry; }
    // The first item whose lookup text begins with S (case by
    // CaseSensitive); -1 none.
    int FindLookup(const QString &S, QString &Found) const;

    TColor HeaderColor = 0xFFFFFF, HeaderColorTo = 0x808080;
    TColor LineColor = 0xF1EDEB, FixedLineColor = 0xD1BBA4;
    int HeaderHeight = 25;
    TFont *HeaderFont() { return &FHeaderFont; }
    bool ColumnSizing = false;
    bool ColumnSizeWithDropDown = true;
    bool DropDownAutoWidth = true;
    int DropDownRowHeight = 22;
    TColor SelectionTextColor = 0;
    bool CaseSensitive = false;
    bool MatchCase = false, MatchStart = true;
    bool WorkMode = true;

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectNextPage();
    void SelectPreviousPage();

    multicolumn::TLoomColGrid *Grid() const { return FGrid; }
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void SetComponentStyle(TLoomStyle AStyle) override;
    void Change() override;

    TNotifyEvent OnSelect;
    TDrawCellEvent OnDropDownDrawItem;
    TGetCellTextEvent OnDropDownGetItemText;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void AdjustDropDownHeight(int &Height) override;
    void DoDropDown() override;
    void PlaceDropDownControl() override;
    void SizeDropDown() override;
    void DoHideDropDown(bool CancelChanges) override;
    void DropDownResized() override;
    void WheelDown() override;
    void WheelUp() override;
    void ControlKeyDown(WORD &Key, TShiftState Shift) override;
    void ControlKeyUp(WORD &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void Dispatch(TMessage &Message) override;
    void ColumnWidthsFollowDropDown();

private:
    void ShowRow(int Item);

    std::unique_ptr<TDropDownItems> FItems;
    std::unique_ptr<TDropDownColumns> FColumns;
    multicolumn::TLoomColGrid *FGrid = nullptr;
    TLookupList FLookupList;
    TFont FHeaderFont;
    int FItemIndex = -1;
    int FLookupColumn = 0;
    QString FLookupEntry;
    bool FShowing = false;
    int FOldItemIndex = -1;
    bool FItemChange = false;
    int FItemIdx = 0, FItemSel = 0;
    bool FInChange = false;
};
