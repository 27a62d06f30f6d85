/*
 * Shows a drop-down list as a table of several columns and keeps the edit text, the chosen item
 * and the current table row in step. The grid half draws and sizes the cells and reports row moves
 * and picks through OnRowSelect and OnSelect; the drop-down half turns those into SetItemIndex,
 * which writes the text of the lookup column into the edit. On opening, BeforeDropDown copies the
 * settings into the grid and DoDropDown scrolls to the current item; FShowing is set between the
 * two so that row moves made by code are not taken as choices. On closing, DoHideDropDown takes
 * the current row or goes back to the item held before opening. Typing is completed against
 * FLookupList, which has to match the items and is rebuilt when the counts differ.
 */
#include "controls/editors/lists/multi_column_dropdown.h"
#include "controls/editors/dropdown/dropdown_draw.h"

#include "controls/editors/dropdown/dropdown_bars.h"
#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/dropdown/list_moves.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <algorithm>

namespace {

// Home and End are not among these keys, so with the table open they take the ordinary path of the
// base class.
bool IsTableKey(WORD Key) { return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN; }
} // namespace

namespace multicolumn {

TLoomColGrid::TLoomColGrid(TComponent *AOwner)
    : TStringGrid(AOwner), FColumns(std::make_unique<TDropDownColumns>(nullptr))
{
    // Row 0 is the column header, so item i sits in row i + 1; the conversions between Row and
    // ItemIndex further down rest on this.
    SetFixedRows(1);
    SetFixedCols(0);
    // DrawCell paints background, lines, image and text itself.
    SetDefaultDrawing(false);
    SetBorderStyle(bsNone);
    SetOptions((Options() - goRangeSelect - goDrawFocusSelected) + goHorzLine + goRowSelect);
    // The lines are drawn inside the cells (DrawCell); lines of the grid's
    // own would set the rows further apart than the pop-up is sized for.
    SetGridLineWidth(0);
}

TLoomColGrid::~TLoomColGrid() = default;

// The width is kept for DrawCell alone. The grid's own line width goes back to 0, or the rows
// would take more height than the pop-up was sized for.
void TLoomColGrid::SetLineWidth(int Value)
{
    FGridLineWidth = Value;
    SetGridLineWidth(0);
    Invalidate();
}

// Runs at each opening. The grid works on its own copy of the columns, and the drop-down pointer,
// the images and the fixed widths must be in place before the two auto-size calls at the end,
// which read them.
void TLoomColGrid::SyncFromDropDown(TLoomMultiColumnDropDown *AOwner)
{
    FLoomDropDown = AOwner;
    FColumns->Assign(AOwner->Columns());
    // A grid keeps at least one column even when the drop-down has none.
    SetColCount(std::max(1, FColumns->Count()));
    const int items = AOwner->Items()->Count();
    SetRowCount(items + 1);
    // Without items just the header row is left and there is no row 1 to make current.
    if (RowCount() > 1) {
        SetFixedRows(1);
        SetRow(1);
        SetRowCount(items + 1);
    }
    for (int i = 0; i < FColumns->Count(); ++i)
        SetColWidths(i, FColumns->Items(i)->Width());
    LineColor = AOwner->LineColor;
    FixedLineColor = AOwner->FixedLineColor;
    HeaderColor = AOwner->HeaderColor;
    HeaderColorTo = AOwner->HeaderColorTo;
    HeaderHeight = AOwner->HeaderHeight;
    FHeaderFont.Assign(*AOwner->HeaderFont());
    FImages = AOwner->Images();
    SetDefaultRowHeight(AOwner->DropDownRowHeight);
    // Comes after the default row height so that the header keeps a height of its own.
    SetRowHeights(0, HeaderHeight);
    SetOptions(AOwner->ColumnSizing ? Options() + goColSizing : Options() - goColSizing);
    // Columns before rows: the height of a wrapped text is measured against the final column
    // width.
    AutoSizeColumns();
    AutoSizeRows();
}

int TLoomColGrid::TotalWidth() { return TableTotalWidth(*this); }

// Takes the top left corner from CellRect but the size from the column and row settings, so a cell
// cut by the edge of the table is laid out as if whole. With a left edge of 80 and a column width
// of 100 the right edge is 180, wherever the visible part ends.
TRect TLoomColGrid::CellRectFull(int ACol, int ARow) const
{
    const TRect r = CellRect(ACol, ARow);
    return TRect(r.Left, r.Top, r.Left + ColWidths(ACol), r.Top + RowHeights(ARow));
}

// Tells DrawSelection which part of the selection bar a cell forms: 0 the whole bar, 1 its first
// cell, 2 its last, 3 one in between. Three columns without fixed ones give 1, 3, 2.
int TLoomColGrid::SelectionEndKind(int ACol) const
{
    const bool first = ACol == FixedCols();
    const bool last = ACol == ColCount() - 1;
    if (first && last)
        return 0;
    return first ? 1 : last ? 2 : 3;
}

// Does nothing until the grid sits in a drop-down form and knows its drop-down. The width found is
// written to the grid, to its column copy and to the drop-down's own column, so that
// ColumnWidthsFollowDropDown later starts from the measured width.
void TLoomColGrid::AutoSizeColumn(int Column)
{
    if (!FLoomDropDown || Column < 0 || Column >= FColumns->Count() || !FColumns->Items(Column)->AutoSize() ||
        !dynamic_cast<TDropDownForm *>(Parent()))
        return;
    TDropDownColumn *col = FColumns->Items(Column);
    const TDropDownItems &items = *FLoomDropDown->Items();
    const int widest = ItemColumnWidth(*col, Column, items, items.Count(), FImages);
    SetColWidths(Column, widest);
    col->SetWidth(widest);
    // The copy dates from the last sync, so the drop-down may by now have fewer columns.
    if (Column < FLoomDropDown->Columns()->Count())
        FLoomDropDown->Columns()->Items(Column)->SetWidth(widest);
}

void TLoomColGrid::AutoSizeColumns()
{
    for (int c = 0; c < FColumns->Count(); ++c)
        if (FColumns->Items(c)->AutoSize())
            AutoSizeColumn(c);
}

// Rows keep the default height unless some column wraps its text.
void TLoomColGrid::AutoSizeRows()
{
    if (!FLoomDropDown || !dynamic_cast<TDropDownForm *>(Parent()) || !AnyWordwrapColumn(*FColumns))
        return;
    const TDropDownItems &items = *FLoomDropDown->Items();
    // A one-pixel bitmap supplies a canvas for measuring, so the grid's own canvas is left alone.
    TBitmap scratch(1, 1);
    TCanvas &canvas = *scratch.Canvas();
    const auto width = [this](int c) { return ColWidths(c); };
    // The second bound guards against a grid that has fewer rows than the items need.
    for (int i = 0; i < items.Count() && i + 1 < RowCount(); ++i)
        SetRowHeights(i + 1, ItemRowHeight(*items.Items(i), *FColumns, FImages, canvas, width, DT_EDITCONTROL));
}

// A drawing event replaces everything here. Otherwise the text is settled in steps: the grid's
// cell, then the item's text if it has one, then the text event; header rows drop the result and
// show the column's header. Background, lines, image and text follow in that order, each painted
// over the one before.
void TLoomColGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    TCanvas &c = *Canvas();
    if (FLoomDropDown && FLoomDropDown->OnDropDownDrawItem) {
        FLoomDropDown->OnDropDownDrawItem(FLoomDropDown, ACol, ARow, &c, ARect);
        return;
    }
    // The full cell is used instead of ARect, so that centred and right-aligned text does not
    // shift when the cell is partly scrolled out.
    TRect r = CellRectFull(ACol, ARow);
    int image = -1;
    QString text = ARow >= 0 ? Cells(ACol, ARow) : QString();
    TColor colour = Color();
    TAlignment align = TAlignment::taLeftJustify;
    bool wrap = false, ellipsis = false;
    const bool data = ARow >= FixedRows();
    if (ACol < FColumns->Count() && ACol >= FixedCols()) {
        const TDropDownColumn *col = FColumns->Items(ACol);
        colour = col->Color();
        align = col->Alignment();
        wrap = col->Wordwrap();
        ellipsis = col->Ellipsis();
        c.SetFont(*col->Font());
        if (FLoomDropDown && ARow >= 1 && ARow <= FLoomDropDown->Items()->Count()) {
            const TDropDownItem *it = FLoomDropDown->Items()->Items(ARow - 1);
            if (col->ColumnType() == ctImage)
                image = it->ImageIndex();
            // An item with no text for this column leaves the grid's own cell text in place.
            if (it->HasTextAt(ACol))
                text = it->TextAt(ACol);
        }
    } else {
        c.SetFont(FHeaderFont);
    }
    if (FLoomDropDown && FLoomDropDown->OnDropDownGetItemText)
        FLoomDropDown->OnDropDownGetItemText(FLoomDropDown, ACol, ARow, text);
    const bool selected = data && AState.Contains(gdSelected);
    if (data) {
        if (!selected) {
            c.Brush()->SetStyle(bsSolid);
            c.Brush()->SetColor(colour);
            // Rectangle outlines with the pen, so the pen takes the fill colour to leave no
            // visible frame.
            c.Pen()->SetColor(colour);
            c.Pen()->SetWidth(1);
            c.Rectangle(r);
        } else if (FLoomDropDown) {
            FLoomDropDown->DrawSelection(c, r, colour, SelectionEndKind(ACol));
        } else {
            c.Brush()->SetColor(clActiveCaption);
            c.FillRect(r);
        }
    } else {
        text.clear();
        if (FLoomDropDown && ACol < FColumns->Count()) {
            text = FColumns->Items(ACol)->Header();
            image = -1;
        }
        // One missing colour means a flat header in HeaderColor; the Office 2010 styles set
        // HeaderColorTo to clNone for this.
        if (HeaderColor == clNone || HeaderColorTo == clNone) {
            c.Brush()->SetColor(HeaderColor);
            c.FillRect(r);
        } else if (FLoomDropDown) {
            FLoomDropDown->DrawGradientBackground(c, HeaderColor, HeaderColorTo, 80, r, true);
        } else {
            DrawSteppedGradient(c, HeaderColor, HeaderColorTo, 80, r, false);
        }
    }
    // Grid lines.
    int k = 1;
    if (data) {
        if (FGridLineWidth > 0)
            c.Pen()->SetColor(LineColor);
        c.Pen()->SetWidth(FGridLineWidth);
        // Half the line width, rounded up, moves the line's centre inside the cell: widths 1 and 2
        // give 1, width 3 gives 2. At width 1 the horizontal line lies on Bottom - 1, the last
        // pixel row of the cell.
        k = (FGridLineWidth + 1) / 2;
    } else {
        c.Pen()->SetColor(FixedLineColor);
        c.Pen()->SetWidth(1);
    }
    const TGridOptions o = Options();
    if (data ? o.Contains(goHorzLine) : o.Contains(goFixedHorzLine)) {
        c.MoveTo(r.Left - k + 1, r.Bottom - k);
        c.LineTo(r.Right - k + 1, r.Bottom - k);
    }
    if (data ? o.Contains(goVertLine) : o.Contains(goFixedVertLine)) {
        c.MoveTo(r.Right - k, r.Bottom - k);
        c.LineTo(r.Right - k, r.Top - k);
    }
    c.Pen()->SetWidth(1);
    // Keeps image and text clear of the lines.
    r = TRect(r.Left + FGridLineWidth, r.Top + FGridLineWidth, r.Right - FGridLineWidth, r.Bottom - FGridLineWidth);
    TRect t = r;
    TImageList *images = FLoomDropDown ? FLoomDropDown->Images() : nullptr;
    if (images && image >= 0) {
        // A lower image is centred, one as high as the cell or higher starts at its top: 16 pixels
        // in a height of 20 begin 2 pixels down.
        const int y = images->Height() < r.Height() ? r.Top + (r.Height() - images->Height()) / 2 : r.Top;
        images->Draw(c, r.Left + 2, y, image);
        // Two pixels of margin before the image and two between image and text.
        t.Left = r.Left + images->Width() + 4;
    } else {
        t.Left = r.Left + 2;
    }
    if (text.isEmpty())
        return;
    unsigned flags = DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX;
    flags |= wrap ? (DT_WORDBREAK | DT_EDITCONTROL) : DT_SINGLELINE;
    flags |= align == TAlignment::taRightJustify ? DT_RIGHT : align == TAlignment::taCenter ? DT_CENTER : DT_LEFT;
    if (ellipsis)
        flags |= DT_END_ELLIPSIS;
    // Set after the column's font was put on the canvas, which would otherwise bring back its own
    // colour.
    if (selected && FLoomDropDown)
        c.Font()->SetColor(FLoomDropDown->SelectionTextColor);
    if (!data)
        c.SetFont(FHeaderFont);
    // A clear brush lets the background painted above show through behind the letters; it is made
    // solid again for the next cell.
    c.Brush()->SetStyle(bsClear);
    c.DrawText(text, t, flags);
    c.Brush()->SetStyle(bsSolid);
}

