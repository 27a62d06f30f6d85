// The RTF reader and writer of rich cell texts.

#include "controls/grid/files/rtf_codec.h"

#include "controls/grid/files/rtf_code_pages.h"
#include "controls/grid/files/rtf_picture_groups.h"
#include "platform/gfx/jpeg_frame.h"
#include "platform/gfx/picture_decode.h"
#include "platform/rtl/codepage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace rtf {

namespace {

// The format of a picture's bytes of the two kinds RTF names (PNG and JPEG
// blips); nullptr for other bytes.
const char *PictureFormatOf(const QByteArray &data)
{
    const char *format = Picture_Format_Of(data);
    return format && (qstrcmp(format, "PNG") == 0 || qstrcmp(format, "JPEG") == 0) ? format : nullptr;
}

// The character state of one group; a group's end gives back its parent's.
struct TGroupState {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    int HalfPoints = 24;
    int ColorIndex = 0;
    int FontIndex = -1;
    int OffsetTwips = 0;
    int SkipAfterUnicode = 1;
    // The paragraph's layout: \ql \qc \qr \qj, and \li \ri \fi in twips.
    Qt::Alignment Align = Qt::AlignLeft;
    int LeftTwips = 0, RightTwips = 0, FirstTwips = 0;
    // The paragraph's table level (\intbl, \itapN): 0 outside tables, 1 in
    // a table's cell, 2 in a cell of a table nested in it...
    int TableLevel = 0;
    // In {\*\nesttableprops}: the level of the nested row it defines.
    int PropsLevel = 0;
    // What the group's text is: document text, nothing to show, the font or
    // colour table, or a picture's data.
    enum TDest { Text, Skip, Fonts, Colors, Pict } Dest = Text;
};

// Destinations whose text is never shown.
bool IsSkippedDestination(const QByteArray &w)
{
    static const char *const skipped[] = {
        "stylesheet", "info",     "nonshppict", "header",   "headerl",   "headerr",  "headerf", "footer",
        "footerl",    "footerr",  "footerf",  "footnote", "listtable", "listoverridetable", "rsidtbl",
        "generator",  "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "filetbl",    "revtbl",   "object",   "fldinst",  "bkmkstart", "bkmkend", "template",
        "pgdsctbl",   "mmathPr",  "operator", "author",   "title",     "subject",  "comment",
    };
    for (const char *s : skipped)
        if (w == s)
            return true;
    return false;
}

// The control words that switch a character property on (off with 0).
bool TGroupState::*ToggleOf(const QByteArray &w)
{
    static const std::pair<const char *, bool TGroupState::*> toggles[] = {
        {"b", &TGroupState::Bold},
        {"i", &TGroupState::Italic},
        {"ul", &TGroupState::Underline},
        {"strike", &TGroupState::Strike},
    };
    for (const auto &[word, flag] : toggles)
        if (w == word)
            return flag;
    return nullptr;
}

// The paragraph alignment a control word sets; none for other words.
Qt::Alignment AlignmentOf(const QByteArray &w)
{
    static const std::pair<const char *, Qt::AlignmentFlag> aligns[] = {
        {"ql", Qt::AlignLeft}, {"qc", Qt::AlignHCenter}, {"qr", Qt::AlignRight}, {"qj", Qt::AlignJustify},
    };
    for (const auto &[word, a] : aligns)
        if (w == word)
            return a;
    return {};
}

// The paragraph words of a block's layout, empty for a plain left paragraph.
QByteArray ParagraphWords(const QTextBlockFormat &f)
{
    QByteArray words;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        words += "\\qc";
    else if (a & Qt::AlignRight)
        words += "\\qr";
    else if (a & Qt::AlignJustify)
        words += "\\qj";
    int left = qRound(f.leftMargin() * TwipsPerPixel), right = qRound(f.rightMargin() * TwipsPerPixel),
        first = qRound(f.textIndent() * TwipsPerPixel);
    // Read from RTF, a paragraph keeps its twips exactly.
    if (const QList<QVariant> kept = f.property(IndentProperty).toList(); kept.size() == 3) {
        const int l = kept[0].toInt(), r = kept[1].toInt(), fi = kept[2].toInt();
        if (qRound(l / double(TwipsPerPixel)) == qRound(f.leftMargin())
            && qRound(r / double(TwipsPerPixel)) == qRound(f.rightMargin())
            && qRound(fi / double(TwipsPerPixel)) == qRound(f.textIndent())) {
            left = l;
            right = r;
            first = fi;
        }
    }
    if (left != 0)
        words += "\\li" + QByteArray::number(left);
    if (right != 0)
        words += "\\ri" + QByteArray::number(right);
    if (first != 0)
        words += "\\fi" + QByteArray::number(first);
    return words;
}

// The control words that stand for one character; 0 for others.
char16_t SymbolOf(const QByteArray &w)
{
    static const std::pair<const char *, char16_t> symbols[] = {
        {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
    };
    for (const auto &[word, c] : symbols)
        if (w == word)
            return c;
    return 0;
}

// The cells' borders and looks as row definitions give them.
struct TBorder {
    bool Set = false;
    QTextFrameFormat::BorderStyle Style = QTextFrameFormat::BorderStyle_Solid;
    int Twips = 0;
    int Colour = 0;
};
struct TCellLook {
    bool MergeFirst = false, Merged = false, VMergeFirst = false, VMerged = false;
    int Shade = 0;
    TBorder Borders[4]; // top, left, bottom, right
};
// A row definition of one table level: whether it is in force (\trowd
// read, the outer table only), its cells' right edges and looks, the
// look of the cell being defined, the border side the border words
// describe (-1: none kept) and the row's height.
struct TRowDef {
    bool Defined = false;
    std::vector<int> Cellx;
    std::vector<TCellLook> Looks;
    TCellLook Look;
    int BorderSide = -1;
    int RowHeight = 0;
};
// A table being read: its current row and column, whether the row has
// begun, the cell edges of its first row, and the looks and heights of
// its rows so far.
struct TOpenTable {
    QTextTable *Table = nullptr;
    int Row = 0;
    int Column = 0;
    bool RowOpen = false;
    std::vector<int> TableCellx;
    std::vector<std::vector<TCellLook>> Looks;
    std::vector<int> RowHeights;
};

std::atomic<std::uint64_t> Steps{0};

// Appends a cell text's characters as the bytes of its RTF (see CellBytes).
void AppendCellBytes(QByteArray &out, QStringView text)
{
    // A cell's RTF is nearly always all Latin-1: that much goes over in one
    // pass straight into the bytes (tens of megabytes in a few milliseconds,
    // where a character at a time took most of a large cell's first paint);
    // from the first wider character on, each is written as its RTF Unicode
    // word.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    const char16_t *from = text.utf16();
    qsizetype plain = 0;
    for (; plain < text.size() && from[plain] <= 0xFF; ++plain)
        to[plain] = char(from[plain]);
    out.resize(at + plain);
    for (QChar c : text.sliced(plain)) {
        if (c.unicode() <= 0xFF)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(int(short(c.unicode()))) + '?';
    }
}

// The bytes a read goes through: given whole, or a cell text's characters
// (as CellBytes makes them) only as far as the read reaches, so that a read
// that stops early (a paint's, at its limits) never looks at a cell of
// megabytes whole. While the cell's characters are Latin-1 they are its
// bytes, one each, and are read in place: a cell holding a picture of
// megabytes is not copied into bytes to be read. From the first wider
// character on (a \uN escape, longer than it) the bytes are made, from the
// cell's start. Bytes at or past Most are not given: a read that asks for
// one finds the input ended and Over() tells the caller.
class TInput
{
public:
    explicit TInput(const QByteArray &bytes) : FBytes(bytes), FData(FBytes.constData()), FSize(bytes.size()) {}
    TInput(QStringView cell, qsizetype most) : FCell(cell), FInPlace(cell.utf16()), FMost(most) {}

    // Whether there is a byte at i.
    bool Has(qsizetype i) { return i < FSize || Grow(i); }
    char operator[](qsizetype i) const { return FInPlace ? char(FInPlace[i]) : FData[i]; }
    // The bytes from i, n at most (fewer where the input ends).
    QByteArray Mid(qsizetype i, qsizetype n)
    {
        const qsizetype there = Available(i, n); // first: making more bytes moves them
        if (there <= 0)
            return QByteArray();
        if (!FInPlace)
            return QByteArray(FData + i, there);
        QByteArray out(there, Qt::Uninitialized);
        char *to = out.data();
        for (qsizetype k = 0; k < there; ++k)
            to[k] = char(FInPlace[i + k]);
        return out;
    }
    // How many of the n bytes from i there are.
    qsizetype Available(qsizetype i, qsizetype n)
    {
        if (n > 0)
            Has(i + std::min(n, FMost) - 1);
        return std::clamp<qsizetype>(FSize - i, 0, n);
    }
    // Whether a byte at or past Most was asked for and is there.
    bool Over() const { return FOver; }
    // The characters of the cell the read reached so far (read in place or
    // made bytes).
    qsizetype CharactersMade() const { return FMade; }

private:
    bool Grow(qsizetype i)
    {
        while (FSize <= i && FMade < FCell.size()) {
            if (FSize >= FMost) {
                FOver = true;
                return false;
            }
            // A step as long as what was reached (4 K characters at least,
            // 4 M at most): a read that stops early reaches at most about
            // twice what it read. (A paint reads a few lines' worth, and
            // looking at 64 K characters took longer than reading them.)
            const qsizetype step = std::clamp<qsizetype>(FMade, qsizetype(1) << 12, qsizetype(1) << 22);
            const QStringView part = FCell.sliced(FMade, std::min(step, FCell.size() - FMade));
            qsizetype bytes;
            if (FInPlace) {
                const char16_t *c = part.utf16();
                qsizetype plain = 0;
                while (plain < part.size() && c[plain] <= 0xFF)
                    ++plain;
                if (plain == part.size()) {
                    bytes = FMade + part.size();
                } else {
                    AppendCellBytes(FBytes, FCell.first(FMade));
                    AppendCellBytes(FBytes, part);
                    FInPlace = nullptr;
                    FData = FBytes.constData();
                    bytes = FBytes.size();
                }
            } else {
                AppendCellBytes(FBytes, part);
                FData = FBytes.constData();
                bytes = FBytes.size();
            }
            FMade += part.size();
            FSize = std::min(bytes, FMost);
            if (bytes > FMost && i >= FMost)
                FOver = true;
        }
        return i < FSize;
    }

    QByteArray FBytes;
    const char *FData = nullptr;
    qsizetype FSize = 0; // the bytes given, at most FMost
    QStringView FCell;
    const char16_t *FInPlace = nullptr; // the cell's characters while they are its bytes
    qsizetype FMade = 0;
    qsizetype FMost = std::numeric_limits<qsizetype>::max();
    bool FOver = false;
};

class TReader
{
public:
    TReader(TInput &input, QTextDocument &doc, const TReadLimits &limits, TReadReport *report)
        : FIn(input), FCursor(&doc), FLimits(limits), FReport(report)
    {
    }
    ~TReader() { Steps.fetch_add(FSteps + std::uint64_t(FAt), std::memory_order_relaxed); }

    bool Read()
    {
        qsizetype i = 0;
        while (FIn.Has(i)) {
            FAt = i;
            if (FCut || OverLimits() || (FLimits.CutAtLimits && i - FPictureBytesRead > FLimits.ReadBytes))
                return FLimits.CutAtLimits && Cut();
            const char ch = FIn[i];
            if (!FBytes.isEmpty() && !ContinuesBytes(i))
                FlushBytes();
            if (ch == '{') {
                FIgnorable = false;
                Flush();
                ++FDepth;
                FGroupStart = true;
                ++i;
            } else if (ch == '}') {
                FIgnorable = false;
                Flush();
                if (FDepth == 0)
                    return false;
                // The last paragraph has no mark: its layout is the one in
                // force when the document ends.
                if (FDepth == 1)
                    ApplyParagraph();
                EndGroup();
                FGroupStart = false;
                ++i;
                // The document ends with its closing brace. What follows is
                // no part of it (mail programs write a brace too many, others
                // line ends or zeros): left unread.
                if (FDepth == 0) {
                    while (!FTables.empty())
                        CloseTable();
                    if (FCut || OverLimits())
                        return FLimits.CutAtLimits && Cut();
                    Told();
                    return true;
                }
            } else if (ch == '\\') {
                i = ControlWord(i + 1);
                FGroupStart = false;
            } else if (ch == '\r' || ch == '\n') {
                ++i;
            } else if (FSkip == 0 && FBytes.isEmpty() && Now().Dest == TGroupState::Pict && Hex(ch) >= 0) {
                i = PictureHexRun(i);
                FIgnorable = false;
                FGroupStart = false;
            } else {
                FIgnorable = false;
                if (FSkip > 0)
                    --FSkip;
                else if ((uchar(ch) >= 0x80 || FLeadPending || InSymbolFont()) && TakesBytes())
                    AddByte(uchar(ch)); // 8-bit text, the trail byte of a pair, a symbol font's glyph
                else
                    Text(QChar(uchar(ch) < 0x80 ? QChar(char16_t(uchar(ch))) : DecodeAnsi(QByteArray(1, ch)).at(0)));
                FGroupStart = false;
                ++i;
            }
        }
        return false; // a group left open: the text is cut
    }

private:
    // The state of the group read now, to read.
    const TGroupState &Now() const { return FState; }
    // The same, to change: the state the group began with is kept first, to
    // be given back at its end.
    TGroupState &State()
    {
        if ((FSaved.empty() || FSaved.back().Depth != FDepth) && qsizetype(FSaved.size()) < MaxFormattedDepth && FDepth > 0) {
            FSaved.push_back({FDepth, FState});
            ++FSteps;
        }
        return FState;
    }
    // The state of the group around the one read now.
    const TGroupState &Outer() const
    {
        return !FSaved.empty() && FSaved.back().Depth == FDepth ? FSaved.back().State : FState;
    }
    bool OverLimits() const { return FPieces > FLimits.Pieces || FCharacters > FLimits.Characters; }

    // What the document got, for the caller.
    void Told()
    {
        if (FReport) {
            FReport->Pieces = FPieces;
            FReport->Characters = FCharacters;
            FReport->TextCut = FCut;
        }
    }

    // The read ends at a limit, keeping what it read: the text gathered
    // goes in, the last paragraph takes the layout in force, and the tables
    // open are closed.
    bool Cut()
    {
        FCut = true;
        Flush();
        ApplyParagraph();
        while (!FTables.empty())
            CloseTable();
        Told();
        return true;
    }

    // Reads a control word or symbol after its backslash; the index behind it.
    qsizetype ControlWord(qsizetype i)
    {
        if (!FIn.Has(i))
            return i;
        const char c = FIn[i];
        if (!IsLetter(c)) {
            ++i;
            switch (c) {
            case '\\':
            case '{':
            case '}': Char(QChar(char16_t(uchar(c)))); break;
            case '~': Char(QChar(char16_t(0xA0))); break;
            case '_': Char(QChar(u'-')); break;
            case '-': break; // optional hyphen
            case '*':
                // An optional destination is skipped unless its word is one
                // this reader knows (the picture container).
                if (FGroupStart)
                    FIgnorable = true;
                break;
            case '\'': {
                int v = 0;
                int n = 0;
                while (n < 2 && FIn.Has(i) && Hex(FIn[i]) >= 0) {
                    v = v * 16 + Hex(FIn[i]);
                    ++i;
                    ++n;
                }
                if (n > 0) {
                    if (!TakesBytes())
                        Char(DecodeAnsi(QByteArray(1, char(v))).at(0));
                    else if (FSkip > 0)
                        --FSkip; // a byte of the text for readers without \u
                    else
                        AddByte(uchar(v));
                }
                break;
            }
            case '\r':
            case '\n': Word("par", false, 0); break;
            case '\t': Word("tab", false, 0); break;
            default: break;
            }
            return i;
        }
        const qsizetype start = i;
        while (FIn.Has(i) && IsLetter(FIn[i]) && i - start < 32)
            ++i;
        const QByteArray word = FIn.Mid(start, i - start);
        while (FIn.Has(i) && IsLetter(FIn[i]))
            ++i; // an over-long word is read as far as it goes and dropped
        bool hasArg = false;
        bool negative = false;
        long long arg = 0;
        if (FIn.Has(i) && FIn[i] == '-') {
            negative = true;
            ++i;
        }
        const qsizetype digits = i;
        while (FIn.Has(i) && FIn[i] >= '0' && FIn[i] <= '9') {
            if (i - digits < 10)
                arg = arg * 10 + (FIn[i] - '0');
            ++i;
            hasArg = true;
        }
        if (FIn.Has(i) && FIn[i] == ' ')
            ++i;
        if (negative)
            arg = -arg;
        if (word == "bin") {
            // Raw bytes follow: never read as RTF, kept only as a picture's data.
            const qsizetype want = std::max<qsizetype>(qsizetype(arg), 0);
            bool kept = Now().Dest == TGroupState::Pict && FPictureMayShow
                        && FPictureData.size() + want <= MaxPictureBytes;
            if (kept && FLimits.CutAtLimits && want > 0
                && LeftOutForItsSize(FPictureData + FIn.Mid(i, std::min(want, qsizetype(1) << 16)))) {
                kept = false;
                FPictureMayShow = false;
                FPictureBytesRead = FPictureBytesFrom;
            }
            // A read cut at its bytes stops before raw bytes it would only
            // skip past them: they are not looked at (nor made, in a cell).
            if (FLimits.CutAtLimits && !kept && i + want - FPictureBytesRead > FLimits.ReadBytes) {
                FCut = true;
                return i;
            }
            const qsizetype n = FIn.Available(i, want);
            if (Now().Dest == TGroupState::Pict && FPictureMayShow)
                FPictureBytesRead += n;
            if (Now().Dest == TGroupState::Pict && FPictureData.size() + n <= MaxPictureBytes)
                FPictureData += FIn.Mid(i, n);
            else if (Now().Dest == TGroupState::Pict)
                FPictureTooLarge = true;
            FIgnorable = false;
            return i + n;
        }
        Word(word, hasArg, int(std::clamp<long long>(arg, -2147483647LL, 2147483647LL)));
        return i;
    }

    void Word(const QByteArray &w, bool hasArg, int arg)
    {
        TGroupState &s = State();
        const bool on = !hasArg || arg != 0;
        if (FIgnorable) {
            FIgnorable = false;
            if (w == "nesttableprops") {
                // A nested row's definition, after its cells: the row of the
                // paragraph before (Word writes it with its \itap in force).
                s.PropsLevel = std::clamp(s.TableLevel >= 2 ? s.TableLevel : std::max(2, int(FTables.size())), 2,
                                          MaxTableDepth + 1);
            } else if (w != "shppict" && w != "fldrslt") {
                // A field's result is its shown text, also where the writer
                // marked it optional (AbiWord writes its links' text so).
                if (w == "footnote" && s.Dest != TGroupState::Skip)
                    ++FNotes;
                s.Dest = TGroupState::Skip;
            }
            return;
        }
        if (FGroupStart) {
            if (w == "nonesttables") {
                // What readers without nested tables read instead of them.
                if (FNestedKept)
                    s.Dest = TGroupState::Skip;
                return;
            }
            if (w == "fonttbl") {
                s.Dest = TGroupState::Fonts;
                return;
            }
            if (w == "colortbl") {
                s.Dest = TGroupState::Colors;
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
                return;
            }
        }
        if (IsSkippedDestination(w)) {
            if (w == "footnote" && s.Dest != TGroupState::Skip)
                ++FNotes;
            s.Dest = TGroupState::Skip;
            return;
        }
        if (s.Dest == TGroupState::Colors) {
            const int v = std::clamp(arg, 0, 255);
            if (w == "red") {
                FRed = v;
                FColorSet = true;
            } else if (w == "green") {
                FGreen = v;
                FColorSet = true;
            } else if (w == "blue") {
                FBlue = v;
                FColorSet = true;
            }
            return;
        }
        if (s.Dest == TGroupState::Fonts) {
            if (w == "f" && hasArg) {
                EndFont();
                FFontNumber = arg;
                FFontCodePage = 0;
            } else if (w == "u" && hasArg) {
                // A font name the writer could not give in bytes.
                if (FFontName.size() < 256)
                    FFontName += QChar(char16_t(arg < 0 ? arg + 65536 : arg));
                Skip(s.SkipAfterUnicode);
            } else if ((w == "fcharset" || w == "cpg") && hasArg) {
                // A font's code page (\cpg) comes after its character set and holds over it.
                FFontCodePage = w == "cpg" ? std::max(arg, 0) : CodePageOfCharset(arg);
                if (FFontNumber >= 0 && FFontCodePages.size() < 4096)
                    FFontCodePages[FFontNumber] = FFontCodePage;
            }
            return;
        }
        if (s.Dest == TGroupState::Skip)
            return;
        // A \pict inside a picture's group is one of its words: the picture
        // is its outer group, kept (or left out) whole.
        if (w == "pict" && s.Dest != TGroupState::Pict) {
            s.Dest = TGroupState::Pict;
            FPictureGroupFrom = FAt;
            FPicture = TPictureWords();
            FPictureData.clear();
            FPictureHexBytes.clear();
            FPictureHexDigits = 0;
            FPictureTooLarge = false;
            FPictureDepth = FDepth;
            // Its data is left out of the bytes read (TReadLimits::ReadBytes)
            // only while it may still show: not past the pictures a document
            // keeps or their pixels, and not once it was left out.
            FPictureBytesFrom = FPictureBytesRead;
            FPictureMayShow = FPictureCount < MaxPictures && FPicturePixels < FLimits.PicturePixels;
            FPictureHeadAt = 4096;
            return;
        }
        if (s.Dest == TGroupState::Pict) {
            PictureWord(w, hasArg, arg);
            return;
        }
        if (FSkip > 0 && w != "u") {
            --FSkip;
            return;
        }
        if (w == "par" || w == "sect" || w == "page") {
            Flush();
            TableContext();
            ApplyParagraph();
            ++FPieces;
            FCursor.insertBlock();
        } else if (w == "trowd") {
            Flush();
            TRowDef &d = Def();
            d = TRowDef();
            d.Defined = true;
        } else if (w == "cellx" && hasArg) {
            TRowDef &d = Def();
            if (d.Cellx.size() < MaxTableColumns) {
                d.Cellx.push_back(std::clamp(arg, 0, 31680 * 20));
                d.Looks.push_back(d.Look);
            }
            d.Look = TCellLook();
            d.BorderSide = -1;
        } else if (CellLookWord(Def(), w, hasArg, arg)) {
        } else if (w == "intbl") {
            s.TableLevel = std::max(s.TableLevel, 1);
        } else if (w == "itap" && hasArg) {
            s.TableLevel = std::clamp(arg, 0, 1 << 20);
        } else if (w == "cell" && TextLevel() > 0) {
            Flush();
            TableContext(1);
            ApplyParagraph();
            if (!FTables.empty()) {
                ++FTables.front().Column;
                FCellReady = false;
            } else {
                FPendingCells = std::min(FPendingCells + 1, 4096); // the table went past its limits here
            }
        } else if (w == "row" && (TextLevel() > 0 || (!FTables.empty() && FTables.front().RowOpen))) {
            Flush();
            // The nested tables in the row's last cell end with it.
            while (FTables.size() > 1)
                CloseTable();
            if (FTables.empty() || !FTables.front().RowOpen) {
                if (!FTables.empty())
                    FTables.front().Column = 0;
                TableContext(1);
            }
            if (!FTables.empty()) {
                EndRow(1);
            } else {
                // The table went past its limits here: the row ends its paragraph.
                FPendingCells = 0;
                ApplyParagraph();
                ++FPieces;
                FCursor.insertBlock();
            }
        } else if (w == "nestcell" && KeptNestLevel(s.TableLevel)) {
            Flush();
            TableContext(s.TableLevel);
            ApplyParagraph();
            FNestedKept = int(FTables.size()) == s.TableLevel;
            if (FNestedKept) {
                ++FTables.back().Column;
                FCellReady = false;
            } else {
                FPendingCells = std::min(FPendingCells + 1, 4096);
            }
        } else if (w == "nestrow" && KeptNestLevel(s.PropsLevel > 0 ? s.PropsLevel : s.TableLevel)) {
            const int level = s.PropsLevel > 0 ? s.PropsLevel : s.TableLevel;
            Flush();
            while (int(FTables.size()) > level)
                CloseTable();
            if (int(FTables.size()) < level || !FTables.back().RowOpen) {
                if (int(FTables.size()) == level)
                    FTables.back().Column = 0;
                TableContext(level);
            }
            FNestedKept = int(FTables.size()) == level;
            if (FNestedKept)
                EndRow(level);
            else
                FPendingCells = 0;
        } else if (w == "cell" || w == "nestcell") {
            // Outside a table (or a nested one past the depth bound or the
            // limits) a row reads as one paragraph, its cells apart by tabs;
            // the tab goes in when the next cell has text, so a row's empty
            // trailing cells leave nothing behind.
            Flush();
            FPendingCells = std::min(FPendingCells + 1, 4096);
            FNestedKept = false;
        } else if (w == "nestrow") {
            Flush();
            FPendingCells = 0;
            FNestedKept = false;
            // Inside its row definition the row's end is the paragraph
            // mark that follows for readers without nested tables.
            if (s.PropsLevel == 0)
                Char(QChar(char16_t(0x2028)));
        } else if (w == "row") {
            Flush();
            FPendingCells = 0;
            ApplyParagraph();
            ++FPieces;
            FCursor.insertBlock();
        } else if (w == "pard") {
            Flush();
            s.Align = Qt::AlignLeft;
            s.LeftTwips = s.RightTwips = s.FirstTwips = 0;
            s.TableLevel = 0;
        } else if (const Qt::Alignment a = AlignmentOf(w); a != Qt::Alignment()) {
            s.Align = a;
        } else if ((w == "li" || w == "ri" || w == "fi") && hasArg) {
            const int twips = std::clamp(arg, -MaxIndentTwips, MaxIndentTwips);
            (w == "li" ? s.LeftTwips : w == "ri" ? s.RightTwips : s.FirstTwips) = twips;
        } else if (w == "line") {
            Char(QChar(char16_t(0x2028)));
        } else if (w == "tab") {
            Char(QChar(u'\t'));
        } else if (w == "chftn") {
            // A note's mark in the text stands before the note itself (whose
            // text is not shown): the number the note is given, counted as
            // the notes come.
            for (const QChar c : QString::number(FNotes + 1))
                Char(c);
        } else if (bool TGroupState::*flag = ToggleOf(w)) {
            Flush();
            s.*flag = on;
        } else if (w == "ulnone") {
            Flush();
            s.Underline = false;
        } else if (w == "fs" && hasArg) {
            Flush();
            s.HalfPoints = std::clamp(arg, 2, 3276);
        } else if (w == "cf" && hasArg) {
            Flush();
            s.ColorIndex = std::max(arg, 0);
        } else if (w == "f" && hasArg) {
            Flush();
            s.FontIndex = arg;
        } else if (w == "up") {
            Flush();
            s.OffsetTwips = std::clamp(hasArg ? arg : 6, 0, 3276) * 10;
        } else if (w == "dn") {
            Flush();
            s.OffsetTwips = -std::clamp(hasArg ? arg : 6, 0, 3276) * 10;
        } else if (w == "super") {
            Flush();
            s.OffsetTwips = 40;
        } else if (w == "sub") {
            Flush();
            s.OffsetTwips = -40;
        } else if (w == "nosupersub") {
            Flush();
            s.OffsetTwips = 0;
        } else if (w == "plain") {
            Flush();
            const TGroupState keep = s;
            s = TGroupState();
            s.Dest = keep.Dest;
            s.SkipAfterUnicode = keep.SkipAfterUnicode;
            // \plain resets the characters' format, not the paragraph's place in a table.
            s.TableLevel = keep.TableLevel;
            s.PropsLevel = keep.PropsLevel;
        } else if (w == "uc" && hasArg) {
            s.SkipAfterUnicode = std::clamp(arg, 0, 10);
        } else if (w == "u" && hasArg) {
            FSkip = 0;
            char16_t u = char16_t(arg < 0 ? arg + 65536 : arg);
            // A symbol font's glyphs are written at U+F000 and up: shown as
            // the characters they draw.
            if (const int cp = CodePageInForce(); u >= 0xF020 && u <= 0xF0FF && IsSymbolCodePage(cp))
                u = SymbolFontChar(cp, uchar(u - 0xF000)).unicode();
            Char(QChar(u));
            Skip(s.SkipAfterUnicode);
        } else if (w == "ansicpg" && hasArg) {
            if (arg > 0)
                FDocCodePage = arg;
        } else if (w == "mac" || w == "pc" || w == "pca") {
            FDocCodePage = w == "mac" ? 10000 : w == "pc" ? 437 : 850;
        } else if (w == "deff" && hasArg) {
            FDefaultFont = arg;
        } else if (const char16_t c = SymbolOf(w)) {
            Char(QChar(c));
        }
    }

    // A character of text written by a control symbol or word.
    void Char(QChar c)
    {
        if (FSkip > 0) {
            --FSkip;
            return;
        }
        Text(c);
    }

    // A hex digit of the picture being read: true with the byte it ends
    // (every second digit). Past the most bytes a picture may have the
    // digits are dropped and the picture is left out.
    bool PictureDigit(int v, char &byte)
    {
        if (FPictureHexDigits >= 2 * MaxPictureBytes) {
            FPictureTooLarge = true;
            return false;
        }
        if (FPictureHexDigits++ & 1) {
            byte = char(FPictureHexHigh << 4 | v);
            return true;
        }
        FPictureHexHigh = v;
        return false;
    }

    // A read cut at its limits looks at the picture's header once its hex
    // data reaches FPictureHeadAt bytes (see there).
    void PictureHead()
    {
        if (FPictureMayShow && FLimits.CutAtLimits && FPictureData.isEmpty()
            && FPictureHexDigits == 2 * FPictureHeadAt) {
            FPictureHeadAt = FPictureHeadAt < MaxPictureHead ? 2 * FPictureHeadAt : -1;
            if (LeftOutForItsSize(FPictureHexBytes)) {
                FPictureMayShow = false;
                FPictureBytesRead = FPictureBytesFrom;
            }
        }
    }

    // The hex digits of a picture's data from i on, and the line ends among
    // them, read in one go: each as the main loop reads it (counted, checked
    // against the bytes a cut read may read, given to the picture), without
    // its round through the loop and Text() and without a call per byte
    // kept. A picture of megabytes is millions of digits. The index of the
    // first byte that is neither, or of the one a cut read stops at.
    qsizetype PictureHexRun(qsizetype i)
    {
        char kept[4096];
        std::size_t held = 0;
        const auto keep = [&] {
            FPictureHexBytes.append(kept, qsizetype(held));
            held = 0;
        };
        qsizetype last = i;
        while (FIn.Has(i)) {
            const char c = FIn[i];
            const bool lineEnd = c == '\r' || c == '\n';
            const int v = lineEnd ? -1 : Hex(c);
            if ((!lineEnd && v < 0) || (FLimits.CutAtLimits && i - FPictureBytesRead > FLimits.ReadBytes))
                break;
            last = i++;
            if (lineEnd)
                continue;
            if (FPictureMayShow)
                ++FPictureBytesRead;
            if (PictureDigit(v, kept[held]) && ++held == sizeof kept)
                keep();
            if (FPictureHexDigits == 2 * FPictureHeadAt) {
                keep();
                PictureHead();
            }
        }
        keep();
        FAt = last;
        return i;
    }

    void Text(QChar c)
    {
        const TGroupState &s = Now();
        if (s.Dest == TGroupState::Text) {
            // Cut at its limit, a document gets no character past it.
            if (FCut || (FLimits.CutAtLimits && FCharacters >= FLimits.Characters)) {
                FCut = true;
                return;
            }
            ++FCharacters;
            TableContext();
            if (FPendingCells > 0) {
                FRun += QString(FPendingCells, QChar(u'\t'));
                FPendingCells = 0;
            }
            FRun += c;
        } else if (s.Dest == TGroupState::Pict) {
            if (FPictureMayShow)
                ++FPictureBytesRead;
            if (const int v = Hex(char(c.unicode() < 0x80 ? c.unicode() : 0)); v >= 0) {
                char byte;
                if (PictureDigit(v, byte))
                    FPictureHexBytes += byte;
                PictureHead();
            }
        } else if (s.Dest == TGroupState::Colors && c == u';') {
            // An entry without values (usually the first) is the automatic colour.
            if (FColors.size() < 4096)
                FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
            FRed = FGreen = FBlue = 0;
            FColorSet = false;
        } else if (s.Dest == TGroupState::Fonts) {
            if (c == u';')
                EndFont();
            else if (FFontNumber >= 0 && FFontName.size() < 256)
                FFontName += c;
        }
    }

    // The font being defined ends (at its ';', or its group's end where the
    // ';' is missing): its name, and for a font of the symbol character set
    // the glyphs its bytes stand for.
    void EndFont()
    {
        if (FFontNumber >= 0 && FFonts.size() < 4096)
            FFonts[FFontNumber] = FFontName.trimmed();
        if (FFontNumber >= 0 && FFontCodePage == SymbolCodePage && FFontCodePages.size() < 4096)
            FFontCodePages[FFontNumber] = SymbolFontCodePage(FFontName);
        FFontName.clear();
        FFontNumber = -1;
    }

    // The next Count characters are the fallback of a \uN for readers
    // without it: skipped, up to the end of the group the \uN is in.
    void Skip(int Count)
    {
        FSkip = Count;
        FSkipDepth = FDepth;
    }

    // The group read now ends: what it read is done, and the state of the
    // group around it holds again.
    void EndGroup()
    {
        if (Now().Dest == TGroupState::Fonts && FFontNumber >= 0)
            EndFont();
        if (Now().Dest == TGroupState::Pict && FDepth == FPictureDepth) {
            FPictureDepth = 0;
            if (FReport)
                FReport->PictureBytesHeld =
                    std::max(FReport->PictureBytesHeld, FPictureData.size() + FPictureHexBytes.size());
            const int kept = FPictureCount;
            // The group from its \pict to this brace, as it came.
            if (FLimits.KeepPictureGroups && Outer().Dest == TGroupState::Text)
                FPictureGroup = '{' + FIn.Mid(FPictureGroupFrom, FAt + 1 - FPictureGroupFrom);
            InsertPicture();
            if (FPictureCount == kept && !FPictureGroup.isEmpty())
                KeepLeftOutGroup();
            FPictureGroup.clear();
            // A picture left out, or one of a kind not shown in a document
            // only drawn (its place shows nothing), counts as what it is:
            // bytes read.
            if (FPictureCount == kept || (FLimits.ShownSizePictures && FPicture.Kind == "other"))
                FPictureBytesRead = FPictureBytesFrom;
        }
        // A fallback the writer left out does not take characters after the group.
        if (FDepth <= FSkipDepth)
            FSkip = 0;
        if (!FSaved.empty() && FSaved.back().Depth == FDepth) {
            FState = FSaved.back().State;
            FSaved.pop_back();
            ++FSteps;
        }
        --FDepth;
    }

    // ---- tables

    // The table level the text read now belongs in: 0 outside tables, 1 in a
    // cell of a table, 2 in a cell of a table nested in that one, and so on.
    // A row definition in force (\trowd) puts text into a table even without
    // \intbl. Levels past the depth bound, or at and past a level whose table
    // went past the limits, fold into the deepest table kept.
    int TextLevel() const
    {
        const TGroupState &s = Now();
        const int level = s.TableLevel == 0 && FDefs[1].Defined ? 1 : s.TableLevel;
        return std::min(level, FFlatFrom - 1);
    }

    // Whether a nested table's cell or row at this level is read into a
    // table (else its cells join their text apart by tabs).
    bool KeptNestLevel(int level) const { return level >= 2 && level < FFlatFrom; }

    // The row definition the definition words describe now: the outer
    // table's, or inside {\*\nesttableprops} the nested table's.
    TRowDef &Def()
    {
        const int level = Now().PropsLevel > 0 ? Now().PropsLevel : 1;
        if (level > MaxTableDepth) {
            FDiscardedDef = TRowDef();
            return FDiscardedDef;
        }
        return FDefs[level];
    }

    // The cell of the table at this level (1 = outermost open table) the text goes in.
    QTextTableCell CurrentCell(int level) const
    {
        const TOpenTable &t = FTables[size_t(level - 1)];
        return t.Table->cellAt(t.Row, std::min(t.Column, t.Table->columns() - 1));
    }

    void TableContext() { TableContext(TextLevel()); }

    // Puts the cursor where the text read now belongs: into the current cell
    // of the table at this level (making the tables down to it, their rows and
    // their columns as they are needed), or, at level 0, after the tables.
    // A table deeper than the level has ended: it is closed first, and the
    // text goes after it in its outer cell.
    void TableContext(int level)
    {
        if (int(FTables.size()) > level) {
            Flush();
            while (int(FTables.size()) > level)
                CloseTable();
        }
        if (level == 0 || (FCellReady && int(FTables.size()) == level))
            return;
        Flush();
        for (int k = 1; k <= level; ++k) {
            if (k > int(FTables.size()))
                OpenTable(k);
            else if (k < int(FTables.size()))
                continue; // a table nested in its current cell is open
            TOpenTable &t = FTables.back();
            if (!t.RowOpen) {
                if ((t.Table->rows() + 1) * t.Table->columns() > MaxTableCells) {
                    Overflow(k);
                    return;
                }
                FPieces += t.Table->columns();
                t.Table->appendRows(1);
                ++t.Row;
                t.RowOpen = true;
            }
            if (t.Column >= t.Table->columns()) {
                const int want = std::min(t.Column + 1, MaxTableColumns);
                if (want * t.Table->rows() > MaxTableCells) {
                    Overflow(k);
                    return;
                }
                if (want > t.Table->columns()) {
                    FPieces += (want - t.Table->columns()) * t.Table->rows();
                    t.Table->appendColumns(want - t.Table->columns());
                }
            }
            if (t.Column > t.Table->columns() - 1 && k == level)
                FPendingCells = std::min(FPendingCells + 1, 4096); // a cell past the last column joins it
            FCursor = CurrentCell(k).lastCursorPosition();
        }
        FCellReady = true;
    }

    // A table at this level (the cursor sits where it goes: in the current
    // cell of the level above, or in the document's text).
    void OpenTable(int level)
    {
        // A table follows the paragraph it starts in; an empty paragraph
        // that only a paragraph mark made goes, so that reading what the
        // writer wrote gives the same paragraphs. In a cell, only a paragraph
        // of the same cell goes (never one of a table before it).
        const QTextBlock block = FCursor.block();
        bool join = block.length() == 1 && block.previous().isValid();
        if (level == 1)
            join = join && !FCursor.currentFrame()->parentFrame();
        else
            join = join && block.position() > CurrentCell(level - 1).firstPosition()
                   && QTextCursor(block.previous()).currentFrame() == FCursor.currentFrame();
        if (join)
            FCursor.deletePreviousChar();
        if (level >= 2)
            FDefs[level] = TRowDef(); // a nested row's definition follows its cells
        TOpenTable t;
        t.TableCellx = FDefs[level].Cellx;
        ++FPieces;
        t.Table = FCursor.insertTable(1, 1);
        t.RowOpen = true;
        FTables.push_back(std::move(t));
    }

    // The table at this level would pass the limits: it ends here, and from
    // now on rows of this level and deeper go on as text.
    void Overflow(int level)
    {
        while (int(FTables.size()) >= level)
            CloseTable();
        FFlatFrom = std::min(FFlatFrom, level);
    }

    // The words of a row definition that give its cells their look (merges,
    // shading, borders) and the row its height; false for other words.
    bool CellLookWord(TRowDef &d, const QByteArray &w, bool hasArg, int arg)
    {
        if (w == "clmgf")
            d.Look.MergeFirst = true;
        else if (w == "clmrg")
            d.Look.Merged = true;
        else if (w == "clvmgf")
            d.Look.VMergeFirst = true;
        else if (w == "clvmrg")
            d.Look.VMerged = true;
        else if (w == "clcbpat" && hasArg)
            d.Look.Shade = std::clamp(arg, 0, 4096);
        else if (w == "trrh" && hasArg)
            d.RowHeight = std::clamp(arg, -31680, 31680);
        else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
            d.BorderSide = w == "clbrdrt" ? 0 : w == "clbrdrl" ? 1 : w == "clbrdrb" ? 2 : 3;
            d.Look.Borders[d.BorderSide] = TBorder();
            d.Look.Borders[d.BorderSide].Set = true;
        } else if (w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "box" || w == "brdrbtw"
                   || w == "brdrbar" || w.startsWith("trbrdr"))
            d.BorderSide = -1; // a paragraph's or a row's border: not kept
        else if (w == "brdrw" && hasArg) {
            if (d.BorderSide >= 0)
                d.Look.Borders[d.BorderSide].Twips = std::clamp(arg, 0, 1440);
        } else if (w == "brdrcf" && hasArg) {
            if (d.BorderSide >= 0)
                d.Look.Borders[d.BorderSide].Colour = std::clamp(arg, 0, 4096);
        } else if (w.startsWith("brdr") && w != "brdrsp" && w != "brdrframe") {
            if (d.BorderSide >= 0)
                d.Look.Borders[d.BorderSide].Style = BorderStyleOf(w.mid(4));
        } else
            return false;
        return true;
    }

    // The current row of a table takes the cell looks and the height of its
    // definition.
    static void KeepRowLook(TOpenTable &t, const TRowDef &d)
    {
        if (t.Row >= 0 && t.Row < t.Table->rows()) {
            if (int(t.Looks.size()) <= t.Row) {
                t.Looks.resize(t.Row + 1);
                t.RowHeights.resize(t.Row + 1, 0);
            }
            t.Looks[t.Row] = d.Looks;
            t.RowHeights[t.Row] = d.RowHeight;
        }
        // A nested row's definition comes after its cells.
        if (t.Row == 0 && t.TableCellx.empty())
            t.TableCellx = d.Cellx;
    }

    // Ends the current row of the table at this level, the deepest open one.
    void EndRow(int level)
    {
        TOpenTable &t = FTables.back();
        TRowDef &d = FDefs[level];
        KeepRowLook(t, d);
        t.RowOpen = false;
        t.Column = 0;
        d.Defined = false;
        FCellReady = false;
        FPendingCells = 0;
        // Until the next row starts, text goes after the table.
        if (level == 1)
            FCursor.movePosition(QTextCursor::End);
        else
            FCursor = CurrentCell(level - 1).lastCursorPosition();
    }

    // Closes the deepest open table; the text goes on after it, in its outer
    // cell or in the document.
    void CloseTable()
    {
        if (FTables.empty())
            return;
        TOpenTable &t = FTables.back();
        // A row left open (the document, the outer cell or the read ends
        // before its row mark) takes the look its definition gives it so far,
        // as at its end: a read cut inside the row and the whole read that
        // ends there merge its cells alike (they came apart in the whole
        // read only), so the cut text is the whole read's start.
        if (t.RowOpen)
            KeepRowLook(t, FDefs[FTables.size()]);
        // The first row's cell edges, as widths, when they fit the columns.
        if (int(t.TableCellx.size()) == t.Table->columns()) {
            QTextTableFormat f = t.Table->format();
            QList<QVariant> kept;
            QList<QTextLength> widths;
            int left = 0;
            for (int x : t.TableCellx) {
                kept << x;
                widths << QTextLength(QTextLength::FixedLength, std::max(1, x - left) / double(TwipsPerPixel));
                left = std::max(left, x);
            }
            f.setProperty(CellxProperty, kept);
            f.setColumnWidthConstraints(widths);
            t.Table->setFormat(f);
        }
        ApplyCellLooks(t);
        FTables.pop_back();
        if (FTables.empty()) {
            FDefs[1].Defined = false;
            FCellReady = false;
            FCursor.movePosition(QTextCursor::End);
        } else {
            FCellReady = true;
            FCursor = CurrentCell(int(FTables.size())).lastCursorPosition();
        }
    }

    // The rows' cell looks and heights as their definitions gave them, then
    // the merges: a first cell (\\clmgf, \\clvmgf) takes in the merged cells
    // (\\clmrg, \\clvmrg) right of it and below it.
    void ApplyCellLooks(TOpenTable &t)
    {
        QTextTable *table = t.Table;
        const int rows = std::min(table->rows(), int(t.Looks.size()));
        const int columns = table->columns();
        bool borders = false;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < std::min(columns, int(t.Looks[r].size())); ++c) {
                const TCellLook &look = t.Looks[r][c];
                QTextTableCell cell = table->cellAt(r, c);
                QTextTableCellFormat f = cell.format().toTableCellFormat();
                if (look.Shade > 0 && look.Shade < int(FColors.size()) && FColors[look.Shade].isValid())
                    f.setBackground(FColors[look.Shade]);
                for (int side = 0; side < 4; ++side) {
                    const TBorder &b = look.Borders[side];
                    if (!b.Set)
                        continue;
                    borders = true;
                    const qreal width = b.Style == QTextFrameFormat::BorderStyle_None ? 0 : b.Twips / double(TwipsPerPixel);
                    const QBrush brush = b.Colour > 0 && b.Colour < int(FColors.size()) && FColors[b.Colour].isValid()
                                             ? QBrush(FColors[b.Colour])
                                             : QBrush();
                    // The cell format's own properties per side, in the order top, left, bottom, right.
                    static constexpr int SideProperties[4][3] = {
                        {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
                         QTextFormat::TableCellTopBorderBrush},
                        {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
                         QTextFormat::TableCellLeftBorderBrush},
                        {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
                         QTextFormat::TableCellBottomBorderBrush},
                        {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
                         QTextFormat::TableCellRightBorderBrush},
                    };
                    f.setProperty(SideProperties[side][0], width);
                    f.setProperty(SideProperties[side][1], int(b.Style));
                    if (brush.style() != Qt::NoBrush)
                        f.setProperty(SideProperties[side][2], brush);
                }
                cell.setFormat(f);
            }
        QTextTableFormat tf = table->format();
        // Cells draw their own borders only when the borders collapse.
        if (borders)
            tf.setBorderCollapse(true);
        if (std::any_of(t.RowHeights.begin(), t.RowHeights.end(), [](int h) { return h != 0; })) {
            QList<QVariant> heights;
            for (int r = 0; r < table->rows(); ++r)
                heights << (r < int(t.RowHeights.size()) ? t.RowHeights[r] : 0);
            tf.setProperty(RowHeightsProperty, heights);
        }
        table->setFormat(tf);
        FSteps += std::uint64_t(std::max(rows, 0)) * std::uint64_t(std::max(columns, 0));
        const auto lookAt = [&t](int r, int c) -> const TCellLook * {
            return r < int(t.Looks.size()) && c < int(t.Looks[r].size()) ? &t.Looks[r][c] : nullptr;
        };
        std::vector<std::vector<bool>> covered(size_t(std::max(rows, 0)), std::vector<bool>(size_t(columns), false));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const TCellLook *look = lookAt(r, c);
                if (!look || covered[r][c] || look->Merged || look->VMerged)
                    continue;
                int width = 1, height = 1;
                if (look->MergeFirst)
                    while (c + width < columns && lookAt(r, c + width) && lookAt(r, c + width)->Merged
                           && !covered[r][c + width])
                        ++width;
                if (look->VMergeFirst)
                    while (r + height < rows && lookAt(r + height, c) && lookAt(r + height, c)->VMerged
                           && !covered[r + height][c])
                        ++height;
                if (width == 1 && height == 1)
                    continue;
                // An empty cell merged away takes the layout of the paragraph
                // before it: Qt joins its empty paragraph with that one and
                // may keep either's alignment (the merged cell's own, or the
                // cell's before it in the row order).
                for (int i = 0; i < height; ++i)
                    for (int j = 0; j < width; ++j) {
                        covered[r + i][c + j] = true;
                        const QTextTableCell other = table->cellAt(r + i, c + j);
                        const QTextBlock before = other.firstCursorPosition().block().previous();
                        if ((i || j) && other.firstPosition() == other.lastPosition() && before.isValid())
                            other.firstCursorPosition().setBlockFormat(before.blockFormat());
                    }
                table->mergeCells(r, c, height, width);
            }
    }

    static QTextFrameFormat::BorderStyle BorderStyleOf(const QByteArray &style)
    {
        if (style == "none" || style == "nil" || style == "tbl")
            return QTextFrameFormat::BorderStyle_None;
        if (style == "db")
            return QTextFrameFormat::BorderStyle_Double;
        if (style == "dot")
            return QTextFrameFormat::BorderStyle_Dotted;
        if (style.startsWith("dash"))
            return QTextFrameFormat::BorderStyle_Dashed;
        return QTextFrameFormat::BorderStyle_Solid;
    }

    // ---- pictures

    void PictureWord(const QByteArray &w, bool hasArg, int arg)
    {
        // Every word as read: a picture of a kind not shown here is written
        // back with them.
        const QByteArray word = '\\' + w + (hasArg ? QByteArray::number(arg) : QByteArray());
        if (FPicture.Words.size() < MaxPictureWordBytes)
            FPicture.Words += word;
        else
            FPicture.WordsCut = true;
        if (w == "pngblip")
            FPicture.Kind = "png";
        else if (w == "jpegblip")
            FPicture.Kind = "jpeg";
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "pmmetafile")
            FPicture.Kind = "other", FPicture.Metafile = true, FPicture.KindWord = word;
        else if (w == "dibitmap" || w == "wbitmap")
            FPicture.Kind = "other", FPicture.KindWord = word;
        else if (w == "picw" && hasArg)
            FPicture.Width = std::clamp(arg, 0, 1 << 20);
        else if (w == "pich" && hasArg)
            FPicture.Height = std::clamp(arg, 0, 1 << 20);
        else if (w == "picwgoal" && hasArg)
            FPicture.WidthGoal = std::clamp(arg, 0, MaxPictureSide * TwipsPerPixel);
        else if (w == "pichgoal" && hasArg)
            FPicture.HeightGoal = std::clamp(arg, 0, MaxPictureSide * TwipsPerPixel);
        else if (w == "picscalex" && hasArg)
            FPicture.ScaleX = std::clamp(arg, 1, 1000);
        else if (w == "picscaley" && hasArg)
            FPicture.ScaleY = std::clamp(arg, 1, 1000);
    }

    // Whether a PNG or JPEG whose data starts with Head is left out for its
    // size (in its header), whatever follows: past MaxPictureSide, or the
    // pixels left to decode (see InsertPicture).
    bool LeftOutForItsSize(QByteArray Head) const
    {
        const char *format = PictureFormatOf(Head);
        if (!format)
            return false;
        // A PNG's size stands in its first chunk: the head of a picture
        // cut short is no PNG a decoder may be given, whatever follows.
        QSize size;
        if (qstrcmp(format, "PNG") == 0) {
            size = Png_Header_Size(Head);
        } else {
            QBuffer buffer(&Head);
            QString fault;
            if (const std::unique_ptr<QImageReader> reader = Open_Picture_Reader(buffer, format, fault))
                size = reader->size();
        }
        return size.isValid()
               && (size.width() > MaxPictureSide || size.height() > MaxPictureSide
                   || FPicturePixels + qint64(size.width()) * size.height() > FLimits.PicturePixels);
    }

    // The picture whose group just ended, when the limits allow it: a PNG
    // or JPEG shown, a picture of another known kind (metafiles, device
    // independent bitmaps...) kept as its words and bytes in a place of its
    // size that shows nothing; anything else is left out.
    void InsertPicture()
    {
        if (FPictureTooLarge || FPictureCount >= MaxPictures || FPicture.Kind.isEmpty())
            return;
        QByteArray data = FPictureData;
        if (data.isEmpty())
            data = FPictureHexBytes; // a last lone digit ends no byte
        FPictureHexBytes.clear();
        if (data.isEmpty() || data.size() > MaxPictureBytes)
            return;
        if (FPicture.Kind == "other") {
            InsertKeptPicture(data);
            return;
        }
        // The bytes are decoded as what they are, whichever of the two
        // kinds the RTF names them, and as that format only.
        const char *format = PictureFormatOf(data);
        if (!format)
            return;
        // The size from the header first: a picture that would take too much
        // memory is never decoded. A JPEG costs what libjpeg holds of it
        // while decoding (every coefficient of a progressive one), whatever
        // it is shown at, and the time its scans take.
        QBuffer buffer(&data);
        QString fault;
        const std::unique_ptr<QImageReader> opened = Open_Picture_Reader(buffer, format, fault);
        if (!opened)
            return;
        QImageReader &reader = *opened;
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
            return;
        // A JPEG's scans are bounded for the document as they are for one
        // picture: the walks of every picture decoded whole add up to what one
        // picture may walk (64 small pictures each just under the bound of
        // one took seconds to open), which honest photos stay far below.
        TJpegFrame frame;
        if (qstrcmp(format, "JPEG") == 0) {
            frame = Read_Jpeg_Frame(data);
            if (!Jpeg_Decoding_Bounded(frame))
                return;
            if (frame.WholeImageHeld && (FJpegScanBlocks + frame.ScanBlocks > MaxJpegScanBlocks ||
                                         FJpegScanPositions + frame.ScanPositions > DocumentJpegScanPositions()))
                return;
        }
        const double w = FPicture.WidthGoal > 0 ? FPicture.WidthGoal / double(TwipsPerPixel) : size.width();
        const double h = FPicture.HeightGoal > 0 ? FPicture.HeightGoal / double(TwipsPerPixel) : size.height();
        const double shownWidth = std::clamp(w * FPicture.ScaleX / 100.0, 1.0, double(MaxPictureSide));
        const double shownHeight = std::clamp(h * FPicture.ScaleY / 100.0, 1.0, double(MaxPictureSide));
        // The budget counts the pixels decoded, whatever size is kept.
        if (FPicturePixels + qint64(size.width()) * size.height() > FLimits.PicturePixels)
            return;
        if (Outer().Dest != TGroupState::Text)
            return;
        QSize decoded = size;
        bool cut = false;
        if (FLimits.ShownSizePictures) {
            // The place the layout gives the picture, in whole pixels.
            const QSize place(std::max(1, qRound(shownWidth)), std::max(1, qRound(shownHeight)));
            const QSize area = FLimits.ShownArea;
            if (area.isValid() && (place.width() > area.width() || place.height() > area.height())) {
                // Only the corner that can show is kept, at the shown size:
                // the part of the picture's own pixels under it, scaled.
                decoded = place.boundedTo(area).expandedTo(QSize(1, 1));
                const int w = std::min(size.width(), int(std::ceil(double(decoded.width()) * size.width() / place.width())));
                const int h =
                    std::min(size.height(), int(std::ceil(double(decoded.height()) * size.height() / place.height())));
                reader.setClipRect(QRect(0, 0, std::max(1, w), std::max(1, h)));
                cut = true;
            } else {
                decoded = size.boundedTo(QSize(int(std::ceil(shownWidth)), int(std::ceil(shownHeight))));
            }
        }
        if (decoded != size || cut)
            reader.setScaledSize(decoded);
        const QImage image = reader.read();
        if (FReport)
            ++FReport->PicturesDecoded;
        if (frame.WholeImageHeld) {
            FJpegScanBlocks += frame.ScanBlocks;
            FJpegScanPositions += frame.ScanPositions;
        }
        if (image.isNull() || image.size() != decoded)
            return;
        TableContext();
        QTextDocument *doc = FCursor.document();
        FPicturePixels += qint64(size.width()) * size.height();
        const QString name = QStringLiteral("rtfpict:%1").arg(++FPictureCount);
        ++FPieces;
        doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(shownWidth);
        f.setHeight(shownHeight);
        f.setProperty(PictureDataProperty, data);
        f.setProperty(PictureKindProperty, QString::fromLatin1(FPicture.Kind));
        if (!FPictureGroup.isEmpty())
            f.setProperty(PictureGroupProperty, FPictureGroup);
        if (cut) {
            f.setProperty(PictureCutProperty, true);
            if (FReport)
                FReport->PicturesCut = true;
        }
        FCursor.insertImage(f);
    }

    // The words a picture of another kind is written back with: as read, or
    // where there were more than are kept, their start and then the words
    // that make it what it was read as (its kind, sizes and scales in force
    // at its end), which a later word of the same name would have changed.
    QByteArray KeptPictureWords() const
    {
        if (!FPicture.WordsCut)
            return FPicture.Words;
        QByteArray words = FPicture.Words + FPicture.KindWord;
        const std::pair<const char *, int> sizes[] = {
            {"\\picw", FPicture.Width},        {"\\pich", FPicture.Height},
            {"\\picwgoal", FPicture.WidthGoal}, {"\\pichgoal", FPicture.HeightGoal},
            {"\\picscalex", FPicture.ScaleX},   {"\\picscaley", FPicture.ScaleY},
        };
        for (const auto &[name, value] : sizes)
            words += name + QByteArray::number(value);
        return words;
    }

    void InsertKeptPicture(const QByteArray &data)
    {
        if (Outer().Dest != TGroupState::Text)
            return;
        // The goal size, else the picture's own: a metafile's in hundredths
        // of a millimetre, a bitmap's in pixels.
        const auto side = [this](int goal, int own) {
            if (goal > 0)
                return goal / double(TwipsPerPixel);
            if (own <= 0)
                return 32.0;
            return FPicture.Metafile ? own * 96.0 / 2540.0 : double(own);
        };
        const double shownWidth =
            std::clamp(side(FPicture.WidthGoal, FPicture.Width) * FPicture.ScaleX / 100.0, 1.0, double(MaxPictureSide));
        const double shownHeight = std::clamp(side(FPicture.HeightGoal, FPicture.Height) * FPicture.ScaleY / 100.0, 1.0,
                                              double(MaxPictureSide));
        TableContext();
        const QString name = QStringLiteral("rtfpict:%1").arg(++FPictureCount);
        ++FPieces;
        // Nothing to show: a clear pixel stretched over the place.
        QImage clear(1, 1, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        FCursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), clear);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(shownWidth);
        f.setHeight(shownHeight);
        f.setProperty(PictureDataProperty, data);
        f.setProperty(PictureKindProperty, QString::fromLatin1(FPicture.Kind));
        if (!FPictureGroup.isEmpty())
            f.setProperty(PictureGroupProperty, FPictureGroup);
        f.setProperty(PictureWordsProperty, KeptPictureWords());
        FCursor.insertImage(f);
    }

    // A picture left out keeps its place and its group (KeepPictureGroups):
    // an object that takes no room, written back as it came.
    void KeepLeftOutGroup()
    {
        LayLeftOutGroupsAsNothing(*FCursor.document());
        TableContext();
        ++FPieces;
        QTextCharFormat f;
        f.setObjectType(KeptGroupObject);
        f.setProperty(PictureGroupProperty, FPictureGroup);
        f.setProperty(KeptGroupNumberProperty, ++FGroupsLeftOut);
        FCursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }

    // Writes the text gathered so far in the current group's format.
    void Flush()
    {
        FlushBytes();
        if (FRun.isEmpty())
            return;
        const TGroupState &s = Now();
        QTextCharFormat f;
        f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.Italic);
        f.setFontUnderline(s.Underline);
        f.setFontStrikeOut(s.Strike);
        f.setFontPointSize(s.HalfPoints / 2.0);
        if (s.ColorIndex >= 0 && s.ColorIndex < int(FColors.size()) && FColors[s.ColorIndex].isValid())
            f.setForeground(FColors[s.ColorIndex]);
        if (auto it = FFonts.find(s.FontIndex); it != FFonts.end() && !it->second.isEmpty())
            f.setFontFamilies({it->second});
        if (s.OffsetTwips != 0) {
            f.setProperty(OffsetProperty, s.OffsetTwips);
            // Twips over the font's height in twips, as a share of the line.
            f.setBaselineOffset(100.0 * s.OffsetTwips / (s.HalfPoints * 10.0));
        }
        ++FPieces;
        FSteps += std::uint64_t(FRun.size());
        FCursor.insertText(FRun, f);
        FRun.clear();
    }

    // The current paragraph takes the layout in force at its mark.
    void ApplyParagraph()
    {
        const TGroupState &s = Now();
        QTextBlockFormat f;
        f.setAlignment(s.Align);
        if (s.LeftTwips != 0 || s.RightTwips != 0 || s.FirstTwips != 0) {
            f.setLeftMargin(s.LeftTwips / double(TwipsPerPixel));
            f.setRightMargin(s.RightTwips / double(TwipsPerPixel));
            f.setTextIndent(s.FirstTwips / double(TwipsPerPixel));
            f.setProperty(IndentProperty, QList<QVariant>{s.LeftTwips, s.RightTwips, s.FirstTwips});
        }
        FCursor.setBlockFormat(f);
    }

    // ---- text bytes and their code pages

    // The code page of text bytes read now: in the font table the font's
    // being defined; in text the font's in force (the document's default
    // font when none is), else the document's.
    int CodePageInForce() const
    {
        const TGroupState &s = Now();
        // Font names are text, also those of symbol fonts.
        if (s.Dest == TGroupState::Fonts) {
            const int cp = FFontCodePage != 0 ? FFontCodePage : FDocCodePage;
            return IsSymbolCodePage(cp) ? AnsiCodePage : cp;
        }
        const auto it = FFontCodePages.find(s.FontIndex >= 0 ? s.FontIndex : FDefaultFont);
        return it != FFontCodePages.end() && it->second != 0 ? it->second : FDocCodePage;
    }

    // A symbol font's letters are glyphs too, written as they are.
    bool InSymbolFont() const { return Now().Dest == TGroupState::Text && IsSymbolCodePage(CodePageInForce()); }

    bool TakesBytes() const
    {
        const TGroupState::TDest d = Now().Dest;
        return d == TGroupState::Text || d == TGroupState::Fonts;
    }

    // Bytes of one code page are decoded together, so that a character of
    // two bytes (or of a UTF-8 sequence) is read whole.
    void AddByte(uchar b)
    {
        const int cp = CodePageInForce();
        if (!FBytes.isEmpty() && (cp != FBytesCodePage || (FBytes.size() >= 4096 && !FLeadPending)))
            FlushBytes();
        FBytesCodePage = cp;
        FBytes += char(b);
        FLeadPending = !FLeadPending && IsLeadByte(cp, b);
    }

    // Whether the input at i goes on with the bytes gathered: another byte
    // (\'hh or 8-bit), a line end (never text), the trail byte of a pair
    // written as it is, or a letter of a symbol font.
    bool ContinuesBytes(qsizetype i)
    {
        const char ch = FIn[i];
        if (ch == '\\')
            return FIn.Has(i + 1) && FIn[i + 1] == '\'';
        return ch == '\r' || ch == '\n' || uchar(ch) >= 0x80 ||
               ((FLeadPending || IsSymbolCodePage(FBytesCodePage)) && ch != '{' && ch != '}');
    }

    void FlushBytes()
    {
        if (FBytes.isEmpty())
            return;
        const QString text = DecodeCodePage(FBytes, FBytesCodePage);
        FSteps += std::uint64_t(FBytes.size() + text.size());
        FBytes.clear();
        FLeadPending = false;
        for (QChar c : text)
            Text(c);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    TInput &FIn;
    QTextCursor FCursor;
    const TReadLimits &FLimits;
    TReadReport *FReport;
    int FPieces = 0; // what the document got so far (see TReadLimits)
    int FNotes = 0; // footnotes met so far
    qsizetype FCharacters = 0;
    // The open groups (0 before the document's own), the state of the one
    // read now, and the states outer groups began with, of those whose inner
    // groups changed theirs (a group that changes nothing costs nothing
    // however deep it nests). Past MaxFormattedDepth such groups the format
    // an inner group sets stays after its end (up to the end of the
    // deepest group kept), and the reading goes on.
    struct TSavedState {
        qsizetype Depth;
        TGroupState State;
    };
    qsizetype FDepth = 0;
    TGroupState FState;
    // The steps of this read (see ReadSteps): the byte reached, and the
    // work besides.
    qsizetype FAt = 0;
    std::uint64_t FSteps = 0;
    std::vector<TSavedState> FSaved;
    std::vector<QColor> FColors;
    std::map<int, QString> FFonts;
    QString FFontName;
    int FFontNumber = -1;
    // The code pages: of the font being defined (0: the document's), of
    // each font, of the document, and the document's default font.
    int FFontCodePage = 0;
    std::map<int, int> FFontCodePages;
    int FDocCodePage = AnsiCodePage;
    int FDefaultFont = -1;
    // Text bytes not yet decoded, their code page, and whether the last of
    // them is the lead byte of a pair.
    QByteArray FBytes;
    int FBytesCodePage = AnsiCodePage;
    bool FLeadPending = false;
    QString FRun;
    int FSkip = 0;
    bool FCut = false; // the read stops at a limit, keeping what it read
    qsizetype FSkipDepth = 0; // the group of the \\uN whose fallback is being skipped
    int FPendingCells = 0; // cells ended in this row since the last text
    bool FIgnorable = false; // \* read at a group's start
    // The open tables, the outermost first, each in the current cell of the
    // one before it; whether the cursor sits in the deepest one's current
    // cell; the row definitions by level (index 0 unused); the first level
    // whose rows go on as text (past the limits or the depth bound).
    std::vector<TOpenTable> FTables;
    bool FCellReady = false;
    TRowDef FDefs[MaxTableDepth + 1];
    TRowDef FDiscardedDef;
    int FFlatFrom = MaxTableDepth + 1;
    // Whether the last nested cell or row read went into a table: then the
    // text for readers without nested tables ({\nonesttables}) is skipped.
    bool FNestedKept = false;
    // The picture being read.
    struct TPictureWords {
        QByteArray Kind;
        QByteArray Words; // as read, each with its backslash and number
        bool WordsCut = false; // more words came than Words keeps
        QByteArray KindWord; // the last word that named its kind, as read
        bool Metafile = false;
        int Width = 0, Height = 0; // \picw \pich
        int WidthGoal = 0, HeightGoal = 0;
        int ScaleX = 100, ScaleY = 100;
    } FPicture;
    // Its data: as \bin bytes, or as hex digits, kept as the bytes they make
    // (FPictureHexDigits of them read, the last one alone in FPictureHexHigh
    // while their number is odd).
    QByteArray FPictureData, FPictureHexBytes;
    qsizetype FPictureHexDigits = 0;
    int FPictureHexHigh = 0;
    bool FPictureTooLarge = false;
    qsizetype FPictureDepth = 0;
    qsizetype FPictureBytesRead = 0; // of pictures' data, not counted in TReadLimits::ReadBytes
    qsizetype FPictureBytesFrom = 0; // FPictureBytesRead before the picture being read
    bool FPictureMayShow = false;
    // Where its \pict word stands, and with KeepPictureGroups its group as
    // read once it ended; the pictures left out so far kept as groups.
    qsizetype FPictureGroupFrom = 0;
    QByteArray FPictureGroup;
    int FGroupsLeftOut = 0;
    // A read cut at its limits looks at a picture's header when its data
    // reaches this many bytes (4 KB, doubling up to MaxPictureHead; -1 no
    // more): a picture too large to decode costs no more than its bytes.
    qsizetype FPictureHeadAt = -1;
    static constexpr qsizetype MaxPictureHead = qsizetype(1) << 20;
    int FPictureCount = 0;
    qint64 FPicturePixels = 0;
    qint64 FJpegScanBlocks = 0, FJpegScanPositions = 0; // walked by the JPEGs decoded whole so far
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
    bool FGroupStart = false;
};

