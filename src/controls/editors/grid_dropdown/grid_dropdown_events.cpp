// The grid drop-down's table events: at each opening every event of the
// table is pointed at its DoGrid forwarder, which raises the drop-down's
// OnGrid event with the table's own parameters. A few forwarders do more:
// they give the columns' alignment and colour first, keep the pop-up open
// while a handler shows a dialog, or re-arm the balloon hints.

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"

namespace {

// Takes the arguments as forwarding references, so a bool or QString that the table passed by
// reference reaches the handler as the same variable. What the handler writes there is what the
// table reads afterwards.
template <class E, class... A>
void Raise(const E &Event, A &&...Args)
{
    // An event without a handler is skipped, since calling an empty std::function would throw. The
    // arguments are then left just as the table preset them.
    if (Event)
        Event(std::forward<A>(Args)...);
}

} // namespace

// Sets the flag, runs the handler and puts the old flag back, whether the handler returns or
// throws. The body stands in this source file and not in the header, so the template can be used
// here but not from other source files.
template <class F>
void TCustomLoomGridDropDown::Blocking(F &&Fn)
{
    TDropDownForm *form = DropDownForm();
    // The old value is kept, not assumed to be false, so that calls can nest. An inner call finds
    // true and restores true, and the outer one then restores its own false. Without a form the
    // handler simply runs.
    const bool was = form ? form->BlockActivate : false;
    if (form)
        form->BlockActivate = true;
    try {
        Fn();
    } catch (...) {
        // The handler may have closed the pop-up, so the saved pointer is compared with the
        // current form before it is used. If the form is gone or another one has taken its place,
        // the flag is left alone.
        if (form && DropDownForm() == form)
            form->BlockActivate = was;
        // Passes the same exception on, so the caller of the event still sees the handler's
        // failure; this block exists only to put the flag back first.
        throw;
    }
    // The normal way out needs the same comparison, as a handler can close the pop-up and still
    // return without an error.
    if (form && DropDownForm() == form)
        form->BlockActivate = was;
}

