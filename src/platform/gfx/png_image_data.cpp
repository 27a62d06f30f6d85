/*
 * Computes how many bytes of filtered rows a PNG header calls for, and rewrites image data that
 * inflates well past them. The row count from Png_Row_Bytes is the `rows` that Png_Image_Data_Cut
 * takes. The cut makes a counting pass over the IDAT spans first, and only when that pass reaches
 * its limit does a second pass inflate the rows again and feed them to deflate. Both passes go
 * through InflateSpans, which works in 64 KB pieces and adds to one shared counter.
 */
#include "png_image_data.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include <zlib.h>

namespace {

// Relaxed order is enough: this is a tally, and no other data is published through it.
std::atomic<std::uint64_t> ImageDataInflated{0};

// Reads four bytes, highest first, so 00 00 01 00 gives 256. The caller must make sure that i + 3
// lies inside the array.
std::uint32_t PngWordAt(const QByteArray &d, qsizetype i)
{
    // Through plain char, a byte of 0x80 or more could be sign-extended and spoil the higher bits.
    const auto *b = reinterpret_cast<const std::uint8_t *>(d.constData() + i);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// Inflates the spans' bytes, one after another as one stream, handing the
// output to `take(bytes, count)` in pieces, until `most` bytes are made,
// the stream ends or breaks, or the spans end. The bytes made.
template <class TTake>
qint64 InflateSpans(const QByteArray &d, const std::vector<std::pair<qsizetype, qsizetype>> &spans, qint64 most,
                    bool &ended, TTake take)
{
    ended = false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return 0;
    unsigned char out[64 * 1024];
    qint64 made = 0;
    bool stop = false;
    // The zlib state lives across spans, so a stream split between chunks at any byte carries on
    // where it stopped.
    for (const auto &[first, past] : spans) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(d.constData() + first));
        z.avail_in = uInt(past - first);
        while (!stop && z.avail_in > 0) {
            if (made >= most) {
                stop = true;
                break;
            }
            // Capping the room keeps `made` from passing `most`, so reaching the limit shows as
            // made == most.
            const uInt room = uInt(std::min<qint64>(sizeof out, most - made));
            z.next_out = out;
            z.avail_out = room;
            const int status = inflate(&z, Z_NO_FLUSH);
            const qint64 got = qint64(room - z.avail_out);
            ImageDataInflated.fetch_add(std::uint64_t(got), std::memory_order_relaxed);
            if (got > 0)
                take(out, got);
            made += got;
            ended = status == Z_STREAM_END;
            // Z_BUF_ERROR without output means no progress; going on would loop forever on the
            // same input.
            if (ended || (status != Z_OK && status != Z_BUF_ERROR) || (status == Z_BUF_ERROR && got == 0))
                stop = true;
        }
        if (stop)
            break;
    }
    inflateEnd(&z);
    return made;
}

void AppendIdat(QByteArray &out, const QByteArray &data)
{
    const auto put = [&out](std::uint32_t v) {
        for (int k = 3; k >= 0; --k)
            out.append(char((v >> (8 * k)) & 0xFF));
    };
    put(std::uint32_t(data.size()));
    const qsizetype type = out.size();
    out.append("IDAT", 4);
    out.append(data);
    // A PNG chunk's CRC covers its type and data but not its length, hence the start at `type` and
    // the 4 extra bytes.
    put(std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(out.constData() + type), uInt(data.size() + 4))));
}

} // namespace

qint64 Png_Row_Bytes(const QByteArray &ihdr)
{
    if (ihdr.size() < 13)
        return -1;
    // Held in 64 bits, a header value of 2^31 or more stays positive and is caught by the INT_MAX
    // test.
    const qint64 width = PngWordAt(ihdr, 0), height = PngWordAt(ihdr, 4);
    const int depth = std::uint8_t(ihdr[8]), colourType = std::uint8_t(ihdr[9]);
    const int compression = std::uint8_t(ihdr[10]), filter = std::uint8_t(ihdr[11]), interlace = std::uint8_t(ihdr[12]);
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX || compression != 0 || filter != 0
        || interlace > 1)
        return -1;
    int samples = 0;
    bool depthTaken = false;
    switch (colourType) {
    case 0: // grey
        samples = 1;
        depthTaken = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3: // palette
        samples = 1;
        depthTaken = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2: // colour
    case 4: // grey and alpha
    case 6: // colour and alpha
        samples = colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
        depthTaken = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    if (!depthTaken)
        return -1;
    const qint64 bitsPerPixel = qint64(samples) * depth;
    // Pixels are packed and each row is rounded up to whole bytes after its filter byte: 10 pixels
    // of 1 bit take 1 + 2 = 3 bytes. A pass without columns or rows has no filter bytes either.
    const auto rows = [bitsPerPixel](qint64 across, qint64 down) {
        return across <= 0 || down <= 0 ? 0 : down * (1 + (across * bitsPerPixel + 7) / 8);
    };
    if (interlace == 0)
        return rows(width, height);
    // Adam7: each pass's first column and row, and its steps.
    static constexpr int Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 bytes = 0;
    // Rounding up counts the pixels a pass touches. The second pass starts at column 4 in steps of
    // 8: a width of 5 gives (5 - 4 + 7) / 8 = 1 column, a width of 4 gives 0.
    for (const auto &p : Passes)
        bytes += rows((width - p[0] + p[2] - 1) / p[2], (height - p[1] + p[3] - 1) / p[3]);
    return bytes;
}

bool Png_Image_Data_Cut(const QByteArray &png, const std::vector<std::pair<qsizetype, qsizetype>> &data, qint64 rows,
                        QByteArray &idat)
{
    bool ended = false;
    // The extra byte tells a stream that just fills the slack from one that exceeds it. For 16448
    // bytes of rows the limit is 81985, so a stream making 81984 is left alone.
    const qint64 most = rows + PngImageDataSlack + 1;
    const qint64 made = InflateSpans(png, data, most, ended, [](const unsigned char *, qint64) {});
    if (made < most)
        return false;
    // It runs on: the rows alone, compressed again, a piece at a time.
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK)
        return false;
    QByteArray stream;
    unsigned char out[64 * 1024];
    const auto deflateSome = [&](const unsigned char *bytes, qint64 count, int flush) {
        z.next_in = const_cast<Bytef *>(bytes);
        z.avail_in = uInt(count);
        // A full output buffer may mean deflate holds more, so it is called again until it leaves
        // room; by then it has also taken all the input.
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            stream.append(reinterpret_cast<const char *>(out), qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    };
    InflateSpans(png, data, rows, ended, [&](const unsigned char *bytes, qint64 count) {
        deflateSome(bytes, count, Z_NO_FLUSH);
    });
    // Finishing writes what deflate still holds and the stream's closing checksum, without which
    // the stream would be incomplete.
    deflateSome(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // A chunk holds at most 2^31 - 1 bytes.
    constexpr qsizetype MaxChunk = 0x7FFFFFFF;
    QByteArray chunks;
    for (qsizetype at = 0; at < stream.size() || at == 0; at += MaxChunk)
        AppendIdat(chunks, stream.mid(at, MaxChunk));
    // Set only once everything is built, so the earlier returns leave the caller's `idat`
    // untouched.
    idat = chunks;
    return true;
}

std::uint64_t PngImageDataInflated() { return ImageDataInflated.load(std::memory_order_relaxed); }
