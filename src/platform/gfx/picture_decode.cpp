#include "picture_decode.h"

#include "bitmap.h"
#include "gif_codes.h"
#include "jpeg_frame.h"
#include "png_image_data.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <climits>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::atomic<std::uint64_t> FramesDecoded{0};
std::atomic<std::uint64_t> PixelsDecoded{0};
std::atomic<std::uint64_t> ReadersOpened{0};
std::atomic<std::uint64_t> MetadataBytesHanded{0};

// A format that scales while decoding still reads the whole file; libjpeg
// decodes at an eighth of the size at best, so a picture of more than 64
// times the floor's pixels is refused even where it could be scaled.
constexpr qint64 MaxScaledSourcePixels = 64 * MaxDecodedPixels;

std::uint16_t WordAt(const QByteArray &d, qsizetype i)
{
    if (i < 0 || i + 1 >= d.size())
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[i]) | (static_cast<std::uint8_t>(d[i + 1]) << 8));
}

bool Within(QSize size, TPictureLimits limits)
{
    return size.width() <= limits.MaxWidth && size.height() <= limits.MaxHeight
           && qint64(size.width()) * size.height() <= MaxDecodedPixels;
}

std::uint32_t DwordAt(const QByteArray &d, qsizetype i)
{
    return WordAt(d, i) | (std::uint32_t(WordAt(d, i + 2)) << 16);
}

// An icon's picture of 24 bits holds no alpha: which pixels show is said by
// its AND mask, one bit a pixel (set: transparent), rows bottom-up and
// padded to 32 bits, after the colour rows. Qt's reader honours the mask of
// a palette picture and reads a 32-bit one's alpha, but leaves a 24-bit
// picture opaque, its hidden pixels on their background colour (most often
// a white or black square around the icon). `entry` is the picture's place
// in the icon's directory. Applied only to the layout Qt reads the colours
// of (a header of 40 bytes, no colour table), and only when the whole mask
// is there.
void ApplyIconMask(QImage &image, const QByteArray &d, int entry)
{
    if (entry < 0 || WordAt(d, 4) <= entry)
        return;
    const qsizetype at = DwordAt(d, 6 + 16 * qsizetype(entry) + 12);
    if (at <= 0 || at + 40 > d.size() || DwordAt(d, at) != 40)
        return;
    const qint64 width = qint32(DwordAt(d, at + 4));
    const qint64 height = qint32(DwordAt(d, at + 8)) / 2; // colour rows and mask rows
    if (WordAt(d, at + 14) != 24 || DwordAt(d, at + 16) != 0 || DwordAt(d, at + 32) != 0
        || image.size() != QSize(int(width), int(height)) || width <= 0 || height <= 0)
        return;
    const qint64 colourStride = (width * 24 + 31) / 32 * 4;
    const qint64 maskStride = (width + 31) / 32 * 4;
    const qint64 mask = at + 40 + colourStride * height;
    if (mask + maskStride * height > d.size())
        return;
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const auto *bits = reinterpret_cast<const std::uint8_t *>(d.constData() + mask);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t *row = bits + maskStride * (height - 1 - y);
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x >> 3] & (0x80 >> (x & 7)))
                pixels[x] &= 0x00FFFFFFu;
    }
}

