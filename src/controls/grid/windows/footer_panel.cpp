/*
 * Paints the strip and answers the mouse from one column layout, which ColumnSpans rebuilds from
 * the grid on each call, so there is no stored layout to go stale. The layout arithmetic runs left
 * to right; Mirror and MirrorX convert at the borders, on the way to the canvas and on the way in
 * from the mouse. Paint picks a painter by footer style and draws the border line last, on top.
 * Between events the panel remembers just the hint column, which HintRequest sets and MouseMove or
 * a leaving mouse clears.
 */
#include "controls/grid/windows/footer_panel.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_draw.h"

#include "platform/ui/messages.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {
constexpr TColor SeparatorGrey = 0x808080;
} // namespace

TFooterPanel::TFooterPanel(TLoomStringGrid *AGrid) : TPanel(AGrid), FGrid(AGrid)
{
    SetBevelOuter(bvNone);
    SetBorderWidth(0);
    SetShowCaption(false);
    // Docked at the bottom but hidden and without height, the new panel takes no room from the
    // cells until it is given a height and shown.
    SetAlign(alBottom);
    SetHeight(0);
    SetVisible(false);
    // Moves without a button down decide which column's hint shows.
    if (QWidget *w = Handle())
        w->setMouseTracking(true);
}

// With one fixed column 20 wide, left column 3 and columns 3 and 4 of widths 50 and 60 as the last
// ones, the result is (0,0), (3,20), (4,70), (-1,130). A cell's right edge is the next pair's x,
// so loops stop one short of the end. The end pair is there even in a grid without columns, which
// keeps back() valid in PaintedWidth.
std::vector<std::pair<int, int>> TFooterPanel::ColumnSpans() const
{
    // Each shown column with its left edge; the last pair ends the list.
    // The grid draws its lines inside the cells: the widths alone place them.
    std::vector<std::pair<int, int>> spans;
    int x = 0;
    auto add = [&](int c) {
        spans.emplace_back(c, x);
        x += FGrid->ColWidths(c);
    };
    for (int c = 0; c < FGrid->FixedCols() && c < FGrid->ColCount(); ++c)
        add(c);
    // The larger of the two starts keeps a fixed column from being listed twice.
    for (int c = std::max(FGrid->LeftCol(), FGrid->FixedCols()); c < FGrid->ColCount(); ++c)
        add(c);
    spans.emplace_back(-1, x);
    return spans;
}

int TFooterPanel::PaintedWidth() const { return ColumnSpans().back().second; }

bool TFooterPanel::Mirrored() const { return FGrid->UseRightToLeftOrientation(); }

TRect TFooterPanel::Mirror(const TRect &R) const
{
    if (!Mirrored())
        return R;
    const int W = ClientWidth();
    // Right is exclusive, so the two sides swap without a correction: in a panel 200 wide, 0..50
    // becomes 150..200.
    return TRect(W - R.Right, R.Top, W - R.Left, R.Bottom);
}

// A pixel is an index, not an edge, hence the extra 1: in a width of 200, pixel 0 becomes 199. The
// conversion is its own inverse, so it serves both mouse positions and painted lines.
int TFooterPanel::MirrorX(int X) const { return Mirrored() ? ClientWidth() - 1 - X : X; }

int TFooterPanel::ColumnAt(int X) const
{
    X = MirrorX(X);
    if (X < 0)
        return -1;
    const auto spans = ColumnSpans();
    // The first right edge beyond X wins. A column of width 0 is never hit: with widths 20, 0 and
    // 50, X = 20 already belongs to the third.
    for (size_t i = 0; i + 1 < spans.size(); ++i)
        if (X < spans[i + 1].second)
            return spans[i].first;
    return -1;
}