// Overwrites the slots one by one and can be run again for the same table. Since the lambdas keep
// a pointer to this control, the table must not raise events after the control is gone.
void TCustomLoomGridDropDown::BindGridEvents()
{
    // There is no null test here, so the table has to exist before this is called.
    griddropdown::TLoomColGrid &g = *FGrid;
    // Forwards every argument of the table's event to the given forwarder.
    auto to = [this](auto Forwarder) {
        // The inner lambda copies the control's address and the member pointer, so it stays usable
        // after this function has returned. Arguments are passed on by position, which means a
        // forwarder must list row and column in the same order as the table's event.
        return [this, Forwarder](auto &&...Args) { (this->*Forwarder)(std::forward<decltype(Args)>(Args)...); };
    };
    using D = TCustomLoomGridDropDown;
    // The start event gets an empty handler, which also displaces one set on the table earlier.
    // The flag is raised by Blocking and not at this point.
    g.OnStartBlockFocus = [](TObject *) {};
    // Asks for the form when the event arrives and does not capture it now, because the lambda
    // outlives this call and the form may be absent by then.
    g.OnEndBlockFocus = [this](TObject *) {
        if (DropDownForm())
            DropDownForm()->BlockActivate = false;
    };
    g.OnAnchorClick = to(&D::DoGridAnchorClick);
    g.OnAnchorEnter = to(&D::DoGridAnchorEnter);
    g.OnAnchorExit = to(&D::DoGridAnchorExit);
    // The types of this event and of the next two are written out in the header and not taken from
    // the table by decltype. A change to one of these slots in the table has to be carried over
    // there by hand.
    g.OnAnchorHint = to(&D::DoGridAnchorHint);
    g.OnSpinClick = to(&D::DoGridSpinClick);
    g.OnAutoInsertCol = to(&D::DoGridAutoInsertCol);
    // Bound even when no handler is assigned, because the forwarder also applies the column's
    // colour. The same goes for the alignment event, the float format and the mouse move, whose
    // forwarders do work of their own.
    g.OnGetCellColor = to(&D::DoGridGetCellColor);
    g.OnGetCellGradient = to(&D::DoGridGetCellGradient);
    g.OnGetAlignment = to(&D::DoGridGetAlignment);
    g.OnGetDisplText = to(&D::DoGridGetDisplText);
    g.OnGetFormat = to(&D::DoGridGetFormat);
    g.OnGetFloatFormat = to(&D::DoGridGetFloatFormat);
    g.OnGridHint = to(&D::DoGridHint);
    g.OnRightClickCell = to(&D::DoGridRightClickCell);
    g.OnScrollHint = to(&D::DoGridScrollHint);
    g.OnMouseDown = to(&D::DoGridMouseDown);
    g.OnMouseUp = to(&D::DoGridMouseUp);
    g.OnMouseMove = to(&D::DoGridMouseMove);
    g.OnButtonClick = to(&D::DoGridButtonClick);
    g.OnCheckBoxClick = [this](TObject *Sender, int ACol, int ARow, bool State) {
        Raise(OnGridCheckBoxClick, Sender, ACol, ARow, State);
    };
    g.OnColumnSize = to(&D::DoGridColumnSize);
    g.OnRowSize = to(&D::DoGridRowSize);
    g.OnColumnSizing = to(&D::DoGridColumnSizing);
    g.OnRowSizing = to(&D::DoGridRowSizing);
    g.OnEndColumnSize = to(&D::DoGridEndColumnSize);
    g.OnEndRowSize = to(&D::DoGridEndRowSize);
    g.OnColumnMove = to(&D::DoGridColumnMove);
    g.OnRowMove = to(&D::DoGridRowMove);
    g.OnColumnMoving = to(&D::DoGridColumnMoving);
    g.OnRowMoving = to(&D::DoGridRowMoving);
    g.OnColumnMoved = to(&D::DoGridColumnMoved);
    g.OnRowMoved = to(&D::DoGridRowMoved);
    g.OnGetEditorType = to(&D::DoGridGetEditorType);
    g.OnGetEditorProp = to(&D::DoGridGetEditorProp);
    g.OnCanEditCell = to(&D::DoGridCanEditCell);
    g.OnEllipsClick = to(&D::DoGridEllipsClick);
    g.OnAutoAddRow = to(&D::DoGridAutoAddRow);
    g.OnAutoInsertRow = to(&D::DoGridAutoInsertRow);
    g.OnAutoDeleteRow = to(&D::DoGridAutoDeleteRow);
    g.OnCanAddRow = to(&D::DoGridCanAddRow);
    g.OnCanInsertRow = to(&D::DoGridCanInsertRow);
    g.OnCanDeleteRow = to(&D::DoGridCanDeleteRow);
    g.OnCellBalloon = to(&D::DoGridCellBalloon);
    g.OnTopLeftChanged = to(&D::DoGridTopLeftChanged);
    g.OnSearchEditChange = to(&D::DoGridSearchEditChange);
    // The table draws and compares differently as soon as these are set, so
    // they are bound only when a handler waits for them.
    g.OnCustomCellDraw = OnGridCustomCellDraw ? decltype(g.OnCustomCellDraw)(to(&D::DoGridCustomCellDraw)) : nullptr;
    // The lambda is wrapped in the slot's own type because the conditional operator needs one
    // common type, and a bare lambda has none with nullptr. The nullptr branch also empties the
    // slot when a handler was removed since the last binding.
    g.OnCustomCellBkgDraw =
        OnGridCustomCellBkgDraw ? decltype(g.OnCustomCellBkgDraw)(to(&D::DoGridCustomCellBkgDraw)) : nullptr;
    g.OnCustomCompare = OnGridCustomCompare ? decltype(g.OnCustomCompare)(to(&D::DoGridCustomCompare)) : nullptr;
    g.OnRawCompare = OnGridRawCompare ? decltype(g.OnRawCompare)(to(&D::DoGridRawCompare)) : nullptr;
    // The sort query and the sort click: the chosen item is kept across
    // every sort by the table itself (QSort); these only report.
    g.OnCanSort = to(&D::DoGridCanSort);
    g.OnClickSort = to(&D::DoGridClickSort);
}

// ---- forwarders that do more than raise their event

void TCustomLoomGridDropDown::DoGridAnchorClick(TObject *Sender, int ARow, int ACol, const QString &Anchor,
                                                bool &AutoHandle)
{
    // The handler is tested before Blocking, so a click that nobody waits for never touches the
    // form's flag. AutoHandle is captured by reference, which is fine as the lambda runs before
    // this method returns, and so the answer gets back to the table.
    if (OnGridAnchorClick)
        Blocking([&] { OnGridAnchorClick(Sender, ARow, ACol, Anchor, AutoHandle); });
}

void TCustomLoomGridDropDown::DoGridButtonClick(TObject *Sender, int ACol, int ARow)
{
    if (OnGridButtonClick)
        Blocking([&] { OnGridButtonClick(Sender, ACol, ARow); });
}

