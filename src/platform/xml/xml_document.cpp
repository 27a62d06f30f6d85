#include "platform/xml/xml_document.h"

#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// Comments are kept so that a comment written after the root (table files carry
// their software version that way) survives a load/save round trip. They never
// count as children. Declarations, DOCTYPE and processing instructions are
// skipped. Whitespace-only text is kept where it is an element's whole content
// (a password of blanks is a value); between elements it is layout and dropped.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single;

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString FromUtf8(const char *text)
{
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; inside a
    // document it is a character of the text.
    const QString result = QString::fromUtf8(text);
    if (static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB
        && static_cast<unsigned char>(text[2]) == 0xBF)
        return QChar(0xFEFF) + result;
    return result;
}

pugi::xml_node Wrap(pugi::xml_node_struct *node)
{
    return pugi::xml_node(node);
}

// Positional access to the element children of one element is O(n) in pugixml.
// Callers walk rows as "for i < ChildCount(): Child(i)", often with inner loops
// over each row's own children (and theirs), so each thread remembers, per
// parent, the child count and the last position asked for. A walk stays
// amortised O(1) per step whatever its nesting: an entry is never given up for
// a parent below it, so the outer loops keep theirs while the inner loops come
// and go. A change that frees nodes (removal, load, clear, a document's end)
// bumps the generation and drops every remembered answer; appending a child
// only updates its parent's count.
std::atomic<quint64> gGeneration{1};

struct TChildCache
{
    pugi::xml_node_struct *Parent = nullptr;
    int Count = -1;
    int Index = -1;
    pugi::xml_node_struct *Node = nullptr;
    quint64 Used = 0;
};

struct TChildCaches
{
    // Enough for a few walks side by side; more only while the nesting is deeper.
    static constexpr size_t kSize = 16;
    static constexpr size_t kMaxSize = 512;
    quint64 Generation = 0;
    quint64 Clock = 0;
    size_t Last = 0;   // the entry of the latest lookup, looked at first
    std::vector<TChildCache> Entries;
};
thread_local TChildCaches gCaches;

void Changed()
{
    gGeneration.fetch_add(1, std::memory_order_relaxed);
}

void Current_Caches()
{
    const quint64 generation = gGeneration.load(std::memory_order_relaxed);
    if (gCaches.Generation != generation) {
        gCaches.Entries.clear();
        gCaches.Last = 0;
        gCaches.Generation = generation;
    }
}

// `parent` gained a last child. This thread's entry for it stays right (the
// positions before the new child do not move); every other thread's cache is
// dropped, as it cannot be reached from here.
void Child_Appended(pugi::xml_node_struct *parent)
{
    const quint64 before = gGeneration.fetch_add(1, std::memory_order_relaxed);
    if (gCaches.Generation != before)
        return;
    gCaches.Generation = before + 1;
    for (TChildCache &entry : gCaches.Entries) {
        if (entry.Parent == parent && entry.Count >= 0)
            ++entry.Count;
    }
}

TChildCache &CacheFor(pugi::xml_node_struct *parent)
{
    Current_Caches();
    std::vector<TChildCache> &entries = gCaches.Entries;
    const quint64 now = ++gCaches.Clock;
    if (gCaches.Last < entries.size() && entries[gCaches.Last].Parent == parent) {
        entries[gCaches.Last].Used = now;
        return entries[gCaches.Last];
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Parent == parent) {
            entries[i].Used = now;
            gCaches.Last = i;
            return entries[i];
        }
    }
    size_t slot = entries.size();
    if (entries.size() >= TChildCaches::kSize) {
        // The least recently used entry that is no ancestor of `parent`: the
        // loops around the one asking go on after it.
        bool ancestor[TChildCaches::kMaxSize];
        std::fill_n(ancestor, entries.size(), false);
        for (pugi::xml_node_struct *up = Wrap(parent).parent().internal_object(); up;
             up = Wrap(up).parent().internal_object()) {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].Parent == up)
                    ancestor[i] = true;
            }
        }
        quint64 oldest = ~quint64(0);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!ancestor[i] && entries[i].Used < oldest) {
                oldest = entries[i].Used;
                slot = i;
            }
        }
        if (slot == entries.size() && entries.size() >= TChildCaches::kMaxSize) {
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].Used < oldest) {
                    oldest = entries[i].Used;
                    slot = i;
                }
            }
        }
    }
    if (slot == entries.size())
        entries.emplace_back();
    entries[slot] = TChildCache();
    entries[slot].Parent = parent;
    entries[slot].Used = now;
    gCaches.Last = slot;
    return entries[slot];
}

