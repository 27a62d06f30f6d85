/*
 * Turns XML table files into rows of cell texts, turns such rows back into XML, and gives the row
 * checks their small helpers. Reading from a path or from bytes parses a document and hands it to
 * one common routine, which walks the shapes in order; writing to a path or to bytes also shares
 * one routine, so both outputs have the same layout. Parse and content errors come back as text in
 * the load result, which still has one list per shape. Cells are indexed by grid column: index 0
 * stays empty and shape column c sits at c + 1.
 */
#include "tables/points/table_file.h"

#include "app/project/project_values.h"

#include "app/texts/lang_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace {

QString File_Name_Of(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Stops at the first problem: tables before it keep all their rows, the failing one keeps the rows
// before the bad one, and later ones stay empty.
TTable_Load Read_Document(const TXmlDocument &doc, const QString &source, const QString &rootName,
                          const std::vector<TTable_Shape> &shapes, int capacity)
{
    TTable_Load load;
    // Sized before any early return, so a caller can index Tables by shape even when Error is set.
    load.Tables.resize(shapes.size());
    const TXmlNode root = doc.Root();
    if (!root || root.NodeName() != rootName) {
        load.Error = Table_Root_Message(source, root ? root.NodeName() : QString(), rootName);
        return load;
    }
    for (size_t t = 0; t < shapes.size(); ++t) {
        const TTable_Shape &shape = shapes[t];
        const TXmlNode section = shape.Section.isEmpty() ? root : root.FindChild(shape.Section);
        if (!section && shape.Section_Required) {
            load.Error = QStringLiteral("%1: the section \"%2\" is missing").arg(File_Name_Of(source), shape.Section);
            return load;
        }
        if (!section)
            continue;
        const int n = section.ChildCount();
        for (int i = 0; i < n; ++i) {
            // Exactly capacity rows pass. With capacity 100 and 120 children, rows 1 to 100 are
            // stored and i = 100 reports the rows from 101 on.
            if (i >= capacity) {
                load.Error = QStringLiteral("%1: %2 holds %3 rows, the table only %4; the rows from %5 on are not shown")
                                 .arg(File_Name_Of(source),
                                      shape.Section.isEmpty() ? rootName : shape.Section)
                                 .arg(n)
                                 .arg(capacity)
                                 .arg(capacity + 1);
                return load;
            }
            const TXmlNode node = section.Child(i);
            TTable_Row row;
            row.reserve(int(shape.Columns.size()) + 1);
            // Fills the row number's place, so that Columns[0] lands at index 1.
            row << QString();
            for (const TColumn_Shape &col : shape.Columns) {
                // An attribute that is present but empty keeps its empty text; the default is for
                // a missing one.
                if (node.HasAttribute(col.Attribute)) {
                    row << node.Attribute(col.Attribute);
                } else if (col.Default) {
                    row << *col.Default;
                } else {
                    load.Error = QStringLiteral("%1: %2, row %3: the attribute \"%4\" is missing; "
                                                "the rows from %3 on are not shown")
                                     .arg(File_Name_Of(source),
                                          shape.Section.isEmpty() ? rootName : shape.Section)
                                     .arg(i + 1)
                                     .arg(col.Attribute);
                    return load;
                }
            }
            // Stored once all columns are read, so a row that fails halfway never reaches the
            // table.
            load.Tables[t].push_back(std::move(row));
        }
    }
    return load;
}

} // namespace

TTable_Load Read_Table_Bytes(const QByteArray &bytes, const QString &source, const QString &root,
                             const std::vector<TTable_Shape> &shapes, int capacity)
{
    TXmlDocument doc;
    try {
        doc.LoadFromBytes(bytes, source);
    } catch (const Exception &e) {
        TTable_Load load;
        load.Tables.resize(shapes.size());
        load.Error = e.Message();
        return load;
    }
    return Read_Document(doc, source, root, shapes, capacity);
}

