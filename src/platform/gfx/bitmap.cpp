/*
 * Implements the part of a picture shared by all graphic kinds (files, drawing on a canvas) and
 * the in-memory bitmap. A graphic supplies LoadFromData, SaveToData and ToImage; the base class
 * wraps file access and error messages around the first two and paints the result of the third.
 * The bitmap keeps its pixels in one QImage whose layout follows the pixel format. A canvas, once
 * asked for, paints into that image through a QPainter, so the painter has to be ended before the
 * image is replaced and started again afterwards. SetImage does this for every replacement and
 * then reports the change.
 */
#include "bitmap.h"

#include "platform/rtl/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <optional>

// ---------------------------------------------------------------- TGraphic

void TGraphic::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Changed();
}

void TGraphic::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    try {
        // Only EInvalidGraphic is turned into EFileError, which adds the file name; other
        // exceptions pass through as they are.
        LoadFromData(data);
    } catch (const EInvalidGraphic &e) {
        throw EFileError(QStringLiteral("%1: \"%2\"").arg(e.Message(), fileName));
    }
}

void TGraphic::SaveToFile(const QString &fileName) const
{
    // Encoding comes before the file is touched, so when SaveToData throws, an existing target
    // keeps its content.
    const QByteArray data = SaveToData();
    QString reason;
    if (!WriteFileAtomically(fileName, data, &reason))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

void TGraphic::DrawOn(TCanvas &canvas, const TRect &r) const
{
    QPainter *p = canvas.Painter();
    if (!p || r.IsEmpty() || Empty())
        return;
    p->save();
    // Source-over lets pixels with alpha 0 leave the canvas as it is; save and restore keep this
    // mode from leaking into later drawing.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(r.ToQRect(), ToImage());
    p->restore();
}

// ---------------------------------------------------------------- TBitmap

namespace {

// Pixel format of BMP data from its header: the bits per pixel follow the
// header's size, width, height and planes, which the OS/2 header of 12 bytes
// holds in 16-bit fields and every later header in 32-bit ones.
std::optional<TPixelFormat> BmpPixelFormat(const QByteArray &data)
{
    const auto word = [&data](qsizetype at) {
        return static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8);
    };
    // The furthest field read is the 16-bit value at offset 28, which ends at byte 29, hence at
    // least 30 bytes.
    if (data.size() < 30 || !data.startsWith("BM"))
        return std::nullopt;
    // Fields are little-endian: bytes 18 00 (hex) at offset 28 give 24, so pf24bit. The header
    // size at offset 14 is tested as two words because it is a 32-bit field.
    const int bpp = word(word(14) == 12 && word(16) == 0 ? 24 : 28);
    switch (bpp) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return std::nullopt;
    }
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height)
{
    SetSize(width, height);
}

TBitmap::~TBitmap()
{
    EndCanvas();
}

QImage::Format TBitmap::QtFormat(TPixelFormat format)
{
    // Callers of ScanLine depend on this mapping. QImage pads rows to 4 bytes, so a pf24bit row of
    // 10 pixels has 30 bytes of data and takes 32.
    switch (format) {
    case pf24bit: return QImage::Format_BGR888;
    case pf32bit: return QImage::Format_ARGB32;
    default: return QImage::Format_RGB32;
    }
}

void TBitmap::EndCanvas()
{
    // The canvas lets go of the painter before the painter is destroyed, so it never holds a
    // dangling pointer.
    if (FCanvas)
        FCanvas->Detach();
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
}

void TBitmap::BeginCanvas()
{
    // Does nothing until a canvas was asked for. With a null image the canvas stays detached until
    // SetImage brings pixels.
    if (!FCanvas || FPainter || FImage.isNull())
        return;
    FPainter = std::make_unique<QPainter>(&FImage);
    FCanvas->Attach(FPainter.get());
}

// Every change of the pixel buffer goes through here, so the canvas painter
// never keeps drawing into a buffer the bitmap has let go of.
void TBitmap::SetImage(QImage image)
{
    const bool hadCanvas = FPainter != nullptr;
    EndCanvas();
    FImage = std::move(image);
    if (hadCanvas || FCanvas)
        BeginCanvas();
    Changed();
}

int TBitmap::Width() const
{
    return FImage.width();
}

int TBitmap::Height() const
{
    return FImage.height();
}

void TBitmap::SetWidth(int width)
{
    SetSize(width, Height());
}

