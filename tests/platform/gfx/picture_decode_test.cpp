// Pictures decoded with a bound: the named format only, the declared size
// read before any pixel, and a limit from the place that shows the picture.
// Work is asserted as the frames and pixels the decoders report.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/picture_decode.h"
#include "support/hostile_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return data;
}

QImage Solid(int w, int h, QRgb colour = qRgb(200, 10, 10))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(PictureDecode, TheWideBitmapIsRefusedBeforeAnyPixelIsDecoded)
{
    const QByteArray bmp = Wide_Bitmap_70();
    ASSERT_EQ(bmp.size(), 70);
    const TDecodeCount count;
    for (TPictureLimits limits : {ScreenPictureLimits, TPictureLimits{256, 256}}) {
        TBitmap b;
        b.SetDecodeLimits(limits);
        try {
            b.LoadFromData(bmp);
            ADD_FAILURE() << "the wide bitmap was loaded";
        } catch (const EInvalidGraphic &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("16384002 x 2"))) << qPrintable(e.Message());
        }
        EXPECT_TRUE(b.Empty());
    }
    // Through a file and the picture that picks the kind by the extension.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Deutsch.bmp"));
    Write(path, bmp);
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(path), EFileError);
    EXPECT_EQ(count.Frames(), 0u);
    EXPECT_EQ(count.Pixels(), 0u);
}

