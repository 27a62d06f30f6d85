// The RTF reader and writer of rich cell texts.

#include "controls/grid/files/rtf_codec.h"

#include "platform/rtl/codepage.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <map>
#include <vector>

namespace rtf {

namespace {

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
    // What the group's text is: document text, a table being read, or
    // nothing to show.
    enum TDest { Text, Skip, Fonts, Colors } Dest = Text;
};

// Destinations whose text is never shown.
bool IsSkippedDestination(const QByteArray &w)
{
    static const char *const skipped[] = {
        "stylesheet", "info",     "pict",     "header",   "headerl",   "headerr",  "headerf", "footer",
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

class TReader
{
public:
    TReader(const QByteArray &bytes, QTextDocument &doc) : FIn(bytes), FCursor(&doc) {}

    bool Read()
    {
        FStack.push_back(TGroupState());
        qsizetype i = 0;
        bool seenGroup = false;
        while (i < FIn.size()) {
            const char ch = FIn[i];
            if (ch == '{') {
                Flush();
                if (int(FStack.size()) > MaxDepth)
                    return false;
                FStack.push_back(FStack.back());
                FGroupStart = true;
                seenGroup = true;
                ++i;
            } else if (ch == '}') {
                Flush();
                if (FStack.size() <= 1)
                    return false;
                // The last paragraph has no mark: its layout is the one in
                // force when the document ends.
                if (FStack.size() == 2)
                    ApplyParagraph();
                EndGroup();
                FStack.pop_back();
                FGroupStart = false;
                ++i;
                // Text after the document's closing brace is not RTF.
                if (FStack.size() == 1) {
                    while (i < FIn.size() && (FIn[i] == '\r' || FIn[i] == '\n' || FIn[i] == ' ' || FIn[i] == '\0'))
                        ++i;
                    return i == FIn.size();
                }
            } else if (ch == '\\') {
                i = ControlWord(i + 1);
                FGroupStart = false;
            } else if (ch == '\r' || ch == '\n') {
                ++i;
            } else {
                if (FSkip > 0)
                    --FSkip;
                else
                    Text(QChar(uchar(ch) < 0x80 ? QChar(char16_t(uchar(ch))) : DecodeAnsi(QByteArray(1, ch)).at(0)));
                FGroupStart = false;
                ++i;
            }
        }
        return seenGroup && FStack.size() == 1;
    }

private:
    TGroupState &State() { return FStack.back(); }

    // Reads a control word or symbol after its backslash; the index behind it.
    qsizetype ControlWord(qsizetype i)
    {
        if (i >= FIn.size())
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
                if (FGroupStart || State().Dest == TGroupState::Skip)
                    State().Dest = TGroupState::Skip;
                break;
            case '\'': {
                int v = 0;
                int n = 0;
                while (n < 2 && i < FIn.size() && Hex(FIn[i]) >= 0) {
                    v = v * 16 + Hex(FIn[i]);
                    ++i;
                    ++n;
                }
                if (n > 0) {
                    if (State().Dest == TGroupState::Fonts)
                        FFontName += DecodeAnsi(QByteArray(1, char(v)));
                    else
                        Char(DecodeAnsi(QByteArray(1, char(v))).at(0));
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
        while (i < FIn.size() && IsLetter(FIn[i]) && i - start < 32)
            ++i;
        const QByteArray word = FIn.mid(start, i - start);
        while (i < FIn.size() && IsLetter(FIn[i]))
            ++i; // an over-long word is read as far as it goes and dropped
        bool hasArg = false;
        bool negative = false;
        long long arg = 0;
        if (i < FIn.size() && FIn[i] == '-') {
            negative = true;
            ++i;
        }
        const qsizetype digits = i;
        while (i < FIn.size() && FIn[i] >= '0' && FIn[i] <= '9') {
            if (i - digits < 10)
                arg = arg * 10 + (FIn[i] - '0');
            ++i;
            hasArg = true;
        }
        if (i < FIn.size() && FIn[i] == ' ')
            ++i;
        if (negative)
            arg = -arg;
        Word(word, hasArg, int(std::clamp<long long>(arg, -2147483647LL, 2147483647LL)));
        return i;
    }

    void Word(const QByteArray &w, bool hasArg, int arg)
    {
        TGroupState &s = State();
        const bool on = !hasArg || arg != 0;
        if (FGroupStart) {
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
            if (w == "f" && hasArg)
                FFontNumber = arg;
            return;
        }
        if (s.Dest == TGroupState::Skip)
            return;
        if (FSkip > 0 && w != "u") {
            --FSkip;
            return;
        }
        if (w == "par" || w == "sect" || w == "page") {
            Flush();
            ApplyParagraph();
            FCursor.insertBlock();
        } else if (w == "cell" || w == "nestcell") {
            // A table row reads as one paragraph, its cells apart by tabs;
            // the tab goes in when the next cell has text, so a row's empty
            // trailing cells leave nothing behind.
            Flush();
            FPendingCells = std::min(FPendingCells + 1, 4096);
        } else if (w == "row" || w == "nestrow") {
            Flush();
            FPendingCells = 0;
            ApplyParagraph();
            FCursor.insertBlock();
        } else if (w == "pard") {
            Flush();
            s.Align = Qt::AlignLeft;
            s.LeftTwips = s.RightTwips = s.FirstTwips = 0;
        } else if (const Qt::Alignment a = AlignmentOf(w); a != Qt::Alignment()) {
            s.Align = a;
        } else if ((w == "li" || w == "ri" || w == "fi") && hasArg) {
            const int twips = std::clamp(arg, -MaxIndentTwips, MaxIndentTwips);
            (w == "li" ? s.LeftTwips : w == "ri" ? s.RightTwips : s.FirstTwips) = twips;
        } else if (w == "line") {
            Char(QChar(char16_t(0x2028)));
        } else if (w == "tab") {
            Char(QChar(u'\t'));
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
        } else if (w == "uc" && hasArg) {
            s.SkipAfterUnicode = std::clamp(arg, 0, 10);
        } else if (w == "u" && hasArg) {
            FSkip = 0;
            Char(QChar(char16_t(arg < 0 ? arg + 65536 : arg)));
            FSkip = s.SkipAfterUnicode;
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

    void Text(QChar c)
    {
        TGroupState &s = State();
        if (s.Dest == TGroupState::Text) {
            if (FPendingCells > 0) {
                FRun += QString(FPendingCells, QChar(u'\t'));
                FPendingCells = 0;
            }
            FRun += c;
        } else if (s.Dest == TGroupState::Colors && c == u';') {
            // An entry without values (usually the first) is the automatic colour.
            if (FColors.size() < 4096)
                FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
            FRed = FGreen = FBlue = 0;
            FColorSet = false;
        } else if (s.Dest == TGroupState::Fonts) {
            if (c == u';') {
                if (FFontNumber >= 0 && FFonts.size() < 4096)
                    FFonts[FFontNumber] = FFontName.trimmed();
                FFontName.clear();
            } else if (FFontName.size() < 256) {
                FFontName += c;
            }
        }
    }

    void EndGroup()
    {
        if (State().Dest == TGroupState::Fonts)
            FFontName.clear();
    }

    // Writes the text gathered so far in the current group's format.
    void Flush()
    {
        if (FRun.isEmpty())
            return;
        const TGroupState &s = State();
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
        FCursor.insertText(FRun, f);
        FRun.clear();
    }

    // The current paragraph takes the layout in force at its mark.
    void ApplyParagraph()
    {
        const TGroupState &s = State();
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

    const QByteArray &FIn;
    QTextCursor FCursor;
    std::vector<TGroupState> FStack;
    std::vector<QColor> FColors;
    std::map<int, QString> FFonts;
    QString FFontName;
    int FFontNumber = -1;
    QString FRun;
    int FSkip = 0;
    int FPendingCells = 0; // cells ended in this row since the last text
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

bool ReadRtf(const QByteArray &Bytes, QTextDocument &Doc)
{
    Doc.clear();
    if (Bytes.size() <= MaxBytes && Bytes.startsWith("{\\")) {
        TReader reader(Bytes, Doc);
        if (reader.Read())
            return true;
        Doc.clear();
    }
    Doc.setPlainText(DecodeAnsi(Bytes.left(MaxPlainChars)));
    return false;
}

QByteArray WriteRtf(const QTextDocument &Doc)
{
    std::vector<QString> fonts{Doc.defaultFont().family()};
    std::vector<QColor> colors;
    auto fontIndex = [&](const QString &family) {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == family)
                return int(i);
        fonts.push_back(family);
        return int(fonts.size() - 1);
    };
    auto colorIndex = [&](const QColor &c) {
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == c)
                return int(i + 1);
        colors.push_back(c);
        return int(colors.size());
    };

    QByteArray body;
    bool firstBlock = true;
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
        if (!firstBlock)
            body += "\\par\r\n";
        firstBlock = false;
        // Every paragraph starts from the default layout, so a plain one
        // after an indented one needs its own \pard.
        const QByteArray paragraph = ParagraphWords(b.blockFormat());
        if (!paragraph.isEmpty() || b.previous().isValid())
            body += "\\pard" + paragraph + ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            QByteArray words;
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty())
                words += "\\f" + QByteArray::number(fontIndex(families.first()));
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
                words += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
            const int offset = f.intProperty(OffsetProperty);
            if (offset > 0)
                words += "\\up" + QByteArray::number(offset / 10);
            else if (offset < 0)
                words += "\\dn" + QByteArray::number(-offset / 10);
            body += '{' + words + ' ';
            AppendEscaped(body, frag.text());
            body += '}';
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(int(i)) + "\\fnil ";
        AppendEscaped(out, fonts[i]);
        out += ";}";
    }
    out += '}';
    if (!colors.empty()) {
        out += "{\\colortbl ;";
        for (const QColor &c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ';';
        out += '}';
    }
    out += "\r\n\\pard\\plain ";
    out += body;
    out += "}\r\n";
    return out;
}

QByteArray CellBytes(const QString &CellText)
{
    QByteArray out;
    out.reserve(CellText.size());
    for (QChar c : CellText) {
        if (c.unicode() <= 0xFF)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(int(short(c.unicode()))) + '?';
    }
    return out;
}

QString BytesToCell(const QByteArray &Bytes) { return QString::fromLatin1(Bytes); }

} // namespace rtf
