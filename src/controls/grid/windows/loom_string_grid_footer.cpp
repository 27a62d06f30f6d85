// The floating footer's panel as the grid places, sizes and repaints it, the
// footer row's part in moving the current cell, and the colours of the
// active platform style.

#include "controls/grid/windows/footer_panel.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/style_manager.h"

// ---- the panel ------------------------------------------------------------------------------

void TLoomStringGrid::PlaceFooterPanel()
{
    // Does nothing until the panel exists, nor while the grid is being destroyed.
    if (!FFooterPanel || Destroying())
        return;
    const bool visible = FFloatingFooter->Visible();
    FFooterPanel->SetParent(this);
    FFooterPanel->SetHeight(visible ? std::max(FFloatingFooter->Height(), 0) : 0);
    FFooterPanel->SetShowHint(FFloatingFooter->ShowHint());
    FFooterPanel->SetVisible(visible);
    // The event comes last, so a handler's changes to the panel are not overwritten here. It fires
    // on each call that gets this far, also for a hidden footer.
    if (OnCreatedFloatingFooter)
        OnCreatedFloatingFooter(this);
}

void TLoomStringGrid::FloatingFooterChanged()
{
    const bool visible = FFloatingFooter->Visible();
    // The last row becomes a hidden, fixed footer row only while the footer is visible and in this
    // style; hiding the footer or changing its style undoes both settings.
    const bool lastRow = visible && FFloatingFooter->FooterStyle() == fsFixedLastRow;
    SetFixedFooters(lastRow ? 1 : 0);
    SetHideLastRow(lastRow);
    if (FFooterPanel) {
        // A height of 25 gives a panel of 24; a height of 0 would give -1 and is held at 0.
        FFooterPanel->SetHeight(visible ? std::max(FFloatingFooter->Height() - 1, 0) : 0);
        FFooterPanel->SetVisible(visible);
    }
    Invalidate();
    UpdateFooter();
}

void TLoomStringGrid::FloatingFooterHeightChanged()
{
    if (FFooterPanel && FFloatingFooter->Height() > 0)
        FFooterPanel->SetHeight(FFloatingFooter->Height() - 1);
}

void TLoomStringGrid::FloatingFooterHintChanged()
{
    if (FFooterPanel)
        FFooterPanel->SetShowHint(FFloatingFooter->ShowHint());
}

void TLoomStringGrid::UpdateFooter()
{
    if (FFooterPanel && FFooterPanel->Visible())
        FFooterPanel->Invalidate();
}

TCanvas *TLoomStringGrid::GetFooterCanvas() { return FFooterPanel ? FFooterPanel->Canvas() : nullptr; }

// ---- the footer row and the current cell --------------------------------------------------------

bool TLoomStringGrid::FooterSelectCell(int ARow, bool &Allow)
{
    Allow = true;
    if (!FFloatingFooter->Visible() || !FFooterPanel)
        return false;
    const int footerTop = ClientHeight() - FFooterPanel->Height();
    // Scrolls down by a single row when the panel covers the target. Two pixels of overlap are let
    // pass: with footerTop at 276, a row ending at 278 stays and one ending at 279 scrolls.
    auto keepAbove = [&] {
        const TRect r = CellRect(0, ARow);
        if (!r.IsEmpty() && r.Bottom > footerTop + 2 && TopRow() < RowCount() - 1)
            SetTopRow(TopRow() + 1);
    };
    if (FFloatingFooter->FooterStyle() == fsFixedLastRow) {
        // Brings a row from below the view to its last line: for row 20, one fixed row and 10
        // visible rows the top becomes 11, which shows 11 to 20.
        if (ARow >= TopRow() + VisibleRowCount())
            SetTopRow(std::clamp(ARow + FixedRows() - VisibleRowCount(), FixedRows(), RowCount() - 1));
        if (ARow < RowCount() - 1)
            keepAbove();
        // The last row belongs to the footer here, so it is refused as current row. This is the
        // one path that returns true.
        if (ARow == RowCount() - 1) {
            Allow = false;
            return true;
        }
        return false;
    }
    UpdateFooter();
    keepAbove();
    return false;
}

// ---- platform style colours ----------------------------------------------------------------------

void TLoomStringGrid::ApplyVCLStyle()
{
    FUseVCLStyles = false;
    if (!stylemanager::CustomStyleActive())
        return;
    FUseVCLStyles = true;
    const TStyleGridColors colours = stylemanager::GridColors();
    // clNone means that the style names no colour for this part, and the grid keeps its own.
    if (colours.Fill != clNone)
        SetColor(colours.Fill);
    if (colours.Line != clNone)
        SetGridLineColor(colours.Line);
    if (colours.FixedLine != clNone)
        SetGridFixedLineColor(colours.FixedLine);
    SetOptions(Options() - goFixedVertLine - goFixedHorzLine);
    if (colours.Text != clNone) {
        Font()->SetColor(colours.Text);
        FSelectionTextColor = colours.Text;
        FFixedFont.SetColor(colours.Text);
    }
    Invalidate();
}
