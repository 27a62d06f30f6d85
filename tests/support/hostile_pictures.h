#pragma once

// Picture files that declare far more than they hold, as users' folders and
// fuzzers hand them to the program, and a counter of the decoding they cause.

#include "platform/gfx/picture_decode.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <zlib.h>

// 70 bytes of a bitmap declaring 16,384,002 x 2 pixels of 32 bits (a unit the
// picture fuzz target met, which took a window half a minute and a gigabyte).
inline QByteArray Wide_Bitmap_70()
{
    return QByteArray::fromBase64(
        "Qk1GAAAAAAAAADYAAAAoAAAAAgD6AAIAAAABACAAAAAAABAAAAATCwAAEwsAAAAAAAAAAIAA/wAAPAAAgP8AWoD/PFqA/w==");
}

// A GIF89a with a logical screen of the given size, a two-colour table (black,
// white), a looping extension and `frames` frames, each a graphic control
// extension (delay 10) and an image of frameWidth x frameHeight at x = i % 3
// whose data holds one white pixel (the decoder leaves the rest of the box).
inline QByteArray Animated_Gif(int screenWidth, int screenHeight, int frames, int frameWidth = 1,
                               int frameHeight = 1)
{
    const auto word = [](QByteArray &out, int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    QByteArray out("GIF89a");
    word(out, screenWidth);
    word(out, screenHeight);
    out.append("\x80\x00\x00", 3);
    out.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        out.append("\x21\xF9\x04\x00", 4);
        word(out, 10);
        out.append("\x00\x00", 2);
        out.append('\x2C');
        word(out, i % 3);
        word(out, 0);
        word(out, frameWidth);
        word(out, frameHeight);
        out.append('\x00');
        out.append("\x02\x02\x4C\x01\x00", 5); // codes: clear, 1, end of data
    }
    out.append(';');
    return out;
}

// A JPEG of headers and a few bytes of scan data, as a hostile file is (a few
// hundred bytes): it declares width x height in components sampled as given
// (h << 4 | v each), coded with the frame marker given (0xC0 baseline, 0xC2
// progressive), its first scan holding the first scanComponents components
// (0: all, or the first four, as many as a scan holds). Its tables are the
// smallest libjpeg takes: one code for a zero DC difference and one for the
// end of a block.
inline QByteArray Jpeg_Headers_Only(int width, int height, std::initializer_list<int> sampling = {0x22, 0x11, 0x11},
                                    int frameMarker = 0xC2, int scanComponents = 0)
{
    const auto segment = [](QByteArray &out, int marker, const QByteArray &body) {
        out.append(char(0xFF)).append(char(marker));
        out.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
        out.append(body);
    };
    const auto word = [](QByteArray &out, int v) { out.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); };
    QByteArray out("\xFF\xD8", 2);
    segment(out, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame(1, char(8));
    word(frame, height);
    word(frame, width);
    frame.append(char(sampling.size()));
    int id = 1;
    for (int s : sampling)
        frame.append(char(id++)).append(char(s)).append('\0');
    segment(out, frameMarker, frame);
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
    segment(out, 0xC4, QByteArray(1, '\x00') + oneCode);
    segment(out, 0xC4, QByteArray(1, '\x10') + oneCode);
    const int inScan = scanComponents > 0 ? scanComponents : std::min(int(sampling.size()), 4); // a scan's most
    QByteArray scan(1, char(inScan));
    for (int c = 1; c <= inScan; ++c)
        scan.append(char(c)).append('\0');
    scan.append(frameMarker == 0xC2 ? QByteArray("\x00\x00\x00", 3) : QByteArray("\x00\x3F\x00", 3));
    segment(out, 0xDA, scan);
    out.append(QByteArray(16, '\0'));
    out.append("\xFF\xD9", 2);
    return out;
}

// A progressive grey JPEG of width x height of `scans` scans: its first scan
// (the DC coefficients) and then empty scans of the AC coefficients, eleven
// bytes each with their one byte of data, as a hostile file repeats them:
// each walks every block of the picture. A few kilobytes hold hundreds.
// With dc set, the scans after the first refine the DC coefficients (one
// position a block each) instead.
inline QByteArray Jpeg_Empty_Scans(int width, int height, int scans, bool dc = false)
{
    QByteArray out = Jpeg_Headers_Only(width, height, {0x11});
    out.chop(2); // the end of the image
    const QByteArray empty = dc ? QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x10\x00", 11)
                                : QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00\x00", 11);
    for (int i = 1; i < scans; ++i)
        out.append(empty);
    out.append("\xFF\xD9", 2);
    return out;
}

