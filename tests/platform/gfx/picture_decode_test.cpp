// Pictures decoded with a bound: the format the bytes are, the declared size
// (and what decoding holds) read before any pixel, and a limit from the place
// that shows the picture.
// Work is asserted as the frames and pixels the decoders report.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/jpeg_frame.h"
#include "platform/gfx/picture_decode.h"
#include "support/hostile_pictures.h"
#include "support/libjpeg_probe.h"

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
    // Through a file and the picture that picks the kind by the bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Deutsch.bmp"));
    Write(path, bmp);
    TPicture picture;
    EXPECT_THROW(picture.LoadFromFile(path), EFileError);
    EXPECT_EQ(count.Frames(), 0u);
    EXPECT_EQ(count.Pixels(), 0u);
}

// A file is read as what its bytes are, whatever its name says (a flag
// saved as PNG under a ".bmp" name shows), and decoded as that format only;
// the bound holds for every format, named rightly or not. Bytes of a format
// no graphic holds, or of none, are refused without a pixel decoded.
TEST(PictureDecode, AFileIsReadAsWhatItsBytesAreWhateverItsName)
{
    QTemporaryDir dir;
    const QImage image = Solid(5, 4);
    const QByteArray gif = Animated_Gif(5, 4, 2);
    struct Case
    {
        const char *file;
        QByteArray bytes;
        const char *className; // nullptr: refused
    };
    const Case cases[] = {
        {"png.bmp", Encoded(image, "PNG"), "TPngImage"},
        {"jpeg.png", Encoded(image, "JPEG"), "TJPEGImage"},
        {"bmp.jpg", Encoded(image, "BMP"), "TBitmap"},
        {"png.ico", Encoded(image, "PNG"), "TPngImage"},
        {"ico.jpg", Encoded(image, "ICO"), "TIcon"},
        {"noextension", Encoded(image, "PNG"), "TPngImage"},
        {"good.bmp", Encoded(image, "BMP"), "TBitmap"},
        {"good.jpeg", Encoded(image, "JPEG"), "TJPEGImage"},
        {"gif.bmp", gif, nullptr},
        {"text.png", QByteArray("not a picture"), nullptr},
        {"wide.png", Wide_Bitmap_70(), nullptr},
        {"wide.jpg", Jpeg_Headers_Only(65000, 16000), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        Write(path, c.bytes);
        TPicture picture;
        const TDecodeCount count;
        if (c.className) {
            picture.LoadFromFile(path);
            ASSERT_NE(picture.Graphic(), nullptr);
            EXPECT_EQ(picture.Graphic()->ClassName(), QString::fromLatin1(c.className));
            EXPECT_EQ(picture.Width(), 5);
            EXPECT_EQ(picture.Height(), 4);
            EXPECT_EQ(count.Frames(), 1u);
        } else {
            EXPECT_THROW(picture.LoadFromFile(path), EFileError);
            EXPECT_EQ(picture.Graphic(), nullptr);
            EXPECT_EQ(count.Frames(), 0u);
        }
    }
    // A graphic of one kind reads its own format only: a bitmap is a bitmap.
    TBitmap b;
    EXPECT_THROW(b.LoadFromData(gif), EInvalidGraphic);
    EXPECT_THROW(b.LoadFromData(Encoded(image, "PNG")), EInvalidGraphic);
}

// An icon's directory names 16 x 16 and its entry holds a larger PNG: the
// size checked before decoding is not the size decoded. What comes out past
// the place is not shown; within the place it is.
TEST(PictureDecode, AnIconHoldingMoreThanItsDirectoryNamesIsNotShownPastItsPlace)
{
    const QByteArray icon = Icon_Holding_Png(Encoded(Solid(200, 200), "PNG"));
    {
        TPictureDecoder decoder(icon, "ICO", QStringLiteral("Icon"), TPictureLimits{64, 64});
        ASSERT_EQ(decoder.DeclaredSize(), QSize(16, 16)) << "the directory's size is what the checks see";
    }
    for (const TPictureLimits place : {TPictureLimits{64, 64}, TPictureLimits{199, 4096}, TPictureLimits{4096, 199}}) {
        SCOPED_TRACE(testing::Message() << place.MaxWidth << " x " << place.MaxHeight);
        TIcon i;
        i.SetDecodeLimits(place);
        EXPECT_THROW(i.LoadFromData(icon), EInvalidGraphic);
        EXPECT_TRUE(i.Empty());
    }
    TIcon shown;
    shown.SetDecodeLimits(TPictureLimits{200, 200});
    shown.LoadFromData(icon);
    EXPECT_EQ(shown.Width(), 200);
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

// A JPEG costs what libjpeg holds of it while decoding. One scan holding
// every colour is decoded row by row and scaled as it goes; a progressive
// JPEG, or one whose colours come in separate scans, is held whole (every
// coefficient of every colour plane, two bytes each) before it is scaled, so
// that a file of a few hundred bytes declaring 65000 x 16000 would take 3 to
// 6 GB. Such a file is refused before a pixel is decoded; up to the bound
// it is taken.
TEST(PictureDecode, AJpegIsMeasuredByWhatItsDecodingHolds)
{
    constexpr qint64 block = 128; // 64 coefficients of two bytes
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qint64 held;
        bool taken;
    };
    const qint64 subsampled = (8126LL * 2000 + 2 * 4063LL * 1000) * block; // Y rounded up to its 2 x 2 sampling
    const Case cases[] = {
        {"progressive 4:2:0", Jpeg_Headers_Only(65000, 16000), subsampled, false},
        {"progressive 4:4:4", Jpeg_Headers_Only(65000, 16000, {0x11, 0x11, 0x11}), 3 * 8125LL * 2000 * block, false},
        {"progressive grey", Jpeg_Headers_Only(65000, 16000, {0x11}), 8125LL * 2000 * block, false},
        {"colours in separate scans", Jpeg_Headers_Only(65000, 16000, {0x22, 0x11, 0x11}, 0xC0, 1), subsampled, false},
        {"one scan of every colour", Jpeg_Headers_Only(65000, 16000, {0x22, 0x11, 0x11}, 0xC0), 0, true},
        {"progressive photo of a screen", Jpeg_Headers_Only(4096, 4096), (512LL * 512 + 2 * 256 * 256) * block, true},
        {"CMYK of a screen, at the bound", Jpeg_Headers_Only(4096, 4096, {0x11, 0x11, 0x11, 0x11}), MaxHeldDecodingBytes,
         true},
        {"CMYK a block column past it", Jpeg_Headers_Only(4104, 4096, {0x11, 0x11, 0x11, 0x11}), 4 * 513LL * 512 * block,
         false},
        {"five colours of a screen", Jpeg_Headers_Only(4096, 4096, {0x11, 0x11, 0x11, 0x11, 0x11}),
         5 * 512LL * 512 * block, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.bytes.size(), 200);
        const TJpegFrame frame = Read_Jpeg_Frame(c.bytes);
        ASSERT_TRUE(frame.Valid());
        EXPECT_EQ(frame.HeldBytes, c.held);
        EXPECT_EQ(frame.WholeImageHeld, c.held > 0);
        EXPECT_TRUE(frame.ScalesWhileDecoding);
        const QSize size = frame.Size;
        const TDecodeCount count;
        if (c.taken) {
            TPictureDecoder decoder(c.bytes, "JPEG", QStringLiteral("JPEG"), ScreenPictureLimits);
            EXPECT_EQ(decoder.DeclaredSize(), size);
            continue;
        }
        try {
            TPictureDecoder decoder(c.bytes, "JPEG", QStringLiteral("JPEG"), ScreenPictureLimits);
            ADD_FAILURE() << "taken";
        } catch (const EInvalidGraphic &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())))
                << qPrintable(e.Message());
        }
        TJPEGImage j;
        EXPECT_THROW(j.LoadFromData(c.bytes), EInvalidGraphic);
        EXPECT_EQ(count.Frames(), 0u);
        // libjpeg itself would hold more than the bound: the file is as
        // costly as it is counted.
        EXPECT_EQ(Libjpeg_Start(c.bytes, long(MaxHeldDecodingBytes)), TLibjpegStart::OverMemory);
    }
}

