/*
 * Keeps a list of equally sized ARGB cells and paints them, with overlays that are themselves
 * images of the list. Add cuts a strip into cells, and AddMasked derives a mask from a colour and
 * hands over to Add. An overlay slot holds an image index or -1; Delete and Clear adjust the slots
 * together with the images, so a slot does not point past the end. Draw paints the image and then
 * its overlay, both through DrawOne. TImageListLink lets a holder refer to a list and drops the
 * reference when the list is destroyed.
 */
#include "bitmap.h"

#include <QPainter>

#include <algorithm>
#include <iterator>

// Sizes are at least 1, which Add relies on when it divides by FWidth.
TImageList::TImageList(int width, int height, TComponent *owner)
    : TComponent(owner), FWidth(std::max(1, width)), FHeight(std::max(1, height))
{
    // -1 marks a free slot, as 0 would mean the first image.
    std::fill(std::begin(FOverlays), std::end(FOverlays), -1);
}

// Holders hear of the end while the images can still be read.
TImageList::~TImageList() { SendFreeNotices(); }

void TImageList::SetWidth(int width)
{
    width = std::max(1, width);
    if (width == FWidth)
        return;
    FWidth = width;
    // The cells held so far have the old width, so they are dropped. Clear notifies only if there
    // were images: resizing an empty list is silent.
    Clear();
}

void TImageList::SetHeight(int height)
{
    height = std::max(1, height);
    if (height == FHeight)
        return;
    FHeight = height;
    Clear();
}

namespace {

// The strip as opaque ARGB pixels (the bitmap's own alpha byte never counts).
QImage OpaqueStrip(const TBitmap &bitmap)
{
    // Going through RGB32 discards the source's alpha; back in ARGB32 every pixel is opaque, and
    // Add can then clear the masked ones.
    return bitmap.Image().convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Returns the index of the first new image, or -1 for an empty bitmap. Pixels that a smaller mask
// does not cover stay opaque.
int TImageList::Add(const TBitmap &image, const TBitmap *mask)
{
    if (image.Empty())
        return -1;
    QImage strip = OpaqueStrip(image);
    if (mask && !mask->Empty()) {
        const QImage m = mask->Image().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < strip.height() && y < m.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(strip.scanLine(y));
            const auto *mrow = reinterpret_cast<const QRgb *>(m.constScanLine(y));
            for (int x = 0; x < strip.width() && x < m.width(); ++x)
                if ((mrow[x] & 0xFFFFFF) != 0) // not black: transparent
                    row[x] = 0;
        }
    }
    const int first = Count();
    // Columns left over are dropped: a strip of 40 with cells of 16 gives 2 images. A strip
    // narrower than one cell still gives one, its missing columns transparent.
    const int count = std::max(1, strip.width() / FWidth);
    for (int i = 0; i < count; ++i) {
        QImage cell(FWidth, FHeight, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), strip, QRect(i * FWidth, 0, FWidth, FHeight));
        // The painter has to let go of the cell before it is moved into the list.
        p.end();
        FImages.push_back(std::move(cell));
    }
    // One notification for the whole strip, when all its images can be read.
    if (OnChange)
        OnChange();
    return first;
}

int TImageList::AddMasked(const TBitmap &image, TColor maskColor)
{
    if (image.Empty())
        return -1;
    // A mask with white where the pixels have the mask colour.
    const TColor key = ColorToRGB(maskColor) & 0xFFFFFF;
    // Converted as in Add, so the mask is compared with the very pixels that Add will cut up.
    const QImage strip = OpaqueStrip(image);
    TBitmap mask(strip.width(), strip.height());
    QImage m(strip.width(), strip.height(), QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(strip.constScanLine(y));
        auto *mrow = reinterpret_cast<QRgb *>(m.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb p = row[x];
            // The pixel is rebuilt with RGB to have the key's channel layout, as a QRgb cannot be
            // compared with a TColor directly. The match is exact: a shade one step off stays
            // opaque.
            mrow[x] = RGB(qRed(p), qGreen(p), qBlue(p)) == key ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    mask.LoadFromImage(m);
    return Add(image, &mask);
}

// Images behind the deleted one move down by one. Deleting image 2 turns overlay slots holding 2,
// 5 and 1 into -1, 4 and 1.
void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    FImages.erase(FImages.begin() + index);
    // A mask follows its image to its new place and goes with it.
    for (int &image : FOverlays)
        if (image == index)
            image = -1;
        else if (image > index)
            --image;
    if (OnChange)
        OnChange();
}

void TImageList::Clear()
{
    std::fill(std::begin(FOverlays), std::end(FOverlays), -1);
    if (FImages.empty())
        return;
    FImages.clear();
    if (OnChange)
        OnChange();
}

namespace {

// The shape of an image (every pixel that shows) in one colour.
QImage Silhouette(const QImage &image, TColor color)
{
    QImage s(image.size(), QImage::Format_ARGB32);
    const QRgb c = TColorToQColor(color).rgba();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(s.scanLine(y));
        // Any alpha above zero takes the full colour, so soft edges become hard in the silhouette.
        for (int x = 0; x < image.width(); ++x)
            out[x] = qAlpha(row[x]) != 0 ? c : 0;
    }
    return s;
}

} // namespace