// A file is read as the format its extension names, never as the one its
// bytes look like; a good file of each kind still loads.
TEST(PictureDecode, AFileIsReadAsTheFormatItsNameSaysOnly)
{
    QTemporaryDir dir;
    const QImage image = Solid(5, 4);
    const QByteArray gif = Animated_Gif(5, 4, 2);
    struct Case
    {
        const char *file;
        QByteArray bytes;
        bool loads;
    };
    const Case cases[] = {
        {"gif.bmp", gif, false},
        {"png.bmp", Encoded(image, "PNG"), false},
        {"jpeg.png", Encoded(image, "JPEG"), false},
        {"bmp.jpg", Encoded(image, "BMP"), false},
        {"png.ico", Encoded(image, "PNG"), false},
        {"bmp.ico", Encoded(image, "BMP"), false},
        {"good.bmp", Encoded(image, "BMP"), true},
        {"good.png", Encoded(image, "PNG"), true},
        {"good.jpeg", Encoded(image, "JPEG"), true},
        {"good.ico", Encoded(image, "ICO"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        Write(path, c.bytes);
        TPicture picture;
        const TDecodeCount count;
        if (c.loads) {
            picture.LoadFromFile(path);
            EXPECT_EQ(picture.Width(), 5);
            EXPECT_EQ(picture.Height(), 4);
            EXPECT_EQ(count.Frames(), 1u);
        } else {
            EXPECT_THROW(picture.LoadFromFile(path), EFileError);
            EXPECT_EQ(picture.Graphic(), nullptr);
            EXPECT_EQ(count.Frames(), 0u);
        }
    }
    // Bytes in memory the same way: a bitmap is a bitmap only.
    TBitmap b;
    EXPECT_THROW(b.LoadFromData(gif), EInvalidGraphic);
    EXPECT_THROW(b.LoadFromData(Encoded(image, "PNG")), EInvalidGraphic);
}

// The place's limit: at the limit a picture loads, one pixel past it is
// refused unless its format scales while decoding (JPEG), which then gives a
// picture within the limit, its sides in proportion.
TEST(PictureDecode, APictureLargerThanItsPlaceIsRefusedOrScaledWhileDecoding)
{
    const TPictureLimits flag{256, 256};
    struct Case
    {
        const char *format;
        int w, h;
        int wantW, wantH; // 0: refused
    };
    const Case cases[] = {
        {"BMP", 256, 256, 256, 256}, {"BMP", 257, 10, 0, 0},      {"BMP", 10, 257, 0, 0},
        {"PNG", 256, 40, 256, 40},   {"PNG", 300, 40, 0, 0},      {"ICO", 256, 256, 256, 256},
        {"JPEG", 256, 100, 256, 100}, {"JPEG", 1024, 512, 256, 128}, {"JPEG", 300, 1200, 64, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.w << " x " << c.h);
        const QByteArray bytes = Encoded(Solid(c.w, c.h), c.format);
        const TDecodeCount count;
        if (c.wantW == 0) {
            EXPECT_THROW(Decode_Picture(bytes, c.format, QStringLiteral("Picture"), flag), EInvalidGraphic);
            EXPECT_EQ(count.Pixels(), 0u);
            continue;
        }
        const QImage image = Decode_Picture(bytes, c.format, QStringLiteral("Picture"), flag);
        EXPECT_EQ(image.width(), c.wantW);
        EXPECT_EQ(image.height(), c.wantH);
        EXPECT_EQ(count.Pixels(), std::uint64_t(c.wantW) * std::uint64_t(c.wantH));
    }
}

// A limit larger than a screen still meets the floor, and Qt's own readers
// refuse what would pass it too.
TEST(PictureDecode, TheFloorHoldsWhateverTheCallerAsks)
{
    const QByteArray big = Encoded(Solid(ScreenPictureSide + 1, 2), "BMP");
    EXPECT_THROW(Decode_Picture(big, "BMP", QStringLiteral("Bitmap"), TPictureLimits{100000, 100000}),
                 EInvalidGraphic);
    EXPECT_EQ(Decode_Picture(Encoded(Solid(ScreenPictureSide, 2), "BMP"), "BMP", QStringLiteral("Bitmap"),
                             TPictureLimits{100000, 100000})
                  .width(),
              ScreenPictureSide);
    EXPECT_EQ(qint64(QImageReader::allocationLimit()) * 1024 * 1024, MaxDecodedPixels * 4);
}

// A GIF's canvas is its logical screen grown to its frames' boxes: a small
// file declaring a large one is refused without a frame decoded, also when
// its screen is left at zero and only a frame names the size.
TEST(PictureDecode, AGifIsMeasuredByTheCanvasItsFramesAreComposedOn)
{
    struct Case
    {
        int screenW, screenH, frameW, frameH;
        int canvasW, canvasH;
        bool loads;
    };
    const Case cases[] = {
        {4, 3, 1, 1, 4, 3, true},
        {5000, 6000, 1, 1, 5000, 6000, false},
        {65535, 65535, 1, 1, 65535, 65535, false},
        {0, 0, 5000, 6000, 5002, 6000, false}, // the third frame stands at x = 2
        {4, 4, 5000, 1, 5002, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << " x " << c.screenH << ", frames " << c.frameW << " x " << c.frameH);
        const QByteArray gif = Animated_Gif(c.screenW, c.screenH, 3, c.frameW, c.frameH);
        EXPECT_LT(gif.size(), 200);
        EXPECT_EQ(Gif_Canvas_Size(gif), QSize(c.canvasW, c.canvasH));
        const TDecodeCount count;
        if (c.loads) {
            TPictureDecoder decoder(gif, "GIF", QStringLiteral("GIF"), ScreenPictureLimits);
            EXPECT_FALSE(decoder.ReadNext().isNull());
        } else {
            EXPECT_THROW(TPictureDecoder(gif, "GIF", QStringLiteral("GIF"), ScreenPictureLimits), EInvalidGraphic);
            EXPECT_EQ(count.Frames(), 0u);
        }
    }
    // Cut anywhere, the walk ends at the end of the bytes.
    const QByteArray gif = Animated_Gif(4, 3, 3);
    for (qsizetype cut = 0; cut < gif.size(); ++cut)
        EXPECT_LE(Gif_Canvas_Size(gif.left(cut)).width(), 6);
}

TEST(PictureDecode, TheSignatureNamesTheFormatOfUnnamedBytes)
{
    const QImage image = Solid(2, 2);
    EXPECT_STREQ(Picture_Format_Of(Encoded(image, "BMP")), "BMP");
    EXPECT_STREQ(Picture_Format_Of(Encoded(image, "PNG")), "PNG");
    EXPECT_STREQ(Picture_Format_Of(Encoded(image, "JPEG")), "JPEG");
    EXPECT_STREQ(Picture_Format_Of(Encoded(image, "ICO")), "ICO");
    EXPECT_STREQ(Picture_Format_Of(Animated_Gif(2, 2, 1)), "GIF");
    EXPECT_EQ(Picture_Format_Of(QByteArray("<svg/>")), nullptr);
    EXPECT_EQ(Picture_Format_Of(QByteArray()), nullptr);
}
