/*
 * Covers the scroll bars of a scroll area with painted ones while a custom style is active. The
 * area's own bars stay underneath and still handle the mouse; the covers let mouse events through,
 * and an event filter on the bars tells the hook which element is hot or pressed. Changes of size,
 * range or value run through Refresh, which computes the rectangles, places the covers and
 * repaints them, in that order, as each step uses the one before. A cover's paint event calls back
 * into PaintBar, which combines the rectangles with the element states and the style's colours.
 */
#include "controls/tree/paint/tree_styled_scrollbars.h"

#include "platform/gfx/color.h"
#include "platform/ui/style_manager.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {

// Every element's states lie together: Normal, Hot, Pressed (, Disabled).
int FamilyStart(TThemedScrollBar s)
{
    // Values 0 to 2 and 3 to 5 are families of three, 6 to 21 families of four, and from 22 on
    // each value stands alone. For 13 the result is 6 + 7 / 4 * 4 = 10, which makes its level 3.
    const int v = int(s);
    if (v < 3)
        return 0;
    if (v < 6)
        return 3;
    if (v < 22)
        return 6 + (v - 6) / 4 * 4;
    return v;
}

// level must exist in the family of s: adding 3 to a family of three would land on the first state
// of the next one.
TThemedScrollBar WithLevel(TThemedScrollBar s, int level)
{
    return TThemedScrollBar(FamilyStart(s) + level);
}

int Level(TThemedScrollBar s)
{
    return int(s) - FamilyStart(s);
}

QColor BarQColor(TColor c)
{
    return TColorToQColor(ColorToRGB(c));
}

TColor Or(TColor c, TColor fallback)
{
    return c == clNone ? fallback : c;
}

QRect ThumbOf(QScrollBar *bar)
{
    QStyleOptionSlider opt;
    // The option is filled by hand because QScrollBar's own initStyleOption is protected. Asking
    // the bar's real style puts the painted thumb where the bar underneath reacts to the mouse.
    // The result is in the bar's coordinates.
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.pageStep = bar->pageStep();
    opt.singleStep = bar->singleStep();
    opt.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

} // namespace

// ============================================================ cover window

