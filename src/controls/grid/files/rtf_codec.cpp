// The RTF reader and writer of rich cell texts.

#include "controls/grid/files/rtf_codec.h"

#include "platform/rtl/codepage.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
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
    bool InTable = false; // \intbl: the paragraph lies in a table's cell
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

class TReader
{
public:
    TReader(const QByteArray &bytes, QTextDocument &doc, const TReadLimits &limits)
        : FIn(bytes), FCursor(&doc), FLimits(limits)
    {
    }

    bool Read()
    {
        FStack.push_back(TGroupState());
        qsizetype i = 0;
        bool seenGroup = false;
        while (i < FIn.size()) {
            if (FPieces > FLimits.Pieces)
                return false;
            const char ch = FIn[i];
            if (ch == '{') {
                FIgnorable = false;
                Flush();
                if (int(FStack.size()) > MaxDepth)
                    return false;
                FStack.push_back(FStack.back());
                FGroupStart = true;
                seenGroup = true;
                ++i;
            } else if (ch == '}') {
                FIgnorable = false;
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
                    CloseTable();
                    while (i < FIn.size() && (FIn[i] == '\r' || FIn[i] == '\n' || FIn[i] == ' ' || FIn[i] == '\0'))
                        ++i;
                    return i == FIn.size() && FPieces <= FLimits.Pieces;
                }
            } else if (ch == '\\') {
                i = ControlWord(i + 1);
                FGroupStart = false;
            } else if (ch == '\r' || ch == '\n') {
                ++i;
            } else {
                FIgnorable = false;
                if (FSkip > 0)
                    --FSkip;
                else
                    Text(QChar(uchar(ch) < 0x80 ? QChar(char16_t(uchar(ch))) : DecodeAnsi(QByteArray(1, ch)).at(0)));
                FGroupStart = false;
                ++i;
            }
        }
        return seenGroup && FStack.size() == 1 && FPieces <= FLimits.Pieces;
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
                // An optional destination is skipped unless its word is one
                // this reader knows (the picture container).
                if (FGroupStart)
                    FIgnorable = true;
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
        if (word == "bin") {
            // Raw bytes follow: never read as RTF, kept only as a picture's data.
            const qsizetype n = std::clamp<qsizetype>(qsizetype(arg), 0, FIn.size() - i);
            if (State().Dest == TGroupState::Pict && FPictureData.size() + n <= MaxPictureBytes)
                FPictureData += FIn.mid(i, n);
            else if (State().Dest == TGroupState::Pict)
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
            if (w != "shppict")
                s.Dest = TGroupState::Skip;
            return;
        }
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
        if (w == "pict") {
            s.Dest = TGroupState::Pict;
            FPicture = TPictureWords();
            FPictureData.clear();
            FPictureHex.clear();
            FPictureTooLarge = false;
            FPictureDepth = FStack.size();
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
            if (!FFlatTables) {
                FRowDefined = true;
                FCellx.clear();
            }
        } else if (w == "cellx" && hasArg) {
            if (FCellx.size() < MaxTableColumns)
                FCellx.push_back(std::clamp(arg, 0, 31680 * 20));
        } else if (w == "intbl") {
            s.InTable = true;
        } else if (w == "cell" && !FFlatTables && InTableContext()) {
            Flush();
            TableContext();
            ApplyParagraph();
            ++FColumn;
            FCellReady = false;
        } else if (w == "row" && !FFlatTables && (InTableContext() || FRowOpen)) {
            Flush();
            if (!FRowOpen) {
                FColumn = 0;
                TableContext(true);
            }
            EndRow();
        } else if (w == "cell" || w == "nestcell") {
            // Outside a table (or a nested one, or past the limits) a row
            // reads as one paragraph, its cells apart by tabs; the tab goes
            // in when the next cell has text, so a row's empty trailing cells
            // leave nothing behind.
            Flush();
            FPendingCells = std::min(FPendingCells + 1, 4096);
        } else if (w == "nestrow") {
            Flush();
            FPendingCells = 0;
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
            s.InTable = false;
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
            TableContext();
            if (FPendingCells > 0) {
                FRun += QString(FPendingCells, QChar(u'\t'));
                FPendingCells = 0;
            }
            FRun += c;
        } else if (s.Dest == TGroupState::Pict) {
            if (Hex(char(c.unicode() < 0x80 ? c.unicode() : 0)) >= 0) {
                if (FPictureHex.size() < 2 * MaxPictureBytes)
                    FPictureHex += char(c.unicode());
                else
                    FPictureTooLarge = true;
            }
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
        if (State().Dest == TGroupState::Pict && FStack.size() == FPictureDepth) {
            FPictureDepth = 0;
            InsertPicture();
        }
    }

