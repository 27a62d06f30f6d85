/*
 * Builds borderless tool-tip windows of two kinds: one cut to an arrow outline, the other painting
 * a translucent picture that it composes in software. ApplyAlphaMask sizes a focus window from a
 * mask, repacks the mask's pixels into an image and hands that to SetLayer, while SetBackdrop
 * takes the picture from beneath. Both setters only store a converted image and invalidate, so
 * they may come in either order; Paint then draws what Composed makes of the two.
 */
#include "controls/grid/paint/grid_overlay_windows.h"

#include "controls/grid/paint/grid_glow.h"

#include "platform/gfx/canvas.h"

#include <QPainter>

#include <algorithm>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

// Lists the corners in order round the shape, because the constructor joins them in this order
// into the mask polygon. The up arrow, for example, starts at its tip (5, 0) and has a shaft from
// x 3 to 7 that ends at y 9. An unknown direction gets the right-pointing arrow.
std::array<TPoint, 7> TArrowWindow::ArrowOutline(TArrowDirection Direction)
{
    switch (Direction) {
    case arrUp:
        return {TPoint(5, 0), TPoint(10, 5), TPoint(7, 5), TPoint(7, 9), TPoint(3, 9), TPoint(3, 5), TPoint(0, 5)};
    case arrDown:
        return {TPoint(3, 0), TPoint(7, 0), TPoint(7, 4), TPoint(9, 4), TPoint(5, 8), TPoint(1, 4), TPoint(3, 4)};
    case arrLeft:
        return {TPoint(0, 3), TPoint(0, 7), TPoint(4, 7), TPoint(4, 10), TPoint(8, 5), TPoint(4, 0), TPoint(4, 3)};
    case arrRight:
    default:
        return {TPoint(0, 5), TPoint(4, 10), TPoint(4, 7), TPoint(8, 7), TPoint(8, 3), TPoint(4, 3), TPoint(4, 0)};
    }
}

TArrowWindow::TArrowWindow(TWinControl *AOwner, TArrowDirection Direction)
    : TPanel(AOwner), FDir(Direction), FArrow(ArrowOutline(Direction))
{
    SetColor(TColor(0x00FF00));
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetVisible(false);
    if (QWidget *w = Handle()) {
        w->setParent(AOwner ? AOwner->Handle() : nullptr,
                      Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        QPolygon poly;
        for (const TPoint &p : FArrow)
            poly << QPoint(p.X, p.Y);
        // The mask alone gives the window its shape: Paint fills the whole client rectangle and
        // relies on this cut.
        w->setMask(QRegion(poly, Qt::WindingFill));
        w->hide();
    }
}

void TArrowWindow::Paint()
{
    TCanvas &c = *Canvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Color());
    c.FillRect(ClientRect());
}

TGridFocusWindow::TGridFocusWindow(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetColor(TColor(0x0000FF));
    SetBounds(0, 0, 0, 0);
    SetEnabled(false);
    if (QWidget *w = Handle()) {
        // A tool-tip kind of window: on top, no taskbar entry, and shown
        // without taking the activation from the form whose cell it rings.
        auto *owner = dynamic_cast<TWinControl *>(AOwner);
        // An owner that is not a TWinControl fails the cast and leaves the window without a
        // parent.
        w->setParent(owner ? owner->Handle() : nullptr,
                     Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        w->hide();
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
}

void TGridFocusWindow::SetLayer(const QImage &Pixels, quint8 Opacity)
{
    FLayered = true;
    FLayer = Pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FOpacity = Opacity;
    Invalidate();
}

void TGridFocusWindow::SetBackdrop(const QImage &Under)
{
    FBackdrop = Under.convertToFormat(QImage::Format_RGB32);
    Invalidate();
}

QImage TGridFocusWindow::Composed() const
{
    // A QImage without width or height is null and cannot be painted on, so a window still at 0 x
    // 0 is composed as a single pixel.
    QImage out(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_RGB32);
    out.fill(TColorToQColor(ColorToRGB(Color())));
    QPainter p(&out);
    if (!FBackdrop.isNull())
        p.drawImage(0, 0, FBackdrop);
    if (FLayered) {
        // The overall opacity scales each pixel's own alpha: at FOpacity 128 the factor is about
        // 0.5, so a fully opaque layer pixel covers half of the backdrop.
        p.setOpacity(FOpacity / 255.0);
        p.drawImage(0, 0, FLayer);
    }
    return out;
}

void TGridFocusWindow::Paint()
{
    if (!FLayered) {
        TCustomControl::Paint();
        return;
    }
    if (QPainter *p = Canvas()->Painter())
        p->drawImage(0, 0, Composed());
}

void ApplyAlphaMask(TGridFocusWindow &Window, const TGridAlphaMask &Mask)
{
    if (Mask.Height() <= 0)
        return;
    Window.SetBounds(Window.Left(), Window.Top(), Mask.Width(), Mask.Height());
    // The mask's bytes are blue, green, red, alpha, pre-multiplied: the
    // memory order of a pre-multiplied ARGB image on this byte order.
    QImage pixels(Mask.Width(), Mask.Height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Mask.Height(); ++y) {
        const uchar *src = Mask.ScanLine(y);
        uchar *dst = pixels.scanLine(y);
        for (int x = 0; x < Mask.Width(); ++x) {
            const uchar b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2], a = src[4 * x + 3];
            // Both sides are pre-multiplied, so the bytes are only reordered: 0, 0, 128, 128
            // becomes 0x80800000.
            reinterpret_cast<QRgb *>(dst)[x] = qRgba(r, g, b, a);
        }
    }
    Window.SetLayer(pixels, Mask.Opacity());
}