// With "7" in column 2 of the current row, "Sum <#2> <#x>!" gives "Sum 7 !". The scan moves
// through the template alone, so a "<#" inside inserted cell text is not expanded again.
QString TFooterPanel::TemplateText() const
{
    const QString tpl = FGrid->FloatingFooter()->CustomTemplate();
    QString out;
    int i = 0;
    while (i < tpl.size()) {
        const int open = tpl.indexOf(QStringLiteral("<#"), i);
        if (open < 0) {
            out += tpl.mid(i);
            break;
        }
        const int close = tpl.indexOf(u'>', open + 2);
        if (close < 0) {
            // A placeholder that is never closed stays in the output as plain text, with all that
            // follows it.
            out += tpl.mid(i);
            break;
        }
        out += tpl.mid(i, open - i);
        bool ok = false;
        const int col = tpl.mid(open + 2, close - open - 2).trimmed().toInt(&ok);
        // A column outside the grid shows nothing, as a non-number does:
        // painting must never fail on a template.
        if (ok && col >= 0 && col < FGrid->ColCount() && FGrid->Row() >= 0 && FGrid->Row() < FGrid->RowCount())
            out += FGrid->Cells(col, FGrid->Row());
        i = close + 1;
    }
    return out;
}

// ---- painting ---------------------------------------------------------------------------------

void TFooterPanel::Paint()
{
    TCanvas &C = *Canvas();
    TFloatingFooter *ff = FGrid->FloatingFooter();
    const int W = PaintedWidth();
    // The painters below mostly set colours alone, so they rely on the solid styles and the pen
    // width set here.
    C.Pen()->SetStyle(psSolid);
    C.Pen()->SetWidth(1);
    C.Brush()->SetStyle(bsSolid);
    switch (ff->FooterStyle()) {
    case fsFixedLastRow:
        PaintFixedLastRow(C, W);
        break;
    case fsColumnPreview:
        PaintPreview(C, W, false);
        break;
    case fsCustomPreview:
        PaintPreview(C, W, true);
        break;
    case fsCustomPaint:
        // This style fills nothing itself: the handler gets the whole client rectangle, including
        // the part past the last column.
        if (FGrid->OnFooterPaint)
            FGrid->OnFooterPaint(FGrid, ff->Column(), ClientRect(), &C);
        break;
    }
    if (ff->BorderColor() != clNone) {
        C.Pen()->SetStyle(psSolid);
        C.Pen()->SetWidth(1);
        C.Pen()->SetColor(ff->BorderColor());
        // The line ends with the last column, not with the panel. Mirror is used for its
        // horizontal run alone.
        const TRect top = Mirror(TRect(0, 0, W, 1));
        C.MoveTo(top.Left, 0);
        C.LineTo(top.Right, 0);
    }
}