// How many bytes an uncompressed bitmap's file lacks of the rows its header
// declares (0 when they are all there). Qt's reader stops at the end of the
// data and hands out the picture anyway, its missing rows never written:
// they would show whatever the memory held before. Rows are padded to 32
// bits and start where the file header says. A compressed bitmap (run
// lengths, or a PNG or JPEG inside) is left to the reader, which clears its
// picture before decoding the runs; so is a header this does not know.
// `padding` gets the last row's padding, which some writers leave out.
qint64 BitmapBytesMissing(const QByteArray &d, qint64 &padding)
{
    padding = 0;
    const std::uint32_t headerSize = DwordAt(d, 14);
    qint64 width = 0, height = 0;
    int bpp = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        width = WordAt(d, 18);
        height = std::int16_t(WordAt(d, 20));
        bpp = WordAt(d, 24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = qint32(DwordAt(d, 18));
        height = qint32(DwordAt(d, 22));
        bpp = WordAt(d, 28);
        compression = DwordAt(d, 30);
    } else {
        return 0;
    }
    constexpr std::uint32_t Rgb = 0, Bitfields = 3, AlphaBitfields = 6;
    if (compression != Rgb && compression != Bitfields && compression != AlphaBitfields)
        return 0;
    const qint64 start = DwordAt(d, 10);
    if (width <= 0 || bpp <= 0 || bpp > 32 || start < 14 + qint64(headerSize))
        return 0;
    const qint64 rows = height < 0 ? -height : height;
    const qint64 stride = (width * bpp + 31) / 32 * 4;
    padding = stride - (width * bpp + 7) / 8;
    // A header may declare rows of gigabytes each, and billions of them: a
    // product past what a file can hold lacks more than any file has.
    const qint64 room = std::numeric_limits<qint64>::max() - start;
    if (rows > 0 && stride > room / rows)
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(0, start + stride * rows - d.size());
}

