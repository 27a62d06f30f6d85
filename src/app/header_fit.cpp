#include "app/header_fit.h"

#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/drawn_text.h"
#include "platform/grid/custom_grid.h"
#include "platform/grid/grid_types.h"
#include "platform/ui/scroll_style.h"

#include <QEvent>
#include <QFontMetrics>
#include <QObject>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// A header laid out by the cell's own paint at a cell size: its text
// rectangle, line height and lines come from the text routine itself, so the
// room given here is the room the paint uses (a fixed cell keeps pixels for
// its grid line, its raised edge and the text offset that no font measure
// knows of).
struct THeader_Layout
{
    TRect Rect;
    int Line_Height = 0;
    int Lines = 0;
    int Widest = 0;
    bool Wraps = false;
};

std::optional<THeader_Layout> Lay_Out(TLoomStringGrid *grid, int col, int row, int width, int height)
{
    const QString text = grid->Cells(grid->RealColIndex(col), row);
    const std::vector<TDrawnText> drawn = grid->PaintedCellText(col, row, width, height);
    const TDrawnText *own = nullptr;
    for (const TDrawnText &d : drawn)
        if (!own || d.Text == text)
            own = &d;
    if (!own || own->Lines.empty())
        return std::nullopt;
    THeader_Layout layout;
    layout.Rect = own->Rect;
    layout.Line_Height = own->LineHeight;
    layout.Lines = int(own->Lines.size());
    for (const TDrawnLine &line : own->Lines) {
        layout.Widest = std::max(layout.Widest, line.Width);
        // A word too wide for its line is drawn shortened, ending in dots:
        // it does not fit, however narrow the line it leaves.
        if (line.Text.endsWith(QLatin1String("...")) && !own->Text.contains(line.Text))
            layout.Widest = std::max(layout.Widest, layout.Rect.Width() + 1);
    }
    layout.Wraps = (own->Flags & DT_WORDBREAK) && !(own->Flags & DT_SINGLELINE);
    return layout;
}

// The pixels of a combo editor that its field's text does not get: the
// style's frame and button, a pixel each side of the label (the margins of
// the line edit of one that edits), and the flat button the table's combo
// editor draws over the field (at most as wide as a flat combo's own).
int Combo_Field_Margin(const QWidget *grid, bool editable, int height)
{
    QStyleOptionComboBox option;
    option.initFrom(grid);
    constexpr int width = 200;
    constexpr int flatButton = 19;
    option.rect = QRect(0, 0, width, height);
    option.editable = editable;
    option.frame = true;
    const QRect field = grid->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField);
    const int margin = editable ? 2 : 1;
    const int right = std::min(field.right() + 1 - margin, width - flatButton - 1);
    return width - (right - (field.left() + margin));
}

// The pixels the grid can still give its columns without a horizontal
// scroll bar: its client width as it is once its rows bring the vertical bar
// (a table's rows often come after the fit), less its columns and the lines
// between them. A grid made wider than that scrolls sideways anyway, and its
// columns may grow as they need.
int Spare_Room(TLoomStringGrid *grid)
{
    const QWidget *widget = grid->Handle();
    const int bar = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
    const bool vertical = grid->ScrollBars() == ssVertical || grid->ScrollBars() == ssBoth;
    const int width = grid->ClientWidth() + (grid->ScrollBarVisible(SB_VERT) ? bar : 0) - (vertical ? bar : 0);
    // The lines between the cells as the base grid lays them out (a table
    // that draws its own lines inside its cells keeps no room for them).
    const int line = static_cast<const TCustomGrid *>(grid)->GridLineWidth();
    int columns = 0;
    for (int d = 0; d < grid->ColCount(); ++d)
        if (const int w = grid->ColWidths(d); w > 0)
            columns += w + line;
    columns = std::max(0, columns - line);
    return columns > width ? std::numeric_limits<int>::max() / 2 : width - columns;
}

// A column with a pick list grows until the combo editor an edit opens in
// it (a pixel narrower than the column) shows its longest item in its field,
// as far as the grid has room; where it has none the open list, as wide as
// its longest item, shows it.
void Fit_Pick_Lists(TLoomColumnGrid *grid, int &spare)
{
    const QFontMetrics fm(grid->Font()->ToQFont());
    const int height = grid->RowCount() > grid->FixedRows() ? grid->RowHeights(grid->FixedRows()) : grid->DefaultRowHeight();
    for (int d = grid->FixedCols(); d < grid->ColCount(); ++d) {
        const TGridColumnItem *item = grid->ItemOf(grid->RealColIndex(d));
        if (!item || item->ComboItems()->Count() == 0 || item->ReadOnly() || grid->ColWidths(d) <= 0)
            continue;
        if (item->Editor() != edComboList && item->Editor() != edComboEdit)
            continue;
        int widest = 0;
        for (int i = 0; i < item->ComboItems()->Count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(item->ComboItems()->Get(i)));
        const int needed = widest + Combo_Field_Margin(grid->Handle(), item->Editor() == edComboEdit, height) + 1;
        const int grow = std::min(needed - grid->ColWidths(d), spare);
        if (grow > 0) {
            grid->SetColWidths(d, grid->ColWidths(d) + grow);
            spare -= grow;
        }
    }
}

