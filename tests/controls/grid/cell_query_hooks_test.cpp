// The per-cell colour and font questions of the string grid: which cell
// kinds take their record's brush colour in the colour hook, and the font a
// caller gets for a cell.

#include "grid_fixture.h"

#include "platform/gfx/graphics.h"

using namespace cgridtest;

namespace {

using CellQueryHooks = GridTest<TLoomStringGrid>;

// The colour hook hands a check-box cell's brush back as it got it (the grid
// background), while a plain text cell takes its record's colour; a caller
// asking for a cell's font gets the record's values as stored, an empty name
// too, whatever cell it asked about before; painting keeps the grid's face.
TEST_F(CellQueryHooks, BrushColoursByKindAndTheStoredFont)
{
    Fill(4, 6);
    Grid->AddCheckBox(1, 2, false, false);
    Grid->CellProperties(1, 2)->SetBrushColor(clYellow);
    Grid->CellProperties(2, 2)->SetBrushColor(clYellow);
    struct Case
    {
        const char *Name;
        int Col;
        TColor Brush;
    };
    const Case cases[] = {
        {"check box keeps the background", 1, Grid->Color()},
        {"plain text takes its colour", 2, clYellow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TBrush brush;
        brush.SetColor(Grid->Color());
        TFont font;
        Grid->DoGetCellColor(c.Col, 2, TGridDrawState(), &brush, &font);
        EXPECT_EQ(brush.Color(), c.Brush);
    }

    Grid->Font()->SetName(QStringLiteral("Verdana"));
    Grid->CellProperties(3, 3)->SetFontName(QStringLiteral("Courier New"));
    TCellProperties *unnamed = Grid->CellProperties(2, 3);
    unnamed->SetFontName(QString());
    unnamed->SetFontColor(clRed);
    EXPECT_EQ(Grid->GetCellFont(3, 3)->Name(), QStringLiteral("Courier New"));
    const TFont *f = Grid->GetCellFont(2, 3);
    EXPECT_EQ(f->Name(), QString());
    EXPECT_EQ(f->Color(), clRed);
    // A cell without a record: the grid's own font.
    EXPECT_EQ(Grid->GetCellFont(1, 4), Grid->Font());
    // Painted, the empty name leaves the grid's face.
    TGridDrawState state;
    TBrush brush;
    TFont painted;
    TColor to, mirror, mirrorTo;
    TAlignment ha;
    TVAlignment va;
    bool ww = false;
    TCellGradientDirection gd;
    Grid->GetVisualProperties(2, 3, state, false, false, true, &brush, to, mirror, mirrorTo, &painted, ha, va, ww, gd);
    EXPECT_EQ(painted.Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(painted.Color(), clRed);
}

} // namespace