std::uint32_t BigEndianAt(const QByteArray &d, qsizetype i)
{
    if (i < 0 || i + 4 > d.size())
        return 0;
    const auto *b = reinterpret_cast<const std::uint8_t *>(d.constData() + i);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

// A PNG of 16-bit grey or colour samples may name one colour transparent
// (its tRNS chunk, a 16-bit value per sample). Qt's reader gets the pixels of
// 16-bit colour right, but the transparency of such a picture wrong: it
// clears pixels of other colours and leaves many of the named one opaque.
// So the chunk is taken out of the bytes Qt reads (chunks stand on their
// own, each with its own checksum) and the colour applied to what Qt gives,
// sample by sample at full precision. Returns whether the chunk was found.
bool TakePng16Key(QByteArray &d, QRgba64 &key)
{
    if (d.size() < 33 || BigEndianAt(d, 8) != 13 || d.mid(12, 4) != "IHDR")
        return false;
    const int depth = std::uint8_t(d[24]);
    const int colourType = std::uint8_t(d[25]);
    if (depth != 16 || (colourType != 0 && colourType != 2))
        return false;
    qsizetype at = 8;
    while (at + 12 <= d.size()) {
        const qint64 length = BigEndianAt(d, at);
        const QByteArray type = d.mid(at + 4, 4);
        if (length > d.size() - at - 12 || type == "IDAT" || type == "IEND")
            return false;
        if (type == "tRNS") {
            const auto sample = [&d, at](int i) {
                return std::uint16_t((std::uint8_t(d[at + 8 + 2 * i]) << 8) | std::uint8_t(d[at + 9 + 2 * i]));
            };
            if (colourType == 0 && length == 2)
                key = QRgba64::fromRgba64(sample(0), sample(0), sample(0), 0xFFFF);
            else if (colourType == 2 && length == 6)
                key = QRgba64::fromRgba64(sample(0), sample(1), sample(2), 0xFFFF);
            else
                return false;
            d.remove(at, 12 + length);
            return true;
        }
        at += 12 + length;
    }
    return false;
}

const char PngSignature[] = "\x89PNG\r\n\x1A\n";

// A chunk's type as a message shows it: its four letters, or their codes
// when they are not letters.
QString ChunkTypeText(const QByteArray &type)
{
    for (const char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return QString::fromLatin1(type.toHex(' '));
    return QString::fromLatin1(type);
}

// Bytes [First, Past) of a file that a decoder is handed as With instead
// (nothing, for a chunk taken out).
struct TByteEdit
{
    qint64 First;
    qint64 Past;
    QByteArray With;
};

// Edits in the order of the file, apart.
using TByteEdits = std::vector<TByteEdit>;

// What a walk of a PNG's chunks gathers besides its fault: the chunks a
// decoder is not handed (see IsDroppedChunk) and, when asked, the image data
// cut where its rows end (png_image_data.h).
struct TPngEdits
{
    TByteEdits *Dropped = nullptr;
    TByteEdits *Cut = nullptr;
};

// Chunks libpng inflates while it reads a PNG's header (compressed text,
// international text, which may be compressed, and a colour profile): each
// may inflate to megabytes, libpng's cap for one chunk, and libpng reads a
// thousand of them; a file of a few megabytes holding them took a minute
// before its size was known. Their text and profile give the picture no
// pixel (the program shows neither, and Qt applies a profile to no pixel it
// reads), so they are taken out of the bytes a decoder is handed. Every
// other chunk stands as it was, its checksum intact: a chunk's checksum
// covers its own type and data only.
bool IsDroppedChunk(const QByteArray &type)
{
    return type == "zTXt" || type == "iTXt" || type == "iCCP";
}

// The chunks of the PNG at `at` in d, walked up to `end` (exclusive) or to
// IEND; empty when each one's declared length fits what follows it. A file
// cut inside a chunk's length field declares nothing and is left to the
// decoder, which stops there. `edits` gets what a decoder is handed
// otherwise.
QString PngChunkFault(const QByteArray &d, qsizetype at, qsizetype end, TPngEdits edits = {})
{
    constexpr qint64 MaxChunkLength = 0x7FFFFFFF;
    qsizetype p = at + 8;
    // The header's data, and the data of the IDAT chunks that follow one
    // another from the first: what libpng inflates as the picture's stream
    // (an IDAT after another chunk is passed unread).
    QByteArray header;
    std::vector<std::pair<qsizetype, qsizetype>> imageData;
    qsizetype imageFirst = -1, imagePast = -1;
    bool imageDone = false;
    while (end - p >= 4) {
        const qint64 length = BigEndianAt(d, p);
        const QByteArray type = d.mid(p + 4, std::min<qsizetype>(4, end - p - 4));
        const QString named = type.size() == 4 ? QStringLiteral("the %1 chunk").arg(ChunkTypeText(type))
                                               : QStringLiteral("the chunk");
        if (length > MaxChunkLength)
            return QStringLiteral("%1 at byte %2 declares %3 bytes of data, more than a chunk may hold")
                .arg(named)
                .arg(p - at)
                .arg(length);
        // After the length: the type, the data and the checksum.
        const qint64 after = end - p - 4;
        if (length + 8 > after)
            return QStringLiteral("%1 at byte %2 declares %3 bytes of data; %4 bytes follow its length, where its "
                                  "type, data and checksum take %5")
                .arg(named)
                .arg(p - at)
                .arg(length)
                .arg(after)
                .arg(length + 8);
        if (type == "IEND")
            break;
        if (edits.Dropped && IsDroppedChunk(type))
            edits.Dropped->push_back({p, p + 12 + length, {}});
        if (p == at + 8 && type == "IHDR")
            header = d.mid(p + 8, qsizetype(length));
        if (type == "IDAT" && !imageDone) {
            if (imageFirst < 0)
                imageFirst = p;
            imageData.emplace_back(p + 8, p + 8 + length);
            imagePast = p + 12 + length;
        } else if (imageFirst >= 0) {
            imageDone = true;
        }
        p += 12 + length;
    }
    if (edits.Cut && imageFirst >= 0) {
        qint64 rows = Png_Row_Bytes(header);
        // A picture of more pixels than any decode takes is refused for its
        // size on every road before a row is read: none of its rows is
        // needed.
        if (rows >= 0 && qint64(BigEndianAt(header, 0)) * BigEndianAt(header, 4) > MaxDecodedPixels)
            rows = 0;
        QByteArray idat;
        if (rows >= 0 && Png_Image_Data_Cut(d, imageData, rows, idat))
            edits.Cut->push_back({imageFirst, imagePast, idat});
    }
    return {};
}

// One picture an icon's directory names: where it starts and how many of
// the icon's bytes it takes.
struct TIconPicture
{
    qint64 Offset;
    qint64 Bytes;
};

// The entries of an icon's directory that lie within the bytes.
int IconEntries(const QByteArray &d)
{
    return d.size() < 6 ? 0 : int(std::min<qint64>(WordAt(d, 4), (d.size() - 6) / 16));
}

// The pictures of an icon stored as PNGs, each where its directory entry
// says and as long as it says, cut at the end of the bytes (what Qt's icon
// reader hands to its PNG reader), in the order of the file.
std::vector<TIconPicture> IconPngs(const QByteArray &d)
{
    std::vector<TIconPicture> pictures;
    const int entries = IconEntries(d);
    for (int i = 0; i < entries; ++i) {
        const qint64 bytes = DwordAt(d, 6 + 16 * qsizetype(i) + 8);
        const qint64 offset = DwordAt(d, 6 + 16 * qsizetype(i) + 12);
        if (offset + 8 <= d.size() && d.mid(qsizetype(offset), 8) == QByteArray(PngSignature, 8))
            pictures.push_back({offset, std::min<qint64>(bytes, d.size() - offset)});
    }
    std::sort(pictures.begin(), pictures.end(), [](const TIconPicture &a, const TIconPicture &b) {
        return std::pair(a.Offset, a.Bytes) < std::pair(b.Offset, b.Bytes);
    });
    return pictures;
}

// The pictures of an icon stored as PNGs, walked as PngChunkFault walks one.
// Entries naming the same bytes are walked once; pictures that overlap
// otherwise (or overlap the directory) would be walked more than once, as
// often as a hostile directory names them, and are refused: so the walk
// stays within the file's bytes.
QString IconPngFault(const QByteArray &d, TPngEdits edits = {})
{
    qint64 walkedTo = 6 + 16 * qint64(IconEntries(d));
    qint64 lastOffset = -1, lastBytes = -1;
    for (const TIconPicture &picture : IconPngs(d)) {
        if (picture.Offset == lastOffset && picture.Bytes == lastBytes)
            continue;
        if (picture.Offset < walkedTo)
            return QStringLiteral("its pictures overlap (the one at byte %1)").arg(picture.Offset);
        const QString fault =
            PngChunkFault(d, qsizetype(picture.Offset), qsizetype(picture.Offset + picture.Bytes), edits);
        if (!fault.isEmpty())
            return QStringLiteral("the picture at byte %1: %2").arg(picture.Offset).arg(fault);
        lastOffset = picture.Offset;
        lastBytes = picture.Bytes;
        walkedTo = picture.Offset + picture.Bytes;
    }
    return {};
}

// Why the bytes, opened as `format`, must not reach a decoder (empty when
// they may), and what a decoder is handed instead of some of them. Each
// walk is linear in the bytes, whatever they declare.
QString StructureFault(const QByteArray &data, const char *format, TPngEdits edits)
{
    if (qstricmp(format, "PNG") == 0)
        return data.startsWith(PngSignature) ? PngChunkFault(data, 0, data.size(), edits) : QString();
    if (qstricmp(format, "ICO") == 0)
        return IconPngFault(data, edits);
    if (qstricmp(format, "JPEG") == 0 && Jpeg_Metadata_Segments(data) > MaxJpegMetadataSegments)
        return QStringLiteral("it holds more than %1 application and comment segments").arg(MaxJpegMetadataSegments);
    if (qstricmp(format, "GIF") == 0)
        return Gif_Codes_Fault(data);
    return {};
}

// The bytes with the edits made. In an icon, every directory entry is moved
// to where its bytes now stand and given the length they now have; the edits
// lie past the directory.
QByteArray WithEdits(const QByteArray &d, const TByteEdits &edits, bool icon)
{
    QByteArray out;
    out.reserve(d.size());
    qint64 from = 0;
    // gone[i]: the bytes the edits before edits[i] took out, less those they put in.
    std::vector<qint64> gone;
    gone.reserve(edits.size() + 1);
    gone.push_back(0);
    for (const TByteEdit &edit : edits) {
        out.append(d.constData() + from, qsizetype(edit.First - from));
        out.append(edit.With);
        from = edit.Past;
        gone.push_back(gone.back() + (edit.Past - edit.First) - edit.With.size());
    }
    out.append(d.constData() + from, qsizetype(d.size() - from));
    if (!icon)
        return out;
    // Where byte `at` of the icon (or its end, past the last byte) now is; a
    // byte inside an edit, where that edit starts.
    const auto moved = [&edits, &gone](qint64 at) {
        const auto after = std::upper_bound(edits.begin(), edits.end(), at,
                                            [](qint64 v, const TByteEdit &e) { return v < e.First; });
        const size_t i = size_t(after - edits.begin());
        if (i == 0)
            return at;
        const TByteEdit &edit = edits[i - 1];
        return at < edit.Past ? edit.First - gone[i - 1] : at - gone[i];
    };
    const auto putDword = [&out](qsizetype i, qint64 v) {
        for (int k = 0; k < 4; ++k)
            out[i + k] = char((quint64(v) >> (8 * k)) & 0xFF);
    };
    const int entries = IconEntries(d);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = 6 + 16 * qsizetype(i);
        const qint64 bytes = DwordAt(d, entry + 8);
        const qint64 offset = DwordAt(d, entry + 12);
        const qint64 start = moved(offset);
        putDword(entry + 8, moved(offset + bytes) - start);
        putDword(entry + 12, start);
    }
    return out;
}

void ApplyPng16Key(QImage &image, QRgba64 key)
{
    image = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto *pixels = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (pixels[x].red() == key.red() && pixels[x].green() == key.green() && pixels[x].blue() == key.blue())
                pixels[x] = QRgba64::fromRgba64(0, 0, 0, 0);
    }
}

} // namespace