void TLoomColGrid::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

// The event is raised after the base has accepted the cell, so a refused move reports nothing.
// ARow counts the header: the first item is reported as 1.
bool TLoomColGrid::SelectCell(int ACol, int ARow)
{
    const bool ok = TStringGrid::SelectCell(ACol, ARow);
    if (ok && OnRowSelect)
        OnRowSelect(ARow);
    return ok;
}

// A key makes the current row count as a deliberate choice, which DoHideDropDown checks when the
// pop-up closes.
void TLoomColGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    FConfirmSelection = true;
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
        // Alt+Up and Alt+Down belong to the drop-down. The Alt bit is passed in the key data
        // because the drop-down reads the shift state from there.
        if (FLoomDropDown)
            FLoomDropDown->Perform(WM_KEYDOWN, Key, KF_ALTDOWN_BIT);
        Key = 0;
        return;
    }
    // Kept because the base may change Key while handling it.
    const WORD key = Key;
    TStringGrid::KeyDown(Key, Shift);
    if (key == VK_RETURN)
        DoSelect();
}

void TLoomColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FConfirmSelection = true;
    FPressedRow = -1;
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    // Read before the base call, which may scroll; a different top row afterwards shows that the
    // press moved the table.
    const int top = TopRow();
    TStringGrid::MouseDown(Button, Shift, X, Y);
    // A press on the row the table's bottom edge cuts makes it current and
    // scrolls it into view, out from under the pointer. The click is on that
    // row: no drag may take the row that moved under the pointer, and the
    // release picks the pressed row.
    if (Button == mbLeft && r >= FixedRows() && r < RowCount() && Row() == r && TopRow() != top) {
        Perform(CM_CANCELMODE);
        FPressedRow = r;
    }
}

