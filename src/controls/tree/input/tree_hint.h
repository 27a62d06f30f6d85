#pragma once

// The tree's own hints: what a hint shows at a mouse position (a node's hint,
// the full text of a cut-off node as a tooltip, or the control's hint in
// empty space) and the borderless window that measures and paints it, with
// an optional fade or slide.

#include "controls/tree/tree_view.h"

#include <QImage>
#include <QWidget>

class TNodeTreeView;

// What the hint is for, handed from the tree to its hint window.
struct TTreeHintData
{
    TNodeTreeView *Tree = nullptr;
    PTreeNode Node = nullptr;
    TColumnIndex Column = NoColumn;
    // A size from OnGetHintSize for owner-drawn hints; empty otherwise.
    TRect HintRect;
    // A fixed text shown instead of the node's hint (the control's hint).
    QString DefaultHint;
    // The text actually shown, set by the window.
    QString HintText;
    Qt::LayoutDirection BidiMode = Qt::LeftToRight;
    TAlignment Alignment = taLeftJustify;
    TTreeTooltipLineBreakStyle LineBreakStyle = hlbDefault;
};

// The answer of the hint query besides show / no show.
struct TTreeHintInfo
{
    QString HintStr;
    // Where the hint window goes (screen coordinates).
    TPoint HintPos;
    // The client area for which the hint stays valid.
    TRect CursorRect;
    TPoint CursorPos;
    // Points at the tree's hint data when the window is to use it.
    const TTreeHintData *HintData = nullptr;
};

// Hint texts longer than this are cut: measuring and painting a text of
// megabytes would stall the program for a hint nobody can read.
inline constexpr qsizetype MaxHintTextLength = 8192;

// `r` moved so that it lies on `desktop`: up or left to end at its bottom
// or right edge, then down or right to start at its top or left edge.
TRect ClampHintToDesktop(TRect r, const TRect &desktop);

// The blend weight of fade step `step` (0..255): 0..256.
int HintFadeAlpha(int step);

class TNodeTreeHintWindow : public QWidget
{
public:
    TNodeTreeHintWindow();
    ~TNodeTreeHintWindow() override;

    // The window size for a hint (its top-left is irrelevant); empty: none.
    TRect CalcHintRect(int maxWidth, const TTreeHintData *data);
    // Shows the window at `r` (screen coordinates) while the mouse is still
    // inside the tree's hint rectangle.
    void ActivateHint(TRect r, const TTreeHintData *data);
    // One step of painting: step 0 draws the hint picture; a step size below
    // 1 shows it, otherwise the fade or slide frame of `step`.
    void AnimationStep(int step, int stepSize);
    const TTreeHintData &Data() const { return FHintData; }
    // The finished hint picture and the picture the window last showed.
    const QImage &DrawBuffer() const { return FDrawBuffer; }
    const QImage &Shown() const { return FShown; }
    // The screen behind the window (tests give their own).
    void SetBackground(const QImage &background) { FBackground = background; }

protected:
    void paintEvent(QPaintEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void DrawHint();
    TTreeHintData FHintData;
    QImage FBackground, FDrawBuffer, FTarget, FShown;
    int FTextHeight = 0;
};
