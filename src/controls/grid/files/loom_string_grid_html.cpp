// The grid as an HTML table (file or string) and as a flat XML list, and the
// XML list read back.

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/grid/core/int_list.h"
#include "controls/grid/files/grid_csv.h"
#include "controls/grid/files/grid_load_limits.h"
#include "controls/grid/files/grid_text_codes.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_text.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/atomic_file.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/memory_advice.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/url_opener.h"

#include <QDir>
#include <QHash>
#include <string>
#include <unordered_map>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <pugixml.hpp>

namespace {

// Both exports build their whole text in memory and write it to the file in one step at the end.
// SaveToHTML and AppendToHTML share WriteHTMLFile, which sets the optional header and footer files
// around the table from SaveToHTMLString and then encodes the result. SaveToHTMLString gathers CSS
// classes while it writes the rows, so its style block can be put in front only after the last
// row. SaveToXML passes cell texts through EscapeXML and then XMLSafe; on the way back pugixml
// resolves the XML entities and UnescapeXML the rest. LoadFromXML lets TXMLRead collect the cells
// first and changes the grid only once their number is known and accepted.
const QChar q = QLatin1Char('"');
// Cell indexes beyond this are refused by the XML reader.
constexpr int MaxXMLCount = 1 << 20;

QString Quoted(const QString &s) { return q + s + q; }

// Link wrapping of a cell text (URLShow).
QString WrapLinks(const QString &text, const QString &cellText, bool full)
{
    // A text that already holds a closing tag is taken as finished markup and is not wrapped a
    // second time.
    if (text.contains(QLatin1String("</")))
        return text;
    QString result = text;
    if (const qsizetype p = text.indexOf(QLatin1String("://")); p >= 0) {
        const QString shown = full ? text : text.mid(p + 3).left(255);
        result = QStringLiteral("<a href=") + text + QLatin1Char('>') + shown + QStringLiteral("</a>");
    }
    // The mail test looks at the cell's own text, not at the rewritten one, and its link replaces
    // a link made above: a text with both "://" and "mailto:" ends as the mail link.
    if (const qsizetype p = cellText.indexOf(QLatin1String("mailto:")); p >= 0) {
        const QString shown = full ? cellText : cellText.mid(p + 7).left(255);
        result = QStringLiteral("<a href=") + cellText + QLatin1Char('>') + shown + QStringLiteral("</a>");
    }
    return result;
}

// The XML list's own escaping.
QString EscapeXML(const QString &s)
{
    QString t = s;
    // The ampersand has to go first, or it would also hit the ampersands the next lines bring in.
    // "a&b<c" becomes "a$amp;b&lt;c": an XML parser turns "&lt;" back by itself but leaves "$amp;"
    // as plain text, which UnescapeXML then resolves.
    t.replace(QLatin1Char('&'), QLatin1String("$amp;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return t;
}

QString UnescapeXML(const QString &s)
{
    QString t = s;
    // After pugixml this is the replacement that undoes EscapeXML's ampersands; the other three
    // entities have normally been resolved by the parser already and are found here only if they
    // were still spelled out in the parsed text.
    t.replace(QLatin1String("$amp;"), QLatin1String("&"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return t;
}

// Line breaks would be normalised away by any XML reader and characters
// outside the declared encoding could not be read back: both are written as
// character references. Control characters XML cannot hold become "?".
QString XMLSafe(const QString &s, bool latin1)
{
    QString out;
    out.reserve(s.size());
    // Must run on text that is already escaped, since the references written here begin with an
    // ampersand of their own. A line feed becomes "&#10;"; with latin1 set, U+03A9 becomes
    // "&#937;", while a tab passes unchanged.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n')
            out += QStringLiteral("&#%1;").arg(int(u));
        else if (u < 0x20 && u != '\t')
            out += QLatin1Char('?');
        else if (latin1 && u > 0xFF && !c.isSurrogate())
            out += QStringLiteral("&#%1;").arg(int(u));
        else
            out += c;
    }
    return out;
}

// Accepts a letter or underscore first, then letters, digits, underscore, hyphen and full stop.
// "FIELD0" passes; "0FIELD", an empty name and a name with a space or a colon do not.
bool ValidXMLName(const QString &name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_')))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    return true;
}

} // namespace

// ---- HTML ---------------------------------------------------------------------------------

QString TLoomStringGrid::SaveToHTMLString(const QString &dir)
{
    // The result is put together in the order table, then styles, then the final join. dir is
    // glued directly in front of "images", so it must be empty or end in a slash.
    const THTMLSettings &hs = *HTMLSettings();
    // Fixed columns and rows are left out unless the save settings ask for them; the export then
    // starts behind them.
    const int firstCol = SaveFixedCells() || SaveFixedCols() ? 0 : FixedCols();
    const int firstRow = SaveFixedCells() || SaveFixedRows() ? 0 : FixedRows();
    QStringList prolog;
    if (hs.XHTML()) {
        prolog << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")
               << QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"")
               << QStringLiteral("\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">")
               << QStringLiteral("<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">");
    }
    // The table lines go straight into one text that grows by doubling.
    // The style block goes in front of the table but is known only at the
    // end: the table starts behind room left for it, so that it need not be
    // copied once more behind the block.
    constexpr qsizetype HeadRoom = 16384;
    QString table(HeadRoom, QLatin1Char(' '));
    // The text of a large table runs to hundreds of megabytes, written once:
    // its room is taken in large pages where the system offers them.
    const auto grow = [&table](qsizetype capacity) {
        // The advice must follow the reservation, because reserving may move the text to another
        // block. The length is counted in bytes: the characters in use plus the free ones behind
        // them, times the size of a character.
        table.reserve(capacity);
        AdviseLargePages(table.constData(),
                         std::size_t(table.size() + table.data_ptr().freeSpaceAtEnd()) * sizeof(QChar));
    };
    // Growing here, before the append, keeps the string from enlarging itself inside the append,
    // where the new block would get no advice about large pages.
    const auto room = [&](qsizetype n) {
        if (table.capacity() - table.size() < n)
            grow(std::max(table.capacity() * 2, table.size() + n));
    };
    const auto addLine = [&](const QString &l) {
        room(l.size() + 2);
        table += l;
        table += QLatin1String("\r\n");
    };
    if (!hs.PrefixTag().isEmpty())
        addLine(hs.PrefixTag());
    QString tag = QStringLiteral("<TABLE BORDER=") + Quoted(QString::number(hs.BorderSize())) + QLatin1Char(' ') +
                  QStringLiteral("CELLSPACING=") + Quoted(QString::number(hs.CellSpacing())) + QLatin1Char(' ') +
                  QStringLiteral("CELLPADDING=") + Quoted(QString::number(hs.CellPadding())) + QLatin1Char(' ');
    if (!hs.Summary().isEmpty())
        tag += QStringLiteral("SUMMARY=") + Quoted(hs.Summary()) + QLatin1Char(' ');
    if (!hs.TableStyle().isEmpty())
        tag += QLatin1Char(' ') + hs.TableStyle() + QLatin1Char(' ');
    tag += QStringLiteral(" WIDTH=") + Quoted(QString::number(hs.Width()) + QLatin1Char('%')) + QLatin1Char('>');
    addLine(tag);

    QStringList styles;
    // Cells of the same look share one class; the look is compared as its
    // parts before any CSS text is built for it.
    struct TLook
    {
        // Both colours are clNone when colours are not saved, so cells that differ only in colour
        // then count as the same look.
        TColor Bg, Fg;
        int Size, Style;
        QString Name;
        int HA, VA;
        // Everything the CSS text is built from has to be a field here; a property used for the
        // CSS but missing from the look would give a cell the class of another one. A new field
        // joins this comparison by itself, but the hash below lists its fields by hand.
        bool operator==(const TLook &) const = default;
    };
    struct TLookHash
    {
        std::size_t operator()(const TLook &l) const
        {
            return qHashMulti(0, l.Bg, l.Fg, l.Size, l.Style, l.Name, l.HA, l.VA);
        }
    };
    // Maps a look to its index in styles, which is also the number in the class name: index 0 is
    // written as class "c0".
    std::unordered_map<TLook, qsizetype, TLookHash> looks;
    // Header and body share this counter, so no two pictures of one export get the same file name.
    int imageNo = 1;
    TBrush brush;
    TFont font;
    struct TStyleOf
    {
        qsizetype Class;
        // Wrapping is no part of the class; it goes out as a nowrap attribute on the cell itself.
        bool WordWrap;
    };
    const TLook *lastLook = nullptr; // map nodes stay where they are
    // Belongs to lastLook and is only meaningful once that is set, so the two are always assigned
    // together.
    qsizetype lastClass = 0;
    // Finds the class of a cell by asking the grid how the cell would be drawn. The search goes
    // from cheap to dear: the previous cell's look, then the map, and only for a look not met
    // before the building of its CSS text.
    const auto styleOf = [&](int c, int r, bool header) {
        TGridDrawState state;
        // The brush is shared by all cells, so the colour left from the previous cell is cleared
        // before the grid is asked for this one.
        brush.SetColor(clNone);
        TColor to = clNone, mirror = clNone, mirrorTo = clNone;
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        bool ww = WordWrap();
        TCellGradientDirection gd = GradientVertical;
        GetVisualProperties(c, r, state, false, false, true, &brush, to, mirror, mirrorTo, &font, ha, va, ww, gd);
        GetCellAlignment(c, r, ha, va);
        TColor bg = brush.Color();
        // The header row and fixed cells take the grid's fixed colour, whatever the brush was
        // given.
        if (header || IsFixedByQuery(c, r))
            bg = FixedColor();
        const TLook look{hs.SaveColor() ? bg : clNone, hs.SaveColor() ? font.Color() : clNone, font.Size(),
                         font.Style().Bits(), font.Name(), int(ha), int(va)};
        // Neighbouring cells mostly look alike: the last look is tried first.
        if (lastLook && *lastLook == look)
            return TStyleOf{lastClass, ww};
        auto it = looks.find(look);
        if (it == looks.end()) {
            QStringList css;
            if (look.Bg != clNone)
                css << QStringLiteral("background-color: #") + gridtext::ColorToHTMLHex(ColorToRGB(look.Bg));
            if (look.Fg != clNone)
                css << QStringLiteral("color: #") + gridtext::ColorToHTMLHex(ColorToRGB(look.Fg));
            css << QStringLiteral("font-size:%1pt").arg(look.Size);
            if (font.Style().Contains(fsItalic))
                css << QStringLiteral("font-style: italic");
            if (font.Style().Contains(fsBold))
                css << QStringLiteral("font-weight: bold");
            css << QStringLiteral("font-family: ") + look.Name;
            if (ha == taRightJustify)
                css << QStringLiteral("text-align: right");
            else if (ha == taCenter)
                css << QStringLiteral("text-align: center");
            css << (va == vtaTop      ? QStringLiteral("vertical-align: top")
                    : va == vtaCenter ? QStringLiteral("vertical-align: middle")
                                      : QStringLiteral("vertical-align: bottom"));
            const QString style = css.join(QLatin1Char(';'));
            // Two looks can still give one text (colours off): one class.
            qsizetype idx = styles.indexOf(style);
            if (idx < 0) {
                styles << style;
                // Entries are only ever appended to styles, so an index handed out once stays
                // right until the style block is written.
                idx = styles.size() - 1;
            }
            it = looks.emplace(look, idx).first;
        }
        // The address is taken from the map's own node, not from the local look, which ends with
        // this call.
        lastLook = &it->first;
        lastClass = it->second;
        return TStyleOf{it->second, ww};
    };
    // CellSpan counts the cells covered in addition to the base cell, HTML counts them all: a span
    // of 2 in X gives COLSPAN="3", and 0 needs no attribute.
    const auto spans = [&](int c, int r) {
        const TPoint span = CellSpan(c, r);
        QString s;
        if (span.X > 0)
            s += QStringLiteral(" COLSPAN=") + Quoted(QString::number(span.X + 1));
        if (span.Y > 0)
            s += QStringLiteral(" ROWSPAN=") + Quoted(QString::number(span.Y + 1));
        return s;
    };
    // Saves one picture as a JPEG under dir and returns the tag that points to it. With dir "out/"
    // the first file is "out/images/img1.jpg". A folder or file that cannot be made raises an
    // exception and so ends the whole export.
    const auto image = [&](const TGraphic &g) {
        const QString folder = dir + QStringLiteral("images");
        if (!QDir().mkpath(folder.isEmpty() ? QStringLiteral(".") : folder))
            throw Exception(QStringLiteral("Cannot create ") + folder);
        const QString name = folder + QStringLiteral("/img%1.jpg").arg(imageNo++);
        // JPEG stores no transparency, so the picture is brought to a format without an alpha
        // channel before it is saved.
        const QImage img = g.ToImage().convertToFormat(QImage::Format_RGB32);
        if (!img.save(name, "JPG"))
            throw EFileError(QStringLiteral("Cannot create file \"%1\".").arg(name));
        return QStringLiteral("<img src= ") + Quoted(QStringLiteral("file://") + name) + QLatin1Char('>');
    };
    // Joins a cell's finished HTML text with its graphic. Bitmaps and pictures follow the text,
    // while the node sign and image list pictures stand before it. Without image export or without
    // a graphic the text comes back as it was, and nothing is written to disk.
    const auto content = [&](int c, int r, const QString &text) {
        TCellGraphic *g = hs.ExportImages() ? GetCellGraphic(c, r) : nullptr;
        if (!g)
            return text;
        switch (g->CellType()) {
        case ctBitmap:
            if (const TBitmap *b = g->Bitmap(); b && !b->Empty())
                return text + image(*b);
            return text;
        case ctPicture:
            if (const TPicture *p = g->Picture(); p && !p->Empty())
                return text + image(*p->Graphic());
            return text;
        case ctNode:
            return QStringLiteral("+") + text;
        case ctImageList:
        case ctDataImage:
        case ctImages: {
            const TImageList *list = GetCellImageList(c, r);
            const auto listImage = [&](int idx) {
                TBitmap b;
                list->GetBitmap(idx, b);
                return image(b);
            };
            // Covers a missing list as well as an index outside it, so listImage, which uses the
            // list without a test, may be called only after this.
            const auto valid = [&](int idx) { return list && idx >= 0 && idx < list->Count(); };
            if (g->CellType() == ctImageList)
                return valid(g->CellIndex()) ? listImage(g->CellIndex()) + text : text;
            if (g->CellType() == ctDataImage) {
                // The number is read from the grid's cell, since the text passed in may already
                // have been rewritten for HTML. If it is no number or names no image, the cell
                // stays without content.
                int idx = -1;
                // The text is the image's number, not something to show.
                return TryStrToInt(GridCells(c, r), idx) && valid(idx) ? listImage(idx) : QString();
            }
            if (!list)
                return text;
            QString out;
            // Several images stand side by side in the order of their indexes; an index the list
            // does not have is passed over.
            if (const TIntList *idxs = g->Images())
                for (int i = 0; i < idxs->Count(); ++i)
                    if (valid(idxs->Items(i)))
                        out += listImage(idxs->Items(i));
            return out + text;
        }
        case ctInterface:
            // The cast yields null both for a missing object and for one that does not implement
            // the drawer interface; such a cell keeps only its text.
            if (auto *d = dynamic_cast<IGridCellDrawer *>(static_cast<TObject *>(g->CellBitmap())))
                if (const TPicture *p = d->CellPicture(); p && !p->Empty())
                    return text + image(*p->Graphic());
            return text;
        default:
            return text;
        }
    };

    // Only row 0 is written by the header branch. Further fixed rows go through the body loop:
    // with two fixed rows saved, bodyStart is 1 and row 1 is an ordinary body row.
    const bool header = FixedRows() > 0 && (SaveFixedCells() || SaveFixedRows());
    int bodyStart = firstRow;
    if (header) {
        QString line = QStringLiteral("<TR>");
        for (int c = firstCol; c < ColCount(); ++c) {
            // Cells covered by a merge must not be written, because the base cell's COLSPAN and
            // ROWSPAN already claim their places.
            if (IsMergedNonBaseCell(c, 0))
                continue;
            QString text = gridtext::LinesToBR(GetSaveCellText(RealColIndex(c), 0));
            if (URLShow())
                text = WrapLinks(text, text, URLFull());
            // A non-breaking space keeps the cell from being without content.
            if (text.isEmpty())
                text = QStringLiteral("&nbsp;");
            const auto st = styleOf(c, 0, true);
            QString td = QStringLiteral("<TD class=") + Quoted(QStringLiteral("c%1").arg(st.Class)) + spans(c, 0);
            if (!st.WordWrap)
                td += QStringLiteral(" nowrap");
            if (c < hs.ColWidths()->Count())
                td += QStringLiteral(" WIDTH=") + QString::number(hs.ColWidths()->Items(c));
            line += td + QLatin1Char('>') + content(c, 0, text) + QStringLiteral("</td>");
        }
        addLine(line + QStringLiteral("</TR>"));
        bodyStart = 1;
    }
    ExportNotification(esExportStart, bodyStart);
    // A cell text that needs none of the rewrites below goes out as stored.
    const bool asStored = !hs.ConvertSpecialChars() && !hs.NonBreakingText() && !URLShow();
    std::vector<int> realCols;
    std::vector<char> stored;
    for (int c = firstCol; c < ColCount(); ++c) {
        // These answers depend on the column alone, so they are looked up once here and not again
        // for each row. Both lists are indexed from firstCol, not from column 0.
        realCols.push_back(RealColIndex(c));
        stored.push_back(SavesStoredText(realCols.back()));
    }
    // The opening of a cell of each class, made once.
    std::vector<QString> classTags;
    const auto classTag = [&classTags](qsizetype cls) -> const QString & {
        // Tags are made up to the requested class and left open, because spans, nowrap and width
        // may still follow. The returned reference holds only until the next call, which may move
        // the vector's contents; the caller copies it at once.
        while (qsizetype(classTags.size()) <= cls)
            classTags.push_back(QLatin1String("<TD class=\"c") + QString::number(classTags.size()) + QLatin1Char('"'));
        return classTags[std::size_t(cls)];
    };
    QString scratch;
    // What the writer needs to know of a text, in one look: whether it may
    // hold markup (then the save rules decide), holds a line break, or is blank.
    struct TScan
    {
        // Blank starts as true, so an empty text counts as blank. Break looks for the carriage
        // return, the same character that the rewriting path below turns into a line break tag.
        bool Markup = false, Break = false, Blank = true;
    };
    const auto scan = [](QStringView text) {
        TScan sc;
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            sc.Markup = sc.Markup || u == u'<';
            sc.Break = sc.Break || u == u'\r';
            sc.Blank = sc.Blank && ch.isSpace();
        }
        return sc;
    };
    // Each row is built in a plain buffer and added to the table whole.
    std::u16string line;
    // QChar and char16_t have the same size and layout, which is what allows the cast. The
    // characters are copied at once, so a temporary string may be passed.
    const auto put = [&line](QStringView v) {
        line.append(reinterpret_cast<const char16_t *>(v.data()), std::size_t(v.size()));
    };
    // Marks where the body rows begin, so that the average row length worked out below leaves out
    // the head room and the header.
    const qsizetype bodyFrom = table.size();
    for (int r = bodyStart; r < RowCount(); ++r) {
        ExportNotification(esExportNextRow, r);
        line.assign(u"<TR>");
        // Without cell properties in the row no cell is merged or spans.
        const bool props = StoredRow(r).HasObjects();
        for (int c = firstCol; c < ColCount(); ++c) {
            if (props && IsMergedNonBaseCell(c, r))
                continue;
            const std::size_t k = std::size_t(c - firstCol);
            // The look's hooks may write cells: a text read in place is taken
            // after them (without save hooks the order shows nowhere).
            QStringView saved;
            TScan sc;
            // Columns whose text is not simply the stored one are read before the look is asked
            // for. saved is only a view, so scratch has to stay unchanged until the cell is
            // written.
            if (!stored[k]) {
                scratch = GetSaveCellText(realCols[k], r);
                saved = scratch;
                sc = scan(saved);
            }
            const auto st = styleOf(c, r, false);
            if (stored[k]) {
                // The row is fetched again here, because a handle taken before styleOf might no
                // longer match the store if a hook wrote a cell.
                const TGridCellStore::RowTexts row = StoredRow(r);
                bool inPlace = !row.HasObjects();
                if (inPlace) {
                    saved = row.Text(realCols[k]);
                    sc = scan(saved);
                    inPlace = !sc.Markup;
                }
                // A row with cell properties or a text with "<" falls back to GetSaveCellText. The
                // result is scanned again, since it may differ from the stored text.
                if (!inPlace) {
                    scratch = GetSaveCellText(realCols[k], r);
                    saved = scratch;
                    sc = scan(saved);
                }
            }
            put(classTag(st.Class));
            if (props)
                put(spans(c, r));
            if (!st.WordWrap)
                line += u" nowrap";
            // With a header row the widths stand there already. The list is counted from the first
            // exported column: with firstCol 1, column 1 takes entry 0.
            if (!header && c - firstCol < hs.ColWidths()->Count()) {
                line += u" width=";
                put(QString::number(hs.ColWidths()->Items(c - firstCol)));
            }
            line += u'>';
            // The short way copies the text straight into the row. It is open only if no rewriting
            // is switched on, no pictures are exported, and the text holds no line break and is
            // not blank; anything else needs the steps below.
            if (asStored && !hs.ExportImages() && !sc.Blank && !sc.Break) {
                put(saved);
            } else {
                const QString cellText = saved.toString();
                QString text = cellText;
                // Entities are encoded before any markup is added, so that the break and link tags
                // that follow are not encoded along with the text.
                if (hs.ConvertSpecialChars())
                    text = HTMLEncodeEntities(text, true);
                if (hs.NonBreakingText())
                    text = HTMLSpacesToNbsp(text);
                text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
                if (URLShow())
                    text = WrapLinks(text, cellText, URLFull());
                if (text.trimmed().isEmpty())
                    text = QStringLiteral("&nbsp;");
                // The graphic comes last: its tag must not pass through the rewrites above, and a
                // blank text has become a non-breaking space by then.
                put(content(c, r, text));
            }
            line += u"</td>";
        }
        line += u"</TR>\r\n";
        const qsizetype lineSize = qsizetype(line.size());
        const bool full = table.capacity() - table.size() < lineSize;
        if (r == bodyStart || full) {
            // Room for this row and those to come, judged by the rows so far
            // (later rows tend to be longer: higher numbers); when full, at
            // least a quarter more than there is, so that a table needs few
            // steps. Never more than a sane step at once.
            const qsizetype rowsDone = r - bodyStart + 1;
            const qsizetype rowsLeft = RowCount() - r;
            // Averages all rows so far, this one included. If the first row has 200 characters and
            // 1000 rows are left, the room asked for is 200 * 1000 * 9 / 8 + 4096 = 229096
            // characters beyond the present size.
            const qsizetype perRow = (table.size() + lineSize - bodyFrom) / rowsDone;
            qsizetype want = std::min(table.size() + perRow * rowsLeft * 9 / 8 + 4096,
                                      table.size() + (qsizetype(1) << 28));
            // The estimate alone need not hold the row at hand. After 99 rows of 100 characters, a
            // last row of 10000 gives an average of 199 and room for just 4319, so the row's own
            // length is set as a lower bound.
            if (full)
                want = std::max({want, table.size() + lineSize, table.capacity() + table.capacity() / 4});
            if (want > table.capacity())
                grow(want);
        }
        table.append(reinterpret_cast<const QChar *>(line.data()), lineSize);
    }
    ExportNotification(esExportDone, -1);
    addLine(QStringLiteral("</TABLE>"));
    if (!hs.SuffixTag().isEmpty())
        addLine(hs.SuffixTag());
    if (hs.XHTML())
        addLine(QStringLiteral("</HTML>"));

    QString head;
    for (const QString &l : prolog)
        head += l + QLatin1String("\r\n");
    head += QLatin1String("<style>\r\n");
    // The rules are numbered by their position in styles, which is what the class names in the
    // cells refer to.
    for (int i = 0; i < styles.size(); ++i)
        head += QStringLiteral(".c%1 {").arg(i) + styles[i] + QLatin1String("}\r\n");
    head += QLatin1String("</style>\r\n");
    // A head of 1000 characters drops the first 15384 blanks and overwrites the 1000 that remain,
    // so it ends exactly where the table begins.
    if (head.size() <= HeadRoom) {
        // Dropping the front of a text only moves its start: no copy.
        table.remove(0, HeadRoom - head.size());
        std::copy(head.cbegin(), head.cend(), table.begin());
        return table;
    }
    // A head too long for the room, as many different looks can make it, costs one more copy of
    // the table.
    table.remove(0, HeadRoom);
    head.reserve(head.size() + table.size());
    head += table;
    return head;
}

// Appending also rewrites the file as a whole: the old content is read first and becomes the start
// of the new text. The HTML file is touched only after everything has been read and built, so a
// missing header or footer file raises its error before that.
void TLoomStringGrid::WriteHTMLFile(const QString &FileName, bool Show, bool Unicode, bool Append)
{
    const THTMLSettings &hs = *HTMLSettings();
    const auto readText = [](const QString &name) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, f.errorString()));
        return DecodeText(f.readAll(), TTextEncoding::Utf8);
    };
    QString text;
    if (Append) {
        // A file that cannot be opened, for example because it does not exist yet, counts as empty
        // here. The header and footer files are read outside this block, so their errors reach the
        // caller.
        try {
            text = readText(FileName);
        } catch (const EFileError &) {
        }
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1String("\r\n");
    }
    if (!hs.HeaderFile().isEmpty())
        text += readText(hs.HeaderFile());
    // The pictures go next to the page: "C:/out/page.html" gives "C:/out/". The closing slash is
    // required, because SaveToHTMLString appends the folder name without one. A bare file name
    // gives "./".
    QString dir = QFileInfo(FileName).path();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    text += SaveToHTMLString(dir);
    if (!hs.FooterFile().isEmpty())
        text += readText(hs.FooterFile());
    QByteArray bytes;
    if (Unicode) {
        bytes = EncodeText(text, TTextEncoding::Utf16);
    } else {
        // 7-bit text: characters above 127 become numeric references, which
        // every browser shows as the character itself. A reference names a
        // code point: a character beyond the BMP is one reference, never two
        // to its surrogates (which readers show as two replacement
        // characters), and a lone surrogate, no character at all, is written
        // as the replacement character readers would make of it.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u < 128) {
                bytes += char(u);
                continue;
            }
            char32_t point = u;
            // U+1F600 is stored as the pair D83D DE00 and comes out as "&#128512;". The step of i
            // inside the call skips the low half, which would otherwise be written again as a lone
            // surrogate.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                point = QChar::surrogateToUcs4(u, text[++i].unicode());
            else if (QChar::isSurrogate(u))
                point = 0xFFFD;
            bytes += "&#" + QByteArray::number(quint32(point)) + ';';
        }
    }
    TMemoryStream(bytes).SaveToFile(FileName);
    // The page is opened as a local file, not through the cell links' rule,
    // which admits only web and mail addresses.
    if (Show || hs.AutoPreview())
        UrlOpener().Open(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
}

