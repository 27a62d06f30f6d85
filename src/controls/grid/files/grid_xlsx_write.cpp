// Writing a grid as a worksheet of a workbook: a new workbook, a sheet added
// to one that exists, or the grid's texts written into the cells of a sheet
// that exists (see grid_xlsx.h).

#include "controls/grid/files/grid_xlsx.h"
#include "controls/grid/files/grid_xlsx_formula_reads.h"
#include "controls/grid/files/grid_xlsx_parts.h"
#include "controls/grid/files/grid_xlsx_sheet_rewrite.h"
#include "controls/grid/files/grid_xml_pull.h"
#include "controls/grid/files/grid_zip.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <pugixml.hpp>
#include <set>

namespace gridxlsx {

namespace {

using namespace parts;

std::atomic<std::uint64_t> gStaleScanParts{0}, gStaleScanNames{0}, gStaleScanLookups{0};
std::atomic<qint64> gRecodedMostHeld{0};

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

// Each relationship of each relationships part of the package but `skip`
// (the workbook's, which the caller holds in memory), read as a stream:
// visit(source, target as written) for those that lead into the package,
// `source` the part whose relationships the part holds. A part that is no
// well-formed XML names what it named before the damage (a reader that
// parsed it whole would follow none of it: naming more only takes names).
template <typename TVisit>
void ForEachRelsPart(const gridzip::TZipPackage &p, const QString &skip, TVisit &&visit)
{
    for (const QString &name : p.Names()) {
        const std::optional<QString> source = RelsPartSource(name);
        if (name == skip || !source)
            continue;
        try {
            ForEachRelationship(p, name, [&](const QString &, const QString &, const QString &target, bool external) {
                if (!external)
                    visit(*source, target);
            });
        } catch (const EXlsxError &) {
        }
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
        for (pugi::xml_node r = wbRels.first_child(); r; r = r.next_sibling())
            if (Is(r, "Relationship") && Text(Attr(r, "TargetMode")) != QLatin1String("External"))
                FNamed.push_back({r, TPartKeys(ResolveTarget(wbPart, Text(Attr(r, "Target"))))});
        ForEachRelsPart(p, wbRelsPart, [this](const QString &source, const QString &target) {
            FNamed.push_back({pugi::xml_node(), TPartKeys(ResolveTarget(source, target))});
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
// many names are taken. A folder is found as the start of the names that
// follow it in order, so that a name is held once, whatever the folders it
// lies in (each folder of a name 30,000 folders deep held on its own took
// gigabytes).
class TTakenNames
{
public:
    TTakenNames(const gridzip::TZipPackage &p, const TNamedParts &named)
    {
        for (const QString &n : p.Names())
            FParts.insert(FoldedPartName(n));
        named.AddKeysTo(FNamed);
    }
    bool Free(const QString &part) const
    {
        const QString folded = FoldedPartName(part);
        const TPartKeys keys(part);
        return !FParts.count(folded) && !FParts.count(FoldedPartName(RelsPartOf(part))) && !IsFolder(folded) &&
               !FNamed.count(keys.Plain) && !FNamed.count(keys.Decoded);
    }
    bool Folder(const QString &part) const { return IsFolder(FoldedPartName(part)); }
    void Take(const QString &part) { FParts.insert(FoldedPartName(part)); }

private:
    // Whether a name of the package lies in the folder: the first name at or
    // after "folder/" in order starts with it.
    bool IsFolder(const QString &folded) const
    {
        const QString prefix = folded + QLatin1Char('/');
        const auto it = FParts.lower_bound(prefix);
        return it != FParts.end() && it->startsWith(prefix);
    }
    std::set<QString> FParts, FNamed;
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

// A part read as a stream for a few attributes of its first elements:
// visit(depth, local name, reader) for each start tag. EXlsxError naming the
// part when it is no well-formed XML (after the entry had its say).
template <typename TVisit>
void StreamPart(const gridzip::TZipPackage &p, const QString &part, TVisit &&visit)
{
    const std::unique_ptr<gridzip::TPartStream> stream = p.OpenPart(part);
    gridxml::TXmlPull xml(stream.get());
    for (;;) {
        const gridxml::TXmlPull::TToken t = xml.Next();
        if (t == gridxml::TXmlPull::EndDocument)
            break;
        if (t == gridxml::TXmlPull::Invalid) {
            stream->CheckRead();
            throw EXlsxError(
                QStringLiteral("The workbook part \"%1\" is not well-formed XML (%2)").arg(part, xml.ErrorString()));
        }
        if (t == gridxml::TXmlPull::StartElement)
            visit(xml.Depth(), xml.LocalName(), xml);
    }
    stream->CheckRead();
}

// What a save reads of a sheet's table parts, each part read once as a
// stream however many relationships name it, and nothing of them held but
// this: the table's names, its range, whether it has a header row, and the
// names of its first columns (as many as the grid writes).
class TTableParts
{
public:
    struct TTable {
        bool IsTable = false; // the part's root is a table
        QString Name, DisplayName, Ref;
        bool Header = true;
        std::vector<QString> Columns; // the first ones, up to the columns kept
    };

    TTableParts(const gridzip::TZipPackage &p, int keptColumns) : FPackage(p), FKeptColumns(keptColumns) {}

    // The tables of a sheet, each part once.
    std::vector<const TTable *> OfSheet(const QString &sheetPart)
    {
        std::vector<const TTable *> tables;
        std::set<QString> seen;
        for (const TRel &rel : ReadRelsOfType(FPackage, sheetPart, "/table"))
            if (FPackage.Has(rel.Target) && seen.insert(FoldedPartName(rel.Target)).second)
                tables.push_back(&Table(rel.Target));
        return tables;
    }
private:
    const TTable &Table(const QString &part)
    {
        const QString key = FoldedPartName(part);
        if (const auto it = FTables.find(key); it != FTables.end())
            return it->second;
        TTable t;
        bool inColumns = false, columnsSeen = false;
        QString value;
        StreamPart(FPackage, part, [&](size_t depth, std::string_view name, const gridxml::TXmlPull &xml) {
            if (depth == 1) {
                t.IsTable = name == "table";
                if (!t.IsTable)
                    return;
                xml.LocalAttribute("name", t.Name);
                xml.LocalAttribute("displayName", t.DisplayName);
                xml.LocalAttribute("ref", t.Ref);
                t.Header = !(xml.LocalAttribute("headerRowCount", value) && value == QLatin1String("0"));
            } else if (depth == 2) {
                inColumns = t.IsTable && !columnsSeen && name == "tableColumns";
                columnsSeen = columnsSeen || inColumns;
            } else if (depth == 3 && inColumns && name == "tableColumn" && int(t.Columns.size()) < FKeptColumns) {
                value.resize(0);
                xml.LocalAttribute("name", value);
                t.Columns.push_back(UnescapeCellText(value));
            }
        });
        return FTables.emplace(key, std::move(t)).first->second;
    }

    const gridzip::TZipPackage &FPackage;
    const int FKeptColumns;
    std::map<QString, TTable> FTables; // by folded part name
};

// The header cells of the sheet's tables that the target writes. A header
// cell may only be written with the name its column has: a renamed column
// would leave every formula and defined name that names it (also on other
// sheets) naming nothing. Any other text refuses the save.
std::set<std::pair<int, int>> TableHeaderCells(TTableParts &tableParts, const QString &sheetPart,
                                               const QString &sheetName, const std::vector<QStringList> &rows,
                                               int width)
{
    std::set<std::pair<int, int>> cells;
    const int height = int(rows.size());
    for (const TTableParts::TTable *table : tableParts.OfSheet(sheetPart)) {
        if (!table->IsTable || !table->Header)
            continue;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!ReadRangeRef(table->Ref, top, left, bottom, right) || top > height || left > width)
            continue;
        const QString tableName = table->DisplayName.isEmpty() ? table->Name : table->DisplayName;
        const std::vector<QString> &names = table->Columns;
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

// The encoding an old sheet is written in where it is not UTF-8 (a byte
// order mark or its declaration says which); nothing for a sheet in UTF-8.
std::optional<QByteArray> OtherEncoding(const gridzip::TZipPackage &p, const QString &part)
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
    return name;
}

// A part in another encoding read as UTF-8, a block at a time: a sheet is
// never held whole in its encoding, as characters and as UTF-8 at once (a
// sheet of blanks declared Latin-1 took a gigabyte where its UTF-8 twin is
// written as a stream). The declaration's encoding is made "UTF-8", as the
// bytes now are. A byte no character of the encoding makes stops the
// stream; CheckRead says so.
class TUtf8Recoder : public QIODevice
{
public:
    TUtf8Recoder(QIODevice &from, const QByteArray &encoding, const QString &sheetName)
        : FFrom(from), FDecoder(encoding.constData()), FEncoding(encoding), FSheetName(sheetName)
    {
        if (!FDecoder.isValid())
            throw EXlsxError(QStringLiteral("The sheet \"%1\" is written in the encoding \"%2\", which cannot be read: "
                                            "it cannot be saved into")
                                 .arg(sheetName, QString::fromLatin1(encoding)));
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    void CheckRead() const
    {
        if (FFailed)
            throw EXlsxError(QStringLiteral("The sheet \"%1\" is not well-formed XML (a character that is no %2): it "
                                            "cannot be saved into")
                                 .arg(FSheetName, QString::fromLatin1(FEncoding)));
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        while (FAt >= FOut.size() && !FEnd)
            Fill();
        if (FAt >= FOut.size())
            return FFailed ? -1 : 0;
        const qint64 n = std::min<qint64>(maxSize, FOut.size() - FAt);
        std::memcpy(data, FOut.constData() + FAt, size_t(n));
        FAt += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void Fill()
    {
        FOut.clear();
        FAt = 0;
        const QByteArray in = FFrom.read(64 * 1024);
        if (in.isEmpty())
            FEnd = true;
        QString text = FDecoder.decode(in);
        if (FDecoder.hasError()) {
            FFailed = FEnd = true;
            return;
        }
        if (!FHeadDone) {
            // The declaration is made to say what the bytes are now, once it
            // is whole (or is sure to be none).
            FHead += text;
            if (!FEnd && FHead.size() < 4096 && FHead.startsWith(QLatin1String("<?xml")) &&
                !FHead.contains(QLatin1String("?>")))
                return;
            FHeadDone = true;
            text = std::move(FHead);
            if (text.startsWith(QLatin1String("<?xml"))) {
                const qsizetype end = text.indexOf(QLatin1String("?>"));
                const qsizetype enc = text.indexOf(QLatin1String("encoding"));
                if (enc >= 0 && enc < end) {
                    qsizetype q = enc + 8;
                    while (q < end && text[q] != u'"' && text[q] != u'\'')
                        ++q;
                    const qsizetype qe = q < end ? text.indexOf(text[q], q + 1) : -1;
                    if (qe > q && qe < end)
                        text.replace(q + 1, qe - q - 1, QStringLiteral("UTF-8"));
                }
            }
        }
        FOut = text.toUtf8();
        const qint64 held = in.size() + 2 * text.size() + FOut.size();
        for (qint64 most = gRecodedMostHeld.load(); held > most && !gRecodedMostHeld.compare_exchange_weak(most, held);) {
        }
    }

    QIODevice &FFrom;
    QStringDecoder FDecoder;
    const QByteArray FEncoding;
    const QString FSheetName;
    QString FHead;
    bool FHeadDone = false, FEnd = false, FFailed = false;
    QByteArray FOut;
    qsizetype FAt = 0;
};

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
        // A chain too heavy to parse beside the rest of the save goes whole:
        // it only orders the calculation, and programs make it again.
        bool whole = !p.Has(part) ||
                     !gridxml::ChargePart(p, part, gridxml::TPartEncoding::Utf8, 2, gridxml::TPartKind::Other).isEmpty();
        if (!whole) {
            pugi::xml_document doc;
            const pugi::xml_parse_result parsed =
                doc.load_buffer(p.Part(part).constData(), size_t(p.Part(part).size()),
                                pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
            if (!parsed)
                throw EXlsxError(QStringLiteral("The workbook part \"%1\" is not well-formed XML (%2)")
                                     .arg(part, QString::fromUtf8(parsed.description())));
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
// program refreshes it. One that only reads the target is no obstacle. Each
// part is read once, as a stream, for its name and location.
void RefusePivotOutputs(const gridzip::TZipPackage &p, const QString &sheetPart, const QString &sheetName,
                        int height, int width)
{
    std::set<QString> read;
    for (const TRel &rel : ReadRelsOfType(p, sheetPart, "/pivotTable")) {
        if (!p.Has(rel.Target) || !read.insert(FoldedPartName(rel.Target)).second)
            continue;
        bool isPivot = false, located = false;
        QString name, ref, pages;
        StreamPart(p, rel.Target, [&](size_t depth, std::string_view local, const gridxml::TXmlPull &xml) {
            if (depth == 1) {
                isPivot = local == "pivotTableDefinition";
                if (isPivot)
                    xml.LocalAttribute("name", name);
            } else if (depth == 2 && isPivot && !located && local == "location") {
                located = true;
                xml.LocalAttribute("ref", ref);
                xml.LocalAttribute("rowPageCount", pages);
            }
        });
        int top = 0, left = 0, bottom = 0, right = 0;
        if (!ReadRangeRef(ref, top, left, bottom, right))
            continue;
        // Its page fields stand above it, a blank row between.
        const int rowPages = LeadingInt(pages);
        if (rowPages > 0)
            top = std::max(1, top - rowPages - 1);
        if (top <= height && left <= width)
            throw EXlsxError(QStringLiteral("The pivot table \"%1\" of the sheet \"%2\" shows its output in %3, which "
                                            "the cells A1:%4 the grid writes cross; saving would write over it")
                                 .arg(name, sheetName, ref, CellName(height, width)));
    }
}

// The names of the tables of a sheet, case-folded (formulas name them
// without their sheet).
std::set<QString> TableNames(TTableParts &tableParts, const QString &sheetPart)
{
    std::set<QString> names;
    for (const TTableParts::TTable *table : tableParts.OfSheet(sheetPart))
        for (const QString *name : {&table->DisplayName, &table->Name})
            if (table->IsTable && !name->isEmpty())
                names.insert(name->toCaseFolded());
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
        : FBook(TWorkbook::Open(fileName)), FPackage(FBook.FPackage), FName(name), FRows(rows), FWidth(WidthOf(rows))
    {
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

    static int WidthOf(const std::vector<QStringList> &rows)
    {
        int width = 0;
        for (const QStringList &r : rows)
            width = std::max(width, int(r.size()));
        return width;
    }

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
        job.HeaderCells = TableHeaderCells(FTableParts, part, FName, FRows, FWidth);
        job.StaleFormula = [this](QStringView f) { return Stale(f); };
        RefusePivotOutputs(FPackage, part, FName, int(FRows.size()), FWidth);
        return RangeWritten(part, FName, job);
    }

    // A sheet part written through the range writer (as UTF-8, whatever it
    // was written in).
    TRangeWritten RangeWritten(const QString &part, const QString &sheetName, TRangeWrite &job)
    {
        job.MaxBytes = SaveLimits().MaxSheetBytes;
        const std::unique_ptr<gridzip::TPartStream> stream = FPackage.OpenPart(part);
        if (const std::optional<QByteArray> encoding = OtherEncoding(FPackage, part)) {
            TUtf8Recoder utf8(*stream, *encoding, sheetName);
            job.CheckRead = [&stream, &utf8] {
                stream->CheckRead();
                utf8.CheckRead();
            };
            return WriteSheetRange(utf8, job);
        }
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
    // weighed together first, each part once however many sheets it holds,
    // keeping only the names of sheets the workbook has; then one walk of
    // the graph of which sheet reads which finds the chains, each name
    // looked up once.
    void FindReadingSheets(int written, const QString &writtenPart)
    {
        const int count = int(FBook.FSheetParts.size());
        std::set<QString> known;
        for (const QString &name : FBook.FSheetNames)
            known.insert(name.toCaseFolded());
        // Each part's reads, once; a sheet names the reads of its part.
        std::map<QString, size_t> partReads; // folded part name -> index into reads
        std::vector<TFormulaReads> reads;
        std::vector<int> readsOf(size_t(count), -1);
        qint64 declared = 0;
        for (int i = 0; i < count; ++i) {
            const QString &part = FBook.FSheetParts[i];
            if (i == written || !FPackage.Has(part))
                continue;
            const auto [it, fresh] = partReads.emplace(FoldedPartName(part), reads.size());
            if (fresh) {
                reads.emplace_back();
                reads.back().KnownSheets = &known;
                declared += FPackage.ScanPart(part)->SizeHint();
            }
            readsOf[size_t(i)] = int(it->second);
        }
        if (declared > SaveLimits().MaxScanBytes)
            throw EXlsxError(QStringLiteral("The workbook's other sheets take %1 bytes, more than the %2 a save reads "
                                            "to find the formulas that read the sheet \"%3\": nothing is saved")
                                 .arg(declared)
                                 .arg(SaveLimits().MaxScanBytes)
                                 .arg(FName));
        for (const auto &[folded, at] : partReads) {
            int first = 0;
            while (readsOf[size_t(first)] != int(at))
                ++first;
            const std::unique_ptr<gridzip::TPartStream> stream = FPackage.ScanPart(FBook.FSheetParts[first]);
            ReadSheetFormulas(*stream, reads[at], [&stream] { stream->CheckRead(); });
            ++gStaleScanParts;
            gStaleScanNames += reads[at].Sheets.size() + reads[at].Tables.size();
        }
        // Who names what: a sheet's name and a table's name lead to the
        // sheets whose formulas name them. A sheet whose reads cannot be told
        // reads the written one at once.
        std::map<QString, std::vector<int>> bySheet, byTable;
        std::vector<bool> reading(size_t(count), false);
        std::vector<int> queue{written};
        reading[size_t(written)] = true;
        for (int i = 0; i < count; ++i) {
            if (readsOf[size_t(i)] < 0)
                continue;
            const TFormulaReads &r = reads[size_t(readsOf[size_t(i)])];
            if (r.Formulas == 0)
                continue;
            if (r.Any) {
                reading[size_t(i)] = true;
                queue.push_back(i);
                continue;
            }
            for (const QString &name : r.Sheets)
                bySheet[name].push_back(i);
            for (const QString &name : r.Tables)
                byTable[name].push_back(i);
        }
        const auto reach = [&](std::map<QString, std::vector<int>> &index, const QString &name) {
            ++gStaleScanLookups;
            const auto it = index.find(name);
            if (it == index.end())
                return;
            for (const int k : it->second)
                if (!reading[size_t(k)]) {
                    reading[size_t(k)] = true;
                    queue.push_back(k);
                }
            index.erase(it);
        };
        FReadSheets.clear();
        FReadTables.clear();
        for (size_t next = 0; next < queue.size(); ++next) {
            const int i = queue[next];
            const QString sheet = FBook.FSheetNames[i].toCaseFolded();
            FReadSheets.insert(sheet);
            reach(bySheet, sheet);
            for (const QString &table : TableNames(FTableParts, i == written ? writtenPart : FBook.FSheetParts[i])) {
                FReadTables.insert(table);
                reach(byTable, table);
            }
        }
        FReading = std::move(reading);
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
        std::set<QString> rewritten;
        for (int i = 0; i < int(FReading.size()); ++i) {
            if (i == written || !FReading[size_t(i)] || !rewritten.insert(FoldedPartName(FBook.FSheetParts[i])).second)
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
    const int FWidth;
    TTableParts FTableParts{FPackage, FWidth}; // a table's columns are kept as far as the grid writes
    QString FWbPart, FRelsPart, FTypesPart;
    pugi::xml_document FWb, FRels, FTypes;
    pugi::xml_node FRr;
    bool FWbChanged = false, FRelsChanged = false, FTypesChanged = false;
    // Of FindReadingSheets: per sheet, whether it is found reading; the
    // names (case-folded) of those sheets and of their tables.
    std::vector<bool> FReading;
    std::set<QString> FReadSheets, FReadTables;
};

qint64 RecodedMostHeld() { return gRecodedMostHeld.load(); }

void ResetRecodedMostHeld() { gRecodedMostHeld = 0; }

TStaleScanWork StaleScanWork() { return {gStaleScanParts.load(), gStaleScanNames.load(), gStaleScanLookups.load()}; }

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
