#pragma once

// What parsing an XML part of an office package whole would cost, weighed
// from its bytes before any tree is built. The parser keeps a node of 64
// bytes for every element, text, comment and instruction and 40 bytes for
// every attribute, however few bytes they take in the part (an empty element
// is four bytes; a package of a few hundred kilobytes may hold a part of a
// hundred million of them), and its caller holds the part's bytes some
// number of times over while the tree lives. A part is refused when that
// weight is above MaxPartWeight and also above MaxPartWeightPerPacked times
// the bytes it takes in the package, or above MaxPartWeightAlways whatever
// its packing: a part that large is one a writer made large, not one a few
// packed bytes expand to, and still a part a spreadsheet or word processor
// writes (a workbook's styles, a document of thousands of pages) reads.
//
// The walk is a small state machine over the part's characters (bytes for
// UTF-8 and Latin-1, 16- or 32-bit units for UTF-16 and UTF-32), fed a block
// at a time: a part still packed is weighed as it is inflated, none of it
// kept, and the walk stops as soon as the part is sure to be refused. It
// counts at least what the parser builds: it never skips what the parser
// would read as markup, and counts a node wherever one may be.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace gridzip {
class TZipPackage;
}

namespace gridxml {

// How the parser will read the part: its encoding found from a byte order
// mark, the first characters or the declaration (as the parser finds it), or
// taken as UTF-8 whatever it holds.
enum class TPartEncoding { Detect, Utf8 };

inline constexpr qint64 MaxPartWeight = qint64(64) << 20;
inline constexpr qint64 MaxPartWeightPerPacked = 2000;
inline constexpr qint64 MaxPartWeightAlways = qint64(512) << 20;

struct TPartWeight {
    qint64 Elements = 0;
    qint64 Texts = 0; // character data between markup (not blanks only) and character data sections
    qint64 Comments = 0;
    qint64 Instructions = 0; // the declaration and processing instructions
    qint64 Attributes = 0;   // the declaration's too
    qint64 Bytes = 0;        // of the part (its declared size while it is walked)
    qint64 Utf8Bytes = 0;    // the part as UTF-8, as the parser holds it (of what was walked)
    qint64 Walked = 0;       // bytes of the part walked
    bool Whole = false;      // walked to its end (else stopped once it was sure to be refused)
    int Copies = 1;          // of the part's bytes held while the tree lives (the parser's own among them)
    qint64 Packed = -1;      // the bytes it takes in the package; -1 when not known (a part made in memory)

    qint64 Tree() const { return 64 * (Elements + Texts + Comments + Instructions) + 40 * Attributes; }
    qint64 Weight() const { return Tree() + qint64(Copies) * std::max(Bytes, Utf8Bytes); }
    // Empty when the part may be parsed, else why not: "its parse would take
    // N bytes, more than ..." (N as far as it was walked).
    QString Refusal() const;
};

// The walk itself, fed the part's bytes a block at a time in any blocks
// (WeighPart feeds it); what it counts goes into Weight as it goes.
class TPartWeigher
{
public:
    TPartWeigher(TPartEncoding Encoding, TPartWeight &Weight);
    ~TPartWeigher();
    TPartWeigher(const TPartWeigher &) = delete;
    TPartWeigher &operator=(const TPartWeigher &) = delete;
    void Feed(QByteArrayView Bytes);
    // The end of the part: bytes held to tell its encoding are walked.
    void Finish();

private:
    class TWalk;
    std::unique_ptr<TWalk> F;
};

// Weighs a part of bytes in memory.
TPartWeight WeighPart(QByteArrayView Bytes, TPartEncoding Encoding, int Copies, qint64 Packed = -1);
// Weighs a part of the package: still packed, inflated a block at a time
// and not kept (EZipError, as Part would raise it, when it cannot be).
TPartWeight WeighPart(const gridzip::TZipPackage &Package, const QString &Name, TPartEncoding Encoding, int Copies);

// The work weighing has done in this process, for tests and fuzz targets
// that pin what a hostile part buys.
struct TPartWeightWork {
    qint64 Parts = 0;      // parts weighed
    qint64 Refused = 0;    // of them refused
    qint64 Elements = 0;   // elements counted
    qint64 Attributes = 0; // attributes counted
    qint64 Walked = 0;     // bytes walked
};
TPartWeightWork PartWeightWork();

} // namespace gridxml
