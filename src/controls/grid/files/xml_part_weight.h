#pragma once

// What parsing an XML part of an office package whole would cost, weighed
// from its bytes before any tree is built. The parser keeps a node of 64
// bytes for every element, text, comment and instruction and 40 bytes for
// every attribute, however few bytes they take in the part (an empty element
// is four bytes; a package of a few hundred kilobytes may hold a part of a
// hundred million of them), and its caller holds the part's bytes some
// number of times over while the tree lives; the time a parse takes follows
// its nodes.
//
// What a part may cost depends on what it is (TPartKind): the workbook, its
// relationships and the content types are kilobytes in every ordinary file
// and get a small bound of their own whatever their packing; a workbook's
// styles, a document's text and any other part parsed whole (a save's
// calculation chain) grow with what a user made and may build many nodes,
// but no more than MaxPartNodes however loosely they are packed
// (packing says little: one element name in 64 told apart packs a part of
// empty elements looser than any bound on the ratio would refuse). The
// rule by weight and packing holds for every part but the small ones (for
// a large part it bounds the copies of its bytes: a run of text packed
// tight): a part is refused above MaxPartWeight of weight when also above
// MaxPartWeightPerPacked times the bytes it takes in the package, or above
// MaxPartWeightAlways whatever its packing: a part that large is one a
// writer made large, not one a few packed bytes expand to.
//
// One reading or saving of a package (a road) parses several parts whole:
// their weights and nodes together, of every kind, are held to one budget
// (MaxRoadWeight, MaxRoadNodes), kept by the package, so that four parts
// each under its bound do not cost four times what one may. What a road
// only looks through (a sheet, its tables, the relationships of parts it
// does not change) is read as a stream and not weighed.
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
// A workbook part of 20,000 sheets or 100,000 defined names weighs up to
// about 30 megabytes parsed (a name is an element, an attribute and a text:
// 168 bytes of tree beside its 60 bytes held twice), the relationships of
// 100,000 parts as much. What a sheet's relationships name (its hyperlinks)
// is read as a stream, not parsed whole.
inline constexpr qint64 MaxSmallPartWeight = qint64(40) << 20;
// A styles part of 64,000 cell formats, each with its own font and fill
// (the most a spreadsheet program keeps), builds some 1.8 million nodes; a
// document of twenty tables of 10,000 cells some 2.2 million.
inline constexpr qint64 MaxPartNodes = 2'500'000;
inline constexpr qint64 MaxRoadWeight = qint64(512) << 20;
inline constexpr qint64 MaxRoadNodes = 3'000'000;

enum class TPartKind {
    Small, // a workbook part, a relationships part, the content types
    Large, // a workbook's styles, a document's main part
    // A part parsed whole on a save (the calculation chain): bounded as a
    // large part is, in nodes and on the road's budget (it stood outside
    // them, and a save that parsed one part many times took hundreds of
    // megabytes).
    Other,
};

// The bounds in force. Tests lower them (TPartBoundsForTests) to show a
// bound with a part of kilobytes instead of one of tens of megabytes.
struct TPartBounds {
    qint64 PartWeight = MaxPartWeight;
    qint64 PartWeightPerPacked = MaxPartWeightPerPacked;
    qint64 PartWeightAlways = MaxPartWeightAlways;
    qint64 SmallPartWeight = MaxSmallPartWeight;
    qint64 PartNodes = MaxPartNodes;
    qint64 RoadWeight = MaxRoadWeight;
    qint64 RoadNodes = MaxRoadNodes;
};
const TPartBounds &PartBounds();

// For tests only: the bounds set for the life of the object, the previous
// ones back after it.
class TPartBoundsForTests
{
public:
    explicit TPartBoundsForTests(const TPartBounds &Bounds);
    ~TPartBoundsForTests();
    TPartBoundsForTests(const TPartBoundsForTests &) = delete;
    TPartBoundsForTests &operator=(const TPartBoundsForTests &) = delete;

private:
    TPartBounds FBefore;
};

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
    TPartKind Kind = TPartKind::Other;
    // What the parts parsed before it on the same road cost.
    qint64 RoadWeight = 0, RoadNodes = 0;

    qint64 Tree() const { return 64 * (Elements + Texts + Comments + Instructions) + 40 * Attributes; }
    qint64 Weight() const { return Tree() + qint64(Copies) * std::max(Bytes, Utf8Bytes); }
    // Every node and attribute the parser builds.
    qint64 Nodes() const { return Elements + Texts + Comments + Instructions + Attributes; }
    // Empty when the part may be parsed, else why not: "its parse would take
    // N bytes, more than ..." or "its parse would build N nodes, more than
    // ..." (N as far as it was walked), with what the road spent before.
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
TPartWeight WeighPart(QByteArrayView Bytes, TPartEncoding Encoding, int Copies, qint64 Packed = -1,
                      TPartKind Kind = TPartKind::Other);
// Weighs a part of the package: still packed, inflated a block at a time
// and not kept (EZipError, as Part would raise it, when it cannot be).
TPartWeight WeighPart(const gridzip::TZipPackage &Package, const QString &Name, TPartEncoding Encoding, int Copies,
                      TPartKind Kind = TPartKind::Other);
// Weighs a part the package's road is about to parse whole, against its
// kind's bounds and what the road spent on the parts before it; charges the
// road when the part may be parsed. The refusal, or empty.
QString ChargePart(const gridzip::TZipPackage &Package, const QString &Name, TPartEncoding Encoding, int Copies,
                   TPartKind Kind);

// The work weighing has done in this process, for tests and fuzz targets
// that pin what a hostile part buys.
struct TPartWeightWork {
    qint64 Parts = 0;      // parts weighed
    qint64 Refused = 0;    // of them refused
    qint64 Elements = 0;   // elements counted
    qint64 Attributes = 0; // attributes counted
    qint64 Walked = 0;     // bytes walked
    qint64 Charged = 0;    // parts charged to a road's budget
};
TPartWeightWork PartWeightWork();

} // namespace gridxml
