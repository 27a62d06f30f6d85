// Bulk rewrites of cell texts: search matches wrapped in the "hi" (highlight)
// or "e" (marked error) tag and unwrapped again, cell checking through the
// attached checker, and the fills that write sample content into a range.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/data/grid_find.h"
#include "controls/html/html_text.h"
#include "platform/rtl/format.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// The two tags are kept apart so that removing one kind of markup leaves the other in the text.
const QString HilightTag = QStringLiteral("hi");
const QString MarkTag = QStringLiteral("e");

} // namespace

QString TLoomStringGrid::HilightText(bool DoCase, const QString &S, const QString &Text) const
{
    // Works on the string it is given and touches no cell. Nothing is escaped here, whereas
    // TagMatchesInRect encodes both the cell text and the search text before it tags.
    return HTMLTagMatches(Text, S, HilightTag, DoCase);
}

QString TLoomStringGrid::MarkText(bool DoCase, const QString &S, const QString &Text) const
{
    return HTMLTagMatches(Text, S, MarkTag, DoCase);
}

// Takes out the tag only; entities in S are not decoded, as they are in RemoveTagInRect.
QString TLoomStringGrid::UnHilightText(const QString &S) const { return HTMLRemoveTag(S, HilightTag); }
QString TLoomStringGrid::UnMarkText(const QString &S) const { return HTMLRemoveTag(S, MarkTag); }

QString TLoomStringGrid::TaggingText(int ACol, int ARow) const
{
    // TagMatchesInRect and RemoveTagInRect both read through this choice, so tagging and untagging
    // start from the same source whether or not a display-text handler is attached.
    return OnGetDisplText ? Cells(ACol, ARow) : GridCells(ACol, ARow);
}

// Both corners are inclusive. Cell text is escaped first and tagged second: "R&D" searched for "D"
// becomes "R&amp;D" and is stored as "R&amp;<hi>D</hi>" when Tag is "hi". An empty HiText tags
// nothing but still escapes the cells in the range.
void TLoomStringGrid::TagMatchesInRect(int FromCol, int FromRow, int ToCol, int ToRow, bool DoCase,
                                       const QString &HiText, const QString &Tag)
{
    // The search text gets the same encoding as the cells, or a search for "a<b" would not be
    // found in a cell that by then reads "a&lt;b".
    const QString search = HTMLEncodeEntities(HiText, false);
    const TTextContains matcher(search, DoCase);
    // Most cells hold nothing to escape and no match: they are looked at in
    // place and left alone.
    const auto untouched = [&](QStringView stored) {
        // A text without these four characters is its own escaped form, so it can be compared with
        // the encoded search text without building a copy.
        const bool plain = std::none_of(stored.cbegin(), stored.cend(), [](QChar ch) {
            return ch == u'&' || ch == u'"' || ch == u'<' || ch == u'>';
        });
        // With an empty search only the escaping is left to do, and a plain text needs none.
        return plain && (search.isEmpty() || !matcher.In(stored));
    };
    BeginUpdate();
    for (int r = FromRow; r <= ToRow; ++r) {
        // A row without cell properties has no merged cells: every cell is
        // its own base cell and its text is read straight from the row.
        const TGridCellStore::RowTexts row = StoredRow(r);
        // Both conditions are needed: a display-text handler may supply something other than the
        // stored text, and a row with cell objects may hold merged cells.
        const bool rawRow = !OnGetDisplText && !row.HasObjects();
        for (int c = FromCol; c <= ToCol; ++c) {
            if (rawRow) {
                if (untouched(row.Text(c)))
                    continue;
            } else {
                // Covered cells of a merge are passed over, so a merged text is handled once, at
                // its base cell.
                if (!IsBaseCell(c, r))
                    continue;
                // With a handler attached the stored text says nothing certain about the text to
                // be tagged, so this shortcut is left out and the cell goes through TaggingText.
                if (!OnGetDisplText && untouched(CellView(c, r)))
                    continue;
            }
            const QString text = TaggingText(c, r);
            const QString escaped = HTMLEncodeEntities(text, false);
            // Escaped text holds no tags, so a text without the search text
            // comes back from tagging as it went in.
            if (search.isEmpty() || !escaped.contains(search, DoCase ? Qt::CaseSensitive : Qt::CaseInsensitive)) {
                // A cell without a match is still stored escaped, "a<b" as "a&lt;b", so that its
                // characters are not read as markup. If escaping changed nothing, the write is
                // spared.
                if (escaped != text)
                    SetCells(c, r, escaped);
                continue;
            }
            SetCells(c, r, HTMLTagMatches(escaped, search, Tag, DoCase));
        }
    }
    EndUpdate();
}

