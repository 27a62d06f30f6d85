// What a picture's bytes make the library under the decoder do, walked
// before the decoder sees them: a JPEG's application and comment segments,
// a GIF frame's LZW codes, a PNG's image data. Each bound is pinned by what
// the walk counted (segments, codes, bytes inflated), beside honest files of
// the kind, which read exactly as Qt reads them.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/gif_codes.h"
#include "platform/gfx/jpeg_frame.h"
#include "platform/gfx/picture_decode.h"
#include "platform/gfx/png_image_data.h"
#include "platform/rtl/exceptions.h"
#include "support/hostile_pictures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Apart from the other picture tests' helpers of the same names (one unity batch).
namespace picture_walks_test {

namespace {

QString Fixture(const char *name)
{
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/pictures/") + QLatin1String(name);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return f.readAll();
}

QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x * 7 + y * 13) & 0xFF));
    return image;
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return data;
}

// The picture as Qt's own reader gives the bytes, nothing walked before.
QImage ReadByQt(const QByteArray &bytes, const char *format)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The bytes the reader the program opens hands to Qt's decoder; empty when
// it opens none.
QByteArray HandedBytes(const QByteArray &bytes, const char *format, QString *fault = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QString why;
    const std::unique_ptr<QImageReader> reader = Open_Picture_Reader(buffer, format, why);
    if (fault)
        *fault = why;
    const auto *device = reader ? qobject_cast<QBuffer *>(reader->device()) : nullptr;
    return device ? device->data() : QByteArray();
}

QImage Decoded(const QByteArray &bytes, const char *format)
{
    return Decode_Picture(bytes, format, QString::fromLatin1(format), ScreenPictureLimits);
}

// The message a refused picture raises; empty when it was shown.
QString Refusal(const QByteArray &bytes, const char *format)
{
    try {
        Decoded(bytes, format);
    } catch (const EInvalidGraphic &e) {
        return e.Message();
    }
    return {};
}

} // namespace

// ---- JPEG: application and comment segments -------------------------------------------

