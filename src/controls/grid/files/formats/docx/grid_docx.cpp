// Word-processing documents with a table of cell texts (see grid_docx.h).

#include "controls/grid/files/formats/docx/grid_docx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "controls/grid/files/containers/xml_part_weight.h"

#include <QByteArrayView>
#include <QStringConverter>
#include <algorithm>
#include <cstring>
#include <optional>
#include <pugixml.hpp>

namespace griddocx {

namespace {

const char *const kWNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char *const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The copies of a part's bytes held while its tree lives: the package's
// and the parser's own; the main part some six times over (those two, the
// text the new XML is spliced into, the pieces it is spliced from and the
// part they make, as the package then holds it).
constexpr int kPartCopies = 2;
constexpr int kDocumentPartCopies = 6;

// The runs of one text: line feeds become line breaks, tabs tabs.
void AppendRuns(QByteArray &out, const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    out += "<w:r>";
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += "<w:br/>";
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < parts.size(); ++j) {
            if (j > 0)
                out += "<w:tab/>";
            if (!parts[j].isEmpty()) {
                out += "<w:t xml:space=\"preserve\">";
                gridzip::AppendXmlText(out, parts[j]);
                out += "</w:t>";
            }
        }
    }
    out += "</w:r>";
}

QByteArray Paragraph(const QString &text)
{
    QByteArray p = "<w:p>";
    if (!text.isEmpty())
        AppendRuns(p, text);
    return p + "</w:p>";
}

// The table, then an empty paragraph: a table must not end the text.
QByteArray TableXml(const TDocTable &t)
{
    if (t.Rows < 1 || t.Cols < 1 || t.Texts.size() != size_t(t.Rows) * size_t(t.Cols))
        throw EDocxError(QStringLiteral("A document table needs at least one row and one column"));
    QByteArray x = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        x += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    x += "</w:tblBorders><w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>";
    const QByteArray width = QByteArray::number(std::max(1, 9000 / t.Cols));
    for (int c = 0; c < t.Cols; ++c)
        x += "<w:gridCol w:w=\"" + width + "\"/>";
    x += "</w:tblGrid>";
    for (int r = 0; r < t.Rows; ++r) {
        x += "<w:tr>";
        for (int c = 0; c < t.Cols; ++c) {
            const size_t i = size_t(r) * size_t(t.Cols) + size_t(c);
            x += "<w:tc><w:tcPr><w:tcW w:w=\"" + width + "\" w:type=\"dxa\"/></w:tcPr><w:p>";
            const TParaAlign a = i < t.Aligns.size() ? t.Aligns[i] : TParaAlign::Left;
            if (a == TParaAlign::Right)
                x += "<w:pPr><w:jc w:val=\"right\"/></w:pPr>";
            else if (a == TParaAlign::Center)
                x += "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
            if (!t.Texts[i].isEmpty())
                AppendRuns(x, t.Texts[i]);
            x += "</w:p></w:tc>";
        }
        x += "</w:tr>";
    }
    return x + "</w:tbl><w:p/>";
}

// Past the end of the start tag that opens at `lt` (its '<'), or -1; Empty
// tells whether it ends with "/>". Attribute values may hold '>'.
qsizetype StartTagEnd(const QByteArray &x, qsizetype lt, bool &Empty)
{
    char quote = 0;
    for (qsizetype i = lt + 1; i < x.size(); ++i) {
        const char c = x[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            Empty = x[i - 1] == '/';
            return i + 1;
        }
    }
    return -1;
}