void TBitmap::SetHeight(int height)
{
    SetSize(Width(), height);
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == Width() && height == Height() && !FImage.isNull())
        return;
    // An image needs both sides, so SetSize(0, 50) drops the pixels and Height becomes 0 as well.
    if (width == 0 || height == 0) {
        SetImage(QImage());
        return;
    }
    // Going from 100 x 50 to 60 x 80 keeps the top-left 60 x 50 pixels and leaves rows 50 to 79
    // white. Source mode copies the alpha bytes too instead of blending them over the white.
    QImage image(width, height, QtFormat(FPixelFormat));
    image.fill(QColor(Qt::white));
    if (!FImage.isNull()) {
        EndCanvas();
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FImage);
    }
    SetImage(std::move(image));
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == FPixelFormat)
        return;
    FPixelFormat = format;
    if (FImage.isNull())
        return;
    EndCanvas();
    // Formats that share a layout, such as pf8bit and pf16bit, keep their pixels as they are; only
    // the setting differs.
    QImage image = FImage.convertToFormat(QtFormat(format));
    if (format == pf32bit && !FImage.hasAlphaChannel()) {
        // Former pixels become opaque 32-bit pixels.
        image = FImage.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    }
    SetImage(std::move(image));
}

uchar *TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    if (!FImage.isDetached() && FPainter) {
        // Someone shares the pixels: take our own copy and move the painter onto it.
        EndCanvas();
        FImage.detach();
        BeginCanvas();
    }
    // The pointer holds only until the pixel buffer is next replaced or detached. Writing through
    // it does not call OnChange.
    return FImage.scanLine(row);
}

const uchar *TBitmap::ScanLine(int row) const
{
    if (row < 0 || row >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return FImage.constScanLine(row);
}

TCanvas *TBitmap::Canvas()
{
    // Created on first use and then kept, so the pointer stays the same when the bitmap is resized
    // or reloaded.
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        BeginCanvas();
    }
    return FCanvas.get();
}

TColor TBitmap::TransparentColor() const
{
    if (FTransparentMode == tmFixed)
        return FTransparentColor;
    if (FImage.isNull())
        return clNone;
    const QRgb p = FImage.pixel(0, FImage.height() - 1);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

void TBitmap::SetTransparentColor(TColor color)
{
    FTransparentColor = color;
    FTransparentMode = tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode)
{
    if (mode == FTransparentMode)
        return;
    FTransparentMode = mode;
    Changed();
}

void TBitmap::Assign(const TBitmap &source)
{
    if (&source == this)
        return;
    FPixelFormat = source.FPixelFormat;
    FTransparent = source.FTransparent;
    FTransparentMode = source.FTransparentMode;
    FTransparentColor = source.FTransparentColor;
    // The deep copy gives each bitmap its own buffer. OnChange and the decode limits are not taken
    // over, so a clone starts with the defaults for both.
    SetImage(source.FImage.copy());
}

void TBitmap::Assign(const TGraphic &source)
{
    if (const auto *bitmap = dynamic_cast<const TBitmap *>(&source)) {
        Assign(*bitmap);
        return;
    }
    FPixelFormat = pf32bit;
    FTransparent = source.Transparent();
    SetImage(source.ToImage().convertToFormat(QImage::Format_ARGB32));
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*this);
    return copy;
}

void TBitmap::LoadFromImage(const QImage &image)
{
    if (image.isNull()) {
        SetImage(QImage());
        return;
    }
    FPixelFormat = image.hasAlphaChannel() ? pf32bit : pfDevice;
    SetImage(image.convertToFormat(QtFormat(FPixelFormat)));
}

void TBitmap::LoadFromData(const QByteArray &data)
{
    QImage image = Decode_Picture(data, "BMP", QStringLiteral("Bitmap"), FDecodeLimits);
    // The format is set only after decoding, so an exception from Decode_Picture leaves the bitmap
    // unchanged. Depths not in the table fall back to LoadFromImage, which chooses by alpha
    // channel.
    if (const auto format = BmpPixelFormat(data)) {
        FPixelFormat = *format;
        if (*format == pf32bit && !image.hasAlphaChannel())
            image = image.convertToFormat(QImage::Format_RGB32);
        SetImage(image.convertToFormat(QtFormat(*format)));
        return;
    }
    LoadFromImage(image);
}

QByteArray TBitmap::SaveToData() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    QImage image = FPixelFormat == pf32bit ? FImage : FImage.convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !writer.write(image))
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    return data;
}

QImage TBitmap::ToImage() const
{
    if (FImage.isNull())
        return QImage();
    // Drawn opaquely unless transparent: the alpha byte of the pixels never counts.
    QImage image = FImage.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    if (!FTransparent)
        return image;
    const TColor key = ColorToRGB(TransparentColor());
    if (key == clNone || key == clDefault)
        return image;
    // Colours are compared without alpha: with a white key, 0xFFFFFFFF masks to 0xFFFFFF, matches
    // and becomes 0, which is fully transparent.
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == keyRgb)
                row[x] = 0;
    }
    return image;
}
