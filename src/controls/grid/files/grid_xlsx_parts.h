#pragma once

// What the workbook reader and writer share: finding parts and elements of a
// package, its relationships, and cell references and texts as the workbook
// format writes them. For the files of grid_xlsx only.

#include "controls/grid/files/grid_zip.h"
#include "controls/grid/files/xml_part_weight.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <pugixml.hpp>
#include <vector>

namespace gridxlsx::parts {

// A cell's place as the workbook writes it ("B2").
QString CellName(int row, int col);

// The element name without its namespace prefix.
const char *Local(const char *name);
bool Is(const pugi::xml_node &n, const char *local);
// The first child element of that local name.
pugi::xml_node Child(const pugi::xml_node &n, const char *local);
// An attribute by local name ("r:id" and "x:id" alike).
pugi::xml_attribute Attr(const pugi::xml_node &n, const char *local);
QString Text(const pugi::xml_attribute &a);

// A part of the package is parsed whole only once it is weighed against
// the bounds of its kind and the budget of the package's road: one whose
// tree would be too heavy is refused (EXlsxError naming the part and file).
// Relationships parts and the content types are small parts whatever kind
// the caller gives; the caller names the workbook part (small) and the
// styles (large).
void CheckPartWeight(const gridzip::TZipPackage &pkg, const QString &part,
                     gridxml::TPartKind kind = gridxml::TPartKind::Other);
// The part parsed whole, once weighed; the parse's result (a damaged part
// is for the caller to judge).
pugi::xml_parse_result ParsePart(pugi::xml_document &doc, const gridzip::TZipPackage &pkg, const QString &part,
                                 unsigned options = pugi::parse_default,
                                 gridxml::TPartKind kind = gridxml::TPartKind::Other);
// A part parsed whole, once weighed (EXlsxError naming it when it is not
// well-formed).
void Parse(pugi::xml_document &doc, const gridzip::TZipPackage &pkg, const QString &part,
           gridxml::TPartKind kind = gridxml::TPartKind::Other);

// A relationship target resolved against its source part (a path from the
// package's root).
QString ResolveTarget(const QString &sourcePart, const QString &target);
// The name the package holds a resolved part under (its own, in another
// ASCII case, or with its percent escapes decoded); the name itself when
// the package has none of them.
QString PartName(const gridzip::TZipPackage &pkg, const QString &resolved);
// "folder/_rels/name.rels" for "folder/name".
QString RelsPartOf(const QString &part);

struct TRel {
    QString Id, Type, Target; // Target resolved, as the package names it
};
// The relationships of a part ("" the package's own) that lead to a part of
// the package; a missing relationships part is an error when `required`.
std::vector<TRel> ReadRels(const gridzip::TZipPackage &pkg, const QString &sourcePart, bool required);
bool TypeEndsWith(const QString &type, const char *tail);
// Each relationship of a relationships part, read as a stream: nothing is
// built per relationship, so the part costs what the visitor keeps (a
// sheet's thousands of hyperlinks cost nothing where only its tables are
// looked for) and is not weighed. The attributes as written (the target
// not resolved); EXlsxError naming the part when it is no well-formed XML.
using TRelationshipVisit =
    std::function<void(const QString &Id, const QString &Type, const QString &Target, bool External)>;
void ForEachRelationship(const gridzip::TZipPackage &pkg, const QString &relsPart, const TRelationshipVisit &visit);
// The relationships of a part whose type ends in `typeTail` and that lead
// to a part of the package, read so (none when it has no relationships).
std::vector<TRel> ReadRelsOfType(const gridzip::TZipPackage &pkg, const QString &sourcePart, const char *typeTail);


// A cell reference ("B2", also "b2") → row and column; false for anything
// else.
bool ParseCellRef(QStringView s, int &row, int &col);
// Texts in and out of the workbook format's own escape ("_x000D_").
QString EscapeCellText(const QString &text);
QString UnescapeCellText(QString s);
// The integer at the start of an attribute (blanks before it skipped), 0
// when there is none; held to the int range.
int LeadingInt(QStringView s);

} // namespace gridxlsx::parts