TVclStyleScrollBarWindow::TVclStyleScrollBarWindow(TVclStyleScrollBarsHook *owner, bool vertical, QWidget *parent)
    : QWidget(parent), FScrollBarWindowOwner(owner), FScrollBarVertical(vertical)
{
    // The mouse reaches the tree's own bar below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then does not clear the widget first; PaintBar's opening fill covers the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void TVclStyleScrollBarWindow::paintEvent(QPaintEvent *)
{
    if (!FScrollBarWindowOwner)
        return;
    QPainter painter(this);
    FScrollBarWindowOwner->PaintBar(painter, FScrollBarVertical);
}

// ============================================================ hook

TVclStyleScrollBarsHook::TVclStyleScrollBarsHook(QAbstractScrollArea *control) : FControl(control)
{
    FVertScrollBarWindow = new TVclStyleScrollBarWindow(this, true, control);
    FHorzScrollBarWindow = new TVclStyleScrollBarWindow(this, false, control);
    control->installEventFilter(this);
    for (QScrollBar *bar : {control->verticalScrollBar(), control->horizontalScrollBar()}) {
        bar->installEventFilter(this);
        // Without tracking, moves would arrive only while a button is held and hovering would go
        // unseen.
        bar->setMouseTracking(true);
        QObject::connect(bar, &QAbstractSlider::valueChanged, this, [this] { Refresh(); });
        QObject::connect(bar, &QAbstractSlider::rangeChanged, this, [this] { Refresh(); });
    }
}

TVclStyleScrollBarsHook::~TVclStyleScrollBarsHook()
{
    // The covers are children of the control. If it went first, they went with it and must not be
    // touched; otherwise they lose their owner pointer before deletion, so that a late paint finds
    // null.
    if (FControl) {
        FControl->removeEventFilter(this);
        FVertScrollBarWindow->FScrollBarWindowOwner = nullptr;
        FHorzScrollBarWindow->FScrollBarWindowOwner = nullptr;
        delete FVertScrollBarWindow;
        delete FHorzScrollBarWindow;
    }
}

void TVclStyleScrollBarsHook::Refresh()
{
    ComputeScrollBarGeometry();
    PositionScrollBarWindows();
    RepaintScrollBarWindows();
}

void TVclStyleScrollBarsHook::ComputeScrollBarGeometry()
{
    if (!FControl)
        return;
    const bool styled = stylemanager::CustomStyleActive();
    struct TBar
    {
        QScrollBar *Bar;
        TVclStyleScrollBarWindow *Window;
        QRect *BarRect, *Up, *Down, *Track;
    } bars[] = {
        {FControl->verticalScrollBar(), FVertScrollBarWindow, &FVertScrollBarRect, &FVertScrollBarUpButtonRect,
         &FVertScrollBarDownButtonRect, &FVertScrollBarSliderTrackRect},
        {FControl->horizontalScrollBar(), FHorzScrollBarWindow, &FHorzScrollBarRect, &FHorzScrollBarUpButtonRect,
         &FHorzScrollBarDownButtonRect, &FHorzScrollBarSliderTrackRect},
    };
    for (TBar &b : bars) {
        // isVisibleTo ignores whether the control itself is on screen, so the geometry can be
        // computed before its first show.
        b.Window->FScrollBarVisible = styled && b.Bar->isVisibleTo(FControl);
        b.Window->FScrollBarEnabled = b.Bar->isEnabled() && b.Bar->maximum() > b.Bar->minimum();
        if (!b.Window->FScrollBarVisible) {
            *b.BarRect = *b.Up = *b.Down = *b.Track = QRect();
            continue;
        }
        const QRect r(b.Bar->mapTo(FControl, QPoint(0, 0)), b.Bar->size());
        *b.BarRect = r;
        if (b.Window->FScrollBarVertical) {
            // A button is as long as the bar is wide, but at most half the bar: 17 x 100 gives
            // buttons of 17 and a track of 66, 17 x 20 gives two of 10 and no track. QRect's
            // bottom is top + height - 1, hence the + 1 for the lower button.
            const int t = std::min(r.width(), r.height() / 2);
            *b.Up = QRect(r.left(), r.top(), r.width(), t);
            *b.Down = QRect(r.left(), r.bottom() + 1 - t, r.width(), t);
            *b.Track = QRect(r.left(), r.top() + t, r.width(), r.height() - 2 * t);
        } else {
            const int t = std::min(r.height(), r.width() / 2);
            *b.Up = QRect(r.left(), r.top(), t, r.height());
            *b.Down = QRect(r.right() + 1 - t, r.top(), t, r.height());
            *b.Track = QRect(r.left() + t, r.top(), r.width() - 2 * t, r.height());
        }
    }
}

QRect TVclStyleScrollBarsHook::VertThumbRect() const
{
    if (!FControl || !FVertScrollBarWindow->FScrollBarVisible || !FVertScrollBarWindow->FScrollBarEnabled)
        return QRect();
    QScrollBar *bar = FControl->verticalScrollBar();
    const QRect thumb = ThumbOf(bar);
    // Only the part between the arrow buttons carries the thumb.
    const int top = std::max(FVertScrollBarRect.top() + thumb.top(), FVertScrollBarSliderTrackRect.top());
    // Both ends are inclusive, hence the + 1 below. With a track from 17 to 82, a thumb from 10 to
    // 30 is cut to 17 to 30, 14 pixels; one outside the track gets height 0.
    const int bottom = std::min(FVertScrollBarRect.top() + thumb.bottom(), FVertScrollBarSliderTrackRect.bottom());
    return QRect(FVertScrollBarRect.left(), top, FVertScrollBarRect.width(), std::max(bottom - top + 1, 0));
}

QRect TVclStyleScrollBarsHook::HorzThumbRect() const
{
    if (!FControl || !FHorzScrollBarWindow->FScrollBarVisible || !FHorzScrollBarWindow->FScrollBarEnabled)
        return QRect();
    QScrollBar *bar = FControl->horizontalScrollBar();
    const QRect thumb = ThumbOf(bar);
    const int left = std::max(FHorzScrollBarRect.left() + thumb.left(), FHorzScrollBarSliderTrackRect.left());
    const int right = std::min(FHorzScrollBarRect.left() + thumb.right(), FHorzScrollBarSliderTrackRect.right());
    return QRect(left, FHorzScrollBarRect.top(), std::max(right - left + 1, 0), FHorzScrollBarRect.height());
}

void TVclStyleScrollBarsHook::PositionScrollBarWindows()
{
    for (TVclStyleScrollBarWindow *w : {FVertScrollBarWindow, FHorzScrollBarWindow}) {
        const QRect r = w->FScrollBarVertical ? FVertScrollBarRect : FHorzScrollBarRect;
        // Relies on the rectangles ComputeScrollBarGeometry has just set; raising puts the cover
        // above the real bar.
        if (w->FScrollBarVisible && !r.isEmpty()) {
            w->setGeometry(r);
            w->show();
            w->raise();
        } else {
            w->hide();
        }
    }
}

void TVclStyleScrollBarsHook::RepaintScrollBarWindows()
{
    for (TVclStyleScrollBarWindow *w : {FVertScrollBarWindow, FHorzScrollBarWindow}) {
        if (w->isVisible())
            w->update();
    }
}

void TVclStyleScrollBarsHook::PaintBar(QPainter &painter, bool vertical)
{
    if (!FControl || !stylemanager::CustomStyleActive())
        return;
    TVclStyleScrollBarWindow *w = vertical ? FVertScrollBarWindow : FHorzScrollBarWindow;
    if (!w->FScrollBarVisible)
        return;
    const TStyleGridColors colors = stylemanager::GridColors();
    const QColor track = BarQColor(Or(colors.Fill, clBtnFace));
    const QColor thumbColor = BarQColor(Or(colors.Line, clBtnShadow));
    const QColor arrowColor = BarQColor(Or(colors.Text, clBtnText));
    const QRect bar = vertical ? FVertScrollBarRect : FHorzScrollBarRect;
    // Everything in the bar's own coordinates.
    painter.translate(-bar.topLeft());
    painter.fillRect(bar, track);
    auto level = [](TThemedScrollBar s) { return Level(s); };
    // Level 1 (hot) is lighter, level 2 (pressed) darker; 0 and 3 keep the base colour.
    auto elementColor = [&](QColor base, int lvl) {
        return lvl == 1 ? base.lighter(130) : lvl == 2 ? base.darker(130) : base;
    };
    const bool enabled = w->FScrollBarEnabled;
    const QRect thumb = vertical ? VertThumbRect() : HorzThumbRect();
    if (enabled && !thumb.isEmpty()) {
        const TThemedScrollBar s = vertical ? FVertScrollBarSliderState : FHorzScrollBarSliderState;
        painter.fillRect(thumb.adjusted(1, 1, -1, -1), elementColor(thumbColor, level(s)));
    }
    struct TButton
    {
        QRect R;
        TThemedScrollBar State;
        int Direction; // 0 up, 1 down, 2 left, 3 right
    } buttons[] = {
        {vertical ? FVertScrollBarUpButtonRect : FHorzScrollBarUpButtonRect,
         vertical ? FVertScrollBarUpButtonState : FHorzScrollBarUpButtonState, vertical ? 0 : 2},
        {vertical ? FVertScrollBarDownButtonRect : FHorzScrollBarDownButtonRect,
         vertical ? FVertScrollBarDownButtonState : FHorzScrollBarDownButtonState, vertical ? 1 : 3},
    };
    for (const TButton &b : buttons) {
        // A disabled bar uses level 3 whatever its stored states say: plain background, grey
        // arrows. It has no thumb either, by the test above.
        const int lvl = enabled ? level(b.State) : 3;
        painter.fillRect(b.R, elementColor(track, lvl == 3 ? 0 : lvl));
        const QColor ink = lvl == 3 ? BarQColor(clGrayText) : arrowColor;
        const QPoint c = b.R.center();
        // A quarter of the shorter side, at least 2: a 17 x 17 button gives 4, so an up arrow
        // reaches 4 to each side of the centre and 2 above and below it.
        const int s = std::max(2, std::min(b.R.width(), b.R.height()) / 4);
        QPolygon tri;
        switch (b.Direction) {
        case 0: tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2); break;
        case 1: tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2); break;
        case 2: tri << QPoint(c.x() + s / 2, c.y() - s) << QPoint(c.x() + s / 2, c.y() + s) << QPoint(c.x() - s / 2, c.y()); break;
        default: tri << QPoint(c.x() - s / 2, c.y() - s) << QPoint(c.x() - s / 2, c.y() + s) << QPoint(c.x() + s / 2, c.y()); break;
        }
        painter.setPen(ink);
        painter.setBrush(ink);
        painter.drawPolygon(tri);
    }
}

