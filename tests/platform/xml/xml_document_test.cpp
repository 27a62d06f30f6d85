/*
 * Checks the XML document, node and file-writer classes through their public calls alone: text is
 * loaded or built node by node, read or changed through node handles, saved, and often loaded
 * again for comparison. Expected output is mostly given as exact text or bytes, so a change in
 * layout, escaping or attribute order shows up here. Refusals are checked by exception type, and
 * where the wording matters MessageOf hands the message back. The tests make their own documents
 * and, where files are needed, their own temporary folder, so they share no state and can run in
 * any order.
 */
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "support/golden.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `action`, expecting an exception of type E, and returns its message.
template <class E, class F>
QString MessageOf(F action)
{
    // Only E and types derived from it are caught. Any other exception leaves the calling test,
    // where GoogleTest reports it as a failure, so the wrong type is never mistaken for the
    // expected one.
    try {
        action();
    } catch (const E &e) {
        // Message() must be read inside the handler, since the exception object is gone once the
        // handler ends; the returned string is a value of its own.
        return e.Message();
    }
    // ADD_FAILURE marks the test as failed but lets it go on. The empty string returned next then
    // fails the callers' checks for a name or position as well.
    ADD_FAILURE() << "no exception raised";
    return QString();
}

} // namespace

// ---- reading --------------------------------------------------------------------

TEST(XmlDocumentRoot, FirstElementIsRootWhateverComesBefore)
{
    // The root stands alone, after a declaration and a comment, after two comments and blank
    // lines, after a document type and a processing instruction, and after a UTF-8 byte order
    // mark. The answer has to be the same for all of them.
    const char *cases[] = {
        "<Settings a=\"1\"/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by hand -->\n<Settings a=\"1\"/>",
        "<!--c1--><!--c2-->\n\n<Settings a=\"1\"></Settings>",
        "<?xml version=\"1.0\"?><!DOCTYPE Settings><?tool run?><Settings a=\"1\"/>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><Settings a=\"1\"/>",
    };
    TTempProgramFolder folder;
    for (const char *text : cases) {
        // All cases go through the same file name, so the trace with the input text is what tells
        // which case failed.
        SCOPED_TRACE(text);
        TXmlDocument doc;
        doc.LoadFromFile(folder.WriteFile(QStringLiteral("s.xml"), QByteArray(text)));
        // An ASSERT, because the checks below need a real element: Attribute on a missing one
        // raises an exception instead of returning a value.
        ASSERT_FALSE(doc.Root().IsNull());
        EXPECT_EQ(doc.Root().NodeName(), QStringLiteral("Settings"));
        EXPECT_EQ(doc.Root().Attribute(QStringLiteral("a")), QStringLiteral("1"));
    }
}

TEST(XmlDocumentRoot, Utf16FilesWithByteOrderMarkLoad)
{
    // The declaration says UTF-16 but not which byte order; the mark at the start of the file
    // settles that. The euro sign is U+20AC, so reading its two bytes the wrong way round would
    // give a different character and fail the comparison.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Table name=\"Zähler €\"><row/></Table>");
    TTempProgramFolder folder;
    for (auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        // An encoder writes the byte order mark only ahead of its first output, so each byte order
        // gets a fresh encoder.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(xml);
        TXmlDocument doc;
        doc.LoadFromFile(folder.WriteFile(QStringLiteral("u16.xml"), bytes));
        EXPECT_EQ(doc.Root().NodeName(), QStringLiteral("Table"));
        EXPECT_EQ(doc.Root().Attribute(QStringLiteral("name")), QStringLiteral("Zähler €"));
        EXPECT_EQ(doc.Root().ChildCount(), 1);
    }
}

