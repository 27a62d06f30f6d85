#pragma once

// A pull reader for the large XML parts of office packages (sheets, shared
// strings): UTF-8 read a block at a time from a device, tokens handed out one
// by one, nothing built per element. It checks what makes a document well
// formed (matching tags, one root, quoted attributes, known references, no
// control characters) and refuses a document type declaration (and with it
// every entity but the five predefined ones). The open elements are kept in
// one buffer, so any depth costs a few bytes per level and no stack.
//
// Character data is handed on a block at a time (a text of 250 MiB of
// blanks between two cells is many Characters tokens in a row, never one
// held whole), each block cut where no character, reference or line end
// is split; a CDATA section the same. What nobody reads is passed over a
// block at a time: blanks outside the root, comments and processing
// instructions, however long one of them is, are handed on as Characters
// tokens with no text once they reach a block, so that a copier keeps their
// bytes and the reader may drop them. A tag is held whole, so its
// attributes can be asked for: one of more than PullTagBound bytes (a value
// or a run of blanks between attributes that long) refuses the document, as
// an XML declaration that long does.
//
// Names, attributes and texts stay valid until the next call of Next.

#include <QIODevice>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace gridxml {

// The most elements open at once, and the most bytes their names take.
inline constexpr size_t PullDepthBound = 1'000'000;
inline constexpr size_t PullOpenNamesBound = size_t(16) << 20;

// The bytes of character data handed on at most in one Characters token.
inline constexpr size_t PullTextBlock = size_t(1) << 16;

// The most bytes a start or end tag, or the XML declaration, may take.
inline constexpr size_t PullTagBound = size_t(16) << 20;

// The work the pull readers have done in this process, for tests and the
// fuzz target that pin what a hostile part buys.
struct TPullWork {
    qint64 TextBlocks = 0; // Characters tokens handed on (and runs of blanks outside the root passed over)
    qint64 MostHeld = 0;   // the most bytes one reader held at once, since ResetPullMostHeld
};
TPullWork PullWork();
void ResetPullMostHeld();
// For tests only: the block of character data (at least 16 bytes; 0 puts
// PullTextBlock back), so that a text a few bytes long is cut at every place.
void SetPullTextBlockForTests(size_t Bytes);
// For tests only: the bound on a tag (0 puts PullTagBound back).
void SetPullTagBoundForTests(size_t Bytes);

class TXmlPull
{
public:
    enum TToken { StartElement, EndElement, Characters, EndDocument, Invalid };

    explicit TXmlPull(QIODevice *Device);

    TToken Next();
    bool AtEnd() const { return FAtEnd; }
    // The name of the element just started or ended, and the part after its
    // prefix.
    std::string_view QualifiedName() const { return FName; }
    std::string_view LocalName() const;
    // An attribute of the element just started, by its name as written.
    bool Attribute(std::string_view Name, QString &Value) const;
    bool HasAttribute(std::string_view Name) const;
    // The first attribute of that local name ("r:id" and "id" alike for
    // "id"), as a tree's lookup by local name finds it.
    bool LocalAttribute(std::string_view Local, QString &Value) const;
    // The elements open: on a start, the one just started among them (an
    // empty one too); on an end, those around the one just ended.
    size_t Depth() const { return FOpenAt.size() + (FPendingEnd ? 1 : 0); }
    // The text just read (references resolved, line ends as LF), decoded
    // when it is asked for: a text nobody reads is only checked.
    QStringView Text() const;
    const QString &ErrorString() const { return FError; }
    // The bytes as they stand in the document: those between the previous
    // token and this one (layout, comments, processing instructions, the
    // declaration) and this token's own (a start tag with its attributes and
    // its "/>", an end tag, a text with its references, a CDATA section; the
    // end of an empty element has none). A writer that copies a part keeps
    // it byte for byte by appending both for every token it does not change.
    std::string_view RawBefore() const { return std::string_view(FBuf).substr(FRawFrom, FTokenAt - FRawFrom); }
    std::string_view RawToken() const { return std::string_view(FBuf).substr(FTokenAt, FPos - FTokenAt); }

private:
    struct TAttr {
        size_t Name, NameEnd, Value, ValueEnd;
    };
    bool Have(size_t index);
    bool Find(size_t from, char c, size_t &at, size_t limit);
    // Finds `what` starting before `limit`.
    bool FindText(size_t from, std::string_view what, size_t &at, size_t limit);
    TToken Fail(const QString &why);
    // These return a token, or -1 for markup that is passed over.
    int Markup();
    int StartTag();
    int EndTag();
    // Passes over the rest of a comment or instruction, or reads on in a
    // CDATA section, a block at a time (FIn says which).
    int Continue();
    TToken Passed();
    // Whether a byte at `at` lies past the bound of the tag being read.
    bool Beyond(size_t at) const { return at - FTokenAt >= FTagBound; }
    int TagTooLong();
    bool ReadName(size_t &at, size_t &end);
    size_t TextEnd(size_t from);
    // Decodes into `out`, or with none only checks.
    bool Decode(size_t from, size_t to, QString *out, bool attribute) const;
    bool DecodeCData(size_t from, size_t to);
    void Compact();

    QIODevice *FDevice;
    std::string FBuf;
    size_t FPos = 0;
    size_t FRawFrom = 0, FTokenAt = 0; // see RawBefore and RawToken
    bool FEof = false;
    bool FStarted = false;
    bool FAtEnd = false;
    bool FRootSeen = false;
    bool FPendingEnd = false;
    enum class TIn { Nothing, Comment, Instruction, CData };
    TIn FIn = TIn::Nothing; // markup whose end is still to come
    size_t FTagBound;
    std::string_view FName;
    std::vector<TAttr> FAttrs;
    mutable QString FText;
    mutable size_t FTextFrom = 0, FTextTo = 0; // the text not yet decoded into FText
    QString FError;
    std::string FOpen;            // names of the open elements, one after the other
    std::vector<size_t> FOpenAt;  // where each starts in FOpen
};

} // namespace gridxml
