// The text of a cell (plain, mini-HTML or rich), the cell's own borders and
// the grid's background bitmap or gradient behind a cell.

#include "controls/grid/paint/grid_cell_paint.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/core/grid_text.h"
#include "controls/html/html_draw.h"
#include "controls/html/html_text.h"
#include "controls/style/loom_draw.h"

#include "platform/gfx/bitmap.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/stringlist.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr unsigned HAlignFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER}; // taLeftJustify, taRightJustify, taCenter
constexpr unsigned VAlignFlags[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};

unsigned HFlag(TAlignment a) { return HAlignFlags[static_cast<int>(a)]; }
unsigned VFlag(TVAlignment a) { return VAlignFlags[static_cast<int>(a)]; }

// The characters one line of a room Width pixels wide can show: two a pixel
// (no font shows more), and a few for a glyph's overhang past the edge.
qsizetype ShownLineCharacters(int Width) { return 2 * qsizetype(std::max(0, Width)) + 64; }

} // namespace

bool TLoomStringGrid::IsSortHeaderCell(int ACol, int RCol, int ARow)
{
    if (!FSortSettings->Show() || FixedRows() <= 0)
        return false;
    if (!IsSortIndicatorCell(ACol, ARow))
        return false;
    const bool sortCol = RCol == FSortSettings->Column();
    bool inIndex = false;
    for (int i = 0; i < FSortIndexes->Count(); ++i)
        if ((FSortIndexes->Items(i) & 0xFFFF) == RCol)
            inIndex = true;
    return (sortCol || inIndex) && ACol >= FixedCols();
}

