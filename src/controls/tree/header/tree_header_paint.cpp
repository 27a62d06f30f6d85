// Painting of the header: the cell layout of one column (caption, glyph, sort
// arrow), the buffered strip with fixed columns that never scroll, and the
// classic button looks of the three header styles.

#include "controls/tree/header/tree_header.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"

#include <algorithm>

namespace {

// Integer division rounds toward zero, also for negative values: Half(7) is 3 and Half(-7) is -3.
// The layout passes negative values when the content is larger than the cell.
int Half(int v)
{
    return v / 2;
}

// The sort arrows and drop marks of the header are 16 x 16 pictures drawn in
// code: ascending points up, descending down; drop marks are a bar with an
// arrow toward the gap.
constexpr int UtilityImageSize = 16;

// x and y are the corner of the 16 x 16 picture, not of the arrow, which keeps to offsets 4 to 11
// across and 6 to 10 down. Pen and brush share one color, so the outline blends into the fill.
void DrawSortArrow(TCanvas &canvas, int x, int y, bool ascending)
{
    canvas.Pen()->SetColor(clBtnShadow);
    canvas.Brush()->SetColor(clBtnShadow);
    canvas.Brush()->SetStyle(bsSolid);
    if (ascending)
        canvas.Polygon({TPoint(x + 4, y + 10), TPoint(x + 11, y + 10), TPoint(x + 8, y + 6), TPoint(x + 7, y + 6)});
    else
        canvas.Polygon({TPoint(x + 4, y + 6), TPoint(x + 11, y + 6), TPoint(x + 8, y + 10), TPoint(x + 7, y + 10)});
}

void DrawDropMarkImage(TCanvas &canvas, int x, int y, bool left)
{
    canvas.Brush()->SetColor(clHighlight);
    canvas.Brush()->SetStyle(bsSolid);
    // The bar is two pixels wide and sits at the outer edge of the picture: it starts at x for a
    // left mark and at x + 14 for a right one.
    const int bar = left ? x : x + UtilityImageSize - 2;
    canvas.FillRect(TRect(bar, y + 1, bar + 2, y + UtilityImageSize - 1));
    canvas.Pen()->SetColor(clHighlight);
    if (left)
        canvas.Polygon({TPoint(x + 3, y + 8), TPoint(x + 8, y + 4), TPoint(x + 8, y + 12)});
    else
        canvas.Polygon({TPoint(x + 12, y + 8), TPoint(x + 7, y + 4), TPoint(x + 7, y + 12)});
}

struct TEdgeStyle
{
    unsigned Edge;
    unsigned Flags;
};

// Picks what DrawEdge receives for each button state. A style outside the three cases leaves the
// results untouched, so the caller must initialize them. Only hsPlates has a hot look that differs
// from the normal one. PaintCell adds BF_RIGHT to the normal and hot flags afterwards.
void EdgeStyles(TTreeHeaderStyle style, TEdgeStyle &normal, TEdgeStyle &pressed, TEdgeStyle &hot)
{
    switch (style) {
    case hsThickButtons:
        normal = {EDGE_RAISED, 0x380B};
        pressed = {EDGE_RAISED, 0x780F};
        hot = normal;
        break;
    case hsFlatButtons:
        normal = {BDR_RAISEDINNER, 0x280B};
        pressed = {BDR_SUNKENOUTER, 0x280F};
        hot = normal;
        break;
    case hsPlates:
        normal = {BDR_RAISEDINNER, 0x380F};
        pressed = {BDR_SUNKENOUTER, 0x280F};
        hot = {BDR_RAISEDINNER, 0x280B};
        break;
    }
}

} // namespace

namespace {
constexpr TTreeHeaderColumnLayout blGlyphLeft = TTreeHeaderColumnLayout::blGlyphLeft;
constexpr TTreeHeaderColumnLayout blGlyphRight = TTreeHeaderColumnLayout::blGlyphRight;
constexpr TTreeHeaderColumnLayout blGlyphTop = TTreeHeaderColumnLayout::blGlyphTop;
constexpr TTreeHeaderColumnLayout blGlyphBottom = TTreeHeaderColumnLayout::blGlyphBottom;
} // namespace

