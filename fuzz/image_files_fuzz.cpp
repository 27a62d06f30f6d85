// Picture files the program reads: bitmaps and icons of the controls, the
// language flag pictures (any kind, chosen by what the bytes are, whatever
// the file's extension), and the pictures a mini-HTML text names (file:// in
// an IMG tag, GIF frames read by our own frame scanner). Byte 0 chooses the
// reader, byte 1 a GIF frame; the rest is the file. Invariants:
//  - a reader either loads or raises an Exception-derived error, and a failed
//    load leaves the picture it was to replace as it was;
//  - a loaded graphic has a size, and a bitmap saved and loaded again keeps it;
//  - a GIF frame's box lies inside its logical screen, and the frame count
//    is never below -1;
//  - a mini-HTML text naming the file draws within its measured size;
//  - the decoding an input causes is bounded by where the picture is shown,
//    whatever size its bytes declare: a few frames of at most a screen's
//    pixels, and for an animation at most its bounded frames (counted by the
//    decoders themselves, so a slow unit fails here instead of only running
//    long), and a JPEG whose decoding would hold more than the bound of its
//    coefficients, or walk more scans than their bound, is not decoded at
//    all;
//  - a PNG, or an icon's PNG, whose chunk declares more than its bytes hold
//    reaches no decoder (libpng allocates what a chunk declares), and no
//    byte of compressed text or colour profile chunks reaches one (libpng
//    inflates each to megabytes before any pixel);
//  - the scans counted before decoding are never fewer than libjpeg itself
//    reads (asked of libjpeg for pictures small enough to decode whole here,
//    as the marker walk does not depend on the picture's size).

#include "controls/html/html_draw.h"
#include "controls/html/html_picture.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/jpeg_frame.h"
#include "platform/gfx/picture_decode.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include "offscreen_app.h"
#include "fuzz_target.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

namespace image_files_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "image_files invariant failed: %s %s\n", what, qPrintable(detail.left(200)));
    std::abort();
}


QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString Write(const QString &name, const QByteArray &bytes)
{
    const QString path = Dir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input", path);
    return path;
}

void Check_Graphic(TGraphic &g, const QByteArray &file, bool bitmap)
{
    try {
        g.LoadFromData(file);
    } catch (const Exception &) {
        return;
    }
    if (g.Empty())
        Fail("a loaded graphic without a size");
    if (bitmap) {
        TBitmap again;
        again.LoadFromData(g.SaveToData());
        if (again.Width() != g.Width() || again.Height() != g.Height())
            Fail("a saved bitmap reads back in another size");
    }
}

// A flag picture: the kind comes from the bytes, whatever the extension; a
// file that does not load leaves the picture shown before.
void Check_Flag(const QByteArray &file, uint8_t kind)
{
    static const char *const extensions[] = {"bmp", "ico", "png", "jpg", "jpeg", "BMP", "gif", ""};
    const QString path = Write(QStringLiteral("flag.%1").arg(QLatin1String(extensions[kind % 8])), file);
    TPicture picture;
    picture.Bitmap()->SetSize(3, 2);
    try {
        picture.LoadFromFile(path);
    } catch (const Exception &) {
        if (!picture.Graphic() || picture.Graphic()->Width() != 3 || picture.Graphic()->Height() != 2)
            Fail("a failed load changed the picture");
        return;
    }
    if (!picture.Graphic() || picture.Graphic()->Empty())
        Fail("a loaded flag without a size");
}

void Check_Gif(const QByteArray &file, int frame)
{
    THTMLPicture picture;
    try {
        picture.LoadFromData(file);
    } catch (const Exception &) {
        return;
    }
    const int frames = picture.CountGIFFrames();
    if (frames < -1)
        Fail("frame count below -1");
    if (frames > 0) {
        try {
            picture.SetFrame(1 + frame % frames);
        } catch (const Exception &) {
            return;
        }
    }
    if (picture.FrameXPos() < 0 || picture.FrameYPos() < 0)
        Fail("a frame outside its screen");
    // A later frame that cannot be decoded raises from its step, as from any
    // decoding, to the owner that steps the animation.
    try {
        for (int i = 0; i < 3; ++i)
            picture.Step();
    } catch (const Exception &) {
    }
}