// Walks the blocks as the file lays them out and stops at the first byte that
// is none of them (or at the end): linear in the bytes, whatever they hold.
QSize Gif_Canvas_Size(const QByteArray &d)
{
    if (d.size() < 13 || !d.startsWith("GIF8"))
        return {};
    int w = WordAt(d, 6), h = WordAt(d, 8);
    const auto skipColourTable = [](qsizetype at, std::uint8_t packed) {
        return (packed & 0x80) ? at + 3 * (qsizetype(2) << (packed & 7)) : at;
    };
    const auto skipSubBlocks = [&d](qsizetype at) {
        while (at < d.size()) {
            const int n = static_cast<std::uint8_t>(d[at]);
            at += 1 + n;
            if (n == 0)
                break;
        }
        return at;
    };
    qsizetype at = skipColourTable(13, static_cast<std::uint8_t>(d[10]));
    while (at < d.size()) {
        const std::uint8_t introducer = static_cast<std::uint8_t>(d[at]);
        if (introducer == 0x21) {
            at = skipSubBlocks(at + 2);
        } else if (introducer == 0x2C) {
            if (at + 10 > d.size())
                break;
            w = std::max(w, WordAt(d, at + 1) + WordAt(d, at + 5));
            h = std::max(h, WordAt(d, at + 3) + WordAt(d, at + 7));
            at = skipColourTable(at + 10, static_cast<std::uint8_t>(d[at + 9]));
            at = skipSubBlocks(at + 1); // after the LZW code size
        } else {
            break; // the trailer, or bytes that are no block
        }
    }
    return QSize(w, h);
}

