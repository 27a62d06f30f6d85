// The canvas-free text routines of the mini-HTML language: entities, colours,
// CONTROL tags, stripping, visible positions and match highlighting.

#include "controls/html/html_text.h"

#include <gtest/gtest.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Each row runs in both directions under one flag, so a row belongs here only when decoding its
// encoded form gives back exactly the plain text.
TEST(HtmlEntities, EncodeAndDecodeTable)
{
    struct Case
    {
        QString plain;
        bool named;
        QString encoded;
    };
    // The ampersands that encoding writes must not be encoded again: "b<c" has to give "b&lt;c",
    // not "b&amp;lt;c". The empty row checks that nothing is added to an empty text.
    const Case cases[] = {
        {QStringLiteral("a&b<c>\"d\""), false, QStringLiteral("a&amp;b&lt;c&gt;&quot;d&quot;")},
        {QStringLiteral("\u00E9"), true, QStringLiteral("&eacute;")},
        {QStringLiteral("\u00E9"), false, QStringLiteral("\u00E9")},
        {QStringLiteral("\u00C9t\u00E9 \u20AC \u00AB\u00BB"), true, QStringLiteral("&Eacute;t&eacute; &euro; &laquo;&raquo;")},
        {QStringLiteral("\u00A9\u00AE\u00E7\u00C5"), true, QStringLiteral("&copy;&reg;&ccedil;&Aring;")},
        // A literal "*amp;" is text like any other and comes back unchanged.
        {QStringLiteral("x*amp;y"), false, QStringLiteral("x*amp;y")},
        {QString(), true, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HTMLEncodeEntities(c.plain, c.named), c.encoded) << c.plain.toStdString();
        EXPECT_EQ(HTMLDecodeEntities(c.encoded, c.named), c.plain) << c.encoded.toStdString();
    }
}

