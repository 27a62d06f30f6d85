// Looks, component styles, colour schemes and colour tones of the string
// grid: one call sets a coordinated set of colours. The styles are a table
// of rows walked by one routine.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/cell_editor_registry.h"
#include "controls/grid/windows/grid_windows.h"
#include "controls/style/loom_draw.h"

#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"

#include <QCursor>

namespace {

// How a style treats ControlLook's FixedGradientFrom/To.
enum class TForward { Forwarded, None, Unchanged };

// One style's settings as DoSetStyle applies them. Each bool except FooterToNone decides whether
// the values that follow it are written, so the zeros after a false are placeholders. tsCustom has
// every bool false and Mirror 2, which leaves just the common reset. A row marked Forwarded must
// carry real From and To colours, because they are copied to ControlLook without a look at
// SetGradient.
struct TStyleRow
{
    TLoomStyle Style;
    bool SetLook;
    TGridLook Look;
    bool SetGradient;           // normal From/To written
    TColor From, To;
    int Mirror;                 // 0: both clNone, 1: MirrorFrom/MirrorTo below, 2: unchanged
    TColor MirrorFrom, MirrorTo;
    TForward Forward;
    bool SetActive;
    TColor ActiveFrom, ActiveTo;
    bool SetSelection;          // else the reset values stay
    TColor Selection, SelectionTo, SelectionText;
    bool SetLines;
    TColor GridLine, FixedLine;
    bool FooterToNone;          // search footer's ColorTo ends as clNone
};

constexpr TColor N = clNone;

// One row per style, in the order of TLoomStyle.
const TStyleRow StyleRows[] = {
    {tsOffice2003Blue, true, glXP, true, 0xFCE1CB, 0xE0A57D, 0, N, N, TForward::Forwarded, true, 0x94E6FB, 0x1595EE,
     true, 0x94E6FB, 0x1595EE, clBlack, true, 0xC0C0C0, 0x808080, true},
    {tsOffice2003Silver, true, glXP, true, 0xECE2E1, 0xB39698, 0, N, N, TForward::Forwarded, true, 0x94E6FB,
     0x1595EE, true, 0x94E6FB, 0x1595EE, clBlack, true, 0xC0C0C0, 0x808080, true},
    {tsOffice2003Olive, true, glXP, true, 0xCFF0EA, 0x8CC0B1, 0, N, N, TForward::Forwarded, true, 0x94E6FB, 0x1595EE,
     true, 0x94E6FB, 0x1595EE, clBlack, true, 0xC0C0C0, 0x808080, true},
    {tsOffice2003Classic, true, glXP, true, 0xFFFFFF, 0xCCD4D8, 0, N, N, TForward::None, true, 0xD8D5D4, 0xD8D5D4,
     false, 0, 0, 0, true, 0xC0C0C0, 0x808080, true},
    {tsOffice2007Luna, true, glOffice2007, true, 0xFBF9F6, 0xE8DBD2, 0, N, N, TForward::Forwarded, true, 0x9DD8F9,
     0x5EC1F1, true, 0x5EC1F1, N, clBlack, true, 0xF1EDEB, 0xD1BBA4, false},
    {tsOffice2007Obsidian, true, glOffice2007, true, 0xF7F7F7, 0xDEDEDE, 0, N, N, TForward::Forwarded, true,
     0x9DD8F9, 0x5EC1F1, true, 0x5EC1F1, N, clBlack, true, 0xE5D7D0, 0x808080, false},
    {tsWindowsXP, true, glXP, true, clBtnFace, clBtnFace, 0, N, N, TForward::None, true, clBtnFace, clBtnFace, false, 0,
     0, 0, true, 0xC0C0C0, 0x808080, true},
    {tsWhidbey, false, glXP, true, 0xFFFFFF, clBtnFace, 0, N, N, TForward::None, true, 0x94E6FB, 0x1595EE, false, 0, 0,
     0, true, 0xC0C0C0, 0x808080, true},
    {tsCustom, false, glXP, false, 0, 0, 2, N, N, TForward::Unchanged, false, 0, 0, false, 0, 0, 0, false, 0, 0, false},
    {tsOffice2007Silver, true, glOffice2007, true, 0xF3F3F1, 0xCAC9C8, 2, N, N, TForward::Forwarded, true, 0x99CCFF,
     0x699CFF, true, 0x95C7F5, N, clBlack, true, 0xE5D7D0, 0x808080, false},
    {tsWindowsVista, true, glVista, true, 0xFFFFFF, 0xFFFFFF, 1, 0xFAF8F7, 0xF4F2F1, TForward::None, true, 0xFDF8F1,
     0xFCEFD5, true, 0xEACAB6, N, clBlack, true, 0xECECF0, 0xD4D2D1, false},
    {tsWindows7, true, glWin7, true, 0xFDFCFA, 0xFAF0E6, 1, 0xF4E6DC, 0xF7E9DD, TForward::None, true, 0xFCEBDC,
     0xFCDBC1, true, 0xEACAB6, N, clBlack, true, 0xECECF0, 0xD4D2D1, false},
    {tsTerminal, true, glStandard, false, 0, 0, 2, N, N, TForward::Unchanged, false, 0, 0, false, 0, 0, 0, false, 0, 0,
     false},
    {tsOffice2010Blue, true, glOffice2007, true, 0xF5E7DA, 0xF5E7DA, 1, 0xF5E7DA, 0xF5E7DA, TForward::None, true,
     0x5BD5FF, 0x71EFFF, true, 0xFFDBB7, N, clBlack, true, 0xC0C0C0, 0xC7B0A0, false},
    {tsOffice2010Silver, true, glOffice2007, true, 0xE8E3DF, 0xE8E3DF, 1, 0xE8E3DF, 0xE8E3DF, TForward::None, true,
     0x5BD5FF, 0x71EFFF, true, 0xFFDBB7, N, clBlack, true, 0xC0C0C0, 0xBAB5B1, false},
    {tsOffice2010Black, true, glOffice2007, true, 0x6A6A6A, 0x6A6A6A, 1, 0x6A6A6A, 0x6A6A6A, TForward::None, true,
     0x5BD5FF, 0x71EFFF, true, 0xFFDBB7, N, clBlack, true, 0xC0C0C0, 0x444444, false},
};

// Hover, pressed and sort-header colours and the selection style of the styles that set them.
struct THoverRow
{
    TLoomStyle Style;
    // Hover and Down are ordered From, To, MirrorFrom, MirrorTo, border. Sort has the same first
    // four and no border. DoSetStyle reads them by index, so the order must hold.
    TColor Hover[5];
    TColor Down[5];
    TColor Sort[4];
    TGridSelectionStyle SelectionStyle;
};

// A style without a row here keeps the hover, pressed and sort colours that are in force when
// DoSetStyle reaches its loop over this table.
const THoverRow HoverRows[] = {
    {tsOffice2007Luna, {0xE4E2DF, 0xDBD3CD, 0xDBD3CD, 0xD2C5BC, 0xB79F87},
     {0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D}, {N, N, N, N}, ssOffice2007},
    {tsWindowsVista, {0xFFF7E3, 0xFFF7E3, 0xFFEDBD, 0xFBE7B7, 0xE3C993},
     {0xF9E4BC, 0xF9E4BC, 0xF7D68D, 0xF5D18A, 0xAE904F}, {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8}, ssVista},
    {tsWindows7, {0xFEFBF8, 0xFAF2ED, 0xF4E4D7, 0xE8D2C1, 0xEEE8E3}, {0xF1E8DD, 0xF1E4D8, 0xECDBCF, 0xEDDCCF, 0xD5BCAA},
     {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8}, ssWin7},
    {tsOffice2010Blue, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8}, {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2},
     {0xD6CEC7, 0xD6CEC7, 0xD6CEC7, 0xD6CEC7}, ssDefault},
    {tsOffice2010Silver, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
     {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, {0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA}, ssDefault},
    {tsOffice2010Black, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8}, {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2},
     {0xBABABA, 0xBABABA, 0xBABABA, 0xBABABA}, ssDefault},
};

