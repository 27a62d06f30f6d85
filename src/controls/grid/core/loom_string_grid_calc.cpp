// Column and row calculations, automatic numbering and sizing to content.
//
// Column indexes are real columns for the aggregates and the numbering (as
// the typed cell access takes them) and display columns for the sizing (a
// width belongs to a shown column; the text is read from its real column).
// A single column or row outside the grid raises ELoomGridError; row and
// column ranges are clipped to the grid.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/advance_table.h"
#include "controls/grid/paint/cell_font.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"
#include "controls/html/html_text.h"

#include "platform/gfx/canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <vector>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>

namespace {

// Sizes stay inside what the geometry can add up without overflow.
constexpr std::int64_t MaxCellSize = 32767;

// The wide input lets callers add sizes in 64 bits and cut only the result to an int. A limit of 0
// or less means no limit on that side, and the upper limit is applied last, so it wins over a
// larger lower one: with lo 10 and hi 8, a wide of 5 becomes 10 and then 8.
int LimitValue(std::int64_t wide, int lo, int hi)
{
    int value = int(std::clamp<std::int64_t>(wide, 0, MaxCellSize));
    if (lo > 0 && value < lo)
        value = lo;
    if (hi > 0 && value > hi)
        value = hi;
    return value;
}

// Halves to the even neighbour.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// How far a laid-out width may stray from the sum of its advances.
int MeasureSlack(int width) { return 2 + width / 16; }

[[noreturn]] void BadColumn() { throw ELoomGridError(QStringLiteral("Invalid column accessed")); }
[[noreturn]] void BadRow() { throw ELoomGridError(QStringLiteral("Invalid row accessed")); }

} // namespace

// ---- which rows count ---------------------------------------------------------------------

bool TLoomStringGrid::RowCounts(int ARow, bool AllRows) const
{
    // Node and summary rows are left out of a grouped grid's aggregates.
    if (FGroupColumn == -1)
        return true;
    // With AllRows set, ARow also counts the hidden rows, so it must be turned into a shown row
    // index before the node graphic can be looked up. Without AllRows it is a shown row already.
    int r = ARow;
    if (AllRows) {
        if (IsHiddenRow(ARow))
            return true; // header rows of a group are never hidden alone
        r = DisplRowIndex(ARow);
    }
    // A cell in the group column without any graphic belongs to an ordinary row and counts.
    const TCellGraphic *g = NodeGraphic(r);
    return !g || (g->CellType() != ctNode && g->CellType() != ctSummary);
}