void TFooterPanel::PaintFixedLastRow(TCanvas &C, int W)
{
    TFloatingFooter *ff = FGrid->FloatingFooter();
    const int H = ClientHeight();
    // This is -1 in a grid without rows; the background is still filled before the early return.
    const int last = FGrid->RowCount() - 1;
    C.Brush()->SetColor(ff->Color());
    C.FillRect(Mirror(TRect(0, 0, W, H)));
    if (W < ClientWidth()) {
        C.Brush()->SetColor(FGrid->Color());
        C.FillRect(Mirror(TRect(W, 0, ClientWidth(), H)));
    }
    if (last < 0)
        return;

    const TGridOptions opts = FGrid->Options();
    const TGridLook look = FGrid->Look();
    const bool softEdge = !FGrid->Flat()
                          && (look == TGridLook::glSoft || look == TGridLook::glLoom || look == TGridLook::glXP
                              || look == TGridLook::glVista);
    const auto spans = ColumnSpans();
    for (size_t i = 0; i + 1 < spans.size(); ++i) {
        const int c = spans[i].first;
        // Merge and colour lookups take the real index, while the fixed-column test, OnFooterPaint
        // and PaintCellContent take the grid's own c. Mixing the two would address another column
        // wherever they differ.
        const int rc = FGrid->RealColIndex(c);
        const bool fixed = c < FGrid->FixedCols();
        TRect R(spans[i].second, 0, spans[i + 1].second, H);
        // A merged footer cell is painted once, over its whole width; the
        // other cells of the area leave it alone.
        if (FGrid->IsMergedCell(rc, last)) {
            if (!FGrid->IsBaseCell(rc, last))
                continue;
            const int span = std::max(FGrid->CellSpan(rc, last).X, 0);
            // The span counts the columns after the base cell: a span of 2 at i = 1 ends at pair 4
            // and so covers entries 1 to 3. The limit stops a merge that reaches past the last
            // column at the end pair.
            const size_t end = std::min(i + 1 + size_t(span), spans.size() - 1);
            R.Right = spans[end].second;
        }
        // The cell's edges keep their sides in reading order: the light
        // edge leads, the separator trails.
        const int leadX = MirrorX(R.Left), trailX = MirrorX(R.Right - 1);
        // R is mirrored after leadX and trailX are taken, because MirrorX expects left-to-right
        // positions. In a panel 200 wide, a cell at 20..70 gets its leading edge at 179, its
        // trailing edge at 130 and the rectangle 130..180.
        R = Mirror(R);

        if (!fixed) {
            TBrush brush;
            brush.SetColor(ff->Color());
            TFont font;
            font.Assign(*FGrid->Font());
            // The footer colour is the default, the event may change it, and a colour stored for
            // the cell overrides both. The local font merely serves the event call; nothing here
            // draws with it.
            if (FGrid->OnGetCellColor)
                FGrid->OnGetCellColor(FGrid, last, rc, TGridDrawState{gdFixed}, &brush, &font);
            if (FGrid->Colors(rc, last) != clNone)
                brush.SetColor(FGrid->Colors(rc, last));
            // The strip already has the footer colour, so a fill is needed just for a different
            // one.
            if (brush.Color() != ff->Color()) {
                C.Brush()->SetColor(brush.Color());
                C.FillRect(R);
            }
        }

        if (opts.Contains(goFixedVertLine)) {
            if (softEdge) {
                C.Pen()->SetColor(clWhite);
                C.MoveTo(leadX, R.Top);
                C.LineTo(leadX, R.Bottom);
            }
            TColor sep = FGrid->GridFixedLineColor();
            // Fixed columns, and all columns in the Vista look, keep the grid's own fixed-line
            // colour.
            if (!fixed && look != TGridLook::glVista)
                sep = SeparatorGrey;
            C.Pen()->SetColor(sep);
            C.MoveTo(trailX, R.Top);
            C.LineTo(trailX, R.Bottom);
        }
        if (opts.Contains(goFixedHorzLine)) {
            C.Pen()->SetColor(FGrid->GridLineColor());
            C.MoveTo(R.Left, R.Top);
            C.LineTo(R.Right, R.Top);
        }

        // A handler replaces the cell's content, but the fill and the lines are already under it.
        if (FGrid->OnFooterPaint) {
            FGrid->OnFooterPaint(FGrid, c, R, &C);
        } else {
            // The painter takes the grid's colours and fonts for the cell;
            // the footer fill underneath stays.
            const TColor fill = C.Brush()->Color();
            FGrid->PaintCellContent(&C, c, last, R, TGridDrawState{gdFixed});
            C.Brush()->SetColor(fill);
        }
    }
}

