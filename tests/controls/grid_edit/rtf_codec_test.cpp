// The RTF reader and writer of rich cells: what the reader shows of a
// document, what it refuses (and shows as plain text instead), and the
// writer's output read back.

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

TEST(RtfCodec, CellTextsAboveLatin1BecomeEscapes)
{
    EXPECT_EQ(rtf::CellBytes(QStringLiteral("a\u00e9b")), QByteArray("a\xe9" "b"));
    EXPECT_EQ(rtf::CellBytes(QStringLiteral("a\u20acb")), QByteArray("a\\u8364?b"));
    EXPECT_EQ(rtf::CellBytes(QStringLiteral("\uffe0")), QByteArray("\\u-32?"));
}

} // namespace