// The value of a cell for a column aggregate; false when the cell is no
// number, not the base cell of its area, or its row does not count.
bool TLoomStringGrid::ColumnValue(int ACol, int ARow, bool AllRows, double &Value)
{
    if (!RowCounts(ARow, AllRows))
        return false;
    // A hidden row skips the base cell test, since that test takes a shown row index. AllCells and
    // AllFloats, by contrast, take the index that includes hidden rows.
    if (AllRows) {
        if (!IsHiddenRow(ARow) && !IsBaseCell(ACol, DisplRowIndex(ARow)))
            return false;
        // The typed read signals text that is no number by throwing, so the exception is the
        // normal way out for such a cell. Value is then left as the caller set it.
        try {
            Value = AllFloats(ACol, ARow);
        } catch (const Exception &) {
            return false;
        }
        return true;
    }
    if (!IsBaseCell(ACol, ARow))
        return false;
    try {
        Value = Floats(ACol, ARow);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

namespace {

// The default bounds form an empty range: From 0 and To -1 make a loop over it run zero times.
struct TColumnRange
{
    int From = 0;
    int To = -1;
    bool AllRows = false;
};

} // namespace

// Checks the column and declares the range in the calling method's scope, which is why it is a
// macro of several statements and cannot be the body of an unbraced if. A -1 in either bound
// selects the rows between the fixed rows and the fixed footers: 10 rows with 1 fixed and 1 footer
// give 1 to 8. Otherwise a ToRow beyond the shown rows switches to indexes that include hidden
// rows: 3 to 50 with 10 shown and 20 in total gives 3 to 19 with AllRows set.
#define LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)                                                             \
    if ((ACol) < 0 || (ACol) >= TotalColCount())                                                                  \
        BadColumn();                                                                                             \
    TColumnRange range;                                                                                          \
    if ((FromRow) == -1 || (ToRow) == -1) {                                                                       \
        range.From = FixedRows();                                                                                \
        range.To = RowCount() - FFixedFooters - 1;                                                               \
    } else {                                                                                                     \
        const int shownEnd = FFloatingFooter->Visible() ? RowCount() - 1 : RowCount();                           \
        range.AllRows = (ToRow) > shownEnd;                                                                      \
        range.From = std::max(FromRow, 0);                                                                       \
        range.To = std::min(ToRow, (range.AllRows ? TotalRowCount() : RowCount()) - 1);                          \
    }

// Cells that ColumnValue turns down add nothing, so a range without numbers sums to 0.
double TLoomStringGrid::ColumnSum(int ACol, int FromRow, int ToRow)
{
    LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)
    double sum = 0;
    for (int r = range.From; r <= range.To; ++r) {
        double v = 0;
        if (ColumnValue(ACol, r, range.AllRows, v))
            sum += v;
    }
    return sum;
}

// The sum is asked for with the caller's bounds, not the clipped ones, because ColumnSum decides
// about hidden rows from ToRow itself. With 10 shown rows and 11 in total, a clipped bound of 10
// would no longer select the hidden rows. An empty range gives 0 instead of a division by zero.
double TLoomStringGrid::ColumnAvg(int ACol, int FromRow, int ToRow)
{
    LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)
    if (range.To < range.From)
        return 0;
    // Every row of the range counts in the divisor, numbers or not.
    return ColumnSum(ACol, FromRow, ToRow) / double(range.To - range.From + 1);
}

double TLoomStringGrid::ColumnMin(int ACol, int FromRow, int ToRow)
{
    // The flag marks whether best holds a real value yet. Without it the starting 0 would win over
    // 5 and 7. A range without numbers returns 0, which the caller cannot tell from a true minimum
    // of 0.
    LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)
    bool any = false;
    double best = 0;
    for (int r = range.From; r <= range.To; ++r) {
        double v = 0;
        if (ColumnValue(ACol, r, range.AllRows, v) && (!any || v < best)) {
            best = v;
            any = true;
        }
    }
    return best;
}

double TLoomStringGrid::ColumnMax(int ACol, int FromRow, int ToRow)
{
    // Works like ColumnMin with the comparison turned round; here the flag keeps the starting 0
    // from beating a column of negative numbers such as -5 and -2.
    LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)
    bool any = false;
    double best = 0;
    for (int r = range.From; r <= range.To; ++r) {
        double v = 0;
        if (ColumnValue(ACol, r, range.AllRows, v) && (!any || v > best)) {
            best = v;
            any = true;
        }
    }
    return best;
}

// The values are collected first because the mean must be known before the squares can be summed.
// For 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5, the squares add up to 32, and the root of 32 / 8 is 2.
// One value alone gives 0.
double TLoomStringGrid::ColumnStdDev(int ACol, int FromRow, int ToRow)
{
    LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)
    // Population deviation over the cells that hold numbers.
    std::vector<double> values;
    for (int r = range.From; r <= range.To; ++r) {
        double v = 0;
        if (ColumnValue(ACol, r, range.AllRows, v))
            values.push_back(v);
    }
    if (values.empty())
        return 0;
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    double sq = 0;
    for (double v : values)
        sq += (v - mean) * (v - mean);
    return std::sqrt(sq / double(values.size()));
}

// Compares the upper-cased text of every row in the range and does not go through ColumnValue, so
// text, empty cells and node rows count as well. The cells "a", "A" and "" make 2 distinct values.
double TLoomStringGrid::ColumnDistinct(int ACol, int FromRow, int ToRow)
{
    LW_COLUMN_RANGE(ACol, FromRow, ToRow, range)
    QSet<QString> seen;
    for (int r = range.From; r <= range.To; ++r)
        seen.insert((range.AllRows ? AllCells(ACol, r) : Cells(ACol, r)).toUpper());
    return double(seen.size());
}