// The JPEG with `bytes` put right after its first scan's data (before the
// second scan), where a marker reader meets them between two scans.
inline QByteArray Jpeg_After_First_Scan(QByteArray jpeg, const QByteArray &bytes)
{
    const qsizetype second = jpeg.indexOf(QByteArray("\xFF\xDA", 2), jpeg.indexOf(QByteArray("\xFF\xDA", 2)) + 2);
    return second < 0 ? jpeg : jpeg.insert(second, bytes);
}

// The JPEG with a restart after every MCU (a segment right after its start):
// the decoder then looks for a marker after each MCU, and passes one it does
// not expect.
inline QByteArray Jpeg_With_Restarts(QByteArray jpeg)
{
    return jpeg.insert(2, QByteArray("\xFF\xDD\x00\x04\x00\x01", 6));
}

// An icon whose directory names one size (16 x 16) and whose one entry holds
// a PNG of another.
inline QByteArray Icon_Holding_Png(const QByteArray &png, int declaredSide = 16)
{
    QByteArray out("\0\0\1\0\1\0", 6);
    out.append(char(declaredSide)).append(char(declaredSide)).append('\0').append('\0');
    out.append("\1\0\x20\0", 4); // one plane, 32 bits
    const auto dword = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    dword(quint32(png.size()));
    dword(22);
    return out + png;
}

// A PNG chunk: its length, type, data and checksum.
inline QByteArray Png_Chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    const QByteArray typeAndData = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size()))),
                 crc.data());
    return out + crc;
}

// A zlib stream that inflates to `bytes` zero bytes (about a thousandth of
// that long).
inline QByteArray Zlib_Zeros(qsizetype bytes)
{
    const QByteArray zeros(bytes, '\0');
    uLongf size = compressBound(uLong(bytes));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(zeros.constData()),
              uLong(bytes), 9);
    out.resize(qsizetype(size));
    return out;
}

// The data of a chunk of the type that libpng inflates, holding a zlib
// stream: compressed text ("zTXt"), international text flagged compressed
// ("iTXt"), a colour profile ("iCCP").
inline QByteArray Png_Compressed_Chunk(const QByteArray &type, const QByteArray &stream)
{
    if (type == "iTXt")
        return Png_Chunk(type, QByteArray("Comment\0\1\0\0\0", 13) + stream);
    if (type == "iCCP")
        return Png_Chunk(type, QByteArray("profile\0\0", 9) + stream);
    return Png_Chunk(type, QByteArray("Comment\0\0", 9) + stream);
}

// The image as Qt writes it in PNG, with `chunks` put right after its
// header chunk (the first, 33 bytes into the file).
inline QByteArray Png_With_Chunks(const QImage &image, const QByteArray &chunks)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.insert(33, chunks);
}

// A PNG of 4 x 4 pixels of one colour holding `count` chunks of the type
// (see Png_Compressed_Chunk), each inflating to `inflated` bytes: libpng
// inflates them all while the picture's size is asked. A thousand such
// chunks of 7 MiB each, 7 MB of file, took Qt's reader 48 s.
inline QByteArray Png_Inflating_Chunks(const QByteArray &type, int count, qsizetype inflated,
                                       QRgb colour = qRgb(10, 120, 230))
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return Png_With_Chunks(image, Png_Compressed_Chunk(type, Zlib_Zeros(inflated)).repeated(count));
}

// ---- walks before a decoder: JPEG segments, GIF codes, PNG image data ----

// Where segments go into a JPEG (see Jpeg_With_Segments).
enum class TJpegPlace
{
    BeforeFrame, // right after the start of image
    BeforeScan,  // between the frame's header and the first scan
    AfterScan,   // after the last scan's data, before the end of image
};

// The JPEG with `count` copies of the segment (marker and body, its length
// word made here) put at the place.
inline QByteArray Jpeg_With_Segments(QByteArray jpeg, TJpegPlace place, int count, int marker = 0xE1,
                                     const QByteArray &body = {})
{
    QByteArray one;
    one.append(char(0xFF)).append(char(marker));
    one.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    one.append(body);
    const qsizetype at = place == TJpegPlace::BeforeFrame  ? 2
                         : place == TJpegPlace::BeforeScan ? jpeg.indexOf(QByteArray("\xFF\xDA", 2))
                                                           : jpeg.size() - 2;
    return jpeg.insert(at, one.repeated(count));
}

