// Picture files as other programs write them, shown as those programs show
// them: bitmaps stored top-down and in every header Qt reads, and icons
// whose pictures of 24 bits say by their mask which pixels show.
// Qt's own decoding is the other side where it reads a file right; where it
// does not (a 24-bit icon's mask), the same icon in 8 bits, whose mask Qt
// honours.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/picture_decode.h"
#include "support/hostile_pictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString Fixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/pictures/") + QLatin1String(name);
}

void Put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray &out, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The colour of row y (from the top) of a picture h rows high: red, green
// and blue bands of a third each, as the fixture has them.
QRgb Band(int y, int h)
{
    static const QRgb bands[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    return bands[std::min(2, y * 3 / std::max(1, h))];
}

// A 24-bit bitmap of w x |h| with the given header (12: the OS/2 header of
// 16-bit fields; 40, 64, 108, 124: the later ones), stored top-down when h is
// negative; rows hold the bands above. withPixels false: the headers alone.
QByteArray Bitmap_File(int headerSize, int w, int h, bool withPixels = true)
{
    const qint64 rows = h < 0 ? -qint64(h) : h;
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray pixels;
    if (withPixels)
        for (int r = 0; r < rows; ++r) {
            const int y = h < 0 ? r : int(rows) - 1 - r; // rows as stored
            const QRgb colour = Band(y, int(rows));
            for (int x = 0; x < w; ++x)
                pixels.append(char(qBlue(colour))).append(char(qGreen(colour))).append(char(qRed(colour)));
            pixels.append(QByteArray(stride - w * 3, '\0'));
        }
    QByteArray header;
    Put32(header, headerSize);
    if (headerSize == 12) {
        Put16(header, w);
        Put16(header, h);
        Put16(header, 1);
        Put16(header, 24);
    } else {
        Put32(header, w);
        Put32(header, h);
        Put16(header, 1);
        Put16(header, 24);
        Put32(header, 0); // no compression
        Put32(header, qint64(stride) * rows);
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, 0);
        Put32(header, 0);
        header.append(QByteArray(headerSize - 40, '\0'));
        if (headerSize >= 108)
            header.replace(56, 4, QByteArray("BGRs", 4)); // sRGB colour space
    }
    QByteArray out("BM");
    Put32(out, 14 + header.size() + pixels.size());
    Put32(out, 0);
    Put32(out, 14 + header.size());
    return out + header + pixels;
}