// The handler gets the bounds exactly as passed in, including a -1, with no column check or
// clipping before it. Without a handler the result is 0.
double TLoomStringGrid::ColumnCustomCalc(int ACol, int FromRow, int ToRow)
{
    double res = 0;
    if (OnColumnCalc)
        OnColumnCalc(this, ACol, FromRow, ToRow, res);
    return res;
}

// Same contract as ColumnCustomCalc, through the event for groups.
double TLoomStringGrid::GroupCustomCalc(int ACol, int FromRow, int ToRow)
{
    double res = 0;
    if (OnGroupCalc)
        OnGroupCalc(this, ACol, FromRow, ToRow, res);
    return res;
}

#undef LW_COLUMN_RANGE

// ---- row aggregates -----------------------------------------------------------------------

namespace {

// Calls f for each number in the row, with FromCol and ToCol as real columns clipped to the grid.
// Cells that are not the base of their area are skipped, so a merged value is taken once, and a
// cell whose read throws is passed over. The row is checked, not clipped.
template <class F>
void ForRowValues(TLoomStringGrid &g, int ARow, int FromCol, int ToCol, F f)
{
    if (ARow < 0 || ARow >= g.RowCount())
        BadRow();
    FromCol = std::max(FromCol, 0);
    ToCol = std::min(ToCol, g.TotalColCount() - 1);
    for (int c = FromCol; c <= ToCol; ++c) {
        if (!g.IsBaseCell(c, ARow))
            continue;
        try {
            f(g.Floats(c, ARow));
        } catch (const Exception &) {
        }
    }
}

} // namespace

double TLoomStringGrid::RowSum(int ARow, int FromCol, int ToCol)
{
    double sum = 0;
    ForRowValues(*this, ARow, FromCol, ToCol, [&](double v) { sum += v; });
    return sum;
}

double TLoomStringGrid::RowAvg(int ARow, int FromCol, int ToCol)
{
    // Summing comes before the test for an empty range, so a bad row raises its error even when
    // there are no columns to average.
    const double sum = RowSum(ARow, FromCol, ToCol);
    if (ToCol < FromCol)
        return 0; // an empty range has no average (and no division by zero)
    return sum / (double(ToCol) - double(FromCol) + 1);
}

double TLoomStringGrid::RowMin(int ARow, int FromCol, int ToCol)
{
    // As in ColumnMin, the flag lets the first number replace the starting 0, and a row without
    // numbers returns 0.
    bool any = false;
    double best = 0;
    ForRowValues(*this, ARow, FromCol, ToCol, [&](double v) {
        if (!any || v < best)
            best = v;
        any = true;
    });
    return best;
}

double TLoomStringGrid::RowMax(int ARow, int FromCol, int ToCol)
{
    // The flag is needed here for rows that hold only negative numbers.
    bool any = false;
    double best = 0;
    ForRowValues(*this, ARow, FromCol, ToCol, [&](double v) {
        if (!any || v > best)
            best = v;
        any = true;
    });
    return best;
}

// ---- numbering ----------------------------------------------------------------------------

void TLoomStringGrid::AutoNumberCol(int ACol)
{
    if (ACol < 0 || ACol >= TotalColCount())
        BadColumn();
    if (RowCount() <= 0)
        return;
    const int last = RowCount() - FFixedFooters - 1;
    // p is the position that determines the number, counted from the first row below the fixed
    // ones. The start setting skips positions but does not restart the count: with 1 fixed row, a
    // start of 2 and no offset, the first p is 3 and its number is 3.
    for (int p = FixedRows() + std::max(FAutoNumberStart, 0); p <= last; ++p) {
        // Descending mirrors the position between the first normal row and the last one. With 1
        // fixed row and last 5, p 1 lands on row 5 with number 1, and p 5 lands on row 1 with
        // number 5.
        const int row = FAutoNumberDirection == sdDescending ? FixedRows() + last - p : p;
        if (row >= 0 && row < RowCount())
            SetInts(ACol, row, p - FixedRows() + 1 + FAutoNumberOffset);
    }
}