// Works in coordinates relative to the client rectangle and adds client.Left and client.Top at the
// end. First each part gets its wished place from alignment and layout; then the parts are limited
// to the cell in order of priority: sort glyph, header glyph, caption. It also fills FCaptionText,
// which PaintCell draws for wrapped captions, so it has to run before the caption is painted.
TCaptionLayout TNodeTreeColumn::LayoutCaptionAndGlyphs(TCanvas &canvas, const TRect &client, unsigned drawFormat,
                                                       bool showSortGlyph, bool showHeaderGlyph)
{
    TCaptionLayout out;
    TTreeHeader *header = Header();
    // Margins and gaps far beyond any cell (a damaged record) are limited so
    // that the arithmetic below stays within range.
    const int margin = std::clamp(FMargin, 0, 1 << 20);
    const int spacing = std::clamp(FSpacing, -(1 << 20), 1 << 20);
    const QString caption = GetText();
    const bool hasText = !caption.isEmpty();
    if (!hasText && !showHeaderGlyph && !showSortGlyph)
        return out;
    TAlignment alignment = CaptionAlignment();
    const bool rtl = FBiDiMode != bdLeftToRight;
    // From here on the alignment means the physical side of the cell. Centered captions need no
    // swap.
    if (rtl && alignment != taCenter)
        alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    const int w = client.Width();
    const int h = client.Height();

    TPoint glyph(0, 0);
    if (showHeaderGlyph && header) {
        // A check box takes precedence over the column image. Without an image list the glyph
        // stays 0 x 0, but showHeaderGlyph remains true, so the spacing beside it still counts.
        if (FCheckBox) {
            if (TImageList *checks = header->FHost->HeaderHostCheckImages())
                glyph = TPoint(checks->Width(), checks->Height());
        } else if (header->FImages) {
            glyph = TPoint(header->FImages->Width(), header->FImages->Height());
        }
    }
    TPoint sort(0, 0);
    if (showSortGlyph)
        sort = TTreeHeader::SortGlyphSize();
    out.SortGlyphSize = sort;
    out.SortGlyphPos.Y = Half(h - sort.Y);

    TPoint text(0, 0);
    // The gap next to the caption. It stays 0 without a caption, so that a glyph on its own is
    // centered exactly.
    int s = 0;
    if (hasText) {
        s = spacing;
        if (FOptions.Contains(coWrapCaption)) {
            // The wrapped caption is stored once and kept until something empties it, whereas the
            // branch without wrapping overwrites it on each layout.
            if (FCaptionText.isEmpty())
                FCaptionText = caption;
            TRect calc(client.Left, client.Top, client.Left + std::max(w, 1), client.Top + 1);
            // DT_CALCRECT only measures: the rectangle's height becomes that of the wrapped lines.
            // The width passed in is at least 1, even in a cell with no room.
            canvas.DrawText(FCaptionText, calc, drawFormat | DT_CALCRECT | DT_WORDBREAK);
            // A wrapped caption claims the whole width; the alignment flags in drawFormat place
            // its lines within that when it is drawn.
            text = TPoint(w, calc.Height());
        } else {
            FCaptionText = caption;
            // The two extra pixels make the text rectangle wider than the measured text, so a
            // caption that is not cut below passes the width test in DrawCaptionText and gets no
            // ellipsis.
            text = TPoint(canvas.TextWidth(caption) + 2, canvas.TextHeight(caption));
        }
    }

    int textLeft = 0, textTop = 0;
    TPoint glyphPos(0, 0);
    TPoint sortPos(0, out.SortGlyphPos.Y);
    if (!hasText && !showHeaderGlyph) {
        // A sort glyph on its own is centered, whatever the alignment of the caption.
        sortPos = TPoint(Half(w - sort.X), Half(h - sort.Y));
    } else {
        if (FLayout == blGlyphTop && showHeaderGlyph) {
            // Glyph, gap and caption are centered as one stack. With a height of 40, a glyph of
            // 16, a gap of 4 and text of 13, the glyph starts at Half(7) = 3 and the text at 3 +
            // 16 + 4 = 23.
            glyphPos.Y = Half(h - glyph.Y - text.Y - s);
            textTop = glyphPos.Y + glyph.Y + s;
        } else if (FLayout == blGlyphBottom && showHeaderGlyph) {
            textTop = Half(h - glyph.Y - text.Y - s);
            glyphPos.Y = textTop + text.Y + s;
        } else {
            glyphPos.Y = Half(h - glyph.Y);
            // A caption taller than the cell may start at most 5 pixels above it, so its first
            // line stays mostly in view: height 17 and text 40 give Half(-23) = -11, raised to -5.
            textTop = std::max(Half(h - text.Y), -5);
        }
        const bool sideLayout = FLayout == blGlyphLeft || FLayout == blGlyphRight;
        switch (alignment) {
        case taLeftJustify: {
            // x runs from the left margin to the right, and each part moves it past itself. With
            // margin 4, spacing 4, a left glyph of 16 and text of 50, the glyph is at 4, the text
            // at 24 and the sort glyph at 78.
            int x = margin;
            if (showSortGlyph && rtl) {
                sortPos.X = x;
                x += sort.X + spacing;
            }
            if (sideLayout) {
                if (showHeaderGlyph && FLayout == blGlyphLeft) {
                    glyphPos.X = x;
                    x += glyph.X + spacing;
                }
                textLeft = x;
                x += text.X + s;
                if (showHeaderGlyph && FLayout == blGlyphRight) {
                    glyphPos.X = x;
                    x += glyph.X + spacing;
                }
            } else {
                textLeft = x;
                if (showHeaderGlyph) {
                    // The stacked glyph is centered in the cell but never starts before x, which
                    // already lies behind a sort glyph on the left. The next x clears the wider of
                    // glyph and caption.
                    glyphPos.X = std::max(Half(w - glyph.X), x);
                    x = std::max(glyphPos.X + glyph.X + spacing, textLeft + text.X + s);
                } else {
                    x += text.X + s;
                }
            }
            if (showSortGlyph && !rtl)
                sortPos.X = x;
            break;
        }
        case taRightJustify: {
            // Mirror of the left case: x is the right end of the free space and moves left. With
            // width 100, margin 4, spacing 4 and a sort glyph of 16, the sort glyph is at 80 and
            // the rest must end at 76.
            int x = w - margin;
            if (showSortGlyph && !rtl) {
                x -= sort.X;
                sortPos.X = x;
                x -= spacing;
            }
            if (sideLayout) {
                if (showHeaderGlyph && FLayout == blGlyphRight) {
                    glyphPos.X = x - glyph.X;
                    x = glyphPos.X - spacing;
                }
                textLeft = x - text.X;
                x = textLeft - s;
                if (showHeaderGlyph && FLayout == blGlyphLeft) {
                    glyphPos.X = x - glyph.X;
                    x = glyphPos.X - spacing;
                }
            } else {
                textLeft = x - text.X;
                if (showHeaderGlyph) {
                    glyphPos.X = Half(w - glyph.X);
                    // A centered glyph that would reach into the sort glyph's space is moved left,
                    // keeping the spacing.
                    if (glyphPos.X + glyph.X + spacing > x)
                        glyphPos.X = x - glyph.X - spacing;
                    x = std::min(textLeft - s, glyphPos.X - spacing);
                } else {
                    x = textLeft - s;
                }
            }
            if (showSortGlyph && rtl)
                sortPos.X = x - sort.X;
            break;
        }
        case taCenter: {
            if (sideLayout) {
                // Glyph and caption are centered as one block; the sort glyph is not counted and
                // hangs on its end. With width 120, glyph 16, gap 4 and text 50, the block starts
                // at Half(50) = 25, the text at 45 and the sort glyph, with spacing 4, at 99.
                int start = Half(w - glyph.X - s - text.X);
                if (showHeaderGlyph && FLayout == blGlyphLeft) {
                    glyphPos.X = start;
                    start += glyph.X + s;
                }
                textLeft = start;
                if (showHeaderGlyph && FLayout == blGlyphRight)
                    glyphPos.X = textLeft + text.X + s;
            } else {
                glyphPos.X = Half(w - glyph.X);
                textLeft = Half(w - text.X);
                // In the stacked layouts only the caption gives way, by half the sort glyph's
                // width; the header glyph stays centered.
                if (showSortGlyph)
                    textLeft -= Half(sort.X);
            }
            // l and r are the outer ends of caption and glyph together, so the sort glyph clears
            // whichever reaches further.
            int l = textLeft, r = textLeft + text.X;
            if (showHeaderGlyph) {
                l = std::min(textLeft, glyphPos.X);
                r = std::max(textLeft + text.X, glyphPos.X + glyph.X);
            }
            if (showSortGlyph)
                sortPos.X = rtl ? l - spacing - sort.X : r + spacing;
            break;
        }
        }
    }

    // The room left for the parts still to be placed. Each step below narrows it, so the order of
    // the steps is the order of priority. With width 60, margin 4, spacing 4 and a sort glyph of
    // 16, the sort glyph starts at 40 at most and the rest must then end at 36.
    int minX = margin, maxX = w - margin;
    if (showSortGlyph) {
        if (!rtl) {
            if (sortPos.X + sort.X > maxX)
                sortPos.X = maxX - sort.X;
            // The caption and glyph stop at the sort glyph.
            maxX = sortPos.X - spacing;
        }
        // The left limit is applied after the right one and therefore wins: in a cell that is too
        // narrow the glyph keeps its left end and runs out on the right, where PaintHeader's
        // clipping cuts it.
        if (sortPos.X < minX)
            sortPos.X = minX;
        if (rtl)
            minX = sortPos.X + sort.X + spacing;
        out.SortGlyphPos = TPoint(sortPos.X + client.Left, sortPos.Y + client.Top);
    }
    if (showHeaderGlyph) {
        if (glyphPos.X + glyph.X > maxX)
            glyphPos.X = maxX - glyph.X;
        // Only a glyph beside the caption takes room from it; above or below, the caption keeps
        // the full range.
        if (FLayout == blGlyphRight)
            maxX = glyphPos.X - spacing;
        if (glyphPos.X < minX)
            glyphPos.X = minX;
        if (FLayout == blGlyphLeft)
            minX = glyphPos.X + glyph.X + spacing;
        // The glyph moves two pixels left, except for the image of the main column. This comes
        // after minX and maxX are settled, so the caption does not move with it.
        if (!(header && Index() == header->FMainColumn && !FCheckBox))
            glyphPos.X -= 2;
        out.GlyphPos = TPoint(glyphPos.X + client.Left, glyphPos.Y + client.Top);
    }
    if (hasText) {
        textLeft = std::max(textLeft, minX);
        TRect r(textLeft, textTop, textLeft + text.X, textTop + text.Y);
        // Only the right end is cut; the caption keeps its start. In a very narrow cell Right can
        // fall left of Left, giving a negative width.
        if (r.Right > maxX)
            r.Right = maxX;
        r = TRect(r.Left + client.Left, r.Top + client.Top, r.Right + client.Left, r.Bottom + client.Top);
        out.TextBounds = r;
    }
    return out;
}