// The hit row just decides whether the release counts: on the header or outside the rows it picks
// nothing. The item taken is the grid's current row, read by the OnSelect handler.
void TLoomColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TStringGrid::MouseUp(Button, Shift, X, Y);
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    // If row 9 was pressed and the table scrolled up by one, the pointer is now over row 10, yet
    // the release still belongs to row 9. A release outside the table does not get this treatment.
    if (FPressedRow >= 0 && ClientRect().Contains(TPoint(X, Y)))
        r = FPressedRow;
    FPressedRow = -1;
    if (r >= FixedRows() && r < RowCount())
        DoSelect();
}

// Tab is swallowed here, and Enter and Escape are claimed as special keys so that they reach the
// table instead of the dialog's buttons.
void TLoomColGrid::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_TAB)
        return;
    if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    }
    if (Message.Msg == WM_MOUSEWHEEL) {
        // While the flag is set the OnRowSelect handler ignores row moves. Clearing
        // FConfirmSelection also keeps a row reached by the wheel from being taken on closing,
        // until a key or a mouse press confirms it.
        FMouseWheelSelection = true;
        FConfirmSelection = false;
        TStringGrid::WndProc(Message);
        FMouseWheelSelection = false;
        return;
    }
    TStringGrid::WndProc(Message);
}

} // namespace multicolumn