QImage ReadByQt(const QByteArray &bytes, const char *format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void ExpectBands(const QImage &image, int w, int h)
{
    ASSERT_EQ(image.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(image.pixel(x, y) | 0xFF000000u, Band(y, h)) << x << ", " << y;
}

} // namespace

// The fixture, written by another program's test suite: 6 x 6, stored
// top-down (height -6), rows 1-2 red, 3-4 green, 5-6 blue, each row padded
// with bytes of no colour. Read by file, by the picture that picks the kind
// from the bytes, and as a flag's small place, it shows as Qt shows it.
TEST(PictureFormats, ATopDownBitmapShowsTheRightWayUp)
{
    const QString path = Fixture("image-rs-Info_R8_G8_B8_Top_Down.bmp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 22), -6) << "the fixture is stored top-down";
    ExpectBands(ReadByQt(bytes, "BMP"), 6, 6);

    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    ExpectBands(bitmap.Image(), 6, 6);

    TPicture picture;
    picture.LoadFromFile(path, TPictureLimits{48, 48});
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TBitmap"));
    ExpectBands(picture.Graphic()->ToImage(), 6, 6);
}

// Every header Qt reads, stored either way up: the size checked before any
// pixel is the height's magnitude, so a bitmap within its place shows (its
// pixel format read from where its header keeps it) and one past it, or
// declaring millions of rows in a few bytes, is refused with its size named
// and nothing decoded.
TEST(PictureFormats, EveryBitmapHeaderIsMeasuredWhicheverWayUpItIsStored)
{
    const TPictureLimits place{256, 256};
    for (const int headerSize : {12, 40, 64, 108, 124}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << "header of " << headerSize << (topDown ? ", top-down" : ", bottom-up"));
            const int sign = topDown ? -1 : 1;
            for (const int h : {6, 256}) {
                const QByteArray bytes = Bitmap_File(headerSize, 7, sign * h);
                ExpectBands(ReadByQt(bytes, "BMP"), 7, h);
                TBitmap bitmap;
                bitmap.SetDecodeLimits(place);
                bitmap.LoadFromData(bytes);
                EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
                ExpectBands(bitmap.Image(), 7, h);
            }
            struct Refused
            {
                QByteArray bytes;
                const char *size;
            };
            const Refused refused[] = {
                {Bitmap_File(headerSize, 7, sign * 257), "7 x 257"},
                {Bitmap_File(headerSize, 2, sign * 30000, false), "2 x 30000"},
            };
            for (const Refused &r : refused) {
                const TDecodeCount count;
                TBitmap bitmap;
                bitmap.SetDecodeLimits(place);
                try {
                    bitmap.LoadFromData(r.bytes);
                    ADD_FAILURE() << "loaded " << r.size;
                } catch (const EInvalidGraphic &e) {
                    EXPECT_TRUE(e.Message().contains(QLatin1String(r.size))) << qPrintable(e.Message());
                }
                EXPECT_TRUE(bitmap.Empty());
                EXPECT_EQ(count.Pixels(), 0u);
            }
        }
    }
    // Heights of 32 bits only: millions of rows declared top-down, and the
    // most negative height, which has no magnitude.
    for (const qint64 h : {-16384002LL, qint64(INT32_MIN)}) {
        SCOPED_TRACE(h);
        const TDecodeCount count;
        EXPECT_THROW(Decode_Picture(Bitmap_File(40, 2, int(h), false), "BMP", QStringLiteral("Bitmap"),
                                    ScreenPictureLimits),
                     EInvalidGraphic);
        EXPECT_EQ(count.Pixels(), 0u);
    }
}

namespace {

// An icon of one 4 x 4 picture of the given bits per pixel: red, but for the
// top-left 2 x 2 corner, white, which its AND mask hides (as icon editors
// leave the colour under a transparent pixel). A 32-bit picture carries the
// same corner in its alpha (and a half-transparent pixel), while its mask
// hides another pixel, which stays: its alpha is what counts. cutMask: the
// file ends inside the mask.
QByteArray Icon_File(int bpp, bool cutMask = false)
{
    constexpr int side = 4;
    const auto hidden = [](int x, int y) { return x < 2 && y < 2; };
    const int colours = bpp <= 8 ? 1 << bpp : 0;
    QByteArray palette;
    for (int i = 0; i < colours; ++i)
        palette.append(i == 0 ? QByteArray("\xFF\xFF\xFF\x00", 4) : QByteArray("\x00\x00\xFF\x00", 4));
    QByteArray colourRows, maskRows;
    for (int row = 0; row < side; ++row) {
        const int y = side - 1 - row; // stored bottom-up
        QByteArray line;
        unsigned bits = 0;
        for (int x = 0; x < side; ++x) {
            const bool white = hidden(x, y);
            if (bpp == 24)
                line.append(white ? QByteArray("\xFF\xFF\xFF", 3) : QByteArray("\x00\x00\xFF", 3));
            else if (bpp == 32)
                line.append(white ? QByteArray("\xFF\xFF\xFF\x00", 4)
                                  : QByteArray("\x00\x00\xFF", 3) + char(x == 3 && y == 3 ? 0x80 : 0xFF));
            else
                bits = bits << bpp | (white ? 0u : 1u);
        }
        if (bpp <= 8) {
            bits <<= 32 - side * bpp;
            for (int i = 0; i < (side * bpp + 7) / 8; ++i)
                line.append(char(bits >> (24 - 8 * i)));
        }
        line.append(QByteArray((4 - line.size() % 4) % 4, '\0'));
        colourRows += line;
        unsigned char mask = 0;
        for (int x = 0; x < side; ++x)
            if (bpp == 32 ? (x == 3 && y == 0) : hidden(x, y))
                mask |= 0x80 >> x;
        maskRows += QByteArray(1, char(mask)) + QByteArray(3, '\0');
    }
    if (cutMask)
        maskRows.chop(6);
    QByteArray image;
    Put32(image, 40);
    Put32(image, side);
    Put32(image, 2 * side);
    Put16(image, 1);
    Put16(image, bpp);
    Put32(image, 0);
    Put32(image, colourRows.size() + 16);
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, bpp <= 8 ? colours : 0);
    Put32(image, 0);
    image += palette + colourRows + maskRows;
    QByteArray out("\0\0\1\0\1\0", 6);
    out.append(char(side)).append(char(side)).append(char(colours & 0xFF)).append('\0');
    Put16(out, 1);
    Put16(out, bpp);
    Put32(out, image.size());
    Put32(out, 22);
    return out + image;
}

} // namespace