void AppendEscaped(QByteArray &out, const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == 0x2028 || u == u'\n') {
            out += "\\line ";
        } else if (u == 0xA0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
        }
    }
}

} // namespace

namespace {
// A test's lower bound of a cell's RTF (0: none); atomic, as the step count.
std::atomic<qsizetype> gCellBytesBound{0};
} // namespace

qsizetype CellMaxBytes()
{
    const qsizetype bound = gCellBytesBound.load(std::memory_order_relaxed);
    return bound > 0 ? bound : MaxBytes;
}

void SetCellBytesBoundForTests(qsizetype bytes)
{
    gCellBytesBound.store(std::clamp<qsizetype>(bytes, 0, MaxBytes), std::memory_order_relaxed);
}

namespace {
// A test's lower bounds of a document read whole (0: none).
std::atomic<int> gEditPiecesBound{0};
std::atomic<qsizetype> gEditCharactersBound{0};
} // namespace

int EditPieces()
{
    const int bound = gEditPiecesBound.load(std::memory_order_relaxed);
    return bound > 0 ? bound : MaxEditPieces;
}

qsizetype EditCharacters()
{
    const qsizetype bound = gEditCharactersBound.load(std::memory_order_relaxed);
    return bound > 0 ? bound : MaxEditCharacters;
}