void TLoomStringGrid::PaintCellText(TCanvas &C, TCellPaint &P)
{
    const int ACol = P.DCol;
    const int ARow = P.Row;
    TColor link = FURLColor;
    const bool fixedCell = IsFixedByQuery(ACol, ARow);

    // Colours of a selected cell.
    const bool rowSelected = Options().Contains(goRowSelect) && FMouseActions->DisjunctRowSelect()
                             && P.RCol >= FixedCols() && P.RCol < ColCount() - FFixedRightCols && RowSelect(P.SelRow);
    if ((P.State.Contains(gdSelected) || rowSelected) && !fixedCell) {
        if (FShowSelection) {
            if (FSelectionColor != clNone)
                C.Brush()->SetColor(FSelectionColor);
            if (FSelectionTextColor != clNone && Enabled())
                C.Font()->SetColor(FSelectionTextColor);
            link = FSelectionTextColor;
        }
        const bool hasCheck = P.Graphic
                              && (P.Graphic->CellType() == ctCheckBox || P.Graphic->CellType() == ctDataCheckBox
                                  || P.Graphic->CellType() == ctVirtCheckBox);
        if ((!GridFocused() || hasCheck) && !FShowSelection) {
            C.Brush()->SetColor(FUnselBrush);
            C.Font()->SetColor(FUnselFont);
            link = FURLColor;
        }
    }

    // A long text's kind and line breaks are searched for once while it is
    // the same string (see TLongTextFacts): a repaint looks only at what shows.
    gridtext::TLongTextFacts &facts = LongTextFacts();
    facts.Forget();
    QString text = ShownCellText(P.RCol, ARow);
    // A cell in the wide form shows its characters by the plain path.
    int kind = IsWideCell(P.RCol, ARow) ? 0 : facts.Kind(text, FEnableHTML);
    if (kind == 3) {
        text = GetCellValue(P.RCol, ARow);
        kind = facts.Kind(text, FEnableHTML);
    }
    bool password = false;
    DoIsPasswordCell(P.RCol, ARow, password);
    if (password) // as many as the cell can show of one line of them, wrapped or not
        text = QString(std::min(text.size(), ShownLineCharacters(P.R.Width()) * (std::max(0, P.R.Height()) + 2)),
                       FPasswordChar);

    TRect tr = P.R;
    tr.Top -= P.ScrollOffset;
    if (fixedCell) {
        tr.Left += GridLineWidth();
        tr.Top += GridLineWidth();
    }

    if (P.FilterGlyph)
        PaintFilterGlyph(C, P.RCol, tr);

    // A normal cell left out of a disjunct selection goes back to the plain colours.
    if (ACol >= FixedCols() && ARow >= FixedRows() && !FMouseDownMove
        && ((FMouseActions->DisjunctRowSelect() && !RowSelect(P.SelRow))
            || (FMouseActions->DisjunctColSelect() && !ColSelect(P.RCol)))) {
        link = FURLColor;
        C.Brush()->SetColor(Color());
        C.Font()->SetColor(Font()->Color());
        DoGetCellColor(P.RCol, ARow, P.State, C.Brush(), C.Font());
        if (FZoomFactor != 0)
            C.Font()->SetSize(C.Font()->Size() + FZoomFactor);
    }

    const TBackgroundCells bgCells = FBackGround->Cells();
    const bool bgMatch = P.State.Contains(gdFixed) ? (bgCells == bcFixed || bgCells == bcAll)
                                                   : (bgCells == bcNormal || bgCells == bcAll);
    const TColor ownColor = PropsAt(P.RCol, ARow) ? PropsAt(P.RCol, ARow)->BrushColor() : clNone;
    if (!FBackGround->Bitmap()->Empty() && ownColor == clNone && bgMatch
        && !(FShowSelection && P.State.Contains(gdSelected))) {
        // A normal cell's content starts a grid line's width inside its left
        // and top edges, past a strip of the cell that no grid line covers:
        // the picture fills that strip too, or every cell would frame its
        // tiles with a seam of the cell colour.
        const int inset = P.State.Contains(gdFixed) ? GridLineWidth() - 1 : GridLineWidth();
        PaintCellBackgroundBitmap(C, P, TRect(P.R.Left - inset, P.R.Top - inset, P.R.Right, P.R.Bottom));
    }
    if ((FBackGround->Display() == bdGradientHorz || FBackGround->Display() == bdGradientVert) && bgMatch) {
        const TCellType t = GetCellType(P.RCol, ARow);
        const bool controlCell =
            t == ctCheckBox || t == ctDataCheckBox || t == ctRadio || t == ctButton || t == ctRadioButton;
        const bool sel = P.State.Contains(gdSelected);
        const bool foc = P.State.Contains(gdFocused);
        if ((ownColor == clNone || controlCell)
            && (((!sel || foc) && (!foc || !Options().Contains(goDrawFocusSelected))) || !FShowSelection))
            PaintCellBackgroundGradient(C, TRect(P.R.Left - 1, P.R.Top - GridLineWidth(), P.R.Right,
                                                 P.R.Bottom + GridLineWidth() - 1));
    }

    // Selection rectangle around the selected block.
    if (!FPrintPaint && FSelectionRectangle && !fixedCell && IsSelected(ACol, ARow)) {
        TGridRect s = Selection();
        const int left = std::min(s.Left, s.Right), right = std::max(s.Left, s.Right);
        const int top = std::min(s.Top, s.Bottom), bottom = std::max(s.Top, s.Bottom);
        const int g = GridLineWidth();
        C.Pen()->SetColor(FSelectionRectangleColor);
        C.Pen()->SetWidth(2);
        const TRect r = P.R;
        if (ACol == left) {
            C.MoveTo(r.Left - g + 1, r.Bottom);
            C.LineTo(r.Left - g + 1, r.Top - g);
        }
        if (ACol == right) {
            C.MoveTo(r.Right - 1, r.Bottom);
            C.LineTo(r.Right - 1, r.Top - g);
        }
        if (ARow == top) {
            C.MoveTo(r.Left - g, r.Top - g + 1);
            C.LineTo(ACol == right ? r.Right - 1 : r.Right, r.Top - g + 1);
        }
        if (ARow == bottom) {
            C.MoveTo(r.Left - g, r.Bottom);
            C.LineTo(ACol == right ? r.Right - 1 : r.Right, r.Bottom);
            if (FSelectionResizer && ACol == right) {
                const TColor b = C.Brush()->Color();
                C.Brush()->SetColor(FSelectionRectangleColor);
                C.FillRect(TRect(r.Right - 4, r.Bottom - 4, r.Right, r.Bottom));
                C.Brush()->SetColor(b);
            }
        }
        C.Pen()->SetWidth(1);
    }

    if (!P.DrawText)
        return;

    tr.Left += FXYOffset.X;
    tr.Top += FXYOffset.Y;
    if (!FXYOffsetTopLeftOnly)
        tr.Right -= FXYOffset.X;

    int sortExtra = 0;
    if (P.Graphic) {
        const int w = P.GW;
        if (P.HA == taLeftJustify) {
            if (P.GHA == haBeforeText)
                tr.Left += w;
            if (P.GHA == haBeforeText || P.GHA == haLeft)
                sortExtra = w;
        }
        if (P.GHA == haAfterText && P.HA == taLeftJustify)
            tr.Right -= w;
        if (P.HA != taLeftJustify && P.GHA == haBeforeText)
            tr.Left += w;
        if (P.GVA == vaAboveText)
            tr.Top += P.GH;
        if (P.GVA == vaUnderText)
            tr.Bottom -= P.GH;
    }
    if (GridHasNodes() && P.RCol == 0 && !(P.Graphic && P.Graphic->CellType() == ctNode))
        tr.Left += NodeIndentOfRow(ARow);

    // Right to left the text reads from the other side of its cell. On a
    // canvas that mirrors the cells it is laid out upright in its mirrored
    // rectangle; where the cells are not mirrored (NoRTLOrientation, a picture
    // of cells on a canvas of its own) the rectangle only widens by the text
    // offset on both sides.
    const bool rtl = UseRightToLeftAlignment();
    auto textRect = [&](const TRect &r) {
        if (!rtl)
            return r;
        if (C.Mirrored())
            return C.MirrorRect(r);
        if (C.MirrorWidth() > 0)
            return r; // already drawn upright by the caller
        return TRect(r.Left - FXYOffset.X, r.Top, r.Right + FXYOffset.X, r.Bottom);
    };

    const bool sortHeader = ARow == FixedRows() - 1 && IsSortHeaderCell(ACol, P.RCol, ARow);
    auto sortY = [&](const TRect &r) {
        if (P.VA == vtaTop)
            return r.Top + 8;
        if (P.VA == vtaCenter)
            return r.Top + r.Height() / 2;
        return r.Bottom - 8;
    };

    if (kind == 1) {
        if (P.FilterGlyph)
            tr.Right -= 18;
        tr.Left -= 1;
        if (sortHeader)
            tr.Right -= 10;
        THTMLDrawArgs args;
        args.ImageList = GetCellImageList(P.RCol, ARow);
        args.LinkColor = link;
        args.ShadowColor = 0x808080;
        args.HoverAnchorIndex = -1;
        args.BlinkVisible = !FEnableBlink || FBlinkOn;
        args.SelectedCell = P.State.Contains(gdSelected);
        args.Window = this;
        args.ReadingOrder = rtl ? 1 : 0;
        THTMLDrawResult out;
        C.SetBkMode(TRANSPARENT);
        {
            const TRect at = textRect(tr);
            TCanvas::TUpright upright(C);
            HTMLDrawText(C, text, at, args, out);
        }
        if (sortHeader)
            PaintSortGlyph(&C, P.RCol, sortY(P.R), tr.Right + 2);
        P.TextWidth = out.MaxLineWidth + 2;
        return;
    }
    if (kind == 2) {
        // The brush colour clears the text area unless a selection look
        // shows through, then the rich text paints over it.
        C.Pen()->SetColor(C.Brush()->Color());
        if (!P.State.Contains(gdSelected) || P.State.Contains(gdFocused) || FSelectionColor != clNone)
            C.FillRect(tr);
        {
            const TRect at = textRect(tr);
            TCanvas::TUpright upright(C);
            PaintRichCell(P.RCol, ARow, at, C);
        }
        C.Font()->SetColor(clBlack);
        return;
    }

    // The text makes room for the sort glyph; the glyph itself is placed
    // from the text rectangle as it was.
    const int glyphLeft = tr.Left;
    if (sortHeader && P.HA == taCenter)
        tr.Left += 10;
    // A cell shows a few lines of its text: only what they can show is laid
    // out and drawn, the same as the whole text would show (a cell may hold
    // megabytes, and a paint comes at every scroll and hover). Wrapped from
    // the top, that is its first lines; on one line, the part its alignment
    // shows.
    const int lineHeight = std::max(1, C.TextHeight(QStringLiteral("hg")));
    const qsizetype lineChars = ShownLineCharacters(tr.Width());
    const qsizetype shownLines = std::max(0, tr.Height()) / lineHeight + 2;
    QString start = gridtext::ShownParagraphs(text, shownLines, shownLines * lineChars);
    // A link is what shows of it: its scheme (found in what shows) is left
    // out of the text's start.
    const bool url = FURLShow && gridtext::IsURL(start);
    const TFontStyles keepStyle = C.Font()->Style();
    qsizetype from = 0;
    if (url) {
        if (!FURLFull) {
            // As StripURLScheme on the whole text: from its first "://",
            // else after a "mailto:" it starts with.
            qsizetype scheme = start.indexOf(QStringLiteral("://"));
            if (scheme < 0 && start.size() < text.size())
                scheme = text.indexOf(QStringLiteral("://"), std::max<qsizetype>(0, start.size() - 2));
            from = scheme >= 0 ? scheme + 3
                               : text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ? 7 : 0;
            start = gridtext::ShownParagraphs(text.mid(from, shownLines * lineChars + 2), shownLines,
                                              shownLines * lineChars);
        }
        C.Font()->SetStyle(keepStyle + fsUnderline);
        C.Font()->SetColor(link);
    }
    // One line unless the cell wraps or shows its lines (a line break past
    // what is kept is looked for only where that decides it, once a text).
    const auto firstCR = [&] {
        const qsizetype cr = facts.FirstCR(text);
        return cr < from && cr >= 0 ? text.indexOf(u'\r', from) : cr;
    };
    const bool oneLine = !P.WW && (!FMultilineCells || (!start.contains(u'\r') && firstCR() < 0));
    unsigned flags = DT_EDITCONTROL;
    if (oneLine) {
        flags = DT_SINGLELINE;
        if (FEnhTextSize)
            flags |= DT_END_ELLIPSIS;
    } else if (P.WW && !FMultilineCells && FEnhTextSize) {
        flags |= DT_END_ELLIPSIS;
    }
    // A word wider than the cell stays one word, cut where the cut shows:
    // broken where it stops fitting, with the cell's last line left out, a
    // header reads "Descripti" over "on" and 100000000 reads "1000000". A
    // text whose lines do not all show marks the cut at the end of the last
    // line that does: "Drucker Süd Etage 3" would read as "Drucker Süd".
    // The mark is an ellipsis, whatever the grid's EnhTextSize: a glyph cut
    // at the edge can leave a glyph of its own ("m" cut to "n", "z" to ":"),
    // and "Durchfluss m³/h" read as a whole "Durchfluss n". Text read right
    // to left is laid out unmarked, its end on the other side.
    flags |= DT_EXPANDTABS | DT_NOPREFIX | DT_KEEPWORDS | DT_MARKCUT | HFlag(P.HA) | VFlag(P.VA);
    if (!rtl)
        flags |= DT_END_ELLIPSIS;
    FVAlignFlag = int(VFlag(P.VA));
    if (P.WW || FMultilineCells)
        flags |= DT_WORDBREAK | DT_EDITCONTROL;
    else
        flags |= DT_SINGLELINE;
    if (rtl) {
        // Read right to left: the alignment turns round with the reading.
        if (flags & DT_RIGHT)
            flags &= ~DT_RIGHT;
        else if (!(flags & DT_CENTER))
            flags |= DT_RIGHT;
        flags |= DT_RTLREADING;
    }
    if (oneLine) {
        // Of a line too long for the cell its start shows, cut at its end
        // whatever its alignment; read right to left, its end or middle
        // where it is aligned so. The first line's end is searched for once
        // a text.
        const int align = (flags & DT_END_ELLIPSIS) || !(flags & DT_RTLREADING) ? 0
                          : (flags & DT_RIGHT)                                  ? 1
                          : (flags & DT_CENTER)                                 ? 2
                                                                                : 0;
        if (align == 0) {
            text = gridtext::ShownFirstLineStart(from > 0 ? text.mid(from, lineChars) : text, lineChars);
        } else {
            qsizetype lineEnd = facts.FirstBreak(text);
            if (lineEnd >= 0 && lineEnd < from)
                lineEnd = gridtext::FirstLineBreak(QStringView(text).sliced(from)) + from;
            const qsizetype end = lineEnd < from ? text.size() : lineEnd;
            const qsizetype size = std::max<qsizetype>(0, end - from);
            const qsizetype at = align == 1 ? std::max(from, end - lineChars)
                                            : from + (size > lineChars ? (size - lineChars) / 2 : 0);
            text = text.mid(at, std::min(lineChars, end - at));
        }
    } else {
        text = start;
    }
    FPlainCellCharactersDrawn += text.size();
    C.SetBkMode(TRANSPARENT);
    if (P.FilterGlyph)
        tr.Right -= 16;
    int measured = 0;
    if ((P.Graphic || sortHeader) && !text.isEmpty()) {
        TRect m = tr;
        C.DrawText(text, m, flags | DT_CALCRECT);
        measured = m.Width();
        if (P.Graphic)
            P.TextWidth = measured + 2;
    }
    {
        const TRect at = textRect(tr);
        TCanvas::TUpright upright(C);
        if (!text.isEmpty())
            C.DrawText(text, at, flags);
        // The error range of a value cell: a red zigzag under those characters.
        if (const TCellGraphic *g = GetCellGraphic(P.RCol, ARow);
            g && (g->CellType() == ctEmpty || g->CellType() == ctValue) && g->CellErrLen() > 0)
            DrawErrorUnderline(C, text, at, C.TextHeight(QStringLiteral("hg")), g->CellErrFrom(), g->CellErrLen());
    }
    if (sortHeader) {
        const int w = std::max(0, std::min(tr.Right - glyphLeft - 16, measured));
        int x = glyphLeft + 8;
        if (P.HA == taLeftJustify)
            x = glyphLeft + w + sortExtra + 10;
        else if (P.HA == taRightJustify)
            x = tr.Right - w - 10;
        PaintSortGlyph(&C, P.RCol, sortY(P.R), x);
    }
    if (url)
        C.Font()->SetStyle(keepStyle);
}

