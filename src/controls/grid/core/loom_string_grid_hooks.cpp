// Per-cell questions: each applies the grid's own rule, then lets the
// application change the answer through its event.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/edit/grid_editor_protocol.h"

#include "platform/rtl/strutils.h"

#include <QTimer>

// Settles how a cell looks, aligns, edits and reports clicks by combining the grid's settings, the
// cell's stored properties and an application event. Where the grid has a rule of its own, it
// usually fills in the answer first and passes it to the handler by reference, so a handler that
// changes nothing leaves that answer standing. Without a handler the default or the caller's value
// remains. Events do not agree on argument order: some take the row before the column, others the
// column first, so check each call before copying it. BuildFilterList and the new-cell query at
// the end gather whole sets of values the same way.
void TLoomStringGrid::DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    // Active-cell colours go on first, so the cell's own properties and then the handler can
    // override them. ACol is a real column while Col() is a display column, hence the conversion:
    // with column 1 hidden, real column 3 is compared as display column 2.
    if (FActiveCellShow) {
        const bool rowHeader = TBaseGrid::FixedCols() > 0 && ARow == Row() && DisplColIndex(ACol) == FixedCols() - 1;
        const bool colHeader =
            TBaseGrid::FixedRows() > 0 && DisplColIndex(ACol) == Col() && ARow == FixedRows() - 1;
        if (rowHeader || colHeader) {
            AFont->Assign(FActiveCellFont);
            ABrush->SetColor(FActiveCellColor);
        }
    }
    if (const TCellProperties *p = PropsAt(ACol, ARow)) {
        const TCellType type = GetCellType(ACol, ARow);
        // Only these cell types take the stored brush colour; other types keep the brush they
        // arrived with. The font settings below apply whatever the type.
        const bool plain = type == ctIcon || type == ctNone || type == ctImageList || type == ctEmpty
                           || type == ctImages || type == ctComment;
        if (plain && p->BrushColor() != clNone)
            ABrush->SetColor(p->BrushColor());
        // clNone, an empty style, size 0 and an empty name all mean "not set" and leave the font
        // as it is. An empty style therefore cannot take away bold that the active-cell font has
        // just brought in.
        if (p->FontColor() != clNone)
            AFont->SetColor(p->FontColor());
        if (!p->FontStyle().Empty())
            AFont->SetStyle(p->FontStyle());
        if (p->FontSize() != 0)
            AFont->SetSize(p->FontSize());
        if (!p->FontName().isEmpty())
            AFont->SetName(p->FontName());
    }
    if (OnGetCellColor)
        OnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TLoomStringGrid::DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    // No grid rule is applied here: active-cell colours and cell properties reach a printed cell
    // only if the caller has already put them into the brush and font.
    if (OnGetCellPrintColor)
        OnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}

TFont *TLoomStringGrid::GetCellFont(int ACol, int ARow)
{
    // The record's values as they are stored, empty and unset ones too.
    if (const TCellProperties *p = PropsAt(ACol, ARow)) {
        cf->SetNameAsIs(p->FontName());
        cf->SetSize(p->FontSize());
        cf->SetStyle(p->FontStyle());
        cf->SetColor(p->FontColor());
        // The same font object is refilled by the next call for a cell with properties, so copy it
        // if it must outlast that call. A cell without properties gets the grid's own font, and
        // changing that changes the grid.
        return cf.get();
    }
    return Font();
}

void TLoomStringGrid::DoGetCellBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders)
{
    // A group's header row is underlined and its summary row set off by a line
    // above; column 0 holds the node glyph and stays free of both.
    if (ACol > 0) {
        const TGrouping *g = Grouping();
        if (g->HeaderUnderline() && IsNode(ARow)) {
            Borders = TCellBorders{cbBottom};
            APen->SetColor(g->HeaderLineColor());
            APen->SetWidth(g->HeaderLineWidth());
        }
        // Borders are replaced, not merged: a row that is both node and summary, with both
        // settings on, ends up with the top line only.
        if (g->SummaryLine() && IsSummary(ARow)) {
            Borders = TCellBorders{cbTop};
            APen->SetColor(g->SummaryLineColor());
            APen->SetWidth(g->SummaryLineWidth());
        }
    }
    if (OnGetCellBorder)
        OnGetCellBorder(this, ARow, ACol, APen, Borders);
}