// One colour scheme for SetTheme. The footer has its own pair because it may differ from the
// header gradient: the last scheme has a white gradient but a footer from 0xECE2E1 to 0xB39698.
struct TSchemeRow
{
    TColor From, To, MirrorFrom, MirrorTo, ActiveFrom, ActiveTo, FooterColor, FooterColorTo;
};

} // namespace

// ---- simple setters -------------------------------------------------------------------------------

void TLoomStringGrid::SetShowSelection(bool Value)
{
    if (FShowSelection == Value)
        return;
    FShowSelection = Value;
    SetShowSel(Value);
    Invalidate();
}

void TLoomStringGrid::SetURLColor(TColor Value)
{
    if (FURLColor == Value)
        return;
    FURLColor = Value;
    // The colour shows only while URLs are displayed, so otherwise the new value is stored without
    // a repaint.
    if (FURLShow)
        Invalidate();
}

void TLoomStringGrid::SetURLFull(bool Value)
{
    FURLFull = Value;
    if (FURLShow)
        Invalidate();
}

void TLoomStringGrid::SetFlat(bool Value)
{
    FIsFlat = Value;
    if (!Loading())
        Invalidate();
}

void TLoomStringGrid::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    // During loading only the flag is stored; the columns are not measured at that point.
    if (Value && !Loading())
        AutoSizeColumns(false, 10);
}

