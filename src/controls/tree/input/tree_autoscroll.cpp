// TNodeTreeView: auto-scrolling near the edges during a rubber band or a
// drag, and wheel panning with the middle button.
//
// Both run on timer 4. Auto-scrolling waits AutoScrollDelay before its first
// step and then steps every AutoScrollInterval; panning steps every 20 ms
// towards the mouse, faster the farther the mouse is from where the middle
// button went down, and ends with a click or a key.

#include "controls/tree/tree_view.h"
#include "controls/tree/core/tree_widget.h"

#include "platform/services/clock_service.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int PanningInterval = 20;
// Mouse offsets within this band of the origin do not pan along that axis.
constexpr int PanningDeadBand = 8;
// Stands for "not part of the window" in the panning image. TPanningWindow compares whole pixels
// with it, so a pixel that is only nearly this colour counts as part of the shape.
const QColor Transparent(255, 0, 255);

// Draws a filled triangle whose tip lies distance pixels from centre. Angles run counter-clockwise
// from the right, and the sine is negated because y grows downwards on screen. For example, centre
// (15.5, 15.5), angle 90, distance 12 and size 5 put the tip at (15.5, 3.5) and the base corners
// at (20.5, 8.5) and (10.5, 8.5).
void DrawArrow(QPainter &p, QPointF centre, double angleDegrees, double distance, double size)
{
    const double a = angleDegrees * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(a), -std::sin(a));
    const QPointF side(-dir.y(), dir.x());
    const QPointF tip = centre + dir * distance;
    const QPointF base = tip - dir * size;
    const QPointF poly[3] = {tip, base + side * size, base - side * size};
    p.drawPolygon(poly, 3);
}

// The panning images: a ring with arrows in the directions that can pan;
// magenta is the transparent colour.
QImage PanningImage(const QString &name)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Transparent);
    QPainter p(&image);
    // Smoothed edges would blend with the magenta background; those mixed pixels would no longer
    // equal the key colour and would show as a tinted fringe of the window.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QRect(1, 1, 29, 29));
    p.setBrush(Qt::black);
    p.drawRect(QRect(14, 14, 3, 3));
    const QPointF c(15.5, 15.5);
    // Each axis is dropped only by the name of the opposite one, so a name other than these two
    // gets arrows on both axes.
    const bool horizontal = name != QLatin1String("TREE_MOVENS");
    const bool vertical = name != QLatin1String("TREE_MOVEEW");
    if (vertical) {
        DrawArrow(p, c, 90, 12, 5);
        DrawArrow(p, c, 270, 12, 5);
    }
    if (horizontal) {
        DrawArrow(p, c, 0, 12, 5);
        DrawArrow(p, c, 180, 12, 5);
    }
    return image;
}

// The panning cursors: the origin mark and one arrow per direction named.
QCursor PanningCursor(const QString &name)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(13, 13, 6, 6));
    const QString d = name.mid(9); // after "TREE_MOVE"
    const QPointF c(16, 16);
    auto arrow = [&](double angle) { DrawArrow(p, c, angle, 14, 6); };
    // The three fixed names must be tested before the letters: "NS" contains both N and S, and the
    // letter branch would draw just the north arrow for it.
    if (d == QLatin1String("ALL")) {
        for (double a : {0.0, 90.0, 180.0, 270.0})
            arrow(a);
    } else if (d == QLatin1String("EW")) {
        arrow(0);
        arrow(180);
    } else if (d == QLatin1String("NS")) {
        arrow(90);
        arrow(270);
    } else {
        const bool n = d.contains(QLatin1Char('N'));
        const bool s = d.contains(QLatin1Char('S'));
        const bool e = d.contains(QLatin1Char('E'));
        const bool w = d.contains(QLatin1Char('W'));
        // Here y is positive upwards, which matches the angles DrawArrow takes. "NW" gives y = 1
        // and x = -1, so atan2 yields 135 degrees, up and to the left; "S" gives -90 degrees,
        // straight down.
        const double y = n ? 1 : s ? -1 : 0;
        const double x = e ? 1 : w ? -1 : 0;
        arrow(std::atan2(y, x) * 180.0 / std::numbers::pi);
    }
    // Painting has to be finished before the pixmap is handed to the cursor. The hot spot (16, 16)
    // is the middle of the origin mark, so the arrow does not shift the point the mouse refers to.
    p.end();
    return QCursor(pixmap, 16, 16);
}

} // namespace