// An icon without alpha shows only what its mask lets through: drawn on a
// blue ground its hidden corner is blue, not a white square. 24 bits as 8 (and
// Qt's reading of the palette pictures); 32 bits by their alpha, whatever
// their mask says. A mask cut short hides nothing and reads nothing past the
// file.
TEST(PictureFormats, AnIconWithoutAlphaShowsOnlyWhatItsMaskLetsThrough)
{
    const QImage eightBits = ReadByQt(Icon_File(8), "ICO");
    ASSERT_EQ(eightBits.size(), QSize(4, 4));
    ASSERT_EQ(qAlpha(eightBits.pixel(0, 0)), 0) << "Qt honours a palette picture's mask";
    struct Case
    {
        int bpp;
        bool cutMask;
    };
    const Case cases[] = {{1, false}, {4, false}, {8, false}, {24, false}, {32, false}, {24, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits" << (c.cutMask ? ", its mask cut short" : ""));
        const QByteArray bytes = Icon_File(c.bpp, c.cutMask);
        TIcon icon;
        icon.LoadFromData(bytes);
        const QImage image = icon.ToImage();
        ASSERT_EQ(image.size(), QSize(4, 4));
        TBitmap ground(4, 4);
        ground.Canvas()->Brush()->SetColor(clBlue);
        ground.Canvas()->FillRect(Rect(0, 0, 4, 4));
        ground.Canvas()->Draw(0, 0, icon);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                SCOPED_TRACE(testing::Message() << x << ", " << y);
                const bool hidden = x < 2 && y < 2 && !c.cutMask;
                const int alpha = hidden ? 0 : c.bpp == 32 && x == 3 && y == 3 ? 0x80 : 0xFF;
                EXPECT_EQ(qAlpha(image.pixel(x, y)), alpha);
                if (c.bpp != 32) {
                    EXPECT_EQ(qAlpha(image.pixel(x, y)), c.cutMask ? 0xFF : qAlpha(eightBits.pixel(x, y)));
                }
                if (hidden) {
                    EXPECT_EQ(ground.Canvas()->Pixels(x, y), clBlue);
                } else if (alpha == 0xFF) {
                    EXPECT_EQ(ground.Canvas()->Pixels(x, y), c.cutMask && x < 2 && y < 2 ? clWhite : clRed);
                }
            }
    }
    // As a flag or any picture read from a file, by the same decoder.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Deutsch.bmp"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Icon_File(24));
    file.close();
    TPicture picture;
    picture.LoadFromFile(path, TPictureLimits{48, 48});
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(qAlpha(picture.Graphic()->ToImage().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.Graphic()->ToImage().pixel(3, 3)), 0xFF);
}

