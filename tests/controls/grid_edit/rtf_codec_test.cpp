// The RTF reader and writer of rich cells: what the reader shows of a
// document (characters and paragraphs), what it refuses (and shows as plain
// text instead), and the writer's output read back.

#include "controls/grid/files/rtf_codec.h"
#include "platform/gfx/jpeg_frame.h"
#include "platform/gfx/picture_decode.h"
#include "platform/gfx/png_image_data.h"
#include "support/cost_growth.h"
#include "support/hostile_pictures.h"
#include "support/libjpeg_probe.h"

#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The formats of the document's fragments as "text:flags" items, flags from
// b(old) i(talic) u(nderline) s(trike) +N/-N (raised/lowered twips) #rrggbb.
QStringList Runs(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            QString flags;
            if (c.fontWeight() >= QFont::Bold)
                flags += u'b';
            if (c.fontItalic())
                flags += u'i';
            if (c.fontUnderline())
                flags += u'u';
            if (c.fontStrikeOut())
                flags += u's';
            if (const int o = c.intProperty(rtf::OffsetProperty); o != 0)
                flags += (o > 0 ? QStringLiteral("+") : QString()) + QString::number(o);
            if (c.hasProperty(QTextFormat::ForegroundBrush))
                flags += c.foreground().color().name();
            out << f.text() + u':' + flags;
        }
        out << QStringLiteral("|");
    }
    return out;
}

struct TReadCase {
    const char *Rtf;
    bool Read;
    const char *Plain;
};

TEST(RtfCodec, ReadsTheTextAndRefusesWhatIsNoBalancedRtf)
{
    const TReadCase cases[] = {
        {"{\\rtf1 x\\par}", true, "x\n"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0 a\\tab b}", true,
         "a\tb"},
        // Escapes: braces and backslash, hex bytes of Windows-1252, \u with
        // its one-character fallback skipped, the no-break space.
        {"{\\rtf1 \\{\\}\\\\ \\'e9\\'80 \\u8364?x\\~y}", true, "{}\\ \u00e9\u20ac \u20acx\u00a0y"},
        {"{\\rtf1\\uc2 \\u8364??z}", true, "\u20acz"},
        // A \uN's fallback ends with its group, also where the writer left
        // it out or wrote fewer characters than \ucN says.
        {"{\\rtf1 Price {\\u8364}100 net}", true, "Price \u20ac100 net"},
        {"{\\rtf1\\uc2 {\\u8364?}ab}", true, "\u20acab"},
        {"{\\rtf1 {\\b\\u8364}{\\u8364}x}", true, "\u20ac\u20acx"},
        // Destinations that are not text.
        {"{\\rtf1 {\\*\\generator Gen;}{\\info{\\title T}}shown}", true, "shown"},
        // A field shows its result, not its instruction, also where the
        // result is marked optional ({\*\fldrslt ...}, as AbiWord writes links).
        {"{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\*\\fldrslt{\\ul link}}} here}", true,
         "see link here"},
        {"{\\rtf1 p. {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}", true, "p. 3"},
        // A footnote shows its mark (its number, as the notes come), not its
        // text; marks inside what is not shown count no note.
        {"{\\rtf1 a{\\super\\chftn}{\\*\\footnote\\chftn\\~one}{\\header{\\footnote x}}"
         " b{\\super\\chftn}{\\footnote {\\super\\chftn} two}.}",
         true, "a1 b2."},
        {"{\\rtf1 a\\line b}", true, "a\u2028b"},
        // The document ends with its closing brace: what follows (line
        // ends, text, the brace too many of mail programs) is not read.
        {"{\\rtf1 ok}\r\n", true, "ok"},
        {"{\\rtf1 ok} tail", true, "ok"},
        {"{\\rtf1 x}}", true, "x"},
        {"{\\rtf1 a}{\\rtf1 b}", true, "a"},
        // A group left open is no document.
        {"{\\rtf1 {\\b open", false, "{\\rtf1 {\\b open"},
        {"plain", false, "plain"},
        {"", false, ""},
        // Cells outside any table (no row definition, no \\intbl) read as
        // a paragraph with the cells apart by tabs (empty cells inside the
        // row too, none for trailing empty cells).
        {"{\\rtf1 a\\cell\\cell c\\cell\\row x\\cell\\cell\\row\\pard after}", true, "a\t\tc\nx\nafter"},
        // Over-long words and numbers are read without overflow.
        {"{\\rtf1 \\fs99999999999999999999 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa x}", true, "x"},
        {"{\\rtf1 \\u-4064? end}", true, "\uf020 end"},
    };
    for (const TReadCase &c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        EXPECT_EQ(rtf::ReadRtf(QByteArray(c.Rtf), doc), c.Read);
        // The raw text keeps no-break spaces and line separators as read.
        EXPECT_EQ(doc.toRawText().replace(QChar(0x2029), u'\n'), QString::fromUtf8(c.Plain));
    }
}

TEST(RtfCodec, ReadsTheCharacterFormats)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(QByteArray("{\\rtf1{\\colortbl ;\\red0\\green128\\blue255;}"
                                        "n{\\b b{\\i bi}}\\ul u\\ulnone\\strike s\\strike0 {\\cf1 c}"
                                        "{\\super up}{\\dn6 dn}\\plain p\\par q}"),
                             doc));
    EXPECT_EQ(Runs(doc), (QStringList{QStringLiteral("n:"), QStringLiteral("b:b"), QStringLiteral("bi:bi"),
                                      QStringLiteral("u:u"), QStringLiteral("s:s"), QStringLiteral("c:#0080ff"),
                                      QStringLiteral("up:+40"), QStringLiteral("dn:-60"), QStringLiteral("p:"),
                                      QStringLiteral("|"), QStringLiteral("q:"), QStringLiteral("|")}));
}

// Groups nest as deep as the bytes go (HTML in RTF nests thousands deep):
// read without recursion, each group's format ending with it, at a cost
// that grows with the bytes alone. Only a document of more bytes than the
// bound is refused, and shown cut.
TEST(RtfCodec, ReadsGroupsNestedDeepAndRefusesHugeTextsShownCut)
{
    // First, at sizes a reader gone quadratic still gets through: the work
    // grows with the nesting as the bytes do, the reader's steps and
    // the bytes it allocates (a reader that copied its stack of groups, or
    // its formats, at each group would allocate the depth times over).
    const lw_test::TCountedGrowth growth = lw_test::MeasureCountedGrowth(
        rtf::ReadSteps,
        [](int n) {
            QByteArray bytes = "{\\rtf1 ";
            for (int i = 0; i < n; ++i)
                bytes += i % 2 ? "{\\b0 " : "{\\b ";
            bytes += QByteArray(n, '}') + "}";
            QTextDocument d;
            EXPECT_TRUE(rtf::ReadRtf(bytes, d));
        },
        250);
    ASSERT_LT(growth.Work.Ratio(), lw_test::LinearWorkLimit) << growth.Work.Small << " -> " << growth.Work.Large;
    ASSERT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;

    QTextDocument doc;
    constexpr int deep = 100000;
    const QByteArray plainNest = "{\\rtf1 " + QByteArray(deep, '{') + "x" + QByteArray(deep, '}') + "}";
    ASSERT_TRUE(rtf::ReadRtf(plainNest, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
    // Every level bold, italic or plain in turn: each level's text in its
    // own format, and the outer text plain again after the innermost.
    QByteArray formatted = "{\\rtf1 a";
    for (int i = 0; i < deep; ++i)
        formatted += i % 3 == 0 ? "{\\b " : i % 3 == 1 ? "{\\i " : "{\\plain ";
    formatted += "z";
    for (int i = 0; i < deep; ++i)
        formatted += "}";
    formatted += "{\\i b}{\\*\\htmltag84 <p>}c}";
    ASSERT_TRUE(rtf::ReadRtf(formatted, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("azbc"));
    // (deep - 1) % 3 == 0: the innermost level is bold.
    EXPECT_EQ(Runs(doc), (QStringList{QStringLiteral("a:"), QStringLiteral("z:b"), QStringLiteral("b:i"),
                                      QStringLiteral("c:"), QStringLiteral("|")}));
    // A skipped destination deep down ends with its group too.
    const QByteArray deepSkip = "{\\rtf1 " + QByteArray(deep, '{') + "{\\*\\htmltag <b>}t" + QByteArray(deep, '}') + "u}";
    ASSERT_TRUE(rtf::ReadRtf(deepSkip, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("tu"));

    // Past the bound of a cell's bytes (lowered to a megabyte here: the
    // reader's default limits read the bound in force), the text is shown
    // plain and cut.
    struct TLoweredCellBytes {
        explicit TLoweredCellBytes(qsizetype bytes) { rtf::SetCellBytesBoundForTests(bytes); }
        ~TLoweredCellBytes() { rtf::SetCellBytesBoundForTests(0); }
    };
    const QByteArray huge = "{\\rtf1 " + QByteArray(qsizetype(1) << 20, 'a') + "}";
    {
        const TLoweredCellBytes lowered(qsizetype(1) << 20);
        EXPECT_FALSE(rtf::ReadRtf(huge, doc));
        EXPECT_EQ(doc.toPlainText().size(), rtf::MaxPlainChars);
    }
    EXPECT_TRUE(rtf::ReadRtf(huge, doc)) << "under the default bound it reads";
}

TEST(RtfCodec, WrittenDocumentsAreAsciiAndReadBackTheSame)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    c.insertText(QStringLiteral("plain {brace} \\ "), f);
    f.setFontWeight(QFont::Bold);
    f.setForeground(QColor(10, 20, 30));
    c.insertText(QStringLiteral("bold \u20ac\u00e9"), f);
    c.insertBlock();
    QTextCharFormat raised;
    raised.setProperty(rtf::OffsetProperty, 40);
    raised.setFontItalic(true);
    c.insertText(QStringLiteral("up\tx"), raised);
    const QByteArray out = rtf::WriteRtf(doc);
    for (char ch : out)
        ASSERT_TRUE(uchar(ch) < 0x80) << "byte " << int(uchar(ch));
    EXPECT_TRUE(out.startsWith("{\\rtf1"));
    // The cell form keeps every byte: back from the cell text, the same bytes.
    EXPECT_EQ(rtf::CellBytes(rtf::BytesToCell(out)), out);
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    EXPECT_EQ(Runs(back), Runs(doc));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

// Each block as "alignment left/right/first" with the alignment l, c, r or j
// and the margins in pixels.
QStringList Paragraphs(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        const char align = a.testFlag(Qt::AlignHCenter) ? 'c'
                           : a.testFlag(Qt::AlignRight) ? 'r'
                           : a.testFlag(Qt::AlignJustify) ? 'j'
                                                          : 'l';
        out << QStringLiteral("%1 %2/%3/%4")
                   .arg(QChar(char16_t(align)))
                   .arg(f.leftMargin())
                   .arg(f.rightMargin())
                   .arg(f.textIndent());
    }
    return out;
}

TEST(RtfCodec, ReadsTheParagraphsAlignmentAndIndents)
{
    const struct {
        const char *Rtf;
        QStringList Expected;
    } cases[] = {
        // A paragraph's layout stays until \pard; the one in force at the
        // mark (or at the end) is the paragraph's.
        {"{\\rtf1\\qc c\\par\\qr r\\par\\pard l\\par\\qj\\li720\\ri360\\fi-360 j}",
         {"c 0/0/0", "r 0/0/0", "l 0/0/0", "j 48/24/-24"}},
        {"{\\rtf1 early\\qr\\par late}", {"r 0/0/0", "r 0/0/0"}},
        // Paragraph words in a group end with it.
        {"{\\rtf1 {\\qc a\\par} b}", {"c 0/0/0", "l 0/0/0"}},
        // Absurd indents are cut, not overflowed.
        {"{\\rtf1\\li99999999999\\fi-99999999999 x}", {"l 8738.13/0/-8738.13"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(QByteArray(c.Rtf), doc));
        EXPECT_EQ(Paragraphs(doc), c.Expected);
    }
}

TEST(RtfCodec, ParagraphLayoutsAreWrittenAndReadBack)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(f);
    c.insertText(QStringLiteral("centred"));
    f = QTextBlockFormat();
    f.setAlignment(Qt::AlignRight);
    f.setLeftMargin(20);
    f.setRightMargin(10);
    f.setTextIndent(-5);
    c.insertBlock(f);
    c.insertText(QStringLiteral("right, indented"));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("plain after"));
    f = QTextBlockFormat();
    f.setAlignment(Qt::AlignJustify);
    c.insertBlock(f);
    c.insertText(QStringLiteral("justified"));
    const QByteArray out = rtf::WriteRtf(doc);
    EXPECT_TRUE(out.contains("\\pard\\qr\\li300\\ri150\\fi-75 ")) << out.toStdString();
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    EXPECT_EQ(Paragraphs(back), (QStringList{"c 0/0/0", "r 20/10/-5", "l 0/0/0", "j 0/0/0"}));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());

    // Twips that are no whole pixel come back as they were read.
    QTextDocument odd;
    ASSERT_TRUE(rtf::ReadRtf(QByteArray("{\\rtf1\\li100\\fi7 x}"), odd));
    EXPECT_TRUE(rtf::WriteRtf(odd).contains("\\li100\\fi7 ")) << rtf::WriteRtf(odd).toStdString();
}

TEST(RtfCodec, CellTextsAboveLatin1BecomeEscapes)
{
    EXPECT_EQ(rtf::CellBytes(QStringLiteral("a\u00e9b")), QByteArray("a\xe9" "b"));
    EXPECT_EQ(rtf::CellBytes(QStringLiteral("a\u20acb")), QByteArray("a\\u8364?b"));
    EXPECT_EQ(rtf::CellBytes(QStringLiteral("\uffe0")), QByteArray("\\u-32?"));
}


// ---- tables and pictures

// Every table of the document's top level as rows of cell texts joined by
// "|", rows by "/"; paragraphs outside tables as themselves; items by " ; ".
QString Outline(const QTextDocument &doc)
{
    QStringList items;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame())) {
            QStringList rows;
            for (int r = 0; r < t->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    QTextCursor a = cell.firstCursorPosition();
                    a.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                    cells << a.selectedText().replace(QChar(0x2029), u'~');
                }
                rows << cells.join(u'|');
            }
            items << QStringLiteral("[") + rows.join(u'/') + QStringLiteral("]");
        } else if (!it.currentFrame()) {
            items << it.currentBlock().text();
        }
    }
    return items.join(QStringLiteral(" ; "));
}