pugi::xml_node NextElement(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

pugi::xml_node PreviousElement(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.previous_sibling();
    return node;
}

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

// A bad name would be written as is and make the saved file unreadable.
void CheckName(const QString &name, const char *what)
{
    bool ok = !name.isEmpty() && IsNameStart(name.front());
    for (qsizetype i = 1; ok && i < name.size(); ++i)
        ok = IsNameChar(name.at(i));
    if (!ok)
        throw EXmlError(QStringLiteral("\"%1\" is not a valid XML %2 name").arg(name, QLatin1String(what)));
}

// Text that cannot survive a save and a load is refused before it reaches the
// tree (see Xml_Unkept_Text).
void CheckText(QStringView text, const char *what)
{
    const QString why = Xml_Unkept_Text(text, QLatin1String(what));
    if (!why.isEmpty())
        throw EXmlError(why);
}

// pugixml frees a removed subtree with one stack frame per level, so a file
// nested a million levels deep would overflow the stack: the subtree is taken
// apart from its leaves first, each removal then frees one node.
void Remove_Subtree(pugi::xml_node parent, pugi::xml_node child)
{
    pugi::xml_node node = child;
    for (;;) {
        while (node.first_child())
            node = node.first_child();
        if (node == child)
            break;
        pugi::xml_node up = node.parent();
        up.remove_child(node);
        node = up;
    }
    parent.remove_child(child);
}

// Indentation stops growing at this depth. A file nested thousands of levels
// deep would otherwise grow with the square of its depth on every save (a
// 140 KB file became hundreds of megabytes); no file of ours nests this deep,
// so what people read keeps its layout.
constexpr size_t kMaxIndentDepth = 8;

// The document writer. One element per line, indented with one tab per level;
// an element whose only child is a text keeps it on its line; text beside other
// nodes (mixed content) is written exactly where it stands, with no layout
// after it. A reader drops whitespace-only text that is not an element's only
// content as layout, so such text is written as character references and comes
// back. A reader turns a raw CR into LF, so every CR of a text is a reference.
class TTreeWriter
{
public:
    std::string Text;
    // Called with the text so far when it has grown past the chunk size (a
    // file is written in chunks instead of being held whole).
    std::function<void(std::string &)> Flush;
    static constexpr size_t kChunk = 1 << 16;

    void Write(const pugi::xml_node &document);

private:
    enum : unsigned { kNewline = 1, kIndentFlag = 2 };
    void Indent(unsigned depth) { Text.append(std::min<size_t>(depth, kMaxIndentDepth), '\t'); }
    void Maybe_Flush()
    {
        if (Flush && Text.size() >= kChunk)
            Flush(Text);
    }
    void Element_Start(const pugi::xml_node &node);
    void Character_Data(const pugi::xml_node &node);
    void Escaped_Text(const char *s, bool whitespaceAsReferences);
    void Attribute_Value(const char *s);
};

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void Append_Reference(std::string &out, unsigned char c)
{
    // Two digits, as attribute values have always been written.
    out += "&#";
    out += char('0' + c / 10);
    out += char('0' + c % 10);
    out += ';';
}

void TTreeWriter::Escaped_Text(const char *s, bool whitespaceAsReferences)
{
    const char *run = s;
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        const char *escape = nullptr;
        switch (c) {
        case '&': escape = "&amp;"; break;
        case '<': escape = "&lt;"; break;
        case '>': escape = "&gt;"; break;
        case '\r': escape = "&#13;"; break;
        case '\t': escape = whitespaceAsReferences ? "&#9;" : nullptr; break;
        case '\n': escape = whitespaceAsReferences ? "&#10;" : nullptr; break;
        case ' ': escape = whitespaceAsReferences ? "&#32;" : nullptr; break;
        default:
            if (c < 32) {
                Text.append(run, size_t(s - run));
                Append_Reference(Text, c);
                run = s + 1;
            }
            continue;
        }
        if (!escape)
            continue;
        Text.append(run, size_t(s - run));
        Text += escape;
        run = s + 1;
    }
    Text.append(run, size_t(s - run));
}