// The count is libjpeg's own. For JPEGs its encoder writes in many layouts
// (progressive or in separate scans, grey, YCbCr sampled in several ways,
// CMYK, sides that are no whole number of blocks), libjpeg limited to the
// bytes counted (and a little for its tables and rows) starts to decode, and
// limited to a little less refuses for memory; one scan of every colour
// holds nothing whole and starts within the little alone.
TEST(PictureDecode, TheMemoryCountedIsWhatLibjpegHolds)
{
    constexpr long slack = 1L << 20;
    const TJpegLayout layouts[] = {
        {QSize(2048, 1536), {0x22, 0x11, 0x11}, true, false},
        {QSize(2048, 1536), {0x11, 0x11, 0x11}, true, false},
        {QSize(2050, 1539), {0x21, 0x11, 0x11}, true, false},
        {QSize(1543, 2049), {0x12, 0x11, 0x11}, true, false},
        {QSize(2048, 1536), {0x11}, true, false},
        {QSize(1024, 1024), {0x11, 0x11, 0x11, 0x11}, true, false},
        {QSize(2047, 1537), {0x22, 0x11, 0x11}, false, true},
        {QSize(2048, 1536), {0x22, 0x11, 0x11}, false, false},
        {QSize(2048, 1536), {0x11}, false, false},
    };
    for (const TJpegLayout &layout : layouts) {
        SCOPED_TRACE(testing::Message() << layout.Size.width() << " x " << layout.Size.height() << ", "
                                        << layout.Sampling.size() << " components, sampling " << std::hex
                                        << layout.Sampling[0] << (layout.Progressive ? ", progressive" : "")
                                        << (layout.ScanPerComponent ? ", a scan per component" : ""));
        const QByteArray bytes = Libjpeg_Write(layout);
        ASSERT_FALSE(bytes.isEmpty());
        const TJpegFrame frame = Read_Jpeg_Frame(bytes);
        ASSERT_TRUE(frame.Valid());
        EXPECT_EQ(frame.Size, layout.Size);
        EXPECT_EQ(frame.Components, int(layout.Sampling.size()));
        EXPECT_EQ(frame.WholeImageHeld, layout.Progressive || layout.ScanPerComponent);
        if (!frame.WholeImageHeld) {
            EXPECT_EQ(frame.HeldBytes, 0);
            EXPECT_EQ(Libjpeg_Start(bytes, slack), TLibjpegStart::Started);
            continue;
        }
        ASSERT_GT(frame.HeldBytes, 2 * slack);
        EXPECT_EQ(Libjpeg_Start(bytes, long(frame.HeldBytes) + slack), TLibjpegStart::Started);
        EXPECT_EQ(Libjpeg_Start(bytes, long(frame.HeldBytes) - slack), TLibjpegStart::OverMemory);
        // And the picture itself reads, scaled while decoding.
        const TDecodeCount count;
        const QImage image = Decode_Picture(bytes, "JPEG", QStringLiteral("JPEG"), TPictureLimits{512, 512});
        EXPECT_LE(image.width(), 512);
        EXPECT_LE(image.height(), 512);
        EXPECT_EQ(count.Frames(), 1u);
    }
}