void TLoomStringGrid::SaveToHTML(const QString &FileName, bool Show, bool Unicode)
{
    WriteHTMLFile(FileName, Show, Unicode, false);
}

void TLoomStringGrid::AppendToHTML(const QString &FileName, bool Show, bool Unicode)
{
    WriteHTMLFile(FileName, Show, Unicode, true);
}

// ---- XML ----------------------------------------------------------------------------------

void TLoomStringGrid::SaveToXML(const QString &FileName, const QString &ListDescr, const QString &RecordDescr,
                                const TStrings *FieldDescr, bool ExportEmptyCells)
{
    // Any encoding name other than UTF-8, in either case, makes the file's bytes Latin-1; XMLSafe
    // is told so and writes characters above U+00FF as references.
    const bool latin1 = XMLEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0;
    // When hidden columns are saved, the range is widened by their number and the loop counts real
    // columns. Otherwise it counts visible ones, which have to be mapped with RealColIndex before
    // a cell is read.
    const int hidden = SaveHiddenCells() ? NumHiddenColumns() : 0;
    const int endCol = SaveEndCol() + hidden;
    const auto fieldName = [&](int c) {
        // Names count from the first saved column: with SaveStartCol 2, column 3 takes the second
        // description, or "FIELD1" if the list is missing or too short.
        const int i = c - SaveStartCol();
        return FieldDescr && i < FieldDescr->Count() ? FieldDescr->Strings(i) : QStringLiteral("FIELD%1").arg(i);
    };
    // Names that are not XML names would make the file unreadable.
    QStringList names{ListDescr, RecordDescr};
    for (int c = SaveStartCol(); c <= endCol; ++c)
        names << fieldName(c);
    // Checking all names up front means that a bad one stops the export before any notification is
    // sent or any file is written.
    for (const QString &n : names)
        if (!ValidXMLName(n))
            throw ELoomGridError(QStringLiteral("Invalid XML element name \"%1\"").arg(n));

    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" ?>").arg(XMLEncoding());
    lines << QLatin1Char('<') + ListDescr + QLatin1Char('>');
    ExportNotification(esExportStart, SaveStartRow());
    int last = -1;
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        lines << QLatin1Char('<') + RecordDescr + QLatin1Char('>');
        for (int c = SaveStartCol(); c <= endCol; ++c) {
            const int col = hidden ? c : RealColIndex(c);
            QString text;
            // A cell covered by a merge is treated as empty, so the merged text appears once, at
            // its base cell.
            if (!HasCellProperties(col, r) || IsBaseCell(col, r))
                text = GetSaveCellText(col, r);
            // LoadFromXML places fields by their position and not by their name, so a field left
            // out here moves the later ones of its record to the left when the list is read back.
            if (text.isEmpty() && !ExportEmptyCells)
                continue;
            // A pair of quotes stands for an empty cell; the reader turns it back into an empty
            // text if the same setting is on.
            if (text.isEmpty() && FQuoteEmptyCells)
                text = QStringLiteral("\"\"");
            const QString name = fieldName(c);
            // EscapeXML must run first: the other way round it would take apart the "&#10;" that
            // XMLSafe writes for a line feed.
            lines << QLatin1Char('<') + name + QLatin1Char('>') + XMLSafe(EscapeXML(text), latin1) + QStringLiteral("</") +
                         name + QLatin1Char('>');
        }
        lines << QStringLiteral("</") + RecordDescr + QLatin1Char('>');
        FileProgress(last, int(std::nearbyint(100.0 * r / std::max(1, SaveEndRow() - SaveStartRow()))));
    }
    lines << QStringLiteral("</") + ListDescr + QLatin1Char('>');
    ExportNotification(esExportDone, -1);
    QString text;
    for (const QString &l : lines)
        text += l + QLatin1String("\r\n");
    // A file that cannot be made gives the grid's own message; a write that
    // fails later (a full disk) raises its file error with the reason.
    WriteFileAtomicallyOrRaise(FileName, latin1 ? text.toLatin1() : text.toUtf8(),
                               [&] { throw ELoomGridError(QStringLiteral("Cannot Create file ") + FileName); });
}