void TLoomStringGrid::SetFilterDropDownRow(int Value)
{
    FFilterDropDownRow = Value;
    Invalidate();
}

bool TLoomStringGrid::ColumnHasFilterList(int ACol)
{
    // Asked for every cell of the filter row at every paint, so the list is
    // not built (that reads the whole column; it is done when it opens).
    // A column grid offers each column's own list.
    if (const auto *grid = dynamic_cast<const TLoomColumnGrid *>(this)) {
        const TGridColumnItem *item = grid->ItemOf(ACol);
        return item && item->Filter()->Count() > 0;
    }
    // An automatic list holds a text per row, and the clearing entry.
    const bool autoList = FFilterDropDownAuto && (ACol >= FixedCols() || FFilterDropDownColumns == fdAll)
                          && (RowCount() - FFixedFooters > FixedRows() || !FFilterDropDownClear.isEmpty()
                              || (!FFilterIncremental && NumHiddenRows() > 0));
    if (!OnGetColumnFilter)
        return autoList;
    // The handler sees a list that is empty or not as the real one would be.
    TStringList list;
    if (autoList)
        list.Add(FFilterDropDownClear);
    OnGetColumnFilter(this, ACol, &list);
    return list.Count() > 0;
}

void TLoomStringGrid::PaintFilterGlyph(TCanvas &C, int RCol, const TRect &R)
{
    bool filtered = false;
    if (FFilterActive)
        for (int i = 0; i < FFilter->Count(); ++i)
            filtered = filtered || FFilter->Items(i)->Column() == RCol;
    TBitmap *glyph = filtered ? FFilterDropDown->GlyphActive() : FFilterDropDown->Glyph();
    if (glyph->Empty()) {
        DrawResourceBitmap(C, FixedColor(), TRect(R.Right - 16, R.Top, R.Right, R.Bottom), QStringLiteral("LSGFILT"));
        return;
    }
    TBitmap bmp;
    bmp.Assign(*glyph);
    bmp.SetTransparent(true);
    C.Draw(R.Right - 16, R.Top, bmp);
}

