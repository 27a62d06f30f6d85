/*
 * Prints a range of grid cells on pages measured in 0.1 mm: a painter turns those units into
 * device coordinates, and a job measures, lays out and draws the cells. The job's constructor
 * checks the range and copies the sizes into the layout input. Layout measures the cells, runs the
 * layout engine and keeps the result, so it has to run before header texts or pages are asked for.
 * DrawPage then draws the header and footer, the cells row by row, their collected sides and
 * finally the table borders. The measuring tables, the advance table and the page transform are
 * caches filled inside const methods and shared between them.
 */
#include "controls/grid/print/grid_print_render.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/datetime.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gridprint {

// ---- the 0.1 mm painter

void TLoMetricPainter::Line(int x1, int y1, int x2, int y2, const QColor &color, int width)
{
    QPen pen(color);
    // The width is in 0.1 mm and takes the horizontal scale, but never drops below one device
    // unit: width 2 at a scale of 0.3 would be 0.6 and is drawn as 1.
    pen.setWidthF(std::max(1.0, width * FSx));
    FPainter->setPen(pen);
    FPainter->drawLine(Map(x1, y1), Map(x2, y2));
}

// Unlike Line, this takes points that have already gone through Map; only the width is still in
// 0.1 mm. One pen serves the whole batch.
void TLoMetricPainter::Lines(const QLineF *lines, int count, const QColor &color, int width)
{
    if (count <= 0)
        return;
    QPen pen(color);
    pen.setWidthF(std::max(1.0, width * FSx));
    FPainter->setPen(pen);
    FPainter->drawLines(lines, count);
}

void TLoMetricPainter::Frame(int left, int top, int right, int bottom, const QColor &color, int width)
{
    Line(left, top, right, top, color, width);
    Line(right, top, right, bottom, color, width);
    Line(right, bottom, left, bottom, color, width);
    Line(left, bottom, left, top, color, width);
}

void TLoMetricPainter::Fill(int left, int top, int right, int bottom, const QColor &color)
{
    // The corners may map in either order because y grows upwards on paper, so the rectangle is
    // normalized before use.
    FPainter->fillRect(QRectF(Map(left, top), Map(right, bottom)).normalized(), color);
}

// Takes y as the top of the text. Qt draws from the baseline, so the ascent of the font at its
// device size is added after mapping.
void TLoMetricPainter::Text(int x, int y, const QString &text, const QFont &font, const QColor &color)
{
    if (text.isEmpty())
        return;
    // The font comes sized in 0.1 mm; on the device it takes the vertical scale.
    QFont f = font;
    // Qt accepts only pixel sizes above zero, hence the lower bound for very small scales.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * FSy))));
    FPainter->setFont(f);
    FPainter->setPen(color);
    const QPointF at = Map(x, y);
    FPainter->drawText(QPointF(at.x(), at.y() + QFontMetricsF(f).ascent()), text);
}

void TLoMetricPainter::ClipTo(int left, int top, int right, int bottom)
{
    // Replaces the clip set before instead of intersecting with it, and NoClip switches clipping
    // off altogether, so calls do not nest.
    FPainter->setClipRect(QRectF(Map(left, top), Map(right, bottom)).normalized());
}

void TLoMetricPainter::NoClip() { FPainter->setClipping(false); }

// Under glibc, blocks below 32 MiB then come from the heap instead of a mapping of their own, and
// up to 64 MiB of free memory at the top of the heap is kept. Large buffers that come and go per
// page thus reuse pages already faulted in. The setting holds for the whole process, so it is made
// once; elsewhere the function does nothing.
void KeepPdfPageBuffersInHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

// Converts points to 0.1 mm (254 to the inch, 72 points to the inch) and returns the height
// negative. The fraction is cut off: 10 points give 35.27, so -35.
int MapFontHeight(int pointSize, double scale)
{
    return -static_cast<int>(pointSize * 254.0 / 72.0 * scale);
}

// Integer division cuts towards zero: 36 gives 10, and a negative height gives a negative size.
int MapFontSize(int height) { return height * 72 / 254; }