// The loop runs over display columns and turns each into its real column only for the write, so
// the numbers follow the order on screen. Fixed columns on both sides are left out.
void TLoomStringGrid::AutoNumberRow(int ARow)
{
    if (ARow < 0 || ARow >= RowCount())
        BadRow();
    const int last = ColCount() - FFixedRightCols - 1;
    for (int p = FixedCols() + std::max(FAutoNumberStart, 0); p <= last; ++p) {
        const int col = FAutoNumberDirection == sdDescending ? FixedCols() + last - p : p;
        if (col >= 0 && col < ColCount())
            SetInts(RealColIndex(col), ARow, p - FixedCols() + 1 + FAutoNumberOffset);
    }
}

// ---- sizing -------------------------------------------------------------------------------

void TLoomStringGrid::SizeColToContent(int ACol, bool GrowOnly)
{
    // ACol stays the display column for widths and for the fixed column test, while rc is used for
    // reading cells. ACol is not checked here; AutoSizeCol does that before it calls.
    const int rc = RealColIndex(ACol);
    int from = 0;
    int to = RowCount() - 1;
    // Picks the rows that are measured: all of them, those between the fixed rows and the footers,
    // or the fixed rows alone. With no fixed rows the last choice leaves to at -1, and the width
    // comes from margins and grid lines only.
    switch (FColumnSize->Rows()) {
    case TAutoSizeRows::arAll:
        break;
    case TAutoSizeRows::arNormal:
        from = FixedRows();
        to = RowCount() - FFixedFooters - 1;
        break;
    case TAutoSizeRows::arFixed:
        to = FixedRows() - 1;
        break;
    }
    // One metrics object per font: the fixed and the normal font cover
    // nearly every cell; a cell with a font of its own is measured with it.
    const QFontMetrics fixedMetrics(FFixedFont.ToQFont());
    const QFontMetrics normalMetrics(Font()->ToQFont());
    TAdvanceTable fixedAdvances(FFixedFont.ToQFont());
    TAdvanceTable normalAdvances(Font()->ToQFont());
    // Asked once before the loop, so a grid without cell properties skips the merge, font and
    // graphic lookups for every row.
    const bool props = HasCellProps();
    // Shared by the estimate and the exact measuring further down, so both see the same string.
    // The search for '<' spares plain texts the closer look at their kind.
    auto textOf = [&](int r) {
        QString text = Cells(rc, r);
        if (FEnableHTML && text.contains(u'<') && gridtext::GetCellTextKind(text, true) == 1)
            text = HTMLStripTags(text);
        return text;
    };
    // Plain one-line texts in the grid's two fonts are first sized by the sum
    // of their characters' advances; only those that may be the widest are
    // measured as the font lays them out (see below).
    struct TCandidate
    {
        // Only the row is kept, not the text, so a tall column does not hold a copy of all its
        // texts; the text is read again if it has to be measured.
        int Row;
        int Estimate;
        // Kept apart from the estimate because the estimate is later compared with the measured
        // width of the text alone.
        int Extra;
        bool Fixed;
        bool Long;
    };
    std::vector<TCandidate> candidates;
    // widest holds widths that are settled, while widestEstimate holds the largest sum still
    // waiting to be confirmed. Both include the extra room beside the text.
    int widest = 0;
    int widestEstimate = 0;
    for (int r = std::max(from, 0); r <= to; ++r) {
        if (props && IsXMergedCell(rc, r))
            continue;
        const QString text = textOf(r);
        const bool fixed = r < FixedRows() || ACol < FixedCols();
        // Room needed beside the text: graphic, drop-down button and sort mark. It counts for an
        // empty cell too, which then reaches the comparison at the loop's end with a text width of
        // 0.
        int extra = 0;
        if (props && PropsAt(rc, r))
            extra += GetCellGraphicSize(rc, r).X;
        if (FControlLook->DropDownAlwaysVisible() && HasComboBox(rc, r))
            extra += 16;
        if (r == FSortSettings->Row() && rc == FSortSettings->Column() && IsSortIndicatorCell(rc, r))
            extra += 10;
        int width = 0;
        if (!text.isEmpty()) {
            const TCellProperties *p = props ? PropsAt(rc, r) : nullptr;
            std::unique_ptr<QFontMetrics> own;
            if (HasOwnFont(p))
                own = std::make_unique<QFontMetrics>(CellFontOf(fixed ? FFixedFont : *Font(), p));
            const QFontMetrics &fm = own ? *own : fixed ? fixedMetrics : normalMetrics;
            // The cell is as wide as its widest line. Such texts are measured at once and never
            // become candidates.
            if (text.contains(u'\r')) {
                for (const QString &line : text.split(u'\r'))
                    width = std::max(width, fm.horizontalAdvance(line));
            } else if (!own) {
                // A negative estimate means the table could not size this text, so it is measured
                // directly instead.
                const int estimate = (fixed ? fixedAdvances : normalAdvances).Estimate(text);
                if (estimate >= 0) {
                    // The continue skips the update of widest, so a candidate counts only through
                    // the pass after this loop.
                    candidates.push_back({r, estimate, extra, fixed, text.size() >= gridtext::TLongTextFacts::LongText});
                    widestEstimate = std::max(widestEstimate, estimate + extra);
                    continue;
                }
                width = fm.horizontalAdvance(text);
            } else {
                width = fm.horizontalAdvance(text);
            }
        }
        widest = std::max(widest, width + extra);
    }
    // Measuring is skipped when even the largest estimate with its slack falls short of a settled
    // width. An estimate of 160 has a slack of 2 + 10, so with widest at 200 its 172 cannot
    // matter.
    if (!candidates.empty() && widestEstimate + MeasureSlack(widestEstimate) >= widest) {
        // Kerning and shaping move a laid-out width a few pixels from the sum
        // of advances. The texts near the top are measured exactly; when the
        // first of them all agree with their sums, the font adds nothing to
        // the sums and the rest are taken as summed.
        const int floor = widestEstimate - MeasureSlack(widestEstimate);
        constexpr int Probe = 64;
        int measured = 0;
        bool sumsHold = true;
        bool sumsExact = true;
        for (const TCandidate &c : candidates) {
            // Both conditions must hold before a text is dropped: it lies below the floor, and
            // even with its slack it stays under the current widest. With a top estimate of 160
            // the floor is 148; a text of 140 can reach 150 and is dropped only once widest is
            // above 150.
            if (c.Estimate + c.Extra < floor && c.Estimate + c.Extra + MeasureSlack(c.Estimate) < widest)
                continue;
            // A text of a long text's length is laid out by the font at a
            // cost of memory and time out of all proportion (a cell of
            // megabytes); its sum, with a pixel of rounding, stands in.
            if ((sumsHold && measured >= Probe) || c.Long) {
                // A pixel of rounding at most: never narrower than the text.
                widest = std::max(widest, c.Estimate + (sumsExact && !c.Long ? 0 : 1) + c.Extra);
                continue;
            }
            const QFontMetrics &fm = c.Fixed ? fixedMetrics : normalMetrics;
            const int exact = fm.horizontalAdvance(textOf(c.Row));
            // Once false, this stays false: a single text more than a pixel off its sum means that
            // all later ones, except the long ones, are measured however many there are.
            sumsHold = sumsHold && std::abs(exact - c.Estimate) <= 1;
            sumsExact = sumsExact && exact == c.Estimate;
            widest = std::max(widest, exact + c.Extra);
            ++measured;
        }
    }
    const int marginX = FXYOffsetTopLeftOnly ? FXYOffset.X : 2 * FXYOffset.X;
    // A widest of 50 with an offset of 2 on both sides and grid lines of 1 gives 50 + 4 + 2 + 2 =
    // 58.
    int width = widest + marginX + 2 * GridLineWidth() + 2;
    if (GrowOnly && ColWidths(ACol) >= width)
        return;
    ClampAutoColSize(ACol, width);
    SetColWidths(ACol, std::max(LimitValue(width, FMinColWidth, FMaxColWidth), 0));
}

