// The RTF reader and writer of rich cells: what the reader shows of a
// document (characters and paragraphs), what it refuses (and shows as plain
// text instead), and the writer's output read back.

#include "controls/grid/files/rtf_codec.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTextBlock>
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
        // Destinations that are not text.
        {"{\\rtf1 {\\*\\generator Gen;}{\\info{\\title T}}shown}", true, "shown"},
        {"{\\rtf1 a\\line b}", true, "a\u2028b"},
        // Trailing line ends after the document are fine; more text is not.
        {"{\\rtf1 ok}\r\n", true, "ok"},
        {"{\\rtf1 ok} tail", false, "{\\rtf1 ok} tail"},
        {"{\\rtf1 {\\b open", false, "{\\rtf1 {\\b open"},
        {"{\\rtf1 x}}", false, "{\\rtf1 x}}"},
        {"plain", false, "plain"},
        {"", false, ""},
        // A table row reads as a paragraph with its cells apart by tabs
        // (empty cells inside the row too, none for trailing empty cells).
        {"{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell\\cell c\\cell\\row "
         "\\trowd\\intbl x\\cell\\cell\\row\\pard after}",
         true, "a\t\tc\nx\nafter"},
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

TEST(RtfCodec, RefusesDeepNestingAndHugeTextsAndShowsThemCut)
{
    QTextDocument doc;
    const QByteArray deep = "{\\rtf1 " + QByteArray(rtf::MaxDepth + 5, '{') + "x" + QByteArray(rtf::MaxDepth + 5, '}') + "}";
    EXPECT_FALSE(rtf::ReadRtf(deep, doc));
    const QByteArray shallow = "{\\rtf1 " + QByteArray(rtf::MaxDepth - 5, '{') + "x" + QByteArray(rtf::MaxDepth - 5, '}') + "}";
    EXPECT_TRUE(rtf::ReadRtf(shallow, doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
    const QByteArray huge = "{\\rtf1 " + QByteArray(rtf::MaxBytes, 'a') + "}";
    EXPECT_FALSE(rtf::ReadRtf(huge, doc));
    EXPECT_EQ(doc.toPlainText().size(), rtf::MaxPlainChars);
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

} // namespace
