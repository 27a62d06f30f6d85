// The code pages of RTF text bytes (\'hh and 8-bit text): documents other
// programs wrote read with the characters their makers show, each run of
// bytes in the code page of its font (\fcharset, \cpg) or of the document
// (\ansicpg), pairs of bytes in the East Asian code pages, and the glyphs of
// symbol fonts. Checked against the texts the fixtures' source gives and
// against unrtf, an independent reader.
//
// Fixtures (fixtures/rtf, with their licence): testGreekEncoding.rtf and
// testMultiByteHex.rtf, from the test data of another RTF library.

#include "controls/grid/files/formats/rtf/rtf_code_pages.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "controls/grid_edit/unrtf.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

QString RtfFixture(const char *name)
{
    // The build names this source relative to the build folder (the parent
    // of the test program's folder), whatever folder the test runs in.
    QFileInfo source(QStringLiteral(__FILE__));
    if (source.isRelative())
        source = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + QStringLiteral(__FILE__));
    return source.absolutePath() + QStringLiteral("/fixtures/rtf/") + QLatin1String(name);
}

QByteArray ReadFixture(const char *name)
{
    QFile f(RtfFixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The document's text without the closing paragraph mark a \par leaves.
QString TextOf(const QByteArray &rtf)
{
    QTextDocument doc;
    EXPECT_TRUE(rtf::ReadRtf(rtf, doc)) << rtf.constData();
    QString text = doc.toPlainText();
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// What unrtf reads from the document, as text; a null text when unrtf is
// not installed.
QString UnrtfText(const QByteArray &rtf)
{
    QTemporaryDir dir;
    QString shown;
    if (!unrtftest::UnrtfHtml(rtf, dir, shown))
        return QString();
    QTextDocument html;
    html.setHtml(shown);
    return html.toPlainText().trimmed();
}

TEST(RtfCodePages, DocumentsOtherProgramsWroteShowTheirMakersCharacters)
{
    EXPECT_EQ(TextOf(ReadFixture("testGreekEncoding.rtf")), QStringLiteral("Unicode €Ω"));
    const QByteArray japanese = ReadFixture("testMultiByteHex.rtf");
    EXPECT_EQ(TextOf(japanese), QStringLiteral("お元気ですか？"));
    // The font's name is written in its own code page too.
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf(japanese, doc));
    const QTextFragment first = doc.begin().begin().fragment();
    EXPECT_EQ(first.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("ＭＳ Ｐゴシック")});
    // What the document writes back is 7-bit and reads back the same, the
    // font's name too.
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(rtf::WriteRtf(doc), back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(back.begin().begin().fragment().charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("ＭＳ Ｐゴシック")});
}

TEST(RtfCodePages, EachRunOfBytesIsReadInTheCodePageInForce)
{
    const struct {
        const char *Name;
        const char *Rtf;
        const char *Text;
    } cases[] = {
        // The document's code page.
        {"Cyrillic document", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"Greek document", "{\\rtf1\\ansi\\ansicpg1253 \\'d9\\'ec\\'dd\\'e3\\'e1}", "Ωμέγα"},
        {"Turkish document", "{\\rtf1\\ansi\\ansicpg1254 \\'f0\\'fd\\'fe}", "ğış"},
        {"Hebrew document", "{\\rtf1\\ansi\\ansicpg1255 \\'f9\\'ec\\'e5\\'ed}", "שלום"},
        {"Thai document", "{\\rtf1\\ansi\\ansicpg874 \\'e4\\'b7\\'c2}", "ไทย"},
        {"UTF-8 document", "{\\rtf1\\ansi\\ansicpg65001 \\'c3\\'a9\\'e2\\'82\\'ac}", "é€"},
        {"Mac document", "{\\rtf1\\mac \\'8e}", "é"},
        {"8-bit text", "{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0\xe8\xe2\xe5\xf2}", "Привет"},
        // The font's character set holds over the document's code page, and
        // each run is read in its own font's.
        {"fonts of two sets",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset161 Arial Greek;}}"
         "\\f0 caf\\'e9 \\f1\\'d9\\f0\\'80}",
         "café Ω€"},
        {"Central European font",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Times CE;}}\\f0 P\\'f8\\'edli\\'9a "
         "\\'9elu\\'9dou\\'e8k\\'fd k\\'f9\\'f2}",
         "Příliš žluťoučký kůň"},
        {"a font's code page over its set", "{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1251 Arial;}}\\f0\\'cf}", "П"},
        {"the default font after \\plain",
         "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f0\\'e9\\plain\\'e9}", "éй"},
        {"a font of the default set", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 A;}}\\f0\\'e9}", "й"},
        // Pairs of bytes.
        {"Simplified Chinese", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'ce\\'c4}",
         "中文"},
        {"Traditional Chinese", "{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset136 MingLiU;}}\\f0 \\'a4\\'a4\\'a4\\'e5}",
         "中文"},
        {"Korean", "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0 \\'c7\\'d1\\'b1\\'b9\\'be\\'ee}",
         "한국어"},
        {"a trail byte written as it is", "{\\rtf1\\ansi\\ansicpg932 \\'83A\\'83C}", "アイ"},
        {"a pair across a line end", "{\\rtf1\\ansi\\ansicpg932 \\'82\r\n\\'a8}", "お"},
        {"a lead byte without its trail", "{\\rtf1\\ansi\\ansicpg932 x\\'82}", "x\ufffd"},
        // The pair is the fallback of \u for readers without it: skipped whole.
        {"fallback pairs skipped", "{\\rtf1\\ansi\\ansicpg932\\uc2\\u12362\\'82\\'a8\\u20803\\'8c\\'b3}", "お元"},
        // Symbol fonts show their glyphs.
        {"Symbol bullet",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}{\\f1\\'b7}\\tab item}", "•\titem"},
        {"Symbol letters and signs",
         "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 abp\\'b3\\'a5\\'a0\\'ff}", "αβπ≥∞€\uf0ff"},
        {"Symbol glyph written as \\u", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1\\u-3913\\'b7}", "•"},
        {"Wingdings bullet", "{\\rtf1{\\fonttbl{\\f2\\fcharset2 Wingdings;}}\\f2\\'a7\\'d8}", "▪➢"},
        // Other fonts of the symbol set draw glyphs of their own: their bytes
        // are kept at U+F000 + byte, never read through Symbol's table
        // (where they would be Greek letters).
        {"Zapf Dingbats", "{\\rtf1{\\fonttbl{\\f3\\fcharset2 Zapf Dingbats;}}\\f3 n\\'6c\\'a7 \\'34}",
         "\uf06e\uf06c\uf0a7\uf020\uf034"},
        {"Webdings glyph written as \\u", "{\\rtf1{\\fonttbl{\\f4\\fcharset2 Webdings;}}\\f4\\u-3976?}", "\uf078"},
        {"Wingdings 2 is not Wingdings", "{\\rtf1{\\fonttbl{\\f5\\fcharset2 Wingdings 2;}}\\f5\\'6c}", "\uf06c"},
        {"a symbol font's name without its ';'", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol}{\\f2\\fcharset2 Zapf Dingbats}}"
         "\\f1 a\\f2 a}", "α\uf061"},
        // A table without groups or ';': each \f ends the font before it.
        {"fonts without ';' or groups", "{\\rtf1{\\fonttbl\\f0\\fswiss Arial\\f1\\fcharset2 Symbol}\\f1 a}", "α"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TextOf(QByteArray(c.Rtf)), QString::fromUtf8(c.Text));
    }
    // A character written as \u is what it says, also in a symbol font; the
    // names of symbol fonts are text.
    QTextDocument doc;
    ASSERT_TRUE(rtf::ReadRtf("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1\\u945?}", doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("α"));
    EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("Symbol")});
}