void TVclStyleScrollBarsHook::MouseOver(QScrollBar *bar, QPoint p, bool pressed, bool released)
{
    if (!FControl)
        return;
    const bool vertical = bar == FControl->verticalScrollBar();
    TVclStyleScrollBarWindow *w = vertical ? FVertScrollBarWindow : FHorzScrollBarWindow;
    if (!w->FScrollBarVisible || !w->FScrollBarEnabled)
        return;
    // The element rectangles are in the control's coordinates, the mouse position in the bar's.
    const QPoint q = bar->mapTo(FControl, p);
    struct TElement
    {
        QRect R;
        TThemedScrollBar *State;
    } elements[] = {
        {vertical ? VertThumbRect() : HorzThumbRect(), vertical ? &FVertScrollBarSliderState : &FHorzScrollBarSliderState},
        {vertical ? FVertScrollBarUpButtonRect : FHorzScrollBarUpButtonRect,
         vertical ? &FVertScrollBarUpButtonState : &FHorzScrollBarUpButtonState},
        {vertical ? FVertScrollBarDownButtonRect : FHorzScrollBarDownButtonRect,
         vertical ? &FVertScrollBarDownButtonState : &FHorzScrollBarDownButtonState},
    };
    bool changed = false;
    for (TElement &e : elements) {
        const bool over = e.R.contains(q);
        int lvl = Level(*e.State);
        // A press marks only the element under the pointer. A release resets each one to hot or
        // normal. A plain move leaves a pressed element alone, so a dragged thumb keeps its look
        // when the pointer slides off it.
        if (pressed && over)
            lvl = 2;
        else if (released)
            lvl = over ? 1 : 0;
        else if (lvl != 2)
            lvl = over ? 1 : 0;
        const TThemedScrollBar next = WithLevel(*e.State, lvl);
        if (next != *e.State) {
            *e.State = next;
            changed = true;
        }
    }
    if (pressed)
        FLeftMouseButtonDown = true;
    if (released)
        FLeftMouseButtonDown = false;
    if (changed)
        RepaintScrollBarWindows();
}