void TTreeWriter::Attribute_Value(const char *s)
{
    const char *run = s;
    for (; *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c >= 32 && c != '&' && c != '<' && c != '"')
            continue;
        Text.append(run, size_t(s - run));
        switch (c) {
        case '&': Text += "&amp;"; break;
        case '<': Text += "&lt;"; break;
        case '"': Text += "&quot;"; break;
        default: Append_Reference(Text, c);
        }
        run = s + 1;
    }
    Text.append(run, size_t(s - run));
}

void TTreeWriter::Character_Data(const pugi::xml_node &node)
{
    const char *value = node.value();
    if (node.type() == pugi::node_cdata) {
        // "]]>" cannot stand inside a section: it is split over two.
        const char *s = value;
        do {
            Text += "<![CDATA[";
            const char *start = s;
            while (*s && !(s[0] == ']' && s[1] == ']' && s[2] == '>'))
                ++s;
            if (*s)
                s += 2;
            Text.append(start, size_t(s - start));
            Text += "]]>";
        } while (*s);
        return;
    }
    bool whitespaceOnly = *value != 0;
    for (const char *s = value; *s && whitespaceOnly; ++s)
        whitespaceOnly = IsXmlSpace(*s);
    const bool onlyChild = !node.previous_sibling() && !node.next_sibling();
    Escaped_Text(value, whitespaceOnly && !onlyChild);
}

void TTreeWriter::Element_Start(const pugi::xml_node &node)
{
    Text += '<';
    Text += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        Text += ' ';
        Text += a.name();
        Text += "=\"";
        Attribute_Value(a.value());
        Text += '"';
    }
}

// An element with text among its children: a reader keeps every character
// between them, so layout written there would come back as text.
bool HoldsText(const pugi::xml_node &node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            return true;
    return false;
}

void TTreeWriter::Write(const pugi::xml_node &document)
{
    unsigned flags = kIndentFlag;
    unsigned depth = 0;
    // Per depth: the nodes there stand beside text, so nothing is laid out
    // between them.
    std::vector<bool> bare{false};
    pugi::xml_node node = document.first_child();
    if (!node)
        return;
    for (;;) {
        bool descend = false;
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            Character_Data(node);
            flags = 0;
        } else {
            if (bare[depth])
                flags = 0;
            if (flags & kNewline)
                Text += '\n';
            if (flags & kIndentFlag)
                Indent(depth);
            flags = bare[depth] ? 0 : kNewline | kIndentFlag;
            if (type == pugi::node_element) {
                Element_Start(node);
                const pugi::xml_node first = node.first_child();
                if (!first) {
                    Text += " />";
                } else if (!first.next_sibling()
                           && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
                    Text += '>';
                    Character_Data(first);
                    Text += "</";
                    Text += node.name();
                    Text += '>';
                } else {
                    Text += '>';
                    descend = true;
                }
            } else if (type == pugi::node_comment) {
                Text += "<!--";
                Text += node.value();
                Text += "-->";
            }
            // Declarations, DOCTYPE and processing instructions never reach the tree.
        }
        Maybe_Flush();
        if (descend) {
            bare.push_back(HoldsText(node));
            node = node.first_child();
            ++depth;
            continue;
        }
        // On to the next node: close every element whose children are done.
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == document) {
                if (flags & kNewline)
                    Text += '\n';
                return;
            }
            if (bare.back())
                flags = 0;
            bare.pop_back();
            --depth;
            if (flags & kNewline)
                Text += '\n';
            if (flags & kIndentFlag)
                Indent(depth);
            Text += "</";
            Text += node.name();
            Text += '>';
            flags = bare[depth] ? 0 : kNewline | kIndentFlag;
        }
        node = node.next_sibling();
    }
}

