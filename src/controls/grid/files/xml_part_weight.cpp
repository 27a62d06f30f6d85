// Weighing an XML part before it is parsed whole (see xml_part_weight.h).

#include "controls/grid/files/xml_part_weight.h"
#include "controls/grid/files/grid_zip.h"

#include <atomic>
#include <cctype>
#include <iterator>
#include <cstring>
#include <memory>

namespace gridxml {

namespace {

std::atomic<qint64> PartsWeighed{0}, PartsRefused{0}, ElementsCounted{0}, AttributesCounted{0}, BytesWalked{0},
    PartsCharged{0};

TPartBounds gBounds;

// How the walk reads the part's bytes as characters.
enum class TUnits { Utf8, Latin1, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Bytes held at the start until the encoding is known: a declaration
// naming Latin-1 may be found later than this only in a part made to
// hide it, which is weighed as Latin-1 then (its characters counted at
// the most UTF-8 bytes the parser makes of them).
constexpr qsizetype kMaxHead = 64 * 1024;

bool IsBlank(char32_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }

// What may go on a name in an instruction (the parser's name characters).
bool IsNameChar(char32_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ':' ||
           u == '-' || u == '.' || u >= 0x80;
}

// Whether the declaration at the start of `head` names Latin-1, as the
// parser reads it: 1 yes, 0 no, -1 when more bytes are needed to tell
// (`complete` false: the part goes on past them).
int DeclaresLatin1(QByteArrayView head, bool complete)
{
    const qsizetype size = head.size();
    const auto at = [&](qsizetype i) { return uchar(head[i]); };
    if (size < 6)
        return complete ? 0 : -1;
    if (!head.startsWith("<?xml") || !IsBlank(at(5)))
        return 0;
    for (qsizetype i = 6; i + 1 < size || (!complete && i < size); ++i) {
        if (at(i) == '?')
            return 0;
        if (i + 1 >= size)
            return -1;
        if (at(i) != 'e' || at(i + 1) != 'n')
            continue;
        qsizetype o = i;
        const auto scan = [&](char c) -> int {
            if (o >= size)
                return complete ? 0 : -1;
            if (at(o) != uchar(c))
                return 0;
            ++o;
            return 1;
        };
        // Blanks or name characters as far as the bytes go: -1 when they
        // reach the end of a part that goes on.
        const auto skip = [&](bool name) -> bool {
            while (o < size && (name ? (std::isalnum(at(o)) || at(o) == '-' || at(o) == '_' || at(o) == '.' ||
                                        at(o) == ':' || at(o) >= 0x80)
                                     : IsBlank(at(o))))
                ++o;
            return o < size || complete;
        };
        for (const char c : {'e', 'n', 'c', 'o', 'd', 'i', 'n', 'g'})
            if (const int r = scan(c); r <= 0)
                return r;
        if (!skip(false))
            return -1;
        if (const int r = scan('='); r <= 0)
            return r;
        if (!skip(false))
            return -1;
        if (o >= size)
            return complete ? 0 : -1;
        const char delimiter = at(o) == '"' ? '"' : '\'';
        if (const int r = scan(delimiter); r <= 0)
            return r;
        const qsizetype start = o;
        if (!skip(true))
            return -1;
        const QByteArrayView name = head.sliced(start, o - start);
        if (const int r = scan(delimiter); r <= 0)
            return r;
        return name.compare("iso-8859-1", Qt::CaseInsensitive) == 0 || name.compare("latin1", Qt::CaseInsensitive) == 0
                   ? 1
                   : 0;
    }
    return complete ? 0 : -1;
}

} // namespace

class TPartWeigher::TWalk
{
public:
    TWalk(TPartEncoding Encoding, TPartWeight &Weight) : FDetect(Encoding == TPartEncoding::Detect), W(Weight) {}

    void Feed(const char *data, qsizetype size)
    {
        W.Walked += size;
        if (FHeld) {
            FHead.append(data, size);
            // Tried again once the bytes held have doubled: a part fed a
            // byte at a time is not scanned from its start each time.
            if (FHead.size() < FDecideAt)
                return;
            if (!Decide(false)) {
                FDecideAt = std::min(2 * FHead.size(), kMaxHead);
                return;
            }
            const QByteArray head = std::move(FHead);
            FHead.clear();
            Units(head.constData(), head.size());
            return;
        }
        Units(data, size);
    }