namespace {

// Walks the XML tree and notes each text with its target cell instead of writing to the grid. The
// caller thus learns the needed size and can refuse the file while the grid is still as it was.
struct TXMLRead
{
    bool LevelToRow = false;
    bool LoadFieldDescr = false;
    bool HeaderNames = false; // SaveFixedCells or SaveFixedRows
    bool QuoteEmpty = false;
    int ColOffset = 0;
    int RowOffset = 0;
    // Col and Row count from zero within the data; the offsets are added only when a text is
    // noted.
    int Col = 0;
    int Row = 0;
    int Nest = 1;
    // Only Put raises these limits. Header entries need not do so, because each is noted together
    // with a value in the same column.
    int MaxCol = 0;
    int MaxRow = 0;
    struct TPut
    {
        int Col, Row;
        QString Text;
        bool Header; // only when the header cell is still empty
    };
    std::vector<TPut> Puts;
    int Depth = 0;

    static QString Text(const pugi::xml_node &n) { return QString::fromUtf8(n.text().get()); }
    // Counts text nodes as well as elements, so "<A>x</A>" has one child, its text, and is taken
    // as a single field.
    static int ChildCount(const pugi::xml_node &n)
    {
        int k = 0;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            ++k;
        return k;
    }

    void Put(int c, int r, const QString &text)
    {
        Puts.push_back({c, r, text, false});
        MaxCol = std::max(MaxCol, c);
        MaxRow = std::max(MaxRow, r);
    }

