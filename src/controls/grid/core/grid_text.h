#pragma once

// The small text routines the cell store and the typed cell access lean on:
// the number recognition of display texts, line counting, the "|\" wide-text
// form and the cell text kinds. Tag stripping, entities and CONTROL tag values
// belong to the mini-HTML renderer (controls/html/html_text.h). Stateless;
// they read the regional settings at each call.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace gridtext {

// A number character: any of Unicode's number categories (the ASCII digits,
// other scripts' digits, superscripts, fractions, Roman numerals).
inline bool IsDigitChar(QChar c) { return c.isNumber(); }
// 0 integer, 1 decimal number, 2 not a number, 5 number with exponent.
int ClassifyNumber(QStringView text);
// The number cut out of a display text, with "." as decimal point: leading
// non-numeric characters and thousand separators dropped, "(x)" negative.
QString NumericPart(const QString &text);

// 1 when not multiLine; otherwise 1 + the number of CR characters.
int CountLines(const QString &text, bool multiLine);
// Every literal backslash-n becomes a CR.
QString UnescapeNewLines(const QString &text);

// "|\" followed by two characters per character (high byte, low byte).
QString EncodeWideText(const QString &wide);
// Whether a text can be an encoding at all: "|\", then pairs of characters
// below 256. Only a cell set in the wide form is one (the grid's
// IsWideCell): every even-length text of such characters after "|\" is a
// valid encoding, so this never tells a typed text from a wide one; it
// keeps a text that cannot be one from being decoded (it would lose
// characters).
bool IsWideText(QStringView text);
// What a cell in the wide form holds for these characters: their encoding,
// or no text at all for none. An empty encoding ("|\" alone) would be a
// cell that reads as empty yet holds text (an export, a sort, a test for an
// empty cell would take it for one with text).
QString EncodeWideCell(const QString &wide);
// The inverse of EncodeWideText; a text that cannot be an encoding comes
// back unchanged.
QString DecodeWideText(const QString &text);

// Wraps the link that starts at `prefix` (searched upper-cased) in an anchor
// element; false when the text does not hold the prefix.
bool InsertURLAnchor(const QString &text, const QString &prefix, QString &result);

// The kind of a cell text: 0 plain, 1 HTML (only with html on, for a text
// holding "</", "<B", "<I" or "<C", any case), 2 rich text ("{\\" first),
// 3 formula ("=" first). A text alone is never of the wide kind (5): a cell
// in the wide form says so itself (the grid's IsWideCell), and a text that
// only starts with "|\\" is plain.
int GetCellTextKind(const QString &text, bool html);
// The text up to its first line break (CR or LF).
QString CutFirstLine(const QString &text);
// The index of the first CR or LF, or -1.
qsizetype FirstLineBreak(QStringView text);

// What of a plain text a cell's room can show, for a paint that lays out
// only that (a cell may hold megabytes).
// Of a text shown on one line: at most Chars characters, the part that
// shows: its start, its end where it is aligned right (Align 1), its middle
// where it is centred (Align 2). A line of no more characters comes back
// as it is.
QString ShownLinePart(const QString &line, qsizetype chars, int align);
// The first line of a text (as CutFirstLine), where only its start shows:
// at most Chars characters of it, found without looking further.
QString ShownFirstLineStart(const QString &text, qsizetype chars);
// Of a text shown in lines wrapped from the top: its first Lines
// paragraphs (apart by CR, LF or CR LF, kept as they are), at most Chars
// characters in all, found without looking further.
QString ShownParagraphs(const QString &text, qsizetype lines, qsizetype chars);
// What a cell's paint needs to know of its whole text besides the part that
// shows: its kind (see GetCellTextKind), where its first line ends, whether
// it holds a CR. A long text (a cell may hold megabytes) is searched for
// each once and the answer kept while the text is the same shared string:
// the grid hands out one copy of a long text while no cell changes, so a
// repaint, a hover or a hint looks only at the part that shows. The texts
// are kept with their answers (a string freed and another made at its
// place cannot pass for it); one that nothing else holds any more is let go.
class TLongTextFacts
{
public:
    // Texts shorter than this are searched at every call: that costs less
    // than finding them among those kept.
    static constexpr qsizetype LongText = qsizetype(1) << 16;

    int Kind(const QString &text, bool html);
    // The index of the first CR or LF, or -1.
    qsizetype FirstBreak(const QString &text);
    // The index of the first CR, or -1.
    qsizetype FirstCR(const QString &text);
    // As IsURL.
    bool IsURL(const QString &text);
    // Lets go of the texts nothing else holds any more.
    void Forget();
    // The characters of long texts searched, in all: once each while it is
    // kept.
    std::uint64_t CharactersSearched() const { return FSearched; }

private:
    struct TEntry
    {
        QString Text;
        signed char Tags = -1; // mini-HTML tags: -1 not searched yet, 0 none, 1 some
        signed char URL = -1;
        qsizetype CR = -2; // -2 not searched yet
        qsizetype Break = -2;
    };
    TEntry &Entry(const QString &text);
    static constexpr int Kept = 4;
    TEntry FEntries[Kept];
    std::uint64_t FSearched = 0;
};

// A text holding "://" or "mailto:".
bool IsURL(const QString &text);
// The text without its scheme ("http://", "mailto:" ...).
QString StripURLScheme(const QString &text);
// "R<row>C<col>" in either case, at least four characters; x gets the
// column and y the row. False, with the outputs untouched, for anything else.
bool ParseRowColRef(const QString &text, int &x, int &y);

} // namespace gridtext