// hOffset is added to the source position, so a larger value moves the columns left: with a fixed
// width of 50 and an offset of 30, the header from position 80 on appears at r.Left + 50. The
// fixed part is painted from position 0 and ignores the offset.
void TTreeHeader::PaintHeader(TCanvas &canvas, const TRect &r, int hOffset)
{
    const int fixedWidth = FColumns->GetVisibleFixedWidth();
    const int height = r.Height();
    // The scrolled area first, then the fixed area over it, so that scrolled
    // columns end at the fixed area's right edge.
    PaintHeader(canvas, TRect(fixedWidth + hOffset, 0, r.Right + fixedWidth + hOffset, height),
                TPoint(r.Left + fixedWidth, r.Top));
    if (fixedWidth > 0)
        PaintHeader(canvas, TRect(0, 0, std::min(r.Right, fixedWidth), height), TPoint(r.Left, r.Top));
}

// r selects a part of the header in header coordinates; target is the canvas point where its left
// top corner goes. The background is filled first, then the visible columns are painted from left
// to right until the area is full.
void TTreeHeader::PaintHeader(TCanvas &canvas, TRect r, TPoint target, int rtlOffset)
{
    if (r.IsEmpty())
        return;
    // The advanced way needs both handlers, since the query decides what the drawing handler is
    // asked for. When it is active, the simple OnHeaderDraw is not used.
    const bool advancedOwnerDraw =
        FOptions.Contains(hoOwnerDraw) && bool(OnAdvancedHeaderDraw) && bool(OnHeaderDrawQueryElements);
    const bool ownerDraw = FOptions.Contains(hoOwnerDraw) && bool(OnHeaderDraw) && !advancedOwnerDraw;
    canvas.SetFont(FFont);
    // Taken before r and target are adjusted below, so that the strip is also filled beside the
    // columns and when there is no column to paint.
    const TRect background(target.X, target.Y, target.X + r.Width(), target.Y + FHeight);
    THeaderPaintElements requested;
    THeaderPaintInfo info;
    info.TargetCanvas = &canvas;
    if (advancedOwnerDraw) {
        info.PaintRectangle = r;
        OnHeaderDrawQueryElements(this, info, requested);
    }
    if (requested.Contains(hpeBackground)) {
        info.PaintRectangle = background;
        OnAdvancedHeaderDraw(this, info, THeaderPaintElements{hpeBackground});
    } else {
        canvas.Brush()->SetColor(FBackgroundColor);
        canvas.Brush()->SetStyle(bsSolid);
        canvas.FillRect(background);
    }
    const int width = r.Width();
    // Also fixed before the adjustment: moving target.X must not move the right end of the painted
    // area.
    const int maxX = target.X + width;
    // An area that begins left of the first column (columns right-aligned
    // in a right-to-left tree) has them start further right.
    if (r.Left < 0) {
        // Subtracting the negative value moves the start right: an area from -20 with target.X 0
        // starts its first column at 20.
        target.X -= r.Left;
        r.Left = 0;
    }
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, FColumns->TotalWidth());
    r.Bottom = std::min(r.Bottom, FHeight);
    TColumnIndex column = FColumns->ColumnFromPosition(TPoint(r.Left + rtlOffset, 0), false);
    if (column < 0 || r.IsEmpty())
        return;
    // False for flat buttons and plates with automatic resizing. PaintCell then leaves the right
    // border off the column with the highest index only.
    const bool showRightBorder = !(FStyle != hsThickButtons && FOptions.Contains(hoAutoResize));
    // The header position that lands on target.X. With rtlOffset 0, a column at 100 in an area
    // from 130 begins 30 pixels left of target.X.
    const int originalLeft = r.Left;
    // The cell of the first column starts left of the painted area when the
    // area begins inside it.
    int cellLeft = FColumns->Items(column)->FLeft + target.X + rtlOffset - originalLeft;
    // Each cell starts where the previous one ends, so only the first needs its stored position. A
    // negative index from GetNextVisibleColumn ends the loop.
    while (column >= 0 && cellLeft < maxX) {
        const int cellRight = cellLeft + FColumns->Items(column)->FWidth;
        canvas.Save();
        // The cell is laid out with its full width and only clipped here, so a partly scrolled
        // column keeps its caption in the right place. Save and Restore keep one cell's clipping
        // from reaching the next.
        canvas.SetClipRect(TRect(std::max(target.X, cellLeft), target.Y + r.Top, std::min(cellRight, maxX),
                                 target.Y + r.Height()));
        PaintCell(canvas, column, TRect(cellLeft, target.Y, cellRight, target.Y + r.Height()), showRightBorder,
                  ownerDraw, advancedOwnerDraw);
        canvas.Restore();
        cellLeft = cellRight;
        column = FColumns->GetNextVisibleColumn(column);
    }
}