    // ---- tables

    // Whether the text read now belongs in a table's cell.
    bool InTableContext() const { return !FFlatTables && (FStack.back().InTable || FRowDefined); }

    // Puts the cursor where the text read now belongs: into the current
    // cell (making the table, its row and its column as they are needed),
    // or after the table when the text is no longer in it.
    void TableContext(bool force = false)
    {
        if (FFlatTables)
            return;
        if (!force && !InTableContext()) {
            if (FTable) {
                Flush();
                CloseTable();
            }
            return;
        }
        if (FCellReady)
            return;
        Flush();
        if (!FTable) {
            // A table follows the paragraph it starts in; an empty paragraph
            // that only a paragraph mark made goes, so that reading what the
            // writer wrote gives the same paragraphs.
            if (FCursor.block().length() == 1 && FCursor.block().previous().isValid()
                && !FCursor.currentFrame()->parentFrame()) {
                FCursor.deletePreviousChar();
            }
            FTableCellx = FCellx;
            ++FPieces;
            FTable = FCursor.insertTable(1, 1);
            FRow = 0;
            FColumn = std::min(FColumn, MaxTableColumns - 1);
            FRowOpen = true;
        } else if (!FRowOpen) {
            if ((FTable->rows() + 1) * FTable->columns() > MaxTableCells) {
                // Beyond the limits the rows go on as paragraphs.
                CloseTable();
                FFlatTables = true;
                return;
            }
            FPieces += FTable->columns();
            FTable->appendRows(1);
            ++FRow;
            FRowOpen = true;
        }
        if (FColumn >= FTable->columns()) {
            const int want = std::min(FColumn + 1, MaxTableColumns);
            if (want * FTable->rows() > MaxTableCells) {
                CloseTable();
                FFlatTables = true;
                return;
            }
            if (want > FTable->columns()) {
                FPieces += (want - FTable->columns()) * FTable->rows();
                FTable->appendColumns(want - FTable->columns());
            }
        }
        const int column = std::min(FColumn, FTable->columns() - 1);
        if (FColumn > column)
            FPendingCells = std::min(FPendingCells + 1, 4096); // a cell past the last column joins it
        FCursor = FTable->cellAt(FRow, column).lastCursorPosition();
        FCellReady = true;
    }

    void EndRow()
    {
        FRowOpen = false;
        FRowDefined = false;
        FCellReady = false;
        FColumn = 0;
        FPendingCells = 0;
        // Until the next row starts, text goes after the table.
        FCursor.movePosition(QTextCursor::End);
    }

    void CloseTable()
    {
        if (!FTable)
            return;
        // The first row's cell edges, as widths, when they fit the columns.
        if (int(FTableCellx.size()) == FTable->columns()) {
            QTextTableFormat f = FTable->format();
            QList<QVariant> kept;
            QList<QTextLength> widths;
            int left = 0;
            for (int x : FTableCellx) {
                kept << x;
                widths << QTextLength(QTextLength::FixedLength, std::max(1, x - left) / double(TwipsPerPixel));
                left = std::max(left, x);
            }
            f.setProperty(CellxProperty, kept);
            f.setColumnWidthConstraints(widths);
            FTable->setFormat(f);
        }
        FTable = nullptr;
        FRowOpen = false;
        FRowDefined = false;
        FCellReady = false;
        FColumn = 0;
        FCursor.movePosition(QTextCursor::End);
    }