// These rows are checked in the decoding direction only, since several would not come back from
// encoding: the plain "&LT;&lt" would have its ampersands escaped.
TEST(HtmlEntities, DecodingTakesEachEntityOnceAndKeepsItsCase)
{
    struct Case
    {
        QString encoded;
        bool named;
        QString plain;
    };
    // Names match by exact case and need their semicolon, so "&LT;" and "&lt" both stay as text.
    // Case also carries meaning: "&Eacute;" and "&eacute;" are different letters. With the flag
    // off, "&eacute;" is left alone.
    const Case cases[] = {
        {QStringLiteral("&Eacute;&eacute;"), true, QStringLiteral("\u00C9\u00E9")},
        {QStringLiteral("&Eacute;"), true, QStringLiteral("\u00C9")},
        {QStringLiteral("&eacute;"), false, QStringLiteral("&eacute;")},
        // An escaped entity stays an entity: no second decoding.
        {QStringLiteral("&amp;quot;"), false, QStringLiteral("&quot;")},
        {QStringLiteral("&amp;lt;b&amp;gt;"), false, QStringLiteral("&lt;b&gt;")},
        {QStringLiteral("&LT;&lt"), false, QStringLiteral("&LT;&lt")},
        {QStringLiteral("&"), true, QStringLiteral("&")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HTMLDecodeEntities(c.encoded, c.named), c.plain) << c.encoded.toStdString();
}

TEST(HtmlEntities, TableHasTheFiftyOneNamesInOrder)
{
    // An assertion that ends the test, because the fixed indexes below reach 50 and count from 0;
    // with fewer entries they would point past the table.
    ASSERT_EQ(HTMLEntityCount(), 51);
    EXPECT_EQ(HTMLEntityName(0), QStringLiteral("&eacute;"));
    EXPECT_EQ(HTMLEntityName(20), QStringLiteral("&Eacute;"));
    EXPECT_EQ(HTMLEntityName(48), QStringLiteral("&euro;"));
    EXPECT_EQ(HTMLEntityChar(48), QChar(0x20AC));
    EXPECT_EQ(HTMLEntityName(50), QStringLiteral("&raquo;"));
    // Ties the two columns of the table together: the character at i must encode to the name at i
    // and decode back. A character listed twice under different names would fail here, as encoding
    // can return only one of them.
    for (int i = 0; i < HTMLEntityCount(); ++i) {
        const QString one(HTMLEntityChar(i));
        EXPECT_EQ(HTMLDecodeEntities(HTMLEncodeEntities(one, true), true), one) << i;
        EXPECT_EQ(HTMLEncodeEntities(one, true), HTMLEntityName(i)) << i;
    }
}

TEST(HtmlLineBreaks, BlanksBreaksAndHashTags)
{
    // Each blank gets its own "&nbsp;", so a run of two keeps its width instead of collapsing to
    // one.
    EXPECT_EQ(HTMLSpacesToNbsp(QStringLiteral("a b  c")), QStringLiteral("a&nbsp;b&nbsp;&nbsp;c"));
    // The carriage return alone makes the break and the line feed is dropped. "\r\n" therefore
    // gives one <BR>, not two, and a lone "\n" joins its neighbours: "b\nc" becomes "bc".
    EXPECT_EQ(HTMLLineBreaksToBR(QStringLiteral("a\r\nb\nc\rd"), true), QStringLiteral("a<BR>bc<BR>d"));
    EXPECT_EQ(HTMLLineBreaksToBR(QStringLiteral("a\r\nb\nc\rd"), false), QStringLiteral("abcd"));
    EXPECT_EQ(HTMLUnwrapHashTags(QStringLiteral("x <#tag> y <#t2>")), QStringLiteral("x #tag y #t2"));
    // The opening bracket goes even when no ">" follows; a "<" without "#" after it is left as it
    // is.
    EXPECT_EQ(HTMLUnwrapHashTags(QStringLiteral("<#open")), QStringLiteral("#open"));
    EXPECT_EQ(HTMLUnwrapHashTags(QStringLiteral("<b>")), QStringLiteral("<b>"));
}

TEST(HtmlColors, NamesAndHexTable)
{
    struct Case
    {
        QString name;
        TColor color;
    };
    // The low byte of a TColor is red and the third byte is blue, hence 0x0000FF for red and
    // 0xFF0000 for blue. An unknown name gives 0, which is also the value of black, so a caller
    // can't tell the two apart by the result.
    const Case names[] = {
        {QStringLiteral("clred"), 0x0000FF},       {QStringLiteral("clblue"), 0xFF0000},
        {QStringLiteral("clmaroon"), 0x000080},    {QStringLiteral("claqua"), 0xFFFF00},
        {QStringLiteral("clbtnface"), clBtnFace},  {QStringLiteral("clinfobk"), clInfoBk},
        {QStringLiteral("clbackground"), clBackground}, {QStringLiteral("cl3ddkshadow"), cl3DDkShadow},
        {QStringLiteral("red"), 0},                {QStringLiteral("clRed"), 0}, // names come lower-cased
    };
    for (const Case &c : names)
        EXPECT_EQ(HTMLColorByName(c.name), c.color) << c.name.toStdString();

    // The text has red first while the number has red lowest, so the pairs swap ends: FF, 80, 00
    // becomes 0x0080FF.
    EXPECT_EQ(HTMLColorFromHex(QStringLiteral("#FF8000")), 0x0080FF);
    EXPECT_EQ(HTMLColorFromHex(QStringLiteral("#0000FF")), 0xFF0000);
    // Only upper-case digits are read as intended, so callers must raise the case of the text
    // first.
    EXPECT_NE(HTMLColorFromHex(QStringLiteral("#ff8000")), 0x0080FF);
    // Pairs absent from a short text count as 0, which leaves just the red byte.
    EXPECT_EQ(HTMLColorFromHex(QStringLiteral("#FF")), 0x0000FF);
    EXPECT_EQ(HexPairToByte(QStringLiteral("A0")), 0xA0);
    // A single digit isn't padded: "F" gives 0, not 15.
    EXPECT_EQ(HexPairToByte(QStringLiteral("F")), 0);
}

TEST(HtmlSearch, PositionsAndNumbers)
{
    // Positions count from 1, which leaves 0 free to mean that nothing was found.
    EXPECT_EQ(PosNoCase(QStringLiteral("bc"), QStringLiteral("aBCd")), 2);
    EXPECT_EQ(PosNoCase(QStringLiteral("x"), QStringLiteral("abc")), 0);
    QString t = QStringLiteral("One one ONE");
    // The text is changed in place, and just the first match goes: the later "one" and "ONE" would
    // match too but stay.
    EXPECT_TRUE(ReplaceFirstNoCase(QStringLiteral("ONE"), QStringLiteral("1"), t));
    EXPECT_EQ(t, QStringLiteral("1 one ONE"));
    EXPECT_FALSE(ReplaceFirstNoCase(QStringLiteral("two"), QStringLiteral("2"), t));

    int p = -1;
    EXPECT_EQ(FindTextFrom(QStringLiteral("ab"), QStringLiteral("abxab"), 0, p, true), 1);
    // The search goes on after the given position. Passing back the 1 found above skips that match
    // and reaches the next one at 4, so a loop can feed each result into the next call.
    EXPECT_EQ(FindTextFrom(QStringLiteral("ab"), QStringLiteral("abxab"), 1, p, true), 4);
    EXPECT_EQ(p, 4);
    EXPECT_EQ(FindTextFrom(QStringLiteral("AB"), QStringLiteral("abxab"), 0, p, true), 0);
    EXPECT_EQ(FindTextFrom(QStringLiteral("\u00C9T"), QStringLiteral("x\u00E9t"), 0, p, false), 2);

    // Leading blanks are skipped and reading stops at the first character that is no digit. No
    // leading digits give 0, and a number too large for an int stops at INT_MAX instead of
    // wrapping.
    EXPECT_EQ(HTMLStrToInt(QStringLiteral("  42px")), 42);
    EXPECT_EQ(HTMLStrToInt(QStringLiteral("x1")), 0);
    EXPECT_EQ(HTMLStrToInt(QStringLiteral("99999999999999999999")), INT_MAX);
}

TEST(HtmlControls, ReadFindAndRewrite)
{
    // Tag and attribute names appear in both cases, and the types are mixed so that the walk over
    // IDs below has controls to pass over.
    const QString text = QStringLiteral("<CONTROL TYPE=\"button\" ID=\"b1\" VALUE=\"Go\" WIDTH=\"40\">"
                                        "a<control type=\"EDIT\" id=\"e1\" value=\"x &amp; y\" width=\"60\" maxlen=\"8\">"
                                        "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"16\">"
                                        "<CONTROL TYPE=\"MASK\" ID=\"m1\" VALUE=\"\" WIDTH=\"50\" PROP=\"99&lt;9\">"
                                        "<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"16\">");
    // The parser takes the inside of a tag, without "<CONTROL" and ">". It raises the case of the
    // type but not of the ID, decodes named entities in the value, and leaves an absent attribute
    // empty.
    const THTMLControlTag t = ParseHTMLControlTag(QStringLiteral("TYPE=\"combo\" ID=\"Ab\" VALUE=\"&eacute;\" HEIGHT=\"30\""));
    EXPECT_EQ(t.Type, QStringLiteral("COMBO"));
    EXPECT_EQ(t.ID, QStringLiteral("Ab"));
    EXPECT_EQ(t.Value, QStringLiteral("\u00E9"));
    EXPECT_EQ(t.Height, QStringLiteral("30"));
    EXPECT_TRUE(t.Width.isEmpty());
    // A value holding another attribute's name does not fool the reader.
    EXPECT_EQ(ParseHTMLControlTag(QStringLiteral("VALUE=\"PID=3\" ID=\"e9\"")).ID, QStringLiteral("e9"));

    EXPECT_TRUE(HasHTMLControl(text));
    EXPECT_FALSE(HasHTMLControl(QStringLiteral("<B>x</B>")));

    // An empty ID starts the walk. It stops at the EDIT and MASK controls and passes over the
    // button, check box and radio button, so the order is e1, m1, end. An unknown ID ends the walk
    // rather than starting it again.
    EXPECT_EQ(NextHTMLControlID(text, QString()), QStringLiteral("e1"));
    EXPECT_EQ(NextHTMLControlID(text, QStringLiteral("e1")), QStringLiteral("m1"));
    EXPECT_EQ(NextHTMLControlID(text, QStringLiteral("m1")), QString());
    EXPECT_EQ(NextHTMLControlID(text, QStringLiteral("nope")), QString());

    QString value = QStringLiteral("untouched");
    EXPECT_TRUE(GetHTMLControlValue(text, QStringLiteral("e1"), value));
    EXPECT_EQ(value, QStringLiteral("x & y"));
    // Filled again so that the failed lookup can be seen to leave the caller's variable alone.
    value = QStringLiteral("untouched");
    EXPECT_FALSE(GetHTMLControlValue(text, QStringLiteral("E1"), value)); // IDs compare exactly
    EXPECT_EQ(value, QStringLiteral("untouched"));
    EXPECT_EQ(GetHTMLControlProp(text, QStringLiteral("m1")), QStringLiteral("99<9"));
    EXPECT_EQ(GetHTMLControlMaxLen(text, QStringLiteral("e1")), 8);
    EXPECT_EQ(GetHTMLControlMaxLen(text, QStringLiteral("b1")), 0);
    EXPECT_EQ(HTMLPasswordText(QStringLiteral("abc")), QStringLiteral("***"));
}

TEST(HtmlControls, SetValueRewritesTheTagAndKeepsItsSize)
{
    QString text = QStringLiteral("pre<CONTROL TYPE=\"edit\" ID=\"e1\" VALUE=\"old\" WIDTH=\"60\" HEIGHT=\"30\" MAXLEN=\"5\" "
                                  "PROP=\"&lt;x\" EXTRA=\"1\">post");
    ASSERT_TRUE(SetHTMLControlValue(text, QStringLiteral("e1"), QStringLiteral("a<\u00E9")));
    // The tag is built anew from the attributes the parser knows, in a fixed order: EXTRA is lost
    // and the type becomes upper case. PROP must be decoded on reading and encoded once on
    // writing, or "&lt;x" would grow to "&amp;lt;x" with each change.
    EXPECT_EQ(text, QStringLiteral("pre<CONTROL ID=\"e1\" VALUE=\"a&lt;&eacute;\" WIDTH=\"60\" TYPE=\"EDIT\" HEIGHT=\"30\" "
                                   "PROP=\"&lt;x\" MAXLEN=\"5\">post"));
    QString v;
    ASSERT_TRUE(GetHTMLControlValue(text, QStringLiteral("e1"), v));
    EXPECT_EQ(v, QStringLiteral("a<\u00E9"));

    const QString before = text;
    EXPECT_FALSE(SetHTMLControlValue(text, QStringLiteral("missing"), QStringLiteral("x")));
    EXPECT_EQ(text, before);

    // A checked CHECK control stands between the two radio buttons to show that clearing goes by
    // type, not by value.
    const QString radios = QStringLiteral("<CONTROL TYPE=\"RADIO\" ID=\"r1\" VALUE=\"TRUE\" WIDTH=\"16\">one"
                                          "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"16\">"
                                          "<CONTROL TYPE=\"RADIO\" ID=\"r2\" VALUE=\"TRUE\" WIDTH=\"16\">two");
    const QString cleared = ClearHTMLRadioControls(radios);
    QString r1, r2, c1;
    // The results of these lookups need no check: a failed one leaves its string empty, which then
    // fails the comparison below.
    GetHTMLControlValue(cleared, QStringLiteral("r1"), r1);
    GetHTMLControlValue(cleared, QStringLiteral("r2"), r2);
    GetHTMLControlValue(cleared, QStringLiteral("c1"), c1);
    EXPECT_EQ(r1, QStringLiteral("FALSE"));
    EXPECT_EQ(r2, QStringLiteral("FALSE"));
    EXPECT_EQ(c1, QStringLiteral("TRUE"));
}

TEST(HtmlStrip, StripTable)
{
    struct Case
    {
        QString text;
        QString stripped;
        QString tagsOnly;
    };
    // Only <BR> and <HR>, in either case, become line breaks; "<BR/>" is dropped like other tags,
    // so c and d join. A tag runs from a "<" to the next ">", which makes "<<B>" one tag and
    // leaves ">x". An unclosed "<" stays as text.
    const Case cases[] = {
        {QStringLiteral("a<B>b</B><BR>c"), QStringLiteral("ab") + CRLF + u'c', QStringLiteral("abc")},
        {QStringLiteral("x<y"), QStringLiteral("x<y"), QStringLiteral("x<y")},
        {QStringLiteral("a<br>b<Hr>c<BR/>d"), QStringLiteral("a") + CRLF + u'b' + CRLF + QStringLiteral("cd"),
         QStringLiteral("abcd")},
        {QStringLiteral("<<B>>x"), QStringLiteral(">x"), QStringLiteral(">x")},
        // A ">" before the first "<" ends the tags-only walk at once.
        {QStringLiteral("a>b<i>c"), QStringLiteral("a>bc"), QStringLiteral("a>b<i>c")},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HTMLStripTags(c.text), c.stripped) << c.text.toStdString();
        EXPECT_EQ(HTMLStripTagsOnly(c.text), c.tagsOnly) << c.text.toStdString();
    }
}