void TLoomStringGrid::SetXYOffset(TPoint Value)
{
    FXYOffset = Value;
    Invalidate();
}

// Moves the hover mark between fixed cells and repaints just the two cells concerned. A negative
// coordinate means no cell: going from (2, 0) to (-1, -1) repaints (2, 0) alone. The fields change
// before the repaints, so the old cell is already seen as not hovered when it is drawn.
void TLoomStringGrid::SetHoverFixedCell(int ACol, int ARow)
{
    if (FHoverFixedX == ACol && FHoverFixedY == ARow)
        return;
    const int oldX = FHoverFixedX, oldY = FHoverFixedY;
    FHoverFixedX = ACol;
    FHoverFixedY = ARow;
    if (oldX >= 0 && oldY >= 0)
        RepaintCell(oldX, oldY);
    if (ACol >= 0 && ARow >= 0)
        RepaintCell(ACol, ARow);
}

// Works like SetHoverFixedCell, but for a whole row, with a negative index for no row.
void TLoomStringGrid::SetHoverRowIdx(int ARow)
{
    if (FHoverRowIdx == ARow)
        return;
    const int old = FHoverRowIdx;
    FHoverRowIdx = ARow;
    if (old >= 0)
        RepaintRow(old);
    if (ARow >= 0)
        RepaintRow(ARow);
}

void TLoomStringGrid::SetScrollType(TScrollType Value)
{
    if (FScrollType == Value)
        return;
    FScrollType = Value;
    // Both bars are created together on the first switch to ssMetro and owned by the grid. A later
    // change of type only hides or shows them, so they are never built twice.
    if (Value == ssMetro && !FScrollVert) {
        FScrollVert = new TScrollControl(this);
        FScrollVert->SetParent(this);
        FScrollVert->SetDirection(sdVertical);
        FScrollVert->SetWidth(6);
        FScrollVert->SetAlign(alRight);
        FScrollHorz = new TScrollControl(this);
        FScrollHorz->SetParent(this);
        FScrollHorz->SetDirection(sdHorizontal);
        FScrollHorz->SetHeight(6);
        FScrollHorz->SetAlign(alBottom);
    }
    // Testing the vertical bar is enough, since the horizontal one is created in the same step.
    if (FScrollVert) {
        FScrollVert->SetVisible(Value == ssMetro);
        FScrollHorz->SetVisible(Value == ssMetro);
    }
    ApplyFlatBarProps();
    Invalidate();
}

// Creates the button on first use and returns the same one afterwards. It starts disabled and
// hidden, so the caller has to make it visible.
THeaderDragButton *TLoomStringGrid::HeaderDragButton()
{
    if (!MoveButton) {
        MoveButton = new THeaderDragButton(this, this);
        MoveButton->SetParent(this);
        MoveButton->SetEnabled(false);
        MoveButton->SetVisible(false);
    }
    return MoveButton;
}