std::uint64_t PictureFramesDecoded() { return FramesDecoded.load(std::memory_order_relaxed); }
std::uint64_t PictureReadersOpened() { return ReadersOpened.load(std::memory_order_relaxed); }

std::uint64_t PictureMetadataBytesHanded() { return MetadataBytesHanded.load(std::memory_order_relaxed); }

QString Picture_Structure_Fault(const QByteArray &data, const char *format)
{
    return StructureFault(data, format, {});
}

std::unique_ptr<QImageReader> Open_Picture_Reader(QBuffer &buffer, const char *format, QString &fault)
{
    TByteEdits dropped, cut;
    fault = StructureFault(buffer.data(), format, {&dropped, &cut});
    if (!fault.isEmpty())
        return nullptr;
    QBuffer *device = &buffer;
    if (!dropped.empty() || !cut.empty()) {
        dropped.insert(dropped.end(), cut.begin(), cut.end());
        std::sort(dropped.begin(), dropped.end(),
                  [](const TByteEdit &a, const TByteEdit &b) { return a.First < b.First; });
        // A copy without them, which the caller's buffer owns: it lives as
        // long as the bytes it stands for, and the reader must not outlive
        // those anyway.
        device = new QBuffer(&buffer);
        device->setData(WithEdits(buffer.data(), dropped, qstricmp(format, "ICO") == 0));
    }
    if (!device->isOpen())
        device->open(QIODevice::ReadOnly);
    // What the decoder is handed, counted from the bytes it reads.
    TByteEdits handed;
    if (qstricmp(format, "PNG") == 0 || qstricmp(format, "ICO") == 0)
        StructureFault(device->data(), format, {&handed, nullptr});
    for (const TByteEdit &chunk : handed)
        MetadataBytesHanded.fetch_add(std::uint64_t(chunk.Past - chunk.First), std::memory_order_relaxed);
    auto reader = std::make_unique<QImageReader>(device, format);
    reader->setAutoDetectImageFormat(false);
    reader->setDecideFormatFromContent(false);
    ReadersOpened.fetch_add(1, std::memory_order_relaxed);
    return reader;
}