namespace {
std::atomic<qint64> gJpegScanPositionsBound{0};
} // namespace

qint64 DocumentJpegScanPositions()
{
    const qint64 bound = gJpegScanPositionsBound.load(std::memory_order_relaxed);
    return bound > 0 ? bound : MaxJpegScanPositions;
}

void SetDocumentJpegScanPositionsForTests(qint64 positions)
{
    gJpegScanPositionsBound.store(std::clamp<qint64>(positions, 0, MaxJpegScanPositions), std::memory_order_relaxed);
}

void SetEditBoundsForTests(int pieces, qsizetype characters)
{
    gEditPiecesBound.store(std::clamp(pieces, 0, MaxEditPieces), std::memory_order_relaxed);
    gEditCharactersBound.store(std::clamp<qsizetype>(characters, 0, MaxEditCharacters), std::memory_order_relaxed);
}

std::uint64_t ReadSteps() { return Steps.load(std::memory_order_relaxed); }

namespace {

// Reads In (when Fits) into Doc; Plain gives the text shown where it is
// not read as RTF.
template <class TPlain>
bool ReadInput(TInput &In, bool Fits, QTextDocument &Doc, const TReadLimits &Limits, TReadReport *Report,
               const TPlain &Plain)
{
    Doc.clear();
    // The document is built as one edit without undo steps: otherwise its
    // layout and its undo stack follow every run of text, and a cell of many
    // short runs costs time in the square of their number.
    const bool undo = Doc.isUndoRedoEnabled();
    Doc.setUndoRedoEnabled(false);
    bool read = false;
    if (Fits && In.Has(1) && In[0] == '{' && In[1] == '\\') {
        QTextCursor edit(&Doc);
        edit.beginEditBlock();
        read = TReader(In, Doc, Limits, Report).Read() && !In.Over();
        edit.endEditBlock();
        if (!read)
            Doc.clear();
    }
    if (!read)
        Doc.setPlainText(DecodeAnsi(Plain()));
    Doc.setUndoRedoEnabled(undo);
    return read;
}

} // namespace

