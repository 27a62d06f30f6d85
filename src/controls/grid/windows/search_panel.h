#pragma once

// The search bar the table control shows along its bottom edge: a text box
// (Enter finds the next match, Ctrl+Enter the previous one), find-next and
// find-previous buttons, a highlight toggle, a match-case box and a close
// button. The panel only reports what the user did; the grid searches.

#include "platform/gfx/bitmap.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"

class TLoomGridButton;
class TLoomStringGrid;

// The pictures of the bar's buttons, drawn here rather than loaded: each a
// glyph on the transparent colour of its bottom-left pixel. Names as the bar
// knows them: "LSGARDOWN" / "LSGARDOWND" (find next, and disabled),
// "LSGARUP" / "LSGARUPD" (find previous), "LSGCLOSE" / "LSGCLOSEH" /
// "LSGCLOSED" (close, hot, down), "LSGHI" / "LSGHID" (highlight). An
// unknown name gives an empty bitmap.
void DrawSearchBarGlyph(const QString &Name, TBitmap &Out);

// An edit that reports Enter and Ctrl+Enter instead of passing them on.
class TRetEdit : public TEdit
{
public:
    explicit TRetEdit(TComponent *AOwner) : TEdit(AOwner) {}
    TNotifyEvent OnReturn;
    TNotifyEvent OnCtrlReturn;
    // The key handling, as a key-down reaching the edit runs it.
    void KeyDownFor(WORD &Key, TShiftState Shift) { KeyDown(Key, Shift); }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
};

class TSearchPanel : public TPanel
{
public:
    // The panel's height inside the grid.
    static constexpr int PanelHeight = 32;

    explicit TSearchPanel(TLoomStringGrid *AGrid);

    TLoomStringGrid *Grid() const { return FGrid; }
    TRetEdit *Edit() const { return FEdit; }
    TLoomGridButton *ForwardButton() const { return FForwardButton; }
    TLoomGridButton *BackwardButton() const { return FBackwardButton; }
    TLoomGridButton *ExitButton() const { return FExitButton; }
    TLoomGridButton *HiliteButton() const { return FHiliteButton; }
    TCheckBox *MatchCase() const { return FMatchCase; }
    // The highlight toggle is down.
    bool HiliteDown() const { return FHiliteDown; }
    void SetHiliteDown(bool Value);

    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);

    // Places the controls (mirrored for right-to-left reading).
    void LayoutControls(bool RightToLeft);
    // Takes the captions and hints, shows or hides the optional controls.
    void SetTexts(const QString &FindNext, const QString &FindPrev, const QString &MatchCaseText,
                  const QString &HighLight, const QString &HintFindNext, const QString &HintFindPrev,
                  const QString &HintClose, const QString &HintHighlight);

    TNotifyEvent OnForwardClick, OnBackwardClick, OnEditChange, OnExitClick, OnHighlightClick;

protected:
    void Paint() override;
    // Right to left the controls hang from the right edge: a new width moves them.
    void Resize() override;

private:
    void EditChanged();
    bool FRightToLeft = false;
    TLoomStringGrid *FGrid;
    TRetEdit *FEdit;
    TLoomGridButton *FExitButton, *FForwardButton, *FBackwardButton, *FHiliteButton;
    TCheckBox *FMatchCase;
    TColor FColorTo = clNone;
    bool FHiliteDown = false;
};
