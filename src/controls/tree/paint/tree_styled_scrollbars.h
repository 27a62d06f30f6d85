#pragma once

// Scroll bars in the active program style. While a style other than the plain
// look is active, each of a tree's two scroll bars is covered by a small
// window of its own that paints the bar in the style's colours and shows the
// hot and pressed states of the thumb and the arrow buttons. The covers let
// the mouse through: the tree's own scroll bars underneath keep doing the
// scrolling, and the covers are repainted after each of their changes.

#include "platform/gfx/types.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;
class TVclStyleScrollBarsHook;

enum class TThemedScrollBar {
    tsThumbBtnHorzNormal, tsThumbBtnHorzHot, tsThumbBtnHorzPressed,
    tsThumbBtnVertNormal, tsThumbBtnVertHot, tsThumbBtnVertPressed,
    tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
    tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
    tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
    tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
    tsUpperTrackHorzNormal, tsUpperTrackVertNormal,
};
using enum TThemedScrollBar;

// The cover of one scroll bar.
class TVclStyleScrollBarWindow : public QWidget
{
public:
    TVclStyleScrollBarWindow(TVclStyleScrollBarsHook *owner, bool vertical, QWidget *parent);
    bool ScrollBarVertical() const { return FScrollBarVertical; }
    bool ScrollBarVisible() const { return FScrollBarVisible; }
    bool ScrollBarEnabled() const { return FScrollBarEnabled; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    friend class TVclStyleScrollBarsHook;
    TVclStyleScrollBarsHook *FScrollBarWindowOwner;
    bool FScrollBarVertical;
    bool FScrollBarVisible = false;
    bool FScrollBarEnabled = false;
};

class TVclStyleScrollBarsHook : public QObject
{
public:
    explicit TVclStyleScrollBarsHook(QAbstractScrollArea *control);
    ~TVclStyleScrollBarsHook() override;

    // Geometry, placing and painting again (after a size, scroll or style change).
    void Refresh();
    void ComputeScrollBarGeometry();
    void PositionScrollBarWindows();
    void RepaintScrollBarWindows();
    // The thumb in the control's coordinates; empty for a hidden or disabled bar.
    QRect VertThumbRect() const;
    QRect HorzThumbRect() const;

    TVclStyleScrollBarWindow *VertScrollBarWindow() const { return FVertScrollBarWindow; }
    TVclStyleScrollBarWindow *HorzScrollBarWindow() const { return FHorzScrollBarWindow; }
    TThemedScrollBar VertSliderState() const { return FVertScrollBarSliderState; }
    TThemedScrollBar VertUpButtonState() const { return FVertScrollBarUpButtonState; }
    TThemedScrollBar VertDownButtonState() const { return FVertScrollBarDownButtonState; }
    TThemedScrollBar HorzSliderState() const { return FHorzScrollBarSliderState; }
    QRect VertScrollBarRect() const { return FVertScrollBarRect; }
    QRect HorzScrollBarRect() const { return FHorzScrollBarRect; }

    // One step of a thumb drag: the thumb position (in scroll units, kept as
    // a fraction between steps) moves by `delta` pixels of a track `track`
    // pixels long, within nMin .. nMax (and nMax - nPage + 1 with a page).
    // Returns the position posted to the tree (rounded, halves to even; at
    // most 0x7FFF for the vertical bar).
    static int ThumbDragStep(float &scrollPos, int delta, int track, int nMin, int nMax, int nPage, bool vertical);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TVclStyleScrollBarWindow;
    void PaintBar(QPainter &painter, bool vertical);
    void MouseOver(QScrollBar *bar, QPoint p, bool pressed, bool released);
    void MouseLeft();

    QPointer<QAbstractScrollArea> FControl;
    QRect FHorzScrollBarDownButtonRect;
    TThemedScrollBar FHorzScrollBarDownButtonState = tsArrowBtnRightNormal;
    QRect FHorzScrollBarRect;
    TThemedScrollBar FHorzScrollBarSliderState = tsThumbBtnHorzNormal;
    QRect FHorzScrollBarSliderTrackRect;
    QRect FHorzScrollBarUpButtonRect;
    TThemedScrollBar FHorzScrollBarUpButtonState = tsArrowBtnLeftNormal;
    TVclStyleScrollBarWindow *FHorzScrollBarWindow = nullptr;
    bool FLeftMouseButtonDown = false;
    QRect FVertScrollBarDownButtonRect;
    TThemedScrollBar FVertScrollBarDownButtonState = tsArrowBtnDownNormal;
    QRect FVertScrollBarRect;
    TThemedScrollBar FVertScrollBarSliderState = tsThumbBtnVertNormal;
    QRect FVertScrollBarSliderTrackRect;
    QRect FVertScrollBarUpButtonRect;
    TThemedScrollBar FVertScrollBarUpButtonState = tsArrowBtnUpNormal;
    TVclStyleScrollBarWindow *FVertScrollBarWindow = nullptr;
};