void TCustomLoomGridDropDown::DoGridEllipsClick(TObject *Sender, int ACol, int ARow, QString &S)
{
    // S stays a reference all the way, so a text that the handler fetches from a dialog is in the
    // table's variable when this returns.
    if (OnGridEllipsClick)
        Blocking([&] { OnGridEllipsClick(Sender, ACol, ARow, S); });
}

void TCustomLoomGridDropDown::DoGridGetAlignment(TObject *Sender, int ARow, int ACol, TAlignment &HAlign,
                                                 TVAlignment &VAlign)
{
    // The table may have more columns than are described in Columns, so the number is checked
    // first. With 3 columns described, table column 2 takes its alignment from there, while column
    // 3 keeps what the table passed in.
    if (ACol >= 0 && ACol < FColumns->Count())
        HAlign = FColumns->Items(ACol)->Alignment();
    // Raised after the column's setting, so the handler sees that alignment and has the last word.
    // VAlign has no column setting and arrives as the table gave it.
    Raise(OnGridGetAlignment, Sender, ARow, ACol, HAlign, VAlign);
}

void TCustomLoomGridDropDown::DoGridGetCellColor(TObject *Sender, int ARow, int ACol, TGridDrawState AState,
                                                 TBrush *ABrush, TFont *AFont)
{
    // The brush can be null, and then the colour is skipped. The handler is still called with that
    // null pointer, so it has to make the same test. ARow plays no part: the column's colour goes
    // to each row the table asks about.
    if (ACol >= 0 && ACol < FColumns->Count() && ABrush)
        ABrush->SetColor(FColumns->Items(ACol)->Color());
    Raise(OnGridGetCellColor, Sender, ARow, ACol, AState, ABrush, AFont);
}

void TCustomLoomGridDropDown::DoGridGetFloatFormat(TObject *Sender, int ACol, int ARow, bool &IsFloat,
                                                   QString &FloatFormat)
{
    // Drops the format that came in, so the handler begins with an empty text and one it does not
    // set is not left over from the table. IsFloat is passed through unchanged.
    FloatFormat.clear();
    Raise(OnGridGetFloatFormat, Sender, ACol, ARow, IsFloat, FloatFormat);
}

void TCustomLoomGridDropDown::DoGridMouseMove(TObject *Sender, TShiftState Shift, int X, int Y)
{
    // The first move after an opening switches the balloon hints off and on
    // again, so that the table's hint window starts afresh.
    if (!FBalloonInit) {
        // Set before the hints are toggled, so a mouse move that arrives during the toggle does
        // not start it again. It is also set when the hints are off, so switching them on later in
        // the same opening brings no restart.
        FBalloonInit = true;
        // Only hints that are already on are restarted; without this test the second call below
        // would switch on hints that the program had turned off.
        if (FGrid && FGrid->BalloonSettings()->Enable()) {
            FGrid->BalloonSettings()->SetEnable(false);
            FGrid->BalloonSettings()->SetEnable(true);
        }
    }
    Raise(OnGridMouseMove, Sender, Shift, X, Y);
}

// ---- forwarders that raise their event

void TCustomLoomGridDropDown::DoGridAnchorEnter(TObject *Sender, int ARow, int ACol, const QString &Anchor)
{
    Raise(OnGridAnchorEnter, Sender, ARow, ACol, Anchor);
}

void TCustomLoomGridDropDown::DoGridAnchorExit(TObject *Sender, int ARow, int ACol, const QString &Anchor)
{
    Raise(OnGridAnchorExit, Sender, ARow, ACol, Anchor);
}

void TCustomLoomGridDropDown::DoGridAnchorHint(TObject *Sender, int ARow, int ACol, QString &Anchor)
{
    // Anchor is not const here, unlike in the enter and exit events, so the handler can replace
    // the text and the caller sees the new one.
    Raise(OnGridAnchorHint, Sender, ARow, ACol, Anchor);
}

void TCustomLoomGridDropDown::DoGridCanSort(TObject *Sender, int ACol, bool &DoSort)
{
    Raise(OnGridCanSort, Sender, ACol, DoSort);
}

void TCustomLoomGridDropDown::DoGridClickSort(TObject *Sender, int ACol) { Raise(OnGridClickSort, Sender, ACol); }

void TCustomLoomGridDropDown::DoGridCustomCompare(TObject *Sender, const QString &Str1, const QString &Str2, int &Res)
{
    Raise(OnGridCustomCompare, Sender, Str1, Str2, Res);
}

