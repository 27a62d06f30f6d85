#pragma once

// Column headers that show their whole text at the grid's header font.

class TLoomStringGrid;

// Gives each header of the grid's fixed rows the room for its whole text, as
// the cell paints it: a header too long for its column wraps at its blanks
// onto up to `maxLines` lines where the grid wraps (the row grows to hold
// them), and a column too narrow for a word of its header, or for the header
// in that many lines, grows until it fits. A column with a pick list grows
// until the combo editor of its cells shows the longest item in its field.
// Columns and rows never shrink.
void Fit_Column_Headers(TLoomStringGrid *grid, int maxLines = 2);
