#include "bitmap.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace {

QByteArray EncodeImage(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (image.isNull() || !writer.write(image))
        throw EInvalidGraphic(QStringLiteral("Cannot write the picture as %1").arg(QString::fromLatin1(format)));
    return data;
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
    FImage = source.FImage.copy();
    Changed();
}

void TIcon::LoadFromData(const QByteArray &data)
{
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
    FImage = image.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

std::unique_ptr<TGraphic> TPngImage::Clone() const
{
    auto copy = std::make_unique<TPngImage>();
    copy->LoadFromImage(ToImage());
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
    const QString ext = QFileInfo(fileName).suffix().toLower();
    std::unique_ptr<TGraphic> graphic;
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
        graphic = std::make_unique<TBitmap>();
    else if (ext == QLatin1String("ico"))
        graphic = std::make_unique<TIcon>();
    else if (ext == QLatin1String("png"))
        graphic = std::make_unique<TPngImage>();
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe")
             || ext == QLatin1String("jfif"))
        graphic = std::make_unique<TJPEGImage>();
    else
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
    graphic->SetDecodeLimits(limits);
    graphic->LoadFromFile(fileName); // raises before the held graphic is touched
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
