// The grid's side of the search panel: showing it with the footer settings,
// and what its edit, buttons and keys do.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"
#include "controls/grid/windows/loom_grid_button.h"
#include "controls/grid/windows/search_panel.h"

namespace {

// Red, since a TColor holds red in its low byte; it fills the edit when the text is not found.
constexpr TColor MissColour = 0x0000FF;

} // namespace

void TLoomStringGrid::UpdateSearchFooter()
{
    TSearchFooter *sf = FSearchFooter.get();
    if (!FSearchPanel) {
        if (!sf->Visible())
            return;
        // Made at the first showing and kept afterwards, so the handlers are wired once. The grid
        // owns the panel, and the lambdas hold a pointer to the grid.
        FSearchPanel = new TSearchPanel(this);
        FSearchPanel->SetParent(this);
        FSearchPanel->OnEditChange = [this](TObject *s) { SearchEditChanged(s); };
        FSearchPanel->OnForwardClick = [this](TObject *s) { SearchForwardClick(s); };
        FSearchPanel->OnBackwardClick = [this](TObject *s) { SearchBackwardClick(s); };
        FSearchPanel->OnExitClick = [this](TObject *s) { SearchExitClick(s); };
        FSearchPanel->OnHighlightClick = [this](TObject *s) { SearchHighlightClick(s); };
    }
    FSearchPanel->SetColor(sf->Color());
    FSearchPanel->SetColorTo(sf->ColorTo());
    FSearchPanel->SetFont(*sf->Font());
    FSearchPanel->SetTexts(sf->FindNextCaption(), sf->FindPrevCaption(), sf->MatchCaseCaption(),
                           sf->HighLightCaption(), sf->HintFindNext(), sf->HintFindPrev(), sf->HintClose(),
                           sf->HintHighlight());
    FSearchPanel->ExitButton()->SetVisible(sf->ShowClose());
    FSearchPanel->ForwardButton()->SetVisible(sf->ShowFindNext());
    FSearchPanel->BackwardButton()->SetVisible(sf->ShowFindPrev());
    FSearchPanel->HiliteButton()->SetVisible(sf->ShowHighLight());
    FSearchPanel->MatchCase()->SetVisible(sf->ShowMatchCase());
    // Read before SetVisible, so that OnCreatedSearchFooter fires only when the panel goes from
    // hidden to shown and not on each refresh of the settings. A new panel starts hidden, so its
    // first showing counts.
    const bool wasVisible = FSearchPanel->Visible();
    FSearchPanel->SetVisible(sf->Visible());
    // Has to follow the visibility calls: the match-case box moves into the highlight button's
    // place when that button is hidden.
    FSearchPanel->LayoutControls(UseRightToLeftAlignment());
    if (sf->Visible() && !wasVisible && OnCreatedSearchFooter)
        OnCreatedSearchFooter(this);
}

TFindParameters TLoomStringGrid::SearchPanelParams(bool WithFixedAndHidden)
{
    const TSearchFooter *sf = FSearchFooter.get();
    // Builds the search options afresh from the panel and the footer settings. Only the search
    // while typing passes WithFixedAndHidden as true; the next and previous buttons leave fixed
    // cells and hidden rows out, whatever the settings say.
    TFindParameters p{fnAutoGoto};
    if (FSearchPanel->HiliteDown())
        p << fnIgnoreHTMLTags;
    if (FSearchPanel->MatchCase()->Checked())
        p << fnMatchCase;
    if (sf->SearchActiveColumnOnly())
        p << fnFindInCurrentCol;
    if (sf->SearchMatchStart())
        p << fnMatchStart;
    if (WithFixedAndHidden && sf->SearchFixedCells())
        p << fnIncludeFixed;
    if (WithFixedAndHidden && sf->SearchHiddenRows())
        p << fnIncludeHiddenRows;
    if (sf->SearchDirection() == sdLeftRight)
        p << fnDirectionLeftRight;
    const int column = sf->SearchColumn();
    // Find is given no column, so the preset one travels in FFindCol beside the flag. With 5
    // columns, 0 to 4 are taken; -1 or 5 sets neither the flag nor the field.
    if (column >= 0 && column < ColCount()) {
        p << fnFindInPresetCol;
        FFindCol = column;
    }
    return p;
}

void TLoomStringGrid::SearchPanelHilight(const QString &Text)
{
    const bool doCase = FSearchPanel->MatchCase()->Checked();
    const int column = FSearchFooter->SearchColumn();
    if (column == -1)
        HilightInGrid(false, doCase, Text);
    else
        HilightInCol(false, doCase, column, Text);
}

void TLoomStringGrid::SearchPanelUnHilight()
{
    // Chooses between grid and column by the same test as SearchPanelHilight. SearchColumn must
    // keep its value between the two calls, or a different range is cleared than was marked.
    const int column = FSearchFooter->SearchColumn();
    if (column == -1)
        UnHilightInGrid(false);
    else
        UnHilightInCol(false, column);
}

void TLoomStringGrid::SetSearchEditColor(TColor Value)
{
    // The panel must exist; the callers check that before they come here.
    TEdit *edit = FSearchPanel->Edit();
    edit->SetColor(Value);
    // Nudging the width makes the edit repaint with its new colour.
    edit->SetWidth(edit->Width() + 1);
    edit->SetWidth(edit->Width() - 1);
}

