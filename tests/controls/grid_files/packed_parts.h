#pragma once

// Packages whose parts are packed as the test says: deflated as tight as a
// hostile writer packs them, or stored as they are (the package writer of
// the program deflates fast, which packs a part of repeated elements some
// ten times less tight). And the tree the parser builds of a part, counted.

#include "controls/grid/files/containers/xml_part_weight.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <array>
#include <cctype>
#include <cstring>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace packedparts {

inline quint32 Crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ uchar(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The bytes deflated at the tightest level, without the zlib stream's
// header and checksum (as a zip entry holds them).
inline QByteArray Deflated(const QByteArray &bytes)
{
    const QByteArray z = qCompress(bytes, 9); // 4 bytes of size, then the zlib stream
    return z.mid(6, z.size() - 6 - 4);
}

enum class TPacking { Deflated, Stored };

struct TEntry {
    QString Name;
    QByteArray Bytes;
    TPacking Packing = TPacking::Deflated;
};

inline void Put(QByteArray &out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// A zip package of the entries, in their order.
inline QByteArray ZipOf(const std::vector<TEntry> &entries)
{
    QByteArray out, directory;
    for (const TEntry &e : entries) {
        const QByteArray name = e.Name.toUtf8();
        const bool stored = e.Packing == TPacking::Stored;
        const QByteArray data = stored ? e.Bytes : Deflated(e.Bytes);
        const quint32 crc = Crc32(e.Bytes);
        const quint32 at = quint32(out.size());
        const auto common = [&](QByteArray &to) {
            Put(to, 20, 2);                 // version needed
            Put(to, 0, 2);                  // flags
            Put(to, stored ? 0 : 8, 2);     // method
            Put(to, 0, 2);                  // time
            Put(to, 0x21, 2);               // date: 1980-01-01
            Put(to, crc, 4);
            Put(to, quint32(data.size()), 4);
            Put(to, quint32(e.Bytes.size()), 4);
            Put(to, quint32(name.size()), 2);
            Put(to, 0, 2); // extra field
        };
        out += QByteArray("PK\x03\x04", 4);
        common(out);
        out += name;
        out += data;
        directory += QByteArray("PK\x01\x02", 4);
        Put(directory, 20, 2); // made by
        common(directory);
        Put(directory, 0, 2); // comment
        Put(directory, 0, 2); // disk
        Put(directory, 0, 2); // internal attributes
        Put(directory, 0, 4); // external attributes
        Put(directory, at, 4);
        directory += name;
    }
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    out += QByteArray("PK\x05\x06", 4);
    Put(out, 0, 2);
    Put(out, 0, 2);
    Put(out, quint32(entries.size()), 2);
    Put(out, quint32(entries.size()), 2);
    Put(out, quint32(directory.size()), 4);
    Put(out, directoryAt, 4);
    Put(out, 0, 2);
    return out;
}

// What the parser builds of a part, given every kind of node to keep: the
// nodes the weighing counts at 64 bytes, and the attributes at 40 (with
// the names after blanks in processing instructions, which the weighing
// counts as attributes, as those of the declaration are, though the parser
// keeps them as text).
struct TTree {
    qint64 Elements = 0, Texts = 0, Comments = 0, Instructions = 0, Attributes = 0;
    bool operator==(const TTree &) const = default;
};

inline constexpr unsigned kEveryNode = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_comments |
                                       pugi::parse_pi | pugi::parse_declaration;

inline bool IsNameByte(char c)
{
    const uchar u = uchar(c);
    return std::isalnum(u) || u == '_' || u == ':' || u == '-' || u == '.' || u >= 0x80;
}

inline TTree TreeOf(const pugi::xml_document &doc)
{
    TTree t;
    std::vector<pugi::xml_node> todo{doc};
    while (!todo.empty()) {
        const pugi::xml_node n = todo.back();
        todo.pop_back();
        switch (n.type()) {
        case pugi::node_element: ++t.Elements; break;
        case pugi::node_pcdata:
        case pugi::node_cdata: ++t.Texts; break;
        case pugi::node_comment: ++t.Comments; break;
        case pugi::node_pi: {
            ++t.Instructions;
            const QByteArray v = n.value();
            for (qsizetype i = 0; i < v.size(); ++i)
                t.Attributes += IsNameByte(v[i]) && (i == 0 || std::strchr(" \t\r\n", v[i - 1]));
            break;
        }
        case pugi::node_declaration: ++t.Instructions; break;
        default: break;
        }
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            ++t.Attributes;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            todo.push_back(c);
    }
    return t;
}

// The tree of the bytes as the parser reads them (its encoding found as
// the weighing finds it, or taken as UTF-8), and whether they parsed.
inline TTree ParsedTree(const QByteArray &bytes, gridxml::TPartEncoding encoding, bool *parsed = nullptr)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.constData(), size_t(bytes.size()), kEveryNode,
                        encoding == gridxml::TPartEncoding::Utf8 ? pugi::encoding_utf8 : pugi::encoding_auto);
    if (parsed)
        *parsed = bool(r);
    return TreeOf(doc);
}

inline TTree WeighedTree(const gridxml::TPartWeight &w)
{
    return {w.Elements, w.Texts, w.Comments, w.Instructions, w.Attributes};
}

} // namespace packedparts