QFont LoMetricFont(const TFont &font)
{
    QFont f(MapFontName(font.Name()));
    // The pixel size is the height in 0.1 mm, so metrics taken from this font are already paper
    // sizes and need no scaling. A 10 point font gets 35 pixels.
    f.setPixelSize(std::max(1, std::abs(MapFontHeight(font.Size()))));
    f.setBold(font.Style().Contains(fsBold));
    f.setItalic(font.Style().Contains(fsItalic));
    f.setUnderline(font.Style().Contains(fsUnderline));
    f.setStrikeOut(font.Style().Contains(fsStrikeOut));
    return f;
}

// ---- the print job

namespace {

// ppNone is in neither group, so a part that is switched off does not mark the top or the bottom
// as used.
bool AtTop(TPrintPosition p) { return p == ppTopLeft || p == ppTopRight || p == ppTopCenter; }
bool AtBottom(TPrintPosition p) { return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter; }

int LineHeight(const QFont &f) { return QFontMetrics(f).height(); }

} // namespace

// Refuses a negative, inverted or overlong range before anything is read from the settings. The
// sizes and fonts copied here stay as they are for the life of the job, while borders, texts and
// sizing modes are read from the grid's settings when they are needed.
TGridPrintJob::TGridPrintJob(TLoomStringGrid &grid, const TGridRect &cells, bool selectedOnly)
    : FGrid(grid), FCells(cells), FSelectedOnly(selectedOnly)
{
    if (cells.Left < 0 || cells.Top < 0 || cells.Right < cells.Left || cells.Bottom < cells.Top ||
        cells.Right >= grid.ColCount() || cells.Bottom >= grid.RowCount())
        throw ELoomGridError(QStringLiteral("Invalid print range"));
    TPrintSettings &ps = *grid.PrintSettings();
    FFont = LoMetricFont(*ps.Font());
    FHeaderFont = LoMetricFont(*ps.HeaderFont());
    FFooterFont = LoMetricFont(*ps.FooterFont());

    TPrintLayoutInput &in = FInput;
    in.Left = cells.Left;
    in.Top = cells.Top;
    in.Right = cells.Right;
    in.Bottom = cells.Bottom;
    in.FixedCols = grid.FixedCols();
    in.FixedRows = grid.FixedRows();
    in.TextHeight = LineHeight(FFont);
    in.HeaderLineHeight = LineHeight(FHeaderFont);
    in.FooterLineHeight = LineHeight(FFooterFont);
    const TPrintPosition pos[] = {ps.Time(), ps.Date(), ps.PageNr(), ps.Title()};
    for (TPrintPosition p : pos) {
        in.AnyAtTop = in.AnyAtTop || AtTop(p);
        in.AnyAtBottom = in.AnyAtBottom || AtBottom(p);
    }
    // A title text takes precedence over the title lines, so extra lines count only without one.
    // Three lines give 2 extra and an empty list gives 0. DrawHeaderFooter applies the same rule
    // when it draws the lines after the first.
    const int extra = ps.TitleText().isEmpty() ? std::max(0, ps.TitleLines()->Count() - 1) : 0;
    if (AtTop(ps.Title()))
        in.TopTitleExtraLines = extra;
    if (AtBottom(ps.Title()))
        in.BottomTitleExtraLines = extra;
    in.LeftSize = ps.LeftSize();
    in.RightSize = ps.RightSize();
    in.HeaderSize = ps.HeaderSize();
    in.FooterSize = ps.FooterSize();
    in.ColumnSpacing = ps.ColumnSpacing();
    in.RowSpacing = ps.RowSpacing();
    in.TitleSpacing = ps.TitleSpacing();
    in.UseFixedWidth = ps.UseFixedWidth();
    in.Centered = ps.Centered();
    in.RepeatFixedRows = ps.RepeatFixedRows();
    in.RepeatFixedCols = ps.RepeatFixedCols();
    in.FitToPage = ps.FitToPage();
}

namespace {

// Kinds whose text is only their data: they print no text.
bool DataKind(TCellType t)
{
    return t == ctDataCheckBox || t == ctDataImage || t == ctVirtCheckBox || t == ctRowCheckBox;
}

} // namespace

QString TGridPrintJob::CellText(int col, int row) const
{
    // Columns come in as shown positions; the cell's own data is looked up under the real index.
    const int rc = FGrid.RealColIndex(col);
    if (FGrid.HasCellProperties(rc, row) && DataKind(FGrid.CellTypes(rc, row)))
        return QString();
    return FGrid.ShownCellText(rc, row);
}

