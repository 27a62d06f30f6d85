#pragma once

// TCustomGrid: the base of every table control. A scrolling block of cells
// with fixed (non-scrolling) rows at the top and fixed columns at the left,
// a current cell with a selection, keyboard and mouse navigation, column and
// row sizing and moving, scroll bars and one inplace editor.
//
// The grid holds no cell data: it asks its virtual slots. A derived grid
// paints a cell in DrawCell, vetoes a move of the current cell in SelectCell
// (asked before every move: keys, mouse, Col/Row writes, MoveColRow,
// FocusCell), exchanges text with the editor through GetEditText/SetEditText
// and hears about changes through TopLeftChanged, SizeChanged,
// ColWidthsChanged/RowHeightsChanged and ColumnMoved/RowMoved.
//
// Geometry. Client coordinates start at the top-left of the cell area (inside
// the border, without the scroll bars). Column c occupies ColWidths(c) pixels
// followed by a grid line of GridLineWidth pixels; the fixed columns come
// first, then the scrolling columns from LeftCol on. Rows likewise from
// TopRow. CellRect excludes the grid line; MouseToCell gives a point on the
// line the cell on its left (above it).
//
// Scroll bars. A bar shows when its axis has cells out of view (and
// ScrollBars allows it). Its thumb moves on 0..127; every user action on it
// arrives as WM_HSCROLL / WM_VSCROLL through the window procedure (low word
// of WParam: the SB_ code, high word: the thumb position, LParam 0), whose
// default handling calls the virtual ModifyScrollBar.
//
// Keys. Arrows, PgUp/PgDn, Home/End (Ctrl: to the first / last cell), Tab
// and Shift+Tab with goTabs, F2 (editor on, caret at the end), Enter (editor
// on/off unless goAlwaysShowEditor), Escape while editing (the text the
// editor opened with goes back), a typed character with goEditing (editor on
// with that character). Shift with the keys extends the selection.
//
// Mouse. A press selects (Shift: extends), a drag selects a range
// (goRangeSelect), a press near a column border in the fixed rows sizes it
// (goColSizing; the zone comes from CalcSizingState), a row border in the
// fixed columns likewise (goRowSizing), a drag of a fixed-row cell moves its
// column (goColMoving), of a fixed-column cell its row (goRowMoving). With
// goEditing a press on the current cell opens the editor.
//
// Right to left. A grid whose window is laid out right to left reads right to
// left: its columns stand from the right edge, the fixed ones rightmost.
// Every coordinate of the grid's interface (CellRect, MouseCoord, the mouse
// messages, child controls' bounds, ClientToScreen) still counts from the
// left edge; the grid mirrors at the boundary: the picture (a mirrored
// canvas, texts and pictures upright), the mouse, the child windows and the
// screen points. Left and Right are exchanged for the navigation.

#include "platform/grid/grid_types.h"

#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/wincontrol.h"

#include <vector>

class TInplaceEdit;
class QAbstractScrollArea;
class QScrollBar;

class TCustomGrid : public TCustomControl
{
public:
    explicit TCustomGrid(TComponent *owner);
    ~TCustomGrid() override;