    // ---- pictures

    void PictureWord(const QByteArray &w, bool hasArg, int arg)
    {
        if (w == "pngblip")
            FPicture.Kind = "png";
        else if (w == "jpegblip")
            FPicture.Kind = "jpeg";
        else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap"
                 || w == "pmmetafile")
            FPicture.Kind = "other";
        else if (w == "picwgoal" && hasArg)
            FPicture.WidthGoal = std::clamp(arg, 0, MaxPictureSide * TwipsPerPixel);
        else if (w == "pichgoal" && hasArg)
            FPicture.HeightGoal = std::clamp(arg, 0, MaxPictureSide * TwipsPerPixel);
        else if (w == "picscalex" && hasArg)
            FPicture.ScaleX = std::clamp(arg, 1, 1000);
        else if (w == "picscaley" && hasArg)
            FPicture.ScaleY = std::clamp(arg, 1, 1000);
    }

    // The picture whose group just ended, when it is a PNG or JPEG the
    // limits allow; anything else is left out.
    void InsertPicture()
    {
        if (FPictureTooLarge || FPictureCount >= MaxPictures
            || (FPicture.Kind != "png" && FPicture.Kind != "jpeg"))
            return;
        QByteArray data = FPictureData;
        if (data.isEmpty())
            data = QByteArray::fromHex(FPictureHex.left(FPictureHex.size() & ~qsizetype(1)));
        if (data.isEmpty() || data.size() > MaxPictureBytes)
            return;
        // The size from the header first: a picture that would take too much
        // memory is never decoded.
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, FPicture.Kind == "png" ? "png" : "jpeg");
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
            return;
        const double w = FPicture.WidthGoal > 0 ? FPicture.WidthGoal / double(TwipsPerPixel) : size.width();
        const double h = FPicture.HeightGoal > 0 ? FPicture.HeightGoal / double(TwipsPerPixel) : size.height();
        const double shownWidth = std::clamp(w * FPicture.ScaleX / 100.0, 1.0, double(MaxPictureSide));
        const double shownHeight = std::clamp(h * FPicture.ScaleY / 100.0, 1.0, double(MaxPictureSide));
        // The budget counts the pixels decoded, whatever size is kept.
        if (FPicturePixels + qint64(size.width()) * size.height() > FLimits.PicturePixels)
            return;
        QSize decoded = size;
        if (FLimits.ShownSizePictures)
            decoded = size.boundedTo(QSize(int(std::ceil(shownWidth)), int(std::ceil(shownHeight))));
        if (decoded != size)
            reader.setScaledSize(decoded);
        const QImage image = reader.read();
        if (image.isNull() || image.size() != decoded)
            return;
        if (FStack.size() >= 2 && FStack[FStack.size() - 2].Dest != TGroupState::Text)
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
        FCursor.insertImage(f);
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
        ++FPieces;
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
    const TReadLimits &FLimits;
    int FPieces = 0; // what the document got so far (see TReadLimits)
    std::vector<TGroupState> FStack;
    std::vector<QColor> FColors;
    std::map<int, QString> FFonts;
    QString FFontName;
    int FFontNumber = -1;
    QString FRun;
    int FSkip = 0;
    int FPendingCells = 0; // cells ended in this row since the last text
    bool FIgnorable = false; // \* read at a group's start
    // The table being read: its current row and column, whether the row has
    // begun, whether a row definition (\trowd) is in force, whether the cursor
    // sits in the current cell, and the cell edges of the row definitions.
    QTextTable *FTable = nullptr;
    int FRow = 0;
    int FColumn = 0;
    bool FRowOpen = false;
    bool FRowDefined = false;
    bool FCellReady = false;
    bool FFlatTables = false; // past the limits: rows as paragraphs
    std::vector<int> FCellx, FTableCellx;
    // The picture being read.
    struct TPictureWords {
        QByteArray Kind;
        int WidthGoal = 0, HeightGoal = 0;
        int ScaleX = 100, ScaleY = 100;
    } FPicture;
    QByteArray FPictureHex, FPictureData;
    bool FPictureTooLarge = false;
    size_t FPictureDepth = 0;
    int FPictureCount = 0;
    qint64 FPicturePixels = 0;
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