std::string Serialized(const pugi::xml_document &doc)
{
    TTreeWriter writer;
    writer.Write(doc);
    return std::move(writer.Text);
}

// "--" may not appear in a comment, nor may it end with "-". A CR would come
// back as LF; comments are notes, so it is simply dropped.
std::string CommentText(const QString &text)
{
    QString safe = text;
    safe.remove(QChar(u'\r'));
    safe.remove(QChar(u'\0'));
    while (safe.contains(QLatin1String("--")))
        safe.replace(QLatin1String("--"), QLatin1String("- -"));
    if (safe.endsWith(u'-'))
        safe += u' ';
    return Utf8(safe);
}

void RequireNode(pugi::xml_node_struct *node, const char *operation)
{
    if (!node)
        throw EXmlError(QStringLiteral("XML %1 on a missing element").arg(QLatin1String(operation)));
}

// The parser reports the offset in its (UTF-8) working buffer; rebuild that
// buffer to turn the offset into line and column.
QByteArray WorkingBuffer(const QByteArray &raw, pugi::xml_encoding encoding)
{
    switch (encoding) {
    case pugi::encoding_utf8:
        return raw;
    case pugi::encoding_utf16_le:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(raw).operator QString().toUtf8();
    case pugi::encoding_utf16_be:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(raw).operator QString().toUtf8();
    case pugi::encoding_utf32_le:
        return QStringDecoder(QStringDecoder::Utf32LE).decode(raw).operator QString().toUtf8();
    case pugi::encoding_utf32_be:
        return QStringDecoder(QStringDecoder::Utf32BE).decode(raw).operator QString().toUtf8();
    case pugi::encoding_latin1:
        return QString::fromLatin1(raw).toUtf8();
    default:
        return raw;
    }
}

