#include "jpeg_frame.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

// libjpeg reports a fault by calling error_exit, which must not return: it
// jumps back to the reader. Nothing between the jump and its target owns
// anything but the decompressor, which the target destroys.
struct TJpegFrameError
{
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
};

[[noreturn]] void JpegFrameFault(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TJpegFrameError *>(info->err)->Back, 1);
}

void JpegFrameQuiet(j_common_ptr) {}

long RoundedUp(long value, long unit) { return (value + unit - 1) / unit * unit; }

// The blocks a scan naming these components walks: one component's own
// blocks, or, interleaved, whole MCUs of each one's sampling. A component
// the frame does not have makes libjpeg stop: nothing walked.
qint64 ScanBlocks(const jpeg_decompress_struct &info, const unsigned char *selectors, int count)
{
    qint64 blocks = 0;
    const long mcuColumns = RoundedUp(long(info.image_width), 8L * info.max_h_samp_factor) / (8L * info.max_h_samp_factor);
    const long mcuRows = RoundedUp(long(info.image_height), 8L * info.max_v_samp_factor) / (8L * info.max_v_samp_factor);
    for (int i = 0; i < count; ++i) {
        const jpeg_component_info *component = nullptr;
        for (int c = 0; c < info.num_components; ++c)
            if (info.comp_info[c].component_id == selectors[2 * i])
                component = &info.comp_info[c];
        if (!component)
            return 0;
        blocks += count == 1 ? qint64(component->width_in_blocks) * component->height_in_blocks
                             : qint64(mcuColumns) * mcuRows * component->h_samp_factor * component->v_samp_factor;
    }
    return blocks;
}

// What libjpeg's marker reader does with a marker, wherever it meets it
// (between segments, after a scan's coded data, or at a restart of a scan).
enum class TMarkerRoad
{
    NoSegment, // nothing follows the two bytes (restarts, TEM; and what a
               // restart's resynchronisation passes over as such)
    Skipped,   // a length word and what it covers, passed by the length
               // whatever it says (APPn, COM, DNL): a word of 0 or 1 passes
               // the word alone and the reader goes on
    Parsed,    // a length word that must agree with the segment's fields:
               // libjpeg refuses the file when it is below 2
    Ends,      // the end of the image, or a marker libjpeg refuses there
};

TMarkerRoad RoadOf(unsigned char marker)
{
    if (marker == 0xD9 || marker == 0xD8) // a second start of image is refused
        return TMarkerRoad::Ends;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        return TMarkerRoad::NoSegment;
    if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC)
        return TMarkerRoad::Skipped;
    if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC8) || marker == 0xDA || marker == 0xDB || marker == 0xDD)
        return TMarkerRoad::Parsed;
    // Any other is a marker libjpeg knows no segment of: between segments it
    // refuses the file; at a restart inside a scan it passes the two bytes
    // (those below the frame markers) and looks for the next marker. Taken
    // as bare two bytes here: the count then never passes over bytes the
    // decoder reads.
    return marker < 0xC0 ? TMarkerRoad::NoSegment : TMarkerRoad::Ends;
}

// Walks the markers as libjpeg's marker reader meets them, decoding nothing:
// a marker is found as libjpeg finds it (bytes that are no marker are
// passed, 0xFF fill bytes too, a 0xFF followed by 0x00 is coded data), a
// segment is passed as libjpeg passes it (TMarkerRoad), and what follows a
// scan's header is coded data up to the next marker. No bytes the decoder
// reads are passed over, and wherever the walk stops short of the end the
// decoder stops too: it may meet a segment the decoder never reaches (past
// one libjpeg refuses), never miss one it reads. `segment(marker, at,
// length)` is called for each segment with a length word (`at` is that of
// the word) and returns whether to go on. Stops at the end of the image or
// of the bytes: linear in the bytes, whatever they hold.
template <class TSegment>
void WalkJpegSegments(const QByteArray &data, TSegment segment)
{
    const auto *d = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    qsizetype at = 2; // past the start of image
    while (at < size) {
        const void *next = std::memchr(d + at, 0xFF, size_t(size - at));
        if (!next)
            break;
        at = static_cast<const unsigned char *>(next) - d + 1;
        while (at < size && d[at] == 0xFF) // fill bytes before a marker
            ++at;
        if (at >= size)
            break;
        const unsigned char marker = d[at++];
        if (marker == 0x00)
            continue; // a coded 0xFF
        const TMarkerRoad road = RoadOf(marker);
        if (road == TMarkerRoad::NoSegment)
            continue;
        if (road == TMarkerRoad::Ends || at + 2 > size)
            break;
        const qsizetype length = qsizetype(d[at]) << 8 | d[at + 1];
        if (length < 2 && road == TMarkerRoad::Parsed)
            break; // libjpeg refuses the segment
        if (!segment(marker, at, length))
            break;
        at += std::max<qsizetype>(length, 2);
    }
}