QFont TGridPrintJob::CellFont(int col, int row) const
{
    // Plain cells of the normal area take the print font; only cells with
    // their own properties, the fixed cells and a print colour handler can
    // change it (asking the grid for every cell would dominate large layouts).
    const bool plain = !FGrid.HasCellProperties(FGrid.RealColIndex(col), row) && col >= FInput.FixedCols
                       && row >= FInput.FixedRows && !FGrid.OnGetCellPrintColor
                       && !FGrid.PrintSettings()->UseDisplayFont();
    if (plain)
        return FFont;
    TGridDrawState state;
    TBrush brush;
    TFont font;
    TColor to = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd = TCellGradientDirection::GradientVertical;
    // Only the font is used; the other results are there because the call fills them in.
    FGrid.GetVisualProperties(col, row, state, true, false, true, &brush, to, mirror, mirrorTo, &font, ha, va, ww, gd);
    return LoMetricFont(font);
}

// Valid for text in the print font only, since the table is filled from it on first use. One
// character from U+0100 upwards, such as the euro sign, sends the whole string to the font metrics
// and drops the sum so far.
int TGridPrintJob::TextWidth(const QString &text) const
{
    // Plain Latin text is summed from a table of character advances (no
    // shaping per cell, which would dominate the layout of large grids);
    // anything else is measured whole.
    if (FAdvance.empty()) {
        const QFontMetrics fm(FFont);
        FAdvance.resize(256);
        for (int ch = 0; ch < 256; ++ch)
            FAdvance[ch] = fm.horizontalAdvance(QChar(ch));
    }
    int w = 0;
    for (const QChar ch : text) {
        if (ch.unicode() >= 256)
            return QFontMetrics(FFont).horizontalAdvance(text);
        w += FAdvance[ch.unicode()];
    }
    return w;
}

// Fills the width and height tables that MeasureColumn and MeasureRow read. Both are indexed by
// grid position from 0, not from the start of the range. Columns that are not measured keep width
// 0, and rows without a measured height keep one text line.
void TGridPrintJob::MeasureCells() const
{
    FColWidths.assign(static_cast<size_t>(FInput.Right) + 1, 0);
    FRowHeights.assign(static_cast<size_t>(FInput.Bottom) + 1, FInput.TextHeight);
    const bool graphics = FGrid.PrintSettings()->PrintGraphics();
    // Screen pixels to 0.1 mm: at 96 dpi, 96 pixels become 254.
    const double toPaper = 254.0 / FScreenDpi;
    auto measure = [&](int r) {
        int tallest = 0;
        for (int c = 0; c <= FInput.Right; ++c) {
            // Columns left of the range matter only as repeated fixed columns. With Left 3, one
            // fixed column and repeating on, column 0 is measured while 1 and 2 are skipped.
            if (c < FInput.Left && !(FInput.RepeatFixedCols && c < FInput.FixedCols))
                continue;
            const int rc = FGrid.RealColIndex(c);
            const bool props = FGrid.HasCellProperties(rc, r);
            const TPoint span = props ? FGrid.CellSpan(rc, r) : TPoint(0, 0);
            // A merged area is measured by its base cell alone; its size
            // spreads over the columns and rows it spans.
            if (props && FGrid.IsMergedNonBaseCell(rc, r))
                continue;
            const QString text = CellText(c, r);
            const bool plainFont = !props && c >= FInput.FixedCols && r >= FInput.FixedRows;
            const QFont font = plainFont ? FFont : CellFont(c, r);
            int width = 0, lines = 1;
            // The common case of one line in the print font avoids building metrics and splitting
            // the text, which would otherwise happen for each cell.
            if (plainFont && font == FFont && !text.contains(QLatin1Char('\n'))) {
                width = TextWidth(text);
            } else {
                const QFontMetrics fm(font);
                const QStringList parts = text.split(QLatin1Char('\n'));
                lines = static_cast<int>(parts.size());
                for (const QString &l : parts)
                    width = std::max(width, font == FFont ? TextWidth(l) : fm.horizontalAdvance(l));
            }
            int height = lines * (font == FFont ? FInput.TextHeight : LineHeight(font));
            int angle = 0;
            if (props && FGrid.IsRotated(rc, r, angle)) {
                // The text's box turned by the cell's angle.
                const double a = angle * M_PI / 180.0;
                const double c = std::abs(std::cos(a)), sn = std::abs(std::sin(a));
                // Copies are needed because width is overwritten before height is computed from
                // it. At 90 degrees a box of 300 by 40 becomes 40 by 300.
                const int w = width, h = height;
                width = static_cast<int>(c * w + sn * h);
                height = static_cast<int>(sn * w + c * h);
            }
            if (props && FGrid.GetCellGraphic(rc, r)) {
                const TPoint g = FGrid.CellGraphicSize(rc, r);
                const int gw = static_cast<int>(std::lround(g.X * toPaper));
                const int gh = static_cast<int>(std::lround(g.Y * toPaper));
                width += gw;
                if (graphics) {
                    width = std::max(width, gw);
                    height = std::max(height, gh);
                }
            }
            // A cell that spans further columns must not widen its first column to its whole text,
            // and one that spans further rows must not raise its first row. The two directions are
            // judged apart, so a cell spanning columns only still counts for the height.
            if (span.X == 0)
                FColWidths[c] = std::max(FColWidths[c], width);
            if (span.Y == 0)
                tallest = std::max(tallest, height);
        }
        if (tallest > 0)
            FRowHeights[r] = tallest;
    };
    // Fixed rows above the range are measured only when they repeat. The bound stops at Top, so
    // fixed rows inside the range are left to the next loop and not measured twice.
    if (FInput.RepeatFixedRows)
        for (int r = 0; r < std::min(FInput.FixedRows, FInput.Top); ++r)
            measure(r);
    for (int r = FInput.Top; r <= FInput.Bottom; ++r)
        measure(r);
}