bool ReadRtf(const QByteArray &Bytes, QTextDocument &Doc, const TReadLimits &Limits, TReadReport *Report)
{
    TInput in(Bytes);
    return ReadInput(in, Bytes.size() <= std::min(Limits.Bytes, CellMaxBytes()), Doc, Limits, Report,
                     [&] { return Bytes.left(MaxPlainChars); });
}

bool CellPlainText(const QString &CellText, QString &Plain)
{
    QTextDocument doc;
    TReadLimits limits;
    limits.Pieces = EditPieces();
    limits.Characters = EditCharacters();
    if (!ReadCellRtf(CellText, doc, limits))
        return false;
    Plain = doc.toPlainText();
    Plain.replace(QChar::ParagraphSeparator, u'\n');
    return true;
}

bool ReadCellRtf(const QString &CellText, QTextDocument &Doc, const TReadLimits &Limits, TReadReport *Report)
{
    const qsizetype most = std::min(Limits.Bytes, CellMaxBytes());
    TInput in(CellText, most);
    const bool read = ReadInput(in, CellText.size() <= most, Doc, Limits, Report,
                                [&] { return CellBytes(CellText.left(MaxPlainChars)).left(MaxPlainChars); });
    if (Report)
        Report->CellCharactersMade = in.CharactersMade();
    return read;
}