// Counts the scans (see WalkJpegSegments), up to one past the bound.
void CountScans(const jpeg_decompress_struct &info, const QByteArray &data, TJpegFrame &frame)
{
    const auto *d = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    WalkJpegSegments(data, [&](unsigned char marker, qsizetype at, qsizetype length) {
        if (marker == 0xDA) {
            ++frame.Scans;
            const int components = at + 2 < size ? d[at + 2] : 0;
            if (components >= 1 && components <= 4 && length >= 2 + 1 + 2 * components + 3
                && at + 3 + 2 * components + 2 <= size) {
                const qint64 blocks = ScanBlocks(info, d + at + 3, components);
                // The band Ss to Se (a sequential scan names 0 to 63); one
                // the decoder refuses (Se below Ss) walks nothing past its
                // header, counted as one position.
                const int first = d[at + 3 + 2 * components], last = std::min<int>(d[at + 4 + 2 * components], 63);
                frame.ScanBlocks += blocks;
                frame.ScanPositions += blocks * std::max(1, last - first + 1);
            }
        }
        return frame.Scans <= MaxJpegScans;
    });
}

// Read past the setjmp, in a function of its own, so that no object with a
// destructor lives where the fault handler may jump.
bool ReadJpegHeader(jpeg_decompress_struct &info, const QByteArray &data, TJpegFrame &frame)
{
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    frame.Size = QSize(int(info.image_width), int(info.image_height));
    frame.Components = info.num_components;
    // The decompressor decides this from the first scan, as here.
    frame.WholeImageHeld = jpeg_has_multiple_scans(&info);
    if (frame.WholeImageHeld) {
        // As libjpeg's coefficient controller requests its whole-image
        // arrays: each component's blocks, rounded up to its sampling.
        for (int c = 0; c < info.num_components; ++c) {
            const jpeg_component_info &component = info.comp_info[c];
            const qint64 across = RoundedUp(long(component.width_in_blocks), component.h_samp_factor);
            const qint64 down = RoundedUp(long(component.height_in_blocks), component.v_samp_factor);
            frame.HeldBytes += across * down * qint64(sizeof(JBLOCK));
        }
    }
    // Whether the decoder really drops to an eighth: asked as a decode would.
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    frame.ScalesWhileDecoding = qint64(info.output_width) * 8 < qint64(info.image_width) + 8
                                && qint64(info.output_height) * 8 < qint64(info.image_height) + 8;
    CountScans(info, data, frame);
    return true;
}

} // namespace

TJpegFrame Read_Jpeg_Frame(const QByteArray &data)
{
    TJpegFrame frame;
    if (data.size() < 4)
        return frame;
    jpeg_decompress_struct info{};
    TJpegFrameError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFrameFault;
    error.Manager.output_message = JpegFrameQuiet;
    volatile bool read = false;
    if (setjmp(error.Back) == 0) {
        jpeg_create_decompress(&info);
        read = ReadJpegHeader(info, data, frame);
    }
    jpeg_destroy_decompress(&info);
    return read ? frame : TJpegFrame();
}

namespace {
std::atomic<std::uint64_t> MetadataSegmentsWalked{0};
} // namespace

int Jpeg_Metadata_Segments(const QByteArray &data)
{
    if (!data.startsWith("\xFF\xD8"))
        return 0;
    int segments = 0;
    WalkJpegSegments(data, [&segments](unsigned char marker, qsizetype, qsizetype) {
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
            ++segments;
            MetadataSegmentsWalked.fetch_add(1, std::memory_order_relaxed);
        }
        return segments <= MaxJpegMetadataSegments;
    });
    return segments;
}

std::uint64_t JpegMetadataSegmentsWalked() { return MetadataSegmentsWalked.load(std::memory_order_relaxed); }