QSize Png_Header_Size(const QByteArray &head)
{
    if (head.size() < 24 || !head.startsWith(PngSignature) || head.mid(12, 4) != "IHDR")
        return {};
    const qint64 w = BigEndianAt(head, 16), h = BigEndianAt(head, 20);
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
        return {};
    return QSize(int(w), int(h));
}
std::uint64_t PicturePixelsDecoded() { return PixelsDecoded.load(std::memory_order_relaxed); }

void Set_Picture_Allocation_Floor()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(int(MaxDecodedPixels * 4 / (1024 * 1024)));
        // libjpeg reads its memory limit (in thousands of bytes) from the
        // environment each time a decoder is made, Qt's as well as ours, and
        // refuses, before allocating, a picture whose coefficients held at
        // once would pass it. A little above the bound, for its own tables
        // and rows. A limit the user set is left as it is.
        if (qEnvironmentVariableIsEmpty("JPEGMEM"))
            qputenv("JPEGMEM", QByteArray::number((MaxHeldDecodingBytes + (qint64(16) << 20)) / 1000));
    });
}

TPictureDecoder::TPictureDecoder(const QByteArray &data, const char *format, const QString &kind,
                                 TPictureLimits limits)
    : FData(data), FBuffer(std::make_unique<QBuffer>(&FData))
{
    Set_Picture_Allocation_Floor();
    const QString invalid = QStringLiteral("%1 image is not valid").arg(kind);
    // Of a bitmap's rows only the last one's padding may be missing: it
    // holds no pixel and is made up; anything more is a file cut short.
    bool bitmapCut = false;
    if (qstricmp(format, "BMP") == 0) {
        qint64 padding = 0;
        const qint64 missing = BitmapBytesMissing(FData, padding);
        bitmapCut = missing > padding;
        if (missing > 0 && !bitmapCut)
            FData.append(QByteArray(missing, '\0'));
    }
    if (qstricmp(format, "PNG") == 0)
        FPng16Keyed = TakePng16Key(FData, FPng16Key);
    FBuffer->open(QIODevice::ReadOnly);
    // The named format or nothing: a ".bmp" holding a GIF is no bitmap.
    QString fault;
    FReader = Open_Picture_Reader(*FBuffer, format, fault);
    if (!FReader)
        throw EInvalidGraphic(QStringLiteral("%1 (%2)").arg(invalid, fault));
    if (!FReader->canRead())
        throw EInvalidGraphic(invalid);
    FDeclared = FReader->size();
    // A bitmap stored top-down (its first row first) declares its height
    // negative, in every header that has one; the reader gives it the right
    // way up, as tall as the height's magnitude. (The most negative height
    // has none and stays refused.)
    if (qstricmp(format, "BMP") == 0 && FDeclared.height() < 0 && FDeclared.height() != INT_MIN)
        FDeclared.setHeight(-FDeclared.height());
    if (qstricmp(format, "GIF") == 0)
        FDeclared = FDeclared.expandedTo(Gif_Canvas_Size(FData));
    if (!FDeclared.isValid() || FDeclared.isEmpty())
        throw EInvalidGraphic(invalid);
    const auto tooLarge = [&kind, this] {
        return EInvalidGraphic(QStringLiteral("%1 image is too large (%2 x %3 pixels)")
                                   .arg(kind)
                                   .arg(FDeclared.width())
                                   .arg(FDeclared.height()));
    };
    // A JPEG costs what libjpeg holds of it while decoding, whatever size it
    // is then scaled to: counted from the header libjpeg reads.
    bool scalesWhileDecoding = false;
    if (qstricmp(format, "JPEG") == 0) {
        const TJpegFrame frame = Read_Jpeg_Frame(FData);
        if (!frame.Valid() || (frame.Size != FDeclared && frame.Size.transposed() != FDeclared))
            throw EInvalidGraphic(invalid);
        if (frame.HeldBytes > MaxHeldDecodingBytes)
            throw tooLarge();
        // More scans than an encoder writes, or scans that together walk
        // the blocks more often than the bound allows: refused before the
        // first one is decoded, as a picture that is not valid.
        if (!Jpeg_Decoding_Bounded(frame))
            throw EInvalidGraphic(QStringLiteral("%1 (%2 scans)")
                                      .arg(invalid,
                                           frame.Scans > MaxJpegScans
                                               ? QStringLiteral("more than %1").arg(MaxJpegScans)
                                               : QString::number(frame.Scans)));
        // Qt's PNG reader takes a scaled size as well, but scales only after
        // decoding the whole picture; libjpeg scales while decoding.
        scalesWhileDecoding = frame.ScalesWhileDecoding && FReader->supportsOption(QImageIOHandler::ScaledSize);
    }

    // A caller may name a larger place than a screen; the floor still holds.
    limits.MaxWidth = std::clamp(limits.MaxWidth, 1, ScreenPictureSide);
    limits.MaxHeight = std::clamp(limits.MaxHeight, 1, ScreenPictureSide);
    FDecoded = FDeclared;
    if (!Within(FDeclared, limits)) {
        const qint64 pixels = qint64(FDeclared.width()) * FDeclared.height();
        if (!scalesWhileDecoding || pixels > MaxScaledSourcePixels)
            throw tooLarge();
        FDecoded = FDeclared.scaled(QSize(limits.MaxWidth, limits.MaxHeight), Qt::KeepAspectRatio)
                       .expandedTo(QSize(1, 1));
        FReader->setScaledSize(FDecoded);
    }
    // A bitmap cut short is refused: its pixels are not all there.
    if (bitmapCut)
        throw EInvalidGraphic(invalid);
    FLimits = limits;
}