    // The end of the part.
    void Finish()
    {
        if (FHeld) {
            Decide(true);
            const QByteArray head = std::move(FHead);
            FHead.clear();
            Units(head.constData(), head.size());
        }
        // Text cut short by the part's end: the parser has made its node
        // before it finds the element unclosed.
        if (FState == Text && FTextChars)
            ++W.Texts;
    }

private:
    // Settles the encoding from the bytes held (as the parser does, from a
    // byte order mark, the first characters, or the declaration); false
    // while it needs more. Skips a byte order mark the parser skips.
    bool Decide(bool complete)
    {
        const QByteArrayView h(FHead);
        if (h.size() < 4 && !complete)
            return false;
        FHeld = false;
        qsizetype skip = 0;
        const auto is = [&h](const char *bytes, qsizetype n) { return h.size() >= n && h.first(n) == QByteArrayView(bytes, n); };
        if (h.size() < 4) {
            // The parser takes a part this short as UTF-8.
        } else if (!FDetect) {
            // Taken as UTF-8 whatever it holds.
        } else if (is("\0\0\xFE\xFF", 4) || is("\0\0\0<", 4)) {
            FUnits = TUnits::Utf32BE;
            skip = h[0] == 0 && h[3] == '\xFF' ? 4 : 0;
        } else if (is("\xFF\xFE\0\0", 4) || is("<\0\0\0", 4)) {
            FUnits = TUnits::Utf32LE;
            skip = h[0] == '\xFF' ? 4 : 0;
        } else if (is("\xFE\xFF", 2) || is("\0<", 2)) {
            FUnits = TUnits::Utf16BE;
            skip = h[0] == '\xFE' ? 2 : 0;
        } else if (is("\xFF\xFE", 2) || is("<\0", 2)) {
            FUnits = TUnits::Utf16LE;
            skip = h[0] == '\xFF' ? 2 : 0;
        } else if (!is("\xEF\xBB\xBF", 3)) {
            const int latin1 = DeclaresLatin1(h, complete);
            if (latin1 < 0 && h.size() < kMaxHead) {
                FHeld = true;
                return false;
            }
            if (latin1 != 0)
                FUnits = TUnits::Latin1;
        }
        if (FUnits == TUnits::Utf8 && is("\xEF\xBB\xBF", 3))
            skip = 3;
        FHead.remove(0, skip);
        return true;
    }

    void Units(const char *data, qsizetype size)
    {
        const auto *p = reinterpret_cast<const uchar *>(data);
        switch (FUnits) {
        case TUnits::Utf8:
            W.Utf8Bytes += size;
            Walk(p, p + size);
            return;
        case TUnits::Latin1: {
            qint64 high = 0;
            for (qsizetype i = 0; i < size; ++i)
                high += p[i] >> 7;
            W.Utf8Bytes += size + high;
            Walk(p, p + size);
            return;
        }
        default: break;
        }
        const int width = FUnits == TUnits::Utf16LE || FUnits == TUnits::Utf16BE ? 2 : 4;
        const bool little = FUnits == TUnits::Utf16LE || FUnits == TUnits::Utf32LE;
        char32_t units[4096];
        qsizetype n = 0;
        for (qsizetype i = 0; i < size; ++i) {
            FCarry[FCarried++] = p[i];
            if (FCarried < width)
                continue;
            FCarried = 0;
            char32_t u = 0;
            for (int k = 0; k < width; ++k)
                u = (u << 8) | FCarry[little ? width - 1 - k : k];
            if (width == 2)
                W.Utf8Bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u < 0xE000) ? 2 : 3;
            else
                W.Utf8Bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
            units[n++] = u;
            if (n == qsizetype(std::size(units))) {
                Walk(units, units + n);
                n = 0;
            }
        }
        Walk(units, units + n);
    }

    // The first `c` from `p` on, or `end`.
    static const uchar *Find(const uchar *p, const uchar *end, uchar c)
    {
        const void *at = std::memchr(p, c, size_t(end - p));
        return at ? static_cast<const uchar *>(at) : end;
    }
    static const char32_t *Find(const char32_t *p, const char32_t *end, char32_t c)
    {
        while (p != end && *p != c)
            ++p;
        return p;
    }

