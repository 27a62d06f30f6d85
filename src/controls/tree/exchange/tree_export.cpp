// Content export of a string tree (see tree_export.h).
//
// The window hands over its header's visible columns in position order
// (TTreeExportStyle::Columns) before each export; a tree without header
// columns is exported as one column (NoColumn).

#include "controls/tree/exchange/tree_export.h"

#include "controls/tree/core/buffered_string.h"
#include "controls/tree/string_tree.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/stringlist.h"

#include <cmath>
#include <vector>

namespace tree_export {

// Builds the clipboard's HTML block: a text header with byte offsets, a fixed prologue, the
// fragment and a fixed trailer. The offsets count bytes, so the fragment has to be encoded as
// UTF-8 before it gets here, in line with the charset the prologue declares.
QByteArray WrapHtmlFragment(const QByteArray &fragment)
{
    const qsizetype f = fragment.size();
    QByteArray result;
    result.reserve(f + 301);
    // Zero-padding to eight digits keeps the header the same length whatever the offsets are,
    // which is what lets them be constants.
    auto line = [&result](const char *name, qsizetype value) {
        result += name;
        result += QByteArray::number(value).rightJustified(8, '0');
        result += "\r\n";
    };
    result += "Version:1.0\r\n";
    // The five header lines take 13 + 20 + 18 + 24 + 22 = 97 bytes, so the HTML starts at 97. The
    // doctype (62) and the head up to the start marker (110) put the fragment at 269, and the 32
    // bytes of trailer make the total f + 301. A fragment of 100 bytes gives EndFragment 00000369
    // and EndHTML 00000401. Changing any literal here, even by a space, means recomputing these
    // numbers.
    line("StartHTML:", 97);
    line("EndHTML:", f + 301);
    line("StartFragment:", 269);
    line("EndFragment:", f + 269);
    result += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    result += "<html><head><META http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body><!--StartFragment-->";
    result += fragment;
    result += "<!--EndFragment--></body></html>";
    return result;
}

} // namespace tree_export

// Runs one export of a tree and lives only as long as that export. The constructor refreshes the
// style and opens the export operation, one of Text, Html, Rtf or Custom walks the nodes with
// First and Next, and the destructor closes the operation. The RTF tables and selections
// accumulate during the run, so an object should serve a single export.
class TTreeExporter
{
public:
    TTreeExporter(TCustomNodeStringTree &tree, TVSTTextSourceType source, TTreeExportType type)
        : T(tree), Source(source), Type(type), Style(tree.FExportStyle)
    {
        // Style refers to this same record, so the refresh is seen through it although the
        // reference was bound earlier. It has to come before the column indexes are copied, or
        // they would describe the previous layout.
        if (TNodeTreeWindow *window = T.Window())
            window->TreeExportStyle(T.FExportStyle);
        for (const TTreeExportColumn &c : Style.Columns)
            FColumnIndexes.push_back(c.Index);
        // With the pseudo-column in place the row loops run once for a tree without columns and
        // need no separate path. Style.Columns stays empty then, so it may be indexed only when
        // UseColumns() is true.
        if (FColumnIndexes.empty())
            FColumnIndexes.push_back(NoColumn);
        T.StartOperation(okExport);
    }
    // Ends the operation on each way out, including an exception thrown while the export runs.
    ~TTreeExporter() { T.EndOperation(okExport); }
    // A copy would end the same operation a second time.
    TTreeExporter(const TTreeExporter &) = delete;
    TTreeExporter &operator=(const TTreeExporter &) = delete;