// The grid's own column width wins over the fixed width, and that over the measured one. A column
// of 64 pixels at 96 dpi becomes 169. The measured case relies on MeasureCells having run.
int TGridPrintJob::MeasureColumn(int col) const
{
    TPrintSettings &ps = *FGrid.PrintSettings();
    if (ps.NoAutoSize())
        return static_cast<int>(std::lround(FGrid.ColWidths(col) * 254.0 / FScreenDpi));
    if (ps.UseFixedWidth())
        return ps.FixedWidth();
    return FColWidths[col];
}

int TGridPrintJob::MeasureRow(int row) const
{
    TPrintSettings &ps = *FGrid.PrintSettings();
    if (ps.NoAutoSizeRow())
        return static_cast<int>(std::lround(FGrid.RowHeights(row) * 254.0 / FScreenDpi)) - 4;
    if (ps.UseFixedHeight())
        return ps.FixedHeight();
    const int h = FRowHeights[row];
    // An eighth is added as room between rows: 40 becomes 45. The handler sees the height with
    // that room and can replace it; rows sized by the grid or by a fixed height return earlier and
    // do not reach it.
    int height = h + h / 8;
    if (FGrid.OnPrintSetRowHeight)
        FGrid.OnPrintSetRowHeight(&FGrid, row, height);
    return height;
}

// Measures first, because the width and height callbacks read the tables. The result is kept in
// the job for the drawing methods, and the returned reference shows the new layout after another
// call.
const TPrintLayout &TGridPrintJob::Layout(int pageWidth, int pageHeight)
{
    FInput.PageWidth = pageWidth;
    FInput.PageHeight = pageHeight;
    if (FInput.Right < MaxPrintColumns)
        MeasureCells();
    TPrintLayoutHooks hooks;
    hooks.ColWidth = [this](int c) { return MeasureColumn(c); };
    hooks.RowHeight = [this](int r) { return MeasureRow(r); };
    TLoomStringGrid *g = &FGrid;
    // Left empty, these two hooks mean that all rows and columns are printed, so they are set only
    // for a selection.
    if (FSelectedOnly) {
        hooks.IsRowPrinted = [g](int r) { return g->IsRowPrinted(r); };
        hooks.IsColPrinted = [g](int c) { return g->IsColPrinted(c); };
    }
    if (g->OnFitToPage)
        hooks.FitToPage = [g](double &f, bool &allow) { g->OnFitToPage(g, f, allow); };
    if (g->OnPrintSetColumnWidth)
        hooks.SetColumnWidth = [g](int c, int &w) { g->OnPrintSetColumnWidth(g, c, w); };
    if (g->OnPrintNewPage)
        hooks.NewPage = [g](int r, bool &np) { g->OnPrintNewPage(g, r, np); };
    // OnPrintCancel is the output's (each printed or drawn page asks it):
    // raised while the pages are counted, a cancel would make the count, and
    // so the page numbers, those of the pages before it.
    FLayout = LayoutPrintPages(FInput, hooks);
    return FLayout;
}

