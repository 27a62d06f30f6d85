// Writing a grid as a worksheet of a workbook: a new workbook, a sheet added
// to one that exists, or the grid's texts written into the cells of a sheet
// that exists (see grid_xlsx.h).

#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_xlsx_formula_reads.h"
#include "controls/grid/files/grid_xlsx_parts.h"
#include "controls/grid/files/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/grid_zip.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <pugixml.hpp>
#include <set>

namespace gridxlsx {

namespace {

using namespace parts;

const char *const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *const kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char *const kSheetContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char *const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The part whose relationships a part holds: "folder/_rels/name.rels" those
// of "folder/name" (the package's own, "_rels/.rels", those of ""); nothing
// for any other part.
std::optional<QString> RelsPartSource(const QString &name)
{
    if (!name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    if (!folder.endsWith(QLatin1String("_rels/")))
        return std::nullopt;
    return folder.left(folder.size() - 6) + name.mid(slash + 1).chopped(5);
}

// Each relationships part of the package but `skip` (the workbook's, which
// the caller holds in memory): the part whose relationships it holds, its
// name and its root, null where the part is damaged (it names nothing a
// reader could follow).
template <typename TVisit>
void ForEachRelsPart(const gridzip::TZipPackage &p, const QString &skip, TVisit &&visit)
{
    for (const QString &name : p.Names()) {
        const std::optional<QString> source = RelsPartSource(name);
        if (name == skip || !source)
            continue;
        pugi::xml_document doc;
        const bool read = ParsePart(doc, p, name);
        visit(*source, name, read ? Child(doc, "Relationships") : pugi::xml_node());
    }
}

QByteArray SheetXml(const std::vector<QStringList> &rows)
{
    size_t width = 0;
    qsizetype guess = 256;
    for (const QStringList &r : rows) {
        width = std::max(width, size_t(r.size()));
        guess += 16 + r.size() * 56; // about what a short text cell takes
    }
    std::vector<QByteArray> names(width);
    for (size_t c = 0; c < width; ++c)
        names[c] = CellColumnName(int(c + 1)).toLatin1();
    QByteArray x;
    x.reserve(guess);
    x += kXmlHead;
    x += "<worksheet xmlns=\"";
    x += kMainNs;
    x += "\"><sheetData>";
    for (size_t r = 0; r < rows.size(); ++r) {
        const QByteArray rowNo = QByteArray::number(qint64(r + 1));
        x += "<row r=\"";
        x += rowNo;
        x += "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            QString text = rows[r][c];
            if (text.isEmpty())
                continue;
            if (text.contains(QLatin1Char('\r')))
                text.remove(QLatin1Char('\r'));
            if (x.capacity() - x.size() < 4096 + 6 * text.size())
                x.reserve(x.capacity() * 2 + 6 * text.size());
            x += "<c r=\"";
            x += names[size_t(c)];
            x += rowNo;
            const QByteArray num = NumberText(text);
            if (!num.isEmpty()) {
                x += "\"><v>";
                x += num;
                x += "</v></c>";
            } else {
                // Blanks at either end only survive with xml:space.
                const bool keep = text.front().isSpace() || text.back().isSpace();
                x += keep ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" : "\" t=\"inlineStr\"><is><t>";
                gridzip::AppendXmlText(x, EscapeCellText(text));
                x += "</t></is></c>";
            }
        }
        x += "</row>";
    }
    x += "</sheetData></worksheet>";
    return x;
}

// pugixml frees a removed element with one stack frame per level below it:
// a hostile part nested deep would overflow the stack. Taken apart from its
// leaves, each removal frees a single node.
void RemoveElement(pugi::xml_node parent, pugi::xml_node child)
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

void CheckSheetName(const QString &name)
{
    if (!IsSheetName(name))
        throw EXlsxError(QStringLiteral("\"%1\" cannot name a worksheet").arg(name));
}

gridzip::TZipPackage NewWorkbook(const QString &sheetName, const QByteArray &sheet)
{
    gridzip::TZipPackage p;
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              QByteArray(kXmlHead) +
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                  "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
                  kSheetContentType +
                  "\"/>"
                  "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                  "</Types>");
    p.SetPart(QStringLiteral("_rels/.rels"),
              QByteArray(kXmlHead) + "<Relationships xmlns=\"" + kPkgRelNs +
                  "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    QByteArray wb = QByteArray(kXmlHead) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                    "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"";
    gridzip::AppendXmlText(wb, sheetName);
    wb += "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    p.SetPart(QStringLiteral("xl/workbook.xml"), wb);
    p.SetPart(QStringLiteral("xl/_rels/workbook.xml.rels"),
              QByteArray(kXmlHead) + "<Relationships xmlns=\"" + kPkgRelNs + "\"><Relationship Id=\"rId1\" Type=\"" +
                  kWorksheetType +
                  "\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                  "Target=\"styles.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("xl/styles.xml"),
              QByteArray(kXmlHead) + "<styleSheet xmlns=\"" + kMainNs +
                  "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                  "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                  "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                  "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
                  "</styleSheet>");
    p.SetPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    return p;
}

// A part name as a lookup compares it: ASCII letters folded to lower case.
QString FoldedPartName(const QString &name)
{
    QString folded = name;
    for (QChar &ch : folded)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    return folded;
}

// The forms under which a lookup may find a part for a name: the name and
// its percent escapes decoded, each without regard to case (see PartName).
struct TPartKeys {
    QString Plain, Decoded;
    explicit TPartKeys(const QString &name)
        : Plain(FoldedPartName(name)),
          Decoded(name.contains(QLatin1Char('%')) ? FoldedPartName(QUrl::fromPercentEncoding(name.toUtf8())) : Plain)
    {
    }
    bool Meets(const TPartKeys &o) const
    {
        return Plain == o.Plain || Plain == o.Decoded || Decoded == o.Plain || Decoded == o.Decoded;
    }
};

// Every part the package's relationships name, and which relationship
// names it (a relationship of the workbook by its node; those of other
// parts without one). A sheet is written into a part only when no other
// relationship names it: another sheet, the shared strings or a drawing
// that named the same part would change with it.
class TNamedParts
{
public:
    TNamedParts(const gridzip::TZipPackage &p, const QString &wbPart, const QString &wbRelsPart,
                const pugi::xml_node &wbRels)
    {
        AddAll(wbPart, wbRels, true);
        ForEachRelsPart(p, wbRelsPart, [this](const QString &source, const QString &, const pugi::xml_node &rels) {
            AddAll(source, rels, false);
        });
    }
    // Whether a relationship other than `own` names the part. One of the
    // workbook's under the same id is `own` again: no sheet can name it
    // apart from the first.
    bool NamedByOther(const QString &part, const pugi::xml_node &own) const
    {
        const TPartKeys keys(part);
        const QString ownId = Text(Attr(own, "Id"));
        for (const TNamed &n : FNamed)
            if ((!n.Rel || (n.Rel != own && Text(Attr(n.Rel, "Id")) != ownId)) && n.Keys.Meets(keys))
                return true;
        return false;
    }
    // Every form under which a part is named (see TPartKeys).
    void AddKeysTo(std::set<QString> &keys) const
    {
        for (const TNamed &n : FNamed) {
            keys.insert(n.Keys.Plain);
            keys.insert(n.Keys.Decoded);
        }
    }

private:
    struct TNamed {
        pugi::xml_node Rel; // of the workbook's relationships; null for the others
        TPartKeys Keys;
    };
    void AddAll(const QString &source, const pugi::xml_node &rels, bool workbook)
    {
        for (pugi::xml_node r = rels.first_child(); r; r = r.next_sibling())
            if (Is(r, "Relationship") && Text(Attr(r, "TargetMode")) != QLatin1String("External"))
                FNamed.push_back({workbook ? r : pugi::xml_node(), TPartKeys(ResolveTarget(source, Text(Attr(r, "Target"))))});
    }
    std::vector<TNamed> FNamed;
};

// An element's namespace prefix with its colon ("x:"), empty for none: an
// element added beside or into it takes the same, so that it lies in the
// same namespace.
QByteArray PrefixOf(const pugi::xml_node &node)
{
    const QByteArray name(node.name());
    return name.left(name.lastIndexOf(':') + 1);
}

// The first relationship id of the form "rIdN" no relationship uses.
QByteArray FreeRelationshipId(const pugi::xml_node &rels)
{
    std::set<QString> ids;
    for (pugi::xml_node r = rels.first_child(); r; r = r.next_sibling())
        ids.insert(Text(Attr(r, "Id")));
    int k = 1;
    while (ids.count(QStringLiteral("rId%1").arg(k)))
        ++k;
    return QStringLiteral("rId%1").arg(k).toUtf8();
}

// The workbook's <sheets>; made where the workbook's schema places it when
// the workbook has none (a sheet listed anywhere else is not read by
// spreadsheet programs), under the prefix the workbook's own element has.
pugi::xml_node SheetsOf(pugi::xml_node workbook)
{
    if (pugi::xml_node sheets = Child(workbook, "sheets"))
        return sheets;
    // What may follow <sheets> in a workbook; everything else goes before it.
    static const char *const after[] = {"functionGroups", "externalReferences", "definedNames", "calcPr",
                                        "oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                        "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects",
                                        "extLst"};
    const QByteArray sheets = PrefixOf(workbook) + "sheets";
    for (pugi::xml_node c = workbook.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            for (const char *a : after)
                if (Is(c, a))
                    return workbook.insert_child_before(sheets.constData(), c);
    return workbook.append_child(sheets.constData());
}

// The content type of a part written as a worksheet, in place of any the
// types part gives it already.
void SetSheetType(pugi::xml_document &types, const QString &part)
{
    pugi::xml_node root = Child(types, "Types");
    const TPartKeys keys(QLatin1Char('/') + part);
    for (pugi::xml_node o = root.first_child(); o; o = o.next_sibling())
        if (Is(o, "Override") && TPartKeys(Text(Attr(o, "PartName"))).Meets(keys)) {
            if (pugi::xml_attribute type = Attr(o, "ContentType"))
                type.set_value(kSheetContentType);
            else
                o.append_attribute("ContentType") = kSheetContentType;
            return;
        }
    pugi::xml_node o = root.append_child((PrefixOf(root) + "Override").constData());
    o.append_attribute("PartName") = ('/' + part.toUtf8()).constData();
    o.append_attribute("ContentType") = kSheetContentType;
}

// The names a new sheet part may not take, looked up in sets: a name the
// package holds or holds relationships for (in any case), a folder of other
// parts, and a part a relationship names (a relationship to a part the
// package lacks would find the new one). Choosing costs the same however
// many names are taken.
class TTakenNames
{
public:
    TTakenNames(const gridzip::TZipPackage &p, const TNamedParts &named)
    {
        for (const QString &n : p.Names()) {
            const QString folded = FoldedPartName(n);
            FParts.insert(folded);
            for (qsizetype slash = folded.indexOf(QLatin1Char('/')); slash >= 0;
                 slash = folded.indexOf(QLatin1Char('/'), slash + 1))
                FFolders.insert(folded.left(slash));
        }
        named.AddKeysTo(FNamed);
    }
    bool Free(const QString &part) const
    {
        const QString folded = FoldedPartName(part);
        const TPartKeys keys(part);
        return !FParts.count(folded) && !FParts.count(FoldedPartName(RelsPartOf(part))) && !FFolders.count(folded) &&
               !FNamed.count(keys.Plain) && !FNamed.count(keys.Decoded);
    }
    bool Folder(const QString &part) const { return FFolders.count(FoldedPartName(part)) > 0; }
    void Take(const QString &part) { FParts.insert(FoldedPartName(part)); }

private:
    std::set<QString> FParts, FFolders, FNamed;
};

// Which cell styles show their value as text (number format 49, or a code
// of "@" alone): a saved text stays a text in them, as a spreadsheet
// program keeps what is typed into such a cell.
std::vector<bool> TextStyles(const gridzip::TZipPackage &p, const QString &stylesPart)
{
    std::vector<bool> text;
    if (stylesPart.isEmpty() || !p.Has(stylesPart))
        return text;
    pugi::xml_document st;
    Parse(st, p, stylesPart, gridxml::TPartKind::Large);
    const pugi::xml_node ss = Child(st, "styleSheet");
    std::set<int> formats{49};
    for (pugi::xml_node f = Child(ss, "numFmts").first_child(); f; f = f.next_sibling())
        if (Is(f, "numFmt")) {
            const int id = Attr(f, "numFmtId").as_int(-1);
            if (Text(Attr(f, "formatCode")) == QLatin1String("@"))
                formats.insert(id);
            else
                formats.erase(id);
        }
    for (pugi::xml_node x = Child(ss, "cellXfs").first_child(); x; x = x.next_sibling())
        if (Is(x, "xf"))
            text.push_back(formats.count(Attr(x, "numFmtId").as_int(0)) > 0);
    return text;
}

// The saved text of a cell of the target ("" beyond a row's texts).
QString SavedText(const std::vector<QStringList> &rows, int row, int col)
{
    if (row < 1 || size_t(row) > rows.size() || col < 1 || col > rows[size_t(row - 1)].size())
        return {};
    QString text = rows[size_t(row - 1)][col - 1];
    text.remove(QLatin1Char('\r'));
    return text;
}

// The header cells of the sheet's tables that the target writes. A header
// cell may only be written with the name its column has: a renamed column
// would leave every formula and defined name that names it (also on other
// sheets) naming nothing. Any other text refuses the save. Each table part
// is read once, however many entries name it.
std::set<std::pair<int, int>> TableHeaderCells(const gridzip::TZipPackage &p, const QString &sheetPart,
                                               const QString &sheetName, const std::vector<QStringList> &rows,
                                               int width)
{
    std::set<std::pair<int, int>> cells;
    std::set<QString> read;
    const int height = int(rows.size());
    for (const TRel &rel : ReadRels(p, sheetPart, false)) {
        if (!TypeEndsWith(rel.Type, "/table") || !p.Has(rel.Target) || !read.insert(FoldedPartName(rel.Target)).second)
            continue;
        pugi::xml_document doc;
        Parse(doc, p, rel.Target);
        const pugi::xml_node table = Child(doc, "table");
        if (!table || Text(Attr(table, "headerRowCount")) == QLatin1String("0"))
            continue;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!ReadRangeRef(Text(Attr(table, "ref")), top, left, bottom, right) || top > height || left > width)
            continue;
        QString tableName = Text(Attr(table, "displayName"));
        if (tableName.isEmpty())
            tableName = Text(Attr(table, "name"));
        std::vector<QString> names;
        for (pugi::xml_node c = Child(table, "tableColumns").first_child(); c; c = c.next_sibling())
            if (Is(c, "tableColumn"))
                names.push_back(UnescapeCellText(Text(Attr(c, "name"))));
        for (int col = left; col <= std::min(right, width); ++col) {
            const size_t at = size_t(col - left);
            const QString text = SavedText(rows, top, col);
            if (at >= names.size() || text != names[at])
                throw EXlsxError(QStringLiteral("The cell %1 of the sheet \"%2\" heads the column \"%3\" of the table "
                                                "\"%4\"; writing \"%5\" into it would rename the column, and what "
                                                "names the column would name nothing")
                                     .arg(CellName(top, col), sheetName,
                                          at < names.size() ? names[at] : QString(), tableName, text));
            cells.insert({top, col});
        }
    }
    return cells;
}

// The old sheet as UTF-8 where it is written in another encoding (a byte
// order mark or its declaration says which); nothing for a sheet in UTF-8,
// which is read as a stream.
std::optional<QByteArray> OtherEncoding(const gridzip::TZipPackage &p, const QString &part, const QString &sheetName)
{
    QByteArray head;
    {
        const std::unique_ptr<gridzip::TPartStream> s = p.OpenPart(part);
        head = s->read(512);
    }
    const auto startsWith = [&](const char *bytes, int n) { return head.startsWith(QByteArrayView(bytes, n)); };
    QByteArray name;
    if (startsWith("\xEF\xBB\xBF", 3))
        return std::nullopt;
    if (startsWith("\xFF\xFE\0\0", 4) || startsWith("\0\0\0<", 4))
        name = startsWith("\0\0\0<", 4) ? "UTF-32BE" : "UTF-32LE";
    else if (startsWith("\0\0\xFE\xFF", 4))
        name = "UTF-32BE";
    else if (startsWith("\xFF\xFE", 2) || startsWith("<\0", 2))
        name = "UTF-16LE";
    else if (startsWith("\xFE\xFF", 2) || startsWith("\0<", 2))
        name = "UTF-16BE";
    else if (head.startsWith("<?xml")) {
        const qsizetype end = head.indexOf("?>");
        const QByteArray decl = head.left(end < 0 ? head.size() : end);
        const qsizetype enc = decl.indexOf("encoding");
        if (enc >= 0) {
            qsizetype q = enc + 8;
            while (q < decl.size() && decl[q] != '"' && decl[q] != '\'')
                ++q;
            const qsizetype qe = q < decl.size() ? decl.indexOf(decl[q], q + 1) : -1;
            if (qe > q)
                name = decl.mid(q + 1, qe - q - 1).trimmed();
        }
        if (name.isEmpty() || name.compare("utf-8", Qt::CaseInsensitive) == 0 ||
            name.compare("utf8", Qt::CaseInsensitive) == 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        throw EXlsxError(QStringLiteral("The sheet \"%1\" is written in the encoding \"%2\", which cannot be read: it "
                                        "cannot be saved into")
                             .arg(sheetName, QString::fromLatin1(name)));
    const QString text = decoder.decode(p.Part(part));
    if (decoder.hasError())
        throw EXlsxError(QStringLiteral("The sheet \"%1\" is not well-formed XML (a character that is no %2): it "
                                        "cannot be saved into")
                             .arg(sheetName, QString::fromLatin1(name)));
    QByteArray utf8 = text.toUtf8();
    // The declaration says what the bytes are now.
    if (utf8.startsWith("<?xml")) {
        const qsizetype end = utf8.indexOf("?>");
        const qsizetype enc = utf8.indexOf("encoding");
        if (enc >= 0 && enc < end) {
            qsizetype q = enc + 8;
            while (q < end && utf8[q] != '"' && utf8[q] != '\'')
                ++q;
            const qsizetype qe = q < end ? utf8.indexOf(utf8[q], q + 1) : -1;
            if (qe > q && qe < end)
                utf8.replace(q + 1, qe - q - 1, "UTF-8");
        }
    }
    return utf8;
}

// The relationships of a sheet moved to a part of its own, for the new
// part: the same parts, named from the package's root, so that the sheet
// keeps its comments, drawings and tables wherever the new part lies.
void CopyRelationships(gridzip::TZipPackage &p, const QString &oldPart, const QString &newPart)
{
    const QString oldRels = PartName(p, RelsPartOf(oldPart));
    if (!p.Has(oldRels))
        return;
    pugi::xml_document doc;
    Parse(doc, p, oldRels);
    for (pugi::xml_node r = Child(doc, "Relationships").first_child(); r; r = r.next_sibling())
        if (Is(r, "Relationship") && Text(Attr(r, "TargetMode")) != QLatin1String("External")) {
            const QByteArray target = ('/' + ResolveTarget(oldPart, Text(Attr(r, "Target")))).toUtf8();
            if (pugi::xml_attribute a = Attr(r, "Target"))
                a.set_value(target.constData());
            else
                r.append_attribute("Target") = target.constData();
        }
    p.SetPart(RelsPartOf(newPart), gridzip::XmlBytes(doc));
}

// The calculation chain without the cells of the target on the sheet
// `sheetId` (their formulas went); the chain goes whole when nothing is
// left of it. A cell that gave the sheet for those after it hands it on.
void DropFromCalcChain(gridzip::TZipPackage &p, pugi::xml_node rels, pugi::xml_node types, const QString &wbPart,
                       int sheetId, int height, int width, bool &relsChanged, bool &typesChanged)
{
    for (pugi::xml_node r = rels.first_child(); r;) {
        const pugi::xml_node next = r.next_sibling();
        if (!Is(r, "Relationship") || !TypeEndsWith(Text(Attr(r, "Type")), "/calcChain")) {
            r = next;
            continue;
        }
        const QString part = PartName(p, ResolveTarget(wbPart, Text(Attr(r, "Target"))));
        bool whole = !p.Has(part);
        if (!whole) {
            pugi::xml_document doc;
            Parse(doc, p, part);
            pugi::xml_node chain = Child(doc, "calcChain");
            int sheet = 0, kept = 0, handOn = -1;
            bool dropped = false;
            for (pugi::xml_node c = chain.first_child(); c;) {
                const pugi::xml_node after = c.next_sibling();
                if (!Is(c, "c")) {
                    c = after;
                    continue;
                }
                const pugi::xml_attribute own = Attr(c, "i");
                if (own)
                    sheet = own.as_int(0);
                int row = 0, col = 0;
                if (sheet == sheetId && ParseCellRef(Text(Attr(c, "r")), row, col) && row <= height && col <= width) {
                    RemoveElement(chain, c);
                    dropped = true;
                    if (own)
                        handOn = sheet;
                } else {
                    if (handOn >= 0 && !own)
                        c.append_attribute("i") = handOn;
                    handOn = -1;
                    ++kept;
                }
                c = after;
            }
            if (!dropped) {
                r = next;
                continue;
            }
            if (kept > 0)
                p.SetPart(part, gridzip::XmlBytes(doc));
            whole = kept == 0;
        }
        if (whole) {
            p.RemovePart(part);
            for (pugi::xml_node o = types.first_child(); o;) {
                const pugi::xml_node on = o.next_sibling();
                if (Text(Attr(o, "PartName")).compare(QLatin1Char('/') + part, Qt::CaseInsensitive) == 0)
                    RemoveElement(types, o);
                o = on;
            }
            RemoveElement(rels, r);
            relsChanged = typesChanged = true;
        }
        r = next;
    }
}

// A pivot table of the sheet whose output the target crosses refuses the
// save: written over, it would be drawn again over the grid's cells when a
// program refreshes it. One that only reads the target is no obstacle.
void RefusePivotOutputs(const gridzip::TZipPackage &p, const QString &sheetPart, const QString &sheetName,
                        int height, int width)
{
    std::set<QString> read;
    for (const TRel &rel : ReadRels(p, sheetPart, false)) {
        if (!TypeEndsWith(rel.Type, "/pivotTable") || !p.Has(rel.Target) ||
            !read.insert(FoldedPartName(rel.Target)).second)
            continue;
        pugi::xml_document doc;
        Parse(doc, p, rel.Target);
        const pugi::xml_node pivot = Child(doc, "pivotTableDefinition");
        const pugi::xml_node location = Child(pivot, "location");
        const QString ref = Text(Attr(location, "ref"));
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!ReadRangeRef(ref, top, left, bottom, right))
            continue;
        // Its page fields stand above it, a blank row between.
        const int pages = Attr(location, "rowPageCount").as_int(0);
        if (pages > 0)
            top = std::max(1, top - pages - 1);
        if (top <= height && left <= width)
            throw EXlsxError(QStringLiteral("The pivot table \"%1\" of the sheet \"%2\" shows its output in %3, which "
                                            "the cells A1:%4 the grid writes cross; saving would write over it")
                                 .arg(Text(Attr(pivot, "name")), sheetName, ref, CellName(height, width)));
    }
}

// The names of the tables of a sheet, case-folded (formulas name them
// without their sheet).
std::set<QString> TableNames(const gridzip::TZipPackage &p, const QString &sheetPart)
{
    std::set<QString> names;
    for (const TRel &rel : ReadRels(p, sheetPart, false)) {
        if (!TypeEndsWith(rel.Type, "/table") || !p.Has(rel.Target))
            continue;
        pugi::xml_document doc;
        Parse(doc, p, rel.Target);
        const pugi::xml_node table = Child(doc, "table");
        for (const char *attr : {"displayName", "name"})
            if (const QString name = Text(Attr(table, attr)); !name.isEmpty())
                names.insert(name.toCaseFolded());
    }
    return names;
}

// The workbook asks to be calculated in full when it is opened.
void AskFullCalculation(pugi::xml_node workbook)
{
    pugi::xml_node calc = Child(workbook, "calcPr");
    if (!calc) {
        // Where the workbook's schema places it: before what may follow it.
        static const char *const after[] = {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                            "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects",
                                            "extLst"};
        const QByteArray name = PrefixOf(workbook) + "calcPr";
        for (pugi::xml_node c = workbook.first_child(); c && !calc; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                for (const char *a : after)
                    if (Is(c, a)) {
                        calc = workbook.insert_child_before(name.constData(), c);
                        break;
                    }
        if (!calc)
            calc = workbook.append_child(name.constData());
    }
    if (pugi::xml_attribute full = Attr(calc, "fullCalcOnLoad"))
        full.set_value("1");
    else
        calc.append_attribute("fullCalcOnLoad") = "1";
}

// What kind of sheet a <sheet> of the workbook lists, for a refusal.
QString SheetKind(const pugi::xml_node &sheet, const pugi::xml_node &rels)
{
    const QString id = Text(Attr(sheet, "id"));
    if (!id.isEmpty())
        for (pugi::xml_node r = rels.first_child(); r; r = r.next_sibling())
            if (Is(r, "Relationship") && Text(Attr(r, "Id")) == id) {
                const QString type = Text(Attr(r, "Type"));
                if (TypeEndsWith(type, "/worksheet"))
                    return QStringLiteral("a worksheet");
                if (TypeEndsWith(type, "/chartsheet"))
                    return QStringLiteral("a chart sheet");
                if (TypeEndsWith(type, "/dialogsheet"))
                    return QStringLiteral("a dialog sheet");
                if (type.endsWith(QLatin1String("acrosheet")))
                    return QStringLiteral("a macro sheet");
                return QStringLiteral("a sheet");
            }
    return QStringLiteral("a sheet without a part");
}

} // namespace

// One save into a workbook that exists: its package, the small parts that
// tie it together (parsed), and whether each of them changed. Those that did
// not are left as they were read, byte for byte.
class TWorkbookWriter
{
public:
    TWorkbookWriter(const QString &fileName, const QString &name, const std::vector<QStringList> &rows)
        : FBook(TWorkbook::Open(fileName)), FPackage(FBook.FPackage), FName(name), FRows(rows)
    {
        for (const QStringList &r : rows)
            FWidth = std::max(FWidth, int(r.size()));
        if (rows.size() > size_t(MaxSheetRows) || FWidth > MaxSheetCols)
            throw EXlsxError(QStringLiteral("The grid's %1 rows of %2 columns do not fit a worksheet")
                                 .arg(rows.size())
                                 .arg(FWidth));
        // A part the save does not change is copied as it stands, packed:
        // only the parts it reads are weighed, each as it is read.
        // Parts are replaced under the names the package holds them by.
        FWbPart = FBook.FWorkbookPart;
        FRelsPart = PartName(FPackage, RelsPartOf(FWbPart));
        FTypesPart = PartName(FPackage, QStringLiteral("[Content_Types].xml"));
        Parse(FWb, FPackage, FWbPart, gridxml::TPartKind::Small);
        Parse(FRels, FPackage, FRelsPart);
        Parse(FTypes, FPackage, FTypesPart);
        FRr = Child(FRels, "Relationships");
        // Without it no relationship can be added or changed, and a sheet
        // listed without one would refuse the whole workbook.
        if (!FRr)
            throw EXlsxError(QStringLiteral("The workbook part's relationships \"%1\" hold no relationships element")
                                 .arg(FRelsPart));
    }

    void Write(const QString &fileName)
    {
        const int found = FBook.FindSheet(FName);
        if (found < 0) {
            RefuseNameInOtherCase();
            AddSheet();
        } else {
            IntoSheet(found);
        }
        if (FWbChanged)
            FPackage.SetPart(FWbPart, gridzip::XmlBytes(FWb));
        if (FRelsChanged)
            FPackage.SetPart(FRelsPart, gridzip::XmlBytes(FRels));
        if (FTypesChanged)
            FPackage.SetPart(FTypesPart, gridzip::XmlBytes(FTypes));
        FPackage.Save(fileName);
    }

private:
    struct TNewPart {
        QString Target, Part;
    };

    // A workbook cannot hold two sheets of one name, in any case and of any
    // kind: a name no worksheet has exactly but another sheet has is refused.
    void RefuseNameInOtherCase() const
    {
        for (pugi::xml_node s = Child(Child(FWb, "workbook"), "sheets").first_child(); s; s = s.next_sibling()) {
            const QString other = Text(Attr(s, "name"));
            if (Is(s, "sheet") && other.compare(FName, Qt::CaseInsensitive) == 0)
                throw EXlsxError(QStringLiteral("The workbook holds the sheet \"%1\" (%2): no worksheet \"%3\" can be "
                                                "added beside it")
                                     .arg(other, SheetKind(s, FRr), FName));
        }
    }

    // A new part for a sheet: beside the workbook, under the first number
    // no name of the package and no relationship takes (see TTakenNames).
    // Where the workbook's folder leaves no room for the name, the sheet goes
    // under the package's usual folder.
    TNewPart FreeSheetPart(const TNamedParts &named)
    {
        const TTakenNames taken(FPackage, named);
        const QString dir = FWbPart.left(FWbPart.lastIndexOf(QLatin1Char('/')) + 1);
        const bool beside = gridzip::IsWritableEntryName(dir + QStringLiteral("worksheets/sheet2147483647.xml"));
        const QString base = beside ? dir : QStringLiteral("xl/");
        for (int n = 1;; ++n) {
            const QString target = QStringLiteral("worksheets/sheet%1.xml").arg(n);
            const QString part = base + target;
            if (taken.Free(part))
                return {beside ? target : QLatin1Char('/') + part, part};
        }
    }

    void AddSheet()
    {
        const TNamedParts named(FPackage, FWbPart, FRelsPart, FRr);
        const TNewPart fresh = FreeSheetPart(named);
        const QByteArray id = FreeRelationshipId(FRr);
        pugi::xml_node rel = FRr.append_child((PrefixOf(FRr) + "Relationship").constData());
        rel.append_attribute("Id") = id.constData();
        rel.append_attribute("Type") = kWorksheetType;
        rel.append_attribute("Target") = fresh.Target.toUtf8().constData();

        pugi::xml_node sheets = SheetsOf(Child(FWb, "workbook"));
        int maxId = 0;
        std::set<int> usedIds;
        QByteArray prefix = PrefixOf(sheets); // the prefix the workbook gives its own elements
        for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
            const int sheetId = Attr(s, "sheetId").as_int(0);
            usedIds.insert(sheetId);
            maxId = std::max(maxId, sheetId);
            const QByteArray nm(s.name());
            prefix = nm.left(nm.lastIndexOf(':') + 1);
        }
        // The new sheet takes the id after the highest; where that would
        // leave the range of ids, the lowest one no sheet uses.
        int newId = 1;
        if (maxId < INT_MAX)
            newId = maxId + 1;
        else
            while (usedIds.count(newId))
                ++newId;
        // The relationships namespace under the prefix the workbook declares
        // for it (usually "r"), declared afresh when it has none.
        QByteArray relPrefix;
        for (pugi::xml_attribute a = Child(FWb, "workbook").first_attribute(); a; a = a.next_attribute())
            if (std::strcmp(a.value(), kRelNs) == 0 && std::strncmp(a.name(), "xmlns:", 6) == 0)
                relPrefix = QByteArray(a.name() + 6);
        pugi::xml_node s = sheets.append_child((prefix + "sheet").constData());
        s.append_attribute("name") = FName.toUtf8().constData();
        s.append_attribute("sheetId") = newId;
        if (relPrefix.isEmpty()) {
            relPrefix = "lwr";
            s.append_attribute("xmlns:lwr") = kRelNs;
        }
        s.append_attribute((relPrefix + ":id").constData()) = id.constData();

        SetSheetType(FTypes, fresh.Part);
        FPackage.SetPart(fresh.Part, SheetXml(FRows));
        FWbChanged = FRelsChanged = FTypesChanged = true;
    }

    // The old sheet with the grid's texts in its target range.
    TRangeWritten Rewritten(const QString &part)
    {
        TRangeWrite job;
        job.SheetName = FName;
        job.Rows = &FRows;
        job.Width = FWidth;
        job.TextStyles = TextStyles(FPackage, FBook.FStylesPart);
        job.HeaderCells = TableHeaderCells(FPackage, part, FName, FRows, FWidth);
        job.StaleFormula = [this](QStringView f) { return Stale(f); };
        RefusePivotOutputs(FPackage, part, FName, int(FRows.size()), FWidth);
        return RangeWritten(part, FName, job);
    }

    // A sheet part written through the range writer (as UTF-8, whatever it
    // was written in).
    TRangeWritten RangeWritten(const QString &part, const QString &sheetName, TRangeWrite &job)
    {
        job.MaxBytes = SaveLimits().MaxSheetBytes;
        if (const std::optional<QByteArray> utf8 = OtherEncoding(FPackage, part, sheetName)) {
            QBuffer buffer;
            buffer.setData(*utf8);
            buffer.open(QIODevice::ReadOnly);
            return WriteSheetRange(buffer, job);
        }
        const std::unique_ptr<gridzip::TPartStream> stream = FPackage.OpenPart(part);
        job.CheckRead = [&stream] { stream->CheckRead(); };
        return WriteSheetRange(*stream, job);
    }

    void IntoSheet(int found)
    {
        QString part = FBook.FSheetParts[found];
        pugi::xml_node sheets = Child(Child(FWb, "workbook"), "sheets"), listed;
        int tab = 0;
        for (pugi::xml_node s = sheets.first_child(); s && !listed; s = s.next_sibling())
            if (Is(s, "sheet") && tab++ == FBook.FSheetTabs[size_t(found)])
                listed = s;
        pugi::xml_attribute sheetRel = Attr(listed, "id");
        const QString id = Text(sheetRel);
        pugi::xml_node own;
        for (pugi::xml_node r = FRr.first_child(); r && !own; r = r.next_sibling())
            if (Is(r, "Relationship") && Text(Attr(r, "TargetMode")) != QLatin1String("External") &&
                Text(Attr(r, "Id")) == id)
                own = r;
        bool sharedRel = false;
        for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling())
            if (s != listed && Is(s, "sheet") && Text(Attr(s, "id")) == id)
                sharedRel = true;
        const bool held = FPackage.Has(part);
        // Nothing to write: the workbook stays as it is.
        if (held && (FRows.empty() || FWidth == 0))
            return;
        // The sheet written into comes packed as it was written.
        gridzip::TPackedPart sheet;
        QByteArray made;
        bool formulasReplaced = false;
        if (held) {
            FindReadingSheets(found, part);
            TRangeWritten written = Rewritten(part);
            sheet = std::move(written.Part);
            formulasReplaced = written.FormulasReplaced;
        } else {
            made = SheetXml(FRows);
        }
        // The sheet's part must be one the package can hold and no other
        // relationship names. A relationship may name a part no package can
        // hold (an unsafe path, or a name longer than an entry can take: the
        // reader never found such a part, and the workbook written with it
        // would not open, or would lose the sheet), or a folder of other
        // parts (an empty target, ".", "worksheets/"). It may name another
        // sheet's part, also in another case, or share another sheet's
        // relationship: written there, the other sheet would change with
        // it. The sheet goes under a free name of its own instead, with a
        // relationship of its own where it shared one, and the relationships
        // its old part had; every other sheet reads as it did.
        const TNamedParts named(FPackage, FWbPart, FRelsPart, FRr);
        if (!gridzip::IsWritableEntryName(part) || TTakenNames(FPackage, named).Folder(part) || sharedRel ||
            named.NamedByOther(part, own)) {
            const TNewPart fresh = FreeSheetPart(named);
            if (sharedRel) {
                const QByteArray newId = FreeRelationshipId(FRr);
                pugi::xml_node rel = FRr.append_child((PrefixOf(FRr) + "Relationship").constData());
                rel.append_attribute("Id") = newId.constData();
                rel.append_attribute("Type") = kWorksheetType;
                rel.append_attribute("Target") = fresh.Target.toUtf8().constData();
                sheetRel.set_value(newId.constData());
                FWbChanged = true;
            } else if (pugi::xml_attribute target = Attr(own, "Target")) {
                target.set_value(fresh.Target.toUtf8().constData());
            } else {
                // A relationship without a target names the workbook's folder.
                own.append_attribute("Target") = fresh.Target.toUtf8().constData();
            }
            if (held)
                CopyRelationships(FPackage, part, fresh.Part);
            part = fresh.Part;
            // Programs that go by content types refuse a part without its own.
            SetSheetType(FTypes, part);
            FRelsChanged = FTypesChanged = true;
        }
        if (held)
            FPackage.SetPart(part, std::move(sheet));
        else
            FPackage.SetPart(part, made);
        if (held)
            DropStaleResults(found);
        // The calculation chain may name cells whose formulas went.
        if (formulasReplaced)
            DropFromCalcChain(FPackage, FRr, Child(FTypes, "Types"), FWbPart, Attr(listed, "sheetId").as_int(0),
                              int(FRows.size()), FWidth, FRelsChanged, FTypesChanged);
    }

    // The sheets whose formulas may read the sheet written (the sheet
    // itself among them), before it is written: a sheet may read it by
    // naming it, or a sheet that may; by a table on such a sheet; or by
    // what cannot be told from its formulas (a defined name, a computed
    // reference, a range of sheets). The other sheets are read as streams,
    // weighed together first.
    void FindReadingSheets(int written, const QString &writtenPart)
    {
        const int count = int(FBook.FSheetParts.size());
        std::vector<TFormulaReads> reads(static_cast<size_t>(count));
        std::vector<bool> scanned(size_t(count), false);
        qint64 declared = 0;
        for (int i = 0; i < count; ++i)
            if (i != written && FPackage.Has(FBook.FSheetParts[i]))
                declared += FPackage.ScanPart(FBook.FSheetParts[i])->SizeHint();
        if (declared > SaveLimits().MaxScanBytes)
            throw EXlsxError(QStringLiteral("The workbook's other sheets take %1 bytes, more than the %2 a save reads "
                                            "to find the formulas that read the sheet \"%3\": nothing is saved")
                                 .arg(declared)
                                 .arg(SaveLimits().MaxScanBytes)
                                 .arg(FName));
        for (int i = 0; i < count; ++i) {
            const QString &part = FBook.FSheetParts[i];
            if (i == written || !FPackage.Has(part))
                continue;
            const std::unique_ptr<gridzip::TPartStream> stream = FPackage.ScanPart(part);
            ReadSheetFormulas(*stream, reads[size_t(i)], [&stream] { stream->CheckRead(); });
            scanned[size_t(i)] = true;
        }
        FReading.assign(size_t(count), false);
        FReading[size_t(written)] = true;
        FReadSheets = {FName.toCaseFolded()};
        FReadTables = TableNames(FPackage, writtenPart);
        for (bool grew = true; grew;) {
            grew = false;
            for (int i = 0; i < count; ++i) {
                const TFormulaReads &r = reads[size_t(i)];
                if (FReading[size_t(i)] || !scanned[size_t(i)] || r.Formulas == 0 ||
                    !(r.Any || Meets(r.Sheets, FReadSheets) || Meets(r.Tables, FReadTables)))
                    continue;
                FReading[size_t(i)] = grew = true;
                FReadSheets.insert(FBook.FSheetNames[i].toCaseFolded());
                const std::set<QString> own = TableNames(FPackage, FBook.FSheetParts[i]);
                FReadTables.insert(own.begin(), own.end());
            }
        }
    }

    static bool Meets(const std::set<QString> &a, const std::set<QString> &b)
    {
        for (const QString &x : a)
            if (b.count(x))
                return true;
        return false;
    }

    // Whether a formula of a sheet found reading may read cells whose
    // values the save changes: it names a place of its own sheet (which
    // holds such cells: the ones written, or results that go), a sheet or
    // a table found reading, or what cannot be told. Any other formula
    // keeps its stored result (one that reads nothing, or only sheets the
    // save cannot reach): a program that shows stored results shows it.
    bool Stale(QStringView formula) const
    {
        TFormulaReads r;
        AddFormulaReads(formula, r);
        return r.Any || r.Own || Meets(r.Sheets, FReadSheets) || Meets(r.Tables, FReadTables);
    }

    // The results stored with the formulas of the other sheets found
    // reading that may read the sheet written go (its own went as it was
    // written), and the workbook asks to be calculated on opening. Every
    // other sheet stays as it was.
    void DropStaleResults(int written)
    {
        const std::vector<QStringList> none;
        for (int i = 0; i < int(FReading.size()); ++i) {
            if (i == written || !FReading[size_t(i)])
                continue;
            TRangeWrite job;
            job.SheetName = FBook.FSheetNames[i];
            job.Rows = &none;
            job.StaleFormula = [this](QStringView f) { return Stale(f); };
            FPackage.SetPart(FBook.FSheetParts[i], RangeWritten(FBook.FSheetParts[i], job.SheetName, job).Part);
        }
        AskFullCalculation(Child(FWb, "workbook"));
        FWbChanged = true;
    }

    TWorkbook FBook;
    gridzip::TZipPackage &FPackage;
    const QString FName;
    const std::vector<QStringList> &FRows;
    int FWidth = 0;
    QString FWbPart, FRelsPart, FTypesPart;
    pugi::xml_document FWb, FRels, FTypes;
    pugi::xml_node FRr;
    bool FWbChanged = false, FRelsChanged = false, FTypesChanged = false;
    // Of FindReadingSheets: per sheet, whether it is found reading; the
    // names (case-folded) of those sheets and of their tables.
    std::vector<bool> FReading;
    std::set<QString> FReadSheets, FReadTables;
};

TSaveLimits &SaveLimits()
{
    static TSaveLimits limits;
    return limits;
}

void WriteSheet(const QString &FileName, const QString &SheetName, const std::vector<QStringList> &Rows)
{
    const QString name = SheetName.isEmpty() ? QStringLiteral("Sheet1") : SheetName;
    CheckSheetName(name);
    if (SheetName.isEmpty() || !QFileInfo::exists(FileName)) {
        NewWorkbook(name, SheetXml(Rows)).Save(FileName);
        return;
    }
    try {
        TWorkbookWriter(FileName, name, Rows).Write(FileName);
    } catch (const std::bad_alloc &) {
        // Memory that could not be had says nothing about the workbook.
        throw EXlsxError(QStringLiteral("There is not enough memory to save into the sheet \"%1\"; the file is kept "
                                        "as it was")
                             .arg(name));
    }
}

} // namespace gridxlsx