// libjpeg keeps the APP1, APP2 and comment segments Qt asks for in a list it
// walks to its end for each new one: 100,000 empty ones took half a minute,
// wherever they stood. Every APPn and comment counts, kept or not, before
// the frame, between frame and scan, and after the scan's data (the walk
// goes through the coded data by its markers): 1,024 in all read as the
// plain picture does; one more, and no decoder is opened. The walk stops one
// past the bound.
TEST(PictureWalks, AJpegOfMoreThan1024ApplicationAndCommentSegmentsReachesNoDecoder)
{
    const QByteArray plain = Encoded(Gradient(16, 16), "JPEG");
    const int own = Jpeg_Metadata_Segments(plain);
    ASSERT_EQ(own, 1) << "Qt writes one APP0";
    const QImage expected = ReadByQt(plain, "JPEG");
    ASSERT_FALSE(expected.isNull());
    const struct
    {
        const char *name;
        int marker;
        QByteArray body;
    } kinds[] = {
        {"APP1, empty (kept)", 0xE1, {}},
        {"APP1, an Exif header (kept)", 0xE1, QByteArray("Exif\0\0", 6)},
        {"APP2, empty (kept)", 0xE2, {}},
        {"comment (kept)", 0xFE, "x"},
        {"APP0", 0xE0, {}},
        {"APP5 (not kept)", 0xE5, {}},
        {"APP15 (not kept)", 0xEF, QByteArray(40, 'q')},
    };
    const struct
    {
        const char *name;
        TJpegPlace place;
    } places[] = {{"before the frame", TJpegPlace::BeforeFrame},
                  {"between frame and scan", TJpegPlace::BeforeScan},
                  {"after the scan's data", TJpegPlace::AfterScan}};
    for (const auto &kind : kinds)
        for (const auto &place : places) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << place.name);
            const QByteArray at = Jpeg_With_Segments(plain, place.place, MaxJpegMetadataSegments - own, kind.marker,
                                                     kind.body);
            std::uint64_t walked = JpegMetadataSegmentsWalked();
            EXPECT_EQ(HandedBytes(at, "JPEG"), at) << "handed unchanged";
            EXPECT_EQ(JpegMetadataSegmentsWalked() - walked, std::uint64_t(MaxJpegMetadataSegments));
            EXPECT_EQ(Decoded(at, "JPEG"), expected);

            const QByteArray past = Jpeg_With_Segments(plain, place.place, MaxJpegMetadataSegments - own + 1,
                                                       kind.marker, kind.body);
            const std::uint64_t readers = PictureReadersOpened();
            walked = JpegMetadataSegmentsWalked();
            EXPECT_EQ(Refusal(past, "JPEG"),
                      QStringLiteral("JPEG image is not valid (it holds more than 1024 application and comment "
                                     "segments)"));
            EXPECT_EQ(JpegMetadataSegmentsWalked() - walked, std::uint64_t(MaxJpegMetadataSegments + 1));
            EXPECT_EQ(PictureReadersOpened(), readers);
        }
    // Spread over the three places, the one past the bound in each.
    const QByteArray spread = Jpeg_With_Segments(
        Jpeg_With_Segments(Jpeg_With_Segments(plain, TJpegPlace::BeforeFrame, 400), TJpegPlace::BeforeScan, 400),
        TJpegPlace::AfterScan, MaxJpegMetadataSegments - own - 800, 0xFE, "c");
    EXPECT_EQ(Decoded(spread, "JPEG"), expected);
    for (const TJpegPlace place : {TJpegPlace::BeforeFrame, TJpegPlace::BeforeScan, TJpegPlace::AfterScan})
        EXPECT_FALSE(Picture_Structure_Fault(Jpeg_With_Segments(spread, place, 1, 0xE2), "JPEG").isEmpty())
            << int(place);
    // A hundred thousand, as the hostile file holds them: the walk stops
    // one past the bound.
    const std::uint64_t walked = JpegMetadataSegmentsWalked();
    EXPECT_FALSE(Picture_Structure_Fault(Jpeg_With_Segments(plain, TJpegPlace::BeforeScan, 100000), "JPEG").isEmpty());
    EXPECT_EQ(JpegMetadataSegmentsWalked() - walked, std::uint64_t(MaxJpegMetadataSegments + 1));
}