void TLoomStringGrid::AutoSizeCol(int ACol, int Extra)
{
    if (ACol < 0 || ACol >= ColCount())
        BadColumn();
    // Extra is added to the width the column has after sizing, so it also applies when grow-only
    // kept the old width. The sum goes through the limits a second time, and a negative Extra
    // narrows the column.
    SizeColToContent(ACol, FSizeGrowOnly);
    if (Extra != 0)
        SetColWidths(ACol, LimitValue(std::int64_t(ColWidths(ACol)) + Extra, FMinColWidth, FMaxColWidth));
}

void TLoomStringGrid::AutoSizeColumns(bool DoFixedCols, int Extra)
{
    // Without the fixed columns, those at the right edge are left out as well as those at the
    // left.
    const int from = DoFixedCols ? 0 : FixedCols();
    const int to = DoFixedCols ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
    for (int c = from; c <= to; ++c)
        AutoSizeCol(c, Extra);
}

void TLoomStringGrid::SizeRowToContent(int ARow, bool GrowOnly, int Extra)
{
    (void)Extra;
    const QFontMetrics fixedMetrics(FFixedFont.ToQFont());
    const QFontMetrics normalMetrics(Font()->ToQFont());
    int tallest = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const int rc = RealColIndex(c);
        // A cell merged downwards would force the height of several rows onto one, and ignored
        // columns are looked up by their real index.
        if (IsIgnoredColumn(rc) || IsYMergedCell(rc, ARow))
            continue;
        const bool fixed = ARow < FixedRows() || c < FixedCols();
        const QFontMetrics &fm = fixed ? fixedMetrics : normalMetrics;
        const QString text = Cells(rc, ARow);
        // Line breaks add height only when the grid wraps text or allows multiline cells;
        // otherwise any text counts as one line.
        const int lines = FWordWrapEx || FMultilineCells ? gridtext::CountLines(text, true) : 1;
        int h = text.isEmpty() ? 0 : lines * fm.height();
        if (PropsAt(rc, ARow)) {
            // Check boxes and radio buttons replace the text height with the default row height.
            // Any other graphic is added to it: two lines of 15 with a graphic 16 high give 46.
            const TCellType type = GetCellType(rc, ARow);
            if (type == ctCheckBox || type == ctDataCheckBox || type == ctVirtCheckBox || type == ctRadioButton)
                h = DefaultRowHeight();
            else
                h += GetCellGraphicSize(rc, ARow).Y;
        }
        tallest = std::max(tallest, h);
    }
    const int marginY = FXYOffsetTopLeftOnly ? FXYOffset.Y : 2 * FXYOffset.Y;
    int height = tallest + marginY + 2 * GridLineWidth() + (FXYOffsetTopLeftOnly ? 2 : 0);
    if (GrowOnly && RowHeights(ARow) >= height)
        return;
    SetRowHeights(ARow, std::max(LimitValue(height, FMinRowHeight, FMaxRowHeight), 0));
}

