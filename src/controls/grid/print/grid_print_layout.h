#pragma once

// Page layout of a printed grid, without any drawing: the columns of the
// printed rectangle are spread over strips of page width, the rows of each
// strip over pages. Every size is in 0.1 mm; y grows upwards, so positions
// below the top edge of a page are negative (y = 0 is the top edge).
//
// The engine asks for cell sizes through callbacks, so that it can be laid
// out headless (tests, page counting) and drawn later by the grid.

#include "controls/grid/core/grid_settings.h"

#include <QString>

#include <functional>
#include <vector>

namespace gridprint {

// The printed columns cannot go past this many (the column bookkeeping of the
// grid has the same bound); wider rectangles are refused.
inline constexpr int MaxPrintColumns = 512;

struct TPrintLayoutInput
{
    int PageWidth = 2100, PageHeight = 2970; // the page, positive sizes
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // the printed cells, inclusive
    int FixedCols = 0, FixedRows = 0;
    int TextHeight = 40, HeaderLineHeight = 40, FooterLineHeight = 40;
    // Lines of the title beyond the first (plain, several lines).
    int TopTitleExtraLines = 0, BottomTitleExtraLines = 0;
    bool AnyAtTop = false, AnyAtBottom = false;
    int LeftSize = 0, RightSize = 0, HeaderSize = 0, FooterSize = 0;
    int ColumnSpacing = 0, RowSpacing = 0, TitleSpacing = 0;
    bool UseFixedWidth = false, Centered = true, RepeatFixedRows = false, RepeatFixedCols = false;
    TFitToPage FitToPage = fpNever;
};

struct TPrintLayoutHooks
{
    std::function<int(int col)> ColWidth;          // measured width of a column (required)
    std::function<int(int row)> RowHeight;         // measured height of a row (required)
    std::function<bool(int row)> IsRowPrinted;     // all rows when empty
    std::function<bool(int col)> IsColPrinted;     // all columns when empty
    std::function<void(double &factor, bool &allow)> FitToPage;   // asked with fpCustom
    std::function<void(int col, int &width)> SetColumnWidth;
    std::function<void(int row, bool &newPage)> NewPage;         // after each printed row
    std::function<void(int page, bool &cancel)> Cancel;          // after each finished page
};

struct TPrintColumn
{
    int Col = 0;
    int X = 0;     // left edge
    int Width = 0; // width plus column spacing
};

struct TPrintStrip
{
    int ColStart = 0, ColEnd = 0;
    int UsedWidth = 0;
    std::vector<TPrintColumn> Columns; // repeated fixed columns first, then the strip's
    int FixedColumns = 0;              // how many leading entries are repeated fixed columns
};

struct TPrintRow
{
    int Row = 0;
    int Y = 0;      // top edge (<= 0)
    int Height = 0; // height taken on the page
    bool Repeated = false;
};

struct TPrintPage
{
    int Strip = 0;
    int PageInStrip = 0;
    int TopY = 0;    // the y the rows start at
    int BottomY = 0; // the y after the last row
    std::vector<TPrintRow> Rows;
};

struct TPrintLayout
{
    int Spacing = 0;        // column spacing m
    int SmallSpacing = 0;   // s: an eighth of the text height
    int HeaderArea = 0;     // E
    int FooterArea = 0;     // F
    double FitFactor = 1.0;
    bool MultiStrip = false;
    bool Cancelled = false;
    std::vector<int> Widths; // per column of the grid up to the rectangle's right edge
    std::vector<TPrintStrip> Strips;
    std::vector<TPrintPage> Pages;

    int PageCount() const { return static_cast<int>(Pages.size()); }
};

// Lays out the pages. Raises ELoomGridError for an empty or inverted
// rectangle, a negative start or a rectangle of more than MaxPrintColumns
// columns.
TPrintLayout LayoutPrintPages(const TPrintLayoutInput &in, const TPrintLayoutHooks &hooks);

// The page number text of a page: "page-strip" when the layout needs several
// strips, else the number with offsets, the separator and the page count
// (the count only when it is known and above 1).
struct TPageNumberStyle
{
    QString PageNumSep = QStringLiteral("/");
    int PageNumberOffset = 0, MaxPagesOffset = 0;
};
QString PageNumberText(const TPrintLayout &layout, int page, int pageCount, const TPageNumberStyle &style);

// The six header and footer texts of a page, indexed by TPrintPosition
// (ppNone unused). Left positions put later parts in front, the others after;
// every part brings one separating blank.
struct THeaderFooterParts
{
    TPrintPosition Time = ppNone, Date = ppNone, PageNr = ppNone, Title = ppNone;
    QString TimeText, DateText, PageText, TitleText;
};
std::vector<QString> HeaderFooterTexts(const THeaderFooterParts &parts);

} // namespace gridprint