// A bitmap cut short is refused, whichever header it has and whichever way up
// it is stored, by the decoder and by a picture read from a file (naming the
// file): Qt's reader would hand it out with its missing rows never written,
// showing whatever the memory held. A file that lacks only its last row's
// padding (which holds no pixel) still shows whole.
TEST(PictureFormats, ABitmapCutShortIsRefusedNotShownWithRowsItLacks)
{
    QTemporaryDir dir;
    for (const int headerSize : {12, 40, 124}) {
        for (const int h : {6, -6}) {
            SCOPED_TRACE(testing::Message() << "header of " << headerSize << ", height " << h);
            const QByteArray whole = Bitmap_File(headerSize, 7, h); // rows of 21 bytes padded to 24
            const qsizetype pixels = 24 * 6;
            struct Cut
            {
                const char *what;
                qsizetype keep;
            };
            const Cut cuts[] = {
                {"half of its rows", whole.size() - pixels / 2},
                {"one byte of its last row's pixels", whole.size() - 4},
                {"all its rows", whole.size() - pixels},
            };
            for (const Cut &c : cuts) {
                SCOPED_TRACE(c.what);
                const QByteArray bytes = whole.left(c.keep);
                EXPECT_THROW(Decode_Picture(bytes, "BMP", QStringLiteral("Bitmap"), ScreenPictureLimits),
                             EInvalidGraphic);
                const QString path = dir.filePath(QStringLiteral("cut.bmp"));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(bytes);
                file.close();
                TPicture picture;
                try {
                    picture.LoadFromFile(path);
                    ADD_FAILURE() << "a bitmap cut short was shown";
                } catch (const EFileError &e) {
                    EXPECT_TRUE(e.Message().contains(path)) << qPrintable(e.Message());
                }
                EXPECT_TRUE(picture.Empty());
            }
            for (const int lacking : {1, 3}) {
                SCOPED_TRACE(testing::Message() << "the last row lacks " << lacking << " bytes of padding");
                TBitmap bitmap;
                bitmap.LoadFromData(whole.left(whole.size() - lacking));
                ExpectBands(bitmap.Image(), 7, 6);
            }
        }
    }
    // Headers alone declaring rows of gigabytes, and billions of them: what
    // they lack passes any 64-bit count (the first is what fuzzing met). Cut
    // short, with no overflow on the way.
    const struct
    {
        qint32 width, height;
        int bpp;
    } huge[] = {{1953392243, 1650553901, 24}, {INT32_MAX, INT32_MAX, 32}, {INT32_MAX, -INT32_MAX, 32}};
    for (const auto &h : huge) {
        SCOPED_TRACE(testing::Message() << h.width << " x " << h.height << " of " << h.bpp << " bits");
        QByteArray bytes = Bitmap_File(40, 7, 6, false);
        for (int i = 0; i < 4; ++i) {
            bytes[18 + i] = char((quint32(h.width) >> (8 * i)) & 0xFF);
            bytes[22 + i] = char((quint32(h.height) >> (8 * i)) & 0xFF);
        }
        bytes[28] = char(h.bpp);
        EXPECT_THROW(Decode_Picture(bytes, "BMP", QStringLiteral("Bitmap"), ScreenPictureLimits), EInvalidGraphic);
    }
}

// PngSuite's 16-bit pictures that name one colour transparent (white, in
// colour and in grey): exactly the pixels of that colour, 453 of 1024 (as a
// decoder of our own in another language counts them from the raw samples),
// show the page. Qt's reader cleared pixels of other colours in the colour
// one (such as 11, 4) and left most of the white ones opaque (such as 0, 0).
TEST(PictureFormats, A16BitPngsTransparentColourHidesThatColourOnly)
{
    for (const char *name : {"pngsuite-ftbgn2c16.png", "pngsuite-ftbwn0g16.png"}) {
        SCOPED_TRACE(name);
        TPicture picture;
        picture.LoadFromFile(Fixture(name));
        ASSERT_NE(picture.Graphic(), nullptr);
        const QImage image = picture.Graphic()->ToImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                transparent += qAlpha(image.pixel(x, y)) == 0;
        EXPECT_EQ(transparent, 453);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(11, 4)), 0xFF);
        EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0xFF);
    }
}