// The small window that marks the panning origin, shaped by its image.
class TNodeTreeView::TPanningWindow : public QWidget
{
public:
    explicit TPanningWindow(const QImage &image)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowStaysOnTopHint),
          FImage(image)
    {
        // Showing the mark must not activate it, since the tree keeps the keyboard focus while it
        // pans.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(image.size());
        setObjectName(QStringLiteral("TreePanningWindow"));
        // Every run of non-transparent pixels of a row belongs to the window.
        QRegion region;
        // Both sides of the comparison carry full alpha: an RGB32 image reports its pixels as
        // opaque, and so does the rgb() of a colour.
        const QRgb key = Transparent.rgb();
        for (int y = 0; y < image.height(); ++y) {
            int x = 0;
            while (x < image.width()) {
                while (x < image.width() && image.pixel(x, y) == key)
                    ++x;
                // After the skipped key pixels, start is the first painted pixel or the end of the
                // row. A row painted from x = 14 to 16 adds a rectangle at 14 that is 3 wide; a
                // row ending in key pixels leaves x equal to start and adds nothing.
                const int start = x;
                while (x < image.width() && image.pixel(x, y) != key)
                    ++x;
                if (x > start)
                    region += QRect(start, y, x - start, 1);
            }
        }
        // An image of nothing but key pixels has no shape to give the window, so construction
        // fails here instead of going on with an empty mask.
        if (region.isEmpty())
            throw ETreeAssertion(QStringLiteral("Invalid wheel panning image."));
        setMask(region);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, FImage);
    }

private:
    QImage FImage;
};

// Asks for the pointer's present position, not that of the last mouse event, so timer steps stay
// right while the mouse rests or is outside the client area.
TPoint TNodeTreeView::CursorClientPos() const
{
    const QPoint p = ClientWidget()->mapFromGlobal(QCursor::pos());
    return TPoint(p.x(), p.y());
}

// Wheel panning is enough on its own, even without toAutoScroll. Otherwise the option must be set
// and a rubber band (pending or being drawn) or a drag must be under way.
bool TNodeTreeView::AutoScrollAllowed() const
{
    const TNodeTreeStates s = FTree->FStates;
    const bool panning = s.Contains(tsWheelPanning) || s.Contains(tsWheelScrolling);
    return (FTree->FOptions->AutoOptions().Contains(toAutoScroll) || panning) &&
           (s.Contains(tsDrawSelPending) || s.Contains(tsDrawSelecting) || DropTargetActive() ||
            s.Contains(tsVCLDragging) || panning);
}

// Has two modes. While panning, the direction depends on the offset from the point where panning
// began; otherwise it depends on how near the mouse is to an edge that still has something to
// scroll to. An empty result means either no direction or a delay that has not yet run out;
// callers can't tell these apart.
TScrollDirections TNodeTreeView::ScrollDirectionsAt(int x, int y)
{
    TBaseNodeTree &t = *FTree;
    TScrollDirections result;
    if (!AutoScrollAllowed())
        return result;
    if (t.FStates.Contains(tsWheelPanning) || t.FStates.Contains(tsWheelScrolling)) {
        // The comparisons are strict: an offset of 8 pixels still gives no direction, 9 does. The
        // axes are tested separately, so a diagonal offset gives two directions.
        const int dx = x - FLastClickPos.X;
        const int dy = y - FLastClickPos.Y;
        if (dx > PanningDeadBand)
            result << sdRight;
        else if (dx < -PanningDeadBand)
            result << sdLeft;
        if (dy < -PanningDeadBand)
            result << sdUp;
        else if (dy > PanningDeadBand)
            result << sdDown;
        return result;
    }
    const TRect client = ClientRect();
    // The sensitive strip along each edge is one default node height wide.
    const int zone = int(t.FDefaultNodeHeight);
    if (x < zone && FEffectiveOffsetX != 0)
        result << sdLeft;
    if (int64_t(client.Width()) + FEffectiveOffsetX < int64_t(t.FRangeX) && x > client.Width() - zone)
        result << sdRight;
    if (y < zone && t.FOffsetY != 0)
        result << sdUp;
    // FOffsetY is zero or negative, so subtracting it adds the height already scrolled away. With
    // a client height of 300, an offset of -500 and a range of 800, the sum is 800 and the bottom
    // is reached: no sdDown. The sums are made in 64 bits so that large ranges can't overflow.
    if (int64_t(client.Height()) - t.FOffsetY < int64_t(t.FRangeY) && y > client.Height() - zone)
        result << sdDown;
    if (result.Empty()) {
        // Zero means that no wait is running. Resetting it here makes the mouse wait the full
        // delay again the next time it comes near an edge.
        FDragScrollStart = 0;
        return result;
    }
    // Over the tree itself and during a drag the scrolling waits a moment, so
    // that a drop near the edge stays possible; a mouse that already left the
    // window scrolls at once.
    const bool overTree = client.Contains(TPoint(x, y));
    if (DropTargetActive() || overTree) {
        const int64_t now = Clock().TickMs();
        if (FDragScrollStart == 0)
            FDragScrollStart = now;
        if (now - FDragScrollStart < int64_t(t.FAutoScrollDelay))
            return {};
    }
    return result;
}