    // The number of children decides what a node is: several make it a container whose children
    // are visited in turn, none an empty field, one a field with its text. In
    // "<R><A>x</A><B>y</B></R>" R is a container, x goes to column 0 and y to column 1. Attributes
    // are handled before the children and take one column each.
    void Node(const pugi::xml_node &node)
    {
        // The limit bounds the recursion, so that a deeply nested file ends in an exception and
        // not in a stack overflow.
        if (++Depth > 256)
            throw Exception(QStringLiteral("XML nesting too deep"));
        bool attrRow = false;
        if (node.type() == pugi::node_element) {
            int attrs = 0;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                const int c = Col + ColOffset, r = Row + RowOffset;
                if (HeaderNames)
                    Puts.push_back({c, 0, QString::fromUtf8(a.name()), true});
                Put(c, r, UnescapeXML(QString::fromUtf8(a.value())));
                ++Col;
                ++attrs;
            }
            if (LevelToRow && attrs > 0) {
                --Row;
                Col = Nest;
                attrRow = true;
            }
        }
        const int children = ChildCount(node);
        if (children > 1) {
            // With LevelToRow, each container without attributes opens a new row and starts again
            // at its first column.
            if (LevelToRow && !attrRow) {
                ++Row;
                Col = 0;
            }
            ++Nest;
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                Node(c);
        } else if (children == 0) {
            // An empty element still uses up a column, so the fields after it keep their places.
            Put(Col + ColOffset, Row + RowOffset, QString());
            ++Col;
        } else {
            const int c = Col + ColOffset, r = Row + RowOffset;
            // Every record adds its field names again, but an entry is used only while its header
            // cell is empty, so the first non-empty name for a column stays.
            if (LoadFieldDescr && HeaderNames)
                Puts.push_back({c, 0, QString::fromUtf8(node.name()), true});
            QString text = UnescapeXML(Text(node));
            if (QuoteEmpty && text == QLatin1String("\"\""))
                text.clear();
            Put(c, r, text);
            ++Col;
        }
        --Depth;
    }
};

} // namespace