TEST(XmlDocumentRead, OnlyElementsAreChildren)
{
    TXmlDocument doc;
    // Inside t stand a comment, loose text, a CDATA section and three elements. Counting elements
    // alone gives row, other, row at indexes 0, 1 and 2.
    doc.LoadFromString(QStringLiteral("<t>\n  <!-- header -->\n  <row n=\"0\"/>\n  text between\n"
                                      "  <other/>\n  <![CDATA[x]]>\n  <row n=\"2\"/>\n</t>"));
    const TXmlNode root = doc.Root();
    ASSERT_EQ(root.ChildCount(), 3);
    // The empty default makes a wrong node show up as a plain mismatch; Attribute would raise an
    // exception there and end the test.
    EXPECT_EQ(root.Child(0).AttributeDef(QStringLiteral("n"), {}), QStringLiteral("0"));
    EXPECT_EQ(root.Child(1).NodeName(), QStringLiteral("other"));
    EXPECT_EQ(root.Child(2).AttributeDef(QStringLiteral("n"), {}), QStringLiteral("2"));
    // Two children are named row, with n 0 and 2. FindChild has to return the first in document
    // order.
    EXPECT_EQ(root.FindChild(QStringLiteral("row")).Attribute(QStringLiteral("n")), QStringLiteral("0"));
    EXPECT_TRUE(root.FindChild(QStringLiteral("missing")).IsNull());

    // The bad indexes are one below the range, the child count itself, which is the first index
    // past the end, and one far outside. The message has to carry the index that was asked for.
    for (int bad : {-1, 3, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(MessageOf<EListError>([&] { root.Child(bad); }),
                  QStringLiteral("List index out of bounds (%1)").arg(bad));
    }
}

TEST(XmlDocumentRead, AttributesMissingVersusEmpty)
{
    TXmlDocument doc;
    doc.LoadFromString(QStringLiteral("<Meter Name=\"\" Port=\"502\"/>"));
    const TXmlNode meter = doc.Root();
    EXPECT_TRUE(meter.HasAttribute(QStringLiteral("Name")));
    // QString compares a null and an empty string as equal, so this accepts either; HasAttribute
    // is what tells an empty attribute from a missing one.
    EXPECT_EQ(meter.Attribute(QStringLiteral("Name")), QString());
    // The default stands in for an absent attribute, not for an empty one: Name is present with no
    // text, so "dflt" must not appear.
    EXPECT_EQ(meter.AttributeDef(QStringLiteral("Name"), QStringLiteral("dflt")), QString());
    EXPECT_FALSE(meter.HasAttribute(QStringLiteral("Baud")));
    EXPECT_EQ(meter.AttributeDef(QStringLiteral("Baud"), QStringLiteral("9600")), QStringLiteral("9600"));

    // The message has to name both the attribute and the element, since the attribute name alone
    // would not tell a user where to look.
    const QString message = MessageOf<EXmlError>([&] { meter.Attribute(QStringLiteral("Baud")); });
    EXPECT_TRUE(message.contains(QStringLiteral("Baud"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Meter"))) << message.toStdString();

    EXPECT_EQ(meter.AttributeCount(), 2);
    // Attributes are numbered from 0 in the order of the source: Name is 0 and Port is 1, so 2 is
    // the first index out of range.
    EXPECT_EQ(meter.AttributeName(1), QStringLiteral("Port"));
    EXPECT_THROW(meter.AttributeName(2), EListError);
    EXPECT_THROW(meter.AttributeName(-1), EListError);
}

TEST(XmlDocumentRead, MissingElementIsHarmlessToReadButRefusesChanges)
{
    TXmlDocument doc;
    doc.LoadFromString(QStringLiteral("<a/>"));
    // A failed FindChild gives a null node, not an exception. That lets callers chain lookups and
    // test once at the end.
    TXmlNode none = doc.Root().FindChild(QStringLiteral("b"));
    EXPECT_EQ(none.ChildCount(), 0);
    EXPECT_EQ(none.Text(), QString());
    EXPECT_EQ(none.AttributeDef(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(none.FindChild(QStringLiteral("c")).IsNull());
    // The exception types differ by kind of call: an attribute that must exist, or any change,
    // raises EXmlError, while a child index raises EListError, as it does on a real element with
    // too few children.
    EXPECT_THROW(none.Attribute(QStringLiteral("x")), EXmlError);
    EXPECT_THROW(none.Child(0), EListError);
    EXPECT_THROW(none.AddChild(QStringLiteral("c")), EXmlError);
    EXPECT_THROW(none.SetAttribute(QStringLiteral("x"), QStringLiteral("1")), EXmlError);
    EXPECT_THROW(none.SetText(QStringLiteral("t")), EXmlError);

    // A document that was never loaded or built has no root, and asking for it gives the same null
    // node.
    EXPECT_TRUE(TXmlDocument().Root().IsNull());
}

// ---- bad input ------------------------------------------------------------------

TEST(XmlDocumentErrors, TruncatedFileNamesFileAndPosition)
{
    TTempProgramFolder folder;
    const QString path = folder.WriteText(QStringLiteral("ParGen.xml"),
                                          QStringLiteral("<ParGen>\n\t<Row a=\"1\"/>\n\t<Row a=\"2\"/>\n\t<Row a="));
    TXmlDocument doc;
    const QString message = MessageOf<EXmlError>([&] { doc.LoadFromFile(path); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("line 4, column"))) << message.toStdString();
}

TEST(XmlDocumentErrors, ErrorPositionCountsCharactersNotBytes)
{
    TXmlDocument doc;
    // The stray "<" after two non-ASCII characters sits in column 10 of line 2
    // (byte 12: a byte count would be wrong).
    const QString message = MessageOf<EXmlError>(
        [&] { doc.LoadFromString(QStringLiteral("<a>\n<b t=\"äö\"<c/></a>")); });
    // Columns count from 1: the opening of b up to its first quote fills 1 to 6, the two letters 7
    // and 8, and the closing quote 9, which puts the stray bracket at 10.
    EXPECT_TRUE(message.contains(QStringLiteral("line 2, column 10"))) << message.toStdString();
}

TEST(XmlDocumentErrors, MalformedOrUnreadableFilesRaiseWithTheName)
{
    // The first four have no root element, the next three are unclosed or wrongly closed, and the
    // eighth has two roots. The last passes its length because it begins with a zero byte, which
    // would end a C string at once; its 5 bytes stop after the opening bracket.
    const QByteArray contents[] = {
        QByteArray(),
        QByteArray("   \n"),
        QByteArray("<!-- only a comment -->"),
        QByteArray("plain text"),
        QByteArray("<a>"),
        QByteArray("<a></b>"),
        QByteArray("<a x=\"1></a>"),
        QByteArray("<a/><b/>"),
        QByteArray("\x00\xFF\xFE\x01<a", 5),
    };
    TTempProgramFolder folder;
    // The counter gives every case its own file, bad0.xml to bad8.xml, so a message has to name
    // the very file that was loaded.
    int n = 0;
    for (const QByteArray &bytes : contents) {
        SCOPED_TRACE(bytes.toStdString());
        const QString path = folder.WriteFile(QStringLiteral("bad%1.xml").arg(n++), bytes);
        TXmlDocument doc;
        const QString message = MessageOf<EXmlError>([&] { doc.LoadFromFile(path); });
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
    }

    // The folder is missing too, not just the file. The last check passes a folder where a file is
    // expected; both must raise EXmlError with the path, like malformed content.
    const QString missing = folder.FilePath(QStringLiteral("nowhere/missing.xml"));
    TXmlDocument doc;
    EXPECT_TRUE(MessageOf<EXmlError>([&] { doc.LoadFromFile(missing); }).contains(missing));
    EXPECT_TRUE(MessageOf<EXmlError>([&] { doc.LoadFromFile(folder.Path()); }).contains(folder.Path()));
}

TEST(XmlDocumentErrors, FailedLoadKeepsThePreviousContent)
{
    TXmlDocument doc;
    doc.LoadFromString(QStringLiteral("<good><row/></good>"));
    // The input begins as valid XML and fails only at its end, after an element has been read. The
    // old tree must therefore stay in place until the whole parse has succeeded.
    EXPECT_THROW(doc.LoadFromString(QStringLiteral("<broken>")), EXmlError);
    EXPECT_EQ(doc.Root().NodeName(), QStringLiteral("good"));
    EXPECT_EQ(doc.Root().ChildCount(), 1);
}

// ---- writing --------------------------------------------------------------------

TEST(XmlDocumentWrite, SavedFileHasNoDeclarationTabsAndAttributeOrder)
{
    TTempProgramFolder folder;
    TXmlDocument doc;
    // The attribute names are deliberately not in alphabetical order, so a save that sorted them
    // would fail. The input has a declaration, and the expected output has none.
    doc.LoadFromFile(folder.WriteText(QStringLiteral("in.xml"),
                                      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                     "<Table zeta=\"1\" alpha=\"2\" mid=\"3\">"
                                                     "<row b=\"x\" a=\"y\"><cell>v</cell></row></Table>")));
    // A TXmlNode acts as a handle on the document: changes made through this local variable appear
    // in the saved file with no step to put them back.
    TXmlNode row = doc.Root().Child(0);
    row.SetAttribute(QStringLiteral("b"), QStringLiteral("changed"));   // replaced in place
    row.SetAttribute(QStringLiteral("c"), QStringLiteral("new"));       // appended
    doc.Root().AddChild(QStringLiteral("Name"), QStringLiteral("Main"));

    const QString out = folder.FilePath(QStringLiteral("out.xml"));
    doc.SaveToFile(out);
    // Each level is indented by one tab, an element holding only text stays on one line, and the
    // file ends with a line break.
    EXPECT_TRUE(BytesEqual(QByteArray("<Table zeta=\"1\" alpha=\"2\" mid=\"3\">\n"
                                      "\t<row b=\"changed\" a=\"y\" c=\"new\">\n"
                                      "\t\t<cell>v</cell>\n"
                                      "\t</row>\n"
                                      "\t<Name>Main</Name>\n"
                                      "</Table>\n"),
                           folder.ReadFile(QStringLiteral("out.xml"))));
    // Only the target is left behind: the temporary file was renamed over it.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2);
}

TEST(XmlDocumentWrite, BuildFromScratchLikeAJobFile)
{
    TXmlDocument doc;
    doc.LoadFromString(QStringLiteral("<old><x/></old>"));
    // AddRoot refuses a document that already has a root, so the old content has to be cleared
    // before a new tree is started.
    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
    TXmlNode root = doc.AddRoot(QStringLiteral("Job"));
    root.AddChild(QStringLiteral("IP"), QStringLiteral("10.0.0.1"));
    root.AddChild(QStringLiteral("Firmware"), QStringLiteral("1"));
    // The refused second root must also leave no trace: the text compared below holds Job and its
    // two children alone.
    EXPECT_THROW(doc.AddRoot(QStringLiteral("Second")), EXmlError);
    EXPECT_TRUE(TextEquals(QStringLiteral("<Job>\n\t<IP>10.0.0.1</IP>\n\t<Firmware>1</Firmware>\n</Job>\n"),
                           doc.SaveToString()));
}

TEST(XmlDocumentWrite, SpecialCharactersRoundTrip)
{
    // The last value already looks escaped: its ampersand has to be escaped again, or it would
    // come back as a bare "&". The sequence "]]>" is there because XML does not allow it as plain
    // character data.
    const QString values[] = {
        QStringLiteral("a & b"),
        QStringLiteral("<tag> & </tag>"),
        QStringLiteral("say \"hi\" and 'bye'"),
        QStringLiteral("Zähler Größe € ñ 日本語 \U0001F600"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("tab\there"),
        QStringLiteral("line1\nline2"),
        QStringLiteral("]]> and &amp; literally"),
    };
    TTempProgramFolder folder;
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        TXmlDocument doc;
        TXmlNode root = doc.AddRoot(QStringLiteral("r"));
        // The same value is stored as an attribute and as text because the two follow different
        // rules: by the XML standard a raw tab or line break in an attribute is read as a blank,
        // while in text it is kept.
        root.SetAttribute(QStringLiteral("v"), value);
        root.AddChild(QStringLiteral("t"), value);
        const QString path = folder.FilePath(QStringLiteral("rt.xml"));
        doc.SaveToFile(path);

        TXmlDocument back;
        back.LoadFromFile(path);
        EXPECT_EQ(back.Root().Attribute(QStringLiteral("v")), value);
        EXPECT_EQ(back.Root().FindChild(QStringLiteral("t")).Text(), value);
    }
}

// Values that used to change on the way through a file: blank-only text came
// back empty, CR LF as LF, a NUL cut the text.
TEST(XmlDocumentWrite, EveryStoredValueComesBackAsSaved)
{
    // Line ends are covered as LF, CR LF and a lone CR, because XML readers turn raw CR LF and CR
    // into LF. U+FEFF is also the byte order mark, so it must survive at the start of a value as
    // an ordinary character.
    const QString values[] = {
        QStringLiteral(" "),                      // an SNMP contact of one blank
        QStringLiteral("        "),               // a password of eight blanks
        QStringLiteral("\t"),
        QStringLiteral("\n"),
        QStringLiteral("line1\r\nline2"),
        QStringLiteral("\r"),
        QStringLiteral("cr\rin the middle"),
        QStringLiteral(" \r\n "),
        QString(),
        QStringLiteral("\x01\x1f control"),
        QStringLiteral("pair \U0001F600 kept"),
        QString(QChar(0xFEFF)) + QStringLiteral("leading zero-width no-break space"),
    };
    TTempProgramFolder folder;
    const QString path = folder.FilePath(QStringLiteral("values.xml"));
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        TXmlDocument doc;
        TXmlNode root = doc.AddRoot(QStringLiteral("Par_Gen"));
        root.AddChild(QStringLiteral("SNMP_CONTACT"), value);
        // AddChild returns the new element, so the calls chain: Rows gets a row, and the row gets
        // the attribute.
        root.AddChild(QStringLiteral("Rows")).AddChild(QStringLiteral("row")).SetAttribute(QStringLiteral("Mnemonic"), value);
        doc.SaveToFile(path);

        TXmlDocument back;
        back.LoadFromFile(path);
        EXPECT_EQ(back.Root().FindChild(QStringLiteral("SNMP_CONTACT")).Text(), value);
        EXPECT_EQ(back.Root().FindChild(QStringLiteral("Rows")).Child(0).Attribute(QStringLiteral("Mnemonic")), value);
        // An empty text is written "<a></a>" and read back as "<a />".
        if (!value.isEmpty()) {
            // Equal bytes on the second save mean that loading and saving again does not slowly
            // alter a file.
            EXPECT_EQ(back.SaveToBytes(), doc.SaveToBytes());
        }
    }
    // Whitespace between elements stays layout, never an element's text.
    TXmlDocument layout;
    layout.LoadFromString(QStringLiteral("<r>\n\t<a> </a>\n\t<b>\n</b>\n</r>"));
    EXPECT_EQ(layout.Root().ChildCount(), 2);
    EXPECT_EQ(layout.Root().Text(), QString());
    // The single blank is all that a holds, so it is the element's value. The line breaks and tabs
    // between a and b give r no text.
    EXPECT_EQ(layout.Root().Child(0).Text(), QStringLiteral(" "));
    EXPECT_EQ(layout.Root().Child(1).Text(), QStringLiteral("\n"));
}

// Bytes that are no UTF-8 read as U+FFFD everywhere, names included, so a
// name read from the document finds its node, and a save writes what was read.
TEST(XmlDocumentRead, BytesThatAreNoUtf8ReadAsReplacementCharacters)
{
    TXmlDocument doc;
    // None of the four odd bytes is valid where it stands: 0xFF and 0xFE never occur in UTF-8,
    // 0xC3 needs a following byte that is missing, and 0xBF is such a following byte without a
    // start. Each must read as one U+FFFD.
    doc.LoadFromBytes(QByteArray("<r \xff=\"1\" a=\"x\xfey\"><\xc3>\xbf</\xc3></r>"), QStringLiteral("bytes"));
    const TXmlNode root = doc.Root();
    const QString name = root.AttributeName(0);
    EXPECT_EQ(name, QString(QChar(0xFFFD)));
    // The name just read is used for the lookup. This works only if names are converted the same
    // way when listed and when searched for.
    EXPECT_EQ(root.Attribute(name), QStringLiteral("1"));
    EXPECT_EQ(root.Attribute(QStringLiteral("a")), QStringLiteral("x") + QChar(0xFFFD) + QStringLiteral("y"));
    EXPECT_EQ(root.Child(0).NodeName(), QString(QChar(0xFFFD)));
    EXPECT_EQ(root.FindChild(QString(QChar(0xFFFD))).Text(), QString(QChar(0xFFFD)));

    TXmlDocument back;
    back.LoadFromBytes(doc.SaveToBytes(), QStringLiteral("saved"));
    // The first save writes the replacement characters as proper UTF-8, so the second load has
    // nothing left to replace and both saves agree.
    EXPECT_EQ(back.SaveToBytes(), doc.SaveToBytes());
    EXPECT_TRUE(back.SaveToBytes().isValidUtf8());
}

// What a reader sees is what a save keeps: texts split by something the
// reader skips are one text, an empty text hides nothing.
TEST(XmlDocumentRead, TextsReadAsTheyWillBeSaved)
{
    // In the first and last case the text is split by a processing instruction or an empty CDATA
    // section and must read as "xy". In the other two an empty piece comes first, here from a zero
    // character reference or an empty CDATA section, and the text after it must still be found.
    const struct
    {
        const char *Xml;
        const char *Text;
    } cases[] = {
        {"<a>x<?pi data?>y</a>", "xy"},
        {"<a>&#0;<b/>y</a>", "y"},
        {"<a><![CDATA[]]>x</a>", "x"},
        {"<a>x<![CDATA[]]>y</a>", "xy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Xml);
        TXmlDocument doc;
        doc.LoadFromString(QLatin1String(c.Xml));
        EXPECT_EQ(doc.Root().Text(), QLatin1String(c.Text));
        TXmlDocument back;
        back.LoadFromBytes(doc.SaveToBytes(), QStringLiteral("saved"));
        EXPECT_EQ(back.Root().Text(), QLatin1String(c.Text));
    }
}

TEST(XmlDocumentWrite, TextAFileCannotKeepIsRefusedBeforeAnythingChanges)
{
    // UTF-16 writes characters above U+FFFF as a high surrogate followed by a low one. The last
    // three values break that pairing: a high one alone, a low one with none before it, and a high
    // one followed by an ordinary letter.
    const QString bad[] = {
        QString(QStringLiteral("cut")) + QChar(0) + QStringLiteral("here"),
        QString(QChar(0xD800)),                                   // lone high surrogate
        QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"), // lone low surrogate
        QString(QChar(0xDBFF)) + QStringLiteral("x"),
    };
    for (const QString &value : bad) {
        TXmlDocument doc;
        TXmlNode root = doc.AddRoot(QStringLiteral("r"));
        TXmlNode child = root.AddChild(QStringLiteral("t"), QStringLiteral("old"));
        root.SetAttribute(QStringLiteral("v"), QStringLiteral("old"));
        const QString message = MessageOf<EXmlError>([&] { child.SetText(value); });
        EXPECT_TRUE(message.contains(QLatin1String("NUL")) || message.contains(QLatin1String("surrogate")))
            << message.toStdString();
        EXPECT_THROW(root.SetAttribute(QStringLiteral("v"), value), EXmlError);
        // The value has to be checked before the element is attached; otherwise an empty u would
        // stay behind and the count below would be 2.
        EXPECT_THROW(root.AddChild(QStringLiteral("u"), value), EXmlError);
        EXPECT_EQ(root.ChildCount(), 1);
        EXPECT_EQ(child.Text(), QStringLiteral("old"));
        EXPECT_EQ(root.Attribute(QStringLiteral("v")), QStringLiteral("old"));
    }
}

TEST(XmlDocumentWrite, CommentAfterRootRoundTrips)
{
    TTempProgramFolder folder;
    const QString path = folder.WriteText(QStringLiteral("Points.xml"),
                                          QStringLiteral("<Points>\n\t<row a=\"1\"/>\n</Points>\n<!--SW_VERSION = 1.805-->\n"));
    TXmlDocument doc;
    doc.LoadFromFile(path);
    EXPECT_EQ(doc.Root().NodeName(), QStringLiteral("Points"));
    EXPECT_EQ(doc.Root().ChildCount(), 1);
    // The file is saved over its own source. The comment after the root stays in its place, and
    // the empty row is written with a blank before the slash, which is the one difference from the
    // input.
    doc.SaveToFile(path);
    EXPECT_TRUE(TextEquals(QStringLiteral("<Points>\n\t<row a=\"1\" />\n</Points>\n<!--SW_VERSION = 1.805-->\n"),
                           folder.ReadText(QStringLiteral("Points.xml"))));

    // Built the way a table writer does it.
    TXmlDocument built;
    built.AddRoot(QStringLiteral("Points")).AddChild(QStringLiteral("row"));
    // Called on the document after AddRoot, this puts the comment behind the root element and not
    // inside it.
    built.AddComment(QStringLiteral("SW_VERSION = 1.805"));
    EXPECT_TRUE(TextEquals(QStringLiteral("<Points>\n\t<row />\n</Points>\n<!--SW_VERSION = 1.805-->\n"),
                           built.SaveToString()));
}

TEST(XmlDocumentWrite, UnsafeNamesAndCommentsNeverProduceAnUnreadableFile)
{
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("r"));
    // The four names are empty, hold a blank, begin with a digit, or hold a markup character. None
    // is a legal XML name, and writing one would give a file that cannot be loaded.
    for (const QString &bad : {QString(), QStringLiteral("two words"), QStringLiteral("1abc"), QStringLiteral("a<b")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(root.AddChild(bad), EXmlError);
        EXPECT_THROW(root.SetAttribute(bad, QStringLiteral("v")), EXmlError);
    }
    // XML forbids two hyphens in a row inside a comment and a hyphen right before its end, and
    // this text has both. The test does not fix how the comment is altered, only that the saved
    // result loads again.
    root.AddComment(QStringLiteral("a -- b -"));
    doc.AddComment(QStringLiteral("--"));
    TXmlDocument back;
    back.LoadFromString(doc.SaveToString());
    EXPECT_EQ(back.Root().NodeName(), QStringLiteral("r"));
    // Zero children shows two things: the refused AddChild calls added nothing, and the comment
    // does not count as a child.
    EXPECT_EQ(back.Root().ChildCount(), 0);
}

TEST(XmlDocumentWrite, WriteFailureRaisesFileErrorAndKeepsTarget)
{
    TTempProgramFolder folder;
    TXmlDocument doc;
    doc.AddRoot(QStringLiteral("r"));
    const QString inMissingFolder = folder.FilePath(QStringLiteral("no/such/folder/x.xml"));
    // A failed write raises EFileError, while the failed loads above raise EXmlError, so callers
    // can tell a disk problem from bad content.
    const QString message = MessageOf<EFileError>([&] { doc.SaveToFile(inMissingFolder); });
    EXPECT_TRUE(message.contains(inMissingFolder)) << message.toStdString();

    // A folder in the way of the target: the write fails and the folder stays.
    folder.MakeDir(QStringLiteral("taken.xml"));
    EXPECT_THROW(doc.SaveToFile(folder.FilePath(QStringLiteral("taken.xml"))), EFileError);
    EXPECT_TRUE(QFileInfo(folder.FilePath(QStringLiteral("taken.xml"))).isDir());
}

// Text beside child elements (mixed content) comes back whole, whitespace
// included: a reader drops blank text there as layout unless it is written as
// references. Nothing is laid out between the children of such an element:
// other programs read every character there as the element's text.
TEST(XmlDocumentWrite, MixedContentRoundTripsWhole)
{
    // A run of nothing but whitespace beside a child or comment is written as character
    // references, as with the tab before b. The blanks in "x " stay as they are because the run
    // holds a letter. In the last case the tab is all that r holds, so it is written raw.
    const struct
    {
        const char *Xml;
        const char *Saved;   // what the first save writes
    } cases[] = {
        {"<a><r>&#9;<b/>y</r></a>", "<a>\n\t<r>&#9;<b />y</r>\n</a>\n"},
        {"<a><r>&#32;&#10;<!--c--></r></a>", "<a>\n\t<r>&#32;&#10;<!--c--></r>\n</a>\n"},
        {"<a><r><b/>&#9;</r></a>", "<a>\n\t<r><b />&#9;</r>\n</a>\n"},
        {"<Par_Gen>note<!--c--><A>1</A><B>2</B><C/></Par_Gen>",
         "<Par_Gen>note<!--c--><A>1</A><B>2</B><C /></Par_Gen>\n"},
        {"<a><r>x <b/> y<c>z</c>&#13;</r></a>", "<a>\n\t<r>x <b /> y<c>z</c>&#13;</r>\n</a>\n"},
        {"<a><r>&#9;</r><s> </s></a>", "<a>\n\t<r>\t</r>\n\t<s> </s>\n</a>\n"},
    };
    // Every element's name and text, depth first.
    const auto texts = [](const TXmlDocument &doc) {
        QStringList out;
        // A lambda cannot call itself by name, so the walk is held in a std::function and captured
        // by reference. That is sound because it is used only while this call is running.
        std::function<void(const TXmlNode &)> walk = [&](const TXmlNode &node) {
            out << node.NodeName() + QLatin1Char('=') + node.Text();
            for (int i = 0; i < node.ChildCount(); ++i)
                walk(node.Child(i));
        };
        walk(doc.Root());
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Xml);
        TXmlDocument doc;
        doc.LoadFromString(QString::fromUtf8(c.Xml));
        const QByteArray saved = doc.SaveToBytes();
        EXPECT_EQ(saved, QByteArray(c.Saved));
        TXmlDocument back;
        back.LoadFromBytes(saved, QStringLiteral("saved"));
        EXPECT_EQ(texts(back), texts(doc));
        // Saving the reloaded document must repeat the first save byte for byte, so the layout is
        // settled after one pass.
        EXPECT_EQ(back.SaveToBytes(), saved);
    }
    TXmlDocument doc;
    doc.LoadFromString(QStringLiteral("<a><r>&#9;<b/>y</r></a>"));
    // A child element splits the text of r, and Text gives the first piece that is not empty: the
    // tab, not the tab and "y" joined.
    EXPECT_EQ(doc.Root().Child(0).Text(), QStringLiteral("\t"));
}

// ---- positional access stays right across changes ---------------------------------

TEST(XmlDocumentChildren, IndexedWalkSurvivesNestingAndRemoval)
{
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("t"));
    for (int r = 0; r < 6; ++r) {
        TXmlNode row = root.AddChild(QStringLiteral("row"));
        // The number stored in n is the row's position, so the walks below can tell from the
        // content whether an index led to the right row.
        row.SetAttribute(QStringLiteral("n"), QString::number(r));
        for (int c = 0; c < 3; ++c)
            row.AddChild(QStringLiteral("c"), QStringLiteral("%1.%2").arg(r).arg(c));
        root.AddComment(QStringLiteral("after row %1").arg(r));   // never counted, whichever way we walk
    }
    // Nested walk, inner loop on each row between outer steps; backwards too.
    for (int r = 0; r < root.ChildCount(); ++r) {
        const TXmlNode row = root.Child(r);
        ASSERT_EQ(row.Attribute(QStringLiteral("n")), QString::number(r));
        for (int c = row.ChildCount() - 1; c >= 0; --c)
            ASSERT_EQ(row.Child(c).Text(), QStringLiteral("%1.%2").arg(r).arg(c));
    }
    for (int r = root.ChildCount() - 1; r >= 0; --r)
        ASSERT_EQ(root.Child(r).Attribute(QStringLiteral("n")), QString::number(r));
    // The order jumps both ways, so an index has to be right even when it is not next to the one
    // read before.
    for (int r : {5, 2, 4, 0, 3, 1})
        ASSERT_EQ(root.Child(r).Attribute(QStringLiteral("n")), QString::number(r));

    // Rows behind the removed one move up: index 2 now has to give the row numbered 3. A position
    // remembered from the walks above would be out of date here.
    root.RemoveChild(root.Child(2));
    ASSERT_EQ(root.ChildCount(), 5);
    EXPECT_EQ(root.Child(2).Attribute(QStringLiteral("n")), QStringLiteral("3"));
    root.AddChild(QStringLiteral("row")).SetAttribute(QStringLiteral("n"), QStringLiteral("6"));
    ASSERT_EQ(root.ChildCount(), 6);
    EXPECT_EQ(root.Child(5).Attribute(QStringLiteral("n")), QStringLiteral("6"));

    // RemoveChild accepts direct children only. A cell of the first row belongs to the same
    // document but not to root, so it is refused, as is a null node.
    EXPECT_THROW(root.RemoveChild(root.Child(0).Child(0)), EXmlError);   // not a direct child
    EXPECT_THROW(root.RemoveChild(TXmlNode()), EXmlError);
}

// Walks as the readers nest them, deeper and wider than any small set of
// remembered positions: rows of groups of cells, lists walked side by side,
// a chain deeper than a few levels, and rows appended while walking.
TEST(XmlDocumentChildren, NestedAndSideBySideWalksReadEveryChildInPlace)
{
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("t"));
    TXmlNode left = root.AddChild(QStringLiteral("left"));
    TXmlNode right = root.AddChild(QStringLiteral("right"));
    for (int r = 0; r < 40; ++r) {
        TXmlNode row = left.AddChild(QStringLiteral("row"));
        row.SetAttribute(QStringLiteral("n"), QString::number(r));
        // The right rows are numbered from 100, so a position mixed up between the two lists shows
        // as a wrong number even at the same index.
        right.AddChild(QStringLiteral("row")).SetAttribute(QStringLiteral("n"), QString::number(100 + r));
        for (int g = 0; g < 30; ++g) {
            TXmlNode group = row.AddChild(QStringLiteral("g"));
            for (int c = 0; c < 3; ++c)
                group.AddChild(QStringLiteral("c"), QStringLiteral("%1.%2.%3").arg(r).arg(g).arg(c));
        }
    }
    TXmlNode deep = root.AddChild(QStringLiteral("deep"));
    for (int d = 0; d < 40; ++d) {
        deep.AddChild(QStringLiteral("leaf"), QString::number(d));
        // The handle moves on to the element just added, so every round builds one level lower.
        // Each level holds a leaf at index 0 and the next level at index 1; the last one stays
        // empty.
        deep = deep.AddChild(QStringLiteral("deep"));
    }

    for (int r = 0; r < left.ChildCount(); ++r) {
        const TXmlNode row = left.Child(r);
        ASSERT_EQ(row.Attribute(QStringLiteral("n")), QString::number(r));
        ASSERT_EQ(right.Child(r).Attribute(QStringLiteral("n")), QString::number(100 + r));
        for (int g = 0; g < row.ChildCount(); ++g) {
            const TXmlNode group = row.Child(g);
            for (int c = 0; c < group.ChildCount(); ++c)
                ASSERT_EQ(group.Child(c).Text(), QStringLiteral("%1.%2.%3").arg(r).arg(g).arg(c));
        }
    }
    // Down the chain and back up it, each level asked again after the ones below.
    std::vector<TXmlNode> chain{root.Child(2)};
    while (chain.back().ChildCount() == 2)
        chain.push_back(chain.back().Child(1));
    // The first element plus the 40 added below it make 41. The loop above stopped at the
    // innermost one, which has no children.
    ASSERT_EQ(chain.size(), 41u);
    // The test compares first and then lowers d, so the body runs from 39 down to 0. It skips the
    // empty innermost element and never takes the unsigned counter below zero.
    for (size_t d = chain.size() - 1; d-- > 0;) {
        ASSERT_EQ(chain[d].Child(0).Text(), QString::number(int(d)));
        ASSERT_EQ(chain[d].Child(1).NodeName(), QStringLiteral("deep"));
    }
    // Rows appended during a walk are counted and found at the end.
    for (int r = 0; r < 10; ++r) {
        ASSERT_EQ(left.Child(r).Attribute(QStringLiteral("n")), QString::number(r));
        left.AddChild(QStringLiteral("row")).SetAttribute(QStringLiteral("n"), QStringLiteral("new%1").arg(r));
        // There were 40 rows at the start and r + 1 have been added by now, so the count is 41 + r
        // and the newest row is at 40 + r.
        ASSERT_EQ(left.ChildCount(), 41 + r);
        ASSERT_EQ(left.Child(40 + r).Attribute(QStringLiteral("n")), QStringLiteral("new%1").arg(r));
    }
}

// Indentation grew with the depth, so every save of a deeply nested file
// grew it with the square of its depth (a 140 KB project file became
// hundreds of megabytes). Past eight levels the indentation stays where it
// is: a save stays within a few times the text it holds and reads back.
TEST(XmlDocumentWrite, DeepFilesKeepTheirSizeWhenSaved)
{
    const int depth = 30000;
    const QByteArray compact = QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
    TXmlDocument doc;
    doc.LoadFromBytes(compact, QStringLiteral("deep.xml"));
    const QByteArray saved = doc.SaveToBytes();
    // The input is 210,001 bytes, so the limit is 840,004. With at most eight tabs, a level costs
    // about 25 bytes for its two lines, some 750,000 in all; one tab per level would need about
    // 900 million.
    EXPECT_LT(saved.size(), 4 * compact.size());
    const QList<QByteArray> lines = saved.split('\n');
    for (int level : {0, 1, 7, 8, 9, 100, depth - 1}) {
        // Line number equals level on the way down. Levels 7, 8 and 9 get 7, 8 and 8 tabs, which
        // pins the point where the indentation stops growing. The innermost element holds only
        // text and so stands whole on one line.
        const QByteArray want = QByteArray(std::min(level, 8), '\t') + (level == depth - 1 ? "<a>x</a>" : "<a>");
        EXPECT_EQ(lines.value(level), want) << level;
    }

    TXmlDocument again;
    again.LoadFromBytes(saved, QStringLiteral("saved.xml"));
    int levels = 1;
    TXmlNode node = again.Root();
    // A loop and not a recursion, since 30,000 nested calls could use up the stack. When no
    // further child is found, node still holds the innermost element, which is checked next.
    for (TXmlNode next; !(next = node.FindChild(QStringLiteral("a"))).IsNull(); node = next)
        ++levels;
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node.Text(), QStringLiteral("x"));

    // The element-by-element writer lays a file out the same way.
    TTempProgramFolder folder;
    const QString path = folder.FilePath(QStringLiteral("written.xml"));
    TXmlFileWriter writer(path);
    for (int i = 0; i < depth; ++i)
        writer.StartElement(QStringLiteral("a"));
    for (int i = 0; i < depth; ++i)
        writer.EndElement();
    // The file is read only after Commit, and every started element has been ended by then.
    writer.Commit();
    TXmlDocument empty;
    // The writer was given no text, so the comparison needs a document without the "x" that the
    // first one holds.
    empty.LoadFromBytes(QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth), QStringLiteral("e"));
    EXPECT_TRUE(BytesEqual(empty.SaveToBytes(), folder.ReadFile(QStringLiteral("written.xml"))));
}

// Removing an element freed its subtree with one call per level: a child
// nested a million levels deep overflowed the stack.
TEST(XmlDocumentChildren, RemovingADeepChildUsesNoStackPerLevel)
{
    const int depth = 1000000;
    TXmlDocument doc;
    // The element b after the deep one shows that the removal takes out one child and leaves its
    // neighbour attached.
    doc.LoadFromBytes("<r>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "<b/></r>",
                      QStringLiteral("deep.xml"));
    TXmlNode root = doc.Root();
    // A stack overflow here would end the whole test program instead of failing one check, so
    // getting past this line is the main result.
    root.RemoveChild(root.FindChild(QStringLiteral("a")));
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.Child(0).NodeName(), QStringLiteral("b"));
    EXPECT_EQ(doc.SaveToBytes(), QByteArray("<r>\n\t<b />\n</r>\n"));
}