// Turns the result of TagMatchesInRect back into plain text. "R&amp;<hi>D</hi>" is decoded to
// "R&<hi>D</hi>" and then loses the tag, which gives "R&D". Only the named tag is removed.
void TLoomStringGrid::RemoveTagInRect(int FromCol, int FromRow, int ToCol, int ToRow, const QString &Tag)
{
    BeginUpdate();
    for (int r = FromRow; r <= ToRow; ++r) {
        for (int c = FromCol; c <= ToCol; ++c) {
            if (!IsBaseCell(c, r))
                continue;
            const QString text = TaggingText(c, r);
            // Without an ampersand or an opening bracket there is neither an entity to decode nor
            // a tag to remove.
            if (!text.contains(u'&') && !text.contains(u'<'))
                continue;
            const QString plain = HTMLRemoveTag(HTMLDecodeEntities(text, false), Tag);
            // Compared with the whole text rather than by looking for the tag, because cells that
            // were escaped without holding a match must be decoded too.
            if (plain != text)
                SetCells(c, r, plain);
        }
    }
    EndUpdate();
}

// A rectangle of one cell. If that cell is covered by a merge, nothing happens, since only base
// cells are rewritten.
void TLoomStringGrid::HilightInCell(bool DoCase, int Col, int Row, const QString &HiText)
{
    TagMatchesInRect(Col, Row, Col, Row, DoCase, HiText, HilightTag);
}
void TLoomStringGrid::MarkInCell(bool DoCase, int Col, int Row, const QString &HiText)
{
    TagMatchesInRect(Col, Row, Col, Row, DoCase, HiText, MarkTag);
}
void TLoomStringGrid::UnHilightInCell(int Col, int Row) { RemoveTagInRect(Col, Row, Col, Row, HilightTag); }
void TLoomStringGrid::UnMarkInCell(int Col, int Row) { RemoveTagInRect(Col, Row, Col, Row, MarkTag); }


void TLoomStringGrid::HilightInCol(bool DoFixed, bool DoCase, int Col, const QString &HiText)
{
    // With 10 rows, 1 fixed row and 2 footers this gives rows 1 to 7, or 0 to 9 with DoFixed. If
    // fixed rows and footers take up the whole grid, r1 falls below r0 and the loops do nothing.
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    TagMatchesInRect(Col, r0, Col, r1, DoCase, HiText, HilightTag);
}
void TLoomStringGrid::MarkInCol(bool DoFixed, bool DoCase, int Col, const QString &HiText)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    TagMatchesInRect(Col, r0, Col, r1, DoCase, HiText, MarkTag);
}
void TLoomStringGrid::UnHilightInCol(bool DoFixed, int Col)
{
    // The range follows DoFixed just as in HilightInCol. Highlights set with DoFixed stay in the
    // fixed rows and footers if they are removed without it.
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    RemoveTagInRect(Col, r0, Col, r1, HilightTag);
}
void TLoomStringGrid::UnMarkInCol(bool DoFixed, int Col)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    RemoveTagInRect(Col, r0, Col, r1, MarkTag);
}