void TNodeTreeView::StartAutoScroll(int x, int y)
{
    TBaseNodeTree &t = *FTree;
    FScrollDirections = ScrollDirectionsAt(x, y);
    // StartWheelPanning already runs the timer, so a mouse move while panning only renews the
    // directions.
    if (t.FStates.Contains(tsWheelPanning) || t.FStates.Contains(tsWheelScrolling))
        return;
    if (FScrollDirections.Empty()) {
        if (t.FStates.Contains(tsScrolling) || t.FStates.Contains(tsScrollPending)) {
            KillTimer(ScrollTimer);
            t.ChangeStates({}, {tsScrolling, tsScrollPending});
        }
    } else if (!t.FStates.Contains(tsScrolling) && !t.FStates.Contains(tsScrollPending)) {
        // The timer is armed once, on the way from idle to pending. Later moves near the edge
        // change FScrollDirections but don't restart the delay, which constant movement would
        // otherwise keep putting off.
        t.ChangeStates({tsScrollPending}, {});
        SetTimer(ScrollTimer, int(t.FAutoScrollDelay));
    }
}

void TNodeTreeView::ScrollTimerExpired()
{
    TBaseNodeTree &t = *FTree;
    // Over a drop target the drag has its own step, and the pending and scrolling states are left
    // alone here.
    if (DropTargetActive() && !t.FStates.Contains(tsWheelPanning)) {
        DragScrollStep();
        return;
    }
    // The first expiry ends the delay: pending becomes scrolling and the timer goes on at the
    // shorter-step setting, FAutoScrollInterval. The first step follows at once.
    if (t.FStates.Contains(tsScrollPending)) {
        t.ChangeStates({tsScrolling}, {tsScrollPending, tsHint});
        SetTimer(ScrollTimer, int(t.FAutoScrollInterval));
    }
    ScrollOnTimer();
}