QString Position(const QByteArray &buffer, ptrdiff_t offset)
{
    if (offset < 0)
        offset = 0;
    if (offset > buffer.size())
        offset = buffer.size();
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (buffer.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // Columns count characters, not bytes: skip UTF-8 continuation bytes.
    int column = 1;
    for (qsizetype i = lineStart; i < offset; ++i) {
        if ((static_cast<unsigned char>(buffer.at(i)) & 0xC0) != 0x80)
            ++column;
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Bytes that are no UTF-8 reach the tree as they stand; every reader sees
// them as U+FFFD. They are replaced by that character in the tree itself, so
// a name read from the document finds its node again and a save writes what
// was read.
//
// A text node left empty (a character reference to NUL, an empty CDATA
// section) is dropped: it would hide the element's next text from Text()
// until a save removed it, so a save and a load would change what is read.
class TUtf8Repair : public pugi::xml_tree_walker
{
public:
    std::vector<pugi::xml_node> Empty_Text;

    bool for_each(pugi::xml_node &node) override
    {
        if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !*node.value()) {
            Empty_Text.push_back(node);
            return true;
        }
        if (!Valid(node.name()))
            node.set_name(Fixed(node.name()).c_str());
        if (!Valid(node.value()))
            node.set_value(Fixed(node.value()).c_str());
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            if (!Valid(a.name()))
                a.set_name(Fixed(a.name()).c_str());
            if (!Valid(a.value()))
                a.set_value(Fixed(a.value()).c_str());
        }
        return true;
    }

private:
    static bool Valid(const char *text)
    {
        // Plain ASCII, the usual case, needs no decoder.
        const char *p = text;
        while (*p && static_cast<unsigned char>(*p) < 0x80)
            ++p;
        return !*p || QByteArrayView(text).isValidUtf8();
    }
    static std::string Fixed(const char *text) { return FromUtf8(text).toStdString(); }
};

void Repair_Utf8(pugi::xml_document &doc)
{
    TUtf8Repair repair;
    doc.traverse(repair);
    for (pugi::xml_node node : repair.Empty_Text)
        node.parent().remove_child(node);
    // Two texts next to each other (a processing instruction or an empty text
    // stood between them) would be one text after a save: join them now.
    struct TAdjacent : pugi::xml_tree_walker
    {
        std::vector<pugi::xml_node> First;
        bool for_each(pugi::xml_node &node) override
        {
            if (node.type() == pugi::node_pcdata && node.next_sibling().type() == pugi::node_pcdata
                && (node.previous_sibling().type() != pugi::node_pcdata))
                First.push_back(node);
            return true;
        }
    } adjacent;
    doc.traverse(adjacent);
    for (pugi::xml_node node : adjacent.First) {
        std::string joined = node.value();
        while (node.next_sibling().type() == pugi::node_pcdata) {
            joined += node.next_sibling().value();
            node.parent().remove_child(node.next_sibling());
        }
        node.set_value(joined.c_str());
    }
}

// Parses `data` in place: it must stay alive and unchanged as long as the
// result. In-place parsing overwrites the text, so on an error `original`
// supplies it again to locate the error.
std::unique_ptr<pugi::xml_document> Parse(QByteArray &data, pugi::xml_encoding encoding, const QString &source,
                                          const std::function<QByteArray()> &original)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_buffer_inplace(data.data(), size_t(data.size()), kParseFlags, encoding);
    if (!result) {
        throw EXmlError(QStringLiteral("XML error in %1 at %2: %3")
                            .arg(source, Position(WorkingBuffer(original(), result.encoding), result.offset),
                                 QString::fromUtf8(result.description())));
    }
    Repair_Utf8(*doc);
    // The parser accepts a second top-level element or stray text after the
    // root; both make the file something no other reader accepts.
    int elements = 0;
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && ++elements > 1)
            throw EXmlError(QStringLiteral("XML error in %1: more than one root element (<%2> after <%3>)")
                                .arg(source, FromUtf8(n.name()), FromUtf8(doc->document_element().name())));
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            throw EXmlError(QStringLiteral("XML error in %1: text outside the root element").arg(source));
    }
    return doc;
}

} // namespace

// ---- TXmlNode -------------------------------------------------------------------

QString TXmlNode::NodeName() const
{
    return FromUtf8(Wrap(FNode).name());
}

QString TXmlNode::Text() const
{
    return FromUtf8(Wrap(FNode).text().get());
}

void TXmlNode::SetText(const QString &text)
{
    RequireNode(FNode, "text change");
    CheckText(text, "text of an XML element");
    pugi::xml_node node = Wrap(FNode);
    // A text written into CDATA would keep a CR raw; element text is always
    // written as ordinary (escaped) text.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_cdata) {
            node.insert_child_before(pugi::node_pcdata, child);
            node.remove_child(child);
            break;
        }
        if (child.type() == pugi::node_pcdata)
            break;
    }
    // Only text nodes change: the element children keep their positions.
    node.text().set(Utf8(text).c_str());
}

int TXmlNode::ChildCount() const
{
    if (!FNode)
        return 0;
    TChildCache &cache = CacheFor(FNode);
    if (cache.Count < 0) {
        int count = 0;
        for (pugi::xml_node n = NextElement(Wrap(FNode).first_child()); n; n = NextElement(n.next_sibling()))
            ++count;
        cache.Count = count;
    }
    return cache.Count;
}