QTextTable *FirstTable(const QTextDocument &doc)
{
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            return t;
    return nullptr;
}

TEST(RtfCodec, TablesReadAsRowsOfCells)
{
    const struct {
        const char *Rtf;
        const char *Outline;
    } cases[] = {
        // The usual form: a row definition, then the cells' paragraphs.
        {"{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell\\cell c\\cell\\row "
         "\\trowd\\intbl x\\cell\\cell\\row\\pard after}",
         " ; [a||c/x||] ; after"},
        // Text before; a cell of two paragraphs; \\intbl without a row definition.
        {"{\\rtf1 before\\par\\pard\\intbl one\\par two\\cell three\\cell\\row\\pard}", "before ; [one~two|three] ; "},
        // An empty paragraph before the table stays one.
        {"{\\rtf1 a\\par\\par\\trowd\\cellx500\\intbl b\\cell\\row}", "a ;  ; [b] ; "},
        // Rows of different lengths: the table is as wide as the widest.
        {"{\\rtf1\\trowd\\intbl a\\cell\\row\\trowd\\intbl b\\cell c\\cell\\row\\pard z}", " ; [a|/b|c] ; z"},
        // Two tables apart by a paragraph stay two.
        {"{\\rtf1\\trowd\\intbl a\\cell\\row\\pard mid\\par\\trowd\\intbl b\\cell\\row}", " ; [a] ; mid ; [b] ; "},
        // A nested table's cells and rows stay in their outer cell.
        {"{\\rtf1\\trowd\\intbl x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd}\\nestrow z\\cell\\row}",
         " ; [x\ty\u2028z] ; "},
        // \\plain resets the characters' format, not the paragraph's place in the table.
        {"{\\rtf1\\pard\\intbl\\plain a\\cell\\plain b\\cell\\row}", " ; [a|b] ; "},
        // Empty rows and cells make their cells all the same.
        {"{\\rtf1\\trowd\\cellx100\\cellx200\\row\\trowd\\intbl\\cell b\\cell\\row}", " ; [|/|b] ; "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(QByteArray(c.Rtf), doc));
        EXPECT_EQ(Outline(doc), QString::fromUtf8(c.Outline));
    }
    // The first row's cell edges become the column widths (twips to pixels).
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(QByteArray(cases[0].Rtf), doc));
    const QList<QTextLength> widths = FirstTable(doc)->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[0].rawValue(), 1000 / 15.0);
    EXPECT_EQ(widths[2].rawValue(), 1000 / 15.0);
}

TEST(RtfCodec, TablesPastTheLimitsGoOnAsParagraphs)
{
    // 70 cells in a row: the columns end at the limit, the rest joins the last cell.
    QByteArray wide = "{\\rtf1\\trowd\\intbl ";
    for (int i = 0; i < 70; ++i)
        wide += QByteArray::number(i) + "\\cell ";
    wide += "\\row}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(wide, doc));
    QTextTable *t = FirstTable(doc);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->columns(), rtf::MaxTableColumns);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("62\t63\t64")));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("69")));
    // More cells than a table may hold: the rows beyond go on as paragraphs, no text lost.
    QByteArray tall = "{\\rtf1";
    const int rows = rtf::MaxTableCells / 2 + 3;
    for (int r = 0; r < rows; ++r)
        tall += "\\trowd\\intbl r" + QByteArray::number(r) + "\\cell x\\cell\\row\r\n";
    tall += "}";
    QTextDocument big;
    ASSERT_TRUE(rtf::ReadRtf(tall, big));
    ASSERT_TRUE(FirstTable(big));
    EXPECT_LE(FirstTable(big)->rows() * FirstTable(big)->columns(), rtf::MaxTableCells);
    EXPECT_TRUE(big.toPlainText().contains(QStringLiteral("r%1\tx").arg(rows - 1)));
}

TEST(RtfCodec, TablesAreWrittenAsRowsAndReadBack)
{
    const QByteArray rtf = "{\\rtf1 intro\\par\\trowd\\cellx1000\\cellx2500\\intbl\\qc {\\b a}\\cell b\\par b2\\cell\\row"
                           "\\trowd\\intbl\\cell d\\cell\\row\\pard outro}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
    const QByteArray out = rtf::WriteRtf(doc);
    EXPECT_TRUE(out.contains("\\trowd\\cellx1000\\cellx2500")) << out.toStdString();
    EXPECT_TRUE(out.contains("\\pard\\intbl\\qc ")) << out.toStdString();
    EXPECT_EQ(out.count("\\row"), 2);
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    EXPECT_EQ(Outline(back), QStringLiteral("intro ; [a|b~b2/|d] ; outro"));
    EXPECT_EQ(Outline(back), Outline(doc));
    EXPECT_EQ(Runs(back), Runs(doc));
    EXPECT_EQ(Paragraphs(back), Paragraphs(doc));
    // Written again, the same bytes.
    EXPECT_EQ(rtf::WriteRtf(back), out);

    // A table at the very start, and one made in the document (no edges read).
    QTextDocument made;
    QTextCursor c(&made);
    QTextTable *t = c.insertTable(2, 2);
    t->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("z"));
    const QByteArray madeOut = rtf::WriteRtf(made);
    EXPECT_TRUE(madeOut.contains("\\cellx1440\\cellx2880")) << madeOut.toStdString();
    QTextDocument madeBack;
    ASSERT_TRUE(rtf::ReadRtf(madeOut, madeBack));
    EXPECT_EQ(Outline(madeBack), QStringLiteral(" ; [|/|z] ; "));
}

// The empty paragraph in front of a table at the document's start was left
// out when written, and with it its alignment: read back, it was a plain
// one (the fuzzer's case is the first). Without a layout of its own it is
// still left out.
TEST(RtfCodec, AnEmptyParagraphBeforeATableKeepsItsLayout)
{
    const struct {
        const char *Rtf;
        const char *First; // the first paragraph's layout, as Paragraphs gives it
        bool Written;      // whether it is written before the table
    } cases[] = {
        {"{\\qc\\par\\intbl x}", "c 0/0/0", true},
        {"{\\qr\\li720\\par\\trowd\\cellx1000\\intbl a\\cell\\row after}", "r 48/0/0", true},
        {"{\\par\\intbl x}", "l 0/0/0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(QByteArray(c.Rtf), doc));
        ASSERT_FALSE(Paragraphs(doc).isEmpty());
        EXPECT_EQ(Paragraphs(doc).front(), QString::fromLatin1(c.First));
        const QByteArray out = rtf::WriteRtf(doc);
        EXPECT_EQ(out.contains("\\par\r\n\\trowd"), c.Written) << out.toStdString();
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(out, back));
        EXPECT_EQ(Paragraphs(back), Paragraphs(doc));
        EXPECT_EQ(Outline(back), Outline(doc));
        EXPECT_EQ(rtf::WriteRtf(back), out);
    }
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Plain_Image(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The pictures of the document: for each, its shown size and its kept bytes.
struct TShown {
    QImage Image;
    double Width, Height;
    QByteArray Data;
};
std::vector<TShown> Pictures(const QTextDocument &doc)
{
    std::vector<TShown> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat i = f.toImageFormat();
            out.push_back({doc.resource(QTextDocument::ImageResource, QUrl(i.name())).value<QImage>(), i.width(),
                           i.height(), i.property(rtf::PictureDataProperty).toByteArray()});
        }
    return out;
}

TEST(RtfCodec, PngAndJpegPicturesAreShownAndWrittenBackWithTheirBytes)
{
    const QByteArray png = Encoded(Plain_Image(3, 2, Qt::red), "PNG");
    const QByteArray jpeg = Encoded(Plain_Image(16, 8, Qt::blue), "JPG");
    // The picture in its container, beside the metafile copy for older readers
    // (left out); a JPEG in raw bytes after \\bin, braces and all.
    const QByteArray rtf = "{\\rtf1 a{\\*\\shppict{\\pict{\\*\\picprop x}\\pngblip\\picw3\\pich2\\picwgoal90\\pichgoal60 "
                           + png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}b{\\pict\\jpegblip\\bin"
                           + QByteArray::number(jpeg.size()) + " " + jpeg + "}c}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\ufffcb\ufffcc"));
    std::vector<TShown> shown = Pictures(doc);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Image.size(), QSize(3, 2));
    EXPECT_EQ(shown[0].Image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(shown[0].Width, 6);   // 90 twips
    EXPECT_EQ(shown[0].Height, 4);
    EXPECT_EQ(shown[0].Data, png);
    EXPECT_EQ(shown[1].Image.size(), QSize(16, 8));
    EXPECT_EQ(shown[1].Width, 16);  // no goal: its own size
    EXPECT_EQ(shown[1].Data, jpeg);

    const QByteArray out = rtf::WriteRtf(doc);
    for (char ch : out)
        ASSERT_TRUE(uchar(ch) < 0x80);
    EXPECT_TRUE(out.contains("{\\pict\\pngblip\\picw3\\pich2\\picwgoal90\\pichgoal60")) << out.left(400).toStdString();
    EXPECT_TRUE(out.contains("\\jpegblip"));
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    const std::vector<TShown> again = Pictures(back);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].Data, png);
    EXPECT_EQ(again[1].Data, jpeg);
    EXPECT_EQ(again[0].Width, 6);

    // A picture put in the document from elsewhere is written as PNG.
    QTextDocument made;
    made.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:1")), Plain_Image(5, 5, Qt::green));
    QTextCursor c(&made);
    QTextImageFormat f;
    f.setName(QStringLiteral("mem:1"));
    c.insertImage(f);
    QTextDocument madeBack;
    ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(made), madeBack));
    ASSERT_EQ(Pictures(madeBack).size(), 1u);
    EXPECT_EQ(Pictures(madeBack)[0].Image.pixelColor(2, 2), QColor(Qt::green));
}