void TLoomStringGrid::PaintCellBorders(TCanvas &C, int RCol, int ARow, TRect ARect)
{
    TPen keep;
    keep.Assign(*C.Pen());
    TCellBorders borders;
    DoGetCellBorder(RCol, ARow, C.Pen(), borders);
    TPen lp, tp, rp, bp;
    lp.Assign(*C.Pen());
    tp.Assign(*C.Pen());
    rp.Assign(*C.Pen());
    bp.Assign(*C.Pen());
    if (OnGetCellBorderProp)
        OnGetCellBorderProp(this, ARow, RCol, &lp, &tp, &rp, &bp);
    const int half = (C.Pen()->Width() + 1) / 2;
    const int dx = Options().Contains(goVertLine) ? half : 0;
    const int dy = Options().Contains(goHorzLine) ? half : 0;
    ARect.Left += dx;
    ARect.Bottom -= dy;
    if (borders.Contains(cbLeft)) {
        C.SetPen(lp);
        C.MoveTo(std::max(0, ARect.Left), ARect.Top);
        C.LineTo(std::max(0, ARect.Left), ARect.Bottom);
    }
    ARect.Right -= dx;
    if (borders.Contains(cbRight)) {
        C.SetPen(rp);
        C.MoveTo(ARect.Right - 1, ARect.Top);
        C.LineTo(ARect.Right - 1, ARect.Bottom);
    }
    if (borders.Contains(cbTop)) {
        C.SetPen(tp);
        ARect.Top += dy;
        const int y = GridLineWidth() != 0 ? std::max(0, ARect.Top - GridLineWidth()) : ARect.Top + 1;
        C.MoveTo(ARect.Left, y);
        C.LineTo(ARect.Right, y);
    }
    if (borders.Contains(cbBottom)) {
        C.SetPen(bp);
        C.MoveTo(ARect.Left - GridLineWidth() - 1, ARect.Bottom - 1);
        C.LineTo(ARect.Right, ARect.Bottom - 1);
    }
    C.SetPen(keep);
}