namespace {

class TWriter
{
public:
    explicit TWriter(const QTextDocument &doc) : FDoc(doc), FFonts{doc.defaultFont().family()} {}

    QByteArray Document()
    {
        Frame(FDoc.rootFrame());
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (size_t i = 0; i < FFonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(int(i)) + "\\fnil ";
            AppendEscaped(out, FFonts[i]);
            out += ";}";
        }
        out += '}';
        if (!FColors.empty()) {
            out += "{\\colortbl ;";
            for (const QColor &c : FColors)
                out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                       + QByteArray::number(c.blue()) + ';';
            out += '}';
        }
        out += "\r\n\\pard\\plain ";
        // Room for the body at once: a body of pictures takes tens of megabytes.
        out.reserve(out.size() + FBody.size() + 3);
        out += FBody;
        out += "}\r\n";
        return out;
    }

private:
    int FontIndex(const QString &family)
    {
        for (size_t i = 0; i < FFonts.size(); ++i)
            if (FFonts[i] == family)
                return int(i);
        FFonts.push_back(family);
        return int(FFonts.size() - 1);
    }
    int ColorIndex(const QColor &c)
    {
        for (size_t i = 0; i < FColors.size(); ++i)
            if (FColors[i] == c)
                return int(i + 1);
        FColors.push_back(c);
        return int(FColors.size());
    }