    QString Text(const QString &separator);
    QString Html(const QString &caption);
    QByteArray Rtf();
    void Custom();

private:
    PTreeNode First();
    PTreeNode Next(PTreeNode node);
    bool PassesExportMode(PTreeNode node);
    // Asks the handler whether the node is to be written; without a handler the answer is yes.
    // Html and Rtf skip the node on false, children being judged on their own when the walk
    // reaches them.
    bool BeforeNode(PTreeNode node)
    {
        if (!T.OnBeforeNodeExport)
            return true;
        TCustomNodeStringTree::TEventGuard guard(&T);
        return T.OnBeforeNodeExport(&T, Type, node);
    }
    void NodeEvent(const TTreeNodeExportEvent &e, PTreeNode node)
    {
        if (!e)
            return;
        TCustomNodeStringTree::TEventGuard guard(&T);
        e(&T, Type, node);
    }
    uint32_t DeepestLevel(bool exportMode);
    // The visible columns in display order; one pseudo-column without columns.
    const std::vector<TColumnIndex> &ExportColumns() const { return FColumnIndexes; }
    bool UseColumns() const { return !Style.Columns.empty(); }
    // The column that carries the tree's indentation: the main column when
    // it is visible, else the first one written.
    bool IsMain(size_t position) const
    {
        if (!UseColumns())
            return true;
        // With columns 2, 0, 3 and main column 0, position 1 is the main one. If the main column
        // were 5, which is not in the list, position 0 would take over the indentation.
        const bool mainVisible = std::find(FColumnIndexes.begin(), FColumnIndexes.end(), Style.MainColumn) !=
                                 FColumnIndexes.end();
        return mainVisible ? FColumnIndexes[position] == Style.MainColumn : position == 0;
    }
    // The position counts in display order and is valid for both FColumnIndexes and Style.Columns,
    // because the constructor fills the first from the second one for one.
    int ColumnAlignment(size_t position) const
    {
        return UseColumns() ? Style.Columns[position].Alignment : Style.Alignment;
    }
    bool ColumnRightToLeft(size_t position) const
    {
        return UseColumns() ? Style.Columns[position].RightToLeft : Style.RightToLeft;
    }
    void ColumnEvent(const TTreeColumnExportEvent &e, TColumnIndex column)
    {
        if (!e)
            return;
        TCustomNodeStringTree::TEventGuard guard(&T);
        e(&T, Type, column);
    }
    void TreeEvent(const TTreeExportEvent &e)
    {
        if (!e)
            return;
        TCustomNodeStringTree::TEventGuard guard(&T);
        e(&T, Type);
    }
    // The mask drops the top byte so that the text has exactly six digits: 0xFF gives #0000FF.
    static QString ColorText(uint32_t rgb)
    {
        return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    }
    static QString StyleRule(const TTreeExportFont &font);
    // A node's cell of separated text: in double quotes (inner ones doubled)
    // when it holds the separator, or a line break that would otherwise end
    // the row for a reader. A text with quotes and nothing else to protect
    // is written as it is.
    static QString Quoted(const QString &text, const QString &separator)
    {
        // Every string contains the empty string, so without the first test an empty separator
        // would put each cell in quotes. With ";" as separator, a;"b" becomes "a;""b""".
        if (!separator.isEmpty() && text.contains(separator))
            return Enclosed(text);
        return Unbroken(text);
    }
    // The captions of the heading and the lines of a tree without columns
    // go out as they are, unless a line break would end the row early.
    static QString Unbroken(const QString &text)
    {
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            return Enclosed(text);
        return text;
    }
    // Text between HTML tags: "<", ">" and "&" would start markup of their
    // own and break the page, so they become entities; everything else
    // stays as the tree shows it.
    static QString HtmlText(const QString &text)
    {
        // Quotes are left alone, so the result suits element content but not attribute values; the
        // table caption goes through toHtmlEscaped for that reason.
        QString r;
        r.reserve(text.size());
        for (QChar c : text) {
            switch (c.unicode()) {
            case u'<': r += QStringLiteral("&lt;"); break;
            case u'>': r += QStringLiteral("&gt;"); break;
            case u'&': r += QStringLiteral("&amp;"); break;
            default: r += c; break;
            }
        }
        return r;
    }
    static QString Enclosed(const QString &text)
    {
        // Works on a copy because QString::replace changes the string it is called on.
        return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    static QString AlignmentText(int alignment, bool rightToLeft);
    // Alignments are 0 for left, 1 for right and 2 for centre. Right-to-left swaps left and right
    // and leaves centre as it is.
    static int Flipped(int alignment, bool rightToLeft)
    {
        if (rightToLeft && alignment != 2)
            return alignment == 0 ? 1 : 0;
        return alignment;
    }
    // RTF
    void RtfText(TBufferedRawByteString &out, const QString &text, const TTreeExportFont &font);

    TCustomNodeStringTree &T;
    TVSTTextSourceType Source;
    TTreeExportType Type;
    // A reference to the tree's own record, not a snapshot; the tree must outlive the exporter.
    const TTreeExportStyle &Style;
    // RTF font and colour tables and the current selections.
    QStringList FFonts;
    // Colours as 0xRRGGBB in order of first use. The \cf number is the position plus one, because
    // entry 0 of the RTF table is the default colour.
    std::vector<uint32_t> FColors;
    // -1 matches no table entry, so the first text written always selects its font and colour
    // explicitly.
    int FCurrentFont = -1;
    int FCurrentColor = -1;
    int FCurrentSize = 0;
    // Tells "no size written yet" from a real size that happens to equal the initial FCurrentSize.
    bool FSizeSet = false;
    std::vector<TColumnIndex> FColumnIndexes;
};

// First and Next must pick the matching pair of tree functions for each source, otherwise a walk
// would start in one set of nodes and continue in another. Null means there is nothing to export.
PTreeNode TTreeExporter::First()
{
    switch (Source) {
    case tstAll: return T.GetFirst();
    case tstInitialized: return T.GetFirstInitialized();
    case tstSelected: return T.GetFirstSelected();
    case tstCutCopySet: return T.GetFirstCutCopy();
    case tstVisible: return T.GetFirstVisible(nullptr, true);
    case tstChecked: return T.GetFirstChecked(csCheckedNormal);
    }
    return nullptr;
}

PTreeNode TTreeExporter::Next(PTreeNode node)
{
    switch (Source) {
    case tstAll: return T.GetNext(node);
    case tstInitialized: return T.GetNextInitialized(node);
    case tstSelected: return T.GetNextSelected(node);
    case tstCutCopySet: return T.GetNextCutCopy(node);
    case tstVisible: return T.GetNextVisible(node, true);
    case tstChecked: return T.GetNextChecked(node, csCheckedNormal);
    }
    return nullptr;
}

// A second filter on top of the source, used by Html, Rtf and Custom. Text does not apply it, so
// its result depends on the source alone.
bool TTreeExporter::PassesExportMode(PTreeNode node)
{
    switch (T.TreeOptions().ExportMode()) {
    case emAll: return true;
    case emChecked: return node->CheckState == csCheckedNormal;
    case emUnchecked: return node->CheckState == csUncheckedNormal;
    case emVisibleDueToExpansion: {
        // A node without a parent passes, since nothing can be collapsed above it; otherwise the
        // state of the direct parent decides.
        PTreeNode parent = T.NodeParent(node);
        return !parent || T.Expanded(parent);
    }
    case emSelected: return T.Selected(node);
    }
    return true;
}

// Walks the whole source once before any row is written, because the number of indentation cells
// must be known for the first line. Gives 0 for an empty source. Nodes a handler will later refuse
// still count, as it is not asked here.
uint32_t TTreeExporter::DeepestLevel(bool exportMode)
{
    uint32_t deepest = 0;
    for (PTreeNode n = First(); n; n = Next(n))
        if (!exportMode || PassesExportMode(n))
            deepest = std::max(deepest, T.GetNodeLevel(n));
    return deepest;
}

QString TTreeExporter::StyleRule(const TTreeExportFont &font)
{
    QString s = QStringLiteral("font-family: '%1'; ").arg(font.Name);
    // A negative size is a height in pixels, a positive one is in points: -12 gives 12px and 9
    // gives 9pt.
    s += font.Size < 0 ? QStringLiteral("font-size: %1px; ").arg(-font.Size)
                       : QStringLiteral("font-size: %1pt; ").arg(font.Size);
    s += QStringLiteral("font-style: %1; ").arg(font.Italic ? QStringLiteral("italic") : QStringLiteral("normal"));
    s += QStringLiteral("font-weight: %1; ").arg(font.Bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    s += QStringLiteral("text-decoration: %1; ").arg(font.Underline ? QStringLiteral("underline") : QStringLiteral("none"));
    // The last rule ends without a semicolon; the callers add it together with the closing brace.
    s += QStringLiteral("color: ") + ColorText(font.Color);
    return s;
}

// The result starts with a space so that it can follow the previous attribute directly. Alignment
// 0 with right-to-left gives align=right and dir="rtl".
QString TTreeExporter::AlignmentText(int alignment, bool rightToLeft)
{
    QString rtl;
    if (rightToLeft) {
        alignment = Flipped(alignment, true);
        rtl = QStringLiteral(" dir=\"rtl\"");
    }
    const QString a = alignment == 1 ? QStringLiteral(" align=right")
                    : alignment == 2 ? QStringLiteral(" align=center")
                                     : QStringLiteral(" align=left");
    return a + rtl;
}

// Writes one line per node and shows the level by empty cells around the main column's text. A
// cancelled operation ends the loop early, and the lines gathered so far are still returned.
QString TTreeExporter::Text(const QString &separator)
{
    TBufferedString out;
    // False because the loop below does not filter by export mode; the depth has to be measured
    // over the same nodes that are written.
    const uint32_t deepest = DeepestLevel(false);
    QString padding;
    for (uint32_t i = 0; i < deepest; ++i)
        padding += separator;
    const std::vector<TColumnIndex> &columns = ExportColumns();
    if (UseColumns()) {
        // The heading: every visible column's caption; the main column's
        // spans the level cells as its texts do below.
        for (size_t c = 0; c < columns.size(); ++c) {
            out.Add(Unbroken(Style.Columns[c].Text));
            if (c + 1 < columns.size()) {
                if (IsMain(c))
                    out.Add(padding);
                out.Add(separator);
            }
        }
        out.AddNewLine();
    }
    for (PTreeNode n = First(); n && !T.OperationCanceled(); n = Next(n)) {
        const uint32_t level = T.GetNodeLevel(n);
        // Without columns there is nothing to line up on the right, so the level separators go in
        // front and no padding follows. Static text is not requested here either.
        if (!UseColumns()) {
            for (uint32_t i = 0; i < level; ++i)
                out.Add(separator);
            out.Add(Unbroken(T.ExportCellText(n, NoColumn, etText)));
            out.AddNewLine();
            continue;
        }
        for (size_t c = 0; c < columns.size(); ++c) {
            const bool main = IsMain(c);
            // The main column takes level separators before its text and deepest - level after it,
            // so the next column starts at the same cell in each row. With ";" and a deepest level
            // of 2, a level 1 node with texts x and y gives ;x;;y. The counts are multiplied by
            // the separator's size because it may be longer than one character.
            if (main)
                out.Add(padding.left(qsizetype(level) * separator.size()));
            QString staticText;
            QString text = T.ExportCellText(n, columns[c], etText, &staticText);
            if (!staticText.isEmpty())
                text += QLatin1Char(' ') + staticText;
            out.Add(Quoted(text, separator));
            if (main)
                out.Add(padding.left(qsizetype(deepest - level) * separator.size()));
            if (c + 1 < columns.size())
                out.Add(separator);
        }
        out.AddNewLine();
    }
    return out.Text();
}

// Produces a style block and one table. Each level of indentation is a table cell of its own, and
// the main column's cells span whatever is left, so rows of different depth fill the same width.
QString TTreeExporter::Html(const QString &caption)
{
    TBufferedString out;
    // QString::arg replaces every occurrence of %1, so one argument sets both sides.
    const QString padding = QStringLiteral("padding-left: %1px; padding-right: %1px;").arg(T.Margin());
    const QString indent = QString::number(T.Indent());
    QString attributes = QStringLiteral(" ");
    if (!caption.isEmpty())
        attributes += QStringLiteral("caption=\"") + caption.toHtmlEscaped() + QLatin1Char('"');
    if (Style.Border)
        attributes += QStringLiteral(" border=\"%1\" frame=box").arg(Style.BorderWidth + 1);
    out.Add(QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
    out.Add(QStringLiteral("<style type=\"text/css\">"));
    out.AddNewLine();
    out.Add(QStringLiteral(".default{") + StyleRule(Style.Font) + QStringLiteral(";}"));
    out.AddNewLine();
    out.Add(QStringLiteral(".header{") + StyleRule(Style.HeaderFont) + QStringLiteral(";}"));
    out.AddNewLine();
    const TTreePaintOptions paint = T.TreeOptions().PaintOptions();
    const QString line = T.LineStyle() == TTreeLineStyle::lsSolid ? QStringLiteral("solid;") : QStringLiteral("dotted;");
    // The noborder class is for the indentation cells of columns with a colour of their own;
    // normalborder is for the cells that hold text. Grid line options and line style of the tree
    // are turned into borders here.
    if (paint.Contains(toShowHorzGridLines))
        out.Add(QStringLiteral(".noborder{ border-bottom:1px; border-left: 0px; border-right: 0px; border-top: 1px;border-style:") + line);
    else
        out.Add(QStringLiteral(".noborder{border-style: none;"));
    out.Add(padding + QStringLiteral("}"));
    out.AddNewLine();
    out.Add(QStringLiteral(".normalborder {vertical-align: top; "));
    out.Add(paint.Contains(toShowVertGridLines) ? QStringLiteral("border-right: 1px; border-left: 1px; ")
                                                : QStringLiteral("border-right: none; border-left:none; "));
    out.Add(paint.Contains(toShowHorzGridLines) ? QStringLiteral("border-top: 1px; border-bottom: 1px; ")
                                                : QStringLiteral("border-top:none; border-bottom: none;"));
    out.Add(QStringLiteral("border-width: thin; border-style: ") + line + padding + QStringLiteral("}"));
    out.Add(QStringLiteral("</style>"));
    out.AddNewLine();
    out.Add(QStringLiteral("<table class=\"default\" style=\"border-collapse: collapse;\" bgcolor=") + ColorText(Style.Color) +
            attributes + QStringLiteral(" cellspacing=\"0\">"));
    out.AddNewLine();
    // Measured with the export mode applied, to agree with the filter in the row loop, and before
    // the heading, whose main column needs the number for its colspan.
    const uint32_t deepest = DeepestLevel(true);
    const std::vector<TColumnIndex> &columns = ExportColumns();
    if (UseColumns()) {
        TreeEvent(T.OnBeforeHeaderExport);
        out.Add(QStringLiteral("<tr class=\"header\" style=\"") + padding + QStringLiteral("\">"));
        out.AddNewLine();
        for (size_t c = 0; c < columns.size(); ++c) {
            const TTreeExportColumn &column = Style.Columns[c];
            ColumnEvent(T.OnBeforeColumnExport, column.Index);
            out.Add(QStringLiteral("<th height=\"") + QString::number(Style.HeaderHeight) + QStringLiteral("px\""));
            out.Add(AlignmentText(column.CaptionAlignment, column.RightToLeft));
            // The main caption covers the deepest level's indentation cells and the text cell: a
            // deepest level of 3 gives a colspan of 4.
            if (deepest > 0 && IsMain(c))
                out.Add(QStringLiteral(" colspan=\"") + QString::number(deepest + 1) + QLatin1Char('"'));
            out.Add(QStringLiteral(" bgcolor=") + ColorText(Style.ButtonFace));
            out.Add(QStringLiteral(" width=\"") + QString::number(column.Width) + QStringLiteral("px\">"));
            if (!column.Text.isEmpty())
                out.Add(HtmlText(column.Text));
            out.Add(QStringLiteral("</th>"));
            ColumnEvent(T.OnAfterColumnExport, column.Index);
        }
        out.Add(QStringLiteral("</tr>"));
        out.AddNewLine();
        TreeEvent(T.OnAfterHeaderExport);
    }
    for (PTreeNode n = First(); n && !T.OperationCanceled(); n = Next(n)) {
        // The order matters: the handler is asked only about nodes that passed the export mode.
        if (!PassesExportMode(n) || !BeforeNode(n))
            continue;
        const uint32_t level = T.GetNodeLevel(n);
        const QString height = QString::number(T.GetNodeHeight(n));
        out.Add(QStringLiteral(" <tr class=\"default\">"));
        out.AddNewLine();
        for (size_t c = 0; c < columns.size(); ++c) {
            const TColumnIndex column = columns[c];
            const bool main = IsMain(c);
            // The first test also protects the second: without columns Style.Columns is empty and
            // must not be indexed. The colour accesses below rely on parentColor being true in
            // that case.
            const bool parentColor = !UseColumns() || Style.Columns[c].ParentColor;
            if (main)
                for (uint32_t i = 0; i < level; ++i) {
                    if (parentColor) {
                        // One cell with a height is enough to set the height of the row, so the
                        // further indentation cells stay plain. Cells with a column colour carry
                        // their size and colour each time.
                        if (i == 0)
                            out.Add(QStringLiteral(" <td height=\"") + height +
                                    QStringLiteral("px\" class=\"normalborder\">&nbsp;</td>"));
                        else
                            out.Add(QStringLiteral(" <td>&nbsp;</td>"));
                    } else {
                        out.Add(QStringLiteral("<td class=\"noborder\" width=\"") + indent + QStringLiteral("\" height=\"") +
                                height + QStringLiteral("px\" bgcolor=") + ColorText(Style.Columns[c].Color) +
                                QStringLiteral(">&nbsp;</td>"));
                    }
                }
            out.Add(QStringLiteral(" <td class=\"normalborder\"  height=\"") + height + QStringLiteral("px\""));
            out.Add(AlignmentText(ColumnAlignment(c), ColumnRightToLeft(c)));
            // With a deepest level of 3, a level 1 node has one indentation cell and a text cell
            // spanning 3, which makes 4 like the heading. At the deepest level the span would be 1
            // and is left out.
            if (main && level < deepest)
                out.Add(QStringLiteral(" colspan=\"") + QString::number(deepest - level + 1) + QLatin1Char('"'));
            if (!parentColor)
                out.Add(QStringLiteral(" bgcolor=") + ColorText(Style.Columns[c].Color));
            QString staticText;
            const QString text = T.ExportCellText(n, column, etHTML, &staticText);
            // Texts are escaped: a "<" or "&" in a node's text is shown, not
            // taken as markup.
            out.Add(QStringLiteral(">") + HtmlText(text));
            if (!staticText.isEmpty())
                out.Add(QStringLiteral(" ") + HtmlText(staticText));
            out.Add(QStringLiteral("</td>"));
        }
        NodeEvent(T.OnAfterNodeExport, n);
        out.Add(QStringLiteral(" </tr>"));
        out.AddNewLine();
    }
    out.Add(QStringLiteral("</table>"));
    return out.Text();
}

// Appends one run of text and registers its font and colour in the tables as a side effect. Font,
// colour and size are written only when they differ from the previous run, so the calls must
// follow the order of the output. An empty text leaves output, tables and selections untouched.
void TTreeExporter::RtfText(TBufferedRawByteString &out, const QString &text, const TTreeExportFont &font)
{
    if (text.isEmpty())
        return;
    if (font.Underline)
        out.Add("\\ul");
    if (font.Italic)
        out.Add("\\i");
    if (font.Bold)
        out.Add("\\b");
    int fontIndex = int(FFonts.indexOf(font.Name));
    if (fontIndex < 0) {
        FFonts << font.Name;
        fontIndex = int(FFonts.size()) - 1;
    }
    if (fontIndex != FCurrentFont) {
        FCurrentFont = fontIndex;
        out.Add("\\f" + QByteArray::number(fontIndex));
    }
    auto colorAt = std::find(FColors.begin(), FColors.end(), font.Color & 0xFFFFFF);
    // Taken before push_back, which may invalidate the iterator. For a new colour the distance
    // equals the old size, which is exactly the index the new entry gets.
    int colorIndex = int(colorAt - FColors.begin());
    if (colorAt == FColors.end())
        FColors.push_back(font.Color & 0xFFFFFF);
    if (colorIndex != FCurrentColor) {
        FCurrentColor = colorIndex;
        out.Add("\\cf" + QByteArray::number(colorIndex + 1));
    }
    // Pixel heights are converted through the screen resolution: -12 at 96 pixels per inch is 9
    // points. RTF counts in half points, so \fs18 is written.
    const int points = font.Size < 0 ? int(std::lround(-font.Size * 72.0 / Style.PixelsPerInch)) : font.Size;
    if (!FSizeSet || points != FCurrentSize) {
        FSizeSet = true;
        FCurrentSize = points;
        out.Add("\\fs" + QByteArray::number(points * 2));
    }
    // The space ends the last control word and is not part of the text.
    out.Add(" ");
    for (QChar c : text) {
        // A carriage return is dropped, so a CR LF pair makes one paragraph break, not two. Every
        // other UTF-16 unit is written as a signed 16-bit number followed by "?" for readers
        // without Unicode: U+FFFD becomes -3. Backslashes and braces go the same way and so cannot
        // act as markup.
        if (c == QLatin1Char('\n'))
            out.Add("{\\par}");
        else if (c != QLatin1Char('\r'))
            out.Add("\\u" + QByteArray::number(int(int16_t(c.unicode()))) + "\\'3f");
    }
    // Underline, italic and bold are switched off after each run, which is why they need no
    // tracked state like the font.
    if (font.Underline)
        out.Add("\\ul0");
    if (font.Italic)
        out.Add("\\i0");
    if (font.Bold)
        out.Add("\\b0");
}

// Builds the body first, because writing the texts is what fills the font and colour tables, and
// then puts the document header with the finished tables in front of it.
QByteArray TTreeExporter::Rtf()
{
    TBufferedRawByteString body;
    body.Add("\\uc1\\trowd\\trgaph70");
    const std::vector<TColumnIndex> &columns = ExportColumns();
    // A twip is 1/1440 inch. Style.PixelsPerInch is the divisor and must not be 0.
    auto twips = [this](int pixels) { return QByteArray::number(std::lround(pixels * 1440.0 / Style.PixelsPerInch)); };
    if (UseColumns()) {
        int sum = 0;
        for (const TTreeExportColumn &c : Style.Columns) {
            // \cellx takes the right edge of a cell, not its width. Widths of 100 and 50 pixels at
            // 96 per inch give 1500 and 2250. Adding up pixels before converting keeps rounding
            // errors from building up across columns.
            sum += c.Width;
            body.Add("\\cellx" + twips(sum));
        }
        TreeEvent(T.OnBeforeHeaderExport);
        body.Add("\\pard\\intbl");
        for (const TTreeExportColumn &c : Style.Columns) {
            ColumnEvent(T.OnBeforeColumnExport, c.Index);
            const int alignment = Flipped(c.CaptionAlignment, c.RightToLeft);
            // Left is written out here because \pard stands once before all the captions; without
            // \ql a caption would inherit the alignment of the one before it. In the node rows
            // each cell begins with its own \pard, so left needs no word there.
            body.Add(alignment == 1 ? "\\qr" : alignment == 2 ? "\\qc" : "\\ql");
            RtfText(body, c.Text, Style.HeaderFont);
            body.Add("\\cell");
            ColumnEvent(T.OnAfterColumnExport, c.Index);
        }
        body.Add("\\row");
        TreeEvent(T.OnAfterHeaderExport);
    } else {
        body.Add("\\cellx" + twips(Style.ClientWidth));
    }
    for (PTreeNode n = First(); n && !T.OperationCanceled(); n = Next(n)) {
        if (!PassesExportMode(n) || !BeforeNode(n))
            continue;
        const uint32_t level = T.GetNodeLevel(n);
        for (size_t c = 0; c < columns.size(); ++c) {
            QString staticText;
            const QString text = T.ExportCellText(n, columns[c], etRTF, &staticText);
            // \pard resets paragraph formatting but not font, size or colour, so the selections
            // RtfText remembers stay valid from cell to cell.
            body.Add("\\pard\\intbl");
            const int alignment = Flipped(ColumnAlignment(c), ColumnRightToLeft(c));
            if (alignment == 1)
                body.Add("\\qr");
            else if (alignment == 2)
                body.Add("\\qc");
            if (IsMain(c) && level > 0) {
                for (uint32_t i = 0; i < level; ++i)
                    body.Add("\\tab");
                // Ends the last \tab, so that the control word cannot run into what follows.
                body.Add(" ");
            }
            RtfText(body, text, Style.Font);
            if (!staticText.isEmpty())
                RtfText(body, QStringLiteral(" ") + staticText, Style.Font);
            body.Add("\\cell");
        }
        body.Add("\\row");
        body.AddNewLine();
        NodeEvent(T.OnAfterNodeExport, n);
    }
    body.Add("\\pard\\par");
    QByteArray result = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1043{\\fonttbl";
    for (int i = 0; i < FFonts.size(); ++i)
        result += "{\\f" + QByteArray::number(i) + ' ' + FFonts[i].toLatin1() + ";}";
    // The semicolon straight after \colortbl is the empty entry 0, the reader's default colour; it
    // is what shifts the \cf numbers by one.
    result += "}{\\colortbl;";
    for (uint32_t c : FColors)
        result += "\\red" + QByteArray::number((c >> 16) & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) +
                  "\\blue" + QByteArray::number(c & 0xFF) + ';';
    result += '}';
    // Paper sizes in twips, wider than high, so the page is landscape: 15840 by 12240 is 11 by 8.5
    // inches. The margins of 720 are half an inch.
    result += Style.MetricPaper ? "\\paperw16840\\paperh11907" : "\\paperw15840\\paperh12240";
    result += "\\margl720\\margr720\\margt720\\margb720";
    result += body.Text();
    result += '}';
    return result;
}

// Writes nothing itself; the handlers produce the output from the sequence of events. Unlike Html
// and Rtf, it reports the heading only when the header is visible.
void TTreeExporter::Custom()
{
    auto fire = [this](const TTreeExportEvent &e) {
        if (!e)
            return;
        TCustomNodeStringTree::TEventGuard guard(&T);
        e(&T, Type);
    };
    fire(T.OnBeforeTreeExport);
    if (UseColumns() && Style.HeaderVisible) {
        fire(T.OnBeforeHeaderExport);
        for (TColumnIndex column : ExportColumns()) {
            ColumnEvent(T.OnBeforeColumnExport, column);
            ColumnEvent(T.OnColumnExport, column);
            ColumnEvent(T.OnAfterColumnExport, column);
        }
        fire(T.OnAfterHeaderExport);
    }
    for (PTreeNode n = First(); n && !T.OperationCanceled(); n = Next(n)) {
        if (!PassesExportMode(n))
            continue;
        // The handler's answer is not used here, so it cannot skip a node as it can in Html and
        // Rtf.
        NodeEvent(T.OnBeforeNodeExport, n);
        NodeEvent(T.OnNodeExport, n);
        NodeEvent(T.OnAfterNodeExport, n);
    }
    // Reached after a cancelled walk too, so a handler can finish what it began in
    // OnBeforeTreeExport.
    fire(T.OnAfterTreeExport);
}

// ---------------------------------------------------------------------------
// The string tree's entry points

QString TCustomNodeStringTree::ExportCellText(PTreeNode node, TColumnIndex column, TTreeExportType type,
                                              QString *staticText)
{
    TVSTGetCellTextEventArgs args(node, column, type);
    // The default text stands unless DoGetText replaces it.
    args.CellText = FDefaultText;
    DoGetText(args);
    // Assigned in either case, so a caller never keeps an old value when static texts are switched
    // off.
    if (staticText)
        *staticText = TreeOptions().StringOptions().Contains(toShowStaticText) ? args.StaticText : QString();
    return args.CellText;
}

// Like the three methods after it, this ties the operation to a local exporter: it begins with the
// constructor and ends once the result has been built.
QString TCustomNodeStringTree::ContentToText(TVSTTextSourceType source, const QString &separator)
{
    TTreeExporter exporter(*this, source, etText);
    return exporter.Text(separator);
}

QString TCustomNodeStringTree::ContentToHTML(TVSTTextSourceType source, const QString &caption)
{
    TTreeExporter exporter(*this, source, etHTML);
    return exporter.Html(caption);
}

QByteArray TCustomNodeStringTree::ContentToRTF(TVSTTextSourceType source)
{
    TTreeExporter exporter(*this, source, etRTF);
    return exporter.Rtf();
}

void TCustomNodeStringTree::ContentToCustom(TVSTTextSourceType source)
{
    TTreeExporter exporter(*this, source, etCustom);
    exporter.Custom();
}

// Returns the data for one clipboard format by name, with a terminating zero. An unknown name
// gives an empty array, which cannot be mistaken for an empty export because that still holds the
// terminator.
QByteArray TCustomNodeStringTree::ContentToClipboard(const QString &format, TVSTTextSourceType source)
{
    QByteArray block;
    if (format == QLatin1String("CF_TEXT"))
        block = EncodeAnsi(ContentToText(source, QStringLiteral("\t")));
    else if (format == QLatin1String("CF_UNICODETEXT")) {
        const QString text = ContentToText(source, QStringLiteral("\t"));
        block = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // UTF-16 needs a two-byte terminator: one zero is added here and the other by the common
        // append below. The text ab gives 4 + 2 = 6 bytes.
        block.append('\0');
    } else if (format == QLatin1String("CSV"))
        block = EncodeAnsi(ContentToText(source, FExportStyle.ListSeparator));
    else if (format == QLatin1String("Rich Text Format") || format == QLatin1String("Rich Text Format Without Objects"))
        block = ContentToRTF(source);
    else if (format == QLatin1String("HTML Format"))
        block = tree_export::WrapHtmlFragment(ContentToHTML(source).toUtf8());
    else
        return QByteArray();
    block.append('\0');
    return block;
}

// Works without TTreeExporter, so neither the export mode nor the export events apply and no
// operation is started. An empty path returns false before anything is read.
bool TCustomNodeStringTree::SaveToCSVFile(const QString &fileNameWithPath, bool includeHeading)
{
    if (fileNameWithPath.isEmpty())
        return false;
    // No exporter constructor refreshes the style here, so it has to be done before AllColumns is
    // read.
    if (FWindow)
        FWindow->TreeExportStyle(FExportStyle);
    // Each cell is quoted whether it needs it or not, which makes commas and line breaks in it
    // harmless: 5" pipe becomes "5"" pipe". The text is taken by value because replace changes it.
    auto quoted = [](QString text) {
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    // Every header column, shown or not, in index order; a tree without
    // columns writes a line without cells.
    const std::vector<TTreeExportColumn> &columns = FExportStyle.AllColumns;
    TStringList lines;
    if (includeHeading) {
        QStringList heading;
        for (const TTreeExportColumn &c : columns)
            heading << quoted(c.Text);
        lines.Add(heading.join(QLatin1Char(',')));
    }
    // One line per top-level node: the file is a table of the first level.
    for (PTreeNode n = GetFirstChild(nullptr); n; n = GetNextSibling(n)) {
        QStringList cells;
        for (const TTreeExportColumn &c : columns) {
            QString text = GetText(n, c.Index);
            // An empty cell is written as a quoted space rather than as two bare quotes.
            if (text.isEmpty())
                text = QStringLiteral(" ");
            cells << quoted(text);
        }
        lines.Add(cells.join(QLatin1Char(',')));
    }
    lines.SaveToFile(fileNameWithPath);
    return true;
}