namespace {

QByteArray FixtureBytes(const char *name)
{
    QFile f(Fixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

// libpng's own crashers: 57 bytes whose text chunk declares a gigabyte. Qt's
// PNG reader allocated what the length said (and took seconds) before it
// refused them. A chunk that runs past the bytes there are is refused before
// any decoder is given the file, naming the chunk and the file; so are the
// other chunks libpng holds whole (compressed text, a suggested palette, a
// pixel calibration, a physical scale) and an icon's picture stored as such
// a PNG. A PNG whose chunks fit, text and all, still shows.
TEST(PictureFormats, APngChunkRunningPastTheFileIsRefusedBeforeAnyDecoder)
{
    for (const char *name : {"libpng-huge_tEXt_chunk.png", "libpng-huge_iTXt_chunk.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(FixtureBytes(name).size(), 57);
        const std::uint64_t readers = PictureReadersOpened();
        TPicture picture;
        try {
            picture.LoadFromFile(Fixture(name));
            ADD_FAILURE() << "the picture was shown";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().contains(Fixture(name))) << qPrintable(e.Message());
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("PNG image is not valid (the ")))
                << qPrintable(e.Message());
            EXPECT_TRUE(e.Message().contains(
                QStringLiteral("declares 1073741823 bytes of data; 20 bytes follow its length")))
                << qPrintable(e.Message());
        }
        EXPECT_TRUE(picture.Empty());
        EXPECT_EQ(PictureReadersOpened(), readers);
    }

    const QByteArray crasher = FixtureBytes("libpng-huge_tEXt_chunk.png");
    ASSERT_EQ(crasher.mid(37, 4), "tEXt");
    for (const char *type : {"tEXt", "iTXt", "zTXt", "sPLT", "pCAL", "sCAL", "iCCP", "IDAT"}) {
        SCOPED_TRACE(type);
        QByteArray png = crasher;
        png.replace(37, 4, type);
        const std::uint64_t readers = PictureReadersOpened();
        for (const auto &[bytes, format] : {std::pair{png, "PNG"}, std::pair{Icon_Holding_Png(png), "ICO"}}) {
            try {
                Decode_Picture(bytes, format, QString::fromLatin1(format), ScreenPictureLimits);
                ADD_FAILURE() << format << " was shown";
            } catch (const EInvalidGraphic &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("the %1 chunk").arg(QLatin1String(type))))
                    << qPrintable(e.Message());
            }
        }
        EXPECT_EQ(PictureReadersOpened(), readers);
    }

    // What fits reads: a grey picture of the same suite, and one with text.
    QImage texted(5, 3, QImage::Format_RGB32);
    texted.fill(Qt::red);
    texted.setText(QStringLiteral("Title"), QStringLiteral("short"));
    texted.setText(QStringLiteral("Comment"), QString(5000, QLatin1Char('x')));
    QByteArray withText;
    {
        QBuffer buffer(&withText);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(texted.save(&buffer, "PNG"));
    }
    ASSERT_TRUE(withText.contains("tEXt") && withText.contains("zTXt"));
    const std::uint64_t readers = PictureReadersOpened();
    EXPECT_EQ(Decode_Picture(withText, "PNG", QStringLiteral("PNG"), ScreenPictureLimits).size(), QSize(5, 3));
    EXPECT_EQ(Decode_Picture(Icon_Holding_Png(withText), "ICO", QStringLiteral("Icon"), ScreenPictureLimits).size(),
              QSize(5, 3));
    TPicture grey;
    grey.LoadFromFile(Fixture("libpng-gray-1-1.8-tRNS.png"));
    EXPECT_FALSE(grey.Empty());
    EXPECT_EQ(PictureReadersOpened(), readers + 3);
}

namespace {

// A picture of w x h whose every pixel differs from its neighbours.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x * 7 + y * 13) & 0xFF));
    return image;
}