// Past the end of the element whose start tag opens at `lt`, with where its
// end tag starts (for an empty element, where it ends), or -1. The document
// has been parsed whole already: this only counts tags, stepping over
// comments, character data sections and processing instructions.
qsizetype ElementEnd(const QByteArray &x, qsizetype lt, qsizetype &CloseAt)
{
    const auto past = [&](qsizetype from, const char *what) {
        const qsizetype at = x.indexOf(what, from);
        return at < 0 ? at : at + qsizetype(std::strlen(what));
    };
    qsizetype depth = 0;
    for (qsizetype i = lt; i >= 0 && i < x.size(); i = i < 0 ? i : x.indexOf('<', i)) {
        const QByteArrayView at = QByteArrayView(x).sliced(i);
        if (at.startsWith("<!--")) {
            i = past(i + 4, "-->");
        } else if (at.startsWith("<![CDATA[")) {
            i = past(i + 9, "]]>");
        } else if (at.startsWith("<?")) {
            i = past(i + 2, "?>");
        } else if (at.startsWith("</")) {
            const qsizetype end = past(i + 2, ">");
            if (--depth == 0) {
                CloseAt = i;
                return end;
            }
            i = end;
        } else if (at.startsWith("<!")) {
            return -1;
        } else {
            bool empty = false;
            const qsizetype end = StartTagEnd(x, i, empty);
            if (end >= 0 && empty && depth == 0) {
                CloseAt = end;
                return end;
            }
            if (!empty)
                ++depth;
            i = end;
        }
    }
    return -1;
}

QByteArray ByteOrderMark(const QByteArray &b, QStringConverter::Encoding e)
{
    static const struct {
        QStringConverter::Encoding Encoding;
        const char *Mark;
        qsizetype Size;
    } marks[] = {
        {QStringConverter::Utf32LE, "\xFF\xFE\0\0", 4},
        {QStringConverter::Utf32BE, "\0\0\xFE\xFF", 4},
        {QStringConverter::Utf16LE, "\xFF\xFE", 2},
        {QStringConverter::Utf16BE, "\xFE\xFF", 2},
    };
    for (const auto &m : marks)
        if (m.Encoding == e && b.startsWith(QByteArrayView(m.Mark, m.Size)))
            return b.left(m.Size);
    return {};
}

// Text written into a part that is not UTF-8: ASCII, with every other
// character as a character reference, which every encoding can carry.
QByteArray AsciiOnlyXml(const QByteArray &utf8)
{
    QByteArray out;
    for (const uint c : QString::fromUtf8(utf8).toUcs4()) {
        if (c < 0x80)
            out += char(c);
        else
            out += "&#" + QByteArray::number(c) + ';';
    }
    return out;
}

// Whether every surrogate of the text stands in a pair, high then low.
bool SurrogatesPaired(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        if (!text[i].isHighSurrogate() || i + 1 == text.size() || !text[i + 1].isLowSurrogate())
            return false;
        ++i;
    }
    return true;
}

// The first bookmark of that name below `n`, in document order. Walked
// without recursion: a document may nest its elements a million levels deep.
pugi::xml_node FindBookmark(const pugi::xml_node &n, const QByteArray &name)
{
    pugi::xml_node c = n.first_child();
    while (c) {
        if (c.type() == pugi::node_element) {
            if (std::strcmp(c.name(), "w:bookmarkStart") == 0 && name == c.attribute("w:name").value())
                return c;
            if (c.first_child()) {
                c = c.first_child();
                continue;
            }
        }
        while (c && !c.next_sibling()) {
            c = c.parent();
            if (c == n)
                return {};
        }
        if (c)
            c = c.next_sibling();
    }
    return {};
}

// A document part as it is spliced: UTF-8 bytes where the new XML goes. A
// part in UTF-16, UTF-32 or Latin-1 is converted to them and back, so its
// own bytes come back as they were.
struct TDocumentText {
    QByteArray Bom;  // of a converted part, kept in front of it
    QByteArray Utf8; // where the new XML goes
    std::optional<QStringConverter::Encoding> Converted;
    bool AsciiOnly = false; // new text in ASCII, other characters by reference