// Takes a zero-based page, while the grid's page number hook gets page and strip counted from one.
// The hook runs before the prefix and suffix are put around the number.
std::vector<QString> TGridPrintJob::HeaderFooter(int page, int pageCount) const
{
    TPrintSettings &ps = *FGrid.PrintSettings();
    TPageNumberStyle style;
    style.PageNumSep = ps.PageNumSep();
    style.PageNumberOffset = ps.PageNumberOffset();
    style.MaxPagesOffset = ps.MaxPagesOffset();
    QString number = PageNumberText(FLayout, page, pageCount, style);
    // A page past the end of the layout is reported as belonging to the first strip instead of
    // reading outside the page list.
    const int stripNo = page < FLayout.PageCount() ? FLayout.Pages[page].Strip : 0;
    FGrid.DoPrintGetPageNum(page + 1, stripNo + 1, number);

    THeaderFooterParts parts;
    parts.Time = ps.Time();
    parts.Date = ps.Date();
    parts.PageNr = ps.PageNr();
    parts.Title = ps.Title();
    // Read once per call, so that time and date on a page agree even around midnight.
    const TDateTime now = Now();
    parts.TimeText = FormatDateTime(QStringLiteral("hh:nn"), now);
    parts.DateText = FormatDateTime(ps.DateFormat(), now);
    // Both blanks are added even when the prefix or the suffix is empty.
    parts.PageText = ps.PagePrefix() + QLatin1Char(' ') + number + QLatin1Char(' ') + ps.PageSuffix();
    parts.TitleText = ps.TitleText();
    // The first title line stands in for a missing title text; DrawHeaderFooter adds the remaining
    // lines below it.
    if (parts.TitleText.isEmpty() && ps.TitleLines()->Count() > 0)
        parts.TitleText = ps.TitleLines()->Strings(0);
    return HeaderFooterTexts(parts);
}

void TGridPrintJob::DrawHeaderFooter(TLoMetricPainter &p, int page, int pageCount) const
{
    TPrintSettings &ps = *FGrid.PrintSettings();
    const std::vector<QString> texts = HeaderFooter(page, pageCount);
    const int pw = FInput.PageWidth;
    const int s = FLayout.SmallSpacing;
    // Gives the left edge of a text of width w. On a page 2100 wide, a text of 300 with a right
    // size of 100 starts at 1680 on the right and at 900 in the centre.
    auto xFor = [&](TPrintPosition pos, int w) {
        switch (pos) {
        case ppTopLeft:
        case ppBottomLeft: return ps.LeftSize();
        case ppTopRight:
        case ppBottomRight: return pw - w - ps.RightSize() - 20;
        default: return (pw - w) / 2;
        }
    };
    const QFontMetrics hm(FHeaderFont), fm(FFooterFont);
    // Counted up from the bottom edge, which is the negative page height: with height 2970, line
    // height 40, s 5 and footer size 100 the footer starts at -2825.
    const int footerY = -FInput.PageHeight + FInput.FooterLineHeight + s + ps.FooterSize();
    for (TPrintPosition pos : {ppTopLeft, ppTopRight, ppTopCenter}) {
        const QString &t = texts[static_cast<size_t>(pos)];
        p.Text(xFor(pos, hm.horizontalAdvance(t)), -ps.HeaderSize(), t, FHeaderFont, Qt::black);
    }
    for (TPrintPosition pos : {ppBottomLeft, ppBottomRight, ppBottomCenter}) {
        const QString &t = texts[static_cast<size_t>(pos)];
        p.Text(xFor(pos, fm.horizontalAdvance(t)), footerY, t, FFooterFont, Qt::black);
    }
    // Further title lines, one line height apart below the first.
    if (ps.TitleText().isEmpty() && ps.Title() != ppNone) {
        const bool top = AtTop(ps.Title());
        const QFont &font = top ? FHeaderFont : FFooterFont;
        const QFontMetrics m(font);
        int y = top ? -ps.HeaderSize() : footerY;
        const int lh = top ? FInput.HeaderLineHeight : FInput.FooterLineHeight;
        for (int i = 1; i < ps.TitleLines()->Count(); ++i) {
            y -= lh;
            const QString line = ps.TitleLines()->Strings(i);
            p.Text(xFor(ps.Title(), m.horizontalAdvance(line)), y, line, font, Qt::black);
        }
    }
}

