// Pictures of mini-HTML text: decoding, GIF frames, URL loading, the cache
// and the container.

#include "controls/html/html_picture.h"
#include "platform/gfx/gif_codes.h"

#include "html_test_util.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "support/hostile_pictures.h"
#include "support/loopback_server.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A GIF89a with a 40 x 30 logical screen and three 1 x 1 frames at (0, 0),
// (5, 6) and (10, 12) with delays 10, 20 and 30.
QByteArray ThreeFrameGif()
{
    QByteArray g("GIF89a");
    const auto word = [&g](int v) {
        g.append(char(v & 0xFF));
        g.append(char((v >> 8) & 0xFF));
    };
    word(40);
    word(30);
    g.append(char(0x80)); // global colour table of two entries
    g.append(char(0));
    g.append(char(0));
    g.append(QByteArray::fromHex("000000FFFFFF"));
    const int frames[3][3] = {{0, 0, 10}, {5, 6, 20}, {10, 12, 30}};
    for (const auto &f : frames) {
        g.append(QByteArray::fromHex("21F90400"));
        word(f[2]);
        g.append(QByteArray::fromHex("0000"));
        g.append(char(0x2C));
        word(f[0]);
        word(f[1]);
        word(1);
        word(1);
        g.append(char(0));
        g.append(QByteArray::fromHex("0202440100")); // one pixel of colour 0
    }
    g.append(char(0x3B));
    return g;
}

