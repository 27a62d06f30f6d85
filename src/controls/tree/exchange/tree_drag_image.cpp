/*
 * Builds and moves the half-transparent picture shown during a drag, using a copy of the screen
 * below it instead of a translucent window. PrepareDrag turns the picture into 32-bit pixels with
 * their final alpha, and ShowDragImage reads the screen under it. DragTo then shifts that saved
 * copy and reads only what is new. Every change of what is seen ends in Present, which has Compose
 * blend a fresh result and hands it to the window. FStates gates the steps: nothing shows before
 * PrepareDrag, and EndDrag drops the images and the window.
 */
#include "controls/tree/exchange/tree_drag_image.h"

#include "controls/tree/exchange/drag_picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// The result has the size of `r` in every case. A grab that fails or comes back in another size is
// dropped whole and leaves the white fill.
QImage GrabPrimaryScreen(const QRect &r)
{
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return image;
    const QPixmap grabbed = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    if (!grabbed.isNull() && grabbed.size() == r.size()) {
        QPainter p(&image);
        p.drawPixmap(0, 0, grabbed);
    }
    return image;
}

// Adds `bias` to each colour channel (clamped), keeping the alpha.
void AddBias(QImage &image, int bias)
{
    if (bias == 0)
        return;
    for (int y = 0; y < image.height(); ++y) {
        // Reading pixels as QRgb needs a 32-bit format; the callers pass ARGB32 or RGB32 images.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // With a bias of 100 a channel of 200 ends at 255, not 300; without the clamp it would
            // spill into its neighbour.
            auto c = [bias](int v) { return std::clamp(v + bias, 0, 255); };
            line[x] = qRgba(c(qRed(p)), c(qGreen(p)), c(qBlue(p)), qAlpha(p));
        }
    }
}

QRect DragQRect(const TRect &r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

} // namespace

// Shared by all drag images. Capture also copes with an empty function and then fills with white.
std::function<QImage(const QRect &)> TTreeDragImage::GrabScreen = GrabPrimaryScreen;

// A top-level window without frame, focus or input (the drag's drop target
// is what lies below it) that shows the composed picture.
class TTreeDragImage::TPictureWindow : public QWidget
{
public:
    TPictureWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Qt need not clear the window first, since the picture covers it completely.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("TreeDragImage"));
    }
    QImage Picture;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, Picture);
    }
};

TTreeDragImage::TTreeDragImage() = default;

// Defined here, where TPictureWindow is a complete type, because unique_ptr needs that to delete
// the window.
TTreeDragImage::~TTreeDragImage()
{
    EndDrag();
}

QWidget *TTreeDragImage::Window() const
{
    return FWindow.get();
}

bool TTreeDragImage::Visible() const
{
    // The mask names all four states, so the comparison also demands that disHidden and
    // disSystemSupport are absent.
    const TTreeDragImageStates relevant = FStates * TTreeDragImageStates{disHidden, disInDrag, disPrepared,
                                                                          disSystemSupport};
    return relevant == TTreeDragImageStates{disInDrag, disPrepared};
}

void TTreeDragImage::PrepareDrag(const QImage &picture, TPoint imagePosition, TPoint hotSpot,
                                 const QMimeData *dataObject)
{
    (void)dataObject; // no system drag-picture service: the picture is always drawn here
    // Ends a previous drag first, so a null picture leaves no drag prepared and ShowDragImage then
    // does nothing.
    EndDrag();
    if (picture.isNull())
        return;
    const int w = picture.width(), h = picture.height();
    FLastPosition = hotSpot;
    FDragImage = picture.convertToFormat(QImage::Format_ARGB32);
    AddBias(FDragImage, FPreBlendBias);
    // The alpha channel counts only with fading or a key colour; otherwise
    // the constant transparency alone blends.
    const bool keyed = FColorKey != clNone;
    if (FFade || keyed) {
        std::optional<uint32_t> key;
        // QColor::rgb() sets the top byte to 255; the mask leaves the plain 24-bit colour as the
        // key.
        if (keyed)
            key = TColorToQColor(ColorToRGB(FColorKey)).rgb() & 0xFFFFFF;
        // Alpha from the original picture's pixels (the key compares them).
        const QImage alpha = drag_picture::Make(picture, 255, FFade, key);
        for (int y = 0; y < h; ++y) {
            // Colours come from the biased copy, alpha from the unbiased one: a bias applied
            // before the key test would shift the key colour and it would no longer match.
            auto *line = reinterpret_cast<QRgb *>(FDragImage.scanLine(y));
            const auto *a = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(a[x]));
        }
    } else {
        // Alpha the picture brought along is overwritten, or Compose would multiply it in.
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(FDragImage.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255);
        }
    }
    FBackImage = QImage(w, h, QImage::Format_RGB32);
    FBackImage.fill(Qt::white);
    FAlphaImage = FBackImage;
    FImagePosition = imagePosition;
    // Exactly the set ShowDragImage waits for.
    FStates = {disHidden, disInDrag, disPrepared};
}