// Cyrillic and Central European documents, in the code page of the document
// and of a font, read as unrtf reads them.
TEST(RtfCodePages, CyrillicAndCentralEuropeanReadAsUnrtfReadsThem)
{
    const struct {
        const char *Rtf;
        const char *Text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, "
         "\\'ec\\'e8\\'f0! \\'d1\\'fa\\'e5\\'f8\\'fc \\'e6\\'e5 \\'e5\\'f9\\'b8\\par}",
         "Привет, мир! Съешь же ещё"},
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fswiss\\fcharset204 Arial "
         "CYR;}}\\f0 caf\\'e9 \\f1 \\'fd\\'f2\\'e8\\'f5 \\'ec\\'ff\\'e3\\'ea\\'e8\\'f5\\par}",
         "café этих мягких"},
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Times New Roman CE;}}\\f0 "
         "P\\'f8\\'edli\\'9a \\'9elu\\'9dou\\'e8k\\'fd k\\'f9\\'f2 \\'fap\\'ecl \\'ef\\'e1belsk\\'e9 \\'f3dy\\par}",
         "Příliš žluťoučký kůň úpěl ďábelské ódy"},
        {"{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}}\\f0 "
         "Za\\'bf\\'f3\\'b3\\'e6 g\\'ea\\'9cl\\'b9 ja\\'9f\\'f1\\par}",
         "Zażółć gęślą jaźń"},
    };
    bool compared = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf);
        const QString ours = TextOf(QByteArray(c.Rtf));
        EXPECT_EQ(ours, QString::fromUtf8(c.Text));
        const QString theirs = UnrtfText(QByteArray(c.Rtf));
        if (!theirs.isNull()) {
            EXPECT_EQ(ours, theirs);
            compared = true;
        }
    }
    if (!compared)
        GTEST_SKIP() << "unrtf is not installed: compared with the expected texts only";
}

