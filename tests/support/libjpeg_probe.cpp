/*
 * Drives libjpeg directly, to write JPEGs of a chosen layout and to ask its decoder about given
 * bytes. The three public functions follow one path: set up a quiet error manager, arm setjmp,
 * create the libjpeg object, then call a helper that makes the library calls. A fatal fault
 * reaches ProbeFault, which jumps back to the public function, and that destroys the object
 * whether or not a fault came. No state is kept between calls.
 */
#include "support/libjpeg_probe.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Manager must stay the first member: libjpeg hands back a pointer to it, and ProbeFault casts
// that pointer to the whole struct to reach Back.
struct TProbeError
{
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
};

// libjpeg requires that error_exit does not return; the jump makes setjmp return 1 in the function
// that armed it.
[[noreturn]] void ProbeFault(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TProbeError *>(info->err)->Back, 1);
}

// Takes the place of the standard output routine, which prints to stderr.
void ProbeQuiet(j_common_ptr) {}

// The encoder's work, past the setjmp in a function of its own: nothing with
// a destructor lives where a fault jumps.
void WriteJpeg(jpeg_compress_struct &info, const TJpegLayout &layout, unsigned char **out, unsigned long *size)
{
    // With *out null, libjpeg allocates the buffer with malloc; jpeg_finish_compress stores the
    // final pointer and size.
    jpeg_mem_dest(&info, out, size);
    const int components = int(layout.Sampling.size());
    info.image_width = JDIMENSION(layout.Size.width());
    info.image_height = JDIMENSION(layout.Size.height());
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    // Fills comp_info from in_color_space, so it must follow the fields above and precede the
    // sampling factors, which it would overwrite.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    for (int c = 0; c < components; ++c) {
        // For 0x21 the shift gives h = 2 and the mask gives v = 1.
        info.comp_info[c].h_samp_factor = layout.Sampling[size_t(c)] >> 4;
        info.comp_info[c].v_samp_factor = layout.Sampling[size_t(c)] & 15;
    }
    // Declared outside the branch because scan_info keeps only a pointer to it, needed until the
    // compression finishes.
    jpeg_scan_info scans[MAX_COMPONENTS]{};
    if (layout.Progressive) {
        jpeg_simple_progression(&info);
    } else if (layout.ScanPerComponent) {
        for (int c = 0; c < components; ++c) {
            scans[c].comps_in_scan = 1;
            scans[c].component_index[0] = c;
            scans[c].Ss = 0;
            scans[c].Se = 63;
            scans[c].Ah = 0;
            scans[c].Al = 0;
        }
        info.scan_info = scans;
        info.num_scans = components;
    }
    jpeg_start_compress(&info, TRUE);
    const JDIMENSION width = info.image_width;
    // Memory from the image pool is released with info, even when a fault jumps out of the loop.
    unsigned char *row = static_cast<unsigned char *>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, size_t(width) * size_t(components)));
    while (info.next_scanline < info.image_height) {
        // At x = 200, row 10, component 1 the sample is 200 + 10 + 64 = 274, which wraps to 18.
        for (JDIMENSION x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x) * size_t(components) + size_t(c)] =
                    static_cast<unsigned char>((x + info.next_scanline + JDIMENSION(c) * 64) & 0xFF);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
}

void StartJpeg(jpeg_decompress_struct &info, const QByteArray &data, long maxMemory)
{
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Set before jpeg_start_decompress, which requests the large buffers.
    info.mem->max_memory_to_use = maxMemory;
    info.scale_num = 1;
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
}

int CountScans(jpeg_decompress_struct &info, const QByteArray &data)
{
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Must be set before the start, so that the loop below, not the start, absorbs the scans.
    info.buffered_image = TRUE;
    jpeg_start_decompress(&info);
    int rc = JPEG_SUSPENDED;
    // Truncated bytes end the loop too: the memory source supplies an end-of-image marker when it
    // runs out.
    do
        rc = jpeg_consume_input(&info);
    while (rc != JPEG_REACHED_EOI && rc != JPEG_SUSPENDED);
    return info.input_scan_number;
}

} // namespace

QByteArray Libjpeg_Write(const TJpegLayout &layout)
{
    // Zeroed, so that destroying it is harmless if creation itself faults.
    jpeg_compress_struct info{};
    TProbeError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ProbeFault;
    error.Manager.output_message = ProbeQuiet;
    // Locals changed after setjmp keep their values across longjmp only when volatile.
    unsigned char *volatile out = nullptr;
    unsigned long size = 0;
    volatile bool written = false;
    if (setjmp(error.Back) == 0) {
        jpeg_create_compress(&info);
        unsigned char *buffer = nullptr;
        WriteJpeg(info, layout, &buffer, &size);
        out = buffer;
        written = true;
    }
    jpeg_destroy_compress(&info);
    QByteArray bytes;
    // QByteArray copies the buffer, so it can be freed below; after a fault the result is empty.
    if (written)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

TLibjpegStart Libjpeg_Start(const QByteArray &data, long maxMemory)
{
    jpeg_decompress_struct info{};
    TProbeError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ProbeFault;
    error.Manager.output_message = ProbeQuiet;
    volatile TLibjpegStart result = TLibjpegStart::Started;
    if (setjmp(error.Back) == 0) {
        jpeg_create_decompress(&info);
        StartJpeg(info, data, maxMemory);
    } else {
        // Over the limit, libjpeg would have to spill to a backing store; this code says it has
        // none.
        result = error.Manager.msg_code == JERR_NO_BACKING_STORE ? TLibjpegStart::OverMemory : TLibjpegStart::Failed;
    }
    jpeg_destroy_decompress(&info);
    return result;
}

int Libjpeg_Scans(const QByteArray &data)
{
    jpeg_decompress_struct info{};
    TProbeError error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ProbeFault;
    error.Manager.output_message = ProbeQuiet;
    volatile int scans = -1;
    if (setjmp(error.Back) == 0) {
        jpeg_create_decompress(&info);
        scans = CountScans(info, data);
    }
    jpeg_destroy_decompress(&info);
    return scans;
}
