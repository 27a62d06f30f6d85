// Parts deflated as they are written (see packed_part.h).

#include "controls/grid/files/containers/packed_part.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

namespace gridzip {

namespace {

// zlib counts in 32 bits: larger views go in steps.
constexpr qsizetype kStep = qsizetype(1) << 30;
constexpr int kOutBlock = 1 << 16;

} // namespace

// Open is true while the deflate stream holds zlib memory, so the destructor frees it just when
// Finish has not already done so.
struct TPartPacker::TState {
    z_stream Z{};
    bool Open = false;
    TPackedPart Part;
    void Start()
    {
        Z = z_stream{};
        // Raw deflate, as a package entry holds it; the fast level packs
        // these repetitive parts almost as well as the best.
        if (deflateInit2(&Z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        Open = true;
        Part = TPackedPart();
        Part.Crc = quint32(crc32(0, nullptr, 0));
    }
    // Feeds one step to deflate and appends what comes out. The size must fit zlib's 32-bit count.
    // A completely filled block may leave output pending inside zlib, so the loop goes on until a
    // call leaves room in the block.
    void Run(const char *data, qsizetype size, int flush)
    {
        Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        Z.avail_in = uInt(size);
        char out[kOutBlock];
        do {
            Z.next_out = reinterpret_cast<Bytef *>(out);
            Z.avail_out = sizeof out;
            const int r = deflate(&Z, flush);
            // Z_BUF_ERROR passes: it only means that a repeat call, made after an exactly filled
            // block, had nothing left to give.
            if (r == Z_STREAM_ERROR)
                throw std::bad_alloc();
            Part.Deflated.append(out, qsizetype(sizeof out - Z.avail_out));
        } while (Z.avail_out == 0 || Z.avail_in > 0);
    }
    ~TState()
    {
        if (Open)
            deflateEnd(&Z);
    }
};

TPartPacker::TPartPacker() : F(new TState) { F->Start(); }

TPartPacker::~TPartPacker() = default;

void TPartPacker::Append(QByteArrayView Bytes)
{
    // A view of 2.5 GiB goes in as steps of 1, 1 and 0.5 GiB; the checksum and Size run on across
    // steps and calls, over the unpacked bytes.
    for (qsizetype at = 0; at < Bytes.size(); at += kStep) {
        const qsizetype n = std::min(kStep, Bytes.size() - at);
        F->Part.Crc = quint32(crc32(F->Part.Crc, reinterpret_cast<const Bytef *>(Bytes.data() + at), uInt(n)));
        F->Run(Bytes.data() + at, n, Z_NO_FLUSH);
        F->Part.Size += n;
    }
}

qint64 TPartPacker::Size() const { return F->Part.Size; }

// Lags behind what was appended, since deflate holds data back until Finish flushes it.
qint64 TPartPacker::PackedSize() const { return F->Part.Deflated.size(); }

TPackedPart TPartPacker::Finish()
{
    // Ends the packer's use: the stream is closed and the part moved out, so nothing may be
    // appended afterwards.
    F->Run(nullptr, 0, Z_FINISH);
    TPackedPart done = std::move(F->Part);
    deflateEnd(&F->Z);
    F->Open = false;
    return done;
}

// Take gets blocks before the outcome is known, so a caller must discard them when the result is
// false.
bool UnpackPart(const TPackedPart &Part, const std::function<void(QByteArrayView)> &Take)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Part.Deflated.constData()));
    z.avail_in = uInt(Part.Deflated.size());
    char out[kOutBlock];
    int r = Z_OK;
    qint64 given = 0;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = sizeof out;
        r = inflate(&z, Z_NO_FLUSH);
        const qsizetype got = qsizetype(sizeof out - z.avail_out);
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        given += got;
        // Checked before Take, which therefore never receives more than Size bytes in all. A part
        // of 100,000 bytes arrives as 65,536 and then 34,464.
        if (given > Part.Size)
            break;
        if (got > 0)
            Take(QByteArrayView(out, got));
    }
    inflateEnd(&z);
    // Data cut short ends the loop with Z_BUF_ERROR, and a stream that ends early fails the size
    // comparison.
    return r == Z_STREAM_END && given == Part.Size;
}

} // namespace gridzip