    enum TState {
        Text,      // character data
        Open,      // just past '<'
        Bang,      // past "<!"
        BangDash,  // past "<!-"
        CdataOpen, // past "<![" and FMatched characters of "CDATA["
        Comment,   // FRun: the dashes just seen
        Cdata,     // FRun: the brackets just seen
        Pi,        // FRun: 1 just past '?'
        Decl,      // a declaration other than a comment or character data: to its '>'
        EndTag,
        Tag,   // a start tag, past its name's first character
        Eq,    // past an attribute's '='
        Value, // in an attribute's value, quoted by FQuote
    };

    template <typename U> void Walk(const U *p, const U *end)
    {
        while (p != end) {
            switch (FState) {
            case Text: {
                if (!FTextChars) {
                    while (p != end && *p != U('<') && IsBlank(char32_t(*p))) {
                        FTextBlank = true;
                        ++p;
                    }
                    if (p != end && *p != U('<'))
                        FTextChars = true;
                }
                p = Find(p, end, U('<'));
                if (p == end)
                    return;
                ++p;
                // Blanks alone make a node only as an element's one child.
                if (FTextChars)
                    ++W.Texts;
                FBlankChild = !FTextChars && FTextBlank && FAfterStart;
                FState = Open;
                break;
            }
            case Open: {
                const U u = *p++;
                if (u == U('/')) {
                    W.Texts += FBlankChild;
                    FState = EndTag;
                } else if (u == U('!')) {
                    FState = Bang;
                } else if (u == U('?')) {
                    ++W.Instructions;
                    FRun = 0;
                    FMatched = 0;
                    FToken = FNamed = FBlankBefore = false;
                    FState = Pi;
                } else {
                    ++W.Elements;
                    FSlash = FToken = FNamed = false;
                    FState = Tag;
                    --p; // a '>' or '/' ends the tag at once
                }
                FAfterStart = false;
                break;
            }
            case Bang: {
                const U u = *p;
                if (u == U('-')) {
                    ++p;
                    FState = BangDash;
                } else if (u == U('[')) {
                    ++p;
                    FMatched = 0;
                    FState = CdataOpen;
                } else {
                    FState = Decl;
                }
                break;
            }
            case BangDash:
                if (*p == U('-')) {
                    ++p;
                    ++W.Comments;
                    FRun = 0;
                    FState = Comment;
                } else {
                    FState = Decl;
                }
                break;
            case CdataOpen:
                if (*p == U("CDATA["[FMatched])) {
                    ++p;
                    if (++FMatched == 6) {
                        ++W.Texts;
                        FRun = 0;
                        FState = Cdata;
                    }
                } else {
                    FState = Decl;
                }
                break;
            case Comment:
            case Cdata: {
                const U mark = FState == Comment ? U('-') : U(']');
                while (p != end) {
                    if (FRun == 0 && (p = Find(p, end, mark)) == end)
                        break;
                    const U u = *p++;
                    if (u == mark) {
                        ++FRun;
                    } else if (u == U('>') && FRun >= 2) {
                        StartText();
                        break;
                    } else {
                        FRun = 0;
                    }
                }
                break;
            }
            case Pi:
                // Its attributes, should it be the declaration: the names
                // after blanks (the target's own is none).
                for (; p != end && FState == Pi; ++p) {
                    const U u = *p;
                    // The declaration's values are read as an element's
                    // attributes are, quoted: a "?>" inside one does not end
                    // it. Its target "xml" and a blank make it one.
                    if (FMatched >= 0) {
                        if (FMatched < 3 && u == U("xml"[FMatched])) {
                            ++FMatched;
                        } else if (FMatched == 3 && IsBlank(char32_t(u))) {
                            FInDeclaration = true;
                            FSlash = FToken = false;
                            FNamed = true;
                            FState = Tag;
                            continue;
                        } else {
                            FMatched = -1;
                        }
                    }
                    if (u == U('>') && FRun) {
                        StartText();
                        continue;
                    }
                    FRun = u == U('?');
                    if (IsBlank(char32_t(u))) {
                        FToken = false;
                        FNamed = true;
                    } else if (!FToken && IsNameChar(char32_t(u))) {
                        W.Attributes += FNamed && FBlankBefore;
                        FToken = true;
                    } else if (!IsNameChar(char32_t(u))) {
                        FToken = false;
                    }
                    FBlankBefore = IsBlank(char32_t(u));
                }
                break;
            case Decl:
            case EndTag:
                p = Find(p, end, U('>'));
                if (p != end) {
                    ++p;
                    StartText();
                }
                break;
            case Tag:
                // An attribute for every name after the element's own, as
                // the parser makes one as soon as it reads a name (and only
                // then finds whether a value follows).
                for (; p != end && FState == Tag; ++p) {
                    const U u = *p;
                    if (u == U('>')) {
                        FAfterStart = !FSlash;
                        FInDeclaration = false;
                        StartText();
                        continue;
                    }
                    // A declaration ends in "?>" as an empty element in "/>".
                    const bool slash = u == U('/') || (FInDeclaration && u == U('?'));
                    FSlash = slash;
                    if (u == U('=')) {
                        FState = Eq;
                    } else if (IsBlank(char32_t(u)) || slash) {
                    } else if (!FToken) {
                        W.Attributes += FNamed;
                        FToken = true;
                        continue;
                    } else {
                        continue;
                    }
                    FNamed = FNamed || FToken;
                    FToken = false;
                }
                break;
            case Eq: {
                const U u = *p;
                if (IsBlank(char32_t(u))) {
                    ++p;
                } else if (u == U('"') || u == U('\'')) {
                    ++p;
                    FQuote = char32_t(u);
                    FState = Value;
                } else {
                    FState = Tag;
                }
                break;
            }
            case Value:
                p = Find(p, end, U(FQuote));
                if (p != end) {
                    ++p;
                    FState = Tag;
                }
                break;
            }
        }
    }

