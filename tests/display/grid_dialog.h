#pragma once

// The stage of the cell editor roads: a dialog centred on the screen holding
// one editable table of 4 x 5 cells whose columns 1 and 2 (140 pixels wide)
// edit with the given kinds.

#include "controls/grid/loom_string_grid.h"
#include "platform/grid/custom_grid.h"
#include "platform/ui/form.h"

#include <QPoint>

namespace display {

// A dialog centred on the screen whose client area of Width x Height holds
// one table of Cols x Rows cells, inset by 10 pixels on every side.
template <class TGrid>
TGrid *Make_Grid_Form(TForm *&Form, int Width, int Height, int Cols, int Rows)
{
    Form = CreateNewForm<TForm>(nullptr);
    Form->SetBorderStyle(bsSingle);
    Form->SetPosition(poScreenCenter);
    Form->SetClientWidth(Width);
    Form->SetClientHeight(Height);
    auto *grid = new TGrid(Form);
    grid->SetParent(Form);
    grid->SetBounds(10, 10, Width - 20, Height - 20);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    return grid;
}

struct TGridDialog {
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

inline TGridDialog Make_Grid_Dialog(TEditorType Column1, TEditorType Column2)
{
    TGridDialog d;
    d.Grid = Make_Grid_Form<TLoomStringGrid>(d.Form, 460, 260, 4, 5);
    d.Grid->SetOptions(d.Grid->Options() + goEditing);
    d.Grid->SetColWidths(1, 140);
    d.Grid->SetColWidths(2, 140);
    d.Grid->OnGetEditorType = [Column1, Column2](TObject *, int c, int, TEditorType &kind) {
        if (c == 1)
            kind = Column1;
        else if (c == 2)
            kind = Column2;
    };
    return d;
}

// The centre on screen of a cell's own rectangle (a merged cell's part, not
// the whole merged area).
inline QPoint Cell_Centre_On_Screen(const TCustomGrid *grid, int c, int r)
{
    const TRect R = grid->TCustomGrid::CellRect(c, r);
    const TPoint p = grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

} // namespace display