    // Parses Bytes into Doc, whose nodes then point into Utf8; false when
    // the part is no well-formed XML (or its characters do not convert).
    bool Load(const QByteArray &Bytes, pugi::xml_document &Doc)
    {
        constexpr unsigned options = pugi::parse_default | pugi::parse_declaration;
        const pugi::xml_parse_result parsed = Doc.load_buffer(Bytes.constData(), size_t(Bytes.size()), options);
        if (!parsed)
            return false;
        switch (parsed.encoding) {
        case pugi::encoding_utf16_le: Converted = QStringConverter::Utf16LE; break;
        case pugi::encoding_utf16_be: Converted = QStringConverter::Utf16BE; break;
        case pugi::encoding_utf32_le: Converted = QStringConverter::Utf32LE; break;
        case pugi::encoding_utf32_be: Converted = QStringConverter::Utf32BE; break;
        case pugi::encoding_latin1: Converted = QStringConverter::Latin1; break;
        default: break;
        }
        if (!Converted) {
            Utf8 = Bytes;
            // A declaration of an encoding the parser reads as UTF-8
            // (windows-1252...) gets no UTF-8 from us.
            const pugi::xml_node decl = Doc.first_child();
            const QByteArray declared =
                decl.type() == pugi::node_declaration ? QByteArray(decl.attribute("encoding").value()).toUpper() : "";
            AsciiOnly = !declared.isEmpty() && declared != "UTF-8" && declared != "UTF8";
            return true;
        }
        Bom = ByteOrderMark(Bytes, *Converted);
        QStringDecoder decode(*Converted, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decode(QByteArrayView(Bytes).sliced(Bom.size()));
        // Bytes the decoder refuses, or that do not end on a whole character,
        // would not come back as they were; nor would a surrogate without its
        // partner, which UTF-8 cannot carry ("?" in its place).
        if (decode.hasError() || Bom + Back(text) != Bytes || !SurrogatesPaired(text))
            return false;
        Utf8 = text.toUtf8();
        AsciiOnly = *Converted == QStringConverter::Latin1;
        return bool(Doc.load_buffer(Utf8.constData(), size_t(Utf8.size()), options, pugi::encoding_utf8));
    }

    // The part's bytes for spliced UTF-8.
    QByteArray Bytes(const QByteArray &utf8) const
    {
        return Converted ? Bom + Back(QString::fromUtf8(utf8)) : utf8;
    }

    // New XML as it goes into the part.
    QByteArray Written(const QByteArray &xml) const { return AsciiOnly ? AsciiOnlyXml(xml) : xml; }

private:
    QByteArray Back(const QString &text) const
    {
        QStringEncoder encode(*Converted, QStringConverter::Flag::ConvertInitialBom);
        return encode(text);
    }
};

// Where the new XML goes in a document's text: the caption just inside the
// body, the table after the body element holding the bookmark, else before
// the closing section properties, else at the body's end. A body written
// "<w:body/>" is opened around them.
struct TPlaces {
    qsizetype BodyOpen = -1; // past the body's start tag
    bool BodyEmpty = false;
    qsizetype Table = -1;

    // False when a place cannot be found where the parse says it is.
    bool Find(const QByteArray &x, const pugi::xml_node &body, const QString &Bookmark)
    {
        // Where an element's start tag opens: just before its name, which the
        // parser points into the text it was given.
        const auto opens = [&](const pugi::xml_node &n) -> qsizetype {
            const ptrdiff_t at = n.offset_debug();
            const size_t len = std::strlen(n.name());
            if (at < 1 || size_t(at) + len > size_t(x.size()) || x[qsizetype(at) - 1] != '<' ||
                std::memcmp(x.constData() + at, n.name(), len) != 0)
                return -1;
            return qsizetype(at) - 1;
        };
        const qsizetype bodyAt = opens(body);
        if (bodyAt < 0 || (BodyOpen = StartTagEnd(x, bodyAt, BodyEmpty)) < 0)
            return false;
        qsizetype closeAt = -1;
        if (pugi::xml_node b = FindBookmark(body, Bookmark.toUtf8()); b && !Bookmark.isEmpty()) {
            while (b.parent() != body)
                b = b.parent();
            const qsizetype at = opens(b);
            Table = at < 0 ? -1 : ElementEnd(x, at, closeAt);
        } else if (const pugi::xml_node sect = body.last_child(); std::strcmp(sect.name(), "w:sectPr") == 0) {
            Table = opens(sect);
        } else if (BodyEmpty) {
            Table = BodyOpen;
        } else if (ElementEnd(x, bodyAt, closeAt) >= 0) {
            Table = closeAt;
        }
        return Table >= BodyOpen;
    }
};

// A part parsed whole is weighed first (see xml_part_weight.h); a part too
// heavy is refused, naming the part and the file, and the file is kept.
void CheckPartWeight(const gridzip::TZipPackage &p, const QString &part, int copies, gridxml::TPartKind kind,
                     const QString &FileName, const char *what)
{
    const QString why = gridxml::ChargePart(p, part, gridxml::TPartEncoding::Detect, copies, kind);
    if (!why.isEmpty())
        throw EDocxError(QStringLiteral("\"%1\": %2 \"%3\" is too large to append to (%4)")
                             .arg(FileName, QLatin1String(what), part, why));
}

} // namespace