TPictureDecoder::~TPictureDecoder() = default;

QImage TPictureDecoder::ReadNext()
{
    const int entry = FReader->currentImageNumber();
    QImage image = FReader->read();
    if (image.isNull())
        return {};
    if (qstricmp(FReader->format().constData(), "ICO") == 0)
        ApplyIconMask(image, FData, entry);
    if (FPng16Keyed)
        ApplyPng16Key(image, FPng16Key);
    ++FFramesRead;
    FramesDecoded.fetch_add(1, std::memory_order_relaxed);
    PixelsDecoded.fetch_add(std::uint64_t(image.width()) * std::uint64_t(image.height()), std::memory_order_relaxed);
    // A reader whose declared size was not the size it decoded (an icon's
    // directory names one size, the picture inside it another): what the
    // checks did not see is not shown.
    if (!Within(image.size(), FLimits))
        return {};
    return image;
}

QImage Decode_Picture(const QByteArray &data, const char *format, const QString &kind, TPictureLimits limits)
{
    TPictureDecoder decoder(data, format, kind, limits);
    QImage image = decoder.ReadNext();
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("%1 image is not valid").arg(kind));
    return image;
}

const char *Picture_Format_Of(const QByteArray &data)
{
    if (data.startsWith("GIF8"))
        return "GIF";
    if (data.startsWith("BM"))
        return "BMP";
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return "PNG";
    if (data.startsWith("\xFF\xD8\xFF"))
        return "JPEG";
    if (data.startsWith(QByteArray("\0\0\1\0", 4)))
        return "ICO";
    return nullptr;
}
