// The pull reader of the office parts (see grid_xml_pull.h).

#include "controls/grid/files/grid_xml_pull.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace gridxml {

namespace {

// Smallest step in which Have() reads from the device. Compact() takes four of these, 262144
// bytes, as the least that is worth dropping.
constexpr size_t kPullBlock = 1 << 16;
// Both limits are shared by the whole process. The text block is read anew for each token, while
// each reader copies the tag bound when it is made, so a change to that reaches only later
// readers.
std::atomic<size_t> gTextBlock{PullTextBlock}, gTagBound{PullTagBound};
std::atomic<qint64> gTextBlocks{0}, gMostHeld{0};

// Raises the peak without a lock. A failed exchange loads the current value into `most`, so the
// loop ends as soon as this thread has stored its size or another has stored one at least as
// large.
void Held(size_t bytes)
{
    qint64 most = gMostHeld.load();
    while (qint64(bytes) > most && !gMostHeld.compare_exchange_weak(most, qint64(bytes))) {
    }
}
// What a markup token or reference that is skipped returns instead of a token.
constexpr int kSkipped = -1;

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Every byte from 0x80 up is accepted, so a name in UTF-8 passes byte by byte without being
// decoded or looked up in the tables of name characters.
bool IsXmlNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool IsXmlNameChar(unsigned char c)
{
    return IsXmlNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// Surrogates, 0xFFFE, 0xFFFF and most control characters are out. Zero is out too, which lets
// Reference() use 0 for failure.
bool IsXmlChar(char32_t v)
{
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

// The caller vouches for `ascii`: a run without a byte from 0x80 up takes the cheaper Latin-1 way.
// A run must begin and end between characters, since each one is converted on its own. A null
// `out` means that the caller only checks.
void AppendRun(QString *out, const char *run, size_t n, bool ascii)
{
    if (n == 0 || !out)
        return;
    if (ascii)
        out->append(QLatin1String(run, qsizetype(n)));
    else
        out->append(QString::fromUtf8(run, qsizetype(n)));
}

// A reference after its "&" and before its ";": the character, or 0.
char32_t Reference(std::string_view name)
{
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    if (name.size() < 2 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x';
    size_t i = hex ? 2 : 1;
    // A bare "#x" has no digits and is refused here; a bare "#" already failed the size test
    // above.
    if (i >= name.size())
        return 0;
    char32_t v = 0;
    for (; i < name.size(); ++i) {
        const char c = name[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return 0;
        // "#x41" gives 4, then 4 * 16 + 1 = 65, an "A". As the range is tested after each digit,
        // `v` is at most 0x10FFFF before the next multiplication, so 32 bits cannot overflow
        // however many digits follow.
        v = v * (hex ? 16 : 10) + char32_t(d);
        if (v > 0x10FFFF)
            return 0;
    }
    return IsXmlChar(v) ? v : 0;
}

} // namespace

// The two values are loaded one after the other, so with readers at work in other threads they
// need not belong to the same moment.
TPullWork PullWork() { return {gTextBlocks.load(), gMostHeld.load()}; }

void ResetPullMostHeld() { gMostHeld = 0; }

// Zero restores the default. The floor of 16 leaves room for the 12 bytes TextEnd() may step back
// for a reference, so the text token still moves on by at least 4 bytes.
void SetPullTextBlockForTests(size_t Bytes) { gTextBlock = Bytes == 0 ? PullTextBlock : std::max<size_t>(Bytes, 16); }

void SetPullTagBoundForTests(size_t Bytes) { gTagBound = Bytes == 0 ? PullTagBound : Bytes; }

TXmlPull::TXmlPull(QIODevice *Device) : FDevice(Device), FTagBound(gTagBound.load()) {}

// Makes the byte at `index` available, or returns false when the data ends before it. Growing may
// move the buffer, so pointers and views into FBuf do not outlive a call; this is why positions
// are kept as offsets.
bool TXmlPull::Have(size_t index)
{
    while (index >= FBuf.size()) {
        if (FEof)
            return false;
        // Blocks grow with a long token, so it is read in few steps.
        const size_t old = FBuf.size();
        // With 1 MiB of an unfinished token held, the next step asks for 512 KiB instead of 64, so
        // the number of reads grows slowly with the length of the token.
        const size_t want = std::max(kPullBlock, (old - FPos) / 2);
        FBuf.resize(old + want);
        const qint64 got = FDevice->read(FBuf.data() + old, qint64(want));
        // The buffer is cut back to what really came. Zero and a negative result both add nothing
        // and set FEof, after which the device is not asked again.
        FBuf.resize(old + size_t(std::max<qint64>(got, 0)));
        Held(FBuf.size());
        if (got <= 0)
            FEof = true;
    }
    return true;
}

// Looks for `c` from `from` up to but not including `limit`, reading on as needed. Bytes already
// searched are not searched again, because `from` moves to the end of what was held.
bool TXmlPull::Find(size_t from, char c, size_t &at, size_t limit)
{
    for (;;) {
        const size_t to = std::min(FBuf.size(), limit);
        if (from < to) {
            const void *hit = std::memchr(FBuf.data() + from, c, to - from);
            if (hit) {
                at = size_t(static_cast<const char *>(hit) - FBuf.data());
                return true;
            }
            from = to;
        }
        if (from >= limit) {
            Have(limit); // so that the caller tells a long value from a cut one
            return false;
        }
        if (!Have(from))
            return false;
    }
}

// A match counts if it starts before `limit`, even if it ends behind it. On false, a buffer longer
// than `limit` tells the caller that the bound was hit and not the end of the data.
bool TXmlPull::FindText(size_t from, std::string_view what, size_t &at, size_t limit)
{
    for (;;) {
        const size_t hit = std::string_view(FBuf).find(what, from);
        if (hit != std::string_view::npos && hit < limit) {
            at = hit;
            return true;
        }
        const size_t size = FBuf.size();
        if (hit != std::string_view::npos || size > limit)
            return false;
        // The text may lie across two reads, so the last what.size() - 1 bytes are searched again.
        // For "?>" in a buffer of 100 bytes the search goes on at 99, where a "?" may be waiting
        // for its ">".
        from = std::max(from, size >= what.size() ? size - what.size() + 1 : 0);
        if (!Have(size))
            return false;
    }
}

// The first reason is kept. Once it is set, Next() returns Invalid on every call, so a reader does
// not recover from an error.
TXmlPull::TToken TXmlPull::Fail(const QString &why)
{
    if (FError.isEmpty())
        FError = why;
    return Invalid;
}

void TXmlPull::Compact()
{
    // What was read is dropped now and then, never within a token.
    if (FPos > 4 * kPullBlock && FPos * 2 > FBuf.size()) {
        FBuf.erase(0, FPos);
        FPos = 0;
    }
}

// Gives one token per call. Markup() and Continue() return either a token or kSkipped, and on
// kSkipped the loop goes on. FRawFrom stays where the call began while FTokenAt follows each
// construct, so the bytes between them are what was passed over before the token.
TXmlPull::TToken TXmlPull::Next()
{
    if (!FError.isEmpty())
        return Invalid;
    if (FAtEnd)
        return EndDocument;
    // This comes before Compact() and the clearing of FAttrs: FName is a view into the buffer and
    // must still name the element. The end takes no bytes of its own, so both positions are set to
    // FPos.
    if (FPendingEnd) {
        // The end of an empty element, named by its start.
        FPendingEnd = false;
        FRawFrom = FTokenAt = FPos;
        return EndElement;
    }
    Compact();
    FTextFrom = FTextTo = 0;
    FRawFrom = FTokenAt = FPos;
    FAttrs.clear();
    if (!FStarted) {
        FStarted = true;
        if (Have(2) && std::memcmp(FBuf.data(), "\xEF\xBB\xBF", 3) == 0)
            FPos = 3; // a byte-order mark
    }
    for (;;) {
        FTokenAt = FPos;
        // A comment, instruction or CDATA section longer than a block is still open from an
        // earlier call. Its bytes must go to Continue(), or a "<" inside it would be read as
        // markup.
        if (FIn != TIn::Nothing) {
            const int t = Continue();
            if (t != kSkipped)
                return TToken(t);
            continue;
        }
        // What was passed over is handed on once it reaches a block, so
        // that it may be dropped.
        if (FPos - FRawFrom >= gTextBlock.load())
            return Passed();
        if (!Have(FPos)) {
            // Running out of bytes is a proper end only when no element is open and a root was
            // seen. Blanks and comments alone thus fail as a document without an element.
            if (!FOpenAt.empty())
                return Fail(QStringLiteral("Premature end of document"));
            if (!FRootSeen)
                return Fail(QStringLiteral("The document holds no element"));
            FAtEnd = true;
            return EndDocument;
        }
        if (FBuf[FPos] == '<') {
            const int t = Markup();
            if (t != kSkipped)
                return TToken(t);
            continue;
        }
        const size_t end = TextEnd(FPos);
        if (FOpenAt.empty()) {
            // Outside the root only layout may stand.
            for (size_t i = FPos; i < end; ++i)
                if (!IsXmlBlank(FBuf[i]))
                    return Fail(QStringLiteral("Text outside the root element"));
            FPos = end;
            continue;
        }
        FText.resize(0);
        // With no output this only checks the bytes. The range is remembered, and Text() converts
        // it if somebody asks, so a text that is passed by costs no conversion.
        if (!Decode(FPos, end, nullptr, false))
            return Fail(QStringLiteral("Invalid character or reference in a text"));
        FTextFrom = FPos;
        FTextTo = end;
        FPos = end;
        ++gTextBlocks;
        return Characters;
    }
}

// What was passed over since the last token (layout, comments,
// instructions) as a text nobody reads: its bytes are RawBefore.
TXmlPull::TToken TXmlPull::Passed()
{
    ++gTextBlocks;
    FText.resize(0);
    return Characters;
}

// Where the character data from `from` ends for this token: at the next
// '<', or within a block, where no character, reference or CR LF pair is
// cut; at the end of the bytes when the document ends in it.
size_t TXmlPull::TextEnd(size_t from)
{
    const size_t block = gTextBlock.load();
    // Asks for one byte more than the block. Unless the data has ended, the buffer is then longer
    // than `limit`, so equality below means the end of the document, and FBuf[cut] can be read.
    Have(from + block);
    const size_t limit = std::min(FBuf.size(), from + block);
    if (const void *lt = std::memchr(FBuf.data() + from, '<', limit - from))
        return size_t(static_cast<const char *>(lt) - FBuf.data());
    if (limit == FBuf.size())
        return limit; // the document ends in this text
    size_t cut = limit;
    // A reference takes at most 12 bytes from its '&' to its ';'.
    for (size_t i = cut; i > from && i + 12 > cut; --i) {
        if (FBuf[i - 1] == ';')
            break;
        if (FBuf[i - 1] == '&') {
            cut = i - 1;
            break;
        }
    }
    // UTF-8 continuation bytes have the form 10xxxxxx. Stepping back until the byte at `cut` is
    // none of them leaves the whole character to the next token.
    while (cut > from && (static_cast<unsigned char>(FBuf[cut]) & 0xC0) == 0x80)
        --cut;
    // A CR just before the cut may be followed by an LF. Split, the pair would give two line ends,
    // as each token is decoded by itself.
    if (cut > from && FBuf[cut - 1] == '\r')
        --cut;
    // If stepping back used up the whole block, the cut is made at the limit after all. An empty
    // token would leave FPos in place and Next() would return it without end.
    return cut > from ? cut : limit;
}

int TXmlPull::Markup()
{
    // Loads the last byte of `s` before comparing. If the data ends earlier the answer is false,
    // and the caller goes on to its next case.
    const auto startsWith = [this](std::string_view s) {
        return Have(FPos + s.size() - 1) && std::memcmp(FBuf.data() + FPos, s.data(), s.size()) == 0;
    };
    if (!Have(FPos + 1))
        return Fail(QStringLiteral("Premature end of document"));
    const char c = FBuf[FPos + 1];
    if (c == '/')
        return EndTag();
    if (c == '?') {
        // A blank or "?" must follow "<?xml", so "<?xml-stylesheet" with its "-" there is taken as
        // an ordinary instruction.
        const bool declaration =
            startsWith("<?xml") && Have(FPos + 5) && (IsXmlBlank(FBuf[FPos + 5]) || FBuf[FPos + 5] == '?');
        if (!declaration) {
            // An instruction: nobody reads it, however long it is.
            FIn = TIn::Instruction;
            FPos += 2;
            return Continue();
        }
        size_t end = 0;
        // Its "?>" within the bound.
        const size_t limit = FPos + FTagBound - 1;
        if (!FindText(FPos + 2, "?>", end, limit))
            return FBuf.size() > limit ? TagTooLong() : Fail(QStringLiteral("Premature end of document"));
        const std::string_view pi(FBuf.data() + FPos + 2, end - FPos - 2);
        // The declaration: these parts are read as UTF-8 only.
        const size_t enc = pi.find("encoding");
        // Without an encoding the bytes are taken as UTF-8. Otherwise the value between the first
        // quote and its match must be "utf-8" or "utf8" in any case; a missing quote is an error.
        if (enc != std::string_view::npos) {
            const size_t q = pi.find_first_of("\"'", enc);
            const size_t qe = q == std::string_view::npos ? q : pi.find(pi[q], q + 1);
            if (qe == std::string_view::npos)
                return Fail(QStringLiteral("Bad XML declaration"));
            QString name = QString::fromLatin1(pi.data() + q + 1, qsizetype(qe - q - 1)).toLower();
            if (name != QLatin1String("utf-8") && name != QLatin1String("utf8"))
                return Fail(QStringLiteral("The encoding \"%1\" is not UTF-8").arg(name));
        }
        FPos = end + 2;
        return kSkipped;
    }
    if (c == '!') {
        if (startsWith("<!--")) {
            FIn = TIn::Comment;
            FPos += 4;
            return Continue();
        }
        if (startsWith("<![CDATA[")) {
            if (FOpenAt.empty())
                return Fail(QStringLiteral("Text outside the root element"));
            FIn = TIn::CData;
            FPos += 9;
            return Continue();
        }
        // With declarations refused, a document cannot define entities of its own, and the five
        // names in Reference() are all that is needed.
        if (startsWith("<!DOCTYPE"))
            return Fail(QStringLiteral("A document type declaration is not allowed here"));
        return Fail(QStringLiteral("Unknown markup"));
    }
    return StartTag();
}

// Works on one block of the construct named by FIn, starting at FPos. While its end is not found
// FIn stays set, and the next call of Next() comes back here.
int TXmlPull::Continue()
{
    const std::string_view close = FIn == TIn::Comment ? "-->" : FIn == TIn::Instruction ? "?>" : "]]>";
    const size_t block = gTextBlock.load();
    // The end is looked for where it may start within the block.
    Have(FPos + block + close.size() - 1);
    const size_t limit = std::min(FBuf.size(), FPos + block);
    // The search reaches close.size() - 1 bytes past the block. With a block of 16 from 0, "-->"
    // may start at 15 and is seen whole. An end that starts before the limit is therefore never
    // missed, and the next piece can begin right at the limit.
    const size_t hit = std::string_view(FBuf.data(), std::min(FBuf.size(), limit + close.size() - 1)).find(close, FPos);
    // After the loading above, a limit at the end of the buffer means that no more bytes will
    // come, so the construct was never closed.
    if (hit == std::string_view::npos && limit == FBuf.size())
        return Fail(QStringLiteral("Premature end of document"));
    size_t to = hit == std::string_view::npos ? limit : hit;
    if (FIn != TIn::CData) {
        FPos = hit == std::string_view::npos ? limit : hit + close.size();
        if (hit != std::string_view::npos)
            FIn = TIn::Nothing;
        // A piece of a long one is handed on; the end is passed over with
        // what follows.
        return hit == std::string_view::npos ? int(Passed()) : kSkipped;
    }
    // A piece that is not the last is cut as in TextEnd(), but without looking for references,
    // since CDATA has none. If nothing would be left, the cut goes back to the limit so that the
    // reader moves on.
    if (hit == std::string_view::npos) {
        // No character or CR LF pair is cut.
        while (to > FPos && (static_cast<unsigned char>(FBuf[to]) & 0xC0) == 0x80)
            --to;
        if (to > FPos && FBuf[to - 1] == '\r')
            --to;
        if (to == FPos)
            to = limit;
    }
    FText.resize(0);
    // CDATA is converted at once, as the later decoding in Text() would resolve references.
    // FTextFrom and FTextTo stay 0, so Text() hands out FText as it is. An empty section still
    // gives a Characters token.
    if (!DecodeCData(FPos, to))
        return Fail(QStringLiteral("Invalid character in a text"));
    FPos = to;
    if (hit != std::string_view::npos) {
        FPos += close.size();
        FIn = TIn::Nothing;
    }
    ++gTextBlocks;
    return Characters;
}

bool TXmlPull::DecodeCData(size_t from, size_t to)
{
    // No references inside: an "&" is itself.
    const char *p = FBuf.data() + from, *e = FBuf.data() + to, *run = p;
    bool ascii = true;
    for (; p < e; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b >= 0x20 && b != '\r') {
            ascii = ascii && b < 0x80;
            continue;
        }
        if (b == '\t' || b == '\n')
            continue;
        // A tab or LF stays in the run, any other control byte but CR is refused. A CR ends the
        // run and is written as LF, taking a following LF with it: "a", CR, LF, "b" becomes "a",
        // LF, "b".
        if (b != '\r')
            return false;
        AppendRun(&FText, run, size_t(p - run), ascii);
        FText += QLatin1Char('\n');
        if (p + 1 < e && p[1] == '\n')
            ++p;
        run = p + 1;
        ascii = true;
    }
    AppendRun(&FText, run, size_t(p - run), ascii);
    return true;
}

int TXmlPull::TagTooLong()
{
    return Fail(QStringLiteral("A tag or declaration takes more than %1 bytes").arg(FTagBound));
}

// Sets `end` one past the name. It also returns true when the name stops at the bound or at the
// end of the data, so callers must test for both before they read the byte at `end`.
bool TXmlPull::ReadName(size_t &at, size_t &end)
{
    if (!Have(at) || !IsXmlNameStart(static_cast<unsigned char>(FBuf[at])))
        return false;
    size_t i = at + 1;
    while (!Beyond(i) && (i < FBuf.size() || Have(i)) && IsXmlNameChar(static_cast<unsigned char>(FBuf[i])))
        ++i;
    end = i;
    return true;
}

// Reads up to the ">" with offsets only, as each Have() may move the buffer. Nothing of the open
// element stack or FName is changed until the whole tag, its attribute values included, has been
// checked.
int TXmlPull::StartTag()
{
    size_t nameAt = FPos + 1, nameEnd = 0;
    if (!ReadName(nameAt, nameEnd))
        return Fail(QStringLiteral("Invalid element name"));
    // An empty stack after a root was seen means that the root is closed, so this would be a
    // second one.
    if (FRootSeen && FOpenAt.empty())
        return Fail(QStringLiteral("Extra content at the end of the document"));
    size_t i = nameEnd;
    bool empty = false;
    for (;;) {
        // Set afresh for each attribute, since a blank must stand before every one: a="1"b="2" is
        // refused at the "b".
        bool blank = false;
        while (!Beyond(i) && (i < FBuf.size() || Have(i)) && IsXmlBlank(FBuf[i])) {
            ++i;
            blank = true;
        }
        if (Beyond(i))
            return TagTooLong();
        if (!Have(i))
            return Fail(QStringLiteral("Premature end of document"));
        const char c = FBuf[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/') {
            if (Beyond(i + 1))
                return TagTooLong();
            if (!Have(i + 1) || FBuf[i + 1] != '>')
                return Fail(QStringLiteral("Invalid start tag"));
            i += 2;
            empty = true;
            break;
        }
        size_t attrAt = i, attrEnd = 0;
        if (!blank || !ReadName(attrAt, attrEnd))
            return Fail(QStringLiteral("Invalid attribute"));
        i = attrEnd;
        while (!Beyond(i) && (i < FBuf.size() || Have(i)) && IsXmlBlank(FBuf[i]))
            ++i;
        if (Beyond(i))
            return TagTooLong();
        if (!Have(i) || FBuf[i] != '=')
            return Fail(QStringLiteral("Attribute without a value"));
        ++i;
        while (!Beyond(i) && (i < FBuf.size() || Have(i)) && IsXmlBlank(FBuf[i]))
            ++i;
        if (Beyond(i))
            return TagTooLong();
        if (!Have(i) || (FBuf[i] != '"' && FBuf[i] != '\''))
            return Fail(QStringLiteral("Attribute value without quotes"));
        const char quote = FBuf[i];
        size_t valueEnd = 0;
        // The bound counts from the start of the tag, not of the value. Find() has loaded the byte
        // at the limit if there is one, so the buffer size tells an overlong tag from a document
        // that ends too early.
        if (!Find(i + 1, quote, valueEnd, FTokenAt + FTagBound))
            return FBuf.size() > FTokenAt + FTagBound ? TagTooLong() : Fail(QStringLiteral("Premature end of document"));
        if (std::memchr(FBuf.data() + i + 1, '<', valueEnd - i - 1))
            return Fail(QStringLiteral("\"<\" in an attribute value"));
        FAttrs.push_back({attrAt, attrEnd, i + 1, valueEnd});
        i = valueEnd + 1;
    }
    // Every value is checked now, also those nobody asks for.
    for (const TAttr &a : FAttrs) {
        // Most values have neither "&" nor a control byte and need no decoding to be accepted. The
        // rest go through Decode() without output, and so Attribute() and LocalAttribute() need
        // not look at its result.
        if (!std::memchr(FBuf.data() + a.Value, '&', a.ValueEnd - a.Value) &&
            std::none_of(FBuf.data() + a.Value, FBuf.data() + a.ValueEnd,
                         [](char b) { return static_cast<unsigned char>(b) < 0x20; }))
            continue;
        if (!Decode(a.Value, a.ValueEnd, nullptr, true))
            return Fail(QStringLiteral("Invalid character or reference in an attribute value"));
    }
    FRootSeen = true;
    // This view is taken after the last Have() of the tag, because reading more could move the
    // bytes under it. It holds until the buffer next changes.
    FName = std::string_view(FBuf.data() + nameAt, nameEnd - nameAt);
    if (empty) {
        // An empty element does not go on the stack. The next call of Next() returns its end, and
        // there is nothing to pop.
        FPendingEnd = true;
    } else {
        if (FOpenAt.size() >= PullDepthBound)
            return Fail(QStringLiteral("Elements nested more than %1 deep").arg(PullDepthBound));
        if (FOpen.size() + FName.size() > PullOpenNamesBound)
            return Fail(QStringLiteral("The names of the open elements take more than %1 bytes").arg(PullOpenNamesBound));
        // Open names lie end to end in FOpen, with their starts in FOpenAt. "row" and then "c"
        // give "rowc" and the starts 0 and 3, which spares a string per element.
        FOpenAt.push_back(FOpen.size());
        FOpen.append(FName);
    }
    FPos = i;
    return StartElement;
}

int TXmlPull::EndTag()
{
    size_t nameAt = FPos + 2, nameEnd = 0;
    if (!ReadName(nameAt, nameEnd))
        return Fail(QStringLiteral("Invalid end tag"));
    size_t i = nameEnd;
    while (!Beyond(i) && (i < FBuf.size() || Have(i)) && IsXmlBlank(FBuf[i]))
        ++i;
    if (Beyond(i))
        return TagTooLong();
    if (!Have(i) || FBuf[i] != '>')
        return Fail(QStringLiteral("Invalid end tag"));
    if (FOpenAt.empty())
        return Fail(QStringLiteral("End tag without a start tag"));
    const std::string_view name(FBuf.data() + nameAt, nameEnd - nameAt);
    // The innermost open name runs from the last start to the end of FOpen. This view must be
    // compared before the resize below drops its bytes, and FName is therefore set from the buffer
    // instead.
    const std::string_view open(FOpen.data() + FOpenAt.back(), FOpen.size() - FOpenAt.back());
    if (name != open)
        return Fail(QStringLiteral("Opening and ending tag mismatch"));
    FOpen.resize(FOpenAt.back());
    FOpenAt.pop_back();
    FName = name;
    FPos = i + 1;
    return EndElement;
}

// Converts on the first call only. Resetting the range keeps a second call from appending the same
// text to FText again. Although const, it changes members, so two threads must not call it on one
// reader.
QStringView TXmlPull::Text() const
{
    if (FTextTo > FTextFrom) {
        Decode(FTextFrom, FTextTo, &FText, false); // checked as it was read
        FTextFrom = FTextTo = 0;
    }
    return FText;
}

// Checking and converting share this code, so what passed with a null `out` also converts later.
// Plain bytes are gathered into runs; a reference, a CR or a control byte ends the run, which is
// written first to keep the order.
bool TXmlPull::Decode(size_t from, size_t to, QString *out, bool attribute) const
{
    const char *p = FBuf.data() + from, *e = FBuf.data() + to, *run = p;
    bool ascii = true;
    while (p < e) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b >= 0x20 && b != '&') {
            ascii = ascii && b < 0x80;
            ++p;
            continue;
        }
        if (b == '\n' && !attribute) {
            ++p;
            continue;
        }
        AppendRun(out, run, size_t(p - run), ascii);
        ascii = true;
        if (b == '&') {
            // Only 12 bytes are searched for the ";", the same length TextEnd() steps back, and
            // the two must change together. The longest form without leading zeros, "&#x10FFFF;",
            // takes 10.
            const void *semi = std::memchr(p, ';', size_t(std::min<ptrdiff_t>(e - p, 12)));
            if (!semi)
                return false;
            const char *s = static_cast<const char *>(semi);
            const char32_t v = Reference(std::string_view(p + 1, size_t(s - p - 1)));
            if (!v)
                return false;
            if (!out) {
            } else if (v >= 0x10000) {
                *out += QChar(QChar::highSurrogate(v));
                *out += QChar(QChar::lowSurrogate(v));
            } else {
                *out += QChar(char16_t(v));
            }
            p = s + 1;
        } else if (b == '\r' || b == '\n' || b == '\t') {
            // Line ends read as LF; in an attribute every blank as a space.
            if (out)
                *out += attribute ? QLatin1Char(' ') : QLatin1Char(b == '\t' ? '\t' : '\n');
            if (b == '\r' && p + 1 < e && p[1] == '\n')
                ++p;
            ++p;
        } else {
            return false; // a control character
        }
        run = p;
    }
    AppendRun(out, run, size_t(p - run), ascii);
    return true;
}

std::string_view TXmlPull::LocalName() const
{
    const size_t colon = FName.rfind(':');
    return colon == std::string_view::npos ? FName : FName.substr(colon + 1);
}

// Compares the full name as written, prefix included. The first match wins, and `Value` is left
// untouched when there is none.
bool TXmlPull::Attribute(std::string_view Name, QString &Value) const
{
    for (const TAttr &a : FAttrs)
        if (std::string_view(FBuf.data() + a.Name, a.NameEnd - a.Name) == Name) {
            Value.resize(0);
            Decode(a.Value, a.ValueEnd, &Value, true);
            return true;
        }
    return false;
}

// Compares only what follows the last colon, so "id" finds "r:id" as well as "id", whichever comes
// first in the tag.
bool TXmlPull::LocalAttribute(std::string_view Local, QString &Value) const
{
    for (const TAttr &a : FAttrs) {
        std::string_view name(FBuf.data() + a.Name, a.NameEnd - a.Name);
        if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        if (name == Local) {
            Value.resize(0);
            Decode(a.Value, a.ValueEnd, &Value, true);
            return true;
        }
    }
    return false;
}

bool TXmlPull::HasAttribute(std::string_view Name) const
{
    for (const TAttr &a : FAttrs)
        if (std::string_view(FBuf.data() + a.Name, a.NameEnd - a.Name) == Name)
            return true;
    return false;
}

} // namespace gridxml