// A photo as cameras and editors write it: an Exif block (turning the
// picture), XMP, a colour profile and a comment. It is handed to the
// decoder as it is and shows what Qt's reader gives, profile and text
// included.
TEST(PictureWalks, APhotoWithExifXmpAndAProfileReadsAsQtReadsIt)
{
    QImage image = Gradient(40, 24);
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    image.setText(QStringLiteral("Description"), QStringLiteral("meter room"));
    QByteArray photo = Encoded(image, "JPEG");
    ASSERT_TRUE(photo.contains("ICC_PROFILE"));
    // Exif, little-endian, one entry: orientation 6 (turned a quarter).
    const QByteArray exif = QByteArray("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    const QByteArray xmp = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
                           + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
    photo = Jpeg_With_Segments(photo, TJpegPlace::BeforeFrame, 1, 0xE1, xmp);
    photo = Jpeg_With_Segments(photo, TJpegPlace::BeforeFrame, 1, 0xE1, exif);
    ASSERT_EQ(Jpeg_Metadata_Segments(photo), 5) << "APP0, Exif, XMP, the profile, the comment";
    EXPECT_EQ(HandedBytes(photo, "JPEG"), photo);
    const QImage byQt = ReadByQt(photo, "JPEG");
    ASSERT_FALSE(byQt.isNull());
    ASSERT_EQ(byQt.colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    const QImage shown = Decoded(photo, "JPEG");
    EXPECT_EQ(shown, byQt);
    EXPECT_EQ(shown.colorSpace(), byQt.colorSpace());
    EXPECT_EQ(shown.textKeys(), byQt.textKeys());
}

// ---- GIF: LZW codes -------------------------------------------------------------------

// Frames as encoders write them, of several sizes and colour counts, with
// a clear code each time the table fills and with the full table kept
// (deferred clear): every code is walked (the clear and end codes too, in
// the width the table has grown to), no frame is refused, and the bytes
// reach the decoder as they are; an animation of them shows every frame.
TEST(PictureWalks, EncodedGifFramesAreWalkedCodeByCodeAndReadAsBefore)
{
    const struct
    {
        int w, h, rootBits;
    } sizes[] = {{1, 1, 2}, {7, 5, 2}, {64, 64, 2}, {200, 150, 4}, {300, 300, 8}, {1000, 40, 3}};
    std::vector<TGifFrame> frames;
    qint64 allCodes = 0;
    for (const auto &size : sizes)
        for (const bool clears : {true, false}) {
            SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", root " << size.rootBits
                                            << (clears ? ", clears" : ", deferred clear"));
            const QByteArray pixels = Gif_Pattern(size.w, size.h, size.rootBits);
            const TGifCodes codes = Gif_Encoded(pixels, size.rootBits, clears);
            ASSERT_EQ(codes.Pixels(), qint64(size.w) * size.h);
            const QByteArray gif = Gif_Of_Frames({{size.w, size.h, size.rootBits, codes.Bytes()}});
            const std::uint64_t walked = GifCodesWalked();
            EXPECT_EQ(HandedBytes(gif, "GIF"), gif);
            EXPECT_EQ(GifCodesWalked() - walked, std::uint64_t(codes.Codes()));
            const QImage shown = Decoded(gif, "GIF");
            ASSERT_EQ(shown, ReadByQt(gif, "GIF"));
            ASSERT_EQ(shown.size(), QSize(size.w, size.h));
            for (int i : {0, size.w * size.h / 2, size.w * size.h - 1})
                EXPECT_EQ(qGray(shown.pixel(i % size.w, i / size.w)),
                          int(std::uint8_t(pixels[i])) * 255 / ((1 << size.rootBits) - 1))
                    << i;
            frames.push_back({size.w, size.h, size.rootBits, codes.Bytes()});
            allCodes += codes.Codes();
        }
    const QByteArray animation = Gif_Of_Frames(frames);
    const std::uint64_t walked = GifCodesWalked();
    EXPECT_TRUE(Picture_Structure_Fault(animation, "GIF").isEmpty());
    EXPECT_EQ(GifCodesWalked() - walked, std::uint64_t(allCodes));
    TPictureDecoder decoder(animation, "GIF", QStringLiteral("GIF"), ScreenPictureLimits);
    int read = 0;
    while (!decoder.ReadNext().isNull())
        ++read;
    EXPECT_EQ(read, int(frames.size()));
}

namespace {

// Codes of a frame making exactly `pixels`: entries growing a byte at a time
// (each code naming the entry about to be made, `repeats` of them), then
// single bytes, a clear code every `clearEvery` codes when given (0: none,
// the table kept full), and the end code.
TGifCodes CodesMaking(qint64 pixels, int repeats, int clearEvery)
{
    TGifCodes codes(2);
    codes.Code(1);
    for (int i = 0; i < repeats && codes.Pixels() + codes.Length(1) + i + 1 <= pixels; ++i)
        codes.Repeat();
    for (qint64 n = 1; codes.Pixels() < pixels; ++n) {
        if (clearEvery > 0 && n % clearEvery == 0)
            codes.Clear();
        codes.Code(int(n % 4));
    }
    codes.End();
    return codes;
}

} // namespace

// A frame's codes may make twice its pixels and 4,096 more: at that they
// read, one pixel more and no decoder is opened, for frames of several
// sizes, made of long entries or of single bytes, with clear codes and with
// the table kept full. The decoder writes only the frame's pixels; what it
// is shown is what Qt shows.
TEST(PictureWalks, AGifFramesCodesMayMakeTwiceItsPixelsAnd4096More)
{
    const struct
    {
        int w, h;
    } sizes[] = {{1, 1}, {64, 64}, {100, 30}, {3, 700}};
    for (const auto &size : sizes)
        for (const int repeats : {0, 60})
            for (const int clearEvery : {0, 700}) {
                SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << ", " << repeats << " long entries, "
                                                << (clearEvery ? "clears" : "no clear"));
                const qint64 most = 2 * qint64(size.w) * size.h + GifCodesSlackPixels;
                const TGifCodes at = CodesMaking(most, repeats, clearEvery);
                ASSERT_EQ(at.Pixels(), most);
                const QByteArray gif = Gif_Of_Frames({{size.w, size.h, 2, at.Bytes()}});
                std::uint64_t walked = GifCodesWalked();
                EXPECT_TRUE(Picture_Structure_Fault(gif, "GIF").isEmpty());
                EXPECT_EQ(GifCodesWalked() - walked, std::uint64_t(at.Codes()));
                EXPECT_EQ(Decoded(gif, "GIF"), ReadByQt(gif, "GIF"));

                const TGifCodes past = CodesMaking(most + 1, repeats, clearEvery);
                ASSERT_EQ(past.Pixels(), most + 1);
                const QByteArray hostile = Gif_Of_Frames({{size.w, size.h, 2, past.Bytes()}});
                const std::uint64_t readers = PictureReadersOpened();
                const TDecodeCount decoded;
                EXPECT_EQ(Refusal(hostile, "GIF"),
                          QStringLiteral("GIF image is not valid (frame 1 of %1 x %2 pixels: its codes make more "
                                         "than %3)")
                              .arg(size.w)
                              .arg(size.h)
                              .arg(most));
                EXPECT_EQ(PictureReadersOpened(), readers);
                EXPECT_EQ(decoded.Frames(), 0u);
            }
}