void TNodeTreeView::ScrollOnTimer()
{
    TBaseNodeTree &t = *FTree;
    const TPoint p = CursorClientPos();
    const TRect client = ClientRect();
    const bool inside = client.Contains(p);
    const bool panning = t.FStates.Contains(tsWheelPanning) || t.FStates.Contains(tsWheelScrolling);
    const bool drawing = t.FStates.Contains(tsDrawSelecting);
    // With the pointer outside the client area, only a rubber band or panning goes on scrolling.
    if (drawing || inside || panning) {
        // Capped at the client height, so that a single increment can't jump past rows that were
        // never shown.
        const int64_t incY = std::min<int64_t>(t.FScrollBarOptions->VerticalIncrement(), client.Height());
        const int64_t incX = t.FScrollBarOptions->HorizontalIncrement();
        int64_t dx = 0;
        int64_t dy = 0;
        // A positive dy brings the offset nearer to 0 and shows earlier rows. Panning from y = 100
        // with the mouse at 70 gives 100 - 70 - 8 = 22 pixels a step. For a rubber band with the
        // pointer 5 pixels above the client area, an increment of 20 gives 100.
        if (FScrollDirections.Contains(sdUp)) {
            if (panning)
                dy = FLastClickPos.Y - p.Y - PanningDeadBand;
            else
                dy = inside ? incY : incY * -p.Y;
            // Once the end is reached the direction is dropped, so that the check at the end of
            // this method can stop the timer. The dy already computed does no harm, as it is
            // clamped below.
            if (t.FOffsetY == 0)
                FScrollDirections.Exclude(sdUp);
        }
        if (FScrollDirections.Contains(sdDown)) {
            if (panning)
                dy = FLastClickPos.Y - p.Y + PanningDeadBand;
            else
                dy = inside ? -incY : -incY * (p.Y - client.Height());
            if (int64_t(client.Height()) - t.FOffsetY >= int64_t(t.FRangeY))
                FScrollDirections.Exclude(sdDown);
        }
        if (FScrollDirections.Contains(sdLeft)) {
            if (panning)
                dx = FLastClickPos.X - p.X - PanningDeadBand;
            else
                dx = inside ? incX : incX * -p.X;
            if (FEffectiveOffsetX == 0)
                FScrollDirections.Exclude(sdLeft);
        }
        if (FScrollDirections.Contains(sdRight)) {
            if (panning)
                dx = FLastClickPos.X - p.X + PanningDeadBand;
            else
                dx = inside ? -incX : -incX * (p.X - client.Width());
            if (int64_t(client.Width()) + FEffectiveOffsetX >= int64_t(t.FRangeX))
                FScrollDirections.Exclude(sdRight);
        }
        // Right to left, OffsetX counts from the right end.
        if (UseRightToLeftAlignment())
            dx = -dx;
        // Offsets never go above 0, the start of the content: -10 plus a step of 22 becomes 0, not
        // 12. The sum is made in 64 bits and the lower bound keeps the conversion to int in range.
        const int newX = int(std::clamp<int64_t>(t.FOffsetX + dx, INT_MIN, 0));
        const int newY = int(std::clamp<int64_t>(t.FOffsetY + dy, INT_MIN, 0));
        if (drawing) {
            const TRect clip = client;
            ScrollToOffset(newX, newY, DefaultScrollUpdateFlags, &clip);
            // The band follows the mouse into the newly shown rows.
            if (UpdateSelectionRect(p.X, p.Y))
                ApplyRubberBand();
            TreeInvalidate();
        } else if (!DropTargetActive() && (dx != 0 || dy != 0)) {
            ScrollToOffset(newX, newY, DefaultScrollUpdateFlags, nullptr);
        }
    }
    // Panning keeps its timer even without a direction, because the mouse may leave the dead band
    // again at any moment; StopWheelPanning ends it.
    if (FScrollDirections.Empty() && !t.FStates.Contains(tsWheelPanning) &&
        !t.FStates.Contains(tsWheelScrolling)) {
        KillTimer(ScrollTimer);
        t.ChangeStates({}, {tsScrolling, tsScrollPending});
    }
}

// Sets both panning states and makes position the origin that directions, speed and cursor are
// measured from. The timer is killed first, so a pending auto-scroll delay can't fire into the
// panning, and armed again last.
void TNodeTreeView::StartWheelPanning(TPoint position)
{
    TBaseNodeTree &t = *FTree;
    KillTimer(ScrollTimer);
    t.ChangeStates({tsWheelPanning, tsWheelScrolling}, {});
    FLastClickPos = position;
    const TRect client = ClientRect();
    const bool horizontal = int64_t(t.FRangeX) > client.Width();
    const bool vertical = int64_t(t.FRangeY) > client.Height();
    // When neither axis can scroll, the vertical image is used as well.
    const QString name = horizontal && vertical ? QStringLiteral("TREE_MOVEALL")
                         : horizontal           ? QStringLiteral("TREE_MOVEEW")
                                                : QStringLiteral("TREE_MOVENS");
    auto window = std::make_unique<TPanningWindow>(PanningImage(name));
    window->setProperty("panningImage", name);
    const QPoint centre = ClientWidget()->mapToGlobal(QPoint(position.X, position.Y));
    // Puts the middle of the image on the clicked point: the 32 pixel window starts 16 pixels to
    // the left of it and above it.
    window->move(centre - QPoint(window->width() / 2, window->height() / 2));
    if (ClientWidget()->isVisible())
        window->show();
    FPanningWindow = std::move(window);
    if (CanFocus())
        SetFocus();
    // The grab keeps mouse moves coming to the client area when the pointer leaves it. Qt can grab
    // the mouse only for a visible widget.
    if (ClientWidget()->isVisible())
        ClientWidget()->grabMouse();
    SetTimer(ScrollTimer, PanningInterval);
}