void TCustomLoomGridDropDown::DoGridRawCompare(TObject *Sender, int ACol, int Row1, int Row2, int &Res)
{
    Raise(OnGridRawCompare, Sender, ACol, Row1, Row2, Res);
}

void TCustomLoomGridDropDown::DoGridColumnSize(TObject *Sender, int ACol, bool &Allow)
{
    Raise(OnGridColumnSize, Sender, ACol, Allow);
}

void TCustomLoomGridDropDown::DoGridColumnSizing(TObject *Sender, int ACol, int ColumnSize)
{
    // The size is passed by value, so a handler can follow the drag but not alter it. Refusing is
    // possible in DoGridColumnSize, through Allow; the row events are split in the same way.
    Raise(OnGridColumnSizing, Sender, ACol, ColumnSize);
}

void TCustomLoomGridDropDown::DoGridEndColumnSize(TObject *Sender, int ACol)
{
    Raise(OnGridEndColumnSize, Sender, ACol);
}

void TCustomLoomGridDropDown::DoGridRowSize(TObject *Sender, int ARow, bool &Allow)
{
    Raise(OnGridRowSize, Sender, ARow, Allow);
}

void TCustomLoomGridDropDown::DoGridRowSizing(TObject *Sender, int ARow, int RowSize)
{
    Raise(OnGridRowSizing, Sender, ARow, RowSize);
}

void TCustomLoomGridDropDown::DoGridEndRowSize(TObject *Sender, int ARow) { Raise(OnGridEndRowSize, Sender, ARow); }

void TCustomLoomGridDropDown::DoGridRowMove(TObject *Sender, int ARow, bool &Allow)
{
    Raise(OnGridRowMove, Sender, ARow, Allow);
}

void TCustomLoomGridDropDown::DoGridRowMoving(TObject *Sender, int ARow, bool &Allow)
{
    Raise(OnGridRowMoving, Sender, ARow, Allow);
}

void TCustomLoomGridDropDown::DoGridRowMoved(TObject *Sender, int FromIndex, int ToIndex)
{
    // Both positions are passed by value and there is no Allow, so this only reports. A handler
    // that wants to stop a move uses the row move or row moving event.
    Raise(OnGridRowMoved, Sender, FromIndex, ToIndex);
}

void TCustomLoomGridDropDown::DoGridColumnMove(TObject *Sender, int ACol, bool &Allow)
{
    Raise(OnGridColumnMove, Sender, ACol, Allow);
}

void TCustomLoomGridDropDown::DoGridColumnMoving(TObject *Sender, int ACol, bool &Allow)
{
    Raise(OnGridColumnMoving, Sender, ACol, Allow);
}

void TCustomLoomGridDropDown::DoGridColumnMoved(TObject *Sender, int FromIndex, int ToIndex)
{
    Raise(OnGridColumnMoved, Sender, FromIndex, ToIndex);
}