void TFooterPanel::PaintPreview(TCanvas &C, int W, bool Template)
{
    TFloatingFooter *ff = FGrid->FloatingFooter();
    const int H = ClientHeight();
    const TRect area = Mirror(TRect(0, 0, W, H));
    C.Brush()->SetColor(ff->Color());
    C.FillRect(area);
    // A raised edge: white top and left, grey bottom and right (the light
    // comes from the same side in both reading orders).
    C.Pen()->SetColor(clWhite);
    C.MoveTo(area.Left, H - 1);
    C.LineTo(area.Left, 0);
    C.LineTo(area.Right - 1, 0);
    C.Pen()->SetColor(SeparatorGrey);
    // The pen position carries over from the white run, so the grey continues from the top right
    // corner.
    C.LineTo(area.Right - 1, H - 1);
    C.LineTo(area.Left, H - 1);
    const TRect inner(area.Left + 1, 1, area.Right - 1, H - 1);

    if (Template) {
        // At design time the raw template shows, with its placeholders and markup unexpanded. The
        // clear brush keeps the text from painting a box over the fill.
        if (FGrid->InDesignMode()) {
            C.Font()->Assign(*FGrid->Font());
            C.Brush()->SetStyle(bsClear);
            C.DrawText(ff->CustomTemplate(), Mirror(TRect(2, 2, W - 2, H)), DT_SINGLELINE | DT_NOPREFIX);
            C.Brush()->SetStyle(bsSolid);
        } else {
            C.Font()->Assign(*FGrid->Font());
            THTMLDrawArgs args;
            args.ImageList = FGrid->GridImages();
            args.LinkColor = FGrid->URLColor();
            args.HoverAnchorIndex = -1;
            args.Window = this;
            THTMLDrawResult out;
            HTMLDrawText(C, TemplateText(), Mirror(TRect(2, 2, W - 2, H)), args, out);
        }
    } else if (FGrid->OnFooterPaint) {
        // The handler's rectangle leaves out the raised edge. The column is passed as set, without
        // the range check of the branch below.
        FGrid->OnFooterPaint(FGrid, ff->Column(), inner, &C);
    } else if (ff->Column() >= 0 && ff->Column() < FGrid->ColCount() && FGrid->Row() >= 0
               && FGrid->Row() < FGrid->RowCount()) {
        // The preview is no selection: its text keeps a plain black.
        const TColor saved = FGrid->FSelectionTextColor;
        FGrid->FSelectionTextColor = clBlack;
        const TColor fill = C.Brush()->Color();
        FGrid->PaintCellContent(&C, ff->Column(), FGrid->Row(), inner, TGridDrawState{});
        C.Brush()->SetColor(fill);
        FGrid->FSelectionTextColor = saved;
    }
    if (W < ClientWidth()) {
        // The solid style is set again because a handler may have left another one.
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(FGrid->Color());
        C.FillRect(Mirror(TRect(W, 0, ClientWidth(), H)));
    }
}

// ---- hints and clicks -------------------------------------------------------------------------------

bool TFooterPanel::HintRequest(int X, int Y, QString &HintStr)
{
    (void)Y;
    TFloatingFooter *ff = FGrid->FloatingFooter();
    const int col = ColumnAt(X);
    // The event is asked even while ShowHint is off; the return value alone then holds the hint
    // back. The row reported is the last one in every footer style.
    if (col >= 0 && FGrid->OnGridHint)
        FGrid->OnGridHint(FGrid, FGrid->RowCount() - 1, col, HintStr);
    if (ff->ShowHint())
        FLastHintCol = col;
    return ff->ShowHint();
}

void TFooterPanel::MouseMove(TShiftState shift, int x, int y)
{
    TPanel::MouseMove(shift, x, y);
    if (!FGrid->FloatingFooter()->ShowHint())
        return;
    const int col = ColumnAt(x);
    if (FLastHintCol != -1 && col != FLastHintCol) {
        // Another column: the shown hint goes, so that this column's shows.
        QToolTip::hideText();
        // Further moves do nothing until the next hint request sets a column again.
        FLastHintCol = -1;
    }
}

void TFooterPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TPanel::MouseUp(button, shift, x, y);
    // OnClick comes first and for a release of any button at any x.
    if (FGrid->OnClick)
        FGrid->OnClick(FGrid);
    // A release right of the last column has no column to report.
    const int col = ColumnAt(x);
    if (col >= 0 && FGrid->OnClickCell)
        FGrid->OnClickCell(FGrid, FGrid->RowCount() - 1, col);
}

void TFooterPanel::WndProc(TMessage &message)
{
    // Without this, a return to the panel would be compared with the column of an earlier visit.
    if (message.Msg == CM_MOUSELEAVE)
        FLastHintCol = -1;
    TPanel::WndProc(message);
}

bool TFooterPanel::HandleNativeEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString hint;
        if (HintRequest(help->pos().x(), help->pos().y(), hint) && !hint.isEmpty())
            QToolTip::showText(help->globalPos(), hint, Handle());
        else
            QToolTip::hideText();
        // The event counts as handled even without a hint, so the base class does not get it.
        return true;
    }
    return TPanel::HandleNativeEvent(event);
}