// ---- looks ----------------------------------------------------------------------------------------------

void TLoomStringGrid::SetLook(TGridLook Value)
{
    if (FLook == Value)
        return;
    // The new look must be stored before the switch below. DoSetStyle calls SetLook again with the
    // look of its row, and the comparison above ends that second call at once; with the old value
    // still in place the two would call each other without end.
    FLook = Value;
    // Clears the gradients of the previous look, so that a branch which sets only some of them
    // does not inherit the rest. glCustom keeps the colours as they are.
    if (Value != glCustom) {
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
        FControlLook->SetFixedGradientMirrorFrom(clNone);
        FControlLook->SetFixedGradientMirrorTo(clNone);
        FLoomGradFrom = clNone;
        FLoomGradTo = clNone;
        FLoomGradMirrorFrom = clNone;
        FLoomGradMirrorTo = clNone;
        FSortSettings->SetHeaderColor(clNone);
    }
    switch (Value) {
    case glVista:
        // The style supplies the colours here. Its row names this same look, so the nested SetLook
        // call returns immediately.
        DoSetStyle(tsWindowsVista);
        FComponentStyle = tsWindowsVista;
        SetSelectionStyle(ssVista);
        break;
    case glWin7:
        DoSetStyle(tsWindows7);
        FComponentStyle = tsWindows7;
        SetSelectionStyle(ssWin7);
        break;
    case glOffice2007:
        DoSetStyle(tsOffice2007Luna);
        FComponentStyle = tsOffice2007Luna;
        SetSelectionStyle(ssOffice2007);
        break;
    case glCustom:
        break;
    default: {
        // These looks set their own colours; the drop-downs take the plain style.
        if (!Designing())
            UpdateEditorStyles(tsWindowsXP);
        SetSelectionStyle(ssDefault);
        // While loading, the look's default colours are not written. This break leaves only the
        // switch, so the scroll type and border below are still set.
        if (Loading())
            break;
        // Two groups share this branch. The classic looks get a plain clBtnFace without a second
        // colour; the others start from white and run to clBtnFace, or to clSilver for glLoom. The
        // second flag, for glLoom and glXP, chooses the active cell, selection, footer and hover
        // colours further down.
        const bool classic = Value == glStandard || Value == glSoft || Value == glClassic;
        const bool xp = Value == glLoom || Value == glXP;
        if (classic)
            SetFixedColor(clBtnFace);
        TColor from = clWhite;
        TColor to = clBtnFace;
        if (classic) {
            from = clBtnFace;
            to = clNone;
        } else if (Value == glLoom) {
            to = clSilver;
        }
        FControlLook->SetFixedGradientFrom(from);
        FControlLook->SetFixedGradientTo(to);
        // ControlLook keeps the symbolic colour while the grid's own field gets the resolved RGB
        // value, so a system colour such as clBtnFace is fixed here at its current value.
        FLoomGradFrom = ColorToRGB(from);
        FLoomGradTo = ColorToRGB(to);
        FControlLook->SetFixedGradientMirrorFrom(clNone);
        FControlLook->SetFixedGradientMirrorTo(clNone);
        FLoomGradMirrorFrom = clNone;
        FLoomGradMirrorTo = clNone;
        SetGridFixedLineColor(0x808080);
        SetGridLineColor(0xC0C0C0);
        if (xp) {
            FActiveCellColor = 0xEACAB6;
            FActiveCellColorTo = clNone;
            FSelectionColor = 0xEACAB6;
            FSelectionColorTo = clNone;
            FSelectionTextColor = clBlack;
            FSearchFooter->SetColor(FLoomGradFrom);
            FSearchFooter->SetColorTo(FLoomGradTo);
            // Ordered From, To, MirrorFrom, MirrorTo, as the setters below take them. The loop
            // fills the first four entries of the grid's own arrays and leaves entry 4 alone.
            const TColor hover[4] = {0xCFD0D1, 0xBEC6C8, 0xBEC6C8, 0xABBCBF};
            const TColor down[4] = {0x868788, 0x737C7E, 0x737C7E, 0x627376};
            for (int i = 0; i < 4; ++i) {
                FLoomGradHover[std::size_t(i)] = hover[i];
                FLoomGradDown[std::size_t(i)] = down[i];
            }
            FControlLook->SetFixedGradientHoverFrom(hover[0]);
            FControlLook->SetFixedGradientHoverTo(hover[1]);
            FControlLook->SetFixedGradientHoverMirrorFrom(hover[2]);
            FControlLook->SetFixedGradientHoverMirrorTo(hover[3]);
            FControlLook->SetFixedGradientDownFrom(down[0]);
            FControlLook->SetFixedGradientDownTo(down[1]);
            FControlLook->SetFixedGradientDownMirrorFrom(down[2]);
            FControlLook->SetFixedGradientDownMirrorTo(down[3]);
        } else {
            FActiveCellColor = 0x808080;
            FActiveCellColorTo = clNone;
            FSelectionColor = clHighlight;
            FSelectionTextColor = clHighlightText;
            FSearchFooter->SetColor(clBtnFace);
            FSearchFooter->SetColorTo(clBtnFace);
        }
        break;
    }
    }
    // Every real change of look ends here, glCustom included. A caller that wants the metro bars
    // or no border must therefore set them after SetLook, as SetColorTones does.
    SetScrollType(ssNormal);
    SetBorderStyle(bsSingle);
    FBorderColor = 0xB99D7F;
    Invalidate();
}

