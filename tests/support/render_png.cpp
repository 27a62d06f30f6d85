/*
 * Both the control and the PNG function end in RenderWidget, which paints onto a transparent
 * image.
 */
#include "render_png.h"

#include "platform/ui/control.h"

#include <QPainter>
#include <QWidget>

QImage RenderWidget(QWidget &widget)
{
    widget.ensurePolished();
    const QSize size = widget.size();
    // A QImage with no width or height is null and cannot be painted on, so an empty widget gets
    // one transparent pixel.
    QImage image(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Render paints the widget and its children whether or not it is shown.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QImage RenderControl(TControl &control)
{
    QWidget *w = control.Handle();
    return w ? RenderWidget(*w) : QImage();
}

bool SaveControlPng(TControl &control, const QString &fileName)
{
    const QImage image = RenderControl(control);
    return !image.isNull() && image.save(fileName, "PNG");
}