// Collects the state in info, paints background and edge, lays out the contents, draws them and
// lets the handler draw the elements it asked for last. The handlers receive the same info, so its
// fields must be set before each call.
void TTreeHeader::PaintCell(TCanvas &canvas, TColumnIndex index, const TRect &p, bool showRightBorder,
                            bool ownerDraw, bool advancedOwnerDraw)
{
    TNodeTreeColumns &cols = *FColumns;
    TNodeTreeColumn *c = cols.Items(index);
    THeaderPaintInfo info;
    info.TargetCanvas = &canvas;
    info.Column = c;
    info.PaintRectangle = p;
    info.ShowRightBorder = showRightBorder;
    info.IsHoverIndex = index == cols.FHoverIndex && FOptions.Contains(hoHotTrack) && c->FOptions.Contains(coEnabled);
    // A press on the check box does not make the whole column look pressed.
    info.IsDownIndex = index == cols.FDownIndex && !cols.FCheckBoxHit;
    // The dragged column gets no mark on itself, since dropping it there would have no gap to
    // show.
    if (c->FOptions.Contains(coShowDropMark) && index == cols.FDropTarget && index != cols.FDragIndex)
        info.DropMark = cols.FDropBefore ? dmmLeft : dmmRight;
    info.IsEnabled = c->FOptions.Contains(coEnabled) && FHost->HeaderHostEnabled();
    info.ShowHeaderGlyph = FOptions.Contains(hoShowImages) && ((FImages && c->FImageIndex > -1) || c->FCheckBox);
    info.ShowSortGlyph = index == FSortColumn && FOptions.Contains(hoShowSortGlyphs);
    const bool isHover = info.IsHoverIndex;
    const bool isDown = info.IsDownIndex;
    const bool enabled = info.IsEnabled;
    const bool showHeaderGlyph = info.ShowHeaderGlyph;
    const bool showSortGlyph = info.ShowSortGlyph;
    // The simple handler replaces the whole cell, edges included; nothing below runs for such a
    // column.
    if (ownerDraw && c->FStyle == vsOwnerDraw) {
        OnHeaderDraw(this, &canvas, c, p, isHover, isDown, int(info.DropMark));
        return;
    }
    THeaderPaintElements requested;
    if (advancedOwnerDraw)
        OnHeaderDrawQueryElements(this, info, requested);
    if (requested.Contains(hpeBackground)) {
        OnAdvancedHeaderDraw(this, info, THeaderPaintElements{hpeBackground});
    } else {
        TEdgeStyle normal{}, pressed{}, hot{};
        EdgeStyles(FStyle, normal, pressed, hot);
        // The pressed look is left out here, as its flags are used unchanged.
        if (showRightBorder || index < cols.Count() - 1) {
            normal.Flags |= BF_RIGHT;
            hot.Flags |= BF_RIGHT;
        }
        canvas.Brush()->SetColor(clBtnFace);
        canvas.Brush()->SetStyle(bsSolid);
        if (isDown)
            DrawEdge(canvas, p, pressed.Edge, pressed.Flags);
        else if (FStyle == hsPlates && isHover && c->FOptions.ContainsAll({coAllowClick, coEnabled}))
            DrawEdge(canvas, p, hot.Edge, hot.Flags);
        else
            DrawEdge(canvas, p, normal.Edge, normal.Flags);
    }

    // The contents keep two pixels away from the cell's border on each side.
    const TRect client(p.Left + 2, p.Top + 2, p.Right - 2, p.Bottom - 2);
    unsigned format = DT_NOPREFIX;
    switch (c->CaptionAlignment()) {
    case taLeftJustify: break;
    case taRightJustify: format |= DT_RIGHT; break;
    case taCenter: format |= DT_CENTER; break;
    }
    if (c->UseRightToLeftReading())
        format |= DT_RTLREADING;
    canvas.SetFont(FFont);
    TCaptionLayout layout = c->LayoutCaptionAndGlyphs(canvas, client, format, showSortGlyph, showHeaderGlyph);
    // Contents of a pressed button move one pixel right and down. This precedes the copies into
    // info, so a handler draws at the moved positions too.
    if (isDown) {
        layout.TextBounds = TRect(layout.TextBounds.Left + 1, layout.TextBounds.Top + 1, layout.TextBounds.Right + 1,
                                  layout.TextBounds.Bottom + 1);
        layout.GlyphPos = TPoint(layout.GlyphPos.X + 1, layout.GlyphPos.Y + 1);
        layout.SortGlyphPos = TPoint(layout.SortGlyphPos.X + 1, layout.SortGlyphPos.Y + 1);
    }
    info.TextRectangle = layout.TextBounds;
    info.GlyphPos = layout.GlyphPos;
    info.SortGlyphPos = layout.SortGlyphPos;
    // The elements the program draws itself.
    THeaderPaintElements own;
    // The background is missing from this list because it has already been handled above.
    for (THeaderPaintElement e : {hpeDropMark, hpeHeaderGlyph, hpeSortGlyph, hpeText})
        if (requested.Contains(e))
            own.Include(e);
    // Cleared first, so that FImageRect counts only if a glyph was drawn in this pass.
    c->FHasImage = false;
    if (showHeaderGlyph && !own.Contains(hpeHeaderGlyph)) {
        const int imageWidth = FImages ? FImages->Width() : 0;
        // In left-to-right reading the glyph is dropped when it would run into the sort glyph: at
        // 30 with a width of 16 it ends at 46, too far for a sort glyph at 40.
        if (!showSortGlyph || c->UseRightToLeftReading() || layout.GlyphPos.X + imageWidth <= layout.SortGlyphPos.X) {
            TImageList *list = nullptr;
            int imageIndex = c->FImageIndex;
            if (c->FCheckBox) {
                list = FHost->HeaderHostCheckImages();
                // Unchecked 9, checked 10, mixed 11 in the check image order.
                imageIndex = IsCheckedState(c->FCheckState) ? 10 : (c->FCheckState >= csMixedNormal ? 11 : 9);
                // Radio buttons replace the index chosen above and have no mixed picture: a mixed
                // state shows as unchecked.
                if (c->FCheckType == TCheckType::ctRadioButton)
                    imageIndex = IsCheckedState(c->FCheckState) ? 2 : 1;
            } else {
                list = FImages;
            }
            if (list) {
                list->Draw(canvas, layout.GlyphPos.X, layout.GlyphPos.Y, imageIndex, enabled);
                c->FHasImage = true;
                c->FImageRect = TRect(layout.GlyphPos.X, layout.GlyphPos.Y, layout.GlyphPos.X + list->Width(),
                                      layout.GlyphPos.Y + list->Height());
            }
        }
    }
    const QString caption = c->FOptions.Contains(coWrapCaption) ? c->FCaptionText : c->GetText();
    if (!own.Contains(hpeText) && !c->GetText().isEmpty())
        DrawCaptionText(canvas, caption, c->FOptions.Contains(coWrapCaption), format, isHover, enabled,
                        layout.TextBounds);
    if (showSortGlyph && !own.Contains(hpeSortGlyph))
        DrawSortArrow(canvas, layout.SortGlyphPos.X, layout.SortGlyphPos.Y,
                      FSortDirection == TSortDirection::sdAscending);
    if (info.DropMark != dmmNone && !own.Contains(hpeDropMark)) {
        // Centered vertically in the cell: from 0 to 24 the 16 pixel mark starts at 4. It is drawn
        // after the caption and so lies over it.
        const int y = (p.Top + p.Bottom - UtilityImageSize) / 2;
        if (info.DropMark == dmmLeft)
            DrawDropMarkImage(canvas, p.Left, y, true);
        else
            DrawDropMarkImage(canvas, p.Right - 16, y, false);
    }
    if (!own.Empty()) {
        canvas.Save();
        OnAdvancedHeaderDraw(this, info, own);
        canvas.Restore();
    }
}