void TCustomLoomGridDropDown::DoGridCustomCellDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow,
                                                   TGridDrawState AState, const TRect &ARect, bool Printing)
{
    Raise(OnGridCustomCellDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomLoomGridDropDown::DoGridCustomCellBkgDraw(TObject *Sender, TCanvas *Canvas, int ACol, int ARow,
                                                      TGridDrawState AState, const TRect &ARect, bool Printing)
{
    Raise(OnGridCustomCellBkgDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomLoomGridDropDown::DoGridCellBalloon(TObject *Sender, int ACol, int ARow, QString &ATitle, QString &AText,
                                                int &AIcon)
{
    Raise(OnGridCellBalloon, Sender, ACol, ARow, ATitle, AText, AIcon);
}

void TCustomLoomGridDropDown::DoGridGetCellGradient(TObject *Sender, int ARow, int ACol, TColor &Color,
                                                    TColor &ColorTo, TColor &ColorMirror, TColor &ColorMirrorTo,
                                                    TCellGradientDirection &GD)
{
    Raise(OnGridGetCellGradient, Sender, ARow, ACol, Color, ColorTo, ColorMirror, ColorMirrorTo, GD);
}

void TCustomLoomGridDropDown::DoGridGetEditorType(TObject *Sender, int ACol, int ARow, TEditorType &AEditor)
{
    Raise(OnGridGetEditorType, Sender, ACol, ARow, AEditor);
}

void TCustomLoomGridDropDown::DoGridGetEditorProp(TObject *Sender, int ACol, int ARow, TEditLink *AEditLink)
{
    Raise(OnGridGetEditorProp, Sender, ACol, ARow, AEditLink);
}

void TCustomLoomGridDropDown::DoGridCanEditCell(TObject *Sender, int ARow, int ACol, bool &CanEdit)
{
    Raise(OnGridCanEditCell, Sender, ARow, ACol, CanEdit);
}

void TCustomLoomGridDropDown::DoGridGetDisplText(TObject *Sender, int ACol, int ARow, QString &Value)
{
    Raise(OnGridGetDiplText, Sender, ACol, ARow, Value);
}

void TCustomLoomGridDropDown::DoGridGetFormat(TObject *Sender, int ACol, TSortStyle &AStyle, QString &aPrefix,
                                              QString &aSuffix)
{
    Raise(OnGridGetFormat, Sender, ACol, AStyle, aPrefix, aSuffix);
}

void TCustomLoomGridDropDown::DoGridHint(TObject *Sender, int ARow, int ACol, QString &HintStr)
{
    Raise(OnGridHint, Sender, ARow, ACol, HintStr);
}

void TCustomLoomGridDropDown::DoGridMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Raise(OnGridMouseDown, Sender, Button, Shift, X, Y);
}

void TCustomLoomGridDropDown::DoGridMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Raise(OnGridMouseUp, Sender, Button, Shift, X, Y);
}

void TCustomLoomGridDropDown::DoGridKeyDown(TObject *Sender, WORD &Key, TShiftState Shift)
{
    // Key is a reference, so a handler that changes it changes what the caller goes on to work
    // with.
    Raise(OnGridKeyDown, Sender, Key, Shift);
}

void TCustomLoomGridDropDown::DoGridKeyUp(TObject *Sender, WORD &Key, TShiftState Shift)
{
    Raise(OnGridKeyUp, Sender, Key, Shift);
}

void TCustomLoomGridDropDown::DoGridKeyPress(TObject *Sender, QChar &Key) { Raise(OnGridKeyPress, Sender, Key); }

void TCustomLoomGridDropDown::DoGridRightClickCell(TObject *Sender, int ARow, int ACol)
{
    Raise(OnGridRightClickCell, Sender, ARow, ACol);
}

void TCustomLoomGridDropDown::DoGridScrollHint(TObject *Sender, int ARow, QString &HintStr)
{
    Raise(OnGridScrollHint, Sender, ARow, HintStr);
}

void TCustomLoomGridDropDown::DoGridTopLeftChanged(TObject *Sender) { Raise(OnGridTopLeftChanged, Sender); }

void TCustomLoomGridDropDown::DoGridSearchEditChange(TObject *Sender, const QString &Value, bool &DoSearch)
{
    Raise(OnGridSearchEditChange, Sender, Value, DoSearch);
}

void TCustomLoomGridDropDown::DoGridSpinClick(TObject *Sender, int ACol, int ARow, int AValue, bool UpDown)
{
    Raise(OnGridSpinClick, Sender, ACol, ARow, AValue, UpDown);
}

void TCustomLoomGridDropDown::DoGridAutoAddRow(TObject *Sender, int ARow) { Raise(OnGridAutoAddRow, Sender, ARow); }

void TCustomLoomGridDropDown::DoGridAutoInsertRow(TObject *Sender, int ARow)
{
    Raise(OnGridAutoInsertRow, Sender, ARow);
}

void TCustomLoomGridDropDown::DoGridAutoInsertCol(TObject *Sender, int ACol)
{
    Raise(OnGridAutoInsertCol, Sender, ACol);
}

void TCustomLoomGridDropDown::DoGridAutoDeleteRow(TObject *Sender, int ARow)
{
    // Only reports the row. The question whether it may be deleted is put separately, through
    // DoGridCanDeleteRow.
    Raise(OnGridAutoDeleteRow, Sender, ARow);
}

void TCustomLoomGridDropDown::DoGridCanAddRow(TObject *Sender, bool &CanAdd) { Raise(OnGridCanAddRow, Sender, CanAdd); }

void TCustomLoomGridDropDown::DoGridCanInsertRow(TObject *Sender, int ARow, bool &CanInsert)
{
    Raise(OnGridCanInsertRow, Sender, ARow, CanInsert);
}

void TCustomLoomGridDropDown::DoGridCanDeleteRow(TObject *Sender, int ARow, bool &CanDelete)
{
    // Without a handler CanDelete keeps the caller's preset, so the default answer is decided
    // there and not in this class.
    Raise(OnGridCanDeleteRow, Sender, ARow, CanDelete);
}