// ---------------------------------------------------------------- the drop-down

TLoomMultiColumnDropDown::TLoomMultiColumnDropDown(TComponent *AOwner)
    : TLoomCustomDropDown(AOwner), FItems(std::make_unique<TDropDownItems>(nullptr)),
      FColumns(std::make_unique<TDropDownColumns>(nullptr))
{
    SetDropDownColor(clWhite);
    SetDropDownHeight(200);
    // Also sets the two line colours, through the version in this class.
    SetSelectionColorStyle(scOffice2007);
    Init();
}

TLoomMultiColumnDropDown::~TLoomMultiColumnDropDown() = default;

// An index past the end is ignored and the current item stays. A negative one clears the choice
// and the text, as does a negative lookup column for the text alone.
void TLoomMultiColumnDropDown::SetItemIndex(int Value)
{
    if (Value >= FItems->Count())
        return;
    FItemIndex = Value;
    const TDropDownItem *it = Value >= 0 ? FItems->Items(Value) : nullptr;
    // A missing text reads as empty.
    ShowText(it && FLookupColumn >= 0 ? it->TextAt(FLookupColumn) : QString(), 0, 0);
}

// The comparison is exact and minds the case; of several equal texts the first item wins.
int TLoomMultiColumnDropDown::GetItemIndex(const QString &Value) const
{
    // An item without a text in the lookup column counts as empty rather
    // than failing the whole lookup.
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->HasTextAt(FLookupColumn) && FItems->Items(i)->TextAt(FLookupColumn) == Value)
            return i;
    return -1;
}

// Rebuilds the list that typing is matched against. Callers that change item texts without
// changing their number must call this themselves, since the automatic rebuilds notice a different
// count and nothing else.
void TLoomMultiColumnDropDown::EndUpdate()
{
    if (FLookupColumn < 0 || FItems->Count() == 0)
        return;
    FLookupList.Build(*FItems, FLookupColumn);
}

// Finds an item by the beginning of its text. Its index is used directly as an item index, so
// FLookupList has to keep the order of the items. The cast allows a const lookup to refresh what
// is merely a cache.
int TLoomMultiColumnDropDown::FindLookup(const QString &S, QString &Found) const
{
    if (FLookupList.Count() != FItems->Count())
        const_cast<TLoomMultiColumnDropDown *>(this)->EndUpdate();
    const int i = FLookupList.FindPrefix(S, CaseSensitive);
    Found = i >= 0 ? FLookupList.Text(i) : QString();
    return i;
}

// This and the five moves below leave the target to List_Move_Target; a negative answer means no
// move and keeps the item and the text as they are.
void TLoomMultiColumnDropDown::SelectFirst()
{
    if (const int i = List_Move_Target(TListMove::First, FItemIndex, FItems->Count()); i >= 0)
        SetItemIndex(i);
}

void TLoomMultiColumnDropDown::SelectLast()
{
    if (const int i = List_Move_Target(TListMove::Last, FItemIndex, FItems->Count()); i >= 0)
        SetItemIndex(i);
}

void TLoomMultiColumnDropDown::SelectNext()
{
    if (const int i = List_Move_Target(TListMove::Next, FItemIndex, FItems->Count()); i >= 0)
        SetItemIndex(i);
}

void TLoomMultiColumnDropDown::SelectPrevious()
{
    if (const int i = List_Move_Target(TListMove::Previous, FItemIndex, FItems->Count()); i >= 0)
        SetItemIndex(i);
}

void TLoomMultiColumnDropDown::SelectNextPage()
{
    if (const int i = List_Move_Target(TListMove::NextPage, FItemIndex, FItems->Count()); i >= 0)
        SetItemIndex(i);
}

void TLoomMultiColumnDropDown::SelectPreviousPage()
{
    if (const int i = List_Move_Target(TListMove::PreviousPage, FItemIndex, FItems->Count()); i >= 0)
        SetItemIndex(i);
}