TXmlNode TXmlNode::Child(int index) const
{
    if (index < 0 || index >= ChildCount())
        throw EListError::OutOfBounds(index);
    TChildCache &cache = CacheFor(FNode);
    pugi::xml_node n;
    int at;
    if (cache.Node && cache.Index <= index) {
        n = Wrap(cache.Node);
        at = cache.Index;
    } else if (cache.Node && cache.Index - index < index) {
        // Closer to the last position than to the start: walk back (reverse loops).
        n = Wrap(cache.Node);
        at = cache.Index;
        while (at > index) {
            n = PreviousElement(n.previous_sibling());
            --at;
        }
    } else if (cache.Count - 1 - index < index) {
        // Closer to the end than to the start (a walk from the last row back).
        n = PreviousElement(Wrap(FNode).last_child());
        at = cache.Count - 1;
        while (at > index) {
            n = PreviousElement(n.previous_sibling());
            --at;
        }
    } else {
        n = NextElement(Wrap(FNode).first_child());
        at = 0;
    }
    while (at < index) {
        n = NextElement(n.next_sibling());
        ++at;
    }
    cache.Index = index;
    cache.Node = n.internal_object();
    return TXmlNode(n.internal_object());
}

TXmlNode TXmlNode::FindChild(const QString &name) const
{
    if (!FNode)
        return TXmlNode();
    return TXmlNode(Wrap(FNode).child(Utf8(name).c_str()).internal_object());
}

TXmlNode TXmlNode::AddChild(const QString &name)
{
    RequireNode(FNode, "child insertion");
    CheckName(name, "element");
    pugi::xml_node child = Wrap(FNode).append_child(Utf8(name).c_str());
    Child_Appended(FNode);
    return TXmlNode(child.internal_object());
}

TXmlNode TXmlNode::AddChild(const QString &name, const QString &text)
{
    CheckText(text, "text of an XML element");
    TXmlNode child = AddChild(name);
    child.SetText(text);
    return child;
}

void TXmlNode::AddComment(const QString &text)
{
    RequireNode(FNode, "comment insertion");
    // A comment is no child: the element children keep their positions.
    Wrap(FNode).append_child(pugi::node_comment).set_value(CommentText(text).c_str());
}

void TXmlNode::RemoveChild(const TXmlNode &child)
{
    RequireNode(FNode, "child removal");
    if (!child.FNode || Wrap(child.FNode).parent() != Wrap(FNode))
        throw EXmlError(QStringLiteral("Element <%1> has no such child").arg(NodeName()));
    Remove_Subtree(Wrap(FNode), Wrap(child.FNode));
    Changed();
}

int TXmlNode::AttributeCount() const
{
    int count = 0;
    for (pugi::xml_attribute a = Wrap(FNode).first_attribute(); a; a = a.next_attribute())
        ++count;
    return count;
}

QString TXmlNode::AttributeName(int index) const
{
    int at = 0;
    for (pugi::xml_attribute a = Wrap(FNode).first_attribute(); a; a = a.next_attribute(), ++at) {
        if (at == index && index >= 0)
            return FromUtf8(a.name());
    }
    throw EListError::OutOfBounds(index);
}

bool TXmlNode::HasAttribute(const QString &name) const
{
    return bool(Wrap(FNode).attribute(Utf8(name).c_str()));
}

QString TXmlNode::Attribute(const QString &name) const
{
    if (!FNode)
        throw EXmlError(QStringLiteral("Attribute \"%1\" read from a missing element").arg(name));
    const pugi::xml_attribute a = Wrap(FNode).attribute(Utf8(name).c_str());
    if (!a)
        throw EXmlError(QStringLiteral("Element <%1> has no attribute \"%2\"").arg(NodeName(), name));
    return FromUtf8(a.value());
}

QString TXmlNode::AttributeDef(const QString &name, const QString &defaultValue) const
{
    const pugi::xml_attribute a = Wrap(FNode).attribute(Utf8(name).c_str());
    return a ? FromUtf8(a.value()) : defaultValue;
}

void TXmlNode::SetAttribute(const QString &name, const QString &value)
{
    RequireNode(FNode, "attribute change");
    CheckText(value, "value of an XML attribute");
    // UTF-8 straight from the string (no second copy): files of many
    // thousand rows set hundreds of thousands of attributes.
    const QByteArray key = name.toUtf8();
    pugi::xml_node node = Wrap(FNode);
    pugi::xml_attribute a = node.attribute(key.constData());
    if (!a) {
        CheckName(name, "attribute");
        a = node.append_attribute(key.constData());
    }
    a.set_value(value.toUtf8().constData());
}