// A refused call changes nothing. Since a negative image is refused, a slot is freed only through
// Delete or Clear.
bool TImageList::Overlay(int imageIndex, int overlay)
{
    if (overlay < 0 || overlay >= OverlayCount || imageIndex < 0 || imageIndex >= Count())
        return false;
    FOverlays[overlay] = imageIndex;
    if (OnChange)
        OnChange();
    return true;
}

int TImageList::OverlayImage(int overlay) const
{
    return overlay >= 0 && overlay < OverlayCount ? FOverlays[overlay] : -1;
}

// An invalid index draws nothing at all, not even the overlay. A free or unknown overlay gives -1,
// which DrawOne ignores.
void TImageList::Draw(TCanvas &canvas, int x, int y, int index, bool enabled, int overlay) const
{
    if (index < 0 || index >= Count())
        return;
    DrawOne(canvas, x, y, index, enabled);
    DrawOne(canvas, x, y, OverlayImage(overlay), enabled);
}

void TImageList::DrawOne(TCanvas &canvas, int x, int y, int index, bool enabled) const
{
    QPainter *p = canvas.Painter();
    if (!p || index < 0 || index >= Count())
        return;
    const QImage &image = FImages[static_cast<size_t>(index)];
    if (canvas.Mirrored()) {
        // The image reads as drawn, in its mirrored place.
        const TRect m = canvas.MirrorRect(Bounds(x, y, image.width(), image.height()));
        // The mirrored place is worked out before this, while the canvas still mirrors. The nested
        // call relies on Mirrored() being false as long as this object lives; otherwise it would
        // recurse again.
        TCanvas::TUpright upright(canvas);
        DrawOne(canvas, m.Left, y, index, enabled);
        return;
    }
    // Saved and restored so that the composition mode set here does not leak into the canvas's
    // later drawing.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (enabled) {
        p->drawImage(QPoint(x, y), image);
    } else {
        // Disabled: embossed, a highlight shape one pixel down-right under a shadow shape.
        p->drawImage(QPoint(x + 1, y + 1), Silhouette(image, clBtnHighlight));
        // Drawn second, so the shadow covers the highlight except along the lower right edges.
        p->drawImage(QPoint(x, y), Silhouette(image, clBtnShadow));
    }
    p->restore();
}

void TImageList::GetBitmap(int index, TBitmap &bitmap) const
{
    if (index < 0 || index >= Count())
        throw EListError::OutOfBounds(index);
    QImage out(FWidth, FHeight, QImage::Format_RGB32);
    // The result has no transparency: see-through pixels come out white.
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), FImages[static_cast<size_t>(index)]);
    p.end();
    bitmap.LoadFromImage(out);
}

// ---- a holder's link

void TImageListLink::Set(TImageList *list)
{
    if (list == FList)
        return;
    // Unsubscribes from the old list before the pointer is replaced, as afterwards it could no
    // longer be reached.
    if (FList)
        FList->RemoveFreeNotification(this);
    FList = list;
    if (FList)
        FList->FreeNotification(this);
}

void TImageListLink::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove || !FList || component != FList)
        return;
    // Cleared before the callback, so OnFreed sees an empty link and may call Set with another
    // list without touching the one being destroyed.
    FList = nullptr;
    if (OnFreed)
        OnFreed();
}