void TLoomStringGrid::DoGetCellPrintBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders)
{
    if (OnGetCellPrintBorder)
        OnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}

void TLoomStringGrid::DoGetAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign)
{
    if (ACol == 0 && FMouseActions->HotmailRowSelect())
        HAlign = taCenter;
    if (OnGetAlignment)
        OnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

void TLoomStringGrid::DoGetFormat(int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix)
{
    if (OnGetFormat)
        OnGetFormat(this, ACol, AStyle, aPrefix, aSuffix);
}

void TLoomStringGrid::DoGetEditorType(int ACol, int ARow, TEditorType &AEditor)
{
    if (OnGetEditorType)
        OnGetEditorType(this, ACol, ARow, AEditor);
}

void TLoomStringGrid::GetColumnEditorType(int ACol, int ARow, TEditorType &AEditor)
{
    if (OnGetEditorType)
        OnGetEditorType(this, ACol, ARow, AEditor);
}

bool TLoomStringGrid::HasNoEditor(int ACol, int ARow)
{
    // With no handler this answers false, even if the grid's default editor is edNone. The handler
    // starts from edNormal, so one that leaves the value alone also yields false.
    if (!OnGetEditorType)
        return false;
    TEditorType editor = edNormal;
    OnGetEditorType(this, ACol, ARow, editor);
    return editor == edNone;
}

void TLoomStringGrid::IsFixedCell(int ACol, int ARow, bool &IsFixed)
{
    const int rows = RowCount();
    const int cols = ColCount();
    IsFixed = IsFixed || (FFixedRowAlways && ARow <= FFixedRowsMin && rows == FFixedRowsMin)
              || (FFixedColAlways && ACol < FFixedColsMin && cols == FFixedColsMin) || ACol < FixedCols()
              || ARow < FixedRows();
    // A cell already fixed, by the caller or by the rules above, never reaches the handler. The
    // application can fix more cells but cannot release one.
    if (!IsFixed && OnIsFixedCell)
        OnIsFixedCell(this, ARow, ACol, IsFixed);
}

void TLoomStringGrid::CanEditCellQuery(int ACol, int ARow, bool &CanEdit)
{
    // The properties and the handler are asked about the cell FindBaseCell gives, not necessarily
    // the one passed in; both start out equal to the passed cell.
    int bc = ACol;
    int br = ARow;
    FindBaseCell(ACol, ARow, bc, br);
    // A CanEdit that arrives false skips the stored properties, yet the handler below can still
    // turn it true. A cell without properties keeps the caller's value up to that point.
    if (HasCellProperties(bc, br) && CanEdit) {
        CanEdit = !PropsAt(bc, br)->ReadOnly();
        if (!Options().Contains(goEditing) && !FEditDisable && !FMouseActions->RangeSelectAndEdit())
            CanEdit = false;
    }
    // The column is a real index, so the bound includes hidden columns: 5 shown and 2 hidden let
    // columns 0 to 6 through.
    if (bc < ColCount() + NumHiddenColumns())
        DoCanEditCell(bc, br, CanEdit);
}

void TLoomStringGrid::DoCanEditCell(int ACol, int ARow, bool &CanEdit)
{
    if (OnCanEditCell)
        OnCanEditCell(this, ARow, ACol, CanEdit);
}

void TLoomStringGrid::DoIsPasswordCell(int ACol, int ARow, bool &IsPassword)
{
    if (OnIsPasswordCell)
        OnIsPasswordCell(this, ARow, ACol, IsPassword);
}

void TLoomStringGrid::DoGetWordWrap(int ACol, int ARow, bool &WordWrap)
{
    if (OnGetWordWrap)
        OnGetWordWrap(this, ACol, ARow, WordWrap);
}

bool TLoomStringGrid::HasComboBox(int ACol, int ARow)
{
    // An assigned handler decides alone: its answer starts at false, and neither the
    // always-visible setting nor the editor type is looked at afterwards.
    if (OnHasComboBox) {
        bool has = false;
        OnHasComboBox(this, ACol, ARow, has);
        return has;
    }
    if (FControlLook->DropDownAlwaysVisible()) {
        // Starting from the default editor lets a grid whose default is a combo show the button
        // even where no handler names an editor type.
        TEditorType editor = FDefaultEditor;
        GetColumnEditorType(ACol, ARow, editor);
        return editor == edComboEdit || editor == edComboList;
    }
    return false;
}

bool TLoomStringGrid::HasSpinEdit(int ACol, int ARow)
{
    // Fixed cells are ruled out before the handler is asked, so it cannot give them a spin button.
    // HasComboBox has no such check.
    if (ACol < FixedCols() || ARow < FixedRows())
        return false;
    if (OnHasSpinEdit) {
        bool has = false;
        OnHasSpinEdit(this, ACol, ARow, has);
        return has;
    }
    if (FControlLook->SpinButtonsAlwaysVisible()) {
        TEditorType editor = FDefaultEditor;
        DoGetEditorType(ACol, ARow, editor);
        return editor == edSpinEdit || editor == edFloatSpinEdit || editor == edTimeSpinEdit
               || editor == edDateSpinEdit;
    }
    return false;
}

void TLoomStringGrid::GetCheckTrue(int ACol, int ARow, QString &Value)
{
    Value = FCheckTrue;
    if (OnGetCheckTrue)
        OnGetCheckTrue(this, ACol, ARow, Value);
}

void TLoomStringGrid::GetCheckFalse(int ACol, int ARow, QString &Value)
{
    Value = FCheckFalse;
    if (OnGetCheckFalse)
        OnGetCheckFalse(this, ACol, ARow, Value);
}

void TLoomStringGrid::DoGridHint(int ACol, int ARow, QString &Hint, QString &WideHint)
{
    if (OnGridHint)
        OnGridHint(this, ARow, ACol, Hint);
    if (OnGridWideHint) {
        OnGridWideHint(this, ARow, ACol, WideHint);
        // A non-empty wide hint replaces the plain one: "A" and then "B" gives "B". An empty wide
        // hint leaves Hint untouched.
        if (!WideHint.isEmpty())
            Hint = WideHint;
    }
}

void TLoomStringGrid::DoGetCellCursor(int ACol, int ARow, int X, int Y)
{
    if (!OnGetCellCursor)
        return;
    // The handler starts from the cursor now in use, and its choice is set on the whole grid, so
    // it should also name the cursor for cells that need no special one.
    TCursor cursor = Cursor();
    OnGetCellCursor(this, ACol, ARow, X, Y, cursor);
    SetCursor(cursor);
}

void TLoomStringGrid::DoSearchFooterAction(const QString &Value, int ACol, int ARow, TSearchAction Action)
{
    if (OnSearchFooterAction)
        OnSearchFooterAction(this, Value, ACol, ARow, Action);
}

void TLoomStringGrid::DoButtonClick(int ACol, int ARow)
{
    if (OnButtonClick)
        OnButtonClick(this, ACol, ARow);
}

void TLoomStringGrid::DoExpandClick(int ACol, int ARow, bool Expanded)
{
    if (OnExpandClick)
        OnExpandClick(this, ACol, ARow, Expanded);
    // The range is checked after the event because the handler may have removed rows. ACol is a
    // display column here and is converted to the real one for the height query.
    if (ARow >= 0 && ARow < RowCount())
        SetRowHeights(ARow, GetExpandHeight(RealColIndex(ACol), ARow, Expanded));
}

void TLoomStringGrid::DoComboCloseUp(int ACol, int ARow)
{
    if (OnComboCloseUp)
        OnComboCloseUp(this, ARow, ACol);
}

void TLoomStringGrid::DoComboDropDown(int ACol, int ARow)
{
    if (OnComboDropDown)
        OnComboDropDown(this, ARow, ACol);
}

void TLoomStringGrid::DateTimePickerChanged(double ADateTime)
{
    if (OnDateTimeChange && !Destroying())
        OnDateTimeChange(this, Col(), Row(), ADateTime);
}

void TLoomStringGrid::DatePickerChanged(const QString &Value)
{
    if (OnEditChange && !Destroying())
        OnEditChange(this, Col(), Row(), Value);
}

void TLoomStringGrid::DatePickerCloseUp()
{
    if (Destroying())
        return;
    if (OnDatePickerCloseUp)
        OnDatePickerCloseUp(this, Row(), Col());
    if (!MouseActions()->DirectDateClose())
        return;
    // The calendar is still closing when it says so: the edit ends once it
    // is closed, and stores the day it closed on as leaving the cell would.
    QTimer::singleShot(0, Handle(), [this] {
        // This runs from the event loop, after the method has returned, so the edit may have ended
        // or destruction begun meanwhile; both are tested again. Passing Handle() as context makes
        // Qt drop the call if that object is gone.
        if (EditMode && FSpecialEditor && !Destroying())
            TGridEditorProtocol::EditorExit(*this);
    });
}

void TLoomStringGrid::DatePickerDropDown()
{
    if (OnDatePickerDropDown && !Destroying())
        OnDatePickerDropDown(this, Row(), Col());
}

bool TLoomStringGrid::BuildFilterList(int ACol)
{
    // The list is emptied even when automatic filling is off, so the handler never sees values
    // left from another column.
    FFilterList->Clear();
    if (FFilterDropDownAuto && (ACol >= FixedCols() || FFilterDropDownColumns == fdAll)) {
        // Duplicates are ignored only while the list is sorted, so both settings must be in place
        // before the first value is added.
        FFilterList->SetSorted(true);
        FFilterList->SetDuplicates(TDuplicates::dupIgnore);
        auto add = [&](const QString &raw) {
            const QString s = Trim(raw);
            // Text with a space is stored as a name and a quoted value: New York becomes New
            // York="New York". Other text goes in as it is, and blank cells share one empty entry.
            if (s.contains(u' '))
                FFilterList->Add(s + QStringLiteral("=\"") + s + QStringLiteral("\""));
            else
                FFilterList->Add(s);
        };
        // Fixed rows and footers are left out: 10 rows with 1 fixed row and 1 footer give rows 1
        // to 8.
        for (int r = FixedRows(); r <= RowCount() - FFixedFooters - 1; ++r)
            add(Cells(ACol, r));
        // Unless filtering is incremental, values of hidden rows are offered too, so the user can
        // pick one that the current filter has removed from view.
        if (!FFilterIncremental) {
            for (int i = 0; i < NumHiddenRows(); ++i) {
                const auto *e = static_cast<TGridItem *>(HiddenEntries().Items(i));
                if (ACol < e->Items()->Count())
                    add(e->Items()->Get(ACol));
            }
        }
        // Sorting goes off before the clear entry is inserted, since a sorted list does not accept
        // an entry at a chosen place. The values keep the order they already have.
        FFilterList->SetSorted(false);
        if (!FFilterDropDownClear.isEmpty())
            FFilterList->Insert(0, FFilterDropDownClear);
    }
    if (OnGetColumnFilter)
        OnGetColumnFilter(this, ACol, FFilterList.get());
    // Counted after the handler, which may fill an empty list or empty a full one.
    return FFilterList->Count() > 0;
}

void TLoomStringGrid::QueryNewCellProperties(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                             TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA,
                                             TVAlignment &VA, bool &WW, TCellGradientDirection &GD)
{
    // Until the full visual properties arrive with the painter, a cell starts
    // from the grid's font and colour with the grid's alignments.
    TBaseGrid::QueryNewCellProperties(ACol, ARow, AFont, ABrush, AColorTo, AMirrorColor, AMirrorColorTo, HA, VA,
                                      WW, GD);
    TGridDrawState state;
    GetVisualProperties(ACol, ARow, state, false, false, false, ABrush, AColorTo, AMirrorColor, AMirrorColorTo,
                        AFont, HA, VA, WW, GD);
    bool fixed = false;
    IsFixedCell(ACol, ARow, fixed);
    if (fixed || FBands->Active() || FBackGround->Display() == bdGradientHorz
        || FBackGround->Display() == bdGradientVert || state.Contains(gdSelected)) {
        // The clearing must follow GetVisualProperties, which is handed the same brush and
        // gradient colour and could otherwise set them again.
        ABrush->SetColor(clNone);
        AColorTo = clNone;
    }
}

// True means the starting properties do not depend on the row, whichever column is asked about.
// Whoever adds a row-dependent rule to QueryNewCellProperties must add a matching condition here,
// or rows that differ would be reported as alike.
bool TLoomStringGrid::NewCellsStartAlike(int)
{
    // What the query above reads per row: handlers, the active cell's row,
    // disjunct cell selection, disabled rows and rows fixed by FixedRowAlways.
    // Bands only colour a brush the query then clears.
    return !OnGetCellColor && !OnGetCellGradient && !OnIsFixedCell && !OnGetWordWrap && !OnGetAlignment
           && !FActiveCellShow && !(FMouseActions->DisjunctCellSelect() && FShowSelection)
           && !(FUseDisabledFont && FUseEnabledRows) && !FFixedRowAlways;
}