// A JPEG's scans are counted from its markers before any is decoded, as
// libjpeg itself meets them (its own count is the other side, for files its
// encoder writes and for hostile ones). A few kilobytes of empty scans, each
// walking every block of a large picture, kept a window busy for minutes:
// past 500 scans (what libjpeg-turbo allows; an encoder writes about ten) or
// past the blocks the scans may walk together, the picture is refused before
// anything is decoded, and the count stops one scan past the bound however
// many the file holds. Each scan is weighed by the coefficient positions it
// walks as well (its blocks times its band Ss to Se): an empty scan of a
// whole AC band walks 63 in every block, an encoder's DC and AC scans of
// successive approximation, band after band, about three bands a block.
TEST(PictureDecode, AJpegOfTooManyScansIsRefusedBeforeAnyIsDecoded)
{
    const qint64 largest = 8192LL * 8192 / 64; // the blocks of the largest grey picture held whole
    // libjpeg's progressive script: in colour, the DC of all three twice
    // (first and refined, by MCUs), in Y the bands 1-5, 6-63 and twice 1-63,
    // in each chroma 1-63 twice; in grey, DC twice and the same AC bands.
    const qint64 y = 38LL * 25, chroma = 19LL * 13, mcus = 19LL * 13 * 6;
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int scans;          // counted (one past the bound where the count stops)
        qint64 blocks;      // walked by those scans
        qint64 positions;   // and the coefficient positions they walk
        bool taken;
    };
    const Case cases[] = {
        {"progressive colour", Libjpeg_Write({QSize(300, 200), {0x22, 0x11, 0x11}, true, false}), 10,
         2 * mcus + 4 * y + 4 * chroma, 2 * mcus + (5 + 58 + 63 + 63) * y + 2 * 2 * 63 * chroma, true},
        {"progressive grey", Libjpeg_Write({QSize(300, 200), {0x11}, true, false}), 6, 6 * y,
         (1 + 5 + 58 + 63 + 1 + 63) * y, true},
        {"progressive grey, a restart every MCU",
         Jpeg_With_Restarts(Libjpeg_Write({QSize(300, 200), {0x11}, true, false})), 6, 6 * y,
         (1 + 5 + 58 + 63 + 1 + 63) * y, true},
        {"a scan per colour", Libjpeg_Write({QSize(300, 200), {0x11, 0x11, 0x11}, false, true}), 3, 3 * y,
         3 * 64 * y, true},
        {"one scan", Libjpeg_Write({QSize(300, 200), {0x22, 0x11, 0x11}, false, false}), 1, mcus, 64 * mcus, true},
        // Sampled twice as wide as tall: MCUs of 16 x 8 pixels, 19 x 25 of them.
        {"one scan of wide MCUs", Libjpeg_Write({QSize(300, 200), {0x21, 0x11, 0x11}, false, false}), 1,
         19LL * 25 * 4, 64 * 19LL * 25 * 4, true},
        {"500 empty scans", Jpeg_Empty_Scans(64, 64, 500), 500, 500 * 64, (1 + 499 * 63) * 64, true},
        {"501 empty scans", Jpeg_Empty_Scans(64, 64, 501), 501, 501 * 64, (1 + 500 * 63) * 64, false},
        {"100 KB of empty scans over the largest picture", Jpeg_Empty_Scans(8192, 8192, 9300), 501,
         501 * largest, (1 + 500 * 63) * largest, false},
        {"1 MB of them", Jpeg_Empty_Scans(8192, 8192, 93000), 501, 501 * largest, (1 + 500 * 63) * largest, false},
        // Empty whole AC bands over the largest picture: 17 walk 1,009
        // positions a block, within 16 x 64; 18 walk 1,072.
        {"17 AC scans over the largest picture", Jpeg_Empty_Scans(8192, 8192, 17), 17, 17 * largest,
         (1 + 16 * 63) * largest, true},
        {"18 over it", Jpeg_Empty_Scans(8192, 8192, 18), 18, 18 * largest, (1 + 17 * 63) * largest, false},
        {"399 over a screen's picture", Jpeg_Empty_Scans(4096, 4096, 400), 400, 400 * 512LL * 512,
         (1 + 399 * 63) * 512LL * 512, false},
        // DC refinements walk one position a block: the blocks bound them.
        {"100 DC scans over the largest picture", Jpeg_Empty_Scans(8192, 8192, 100, true), 100, 100 * largest,
         100 * largest, true},
        {"101 over it", Jpeg_Empty_Scans(8192, 8192, 101, true), 101, 101 * largest, 101 * largest, false},
        // A segment the decoder passes by its length word, whatever the word
        // says: of 0 or 1 it passes the word alone and reads on, every scan
        // after it too (2,000 of them over a screen's picture took 15 s).
        {"behind an APP1 of length 0", Jpeg_After_First_Scan(Jpeg_Empty_Scans(64, 64, 501), {"\xFF\xE1\x00\x00", 4}),
         501, 501 * 64, (1 + 500 * 63) * 64, false},
        {"behind a comment of length 1", Jpeg_After_First_Scan(Jpeg_Empty_Scans(64, 64, 501), {"\xFF\xFE\x00\x01", 4}),
         501, 501 * 64, (1 + 500 * 63) * 64, false},
        {"behind a line count of length 0",
         Jpeg_After_First_Scan(Jpeg_Empty_Scans(64, 64, 501), {"\xFF\xDC\x00\x00", 4}), 501, 501 * 64,
         (1 + 500 * 63) * 64, false},
        {"behind empty segments, 500 taken",
         Jpeg_After_First_Scan(Jpeg_Empty_Scans(64, 64, 500), {"\xFF\xE1\x00\x00\xFF\xFE\x00\x01\xFF\xEF\x00\x02", 12}),
         500, 500 * 64, (1 + 499 * 63) * 64, true},
        {"2,000 behind an APP1 of length 0 over a screen's picture",
         Jpeg_After_First_Scan(Jpeg_Empty_Scans(4096, 4096, 2001), {"\xFF\xE1\x00\x00", 4}), 501,
         501 * (512LL * 512), (1 + 500 * 63) * 512LL * 512, false},
        // A marker of no segment the decoder knows, met where it expects a
        // restart: it passes the two bytes and looks for the next marker, so
        // what would read as its length hides nothing.
        {"behind a bare marker at a restart",
         Jpeg_After_First_Scan(Jpeg_With_Restarts(Jpeg_Empty_Scans(64, 64, 501)), {"\xFF\x05\x7F\xFF", 4}), 501,
         501 * 64, (1 + 500 * 63) * 64, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TJpegFrame frame = Read_Jpeg_Frame(c.bytes);
        ASSERT_TRUE(frame.Valid());
        EXPECT_EQ(frame.Scans, c.scans);
        EXPECT_EQ(frame.ScanBlocks, c.blocks);
        EXPECT_EQ(frame.ScanPositions, c.positions);
        EXPECT_EQ(Jpeg_Decoding_Bounded(frame), c.taken);
        if (frame.Size.width() < 1000) {
            EXPECT_EQ(Libjpeg_Scans(c.bytes), c.scans) << "libjpeg's own count";
        }
        if (c.taken) {
            if (frame.Size.width() >= 1000)
                continue; // its decoding is what the bound allows, a while under the sanitizers
            const TDecodeCount count;
            TJPEGImage j;
            j.LoadFromData(c.bytes);
            EXPECT_EQ(j.Width(), frame.Size.width());
            EXPECT_EQ(count.Frames(), 1u);
            continue;
        }
        const TDecodeCount count;
        try {
            TPictureDecoder decoder(c.bytes, "JPEG", QStringLiteral("JPEG"), TPictureLimits{256, 256});
            ADD_FAILURE() << "taken";
        } catch (const EInvalidGraphic &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("JPEG image is not valid"))) << qPrintable(e.Message());
            EXPECT_TRUE(e.Message().contains(frame.Scans > MaxJpegScans ? QStringLiteral("more than 500 scans")
                                                                        : QStringLiteral("(%1 scans)").arg(c.scans)))
                << qPrintable(e.Message());
        }
        // Read from a file as a flag is: refused naming the file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Suomi.bmp"));
        Write(path, c.bytes);
        TPicture picture;
        try {
            picture.LoadFromFile(path, TPictureLimits{256, 256});
            ADD_FAILURE() << "loaded from the file";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.Message().contains(path)) << qPrintable(e.Message());
        }
        EXPECT_EQ(count.Frames(), 0u);
    }
    // The hostile shape is small: the 100 KB case is the size met.
    EXPECT_LT(Jpeg_Empty_Scans(8192, 8192, 600).size(), 7000);
}