    void StartText()
    {
        FState = Text;
        FTextChars = FTextBlank = false;
    }

    const bool FDetect;
    TPartWeight &W;
    bool FHeld = true;
    QByteArray FHead;
    qsizetype FDecideAt = 4;
    TUnits FUnits = TUnits::Utf8;
    uchar FCarry[4] = {};
    int FCarried = 0;

    TState FState = Text;
    bool FTextChars = false;  // the text so far holds more than blanks
    bool FTextBlank = false;  // ... or blanks
    bool FAfterStart = false; // the last markup was a start tag that is not empty
    bool FBlankChild = false; // blanks between a start tag and the markup just opened
    bool FSlash = false;      // the tag's last character was '/'
    bool FToken = false;      // in a name (of the element, an attribute, an instruction's target)
    bool FNamed = false;      // past the element's name or the instruction's target
    bool FBlankBefore = false; // the instruction's last character was a blank
    int FRun = 0;
    int FMatched = 0;              // of "CDATA[", or of an instruction's target "xml" (-1: another)
    bool FInDeclaration = false;   // the tag being read is the XML declaration
    char32_t FQuote = 0;
};

TPartWeigher::TPartWeigher(TPartEncoding Encoding, TPartWeight &Weight) : F(std::make_unique<TWalk>(Encoding, Weight)) {}

TPartWeigher::~TPartWeigher() = default;

void TPartWeigher::Feed(QByteArrayView Bytes) { F->Feed(Bytes.data(), Bytes.size()); }

void TPartWeigher::Finish() { F->Finish(); }

namespace {

// Sure to be refused: the weight only grows as the walk goes on.
bool SureRefused(const TPartWeight &w) { return !w.Refusal().isEmpty(); }

void Count(const TPartWeight &w)
{
    ++PartsWeighed;
    PartsRefused += !w.Refusal().isEmpty();
    ElementsCounted += w.Elements;
    AttributesCounted += w.Attributes;
    BytesWalked += w.Walked;
}

} // namespace

QString TPartWeight::Refusal() const
{
    const TPartBounds &b = gBounds;
    const qint64 weight = Weight(), nodes = Nodes();
    const QString more = Whole ? QString() : QStringLiteral(" or more");
    const QString takes = QStringLiteral("its parse would take %1 bytes%2").arg(weight).arg(more);
    const QString builds = QStringLiteral("its parse would build %1 nodes%2").arg(nodes).arg(more);
    if (weight > b.PartWeightAlways)
        return QStringLiteral("%1, more than the %2 any part may take").arg(takes).arg(b.PartWeightAlways);
    if (Kind == TPartKind::Small && weight > b.SmallPartWeight)
        return QStringLiteral("%1, more than the %2 a workbook, relationships or content types part may take")
            .arg(takes)
            .arg(b.SmallPartWeight);
    if (Kind != TPartKind::Small && nodes > b.PartNodes)
        return QStringLiteral("%1, more than the %2 a part may build").arg(builds).arg(b.PartNodes);
    if (Kind != TPartKind::Small && weight > b.PartWeight && Packed >= 0 && weight > b.PartWeightPerPacked * Packed)
        return QStringLiteral("%1, more than the %2 a part may take and more than %3 times the %4 bytes it is packed in")
            .arg(takes)
            .arg(b.PartWeight)
            .arg(b.PartWeightPerPacked)
            .arg(Packed);
    // The road's budget: this part with those parsed before it.
    if (RoadWeight + weight > b.RoadWeight)
        return QStringLiteral("%1, and the parts read before it %2: more than the %3 one reading or saving of a "
                              "file may take")
            .arg(takes)
            .arg(RoadWeight)
            .arg(b.RoadWeight);
    if (RoadNodes + nodes > b.RoadNodes)
        return QStringLiteral("%1, and the parts read before it %2: more than the %3 one reading or saving of a "
                              "file may build")
            .arg(builds)
            .arg(RoadNodes)
            .arg(b.RoadNodes);
    return {};
}

const TPartBounds &PartBounds() { return gBounds; }

TPartBoundsForTests::TPartBoundsForTests(const TPartBounds &Bounds) : FBefore(gBounds) { gBounds = Bounds; }

TPartBoundsForTests::~TPartBoundsForTests() { gBounds = FBefore; }

TPartWeight WeighPart(QByteArrayView Bytes, TPartEncoding Encoding, int Copies, qint64 Packed, TPartKind Kind)
{
    TPartWeight w;
    w.Kind = Kind;
    w.Copies = Copies;
    w.Packed = Packed;
    w.Bytes = Bytes.size();
    TPartWeigher walk(Encoding, w);
    // A block at a time, as a packed part is: the walk stops where the part
    // is sure to be refused.
    constexpr qsizetype block = 64 * 1024;
    qsizetype at = 0;
    for (; at < Bytes.size() && !SureRefused(w); at += block)
        walk.Feed(Bytes.sliced(at, std::min(block, Bytes.size() - at)));
    if (at >= Bytes.size()) {
        walk.Finish();
        w.Whole = true;
    }
    Count(w);
    return w;
}

namespace {

TPartWeight Weigh(const gridzip::TZipPackage &Package, const QString &Name, TPartEncoding Encoding, int Copies,
                  TPartKind Kind, bool onRoad)
{
    const std::unique_ptr<gridzip::TPartStream> s = Package.OpenPart(Name);
    TPartWeight w;
    w.Kind = Kind;
    if (onRoad) {
        w.RoadWeight = Package.ParsedCost().Weight;
        w.RoadNodes = Package.ParsedCost().Nodes;
    }
    w.Copies = Copies;
    w.Packed = Package.PackedSize(Name);
    w.Bytes = s->SizeHint();
    TPartWeigher walk(Encoding, w);
    const std::unique_ptr<char[]> block(new char[64 * 1024]);
    bool stopped = false;
    for (;;) {
        const qint64 got = s->read(block.get(), 64 * 1024);
        if (got <= 0)
            break;
        walk.Feed(QByteArrayView(block.get(), qsizetype(got)));
        w.Bytes = std::max(w.Bytes, w.Walked);
        if (SureRefused(w)) {
            stopped = true;
            break;
        }
    }
    if (!stopped) {
        s->CheckRead();
        walk.Finish();
        w.Bytes = w.Walked;
        w.Whole = true;
    }
    Count(w);
    return w;
}

} // namespace

TPartWeight WeighPart(const gridzip::TZipPackage &Package, const QString &Name, TPartEncoding Encoding, int Copies,
                      TPartKind Kind)
{
    return Weigh(Package, Name, Encoding, Copies, Kind, false);
}

QString ChargePart(const gridzip::TZipPackage &Package, const QString &Name, TPartEncoding Encoding, int Copies,
                   TPartKind Kind)
{
    const TPartWeight w = Weigh(Package, Name, Encoding, Copies, Kind, true);
    QString why = w.Refusal();
    if (why.isEmpty()) {
        Package.ParsedCost().Weight += w.Weight();
        Package.ParsedCost().Nodes += w.Nodes();
        ++PartsCharged;
    }
    return why;
}

TPartWeightWork PartWeightWork()
{
    return {PartsWeighed.load(), PartsRefused.load(), ElementsCounted.load(), AttributesCounted.load(),
            BytesWalked.load(), PartsCharged.load()};
}

} // namespace gridxml