void TTreeHeader::DrawCaptionText(TCanvas &canvas, const QString &caption, bool wrap, unsigned format, bool hot,
                                  bool enabled, TRect r)
{
    QString text = caption;
    // Wrapped captions are not shortened, as their lines break within the rectangle.
    if (!wrap && canvas.TextWidth(text) > r.Width()) {
        // Shortened with an ellipsis to the rectangle's width.
        const QString ellipsis = QStringLiteral("...");
        const int room = r.Width() - canvas.TextWidth(ellipsis);
        int n = int(text.size());
        // Characters are dropped from the end until the rest fits beside the ellipsis. If not even
        // the ellipsis fits, room is negative, n reaches 0 and the ellipsis alone remains.
        while (n > 0 && canvas.TextWidth(text.left(n)) > room)
            --n;
        text = text.left(n) + ellipsis;
    }
    canvas.SetBkMode(TRANSPARENT);
    const unsigned flags = format | (wrap ? DT_WORDBREAK : 0);
    if (enabled) {
        canvas.Font()->SetColor(hot ? FHost->HeaderHostHotColor() : FFont.Color());
        canvas.DrawText(text, r, flags);
    } else {
        // A disabled caption looks engraved: a light copy one pixel right and down, then the dark
        // text over it. The transparent background mode keeps the second pass from erasing the
        // first.
        canvas.Font()->SetColor(clBtnHighlight);
        canvas.DrawText(text, TRect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1), flags);
        canvas.Font()->SetColor(clBtnShadow);
        canvas.DrawText(text, r, flags);
    }
}
