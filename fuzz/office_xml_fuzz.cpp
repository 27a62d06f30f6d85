// The pull reader of the large parts of office packages (sheets, shared
// strings), and the weighing of the parts parsed whole. Invariants:
//  - any bytes end in the end of the document or an error, in steps no more
//    than the bytes there are;
//  - starts and ends pair up: never an end without its start, and the end of
//    the document only when every element has ended, with the same name;
//  - the weighing counts no fewer elements, texts, comments, instructions
//    and attributes than the parser builds of the same bytes (whatever it
//    makes of their encoding, taken as UTF-8 or found as the parser finds
//    it), and the same fed in blocks of any size as whole.

#include "controls/grid/files/containers/grid_xml_pull.h"
#include "controls/grid/files/containers/xml_part_weight.h"
#include "fuzz_target.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace office_xml_fuzz {

namespace {

[[noreturn]] void Fail(const char *why)
{
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

// The parser's tree of the bytes with every kind of node kept, against the
// weighing's counts; and the weighing fed in blocks against it whole.
void CheckWeight(const QByteArray &bytes, gridxml::TPartEncoding encoding, qsizetype block)
{
    const gridxml::TPartWeight whole = gridxml::WeighPart(bytes, encoding, 1);
    gridxml::TPartWeight fed;
    fed.Bytes = bytes.size();
    {
        gridxml::TPartWeigher weigh(encoding, fed);
        for (qsizetype at = 0; at < bytes.size(); at += block)
            weigh.Feed(QByteArrayView(bytes).sliced(at, std::min(block, bytes.size() - at)));
        weigh.Finish();
    }
    if (!whole.Whole || fed.Elements != whole.Elements || fed.Texts != whole.Texts || fed.Comments != whole.Comments ||
        fed.Instructions != whole.Instructions || fed.Attributes != whole.Attributes ||
        fed.Utf8Bytes != whole.Utf8Bytes || fed.Walked != bytes.size())
        Fail("the weighing fed in blocks differs from the weighing whole");
    pugi::xml_document doc;
    (void)doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                          pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_comments | pugi::parse_pi |
                              pugi::parse_declaration,
                          encoding == gridxml::TPartEncoding::Utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
    qint64 elements = 0, texts = 0, comments = 0, instructions = 0, attributes = 0;
    std::vector<pugi::xml_node> todo{doc};
    while (!todo.empty()) {
        const pugi::xml_node n = todo.back();
        todo.pop_back();
        const pugi::xml_node_type t = n.type();
        elements += t == pugi::node_element;
        texts += t == pugi::node_pcdata || t == pugi::node_cdata;
        comments += t == pugi::node_comment;
        instructions += t == pugi::node_pi || t == pugi::node_declaration;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            ++attributes;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            todo.push_back(c);
    }
    if (elements > whole.Elements || texts > whole.Texts || comments > whole.Comments ||
        instructions > whole.Instructions || attributes > whole.Attributes) {
        std::fprintf(stderr, "tree %lld %lld %lld %lld %lld, weighed %lld %lld %lld %lld %lld\n", (long long)elements,
                     (long long)texts, (long long)comments, (long long)instructions, (long long)attributes,
                     (long long)whole.Elements, (long long)whole.Texts, (long long)whole.Comments,
                     (long long)whole.Instructions, (long long)whole.Attributes);
        Fail("the weighing counted fewer nodes than the parser built");
    }
}

// One walk of the pull reader over the bytes with text handed on in blocks
// of `block` bytes (0: the reader's own): every token in order, texts run
// together as a reader joins them, and the bytes a copier keeps (RawBefore
// and RawToken of every token).
struct TWalk {
    std::vector<std::string> Tokens;
    QByteArray Raw;
    bool Valid = false;
};

TWalk Walk(QByteArray bytes, size_t block)
{
    gridxml::SetPullTextBlockForTests(block);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    gridxml::TXmlPull xml(&device);
    std::vector<std::string> open;
    QString value;
    TWalk w;
    const size_t size = size_t(bytes.size());
    for (size_t steps = 0;; ++steps) {
        if (steps > 2 * size + 4)
            Fail("more tokens than bytes");
        const gridxml::TXmlPull::TToken t = xml.Next();
        if (t == gridxml::TXmlPull::Invalid) {
            if (xml.ErrorString().isEmpty())
                Fail("an error without a message");
            break;
        }
        w.Raw += QByteArray(xml.RawBefore().data(), qsizetype(xml.RawBefore().size()));
        w.Raw += QByteArray(xml.RawToken().data(), qsizetype(xml.RawToken().size()));
        if (t == gridxml::TXmlPull::EndDocument) {
            if (!open.empty())
                Fail("the document ended with open elements");
            w.Valid = true;
            break;
        }
        if (t == gridxml::TXmlPull::StartElement) {
            open.emplace_back(xml.QualifiedName());
            (void)xml.Attribute("r", value);
            (void)xml.HasAttribute("t");
            w.Tokens.push_back("<" + open.back() + " " + value.toStdString());
        } else if (t == gridxml::TXmlPull::EndElement) {
            if (open.empty() || open.back() != xml.QualifiedName())
                Fail("an end that matches no start");
            open.pop_back();
            w.Tokens.push_back("/");
        } else {
            const std::string text = xml.Text().toString().toStdString();
            if (text.empty())
                continue; // blanks outside the root, passed over
            if (!w.Tokens.empty() && w.Tokens.back().front() == '"')
                w.Tokens.back() += text;
            else
                w.Tokens.push_back('"' + text);
        }
    }
    gridxml::SetPullTextBlockForTests(0);
    return w;
}

} // namespace

extern "C" int LW_FUZZ_TEST(office_xml)(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype block = size > 0 ? qsizetype(data[size - 1] % 13) + 1 : 1;
    CheckWeight(bytes, gridxml::TPartEncoding::Detect, block);
    CheckWeight(bytes, gridxml::TPartEncoding::Utf8, block);
    // Text handed on in blocks of any size reads as whole, and a copier of
    // every token's bytes gives the document back as it was.
    const TWalk whole = Walk(bytes, 0);
    const TWalk cut = Walk(bytes, 16 + size_t(size > 0 ? data[0] % 32 : 0));
    if (whole.Valid != cut.Valid)
        Fail("text cut in blocks changed whether the document reads");
    if (whole.Valid && (whole.Tokens != cut.Tokens || whole.Raw != bytes || cut.Raw != bytes))
        Fail("text cut in blocks reads otherwise, or a copy of its tokens is not the document");
    return 0;
}

} // namespace office_xml_fuzz