// The file is parsed, collected and checked before the grid is resized, so the errors raised for a
// missing, broken or oversized file come while the old cells are still in place. LevelToRow lets
// nested containers start rows of their own; without it, each child of the root gives one row.
void TLoomStringGrid::LoadFromXML(const QString &FileName, bool LevelToRow, bool LoadFieldDescr)
{
    QFile f(FileName);
    if (!QFileInfo::exists(FileName) || !f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("XML file not found"));
    // Files beyond this size are refused before they are read into memory.
    constexpr qint64 MaxXMLSize = qint64(256) << 20;
    if (f.size() > MaxXMLSize)
        throw Exception(QStringLiteral("XML file too large"));
    const QByteArray bytes = f.readAll();
    pugi::xml_document doc;
    // By default pugixml drops comments and text made only of white space. The indentation between
    // elements therefore does not count as children, on which TXMLRead relies to tell containers
    // from fields.
    const pugi::xml_parse_result res =
        doc.load_buffer(bytes.constData(), std::size_t(bytes.size()), pugi::parse_default, pugi::encoding_auto);
    pugi::xml_node root = doc.document_element();
    if (!res || !root) {
        const qsizetype offset = std::clamp<qsizetype>(qsizetype(res.offset), 0, bytes.size());
        const int line = int(std::count(bytes.constData(), bytes.constData() + offset, '\n')) + 1;
        throw Exception(QStringLiteral("XMLDOM Parsing error %1 on line %2").arg(res ? 1 : int(res.status)).arg(line));
    }
    TXMLRead rd;
    rd.LevelToRow = LevelToRow;
    rd.LoadFieldDescr = LoadFieldDescr;
    rd.HeaderNames = SaveFixedCells() || SaveFixedRows();
    rd.QuoteEmpty = FQuoteEmptyCells;
    rd.ColOffset = SaveStartCol();
    // With field names to load, or if fixed cells are not part of the list, the data starts below
    // the fixed rows; otherwise the list holds those rows itself and starts at row 0. With one
    // fixed row the offset is thus 1 or 0.
    rd.RowOffset = LoadFieldDescr || !rd.HeaderNames ? FixedRows() : 0;
    // Starting from the offsets gives even a root without children a valid size: one column and
    // one row beyond them.
    rd.MaxCol = rd.ColOffset;
    rd.MaxRow = rd.RowOffset;
    int i = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling(), ++i) {
        rd.Col = 0;
        rd.Nest = 1;
        // The first container raises the row before it notes its fields, so the count starts at -1
        // to make that row 0.
        if (LevelToRow && i == 0 && !child.first_attribute())
            rd.Row = -1;
        rd.Node(child);
        // All fields below one child of the root share a row here; those of nested containers
        // simply continue in the next columns.
        if (!LevelToRow)
            ++rd.Row;
    }
    // Checks every noted cell, header entries included, before an index is used on the grid;
    // negative ones are refused here too.
    for (const TXMLRead::TPut &p : rd.Puts)
        if (p.Col < 0 || p.Row < 0 || p.Col >= MaxXMLCount || p.Row >= MaxXMLCount)
            throw Exception(QStringLiteral("XML file too large"));
    if (!gridload::FitsGrid(qint64(rd.MaxCol) + 1, qint64(rd.MaxRow) + 1))
        throw Exception(gridload::TooLargeText(FileName, qint64(rd.MaxCol) + 1, qint64(rd.MaxRow) + 1));
    // The grid takes its size from the file in both directions, so it can also become smaller than
    // before.
    SetColCount(rd.MaxCol + 1);
    SetRowCount(rd.MaxRow + 1);
    for (const TXMLRead::TPut &p : rd.Puts) {
        // The counts are asked back from the grid, and a text that has no cell there is skipped.
        if (p.Col >= ColCount() || p.Row >= RowCount())
            continue;
        if (p.Header) {
            // A header text already in the grid is kept. Entries are applied in document order, so
            // of several names for one column the first that is not empty fills the cell.
            if (GridCells(p.Col, 0).isEmpty())
                SetGridCells(p.Col, 0, p.Text);
        } else {
            LoadCellText(p.Col, p.Row, p.Text);
        }
    }
    // Called once after the last cell, not for each one.
    CellsLoaded();
}
