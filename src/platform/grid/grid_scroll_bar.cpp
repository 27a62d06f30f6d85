#include "platform/grid/grid_scroll_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

TGridScrollBar::TGridScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

bool TGridScrollBar::MayKeepPicture(const QStyleOptionSlider &option) const
{
    return !FPressed && !isSliderDown() && !underMouse() && !testAttribute(Qt::WA_SetStyle) &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, &option, this);
}

bool TGridScrollBar::PictureShows(const QStyleOptionSlider &o, qreal ratio) const
{
    const QStyleOptionSlider &k = FPictureOption;
    return !FPicture.isNull() && FPictureStyle == style() && FPictureRatio == ratio && o.rect == k.rect &&
           o.state == k.state && o.direction == k.direction && o.orientation == k.orientation &&
           o.minimum == k.minimum && o.maximum == k.maximum && o.sliderPosition == k.sliderPosition &&
           o.sliderValue == k.sliderValue && o.singleStep == k.singleStep && o.pageStep == k.pageStep &&
           o.upsideDown == k.upsideDown && o.subControls == k.subControls &&
           o.activeSubControls == k.activeSubControls && o.palette == k.palette;
}

void TGridScrollBar::paintEvent(QPaintEvent *event)
{
    // The option Qt's own paint builds for a bar that is neither hot nor
    // pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    if (!MayKeepPicture(option)) {
        FPicture = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatio();
    if (!PictureShows(option, ratio)) {
        const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
        if (FPicture.size() != pixels)
            FPicture = QPixmap(pixels);
        FPicture.setDevicePixelRatio(ratio);
        FPicture.fill(Qt::transparent);
        QPainter painter(&FPicture);
        // What a painter on the widget starts with.
        painter.setPen(palette().color(foregroundRole()));
        painter.setBackground(palette().brush(backgroundRole()));
        painter.setFont(font());
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        FPictureOption = option;
        FPictureStyle = style();
        FPictureRatio = ratio;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, FPicture);
}

void TGridScrollBar::mousePressEvent(QMouseEvent *event)
{
    FPressed = true;
    QScrollBar::mousePressEvent(event);
}

void TGridScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollBar::mouseReleaseEvent(event);
    FPressed = event->buttons() != Qt::NoButton;
}

void TGridScrollBar::hideEvent(QHideEvent *event)
{
    // A bar hidden while pressed lets go (Qt drops its pressed part too).
    FPressed = false;
    QScrollBar::hideEvent(event);
}

void TGridScrollBar::changeEvent(QEvent *event)
{
    // The same style object may draw differently after a style change (a
    // new style sheet); everything else the picture depends on is compared
    // at each paint.
    if (event->type() == QEvent::StyleChange)
        FPicture = QPixmap();
    QScrollBar::changeEvent(event);
}