TEST(HtmlStrip, VisibleToIndex)
{
    struct Case
    {
        QString text;
        int n;
        // Counts from 1; 0 means that n is out of range.
        int index;
    };
    // For n above 1 the index is the place just after visible character n - 1, before any tag
    // there: in "a<b>c", n = 2 gives 2, where the tag starts, not 5, where c stands. One past the
    // last visible character gives the length plus 1, tags included: 10 for the nine characters of
    // "<b>ab</b>".
    const Case cases[] = {
        {QStringLiteral("a<b>c"), 1, 1}, {QStringLiteral("a<b>c"), 2, 2}, {QStringLiteral("a<b>c"), 3, 6},
        {QStringLiteral("a<b>c"), 4, 0}, {QStringLiteral("<b>ab</b>"), 2, 5}, {QStringLiteral("<b>ab</b>"), 3, 10},
        {QStringLiteral(""), 1, 1},      {QStringLiteral("abc"), 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HTMLVisibleToIndex(c.text, c.n), c.index) << c.text.toStdString() << " n=" << c.n;
}

TEST(HtmlHighlight, TagMatchesAndRemoveTag)
{
    struct Case
    {
        QString text;
        QString search;
        bool caseSensitive;
        QString result;
    };
    // A match that starts right where the last one ended is not tagged, so "aaaa" gets one pair
    // but "aaXaa" gets two. Matching sees only visible text, and the opening tag goes in front of
    // markup before the match, so <hi> and <B> may overlap instead of nesting. The text's own case
    // is kept in the result.
    const Case cases[] = {
        {QStringLiteral("aaaa"), QStringLiteral("aa"), true, QStringLiteral("<hi>aa</hi>aa")},
        {QStringLiteral("aaXaa"), QStringLiteral("aa"), true, QStringLiteral("<hi>aa</hi>X<hi>aa</hi>")},
        {QStringLiteral("a<B>bc</B>d"), QStringLiteral("bc"), true, QStringLiteral("a<hi><B>bc</hi></B>d")},
        {QStringLiteral("xAby"), QStringLiteral("ab"), false, QStringLiteral("x<hi>Ab</hi>y")},
        {QStringLiteral("xAby"), QStringLiteral("ab"), true, QStringLiteral("xAby")},
        // A text that shows "<" itself is matched on its escaped plain text.
        {QStringLiteral("a<b"), QStringLiteral("a"), true, QStringLiteral("<hi>a</hi>&lt;b")},
    };
    for (const Case &c : cases) {
        const QString tagged = HTMLTagMatches(c.text, c.search, QStringLiteral("hi"), c.caseSensitive);
        EXPECT_EQ(tagged, c.result) << c.text.toStdString();
    }
    EXPECT_EQ(HTMLRemoveTag(QStringLiteral("<HI>aa</hi>b<hi>c</HI>"), QStringLiteral("hi")), QStringLiteral("aabc"));
    // Entities are decoded in the result as well, so the returned text is plain and "&lt;" comes
    // back as "<".
    EXPECT_EQ(HTMLRemoveTag(QStringLiteral("1&lt;2 <e>x</e>"), QStringLiteral("e")), QStringLiteral("1<2 x"));
    // Taking out the inner <hi> joins the rest into a new "<hi>", which must go too; a single pass
    // would leave "<hi>x".
    EXPECT_EQ(HTMLRemoveTag(QStringLiteral("<h<hi>i>x"), QStringLiteral("hi")), QStringLiteral("x"));
}

} // namespace