void TLoomStringGrid::SearchEditChanged(TObject *)
{
    if (!FSearchPanel)
        return;
    const QString text = FSearchPanel->Edit()->Text();
    // The handler can clear this to keep the new text from being searched.
    bool doSearch = true;
    if (OnSearchEditChange)
        OnSearchEditChange(this, text, doSearch);
    if (!doSearch || !FSearchFooter->AutoSearch())
        return;
    const TFindParameters params = SearchPanelParams(true);
    const bool hilite = FSearchPanel->HiliteDown() || FSearchFooter->AlwaysHighLight();
    // Marks of the previous text go before the new search, whether or not the new text is found.
    if (hilite)
        SearchPanelUnHilight();
    if (text.isEmpty()) {
        SetSearchEditColor(clWindow);
        if (FSearchPanel->HiliteDown())
            SearchPanelUnHilight();
        return;
    }
    // Each change of the text searches from the start again, not from the last match. Cell and
    // text are both stored, so that a following find-next with the same text goes on from this
    // match.
    FSearchCell = Find(TPoint{-1, -1}, text, params);
    FSearchFooterText = text;
    // Reported for a miss too, with X as -1.
    DoSearchFooterAction(text, FSearchCell.X, FSearchCell.Y, saFindFirst);
    if (FSearchCell.X == -1) {
        SetSearchEditColor(MissColour);
        return;
    }
    SetSearchEditColor(clWindow);
    // A match in a hidden row has nothing to scroll to, so the view stays put.
    if (!params.Contains(fnIncludeHiddenRows) || !IsHiddenRow(FSearchCell.Y))
        ScrollInView(Col(), Row());
    if (hilite)
        SearchPanelHilight(text);
}

void TLoomStringGrid::SearchForwardClick(TObject *)
{
    if (!FSearchPanel)
        return;
    const QString text = FSearchPanel->Edit()->Text();
    // A new text starts again from the top.
    if (text != FSearchFooterText)
        FSearchCell = TPoint{-1, -1};
    FSearchFooterText = text;
    // Goes on from the last match while the text is unchanged. A miss is stored as well, so the
    // next click starts from what Find returned for it.
    FSearchCell = Find(FSearchCell, text, SearchPanelParams(false));
    if (FSearchCell.X != -1) {
        ScrollInView(Col(), Row());
        const int extra = FloatingFooter()->Visible() ? 0 : 1;
        // Keeps a match off the lowest lines by moving the top two rows on. With top row 10, 8
        // visible rows and no footer the limit is 10 + 8 + 1 - 3 = 16, so row 17 scrolls; with a
        // footer the limit is 15. The second test skips this when all rows fit in the view.
        if (Row() > TopRow() + VisibleRowCount() + extra - 3
            && VisibleRowCount() + FixedRows() + (FloatingFooter()->Visible() ? 1 : 0) < RowCount())
            SetTopRow(std::min(TopRow() + 2, RowCount() - 1));
    }
    DoSearchFooterAction(text, FSearchCell.X, FSearchCell.Y, saFindNext);
    FSearchPanel->Invalidate();
}

void TLoomStringGrid::SearchBackwardClick(TObject *)
{
    if (!FSearchPanel)
        return;
    const QString text = FSearchPanel->Edit()->Text();
    if (text != FSearchFooterText)
        FSearchCell = TPoint{-1, -1};
    FSearchFooterText = text;
    TFindParameters params = SearchPanelParams(false);
    // A backward search runs without the left-to-right flag, even when SearchDirection has set it.
    params >> fnDirectionLeftRight;
    params << fnBackward;
    FSearchCell = Find(FSearchCell, text, params);
    if (FSearchCell.X != -1) {
        const int extra = FloatingFooter()->Visible() ? 0 : 1;
        if (Row() > TopRow() + VisibleRowCount() + extra - 3
            && VisibleRowCount() + FixedRows() + (FloatingFooter()->Visible() ? 1 : 0) < RowCount())
            SetTopRow(std::min(TopRow() + 2, RowCount() - 1));
        // Here the scroll into view comes after the two-row step, the reverse of
        // SearchForwardClick, so the current cell has the last word on the view.
        ScrollInView(Col(), Row());
    }
    DoSearchFooterAction(text, FSearchCell.X, FSearchCell.Y, saFindPrevious);
    FSearchPanel->Invalidate();
}

void TLoomStringGrid::SearchExitClick(TObject *)
{
    // The handler runs while the footer still counts as visible. Only the setting is changed after
    // it; UpdateSearchFooter is what carries the setting to the panel.
    if (OnSearchFooterClose)
        OnSearchFooterClose(this);
    FSearchFooter->SetVisible(false);
}

void TLoomStringGrid::SearchHighlightClick(TObject *)
{
    if (!FSearchPanel)
        return;
    // The panel flips its toggle before it raises this event, so HiliteDown is already the new
    // state.
    if (FSearchPanel->HiliteDown())
        SearchPanelHilight(FSearchPanel->Edit()->Text());
    else
        SearchPanelUnHilight();
}