void Check_Named_In_Html(const QByteArray &file)
{
    const QString path = Write(QStringLiteral("picture.gif"), file);
    THTMLPictureCache cache;
    TBitmap page(240, 120);
    TCanvas &c = *page.Canvas();
    THTMLDrawArgs args;
    args.PictureCache = &cache;
    const QString text = QStringLiteral("a<IMG src=\"file://%1\">b<BODY background=\"file://%1\">c").arg(path);
    const TRect area(0, 0, 240, 120);
    THTMLDrawArgs measureArgs = args;
    measureArgs.MeasureOnly = true;
    THTMLDrawResult measured, drawn;
    HTMLDrawText(c, text, area, measureArgs, measured);
    HTMLDrawText(c, text, area, args, drawn);
    if (measured.TotalHeight <= 0 || drawn.TotalHeight > measured.TotalHeight || drawn.MaxLineWidth > measured.MaxLineWidth)
        Fail("drawing outside the measured size");
    if (cache.Count() > 1)
        Fail("one file cached twice");
}

struct TLibjpegError
{
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
};

[[noreturn]] void LibjpegFault(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TLibjpegError *>(info->err)->Back, 1);
}

void LibjpegQuiet(j_common_ptr) {}

// Past the setjmp in a function of its own: nothing with a destructor lives
// where a fault jumps. Stops one scan past `limit`.
void AbsorbScans(jpeg_decompress_struct &info, const QByteArray &data, int limit)
{
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.buffered_image = TRUE;
    jpeg_start_decompress(&info);
    int rc = JPEG_SUSPENDED;
    do
        rc = jpeg_consume_input(&info);
    while (rc != JPEG_REACHED_EOI && rc != JPEG_SUSPENDED && info.input_scan_number <= limit);
}

// The scans libjpeg reads of the bytes, every one decoded, up to one past
// `limit`; those it read before a fault count too.
int Libjpeg_Scans_Read(const QByteArray &data, int limit)
{
    jpeg_decompress_struct info{};
    TLibjpegError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = LibjpegFault;
    error.Manager.output_message = LibjpegQuiet;
    if (setjmp(error.Back) == 0) {
        jpeg_create_decompress(&info);
        AbsorbScans(info, data, limit);
    }
    const int scans = info.input_scan_number;
    jpeg_destroy_decompress(&info);
    return scans;
}

// The count made before decoding against libjpeg's own, for a picture of at
// most 256 x 256 pixels (a few hundred scans of it decode at once).
void Check_Scan_Count(const QByteArray &file)
{
    const char *format = Picture_Format_Of(file);
    if (!format || qstrcmp(format, "JPEG") != 0)
        return;
    const TJpegFrame frame = Read_Jpeg_Frame(file);
    if (!frame.Valid() || frame.Scans > MaxJpegScans || qint64(frame.Size.width()) * frame.Size.height() > 256 * 256
        || frame.HeldBytes > (qint64(4) << 20))
        return;
    const int read = Libjpeg_Scans_Read(file, frame.Scans);
    if (read > frame.Scans)
        Fail("libjpeg reads more scans than were counted",
             QStringLiteral("%1 read, %2 counted").arg(read).arg(frame.Scans));
}

extern "C" int LW_FUZZ_INIT(image_files)(int *argc, char ***argv)
{
    TOffscreenApp<QGuiApplication>::Start(argc, argv);
    return 0;
}