// May be called at any time: without one of the panning states it returns before touching the
// timer, which auto-scrolling shares.
void TNodeTreeView::StopWheelPanning()
{
    TBaseNodeTree &t = *FTree;
    if (!t.FStates.Contains(tsWheelPanning) && !t.FStates.Contains(tsWheelScrolling))
        return;
    KillTimer(ScrollTimer);
    // Another widget may have taken the grab meanwhile; only the tree's own is released.
    if (QWidget::mouseGrabber() == ClientWidget())
        ClientWidget()->releaseMouse();
    t.ChangeStates({}, {tsWheelPanning, tsWheelScrolling});
    FScrollDirections = {};
    FPanningWindow.reset();
    // Without this, the next panning could start with the same cursor name, and
    // UpdatePanningCursor would return early and leave the ordinary cursor in place.
    FPanningCursorName.clear();
    ClientWidget()->unsetCursor();
}

void TNodeTreeView::UpdatePanningCursor(int x, int y)
{
    TBaseNodeTree &t = *FTree;
    const TRect client = ClientRect();
    const bool horizontal = int64_t(t.FRangeX) > client.Width();
    const bool vertical = int64_t(t.FRangeY) > client.Height();
    const int dx = x - FLastClickPos.X;
    const int dy = y - FLastClickPos.Y;
    QString name;
    // Up to 7 pixels from the origin on both axes, the cursor shows the axes that can scroll
    // instead of a direction. Farther out, with both axes scrollable, an offset of (-20, -20)
    // gives TREE_MOVENW and (-20, 3) gives TREE_MOVEW.
    if (std::abs(dx) > 7 || std::abs(dy) > 7) {
        if (horizontal && vertical) {
            if (dx < -PanningDeadBand)
                name = dy < -PanningDeadBand ? QStringLiteral("TREE_MOVENW")
                       : dy > PanningDeadBand ? QStringLiteral("TREE_MOVESW")
                                              : QStringLiteral("TREE_MOVEW");
            else if (dx > PanningDeadBand)
                name = dy < -PanningDeadBand ? QStringLiteral("TREE_MOVENE")
                       : dy > PanningDeadBand ? QStringLiteral("TREE_MOVESE")
                                              : QStringLiteral("TREE_MOVEE");
            else
                name = y < FLastClickPos.Y ? QStringLiteral("TREE_MOVEN") : QStringLiteral("TREE_MOVES");
        } else if (horizontal) {
            name = x < FLastClickPos.X ? QStringLiteral("TREE_MOVEW") : QStringLiteral("TREE_MOVEE");
        } else {
            name = y < FLastClickPos.Y ? QStringLiteral("TREE_MOVEN") : QStringLiteral("TREE_MOVES");
        }
    } else if (!horizontal) {
        name = QStringLiteral("TREE_MOVENS");
    } else if (vertical) {
        name = QStringLiteral("TREE_MOVEALL");
    } else {
        name = QStringLiteral("TREE_MOVEEW");
    }
    // Mouse moves come often; the cursor is painted anew only when its name changes.
    if (name == FPanningCursorName)
        return;
    FPanningCursorName = name;
    ClientWidget()->setCursor(PanningCursor(name));
}

void TNodeTreeView::PanningMouseMove(int x, int y)
{
    TBaseNodeTree &t = *FTree;
    // Both states are set when panning starts. Moving at least the system's drag distance on
    // either axis removes tsWheelScrolling and leaves tsWheelPanning, which from then on tells a
    // real drag from a click in place; the panning itself goes on.
    if (t.FStates.Contains(tsWheelPanning) && t.FStates.Contains(tsWheelScrolling)) {
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        if (std::abs(x - FLastClickPos.X) >= threshold || std::abs(y - FLastClickPos.Y) >= threshold)
            t.ChangeStates({}, {tsWheelScrolling});
    }
    // The directions are renewed before the cursor. This call also serves a rubber band or a drag,
    // for which the cursor is left alone.
    if (AutoScrollAllowed())
        StartAutoScroll(x, y);
    if (t.FStates.Contains(tsWheelPanning) || t.FStates.Contains(tsWheelScrolling))
        UpdatePanningCursor(x, y);
}