void TLoomStringGrid::HilightInRow(bool DoFixed, bool DoCase, int Row, const QString &HiText)
{
    // Same scheme as for rows: 8 shown columns with 1 fixed on the left and 1 on the right give
    // columns 1 to 6, or 0 to 7 with DoFixed.
    const int c0 = DoFixed ? 0 : FixedCols(), c1 = DoFixed ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    TagMatchesInRect(c0, Row, c1, Row, DoCase, HiText, HilightTag);
}
void TLoomStringGrid::MarkInRow(bool DoFixed, bool DoCase, int Row, const QString &HiText)
{
    const int c0 = DoFixed ? 0 : FixedCols(), c1 = DoFixed ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    TagMatchesInRect(c0, Row, c1, Row, DoCase, HiText, MarkTag);
}
// Removal also reaches the cells of hidden columns, which keep their
// highlights while out of sight.
void TLoomStringGrid::UnHilightInRow(bool DoFixed, int Row)
{
    // With 8 shown and 2 hidden columns the count is 10, so DoFixed covers 0 to 9; without it, 1
    // fixed column on each side leaves 1 to 8.
    const int all = ColCount() + NumHiddenColumns();
    RemoveTagInRect(DoFixed ? 0 : FixedCols(), Row, DoFixed ? all - 1 : all - FixedRightCols() - 1, Row, HilightTag);
}
void TLoomStringGrid::UnMarkInRow(bool DoFixed, int Row)
{
    const int all = ColCount() + NumHiddenColumns();
    RemoveTagInRect(DoFixed ? 0 : FixedCols(), Row, DoFixed ? all - 1 : all - FixedRightCols() - 1, Row, MarkTag);
}

void TLoomStringGrid::HilightInGrid(bool DoFixed, bool DoCase, const QString &HiText)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    const int c1 = DoFixed ? ColCount() - 1 : ColCount() + NumHiddenColumns() - FixedRightCols() - 1;
    TagMatchesInRect(DoFixed ? 0 : FixedCols(), r0, c1, r1, DoCase, HiText, HilightTag);
}
void TLoomStringGrid::MarkInGrid(bool DoFixed, bool DoCase, const QString &HiText)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    const int c1 = DoFixed ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    TagMatchesInRect(DoFixed ? 0 : FixedCols(), r0, c1, r1, DoCase, HiText, MarkTag);
}
void TLoomStringGrid::UnHilightInGrid(bool DoFixed)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    // Hidden columns are counted in as in UnHilightInRow, while the rows are bounded as in
    // UnHilightInCol.
    const int all = ColCount() + NumHiddenColumns();
    RemoveTagInRect(DoFixed ? 0 : FixedCols(), r0, DoFixed ? all - 1 : all - FixedRightCols() - 1, r1, HilightTag);
}
void TLoomStringGrid::UnMarkInGrid(bool DoFixed)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    const int all = ColCount() + NumHiddenColumns();
    RemoveTagInRect(DoFixed ? 0 : FixedCols(), r0, DoFixed ? all - 1 : all - FixedRightCols() - 1, r1, MarkTag);
}

// ---- cell checking ------------------------------------------------------------------------

bool TLoomStringGrid::CheckCell(int Col, int Row)
{
    TLoomStringGridCheck *checker = CellChecker();
    if (!checker)
        return true;
    // The checker reads words: a cell in the wide form is checked as its
    // characters (an upper-cased pair is another character, a trimmed one
    // breaks the form, a mark would wrap the pairs), and keeps its form.
    const QString text = Cells(Col, Row);
    const bool wide = IsWideCell(Col, Row);
    // The mark of an earlier check is removed first. Otherwise the checker would be handed the tag
    // along with the words, and a text that has since become correct would keep its mark.
    const QString s = UnMarkText(wide ? gridtext::DecodeWideText(text) : text);
    if (checker->GotoCell()) {
        // The selection works with display columns, so Col is translated first. A cell outside the
        // shown range is still checked, but the selection stays where it is.
        const int dc = DisplColIndex(Col);
        if (dc >= 0 && dc < ColCount() && Row >= 0 && Row < RowCount()) {
            SetCol(dc);
            SetRow(Row);
        }
    }
    // If the checker neither corrects nor marks, t stays equal to s: the cell passes, and the
    // write below only drops an old mark.
    QString t = s;
    if (checker->UseCorrect())
        t = checker->Correct(Col, Row, s);
    if (checker->UseMarkError())
        t = checker->MarkError(Col, Row, s);
    // Characters the check left as they were keep their encoding, an empty
    // one too; characters it took away leave the cell empty.
    if (wide)
        SetWideCells(Col, Row, t == s ? gridtext::EncodeWideText(t) : gridtext::EncodeWideCell(t));
    else
        SetCells(Col, Row, t);
    // The comparison is with the unmarked text, so removing an old mark does not count as a
    // failure. A text that was changed does, whether by correction or by marking.
    return t == s;
}