// The style fills in the line colours through the two references, so colours set by hand are to be
// assigned after this call.
void TLoomMultiColumnDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    SelectionStyleLineColors(Value, LineColor, FixedLineColor);
    TLoomCustomDropDown::SetSelectionColorStyle(Value);
}

// Lays the table's own colours over what the base sets for a style. A style without a row in the
// list leaves the header, line and selection settings of this class untouched.
void TLoomMultiColumnDropDown::SetComponentStyle(TLoomStyle AStyle)
{
    TLoomCustomDropDown::SetComponentStyle(AStyle);
    struct TRow
    {
        TLoomStyle Style;
        TColor Header, HeaderTo;
        // Empty means the header font keeps the colour it has.
        std::optional<TColor> Font;
        TSelectionColorStyle Selection;
        TColor Line;
        // Filled in for the rows with scCustom, which name their selection colour here instead of
        // relying on a named selection style.
        std::optional<TColor> SelectionColour;
        TColor SelectionText;
    };
    const TColor navy = RGB(0x00, 0x2D, 0x96);
    const TColor o2010 = RGB(0xCF, 0xDD, 0xEE);
    static const TRow rows[] = {
        {tsOffice2003Blue, RGB(0x59, 0x87, 0xD6), RGB(0x03, 0x38, 0x93), clWhite, scOffice2007, navy, {}, clBlack},
        {tsOffice2003Silver, RGB(0xA5, 0xA4, 0xBD), RGB(0x75, 0x74, 0x95), {}, scOffice2007, RGB(0x7C, 0x7C, 0x94), {}, clBlack},
        {tsOffice2003Olive, RGB(0xAF, 0xC0, 0x82), RGB(0x63, 0x7A, 0x44), {}, scOffice2007, RGB(0x60, 0x80, 0x58), {}, clBlack},
        {tsOffice2003Classic, RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80), {}, scOffice2007, RGB(0x80, 0x80, 0x80), {}, clBlack},
        {tsOffice2007Luna, RGB(0xE3, 0xEF, 0xFF), RGB(0xAF, 0xD2, 0xFF), RGB(0x08, 0x37, 0x72), scOffice2007, RGB(0xAF, 0xD2, 0xFF), {}, clBlack},
        {tsOffice2007Obsidian, RGB(0xF0, 0xF1, 0xF2), RGB(0xBD, 0xC2, 0xC9), RGB(0x37, 0x3C, 0x43), scOffice2007, RGB(0x4C, 0x53, 0x5C), {}, clBlack},
        {tsWindowsXP, clBtnFace, clBtnFace, clBlack, scCustom, RGB(0xC0, 0xC0, 0xC0), clHighlight, clHighlightText},
        {tsWhidbey, RGB(0xEF, 0xEE, 0xEB), RGB(0x98, 0x98, 0x7E), clWhite, scOffice2007, navy, {}, clBlack},
        {tsOffice2007Silver, RGB(0xF6, 0xF7, 0xF8), RGB(0xDB, 0xE0, 0xE8), RGB(0x15, 0x42, 0x8B), scOffice2007, RGB(0x6F, 0x70, 0x74), {}, clBlack},
        {tsWindowsVista, RGB(0xF9, 0xFD, 0xFF), RGB(0xF0, 0xFA, 0xFF), clBlack, scWindowsVista, RGB(0xDA, 0xF2, 0xFC), {}, clBlack},
        {tsWindows7, RGB(0xFA, 0xFB, 0xFD), RGB(0xEB, 0xF3, 0xFD), clBlack, scWindows7, RGB(0xB8, 0xD6, 0xFB), {}, clBlack},
        {tsTerminal, clBtnFace, clBtnFace, clBlack, scCustom, RGB(0x80, 0x80, 0x80), clHighlight, clHighlightText},
        {tsOffice2010Blue, RGB(0xCD, 0xDB, 0xED), clNone, RGB(0x1E, 0x39, 0x5B), scCustom, o2010, RGB(0xFF, 0xD0, 0x6C), clBlack},
        {tsOffice2010Silver, RGB(0xE5, 0xE9, 0xED), clNone, RGB(0x1E, 0x39, 0x5B), scCustom, o2010, RGB(0xFF, 0xD0, 0x6C), clBlack},
        {tsOffice2010Black, RGB(0x82, 0x82, 0x82), clNone, RGB(0xD6, 0xD7, 0xD7), scCustom, o2010, RGB(0xFF, 0xD0, 0x6C), clBlack},
    };
    for (const TRow &r : rows) {
        if (r.Style != AStyle)
            continue;
        HeaderColor = r.Header;
        HeaderColorTo = r.HeaderTo;
        if (r.Font)
            FHeaderFont.SetColor(*r.Font);
        // Must come before the assignments below: it sets both line colours, and the row's Line
        // has to win.
        SetSelectionColorStyle(r.Selection);
        if (r.SelectionColour) {
            SetSelectionColor(*r.SelectionColour);
            SetSelectionColorTo(*r.SelectionColour);
        }
        LineColor = FixedLineColor = r.Line;
        SelectionTextColor = r.SelectionText;
        return;
    }
}

// ---- the pop-up