// A picture stretched unevenly keeps each side's own scale, with and without
// a goal size, and is written back at the size it is shown.
TEST(RtfCodec, UnevenlyScaledPicturesKeepEachSidesScale)
{
    const QByteArray png = Encoded(Plain_Image(10, 8, Qt::red), "PNG");
    const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip\\picw10\\pich8\\picscalex200\\picscaley50 " + png.toHex()
                           + "}{\\pict\\pngblip\\picw10\\pich8\\picwgoal300\\pichgoal600\\picscalex50\\picscaley150 "
                           + png.toHex() + "}}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
    const std::vector<TShown> shown = Pictures(doc);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0].Width, 20);  // 10 pixels at 200 %
    EXPECT_DOUBLE_EQ(shown[0].Height, 4);  // 8 pixels at 50 %
    EXPECT_DOUBLE_EQ(shown[1].Width, 10);  // 300 twips = 20 pixels, at 50 %
    EXPECT_DOUBLE_EQ(shown[1].Height, 60); // 600 twips = 40 pixels, at 150 %

    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(doc), back));
    const std::vector<TShown> again = Pictures(back);
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(again[i].Width, shown[i].Width) << i;
        EXPECT_DOUBLE_EQ(again[i].Height, shown[i].Height) << i;
    }
}

// Pictures of kinds not shown here (a metafile, a device independent
// bitmap, one given as \bin bytes) keep their place and are written back
// with the words and the bytes they came with.
TEST(RtfCodec, PicturesOfOtherKindsAreKeptAsTheirWordsAndBytes)
{
    const QByteArray wmf = QByteArray::fromHex("0100090000035a00000000001000000000000500000009020000000004000000");
    const QByteArray dib = QByteArray::fromHex("28000000020000000200000001001800000000001000000000ff00ff00000000");
    const QByteArray emf = QByteArray("\x01\x00\x00\x00{}\\\x7f\xff", 9);
    const QByteArray rtf = "{\\rtf1 a{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal900\\pichgoal450 " + wmf.toHex()
                           + "}b{\\pict\\dibitmap0\\wbmbitspixel24\\picw2\\pich2\r\n" + dib.toHex().toUpper()
                           + "}c{\\pict\\emfblip\\picw100\\pich100\\bin" + QByteArray::number(emf.size()) + " " + emf
                           + "}d}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\ufffcb\ufffcc\ufffcd"));
    const std::vector<TShown> shown = Pictures(doc);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Data, wmf);
    EXPECT_EQ(shown[0].Width, 60); // 900 twips
    EXPECT_EQ(shown[0].Height, 30);
    EXPECT_EQ(shown[1].Data, dib);
    EXPECT_EQ(shown[1].Width, 2); // a bitmap's own size, in pixels
    EXPECT_EQ(shown[2].Data, emf);
    EXPECT_NEAR(shown[2].Width, 3.78, 0.01); // a metafile's, in hundredths of a millimetre

    const QByteArray out = rtf::WriteRtf(doc);
    for (char ch : out)
        ASSERT_TRUE(uchar(ch) < 0x80);
    const auto unbroken = [](QByteArray text) { return text.replace("\r\n", ""); };
    EXPECT_TRUE(unbroken(out).contains("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal900\\pichgoal450" + wmf.toHex()
                                       + "}"))
        << out.toStdString();
    EXPECT_TRUE(unbroken(out).contains("{\\pict\\dibitmap0\\wbmbitspixel24\\picw2\\pich2" + dib.toHex() + "}"));
    EXPECT_TRUE(unbroken(out).contains("{\\pict\\emfblip\\picw100\\pich100" + emf.toHex() + "}"));
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(rtf::WriteRtf(back), out) << "written again, the same";
}

// A picture of another kind keeps its first words only up to a bound; one
// with more (a broken paste: table words inside its group) is still written
// back as the kind and size it was read as, and reads back the same. The
// kind word came past the bound and was lost, so the picture read back was
// none at all.
TEST(RtfCodec, APictureOfManyWordsIsWrittenBackAsWhatItWasReadAs)
{
    const QByteArray wmf = QByteArray::fromHex("0100090000035a00000000001000000000000500000009020000000004000000");
    QByteArray filler;
    while (filler.size() < rtf::MaxPictureWordBytes + 100)
        filler += "\\trowd\\cellx1000\\intbl\\cell\\row\\picw7";
    for (const QByteArray &kind : {QByteArray("\\wmetafile8"), QByteArray("\\dibitmap0")}) {
        SCOPED_TRACE(kind.toStdString());
        const QByteArray rtf = "{\\rtf1 a{\\pict" + filler + kind + "\\picw2540\\pich1270\\picwgoal900 " + wmf.toHex()
                               + "}b}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
        const std::vector<TShown> shown = Pictures(doc);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Data, wmf);
        EXPECT_EQ(shown[0].Width, 60);
        const QByteArray out = rtf::WriteRtf(doc);
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(out, back)) << out.toStdString();
        const std::vector<TShown> again = Pictures(back);
        ASSERT_EQ(again.size(), 1u) << out.toStdString();
        EXPECT_EQ(again[0].Data, wmf);
        EXPECT_EQ(again[0].Width, shown[0].Width);
        EXPECT_EQ(again[0].Height, shown[0].Height);
        EXPECT_EQ(back.toPlainText(), doc.toPlainText());
        EXPECT_EQ(rtf::WriteRtf(back), out) << "written again, the same";
    }
}

// Read for an edit (KeepPictureGroups), each picture keeps its group as it
// came and a picture left out keeps its place as an object holding its
// group, which takes no room; the writer gives each group back byte for
// byte, raw bytes and all. A read for a paint keeps no group.
TEST(RtfCodec, PictureGroupsKeptAsReadAreWrittenBackByteForByte)
{
    const QByteArray png = Encoded(Plain_Image(3, 2, Qt::red), "PNG");
    const QByteArray shown = "{\\pict\\pngblip\\picw3\\pich2\\bin" + QByteArray::number(png.size()) + ' ' + png + '}';
    const QByteArray other = "{\\pict\\wmetafile8\\picw100\\pich100\r\n0102\r\n}";
    const QByteArray unknown = "{\\pict\\picw1\\pich1 {\\*\\blipuid 00}\\bin4 {}\\}}";
    const QByteArray nested = "{\\pict\\wmetafile8 01{\\pict\\pngblip 0102}02}";
    const QByteArray rtf = "{\\rtf1 a" + shown + "b{\\b " + other + "}c" + unknown + "d" + nested + "e}";
    rtf::TReadLimits limits;
    limits.KeepPictureGroups = true;
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf, doc, limits));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\ufffcb\ufffcc\ufffcd\ufffce"));
    QList<QByteArray> groups;
    int images = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() || f.objectType() == rtf::KeptGroupObject)
                groups << f.property(rtf::PictureGroupProperty).toByteArray();
            images += f.isImageFormat();
        }
    EXPECT_EQ(groups, (QList<QByteArray>{shown, other, unknown, nested}));
    EXPECT_EQ(images, 2) << "the unknown kind and the nested one (no PNG) are left out, their groups kept";
    const QByteArray out = rtf::WriteRtf(doc);
    qsizetype at = 0;
    for (const QByteArray &g : groups) {
        at = out.indexOf(g, at);
        ASSERT_GE(at, 0) << g.toStdString() << "\n" << out.toStdString();
    }
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back, limits));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(rtf::WriteRtf(back), out) << "written again, the same";

    // The left-out picture takes no room: the text lays out as without it.
    QTextDocument without;
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 x" + unknown + "x}", without, limits));
    QTextDocument plain;
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 xx}", plain, limits));
    EXPECT_EQ(without.idealWidth(), plain.idealWidth());
    EXPECT_EQ(without.size(), plain.size());

    QTextDocument painted;
    ASSERT_TRUE(rtf::ReadRtf(rtf, painted));
    EXPECT_EQ(painted.toPlainText(), QStringLiteral("a\ufffcb\ufffccde"));
    EXPECT_FALSE(rtf::WriteRtf(painted).contains(shown));
}

// Only a whole picture group, as the reader reads one, goes from a
// document's properties into the written RTF as it stands: anything else
// is written from the picture's bytes, or (an object left out) not at all.
TEST(RtfCodec, OnlyAWholePictureGroupIsWrittenAsItStands)
{
    const struct {
        QByteArray Group;
        bool Whole;
    } cases[] = {
        {"{\\pict\\wmetafile8 0102}", true},
        {"{\\pict\\bin3 }}}}", true},          // braces among raw bytes
        {"{\\pict\\bin00000003 {{{}", true},
        {"{\\pict\\}\\{\\'7d}", true},          // escaped braces
        {"{\\pict{\\*\\x {a}}\\picw-3 0102}", true},
        {"{\\pict\\wmetafile8 01}}{\\b x}", false}, // ends before its last byte
        {"{\\pict\\wmetafile8 {01}", false},       // not closed
        {"{\\pict\\bin5 }}}}", false},             // raw bytes past the end
        {"{\\pict\\bin-2 }", true},                // a negative count: no raw bytes
        {"{\\pict\\bin-2 }}}", false},             // so the group ends early
        {"{\\pict\\}", false},
        {"{\\b\\pict 01}", false},
        {"{\\picture 01}", false},
        {"", false},
    };
    const QByteArray png = Encoded(Plain_Image(2, 2, Qt::red), "PNG");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Group.toStdString());
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat left;
        left.setObjectType(rtf::KeptGroupObject);
        left.setProperty(rtf::PictureGroupProperty, c.Group);
        cursor.insertText(QStringLiteral("a"));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), left);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), Plain_Image(2, 2, Qt::red));
        QTextImageFormat image;
        image.setName(QStringLiteral("p"));
        image.setProperty(rtf::PictureDataProperty, png);
        image.setProperty(rtf::PictureKindProperty, QStringLiteral("png"));
        image.setProperty(rtf::PictureGroupProperty, c.Group);
        cursor.insertImage(image);
        const QByteArray out = rtf::WriteRtf(doc);
        if (!c.Group.isEmpty()) {
            EXPECT_EQ(out.count(c.Group), c.Whole ? 2 : 0) << out.toStdString();
        }
        EXPECT_EQ(out.count("{\\pict"), c.Whole ? 2 : 1) << out.toStdString();
        if (!c.Whole) {
            EXPECT_TRUE(out.contains("{\\pict\\pngblip\\picw2\\pich2")) << "written from its bytes";
        }
        QTextDocument back;
        EXPECT_TRUE(rtf::ReadRtf(out, back)) << out.toStdString();
    }
}