// ---- TXmlDocument ---------------------------------------------------------------

TXmlDocument::TXmlDocument() : FDoc(std::make_unique<pugi::xml_document>()) {}

TXmlDocument::~TXmlDocument()
{
    Changed();
}

// A failed load leaves the document as it was, so a caller that goes on after
// the error never saves a half-read tree over a good file.
void TXmlDocument::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlError(QStringLiteral("Cannot read XML file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EXmlError(QStringLiteral("Cannot read XML file \"%1\": %2").arg(fileName, file.errorString()));
    LoadFromBytes(data, QStringLiteral("\"%1\"").arg(fileName));
}

void TXmlDocument::LoadFromBytes(const QByteArray &bytes, const QString &source)
{
    QByteArray data = bytes;
    data.detach();
    FDoc = Parse(data, pugi::encoding_auto, source, [&bytes] { return bytes; });
    FBuffer = std::move(data);
    Changed();
}

void TXmlDocument::LoadFromString(const QString &xml)
{
    QByteArray data = xml.toUtf8();
    FDoc = Parse(data, pugi::encoding_utf8, QStringLiteral("text"), [&xml] { return xml.toUtf8(); });
    FBuffer = std::move(data);
    Changed();
}

void TXmlDocument::SaveToFile(const QString &fileName) const
{
    // Written to a temporary file next to the target and renamed over it only
    // when every byte is on the disk; any failure leaves the old file
    // untouched. The text goes out in chunks as it is produced: a large
    // document is never held whole a second time.
    TAtomicFileWriter file(fileName);
    if (file.Failed())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.Reason()));
    TTreeWriter writer;
    writer.Text.reserve(TTreeWriter::kChunk + 4096);
    writer.Flush = [&file](std::string &text) {
        file.Write(text.data(), qint64(text.size()));
        text.clear();
    };
    writer.Write(*FDoc);
    writer.Flush(writer.Text);
    if (!file.Commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.Reason()));
}

QString TXmlDocument::SaveToString() const
{
    return QString::fromStdString(Serialized(*FDoc));
}

QByteArray TXmlDocument::SaveToBytes() const
{
    const std::string text = Serialized(*FDoc);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void TXmlDocument::Clear()
{
    FDoc->reset();
    FBuffer = QByteArray();
    Changed();
}

bool TXmlDocument::IsEmpty() const
{
    return !FDoc->first_child();
}

TXmlNode TXmlDocument::Root() const
{
    return TXmlNode(FDoc->document_element().internal_object());
}

TXmlNode TXmlDocument::AddRoot(const QString &name)
{
    // A second top-level element would make the saved file unreadable.
    if (FDoc->document_element())
        throw EXmlError(QStringLiteral("The XML document already has a root element <%1>").arg(Root().NodeName()));
    CheckName(name, "element");
    pugi::xml_node root = FDoc->append_child(Utf8(name).c_str());
    Changed();
    return TXmlNode(root.internal_object());
}

void TXmlDocument::AddComment(const QString &text)
{
    FDoc->append_child(pugi::node_comment).set_value(CommentText(text).c_str());
    Changed();
}

// ---- TXmlFileWriter ---------------------------------------------------------------------------

struct TXmlFileWriter::TState
{
    explicit TState(const QString &fileName) : File(fileName), Name(fileName) {}
    TAtomicFileWriter File;
    QString Name;
    std::string Text;
    std::vector<std::string> Open;   // names of the elements not yet ended
    bool StartTagOpen = false;       // the last start tag still takes attributes

    void Flush()
    {
        File.Write(Text.data(), qint64(Text.size()));
        Text.clear();
    }
    void Maybe_Flush()
    {
        if (Text.size() >= kChunk)
            Flush();
    }
    void Indent(size_t depth) { Text.append(std::min(depth, kMaxIndentDepth), '\t'); }
    static constexpr size_t kChunk = 1 << 16;
};

namespace {

void Append_Utf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// An attribute value as the document writer escapes it: the markup
// characters by name, every control character by its two-digit number.
void Append_Attribute_Value(std::string &out, QStringView value)
{
    const qsizetype n = value.size();
    const char16_t *s = value.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0x80) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                Append_Utf8(out, QChar::surrogateToUcs4(c, s[i + 1]));
                ++i;
            } else {
                Append_Utf8(out, c);
            }
            continue;
        }
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'"': out += "&quot;"; break;
        default:
            if (c < 32) {
                out += "&#";
                out += char('0' + c / 10);
                out += char('0' + c % 10);
                out += ';';
            } else {
                out += char(c);
            }
        }
    }
}

} // namespace

