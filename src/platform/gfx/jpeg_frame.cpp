#include "jpeg_frame.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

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