// Frames and pixels one input may cost: a graphic is decoded at most twice
// (loaded, and a bitmap once more from what it saves); a GIF once on loading,
// up to its bounded frames for the frame chosen, and one frame per step.
void Check_Work(int reader, const QByteArray &file, std::uint64_t frames0, std::uint64_t pixels0,
                std::uint64_t readers0, std::uint64_t metadata0)
{
    if (PictureMetadataBytesHanded() != metadata0)
        Fail("compressed text or a colour profile reached a decoder",
             QStringLiteral("%1 bytes").arg(PictureMetadataBytesHanded() - metadata0));
    // Bytes of a PNG (or an icon holding one) whose chunk runs past them
    // reach no decoder: libpng would allocate what the chunk declares. The
    // readers that open bytes by what they are, and the one named for them.
    if (const char *format = Picture_Format_Of(file); format && !Picture_Structure_Fault(file, format).isEmpty()) {
        const bool named = (reader == 2 && qstrcmp(format, "PNG") == 0) || (reader == 1 && qstrcmp(format, "ICO") == 0);
        if ((reader >= 4 || named) && PictureReadersOpened() != readers0)
            Fail("a picture whose chunk runs past its bytes reached a decoder", Picture_Structure_Fault(file, format));
    }
    const std::uint64_t frames = PictureFramesDecoded() - frames0;
    const std::uint64_t pixels = PicturePixelsDecoded() - pixels0;
    std::uint64_t maxFrames = 2;
    std::uint64_t maxPixels = 2 * std::uint64_t(MaxDecodedPixels);
    if (reader == 5) {
        maxFrames = 1 + THTMLPicture::MaxAnimationFrames + 3;
        maxPixels = 4 * std::uint64_t(MaxDecodedPixels) + std::uint64_t(THTMLPicture::MaxAnimationPixels);
    }
    if (frames > maxFrames || pixels > maxPixels)
        Fail("unbounded decoding", QStringLiteral("%1 frames, %2 pixels").arg(frames).arg(pixels));
    const char *format = Picture_Format_Of(file);
    if (frames > 0 && format && qstrcmp(format, "JPEG") == 0) {
        const TJpegFrame frame = Read_Jpeg_Frame(file);
        if (frame.HeldBytes > MaxHeldDecodingBytes)
            Fail("a JPEG decoded past the memory bound");
        if (frame.Scans > MaxJpegScans
            || (frame.WholeImageHeld
                && (frame.ScanBlocks > MaxJpegScanBlocks || frame.ScanPositions > MaxJpegScanPositions)))
            Fail("a JPEG decoded past the bound of its scans", QStringLiteral("%1 scans, %2 blocks, %3 positions")
                                                                   .arg(frame.Scans)
                                                                   .arg(frame.ScanBlocks)
                                                                   .arg(frame.ScanPositions));
    }
}

} // namespace

extern "C" int LW_FUZZ_TEST(image_files)(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 18)
        return 0;
    const QByteArray file(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const std::uint64_t frames0 = PictureFramesDecoded();
    const std::uint64_t pixels0 = PicturePixelsDecoded();
    const std::uint64_t readers0 = PictureReadersOpened();
    const std::uint64_t metadata0 = PictureMetadataBytesHanded();
    const int reader = data[0] % 7;
    switch (reader) {
    case 0: {
        TBitmap b;
        Check_Graphic(b, file, true);
        break;
    }
    case 1: {
        TIcon i;
        Check_Graphic(i, file, false);
        break;
    }
    case 2: {
        TPngImage p;
        Check_Graphic(p, file, false);
        break;
    }
    case 3: {
        TJPEGImage j;
        Check_Graphic(j, file, false);
        break;
    }
    case 4: Check_Flag(file, data[1]); break;
    case 5: Check_Gif(file, data[1]); break;
    case 6: Check_Named_In_Html(file); break;
    }
    Check_Work(reader, file, frames0, pixels0, readers0, metadata0);
    Check_Scan_Count(file);
    return 0;
}

} // namespace image_files_fuzz