TXmlFileWriter::TXmlFileWriter(const QString &fileName) : F(std::make_unique<TState>(fileName))
{
    if (F->File.Failed())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, F->File.Reason()));
    F->Text.reserve(TState::kChunk + 4096);
}

// Without Commit the temporary file is removed and the target stays as it was.
TXmlFileWriter::~TXmlFileWriter() = default;

void TXmlFileWriter::StartElement(const QString &name)
{
    CheckName(name, "element");
    if (F->StartTagOpen)
        F->Text += ">\n";
    F->Indent(F->Open.size());
    F->Text += '<';
    std::string utf8 = Utf8(name);
    F->Text += utf8;
    F->Open.push_back(std::move(utf8));
    F->StartTagOpen = true;
}

void TXmlFileWriter::Attribute(const QString &name, QStringView value)
{
    if (!F->StartTagOpen)
        throw EXmlError(QStringLiteral("The attribute \"%1\" comes after the element's content").arg(name));
    CheckName(name, "attribute");
    CheckText(value, "value of an XML attribute");
    F->Text += ' ';
    for (QChar c : name)
        Append_Utf8(F->Text, c.unicode());
    F->Text += "=\"";
    Append_Attribute_Value(F->Text, value);
    F->Text += '"';
}

void TXmlFileWriter::Attribute(const QString &name, long long value)
{
    if (!F->StartTagOpen)
        throw EXmlError(QStringLiteral("The attribute \"%1\" comes after the element's content").arg(name));
    CheckName(name, "attribute");
    F->Text += ' ';
    for (QChar c : name)
        Append_Utf8(F->Text, c.unicode());
    F->Text += "=\"";
    F->Text += std::to_string(value);
    F->Text += '"';
}

void TXmlFileWriter::EndElement()
{
    if (F->Open.empty())
        throw EXmlError(QStringLiteral("No element is open"));
    if (F->StartTagOpen) {
        F->Text += " />\n";
    } else {
        F->Indent(F->Open.size() - 1);
        F->Text += "</";
        F->Text += F->Open.back();
        F->Text += ">\n";
    }
    F->Open.pop_back();
    F->StartTagOpen = false;
    F->Maybe_Flush();
}

void TXmlFileWriter::Comment(const QString &text)
{
    if (!F->Open.empty())
        throw EXmlError(QStringLiteral("A comment of the file comes after its elements"));
    F->Text += "<!--";
    F->Text += CommentText(text);
    F->Text += "-->\n";
}

void TXmlFileWriter::Commit()
{
    if (!F->Open.empty())
        throw EXmlError(QStringLiteral("The element <%1> is not ended").arg(QString::fromStdString(F->Open.back())));
    F->Flush();
    if (!F->File.Commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\": %2").arg(F->Name, F->File.Reason()));
}

// A NUL would end the text there, and a lone UTF-16 surrogate has no UTF-8
// form (it would come back as another character).
QString Xml_Unkept_Text(QStringView text, const QString &what)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            return QStringLiteral("The %1 holds the character NUL (at position %2), which an XML file cannot keep")
                .arg(what)
                .arg(i + 1);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("The %1 holds an unpaired UTF-16 surrogate (at position %2), which an XML "
                                  "file cannot keep")
                .arg(what)
                .arg(i + 1);
    }
    return QString();
}