    // The paragraphs and tables of the document's top level. Paragraphs are
    // apart by \par; a table's last \row ends its own paragraph.
    void Frame(QTextFrame *frame) { Paragraphs(frame->begin(), 0); }

    // The paragraphs and tables of the document's top level (level 0) or of
    // a cell of a table at this level, with the tables nested in it; false
    // when nothing was written. A table ends its own paragraph, and the empty
    // paragraph a document or a cell keeps in front of a table at its start
    // is no text of its own, unless it has a layout of its own (an alignment,
    // indents): then it is written, and reading it back keeps it as it was.
    bool Paragraphs(QTextFrame::iterator it, int level)
    {
        bool first = true;
        bool afterTable = false;
        const auto paragraph = [&](const QTextBlock &b) {
            if (!first && !afterTable)
                FBody += "\\par\r\n";
            Block(b, level, level > 0 || !first);
            first = false;
            afterTable = false;
        };
        for (; !it.atEnd(); ++it) {
            if (auto *inner = qobject_cast<QTextTable *>(it.currentFrame())) {
                if (level >= MaxTableDepth) {
                    // Nested deeper than a reader keeps (a paste can make
                    // any depth): its paragraphs go on as this cell's, in
                    // document order, without walking down its nesting.
                    const int last = inner->lastPosition();
                    for (QTextBlock b = FDoc.findBlock(inner->firstPosition()); b.isValid() && b.position() <= last;
                         b = b.next())
                        paragraph(b);
                    continue;
                }
                if (!first && !afterTable)
                    FBody += "\\par\r\n";
                Table(*inner, level + 1);
                first = false;
                afterTable = true;
                continue;
            }
            if (it.currentFrame())
                continue;
            const QTextBlock b = it.currentBlock();
            auto next = it;
            ++next;
            if (first && b.length() == 1 && !next.atEnd() && qobject_cast<QTextTable *>(next.currentFrame())
                && ParagraphWords(b.blockFormat()).isEmpty())
                continue;
            paragraph(b);
        }
        return !first;
    }