void TLoomStringGrid::UpdateEditorStyles(TLoomStyle AStyle)
{
    if (FCellEditors)
        FCellEditors->SetDropDownStyles(AStyle);
}

// Applies a style in layers: a common reset, then the look, then the colours of the style's row,
// and last its hover row if it has one. Later layers overwrite earlier ones, so the order of the
// blocks matters. It does not store AStyle; that is left to SetComponentStyle and SetLook.
void TLoomStringGrid::DoSetStyle(TLoomStyle AStyle)
{
    // Every style starts from the same reset.
    FSelectionColor = clHighlight;
    FSelectionColorTo = clNone;
    FSelectionTextColor = clHighlightText;
    SetSelectionStyle(ssDefault);
    FSortSettings->SetHeaderColor(clNone);
    FSortSettings->SetHeaderColorTo(clNone);
    FSortSettings->SetHeaderMirrorColor(clNone);
    FSortSettings->SetHeaderMirrorColorTo(clNone);
    FControlLook->Init();

    const TStyleRow *row = nullptr;
    for (const TStyleRow &r : StyleRows)
        if (r.Style == AStyle)
            row = &r;
    // A style missing from the table gets the reset and a repaint, nothing more. Past this point
    // row is not null.
    if (!row) {
        Invalidate();
        return;
    }
    // This must come before the row's colours, because a change of look clears the gradients and
    // may apply a whole style of its own. For tsOffice2010Blue coming from glXP,
    // SetLook(glOffice2007) first runs DoSetStyle(tsOffice2007Luna), and the lines below then
    // replace Luna's gradient 0xFBF9F6 to 0xE8DBD2 with 0xF5E7DA.
    if (row->SetLook) {
        SetLook(row->Look);
    }
    // Mirror value 2 matches neither test inside, so the mirror colours stay as they stand.
    if (row->SetGradient) {
        FLoomGradFrom = row->From;
        FLoomGradTo = row->To;
        if (row->Mirror == 0) {
            FLoomGradMirrorFrom = clNone;
            FLoomGradMirrorTo = clNone;
        } else if (row->Mirror == 1) {
            FLoomGradMirrorFrom = row->MirrorFrom;
            FLoomGradMirrorTo = row->MirrorTo;
        }
    }
    // The grid's own gradient and ControlLook's can differ on purpose: tsWindowsVista has white in
    // FLoomGradFrom but clNone in ControlLook. Unchanged, used by tsCustom and tsTerminal, keeps
    // what the reset and SetLook left there.
    if (row->Forward == TForward::Forwarded) {
        FControlLook->SetFixedGradientFrom(row->From);
        FControlLook->SetFixedGradientTo(row->To);
    } else if (row->Forward == TForward::None) {
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
    }
    if (row->SetActive) {
        FActiveCellColor = row->ActiveFrom;
        FActiveCellColorTo = row->ActiveTo;
    }
    // Rows without selection colours keep those in force at this point, whether they come from the
    // reset or from SetLook.
    if (row->SetSelection) {
        FSelectionColor = row->Selection;
        FSelectionColorTo = row->SelectionTo;
        FSelectionTextColor = row->SelectionText;
    }
    if (row->SetLines) {
        SetGridLineColor(row->GridLine);
        SetGridFixedLineColor(row->FixedLine);
    }
    for (const THoverRow &h : HoverRows) {
        if (h.Style != AStyle)
            continue;
        // For these styles the hover colours go to ControlLook only. The grid's own array may
        // still hold those of glLoom or glXP, such as 0xCFD0D1 in entry 0, so it is cleared.
        // tsWindows7 keeps entry 4.
        if (AStyle == tsWindows7 || AStyle == tsOffice2010Blue || AStyle == tsOffice2010Silver
            || AStyle == tsOffice2010Black) {
            for (int i = 0; i < 4; ++i)
                FLoomGradHover[std::size_t(i)] = clNone;
            if (AStyle != tsWindows7)
                FLoomGradHover[4] = clNone;
        }
        FControlLook->SetFixedGradientHoverFrom(h.Hover[0]);
        FControlLook->SetFixedGradientHoverTo(h.Hover[1]);
        FControlLook->SetFixedGradientHoverMirrorFrom(h.Hover[2]);
        FControlLook->SetFixedGradientHoverMirrorTo(h.Hover[3]);
        FControlLook->SetFixedGradientHoverBorder(h.Hover[4]);
        FControlLook->SetFixedGradientDownFrom(h.Down[0]);
        FControlLook->SetFixedGradientDownTo(h.Down[1]);
        FControlLook->SetFixedGradientDownMirrorFrom(h.Down[2]);
        FControlLook->SetFixedGradientDownMirrorTo(h.Down[3]);
        FControlLook->SetFixedGradientDownBorder(h.Down[4]);
        FSortSettings->SetHeaderColor(h.Sort[0]);
        FSortSettings->SetHeaderColorTo(h.Sort[1]);
        FSortSettings->SetHeaderMirrorColor(h.Sort[2]);
        FSortSettings->SetHeaderMirrorColorTo(h.Sort[3]);
        // Needed even where the row says ssDefault: for the Office 2010 styles, the SetLook call
        // above may just have chosen ssOffice2007.
        SetSelectionStyle(h.SelectionStyle);
    }
    // The footer follows the header gradient, which tsCustom and tsTerminal do not define, so
    // theirs is left alone. tsWindows7, for example, gets 0xFDFCFA with the mirror end 0xF7E9DD as
    // second colour. The mirror fields must be final by now.
    if (AStyle != tsCustom && AStyle != tsTerminal) {
        FSearchFooter->SetColor(FLoomGradFrom);
        FSearchFooter->SetColorTo(row->FooterToNone ? clNone : FLoomGradMirrorTo);
    }
    Invalidate();
}