// A GIF frame's LZW codes as an encoder writes them: each code in the width
// the decoder then reads (growing with the table up to 12 bits, back to the
// first width after a clear), and the pixels each makes, counted as a
// decoder makes them, so a test knows what its codes make.
class TGifCodes
{
public:
    explicit TGifCodes(int rootBits = 2) : FRootBits(rootBits), FClear(1 << rootBits), FBits(rootBits + 1) { Clear(); }

    // The clear code (in the width the table has grown to): the table and
    // the code width start again.
    void Clear()
    {
        Put(FClear);
        FBits = FRootBits + 1;
        FNext = FClear + 2;
        FFirst = true;
    }
    void End() { Put(FClear + 1); }
    // A code naming the entry `code` (a root below the clear code, or an
    // entry the table holds); Repeat names the entry about to be made.
    void Code(int code) { Made(code < FClear ? 1 : code >= FNext ? Length(FOld) + 1 : FLength[size_t(code)], code); }
    void Repeat() { Made(Length(FOld) + 1, FNext); }

    int Next() const { return FNext; }
    qint64 Length(int code) const { return code < FClear ? 1 : FLength[size_t(code)]; }
    qint64 Pixels() const { return FPixels; }
    qint64 Codes() const { return FCodes; }
    QByteArray Bytes() const
    {
        QByteArray out = FOut;
        if (FHeld > 0)
            out.append(char(FAcc & 0xFF));
        return out;
    }

private:
    void Put(int code)
    {
        FAcc |= std::uint32_t(code) << FHeld;
        FHeld += FBits;
        while (FHeld >= 8) {
            FOut.append(char(FAcc & 0xFF));
            FAcc >>= 8;
            FHeld -= 8;
        }
        ++FCodes;
    }
    void Made(qint64 length, int code)
    {
        Put(code);
        FPixels += length;
        if (!FFirst && FNext < 4096) {
            FLength[size_t(FNext)] = Length(FOld) + 1;
            ++FNext;
            if (FNext >= (1 << FBits) && FBits < 12)
                ++FBits;
        }
        FFirst = false;
        FOld = code;
    }

    int FRootBits;
    int FClear;
    int FBits = 0;
    int FNext = 0;
    int FOld = 0;
    bool FFirst = true;
    qint64 FPixels = 0;
    qint64 FCodes = 0;
    std::uint32_t FAcc = 0;
    int FHeld = 0;
    QByteArray FOut;
    std::vector<qint64> FLength = std::vector<qint64>(4096, 0);
};

// One image of a GIF: its box and its codes (with the root width they were
// written in).
struct TGifFrame
{
    int Width;
    int Height;
    int RootBits;
    QByteArray Codes;
};

// A GIF89a of the frames on a screen covering them all, a grey colour table
// of 2^rootBits entries (the largest root width of the frames), each frame at
// 0, 0 after a graphic control extension (delay 10), its codes in sub-blocks
// of 255 bytes.
inline QByteArray Gif_Of_Frames(const std::vector<TGifFrame> &frames)
{
    const auto word = [](QByteArray &out, int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    int w = 1, h = 1, bits = 2;
    for (const TGifFrame &f : frames) {
        w = std::max(w, f.Width);
        h = std::max(h, f.Height);
        bits = std::max(bits, f.RootBits);
    }
    QByteArray out("GIF89a");
    word(out, w);
    word(out, h);
    out.append(char(0x80 | (bits - 1))).append('\0').append('\0');
    for (int i = 0; i < (1 << bits); ++i)
        out.append(QByteArray(3, char(i * 255 / ((1 << bits) - 1))));
    if (frames.size() > 1)
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const TGifFrame &f : frames) {
        out.append("\x21\xF9\x04\x00", 4);
        word(out, 10);
        out.append("\x00\x00", 2);
        out.append('\x2C');
        word(out, 0);
        word(out, 0);
        word(out, f.Width);
        word(out, f.Height);
        out.append('\0');
        out.append(char(f.RootBits));
        for (qsizetype at = 0; at < f.Codes.size(); at += 255) {
            const QByteArray block = f.Codes.mid(at, 255);
            out.append(char(block.size())).append(block);
        }
        out.append('\0');
    }
    out.append(';');
    return out;
}