    // A table at its level: 1 for one in the document's text, 2 for one in
    // a cell of that table, and so on. Nested rows are written as Word
    // writes them: the cells' paragraphs with \itap, each cell ended by
    // \nestcell, then the row's definition in {\*\nesttableprops ...
    // \nestrow} and a paragraph mark for readers without nested tables.
    void Table(const QTextTable &table, int level)
    {
        const int columns = table.columns();
        // The cell edges as read, else from fixed column widths, else an inch a column.
        std::vector<int> edges;
        const QList<QVariant> kept = table.format().property(CellxProperty).toList();
        const QList<QTextLength> widths = table.format().columnWidthConstraints();
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            if (kept.size() == columns)
                x = kept[c].toInt();
            else if (widths.size() == columns && widths[c].type() == QTextLength::FixedLength)
                x += std::max(1, qRound(widths[c].rawValue() * TwipsPerPixel));
            else
                x += 1440;
            edges.push_back(x);
        }
        const QList<QVariant> heights = table.format().property(RowHeightsProperty).toList();
        for (int r = 0; r < table.rows(); ++r) {
            QByteArray definition = "\\trowd";
            // The row's height as read (while the table has the rows it was read with).
            if (heights.size() == table.rows() && heights[r].toInt() != 0)
                definition += "\\trrh" + QByteArray::number(std::clamp(heights[r].toInt(), -31680, 31680));
            for (int c = 0; c < columns; ++c)
                definition += CellLook(table.cellAt(r, c), r, c) + "\\cellx" + QByteArray::number(edges[size_t(c)]);
            if (level == 1)
                FBody += definition + "\r\n";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    Cell(cell, level);
                else // covered by a spanning cell: an empty cell holds its place
                    FBody += "\\pard" + TableWords(level) + ' ';
                FBody += level == 1 ? "\\cell " : "\\nestcell ";
            }
            if (level == 1)
                FBody += "\\row\r\n";
            else
                FBody += "{\\*\\nesttableprops" + definition + "\\nestrow}{\\nonesttables\\par}\r\n";
        }
    }

    // The words that put a paragraph into a cell of a table at this level.
    static QByteArray TableWords(int level)
    {
        if (level <= 0)
            return QByteArray();
        return level == 1 ? QByteArray("\\intbl") : "\\intbl\\itap" + QByteArray::number(level);
    }

    // A cell's paragraphs and the tables nested in it; an empty cell still
    // holds its paragraph.
    void Cell(const QTextTableCell &cell, int level)
    {
        if (!Paragraphs(cell.begin(), level))
            FBody += "\\pard" + TableWords(level) + ' ';
    }

    // The words of a cell's look in a row definition: its part in a merge,
    // its borders and its shading. A merged cell repeats the look of the
    // cell it is part of.
    QByteArray CellLook(const QTextTableCell &cell, int r, int c)
    {
        QByteArray words;
        if (cell.rowSpan() > 1)
            words += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
        if (cell.columnSpan() > 1)
            words += cell.column() == c ? "\\clmgf" : "\\clmrg";
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        struct TSide {
            const char *Word;
            int Width, Style, Brush;
        };
        static const TSide sides[] = {
            {"\\clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush},
            {"\\clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
             QTextFormat::TableCellLeftBorderBrush},
            {"\\clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
             QTextFormat::TableCellBottomBorderBrush},
            {"\\clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
             QTextFormat::TableCellRightBorderBrush},
        };
        for (const TSide &side : sides) {
            if (!f.hasProperty(side.Width) && !f.hasProperty(side.Style))
                continue;
            words += side.Word;
            const auto style = f.hasProperty(side.Style) ? QTextFrameFormat::BorderStyle(f.intProperty(side.Style))
                                                         : QTextFrameFormat::BorderStyle_Solid;
            switch (style) {
            case QTextFrameFormat::BorderStyle_None: words += "\\brdrnone"; break;
            case QTextFrameFormat::BorderStyle_Double: words += "\\brdrdb"; break;
            case QTextFrameFormat::BorderStyle_Dotted: words += "\\brdrdot"; break;
            case QTextFrameFormat::BorderStyle_Dashed: words += "\\brdrdash"; break;
            default: words += "\\brdrs"; break;
            }
            if (const int twips = qRound(f.doubleProperty(side.Width) * TwipsPerPixel); twips > 0)
                words += "\\brdrw" + QByteArray::number(std::min(twips, 1440));
            if (const QBrush brush = f.brushProperty(side.Brush); brush.style() != Qt::NoBrush)
                words += "\\brdrcf" + QByteArray::number(ColorIndex(brush.color()));
        }
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            words += "\\clcbpat" + QByteArray::number(ColorIndex(f.background().color()));
        return words;
    }

    // A paragraph in the document's text (level 0) or in a cell of a table at its level.
    void Block(const QTextBlock &b, int level, bool pard)
    {
        // Every paragraph starts from the default layout, so a plain one
        // after an indented one needs its own \pard.
        const QByteArray paragraph = ParagraphWords(b.blockFormat());
        if (!paragraph.isEmpty() || pard || level > 0)
            FBody += "\\pard" + TableWords(level) + paragraph + ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat() || f.objectType() == KeptGroupObject) {
                for (QChar ch : frag.text())
                    if (ch != QChar::ObjectReplacementCharacter)
                        continue;
                    else if (f.isImageFormat())
                        Picture(f.toImageFormat());
                    else
                        KeptGroup(f);
                continue;
            }
            QByteArray words;
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty())
                words += "\\f" + QByteArray::number(FontIndex(families.first()));
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 12.0;
            words += "\\fs" + QByteArray::number(qRound(pt * 2));
            if (f.fontWeight() >= QFont::Bold)
                words += "\\b";
            if (f.fontItalic())
                words += "\\i";
            if (f.fontUnderline())
                words += "\\ul";
            if (f.fontStrikeOut())
                words += "\\strike";
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                words += "\\cf" + QByteArray::number(ColorIndex(f.foreground().color()));
            const int offset = f.intProperty(OffsetProperty);
            if (offset > 0)
                words += "\\up" + QByteArray::number(offset / 10);
            else if (offset < 0)
                words += "\\dn" + QByteArray::number(-offset / 10);
            FBody += '{' + words + ' ';
            AppendEscaped(FBody, frag.text());
            FBody += '}';
        }
    }

    // A picture with the bytes it was read with; one shown from elsewhere
    // goes as PNG.
    void Picture(const QTextImageFormat &f)
    {
        if (KeptGroup(f))
            return;
        QByteArray data = f.property(PictureDataProperty).toByteArray();
        QByteArray kind = f.property(PictureKindProperty).toString().toLatin1();
        if (kind == "other") {
            // Kept as read: its words and its bytes (as hex, which also
            // stands for bytes that came as \bin).
            const QByteArray words = f.property(PictureWordsProperty).toByteArray();
            if (!data.isEmpty() && IsPictureWords(words)) {
                FBody += "{\\pict" + words;
                PictureData(data);
            }
            return;
        }
        QSize size;
        if (const char *format = PictureFormatOf(data); format && (kind == "png" || kind == "jpeg")) {
            // Named as what the bytes are, whatever the RTF read named them.
            kind = QByteArray(format).toLower();
            QBuffer buffer(&data);
            QString fault;
            if (const std::unique_ptr<QImageReader> reader = Open_Picture_Reader(buffer, format, fault))
                size = reader->size();
        }
        if (!size.isValid()) {
            const QVariant resource = FDoc.resource(QTextDocument::ImageResource, QUrl(f.name()));
            QImage image = resource.value<QImage>();
            if (image.isNull())
                image = resource.value<QPixmap>().toImage();
            if (image.isNull())
                return;
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                return;
            kind = "png";
            size = image.size();
        }
        const int goalW = qRound((f.width() > 0 ? f.width() : size.width()) * TwipsPerPixel);
        const int goalH = qRound((f.height() > 0 ? f.height() : size.height()) * TwipsPerPixel);
        FBody += "{\\pict\\" + kind + "blip\\picw" + QByteArray::number(size.width()) + "\\pich"
                 + QByteArray::number(size.height()) + "\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal"
                 + QByteArray::number(goalH);
        PictureData(data);
    }

    // A picture's bytes in lines of hex (64 bytes a line), and its group's
    // end, written straight into the body: a picture of megabytes costs no
    // copy of its hex, nor a string a line.
    void PictureData(const QByteArray &data)
    {
        static constexpr char Digits[] = "0123456789abcdef";
        constexpr qsizetype Line = 64;
        const qsizetype lines = (data.size() + Line - 1) / Line;
        const qsizetype at = FBody.size();
        FBody.resize(at + 2 * data.size() + 2 * lines + 1);
        char *out = FBody.data() + at;
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (i % Line == 0) {
                *out++ = '\r';
                *out++ = '\n';
            }
            const uchar b = uchar(data[i]);
            *out++ = Digits[b >> 4];
            *out++ = Digits[b & 15];
        }
        *out = '}';
    }

    // A picture's group as it was read, when it has one: written as it
    // stands. False when it has none (or what it has is no whole picture
    // group, which a document's properties never make the written RTF's).
    bool KeptGroup(const QTextFormat &f)
    {
        const QByteArray group = f.property(PictureGroupProperty).toByteArray();
        if (!IsPictureGroup(group))
            return false;
        FBody += group;
        return true;
    }

    // Words the reader kept (\word or \word-12 each): nothing else may go
    // into the written RTF from a document's properties.
    static bool IsPictureWords(const QByteArray &words)
    {
        if (words.isEmpty() || words.size() > MaxPictureWordBytes + 256 || words[0] != '\\')
            return false;
        for (char c : words)
            if (!(c == '\\' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return false;
        return true;
    }

    const QTextDocument &FDoc;
    std::vector<QString> FFonts;
    std::vector<QColor> FColors;
    QByteArray FBody;
};

} // namespace