void TLoomStringGrid::SetComponentStyle(TLoomStyle AStyle)
{
    FComponentStyle = AStyle;
    DoSetStyle(AStyle);
    // DoSetStyle leaves the metro bars only when it really changes the look. This covers the
    // remaining cases, such as tsWhidbey, which sets no look, or a style whose look is already
    // active.
    if (AStyle != tsCustom && FScrollType == ssMetro)
        SetScrollType(ssNormal);
}

// Writes the header gradient, the active cell and the search footer, and leaves the look,
// selection, hover and line colours as they are.
void TLoomStringGrid::SetTheme(TXPColorScheme Scheme)
{
    static const TSchemeRow rows[] = {
        {0xFFFFFF, clBtnFace, clNone, clNone, 0xFFFFFF, 0xFFD9B3, 0xFFFFFF, 0xFFD9B3},  // xpNone
        {0xFCE1CB, 0xE0A57D, clNone, clNone, 0x94E6FB, 0x1595EE, 0xFCE1CB, 0xE0A57D},  // xpBlue
        {0xCFF0EA, 0x8CC0B1, clNone, clNone, 0x94E6FB, 0x1595EE, 0xCFF0EA, 0x8CC0B1},  // xpGreen
        {0xECE2E1, 0xB39698, clNone, clNone, 0x94E6FB, 0x1595EE, 0xECE2E1, 0xB39698},  // xpGray
        {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1, 0x94E6FB, 0x1595EE, 0xECE2E1, 0xB39698}, // vistaAero
    };
    const int i = static_cast<int>(Scheme);
    // The scheme's numeric value is the row index, so the rows must stay in the order of the
    // enumeration. A value outside 0 to 4 takes the colours of row 0.
    const TSchemeRow &r = rows[i >= 0 && i < 5 ? i : 0];
    // Resolved because the first row uses the system colour clBtnFace; the mirror colours hold
    // only RGB values or clNone and are copied directly.
    FLoomGradFrom = ColorToRGB(r.From);
    FLoomGradTo = ColorToRGB(r.To);
    FLoomGradMirrorFrom = r.MirrorFrom;
    FLoomGradMirrorTo = r.MirrorTo;
    FActiveCellColor = r.ActiveFrom;
    FActiveCellColorTo = r.ActiveTo;
    FSearchFooter->SetColor(r.FooterColor);
    FSearchFooter->SetColorTo(r.FooterColorTo);
    if (Scheme == xpNone) {
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
    } else {
        FControlLook->SetFixedGradientFrom(r.From);
        FControlLook->SetFixedGradientTo(r.To);
    }
}

