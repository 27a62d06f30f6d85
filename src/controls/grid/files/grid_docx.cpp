// Word-processing documents with a table of cell texts (see grid_docx.h).

#include "controls/grid/files/grid_docx.h"
#include "controls/grid/files/grid_zip.h"

#include <cstring>
#include <pugixml.hpp>

namespace griddocx {

namespace {

// Builds a word-processing package around one table, or puts such a table into an existing
// document. Both entry points get the table markup from TableXml, which checks the dimensions and
// throws before anything is saved. WriteDocument joins strings into three package parts, while
// AppendToDocument parses the markup with ParseFragment and copies its nodes into the loaded tree.
// Element names are compared literally, so all markup here relies on the prefix "w" being bound to
// this namespace.
const char *const kWNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char *const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The runs of one text: line feeds become line breaks, tabs tabs.
void AppendRuns(QByteArray &out, const QString &text)
{
    QString t = text;
    // CR LF thus counts as one line feed, and a lone CR vanishes without a break.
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
            // Empty pieces still get their separator: "a\t\tb" gives a text, two tabs and a text.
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
    // Multiplied as size_t, so that large dimensions cannot overflow int. After this check every
    // row and column index below has a text.
    if (t.Rows < 1 || t.Cols < 1 || t.Texts.size() != size_t(t.Rows) * size_t(t.Cols))
        throw EDocxError(QStringLiteral("A document table needs at least one row and one column"));
    QByteArray x = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        x += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
    x += "</w:tblBorders><w:tblLook w:val=\"04A0\"/></w:tblPr><w:tblGrid>";
    // The columns share 9000 evenly, so 4 columns get 2250 each; beyond 9000 columns the division
    // gives 0 and the width is held at 1. The page of WriteDocument leaves 11906 - 1417 - 1417 =
    // 9072 between its margins.
    const QByteArray width = QByteArray::number(std::max(1, 9000 / t.Cols));
    for (int c = 0; c < t.Cols; ++c)
        x += "<w:gridCol w:w=\"" + width + "\"/>";
    x += "</w:tblGrid>";
    for (int r = 0; r < t.Rows; ++r) {
        x += "<w:tr>";
        for (int c = 0; c < t.Cols; ++c) {
            // Cells are stored row by row: with 4 columns, row 1, column 2 is text 6.
            const size_t i = size_t(r) * size_t(t.Cols) + size_t(c);
            x += "<w:tc><w:tcPr><w:tcW w:w=\"" + width + "\" w:type=\"dxa\"/></w:tcPr><w:p>";
            // Aligns may be shorter than Texts, even empty; cells beyond its end are left-aligned.
            const TParaAlign a = i < t.Aligns.size() ? t.Aligns[i] : TParaAlign::Left;
            if (a == TParaAlign::Right)
                x += "<w:pPr><w:jc w:val=\"right\"/></w:pPr>";
            else if (a == TParaAlign::Center)
                x += "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
            // An empty cell keeps its bare paragraph, since the format wants at least one in each
            // cell.
            if (!t.Texts[i].isEmpty())
                AppendRuns(x, t.Texts[i]);
            x += "</w:p></w:tc>";
        }
        x += "</w:tr>";
    }
    return x + "</w:tbl><w:p/>";
}

// Parses body-level XML written with the "w" prefix into a holder element.
void ParseFragment(pugi::xml_document &holder, const QByteArray &fragment)
{
    // The wrapper gives the fragment a single root and declares the prefix. Callers find the nodes
    // at holder.first_child().first_child() and its siblings.
    const QByteArray doc = QByteArray("<x xmlns:w=\"") + kWNs + "\">" + fragment + "</x>";
    if (!holder.load_buffer(doc.constData(), size_t(doc.size())))
        throw EDocxError(QStringLiteral("Cannot build the document table"));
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
        // At the end of a sibling list, climb until an ancestor has a next sibling. Reaching `n`
        // means its whole subtree was visited; the test stops the walk from going on into what
        // follows `n`.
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

} // namespace

// The part name word/document.xml has to agree in three places: the content type override, the
// relationship target and the part itself. The caption follows the table here, whereas
// AppendToDocument puts it at the top of the body.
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
    // Made before the package is loaded, so a table with bad dimensions throws without the file
    // being read.
    const QByteArray table = TableXml(Table);
    gridzip::TZipPackage p = gridzip::TZipPackage::Load(FileName);
    // The main part is the one the package relationships name.
    pugi::xml_document rels;
    const QByteArray &relBytes = p.Part(QStringLiteral("_rels/.rels"));
    if (!rels.load_buffer(relBytes.constData(), size_t(relBytes.size())))
        throw EDocxError(QStringLiteral("\"%1\": the package relationships are damaged").arg(FileName));
    QString main;
    // Only the end of the type is compared, so the address before it may differ. With several
    // matches the last one wins.
    for (pugi::xml_node r = rels.first_child().first_child(); r; r = r.next_sibling())
        if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
            main = QString::fromUtf8(r.attribute("Target").value());
    // A target may be written from the package root, as "/word/document.xml", while parts are
    // looked up without the leading slash.
    if (main.startsWith(QLatin1Char('/')))
        main = main.mid(1);
    if (main.isEmpty() || !gridzip::IsSafeEntryName(main))
        throw EDocxError(QStringLiteral("\"%1\" names no document part").arg(FileName));
    pugi::xml_document doc;
    const QByteArray &bytes = p.Part(main);
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        throw EDocxError(QStringLiteral("\"%1\": the document part is damaged").arg(FileName));
    const pugi::xml_node root = doc.document_element();
    pugi::xml_node body = root.child("w:body");
    // The parser does not resolve namespaces, so a document that binds another prefix to this one
    // is refused too.
    if (std::strcmp(root.name(), "w:document") != 0 || std::strcmp(root.attribute("xmlns:w").value(), kWNs) != 0 ||
        !body)
        throw EDocxError(QStringLiteral("\"%1\" is not a word-processing document").arg(FileName));

    pugi::xml_document caption, tbl;
    ParseFragment(caption, Paragraph(Caption));
    ParseFragment(tbl, table);
    // Where the table goes: after the body element holding the bookmark, else
    // before the closing section properties.
    pugi::xml_node after;
    // The empty name is ruled out because it would match a bookmark that has no name attribute. A
    // name that is not found falls back to the end of the body.
    if (pugi::xml_node b = FindBookmark(body, Bookmark.toUtf8()); b && !Bookmark.isEmpty()) {
        after = b;
        // Climbs to the direct child of the body, as insert_copy_after needs a sibling position.
        // For a bookmark inside a table cell, the new table goes after that whole outer table.
        while (after.parent() != body)
            after = after.parent();
    }
    // Section properties of the body must stay its last element, so new content goes before them;
    // without them it is simply appended.
    pugi::xml_node sect = body.last_child();
    if (std::strcmp(sect.name(), "w:sectPr") != 0)
        sect = {};
    for (pugi::xml_node n = tbl.first_child().first_child(); n; n = n.next_sibling()) {
        if (after)
            after = body.insert_copy_after(n, after);
        else if (sect)
            body.insert_copy_before(n, sect);
        else
            body.append_copy(n);
    }
    body.prepend_copy(caption.first_child().first_child());
    // The changed tree replaces only the main part, under the name the relationships gave. Saving
    // comes last, so an error thrown above ends the call before the file is written.
    p.SetPart(main, gridzip::XmlBytes(doc));
    p.Save(FileName);
}

} // namespace griddocx