bool TLoomStringGrid::CheckCells(int FromCol, int FromRow, int ToCol, int ToRow)
{
    TLoomStringGridCheck *checker = CellChecker();
    if (!checker)
        return true;
    // StartCheck and StopCheck enclose the whole range once, not each cell.
    checker->StartCheck();
    // Saved because CheckCell moves the selection from cell to cell when GotoCell is on; it is put
    // back after the loop under the same condition.
    const int oldRow = Row(), oldCol = Col();
    // In the loop CheckCell stands to the left of the && so that it runs for every cell. With the
    // operands swapped, the first failure would keep the remaining cells from being checked. An
    // empty range returns true.
    bool all = true;
    for (int r = FromRow; r <= ToRow; ++r)
        for (int c = FromCol; c <= ToCol; ++c)
            all = CheckCell(c, r) && all;
    checker->StopCheck();
    if (checker->GotoCell()) {
        SetRow(oldRow);
        SetCol(oldCol);
    }
    return all;
}

bool TLoomStringGrid::CheckCol(bool DoFixed, int Col)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    return CheckCells(Col, r0, Col, r1);
}

bool TLoomStringGrid::CheckRow(bool DoFixed, int Row)
{
    // Counts shown columns only, unlike the removal methods, so the range is not widened for
    // hidden columns.
    const int c0 = DoFixed ? 0 : FixedCols(), c1 = DoFixed ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    return CheckCells(c0, Row, c1, Row);
}

bool TLoomStringGrid::CheckGrid(bool DoFixed)
{
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    const int c1 = DoFixed ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    return CheckCells(DoFixed ? 0 : FixedCols(), r0, c1, r1);
}

// ---- fills --------------------------------------------------------------------------------

template <class F>
void TLoomStringGrid::FillNormalOrAll(bool DoFixed, F Fill)
{
    // Shared range for the fills: the body cells, or with DoFixed also the fixed rows and columns
    // and the footers. Fill is called row by row with the column as its first argument.
    const int c0 = DoFixed ? 0 : FixedCols(), c1 = DoFixed ? ColCount() - 1 : ColCount() - FixedRightCols() - 1;
    const int r0 = DoFixed ? 0 : FixedRows(), r1 = DoFixed ? RowCount() - 1 : RowCount() - FixedFooters() - 1;
    BeginUpdate();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            Fill(c, r);
    EndUpdate();
    // Called once per fill, after the update block has closed, and also when the range was empty.
    CellsLoaded();
}

void TLoomStringGrid::TextFill(bool DoFixed, const QString &Txt)
{
    FillNormalOrAll(DoFixed, [&](int c, int r) { SetCells(c, r, Txt); });
}

void TLoomStringGrid::FormatFill(bool DoFixed, const QString &Fmt)
{
    // Format receives the column first and the row second, so the placeholders in Fmt must come in
    // that order.
    FillNormalOrAll(DoFixed, [&](int c, int r) { SetCells(c, r, Format(Fmt, c, r)); });
}

void TLoomStringGrid::RandomFill(bool DoFixed, int Rnd)
{
    // A bound below 1 leaves no number to draw; every cell gets 0.
    FillNormalOrAll(DoFixed, [&](int c, int r) {
        // The bound itself is not drawn: Rnd 10 gives numbers from 0 to 9. The test comes first
        // because bounded needs a positive limit.
        SetInts(c, r, Rnd > 0 ? int(QRandomGenerator::global()->bounded(Rnd)) : 0);
    });
}

void TLoomStringGrid::LinearFill(bool DoFixed)
{
    // Each cell shows its own indexes, column before row: column 2 in row 5 reads "2:5". Counting
    // starts at 0, so without DoFixed a grid with one fixed row and one fixed column begins at
    // "1:1".
    FillNormalOrAll(DoFixed, [&](int c, int r) { SetCells(c, r, QString::number(c) + u':' + QString::number(r)); });
}