void TLoomMultiColumnDropDown::CreateDropDownForm()
{
    // May run again for a form that already has its grid; the check below keeps it from being made
    // and wired twice.
    TLoomCustomDropDown::CreateDropDownForm();
    if (FGrid)
        return;
    FGrid = new multicolumn::TLoomColGrid(DropDownForm());
    FGrid->SetParent(DropDownForm());
    FGrid->SetDropDown(this);
    FGrid->SetBounds(0, 0, std::max(Width(), 100), 180);
    FGrid->SetColor(DropDownColor());
    // Moving through the open table updates the edit at once. Wheel moves and rows set by code
    // during opening or lookup are left out; row - 1 drops the header.
    FGrid->OnRowSelect = [this](int row) {
        if (FGrid->MouseWheelSelection() || FShowing)
            return;
        SetItemIndex(row - 1);
    };
    // The item is set and the pop-up closed before the drop-down's own OnSelect, so a handler
    // already sees the new ItemIndex.
    FGrid->OnSelect = [this](TObject *) {
        if (FGrid->ConfirmSelection())
            SetItemIndex(FGrid->Row() - 1);
        DoHideDropDown(false);
        if (OnSelect)
            OnSelect(this);
    };
}

void TLoomMultiColumnDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    if (DropDownForm())
        DropDownForm()->CancelOnDeActivate = false;
    // Stays set until the end of DoDropDown, because the sync and the SetRow calls move the
    // current row without the user choosing anything.
    FShowing = true;
    if (FGrid) {
        FGrid->SyncFromDropDown(this);
        FGrid->SetOptions(FGrid->Options() + goThumbTracking);
        FGrid->SetColor(DropDownColor());
        // Item 4 is row 5. With no item chosen, -1 + 1 gives 0, and the limit makes row 1 current
        // rather than the header.
        if (FGrid->RowCount() > 1)
            FGrid->SetRow(std::max(1, FItemIndex + 1));
    }
    // What DoHideDropDown returns to on cancel.
    FOldItemIndex = FItemIndex;
}

// Only bars that are shown count, since a hidden header or footer takes no room from the rows.
void TLoomMultiColumnDropDown::AdjustDropDownHeight(int &Height)
{
    int bars = 0;
    if (TDropDownForm *form = DropDownForm()) {
        if (form->Header && DropDownHeader()->Visible())
            bars += form->Header->Height();
        if (form->Footer && DropDownFooter()->Visible())
            bars += form->Footer->Height();
    }
    Height = SnapDropDownHeight(Height, bars, HeaderHeight, DropDownRowHeight, 0);
}

void TLoomMultiColumnDropDown::DoDropDown()
{
    TLoomCustomDropDown::DoDropDown();
    ColumnWidthsFollowDropDown();
    if (FGrid && FGrid->RowCount() > 1) {
        const int row = std::max(1, FItemIndex + 1);
        FGrid->SetRow(row);
        const int visible = FGrid->VisibleRowCount();
        // Scrolls just when the row is out of view, and then makes it the last visible one. With 8
        // visible rows and item 19, row 20 gives a top row of 13, so rows 13 to 20 show. The limit
        // of 1 keeps the header out of the scrolled part.
        if (row < FGrid->TopRow() || row >= FGrid->TopRow() + visible)
            FGrid->SetTopRow(std::max(1, row - visible + 1));
    }
    FShowing = false;
}

void TLoomMultiColumnDropDown::PlaceDropDownControl()
{
    // The base places whatever control is registered, so the grid is registered first.
    if (FGrid && DropDownControl() != FGrid)
        SetDropDownControl(FGrid);
    TLoomCustomDropDown::PlaceDropDownControl();
}

void TLoomMultiColumnDropDown::SizeDropDown()
{
    TLoomCustomDropDown::SizeDropDown();
    TDropDownForm *form = DropDownForm();
    if (!DropDownAutoWidth || !form || !FGrid)
        return;
    // The alignment is lifted while the width is set, since an aligned grid would be stretched to
    // the form again. The form then takes the grid's width plus both borders, 240 and 1 giving
    // 242, and the grid fills it once more.
    FGrid->SetAlign(alNone);
    FGrid->SetBounds(FGrid->Left(), FGrid->Top(), FGrid->TotalWidth(), FGrid->Height());
    form->SetBounds(form->Left(), form->Top(), FGrid->Width() + 2 * DropDownBorderWidth(), form->Height());
    FGrid->SetAlign(alClient);
}

void TLoomMultiColumnDropDown::DoHideDropDown(bool CancelChanges)
{
    TDropDownForm *form = DropDownForm();
    // Must be read before the base call, which hides the form. A call with the pop-up already
    // closed then changes no item.
    const bool open = form && form->Visible() && FGrid;
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    if (!open)
        return;
    // Cancel restores the item from before opening; otherwise the current row is taken if a key or
    // mouse press confirmed it. After mere wheel scrolling the item stays as it was.
    if (CancelChanges)
        SetItemIndex(FOldItemIndex);
    else if (FGrid->ConfirmSelection())
        SetItemIndex(FGrid->Row() - 1);
    FOldItemIndex = FItemIndex;
}