QImage Plain(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray EncodedPng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

// An icon of 4 x 4 pictures whose directory entries name the given spans
// (start, length) of `body`, which follows the directory.
QByteArray IconNaming(const QByteArray &body, const std::vector<std::pair<qint64, qint64>> &entries)
{
    QByteArray out("\0\0\1\0", 4);
    Put16(out, int(entries.size()));
    const qint64 directory = 6 + 16 * qint64(entries.size());
    for (const auto &[start, length] : entries) {
        out.append("\4\4\0\0\1\0\x20\0", 8);
        Put32(out, length);
        Put32(out, directory + start);
    }
    return out + body;
}

// The first `count` pictures of an icon, as the reader the program opens
// gives them, in 32-bit pixels (fewer when it gives fewer).
std::vector<QImage> Frames(const QByteArray &bytes, size_t count)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QString fault;
    const std::unique_ptr<QImageReader> reader = Open_Picture_Reader(buffer, "ICO", fault);
    EXPECT_NE(reader, nullptr) << qPrintable(fault);
    std::vector<QImage> frames;
    for (int i = 0; reader && size_t(i) < count && reader->jumpToImage(i); ++i) {
        const QImage frame = reader->read();
        if (frame.isNull())
            break;
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

// The bytes the reader the program opens hands to Qt's decoder.
QByteArray HandedBytes(const QByteArray &bytes, const char *format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QString fault;
    const std::unique_ptr<QImageReader> reader = Open_Picture_Reader(buffer, format, fault);
    const auto *device = reader ? qobject_cast<QBuffer *>(reader->device()) : nullptr;
    EXPECT_NE(device, nullptr) << qPrintable(fault);
    return device ? device->data() : QByteArray();
}

} // namespace

// A PNG's compressed text (zTXt, iTXt) and colour profile (iCCP) chunks:
// libpng inflates each to megabytes while the picture's size is asked (a
// thousand zTXt chunks of 7 MiB each, 7 MB of file, took 48 s before a
// pixel). They give no pixel, and no byte of them reaches a decoder, which
// is handed the picture's other bytes as they were: the picture shows, as a
// file, as an icon's only picture and as the first of two (the second then
// stands elsewhere in the bytes read, and its entry says so), and a second
// icon picture holding them too.
TEST(PictureFormats, CompressedTextAndProfilesReachNoDecoderAndThePictureShows)
{
    QTemporaryDir dir;
    const QImage blue = Plain(4, 4, qRgb(10, 120, 230));
    const QImage red = Plain(4, 4, qRgb(230, 20, 10));
    const QByteArray plainBlue = EncodedPng(blue);
    const QByteArray plainRed = EncodedPng(red);
    const qint64 b = plainBlue.size(), r = plainRed.size();
    for (const char *type : {"zTXt", "iTXt", "iCCP"}) {
        SCOPED_TRACE(type);
        // 16 chunks each inflating to a MiB, in 16 KB.
        const QByteArray png = Png_Inflating_Chunks(type, 16, qsizetype(1) << 20);
        ASSERT_LT(png.size(), 24 * 1024);
        ASSERT_EQ(png.count(type), 16);
        ASSERT_EQ(Png_Inflating_Chunks(type, 0, 0), plainBlue);
        const qint64 p = png.size();
        const QByteArray redWithChunks = Png_With_Chunks(red, Png_Compressed_Chunk(type, Zlib_Zeros(1 << 20)));
        const std::uint64_t handed = PictureMetadataBytesHanded();
        EXPECT_EQ(HandedBytes(png, "PNG"), plainBlue);
        EXPECT_EQ(Decode_Picture(png, "PNG", QStringLiteral("PNG"), ScreenPictureLimits).convertToFormat(
                      QImage::Format_RGB32),
                  blue);
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(type)));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(png);
        }
        TPicture picture;
        picture.LoadFromFile(path);
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32), blue);
        const struct
        {
            const char *name;
            QByteArray icon;
            QByteArray handed; // what Qt's icon reader is given
            std::vector<QImage> pictures;
        } icons[] = {
            {"an icon's only picture", IconNaming(png, {{0, p}}), IconNaming(plainBlue, {{0, b}}), {blue}},
            {"the first of two", IconNaming(png + plainRed, {{0, p}, {p, r}}),
             IconNaming(plainBlue + plainRed, {{0, b}, {b, r}}), {blue, red}},
            {"both of two", IconNaming(png + redWithChunks, {{0, p}, {p, redWithChunks.size()}}),
             IconNaming(plainBlue + plainRed, {{0, b}, {b, r}}), {blue, red}},
            {"the second of two, named first", IconNaming(plainRed + png, {{r, p}, {0, r}}),
             IconNaming(plainRed + plainBlue, {{r, b}, {0, r}}), {blue, red}},
        };
        for (const auto &icon : icons) {
            SCOPED_TRACE(icon.name);
            EXPECT_EQ(HandedBytes(icon.icon, "ICO").toHex(), icon.handed.toHex());
            const std::vector<QImage> frames = Frames(icon.icon, icon.pictures.size());
            ASSERT_EQ(frames.size(), icon.pictures.size());
            for (size_t i = 0; i < frames.size(); ++i)
                EXPECT_EQ(frames[i], icon.pictures[i]) << "picture " << i;
        }
        EXPECT_EQ(PictureMetadataBytesHanded(), handed) << "bytes of " << type << " chunks reached a decoder";
    }
}