void TVclStyleScrollBarsHook::MouseLeft()
{
    bool changed = false;
    for (TThemedScrollBar *s : {&FHorzScrollBarSliderState, &FVertScrollBarSliderState, &FHorzScrollBarUpButtonState,
                                &FHorzScrollBarDownButtonState, &FVertScrollBarUpButtonState,
                                &FVertScrollBarDownButtonState}) {
        // Pressed elements are left as they are; the release in MouseOver resets them.
        if (Level(*s) == 1) {
            *s = WithLevel(*s, 0);
            changed = true;
        }
    }
    if (changed)
        RepaintScrollBarWindows();
}

// Returns false on each path, so events are only observed and the bars go on to handle them.
bool TVclStyleScrollBarsHook::eventFilter(QObject *watched, QEvent *event)
{
    if (!FControl)
        return false;
    if (watched == FControl) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            Refresh();
            break;
        default:
            break;
        }
        return false;
    }
    auto *bar = qobject_cast<QScrollBar *>(watched);
    if (!bar)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        MouseOver(bar, static_cast<QMouseEvent *>(event)->position().toPoint(), false, false);
        break;
    // Qt reports the second press of a double click as MouseButtonDblClick, so without this case a
    // quick second click would not look pressed.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            MouseOver(bar, static_cast<QMouseEvent *>(event)->position().toPoint(), true, false);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            MouseOver(bar, static_cast<QMouseEvent *>(event)->position().toPoint(), false, true);
        break;
    case QEvent::Leave:
        if (!FLeftMouseButtonDown)
            MouseLeft();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::EnabledChange:
        Refresh();
        break;
    default:
        break;
    }
    return false;
}

int TVclStyleScrollBarsHook::ThumbDragStep(float &scrollPos, int delta, int track, int nMin, int nMax, int nPage,
                                           bool vertical)
{
    if (track > 0)
        scrollPos += float(delta) / float(track) * float(nMax - nMin);
    float high = float(nMax);
    // The last position still shows a full page: nMax 100 and nPage 10 give 91.
    if (nPage > 0)
        high = std::min(high, float(nMax - nPage + 1));
    // A page larger than the range puts high below nMin, and std::clamp is undefined with its
    // bounds reversed, hence the max.
    scrollPos = std::clamp(scrollPos, float(nMin), std::max(high, float(nMin)));
    int rounded = int(std::nearbyint(scrollPos));
    // The cap applies to the returned value only; scrollPos keeps its own.
    if (vertical)
        rounded = std::min(rounded, 0x7FFF);
    return rounded;
}