void TLoomStringGrid::AutoSizeRow(int ARow, int Extra)
{
    if (ARow < 0 || ARow >= RowCount())
        BadRow();
    // Extra takes effect in the step below, on the height that the sizing leaves, and the result
    // is limited again.
    SizeRowToContent(ARow, FSizeGrowOnly, Extra);
    if (Extra != 0)
        SetRowHeights(ARow, LimitValue(std::int64_t(RowHeights(ARow)) + Extra, FMinRowHeight, FMaxRowHeight));
}

void TLoomStringGrid::AutoSizeRows(bool DoFixedRows, int Extra)
{
    if (RowCount() == 0)
        return;
    // Unlike the columns, the rows run to the very end of the grid, footers included. The scroll
    // bars are updated once after the loop.
    for (int r = DoFixedRows ? 0 : FixedRows(); r < RowCount(); ++r)
        AutoSizeRow(r, Extra);
    UpdateScrollBarAlways(false);
}

void TLoomStringGrid::SetRowHeightForLines(int ARow, int Lines, int Extra)
{
    if (ARow < 0 || ARow >= RowCount())
        BadRow();
    // The height of the normal font is used for every row, fixed ones too. Each line gets an
    // eighth more for spacing, in whole pixels: a font height of 16 makes 18 a line, so 3 lines
    // with an Extra of 4 make 58. The 64-bit product keeps a huge line count from overflowing
    // before it is limited.
    const int h = QFontMetrics(Font()->ToQFont()).height();
    SetRowHeights(ARow, LimitValue(std::int64_t(Extra) + std::int64_t(Lines) * (h + h / 8), FMinRowHeight,
                                   FMaxRowHeight));
}