// Takes horizontal and vertical lines only: whatever is not horizontal is stored as vertical at
// x1. The ends are put in ascending order here, which the merging in Draw depends on.
void TPageLines::Add(int x1, int y1, int x2, int y2, const QColor &color, int width)
{
    auto it = std::find_if(FGroups.begin(), FGroups.end(),
                           [&](const TGroup &g) { return g.Color == color && g.Width == width; });
    if (it == FGroups.end()) {
        FGroups.push_back({color, width, {}, {}});
        // The iterator is taken anew because push_back may have moved the groups.
        it = FGroups.end() - 1;
    }
    if (y1 == y2)
        it->Horizontal.push_back({y1, std::min(x1, x2), std::max(x1, x2)});
    else
        it->Vertical.push_back({x1, std::min(y1, y2), std::max(y1, y2)});
}

// Draws the collected lines with one call per colour and width, then empties the collection, so a
// second call draws nothing until lines are added again.
void TPageLines::Draw(TLoMetricPainter &p)
{
    std::vector<QLineF> lines;
    for (TGroup &g : FGroups) {
        lines.clear();
        // Segments on one line that touch or overlap become one: with square
        // ends the ink is the same, and a table's sides touch end to end.
        auto merge = [&](std::vector<TSegment> &segments, bool horizontal) {
            // Sorting by position and then by start brings mergeable segments next to each other,
            // so one pass is enough. On one line, 0 to 200, 200 to 450 and 500 to 600 become 0 to
            // 450 and 500 to 600.
            std::sort(segments.begin(), segments.end(), [](const TSegment &a, const TSegment &b) {
                return a.At != b.At ? a.At < b.At : a.From < b.From;
            });
            for (size_t i = 0; i < segments.size();) {
                TSegment run = segments[i];
                size_t j = i + 1;
                for (; j < segments.size() && segments[j].At == run.At && segments[j].From <= run.To; ++j)
                    run.To = std::max(run.To, segments[j].To);
                lines.push_back(horizontal ? QLineF(p.Map(run.From, run.At), p.Map(run.To, run.At))
                                           : QLineF(p.Map(run.At, run.To), p.Map(run.At, run.From)));
                i = j;
            }
        };
        merge(g.Horizontal, true);
        merge(g.Vertical, false);
        p.Lines(lines.data(), static_cast<int>(lines.size()), g.Color, g.Width);
    }
    FGroups.clear();
}