// An encoder's codes for the pixels (each below 2^rootBits): LZW as GIF
// writers do it, a clear code first and, with clears, another each time the
// table fills (without, the full table is kept to the end: a deferred
// clear), the end code last.
inline TGifCodes Gif_Encoded(const QByteArray &pixels, int rootBits, bool clears)
{
    TGifCodes codes(rootBits);
    std::vector<std::vector<int>> children; // by entry, then by byte: the longer entry
    const int roots = 1 << rootBits;
    const auto reset = [&] { children.assign(4096, std::vector<int>(roots, -1)); };
    reset();
    // The encoder makes each entry as it writes a code; the decoder makes
    // it a code later (it learns the entry's last byte from the next code).
    int next = (1 << rootBits) + 2;
    int current = -1;
    for (const char c : pixels) {
        const int byte = std::uint8_t(c) & (roots - 1);
        if (current < 0) {
            current = byte;
            continue;
        }
        const int longer = children[size_t(current)][size_t(byte)];
        if (longer >= 0) {
            current = longer;
            continue;
        }
        codes.Code(current);
        if (next < 4096)
            children[size_t(current)][size_t(byte)] = next++;
        if (clears && next >= 4096) {
            codes.Clear();
            reset();
            next = (1 << rootBits) + 2;
        }
        current = byte;
    }
    if (current >= 0)
        codes.Code(current);
    codes.End();
    return codes;
}

// Pixels of a picture w x h that repeat often enough to make long entries.
inline QByteArray Gif_Pattern(int w, int h, int rootBits)
{
    QByteArray pixels(qsizetype(w) * h, '\0');
    for (qsizetype i = 0; i < pixels.size(); ++i)
        pixels[i] = char(((i / w) / 3 + (i % w) / 5 + (i * 7 % 13 == 0 ? 1 : 0)) % (1 << rootBits));
    return pixels;
}

// A zlib stream of the bytes followed by `zeros` zero bytes, made a piece at
// a time (the zeros are never held).
inline QByteArray Zlib_Then_Zeros(const QByteArray &bytes, qint64 zeros)
{
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray out;
    QByteArray piece(1 << 16, '\0');
    std::vector<unsigned char> buffer(1 << 16);
    const auto feed = [&](const char *data, qint64 count, int flush) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = uInt(count);
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(bytes.constData(), bytes.size(), Z_NO_FLUSH);
    for (qint64 left = zeros; left > 0; left -= piece.size())
        feed(piece.constData(), std::min<qint64>(left, piece.size()), Z_NO_FLUSH);
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// The PNG's image data (its IDAT chunks' data, one after another) inflated:
// the filtered rows an encoder wrote.
inline QByteArray Png_Rows(const QByteArray &png)
{
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + length;
    }
    QByteArray rows;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef *>(stream.data());
    z.avail_in = uInt(stream.size());
    std::vector<unsigned char> buffer(1 << 16);
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer.data();
        z.avail_out = uInt(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        rows.append(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size() - z.avail_out));
    }
    inflateEnd(&z);
    return rows;
}

// The PNG with its IDAT chunks replaced by one holding `stream`, where the
// first stood (the other chunks as they were).
inline QByteArray Png_With_Stream(const QByteArray &png, const QByteArray &stream)
{
    QByteArray out = png.left(8);
    bool put = false;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) != "IDAT")
            out += png.mid(at, 12 + length);
        else if (!put) {
            out += Png_Chunk("IDAT", stream);
            put = true;
        }
        at += 12 + length;
    }
    return out;
}

// The PNG whose image data runs on `zeros` bytes past its rows (its rows and
// then the zeros, in one zlib stream): libpng inflated the lot.
inline QByteArray Png_Running_On(const QByteArray &png, qint64 zeros)
{
    return Png_With_Stream(png, Zlib_Then_Zeros(Png_Rows(png), zeros));
}

// The decoding done between its making and a read: frames and their pixels.
class TDecodeCount
{
public:
    TDecodeCount() : FFrames(PictureFramesDecoded()), FPixels(PicturePixelsDecoded()) {}
    std::uint64_t Frames() const { return PictureFramesDecoded() - FFrames; }
    std::uint64_t Pixels() const { return PicturePixelsDecoded() - FPixels; }

private:
    std::uint64_t FFrames;
    std::uint64_t FPixels;
};
