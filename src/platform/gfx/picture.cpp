/*
 * Turns encoded picture bytes into graphic objects and back, and holds one such graphic at a time
 * behind a change notification. Loading a file goes from its bytes to a detected format, an empty
 * graphic of that kind, a bounded decode into its image, and only then into the holder. Each
 * graphic reports edits through its OnChange, which the holder points at its own, so a listener
 * hears both replacements and edits in place. Saving encodes the stored image again rather than
 * keeping the loaded bytes.
 */
#include "bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace {

QByteArray EncodeImage(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // The null check comes first, so a graphic that never got an image raises here instead of
    // giving back empty bytes.
    if (image.isNull() || !writer.write(image))
        throw EInvalidGraphic(QStringLiteral("Cannot write the picture as %1").arg(QString::fromLatin1(format)));
    return data;
}

// The graphic that holds pictures of a format (see Picture_Format_Of); none
// for a format no graphic holds (a GIF: its frames are the mini-HTML
// pictures' business).
std::unique_ptr<TGraphic> GraphicOfFormat(const char *format)
{
    if (!format)
        return nullptr;
    if (qstrcmp(format, "BMP") == 0)
        return std::make_unique<TBitmap>();
    if (qstrcmp(format, "ICO") == 0)
        return std::make_unique<TIcon>();
    if (qstrcmp(format, "PNG") == 0)
        return std::make_unique<TPngImage>();
    if (qstrcmp(format, "JPEG") == 0)
        return std::make_unique<TJPEGImage>();
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- TIcon

TIcon::TIcon()
{
    // Icons carry their own alpha; they always draw transparently.
    FTransparent = true;
}

std::unique_ptr<TGraphic> TIcon::Clone() const
{
    auto copy = std::make_unique<TIcon>();
    copy->Assign(*this);
    return copy;
}

void TIcon::Assign(const TIcon &source)
{
    if (&source == this)
        return;
    // A deep copy, so neither icon shares pixels with the other. The decode limits are not taken
    // over here.
    FImage = source.FImage.copy();
    Changed();
}

void TIcon::LoadFromData(const QByteArray &data)
{
    // Decode_Picture reads one picture, so an icon file of several sizes keeps just the first. It
    // raises before FImage is assigned.
    LoadFromImage(Decode_Picture(data, "ICO", QStringLiteral("Icon"), FDecodeLimits));
}

QByteArray TIcon::SaveToData() const
{
    return EncodeImage(FImage, "ICO");
}

void TIcon::LoadFromImage(const QImage &image)
{
    FImage = image.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

// ---------------------------------------------------------------- compressed pictures

void TRasterGraphic::LoadFromData(const QByteArray &data)
{
    LoadFromImage(Decode_Picture(data, FFormat, QString::fromLatin1(FFormat), FDecodeLimits));
}

QByteArray TRasterGraphic::SaveToData() const
{
    return EncodeImage(FImage, FFormat);
}

void TRasterGraphic::LoadFromImage(const QImage &image)
{
    // Narrows to 8 bits a channel. The transparent colour of a 16-bit PNG was already matched at
    // full precision inside Decode_Picture.
    FImage = image.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

std::unique_ptr<TGraphic> TPngImage::Clone() const
{
    auto copy = std::make_unique<TPngImage>();
    copy->LoadFromImage(ToImage());
    // LoadFromImage sets pixels only, so the flag has to be carried over separately.
    copy->SetTransparent(Transparent());
    return copy;
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->LoadFromImage(ToImage());
    copy->SetTransparent(Transparent());
    return copy;
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    // Destroys the graphic held before: pointers got earlier from Bitmap() or Icon() dangle from
    // here on.
    FGraphic = std::move(graphic);
    if (FGraphic)
        FGraphic->OnChange = [this] { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic &graphic)
{
    SetGraphic(graphic.Clone());
}

void TPicture::Assign(const TPicture &source)
{
    if (&source == this)
        return;
    SetGraphic(source.FGraphic ? source.FGraphic->Clone() : nullptr);
}

void TPicture::Clear()
{
    SetGraphic(std::unique_ptr<TGraphic>());
}

void TPicture::LoadFromFile(const QString &fileName, TPictureLimits limits)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    // The kind is what the bytes are, not what the name says: a flag saved
    // as PNG under a ".bmp" name is a PNG.
    std::unique_ptr<TGraphic> graphic = GraphicOfFormat(Picture_Format_Of(data));
    // A GIF ends here too: its bytes are recognised, but GraphicOfFormat has no graphic for it.
    if (!graphic)
        throw EFileError(QStringLiteral("Unknown picture format: \"%1\"").arg(fileName));
    // Must precede LoadFromData, which passes these limits to the decoder.
    graphic->SetDecodeLimits(limits);
    try {
        graphic->LoadFromData(data); // raises before the held graphic is touched
    } catch (const EInvalidGraphic &e) {
        // Callers get one exception type for file trouble, with the name added: Icon image is not
        // valid: "a.ico".
        throw EFileError(QStringLiteral("%1: \"%2\"").arg(e.Message(), fileName));
    }
    SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const QString &fileName) const
{
    if (!FGraphic)
        throw EInvalidGraphic(QStringLiteral("Cannot save an empty picture to \"%1\"").arg(fileName));
    FGraphic->SaveToFile(fileName);
}

TBitmap *TPicture::Bitmap()
{
    if (auto *bitmap = dynamic_cast<TBitmap *>(FGraphic.get()))
        return bitmap;
    // Asking for a bitmap while another kind is held discards that picture, without converting it,
    // and notifies the listener.
    SetGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap *>(FGraphic.get());
}

TIcon *TPicture::Icon()
{
    if (auto *icon = dynamic_cast<TIcon *>(FGraphic.get()))
        return icon;
    SetGraphic(std::make_unique<TIcon>());
    return static_cast<TIcon *>(FGraphic.get());
}