// Dresses the grid in the flat metro manner from three pairs of brush and text colour: Foreground
// for fixed cells and footers, Background for normal cells, Selected for the selection.
void TLoomStringGrid::SetColorTones(const TColorTones &ATones)
{
    FTones = ATones;
    // Has to come first: a change of look sets its own fixed, selection and line colours, the
    // normal scroll bars and a single border, all of which are replaced below. If the look is
    // already glClassic this call does nothing, so the lines below cannot count on any of its
    // effects.
    SetLook(glClassic);
    FIsFlat = true;
    SetScrollType(ssMetro);
    SetFixedColor(ATones.Foreground.BrushColor);
    FFixedFont.SetColor(ATones.Foreground.TextColor);
    FFixedFont.SetName(GetDefaultFontName());
    SetColor(ATones.Background.BrushColor);
    Font()->SetName(GetDefaultFontName());
    Font()->SetColor(ATones.Background.TextColor);
    FSelectionColor = ATones.Selected.BrushColor;
    FSelectionTextColor = ATones.Selected.TextColor;
    FSelectionColorTo = clNone;
    SetGridLineColor(0xE6E6E6);
    SetGridFixedLineColor(ScaleColor(ATones.Foreground.BrushColor, -20));
    SetBorderStyle(bsNone);
    FControlLook->SetControlStyle(TGridControlStyle::csGlyph);
    // Each glyph is replaced only if its bitmap is found; otherwise the previous one stays.
    if (const TBitmap *b = ResourceBitmap(QStringLiteral("metrocheckon")))
        FControlLook->SetCheckedGlyph(*b);
    if (const TBitmap *b = ResourceBitmap(QStringLiteral("metrocheckoff")))
        FControlLook->SetUnCheckedGlyph(*b);
    if (const TBitmap *b = ResourceBitmap(QStringLiteral("metroradiooff")))
        FControlLook->SetRadioOffGlyph(*b);
    if (const TBitmap *b = ResourceBitmap(QStringLiteral("metroradioon")))
        FControlLook->SetRadioOnGlyph(*b);
    FControlLook->SetFlatButton(true);
    FFloatingFooter->SetColor(ATones.Foreground.BrushColor);
    FSearchFooter->SetColor(ATones.Foreground.BrushColor);
    FSearchFooter->SetColorTo(ATones.Foreground.BrushColor);
    FCellNode->SetNodeType(cnFlat);
    Invalidate();
}

