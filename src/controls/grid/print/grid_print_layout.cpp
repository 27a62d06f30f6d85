/*
 * Splits a rectangular cell range into printed pages and builds the page number and header or
 * footer texts. The range is checked first, then columns are measured and fitted, the header and
 * footer bands are sized, and the columns are cut into strips that each fit across a page. For
 * every strip the rows are walked again from the top, so pages run down one strip before moving to
 * the next. Caller hooks supply the measurements and may hide columns or rows, force page breaks
 * or cancel.
 */
#include "controls/grid/print/grid_print_layout.h"

#include "controls/grid/core/grid_defs.h"

#include <algorithm>

namespace gridprint {

namespace {

// Runs before anything else because Right + 1 and Bottom + 1 become vector sizes; the first test
// also rules out negative Right and Bottom.
void CheckRect(const TPrintLayoutInput &in)
{
    if (in.Left < 0 || in.Top < 0 || in.Right < in.Left || in.Bottom < in.Top)
        throw ELoomGridError(QStringLiteral("Invalid print range"));
    if (in.Right >= MaxPrintColumns)
        throw ELoomGridError(QStringLiteral("Print range has more than %1 columns").arg(MaxPrintColumns));
}

// Column widths as measured, fitted to the page and handed to the column hook.
void CalcWidths(const TPrintLayoutInput &in, const TPrintLayoutHooks &hooks, TPrintLayout &out)
{
    auto printed = [&](int c) { return !hooks.IsColPrinted || hooks.IsColPrinted(c); };
    out.Widths.assign(static_cast<size_t>(in.Right) + 1, 0);
    for (int c = in.Left; c <= in.Right; ++c)
        if (printed(c))
            out.Widths[c] = hooks.ColWidth(c);
    // Fixed columns left of the range are measured for LayoutStrip to repeat. The fitting below
    // starts at Left, so these keep their measured widths.
    if (in.RepeatFixedCols)
        for (int c = 0; c < std::min(in.FixedCols, in.Left); ++c)
            out.Widths[c] = hooks.ColWidth(c);

    const int m = out.Spacing;
    long long sum = 0;
    for (int c = in.Left; c <= in.Right; ++c)
        if (printed(c))
            sum += out.Widths[c] + m;
    const long long n = static_cast<long long>(in.Right - in.Left + 1) * m;
    double factor = 1.0;
    // Spacing is not scaled, so it is taken out of both sides. Two printed columns of 100 and 300
    // with spacing 20 give sum 440 and n 40; a page of 1000 with margins of 80 each gives (1000 -
    // 160 - 40) / 400 = 2.0. The sum != n test avoids dividing by zero.
    if (in.FitToPage != fpNever && sum != n) {
        factor = double(in.PageWidth - in.RightSize - in.LeftSize - n) / double(sum - n);
        if (in.FitToPage == fpShrink && factor > 1.0)
            factor = 1.0;
        if (in.FitToPage == fpGrow && factor < 1.0)
            factor = 1.0;
        // The hook can refuse the factor through allow; without a hook the factor is applied.
        if (in.FitToPage == fpCustom && factor != 1.0) {
            bool allow = true;
            if (hooks.FitToPage)
                hooks.FitToPage(factor, allow);
            if (!allow)
                factor = 1.0;
        }
        if (factor <= 0.0)
            factor = 1.0; // margins wider than the page: keep the measured widths
    }
    out.FitFactor = factor;
    for (int c = in.Left; c <= in.Right; ++c) {
        // The cast drops the fraction, so rounding never widens a column: 33 * 1.5 becomes 49.
        if (factor != 1.0)
            out.Widths[c] = static_cast<int>(out.Widths[c] * factor);
        if (hooks.SetColumnWidth)
            hooks.SetColumnWidth(c, out.Widths[c]);
    }
}

void CalcBands(const TPrintLayoutInput &in, TPrintLayout &out)
{
    const int s = out.SmallSpacing;
    out.HeaderArea = in.AnyAtTop
                         ? s + in.HeaderLineHeight + in.HeaderSize + in.TopTitleExtraLines * in.HeaderLineHeight
                         : in.HeaderSize;
    // Even with no text at the bottom, one footer line and a small spacing stay reserved.
    out.FooterArea = in.AnyAtBottom ? 2 * s + 2 * in.FooterLineHeight + in.FooterSize +
                                          in.BottomTitleExtraLines * in.FooterLineHeight
                                    : s + in.FooterLineHeight + in.FooterSize;
}

// Takes columns from first until the next would pass the right margin, then assigns x positions.
// At least column first is taken, so the caller's loop always advances.
TPrintStrip LayoutStrip(const TPrintLayoutInput &in, const TPrintLayoutHooks &hooks, const TPrintLayout &out,
                        int first, bool repeatFixed)
{
    auto printed = [&](int c) { return !hooks.IsColPrinted || hooks.IsColPrinted(c); };
    const int m = out.Spacing;
    TPrintStrip strip;
    int used = 0;
    if (repeatFixed)
        for (int c = 0; c < in.FixedCols; ++c)
            if (printed(c))
                used += out.Widths[c] + m;
    int last = first;
    for (int c = first; c <= in.Right; ++c) {
        // A hidden column counts as zero, so it never ends a strip and is simply passed over
        // within ColStart to ColEnd.
        const int w = printed(c) ? out.Widths[c] + m : 0;
        // A column wider than the page still gets a strip of its own.
        if (c != first && used + w > in.PageWidth - in.RightSize)
            break;
        used += w;
        last = c;
    }
    strip.ColStart = first;
    strip.ColEnd = last;
    strip.UsedWidth = used;

    // Centering ignores LeftSize: 800 used on a page of 1000 starts at x = 100. A strip wider than
    // the page starts at 0.
    int x = in.Centered ? 0 : in.LeftSize;
    if (in.Centered && used < in.PageWidth)
        x += (in.PageWidth - used) / 2;
    auto place = [&](int c) {
        const int w = out.Widths[c] + m;
        strip.Columns.push_back({c, x, w});
        x += w;
    };
    if (repeatFixed) {
        for (int c = 0; c < in.FixedCols; ++c)
            if (printed(c)) {
                place(c);
                ++strip.FixedColumns;
            }
    }
    for (int c = first; c <= last; ++c)
        if (printed(c))
            place(c);
    return strip;
}

} // namespace

TPrintLayout LayoutPrintPages(const TPrintLayoutInput &in, const TPrintLayoutHooks &hooks)
{
    CheckRect(in);
    TPrintLayout out;
    // Both spacings must be set before the next two calls, which read them from out.
    out.Spacing = in.UseFixedWidth ? 0 : in.ColumnSpacing + 20;
    out.SmallSpacing = in.TextHeight / 8;
    CalcWidths(in, hooks, out);
    CalcBands(in, out);

    // Each row is measured once; the page height of a row adds the small
    // spacing above and below and the row spacing.
    std::vector<int> heights(static_cast<size_t>(in.Bottom) + 1, -1);
    // -1 marks a row not measured yet; later strips and repeated fixed rows reuse the stored
    // height.
    auto rowHeight = [&](int r) {
        if (heights[r] < 0)
            heights[r] = 2 * out.SmallSpacing + hooks.RowHeight(r) + in.RowSpacing;
        return heights[r];
    };
    auto rowPrinted = [&](int r) { return !hooks.IsRowPrinted || hooks.IsRowPrinted(r); };
    // y starts at 0 at the page top and decreases downwards. With PageHeight 2970 and FooterArea
    // 170 the limit is -2800, and a row ending exactly there still fits.
    const int pageBottom = -in.PageHeight + out.FooterArea;
    // Capped because heights has no entries past Bottom.
    const int fixedRows = std::min(in.FixedRows, in.Bottom + 1);

    int first = in.Left;
    for (int stripNo = 0; first <= in.Right && !out.Cancelled; ++stripNo) {
        // When the range itself starts inside the fixed columns, the first strip already prints
        // them as ordinary columns, so repeating them would show them twice.
        const bool repeatFixed =
            in.FixedCols > 0 && in.RepeatFixedCols && !(stripNo == 0 && in.Left < in.FixedCols);
        out.Strips.push_back(LayoutStrip(in, hooks, out, first, repeatFixed));
        const TPrintStrip &strip = out.Strips.back();
        if (strip.ColEnd < in.Right)
            out.MultiStrip = true;

        int row = in.Top;
        for (int pageInStrip = 0;; ++pageInStrip) {
            TPrintPage page;
            page.Strip = stripNo;
            page.PageInStrip = pageInStrip;
            int y = -out.HeaderArea - in.TitleSpacing;
            page.TopY = y;
            // The first page repeats the fixed rows only if the range starts below them; otherwise
            // they come as ordinary rows there.
            if (in.RepeatFixedRows && fixedRows > 0 && (pageInStrip > 0 || in.Top >= in.FixedRows))
                for (int r = 0; r < fixedRows; ++r) {
                    if (!rowPrinted(r))
                        continue;
                    const int h = rowHeight(r);
                    page.Rows.push_back({r, y, h, true});
                    y -= h;
                }
            // Repeated fixed rows don't count as placed, so each page can take a body row even
            // when they fill it.
            bool placed = false;
            while (row <= in.Bottom) {
                if (!rowPrinted(row)) {
                    ++row;
                    continue;
                }
                const int h = rowHeight(row);
                // A row taller than the free page still goes on a page of its
                // own, else the layout would never end.
                if (y - h < pageBottom && placed)
                    break;
                page.Rows.push_back({row, y, h, false});
                y -= h;
                placed = true;
                ++row;
                bool newPage = false;
                // row has already moved on, so the hook is given the row that would come next,
                // which is Bottom + 1 after the last one.
                if (hooks.NewPage)
                    hooks.NewPage(row, newPage);
                if (newPage)
                    break;
            }
            page.BottomY = y;
            // Added even without body rows, so a range whose rows are all hidden still yields a
            // page for each strip.
            out.Pages.push_back(std::move(page));
            bool cancel = false;
            if (hooks.Cancel)
                hooks.Cancel(out.PageCount(), cancel);
            if (cancel) {
                // Stops the strip loop as well; the pages laid out so far, including this one, are
                // kept.
                out.Cancelled = true;
                break;
            }
            if (row > in.Bottom)
                break;
        }
        first = strip.ColEnd + 1;
    }
    return out;
}

// page counts from 0. With several strips the label is page in strip, then strip: PageInStrip 2 of
// Strip 1 gives "3-2", and style is not used. Otherwise page 0 of 5 with separator "/" and zero
// offsets gives "1/5".
QString PageNumberText(const TPrintLayout &layout, int page, int pageCount, const TPageNumberStyle &style)
{
    if (layout.MultiStrip && page >= 0 && page < layout.PageCount()) {
        const TPrintPage &p = layout.Pages[page];
        return QStringLiteral("%1-%2").arg(p.PageInStrip + 1).arg(p.Strip + 1);
    }
    QString text = QString::number(page + style.PageNumberOffset + 1);
    if (!style.PageNumSep.isEmpty() && pageCount > 1)
        text += style.PageNumSep + QString::number(pageCount + style.MaxPagesOffset);
    return text;
}

std::vector<QString> HeaderFooterTexts(const THeaderFooterParts &parts)
{
    // Indexed by the TPrintPosition value, which must therefore stay below 7.
    std::vector<QString> texts(7);
    auto add = [&](TPrintPosition pos, const QString &part) {
        if (pos == ppNone)
            return;
        QString &t = texts[static_cast<size_t>(pos)];
        // Left positions put each new part in front, the others behind. Time then date at top left
        // reads date, time; elsewhere it reads time, date. The joining space is added even to an
        // empty slot, so texts keep one at the outer end.
        if (pos == ppTopLeft || pos == ppBottomLeft)
            t = part + QLatin1Char(' ') + t;
        else
            t = t + QLatin1Char(' ') + part;
    };
    add(parts.Time, parts.TimeText);
    add(parts.Date, parts.DateText);
    add(parts.PageNr, parts.PageText);
    add(parts.Title, parts.TitleText);
    return texts;
}

} // namespace gridprint