    // ---- counts. Values below 1 become 1; a count at or below its fixed count
    // lowers the fixed count to count - 1. Virtual so that a derived grid
    // keeping state per column or row hears every write, through any pointer.
    int ColCount() const { return FColCount; }
    virtual void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    virtual void SetRowCount(int value);
    // Must stay below the count (EInvalidGridOperation otherwise). Setting one
    // puts the current cell, the anchor and the top-left cell at (FixedCols, FixedRows).
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);

    // ---- sizes. Setting a default size gives every column (row) that size.
    // Reading an index outside the grid gives the default; writing one raises.
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    // Sum of the widths (heights) of the shown cells and their lines.
    int GridWidth() const;
    int GridHeight() const;

    // ---- look
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    // With DefaultDrawing the grid fills each cell (highlight colours for the
    // selection) before DrawCell and draws the focus rectangle after it.
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);

    // ---- view
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    // Scrolling columns (rows) shown whole; at least 1 while there is one.
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // The cell's rectangle in client coordinates; an empty rectangle at the
    // origin when no part of the cell is in view.
    TRect CellRect(int ACol, int ARow) const;
    // The cell under a client point; (-1, -1) where there is none.
    TGridCoord MouseCoord(int X, int Y) const;
    void MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    // Where the rows and columns lie on the screen right now.
    void CalcDrawInfo(TGridDrawInfo &drawInfo) const;
    TRect ClientRect() const override;
    // Client points are those of the cell area (inside the border); these map
    // them, where the control's own mapping would count from the border.
    TPoint ClientToScreen(const TPoint &p) const;
    TPoint ScreenToClient(const TPoint &p) const;

    // ---- current cell and selection (the setters are virtual like the counts')
    int Col() const { return FCurrent.X; }
    virtual void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    virtual void SetRow(int value);
    // The block from the anchor to the current cell; with goRowSelect the
    // whole width of the scrolling columns.
    TGridRect Selection() const;
    // Sets the anchor to the block's top-left and the current cell to its
    // bottom-right, as given (no SelectCell question: this places a selection,
    // it is no move). Cells outside the grid raise EInvalidGridOperation.
    void SetSelection(const TGridRect &value);
    TGridCoord Anchor() const { return FAnchor; }
    // Moves the current cell (asking SelectCell); MoveAnchor makes the anchor
    // follow (else the selection grows with goRangeSelect); Show scrolls the
    // cell into view. A cell outside the grid raises EInvalidGridOperation.
    void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    // MoveColRow with Show, then the editor follows and OnClick fires.
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    TGridState GridState() const { return FGridState; }
    void SetGridState(TGridState value) { FGridState = value; }

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);

    // ---- editor
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    // The one editor, made on first use (null before).
    TInplaceEdit *InplaceEditor() const { return FInplaceEdit; }
    void ShowEditor();
    // Stores the editor's text through SetEditText, then hides it.
    void HideEditor();
    // Opens the editor and types the character into it.
    void ShowEditorChar(QChar ch);
    // Reloads the editor from the current cell.
    void InvalidateEditor();

    // ---- invalidation
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid();
    void InvalidateRect(const TGridRect &cells);
    // The cells are painted in the scroll area's viewport, which the scroll
    // area's own update or repaint leaves as it was: these reach it too.
    void Invalidate() override;
    void Repaint() override;

    // ---- moving: the column (row) at FromIndex goes to ToIndex, the ones in
    // between shift by one; sizes, the current cell and the anchor follow.
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);

    // ---- scroll bars (bar: SB_HORZ or SB_VERT)
    bool ScrollBarVisible(int bar) const;
    void ShowScrollBar(int bar, bool show);
    TGridScrollInfo GetScrollInfo(int bar) const;
    void SetScrollInfo(int bar, const TGridScrollInfo &info);
    int GetScrollPos(int bar) const { return GetScrollInfo(bar).Pos; }
    void SetScrollPos(int bar, int pos);

    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    QAbstractScrollArea *ScrollArea() const;

    // ---- right to left
    // The grid's window is laid out right to left.
    bool UseRightToLeftAlignment() const;
    // The cells are laid out from the right edge (the window reads right to
    // left and the derived grid mirrors its cells).
    virtual bool UseRightToLeftOrientation() const;
    // A client x (a pixel) where it shows, and back: the cell area's width
    // - 1 - X while the cells are laid out from the right, else X.
    int MirrorX(int X) const;
    // A client rectangle where it shows, and back.
    TRect MirrorRect(const TRect &R) const;
    // Where a client rectangle shows on the screen.
    TRect ClientRectToScreen(const TRect &R) const;
    // Repaints what shows of a client rectangle.
    void InvalidateClientRect(const TRect &R);
    int ChildWidgetLeft(int left, int width) const override;

protected:
    friend class TInplaceEdit;

    // ---- slots for a derived grid
    virtual bool SelectCell(int ACol, int ARow);
    virtual void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
    virtual void TopLeftChanged();
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    // Row heights follow an insertion (removal) of Count rows at At within the
    // first Limit rows, as the cell store's rows do: the heights behind move,
    // inserted rows (and rows that come free at the end) get the default.
    void ShiftRowHeights(int At, int Count, int Limit, bool Insert);
    // Reorders the heights of rows First .. First + Order.size() - 1 as a
    // sort moves the rows: row First + i takes the height of row
    // First + Order[i] (a permutation of 0 .. Order.size() - 1). One change.
    void PermuteRowHeights(int First, const std::vector<int> &Order);
    // The sizing state for a press (or hover) at (X, Y): gsColSizing within
    // 3 px left to 4 px right of a scrolling column's right border in the
    // fixed rows (goColSizing), gsRowSizing likewise for row borders in the
    // fixed columns (goRowSizing); Index is the cell being sized, SizingPos
    // the border's position and SizingOfs the distance of the point from it.
    virtual void CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs,
                                 TGridDrawInfo &FixedInfo);
    virtual bool BeginColumnDrag(int &Origin, int &Destination, const TPoint &MousePt);
    virtual bool EndColumnDrag(int &Origin, int &Destination, const TPoint &MousePt);
    virtual bool BeginRowDrag(int &Origin, int &Destination, const TPoint &MousePt);
    virtual bool EndRowDrag(int &Origin, int &Destination, const TPoint &MousePt);
    virtual bool CanGridAcceptKey(WORD Key, TShiftState Shift);
    virtual bool CanEditAcceptKey(QChar Key);
    virtual bool CanEditModify();
    // goEditing without goRowSelect, editor mode on, and the grid focused (or goAlwaysShowEditor).
    virtual bool CanEditShow();
    virtual TInplaceEdit *CreateEditor();
    virtual QString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    virtual QString GetEditMask(int ACol, int ARow);
    // Maximum length of the editor's text; 0 for none.
    virtual int GetEditLimit();
    // Acts on a scroll request: the SB_ code and, for the thumb codes, the
    // position on 0..127.
    virtual void ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft);
    // Decides which bars show and clamps the top-left cell into range. A bar
    // shows when its cells do not all fit, or always when the derived grid
    // keeps it (ScrollBarKept); the arrows of a bar whose cells all fit are
    // disabled.
    virtual void UpdateScrollRange();
    virtual bool ScrollBarKept(int bar) const { return false; }
    // One wheel notch: OnMouseWheelDown/Up, then (unless handled) the current
    // row moves one row. True when handled.
    virtual bool DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos);

    // ---- building blocks a derived grid calls
    void MoveTopLeft(int ALeft, int ATop);
    void ClampInView(const TGridCoord &coord);
    TGridCoord CalcCoordFromPoint(int X, int Y, const TGridDrawInfo &drawInfo) const;
    TGridCoord CalcMaxTopLeft(const TGridCoord &coord, const TGridDrawInfo &drawInfo) const;
    void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void MoveAnchor(const TGridCoord &newAnchor);
    // Shows, moves or reloads the editor for the current cell as editor mode asks.
    void UpdateEdit();
    // Stores the editor's text into its cell and hides it.
    void HideEdit();
    // Stores the editor's text into the cell being edited.
    void UpdateText();
    // The grid (or its editor) is the control the user works in.
    bool IsActiveControl() const;
    // The direction of an arrow key in the grid's own coordinates: Left and
    // Right exchanged while the cells are laid out from the right.
    WORD NavigationKey(WORD key) const;
    // The window's layout direction changed (or the derived grid's wish to
    // mirror): children are placed again and everything repaints.
    virtual void LayoutDirectionChanged();

    // ---- control overrides
    void Paint() override;
    void Dispatch(TMessage &message) override;
    void DefaultHandler(TMessage &message) override;
    QWidget *ClientWidget() const override;
    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(WORD &key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos) override;
    void DoExit() override;
    void Notification(TComponent *component, TOperation operation) override;

    TGridState FGridState = gsNormal;