QByteArray Png(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

TEST(HtmlPicture, GifFramesOffsetsAndDelays)
{
    THTMLPicture pic;
    int frameChanges = 0;
    pic.OnFrameChange = [&] { ++frameChanges; };
    pic.LoadFromData(ThreeFrameGif());
    EXPECT_FALSE(pic.GetEmpty());
    EXPECT_TRUE(pic.HasGIFSignature());
    EXPECT_EQ(pic.CountGIFFrames(), 3);
    EXPECT_EQ(pic.GetMaxWidth(), 40);
    EXPECT_EQ(pic.GetMaxHeight(), 30);
    EXPECT_EQ(pic.GetFrameTime(1), 10);
    EXPECT_EQ(pic.GetFrameTime(3), 30);
    EXPECT_EQ(pic.GetFrameTime(4), -1);

    pic.SetFrame(2);
    EXPECT_EQ(frameChanges, 1);
    EXPECT_EQ(pic.FrameXPos(), 5);
    EXPECT_EQ(pic.FrameYPos(), 6);
    EXPECT_EQ(pic.Width(), 1);
    EXPECT_EQ(pic.Height(), 1);

    pic.SetFrame(3);
    pic.FrameNext();
    EXPECT_EQ(pic.Frame(), 1);
    EXPECT_EQ(pic.FrameXPos(), 0);
    pic.FramePrev();
    EXPECT_EQ(pic.Frame(), 3);
    EXPECT_EQ(pic.FrameYPos(), 12);
}

TEST(HtmlPicture, TruncatedAndBrokenDataStayWithinTheirBytes)
{
    const QByteArray gif = ThreeFrameGif();
    // Every cut of the file: the scans stay inside the bytes; decoding either
    // gives a picture or raises the decoding error.
    for (qsizetype cut = 0; cut <= gif.size(); ++cut) {
        THTMLPicture pic;
        try {
            pic.LoadFromData(gif.left(cut));
        } catch (const Exception &) {
        }
        EXPECT_LE(pic.CountGIFFrames(), 3);
        EXPECT_GE(pic.GetFrameTime(1), -1);
    }
    THTMLPicture broken;
    EXPECT_THROW(broken.LoadFromData(QByteArray("not a picture")), Exception);
    EXPECT_EQ(broken.Width(), 0);
}

TEST(HtmlPicture, OtherFormatsHaveNoFrames)
{
    THTMLPicture pic;
    pic.LoadFromData(Png(7, 5));
    EXPECT_EQ(pic.CountGIFFrames(), -1);
    EXPECT_EQ(pic.Width(), 7);
    EXPECT_EQ(pic.GetMaxWidth(), 7);
    EXPECT_EQ(pic.GetMaxHeight(), 5);
    EXPECT_EQ(pic.GetFrameTime(1), -1);
    EXPECT_FALSE(pic.Step());
}

TEST(HtmlPicture, UrlLoadingFilesAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("x.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Png(3, 4));
    f.close();

    THTMLPicture file;
    file.SetAsynch(false);
    const QString url = QStringLiteral("FiLe://") + path;
    file.LoadFromURL(url);
    EXPECT_FALSE(file.GetEmpty());
    EXPECT_EQ(file.Width(), 3);
    EXPECT_EQ(file.ID(), url);

    THTMLPicture missing;
    missing.LoadFromURL(QStringLiteral("file://") + dir.filePath(QStringLiteral("none.png")));
    EXPECT_TRUE(missing.GetEmpty());

    // A file that is no picture: empty, nothing raised.
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    THTMLPicture bad;
    bad.LoadFromFile(junk.fileName());
    EXPECT_TRUE(bad.GetEmpty());

    // A web source starts no transfer: a server listening where it points
    // is never called, however often the picture is asked for.
    TLoopbackTcpServer server("HTTP/1.0 200 OK\r\n\r\n" + Png(2, 2));
    ASSERT_TRUE(server.Listening());
    const QString webUrl = QStringLiteral("http://127.0.0.1:%1/x.png").arg(server.Port());
    THTMLPicture web;
    int notices = 0;
    web.OnDownLoadComplete = [&notices] { ++notices; };
    web.OnDownLoadError = [&notices](const QString &) { ++notices; };
    web.OnDownLoadProgress = [&notices](qint64, qint64) { ++notices; };
    web.LoadFromURL(webUrl);
    EXPECT_TRUE(web.GetEmpty());
    EXPECT_EQ(web.URL(), webUrl);
    EXPECT_TRUE(web.ID().isEmpty());
    EXPECT_TRUE(web.ThreadBusy());
    // Later asynchronous loads of the same picture are ignored.
    web.LoadFromURL(QStringLiteral("https://127.0.0.1:%1/y.png").arg(server.Port()));
    EXPECT_EQ(web.URL(), webUrl);
    QCoreApplication::processEvents();
    server.WaitForRequest(0, 300);
    EXPECT_TRUE(server.Requests().empty()) << "a request was sent";
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(web.GetEmpty());
    THTMLPicture sync;
    sync.SetAsynch(false);
    sync.LoadFromURL(webUrl);
    EXPECT_TRUE(sync.GetEmpty());
    EXPECT_EQ(sync.ID(), webUrl);
    EXPECT_TRUE(server.Requests().empty());

    THTMLPicture res;
    res.LoadFromURL(QStringLiteral("RES://no-such-resource"));
    EXPECT_TRUE(res.GetEmpty());
    EXPECT_EQ(res.ID(), QStringLiteral("RES://no-such-resource"));
}

TEST(HtmlPicture, AssignCopiesOnlyPictures)
{
    THTMLPicture source;
    source.LoadFromData(Png(6, 2));
    THTMLPicture copy;
    int changes = 0;
    copy.OnChange = [&] { ++changes; };
    copy.Assign(&source);
    EXPECT_EQ(copy.Width(), 6);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(copy.SaveToData(), source.SaveToData());

    TBitmap other(5, 5);
    copy.Assign(&other);
    EXPECT_TRUE(copy.GetEmpty());
    EXPECT_EQ(copy.Width(), 0);
}

TEST(HtmlPicture, CacheAndContainerLookups)
{
    THTMLPictureCache cache;
    THTMLPicture *a = cache.AddPicture();
    a->SetID(QStringLiteral("FILE://A.BMP"));
    cache.AddPicture()->SetID(QStringLiteral("RES://B"));
    EXPECT_EQ(cache.FindPicture(QStringLiteral("FILE://A.BMP")), a);
    EXPECT_EQ(cache.FindPicture(QStringLiteral("file://a.bmp")), nullptr);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_THROW(cache.GetPicture(2), EListError);
    cache.ClearPictures();
    EXPECT_EQ(cache.Count(), 0);

    TPictureContainer container;
    TPictureItem *item = container.Items()->Add();
    item->SetName(QStringLiteral("LOGO"));
    item->SetTag(4);
    item->Picture()->LoadFromData(Png(2, 2));
    EXPECT_EQ(container.FindPicture(QStringLiteral("Logo")), item->Picture());

    TPictureItem *second = container.Items()->Add();
    second->Assign(item);
    EXPECT_EQ(second->Name(), QStringLiteral("LOGO"));
    EXPECT_EQ(second->Tag(), 4);
    EXPECT_EQ(second->Picture()->Width(), 2);
    TStringList notAnItem;
    EXPECT_THROW(second->Assign(&notAnItem), EConvertError);
}

// ---- decoding with a bound -------------------------------------------------------------

// An animation shown frame after frame decodes each frame once a cycle: the
// decoder goes on from the frame it stopped at, and frames it read are kept
// while they fit. Frames too large to keep still cost one decode each as they
// are shown, never a decode of every frame before them.
TEST(HtmlPicture, StepsThroughAnAnimationWithoutDecodingFromTheFirstFrame)
{
    struct Case
    {
        int screen;
        int maxDecodesIn3Cycles; // 10 frames; the first one decoded on loading
    };
    // 40 x 40: every frame is kept, so the later cycles decode nothing.
    // 2100 x 2100 (17 MB a frame): nothing is kept; one decode per frame shown.
    const Case cases[] = {{40, 10}, {2100, 1 + 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        THTMLPicture pic;
        const TDecodeCount count;
        pic.LoadFromData(Animated_Gif(c.screen, c.screen, 10));
        ASSERT_EQ(pic.ShownFrameCount(), 10);
        for (int shown = 1; shown <= 30; ++shown) {
            pic.FrameNext();
            EXPECT_EQ(pic.Frame(), shown % 10 + 1);
            EXPECT_EQ(pic.FrameXPos(), (shown % 10) % 3);
            ASSERT_EQ(pic.Width(), 1);
        }
        EXPECT_LE(count.Frames(), std::uint64_t(c.maxDecodesIn3Cycles));
        // Backwards too: the frames kept serve, else one pass from the start.
        const TDecodeCount back;
        pic.FramePrev();
        EXPECT_EQ(pic.Frame(), 10);
        EXPECT_LE(back.Frames(), 10u);
    }
    // The animation step the owner calls every 100 ms: one frame at most per tick.
    THTMLPicture ticking;
    ticking.LoadFromData(Animated_Gif(2100, 2100, 4));
    const TDecodeCount ticks;
    int changes = 0;
    for (int tick = 0; tick < 8; ++tick)
        changes += ticking.Step() ? 1 : 0;
    EXPECT_GE(changes, 2);
    EXPECT_LE(ticks.Frames(), std::uint64_t(changes));
}

// Frames past the bounds are never decoded: at most MaxAnimationFrames, and
// fewer on a large canvas, so that one cycle's pixels stay bounded.
TEST(HtmlPicture, AnAnimationShowsABoundedNumberOfFrames)
{
    THTMLPicture many;
    many.LoadFromData(Animated_Gif(8, 8, 600));
    EXPECT_EQ(many.CountGIFFrames(), 600); // the count of the file's frames stays
    EXPECT_EQ(many.ShownFrameCount(), THTMLPicture::MaxAnimationFrames);
    const TDecodeCount count;
    many.SetFrame(600);
    EXPECT_LE(count.Frames(), std::uint64_t(THTMLPicture::MaxAnimationFrames));
    EXPECT_FALSE(many.ToImage().isNull());
    many.SetFrame(THTMLPicture::MaxAnimationFrames);
    many.FrameNext();
    EXPECT_EQ(many.Frame(), 1);

    THTMLPicture large;
    large.LoadFromData(Animated_Gif(2048, 2048, 40));
    EXPECT_EQ(large.ShownFrameCount(), int(THTMLPicture::MaxAnimationPixels / (2048 * 2048)));
}

// The GIF of a flag folder or a cell's IMG tag that declares a screen of
// 5000 x 6000 (or 65535 x 65535) in a few hundred bytes: refused before a
// frame is decoded, as data, as a file, and as a picture a text names, which
// then takes no room.
TEST(HtmlPicture, AGifDeclaringAHugeCanvasIsRefusedWithoutDecoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int side : {5000, 65535}) {
        SCOPED_TRACE(side);
        const QByteArray gif = Animated_Gif(side, side * 6 / 5 > 65535 ? side : side * 6 / 5, 20);
        ASSERT_LT(gif.size(), 500);
        const TDecodeCount count;
        THTMLPicture data;
        EXPECT_THROW(data.LoadFromData(gif), Exception);
        const QString path = dir.filePath(QStringLiteral("anim%1.gif").arg(side));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gif);
        f.close();
        THTMLPicture file;
        file.LoadFromFile(path);
        EXPECT_TRUE(file.GetEmpty());
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(file.Step());

        auto page = htmltest::Page(240, 120);
        THTMLPictureCache cache;
        THTMLDrawArgs args;
        args.PictureCache = &cache;
        const QString text = QStringLiteral("a<IMG SRC=\"file://%1\">b").arg(path);
        const THTMLDrawResult plain = htmltest::Measure(*page->Canvas(), QStringLiteral("ab"), TRect(0, 0, 240, 120), args);
        for (int paint = 0; paint < 3; ++paint) {
            THTMLDrawResult out;
            HTMLDrawText(*page->Canvas(), text, TRect(0, 0, 240, 120), args, out);
            EXPECT_EQ(out.MaxLineWidth, plain.MaxLineWidth);
        }
        EXPECT_EQ(cache.Count(), 1);
        EXPECT_EQ(count.Frames(), 0u);
        EXPECT_EQ(count.Pixels(), 0u);
    }
}

// A file a text names is read as what its bytes are, whatever its name: a
// PNG named ".jpg" or ".gif" shows; a progressive JPEG of a few hundred bytes
// declaring 65000 x 16000 (gigabytes held while decoding), under any name,
// takes no room and is not decoded.
TEST(HtmlPicture, AFileATextNamesIsReadAsWhatItsBytesAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QByteArray bytes;
        int width;
    } cases[] = {
        {"png.jpg", Png(3, 2), 3},
        {"png.gif", Png(3, 2), 3},
        {"progressive.jpg", Jpeg_Headers_Only(65000, 16000), 0},
        {"progressive.png", Jpeg_Headers_Only(65000, 16000, {0x11, 0x11, 0x11}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const TDecodeCount count;
        auto page = htmltest::Page(240, 120);
        THTMLPictureCache cache;
        THTMLDrawArgs args;
        args.PictureCache = &cache;
        const QString url = QStringLiteral("file://%1").arg(path);
        THTMLDrawResult out;
        HTMLDrawText(*page->Canvas(), QStringLiteral("a<IMG SRC=\"%1\">b").arg(url), TRect(0, 0, 240, 120), args, out);
        ASSERT_EQ(cache.Count(), 1);
        EXPECT_EQ(cache.GetPicture(0)->Width(), c.width);
        EXPECT_EQ(count.Frames(), c.width > 0 ? 1u : 0u);
    }
}

// Bytes without a name are decoded as the format their signature names: a
// bitmap declaring 16 million pixels is refused, not looked at as anything else.
TEST(HtmlPicture, UnnamedBytesAreDecodedAsTheirSignatureSays)
{
    const TDecodeCount count;
    THTMLPicture wide;
    EXPECT_THROW(wide.LoadFromData(Wide_Bitmap_70()), Exception);
    EXPECT_EQ(count.Frames(), 0u);
    THTMLPicture noSignature;
    EXPECT_THROW(noSignature.LoadFromData(QByteArray("P1\n1 1\n1\n")), Exception); // a PBM Qt could read
    THTMLPicture png;
    png.LoadFromData(Png(3, 2));
    EXPECT_EQ(png.Width(), 3);
}

} // namespace

// A GIF a text names whose 64 x 64 frame's codes name one long entry over
// and over (a hostile file of 7.4 MB made 20 billion pixels and took a
// minute): refused before a frame is decoded, as data and as a file, first
// frame or third. An animation an encoder wrote, of frames of several sizes
// with and without clear codes, shows each of its frames.
TEST(HtmlPicture, AGifWhoseCodesMakeFarMorePixelsThanItsFramesIsRefused)
{
    TGifCodes hostile(2);
    hostile.Code(1);
    for (int i = 0; i < 1000; ++i)
        hostile.Repeat();
    for (int i = 0; i < 50000; ++i)
        hostile.Code(hostile.Next() - 1);
    hostile.End();
    const QByteArray pattern = Gif_Pattern(64, 64, 2);
    const std::vector<TGifFrame> honest = {{64, 64, 2, Gif_Encoded(pattern, 2, true).Bytes()},
                                           {30, 20, 2, Gif_Encoded(Gif_Pattern(30, 20, 2), 2, false).Bytes()},
                                           {64, 64, 4, Gif_Encoded(Gif_Pattern(64, 64, 4), 4, true).Bytes()}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int place : {0, 2}) {
        SCOPED_TRACE(place);
        std::vector<TGifFrame> frames = honest;
        frames[size_t(place)] = {64, 64, 2, hostile.Bytes()};
        const QByteArray gif = Gif_Of_Frames(frames);
        const TDecodeCount count;
        const std::uint64_t walked = GifCodesWalked();
        THTMLPicture data;
        EXPECT_THROW(data.LoadFromData(gif), Exception);
        const QString path = dir.filePath(QStringLiteral("bomb%1.gif").arg(place));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gif);
        f.close();
        THTMLPicture file;
        file.LoadFromFile(path);
        EXPECT_TRUE(file.GetEmpty());
        EXPECT_EQ(count.Frames(), 0u);
        EXPECT_LT(GifCodesWalked() - walked, std::uint64_t(hostile.Codes())) << "the walk stopped early";
    }
    THTMLPicture shown;
    shown.LoadFromData(Gif_Of_Frames(honest));
    ASSERT_EQ(shown.ShownFrameCount(), 3);
    for (int frame = 1; frame <= 3; ++frame) {
        shown.SetFrame(frame);
        const TGifFrame &f = honest[size_t(frame - 1)];
        ASSERT_EQ(shown.ToImage().size(), QSize(f.Width, f.Height)) << frame;
    }
    shown.SetFrame(1);
    const int grey = int(std::uint8_t(pattern[64 + 5])) * 255 / 15; // the table has 16 greys
    EXPECT_EQ(qGray(shown.ToImage().pixel(5, 1)), grey);
}