// The look of a table's cells: merges across and down, shading, borders
// and row heights are read into the QTextTable (spans, cell formats) and
// written back with the same controls.
TEST(RtfCodec, TableMergesShadingBordersAndRowHeightsAreKept)
{
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}"
                           // row 0: a merge across the first two cells, a shaded bordered third
                           "\\trowd\\trrh400\\clmgf\\cellx1000\\clmrg\\cellx2000"
                           "\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrdb\\brdrw15\\clcbpat3\\cellx3000"
                           "\\pard\\intbl across\\cell\\cell shaded\\cell\\row"
                           // rows 1 and 2: a merge down the first column, a 2 x 2 block on the right
                           "\\trowd\\clvmgf\\clcbpat2\\cellx1000\\clvmgf\\clmgf\\cellx2000\\clvmgf\\clmrg\\cellx3000"
                           "\\pard\\intbl down\\cell block\\cell\\cell\\row"
                           "\\trowd\\trrh-300\\clvmrg\\clcbpat2\\cellx1000\\clvmrg\\clmgf\\cellx2000\\clvmrg\\clmrg\\cellx3000"
                           "\\pard\\intbl\\cell\\cell\\cell\\row"
                           "\\pard after}";
    const auto check = [](const QTextDocument &doc) {
        const QTextTable *t = FirstTable(doc);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->rows(), 3);
        ASSERT_EQ(t->columns(), 3);
        EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
        EXPECT_EQ(t->cellAt(0, 1).column(), 0) << "covered by the merge across";
        EXPECT_EQ(t->cellAt(1, 0).rowSpan(), 2);
        EXPECT_EQ(t->cellAt(2, 0).row(), 1) << "covered by the merge down";
        EXPECT_EQ(t->cellAt(1, 1).rowSpan(), 2);
        EXPECT_EQ(t->cellAt(1, 1).columnSpan(), 2);
        EXPECT_EQ(t->cellAt(2, 2).row(), 1);
        EXPECT_EQ(t->cellAt(2, 2).column(), 1);
        EXPECT_EQ(Outline(doc), QStringLiteral(" ; [across|across|shaded/down|block|block/down|block|block] ; after"));
        const QTextTableCellFormat shaded = t->cellAt(0, 2).format().toTableCellFormat();
        EXPECT_EQ(shaded.background().color(), QColor(255, 255, 0));
        EXPECT_DOUBLE_EQ(shaded.topBorder(), 2.0); // 30 twips
        EXPECT_EQ(shaded.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
        EXPECT_EQ(shaded.topBorderBrush().color(), QColor(255, 0, 0));
        EXPECT_DOUBLE_EQ(shaded.bottomBorder(), 1.0);
        EXPECT_EQ(shaded.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
        EXPECT_FALSE(shaded.hasProperty(QTextFormat::TableCellLeftBorder));
        EXPECT_TRUE(t->format().borderCollapse()) << "so that the cells' own borders are drawn";
        EXPECT_EQ(t->cellAt(1, 0).format().background().color(), QColor(0, 128, 0));
        EXPECT_EQ(t->format().property(rtf::RowHeightsProperty).toList(), (QList<QVariant>{400, 0, -300}));
        EXPECT_EQ(t->cellAt(0, 0).format().background().style(), Qt::NoBrush);
    };
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
    check(doc);

    const QByteArray out = rtf::WriteRtf(doc);
    // The controls written, row by row (colours by the writer's own table:
    // red 1, yellow 2, green 3).
    EXPECT_TRUE(out.contains("{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green128\\blue0;}"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("\\trowd\\trrh400\\clmgf\\cellx1000\\clmrg\\cellx2000"
                             "\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrdb\\brdrw15\\clcbpat2\\cellx3000\r\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("\\trowd\\clvmgf\\clcbpat3\\cellx1000\\clvmgf\\clmgf\\cellx2000\\clvmgf\\clmrg\\cellx3000\r\n"));
    EXPECT_TRUE(
        out.contains("\\trowd\\trrh-300\\clvmrg\\clcbpat3\\cellx1000\\clvmrg\\clmgf\\cellx2000\\clvmrg\\clmrg\\cellx3000\r\n"));
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    check(back);
    EXPECT_EQ(rtf::WriteRtf(back), out) << "written again, the same";
}

TEST(RtfCodec, AnEmptyMergedCellKeepsTheFirstCellsLayout)
{
    // Across and down: the first cell empty and left-aligned, the cells
    // merged into it empty and centred. The merged cell is laid out as the
    // first cell, and so it reads back after writing (the fuzz target found
    // the merged cell centred, and left-aligned once written and read again).
    for (const char *merge : {"\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\pard\\intbl \\cell\\pard\\intbl\\qc \\cell\\row",
                              "\\trowd\\clvmgf\\cellx1000\\pard\\intbl \\cell\\row\\trowd\\clvmrg\\cellx1000\\pard\\intbl\\qc \\cell\\row"}) {
        SCOPED_TRACE(merge);
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf("{\\rtf1" + QByteArray(merge) + "\\pard after}", doc));
        const QTextTable *t = FirstTable(doc);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cellAt(0, 0).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(doc), back));
        EXPECT_EQ(Paragraphs(back), Paragraphs(doc));
    }
}

// ---- nested tables

// A frame's items (the document's, or a table cell's): paragraphs as their
// text, tables as "[" cells joined by "|", rows by "/" "]", each cell
// outlined the same way; a cell covered by a merge as "*"; items joined by
// " ; ".
template <typename TIterator>
QString Nested(TIterator it)
{
    QStringList items;
    for (; !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame())) {
            QStringList rows;
            for (int r = 0; r < t->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    cells << (cell.row() == r && cell.column() == c ? Nested(cell.begin()) : QStringLiteral("*"));
                }
                rows << cells.join(u'|');
            }
            items << u'[' + rows.join(u'/') + u']';
        } else if (!it.currentFrame()) {
            items << it.currentBlock().text();
        }
    }
    return items.join(QStringLiteral(" ; "));
}

// The first table in a cell.
QTextTable *TableIn(const QTextTableCell &cell)
{
    for (auto it = cell.begin(); !it.atEnd(); ++it)
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            return t;
    return nullptr;
}

// How deep tables nest in a document, and how many it holds.
void Depth(QTextFrame *frame, int level, int &deepest, int &tables)
{
    for (QTextFrame *child : frame->childFrames())
        if (qobject_cast<QTextTable *>(child)) {
            ++tables;
            deepest = std::max(deepest, level + 1);
            Depth(child, level + 1, deepest, tables);
        }
}

// A table nested in a cell, in the form word processors write: the nested
// cells' paragraphs at \itap2 ended by \nestcell, each nested row's
// definition after its cells in {\*\nesttableprops ... \nestrow}, and a
// paragraph mark for readers that know no nested tables. A table nested in
// a nested cell (\itap3) the same way.
const QByteArray NestedRtf =
    "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\r\n"
    "\\trowd\\cellx3000\\cellx6000\r\n"
    "\\pard\\intbl outer\\cell\r\n"
    "\\pard\\intbl before\\par\r\n"
    "\\pard\\intbl\\itap2 n11\\nestcell n12\\nestcell\r\n"
    "{\\*\\nesttableprops\\trowd\\clcbpat1\\cellx1000\\clbrdrb\\brdrs\\brdrw30\\cellx2500\\nestrow}{\\nonesttables\\par}\r\n"
    "\\pard\\intbl\\itap2 n21\\nestcell\r\n"
    "\\pard\\intbl\\itap3 deep\\nestcell deeper\\nestcell\r\n"
    "{\\*\\nesttableprops\\trowd\\cellx500\\cellx900\\nestrow}{\\nonesttables\\par}\r\n"
    "\\pard\\intbl\\itap2 \\nestcell\r\n"
    "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2500\\nestrow}{\\nonesttables\\par}\r\n"
    "\\pard\\intbl\\itap2 wide\\nestcell\\nestcell\r\n"
    "{\\*\\nesttableprops\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2500\\nestrow}{\\nonesttables\\par}\r\n"
    "\\pard\\intbl after\\cell\\row\r\n"
    "\\pard tail}";

TEST(RtfCodec, NestedTablesAreReadIntoTheirOuterCellsAndWrittenBack)
{
    const QString outline = QStringLiteral(
        " ; [outer|before ; [n11|n12/n21| ; [deep|deeper] ; /wide|*] ; after] ; tail");
    const auto check = [&outline](const QTextDocument &doc) {
        EXPECT_EQ(Nested(doc.rootFrame()->begin()), outline);
        const QTextTable *outer = FirstTable(doc);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->rows(), 1);
        EXPECT_EQ(outer->columns(), 2);
        EXPECT_EQ(TableIn(outer->cellAt(0, 0)), nullptr);
        const QTextTable *inner = TableIn(outer->cellAt(0, 1));
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->rows(), 3);
        ASSERT_EQ(inner->columns(), 2);
        // Its widths, look and merge from the definitions after its rows.
        const QList<QTextLength> widths = inner->format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), 2);
        EXPECT_EQ(widths[0].rawValue(), 1000 / 15.0);
        EXPECT_EQ(widths[1].rawValue(), 1500 / 15.0);
        EXPECT_EQ(inner->cellAt(0, 0).format().background().color(), QColor(255, 0, 0));
        EXPECT_EQ(inner->cellAt(0, 1).format().background().style(), Qt::NoBrush);
        const QTextTableCellFormat bordered = inner->cellAt(0, 1).format().toTableCellFormat();
        EXPECT_DOUBLE_EQ(bordered.bottomBorder(), 2.0);
        EXPECT_TRUE(inner->format().borderCollapse());
        EXPECT_EQ(inner->cellAt(2, 0).columnSpan(), 2);
        EXPECT_FALSE(outer->format().borderCollapse()) << "the nested row's look stays with the nested table";
        EXPECT_EQ(outer->format().property(rtf::CellxProperty).toList(), (QList<QVariant>{3000, 6000}));
        const QTextTable *deepest = TableIn(inner->cellAt(1, 1));
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(deepest->format().property(rtf::CellxProperty).toList(), (QList<QVariant>{500, 900}));
        int deepestLevel = 0, tables = 0;
        Depth(doc.rootFrame(), 0, deepestLevel, tables);
        EXPECT_EQ(deepestLevel, 3);
        EXPECT_EQ(tables, 3);
    };
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(NestedRtf, doc));
    check(doc);

    // Written as it was read: nested rows with \itap, \nestcell, their
    // definitions after them and the paragraph mark for other readers.
    const QByteArray out = rtf::WriteRtf(doc);
    EXPECT_TRUE(out.contains("\\pard\\intbl\\itap2 {\\fs24 n11}\\nestcell \\pard\\intbl\\itap2 {\\fs24 n12}\\nestcell "
                             "{\\*\\nesttableprops\\trowd\\clcbpat1\\cellx1000\\clbrdrb\\brdrs\\brdrw30\\cellx2500"
                             "\\nestrow}{\\nonesttables\\par}"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("\\pard\\intbl\\itap3 {\\fs24 deep}\\nestcell ")) << out.toStdString();
    EXPECT_TRUE(out.contains("\\clmgf\\cellx1000\\clmrg\\cellx2500\\nestrow}")) << out.toStdString();
    EXPECT_EQ(out.count("\\trowd\\cellx3000\\cellx6000"), 1) << "the outer row is defined once, before its cells";
    EXPECT_EQ(out.count("\\row\r\n"), 1);
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(out, back));
    check(back);
    EXPECT_EQ(Runs(back), Runs(doc));
    EXPECT_EQ(rtf::WriteRtf(back), out) << "written again, the same";

    // Other places of a nested table in its outer cell, read and read back the same.
    const struct {
        const char *Rtf;
        const char *Outline;
    } cases[] = {
        // First in its outer cell.
        {"{\\rtf1\\trowd\\cellx2000\\pard\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}"
         "{\\nonesttables\\par}\\pard\\intbl b\\cell\\row}",
         " ; [ ; [a] ; b] ; "},
        // Rows ended by \\nestrow alone, without their definitions.
        {"{\\rtf1\\pard\\intbl\\itap2 a\\nestcell b\\nestcell\\nestrow\\pard\\intbl\\itap2 c\\nestcell\\nestrow"
         "\\pard\\intbl z\\cell\\row}",
         " ; [ ; [a|b/c|] ; z] ; "},
        // In the outer table's second row, ended by the outer cell's end.
        {"{\\rtf1\\pard\\intbl x\\cell\\row\\pard\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}"
         "{\\nonesttables\\par}\\pard\\intbl\\cell\\row}",
         " ; [x/ ; [a] ; ] ; "},
        // Two in one cell, apart by a paragraph.
        {"{\\rtf1\\pard\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}{\\nonesttables\\par}"
         "\\pard\\intbl mid\\par\\pard\\intbl\\itap2 b\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}"
         "{\\nonesttables\\par}\\pard\\intbl end\\cell\\row}",
         " ; [ ; [a] ; mid ; [b] ; end] ; "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf);
        QTextDocument one;
        ASSERT_TRUE(rtf::ReadRtf(QByteArray(c.Rtf), one));
        EXPECT_EQ(Nested(one.rootFrame()->begin()), QString::fromUtf8(c.Outline));
        QTextDocument two;
        ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(one), two));
        EXPECT_EQ(Nested(two.rootFrame()->begin()), QString::fromUtf8(c.Outline)) << rtf::WriteRtf(one).toStdString();
    }

    // A table nested in a cell of a table made in the document (as a paste
    // or an edit makes one) goes the same way.
    QTextDocument made;
    QTextCursor c(&made);
    QTextTable *t = c.insertTable(1, 2);
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("left"));
    QTextCursor in = t->cellAt(0, 1).firstCursorPosition();
    in.insertText(QStringLiteral("x"));
    QTextTable *n = in.insertTable(2, 1);
    n->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("y"));
    QTextDocument madeBack;
    ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(made), madeBack));
    EXPECT_EQ(Nested(madeBack.rootFrame()->begin()), Nested(made.rootFrame()->begin()));
    EXPECT_EQ(Nested(madeBack.rootFrame()->begin()), QStringLiteral(" ; [left|x ; [/y] ; ] ; "));
}