// The hostile frame: a 64 x 64 frame whose codes name one long entry over
// and over (20 billion pixels in 7 MB). The walk stops as soon as the
// frame's bound is passed, whatever follows; the frame is found wherever it
// stands among honest ones, and codes past a frame's end code (which the
// decoder does not read) count for nothing.
TEST(PictureWalks, AFrameNamingALongEntryOverAndOverIsRefusedAfterFewCodes)
{
    TGifCodes hostile(2);
    hostile.Code(1);
    for (int i = 0; i < 1000; ++i)
        hostile.Repeat();
    const int longest = hostile.Next() - 1;
    ASSERT_GT(hostile.Length(longest), 900);
    for (int i = 0; i < 200000; ++i)
        hostile.Code(longest);
    hostile.End();
    ASSERT_GT(hostile.Pixels(), qint64(180) * 1000 * 1000);
    const TGifFrame bad{64, 64, 2, hostile.Bytes()};
    const TGifCodes honestCodes = Gif_Encoded(Gif_Pattern(64, 64, 2), 2, true);
    const TGifFrame good{64, 64, 2, honestCodes.Bytes()};
    const qint64 most = 2 * 64 * 64 + GifCodesSlackPixels;
    for (const auto &[frames, number] : {std::pair{std::vector<TGifFrame>{bad}, 1},
                                         std::pair{std::vector<TGifFrame>{good, good, bad, good}, 3}}) {
        SCOPED_TRACE(number);
        const std::uint64_t walked = GifCodesWalked();
        EXPECT_EQ(Picture_Structure_Fault(Gif_Of_Frames(frames), "GIF"),
                  QStringLiteral("frame %1 of 64 x 64 pixels: its codes make more than %2").arg(number).arg(most));
        // Each code makes at least one pixel; the long ones stop it sooner.
        EXPECT_LE(GifCodesWalked() - walked, std::uint64_t((number - 1) * honestCodes.Codes() + 1000 + most / 900 + 2));
    }
    // After the end code: the decoder reads nothing more of the frame.
    TGifCodes ended = Gif_Encoded(Gif_Pattern(64, 64, 2), 2, false);
    const QByteArray tail = hostile.Bytes();
    const QByteArray afterEnd = Gif_Of_Frames({{64, 64, 2, ended.Bytes() + tail}});
    const std::uint64_t walked = GifCodesWalked();
    EXPECT_TRUE(Picture_Structure_Fault(afterEnd, "GIF").isEmpty());
    EXPECT_EQ(GifCodesWalked() - walked, std::uint64_t(ended.Codes()));
    EXPECT_EQ(Decoded(afterEnd, "GIF"), ReadByQt(afterEnd, "GIF"));
}