void TLoomMultiColumnDropDown::DropDownResized()
{
    TLoomCustomDropDown::DropDownResized();
    ColumnWidthsFollowDropDown();
}

// Starts from the widths stored in the columns, not from those in the grid, so repeated resizing
// does not add up rounding errors.
void TLoomMultiColumnDropDown::ColumnWidthsFollowDropDown()
{
    if (!ColumnSizeWithDropDown || !FGrid || FColumns->Count() == 0 || !DropDownForm())
        return;
    std::vector<int> widths;
    for (int i = 0; i < FColumns->Count(); ++i)
        widths.push_back(FColumns->Items(i)->Width());
    int avail = DropDownForm()->Width();
    // When the rows do not all fit, the scroll bar takes part of the width: 8 visible rows and the
    // header make 9, fewer than 21 rows.
    if (FGrid->VisibleRowCount() + FGrid->FixedRows() < FGrid->RowCount())
        avail -= kScrollBarWidth;
    const std::vector<int> spread = SpreadColumnWidths(widths, avail);
    for (int i = 0; i < FGrid->ColCount() && i < int(spread.size()); ++i)
        FGrid->SetColWidths(i, spread[size_t(i)]);
}

void TLoomMultiColumnDropDown::WheelDown()
{
    TLoomCustomDropDown::WheelDown();
    SelectNext();
}

void TLoomMultiColumnDropDown::WheelUp()
{
    TLoomCustomDropDown::WheelUp();
    SelectPrevious();
}

// ---- keys in the open table

void TLoomMultiColumnDropDown::ControlKeyDown(WORD &Key, TShiftState Shift)
{
    // The table moves on these keys by itself; with Alt they go on to the base class.
    if (IsTableKey(Key) && !Shift.Contains(ssAlt))
        return;
    if (Key == VK_RETURN) {
        DoHideDropDown(false);
        return;
    }
    if (Key == VK_ESCAPE) {
        DoHideDropDown(true);
        return;
    }
    TLoomCustomDropDown::ControlKeyDown(Key, Shift);
}

void TLoomMultiColumnDropDown::ControlKeyUp(WORD &Key, TShiftState Shift)
{
    if (IsTableKey(Key) && !Shift.Contains(ssAlt))
        return;
    TLoomCustomDropDown::ControlKeyUp(Key, Shift);
}

// Turns an item index into a row by adding the header, and puts a row that is out of view at the
// top. Callers set FShowing around it so that the row change does not rewrite the edit text.
void TLoomMultiColumnDropDown::ShowRow(int Item)
{
    if (!FGrid)
        return;
    const int row = Item + FGrid->FixedRows();
    if (row < FGrid->TopRow() || row >= FGrid->TopRow() + FGrid->VisibleRowCount())
        FGrid->SetTopRow(row);
    FGrid->SetRow(row);
    FGrid->SetCol(0);
}

// Searches as the user types in the open table. FLookupEntry collects the keys: with Berlin and
// Bonn, B finds Berlin and Bo then finds Bonn. If the longer entry matches nothing, the last key
// alone is tried as the start of a new one.
void TLoomMultiColumnDropDown::ControlKeyPress(QChar &Key)
{
    const char16_t c = Key.unicode();
    const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    const bool excluded = c == u'\r' || c == 27 || c == VK_PRIOR || c == VK_NEXT || c == VK_END || c == VK_HOME ||
                          c == VK_UP || c == VK_DOWN;
    if (excluded && !alt) {
        FLookupEntry.clear();
        return;
    }
    // In an editable table the keys belong to the cell being edited.
    if (FGrid && FGrid->Options().Contains(goEditing))
        return;
    if (c != 8 && c != 9)
        FLookupEntry += Key;
    // Backspace shortens the text, or removes its selected part, without a new search. The entry
    // is cleared, so the next key starts a fresh one.
    if (c == 8) {
        QLineEdit *e = Widget();
        if (!e->hasSelectedText()) {
            FLookupEntry.chop(1);
            ShowText(FLookupEntry, int(FLookupEntry.size()), 0);
        } else {
            QString t = e->text();
            t.remove(e->selectionStart(), int(e->selectedText().size()));
            ShowText(t, int(t.size()), 0);
        }
        FLookupEntry.clear();
        return;
    }
    QString found;
    int item = FindLookup(FLookupEntry, found);
    if (item >= 0) {
        FItemIndex = item;
        // Shows the whole text with the part not yet typed selected: Bo finding Bonn gives start 2
        // and length 2, so further typing replaces the rest.
        ShowText(found, int(FLookupEntry.size()), int(found.size()) - int(FLookupEntry.size()));
    } else {
        item = FindLookup(QString(Key), found);
        if (item >= 0) {
            FItemIndex = item;
            ShowText(found, 0, 0);
            FLookupEntry = QString(Key);
        }
    }
    if (item < 0) {
        FLookupEntry.clear();
        return;
    }
    // Without this, the row change would call SetItemIndex, which shows the text anew and loses
    // the selected rest.
    FShowing = true;
    ShowRow(item);
    FShowing = false;
}