// Paints the cells of one row and hands their sides to sideLines instead of drawing them. It looks
// back over earlier rows of the page and ahead over later ones to place merged areas, and needs
// the page transform that DrawPage stores.
void TGridPrintJob::DrawRow(TLoMetricPainter &p, TCanvas &canvas, TPageLines &sideLines, const TPrintStrip &strip,
                            const TPrintPage &page, size_t rowIndex) const
{
    TPrintSettings &ps = *FGrid.PrintSettings();
    const TPrintBorders b = ps.Borders();
    const bool horiz = b == pbSingle || b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal;
    const bool vert = b == pbSingle || b == pbDouble || b == pbVertical || b == pbAroundVertical;
    const QColor border = TColorToQColor(ps.BorderColor());
    const TPrintRow &row = page.Rows[rowIndex];
    const double perPixel = 254.0 / FScreenDpi; // 0.1 mm per screen pixel
    QPainter *qp = p.Painter();
    for (size_t i = 0; i < strip.Columns.size(); ++i) {
        const TPrintColumn &c = strip.Columns[i];
        const int rc = FGrid.RealColIndex(c.Col);
        // A merged area is drawn whole by its base cell, over the columns
        // and rows of the area that this page holds. When the page holds the
        // area without its base cell (the area crosses a page or strip
        // border), its first cell on the page draws it instead.
        int paintCol = c.Col, paintRow = row.Row;
        int lastCol = c.Col, lastRow = row.Row;
        if (FGrid.HasCellProperties(rc, row.Row) && FGrid.IsMergedNonBaseCell(rc, row.Row)) {
            const TPoint base = FGrid.BaseCell(rc, row.Row);
            const TPoint span = FGrid.CellSpan(base.X, base.Y);
            // Finds the shown position of the area's first column by stepping back as far as the
            // real index lies from the base: shown column 5 with real index 7 and base 6 gives 4.
            // A span counts the cells beyond the first, so the last column and row are inclusive.
            const int firstCol = c.Col - (rc - base.X);
            lastCol = firstCol + span.X;
            lastRow = base.Y + span.Y;
            auto inArea = [&](int col, int r) {
                return col >= firstCol && col <= lastCol && r >= base.Y && r <= lastRow;
            };
            // Looks for a cell of the area that came earlier on this page: any column in the rows
            // above, but only columns before this one in the current row. If there is one, it has
            // already painted the area.
            bool drawnBefore = false;
            for (size_t k = 0; k <= rowIndex && !drawnBefore; ++k)
                for (size_t j = 0; j < strip.Columns.size() && !drawnBefore; ++j) {
                    if (k == rowIndex && j >= i)
                        break;
                    drawnBefore = !page.Rows[k].Repeated && inArea(strip.Columns[j].Col, page.Rows[k].Row);
                }
            if (drawnBefore)
                continue;
            // The contents come from the base cell, while position and size below still start from
            // the current cell.
            paintCol = firstCol;
            paintRow = base.Y;
        } else {
            const TPoint span = FGrid.CellSpan(rc, row.Row);
            lastCol = c.Col + span.X;
            lastRow = row.Row + span.Y;
        }
        int width = c.Width;
        // Adds the columns of the area that this strip holds; one that is not in the strip adds
        // nothing. For an area over columns 3 to 5 where the strip has only 3 and 5, widths 200
        // and 150 give 350.
        for (size_t j = i + 1; j < strip.Columns.size() && strip.Columns[j].Col <= lastCol; ++j)
            if (strip.Columns[j].Col > c.Col)
                width += strip.Columns[j].Width;
        // The height is gathered in the same way from the later rows on this page, so an area that
        // runs over the page end is sized to the part shown here.
        int height = row.Height;
        for (size_t j = rowIndex + 1; j < page.Rows.size() && page.Rows[j].Row <= lastRow; ++j)
            if (page.Rows[j].Row > row.Row)
                height += page.Rows[j].Height;
        const int left = c.X, top = row.Y, right = c.X + width, bottom = row.Y - height;

        // The cell as the screen paints it, in screen pixels scaled onto
        // the cell's box on paper. The transform is set, not stacked: a
        // save/restore pair around it costs the PDF writer a graphics state
        // and a pen per cell on top of the one the transform brings. The
        // state the cell painter leaves behind stays inside its own pair.
        // (No clip of the cell's own: the text clips itself to its
        // rectangle, and a second clip to intersect with costs the PDF
        // engine more than the whole cell.)
        const int wpx = std::max(1, static_cast<int>(std::lround(width / perPixel)));
        const int hpx = std::max(1, static_cast<int>(std::lround(height / perPixel)));
        const QPointF at = p.Map(left, top);
        // Starts from the page transform for each cell, so that the offset and scale of one cell
        // do not add up with those of the next.
        QTransform cell = FPageTransform;
        cell.translate(at.x(), at.y());
        // The scale uses the rounded pixel size, which makes the box fill its paper size exactly.
        // At 96 dpi a width of 250 rounds to 94 pixels, and each pixel is then 250/94 wide instead
        // of 254/96.
        cell.scale(p.ScaleX() * width / wpx, p.ScaleY() * height / hpx);
        qp->setWorldTransform(cell);
        qp->save();
        FGrid.PaintCellForPrint(&canvas, paintCol, paintRow, TRect(0, 0, wpx, hpx));
        qp->restore();

        // The sides the settings give; the grid's print border hook may
        // change them and the pen.
        TCellBorders sides;
        if (horiz)
            sides = sides + cbTop + cbBottom;
        if (vert)
            sides = sides + cbLeft + cbRight;
        TPen pen;
        pen.SetColor(ps.BorderColor());
        pen.SetWidth(1);
        // Asked for the current cell, not for the base of a merged area. The pen arrives with the
        // border colour and width 1, so a hook that changes nothing leaves the settings in force.
        FGrid.DoGetCellPrintBorder(rc, row.Row, &pen, sides);
        const QColor color = pen.Color() == ps.BorderColor() ? border : TColorToQColor(ColorToRGB(pen.Color()));
        const int w = std::max(1, pen.Width());
        // Neighbouring cells may both add the side they share; with the same colour and width the
        // two become one line when TPageLines draws.
        if (sides.Contains(cbTop))
            sideLines.Add(left, top, right, top, color, w);
        if (sides.Contains(cbBottom))
            sideLines.Add(left, bottom, right, bottom, color, w);
        if (sides.Contains(cbLeft))
            sideLines.Add(left, top, left, bottom, color, w);
        if (sides.Contains(cbRight))
            sideLines.Add(right, top, right, bottom, color, w);
    }
}

