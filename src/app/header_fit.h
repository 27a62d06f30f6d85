#pragma once

// Column headers that show their whole text at the grid's header font.

class TLoomStringGrid;

// Gives each header of the grid's fixed rows the room for its whole text, as
// the cell paints it: a header too long for its column wraps at its blanks
// onto up to `maxLines` lines where the grid wraps (the row grows to hold
// them), and a column too narrow for a word of its header, or for the header
// in that many lines, grows until it fits. A column with a pick list grows
// until the combo editor of its cells shows the longest item in its field.
// Columns grow only into the room the grid has beside them (a grid that fits
// its window never comes to scroll sideways): where that is short, a header
// keeps its words whole on more lines, and a pick list's longest item shows
// in its open list. Columns and rows never shrink. A grid that has no size
// yet (on a page that was never shown) is fitted once it gets one.
void Fit_Column_Headers(TLoomStringGrid *grid, int maxLines = 2);