void TLoomStringGrid::AutoFitColumns(bool DoFixedCells)
{
    const int S = 0; // the client area already excludes a shown scroll bar
    const int B = 0;
    int from = 0;
    int to = ColCount() - 1;
    int W = ClientWidth();
    // Fixed columns on either side keep their widths, so the space they take is removed before the
    // rest is shared out.
    if (!DoFixedCells) {
        from = FixedCols();
        to = ColCount() - FFixedRightCols - 1;
        for (int c = 0; c < from; ++c)
            W -= ColWidths(c);
        for (int c = to + 1; c < ColCount(); ++c)
            W -= ColWidths(c);
    }
    if (to < from)
        return;
    const int N = to - from + 1;
    int L = 0;
    if (Options().Contains(goVertLine))
        L = GridLineWidth() * (ColCount() - FixedCols() - FFixedRightCols);
    if (Options().Contains(goFixedVertLine) && DoFixedCells)
        L += FixedCols() + FFixedRightCols;
    // A grid with one column has nothing to share and simply takes the width. Zero columns never
    // get here, as the empty range has already returned.
    if (ColCount() < 2) {
        SetColWidths(0, std::max(W - S - 5, 0));
        return;
    }
    int sum = 0;
    for (int c = from; c <= to; ++c)
        sum += ColWidths(c);
    if (sum == W - S - B)
        return;
    // When all widths are 0 there is no proportion to keep and the division would fail, so scaling
    // is skipped and the steps below do the sharing: three columns and 100 pixels give 33 each,
    // and the leftover pixel makes the first one 34.
    if (sum > 0) {
        const double F = double(W - S - B - L) / double(sum);
        double T = 0;
        for (int c = from; c <= to; ++c)
            T += RoundEven(F * ColWidths(c));
        // sum and T are fixed before this loop, and each width is read before it is replaced, so
        // setting one column does not disturb the share of the next. Widths of 50, 100 and 150
        // with a T of 600 become 100, 200 and 300.
        for (int c = from; c <= to; ++c)
            SetColWidths(c, std::max(RoundEven(double(ColWidths(c)) * T / double(sum)), 0));
    }
    // Columns of zero width have no proportion: they share the rest evenly.
    int newSum = 0;
    // The widths are read back rather than derived from T, because each was rounded on its own and
    // the total may differ.
    for (int c = from; c <= to; ++c)
        newSum += ColWidths(c);
    int R = W - S - B - newSum;
    // A remainder larger than the number of columns is spread first: 11 pixels over 3 columns give
    // 3 each and leave 2.
    if (N >= 2 && R > N) {
        for (int c = from; c <= to; ++c)
            SetColWidths(c, ColWidths(c) + R / N);
        R %= N;
    }
    // The widest column takes what is left, where a few pixels show least; on a tie it is the
    // leftmost. A negative remainder narrows it, but not below 0.
    int widest = from;
    for (int c = from; c <= to; ++c)
        if (ColWidths(c) > ColWidths(widest))
            widest = c;
    SetColWidths(widest, std::max(ColWidths(widest) + R, 0));
}

void TLoomStringGrid::SizeToCols()
{
    int w = 0;
    // One grid line is counted for each column, the last one included; SizeToRows does the same
    // for rows.
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c) + GridLineWidth();
    SetClientWidth(w);
}