private:
    class TGridWidget;

    // geometry (grid_geometry.cpp)
    const TGridDrawInfo &DrawInfo() const;
    void CalcDrawInfoXY(TGridDrawInfo &drawInfo, int width, int height) const;
    void CalcAxis(TGridAxisDrawInfo &axis, bool horz) const;
    int Extent(bool horz, int index) const;
    int LinePos(const TGridAxisDrawInfo &axis, bool horz, int index) const;
    int CalcMaxCell(const TGridAxisDrawInfo &axis, bool horz, int start) const;
    TRect BoxRect(int ALeft, int ATop, int ARight, int ABottom) const;
    void InvalidateDrawInfo() const { FDrawInfoValid = false; }
    void TopLeftMoved(const TGridCoord &oldTopLeft);
    void UpdateScrollPos();
    void ApplyScrollBars();
    void Relayout();
    int ScrollBarExtent() const;
    int FrameWidth() const;
    void ScrollBarAction(int bar, int action);
    void ScrollBarReleased(int bar);
    QScrollBar *Bar(int bar) const;
    // The width the cells are mirrored in, right to left.
    int MirrorWidth() const;
    // Places the child windows again when the width they are mirrored in
    // (0 left to right) changed.
    void SyncChildMirror();

    // painting (custom_grid.cpp)
    void PaintViewport(QEvent *event);
    void PaintCells(TCanvas &canvas, const QRect &dirty);
    TRect MoveMarkRect() const;
    void PaintLines(TCanvas &canvas);
    void SelectionMoved(const TGridRect &oldSel);
    void ChangeSize(int newColCount, int newRowCount);
    void Initialize();

    // input (grid_input.cpp)
    void CancelMode();
    void TimedScroll();
    void MoveAndScroll(int mouse, int cellHit, bool horz);
    void WMChar(TMessage &message);
    void WMGetDlgCode(TMessage &message);
    void HandleScrollMessage(TMessage &message, int bar);

    // editor (grid_editor.cpp)
    void UpdateEditor();
    void EditorKeyEscape();
    void NoteEditorClick();
    void UpdateSizingCursor(int x, int y);

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    std::vector<int> FColWidths;  // empty: every column has the default width
    std::vector<int> FRowHeights; // empty: every row has the default height
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    TColor FFixedColor = clBtnFace;
    bool FDefaultDrawing = true;
    TBorderStyle FBorderStyle = bsSingle;
    TScrollStyle FScrollBars = ssBoth;

    // sizing and moving by the mouse
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = -1;
    int FMovePos = -1;
    TPoint FLastMouse;

    // editor
    TInplaceEdit *FInplaceEdit = nullptr;
    bool FEditorMode = false;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    bool FInEditUpdate = false;

    // scroll bars and wheel
    bool FHorzBarShown = false;
    bool FVertBarShown = false;
    bool FTracking = false;  // a scroll thumb is being dragged
    bool FSyncingBars = false;
    bool FSizingCursor = false; // the viewport shows a split cursor over a border
    int FWheelAccumulator = 0;

    TGridWidget *FGridWidget = nullptr;
    QRect FPaintRect;
    bool FDestroying = false;
    int FChildMirror = 0; // the width the child windows are mirrored in
    mutable TGridDrawInfo FDrawInfo;
    mutable bool FDrawInfoValid = false;
};