// Nesting is untrusted input: tables deeper than the bound stay as text in
// the deepest cell kept (their cells apart by tabs, no text lost), however
// deep a text claims to be and however often it climbs in and out.
TEST(RtfCodec, NestedTablesAreBoundedInDepth)
{
    const auto depthOf = [](const QTextDocument &doc) {
        int deepest = 0, tables = 0;
        Depth(doc.rootFrame(), 0, deepest, tables);
        return std::pair{deepest, tables};
    };
    {
        // A paragraph claiming to lie 100,000 tables deep.
        const QByteArray rtf = "{\\rtf1\\pard\\intbl\\itap100000 a\\nestcell b\\nestcell"
                               "{\\*\\nesttableprops\\trowd\\cellx100\\cellx200\\nestrow}{\\nonesttables\\par}"
                               "\\pard\\intbl\\itap100000 c\\nestcell"
                               "{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}{\\nonesttables\\par}"
                               "\\pard\\intbl out\\cell\\row\\pard tail}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
        EXPECT_EQ(depthOf(doc), (std::pair{rtf::MaxTableDepth, rtf::MaxTableDepth}));
        EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("a\tb\nc\n"))) << doc.toPlainText().toStdString();
        EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("out")));
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(doc), back));
        EXPECT_EQ(Nested(back.rootFrame()->begin()), Nested(doc.rootFrame()->begin()));
    }
    {
        // 10,000 levels, each a paragraph then a table one deeper in its
        // cell, then every row ended from the deepest out.
        const int levels = 10000;
        QByteArray rtf = "{\\rtf1";
        for (int i = 1; i <= levels; ++i)
            rtf += "\\itap" + QByteArray::number(i) + " t" + QByteArray::number(i) + "\\par\r\n";
        for (int i = levels; i >= 2; --i)
            rtf += "\\itap" + QByteArray::number(i) + "\\nestcell{\\*\\nesttableprops\\nestrow}{\\nonesttables\\par}\r\n";
        rtf += "\\pard\\intbl\\cell\\row}";
        QTextDocument doc;
        ASSERT_LE(rtf.size(), rtf::MaxBytes);
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
        EXPECT_EQ(depthOf(doc), (std::pair{rtf::MaxTableDepth, rtf::MaxTableDepth}));
        const QString text = doc.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("t1\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("t%1\n").arg(levels)));
        EXPECT_EQ(text.count(u't'), levels);
    }
    {
        // In and out of the deepest level, again and again: every table ends
        // when its outer cell's text goes on, no deeper than the bound.
        QByteArray rtf = "{\\rtf1";
        for (int i = 0; i < 2000; ++i)
            rtf += "\\pard\\intbl\\itap50 in\\nestcell\\pard\\intbl out\\par\r\n";
        rtf += "\\pard\\intbl\\cell\\row}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc));
        const auto [deepest, tables] = depthOf(doc);
        EXPECT_EQ(deepest, rtf::MaxTableDepth);
        EXPECT_EQ(tables, 1 + 2000 * (rtf::MaxTableDepth - 1));
        EXPECT_EQ(doc.toPlainText().count(QStringLiteral("in")), 2000);
    }
    {
        // A document made deeper (a paste can): written no deeper than the
        // bound, the deeper cells' paragraphs in the deepest cell written.
        const int levels = 3000;
        QTextDocument made;
        QTextCursor c(&made);
        for (int i = 1; i <= levels; ++i) {
            QTextTable *t = c.insertTable(1, 2);
            t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("L%1").arg(i));
            c = t->cellAt(0, 1).firstCursorPosition();
        }
        const QByteArray out = rtf::WriteRtf(made);
        EXPECT_TRUE(out.contains("\\itap" + QByteArray::number(rtf::MaxTableDepth) + ' '));
        EXPECT_FALSE(out.contains("\\itap" + QByteArray::number(rtf::MaxTableDepth + 1)));
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(out, back));
        EXPECT_EQ(depthOf(back).first, rtf::MaxTableDepth);
        const QString text = back.toPlainText();
        EXPECT_EQ(text.count(u'L'), levels);
        EXPECT_TRUE(text.contains(QStringLiteral("L%1").arg(levels)));
    }
}

TEST(RtfCodec, PicturesBeyondTheLimitsOrBrokenAreLeftOutAndTheTextStays)
{
    // A PNG whose header claims 100000 x 100000 pixels: never decoded.
    QByteArray huge = Encoded(Plain_Image(1, 1, Qt::black), "PNG");
    const auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char(v >> (24 - 8 * i));
    };
    put32(16, 100000);
    put32(20, 100000);
    const QByteArray broken = Encoded(Plain_Image(4, 4, Qt::black), "PNG").left(30);
    const QByteArray cases[] = {
        "{\\rtf1 a{\\pict\\pngblip " + huge.toHex() + "}b}",
        "{\\rtf1 a{\\pict\\pngblip " + broken.toHex() + "}b}",
        "{\\rtf1 a{\\pict\\pngblip}b}",
        "{\\rtf1 a{\\pict\\pngblip\\bin99999 }b}",   // \\bin past the end takes the rest
    };
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(cases[i], doc));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab"));
        EXPECT_TRUE(Pictures(doc).empty());
    }
    QTextDocument doc;
    EXPECT_FALSE(rtf::ReadRtf(cases[std::size(cases) - 1], doc));   // the closing braces were data
    // No more pictures than the limit.
    const QByteArray one = "{\\pict\\pngblip " + Encoded(Plain_Image(1, 1, Qt::red), "PNG").toHex() + "}";
    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < rtf::MaxPictures + 5; ++i)
        many += one;
    many += "}";
    QTextDocument lots;
    ASSERT_TRUE(rtf::ReadRtf(many, lots));
    EXPECT_EQ(int(Pictures(lots).size()), rtf::MaxPictures);
    // Nor more pixels: small files of large plain pictures would take
    // gigabytes once decoded.
    const QByteArray large = "{\\pict\\pngblip " + Encoded(Plain_Image(3000, 3000, Qt::white), "PNG").toHex() + "}";
    QTextDocument two;
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 " + large + "x" + large + "}", two));
    EXPECT_EQ(Pictures(two).size(), 1u);
    EXPECT_EQ(two.toPlainText(), QStringLiteral("\ufffcx"));
    // Pictures that fill the limit exactly are all shown; one pixel more is
    // left out.
    static_assert(qint64(rtf::MaxPictureSide) * 2048 * 2 == rtf::MaxPicturePixels);
    const QByteArray half =
        "{\\pict\\pngblip " + Encoded(Plain_Image(rtf::MaxPictureSide, 2048, Qt::white), "PNG").toHex() + "}";
    QTextDocument full;
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 " + half + half + one + "}", full));
    const std::vector<TShown> shown = Pictures(full);
    ASSERT_EQ(shown.size(), 2u);
    for (const TShown &p : shown)
        EXPECT_EQ(p.Image.size(), QSize(rtf::MaxPictureSide, 2048));
    EXPECT_EQ(full.toPlainText(), QStringLiteral("\ufffc\ufffc"));
}

// Read for a cell (ShownArea), a picture larger than the cell keeps only
// the corner the cell shows, at its shown size, whatever its own size and
// kind; one that fits is kept whole. The read reports each decode and the
// cut, and the document keeps the picture's place and bytes unchanged.
TEST(RtfCodec, PicturesReadForACellKeepTheCornerItShows)
{
    // 200 x 100 pixels shown at 100 x 50: the left half red, the right blue.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    for (const char *kind : {"png", "jpeg"}) {
        SCOPED_TRACE(kind);
        const QByteArray data = Encoded(image, kind == QByteArray("png") ? "PNG" : "JPG");
        const QByteArray rtf = "{\\rtf1 {\\pict\\" + QByteArray(kind) + "blip\\picwgoal1500\\pichgoal750 " + data.toHex()
                               + "}}";
        rtf::TReadLimits limits;
        limits.ShownSizePictures = true;
        limits.ShownArea = QSize(64, 20);
        rtf::TReadReport report;
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc, limits, &report));
        EXPECT_EQ(report.PicturesDecoded, 1);
        EXPECT_TRUE(report.PicturesCut);
        const std::vector<TShown> shown = Pictures(doc);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Image.size(), QSize(64, 20)) << "the corner the cell shows";
        EXPECT_EQ(shown[0].Width, 100) << "in the place of the whole picture";
        EXPECT_EQ(shown[0].Height, 50);
        EXPECT_EQ(shown[0].Data, data);
        // At the shown scale: the red half ends at 50 of the 64 pixels.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
                   && std::abs(a.blue() - b.blue()) < 40;
        };
        EXPECT_TRUE(near(shown[0].Image.pixelColor(45, 10), Qt::red));
        EXPECT_TRUE(near(shown[0].Image.pixelColor(55, 10), Qt::blue));
        // Drawn as kept: the corner at its own size, nothing stretched.
        rtf::DrawPicturesAsKept(doc);
        doc.setDocumentMargin(0);
        doc.setTextWidth(64);
        QImage cell(64, 20, QImage::Format_RGB32);
        cell.fill(Qt::white);
        {
            QPainter p(&cell);
            doc.drawContents(&p, QRectF(0, 0, 64, 20));
        }
        EXPECT_TRUE(near(cell.pixelColor(45, 10), Qt::red));
        EXPECT_TRUE(near(cell.pixelColor(55, 10), Qt::blue));
        // Written back whole, with its own bytes.
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(doc), back));
        ASSERT_EQ(Pictures(back).size(), 1u);
        EXPECT_EQ(Pictures(back)[0].Image.size(), QSize(200, 100));
        EXPECT_EQ(Pictures(back)[0].Data, data);

        // A cell large enough keeps it whole, at its shown size.
        limits.ShownArea = QSize(128, 64);
        report = rtf::TReadReport();
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc, limits, &report));
        EXPECT_FALSE(report.PicturesCut);
        EXPECT_EQ(Pictures(doc)[0].Image.size(), QSize(100, 50));
    }
}