// Follows the detected Office theme, but acts only when it differs from the one seen last. A style
// chosen by other means in between therefore lasts until the theme changes again.
void TLoomStringGrid::UpdateOfficeTheme()
{
    if (Designing())
        return;
    const TOfficeTheme theme = DetectOfficeTheme();
    if (theme != FOldOfficeTheme) {
        static const struct
        {
            TOfficeTheme Theme;
            TLoomStyle Style;
        } map[] = {{ot2003Blue, tsOffice2003Blue},     {ot2003Silver, tsOffice2003Silver},
                   {ot2003Olive, tsOffice2003Olive},   {ot2003Classic, tsOffice2003Classic},
                   {ot2007Blue, tsOffice2007Luna},     {ot2007Silver, tsOffice2007Silver},
                   {ot2007Black, tsOffice2007Obsidian}, {ot2010Blue, tsOffice2010Blue},
                   {ot2010Silver, tsOffice2010Silver}, {ot2010Black, tsOffice2010Black}};
        // A theme without an entry changes no style, yet it is remembered below, so returning to
        // the earlier theme counts as a change and applies its style again.
        for (const auto &m : map)
            if (m.Theme == theme)
                SetComponentStyle(m.Style);
    }
    FOldOfficeTheme = theme;
}

// ---- the grid timer -------------------------------------------------------------------------------------

void TLoomStringGrid::GridTimerTick()
{
    // Both counters advance on every tick, even when hovering and blinking are off.
    ++FTimerTicks;
    ++SearchTics;
    // With hovering on, the focused cell follows the mouse by polling its position at each tick
    // instead of waiting for mouse events.
    if (FHovering && !Designing() && Showing()) {
        const QPoint global = QCursor::pos();
        const TPoint p = ScreenToClient(TPoint(global.x(), global.y()));
        // Right and Bottom are exclusive: in a client area 200 wide, x 199 counts and x 200 does
        // not.
        if (p.X >= 0 && p.Y >= 0 && p.X < ClientRect().Right && p.Y < ClientRect().Bottom) {
            int c = -1, r = -1;
            MouseToCell(p.X, p.Y, c, r);
            // Fixed cells are never selected this way, and the starting value -1 fails the test if
            // no cell was found.
            if (c >= FixedCols() && c < ColCount() && r >= FixedRows() && r < RowCount()) {
                SetFocus();
                SetRow(r);
                SetCol(c);
            }
        }
    }
    if (!FEnableBlink)
        return;
    // The phase flips once a tick, so a full on and off cycle takes two ticks.
    FBlinkOn = !FBlinkOn;
    // Only cells whose text holds a BLINK tag are repainted.
    auto blinks = [&](int rc, int r) { return GridCells(rc, r).contains(QStringLiteral("<BLI"), Qt::CaseInsensitive); };
    // Goes one row past the visible count to include a row cut off at the bottom: with TopRow 5
    // and 10 visible rows the last is 15, or the final row of the grid if that is smaller.
    const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
    // This is a real column index, which also counts hidden columns, so their number is added.
    // With LeftCol 1, 4 visible and 2 hidden columns it gives 7; without the 2, visible columns to
    // the right could be missed.
    const int lastCol = std::min(TotalColCount() - 1, LeftCol() + VisibleColCount() + NumHiddenColumns());
    // Walks real indices, as GridCells needs them, skips hidden columns and converts back to the
    // display index for RepaintCell.
    for (int r = TopRow(); r <= lastRow; ++r)
        for (int rc = RealColIndex(LeftCol()); rc <= lastCol; ++rc)
            if (!IsHiddenColumn(rc) && blinks(rc, r))
                RepaintCell(DisplColIndex(rc), r);
    // The fixed rows do not scroll vertically, so they are walked from 0. Here the loop runs over
    // display columns and converts to the real index only to read the text.
    for (int r = 0; r < FixedRows(); ++r)
        for (int c = LeftCol(); c <= std::min(ColCount() - 1, LeftCol() + VisibleColCount()); ++c)
            if (blinks(RealColIndex(c), r))
                RepaintCell(c, r);
    // The fixed columns likewise start at 0, whatever LeftCol is, and are checked for the scrolled
    // rows in view.
    for (int c = 0; c < FixedCols(); ++c)
        for (int r = TopRow(); r <= lastRow; ++r)
            if (blinks(RealColIndex(c), r))
                RepaintCell(c, r);
}