void Fit_Now(TLoomStringGrid *grid, int maxLines)
{
    int spare = Spare_Room(grid);
    for (int r = 0; r < grid->FixedRows(); ++r) {
        // Tall enough that every line of a header is laid out and drawn.
        const int probeHeight = grid->RowHeights(r) * (maxLines + 2);
        int rowNeeds = 0;
        // The columns as shown (a hidden one has no header to show).
        for (int d = 0; d < grid->ColCount(); ++d) {
            const int width = grid->ColWidths(d);
            if (grid->Cells(grid->RealColIndex(d), r).isEmpty() || width <= 0)
                continue;
            const auto at = [&](int w) { return Lay_Out(grid, d, r, w, probeHeight); };
            // Every word whole on its line (the paint keeps a word too wide
            // for its line whole, and the line runs past the column).
            const auto wordsFit = [](const THeader_Layout &l) { return l.Widest <= l.Rect.Width(); };
            const auto fits = [&](const THeader_Layout &l) {
                return wordsFit(l) && (!l.Wraps || l.Lines <= maxLines);
            };
            std::optional<THeader_Layout> layout = at(width);
            if (!layout)
                continue;
            if (!fits(*layout)) {
                // The narrowest width at which the header passes: wider
                // columns never need more lines or show a narrower room, so
                // it is searched for.
                const auto narrowest = [&](const auto &passes) {
                    int bad = width;
                    int good = width + std::max(1, layout->Widest - layout->Rect.Width());
                    for (std::optional<THeader_Layout> l = at(good); l && !passes(*l) && good < 4096; l = at(good))
                        good *= 2;
                    while (good - bad > 1) {
                        const int mid = bad + (good - bad) / 2;
                        const std::optional<THeader_Layout> l = at(mid);
                        (l && passes(*l) ? good : bad) = mid;
                    }
                    return good;
                };
                // In the room the grid has: the header whole in its lines,
                // else its words whole in more lines (the row grows), else
                // as wide as the room lets it be.
                int chosen = narrowest(fits);
                if (chosen - width > spare) {
                    chosen = narrowest(wordsFit);
                    if (chosen - width > spare)
                        chosen = width + spare;
                }
                if (chosen > width) {
                    grid->SetColWidths(d, chosen);
                    spare -= chosen - width;
                    layout = at(chosen);
                }
            }
            // A header on one line keeps its row as it is.
            if (layout && layout->Lines > 1)
                rowNeeds = std::max(rowNeeds, layout->Lines * layout->Line_Height + probeHeight - layout->Rect.Height());
        }
        if (grid->RowHeights(r) < rowNeeds)
            grid->SetRowHeights(r, rowNeeds);
    }
    if (auto *columns = dynamic_cast<TLoomColumnGrid *>(grid))
        Fit_Pick_Lists(columns, spare);
}

// The fit of a grid that has no size yet, made once it has one: a page of a
// page control is laid out when it first shows, and with it the grid on it;
// before that the room the grid has beside its columns is not known.
class TFit_When_Sized : public QObject
{
public:
    TFit_When_Sized(TLoomStringGrid *grid, int maxLines) : QObject(grid->Handle()), FGrid(grid), FMax_Lines(maxLines)
    {
        grid->Handle()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FGrid->Handle() && event->type() == QEvent::Resize && FGrid->Width() > 0) {
            FGrid->Handle()->removeEventFilter(this);
            Fit_Now(FGrid, FMax_Lines);
            deleteLater();
        }
        return false;
    }

private:
    TLoomStringGrid *FGrid;
    int FMax_Lines;
};

} // namespace

void Fit_Column_Headers(TLoomStringGrid *grid, int maxLines)
{
    if (grid->Width() > 0) {
        Fit_Now(grid, maxLines);
        return;
    }
    // One waiting fit a grid: a second call (the texts set again) is the same fit.
    for (QObject *child : grid->Handle()->children())
        if (dynamic_cast<TFit_When_Sized *>(child))
            return;
    new TFit_When_Sized(grid, maxLines);
}