void TTreeDragImage::Capture(const QRect &screenRect, const QPoint &into)
{
    if (screenRect.isEmpty())
        return;
    const QImage part = GrabScreen ? GrabScreen(screenRect) : QImage();
    QPainter p(&FBackImage);
    if (part.isNull())
        p.fillRect(QRect(into, screenRect.size()), Qt::white);
    else
        p.drawImage(into, part);
}

void TTreeDragImage::Compose()
{
    // Blends onto a copy. Drawing into FBackImage itself would leave a trace of the picture in the
    // background at every move.
    FAlphaImage = FBackImage.copy();
    QImage picture = FDragImage;
    // Constant alpha times the picture's own (which is opaque unless faded
    // or keyed).
    for (int y = 0; y < picture.height(); ++y) {
        // Adding 127 rounds to the nearest value: alpha 130 at transparency 200 gives 26127 / 255
        // = 102, where plain division of 26000 gives 101.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]),
                            (qAlpha(line[x]) * FTransparency + 127) / 255);
    }
    {
        // The painter must finish before AddBias writes to the same image, hence the block.
        QPainter p(&FAlphaImage);
        p.drawImage(0, 0, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    AddBias(FAlphaImage, FPostBlendBias);
}

void TTreeDragImage::Present()
{
    Compose();
    if (!FWindow)
        FWindow = std::make_unique<TPictureWindow>();
    FWindow->Picture = FAlphaImage;
    FWindow->setGeometry(FImagePosition.X, FImagePosition.Y, FAlphaImage.width(), FAlphaImage.height());
    // True at the first show, and after HideDragImage or DragTo took the window away.
    if (!FWindow->isVisible())
        FWindow->show();
    FWindow->update();
}

void TTreeDragImage::ShowDragImage()
{
    // A second call while shown fails this test, so the picture is never read back as its own
    // background.
    if (FStates != TTreeDragImageStates{disHidden, disInDrag, disPrepared})
        return;
    FStates.Exclude(disHidden);
    // Must come before Present, while the window does not yet cover this area.
    Capture(QRect(FImagePosition.X, FImagePosition.Y, FBackImage.width(), FBackImage.height()), QPoint(0, 0));
    Present();
}

// Keeps the images and the position, so ShowDragImage can bring the picture back with a newly read
// background.
void TTreeDragImage::HideDragImage()
{
    if (!Visible())
        return;
    FStates.Include(disHidden);
    // Taking the window away gives the screen below back.
    if (FWindow)
        FWindow->hide();
}

void TTreeDragImage::EndDrag()
{
    // Must run before the states are cleared, since Visible() depends on them. Repeated calls do
    // no harm.
    HideDragImage();
    FStates.Exclude(disInDrag);
    FStates.Exclude(disPrepared);
    FBackImage = QImage();
    FAlphaImage = QImage();
    FDragImage = QImage();
    FWindow.reset();
}

TRect TTreeDragImage::GetDragImageRect() const
{
    if (!Visible())
        return TRect();
    return TRect(FImagePosition.X, FImagePosition.Y, FImagePosition.X + FBackImage.width(),
                 FImagePosition.Y + FBackImage.height());
}

// Tells whether DragTo would act on `p` without forceRepaint; both compare with the last pointer
// position, not the picture's.
bool TTreeDragImage::WillMove(TPoint p) const
{
    if (!Visible())
        return false;
    switch (FRestriction) {
    case dmrHorizontalOnly: return p.X != FLastPosition.X;
    case dmrVerticalOnly: return p.Y != FLastPosition.Y;
    case dmrNone: break;
    }
    return p.X != FLastPosition.X || p.Y != FLastPosition.Y;
}

bool TTreeDragImage::DragTo(TPoint p, bool forceRepaint)
{
    // Old minus new, so a positive dx means a move to the left. From 100 to 90 dx is 10: the
    // picture's left edge drops by 10 and the saved pixels shift 10 to the right.
    int dx = FLastPosition.X - p.X;
    int dy = FLastPosition.Y - p.Y;
    if (FRestriction == dmrVerticalOnly)
        dx = 0;
    if (FRestriction == dmrHorizontalOnly)
        dy = 0;
    const bool result = dx != 0 || dy != 0 || forceRepaint;
    if (!result)
        return false;
    if (Visible()) {
        const int w = FBackImage.width(), h = FBackImage.height();
        if (std::abs(dx) >= w || std::abs(dy) >= h || forceRepaint) {
            // No overlap: the whole new area is read. The window stands
            // over the old area only, so it is not part of what is read.
            if (FWindow)
                FWindow->hide();
            FImagePosition = TPoint(FImagePosition.X - dx, FImagePosition.Y - dy);
            Capture(QRect(FImagePosition.X, FImagePosition.Y, w, h), QPoint(0, 0));
        } else {
            // The kept part of the saved screen moves with the picture; only
            // the strips that come newly under it are read.
            QImage moved(w, h, QImage::Format_RGB32);
            moved.fill(Qt::white);
            {
                QPainter mp(&moved);
                mp.drawImage(dx, dy, FBackImage);
            }
            FBackImage = moved;
            FImagePosition = TPoint(FImagePosition.X - dx, FImagePosition.Y - dy);
            const int x0 = FImagePosition.X, y0 = FImagePosition.Y;
            // A band across the top or bottom, then one down the left or right side.
            if (dy > 0)
                Capture(QRect(x0, y0, w, dy), QPoint(0, 0));
            else if (dy < 0)
                Capture(QRect(x0, y0 + h + dy, w, -dy), QPoint(0, h + dy));
            // The side strip leaves out the rows the band has read. For a 100 x 80 picture with dx
            // 10 and dy 5, the band is 100 x 5 at the top and the strip 10 x 75 below it.
            const int bandTop = dy > 0 ? dy : 0;
            const int bandHeight = h - std::abs(dy);
            if (dx > 0)
                Capture(QRect(x0, y0 + bandTop, dx, bandHeight), QPoint(0, bandTop));
            else if (dx < 0)
                Capture(QRect(x0 + w + dx, y0 + bandTop, -dx, bandHeight), QPoint(w + dx, bandTop));
        }
        Present();
    }
    // Stored whole even under a restriction, as the blocked axis is zeroed again at each call.
    FLastPosition = p;
    return true;
}

// The window hides this part of the screen from a grab, so the owner paints the change itself.
void TTreeDragImage::RecaptureBackground(const TRect &r, const std::function<void(QPainter &)> &paint,
                                         bool reshowDragImage)
{
    if (!Visible() || !paint)
        return;
    const QRect picture(FImagePosition.X, FImagePosition.Y, FBackImage.width(), FBackImage.height());
    const QRect part = DragQRect(r).intersected(picture);
    if (part.isEmpty())
        return;
    {
        QPainter p(&FBackImage);
        // The clip is set in image coordinates and so must precede the translation. With the
        // picture at (300, 200), screen point (310, 210) lands on pixel (10, 10).
        p.setClipRect(part.translated(-picture.topLeft()));
        p.translate(-picture.x(), -picture.y());
        paint(p);
    }
    // Without this the saved background is current, but the window keeps the old blend until the
    // next Present.
    if (reshowDragImage)
        Present();
}