// ---- typing in the edit

void TLoomMultiColumnDropDown::Dispatch(TMessage &Message)
{
    // Keys typed in the edit while the table is open (an unactivated
    // pop-up) act on the table.
    if (DroppedDown() && FGrid && !FGrid->Focused()) {
        const bool alt = KeyDataToShiftState(Message.LParam).Contains(ssAlt);
        if (Message.Msg == WM_KEYDOWN && !alt && IsTableKey(WORD(Message.WParam))) {
            // Sent as a key press to the grid, so its KeyDown also marks the row as confirmed.
            FGrid->Perform(WM_KEYDOWN, Message.WParam, Message.LParam);
            Message.Result = 1;
            return;
        }
        // Codes below 32, such as Backspace and Enter, are not searched for and go on to the edit.
        if (Message.Msg == WM_CHAR && Message.WParam >= 32) {
            QChar key(char16_t(Message.WParam));
            ControlKeyPress(key);
            Message.Result = 1;
            return;
        }
    }
    if (Message.Msg != WM_KEYDOWN) {
        TLoomCustomDropDown::Dispatch(Message);
        return;
    }
    const WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    TLoomCustomDropDown::Dispatch(Message);
    // Checked after the base has handled the key, which may have opened the table; the item then
    // must not move as well.
    if (!Enabled() || shift.Contains(ssAlt) || DroppedDown())
        return;
    switch (key) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_END:
        // In an editable edit, Home and End move the caret and must not change the item.
        if (!EditorEnabled())
            SelectLast();
        break;
    case VK_HOME:
        if (!EditorEnabled())
            SelectFirst();
        break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    default: break;
    }
}

// WorkMode tells Change whether to complete the text. It is off after Backspace, Delete and
// Escape, or the completion would put back at once what was just removed.
void TLoomMultiColumnDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    if (FLookupColumn < 0 || FItems->Count() == 0) {
        TLoomCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_BACK || Key == VK_ESCAPE || Key == VK_DELETE) {
        WorkMode = false;
    } else if (Key == VK_RETURN) {
        const int i = FLookupList.IndexOf(RawText(), false);
        if (i >= 0) {
            ShowText(FLookupList.Text(i), int(FLookupList.Text(i).size()), 0);
            SetItemIndex(i);
            Change();
        }
        if (ReturnIsTab()) {
            // The Tab is posted, so it arrives after this key has been dealt with; Key is cleared
            // to keep the Enter from acting too.
            PostMessage(WM_KEYDOWN, VK_TAB, 0);
            Key = 0;
        }
    } else {
        WorkMode = true;
    }
    const WORD key = Key;
    TLoomCustomDropDown::KeyDown(Key, Shift);
    // The item is looked up from the text the edit holds once the base has handled Escape.
    if (key == VK_ESCAPE)
        SetItemIndex(FLookupList.IndexOf(RawText(), true));
}

// Enter that became a Tab on key-down is no character: handed on, it would
// reach the key-press event and, without default handling, the dialog's
// default button as well.
void TLoomMultiColumnDropDown::KeyPress(QChar &Key)
{
    if (ReturnIsTab() && Key == QChar(u'\r')) {
        Key = QChar();
        return;
    }
    TLoomCustomDropDown::KeyPress(Key);
}

void TLoomMultiColumnDropDown::KeyUp(WORD &Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && ReturnIsTab()))
        TLoomCustomDropDown::KeyUp(Key, Shift);
    // A completion found by Change is settled here, on key release.
    if (!FItemChange)
        return;
    SetItemIndex(FItemIdx);
    const QString text = RawText();
    // SetItemIndex has shown the text without a selection, so the untyped end is selected again.
    // For Bonn with 2 letters typed the call gets 4 and -2: from the end back to the typed part.
    ShowText(text, int(text.size()), -(int(text.size()) - FItemSel));
    FItemChange = false;
}

// Completes the typed text. Showing the completion changes the edit and may lead back here, so
// FInChange stops the second round; WorkMode limits it to keys that add text.
void TLoomMultiColumnDropDown::Change()
{
    FItemChange = false;
    TLoomCustomDropDown::Change();
    if (FInChange || HasState(csDesigning) || !WorkMode)
        return;
    FInChange = true;
    const QString text = RawText();
    SetModifiedFlag(!text.isEmpty());
    if (FLookupList.Count() != FItems->Count())
        EndUpdate();
    QLineEdit *e = Widget();
    // If the end of an earlier completion is still selected, what the user typed stops where the
    // selection starts.
    const int caret = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const TCompletion c = CompleteTyped(text, caret, FLookupList, MatchCase);
    if (c.Matched) {
        // FItemIndex changes at once, while the index and the typed length are kept for KeyUp to
        // apply in full.
        FItemIndex = c.Index;
        FItemIdx = c.Index;
        FItemSel = c.TypedLength;
        FItemChange = true;
        ShowText(c.Text, int(c.Text.size()), -(int(c.Text.size()) - c.TypedLength));
    } else if (c.Changed) {
        ShowText(c.Text, int(c.Text.size()), 0);
    }
    FInChange = false;
}