// A picture is read as what its bytes are, whatever the RTF names it, and a
// JPEG costs what libjpeg holds of it while decoding: one of a screen's size
// in five colours, progressive (a few hundred bytes declaring 168 MB of
// coefficients), or one of 501 scans, is left out without a decode; a
// progressive photo written
// by libjpeg shows, also when the RTF names it a PNG, and a PNG named a JPEG
// shows too; each is written back named as what it is.
TEST(RtfCodec, APictureIsReadAsWhatItsBytesAreAndAJpegByWhatItsDecodingHolds)
{
    QByteArray written;
    const auto read = [&written](const QByteArray &kind, const QByteArray &data, rtf::TReadReport &report) {
        QTextDocument doc;
        EXPECT_TRUE(rtf::ReadRtf("{\\rtf1 {\\pict\\" + kind + "blip " + data.toHex() + "}x}", doc, rtf::TReadLimits(),
                                 &report));
        written = rtf::WriteRtf(doc);
        return Pictures(doc);
    };
    const QByteArray hostile = Jpeg_Headers_Only(4096, 4096, {0x11, 0x11, 0x11, 0x11, 0x11});
    ASSERT_GT(Read_Jpeg_Frame(hostile).HeldBytes, MaxHeldDecodingBytes);
    rtf::TReadReport refused;
    EXPECT_TRUE(read("jpeg", hostile, refused).empty());
    EXPECT_EQ(refused.PicturesDecoded, 0);
    // So is one of more scans than an encoder writes (each walks the whole
    // picture, however empty).
    rtf::TReadReport tooManyScans;
    EXPECT_TRUE(read("jpeg", Jpeg_Empty_Scans(64, 64, 501), tooManyScans).empty());
    EXPECT_EQ(tooManyScans.PicturesDecoded, 0);

    const QByteArray photo = Libjpeg_Write({QSize(300, 200), {0x22, 0x11, 0x11}, true, false});
    const QByteArray png = Encoded(Plain_Image(30, 20, Qt::black), "PNG");
    const struct
    {
        const char *kind;
        QByteArray data;
        QSize size;
        const char *writtenAs;
    } cases[] = {{"jpeg", photo, QSize(300, 200), "\\jpegblip\\picw300\\pich200"},
                 {"png", photo, QSize(300, 200), "\\jpegblip\\picw300\\pich200"},
                 {"jpeg", png, QSize(30, 20), "\\pngblip\\picw30\\pich20"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        rtf::TReadReport report;
        const std::vector<TShown> shown = read(c.kind, c.data, report);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Image.size(), c.size);
        EXPECT_EQ(report.PicturesDecoded, 1);
        // Written back as what it is, its bytes unchanged.
        EXPECT_TRUE(written.contains(c.writtenAs)) << written.left(200).constData();
        EXPECT_TRUE(written.contains(c.data.left(48).toHex()));
    }
}

// The scans of the JPEGs one document decodes walk together what one
// picture's may (the bound lowered here to what two progressive photos
// walk): of three photos two show and the third is left out before it is
// decoded; at the bound's own value all three show. Every other cell
// document starts afresh.
TEST(RtfCodec, AJpegsScansAreBoundedForTheWholeDocument)
{
    const QByteArray photo = Libjpeg_Write({QSize(64, 64), {0x22, 0x11, 0x11}, true, false});
    const TJpegFrame frame = Read_Jpeg_Frame(photo);
    ASSERT_TRUE(frame.WholeImageHeld);
    ASSERT_GT(frame.ScanPositions, 0);
    const QByteArray pict = "{\\pict\\jpegblip " + photo.toHex() + "}";
    const QByteArray rtf = "{\\rtf1 " + pict + "a" + pict + "b" + pict + "c}";
    for (const qint64 bound : {2 * frame.ScanPositions, 3 * frame.ScanPositions}) {
        SCOPED_TRACE(bound);
        rtf::SetDocumentJpegScanPositionsForTests(bound);
        for (int read = 0; read < 2; ++read) {
            QTextDocument doc;
            rtf::TReadReport report;
            ASSERT_TRUE(rtf::ReadRtf(rtf, doc, rtf::TReadLimits(), &report));
            const int shown = bound == 3 * frame.ScanPositions ? 3 : 2;
            EXPECT_EQ(report.PicturesDecoded, shown);
            EXPECT_EQ(int(Pictures(doc).size()), shown);
        }
    }
    rtf::SetDocumentJpegScanPositionsForTests(0);
}

// libpng's crashers in a rich cell: a PNG of 57 bytes whose text chunk
// declares a gigabyte (Qt's reader allocated it, reading the size alone). As
// hex and as binary data, the picture is left out before any decoder is given
// it, and the rest of the cell reads.
TEST(RtfCodec, APngWhoseChunkRunsPastItsBytesIsLeftOutBeforeAnyDecoder)
{
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    for (const char *name : {"libpng-huge_tEXt_chunk.png", "libpng-huge_iTXt_chunk.png"}) {
        QFile f(source.absolutePath() + QStringLiteral("/../../platform/gfx/fixtures/pictures/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray png = f.readAll();
        ASSERT_EQ(png.size(), 57);
        for (const QByteArray &data : {" " + png.toHex(), "\\bin57 " + png}) {
            SCOPED_TRACE(testing::Message() << name << (data.startsWith(' ') ? " as hex" : " as binary data"));
            const std::uint64_t readers = PictureReadersOpened();
            rtf::TReadReport report;
            QTextDocument doc;
            ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 before{\\pict\\pngblip" + data + "}after}", doc, rtf::TReadLimits(),
                                     &report));
            EXPECT_TRUE(Pictures(doc).empty());
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("beforeafter"));
            EXPECT_EQ(report.PicturesDecoded, 0);
            EXPECT_EQ(PictureReadersOpened(), readers);
        }
    }
}

// A PNG holding compressed text chunks in a rich cell: libpng inflated
// each to megabytes while the size was asked (a thousand, in 7 MB of RTF
// data, took 117 s). As hex and as binary data, read whole and as a cell's
// paint reads it, the picture shows with none of their bytes handed to a
// decoder, and is written back with every byte it was read with.
TEST(RtfCodec, APngsCompressedTextReachesNoDecoderAndThePictureShows)
{
    const QByteArray png = Png_Inflating_Chunks("zTXt", 16, qsizetype(1) << 20, qRgb(10, 120, 230));
    rtf::TReadLimits paint;
    paint.CutAtLimits = true;
    paint.ReadBytes = 1 << 16;
    paint.ShownSizePictures = true;
    paint.ShownArea = QSize(24, 16);
    for (const QByteArray &data : {" " + png.toHex(), "\\bin" + QByteArray::number(png.size()) + " " + png})
        for (const bool painted : {false, true}) {
            SCOPED_TRACE(testing::Message() << (data.startsWith(' ') ? "as hex" : "as binary data")
                                            << (painted ? ", painted" : ", whole"));
            const std::uint64_t handed = PictureMetadataBytesHanded();
            rtf::TReadReport report;
            QTextDocument doc;
            ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 before{\\pict\\pngblip" + data + "}after}", doc,
                                     painted ? paint : rtf::TReadLimits(), &report));
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("before\ufffcafter"));
            EXPECT_EQ(report.PicturesDecoded, 1);
            const std::vector<TShown> shown = Pictures(doc);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].Image.size(), QSize(4, 4));
            EXPECT_EQ(shown[0].Image.pixel(3, 3) | 0xFF000000u, qRgb(10, 120, 230));
            EXPECT_EQ(shown[0].Data, png);
            const QByteArray written = rtf::WriteRtf(doc);
            EXPECT_TRUE(written.contains("\\pngblip\\picw4\\pich4")) << written.left(200).constData();
            QTextDocument back;
            ASSERT_TRUE(rtf::ReadRtf(written, back));
            ASSERT_EQ(Pictures(back).size(), 1u);
            EXPECT_EQ(Pictures(back)[0].Data, png) << "written back whole";
            EXPECT_EQ(PictureMetadataBytesHanded(), handed);
        }
}

// A picture's hex data is held as the bytes it makes, not as its digits
// (a picture of 14 MB in a cell took 28 MB more while it was read), and is
// read the same however its digits are laid out: in one run, in lines, apart
// by blanks, one of them as an escaped byte, with a last digit alone (which
// makes no byte), and as raw bytes; read whole and read as a paint reads.
TEST(RtfCodec, APicturesHexDigitsAreHeldAsTheBytesTheyMake)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 90));
    QByteArray pattern(1 << 16, '\0');
    for (qsizetype i = 0; i < pattern.size(); ++i)
        pattern[i] = char((i * 7919) >> 3);
    const QByteArray png = Png_With_Chunks(image, Png_Chunk("prVt", pattern));
    const QByteArray hex = png.toHex();
    QByteArray lines, blanks;
    for (qsizetype i = 0; i < hex.size(); i += 128)
        lines += "\r\n" + hex.mid(i, 128);
    for (qsizetype i = 0; i < hex.size(); i += 2)
        blanks += hex.mid(i, 2) + (i % 128 == 0 ? "\n" : " ");
    const struct
    {
        const char *Name;
        QByteArray Data;
    } layouts[] = {
        {"one run", " " + hex},
        {"lines", lines},
        {"apart by blanks", " " + blanks},
        {"a digit as an escaped byte", " \\'" + QByteArray::number(uchar(hex[0]), 16) + hex.mid(1)},
        {"a last digit alone", " " + hex + "7"},
        {"raw bytes", "\\bin" + QByteArray::number(png.size()) + " " + png},
    };
    rtf::TReadLimits paint;
    paint.CutAtLimits = true;
    paint.ReadBytes = 1 << 13; // the line ends among the digits count
    paint.ShownSizePictures = true;
    paint.ShownArea = QSize(40, 40);
    for (const auto &layout : layouts)
        for (const bool painted : {false, true}) {
            SCOPED_TRACE(testing::Message() << layout.Name << (painted ? ", painted" : ", whole"));
            rtf::TReadReport report;
            QTextDocument doc;
            ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 before{\\pict\\pngblip" + layout.Data + "}after}", doc,
                                     painted ? paint : rtf::TReadLimits(), &report));
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("before\ufffcafter"));
            EXPECT_EQ(report.PicturesDecoded, 1);
            const std::vector<TShown> shown = Pictures(doc);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].Image.pixel(8, 8) | 0xFF000000u, qRgb(30, 160, 90));
            EXPECT_EQ(shown[0].Data, png);
            EXPECT_EQ(report.PictureBytesHeld, png.size());
        }
}

// A picture too large for a cell (a side past the largest, or more pixels
// than the cell's paint decodes, alone or with the pictures decoded before
// it) is left out from its header's first bytes, before its data comes: a
// paint's read counts its data as bytes read, and stops at them, hex or raw,
// as a document of so many bytes of words does. Its size stands in its
// header, 24 bytes into the data, whatever follows (here a megabyte of a
// private chunk before its pixels).
TEST(RtfCodec, APictureTooLargeForACellIsLeftOutFromItsHeaderBeforeItsDataComes)
{
    rtf::TReadLimits paint;
    paint.CutAtLimits = true;
    paint.ReadBytes = 1 << 16;
    paint.PicturePixels = qint64(1) << 22;
    const struct
    {
        int w, h;
    } sizes[] = {{rtf::MaxPictureSide + 1, 1}, {1, rtf::MaxPictureSide + 1}, {2048, 2049}};
    for (const auto &size : sizes) {
        QImage image(size.w, size.h, QImage::Format_Mono);
        image.fill(0);
        const QByteArray png = Png_With_Chunks(image, Png_Chunk("prVt", QByteArray(1 << 20, 'p')));
        ASSERT_EQ(Png_Header_Size(png.left(24)), QSize(size.w, size.h));
        for (const QByteArray &data : {" " + png.toHex(), "\\bin" + QByteArray::number(png.size()) + " " + png}) {
            SCOPED_TRACE(testing::Message() << size.w << " x " << size.h
                                            << (data.startsWith(' ') ? ", as hex" : ", as binary data"));
            const QByteArray rtf = "{\\rtf1 before{\\pict\\pngblip" + data + "}after}";
            const std::uint64_t readers = PictureReadersOpened();
            const std::uint64_t steps = rtf::ReadSteps();
            rtf::TReadReport report;
            QTextDocument doc;
            ASSERT_TRUE(rtf::ReadRtf(rtf, doc, paint, &report));
            EXPECT_LT(rtf::ReadSteps() - steps, std::uint64_t(2 * paint.ReadBytes)) << "of " << rtf.size() << " bytes";
            EXPECT_TRUE(report.TextCut);
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("before"));
            EXPECT_EQ(report.PicturesDecoded, 0);
            EXPECT_EQ(PictureReadersOpened(), readers);
            // Read whole, the text is kept; the picture only within the
            // document's own limits (the sides, not a paint's pixels).
            QTextDocument whole;
            ASSERT_TRUE(rtf::ReadRtf(rtf, whole));
            const bool sideTooLong = size.w > rtf::MaxPictureSide || size.h > rtf::MaxPictureSide;
            EXPECT_EQ(whole.toPlainText(), sideTooLong ? QStringLiteral("beforeafter") : QStringLiteral("before\ufffcafter"));
        }
    }

    // One that fits alone, but not with the pixels of a picture decoded
    // before it: left out from its header too.
    QImage first(1500, 1500, QImage::Format_Mono);
    first.fill(0);
    const QByteArray small = Png_With_Chunks(first, {});
    const QByteArray large = Png_With_Chunks(first, Png_Chunk("prVt", QByteArray(1 << 20, 'p')));
    ASSERT_LT(small.size(), 8 * 1024);
    ASSERT_LE(1500 * 1500, paint.PicturePixels);
    ASSERT_GT(2 * 1500 * 1500, paint.PicturePixels);
    for (const bool hex : {true, false}) {
        SCOPED_TRACE(hex ? "as hex" : "as binary data");
        const auto pict = [hex](const QByteArray &png) {
            return "{\\pict\\pngblip" +
                   (hex ? " " + png.toHex() : "\\bin" + QByteArray::number(png.size()) + " " + png) + "}";
        };
        const QByteArray rtf = "{\\rtf1 before" + pict(small) + "between" + pict(large) + "after}";
        const std::uint64_t steps = rtf::ReadSteps();
        rtf::TReadReport report;
        QTextDocument doc;
        ASSERT_TRUE(rtf::ReadRtf(rtf, doc, paint, &report));
        EXPECT_LT(rtf::ReadSteps() - steps, std::uint64_t(2 * paint.ReadBytes)) << "of " << rtf.size() << " bytes";
        EXPECT_TRUE(report.TextCut);
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("before\ufffcbetween"));
        EXPECT_EQ(report.PicturesDecoded, 1);
    }
}