TEST(RtfCodePages, CharacterSetsAndLeadBytes)
{
    const std::pair<int, int> sets[] = {{0, 1252}, {1, 0}, {2, rtf::SymbolCodePage}, {77, 10000}, {128, 932},
                                        {129, 949}, {134, 936}, {136, 950}, {161, 1253}, {162, 1254},
                                        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                        {222, 874}, {238, 1250}, {255, 437}, {99, 0}};
    for (const auto &[set, page] : sets)
        EXPECT_EQ(rtf::CodePageOfCharset(set), page) << set;
    EXPECT_TRUE(rtf::IsLeadByte(932, 0x82));
    EXPECT_FALSE(rtf::IsLeadByte(932, 0xA8)) << "half-width katakana stand alone";
    EXPECT_TRUE(rtf::IsLeadByte(936, 0xA8));
    EXPECT_FALSE(rtf::IsLeadByte(1251, 0xCF));
    // The converters this reader relies on are there.
    EXPECT_EQ(rtf::DecodeCodePage(QByteArray("\x82\xa8\x8c\xb3"), 932), QStringLiteral("お元"));
    EXPECT_EQ(rtf::DecodeCodePage(QByteArray("\xa4\xa4"), 950), QStringLiteral("中"));
    EXPECT_EQ(rtf::DecodeCodePage(QByteArray("\xcf"), 1251), QStringLiteral("П"));
    // Unknown code pages read as Windows-1252.
    EXPECT_EQ(rtf::DecodeCodePage(QByteArray("\xe9"), 123456), QStringLiteral("é"));
}

// A byte a code page maps to no character, and a lead byte whose next byte
// cannot be its trail, read as U+FFFD in every code page: code page 932's
// converter gives an invisible control code (U+001A) for them, and swaps
// three control codes as the DOS pages' converters do.
TEST(RtfCodePages, BytesWithoutACharacterReadAsReplacementCharacters)
{
    const struct {
        const char *Bytes;
        int CodePage;
        const char16_t *Text;
    } cases[] = {
        {"\x80\xa0\xfd\xfe\xff", 932, u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
        {"\x82\x20", 932, u"\ufffd "},
        {"\x81\x7f\x82\xa8", 932, u"\ufffd\x7f\u304a"},
        {"a\x85\x40z", 932, u"a\ufffdz"}, // a pair of no character
        {"\xb1\xdf\x82", 932, u"\uff71\uff9f\ufffd"},
        {"\x1a\x1c\x7f\x5c", 932, u"\x1a\x1c\x7f\\"},
        // Trail bytes at each edge of their two ranges make pairs.
        {"\x83\x40\x81\x7e\x81\x80\x81\xfc", 932, u"\u30a1\u00d7\u00f7\u25ef"},
        {"\x82\xa8\x80", 10001, u"\u304a\ufffd"},
        {"\x81\x20", 936, u"\ufffd "},
        {"\x1a\x1c\x7f\xe9", 850, u"\x1a\x1c\x7f\u00da"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rtf::DecodeCodePage(QByteArray(c.Bytes), c.CodePage), QString::fromUtf16(c.Text))
            << c.CodePage << " " << QByteArray(c.Bytes).toHex().constData();
    // In a document: the Japanese fixture still reads whole, and the bytes
    // without a character show as such.
    EXPECT_EQ(TextOf(ReadFixture("testMultiByteHex.rtf")), QStringLiteral("お元気ですか？"));
    EXPECT_EQ(TextOf("{\\rtf1\\ansi\\ansicpg932 \\'80\\'82 x\\'83A}"), QStringLiteral("\ufffd\ufffd x\u30a2"));
}

} // namespace