QByteArray WriteRtf(const QTextDocument &Doc) { return TWriter(Doc).Document(); }

namespace {

// Draws a document's pictures as kept: a cut one as its part at its own size,
// a whole one stretched over its place as Qt does. (Registered without a
// meta-object of its own: the layout finds the interface through
// qt_metacast, which is all Qt's interface cast asks.)
class TKeptPictures : public QObject, public QTextObjectInterface
{
public:
    explicit TKeptPictures(QObject *parent) : QObject(parent) {}

    void *qt_metacast(const char *name) override
    {
        if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface *>()) == 0)
            return static_cast<QTextObjectInterface *>(this);
        return QObject::qt_metacast(name);
    }

    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        if (f.hasProperty(QTextFormat::ImageWidth) && f.hasProperty(QTextFormat::ImageHeight))
            return QSizeF(qRound(f.width()), qRound(f.height()));
        return Image(doc, f).size();
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        const QImage image = Image(doc, f);
        if (image.isNull())
            return;
        if (f.boolProperty(PictureCutProperty))
            painter->drawImage(rect.topLeft(), image,
                               QRectF(0, 0, std::min(rect.width(), qreal(image.width())),
                                      std::min(rect.height(), qreal(image.height()))));
        else
            painter->drawImage(rect, image);
    }

private:
    static QImage Image(QTextDocument *doc, const QTextImageFormat &f)
    {
        const QVariant resource = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image = resource.value<QPixmap>().toImage();
        return image;
    }
};

} // namespace

void DrawPicturesAsKept(QTextDocument &Doc)
{
    Doc.documentLayout()->registerHandler(QTextFormat::ImageObject, new TKeptPictures(&Doc));
}

QByteArray CellBytes(const QString &CellText)
{
    QByteArray out;
    AppendCellBytes(out, CellText);
    return out;
}

QString BytesToCell(const QByteArray &Bytes) { return QString::fromLatin1(Bytes); }

} // namespace rtf
