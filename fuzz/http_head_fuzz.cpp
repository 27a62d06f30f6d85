// The head of an HTTP answer a picture download reads (the server is
// anybody's). Invariants: the reader either asks for more bytes, refuses
// with a reason, or accepts with a body start inside the bytes just after
// the blank line and a length of -1 or 0..MaxPictureBytes.

#include "controls/html/picture_download.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace http_head_fuzz {

extern "C" int LW_FUZZ_TEST(http_head)(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qint64 start = -7, length = -7;
    QString error;
    const int r = ParseHttpHead(bytes, start, length, error);
    const bool bad = (r == -1 && error.isEmpty()) || (r == 0 && (start != -7 || !error.isEmpty()))
                     || (r == 1
                         && (start < 4 || start > bytes.size() || bytes.mid(start - 4, 4) != "\r\n\r\n"
                             || length < -1 || length > MaxPictureBytes))
                     || r < -1 || r > 1;
    if (bad) {
        std::fprintf(stderr, "http head invariant failed: r=%d start=%lld length=%lld\n", r,
                     static_cast<long long>(start), static_cast<long long>(length));
        std::abort();
    }
    return 0;
}

} // namespace http_head_fuzz
