/*
 * Paints scroll bars flat and leaves other controls to the base style. The settings for groove,
 * extent and encarta are read at each call, so a change shows at the next layout or paint.
 * pixelMetric supplies the sizes, subControlRect turns the option into rectangles, and
 * drawComplexControl fills these from back to front: groove, arrow boxes, thumb. Two small helpers
 * convert colours and draw the arrows.
 */
#include "controls/grid/paint/flat_scroll_style.h"

#include "platform/gfx/color.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionSlider>

namespace {

QColor FlatBarQColor(TColor c)
{
    // ColorToRGB comes first because names such as clBtnFace stand for system colours, not RGB
    // values. The result has red in its low byte: 0xC08040 gives red 64, green 128 and blue 192.
    const TColor rgb = ColorToRGB(c);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// A small solid triangle in the middle of an arrow box.
void FlatBarArrow(QPainter &P, const QRect &Box, Qt::ArrowType Dir, const QColor &Ink)
{
    const QPoint c = Box.center();
    // The half width is a quarter of the shorter side, but at least 2 so that a tiny box still
    // shows an arrow. In a 16 by 16 box s is 4: the up arrow's base lies 2 below the centre and
    // its tip 3 above.
    const int s = std::max(2, std::min(Box.width(), Box.height()) / 4);
    QPolygon tri;
    switch (Dir) {
    case Qt::UpArrow: tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2 - 1); break;
    case Qt::DownArrow: tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2 + 1); break;
    case Qt::LeftArrow: tri << QPoint(c.x() + s / 2, c.y() - s) << QPoint(c.x() + s / 2, c.y() + s) << QPoint(c.x() - s / 2 - 1, c.y()); break;
    default: tri << QPoint(c.x() - s / 2, c.y() - s) << QPoint(c.x() - s / 2, c.y() + s) << QPoint(c.x() + s / 2 + 1, c.y()); break;
    }
    P.setPen(Qt::NoPen);
    P.setBrush(Ink);
    P.drawPolygon(tri);
}

} // namespace

int TFlatScrollBarStyle::pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const
{
    // An extent of 0 falls through to the base style's own value.
    if (Metric == PM_ScrollBarExtent && FExtent > 0)
        return FExtent;
    // Allows a thumb half as long as the base style's minimum, but not under 6 pixels: 26 becomes
    // 13, while 8 becomes 6.
    if (Metric == PM_ScrollBarSliderMin)
        return std::max(6, QProxyStyle::pixelMetric(Metric, Option, Widget) / 2);
    return QProxyStyle::pixelMetric(Metric, Option, Widget);
}

int TFlatScrollBarStyle::styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                                   QStyleHintReturn *ReturnData) const
{
    // Hot parts need the hover updates.
    if (Hint == SH_ScrollBar_Transient)
        return 0;
    return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
}

void TFlatScrollBarStyle::drawComplexControl(ComplexControl Control, const QStyleOptionComplex *Option,
                                             QPainter *Painter, const QWidget *Widget) const
{
    // The cast gives null when the option is not a slider option, and then the base style draws,
    // as it does for other controls.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(Option);
    if (Control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(Control, Option, Painter, Widget);
        return;
    }
    const QColor face = FlatBarQColor(clBtnFace);
    const QColor shadow = FlatBarQColor(clBtnShadow);
    const QColor ink = bar->state & State_Enabled ? FlatBarQColor(clBtnText) : shadow;
    const QColor groove = FGroove == clNone ? face : FlatBarQColor(FGroove);
    const bool horizontal = bar->orientation == Qt::Horizontal;

    // Pen, brush and the antialiasing hint are changed below; restore at the end hands the painter
    // back as it came.
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing, false);
    Painter->fillRect(bar->rect, groove);

    auto hot = [&](SubControl part) {
        // Needs the encarta look, the mouse over the bar, and this part being the active one, so
        // the rest of the bar stays plain.
        return FEncarta && (bar->state & State_MouseOver) && (bar->activeSubControls & part);
    };
    auto box = [&](SubControl part, Qt::ArrowType dir) {
        const QRect r = subControlRect(CC_ScrollBar, bar, part, Widget);
        if (r.isEmpty())
            return;
        // A pressed box swaps its colours: shadow behind, and the arrow in the face colour so that
        // it stays visible.
        const bool down = (bar->state & State_Sunken) && (bar->activeSubControls & part);
        Painter->fillRect(r, down ? shadow : face);
        if (hot(part) || down) {
            Painter->setPen(shadow);
            Painter->setBrush(Qt::NoBrush);
            // A one pixel pen draws an outline one pixel wider and higher than its rectangle, so
            // the size is cut by one to stay inside the box.
            Painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
        FlatBarArrow(*Painter, r, dir, down ? face : ink);
    };
    // Right to left the horizontal bar runs from the right: its back button
    // stands at the right end and points there.
    const bool mirrored = horizontal && bar->direction == Qt::RightToLeft;
    box(SC_ScrollBarSubLine, horizontal ? (mirrored ? Qt::RightArrow : Qt::LeftArrow) : Qt::UpArrow);
    box(SC_ScrollBarAddLine, horizontal ? (mirrored ? Qt::LeftArrow : Qt::RightArrow) : Qt::DownArrow);

    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, Widget);
    // With maximum equal to minimum there is nothing to scroll, and only groove and arrows are
    // shown.
    if (!thumb.isEmpty() && bar->maximum > bar->minimum) {
        Painter->fillRect(thumb, face);
        // One flat outline; encarta thickens it while the mouse is on the thumb.
        Painter->setPen(shadow);
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(thumb.adjusted(0, 0, -1, -1));
        if (hot(SC_ScrollBarSlider))
            Painter->drawRect(thumb.adjusted(1, 1, -2, -2));
    }
    Painter->restore();
}