bool ReadRtf(const QByteArray &Bytes, QTextDocument &Doc, const TReadLimits &Limits)
{
    Doc.clear();
    // The document is built as one edit without undo steps: otherwise its
    // layout and its undo stack follow every run of text, and a cell of many
    // short runs costs time in the square of their number.
    const bool undo = Doc.isUndoRedoEnabled();
    Doc.setUndoRedoEnabled(false);
    bool read = false;
    if (Bytes.size() <= std::min(Limits.Bytes, MaxBytes) && Bytes.startsWith("{\\")) {
        QTextCursor edit(&Doc);
        edit.beginEditBlock();
        read = TReader(Bytes, Doc, Limits).Read();
        edit.endEditBlock();
        if (!read)
            Doc.clear();
    }
    if (!read)
        Doc.setPlainText(DecodeAnsi(Bytes.left(MaxPlainChars)));
    Doc.setUndoRedoEnabled(undo);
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
    void Frame(QTextFrame *frame)
    {
        bool first = true;
        bool afterTable = false;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
                if (!first && !afterTable)
                    FBody += "\\par\r\n";
                Table(*table);
                first = false;
                afterTable = true;
                continue;
            }
            if (it.currentFrame())
                continue;
            const QTextBlock b = it.currentBlock();
            auto next = it;
            ++next;
            // The empty paragraph a document keeps in front of a table at
            // its start is no text of its own, unless it has a layout of its
            // own (an alignment, indents): then it is written, and reading
            // it back keeps it as it was.
            if (first && b.length() == 1 && !next.atEnd() && qobject_cast<QTextTable *>(next.currentFrame())
                && ParagraphWords(b.blockFormat()).isEmpty())
                continue;
            if (!first && !afterTable)
                FBody += "\\par\r\n";
            Block(b, false, !first);
            first = false;
            afterTable = false;
        }
    }

    void Table(const QTextTable &table)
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
        for (int r = 0; r < table.rows(); ++r) {
            FBody += "\\trowd";
            for (int e : edges)
                FBody += "\\cellx" + QByteArray::number(e);
            FBody += "\r\n";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() == r && cell.column() == c) {
                    bool firstInCell = true;
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (it.currentFrame())
                            continue;
                        if (!firstInCell)
                            FBody += "\\par\r\n";
                        Block(it.currentBlock(), true, true);
                        firstInCell = false;
                    }
                    if (firstInCell)
                        FBody += "\\pard\\intbl ";
                } else {
                    // Covered by a spanning cell: an empty cell holds its place.
                    FBody += "\\pard\\intbl ";
                }
                FBody += "\\cell ";
            }
            FBody += "\\row\r\n";
        }
    }

    void Block(const QTextBlock &b, bool inTable, bool pard)
    {
        // Every paragraph starts from the default layout, so a plain one
        // after an indented one needs its own \pard.
        const QByteArray paragraph = ParagraphWords(b.blockFormat());
        if (!paragraph.isEmpty() || pard || inTable)
            FBody += "\\pard" + QByteArray(inTable ? "\\intbl" : "") + paragraph + ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                for (QChar ch : frag.text())
                    if (ch == QChar::ObjectReplacementCharacter)
                        Picture(f.toImageFormat());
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
        QByteArray data = f.property(PictureDataProperty).toByteArray();
        QByteArray kind = f.property(PictureKindProperty).toString().toLatin1();
        QSize size;
        if (!data.isEmpty() && (kind == "png" || kind == "jpeg")) {
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            size = QImageReader(&buffer, kind).size();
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
        const QByteArray hex = data.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            FBody += "\r\n" + hex.mid(i, 128);
        FBody += '}';
    }

    const QTextDocument &FDoc;
    std::vector<QString> FFonts;
    std::vector<QColor> FColors;
    QByteArray FBody;
};

} // namespace

QByteArray WriteRtf(const QTextDocument &Doc) { return TWriter(Doc).Document(); }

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
