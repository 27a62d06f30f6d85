#include "gif_codes.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace {

std::atomic<std::uint64_t> GifCodesCounted{0};

// The most bytes one code makes in Qt's decoder: it stacks an entry's bytes
// before writing them, and stops the frame when the stack would pass this.
constexpr qint64 MaxEntryLength = 8192;
constexpr int MaxCodeBits = 12;
constexpr int TableSize = 1 << MaxCodeBits;

std::uint8_t GifByteAt(const QByteArray &d, qsizetype i)
{
    return i >= 0 && i < d.size() ? static_cast<std::uint8_t>(d[i]) : 0;
}

std::uint16_t GifWordAt(const QByteArray &d, qsizetype i)
{
    return static_cast<std::uint16_t>(GifByteAt(d, i) | (GifByteAt(d, i + 1) << 8));
}

// One frame's decoding as far as lengths go: the table's entries and the
// code size, as the decoder keeps them.
class TCodeWalk
{
public:
    explicit TCodeWalk(int rootBits)
        : FRootBits(rootBits), FClear(1 << rootBits), FEnd(FClear + 1)
    {
        Restart();
    }

    int CodeBits() const { return FCodeBits; }
    bool Ended() const { return FEnded; }
    qint64 Made() const { return FMade; }

    void Take(int code)
    {
        GifCodesCounted.fetch_add(1, std::memory_order_relaxed);
        if (code == FClear) {
            Restart();
            return;
        }
        if (code == FEnd) {
            FEnded = true;
            return;
        }
        if (FNeedFirst) {
            // The first code after a clear makes one byte, whatever it names.
            FMade += 1;
            FOld = code;
            FNeedFirst = false;
            return;
        }
        const qint64 old = LengthOf(FOld);
        // A code past the table's end repeats the previous entry and one more
        // byte; any other makes its entry.
        FMade += code >= FNext ? std::min(old + 1, MaxEntryLength) : LengthOf(code);
        if (FNext < TableSize) {
            FLength[size_t(FNext)] = std::min(old + 1, MaxEntryLength);
            ++FNext;
            if (FNext >= FLimit && FLimit < TableSize) {
                FLimit *= 2;
                ++FCodeBits;
            }
        }
        FOld = code;
    }

private:
    void Restart()
    {
        FCodeBits = FRootBits + 1;
        FLimit = 2 * FClear;
        FNext = FClear + 2;
        FNeedFirst = true;
    }

    // The bytes an entry makes. One the table does not hold yet (left from
    // before a clear) is walked by the decoder through whatever the slots
    // then hold: taken as long as an entry can be.
    qint64 LengthOf(int code) const
    {
        if (code < FClear)
            return 1;
        if (code >= FClear + 2 && code < FNext && code < TableSize)
            return FLength[size_t(code)];
        return MaxEntryLength;
    }

    const int FRootBits;
    const int FClear;
    const int FEnd;
    int FCodeBits = 0;
    int FLimit = 0;
    int FNext = 0;
    int FOld = 0;
    bool FNeedFirst = true;
    bool FEnded = false;
    qint64 FMade = 0;
    std::array<qint64, TableSize> FLength{};
};

// The codes of the frame data starting at `at` (its LZW code size byte),
// walked up to the end code, the end of its sub-blocks or past `most`
// bytes made; `at` is left past the data's sub-blocks. False when the code
// size is one the decoder refuses (it then stops reading the file).
bool WalkFrameCodes(const QByteArray &d, qsizetype &at, qint64 most, qint64 &made)
{
    const int rootBits = GifByteAt(d, at);
    ++at;
    if (rootBits > MaxCodeBits)
        return false;
    TCodeWalk walk(rootBits);
    std::uint32_t bits = 0;
    int held = 0;
    bool walking = true;
    while (at < d.size()) {
        const int n = GifByteAt(d, at);
        const qsizetype block = at + 1;
        at = block + n;
        if (n == 0)
            break;
        for (qsizetype i = block; walking && i < std::min(at, d.size()); ++i) {
            bits |= std::uint32_t(GifByteAt(d, i)) << held;
            held += 8;
            while (held >= walk.CodeBits()) {
                const int code = int(bits & ((1u << walk.CodeBits()) - 1));
                bits >>= walk.CodeBits();
                held -= walk.CodeBits();
                walk.Take(code);
                if (walk.Ended() || walk.Made() > most) {
                    walking = false;
                    break;
                }
            }
        }
    }
    made = walk.Made();
    return true;
}

qsizetype SkipGifColourTable(qsizetype at, std::uint8_t packed)
{
    return (packed & 0x80) ? at + 3 * (qsizetype(2) << (packed & 7)) : at;
}

qsizetype SkipGifSubBlocks(const QByteArray &d, qsizetype at)
{
    while (at < d.size()) {
        const int n = GifByteAt(d, at);
        at += 1 + n;
        if (n == 0)
            break;
    }
    return at;
}

} // namespace

QString Gif_Codes_Fault(const QByteArray &d)
{
    if (d.size() < 13 || !d.startsWith("GIF8"))
        return {};
    qsizetype at = SkipGifColourTable(13, GifByteAt(d, 10));
    for (int frame = 1; at < d.size(); ) {
        const std::uint8_t introducer = GifByteAt(d, at);
        if (introducer == 0x21) {
            at = SkipGifSubBlocks(d, at + 2);
        } else if (introducer == 0x2C) {
            if (at + 10 > d.size())
                break;
            const qint64 width = GifWordAt(d, at + 5), height = GifWordAt(d, at + 7);
            const qint64 most = 2 * width * height + GifCodesSlackPixels;
            at = SkipGifColourTable(at + 10, GifByteAt(d, at + 9));
            qint64 made = 0;
            if (!WalkFrameCodes(d, at, most, made))
                break;
            if (made > most)
                return QStringLiteral("frame %1 of %2 x %3 pixels: its codes make more than %4")
                    .arg(frame)
                    .arg(width)
                    .arg(height)
                    .arg(most);
            ++frame;
        } else {
            break; // the trailer, or bytes that are no block
        }
    }
    return {};
}

std::uint64_t GifCodesWalked() { return GifCodesCounted.load(std::memory_order_relaxed); }