// A PNG as other programs write it, with a few text chunks (short ones
// plain, a long one compressed) and a colour profile, shows the pixels
// Qt's own reader gives of the whole file (which reads the text and the
// profile: they are there).
TEST(PictureFormats, APngWithTextAndAProfileShowsThePixelsItAlwaysHad)
{
    QImage image = Gradient(64, 32);
    image.setText(QStringLiteral("Title"), QStringLiteral("meter"));
    image.setText(QStringLiteral("Comment"), QString(500, QLatin1Char('m')));
    const QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    ASSERT_FALSE(profile.isEmpty());
    const QByteArray png = Png_With_Chunks(image, Png_Chunk("iCCP", QByteArray("Adobe\0\0", 7) + qCompress(profile).mid(4)));
    ASSERT_TRUE(png.contains("tEXt") && png.contains("zTXt") && png.contains("iCCP"));
    const QImage byQt = ReadByQt(png, "PNG");
    ASSERT_EQ(byQt.text(QStringLiteral("Comment")).size(), 500);
    ASSERT_EQ(byQt.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    for (const auto &[bytes, format] : {std::pair{png, "PNG"}, std::pair{Icon_Holding_Png(png, 64), "ICO"}}) {
        SCOPED_TRACE(format);
        const QImage shown = Decode_Picture(bytes, format, QString::fromLatin1(format), ScreenPictureLimits);
        ASSERT_EQ(shown.size(), QSize(64, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(shown.pixel(x, y), byQt.pixel(x, y)) << x << ", " << y;
    }
}

// A chunk the file cuts short is refused naming the bytes that really
// follow its length field: a picture cut in a chunk's type, its data or its
// checksum, the end chunk too (a cut in its type read "declares 0 bytes, 0
// follow"). A cut in a length field declares nothing and is left to the
// decoder.
TEST(PictureFormats, AChunkCutShortIsRefusedNamingTheBytesThatFollowIt)
{
    const QByteArray png = EncodedPng(Gradient(8, 8));
    const qsizetype data = png.indexOf("IDAT") - 4, end = png.indexOf("IEND") - 4;
    const qint64 length = qFromBigEndian<quint32>(png.constData() + data);
    ASSERT_GT(length, 16);
    const struct
    {
        qsizetype cut; // the bytes kept
        const char *chunk; // as the message names it
        qsizetype at;
        qint64 declared, follow;
    } cases[] = {
        {data + 4, "the chunk", data, length, 0},
        {data + 6, "the chunk", data, length, 2},
        {data + 8, "the IDAT chunk", data, length, 4},
        {data + 8 + 5, "the IDAT chunk", data, length, 9},
        {data + 8 + qsizetype(length), "the IDAT chunk", data, length, length + 4},
        {data + 11 + qsizetype(length), "the IDAT chunk", data, length, length + 7},
        {end + 6, "the chunk", end, 0, 2},
        {end + 11, "the IEND chunk", end, 0, 7},
    };
    for (const auto &c : cases) {
        const QString expected = QStringLiteral("%1 at byte %2 declares %3 bytes of data; %4 bytes follow its length, "
                                                "where its type, data and checksum take %5")
                                     .arg(QLatin1String(c.chunk))
                                     .arg(c.at)
                                     .arg(c.declared)
                                     .arg(c.follow)
                                     .arg(c.declared + 8);
        SCOPED_TRACE(qPrintable(expected));
        const std::uint64_t readers = PictureReadersOpened();
        try {
            Decode_Picture(png.left(c.cut), "PNG", QStringLiteral("PNG"), ScreenPictureLimits);
            ADD_FAILURE() << "shown";
        } catch (const EInvalidGraphic &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("PNG image is not valid (%1)").arg(expected));
        }
        EXPECT_EQ(PictureReadersOpened(), readers);
    }
    // One declaring more than a chunk may hold.
    QByteArray huge = png;
    qToBigEndian(quint32(0x80000000u), huge.data() + data);
    EXPECT_EQ(Picture_Structure_Fault(huge, "PNG"),
              QStringLiteral("the IDAT chunk at byte %1 declares 2147483648 bytes of data, more than a chunk may hold")
                  .arg(data));
    // Cut in the length fields: nothing declared, nothing refused here.
    for (const qsizetype cut : {data + 2, end + 3})
        EXPECT_TRUE(Picture_Structure_Fault(png.left(cut), "PNG").isEmpty()) << cut;
}

// The walk over a PNG and an icon's pictures: it stops at the end chunk
// (bytes after it, such as a tool's trailer, are no chunk and the picture
// shows), walks each of an icon's pictures once (two entries naming the
// same picture, as for two sizes, show it twice), and refuses pictures
// that overlap otherwise, which would have it walk the file again for
// each entry.
TEST(PictureFormats, TheWalkStopsAtTheEndChunkAndWalksEachIconPictureOnce)
{
    const QImage gradient = Gradient(4, 4);
    const QByteArray png = EncodedPng(gradient);
    const QByteArray trailed = png + QByteArray(16, '\xFF');
    EXPECT_EQ(Decode_Picture(trailed, "PNG", QStringLiteral("PNG"), ScreenPictureLimits).convertToFormat(QImage::Format_RGB32),
              gradient);
    const std::vector<QImage> trailedInIcon = Frames(IconNaming(trailed, {{0, trailed.size()}}), 1);
    ASSERT_EQ(trailedInIcon.size(), 1u);
    EXPECT_EQ(trailedInIcon[0], gradient);

    const std::vector<QImage> twice = Frames(IconNaming(png, {{0, png.size()}, {0, png.size()}}), 2);
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], gradient);
    EXPECT_EQ(twice[1], gradient);

    // A PNG inside another's private chunk, each named by an entry; two
    // entries starting at one picture, one of them taking bytes past it; and
    // a picture that starts inside the directory (its first 16 bytes are the
    // second entry, which names no picture).
    const QByteArray outer = Png_With_Chunks(Plain(4, 4, qRgb(1, 2, 3)), Png_Chunk("prVt", png));
    const qint64 inner = outer.indexOf(png);
    QByteArray inDirectory = IconNaming(png.mid(16), {{0, png.size()}});
    inDirectory.replace(4, 2, QByteArray("\2\0", 2));
    inDirectory.insert(22, png.left(16));
    const struct
    {
        const char *name;
        QByteArray icon;
    } overlapping[] = {
        {"nested", IconNaming(outer, {{0, outer.size()}, {inner, png.size()}})},
        {"nested, named first", IconNaming(outer, {{inner, png.size()}, {0, outer.size()}})},
        {"one start, two lengths", IconNaming(trailed, {{0, png.size()}, {0, trailed.size()}})},
        {"starting inside the directory", inDirectory},
    };
    for (const auto &o : overlapping) {
        SCOPED_TRACE(o.name);
        const std::uint64_t readers = PictureReadersOpened();
        try {
            Decode_Picture(o.icon, "ICO", QStringLiteral("Icon"), ScreenPictureLimits);
            ADD_FAILURE() << "shown";
        } catch (const EInvalidGraphic &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("its pictures overlap"))) << qPrintable(e.Message());
        }
        EXPECT_EQ(PictureReadersOpened(), readers);
    }
}