// A reader that must stay cheap (a cell's paint) sets limits: a document
// that would pass them shows as its plain text, cut; pictures may be kept
// at the size they are shown at.
// A whole read (a find, a sort, a save's plain text, an edit) costs steps in
// proportion to the document's bytes whatever its shape: paragraph marks by
// the million, groups nested as deep as the bytes go, each setting a format,
// one paragraph of words, small formatted groups side by side, table rows.
// The reader counts its own steps (bytes, group states kept and given back,
// characters put into the document, cells given their looks): sixteen times
// the bytes give about sixteen times the steps.
TEST(RtfCodec, AWholeReadsStepsGrowWithItsBytesWhateverItsShape)
{
    struct TShape
    {
        const char *Name;
        std::function<QByteArray(int)> Bytes;
        int Size;
    };
    const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    const TShape shapes[] = {
        {"paragraph marks",
         [&](int n) { return head + QByteArray("Meter 17 reads 4711 kWh.\\par ").repeated(n) + '}'; }, 1000},
        {"nested formatted groups",
         [&](int n) {
             QByteArray b = head;
             for (int i = 0; i < n; ++i)
                 b += i % 2 ? "{\\b0\\i " : "{\\b\\i0 ";
             return b + "words at the bottom" + QByteArray(n, '}') + '}';
         },
         2000},
        {"one long paragraph",
         [&](int n) { return head + QByteArray("Meter 17 reads 4711 kWh at the plant room. ").repeated(n) + '}'; },
         1000},
        {"formatted groups side by side",
         [&](int n) { return head + QByteArray("{\\b Meter}{\\i  17}{\\ul  reads} ").repeated(n) + '}'; }, 500},
        {"table rows",
         [&](int n) {
             return head
                    + QByteArray("\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row ")
                          .repeated(n)
                    + '}';
         },
         40},
    };
    for (const TShape &shape : shapes) {
        SCOPED_TRACE(shape.Name);
        const lw_test::TWorkGrowth growth = lw_test::MeasureWorkGrowth(
            rtf::ReadSteps,
            [&](int n) {
                QTextDocument doc;
                EXPECT_TRUE(rtf::ReadRtf(shape.Bytes(n), doc)) << "read whole";
            },
            shape.Size);
        EXPECT_LT(growth.Ratio(), lw_test::LinearWorkLimit) << growth.Small << " -> " << growth.Large;
        EXPECT_GE(growth.Ratio(), 8.0) << "the steps are counted";
    }
}

TEST(RtfCodec, ReadLimitsRefuseWhatWouldCostMoreAndShowItPlain)
{
    rtf::TReadLimits limits;
    limits.Pieces = 10;
    // Pieces: runs of one format, paragraphs, table cells and pictures.
    const struct
    {
        const char *Name;
        QByteArray AtLimit, Past;
    } cases[] = {
        {"runs", "{\\rtf1 a\\b b\\b0 c\\b d\\b0 e\\b f\\b0 g\\b h\\b0 i\\b j}",
         "{\\rtf1 a\\b b\\b0 c\\b d\\b0 e\\b f\\b0 g\\b h\\b0 i\\b j\\b0 k}"},
        {"paragraphs", "{\\rtf1 a\\par b\\par c\\par d\\par e\\par}", "{\\rtf1 a\\par b\\par c\\par d\\par e\\par f}"},
        {"cells", "{\\rtf1\\trowd\\intbl " + QByteArray(10 * 5, 'x').replace("xxxxx", "\\cell") + "\\row}",
         "{\\rtf1\\trowd\\intbl " + QByteArray(11 * 5, 'x').replace("xxxxx", "\\cell") + "\\row}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument doc;
        EXPECT_TRUE(rtf::ReadRtf(c.AtLimit, doc, limits));
        EXPECT_TRUE(rtf::ReadRtf(c.Past, doc)) << "without the limits it is read";
        EXPECT_FALSE(rtf::ReadRtf(c.Past, doc, limits));
        EXPECT_EQ(doc.toPlainText(), QString::fromLatin1(c.Past));
    }
    // A document of many runs stops being read where it passes the limit,
    // not at its end: the plain text shown is cut.
    QByteArray runs = "{\\rtf1 ";
    while (runs.size() < 200000)
        runs += "\\b x\\b0 y";
    runs += "}";
    QTextDocument doc;
    EXPECT_FALSE(rtf::ReadRtf(runs, doc, limits));
    EXPECT_EQ(doc.characterCount(), rtf::MaxPlainChars + 1);
    // Bytes.
    limits = rtf::TReadLimits();
    limits.Bytes = 12;
    EXPECT_TRUE(rtf::ReadRtf("{\\rtf1 abcd}", doc, limits));
    EXPECT_FALSE(rtf::ReadRtf("{\\rtf1 abcde}", doc, limits));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("{\\rtf1 abcde}"));

    // Pictures: the pixels decoded count against the limit, and kept at
    // their shown size they take no more memory than they show.
    const QByteArray big = Encoded(Plain_Image(400, 200, Qt::red), "PNG").toHex();
    const QByteArray shownSmall = "{\\rtf1 {\\pict\\pngblip\\picwgoal600\\pichgoal300 " + big + "}}";
    limits = rtf::TReadLimits();
    limits.ShownSizePictures = true;
    ASSERT_TRUE(rtf::ReadRtf(shownSmall, doc, limits));
    std::vector<TShown> shown = Pictures(doc);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Image.size(), QSize(40, 20));
    EXPECT_EQ(shown[0].Width, 40);
    EXPECT_EQ(shown[0].Image.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(shown[0].Data, QByteArray::fromHex(big)) << "the bytes stay as read";
    ASSERT_TRUE(rtf::ReadRtf(shownSmall, doc));
    EXPECT_EQ(Pictures(doc)[0].Image.size(), QSize(400, 200)) << "by default at its own size";
    // Shown larger than it is, a picture keeps its own size.
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 {\\pict\\pngblip\\picwgoal9000\\pichgoal4500 " + big + "}}", doc, limits));
    EXPECT_EQ(Pictures(doc)[0].Image.size(), QSize(400, 200));
    limits.PicturePixels = 400 * 200 - 1;
    ASSERT_TRUE(rtf::ReadRtf(shownSmall, doc, limits));
    EXPECT_TRUE(Pictures(doc).empty()) << "decoding it would pass the pixels";
}

} // namespace

namespace {

// A document only drawn (a cell's paint) is cut at its limits instead: it
// keeps what it read up to them, its start, which is what its room shows;
// the read reports what the document got.
TEST(RtfCodec, ReadLimitsCutADrawnDocumentToItsStart)
{
    rtf::TReadLimits limits;
    limits.CutAtLimits = true;
    limits.Characters = 100;
    const QByteArray hundred = "{\\rtf1 " + QByteArray(50, 'a') + "{\\b " + QByteArray(50, 'b') + "}}";
    const QByteArray hundredOne = "{\\rtf1 " + QByteArray(50, 'a') + "{\\b " + QByteArray(51, 'b') + "}}";
    QTextDocument doc;
    rtf::TReadReport report;
    ASSERT_TRUE(rtf::ReadRtf(hundred, doc, limits, &report));
    EXPECT_EQ(doc.toPlainText(), QString(50, u'a') + QString(50, u'b'));
    EXPECT_FALSE(report.TextCut);
    EXPECT_EQ(report.Characters, 100);
    report = rtf::TReadReport();
    ASSERT_TRUE(rtf::ReadRtf(hundredOne, doc, limits, &report));
    EXPECT_EQ(doc.toPlainText(), QString(50, u'a') + QString(50, u'b')) << "the 101st character is cut";
    EXPECT_EQ(Runs(doc).join(u' '), QStringLiteral("%1: %2:b |").arg(QString(50, u'a'), QString(50, u'b')));
    EXPECT_TRUE(report.TextCut);
    EXPECT_EQ(report.Characters, 100);
    // Without CutAtLimits the same read is refused and shows the bytes.
    limits.CutAtLimits = false;
    EXPECT_FALSE(rtf::ReadRtf(hundredOne, doc, limits));
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("{\\rtf1 aaa")));

    // A long text costs no more than its limit: ten million characters read
    // as far as the hundredth.
    limits.CutAtLimits = true;
    report = rtf::TReadReport();
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 " + QByteArray(10'000'000, 'w') + "}", doc, limits, &report));
    EXPECT_EQ(doc.characterCount(), 101);
    EXPECT_TRUE(report.TextCut);

    // Cut at its pieces inside a table: the table is closed, the text so
    // far kept in its cells.
    limits = rtf::TReadLimits();
    limits.CutAtLimits = true;
    limits.Pieces = 6;
    report = rtf::TReadReport();
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1 before\\par\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row "
                             "\\intbl c\\cell d\\cell\\row after\\par more}",
                             doc, limits, &report));
    EXPECT_TRUE(report.TextCut);
    EXPECT_LE(report.Pieces, 6 + 4) << "stopped at the row that passed the limit";
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("before\n")));
    EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("more")));
    EXPECT_TRUE(rtf::WriteRtf(doc).startsWith("{\\rtf1")) << "the cut document is whole";

    // Cut inside a row whose cells merge across: the row takes the merges
    // its definition gives, as the whole read does, so the cut text is the
    // whole read's start (unmerged, the merged cell's text came apart from
    // the first's).
    limits = rtf::TReadLimits();
    limits.CutAtLimits = true;
    limits.Characters = 8;
    const QByteArray merged = "{\\rtf1 head\\par\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clcbpat0\\cellx3000"
                              "\\intbl ab\\cell cdefgh\\cell ij\\cell\\row tail}";
    QTextDocument whole;
    ASSERT_TRUE(rtf::ReadRtf(merged, whole));
    report = rtf::TReadReport();
    ASSERT_TRUE(rtf::ReadRtf(merged, doc, limits, &report));
    EXPECT_TRUE(report.TextCut);
    const QTextTable *cut = FirstTable(doc);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->cellAt(0, 0).columnSpan(), 2) << "merged as in the whole read";
    EXPECT_EQ(FirstTable(whole)->cellAt(0, 0).columnSpan(), 2);
    const auto letters = [](const QTextDocument &d) {
        QString text = d.toPlainText();
        text.removeIf([](QChar c) { return c.isSpace(); });
        return text;
    };
    EXPECT_EQ(letters(doc), QStringLiteral("headabcd"));
    EXPECT_TRUE(letters(whole).startsWith(letters(doc))) << qPrintable(letters(whole));

    // A row the document ends in before its row mark: the whole read merges
    // its cells as its definition says, as the read cut inside it does (the
    // whole read left them apart, so the cut text, merged, was not its start).
    const QByteArray open = "{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\intbl ab\\cell cdefgh}";
    ASSERT_TRUE(rtf::ReadRtf(open, whole));
    ASSERT_NE(FirstTable(whole), nullptr);
    EXPECT_EQ(FirstTable(whole)->cellAt(0, 0).columnSpan(), 2);
    limits.Characters = 4;
    ASSERT_TRUE(rtf::ReadRtf(open, doc, limits));
    ASSERT_NE(FirstTable(doc), nullptr);
    EXPECT_EQ(FirstTable(doc)->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(doc.toPlainText().trimmed(), QStringLiteral("ab cd")) << "the merge joins the cells' text";
    EXPECT_EQ(whole.toPlainText().trimmed(), QStringLiteral("ab cdefgh"));

    // Groups nested millions deep before any text, each setting a format:
    // a cut read stops after ReadBytes of them, keeping what came before;
    // a picture's data is not counted (a picture is what shows).
    limits = rtf::TReadLimits();
    limits.CutAtLimits = true;
    limits.ReadBytes = 1 << 16;
    QByteArray deep = "{\\rtf1 first";
    for (int i = 0; i < 100'000; ++i)
        deep += "{\\b ";
    deep += "bottom" + QByteArray(100'000, '}') + '}';
    report = rtf::TReadReport();
    ASSERT_TRUE(rtf::ReadRtf(deep, doc, limits, &report));
    EXPECT_TRUE(report.TextCut);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("first"));
    const QByteArray wmf = QByteArray::fromHex("0100090000035a00000000001000000000000500000009020000000004000000");
    const QByteArray big = "{\\rtf1 a{\\pict\\wmetafile8\\picw100\\pich100 " + wmf.repeated(4096).toHex() + "}b}";
    ASSERT_GT(big.size(), limits.ReadBytes * 2);
    report = rtf::TReadReport();
    ASSERT_TRUE(rtf::ReadRtf(big, doc, limits, &report));
    EXPECT_FALSE(report.TextCut);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\ufffcb"));
}

} // namespace

