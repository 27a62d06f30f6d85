// Measuring a cell's text as the painter lays it out. Word wrapping is done
// here over a per-font table of character advances, so that measuring a
// column of wrapped cells does not lay out every text anew.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/advance_table.h"
#include "controls/grid/paint/cell_font.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"
#include "controls/html/html_text.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/drawn_text.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <memory>

namespace {

// A font's advance table with what wrapping needs besides.
struct TFontAdvances
{
    explicit TFontAdvances(const QFont &f) : Font(f), Table(f)
    {
        LineHeight = QFontMetrics(f).height();
        SpaceWidth = Table.Width(u" ");
    }
    qreal Width(QStringView text) { return Table.Width(text); }
    QFont Font;
    TAdvanceTable Table;
    int LineHeight = 0;
    qreal SpaceWidth = 0;
};

// The fonts measured last; cells of a grid use few of them.
TFontAdvances &AdvancesFor(const QFont &f)
{
    static std::array<std::unique_ptr<TFontAdvances>, 4> cache;
    static int next = 0;
    for (auto &c : cache)
        if (c && c->Font == f)
            return *c;
    auto &slot = cache[next];
    next = (next + 1) % int(cache.size());
    slot = std::make_unique<TFontAdvances>(f);
    return *slot;
}

// Lines of a word-wrapped paragraph in the given width; -1 when the table
// cannot measure it.
int WrappedLines(TFontAdvances &a, QStringView para, qreal width)
{
    int lines = 1;
    qreal x = 0;
    qsizetype i = 0;
    const qsizetype n = para.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && para[j] != u' ')
            ++j;
        const qreal w = a.Width(para.sliced(i, j - i));
        if (w < 0)
            return -1;
        if (x > 0 && x + w > width) {
            ++lines;
            x = 0;
        }
        // A word wider than the line is broken over as many lines as it fills.
        if (w > width && width > 0) {
            lines += int(std::ceil(w / width)) - 1;
            x = std::fmod(w, width);
        } else {
            x += w;
        }
        if (j < n)
            x += a.SpaceWidth;
        i = j + 1;
    }
    return lines;
}

} // namespace

TSize TLoomStringGrid::GetCellTextSize(int ACol, int ARow, bool VS, bool SB)
{
    return MeasureCellText(ACol, DisplColIndex(ACol), VS, SB, ARow);
}

TSize TLoomStringGrid::MeasureCellText(int RCol, int DCol, bool VS, bool SB, int ARow)
{
    QString text = ShownCellText(RCol, ARow);
    if (!IsWideCell(RCol, ARow) && gridtext::GetCellTextKind(text, FEnableHTML) == 1)
        text = HTMLStripTags(text);
    const bool fixed = ARow < FixedRows() || DCol < FixedCols();
    const QFont font = CellFontOf(fixed ? FFixedFont : *Font(), PropsAt(RCol, ARow));
    TRect r = CellRect(DCol, ARow);
    if (FXYOffsetTopLeftOnly) {
        r.Left += FXYOffset.X;
        r.Top += FXYOffset.Y;
    } else {
        r = TRect(r.Left + FXYOffset.X, r.Top + FXYOffset.Y, r.Right - FXYOffset.X, r.Bottom - FXYOffset.Y);
    }
    if (VS)
        r.Right -= 17;
    int angle = 0;
    const bool rotated = IsRotated(RCol, ARow, angle);
    TFontAdvances &a = AdvancesFor(font);
    int w = 0;
    int h = 0;
    if (SB) {
        r = TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
        w = r.Width();
        const qreal width = std::max(r.Width(), 1);
        int lines = 0;
        bool table = !rotated;
        if (table) {
            for (QStringView para : QStringView(text).split(u'\n')) {
                if (para.endsWith(u'\r'))
                    para.chop(1);
                const int n = WrappedLines(a, para, width);
                if (n < 0) {
                    table = false;
                    break;
                }
                lines += n;
            }
        }
        if (table) {
            h = lines * a.LineHeight;
        } else {
            const QFontMetrics fm(font);
            const int flags = rotated ? Qt::TextSingleLine : Qt::TextWordWrap | Qt::TextExpandTabs;
            h = fm.boundingRect(QRect(0, 0, std::max(r.Width(), 1), 65535), flags, text).height();
        }
    } else {
        const QStringList lines = FMultilineCells || text.contains(u'\n') ? text.split(QRegularExpression(
                                                                                QStringLiteral("\r\n|\n|\r")))
                                                                          : QStringList{text};
        for (const QString &line : lines) {
            const qreal lw = a.Width(line);
            w = std::max(w, lw >= 0 ? int(std::ceil(lw)) : QFontMetrics(font).horizontalAdvance(line));
        }
        h = a.LineHeight * int(lines.size());
    }
    if (rotated) {
        const double rad = angle * M_PI / 180.0;
        const double s = std::sin(rad), c = std::cos(rad);
        const int nw = std::abs(std::abs(int(std::lround(h * s))) - std::abs(int(std::lround(w * c)))) + 12;
        const int nh = std::abs(std::abs(int(std::lround(h * c))) - std::abs(int(std::lround(w * s)))) + 12;
        return TSize(nw, nh);
    }
    return TSize(w, h);
}

std::vector<TDrawnText> TLoomStringGrid::PaintedCellText(int DCol, int ARow, int Width, int Height)
{
    // Past the fixed cells, as a scrolled cell stands (a cell under them is
    // clipped to what they leave); the account is given from the cell's corner.
    const int left = DCol >= FixedCols() ? FixedColsWidth() : 0;
    const int top = ARow >= FixedRows() ? FixedRowsHeight() : 0;
    TBitmap probe(left + std::max(Width, 1), top + std::max(Height, 1));
    TDrawnTextLog log;
    PaintCell(probe.Canvas(), DCol, ARow, TRect(left, top, left + Width, top + Height), TGridDrawState{});
    std::vector<TDrawnText> texts = log.Texts();
    for (TDrawnText &t : texts) {
        t.Rect = TRect(t.Rect.Left - left, t.Rect.Top - top, t.Rect.Right - left, t.Rect.Bottom - top);
        t.Shown.translate(-left, -top);
        for (TDrawnLine &line : t.Lines)
            line.Box.translate(-left, -top);
    }
    return texts;
}