void WriteDocument(const QString &FileName, const QString &Caption, const TDocTable &Table)
{
    gridzip::TZipPackage p;
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              QByteArray(kXmlHead) +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    p.SetPart(QStringLiteral("_rels/.rels"),
              QByteArray(kXmlHead) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("word/document.xml"),
              QByteArray(kXmlHead) + "<w:document xmlns:w=\"" + kWNs + "\"><w:body>" + TableXml(Table) +
                  Paragraph(Caption) +
                  "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
                  "w:bottom=\"1134\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                  "</w:sectPr></w:body></w:document>");
    p.Save(FileName);
}

void AppendToDocument(const QString &FileName, const QString &Bookmark, const QString &Caption,
                      const TDocTable &Table)
{
    const QByteArray table = TableXml(Table);
    // Opened, not read whole: a part is weighed before it is inflated into
    // memory (Save reads the others).
    gridzip::TZipPackage p = gridzip::TZipPackage::Open(FileName);
    // The main part is the one the package relationships name.
    pugi::xml_document rels;
    const QString relsPart = QStringLiteral("_rels/.rels");
    CheckPartWeight(p, relsPart, kPartCopies, gridxml::TPartKind::Small, FileName, "the relationships part");
    const QByteArray &relBytes = p.Part(relsPart);
    if (!rels.load_buffer(relBytes.constData(), size_t(relBytes.size())))
        throw EDocxError(QStringLiteral("\"%1\": the package relationships are damaged").arg(FileName));
    QString main;
    for (pugi::xml_node r = rels.first_child().first_child(); r; r = r.next_sibling())
        if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
            main = QString::fromUtf8(r.attribute("Target").value());
    if (main.startsWith(QLatin1Char('/')))
        main = main.mid(1);
    if (main.isEmpty() || !gridzip::IsSafeEntryName(main))
        throw EDocxError(QStringLiteral("\"%1\" names no document part").arg(FileName));
    // The document is parsed to find where the table goes, and the new XML
    // spliced into its own bytes there: a copy written from the parsed tree
    // would lose what the parse does not keep (runs of blanks only, the
    // declaration's encoding and standalone, quotes and references as written).
    const QString damaged = QStringLiteral("\"%1\": the document part is damaged").arg(FileName);
    // The relationship may name the part in another case than its entry:
    // the new bytes go into the entry read, not into a second part beside it.
    if (const QString entry = p.Actual(main); !entry.isEmpty())
        main = entry;
    CheckPartWeight(p, main, kDocumentPartCopies, gridxml::TPartKind::Large, FileName, "the document part");
    const QByteArray &part = p.Part(main);
    TDocumentText text;
    pugi::xml_document doc;
    if (!text.Load(part, doc))
        throw EDocxError(damaged);
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node body = root.child("w:body");
    if (std::strcmp(root.name(), "w:document") != 0 || std::strcmp(root.attribute("xmlns:w").value(), kWNs) != 0 ||
        !body)
        throw EDocxError(QStringLiteral("\"%1\" is not a word-processing document").arg(FileName));
    TPlaces at;
    if (!at.Find(text.Utf8, body, Bookmark))
        throw EDocxError(damaged);

    const QByteArray &x = text.Utf8;
    const QByteArray caption = text.Written(Paragraph(Caption)), tableXml = text.Written(table);
    QByteArray out;
    if (at.BodyEmpty)
        out = x.left(at.BodyOpen - 2) + '>' + caption + tableXml + "</w:body>" + x.mid(at.BodyOpen);
    else
        out = x.left(at.BodyOpen) + caption + x.mid(at.BodyOpen, at.Table - at.BodyOpen) + tableXml + x.mid(at.Table);
    p.SetPart(main, text.Bytes(out));
    p.Save(FileName);
}

} // namespace griddocx