namespace {

// A cell text read in place is made bytes only as far as the read goes, in
// steps: it reads as its bytes made whole do wherever those steps fall (a
// control word, a \'hh byte, a wide character's \uN escape, \bin data or a
// paragraph mark across them), read whole or cut at a paint's limits.
TEST(RtfCodec, ACellReadInPlaceReadsAsItsBytesMadeWhole)
{
    const auto compare = [](const QString &cell, const rtf::TReadLimits &limits) {
        QTextDocument inPlace, whole;
        rtf::TReadReport a, b;
        const bool readInPlace = rtf::ReadCellRtf(cell, inPlace, limits, &a);
        EXPECT_EQ(readInPlace, rtf::ReadRtf(rtf::CellBytes(cell), whole, limits, &b));
        EXPECT_EQ(Runs(inPlace), Runs(whole));
        EXPECT_EQ(a.TextCut, b.TextCut);
        EXPECT_EQ(a.Characters, b.Characters);
        EXPECT_EQ(a.Pieces, b.Pieces);
    };
    rtf::TReadLimits cut;
    cut.CutAtLimits = true;
    cut.Characters = 70'000;
    const QString tokens[] = {QStringLiteral("\\b bold\\b0 "), QStringLiteral("\\'e9\\'e8"),
                              QStringLiteral("\u20ac\u2603"), QStringLiteral("{\\pict\\pngblip\\bin6 ABCDEF}"),
                              QStringLiteral("\\par "), QStringLiteral("\\u8364?")};
    for (const qsizetype step : {qsizetype(1) << 16, qsizetype(1) << 17})
        for (const QString &token : tokens)
            for (qsizetype at = step - 10; at <= step + 2; ++at) {
                SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2").arg(token).arg(at)));
                // Raw bytes in a group skipped take the read there at once.
                const QString skipped = QStringLiteral("{\\rtf1 {\\*\\filler\\bin%1 ").arg(at - 32, 8, 10, QChar(u'0'));
                ASSERT_EQ(skipped.size(), 30);
                const QString cell = skipped + QString(at - 32, u'x') + QStringLiteral("}x") + token + QStringLiteral("tail}");
                compare(cell, rtf::TReadLimits());
                compare(cell, cut);
            }
    // Not RTF, and a group left open: the start as plain text.
    compare(QStringLiteral("plain \u20ac text"), rtf::TReadLimits());
    compare(QStringLiteral("{\\rtf1 ") + QString(100'000, u'o'), rtf::TReadLimits());

    // Over the bytes: a cell of more characters is not read; nor one whose
    // wide characters' escapes take the read past it (the plain text is
    // the start of its bytes, as before).
    rtf::TReadLimits small;
    small.Bytes = 64;
    QTextDocument doc;
    EXPECT_TRUE(rtf::ReadCellRtf(QStringLiteral("{\\rtf1 ") + QString(56, u'a') + u'}', doc, small));
    EXPECT_FALSE(rtf::ReadCellRtf(QStringLiteral("{\\rtf1 ") + QString(57, u'a') + u'}', doc, small));
    const QString wide = QStringLiteral("{\\rtf1 ") + QString(10, QChar(0x20ac)) + u'}';
    EXPECT_FALSE(rtf::ReadCellRtf(wide, doc, small));
    EXPECT_EQ(doc.toPlainText(), QString::fromLatin1(rtf::CellBytes(wide).left(rtf::MaxPlainChars)));
    // What follows the closing brace is no part of the document: a cell
    // read in place does not make it bytes.
    EXPECT_TRUE(rtf::ReadCellRtf(QStringLiteral("{\\rtf1 ab}") + QString(10, QChar(0x20ac)), doc, small));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab"));
}

// Read as a cell's paint reads it (cut at its room's characters, its
// pieces, and its bytes of groups, control words, hidden text and
// pictures that show nothing), a cell of megabytes of any shape makes
// bytes of, and reads, only its start: a cell four times as long costs the
// same steps.
TEST(RtfCodec, APaintReadOfAHugeCellMakesBytesOnlyOfWhatItReads)
{
    rtf::TReadLimits paint;
    paint.CutAtLimits = true;
    paint.Pieces = 1024;
    paint.Characters = 72'000;
    paint.ReadBytes = qsizetype(1) << 18; // a paint's is a megabyte
    paint.ShownSizePictures = true;
    paint.ShownArea = QSize(300, 120);
    paint.PicturePixels = qint64(1) << 22;
    const QString head = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    // Nine million pixels: more than the paint decodes.
    QImage huge(3000, 3000, QImage::Format_Mono);
    huge.fill(0);
    const QByteArray png = Encoded(huge, "PNG");
    const QString wmf = QString::fromLatin1(
        QByteArray::fromHex("0100090000035a00000000001000000000000500000009020000000004000000").toHex());
    const struct
    {
        const char *Name;
        QString Piece; // repeated to the size
        QString Before, After;
    } shapes[] = {
        {"groups nested to the bottom", QStringLiteral("{\\b\\i0 "), QString(), QStringLiteral("words")},
        {"groups side by side", QStringLiteral("{\\b Meter}{\\i  17}{\\ul  reads} "), QString(), QString()},
        {"paragraph marks", QStringLiteral("Meter 17 reads 4711 kWh.\\par "), QString(), QString()},
        {"one paragraph", QStringLiteral("Meter 17 reads 4711 kWh at the plant room. "), QString(), QString()},
        {"hidden text", QStringLiteral("{\\v hidden words of a field} "), QString(), QString()},
        {"table rows", QStringLiteral("\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row "), QString(), QString()},
        {"pictures of no kind", QStringLiteral("{\\pict\\pngblip ") + QString(4096, u'0') + u'}', QString(), QString()},
        {"raw bytes skipped", QStringLiteral("raw bytes "), QStringLiteral("{\\*\\blob\\bin999999999 "), QString()},
        {"a picture too large to decode", QString(16, u'0'),
         QStringLiteral("{\\pict\\pngblip ") + QString::fromLatin1(png.toHex()), QStringLiteral("}")},
        {"a picture too large to decode, raw", QString(16, u'x'),
         QStringLiteral("{\\pict\\pngblip\\bin3145728 ") + QString::fromLatin1(png), QStringLiteral("}")},
        {"metafiles, shown as nothing", QStringLiteral("{\\pict\\wmetafile8\\picw10\\pich10 ") + wmf.repeated(64) + u'}', QString(), QString()},
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.Name);
        qsizetype made[2] = {};
        std::uint64_t steps[2] = {};
        for (int k = 0; k < 2; ++k) {
            const qsizetype size = qsizetype(1) << (20 + 2 * k); // 1 and 4 M characters
            const QString cell = head + shape.Before + shape.Piece.repeated(size / shape.Piece.size()) + shape.After + u'}';
            QTextDocument doc;
            rtf::TReadReport report;
            const std::uint64_t before = rtf::ReadSteps();
            EXPECT_TRUE(rtf::ReadCellRtf(cell, doc, paint, &report));
            steps[k] = rtf::ReadSteps() - before;
            made[k] = report.CellCharactersMade;
            EXPECT_TRUE(report.TextCut);
        }
        EXPECT_EQ(made[0], made[1]);
        EXPECT_EQ(steps[0], steps[1]);
        // About twice what it may read.
        EXPECT_LE(made[1], 3 * paint.ReadBytes);
    }
}

} // namespace

// A rich cell's picture whose bytes would keep the library under the decoder
// busy: a JPEG of 1,025 empty APP1 segments (a hostile one holds 100,000,
// 400 KB, which took 44 s) is left out without a reader; at 1,024 it shows.
// A PNG whose stream runs 64 MiB of zeros past its rows (a hostile one, 7
// GiB) shows its picture, its stream inflated no further than its rows and
// 64 KiB (and its rows once more), and is written back with the bytes it was
// read with. As hex and as binary data.
TEST(RtfCodec, APictureWhoseBytesWouldKeepTheDecoderBusyIsLeftOutOrCut)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    const QByteArray jpeg = Encoded(image, "JPEG");
    const QByteArray png = Encoded(image, "PNG");
    const QByteArray runOn = Png_Running_On(png, qint64(64) << 20);
    const qint64 rows = 16 * (1 + 16 * 3);
    const auto read = [](const QByteArray &kind, const QByteArray &data, bool binary) {
        QTextDocument doc;
        const QByteArray body = binary ? "\\bin" + QByteArray::number(data.size()) + " " + data : " " + data.toHex();
        EXPECT_TRUE(rtf::ReadRtf("{\\rtf1 a{\\pict\\" + kind + "blip" + body + "}b}", doc));
        return Pictures(doc);
    };
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "hex");
        const int own = Jpeg_Metadata_Segments(jpeg);
        const std::vector<TShown> at = read("jpeg", Jpeg_With_Segments(jpeg, TJpegPlace::BeforeScan, 1024 - own), binary);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at[0].Image.size(), QSize(16, 16));
        const std::uint64_t readers = PictureReadersOpened();
        EXPECT_TRUE(read("jpeg", Jpeg_With_Segments(jpeg, TJpegPlace::BeforeScan, 1025 - own), binary).empty());
        EXPECT_EQ(PictureReadersOpened(), readers);

        const std::uint64_t inflated = PngImageDataInflated();
        const std::vector<TShown> shown = read("png", runOn, binary);
        EXPECT_LE(PngImageDataInflated() - inflated, std::uint64_t(2 * (2 * rows + PngImageDataSlack + 1)))
            << "at most twice: its size and its pixels";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Image.convertToFormat(QImage::Format_RGB32), image);
        EXPECT_EQ(shown[0].Data, runOn);
    }
}