void TLoomStringGrid::SizeToRows()
{
    int h = 0;
    for (int r = 0; r < RowCount(); ++r)
        h += RowHeights(r) + GridLineWidth();
    SetClientHeight(h);
}

void TLoomStringGrid::SizeToCells()
{
    // The scroll bars are off while both client sizes are set, so neither size is worked out
    // around a bar. The former setting is put back at the end.
    const TScrollStyle bars = ScrollBars();
    SetScrollBars(TScrollStyle::ssNone);
    SizeToCols();
    SizeToRows();
    SetScrollBars(bars);
}

void TLoomStringGrid::AutoSizeCells(bool DoFixedCells, int ExtraX, int ExtraY)
{
    // Many width and height changes: one repaint at the end.
    BeginUpdate();
    const int c0 = DoFixedCells ? 0 : FixedCols();
    const int r0 = DoFixedCells ? 0 : FixedRows();
    // Columns collect their largest width over all rows and are set once after the loop. They
    // start from the current width when they may only grow, otherwise from 0, so they can shrink.
    // Rows are set at once and only ever grow.
    std::vector<int> widths;
    for (int c = 0; c < ColCount(); ++c)
        widths.push_back(FSizeGrowOnly ? ColWidths(c) : 0);
    // A column with no cell wider than its starting value, such as one made up of merged cells,
    // stays unmarked and keeps its width.
    std::vector<bool> measured(size_t(ColCount()), false);
    const bool props = HasCellProps();
    // The pair comes first in the pattern so that it counts as one break: "a\r\nb" is two lines,
    // where a lone \r tried first would make three.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    for (int r = r0; r < RowCount(); ++r) {
        for (int c = c0; c < ColCount(); ++c) {
            const int rc = RealColIndex(c);
            const bool fixed = c < FixedCols() || r < FixedRows();
            // DoGetCellColor is handed the font before the text is measured, so a font it changes
            // for this cell counts in the size. The brush is there only because the call takes
            // one.
            TFont font;
            font.Assign(fixed ? FFixedFont : *Font());
            TBrush brush;
            DoGetCellColor(rc, r, fixed ? TGridDrawState{gdFixed} : TGridDrawState{}, &brush, &font);
            const QFontMetrics fm(font.ToQFont());
            QString text = Cells(rc, r);
            if (FEnableHTML && text.contains(u'<') && gridtext::GetCellTextKind(text, true) == 1)
                text = HTMLStripTags(text);
            int tw = 0;
            int lines = 0;
            // An empty text still splits into one empty line, so an empty cell asks for the height
            // of one line.
            for (const QString &line : text.split(lineBreak)) {
                tw = std::max(tw, fm.horizontalAdvance(line));
                ++lines;
            }
            const TPoint g = props && PropsAt(rc, r) ? GetCellGraphicSize(rc, r) : TPoint(0, 0);
            // Each cell is limited before it is compared, so the collected widths already respect
            // the column limits.
            const int w = LimitValue(std::int64_t(tw) + g.X + ExtraX + FXYOffset.X, FMinColWidth, FMaxColWidth);
            const int h = LimitValue(std::int64_t(lines) * fm.height() + g.Y + ExtraY + FXYOffset.Y, FMinRowHeight,
                                     FMaxRowHeight);
            // The two merge tests are separate: a cell merged sideways is left out of the width
            // but may still raise its row, and one merged downwards the other way round.
            if (!(props && IsXMergedCell(rc, r)) && w > widths[size_t(c)]) {
                widths[size_t(c)] = w;
                measured[size_t(c)] = true;
            }
            if (!(props && IsYMergedCell(rc, r)) && h > RowHeights(r))
                SetRowHeights(r, h);
        }
    }
    for (int c = c0; c < ColCount(); ++c)
        if (measured[size_t(c)])
            SetColWidths(c, widths[size_t(c)]);
    EndUpdate();
}

// Takes a real column index, as SizeRowToContent passes it.
bool TLoomStringGrid::IsIgnoredColumn(int ACol) const { return FIgnoreColumns->HasValue(ACol); }