// Adds the lines that belong to the table as a whole, in black whatever the border colour is.
// Single borders get nothing here, because their lines come from the cell sides.
void TGridPrintJob::DrawBorders(TLoMetricPainter &p, const TPrintStrip &strip, const TPrintPage &page) const
{
    if (strip.Columns.empty())
        return;
    const TPrintBorders b = FGrid.PrintSettings()->Borders();
    const int width = b == pbDouble ? 10 : 2;
    const int left = strip.Columns.front().X;
    const int right = strip.Columns.back().X + strip.Columns.back().Width;
    const int top = page.TopY;
    // Half of s lifts the lower edge, as y grows upwards: s 5 raises it by 2.
    const int bottom = page.BottomY + FLayout.SmallSpacing / 2;
    if (b == pbAround || b == pbAroundVertical || b == pbAroundHorizontal)
        p.Frame(left, top, right, bottom, Qt::black, width);
    if (b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal)
        p.Line(left, bottom, right, bottom, Qt::black, width);
    // Marks the left edge of each repeated fixed column. These lead the strip's list, so the first
    // FixedColumns entries are the right ones; a strip without them gets no such line.
    if (b == pbDouble || b == pbVertical || b == pbAroundVertical)
        for (int i = 0; i < strip.FixedColumns; ++i)
            p.Line(strip.Columns[i].X, top, strip.Columns[i].X, bottom, Qt::black, width);
}

// Needs a layout made by Layout; a page outside it draws nothing, not even a header.
void TGridPrintJob::DrawPage(TLoMetricPainter &p, int page, int pageCount) const
{
    if (page < 0 || page >= FLayout.PageCount())
        return;
    const TPrintPage &pg = FLayout.Pages[page];
    const TPrintStrip &strip = FLayout.Strips[pg.Strip];
    DrawHeaderFooter(p, page, pageCount);

    // One canvas and one pen for the page's cells: the pen is the one a
    // cell's text takes, so that no text has to set a pen of its own.
    QPainter *qp = p.Painter();
    qp->save();
    // Kept for DrawRow, which builds each cell's transform from it and overwrites the one on the
    // painter.
    FPageTransform = qp->worldTransform();
    qp->setPen(QPen(Qt::black));
    TCanvas canvas;
    canvas.Attach(qp);
    TPageLines sideLines;
    for (size_t i = 0; i < pg.Rows.size(); ++i)
        DrawRow(p, canvas, sideLines, strip, pg, i);
    canvas.Detach();
    // Drops the transform of the last cell. The sides and borders that follow are in page
    // coordinates and would otherwise land scaled into that cell's box.
    qp->restore();
    // The cells' sides after the cells, so that no cell paints over a side
    // another cell drew.
    sideLines.Draw(p);
    DrawBorders(p, strip, pg);
}

} // namespace gridprint
