// The XML layer every project, settings, language and job file goes through.
// Invariants:
//  - loading either succeeds or raises EXmlError (nothing else escapes);
//  - a loaded tree saved and loaded again has the same elements, texts and
//    attributes (lossless round trip), and its bytes settle after one save;
//  - text set through the API comes back as set after a save and a load, or is
//    refused with EXmlError before the tree changes (NUL, lone surrogates).

#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "fuzz_target.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace xml_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "xml invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// A flat dump of what the API exposes, to compare two trees.
void Dump(const TXmlNode &node, QString &out, int depth)
{
    if (depth > 200)
        return;
    out += QLatin1Char('<') + node.NodeName() + QLatin1Char('>');
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const QString name = node.AttributeName(i);
        out += QLatin1Char(' ') + name + QLatin1Char('=') + node.Attribute(name);
    }
    out += QLatin1Char('|') + node.Text() + QLatin1Char('|');
    for (int i = 0; i < node.ChildCount(); ++i)
        Dump(node.Child(i), out, depth + 1);
    out += QLatin1Char('/');
}

QString DumpOf(const TXmlDocument &doc)
{
    QString out;
    if (!doc.Root().IsNull())
        Dump(doc.Root(), out, 0);
    return out;
}

void CheckLoadedRoundTrip(const QByteArray &bytes)
{
    TXmlDocument doc;
    try {
        doc.LoadFromBytes(bytes, QStringLiteral("input"));
    } catch (const EXmlError &) {
        if (!doc.IsEmpty())
            Fail("a failed load changed the document");
        return;
    }
    const QByteArray saved = doc.SaveToBytes();
    TXmlDocument again;
    try {
        again.LoadFromBytes(saved, QStringLiteral("saved"));
    } catch (const EXmlError &e) {
        Fail("a saved document does not load", e.Message() + QStringLiteral(" / ") + QString::fromUtf8(saved));
    }
    const QString first = DumpOf(doc);
    const QString second = DumpOf(again);
    if (first != second)
        Fail("save/load changed the tree", first + QStringLiteral(" => ") + second);
    // An element with an empty text is written "<a></a>" and read back as
    // "<a />" (the same empty text): from the second save on the bytes stay.
    const QByteArray resaved = again.SaveToBytes();
    TXmlDocument third;
    third.LoadFromBytes(resaved, QStringLiteral("second"));
    if (DumpOf(third) != first)
        Fail("a second save/load changed the tree");
    if (third.SaveToBytes() != resaved)
        Fail("a third save differs from the second");
}

// The input split in two halves becomes a text and an attribute value.
void CheckSetValueRoundTrip(const uint8_t *data, size_t size)
{
    const size_t half = size / 2;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(half / 2));
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data + half), qsizetype(size - half));
    TXmlDocument doc;
    TXmlNode root = doc.AddRoot(QStringLiteral("Root"));
    TXmlNode child = root.AddChild(QStringLiteral("Value"));
    bool textSet = true;
    try {
        child.SetText(text);
    } catch (const EXmlError &) {
        textSet = false;
        if (!child.Text().isEmpty())
            Fail("a refused text changed the element");
        if (!text.contains(QChar(0)) && text.isValidUtf16())
            Fail("a keepable text was refused", text);
    }
    if (textSet && (text.contains(QChar(0)) || !text.isValidUtf16()))
        Fail("an unkeepable text was taken");
    try {
        root.SetAttribute(QStringLiteral("v"), value);
    } catch (const EXmlError &) {
        if (!value.contains(QChar(0)))
            Fail("a keepable attribute value was refused", value);
        return;
    }
    doc.AddComment(value.left(20).remove(QChar(0)));
    TXmlDocument back;
    back.LoadFromBytes(doc.SaveToBytes(), QStringLiteral("saved"));
    if (textSet && back.Root().FindChild(QStringLiteral("Value")).Text() != text)
        Fail("element text changed on a round trip", text);
    if (back.Root().Attribute(QStringLiteral("v")) != value)
        Fail("attribute value changed on a round trip", value);
}

} // namespace

extern "C" int LW_FUZZ_TEST(xml)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CheckLoadedRoundTrip(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    CheckSetValueRoundTrip(data, size);
    return 0;
}

} // namespace xml_fuzz
