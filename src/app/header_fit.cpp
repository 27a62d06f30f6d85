#include "app/header_fit.h"

#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/drawn_text.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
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
    for (const TDrawnLine &line : own->Lines)
        layout.Widest = std::max(layout.Widest, line.Width);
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

// A column with a pick list grows until the combo editor an edit opens in
// it (a pixel narrower than the column) shows its longest item in its field.
void Fit_Pick_Lists(TLoomColumnGrid *grid)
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
        if (grid->ColWidths(d) < needed)
            grid->SetColWidths(d, needed);
    }
}

} // namespace

void Fit_Column_Headers(TLoomStringGrid *grid, int maxLines)
{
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
            const auto fits = [&](const THeader_Layout &l) {
                return l.Widest <= l.Rect.Width() && (!l.Wraps || l.Lines <= maxLines);
            };
            std::optional<THeader_Layout> layout = at(width);
            if (!layout)
                continue;
            int chosen = width;
            if (!fits(*layout)) {
                // The narrowest width that shows the header whole: wider
                // columns never need more lines, so it is searched for.
                int bad = width;
                int good = width + std::max(1, layout->Widest - layout->Rect.Width());
                for (std::optional<THeader_Layout> l = at(good); l && !fits(*l) && good < 4096; l = at(good))
                    good *= 2;
                while (good - bad > 1) {
                    const int mid = bad + (good - bad) / 2;
                    const std::optional<THeader_Layout> l = at(mid);
                    (l && fits(*l) ? good : bad) = mid;
                }
                chosen = good;
                grid->SetColWidths(d, chosen);
                layout = at(chosen);
            }
            // A header on one line keeps its row as it is.
            if (layout && layout->Lines > 1)
                rowNeeds = std::max(rowNeeds, layout->Lines * layout->Line_Height + probeHeight - layout->Rect.Height());
        }
        if (grid->RowHeights(r) < rowNeeds)
            grid->SetRowHeights(r, rowNeeds);
    }
    if (auto *columns = dynamic_cast<TLoomColumnGrid *>(grid))
        Fit_Pick_Lists(columns);
}