// ---- PNG: image data past the rows ----------------------------------------------------

namespace {

// A PNG of the header's kind, its rows (filter byte 0, samples of a pattern)
// written by hand: every bit depth and colour type libpng reads, plain and
// interlaced (each of the seven passes its own rows), with a palette of
// every index the depth allows. `split`: the stream in IDAT chunks of that
// many bytes.
QByteArray PngOfKind(int w, int h, int depth, int colourType, bool interlaced, qsizetype split = 0)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(w), ihdr.data());
    qToBigEndian(quint32(h), ihdr.data() + 4);
    ihdr[8] = char(depth);
    ihdr[9] = char(colourType);
    ihdr[12] = char(interlaced ? 1 : 0);
    const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const qint64 bits = qint64(samples) * depth;
    static constexpr int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray rows;
    const auto addRows = [&](qint64 across, qint64 down, int pass) {
        if (across <= 0 || down <= 0)
            return;
        for (qint64 y = 0; y < down; ++y) {
            rows.append('\0');
            for (qint64 b = 0; b < (across * bits + 7) / 8; ++b)
                rows.append(char((b * 37 + y * 11 + pass * 5) & 0xFF));
        }
    };
    if (interlaced)
        for (int p = 0; p < 7; ++p)
            addRows((w - Passes[p][0] + Passes[p][2] - 1) / Passes[p][2], (h - Passes[p][1] + Passes[p][3] - 1) / Passes[p][3],
                    p);
    else
        addRows(w, h, 0);
    EXPECT_EQ(Png_Row_Bytes(ihdr), rows.size());
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png += Png_Chunk("IHDR", ihdr);
    if (colourType == 3) {
        QByteArray palette;
        for (int i = 0; i < (1 << depth); ++i)
            palette.append(char(i * 255 / ((1 << depth) - 1))).append(char(255 - i)).append(char(i * 7));
        png += Png_Chunk("PLTE", palette);
    }
    const QByteArray stream = Zlib_Then_Zeros(rows, 0);
    for (qsizetype at = 0; at < stream.size(); at += split > 0 ? split : stream.size())
        png += Png_Chunk("IDAT", stream.mid(at, split > 0 ? split : stream.size()));
    return png + Png_Chunk("IEND", {});
}

// The PNG's IDAT chunks, whole, as the file has them one after another.
QByteArray ImageDataChunks(const QByteArray &png)
{
    QByteArray chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            chunks += png.mid(at, 12 + length);
        at += 12 + length;
    }
    return chunks;
}

// The PNG with its image data split over IDAT chunks of `split` bytes.
QByteArray SplitImageData(const QByteArray &png, qsizetype split)
{
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    QByteArray chunks;
    for (qsizetype at = 0; at < stream.size(); at += split)
        chunks += Png_Chunk("IDAT", stream.mid(at, split));
    const qsizetype first = png.indexOf("IDAT") - 4;
    QByteArray out = Png_With_Stream(png, {});
    return out.replace(first, 12, chunks);
}