// Honest photos of a screen's size and larger read as before: libjpeg's
// own progressive script (and a baseline scan) over pictures of 4,096 x
// 4,096 and 8,192 x 4,096 walk a few bands a block, far within the bound.
// The scans are the encoder's own, written over a small picture; only the
// frame's size is set to the large one (the count reads the headers alone).
TEST(PictureDecode, HonestLargePhotosStayWithinTheScanBound)
{
    const auto sized = [](QByteArray jpeg, int width, int height) {
        for (qsizetype at = 2; at + 9 < jpeg.size(); ++at)
            if (uchar(jpeg[at]) == 0xFF && (uchar(jpeg[at + 1]) == 0xC0 || uchar(jpeg[at + 1]) == 0xC2)) {
                jpeg[at + 5] = char(height >> 8);
                jpeg[at + 6] = char(height & 0xFF);
                jpeg[at + 7] = char(width >> 8);
                jpeg[at + 8] = char(width & 0xFF);
                break;
            }
        return jpeg;
    };
    const QByteArray progressive = Libjpeg_Write({QSize(64, 64), {0x22, 0x11, 0x11}, true, false});
    const QByteArray grey = Libjpeg_Write({QSize(64, 64), {0x11}, true, false});
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qint64 positions;
    };
    const auto colour = [](qint64 w, qint64 h) {
        const qint64 y = w / 8 * (h / 8), chroma = y / 4;
        return 2 * 6 * chroma + (5 + 58 + 63 + 63) * y + 2 * 2 * 63 * chroma;
    };
    const Case cases[] = {
        {"progressive colour, 4,096 square", sized(progressive, 4096, 4096), colour(4096, 4096)},
        {"progressive colour, 8,192 x 4,096", sized(progressive, 8192, 4096), colour(8192, 4096)},
        {"progressive grey, 8,192 square", sized(grey, 8192, 8192), 191 * 1024LL * 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TJpegFrame frame = Read_Jpeg_Frame(c.bytes);
        ASSERT_TRUE(frame.Valid());
        EXPECT_EQ(frame.ScanPositions, c.positions);
        EXPECT_TRUE(Jpeg_Decoding_Bounded(frame));
        EXPECT_LT(frame.ScanPositions * 4, MaxJpegScanPositions);
    }
    // A baseline photo is decoded row by row, whatever its scan walks.
    const TJpegFrame baseline =
        Read_Jpeg_Frame(sized(Libjpeg_Write({QSize(64, 64), {0x22, 0x11, 0x11}, false, false}), 8192, 4096));
    EXPECT_FALSE(baseline.WholeImageHeld);
    EXPECT_TRUE(Jpeg_Decoding_Bounded(baseline));
}

// The floor under every JPEG reader of the process, Qt's own included (rich
// text reads its pictures through it): libjpeg refuses, before allocating, to
// hold more than the bound, and a photo within it still reads.
TEST(PictureDecode, QtsOwnJpegReaderMeetsTheFloorToo)
{
    Set_Picture_Allocation_Floor();
    // 1.8 GB of coefficients, scaled to an image Qt's own limit lets through.
    const QByteArray hostile = Jpeg_Headers_Only(30000, 30000, {0x11});
    ASSERT_GT(Read_Jpeg_Frame(hostile).HeldBytes, qint64(1) << 30);
    {
        QByteArray bytes = hostile;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        ASSERT_EQ(reader.size(), QSize(30000, 30000));
        reader.setScaledSize(QSize(3750, 3750));
        EXPECT_TRUE(reader.read().isNull());
    }
    QByteArray photo = Libjpeg_Write({QSize(2048, 1536), {0x11, 0x11, 0x11}, true, false});
    QBuffer buffer(&photo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    EXPECT_EQ(reader.read().size(), QSize(2048, 1536));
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
