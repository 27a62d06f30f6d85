// Small services of the table control: the selection snapshot window used as
// drag feedback, the selection listener, the cell under a screen point, the
// sizing-zone test, the selection write, the look setters that do more than
// store a value, and the page-number and cell scroll-bar events.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/windows/no_active_form.h"
#include "controls/html/html_draw.h"
#include "controls/style/theme_notifier.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/extctrls.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

// ---- selection snapshot --------------------------------------------------------------------------

TForm *TLoomStringGrid::SelectionToForm(const TGridRect &ARect)
{
    // Each corner must name an existing cell before its rectangle is asked for; in a grid without
    // rows every row index throws here.
    for (int c : {ARect.Left, ARect.Right})
        if (c < 0 || c >= ColCount())
            throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    for (int r : {ARect.Top, ARect.Bottom})
        if (r < 0 || r >= RowCount())
            throw ELoomGridError(QStringLiteral("Invalid row accessed"));

    // The whole grid as it looks now, border and scroll bars included.
    QWidget *w = Handle();
    // At least one pixel each way, because a QImage of zero width or height is null and cannot be
    // painted on.
    const QSize size(std::max(Width(), 1), std::max(Height(), 1));
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(TColorToQColor(Color()));
    if (w) {
        w->ensurePolished();
        // Without a widget this step is skipped and the image keeps the plain grid colour filled
        // in above.
        w->render(&whole, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }

    // The corner cells' rectangles, wherever they lie, in cell-area
    // coordinates; the picture counts from the control's outer edge.
    TRect a = VirtualCellRect(ARect.Left, ARect.Top);
    TRect b = VirtualCellRect(ARect.Right, ARect.Bottom);
    // Minimum and maximum over both cells span the block even when the second cell lies left of or
    // above the first.
    const int left = std::min(a.Left, b.Left);
    const int top = std::min(a.Top, b.Top);
    const int right = std::max(a.Right, b.Right);
    const int bottom = std::max(a.Bottom, b.Bottom);
    QPoint origin;
    if (w)
        origin = ScrollArea()->viewport()->mapTo(w, QPoint(0, 0));
    // Right and bottom belong to the rectangle, hence the extra one: left 10 and right 109 give a
    // width of 100.
    const int pw = right - left + 1;
    const int ph = bottom - top + 1;
    // Where the cells show (right to left: mirrored in the cell area).
    const TRect shown = MirrorRect(Bounds(left, top, pw, ph));
    QImage part(std::max(pw, 1), std::max(ph, 1), QImage::Format_RGB32);
    part.fill(TColorToQColor(Color()));
    {
        // The painter has its own block so that it has finished with the image before the code
        // below reads it.
        QPainter p(&part);
        // The cell area's origin is added because the full picture also holds the border. Parts of
        // the block that lie outside the picture copy nothing and keep the background fill.
        p.drawImage(QPoint(0, 0), whole, QRect(origin.x() + shown.Left, origin.y() + top, pw, ph));
        p.setPen(TColorToQColor(GridFixedLineColor()));
        // Right to left, the fixed columns are on the right, so the line goes on the last pixel
        // column: x = 99 for a picture 100 wide.
        const int fixedEdge = UseRightToLeftOrientation() ? part.width() - 1 : 0;
        if (ARect.Left == 0 && FixedCols() > 0 && Options().Contains(goFixedVertLine))
            p.drawLine(fixedEdge, 0, fixedEdge, part.height() - 1);
        if (ARect.Top == 0 && FixedRows() > 0 && Options().Contains(goFixedHorzLine))
            p.drawLine(0, 0, part.width() - 1, 0);
    }

    // The grid is passed as the form's owner and the form as the image's owner. The form is
    // returned without being shown here.
    auto *form = new TNoActiveForm(this);
    form->SetBounds(0, 0, part.width(), part.height());
    // The client size is set after the outer bounds, so the client area matches the picture even
    // if a frame takes up part of the bounds.
    form->SetClientWidth(part.width());
    form->SetClientHeight(part.height());
    auto *image = new TImage(form);
    image->SetParent(form);
    image->SetAlign(alClient);
    TBitmap picture;
    picture.LoadFromImage(part);
    image->Picture()->SetGraphic(picture);
    // Alpha blending at 192 of 255.
    if (QWidget *fw = form->Handle())
        fw->setWindowOpacity(192.0 / 255.0);
    return form;
}

// ---- selection listener, cell under a point, sizing zone -----------------------------------------

void TLoomStringGrid::NotifySelListener(int ACol, int ARow)
{
    if (FISelect)
        FISelect->CellSelected(ACol, ARow);
}

void TLoomStringGrid::ScreenToCell(const TPoint &pt, int &ACol, int &ARow)
{
    // MouseToCell works in the grid's client coordinates, so the screen point is converted first.
    const TPoint p = TBaseGrid::ScreenToClient(pt);
    MouseToCell(p.X, p.Y, ACol, ARow);
}

// Finds the cell under the point, then measures the distance to that cell's own edges. For a cell
// from 100 to 163, X from 100 to 103 or from 160 to 163 is in the zone.
bool TLoomStringGrid::InSizingZone(int X, int Y)
{
    int c = -1;
    int r = -1;
    MouseToCell(X, Y, c, r);
    // A point outside the cells has no rectangle to measure against.
    if (c < 0 || r < 0)
        return false;
    const TRect R = TCustomGrid::CellRect(c, r);
    // The comparison includes FixedRows() itself: with one fixed row, rows 0 and 1 both react. The
    // column test below works the same way.
    if (r <= FixedRows() && Options().Contains(goColSizing)
        && (std::abs(X - R.Left) < 4 || std::abs(R.Right - X) < 4))
        return true;
    if (c <= FixedCols() && Options().Contains(goRowSizing)
        && (std::abs(Y - R.Top) <= 3 || std::abs(R.Bottom - Y) <= 3))
        return true;
    return false;
}

void TLoomStringGrid::SetSelection(const TGridRect &Value)
{
    // The base class stores the selection first, since the repaints below must draw the new state.
    TBaseGrid::SetSelection(Value);
    if (FActiveCellShow) {
        RepaintRow(0);
        RepaintCol(0);
    }
    // The row is read back from Selection() rather than from Value, so it is the one the base
    // class really holds.
    if (ActiveRowShow())
        RepaintRow(Selection().Bottom);
}

// ---- wide-string view of the cells -------------------------------------------------------------

namespace {

// Valid indexes run from 0 to the limit minus one. Callers pass TotalColCount() as the column
// limit, whereas SelectionToForm checks against ColCount().
void CheckCell(int ACol, int ARow, int Cols, int Rows)
{
    if (ACol < 0 || ACol >= Cols)
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    if (ARow < 0 || ARow >= Rows)
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
}

} // namespace

QString TLoomStringGrid::GetWideCells(int ACol, int ARow) const
{
    ::CheckCell(ACol, ARow, TotalColCount(), RowCount());
    return Cells(ACol, ARow);
}

// The index check comes first, so a bad index throws before any text is written.
void TLoomStringGrid::SetWideCells(int ACol, int ARow, const QString &Value)
{
    ::CheckCell(ACol, ARow, TotalColCount(), RowCount());
    SetCellsInForm(ACol, ARow, Value, true);
}

// ---- look setters --------------------------------------------------------------------------------

void TLoomStringGrid::SetBackGround(const TBackGround *Value)
{
    // The contents are copied into the grid's own object; the caller keeps Value.
    FBackGround->Assign(Value);
    Invalidate();
}

void TLoomStringGrid::SetRowIndicator(const TBitmap *Value)
{
    // A null bitmap clears the indicator by shrinking it to 0 by 0.
    if (Value)
        FRowIndicator->Assign(*Value);
    else
        FRowIndicator->SetSize(0, 0);
    // Only column 0 of the current row is redrawn, and only if there is a fixed column and the row
    // exists.
    if (FixedCols() > 0 && Row() >= 0 && Row() < RowCount())
        RepaintCell(0, Row());
}

void TLoomStringGrid::SetHighlightColor(TColor Value)
{
    if (Value == FHighlightColor)
        return;
    FHighlightColor = Value;
    // The two colours are handed on as a pair, so each setter also sends the one it did not
    // change.
    SetHTMLHighlightColors(FHighlightColor, FHighLightTextColor);
    Invalidate();
}

void TLoomStringGrid::SetHighlightTextColor(TColor Value)
{
    if (Value == FHighLightTextColor)
        return;
    FHighLightTextColor = Value;
    SetHTMLHighlightColors(FHighlightColor, FHighLightTextColor);
    Invalidate();
}

void TLoomStringGrid::SetAutoThemeAdapt(bool Value)
{
    // Returning on an unchanged value keeps the grid from being registered twice.
    if (Value == FAutoThemeAdapt)
        return;
    FAutoThemeAdapt = Value;
    FSearchFooter->SetAutoThemeAdapt(Value);
    // The theme is read when switched on and again at every change the
    // desktop tells.
    if (Value) {
        // GetThemeNotifier supplies the notifier for registering, while switching off uses one
        // only if it already exists. Switching off leaves the present colours as they are.
        GetThemeNotifier(this)->RegisterWindow(this);
        UpdateOfficeTheme();
        Invalidate();
    } else if (TThemeNotifier *n = ThemeNotifierIfAny()) {
        n->UnRegisterWindow(this);
    }
}

void TLoomStringGrid::SetIntegralHeight(bool Value)
{
    FIntegralHeight = Value;
    // The bounds stay the same, but going through SetBounds again lets the new flag act on the
    // current height.
    SetBounds(Left(), Top(), Width(), Height());
}

// ---- event hooks ---------------------------------------------------------------------------------

void TLoomStringGrid::DoPrintGetPageNum(int PageNum, int PageColNum, QString &PageNumString)
{
    // The handler gets the string by reference and may replace it; without a handler the caller's
    // text stands.
    if (OnPrintGetPageNum)
        OnPrintGetPageNum(this, PageNum, PageColNum, PageNumString);
}

void TLoomStringGrid::DoScrollCell(int ACol, int ARow, int ScrollPosition, int ScrollMin, int ScrollMax)
{
    if (OnScrollCell)
        OnScrollCell(this, ACol, ARow, ScrollPosition, ScrollMin, ScrollMax);
}