// An animated PNG: the picture (its IDAT), and a second frame in an fdAT
// chunk, each after its frame control chunk. Readers without animation
// show the first.
QByteArray ApngOf(const QByteArray &png)
{
    QByteArray actl(8, '\0');
    qToBigEndian(quint32(2), actl.data());
    const auto fctl = [&png](quint32 sequence) {
        QByteArray f(26, '\0');
        qToBigEndian(sequence, f.data());
        f.replace(4, 8, png.mid(16, 8)); // width, height
        qToBigEndian(quint16(1), f.data() + 20);
        qToBigEndian(quint16(10), f.data() + 22);
        return Png_Chunk("fcTL", f);
    };
    QByteArray fdat(4, '\0');
    qToBigEndian(quint32(2), fdat.data());
    fdat += Zlib_Then_Zeros(Png_Rows(png), 1 << 20);
    QByteArray out = png;
    const qsizetype idat = out.indexOf("IDAT") - 4;
    out.insert(idat, Png_Chunk("acTL", actl) + fctl(0));
    const qsizetype end = out.indexOf("IEND") - 4;
    return out.insert(end, fctl(1) + Png_Chunk("fdAT", fdat));
}

} // namespace

// Honest PNGs, of every kind: Qt's own (the program writes through it:
// colour, alpha, grey, palette, 16-bit), the 16-bit fixtures of another
// program's test suite, hand-made ones of every depth and colour type,
// plain and interlaced, an animated one, and image data split over many
// chunks. Their stream is inflated exactly as far as its rows (it ends
// there), and their image data is handed as it is (a text chunk libpng
// inflates is not, as before). With 64 KiB of zeros after their
// rows they are still handed as they are (inflated that far); one byte
// more, and the decoder is handed the rows alone in a new stream (inflated
// once more as far as the rows) and shows exactly the honest picture.
TEST(PictureWalks, APngsImageDataIsInflatedNoFurtherThanItsRowsAnd64KiB)
{
    struct TCase
    {
        QString name;
        QByteArray png;
    };
    std::vector<TCase> cases;
    QImage argb = Gradient(33, 17).convertToFormat(QImage::Format_ARGB32);
    argb.setPixel(3, 3, qRgba(10, 20, 30, 40));
    for (const auto &[name, image] :
         {std::pair{"Qt, colour", Gradient(64, 64)}, std::pair{"Qt, alpha", argb},
          std::pair{"Qt, grey", Gradient(31, 9).convertToFormat(QImage::Format_Grayscale8)},
          std::pair{"Qt, palette", Gradient(20, 20).convertToFormat(QImage::Format_Indexed8)},
          std::pair{"Qt, 16-bit", Gradient(19, 23).convertToFormat(QImage::Format_RGBA64)},
          std::pair{"Qt, 16-bit grey", Gradient(8, 5).convertToFormat(QImage::Format_Grayscale16)}})
        cases.push_back({QString::fromLatin1(name), Encoded(image, "PNG")});
    for (const char *fixture : {"pngsuite-ftbgn2c16.png", "pngsuite-ftbwn0g16.png", "libpng-gray-1-1.8-tRNS.png"})
        cases.push_back({QString::fromLatin1(fixture), FileBytes(Fixture(fixture))});
    const struct
    {
        int colourType;
        std::vector<int> depths;
    } kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto &kind : kinds)
        for (const int depth : kind.depths)
            for (const bool interlaced : {false, true})
                for (const QSize size : {QSize(1, 1), QSize(13, 7), QSize(3, 17)})
                    cases.push_back({QStringLiteral("type %1, %2 bits, %3 x %4%5")
                                         .arg(kind.colourType)
                                         .arg(depth)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(interlaced ? QStringLiteral(", interlaced") : QString()),
                                     PngOfKind(size.width(), size.height(), depth, kind.colourType, interlaced)});
    cases.push_back({QStringLiteral("animated"), ApngOf(Encoded(Gradient(24, 12), "PNG"))});
    cases.push_back({QStringLiteral("in chunks of 7 bytes"), SplitImageData(Encoded(Gradient(40, 40), "PNG"), 7)});
    cases.push_back({QStringLiteral("interlaced, in chunks of 3 bytes"), PngOfKind(50, 21, 8, 6, true, 3)});
    for (const TCase &c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        const qint64 rows = Png_Rows(c.png).size();
        ASSERT_GT(rows, 0);
        const QImage byQt = ReadByQt(c.png, "PNG");
        ASSERT_FALSE(byQt.isNull());
        const QImage shown = Decoded(c.png, "PNG");
        std::uint64_t inflated = PngImageDataInflated();
        EXPECT_TRUE(HandedBytes(c.png, "PNG").contains(ImageDataChunks(c.png)));
        EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(rows));

        const QByteArray slack = Png_Running_On(c.png, PngImageDataSlack);
        inflated = PngImageDataInflated();
        EXPECT_TRUE(HandedBytes(slack, "PNG").contains(ImageDataChunks(slack)));
        EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(rows + PngImageDataSlack));

        const QByteArray runOn = Png_Running_On(c.png, PngImageDataSlack + 1);
        inflated = PngImageDataInflated();
        const QByteArray handed = HandedBytes(runOn, "PNG");
        EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(rows + PngImageDataSlack + 1 + rows));
        EXPECT_EQ(Png_Rows(handed), Png_Rows(c.png)) << "the rows alone";
        EXPECT_FALSE(handed.contains(ImageDataChunks(runOn)));
        EXPECT_EQ(Decoded(runOn, "PNG"), shown);
        if (c.name == QLatin1String("animated")) {
            EXPECT_TRUE(handed.contains(c.png.mid(c.png.indexOf("fdAT") - 4))) << "the second frame kept as it was";
        }
    }
}