void TLoomStringGrid::PaintCellBackgroundGradient(TCanvas &C, const TRect &R)
{
    const bool horz = FBackGround->Display() == bdGradientHorz;
    const int extent = horz ? Width() : Height();
    const int a = horz ? R.Left : R.Top;
    const int b = horz ? R.Right : R.Bottom;
    const TColor from = InterpolateColor(FBackGround->Color(), FBackGround->ColorTo(), 0, extent, a);
    const TColor to = InterpolateColor(FBackGround->Color(), FBackGround->ColorTo(), 0, extent, b);
    const TColor keepBrush = C.Brush()->Color();
    const TColor keepPen = C.Pen()->Color();
    DrawGradient(C, from, to, 128, R, horz);
    C.Brush()->SetColor(keepBrush);
    C.Pen()->SetColor(keepPen);
}

void TLoomStringGrid::PaintCellBackgroundBitmap(TCanvas &C, TCellPaint &P, const TRect &R)
{
    TBitmap &bmp = *FBackGround->Bitmap();
    const int bw = bmp.Width();
    const int bh = bmp.Height();
    if (bw <= 0 || bh <= 0)
        return;
    const QImage img = bmp.ToImage();
    if (FBackGround->Display() != bdTile) {
        // Placed once at (Left, Top).
        const TRect place(FBackGround->Left(), FBackGround->Top(), FBackGround->Left() + bw, FBackGround->Top() + bh);
        const int l = std::max(R.Left, place.Left), t = std::max(R.Top, place.Top);
        const int r = std::min(R.Right, place.Right), b = std::min(R.Bottom, place.Bottom);
        if (r <= l || b <= t)
            return;
        TBitmap part;
        part.LoadFromImage(img.copy(l - place.Left, t - place.Top, r - l, b - t));
        C.Draw(l, t, part);
        return;
    }
    // Tiles anchored to the cells, not to the window.
    const bool fromFixed = FBackGround->Cells() != bcNormal;
    int phaseX = 0;
    for (int c = fromFixed ? 0 : FixedCols(); c < P.RCol; ++c)
        phaseX += ColWidths(c);
    int phaseY = 0;
    for (int r = fromFixed ? 0 : FixedRows(); r < P.Row; ++r)
        phaseY += RowHeights(r);
    phaseX %= bw;
    phaseY %= bh;
    C.Save();
    C.IntersectClipRect(R);
    for (int y = R.Top - 1 - phaseY; y < R.Bottom; y += bh)
        for (int x = R.Left - 1 - phaseX; x < R.Right; x += bw) {
            TBitmap tile;
            tile.LoadFromImage(img);
            C.Draw(x, y, tile);
        }
    C.Restore();
}