TTable_Load Read_Table_File(const QString &path, const QString &root, const std::vector<TTable_Shape> &shapes,
                            int capacity)
{
    // A missing file and an empty path both count as a new, empty table, so Error stays empty.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        TTable_Load load;
        load.Tables.resize(shapes.size());
        return load;
    }
    TXmlDocument doc;
    try {
        doc.LoadFromFile(path);
    } catch (const Exception &e) {
        TTable_Load load;
        load.Tables.resize(shapes.size());
        load.Error = e.Message();
        return load;
    }
    return Read_Document(doc, path, root, shapes, capacity);
}

namespace {

void Fill_Document(TXmlDocument &doc, const QString &rootName, const QString &comment,
                   const std::vector<TTable_Shape> &shapes, const std::vector<TTable_Rows> &tables)
{
    TXmlNode root = doc.AddRoot(rootName);
    for (size_t t = 0; t < shapes.size(); ++t) {
        const TTable_Shape &shape = shapes[t];
        for (const QString &empty : shape.Empty_Sections)
            root.AddChild(empty);
        TXmlNode section = shape.Section.isEmpty() ? root : root.AddChild(shape.Section);
        // A shape without a list still gets its section, written empty.
        if (t >= tables.size())
            continue;
        for (const TTable_Row &row : tables[t]) {
            TXmlNode node = section.AddChild(shape.Row_Name);
            for (size_t c = 0; c < shape.Columns.size(); ++c) {
                const int col = int(c) + 1;
                // A short row gets empty attributes for its missing cells, so a required column is
                // found again on the next load. A row of 3 cells under 4 columns fills columns 1
                // and 2 and leaves 3 and 4 empty.
                node.SetAttribute(shape.Columns[c].Attribute, col < row.size() ? row[col] : QString());
            }
        }
    }
    if (!comment.isEmpty())
        doc.AddComment(comment);
}

} // namespace

void Write_Table_File(const QString &path, const QString &root, const QString &comment,
                      const std::vector<TTable_Shape> &shapes, const std::vector<TTable_Rows> &tables)
{
    TXmlDocument doc;
    Fill_Document(doc, root, comment, shapes, tables);
    doc.SaveToFile(path);
}

QByteArray Table_File_Bytes(const QString &root, const QString &comment, const std::vector<TTable_Shape> &shapes,
                            const std::vector<TTable_Rows> &tables)
{
    TXmlDocument doc;
    Fill_Document(doc, root, comment, shapes, tables);
    return doc.SaveToBytes();
}

TTable_Rows Used_Rows(const TTable_Rows &rows, int keyCol, bool trimmed)
{
    TTable_Rows used;
    if (keyCol <= 0)
        return rows;
    for (const TTable_Row &row : rows) {
        // A row too short to have the key cell ends the table like an empty key. Keys "5", "", "7"
        // give one row: nothing after the gap is taken.
        if (keyCol >= row.size() || (trimmed ? row[keyCol].trimmed() : row[keyCol]).isEmpty())
            break;
        used.push_back(row);
    }
    return used;
}

TTable_Rows Used_Rows(const TTable_Rows &rows, const TTable_Shape &shape)
{
    return Used_Rows(rows, shape.Key_Col, shape.Key_Trimmed);
}

QString Row_Message(int prefix, int row, int sentence, std::optional<int> bound)
{
    QString text = Lang_Text(prefix) + QString::number(row) + Lang_Text(sentence);
    // Tests whether a bound was given, not its value, so a bound of 0 is still printed.
    if (bound)
        text += QString::number(*bound);
    return text;
}

// The result does not tell bad text from a cell that really holds the substitute, so pass a value
// the check refuses.
int Cell_Int(const QString &text, int substitute)
{
    return StrToIntDef(text, substitute);
}

QStringList Number_Items(int n)
{
    QStringList items;
    // A negative n reserves nothing, and the loop then gives an empty list.
    items.reserve(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i)
        items << QString::number(i);
    return items;
}