// The hostile file: a 64 x 64 picture whose one stream holds gigabytes of
// zeros after its rows (here 64 MiB, the same shape), read as a file, as an
// icon's picture (the directory then names the new bytes) and of its
// twice-as-large form: each inflates its rows and 64 KiB, and its rows once
// more, and shows the picture. A picture larger than any decode needs none
// of its rows: its stream is inflated 64 KiB at most and the picture is
// refused for its size, as before.
TEST(PictureWalks, AStreamRunningGigabytesPastItsRowsIsCutWhereTheyEnd)
{
    const QByteArray plain = Encoded(Gradient(64, 64), "PNG");
    const qint64 rows = Png_Row_Bytes(plain.mid(16, 13));
    ASSERT_EQ(rows, 64 * (1 + 64 * 3));
    const QImage shown = Decoded(plain, "PNG");
    QTemporaryDir dir;
    for (const qint64 zeros : {qint64(64) << 20, qint64(128) << 20}) {
        SCOPED_TRACE(zeros);
        const QByteArray hostile = Png_Running_On(plain, zeros);
        ASSERT_LT(hostile.size(), zeros / 500);
        std::uint64_t inflated = PngImageDataInflated();
        EXPECT_EQ(Decoded(hostile, "PNG"), shown);
        EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(2 * rows + PngImageDataSlack + 1));

        inflated = PngImageDataInflated();
        const QByteArray icon = Icon_Holding_Png(hostile, 64);
        EXPECT_EQ(Decoded(icon, "ICO").convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(2 * rows + PngImageDataSlack + 1));
        const QByteArray handedIcon = HandedBytes(icon, "ICO");
        EXPECT_EQ(qFromLittleEndian<quint32>(handedIcon.constData() + 14), quint32(handedIcon.size() - 22))
            << "the entry names the new bytes";

        const QString path = dir.filePath(QStringLiteral("photo.jpg")); // named as another kind
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(hostile);
        }
        inflated = PngImageDataInflated();
        TPicture picture;
        picture.LoadFromFile(path);
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ToImage().convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(2 * rows + PngImageDataSlack + 1));
    }
    // 4097 x 4097, one pixel a bit: more pixels than any road decodes.
    const QByteArray huge = PngOfKind(4097, 4097, 1, 0, false);
    const std::uint64_t inflated = PngImageDataInflated();
    EXPECT_EQ(Refusal(huge, "PNG"), QStringLiteral("PNG image is too large (4097 x 4097 pixels)"));
    EXPECT_EQ(PngImageDataInflated() - inflated, std::uint64_t(PngImageDataSlack + 1));
}

} // namespace picture_walks_test
